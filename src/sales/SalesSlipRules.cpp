/*
 * Applies the rules of a sales slip to two data sets, a header and its lines. Bind hooks a handler
 * to each header field that the query delivers, so the fields must exist by then. The rules read
 * trimmed values through S, F and D, ask the data module through Check and Counter, and write
 * through Put. Saving first evens out line taxes against the header, sums the lines again and then
 * tests the totals. A failed rule shows a message and returns false, or throws Abort through
 * Refuse. G_Valid2 is off for a slip being copied, which skips CheckDataSet.
 */
#include "sales/SalesSlipRules.h"

#include "sales/SalesSlipSupport.h"

#include "core/DataSetHelpers.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/IdChecks.h"
#include "core/NowTexts.h"
#include "core/NumberUtils.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "platform/db/DatasetValues.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Captions of the header fields, used by Bind for the fields on screen and by Label for messages,
// so both name a field alike.
const QList<std::pair<QString, QString>> kLabels { { u"TG001"_s, u"銷貨單別"_s },
    { u"TG002"_s, u"銷貨單號"_s }, { u"TG003"_s, u"銷貨日期"_s }, { u"TG004"_s, u"客戶代號"_s },
    { u"TG005"_s, u"部門"_s }, { u"TG006"_s, u"業務員"_s }, { u"TG007"_s, u"客戶全名"_s },
    { u"TG008"_s, u"送貨地址一"_s }, { u"TG009"_s, u"送貨地址二"_s }, { u"TG010"_s, u"出貨廠別"_s },
    { u"TG011"_s, u"幣別"_s }, { u"TG012"_s, u"匯率"_s }, { u"TG013"_s, u"原幣銷貨金額"_s },
    { u"TG014"_s, u"發票號碼"_s }, { u"TG015"_s, u"統一編號"_s }, { u"TG016"_s, u"發票聯數"_s },
    { u"TG017"_s, u"課稅別"_s }, { u"TG018"_s, u"發票地址一"_s }, { u"TG019"_s, u"發票地址二"_s },
    { u"TG020"_s, u"備註"_s }, { u"TG021"_s, u"發票日期"_s }, { u"TG022"_s, u"列印次數"_s },
    { u"TG023"_s, u"確認碼"_s }, { u"TG025"_s, u"原幣銷貨稅額"_s }, { u"TG026"_s, u"收款業務員"_s },
    { u"TG030"_s, u"發票作廢"_s }, { u"TG031"_s, u"通關方式"_s }, { u"TG032"_s, u"件數"_s },
    { u"TG033"_s, u"總數量"_s }, { u"TG034"_s, u"現銷"_s }, { u"TG035"_s, u"員工代號"_s },
    { u"TG038"_s, u"申報年月"_s }, { u"TG039"_s, u"L/C_NO"_s }, { u"TG042"_s, u"單據日期"_s },
    { u"TG043"_s, u"確認者"_s }, { u"TG044"_s, u"營業稅率"_s }, { u"TG045"_s, u"本幣銷貨金額"_s },
    { u"TG046"_s, u"本幣銷貨稅額"_s }, { u"TG047"_s, u"付款條件代號"_s }, { u"TG048"_s, u"訂單單別"_s },
    { u"TG049"_s, u"訂單單號"_s }, { u"TG052"_s, u"沖抵金額"_s }, { u"TG053"_s, u"沖抵稅額"_s },
    { u"TG060"_s, u"流程代號"_s }, { u"TG061"_s, u"隨貨附發票"_s } };

// Fifteen significant digits hide binary noise: 0.1 + 0.2 is written as 0.3. From 1e15 upwards the
// text switches to exponent form.
QString numberText(double xValue)
{
    return QString::number(xValue, 'g', 15);
}

} // namespace

SalesSlipView::~SalesSlipView() = default;

// The master has to exist, since S, F and Put use it without a test. The detail may be null, and D
// then returns empty text.
SalesSlipRules::SalesSlipRules(TdmBase *xDm, TDataSet *xMaster, TDataSet *xDetail)
    : dm(xDm), qryMaster(xMaster), qryDetail(xDetail)
{
}

SalesSlipRules::~SalesSlipRules() = default;

