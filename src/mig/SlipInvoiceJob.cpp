/*
 * Stages one sales invoice at a time and later turns its staged rows into the XML of an invoice
 * message. The current row of qryMain names the invoice (TG014, TG038); OpenInvoiceSource turns
 * that key into the source rows of qryCOPTG, which StageDocument walks to insert a header, then
 * the numbered lines, and last the totals on the header. Values that differ between messages come
 * from the virtual hooks. BuildXml works from the staged rows it is handed, not from qryCOPTG.
 */
#include "mig/SlipInvoiceJob.h"

#include "core/NumberUtils.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "platform/Errors.h"

#include <QSet>

using namespace Qt::StringLiterals;

SlipInvoiceJob::SlipInvoiceJob(TdmBase *xDm) : MigBatchJob(xDm)
{
    for (TADOQuery *query : { &qryCOPTG, &UpdateCOPTG, &UpdateACRTA })
        query->connection = &BatchConnect;
    // FindQuery compares against this name; without it a lookup of qryCOPTG would fall through to
    // the base class.
    qryCOPTG.name = u"qryCOPTG"_s;
    DeclareCondition(u"sp01"_s, u"選擇發票日期"_s, ConditionKind::Range, vt_Date);
    DeclareCondition(u"sp02"_s, u"選擇銷貨單別"_s, ConditionKind::List);
    DeclareCondition(u"sp03"_s, u"選擇發票號碼"_s, ConditionKind::List);
    DeclareCondition(u"sp04"_s, u"選擇發票號碼"_s, ConditionKind::Range);
    condition(u"chkUPDATE"_s)->caption = u"產生後回寫發票開立上傳碼 "_s;
    // These three hold the names of conditions, not their values, so they must match the names
    // declared above. SlipVoidJob puts another name in FDateRange after this constructor has run.
    FDateRange = u"sp01"_s;
    FNumberList = u"sp03"_s;
    FNumberRange = u"sp04"_s;
    SetDateMessages(u"發票日期"_s);
}

SlipInvoiceJob::~SlipInvoiceJob() = default;

TADOQuery *SlipInvoiceJob::FindQuery(const QString &xName)
{
    // The name is matched without regard to case. The two update queries are not offered here;
    // their names go on to the base class.
    if (qryCOPTG.name.compare(xName, Qt::CaseInsensitive) == 0)
        return &qryCOPTG;
    return MigBatchJob::FindQuery(xName);
}

void SlipInvoiceJob::AddInvoiceConditions(QString &xWhere)
{
    AddWhere(xWhere, u"sp01"_s, u"TG021"_s, u" AND "_s);
    AddWhere(xWhere, u"sp02"_s, u"TG001"_s);
    AddWhere(xWhere, u"sp03"_s, u"TG014"_s);
    AddWhere(xWhere, u"sp04"_s, u"TG014"_s, u" AND "_s);
}

void SlipInvoiceJob::CurrentKey(QString &xWC001, QString &xWC003)
{
    xWC001 = Str(qryMain, u"TG014"_s);
    xWC003 = Str(qryMain, u"TG038"_s);
}

bool SlipInvoiceJob::OpenInvoiceSource()
{
    const QString period = Str(qryMain, u"TG038"_s);
    // The delete runs before it is known whether the invoice has source rows, so a caller that
    // gets false must not commit.
    DeleteStaged(Str(qryMain, u"TG014"_s), MessageType(), period);
    RunSQL(&qryCOPTG, QVariantList { qryMain.fieldByName(u"TG014"_s).asString(), period }, 0, true);
    qryCOPTG.first();
    return !qryCOPTG.isEmpty();
}

