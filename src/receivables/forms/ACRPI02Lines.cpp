// The closing bill's lines: their kinds, the source-document windows, the
// line fields' rules and the loading of each kind's source document.
#include "receivables/forms/ACRPI02.h"

#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "core/DataSetHelpers.h"
#include "core/Global.h"
#include "core/NumberUtils.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "receivables/ClosingBill.h"

#include <QHash>
#include <QScopeGuard>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The answer columns of a check, column 1 first (empty when nothing was found).
QStringList columnsOf(const QVariant &xAnswer)
{
    QStringList columns;
    const QVariantList list = xAnswer.toList();
    // Entry 0 of the answer is not a column, so copying starts at 1: an answer {x, "A", "B"} gives
    // {"A", "B"}, and one holding only entry 0 gives an empty list.
    for (int i = 1; i < list.size(); ++i)
        columns << list[i].toString();
    return columns;
}

// Columns are counted from 1. A column past the end, an empty one or text that is no number reads
// as 0, so callers that must tell "nothing found" from zero test the list for emptiness first.
double num(const QStringList &xColumns, int xColumn)
{
    return xColumns.value(xColumn - 1).trimmed().toDouble();
}

// Same counting from 1 as num; a column past the end reads as an empty string.
QString col(const QStringList &xColumns, int xColumn)
{
    return xColumns.value(xColumn - 1).trimmed();
}

// Sets a flag for the scope and puts its former value back on every way out.
class FlagScope {
public:
    FlagScope(bool &xFlag, bool xValue) : m_flag(xFlag), m_saved(xFlag) { m_flag = xValue; }
    ~FlagScope() { m_flag = m_saved; }
    // Copying is barred because a second object would write the saved value back a second time, at
    // the wrong moment.
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    // Held by reference, so the flag must outlive the scope object.
    bool &m_flag;
    bool m_saved;
};

// Field values taken and put back as they were, without their validators.
using Snapshot = QHash<QString, QVariant>;

// Names the dataset does not have are left out of the snapshot, and putBack then leaves them alone
// too.
Snapshot take(TDataSet &xData, const QStringList &xNames)
{
    Snapshot values;
    for (const QString &name : xNames)
        if (TField *field = xData.findField(name))
            values.insert(name, field->value());
    return values;
}

void putBack(TDataSet &xData, const Snapshot &xValues)
{
    for (auto it = xValues.constBegin(); it != xValues.constEnd(); ++it) {
        TField *field = xData.findField(it.key());
        // A field that already holds its old value is not written at all.
        if (!field || field->value() == it.value())
            continue;
        // Read-only is lifted and the validator taken off for this one write. With the validator
        // in place, putting TB009 back would recalculate TB010 and the tax fields, and the result
        // would depend on the hash's unspecified order.
        const bool readOnly = std::exchange(field->readOnly, false);
        auto validate = std::exchange(field->onValidate, nullptr);
        // The guard runs at the end of each pass of the loop, also when setValue throws, so no
        // field is left writable or without its rule.
        const auto restore = qScopeGuard([&] {
            field->readOnly = readOnly;
            field->onValidate = std::move(validate);
        });
        field->setValue(it.value());
    }
}

} // namespace

// Ties each line field to its rule through a table of member pointers; a field the dataset lacks
// is skipped. The rules write other fields with PutD and so set each other off: a new TB004
// empties TB005, which empties TB006, which empties TB007.
void TfrmACRPI02::bindDetailRules()
{
    const QList<std::pair<QString, void (TfrmACRPI02::*)(TField &)>> rules {
        { u"TB004"_s, &TfrmACRPI02::qryDetailTB004Validate },
        { u"TB005"_s, &TfrmACRPI02::qryDetailTB005Validate },
        { u"TB006"_s, &TfrmACRPI02::qryDetailTB006Validate },
        { u"TB007"_s, &TfrmACRPI02::qryDetailTB007Validate },
        { u"TB009"_s, &TfrmACRPI02::qryDetailTB009Validate },
        { u"TB013"_s, &TfrmACRPI02::qryDetailTB013Validate },
        { u"TB015"_s, &TfrmACRPI02::qryDetailTB015Validate },
        { u"TB016"_s, &TfrmACRPI02::qryDetailTB016Validate },
        { u"TB018"_s, &TfrmACRPI02::qryDetailTB018Validate },
        { u"TB020"_s, &TfrmACRPI02::qryDetailTB020Validate },
        { u"TB021"_s, &TfrmACRPI02::qryDetailTB021Validate },
    };
    for (const auto &[name, rule] : rules)
        if (TField *field = qryDetail.findField(name))
            field->onValidate = [this, rule](TField &f) { (this->*rule)(f); };
}

// Switches the amount field's visibility off and on again; it ends up visible even if it was
// hidden before.
void TfrmACRPI02::RepaintAmount()
{
    if (TField *amount = qryDetail.findField(u"TB009"_s)) {
        amount->setVisible(false);
        amount->setVisible(true);
    }
}

// Splits an amount by the bill's currency, the given rate and the given tax kind. The result is in
// the order of TB017, TB018, TB019 and TB020, which DefaultTB017181920 and
// AppendExchangeDifference rely on.
QVariantList TfrmACRPI02::SplitAmount(double xAmount, const QString &xRate, const QString &xTaxKind)
{
    QVariantList result;
    CalcTaxAmounts({ MS(u"TA009"_s), LocalCurrency(), M(u"TA040"_s).asString(), xTaxKind, xRate,
                       NumberLength[6], NumberLength[10], xAmount },
        result);
    return result;
}

void TfrmACRPI02::DefaultTB017181920(const QVariantList &mValue)
{
    // Without this the rules of TB018 and TB020 would answer each write by recalculating TB017 and
    // TB019 from TB009, and the values just given would be lost.
    FlagScope quiet(MoneyFieldValidate, false);
    const QStringList names { u"TB017"_s, u"TB018"_s, u"TB019"_s, u"TB020"_s };
    // A short list fills only the first fields, and an empty one changes nothing.
    for (int i = 0; i < names.size() && i < mValue.size(); ++i)
        PutD(names[i], mValue[i].toDouble());
}

