/*
 * Holds the checks that posting engines share, and the preparation of their line data. The checks
 * query the document QrySourceM stands on, mostly through Query1, and turn a finding into a
 * refusal by way of refuse, which clears FCanDo and stores the result. FAction chooses the rules:
 * "A" confirms, "B" takes a confirmation back. Since refuse does not stop the run by itself, the
 * checks with a bool answer return right after it, and callers have to heed that answer.
 */
#include "posting/engines/CheckedTxn.h"

#include "core/DateKinds.h"
#include "core/NumberUtils.h"
#include "platform/FormatText.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <QHash>

#include <cmath>

using namespace Qt::StringLiterals;

// The result is a list of "E", the number and the detail values, and a second call replaces that
// of the first. Callers with nothing to add pass FSubResultDesc itself, which leaves its value as
// it was.
void TCheckedTxnDM::refuse(const QString &xLog, const QVariant &xSubResultDesc, const QString &xNumber)
{
    FCanDo = false;
    writeLog(xLog, sMTable, MasterKeyText());
    // Has to be set before FResultDesc, which is built from it.
    FSubResultDesc = xSubResultDesc;
    FResultDesc = QVariantList { u"E"_s, xNumber, FSubResultDesc };
}

// Looks for a line of the current document that meets xCondition, whose parameters come in
// xValues. Parameters are named after columns, so xValues must not reuse the names of the type and
// code columns. Query1 is closed at the end: a caller still reading rows from it would lose them.
bool TCheckedTxnDM::hasLine(const QString &xCondition, const QList<std::pair<QString, QVariant>> &xValues)
{
    QList<std::pair<QString, QVariant>> values { { sDFldSlipType,
                                                     QrySourceM.fieldByName(sMFldSlipType).asString() },
        { sDFldSlipCode, QrySourceM.fieldByName(sMFldSlipCode).asString() } };
    values += xValues;
    const bool found = openOn(Query1,
        { u" SELECT "_s + sDFldSlipSeq + u" FROM $$"_s + sDTable + u' ' + sDTable + u" WHERE "_s
            + sDFldSlipType + u"=:"_s + sDFldSlipType + u" AND "_s + sDFldSlipCode + u"=:"_s + sDFldSlipCode
            + u" AND "_s + xCondition },
        values);
    Query1.close();
    return found;
}

// Tells whether no line except the current one is open, that is, has a status other than "Y" or
// "V". Confirming 0001 to 0003 in turn gives false, false, true. Taking them back, 0001 finds the
// others at "Y" and gets true, while 0002 finds 0001 open again and gets false. This relies on
// each line's status being stored before the next line asks.
bool TCheckedTxnDM::soleOpenLine()
{
    const QString &status = sDFldConfirmStatus, &seq = sDFldSlipSeq;
    return !hasLine(status + u"<>'Y' AND "_s + status + u"<>'V' AND "_s + seq + u"<>:"_s + seq + u' ',
        { { seq, QrySourceD.fieldByName(seq).asString() } });
}

// A document without lines, or with void ones alone, gives false.
bool TCheckedTxnDM::hasLiveLines()
{
    return hasLine(sDFldConfirmStatus + u"<>'V' "_s);
}

namespace {

// A counter's number: the answer, or the first element of an array answer.
double counterNumber(const QVariant &xAnswer)
{
    // An empty list yields an invalid variant, and that turns into 0, as does a text that is not a
    // number.
    return xAnswer.typeId() == QMetaType::QVariantList ? xAnswer.toList().value(0).toDouble()
                                                       : xAnswer.toDouble();
}

} // namespace

// An unknown type gives an empty text, so callers can compare the answer without a separate test
// for a missing row.
QString TCheckedTxnDM::typeKind(const QString &xType)
{
    const QString kind = openOn(Query1, { u"select MQ003 from $$CMSMQ "_s, u"where MQ001=:MQ001 "_s },
                             { { u"MQ001"_s, xType } })
        ? lineUpdaters::text(Query1, u"MQ003"_s)
        : QString();
    Query1.close();
    return kind;
}

