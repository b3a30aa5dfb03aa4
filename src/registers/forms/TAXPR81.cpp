/*
 * Serves eight report types, each with its own stored statement and its own columns for the same
 * inputs. A change of type adjusts the captions, visibility and required flag of the date ranges.
 * DoPrepare checks the dates, loads and prepares the statement of the type, then maps the inputs
 * to columns in a switch and fills the markers. Type 7 fills two markers and returns early, and
 * type 8 fills one for grouping besides the common one.
 */
#include "registers/forms/TAXPR81.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "core/SqlBuilders.h"
#include "forms/FormRegistry.h"
#include "registers/forms/RegisterControls.h"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace registerforms;

namespace {

// Converts the trimmed text of an input to its stored form. Text that can't be converted gives an
// empty string, so DoPrepare treats it like a date that wasn't entered.
QString stored(const TztEditBase *xEdit, TValueType xType)
{
    QString value;
    if (!ZtStoredValue(xType, xEdit->text().trimmed(), value))
        return QString();
    return value;
}

} // namespace

TfrmTAXPR81::TfrmTAXPR81(QWidget *parent, TdmBase *xDm) : TfrmBaseReport(parent, xDm)
{
    setWindowTitle(u"每日電子發票統計/作廢明細(TAXPR81)"_s);
    cboReportType->SetItems(
        { u"(1). 收銀每日發票統計"_s, u"(2). 銷貨單每日發票統計"_s, u"(3). 收銀作廢發票明細"_s,
            u"(4). 銷貨單作廢發票明細"_s, u"(5). 收銀銷退/折讓明細"_s, u"(6). 銷退單折讓發票明細"_s,
            u"(7).收銀&銷貨張數與產生張數統計表"_s, u"(8).比對[產生張數],[TURNKEY上傳張數],[已存證張數]"_s });
    cboReportType->setCurrentIndex(0);
    msMC029 = valueList(ts01, u"msMC029"_s, u"賣方統一編號"_s, u"TAXMA"_s, u"W03"_s);
    msMC001 = valueList(ts01, u"msMC001"_s, u"選擇部門"_s, u"POSMC"_s, u"W01"_s);
    rgDate = range(ts01, u"rgDate"_s, u"發票/產生日期"_s, vt_Date);
    rgDate->SetARequired(true);
    rgDateO = range(ts01, u"rgDateO"_s, u"原發票日期"_s, vt_Date);
    rgDateO->hide();
    chkError = check(ts01, u"chkError"_s, u"只顯示張數錯誤"_s, false);
    auto *fields = new QFormLayout;
    cboUpload = choice(
        fields, ts01, u"cboUpload"_s, u"是否上傳"_s, { u"(1). 全部"_s, u"(2). 未上傳"_s, u"(3). 已上傳"_s });
    for (QWidget *control : std::initializer_list<QWidget *> { msMC029, msMC001, rgDate, rgDateO, chkError })
        conditionLayout()->addWidget(control);
    conditionLayout()->addLayout(fields);
    connect(cboReportType, &QComboBox::currentIndexChanged, this, [this] { cboReportTypeChange(); });
    connect(cboUpload, &QComboBox::currentIndexChanged, this, [this] { cboReportTypeChange(); });
    btnJob->setVisible(true);
}

bool TfrmTAXPR81::Init()
{
    if (!TfrmBaseReport::Init())
        return false;
    ReportID = u"TAXPR81"_s;
    MonthFields.clear();
    DateFields = u"日期,發票日期,發票作廢日期,折讓單開立日期,原發票開立日期"_s;
    // The constructor sets the index before it connects the signal, so the first state of the date
    // ranges has to be set by hand.
    cboReportTypeChange();
    return true;
}

void TfrmTAXPR81::cboReportTypeChange()
{
    const int type = cboReportType->ItemIndex() + 1;
    rgDate->SetCaption(type == 4 ? u"發票作廢日期"_s : u"發票/產生日期"_s);
    rgDateO->SetCaption(type == 4 ? u"發票開立日期"_s : u"原發票日期"_s);
    // Types 3 to 6 can be searched by either date, so they show the second range and no longer
    // require the first. DoPrepare then checks that one of the two is filled.
    const bool withOriginal = type >= 3 && type <= 6;
    rgDateO->setVisible(withOriginal);
    rgDate->SetARequired(!withOriginal);
}

// The column is a parameter because the upload flag differs by type: TG259 for types 1 and 2,
// TG264 for 3 and 4, MC272 for 5 and 6.
QString TfrmTAXPR81::uploadTest(const QString &xColumn) const
{
    switch (cboUpload->ItemIndex()) {
    case 1:
        return u" AND ("_s + xColumn + u"='N') "_s;
    case 2:
        return u" AND ("_s + xColumn + u"='Y') "_s;
    default:
        return QString();
    }
}