// Both members are overwritten on each call and become empty when the check finds nothing.
void TfrmACRPI02::GetAA_BB()
{
    QVariant answer;
    GetCheckData(
        nullptr, u"AJSMB"_s, u"V03"_s, QVariantList { MS(u"TA001"_s), u"1"_s, MS(u"TA001C2"_s) }, answer);
    const QStringList columns = columnsOf(answer);
    AA = col(columns, 1);
    BB = col(columns, 2);
}

// ----- new lines and moves

void TfrmACRPI02::DefaultDetail()
{
    const bool first = !Body1Clone.active() || Body1Clone.isEmpty();
    TfrmDouble::DefaultDetail();
    // While GF3 is set a new line starts as kind 6 on a bill of nature 64 and as kind 1 otherwise.
    // With GF3 off it takes GTB004, the kind cboTB005GAOpenWinClick stored before opening a window
    // of several documents.
    PutD(u"TB004"_s, GF3 ? (MS(u"TA001C2"_s) == u"64" ? u"6"_s : u"1"_s) : GTB004);
    PutD(u"TB012"_s, u"N"_s);
    PutD(u"TB009"_s, 0.0);
    // The first line starts with 1; later ones repeat the last value that qryDetailTB015Validate
    // accepted.
    PutD(u"TB015"_s, first ? 1.0 : mTB015);
}

void TfrmACRPI02::qryDetailNewRecord()
{
    TfrmDouble::qryDetailNewRecord();
    // Carries the account of the line just left over to the new one. qryDetailBeforeScroll must
    // have stored it, because by now the cursor stands on the new record.
    if (Body1Clone.active() && !Body1Clone.isEmpty() && isEditing())
        PutD(u"TB013"_s, FOldTB013);
}

void TfrmACRPI02::qryDetailBeforeScroll()
{
    if (qryDetail.active() && !qryDetail.isEmpty())
        FOldTB013 = DS(u"TB013"_s);
}

void TfrmACRPI02::qryDetailAfterScroll()
{
    TfrmDouble::qryDetailAfterScroll();
    // Each move to a line starts with the money rules switched on.
    MoneyFieldValidate = true;
    if (!qryDetail.active() || !qryMaster.active())
        return;
    const QString kind = DS(u"TB004"_s);
    SetComponentHint(kind);
    // The read-only states belong to the field objects, not to the record, so they have to be
    // worked out again for each line the cursor reaches.
    if (TField *line = qryDetail.findField(u"TB007"_s))
        line->readOnly = ClosingBill::SourceLineReadOnly(kind, MS(u"TA001C2"_s));
    // The difference can be typed only on kind 9; for document kinds qryDetailTB009Validate works
    // it out.
    if (TField *difference = qryDetail.findField(u"TB010"_s))
        difference->readOnly = kind != u"9";
    if (TField *department = qryDetail.findField(u"TB021"_s))
        department->readOnly = DS(u"TB013C1"_s) == u"N";
    cboTB004G->SetItemIndex(ClosingBill::IndexOfKind(kind));
}

void TfrmACRPI02::grdDetailColEnter(const QString &xFieldName)
{
    // Kind 9 has no source document, and cboTB005GAOpenWinClick has no window for it.
    if (xFieldName.compare(u"TB005"_s, Qt::CaseInsensitive) == 0 && qryDetail.active())
        cboTB005G->setLookupButton(DS(u"TB004"_s) != u"9");
}

// ----- source kinds and windows

void TfrmACRPI02::cboTB004GChange()
{
    if (!isEditing() || !dm || !qryMaster.active() || !qryDetail.active())
        return;
    // The index that comes back may differ from the one picked, so the box is set to it before the
    // kind is derived. TB004C holds the last kind that qryDetailTB004Validate accepted.
    const int index
        = ClosingBill::AllowedKindIndex(MS(u"TA001C2"_s), DS(u"TB004C"_s), cboTB004G->ItemIndex());
    cboTB004G->SetItemIndex(index);
    const QString kind = ClosingBill::KindOfIndex(index);
    if (kind.isEmpty() || kind == DS(u"TB004"_s))
        return;
    // Writing TB004 runs its rule, which aborts when the kind needs the local currency and the
    // bill has another. The box then returns to the kind the line still holds, and the abort
    // travels on.
    try {
        PutD(u"TB004"_s, kind);
    } catch (...) {
        cboTB004G->SetItemIndex(ClosingBill::IndexOfKind(DS(u"TB004"_s)));
        throw;
    }
}

void TfrmACRPI02::qryDetailTB004Validate(TField &Sender)
{
    const QString kind = Sender.asString().trimmed();
    if (TField *difference = qryDetail.findField(u"TB010"_s))
        difference->readOnly = kind != u"9";
    if (TField *line = qryDetail.findField(u"TB007"_s))
        line->readOnly = ClosingBill::SourceLineReadOnly(kind, MS(u"TA001C2"_s));
    // Refused before anything is cleared, so the line keeps its document numbers when the bill's
    // currency does not fit the kind.
    if (ClosingBill::NeedsLocalCurrency(kind) && MS(u"TA009"_s) != LocalCurrency()) {
        DSMessage(u"E"_s, u"100023"_s, { Label(qryMaster, u"TA009"_s) });
        throw plat::Abort();
    }
    // A document number means something only within its kind. Emptying TB005 also empties TB006
    // and TB007 through their rules.
    if (!DS(u"TB005"_s).isEmpty())
        PutD(u"TB005"_s, QString());
    SetComponentHint(kind);
    // Written last, so TB004C records only kinds that passed the check above; cboTB004GChange
    // reads it to decide which choice is allowed.
    PutD(u"TB004C"_s, kind);
}

void TfrmACRPI02::qryDetailTB005Validate(TField &)
{
    // A number belongs to its document type, so a new type drops the old number, and TB006's rule
    // then drops the line number.
    PutD(u"TB006"_s, QString());
}

