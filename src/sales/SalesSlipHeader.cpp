// SalesSlipRules: the validators of the header fields and the header operations.
#include "sales/SalesSlipRules.h"
#include "sales/SalesSlipSupport.h"

#include "core/DataSetHelpers.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/IdChecks.h"
#include "core/Messages.h"
#include "core/NowTexts.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QScopeGuard>
#include <utility>

using namespace Qt::StringLiterals;

// Runs before the field takes the new slip type, so the type is read from Sender. The answer for
// the type fills the helper columns first, because later steps and other validators read them
// back: TG001C3 decides the invoice date, TG001C6 whether an offset may be entered, and MQ003C
// where the cursor goes.
void SalesSlipRules::qryMasterTG001Validate(TField &Sender)
{
    // The number was drawn for the previous slip type. It is cleared before the check, so an
    // unknown type or a failed numbering leaves TG002 blank and not with a number of another type.
    Put(u"TG002"_s, QString());
    Put(u"TG001C1"_s, QString());
    const QVariantList answer
        = Check(u"CMSMQ"_s, u"V21"_s, QVariantList { Sender.asString(), u"23"_s, u"28"_s, FUserID });
    if (salesslip::toNumber(answer.value(0)) == 0 && !plat::trim(Sender.asString()).isEmpty())
        Refuse(u"100007"_s);
    // An empty type reaches this point without a refusal and leaves with number and name blank.
    if (salesslip::toNumber(answer.value(0)) == 0)
        return;
    Put(u"TG001C1"_s, answer.value(1).toString());
    Put(u"MQ003C"_s, answer.value(2).toString());
    Put(u"TG001C2"_s, answer.value(15).toString());
    Put(u"TG001C3"_s, answer.value(13).toString());
    Put(u"MQ024C"_s, answer.value(18).toString());
    // Has to follow TG001C3, which SlipTypeInvoiceDate reads: with Y there it answers TG042,
    // otherwise blank.
    Put(u"TG021"_s, SlipTypeInvoiceDate());
    Put(u"TG001C4"_s, answer.value(19).toString());
    Put(u"TG001C5"_s, answer.value(20).toString());
    Put(u"TG001C6"_s, answer.value(16).toString());
    // The answer 4 switches automatic numbering off; other answers switch it on for a non-empty
    // type. The flag outlives this handler, since the validator of TG042 uses it to draw a new
    // number when the date changes.
    MasterAutoSeq
        = plat::trim(answer.value(3).toString()) != u"4" && !plat::trim(Sender.asString()).isEmpty();
    if (MasterAutoSeq) {
        // Today is proposed only when its month is not before Sys(11). If that holds 202403, a day
        // in February 2024 leaves TG042 empty, and the number below is then drawn for today
        // without filling the field.
        if (S(u"TG042"_s).isEmpty() && NowYMD().left(6) >= Sys(11))
            Put(u"TG042"_s, NowYMD());
        // The number is read with the new slip type, which the field takes only after this handler.
        const QString type = plat::trim(Sender.asString());
        QString date = S(u"TG042"_s);
        if (date.isEmpty())
            date = NowYMD();
        QString next;
        if (dm->GetAutoNo(u"COPTG"_s, u"TG001,TG002"_s, QVariantList { type }, date, FDBName, next))
            Put(u"TG002"_s, next);
        // View may be null, so the rules have to work without a screen. The same test guards the
        // other View calls in this file.
        if (View)
            View->FocusField(S(u"MQ003C"_s) == u"28" ? u"TG060"_s : u"TG042"_s);
    }
    IsAutoConfirm = plat::trim(answer.value(11).toString()) == u"Y";
    const QVariantList approval
        = Check(u"ADMMQ"_s, u"V02"_s, QVariantList { u"COPI08"_s, Sender.asString() });
    // A positive count in the approval answer starts TG055 at 0, otherwise it is N.
    Put(u"TG055"_s, salesslip::toNumber(approval.value(0)) > 0 ? u"0"_s : u"N"_s);
}

void SalesSlipRules::qryMasterTG002Validate(TField &Sender)
{
    dm->KeyCheck(&Sender, u"COPTG"_s, u"V03"_s, u"TG001,TG002"_s, u"E"_s, Is3Tier);
}

