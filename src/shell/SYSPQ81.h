// TfrmSYSPQ81, the help viewer: the help entries of SYSSH together with the
// older rich-text help notes of SYSHELP, each opened by its kind.
#pragma once
#include "forms/frmBaseQry.h"

class QLabel;
class QTextEdit;
class TZTRange;

class QN_UI_EXPORT TfrmSYSPQ81 : public TfrmBaseQry {
    Q_OBJECT
public:
    explicit TfrmSYSPQ81(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmSYSPQ81() override;

    bool DoMyQuery() override;
    // The query runs as soon as the form shows.
    void FormShow() override;

    // "看文件" and a double click: the current row by its kind.
    void OpenCurrentRow();
    // "系統說明建立": a new entry of SYSPI84 for the range's from-code.
    void btnNewClick();
    // "匯出舊版文件": the old help notes as plain text into the note memo.
    void btnExport1Click();
    // The note and picture pages follow the current row.
    void ShowCurrentRow();

    TZTRange *rgSH001 = nullptr;
    QPlainTextEdit *meNote = nullptr;
    QPushButton *btnView = nullptr, *btnNew = nullptr, *btnExport1 = nullptr;
    QWidget *tsHelp = nullptr, *tsPicture = nullptr;
    QTextEdit *reHelp = nullptr; // "系統說明": the old note as rich text
    QLabel *imgPicture = nullptr; // "圖檔"

private:
    QString rowText(const QString &xColumn) const;
};
