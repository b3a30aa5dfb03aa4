/*
 * Builds and runs the closing bill form: a header on ACRTA, its lines on ACRTB, and the buttons
 * that open related programs. The constructor sets both queries and creates the controls,
 * SetEnviroment hands the base form the tables, keys and field lists, and the open handlers then
 * give the fields their captions, formats and locks. After that the state of the form follows the
 * current bill: SetToolBar, SetTA052State and SetMyLabel read its nature, confirmation and closing
 * fields and adjust buttons, edits and captions to them. Common parameter 26, the invoice system,
 * decides together with invoice kind A whether the invoice fields may be used. Overrides that
 * extend the base form call the base method first, except Init, which sets its names beforehand.
 */
#include "receivables/forms/ACRPI02.h"

#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "core/DataSetHelpers.h"
#include "core/DateFields.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "receivables/ClosingBill.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// The trailing hex value is in blue-green-red order, so its bytes AF, FF, FF are passed here
// reversed as red FF, green FF, blue AF, a light yellow.
const QColor kFlowColour(0xFF, 0xFF, 0xAF); // $00AFFFFF

// The header's captions.
const QList<std::pair<QString, QString>> kHeadCaptions { { u"TA001"_s, u"結帳單別"_s },
    { u"TA002"_s, u"結帳單號"_s }, { u"TA003"_s, u"結帳日期"_s }, { u"TA004"_s, u"客戶代號"_s },
    { u"TA005"_s, u"收款業務員"_s }, { u"TA006"_s, u"廠別"_s }, { u"TA007"_s, u"統一編號"_s },
    { u"TA008"_s, u"客戶全名"_s }, { u"TA009"_s, u"幣別"_s }, { u"TA010"_s, u"匯率"_s },
    { u"TA011"_s, u"發票聯數"_s }, { u"TA012"_s, u"課稅別"_s }, { u"TA013"_s, u"產生分錄碼"_s },
    { u"TA014"_s, u"菸酒註記"_s }, { u"TA015"_s, u"發票號碼"_s }, { u"TA016"_s, u"發票日期"_s },
    { u"TA017"_s, u"發票貨款"_s }, { u"TA018"_s, u"發票稅額"_s }, { u"TA019"_s, u"發票作廢"_s },
    { u"TA020"_s, u"預計收款日"_s }, { u"TA021"_s, u"預計兌現日"_s }, { u"TA022"_s, u"備註"_s },
    { u"TA023"_s, u"訂單單別"_s }, { u"TA024"_s, u"訂單單號"_s }, { u"TA025"_s, u"確認碼"_s },
    { u"TA026"_s, u"更新碼"_s }, { u"TA027"_s, u"結案碼"_s }, { u"TA028"_s, u"列印次數"_s },
    { u"TA029"_s, u"應收金額"_s }, { u"TA030"_s, u"營業稅額"_s }, { u"TA031"_s, u"已收金額"_s },
    { u"TA032"_s, u"申報年月"_s }, { u"TA033"_s, u"L/C_NO"_s }, { u"TA034"_s, u"其他金額"_s },
    { u"TA035"_s, u"專櫃代號"_s }, { u"TA036"_s, u"INVOICE_NO"_s }, { u"TA037"_s, u"發票列印次數"_s },
    { u"TA038"_s, u"單據日期"_s }, { u"TA039"_s, u"確認者"_s }, { u"TA040"_s, u"營業稅率"_s },
    { u"TA041"_s, u"本幣應收金額"_s }, { u"TA042"_s, u"本幣營業稅額"_s }, { u"TA043"_s, u"付款條件代號"_s },
    { u"TA044"_s, u"取得折扣收款日"_s }, { u"TA045"_s, u"取得折扣兌現日"_s }, { u"TA046"_s, u"折扣(%)"_s },
    { u"TA047"_s, u"已沖稅額"_s }, { u"TA048"_s, u"簽核狀態碼"_s }, { u"TA049"_s, u"更換發票碼"_s },
    { u"TA050"_s, u"新結帳單別"_s }, { u"TA051"_s, u"新結帳單號"_s }, { u"TA052"_s, u"流程代號"_s },
    { u"TA053"_s, u"拋轉狀態"_s }, { u"TA054"_s, u"傳送次數"_s }, { u"TA055"_s, u"發票傳送次數"_s },
    { u"TA056"_s, u"開票人"_s }, { u"TA057"_s, u"發票代號"_s }, { u"TA058"_s, u"本幣已收金額"_s },
    { u"TA001C1"_s, u"單據名稱"_s }, { u"TA001C2"_s, u"單據性質"_s }, { u"TA004C"_s, u"客戶簡稱"_s },
    { u"TA004C3"_s, u"稅額"_s }, { u"TA004C4"_s, u"歇業日期"_s }, { u"TA005C"_s, u"姓名"_s },
    { u"TA006C"_s, u"廠別名稱"_s }, { u"TA035C"_s, u"專櫃簡稱"_s }, { u"TA039C"_s, u"使用者名稱"_s },
    { u"TA043C"_s, u"名稱"_s }, { u"TA052C"_s, u"流程名稱"_s }, { u"MA065C"_s, u"總店號"_s },
    { u"MA084C"_s, u"發票號碼依總公司控管"_s }, { u"MA066C"_s, u"總公司請款"_s },
    { u"MA043C"_s, u"結帳日期"_s }, { u"TA018C"_s, u"發票金額"_s }, { u"TA030C"_s, u"原幣應收總計"_s },
    { u"TA041C"_s, u"本幣應收總計"_s } };

