/*
 * Sets up a master/detail form on TAXWC and TAXWD and leaves most of the behaviour to TfrmDouble.
 * The constructor supplies both statements and binds the controls to qryMaster. Init then names
 * the tables, keys and default condition, which must be in place before the base Init runs. Once
 * the master is open, WC003 gets its year-month conversions.
 */
#include "exchange/forms/TAXPI87.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "forms/FormRegistry.h"

#include <QFormLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPI87::TfrmTAXPI87(QWidget *parent, TdmBase *xDm) : TfrmDouble(parent, xDm)
{
    setWindowTitle(u"A0101 B2B交換開立買方確認作業(TAXPI87)"_s);
    qryMaster.setSQL({ u"SELECT * FROM TAXWC"_s, u"/*WHERE*/"_s, u"/*ORDER*/"_s });
    // The parameters bear the names of master fields, so the details belong to one master row by
    // its four key fields; WD004 orders the lines within it.
    qryDetail.setSQLText(
        u"SELECT * FROM TAXWD WHERE WD001=:WC001 AND WD002=:WC002 AND WD003=:WC003 AND WD090=:WC090 ORDER BY WD004"_s);
    auto *fields = new QFormLayout;
    const auto edit = [&](const QString &xField, const QString &xCaption) {
        return ZtAddFieldRow(fields, new TztDBEdit(tsData), &qryMaster, xField, xCaption);
    };
    const auto check = [&](const QString &xField, const QString &xCaption) {
        auto *box = new TztCheckBox(xCaption, tsData);
        box->setObjectName(u"chk"_s + xField);
        box->SetDataSource(&qryMaster);
        box->SetDataField(xField);
        fields->addRow(QString(), box);
        return box;
    };
    edWC001 = edit(u"WC001"_s, u"發票號碼"_s);
    edWC002 = edit(u"WC002"_s, u"訊息類別"_s);
    edWC003 = edit(u"WC003"_s, u"申報年月"_s);
    edWC090 = edit(u"WC090"_s, u"傳送或接收"_s);
    edWC004 = edit(u"WC004"_s, u"開立日期"_s);
    chkWC083 = check(u"WC083"_s, u"A0101接收確認"_s);
    chkWC085 = check(u"WC085"_s, u"A0102確認上傳碼"_s);
    dataLayout()->insertLayout(0, fields);
}

TfrmTAXPI87::~TfrmTAXPI87() = default;

bool TfrmTAXPI87::Init()
{
    CheckPower = true;
    MasterTable = u"TAXWC"_s;
    MasterKeys = u"WC001,WC002,WC003,WC090"_s;
    MasterOrder = u" WC001 "_s;
    DetailTable = u"TAXWD"_s;
    SetDetailKeys(u"WD001,WD002,WD003,WD090,WD004"_s);
    SetDetailAutoSeq(false);
    FirstFocus = u"WC001"_s;
    EditFocus = u"WC004"_s;
    // Both marks must match: a row whose WC085 is 'Y' or null drops out, because a comparison with
    // null is never true in SQL.
    DefMasterWhere = u" WC002='A0101' AND WC090='2'  AND WC083='Y' AND WC085='N' "_s;
    return TfrmDouble::Init();
}

void TfrmTAXPI87::qryMasterAfterOpen()
{
    TfrmDouble::qryMasterAfterOpen();
    // The handlers are put on again at each open; a result without WC003 is left alone.
    if (TField *period = qryMaster.findField(u"WC003"_s)) {
        period->onGetText = [this](TField &f, QString &t, bool d) { YearMonthFieldGetText(f, t, d); };
        period->onSetText = [this](TField &f, const QString &t) { YearMonthFieldSetText(f, t); };
    }
}

QN_REGISTER_FORM(TfrmTAXPI87)

#include "moc_TAXPI87.cpp"
