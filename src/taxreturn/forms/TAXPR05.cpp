/*
 * Prints the 401 return from figures a return job has already stored. DoPrepare() checks the month
 * and the company, requires a TAXMG row and builds qryMain; when the report begins,
 * frReport1BeginDoc() calls BeforePrint() to read the remaining data and passes it on as report
 * variables. FMe01 and FMG091 carry the period and the declaration mode from the first step to the
 * second, so preparing must come before printing. ClientDataset2 serves several queries in turn
 * and ends up holding the TAXMG row for the report. Summing over several companies applies when
 * cbo02 stands at index 1.
 */
#include "taxreturn/forms/TAXPR05.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QCheckBox>
#include <QDate>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPR05::TfrmTAXPR05(QWidget *parent, TdmBase *xDm) : TfrmBaseReport(parent, xDm)
{
    setWindowTitle(u"營業稅申報401表(TAXPR05)"_s);
    cboReportType->SetItems({ u"(A).A4格式"_s, u"(B).標準格式"_s });
    cboReportType->setEnabled(false);
    ClientDataset2.name = u"ClientDataset2"_s;
    ClientDataSet3.name = u"ClientDataSet3"_s;
    for (TADOQuery *query : { &ClientDataset2, &ClientDataSet3 }) {
        if (dm)
            query->connection = &dm->ADOConnection1;
    }
    frReport1.setDataset(u"ClientDataset2"_s, &ClientDataset2);
    frReport1.setDataset(u"ClientDataset3"_s, &ClientDataSet3);

    auto *fields = new QFormLayout;
    me01 = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"me01"_s);
    me01->SetCaption(u"選擇所屬起始年月"_s);
    me01->AValueType = vt_YYMM;
    me01->SetARequired(true);
    cbo02 = ZtAddFieldRow(fields, new TztComboBox(ts01), nullptr, QString(), QString(), u"cbo02"_s);
    cbo02->SetCaption(u"申報方式"_s);
    cbo02->SetItems({ u"獨立申報"_s, u"總公司彙總申報"_s, u"各單位分別申報"_s });
    cbo02->SetItemIndex(0);
    edt03 = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), QString(), u"edt03"_s);
    edt03->SetCaption(u"申報公司代號"_s);
    edt03->AMainTable = u"TAXMA"_s;
    edt03->AItem = u"W01"_s;
    edt03->setMaxLength(10);
    edt03->SetARequired(true);
    edt03->setToolTip(u"[F2]公司資料查詢"_s);
    txt03 = new QLabel(ts01);
    txt03->setObjectName(u"txt03"_s);
    fields->addRow(QString(), txt03);
    conditionLayout()->addLayout(fields);
    spl04 = new TZTMultiSelect(ts01);
    spl04->setObjectName(u"spl04"_s);
    spl04->SetCaption(u"選擇各單位公司代號"_s);
    spl04->AMainTable = u"TAXMA"_s;
    spl04->AItem = u"W01"_s;
    conditionLayout()->addWidget(spl04);
    chk06 = new QCheckBox(u"選用A4報表格式"_s, ts01);
    chk06->setObjectName(u"chk06"_s);
    chk06->setChecked(true);
    chk06->setEnabled(false);
    conditionLayout()->addWidget(chk06);
    conditionLayout()->addWidget(new QLabel(u"請先執行 401/403 申報書媒體產生作業"_s, ts01));
    ConnectExit(edt03, this, [this] { edt03Exit(); });
}

bool TfrmTAXPR05::Init()
{
    if (!TfrmBaseReport::Init())
        return false;
    ReportID = u"TAXPR05"_s;
    RequiredFields = u"me01,edt03"_s;
    cboReportType->setCurrentIndex(1);
    return true;
}

TDataSet *TfrmTAXPR05::FindDataSet(const QString &xName)
{
    for (TADOQuery *query : { &ClientDataset2, &ClientDataSet3 })
        if (query->name.compare(xName, Qt::CaseInsensitive) == 0)
            return query;
    return TfrmBaseReport::FindDataSet(xName);
}

QString TfrmTAXPR05::company() const
{
    return plat::trim(edt03->text());
}

