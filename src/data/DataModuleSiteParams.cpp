// Site parameters and company data: the operations of SiteParamsService.
#include "data/dmBase.h"

#include "data/OwnQuery.h"

#include "data/SiteParamsService.h"

using namespace Qt::StringLiterals;

// Builds the service on the first call and keeps it in FSiteParams. The hooks lend it three
// abilities of the module: filling the manager fields of a dataset, checking that a table exists
// and showing a message.
SiteParamsService &TdmBase::siteParams()
{
    if (!FSiteParams)
        FSiteParams = std::make_unique<SiteParamsService>(FContext,
            SiteParamsService::Hooks {
                [this](TDataSet *xDataSet) { DefaultManagerField(xDataSet, QString()); },
                [this](const QString &xTable) {
                    // The query is local to the hook and is gone once the table check returns.
                    OwnQuery query = OwnQuery::company(*this, u"Update1"_s);
                    isCheckAndCreateTable(&query, xTable, false);
                },
                [this](const QString &xMessage) { ShowMessage(xMessage); } });
    return *FSiteParams;
}

QString TdmBase::DoGetCMSKB(
    const QString &xID, const QString &xValue, const QString &xType, const QString &xPS)
{
    // numbering() and PrepareEInvoicePrintFields read their parameters through this method as
    // well.
    return siteParams().DoGetCMSKB(xID, xValue, xType, xPS);
}

bool TdmBase::DoSetCMSKB(const QString &xID, const QString &xValue, const QString &xType, const QString &xPS)
{
    return siteParams().DoSetCMSKB(xID, xValue, xType, xPS);
}

void TdmBase::GetAllCMSKB()
{
    siteParams().GetAllCMSKB();
}

bool TdmBase::GetCMSMA()
{
    return siteParams().GetCMSMA();
}

QString TdmBase::getCMSMQ(const QString &xFieldName, const QString &xMQ001)
{
    // This replaces the text GetOpenWin left in SQLSelect; copy it first if it is still needed.
    SQLSelect = SiteParamsService::CMSMQSelect; // the statement stays readable as the last lookup's
    return siteParams().getCMSMQ(xFieldName, xMQ001);
}