// Opens the source window that fits the line's kind, the bill's nature and its currency. The field
// list names what the window fills: with TB007 in it single document lines are picked, without it
// whole documents. A kind with no branch, such as 9, opens nothing.
void TfrmACRPI02::cboTB005GAOpenWinClick()
{
    if (!qryDetail.active() || !qryMaster.active())
        return;
    const QString kind = DS(u"TB004"_s);
    const QString nature = MS(u"TA001C2"_s);
    const QString customer = MS(u"TA004"_s);
    const QVariantList slips { customer, customer, MS(u"TA009"_s), MS(u"TA011"_s), MS(u"TA012"_s),
        MS(u"TA052"_s) };
    TField *type = &D(u"TB005"_s);
    // A window of several documents replaces the line being entered.
    const auto multi = [&](const QString &xFields, const QString &xMain, const QString &xItem,
                           const QVariantList &xValues) {
        if (IsEditing(qryDetail))
            qryDetail.cancel();
        F2WinDatas(type, xFields, xMain, xItem, xValues, true, false);
    };
    // This key leads to one window only, for kind 1 on bills of a nature other than 66; in every
    // other case it ends here without opening the ordinary one.
    if (LastKey == 114) {
        if (kind != u"1" || nature == u"66")
            return;
        // With GF3 off, DefaultDetail gives the lines added by the window the kind in GTB004
        // instead of its usual default. GF3 gets its former value back on leaving, while GTB004
        // keeps the kind.
        FlagScope fixed(GF3, false);
        GTB004 = kind;
        multi(u"TB005,TB006"_s, u"COPTG"_s, u"W83"_s, slips);
        return;
    }
    // Kinds 7 and A can be picked only while the bill is in the local currency, matching the check
    // qryDetailTB006Validate makes when a number is typed.
    const bool local = MS(u"TA009"_s) == LocalCurrency();
    if (kind == u"1" && nature == u"66")
        multi(u"TB005,TB006"_s, u"COPTG"_s, u"W03"_s, slips);
    else if (kind == u"1")
        multi(u"TB005,TB006,TB007"_s, u"COPTH"_s, u"W03"_s, slips);
    else if (kind == u"2")
        F2WinDatas(type, u"TB005,TB006,TB007"_s, nature == u"66" ? u"COPTI"_s : u"COPTJ"_s,
            nature == u"66" ? u"W03"_s : u"W01"_s, slips, false, false);
    else if (kind == u"4")
        F2WinDatas(
            type, u"TB005,TB006,TB008"_s, u"ASTTC"_s, u"W03"_s, QVariantList { customer }, false, false);
    else if (kind == u"6")
        F2WinDatas(type, u"TB005,TB006"_s, u"COPTC"_s, u"W12"_s,
            QVariantList { customer, customer, MS(u"TA009"_s), MS(u"TA012"_s) }, false, false);
    else if (kind == u"5")
        F2WinDatas(type, u"TB005,TB006"_s, u"ACRTA"_s, u"W06"_s,
            QVariantList { customer, customer, MS(u"TA006"_s), MS(u"TA009"_s), MS(u"TA012"_s) }, false,
            false);
    else if (kind == u"7" && local) {
        FlagScope fixed(GF3, false);
        GTB004 = kind;
        multi(u"TB005,TB006"_s, u"RMATC"_s, u"03"_s, QVariantList { customer });
    } else if (kind == u"A" && local) {
        FlagScope fixed(GF3, false);
        GTB004 = kind;
        multi(u"TB005,TB006"_s, u"WSCTF"_s, u"W01"_s,
            QVariantList { customer, MS(u"TA035"_s), MS(u"TA011"_s), MS(u"TA012"_s) });
    }
}

void TfrmACRPI02::qryDetailBeforePost()
{
    TfrmDouble::qryDetailBeforePost();
    const QString kind = DS(u"TB004"_s);
    const QString type = DS(u"TB005"_s), number = DS(u"TB006"_s), line = DS(u"TB007"_s);
    // Kind 9 carries no source document, so several such lines on one bill are no duplicates.
    if (kind != u"9") {
        const auto labels = [this](const QStringList &xNames) {
            QStringList text;
            for (const QString &name : xNames)
                text << Label(qryDetail, name);
            return text.join(u'+');
        };
        // With a line number the key is all three fields, so two different lines of one document
        // may stand on the same bill; without one, type and number alone must be unique.
        if (!type.isEmpty() && !number.isEmpty() && !line.isEmpty()
            && CheckDuplicate(&D(u"TB005"_s), u"TB005+TB006+TB007"_s)) {
            DSMessage(u"E"_s, u"100100"_s, { labels({ u"TB005"_s, u"TB006"_s, u"TB007"_s }) });
            throw plat::Abort();
        }
        if (line.isEmpty() && CheckDuplicate(&D(u"TB005"_s), u"TB005+TB006"_s)) {
            DSMessage(u"E"_s, u"100100"_s, { labels({ u"TB005"_s, u"TB006"_s }) });
            throw plat::Abort();
        }
    }
    // A whole document must not already be on another bill line. Prepayments, kind 5, are exempt.
    // A find that is this very line, by bill type, bill number and TB003, passes; otherwise a
    // saved line could not be posted again after a change.
    if (kind != u"5" && !type.isEmpty() && !number.isEmpty() && line.isEmpty()) {
        QVariant answer;
        GetCheckData(nullptr, u"ACRTB"_s, u"V02"_s, QVariantList { type, number }, answer);
        const QStringList found = columnsOf(answer);
        if (!found.isEmpty()
            && !ClosingBill::IsOwnLine(col(found, 1), col(found, 2), col(found, 3), MS(u"TA001"_s),
                MS(u"TA002"_s), DS(u"TB003"_s))) {
            DSMessage(u"E"_s, u"100045"_s, { col(found, 1), col(found, 2), col(found, 3) });
            throw plat::Abort();
        }
    }
}

// ----- line fields