// The lines' captions, with the source fields the line rules fill.
const QList<std::pair<QString, QString>> kLineCaptions { { u"TB001"_s, u"結帳單別"_s },
    { u"TB002"_s, u"結帳單號"_s }, { u"TB003"_s, u"結帳序號"_s }, { u"TB004"_s, u"來源"_s },
    { u"TB005"_s, u"憑證單別"_s }, { u"TB006"_s, u"憑證單號"_s }, { u"TB007"_s, u"憑證序號"_s },
    { u"TB008"_s, u"憑證日期"_s }, { u"TB009"_s, u"應收金額"_s }, { u"TB010"_s, u"差額"_s },
    { u"TB011"_s, u"備註"_s }, { u"TB012"_s, u"確認碼"_s }, { u"TB013"_s, u"科目編號"_s },
    { u"TB014"_s, u"抽成前金額"_s }, { u"TB015"_s, u"抽成率"_s }, { u"TB016"_s, u"抽成代號"_s },
    { u"TB017"_s, u"原幣未稅金額"_s }, { u"TB018"_s, u"原幣稅額"_s }, { u"TB019"_s, u"本幣未稅金額"_s },
    { u"TB020"_s, u"本幣稅額"_s }, { u"TB021"_s, u"部門別"_s }, { u"TB013C"_s, u"科目名稱"_s },
    { u"TB013C1"_s, u"部門管理"_s }, { u"TB016C"_s, u"簡稱"_s }, { u"TB021C"_s, u"部門名稱"_s },
    { u"MQ003C"_s, u"單據性質"_s }, { u"TG047C"_s, u"付款條件代號"_s }, { u"TG060C"_s, u"流程代號"_s },
    { u"TH027C"_s, u"結帳單別"_s }, { u"TH028C"_s, u"結帳單號"_s }, { u"TH029C"_s, u"結帳序號"_s },
    { u"TG034C"_s, u"現銷"_s }, { u"TG011C"_s, u"幣別"_s }, { u"TG014C"_s, u"發票號碼"_s },
    { u"TG016C"_s, u"發票聯數"_s }, { u"TG017C"_s, u"課稅別"_s }, { u"TG006C"_s, u"收款業務員"_s },
    { u"TI039C"_s, u"付款條件代號"_s }, { u"TI042C"_s, u"流程代號"_s }, { u"TI043C"_s, u"拋轉狀態"_s },
    { u"TJ025C"_s, u"結帳單別"_s }, { u"TJ026C"_s, u"結帳單號"_s }, { u"TJ027C"_s, u"結帳序號"_s },
    { u"TI008C"_s, u"幣別"_s }, { u"TI014C"_s, u"發票號碼"_s }, { u"TI012C"_s, u"發票聯數"_s },
    { u"TI013C"_s, u"課稅別"_s }, { u"TI006C"_s, u"收款業務員"_s } };

// The source fields of a line, held for the checks (never written back).
const QStringList kSourceFields { u"TG047C"_s, u"TG060C"_s, u"TG059C"_s, u"TH027C"_s, u"TH028C"_s,
    u"TH029C"_s, u"TG034C"_s, u"TG011C"_s, u"TG014C"_s, u"TG016C"_s, u"TG017C"_s, u"TG006C"_s, u"TI039C"_s,
    u"TI042C"_s, u"TI043C"_s, u"TJ025C"_s, u"TJ026C"_s, u"TJ027C"_s, u"TI008C"_s, u"TI014C"_s, u"TI012C"_s,
    u"TI013C"_s, u"TI006C"_s };

// Locks or unlocks one field by name. A name the dataset lacks is skipped, so callers may list
// fields without testing for each one first.
void setReadOnly(TDataSet &xData, const QString &xName, bool xOn)
{
    if (TField *field = xData.findField(xName))
        field->readOnly = xOn;
}

} // namespace

// The order matters: the queries get their SQL and added fields first, because buildControls binds
// its edits to qryMaster by field name, and the grid hooks come last.
TfrmACRPI02::TfrmACRPI02(QWidget *parent, TdmBase *xDm) : TfrmDouble(parent, xDm)
{
    setWindowTitle(u"結帳單建立作業(ACRPI02)"_s);
    // The left joins keep a bill in the list even when one of its codes has no match; the
    // looked-up name is then null. COPMA, WSCMA and MTPMA each have an MA002, so these columns
    // need their table prefix and an alias of their own. TOP 500 with the descending order on
    // TA003 gives the 500 bills with the latest dates.
    qryMaster.setSQL({ u"select TOP 500 ACRTA.*,MQ002 AS TA001C1,MQ003 AS TA001C2,COPMA.MA002 AS TA004C,"_s,
        u" COPMA.MA087 AS TA004C3,COPMA.MA068 AS TA004C4,MV002 AS TA005C,CMSMB.MB002 AS TA006C,"_s,
        u" WSCMA.MA002 AS TA035C,ADMMF.MF002 AS TA039C,NA003 AS TA043C,MTPMA.MA002 AS TA052C,"_s,
        u" COPMA.MA065 AS MA065C,COPMA.MA084 AS MA084C,COPMA.MA066 AS MA066C,COPMA.MA043 AS MA043C,"_s,
        u" 0.0 AS TA004C1,0.0 AS TA004C2"_s, u" from ACRTA"_s, u" left join CMSMQ on MQ001=TA001"_s,
        u" left join COPMA on COPMA.MA001=TA004"_s, u" left join CMSMV on MV001=TA005"_s,
        u" left join CMSMB on CMSMB.MB001=TA006"_s, u" left join WSCMA on WSCMA.MA001=TA035"_s,
        u" left join ADMMF on ADMMF.MF001=TA039"_s, u" left join CMSNA on NA001='2' and NA002=TA043"_s,
        u" left join MTPMA on MTPMA.MA001=TA052"_s, u"/*WHERE*/ WHERE 1=1"_s,
        u"/*ORDER*/ ORDER BY TA003 DESC"_s });
    // Each source field becomes an empty text column, for example '' AS TG047C, so that the lines
    // have a field of that name to hold a value that ACRTB itself does not store.
    QStringList sources;
    for (const QString &name : kSourceFields)
        sources << u"'' AS "_s + name;
    // The two parameters carry the names of the header's key fields, TA001 and TA002, which tie
    // the lines to their bill. TB004 is selected a second time as TB004C, giving each line a
    // separate copy of its source kind next to the editable one.
    qryDetail.setSQL(
        { u"select ACRTB.*,A.MA003 AS TB013C,A.MA009 AS TB013C1,B.MR003 AS TB016C,TB004 AS TB004C,"_s,
            u" C.ME002 AS TB021C,D.MQ003 AS MQ003C,"_s + sources.join(u','), u" from ACRTB"_s,
            u" left join ACTMA A on A.MA001=TB013"_s,
            u" left join CMSMR B on B.MR002=TB016 and B.MR001='7'"_s,
            u" left join CMSME C on C.ME001=TB021"_s, u" left join CMSMQ D on D.MQ001=TB001"_s,
            u"WHERE TB001=:TA001 AND TB002=:TA002"_s, u"ORDER BY TB003"_s });
    // These three totals are not in the select list, so they are added as calculated fields;
    // qryMasterCalcFields fills them for each record.
    for (const QString &name : { u"TA018C"_s, u"TA030C"_s, u"TA041C"_s })
        qryMaster.addField(name, plat::db::FieldType::Float, 0, plat::db::FieldKind::Calculated);
    qryMaster.onCalcFields = [this](TDataSet &xData) { qryMasterCalcFields(xData); };
    qryDetail.beforeScroll = [this](TDataSet &) { qryDetailBeforeScroll(); };
    buildControls();
    // Lookups opened from a grid cell arrive here with the field name. LastKey takes Windows key
    // codes: 114 for F3, and 113, the code of F2, for whatever else opened the lookup. Fields
    // other than TB005 and TB016 only have the key recorded.
    grdDetail->OnAOpenWinClick = [this](const QString &xField, int xKey) {
        LastKey = xKey == Qt::Key_F3 ? 114 : 113;
        if (xField == u"TB005"_s)
            RunClick([this] { cboTB005GAOpenWinClick(); });
        else if (xField == u"TB016"_s)
            RunClick([this] { cboTB016GAOpenWinClick(); });
    };
    // The clicked column number is used directly as the field index, so the grid's columns must
    // stay in the order of the dataset's fields. With the lines closed the pointer is null and the
    // click does nothing.
    connect(grdDetail, &QAbstractItemView::clicked, this, [this](const QModelIndex &xIndex) {
        if (TField *field = qryDetail.active() ? qryDetail.field(xIndex.column()) : nullptr)
            grdDetailColEnter(field->fieldName());
    });
}

