/*
 * Turns a page of condition controls into a where text and runs it with a stored statement chosen
 * by cboKind. DoMyQuery reads the statement with dm->GetMySQL, has TurnkeyQueries::DataWhere
 * extend its where text from Conditions(), and places the outcome in qryResult. The captions read
 * in the same step wait in SQLDisplay until qryResultAfterOpen puts them on the result. Test mode
 * is separate: it only changes how the result grid and its updates behave.
 */
#include "exchange/forms/TAXPQ80.h"

#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "data/dmBase.h"
#include "exchange/TurnkeyQueries.h"
#include "exchange/forms/TurnkeyControls.h"
#include "forms/FormRegistry.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QFormLayout>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using namespace turnkeyforms;

TfrmTAXPQ80::TfrmTAXPQ80(QWidget *parent, TdmBase *xDm) : TfrmBaseQry(parent, xDm)
{
    setWindowTitle(u"TURNKEY資料查詢(TAXPQ80)"_s);
    auto *fields = new QFormLayout;
    cboKind = choice(fields, ts01, u"cboKind"_s, u"訊息類型"_s, TurnkeyQueries::DataKindTexts());
    edWC067 = ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), u"批次號"_s, u"edWC067"_s);
    edWC067->SetCaption(u"批次號"_s);
    edWC067->OnAOpenWinClick = [this](QWidget *, QLineEdit *) { edWC067AOpenWinClick(); };
    cboStatus = choice(fields, ts01, u"cboStatus"_s, u"TURNKEY狀態"_s, TurnkeyQueries::DataStatusChoices());
    cboWC090 = choice(fields, ts01, u"cboWC090"_s, u"傳送或接收"_s, TurnkeyQueries::DirectionChoices());
    rgWC003 = range(ts01, u"rgWC003"_s, u"申報年月"_s, vt_YYMM);
    rgWC001 = range(ts01, u"rgWC001"_s, u"發票號碼"_s, vt_String);
    rgWC001->AMainTable = u"TAXWC"_s;
    rgWC001->AItem = u"W01"_s;
    rgWC004 = range(ts01, u"rgWC004"_s, u"發票開立日期"_s, vt_Date);
    rgCreateDate = range(ts01, u"rgCreateDate"_s, u"產生日期"_s, vt_Date);
    msWC001 = valueList(ts01, u"msWC001"_s, u"發票號碼"_s, u"TAXWC"_s, u"W01"_s);
    msWC006 = valueList(ts01, u"msWC006"_s, u"賣方/送方統編"_s, u"TAXMA"_s, u"W03"_s);
    msWC005 = valueList(ts01, u"msWC005"_s, u"買方/收方統編"_s, QString(), QString());
    // The buyers are typed, one value at a time.
    msWC005->OnAOpenWinClick = [this](QListWidget *list) {
        // The input is trimmed before it is added, so " 123 " is listed as "123"; a blank input,
        // or a false return from input(), leaves the list as it was.
        QString value;
        if (plat::messages().input(msWC005->GetCaption(), msWC005->GetCaption(), value)
            && !value.trimmed().isEmpty())
            list->addItem(value.trimmed());
    };
    msSTATUS = valueList(ts01, u"msSTATUS"_s, u"TURNKEY狀態"_s, u"TAXPQ81"_s, u"W01"_s);
    chkNotConfirm = new TztCheckBox(u"TURNKEY狀態 不是確認的"_s, ts01);
    chkNotConfirm->setObjectName(u"chkNotConfirm"_s);

    QVBoxLayout *layout = conditionLayout();
    layout->addLayout(fields);
    for (QWidget *control : std::initializer_list<QWidget *> {
             rgWC003, rgWC001, rgWC004, rgCreateDate, msWC001, msWC006, msWC005, msSTATUS, chkNotConfirm })
        layout->addWidget(control);

    mnuTestMode = mnuTools->addAction(u"測試模式"_s);
    mnuTestMode->setObjectName(u"mnuTestMode"_s);
    connect(mnuTestMode, &QAction::triggered, this, [this] { mnuTestModeClick(); });
}

