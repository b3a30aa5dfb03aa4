// The closing bill's header rules: the validators of the header fields and
// their cascades (customer, dates, payment term), the header's lookups and the
// lines generated for a period.
#include "receivables/forms/ACRPI02.h"

#include "controls/EditControls.h"
#include "core/DataSetHelpers.h"
#include "core/DateArith.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/IdChecks.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "receivables/ClosingBill.h"

#include <QScopeGuard>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Expects year, month and day as plain digits: "20240315" gives "202403". Empty text stays empty.
QString yearMonth(const QString &xDate)
{
    return xDate.trimmed().left(6);
}

} // namespace

// ----- helpers

QStringList TfrmACRPI02::Check(const QString &xName, const QString &xItem, const QVariantList &xValues)
{
    QVariant answer;
    GetCheckData(nullptr, xName, xItem, xValues, answer);
    const QVariantList list = answer.toList();
    QStringList columns;
    // Element 0 of the raw answer tells whether something was found, and a missing or non-numeric
    // element converts to 0, so it counts as not found.
    if (list.value(0).toInt() <= 0)
        return columns;
    // The found mark is left out, which shifts the positions by one: value(10) of the returned
    // list is column 11. Code that reads a raw answer such as FCMSNA uses the column number
    // itself.
    for (int i = 1; i < list.size(); ++i)
        columns << list[i].toString().trimmed();
    if (columns.isEmpty())
        columns << QString(); // found, with no column
    return columns;
}

void TfrmACRPI02::Refuse(const QString &xCode, const QVariantList &xArgs)
{
    DSMessage(u"E"_s, xCode, xArgs);
    // The exception carries no message, so the text has to be shown first. Throwing also skips the
    // rest of the calling rule, so dependent fields further down are not written.
    throw plat::Abort();
}

// A field the dataset lacks is skipped silently, so one cascade can serve datasets with different
// calculated fields.
void TfrmACRPI02::PutAny(const QString &xName, const QString &xValue)
{
    TField *field = qryMaster.findField(xName);
    if (!field)
        return;
    const bool readOnly = std::exchange(field->readOnly, false);
    // The guard puts the read-only state back even when the field's rule leaves SetField with an
    // Abort.
    const auto restore = qScopeGuard([&] { field->readOnly = readOnly; });
    SetField(field, xValue, false);
}

void TfrmACRPI02::bindMasterRules()
{
    using Rule = void (TfrmACRPI02::*)(TField &);
    // The rules are called through member pointers on this object, so overrides of the virtual
    // ones, TA007 and TA015, are reached as well.
    const QList<std::pair<QString, Rule>> rules { { u"TA001"_s, &TfrmACRPI02::qryMasterTA001Validate },
        { u"TA002"_s, &TfrmACRPI02::qryMasterTA002Validate },
        { u"TA004"_s, &TfrmACRPI02::qryMasterTA004Validate },
        { u"TA005"_s, &TfrmACRPI02::qryMasterTA005Validate },
        { u"TA006"_s, &TfrmACRPI02::qryMasterTA006Validate },
        { u"TA007"_s, &TfrmACRPI02::qryMasterTA007Validate },
        { u"TA009"_s, &TfrmACRPI02::qryMasterTA009Validate },
        { u"TA010"_s, &TfrmACRPI02::qryMasterTA010Validate },
        { u"TA011"_s, &TfrmACRPI02::qryMasterTA011Validate },
        { u"TA012"_s, &TfrmACRPI02::qryMasterTA012Validate },
        { u"TA014"_s, &TfrmACRPI02::qryMasterTA014Validate },
        { u"TA015"_s, &TfrmACRPI02::qryMasterTA015Validate },
        { u"TA016"_s, &TfrmACRPI02::qryMasterTA016Validate },
        { u"TA017"_s, &TfrmACRPI02::qryMasterTA017Validate },
        { u"TA018"_s, &TfrmACRPI02::qryMasterTA018Validate },
        { u"TA020"_s, &TfrmACRPI02::qryMasterTA020Validate },
        { u"TA021"_s, &TfrmACRPI02::qryMasterTA021Validate },
        { u"TA033"_s, &TfrmACRPI02::qryMasterTA033Validate },
        { u"TA035"_s, &TfrmACRPI02::qryMasterTA035Validate },
        { u"TA038"_s, &TfrmACRPI02::qryMasterTA038Validate },
        { u"TA040"_s, &TfrmACRPI02::qryMasterTA040Validate },
        { u"TA043"_s, &TfrmACRPI02::qryMasterTA043Validate },
        { u"TA046"_s, &TfrmACRPI02::qryMasterTA046Validate },
        { u"TA052"_s, &TfrmACRPI02::qryMasterTA052Validate } };
    for (const auto &[name, rule] : rules)
        if (TField *field = qryMaster.findField(name))
            field->onValidate = [this, rule](TField &f) { (this->*rule)(f); };
    // TA003 gets the date check alone and starts no cascade. Whoever writes it has to bring the
    // payment dates up to date, as the TA038 rule does.
    if (TField *field = qryMaster.findField(u"TA003"_s))
        field->onValidate = [this](TField &f) { DateFieldValidate(f); };
}

