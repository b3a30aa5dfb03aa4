/*
 * Builds the entry form for customer records on top of TfrmDouble. The constructor gives both
 * queries their SQL and creates the rules object before the controls are built. Init then supplies
 * the table names and keys, and qryMasterAfterOpen attaches the rules, date handling, percent
 * handlers and English labels to the fields of the opened query. Controls are tied to the database
 * by field name and are looked up later as "ed" plus that name, so renaming a field means changing
 * both uses. The two pick handlers do nothing unless the form is editing; one changes the record
 * through the rules, the other through SetField.
 */
#include "sales/forms/COPPI01.h"

#include "controls/AddressInput.h"
#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "core/DataSetHelpers.h"
#include "core/DateFields.h"
#include "core/Global.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "sales/CustomerRules.h"

#include <QAction>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// These fields get the percent text handlers in qryMasterAfterOpen. A name the query does not have
// is skipped there.
const QStringList kPercentFields { u"MA034"_s, u"MA036"_s, u"MA059"_s, u"MA060"_s, u"MA061"_s, u"MA091"_s,
    u"MA092"_s, u"MA093"_s, u"MA094"_s };
// The same four fields are listed again in buildControls, where their edits become date picks. A
// new date field needs an entry in both places.
const QStringList kDateFields { u"MA020"_s, u"MA021"_s, u"MA022"_s, u"MA068"_s };

} // namespace

// The order matters: the rules receive a pointer to qryMaster, which is inherited and so outlives
// m_rules when the form is destroyed.
TfrmCOPPI01::TfrmCOPPI01(QWidget *parent, TdmBase *xDm) : TfrmDouble(parent, xDm)
{
    setWindowTitle(u"客戶基本資料建立(COPPI01)"_s);
    qryMaster.setSQL(CustomerRules::MasterSQL());
    qryDetail.setSQL(CustomerRules::DetailSQL());
    m_rules = std::make_unique<CustomerRules>(dm, &qryMaster);
    buildControls();
}

// Defined here and not in the header because the unique_ptr needs the full CustomerRules type to
// delete it, and the header has just a forward declaration.
TfrmCOPPI01::~TfrmCOPPI01() = default;

