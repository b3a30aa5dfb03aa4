/*
 * Updates receipt lines (PURTH) when a payable voucher settles them or when an inspection is
 * confirmed or taken back. The voucher path hands everything to the shared settleLines. The
 * inspection path reads the line with its header on Query1, works out the accepted quantity, the
 * amount, the tax split and, in mode 3, the packages, then writes them in one update through
 * Query2. Quantity and unit arithmetic that depends on the mode is asked of the data module, so
 * those modes need DataModule to be set.
 */
#include "core/NumberUtils.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/purchase/PurchaseUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

// A counter of the data module for [company, database]; element 0 of an array.
double receiptLineCounter(
    const TBaseUpdateUnit &xUnit, const QString &xName, const QVariantList &xValues, const QString &xDatabase)
{
    // A returned 0 would be taken for a real quantity and written to the line, so a missing module
    // ends in an exception.
    if (!xUnit.DataModule)
        throw plat::Error(u"Counter module not available"_s);
    const QVariant answer
        = xUnit.DataModule->GetCounter(xName, QVariant(xValues), QVariantList { xUnit.FCOMPANY, xDatabase });
    // The answer may be a list or a single value. An empty list, or a value that is not a number,
    // gives 0.
    return answer.typeId() == QMetaType::QVariantList ? answer.toList().value(0).toDouble()
                                                      : answer.toDouble();
}

} // namespace