// The text is returned as separate lines. Left joins keep a slip in the list even when one of its
// codes has no record in the joined table.
QStringList SalesSlipRules::MasterSQL(bool xNewestFirst)
{
    // As it stands the where clause matches no row, so the query delivers its columns without
    // data. With xNewestFirst the descending order applies to TG002 alone; the slip types in TG001
    // still run upwards.
    return { u"select TOP 500 COPTG.*,"_s,
        u"  Q1.MQ002 as TG001C1,Q1.MQ019 as TG001C2,Q1.MQ017 as TG001C3,Q1.MQ023 as TG001C4,"_s,
        u"  Q1.MQ007 as TG001C5,Q1.MQ020 as TG001C6,Q1.MQ024 as MQ024C,Q1.MQ003 as MQ003C,"_s,
        u"  C1.MA002 as TG004C1,C1.MA032 as TG004C2,C1.MA068 as TG004C3,C1.MA087 as MA087C,"_s,
        u"  C1.MA089 as MA089C,C1.MA093 as MA093C,C1.MA065 as MA065C,C1.MA084 as MA084C,"_s,
        u"  C1.MA097 as MA097C,C1.MA036 as MA036C,C1.MA066 as MA066C,C1.MA006 as TEL,C1.MA008 as FAX,"_s,
        u"  MB002 as TG010C1,ME002 as TG005C1,V1.MV002 as TG006C1,V2.MV002 as TG026C1,V3.MV002 as TG035C,"_s,
        u"  CMSMF.MF002 as TG011C1,U1.MF002 as TG043C,NA003 as TG047C,Q2.MQ002 as TG057C,C2.MA002 as TG067C,"_s,
        u"  0.0 as TG013C,0.0 as TG045C"_s, u"from COPTG as COPTG"_s,
        u"  left join CMSMQ as Q1 on Q1.MQ001=COPTG.TG001"_s,
        u"  left join COPMA as C1 on C1.MA001=COPTG.TG004"_s,
        u"  left join CMSMB as CMSMB on MB001=COPTG.TG010"_s,
        u"  left join CMSME as CMSME on ME001=COPTG.TG005"_s,
        u"  left join CMSMV as V1 on V1.MV001=COPTG.TG006"_s,
        u"  left join CMSMV as V2 on V2.MV001=COPTG.TG026"_s,
        u"  left join CMSMV as V3 on V3.MV001=COPTG.TG035"_s,
        u"  left join CMSMF as CMSMF on CMSMF.MF001=COPTG.TG011"_s,
        u"  left join ADMMF as U1 on U1.MF001=COPTG.TG043"_s,
        u"  left join CMSNA as CMSNA on NA001='2' and NA002=COPTG.TG047"_s,
        u"  left join CMSMQ as Q2 on Q2.MQ001=COPTG.TG057"_s,
        u"  left join COPMA as C2 on C2.MA001=COPTG.TG067"_s, u" /*WHERE*/  WHERE 0=1"_s,
        xNewestFirst ? u"/*ORDER*/ ORDER BY  TG001,TG002 DESC "_s : u" /*order*/ order by TG001,TG002"_s };
}

QStringList SalesSlipRules::DetailSQL()
{
    // TH008C, TH024C, TH009C, TH039C and TH040C repeat stored columns under a second name. The
    // user edits the originals, and CheckTH008TH024QTY still finds the saved quantity and unit in
    // the copies. The two parameters carry the names of the header's key fields.
    return { u"select COPTH.*,"_s,
        u"  INVMB.MB066 as TH004C,INVMB.MB001 as TH004C1,INVMB.MB022 as TH017C,CMSMC.MC002 as TH007C,"_s,
        u"  INVMB.MB085 as TH004C2,INVMB.MB086 as TH004C3,INVMB.MB087 as TH004C4,INVMB.MB088 as TH004C5,"_s,
        u"  INVMB.MB091 as TH004C6,COPTH.TH008 as TH008C,COPTH.TH024 as TH024C,COPTH.TH009 as TH009C,"_s,
        u"  COPTH.TH039 as TH039C,COPTH.TH040 as TH040C,COPTC.TC012 as TH016c,INVMC.MC003 as TH007C1,"_s,
        u"  INVMB.MB049 as MB049,INVMB.MB064 as MB064,INVMC.MC012 as MC012,INVMC.MC013 as MC013"_s,
        u"from COPTH as COPTH"_s, u"  left join INVMB as INVMB on INVMB.MB001=COPTH.TH004"_s,
        u"  left join CMSMC as CMSMC on CMSMC.MC001=COPTH.TH007"_s,
        u"  left join COPTC as COPTC on COPTC.TC001=COPTH.TH014 and COPTC.TC002=COPTH.TH015"_s,
        u"  left join INVMC as INVMC on INVMC.MC001=COPTH.TH004 and INVMC.MC002=COPTH.TH007"_s,
        u"where TH001=:TG001 AND TH002=:TG002"_s, u"order by TH003"_s };
}

QString SalesSlipRules::Label(const QString &xField)
{
    for (const auto &[name, label] : kLabels)
        if (name == xField)
            return label;
    // A field without a caption is named by its own column name, so a message is not left with a
    // gap.
    return xField;
}

