// Program codes (ADMMB of the system database): maintenance, the register built
// from the main form's menus, and the main menu listed as an indented text.
#pragma once
#include "forms/frmSingle.h"

class QAction;
class QObject;
class QPlainTextEdit;
class QPushButton;
class TZTBtnEdit;
class TztComboBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmADMI02 : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmADMI02(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmADMI02() override;

    // ----- components
    TztDBEdit *edMB001 = nullptr, *edMB002 = nullptr, *edMB004C = nullptr, *edMB005 = nullptr;
    TztComboBox *cboMB003 = nullptr;
    TZTBtnEdit *edMB004 = nullptr;
    QPushButton *btnAuto = nullptr; // "自動產生"
    QPushButton *btnGetMainMenu = nullptr; // "取得功能表"
    QPushButton *btnSaveAs = nullptr; // "另存功能表"
    QPlainTextEdit *Memo1 = nullptr; // the menu listing
    TADOQuery qryWork; // every ADMMB row while the register is built

    bool Init() override;
    void DefaultMaster() override;
    void qryMasterAfterOpen() override;
    void qryMasterMB001Validate(TField &Sender);
    void qryMasterMB004Validate(TField &Sender);

    // Builds the register from the captions of the main form's menu items.
    void btnAutoClick();
    // Lists the owner's "MainMenu1" into the memo.
    void btnGetMainMenuClick();
    // Saves the memo as "主功能表.TXT" in the data folder.
    void btnSaveAsClick();

    // The upper-cased text between the caption's first "(" and the next ")".
    static QString MenuProgramCode(const QString &xCaption);
    // False for codes of 5 characters or fewer and for the shell's own tools.
    static bool IsRegisteredCode(const QString &xCode);
    // The menu items owned by the main form, in component order, each once.
    static QList<QAction *> OwnedMenuItems(QObject *xOwner);
    // The program name stored for a caption: its first 40 characters (Unicode
    // database) or as many whole characters as fit 40 bytes of the ANSI form.
    static QString ProgramName(const QString &xCaption, bool xIsUnicode);

private:
    void buildControls();
    QObject *mainForm() const;
    bool locateCode(const QString &xCode);
    void registerItem(const QString &xCode, const QString &xCaption);
};