bool TUpdatePURTH::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNACPI02"_s))
        result = UpdateForPayableVoucher(xQrySource);
    else if (IsTxn(u"TXNQMSI07"_s))
        result = UpdateForInspection(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Supplies the names settleLines needs for PURTH and returns its result unchanged; an exception is
// turned into FailLine's result.
bool TUpdatePURTH::UpdateForPayableVoucher(plat::db::Query &xQrySource)
{
    try {
        return lineUpdaters::settleLines(*this, xQrySource,
            { u"PURTH"_s, u"TH"_s, u"TH031"_s, u"TH030"_s, { u"TH039"_s, u"TH040"_s, u"TH041"_s },
                u"ACPTB"_s });
    } catch (const std::exception &e) {
        return FailLine(u"PURTH"_s, 203, e);
    }
}

bool TUpdatePURTH::UpdateForInspection(plat::db::Query &xQrySource)
{
    // Names the step in progress for FailLine. It is set before each counter call and put back
    // afterwards, so a new step that can fail needs the same care.
    int failLine = 436;
    try {
        const QString type = lineUpdaters::text(xQrySource, u"TA001"_s);
        const QString code = lineUpdaters::text(xQrySource, u"TA002"_s);
        const QString seq = lineUpdaters::text(xQrySource, u"TA003"_s);
        StartMsg(u"PURTH"_s, type + u' ' + code + u' ' + seq);
        const QVariantList other = FOtherVar.toList();
        const QString database = other.value(1).toString();
        const QString mode = other.value(2).toString();
        const QString localCurrency = other.value(3).toString();
        QStringList select;
        // The inner join brings currency, rate and tax columns from the header. The left join
        // keeps a line whose item has no INVMB row.
        if (SQLType == dtMSSQL)
            select << u" select PURTH.*,TG007,TG030,TG010,TG008,MB090  from $$PURTH PURTH INNER JOIN $$PURTG "
                      u"PURTG "
                      u"ON TH001=TG001 and TH002=TG002  LEFT JOIN $$INVMB INVMB ON MB001=TH004 "_s
                   << u" where TH001=:TH001 and TH002=:TH002 and TH003=:TH003 "_s;
        const std::optional<lineUpdaters::InspectedLine> receipt = lineUpdaters::openInspectedLine(*this,
            select, { { u"TH001"_s, type }, { u"TH002"_s, code }, { u"TH003"_s, seq } }, u"TG007"_s,
            localCurrency);
        // Without a line there is nothing to update, and the call still succeeds.
        if (!receipt) {
            Msg[0].clear();
            return true;
        }
        // Both helpers read the current row of Query1, so that query must stay on the line until
        // the update's values are built.
        auto line = [&](const QString &xColumn) { return lineUpdaters::number(Query1, xColumn); };
        auto lineText = [&](const QString &xColumn) { return lineUpdaters::text(Query1, xColumn); };
        const QString &currency = receipt->currency;
        const int receiptDigits = receipt->digits, localDigits = receipt->localDigits;

        // An un-confirm puts the line back to awaiting inspection.
        QString th014;
        // These starting values are what any action other than A writes: quantities, amounts and
        // packages go to 0, TH014 is empty and TH028 is 1.
        double quantity = 0, takenOff = 0, amount = 0, packages = 0, takenOffPackages = 0;
        // TH020 and TH025 start from the row, so taking an inspection back writes them unchanged.
        double takenOffAmount = line(u"TH020"_s);
        QString th025 = lineText(u"TH025"_s), th028 = u"1"_s;
        QVariantList split { 0.0, 0.0, 0.0, 0.0 };
        if (Action == u"A"_s) {
            const QString item = lineText(u"TH004"_s);
            const QString unit = lineText(u"TH008"_s);
            const double inspected = lineUpdaters::number(xQrySource, u"TA008"_s);
            th014 = FConfirmDate;
            // TA008 is the part taken off, despite the variable's name. With TH007 = 100 and TA008
            // = 5, the line accepts 95 in TH015 and TH016 and records 5 in TH017.
            quantity = line(u"TH007"_s) - inspected;
            // Mode 2 does not use plain subtraction: the counter gets the negated TA008 and its
            // answer replaces the quantity.
            if (mode == u"2"_s) {
                failLine = 320;
                quantity = receiptLineCounter(
                    *this, u"QtyAdd"_s, { item, line(u"TH007"_s), -inspected, QString() }, database);
            }
            takenOff = inspected;
            takenOffAmount = lineUpdaters::number(xQrySource, u"TA009"_s);
            th025 = lineUpdaters::text(xQrySource, u"TA010"_s);
            th028 = lineUpdaters::text(xQrySource, u"TA011"_s);
            // The price applies to the accepted quantity as it stands, except in mode 2, where the
            // counter first turns it into the quantity to be priced, using TH008 and TH035.
            double priced = quantity;
            if (mode == u"2"_s) {
                failLine = 345;
                priced = receiptLineCounter(
                    *this, u"QtyDToS"_s, { item, quantity, 0, unit, lineText(u"TH035"_s) }, database);
            }
            failLine = 436;
            // TH019 keeps the amount before the deduction, while the tax split works on what is
            // left after it. With 95 accepted at a price of 2 and TA009 = 10, TH019 is 190 and the
            // split is made from 180.
            amount = RoundDec(receiptDigits, priced * line(u"TH018"_s));
            CalcTaxAmounts({ currency, localCurrency, line(u"TG030"_s), lineText(u"TG010"_s),
                               line(u"TG008"_s), receiptDigits, localDigits, amount - takenOffAmount },
                split);
            // Packages are worked out just in mode 3 and for an item with MB090 filled; otherwise
            // TH050 and TH051 are written as 0.
            if (mode == u"3"_s && !lineText(u"MB090"_s).isEmpty()) {
                failLine = 398;
                const QString packageUnit = lineText(u"TH053"_s);
                // The accepted and the taken-off quantity are converted separately from TH008 to
                // TH053, one for TH050 and one for TH051.
                packages = receiptLineCounter(
                    *this, u"UnitConvert"_s, { item, quantity, unit, packageUnit }, database);
                takenOffPackages = receiptLineCounter(
                    *this, u"UnitConvert"_s, { item, inspected, unit, packageUnit }, database);
            }
            failLine = 436;
        }
        // Query2 does the write for both directions, so confirming and taking back set the same
        // columns. The four split entries go in order to TH045, TH046, TH047 and TH048.
        lineUpdaters::exec(*this, Query2,
            { u"UPDATE $$PURTH SET TH014=:TH014,TH015=:TH015,TH016=:TH016,TH017=:TH017, "_s,
                u"  TH020=:TH020,TH025=:TH025,TH028=:TH028,TH019=:TH019,TH045=:TH045,  "
                u"TH046=:TH046,TH047=:TH047,"
                u"TH048=:TH048,TH050=:TH050,TH051=:TH051,FLAG=:FLAG "_s,
                u" where TH001=:TH001 and TH002=:TH002 and TH003=:TH003"_s },
            { { u"TH014"_s, th014 }, { u"TH015"_s, quantity }, { u"TH016"_s, quantity },
                { u"TH017"_s, takenOff }, { u"TH020"_s, takenOffAmount }, { u"TH025"_s, th025 },
                { u"TH028"_s, th028 }, { u"TH019"_s, amount }, { u"TH045"_s, split.value(0) },
                { u"TH046"_s, split.value(1) }, { u"TH047"_s, split.value(2) },
                { u"TH048"_s, split.value(3) }, { u"TH050"_s, packages }, { u"TH051"_s, takenOffPackages },
                { u"FLAG"_s, NewFlag }, { u"TH001"_s, type }, { u"TH002"_s, code }, { u"TH003"_s, seq } });
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"PURTH"_s, failLine, e);
    }
}