// The field still holds the old date while this runs, so each step works with the local date;
// S(u"TG042") would give the previous one. The refusals stand before the first Put, so that a bad
// date does not reach the columns derived from it.
void SalesSlipRules::qryMasterTG042Validate(TField &Sender)
{
    const QString date = plat::trim(Sender.asString());
    if (!date.isEmpty() && !IsValidYmd(date)) {
        dm->ShowMessage(LangText(u"日期格式輸入錯誤"_s, u"Date Format Input Error."_s));
        throw plat::Abort();
    }
    // Dates are compared as text from the left. If Sys(11) holds 202403, then 20240229 is below it
    // and refused, while 20240301 is longer with the same start and passes.
    if (!date.isEmpty() && date < Sys(11))
        Refuse(u"100013"_s);
    // The closing date itself is already too late: with 20240331, the date 20240330 passes and
    // 20240331 is refused. TG004C3 was stored by the validator of TG004, which makes the same test
    // when the customer is entered after the date.
    const QString closing = S(u"TG004C3"_s);
    if (!S(u"TG004"_s).isEmpty() && !closing.isEmpty() && date >= closing)
        Refuse(u"100460"_s, { YmdToDisplay(closing) });
    Put(u"TG003"_s, date);
    // A date change draws a new number only on a slip being inserted; an existing slip keeps the
    // number it has. If GetAutoNo fails, the earlier number stays.
    if (!S(u"TG001"_s).isEmpty() && MasterAutoSeq && Inserting()) {
        QString next;
        if (dm->GetAutoNo(u"COPTG"_s, u"TG001,TG002"_s, QVariantList { S(u"TG001"_s) },
                date.isEmpty() ? NowYMD() : date, FDBName, next))
            Put(u"TG002"_s, next);
    }
    // The month is the first six characters, so 20240315 gives 202403. TG021 goes before the slip
    // date when it is filled.
    Put(u"TG038"_s, (S(u"TG021"_s).isEmpty() ? date : S(u"TG021"_s)).left(6));
    if (S(u"TG001C3"_s) == u"Y")
        Put(u"TG021"_s, date);
    // The rate is read for the new date, which the field takes only after this handler.
    if (!S(u"TG011"_s).isEmpty() && !date.isEmpty()) {
        // A rate of 0 counts as not found and leaves TG012 alone. Writing with 15 significant
        // digits keeps binary rounding noise out of the text, so 31.255 stays 31.255.
        const double rate = salesslip::toNumber(Counter(u"ExchangeRate"_s, { S(u"TG011"_s), u"I"_s, date }));
        if (rate != 0)
            Put(u"TG012"_s, QString::number(rate, 'g', 15));
    }
}

