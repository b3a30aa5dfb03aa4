/*
 * Edits the TAXMA rows on two pages, the registration data and the filing data. The constructor
 * sets the query and builds the controls of both pages, all bound to that one query, and Init
 * gives the base class the table, key and required fields. Each opening of the query attaches the
 * checks of MA001, MA002 and MA003 to its fields. The address fields open a dialog through
 * AddressAOpenWinClick, which writes the chosen text back into the field.
 */
#include "tax/forms/CMSPI14.h"

#include "controls/AddressInput.h"
#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/DataSetHelpers.h"
#include "core/IdChecks.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/TrimText.h"

#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kPhraseHint = u"[F2]片語資料查詢"_s;
// More than a tooltip: buildControls compares a field's hint with this text to decide whether its
// button opens the address dialog.
const QString kAddressHint = u"[F2]地址資料查詢"_s;

} // namespace

TfrmCMSPI14::TfrmCMSPI14(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    setWindowTitle(u"稅籍資料建立(CMSPI14)"_s);
    // WHERE 0=1 matches no row, so the query as set here opens empty.
    qryMaster.setSQL({ u"  select TAXMA.*"_s, u"  from TAXMA "_s, u"/*WHERE*/ WHERE 0=1"_s,
        u"/*ORDER*/ ORDER BY MA001"_s });
    buildControls();
}

TfrmCMSPI14::~TfrmCMSPI14() = default;

void TfrmCMSPI14::buildControls()
{
    auto *fields = new QFormLayout;
    // Makes one bound edit row. The hint picks the control: with one, an edit with a button
    // (TZTBtnEdit) that shows it as tooltip; without one, a plain TztDBEdit. xPhrase marks the
    // phrase fields through AValueType.
    const auto edit = [&](QFormLayout *xLayout, QWidget *xParent, const QString &xField,
                          const QString &xCaption, const QString &xName, const QString &xHint = QString(),
                          bool xPhrase = false) {
        TztDBEdit *control = xHint.isEmpty() ? new TztDBEdit(xParent) : new TZTBtnEdit(xParent);
        if (xPhrase)
            control->AValueType = vt_PS;
        if (!xHint.isEmpty())
            control->setToolTip(xHint);
        // The cast holds because kAddressHint is not empty, so the control was created as a
        // TZTBtnEdit above. The field name is captured by value: the handler runs long after this
        // call and its arguments are gone.
        if (xHint == kAddressHint)
            static_cast<TZTBtnEdit *>(control)->OnAOpenWinClick = [this, xField](QWidget *, QLineEdit *) {
                RunClick([this, xField] { AddressAOpenWinClick(xField); });
            };
        return ZtAddFieldRow(xLayout, control, &qryMaster, xField, xCaption, xName);
    };
    MA001 = edit(fields, tsData, u"MA001"_s, u"申報公司"_s, u"MA001"_s);
    MA002 = edit(fields, tsData, u"MA002"_s, u"簡稱"_s, u"MA002"_s, kPhraseHint, true);
    MA003 = edit(fields, tsData, u"MA003"_s, u"統一編號"_s, u"MA003"_s);
    MA004 = edit(fields, tsData, u"MA004"_s, u"營利事業稅籍編號"_s, u"MA004"_s);
    MA005 = edit(fields, tsData, u"MA005"_s, u"營業人名稱"_s, u"MA005"_s);
    MA006 = edit(fields, tsData, u"MA006"_s, u"負責人"_s, u"MA006"_s);
    MA007 = edit(fields, tsData, u"MA007"_s, u"營業地址(一)"_s, u"MA007"_s, kAddressHint);
    MA008 = edit(fields, tsData, u"MA008"_s, u"營業地址(二)"_s, u"MA008"_s, kAddressHint);
    MA009 = edit(fields, tsData, u"MA009"_s, u"備註"_s, u"MA009"_s, kPhraseHint, true);
    MA010 = edit(fields, tsData, u"MA010"_s, u"TEL_NO(一)"_s, u"MA010"_s);
    // Rows appear in the order of these calls, not of the column numbers: MA013 and MA017 stand
    // before MA011.
    MA013 = edit(fields, tsData, u"MA013"_s, u"房屋稅籍編號"_s, u"MA013"_s);
    MA017 = edit(fields, tsData, u"MA017"_s, u"E-AMIL"_s, u"MA017"_s);
    MA011 = edit(fields, tsData, u"MA011"_s, u"所屬國稅局縣市"_s, u"MA011"_s, kAddressHint);
    MA012 = edit(fields, tsData, u"MA012"_s, u"所屬國稅局分局"_s, u"MA012"_s, kAddressHint);
    // The helper above makes only edits, so the check box is named and bound by hand; it carries
    // its own caption, hence the empty row label.
    chkMA014 = new TztCheckBox(u"已上市上櫃"_s, tsData);
    chkMA014->setObjectName(u"chkMA014"_s);
    chkMA014->SetDataSource(&qryMaster);
    chkMA014->SetDataField(u"MA014"_s);
    fields->addRow(QString(), chkMA014);
    edMA019 = edit(fields, tsData, u"MA019"_s, u"勞工保險證號"_s, u"edMA019"_s);
    edMA020 = edit(fields, tsData, u"MA020"_s, u"-(檢查碼)"_s, u"edMA020"_s);
    edMA022 = edit(fields, tsData, u"MA022"_s, u"勞工保險業別代號"_s, u"edMA022"_s);
    edMA021 = edit(fields, tsData, u"MA021"_s, u"健保投保單位代號"_s, u"edMA021"_s);
    dataLayout()->addLayout(fields);

    tsAdv = new QWidget(PageControl1);
    tsAdv->setObjectName(u"tsAdv"_s);
    // Index 1 makes the filing data the second page.
    PageControl1->insertTab(1, tsAdv, u"申報註記"_s);
    auto *filing = new QFormLayout(tsAdv);
    cboMA015 = new TztComboBox(tsAdv);
    cboMA015->MapList = true;
    // The caption is shown and the digit after the tab is the code, so a caption can be reworded
    // without changing the code.
    cboMA015->SetItems({ u"1.自行申報\t1"_s, u"2.記帳士申報\t2"_s, u"3.記帳及報稅代理業務人申報\t3"_s,
        u"4.會計師申報\t4"_s });
    ZtAddFieldRow(filing, cboMA015, &qryMaster, u"MA015"_s, u"申報方式"_s, u"cboMA015"_s);
    edMA016 = edit(filing, tsAdv, u"MA016"_s, u"申報人身分證統一編號"_s, u"edMA016"_s);
    edMA029 = edit(filing, tsAdv, u"MA029"_s, u"申報人姓名"_s, u"edMA029"_s);
    edMA030 = edit(filing, tsAdv, u"MA030"_s, u"申報人電話"_s, u"edMA030"_s);
    edMA031 = edit(filing, tsAdv, u"MA031"_s, u"代理申報人證書(登錄)字號"_s, u"edMA031"_s);
    // The stretch takes the spare height below the fields, so the rows stay together at the top.
    dataLayout()->addStretch();
}

