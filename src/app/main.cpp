#include "shell/MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vazedadazoV2"));
    MainWindow window;
    window.show();
    return QApplication::exec();
}
