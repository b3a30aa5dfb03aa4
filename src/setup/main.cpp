// vazedadazoV2-setup <installation folder> <sql folder>: creates, when absent,
// the embedded installation of the demo (see EmbeddedSetup.h), and brings an
// existing one to this version's tables, columns and indexes. Prints what it
// added; what it could not add goes to the standard error, and the run goes
// on. Writes <installation>/Install/UPGRADE.SQL and UPGRADE_SYS.SQL, the same
// upgrade of the company and the system database for a SQL Server site. Exits 1 with the reason when a step
// fails, 2 on wrong arguments. The first administrator's password comes from --admin-password or
// $QN_ADMIN_PASSWORD; without either a generated one is printed once, last.
// vazedadazoV2-setup --dispatcher-login <user>: saves the unattended dispatcher's
// login, the password read from $QN_DISPATCHER_PASSWORD or the first line of the
// standard input (never from the command line).
// vazedadazoV2-setup --secret <name>: sets the site's secret Secrets/<name>, the
// value read from $QN_SECRET or the first line of the standard input (an empty
// value removes it). An installation run sets each secret whose variable
// QN_SECRET_<name> is given. No value is ever printed.
#include "data/Login.h"
#include "platform/Errors.h"
#include "platform/SettingsStore.h"
#include "setup/EmbeddedSetup.h"

#include <QCoreApplication>
#include <QTextStream>
#include <exception>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() == 2 && arguments[0] == QStringLiteral("--dispatcher-login")) {
        QString password = qEnvironmentVariable("QN_DISPATCHER_PASSWORD");
        if (password.isEmpty())
            password = QTextStream(stdin).readLine();
        QString error;
        if (!SaveDispatcherCredential(arguments[1], password, error)) {
            err << "vazedadazoV2-setup: " << error << '\n';
            return 1;
        }
        out << "saved " << DispatcherCredentialFile() << '\n';
        return 0;
    }
    if (arguments.size() == 2 && arguments[0] == QStringLiteral("--secret")) {
        const QString name = arguments[1];
        if (!plat::settings::secretNames().contains(name)) {
            err << "vazedadazoV2-setup: unknown secret " << name
                << " (known: " << plat::settings::secretNames().join(QStringLiteral(", ")) << ")\n";
            return 2;
        }
        QString value = qEnvironmentVariable("QN_SECRET");
        if (value.isEmpty())
            value = QTextStream(stdin).readLine();
        QString error;
        if (!plat::settings::setSecret(name, value.trimmed(), error)) {
            err << "vazedadazoV2-setup: " << error << '\n';
            return 1;
        }
        out << (value.trimmed().isEmpty() ? "removed Secrets/" : "set Secrets/") << name << " in "
            << plat::settings::file() << '\n';
        return 0;
    }
    QString adminPassword = qEnvironmentVariable("QN_ADMIN_PASSWORD");
    const qsizetype option = arguments.indexOf(QStringLiteral("--admin-password"));
    if (option >= 0 && option + 1 < arguments.size()) {
        adminPassword = arguments[option + 1];
        arguments.remove(option, 2);
    }
    if (arguments.size() != 2) {
        err << "usage: vazedadazoV2-setup [--admin-password <password>] <installation folder> <sql folder>\n"
               "       vazedadazoV2-setup --dispatcher-login <user>\n"
               "       vazedadazoV2-setup --secret <name>\n";
        return 2;
    }
    setup::EmbeddedSetup installation(arguments[0], arguments[1]);
    installation.setAdminPassword(adminPassword);
    try {
        installation.run();
    } catch (const plat::Error &e) {
        err << "vazedadazoV2-setup: " << e.message() << '\n';
        return 1;
    } catch (const std::exception &e) {
        err << "vazedadazoV2-setup: " << e.what() << '\n';
        return 1;
    }
    for (const QString &problem : installation.problems())
        err << "vazedadazoV2-setup: " << problem << '\n';
    for (const QString &name : plat::settings::secretNames()) {
        const QString value
            = qEnvironmentVariable((QStringLiteral("QN_SECRET_") + name).toLocal8Bit().constData()).trimmed();
        if (value.isEmpty() || value == plat::settings::secret(name))
            continue;
        QString error;
        if (!plat::settings::setSecret(name, value, error)) {
            err << "vazedadazoV2-setup: " << error << '\n';
            return 1;
        }
        out << "set Secrets/" << name << " in " << plat::settings::file() << '\n';
    }
    // The rows come as one line per table; the administrator's line stands last, set apart by an empty
    // line, the password at its end.
    for (const QString &change : installation.changes()) {
        if (change == installation.adminLine() && installation.changes().size() > 1)
            out << '\n';
        out << change << '\n';
    }
    return 0;
}
