// The keyed-in amount counter "KEYINMONEY": re-keys the prices and amounts of
// one confirmed line of a purchase receipt, a subcontract receipt, a purchase
// return, a subcontract return or an asset document, adds the differences to
// the document's header, re-costs the stock of receipts and returns and keeps
// the purchase and subcontract price tables up to date, all in one transaction.
#include "counters/CounterModule.h"

#include "core/DateKinds.h"
#include "core/NumberUtils.h"
#include "core/SqlRunner.h"
#include "counters/CounterSupport.h"
#include "platform/Clock.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// One line column written from a new value, and the header column that gains
// the difference (none when empty).
struct Column {
    const char16_t *line;
    int input; // the number N of xInputN
    const char16_t *header = nullptr;
};

// One kind of document, chosen by comparing code with xInput13. Columns and statements are kept in
// step by hand: each line name in columns has a parameter in lineUpdate, each header name one in
// headerUpdate, so a column added on one side must be added on the other. The tags open the alert
// text and tell a failed read from a failed write.
struct Family {
    QString code;
    QString selectionTag, writingTag;
    // The parameters carry the names of the key columns. The header key takes the first two parts
    // of the line key.
    QString lineKey[3], headerKey[2];
    QStringList lineUpdate, headerUpdate;
    std::vector<Column> columns;
};

// Counts changes up to 999 and starts over: 998 becomes 999, 999 becomes 1. It has no comma at
// either end, so the statement around it has to supply them.
const QString bump = u"FLAG=CASE WHEN FLAG>=999 THEN 1 ELSE FLAG+1 END"_s;

// The line statements set the bound values themselves, while the header statements add the bound
// value to the stored one, which is why updateHeader binds differences. The table is static, so
// the pointer KEYINMONEY takes to a row stays valid.
const std::vector<Family> &families()
{
    static const std::vector<Family> table {
        { u"1"_s, u"LINE[13319] "_s, u"LINE[13759] "_s, { u"TH001"_s, u"TH002"_s, u"TH003"_s },
            { u"TG001"_s, u"TG002"_s },
            { u"UPDATE $$PURTH SET "_s + bump
                    + u",MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE,TH016=:TH016,TH018=:TH018,TH019=:TH019,TH020=:TH020,"_s,
                u"TH024=:TH024,TH025=:TH025,TH026=:TH026,TH033=:TH033,TH045=:TH045,TH046=:TH046,TH047=:TH047,TH048=:TH048 ,TH056=:TH056  WHERE TH001=:TH001 AND TH002=:TH002 AND TH003=:TH003 "_s },
            { u"UPDATE $$PURTG SET "_s + bump
                    + u",MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE,TG017=TG017+(:TG017),TG018=TG018+(:TG018),TG028=TG028+(:TG028),TG019=TG019+(:TG019),TG020=TG020+(:TG020),TG031=TG031+(:TG031),TG032=TG032+(:TG032) "_s,
                u"WHERE TG001=:TG001 AND TG002=:TG002 "_s },
            { { u"TH016", 4 }, { u"TH018", 5 }, { u"TH019", 6, u"TG017" }, { u"TH020", 7, u"TG018" },
                { u"TH024", 8, u"TG020" }, { u"TH025", 9 }, { u"TH026", 10 }, { u"TH033", 11 },
                { u"TH045", 14, u"TG028" }, { u"TH046", 15, u"TG019" }, { u"TH047", 16, u"TG031" },
                { u"TH048", 17, u"TG032" }, { u"TH056", 12 } } },
        { u"2"_s, u"LINE[13809] "_s, u"LINE[14100] "_s, { u"TI001"_s, u"TI002"_s, u"TI003"_s },
            { u"TH001"_s, u"TH002"_s },
            { u" update $$MOCTI SET "_s + bump + u",MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE,"_s,
                u" TI020=:TI020,TI024=:TI024,TI025=:TI025,TI026=:TI026,TI028=:TI028, TI033=:TI033,TI023=:TI023,TI044=:TI044,TI045=:TI045,TI046=:TI046, TI047=:TI047,TI027=:TI027 "_s,
                u" WHERE TI001=:TI001 AND TI002=:TI002 AND TI003=:TI003 "_s },
            { u" update $$MOCTH SET "_s + bump + u",MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE, "_s,
                u" TH018=TH018+(:TH018),TH019=TH019+(:TH019),TH027=TH027+(:TH027),TH020=TH020+(:TH020),TH031=TH031+(:TH031), TH032=TH032+(:TH032),TH021=TH021+(:TH021) "_s,
                u" WHERE TH001=:TH001 AND TH002=:TH002 "_s },
            { { u"TI020", 4 }, { u"TI024", 5 }, { u"TI025", 6, u"TH018" }, { u"TI026", 7, u"TH019" },
                { u"TI027", 8, u"TH021" }, { u"TI028", 9 }, { u"TI033", 10 }, { u"TI023", 12 },
                { u"TI044", 14, u"TH027" }, { u"TI045", 15, u"TH020" }, { u"TI046", 16, u"TH031" },
                { u"TI047", 17, u"TH032" } } },
        { u"3"_s, u"LINE[14155] "_s, u"LINE[14408] "_s, { u"TJ001"_s, u"TJ002"_s, u"TJ003"_s },
            { u"TI001"_s, u"TI002"_s },
            { u" UPDATE $$PURTJ SET "_s + bump
                    + u",MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE,  TJ008=:TJ008,TJ010=:TJ010,TJ030=:TJ030,TJ031=:TJ031,TJ032=:TJ032,TJ033=:TJ033,TJ037=:TJ037,TJ038=:TJ038  "_s,
                u" WHERE TJ001=:TJ001 AND TJ002=:TJ002 AND TJ003=:TJ003 "_s },
            { u" update $$PURTI SET "_s + bump + u",MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE, "_s,
                u" TI011=TI011+(:TI011),TI015=TI015+(:TI015),TI028=TI028+(:TI028),TI029=TI029+(:TI029) "_s,
                u" WHERE TI001=:TI001 AND TI002=:TI002 "_s },
            { { u"TJ037", 4 }, { u"TJ008", 5 }, { u"TJ010", 6 }, { u"TJ038", 12 }, { u"TJ030", 14, u"TI011" },
                { u"TJ031", 15, u"TI015" }, { u"TJ032", 16, u"TI028" }, { u"TJ033", 17, u"TI029" } } },
        { u"4"_s, u"LINE[14462] "_s, u"LINE[14710] "_s, { u"TL001"_s, u"TL002"_s, u"TL003"_s },
            { u"TK001"_s, u"TK002"_s },
            { u" UPDATE $$MOCTL SET "_s + bump
                    + u",MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE,  TL011=:TL011,TL012=:TL012,TL029=:TL029,TL030=:TL030,TL031=:TL031,TL032=:TL032 "_s,
                u" WHERE TL001=:TL001 AND TL002=:TL002 AND TL003=:TL003 "_s },
            { u" update $$MOCTK SET "_s + bump + u",MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE, "_s,
                u" TK017=TK017+(:TK017),TK019=TK019+(:TK019),TK030=TK030+(:TK030),TK031=TK031+(:TK031) "_s,
                u" WHERE TK001=:TK001 AND TK002=:TK002 "_s },
            { { u"TL011", 5 }, { u"TL012", 6 }, { u"TL029", 14, u"TK017" }, { u"TL030", 15, u"TK019" },
                { u"TL031", 16, u"TK030" }, { u"TL032", 17, u"TK031" } } },
        { u"5"_s, u"LINE[14903] "_s, u"LINE[14955] "_s, { u"TP001"_s, u"TP002"_s, u"TP003"_s },
            { u"TO001"_s, u"TO002"_s },
            { u" UPDATE $$ASTTP SET "_s + bump
                    + u",MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE,  TP014=:TP014,TP016=:TP016,TP017=:TP017,TP018=:TP018,TP019=:TP019,TP020=:TP020,TP021=:TP021,  TP028=:TP028,TP035=:TP035,TP036=:TP036,TP037=:TP037,TP038=:TP038 "_s,
                u" WHERE TP001=:TP001 AND TP002=:TP002 AND TP003=:TP003 "_s },
            { u" update $$ASTTO SET "_s + bump + u",MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE, "_s,
                u" TO027=TO027+(:TO027),TO028=TO028+(:TO028),TO029=TO029+(:TO029),TO030=TO030+(:TO030),TO031=TO031+(:TO031),TO032=TO032+(:TO032),TO033=TO033+(:TO033) "_s,
                u" WHERE TO001=:TO001 AND TO002=:TO002 "_s },
            { { u"TP014", 4 }, { u"TP016", 5 }, { u"TP017", 6, u"TO027" }, { u"TP018", 7, u"TO028" },
                { u"TP019", 8, u"TO033" }, { u"TP020", 9 }, { u"TP021", 10 }, { u"TP028", 11 },
                { u"TP035", 14, u"TO029" }, { u"TP036", 15, u"TO030" }, { u"TP037", 16, u"TO031" },
                { u"TP038", 17, u"TO032" } } },
    };
    return table;
}