// ----- document type, number and date

void TfrmACRPI02::qryMasterTA001Validate(TField &Sender)
{
    const QString type = Sender.asString().trimmed();
    if (type.isEmpty()) {
        PutAny(u"TA001C1"_s, QString());
        return;
    }
    // The lookup in TA001AOpenWinClick passes the same three natures and the same user, so the two
    // argument lists have to stay alike, or the window would offer types this rule refuses.
    const QStringList answer = Check(u"CMSMQ"_s, u"V36"_s, { type, u"61"_s, u"64"_s, u"66"_s, FUserID });
    if (answer.isEmpty())
        Refuse(u"100007"_s);
    PutAny(u"TA001C1"_s, answer.value(0));
    PutAny(u"TA001C2"_s, answer.value(1));
    // A "4" in column 3 leaves the bill number to the user; otherwise it is generated, here and
    // again when TA038 changes on a new bill. An empty generated number leaves TA002 as it is.
    MasterAutoSeq = answer.value(2) != u"4";
    if (MasterAutoSeq) {
        const QString number = GetMasterAutoNo();
        if (!number.isEmpty())
            PutAny(u"TA002"_s, number);
        FocusControl(u"edTA038"_s);
    }
    IsAutoConfirm = answer.value(10) == u"Y";
    IsAutoPrint = answer.value(11) == u"Y";
    const QString nature = answer.value(1);
    SetMyLabel(nature);
    GetAA_BB();
    PutAny(u"TA048"_s, Check(u"ADMMQ"_s, u"V02"_s, { u"ACRI02"_s, type }).isEmpty() ? u"N"_s : u"0"_s);
    // TA052 is open to the user only for nature 66. Both field and control are locked, yet PutAny
    // can still write the field because it lifts the lock for its own write.
    if (TField *flow = qryMaster.findField(u"TA052"_s))
        flow->readOnly = nature != u"66";
    edTA052->SetDisplayOnly(nature != u"66");
    SetTA052State();
}

void TfrmACRPI02::qryMasterTA002Validate(TField &Sender)
{
    KeyCheck(&Sender, u"ACRTA"_s, u"V03"_s, u"TA001,TA002"_s, u"E"_s);
}

void TfrmACRPI02::qryMasterTA038Validate(TField &Sender)
{
    DateFieldValidate(Sender);
    const QString date = Sender.asString().trimmed();
    if (date.isEmpty())
        return;
    const QString month = yearMonth(date);
    // Year and month have fixed width, so comparing the text compares the dates. The month must be
    // later than system value 28 and not earlier than value 27: with "202402" in 28, a bill of
    // 202402 is refused and one of 202403 passes this first test.
    if (month <= GetSysValue(28).trimmed())
        Refuse(u"100449"_s);
    if (month < GetSysValue(27).trimmed())
        Refuse(u"100450"_s);
    // TA003 comes first, because the period TA032 can fall back on it and the payment dates at the
    // end are counted from it.
    PutAny(u"TA003"_s, date);
    PutAny(u"TA016"_s, date);
    // A stored bill keeps its number when its date changes; only a new one with automatic
    // numbering is numbered again.
    if (MyState == msInsert && MasterAutoSeq) {
        const QString number = GetMasterAutoNo();
        if (!number.isEmpty())
            PutAny(u"TA002"_s, number);
    }
    PutAny(u"TA032"_s, yearMonth(MS(u"TA016"_s).isEmpty() ? MS(u"TA003"_s) : MS(u"TA016"_s)));
    WarnClosingDown(date);
    DefaultTA020TA021TA044TA045();
}

