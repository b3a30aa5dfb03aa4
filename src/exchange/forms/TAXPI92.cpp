/*
 * Shows upload results from TAXWP with their TAXWQ rows as details, on top of TfrmDouble. The
 * constructor sets the statements and binds the controls, and Init names the tables and keys
 * before calling the base, then hides inserting and deleting. Field formats and captions are
 * applied only after the data sets have opened, in qryMasterAfterOpen and DoDetailOpen.
 */
#include "exchange/forms/TAXPI92.h"

#include "controls/EditControls.h"
#include "core/DateFields.h"
#include "forms/FormRegistry.h"

#include <QAction>
#include <QFormLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A name the data set does not have is passed over, so the list may mention columns that a
// statement leaves out.
void setLabels(TDataSet &xData, const QList<std::pair<QString, QString>> &xLabels)
{
    for (const auto &[name, label] : xLabels)
        if (TField *field = xData.findField(name))
            field->displayLabel = label;
}

} // namespace

TfrmTAXPI92::TfrmTAXPI92(QWidget *parent, TdmBase *xDm) : TfrmDouble(parent, xDm)
{
    setWindowTitle(u"TURNKEY上傳發票結果維護(TAXPI92)"_s);
    // The left join keeps a TAXWP row whose WP004 has no match in TAXWO; WP004C is then null. With
    // the order by, TOP 1000 means the first 1000 rows by key.
    qryMaster.setSQL({ u"SELECT TOP 1000 TAXWP.*,WO002 AS WP004C"_s, u"FROM TAXWP"_s,
        u"LEFT JOIN TAXWO ON WO001=WP004"_s, u"/*WHERE*/"_s, u"/*ORDER*/ ORDER BY WP001,WP002,WP003"_s });
    qryDetail.setSQLText(
        u"SELECT * FROM TAXWQ WHERE WQ001=:WP001 AND WQ002=:WP002 AND WQ003=:WP003 ORDER BY WQ004"_s);
    auto *fields = new QFormLayout;
    const auto edit = [&](const QString &xField, const QString &xCaption) {
        return ZtAddFieldRow(fields, new TztDBEdit(tsData), &qryMaster, xField, xCaption);
    };
    edWP001 = edit(u"WP001"_s, u"總公司統一編號"_s);
    edWP002 = edit(u"WP002"_s, u"訊息日期"_s);
    edWP003 = edit(u"WP003"_s, u"Id"_s);
    edWP004 = edit(u"WP004"_s, u"訊息類別"_s);
    edWP004C = edit(u"WP004C"_s, u"訊息名稱"_s);
    // WP004C is WO002 of the joined table, not a column of TAXWP, so it is shown but not edited.
    edWP004C->SetDisplayOnly(true);
    edWP005 = edit(u"WP005"_s, u"Size"_s);
    edWP006 = edit(u"WP006"_s, u"總數"_s);
    edWP007 = edit(u"WP007"_s, u"成功張數"_s);
    edWP008 = edit(u"WP008"_s, u"錯誤張數"_s);
    edWP009 = edit(u"WP009"_s, u"ProcessResult"_s);
    edWP010 = edit(u"WP010"_s, u"失敗明細"_s);
    dataLayout()->insertLayout(0, fields);
}

TfrmTAXPI92::~TfrmTAXPI92() = default;

bool TfrmTAXPI92::Init()
{
    CheckPower = true;
    MasterTable = u"TAXWP"_s;
    MasterKeys = u"WP001,WP002,WP003"_s;
    DetailTable = u"TAXWQ"_s;
    SetDetailKeys(u"WQ001,WQ002,WQ003,WQ004"_s);
    SetDetailAutoSeq(false);
    QBEField = u"WP008"_s;
    // The result is held back so that both buttons are hidden even when the base Init reports
    // failure.
    const bool ok = TfrmDouble::Init();
    btnInsert->setVisible(false);
    btnDelete->setVisible(false);
    return ok;
}

void TfrmTAXPI92::qryMasterAfterOpen()
{
    TfrmDouble::qryMasterAfterOpen();
    if (TField *date = qryMaster.findField(u"WP002"_s)) {
        date->onGetText = GetDateFieldText;
        date->onSetText = SetDateFieldText;
    }
}

void TfrmTAXPI92::DoDetailOpen()
{
    TfrmDouble::DoDetailOpen();
    setLabels(qryDetail,
        { { u"WQ004"_s, u"發票號碼"_s }, { u"WQ005"_s, u"開立日期"_s }, { u"WQ006"_s, u"失敗碼"_s },
            { u"WQ007"_s, u"狀態碼"_s } });
}

QN_REGISTER_FORM(TfrmTAXPI92)

#include "moc_TAXPI92.cpp"