// The bill condition of the returns and asset documents: no payable-bill line, or a voided one.
const QString unbilled = u" AND  (TB005 IS NULL OR (TB005 IS NOT NULL  AND TB012='V' ) )  "_s;

// Builds the query that finds the keyed line and supplies its old values to the later steps. A
// line that fails the conditions gives no row, and KEYINMONEY then answers Y without writing. An
// unknown code would fall through to the asset document, so the caller looks the code up first.
QStringList selectionLines(const QString &family, bool withUnit)
{
    if (family == u"1"_s) {
        QStringList lines { u" SELECT PURTG.*,PURTH.*, MB057,MB058,MB059,MB060,MB004,MB019 "_s };
        // Adds MD003 and MD004, the factors purchaseReceiptStock needs, and with the join below
        // the parameter MD002. KEYINMONEY binds MD002 under the same flag, so the two must agree.
        if (withUnit)
            lines.append(u" ,MD003,MD004 "_s);
        lines.append(u" FROM $$PURTG AS PURTG INNER JOIN $$PURTH AS PURTH ON TG001=TH001 AND TG002=TH002 "_s);
        lines.append(u" LEFT JOIN $$INVMB AS INVMB ON MB001=TH004 "_s);
        if (withUnit)
            lines.append(u" LEFT JOIN $$INVMD AS INVMD ON TH004=MD001 AND MD002=:MD002 "_s);
        lines.append(u" WHERE TH001=:TH001 AND TH002=:TH002 AND TH003=:TH003 "_s);
        // The two limits work together: the month must not lie before the first, and the day must
        // lie after the second. With 202403 and 20240315, a receipt of 20240316 passes and one of
        // 20240315 does not.
        lines.append(u" AND  TH030='Y' AND SUBSTRING(TH014,1,6)>=:TH014A AND TH014>:TH014B "_s);
        return lines;
    }
    // The bill join here includes the line number (TB007=TI003). The returns and asset documents
    // join by document alone and can therefore get one row per bill line.
    if (family == u"2"_s)
        return { u" SELECT MOCTH.*,MOCTI.*"_s,
            u" FROM $$MOCTH AS MOCTH INNER JOIN $$MOCTI AS MOCTI ON TH001=TI001 AND TH002=TI002 "_s,
            u" LEFT JOIN $$ACPTB AS ACPTB ON TB005=TH001 AND TB006=TH002  AND TB007=TI003 "_s,
            u" WHERE TI001=:TI001 AND TI002=:TI002 AND TI003=:TI003 "_s,
            u" AND  TI037='Y' AND SUBSTRING(TI018,1,6)>=:TI018A AND TI018>:TI018B "_s,
            u" AND  (TB005 IS NULL OR (TB005 IS NOT NULL  AND TB012='V'))  "_s };
    // Item and warehouse are inner joins, so a return line without a match in either gives no row.
    // INV.MC001 comes from a left join and is null when the warehouse has no stock row for the
    // item; returnStock uses that to choose between update and insert.
    if (family == u"3"_s)
        return { u" SELECT PURTI.*,PURTJ.* ,CMS.MC004,MB064 ,MB019,INV.MC001,INV.MC002 ,MA002"_s,
            u" FROM $$PURTI AS PURTI INNER JOIN $$PURTJ AS PURTJ ON TI001=TJ001 AND TI002=TJ002  "_s,
            u" INNER JOIN $$INVMB AS INVMB ON MB001=TJ004 "_s,
            u" INNER JOIN $$CMSMC AS CMS ON CMS.MC001=TJ011 "_s,
            u" LEFT JOIN $$ACPTB AS ACPTB ON TB005=TI001 AND TB006=TI002  "_s,
            u" LEFT JOIN $$INVMC AS INV ON INV.MC001=TJ004 AND INV.MC002=TJ011 "_s,
            u" LEFT JOIN $$PURMA AS PURMA ON MA001=TI004 "_s,
            u" WHERE TJ001=:TJ001 AND TJ002=:TJ002 AND TJ003=:TJ003 "_s,
            u" AND  TJ020='Y' AND SUBSTRING(TI003,1,6)>=:TI003A AND TI003>:TI003B "_s, unbilled };
    // The warehouse is a left join here, unlike in the purchase return, so a line with a blank
    // warehouse is still found; returnStock tests for that case.
    if (family == u"4"_s)
        return { u" SELECT MOCTK.*,MOCTL.* ,CMS.MC004,MB064 ,MB019,INV.MC001,INV.MC002 ,MA002"_s,
            u" FROM $$MOCTK AS MOCTK INNER JOIN $$MOCTL AS MOCTL ON TK001=TL001 AND TK002=TL002 "_s,
            u" INNER JOIN $$INVMB AS INVMB ON MB001=TL004 "_s,
            u" LEFT JOIN $$CMSMC AS CMS ON CMS.MC001=TL013 "_s,
            u" LEFT JOIN $$ACPTB AS ACPTB ON TB005=TL001 AND TB006=TL002  "_s,
            u" LEFT JOIN $$INVMC AS INV ON INV.MC001=TL004 AND INV.MC002=TL013 "_s,
            u" LEFT JOIN $$PURMA AS PURMA ON MA001=TK004 "_s,
            u" WHERE TL001=:TL001 AND TL002=:TL002 AND TL003=:TL003 "_s,
            u" AND  TL024='Y' AND SUBSTRING(TK003,1,6)>=:TK003A AND TK003>:TK003B "_s, unbilled };
    // Asset documents have no stock or price step, so the selection is limited to the columns
    // whose old values updateHeader subtracts.
    return { u" SELECT TP017,TP018,TP019,TP035,TP036,TP037,TP038 "_s,
        u" FROM $$ASTTO ASTTO INNER JOIN $$ASTTP ASTTP ON TO001=TP001 AND TO002=TP002  "_s,
        u" LEFT JOIN $$ACPTB ACPTB ON TO001=TB005 AND TO002=TB006  "_s,
        u" WHERE TP001=:TP001 AND TP002=:TP002 AND TP003=:TP003 "_s,
        u" AND TP022='Y'  AND SUBSTRING(TP012,1,6)>=:TP012A AND TP012>:TP012B "_s, unbilled };
}

