/*
 * Maintains a head-office invoice range (TAXWE) together with its division into branch rows
 * (TAXWF) and the application lines (TAXWS). Validators on the header derive its last number, and
 * those on a branch row keep it inside the header range and recalculate its counts. The sum of the
 * branch groups flows back to the header, where the unallocated remainder is calculated. Range
 * rules and arithmetic come from BranchAllocation and InvoiceTracks, while this class supplies the
 * rows and shows the results. After a save the data module updates the dependent tables and checks
 * the period's numbers.
 */
#include "tracks/forms/TAXPI81.h"

#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "controls/SelectDialogs.h"
#include "core/DataSetHelpers.h"
#include "core/Global.h"
#include "core/IdChecks.h"
#include "core/SqlBuilders.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TrimText.h"
#include "platform/UiServices.h"
#include "tracks/InvoiceTracks.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using plat::db::FieldKind;
using plat::db::FieldType;

namespace {

const QString kPI89Hint = u"空白跳號資料維護(TAXPI89)"_s;

// Blanks around the number are ignored. Empty text, decimals and values beyond 64 bits are not
// whole numbers, but a leading sign is accepted, so "-5" passes.
bool isWholeNumber(const QString &xText)
{
    bool ok = false;
    plat::trim(xText).toLongLong(&ok);
    return ok;
}

// Shows the fields in the given order with their captions and hides the others.
void arrangeColumns(TDataSet &xData, const QList<std::pair<QString, QString>> &xColumns)
{
    for (TField *field : xData.fields())
        field->setVisible(false);
    // Counts only the fields that were found, so a name absent from the query leaves no gap in the
    // column order.
    int position = 0;
    for (const auto &[name, caption] : xColumns)
        if (TField *field = xData.findField(name)) {
            field->displayLabel = caption;
            field->setVisible(true);
            field->setIndex(position++);
        }
}

// A combo column of a text grid: shows "code:text", takes the code or the whole item.
void mapColumn(TField *xField, const QStringList &xItems)
{
    if (!xField)
        return;
    // The stored value is matched with its colon, so a code can't match an item that merely begins
    // with the same letter. The stored code Y shows as "Y:銷貨單/應收"; a value without an item is
    // shown as it is, and an empty one stays empty.
    xField->onGetText = [xItems](TField &f, QString &t, bool) {
        t = f.asString();
        for (const QString &item : xItems)
            if (!t.isEmpty() && item.startsWith(t + u':'))
                t = item;
    };
    // Keeps the part before the first colon, so both "Y" and "Y:銷貨單/應收" store Y.
    xField->onSetText = [](TField &f, const QString &t) { f.setAsString(t.section(u':', 0, 0).trimmed()); };
}

} // namespace

TfrmTAXPI81::TfrmTAXPI81(QWidget *parent, TdmBase *xDm) : TfrmDouble(parent, xDm)
{
    setWindowTitle(u"電子發票分支機構配號建立(TAXPI81)"_s);
    qryMaster.setSQL({ u"select TOP 500 TAXWE.*"_s, u"from TAXWE"_s, u"/*WHERE*/"_s,
        u"/*ORDER*/ ORDER BY WE001,WE002,WE003,WE004,WE005"_s });
    // Exists only in memory and is worked out from two stored fields. With WE009 at 5 and WE010 at
    // 3, it shows 2 times kGroupSize numbers still free. It turns negative when the branch rows
    // take more groups than the header has.
    qryMaster.addField(u"WE010C"_s, FieldType::Integer, 0, FieldKind::Calculated);
    qryMaster.onCalcFields = [](TDataSet &d) {
        d.fieldByName(u"WE010C"_s)
            .setAsInteger((d.fieldByName(u"WE009"_s).asInteger() - d.fieldByName(u"WE010"_s).asInteger())
                * InvoiceTracks::kGroupSize);
    };
    // Only rows with WF014 at N are listed here; btnTAXPI89Click reaches those marked Y. The
    // parameters carry the names of the header fields that select the rows, and WE002 is not among
    // them, so the rows of different branches appear together.
    qryDetail.setSQL({ u"select TAXWF.*,CMSME.ME002 AS CMSME002,POSMC.MC002"_s,
        u"from TAXWF LEFT JOIN CMSME ON ME001=WF012 LEFT JOIN POSMC ON WF017=MC001"_s,
        u"WHERE WF014='N' AND WF001=:WE001 AND WF003=:WE003 AND WF004=:WE004 AND WF005=:WE005"_s,
        u"ORDER BY WF007"_s });
    // Uses the same four header fields as the detail query, so both pages follow the same header.
    qryBody.setSQL({ u"select TAXWS.* from TAXWS"_s,
        u"WHERE WS001=:WE001 AND WS003=:WE003 AND WS004=:WE004 AND WS005=:WE005"_s,
        u"ORDER BY WS006,WS007"_s });
    buildControls();
}

TfrmTAXPI81::~TfrmTAXPI81()
{
    // The grid is a child widget and is deleted by the QWidget base destructor, later than the
    // data members of the form. Detaching it here keeps it from pointing to a data set that is
    // already gone.
    grdBody->setDataSet(nullptr);
}

