/*
 * Runs the register: qryMaster holds the bill, qryHand1 its lines, and the bill object applies the
 * bill's rules to these same data sets. The constructor sets the queries and chains its handlers
 * onto the inherited data set events; Init then opens the store, terminal and bonus tables, asks
 * for a register where one is needed and starts Timer1. Data set events drive the display, such as
 * the settle panel and the words shown for coded columns. Operations such as BillClerk take the
 * input line, clear it, ask DontEdit and then change the bill, reporting through ErrorMsg. A bill
 * in Edit state blocks closing.
 */
#include "pos/forms/POSZI01.h"

#include "controls/ZtControls.h"
#include "core/CallWork.h"
#include "core/DateArith.h"
#include "core/DateFields.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/NowTexts.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/Login.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "dialogs/PasswordDlg.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <iterator>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

// ShowStatus uses its argument as the index here, 0 to 20, so the position of a text is its
// meaning: 2 is the bar code prompt, 8 the salesman number. A new text belongs at the end. Entries
// 0 and 10 are blank.
const char *const kStatusTexts[] = { "", "鎖定鍵盤", "條碼/貨號", "數    量", "改 單 價", "會員編號",
    "統一編號", "小    計", "業務編號", "總    計", "", "打折(例9.9折)", "折讓(元)", "自定Ａ組", "自定Ｂ組",
    "自定Ｃ組", "自定Ｄ組", "自定Ｅ組", "條碼測試", "載具輸入", "愛 心 碼" };

const QString kClerkNotFound = u"輸入的 收銀員代號 並不存在, 請重新輸入"_s;

} // namespace

TfrmPOSZI01::TfrmPOSZI01(QWidget *parent, TdmBase *xDm)
    : TfrmSingle(parent, xDm), bill(xDm, qryMaster, qryHand1, Product, *this)
{
    // bill refers to the form's data sets and to the form itself, so it must not be used after the
    // form is gone. store and terminal point to sets that are still closed here; DoOpenMAMC opens
    // them.
    bill.dm = dm;
    bill.store = &POSMC;
    bill.terminal = &POSMA;
    bill.connection = connMaster;
    bill.is3Tier = Is3Tier;
    setWindowTitle(u"收銀作業-祖先"_s);
    move(0, 0);
    resize(1024, 700);
    buildMasterSql();
    for (TztClientDataSet *set : { &POSKEY1, &POSMA, &POSMC, &INVMA, &POSMS, &Product })
        if (connMaster)
            set->setProviderConnection(connMaster);
    for (int g = 0; g < 5; ++g)
        UK[g].clear();
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { RunClick([this] { Timer1Timer(); }); });
    Timer2 = new QTimer(this);
    Timer2->setInterval(3000);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    PosSet.isPrinterError = false;
    FMerch.clear();
    Printer.errorBox = [](const QString &xText) { ShowErrorBox(xText); };
    Printer.errorMsg = [this](const QString &xText) { ErrorMsg(xText); };
    Printer.messageBox = [this](const QString &xText) { ShowMessage(xText); };
    bindFieldHandlers();
    bindItemHandlers();
    bindBillHandlers();
    bindCheckoutHandlers();
}

TfrmPOSZI01::~TfrmPOSZI01() = default;