// The date column whose month and day the selection compares with the open period.
QString dateColumn(const QString &family)
{
    static const QString columns[] = { u"TH014"_s, u"TI018"_s, u"TI003"_s, u"TK003"_s, u"TP012"_s };
    // Code 1 gives index 0 and TH014, code 5 gives index 4 and TP012. Another text would index
    // outside the array, so this may be called only with a code found in families().
    return columns[family.toInt() - 1];
}

// The columns in which the two kinds of return differ.
struct ReturnColumns {
    // Filled by position, so the strings of the two constants must follow this order. Quantity
    // stands before unit, although in the purchase return the column numbers run the other way
    // (TJ009, then TJ007).
    QString item, quantity, unit, warehouse, amount, ledgerRef, date, key[3];
};

const ReturnColumns purchaseReturn { u"TJ004"_s, u"TJ009"_s, u"TJ007"_s, u"TJ011"_s, u"TJ032"_s, u"TJ012"_s,
    u"TI003"_s, { u"TJ001"_s, u"TJ002"_s, u"TJ003"_s } };
const ReturnColumns subcontractReturn { u"TL004"_s, u"TL007"_s, u"TL008"_s, u"TL013"_s, u"TL031"_s,
    u"TL014"_s, u"TK003"_s, { u"TL001"_s, u"TL002"_s, u"TL003"_s } };

// One call of the counter: its inputs, the company values read at its start,
// and the steps that write, each on the module's queries.
class KeyInCall {
public:
    // Keeps references to the module and to the input array, so both must outlive the object;
    // KEYINMONEY holds the array in a local declared before it.
    KeyInCall(TdmCounter &module, const QString &family, const QVariant (&inputs)[18],
        const QString &userGroup, const QString &userID)
        : m(module), family(family), in(inputs), userGroup(userGroup), userID(userID)
    {
    }

    TdmCounter &m;
    const QString family;
    const QVariant (&in)[18];
    const QString userGroup, userID;
    // sys003 is the currency code the document's currency is compared with; sys014 equal to 2
    // switches on the writes of the stock steps.
    QString sys003, sys014;
    int amountPlaces = 0, costPlaces = 0; // MF006 and MF005 of the local currency
    // Taken once when the object is made, so the rows written by one call carry the same date even
    // if midnight passes.
    QString today = plat::today().toString(u"yyyyMMdd"_s);

    // The selection's current row.
    QString text(const QString &name) const
    {
        // A null field reads as empty text, so a test such as MB019 against Y treats null as not
        // Y.
        const TField &field = m.qryOther.fieldByName(name);
        return field.isNull() ? QString() : field.asString();
    }
    double number(const QString &name) const { return counters::fieldNumber(m.qryOther, name); }
    double input(int n) const { return counters::variantNumber(in[n]); }

    // Uses qryOther, the query that later holds the selection, so it has to run before the
    // selection is opened. No row, or a failure, leaves both counts at 0.
    void readPlaces()
    {
        try {
            counters::setTextQuery(
                m.qryOther, { u" SELECT MF006,MF005 FROM $$CMSMF CMSMF WHERE MF001=:MF001"_s });
            m.qryOther.paramByName(u"MF001"_s).setAsString(sys003);
            m.qryOther.open();
            m.qryOther.first();
            if (m.qryOther.isEmpty())
                return;
            const QString amounts = m.qryOther.fieldByName(u"MF006"_s).asString();
            const QString costs = m.qryOther.fieldByName(u"MF005"_s).asString();
            const int a = amounts.isEmpty() ? 0 : plat::strToInt(amounts);
            const int u = costs.isEmpty() ? 0 : plat::strToInt(costs);
            // Assigned after both conversions, so that a failing second one does not leave one
            // count set and the other at 0.
            amountPlaces = a;
            costPlaces = u;
        } catch (const std::exception &) {
            counters::closeQuietly(m.qryOther); // no places known: whole amounts
        }
    }

    // Composes a statement on qryCounter with the audit values of an update.
    void compose(const QStringList &lines)
    {
        // Replaces the statement on the one shared query, so values still needed from the previous
        // result must be copied before this call.
        counters::setTextQuery(m.qryCounter, lines);
        // Selects and inserts have no MODIFIER parameter and skip this, so the same method serves
        // them. A statement with MODIFIER must have MODI_DATE too.
        if (m.qryCounter.parameters().findParam(u"MODIFIER"_s)) {
            m.qryCounter.paramByName(u"MODIFIER"_s).setAsString(userID);
            m.qryCounter.paramByName(u"MODI_DATE"_s).setAsString(today);
        }
    }
    // Binds the creation columns of an insert; the statement must name all five parameters. FLAG
    // starts at 1, the value to which the update counter also returns after 999.
    void insertAudit()
    {
        m.qryCounter.paramByName(u"COMPANY"_s).setAsString(m.FNowCompanyID);
        m.qryCounter.paramByName(u"CREATOR"_s).setAsString(userID);
        m.qryCounter.paramByName(u"USR_GROUP"_s).setAsString(userGroup);
        m.qryCounter.paramByName(u"CREATE_DATE"_s).setAsString(today);
        m.qryCounter.paramByName(u"FLAG"_s).setAsFloat(1);
    }
    void execute(TADOQuery &query, const QString &name)
    {
        m.TransSqlCommand(name);
        query.execSQL();
    }
    // The overload picks the parameter type: a double binds as float, a QString as text. Both
    // write to qryCounter, so updateHeader, which works on qryPublic, binds its values itself.
    void set(const QString &name, double value) { m.qryCounter.paramByName(name).setAsFloat(value); }
    void set(const QString &name, const QString &value) { m.qryCounter.paramByName(name).setAsString(value); }
    // A value as it comes: the type of the variant decides the parameter's.
    void setVariant(TADOQuery &query, const QString &name, const QVariant &value)
    {
        m.ZTSetAdoParam(query.paramByName(name).first(), value);
    }

