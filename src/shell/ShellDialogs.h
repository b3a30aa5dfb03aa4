// The shutdown form (program code SHUTDOWN), the about box and the personal
// preferences dialog of the File and Help menus.
//
// The shutdown form composes the command line of the work chosen and runs it
// through its job (jobs/ShutdownJob.h), which refuses any other text.
#pragma once
#include "qn_export.h"

#include "forms/frmBaseDlg.h"
#include "forms/frmBatch.h"
#include "jobs/ShutdownJob.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

class QN_UI_EXPORT TfrmShutdown : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmShutdown(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    QLineEdit *edCommand = nullptr; // "命令列"
    QComboBox *cboWork = nullptr; // "工作"
    QLineEdit *edSecond = nullptr; // "顯示警告，在?秒之後"
    QCheckBox *chkWarn = nullptr; // "警告使用者" (not read)
    QPushButton *btnShutdownS = nullptr; // "30秒後關機"
    QPushButton *btnReset = nullptr; // "30秒後重開機"
    QPlainTextEdit *mePS2 = nullptr; // the command's usage

    // Runs a program with arguments and waits (the process layer by default).
    ShutdownJob::Runner RunCommand;

    bool Init() override;
    // The command line of the chosen work and the seconds.
    void DoAsmCommand();
    void cboWorkChange() { DoAsmCommand(); }
    // Runs the command of edCommand and beeps twice; a refused line, a session
    // command that cannot start or that fails is told in a message.
    void btnExecuteClick();
    // Power off / restart after 30 seconds.
    void btnShutdownSClick();
    void btnResetClick();

private:
    void runQuick(const QString &xSwitch);
};

// The about box: the program's icon, its facts, the trace file of the program
// ("執行檔名_LOG.TXT") and the database starter and cloud share buttons.
class QN_UI_EXPORT TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QLabel *ProgramIcon = nullptr;
    QPlainTextEdit *meAbout = nullptr;
    QLabel *Label1 = nullptr;
    QPlainTextEdit *meLog = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *BitBtn1 = nullptr; // "停止SQL"
    QPushButton *BitBtn2 = nullptr; // "Azure"
    int LangID = 0;

    // Fills the two memos.
    void FillTexts();
    // Starts "啟動SQL.EXE" of the program folder with "/C"; a message when it is not installed.
    void BitBtn1Click();
    // Maps the cloud file share.
    void BitBtn2Click();
};

// Creates the about box, shows it modally (not without a screen) and frees it.
QN_UI_EXPORT void AboutShow(int language);

// The personal preferences: the three options and the window style, kept in
// the INI file.
class QN_UI_EXPORT TfrmFavority : public TfrmBaseDlg {
    Q_OBJECT
public:
    explicit TfrmFavority(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    QTabWidget *PageControl1 = nullptr;
    QCheckBox *chkNewIme = nullptr;
    QCheckBox *chkMSOffice = nullptr;
    QCheckBox *is3TierConfirm = nullptr;
    QComboBox *cboStyles = nullptr; // "選擇樣式", the style files' names
    QPushButton *btnWinDefault = nullptr; // "出廠預設"

    void FormShow() override;
    void btnOkClick() override;
    void btnWinDefaultClick();
};
