#include "shell/FormServices.h"

#include "forms/frmBase.h"
#include "platform/MessageService.h"

#include <QApplication>

#include <QEvent>
#include <QEventLoop>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace Qt::StringLiterals;

namespace {

QWidget *widgetOf(QObject *form)
{
    return qobject_cast<QWidget *>(form);
}

// A top-level window over the main window: normal style, sizeable, system menu and maximise.
void makeWindow(QWidget *widget, QWidget *owner)
{
    widget->setParent(owner,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
            | Qt::WindowCloseButtonHint);
}

// Ends a modal loop when the form is hidden (closed).
class HideWatcher : public QObject {
public:
    explicit HideWatcher(QEventLoop &loop) : m_loop(loop) { }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop &m_loop;
};

} // namespace

ShellFormServices::ShellFormServices(QMainWindow *mainWindow) : m_main(mainWindow) { }

int ShellFormServices::tag(QObject *form)
{
    if (auto *base = qobject_cast<TfrmBase *>(form))
        return base->Tag;
    return form->property("Tag").toInt();
}

void ShellFormServices::close(QObject *form)
{
    if (QWidget *widget = widgetOf(form)) {
        widget->setAttribute(Qt::WA_DeleteOnClose);
        widget->close();
    }
}

void ShellFormServices::setCaption(QObject *form, const QString &caption)
{
    if (QWidget *widget = widgetOf(form))
        widget->setWindowTitle(caption);
}

void ShellFormServices::showDialog(QObject *form)
{
    QWidget *widget = widgetOf(form);
    if (!widget)
        return;
    makeWindow(widget, m_main);
    widget->setWindowModality(Qt::ApplicationModal);
    QPointer<QWidget> guard(widget);
    QEventLoop loop;
    HideWatcher watcher(loop);
    widget->installEventFilter(&watcher);
    QObject::connect(widget, &QObject::destroyed, &loop, &QEventLoop::quit);
    widget->show();
    // Without a screen nobody can use a form that waits for its user: it is
    // closed with a line on standard error, and the program ends with an error.
    // A form that works by itself (the dispatcher) goes on.
    if (guard && guard->isVisible() && !plat::messages().interactive()
        && !guard->property("unattended").toBool()) {
        plat::showText(guard->windowTitle()
                + u": waits for a user and there is no screen; give it its action "
                  u"(/R:<code>,EXECUTE) or run under xvfb-run"_s,
            plat::DialogType::Error);
        qApp->setProperty("qnExitCode", 3);
        guard->close();
    }
    // The form may have closed itself while it was being shown (a call that runs and closes).
    if (guard && guard->isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (guard) {
        guard->removeEventFilter(&watcher);
        // A form kept after closing is released now; the dialog is over either way.
        if (!guard->isVisible())
            guard->deleteLater();
    }
}

void ShellFormServices::showModeless(QObject *form)
{
    if (QWidget *widget = widgetOf(form)) {
        makeWindow(widget, nullptr);
        widget->show();
    }
}

void ShellFormServices::setNormalStyle(QObject *form)
{
    if (QWidget *widget = widgetOf(form))
        makeWindow(widget, m_main);
}

void ShellFormServices::showMdiChild(QObject *form)
{
    QWidget *widget = widgetOf(form);
    if (!widget)
        return;
    auto *area = m_main ? qobject_cast<QMdiArea *>(m_main->centralWidget()) : nullptr;
    if (!area) {
        showModeless(form);
        return;
    }
    QMdiSubWindow *window = area->addSubWindow(widget);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A form that closes (and releases) itself takes its frame with it.
    QObject::connect(widget, &QObject::destroyed, window, &QWidget::close);
    window->show();
}