    void purchaseReceiptStock();
    void returnStock(const ReturnColumns &c, bool subcontract);
    void purchasePriceHistory();
    void subcontractPriceHistory();
    void updateLine(const Family &f);
    void updateHeader(const Family &f);
};

// Moves the stock cost from the old amounts of the receipt line to the new ones. Old values come
// from the selection, new ones from the inputs, and the item and warehouse totals receive the
// difference. With sys014 other than 2 nothing is written, since costed then stays false and the
// method ends before the warehouse step.
void KeyInCall::purchaseReceiptStock()
{
    if (text(u"MB019"_s) != u"Y"_s)
        return;
    const bool carried = sys014 == u"2"_s;
    const QString item = text(u"TH004"_s);
    const QString unit = text(u"TH008"_s);
    const QString warehouse = text(u"TH009"_s);
    const QString stockUnit = text(u"MB004"_s);
    const QString currency = text(u"TG007"_s);
    const QString taxKind = text(u"TG010"_s);
    const double quantity = number(u"TH015"_s);
    const double rate = number(u"TG008"_s);
    const double taxRate = number(u"TG030"_s);

    bool costed = false; // the receiving warehouse carries cost
    if (carried) {
        compose({ u" SELECT * FROM $$CMSMC CMSMC WHERE MC001=:MC001 AND MC004='1' "_s });
        set(u"MC001"_s, warehouse);
        m.qryCounter.open();
        costed = m.qryCounter.recordCount() != 0;
        m.qryCounter.close();
    }

    double oldLocal = 0, newLocal = 0;
    const bool local = text(u"TH044"_s) == u"Y"_s;
    if (local) {
        // The new amount uses inputs 6 and 7, which updateLine writes to TH019 and TH020; TH055,
        // TH052 and the rate are not re-keyed. With rate 30, no decimals, TH019 100, TH020 10 and
        // the rest 0, the old amount is 2700; inputs 110 and 10 make the new one 3000.
        const double discount = number(u"TH055"_s), extra = number(u"TH052"_s);
        oldLocal
            = RoundDec(amountPlaces, (number(u"TH019"_s) - number(u"TH020"_s) - discount) * rate + extra);
        newLocal = RoundDec(amountPlaces, ((input(6) - input(7)) - discount) * rate + extra);
    }

    // Stays as it is when the document already uses the stock unit; otherwise element 0 of the
    // UnitConvert result replaces it.
    double q0 = quantity;
    if (unit != stockUnit)
        q0 = counters::variantNumber(counters::element(m.UnitConvert(item, quantity, unit, QString()), 0));
    const double q = counters::variantNumber(m.QtyDtoS(item, q0, 0.0, unit, unit));

    double oldCost = 0, newCost = 0;
    if (local) {
        // Takes element 1 of the Tax result. The currency passed is sys003 and not the document's,
        // because these amounts have already been multiplied by the rate.
        const auto untaxed = [&](double amount) {
            return counters::variantNumber(counters::element(m.Tax(sys003, amount, taxKind, taxRate), 1));
        };
        oldCost = number(u"TH024"_s) + untaxed(oldLocal);
        newCost = untaxed(newLocal) + input(8);
    } else {
        // updateLine writes input 16 to TH047 and input 8 to TH024, so old and new cost add the
        // same two columns. TH047 1000 and TH024 50 give 1050; inputs 1200 and 50 give 1250, and
        // the totals gain 200.
        oldCost = number(u"TH024"_s) + number(u"TH047"_s);
        newCost = input(16) + input(8);
    }
    // A zero quantity gives the unit cost 0 instead of a division by zero. A cost of 1250 for a
    // quantity of 100 with two decimals gives 12.50.
    const double unitCost = q == 0 ? 0 : RoundDec(costPlaces, newCost / q);

    if (costed) {
        // The item's currency, price and tax columns are replaced when quantity and new cost are
        // both nonzero. Otherwise they keep what they hold, and MB065 alone gets its difference.
        if (CompareFloat(quantity, 0) != 0 && CompareFloat(newCost, 0) != 0) {
            // Separate from costPlaces, which belongs to the local currency: MB049 is rounded with
            // this count, MB050 with costPlaces.
            int priceplaces = 0; // of the document currency
            try {
                compose({ u" SELECT MF005 FROM $$CMSMF CMSMF WHERE MF001=:MF001"_s });
                set(u"MF001"_s, currency);
                m.qryCounter.open();
                m.qryCounter.first();
                if (!m.qryCounter.isEmpty()) {
                    const QString places = m.qryCounter.fieldByName(u"MF005"_s).asString();
                    priceplaces = places.isEmpty() ? 0 : plat::strToInt(places);
                }
                m.qryCounter.close();
            } catch (const std::exception &) {
                // Handled here, so a failed lookup does not reach the catch in KEYINMONEY and the
                // call goes on.
                counters::closeQuietly(m.qryCounter); // whole prices
                priceplaces = 0;
            }
            double documentPrice = input(5);
            // The rate is applied to a foreign currency alone, so a rate stored on a document in
            // local currency has no effect on the price.
            double localPrice = currency != sys003 ? input(5) * rate : input(5);
            const QString priceUnit = counters::variantText(in[12]);
            // Brings a price per price unit to a price per stock unit. With MD003 1 and MD004 12,
            // a price of 120 becomes 10.
            if (priceUnit != stockUnit) {
                double f3 = 1, f4 = 1;
                // With an empty price unit the selection was built without MD003 and MD004, so
                // they must not be read and both factors stay 1. They also stay 1 when the join
                // found no INVMD row, which leaves the price unchanged.
                if (!priceUnit.isEmpty()) {
                    if (!m.qryOther.fieldByName(u"MD003"_s).isNull())
                        f3 = number(u"MD003"_s);
                    if (!m.qryOther.fieldByName(u"MD004"_s).isNull())
                        f4 = number(u"MD004"_s);
                }
                if (f4 == 0) { // no factor to divide by: no price
                    documentPrice = 0;
                    localPrice = 0;
                } else {
                    documentPrice = documentPrice * f3 / f4;
                    localPrice = localPrice * f3 / f4;
                }
            }
            compose({ u" UPDATE $$INVMB SET "_s + bump
                    + u" , MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE,MB048=:MB048,MB049=:MB049, MB050=:MB050,MB065=MB065+(:MB065),MB102=:MB102 "_s,
                u" WHERE MB001=:MB001 "_s });
            set(u"MB048"_s, currency);
            set(u"MB049"_s, RoundDec(priceplaces, documentPrice));
            set(u"MB050"_s, RoundDec(costPlaces, localPrice));
            set(u"MB065"_s, newCost - oldCost);
            set(u"MB102"_s, taxKind == u"1"_s ? u"Y"_s : u"N"_s);
            set(u"MB001"_s, item);
        } else {
            compose({ u" UPDATE $$INVMB SET "_s + bump
                + u" ,MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE,MB065=MB065+(:MB065) WHERE MB001=:MB001 "_s });
            set(u"MB065"_s, newCost - oldCost);
            set(u"MB001"_s, item);
        }
        execute(m.qryCounter, u"qryCounter"_s);
    }
    if (!carried)
        return;

    // Runs for a warehouse that carries no cost too: costed governs the item's row alone.
    compose({ u" UPDATE $$INVMC SET "_s + bump
        + u" ,MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE,MC008=MC008+:MC008 WHERE MC001=:MC001 AND MC002=:MC002 "_s });
    set(u"MC008"_s, newCost - oldCost);
    set(u"MC001"_s, item);
    set(u"MC002"_s, warehouse);
    execute(m.qryCounter, u"qryCounter"_s);

    // The row of this receipt line gets the new values themselves, where the two totals before it
    // got the difference.
    compose({ u" UPDATE $$INVLA SET "_s + bump
            + u" ,MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE,LA012=:LA012,LA013=:LA013,LA017=:LA017 "_s,
        u" WHERE LA006=:LA006 AND LA007=:LA007 AND LA008=:LA008 "_s });
    set(u"LA012"_s, unitCost);
    set(u"LA013"_s, newCost);
    set(u"LA017"_s, newCost);
    set(u"LA006"_s, text(u"TH001"_s));
    set(u"LA007"_s, text(u"TH002"_s));
    set(u"LA008"_s, text(u"TH003"_s));
    execute(m.qryCounter, u"qryCounter"_s);
}

