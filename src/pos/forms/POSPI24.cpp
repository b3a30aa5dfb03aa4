/*
 * Maintains the store records of POSMC on five tab pages. buildLayout creates the inputs, binds
 * them to qryMaster and enters them in m_controls under their column names; when the query opens,
 * qryMasterAfterOpen uses that map and gives the fields their masks, read-only flags and checks.
 * Required columns, defaults, code checks and the online shop rule come from StoreRules, and the
 * form turns a refusal into a message or an abort. Two side paths leave the pages: the address
 * window, which writes back zip code and address, and the terminal form opened for the current
 * store.
 */
#include "pos/forms/POSPI24.h"

#include "controls/AddressInput.h"
#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/CallWork.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "pos/StoreRules.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmPOSPI24::TfrmPOSPI24(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    setWindowTitle(u"門市資料建立(POSPI24)"_s);
    // The LEFT joins keep a store whose code has no match; its name is then empty. A joined name
    // takes the column of its code plus C: MC038 holds a document type, MC038C its MQ002. CMSMQ is
    // joined under three aliases because MC038, MC039 and MC040 can point to different rows. The
    // area join is held to MR001='3', the same value the MC005 lookup passes.
    qryMaster.setSQL({ u"SELECT POSMC.*,B.MR003 AS MC005C,C.MA002 AS MC026C,D.MA002 AS MC027C,"
                       u"E.MC002 AS MC036C,F.ME002 AS MC037C,G.MQ002 AS MC038C,H.MQ002 AS MC039C,"
                       u"I.MQ002 AS MC040C,L.MA002 AS MC006C,M.MV002 AS MC200C FROM POSMC "
                       u"LEFT JOIN CMSMR AS B ON B.MR002=POSMC.MC005 AND B.MR001='3' "
                       u"LEFT JOIN NOTMA AS C ON C.MA001=POSMC.MC026 "
                       u"LEFT JOIN NOTMA AS D ON D.MA001=POSMC.MC027 "
                       u"LEFT JOIN CMSMC AS E ON E.MC001=POSMC.MC036 "
                       u"LEFT JOIN CMSME AS F ON F.ME001=POSMC.MC037 "
                       u"LEFT JOIN CMSMQ AS G ON G.MQ001=POSMC.MC038 "
                       u"LEFT JOIN CMSMQ AS H ON H.MQ001=POSMC.MC039 "
                       u"LEFT JOIN CMSMQ AS I ON I.MQ001=POSMC.MC040 "
                       u"LEFT JOIN COPMA AS L ON L.MA001=POSMC.MC006 "
                       u"LEFT JOIN CMSMV AS M ON M.MV001=POSMC.MC200"_s,
        u"/*WHERE*/ WHERE 1=1"_s, u"/*ORDER*/ ORDER BY POSMC.MC001"_s });
    buildLayout();
    resize(790, 700);
}

TfrmPOSPI24::~TfrmPOSPI24() = default;