bool TfrmTAXPR81::DoPrepare()
{
    if (!TfrmBaseReport::DoPrepare())
        return false;
    const int type = cboReportType->ItemIndex() + 1;
    const QString dateA = stored(rgDate->edA, vt_Date), dateB = stored(rgDate->edB, vt_Date);
    const QString origA = stored(rgDateO->edA, vt_Date), origB = stored(rgDateO->edB, vt_Date);
    // From type 3 on, at least one range must have both ends. A start date alone, with the
    // original range empty, is refused; a full original range is enough without the other.
    if (type >= 3 && !(!dateA.isEmpty() && !dateB.isEmpty()) && !(!origA.isEmpty() && !origB.isEmpty())) {
        ShowMessage(u"發票/異動日期或原發票日期不可全都空白, 須擇一輸入!!"_s);
        return false;
    }
    // The name follows the type number, so type 3 loads V03. The entries of cboReportType must
    // keep the order of the stored queries.
    if (!GetOpenWin(u"TAXPR81"_s, u"V0"_s + QString::number(type)))
        return false;
    if (!PrepareSQL(&qryMain, SQLSelect))
        return false;
    QString where = SQLWhere;
    switch (type) {
    case 1:
        rgDate->AddWhere(where, u"POSTA.DATE1"_s, u" AND "_s);
        msMC029->AddWhere(where, u"MC029"_s);
        msMC001->AddWhere(where, u"MC001"_s);
        where += uploadTest(u"TG259"_s);
        break;
    case 2:
        rgDate->AddWhere(where, u"TG021"_s, u" AND "_s);
        where += uploadTest(u"TG259"_s);
        break;
    case 3:
        rgDate->AddWhere(where, u"POSTA.TG260"_s, u" AND "_s);
        rgDateO->AddWhere(where, u"POSTA.DATE1"_s, u" AND "_s);
        msMC029->AddWhere(where, u"MC029"_s);
        msMC001->AddWhere(where, u"MC001"_s);
        where += uploadTest(u"TG264"_s);
        break;
    case 4:
        rgDate->AddWhere(where, u"COPTG.TG260"_s, u" AND "_s);
        rgDateO->AddWhere(where, u"COPTG.TG021"_s, u" AND "_s);
        where += uploadTest(u"TG264"_s);
        break;
    // Types 5 and 6 differ only in the department column, TAX.MC020 or COPTI.TI005.
    case 5:
    case 6:
        rgDate->AddWhere(where, u"TAX.MC007"_s, u" AND "_s);
        rgDateO->AddWhere(where, u"TAX.MC250"_s, u" AND "_s);
        msMC029->AddWhere(where, u"MC029"_s);
        msMC001->AddWhere(where, type == 5 ? u"TAX.MC020"_s : u"COPTI.TI005"_s);
        where += uploadTest(u"MC272"_s);
        break;
    // The statement has two sources with different columns, so each gets a complete WHERE of its
    // own. The department, for example, is MC001 for the bills and TG005 for the slips. The loaded
    // conditions in where aren't used here, which is why the case returns before the common
    // replacement.
    case 7: {
        QString bills = u" WHERE (TG259='Y') AND (TG263='N') AND TAXNO<>'' AND INVKIND='4' "_s;
        rgDate->AddWhere(bills, u"POSTA.DATE1"_s, u" AND "_s);
        msMC001->AddWhere(bills, u"MC001"_s);
        msMC029->AddWhere(bills, u"MC029"_s);
        QString slips = u" WHERE (TG259='Y') AND (TG263='N') AND TG014<>'' AND TG016='7' "_s;
        rgDate->AddWhere(slips, u"TG021"_s, u" AND "_s);
        msMC001->AddWhere(slips, u"TG005"_s);
        msMC029->AddWhere(slips, u"MA003"_s);
        ReplaceSQL(u"/*WHERE1*/"_s, bills);
        ReplaceSQL(u"/*WHERE2*/"_s, slips);
        return true;
    }
    default:
        rgDate->AddWhere(where, u"WR002"_s, u" AND "_s);
        msMC029->AddWhere(where, u"WR001"_s);
        // With chkError set, only groups whose counts disagree remain, and ISNULL makes a missing
        // count 0. Counts of 10 generated, 10 uploaded and none stored are kept because 10 differs
        // from 0; 10, 10 and 10 are dropped. The test is on COUNT(*), so it has to be a HAVING and
        // can't join the conditions in where.
        ReplaceSQL(u"/*GROUP*/"_s,
            chkError->isChecked()
                ? u" GROUP BY TAXWC.CREATE_DATE,WC002,WC006,[已存證張數],MA005,TURNKEY上傳張數 HAVING "
                  u"((COUNT(*)<>ISNULL([TURNKEY上傳張數],0)) OR "
                  u"(ISNULL([TURNKEY上傳張數],0)<>ISNULL([已存證張數],0)))  "_s
                : u" GROUP BY TAXWC.CREATE_DATE,WC002,WC006,[已存證張數],MA005,TURNKEY上傳張數 "_s);
        break;
    }
    ReplaceSQL(u"/*WHERE*/"_s, where);
    return true;
}

QN_REGISTER_FORM(TfrmTAXPR81)

#include "moc_TAXPR81.cpp"