// Looks the company up twice: FieldCheck() supplies the name for txt03 and reports an unknown
// code, then CheckValue0() fetches the row that gives FMA015. DoPrepare() chooses columns by
// FMA015, so this handler has to run for the chosen company first.
void TfrmTAXPR05::edt03Exit()
{
    const QString code = company();
    if (code.isEmpty()) {
        txt03->clear();
        OccurError = false;
        return;
    }
    QVariant found;
    if (!FieldCheck(u"TAXMA"_s, u"V01"_s, QVariantList { code }, found, 0, u"E"_s)) {
        edt03->setFocus();
        OccurError = true;
        return;
    }
    txt03->setText(found.toString());
    OccurError = false;
    QVariant row;
    if (CheckValue0(u"TAXMA"_s, u"V01"_s, QVariantList { code }, row))
        FMA015 = plat::trim(row.toList().value(4).toString());
}

// Needs FMe01, so DoPrepare() calls it after converting the month. The lookup is given company and
// period but not the mode, which qryMain applies later through MG091.
bool TfrmTAXPR05::CheckTAXMG()
{
    QVariant row;
    if (!company().isEmpty() && !FMe01.isEmpty()
        && CheckValue0(u"TAXMG"_s, u"V01"_s, QVariantList { company(), FMe01 }, row))
        return true;
    ShowMessage(u"請先執行 401/403 申報書媒體產生作業!"_s);
    return false;
}

bool TfrmTAXPR05::DoPrepare()
{
    if (!TfrmBaseReport::DoPrepare())
        return false;
    // Cleared first, so that a month that cannot be converted leaves no period from an earlier run
    // behind.
    FMe01.clear();
    if (!ZtStoredValue(vt_YYMM, plat::trim(me01->text()), FMe01) || FMe01.isEmpty()) {
        ShowMessage(me01->GetCaption() + u"不可空白."_s);
        return false;
    }
    if (!CheckTAXMG())
        return false;
    const int mode = cbo02->ItemIndex();
    // The index of cbo02 becomes the stored mode: 1 gives MG091 '1' and a v in CHECK2, 2 gives '2'
    // and a v in CHECK3, and any other index gives '0' with both blank.
    FMG091 = mode == 1 ? u"1"_s : mode == 2 ? u"2"_s : u"0"_s;
    const QString check2 = mode == 1 ? u"v"_s : u" "_s, check3 = mode == 2 ? u"v"_s : u" "_s;
    QString sql = u" SELECT MA001,MA003,MA004,MA005,MA006,MA007,MA008,MA011,"_s + QuotedStr(check2)
        + u" AS CHECK2,"_s + QuotedStr(check3) + u" AS CHECK3"_s;
    // Columns the layout names; each carries the company code.
    for (const QString &name :
        { u"Sum31"_s, u"Sum32"_s, u"Sum3334"_s, u"Sum35"_s, u"Sum36"_s, u"TotSum"_s, u"Sum00A"_s, u"Sum00B"_s,
            u"Sum00C"_s, u"Tot00"_s, u"Sum2126A"_s, u"Sum2126B"_s, u"Sum25A"_s, u"Sum25B"_s, u"Sum2227A"_s,
            u"Sum2227B"_s, u"Sum2324A"_s, u"Sum2324B"_s, u"TotSumA"_s, u"TotSumB"_s, u"Tax31"_s, u"Tax32"_s,
            u"Tax3334"_s, u"Tax35"_s, u"Tax36"_s, u"TotTax"_s, u"Tax2126A"_s, u"Tax2126B"_s, u"Tax25A"_s,
            u"Tax25B"_s, u"Tax2227A"_s, u"Tax2227B"_s, u"Tax2324A"_s, u"Tax2324B"_s, u"TotTaxA"_s,
            u"TotTaxB"_s, u"ME013"_s, u"ME014"_s, u"ME015"_s, u"ME016"_s, u"ME017"_s, u"ME018"_s, u"MONEY"_s,
            u"SUM101"_s, u"SUM107"_s, u"SUM108"_s, u"SUM110"_s, u"SUM111"_s, u"SUM112"_s, u"SUM113"_s,
            u"SUM114"_s, u"SUM115"_s, u"TOT"_s, u"Sum28A"_s, u"Sum28B"_s, u"Tax28A"_s, u"Tax28B"_s })
        sql += u",MA001 AS "_s + name;
    sql += u' ';
    // Shows the first six characters of MA016 followed by four asterisks: ABCDEFGHIJ prints as
    // ABCDEF****. An empty MA016 gives one blank.
    const QString masked = u"CASE WHEN MA016<>'' THEN SUBSTRING(MA016,1,6)+'****' ELSE SPACE(1) END"_s;
    // With FMA015 at '1' the values go to the columns ending in A and MA031 is blank; otherwise
    // they go to those ending in B and MA031 keeps its value. The unused columns are selected as
    // blanks, so both branches return the same names.
    if (FMA015 == u"1"_s)
        sql += u" ,"_s + masked
            + u" AS MA016A,SPACE(1) AS MA016B,MA029 AS MA029A,SPACE(1) AS MA029B,MA030 AS MA030A,SPACE(1) "
              u"AS MA030B,SPACE(1) AS MA031 "_s;
    else
        sql += u" ,SPACE(1) AS MA016A,"_s + masked
            + u" AS MA016B,SPACE(1) AS MA029A,MA029 AS MA029B,SPACE(1) AS MA030A,MA030 AS MA030B,MA031 AS "
              u"MA031 "_s;
    QString where = u" WHERE 1=1 "_s;
    edt03->AddWhere(where, u"MA001"_s, u"="_s);
    // The inner join limits the result to a company with a stored return for exactly this period
    // and mode; without one qryMain has no record to print.
    sql += u" FROM TAXMA INNER JOIN TAXMG ON MG001=MA001 AND MG002="_s + QuotedStr(FMe01) + u" AND MG091="_s
        + QuotedStr(FMG091) + u" "_s + where;
    return PrepareSQL(&qryMain, sql);
}

