/*
 * Decides whether a ledger voucher may be confirmed or un-confirmed. Both factory codes share one
 * class, and the flag FLineChecks, set once in the constructor, decides whether the line checks
 * run. CheckPayStatus runs the base checks and then checkVoucher, which reads the voucher from
 * QrySourceM and stops at its first refusal. The checks share Query1, and each one opens it anew,
 * so a check must have finished reading before the next begins.
 */
#include "posting/engines/TxnACTI10.h"

#include "core/NumberUtils.h"
#include "platform/TrimText.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The factory creates the engines for their codes from the start of the program on.
const bool TxnACTI10Registered = [] {
    RegisterTxnEngine<TxnACTI10>(u"TXNACTI10"_s);
    RegisterTxnEngine<TxnACTI80>(u"TXNACTI80"_s);
    return true;
}();

// %1 takes the line number. Both item checks use this text, and so does the offset check of item
// 2.
const QString kLineWrong = u"序號%1 的科目或立沖帳或部門有誤 !!"_s;

} // namespace

TxnACTI10::TxnACTI10() : TxnACTI10(u"TXNACTI10"_s, true) { }

TxnACTI80::TxnACTI80() : TxnACTI10(u"TXNACTI80"_s, false) { }

TxnACTI10::TxnACTI10(const QString &xTxnCode, bool xLineChecks) : FLineChecks(xLineChecks)
{
    FTxnCode = xTxnCode;
    setTableRoles({ .master = u"ACTTA"_s,
        .masterType = u"TA001"_s,
        .masterCode = u"TA002"_s,
        .masterStatus = u"TA010"_s,
        .masterTransDate = u"TA014"_s,
        .masterSlipDate = u"TA003"_s,
        .masterTransUser = u"TA015"_s,
        .detail = u"ACTTB"_s,
        .detailType = u"TB001"_s,
        .detailCode = u"TB002"_s,
        .detailSeq = u"TB003"_s,
        .detailStatus = u"TB016"_s });
}

// The result of checkVoucher can be dropped here because each of its false returns comes after a
// refuse call. Query1 is closed here once for whichever check used it last.
void TxnACTI10::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    checkVoucher();
    Query1.close();
}

// Only the status is bound here. TB001 and TB002 stay open parameters that must be set before the
// query runs.
void TxnACTI10::prepareDetailSQL()
{
    QrySourceD.close();
    QrySourceD.setSQL(QStringList { u"SELECT * "_s, u"FROM $$ACTTB ACTTB "_s,
        u" WHERE TB016=:TB016 AND TB001=:TB001 AND TB002=:TB002 "_s }
                          .join(u"\r\n"_s));
    QrySourceD.paramByName(u"TB016"_s).setAsString(TargetConfirmStatus);
}

// The line number is passed twice: filled into the log text and as the argument that goes with the
// message number.
void TxnACTI10::refuseLine(const QString &xLog, const QString &xLine, const QString &xNumber)
{
    refuse(xLog.arg(xLine), QVariantList { xLine }, xNumber);
}

bool TxnACTI10::checkVoucher()
{
    auto master = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn); };
    const QString type = master(u"TA001"_s).asString(), code = master(u"TA002"_s).asString();
    // This check comes before the test of FAction, so it holds in both directions. The dates are
    // compared as text and the voucher's must be strictly greater: with MH004 at 20240131, a TA003
    // of 20240131 is refused and 20240201 passes. Without an ACTMH row there is no limit.
    if (openOn(Query1, { u"select * from $$ACTMH WHERE MH001=:MH001 AND MH002=:MH002 "_s },
            { { u"MH001"_s, GetSystemValue(u"Sys020"_s) }, { u"MH002"_s, GetSystemValue(u"Sys018"_s) } })
        && !(master(u"TA003"_s).asString() > lineUpdaters::text(Query1, u"MH004"_s))) {
        refuse(type + u'-' + code + u" 傳票日期所屬年期需大於會計關帳年期 !!"_s,
            QVariantList { u"傳票日期"_s }, u"100092"_s);
        return false;
    }
    if (FAction == u"A"_s) {
        // The two sides as stored, without tolerance.
        if (master(u"TA008"_s).asFloat() != master(u"TA007"_s).asFloat()) {
            refuse(type + u'-' + code + u" 借貸不平!!"_s, FSubResultDesc, u"100084"_s);
            return false;
        }
        // Without line checks a balanced voucher is accepted here. Otherwise the chain ends at the
        // first check that fails, so a voucher gets one line refusal at most.
        return !FLineChecks
            || (checkItems(u"1"_s) && checkItems(u"2"_s) && checkOffsets(u"1"_s) && checkOffsets(u"2"_s));
    }
    if (master(u"TA011"_s).asString() == u"Y"_s) {
        refuse(u"傳票已過帳，不可取消確認!"_s, FSubResultDesc, u"100085"_s);
        return false;
    }
    return true;
}

