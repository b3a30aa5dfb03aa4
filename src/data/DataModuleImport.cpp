// Data import and export: the operations of ImportService.
#include "data/dmBase.h"

#include "data/ImportService.h"

// Passes import, export and spreadsheet work to one ImportService, built on first use and kept in
// FImport. Through its hooks the service loads stored queries, sets field labels, and shows
// messages or asks the user. The stored-query hook has a side effect: it fills the module's own
// SQL fields, so a call can replace a query text that other code left there.
ImportService &TdmBase::dataImport()
{
    if (!FImport)
        FImport = std::make_unique<ImportService>(FContext,
            ImportService::Hooks { // The stored query stays readable in the SQL fields.
                [this](const QString &xKind, const QString &xID) {
                    // All seven SQL fields are overwritten, though the service is handed just the
                    // select text and the display text.
                    GetMySQL(xKind, xID, SQLSelect, SQLReturn, SQLWhere, SQLOrder, SQLPS, SQLDisplay, SQLMap);
                    return ImportService::StoredQuery { SQLSelect, SQLDisplay };
                },
                [this](
                    TDataSet *xDataSet, const QString &xSQLDisplay) { SetFieldLabel(xDataSet, xSQLDisplay); },
                [this](const QString &xMessage) { ShowMessage(xMessage); },
                [this](const QString &xMsg, plat::DialogType xType, const QList<int> &xButtons) {
                    // The user's answer goes back to the service, so an operation that asks waits
                    // for the dialog.
                    return MessageDlg(xMsg, xType, xButtons, 0);
                } });
    return *FImport;
}

bool TdmBase::DoImportTable(TADOConnection *BatchConnect, TDataSet *tblSource, TDataSet *tblMaster,
    const QString &xTable, const QString &xTableName, QStringList &xResult, bool xChkRollback, bool xOnlyAdd)
{
    // Cleared first, so that a select text from an earlier query is not mistaken for one loaded
    // during this import.
    SQLSelect.clear();
    return dataImport().DoImportTable(
        BatchConnect, tblSource, tblMaster, xTable, xTableName, xResult, xChkRollback, xOnlyAdd);
}

// The unnamed parameters have no effect: the connection, the table title and the two flags are not
// passed on.
bool TdmBase::DoImportTableInsert(TADOConnection *, TDataSet *tblSource, TDataSet *tblMaster,
    const QString &xTable, const QString &, QStringList &xResult, bool, bool)
{
    return dataImport().DoImportTableInsert(tblSource, tblMaster, xTable, xResult);
}

bool TdmBase::DoADOImportGP(const QString &xTable, TDataSet *tblSource, TDataSet *qryMaster,
    TADOQuery *MyInsert, QStringList &meResult)
{
    return dataImport().DoADOImportGP(xTable, tblSource, qryMaster, MyInsert, meResult);
}

bool TdmBase::DoDataSet2Flex(
    TDataSet *xResult, TFlexCelImport *xFlexCelImport, const QString &xFile, bool xIsOpen)
{
    return dataImport().DoDataSet2Flex(xResult, xFlexCelImport, xFile, xIsOpen);
}

bool TdmBase::query2Excel(const QString &xMainTable, const QString &xItem, const QVariant &xParam,
    const QString &xFile, bool isOpen)
{
    // The module's own FlexCelImport is used for the file, whereas DoDataSet2Flex works on the one
    // its caller passes.
    return dataImport().query2Excel(xMainTable, xItem, xParam, xFile, isOpen, FlexCelImport);
}

bool TdmBase::Flexcel_OpenCSV(TFlexCelImport *xFlexCelImport, const QString &FileName, QChar Delimiter,
    const QList<TColumnImportType> &ColumnFormats, const QString &xEncoding, QString &xMsg)
{
    return dataImport().Flexcel_OpenCSV(xFlexCelImport, FileName, Delimiter, ColumnFormats, xEncoding, xMsg);
}

// The unnamed flag between Preview and xExcelAutoPrint is ignored. The call is static, so a report
// does not create the service.
void TdmBase::DoExcelReport(const QString &xSaveFile, const QString &xTemplateFile,
    plat::TemplateReport *MyCel, bool Preview, bool, bool xExcelAutoPrint)
{
    ImportService::DoExcelReport(xSaveFile, xTemplateFile, MyCel, Preview, xExcelAutoPrint);
}

bool TdmBase::Query2JSON(const QString &xSQL, QString &xContent)
{
    return dataImport().Query2JSON(xSQL, xContent);
}