TfrmACRPI02::~TfrmACRPI02() = default;

// Creates the header page in three columns, the hidden text store Memo1, the hidden editors for
// the grid's cells and finally the toolbar and menu entries. Called once, from the constructor.
void TfrmACRPI02::buildControls()
{
    const auto row
        = [](QFormLayout *xLayout, auto *xControl, TDataSet *xData, const QString &xField,
              const QString &xCaption) { return ZtAddFieldRow(xLayout, xControl, xData, xField, xCaption); };
    // Each item is a caption, a tab and the code that belongs to it, so the entry "2:三聯式\t2" pairs
    // the visible text with the code 2.
    const auto combo = [](QWidget *xParent, const QStringList &xItems) {
        auto *box = new TztComboBox(xParent);
        box->MapList = true;
        box->SetItems(xItems);
        return box;
    };

    auto *pages = new QTabWidget(tsData);
    pages->setObjectName(u"pcHeader"_s);
    pnlHead = new QWidget(pages);
    pnlHead->setObjectName(u"pnlHead"_s);
    pages->addTab(pnlHead, u"基本"_s);
    auto *columns = new QHBoxLayout(pnlHead);
    auto *left = new QFormLayout;
    auto *middle = new QFormLayout;
    auto *right = new QFormLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);

    edTA001 = row(left, new TZTBtnEdit(pnlHead), &qryMaster, u"TA001"_s, u"結帳單別"_s);
    edTA001->AMainTable = u"CMSMQ"_s;
    edTA001->AItem = u"W01"_s;
    edTA001->OnAOpenWinClick = [this](QWidget *, QLineEdit *) { RunClick([this] { TA001AOpenWinClick(); }); };
    edTA001C1 = row(left, new TztDBEdit(pnlHead), &qryMaster, u"TA001C1"_s, u"單據名稱"_s);
    edTA001C1->SetDisplayOnly(true);
    edTA002 = row(left, new TztDBEdit(pnlHead), &qryMaster, u"TA002"_s, u"結帳單號"_s);
    edTA038 = row(left, new TZTBtnEdit(pnlHead), &qryMaster, u"TA038"_s, u"單據日期"_s);
    edTA038->AValueType = vt_Date;
    edTA004 = row(left, new TZTBtnEdit(pnlHead), &qryMaster, u"TA004"_s, u"客戶代號"_s);
    edTA004->AMainTable = u"COPMA"_s;
    edTA004->AItem = u"W01"_s;
    edTA004C = row(left, new TztDBEdit(pnlHead), &qryMaster, u"TA004C"_s, u"客戶簡稱"_s);
    edTA004C->SetDisplayOnly(true);
    edTA007 = row(left, new TztDBEdit(pnlHead), &qryMaster, u"TA007"_s, u"統一編號"_s);
    edTA008 = row(left, new TztDBEdit(pnlHead), &qryMaster, u"TA008"_s, u"客戶全名"_s);
    edTA005 = row(left, new TZTBtnEdit(pnlHead), &qryMaster, u"TA005"_s, u"收款業務員"_s);
    edTA005->AMainTable = u"CMSMK"_s; // the staff of sales duties
    edTA005->AItem = u"W01"_s;
    edTA005->AOpenWinParams = u"3"_s;
    edTA006 = row(left, new TZTBtnEdit(pnlHead), &qryMaster, u"TA006"_s, u"廠別"_s);
    edTA006->AMainTable = u"CMSMB"_s;
    edTA006->AItem = u"W01"_s;
    edTA052 = row(left, new TZTBtnEdit(pnlHead), &qryMaster, u"TA052"_s, u"流程代號"_s);
    edTA052->AMainTable = u"MTPMB"_s;
    edTA052->AItem = u"W01"_s;

    edTA009 = row(middle, new TZTBtnEdit(pnlHead), &qryMaster, u"TA009"_s, u"幣別"_s);
    edTA009->AMainTable = u"CMSMF"_s;
    edTA009->AItem = u"W01"_s;
    edTA010 = row(middle, new TZTBtnEdit(pnlHead), &qryMaster, u"TA010"_s, u"匯率"_s);
    edTA010->OnAOpenWinClick
        = [this](QWidget *, QLineEdit *) { RunClick([this] { edTA010AOpenWinClick(); }); };
    cboTA011 = row(middle,
        combo(pnlHead,
            { u"1:二聯式\t1"_s, u"2:三聯式\t2"_s, u"3:二聯式收銀機發票\t3"_s, u"4:三聯式收銀機發票\t4"_s,
                u"5:電子計算機發票\t5"_s, u"6:免用統一發票\t6"_s, u"7:一般稅額電子發票\t7"_s,
                u"8:特種稅額電子發票\t8"_s }),
        &qryMaster, u"TA011"_s, u"發票聯數"_s);
    cboTA011->setObjectName(u"cboTA011"_s);
    cboTA012 = row(middle,
        combo(pnlHead,
            { u"1:應稅內含\t1"_s, u"2:應稅外加\t2"_s, u"3:零稅率\t3"_s, u"4:免稅\t4"_s, u"9:不計稅\t9"_s }),
        &qryMaster, u"TA012"_s, u"課稅別"_s);
    cboTA012->setObjectName(u"cboTA012"_s);
    cboTA014 = row(middle,
        combo(pnlHead, { u"1:非經海關\t1"_s, u"2:經海關\t2"_s, u"Y:菸酒類\tY"_s, u"N:非菸酒類\tN"_s }),
        &qryMaster, u"TA014"_s, u"菸酒註記"_s);
    cboTA014->setObjectName(u"cboTA014"_s);
    edTA040 = row(middle, new TztDBEdit(pnlHead), &qryMaster, u"TA040"_s, u"營業稅率"_s);
    edTA015 = row(middle, new TZTBtnEdit(pnlHead), &qryMaster, u"TA015"_s, u"發票號碼"_s);
    edTA015->OnAOpenWinClick
        = [this](QWidget *, QLineEdit *) { RunClick([this] { edTA015AOpenWinClick(); }); };
    edTA016 = row(middle, new TZTBtnEdit(pnlHead), &qryMaster, u"TA016"_s, u"發票日期"_s);
    edTA016->AValueType = vt_Date;
    // The check box carries its own caption, so it is bound by hand and added with an empty label
    // instead of going through the row helper.
    chkTA019 = new TztCheckBox(u"發票作廢"_s, pnlHead);
    chkTA019->setObjectName(u"chkTA019"_s);
    chkTA019->SetDataSource(&qryMaster);
    chkTA019->SetDataField(u"TA019"_s);
    middle->addRow(QString(), chkTA019);
    edTA056 = row(middle, new TztDBEdit(pnlHead), &qryMaster, u"TA056"_s, u"開票人"_s);
    edTA057 = row(middle, new TztDBEdit(pnlHead), &qryMaster, u"TA057"_s, u"發票代號"_s);
    edTA032 = row(middle, new TztDBEdit(pnlHead), &qryMaster, u"TA032"_s, u"申報年月"_s);
    edTA043 = row(middle, new TZTBtnEdit(pnlHead), &qryMaster, u"TA043"_s, u"付款條件代號"_s);
    edTA043->OnAOpenWinClick
        = [this](QWidget *, QLineEdit *) { RunClick([this] { edTA043AOpenWinClick(); }); };
    // On the form TA044 and TA045 are labelled as a start and an end date, unlike their captions
    // in kHeadCaptions; btnCOPTGClick uses them as exactly that range when it lists sales slips.
    edTA044 = row(middle, new TZTBtnEdit(pnlHead), &qryMaster, u"TA044"_s, u"起始日期"_s);
    edTA044->AValueType = vt_Date;
    edTA045 = row(middle, new TZTBtnEdit(pnlHead), &qryMaster, u"TA045"_s, u"終止日期"_s);
    edTA045->AValueType = vt_Date;

    edTA029 = row(right, new TztDBEdit(pnlHead), &qryMaster, u"TA029"_s, u"原幣應收金額"_s);
    edTA030 = row(right, new TztDBEdit(pnlHead), &qryMaster, u"TA030"_s, u"原幣營業稅額"_s);
    edTA030C = row(right, new TztDBEdit(pnlHead), &qryMaster, u"TA030C"_s, u"原幣應收總計"_s);
    edTA041 = row(right, new TztDBEdit(pnlHead), &qryMaster, u"TA041"_s, u"本幣應收金額"_s);
    edTA042 = row(right, new TztDBEdit(pnlHead), &qryMaster, u"TA042"_s, u"本幣營業稅額"_s);
    edTA041C = row(right, new TztDBEdit(pnlHead), &qryMaster, u"TA041C"_s, u"本幣應收總計"_s);
    edTA031 = row(right, new TztDBEdit(pnlHead), &qryMaster, u"TA031"_s, u"原幣已收金額"_s);
    edTA058 = row(right, new TztDBEdit(pnlHead), &qryMaster, u"TA058"_s, u"本幣已收金額"_s);
    edTA047 = row(right, new TztDBEdit(pnlHead), &qryMaster, u"TA047"_s, u"已沖稅額"_s);
    edTA017 = row(right, new TztDBEdit(pnlHead), &qryMaster, u"TA017"_s, u"發票貨款"_s);
    edTA018 = row(right, new TztDBEdit(pnlHead), &qryMaster, u"TA018"_s, u"發票稅額"_s);
    edTA018C = row(right, new TztDBEdit(pnlHead), &qryMaster, u"TA018C"_s, u"發票金額"_s);
    // TA017 and TA018 are left out on purpose of this list: they stay open for entry, while their
    // sum TA018C is display only.
    for (TztDBEdit *total :
        { edTA029, edTA030, edTA030C, edTA041, edTA042, edTA041C, edTA031, edTA058, edTA047, edTA018C })
        total->SetDisplayOnly(true);
    edTA020 = row(right, new TZTBtnEdit(pnlHead), &qryMaster, u"TA020"_s, u"預計收款日"_s);
    edTA020->AValueType = vt_Date;
    edTA021 = row(right, new TZTBtnEdit(pnlHead), &qryMaster, u"TA021"_s, u"預計兌現日"_s);
    edTA021->AValueType = vt_Date;
    edTA022 = row(right, new TZTBtnEdit(pnlHead), &qryMaster, u"TA022"_s, u"備註"_s);
    edTA022->AValueType = vt_PS;
    // Index 0 puts the header pages above whatever the base form has already placed in the data
    // layout.
    dataLayout()->insertWidget(0, pages);

    // Lines 1 to 4: the hints of the document-type edit; 5 to 11: the total captions.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setVisible(false);
    QStringList memo { ClosingBill::SourceTypeHint(u"1"_s), ClosingBill::SourceTypeHint(u"2"_s),
        ClosingBill::SourceTypeHint(u"4"_s), ClosingBill::SourceTypeHint(u"6"_s) };
    memo += ClosingBill::TotalLabelPairs();
    Memo1->setPlainText(memo.join(u'\n'));

    // The grid's editors: the source-kind list and the lookup edits.
    cboTB004G = combo(this, ClosingBill::SourceKindItems());
    cboTB004G->setObjectName(u"cboTB004G"_s);
    cboTB004G->setVisible(false);
    // The activated signal comes only from a choice by the user, so setting the list's index from
    // code does not run cboTB004GChange again.
    connect(cboTB004G, &QComboBox::activated, this, [this] { RunClick([this] { cboTB004GChange(); }); });
    // The cell editors belong to the form and start hidden, so they do not show up on it before
    // they are needed in a cell.
    const auto lineEdit = [this](const QString &xName) {
        auto *edit = new TZTBtnEdit(this);
        edit->setObjectName(xName);
        edit->setVisible(false);
        return edit;
    };
    cboTB005G = lineEdit(u"cboTB005G"_s);
    cboTB005G->OnAOpenWinClick
        = [this](QWidget *, QLineEdit *) { RunClick([this] { cboTB005GAOpenWinClick(); }); };
    cboTB006G = lineEdit(u"cboTB006G"_s);
    cboTB006G->OnAOpenWinClick = [this](QWidget *, QLineEdit *) { cboTB006GAOpenWinClick(); };
    cboTB008G = lineEdit(u"cboTB008G"_s);
    cboTB008G->AValueType = vt_Date;
    cboTB011G = lineEdit(u"cboTB011G"_s);
    cboTB011G->AValueType = vt_PS;
    cboTB013G = lineEdit(u"cboTB013G"_s);
    cboTB013G->AMainTable = u"ACTMA"_s;
    cboTB013G->AItem = u"W01"_s;
    cboTB016G = lineEdit(u"cboTB016G"_s);
    cboTB016G->OnAOpenWinClick
        = [this](QWidget *, QLineEdit *) { RunClick([this] { cboTB016GAOpenWinClick(); }); };
    cboTB021G = lineEdit(u"cboTB021G"_s);
    cboTB021G->AMainTable = u"CMSME"_s;
    cboTB021G->AItem = u"W01"_s;

    btnDetail = AddToolAction(u"btnDetail"_s, u"產生明細"_s, [this] { btnDetailClick(); });
    btnReconfirm = AddToolAction(
        u"btnReconfirm"_s, u"發票"_s, [this] { BtnReConfirmClick(); }, u"發票資料修改"_s);
    btnAsgClose = AddToolAction(
        u"btnAsgClose"_s, u"結案"_s, [this] { btnAsgCloseClick(); }, u"指定/取消指定結案"_s);
    // Being checkable, the button flips its own mark on a click. SetToolBar sets the mark again
    // from TA027, so the bill and not the click decides what is shown.
    btnAsgClose->setCheckable(true);
    btnInvalid_InvNo = AddToolAction(u"btnInvalid_InvNo"_s, u"作廢"_s, [this] { btnInvalid_InvNoClick(); });
    btnInvalid_InvNo->setCheckable(true);
    // The tool tip is also data: btnCOPTGClick takes the program code COPPI08 out of its
    // parentheses. Rewording the tip without the code would break the call; the same holds for
    // btnACRPI03.
    btnCOPTG = AddToolAction(
        u"btnCOPTG"_s, u"銷貨單"_s, [this] { btnCOPTGClick(); }, u"銷貨單建立作業(COPPI08)"_s);
    btnPrint2 = AddToolAction(u"btnPrint2"_s, u"印發票"_s, [this] { btnPrint2Click(); });
    btnACRPI03 = AddToolAction(
        u"btnACRPI03"_s, u"收款單"_s, [this] { btnACRPI03Click(); }, u"收款單建立作業(ACRPI03)"_s);
    // Here the menu text itself carries the program code in parentheses, and COPPI011Click
    // extracts it from there.
    COPPI011 = PopupMenu1->addAction(u"客戶基本資料(COPPI01)"_s);
    COPPI011->setObjectName(u"COPPI011"_s);
    connect(COPPI011, &QAction::triggered, this, [this] { RunClick([this] { COPPI011Click(); }); });
}

