/*
 * Handles a returned bill: it reads the bill, can copy it to the screen as the start of a reissued
 * one, and can write or void the bill that offsets it. OpenSource loads the header and lines into
 * the shared m_source, and FillReissue, CopyLines, WriteOffsetting, SourceMember and PointsAfter
 * read from there without opening it, so it must succeed first. Both follow-up bills point back
 * through STORENO_O and POSNO_O; RET_NEW tells them apart, 'Y' for the reissued bill and 'N' for
 * the offsetting one. The lookups Reissued and Offsetting and the update in VoidOffsetting rest on
 * those columns and do not need m_source.
 */
#include "pos/PosReturns.h"

#include "core/DataSetHelpers.h"
#include "core/Global.h"
#include "core/TextUtils.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "pos/PosBill.h"
#include "pos/PosPayment.h"

#include <QScopeGuard>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The returned bill with its lines, one row per line; the header's columns unqualified,
// the line's colliding ones aliased.
QString returnSourceSql(bool xReissue)
{
    // A.* brings the header's PRICE, TAX, TOTAL, CANCEL, CONFIRM and DISCOUNT, so the line's own
    // go by PRICEB, TAXB and so on; reading plain TOTAL gives the whole bill's. The left joins
    // keep a line whose item or promotion row is gone, and give a bill without lines a single row
    // with a null ITEM. One row per line holds only while each joined table has at most one match,
    // since a second match would repeat the line in every copy made from here.
    return u"SELECT A.*,B.ITEM,B.INVMB001,B.BARCODE,B.QTY,B.TB202,B.DEPAMENT,B.CHGPRICE,B.ERROR,B.MERCHTYPE,"
           u"B.MERCHTYPEI,B.MERCHTYPEM,B.DISTOTAL,B.TB200,B.TB201,B.TB203,B.TB204,B.TB205,B.TB206,B.TB207,"
           u"B.TB208,B.TB209,B.TB210,B.TB211,B.TB212,B.BONUSCOUNT,B.BOUDLENO,B.COST,B.PRONO,"
           u"C.MB001,C.MB002,C.MB003,C.MB004,C.MB005,C.MB007,C.MB008,C.MB013,C.MB029,C.MB047,C.MB050,C.MB080,"
           u"C.MB081,C.MB090,C.MB097,C.MB201,"
           u"B.PRICE AS PRICEB,B.TAX AS TAXB,B.TOTAL AS TOTALB,B.CANCEL AS CANCELB,B.CONFIRM AS CONFIRMB,"
           u"B.DISCOUNT AS DISCOUNTB,D.MERCHNAME AS MERCHNAME1,E.MERCHNAME AS MERCHNAME2,"_s
        + (xReissue ? u"G.MERCHNAME AS MERCHNAME3,"_s : QString())
        + u"F.MC007 FROM POSTA A WITH (NOLOCK) "
          u"LEFT JOIN POSTB B WITH (NOLOCK) ON A.STORENO=B.STORENO AND A.POSNO=B.POSNO "
          u"LEFT JOIN INVMB C WITH (NOLOCK) ON INVMB001=C.MB001 "
          u"LEFT JOIN POSME D WITH (NOLOCK) ON D.MERCHTYPE=B.MERCHTYPE "
          u"LEFT JOIN POSME E WITH (NOLOCK) ON E.MERCHTYPE=B.MERCHTYPEI "
          u"LEFT JOIN INVMC F WITH (NOLOCK) ON MC001=C.MB001 AND MC002=A.STORENO "_s
        + (xReissue ? u"LEFT JOIN POSME G WITH (NOLOCK) ON G.MERCHTYPE=B.MERCHTYPEM "_s : QString())
        + u"WHERE A.STORENO=:STORENO AND A.POSNO=:POSNO ORDER BY B.ITEM"_s;
}

// The offsetting header's columns and where each value comes from.
enum class From { Source, Negated, Screen, Const, ScreenDate, SourceOf, NewNumber, Kind, Time, Points };
// One row of the header table: from selects the case in WriteOffsetting's switch, and arg counts
// only for Const, Screen and SourceOf. A new From value needs its own case there, otherwise the
// column is bound as null.
struct Column {
    const char *name;
    From from;
    const char *arg = ""; // the constant, or the source column of SourceOf / the screen column
};