// Unit codes are trimmed, blanks and repeats dropped, and the head office added last unless it is
// among them: units A1, A2, A1 with company H give A1, A2, H. With no unit chosen the head office
// is not added, since that would turn "every company" into one.
QStringList TfrmTAXPR05::ReturnCompanies() const
{
    if (cbo02->ItemIndex() != 1)
        return { company() };
    QStringList companies;
    for (const QString &unit : spl04->Values()) {
        const QString code = plat::trim(unit);
        if (!code.isEmpty() && !companies.contains(code))
            companies << code;
    }
    if (!companies.isEmpty() && !companies.contains(company()))
        companies << company();
    return companies;
}

QString TfrmTAXPR05::companyCondition(const QString &xColumn) const
{
    const QStringList companies = ReturnCompanies();
    if (companies.isEmpty())
        return QString();
    QString where;
    ::SPSQLStr(where, xColumn, companies);
    // Everything up to the first space of the text from SPSQLStr() is cut and AND put in its
    // place, because the callers have already written their WHERE.
    return u" AND "_s + where.mid(where.indexOf(u' ') + 1) + u' ';
}

// A failed query leaves the calling method by exception, so the callers read their results without
// testing for errors.
void TfrmTAXPR05::open(TADOQuery &xQuery, const QString &xSql)
{
    if (!JustDoSQL(&xQuery, xSql, QVariant(), 0, true))
        throw plat::Abort();
}

QString TfrmTAXPR05::Area(const QString &xMA011)
{
    if (xMA011.contains(u"高雄市"_s) || xMA011.contains(u"台北市"_s))
        return xMA011;
    return u"臺灣省"_s + xMA011;
}