void TfrmTAXPI81::buildControls()
{
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    // The two helpers below capture this pointer by reference. Setting it to the right-hand layout
    // further down redirects them, so the order of the calls decides the column in which a field
    // lands.
    QFormLayout *fields = left;
    const auto edit = [&](const QString &xField, const QString &xCaption) {
        return ZtAddFieldRow(fields, new TztDBEdit(tsData), &qryMaster, xField, xCaption, xField);
    };
    const auto company = [&](const QString &xField, const QString &xCaption) {
        TZTBtnEdit *control
            = ZtAddFieldRow(fields, new TZTBtnEdit(tsData), &qryMaster, xField, xCaption, xField);
        control->AMainTable = u"TAXMA"_s;
        control->AItem = u"W03"_s;
        control->setToolTip(u"按[F2]開窗選擇"_s);
        return control;
    };
    WE001 = company(u"WE001"_s, u"總公司統一編號"_s);
    WE002 = company(u"WE002"_s, u"分支機構統一編號"_s);
    auto *type = new TztComboBox(tsData);
    type->MapList = true;
    type->SetItems(InvoiceTracks::InvoiceTypeItems());
    WE003 = ZtAddFieldRow(fields, type, &qryMaster, u"WE003"_s, u"發票類別"_s, u"WE003"_s);
    WE004 = edit(u"WE004"_s, u"發票期別"_s);
    WE005 = edit(u"WE005"_s, u"發票字軌"_s);
    fields = right;
    WE006 = edit(u"WE006"_s, u"總公司發票起號"_s);
    WE007 = edit(u"WE007"_s, u"總公司發票迄號"_s);
    WE007->SetDisplayOnly(true);
    WE009 = edit(u"WE009"_s, u"本組數"_s);
    WE008 = edit(u"WE008"_s, u"使用順序碼"_s);
    WE011 = ZtAddFieldRow(fields, new TZTBtnEdit(tsData), &qryMaster, u"WE011"_s, u"備註"_s, u"WE011"_s);
    WE011->AValueType = vt_PS;
    WE011->setToolTip(u"[F2]片語資料查詢"_s);
    // Both fields stay bound to the query and keep their values. The label has to be hidden
    // separately, and it is found only through the layout that holds the field.
    for (QWidget *hidden : std::initializer_list<QWidget *> { WE002, WE008 }) {
        hidden->hide();
        if (QWidget *label
            = static_cast<QFormLayout *>(hidden == WE002 ? left : right)->labelForField(hidden))
            label->hide();
    }
    Memo1 = new QPlainTextEdit(tsData);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setReadOnly(true);
    Memo1->setPlainText(
        u"存檔時更新: 1.勾銷貨單更新每月發票(TAXMB).只能有一筆 \n2.沒勾銷貨單更新門市發票(POSMD)"_s);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setMaximumHeight(Memo1->fontMetrics().lineSpacing() * 2 + 16);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    columns->addWidget(Memo1, 1, Qt::AlignTop);
    dataLayout()->insertLayout(0, columns);

    // the allocation rows and the application lines on two pages under the header
    pcDetail = new QTabWidget(tsData);
    pcDetail->setObjectName(u"pcDetail"_s);
    auto *details = new QWidget(pcDetail);
    auto *detailLayout = new QVBoxLayout(details);
    auto *detailTools = new QHBoxLayout;
    btnTAXPI89 = new QPushButton(u"跳號資料"_s, details);
    btnTAXPI89->setObjectName(u"btnTAXPI89"_s);
    btnTAXPI89->setToolTip(kPI89Hint);
    btnCalcQty = new QPushButton(u"張數重計"_s, details);
    btnCalcQty->setObjectName(u"btnCalcQty"_s);
    btnCalcQty->setEnabled(false);
    detailTools->addWidget(btnTAXPI89);
    detailTools->addWidget(btnCalcQty);
    detailTools->addStretch();
    detailLayout->addLayout(detailTools);
    // The grid comes from the base form and sits in its layout. It is taken out there before it
    // moves to the first tab page.
    dataLayout()->removeWidget(grdDetail);
    grdDetail->setParent(details);
    detailLayout->addWidget(grdDetail, 1);
    auto *totals = new QHBoxLayout;
    const auto total = [&](const QString &xField, const QString &xCaption) {
        auto *row = new QFormLayout;
        // The totals sit on the detail page but are bound to the header query, so they change
        // whenever the header fields do.
        TztDBEdit *control = ZtAddFieldRow(row, new TztDBEdit(details), &qryMaster, xField, xCaption, xField);
        control->SetDisplayOnly(true);
        totals->addLayout(row);
        return control;
    };
    WE010 = total(u"WE010"_s, u"本組數合計"_s);
    WE010C = total(u"WE010C"_s, u"未分配空白張數"_s);
    WE022 = total(u"WE022"_s, u"申報短少張數"_s);
    WE033 = total(u"WE033"_s, u"平台短少張數"_s);
    totals->addStretch();
    detailLayout->addLayout(totals);
    pcDetail->addTab(details, u"明細"_s);

    auto *body = new QWidget(pcDetail);
    auto *bodyLayout = new QVBoxLayout(body);
    btnExportCSV = new QPushButton(u"匯出CSV"_s, body);
    btnExportCSV->setObjectName(u"btnExportCSV"_s);
    auto *bodyTools = new QHBoxLayout;
    bodyTools->addWidget(btnExportCSV);
    bodyTools->addStretch();
    bodyLayout->addLayout(bodyTools);
    grdBody = new TztDBGrid(body);
    grdBody->setObjectName(u"grdBody"_s);
    grdBody->setDataSet(&qryBody);
    grdBody->setReadOnly(true);
    bodyLayout->addWidget(grdBody, 1);
    pcDetail->addTab(body, u"異常上傳申請"_s);
    dataLayout()->addWidget(pcDetail, 1);

    btnTAXPI02 = AddToolAction(
        u"btnTAXPI02"_s, u"銷貨每月發票"_s, [this] { btnTAXPI02Click(); }, u"每月發票建立作業(TAXPI02)"_s);
    btnPOSPI21 = AddToolAction(
        u"btnPOSPI21"_s, u"門市電子發票"_s, [this] { btnPOSPI21Click(); },
        u"每月門市電子發票建立作業(POSPI21)"_s);
    btnTAXPQ85 = AddToolAction(
        u"btnTAXPQ85"_s, u"配號查詢"_s, [this] { btnTAXPQ85Click(); }, u"電子發票配號查詢(TAXPQ85)"_s);

    connect(btnTAXPI89, &QPushButton::clicked, this, [this] { RunClick([this] { btnTAXPI89Click(); }); });
    connect(btnExportCSV, &QPushButton::clicked, this, [this] { RunClick([this] { btnExportCSVClick(); }); });

    // Makes the lookup handler for one grid. The returned function refers to the data set itself,
    // so each grid searches its own fields, while both share one table of field names and lookup
    // windows.
    const auto lookups = [this](TDataSet &xData) {
        return [this, &xData](const QString &xField, int xKey) {
            static const QHash<QString, std::pair<QString, QString>> windows {
                { u"WF002"_s, { u"TAXMA"_s, u"W03"_s } }, { u"WF012"_s, { u"CMSME"_s, u"W01"_s } },
                { u"WF017"_s, { u"POSMC"_s, u"W01"_s } }, { u"WS006"_s, { u"TAXMA"_s, u"W03"_s } }
            };
            const auto window = windows.constFind(xField);
            TField *field = xData.findField(xField);
            // Columns without an entry in the table and read-only columns ignore the lookup key.
            if (window == windows.cend() || !field || field->readOnly)
                return;
            // F3 is passed on as 114 and every other key as 113.
            LastKey = xKey == Qt::Key_F3 ? 114 : 113;
            F2WinDatas(field, u","_s + xField, window->first, window->second, QVariant(), false, false);
        };
    };
    grdDetail->OnAOpenWinClick = lookups(qryDetail);
    grdBody->OnAOpenWinClick = lookups(qryBody);
}

