// The family's main form over the MDI shell base: creates the data module,
// runs a program named on the command line (called-program mode), serves the
// shell's own program codes, switches the menus to English and carries the
// administrator tools of the File and Help menus.
#pragma once
#include "shell/MdiParent.h"

#include <functional>

class TCallWork;

class QN_UI_EXPORT TMainForm : public TfrmMdiParient {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    bool FormCreate() override;
    bool MainLogin(bool xAuto) override;
    // The summary of a job run from the command line: result lines and counts on standard
    // output, its errors ("XXX" lines, or that it did not run) on standard error.
    static void printRunSummary(const TCallWork &xCall);
    void FormShow() override;
    bool MyShowChild(const QString &xCaption, bool xDialog) override;

    virtual void SetLanguage();
    virtual void DoVNC();
    void DoChangeUdl();
    void DoUpdateZUZuri();
    void doQueryADMMB();
    void DoUnitTest();
    void mnuADMSAClick();
    void mnuUserIDClick();
    void OpenWin1Click();

    // Creates a registered form class with this window as owner and shows it;
    // false when the class is not built into the program.
    bool showFormClass(const QString &xClassName, bool xDialog, const QString &xCaption);

    // The administrator password (settings "Secrets/AdminPassword").
    static QString AdminPassword();
    // The password prompt of the administrator tools (tests replace it).
    std::function<bool(const QString &, const QString &, int)> askPassword;
    // The program-name lookup: the chosen row's returned values (tests replace it).
    std::function<bool(QVariant &)> chooseProgram;
    // The executable file name up to its first ".".
    static QString ExeBaseName();

private:
    void buildFileMenu();
    void buildWindowMenu();
    void buildHelpMenu();
    // Registers one menu code in ADMSA; the result line.
    QString registerProgram(const QString &xCode);
};
