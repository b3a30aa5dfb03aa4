// SalesSlipRules: what happens around the lines as a whole: the checks and
// fills before a line is posted, the line events, the packed-quantity cells of
// the grid, the lines taxed again and the header totals.
#include "sales/SalesSlipRules.h"
#include "sales/SalesSlipSupport.h"

#include "core/DataSetHelpers.h"
#include "core/Global.h"
#include "core/NumberUtils.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {
// Looks for xName as a whole entry of the comma-separated list, ignoring case. The empty name is
// turned away first because splitting an empty list yields one empty entry, which would match it.
bool inList(const QString &xList, const QString &xName)
{
    return !xName.isEmpty() && xList.split(u',').contains(xName, Qt::CaseInsensitive);
}

} // namespace

// ----- before a line is posted

void SalesSlipRules::qryDetailBeforePost()
{
    const auto allFilled = [this](std::initializer_list<QString> xNames) {
        for (const QString &name : xNames)
            if (D(name).isEmpty())
                return false;
        return true;
    };
    const auto duplicate = [this](const QStringList &xNames) {
        if (!OtherLineHas(xNames.join(u'+')))
            return;
        QStringList labels;
        for (const QString &name : xNames)
            labels << qryDetail->fieldByName(name).label();
        Refuse(u"000002"_s, { labels.join(u'+') });
    };
    // An order reference counts once all three fields are filled. With a complete lending
    // reference as well, TH032 to TH034 join the key, so two lines on one order line may differ by
    // lending line alone.
    if (allFilled({ u"TH014"_s, u"TH015"_s, u"TH016"_s })) {
        if (allFilled({ u"TH032"_s, u"TH033"_s, u"TH034"_s }))
            duplicate({ u"TH014"_s, u"TH015"_s, u"TH016"_s, u"TH017"_s, u"TH007"_s, u"TH032"_s, u"TH033"_s,
                u"TH034"_s });
        else if (Glb->CustomID != u"QELSO")
            duplicate({ u"TH014"_s, u"TH015"_s, u"TH016"_s, u"TH017"_s, u"TH007"_s });
    }
    const QString mode = Sys(24);
    if (G_Valid2 && !FIsCopySelf) {
        // The cell in focus may not have gone through grdDetailColExit yet, so its packed quantity
        // is normalised here, before the maximum is checked.
        if (mode == u"2") {
            const QString focused = View ? View->DetailFocusedField() : FocusedDetailField;
            if (inList(QtyAddSet, focused) && DF(focused) != 0)
                DoQtyAdd(focused.toUpper());
        }
        const QVariantList R = CheckTH008TH024QTY();
        QString text;
        // Each failed check adds one text line, so several overruns reach the user in a single
        // refusal. xOk and xValue are positions in R, such as flag 0 with maximum 2.
        const auto collect = [&](int xOk, const QString &xLine, const QString &xMark, int xValue) {
            if (!R.value(xOk).toBool())
                text += QString(xLine).replace(xMark, NumText(R.value(xValue).toDouble())) + u'\n';
        };
        collect(0, u"數量超交, 本次最大可銷貨量為:[%1]!"_s, u"%1"_s, 2);
        collect(1, u"贈品數量超交, 本次最大可贈品量為:[%2]!"_s, u"%2"_s, 3);
        // For an order line with a limit, flags 6 and 7 stay false outside mode 3, so reading them
        // there would refuse good lines.
        if (mode == u"3") {
            collect(6, u"包裝數量超交, 本次最大可銷貨包裝量為:[%3]!"_s, u"%3"_s, 8);
            collect(7, u"贈品包裝數量超交, 本次最大可銷贈品包裝量為:[%4]!"_s, u"%4"_s, 9);
        }
        if (!text.isEmpty())
            Refuse(u"000032"_s, { text });
    } else if (FIsCopySelf) {
        // A copied line is cut down instead of refused. With 100 ordered, 40 delivered, nothing
        // held and a rate of 0.1, a new line of 80 exceeds the maximum of 70 and is cut to 60, the
        // remainder without the rate.
        const QVariantList R = CheckTH008TH024QTY();
        if (!R.value(0).toBool()) {
            PutD(u"TH008"_s, NumText(R.value(4).toDouble()));
            // The capped line's amount by the line's amount rule, rounded to the currency.
            PutD(u"TH013"_s,
                NumText(RoundDec(NumberLength[6], DF(u"TH012"_s) * PricingQty() * DF(u"TH025"_s))));
        }
        if (!R.value(1).toBool())
            PutD(u"TH024"_s, NumText(R.value(5).toDouble()));
        G_Valid = false;
        const auto on = qScopeGuard([this] { G_Valid = true; });
        if (mode == u"3") {
            PutD(u"TH039"_s, NumText(UnitConvertOf(DF(u"TH008"_s), D(u"TH009"_s), D(u"TH041"_s))));
            PutD(u"TH040"_s, NumText(UnitConvertOf(DF(u"TH024"_s), D(u"TH009"_s), D(u"TH041"_s))));
        } else {
            PutD(u"TH039"_s, u"0"_s);
            PutD(u"TH040"_s, u"0"_s);
        }
    }
    // CheckMainBodyTax holds this flag while it corrects line taxes, and those posts skip the
    // price, stock and lending checks. CheckTH008TG009 comes last because StockCheck may set a
    // copied line's quantities to 0.
    if (!FDoTuneBodyTax) {
        DoPriceControl();
        StockCheck();
        CheckTH008TG009();
    }
}

