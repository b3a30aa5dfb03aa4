/*
 * Queries one of two logs and shows the details of the current result row in a second grid. The
 * choice in cboLOG_TYPE decides which controls are visible and which pair of stored statements
 * DoMyQuery reads. DoMyQuery prepares the detail statement before the main one, since opening or
 * scrolling the result runs it through qryResultAfterScroll. That handler reads SEQNO and SUBSEQNO
 * of the current row and passes them as the detail parameters.
 */
#include "exchange/forms/TAXPQ81.h"

#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/RangeControls.h"
#include "data/dmBase.h"
#include "exchange/TurnkeyQueries.h"
#include "exchange/forms/TurnkeyControls.h"
#include "forms/FormRegistry.h"

#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using namespace turnkeyforms;

TfrmTAXPQ81::TfrmTAXPQ81(QWidget *parent, TdmBase *xDm) : TfrmBaseQry(parent, xDm)
{
    setWindowTitle(u"TURNKEY LOG查詢(TAXPQ81)"_s);
    qryDetail.name = u"qryDetail"_s;
    // qryDetail is this form's own member, so its connection is set here by hand.
    qryDetail.connection = &connMaster;

    auto *fields = new QFormLayout;
    cboLOG_TYPE = choice(fields, ts01, u"cboLOG_TYPE"_s, u"LOG類別"_s, TurnkeyQueries::LogTypeChoices());
    cboKind = choice(fields, ts01, u"cboKind"_s, u"訊息類型"_s, TurnkeyQueries::LogKindTexts());
    cboStatus = choice(fields, ts01, u"cboStatus"_s, u"TURNKEY狀態"_s, TurnkeyQueries::LogStatusChoices());
    cboPROCESS = choice(fields, ts01, u"cboPROCESS"_s, u"PROCESS類別"_s, TurnkeyQueries::ProcessChoices());
    cboIN_OUT_BOUND
        = choice(fields, ts01, u"cboIN_OUT_BOUND"_s, u"傳送或接收"_s, TurnkeyQueries::DirectionChoices());
    rgMessageDate = range(ts01, u"rgMessageDate"_s, u"事件/訊息日期"_s, vt_Date);
    rgMessageDate->SetARequired(true);
    rgMessageTime = range(ts01, u"rgMessageTime"_s, u"事件/訊息時間"_s, vt_Time);
    rgWC001 = range(ts01, u"rgWC001"_s, u"發票號碼"_s, vt_String);
    rgWC001->AMainTable = u"TAXWC"_s;
    rgWC001->AItem = u"W01"_s;
    rgWC004 = range(ts01, u"rgWC004"_s, u"發票日期"_s, vt_Date);
    msWC001 = valueList(ts01, u"msWC001"_s, u"發票號碼"_s, u"TAXWC"_s, u"W01"_s);
    msWC006 = valueList(ts01, u"msWC006"_s, u"賣方/送方統編"_s, u"TAXWC"_s, u"W04"_s);
    msWC005 = valueList(ts01, u"msWC005"_s, u"買方/收方統編"_s, u"TAXWC"_s, u"W05"_s);
    msSTATUS = valueList(ts01, u"msSTATUS"_s, u"TURNKEY狀態"_s, u"TAXPQ81"_s, u"W01"_s);

    QVBoxLayout *layout = conditionLayout();
    layout->addLayout(fields);
    for (QWidget *control : std::initializer_list<QWidget *> {
             rgMessageDate, rgMessageTime, rgWC001, rgWC004, msWC001, msWC006, msWC005, msSTATUS })
        layout->addWidget(control);
    // Connected after the choices are filled, so filling them does not call SetLOG_TYPE; the call
    // at the end of the constructor sets the first state.
    connect(cboLOG_TYPE, &QComboBox::currentIndexChanged, this, [this] { SetLOG_TYPE(); });

    // The details of the current row below the result.
    grdDetail = new TztDBGrid(tsResult);
    grdDetail->setObjectName(u"grdDetail"_s);
    grdDetail->setReadOnly(true);
    if (auto *page = qobject_cast<QVBoxLayout *>(tsResult->layout()))
        page->addWidget(grdDetail, 1);
    grdDetail->setDataSet(&qryDetail);
    // Set only after grdDetail exists, because the handler refreshes that grid's model.
    qryResult.afterScroll = [this](TDataSet &) { qryResultAfterScroll(); };
    SetLOG_TYPE();
}

TfrmTAXPQ81::~TfrmTAXPQ81()
{
    // Members of this class are destroyed before the base class parts. Without these two lines a
    // late scroll of qryResult, or the grid itself, could still reach qryDetail after it is gone.
    qryResult.afterScroll = nullptr;
    grdDetail->setDataSet(nullptr);
}

bool TfrmTAXPQ81::Init()
{
    if (!TfrmBaseQry::Init())
        return false;
    // Both ends get the same day, so the required date range is filled from the start and covers
    // one day.
    const QString today = ZtShownValue(vt_Date, dm->GetNowDate());
    rgMessageDate->edA->setText(today);
    rgMessageDate->edB->setText(today);
    cboLOG_TYPE->SetItemIndex(0);
    // currentIndexChanged is emitted only when the index changes, so the visibility is also set
    // directly in case entry 0 was already chosen.
    SetLOG_TYPE();
    return true;
}

