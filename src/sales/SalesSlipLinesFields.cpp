// SalesSlipRules: the line fields' labels, their validators from the item to
// the amount and the typed taxes, the line's edit states and the amount rule.
#include "sales/SalesSlipRules.h"
#include "sales/SalesSlipSupport.h"

#include "core/DataSetHelpers.h"
#include "core/Global.h"
#include "core/NumberUtils.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QScopeGuard>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Keeps a sales line consistent while its fields are filled. BindDetail hooks the validators to
// the columns of qryDetail; a validator looks its value up through Check or Counter and writes the
// dependent columns with PutD. Item, quantity, unit, price and rate lead to DefaultTH013, whose
// amount goes on to DoMyTax. Code that writes several columns switches G_Valid off under a scope
// guard, so validators testing it skip their own lookups and do not write back. FTH004 remembers
// whether the item is known, and Sys(24) selects the quantity mode that decides when units and
// packing quantities are converted.
const QList<std::pair<QString, QString>> kDetailLabels {
    { u"TH001"_s, u"單別"_s },
    { u"TH002"_s, u"單號"_s },
    { u"TH003"_s, u"序號"_s },
    { u"TH004"_s, u"品號"_s },
    { u"TH005"_s, u"品名"_s },
    { u"TH006"_s, u"規格"_s },
    { u"TH007"_s, u"庫別"_s },
    { u"TH008"_s, u"數量"_s },
    { u"TH009"_s, u"單位"_s },
    { u"TH010"_s, u"庫存數量"_s },
    { u"TH011"_s, u"小單位"_s },
    { u"TH012"_s, u"單價"_s },
    { u"TH013"_s, u"金額"_s },
    { u"TH014"_s, u"訂單單別"_s },
    { u"TH015"_s, u"訂單單號"_s },
    { u"TH016"_s, u"訂單序號"_s },
    { u"TH017"_s, u"批號"_s },
    { u"TH018"_s, u"備註"_s },
    { u"TH019"_s, u"客戶品號"_s },
    { u"TH020"_s, u"確認碼"_s },
    { u"TH021"_s, u"更新碼"_s },
    { u"TH022"_s, u"保留欄位"_s },
    { u"TH023"_s, u"保留欄位"_s },
    { u"TH024"_s, u"贈/備品量"_s },
    { u"TH025"_s, u"折扣率"_s },
    { u"TH026"_s, u"結帳碼"_s },
    { u"TH027"_s, u"結帳單別"_s },
    { u"TH028"_s, u"結帳單號"_s },
    { u"TH029"_s, u"結帳序號"_s },
    { u"TH030"_s, u"專案代號"_s },
    { u"TH031"_s, u"類型"_s },
    { u"TH032"_s, u"借出單別"_s },
    { u"TH033"_s, u"借出單號"_s },
    { u"TH034"_s, u"借出序號"_s },
    { u"TH035"_s, u"原幣未稅金額"_s },
    { u"TH036"_s, u"原幣稅額"_s },
    { u"TH037"_s, u"本幣未稅金額"_s },
    { u"TH038"_s, u"本幣稅額"_s },
    { u"TH039"_s, u"包裝數量"_s },
    { u"TH040"_s, u"贈/備品包裝量"_s },
    { u"TH041"_s, u"包裝單位"_s },
    { u"TH042"_s, u"保稅碼"_s },
    { u"TH043"_s, u"銷退數量"_s },
    { u"TH044"_s, u"銷退包裝數量"_s },
    { u"TH045"_s, u"原幣銷退未稅金額"_s },
    { u"TH046"_s, u"原幣銷退稅額"_s },
    { u"TH047"_s, u"本幣銷退未稅金額"_s },
    { u"TH048"_s, u"本幣銷退稅額"_s },
    { u"TH049"_s, u"佣金比率"_s },
    { u"TH050"_s, u"佣金金額"_s },
    { u"TH051"_s, u"原始客戶"_s },
    { u"TH004C"_s, u"修改品名/規格"_s },
    { u"TH004C1"_s, u"品號"_s },
    { u"TH017C"_s, u"批號管理"_s },
    { u"TH007C"_s, u"庫別名稱"_s },
    { u"TH004C2"_s, u"售價管制"_s },
    { u"TH004C3"_s, u"單價下限率"_s },
    { u"TH004C4"_s, u"超交管理"_s },
    { u"TH004C5"_s, u"超交率"_s },
    { u"TH004C6"_s, u"定重"_s },
    { u"TH016c"_s, u"客戶單號"_s },
    { u"TH007C1"_s, u"儲位"_s },
    { u"MB049"_s, u"最近進價"_s },
    { u"MB064"_s, u"庫存數量"_s },
};

} // namespace