// Takes the customer's defaults in two layers: first the customer's own record, then the head
// office's values over some of them. With G_Valid2 off it does nothing; the imports rely on that,
// as they write these columns from their source document.
void SalesSlipRules::qryMasterTG004Validate(TField &Sender)
{
    if (!G_Valid2)
        return;
    const QString code = plat::trim(Sender.asString());
    const QVariantList answer = Check(u"COPMA"_s, u"V02"_s, QVariantList { code });
    if (salesslip::toNumber(answer.value(0)) > 0) {
        const QString closing = plat::trim(answer.value(38).toString());
        // Stored before the test, because the validator of TG042 compares later dates with this
        // column.
        Put(u"TG004C3"_s, closing);
        if (!closing.isEmpty() && S(u"TG042"_s) >= closing)
            Refuse(u"100460"_s, { YmdToDisplay(closing) });
        // Each pair is a column and its position in the answer. An empty or absent answer position
        // blanks its column, so values entered by hand before the customer do not survive.
        const QList<std::pair<QString, int>> defaults { { u"TG004C1"_s, 1 }, { u"TG007"_s, 2 },
            { u"TG005"_s, 3 }, { u"TG006"_s, 4 }, { u"TG011"_s, 5 }, { u"TG016"_s, 6 }, { u"TG017"_s, 7 },
            { u"TG015"_s, 8 }, { u"TG018"_s, 9 }, { u"TG019"_s, 10 }, { u"TG008"_s, 11 }, { u"TG009"_s, 12 },
            { u"TG047"_s, 22 }, { u"TG004C2"_s, 25 }, { u"TG026"_s, 35 }, { u"TG061"_s, 36 },
            { u"MA087C"_s, 37 }, { u"MA089C"_s, 39 }, { u"MA093C"_s, 40 }, { u"MA065C"_s, 41 },
            { u"MA084C"_s, 42 }, { u"MA036C"_s, 43 }, { u"MA097C"_s, 44 }, { u"TG066"_s, 16 },
            { u"TG072"_s, 23 }, { u"MA066C"_s, 45 }, { u"TEL"_s, 28 } };
        for (const auto &[name, at] : defaults)
            Put(name, answer.value(at).toString());
    } else {
        // An unknown code gets a message but is not stopped here. It then falls back to the same
        // defaults as an empty one: currency Sys(3) and 2 for TG016 and TG017.
        if (!code.isEmpty())
            Msg(u"W"_s, u"000004"_s, { Sender.label() });
        Put(u"TG011"_s, Sys(3));
        Put(u"TG016"_s, u"2"_s);
        Put(u"TG017"_s, u"2"_s);
        // Blanking MA084C and MA066C also keeps the head-office step below from running with the
        // flags of the previous customer.
        for (const QString &name : { u"TG004C1"_s, u"TG004C2"_s, u"MA087C"_s, u"MA089C"_s, u"MA065C"_s,
                 u"MA084C"_s, u"MA097C"_s, u"MA066C"_s })
            Put(name, QString());
    }
    // Has to come after the defaults, which would otherwise overwrite it. MA084C with Y replaces
    // the four invoice columns, MA066C with Y replaces TG026; the two flags work independently.
    // When the record of MA065C is not found, the customer's own values stand.
    if (S(u"MA084C"_s) == u"Y" || S(u"MA066C"_s) == u"Y") {
        const QVariantList head = Check(u"COPMA"_s, u"V03"_s, QVariantList { S(u"MA065C"_s) });
        if (salesslip::toNumber(head.value(0)) != 0) {
            if (S(u"MA084C"_s) == u"Y") {
                Put(u"TG007"_s, head.value(2).toString());
                Put(u"TG015"_s, head.value(13).toString());
                Put(u"TG018"_s, head.value(14).toString());
                Put(u"TG019"_s, head.value(15).toString());
            }
            if (S(u"MA066C"_s) == u"Y")
                Put(u"TG026"_s, head.value(11).toString());
        }
    }
}

void SalesSlipRules::qryMasterTG005Validate(TField &Sender)
{
    if (G_Valid2)
        dm->AdvCheck(&Sender, u"CMSME"_s, u"V01"_s, u"TG005C1"_s, QVariant(), u"E"_s, false, Is3Tier);
}

void SalesSlipRules::qryMasterTG010Validate(TField &Sender)
{
    if (G_Valid2)
        dm->AdvCheck(&Sender, u"CMSMB"_s, u"V01"_s, u"TG010C1"_s, QVariant(), u"E"_s, false, Is3Tier);
}

void SalesSlipRules::qryMasterTG035Validate(TField &Sender)
{
    if (G_Valid2)
        dm->AdvCheck(&Sender, u"CMSMV"_s, u"V04"_s, u",,,,TG035C"_s, QVariant(), u"E"_s, false, Is3Tier);
}

void SalesSlipRules::qryMasterTG006Validate(TField &Sender)
{
    if (!G_Valid2)
        return;
    // Cleared first, so that a refused or empty code does not keep the name of the previous one.
    Put(u"TG006C1"_s, QString());
    const QString code = plat::trim(Sender.asString());
    if (!code.isEmpty()
        && !dm->AdvCheck(&Sender, u"CMSMK"_s, u"V01"_s, u"TG006C1"_s,
            QVariantList { code, u"3"_s, QString(), QString() }, u"N"_s, false, Is3Tier))
        Refuse(u"100032"_s);
    if (S(u"TG026"_s).isEmpty() && !code.isEmpty()) {
        // TG026 takes a code that was just checked, so its validator is kept quiet while it is
        // written. Setting the flag back to true is right because this point is reached only with
        // it on, and the guard does so even when a Put throws.
        G_Valid2 = false;
        const auto restore = qScopeGuard([this] { G_Valid2 = true; });
        Put(u"TG026"_s, code);
        // Read back from the row, where AdvCheck has put the name for the code.
        Put(u"TG026C1"_s, M(u"TG006C1"_s).asString());
    }
}

