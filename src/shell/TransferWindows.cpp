/*
 * Shows running file transfers in two windows, driven by the calls of a transfer observer.
 * TransferWindows opens, refreshes and closes a status window that mirrors a TfrmUploadStatus, and
 * a progress window for copying and packing. The transfer holds the main thread, so the observer
 * calls that show or change something let the windows paint before they return. The status window
 * only borrows its status: it writes the user's edits into it, redraws from it in refresh, and
 * must be detached before the status goes.
 */
#include "shell/TransferWindows.h"

#include "core/FtpTransfer.h"
#include "core/Global.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Paints the windows while the transfer keeps the main thread; the user's
// input waits until it ends.
void letWindowsPaint()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// False under a plain QCoreApplication, as in a console program, where creating a QWidget would
// abort. The two methods that create windows ask this first; the others then find no window and
// return.
bool widgetsRun()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

} // namespace

TfrmProgress::TfrmProgress(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(u"Copying..."_s);
    // CustomizeWindowHint with only the title hint leaves out the close button of the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(394, 149);
    Animate = new QProgressBar(this);
    // A range of 0 to 0 makes Qt draw a busy bar without a position.
    Animate->setRange(0, 0);
    Animate->setTextVisible(false);
    Animate->setFixedHeight(12);
    LabelFile = new QLabel(this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    Button = new QPushButton(u"Cancel"_s, this);
    Button->setDefault(true);
    // Starts disabled, so a click cannot reach reject.
    Button->setEnabled(false);
    connect(Button, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Animate);
    layout->addWidget(LabelFile);
    layout->addWidget(ProgressBar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button);
    layout->addLayout(buttons);
}

// Keeps a pointer to the status without owning it; the handlers test it because detach sets it to
// null while the window still exists.
TfrmUploadStatusWindow::TfrmUploadStatusWindow(TfrmUploadStatus &status, QWidget *parent)
    : QWidget(parent, Qt::Window), m_status(&status)
{
    setWindowTitle(u"傳送狀態"_s);
    CurrentDirEdit = new QLineEdit(this);
    lblRemoteIP = new QLabel(u"RemoteIP"_s, this);
    cboUpdateMode = new QComboBox(this);
    cboUpdateMode->addItems({ u"1.以較新日期更新(速度較快)"_s, u"2.一定全部更新(速度較慢)"_s });
    ListView = new QTreeWidget(this);
    ListView->setHeaderLabels({ u"檔名"_s, u"大小"_s, u"日期"_s, u"時間"_s, u"屬性"_s });
    ListView->setRootIsDecorated(false);
    ListView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListView->header()->setStretchLastSection(false);
    meResult = new QPlainTextEdit(this);
    meResult->setReadOnly(true);
    btnConnect = new QPushButton(u"連線"_s, this);
    btnUpload = new QPushButton(u"上傳"_s, this);
    btnDownload = new QPushButton(u"下傳"_s, this);
    btnRefresh = new QPushButton(u"重新顯示"_s, this);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(u"CurrentDir"_s, this), 0, 0);
    top->addWidget(CurrentDirEdit, 0, 1);
    top->addWidget(lblRemoteIP, 0, 2);
    top->addWidget(new QLabel(u"更新方式"_s, this), 1, 0);
    top->addWidget(cboUpdateMode, 1, 1);
    top->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : { btnConnect, btnUpload, btnDownload, btnRefresh })
        buttons->addWidget(button);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ListView, 3);
    layout->addWidget(meResult, 2);
    layout->addLayout(buttons);
    resize(620, 460);

    connect(cboUpdateMode, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_status)
            m_status->cboUpdateMode = index;
    });
    // textEdited fires for the user's typing only, so the setText in refresh does not write back
    // into the status.
    connect(CurrentDirEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_status)
            m_status->CurrentDirEdit = text;
    });
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmUploadStatusWindow::btnRefreshClick);
    connect(btnDownload, &QPushButton::clicked, this, &TfrmUploadStatusWindow::btnDownloadClick);
    // Comes last, because refresh fills the widgets created above.
    refresh();
}

void TfrmUploadStatusWindow::refresh()
{
    if (!m_status)
        return;
    const TfrmUploadStatus &status = *m_status;
    meResult->setPlainText(status.meResult.join(u'\n'));
    // Keeps the newest line of the result in view, as setPlainText goes back to the top.
    meResult->verticalScrollBar()->setValue(meResult->verticalScrollBar()->maximum());
    ListView->clear();
    // The caption fills column 0 and the sub-items the columns after it, so their order must
    // follow the header: size, date, time, attributes. Rebuilding the list drops the current row.
    for (const TFtpListItem &item : status.ListView)
        ListView->addTopLevelItem(new QTreeWidgetItem(QStringList { item.Caption } + item.SubItems));
    ListView->setEnabled(status.ListViewEnabled);
    CurrentDirEdit->setText(status.CurrentDirEdit);
    // An empty address keeps the label's earlier text.
    if (!status.lblRemoteIP.isEmpty())
        lblRemoteIP->setText(status.lblRemoteIP);
    // Without the blocker, showing the status's mode would fire currentIndexChanged and write to
    // the status from within its own display.
    const QSignalBlocker block(cboUpdateMode);
    cboUpdateMode->setCurrentIndex(status.cboUpdateMode);
}