bool TfrmTAXPQ81::MessageLog() const
{
    // Index 1 is the message log; any other index counts as the event log.
    return cboLOG_TYPE->ItemIndex() == 1;
}

QString TfrmTAXPQ81::GetKind() const
{
    return TurnkeyQueries::LogMessageType(cboKind->ItemIndex());
}

// Controls not named here, such as cboPROCESS, msSTATUS and rgMessageTime, stay visible for both
// logs. A combo box's caption is a separate label and has to be hidden with it, if there is one.
void TfrmTAXPQ81::SetLOG_TYPE()
{
    const bool message = MessageLog();
    for (TztComboBox *box : { cboKind, cboStatus, cboIN_OUT_BOUND }) {
        box->setVisible(message);
        if (box->captionLabel())
            box->captionLabel()->setVisible(message);
    }
    for (QWidget *control : std::initializer_list<QWidget *> { rgWC001, msWC001, rgWC004, msWC005, msWC006 })
        control->setVisible(message);
}

// Hidden controls are read too and keep their values when the log type changes; messageLog tells
// LogWhere which log the conditions are for.
TurnkeyLogConditions TfrmTAXPQ81::Conditions() const
{
    TurnkeyLogConditions c;
    c.messageLog = MessageLog();
    c.date = { rgMessageDate->edA->text(), rgMessageDate->edB->text() };
    c.time = { rgMessageTime->edA->text(), rgMessageTime->edB->text() };
    c.kind = cboKind->ItemIndex();
    c.number = { rgWC001->edA->text(), rgWC001->edB->text() };
    c.numbers = msWC001->Values();
    c.invoiceDate = { rgWC004->edA->text(), rgWC004->edB->text() };
    c.sellers = msWC006->Values();
    c.buyers = msWC005->Values();
    c.statuses = msSTATUS->Values();
    c.status = cboStatus->DisplayText();
    c.process = cboPROCESS->DisplayText();
    c.direction = cboIN_OUT_BOUND->DisplayText();
    return c;
}

void TfrmTAXPQ81::refuse(const TurnkeyRefusal &xRefusal)
{
    turnkeyforms::refuse(this, xRefusal);
}

bool TfrmTAXPQ81::DoMyQuery()
{
    if (!TfrmBaseQry::DoMyQuery())
        return false;
    // Read once, so the detail and main statements belong to the same log: index 1 gives "V12" and
    // "V02", any other index "V11" and "V01".
    const bool message = MessageLog();
    QString select, returns, where, order, ps, map;
    QString detail;
    DetailDisplay.clear();
    dm->GetMySQL(
        u"TAXPQ81"_s, message ? u"V12"_s : u"V11"_s, detail, returns, where, order, ps, DetailDisplay, map);
    // Only prepared here; it runs when a result row becomes current.
    PrepareSQL(&qryDetail, detail);
    grdDetail->datasetModel()->refresh();
    where.clear();
    MainDisplay.clear();
    // The scratch strings are shared with the detail call. where was emptied above so that the
    // detail statement's conditions do not end up in the main list, as LogWhere goes on from this
    // text.
    dm->GetMySQL(
        u"TAXPQ81"_s, message ? u"V02"_s : u"V01"_s, select, returns, where, order, ps, MainDisplay, map);
    TurnkeyRefusal refusal;
    // refuse does not return, so a refused condition leaves qryResult with its earlier statement,
    // while qryDetail already holds the new one.
    if (!TurnkeyQueries::LogWhere(Conditions(), where, refusal))
        refuse(refusal);
    PrepareSQL(&qryResult, select);
    qryResult.setSQL(TurnkeyQueries::PlaceWhere(qryResult.sqlText(), where));
    return true;
}

void TfrmTAXPQ81::qryResultAfterOpen()
{
    TfrmBaseQry::qryResultAfterOpen();
    SetMyDisplayLabel(&qryResult, MainDisplay); // the stored query's captions
    // No row: no details.
    if (qryResult.isEmpty())
        qryResultAfterScroll();
}

void TfrmTAXPQ81::qryResultAfterScroll()
{
    // Closed before anything is tested, so the previous row's details are gone even when the
    // conditions below fail.
    qryDetail.close();
    const TField *seqNo = qryResult.active() ? qryResult.findField(u"SEQNO"_s) : nullptr;
    const TField *subSeqNo = qryResult.active() ? qryResult.findField(u"SUBSEQNO"_s) : nullptr;
    // The order of the tests matters: both fields are known to exist before they are read. The
    // values are passed as SEQNO, then SUBSEQNO, and the detail statement must take its parameters
    // in that order.
    if (seqNo && subSeqNo && !qryResult.isEmpty() && !qryDetail.sqlText().trimmed().isEmpty()
        && RunSQL(&qryDetail, QVariantList { seqNo->asString(), subSeqNo->asString() }, 0, false))
        SetMyDisplayLabel(&qryDetail, DetailDisplay);
    // Refreshed on both paths, so the grid also follows when the details stay closed.
    grdDetail->datasetModel()->refresh();
}

QN_REGISTER_FORM(TfrmTAXPQ81)

#include "moc_TAXPQ81.cpp"