// Warns without refusing. It is called from both the date and the customer rule, because either
// may be filled in last. A closing date of "20240331" warns for a bill of that same day or later;
// an empty bill date sorts before it and gives no warning.
void TfrmACRPI02::WarnClosingDown(const QString &xDate)
{
    const QString closed = MS(u"TA004C4"_s);
    if (!closed.isEmpty() && xDate >= closed)
        DSMessage(
            u"W"_s, u"100101"_s, { DateToStrByKind(Glb->DateKind, Glb->DateSymbol, YmdToDate(closed)) });
}

// ----- customer and its data

void TfrmACRPI02::qryMasterTA004Validate(TField &Sender)
{
    QVariant answer;
    const bool found
        = CheckReturn(&Sender, u"COPMA"_s, u"V02"_s, QVariantList { Sender.asString() }, answer, u"W"_s);
    const QVariantList columns = answer.toList();
    // Only these five fields are emptied. The currency, payment term and other values taken from a
    // previous customer stay on the bill.
    if (!found || Sender.asString().trimmed().isEmpty() || columns.isEmpty()) {
        for (const QString &name : { u"TA004C"_s, u"TA007"_s, u"MA065C"_s, u"MA084C"_s, u"MA066C"_s })
            PutAny(name, QString());
        return;
    }
    // The customer's columns in the order their rules expect (the payment dates last but one).
    const QList<std::pair<QString, int>> order { { u"TA004C"_s, 1 }, { u"TA008"_s, 2 }, { u"TA005"_s, 35 },
        { u"TA009"_s, 5 }, { u"TA011"_s, 6 }, { u"TA012"_s, 7 }, { u"TA007"_s, 8 }, { u"TA004C1"_s, 13 },
        { u"TA004C2"_s, 14 }, { u"MA043C"_s, 48 }, { u"TA043"_s, 22 }, { u"TA004C3"_s, 37 },
        { u"TA004C4"_s, 38 }, { u"MA065C"_s, 41 }, { u"MA084C"_s, 42 }, { u"MA066C"_s, 45 } };
    for (const auto &[name, column] : order) {
        const QString value = columns.value(column - 1).toString().trimmed();
        // The two hidden number fields take a value that is no number as 0.
        const bool number = name == u"TA004C1" || name == u"TA004C2";
        PutAny(name, number ? plat::floatToStr(value.toDouble()) : value);
    }
    WarnClosingDown(MS(u"TA038"_s));
    const bool invoice = MS(u"MA084C"_s) == u"Y", collect = MS(u"MA066C"_s) == u"Y";
    if (!invoice && !collect)
        return;
    // MA065C names another customer whose data replace the values just loaded: the full name and
    // tax number when MA084C is "Y", and TA005 when MA066C is "Y". If that customer is not found,
    // the bill keeps its own customer's values.
    const QStringList head = Check(u"COPMA"_s, u"V03"_s, { MS(u"MA065C"_s) });
    if (head.isEmpty())
        return;
    if (invoice) {
        PutAny(u"TA008"_s, head.value(1));
        PutAny(u"TA007"_s, head.value(12));
    }
    if (collect)
        PutAny(u"TA005"_s, head.value(10));
}

void TfrmACRPI02::qryMasterTA005Validate(TField &Sender)
{
    if (!AdvCheck(&Sender, u"CMSMK"_s, u"V01"_s, u"TA005C"_s,
            QVariantList { Sender.asString(), u"3"_s, u"3"_s, u"3"_s }, u"N"_s, false))
        Refuse(u"100032"_s);
}

void TfrmACRPI02::qryMasterTA006Validate(TField &Sender)
{
    AdvCheck(&Sender, u"CMSMB"_s, u"V01"_s, u"TA006C"_s, QVariantList { Sender.asString() }, u"E"_s, false);
}

void TfrmACRPI02::qryMasterTA007Validate(TField &Sender)
{
    const QString number = Sender.asString().trimmed();
    // A number that fails the test is reported but kept, and it is tested only when system value
    // 26 is "1".
    if (!number.isEmpty() && GetSysValue(26).trimmed() == u"1" && !CheckBusinessNo(number))
        DSMessage(u"W"_s, u"100021"_s);
}