// Reads all lines of the voucher in one query, whatever their status, with the account's settings
// and every possible source of the item's name joined on. The loop then picks the source that fits
// the account and applies the account's rule. A voucher without lines passes.
bool TxnACTI10::checkItems(const QString &xItem)
{
    const bool first = xItem == u"1"_s;
    const QString codeColumn = first ? u"TB008"_s : u"TB009"_s;
    const QString nameColumn = first ? u"TB017"_s : u"TB018"_s;
    const QString kindColumn = first ? u"MA012"_s : u"MA014"_s;
    const QString ruleColumn = first ? u"MA013"_s : u"MA015"_s;
    // The account's conditions stand in the join and not in WHERE. A line whose account fails them
    // still comes back, without its MA columns, and is refused below; in WHERE it would drop out
    // of the result and go unchecked.
    const QString accounts
        = u" LEFT JOIN $$ACTMA ACT   ON ACT.MA001=TB005 AND ACT.MA005='1' AND (ACT.MA008='2' OR ACT.MA008='3') AND ACT.MA016='Y' "_s;
    const QString names = u" LEFT JOIN $$COPMA COP   ON COP.MA001="_s + codeColumn
        + u"  LEFT JOIN $$PURMA PUR   ON PUR.MA001="_s + codeColumn + u"  LEFT JOIN $$CMSMV CMSMV ON MV001="_s
        + codeColumn;
    // Only the item 1 query joins the department: A finds TB006 itself, and C finds an ACTME range
    // of the account that holds it. For the CMSME name, just the first six characters of the item
    // code are looked up, so ABCDEF01 is searched as ABCDEF.
    const QString sql = first
        ? QString(
            u" select TB003,TB006,TB008,TB017,ACT.MA002,ACT.MA012,ACT.MA013,ACT.MA009,ACT.MA008,COP.MA002 AS COPMA002, PUR.MA002 AS PURMA002,MV002,B.ME002 AS ME002B,MF003,A.ME001 AS ME001A,C.ME001 AS ME001C from $$ACTTB ACTTB "_s
            + accounts + u" LEFT JOIN $$CMSME A     ON A.ME001=TB006 "_s + names
            + u"  LEFT JOIN $$CMSME B     ON B.ME001=SUBSTRING(TB008,1,6)  LEFT JOIN $$ACTMF ACTMF ON MF001='1' AND MF002=TB008  LEFT JOIN $$ACTME C     ON C.ME001=TB005 AND TB006 BETWEEN C.ME002 AND C.ME003   WHERE TB001=:TB001 AND TB002=:TB002 "_s)
        : QString(
            u" select TB003,TB006,TB009,TB018,ACT.MA002,ACT.MA014,ACT.MA015,ACT.MA009,ACT.MA008,COP.MA002 AS COPMA002, PUR.MA002 AS PURMA002,MV002,ME002 AS ME002B,MF003 from $$ACTTB ACTTB "_s
            + accounts + names
            + u"  LEFT JOIN $$CMSME CMSME ON ME001=SUBSTRING(TB009,1,6)  LEFT JOIN $$ACTMF ACTMF ON MF001='2' AND MF002=TB009  WHERE TB001=:TB001 AND TB002=:TB002 "_s);
    if (!openOn(Query1, { sql },
            { { u"TB001"_s, QrySourceM.fieldByName(u"TA001"_s).value() },
                { u"TB002"_s, QrySourceM.fieldByName(u"TA002"_s).value() } }))
        return true;
    for (; !Query1.eof(); Query1.next()) {
        auto text = [this](const QString &xColumn) { return lineUpdaters::text(Query1, xColumn); };
        const QString kind = text(kindColumn);
        QString itemName;
        // The account's kind selects the table that names the item. Any other kind leaves itemName
        // empty, and under rules 2 and 4 a line with a code must then have an empty name as well.
        if (kind == u"1"_s)
            itemName = text(u"COPMA002"_s);
        else if (kind == u"2"_s)
            itemName = text(u"PURMA002"_s);
        else if (kind == u"3"_s)
            itemName = text(u"MV002"_s);
        else if (kind == u"4"_s)
            itemName = text(u"ME002B"_s);
        else if (kind == u"9"_s)
            itemName = text(u"MF003"_s);
        // An item-1 code of blanks counts as empty, an item-2 code as given.
        const bool noCode = first ? plat::trim(text(codeColumn)).isEmpty() : text(codeColumn).isEmpty();
        const bool nameDiffers = text(nameColumn) != itemName;
        const QString rule = text(ruleColumn), account = text(u"MA008"_s), department = text(u"MA009"_s);
        // Rule 1 forbids a code, 2 allows one if the stored name matches, 3 demands one without
        // comparing names, and 4 demands both code and matching name. Other rule values ask
        // nothing of the item. Under rule 2 a line with no code passes even if it carries a name.
        bool wrong = (account != u"2"_s && account != u"3"_s) || text(u"MA002"_s).isEmpty()
            || (rule == u"1"_s && !noCode) || (rule == u"2"_s && !noCode && nameDiffers)
            || (rule == u"3"_s && noCode) || (rule == u"4"_s && (noCode || nameDiffers));
        // MA009 "N" demands an empty department, "Y" one that exists and lies in a range of the
        // account; other values leave it free. ME001A and ME001C exist only in the item 1 query,
        // so this must stay behind the test of first.
        if (first && !wrong)
            wrong = (department == u"N"_s && !text(u"TB006"_s).isEmpty())
                || (department == u"Y"_s
                    && (text(u"TB006"_s).isEmpty() || Query1.fieldByName(u"ME001A"_s).isNull()
                        || Query1.fieldByName(u"ME001C"_s).isNull()));
        if (wrong) {
            refuseLine(kLineWrong, text(u"TB003"_s), u"100499"_s);
            return false;
        }
    }
    return true;
}

