/*
 * Replaces a closing bill and its delivery by a corrected copy, and on un-confirm removes the copy
 * and brings the old pair back. Before the first line, chained runs take back the bill and then
 * the delivery; the lines copy COPTH rows into the new delivery; AfterMasterDone confirms the
 * resulting documents. FTG001 and FCOPTGSeqNo name the delivery in hand, FTH003 holds the last
 * committed line number, and FDo tells later lines whether to run. These stages commit separately,
 * so a rerun first asks the database what an earlier run already did.
 */
#include "posting/engines/TxnACRI06.h"

#include "platform/Errors.h"
#include "platform/FormatText.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "posting/framework/ConfirmM.h"
#include "posting/framework/LineUpdaterSupport.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const bool TxnACRI06Registered = [] {
    RegisterTxnEngine<TxnACRI06>(u"TXNACRI06"_s);
    return true;
}();

} // namespace

TxnACRI06::TxnACRI06()
{
    FTxnCode = u"TXNACRI06"_s;
    // The prefixes TG and TH belong to the correction (ACRTG, ACRTH) and also to the delivery
    // (COPTG, COPTH). The same column name therefore means different things depending on the query
    // it is read from.
    setTableRoles({ .master = u"ACRTG"_s,
        .masterType = u"TG001"_s,
        .masterCode = u"TG002"_s,
        .masterStatus = u"TG025"_s,
        .masterTransDate = u"TG003"_s,
        .masterSlipDate = u"TG004"_s,
        .masterTransUser = u"TG027"_s,
        .detail = u"ACRTH"_s,
        .detailType = u"TH001"_s,
        .detailCode = u"TH002"_s,
        .detailSeq = u"TH003"_s,
        .detailStatus = u"TH017"_s });
    aUpdACRTAObj = std::make_unique<TUpdateACRTA>(FTxnCode, Database1);
    aUpdCOPTGObj = std::make_unique<TUpdateCOPTG>(FTxnCode, Database1);
    aUpdCOPTHObj = std::make_unique<TUpdateCOPTH>(FTxnCode, Database1);
}

TxnACRI06::~TxnACRI06() = default;

QString TxnACRI06::master(const QString &xColumn) const
{
    // Reads the correction's header. Its key TG001/TG002 is also the key of the old bill in ACRTA,
    // which is why these values are used for both.
    return QrySourceM.fieldByName(xColumn).asString();
}

QString TxnACRI06::line(const QString &xColumn) const
{
    // Reads the correction line QrySourceD stands on, so the answer changes as the run moves from
    // line to line.
    return QrySourceD.fieldByName(xColumn).asString();
}

// ----- checks

void TxnACRI06::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // Cleared for each document, so that confirmFollowUps can tell whether this run reached a line
    // or has to look up a delivery made earlier.
    FLinesRun = false;
    try {
        // Lines are reopened only for a confirm that passed both the base checks and the
        // correction's own checks; a refused document is left as it was.
        if (checkCorrection() && FCanDo && FAction == u"A"_s)
            reopenLinesOfARemovedDelivery();
    } catch (const std::exception &e) {
        // An exception during the checks counts as a refusal: the document is barred and logged,
        // and the exception goes no further.
        FCanDo = false;
        writeLog(u"  Failed: "_s + plat::errorText(e), sMTable, MasterKeyText());
    }
    Query1.close();
}