// Amounts are negated so that the two bills cancel out, while the member and remark columns are
// copied. CANCEL 'N', RET_GOOD 'Y' and RET_NEW 'N' are exactly what Offsetting searches for, so
// changing one here means changing that query and VoidOffsetting too. The old TAXNO moves to
// TAXNO_O and the new bill starts with an empty one.
const Column kHeader[] = { { "BONUSALL", From::Negated }, { "BONUSDIS", From::Negated },
    { "CANCEL", From::Const, "N" }, { "CASH", From::Negated }, { "CLERKNO", From::Screen, "CLERKNO" },
    { "CNO", From::Source }, { "CONFIRM", From::Const, "N" }, { "CONO", From::Source },
    { "CON_DATE", From::ScreenDate }, { "COST1", From::Const, "0" }, { "COST2", From::Const, "0" },
    { "CREDITCARD", From::Negated }, { "CUSLEVEL", From::Source }, { "DATE1", From::ScreenDate },
    { "DATE1_O", From::SourceOf, "DATE1" }, { "DISCOUNT", From::Negated }, { "EXPORT", From::Const, "N" },
    { "INVKIND", From::Kind }, { "NOTPAYED", From::Negated }, { "PAYBILL", From::Negated },
    { "PAYED", From::Negated }, { "POSID", From::Screen, "POSID" }, { "POSNO", From::NewNumber },
    { "POSNO_O", From::SourceOf, "POSNO" }, { "PRICE", From::Negated }, { "PRICE_D", From::Const, "0" },
    { "PRICE_O", From::Const, "0" }, { "PS", From::Source }, { "RET_GOOD", From::Const, "Y" },
    { "RET_NEW", From::Const, "N" }, { "SALEMAN", From::Const, "" }, { "STORENO", From::Screen, "STORENO" },
    { "STORENO_O", From::SourceOf, "STORENO" }, { "TAX", From::Negated }, { "TAXNO", From::Const, "" },
    { "TAXNO_O", From::SourceOf, "TAXNO" }, { "TG041", From::Const, "0" }, { "TG251", From::Const, "" },
    { "TG252", From::Const, "0" }, { "TG253", From::Const, "" }, { "TG254", From::Const, "" },
    { "TG255", From::Const, "" }, { "TG256", From::Const, "" }, { "TG257", From::Const, "N" },
    { "TG258", From::Const, "" }, { "TG259", From::Const, "N" }, { "TG260", From::Const, "" },
    { "TG261", From::Const, "" }, { "TG262", From::Const, "" }, { "TG263", From::Const, "N" },
    { "TG264", From::Const, "N" }, { "TG265", From::Source }, { "TG266", From::Const, "" },
    { "TG267", From::Const, "" }, { "TG268", From::Const, "" }, { "TG269", From::Source },
    { "TG270", From::Const, "" }, { "TG271", From::Const, "N" }, { "TG272", From::Const, "N" },
    { "TIME1", From::Time }, { "TOTAL", From::Negated }, { "BONUSOLD", From::Points },
    { "TA050", From::Negated }, { "TA051", From::Negated }, { "TA052", From::Negated },
    { "TA053", From::Negated }, { "TA054", From::Negated }, { "TA055", From::Negated },
    { "TA056", From::Source }, { "TA057", From::Source }, { "TA058", From::Source },
    { "TA059", From::Source }, { "TA060", From::Source }, { "TA061", From::Source },
    { "TAXTOTAL", From::Negated }, { "TA062", From::Source }, { "TA063", From::Negated } };

// The offsetting line's columns: source, source negated exactly, or as named.
enum class LineValue { Source, Negated, Of, NegatedOf, Zero, Store, Number };
// The same scheme for a line; arg counts only for Of and NegatedOf, which read one of the aliased
// columns ending in B.
struct LineColumn {
    const char *name;
    LineValue from;
    const char *arg = "";
};