// ----- framework

bool TfrmACRPI02::Init()
{
    // The table and key names are set before the base Init so that they are in place while it
    // runs. SetEnviroment sets the same values, so a change must be made in both.
    CheckPower = true;
    MasterTable = u"ACRTA"_s;
    MasterKeys = u"TA001,TA002"_s;
    DetailTable = u"ACRTB"_s;
    SetDetailKeys(u"TB001,TB002,TB003"_s);
    return TfrmDouble::Init();
}

// The base runs first, so the values below replace its settings and not the other way round.
void TfrmACRPI02::SetEnviroment()
{
    TfrmDouble::SetEnviroment();
    CheckPower = true;
    TransManagerID = u"ACRI02"_s;
    FirstFocus = u"edTA001"_s;
    EditFocus = u"edTA038"_s;
    ReportID = u"ACRPR01"_s;
    MasterKeys = u"TA001,TA002"_s;
    MasterTable = u"ACRTA"_s;
    MasterSeqField = u"TA002"_s;
    DetailTable = u"ACRTB"_s;
    SetDetailKeys(u"TB001,TB002,TB003"_s);
    SetDetailAutoSeq(true);
    QBEField = u"TA004,TA008,TA015,TA038"_s;
    AutoDateField = u"TA038"_s;
    MasterConfirmField = u"TA025"_s;
    DetailConfirmField = u"TB012"_s;
    MasterRequired = u"TA038,TA004,TA009,TA011,TA012,TA032"_s;
    DetailRequired = u"TB004,TB008"_s;
    // The lists are written as "dataset:field,field", with a semicolon between datasets; a new
    // amount field must be named under the dataset it belongs to.
    FPriceFields
        = u"qryMaster:TA017,TA018,TA018C,TA029,TA030,TA030C,TA031,TA034,TA041,TA042,TA041C,TA058,TA047;"
          u"qryDetail:TB009,TB010,TB014,TB017,TB018,TB019,TB020"_s;
    setRememberField(u"TA001,TA006,TA038"_s);
    // The index is a number group. Group 6 lists amounts in the bill's currency and group 10 those
    // in local currency, matching the NumberLength entries that Validate_CMSMF (5 to 8) and
    // Validate_CMSMF_Self (10) fill.
    NumberFields[4] = u"qryMaster:TA010"_s;
    NumberFields[6] = u"qryMaster:TA029,TA030,TA030C,TA031;qryDetail:TB009,TB010,TB017,TB018"_s;
    NumberFields[10]
        = u"qryMaster:TA017,TA018,TA018C,TA034,TA041,TA042,TA041C,TA047,TA058;qryDetail:TB014,TB019,TB020"_s;
    ItemsField.clear();
    ConfirmDateField = u"TA003"_s;
    EasyField = u"TA048"_s;
    ConfirmUserField = u"TA039"_s;
    QuickField = u"TA002,TA003,TA004C"_s;
    // The customer name is given here as COPMA.MA002 while QuickField says TA004C, because an SQL
    // where clause cannot refer to an alias of the select list.
    QuickWhere = u"TA002,TA003,COPMA.MA002"_s;
    QuickDefaultOrder = u"TA003 DESC"_s;
    // The local currency does not depend on the bill, so its number length is read here with the
    // settings; the bill's own currency is read in DoMyEdit.
    Validate_CMSMF_Self();
}

