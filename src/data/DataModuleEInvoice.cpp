// E-invoice numbers, allocations and Turnkey checks: the operations of EInvoiceService.
#include "data/dmBase.h"

#include "data/EInvoiceService.h"

using namespace Qt::StringLiterals;

// Passes the module's e-invoice operations to one EInvoiceService, which is built on the first
// call and kept in FEInvoice. The service reaches back into the module through the hooks: table
// lookup, default audit fields, messages, result errors, a validation and the application-server
// call. The hooks are given by position, so their order must match the Hooks type. They capture
// this, so the service must not be used after the module is gone.
EInvoiceService &TdmBase::eInvoice()
{
    if (!FEInvoice)
        FEInvoice = std::make_unique<EInvoiceService>(FContext,
            EInvoiceService::Hooks { [this](const QString &xTable) { return isTableExist(xTable, false); },
                [this](TDataSet *xDataSet) { DefaultManagerField(xDataSet, QString()); },
                [this](const QString &xMessage) { ShowMessage(xMessage); },
                [this](QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule) {
                    // The service collects its errors in the caller's list through the module's
                    // own method, so they are recorded as the module's other results are.
                    addResultError(xList, xMsg, xPrid, isSchedule);
                },
                [this](const QString &xYM, const QString &xTrack) {
                    // DoValidate needs a variable for its output value. It is dropped here, and
                    // the service gets just the return value for the pair of xYM and xTrack.
                    QVariant out;
                    return DoValidate(nullptr, u"TAXWA"_s, u"V01"_s, QString(), QString(),
                        QVariantList { xYM, xTrack }, out, u"N"_s, false);
                },
                [this](const QString &xService, const QVariant &xInput, const QString &xDBName,
                    const QString &xServiceCom) {
                    return DoApService(xService, xInput, xDBName, xServiceCom);
                } });
    return *FEInvoice;
}

bool TdmBase::CheckEINVNumber(const QString &xYM, QString &xMsg)
{
    return eInvoice().CheckEINVNumber(xYM, xMsg);
}

QString TdmBase::CheckInvoiceNoEng(const QString &xDate, const QString &xInvoiceNo)
{
    return eInvoice().CheckInvoiceNoEng(xDate, xInvoiceNo);
}

void TdmBase::DefaultTAXMB_POSMD(
    const QString &xWE001, const QString &xWE003, const QString &xWE004, const QString &xWE005)
{
    eInvoice().DefaultTAXMB_POSMD(xWE001, xWE003, xWE004, xWE005);
}

bool TdmBase::CheckEINV0401(const QString &xTable, const QString &xYM, const QString &xKey1,
    const QString &xKey2, const QString &xInvNo, QString &xMsg)
{
    return eInvoice().CheckEINV0401(xTable, xYM, xKey1, xKey2, xInvNo, xMsg);
}

void TdmBase::DoUpdatePOSTG266(const QString &xWhere)
{
    eInvoice().DoUpdatePOSTG266(xWhere);
}

bool TdmBase::checkTAXWCError(
    const QString &xDate1, const QString &xDate2, const QString &xWhere, QStringList &xList)
{
    return eInvoice().checkTAXWCError(xDate1, xDate2, xWhere, xList);
}

bool TdmBase::CheckB2BExchange(TDataSet *, const QString &, QString &xMsg)
{
    // Text left in xMsg by an earlier check must not be read as the outcome of this one.
    xMsg.clear();
    return true;
}

void TdmBase::clearXMLNS(const QString &xXMLFileName)
{
    // A static call: it neither needs nor creates the service instance.
    EInvoiceService::clearXMLNS(xXMLFileName);
}

bool TdmBase::UploadINVMC006(const QString &xStoreno, bool xShowMessage, const QString &xDate)
{
    return eInvoice().UploadINVMC006(xStoreno, xShowMessage, xDate);
}

bool TdmBase::DoTAXWF(const QString &, const QString &, const QString &)
{
    return false;
}