void TfrmPOSPI24::buildLayout()
{
    pcStore = new QTabWidget(tsData);
    pcStore->setObjectName(u"pcStore"_s);
    dataLayout()->addWidget(pcStore, 1);
    // Builds a tab page whose form columns share the width equally. The outer layout holds the row
    // of columns at index 0 and a stretch at index 1; pnlOxar is inserted at index 1 later and
    // relies on this order.
    const auto page = [this](const QString &xName, const QString &xCaption, int xColumns) {
        auto *w = new QWidget(pcStore);
        w->setObjectName(xName);
        pcStore->addTab(w, xCaption);
        auto *outer = new QVBoxLayout(w);
        auto *row = new QHBoxLayout;
        outer->addLayout(row);
        outer->addStretch();
        QList<QFormLayout *> columns;
        for (int i = 0; i < xColumns; ++i) {
            columns << new QFormLayout;
            row->addLayout(columns.last(), 1);
        }
        return std::make_pair(w, columns);
    };
    // The field name serves as binding, object name and map key at once, so FieldControl finds the
    // box by its column, and a second control for the same column would replace the first in
    // m_controls.
    const auto edit = [this](QFormLayout *xForm, const QString &xField, const QString &xCaption) {
        auto *control = ZtAddFieldRow(
            xForm, new TztDBEdit(xForm->parentWidget()), &qryMaster, xField, xCaption, xField);
        m_controls.insert(xField, control);
        return control;
    };
    const auto lookup
        = [this](QFormLayout *xForm, const QString &xField, const QString &xCaption, const QString &xTable) {
              auto *control = ZtAddFieldRow(
                  xForm, new TZTBtnEdit(xForm->parentWidget()), &qryMaster, xField, xCaption, xField);
              control->AMainTable = xTable;
              control->AItem = u"W01"_s;
              control->setLookupButton(true);
              m_controls.insert(xField, control);
              return control;
          };
    const auto shown = [&edit](QFormLayout *xForm, const QString &xField, const QString &xCaption) {
        TztDBEdit *control = edit(xForm, xField, xCaption);
        control->SetDisplayOnly(true);
        return control;
    };
    // A check box carries its own caption, so it is bound here by hand and takes a whole row
    // instead of going through ZtAddFieldRow.
    const auto check = [this](QFormLayout *xForm, const QString &xField, const QString &xCaption) {
        auto *box = new TztCheckBox(xCaption, xForm->parentWidget());
        box->setObjectName(xField);
        box->SetDataSource(&qryMaster);
        box->SetDataField(xField);
        xForm->addRow(box);
        m_controls.insert(xField, box);
        return box;
    };
    const auto combo = [this](QFormLayout *xForm, const QString &xField, const QString &xCaption,
                           const QStringList &xItems) {
        auto *box = new TztComboBox(xForm->parentWidget());
        // Items are written as shown text, tab, stored value: choosing 1.售價稅外加 for PRODTAX puts 1
        // in the column. The part after the tab must keep its value, since stored records hold it.
        box->MapList = true;
        box->SetItems(xItems);
        ZtAddFieldRow(xForm, box, &qryMaster, xField, xCaption, xField);
        m_controls.insert(xField, box);
        return box;
    };
    const auto secret = [&edit](QFormLayout *xForm, const QString &xField, const QString &xCaption) {
        TztDBEdit *control = edit(xForm, xField, xCaption);
        control->setEchoMode(QLineEdit::Password);
        return control;
    };

    // the first page: identity, address, hours and seller
    auto [base, b] = page(u"tsBase"_s, u"基本資料"_s, 2);
    edit(b[0], u"MC001"_s, u"門市(庫別)代號"_s);
    edit(b[0], u"MC002"_s, u"門市名稱"_s);
    edit(b[0], u"MC004"_s, u"失效日期"_s);
    lookup(b[0], u"MC005"_s, u"地區代號"_s, u"CMSMR"_s)->AOpenWinParams = u"3"_s; // the areas
    shown(b[0], u"MC005C"_s, u"簡稱"_s);
    lookup(b[0], u"MC006"_s, u"客戶代號"_s, u"COPMA"_s);
    shown(b[0], u"MC006C"_s, u"客戶簡稱"_s);
    check(b[0], u"MC007"_s, u"網購(打勾發票是銷貨單)"_s);
    edit(b[0], u"MC041"_s, u"郵遞區號"_s);
    // Built without the lookup helper because its button opens the address window instead of a
    // table list. The pointer is kept since ADDRESS1AOpenWinClick reads the typed text from it.
    ADDRESS1 = ZtAddFieldRow(b[0], new TZTBtnEdit(base), &qryMaster, u"ADDRESS1"_s, u"地址"_s, u"ADDRESS1"_s);
    ADDRESS1->setLookupButton(true);
    ADDRESS1->OnAOpenWinClick
        = [this](QWidget *, QLineEdit *) { RunClick([this] { ADDRESS1AOpenWinClick(); }); };
    m_controls.insert(u"ADDRESS1"_s, ADDRESS1);
    edit(b[0], u"TEL1"_s, u"電話"_s);
    edit(b[0], u"TIME1"_s, u"上班時間"_s);
    edit(b[0], u"TIME2"_s, u"下班時間"_s);
    check(b[0], u"TIMEDAY"_s, u"隔日下班(夜市要勾)"_s);
    edit(b[1], u"MC029"_s, u"賣方統一編號"_s);
    edit(b[1], u"MC030"_s, u"賣方公司名稱"_s);
    edit(b[1], u"MC028"_s, u"補貨週期"_s);
    lookup(b[1], u"MC037"_s, u"部門代號"_s, u"CMSME"_s);
    shown(b[1], u"MC037C"_s, u"部門名稱"_s);
    lookup(b[1], u"MC200"_s, u"襄理"_s, u"CMSMV"_s);
    shown(b[1], u"MC200C"_s, u"單別名稱"_s);
    edit(b[1], u"MC011"_s, u"備註"_s);
    edit(b[1], u"IP"_s, u"IP_ADDRESS"_s);
    edit(b[1], u"MC031"_s, u"前台AP_IP"_s);
    edit(b[1], u"MC023"_s, u"前台執行檔時間"_s);
    secret(b[1], u"MC012"_s, u"遙控密碼"_s);
    // These columns sit on a panel of their own so that one setVisible hides or shows them
    // together. It starts hidden; Init decides by customer.
    pnlOxar = new QWidget(base);
    pnlOxar->setObjectName(u"pnlOxar"_s);
    auto *oxar = new QHBoxLayout(pnlOxar);
    oxar->setContentsMargins(0, 0, 0, 0);
    QFormLayout *o[2] = { new QFormLayout, new QFormLayout };
    oxar->addLayout(o[0], 1);
    oxar->addLayout(o[1], 1);
    const auto inPanel = [&](int xColumn, const QString &xField, const QString &xCaption) {
        auto *control
            = ZtAddFieldRow(o[xColumn], new TztDBEdit(pnlOxar), &qryMaster, xField, xCaption, xField);
        m_controls.insert(xField, control);
        return control;
    };
    inPanel(0, u"MC020"_s, u"數量預測比率(同地區)"_s);
    inPanel(0, u"MC024"_s, u"現銷科目"_s);
    inPanel(0, u"MC025"_s, u"特店代號"_s);
    inPanel(0, u"MC008"_s, u"RQT客戶代號"_s);
    inPanel(1, u"MC026"_s, u"現銷銀行代號"_s);
    inPanel(1, u"MC027"_s, u"刷卡銀行代號"_s);
    inPanel(1, u"MC021"_s, u"期初銀行餘額"_s);
    inPanel(1, u"MC022"_s, u"目前銀行餘額"_s);
    auto *franchise = new TztCheckBox(u"加盟"_s, pnlOxar);
    franchise->setObjectName(u"MC010"_s);
    franchise->SetDataSource(&qryMaster);
    franchise->SetDataField(u"MC010"_s);
    o[1]->addRow(franchise);
    m_controls.insert(u"MC010"_s, franchise);
    // Index 1 puts the panel between the two columns and the stretch; appended at the end it would
    // be pushed to the bottom edge.
    qobject_cast<QVBoxLayout *>(base->layout())->insertWidget(1, pnlOxar);
    pnlOxar->setVisible(false);

    // 收銀機設定
    auto [cashier, c] = page(u"tsCashier"_s, u"收銀機設定"_s, 2);
    (void)cashier;
    combo(
        c[0], u"VOUCHKIND"_s, u"發票紙張設定"_s, { u"二聯發票紙\t0"_s, u"白  紙\t1"_s, u"三聯發票紙\t2"_s });
    combo(c[0], u"PRODTAX"_s, u"課稅別"_s, { u"1.售價稅外加\t1"_s, u"2.售價含稅\t2"_s });
    combo(c[0], u"PRODQTY"_s, u"收銀機庫存量處理"_s, { u"拋轉後扣庫存量\t1"_s, u"即時扣庫存量\t2"_s });
    combo(
        c[0], u"CUSTOMORDER"_s, u"客戶查詢方法"_s, { u"電話號碼\t1"_s, u"身份證號\t2"_s, u"客戶編號\t3"_s });
    combo(c[0], u"MC034"_s, u"結帳方式"_s, { u"1:門市現金\t1"_s, u"2:網購現金\t2"_s, u"3:網購月結\t3"_s });
    combo(c[0], u"MC048"_s, u"發票分類"_s, { u"Y:銷貨單/應收\tY"_s, u"N:收銀單\tN"_s, u"1:加值中心\t1"_s });
    edit(c[0], u"MC035"_s, u"電子發票每期組數"_s);
    edit(c[0], u"MC049"_s, u"停車抵用券程式代號"_s);
    check(c[0], u"ISSUMOPEN"_s, u"按總計直接開錢櫃"_s);
    check(c[0], u"ISVOUCHUSE"_s, u"不使用發票(免稅)"_s);
    check(c[0], u"VOUCHPRINT"_s, u"按[總計]發票立即列印"_s);
    check(c[0], u"ISADDNEW"_s, u"未建條碼資料立即新增"_s);
    check(c[0], u"ISVOUCHCOIN"_s, u"發票列印找零"_s);
    check(c[0], u"CLERKCHANGE"_s, u"收銀員交班"_s);
    check(c[0], u"MC033"_s, u"隨貨附發票"_s);
    for (int i = 1; i <= 6; ++i)
        edit(c[1], u"HEAD"_s + QString::number(i), u"印章內容"_s + QString::number(i));
    edit(c[1], u"DISCOUNTNO"_s, u"折讓品號"_s);
    edit(c[1], u"CASHCUSTOM"_s, u"未建客戶資料代用編號"_s);
    edit(c[1], u"LASTEXPORT"_s, u"最後匯出日期"_s);
    edit(c[1], u"MC019"_s, u"年業績目標"_s);
    edit(c[1], u"MC042"_s, u"員工現銷客戶代號"_s);
    edit(c[1], u"MC043"_s, u"保留"_s);

    // 店長設定
    auto [manager, m] = page(u"tsManager"_s, u"店長設定"_s, 2);
    auto *backOffice = new TztCheckBox(u"&1.連接後台系統"_s, manager);
    backOffice->setObjectName(u"chkBackOffice"_s);
    backOffice->setEnabled(false);
    m[0]->addRow(backOffice);
    check(m[0], u"ISPAYKIND2"_s, u"可記帳"_s);
    check(m[0], u"ISPAYKIND3"_s, u"可信用卡"_s);
    check(m[0], u"ISPAYKIND4"_s, u"可抵用券"_s);
    check(m[0], u"CHGPRICE"_s, u"店長模式才可以改單價"_s);
    secret(m[0], u"PASSWORD"_s, u"店長密碼"_s);
    combo(m[1], u"VOUCHPROD"_s, u"發票列印"_s,
        { u"部    門\t0"_s, u"商品編號\t1"_s, u"商品名稱\t2"_s, u"條    碼\t3"_s });
    edit(m[1], u"DECIMAL1"_s, u"小數位數"_s);
    edit(m[1], u"QTYDIGITAL"_s, u"商品數量限制位數"_s);
    edit(m[1], u"MAXPRICE"_s, u"商品單價最大金額"_s);
    edit(m[1], u"CARD1"_s, u"信用卡金額範圍起"_s);
    edit(m[1], u"CARD2"_s, u"信用卡金額範圍迄"_s);

    // 拋轉設定
    auto [transfer, t] = page(u"tsTransfer"_s, u"拋轉設定"_s, 1);
    (void)transfer;
    // The document types of the kind their check takes: sales slips "23", sales returns "24".
    const auto documentType = [&lookup](QFormLayout *xForm, const QString &xField, const QString &xCaption,
                                  const QString &xKind) {
        // lookup sets AItem to W01, so W02 has to be assigned after it returns.
        TZTBtnEdit *control = lookup(xForm, xField, xCaption, u"CMSMQ"_s);
        control->AItem = u"W02"_s;
        control->AOpenWinParams = xKind;
    };
    documentType(t[0], u"MC038"_s, u"銷貨單別"_s, u"23"_s);
    shown(t[0], u"MC038C"_s, u"單據名稱"_s);
    documentType(t[0], u"MC039"_s, u"銷退單別"_s, u"24"_s);
    shown(t[0], u"MC039C"_s, u"單據名稱"_s);

    // 電子支付
    auto [pay, p] = page(u"tsPay"_s, u"電子支付"_s, 1);
    (void)pay;
    edit(p[0], u"MC044"_s, u"台灣PAY特店代號"_s);
    secret(p[0], u"MC046"_s, u"台灣PAY註冊碼"_s);
    edit(p[0], u"MC047"_s, u"台灣PAY終端機編號"_s);
    edit(p[0], u"MC045"_s, u"LINEPAY特店代號"_s);
    edit(p[0], u"MC201"_s, u"LINEPAY單別"_s);
    edit(p[0], u"MC202"_s, u"街口支付單別"_s);
    edit(p[0], u"MC203"_s, u"GOOGLEPAY單別"_s);

    btnPOSPI09 = AddToolAction(
        u"btnPOSPI09"_s, u"機台設定"_s, [this] { btnPOSPI09Click(); }, u"收銀機台資料建立(POSPI09)"_s);
}

