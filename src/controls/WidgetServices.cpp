#include "controls/WidgetServices.h"

#include "controls/DBRichEdit.h"

#include "core/Global.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QFileInfo>
#include <QUrl>
#include <QFile>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

QMessageBox::Icon iconOf(plat::DialogType type)
{
    switch (type) {
    case plat::DialogType::Warning:
        return QMessageBox::Warning;
    case plat::DialogType::Error:
        return QMessageBox::Critical;
    case plat::DialogType::Information:
        return QMessageBox::Information;
    case plat::DialogType::Confirmation:
        return QMessageBox::Question;
    case plat::DialogType::Custom:
        break;
    }
    return QMessageBox::NoIcon;
}

QString captionOf(int button)
{
    const bool english = Glb->LanguageID == 2;
    switch (button) {
    case plat::mrOk:
        return english ? u"OK"_s : u"確定"_s;
    case plat::mrCancel:
        return english ? u"Cancel"_s : u"取消"_s;
    case plat::mrYes:
        return english ? u"&Yes"_s : u"是(&Y)"_s;
    case plat::mrNo:
        return english ? u"&No"_s : u"否(&N)"_s;
    case plat::mrAbort:
        return english ? u"Abort"_s : u"中止"_s;
    case plat::mrRetry:
        return english ? u"Retry"_s : u"重試"_s;
    case plat::mrIgnore:
        return english ? u"Ignore"_s : u"略過"_s;
    default:
        return QString::number(button);
    }
}

QMessageBox::ButtonRole roleOf(int button)
{
    switch (button) {
    case plat::mrOk:
    case plat::mrYes:
        return QMessageBox::AcceptRole;
    case plat::mrNo:
        return QMessageBox::NoRole;
    case plat::mrCancel:
    case plat::mrAbort:
        return QMessageBox::RejectRole;
    default:
        return QMessageBox::ActionRole;
    }
}

} // namespace

int DialogMessageService::show(const plat::MessageRequest &request)
{
    QMessageBox box(iconOf(request.type), request.caption.isEmpty() ? QApplication::applicationName() : request.caption,
                    request.text, QMessageBox::NoButton, QApplication::activeWindow());
    QList<QPair<QAbstractButton *, int>> buttons;
    const QList<int> wanted = request.buttons.isEmpty() ? QList<int>{plat::mrOk} : request.buttons;
    for (int b : wanted)
        buttons.append({box.addButton(captionOf(b), roleOf(b)), b});
    box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first().first));
    if (request.left >= 0 || request.top >= 0) {
        // A given edge replaces the centred one.
        box.adjustSize();
        QPoint at = box.pos();
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            at = screen->availableGeometry().center() - QPoint(box.width() / 2, box.height() / 2);
        box.move(request.left >= 0 ? request.left : at.x(), request.top >= 0 ? request.top : at.y());
    }
    if (wanted.contains(plat::mrCancel))
        for (const auto &[button, result] : buttons)
            if (result == plat::mrCancel)
                box.setEscapeButton(button);
    if (request.memo)
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A timed box counts down in its title and closes itself with its default answer.
    QTimer countdown;
    int remaining = request.closeAfterSeconds;
    if (remaining > 0) {
        const QString title = box.windowTitle();
        box.setWindowTitle(title + u" ("_s + QString::number(remaining) + u')');
        QObject::connect(&countdown, &QTimer::timeout, &box, [&] {
            if (--remaining <= 0)
                box.done(0);
            else
                box.setWindowTitle(title + u" ("_s + QString::number(remaining) + u')');
        });
        countdown.start(1000);
    }
    box.exec();
    for (const auto &[button, result] : buttons)
        if (box.clickedButton() == button)
            return result;
    return wanted.contains(plat::mrCancel) ? int(plat::mrCancel) : wanted.first();
}

bool DialogMessageService::input(const QString &caption, const QString &prompt, QString &value)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

bool DialogMessageService::editRichText(const QString &subject, QString &text)
{
    TfrmDBRichEdit form(QApplication::activeWindow());
    form.setWindowTitle(form.windowTitle() + u"--"_s + subject);
    form.setRtf(text);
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
    const QUrl url = file.exists() ? QUrl::fromLocalFile(file.absoluteFilePath()) : QUrl::fromUserInput(target);
    if (QDesktopServices::openUrl(url))
        return true;
    error = u"無法開啟:"_s + target;
    return false;
}

// The filter "UDL|*.UDL" of the original dialogs: a description, "|", the patterns.
QString WidgetUiServices::chooseOpenFile(const QString &caption, const QString &folder, const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    const QString qtFilter = parts.size() >= 2 ? parts[0] + u" ("_s + QString(parts[1]).replace(u';', u' ') + u')'
                                               : filter;
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, folder, qtFilter);
}

void InstallWidgetServices()
{
    plat::installShellService(std::make_shared<DesktopShellService>());
    plat::installMessageService(std::make_shared<DialogMessageService>());
    plat::installUiServices(std::make_shared<WidgetUiServices>());
}