// Re-costs the stock for a returned line, with c naming the columns of the return kind. A return
// takes cost out of stock, so the totals get old minus new, the reverse of a receipt: an amount
// re-keyed from 300 to 350 lowers them by 50.
void KeyInCall::returnStock(const ReturnColumns &c, bool subcontract)
{
    if (text(u"MB019"_s) != u"Y"_s)
        return;
    const QString item = text(c.item);
    const QString unit = text(c.unit);
    const QString warehouse = text(c.warehouse);
    const double stockQuantity = counters::variantNumber(
        counters::element(m.UnitConvert(item, number(c.quantity), unit, QString()), 0));
    // For a purchase return the converted quantity passes through QtyDtoS before it divides the
    // amount; for a subcontract return it divides as it is. Inserted rows take stockQuantity in
    // both cases.
    const double q = subcontract ? stockQuantity
                                 : counters::variantNumber(m.QtyDtoS(item, stockQuantity, 0.0, unit, unit));
    const double oldAmount = number(c.amount);
    const double newAmount = input(16);
    const double unitCost = q == 0 ? 0 : RoundDec(costPlaces, newAmount / q);
    const bool carried = sys014 == u"2"_s;

    // MC004 comes from the warehouse join of the selection. The condition is the one that sets
    // costed for receipts, without a second query.
    if (text(u"MC004"_s) == u"1"_s && carried) {
        compose({ u" UPDATE $$INVMB SET "_s + bump
                + u" ,MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE,MB065=MB065+(:MB065) "_s,
            u" WHERE MB001=:MB001 "_s });
        set(u"MB065"_s, oldAmount - newAmount);
        set(u"MB001"_s, item);
        execute(m.qryCounter, u"qryCounter"_s);
    }
    // A subcontract return can arrive here with a blank warehouse because of its left join. It
    // then gets no INVMC or INVLA row, though the line and header are still updated.
    if (!carried || (subcontract && plat::trim(warehouse).isEmpty()))
        return;

    // MC001 is filled when the selection found a stock row for item and warehouse. Without one the
    // insert has no earlier amount to correct, so it takes the full quantity and the new amount as
    // negatives instead of a difference.
    if (!plat::trim(text(u"MC001"_s)).isEmpty()) {
        compose({ u" UPDATE $$INVMC SET "_s + bump
            + u" ,  MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE,  MC008=MC008+(:MC008) WHERE MC001=:MC001 AND MC002=:MC002 "_s });
        set(u"MC008"_s, oldAmount - newAmount);
        set(u"MC001"_s, item);
        set(u"MC002"_s, warehouse);
    } else {
        compose({ u"INSERT INTO $$INVMC "_s, u" ( COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG, "_s,
            u"   MC001,MC002,MC007,MC008,MC013 )"_s,
            u" VALUES(:COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,:FLAG,"_s,
            u" :MC001,:MC002,:MC007,:MC008,:MC013 )"_s });
        insertAudit();
        set(u"MC001"_s, item);
        set(u"MC002"_s, warehouse);
        set(u"MC007"_s, -stockQuantity);
        set(u"MC008"_s, -newAmount);
        set(u"MC013"_s, text(c.date));
    }
    execute(m.qryCounter, u"qryCounter"_s);

    // Called twice, because each compose brings a new statement whose parameters have to be bound
    // again.
    const auto setKey = [&] {
        set(u"LA006"_s, text(c.key[0]));
        set(u"LA007"_s, text(c.key[1]));
        set(u"LA008"_s, text(c.key[2]));
    };
    compose(
        { u" SELECT * "_s, u" FROM $$INVLA INVLA WHERE LA006=:LA006 AND LA007=:LA007 AND LA008=:LA008 "_s });
    setKey();
    m.qryCounter.open();
    // Remembered before the close, since the next compose takes over the same query.
    const bool found = !m.qryCounter.isEmpty();
    m.qryCounter.close();
    if (found) {
        compose({ u" UPDATE $$INVLA SET "_s + bump
                + u" ,MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE,LA012=:LA012,LA013=:LA013,LA017=:LA017 "_s,
            u" WHERE LA006=:LA006 AND LA007=:LA007 AND LA008=:LA008 "_s });
    } else {
        compose({ u"INSERT INTO $$INVLA "_s, u" ( COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG, "_s,
            u"   LA001,LA004,LA005,LA006,LA007,LA008,LA009,LA010,LA014, "_s,
            u"   LA015,LA016,LA011,LA018,LA019,LA020,LA013,LA017,LA012)"_s,
            u" VALUES(:COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,:FLAG,"_s,
            u"   :LA001,:LA004,:LA005,:LA006,:LA007,:LA008,:LA009,:LA010,:LA014, "_s,
            u"   :LA015,:LA016,:LA011,:LA018,:LA019,:LA020,:LA013,:LA017,:LA012)"_s });
        insertAudit();
        set(u"LA001"_s, item);
        set(u"LA004"_s, text(c.date));
        // set would bind the number as a float; here the parameter is an integer.
        m.qryCounter.paramByName(u"LA005"_s).setAsInteger(-1);
        set(u"LA009"_s, warehouse);
        // Passes the field's own value, because text() would turn a null into an empty text.
        setVariant(m.qryCounter, u"LA010"_s, m.qryOther.fieldByName(u"MA002"_s).value());
        set(u"LA014"_s, u"1"_s);
        set(u"LA015"_s, u"Y"_s);
        setVariant(m.qryCounter, u"LA016"_s, m.qryOther.fieldByName(c.ledgerRef).value());
        set(u"LA011"_s, stockQuantity);
        set(u"LA018"_s, 0.0);
        set(u"LA019"_s, 0.0);
        set(u"LA020"_s, 0.0);
    }
    // Both statements above share the key, the unit cost and the two amount columns, so these are
    // bound once for either branch.
    setKey();
    set(u"LA012"_s, unitCost);
    set(u"LA013"_s, newAmount);
    set(u"LA017"_s, newAmount);
    execute(m.qryCounter, u"qryCounter"_s);
}

