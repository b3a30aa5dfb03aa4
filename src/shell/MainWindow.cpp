#include "shell/MainWindow.h"

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("vazedadazoV2"));
    resize(1024, 768);
}