void TfrmTAXPR05::Get_data()
{
    QString date = plat::trim(edReportDate->text());
    const QString ymd = DisplayToYmd(date);
    // The date stays in display form, because its parts are cut out at the date symbol below; ymd
    // serves only for the check. A blank or invalid date is replaced by today's.
    if (date.isEmpty() || !IsValidYmd(ymd))
        date = YmdToDisplay(QDate::currentDate().toString(u"yyyyMMdd"_s));
    open(ClientDataset2,
        u" SELECT ME002,ME003,ME007 FROM TAXME  WHERE ME002 = "_s + QuotedStr(FMe01) + u" and ME001 = "_s
            + QuotedStr(company()));
    const bool found = !ClientDataset2.isEmpty();
    const auto column = [&](const QString &name) {
        return found ? plat::trim(ClientDataset2.fieldByName(name).asString()) : QString();
    };
    const QString from = column(u"ME002"_s), to = column(u"ME003"_s);
    // ME003 holds year and month, so 202402 gives 02. CHECK1 is marked when the period is a single
    // month; found is tested because two empty values would also be equal.
    lblMonth12 = to.mid(4, 2);
    lblCheck1 = found && from == to ? u"v"_s : u" "_s;
    const bool method1 = column(u"ME007"_s) == u"1"_s;
    lblCheck4 = method1 ? u"v"_s : u" "_s;
    lblCheck5 = method1 ? u" "_s : u"v"_s;
    ClientDataset2.close();

    const QString period = YmToDisplay(FMe01), sign = Glb->DateSymbol;
    const auto p = [&](int n) { return GetToken(period, sign, n); };
    const auto d = [&](int n) { return GetToken(date, sign, n); };
    const auto roc = [](const QString &year) { return QString::number(year.toInt() - 1911); };
    // The display format decides where each part stands. The period has two parts and the date
    // three, so in kinds 2 and 3 the year is p(2) but d(3). In kind 2 with a slash, 02/2024 gives
    // month 02 and year 2024 - 1911 = 113. Kinds 4 and 5 take the year as displayed, without
    // subtracting.
    switch (Glb->DateKind) {
    case 2:
        lblYear1 = roc(p(2));
        lblMonth11 = p(1);
        lblYear2 = roc(d(3));
        lblMonth2 = d(1);
        lblDay2 = d(2);
        break;
    case 3:
        lblYear1 = roc(p(2));
        lblMonth11 = p(1);
        lblYear2 = roc(d(3));
        lblMonth2 = d(2);
        lblDay2 = d(1);
        break;
    case 4:
    case 5:
        lblYear1 = p(1);
        lblMonth11 = p(2);
        lblYear2 = d(1);
        lblMonth2 = d(2);
        lblDay2 = d(3);
        break;
    default:
        lblYear1 = roc(p(1));
        lblMonth11 = p(2);
        lblYear2 = roc(d(1));
        lblMonth2 = d(2);
        lblDay2 = d(3);
        break;
    }
}

void TfrmTAXPR05::Get_TAXME_Data2()
{
    const QString where = cbo02->ItemIndex() == 1
        ? QString(u" WHERE ME002 = "_s + QuotedStr(FMe01) + companyCondition(u"ME001"_s))
        : QString(u" WHERE ME002 = "_s + QuotedStr(FMe01) + u" and ME001 = "_s + QuotedStr(company()));
    open(ClientDataset2,
        u" SELECT ME001,ME003,SUM(ME004) AS ME004,SUM(ME008) AS ME008,SUM(ME009) AS ME009 ,SUM(ME010) AS "
        u"ME010,SUM(ME011) AS ME011,SUM(ME012) AS ME012,SUM(ME013) AS ME013,SUM(ME014) AS ME014,SUM(ME015) "
        u"AS "
        u"ME015,SUM(ME016) AS ME016,SUM(ME017) AS ME017,SUM(ME018) AS ME018,SUM(ME038) AS ME038,SUM(ME039) "
        u"AS "
        u"ME039  FROM TAXME "_s
            + where + u" GROUP BY ME001,ME003 "_s);
    qint64 sums[8] = {};
    static const char16_t *columns[8]
        = { u"ME004", u"ME008", u"ME009", u"ME010", u"ME011", u"ME012", u"ME038", u"ME039" };
    for (ClientDataset2.first(); !ClientDataset2.eof(); ClientDataset2.next())
        for (int i = 0; i < 8; ++i)
            sums[i] += ClientDataset2.fieldByName(QString::fromUtf16(columns[i])).asInteger();
    ClientDataset2.close();
    // Position pairs this array with the column names above: entry i receives the sum of column i,
    // so both lists must keep the same order and length.
    QString *labels[8]
        = { &lblME004, &lblME008, &lblME009, &lblME010, &lblME011, &lblME012, &lblME038, &lblME039 };
    for (int i = 0; i < 8; ++i)
        *labels[i] = QString::number(sums[i]);
}