// The unit price stays positive and the quantity carries the sign: 2 pieces at 50 with a TOTAL of
// 100 become QTY -2, PRICE 50, TOTAL -100. CANCEL, CONFIRM, DISCOUNT, PRICE, TAX and TOTAL must go
// through their B aliases, because Source under the plain name would take the header's value.
const LineColumn kLine[] = { { "BARCODE", LineValue::Source }, { "BONUSCOUNT", LineValue::Zero },
    { "BOUDLENO", LineValue::Source }, { "CANCEL", LineValue::Of, "CANCELB" },
    { "CHGPRICE", LineValue::Source }, { "CONFIRM", LineValue::Of, "CONFIRMB" },
    { "COST", LineValue::Source }, { "DEPAMENT", LineValue::Source },
    { "DISCOUNT", LineValue::Of, "DISCOUNTB" }, { "DISTOTAL", LineValue::Negated },
    { "ERROR", LineValue::Source }, { "INVMB001", LineValue::Source }, { "ITEM", LineValue::Source },
    { "MERCHTYPE", LineValue::Source }, { "MERCHTYPEI", LineValue::Source },
    { "MERCHTYPEM", LineValue::Source }, { "POSNO", LineValue::Number }, { "PRICE", LineValue::Of, "PRICEB" },
    { "PRONO", LineValue::Source }, { "QTY", LineValue::Negated }, { "STORENO", LineValue::Store },
    { "TAX", LineValue::NegatedOf, "TAXB" }, { "TB200", LineValue::Source }, { "TB201", LineValue::Source },
    { "TOTAL", LineValue::NegatedOf, "TOTALB" }, { "TB202", LineValue::Source },
    { "TB203", LineValue::Source }, { "TB204", LineValue::Source }, { "TB205", LineValue::Source },
    { "TB206", LineValue::Source }, { "TB207", LineValue::Source }, { "TB208", LineValue::Source },
    { "TB209", LineValue::Source }, { "TB210", LineValue::Source }, { "TB211", LineValue::Source },
    { "TB212", LineValue::Source } };

// Builds the insert with one parameter per column, named after it: columns ITEM and QTY give
// "(ITEM,QTY) VALUES (:ITEM,:QTY)". The parameters follow the order of xColumns, and the callers
// fill their value lists in that same order. Names go into the text unquoted, so they must be
// plain column names.
QString returnInsertSql(const QString &xTable, const QStringList &xColumns)
{
    QStringList params;
    for (const QString &column : xColumns)
        params << u':' + column;
    return u"INSERT INTO "_s + xTable + u" ("_s + xColumns.join(u',') + u") VALUES ("_s + params.join(u',')
        + u")"_s;
}

// A field's value as bound: null stays null.
QVariant returnValueOf(TDataSet &xSet, const QString &xName)
{
    TField &field = xSet.fieldByName(xName);
    return field.isNull() ? QVariant() : field.value();
}

} // namespace

TPosReturns::TPosReturns(TPosBill &xBill) : m_bill(xBill) { }

TPosReturns::~TPosReturns() = default;

// Looks for a live reissue that names this bill as its origin. CANCEL<>'Y' does not match a null
// CANCEL, so such a row is not counted.
bool TPosReturns::Reissued(const QString &xStore, const QString &xPosNo)
{
    OwnQuery query = OwnQuery::company(*m_bill.dm, u"qryUty"_s);
    m_bill.Run(query,
        u" SELECT STORENO FROM POSTA AS A WITH (NOLOCK)  WHERE A.STORENO_O=:STORENO_O AND A.POSNO_O=:POSNO_O "
        u"AND A.RET_NEW='Y' AND A.CANCEL<>'Y' "_s,
        QVariantList { xStore, xPosNo });
    // A query that did not open gives the same false as one that found nothing.
    return query.active() && !query.isEmpty();
}

// Number of the live offsetting bill of the given bill, or an empty string when there is none or
// the query did not open. RET_NEW='N' keeps a reissued bill, which carries the same origin keys,
// out of the result.
QString TPosReturns::Offsetting(const QString &xStore, const QString &xPosNo)
{
    OwnQuery query = OwnQuery::company(*m_bill.dm, u"qryUty"_s);
    m_bill.Run(query,
        u" SELECT STORENO,POSNO  FROM POSTA WITH (NOLOCK)  WHERE STORENO_O=:STORENO AND POSNO_O=:POSNO "
        u"AND RET_NEW='N' AND RET_GOOD='Y' AND CANCEL='N' "_s,
        QVariantList { xStore, xPosNo });
    return query.active() && !query.isEmpty() ? query.fieldByName(u"POSNO"_s).asString().trimmed()
                                              : QString();
}

// Loads the returned bill for the methods that follow. Pass xReissue as true before CopyLines,
// since only then does the query select MERCHNAME3. A bill without lines still gives true, because
// its header row comes back.
bool TPosReturns::OpenSource(const QString &xStore, const QString &xPosNo, bool xReissue)
{
    // Created at the first use and then kept, so a later call replaces the rows in the same query
    // object.
    if (!m_source) {
        m_source = std::make_unique<TADOQuery>(&m_bill.dm->ADOConnection1);
        m_source->name = u"qryUty"_s;
        m_source->commandTimeout = 300;
    }
    m_bill.Run(*m_source, returnSourceSql(xReissue), QVariantList { xStore, xPosNo });
    return m_source->active() && !m_source->isEmpty();
}