bool TfrmPOSPI24::Init()
{
    if (pnlOxar)
        pnlOxar->setVisible(StoreRules::ShowsOxarPanel(Glb->CustomID));
    // The settings down to MasterKeys are assigned before the inherited Init so that it finds them
    // in place. MasterAutoSeq is off because the key MC001 is a store code that is typed, not
    // counted up.
    CheckPower = true;
    FirstFocus = u"MC001"_s;
    EditFocus = u"MC002"_s;
    QBEField = u"MC005,MC002"_s;
    MasterAutoSeq = false;
    MasterTable = u"POSMC"_s;
    MasterKeys = u"MC001"_s;
    if (!TfrmSingle::Init())
        return false;
    // Set after the inherited Init, so these two values stand whatever that call left in them; a
    // failed Init does not reach them.
    CheckPower = true;
    MasterRequired = StoreRules::kRequired;
    return true;
}

void TfrmPOSPI24::qryMasterAfterOpen()
{
    // The field settings are made after the inherited handler, on the opened data set. They go
    // through findField, so a column absent from the query is skipped instead of stopping the
    // form.
    TfrmSingle::qryMasterAfterOpen();
    const auto mask = [this](const QString &xField, const QString &xMask) {
        if (TField *field = qryMaster.findField(xField))
            field->editMask = xMask;
    };
    mask(u"MC004"_s, DateEditMask());
    mask(u"TIME1"_s, QString(TimeEditMask));
    mask(u"TIME2"_s, QString(TimeEditMask));
    mask(u"MC020"_s, QString(PercentEditMask));
    // These names come from the joined tables, not from POSMC, so they are shown but must not be
    // typed over.
    for (const QString &name : { u"MC005C"_s, u"MC006C"_s, u"MC026C"_s, u"MC027C"_s, u"MC036C"_s, u"MC037C"_s,
             u"MC038C"_s, u"MC039C"_s, u"MC040C"_s, u"MC200C"_s })
        if (TField *field = qryMaster.findField(name))
            field->readOnly = true;
    // Hides the fields, not the boxes on the pages: MC021, MC022 and MC024 still have inputs on
    // pnlOxar.
    for (const QString &name : { u"MC003"_s, u"MC009"_s, u"MC021"_s, u"MC022"_s, u"MC024"_s, u"MC036"_s,
             u"MC040"_s, u"CUSLEVEL1"_s, u"CUSLEVEL2"_s, u"CUSLEVEL3"_s, u"CUSLEVEL4"_s })
        if (TField *field = qryMaster.findField(name))
            field->setVisible(false);
    TakeControlCaptions(qryMaster, m_controls);
    StoreRules::BindSecrets(qryMaster);
    // A store code is tested against CMSMC through KeyCheck; the Abort thrown on a refusal keeps
    // the entry from being accepted.
    if (TField *store = qryMaster.findField(u"MC001"_s))
        store->onValidate = [this](TField &f) {
            if (!KeyCheck(&f, u"CMSMC"_s, u"V01"_s, u"MC001"_s, u"E"_s))
                throw plat::Abort();
        };
    // The lambda copies check, because the loop variable is gone by the time a field is validated.
    // onValidate holds one handler, so two entries for the same field would leave the later one in
    // force.
    for (const StoreRules::FieldCheck &check : StoreRules::FieldChecks())
        if (TField *field = qryMaster.findField(check.field))
            field->onValidate = [this, check](TField &f) {
                // nameInto is handed on only if the query has that column, so a check is not asked
                // to fill a field that does not exist.
                const QString put = qryMaster.findField(check.nameInto) ? check.nameInto : QString();
                if (!AdvCheck(
                        &f, check.checkName, check.checkType, put, check.Values(f.asString()), u"E"_s, false))
                    throw plat::Abort();
            };
}