void TfrmPOSZI01::buildMasterSql()
{
    // The LEFT joins keep a bill whose store, clerk, salesman or member has no match. Coded
    // columns are selected a second time under names such as CANCELC and LEVELNAME:
    // bindFieldHandlers shows the copy as words while CANCEL and CUSLEVEL keep the code. TOP 3000
    // cuts the result in the order of store and bill number.
    qryMaster.setSQL(
        { u"SELECT TOP 3000 POSTA.*,POSMC.MC002 AS STORENAME,ADMMF.MF002 AS MF002C,SALE.MV002 AS SALENAME,"
          u"POSMF.NAME AS CNAME,POSMF.MMDD AS MONTH1,POSMF.CREATE_DATE AS POSMF_CREATE,"
          u"POSMF.MF023 AS POSMF023,POSTA.CLERKNO AS CLERKNOO,POSTA.CANCEL AS CANCELO,"
          u"POSTA.CREDITCARD AS CREDITCARDO,POSTA.CANCEL AS CANCELC,POSTA.CUSLEVEL AS LEVELNAME "
          u"FROM POSTA LEFT JOIN POSMC ON POSMC.MC001=POSTA.STORENO "
          u"LEFT JOIN ADMMF ON ADMMF.MF001=POSTA.CLERKNO "
          u"LEFT JOIN CMSMV AS SALE ON SALE.MV001=POSTA.SALEMAN "
          u"LEFT JOIN POSMF ON POSMF.VIPNO=POSTA.CNO"_s,
            u"/*WHERE*/ WHERE 1=1"_s, u"/*ORDER*/ ORDER BY POSTA.STORENO,POSTA.POSNO"_s });
    // The parameters STORENO and POSNO tie the lines to one bill. POSME is joined three times,
    // since a line can carry promotions in MERCHTYPE, MERCHTYPEI and MERCHTYPEM, with a name for
    // each.
    qryHand1.setSQL(
        { u"SELECT POSTB.*,MB002,MB003,MB004,MB005,MB007,MB008,MB013,MB029,MB047,MB050,MB080,MB081,MB090,"
          u"MB097,INVMC.MC007,POSME.MERCHNAME,POSMEI.MERCHNAME AS MERCHNAMEI,POSMEM.MERCHNAME AS MERCHNAMEM "
          u"FROM POSTB LEFT JOIN INVMB ON INVMB.MB001=POSTB.INVMB001 "
          u"LEFT JOIN INVMC ON INVMC.MC001=POSTB.INVMB001 AND INVMC.MC002=POSTB.STORENO "
          u"LEFT JOIN POSME ON POSME.MERCHTYPE=POSTB.MERCHTYPE "
          u"LEFT JOIN POSME AS POSMEI ON POSMEI.MERCHTYPE=POSTB.MERCHTYPEI "
          u"LEFT JOIN POSME AS POSMEM ON POSMEM.MERCHTYPE=POSTB.MERCHTYPEM "
          u"WHERE POSTB.STORENO=:STORENO AND POSTB.POSNO=:POSNO ORDER BY ITEM"_s });
}

void TfrmPOSZI01::bindFieldHandlers()
{
    // Assigning the event would drop the handler already there, so the old one is captured as base
    // and called first. The display handlers are attached on opening, when the fields can be
    // found; a column missing from the query is skipped.
    qryMaster.afterOpen = [this, base = qryMaster.afterOpen](TDataSet &xSet) {
        if (base)
            base(xSet);
        const auto text
            = [this](const QString &xName, std::function<void(TField &, QString &, bool)> xHandler) {
                  if (TField *field = qryMaster.findField(xName))
                      field->onGetText = std::move(xHandler);
              };
        text(u"CANCELC"_s, [](TField &f, QString &t, bool) {
            const QString v = f.asString();
            t = v == u"Y"_s ? u"作廢"_s : v == u"P"_s ? u"保留單"_s : QString();
        });
        text(u"EXPORT"_s,
            [](TField &f, QString &t, bool) { t = f.asString() == u"Y"_s ? u"已匯出"_s : QString(); });
        text(u"TG266"_s, [](TField &f, QString &t, bool) {
            static const QHash<QChar, QString> states { { u'1', u"1:發票開立"_s }, { u'2', u"2:發票作廢"_s },
                { u'3', u"3:發票註銷"_s }, { u'4', u"4:跳號"_s }, { u'5', u"5:折讓單"_s },
                { u'9', u"9:無法判斷"_s } };
            const QString v = f.asString();
            t = v.isEmpty() ? QString() : states.value(v.at(0));
        });
        text(u"RET_NEW"_s, [this](TField &, QString &t, bool) { t = this->dm->PosBillKind(&qryMaster); });
        // Level 3 is shown as the store's own name for it, column CUSLEVEL3 of POSMC. The length
        // test matters because texts are compared character by character: 25 would also lie
        // between 1 and 4.
        text(u"LEVELNAME"_s, [this](TField &f, QString &t, bool) {
            const QString v = f.asString().trimmed();
            t = v.size() == 1 && v >= u"1"_s && v <= u"4"_s ? MC(u"CUSLEVEL"_s + v) : u"未知"_s;
        });
        text(u"MONTH1"_s, [this](TField &f, QString &t, bool) {
            t = f.asString().left(2);
            if (edMonth) {
                edMonth->setText(t);
                const bool now = t == plat::clock().now().toString(u"MM"_s);
                edMonth->setStyleSheet(now ? u"color: black"_s : u"color: red"_s);
            }
        });
        // 0930 becomes 09:30 and 093015 loses its seconds; fewer than four characters are shown as
        // stored.
        text(u"TIME1"_s, [](TField &f, QString &t, bool) {
            const QString v = f.asString();
            t = v.size() >= 4 ? v.left(2) + u':' + v.mid(2, 2) : v;
        });
        // The bill and void dates shown, typed and masked in the user's date style.
        for (const QString &date : { u"DATE1"_s, u"TG260"_s })
            BindDateField(qryMaster.findField(date));
        // A cashier code the cashier table does not hold is refused with its message.
        if (TField *clerk = qryMaster.findField(u"CLERKNO"_s))
            clerk->onValidate = [this](TField &f) {
                // On success the clerk's name goes into MF002C. Abort stops the assignment; during
                // an insert DoMyInsert catches it and gives the new bill up without a second
                // message.
                if (!AdvCheck(&f, u"ADMMF"_s, u"V01"_s, u"MF002C"_s, QVariantList { f.asString() }, QString(),
                        true)) {
                    ShowErrorBox(kClerkNotFound);
                    throw plat::Abort();
                }
            };
    };
    qryMaster.afterEdit = [this, base = qryMaster.afterEdit](TDataSet &xSet) {
        if (base)
            base(xSet);
        ShowSettleState(pnlStatus, false);
        if (wwDBGrid1)
            wwDBGrid1->setVisible(true);
    };
    qryMaster.afterInsert = [this, base = qryMaster.afterInsert](TDataSet &xSet) {
        if (base)
            base(xSet);
        if (wwDBGrid1)
            wwDBGrid1->setVisible(true);
    };
    // base = *event copies the handler of this very event, so post and delete keep their separate
    // inherited handlers while sharing the panel's change to done.
    for (TDataSet::Event *event : { &qryMaster.afterPost, &qryMaster.afterDelete })
        *event = [this, base = *event](TDataSet &xSet) {
            if (base)
                base(xSet);
            ShowSettleState(pnlStatus, true);
        };
    qryMaster.afterCancel = [this, base = qryMaster.afterCancel](TDataSet &xSet) {
        if (base)
            base(xSet);
        ShowSettleState(pnlStatus, false);
    };
}