// Sums the lines by the open item they offset, because several lines may draw on the same one: two
// lines of 60 against 100 open would each fit alone but are refused together as 120.
// MN008=(TB004*-1) matches an open item of the opposite sign. Lines without an item code or an
// offset reference are left out. A refusal names the lowest line number of the group.
bool TxnACTI10::checkOffsets(const QString &xItem)
{
    const bool first = xItem == u"1"_s;
    const QString sql = first
        ? u" SELECT TB021,TB022,TB023,MN019,MN014,SUM(TB015) TB015,MIN(TB003) TB003  FROM $$ACTTB ACTTB LEFT JOIN $$ACTMN ACTMN  ON MN001=TB005 AND MN002='1' AND MN003=TB008 AND     MN005=TB021 AND MN006=TB022 AND MN007=TB023 AND MN008=(TB004*-1) AND MN020='N'  WHERE TB001=:TB001 AND TB002=:TB002  AND TB008<>'' AND TB021<>''  GROUP BY  TB021,TB022,TB023,MN019,MN014 "_s
        : u" SELECT TB024,TB025,TB026,MN019,MN014,SUM(TB015) TB015,MIN(TB003) TB003  FROM $$ACTTB ACTTB LEFT JOIN $$ACTMN ACTMN  ON MN001=TB005 AND MN002='2' AND MN003=TB009 AND     MN005=TB024 AND MN006=TB025 AND MN007=TB026 AND MN008=(TB004*-1) AND MN020='N'  WHERE TB001=:TB001 AND TB002=:TB002  AND TB009<>'' AND TB024<>''  GROUP BY TB024,TB025,TB026,MN019,MN014 "_s;
    if (!openOn(Query1, { sql },
            { { u"TB001"_s, QrySourceM.fieldByName(u"TA001"_s).value() },
                { u"TB002"_s, QrySourceM.fieldByName(u"TA002"_s).value() } }))
        return true;
    for (; !Query1.eof(); Query1.next()) {
        const QString line = lineUpdaters::text(Query1, u"TB003"_s);
        // The left join keeps a group that has no matching ACTMN row with MN020 'N'; the null
        // MN019 reveals it.
        if (Query1.fieldByName(u"MN019"_s).isNull()) {
            // The two slots word a missing open item differently.
            refuseLine(first ? u"序號%1的科目或立沖帳或部門有誤 !!"_s : kLineWrong, line, u"100499"_s);
            return false;
        }
        auto n = [this](const QString &xColumn) { return lineUpdaters::number(Query1, xColumn); };
        // The amount already offset plus this voucher's may reach MN014 but not pass it: with
        // MN014 at 100 and MN019 at 70, lines of 30 pass and lines of 31 are refused.
        if (CompareFloat(n(u"MN019"_s) + n(u"TB015"_s), n(u"MN014"_s)) == 1) {
            refuseLine(u"序號%1 可沖金額不足,無法確認  !!"_s, line, u"100353"_s);
            return false;
        }
    }
    return true;
}