void SalesSlipRules::Bind()
{
    using Handler = void (SalesSlipRules::*)(TField &);
    // Adding a validation takes a handler with this signature and an entry here; a field the query
    // does not deliver is passed over below.
    const QList<std::pair<QString, Handler>> handlers {
        { u"TG001"_s, &SalesSlipRules::qryMasterTG001Validate },
        { u"TG002"_s, &SalesSlipRules::qryMasterTG002Validate },
        { u"TG042"_s, &SalesSlipRules::qryMasterTG042Validate },
        { u"TG004"_s, &SalesSlipRules::qryMasterTG004Validate },
        { u"TG005"_s, &SalesSlipRules::qryMasterTG005Validate },
        { u"TG006"_s, &SalesSlipRules::qryMasterTG006Validate },
        { u"TG010"_s, &SalesSlipRules::qryMasterTG010Validate },
        { u"TG011"_s, &SalesSlipRules::qryMasterTG011Validate },
        { u"TG012"_s, &SalesSlipRules::qryMasterTG012Validate },
        { u"TG014"_s, &SalesSlipRules::qryMasterTG014Validate },
        { u"TG015"_s, &SalesSlipRules::qryMasterTG015Validate },
        { u"TG017"_s, &SalesSlipRules::qryMasterTG017Validate },
        { u"TG021"_s, &SalesSlipRules::qryMasterTG021Validate },
        { u"TG026"_s, &SalesSlipRules::qryMasterTG026Validate },
        { u"TG032"_s, &SalesSlipRules::qryMasterTG032Validate },
        { u"TG034"_s, &SalesSlipRules::qryMasterTG034Validate },
        { u"TG035"_s, &SalesSlipRules::qryMasterTG035Validate },
        { u"TG039"_s, &SalesSlipRules::qryMasterTG039Validate },
        { u"TG044"_s, &SalesSlipRules::qryMasterTG044Validate },
        { u"TG047"_s, &SalesSlipRules::qryMasterTG047Validate },
        { u"TG048"_s, &SalesSlipRules::qryMasterTG048Validate },
        { u"TG049"_s, &SalesSlipRules::qryMasterTG049Validate },
        { u"TG052"_s, &SalesSlipRules::qryMasterTG052Validate },
        { u"TG053"_s, &SalesSlipRules::qryMasterTG053Validate },
        { u"TG060"_s, &SalesSlipRules::qryMasterTG060Validate },
    };
    // The lambda keeps a pointer to this object, so the object must live as long as the fields can
    // still validate. Calling Bind again replaces the handler instead of adding a second one.
    for (const auto &[name, handler] : handlers)
        if (TField *field = qryMaster->findField(name))
            field->onValidate = [this, handler](TField &f) { (this->*handler)(f); };
    for (const auto &[name, label] : kLabels)
        if (TField *field = qryMaster->findField(name))
            field->displayLabel = label;
    // The totals with tax are those of the slip shown, whatever the query read for them
    // ("0.0"): a stored, refreshed or new slip shows its own.
    for (const auto &[total, amount, tax] : { std::tuple { u"TG013C"_s, u"TG013"_s, u"TG025"_s },
             std::tuple { u"TG045C"_s, u"TG045"_s, u"TG046"_s } })
        if (TField *field = qryMaster->findField(total))
            field->onGetText = [this, amount, tax](TField &xField, QString &xText, bool xDisplay) {
                // The sum is formed whenever the text is asked for, so it follows the two parts
                // without being stored: 1000 and 50 show 1050. The display format is used for
                // showing, and plain digits for editing.
                const double sum = F(amount) + F(tax);
                xText = xDisplay && !xField.displayFormat.isEmpty()
                    ? plat::db::values::formatFloat(xField.displayFormat, sum)
                    : numberText(sum);
            };
}

// ----- helpers

TField &SalesSlipRules::M(const QString &xName)
{
    // Hands out the field itself, for callers that write to it or need its text untrimmed.
    return qryMaster->fieldByName(xName);
}

QString SalesSlipRules::S(const QString &xName)
{
    // A column the query does not deliver reads as empty, so the rules treat it like a blank one.
    TField *field = qryMaster->findField(xName);
    return field ? plat::trim(field->asString()) : QString();
}

double SalesSlipRules::F(const QString &xName)
{
    TField *field = qryMaster->findField(xName);
    return field ? salesslip::toNumber(field->asString()) : 0;
}

QString SalesSlipRules::D(const QString &xName)
{
    TField *field = qryDetail ? qryDetail->findField(xName) : nullptr;
    return field ? plat::trim(field->asString()) : QString();
}

void SalesSlipRules::Put(const QString &xName, const QString &xValue)
{
    // Columns that are not in the query are passed over silently, so a caller cannot tell from
    // here whether the value was stored.
    if (TField *field = qryMaster->findField(xName))
        SetField(field, xValue, true);
}

void SalesSlipRules::PutDefault(const QString &xName, const QString &xValue)
{
    SetFieldDefault(qryMaster->findField(xName), xValue);
}

bool SalesSlipRules::Inserting() const
{
    return qryMaster->state() == plat::db::DataSetState::Insert;
}

bool SalesSlipRules::Editing() const
{
    return salesslip::isEditState(qryMaster);
}

QString SalesSlipRules::Sys(int xNumber) const
{
    return plat::trim(Glb->SysValue.value(xNumber));
}

QVariantList SalesSlipRules::Check(const QString &xName, const QString &xType, const QVariant &xValues)
{
    QVariant answer;
    dm->GetCheckData(nullptr, xName, xType, xValues, Is3Tier, answer);
    // The list handed back has at least one entry: no answer becomes a single 0. Callers can
    // therefore read position 0 as the found mark, and CheckDataSet takes a size of 1 as not
    // found.
    QVariantList list = answer.toList();
    if (list.isEmpty())
        list << 0;
    return list;
}