void SalesSlipRules::qryMasterTG026Validate(TField &Sender)
{
    if (!G_Valid2)
        return;
    const QString code = plat::trim(Sender.asString());
    if (!code.isEmpty()
        && !dm->AdvCheck(&Sender, u"CMSMK"_s, u"V01"_s, u"TG026C1"_s,
            QVariantList { code, u"3"_s, u"3"_s, u"3"_s }, u"N"_s, false, Is3Tier))
        Refuse(u"100032"_s);
}

void SalesSlipRules::qryMasterTG011Validate(TField &Sender)
{
    Put(u"TG011C1"_s, QString());
    // Validate_CMSMF and DefaultTG012 read the currency the field takes only after this handler.
    const QString currency = plat::trim(Sender.asString());
    const QVariantList answer = Check(u"CMSMF"_s, u"V01"_s, QVariantList { currency });
    if (salesslip::toNumber(answer.value(0)) > 0) {
        // The name is written only in an editable row, but the lengths below are refreshed in
        // either case, so a slip that is just displayed gets them too.
        if (Editing())
            Put(u"TG011C1"_s, answer.value(1).toString());
        // Answer positions 2 to 5 go to slots 5 to 8. Slots 9 and 10 belong to the own currency
        // and are filled by Validate_CMSMF_Self.
        for (int i = 0; i < 4; ++i)
            NumberLength[5 + i] = int(salesslip::toNumber(answer.value(2 + i)));
    }
    if (!currency.isEmpty() && !S(u"TG042"_s).isEmpty()) {
        const double rate
            = salesslip::toNumber(Counter(u"ExchangeRate"_s, { currency, u"I"_s, S(u"TG042"_s) }));
        if (rate != 0)
            Put(u"TG012"_s, QString::number(rate, 'g', 15));
    }
    if (G_Valid2)
        dm->AdvCheck(&Sender, u"CMSMF"_s, u"V01"_s, QString(), QVariant(), u"E"_s, false, Is3Tier);
}

void SalesSlipRules::qryMasterTG012Validate(TField &Sender)
{
    if (!G_Valid2)
        return;
    // Zero is refused as well as a negative rate, unlike TG044, where zero is a valid value.
    if (salesslip::toNumber(Sender.asString()) <= 0)
        Refuse(u"100006"_s, { Sender.label() });
    UpdateBodyMoneyField();
}