bool TfrmPOSPI24::CheckDataSet(TDataSet *xDataSet)
{
    // The inherited checks come first, and data sets other than qryMaster end with true after
    // them. OnlineShopRefusal answers with the message itself: empty text lets the record pass,
    // other text is shown and refuses it.
    if (!TfrmSingle::CheckDataSet(xDataSet))
        return false;
    if (xDataSet != &qryMaster)
        return true;
    const QString refusal = StoreRules::OnlineShopRefusal(qryMaster);
    if (refusal.isEmpty())
        return true;
    ShowMessage(refusal);
    return false;
}

void TfrmPOSPI24::DefaultMaster()
{
    TfrmSingle::DefaultMaster();
    // Runs after the inherited defaults, so a store default wins where both set the same column.
    StoreRules::Defaults(qryMaster);
}

void TfrmPOSPI24::SetToolBar()
{
    TfrmSingle::SetToolBar();
    // An enabled btnOk marks a record being edited, and the inherited call has to settle it first.
    // The terminal form is offered outside editing.
    if (btnPOSPI09 && btnOk)
        btnPOSPI09->setEnabled(!btnOk->isEnabled());
}

void TfrmPOSPI24::btnPOSPI09Click()
{
    // CallWork carries the request to the child form, so what an earlier call left in it is
    // cleared first. The condition is built from the current MC001: at store 001 the child is
    // asked for the terminals of 001.
    ClearCallWork(CallWork);
    CallWork->prId = u"POSPI09"_s;
    CallWork->sqlWhere = StoreRules::TerminalCondition(qryMaster.fieldByName(u"MC001"_s).asString());
    CallWork->action = u"BROWSE"_s;
    MyShowChild(u"收銀機台資料建立(POSPI09)"_s, true);
}

void TfrmPOSPI24::ADDRESS1AOpenWinClick()
{
    // The window works on copies, so a cancelled one leaves the record and its state untouched.
    // The Edit state is entered after the answer and only from Browse; a record already being
    // inserted or edited goes on in its state.
    QString address = ADDRESS1->text();
    QString zip = qryMaster.fieldByName(u"MC041"_s).asString();
    if (!ShowAddressInput(address, zip, dm->SysConnection.connectionString()))
        return;
    if (qryMaster.state() == plat::db::DataSetState::Browse)
        qryMaster.edit();
    qryMaster.fieldByName(u"MC041"_s).setAsString(zip);
    qryMaster.fieldByName(u"ADDRESS1"_s).setAsString(address);
}

QN_REGISTER_FORM(TfrmPOSPI24)

#include "moc_POSPI24.cpp"