void TfrmACRPI02::qryMasterTA009Validate(TField &Sender)
{
    BasCheck(&Sender, u"CMSMF"_s, u"V01"_s, QString(), u"E"_s);
    const QString currency = Sender.asString().trimmed();
    // An empty currency has no rate to take.
    if (currency.isEmpty())
        return;
    Validate_CMSMF();
    // The rate is taken for the bill date TA038. A missing rate converts to 0, which the TA010
    // rule refuses, and that Abort stops the currency change too.
    const QVariant rate = GetCounter(u"ExchangeRate"_s, QVariantList { currency, u"I"_s, MS(u"TA038"_s) });
    PutAny(u"TA010"_s, plat::floatToStr(rate.toDouble()));
}

void TfrmACRPI02::qryMasterTA010Validate(TField &Sender)
{
    if (Sender.asFloat() <= 0)
        Refuse(u"100006"_s, { Sender.label() });
    // The lines' local amounts depend on the rate, so they are split again as soon as it is
    // accepted.
    UpdateBodyMoneyField();
}

// ----- invoice

void TfrmACRPI02::qryMasterTA011Validate(TField &Sender)
{
    const QString kind = Sender.asString().trimmed();
    const QString system = GetSysValue(26).trimmed();
    if (!ClosingBill::InvoiceKindAllowed(system, kind))
        Refuse(u"100312"_s);
    const QString taxKind = MS(u"TA012"_s);
    // Kind 6 is the one without an invoice. Unless the tax kind is 1 or 2, the rate drops to 0,
    // and the TA040 rule then splits the lines again.
    if (kind == u"6" && taxKind != u"1" && taxKind != u"2")
        PutAny(u"TA040"_s, u"0"_s);
    if (system.startsWith(u'1')) {
        const QString number = MS(u"TA015"_s);
        if (number.isEmpty())
            return;
        if (kind != u"6") {
            const QString form = CheckInvoiceNo(number);
            // A number that does not fit is cleared after the message, so the new kind can stand.
            // The TA015 rule works the other way round and refuses the number.
            if (form == u"E" || form == u"N") {
                DSMessage(u"E"_s, form == u"E" ? u"100044"_s : u"100068"_s);
                PutAny(u"TA015"_s, QString());
            }
        }
    }
    SetTA011State(kind);
}

void TfrmACRPI02::qryMasterTA012Validate(TField &Sender)
{
    const QString kind = Sender.asString().trimmed();
    // Zero-rated, exempt and untaxed bills (3, 4 and 9) carry rate 0; the other kinds start from
    // the default rate in system value 4.
    if (kind == u"3" || kind == u"4" || kind == u"9")
        PutAny(u"TA040"_s, u"0"_s);
    else
        PutAny(u"TA040"_s, plat::floatToStr(GetSysValue(4).trimmed().toDouble()));
    // Needed even when the rate stays the same: going from kind 1, tax included, to kind 2, tax
    // added, changes how each amount is split.
    UpdateBodyMoneyField();
}

void TfrmACRPI02::qryMasterTA014Validate(TField &Sender)
{
    const QString mark = Sender.asString().trimmed();
    if (IsEditing(qryMaster) && (mark == u"Y" || mark == u"N"))
        Refuse(u"100842"_s);
}

void TfrmACRPI02::qryMasterTA015Validate(TField &Sender)
{
    const QString number = Sender.asString().trimmed();
    if (number.isEmpty() || MS(u"TA011"_s) == u"6" || !GetSysValue(26).trimmed().startsWith(u'1'))
        return;
    const QStringList holder = Check(u"ACRTA"_s, u"V04"_s, { number });
    // Columns 2 and 3 of the answer identify the bill that holds the number. Finding this very
    // bill is no duplicate, and a real duplicate only warns, while a number of the wrong form is
    // refused below.
    if (!holder.isEmpty() && (holder.value(1) != MS(u"TA001"_s) || holder.value(2) != MS(u"TA002"_s)))
        DSMessage(u"W"_s, u"100020"_s);
    const QString form = CheckInvoiceNo(number);
    if (form == u"E")
        Refuse(u"100044"_s);
    if (form == u"N")
        Refuse(u"100068"_s);
}