// Serves TG014 and TG016 alike, because the two are checked against each other. The field being
// validated still holds its old value, so that one is read from Sender and the other from the row;
// forKind tells which is which.
void SalesSlipRules::qryMasterTG014Validate(TField &Sender)
{
    if (FIsCopySelf)
        return;
    const bool forKind = Sender.fieldName() == u"TG016";
    const bool numberRules = Sys(26).startsWith(u'1');
    const QString kind = forKind ? plat::trim(Sender.asString()) : S(u"TG016"_s);
    if (numberRules && (kind == u"A" || kind == u"B" || kind == u"C"))
        Refuse(u"100312"_s);
    // For kind 6, TG044 goes to 0 unless TG017 is 1 or 2.
    if (forKind && kind == u"6" && S(u"TG017"_s) != u"1" && S(u"TG017"_s) != u"2")
        Put(u"TG044"_s, u"0"_s);
    const QString invoice = forKind ? S(u"TG014"_s) : plat::trim(Sender.asString());
    // Kind 6 skips the whole number check, as does an empty number or either validation flag being
    // off.
    if (numberRules && G_Valid2 && G_Valid && !invoice.isEmpty() && kind != u"6") {
        const QString form = CheckInvoiceNo(invoice);
        if (form != u"Y") {
            // The answer N and other failures get different messages. A bad number typed into
            // TG014 is stopped, but when the kind is what changed, the kind is accepted and the
            // number that no longer fits is emptied for a new entry.
            Msg(u"E"_s, form == u"N" ? u"100068"_s : u"100044"_s);
            if (!forKind)
                throw plat::Abort();
            Put(u"TG014"_s, QString());
            if (View)
                View->FocusField(u"TG014"_s);
        } else if (!forKind) {
            // Here a hit is the error, while most other AdvCheck calls refuse a miss. The slip's
            // own type and number go along with the invoice number.
            if (dm->AdvCheck(&Sender, u"COPTG"_s, u"V04"_s, QString(),
                    QVariantList { invoice, S(u"TG001"_s), S(u"TG002"_s) }, u"N"_s, false, Is3Tier))
                Refuse(u"100154"_s);
            // The number is looked up for its month and kind only when both leading counts of this
            // answer are positive; otherwise the lookup is passed over.
            const QVariantList tracks = Check(u"TAXMB"_s, u"V06"_s, QVariantList { u"f"_s });
            if (salesslip::toNumber(tracks.value(0)) > 0 && salesslip::toNumber(tracks.value(1)) > 0)
                dm->AdvCheck(&Sender, u"TAXMB"_s, u"V05"_s, QString(),
                    QVariantList { S(u"TG021"_s).left(6), kind, QString(), invoice }, u"E"_s, false, Is3Tier);
        }
    }
    // The new kind is handed over as an argument because the row still has the old one. This runs
    // even with G_Valid2 off, so the locks follow the kind in that case too.
    if (forKind)
        SetTG016State(kind);
}

void SalesSlipRules::qryMasterTG015Validate(TField &Sender)
{
    const QString value = plat::trim(Sender.asString());
    // A wrong number only brings a warning; the entry is kept.
    if (Sys(26).startsWith(u'1') && G_Valid2 && G_Valid && !value.isEmpty() && !CheckBusinessNo(value))
        Msg(u"W"_s, u"100021"_s);
}

void SalesSlipRules::qryMasterTG017Validate(TField &Sender)
{
    const QString kind = plat::trim(Sender.asString());
    // Kinds 3, 4 and 9 set TG044 to 0, the others to Sys(4). This is done even with G_Valid2 off,
    // so code that brings its own TG044 must write it after TG017, as both imports do.
    Put(u"TG044"_s, (kind == u"3" || kind == u"4" || kind == u"9") ? u"0"_s : Sys(4));
    if (G_Valid2)
        UpdateBodyMoneyField();
}

void SalesSlipRules::qryMasterTG021Validate(TField &Sender)
{
    const QString date = plat::trim(Sender.asString());
    if (!date.isEmpty() && !IsValidYmd(date)) {
        dm->ShowMessage(LangText(u"日期格式輸入錯誤"_s, u"Date Format Input Error."_s));
        throw plat::Abort();
    }
    Put(u"TG038"_s, (date.isEmpty() ? S(u"TG042"_s) : date).left(6));
}

void SalesSlipRules::qryMasterTG032Validate(TField &Sender)
{
    if (G_Valid2 && salesslip::toNumber(Sender.asString()) < 0)
        Refuse(u"100012"_s, { Sender.label() });
}

void SalesSlipRules::qryMasterTG034Validate(TField &Sender)
{
    SetTG038State(plat::trim(Sender.asString()));
}

void SalesSlipRules::qryMasterTG039Validate(TField &Sender)
{
    if (!G_Valid || !G_Valid2)
        return;
    if (!dm->AdvCheck(&Sender, u"EPSTF"_s, u"V02"_s, QString(),
            QVariantList { S(u"TG004"_s), S(u"TG010"_s), Sender.asString(), S(u"TG011"_s) }, u"N"_s, false,
            Is3Tier))
        Refuse(u"100173"_s);
}

void SalesSlipRules::qryMasterTG044Validate(TField &Sender)
{
    if (salesslip::toNumber(Sender.asString()) < 0)
        Refuse(u"100012"_s, { Sender.label() });
    UpdateBodyMoneyField();
}

