// TfrmSYSPI84, the help entries of the programs (SYSSH): a web address, a
// picture or documents filed in the document library, with a rich-text
// description; and the check-out of an entry's documents, shared with the
// help viewer.
#pragma once
#include "forms/frmSingle.h"

class QPushButton;
class TztDBEdit;

class QN_UI_EXPORT TfrmSYSPI84 : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmSYSPI84(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    bool Init() override;
    void DefaultMaster() override;
    void SetToolBar() override;
    void qryMasterAfterOpen() override;

    // SH001: the program code must exist in ADMMB (a missing one asks); its name goes into SH002.
    void qryMasterSH001Validate(TField &Sender);
    // SH003: an emptied address makes the entry a web page ("1").
    void qryMasterSH003Validate(TField &Sender);

    // "加入說明文件": files the chosen document under the entry's program code.
    bool btncheckInClick();
    // "取出說明文件": checks out and opens the documents of the entry's program code.
    void btnCheckOutClick();
    // "看文件": opens SH003 with the shell.
    void btnViewClick();
    // "載入圖檔(BMP)", "貼上(Paste)", "複製(Copy)": the picture SH005 (while editing).
    bool btnLoadPictureClick();
    bool btnPasteClick();
    void btnCopyPictureClick();
    // The description SH017 in the rich-text editor (its edit's button and F2).
    bool EditDescription();

    QPushButton *btncheckIn = nullptr, *btnCheckOut = nullptr, *btnView = nullptr;
    QPushButton *btnLoadPicture = nullptr, *btnPaste = nullptr, *btnCopyPicture = nullptr;
    TztDBEdit *edSH001 = nullptr, *edSH002 = nullptr, *edSH017 = nullptr;

private:
    void buildControls();
    void bindFieldEvents();
    bool setPicture(const QByteArray &xBytes);
};

// Checks out every document filed under the program code (program "SYSPI84",
// key field "SH001", user "ADMIN") into the data folder and opens each fetched
// file with the shell, errors ignored; "找不到檔案!!" when none was fetched.
// False when nothing was opened.
QN_UI_EXPORT bool OpenHelpDocuments(TfrmBase &xForm, const QString &xProgramCode);