// Brings the price row that applied on the receipt day up to date; it changes an existing row and
// adds none. It ends without writing when CMSMQ does not mark the document type with MQ018, when
// the new price is 0 or when no price row applies.
void KeyInCall::purchasePriceHistory()
{
    compose({ u" SELECT *"_s, u" FROM $$CMSMQ CMSMQ WHERE MQ001=:MQ001 "_s, u" AND MQ018='Y' "_s });
    set(u"MQ001"_s, text(u"TG001"_s));
    m.qryCounter.open();
    const bool kept = !m.qryCounter.isEmpty();
    m.qryCounter.close();
    if (!kept || input(5) == 0)
        return;

    const QString day = text(u"TH014"_s);
    // A row applies when it starts on or before the day and has no end or a later one, and the
    // newest start comes first. With open rows starting 20240101 and 20240301, a receipt of
    // 20240315 takes the second. The day is bound twice, against start and end.
    compose({ u" SELECT MB001,MB002,MB003,MB004,MB014,MB009,MB005,MB008,MB010,MB013 "_s,
        u" FROM $$PURMB AS PURMB  "_s,
        u" WHERE MB001=:MB001 AND MB002=:MB002 AND MB003=:MB003 AND MB004=:MB004 "_s,
        u" AND MB014<=:MB014 AND (MB015='' OR MB015>:MB015 )"_s, u" ORDER BY MB014 DESC "_s });
    set(u"MB001"_s, text(u"TH004"_s));
    set(u"MB002"_s, text(u"TG005"_s));
    set(u"MB003"_s, text(u"TG007"_s));
    set(u"MB004"_s, text(u"TH056"_s));
    set(u"MB014"_s, day);
    set(u"MB015"_s, day);
    m.qryCounter.open();
    m.qryCounter.first();
    if (m.qryCounter.isEmpty()) {
        m.qryCounter.close();
        return;
    }
    // Reads the price query, not the selection, so the values must be copied before qryCounter is
    // closed and used again.
    const auto price = [this](const QString &name) {
        const TField &field = m.qryCounter.fieldByName(name);
        return field.isNull() ? QString() : field.asString();
    };
    // Identifies the found row for the update. MB014 here is the row's own start, which can be
    // earlier than the receipt day.
    const QString key[5]
        = { price(u"MB001"_s), price(u"MB002"_s), price(u"MB003"_s), price(u"MB004"_s), price(u"MB014"_s) };
    const QString lastDay = price(u"MB009"_s), firstDay = price(u"MB005"_s), latestDay = price(u"MB008"_s);
    const QString fixed = price(u"MB010"_s), priceTax = price(u"MB013"_s);
    m.qryCounter.close();

    // The day stands in the statement as a literal, its quotes doubled.
    const QString literal = u'\'' + QString(day).replace(u"'"_s, u"''"_s) + u'\'';
    QString assignments;
    // Puts a comma before each column but the first, so that the finished list can stand between
    // other assignments.
    const auto assign = [&](const QString &column) {
        assignments += (assignments.isEmpty() ? u" "_s : u","_s) + column + u'=' + literal;
    };
    bool newPrice = false;
    // The days are compared as texts, which gives date order for yyyyMMdd values. With MB009 and
    // MB008 at 20240310, MB005 filled and the receipt on 20240315, MB009 and MB008 get the new day
    // and MB005 stays.
    if (lastDay < day)
        assign(u"MB009"_s);
    if (firstDay.isEmpty())
        assign(u"MB005"_s);
    // An equal day passes too, so re-keying the latest receipt can replace its price. An MB010
    // other than N keeps the price and moves the date alone.
    if (!(latestDay > day)) {
        assign(u"MB008"_s);
        newPrice = fixed == u"N"_s;
    }
    // newPrice is set together with an assignment to MB008, so an empty list also means that there
    // is no price to write.
    if (assignments.isEmpty())
        return;

    QStringList lines { u" update $$PURMB SET "_s };
    if (newPrice)
        lines.append(u"MB011=:MB011"_s);
    // Places the commas for both forms: price, days and FLAG, or days and FLAG. A missing or
    // doubled comma would make the statement invalid.
    const QString head = newPrice ? QString(u","_s + assignments + u","_s) : QString(assignments + u" ,"_s);
    lines.append(head + bump + u",MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE "_s);
    lines.append(
        u" WHERE MB001=:MB001 AND MB002=:MB002 AND MB003=:MB003 AND MB004=:MB004 AND MB014=:MB014 "_s);
    compose(lines);
    // The parameter MB011 exists just when newPrice put it into the statement. ChangeTax gets the
    // tax mark of the price row along with the receipt's tax kind, currency and tax rate.
    if (newPrice)
        setVariant(m.qryCounter, u"MB011"_s,
            m.ChangeTax(in[5], priceTax, text(u"TG010"_s), text(u"TG007"_s), number(u"TG030"_s)));
    set(u"MB001"_s, key[0]);
    set(u"MB002"_s, key[1]);
    set(u"MB003"_s, key[2]);
    set(u"MB004"_s, key[3]);
    set(u"MB014"_s, key[4]);
    execute(m.qryCounter, u"qryCounter"_s);
}