// Dresses the header's fields once the query has opened and they exist: captions, date and percent
// formats, locks, rules and visibility. Captions whose field is not in the query are skipped.
void TfrmACRPI02::qryMasterAfterOpen()
{
    TfrmDouble::qryMasterAfterOpen();
    for (const auto &[name, caption] : kHeadCaptions)
        if (TField *field = qryMaster.findField(name))
            field->displayLabel = caption;
    for (const QString &date :
        { u"TA003"_s, u"TA038"_s, u"TA020"_s, u"TA021"_s, u"TA016"_s, u"TA044"_s, u"TA045"_s })
        BindDateField(qryMaster.findField(date));
    if (TField *month = qryMaster.findField(u"TA032"_s))
        month->editMask = YearMonthEditMask();
    // Display and entry are hooked as a pair; replacing just one of them would leave the shown
    // text and the typed text under different rules.
    for (const QString &rate : { u"TA040"_s, u"TA046"_s })
        if (TField *field = qryMaster.findField(rate)) {
            field->onGetText = [this](TField &f, QString &t, bool d) { PercentFieldGetText(f, t, d); };
            field->onSetText = [this](TField &f, const QString &t) { PercentFieldSetText(f, t); };
        }
    // These are not for typing. DefaultMaster gives TA013 and TA053 their starting value N, and
    // TA003 is the confirmation date field named in SetEnviroment.
    for (const QString &name : { u"TA003"_s, u"TA013"_s, u"TA053"_s })
        setReadOnly(qryMaster, name, true);
    bindMasterRules();
    // The fields are hidden but remain in the dataset, since code still reads them: TA001C2, the
    // nature of the document, steers SetToolBar and SetTA052State.
    for (const QString &name : { u"TA004C1"_s, u"TA004C2"_s, u"TA004C3"_s, u"TA004C4"_s, u"TA001C2"_s,
             u"TA035"_s, u"TA046"_s, u"TA049"_s, u"TA050"_s, u"TA051"_s, u"TA054"_s })
        if (TField *field = qryMaster.findField(name))
            field->setVisible(false);
}