void TfrmACRPI02::qryDetailTB009Validate(TField &Sender)
{
    const QString kind = DS(u"TB004"_s);
    const QString type = DS(u"TB005"_s), number = DS(u"TB006"_s), line = DS(u"TB007"_s);
    const QString customer = MS(u"TA004"_s);
    const double amount = Sender.asFloat();
    const bool taxIncluded = MS(u"TA012"_s) == u"1";
    QVariant answer;
    const auto difference = [this](double xValue) { PutD(u"TB010"_s, xValue); };
    if (kind == u"1" && !type.isEmpty() && !number.isEmpty()) {
        if (!line.isEmpty()) {
            GetCheckData(nullptr, u"COPTH"_s, u"V04"_s,
                QVariantList { type, number, line, customer, customer }, answer);
            const QStringList c = columnsOf(answer);
            // A slip line that is not found gives a difference of 0, whereas a whole slip that is
            // not found gives minus the entered amount.
            difference(c.isEmpty() ? 0 : num(c, 6) - amount);
        } else {
            GetCheckData(
                nullptr, u"COPTG"_s, u"V01"_s, QVariantList { type, number, customer, customer }, answer);
            const QStringList c = columnsOf(answer);
            difference(c.isEmpty() ? -amount : num(c, 6) + (taxIncluded ? num(c, 9) : 0) - amount);
        }
    } else if (kind == u"2" && !type.isEmpty() && !number.isEmpty()) {
        if (!line.isEmpty()) {
            GetCheckData(nullptr, u"COPTJ"_s, u"V03"_s,
                QVariantList { type, number, line, customer, customer }, answer);
            const QStringList c = columnsOf(answer);
            // Returns stand on the bill as negative amounts, so the source is negated first: a
            // source of 200 and an entry of -150 give -200 + 150 = -50.
            difference(c.isEmpty() ? -amount : -num(c, 6) - amount);
        } else {
            GetCheckData(
                nullptr, u"COPTI"_s, u"V02"_s, QVariantList { type, number, customer, customer }, answer);
            const QStringList c = columnsOf(answer);
            difference(c.isEmpty() ? -amount : -num(c, 6) - (taxIncluded ? num(c, 8) : 0) - amount);
        }
    } else if (kind == u"4" && !type.isEmpty() && !number.isEmpty()) {
        // When the document is not found, TB010 keeps the value it had.
        if (GetCheckData(nullptr, u"ASTTC"_s, u"V01"_s, QVariantList { type, number }, answer)) {
            const QStringList c = columnsOf(answer);
            if (!c.isEmpty()) {
                difference(num(c, 5) - amount);
                RepaintAmount();
            }
        }
    } else if (kind == u"7" && !type.isEmpty() && !number.isEmpty()) {
        if (GetCheckData(nullptr, u"RMATC"_s, u"V04"_s, QVariantList { type, number, customer }, answer)) {
            const QStringList c = columnsOf(answer);
            if (!c.isEmpty())
                difference(num(c, 5) - amount);
        }
    } else if (kind == u"5") {
        // Keeps the rules that ask G_Valid, those of TB007 and TB021, quiet during the lookup and
        // the split.
        FlagScope hold(G_Valid, false);
        const bool found = GetCheckData(&D(u"TB006"_s), u"ACRTA"_s, u"V08"_s,
            QVariantList { customer, customer, MS(u"TA006"_s), MS(u"TA009"_s), MS(u"TA012"_s), type, number },
            answer);
        const QStringList c = columnsOf(answer);
        // Unlike the other kinds, a prepayment that cannot be found refuses the amount altogether,
        // and DoMyTax is not reached.
        if (!found) {
            DSMessage(u"E"_s, u"100061"_s, { QString() });
            throw plat::Abort();
        }
        // Dropping entry 0 gives the same column numbering as columnsOf.
        if (!c.isEmpty())
            PrepaymentSplit(answer.toList().mid(1));
    }
    DoMyTax();
}

// Fills TB017 to TB020 for a prepayment line. TB009 must already hold the new amount, because it
// is read here and not passed in.
void TfrmACRPI02::PrepaymentSplit(const QVariantList &xAnswer)
{
    QStringList c;
    for (const QVariant &value : xAnswer)
        c << value.toString();
    const double amount = D(u"TB009"_s).asFloat();
    // Prepayments are offset as negatives. With columns 7 and 8 at 100 and 5 and tax included, own
    // is -105; an amount of -105 takes the document's own figures negated, -100 and -5, so no
    // rounding difference arises. An amount of -50 is split afresh at the prepayment's rate in
    // column 11.
    const double own = MS(u"TA012"_s) == u"1" ? -(num(c, 7) + num(c, 8)) : -num(c, 7);
    QVariantList values;
    if (CompareFloat(own, amount) == 0)
        values = { -num(c, 7), -num(c, 8), -num(c, 9), -num(c, 10) };
    else
        values = SplitAmount(amount, col(c, 11), MS(u"TA012"_s));
    if (!values.isEmpty())
        DefaultTB017181920(values);
}

// Loads the account's name and its department flag, and clears the department, which was chosen
// for the previous account. Callers that want a department must therefore set TB021 after TB013.
void TfrmACRPI02::qryDetailTB013Validate(TField &Sender)
{
    const QString account = Sender.asString().trimmed();
    // An empty account opens the department field and marks it as allowed, but does not end the
    // rule: the lookup below still runs.
    if (account.isEmpty()) {
        PutD(u"TB021"_s, QString());
        PutD(u"TB021C"_s, QString());
        PutD(u"TB013C1"_s, u"Y"_s);
        D(u"TB021"_s).readOnly = false;
    }
    QVariant answer;
    if (!GetCheckData(&Sender, u"ACTMA"_s, u"V01"_s, QVariantList { account }, answer)) {
        DSMessage(u"E"_s, u"100009"_s, { QString() });
        G_Valid = true;
        throw plat::Abort();
    }
    const QStringList c = columnsOf(answer);
    if (!c.isEmpty()) {
        PutD(u"TB013C"_s, col(c, 1));
        PutD(u"TB013C1"_s, col(c, 2));
    } else
        PutD(u"TB013C"_s, QString());
    PutD(u"TB021"_s, QString());
    PutD(u"TB021C"_s, QString());
    // Only a flag of Y lets a department be entered; an empty flag locks the field just as N does.
    D(u"TB021"_s).readOnly = DS(u"TB013C1"_s) != u"Y";
    // Set to true outright, not to its former value, so a caller's FlagScope hold on G_Valid is
    // over from here on, until that scope ends and restores its own saved value.
    G_Valid = true;
}