// Tables and keys are assigned before the base Init runs, while focus, automatic numbering and
// required fields follow only when it succeeds. DetailSeqField names WF006, the serial that
// DefaultDetail has to unlock for a new row.
bool TfrmTAXPI81::Init()
{
    CheckPower = true;
    MasterTable = u"TAXWE"_s;
    MasterKeys = u"WE001,WE003,WE004,WE005"_s;
    DetailTable = u"TAXWF"_s;
    SetDetailKeys(u"WF001,WF003,WF004,WF005,WF006,WF002,WF016"_s);
    DetailSeqField = u"WF006"_s;
    BodyTable = u"TAXWS"_s;
    BodyKeys = u"WS001,WS003,WS004,WS005,WS006,WS007"_s;
    if (!TfrmDouble::Init())
        return false;
    FirstFocus = u"WE001"_s;
    EditFocus = u"WE006"_s;
    SetDetailAutoSeq(true);
    MasterRequired = u"WE006,WE009"_s;
    DetailRequired = u"WF006,WF007,WF009,WF012,WF013,WF016"_s;
    BodyRequired = u"WS006,WS007,WS008,WS009"_s;
    return true;
}

QString TfrmTAXPI81::S(TDataSet &xData, const QString &xName) const
{
    TField *field = xData.findField(xName);
    return field ? plat::trim(field->asString()) : QString();
}

QString TfrmTAXPI81::Caption(TDataSet &xData, const QString &xName) const
{
    TField *field = xData.findField(xName);
    return field ? field->label() : xName;
}

// Never returns. Validators call it to stop the entry: the Abort leaves the validator at once, so
// nothing after the call runs, such as a recalculation with a bad number.
void TfrmTAXPI81::refuse(const QString &xText)
{
    ShowMessage(xText);
    throw plat::Abort();
}