// The store's bills of the last 35 days: the list the form opens and reopens.
QString TfrmPOSZI01::RecentBillsWhere() const
{
    // The values are joined into the SQL as text, hence QuotedStr around both. On 10 March of a
    // leap year the list begins with 4 February.
    return u" POSTA.DATE1 >="_s + QuotedStr(YmdAdd(NowDate(), u"D"_s, -35)) + u" AND POSTA.STORENO="_s
        + QuotedStr(PosSet.StoreNO);
}

// ----- texts of the store, terminal and bill

QString TfrmPOSZI01::MA(const QString &xField) const
{
    // A closed or empty table and an unknown column give the same empty text as a blank value, so
    // callers need no test of their own but cannot tell these cases apart. MC works alike for the
    // store row.
    if (!POSMA.active() || POSMA.isEmpty())
        return QString();
    TField *field = POSMA.findField(xField);
    return field ? field->asString().trimmed() : QString();
}

QString TfrmPOSZI01::MC(const QString &xField) const
{
    if (!POSMC.active() || POSMC.isEmpty())
        return QString();
    TField *field = POSMC.findField(xField);
    return field ? field->asString().trimmed() : QString();
}

QString TfrmPOSZI01::M(const QString &xField) const
{
    TField *field = qryMaster.active() ? qryMaster.findField(xField) : nullptr;
    return field ? field->asString().trimmed() : QString();
}

bool TfrmPOSZI01::IsBillOpen() const
{
    return qryMaster.state() == DataSetState::Edit;
}

QList<QVariantList> TfrmPOSZI01::PickRows(
    const QString &xMain, const QString &xID, const QVariantList &xTerms, bool xMulti)
{
    QVariant picked;
    QList<QVariantList> rows;
    if (TztLookupEntries::showOpenWin(xMain, xID, xTerms, false, nullptr, false, xMulti, picked))
        for (const QVariant &row : picked.toList())
            rows << row.toList();
    return rows;
}

void TfrmPOSZI01::OpenAux(TztClientDataSet &xSet, const QString &xSql, const QVariantList &xTerms)
{
    xSet.close();
    JustDoSQL(&xSet, xSql, xTerms, 0, false);
}

// ----- life cycle

