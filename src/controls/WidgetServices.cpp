#include "controls/WidgetServices.h"

#include "controls/DBRichEdit.h"
#include "controls/MessageForms.h"

#include "core/Global.h"
#include "core/Messages.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

int openBoxes = 0;
QList<QPointer<QWidget>> closeAfterBoxes;

// Counts a box while it waits; the windows closed meanwhile close once the last
// one is answered, after the code that asked has returned to the event loop.
class OpenBox {
public:
    OpenBox() { ++openBoxes; }
    ~OpenBox()
    {
        if (--openBoxes > 0)
            return;
        for (const QPointer<QWidget> &window : std::exchange(closeAfterBoxes, {}))
            if (window)
                QTimer::singleShot(0, window.data(), [window] {
                    if (window)
                        window->close();
                });
    }
    OpenBox(const OpenBox &) = delete;
    OpenBox &operator=(const OpenBox &) = delete;
};

// How often a box looks for a termination signal while it waits.
constexpr int kSignalLookMs = 100;

// The dialog is closed as xClose says once a termination signal is noted: a box shown
// within a run would otherwise hold the run, and the program's end that waits for it.
void closeOnSignal(QDialog *xDialog, std::function<void()> xClose)
{
    auto *timer = new QTimer(xDialog);
    timer->setInterval(kSignalLookMs);
    QObject::connect(timer, &QTimer::timeout, xDialog, [timer, xClose = std::move(xClose)] {
        if (plat::terminationSignal() == 0)
            return;
        timer->stop();
        xClose();
    });
    timer->start();
}

} // namespace

bool MessageBoxOpen()
{
    return openBoxes > 0;
}

void CloseAfterMessageBox(QWidget *xWindow)
{
    if (xWindow && !closeAfterBoxes.contains(xWindow))
        closeAfterBoxes.append(xWindow);
}

int DialogMessageService::show(const plat::MessageRequest &request)
{
    // The box is a child of the active window: a guarded pointer, so that a parent
    // freed meanwhile is not followed by a second delete.
    const QPointer<TMessageForm> form(CreateMessageForm(request));
    const auto release = qScopeGuard([&form] { delete form.data(); });
    // Once the program is told to end, a box is answered as Esc would (Cancel, else No),
    // shown or not.
    if (plat::terminationSignal() != 0)
        return form->EscapeResult();
    closeOnSignal(form, [form] {
        if (form)
            form->AnswerAsEscape();
    });
    // No border icons: the buttons (or Esc) answer.
    form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (request.left >= 0 || request.top >= 0) {
        // A given edge replaces the centred one.
        QPoint at = form->pos();
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            at = screen->availableGeometry().center() - QPoint(form->width() / 2, form->height() / 2);
        form->move(request.left >= 0 ? request.left : at.x(), request.top >= 0 ? request.top : at.y());
    }
    form->StartCountdown(request.closeAfterSeconds);
    {
        const OpenBox open;
        form->exec();
    }
    return form ? form->ModalResult() : plat::mrCancel;
}

bool DialogMessageService::input(const QString &caption, const QString &prompt, QString &value)
{
    // The buttons in the installation's language, not the toolkit's.
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(LangText(u"確定"_s, u"OK"_s));
    dialog.setCancelButtonText(LangText(u"取消"_s, u"Cancel"_s));
    if (plat::terminationSignal() != 0)
        return false;
    closeOnSignal(&dialog, [&dialog] { dialog.reject(); });
    const OpenBox open;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

bool DialogMessageService::editRichText(const QString &subject, QString &text)
{
    TfrmDBRichEdit form(QApplication::activeWindow());
    form.setWindowTitle(form.windowTitle() + u"--"_s + subject);
    form.setRtf(text);
    if (plat::terminationSignal() != 0)
        return false;
    closeOnSignal(&form, [&form] { form.reject(); });
    const OpenBox open;
    if (form.exec() != QDialog::Accepted)
        return false;
    // An unchanged text keeps its stored form (plain text stays plain).
    if (form.DBRichEdit1->document()->isModified())
        text = form.rtf();
    return true;
}

void DialogMessageService::beep()
{
    QApplication::beep();
}

void DialogMessageService::setWaitCursor(bool wait)
{
    if (wait == m_waiting)
        return;
    m_waiting = wait;
    if (wait)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

bool WidgetUiServices::loadStyle(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    qApp->setStyleSheet(QString::fromUtf8(f.readAll()));
    return true;
}

bool WidgetUiServices::saveScreenshot(QObject *window, const QString &file, int quality)
{
    QPixmap picture;
    if (auto *widget = qobject_cast<QWidget *>(window))
        picture = widget->grab();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        picture = screen->grabWindow(0);
    return !picture.isNull() && picture.save(file, "JPG", quality);
}

bool DesktopShellService::open(const QString &target, const QStringList &arguments, QString &error)
{
    const QFileInfo file(target);
    if (!arguments.isEmpty() || (file.isFile() && file.isExecutable()))
        return XdgShellService::open(target, arguments, error);
    const QUrl url
        = file.exists() ? QUrl::fromLocalFile(file.absoluteFilePath()) : QUrl::fromUserInput(target);
    if (QDesktopServices::openUrl(url))
        return true;
    error = u"無法開啟:"_s + target;
    return false;
}

namespace {

// A file filter as the forms give it ("UDL|*.UDL"): a description, "|", the patterns.
QString qtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    return parts.size() >= 2 ? parts[0] + u" ("_s + QString(parts[1]).replace(u';', u' ') + u')' : filter;
}

} // namespace

QString WidgetUiServices::chooseOpenFile(const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, qtFileFilter(filter));
}

QString WidgetUiServices::chooseSaveFile(const QString &caption, const QString &file, const QString &filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, file, qtFileFilter(filter));
}

bool InstallQtTranslations(int xLanguageID)
{
    static QTranslator *installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    const QString locale = xLanguageID == 1 ? u"zh_TW"_s : xLanguageID == 3 ? u"zh_CN"_s : QString();
    if (locale.isEmpty())
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(u"qt_"_s + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}

void InstallWidgetServices()
{
    plat::installShellService(std::make_shared<DesktopShellService>());
    plat::installMessageService(std::make_shared<DialogMessageService>());
    plat::installUiServices(std::make_shared<WidgetUiServices>());
}
