/*
 * Edits TAXME records, one per company and starting month, with the return figures spread over two
 * tabs. The constructor sets the query and builds the bound controls, and Init() gives the base
 * form the table, its keys and the required fields. Once the query is open, its fields receive
 * masks, labels and validators, which check the company against TAXMA and the order of the two
 * months. CheckDataSet() adds a last test: a new record must not repeat an existing key.
 */
#include "taxreturn/forms/TAXPI04.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/DataSetHelpers.h"
#include "core/DateKinds.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QTabWidget>

using namespace Qt::StringLiterals;

TfrmTAXPI04::TfrmTAXPI04(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    setWindowTitle(u"營業稅申報資料建立作業(TAXPI04)"_s);
    // The condition 0=1 matches no record, so the query as set here gives an empty result. The
    // left join keeps a TAXME record whose company is not in TAXMA; its ME001C is then null.
    qryMaster.setSQL(
        { u"SELECT TAXME.*,MA002 AS ME001C "_s, u"FROM TAXME"_s, u"  LEFT JOIN TAXMA ON MA001=ME001    "_s,
            u"/*WHERE*/  Where 0=1"_s, u"/*ORDER*/ ORDER BY ME001,ME002"_s });
    buildControls();
}

void TfrmTAXPI04::buildControls()
{
    // The hint chooses the class as well as the tooltip: a field with a hint becomes a TZTBtnEdit,
    // the others a plain TztDBEdit. Callers get a TztDBEdit pointer in both cases.
    const auto edit = [&](QFormLayout *xLayout, QWidget *xParent, const QString &xField,
                          const QString &xCaption, const QString &xHint = QString()) {
        TztDBEdit *control = xHint.isEmpty() ? new TztDBEdit(xParent) : new TZTBtnEdit(xParent);
        if (!xHint.isEmpty())
            control->setToolTip(xHint);
        return ZtAddFieldRow(xLayout, control, &qryMaster, xField, xCaption);
    };
    auto *row = new QHBoxLayout;
    auto *left = new QFormLayout, *right = new QFormLayout;
    // The cast holds only because a hint is passed; without one edit() would create a TztDBEdit,
    // and setting AMainTable through this pointer would be undefined behaviour.
    auto *company
        = static_cast<TZTBtnEdit *>(edit(left, tsData, u"ME001"_s, u"申報公司"_s, u"[F2]申報公司資料查詢"_s));
    company->AMainTable = u"TAXMA"_s;
    company->AItem = u"W01"_s;
    company->setMaxLength(10);
    edit(left, tsData, u"ME001C"_s, u"簡稱"_s)->setReadOnly(true);
    edit(left, tsData, u"ME002"_s, u"起始年月"_s);
    edit(left, tsData, u"ME003"_s, u"截止年月"_s);
    const QList<std::pair<QString, QString>> counts { { u"ME004"_s, u"發票份數"_s },
        { u"ME008"_s, u"發票明細表(分)"_s }, { u"ME009"_s, u"進項憑證(冊)"_s },
        { u"ME010"_s, u"進項憑證(分)"_s }, { u"ME011"_s, u"證明單(分)"_s }, { u"ME012"_s, u"申報聯(分)"_s },
        { u"ME038"_s, u"海關代徵營業稅繳納證"_s }, { u"ME039"_s, u"零稅率銷貨額清單(分)"_s } };
    for (const auto &[field, caption] : counts)
        edit(left, tsData, field, caption);
    const QList<std::pair<QString, QString>> amounts { { u"ME013"_s, u"銷售固定資產金額"_s },
        { u"ME014"_s, u"不得扣抵憑證費用"_s }, { u"ME015"_s, u"不得扣抵憑證資產"_s },
        { u"ME017"_s, u"進口免稅貨物"_s }, { u"ME018"_s, u"購買國外勞務"_s },
        { u"ME019"_s, u"本期累積留底稅額"_s } };
    for (const auto &[field, caption] : amounts)
        edit(right, tsData, field, caption);
    auto *remark = edit(right, tsData, u"ME024"_s, u"備註"_s, u"[F2]片語資料查詢"_s);
    remark->AValueType = vt_PS;
    remark->setMaxLength(255);
    chkME131 = new TztCheckBox(u"應退稅額鎖定"_s, tsData);
    chkME131->setObjectName(u"chkME131"_s);
    chkME131->SetDataSource(&qryMaster);
    chkME131->SetDataField(u"ME131"_s);
    right->addRow(QString(), chkME131);
    edit(right, tsData, u"ME132"_s, u"本期應退稅額"_s);
    rgRefund = new TDsRadioGroup(tsData);
    rgRefund->setObjectName(u"rgRefund"_s);
    rgRefund->SetCaption(u"退稅方式"_s);
    rgRefund->SetItems({ u"1.利用存款帳戶劃撥"_s, u"2.領取退稅支票"_s });
    right->addRow(rgRefund);
    row->addLayout(left);
    row->addLayout(right);
    dataLayout()->addLayout(row);
    dataLayout()->addStretch();

    ts403 = new QWidget(PageControl1);
    ts403->setObjectName(u"ts403"_s);
    PageControl1->insertTab(1, ts403, u"403報表"_s);
    auto *special = new QFormLayout(ts403);
    const QList<std::pair<QString, QString>> others { { u"ME020"_s, u"銷售土地金額"_s },
        { u"ME022"_s, u"中途歇業補徵應繳稅額"_s }, { u"ME023"_s, u"中途歇業應退稅額"_s },
        { u"ME025"_s, u"特種飲食業金額25"_s }, { u"ME026"_s, u"特種飲食業稅額25"_s },
        { u"ME027"_s, u"特種飲食業金額15"_s }, { u"ME028"_s, u"特種飲食業稅額15"_s },
        { u"ME029"_s, u"金融業使用發票金額"_s }, { u"ME030"_s, u"金融業使用發票稅額"_s },
        { u"ME033"_s, u"再保收入金額"_s }, { u"ME034"_s, u"再保收入稅額"_s },
        { u"ME035"_s, u"免稅收入金額"_s }, { u"ME036"_s, u"退回及折讓金額"_s },
        { u"ME037"_s, u"退回及折讓稅額"_s } };
    for (const auto &[field, caption] : others)
        edit(special, ts403, field, caption);
}