int SalesSlipRules::Msg(const QString &xKind, const QString &xCode, const QVariantList &xArgs)
{
    return dm->DSMessage(xKind, xCode, xArgs);
}

// Does not return to the caller: the message is shown first, then Abort unwinds the running post
// or confirmation. Handlers that catch Abort stay silent because the user has already been told.
void SalesSlipRules::Refuse(const QString &xCode, const QVariantList &xArgs)
{
    Msg(u"E"_s, xCode, xArgs);
    throw plat::Abort();
}

QVariant SalesSlipRules::Counter(const QString &xName, const QVariantList &xValues)
{
    return dm->GetCounter(xName, xValues, QVariantList { FCompanyID, FDBName });
}

QString SalesSlipRules::NextSlipNumber()
{
    // The number is drawn for the slip type and the document date, with today standing in for a
    // blank date. Empty text means that no number could be given.
    QString date = S(u"TG042"_s);
    if (date.isEmpty())
        date = NowYMD();
    QString number;
    if (!dm->GetAutoNo(u"COPTG"_s, u"TG001,TG002"_s, QVariantList { S(u"TG001"_s) }, date, FDBName, number))
        return QString();
    return number;
}

QString SalesSlipRules::TaxMode()
{
    // The customer's own setting wins over system value 6. CheckMainBodyTax compares slip and
    // lines when the result is 1.
    const QString mode = S(u"MA087C"_s);
    return mode.isEmpty() ? Sys(6) : mode;
}

// ----- life cycle

void SalesSlipRules::DefaultMaster()
{
    // Year and month are compared as text, which works for six digits each: 202405 is not before
    // 202404. If today lies before the month in system value 11, the date stays blank for the user
    // to fill.
    if (S(u"TG042"_s).isEmpty() && NowYMD().left(6) >= Sys(11))
        PutDefault(u"TG042"_s, NowYMD());
    // Comes after the date because the lookup is keyed by TG042. Code and name are filled from the
    // same answer so that they match.
    if (S(u"TG010"_s).isEmpty()) {
        QVariant answer;
        if (dm->CheckReturn(
                nullptr, u"CMSMB"_s, u"V02"_s, QVariantList { S(u"TG042"_s) }, answer, u"N"_s, Is3Tier)) {
            const QVariantList columns = answer.toList();
            PutDefault(u"TG010"_s, columns.value(0).toString());
            PutDefault(u"TG010C1"_s, columns.value(1).toString());
        }
    }
    const QList<std::pair<QString, QString>> defaults { { u"TG011"_s, Sys(3) }, { u"TG013"_s, u"0"_s },
        { u"TG016"_s, Sys(26) == u"1" ? u"2"_s : u"A"_s }, { u"TG017"_s, u"2"_s }, { u"TG022"_s, u"0"_s },
        { u"TG023"_s, u"N"_s }, { u"TG024"_s, u"N"_s }, { u"TG025"_s, u"0"_s }, { u"TG030"_s, u"N"_s },
        { u"TG031"_s, u"1"_s }, { u"TG033"_s, u"0"_s }, { u"TG034"_s, u"N"_s }, { u"TG036"_s, u"N"_s },
        { u"TG037"_s, u"N"_s }, { u"TG041"_s, u"0"_s }, { u"TG056"_s, u"N"_s }, { u"TG059"_s, u"N"_s },
        { u"TG061"_s, u"N"_s }, { u"TG062"_s, u"N"_s }, { u"TG063"_s, u"0"_s },
        { u"TG068"_s, Glb->IsRHMode ? u"N"_s : u"1"_s }, { u"TG070"_s, u"N"_s }, { u"TG072"_s, u"5"_s } };
    for (const auto &[name, value] : defaults)
        PutDefault(name, value);
    // Passing the rate through a number tidies its text, so 0.050 is stored as 0.05.
    PutDefault(u"TG044"_s, QString::number(salesslip::toNumber(Sys(4)), 'g', 15));
    if (Glb->Auto001)
        PutDefault(u"TG001"_s, u"2300"_s);
}

void SalesSlipRules::DefaultDetail()
{
    if (!qryDetail)
        return;
    // TH025 starts with the customer's factor when MA097C is Y and with 1 otherwise. It is read
    // from the header now, so a customer chosen later does not change it through this method.
    const QList<std::pair<QString, QString>> defaults { { u"TH020"_s, u"N"_s }, { u"TH021"_s, u"N"_s },
        { u"TH026"_s, u"N"_s }, { u"TH031"_s, u"1"_s }, { u"TH042"_s, S(u"TG062"_s) },
        { u"TH025"_s, S(u"MA097C"_s) == u"Y" ? M(u"MA036C"_s).asString() : u"1"_s } };
    for (const auto &[name, value] : defaults)
        if (TField *field = qryDetail->findField(name))
            SetField(field, value, true);
    // Until this is set again, CheckDataSet skips the lot and warehouse checks for the line.
    FTH004 = false;
}

void SalesSlipRules::AfterInsert()
{
    G_Valid = true;
    // A slip typed by the user is validated from the start, while a copy is filled with G_Valid2
    // off and has its lines corrected instead of refused.
    G_Valid2 = !FIsCopySelf;
}