// Attaches the header rules once the query is open and its fields can be found. A wrong business
// number only brings a warning and is kept, whereas the period, track and number rules refuse the
// entry. Fields that are derived or summed are made read-only at the end.
void TfrmTAXPI81::qryMasterAfterOpen()
{
    TfrmDouble::qryMasterAfterOpen();
    TakeControlCaptions(tsData, qryMaster);
    TakeControlCaptions(pcDetail, qryMaster);
    const auto business = [this](TField &f) {
        const QString number = plat::trim(f.asString());
        if (!number.isEmpty() && !CheckBusinessNo(number))
            DSMessage(u"W"_s, u"100021"_s);
    };
    const auto number = [this](TField &f) {
        if (!isWholeNumber(f.asString()))
            refuse(u"須為數字"_s);
    };
    const QList<std::pair<QString, std::function<void(TField &)>>> rules {
        { u"WE001"_s, business },
        { u"WE002"_s, business },
        { u"WE004"_s,
            [this](TField &f) {
                YMFieldValidate(f);
                // Runs after the general year and month check, because a period is named by its
                // even month: month 4 passes and month 3 is refused.
                if (!InvoiceTracks::IsPeriodMonth(plat::trim(f.asString())))
                    refuse(u"須為偶數月"_s);
            } },
        { u"WE005"_s,
            [this](TField &f) {
                const QString track = f.asString();
                // The length is tested first so that the two-character scan stays inside the text.
                // "AB" passes, "A" and "aB" are refused, and characters after the second are not
                // looked at.
                if (track.size() < 2 || !std::all_of(track.begin(), track.begin() + 2, [](QChar c) {
                        return c >= u'A' && c <= u'Z';
                    }))
                    refuse(u"須為大寫英文字母"_s);
            } },
        { u"WE006"_s,
            [this, number](TField &f) {
                // The number test throws on bad text, so DoWE007 only ever starts from a whole
                // number here. Empty text is refused as well.
                number(f);
                DoWE007();
            } },
        { u"WE007"_s, number },
        { u"WE009"_s, [this](TField &) { DoWE007(); } },
    };
    for (const auto &[name, rule] : rules)
        if (TField *field = qryMaster.findField(name))
            field->onValidate = rule;
    if (TField *period = qryMaster.findField(u"WE004"_s)) {
        period->onGetText = [this](TField &f, QString &t, bool d) { YearMonthFieldGetText(f, t, d); };
        period->onSetText = [this](TField &f, const QString &t) { YearMonthFieldSetText(f, t); };
    }
    for (const QString &name : { u"WE007"_s, u"WE010"_s, u"WE010C"_s, u"WE022"_s, u"WE033"_s })
        if (TField *field = qryMaster.findField(name))
            field->readOnly = true;
}

// Prepares the columns and validators of both grids after the base has opened their queries. Each
// part is skipped if its query is not active. A branch row is kept consistent from field to field:
// the branch sets the sequence, the group count sets the last number, and the entered counts lead
// to DoCalcQty.
void TfrmTAXPI81::DoDetailOpen()
{
    TfrmDouble::DoDetailOpen();
    if (qryDetail.active()) {
        QList<std::pair<QString, QString>> columns { { u"WF006"_s, u"序號"_s },
            { u"WF002"_s, u"分支機構統一編號"_s }, { u"WF012"_s, u"部門代號"_s },
            { u"CMSME002"_s, u"部門名稱"_s }, { u"WF016"_s, u"使用順序碼"_s }, { u"WF013"_s, u"分類"_s },
            { u"WF007"_s, u"發票起號"_s }, { u"WF009"_s, u"本組數"_s }, { u"WF008"_s, u"發票迄號"_s },
            { u"WF014"_s, u"跳號"_s }, { u"WF010"_s, u"空白發票起號"_s }, { u"WF011"_s, u"空白發票迄號"_s },
            { u"WF017"_s, u"門市代號"_s }, { u"MC002"_s, u"門市名稱"_s }, { u"WF018"_s, u"單月年月"_s },
            { u"WF019"_s, u"空白張數"_s }, { u"WF020"_s, u"空白跳號張數"_s }, { u"WF021"_s, u"配號張數"_s },
            { u"WF022"_s, u"短少張數"_s }, { u"WF023"_s, u"已開立張數"_s }, { u"WF024"_s, u"作廢張數"_s },
            { u"WF025"_s, u"註銷張數"_s }, { u"WF026"_s, u"跳號張數"_s } };
        // Adds WF027 to WF033 with empty captions after the named columns.
        for (int n = 27; n <= 33; ++n)
            columns.append({ u"WF0"_s + QString::number(n), QString() });
        arrangeColumns(qryDetail, columns);
        // These values are derived, looked up or assigned by the form, so the user can't type over
        // them in the grid.
        for (const QString &name : { u"WF006"_s, u"WF016"_s, u"WF008"_s, u"WF014"_s, u"WF021"_s, u"WF022"_s,
                 u"CMSME002"_s, u"MC002"_s })
            qryDetail.fieldByName(name).readOnly = true;
        mapColumn(qryDetail.findField(u"WF013"_s), { u"Y:銷貨單/應收"_s, u"N:收銀單"_s, u"1:加值中心"_s });
        const auto range = [this](TField &f) { rangeValidate(f); };
        const auto calc = [this](TField &) { DoCalcQty(); };
        const QList<std::pair<QString, std::function<void(TField &)>>> rules {
            { u"WF002"_s,
                [this](TField &f) {
                    const QString number = plat::trim(f.asString());
                    if (number.isEmpty())
                        return;
                    // A wrong number only warns. The branch still gets its next sequence below, so
                    // the two numbers of the key change together.
                    if (!CheckBusinessNo(number))
                        DSMessage(u"W"_s, u"100021"_s);
                    SetFieldInteger(&qryDetail.fieldByName(u"WF016"_s), DoWF016(number));
                } },
            { u"WF007"_s, range },
            { u"WF008"_s, range },
            { u"WF010"_s, range },
            { u"WF011"_s, range },
            { u"WF009"_s,
                [this](TField &f) {
                    // no groups (the new row's zero) leave the last number alone
                    if (f.asInteger() > 0) {
                        // An empty result for a whole first number means that no valid end exists,
                        // and the entry is refused. If the first number itself is not whole, the
                        // empty result is written instead, which clears the old last number.
                        const QString last = InvoiceTracks::GroupEnd(S(qryDetail, u"WF007"_s), f.asInteger());
                        if (last.isEmpty() && isWholeNumber(S(qryDetail, u"WF007"_s)))
                            refuse(u"單身發票起迄不可超出單頭發票起迄範圍!!"_s);
                        SetField(&qryDetail.fieldByName(u"WF008"_s), last, false);
                    }
                    DoCalcQty();
                } },
            { u"WF012"_s, [this](TField &f) { BasCheck(&f, u"CMSME"_s, u"V01"_s, u"CMSME002"_s, u"E"_s); } },
            { u"WF017"_s, [this](TField &f) { BasCheck(&f, u"POSMC"_s, u"V01"_s, u"MC002"_s, u"E"_s); } },
            { u"WF020"_s, calc },
            { u"WF023"_s, calc },
            { u"WF024"_s, calc },
            { u"WF025"_s, calc },
            { u"WF026"_s, calc },
        };
        for (const auto &[name, rule] : rules)
            if (TField *field = qryDetail.findField(name))
                field->onValidate = rule;
        // Sorted by first number, the same order as the query.
        grdDetail->DoSort(u"WF007"_s);
    }
    if (qryBody.active()) {
        arrangeColumns(qryBody,
            { { u"WS012"_s, u"上傳原因"_s }, { u"WS006"_s, u"賣方統一編號"_s }, { u"WS007"_s, u"起號"_s },
                { u"WS008"_s, u"訖號"_s }, { u"WS009"_s, u"張數"_s }, { u"WS010"_s, u"總金額"_s },
                { u"WS011"_s, u"備註"_s } });
        mapColumn(qryBody.findField(u"WS012"_s), { u"0:漏上傳"_s, u"1:重複開立"_s, u"2:資料修正"_s });
        // Either end of an application range recalculates its count. WS009 has no validator here,
        // so this does not run in a circle.
        for (const QString &name : { u"WS007"_s, u"WS008"_s })
            qryBody.fieldByName(name).onValidate = [this](TField &) { doWS009(); };
    }
}