bool TxnACRI06::checkCorrection()
{
    if (!checkPeriod(u"Sys027"_s, u"Sys028"_s, u"結帳日期需大於等於應收現行年月及大於應收關帳日期!"_s,
            u"結帳日期"_s, u"100453"_s))
        return false;
    // The receivables period alone is not enough, because the correction also takes back and
    // rewrites a delivery; its date must lie in the open stock period too.
    if (!inOpenStockPeriod()) {
        refuse(u"異動日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, QVariantList { u"異動日期"_s },
            u"100071"_s);
        return false;
    }
    const QString type = master(u"TG001"_s), code = master(u"TG002"_s);
    const QString wrongType = u"此單別不存在或單據性質不符!"_s;
    // The type must exist and carry MQ003 '61', so an unknown type and one of another nature get
    // the same refusal.
    if (!openOn(Query1, { u"select MQ003 from $$CMSMQ  WHERE MQ001=:MQ001 AND MQ003='61'  "_s },
            { { u"MQ001"_s, type } })) {
        refuse(wrongType, QVariant(), u"100007"_s);
        return false;
    }
    // Action "A" confirms. The checks on the lines apply to a confirm only, while the check on
    // journal entries further down serves both directions.
    const bool confirm = FAction == u"A"_s;
    if (confirm
        && openOn(Query1,
            { u"select TH001,TH002 from $$ACRTH ACRTH ,$$CMSMQ CMSMQ WHERE TH004=MQ001 AND MQ020<>'Y' AND TH001=:TH001 AND TH002=:TH002  "_s },
            { { u"TH001"_s, type }, { u"TH002"_s, code } })) {
        refuse(wrongType, QVariant(), u"100007"_s);
        return false;
    }
    // The correction takes back one delivery and copies the lines it names into a new
    // one: lines of a second delivery would be copied while their own delivery stays
    // confirmed, and their stock would go out twice.
    if (confirm
        && openOn(Query1,
            { u"select TH004,TH005 from $$ACRTH ACRTH WHERE TH001=:TH001 AND TH002=:TH002 GROUP BY TH004,TH005 "_s },
            { { u"TH001"_s, type }, { u"TH002"_s, code } })) {
        // The GROUP BY gives one row per delivery. Three lines that all name 2301-0001 give one
        // entry and pass; lines naming 2301-0001 and 2301-0002 give two, and both appear in the
        // refusal.
        QStringList deliveries;
        for (; !Query1.eof(); Query1.next())
            deliveries << plat::trim(Query1.fieldByName(u"TH004"_s).asString()) + u'-'
                    + plat::trim(Query1.fieldByName(u"TH005"_s).asString());
        if (deliveries.size() > 1) {
            refuse(u"更正的結帳單含多張銷貨單,不可確認:"_s + deliveries.join(u','),
                QVariantList { deliveries.join(u',') }, u"100417"_s);
            return false;
        }
    }
    // The bill to examine is the one that is about to be taken back: the old bill on confirm, the
    // new one recorded in TG010/TG011 on un-confirm. An empty TG010 means that the correction made
    // no bill, so there is nothing to examine.
    const QString billType = confirm ? type : master(u"TG010"_s);
    const QString billCode = confirm ? code : master(u"TG011"_s);
    if (!confirm && plat::trim(billType).isEmpty())
        return true;
    const QString verb = confirm ? u"確認"_s : u"取消確認"_s;
    // One hit in either half refuses: the bill itself has TA013 'Y', or a delivery with lines that
    // name the bill has TG036 or TG037 'Y'. The bill's key is bound twice, once under each table's
    // column names.
    if (openOn(Query1,
            { u" select TA001,TA002 from $$ACRTA ACRTA WHERE TA001=:TA001 AND TA002=:TA002 AND TA013='Y' "_s,
                u" UNION ALL "_s,
                u" select TG001,TG002 from $$COPTH COPTH ,$$COPTG COPTG  WHERE TH027=:TH027 AND TH028=:TH028 AND TG001=TH001 AND TG002=TH002 AND (TG036='Y' OR TG037='Y') "_s },
            { { u"TA001"_s, billType }, { u"TA002"_s, billCode }, { u"TH027"_s, billType },
                { u"TH028"_s, billCode } })) {
        refuse(u"對應的銷貨單或結帳單已產生分錄,故此單據不可"_s + verb, QVariantList { verb }, u"100416"_s);
        return false;
    }
    return true;
}

void TxnACRI06::reopenLinesOfARemovedDelivery()
{
    // A line can still say 'Y' although the delivery it names is gone. If TH021/TH022 say
    // 2301-0009 and COPTG has no such row, the line returns to 'N' with its references emptied; if
    // the row exists, the line keeps its state and a rerun goes on with that delivery.
    execOn(Query2,
        { u"UPDATE $$ACRTH SET TH017='N',TH021='',TH022='',TH023='' "_s,
            u" WHERE TH001=:TH001 AND TH002=:TH002 AND TH017='Y' "_s,
            u" AND NOT EXISTS (SELECT TG001 FROM $$COPTG COPTG WHERE TG001=TH021 AND TG002=TH022) "_s },
        { { u"TH001"_s, master(u"TG001"_s) }, { u"TH002"_s, master(u"TG002"_s) } });
}

void TxnACRI06::prepareDetailSQL()
{
    DefaultDate();
    QrySourceD.close();
    QrySourceD.setSQL(QStringList { u" SELECT * "_s, u" FROM $$ACRTH ACRTH "_s,
        u" WHERE TH001=:TH001 AND TH002=:TH002 AND TH017=:TH017  "_s }
                          .join(u"\r\n"_s));
    // TH001 and TH002 are left unbound here and must be set before the query is opened.
    QrySourceD.paramByName(u"TH017"_s).setAsString(TargetConfirmStatus);
}