bool SalesSlipRules::BeforeEdit()
{
    // Under system value 26 of 2, a slip of kind A that already has an invoice number is closed to
    // editing. CanReEdit relies on the same test.
    if (Sys(26) == u"2" && !S(u"TG014"_s).isEmpty() && S(u"TG016"_s) == u"A") {
        Msg(u"E"_s, u"200016"_s);
        if (View)
            View->SetReConfirmEnabled(false);
        return false;
    }
    return true;
}

void SalesSlipRules::AfterEdit()
{
    Validate_CMSMF();
    G_Valid = true;
    G_Valid2 = true;
    SetTG038State(S(u"TG034"_s));
    SetTG016State(S(u"TG016"_s));
}

bool SalesSlipRules::CheckDataSet(TDataSet *xDataSet)
{
    // True means the record may go on. Nothing is tested for a copied slip or while the header is
    // not being edited.
    if (!G_Valid2 || !Editing())
        return true;
    const auto missing = [this](const QString &xLabels) {
        Msg(u"E"_s, u"000003"_s, { xLabels });
        return false;
    };
    if (xDataSet == qryMaster) {
        if (S(u"TG034"_s) == u"Y" && S(u"TG038"_s).isEmpty())
            return missing(Label(u"TG038"_s));
        if (S(u"MQ003C"_s) == u"28" && S(u"TG060"_s).isEmpty())
            return missing(Label(u"TG060"_s));
        return true;
    }
    if (xDataSet != qryDetail || !qryDetail)
        return true;
    const QString type = D(u"TH014"_s), number = D(u"TH015"_s), line = D(u"TH016"_s);
    // One empty part is enough to make the reference partial, and so is a reference with all three
    // empty.
    const bool partial = type.isEmpty() || number.isEmpty() || line.isEmpty();
    if (S(u"TG001C2"_s) == u"Y" && partial) {
        QStringList labels;
        for (const QString &name : { u"TH014"_s, u"TH015"_s, u"TH016"_s })
            labels << qryDetail->fieldByName(name).label();
        return missing(labels.join(u'-'));
    }
    if (S(u"MQ003C"_s) == u"28" && partial) {
        Msg(u"E"_s, u"100435"_s);
        return false;
    }
    // A complete reference has to name an order line that fits the customer, plant, currency and
    // tax kind of the header, and the item there has to be the one on this line.
    if (!partial && S(u"TG001C2"_s) == u"Y") {
        const QVariantList answer = Check(u"COPTD"_s, u"V01"_s,
            QVariantList { type, number, line, S(u"TG004"_s), S(u"TG010"_s), S(u"TG011"_s), S(u"TG017"_s) });
        if (answer.size() <= 1) {
            Msg(u"E"_s, u"100061"_s);
            if (View)
                View->FocusField(u"TH016"_s);
            return false;
        }
        if (salesslip::toNumber(answer.value(0)) > 0
            && plat::trim(answer.value(1).toString()) != D(u"TH004"_s)) {
            Msg(u"E"_s, u"100038"_s);
            return false;
        }
    }
    if (FTH004) {
        const QString lotRule = D(u"TH017C"_s);
        if ((lotRule == u"Y" || lotRule == u"T") && D(u"TH017"_s).isEmpty()) {
            Msg(u"E"_s, u"100022"_s);
            return false;
        }
        // Lot rule W asks for the lot number without insisting on it, whereas Y and T refuse the
        // line.
        if (lotRule == u"W" && D(u"TH017"_s).isEmpty())
            Msg(u"W"_s, u"100028"_s);
        // The warehouse is looked up together with the plant of the header, so one that exists
        // under another plant is refused as well.
        QVariant answer;
        if (!dm->CheckReturn(nullptr, u"CMSMC"_s, u"V03"_s, QVariantList { D(u"TH007"_s), S(u"TG010"_s) },
                answer, u"N"_s, Is3Tier)) {
            Msg(u"E"_s, u"100099"_s);
            return false;
        }
    }
    return true;
}

