// Member bonus points: the operations of BonusService.
#include "data/dmBase.h"

#include "data/BonusService.h"

// Creates the service on first use. Its hooks lead back into this module for the bill kind,
// on-line reading, messages and the alert file, so the service needs no knowledge of TdmBase.
BonusService &TdmBase::bonus()
{
    if (!FBonus)
        FBonus = std::make_unique<BonusService>(FContext,
            BonusService::Hooks { [this](TDataSet *xDataSet) { return PosBillKind(xDataSet); },
                // The on-line cashier reads through the application server on the data module's client
                // dataset.
                [this](const QString &xSQL, const QVariant &xTerms) -> TDataSet * {
                    // The statement runs only once the connection stands; if either step fails,
                    // the service gets a null dataset and must test for it.
                    if (!DoSocketConnect() || !JustDoSQL(&cdsA, xSQL, xTerms, 0, false, false))
                        return nullptr;
                    // The dataset stays the property of the module. The service may read it only
                    // until cdsA is used for something else, and must not delete it.
                    return &cdsA;
                },
                [this](const QString &xMessage) { ShowMessage(xMessage); },
                [this](const QString &xFile, const QString &xText) { WriteToAlertFile(xFile, xText); } });
    return *FBonus;
}

// The unnamed dataset parameter is accepted but not passed on, so its content has no influence on
// the result.
int TdmBase::GetBonusAll(bool xIsUpdatePOSLD, bool xRetGood, TDataSet *xqryMaster, TDataSet *,
    TDataSet *xPOSMS, const QString &xBonusLevel, const QString &xNowDate, QString &xMsg)
{
    return bonus().GetBonusAll(xIsUpdatePOSLD, xRetGood, xqryMaster, xPOSMS, xBonusLevel, xNowDate, xMsg);
}

// Apart from the returned number, the answers come back through the five reference parameters,
// which the service receives directly.
int TdmBase::GetBonusLevel(const QString &xCNO, QString &xBonusLevel, QString &xMF014, QString &xMF023,
    QString &xCREATE_DATE, QString &xMF002)
{
    return bonus().GetBonusLevel(xCNO, xBonusLevel, xMF014, xMF023, xCREATE_DATE, xMF002);
}

// Does nothing here: kept for the programs that call it.
int TdmBase::UpdateBonus(const QString &, int, int)
{
    return 0;
}

// Only the condition counts here; the unnamed flag is ignored, so true and false give the same
// call.
QString TdmBase::UpdatePOSMF003(const QString &xWhere, bool)
{
    return bonus().UpdatePOSMF003(xWhere);
}

bool TdmBase::UpdatePOSMF012(const QString &xBeginDate, const QString &xEndDate)
{
    return bonus().UpdatePOSMF012(xBeginDate, xEndDate);
}

QString TdmBase::UpdateLD015TOMF003(const QString &xWhere, bool xIsClear)
{
    return bonus().UpdateLD015TOMF003(xWhere, xIsClear);
}

bool TdmBase::DoInsertPOSLD(const QVariant &xInsertPOSLD)
{
    return bonus().DoInsertPOSLD(xInsertPOSLD);
}

QString TdmBase::GetPOSLD003(const QString &xLD014, const QString &xLD004)
{
    return bonus().GetPOSLD003(xLD014, xLD004);
}

int TdmBase::GetPOSLD012(const QString &xLD014, const QString &xLD004, const QString &xLD002)
{
    return bonus().GetPOSLD012(xLD014, xLD004, xLD002);
}

// Unlike the overload without a query, this one works with the query the caller supplies and
// delivers the value through xLD003, leaving the return value free for a yes or no.
bool TdmBase::GetPOSLD003(TADOQuery &xQuery, const QString &xLD014, const QString &xLD004, QString &xLD003)
{
    return bonus().GetPOSLD003(xQuery, xLD014, xLD004, xLD003);
}

bool TdmBase::GetPOSLD012(
    TADOQuery &xQuery, const QString &xLD014, const QString &xLD004, const QString &xLD002, int &xLD012)
{
    return bonus().GetPOSLD012(xQuery, xLD014, xLD004, xLD002, xLD012);
}

// Passes the caller's query along, whereas the overload with one argument leaves the choice of
// query to the service.
bool TdmBase::DoInsertPOSLD(TADOQuery &xQuery, const QVariant &xInsertPOSLD)
{
    return bonus().DoInsertPOSLD(xQuery, xInsertPOSLD);
}

bool TdmBase::UpdatePOSMF003(TADOQuery &xQuery, const QString &xVIPNO)
{
    return bonus().UpdatePOSMF003(xQuery, xVIPNO);
}

void TdmBase::doSetPOSLD015(const QString &xNowDate)
{
    bonus().doSetPOSLD015(xNowDate);
}

// Does nothing here: kept for the programs that call it.
bool TdmBase::doCheckPOSLD(const QVariant &)
{
    // Always true, whatever is passed, so a caller that tests the answer carries on.
    return true;
}