void TfrmACRPI02::qryDetailTB021Validate(TField &Sender)
{
    if (!G_Valid)
        return;
    // Shuts out a nested run of this rule and of TB007's while the lookups go on. The guard
    // switches G_Valid on again on every way out, including the aborts.
    G_Valid = false;
    const auto done = qScopeGuard([this] { G_Valid = true; });
    const QString department = Sender.asString().trimmed();
    if (department.isEmpty()) {
        PutD(u"TB021C"_s, QString());
        return;
    }
    QVariant answer;
    // Two checks in turn: the department must be allowed for the account, which is skipped while
    // there is no account, and it must exist at all. Only then is its name filled in.
    if (!DS(u"TB013"_s).isEmpty()
        && !GetCheckData(
            nullptr, u"ACTME"_s, u"V03"_s, QVariantList { DS(u"TB013"_s), department }, answer)) {
        DSMessage(u"E"_s, u"100088"_s, { QString() });
        throw plat::Abort();
    }
    if (!GetCheckData(nullptr, u"CMSME"_s, u"V01"_s, QVariantList { department }, answer)) {
        DSMessage(u"E"_s, u"000001"_s, { Label(qryDetail, u"TB021"_s) });
        throw plat::Abort();
    }
    const QStringList c = columnsOf(answer);
    if (!c.isEmpty())
        PutD(u"TB021C"_s, col(c, 1));
}

void TfrmACRPI02::qryDetailTB015Validate(TField &Sender)
{
    if (Sender.asFloat() < 0) {
        DSMessage(u"E"_s, u"100012"_s, { QString() });
        throw plat::Abort();
    }
    // Remembered as the default for the next new line; a refused negative value never gets this
    // far, while 0 is accepted.
    mTB015 = Sender.asFloat();
}

void TfrmACRPI02::qryDetailTB016Validate(TField &Sender)
{
    // The fixed "7" is the same one the TB016 window passes, so the check and the choice look in
    // the same group.
    AdvCheck(&Sender, u"CMSMR"_s, u"V01"_s, u"TB016C"_s, QVariantList { u"7"_s, Sender.asString().trimmed() },
        u"E"_s, false);
}

void TfrmACRPI02::cboTB016GAOpenWinClick()
{
    if (qryDetail.active())
        F2WinData(&D(u"TB016"_s), u"CMSMR"_s, u"W01"_s, QVariantList { u"7"_s, DS(u"TB016"_s) });
}

void TfrmACRPI02::qryDetailTB018Validate(TField &Sender)
{
    // Off while DefaultTB017181920 writes a ready split.
    if (!MoneyFieldValidate)
        return;
    // With tax included the two parts must add up to the line amount: TB009 of 105 and a tax of 5
    // leave 100 for TB017.
    if (MS(u"TA012"_s) == u"1")
        PutD(u"TB017"_s, D(u"TB009"_s).asFloat() - Sender.asFloat());
    // In the local currency the second pair mirrors the first, so TB017 has to be settled before
    // it is copied. Writing TB020 then runs its own rule, which with tax included works TB019 out
    // again.
    if (MS(u"TA009"_s) == LocalCurrency()) {
        PutD(u"TB019"_s, D(u"TB017"_s).asFloat());
        PutD(u"TB020"_s, Sender.asFloat());
    }
}

void TfrmACRPI02::qryDetailTB020Validate(TField &Sender)
{
    if (!MoneyFieldValidate || MS(u"TA012"_s) != u"1")
        return;
    // The whole is converted and rounded first and the tax taken off afterwards, so TB019 and
    // TB020 add up exactly to the converted amount: 105 at a rate of 30 is 3150, and a tax of 150
    // leaves 3000.
    PutD(u"TB019"_s,
        RoundDec(NumberLength[10], D(u"TB009"_s).asFloat() * M(u"TA010"_s).asFloat()) - Sender.asFloat());
}

// ----- loading sales slips and returns

void TfrmACRPI02::qryDetailTB007Validate(TField &Sender)
{
    if (!G_Valid)
        return;
    const QString kind = DS(u"TB004"_s);
    if (kind != u"1" && kind != u"2")
        return;
    // A refused document must not leave its amounts next to the line's previous number.
    const Snapshot line = take(qryDetail,
        { u"TB008"_s, u"TB009"_s, u"TB010"_s, u"TB013"_s, u"TB013C"_s, u"TB013C1"_s, u"TB017"_s, u"TB018"_s,
            u"TB019"_s, u"TB020"_s, u"TB021"_s, u"TB021C"_s });
    // Stays outside the try block: a document refused in there is refused before its first PutD,
    // so there is nothing to put back for it.
    LoadSourceAmounts(Sender);
    // With no document named there is no header to compare, and the snapshot is simply dropped.
    if (DS(u"TB005"_s).isEmpty() || DS(u"TB006"_s).isEmpty())
        return;
    // CheckSourceHeader may copy the slip's invoice to the bill and refuse the slip afterwards, so
    // these two header fields must be restorable as well.
    const Snapshot invoice = take(qryMaster, { u"TA015"_s, u"TA016"_s });
    try {
        CheckSourceHeader(Sender);
    } catch (...) {
        putBack(qryDetail, line);
        putBack(qryMaster, invoice);
        throw;
    }
}