// The same dressing for the lines. It follows the base call because the fields can only be looked
// up after the lines have been opened.
void TfrmACRPI02::DoDetailOpen()
{
    TfrmDouble::DoDetailOpen();
    for (const auto &[name, caption] : kLineCaptions)
        if (TField *field = qryDetail.findField(name))
            field->displayLabel = caption;
    BindDateField(qryDetail.findField(u"TB008"_s));
    if (TField *rate = qryDetail.findField(u"TB015"_s)) {
        rate->onGetText = [this](TField &f, QString &t, bool d) { PercentFieldGetText(f, t, d); };
        rate->onSetText = [this](TField &f, const QString &t) { PercentFieldSetText(f, t); };
    }
    // The source fields are working values for the checks, so they are kept out of the user's
    // sight together with the helper columns and the TB014 to TB016 group.
    for (const QString &name : kSourceFields
            + QStringList { u"TB004C"_s, u"MQ003C"_s, u"TB013C1"_s, u"TB012"_s, u"TB014"_s, u"TB015"_s,
                u"TB016"_s, u"TB016C"_s })
        if (TField *field = qryDetail.findField(name))
            field->setVisible(false);
    bindDetailRules();
}

// Fills the three sums of a record from the dataset passed in. With TA029 at 1000 and TA030 at 50,
// TA030C becomes 1050. A missing target is skipped, but both addends must be fields of the query.
void TfrmACRPI02::qryMasterCalcFields(TDataSet &DataSet)
{
    const auto sum = [&DataSet](const QString &xTarget, const QString &xA, const QString &xB) {
        if (TField *target = DataSet.findField(xTarget))
            target->setAsString(
                plat::floatToStr(DataSet.fieldByName(xA).asFloat() + DataSet.fieldByName(xB).asFloat()));
    };
    sum(u"TA018C"_s, u"TA017"_s, u"TA018"_s);
    sum(u"TA030C"_s, u"TA029"_s, u"TA030"_s);
    sum(u"TA041C"_s, u"TA041"_s, u"TA042"_s);
}

// The nature can differ from bill to bill, so the state of TA052 is worked out again after each
// move.
void TfrmACRPI02::qryMasterAfterScroll()
{
    TfrmDouble::qryMasterAfterScroll();
    SetTA052State();
}

// Shows the text of bills that are not closed (TA027 is N) in red and leaves the background as the
// base chose it. Without a field there is no record to test, so the base colours stand.
void TfrmACRPI02::grdMasterCalcCellColors(TField *Field, QColor &AFont, QColor &ABrush)
{
    TfrmDouble::grdMasterCalcCellColors(Field, AFont, ABrush);
    TDataSet *data = Field ? Field->dataSet() : nullptr;
    if (data && data->fieldByName(u"TA027"_s).asString().trimmed() == u"N")
        AFont = QColor(255, 0, 0);
}

// ----- helpers

void TfrmACRPI02::PutM(const QString &xName, const QString &xValue)
{
    SetField(qryMaster.findField(xName), xValue, false);
}

void TfrmACRPI02::PutD(const QString &xName, const QString &xValue)
{
    SetField(qryDetail.findField(xName), xValue, false);
}

void TfrmACRPI02::PutD(const QString &xName, double xValue)
{
    // The number is turned into text first, so both PutD overloads hand SetField the same kind of
    // value.
    SetField(qryDetail.findField(xName), plat::floatToStr(xValue), false);
}

// Answers the field's label, or the given name when the dataset has no such field, so that a text
// built from it can still name the field.
QString TfrmACRPI02::Label(TDataSet &xData, const QString &xName)
{
    TField *field = xData.findField(xName);
    return field ? field->label() : xName;
}

// ----- new bill, insert and edit

void TfrmACRPI02::DefaultMaster()
{
    // The base runs first and may already have filled fields, as TA001, TA006 and TA038 are
    // remembered ones; that is why the date and the plant below are set only when empty.
    TfrmDouble::DefaultMaster();
    if (MS(u"TA038"_s).isEmpty())
        PutM(u"TA038"_s, NowDate());
    // The default plant is looked up with the bill date as its argument, so this has to come after
    // TA038 has been given a value.
    if (MS(u"TA006"_s).isEmpty())
        AdvCheck(&M(u"TA038"_s), u"CMSMB"_s, u"V02"_s, u"TA006,TA006C"_s, QVariantList { MS(u"TA038"_s) },
            u"N"_s, false);
    PutM(u"TA027"_s, u"N"_s);
    PutM(u"TA028"_s, u"0"_s);
    // The default has to be a kind the invoice system accepts: system 1 refuses A to C and
    // therefore gets 2, system 2 refuses 1 to 6 and gets A. A parameter that is neither, or empty,
    // also leads to A.
    PutM(u"TA011"_s, GetSysValue(26).trimmed() == u"1" ? u"2"_s : u"A"_s);
    for (const auto &[name, value] :
        QList<std::pair<QString, QString>> { { u"TA012"_s, u"2"_s }, { u"TA013"_s, u"N"_s },
            { u"TA014"_s, u"1"_s }, { u"TA019"_s, u"N"_s }, { u"TA025"_s, u"N"_s }, { u"TA026"_s, u"N"_s } })
        PutM(name, value);
    // Amounts and the invoice print count start at zero rather than empty, so that the sums of a
    // new bill have numbers to work with.
    for (const QString &name :
        { u"TA029"_s, u"TA030"_s, u"TA030C"_s, u"TA031"_s, u"TA017"_s, u"TA018"_s, u"TA018C"_s, u"TA037"_s })
        PutM(name, u"0"_s);
    G_TA017 = false;
    PutM(u"TA053"_s, u"N"_s);
    PutM(u"TA049"_s, u"N"_s);
    SetAuto001(qryMaster.findField(u"TA001"_s), u"6100"_s);
}

bool TfrmACRPI02::DoMyInsert()
{
    // When the base refuses the insert, the flags keep their old values. Afterwards TA052 is set
    // for the nature of the new bill, which may differ from that of the bill shown before.
    if (!TfrmDouble::DoMyInsert())
        return false;
    G_Valid = true;
    GF3 = true;
    SetTA052State();
    return true;
}