void TfrmUploadStatusWindow::detach()
{
    m_status = nullptr;
}

void TfrmUploadStatusWindow::btnRefreshClick()
{
    if (!m_status)
        return;
    // The directory is handed over before the status refreshes, so the listing can use what the
    // field shows now.
    m_status->CurrentDirEdit = CurrentDirEdit->text();
    m_status->btnRefreshClick();
    refresh();
}

void TfrmUploadStatusWindow::btnDownloadClick()
{
    const QTreeWidgetItem *item = ListView->currentItem();
    // Column 1 holds the size, or "<DIR>" for a folder, which is not downloaded. Without a current
    // row the button does nothing either.
    if (!m_status || !item || item->text(1) == u"<DIR>"_s)
        return;
    m_status->FFile = item->text(0);
    QString error;
    // The name is passed as a copy: a statusChanged during the transfer rebuilds the list and
    // deletes item, so item must not be used after this call.
    m_status->DownloadFile(Glb->MyDataPath, item->text(0), error, plat::now());
    refresh();
}

void TransferWindows::statusOpened(TfrmUploadStatus &status)
{
    if (!widgetsRun())
        return;
    // One status window at a time: an earlier one is cut off from its status at once and deleted
    // when control is back in the event loop.
    if (m_status) {
        m_status->detach();
        m_status->deleteLater();
    }
    // An owner that is not a widget gives a null parent, and the window then stands alone.
    m_status = new TfrmUploadStatusWindow(status, qobject_cast<QWidget *>(status.Owner.data()));
    m_status->show();
    m_status->raise();
    letWindowsPaint();
}

void TransferWindows::statusChanged(TfrmUploadStatus &status)
{
    // A change of a status other than the one on display is ignored.
    if (!m_status || !m_status->shows(status))
        return;
    m_status->refresh();
    letWindowsPaint();
}

void TransferWindows::statusClosed(TfrmUploadStatus &status)
{
    if (!m_status || !m_status->shows(status))
        return;
    // The status goes now; the window may still be in one of its own handlers.
    m_status->detach();
    // Hidden at once, since deleteLater removes it only later.
    m_status->hide();
    m_status->deleteLater();
    m_status = nullptr;
}

void TransferWindows::openProgress(const QString &file, bool busy)
{
    if (!widgetsRun())
        return;
    // An open window is reused for the next file; only its texts and range change below.
    if (!m_progress) {
        m_progress = new TfrmProgress;
        // Closing also deletes the window, so closeProgress needs no delete of its own.
        m_progress->setAttribute(Qt::WA_DeleteOnClose);
        // The other windows of the program take no input meanwhile.
        m_progress->setWindowModality(Qt::ApplicationModal);
        // The fixed size set in the constructor makes rect() valid before the window is first
        // shown, so it can be centred here.
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            m_progress->move(screen->availableGeometry().center() - m_progress->rect().center());
    }
    m_progress->LabelFile->setToolTip(file);
    // Long paths lose their middle, so that drive and file name stay readable: the width of 394
    // less 24 leaves 370 pixels. The tooltip holds the full path.
    m_progress->LabelFile->setText(
        m_progress->LabelFile->fontMetrics().elidedText(file, Qt::ElideMiddle, m_progress->width() - 24));
    // Set both ways, because a reused window may still have the other range.
    if (busy)
        m_progress->ProgressBar->setRange(0, 0);
    else
        m_progress->ProgressBar->setRange(0, 100);
    m_progress->ProgressBar->setValue(0);
    m_progress->show();
    letWindowsPaint();
}

void TransferWindows::closeProgress()
{
    if (m_progress)
        m_progress->close();
    // Cleared so that the next openProgress builds a new window rather than touch the closed one.
    m_progress = nullptr;
}

void TransferWindows::copyStarted(const QString &localName)
{
    openProgress(localName, false);
}

void TransferWindows::copyProgress(int position)
{
    if (!m_progress)
        return;
    // position counts from 0 to 100, the range set by openProgress for a copy.
    m_progress->ProgressBar->setValue(position);
    letWindowsPaint();
}

void TransferWindows::copyFinished()
{
    closeProgress();
}

void TransferWindows::packStarted(const QString &archive)
{
    // Packing has no progress call here, so the bar runs in its busy form.
    openProgress(archive, true);
}

void TransferWindows::packFinished()
{
    closeProgress();
}

void InstallTransferWindows()
{
    // The observer gets shared ownership, so the windows' manager lives as long as it is held
    // there.
    installTransferObserver(std::make_shared<TransferWindows>());
}

#include "moc_TransferWindows.cpp"