void TfrmACRPI02::LoadSourceAmounts(TField &Sender)
{
    const bool slip = DS(u"TB004"_s) == u"1";
    const QString type = DS(u"TB005"_s), number = DS(u"TB006"_s), line = Sender.asString().trimmed();
    const QString customer = MS(u"TA004"_s);
    const double rate = M(u"TA010"_s).asFloat();
    QVariant answer;
    if (!line.isEmpty()) {
        QVariant mode;
        // FMA001 keeps its earlier value when this check finds nothing.
        if (GetCheckData(nullptr, u"AJSMA"_s, u"V01"_s, QVariantList {}, mode) && !columnsOf(mode).isEmpty())
            FMA001 = col(columnsOf(mode), 1);
        if (!CheckReturn(&Sender, slip ? u"COPTH"_s : u"COPTJ"_s, slip ? u"V04"_s : u"V03"_s,
                QVariantList { type, number, line, customer, customer }, answer, u"N"_s)) {
            DSMessage(u"E"_s, u"100036"_s, { QString() });
            throw plat::Abort();
        }
        // CheckReturn's answer is used from its first entry on, with none skipped as in columnsOf,
        // so col(c, 6) is entry 5.
        QStringList c;
        for (const QVariant &value : answer.toList())
            c << value.toString();
        // Writing the amount runs TB009's rule, which sets TB010 and calls DoMyTax. The document's
        // own split further down has to come after it.
        PutD(u"TB009"_s, slip ? num(c, 6) : -num(c, 6));
        RepaintAmount();
        PutD(u"TB008"_s, col(c, 7));
        // Begins as the AJSMA answer, so when FMA001 is none of 1 to 4 the account comes from that
        // answer.
        QVariant last = mode;
        // FMA001 picks the source column that is looked up: with "2" it is column 20 of a slip
        // line (18 + 2) or column 18 of a return line (16 + 2).
        if (FMA001 == u"1" || FMA001 == u"2" || FMA001 == u"3" || FMA001 == u"4")
            GetCheckData(nullptr, u"INVMA"_s, u"V01"_s,
                QVariantList { FMA001, col(c, (slip ? 18 : 16) + FMA001.toInt()) }, last);
        if (!col(c, slip ? 24 : 21).isEmpty())
            PutD(u"TB013"_s, QString());
        else if (const QStringList accounts = columnsOf(last); !accounts.isEmpty())
            PutD(u"TB013"_s, col(accounts, slip ? 3 : 4));
        // The department follows only if the account takes one, and only after TB013 is written,
        // since TB013's rule clears TB021.
        QVariant account;
        if (GetCheckData(nullptr, u"ACTMA"_s, u"V01"_s, QVariantList { DS(u"TB013"_s) }, account)
            && col(columnsOf(account), 2) == u"Y")
            PutD(u"TB021"_s, col(c, slip ? 17 : 15));
        // At the same exchange rate the document's own split is taken over, negated for returns.
        // At another rate its figures would not fit the bill, so the fields stay as the TB009
        // write left them.
        if (CompareFloat(num(c, slip ? 16 : 14), rate) == 0)
            DefaultTB017181920(slip ? QVariantList { num(c, 10), num(c, 11), num(c, 12), num(c, 13) }
                                    : QVariantList { -num(c, 8), -num(c, 9), -num(c, 10), -num(c, 11) });
        return;
    }
    if (number.isEmpty())
        return;
    TField &document = D(u"TB006"_s);
    if (!CheckReturn(&document, slip ? u"COPTG"_s : u"COPTI"_s, slip ? u"V01"_s : u"V02"_s,
            QVariantList { type, number, customer, customer }, answer, u"N"_s)) {
        DSMessage(u"E"_s, u"100036"_s, { QString() });
        throw plat::Abort();
    }
    QStringList c;
    for (const QVariant &value : answer.toList())
        c << value.toString();
    const bool taxIncluded = MS(u"TA012"_s) == u"1";
    // With tax included the tax is added to the total: 1000 and 50 make 1050 for a slip, and the
    // same figures on a return make -1050, its tax being in column 8 instead of 9.
    if (slip)
        PutD(u"TB009"_s, num(c, 6) + (taxIncluded ? num(c, 9) : 0));
    else
        PutD(u"TB009"_s, -(num(c, 6) + (taxIncluded ? num(c, 8) : 0)));
    RepaintAmount();
    PutD(u"TB008"_s, col(c, 7));
    if (CompareFloat(num(c, slip ? 16 : 15), rate) == 0)
        DefaultTB017181920(slip ? QVariantList { num(c, 6), num(c, 9), num(c, 10), num(c, 11) }
                                : QVariantList { -num(c, 6), -num(c, 8), -num(c, 9), -num(c, 10) });
}

