// The floor of the program's start-up: a bare Qt main window as the program
// shows its own (maximized, captioned in Chinese so that the same CJK font is
// loaded, a menu bar and a status bar of nine panels), closed 5 ms after it
// was shown, as "/FILEAGE" closes the program (laid out and painted once).
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setFont(QFont(QStringLiteral("細明體")));
    window.setWindowTitle(QStringLiteral("電子發票與營業稅"));
    window.setCentralWidget(new QMdiArea(&window));
    const int widths[] = { 200, 50, 100, 50, 70, 60, 100, 50, 50 };
    for (int width : widths) {
        auto *panel = new QLabel(&window);
        panel->setMinimumWidth(width);
        window.statusBar()->addWidget(panel, width == 200 ? 1 : 0);
    }
    for (const QString &title :
        { QStringLiteral("檔案(&F)"), QStringLiteral("視窗(&W)"), QStringLiteral("說明(&H)") })
        window.menuBar()->addMenu(title)->addAction(title);
    window.showMaximized();
    QTimer::singleShot(5, &window, &QWidget::close);
    return app.exec();
}