bool SalesSlipRules::CheckBeforeSave()
{
    // Has to come first because it may change the header totals that the tests below compare.
    CheckMainBodyTax();
    const auto refuse = [this](const QString &xCode, const QVariantList &xArgs = {}) {
        Msg(u"E"_s, xCode, xArgs);
        return false;
    };
    // The amount offset may not exceed the slip: 1200 against 1000 is refused. The second test
    // lets a return with a negative total and no offset through.
    if (F(u"TG013"_s) < F(u"TG052"_s) && F(u"TG052"_s) > 0)
        return refuse(u"100280"_s, { Label(u"TG052"_s), Label(u"TG013"_s) });
    if (F(u"TG025"_s) < F(u"TG053"_s) && F(u"TG052"_s) > 0)
        return refuse(u"100280"_s, { Label(u"TG053"_s), Label(u"TG025"_s) });
    // Slips with a negative total are exempt from this pairing of TG016 and TG017.
    if (F(u"TG045"_s) >= 0 && S(u"TG016"_s) == u"3" && S(u"TG017"_s) == u"2")
        return refuse(u"100023"_s, { Label(u"TG017"_s) });
    if (Glb->CustomID != u"HUX" && Sys(26) == u"1" && S(u"TG061"_s) == u"Y" && S(u"TG014"_s).isEmpty()
        && S(u"TG001C3"_s) == u"N" && F(u"TG045"_s) != 0)
        return refuse(u"100459"_s);
    // For a slip type with TG001C6 of N, neither an order reference nor an offset amount or tax
    // may be filled in.
    if (S(u"TG001C6"_s) == u"N"
        && (!S(u"TG048"_s).isEmpty() || !S(u"TG049"_s).isEmpty() || F(u"TG052"_s) != 0 || F(u"TG053"_s) != 0))
        return refuse(u"100345"_s);
    if (qryDetail && qryDetail->active()) {
        // The line being typed is posted first so that the scan below sees its final values.
        if (salesslip::isEditState(qryDetail))
            qryDetail->post();
        qryDetail->disableControls();
        const auto resume = qScopeGuard([this] { qryDetail->enableControls(); });
        // A TH017 of exactly twenty asterisks stops the save, and the cursor stays on that line so
        // the user can correct it.
        for (qryDetail->first(); !qryDetail->eof(); qryDetail->next())
            if (qryDetail->findField(u"TH017"_s)
                && qryDetail->fieldByName(u"TH017"_s).asString() == QString(20, u'*'))
                return refuse(u"100161"_s);
    }
    // An empty slip is questioned but can still be saved.
    if (F(u"TG045"_s) == 0 && F(u"TG046"_s) == 0 && F(u"TG033"_s) == 0)
        Msg(u"W"_s, u"100102"_s);
    if (Sys(26) == u"2") {
        const QVariantList limit = Check(u"CMSMQ"_s, u"V60"_s, QVariantList { S(u"TG001"_s) });
        // The limit is compared with amount plus tax in local currency, and reaching it exactly is
        // allowed. If nothing is found for the slip type there is no limit.
        if (salesslip::toNumber(limit.value(0)) > 0
            && F(u"TG045"_s) + F(u"TG046"_s) > salesslip::toNumber(limit.value(1)))
            return refuse(u"200009"_s);
    }
    if (Glb->CustomID != u"QELSO" && !S(u"TG014"_s).isEmpty()) {
        QVariant answer;
        // A hit means the invoice number is already recorded there, so the slip cannot be saved
        // with it.
        if (dm->CheckReturn(
                nullptr, u"ACRTA"_s, u"V04"_s, QVariantList { S(u"TG014"_s) }, answer, u"N"_s, Is3Tier))
            return refuse(u"100566"_s);
    }
    return true;
}

// ----- tax

void SalesSlipRules::DoMyTax()
{
    if (!qryDetail)
        return;
    const double amount = salesslip::toNumber(qryDetail->fieldByName(u"TH013"_s).asString());
    // A line without an amount gets four zeros, which also clears taxes left over from an earlier
    // amount.
    QVariantList values { 0.0, 0.0, 0.0, 0.0 };
    if (amount != 0)
        CalcTaxAmounts({ S(u"TG011"_s), Sys(3), F(u"TG044"_s), S(u"TG017"_s), F(u"TG012"_s), NumberLength[6],
                           NumberLength[10], amount },
            values);
    // Off while the four results are written, and on again even if one of the writes throws.
    MoneyFieldValidate = false;
    const auto restore = qScopeGuard([this] { MoneyFieldValidate = true; });
    // The order has to match the calculated values: amount and tax in the slip's currency, then
    // amount and tax in local currency.
    const QStringList names { u"TH035"_s, u"TH036"_s, u"TH037"_s, u"TH038"_s };
    for (int i = 0; i < names.size(); ++i)
        SetField(&qryDetail->fieldByName(names[i]), numberText(values.value(i).toDouble()), true);
}

bool SalesSlipRules::CheckMainBodyTax()
{
    // Tells qryDetailBeforePost that the posts below correct taxes, so prices and stock are not
    // checked again. The guard clears it on every return.
    FDoTuneBodyTax = true;
    const auto done = qScopeGuard([this] { FDoTuneBodyTax = false; });
    if (TaxMode() != u"1" || !qryDetail || !qryDetail->active())
        return true;
    if (salesslip::isEditState(qryDetail))
        qryDetail->post();
    // For tax kind 1 the calculation starts from the amount including tax: TG013 of 952 and TG025
    // of 48 hand in 1000. Other kinds hand in TG013 alone.
    const double amount = S(u"TG017"_s) == u"1" ? F(u"TG013"_s) + F(u"TG025"_s) : F(u"TG013"_s);
    QVariantList document;
    CalcTaxAmounts({ S(u"TG011"_s), Sys(3), F(u"TG044"_s), S(u"TG017"_s), F(u"TG012"_s), NumberLength[6],
                       NumberLength[10], amount },
        document);
    const QStringList header { u"TG013"_s, u"TG025"_s, u"TG045"_s, u"TG046"_s };
    bool same = true;
    QVariantList diffs;
    for (int i = 0; i < 4; ++i) {
        const double want = document.value(i).toDouble();
        same = same && CompareFloat(want, F(header[i])) == 0;
        // What the slip should have minus what the header has: a tax of 5 against 5.01 gives
        // -0.01. The first two differences are rounded to the digits of the slip's currency, the
        // last two to those in NumberLength[10].
        diffs << RoundDec(NumberLength[i < 2 ? 6 : 10], want - F(header[i]));
    }
    if (same)
        return true;
    // If the differences cannot be spread the user is warned, and the save goes on.
    if (!SpreadRoundingDiff(qryDetail, nullptr, diffs, { u"TH035"_s, u"TH036"_s, u"TH037"_s, u"TH038"_s }))
        Msg(u"W"_s, u"100083"_s);
    // The header is summed from the corrected lines instead of taking the calculated figures, so
    // header and lines agree in either case.
    OnBodySumTotal();
    return true;
}