bool SlipInvoiceJob::StageDocument()
{
    if (!OpenInvoiceSource())
        return false;
    QString message;
    // The number is checked before anything is inserted; a refusal leaves its message in the
    // results and stages no row.
    if (!CheckInvoiceSlips(qryCOPTG, message)) {
        addResult(message);
        return false;
    }
    // The header is read from the first row, so with several slips the buyer, tax type and dates
    // are those of the first slip.
    qryCOPTG.first();
    QVariantList header = SlipHeaderValues(qryCOPTG);
    header[WC(23)] = BuyerAddress(qryCOPTG);
    header[WC(36)] = Currency(qryCOPTG);
    // Number and period are taken back from the header, so the lines and the totals carry the same
    // key as the header they belong to.
    const QString wc001 = header[WC(1)].toString(), wc003 = header[WC(3)].toString();
    InsertHeader(header);

    Totals totals;
    int counter = 0;
    while (!qryCOPTG.eof()) {
        const QVariantList line = LineValues(wc001, wc003, ++counter);
        // CheckLine comes before the decision, so its result line appears even for a line that is
        // then refused. A refusal comes after the header and earlier lines were inserted;
        // returning false leaves them to the frame to undo.
        CheckLine(qryCOPTG, line);
        if (!LineAccepted(qryCOPTG, line)) {
            qryCOPTG.close();
            return false;
        }
        InsertLine(line);
        addLine(qryCOPTG, totals);
        // The slip is remembered before the cursor moves, to notice where the next one starts.
        // Rows of slips A-1, A-1, A-2 give one result line, for A-2; the first slip is not listed
        // here.
        const QString slipType = Str(qryCOPTG, u"TG001"_s), slipNo = Str(qryCOPTG, u"TG002"_s);
        qryCOPTG.next();
        if (!qryCOPTG.eof() && (Str(qryCOPTG, u"TG001"_s) != slipType || Str(qryCOPTG, u"TG002"_s) != slipNo))
            addResult(u"發票號碼:"_s + wc001 + u" 銷貨單:"_s + Str(qryCOPTG, u"TG001"_s) + u'-'
                + Str(qryCOPTG, u"TG002"_s));
    }
    qryCOPTG.close();
    // The sums are known only after the last line, so the header inserted earlier is completed
    // here.
    UpdateTotals(wc001, wc003, totals.taxable, totals.exempt, totals.zeroRate, totals.tax,
        ForeignTotal(totals), InvoiceTotal(totals));
    return true;
}

// Puts the amount of a line under its tax type: 3 is zero-rate and also adds the foreign amount, 4
// is exempt, and anything else, a blank included, counts as taxable. Tax is added for every type.
void SlipInvoiceJob::addLine(TDataSet &s, Totals &xTotals)
{
    const QString kind = Str(s, u"TG017"_s);
    if (kind == u"3"_s) {
        xTotals.zeroRate += Num(s, u"TH037"_s);
        xTotals.foreign += Num(s, u"TH035"_s);
    } else if (kind == u"4"_s) {
        xTotals.exempt += Num(s, u"TH037"_s);
    } else {
        xTotals.taxable += Num(s, u"TH037"_s);
    }
    xTotals.tax += Num(s, u"TH038"_s);
    AddSlipTotal(s, xTotals);
}

void SlipInvoiceJob::AddSlipTotal(TDataSet &s, Totals &xTotals)
{
    const QString slip = Str(s, u"TG001"_s) + u'-' + Str(s, u"TG002"_s);
    // The slip's own totals repeat on each of its rows, so they may count only once. A slip of
    // three lines with TG045 1000 and TG046 50 adds 1050, not 3150.
    if (!xTotals.slips.contains(slip)) {
        xTotals.slips.insert(slip);
        xTotals.slipTotals += Num(s, u"TG045"_s) + Num(s, u"TG046"_s);
    }
}