// Tries the references in their order and refuses on the first query that finds a row, so the
// order of the list decides which message is given. The third key is bound just for references
// that name a parameter for it.
bool TCheckedTxnDM::refuseOnReference(const QList<DocumentReference> &xReferences, const QString &xType,
    const QString &xCode, const QString &xOther)
{
    for (const DocumentReference &reference : xReferences) {
        lineUpdaters::Values keys { { reference.typeParam, xType }, { reference.codeParam, xCode } };
        if (!reference.otherParam.isEmpty())
            keys.append({ reference.otherParam, xOther });
        if (!openOn(Query1, reference.sql, keys))
            continue;
        QVariantList found;
        for (const QString &column : reference.columns)
            found << lineUpdaters::text(Query1, column);
        Query1.close();
        // Unless the reference says otherwise, the present FSubResultDesc is kept. For found
        // columns "A01" and "0007", EachValue sends a list of these two texts and JoinedValue a
        // list with the single text "A01-0007".
        QVariant values = FSubResultDesc;
        if (reference.values == DocumentReference::EachValue)
            values = found;
        else if (reference.values == DocumentReference::JoinedValue) {
            QStringList texts;
            for (const QVariant &v : found)
                texts << v.toString();
            values = QVariantList { texts.join(u'-') };
        }
        refuse(plat::format(reference.log, found), values, reference.code);
        return true;
    }
    Query1.close();
    return false;
}

// Versions are compared as numbers, because as text "10" would come before "9". Confirming version
// 3 is refused while version 2 has status "U" or "N". An action other than "A" is handled as
// taking back: version 2 is refused when version 3 exists, without a look at its status.
void TCheckedTxnDM::checkVersionOrder(
    const QString &xTable, const QString &xStatus, plat::db::Query &xQuery, const QString &xPrefix)
{
    const bool confirming = FAction == u"A"_s;
    const QString type = xPrefix + u"001"_s, code = xPrefix + u"002"_s, version = xPrefix + u"003"_s;
    const auto master = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn).asString(); };
    refuseOutOfOrder(xQuery,
        { u"select "_s + version + u" from $$"_s + xTable + u' ',
            u" where "_s + type + u"=:"_s + type + u" and "_s + code + u"=:"_s + code + u' ',
            confirming
                ? QString(u" and CONVERT(INT,"_s + version + u")<CONVERT(INT,:"_s + version + u")  AND ("_s
                    + xStatus + u"='U' OR "_s + xStatus + u"='N')  "_s)
                : QString(u" and CONVERT(INT,"_s + version + u")>CONVERT(INT,:"_s + version + u")  "_s) },
        { { type, master(type) }, { code, master(code) }, { version, master(version) } });
}

// A row found by xSql is itself the reason to refuse. FAction merely picks the message, so the SQL
// must have been written for the same action.
void TCheckedTxnDM::refuseOutOfOrder(
    plat::db::Query &xQuery, const QStringList &xSql, const QList<std::pair<QString, QVariant>> &xValues)
{
    if (openOn(xQuery, xSql, xValues)) {
        if (FAction == u"A"_s)
            refuse(u"該變更單有較小版次之變更單,請先確認之!"_s, FSubResultDesc, u"100028"_s);
        else
            refuse(u"該變更單有較大版次之變更單!"_s, FSubResultDesc, u"100029"_s);
    }
    xQuery.close();
}

// Puts the detail query in place without opening it. The name of the status parameter is kept in
// FDetailStatusParam, and the key parameters are left without values here.
void TCheckedTxnDM::setDetailSQL(const QStringList &xLines, const QString &xStatus, bool xDefaultDate)
{
    if (xDefaultDate)
        DefaultDate();
    QrySourceD.close();
    QrySourceD.setSQL(xLines.join(u"\r\n"_s));
    // Comes after setSQL, because the parameter belongs to the new text.
    QrySourceD.paramByName(xStatus).setAsString(TargetConfirmStatus);
    FDetailStatusParam = xStatus;
}

// Sys011 is a month that gets "01" appended, while Sys013 is compared as a full date. With
// "202405" and "20240510", 20240510 fails the strict second test and 20240511 passes.
bool TCheckedTxnDM::inOpenStockPeriod(const QString &xDate) const
{
    return xDate >= GetSystemValue(u"Sys011"_s) + u"01"_s && xDate > GetSystemValue(u"Sys013"_s);
}