void SalesSlipRules::DoTAXMB008()
{
    if (!UpdateConnection)
        return;
    // A track that has recorded no number yet (MB008 NULL) takes the first one.
    const QString sql
        = u"  UPDATE $$TAXMB SET MB008 = :TG014   WHERE SUBSTRING( :TG021 , 1,6) BETWEEN MB002 and MB003 "
          u" AND     :TG016 = MB004 AND :TG014  BETWEEN MB006 AND MB007 AND    "
          u" (MB008 IS NULL OR :TG014 > MB008) "_s;
    TADOQuery query(UpdateConnection);
    const QString invoice = S(u"TG014"_s);
    try {
        dm->PrepareSQL(&query, sql, false);
        // The values go in by position, one for each place a parameter appears in the text, which
        // is why the invoice number is given three times. A number below the recorded one changes
        // nothing, so invoices entered out of order do not turn the track back.
        dm->RunSQL(&query, QVariantList { invoice, S(u"TG021"_s), S(u"TG016"_s), invoice, invoice }, 0, true);
    } catch (const plat::Abort &) {
        // The runner has shown the error; the saved slip stands.
    }
}

// ----- confirming, void switch, re-edit

bool SalesSlipRules::DoCallConfirm(TConfirmAction xAction)
{
    // Declared to return bool so that it fits into return statements, although Refuse throws
    // before a value is produced.
    const auto refuse
        = [this](const QString &xCode, const QVariantList &xArgs = {}) -> bool { Refuse(xCode, xArgs); };
    // Cash sales skip the credit check. Upper and lower case Y are two different settings here:
    // the first takes its mode from the COPMH answer, the second from the customer's MA089C.
    if (xAction == daConfirm && S(u"TG034"_s) != u"Y") {
        const QString credit = S(u"TG004C2"_s);
        const QVariantList key { S(u"TG004"_s), S(u"TG001"_s), S(u"TG002"_s) };
        if (credit == u"Y") {
            const QVariantList check = Check(u"COPMH"_s, u"V01"_s, QVariantList { S(u"TG004"_s) });
            const QString mode = plat::trim(check.value(1).toString());
            if (salesslip::toNumber(check.value(0)) > 0 && mode != u"1") {
                const QVariantList position = Counter(u"CreditCtrl"_s, key).toList();
                const double used = salesslip::toNumber(position.value(8)),
                             limit = salesslip::toNumber(position.value(7));
                // Using the limit up exactly is allowed. Above it, mode 2 warns and lets the
                // confirmation go on, while other modes refuse; mode 1 was left out before the
                // credit was counted.
                if (used > limit) {
                    const QVariantList args { position.value(8).toString(), position.value(7).toString() };
                    if (mode != u"2")
                        return refuse(u"100166"_s, args);
                    Msg(u"W"_s, u"100047"_s, args);
                }
            }
        } else if (credit == u"y" && S(u"MA089C"_s) != u"1") {
            const QVariantList position = Counter(u"CreditCtrl"_s, key).toList();
            // The credit used is weighted by MA093C before the comparison: 1000 at 0.8 counts as
            // 800 and stays within a limit of 900.
            const double used = salesslip::toNumber(position.value(8)) * F(u"MA093C"_s);
            const double limit = salesslip::toNumber(position.value(7));
            if (used > limit) {
                const QVariantList args { numberText(used), position.value(7).toString() };
                if (S(u"MA089C"_s) != u"2")
                    return refuse(u"100166"_s, args);
                Msg(u"W"_s, u"100047"_s, args);
            }
        }
    } else if (xAction == daCancelConfirm) {
        // TG059 has to be exactly N, so a blank value refuses the cancellation as well.
        if (S(u"TG059"_s) != u"N")
            return refuse(u"100402"_s);
        if (S(u"TG036"_s) == u"Y" || S(u"TG037"_s) == u"Y")
            return refuse(u"100159"_s);
        if (S(u"TG056"_s) == u"Y")
            return refuse(u"100414"_s);
        const QVariantList follow
            = Check(u"COPTG"_s, u"V02"_s, QVariantList { S(u"TG001"_s), S(u"TG002"_s) });
        // A follow-on document was found, and the next three values of the answer name it in the
        // message.
        if (salesslip::toNumber(follow.value(0)) != 0)
            return refuse(u"100045"_s, { follow.value(1), follow.value(2), follow.value(3) });
    } else if (xAction == daCancelNoUse) {
        if (!S(u"TG057"_s).isEmpty() && !S(u"TG058"_s).isEmpty())
            return refuse(u"100415"_s);
        if (S(u"TG030"_s) == u"Y")
            return refuse(u"100561"_s);
    }
    return true;
}