QVariantList SlipInvoiceJob::LineValues(
    const QString &xWC001, const QString &xWC003, int xCounter, int xDigits)
{
    TDataSet &s = qryCOPTG;
    QVariantList v = EmptyTaxwdValues();
    v[WD(1)] = xWC001;
    v[WD(2)] = MessageType();
    v[WD(3)] = xWC003;
    // With the default three digits, counter 7 is written as 007.
    v[WD(4)] = ZeroPad(xDigits, xCounter);
    v[WD(7)] = Str(s, u"TH005"_s);
    // The quantity and unit of the first rule that applies.
    static const struct {
        const char16_t *quantity, *unit;
    } rules[]
        = { { u"TH039", u"TH041" }, { u"TH008", u"TH009" }, { u"TH040", u"TH041" }, { u"TH024", u"TH009" } };
    int rule = 0;
    double quantity = 0;
    QString unit;
    // The first quantity that is not zero wins, and rule is its place counted from 1. With TH039 0
    // and TH008 12 the result is rule 2, quantity 12 and the unit in TH009. When all four are
    // zero, rule and quantity stay 0 and the unit stays empty.
    for (int i = 0; i < 4 && rule == 0; ++i) {
        const double value = Num(s, QString::fromUtf16(rules[i].quantity));
        if (value != 0) {
            rule = i + 1;
            quantity = value;
            unit = Str(s, QString::fromUtf16(rules[i].unit));
        }
    }
    v[WD(8)] = quantity;
    v[WD(12)] = unit;
    // The hook gets the rule as well as the quantity, so a job can choose the price that belongs
    // to the chosen quantity.
    LineAmounts(s, rule, quantity, v);
    v[WD(17)] = Str(s, u"TG001"_s);
    v[WD(18)] = Str(s, u"TG002"_s);
    v[WD(90)] = u"1"_s;
    return v;
}

void SlipInvoiceJob::MarkSources()
{
    // The key comes from the current row of qryMain, so the marks must be set before that query
    // moves on. Both updates take the same two values in this order.
    const QVariantList key { qryMain.fieldByName(u"TG014"_s).asString(),
        qryMain.fieldByName(u"TG038"_s).asString() };
    RunSQL(&UpdateCOPTG, key, 0, true);
    RunSQL(&UpdateACRTA, key, 0, true);
}

bool SlipInvoiceJob::CheckInvoiceSlips(TDataSet &xSource, QString &xMsg)
{
    // This moves the cursor to the first row, so a caller in the middle of a walk would lose its
    // place.
    xSource.first();
    return dm->CheckEINV0401(u"COPTG"_s, Str(xSource, u"TG038"_s), Str(xSource, u"TG001"_s),
        Str(xSource, u"TG002"_s), Str(xSource, u"TG014"_s), xMsg);
}

void SlipInvoiceJob::BuildXml(TDataSet &xRows, MigDocument &xDoc)
{
    buildInvoiceXml(xRows, xDoc);
}

void SlipInvoiceJob::buildInvoiceXml(TDataSet &r, MigDocument &d)
{
    auto t = [&r](const QString &field) { return r.fieldByName(field).asString(); };
    auto n = [&r](const QString &field) { return r.fieldByName(field).asFloat(); };
    // Main and Amount read header columns (WC...) from the first row, while Details goes through
    // all rows.
    r.first();
    d.open(u"Main"_s);
    AddInvoiceParties(r, d);
    d.add(u"CheckNumber"_s, t(u"WC028"_s));
    d.add(u"MainRemark"_s, t(u"WC052"_s));
    d.addIfNotEmpty(u"CustomsClearanceMark"_s, t(u"WC091"_s));
    d.add(u"Category"_s, t(u"WC050"_s));
    d.add(u"RelateNumber"_s, t(u"WC051"_s));
    d.add(u"InvoiceType"_s, t(u"WC030"_s));
    d.addIfNotEmpty(u"GroupMark"_s, t(u"WC066"_s));
    d.add(u"DonateMark"_s, t(u"WC031"_s));
    d.close();

    d.open(u"Details"_s);
    for (r.first(); !r.eof(); r.next()) {
        AddProductItem(r, d);
    }
    d.close();

    // The Details loop leaves the cursor past the last row; the amounts can be read only after
    // going back.
    r.first();
    const QString type = t(u"WC007"_s);
    d.open(u"Amount"_s);
    // Sales, tax and total are all taken from one set of figures made of the five staged amounts,
    // not each from its own column.
    const WholeFigures f
        = d.figures(n(u"WC064"_s), n(u"WC060"_s), n(u"WC063"_s), n(u"WC062"_s), n(u"WC061"_s));
    d.add(u"SalesAmount"_s, f.sales());
    d.add(u"TaxType"_s, type);
    d.add(u"TaxRate"_s, n(u"WC032"_s));
    d.add(u"TaxAmount"_s, f.tax);
    d.add(u"TotalAmount"_s, f.total);
    AddForeignAmounts(r, d);
    if (CarriesBondedAreaConfirm())
        d.addIfNotEmpty(u"BondedAreaConfirm"_s, t(u"WC054"_s));
    d.close();
}

