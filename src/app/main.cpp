#include "controls/WidgetServices.h"
#include "shell/MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vazedadazoV2"));
    InstallWidgetServices();
    MainWindow window;
    window.show();
    return QApplication::exec();
}