bool TfrmPOSZI01::Init()
{
    // The input line is where the cashier works, whatever the bill's state.
    KeepEntryOpen(EditInput);
    const QString day = NowDate();
    promos.Load(day, qryMaster.active() ? M(u"CNO"_s) : QString());
    bill.FAutoBonusDiscount = false;
    bill.FBonusCountID.clear();
    FisCheckCOP = true;
    IsCashBoxOpen1
        = dm->DoGetCMSKB(u"_POS_CASHBOX"_s, u"N"_s, u"C"_s, u"DEF:N  Y:改CALL外部Open1.EXE"_s) == u"Y"_s;
    FUsePress = dm->DoGetCMSKB(u"_POS_USE_PRESS"_s, u"N"_s, u"C"_s, u"使用印章內容1~6列印"_s) == u"Y"_s;
    // The list settings must be in place before the inherited Init. DoOpenMAMC also runs ahead of
    // it because the level names shown in the list are read from POSMC.
    MasterWhere = RecentBillsWhere();
    MasterTable = u"POSTA"_s;
    MasterKeys = u"STORENO,POSNO"_s;
    MasterConfirmField = u"CONFIRM"_s;
    QBEField = u"DATE1,CLERKNO,CNO,TAXNO"_s;
    NumberFields[0] = u"qryMaster:PRICE,TOTAL,TAX,TAXTOTAL"_s;
    SetHandAutoSeq(true);
    bill.connection = connMaster;
    bill.is3Tier = Is3Tier;
    bill.rebuildSql = IsReBuildSQL;
    DoOpenMAMC();
    DoShowHead(false);
    if (!TfrmSingle::Init())
        return false;
    const bool markPay
        = dm->DoGetCMSKB(u"_POS_MARK_PAY"_s, u"N"_s, u"C"_s, u"DEF:N 保留帳不開啟  Y:保留帳開啟可用 "_s)
        == u"Y"_s;
    if (btnMarkPay)
        btnMarkPay->setEnabled(markPay);
    if (btnChangeTaxno)
        btnChangeTaxno->setEnabled(markPay);
    // An empty PRID needs its own test, since contains is true for an empty text. Apart from
    // POSPI32 and POSPI30, a form needs both a register and a store: the selection form is shown
    // for what is missing, and Init fails if it is still blank afterwards.
    if (PRID.isEmpty() || !u"POSPI32,POSPI30"_s.contains(PRID)) {
        if (PosSet.PosID.isEmpty()) {
            ShowMessage(u"收銀機代號未設定"_s);
            MyShowChild(u"選擇門市收銀機(POSPI08)"_s, true);
            if (PosSet.PosID.isEmpty())
                return false;
        }
        if (PosSet.StoreNO.isEmpty()) {
            ShowMessage(u"門市代號未設定"_s);
            MyShowChild(u"選擇門市收銀機(POSPI08)"_s, true);
            if (PosSet.StoreNO.isEmpty())
                return false;
        }
    }
    QString folder = dm->DoGetCMSKB(u"_PICTURE_PATH"_s, u"D:\\QN\\Picture"_s, u"C"_s, u"產品圖檔資料夾"_s);
    // A program started from drive Q: uses a fixed folder in place of the setting. If the folder
    // is missing, the back office gets a message and no pictures; a register falls back to Picture
    // below the install path and stores that path as the setting for the next start.
    if (Glb->ExePath.left(2).compare(u"Q:"_s, Qt::CaseInsensitive) == 0)
        folder = u"Q:\\OXAR\\Picture"_s;
    if (QDir(plat::paths::toLocal(folder)).exists()) {
        FPicturePath = folder;
    } else if (PosSet.isBackOffice) {
        ShowMessage(u"產品圖檔資料夾:"_s + folder + u"不存在."_s);
        FPicturePath.clear();
    } else {
        FPicturePath = JoinPath(Glb->InstallPath, u"Picture"_s);
        dm->DoSetCMSKB(u"_PICTURE_PATH"_s, FPicturePath, u"C"_s, u"產品圖檔資料夾"_s);
    }
    qryHand1.setIndexFieldNames(u"ITEM"_s);
    if (Glb->CustomID == u"RW_POS"_s)
        if (TField *field = qryMaster.findField(u"TA058"_s)) {
            field->displayLabel = u"客戶代號"_s;
            field->setVisible(true);
        }
    // Started last, so a failed Init leaves no clock running.
    Timer1->start();
    return true;
}

void TfrmPOSZI01::FormShow()
{
    TfrmSingle::FormShow();
    ShowCaption();
    if (qryMaster.active())
        qryMaster.last();
    ShowStatus(2);
    LoadKeyTexts();
    ShowPnlUser();
}

void TfrmPOSZI01::LoadKeyTexts()
{
    for (QStringList &list : UK)
        list = QStringList(20);
    OpenAux(POSKEY1, u"SELECT * FROM POSMB ORDER BY KEYID"_s, {});
    // Filling begins at the row with KEYID 0151 and runs on in KEYID order, 20 rows a group: the
    // 1st row goes to UK[0][0], the 21st to UK[1][0], up to 100 rows. The lists were given 20
    // blanks beforehand, so indexes 0 to 19 stay valid when rows run out or 0151 is missing.
    if (!POSKEY1.active() || !POSKEY1.locate(u"KEYID"_s, u"0151"_s))
        return;
    for (int g = 0; g < 5; ++g)
        for (int n = 0; n < 20 && !POSKEY1.eof(); ++n) {
            UK[g][n] = POSKEY1.fieldByName(u"PS"_s).asString();
            POSKEY1.next();
        }
}