bool TfrmACRPI02::DoMyEdit()
{
    // Prepares an existing bill for editing, once the base has allowed it. The refusal further
    // down leaves by exception, so the steps after it do not run for such a bill.
    if (!TfrmDouble::DoMyEdit())
        return false;
    // The previous bill may have been in another currency, so the number lengths are read again
    // for this one.
    Validate_CMSMF();
    G_Valid = true;
    GetAA_BB();
    GF3 = true;
    SetTA052State();
    // Under invoice system 2 a kind A bill that already has an invoice number may not be edited.
    // The abort must come before SetTA011State, which would blank that number for exactly this
    // combination.
    if (GetSysValue(26).trimmed() == u"2" && !MS(u"TA015"_s).isEmpty() && MS(u"TA011"_s) == u"A") {
        DSMessage(u"E"_s, u"200016"_s);
        btnReconfirm->setEnabled(false);
        throw plat::Abort();
    }
    SetTA011State(MS(u"TA011"_s));
    FCheck = true;
    return true;
}

// ----- currencies

void TfrmACRPI02::Validate_CMSMF()
{
    // The currency check answers the currency's name, then MF003 to MF006.
    QVariant answer;
    // Without an answer the lengths of the last currency remain in force.
    if (!GetCheckData(nullptr, u"CMSMF"_s, u"V01"_s, QVariantList { MS(u"TA009"_s) }, answer))
        return;
    const QVariantList columns = answer.toList();
    // The answer's column is the group less 3: group 5 reads column 2 and group 8 reads column 5.
    // A column that is absent or blank leaves its group unchanged, while text that is not a number
    // gives 0.
    for (int group = 5; group <= 8; ++group) {
        const QString value = columns.value(group - 3).toString().trimmed();
        if (!value.isEmpty())
            NumberLength[group] = value.toInt();
    }
}

void TfrmACRPI02::Validate_CMSMF_Self()
{
    QVariant answer;
    if (!GetCheckData(nullptr, u"CMSMF"_s, u"V01"_s, QVariantList { LocalCurrency() }, answer))
        return;
    // Column 3 is the one Validate_CMSMF reads for group 6 (6 - 3), taken here for the local
    // currency and stored under group 10.
    const QString value = answer.toList().value(3).toString().trimmed();
    if (!value.isEmpty())
        NumberLength[10] = value.toInt();
}

// ----- button states, labels and hints

void TfrmACRPI02::SetToolBar()
{
    // The base sets the buttons for the general state first; what follows adjusts them to this
    // bill. With the header closed there is no bill to read, so only the base's result counts.
    TfrmDouble::SetToolBar();
    if (!qryMaster.active())
        return;
    const QString sys26 = GetSysValue(26).trimmed();
    const QString nature = MS(u"TA001C2"_s);
    if (sys26 == u"2")
        cboTA014->setEnabled(false);
    if (sys26 == u"1")
        edTA007->setMaxLength(8);
    // This can only take the permission away, as it runs only if the base has enabled the button.
    // A bill of nature 65, or one with TA027 at Y, loses it even when the base would allow it.
    if (btnUnConfirm->isEnabled())
        btnUnConfirm->setEnabled(
            (nature == u"61" || nature == u"64" || nature == u"66") && MS(u"TA027"_s) != u"Y");
    btnReconfirm->setEnabled(MS(u"TA049"_s) != u"Y" && MS(u"TA025"_s) == u"Y");
    btnAsgClose->setEnabled(EditPower && MS(u"TA025"_s) == u"Y");
    // Restores the mark from the stored value, which matters after a click whose change could not
    // be saved.
    btnAsgClose->setChecked(MS(u"TA027"_s) == u"Y");
    SetMyLabel(nature);
    // With this combination the bill carries no invoice data of its own, so the fields are locked
    // even while the bill is only being viewed.
    if (sys26 == u"2" && MS(u"TA011"_s) == u"A")
        for (const QString &name : { u"TA016"_s, u"TA015"_s, u"TA019"_s, u"TA056"_s, u"TA057"_s })
            setReadOnly(qryMaster, name, true);
    SetTA011StateDM();
    // The caption is a widget separate from its edit, so both must be hidden, and the grid's
    // columns follow in the next loop; otherwise a lone label or column would remain under system
    // 1.
    for (QWidget *edit : { static_cast<QWidget *>(edTA056), static_cast<QWidget *>(edTA057) }) {
        edit->setVisible(sys26 != u"1");
        if (auto *edit2 = qobject_cast<TztDBEdit *>(edit); edit2 && edit2->captionLabel())
            edit2->captionLabel()->setVisible(sys26 != u"1");
    }
    for (const QString &name : { u"TA056"_s, u"TA057"_s })
        if (TField *field = qryMaster.findField(name))
            field->setVisible(sys26 != u"1");
    // Voiding an invoice is offered only for bills with TA025 at V, so this button and the
    // reconfirm button, which asks for Y, are never enabled for the same bill.
    btnInvalid_InvNo->setEnabled(
        EditPower && MS(u"TA025"_s) == u"V" && MS(u"TA049"_s) != u"Y" && nature != u"65");
    btnInvalid_InvNo->setChecked(MS(u"TA019"_s) == u"Y");
    // A transfer state other than N, a blank one included, blocks changing and deleting. The test
    // for an empty list keeps the missing bill there from being taken for a transferred one.
    if (MS(u"TA053"_s) != u"N" && !qryMaster.isEmpty()) {
        btnEdit->setEnabled(false);
        btnDelete->setEnabled(false);
    }
}

// Opens or closes the invoice fields for an invoice kind. The kind is passed in rather than read
// from the bill, unlike in SetTA011StateDM. Only system 2 together with kind A closes them; other
// combinations open the four fields in the list again.
void TfrmACRPI02::SetTA011State(const QString &mValue)
{
    const bool off = GetSysValue(26).trimmed() == u"2" && mValue == u"A";
    const QList<std::pair<QString, QWidget *>> fields { { u"TA016"_s, edTA016 }, { u"TA015"_s, edTA015 },
        { u"TA056"_s, edTA056 }, { u"TA057"_s, edTA057 } };
    // The value is blanked before the field is locked, and only while the bill is being edited, so
    // a bill that is merely shown keeps its data.
    for (const auto &[name, edit] : fields) {
        if (off && IsEditing(qryMaster))
            PutM(name, QString());
        setReadOnly(qryMaster, name, off);
        edit->setEnabled(!off);
        SetControlEditable(edit, !off);
    }
    // The void mark goes back to N first and is locked afterwards, in the same order as the fields
    // above.
    if (off) {
        if (IsEditing(qryMaster))
            PutM(u"TA019"_s, u"N"_s);
        setReadOnly(qryMaster, u"TA019"_s, true);
        chkTA019->setEnabled(false);
    }
}