void TfrmTAXPR05::Get_FGETME()
{
    // Compares the MG104 of the company's mode '1' row with the sum over the '2' rows: 300 + 200
    // against 500 gives T and leaves FGETME true, against 480 gives F. If no '2' row matches, the
    // sum is null and the ELSE branch also gives F; without a '1' row there is no result and
    // FGETME stays as it was.
    open(ClientDataset2,
        u" SELECT CASE WHEN A.MG104=B.MG104 THEN 'T' ELSE 'F' END A FROM (SELECT sum(MG104) MG104 from "
        u"$$TAXMG WHERE MG002="_s
            + QuotedStr(FMe01) + u" and MG091 ='2'"_s + companyCondition(u"MG001"_s)
            + u") AS A, (SELECT MG104 ,MG091 from $$TAXMG WHERE MG002="_s + QuotedStr(FMe01)
            + u" and MG091 ='1' and MG001="_s + QuotedStr(company()) + u") AS B  WHERE B.MG091 ='1'"_s);
    if (!ClientDataset2.isEmpty() && plat::trim(ClientDataset2.field(0)->asString()) == u"F"_s)
        FGETME = false;
    ClientDataset2.close();
}

void TfrmTAXPR05::Get_TAXME_SumData()
{
    const QString where = cbo02->ItemIndex() == 1
        ? QString(u" WHERE ME002="_s + QuotedStr(FMe01) + companyCondition(u"ME001"_s))
        : QString(u" WHERE ME001 = "_s + QuotedStr(company()) + u" and ME002="_s + QuotedStr(FMe01));
    // An aggregate without GROUP BY returns one row even if nothing matches, and IsNull turns its
    // null sums into 0.
    open(ClientDataSet3,
        u"SELECT IsNull(SUM(ME132),0) AS ME132,IsNull(SUM(ME019),0) AS ME019 FROM $$TAXME TAXME "_s + where);
}

void TfrmTAXPR05::Get_TAXMG_Data()
{
    open(ClientDataset2,
        u"SELECT * FROM TAXMG WHERE MG001="_s + QuotedStr(company()) + u" AND MG002="_s + QuotedStr(FMe01)
            + u"  AND MG091="_s + QuotedStr(FMG091) + u' ');
}

void TfrmTAXPR05::BeforePrint()
{
    Get_data();
    Get_TAXME_Data2();
    // Reset on every run, because Get_FGETME() can only turn it false.
    FGETME = true;
    if (cbo02->ItemIndex() == 1)
        Get_FGETME();
    if (FGETME)
        Get_TAXME_SumData();
    // Has to come last: the earlier steps open and close ClientDataset2 for their own queries, and
    // the report needs the TAXMG row in it while printing.
    Get_TAXMG_Data();
}

void TfrmTAXPR05::frReport1BeginDoc()
{
    TfrmBaseReport::frReport1BeginDoc();
    BeforePrint();
    const auto text
        = [this](const QString &name, const QString &value) { frReport1.setVariable(name, value); };
    const auto number = [this](const QString &name, const QString &value) {
        frReport1.setVariable(name, value.toLongLong());
    };
    text(u"ME004"_s, lblME004);
    number(u"ME008"_s, lblME008);
    text(u"ME009"_s, lblME009);
    number(u"ME010"_s, lblME010);
    number(u"ME011"_s, lblME011);
    number(u"ME012"_s, lblME012);
    number(u"ME038"_s, lblME038);
    number(u"ME039"_s, lblME039);
    text(u"MONTH12"_s, lblMonth12);
    text(u"MONTH11"_s, lblMonth11);
    text(u"MONTH2"_s, lblMonth2);
    text(u"YEAR1"_s, lblYear1);
    text(u"YEAR2"_s, lblYear2);
    text(u"DAY2"_s, lblDay2);
    text(u"CHECK1"_s, lblCheck1);
    text(u"CHECK4"_s, lblCheck4);
    text(u"CHECK5"_s, lblCheck5);
    text(u"AREA"_s, Area(plat::trim(qryMain.fieldByName(u"MA011"_s).asString())));
}

QN_REGISTER_FORM(TfrmTAXPR05)

#include "moc_TAXPR05.cpp"