void TfrmPOSZI01::DoOpenMAMC()
{
    // The terminal and store rows are opened once and kept, while POSKEY1, INVMA and POSMS are
    // read anew on a further call. LoadBonusRules needs POSMS open, so it comes last.
    if (!POSMA.active())
        OpenAux(POSMA, u"SELECT * FROM POSMA WHERE POSID=:POSID"_s, { PosSet.PosID });
    if (!POSMC.active())
        OpenAux(POSMC, u"SELECT * FROM POSMC WHERE MC001=:MC001"_s, { PosSet.StoreNO });
    OpenAux(POSKEY1, u"SELECT * FROM POSMB ORDER BY KEYID"_s, {});
    OpenAux(INVMA, u"SELECT MA003,MA002 FROM INVMA WHERE MA001=:MA001 ORDER BY MA003,MA002"_s, { u"2"_s });
    OpenAux(POSMS,
        u" SELECT POSMS.*,MB002,MB080  FROM POSMS  LEFT JOIN INVMB AS B ON MS009=B.MB001  WHERE MS014='Y'  "
        u"ORDER BY MS003,MS031,MS001 "_s,
        {});
    bill.LoadBonusRules(POSMS, NowDate());
}

bool TfrmPOSZI01::CheckDataSet(TDataSet *xDataSet)
{
    return TfrmSingle::CheckDataSet(xDataSet);
}

void TfrmPOSZI01::DefaultMaster()
{
    TfrmSingle::DefaultMaster();
    bill.DefaultMaster(NowDate(), plat::clock().now().toString(u"HHmm"_s));
}

void TfrmPOSZI01::DefaultHand()
{
    TfrmSingle::DefaultHand();
    bill.DefaultHand();
}

void TfrmPOSZI01::SetToolBar()
{
    TfrmSingle::SetToolBar();
    // The inherited call switches the buttons by state; these six then go off whatever it decided.
    // A derived form that wants one must enable it after this call, as TfrmPOSPI30 does for delete
    // and edit.
    for (QAction *action : { btnEdit, btnInsert, btnQuery, btnPrint, btnDelete, btnOk })
        if (action)
            action->setEnabled(false);
}

bool TfrmPOSZI01::DoMyInsert()
{
    // A default the new bill's checks refuse (the user no cashier) has shown its message: no bill.
    bool result = false;
    try {
        result = TfrmSingle::DoMyInsert();
    } catch (const plat::Abort &) {
        return false;
    }
    DoShowHead(false);
    // Drops what the previous bill left behind: bonus level, FTA056, FTA057 and the promotion
    // lists would otherwise carry over to the new bill.
    bill.BonusLevel.clear();
    bill.FTA056.clear();
    bill.FTA057.clear();
    promos.promoG->clear();
    promos.promoK->clear();
    promos.promoF->clear();
    promos.promoI->clear();
    return result;
}

bool TfrmPOSZI01::DoMyEdit()
{
    const bool result = TfrmSingle::DoMyEdit();
    DoShowHead(false);
    return result;
}

bool TfrmPOSZI01::DoMyDel()
{
    return TfrmSingle::DoMyDel();
}

bool TfrmPOSZI01::DoBeforeDel()
{
    return TfrmSingle::DoBeforeDel();
}

bool TfrmPOSZI01::DoMyOk()
{
    if (!TfrmSingle::DoMyOk())
        return false;
    // DoPOSTBDiscount is given the bill by store and number, so it must follow the save, and
    // DoHandOpen then opens the lines again to show the outcome. Customer RW_POS and bills with
    // RET_GOOD Y skip both.
    if (Glb->CustomID != u"RW_POS"_s) {
        DoShowHead(false);
        if (M(u"RET_GOOD"_s) != u"Y"_s) {
            dm->DoPOSTBDiscount(M(u"STORENO"_s), M(u"POSNO"_s));
            DoHandOpen();
        }
    }
    return true;
}

bool TfrmPOSZI01::DoMyCancel()
{
    return TfrmSingle::DoMyCancel();
}