// ----- helpers

double SalesSlipRules::DF(const QString &xName)
{
    return salesslip::toNumber(D(xName));
}

// Does nothing when there is no dataset or the column is missing, so the rules can write columns
// that a given query does not select.
void SalesSlipRules::PutD(const QString &xName, const QString &xValue)
{
    if (TField *field = qryDetail ? qryDetail->findField(xName) : nullptr)
        SetField(field, xValue, true);
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 is written as 0.3. The 'g' format turns
// to exponent form for very small or very large values, so 0.00001 becomes 1e-05.
QString SalesSlipRules::NumText(double xValue)
{
    return QString::number(xValue, 'g', 15);
}

// A hit needs a first value above zero and at least one more value after it, so callers may read
// value(1) once this is true. A list holding just a 1 counts as not found.
bool SalesSlipRules::Found(const QVariantList &xAnswer)
{
    return xAnswer.size() > 1 && salesslip::toNumber(xAnswer.value(0)) > 0;
}

// The answer may be a bare value or a list. Of a list just the first value is used, so callers
// needing a second one, such as the held gift quantity, call Counter themselves.
double SalesSlipRules::CounterNumber(const QString &xName, const QVariantList &xValues)
{
    const QVariant answer = Counter(xName, xValues);
    return salesslip::toNumber(
        answer.typeId() == QMetaType::QVariantList ? answer.toList().value(0) : answer);
}

// Works for the item now on the line, so TH004 has to be written before this is called. Callers
// either pass a quantity as xFirst, or pass zeros and a comma-separated list of signed quantities.
double SalesSlipRules::QtyAddOf(const QVariant &xFirst, const QVariant &xSecond, const QString &xList)
{
    return CounterNumber(u"QtyAdd"_s, { D(u"TH004"_s), xFirst, xSecond, xList });
}

// Also depends on the line's current TH004. The source unit comes before the target unit: quantity
// to packing passes TH009 then TH041, and PackedToQuantity passes them the other way round.
double SalesSlipRules::UnitConvertOf(const QVariant &xQty, const QString &xFrom, const QString &xTo)
{
    return CounterNumber(u"UnitConvert"_s, { D(u"TH004"_s), xQty, xFrom, xTo, QString() });
}

// The quantity that prices are multiplied by. In mode "2" a quantity with a fraction goes through
// QtyDTos with the line's unit on both sides; whole quantities and the other modes use TH008
// unchanged.
double SalesSlipRules::PricingQty()
{
    const double quantity = DF(u"TH008"_s);
    if (Sys(24) == u"2" && salesslip::hasFraction(quantity))
        return CounterNumber(u"QtyDTos"_s, { D(u"TH004"_s), quantity, 0, D(u"TH009"_s), D(u"TH009"_s) });
    return quantity;
}

// Tells whether another line in SumSource has the same values in the named columns, joined by '+',
// as in "TH004+TH017" for item and lot. It gives up when SumSource is qryDetail itself, because
// the scan would move the cursor off the line being edited.
bool SalesSlipRules::OtherLineHas(const QString &xFields)
{
    TDataSet *lines = SumSource;
    if (!lines || !lines->active() || lines == qryDetail)
        return false;
    // A blank key never matches; an empty part (a line without a lot) is part of the key.
    const QStringList names = xFields.split(u'+');
    QStringList wanted;
    for (const QString &name : names)
        wanted << D(name);
    if (wanted.join(QString()).isEmpty())
        return false;
    // An edited line is already among the rows and must be skipped, or it would match itself. A
    // line still being inserted has no stored row to skip, so -1 takes the bookmark's place.
    const plat::db::Bookmark own
        = qryDetail->state() == plat::db::DataSetState::Insert ? -1 : qryDetail->bookmark();
    const plat::db::Bookmark mark = lines->bookmark();
    // Puts the cursor back on both ways out of the scan, the early hit included, so the caller
    // does not notice that rows were visited.
    const auto back = qScopeGuard([&] {
        if (lines->bookmarkValid(mark))
            lines->gotoBookmark(mark);
    });
    for (lines->first(); !lines->eof(); lines->next()) {
        if (lines->bookmark() == own)
            continue;
        bool same = true;
        for (int i = 0; i < names.size() && same; ++i)
            same = plat::trim(lines->fieldByName(names[i]).asString()) == wanted[i];
        if (same)
            return true;
    }
    return false;
}

// ----- binding

QString SalesSlipRules::DetailLabel(const QString &xField)
{
    // Case is ignored, so "th008" finds the label of TH008. A column without an entry is shown
    // under its own name instead of a blank.
    for (const auto &[name, label] : kDetailLabels)
        if (name.compare(xField, Qt::CaseInsensitive) == 0)
            return label;
    return xField;
}

// Needs the dataset's fields to exist already, since missing ones are skipped without notice; run
// it again if the fields are rebuilt. The handlers capture this object, so it must outlive their
// use by the dataset.
void SalesSlipRules::BindDetail()
{
    if (!qryDetail)
        return;
    using Handler = void (SalesSlipRules::*)(TField &);
    const QList<std::pair<QString, Handler>> handlers {
        { u"TH004"_s, &SalesSlipRules::qryDetailTH004Validate },
        { u"TH007"_s, &SalesSlipRules::qryDetailTH007Validate },
        { u"TH008"_s, &SalesSlipRules::qryDetailTH008Validate },
        { u"TH009"_s, &SalesSlipRules::qryDetailTH009Validate },
        { u"TH010"_s, &SalesSlipRules::qryDetailTH010Validate },
        { u"TH012"_s, &SalesSlipRules::qryDetailTH012Validate },
        { u"TH013"_s, &SalesSlipRules::qryDetailTH013Validate },
        { u"TH014"_s, &SalesSlipRules::qryDetailTH014Validate },
        { u"TH015"_s, &SalesSlipRules::qryDetailTH015Validate },
        { u"TH016"_s, &SalesSlipRules::qryDetailTH016Validate },
        { u"TH017"_s, &SalesSlipRules::qryDetailTH017Validate },
        { u"TH019"_s, &SalesSlipRules::qryDetailTH019Validate },
        { u"TH024"_s, &SalesSlipRules::qryDetailTH024Validate },
        { u"TH025"_s, &SalesSlipRules::qryDetailTH025Validate },
        { u"TH032"_s, &SalesSlipRules::qryDetailTH032Validate },
        { u"TH033"_s, &SalesSlipRules::qryDetailTH033Validate },
        { u"TH034"_s, &SalesSlipRules::qryDetailTH034Validate },
        { u"TH036"_s, &SalesSlipRules::qryDetailTH036Validate },
        { u"TH038"_s, &SalesSlipRules::qryDetailTH038Validate },
        { u"TH039"_s, &SalesSlipRules::qryDetailTH039Validate },
        { u"TH040"_s, &SalesSlipRules::qryDetailTH040Validate },
    };
    // The member pointer is copied into the lambda, so the handler stays valid after the local
    // table is gone.
    for (const auto &[name, handler] : handlers)
        if (TField *field = qryDetail->findField(name))
            field->onValidate = [this, handler](TField &f) { (this->*handler)(f); };
    for (const auto &[name, label] : kDetailLabels)
        if (TField *field = qryDetail->findField(name))
            field->displayLabel = label;
    // Hidden in the grid (the packing columns follow the quantity mode in the form's tool bar).
    for (const QString &name : { u"COMPANY"_s, u"CREATOR"_s, u"USR_GROUP"_s, u"CREATE_DATE"_s, u"MODIFIER"_s,
             u"MODI_DATE"_s, u"FLAG"_s, u"TH001"_s, u"TH002"_s, u"TH010"_s, u"TH011"_s, u"TH022"_s,
             u"TH023"_s, u"TH030"_s, u"TH032"_s, u"TH033"_s, u"TH034"_s, u"TH045"_s, u"TH046"_s, u"TH047"_s,
             u"TH048"_s, u"TH008C"_s, u"TH024C"_s, u"TH009C"_s, u"TH039C"_s, u"TH040C"_s })
        if (TField *field = qryDetail->findField(name))
            field->setVisible(false);
    // Joined from other tables: written only by the rules (SetField lifts the flag).
    for (const QString &name : { u"TH004C"_s, u"TH004C1"_s, u"TH017C"_s, u"TH007C"_s, u"TH004C2"_s,
             u"TH004C3"_s, u"TH004C4"_s, u"TH004C5"_s, u"TH004C6"_s, u"TH016c"_s, u"TH007C1"_s, u"MB049"_s,
             u"MB064"_s, u"MC012"_s, u"MC013"_s, u"INST"_s })
        if (TField *field = qryDetail->findField(name))
            field->readOnly = true;
    qryDetail->onCalcFields = [this](TDataSet &xLines) { qryDetailCalcFields(xLines); };
}

// ----- item, warehouse

void SalesSlipRules::qryDetailTH004Validate(TField &Sender)
{
    // With G_Valid off, the item is being written by code that supplies the item's columns itself,
    // such as the fill from an order line. Looking the item up here would overwrite those values.
    if (!G_Valid2 || !G_Valid)
        return;
    PutD(u"TH005"_s, QString());
    PutD(u"TH006"_s, QString());
    const QString item = plat::trim(Sender.asString());
    if (item.isEmpty()) {
        PutD(u"TH005"_s, QString());
        PutD(u"TH006"_s, QString());
        return;
    }
    const QVariantList answer = Check(u"INVMB"_s, u"V03"_s, QVariantList { item });
    // The result is kept in both FTH004 and TH004C1 before an unknown item is refused. CheckFTH004
    // later rebuilds the flag from that column, so the two must agree.
    FTH004 = Found(answer);
    PutD(u"TH004C1"_s, FTH004 ? item : QString());
    if (!FTH004)
        Refuse(u"000001"_s, { Sender.label() });
    {
        // Writing the unit with G_Valid on would start the unit check and a price lookup halfway
        // through the fill. The warehouse validator does not test G_Valid, so a warehouse written
        // here still gets its name and location.
        G_Valid = false;
        const auto on = qScopeGuard([this] { G_Valid = true; });
        const auto column = [&answer](int xAt) { return plat::trim(answer.value(xAt).toString()); };
        PutD(u"TH041"_s, column(27));
        PutD(u"TH004C6"_s, column(28));
        PutD(u"TH005"_s, column(1));
        PutD(u"TH006"_s, column(2));
        PutD(u"TH017C"_s, column(3));
        PutD(u"TH004C"_s, column(6));
        PutD(u"TH009"_s, column(7));
        PutD(u"TH011"_s, column(9));
        // An item without a default warehouse leaves the line's present warehouse alone.
        if (!column(8).isEmpty())
            PutD(u"TH007"_s, column(8));
        PutD(u"TH004C2"_s, column(22));
        PutD(u"TH004C3"_s, column(23));
        PutD(u"TH004C4"_s, column(24));
        PutD(u"TH004C5"_s, column(25));
    }
    // Comes after the fill because the price depends on the unit just written. G_Valid is on again
    // by now, so the price's validator goes on to recompute the amount.
    PutD(u"TH012"_s,
        NumText(CounterNumber(u"CopUnitPrice"_s,
            { S(u"TG004"_s), item, D(u"TH009"_s), S(u"TG011"_s), S(u"TG017"_s), S(u"TG042"_s),
                qryDetail->fieldByName(u"TH008"_s).asString(), S(u"TG044"_s) })));
    if (G_Valid) {
        G_Valid = false;
        const auto on = qScopeGuard([this] { G_Valid = true; });
        // The customer's own item number is looked up under TG004 first and under MA065C if that
        // fails. G_Valid is off because the TH019 validator would otherwise translate the number
        // back and write the item again.
        QVariantList own = Check(u"COPMG"_s, u"V03"_s, QVariantList { S(u"TG004"_s), item });
        if (!Found(own))
            own = Check(u"COPMG"_s, u"V03"_s, QVariantList { S(u"MA065C"_s), item });
        if (Found(own))
            PutD(u"TH019"_s, own.value(1).toString());
    }
    if (!D(u"TH007"_s).isEmpty()) {
        const QVariantList place = Check(u"INVMC"_s, u"V01"_s, QVariantList { item, D(u"TH007"_s) });
        PutD(u"TH007C1"_s, Found(place) ? place.value(1).toString() : QString());
    }
    CheckFTH004();
    const QVariantList analysis = Check(u"INVMB"_s, u"V70"_s, QVariantList { item, D(u"TH007"_s) });
    if (Found(analysis)) {
        // The order of the names matters: answer values 1 to 4 go to MB049, MB064, MC012 and MC013
        // in turn.
        const QStringList targets { u"MB049"_s, u"MB064"_s, u"MC012"_s, u"MC013"_s };
        for (int i = 0; i < targets.size(); ++i)
            PutD(targets[i], analysis.value(i + 1).toString());
    }
}

void SalesSlipRules::qryDetailTH007Validate(TField &Sender)
{
    // Runs whatever the state of G_Valid, so filled lines get a warehouse name too. An unknown
    // warehouse is refused when the item is known. With an unknown item it is a mere warning while
    // the slip is being copied, and otherwise the validator leaves the line's name and location
    // untouched.
    const QString warehouse = plat::trim(Sender.asString());
    if (!warehouse.isEmpty()) {
        const QVariantList answer = Check(u"CMSMC"_s, u"V01"_s, QVariantList { warehouse });
        if (Found(answer)) {
            PutD(u"TH007C"_s, answer.value(1).toString());
        } else if (FTH004) {
            Refuse(u"000001"_s, { Sender.label() });
        } else if (G_Valid2 && FIsCopySelf && !FDoTuneBodyTax) {
            Msg(u"W"_s, u"000004"_s, { Sender.label() });
            PutD(u"TH007C"_s, QString());
        } else {
            return;
        }
    }
    const QVariantList place = Check(u"INVMC"_s, u"V01"_s, QVariantList { D(u"TH004"_s), warehouse });
    PutD(u"TH007C1"_s, Found(place) ? place.value(1).toString() : QString());
}

// ----- quantity, unit, price, amount

void SalesSlipRules::qryDetailTH008Validate(TField &Sender)
{
    // G_Valid is deliberately not tested here. With it off, the price lookup and the packing
    // conversion are skipped, but the amount is still recomputed, which a quantity derived from a
    // packing quantity relies on.
    if (!G_Valid2)
        return;
    const double quantity = salesslip::toNumber(Sender.asString());
    if (G_Valid && quantity != 0) {
        const double lookup = Sys(24) == u"2" && salesslip::hasFraction(quantity)
            ? QtyAddOf(quantity, 0, QString())
            : quantity;
        // A line with any part of an order link keeps its price, so changing the quantity does not
        // replace the price taken over from the order.
        if (D(u"TH014"_s).isEmpty() && D(u"TH015"_s).isEmpty() && D(u"TH016"_s).isEmpty())
            PutD(u"TH012"_s,
                NumText(CounterNumber(u"CopUnitPrice"_s,
                    { S(u"TG004"_s), D(u"TH004"_s), D(u"TH009"_s), S(u"TG011"_s), S(u"TG017"_s),
                        S(u"TG042"_s), lookup, S(u"TG044"_s) })));
        // G_Valid goes off before the packing quantity is written, or its validator would convert
        // it back into this quantity. A packing quantity other than zero is left alone.
        G_Valid = false;
        const auto on = qScopeGuard([this] { G_Valid = true; });
        if (Sys(24) == u"3" && DF(u"TH039"_s) == 0 && D(u"TH004C6"_s) == u"Y")
            PutD(u"TH039"_s, NumText(UnitConvertOf(quantity, D(u"TH009"_s), D(u"TH041"_s))));
    }
    if (quantity == 0)
        PutD(u"TH039"_s, u"0"_s);
    DefaultTH013();
}

void SalesSlipRules::qryDetailTH009Validate(TField &Sender)
{
    // Without a known item there is nothing to check the unit against, so the unit is accepted as
    // typed.
    if (!G_Valid2 || !G_Valid || !FTH004)
        return;
    const QString item = D(u"TH004"_s), unit = plat::trim(Sender.asString());
    if (!Found(Check(u"INVMD"_s, u"V02"_s, QVariantList { item, unit, item, unit })))
        Refuse(u"100026"_s, { QString() });
    {
        G_Valid = false;
        const auto on = qScopeGuard([this] { G_Valid = true; });
        // The test on TH039 covers both conversions: once a packing quantity is present, neither
        // it nor the gift packing is recomputed for the new unit.
        if (Sys(24) == u"3" && DF(u"TH039"_s) == 0 && D(u"TH004C6"_s) == u"Y") {
            PutD(u"TH039"_s, NumText(UnitConvertOf(DF(u"TH008"_s), unit, D(u"TH041"_s))));
            PutD(u"TH040"_s, NumText(UnitConvertOf(DF(u"TH024"_s), unit, D(u"TH041"_s))));
        }
    }
    // The guard above has ended, so this write reaches the price validator with G_Valid on and the
    // amount follows the new unit's price.
    PutD(u"TH012"_s,
        NumText(CounterNumber(u"CopUnitPrice"_s,
            { S(u"TG004"_s), item, unit, S(u"TG011"_s), S(u"TG017"_s), S(u"TG042"_s), PricingQty(),
                S(u"TG044"_s) })));
}

void SalesSlipRules::qryDetailTH010Validate(TField &Sender)
{
    (void)Sender;
}

// Recomputes the amount only for a price entered with both flags on. When the amount validator
// derives the price it switches G_Valid off, so the typed amount is not replaced by its own
// recalculation.
void SalesSlipRules::qryDetailTH012Validate(TField &Sender)
{
    (void)Sender;
    if (G_Valid2 && G_Valid)
        DefaultTH013();
}

// The rate is a plain multiplier, so 0.9 charges 90 percent and 0 makes the amount zero.
void SalesSlipRules::qryDetailTH025Validate(TField &Sender)
{
    (void)Sender;
    if (G_Valid2 && G_Valid)
        DefaultTH013();
}

// Amount is price times pricing quantity times rate, unrounded here: 100 * 3 * 0.9 gives 270. The
// former G_Valid is restored instead of plain true, because the order fill calls this with the
// flag already off and must keep it off.
void SalesSlipRules::DefaultTH013()
{
    if (!qryDetail)
        return;
    const bool was = G_Valid;
    G_Valid = false;
    const auto back = qScopeGuard([this, was] { G_Valid = was; });
    PutD(u"TH013"_s, NumText(DF(u"TH012"_s) * PricingQty() * DF(u"TH025"_s)));
}

void SalesSlipRules::qryDetailTH013Validate(TField &Sender)
{
    // An amount written by the rules already agrees with price and quantity, so just the taxes are
    // brought up to date.
    if (!G_Valid || !G_Valid2) {
        DoMyTax();
        return;
    }
    const double amount = salesslip::toNumber(Sender.asString());
    // A negative amount outside IsRHMode gives a warning and is still processed.
    if (!Glb->IsRHMode && amount < 0)
        Msg(u"W"_s, u"100002"_s, { QString() });
    // A price is worked out from the amount just when the line has none. With quantity 3 and rate
    // 0.9, an amount of 270 gives 270 / 3 / 0.9 = 100. A price already present stays, even if the
    // typed amount no longer matches it.
    if (DF(u"TH012"_s) == 0 && DF(u"TH008"_s) != 0 && DF(u"TH025"_s) != 0) {
        G_Valid = false;
        const auto on = qScopeGuard([this] { G_Valid = true; });
        const double quantity = PricingQty();
        // The quantity is tested again because PricingQty may have converted it, and a zero result
        // must not become a divisor.
        PutD(u"TH012"_s, quantity == 0 ? u"0"_s : NumText(amount / quantity / DF(u"TH025"_s)));
    }
    DoMyTax();
}

// ----- lot, customer item, gift and packing quantities

void SalesSlipRules::qryDetailTH017Validate(TField &Sender)
{
    // A lot not on file for the item is reported but stays on the line.
    const QString lot = plat::trim(Sender.asString());
    if (!G_Valid2 || !G_Valid || lot.isEmpty())
        return;
    if (!Found(Check(u"INVME"_s, u"V01"_s, QVariantList { D(u"TH004"_s), lot })))
        Msg(u"W"_s, u"100007"_s, { QString() });
}

void SalesSlipRules::qryDetailTH019Validate(TField &Sender)
{
    const QString number = plat::trim(Sender.asString());
    if (!G_Valid2 || !G_Valid || number.isEmpty())
        return;
    const QVariantList answer = Check(u"COPMG"_s, u"V02"_s, QVariantList { S(u"TG004"_s), number });
    if (!Found(answer)) {
        Msg(u"W"_s, u"000004"_s, { Sender.label() });
        return;
    }
    // Writing the item with G_Valid on runs the whole item validator, which fills name, unit,
    // warehouse and price. TH004C1 is written afterwards because that validator sets it as well.
    PutD(u"TH004"_s, answer.value(1).toString());
    PutD(u"TH004C1"_s, answer.value(2).toString());
}

void SalesSlipRules::qryDetailTH024Validate(TField &Sender)
{
    if (!G_Valid)
        return;
    // Keeps the gift packing quantity's validator from converting the value back into the gift
    // quantity being validated.
    G_Valid = false;
    const auto on = qScopeGuard([this] { G_Valid = true; });
    if (Sys(24) == u"3" && DF(u"TH040"_s) == 0 && D(u"TH004C6"_s) == u"Y")
        PutD(u"TH040"_s,
            NumText(UnitConvertOf(salesslip::toNumber(Sender.asString()), D(u"TH009"_s), D(u"TH041"_s))));
    else
        PutD(u"TH040"_s, u"0"_s);
}

void SalesSlipRules::qryDetailTH039Validate(TField &Sender)
{
    PackedToQuantity(Sender, u"TH008"_s);
}

void SalesSlipRules::qryDetailTH040Validate(TField &Sender)
{
    PackedToQuantity(Sender, u"TH024"_s);
}

// A fixed-weight item's packing quantity (mode "3") written as its quantity column.
void SalesSlipRules::PackedToQuantity(TField &Sender, const QString &xQuantityField)
{
    // The reverse of the conversions in the quantity validators. If one TH041 unit holds 12 TH009
    // units, a packing quantity of 5 becomes 60.
    if (!G_Valid2 || !G_Valid || Sys(24) != u"3" || D(u"TH004C6"_s) != u"Y")
        return;
    const double quantity
        = UnitConvertOf(salesslip::toNumber(Sender.asString()), D(u"TH041"_s), D(u"TH009"_s));
    // With G_Valid off the quantity's validator does not convert back into packing, yet it still
    // recomputes the amount.
    G_Valid = false;
    const auto on = qScopeGuard([this] { G_Valid = true; });
    PutD(xQuantityField, NumText(quantity));
}

// ----- typed taxes

void SalesSlipRules::qryDetailTH036Validate(TField &Sender)
{
    // A typed tax adjusts the untaxed amount so that both still add up to the line amount. When
    // TG017 is "1", an amount of 105 with tax 5 leaves 100.
    if (!MoneyFieldValidate)
        return;
    const double tax = salesslip::toNumber(Sender.asString());
    if (S(u"TG017"_s) == u"1")
        PutD(u"TH035"_s, NumText(DF(u"TH013"_s) - tax));
    // When the slip's currency equals Sys(3), the local columns repeat the original ones. TH035
    // has to be written before this point, since TH037 copies it.
    if (S(u"TG011"_s) == Sys(3)) {
        PutD(u"TH037"_s, D(u"TH035"_s));
        PutD(u"TH038"_s, NumText(tax));
    }
}

void SalesSlipRules::qryDetailTH038Validate(TField &Sender)
{
    if (!MoneyFieldValidate || S(u"TG017"_s) != u"1")
        return;
    // The converted total is rounded first and the typed tax taken off afterwards, so the two
    // local parts add up to the rounded total. Amount 105 at rate 30 with tax 150 gives 3150 - 150
    // = 3000.
    PutD(u"TH037"_s,
        NumText(RoundDec(NumberLength[10], DF(u"TH013"_s) * F(u"TG012"_s))
            - salesslip::toNumber(Sender.asString())));
}

// ----- edit states

void SalesSlipRules::CheckFTH004()
{
    if (!qryDetail || !qryDetail->active())
        return;
    // The flag is read back from TH004C1 without a lookup. Code that fills a line must therefore
    // write that column before calling this.
    FTH004 = !D(u"TH004C1"_s).isEmpty();
    const auto setReadOnly = [this](const QString &xName, bool xOn) {
        if (TField *field = qryDetail->findField(xName))
            field->readOnly = xOn;
    };
    // The unit can be typed in modes "1" and "3" and is locked in mode "2". Another mode value
    // leaves the three unit columns as they were.
    const QString mode = Sys(24);
    if (mode == u"1" || mode == u"3") {
        setReadOnly(u"TH009"_s, false);
        setReadOnly(u"TH011"_s, true);
        setReadOnly(u"TH041"_s, true);
    } else if (mode == u"2") {
        for (const QString &name : { u"TH009"_s, u"TH011"_s, u"TH041"_s })
            setReadOnly(name, true);
    }
    // An explicit "N" is needed to lock name and specification; a blank TH004C leaves them open.
    const bool fixedName = D(u"TH004C"_s) == u"N";
    setReadOnly(u"TH005"_s, fixedName);
    setReadOnly(u"TH006"_s, fixedName);
    const bool noPacking = D(u"TH041"_s).isEmpty();
    const auto state = qryDetail->state();
    // The state and modified tests keep this from writing to a line that is merely being
    // displayed.
    if (noPacking && (state == plat::db::DataSetState::Edit || state == plat::db::DataSetState::Insert)
        && qryDetail->modified()) {
        // Only a packing quantity that is there is zeroed, so a fixed-weight
        // item's quantity is not converted from nothing.
        for (const QString &name : { u"TH039"_s, u"TH040"_s })
            if (DF(name) != 0)
                PutD(name, u"0"_s);
    }
    setReadOnly(u"TH039"_s, noPacking);
    setReadOnly(u"TH040"_s, noPacking);
}