void SalesSlipRules::qryMasterTG047Validate(TField &Sender)
{
    dm->AdvCheck(&Sender, u"CMSNA"_s, u"V01"_s, u"TG047C"_s, QVariantList { u"2"_s, Sender.asString() },
        u"E"_s, false, Is3Tier);
}

// Reads the order number from the row, so it suits the handlers of TG052 and TG053. The handler of
// TG049 makes the same query itself, with the number from Sender. A positive position 0 means
// found; positions 1 to 4 belong to TG050 to TG053.
QVariantList SalesSlipRules::AdvanceReceipt()
{
    return Check(u"ACRTA"_s, u"V07"_s,
        QVariantList { S(u"TG004"_s), S(u"TG004"_s), S(u"TG010"_s), S(u"TG011"_s), S(u"TG048"_s),
            S(u"TG049"_s), S(u"TG017"_s) });
}

void SalesSlipRules::qryMasterTG048Validate(TField &Sender)
{
    (void)Sender;
    CheckTG001C6();
    // The offset bill and amounts stay until the order number is validated again.
    TField &order = M(u"TG049"_s);
    // With its validator in place, emptying TG049 could run the branch that blanks the bill and
    // zeroes the amounts. The guard puts the handler back even when SetField throws.
    const auto handler = std::exchange(order.onValidate, nullptr);
    const auto restore = qScopeGuard([&order, &handler] { order.onValidate = handler; });
    SetField(&order, QString(), true);
}

void SalesSlipRules::qryMasterTG049Validate(TField &Sender)
{
    CheckTG001C6();
    const QVariantList answer = Check(u"ACRTA"_s, u"V07"_s,
        QVariantList { S(u"TG004"_s), S(u"TG004"_s), S(u"TG010"_s), S(u"TG011"_s), S(u"TG048"_s),
            plat::trim(Sender.asString()), S(u"TG017"_s) });
    if (answer.size() <= 1 && !plat::trim(Sender.asString()).isEmpty())
        Refuse(u"100346"_s);
    if (salesslip::toNumber(answer.value(0)) > 0) {
        Put(u"TG050"_s, answer.value(1).toString());
        Put(u"TG051"_s, answer.value(2).toString());
        Put(u"TG052"_s, answer.value(3).toString());
        Put(u"TG053"_s, answer.value(4).toString());
    } else {
        // Without a receipt nothing can be offset, so the bill is blanked and the amounts become
        // 0, not empty.
        Put(u"TG050"_s, QString());
        Put(u"TG051"_s, QString());
        Put(u"TG052"_s, u"0"_s);
        Put(u"TG053"_s, u"0"_s);
    }
}

void SalesSlipRules::qryMasterTG052Validate(TField &Sender)
{
    CheckOffsetAgainstAdvance(Sender, 3, u"100354"_s);
}

void SalesSlipRules::qryMasterTG053Validate(TField &Sender)
{
    CheckOffsetAgainstAdvance(Sender, 4, u"100355"_s);
}

// An offset amount (TG052) or tax (TG053) above what the order's advance receipt
// still holds (its answer at xOpenAt) is refused with xCode.
void SalesSlipRules::CheckOffsetAgainstAdvance(TField &Sender, int xOpenAt, const QString &xCode)
{
    if (!G_Valid2)
        return;
    CheckTG001C6();
    if (S(u"TG048"_s).isEmpty() || S(u"TG049"_s).isEmpty())
        return;
    const QVariantList answer = AdvanceReceipt();
    // The full open amount may be used: with 1000 open, 1000 passes and 1001 is refused. When no
    // receipt is found there is no limit to compare with and the amount passes.
    if (salesslip::toNumber(answer.value(0)) > 0
        && salesslip::toNumber(Sender.asString()) > salesslip::toNumber(answer.value(xOpenAt)))
        Refuse(xCode);
}