void TfrmPOSZI01::DoBeforePrint()
{
    TfrmSingle::DoBeforePrint();
    CallWork->subAction = u"DIRECTPRINT"_s;
    ReportID = u"POSPR02"_s;
    ReportDefaultValue = u"rgTAXNO="_s + M(u"TAXNO"_s) + u","_s + M(u"TAXNO"_s);
}

// ----- display

void TfrmPOSZI01::ShowStatus(int i)
{
    // Argument 0 goes back to the text before: after ShowStatus(2) and ShowStatus(8),
    // ShowStatus(0) shows the bar code text again and remembers the salesman text, so another 0
    // swaps back. previous must be read before sOldStatus is overwritten. An index outside the
    // table shows blank.
    const QString previous = sOldStatus;
    sOldStatus = pnlInput ? pnlInput->text() : QString();
    const QString text = i == 0                     ? previous
        : i > 0 && i < int(std::size(kStatusTexts)) ? QString::fromUtf8(kStatusTexts[i])
                                                    : QString();
    iStatus = i;
    if (pnlInput)
        pnlInput->setText(text);
}

void TfrmPOSZI01::ErrorMsg(const QString &s)
{
    ShowTitle(u"錯誤:"_s + s);
    try {
        WriteErrorLog(s);
    } catch (const std::exception &) {
        // the title line has shown it
    }
    plat::messages().beep();
}

void TfrmPOSZI01::ShowTitle(const QString &s)
{
    const int n = int(s.size());
    // Longer text gets a smaller font: 28 up to 26 characters, 20 from 27 to 33, 16 beyond that.
    // ErrorMsg puts three characters in front, so a message of 24 already drops to 20.
    titleFontSize = n <= 26 ? 28 : n > 33 ? 16 : 20;
    if (!lblTitle)
        return;
    QFont font = lblTitle->font();
    font.setPointSize(titleFontSize);
    lblTitle->setFont(font);
    lblTitle->setText(s);
}

void TfrmPOSZI01::ShowCaption()
{
    const TDateTime today = plat::toTDateTime(plat::clock().now());
    const QString roc = DateToRocStr(today);
    // A form opened away from a register (the maintenance forms) names none.
    const QString register_ = PosSet.PosID.isEmpty() ? QString() : u"-[台號:"_s + PosSet.PosID + u']';
    setWindowTitle(u"[收銀作業]-["_s + Glb->Company + u"]門市:"_s + PosSet.StoreNO + register_ + u"-[日期:"_s
        + roc + u" ("_s + WeekdayText(roc) + u")"_s + u"]"_s);
}

void TfrmPOSZI01::ShowPnlUser()
{
    if (pnlUser)
        pnlUser->setText(dm->FUserID + u' ' + UserName);
}

void TfrmPOSZI01::ShowSettleState(QLabel *Panel, bool Done)
{
    if (!Panel)
        return;
    Panel->setText(Done ? u"結帳完成"_s : u"結 帳 中"_s);
    Panel->setStyleSheet(
        Done ? u"background-color: lime; color: black"_s : u"background-color: red; color: white"_s);
}

void TfrmPOSZI01::PosLockKeyBoard(bool b)
{
    isLocked = b;
    if (EditInput)
        EditInput->setEnabled(!b);
    // ShowStatus has to run before ShowTitle because the title copies the panel's text. Unlocking
    // also empties the input line, so nothing typed earlier is taken as a bar code.
    if (b) {
        ShowStatus(1);
    } else {
        Inputclear();
        ShowStatus(2);
    }
    if (pnlInput)
        ShowTitle(pnlInput->text());
}

void TfrmPOSZI01::Timer1Timer()
{
    if (!pnlPrice)
        return;
    // The tag counts ticks: set to 3, it brings ShowPrice on the third tick, so another text can
    // stay on the price panel until then. At 0 no countdown runs.
    if (pnlPrice->property("tag").toInt() > 0) {
        const int tag = pnlPrice->property("tag").toInt() - 1;
        pnlPrice->setProperty("tag", tag);
        if (tag == 0)
            ShowPrice();
    }
    // Until the window has been active once, isFirst lets the ticks go on even when minimized;
    // afterwards a minimized form skips clock and caption. The price countdown above still runs.
    const bool first = isFirst;
    if (Timer1->interval() != 1000)
        Timer1->setInterval(1000);
    if (isMinimized() && !first)
        return;
    if (isActiveWindow())
        isFirst = false;
    const QDateTime now = plat::clock().now();
    if (edTime)
        edTime->setText(now.toString(u"HH:mm:ss"_s));
    // from ten seconds before midnight on, and for the first ticks after it, the caption follows the date
    const QTime time = now.time();
    if (time >= QTime(23, 59, 50) || time < QTime(0, 0, 10))
        ShowCaption();
}