// Gives both outputs the line's own values before trying to convert them. When a counter raises,
// the assignment does not happen, so the line goes on with the unconverted value and a log entry.
// Without a price row ChangeTax is not called, since its tax flag comes from that row.
void TCheckedTxnDM::prepareLinePrice(const QStringList &xPriceRow,
    const QList<std::pair<QString, QVariant>> &xKeys, const LinePrice &xLine, double &xPrice,
    double &xQuantity)
{
    xPrice = xLine.price;
    if (openOn(Query1, xPriceRow, xKeys)) {
        const QString taxFlag = lineUpdaters::text(Query1, u"MB013"_s);
        try {
            xPrice = counterNumber(GetCounter(u"ChangeTax"_s,
                QVariantList { xLine.price, taxFlag, xLine.taxKind, xLine.currency, xLine.rate }));
        } catch (const std::exception &) {
            writeLog(u"Call Counter error: ChangeTax ! "_s);
        }
    }
    Query1.close();
    xQuantity = xLine.quantity;
    if (GetSystemValue(u"sys024"_s) != u"2"_s)
        return;
    try {
        xQuantity = counterNumber(
            GetCounter(u"QtyDTos"_s, QVariantList { xLine.item, xLine.quantity, 0, xLine.unit, xLine.unit }));
    } catch (const std::exception &) {
        writeLog(u" Call Counter error: QtyDToS ! "_s);
    }
}

QString TCheckedTxnDM::confirmDateText() const
{
    return DateToStrByKind(plat::strToInt(GetSystemValue(u"Sys001"_s)), QString(), YmdToDate(confirmDate));
}

// Works in two passes: the database picks bills whose remainder looks smaller than the offset,
// then the columns are read and compared again with CompareFloat. With a total of 100 and 60 used,
// 40 remain: an offset of 40.000000001 may be picked by the first pass but counts as equal in the
// second, while 41 gives true. xBill is set just for a true answer.
bool TCheckedTxnDM::offsetTooLarge(const OffsetCheck &xCheck, QString &xBill)
{
    const QString type = QrySourceM.fieldByName(sMFldSlipType).asString();
    const QString code = QrySourceM.fieldByName(sMFldSlipCode).asString();
    const QString from = u" from $$"_s + xCheck.lines + u",$$"_s + xCheck.bills + u" WHERE TB004='"_s
        + xCheck.kind + u"' AND TA001=TB005 AND TA002=TB006 "_s;
    QStringList candidates;
    if (openOn(Query1,
            { u"select TA001,TA002"_s + from,
                u" AND ("_s + xCheck.total1 + u'+' + xCheck.total2 + u")-("_s + xCheck.used1 + u'+'
                    + xCheck.used2 + u") < ABS("_s + xCheck.amount1 + u'+' + xCheck.amount2
                    + u") AND TB001=:TB001 AND TB002=:TB002 "_s },
            { { u"TB001"_s, type }, { u"TB002"_s, code } }))
        for (; !Query1.eof(); Query1.next())
            candidates << lineUpdaters::text(Query1, u"TA001"_s) + u'\n'
                    + lineUpdaters::text(Query1, u"TA002"_s);
    Query1.close();
    // Amounts within 1e-8 of each other are equal, whatever the database's arithmetic.
    const QStringList columns { xCheck.total1, xCheck.total2, xCheck.used1, xCheck.used2, xCheck.amount1,
        xCheck.amount2 };
    for (const QString &candidate : std::as_const(candidates)) {
        const QStringList key = candidate.split(u'\n');
        openOn(Query2,
            { u"select "_s + columns.join(u',') + from, u" AND TB001=:TB001 AND TB002=:TB002 "_s,
                u" AND TA001=:TA001 AND TA002=:TA002 "_s },
            { { u"TB001"_s, type }, { u"TB002"_s, code }, { u"TA001"_s, key.value(0) },
                { u"TA002"_s, key.value(1) } });
        for (; !Query2.eof(); Query2.next()) {
            auto n = [this](const QString &xColumn) { return lineUpdaters::number(Query2, xColumn); };
            if (CompareFloat(n(xCheck.total1) + n(xCheck.total2) - (n(xCheck.used1) + n(xCheck.used2)),
                    std::fabs(n(xCheck.amount1) + n(xCheck.amount2)))
                < 0) {
                xBill = key.value(0) + u'-' + key.value(1);
                return true;
            }
        }
    }
    return false;
}