// Small local helpers create a control, bind it to a qryMaster field and add it to a form layout.
// The pages are then filled from calls to those helpers, so the order of the calls is the order on
// screen.
void TfrmCOPPI01::buildControls()
{
    const auto edit
        = [this](QFormLayout *xLayout, QWidget *xParent, const QString &xField, const QString &xCaption) {
              return ZtAddFieldRow(xLayout, new TztDBEdit(xParent), &qryMaster, xField, xCaption);
          };
    // Returns the edit so that a caller can still set AOpenWinParams for a table that needs a
    // parameter.
    const auto lookup = [this](QFormLayout *xLayout, QWidget *xParent, const QString &xField,
                            const QString &xCaption, const QString &xTable) {
        TZTBtnEdit *box = ZtAddFieldRow(xLayout, new TZTBtnEdit(xParent), &qryMaster, xField, xCaption);
        box->AMainTable = xTable;
        box->AItem = u"W01"_s;
        return box;
    };
    // Shows the description that belongs to the code above it: no caption, and display only, so
    // the user changes the code and not the name.
    const auto name = [&](QFormLayout *xLayout, QWidget *xParent, const QString &xField) {
        edit(xLayout, xParent, xField, QString())->SetDisplayOnly(true);
    };
    // Each item is its text, a tab and then the code, for example "1:利潤率", tab, "1". With MapList
    // on, the list carries both parts.
    const auto combo = [this](QFormLayout *xLayout, QWidget *xParent, const QString &xField,
                           const QString &xCaption, const QStringList &xItems) {
        auto *box = new TztComboBox(xParent);
        box->MapList = true;
        box->SetItems(xItems);
        return ZtAddFieldRow(xLayout, box, &qryMaster, xField, xCaption);
    };
    // Returns the page with its left and right columns. Controls take the page as parent, while
    // the layouts just place them.
    const auto page = [](QTabWidget *xPages, const QString &xName, const QString &xCaption) {
        auto *w = new QWidget(xPages);
        w->setObjectName(xName);
        xPages->addTab(w, xCaption);
        auto *columns = new QHBoxLayout(w);
        auto *left = new QFormLayout, *right = new QFormLayout;
        columns->addLayout(left);
        columns->addLayout(right);
        return std::make_tuple(w, left, right);
    };

    auto *head = new QWidget(tsData);
    head->setObjectName(u"pnlHead"_s);
    auto *headLayout = new QFormLayout(head);
    TZTBtnEdit *code = ZtAddFieldRow(headLayout, new TZTBtnEdit(head), &qryMaster, u"MA001"_s, u"客戶代號"_s);
    code->setToolTip(u"[F2]客戶編碼原則"_s);
    // The code field has its own pick action in place of a table look-up, which is why AMainTable
    // and AItem stay unset on it.
    code->OnAOpenWinClick = [this](QWidget *, QLineEdit *) { RunClick([this] { MA001AOpenWinClick(); }); };
    edit(headLayout, head, u"MA002"_s, u"客戶簡稱"_s);
    edit(headLayout, head, u"MA003"_s, u"客戶全名"_s);
    // Index 0 puts the head panel before what the layout already holds; the tab pages take index 1
    // further down and so come directly below it.
    dataLayout()->insertWidget(0, head);

    auto *pages = new QTabWidget(tsData);
    pages->setObjectName(u"pcMaster"_s);
    {
        auto [w, l, r] = page(pages, u"tsBase"_s, u"基本"_s);
        edit(l, w, u"MA004"_s, u"負責人"_s);
        edit(l, w, u"MA005"_s, u"連絡人"_s);
        edit(l, w, u"MA010"_s, u"統一編號"_s);
        edit(l, w, u"MA011"_s, u"資本額"_s);
        edit(l, w, u"MA012"_s, u"年營業額"_s);
        edit(l, w, u"MA013"_s, u"員工人數"_s);
        lookup(l, w, u"MA014"_s, u"交易幣別"_s, u"CMSMF"_s);
        lookup(l, w, u"MA015"_s, u"部門別"_s, u"CMSME"_s);
        name(l, w, u"MA015C"_s);
        lookup(r, w, u"MA016"_s, u"業務人員"_s, u"CMSMK"_s);
        name(r, w, u"MA016C"_s);
        lookup(r, w, u"MA085"_s, u"收款業務員"_s, u"CMSMK"_s);
        name(r, w, u"MA085C"_s);
        // Date picks are the look-up edit with a value type of vt_Date and no table.
        for (const auto &[field, caption] :
            { std::pair { u"MA020"_s, u"開業日期"_s }, std::pair { u"MA021"_s, u"初次交易日"_s },
                std::pair { u"MA022"_s, u"最近交易日"_s }, std::pair { u"MA068"_s, u"歇業日期"_s } }) {
            TZTBtnEdit *date = ZtAddFieldRow(r, new TZTBtnEdit(w), &qryMaster, field, caption);
            date->AValueType = vt_Date;
        }
        combo(r, w, u"MA087"_s, u"稅額計算方式"_s, { u"1.整張資料計算\t1"_s, u"2.單身單筆資料計算\t2"_s });
        edit(r, w, u"MA075"_s, u"取價順序"_s);
        // Built by hand because the caption sits on the box itself and the row label stays empty.
        // The object name therefore has to be set here to follow the "ed" plus field pattern. The
        // box is disabled, so it shows the value without letting the user toggle it.
        auto *noAmount = new TztCheckBox(u"銷貨單不印金額"_s, w);
        noAmount->setObjectName(u"edMA096"_s);
        noAmount->SetDataSource(&qryMaster);
        noAmount->SetDataField(u"MA096"_s);
        noAmount->setEnabled(false);
        r->addRow(QString(), noAmount);
        edit(r, w, u"MA059"_s, u"佣金比率"_s);
        edit(r, w, u"MA060"_s, u"其它比率"_s);
        edit(r, w, u"MA061"_s, u"保險費率"_s);
    }
    {
        auto [w, l, r] = page(pages, u"tsAddress"_s, u"通訊資料"_s);
        edit(l, w, u"MA006"_s, u"TEL_NO(一)"_s);
        edit(l, w, u"MA007"_s, u"TEL_NO(二)"_s);
        edit(l, w, u"MA008"_s, u"FAX_NO"_s);
        edit(l, w, u"MA009"_s, u"E-Mail"_s);
        // Each entry holds the zip field, the two address line fields and their two captions. The
        // zip field goes with the first line because the address dialog fills that pair together.
        const QList<std::tuple<QString, QString, QString, QString, QString>> blocks {
            { u"MA040"_s, u"MA023"_s, u"MA024"_s, u"登記地址(一)"_s, u"登記地址(二)"_s },
            { u"MA079"_s, u"MA025"_s, u"MA026"_s, u"發票地址(一)"_s, u"發票地址(二)"_s },
            { u"MA080"_s, u"MA027"_s, u"MA064"_s, u"送貨地址(一)"_s, u"送貨地址(二)"_s },
            { u"MA081"_s, u"MA062"_s, u"MA063"_s, u"文件地址(一)"_s, u"文件地址(二)"_s }
        };
        for (const auto &[zip, line1, line2, caption1, caption2] : blocks) {
            edit(r, w, zip, u"郵遞區號"_s);
            // The document address is typed: it has no address dialog.
            if (line1 == u"MA062") {
                edit(r, w, line1, caption1);
            } else {
                TZTBtnEdit *address = ZtAddFieldRow(r, new TZTBtnEdit(w), &qryMaster, line1, caption1);
                // line1 and zip are captured by copy: the click comes long after blocks, a local
                // list, is gone.
                address->OnAOpenWinClick = [this, line1, zip](QWidget *, QLineEdit *) {
                    RunClick([this, line1, zip] { AddressOpenWinClick(line1, zip); });
                };
            }
            edit(r, w, line2, caption2);
        }
    }
    {
        auto [w, l, r] = page(pages, u"tsAccount"_s, u"帳務資料"_s);
        lookup(l, w, u"MA083"_s, u"付款條件代號"_s, u"CMSNA"_s)->AOpenWinParams = u"2"_s;
        name(l, w, u"MA083C"_s);
        edit(l, w, u"MA031"_s, u"付款條件"_s);
        // "Y" and "y" are two different codes here, one for the company parameters and one for the
        // customer's own data. Code that handles MA032 must not fold case.
        combo(l, w, u"MA032"_s, u"信用額度管制"_s,
            { u"Y.依公司參數管制\tY"_s, u"N.信用額度不管制\tN"_s, u"y.依客戶資料管制\ty"_s });
        combo(l, w, u"MA035"_s, u"計價方式"_s, { u"1:利潤率\t1"_s, u"2:折扣率\t2"_s });
        edit(l, w, u"MA036"_s, u"折扣率"_s);
        combo(l, w, u"MA037"_s, u"發票聯數"_s,
            { u"1:二聯式\t1"_s, u"2:三聯式\t2"_s, u"3:二聯式收銀機發票\t3"_s, u"4:三聯式收銀機發票\t4"_s,
                u"5:電子計算機發票\t5"_s, u"6:免用統一發票\t6"_s, u"7:一般稅額電子發票\t7"_s,
                u"8.特種稅額電子發票\t8"_s });
        combo(l, w, u"MA038"_s, u"課稅別"_s,
            { u"1:應稅內含\t1"_s, u"2:應稅外加\t2"_s, u"3:零稅率\t3"_s, u"4:免稅\t4"_s, u"9:不計稅\t9"_s });
        combo(l, w, u"MA039"_s, u"單據發送方式"_s,
            { u"1:郵寄\t1"_s, u"2:FAX\t2"_s, u"3:EDI\t3"_s, u"4:E-MAIL\t4"_s });
        combo(l, w, u"MA041"_s, u"收款方式"_s,
            { u"1:現金\t1"_s, u"2:電匯\t2"_s, u"3:支票\t3"_s, u"4:其他\t4"_s });
        combo(l, w, u"MA042"_s, u"票據寄領"_s, { u"1:郵寄\t1"_s, u"2:自領\t2"_s, u"3:其它\t3"_s });
        // Each classification's code and name share a row.
        auto *classes = new QGroupBox(u"交易對象分類方式"_s, w);
        auto *classLayout = new QGridLayout(classes);
        // The order of this list is data, not just layout: the position plus one becomes the
        // look-up parameter.
        const QList<std::pair<QString, QString>> kinds { { u"MA017"_s, u"通路別"_s },
            { u"MA076"_s, u"型態別"_s }, { u"MA018"_s, u"地區別"_s }, { u"MA019"_s, u"國家別"_s },
            { u"MA077"_s, u"路線別"_s }, { u"MA078"_s, u"其他別"_s } };
        for (int i = 0; i < kinds.size(); ++i) {
            auto *row = new QFormLayout;
            // MA017 at index 0 opens with parameter "1", MA076 with "2" and MA078 at index 5 with
            // "6". Moving an entry would make its look-up ask for another classification.
            lookup(row, classes, kinds[i].first, kinds[i].second, u"CMSMR"_s)->AOpenWinParams
                = QString::number(i + 1);
            // Placed in the grid beside its code, so it is bound by hand instead of getting a form
            // row of its own. MA017 gives the control edMA017C on the field MA017C.
            auto *kindName = new TztDBEdit(classes);
            kindName->setObjectName(u"ed"_s + kinds[i].first + u'C');
            kindName->SetDataSource(&qryMaster);
            kindName->SetDataField(kinds[i].first + u'C');
            kindName->SetDisplayOnly(true);
            classLayout->addLayout(row, i, 0);
            classLayout->addWidget(kindName, i, 1);
        }
        r->addRow(classes);
        lookup(r, w, u"MA046"_s, u"付款銀行(一)"_s, u"CMSMO"_s);
        lookup(r, w, u"MA047"_s, u"帳款科目"_s, u"ACTMA"_s);
        name(r, w, u"MA047C1"_s);
        lookup(r, w, u"MA074"_s, u"票據科目"_s, u"ACTMA"_s);
        name(r, w, u"MA074C1"_s);
        edit(r, w, u"MA043"_s, u"結帳日期 每月"_s);
        edit(r, w, u"MA033"_s, u"信用額度"_s);
        edit(r, w, u"MA034"_s, u"可超出率%"_s);
    }
    {
        auto [w, l, r] = page(pages, u"tsShip"_s, u"船務資料"_s);
        combo(l, w, u"MA048"_s, u"運輸方式"_s,
            { u"1:空運\t1"_s, u"2:海運\t2"_s, u"3:海空聯運\t3"_s, u"4:郵寄\t4"_s, u"5:陸運\t5"_s,
                u"6:自取\t6"_s, u"7:自送\t7"_s, u"8:快遞\t8"_s });
        edit(l, w, u"MA050"_s, u"品牌"_s);
        edit(l, w, u"MA051"_s, u"目的地"_s);
        edit(l, w, u"MA052"_s, u"海運港口"_s);
        edit(l, w, u"MA053"_s, u"空運機場"_s);
        for (const auto &[field, caption] :
            { std::pair { u"MA054"_s, u"海運公司"_s }, std::pair { u"MA055"_s, u"空運公司"_s },
                std::pair { u"MA057"_s, u"報關行"_s }, std::pair { u"MA058"_s, u"驗貨公司"_s } }) {
            // The inspection company is typed and checked, with no pick of its own.
            if (field == u"MA058")
                edit(r, w, field, caption);
            else
                lookup(r, w, field, caption, u"PURMA"_s);
            // The name field is the code field plus C, so MA054 is followed by MA054C.
            name(r, w, field + u'C');
        }
        edit(r, w, u"MA056"_s, u"代理商"_s);
    }
    {
        auto [w, l, r] = page(pages, u"tsMemo"_s, u"備註"_s);
        (void)r;
        edit(l, w, u"MA049"_s, u"備註"_s)->setMaxLength(250);
    }
    dataLayout()->insertWidget(1, pages);
    btnMA001 = AddToolAction(u"btnMA001"_s, u"重編"_s, [this] { btnMA001Click(); });
}