QVariantList SlipInvoiceJob::SlipHeaderValues(TDataSet &s) const
{
    const QString kind = Str(s, u"TG017"_s);
    const bool zeroRate = kind == u"3"_s;
    QVariantList v = EmptyTaxwcValues();
    v[WC(1)] = Str(s, u"TG014"_s);
    v[WC(2)] = MessageType();
    v[WC(3)] = Str(s, u"TG038"_s);
    v[WC(4)] = Str(s, u"TG021"_s);
    v[WC(5)] = Str(s, u"TG015"_s);
    v[WC(6)] = Str(s, u"TAXMA003"_s);
    v[WC(7)] = MigTaxType(kind);
    v[WC(8)] = u"1"_s;
    v[WC(9)] = Str(s, u"TG001"_s);
    v[WC(10)] = Str(s, u"TG002"_s);
    v[WC(11)] = Str(s, u"TG254"_s);
    v[WC(12)] = Str(s, u"TG255"_s);
    v[WC(13)] = Str(s, u"TG256"_s);
    v[WC(14)] = Str(s, u"TG257"_s);
    v[WC(16)] = Str(s, u"TAXMA005"_s);
    v[WC(17)] = Str(s, u"TAXMA007"_s);
    v[WC(18)] = Str(s, u"TAXMA006"_s);
    v[WC(19)] = Str(s, u"TAXMA010"_s);
    v[WC(22)] = Str(s, u"TG007"_s);
    v[WC(24)] = Str(s, u"MA004"_s);
    v[WC(25)] = Str(s, u"MA006"_s);
    v[WC(26)] = Str(s, u"MA008"_s);
    v[WC(27)] = Str(s, u"MA009"_s);
    v[WC(29)] = Str(s, u"TG253"_s);
    // The invoice type gets a leading zero: 7 becomes 07.
    v[WC(30)] = QString(u'0' + Str(s, u"TG016"_s));
    v[WC(31)] = Str(s, u"TG252"_s);
    v[WC(32)] = Num(s, u"TG044"_s);
    // Only a zero-rate invoice carries TG012; the others stage 0.
    v[WC(35)] = zeroRate ? Num(s, u"TG012"_s) : 0.0;
    InvoiceStateValues(s, v);
    v[WC(47)] = u"1"_s;
    v[WC(55)] = u"N"_s;
    v[WC(57)] = u"COPTG"_s;
    v[WC(58)] = Str(s, u"TG251"_s);
    v[WC(67)] = FBatchNo;
    v[WC(85)] = u"N"_s;
    v[WC(90)] = u"1"_s;
    if (zeroRate) {
        const QString customs = Str(s, u"TG031"_s);
        // A zero-rate invoice needs a customs mark of 1 or 2; a blank or any other value becomes
        // 1. Other invoices keep the initial value of WC091.
        v[WC(91)] = customs == u"1"_s || customs == u"2"_s ? customs : u"1"_s;
    }
    return v;
}

bool SlipInvoiceJob::NumberFailed(const std::exception &xError, bool xGoOn)
{
    // The number is read from qryMain, which must still be on the row of the failed document.
    addResult(u"XXX-發票號碼"_s + qryMain.fieldByName(u"TG014"_s).asString() + u":轉出有誤!!"_s + u'('
        + FailureText(xError) + u')');
    return xGoOn;
}