// Goes from the general to the particular: period, slip type, then the rules of the action.
// Confirming asks whether the offset bills have enough left; taking back asks whether something
// has been built on this bill. Another action passes after the first two tests.
bool TCheckedTxnDM::checkBill(const BillChecks &xChecks)
{
    const QString type = QrySourceM.fieldByName(sMFldSlipType).asString();
    const QString code = QrySourceM.fieldByName(sMFldSlipCode).asString();
    if (!checkPeriod(xChecks.periodStart, xChecks.periodClosed, xChecks.dateLog, xChecks.dateCaption,
            xChecks.dateNumber))
        return false;
    // At least one nature is needed, since an empty list would leave empty brackets in the SQL.
    QStringList natures;
    for (const QString &nature : xChecks.natures)
        natures << u"MQ003='"_s + nature + u'\'';
    if (!openOn(Query1,
            { u"select MQ003 from $$CMSMQ WHERE MQ001=:MQ001 AND ("_s + natures.join(u" OR "_s) + u") "_s },
            { { u"MQ001"_s, type } })) {
        refuse(u"此單別不存在或單據性質不符!"_s, QVariant(), u"100007"_s);
        return false;
    }
    const QString nature = lineUpdaters::text(Query1, u"MQ003"_s);
    Query1.close();
    if (FAction == u"A"_s) {
        QString bill;
        if (offsetTooLarge(xChecks.offsets, bill)) {
            refuse(u"["_s + bill + u"]可沖金額不足,無法確認 !"_s, QVariantList { bill }, u"100353"_s);
            return false;
        }
        return true;
    }
    if (FAction != u"B"_s)
        return true;
    if (QrySourceM.fieldByName(xChecks.journalColumn).asString() == u"Y"_s) {
        refuse(u"已執行過自動分錄,不可取消確認!"_s, QVariant(), u"100159"_s);
        return false;
    }
    if (CompareFloat(QrySourceM.fieldByName(xChecks.paidColumn).asFloat(), 0) != 0) {
        refuse(type + u'-' + code + u" 已收或已付金額不為零!!"_s, QVariantList { xChecks.paidCaption },
            u"100077"_s);
        return false;
    }
    const QString lines = xChecks.offsets.lines;
    // Follows the offsets over two steps: A is a line that offsets against this bill, and B a line
    // that offsets against the document A belongs to. If Y has a line on this bill and Z a live
    // line on Y, the bill cannot be taken back. Bills of another nature skip the query.
    if (nature == xChecks.advanceNature
        && openOn(Query1,
            { u"select B.TB001,B.TB002 from $$"_s + lines + u" A,$$"_s + lines
                + u" B WHERE A.TB005=:TB005 AND A.TB006=:TB006 AND A.TB001=B.TB005 AND A.TB002=B.TB006 AND B.TB012<>'V' "_s },
            { { u"TB005"_s, type }, { u"TB006"_s, code } })) {
        refuse(xChecks.advanceLog, QVariant(), u"100393"_s);
        return false;
    }
    if (openOn(Query1,
            { u"select TD001,TD002,TD003 from $$"_s + xChecks.payments + u' ' + xChecks.payments
                + u" WHERE TD006=:TD006 AND TD007=:TD007 AND TD020<>'V' "_s },
            { { u"TD006"_s, type }, { u"TD007"_s, code } })) {
        const QString td001 = lineUpdaters::text(Query1, u"TD001"_s);
        const QString td002 = lineUpdaters::text(Query1, u"TD002"_s);
        const QString td003 = lineUpdaters::text(Query1, u"TD003"_s);
        const QString word = u'"' + xChecks.paymentWord + u'"';
        // The first two values keep their dash, so that the parts put one after the other read as
        // the full key.
        refuse(u"此單據已有"_s + word + u":["_s + td001 + u'-' + td002 + u'-' + td003 + u']',
            QVariantList { word, QString(td001 + u'-'), QString(td002 + u'-'), td003 }, u"100373"_s);
        return false;
    }
    return true;
}

// With a start month of "202405", dates from 20240501 on meet the first test. An empty xClosed
// drops the second test, and no system value is read for it.
bool TCheckedTxnDM::checkPeriod(const QString &xStart, const QString &xClosed, const QString &xLog,
    const QString &xCaption, const QString &xNumber)
{
    if (confirmDate >= GetSystemValue(xStart) + u"01"_s
        && (xClosed.isEmpty() || confirmDate > GetSystemValue(xClosed) + u"01"_s))
        return true;
    refuse(xLog, QVariantList { xCaption }, xNumber);
    return false;
}