// ----- line events

void SalesSlipRules::qryDetailAfterScroll()
{
    if (!Editing())
        return;
    MoneyFieldValidate = true;
    if (G_Valid2 && !FIsCopySelf)
        CheckFTH004();
}

void SalesSlipRules::qryDetailAfterEdit()
{
    GetBodyOldTH008();
}

void SalesSlipRules::qryDetailCalcFields(TDataSet &xLines)
{
    // The row being calculated is xLines' own (the grid paints through a clone of the lines).
    const auto number = [&xLines](const QString &xName) {
        const TField *field = xLines.findField(xName);
        return field ? salesslip::toNumber(field->value()) : 0.0;
    };
    // The difference is worked out again from the row itself: TH012 of 120 and MB049 of 90 give
    // 30.
    if (TField *profit = xLines.findField(u"INST"_s))
        profit->setAsString(NumText(number(u"TH012"_s) - number(u"MB049"_s)));
}

void SalesSlipRules::grdDetailColEnter(const QString &xField)
{
    if (Sys(24) != u"2" || !dm || !inList(QtyAddSet, xField) || !qryDetail)
        return;
    OldQtyAddValue = qryDetail->fieldByName(xField).text();
}

void SalesSlipRules::grdDetailColExit(const QString &xField)
{
    if (Sys(24) != u"2")
        return;
    // Runs on every way out from here on, so the text remembered for one cell is not compared with
    // that of the next.
    const auto reset = qScopeGuard([this] { OldQtyAddValue = u"0"_s; });
    if (salesslip::isEditState(qryDetail) && inList(QtyAddSet, xField)
        && qryDetail->fieldByName(xField).text() != OldQtyAddValue && DF(xField) != 0)
        DoQtyAdd(xField.toUpper());
}

// ----- all lines taxed again, header totals

void SalesSlipRules::UpdateBodyMoneyField()
{
    if (!qryDetail || !qryDetail->active())
        return;
    // The line being typed is posted before the events are switched off, so it still passes its
    // own checks.
    if (salesslip::isEditState(qryDetail))
        qryDetail->post();
    if (qryDetail->isEmpty())
        return;
    const plat::db::Bookmark mark = qryDetail->bookmark();
    qryDetail->disableControls();
    TSavedDataSetEvents saved;
    DisableDataSetEvents(qryDetail, saved);
    {
        // Order matters: a line left in edit by a failed step is cancelled before the cursor
        // moves, and the events come back before the controls are enabled.
        const auto restore = qScopeGuard([&] {
            if (salesslip::isEditState(qryDetail))
                qryDetail->cancel();
            try {
                if (qryDetail->bookmarkValid(mark))
                    qryDetail->gotoBookmark(mark);
            } catch (const plat::Error &) {
                // A line that cannot be found again leaves the cursor where it is.
            }
            RestoreDataSetEvents(qryDetail, saved);
            qryDetail->enableControls();
        });
        try {
            for (qryDetail->first(); !qryDetail->eof(); qryDetail->next()) {
                qryDetail->edit();
                DoMyTax();
                qryDetail->post();
            }
        } catch (const plat::Abort &) {
            // The failing step has shown its message; the slip stays in edit.
        } catch (const plat::Error &e) {
            dm->ShowMessage(e.message());
        }
    }
    // Reached after a stopped loop too, because the lines before the failure already carry new
    // taxes that the header has to show.
    OnBodySumTotal();
}

void SalesSlipRules::OnBodySumTotal()
{
    TDataSet *source = SumSource ? SumSource : qryDetail;
    if (!source || !source->active())
        return;
    const QStringList lines { u"TH008"_s, u"TH024"_s, u"TH035"_s, u"TH036"_s, u"TH037"_s, u"TH038"_s,
        u"TH039"_s, u"TH040"_s };
    QList<double> sums(lines.size(), 0.0);
    if (salesslip::isEditState(source))
        source->post();
    if (!source->isEmpty()) {
        const plat::db::Bookmark mark = source->bookmark();
        for (source->first(); !source->eof(); source->next())
            for (int i = 0; i < lines.size(); ++i)
                if (TField *field = source->findField(lines[i]))
                    sums[i] += field->asFloat();
        if (source->bookmarkValid(mark))
            source->gotoBookmark(mark);
    }
    if (!Editing())
        qryMaster->edit();
    // The indexes follow the order of the names in lines. Sums of 1000 for TH035 and 50 for TH036
    // give TG013 1000, TG025 50 and TG013C 1050; an empty source writes zeros.
    const QList<std::pair<QString, double>> totals { { u"TG033"_s, sums[0] + sums[1] },
        { u"TG013"_s, sums[2] }, { u"TG025"_s, sums[3] }, { u"TG013C"_s, sums[2] + sums[3] },
        { u"TG045"_s, sums[4] }, { u"TG046"_s, sums[5] }, { u"TG045C"_s, sums[4] + sums[5] },
        { u"TG054"_s, sums[6] + sums[7] } };
    for (const auto &[name, value] : totals)
        Put(name, NumText(value));
}