void SalesSlipRules::SetTG030(const QString &xReason)
{
    (void)xReason;
    if (S(u"TG023"_s) != u"V") {
        dm->ShowMessage(u"先作廢銷貨單才可作廢發票!"_s);
        return;
    }
    // Switches the mark between Y and N, so a second call takes the voiding back. Any value other
    // than Y becomes Y, and the change is written to the database at once.
    qryMaster->edit();
    M(u"TG030"_s).setAsString(S(u"TG030"_s) == u"Y" ? u"N"_s : u"Y"_s);
    qryMaster->post();
    qryMaster->applyUpdates();
}

bool SalesSlipRules::CanReEdit()
{
    // BeforeEdit has shown its message already. This refusal ends the whole action by Abort, while
    // the ones below return false.
    if (!BeforeEdit())
        throw plat::Abort();
    if (S(u"TG036"_s) == u"Y" || S(u"TG037"_s) == u"Y") {
        Msg(u"E"_s, u"100284"_s);
        return false;
    }
    const QVariantList follow = Check(u"COPTG"_s, u"V02"_s, QVariantList { S(u"TG001"_s), S(u"TG002"_s) });
    if (salesslip::toNumber(follow.value(0)) > 0) {
        Msg(u"E"_s, u"100045"_s, { follow.value(1), follow.value(2), follow.value(3) });
        return false;
    }
    return true;
}

bool SalesSlipRules::CheckReEditOk()
{
    // The first blank field ends the check, so the user is told about one missing value at a time.
    for (const QString &name : { u"TG016"_s, u"TG017"_s })
        if (S(name).isEmpty()) {
            Msg(u"E"_s, u"000003"_s, { Label(name) });
            return false;
        }
    if (S(u"TG034"_s) == u"Y" && S(u"TG038"_s).isEmpty()) {
        Msg(u"E"_s, u"000003"_s, { Label(u"TG038"_s) });
        return false;
    }
    if (!S(u"TG014"_s).isEmpty()) {
        QVariant answer;
        if (dm->CheckReturn(
                nullptr, u"ACRTA"_s, u"V04"_s, QVariantList { S(u"TG014"_s) }, answer, u"N"_s, Is3Tier)) {
            Msg(u"E"_s, u"100566"_s);
            return false;
        }
    }
    return true;
}

// ----- prints, colours

QString SalesSlipRules::PrintDefaultValue()
{
    // TG002 is taken untrimmed here, unlike in InvoicePrintCall. Type 2300 and number 001 give
    // msTG001=2300-001.
    return u"msTG001="_s + S(u"TG001"_s) + u'-' + M(u"TG002"_s).asString();
}

SalesSlipPrintCall SalesSlipRules::InvoicePrintCall()
{
    // A filled refusal means there is nothing to print, and program stays unset. Otherwise program
    // and defaultValue are filled, and confirmText where the user should be asked first.
    SalesSlipPrintCall call;
    if (S(u"TG023"_s) != u"Y") {
        call.refusal = u"未確認!"_s;
        return call;
    }
    if (S(u"TG014"_s).isEmpty()) {
        call.refusal = u"發票號碼空白!"_s;
        return call;
    }
    const QString slip = S(u"TG001"_s) + u'-' + S(u"TG002"_s);
    const QString kind = S(u"TG016"_s);
    // Kinds 7 and 8 have their own print program and go without a question; a filled TG015 adds
    // the report type.
    if (kind == u"7" || kind == u"8") {
        call.program = u"COPPR82"_s;
        call.defaultValue = u"edTG001C="_s + slip;
        if (!S(u"TG015"_s).isEmpty())
            call.defaultValue += u"||cboReportType=11"_s;
        return call;
    }
    call.confirmText = u"確認 列印發票 單號:"_s + slip + u" 客戶:"_s + S(u"TG004C1"_s) + u" 發票號碼:"_s
        + S(u"TG014"_s) + u" ?"_s;
    call.program = u"COPPR32"_s;
    // The program takes a range, so the same slip is given as its start and end.
    call.defaultValue = u"rgTG001C="_s + slip + u',' + slip;
    return call;
}

qint64 SalesSlipRules::RowFontColor()
{
    if (!Glb->IsRHMode)
        return -1;
    // Tested first, so a slip whose TG070 is not Y gets this colour whatever TG034 and TG068 hold.
    // The result -1 stands for no special colour.
    if (S(u"TG070"_s) != u"Y")
        return 0x000000FF;
    if (S(u"TG034"_s) == u"N" && S(u"TG068"_s) == u"N")
        return 0x00FF0000;
    return -1;
}