// Action "A" tests the lines about to be posted against their bills. Unlike checkBill, which names
// "B", this check handles an action other than "A" as taking back.
bool TCheckedTxnDM::checkSettlement(const SettlementChecks &xChecks)
{
    if (!checkPeriod(xChecks.periodStart, xChecks.periodClosed, xChecks.dateLog, xChecks.dateCaption,
            xChecks.dateNumber))
        return false;
    const QString type = QrySourceM.fieldByName(sMFldSlipType).asString();
    const QString code = QrySourceM.fieldByName(sMFldSlipCode).asString();
    if (FAction == u"A"_s) {
        if (openOn(Query1,
                { u" select TD005,TD014,TD004,TD006,TD007,"_s + xChecks.total1 + u',' + xChecks.total2 + u','
                        + xChecks.settled + u" from $$"_s + xChecks.lines + u' ' + xChecks.lines + u' '
                        + xChecks.join + u" JOIN $$"_s + xChecks.bills + u' ' + xChecks.bills
                        + u" ON TD006=TA001 AND TD007=TA002 AND "_s + xChecks.billStatus + u"<>'V' "_s,
                    u" WHERE TD001=:TD001 AND TD002=:TD002 AND (TD005='3' OR TD005='4') AND "_s
                        + sDFldConfirmStatus + u"<>'Y' ORDER BY TD003"_s },
                { { u"TD001"_s, type }, { u"TD002"_s, code } })) {
            // Each line the run will post against the bill as stored (with the lines
            // posted already) and what the lines before it in this document settle of
            // the same bill.
            QHash<QString, double> earlier;
            for (; !Query1.eof(); Query1.next()) {
                auto n = [this](const QString &xColumn) { return lineUpdaters::number(Query1, xColumn); };
                // Kind "3" counts TD014 as it stands. Kind "4" counts the product with TD004: with
                // kind4Sign -1, TD014 5 and TD004 2 it is -10.
                const double amount = lineUpdaters::text(Query1, u"TD005"_s) == u"3"_s
                    ? n(u"TD014"_s)
                    : lineUpdaters::columnAmount(xChecks.kind4Sign * n(u"TD014"_s) * n(u"TD004"_s));
                const QString bill
                    = lineUpdaters::text(Query1, u"TD006"_s) + u'-' + lineUpdaters::text(Query1, u"TD007"_s);
                // A reference into the hash, so the new sum is kept for the next line on the same
                // bill. A bill met for the first time starts at 0.
                double &before = earlier[bill];
                before = lineUpdaters::columnAmount(before + amount);
                // For a bill of 100 with 30 settled, lines of 50 and 30 give 80, which passes, and
                // then 110, which is refused. Testing the lines one by one would have let both
                // through.
                const int over
                    = CompareFloat(n(xChecks.settled) + before, n(xChecks.total1) + n(xChecks.total2));
                // The sign of total1 tells which direction is too far: a bill of -100 is overdrawn
                // at -110, not at -90. With total1 at 0 this test refuses nothing.
                const int sign = CompareFloat(n(xChecks.total1), 0);
                if ((over == 1 && sign == 1) || (over == -1 && sign == -1)) {
                    refuse(u"該["_s + bill + u"]已收(付)金額已超過應收(付)金額!"_s, QVariantList { bill },
                        u"100442"_s);
                    return false;
                }
            }
        }
        return true;
    }
    if (QrySourceM.fieldByName(xChecks.journalColumn).asString() == u"Y"_s) {
        refuse(u"已執行過自動分錄,不可取消確認!"_s, FSubResultDesc, u"100159"_s);
        return false;
    }
    // A is a line of kind "5" in this document, and B a live line of kind "3" on the same bill, in
    // whichever document. Once such a B exists, taking this document back would remove what B
    // settles, so it is refused with B's key.
    if (openOn(Query1,
            { u" select B.TD001,B.TD002 from $$"_s + xChecks.lines + u" A ,$$"_s + xChecks.lines + u" B "_s,
                u" WHERE A.TD001=:TC001 AND A.TD002=:TC002 AND A.TD006=B.TD006 AND A.TD007=B.TD007 AND A.TD005='5' AND B.TD005='3' AND B.TD020<>'V' "_s },
            { { u"TC001"_s, type }, { u"TC002"_s, code } })) {
        const QString td001 = lineUpdaters::text(Query1, u"TD001"_s);
        const QString td002 = lineUpdaters::text(Query1, u"TD002"_s);
        refuse(xChecks.overpaymentLog.arg(td001, td002),
            QVariantList { xChecks.overpaymentWord, QString(td001 + u'-' + td002) }, u"100205"_s);
        return false;
    }
    return true;
}
