// vazedadazoV2-setup <installation folder> <sql folder>: creates, when absent,
// the embedded installation of the demo (see EmbeddedSetup.h). Prints what it
// added; exits 1 with the reason when a step fails, 2 on wrong arguments.
// The first administrator's password comes from --admin-password or
// $QN_ADMIN_PASSWORD; without either a generated one is printed once, last.
// vazedadazoV2-setup --dispatcher-login <user>: saves the unattended dispatcher's
// login, the password read from $QN_DISPATCHER_PASSWORD or the first line of the
// standard input (never from the command line).
#include "data/Login.h"
#include "platform/Errors.h"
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
    QString adminPassword = qEnvironmentVariable("QN_ADMIN_PASSWORD");
    const qsizetype option = arguments.indexOf(QStringLiteral("--admin-password"));
    if (option >= 0 && option + 1 < arguments.size()) {
        adminPassword = arguments[option + 1];
        arguments.remove(option, 2);
    }
    if (arguments.size() != 2) {
        err << "usage: vazedadazoV2-setup [--admin-password <password>] <installation folder> <sql folder>\n"
               "       vazedadazoV2-setup --dispatcher-login <user>\n";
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
    // The rows come as one line per table; the administrator's password stands last, on its own.
    for (const QString &change : installation.changes()) {
        if (change == installation.adminLine() && installation.changes().size() > 1)
            out << '\n';
        out << change << '\n';
    }
    return 0;
}