void TfrmPOSZI01::Timer2Timer()
{
    InputSetFocus();
}

void TfrmPOSZI01::btnLockClick()
{
    PosLockKeyBoard(EditInput && EditInput->isEnabled());
}

void TfrmPOSZI01::btnExitClick()
{
    close();
}

bool TfrmPOSZI01::CanCloseForm()
{
    if (qryMaster.state() == DataSetState::Edit) {
        ErrorMsg(u"按[總計]來完成結帳後方能離開!"_s);
        return false;
    }
    return true;
}

void TfrmPOSZI01::closeEvent(QCloseEvent *event)
{
    if (!CanCloseForm()) {
        event->ignore();
        return;
    }
    // The timers stop once closing is allowed; a refused close leaves them as they are.
    Timer1->stop();
    Timer2->stop();
    TfrmSingle::closeEvent(event);
}

bool TfrmPOSZI01::AskManagerPassword(const QString &xCaption, const QString &xPassword, int xTries)
{
    if (plat::messages().interactive())
        return AskPassword(xCaption, xPassword, xTries);
    // without a screen the message service is asked; the typed text is only compared
    for (int attempt = 1; attempt <= xTries; ++attempt) {
        // A cancelled input ends the loop at once with false, while a wrong entry uses up one of
        // the xTries. Upper and lower case count as the same.
        QString typed;
        if (!plat::messages().input(xCaption, QString(), typed))
            return false;
        if (typed.toUpper() == xPassword.toUpper())
            return true;
        plat::showText(u"密碼錯誤."_s);
    }
    return false;
}

void TfrmPOSZI01::ManagerMode()
{
    Inputclear();
    // The same operation leaves the mode without a password and enters it with one, three tries
    // allowed. A failed entry changes nothing but the input line.
    if (bill.isManagerMode) {
        bill.isManagerMode = false;
        if (pnlMode)
            pnlMode->clear();
        return;
    }
    if (AskManagerPassword(u"進入店長/測試模式密碼"_s, MC(u"PASSWORD"_s), 3)) {
        bill.isManagerMode = true;
        if (pnlMode)
            pnlMode->setText(u"店長/測試"_s);
    }
}

void TfrmPOSZI01::BillClerk()
{
    ShowStatus(8);
    // The text is fetched before Inputclear empties the line. It is gone even when the entry is
    // refused, so the cashier types it anew.
    const QString input = InputText();
    Inputclear();
    if (input.isEmpty()) {
        ErrorMsg(u"請先輸入業務編號,再按[業務編號]"_s);
        return;
    }
    if (DontEdit(false))
        return;
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    qryMaster.fieldByName(u"SALEMAN"_s).setText(input);
}

void TfrmPOSZI01::DoModiClerk()
{
    ShowStatus(8);
    const QString input = InputText();
    Inputclear();
    if (DontEdit(false))
        return;
    if (input.isEmpty()) {
        ErrorMsg(u"請先輸入收銀員代號,再按[收銀員]"_s);
        return;
    }
    // The cashier can be changed only before the bill is settled; a filled TAXNO counts as settled
    // even if the bill is not in Browse.
    if (qryMaster.state() == DataSetState::Browse || !M(u"TAXNO"_s).isEmpty()) {
        ErrorMsg(u"已結帳不能再改!"_s);
        return;
    }
    QVariant out;
    GetCheckData(nullptr, u"CMSMV"_s, u"V01"_s, QVariantList { input }, out);
    const QVariantList result = out.toList();
    // The answer is a list with the number of matches first and the name second; an empty list
    // counts as not found.
    if (result.isEmpty() || result.value(0).toInt() <= 0) {
        ShowErrorBox(kClerkNotFound);
        return;
    }
    const QString old = M(u"CLERKNO"_s);
    qryMaster.fieldByName(u"MF002C"_s).setAsString(result.value(1).toString());
    qryMaster.fieldByName(u"CLERKNO"_s).setAsString(input);
    if (old != input)
        DoSYSSA_LOG(u"改收銀員"_s, old, input);
}

void TfrmPOSZI01::DoChangeUser()
{
    // The login works on copies, so a cancelled one leaves the present user in place. Group and
    // name are read back after SetUserID because they belong to the new user.
    QString database = dm->DBName, user = dm->FUserID, company = dm->CompanyID;
    if (!ChangeUserLogin(database, user, company, false))
        return;
    dm->SetUserID(user);
    Glb->UserGroup = dm->GetUserGroup();
    UserName = dm->UserName;
    dm->AfterLogin();
    ShowPnlUser();
}

