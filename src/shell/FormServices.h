// How the shell shows job forms: as MDI children of the main window, as modal
// dialogs, or as windows of their own (MyShowForm of the data module asks it).
#pragma once
#include "data/ScreenInterfaces.h"
#include "qn_export.h"

#include <QPointer>

class QMainWindow;
class QMdiArea;

class QN_UI_EXPORT ShellFormServices : public FormShell {
public:
    explicit ShellFormServices(QMainWindow *mainWindow);
    QMainWindow *mainWindow() const { return m_main; }

    int tag(QObject *form) override;
    void close(QObject *form) override;
    void setCaption(QObject *form, const QString &caption) override;
    void showDialog(QObject *form) override;
    void showModeless(QObject *form) override;
    void setNormalStyle(QObject *form) override;
    void showMdiChild(QObject *form) override;

private:
    QPointer<QMainWindow> m_main;
};