bool TfrmTAXPI04::Init()
{
    // These are set before the base Init() runs, the focus and required fields only once it has
    // succeeded. The number list also names ME016, ME021, ME031 and ME032, which have no control
    // on this form.
    CheckPower = true;
    MasterTable = u"TAXME"_s;
    MasterKeys = u"ME001,ME002"_s;
    NumberFields[0]
        = u"qryMaster:ME004,ME013,ME014,ME015,ME016,ME017,ME018,ME019,ME008,ME009,ME010,ME011,ME012,"
          u"ME020,ME021,ME022,ME023,ME025,ME026,ME027,ME028,ME029,ME030,ME031,ME032,ME033,ME034,"
          u"ME035,ME036,ME037,ME038,ME039"_s;
    if (!TfrmSingle::Init())
        return false;
    FirstFocus = u"ME001"_s;
    EditFocus = u"ME003"_s;
    MasterRequired = u"ME002,ME003"_s;
    return true;
}

void TfrmTAXPI04::qryMasterAfterOpen()
{
    // The handlers belong to the field objects of the open query, so they are attached here, after
    // the base has done its part. A field that findField() does not return is skipped.
    TfrmSingle::qryMasterAfterOpen();
    if (TField *field = qryMaster.findField(u"ME001"_s))
        field->onValidate = [this](TField &f) { qryMasterME001Validate(f); };
    if (TField *field = qryMaster.findField(u"ME002"_s))
        field->onValidate = [this](TField &f) { qryMasterME002Validate(f); };
    if (TField *field = qryMaster.findField(u"ME003"_s))
        field->onValidate = [this](TField &f) { YMFieldValidate(f); };
    for (const QString &name : { u"ME002"_s, u"ME003"_s })
        if (TField *field = qryMaster.findField(name))
            field->editMask = YearMonthEditMask();
    for (const QString &name : { u"ME001C"_s, u"ME002"_s, u"ME003"_s })
        if (TField *field = qryMaster.findField(name))
            field->displayLabel = name == u"ME001C"_s ? u"簡稱"_s
                : name == u"ME002"_s                  ? u"起始年月"_s
                                                      : u"截止年月"_s;
    if (TField *field = qryMaster.findField(u"ME001"_s))
        field->displayLabel = u"申報公司"_s;
}

void TfrmTAXPI04::DefaultMaster()
{
    TfrmSingle::DefaultMaster();
    // ME007 starts as 1, the value for which TfrmTAXPR05::Get_data() marks CHECK4 instead of
    // CHECK5.
    for (const auto &[field, value] : { std::pair { u"ME005"_s, u"N"_s }, { u"ME006"_s, u"1"_s },
             { u"ME007"_s, u"1"_s }, { u"ME042"_s, u"N"_s }, { u"ME131"_s, u"N"_s } })
        SetField(&qryMaster.fieldByName(field), value, false);
}

void TfrmTAXPI04::qryMasterME001Validate(TField &Sender)
{
    BasCheck(&Sender, u"TAXMA"_s, u"V01"_s, u"ME001C"_s, u"E"_s);
}

void TfrmTAXPI04::qryMasterME002Validate(TField &Sender)
{
    // The format is checked first, since the comparison below is one of text: it orders months
    // correctly only when year and month have a fixed width. With ME003 at 202402, 202403 is
    // refused and 202402 accepted; while ME003 is empty there is nothing to compare.
    YMFieldValidate(Sender);
    const QString to = plat::trim(qryMaster.fieldByName(u"ME003"_s).asString());
    if (!to.isEmpty() && plat::trim(Sender.asString()) > to) {
        DSMessage(u"E"_s, u"100082"_s,
            { qryMaster.fieldByName(u"ME003"_s).label(), qryMaster.fieldByName(u"ME002"_s).label() });
        // DSMessage() has already told the user; the exception is what makes the validation fail.
        throw plat::Abort();
    }
}

bool TfrmTAXPI04::CheckDataSet(TDataSet *xDataSet)
{
    if (!TfrmSingle::CheckDataSet(xDataSet))
        return false;
    // Only a master record being inserted is tested for a duplicate. An existing record under edit
    // would find its own key in TAXME.
    if (xDataSet != &qryMaster || qryMaster.state() != plat::db::DataSetState::Insert)
        return true;
    TField &company = qryMaster.fieldByName(u"ME001"_s);
    if (KeyCheck(&company, u"TAXME"_s, u"V01"_s, u"ME001,ME002"_s, QString()))
        return true;
    DSMessage(
        u"E"_s, u"000002"_s, { QString(company.label() + u'+' + qryMaster.fieldByName(u"ME002"_s).label()) });
    return false;
}

QN_REGISTER_FORM(TfrmTAXPI04)

#include "moc_TAXPI04.cpp"