// Four cases follow from kept (CMSMQ marks the document type) and found (a price row applies).
// Both together update days and price, kept alone inserts a row, found alone updates MA008 and
// MA009, and neither writes nothing. A zero price ends the method just for a marked type, so an
// unmarked one can still update its days.
void KeyInCall::subcontractPriceHistory()
{
    compose({ u"SELECT MQ018 FROM $$CMSMQ CMSMQ WHERE MQ001=:MQ001 AND MQ018='Y' "_s });
    set(u"MQ001"_s, counters::variantText(in[1]));
    m.qryCounter.open();
    const bool kept = !m.qryCounter.isEmpty();
    m.qryCounter.close();
    if (kept && input(5) == 0)
        return;

    const QString day = text(u"TI018"_s);
    compose({ u"SELECT MA012,MA011,MA005,MA007,MA008,MA009,MA001,MA002,MA003,MA004,MA010 "_s,
        u"FROM $$MOCMA MOCMA WHERE MA001=:MA001 AND MA002=:MA002 AND MA003=:MA003 "_s,
        u" AND MA004=:MA004 AND MA010=:MA010 AND MA012<=:MA012 AND (MA013='' OR MA013>:MA013) "_s,
        u" ORDER BY MA012 DESC"_s });
    set(u"MA001"_s, text(u"TI004"_s));
    set(u"MA002"_s, text(u"TI015"_s));
    set(u"MA003"_s, text(u"TH005"_s));
    set(u"MA004"_s, text(u"TI023"_s));
    set(u"MA010"_s, text(u"TH007"_s));
    set(u"MA012"_s, day);
    set(u"MA013"_s, day);
    m.qryCounter.open();
    m.qryCounter.first();
    const bool found = !m.qryCounter.isEmpty();
    const auto price = [this](const QString &name) {
        const TField &field = m.qryCounter.fieldByName(name);
        return field.isNull() ? QString() : field.asString();
    };
    // Stay empty when no row was found; the insert does not use them, and the updates are not
    // reached without a row.
    QString key[6], priceTax, lastDay, firstDay, latestDay;
    if (found) {
        const QString names[6] = { u"MA001"_s, u"MA002"_s, u"MA003"_s, u"MA004"_s, u"MA010"_s, u"MA012"_s };
        for (int i = 0; i < 6; ++i)
            key[i] = price(names[i]);
        priceTax = price(u"MA011"_s);
        lastDay = price(u"MA007"_s);
        firstDay = price(u"MA008"_s);
        latestDay = price(u"MA009"_s);
    }
    // Kept as a variant, so that an unchanged price can be bound again without a detour through
    // text.
    const QVariant storedPrice = found ? m.qryCounter.fieldByName(u"MA005"_s).value() : QVariant();
    m.qryCounter.close();

    // The new row starts on the receipt day and has an empty end, which the search above reads as
    // still open, so a later receipt with the same key finds it.
    if (kept && !found) {
        compose({ u"INSERT INTO $$MOCMA "_s,
            u" ( COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG,MA001,MA002,MA003,MA004,MA005,MA006,MA007,MA008,MA009, "_s,
            u" MA010,MA011,MA012,MA013,MA014,MA015,MA016 )"_s,
            u" VALUES(:COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,:FLAG,:MA001,:MA002,:MA003,:MA004,:MA005,:MA006,:MA007,"_s,
            u" :MA008,:MA009,:MA010,:MA011,:MA012,:MA013,:MA014,:MA015,:MA016 ) "_s });
        insertAudit();
        set(u"MA001"_s, text(u"TI004"_s));
        set(u"MA002"_s, text(u"TI015"_s));
        set(u"MA003"_s, text(u"TH005"_s));
        set(u"MA004"_s, counters::variantText(in[12]));
        setVariant(m.qryCounter, u"MA005"_s, in[5]);
        setVariant(m.qryCounter, u"MA006"_s, in[7]);
        for (const QString &column : { u"MA007"_s, u"MA008"_s, u"MA009"_s, u"MA012"_s })
            set(column, day);
        set(u"MA010"_s, text(u"TH007"_s));
        set(u"MA011"_s, text(u"TH015"_s) == u"1"_s ? u"Y"_s : u"N"_s);
        set(u"MA013"_s, QString());
        set(u"MA014"_s, QString());
        set(u"MA015"_s, u"N"_s);
        set(u"MA016"_s, QString());
        execute(m.qryCounter, u"qryCounter"_s);
        return;
    }
    if (!found)
        return;

    // Days are compared as dates in this method, where purchasePriceHistory compares the texts.
    const TDateTime lineDay = YmdToDate(day);
    const QString where
        = u" WHERE MA001=:MA001 AND MA002=:MA002 AND MA003=:MA003 AND MA004=:MA004 AND MA010=:MA010 AND MA012=:MA012 "_s;
    if (kept) {
        compose({ u" update $$MOCMA SET "_s + bump
                + u",MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE,MA007=:MA007,MA005=:MA005,MA009=:MA009,MA008=:MA008 "_s,
            where });
        // The statement sets MA007 and MA005 in either case, so an earlier receipt has to bind the
        // stored values again to keep them. An MA007 of 20240320 stays with its price for a line
        // of 20240315; with 20240310, or an equal day, the line's day and price go in.
        if (YmdToDate(lastDay) > lineDay) {
            set(u"MA007"_s, lastDay);
            setVariant(m.qryCounter, u"MA005"_s, storedPrice);
        } else {
            set(u"MA007"_s, day);
            setVariant(m.qryCounter, u"MA005"_s,
                m.ChangeTax(in[5], priceTax, text(u"TH015"_s), text(u"TH007"_s), number(u"TH030"_s)));
        }
    } else {
        // For an unmarked document type the statement leaves out the price MA005 and its day
        // MA007, so no value may be bound for them in this branch.
        compose({ u" update $$MOCMA SET "_s + bump
                + u",MODIFIER=:MODIFIER,MODI_DATE=:MODI_DATE,MA009=:MA009,MA008=:MA008 "_s,
            where });
    }
    set(u"MA009"_s, YmdToDate(latestDay) >= lineDay ? latestDay : day);
    set(u"MA008"_s, firstDay.isEmpty() ? day : firstDay);
    const QString names[6] = { u"MA001"_s, u"MA002"_s, u"MA003"_s, u"MA004"_s, u"MA010"_s, u"MA012"_s };
    // The key is that of the row found, including its start MA012; binding the receipt day there
    // would miss a row that started earlier.
    for (int i = 0; i < 6; ++i)
        set(names[i], key[i]);
    execute(m.qryCounter, u"qryCounter"_s);
}