void TfrmACRPI02::qryMasterTA016Validate(TField &Sender)
{
    DateFieldValidate(Sender);
    const QString date = Sender.asString().trimmed();
    // Without an invoice date the period follows the bill date: TA003 "20240315" gives TA032
    // "202403".
    PutAny(u"TA032"_s, yearMonth(date.isEmpty() ? MS(u"TA003"_s) : date));
}

void TfrmACRPI02::qryMasterTA017Validate(TField &Sender)
{
    // Takes the new value from Sender and the other part from the header, as the TA018 rule does
    // the other way round. With 1000 and 50, TA018C becomes 1050 whichever was entered last.
    PutAny(u"TA018C"_s, plat::floatToStr(Sender.asFloat() + M(u"TA018"_s).asFloat()));
}

void TfrmACRPI02::qryMasterTA018Validate(TField &Sender)
{
    PutAny(u"TA018C"_s, plat::floatToStr(M(u"TA017"_s).asFloat() + Sender.asFloat()));
}

// ----- payment dates

void TfrmACRPI02::qryMasterTA020Validate(TField &Sender)
{
    DateFieldValidate(Sender);
    // FCheck is off while DefaultTA020TA021TA044TA045 writes its dates. Without that, writing
    // TA020 would recalculate TA021 here in the middle of the run.
    if (!FCheck || MS(u"TA043"_s).isEmpty())
        return;
    // On a stored bill FCMSNA may be empty or belong to another bill's term, so it is read again.
    // On a new bill the answer kept by the last default run is used.
    if (MyState == msEdit) {
        QVariant answer;
        GetCheckData(nullptr, u"CMSNA"_s, u"V01"_s, QVariantList { u"2"_s, MS(u"TA043"_s) }, answer);
        FCMSNA = answer;
    }
    const QVariantList term = FCMSNA.toList();
    if (term.value(0).toInt() <= 0)
        return;
    const auto column = [&term](int xColumn) { return term.value(xColumn).toString().trimmed(); };
    const QString collection = Sender.asString().trimmed();
    // Columns 6 to 9 of the payment term turn the collection date into the cash date.
    const QString cash = ClosingBill::CashDate(
        collection, column(6), column(7).toInt(), column(8).toInt(), column(9).toInt());
    PutAny(u"TA021"_s, cash);
    // A cash date that CMSMP has an entry for is replaced by the one the Calendar counter returns;
    // the value written just before is then overwritten.
    if (!Check(u"CMSMP"_s, u"V01"_s, { u"2"_s, cash }).value(0).isEmpty())
        PutAny(u"TA021"_s, GetCounter(u"Calendar"_s, QVariantList { u"2"_s, cash, 1 }).toString());
}

void TfrmACRPI02::qryMasterTA021Validate(TField &Sender)
{
    DateFieldValidate(Sender);
}

void TfrmACRPI02::qryMasterTA043Validate(TField &Sender)
{
    (void)Sender;
    DefaultTA020TA021TA044TA045();
    // Only an empty term has to clear the name, since the call above fills TA043C for a known one.
    if (MS(u"TA043"_s).isEmpty())
        PutAny(u"TA043C"_s, QString());
}