// Tables and keys are set before the base Init runs. If that fails, the method stops and the
// settings below it are not made.
bool TfrmCOPPI01::Init()
{
    CheckPower = true;
    MasterTable = u"COPMA"_s;
    MasterKeys = u"MA001"_s;
    DetailTable = u"COPMD"_s;
    SetDetailKeys(u"MD001,MD002"_s);
    if (!TfrmDouble::Init())
        return false;
    btnConfirm->setVisible(false);
    btnUnConfirm->setVisible(false);
    btnNoUse->setVisible(false);
    QBEField = u"MA002,MA005"_s;
    FirstFocus = u"edMA001"_s;
    // The required master fields come from the rules, so the form and the rules share one list;
    // the detail has none.
    MasterRequired = CustomerRules::MasterRequired();
    DetailRequired.clear();
    // Neither level is numbered automatically. A customer code is typed or comes from
    // MA001AOpenWinClick.
    SetDetailAutoSeq(false);
    MasterAutoSeq = false;
    // The rules were created in the constructor without this flag, so rule code that depends on it
    // must not run before Init has finished.
    m_rules->Is3Tier = Is3Tier;
    return true;
}

// Replaces captions when LanguageID is 2. Fields missing from the list keep the caption they
// already have, and a control or label that is not found is skipped.
void TfrmCOPPI01::SetLanguageCaption()
{
    TfrmDouble::SetLanguageCaption();
    if (Glb->LanguageID != 2)
        return;
    const QList<std::pair<QString, QString>> captions { { u"MA001"_s, u"Customer ID"_s },
        { u"MA002"_s, u"Customer Abbr."_s }, { u"MA003"_s, u"Full Name"_s }, { u"MA004"_s, u"Boss Name"_s },
        { u"MA005"_s, u"Contact Name"_s }, { u"MA014"_s, u"Dollar"_s }, { u"MA015"_s, u"DepartID"_s },
        { u"MA016"_s, u"Sales"_s }, { u"MA040"_s, u"ZipCode"_s }, { u"MA079"_s, u"ZipCode"_s },
        { u"MA080"_s, u"ZipCode"_s }, { u"MA023"_s, u"Address1"_s }, { u"MA024"_s, u"Address2"_s },
        { u"MA025"_s, u"Address3"_s }, { u"MA026"_s, u"Address4"_s }, { u"MA027"_s, u"Address5"_s },
        { u"MA064"_s, u"Address6"_s } };
    for (const auto &[field, caption] : captions)
        if (auto *control = findChild<TztDBEdit *>(u"ed"_s + field))
            if (QLabel *label = control->captionLabel())
                label->setText(caption);
    if (auto *code = findChild<TztDBEdit *>(u"edMA001"_s))
        code->setToolTip(QString());
    if (btnMA001) {
        btnMA001->setText(u"Re."_s);
        btnMA001->setToolTip(u"ReGenerate"_s);
    }
    for (const QString &page : { u"tsAddress"_s, u"tsMemo"_s })
        if (QWidget *w = findChild<QWidget *>(page))
            if (auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()))
                tabs->setTabText(
                    tabs->indexOf(w), page == u"tsAddress" ? u"Address Data"_s : u"Description"_s);
}