// A number of a row: whole, and within the head office's range.
void TfrmTAXPI81::rangeValidate(TField &Sender)
{
    // Empty text is accepted, since a row may have no blank range. With a header range of 100 to
    // 149, both ends pass while 99 and 150 are refused. The counts are recalculated only after the
    // number has passed, because both refusals throw.
    const QString value = plat::trim(Sender.asString());
    if (value.isEmpty())
        return;
    if (!isWholeNumber(value))
        refuse(u"須為數字"_s);
    const qint64 number = value.toLongLong();
    const qint64 first = S(qryMaster, u"WE006"_s).toLongLong();
    const qint64 last = S(qryMaster, u"WE007"_s).toLongLong();
    if (number < first || number > last)
        refuse(u"單身發票起迄不可超出單頭發票起迄範圍!!"_s);
    DoCalcQty();
}

// Derives the header's last number from its first number and group count, and runs when either
// changes. If no end can be worked out, for instance while one of the two is still missing, the
// earlier value stays.
void TfrmTAXPI81::DoWE007()
{
    const QString last
        = InvoiceTracks::GroupEnd(S(qryMaster, u"WE006"_s), qryMaster.fieldByName(u"WE009"_s).asInteger());
    if (!last.isEmpty())
        SetField(&qryMaster.fieldByName(u"WE007"_s), last, false);
}

QList<BranchAllocation::Range> TfrmTAXPI81::ranges(bool xOthers)
{
    // Collects the branch rows from the clone rather than from qryDetail, so the user's current
    // row and any pending edit are not disturbed. With xOthers set, the row being edited is left
    // out; otherwise it would be compared with its own stored values. In an insert nothing is left
    // out.
    QList<BranchAllocation::Range> rows;
    // the row in edit still holds its stored values on the second cursor
    const plat::db::Bookmark own
        = xOthers && qryDetail.state() == plat::db::DataSetState::Edit ? qryDetail.bookmark() : -1;
    // Without a clone the list is empty, which callers can't tell from a detail without rows.
    if (!CopyDetailToClone())
        return rows;
    for (Body1Clone.first(); !Body1Clone.eof(); Body1Clone.next())
        if (own < 0 || Body1Clone.bookmark() != own)
            rows.append({ plat::trim(Body1Clone.fieldByName(u"WF002"_s).asString()),
                plat::trim(Body1Clone.fieldByName(u"WF006"_s).asString()),
                Body1Clone.fieldByName(u"WF016"_s).asInteger(),
                plat::trim(Body1Clone.fieldByName(u"WF007"_s).asString()),
                plat::trim(Body1Clone.fieldByName(u"WF008"_s).asString()) });
    return rows;
}

