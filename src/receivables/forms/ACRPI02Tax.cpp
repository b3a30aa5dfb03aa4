// The closing bill's tax: each line's split into untaxed amount and tax, the
// header totals and invoice amounts, and the tax of the whole bill.
#include "receivables/forms/ACRPI02.h"

#include "controls/DBGrid.h"
#include "core/DataSetHelpers.h"
#include "core/NumberUtils.h"
#include "data/dmBase.h"
#include "platform/NumberText.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

// Splits TB009 of the current line by the header's TA010 and TA012 and passes the four results to
// DefaultTB017181920. A zero amount gives four zeros without calling SplitAmount. Lines of kind 5
// are left alone, as are all lines while G_Valid is off.
void TfrmACRPI02::DoMyTax()
{
    if (!G_Valid || !qryDetail.active() || DS(u"TB004"_s) == u"5")
        return;
    const double amount = D(u"TB009"_s).asFloat();
    const QVariantList values = amount != 0 ? SplitAmount(amount, M(u"TA010"_s).asString(), MS(u"TA012"_s))
                                            : QVariantList { 0, 0, 0, 0 };
    DefaultTB017181920(values);
    if (DS(u"TB004"_s) != u"A")
        return;
    // Must follow DefaultTB017181920, since the total is taken from the line's new split. TB010
    // becomes the second column found less this total: 100 found against 100 + 5 gives -5. With
    // fewer than two columns TB010 keeps its value.
    const double total = D(u"TB017"_s).asFloat() + D(u"TB018"_s).asFloat();
    if (DS(u"TB005"_s).isEmpty() || DS(u"TB006"_s).isEmpty())
        return;
    QVariant answer;
    GetCheckData(nullptr, u"WSCTF"_s, u"V04"_s,
        QVariantList {
            DS(u"TB005"_s), DS(u"TB006"_s), MS(u"TA035"_s), MS(u"TA011"_s), MS(u"TA012"_s), MS(u"TA004"_s) },
        answer);
    const QVariantList columns = answer.toList();
    if (columns.size() > 1)
        PutD(u"TB010"_s, columns[1].toString().trimmed().toDouble() - total);
}

// Recomputes the tax of each line with the line events off, so the posts do not set them off one
// by one, and then sums the totals once. An empty detail returns true with the header untouched.
bool TfrmACRPI02::UpdateBodyMoneyField()
{
    if (IsEditing(qryDetail))
        qryDetail.post();
    if (!qryDetail.active() || qryDetail.isEmpty())
        return true;
    const plat::db::Bookmark mark = qryDetail.bookmark();
    grdDetail->setUpdatesEnabled(false);
    qryDetail.disableControls();
    TSavedDataSetEvents saved;
    DisableDataSetEvents(&qryDetail, saved);
    // A failing line must not leave the line events off or the grid frozen.
    bool eventsBack = false;
    const auto release = qScopeGuard([&] {
        if (!eventsBack)
            RestoreDataSetEvents(&qryDetail, saved);
        qryDetail.enableControls();
        grdDetail->setUpdatesEnabled(true);
    });
    for (qryDetail.first(); !qryDetail.eof(); qryDetail.next()) {
        qryDetail.edit();
        DoMyTax();
        qryDetail.post();
    }
    try {
        if (qryDetail.bookmarkValid(mark))
            qryDetail.gotoBookmark(mark);
    } catch (...) {
        // The line the cursor was on is gone: the cursor stays where the recount left it.
    }
    RestoreDataSetEvents(&qryDetail, saved);
    // From here on the guard has only the controls and the grid to release, so the events are not
    // restored twice.
    eventsBack = true;
    OnBodySumTotal();
    return true;
}