// Changes only the background of the four invoice edits, neither values nor locks, so SetToolBar
// can call it for a bill that is not in edit.
void TfrmACRPI02::SetTA011StateDM()
{
    const bool off = GetSysValue(26).trimmed() == u"2" && MS(u"TA011"_s) == u"A";
    for (QWidget *edit : { static_cast<QWidget *>(edTA016), static_cast<QWidget *>(edTA015),
             static_cast<QWidget *>(edTA056), static_cast<QWidget *>(edTA057) }) {
        // The colour comes from the style's standard palette and not from the edit's present one,
        // so an edit that was greyed for one bill gets its normal background back on the next.
        QPalette palette = edit->palette();
        palette.setColor(
            QPalette::Base, edit->style()->standardPalette().color(off ? QPalette::Button : QPalette::Base));
        edit->setPalette(palette);
    }
}

// The process code TA052 belongs to nature 66 alone. Edit and field are switched together, so that
// the grid cannot change what the header edit refuses.
void TfrmACRPI02::SetTA052State()
{
    if (!qryMaster.active())
        return;
    const bool flow = MS(u"TA001C2"_s) == u"66";
    SetControlEditable(edTA052, flow, kFlowColour);
    setReadOnly(qryMaster, u"TA052"_s, !flow);
}

void TfrmACRPI02::SetMyLabel(const QString &xType)
{
    const QStringList lines = Memo1->toPlainText().split(u'\n');
    const QList<TztDBEdit *> totals { edTA029, edTA030, edTA030C, edTA041, edTA042, edTA041C, edTA031 };
    for (int i = 0; i < totals.size(); ++i) {
        const QStringList pair = lines.value(4 + i).split(u'|');
        totals[i]->SetCaption(pair.value(xType == u"65" ? 1 : 0));
    }
    // TA047 and TA058 take turns: nature 65 shows the first, other natures the second. Edit,
    // caption and grid column have to change together.
    const bool nature65 = xType == u"65";
    edTA047->setVisible(nature65);
    if (edTA047->captionLabel())
        edTA047->captionLabel()->setVisible(nature65);
    edTA058->setVisible(!nature65);
    if (edTA058->captionLabel())
        edTA058->captionLabel()->setVisible(!nature65);
    if (TField *field = qryMaster.findField(u"TA047"_s))
        field->setVisible(nature65);
    if (TField *field = qryMaster.findField(u"TA058"_s))
        field->setVisible(!nature65);
}

// Sets the tool tips of the two document editors for a source kind. Kinds 1, 2, 4 and 6 come from
// Memo1, the others straight from ClosingBill.
void TfrmACRPI02::SetComponentHint(const QString &xType)
{
    if (!dm)
        return;
    // Cleared first because only kind 4 sets this hint; otherwise it would linger after a change
    // from kind 4 to another.
    cboTB006G->setToolTip(QString());
    const QStringList lines = Memo1->toPlainText().split(u'\n');
    QString hint;
    if (xType == u"1")
        hint = lines.value(0);
    else if (xType == u"2")
        hint = lines.value(1);
    else if (xType == u"4") {
        hint = lines.value(2);
        cboTB006G->setToolTip(ClosingBill::SourceNumberHint(xType));
    } else if (xType == u"6")
        hint = lines.value(3);
    else
        hint = ClosingBill::SourceTypeHint(xType);
    cboTB005G->setToolTip(hint);
}

// ----- buttons

void TfrmACRPI02::btnAsgCloseClick()
{
    if (!qryMaster.active() || qryMaster.isEmpty())
        return;
    // The dataset is put in edit directly, without DoMyEdit, so the checks made there do not apply
    // to closing a bill.
    if (!IsEditing(qryMaster))
        qryMaster.edit();
    // The field's lock is lifted for this one change and then put back as it was. N becomes Y; any
    // other value, an empty one included, becomes N.
    TField &closed = M(u"TA027"_s);
    const bool readOnly = closed.readOnly;
    closed.readOnly = false;
    closed.setAsString(closed.asString().trimmed() == u"N" ? u"Y"_s : u"N"_s);
    closed.readOnly = readOnly;
    qryMaster.post();
    // Written at once, outside the bill's save.
    if (!UpdateClient(&qryMaster))
        qryMaster.cancelUpdates();
    // The click has already flipped the button's mark; this sets it from TA027, so after a failed
    // and cancelled write it shows the old state again.
    SetToolBar();
}

void TfrmACRPI02::btnCOPTGClick()
{
    // Lists the sales slips of the bill's customer whose TG042 lies between TA044 and TA045, both
    // ends included. The program code is cut out of the button's tool tip.
    CallWorkBrowse(ExtractParenCode(btnCOPTG->toolTip()), btnCOPTG->toolTip(),
        u" COPTG.TG004= "_s + QuotedStr(MS(u"TA004"_s)) + u" AND COPTG.TG042 >="_s + QuotedStr(MS(u"TA044"_s))
            + u" AND COPTG.TG042 <="_s + QuotedStr(MS(u"TA045"_s)),
        true);
}

void TfrmACRPI02::btnACRPI03Click()
{
    CallWorkBrowse(ExtractParenCode(btnACRPI03->toolTip()), btnACRPI03->toolTip(),
        u" TC004= "_s + QuotedStr(MS(u"TA004"_s)), true);
}

void TfrmACRPI02::COPPI011Click()
{
    CallWorkBrowse(ExtractParenCode(COPPI011->text()), COPPI011->text(),
        u" COPMA.MA001= "_s + QuotedStr(MS(u"TA004"_s)), true);
}

void TfrmACRPI02::DoBeforePrint()
{
    // The number is given twice, as the start and end of a range, so the report covers this bill
    // alone: type 611 and number 0001 give "edtTA001=611||splTA002=0001,0001||cboTA027=2". It is
    // set after the base call so that the base cannot replace it.
    TfrmDouble::DoBeforePrint();
    ReportDefaultValue = u"edtTA001="_s + edTA001->text().trimmed() + u"||splTA002="_s + edTA002->text()
        + u',' + edTA002->text() + u"||cboTA027=2"_s;
}

bool TfrmACRPI02::eventFilter(QObject *watched, QEvent *event)
{
    // The base's answer is returned unchanged at the end, so posting the line never swallows the
    // focus event.
    const bool result = TfrmDouble::eventFilter(watched, event);
    if (watched == grdDetail && event->type() == QEvent::FocusOut && dm) {
        // Leaving the lines for the header or the pages posts a line still in edit.
        // The grid's own cell editor lies on the pages too, but is part of the grid.
        QWidget *focus = QApplication::focusWidget();
        // If the focus has left the application the pointer is null and nothing is posted, so
        // switching to another window does not end the edit of a line.
        const bool header = focus && focus != grdDetail && !grdDetail->isAncestorOf(focus)
            && (focus == pnlHead || pnlHead->isAncestorOf(focus) || focus == PageControl1
                || PageControl1->isAncestorOf(focus));
        if (header && IsEditing(qryDetail)) {
            try {
                qryDetail.post();
            } catch (...) {
                // An error of this second post is ignored: the line stays in edit for the user.
            }
        }
    }
    return result;
}

#include "moc_ACRPI02.cpp"