// Takes all rows, including the stored version of one in edit, and leaves the choice of the next
// sequence for this branch to NextSequence. The result goes into WF016, which is part of the
// detail key.
int TfrmTAXPI81::DoWF016(const QString &xBranch)
{
    return BranchAllocation::NextSequence(xBranch, ranges());
}

// The count is always derived from the two ends, so a typed value is replaced as soon as either
// end changes.
void TfrmTAXPI81::doWS009()
{
    qryBody.fieldByName(u"WS009"_s)
        .setAsInteger(BranchAllocation::RangeCount(S(qryBody, u"WS007"_s), S(qryBody, u"WS008"_s)));
}

// Recalculates the three derived counts of the current branch row from its group count, its blank
// range and five entered counts. The validators of those inputs call it. The derived fields have
// no validators here, so writing them does not start another round.
void TfrmTAXPI81::DoCalcQty()
{
    if (!qryDetail.active() || qryDetail.isEmpty())
        return;
    // The order of these five fields matters, as CalcQty receives plain values without names.
    QList<QVariant> others;
    for (const QString &name : { u"WF020"_s, u"WF023"_s, u"WF024"_s, u"WF025"_s, u"WF026"_s })
        others << qryDetail.fieldByName(name).value();
    const BranchAllocation::Counts counts
        = BranchAllocation::CalcQty(qryDetail.fieldByName(u"WF009"_s).value(), S(qryDetail, u"WF010"_s),
            S(qryDetail, u"WF011"_s), others);
    // Writes only a real change, so a recalculation with the same result leaves the row untouched.
    // A null field is still written, because null read as an integer could look equal to a
    // calculated 0.
    const auto put = [this](const QString &xName, int xValue) {
        TField &field = qryDetail.fieldByName(xName);
        if (field.isNull() || field.asInteger() != xValue)
            SetFieldInteger(&field, xValue);
    };
    put(u"WF019"_s, counts.wf019);
    put(u"WF021"_s, counts.wf021);
    put(u"WF022"_s, counts.wf022);
}

// Returns true when the given range is free. The row is compared with the others only, so an edit
// that keeps its own numbers does not collide with itself. The kind of overlap is shown here, and
// the caller decides whether to stop.
bool TfrmTAXPI81::CheckDuplicate007008(
    const QString &xWF002, const QString &xWF006, int xWF016, const QString &xWF007, const QString &xWF008)
{
    const BranchAllocation::Overlap overlap
        = BranchAllocation::CheckDuplicate007008(ranges(true), { xWF002, xWF006, xWF016, xWF007, xWF008 });
    if (overlap == BranchAllocation::Overlap::None)
        return true;
    ShowMessage(BranchAllocation::OverlapText(overlap));
    return false;
}

// Gate before a row is posted: false keeps it from being saved. The base checks come first and end
// the method when they fail. The header and the branch rows then have separate rules, and the
// header returns before any detail rule is reached.
bool TfrmTAXPI81::CheckDataSet(TDataSet *xDataSet)
{
    if (!TfrmDouble::CheckDataSet(xDataSet))
        return false;
    if (xDataSet == &qryMaster) {
        // Only a new header is looked up, since an edited one already exists under its key. The
        // captions are collected in the same loop as the values, so the message lists the fields
        // in the order of the lookup.
        if (qryMaster.state() == plat::db::DataSetState::Insert) {
            QVariantList keys;
            QStringList captions;
            for (const QString &name :
                { u"WE001"_s, u"WE002"_s, u"WE003"_s, u"WE004"_s, u"WE005"_s, u"WE008"_s }) {
                keys << qryMaster.fieldByName(name).value();
                captions << Caption(qryMaster, name);
            }
            if (AdvCheck(&qryMaster.fieldByName(u"WE001"_s), u"TAXWE"_s, u"V01"_s, QString(), keys, QString(),
                    true)) {
                DSMessage(u"E"_s, u"000002"_s, { captions.join(u'-') });
                return false;
            }
        }
        // The numbers are compared as text, which gives the numeric order when both have the same
        // length. Equal numbers pass.
        if (S(qryMaster, u"WE006"_s) > S(qryMaster, u"WE007"_s)) {
            DSMessage(
                u"E"_s, u"100082"_s, { Caption(qryMaster, u"WE007"_s), Caption(qryMaster, u"WE006"_s) });
            return false;
        }
        return true;
    }
    // An allocation without rows is valid, so the header can be saved before any branch is added.
    if (!qryDetail.active() || qryDetail.isEmpty())
        return true;
    const QString kind = S(qryDetail, u"WF013"_s);
    // A row of kind N, used for sales receipts, needs both a department and a store. Other kinds
    // may leave them empty. The first missing one is named and ends the check.
    for (const QString &name : { u"WF012"_s, u"WF017"_s })
        if (kind == u"N" && S(qryDetail, name).isEmpty()) {
            DSMessage(u"E"_s, u"000003"_s, { Caption(qryDetail, name) });
            return false;
        }
    // Applies only to databases whose name contains this text: department X01 may not use kind N
    // there. Elsewhere the combination passes.
    if (dm->DBName.contains(u"PLV"_s) && S(qryDetail, u"WF012"_s) == u"X01" && kind == u"N") {
        ShowMessage(u"提示: 網購 銷貨單使用 需打勾!"_s);
        return false;
    }
    // Comes last, when the other fields of the row have passed. The helper has already shown which
    // overlap it found, and this adds the general error.
    if (!CheckDuplicate007008(S(qryDetail, u"WF002"_s), S(qryDetail, u"WF006"_s),
            qryDetail.fieldByName(u"WF016"_s).asInteger(), S(qryDetail, u"WF007"_s),
            S(qryDetail, u"WF008"_s))) {
        ShowMessage(u"錯誤: 發票起迄號碼有重疊!"_s);
        return false;
    }
    return true;
}