// ----- chained runs

bool TxnACRI06::chained(const QString &xCode, const QString &xAction, const QString &xType,
    const QString &xNumber, QString &xFailure)
{
    // Runs another engine on one document, for the same user, company and date. Both scratch
    // queries are closed first, so a caller must have copied what it needs from them before the
    // call.
    Query1.close();
    Query2.close();
    QString text;
    QVariant desc;
    // The arguments go by position. The inner list carries the action ("DO" or "UNDO"), the
    // document's type and number, and the confirm date.
    const bool done = ConfirmByTxnCode(
        QVariantList { xCode, ReadCompanyID(), u"S"_s, FUserID, QString(),
            QVariantList { QString(), u"N"_s, xAction, xType, xNumber, 0, QString(), confirmDate } },
        nullptr, text, desc, nullptr, DataModule(), this);
    if (!done) {
        // Gives a text such as " TXNACRI02 UNDO 6101-0001: reason". On success xFailure is left as
        // the caller set it.
        xFailure = plat::format(u" %s %s %s-%s: %s"_s, { xCode, xAction, xType, xNumber, plat::trim(text) });
        writeLog(xFailure);
    }
    return done;
}

bool TxnACRI06::unconfirmed(
    const QString &xTable, const QString &xStatus, const QString &xType, const QString &xNumber)
{
    // True only if the document exists and its status is 'N'; a missing or voided one gives false.
    // For COPTG the condition becomes TG001=:TG001 and TG002=:TG002 and TG023='N'. Table and
    // status column go into the SQL as text, so pass fixed names only.
    const QString prefix = xTable == u"ACRTA"_s ? u"TA"_s : u"TG"_s;
    const bool found = openOn(Query1,
        { u"select * from $$"_s + xTable + u" "_s,
            u" where "_s + prefix + u"001=:"_s + prefix + u"001 and "_s + prefix + u"002=:"_s + prefix
                + u"002 and "_s + xStatus + u"='N' "_s },
        { { prefix + u"001"_s, xType }, { prefix + u"002"_s, xNumber } });
    Query1.close();
    return found;
}

// ----- the first line's preparation

void TxnACRI06::BeforeStartTransaction()
{
    FPrepareLine = false;
    // Later lines do no preparation. They only follow the verdict of the first line: if FDo is
    // false, they are not continued either.
    if (QrySourceD.recNo() > 1) {
        if (!FDo)
            FDoContinue = false;
        return;
    }
    // Each correction numbers its own new delivery.
    FLinesRun = true;
    FTH003 = 0;
    FDo = true;
    FDoContinue = true;
    QString failure;
    try {
        // On a rerun FPrepareLine stays false, so updateOtherTables does not void or delete the
        // documents a second time.
        if (preparedBefore())
            return;
    } catch (const std::exception &e) {
        Query1.close();
        FDo = false;
        FDoContinue = false;
        DocumentFailed(u"更正準備"_s, plat::errorText(e));
        return;
    }
    FPrepareLine = true;
    if (!prepareCorrection(failure)) {
        FDo = false;
        FDoContinue = false;
        // The text is empty when prepareCorrection caught an exception; it has then written the
        // error to the alert file itself.
        if (!failure.isEmpty())
            DocumentFailed(u"更正準備"_s, failure);
    }
}

bool TxnACRI06::preparedBefore()
{
    if (FAction == u"A"_s) {
        if (!postedDelivery())
            return false;
        // Relies on postedDelivery having just filled FTG001 and FCOPTGSeqNo, which lastNewLine
        // reads.
        FTH003 = lastNewLine();
        return true;
    }
    // A line taken back by an earlier run, which removed the new delivery.
    return hasLine(u"TH017='N'"_s) && (plat::trim(line(u"TH022"_s)).isEmpty() || newDeliveryGone());
}

bool TxnACRI06::postedDelivery()
{
    // More than a question: it also sets the delivery in hand. Both fields are cleared first, so
    // that without a match no delivery of an earlier document remains in them.
    FTG001.clear();
    FCOPTGSeqNo.clear();
    const bool posted = openOn(Query1,
        { u"SELECT TH021,TH022 FROM $$ACRTH ACRTH ,$$COPTG COPTG "_s,
            u" WHERE TH001=:TH001 AND TH002=:TH002 AND TH017='Y' AND TG001=TH021 AND TG002=TH022 "_s,
            u" ORDER BY TH003 "_s },
        { { u"TH001"_s, master(u"TG001"_s) }, { u"TH002"_s, master(u"TG002"_s) } });
    if (posted) {
        FTG001 = lineUpdaters::text(Query1, u"TH021"_s);
        FCOPTGSeqNo = lineUpdaters::text(Query1, u"TH022"_s);
    }
    Query1.close();
    return posted;
}

