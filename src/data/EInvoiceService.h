// E-invoice numbers, allocations and Turnkey checks: overlapping number
// ranges, the company and store ranges of an allocation, duplicate numbers,
// the Turnkey status of staged messages and the store quantities sent to the
// application server. Every statement runs on a query of its own on the
// company connection.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class DataContext;

class QN_CORE_EXPORT EInvoiceService {
public:
    // What the data module does for the topic.
    struct Hooks {
        // Whether a company table exists (TdmBase.isTableExist).
        std::function<bool(const QString &)> tableExists;
        // The audit columns of a row being added or edited (TdmBase.DefaultManagerField).
        std::function<void(TDataSet *)> defaultManagerField;
        // The message box (TdmBase.ShowMessage).
        std::function<void(const QString &)> showMessage;
        // An error line with its SYSKD row (TdmBase.addResultError).
        std::function<void(QStringList *, const QString &, const QString &, bool)> addResultError;
        // The track check of an invoice number (TdmBase.DoValidate of TAXWA V01).
        std::function<bool(const QString &xYM, const QString &xTrack)> validTrack;
        // A call of the application server (TdmBase.DoApService).
        std::function<QVariant(const QString &xService, const QVariant &xInput, const QString &xDBName,
            const QString &xServiceCom)>
            appService;
    };

    EInvoiceService(const DataContext &context, Hooks hooks);
    ~EInvoiceService();

    bool CheckEINVNumber(const QString &xYM, QString &xMsg);
    QString CheckInvoiceNoEng(const QString &xDate, const QString &xInvoiceNo);
    void DefaultTAXMB_POSMD(
        const QString &xWE001, const QString &xWE003, const QString &xWE004, const QString &xWE005);
    bool CheckEINV0401(const QString &xTable, const QString &xYM, const QString &xKey1, const QString &xKey2,
        const QString &xInvNo, QString &xMsg);
    void DoUpdatePOSTG266(const QString &xWhere);
    bool checkTAXWCError(
        const QString &xDate1, const QString &xDate2, const QString &xWhere, QStringList &xList);
    static void clearXMLNS(const QString &xXMLFileName);
    bool UploadINVMC006(const QString &xStoreno, bool xShowMessage, const QString &xDate);

private:
    const DataContext &FContext;
    Hooks FHooks;
    // The duplicate check runs once per document: its query is kept, its fields stay bound.
    std::unique_ptr<TADOQuery> FDuplicates;
};
