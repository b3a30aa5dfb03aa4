/*
 * Keeps the quantity MF009 of the COPMF row that an order line points at through TD015 and TD028.
 * Action "A" adds the line's quantity and another action subtracts it; an order change adds the
 * new quantity and removes the old one. Both handlers work through addQuantity, which leaves the
 * sum to the "QtyDTos" counter because line and row may use different units.
 */
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/sales/OrderUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateCOPMF::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNCOPI06"_s))
        result = UpdateFromOrder(xQrySource);
    else if (IsTxn(u"TXNCOPI07"_s))
        result = UpdateFromOrderChange(xQrySource);
    return EndUpdate(result, xMsg);
}

// Catches only counter failures, which it alerts itself before returning false; an error from the
// SELECT or the UPDATE goes on to the caller's handler and is reported under that line number. The
// quantity carries its sign, so a negative xQuantity lowers MF009.
bool TUpdateCOPMF::addQuantity(
    plat::db::Query &xRow, const QString &xItem, double xQuantity, const QString &xUnit, int xLine)
{
    const QString mf001 = lineUpdaters::text(xRow, u"TD015"_s), mf002 = lineUpdaters::text(xRow, u"TD028"_s);
    if (!lineUpdaters::open(*this, Query1,
            { u"SELECT * FROM $$COPMF"_s, u" WHERE MF001=:MF001 and MF002=:MF002 and MF003=:MF003"_s },
            { { u"MF001"_s, mf001 }, { u"MF002"_s, mf002 }, { u"MF003"_s, xItem } }))
        return true;
    QVariant total;
    try {
        // Thrown inside the try so that a missing module takes the same alert path as a failing
        // counter.
        if (!DataModule)
            throw plat::Error(u"Counter module not available"_s);
        total = DataModule->GetCounter(u"QtyDTos"_s,
            QVariantList { xItem, xQuantity, lineUpdaters::number(Query1, u"MF009"_s), xUnit,
                lineUpdaters::text(Query1, u"MF010"_s) },
            QVariantList { FCOMPANY, FOtherVar.toList().value(1) });
    } catch (const std::exception &e) {
        AlertLine(u"COPMF"_s, xLine, plat::errorText(e));
        return false;
    }
    OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
    NewFlag = nextFlag(OldFlag);
    // The counter may answer with a list, whose first entry is the new total, or with the plain
    // number. The result replaces MF009, as the old value already went into the call.
    const double mf009
        = total.typeId() == QMetaType::QVariantList ? total.toList().value(0).toDouble() : total.toDouble();
    lineUpdaters::exec(*this, Query1,
        { u"UPDATE $$COPMF SET MF009=:MF009,FLAG=:FLAG "_s, u" WHERE MF001=:MF001 and MF002=:MF002 "_s },
        { { u"MF009"_s, mf009 }, { u"FLAG"_s, NewFlag }, { u"MF001"_s, mf001 }, { u"MF002"_s, mf002 } });
    return true;
}

bool TUpdateCOPMF::UpdateFromOrder(plat::db::Query &xQrySource)
{
    StartMsg(u"COPMF"_s,
        lineUpdaters::text(xQrySource, u"TD015"_s) + u' ' + lineUpdaters::text(xQrySource, u"TD028"_s));
    try {
        const int sign = Action == u"A"_s ? 1 : -1;
        if (!addQuantity(xQrySource, lineUpdaters::text(xQrySource, u"TD004"_s),
                lineUpdaters::number(xQrySource, u"TD008"_s) * sign,
                lineUpdaters::text(xQrySource, u"TD010"_s), 94))
            return false;
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"COPMF"_s, 122, e);
    }
}

// With TF009 at 12 and TF109 at 10 in the same unit, action "A" adds 12 and then takes off 10, a
// net gain of 2; another action does the reverse. Two calls are needed because the change may also
// replace the item or the unit. The second call reads the row again and so builds on the first
// one's total.
bool TUpdateCOPMF::UpdateFromOrderChange(plat::db::Query &xQrySource)
{
    StartMsg(u"COPMF"_s,
        lineUpdaters::text(xQrySource, u"TD015"_s) + u' ' + lineUpdaters::text(xQrySource, u"TD028"_s));
    try {
        // A line the change adds, or one of an order not yet confirmed, has no quantity to move.
        if (xQrySource.fieldByName(u"TD015"_s).isNull() || xQrySource.fieldByName(u"TD028"_s).isNull()
            || lineUpdaters::text(xQrySource, u"TD021"_s) == u"N"_s)
            return true;
        const int sign = Action == u"A"_s ? 1 : -1;
        if (!addQuantity(xQrySource, lineUpdaters::text(xQrySource, u"TF005"_s),
                lineUpdaters::number(xQrySource, u"TF009"_s) * sign,
                lineUpdaters::text(xQrySource, u"TF010"_s), 173))
            return false;
        if (!addQuantity(xQrySource, lineUpdaters::text(xQrySource, u"TF105"_s),
                lineUpdaters::number(xQrySource, u"TF109"_s) * -sign,
                lineUpdaters::text(xQrySource, u"TF110"_s), 226))
            return false;
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"COPMF"_s, 256, e);
    }
}