// A plain snapshot of the controls without any checking; DataWhere decides what is acceptable. The
// kind goes over as an index, status and direction as their shown text, and a range as the texts
// of its two ends.
TurnkeyDataConditions TfrmTAXPQ80::Conditions() const
{
    TurnkeyDataConditions c;
    c.kind = cboKind->ItemIndex();
    c.batch = edWC067->text();
    c.period = { rgWC003->edA->text(), rgWC003->edB->text() };
    c.number = { rgWC001->edA->text(), rgWC001->edB->text() };
    c.invoiceDate = { rgWC004->edA->text(), rgWC004->edB->text() };
    c.numbers = msWC001->Values();
    c.status = cboStatus->DisplayText();
    c.sellers = msWC006->Values();
    c.buyers = msWC005->Values();
    c.direction = cboWC090->DisplayText();
    c.statuses = msSTATUS->Values();
    c.createDate = { rgCreateDate->edA->text(), rgCreateDate->edB->text() };
    c.notConfirm = chkNotConfirm->isChecked();
    return c;
}

void TfrmTAXPQ80::refuse(const TurnkeyRefusal &xRefusal)
{
    // The qualification is needed: inside the class a bare refuse finds this member, which hides
    // the namespace function and takes only one argument.
    turnkeyforms::refuse(this, xRefusal);
}

bool TfrmTAXPQ80::DoMyQuery()
{
    // When the base refuses the query, the texts of the previous run stay untouched.
    if (!TfrmBaseQry::DoMyQuery())
        return false;
    QString ps, map;
    // Emptied first so that nothing of the previous entry's statement is carried into the call.
    SQLSelect.clear();
    SQLWhere.clear();
    dm->GetMySQL(u"TAXPQ80"_s, TurnkeyQueries::DataItem(cboKind->ItemIndex()), SQLSelect, SQLReturn, SQLWhere,
        SQLOrder, ps, SQLDisplay, map);
    // The conditions are added to a copy, so SQLWhere keeps the text as it was read.
    QString where = SQLWhere;
    TurnkeyRefusal refusal;
    // refuse does not return, so the statement below is only built from conditions that DataWhere
    // accepted.
    if (!TurnkeyQueries::DataWhere(Conditions(), where, refusal))
        refuse(refusal);
    // PrepareSQL has to come first: PlaceWhere works on the text it leaves in qryResult, not on
    // SQLSelect.
    PrepareSQL(&qryResult, SQLSelect);
    qryResult.setSQL(TurnkeyQueries::PlaceWhere(qryResult.sqlText(), where));
    return true;
}

void TfrmTAXPQ80::edWC067AOpenWinClick()
{
    // The lookup starts from the present text and is limited to the message type of the entry
    // chosen at that moment. The edit changes only when the lookup returns true.
    QString text = edWC067->text();
    const QString type = TurnkeyQueries::DataMessageType(cboKind->ItemIndex());
    if (ZtStandardLookup(vt_String, u"TAXWC"_s, u"W03"_s, QVariantList { type }, 1, text))
        edWC067->setText(text);
}

void TfrmTAXPQ80::mnuTestModeClick()
{
    // Nothing in this method switches the mode off; a second click just sets the same values
    // again.
    TestMode = true;
    // Each posted row is written at once.
    qryResult.cachedUpdates = false;
    grdResult->setReadOnly(false);
}

void TfrmTAXPQ80::qryResultAfterOpen()
{
    TfrmBaseQry::qryResultAfterOpen();
    SetMyDisplayLabel(&qryResult, SQLDisplay); // the stored query's captions
}

QN_REGISTER_FORM(TfrmTAXPQ80)

#include "moc_TAXPQ80.cpp"