// Gives up the rows but keeps the query object for the next OpenSource; before the first one it
// does nothing.
void TPosReturns::CloseSource()
{
    if (m_source)
        m_source->close();
}

// Fills the header on screen from the first row, which is enough because the header's columns
// repeat on every row. The origin keys together with RET_NEW 'Y' are what Reissued later finds.
// PRICE_O takes the old bill's TOTAL, not its PRICE.
void TPosReturns::FillReissue()
{
    TADOQuery &source = *m_source;
    source.first();
    const auto src = [&source](const QString &xName) { return source.fieldByName(xName).asString(); };
    // Rounds to a whole number as text; with the default rounding mode a half goes to the even
    // neighbour, so 2.5 gives "2" and 3.5 gives "4".
    const auto whole = [&source](const QString &xName) {
        return QString::number(qint64(std::nearbyint(source.fieldByName(xName).asFloat())));
    };
    const auto set = [this](const QString &xName, const QString &xValue) {
        SetField(m_bill.master.findField(xName), xValue, false);
    };
    for (const QString &name : { u"CNO"_s, u"CONO"_s, u"CUSLEVEL"_s, u"PS"_s })
        set(name, src(name));
    set(u"STORENO_O"_s, src(u"STORENO"_s));
    set(u"POSNO_O"_s, src(u"POSNO"_s));
    set(u"TAXNO_O"_s, src(u"TAXNO"_s));
    set(u"PRICE"_s, src(u"PRICE"_s));
    set(u"PRICE_O"_s, src(u"TOTAL"_s));
    set(u"DATE1_O"_s, src(u"DATE1"_s));
    for (const QString &name : { u"BONUSALL"_s, u"BONUSDIS"_s, u"TA050"_s, u"TA055"_s })
        set(name, whole(name));
    set(u"TA051"_s, src(u"TA051"_s));
    set(u"RET_NEW"_s, u"Y"_s);
}

// Appends each source row to the lines on screen with its sign unchanged, unlike the offsetting
// lines. It adds to what is already there and leaves the source past its last row, which is why
// the other readers call first() themselves.
void TPosReturns::CopyLines()
{
    TADOQuery &source = *m_source;
    TDataSet &lines = m_bill.lines;
    const auto src = [&source](const QString &xName) { return source.fieldByName(xName).asString(); };
    const auto line = [&lines](const QString &xName, const QString &xValue) {
        SetField(lines.findField(xName), xValue, false);
    };
    for (source.first(); !source.eof(); source.next()) {
        if (source.fieldByName(u"ITEM"_s).isNull())
            continue; // a bill without lines
        lines.append();
        for (const QString &name : { u"ITEM"_s, u"TB201"_s, u"BARCODE"_s, u"PRONO"_s, u"INVMB001"_s })
            line(name, src(name));
        // Must stay ahead of the assignments below: they come last, so the quantities, prices and
        // promotions of the returned bill win over anything this call puts in the same fields.
        m_bill.DoDefaultMB0XX(&source);
        line(u"QTY"_s, src(u"QTY"_s));
        line(u"PRICE"_s, src(u"PRICEB"_s));
        line(u"TAX"_s, src(u"TAXB"_s));
        line(u"TOTAL"_s, src(u"TOTALB"_s));
        for (const QString &name : { u"DEPAMENT"_s, u"COST"_s, u"CHGPRICE"_s })
            line(name, src(name));
        line(u"CANCEL"_s, src(u"CANCELB"_s));
        line(u"CONFIRM"_s, src(u"CONFIRMB"_s));
        line(u"ERROR"_s, src(u"ERROR"_s));
        line(u"DISCOUNT"_s, src(u"DISCOUNTB"_s));
        line(u"BOUDLENO"_s, src(u"BOUDLENO"_s));
        line(u"MERCHTYPE"_s, src(u"MERCHTYPE"_s));
        line(u"MERCHNAME"_s, src(u"MERCHNAME1"_s));
        for (const QString &name : { u"TB200"_s, u"DISTOTAL"_s, u"MERCHTYPEI"_s })
            line(name, src(name));
        line(u"MERCHNAMEI"_s, src(u"MERCHNAME2"_s));
        line(u"MERCHTYPEM"_s, src(u"MERCHTYPEM"_s));
        line(u"MERCHNAMEM"_s, src(u"MERCHNAME3"_s));
        // Set to 'Y' on every copied line, whatever the source line holds.
        line(u"TB207"_s, u"Y"_s);
        line(u"TB208"_s, src(u"TB208"_s));
        line(u"TB209"_s, src(u"TB209"_s));
        lines.post();
    }
}