void TfrmTAXPI81::DefaultMaster()
{
    TfrmDouble::DefaultMaster();
    const QVariant answer = GetCounter(
        u"SimpleSQL"_s, QVariantList { u"SELECT ML007 FROM CMSML WHERE 1=1 "_s, u"ML007"_s, dm->DBName });
    // The answer may be a list of rows or a flat list of values. Both [[A]] and [A] give A as the
    // company number. Any other shape, or an empty list, leaves WE001 as the base set it.
    if (answer.typeId() == QMetaType::QVariantList && !answer.toList().isEmpty()) {
        const QVariant first = answer.toList().first();
        const QVariant value = first.typeId() == QMetaType::QVariantList ? first.toList().value(0) : first;
        qryMaster.fieldByName(u"WE001"_s).setAsString(plat::trim(value.toString()));
    }
    // Matches the code used for new company ranges in TAXPI02, so a fresh allocation and a fresh
    // range have the same invoice type.
    qryMaster.fieldByName(u"WE003"_s).setAsString(u"7"_s);
}

void TfrmTAXPI81::SetToolBar()
{
    TfrmDouble::SetToolBar();
    // Export is offered only while the OK button is disabled. The pointer is tested because the
    // button is created by this class and not by the base.
    if (btnExportCSV)
        btnExportCSV->setEnabled(!btnOk->isEnabled());
}

// Saves first and then lets the data module update the dependent tables for this company, type,
// period and track. The number check runs after that update. When it fails, the form goes back
// into edit mode, but the result is still true because the save itself has been done.
bool TfrmTAXPI81::DoMyOk()
{
    if (!TfrmDouble::DoMyOk())
        return false;
    dm->DefaultTAXMB_POSMD(S(qryMaster, u"WE001"_s), S(qryMaster, u"WE003"_s), S(qryMaster, u"WE004"_s),
        S(qryMaster, u"WE005"_s));
    QString report;
    if (!dm->CheckEINVNumber(S(qryMaster, u"WE004"_s), report)) {
        // The check can fail without a text; the form then returns to edit mode without a message.
        if (!report.isEmpty())
            ShowMessage(report);
        DoMyEdit();
    }
    return true;
}

// Adds up the groups of all branch rows into the header's WE010. WE010C is calculated from that
// field, so the number of free invoices follows from this sum. An empty answer counts as 0.
void TfrmTAXPI81::OnBodySumTotal()
{
    TfrmDouble::OnBodySumTotal();
    QVariantList sums;
    SumBodyValuesMF({ u"WF009"_s }, { -1 }, { QString() }, sums);
    SetFieldInteger(&qryMaster.fieldByName(u"WE010"_s), sums.value(0).toInt());
}

void TfrmTAXPI81::DefaultDetail()
{
    {
        // the serial is read-only in the grid, written here
        TField &serial = qryDetail.fieldByName(u"WF006"_s);
        // Unlocks the serial only for the base defaults. The guard restores the earlier state on
        // every way out, including an exception.
        const bool readOnly = std::exchange(serial.readOnly, false);
        const auto restore = qScopeGuard([&] { serial.readOnly = readOnly; });
        TfrmDouble::DefaultDetail();
    }
    // The first kind of a new row depends on the installation: three sites start with Y, one with
    // N, and the rest keep what the base defaults gave.
    const QString site = Glb->CustomID;
    if (site == u"TORWAND" || site == u"TEMBRI" || site == u"PLV")
        qryDetail.fieldByName(u"WF013"_s).setAsString(u"Y"_s);
    else if (site == u"OXAR")
        qryDetail.fieldByName(u"WF013"_s).setAsString(u"N"_s);
    SetField(&qryDetail.fieldByName(u"WF014"_s), u"N"_s, false);
    // The rows are read just before the first number is proposed, so the proposal takes account of
    // the ranges already given out, starting from the header's first number.
    QList<BranchAllocation::Range> rows = ranges();
    SetField(&qryDetail.fieldByName(u"WF007"_s),
        BranchAllocation::ProposedFirst(S(qryMaster, u"WE006"_s), rows), false);
}

void TfrmTAXPI81::DefaultBody()
{
    TfrmDouble::DefaultBody();
    // New application lines begin with reason 1, shown as "1:重複開立" by the column mapping in
    // DoDetailOpen.
    qryBody.fieldByName(u"WS012"_s).setAsString(u"1"_s);
}