void TfrmACRPI02::DefaultTA020TA021TA044TA045()
{
    const QString base = ClosingBill::PaymentBaseDate(MS(u"TA003"_s), MS(u"MA043C"_s));
    const QString term = MS(u"TA043"_s);
    const QStringList dates { u"TA020"_s, u"TA021"_s, u"TA044"_s, u"TA045"_s };
    // Without a term the four dates all equal the base date, so a base of "20240331" puts that day
    // into each, and TA046 becomes 0.
    if (term.isEmpty()) {
        FCheck = false;
        for (const QString &name : dates)
            PutAny(name, base);
        PutAny(u"TA046"_s, u"0"_s);
        FCheck = true;
        return;
    }
    QVariant answer;
    GetCheckData(nullptr, u"CMSNA"_s, u"V01"_s, QVariantList { u"2"_s, term }, answer);
    // Kept for the TA020 rule, which needs the term's columns when the user changes the collection
    // date later.
    FCMSNA = answer;
    const QVariantList columns = answer.toList();
    if (columns.value(0).toInt() <= 0)
        Refuse(u"000001"_s, { Label(qryMaster, u"TA043"_s) });
    const auto text = [&columns](int xColumn) { return columns.value(xColumn).toString().trimmed(); };
    const auto number
        = [&columns](int xColumn) { return columns.value(xColumn).toString().trimmed().toDouble(); };
    PutAny(u"TA043C"_s, text(1));
    // The counter reads these by position: the base date, then columns 2 to 13, 15 and 16. Column
    // 14 is left out on purpose of the order and serves TA046 below.
    const QVariantList values { base, text(2), number(3), text(4), text(5), text(6), number(7), text(8),
        text(9), text(10), text(11), number(12), number(13), text(15), text(16) };
    // The explicit QVariant makes the whole list one single argument; without it the braces could
    // pass the fifteen values separately.
    FCMSNAReturn = GetCounter(u"PaymentDay"_s, QVariantList { QVariant(values) });
    const QVariantList result = FCMSNAReturn.toList();
    // An incomplete answer leaves the dates and TA046 as they were.
    if (result.size() < 4)
        return;
    FCheck = false;
    // Switches the TA020 rule's recalculation on again even if one of the writes below is refused.
    const auto restore = qScopeGuard([this] { FCheck = true; });
    // The result's order must match the list above: TA020, TA021, TA044, TA045.
    for (int i = 0; i < dates.size(); ++i)
        PutAny(dates[i], result[i].toString());
    PutAny(u"TA046"_s, text(10) == u"N" ? u"0"_s : plat::floatToStr(number(14)));
}

// ----- other header fields

void TfrmACRPI02::qryMasterTA033Validate(TField &Sender)
{
    if (!AdvCheck(&Sender, u"EPSTF"_s, u"V02"_s, QString(),
            QVariantList { MS(u"TA004"_s), MS(u"TA006"_s), Sender.asString(), MS(u"TA009"_s) }, u"N"_s,
            false))
        Refuse(u"100173"_s);
}

void TfrmACRPI02::qryMasterTA035Validate(TField &Sender)
{
    AdvCheck(&Sender, u"WSCMA"_s, u"V02"_s, u"TA035C"_s, QVariantList { Sender.asString() }, u"E"_s, false);
}

void TfrmACRPI02::qryMasterTA040Validate(TField &Sender)
{
    // Zero is valid here, unlike for the exchange rate, because the untaxed kinds write it.
    if (Sender.asFloat() < 0)
        Refuse(u"100012"_s, { Sender.label() });
    UpdateBodyMoneyField();
}

void TfrmACRPI02::qryMasterTA046Validate(TField &Sender)
{
    if (Sender.asFloat() < 0)
        Refuse(u"100012"_s, { Sender.label() });
}

void TfrmACRPI02::qryMasterTA052Validate(TField &Sender)
{
    const QString flow = Sender.asString().trimmed();
    if (flow.isEmpty()) {
        PutAny(u"TA052C"_s, QString());
        return;
    }
    const QStringList answer = Check(u"MTPMB"_s, u"V02"_s, { flow });
    if (answer.isEmpty())
        Refuse(u"000001"_s, { Sender.label() });
    // A flow is accepted only when column 2 of its answer names the current database.
    if (answer.value(1) != FDBName.trimmed())
        Refuse(u"100444"_s);
    PutAny(u"TA052C"_s, answer.value(3));
}

// ----- lookups

void TfrmACRPI02::TA001AOpenWinClick()
{
    F2WinData(&M(u"TA001"_s), u"CMSMQ"_s, u"W37"_s, QVariantList { u"61"_s, u"64"_s, u"66"_s, FUserID });
}

void TfrmACRPI02::edTA043AOpenWinClick()
{
    F2WinData(&M(u"TA043"_s), u"CMSNA"_s, u"W01"_s, QVariantList { u"2"_s, MS(u"TA043"_s) });
}

void TfrmACRPI02::edTA010AOpenWinClick()
{
    F2WinData(&M(u"TA010"_s), u"CMSMG"_s, u"W02"_s, QVariantList { MS(u"TA009"_s) });
}