// Field handlers are attached here because they need the fields of the opened query. The rules
// bind first, then the form adds its own handlers.
void TfrmCOPPI01::qryMasterAfterOpen()
{
    TfrmDouble::qryMasterAfterOpen();
    m_rules->Bind();
    for (const QString &name : kDateFields)
        BindDateField(qryMaster.findField(name));
    for (const QString &name : kPercentFields)
        if (TField *field = qryMaster.findField(name)) {
            // Assigned after Bind, so a text handler that Bind put on one of these fields would be
            // replaced by this one.
            field->onGetText = [this](TField &f, QString &t, bool d) { PercentFieldGetText(f, t, d); };
            field->onSetText = [this](TField &f, const QString &t) { PercentFieldSetText(f, t); };
        }
    if (Glb->LanguageID == 2) {
        // These are the fields' display labels, separate from the control captions in
        // SetLanguageCaption, and the wording differs in places: MA002 is "Attrib." here and
        // "Customer Abbr." there.
        const QList<std::pair<QString, QString>> labels { { u"MA001"_s, u"CustomerID"_s },
            { u"MA002"_s, u"Attrib."_s }, { u"MA003"_s, u"Full Name"_s }, { u"MA004"_s, u"Boss name"_s },
            { u"MA005"_s, u"Contact Name"_s }, { u"MA014"_s, u"Dollar"_s }, { u"MA015"_s, u"DepartID"_s },
            { u"MA015C"_s, u"DepartName"_s }, { u"MA016"_s, u"SalesID"_s }, { u"MA016C"_s, u"Name"_s },
            { u"MA049"_s, u"Description"_s }, { u"MA082"_s, u" "_s } };
        for (const auto &[field, label] : labels)
            if (TField *f = qryMaster.findField(field))
                f->displayLabel = label;
    }
}