// Writes the offsetting bill under the store, till and date of the bill on screen, while xStore
// and xPosNo must be the keys of the bill loaded in m_source, since the header takes its origin
// from there and the final update uses the arguments. On failure it returns false with the reason
// in xError; on success xError is left untouched.
bool TPosReturns::WriteOffsetting(
    TADOConnection &xConnection, const QString &xStore, const QString &xPosNo, int xPoints, QString &xError)
{
    TADOQuery &source = *m_source;
    TdmBase *dm = m_bill.dm;
    const QString store = m_bill.M(u"STORENO"_s), date = m_bill.M(u"DATE1"_s);
    const auto src = [&source](const QString &xName) { return returnValueOf(source, xName); };
    const auto num = [&source](const QString &xName) { return source.fieldByName(xName).asFloat(); };
    // the header, its lines and the returned bill's mark are written together or not at all
    try {
        plat::db::Transaction transaction(xConnection);
        // One number serves the header and all its lines; it is what ties the POSTB rows to the
        // POSTA row.
        const QString number
            = dm->GetPOSNO(u"POSTA"_s, u"STORENO,POSNO"_s, store, date, m_bill.M(u"POSID"_s));
        QStringList columns;
        // Filled by index, so it must have at least as many slots as kHeader has rows, at present
        // 77.
        FInsertPOSTA = QVariantList(80);
        int n = 0;
        source.first();
        for (const Column &c : kHeader) {
            const QString name = QString::fromLatin1(c.name);
            const QString arg = QString::fromLatin1(c.arg);
            QVariant value;
            switch (c.from) {
            case From::Source:
                value = src(name);
                break;
            case From::Negated:
                value = pos::negatedWhole(num(name));
                break;
            case From::Screen:
                value = m_bill.M(arg);
                break;
            case From::Const:
                value = arg;
                break;
            case From::ScreenDate:
                value = date;
                break;
            case From::SourceOf:
                value = src(arg);
                break;
            case From::NewNumber:
                value = number;
                break;
            case From::Kind:
                value = m_bill.MA(u"KIND"_s);
                break;
            case From::Time:
                value = plat::clock().now().toString(u"HHmm"_s);
                break;
            case From::Points:
                value = xPoints;
                break;
            }
            // Name and value are added in the same pass, which keeps the column list and the value
            // list in step.
            columns << name;
            FInsertPOSTA[n++] = value;
        }
        // Turns a false from RunSQL into an exception, so that a failed statement skips the commit
        // instead of letting the next one run. The old error text is cleared first so that a
        // message from an earlier statement is not reported; without a new one the SQL text itself
        // becomes the message.
        const auto run = [dm](TADOQuery &xQuery, const QVariantList &xValues) {
            Glb->runSqlError.clear();
            if (!dm->RunSQL(&xQuery, xValues, 0, false))
                throw plat::Error(Glb->runSqlError.isEmpty() ? xQuery.sqlText() : Glb->runSqlError);
        };
        InsertPOSTA.connection = &xConnection;
        dm->PrepareSQL(&InsertPOSTA, returnInsertSql(u"POSTA"_s, columns), false);
        run(InsertPOSTA, FInsertPOSTA);

        QStringList lineColumns;
        for (const LineColumn &c : kLine)
            lineColumns << QString::fromLatin1(c.name);
        InsertPOSTB.connection = &xConnection;
        // Prepared once before the loop; each line then only supplies new values.
        dm->PrepareSQL(&InsertPOSTB, returnInsertSql(u"POSTB"_s, lineColumns), false);
        for (source.first(); !source.eof(); source.next()) {
            if (source.fieldByName(u"ITEM"_s).isNull())
                continue; // a bill without lines
            // A fresh list for each line, filled by index like the header's: kLine needs 36 of the
            // 45 slots.
            FInsertPOSTB = QVariantList(45);
            int k = 0;
            for (const LineColumn &c : kLine) {
                const QString name = QString::fromLatin1(c.name);
                const QString arg = QString::fromLatin1(c.arg);
                QVariant value;
                switch (c.from) {
                case LineValue::Source:
                    value = src(name);
                    break;
                case LineValue::Negated:
                    // Keeps fractions: a QTY of 1.5 becomes -1.5.
                    value = -num(name);
                    break;
                case LineValue::Of:
                    value = src(arg);
                    break;
                case LineValue::NegatedOf:
                    value = -num(arg);
                    break;
                case LineValue::Zero:
                    value = 0;
                    break;
                case LineValue::Store:
                    value = store;
                    break;
                case LineValue::Number:
                    value = number;
                    break;
                }
                FInsertPOSTB[k++] = value;
            }
            run(InsertPOSTB, FInsertPOSTB);
        }
        // the returned bill's keys travel as values
        UpdatePOSTA.connection = &xConnection;
        // From here on both bills carry RET_GOOD 'Y'; the offsetting one is recognised by its
        // origin keys.
        dm->PrepareSQL(&UpdatePOSTA,
            u" UPDATE POSTA SET RET_GOOD='Y'   WHERE STORENO=:STORENO AND POSNO=:POSNO "_s, false);
        run(UpdatePOSTA, QVariantList { xStore, xPosNo });
        // Reached only when each statement has succeeded.
        transaction.commit();
    } catch (const std::exception &e) {
        xError = plat::errorText(e);
        return false;
    }
    return true;
}