bool TxnACRI06::voidedBefore(const QString &xType, const QString &xNumber)
{
    // Looks for an old delivery that is voided and names a successor which does not exist. If
    // 2301-0001 has status 'V' and points to 2301-0009, the answer is true only while COPTG has no
    // 2301-0009. Un-confirm empties TG057/TG058 and resets the status, so a restored delivery no
    // longer matches.
    const bool found = openOn(Query1,
        { u"SELECT TG001 FROM $$COPTG COPTG WHERE TG001=:TG001 AND TG002=:TG002 AND TG023='V' AND TG058<>'' "_s,
            u" AND NOT EXISTS (SELECT TG001 FROM $$COPTG NEWTG WHERE NEWTG.TG001=COPTG.TG057 "_s,
            u" AND NEWTG.TG002=COPTG.TG058) "_s },
        { { u"TG001"_s, xType }, { u"TG002"_s, xNumber } });
    Query1.close();
    return found;
}

bool TxnACRI06::newDeliveryGone()
{
    const bool found = openOn(Query1, { u"SELECT TG001 FROM $$COPTG WHERE TG001=:TG001 AND TG002=:TG002 "_s },
        { { u"TG001"_s, line(u"TH021"_s) }, { u"TG002"_s, line(u"TH022"_s) } });
    Query1.close();
    return !found;
}

int TxnACRI06::lastNewLine()
{
    // No rows give 0, so the first copied row gets number 1. TH003 is text and is compared as a
    // number; a text that is not a number counts as 0.
    int last = 0;
    openOn(Query1, { u"SELECT TH003 FROM $$COPTH WHERE TH001=:TH001 AND TH002=:TH002 "_s },
        { { u"TH001"_s, FTG001 }, { u"TH002"_s, FCOPTGSeqNo } });
    for (; !Query1.eof(); Query1.next())
        last = std::max(last, plat::trim(lineUpdaters::text(Query1, u"TH003"_s)).toInt());
    Query1.close();
    return last;
}

std::pair<double, double> TxnACRI06::newDeliveryTotals()
{
    const QString sys024 = GetSystemValue(u"sys024"_s);
    // With sys024 at 1 or 3 the quantities keep their fractions. Otherwise each line is cut before
    // it is added: quantities 2.5 and 1.7 give 2 + 1 = 3, not the 4 that cutting their sum would
    // give.
    const bool fractions = sys024 == u"1"_s || sys024 == u"3"_s;
    double tg033 = 0, tg054 = 0;
    openOn(Query1, { u"SELECT * FROM $$COPTH WHERE TH001=:TH001 AND TH002=:TH002 ORDER BY TH003 "_s },
        { { u"TH001"_s, FTG001 }, { u"TH002"_s, FCOPTGSeqNo } });
    for (; !Query1.eof(); Query1.next()) {
        const double quantity
            = lineUpdaters::number(Query1, u"TH008"_s) + lineUpdaters::number(Query1, u"TH024"_s);
        tg033 += fractions ? quantity : std::trunc(quantity);
        // The two amounts are added first and the line's sum is then cut toward zero, whatever
        // sys024 says: 10.6 and 0.6 make 11.2 and count as 11.
        tg054 += std::trunc(
            lineUpdaters::number(Query1, u"TH039"_s) + lineUpdaters::number(Query1, u"TH040"_s));
    }
    Query1.close();
    return { tg033, tg054 };
}