void TfrmACRPI02::OnBodySumTotal()
{
    TfrmDouble::OnBodySumTotal();
    if (!qryMaster.active() || !IsEditing(qryMaster))
        return;
    QVariantList sums;
    SumBodyValuesMF({ u"TB017"_s, u"TB018"_s, u"TB019"_s, u"TB020"_s }, { -1, -1, -1, -1 }, {}, sums);
    const double s17 = sums.value(0).toDouble(), s18 = sums.value(1).toDouble(),
                 s19 = sums.value(2).toDouble(), s20 = sums.value(3).toDouble();
    // Read before TA041 is overwritten, because the test below needs the previous sum. If TA041
    // goes from 1000 to 1200, a TA017 of 1000 follows to 1200, while a typed 900 stays.
    const double old41 = M(u"TA041"_s).asFloat();
    PutM(u"TA029"_s, plat::floatToStr(s17));
    PutM(u"TA030"_s, plat::floatToStr(s18));
    PutM(u"TA030C"_s, plat::floatToStr(s17 + s18));
    PutM(u"TA041"_s, plat::floatToStr(s19));
    // With TA010 at 1 the sums in TA041 and TA029 are expected to agree; a difference only warns
    // and the totals are still written.
    if (M(u"TA010"_s).asFloat() == 1.0 && CompareFloat(M(u"TA041"_s).asFloat(), M(u"TA029"_s).asFloat()) != 0)
        DSMessage(u"W"_s, u"100128"_s, { QString() });
    PutM(u"TA042"_s, plat::floatToStr(s20));
    PutM(u"TA041C"_s, plat::floatToStr(s19 + s20));
    // The invoice amounts follow until the user sets an amount of their own.
    const double invoice = M(u"TA017"_s).asFloat();
    if (CompareFloat(invoice, 0) == 0 || CompareFloat(invoice, old41) == 0) {
        PutM(u"TA017"_s, M(u"TA041"_s).asString());
        PutM(u"TA018"_s, M(u"TA042"_s).asString());
    }
}

// Compares the tax of the whole bill with the sum of its lines and spreads the difference over
// them. It runs only for setting 1, where a filled TA004C3 goes before system value 6. A failed
// spread only warns, so the save goes on.
bool TfrmACRPI02::CheckMainBodyTax()
{
    const QString setting = MS(u"TA004C3"_s).isEmpty() ? GetSysValue(6).trimmed() : MS(u"TA004C3"_s);
    if (setting != u"1")
        return true;
    if (IsEditing(qryMaster))
        qryMaster.post();
    if (IsEditing(qryDetail))
        qryDetail.post();
    const double ta029 = M(u"TA029"_s).asFloat(), ta030 = M(u"TA030"_s).asFloat(),
                 ta041 = M(u"TA041"_s).asFloat(), ta042 = M(u"TA042"_s).asFloat();
    // With TA012 = 1 the split starts from TA029 plus TA030, otherwise from TA029 alone.
    const double base = MS(u"TA012"_s) == u"1" ? ta029 + ta030 : ta029;
    const QVariantList whole = SplitAmount(base, M(u"TA010"_s).asString(), MS(u"TA012"_s));
    const QList<double> h { whole.value(0).toDouble(), whole.value(1).toDouble(), whole.value(2).toDouble(),
        whole.value(3).toDouble() };
    if (h[0] == ta029 && h[1] == ta030 && h[2] == ta041 && h[3] == ta042)
        return true;
    // Each difference is the whole-bill figure less the line sum: 50 against a TA030 of 51 gives
    // -1 for TB018. Rounding removes the tiny floating-point remainders that the exact comparison
    // above lets through.
    QVariantList diffs { RoundDec(NumberLength[6], h[0] - ta029), RoundDec(NumberLength[6], h[1] - ta030),
        RoundDec(NumberLength[10], h[2] - ta041), RoundDec(NumberLength[10], h[3] - ta042) };
    if (!SpreadRoundingDiff(&qryDetail, nullptr, diffs, { u"TB017"_s, u"TB018"_s, u"TB019"_s, u"TB020"_s }))
        DSMessage(u"W"_s, u"100083"_s, { QString() });
    return true;
}
