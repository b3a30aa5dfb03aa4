/*
 * Builds three dialogs in code and carries values between their controls and shared state. The
 * shutdown form puts a command line into edCommand, and both the execute button and the quick
 * buttons run it through btnExecuteClick and the ShutdownJob set in the constructor. The about box
 * fills its memos from Glb, dmMIS and the tail of the trace file before it is shown. The
 * preferences dialog loads Glb into its controls in FormShow and writes them back in btnOkClick.
 */
#include "shell/ShellDialogs.h"

#include "core/Global.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// ----- TfrmShutdown

TfrmShutdown::TfrmShutdown(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    // The job must be set before the lines below cast Job() to ShutdownJob: the cast is static and
    // checks nothing at run time.
    SetJob(std::make_unique<ShutdownJob>(dm));
    // The form starts with the job's own runner and hands its copy back in btnExecuteClick, so a
    // caller may replace RunCommand on the form in between.
    RunCommand = static_cast<ShutdownJob *>(Job())->RunCommand;
    auto *form = new QFormLayout;
    edCommand = new QLineEdit(static_cast<ShutdownJob *>(Job())->Command, ts01);
    edCommand->setObjectName(u"edCommand"_s);
    form->addRow(u"命令列"_s, edCommand);
    cboWork = new QComboBox(ts01);
    cboWork->setObjectName(u"cboWork"_s);
    // DoAsmCommand passes the index, not the text, to ShutdownJob::AsmCommand, so the order of
    // these items matters: 0 is /s, 1 is /r, 2 is /i, 3 is /l, 4 is /a and 5 is the blank row.
    cboWork->addItems({ u"1.關機     /s"_s, u"2.重新啟動    /r"_s, u"3.顯示圖形界面   /i"_s, u"4.登出   /l"_s,
        u"5.中止系統關機   /a"_s, QString() });
    cboWork->setCurrentIndex(0);
    form->addRow(u"工作"_s, cboWork);
    edSecond = new QLineEdit(ts01);
    edSecond->setObjectName(u"edSecond"_s);
    edSecond->setMaxLength(8);
    // The upper limit 99999999 has exactly the 8 digits that setMaxLength admits. The validator
    // still lets the field stand empty, so AsmCommand can receive an empty text.
    edSecond->setValidator(new QIntValidator(0, 99999999, edSecond));
    form->addRow(u"顯示警告，在?秒之後"_s, edSecond);
    chkWarn = new QCheckBox(u"警告使用者"_s, ts01);
    chkWarn->setObjectName(u"chkWarn"_s);
    chkWarn->setChecked(true);
    form->addRow(chkWarn);
    auto *quick = new QHBoxLayout;
    btnShutdownS = new QPushButton(u"30秒後關機"_s, ts01);
    btnShutdownS->setObjectName(u"btnShutdownS"_s);
    btnReset = new QPushButton(u"30秒後重開機"_s, ts01);
    btnReset->setObjectName(u"btnReset"_s);
    quick->addWidget(btnShutdownS);
    quick->addWidget(btnReset);
    quick->addStretch();
    form->addRow(quick);
    conditionLayout()->addLayout(form);
    mePS2 = new QPlainTextEdit(ts01);
    mePS2->setObjectName(u"mePS2"_s);
    mePS2->setReadOnly(true);
    mePS2->setPlainText(u"用法: shutdown [/s | /r | /i | /l | /a] [/t 秒數]\n"
                        "    /s        關機\n"
                        "    /r        關機並重新啟動\n"
                        "    /i        顯示圖形界面\n"
                        "    /l        登出\n"
                        "    /a        中止系統關機\n"
                        "    /t 秒數   在指定的秒數之後執行(預設 30 秒; 以分鐘計, 不足一分鐘算一分鐘)"_s);
    conditionLayout()->addWidget(mePS2, 1);

    // The execute button runs the command instead of a batch run.
    disconnect(btnExecute, &QPushButton::clicked, this, nullptr);
    connect(btnExecute, &QPushButton::clicked, this, [this] { btnExecuteClick(); });
    // Connected after the items and the index are set, so filling the box composes nothing and
    // leaves the job's own Command in edCommand.
    connect(cboWork, &QComboBox::currentIndexChanged, this, [this] { cboWorkChange(); });
    connect(btnShutdownS, &QPushButton::clicked, this, [this] { btnShutdownSClick(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
}

bool TfrmShutdown::Init()
{
    // The base form goes first; if it fails, Init ends before the default seconds are written.
    if (!TfrmBatch::Init())
        return false;
    edSecond->setText(u"30"_s);
    return true;
}

void TfrmShutdown::DoAsmCommand()
{
    // Replaces whatever stands in edCommand, a line typed by hand included.
    edCommand->setText(ShutdownJob::AsmCommand(cboWork->currentIndex(), edSecond->text()));
}

void TfrmShutdown::btnExecuteClick()
{
    auto *job = static_cast<ShutdownJob *>(Job());
    job->RunCommand = RunCommand;
    QString error;
    bool done = false;
    {
        // The inner block ends the wait before the result is told: the guard restores the cursor
        // on leaving it, after an exception too, so the message below shows with the normal
        // cursor.
        CursorWait();
        const auto restoreCursor = qScopeGuard([] { CursorDefault(); });
        // Takes the text as it stands, so a line edited by hand goes through the job just like a
        // composed one.
        done = job->RunCommandLine(edCommand->text(), error);
    }
    if (!done) {
        ShowMessage(error);
        return;
    }
    plat::messages().beep();
    plat::messages().beep();
}

void TfrmShutdown::runQuick(const QString &xSwitch)
{
    // xSwitch brings its own blanks: " /s /t " gives "shutdown  /s /t 30". The line goes into
    // edCommand because btnExecuteClick reads it from there; cboWork and edSecond play no part.
    edCommand->setText(u"shutdown "_s + xSwitch + u"30"_s);
    btnExecuteClick();
}

void TfrmShutdown::btnShutdownSClick()
{
    runQuick(u" /s /t "_s);
}

void TfrmShutdown::btnResetClick()
{
    runQuick(u" /r /t "_s);
}

QN_REGISTER_FORM(TfrmShutdown)

// ----- TAboutBox

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(u"關於"_s);
    auto *root = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(u"ProgramIcon"_s);
    ProgramIcon->setFixedSize(64, 64);
    ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    meAbout = new QPlainTextEdit(this);
    meAbout->setObjectName(u"meAbout"_s);
    meAbout->setReadOnly(true);
    head->addWidget(ProgramIcon, 0, Qt::AlignTop);
    head->addWidget(meAbout, 1);
    root->addLayout(head);
    Label1 = new QLabel(u"錯誤LOG檔(執行檔名_LOG.TXT):"_s, this);
    Label1->setObjectName(u"Label1"_s);
    root->addWidget(Label1);
    meLog = new QPlainTextEdit(this);
    meLog->setObjectName(u"meLog"_s);
    meLog->setReadOnly(true);
    root->addWidget(meLog, 1);
    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(u"停止SQL"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn2 = new QPushButton(u"Azure"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    OKButton = new QPushButton(u"OK"_s, this);
    OKButton->setObjectName(u"OKButton"_s);
    OKButton->setDefault(true);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    root->addLayout(buttons);
    resize(560, 420);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TAboutBox::FillTexts()
{
    QStringList about;
    // Without dmMIS the application's name takes the place of the main caption.
    about << (dmMIS ? dmMIS->ShowMainCaption() : QCoreApplication::applicationName());
    about << u"Qt "_s + QString::fromLatin1(qVersion());
    // ExePath and ExeFile are joined with nothing between them, here and for the log, so ExePath
    // has to end with a separator.
    about << Glb->ExePath + Glb->ExeFile;
    meAbout->setPlainText(about.join(u'\n'));
    // The end of the program's trace file, as AppendProgramLog writes it.
    QString base = Glb->ExeFile;
    // Cuts off the extension: "Shell.exe" gives "Shell" and so "Shell_LOG.TXT". A name without a
    // dot (-1) or with only a leading one (0) stays whole.
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot > 0)
        base.truncate(dot);
    QFile log(Glb->ExePath + base + u"_LOG.TXT"_s);
    // An empty ExePath would make the name relative to the current directory, so it counts as
    // having no log. A log that cannot be opened just leaves the memo empty.
    if (Glb->ExePath.isEmpty() || !log.open(QIODevice::ReadOnly)) {
        meLog->clear();
        return;
    }
    // Bounds what is read and shown: a log of 100 KB is read from 36 KB on, one of 64 KB or less
    // from its start.
    constexpr qint64 tail = 64 * 1024;
    if (log.size() > tail)
        log.seek(log.size() - tail);
    meLog->setPlainText(plat::codepage::fromAnsi(log.readAll()));
    meLog->moveCursor(QTextCursor::End);
}

void TAboutBox::BitBtn1Click()
{
    const QString starter = Glb->ExePath + u"啟動SQL.EXE"_s;
    QString error;
    // Tested apart from the start itself, so that a missing program and one that fails to start
    // give different messages.
    if (!QFileInfo::exists(starter)) {
        plat::showText(u"找不到:"_s + starter, plat::DialogType::Warning);
        return;
    }
    if (!plat::shell().open(starter, { u"/C"_s }, error))
        plat::showText(u"無法執行:"_s + starter + u' ' + error, plat::DialogType::Warning);
}

void TAboutBox::BitBtn2Click()
{
    if (dmMIS)
        dmMIS->NetUseAzure(quintptr(winId()));
}

void AboutShow(int language)
{
    // The box lives on the stack and is gone on return. Its texts are filled before exec, which
    // blocks until the box closes and is therefore skipped when nobody could close it.
    TAboutBox box;
    box.LangID = language;
    box.FillTexts();
    if (plat::messages().interactive())
        box.exec();
}

// ----- TfrmFavority

TfrmFavority::TfrmFavority(QWidget *parent, TdmBase *xDm) : TfrmBaseDlg(parent, xDm)
{
    setWindowTitle(u"個人喜好設定"_s);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    auto *basic = new QWidget(PageControl1);
    auto *basicLayout = new QVBoxLayout(basic);
    chkNewIme = new QCheckBox(u"單身輸入用[Tab]跳下一欄位"_s, basic);
    chkNewIme->setObjectName(u"chkNewIme"_s);
    chkNewIme->setToolTip(u"當使用新注音或新倉頡要勾選"_s);
    basicLayout->addWidget(chkNewIme);
    basicLayout->addWidget(new QLabel(u"用新注音,新倉頡使用者需勾選"_s, basic));
    chkMSOffice = new QCheckBox(u"使用Excel、MS Office 來匯XLS"_s, basic);
    chkMSOffice->setObjectName(u"chkMSOffice"_s);
    basicLayout->addWidget(chkMSOffice);
    is3TierConfirm = new QCheckBox(u"使用3層確認員"_s, basic);
    is3TierConfirm->setObjectName(u"is3TierConfirm"_s);
    basicLayout->addWidget(is3TierConfirm);
    basicLayout->addStretch();
    auto *styles = new QWidget(PageControl1);
    auto *stylesLayout = new QFormLayout(styles);
    cboStyles = new QComboBox(styles);
    cboStyles->setObjectName(u"cboStyles"_s);
    cboStyles->setEditable(true);
    stylesLayout->addRow(u"選擇樣式"_s, cboStyles);
    btnWinDefault = new QPushButton(u"出廠預設"_s, styles);
    btnWinDefault->setObjectName(u"btnWinDefault"_s);
    stylesLayout->addRow(btnWinDefault);
    PageControl1->addTab(basic, u"基本"_s);
    PageControl1->addTab(styles, u"視窗樣式"_s);
    clientLayout()->addWidget(PageControl1);
    connect(btnWinDefault, &QPushButton::clicked, this, [this] { btnWinDefaultClick(); });
}

void TfrmFavority::FormShow()
{
    TfrmBaseDlg::FormShow();
    chkNewIme->setChecked(Glb->IsNewIme);
    chkMSOffice->setChecked(Glb->IsMSOffice);
    is3TierConfirm->setChecked(Glb->is3TierConfirm);
    // Cleared first, since a second FormShow would otherwise list each style twice.
    cboStyles->clear();
    const QDir folder(Glb->InstallPath + u"Styles"_s);
    // The name up to the first dot is listed: "Dark.vsf" becomes "Dark". A missing folder simply
    // gives an empty list.
    for (const QString &file : folder.entryList({ u"*.vsf"_s }, QDir::Files, QDir::Name))
        cboStyles->addItem(file.left(file.indexOf(u'.')));
    // Index -1 shows no choice. findText returns it too when the saved style is not among the
    // files.
    cboStyles->setCurrentIndex(Glb->VCLStyle.isEmpty() ? -1 : cboStyles->findText(Glb->VCLStyle));
}

void TfrmFavority::btnWinDefaultClick()
{
    // Only clears the choice; Glb changes when btnOkClick turns index -1 into an empty VCLStyle.
    cboStyles->setCurrentIndex(-1);
}

void TfrmFavority::btnOkClick()
{
    TfrmBaseDlg::btnOkClick();
    Glb->IsNewIme = chkNewIme->isChecked();
    Glb->IsMSOffice = chkMSOffice->isChecked();
    Glb->is3TierConfirm = is3TierConfirm->isChecked();
    Glb->VCLStyle = cboStyles->currentIndex() < 0 ? QString() : cboStyles->currentText();
    // A style that cannot be loaded leaves the look as it is.
    if (!Glb->VCLStyle.isEmpty())
        LoadVCLStyle(Glb->VCLStyle);
    // Called last, once all four values stand in Glb.
    Glb->SetGlb();
}

#include "moc_ShellDialogs.cpp"
