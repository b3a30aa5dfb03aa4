/*
 * Edits currencies (master) and their dated exchange rates (detail). The constructor sets both
 * queries and builds the bound controls, and Init gives the base class the tables, keys and
 * required fields. The field checks are attached after a query opens, because they hang on field
 * objects looked up in it. From then on a typed currency code, effective date or bank buying rate
 * passes through its handler here.
 */
#include "tax/forms/CMSPI06.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/DateFields.h"
#include "core/NumberUtils.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"

#include <QFormLayout>

using namespace Qt::StringLiterals;

TfrmCMSPI06::TfrmCMSPI06(QWidget *parent, TdmBase *xDm) : TfrmDouble(parent, xDm)
{
    setWindowTitle(u"幣別匯率建立作業(CMSPI06)"_s);
    // WHERE 0=1 matches no row, so the query as set here opens empty.
    qryMaster.setSQL(
        { u"select *"_s, u"from CMSMF"_s, u"/*WHERE*/ WHERE 0=1"_s, u"/*ORDER*/ ORDER BY MF001"_s });
    // The parameter ties the rates to one currency: only rows whose MG001 equals MF001 are read,
    // by effective date.
    qryDetail.setSQL(
        { u"select * from CMSMG"_s, u"/*WHERE*/ WHERE MG001=:MF001"_s, u"/*ORDER*/ ORDER BY MG002"_s });
    buildControls();
}

TfrmCMSPI06::~TfrmCMSPI06() = default;

void TfrmCMSPI06::buildControls()
{
    auto *fields = new QFormLayout;
    MF001 = ZtAddFieldRow(fields, new TztDBEdit(tsData), &qryMaster, u"MF001"_s, u"幣別"_s, u"MF001"_s);
    MF002 = ZtAddFieldRow(fields, new TztDBEdit(tsData), &qryMaster, u"MF002"_s, u"幣別名稱"_s, u"MF002"_s);
    const QStringList prices { u"0:整數\t0"_s, u"1:小數一位\t1"_s, u"2:小數二位\t2"_s, u"3:小數三位\t3"_s,
        u"4:小數四位\t4"_s, u"5.小數五位\t5"_s, u"6.小數六位\t6"_s };
    // Amounts are offered the first three entries only, 0 to 2 decimals, while unit prices and
    // unit costs go up to 6.
    const QStringList amounts = prices.mid(0, 3);
    const auto combo = [&](const QString &xField, const QString &xCaption, const QStringList &xItems) {
        auto *box = new TztComboBox(tsData);
        box->MapList = true;
        box->SetItems(xItems);
        return ZtAddFieldRow(fields, box, &qryMaster, xField, xCaption, xField);
    };
    cboMF003 = combo(u"MF003"_s, u"單價取位"_s, prices);
    cboMF004 = combo(u"MF004"_s, u"金額取位"_s, amounts);
    cboMF005 = combo(u"MF005"_s, u"單位成本取位"_s, prices);
    cboMF006 = combo(u"MF006"_s, u"成本金額取位"_s, amounts);
    auto *remark = new TZTBtnEdit(tsData);
    remark->AValueType = vt_PS;
    MF007 = ZtAddFieldRow(
        fields, static_cast<TztDBEdit *>(remark), &qryMaster, u"MF007"_s, u"備註"_s, u"MF007"_s);
    // Index 0 puts the fields ahead of what the layout already holds.
    dataLayout()->insertLayout(0, fields);
}

bool TfrmCMSPI06::Init()
{
    CheckPower = true;
    MasterKeys = u"MF001"_s;
    MasterTable = u"CMSMF"_s;
    SetDetailKeys(u"MG001,MG002"_s);
    DetailTable = u"CMSMG"_s;
    // The base class starts with the tables and keys already set. When it fails, the focus and
    // required fields below stay unset and the failure is passed on.
    if (!TfrmDouble::Init())
        return false;
    FirstFocus = u"MF001"_s;
    EditFocus = u"MF002"_s;
    // The second detail key is a date the user enters, not a running number, so automatic
    // numbering is off.
    SetDetailAutoSeq(false);
    MasterRequired = u"MF003,MF004,MF005,MF006"_s;
    DetailRequired = u"MG002"_s;
    return true;
}

void TfrmCMSPI06::qryMasterAfterOpen()
{
    TfrmDouble::qryMasterAfterOpen();
    // A result without the field is passed over rather than treated as an error, as in
    // DoDetailOpen.
    if (TField *field = qryMaster.findField(u"MF001"_s))
        field->onValidate = [this](TField &f) { qryMasterMF001Validate(f); };
}

void TfrmCMSPI06::DoDetailOpen()
{
    TfrmDouble::DoDetailOpen();
    const QList<std::pair<QString, QString>> captions { { u"MG001"_s, u"幣別"_s },
        { u"MG002"_s, u"生效日期"_s }, { u"MG003"_s, u"銀行買進匯率"_s }, { u"MG004"_s, u"銀行賣出匯率"_s },
        { u"MG005"_s, u"報關買進匯率"_s }, { u"MG006"_s, u"報關賣出匯率"_s } };
    for (const auto &[name, caption] : captions)
        if (TField *field = qryDetail.findField(name))
            field->displayLabel = caption;
    // The column would repeat the master's currency on each row, since the detail query selects by
    // it.
    if (TField *currency = qryDetail.findField(u"MG001"_s))
        currency->setVisible(false);
    if (TField *date = qryDetail.findField(u"MG002"_s)) {
        BindDateField(date);
        date->onValidate = [this](TField &f) { qryDetailMG002Validate(f); };
    }
    // Only this rate converts its text through a handler of the form; MG004 to MG006 get none
    // here.
    if (TField *rate = qryDetail.findField(u"MG003"_s))
        rate->onSetText = [this](TField &f, const QString &t) { qryDetailMG003SetText(f, t); };
}

void TfrmCMSPI06::qryMasterMF001Validate(TField &Sender)
{
    MasterAutoSeq = false;
    KeyCheck(&Sender, u"CMSMF"_s, u"V01"_s, QString(), u"E"_s);
}

void TfrmCMSPI06::qryDetailMG002Validate(TField &Sender)
{
    if (CheckDuplicate(&Sender, QString())) {
        DSMessage(u"E"_s, u"000002"_s, { Sender.label() });
        // The message alone would let the handler return as if the date were valid; the exception
        // ends the validation.
        throw plat::Abort();
    }
}

void TfrmCMSPI06::qryDetailMG003SetText(TField &Sender, const QString &Text)
{
    bool ok = false;
    const double rate = Text.trimmed().toDouble(&ok);
    Sender.setAsFloat(ok ? RoundDec(4, rate) : 0);
}

QN_REGISTER_FORM(TfrmCMSPI06)

#include "moc_CMSPI06.cpp"
