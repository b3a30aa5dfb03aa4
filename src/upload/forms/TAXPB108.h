// The consumer-invoice summary notice viewer: the file its job reads, shown in
// an editable grid, and saved as a workbook.
#pragma once
#include "forms/frmBatch.h"
#include "upload/TAXPB108Job.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class TZTBtnEdit;

class QN_UI_EXPORT TfrmTAXPB108 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB108(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TZTBtnEdit *edfile = nullptr; // "選擇檔案"
    QLineEdit *edDelim = nullptr; // its first character separates the fields
    QPlainTextEdit *Memo1 = nullptr;
    QWidget *tsExcel = nullptr; // "內容"
    QTableWidget *FlexCelGrid1 = nullptr;
    QPushButton *btnSaveExcel = nullptr; // "另存EXCEL"
    TAXPB108Job &job() const { return static_cast<TAXPB108Job &>(*Job()); }

    void edfileAOpenWinClick();
    void btnSaveExcelClick();
    // Loads the file into the workbook and the grid; false when the loader refused it.
    bool LoadFile(const QString &xFile);
    // Saves the workbook (with the grid's edits) under a new name; an existing file is refused.
    bool SaveExcel(const QString &xFile);

private:
    void fillGrid();
    void cellEdited(QTableWidgetItem *xItem);
    bool m_filling = false;
};