// The base defaults come first, so the rules can build on them or overwrite them.
void TfrmCOPPI01::DefaultMaster()
{
    TfrmDouble::DefaultMaster();
    m_rules->DefaultMaster(GetSysValue(3));
}

void TfrmCOPPI01::SetToolBar()
{
    TfrmDouble::SetToolBar();
    // btnMA001 is null until the end of buildControls, hence the test. Its state follows the same
    // editing condition that MA001AOpenWinClick checks.
    if (btnMA001)
        btnMA001->setEnabled(isEditing());
}

// Lets the user pick a code rule and passes its pattern to the rules, which renumber the customer.
// The editing check is repeated here because F2 on the field gets here without the button.
void TfrmCOPPI01::MA001AOpenWinClick()
{
    if (!isEditing())
        return;
    const QVariant rows = F2OpenWin(u"CMSMH"_s, u"W01"_s, QVariantList { u"2"_s }, QString(), false);
    // An invalid or empty result means nothing was picked, and the current code stays.
    if (!rows.isValid() || rows.toList().isEmpty())
        return;
    // The pattern is the second column of the first row: a result of [["01", "C999 "]] passes
    // "C999". QList::value returns a default for a missing index, so a short row yields empty text
    // instead of an out-of-range access.
    const QString pattern = plat::trim(rows.toList().value(0).toList().value(1).toString());
    m_rules->Renumber(pattern);
}

// Edits local copies of one address line and its zip code, and writes both back after the dialog
// returns true. A false return leaves the record untouched. buildControls supplies the pairs, such
// as MA023 with MA040.
void TfrmCOPPI01::AddressOpenWinClick(const QString &xField, const QString &xZipField)
{
    if (!isEditing())
        return;
    QString address = qryMaster.fieldByName(xField).asString();
    QString zip = qryMaster.fieldByName(xZipField).asString();
    if (!ShowAddressInput(address, zip, dm->SysConnection.connectionString()))
        return;
    SetField(&qryMaster.fieldByName(xZipField), zip, true);
    SetField(&qryMaster.fieldByName(xField), address, true);
}

QN_REGISTER_FORM(TfrmCOPPI01)

#include "moc_COPPI01.cpp"