bool TxnACRI06::prepareCorrection(QString &xFailure)
{
    const bool confirm = FAction == u"A"_s;
    // The new delivery keeps the type of the old one; only its number is new.
    FTG001 = line(u"TH004"_s);
    try {
        if (confirm) {
            FCOPTGSeqNo = GetSeqNo(QVariantList { FTG001 }, u"COPTG"_s, u"TG001,TG002"_s, confirmDate);
            // No delivery is written under "ERROR" or without a number.
            if (FCOPTGSeqNo == u"ERROR"_s || plat::trim(FCOPTGSeqNo).isEmpty()) {
                xFailure = u"取不到新銷貨單號 "_s + FTG001;
                writeLog(xFailure, u"COPTG"_s, MasterKeyText());
                return false;
            }
        } else {
            // On un-confirm the delivery in hand is the old one, which is to be restored.
            FCOPTGSeqNo = line(u"TH005"_s);
        }
        // The bill goes back before its delivery: a billed delivery cannot.
        const QString billType = master(confirm ? u"TG001"_s : u"TG010"_s);
        const QString billCode = master(confirm ? u"TG002"_s : u"TG011"_s);
        // The delivery to take back. If 2301-0001 was corrected into 2301-0009, a confirm takes
        // back 2301-0001 and an un-confirm takes back 2301-0009.
        const QString deliveryType = confirm ? FTG001 : line(u"TH021"_s);
        const QString deliveryCode = confirm ? line(u"TH005"_s) : line(u"TH022"_s);
        // Confirm: an earlier run took them back and voided them already.
        if (confirm && voidedBefore(deliveryType, deliveryCode))
            return true;
        // Un-confirm: a correction that made no bill has none to take back.
        if (!plat::trim(billType).isEmpty() && !unconfirmed(u"ACRTA"_s, u"TA025"_s, billType, billCode)
            && !chained(u"TXNACRI02"_s, u"UNDO"_s, billType, billCode, xFailure))
            return false;
        // Un-confirm: the copy is taken back unless that was done already.
        if (!unconfirmed(u"COPTG"_s, u"TG023"_s, deliveryType, deliveryCode)
            && !chained(u"TXNCOPI08"_s, u"UNDO"_s, deliveryType, deliveryCode, xFailure))
            return false;
    } catch (const std::exception &e) {
        // xFailure stays empty on this path, which tells BeforeStartTransaction that the error has
        // already been written out.
        Query1.close();
        if (confirm)
            writeLog(u" TXNACRI02 Transaction Error ! "_s);
        WriteToAlertFile(u"確認段:"_s + FTxnCode + plat::errorText(e));
        return false;
    }
    return true;
}

// ----- the lines

bool TxnACRI06::AfterCommit(const QString &xStep)
{
    // Two counters keep a rolled back attempt from using up numbers. With FTH003 at 3, an attempt
    // that copies two rows uses 4 and 5; if it is rolled back, step "1" sets FLineTH003 to 3 again
    // and the retry uses 4 and 5 once more.
    if (xStep == u"1"_s) {
        // Each attempt at the line numbers on from the lines committed so far.
        FLineTH003 = FTH003;
    } else if (xStep == u"2"_s) {
        // The line's numbers stand once it committed.
        FTH003 = FLineTH003;
    }
    // A first line rolled back with its preparation leaves nothing for the later ones.
    if (xStep == u"3"_s && FPrepareLine)
        FDo = false;
    return true;
}

bool TxnACRI06::updateOtherTables()
{
    // The first line voids the old bill and delivery (or deletes the new
    // ones): with its own work, in its transaction, so that a failed line
    // leaves them as a rerun finds them.
    if (FPrepareLine && !(updateACRTA() && updateCOPTG()))
        return false;
    try {
        const QString type = line(u"TH001"_s), code = line(u"TH002"_s), seq = line(u"TH003"_s);
        if (FAction != u"A"_s) {
            // Un-confirm has no rows to copy: the new delivery was dealt with on the first line,
            // so each line only drops its references to it.
            execOn(Query2,
                { u"UPDATE $$ACRTH SET TH021=:TH021,TH022=:TH022 ,TH023=:TH023 "_s,
                    u" WHERE TH001=:TH001 AND TH002=:TH002 AND TH003=:TH003 "_s },
                { { u"TH021"_s, QString() }, { u"TH022"_s, QString() }, { u"TH023"_s, QString() },
                    { u"TH001"_s, type }, { u"TH002"_s, code }, { u"TH003"_s, seq } });
            return true;
        }
        const QString oldLine = line(u"TH006"_s);
        // An empty TH006 stands for the whole delivery, and all its rows are copied; otherwise
        // only the row with that number is.
        const bool oneLine = !plat::trim(oldLine).isEmpty();
        QStringList select { u"select * from $$COPTH COPTH "_s, u" where TH001=:TH001 and TH002=:TH002  "_s };
        QList<std::pair<QString, QVariant>> keys { { u"TH001"_s, line(u"TH004"_s) },
            { u"TH002"_s, line(u"TH005"_s) } };
        if (oneLine) {
            select << u" and TH003=:TH003"_s;
            keys << std::pair { u"TH003"_s, QVariant(oldLine) };
        }
        // A correction line that finds no row in the old delivery fails, rather than confirming
        // without a copy.
        if (!openOn(Query1, select, keys)) {
            Query1.close();
            return false;
        }
        // updateCOPTH reads the row Query1 stands on, so Query1 must not be reused inside this
        // loop.
        for (; !Query1.eof(); Query1.next()) {
            if (!updateCOPTH()) {
                Query1.close();
                return false;
            }
        }
        Query1.close();
        QStringList update { u"UPDATE $$ACRTH SET TH021=:TH021,TH022=:TH022 "_s };
        QList<std::pair<QString, QVariant>> values { { u"TH021"_s, line(u"TH004"_s) },
            { u"TH022"_s, FCOPTGSeqNo } };
        // A single line number can be recorded only if a single row was copied; number 7 is stored
        // as 0007. For a whole delivery TH023 is left alone.
        if (oneLine) {
            update << u" ,TH023=:TH023"_s;
            values << std::pair { u"TH023"_s, QVariant(plat::format(u"%.4D"_s, { FLineTH003 })) };
        }
        update << u" WHERE TH001=:TH001 AND TH002=:TH002 AND TH003=:TH003 "_s;
        values << std::pair { u"TH001"_s, QVariant(type) } << std::pair { u"TH002"_s, QVariant(code) }
               << std::pair { u"TH003"_s, QVariant(seq) };
        execOn(Query2, update, values);
        return true;
    } catch (const std::exception &e) {
        Query1.close();
        WriteToAlertFile(u"確認段:"_s + FTxnCode + plat::errorText(e));
        return false;
    }
}