// Compares the document's header with the bill's and aborts at the first mismatch. AdvCheck first
// copies the header values into the line's calculated fields, which the comparisons then read
// through DS. qryDetailTB007Validate undoes the changes after an abort.
void TfrmACRPI02::CheckSourceHeader(TField &Sender)
{
    const bool slip = DS(u"TB004"_s) == u"1";
    const QString type = DS(u"TB005"_s), number = DS(u"TB006"_s), line = Sender.asString().trimmed();
    const QString customer = MS(u"TA004"_s);
    const auto refuse = [this](const QString &xField) {
        DSMessage(u"E"_s, u"100023"_s, { Label(qryDetail, xField) });
        throw plat::Abort();
    };
    const auto notFound = [this] {
        DSMessage(u"E"_s, u"100036"_s, { QString() });
        throw plat::Abort();
    };
    const QString bill1 = slip ? u"TH027C"_s : u"TJ025C"_s, bill2 = slip ? u"TH028C"_s : u"TJ026C"_s,
                  bill3 = slip ? u"TH029C"_s : u"TJ027C"_s;
    if (!line.isEmpty()) {
        // The line is refused when it is already on another bill. The same bill type and number
        // pass, so a saved line can be checked again.
        if (AdvCheck(&Sender, u"ACRTB"_s, u"V01"_s, bill1 + u',' + bill2 + u',' + bill3,
                QVariantList { type, number, line }, u"N"_s, false)
            && DS(bill1) + u'|' + DS(bill2) != MS(u"TA001"_s) + u'|' + MS(u"TA002"_s)) {
            DSMessage(u"E"_s, u"100045"_s, { DS(bill1), DS(bill2), DS(bill3) });
            throw plat::Abort();
        }
        // The field list goes by position: an empty place between commas leaves that answer column
        // unused, so TG034C receives the eighth column.
        if (!AdvCheck(&Sender, slip ? u"COPTH"_s : u"COPTJ"_s, slip ? u"V04"_s : u"V03"_s,
                slip ? u"TG011C,TG014C,TG016C,TG017C,,,,TG034C,,,,,,TG006C,TG047C"_s
                     : u"TI008C,TI014C,TI012C,TI013C,,,,,,,,TI006C,TI039C"_s,
                QVariantList { type, number, line, customer, customer }, u"N"_s, false))
            notFound();
    } else if (!AdvCheck(&D(u"TB006"_s), slip ? u"COPTG"_s : u"COPTI"_s, slip ? u"V01"_s : u"V02"_s,
                   slip ? u"TG011C,TG014C,TG016C,TG017C,,,,TG034C,,,,TG006C,TG047C,TG060C,TG059C"_s
                        : u"TI008C,TI014C,TI012C,TI013C,,,,,,,TI006C,TI039C,TI042C,TI043C"_s,
                   QVariantList { type, number, customer, customer }, u"N"_s, false))
        notFound();
    const QString terms = slip ? u"TG047C"_s : u"TI039C"_s;
    // A document without terms of its own fits any bill. On a mismatch TB006 is emptied as well,
    // and through its rule TB007, before the abort.
    if (!DS(terms).isEmpty() && MS(u"TA043"_s) != DS(terms)) {
        DSMessage(u"E"_s, u"100023"_s, { Label(qryDetail, terms) });
        PutD(u"TB006"_s, QString());
        throw plat::Abort();
    }
    // These fields are filled only by the field list for whole documents, so they cannot be
    // compared when a single line was loaded.
    if (line.isEmpty()) {
        const QString flow = slip ? u"TG060C"_s : u"TI042C"_s;
        if (DS(flow) != MS(u"TA052"_s))
            refuse(flow);
        if (MS(u"TA001C2"_s) != u"66") {
            if (slip && DS(u"TG059C"_s) == u"Y")
                refuse(u"TG059C"_s);
            if (!slip && D(u"TI043C"_s).asString().trimmed() == u"y")
                refuse(u"TI043C"_s);
        }
    }
    const QString currency = slip ? u"TG011C"_s : u"TI008C"_s, invoice = slip ? u"TG014C"_s : u"TI014C"_s,
                  invoiceKind = slip ? u"TG016C"_s : u"TI012C"_s, taxKind = slip ? u"TG017C"_s : u"TI013C"_s,
                  salesperson = slip ? u"TG006C"_s : u"TI006C"_s;
    // For this customer setting slips skip everything below, both the taking over of the invoice
    // and the remaining comparisons.
    if (slip && Glb && Glb->CustomID == u"DORV")
        return;
    // The first slip with an invoice gives its number to a bill that has none yet. This must
    // precede the invoice comparison below, which would otherwise refuse that slip.
    if (slip && MS(u"TA015"_s).isEmpty() && !DS(invoice).isEmpty()) {
        PutM(u"TA015"_s, DS(invoice));
        QVariant answer;
        if (GetCheckData(nullptr, u"COPTG"_s, u"V10"_s, QVariantList { type, number }, answer)
            && !columnsOf(answer).isEmpty())
            PutM(u"TA016"_s, col(columnsOf(answer), 21));
    }
    if (slip && DS(u"TG034C"_s) == u"Y")
        refuse(u"TG034C"_s);
    if (MS(u"TA009"_s) != DS(currency))
        refuse(currency);
    // A document without an invoice passes on any bill.
    if (!DS(invoice).isEmpty() && MS(u"TA015"_s) != DS(invoice))
        refuse(invoice);
    if (MS(u"TA011"_s) != DS(invoiceKind))
        refuse(invoiceKind);
    if (MS(u"TA012"_s) != DS(taxKind))
        refuse(taxKind);
    // A different salesperson only warns, and only for single lines; the line is kept.
    if (!MS(u"TA005"_s).isEmpty() && !line.isEmpty() && MS(u"TA005"_s) != DS(salesperson))
        DSMessage(u"W"_s, u"100019"_s, { Label(qryDetail, salesperson) });
}

// ----- loading asset sales, orders, prepayments, repairs and counter reconciliations

void TfrmACRPI02::qryDetailTB006Validate(TField &Sender)
{
    // For kinds 1 and 2 this write does the whole loading, through TB007's rule; the branches
    // below serve the other kinds.
    PutD(u"TB007"_s, QString());
    const QString kind = DS(u"TB004"_s);
    const QString type = DS(u"TB005"_s), number = Sender.asString().trimmed();
    if (type.isEmpty() && number.isEmpty())
        return;
    const QString customer = MS(u"TA004"_s);
    const auto refuse = [this](const QString &xCode, const QString &xHeaderField) {
        DSMessage(u"E"_s, xCode, { xHeaderField.isEmpty() ? QString() : Label(qryMaster, xHeaderField) });
        throw plat::Abort();
    };
    QVariant answer;
    if (kind == u"4") {
        if (!GetCheckData(&Sender, u"ASTTC"_s, u"V01"_s, QVariantList { type, number }, answer))
            refuse(u"100036"_s, QString());
        const QStringList c = columnsOf(answer);
        if (c.isEmpty())
            return;
        if (col(c, 3) != customer)
            refuse(u"100023"_s, u"TA004"_s);
        if (col(c, 4) != MS(u"TA009"_s))
            refuse(u"100023"_s, u"TA009"_s);
        // Runs TB009's rule, which looks the document up again and sets the difference.
        PutD(u"TB009"_s, num(c, 5));
    } else if (kind == u"6") {
        if (!GetCheckData(&Sender, u"COPTC"_s, u"V01"_s, QVariantList { type, number }, answer))
            refuse(u"100036"_s, QString());
        const QStringList c = columnsOf(answer);
        if (c.isEmpty())
            return;
        if (col(c, 6) != MS(u"TA009"_s))
            refuse(u"100023"_s, u"TA009"_s);
        if (col(c, 13) != MS(u"TA012"_s))
            refuse(u"100023"_s, u"TA012"_s);
        // An order of another customer is accepted when that customer's column 45 is Y and its
        // column 41 names the bill's customer. N in column 45, or Y with a different column 41,
        // refuses it; if the lookup finds nothing, the order passes.
        if (col(c, 2) != customer) {
            QVariant other;
            GetCheckData(nullptr, u"COPMA"_s, u"V02"_s, QVariantList { col(c, 2) }, other);
            const QStringList o = columnsOf(other);
            if (!o.isEmpty() && (col(o, 45) == u"N" || (col(o, 45) == u"Y" && col(o, 41) != customer)))
                refuse(u"100023"_s, u"TA004"_s);
        }
        // An empty column counts as 0, so strToFloat is not handed an empty text.
        const auto decimal = [&c](int xColumn) {
            return plat::strToFloat(col(c, xColumn).isEmpty() ? u"0"_s : col(c, xColumn));
        };
        PutD(u"TB009"_s, ClosingBill::OrderAmount(MS(u"TA012"_s), decimal(34), decimal(35), num(c, 36)));
        PutD(u"TB008"_s, col(c, 1));
        // TB013 stands in the sixth place of the list and so takes the sixth column of the answer.
        BasCheck(&Sender, u"ACRMA"_s, u"V01"_s, u",,,,,TB013"_s, u"N"_s);
    } else if (kind == u"5") {
        FlagScope hold(G_Valid, false);
        if (!GetCheckData(&Sender, u"ACRTA"_s, u"V08"_s,
                QVariantList {
                    customer, customer, MS(u"TA006"_s), MS(u"TA009"_s), MS(u"TA012"_s), type, number },
                answer))
            refuse(u"100061"_s, QString());
        const QStringList c = columnsOf(answer);
        if (c.isEmpty())
            return;
        PutD(u"TB008"_s, col(c, 5));
        // Prepayments reduce the bill, hence the minus sign; which column counts depends on
        // whether tax is included.
        PutD(u"TB009"_s, MS(u"TA012"_s) == u"1" ? -num(c, 3) : -num(c, 6));
        // Must follow the TB009 write, because the split is worked out from that field.
        PrepaymentSplit(answer.toList().mid(1));
        BasCheck(&Sender, u"ACRMA"_s, u"V01"_s, u",,,,,TB013"_s, u"N"_s);
    } else if (kind == u"7" || kind == u"A") {
        if (MS(u"TA009"_s) != LocalCurrency())
            refuse(u"100023"_s, u"TA009"_s);
        const bool repair = kind == u"7";
        if (!GetCheckData(&Sender, repair ? u"RMATC"_s : u"WSCTF"_s, u"V04"_s,
                repair
                    ? QVariantList { type, number, customer }
                    : QVariantList { type, number, MS(u"TA035"_s), MS(u"TA011"_s), MS(u"TA012"_s), customer },
                answer))
            refuse(u"100061"_s, QString());
        const QStringList c = columnsOf(answer);
        if (c.isEmpty())
            return;
        PutD(u"TB008"_s, col(c, 2));
        if (repair)
            PutD(u"TB009"_s, num(c, 5));
        else if (MS(u"TA012"_s) == u"2")
            PutD(u"TB009"_s, SplitAmount(num(c, 1), M(u"TA010"_s).asString(), u"1"_s).value(0).toDouble());
        else
            PutD(u"TB009"_s, num(c, 1));
    }
}

