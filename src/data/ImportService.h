// Data import and export: tables imported by key or by inserts, workbooks of a
// dataset or of a stored query, CSV files into a workbook, template reports
// and rows as JSON. Every statement runs on a query of its own on the company
// connection.
#pragma once
#include "core/DbTypes.h"
#include "platform/MessageService.h"
#include "qn_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class DataContext;
namespace plat {
class Workbook;
class TemplateReport;
} // namespace plat

// Import types of CSV columns (declared in dmBase.h).
enum TColumnImportType : int;

class QN_CORE_EXPORT ImportService {
public:
    // A stored query: its statement and its column captions.
    struct StoredQuery {
        QString select, display;
    };
    // What the data module does for the topic.
    struct Hooks {
        // The stored query of a table and item (TdmBase.GetMySQL, kept in its SQL fields).
        std::function<StoredQuery(const QString &xKind, const QString &xID)> storedQuery;
        // Captions and widths of a dataset's columns (TdmBase.SetFieldLabel).
        std::function<void(TDataSet *, const QString &xSQLDisplay)> setFieldLabel;
        // The message box (TdmBase.ShowMessage).
        std::function<void(const QString &)> showMessage;
        // The message box with buttons; the one pressed (TdmBase.MessageDlg).
        std::function<int(const QString &xMsg, plat::DialogType xType, const QList<int> &xButtons)>
            messageDlg;
    };

    ImportService(const DataContext &context, Hooks hooks);

    bool DoImportTable(TADOConnection *BatchConnect, TDataSet *tblSource, TDataSet *tblMaster,
        const QString &xTable, const QString &xTableName, QStringList &xResult, bool xChkRollback,
        bool xOnlyAdd);
    bool DoImportTableInsert(
        TDataSet *tblSource, TDataSet *tblMaster, const QString &xTable, QStringList &xResult);
    bool DoADOImportGP(const QString &xTable, TDataSet *tblSource, TDataSet *qryMaster, TADOQuery *MyInsert,
        QStringList &meResult);
    bool DoDataSet2Flex(
        TDataSet *xResult, plat::Workbook *xFlexCelImport, const QString &xFile, bool xIsOpen);
    // Into the given workbook, else into one of its own.
    bool query2Excel(const QString &xMainTable, const QString &xItem, const QVariant &xParam,
        const QString &xFile, bool isOpen, plat::Workbook *xBook);
    bool Flexcel_OpenCSV(plat::Workbook *xFlexCelImport, const QString &FileName, QChar Delimiter,
        const QList<TColumnImportType> &ColumnFormats, const QString &xEncoding, QString &xMsg);
    static void DoExcelReport(const QString &xSaveFile, const QString &xTemplateFile,
        plat::TemplateReport *MyCel, bool Preview, bool xExcelAutoPrint);
    bool Query2JSON(const QString &xSQL, QString &xContent);

private:
    const DataContext &FContext;
    Hooks FHooks;
};