void TfrmACRPI02::edTA033AOpenWinClick()
{
    F2WinData(&M(u"TA033"_s), u"EPSTF"_s, u"W02"_s,
        QVariantList { MS(u"TA004"_s), MS(u"TA006"_s), MS(u"TA009"_s) });
}

void TfrmACRPI02::edTA015AOpenWinClick()
{
    const QString number = PickNextInvoiceNo(this);
    if (!number.isEmpty())
        PutAny(u"TA015"_s, number);
}

QString TfrmACRPI02::PickNextInvoiceNo(TfrmBase *xAsker)
{
    // xAsker is the window that opens the lookup, this form or the invoice dialog, but the invoice
    // month, kind and current number come from this form's header in both cases.
    const QVariant chosen = xAsker->F2OpenWin(u"TAXMB"_s, u"W01"_s,
        QVariantList { yearMonth(MS(u"TA016"_s)), MS(u"TA011"_s), QString(), u"0"_s }, MS(u"TA015"_s), false);
    const QVariantList rows = chosen.toList();
    if (!chosen.isValid() || rows.isEmpty())
        return QString();
    const QVariantList row = rows.first().toList();
    // Only the first chosen row counts. Its first two columns go to NextInvoiceNo, which works out
    // the number to offer.
    return ClosingBill::NextInvoiceNo(row.value(0).toString(), row.value(1).toString());
}

// ----- lines of a period

void TfrmACRPI02::btnDetailClick()
{
    if (MS(u"TA045"_s).isEmpty()) {
        ShowMessage(u"終止日期 不可空白!"_s);
        edTA045->setFocus();
        return;
    }
    // Besides the customer's own deliveries this takes those of customers with MA066 "Y" whose
    // MA065 names this customer. Currency, invoice kind, tax kind and flow must equal the
    // header's, since one bill has a single value for each.
    PrepareSQL(&qryUty,
        u" SELECT TH001,TH002,TH003,TH004,TH005,TH006,TH013,TG042,TG004 ,TG014  from   COPTH as COPTH  Left "
        u"join   "
        u"COPTG on TG001=TH001 and TG002=TH002  Left join   COPMA on TG004=MA001  Left join   CMSMQ on "
        u"TG001=MQ001  Where (TG004=:TG004 OR (MA066='Y' AND MA065=:MA065))  and TH027+TH028+TH029=''  and "
        u"TG034='N'   and TG011=:TG011 and TG016=:TG016 and TG017=:TG017 and TH020='Y' and TG060=:TG060  and "
        u"MQ003<>'28' AND TG042>=:TG003A AND TG042<=:TG003B ORDER BY TH001,TH002,TH003 "_s);
    // The values follow the order of the parameters in the statement; the customer appears twice
    // because two conditions compare with it.
    RunSQL(&qryUty,
        QVariantList { MS(u"TA004"_s), MS(u"TA004"_s), MS(u"TA009"_s), MS(u"TA011"_s), MS(u"TA012"_s),
            MS(u"TA052"_s), MS(u"TA044"_s), MS(u"TA045"_s) },
        0, true);
    // The keys are copied and the query closed before a line is appended, so the loop below does
    // not depend on qryUty staying open while the line rules run.
    QList<QStringList> rows;
    for (qryUty.first(); !qryUty.eof(); qryUty.next())
        rows << QStringList { qryUty.fieldByName(u"TH001"_s).asString(),
            qryUty.fieldByName(u"TH002"_s).asString(), qryUty.fieldByName(u"TH003"_s).asString() };
    qryUty.close();
    if (IsEditing(qryMaster))
        qryMaster.post();
    // Reopened for editing after the post, because the totals that follow the new lines are
    // written into the header.
    qryMaster.edit();
    for (const QStringList &row : std::as_const(rows)) {
        // A line the user left unfinished is posted first, so that append starts from a settled
        // record.
        if (IsEditing(qryDetail))
            qryDetail.post();
        qryDetail.append();
        // The source keys go from the general to the particular; written in another order, a key
        // already set would be cleared again by the one above it. TB007 comes last because it
        // loads the document.
        PutD(u"TB004"_s, u"1"_s);
        PutD(u"TB005"_s, row[0]);
        PutD(u"TB006"_s, row[1]);
        PutD(u"TB007"_s, row[2]);
        qryDetail.post();
    }
}
