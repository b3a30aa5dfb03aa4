/*
 * Posts the lines of stock documents into the STKTB lines they refer to. A slot's constructor
 * names the tables and columns of its document and creates a TUpdateSTKTB with the slot's
 * transaction code. prepareDetailSQL builds the select of the lines, and updateSTKTB hands the
 * current row of QrySourceD to the updater. The updater chooses its branch by that code:
 * TXNMODI001 adds to or subtracts from a quantity, TXNMODI002 overwrites a set of numbers. Result
 * and message come back through vMsg.
 */
#include "posting/framework/Confirm_MT.h"
#include "posting/framework/updBASE.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

// ----- TUpdateSTKTB

bool TUpdateSTKTB::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    // The action is saved before a branch runs, since both branches read Action.
    saveVar(xAction, xOtherVar, xUserData);
    FOtherVar = xOtherVar;
    // A transaction code that matches neither branch writes nothing and still counts as success.
    bool result = true;
    if (SourceTxnCode.compare(u"TXNMODI001"_s, Qt::CaseInsensitive) == 0)
        result = updateMODI001(xQrySource);
    else if (SourceTxnCode.compare(u"TXNMODI002"_s, Qt::CaseInsensitive) == 0)
        result = updateMODI002(xQrySource);
    // Several return paths of the branches leave Query1 open, so it is closed here for all of
    // them.
    Query1.close();
    xMsg = QVariant(Msg);
    return result;
}