bool TxnACRI06::updateACRTA()
{
    // Takes the header query as its source, not the line: the bill is handled once per correction,
    // on the first line.
    return callUpdater(*aUpdACRTAObj, QrySourceM, UpdateOn { .date = confirmDate });
}

bool TxnACRI06::updateCOPTG()
{
    const bool confirming = FAction == u"A"_s;
    // On confirm this names the old delivery together with the number that replaces it; on
    // un-confirm it names the copy recorded in TH021/TH022.
    return callUpdater(*aUpdCOPTGObj, QrySourceM,
        TUpdateCOPTG::InvoiceChange { .date = confirmDate,
            .deliveryType = line(confirming ? u"TH004"_s : u"TH021"_s),
            .deliveryNumber = line(confirming ? u"TH005"_s : u"TH022"_s),
            .newNumber = FCOPTGSeqNo });
}

bool TxnACRI06::updateCOPTH()
{
    // Counts up before use, so each copied row gets the number after the last one. The row itself
    // comes from Query1, while the four figures come from the correction line.
    FLineTH003 += 1;
    return callUpdater(*aUpdCOPTHObj, Query1,
        TUpdateCOPTH::InvoiceChange { .date = confirmDate,
            .number = FCOPTGSeqNo,
            .line = FLineTH003,
            .th035 = QrySourceD.fieldByName(u"TH010"_s).asFloat(),
            .th036 = QrySourceD.fieldByName(u"TH011"_s).asFloat(),
            .th037 = QrySourceD.fieldByName(u"TH012"_s).asFloat(),
            .th038 = QrySourceD.fieldByName(u"TH013"_s).asFloat() });
}

// ----- after the correction's status

void TxnACRI06::AfterMasterDone()
{
    TbaseTxnDM::AfterMasterDone();
    // Only a correction whose new status was written goes on.
    const bool written
        = openOn(Query2, { u"select TG025 from $$ACRTG WHERE TG001=:TG001 AND TG002=:TG002"_s },
              { { u"TG001"_s, master(u"TG001"_s) }, { u"TG002"_s, master(u"TG002"_s) } })
        && Query2.fieldByName(u"TG025"_s).asString() == FNewConfirmStatus;
    Query2.close();
    if (!written)
        return;
    // The answers are not used here, because both methods report their own failures through
    // failAfterMaster.
    if (FAction == u"A"_s)
        confirmFollowUps();
    else
        restoreOldDocuments();
}

void TxnACRI06::failAfterMaster(const QString &xStep, const QString &xMessage)
{
    // The correction keeps its status; the run answers the failure.
    FRollbacks += 1;
    DocumentFailed(xStep, plat::trim(xMessage));
}

