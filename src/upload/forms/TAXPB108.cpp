/*
 * Reads a delimited file into a workbook held by the job, shows it in an editable grid and saves
 * it again. The job's FlexCelImport is the real data and the grid is only a view of it: LoadFile
 * fills the grid from the workbook, cellEdited writes each edit back, and SaveExcel has the job
 * save without looking at the grid. The grid counts rows and columns from 0 and the workbook from
 * 1, so each crossing shifts both by one.
 */
#include "upload/forms/TAXPB108.h"

#include "controls/EditControls.h"
#include "controls/ZtControls.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/UiServices.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB108::TfrmTAXPB108(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    auto *fields = new QFormLayout;
    edfile = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), u"選擇檔案"_s, u"edfile"_s);
    edfile->setToolTip(u"[F2]開啟檔案"_s);
    edfile->Tag = 1; // not a condition of a run
    edfile->SetRequired(true);
    edfile->OnAOpenWinClick = [this](QWidget *, QLineEdit *) { edfileAOpenWinClick(); };
    edDelim = new QLineEdit(u"|"_s, ts01);
    edDelim->setObjectName(u"edDelim"_s);
    edDelim->setToolTip(u"分格符號"_s); // its label stays hidden
    auto *delimLabel = new QLabel(u"分格符號"_s, ts01);
    delimLabel->setVisible(false);
    fields->addRow(delimLabel, edDelim);
    Memo1 = new QPlainTextEdit(ts01);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setReadOnly(true);
    Memo1->setPlainText(
        u"*.個人用途.有手機條碼者.將\n  財政部電子發票整合服務平台[消費發票彙整通知]轉EXCEL"_s);
    conditionLayout()->addLayout(fields);
    conditionLayout()->addWidget(Memo1);

    tsExcel = new QWidget(PageControl1);
    tsExcel->setObjectName(u"tsExcel"_s);
    auto *page = new QVBoxLayout(tsExcel);
    btnSaveExcel = new QPushButton(u"另存EXCEL"_s, tsExcel);
    btnSaveExcel->setObjectName(u"btnSaveExcel"_s);
    FlexCelGrid1 = new QTableWidget(tsExcel);
    FlexCelGrid1->setObjectName(u"FlexCelGrid1"_s);
    page->addWidget(btnSaveExcel, 0, Qt::AlignLeft);
    page->addWidget(FlexCelGrid1);
    PageControl1->insertTab(1, tsExcel, u"內容"_s);
    connect(btnSaveExcel, &QPushButton::clicked, this, [this] { btnSaveExcelClick(); });
    connect(
        FlexCelGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) { cellEdited(item); });
    // job() casts the base's job to TAXPB108Job without a check, so the job set here must be of
    // that type.
    SetJob(std::make_unique<TAXPB108Job>(dm));
}

void TfrmTAXPB108::edfileAOpenWinClick()
{
    const QString file = plat::ui().chooseOpenFile(u"請選擇檔案"_s, QString(), u"CSV|*.CSV"_s);
    // A cancelled dialog gives an empty name. It clears the edit only; the workbook and grid keep
    // what was loaded before.
    if (file.isEmpty()) {
        edfile->clear();
        return;
    }
    edfile->setText(file);
    LoadFile(file);
}

bool TfrmTAXPB108::LoadFile(const QString &xFile)
{
    QString message;
    const bool loaded = job().LoadFile(xFile, edDelim->text(), message);
    if (!loaded && !message.isEmpty())
        ShowMessage(message);
    // Done after a refused load too, so the grid shows whatever the workbook then holds instead of
    // an outdated view.
    PageControl1->setCurrentWidget(tsExcel);
    fillGrid();
    return loaded;
}

void TfrmTAXPB108::fillGrid()
{
    // setItem makes the grid emit itemChanged. The flag stops cellEdited from writing those cells
    // back as edits, and the rollback restores it however the function is left.
    const QScopedValueRollback<bool> filling(m_filling, true);
    FlexCelGrid1->clear();
    FlexCelGrid1->setRowCount(job().FlexCelImport.maxRow());
    FlexCelGrid1->setColumnCount(job().FlexCelImport.maxCol());
    // Workbook cell (1, 1) becomes grid item (0, 0). Empty cells get no item.
    for (int row = 1; row <= job().FlexCelImport.maxRow(); ++row)
        for (int col = 1; col <= job().FlexCelImport.maxCol(); ++col)
            if (job().FlexCelImport.cellType(row, col) != plat::CellType::Empty)
                FlexCelGrid1->setItem(
                    row - 1, col - 1, new QTableWidgetItem(job().FlexCelImport.cellText(row, col)));
    const int widths[] = { 48, 220, 220, 220, 220 };
    // Only the first five columns have a set width, and a narrower file uses fewer: with three
    // columns, 48, 220 and 220 apply.
    for (int col = 0; col < FlexCelGrid1->columnCount() && col < 5; ++col)
        FlexCelGrid1->setColumnWidth(col, widths[col]);
}

void TfrmTAXPB108::cellEdited(QTableWidgetItem *xItem)
{
    if (m_filling)
        return;
    // An emptied cell is cleared in the workbook rather than stored as an empty text. An edit at
    // grid row 0, column 2 goes to workbook cell (1, 3).
    if (xItem->text().isEmpty())
        job().FlexCelImport.clearCell(xItem->row() + 1, xItem->column() + 1);
    else
        job().FlexCelImport.setGeneral(xItem->row() + 1, xItem->column() + 1, xItem->text());
}

void TfrmTAXPB108::btnSaveExcelClick()
{
    QString file;
    // Without an interactive user the name comes from the message service, and a refused input
    // ends the save. The dialog does not ask about overwriting; an existing name goes on to
    // SaveExcel, which shows the job's message if the save fails.
    if (plat::messages().interactive())
        file = QFileDialog::getSaveFileName(this, windowTitle(), QString(), u"EXCEL(XLS) (*.XLS)"_s, nullptr,
            QFileDialog::DontConfirmOverwrite);
    else if (!plat::messages().input(windowTitle(), u"另存EXCEL"_s, file))
        return;
    if (!file.isEmpty())
        SaveExcel(file);
}

bool TfrmTAXPB108::SaveExcel(const QString &xFile)
{
    QString message;
    if (job().SaveExcel(xFile, message))
        return true;
    ShowMessage(message);
    return false;
}

QN_REGISTER_FORM(TfrmTAXPB108)

#include "moc_TAXPB108.cpp"