// Writes the new values over the old ones in the line. The old ones stay available to updateHeader
// in the selection on qryOther, which this method leaves alone by working on qryCounter.
void KeyInCall::updateLine(const Family &f)
{
    compose(f.lineUpdate);
    for (const Column &column : f.columns) {
        const QString name = QString::fromUtf16(column.line);
        // Inputs 9 to 12 are texts in the signature of KEYINMONEY and are bound as texts; for the
        // others the type of the variant counts, so a raw value keeps the type the caller sent.
        if (column.input >= 9 && column.input <= 12)
            set(name, in[column.input].toString()); // the texts
        else
            setVariant(m.qryCounter, name, in[column.input]);
    }
    for (int i = 0; i < 3; ++i)
        set(f.lineKey[i], counters::variantText(in[i + 1]));
    execute(m.qryCounter, u"qryCounter"_s);
}

// Adds to the document's header what the line gained. It works on qryPublic, so compose, which is
// tied to qryCounter, cannot fill the audit values and they are set here.
void KeyInCall::updateHeader(const Family &f)
{
    counters::setTextQuery(m.qryPublic, f.headerUpdate);
    m.qryPublic.paramByName(u"MODIFIER"_s).setAsString(userID);
    m.qryPublic.paramByName(u"MODI_DATE"_s).setAsString(today);
    for (const Column &column : f.columns) {
        // A column without a header sum, such as TH018, changes the line alone.
        if (!column.header)
            continue;
        // The old value is that of the open selection, read before updateLine wrote; opening
        // qryOther again in between would give the new value and lose the difference. With TH019
        // at 200 and input 6 at 250, TG017 gains 50.
        const double old = number(QString::fromUtf16(column.line));
        m.qryPublic.paramByName(QString::fromUtf16(column.header)).setAsFloat(input(column.input) - old);
    }
    // in[1] and in[2] name the document; in[3], the line's own part of the key, is not needed.
    for (int i = 0; i < 2; ++i)
        m.qryPublic.paramByName(f.headerKey[i]).setAsString(counters::variantText(in[i + 1]));
    execute(m.qryPublic, u"qrypublic"_s);
}

} // namespace

// Reads the company values, then the line with its old values into qryOther, and runs the writing
// steps in one transaction while qryOther stays on that row. N means that a key part is empty or
// that reading the line or writing failed. Y does not prove a change: an unknown document kind and
// a line outside the conditions of the selection also answer Y.
QVariant TdmCounter::KEYINMONEY(const QString &xInput13, const QString &xInput1, const QString &xInput2,
    const QString &xInput3, const QVariant &xInput4, const QVariant &xInput5, const QVariant &xInput6,
    const QVariant &xInput7, const QVariant &xInput8, const QString &xInput9, const QString &xInput10,
    const QString &xInput11, const QString &xInput12, const QString &xUSERGROUP, const QString &xUserID,
    double xInput14, double xInput15, double xInput16, double xInput17)
{
    if (xInput1.isEmpty() || xInput2.isEmpty() || xInput3.isEmpty())
        return u"N"_s;
    // The inputs by their number N of xInputN (0 and 13 unused).
    const QVariant in[18] = { QVariant(), xInput1, xInput2, xInput3, xInput4, xInput5, xInput6, xInput7,
        xInput8, xInput9, xInput10, xInput11, xInput12, QVariant(), xInput14, xInput15, xInput16, xInput17 };
    KeyInCall call(*this, xInput13, in, xUSERGROUP, xUserID);
    call.sys003 = GetSystemValue(u"Sys003"_s);
    // sys011 and sys013 become the month limit and the day limit of the selection.
    const QString sys011 = GetSystemValue(u"Sys011"_s);
    const QString sys013 = GetSystemValue(u"Sys013"_s);
    call.sys014 = GetSystemValue(u"Sys014"_s);
    // The currency code is bound as a value, never spliced into the statement.
    call.readPlaces();

    const Family *family = nullptr;
    for (const Family &f : families())
        if (f.code == xInput13)
            family = &f;
    if (!family)
        return u"Y"_s;

    try {
        // The purchase receipt is the one selection with an INVMD join, so for other kinds, and
        // for an empty price unit, MD002 is not bound.
        const bool withUnit = xInput13 == u"1"_s && !xInput12.isEmpty();
        counters::setTextQuery(qryOther, selectionLines(xInput13, withUnit));
        for (int i = 0; i < 3; ++i)
            qryOther.paramByName(family->lineKey[i]).setAsString(counters::variantText(in[i + 1]));
        // The selections name their limits after the date column with A or B added, for example
        // TH014A and TH014B, so both names can be built from it.
        const QString date = dateColumn(xInput13);
        qryOther.paramByName(date + u'A').setAsString(sys011);
        qryOther.paramByName(date + u'B').setAsString(sys013);
        if (withUnit)
            qryOther.paramByName(u"MD002"_s).setAsString(xInput12);
        qryOther.open();
        qryOther.first();
    } catch (const std::exception &e) {
        // No transaction has begun at this point, so there is nothing to roll back.
        counters::closeQuietly(qryOther);
        WriteToAlertFile(u"CounterS"_s, family->selectionTag + plat::errorText(e));
        return u"N"_s;
    }
    if (qryOther.isEmpty())
        return u"Y"_s;

    // Optional, because starting the transaction can itself fail; the catch then finds it empty
    // and skips the rollback.
    std::optional<plat::db::Transaction> transaction;
    try {
        transaction.emplace(dbCounter);
        // Every row of the selection is the one keyed line (the bill join may
        // repeat it): its stock and price steps run once, on the first row.
        if (xInput13 == u"1"_s) {
            call.purchaseReceiptStock();
            call.purchasePriceHistory();
        } else if (xInput13 == u"2"_s) {
            call.subcontractPriceHistory();
        } else if (xInput13 == u"3"_s) {
            call.returnStock(purchaseReturn, false);
        } else if (xInput13 == u"4"_s) {
            call.returnStock(subcontractReturn, true);
        }
        // Reached for each kind of document. The asset document, code 5, has no branch above and
        // starts its writing here.
        call.updateLine(*family);
        call.updateHeader(*family);
        // Comes last, so an exception in an earlier step leaves the stock, price, line and header
        // changes uncommitted together.
        transaction->commit();
    } catch (const std::exception &e) {
        // The failing step may have left the shared query open, so it is closed before the
        // rollback.
        counters::closeQuietly(qryCounter);
        WriteToAlertFile(u"CounterS"_s, family->writingTag + plat::errorText(e));
        if (transaction)
            transaction->rollback(); // nothing of the call stays
        return u"N"_s;
    }
    return u"Y"_s;
}