bool TxnACRI06::confirmFollowUps()
{
    // Works in stages: totals, delivery, links, bill. Each stage commits by itself, so a failure
    // leaves the earlier ones in place and the rerun paths pick up from there.
    QString failure;
    try {
        // Lines posted by an earlier run (an un-confirm failed after it took
        // the new delivery back, or the status failed): the delivery they made.
        if (!FLinesRun && !postedDelivery()) {
            failAfterMaster(u"新銷貨單確認"_s, u"no new delivery"_s);
            return false;
        }
        // The totals of the lines it holds, whichever runs copied them.
        const auto [tg033, tg054] = newDeliveryTotals();
        // Written before the delivery is confirmed, so that its run finds the header in step with
        // the copied lines.
        execOn(Query2,
            { u"UPDATE $$COPTG SET TG033=:TG033 ,TG054=:TG054 "_s,
                u" WHERE TG001=:TG001 AND TG002=:TG002 "_s },
            { { u"TG033"_s, tg033 }, { u"TG054"_s, tg054 }, { u"TG001"_s, FTG001 },
                { u"TG002"_s, FCOPTGSeqNo } });
    } catch (const std::exception &e) {
        failAfterMaster(u"新銷貨單數量合計"_s, plat::errorText(e));
        return false;
    }
    // Must come before the search for the new bill, which is read from TH027/TH028 of the
    // delivery's lines once this run is done.
    if (!chained(u"TXNCOPI08"_s, u"DO"_s, FTG001, FCOPTGSeqNo, failure)) {
        failAfterMaster(u"新銷貨單確認"_s, failure);
        return false;
    }
    QString newType, newCode;
    bool newConfirmed = false;
    {
        // The marks on the new bill, the old bill and the correction are written in one
        // transaction, so the three do not end up naming different documents.
        plat::db::Transaction transaction(Database1);
        try {
            // Only the first pair is used. If TH027 is blank and lines were run, newType stays
            // empty: nothing is linked, and the method still succeeds.
            if (openOn(Query1,
                    { u"SELECT DISTINCT TH027,TH028 FROM $$COPTH COPTH "_s,
                        u" WHERE TH001=:TH001 AND TH002=:TH002 "_s },
                    { { u"TH001"_s, FTG001 }, { u"TH002"_s, FCOPTGSeqNo } })
                && !plat::trim(lineUpdaters::text(Query1, u"TH027"_s)).isEmpty()) {
                newType = lineUpdaters::text(Query1, u"TH027"_s);
                newCode = lineUpdaters::text(Query1, u"TH028"_s);
            }
            Query1.close();
            // A bill taken back by a failed un-confirm no longer names its
            // delivery's lines: the correction still names it.
            if (newType.isEmpty() && !FLinesRun) {
                newType = master(u"TG010"_s);
                newCode = master(u"TG011"_s);
            }
            if (!newType.isEmpty()) {
                execOn(Query2,
                    { u"UPDATE $$ACRTA SET TA049='Y' "_s, u" WHERE TA001=:TA001 AND TA002=:TA002 "_s },
                    { { u"TA001"_s, newType }, { u"TA002"_s, newCode } });
                execOn(Query2,
                    { u"UPDATE $$ACRTA SET TA050=:TA050,TA051=:TA051 "_s,
                        u" WHERE TA001=:TA001 AND TA002=:TA002 "_s },
                    { { u"TA050"_s, newType }, { u"TA051"_s, newCode }, { u"TA001"_s, master(u"TG001"_s) },
                        { u"TA002"_s, master(u"TG002"_s) } });
                // A later un-confirm finds the new bill through TG010/TG011, both in its checks
                // and when it takes the bill back.
                execOn(Query2,
                    { u"UPDATE $$ACRTG SET TG010=:TG010,TG011=:TG011 "_s,
                        u" WHERE TG001=:TG001 AND TG002=:TG002 "_s },
                    { { u"TG010"_s, newType }, { u"TG011"_s, newCode }, { u"TG001"_s, master(u"TG001"_s) },
                        { u"TG002"_s, master(u"TG002"_s) } });
                // Read after the links are set; a bill that is already at 'Y' is not confirmed a
                // second time below.
                newConfirmed
                    = openOn(Query1, { u"select TA025 from $$ACRTA WHERE TA001=:TA001 AND TA002=:TA002 "_s },
                          { { u"TA001"_s, newType }, { u"TA002"_s, newCode } })
                    && lineUpdaters::text(Query1, u"TA025"_s) == u"Y"_s;
                Query1.close();
            }
            transaction.commit();
        } catch (const std::exception &e) {
            Query1.close();
            rollbackLogged(transaction);
            failAfterMaster(u"新結帳單連結"_s, plat::errorText(e));
            return false;
        }
    }
    // The delivery's own run confirms its bill when the bill type says so.
    if (!newType.isEmpty() && !newConfirmed && !chained(u"TXNACRI02"_s, u"DO"_s, newType, newCode, failure)) {
        failAfterMaster(u"新結帳單確認"_s, failure);
        return false;
    }
    return true;
}

