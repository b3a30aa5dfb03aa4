// vazedadazoV2-setup <installation folder> <sql folder>: creates, when absent,
// the embedded installation of the demo (see EmbeddedSetup.h). Prints what it
// added; exits 1 with the reason when a step fails, 2 on wrong arguments.
#include "platform/Errors.h"
#include "setup/EmbeddedSetup.h"

#include <QCoreApplication>
#include <QTextStream>
#include <exception>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 2) {
        err << "usage: vazedadazoV2-setup <installation folder> <sql folder>\n";
        return 2;
    }
    setup::EmbeddedSetup installation(arguments[0], arguments[1]);
    try {
        installation.run();
    } catch (const plat::Error &e) {
        err << "vazedadazoV2-setup: " << e.message() << '\n';
        return 1;
    } catch (const std::exception &e) {
        err << "vazedadazoV2-setup: " << e.what() << '\n';
        return 1;
    }
    for (const QString &change : installation.changes())
        out << change << '\n';
    return 0;
}