bool TUpdateSTKTB::updateMODI001(plat::db::Query &xQrySource)
{
    auto col = [&](const QString &name) { return xQrySource.fieldByName(name).asString(); };
    StartMsg(u"STKTB"_s,
        col(u"TB001"_s) + u' ' + col(u"TB002"_s) + u' ' + col(u"TB003"_s) + u' ' + col(u"TB018"_s));
    try {
        // A line with TB019 = 1 and a blank TB006 names no line to carry into and is passed over
        // as a success. A blank TB006 alone is not enough: with another TB019 the lookup below
        // still runs.
        if (xQrySource.fieldByName(u"TB019"_s).asInteger() == 1 && col(u"TB006"_s).trimmed().isEmpty())
            return true;
        Query1.close();
        Query1.setSQL(u"select * from STKTB\r\n where TB001=:TB001 and TB002=:TB002 and TB003=:TB003"_s);
        Query1.paramByName(u"TB001"_s).setAsString(col(u"TB005"_s));
        Query1.paramByName(u"TB002"_s).setAsString(col(u"TB002"_s));
        Query1.paramByName(u"TB003"_s).setAsString(col(u"TB006"_s));
        Query1.open();
        // A referenced line that does not exist is no error: nothing is written and the call
        // succeeds.
        if (!Query1.isEmpty()) {
            // Quantities are numeric(20,6): added as numbers, keeping their fractions.
            const double quantity = xQrySource.fieldByName(u"TB008"_s).asFloat();
            const double current = Query1.fieldByName(u"TB017"_s).asFloat();
            // With TB017 at 10 and TB008 at 2.5, a confirm writes 12.5, and an un-confirm starting
            // from 12.5 writes 10 again. Only "A" adds; every other action subtracts.
            const double updated = Action == u"A"_s ? current + quantity : current - quantity;
            OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
            NewFlag = nextFlag(OldFlag);
            Query2.close();
            Query2.setSQL(
                u"UPDATE $$STKTB SET TB017=:TB017,FLAG=:FLAG WHERE TB001=:TB001 AND TB002=:TB002 AND "
                "TB003=:TB003 "_s);
            // The "$$" mark is expanded once the text is set and before the parameters are bound,
            // the same order lineUpdaters::prepare keeps.
            TransSqlCommand(Query2);
            Query2.paramByName(u"TB017"_s).setAsFloat(updated);
            Query2.paramByName(u"FLAG"_s).setAsInteger(NewFlag);
            Query2.paramByName(u"TB001"_s).setValue(Query1.fieldByName(u"TB001"_s).value());
            Query2.paramByName(u"TB002"_s).setValue(Query1.fieldByName(u"TB002"_s).value());
            Query2.paramByName(u"TB003"_s).setValue(Query1.fieldByName(u"TB003"_s).value());
            Query2.execSQL();
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        Msg[0] = plat::errorText(e);
        return false;
    }
}

bool TUpdateSTKTB::updateMODI002(plat::db::Query &xQrySource)
{
    auto col = [&](const QString &name) { return xQrySource.fieldByName(name).asString(); };
    StartMsg(u"STKTH"_s,
        col(u"TH001"_s) + u' ' + col(u"TH002"_s) + u' ' + col(u"TH003"_s) + u' ' + col(u"TH024"_s));
    // An un-confirm ends here, so the numbers a confirm copied stay in STKTB.
    if (Action == u"B"_s)
        return true;
    try {
        Query1.close();
        Query1.setSQL(u"select * from STKTB\r\n where TB001=:TB001 and TB002=:TB002 and TB003=:TB003"_s);
        Query1.paramByName(u"TB001"_s).setAsString(col(u"TH018"_s));
        Query1.paramByName(u"TB002"_s).setAsString(col(u"TH022"_s));
        Query1.paramByName(u"TB003"_s).setAsString(col(u"TH023"_s));
        Query1.open();
        if (!Query1.isEmpty()) {
            // The numbers below replace what the line held instead of being added to it, so
            // confirming the same source twice leaves the same values and only FLAG moves on.
            OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
            NewFlag = nextFlag(OldFlag);
            Query2.close();
            Query2.setSQL(
                u"UPDATE STKTB SET "
                "TB034=:TB034,TB035=:TB035,TB036=:TB036,TB037=:TB037,TB038=:TB038,TB039=:TB039,TB040=:"
                "TB040,TB041=:TB041,TB042=:TB042,TB044=:TB044,TB045=:TB045,\r\n"
                "FLAG=:FLAG WHERE TB001=:TB001 AND TB002=:TB002 AND TB003=:TB003 "_s);
            // Pairs of STKTB column and STKTH column. Each target is also a parameter of the
            // statement above, so a column added here needs its "=:" part there too, and the
            // reverse.
            static const QList<std::pair<QString, QString>> columns { { u"TB034"_s, u"TH007"_s },
                { u"TB035"_s, u"TH008"_s }, { u"TB036"_s, u"TH009"_s }, { u"TB037"_s, u"TH010"_s },
                { u"TB038"_s, u"TH011"_s }, { u"TB039"_s, u"TH012"_s }, { u"TB040"_s, u"TH013"_s },
                { u"TB041"_s, u"TH014"_s }, { u"TB042"_s, u"TH015"_s }, { u"TB044"_s, u"TH019"_s },
                { u"TB045"_s, u"TH020"_s } };
            for (const auto &[target, source] : columns)
                Query2.paramByName(target).setAsFloat(xQrySource.fieldByName(source).asFloat());
            Query2.paramByName(u"FLAG"_s).setAsInteger(NewFlag);
            Query2.paramByName(u"TB001"_s).setValue(Query1.fieldByName(u"TB001"_s).value());
            Query2.paramByName(u"TB002"_s).setValue(Query1.fieldByName(u"TB002"_s).value());
            Query2.paramByName(u"TB003"_s).setValue(Query1.fieldByName(u"TB003"_s).value());
            Query2.execSQL();
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        Msg[0] = plat::errorText(e);
        return false;
    }
}

// ----- TxnMODI001: STKTA/STKTB

TxnMODI001::TxnMODI001()
{
    FTxnCode = u"TXNMODI001"_s;
    sMTable = u"STKTA"_s;
    sMFldSlipType = u"TA001"_s;
    sMFldSlipCode = u"TA002"_s;
    sMFldConfirmStatus = u"TA006"_s;
    sDTable = u"STKTB"_s;
    sDFldSlipType = u"TB001"_s;
    sDFldSlipCode = u"TB002"_s;
    sDFldSlipSeq = u"TB003"_s;
    sDFldConfirmStatus = u"TB018"_s;
    // FTxnCode has to be set by now: the updater receives it here and later compares its code to
    // choose the branch.
    aUpdSTKTBObj = std::make_unique<TUpdateSTKTB>(FTxnCode, Database1);
    // The "$$" names get the plain table names as aliases, so that "STKTB.*" and the join
    // condition still resolve after the expansion.
    FDetailFrom
        = u"SELECT STKTB.*,STKTA.* FROM $$STKTA STKTA \r\n LEFT JOIN $$STKTB STKTB ON TA001=STKTB.TB001 AND "
          u"TA002=STKTB.TB002  "_s;
}

// ----- the stock slots

void TxnStockModi::prepareDetailSQL()
{
    // For TxnMODI001 this reads "WHERE TB018=:TB018 AND TB001=:TB001 AND TB002=:TB002". A document
    // without lines yields no row despite the LEFT JOIN, because its NULL line status fails the
    // comparison.
    QStringList lines { FDetailFrom,
        u" WHERE "_s + sDFldConfirmStatus + u"=:"_s + sDFldConfirmStatus + u" AND "_s + sDFldSlipType
            + u"=:"_s + sDFldSlipType + u" AND "_s + sDFldSlipCode + u"=:"_s + sDFldSlipCode + u"  "_s };
    const QString order = u" order by "_s + sMFldSlipType + u',' + sMFldSlipCode + u',' + sDFldSlipSeq;
    if (FAction == u"A"_s)
        lines << order + u' ';
    else if (FAction == u"B"_s)
        lines << order + u" desc  "_s;
    QrySourceD.setSQL(lines.join(u"\r\n"_s));
    // Only the status is bound here; the type and code parameters must have their values before
    // the query is opened.
    QrySourceD.paramByName(sDFldConfirmStatus).setAsString(TargetConfirmStatus);
}

bool TxnStockModi::updateSTKTB()
{
    // The updater belongs to this object but works with the data module of the moment, so it is
    // passed on before each update.
    aUpdSTKTBObj->DataModule = FDataModule;
    const bool result = aUpdSTKTBObj->update(
        QrySourceD, FAction, vMsg, UpdateOn { .date = confirmDate }.values(), FUserData);
    // Logged after the update and for both outcomes, so a refused line is written to the log as
    // well.
    writeLog2(result);
    return result;
}

// ----- TxnMODI002: STKTG/STKTH

TxnMODI002::TxnMODI002()
{
    FTxnCode = u"TXNMODI002"_s;
    sMTable = u"STKTG"_s;
    sMFldSlipType = u"TG001"_s;
    sMFldSlipCode = u"TG002"_s;
    sMFldConfirmStatus = u"TG018"_s;
    sMFldTransDate = u"TG019"_s;
    // Un-confirming empties the confirm date (the document type is no date).
    sMFldSlipDate.clear();
    sMFldTransUserID = u"TG020"_s;
    sDTable = u"STKTH"_s;
    sDFldSlipType = u"TH001"_s;
    sDFldSlipCode = u"TH002"_s;
    sDFldSlipSeq = u"TH003"_s;
    sDFldConfirmStatus = u"TH024"_s;
    aUpdSTKTBObj = std::make_unique<TUpdateSTKTB>(FTxnCode, Database1);
    FDetailFrom
        = u"SELECT STKTH.*,STKTG.* FROM STKTG \r\n LEFT JOIN STKTH ON TG001=TH001 AND TG002=TH002  "_s;
}

std::unique_ptr<TbaseTxnDM> CreateTxnMODI(int xSlot)
{
    // Slots 1 and 2 have their own engines. Every other number gets the empty one, so the caller
    // never receives a null pointer.
    if (xSlot == 1)
        return std::make_unique<TxnMODI001>();
    if (xSlot == 2)
        return std::make_unique<TxnMODI002>();
    return std::make_unique<TxnMODIEmpty>(xSlot);
}