bool TxnACRI06::restoreOldDocuments()
{
    // The old bill has the same key as the correction, so it needs no lookup. Only the old
    // delivery has to be read from the lines.
    const QString billType = master(u"TG001"_s), billCode = master(u"TG002"_s);
    // The old delivery, from the first line: also when no line was run (a
    // confirm that failed at it took the old documents back all the same).
    try {
        // The first line is enough, since a confirm refuses a correction whose lines name more
        // than one delivery.
        if (openOn(Query1,
                { u"SELECT TH004,TH005 FROM $$ACRTH WHERE TH001=:TH001 AND TH002=:TH002 ORDER BY TH003"_s },
                { { u"TH001"_s, billType }, { u"TH002"_s, billCode } })) {
            FTG001 = lineUpdaters::text(Query1, u"TH004"_s);
            FCOPTGSeqNo = lineUpdaters::text(Query1, u"TH005"_s);
        }
        Query1.close();
    } catch (const std::exception &e) {
        Query1.close();
        failAfterMaster(u"原銷貨單還原"_s, plat::errorText(e));
        return false;
    }
    {
        // Both old documents are reset together, so a failure here does not leave one of them
        // restored and the other still void.
        plat::db::Transaction transaction(Database1);
        try {
            // The documents go back to 'N', not to 'Y': the chained runs below confirm them, so
            // their postings are made again by their own engines.
            execOn(Query2,
                { u"UPDATE $$COPTG SET TG057=:TG057,TG058=:TG058,TG023=:TG023,TG030=:TG030 "_s,
                    u" WHERE TG001=:TG001 AND TG002=:TG002 "_s },
                { { u"TG057"_s, QString() }, { u"TG058"_s, QString() }, { u"TG023"_s, u"N"_s },
                    { u"TG030"_s, u"N"_s }, { u"TG001"_s, FTG001 }, { u"TG002"_s, FCOPTGSeqNo } });
            execOn(Query2,
                { u"UPDATE $$COPTH SET TH020=:TH020 "_s, u" WHERE TH001=:TH001 AND TH002=:TH002 "_s },
                { { u"TH020"_s, u"N"_s }, { u"TH001"_s, FTG001 }, { u"TH002"_s, FCOPTGSeqNo } });
            execOn(Query2,
                { u"UPDATE $$ACRTA SET TA050=:TA050,TA051=:TA051,TA025=:TA025,TA019=:TA019 "_s,
                    u" WHERE TA001=:TA001 AND TA002=:TA002 "_s },
                { { u"TA050"_s, QString() }, { u"TA051"_s, QString() }, { u"TA025"_s, u"N"_s },
                    { u"TA019"_s, u"N"_s }, { u"TA001"_s, billType }, { u"TA002"_s, billCode } });
            execOn(Query2,
                { u"UPDATE $$ACRTB SET TB012=:TB012 "_s, u" WHERE TB001=:TB001 AND TB002=:TB002 "_s },
                { { u"TB012"_s, u"N"_s }, { u"TB001"_s, billType }, { u"TB002"_s, billCode } });
            // Emptied so that the correction no longer names a bill; the checks of an un-confirm
            // then take it as having none.
            execOn(Query2,
                { u"UPDATE $$ACRTG SET TG010=:TG010,TG011=:TG011 "_s,
                    u" WHERE TG001=:TG001 AND TG002=:TG002 "_s },
                { { u"TG010"_s, QString() }, { u"TG011"_s, QString() }, { u"TG001"_s, billType },
                    { u"TG002"_s, billCode } });
            transaction.commit();
        } catch (const std::exception &e) {
            rollbackLogged(transaction);
            failAfterMaster(u"原銷貨單及結帳單還原"_s, plat::errorText(e));
            return false;
        }
    }
    QString failure;
    // The delivery is confirmed before its bill, the reverse of the order in which they were taken
    // back. If it fails, the bill is left at 'N'.
    if (!chained(u"TXNCOPI08"_s, u"DO"_s, FTG001, FCOPTGSeqNo, failure)) {
        failAfterMaster(u"原銷貨單確認"_s, failure);
        return false;
    }
    if (!chained(u"TXNACRI02"_s, u"DO"_s, billType, billCode, failure)) {
        failAfterMaster(u"原結帳單確認"_s, failure);
        return false;
    }
    return true;
}