bool TfrmCMSPI14::Init()
{
    CheckPower = true;
    MasterTable = u"TAXMA"_s;
    MasterKeys = u"MA001"_s;
    // Table and key are set before the base class starts; when it fails, the focus and required
    // fields below stay unset.
    if (!TfrmSingle::Init())
        return false;
    FirstFocus = u"MA001"_s;
    EditFocus = u"MA002"_s;
    // MA002 is not required, but typing it fills an empty MA005, which is.
    MasterRequired = u"MA003,MA004,MA005,MA007"_s;
    return true;
}

void TfrmCMSPI14::DefaultMaster()
{
    // The base class sets its defaults first, so the values below are the ones that stand.
    TfrmSingle::DefaultMaster();
    qryMaster.fieldByName(u"MA014"_s).setAsString(u"N"_s);
    qryMaster.fieldByName(u"MA015"_s).setAsString(u"N"_s);
}

void TfrmCMSPI14::qryMasterAfterOpen()
{
    TfrmSingle::qryMasterAfterOpen();
    const QList<std::pair<QString, std::function<void(TField &)>>> rules {
        { u"MA001"_s, [this](TField &f) { qryMasterMA001Validate(f); } },
        { u"MA002"_s, [this](TField &f) { qryMasterMA002Validate(f); } },
        { u"MA003"_s, [this](TField &f) { qryMasterMA003Validate(f); } },
    };
    // Each rule is copied into its field, so the list may go when this call ends. A field the
    // result lacks is passed over.
    for (const auto &[name, rule] : rules)
        if (TField *field = qryMaster.findField(name))
            field->onValidate = rule;
}

void TfrmCMSPI14::qryMasterMA001Validate(TField &Sender)
{
    KeyCheck(&Sender, u"TAXMA"_s, u"V01"_s, QString(), u"E"_s);
}

void TfrmCMSPI14::qryMasterMA002Validate(TField &Sender)
{
    // Only an empty name is filled from the short name; a name already entered survives a later
    // change of MA002.
    if (qryMaster.fieldByName(u"MA005"_s).asString().isEmpty())
        SetField(&qryMaster.fieldByName(u"MA005"_s), Sender.asString(), false);
}

void TfrmCMSPI14::qryMasterMA003Validate(TField &Sender)
{
    const QString number = plat::trim(Sender.asString());
    // An empty number is not checked, and neither is any number unless system value 26 is "1". No
    // exception follows the message, so a number that fails the check is reported but not refused
    // here.
    if (!number.isEmpty() && GetSysValue(26) == u"1" && !CheckBusinessNo(number))
        DSMessage(u"W"_s, u"100021"_s);
}

// The address dialog over the field's text; OK writes the address back (the
// table keeps no zip code).
void TfrmCMSPI14::AddressAOpenWinClick(const QString &xField)
{
    // The dialog ends in a write to the field, so it opens only while the row is being edited.
    if (!isEditing())
        return;
    QString address = qryMaster.fieldByName(xField).asString();
    QString zip;
    // A cancelled dialog returns here, before the write, and leaves the field as it was.
    if (!ShowAddressInput(address, zip, dm->SysConnection.connectionString()))
        return;
    SetField(&qryMaster.fieldByName(xField), address, true);
}

QN_REGISTER_FORM(TfrmCMSPI14)

#include "moc_CMSPI14.cpp"