void TfrmPOSZI01::DoShowPicture()
{
    if (!Image1)
        return;
    const QString file = FPicturePath.isEmpty()
        ? QString()
        : plat::paths::toLocal(JoinPath(FPicturePath, qryHand1.active() ? M(u"MB029"_s) : QString()));
    if (!FPicturePath.isEmpty() && qryHand1.active() && QFile::exists(file))
        Image1->setPixmap(QPixmap(file));
    else
        Image1->clear();
}

void TfrmPOSZI01::DoFullScreen()
{
    move(0, 0);
    // Works as a toggle by width: above 1024 it shrinks to 1020 by 700, otherwise it takes the
    // screen with 40 pixels of height left free. 1020 lies below the limit, so the next call
    // enlarges again.
    if (width() > 1024) {
        resize(1020, 700);
    } else if (QScreen *screen = QApplication::primaryScreen()) {
        resize(screen->size().width(), screen->size().height() - 40);
    }
}

void TfrmPOSZI01::DoHelp(const QString &x)
{
    (void)x;
    btnSysHelpClick();
}

void TfrmPOSZI01::DoHelpDoc()
{
    btnSysHelpClick();
}

void TfrmPOSZI01::DoMerchMsg(const QString &s)
{
    (void)s;
}

void TfrmPOSZI01::DoShowHead(bool xIsHead)
{
    (void)xIsHead;
}

void TfrmPOSZI01::UserFunction(int i)
{
    (void)i;
}

void TfrmPOSZI01::DoDefine1() { }
void TfrmPOSZI01::DoDefine2() { }
void TfrmPOSZI01::DoDefine3() { }
void TfrmPOSZI01::DoDefine4() { }
void TfrmPOSZI01::DoDefine5() { }
void TfrmPOSZI01::DoDefine6() { }

// ----- operations of the bill, items, totals, promotions and returns

void TfrmPOSZI01::ItemMERCHTYPE()
{
    ShowStatus(3);
    if (DontEdit(true))
        return;
    if (qryMaster.state() != DataSetState::Edit)
        qryMaster.edit();
    if (qryHand1.state() != DataSetState::Edit)
        qryHand1.edit();
    QVariantList options { qryHand1.fieldByName(u"INVMB001"_s).asString(), M(u"DATE1"_s), PosSet.AreaNO };
    for (const char *kind : { "A", "B", "C", "D", "E", "F", "I", "J", "Y", "N" })
        options << QString::fromLatin1(kind);
    QVariant picked;
    if (!TztLookupEntries::showOpenWin(u"POSMQ"_s, u"W01"_s, options, false, nullptr, false, false, picked))
        return;
    const QVariantList row = picked.toList().value(0).toList(); // [count, column 1, column 2, ...]
    if (row.size() < 4)
        return;
    const QString code = row.value(2).toString().trimmed();
    const QString kind = row.value(3).toString().trimmed();
    qryHand1.fieldByName(kind == u"I"_s ? u"MERCHTYPEI"_s : u"MERCHTYPE"_s).setAsString(code);
    ShowTitle(u"促銷代號: "_s + code);
}
void TfrmPOSZI01::DoPOSME(const QString &xTYPE)
{
    if (DontEdit(true))
        return;
    QString answer;
    if (!CallWorkQuery(u"QUERY"_s, u"POSPQ07"_s, u"人工促銷輸入(POSPQ07)"_s, u"edType="_s + xTYPE, answer))
        return;
    // The answer is a comma list: Y,1234,99,A1 adds a line for bar code 1234 at price 99 with
    // promotion A1. A first part other than Y, or a refused new line, ends here. A price that is
    // no number becomes 0.
    const QStringList parts = answer.split(u',');
    if (parts.value(0) != u"Y"_s || !NewItem())
        return;
    SetBarCode(parts.value(1));
    if (qryHand1.state() != DataSetState::Edit && qryHand1.state() != DataSetState::Insert)
        qryHand1.edit();
    // Written after SetBarCode, so the price entered by hand is the last one set.
    qryHand1.fieldByName(u"PRICE"_s).setAsFloat(plat::strToFloatDef(parts.value(2).trimmed(), 0));
    qryHand1.fieldByName(u"MERCHTYPE"_s).setAsString(parts.value(3));
}
void TfrmPOSZI01::DoPOSPQ03()
{
    MyShowChild(u"門市下傳會員資料(POSPQ03)"_s, true);
}

QString TfrmPOSZI01::getPromoDate1() const
{
    return bill.getPromoDate1();
}

#include "moc_POSZI01.cpp"