void SalesSlipRules::qryMasterTG060Validate(TField &Sender)
{
    if (!G_Valid2)
        return;
    const QString code = plat::trim(Sender.asString());
    if (code.isEmpty()) {
        Put(u"TG060C"_s, QString());
        return;
    }
    const QVariantList answer = Check(u"MTPMB"_s, u"V02"_s, QVariantList { code });
    if (answer.size() <= 1)
        Refuse(u"100007"_s);
    if (salesslip::toNumber(answer.value(0)) > 0) {
        // The record must name the current database, otherwise the code is refused before its
        // values reach the slip.
        if (plat::trim(answer.value(2).toString()) != FDBName)
            Refuse(u"100444"_s);
        Put(u"TG060C"_s, answer.value(4).toString());
        Put(u"TG047"_s, answer.value(5).toString());
        Put(u"TG044"_s, QString::number(salesslip::toNumber(answer.value(6)), 'g', 15));
    }
}

// ----- header operations

void SalesSlipRules::DefaultTG012()
{
    // Works from the row, so TG011 and TG042 must already hold their new values; the validators of
    // those two fields repeat the query with the incoming value instead. A missing currency, date
    // or rate leaves TG012 as it was.
    if (S(u"TG011"_s).isEmpty() || S(u"TG042"_s).isEmpty())
        return;
    const double rate
        = salesslip::toNumber(Counter(u"ExchangeRate"_s, { S(u"TG011"_s), u"I"_s, S(u"TG042"_s) }));
    if (rate != 0)
        Put(u"TG012"_s, QString::number(rate, 'g', 15));
}

void SalesSlipRules::Validate_CMSMF()
{
    const QVariantList answer = Check(u"CMSMF"_s, u"V01"_s, QVariantList { S(u"TG011"_s) });
    if (salesslip::toNumber(answer.value(0)) <= 0)
        return;
    if (Editing())
        Put(u"TG011C1"_s, answer.value(1).toString());
    for (int i = 0; i < 4; ++i)
        NumberLength[5 + i] = int(salesslip::toNumber(answer.value(2 + i)));
}

// Sets the lengths for the own currency, Sys(3), which does not depend on the slip. Only two are
// taken, into slots 9 and 10; an unknown currency leaves them unchanged.
void SalesSlipRules::Validate_CMSMF_Self()
{
    const QVariantList answer = Check(u"CMSMF"_s, u"V01"_s, QVariantList { Sys(3) });
    if (salesslip::toNumber(answer.value(0)) <= 0)
        return;
    NumberLength[9] = int(salesslip::toNumber(answer.value(2)));
    NumberLength[10] = int(salesslip::toNumber(answer.value(3)));
}

void SalesSlipRules::CheckTG001C6()
{
    if (FIsCopySelf || !G_Valid2)
        return;
    // Only N refuses; an empty or other value lets the offset fields be used.
    if (!S(u"TG001"_s).isEmpty() && S(u"TG001C6"_s) == u"N")
        Refuse(u"100345"_s);
}

void SalesSlipRules::SetTG016State(const QString &mValue)
{
    if (FIsCopySelf)
        return;
    // The lock needs Sys(26) to be exactly 2, while the number checks of TG014 look for a leading
    // 1, so the two never apply together.
    const bool locked = Sys(26) == u"2" && plat::trim(mValue) == u"A";
    for (const QString &name : { u"TG021"_s, u"TG014"_s })
        if (TField *field = qryMaster->findField(name)) {
            // Values are emptied only in an editable row, but the read-only state is set either
            // way. Changing from A to another kind therefore unlocks the fields, yet does not
            // bring the emptied values back.
            if (locked && Editing())
                SetField(field, QString(), true);
            field->readOnly = locked;
        }
    if (locked && Editing())
        Put(u"TG030"_s, u"N"_s);
    if (View)
        View->SetInvoiceEditsEnabled(!locked);
}

QString SalesSlipRules::SlipTypeInvoiceDate()
{
    return S(u"TG001C3"_s) == u"Y" ? S(u"TG042"_s) : QString();
}

void SalesSlipRules::SetTG038State(const QString &mValue)
{
    // Other values, the empty one included, leave the present state of TG038 as it is.
    if (mValue != u"Y" && mValue != u"N")
        return;
    if (TField *field = qryMaster->findField(u"TG038"_s))
        field->readOnly = mValue == u"N";
    if (View)
        View->SetFilingMonthEditable(mValue == u"Y");
}