void TfrmACRPI02::qryDetailAfterPost()
{
    TfrmDouble::qryDetailAfterPost();
    // The line appended below is kind 9, so its own post comes through here without appending
    // another.
    if (qryDetail.active() && DS(u"TB004"_s) == u"5")
        AppendExchangeDifference();
}

// Offers a kind 9 line for the gain or loss that arises when a prepayment was booked at another
// rate than the bill's. Nothing is added when the rates agree, when the prepayment has no rate or
// when the user declines.
void TfrmACRPI02::AppendExchangeDifference()
{
    FlagScope hold(G_Valid, false);
    const QString customer = MS(u"TA004"_s);
    QVariant answer;
    GetCheckData(nullptr, u"ACRTA"_s, u"V08"_s,
        QVariantList { customer, customer, MS(u"TA006"_s), MS(u"TA009"_s), MS(u"TA012"_s), DS(u"TB005"_s),
            DS(u"TB006"_s) },
        answer);
    const QStringList c = columnsOf(answer);
    if (c.isEmpty() || col(c, 11).isEmpty() || CompareFloat(num(c, 11), M(u"TA010"_s).asFloat()) == 0)
        return;
    if (DSMessage(u"C"_s, u"100027"_s, { u"「預收待抵單 」"_s }) != 1)
        return;
    // Everything needed from the prepayment line is read before the append, since afterwards D
    // reads the new line.
    const double amount = D(u"TB009"_s).asFloat();
    const QVariantList atBill = amount != 0 ? SplitAmount(amount, M(u"TA010"_s).asString(), MS(u"TA012"_s))
                                            : QVariantList { 0, 0, 0, 0 };
    // Absolute values are compared because prepayment lines are negative. With TB019 at -3100 and
    // -3000 at the bill's rate, d19 is 100; the other way round it is -100.
    const double d19 = RoundDec(
        NumberLength[10], std::abs(D(u"TB019"_s).asFloat()) - std::abs(atBill.value(2).toDouble()));
    const double d20 = RoundDec(
        NumberLength[10], std::abs(D(u"TB020"_s).asFloat()) - std::abs(atBill.value(3).toDouble()));
    QVariant text, accounts;
    GetCheckData(nullptr, u"MSGCHT"_s, u"V01"_s, QVariantList { u"B"_s, u"100110"_s }, text);
    GetCheckData(nullptr, u"ACRMA"_s, u"V01"_s, QVariantList { QString() }, accounts);
    const QString billDate = MS(u"TA003"_s);
    qryDetail.append();
    PutD(u"TB004"_s, u"9"_s);
    PutD(u"TB005"_s, QString());
    PutD(u"TB006"_s, QString());
    PutD(u"TB007"_s, QString());
    PutD(u"TB008"_s, billDate);
    PutD(u"TB009"_s, 0.0);
    PutD(u"TB010"_s, 0.0);
    PutD(u"TB011"_s, col(columnsOf(text), 1));
    PutD(u"TB012"_s, u"N"_s);
    // The sign chooses the account: column 4 for a positive difference, column 3 for a negative
    // one or none.
    PutD(u"TB013"_s, col(columnsOf(accounts), d19 > 0 ? 4 : 3));
    PutD(u"TB014"_s, 0.0);
    PutD(u"TB015"_s, 0.0);
    PutD(u"TB016"_s, QString());
    // Written as a ready split, and after TB009. With tax included and an amount of 0, TB020's
    // rule would otherwise turn TB019 into minus d20.
    DefaultTB017181920({ 0.0, 0.0, d19, d20 });
    PutD(u"TB021"_s, QString());
    qryDetail.post();
}