// Member code on the returned bill, trimmed. It goes back to the first row because an earlier loop
// may have left the cursor at the end.
QString TPosReturns::SourceMember()
{
    m_source->first();
    return m_source->fieldByName(u"CNO"_s).asString().trimmed();
}

// Undoes the bill's effect on a balance: BONUSALL is taken off and BONUSDIS given back. With
// xPoints 100, BONUSALL 12 and BONUSDIS 30 the result is 100 - 12 + 30 = 118. Rounding happens
// once, on the final sum.
int TPosReturns::PointsAfter(int xPoints)
{
    m_source->first();
    const auto num = [this](const QString &xName) { return m_source->fieldByName(xName).asFloat(); };
    return int(std::nearbyint(xPoints - num(u"BONUSALL"_s) + num(u"BONUSDIS"_s)));
}

// Works out the number after the one on screen without asking the database: the first nine
// characters stay and the next four count up by one, so 1234567890041 gives 1234567890042. If
// those four are missing or not a number they count as 0 and the result ends in 0001.
// WriteOffsetting does not use this; it takes its number from GetPOSNO.
QString TPosReturns::ExpectedOffsettingNumber() const
{
    const QString posNo = m_bill.M(u"POSNO"_s);
    return posNo.left(9) + ZeroPadInt(plat::strToIntDef(posNo.mid(9, 4), 0) + 1, 4);
}

// Checks in the store on screen that exactly one bill has this number and that it carries the
// RET_GOOD mark; no row or a query that did not open gives false.
bool TPosReturns::IsOffsetting(const QString &xPosNo)
{
    OwnQuery query = OwnQuery::company(*m_bill.dm, u"Query1"_s);
    m_bill.Run(query, u"SELECT * FROM POSTA WHERE STORENO=:A AND POSNO=:B "_s,
        QVariantList { m_bill.M(u"STORENO"_s), xPosNo });
    return query.active() && query.recordCount() == 1
        && query.fieldByName(u"RET_GOOD"_s).asString().trimmed() == u"Y"_s;
}

// Takes the keys of the returned bill, not of the offsetting one, which is reached through its
// origin columns. RET_NEW='N' leaves a reissued bill alone. Once CANCEL is 'Y', Offsetting no
// longer finds the voided bill.
void TPosReturns::VoidOffsetting(const QString &xStoreO, const QString &xPosNoO)
{
    const QVariantList source { xStoreO, xPosNoO };
    OwnQuery query = OwnQuery::company(*m_bill.dm, u"Query5"_s);
    m_bill.dm->JustDoSQL(&query,
        u" UPDATE POSTA SET CANCEL='Y' WHERE STORENO_O=:STORENO_O AND POSNO_O=:POSNO_O and RET_GOOD='Y' "
        u"AND RET_NEW='N' "_s,
        source, 0, true, m_bill.rebuildSql);
    // The same two values now match the returned bill's own keys, and its return mark, set by
    // WriteOffsetting, is taken back.
    m_bill.dm->JustDoSQL(&query,
        u" UPDATE POSTA SET RET_GOOD='N' WHERE STORENO=:STORENO AND POSNO=:POSNO AND RET_GOOD='Y' "_s, source,
        0, true, m_bill.rebuildSql);
}