// A new header must be stored before branch rows can hang on it. The form therefore saves on
// entering the grid and returns to edit mode, so that the user can go on. A failed save returns
// false and stops the entry.
bool TfrmTAXPI81::grdDetailEnter()
{
    if (qryMaster.state() == plat::db::DataSetState::Insert) {
        ShowMessage(u"需先存檔才能繼續改單身.[確定]後存檔.."_s);
        if (!DoMyOk())
            return false;
        DoMyEdit();
    }
    return TfrmDouble::grdDetailEnter();
}

// ----- buttons

void TfrmTAXPI81::btnTAXPI02Click()
{
    // Finds the company ranges whose span of months contains this period. For a period ending in
    // month 4, a range from month 3 to month 4 is listed, and one from month 5 to month 6 is not.
    const QString period = QuotedStr(S(qryMaster, u"WE004"_s));
    CallWorkBrowse(u"TAXPI02"_s, u"每月發票建立作業(TAXPI02)"_s,
        u" MB002<="_s + period + u" AND MB003>="_s + period, true);
}

void TfrmTAXPI81::btnPOSPI21Click()
{
    // Same test on the store ranges, with MD003 as the start and MD005 as the end of the span.
    const QString period = QuotedStr(S(qryMaster, u"WE004"_s));
    CallWorkBrowse(u"POSPI21"_s, u"每月門市電子發票建立作業(POSPI21)"_s,
        u" MD003<="_s + period + u" AND MD005>="_s + period, true);
}

void TfrmTAXPI81::btnTAXPQ85Click()
{
    CallWorkBrowse(u"TAXPQ85"_s, u"電子發票配號查詢(TAXPQ85)"_s, QString(), false);
}

void TfrmTAXPI81::btnTAXPI89Click()
{
    // Both choices below take their values from the current branch row, so there must be one.
    if (!qryDetail.active() || qryDetail.isEmpty())
        return;
    const int answer = ExecuteSelectDlg(kPI89Hint, u"操作方式:"_s, u"1:查詢 \r2:新增"_s, 1);
    if (answer == 1) {
        // Looks for rows marked Y that share the six identifying fields of the current row. These
        // are the ones the detail query leaves out.
        QString where = u" WF014='Y'"_s;
        for (const QString &name : { u"WF001"_s, u"WF002"_s, u"WF003"_s, u"WF004"_s, u"WF005"_s, u"WF016"_s })
            where += u" AND "_s + name + u'=' + QuotedStr(S(qryDetail, name));
        CallWorkBrowse(u"TAXPI89"_s, kPI89Hint, where, true);
    } else if (answer == 2) {
        // Passes the current row on as the starting values of a new record, written as name=value
        // pairs joined by "||". Any other answer, such as closing the dialog, does nothing.
        QStringList values;
        for (const QString &name : { u"WF001"_s, u"WF002"_s, u"WF003"_s, u"WF004"_s, u"WF005"_s, u"WF007"_s,
                 u"WF008"_s, u"WF009"_s, u"WF012"_s, u"WF013"_s, u"WF016"_s, u"WF017"_s })
            values << name + u'=' + qryDetail.fieldByName(name).asString();
        CallWorkInsert(u"TAXPI89"_s, kPI89Hint, values.join(u"||"_s), true);
    }
}

// Writes the application lines of the current header to a file of the user's choice and then opens
// it. The proposed name joins period and track, for example "period-AB.CSV". An empty choice
// cancels before anything is read.
void TfrmTAXPI81::btnExportCSVClick()
{
    const QString proposed = plat::paths::toLocal(plat::paths::withSlash(Glb->MyDataPath)
        + S(qryMaster, u"WE004"_s) + u'-' + S(qryMaster, u"WE005"_s) + u".CSV"_s);
    const QString file = plat::ui().chooseSaveFile(u"匯出CSV"_s, proposed, u"CSV|*.CSV"_s);
    if (file.isEmpty())
        return;
    QStringList lines;
    if (qryBody.active()) {
        // The loop moves the grid's own cursor, so the row is remembered and restored afterwards.
        const plat::db::Bookmark mark = qryBody.bookmark();
        for (qryBody.first(); !qryBody.eof(); qryBody.next())
            lines << BranchAllocation::CsvLine(S(qryBody, u"WS012"_s), S(qryBody, u"WS004"_s),
                S(qryBody, u"WS006"_s), S(qryBody, u"WS005"_s), S(qryBody, u"WS007"_s),
                S(qryBody, u"WS008"_s), qryBody.fieldByName(u"WS009"_s).value());
        qryBody.gotoBookmark(mark);
    }
    QByteArray bytes;
    // Each line ends with CR and LF, the last one included, and the text is UTF-8 without a byte
    // order mark. Without application lines the file is written empty.
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    // Written whole, as every file the program rewrites: a file of the group stays the group's.
    QString error;
    // A failed write raises an error with the file name and the reason, so the file is not opened
    // afterwards.
    if (!plat::saveFileAtomically(file, bytes, error))
        throw plat::Error(u"無法寫入檔案:"_s + file + u' ' + error);
    // Failing to open the file is only reported, because the export itself is already complete.
    if (!plat::shell().open(file, {}, error) && !error.isEmpty())
        ShowMessage(error);
}

QN_REGISTER_FORM(TfrmTAXPI81)

#include "moc_TAXPI81.cpp"
