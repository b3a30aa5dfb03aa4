// The e-invoice sales slip offscreen: the carrier check, the issue stamp, the
// control enabling, the coupled void flags, the void button's states, the slip
// void that waits for the invoice's, the save check, the detail dialog, the
// slip type's invoice date, the jumps by invoice number and the programs built
// on the form.
#include "SalesForms.h"

#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/EditControls.h"
#include "core/CallWork.h"
#include "core/NowTexts.h"
#include "forms/BrowseTyping.h"
#include "forms/FormRegistry.h"
#include "forms/LayoutFaults.h"
#include "forms/MainFormDispatch.h"
#include "sales/forms/COPPI80.h"
#include "sales/forms/COPPI80DF.h"
#include "sales/forms/TAXPI85.h"
#include "sales/forms/TAXPI88.h"
#include "sales/forms/TAXPI90.h"
#include "support/OnScreenDialogs.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace qntest;

namespace {

// The main window as far as the jumps need it: the call record each program is opened with.
class CallRecordingMain : public QObject, public MainFormDispatch {
public:
    // Copies the program id and the condition out of the shared CallWork at the moment of the
    // call, and returns true so that the caller takes the program as opened.
    bool MyShowChild(const QString &xCaption, bool) override
    {
        (void)xCaption;
        calls << std::pair { CallWork->prId, CallWork->sqlWhere };
        return true;
    }
    // One pair per call in call order: the program id, then the where text.
    QList<std::pair<QString, QString>> calls;
};

// Fixture for the slip form and the programs built on it. Tests store slips straight into COPTG,
// open a form on them with form(), and compare the dataset, the messages and the stored rows. A
// slip has to be stored before form() is called, because the query runs there.
class EInvoiceSlip : public SalesFixture {
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        for (const QString &program : { u"COPPI80"_s, u"TAXPI85"_s, u"TAXPI88"_s, u"TAXPI90"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        // An invoice range of kind 7 for March and April 2024, which covers the slips' date
        // 20240315 and their number AB00000001. MB008 starts as NULL; the detail dialog's save is
        // checked against it later.
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008) VALUES "
            u"('C01','202403','202404','7','1','AB00000001','AB00000050',NULL)"_s);
    }
    // A stored slip 2300-<xNumber> of customer K1 with invoice AB00000001 of kind 7 and the given columns.
    void storeSlip(const QString &xNumber, const QString &xColumns = {}, const QString &xValues = {})
    {
        // Goes straight to the table, so no validator or default of the form runs. The extra
        // columns and values are appended inside the two lists, so both texts must begin with a
        // comma and match in count, such as ",TG259" with ",'Y'".
        dm->ADOConnection1.execute(
            u"INSERT INTO COPTG (TG001,TG002,TG003,TG004,TG010,TG011,TG012,TG014,TG016,TG017,TG021,TG023,"
            u"TG030,TG042,TG045,TG034,TG036,TG037,TG056,TG059"_s
            + xColumns + u") VALUES ('2300','"_s + xNumber
            + u"','20240315','K1','P1','NTD',1,'AB00000001','7','1','20240315','Y','N','20240315',100,'N',"
              u"'N','N','N','N'"_s
            + xValues + u')');
    }
    // Opens the form, loads the stored slips that have a slip type and drops the messages of doing
    // so. T may be one of the programs derived from the slip form.
    template<class T = TfrmCOPPI80> std::unique_ptr<T> form()
    {
        auto f = openForm<T>(dm.get(), texts());
        f->DoDirectQuery(u"COPTG.TG001<>''"_s);
        shown();
        return f;
    }
    // Writes a value without the field's validator.
    static void raw(TDataSet &xData, const QString &xField, const QString &xValue)
    {
        TField &field = xData.fieldByName(xField);
        // The handler is taken out for this one assignment and put back, so later writes to the
        // field are checked again.
        const auto handler = std::exchange(field.onValidate, nullptr);
        field.setAsString(xValue);
        field.onValidate = handler;
    }
    // A new e-invoice slip of customer K1 (kind 7) with one line of 105 being typed, not yet posted.
    static void startSlipOfOneLine(TfrmCOPPI80 &f)
    {
        // A failed ASSERT leaves just this helper, not the test that called it. Callers therefore
        // wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(f.DoMyInsert());
        TDataSet &m = f.qryMaster;
        ASSERT_TRUE(put(m, u"TG042"_s, u"2024/03/15"_s));
        ASSERT_TRUE(put(m, u"TG001"_s, u"2300"_s));
        ASSERT_TRUE(put(m, u"TG004"_s, u"K1"_s));
        ASSERT_TRUE(put(m, u"TG016"_s, u"7"_s));
        qntest::typeLineOfItem1(f);
    }
    // Looks for the editor by its name, "ed" plus the field, on the e-invoice page. A name that is
    // not found gives false, just as a disabled control does.
    static bool enabled(TfrmCOPPI80 &f, const QString &xField)
    {
        QWidget *control = f.tsEInvoice->findChild<QWidget *>(u"ed"_s + xField);
        return control && control->isEnabled();
    }
};

TEST_F(EInvoiceSlip, CarrierCheckAndCopy)
{
    struct Case {
        QString type, id;
        bool accepted;
        QString message, hidden; // the message shown, TG256 afterwards
    };
    const QString mobile = u"手機條碼需8碼.第一碼為 / ,請重新輸入!"_s;
    // A 3J0002 id needs eight characters starting with a slash: /ABC+123 fits, XABC+123 has the
    // length but not the slash, and /ABC+12 has seven. A CQ0001 id needs sixteen, and the refused
    // one has fifteen. For 5G0001 the id is accepted as typed but not copied to TG256.
    const QList<Case> cases {
        { u"3J0002"_s, u"/ABC+123"_s, true, QString(), u"/ABC+123"_s },
        { u"3J0002"_s, u"XABC+123"_s, false, mobile, QString() },
        { u"3J0002"_s, u"/ABC+12"_s, false, mobile, QString() },
        { u"CQ0001"_s, u"AB12345678901234"_s, true, QString(), u"AB12345678901234"_s },
        { u"CQ0001"_s, u"AB1234567890123"_s, false, u"自然人憑證需16碼.請重新輸入!"_s, QString() },
        { u"5G0001"_s, u"x"_s, true, QString(), QString() },
    };
    storeSlip(u"20240315001"_s);
    auto f = form();
    TDataSet &m = f->qryMaster;
    for (const Case &c : cases) {
        const QString label = c.type + u' ' + c.id;
        m.edit();
        for (const QString &name : { u"TG255"_s, u"TG256"_s })
            m.fieldByName(name).setAsString(QString());
        // The type is set before the id is put, because the check of TG255 depends on it.
        m.fieldByName(u"TG254"_s).setAsString(c.type);
        EXPECT_EQ(put(m, u"TG255"_s, c.id), c.accepted) << label.toStdString();
        EXPECT_EQ(shown(), c.message.isEmpty() ? QStringList() : QStringList { c.message })
            << label.toStdString();
        EXPECT_EQ(v(m, u"TG255"_s), c.accepted ? c.id : QString()) << label.toStdString();
        EXPECT_EQ(v(m, u"TG256"_s), c.hidden) << label.toStdString();
        // Nothing is posted, so the next case starts from the stored slip again.
        m.cancel();
    }
    // An empty carrier type while editing clears both ids.
    m.edit();
    m.fieldByName(u"TG254"_s).setAsString(QString());
    m.fieldByName(u"TG255"_s).setAsString(u"/ABC+123"_s);
    m.fieldByName(u"TG256"_s).setAsString(u"/ABC+123"_s);
    EXPECT_TRUE(f->ERules().Do254Check(QString(), u"/ABC+123"_s, true));
    // The two ids are joined so that one comparison proves both are empty.
    EXPECT_EQ(v(m, u"TG255"_s) + v(m, u"TG256"_s), QString());
    m.cancel();
}

TEST_F(EInvoiceSlip, NewSlipIsSavedWithItsStampAndDefaults)
{
    // Opened without a query: this test needs no stored slip, and the new one becomes the single
    // row of COPTG.
    auto f = openForm<TfrmCOPPI80>(dm.get(), texts());
    ASSERT_NO_FATAL_FAILURE(startSlipOfOneLine(*f));
    TDataSet &d = f->qryDetail;
    // The line is posted before the slip is saved; the next test covers a save with an empty line
    // still open.
    d.post();
    shown();
    ASSERT_TRUE(f->DoMyOk()) << shown().join(u'|').toStdString();
    // One text per slip: kind, invoice date, the seven flags, and the stamp TG258 as the fourth
    // part. The expected start is "7|", today's date and "|0NNNNNN|". The date is today's although
    // the slip date typed was 2024/03/15.
    const QStringList row
        = column(u"SELECT TG016+'|'+TG021+'|'+TG252+TG257+TG259+TG263+TG264+TG271+TG272+'|'+TG258 "
                 u"FROM COPTG"_s);
    ASSERT_EQ(row.size(), 1);
    EXPECT_TRUE(row[0].startsWith(u"7|"_s + NowYMD() + u"|0NNNNNN|"_s)) << row[0].toStdString();
    // The value of TG258 differs from run to run, so just its length is checked.
    EXPECT_EQ(row[0].section(u'|', 3).size(), 4);
}

TEST_F(EInvoiceSlip, ASlipFinishedWithEnterSavesItsLinesOnly)
{
    auto f = openForm<TfrmCOPPI80>(dm.get(), texts());
    f->show();
    ASSERT_NO_FATAL_FAILURE(startSlipOfOneLine(*f));
    TDataSet &d = f->qryDetail;
    shown();
    // Enter on the line's last cell: the line is posted and an empty one follows.
    DatasetModel *model = f->grdDetail->datasetModel();
    // The last column of the last row is the cell from which Enter finishes the line.
    f->grdDetail->setCurrentIndex(model->index(model->rowCount() - 1, model->columnCount() - 1));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f->grdDetail, &enter);
    QCoreApplication::processEvents();
    ASSERT_EQ(d.state(), plat::db::DataSetState::Insert) << shown().join(u'|').toStdString();
    // The empty line that follows is still being inserted and not counted, so the posted line is
    // the one record.
    ASSERT_EQ(d.recordCount(), 1);
    // 確定 clicked: the focus leaves the grid first.
    f->grdDetailExit();
    ASSERT_TRUE(f->DoMyOk()) << shown().join(u'|').toStdString();
    EXPECT_TRUE(shown().isEmpty()) << shown().join(u'|').toStdString();
    // One row proves that the empty line was dropped rather than stored or refused.
    EXPECT_EQ(column(u"SELECT TH004 FROM COPTH"_s), QStringList { u"ITEM1"_s });
}

TEST_F(EInvoiceSlip, IssueStampFillsOnlyWhatIsEmpty)
{
    // The first slip already has its number and time, the second has neither, so the same call can
    // be compared on both.
    storeSlip(u"20240315001"_s, u",TG258,TG251"_s, u",'0042','09:00:00'"_s);
    storeSlip(u"20240315002"_s, u",TG258,TG251"_s, u",NULL,NULL"_s);
    auto f = form();
    TDataSet &m = f->qryMaster;
    m.first();
    f->ERules().setTG258();
    EXPECT_EQ(v(m, u"TG258"_s) + u'|' + v(m, u"TG251"_s), u"0042|09:00:00"_s);
    // The edit is dropped before moving on, so the first slip stays as stored.
    m.cancel();
    m.next();
    m.edit();
    // storeSlip gives each slip an invoice date, so it is emptied here to see the stamp fill it.
    m.fieldByName(u"TG021"_s).setAsString(QString());
    f->ERules().setTG258();
    // The three parts of the stamp are four digits in TG258, the time with colons in TG251 and
    // today's date in TG021.
    EXPECT_TRUE(QRegularExpression(u"^\\d{4}$"_s).match(v(m, u"TG258"_s)).hasMatch())
        << v(m, u"TG258"_s).toStdString();
    EXPECT_TRUE(QRegularExpression(u"^\\d\\d:\\d\\d:\\d\\d$"_s).match(v(m, u"TG251"_s)).hasMatch());
    EXPECT_EQ(v(m, u"TG021"_s), NowYMD());
    m.cancel();
}

TEST_F(EInvoiceSlip, BuyerWithoutBusinessNumberOpensDonationAndCarrier)
{
    auto f = openForm<TfrmCOPPI80>(dm.get(), texts());
    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &m = f->qryMaster;
    // The defaults as one text: TG252 is 0 and the six flags after it are N.
    EXPECT_EQ(v(m, u"TG252"_s) + v(m, u"TG257"_s) + v(m, u"TG259"_s) + v(m, u"TG263"_s) + v(m, u"TG264"_s)
            + v(m, u"TG271"_s) + v(m, u"TG272"_s),
        u"0NNNNNN"_s);
    // An empty TG015 is a buyer without a business number. Together with kind 7 it opens the
    // donation and carrier fields.
    ASSERT_TRUE(put(m, u"TG015"_s, QString()));
    ASSERT_TRUE(put(m, u"TG016"_s, u"7"_s));
    for (const QString &name : { u"TG252"_s, u"TG253"_s, u"TG254"_s, u"TG255"_s, u"TG256"_s })
        EXPECT_TRUE(enabled(*f, name)) << name.toStdString();
    // The void fields stay closed on a slip that is still being inserted.
    EXPECT_FALSE(enabled(*f, u"TG262"_s));
    EXPECT_FALSE(enabled(*f, u"TG263"_s));
    EXPECT_EQ(v(m, u"TG258"_s).size(), 4); // stamped while inserting
    // Entering a business number closes the same five fields again, without the kind being
    // touched.
    ASSERT_TRUE(put(m, u"TG015"_s, u"22099131"_s));
    for (const QString &name : { u"TG252"_s, u"TG253"_s, u"TG254"_s, u"TG255"_s, u"TG256"_s })
        EXPECT_FALSE(enabled(*f, name)) << name.toStdString();
}

TEST_F(EInvoiceSlip, VoidFlagsStayCoupled)
{
    storeSlip(u"20240315001"_s);
    auto f = form();
    TDataSet &m = f->qryMaster;
    m.edit();
    // Filled beforehand so that the test can see it emptied when the void is taken back.
    m.fieldByName(u"TG267"_s).setAsString(u"核准123"_s);
    // Setting TG263 carries TG030 along and fills the void's date, time and a standard reason.
    ASSERT_TRUE(put(m, u"TG263"_s, u"Y"_s));
    EXPECT_EQ(v(m, u"TG030"_s) + u'|' + v(m, u"TG260"_s) + u'|' + v(m, u"TG262"_s),
        u"Y|"_s + NowYMD() + u"|取消交易或作廢重開"_s);
    EXPECT_FALSE(v(m, u"TG261"_s).isEmpty());
    ASSERT_TRUE(put(m, u"TG030"_s, u"N"_s));
    // The five fields joined give just "N": the flag is back, and the date, time, reason and TG267
    // are empty.
    EXPECT_EQ(
        v(m, u"TG263"_s) + v(m, u"TG260"_s) + v(m, u"TG261"_s) + v(m, u"TG262"_s) + v(m, u"TG267"_s), u"N"_s);
    // The coupling works from the other side too: TG030 sets TG263.
    ASSERT_TRUE(put(m, u"TG030"_s, u"Y"_s));
    EXPECT_EQ(v(m, u"TG263"_s), u"Y"_s);
    m.cancel();
}

TEST_F(EInvoiceSlip, VoidButtonStates)
{
    struct Case {
        QString name, state, voided, uploaded; // TG023, TG030/TG263, TG264
        QList<int> answers;
        QString input;
        QString messages, stored, caption; // shown texts, TG030|TG263|TG262 afterwards, caption
    };
    const QString prompt = u"作廢原因:"_s;
    // Each case gives the slip's state, its void flag and whether the void was uploaded, then the
    // answers and the reason typed. A slip in state V that is not voided stays as it is without a
    // message. A void that was not uploaded can be taken back even in state V, while an uploaded
    // one keeps its reason and date.
    const QList<Case> cases {
        { u"voids with a reason"_s, u"Y"_s, u"N"_s, u"N"_s, {}, u"客戶退貨"_s, prompt,
            u"Y|Y|客戶退貨|"_s + NowYMD(), u"發票取消作廢"_s },
        { u"prompt cancelled"_s, u"Y"_s, u"N"_s, u"N"_s, { plat::mrCancel }, u"x"_s, prompt, u"N|N||"_s,
            u"發票作廢"_s },
        { u"empty reason"_s, u"Y"_s, u"N"_s, u"N"_s, {}, u" "_s, prompt + u"|作廢原因 不可空白!"_s,
            u"N|N||"_s, u"發票作廢"_s },
        { u"void slip"_s, u"V"_s, u"N"_s, u"N"_s, {}, QString(), QString(), u"N|N||"_s, u"發票作廢"_s },
        { u"cancels the void"_s, u"V"_s, u"Y"_s, u"N"_s, {}, QString(), u"取消 電子發票作廢 成功"_s,
            u"N|N||"_s, u"發票作廢"_s },
        { u"void uploaded"_s, u"Y"_s, u"Y"_s, u"Y"_s, {}, QString(), u"電子發票已作廢且已上傳."_s,
            u"Y|Y|舊原因|20240316"_s, u"發票取消作廢"_s },
    };
    for (const Case &c : cases) {
        // Each case stores the same slip number, so the row of the case before has to go first.
        dm->ADOConnection1.execute(u"DELETE FROM COPTG"_s);
        storeSlip(u"20240315001"_s, u",TG263,TG264,TG260,TG261,TG262"_s,
            u",'"_s + c.voided + u"','"_s + c.uploaded + u"','20240316','10:00:00','舊原因'"_s);
        // storeSlip writes fixed values for TG023 and TG030, so the case's own are set afterwards.
        dm->ADOConnection1.execute(
            u"UPDATE COPTG SET TG023='"_s + c.state + u"',TG030='"_s + c.voided + u'\'');
        // A slip that is not voided must start without void data; otherwise the old reason would
        // still stand in the stored text that is compared.
        if (c.voided == u"N")
            dm->ADOConnection1.execute(u"UPDATE COPTG SET TG262=NULL,TG260=NULL,TG261=NULL"_s);
        auto f = form();
        messages->presetAnswers(c.answers);
        // A null text means that the case expects no prompt, so no input is queued. The blank " "
        // is not null and is handed in as a reason.
        if (!c.input.isNull())
            messages->presetInputs({ c.input });
        // The click stores its result by itself: the table is read below without a save of the
        // form.
        f->btnTG030Click();
        QStringList texts;
        // The prompt for the reason is recorded like a message, so it is part of the expected
        // texts. Just the text is taken, without the kind.
        for (const plat::RecordedMessage &r : messages->recorded())
            texts << r.request.text;
        messages->clear();
        EXPECT_EQ(texts.join(u'|'), c.messages) << c.name.toStdString();
        // ISNULL turns a missing reason or date into empty text, which gives "N|N||" for a slip
        // that is not voided.
        EXPECT_EQ(column(u"SELECT TG030+'|'+TG263+'|'+ISNULL(TG262,'')+'|'+ISNULL(TG260,'') FROM COPTG"_s),
            QStringList { c.stored })
            << c.name.toStdString();
        // The caption names what the next click would do, so it follows the state after this one.
        EXPECT_EQ(f->btnTG030->text(), c.caption) << c.name.toStdString();
    }
}

TEST_F(EInvoiceSlip, SlipVoidWaitsForTheUploadedInvoice)
{
    // TG259 set to Y marks the invoice as issued and uploaded, which makes the slip's void ask
    // about the invoice first.
    storeSlip(u"20240315001"_s, u",TG259"_s, u",'Y'"_s);
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG023='N'"_s);
    auto f = form();
    // Cancelling that question stops the whole void: neither the slip's state nor the two flags
    // change.
    messages->presetAnswers({ plat::mrCancel });
    EXPECT_FALSE(f->DoMyNoUse());
    EXPECT_EQ(
        messages->recorded().last().request.text, u"作廢銷貨單之前, 發票開立且已上傳.必須先作廢發票!!"_s);
    EXPECT_EQ(column(u"SELECT TG023+TG030+TG263 FROM COPTG"_s), QStringList { u"NNN"_s });
    messages->clear();
    // This time just the reason is queued. The invoice is voided with it and then the slip, and
    // TG023 becomes V.
    messages->presetInputs({ u"重開"_s });
    EXPECT_TRUE(f->DoMyNoUse()) << shown().join(u'|').toStdString();
    EXPECT_EQ(column(u"SELECT TG023+TG030+TG263+TG262 FROM COPTG"_s), QStringList { u"VYY重開"_s });
}

TEST_F(EInvoiceSlip, SaveCheckOfTheEInvoiceBlock)
{
    storeSlip(u"20240315001"_s);
    auto f = form();
    TDataSet &m = f->qryMaster;
    // A voided invoice without its reason.
    m.edit();
    ASSERT_TRUE(put(m, u"TG263"_s, u"Y"_s));
    // Setting TG263 has just filled in the standard reason, so it has to be emptied after that and
    // not before.
    m.fieldByName(u"TG262"_s).setAsString(QString());
    EXPECT_FALSE(f->ERules().CheckDataSet(&m));
    ASSERT_FALSE(messages->recorded().isEmpty());
    // The kind and the text joined give "E000003", the form in which shown() returns such an
    // entry.
    EXPECT_EQ(
        messages->recorded().last().request.kind + messages->recorded().last().request.text, u"E000003"_s);
    EXPECT_EQ(f->ERules().EInvoiceLabel(u"TG262"_s), u"發票作廢原因"_s);
    shown();
    m.cancel();
    messages->clear();
    // A new slip with an invoice number and no amount.
    ASSERT_TRUE(f->DoMyInsert());
    // Written without validators, so that the save check is the first to object to the number
    // without an amount.
    raw(m, u"TG014"_s, u"AB00000002"_s);
    raw(m, u"TG045"_s, u"0"_s);
    EXPECT_FALSE(f->ERules().CheckDataSet(&m));
    EXPECT_EQ(shown(), QStringList { u"E000032"_s });
    // Any kind gets the stamp from the save check.
    raw(m, u"TG014"_s, QString());
    // Kind 2 instead of 7, with the invoice number and date emptied: the check passes and still
    // fills in the date and the stamp.
    raw(m, u"TG016"_s, u"2"_s);
    raw(m, u"TG021"_s, QString());
    EXPECT_TRUE(f->ERules().CheckDataSet(&m));
    EXPECT_EQ(v(m, u"TG021"_s), NowYMD());
    EXPECT_EQ(v(m, u"TG258"_s).size(), 4);
    f->DoMyCancel();
}

TEST_F(EInvoiceSlip, DetailDialogVoidAndSave)
{
    storeSlip(u"20240315001"_s);
    auto f = form();
    TDataSet &m = f->qryMaster;
    auto d = std::make_unique<TfrmCOPPI80DF>(f.get());
    // The dialog is not run modally here, so the test makes the calls itself: create, choose the
    // kind, take the values, show. The tests below keep the same order.
    d->FormCreate();
    d->SetKind(1);
    d->GetValue();
    d->FormShow();
    // The dialog works on the slip form's own master and puts it into edit, so changes made in the
    // dialog are read from m.
    EXPECT_EQ(m.state(), plat::db::DataSetState::Edit);
    EXPECT_TRUE(d->findChild<QWidget *>(u"edTG263"_s)->isEnabled());
    EXPECT_TRUE(d->findChild<QWidget *>(u"edTG253"_s)->isEnabled()); // no business number
    auto *voided = d->findChild<TztCheckBox *>(u"edTG263"_s);
    ASSERT_TRUE(voided);
    // A real click goes through the field's check, so the coupled flag and the standard reason
    // follow.
    voided->click();
    EXPECT_EQ(v(m, u"TG030"_s) + u'|' + v(m, u"TG262"_s), u"Y|取消交易或作廢重開"_s);
    shown();
    d->btnOkClick();
    EXPECT_EQ(d->ModalResult(), plat::mrOk) << shown().join(u'|').toStdString();
    // The invoice is voided but the slip is not, so the save ends with a reminder that the slip
    // may have to be voided as well.
    EXPECT_EQ(messages->recorded().last().request.text, u"銷貨單可能 得一併 作廢!!!"_s);
    EXPECT_EQ(column(u"SELECT TG030+TG263+TG260+TG262 FROM COPTG"_s),
        QStringList { u"YY"_s + NowYMD() + u"取消交易或作廢重開"_s });
    // The range's MB008 was NULL before; saving the dialog leaves the invoice's number there.
    EXPECT_EQ(column(u"SELECT MB008 FROM TAXMB"_s), QStringList { u"AB00000001"_s });
}

TEST_F(EInvoiceSlip, DetailDialogRefusalsKeepItOpen)
{
    struct Case {
        QList<std::pair<QString, QString>> values; // written without validators
        QString shown;
    };
    // One refusal per case: no amount, a void with date and time but no reason, and a mobile
    // carrier id of four characters.
    const QList<Case> cases {
        { { { u"TG045"_s, u"0"_s } }, u"E000032"_s },
        { { { u"TG263"_s, u"Y"_s }, { u"TG260"_s, u"20240316"_s }, { u"TG261"_s, u"10:00:00"_s } },
            u"E000003"_s },
        { { { u"TG254"_s, u"3J0002"_s }, { u"TG255"_s, u"/ABC"_s } },
            u"手機條碼需8碼.第一碼為 / ,請重新輸入!"_s },
    };
    storeSlip(u"20240315001"_s);
    auto f = form();
    for (const Case &c : cases) {
        // Each case gets a new dialog on the same slip form, so refused values must not live on in
        // the shared master.
        auto d = std::make_unique<TfrmCOPPI80DF>(f.get());
        d->FormCreate();
        d->SetKind(1);
        d->GetValue();
        d->FormShow();
        // The validators are skipped so that the bad values get as far as the OK button.
        for (const auto &[field, value] : c.values)
            raw(f->qryMaster, field, value);
        shown();
        d->btnOkClick();
        // mrNone is the result of a dialog that has not been closed: the refused save leaves it
        // open.
        EXPECT_EQ(d->ModalResult(), plat::mrNone) << c.shown.toStdString();
        EXPECT_EQ(shown(), QStringList { c.shown });
        // After a refused save the dialog may still be closed, and the queries below show that
        // none of the values was stored.
        EXPECT_TRUE(d->FormCloseQuery(false));
    }
    EXPECT_EQ(column(u"SELECT TG045 FROM COPTG"_s), QStringList { u"100"_s });
    EXPECT_EQ(column(u"SELECT TG263+'|'+ISNULL(TG254,'') FROM COPTG"_s), QStringList { u"N|"_s });
}

// Esc closes the detail dialog wherever the focus is, the invoice date's too: a
// field being typed gives its stored value back first. On the slip form Esc
// still cancels the edit.
TEST_F(EInvoiceSlip, EscClosesTheDetailDialogWithoutTheTypedChange)
{
    // Dates in ROC years with slashes: 20240315 is shown as 113/03/15, since 2024 minus 1911 is
    // 113.
    Glb->DateKind = 5;
    Glb->DateSymbol = u"/"_s;
    storeSlip(u"20240315001"_s);
    auto f = form();
    f->show();
    TDataSet &m = f->qryMaster;
    // The window is made active so that the editor can take the focus, and the old text is
    // selected so that the keys replace it.
    const auto typeThenEsc = [](QWidget *xWindow, TztDBEdit *xEdit, const QString &xKeys) {
        QApplication::setActiveWindow(xWindow);
        xEdit->setFocus();
        xEdit->selectAll();
        QTest::keyClicks(xEdit, xKeys);
        QTest::keyClick(xEdit, Qt::Key_Escape);
    };
    // Both typed values differ from the stored ones, and 1151215 would be a valid date (20261215).
    // The old value coming back is thus the work of Esc and not of a refused entry.
    for (const auto &[field, keys, stored, display] :
        { std::tuple { u"TG021"_s, u"1151215"_s, u"20240315"_s, u"113/03/15"_s },
            std::tuple { u"TG014"_s, u"XY12345678"_s, u"AB00000001"_s, u"AB00000001"_s } }) {
        SCOPED_TRACE(field.toStdString());
        auto d = std::make_unique<TfrmCOPPI80DF>(f.get());
        d->FormCreate();
        d->SetKind(1);
        d->GetValue();
        d->show();
        d->FormShow();
        auto *edit = d->findChild<TztDBEdit *>(u"ed"_s + field);
        ASSERT_NE(edit, nullptr);
        typeThenEsc(d.get(), edit, keys);
        EXPECT_EQ(d->ModalResult(), plat::mrCancel);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(v(m, field), stored);
        // The editor has to show the stored value again as well, in the user's date style.
        EXPECT_EQ(edit->text(), display);
        EXPECT_TRUE(d->FormCloseQuery(false));
    }
    // Esc drops the typed text without checking it, so neither pass leaves a message.
    EXPECT_EQ(shown(), QStringList());

    ASSERT_TRUE(f->DoMyEdit());
    auto *date = f->findChild<TztDBEdit *>(u"edTG021"_s);
    ASSERT_NE(date, nullptr);
    // The same keys on the slip form itself: there Esc ends the edit and the form goes back to
    // browsing.
    typeThenEsc(f.get(), date, u"1151215"_s);
    EXPECT_EQ(m.state(), plat::db::DataSetState::Browse);
    EXPECT_EQ(v(m, u"TG021"_s), u"20240315"_s);
    EXPECT_EQ(column(u"SELECT TG021 FROM COPTG"_s), QStringList { u"20240315"_s });
}

TEST_F(EInvoiceSlip, SlipTypeGivesTheInvoiceDate)
{
    struct Case {
        QString type, kind, expected; // slip type (2302 numbers invoices), TG016, TG021
    };
    // A slip type that numbers invoices gives today for kind 7 and the slip date for kind 2. Type
    // 2300 empties the invoice date.
    const QList<Case> cases {
        { u"2302"_s, u"7"_s, NowYMD() },
        { u"2302"_s, u"2"_s, u"20240301"_s },
        { u"2300"_s, u"7"_s, QString() },
    };
    for (const Case &c : cases) {
        auto f = openForm<TfrmCOPPI80>(dm.get(), texts());
        ASSERT_TRUE(f->DoMyInsert());
        TDataSet &m = f->qryMaster;
        m.fieldByName(u"TG042"_s).setAsString(u"20240301"_s);
        m.fieldByName(u"TG016"_s).setAsString(c.kind);
        // A date that none of the cases expects, so a field left untouched would show up.
        m.fieldByName(u"TG021"_s).setAsString(u"20240302"_s);
        // The slip type is entered last, because its check works out TG021 from the slip date and
        // the kind already in the record.
        ASSERT_TRUE(put(m, u"TG001"_s, c.type)) << shown().join(u'|').toStdString();
        EXPECT_EQ(v(m, u"TG021"_s), c.expected) << QString(c.type + c.kind).toStdString();
        f->DoMyCancel();
    }
}

// The slip date and the invoice date typed key by key as the user's date style
// shows them (ROC year, "/"): with the separators or the digits alone.
TEST_F(EInvoiceSlip, DatesAreTypedAsTheFormShowsThem)
{
    // Year 115 in this style is 2026, because 115 plus 1911 is 2026.
    Glb->DateKind = 5;
    Glb->DateSymbol = u"/"_s;
    auto f = openForm<TfrmCOPPI80>(dm.get(), texts());
    f->show();
    QApplication::setActiveWindow(f.get());
    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &m = f->qryMaster;
    const QString refused = u"日期格式輸入錯誤"_s;
    for (const QString &field : { u"TG042"_s, u"TG021"_s }) {
        auto *edit = f->findChild<TztDBEdit *>(u"ed"_s + field);
        ASSERT_NE(edit, nullptr) << field.toStdString();
        // Tab leaves the field as a user would, which brings the typed text to the check.
        const auto type = [edit](const QString &xKeys) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, xKeys);
            QTest::keyClick(edit, Qt::Key_Tab);
        };
        shown();
        // Separators, digits alone, and a day and month without leading zeros. The last is shown
        // padded, as 115/01/05.
        for (const auto &[keys, ymd, display] :
            { std::tuple { u"115/12/15"_s, u"20261215"_s, u"115/12/15"_s },
                std::tuple { u"1151216"_s, u"20261216"_s, u"115/12/16"_s },
                std::tuple { u"115/1/5"_s, u"20260105"_s, u"115/01/05"_s } }) {
            SCOPED_TRACE(QString(field + u' ' + keys).toStdString());
            type(keys);
            EXPECT_EQ(shown(), QStringList());
            EXPECT_EQ(v(m, field), ymd);
            EXPECT_EQ(edit->text(), display);
        }
        // A day February does not have, a month 13 and letters. Each is refused with one message,
        // and the field keeps 20260105, the last date accepted above.
        for (const QString &keys : { u"115/02/30"_s, u"115/13/01"_s, u"abc"_s }) {
            SCOPED_TRACE(QString(field + u' ' + keys).toStdString());
            type(keys);
            EXPECT_EQ(shown(), QStringList { refused });
            EXPECT_EQ(v(m, field), u"20260105"_s);
            EXPECT_EQ(edit->text(), u"115/01/05"_s);
        }
    }
    f->DoMyCancel();
}

TEST_F(EInvoiceSlip, JumpsByInvoiceNumber)
{
    storeSlip(u"20240315001"_s);
    // The doubled quote stores the number as AB'1, to see the jumps quote it again.
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG014='AB''1'"_s);
    auto f = form();
    CallRecordingMain main;
    // The recorder takes the place of the main window, so the menu click ends in MyShowChild.
    dm->MyMainForm = &main;
    f->mnuCOPPI09Click();
    ASSERT_EQ(main.calls.size(), 1);
    EXPECT_EQ(main.calls[0].first, u"COPPI09"_s);
    // The condition starts with a blank and has the quote doubled, so it can be used in SQL as it
    // stands.
    EXPECT_EQ(main.calls[0].second, u" TI014='AB''1'"_s);
    // The sibling program is missing here: its call says so, with the value's quotes doubled.
    shown();
    f->mnuTAXPI80Click();
    const QStringList texts = shown();
    ASSERT_EQ(texts.size(), 1);
    // Just parts of the message are compared, so the rest of its text may change without breaking
    // the test.
    EXPECT_TRUE(texts[0].contains(u" XXX EXE file not exist:"_s)) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(u"\" MC010='AB''1'\""_s)) << texts[0].toStdString();
}

TEST_F(EInvoiceSlip, ProgramsOnTheForm)
{
    for (const QString &name : { u"TfrmCOPPI80"_s, u"TfrmTAXPI85"_s, u"TfrmTAXPI88"_s, u"TfrmTAXPI90"_s })
        EXPECT_TRUE(FormRegistry::contains(name)) << name.toStdString();
    // Six slips for the void program's query, of which the first two should be found. The others
    // each miss one condition: an uploaded void, an issue not uploaded, a small y in TG272, and
    // state N. Since a capital Y is found, the case of TG272 matters.
    storeSlip(u"20240315001"_s, u",TG259,TG264,TG272"_s, u",'Y','N','Y'"_s);
    storeSlip(u"20240315002"_s, u",TG259,TG264,TG272"_s, u",'Y','N',''"_s);
    storeSlip(u"20240315003"_s, u",TG259,TG264,TG272"_s, u",'Y','Y','N'"_s); // void uploaded
    storeSlip(u"20240315004"_s, u",TG259,TG264,TG272"_s, u",'N','N','N'"_s); // issue not uploaded
    storeSlip(u"20240315005"_s, u",TG259,TG264,TG272"_s, u",'Y','N','y'"_s); // cancelled
    storeSlip(u"20240315006"_s, u",TG259,TG264,TG272"_s, u",'Y','N','N'"_s);
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG023='N' WHERE TG002='20240315006'"_s);

    // Opened with openForm and not form(), because the program has to start empty until its own
    // query is run.
    auto voids = openForm<TfrmTAXPI90>(dm.get(), texts());
    EXPECT_EQ(voids->windowTitle(), u"銷貨單電子發票作廢作業(TAXPI90)"_s);
    EXPECT_TRUE(voids->qryMaster.isEmpty());
    EXPECT_TRUE(voids->ReportID.isEmpty());
    EXPECT_FALSE(voids->btnEdit->isVisible() || voids->btnPrint->isVisible());
    // The query asks for four values. Left empty they narrow nothing, so the program's fixed
    // conditions alone decide.
    messages->presetInputs(QStringList(4, QString())); // the query fields left empty
    ASSERT_TRUE(voids->DoMyQuery());
    QStringList numbers;
    for (voids->qryMaster.first(); !voids->qryMaster.eof(); voids->qryMaster.next())
        numbers << v(voids->qryMaster, u"TG002"_s);
    EXPECT_EQ(numbers, (QStringList { u"20240315001"_s, u"20240315002"_s }));
    auto *address = voids->findChild<TztDBEdit *>(u"edTG008"_s);
    ASSERT_TRUE(address);
    EXPECT_TRUE(address->ADisplayOnly());

    auto work = form<TfrmTAXPI85>();
    EXPECT_FALSE(work->btnInsert->isVisible() || work->btnNoUse->isVisible() || work->btnCopy->isVisible());
    EXPECT_TRUE(work->btnTG030->isVisible() && work->btnReConfirm->isVisible());
    QHeaderView *header = work->grdMaster->horizontalHeader();
    // logicalIndex(0) is the column shown first, which may differ from the dataset's order; here
    // it has to be the invoice number.
    EXPECT_EQ(header->logicalIndex(0), work->grdMaster->datasetModel()->columnOf(u"TG014"_s));

    auto upkeep = form<TfrmTAXPI88>();
    // The upkeep program opens on the e-invoice page rather than on the first one.
    EXPECT_EQ(upkeep->findChild<QTabWidget *>(u"pcHeader"_s)->currentWidget(), upkeep->tsEInvoice);
}

} // namespace

// While the slip form browses its header fields take no typing: the keys change
// neither the slip nor what is shown after moving away and back, and a later 修改
// and 確定 store nothing of them. After 修改 the typing is stored.
TEST_F(EInvoiceSlip, TypingWhileTheSlipBrowsesChangesNothing)
{
    // The notes differ, so a text kept from the wrong slip would be noticed after moving.
    storeSlip(u"20240315001"_s, u",TG031,TG020"_s, u",'1','MID'"_s);
    storeSlip(u"20240315002"_s, u",TG031,TG020"_s, u",'1','TWO'"_s);
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG023='N'"_s);
    auto f = form();
    f->show();
    QApplication::setActiveWindow(f.get());
    TDataSet &m = f->qryMaster;
    m.first();
    ASSERT_EQ(v(m, u"TG002"_s), u"20240315001"_s);
    auto *note = f->findChild<TztDBEdit *>(u"edTG020"_s);
    ASSERT_NE(note, nullptr);
    // TWO is the second slip's note, expected after moving there. The stored notes and the
    // messages are passed as functions, so they are read anew when the helper asks for them.
    expectTypingOnlyWhileEditing(
        *f, u"TG002"_s, note, u"TG020"_s, u"TWO"_s,
        [this] { return column(u"SELECT TG020 FROM COPTG ORDER BY TG002"_s); }, [this] { return shown(); });
}

// A read-only field takes the focus when clicked (its text can be selected and
// copied); the keys typed then go to it, where they change nothing, and never to
// the field left.
TEST_F(EInvoiceSlip, AClickedReadOnlyFieldTakesTheKeys)
{
    storeSlip(u"20240315001"_s, u",TG031,TG038"_s, u",'1','202403'"_s);
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG023='N'"_s);
    auto f = form();
    f->show();
    QApplication::setActiveWindow(f.get());
    TDataSet &m = f->qryMaster;
    ASSERT_TRUE(f->DoMyEdit());
    auto *date = f->findChild<TztDBEdit *>(u"edTG021"_s);
    auto *month = f->findChild<TztDBEdit *>(u"edTG038"_s);
    ASSERT_TRUE(date && month);
    // The field is brought into view first, because the mouse click needs it on screen.
    layout::reveal(month);
    // The focus starts in the invoice date, which can be edited. Keys that stayed there would
    // change TG021.
    date->setFocus();
    shown();
    QTest::mouseClick(month, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), month);
    month->selectAll();
    EXPECT_EQ(month->selectedText(), month->text());
    // The keys are sent to whichever widget has the focus, as a keyboard would do. Sending them
    // straight to the month field would hide a focus that stayed behind.
    QWidget *typedInto = QApplication::focusWidget();
    ASSERT_NE(typedInto, nullptr);
    QTest::keyClicks(typedInto, u"11511"_s);
    QTest::keyClick(typedInto, Qt::Key_Tab);
    EXPECT_EQ(shown(), QStringList());
    EXPECT_EQ(v(m, u"TG038"_s), u"202403"_s);
    EXPECT_EQ(v(m, u"TG021"_s), u"20240315"_s);
    EXPECT_TRUE(f->DoMyOk()) << shown().join(u'|').toStdString();
    // The month and the date joined, both as stored at the start, after a save that went through.
    EXPECT_EQ(column(u"SELECT TG038+TG021 FROM COPTG"_s), QStringList { u"20240320240315"_s });
}

// A save with required values missing in the header and in a line says so once,
// focuses what it names and stops: 確定 after 修改 (the line being edited is
// checked first), and a line cell clicked after 修改 (the header is checked
// first), then 確定. Nothing is saved and the form goes on.
TEST_F(EInvoiceSlip, ASaveWithBlanksInHeaderAndLineSaysSoOnce)
{
    storeSlip(u"20240315001"_s, u",TG031"_s, u",'1'"_s);
    dm->ADOConnection1.execute(u"INSERT INTO COPTH (TH001,TH002,TH003,TH004,TH008,TH009,TH013) "
                               u"VALUES ('2300','20240315001','0001','ITEM1',1,'PCS',100)"_s);
    // The same blanks are met in two orders: a save right after the edit starts, and a click into
    // the lines first.
    for (const bool lineFirst : { false, true }) {
        SCOPED_TRACE(lineFirst ? "a line cell clicked first" : "確定 first");
        // Each pass ends with a successful save, so the blanks are put back before the next.
        dm->ADOConnection1.execute(u"UPDATE COPTG SET TG010=NULL,TG023='N'"_s);
        dm->ADOConnection1.execute(u"UPDATE COPTH SET TH007=NULL,TH031=NULL"_s);
        auto f = form();
        f->show();
        QApplication::setActiveWindow(f.get());
        TDataSet &m = f->qryMaster;
        TztDBGrid *grid = f->grdDetail;
        ASSERT_EQ(f->qryDetail.recordCount(), 1);
        auto *plant = f->findChild<TztDBEdit *>(u"edTG010"_s);
        ASSERT_NE(plant, nullptr);
        layout::reveal(plant);
        const int warehouse = grid->datasetModel()->columnOf(u"TH007"_s);
        ASSERT_GE(warehouse, 0);
        // visualRect gives viewport coordinates, which is why the click below goes to the viewport
        // and not to the grid.
        const QPoint cell = grid->visualRect(grid->datasetModel()->index(0, warehouse)).center();
        f->btnEdit->trigger();
        ASSERT_EQ(f->MyState, TfrmSingle::msEdit);
        shown();
        // While a cell is edited the focus is in an editor inside the grid, so the grid's children
        // count too.
        const auto inGrid = [grid] {
            QWidget *focus = QApplication::focusWidget();
            return focus && (focus == grid || grid->isAncestorOf(focus));
        };
        if (lineFirst) {
            // Entering the lines checks the header, so the click ends in one message about the
            // plant, with the focus on it.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
            EXPECT_EQ(shown(), QStringList { u"出貨廠別 不可空白"_s });
            EXPECT_EQ(QApplication::focusWidget(), plant);
        }
        f->btnOk->trigger();
        if (lineFirst) {
            EXPECT_EQ(shown(), QStringList { u"出貨廠別 不可空白"_s });
            EXPECT_EQ(QApplication::focusWidget(), plant);
        } else {
            EXPECT_EQ(shown(), QStringList { u"庫別、類型 不可空白"_s });
            EXPECT_TRUE(inGrid());
            // The grid has to stand on the cell that the message names, not merely have the focus.
            EXPECT_EQ(grid->currentIndex().column(), warehouse);
        }
        EXPECT_EQ(f->MyState, TfrmSingle::msEdit);
        // A dash stands for NULL, so a value saved by mistake would show.
        EXPECT_EQ(column(u"SELECT ISNULL(TG010,'-') FROM COPTG"_s), QStringList { u"-"_s });
        EXPECT_EQ(
            column(u"SELECT ISNULL(TH007,'-')+ISNULL(TH031,'-') FROM COPTH"_s), QStringList { u"--"_s });

        // The form goes on: the plant and the line filled, the slip is saved.
        ASSERT_TRUE(put(m, u"TG010"_s, u"P1"_s)) << shown().join(u'|').toStdString();
        TDataSet &d = f->qryDetail;
        // The refused save may have left the line in edit; edit() is called just when it has not.
        if (!d.editing())
            d.edit();
        ASSERT_TRUE(put(d, u"TH007"_s, u"W1"_s)) << shown().join(u'|').toStdString();
        ASSERT_TRUE(put(d, u"TH031"_s, u"1"_s)) << shown().join(u'|').toStdString();
        f->btnOk->trigger();
        EXPECT_EQ(f->MyState, TfrmSingle::msBrowse) << shown().join(u'|').toStdString();
        EXPECT_EQ(column(u"SELECT TG010 FROM COPTG"_s), QStringList { u"P1"_s });
        // W11 is the warehouse W1 followed by the type 1.
        EXPECT_EQ(column(u"SELECT TH007+TH031 FROM COPTH"_s), QStringList { u"W11"_s });
    }
}

// On screen the box takes the focus and gives it back to the line grid when it closes:
// that return neither enters the lines nor checks the header, so one 確定 gives one box.
// 修改 with the focus in the grid checks nothing either.
TEST_F(EInvoiceSlip, OnScreenASaveWithBlanksShowsOneBox)
{
    storeSlip(u"20240315001"_s, u",TG031"_s, u",'1'"_s);
    dm->ADOConnection1.execute(u"INSERT INTO COPTH (TH001,TH002,TH003,TH004,TH008,TH009,TH013) "
                               u"VALUES ('2300','20240315001','0001','ITEM1',1,'PCS',100)"_s);
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG010=NULL,TG023='N'"_s);
    dm->ADOConnection1.execute(u"UPDATE COPTH SET TH007=NULL,TH031=NULL"_s);
    // For this test the messages appear as real boxes in place of the recorded ones, since the
    // focus moves are the point. The answerer closes them and collects their texts.
    ScopedDialogService onScreen;
    BoxAnswerer answers;
    // A reference to the answerer's list, so boxes that appear later are seen through it as well.
    QStringList &boxes = answers.texts;
    auto f = form();
    f->show();
    QApplication::setActiveWindow(f.get());
    layout::settle();
    TztDBGrid *grid = f->grdDetail;
    grid->setFocus(Qt::MouseFocusReason); // browsing: entering checks nothing
    layout::settle();
    f->btnEdit->trigger();
    ASSERT_EQ(f->MyState, TfrmSingle::msEdit);
    layout::settle();
    grid->setFocus(); // the form's own move, as a check naming a cell makes it
    layout::settle();
    // Neither starting the edit nor setting the focus on the grid may bring up a box, although
    // both blanks are already there.
    EXPECT_EQ(boxes, QStringList());
    ASSERT_TRUE(grid->hasFocus());
    f->btnOk->trigger();
    QElapsedTimer waited;
    waited.start();
    // Events are run for 300 ms after the save, so a second box raised by the returning focus
    // would still be counted.
    while (waited.elapsed() < 300)
        layout::settle();
    EXPECT_EQ(boxes, QStringList { u"庫別、類型 不可空白"_s });
    EXPECT_EQ(f->MyState, TfrmSingle::msEdit);
    // Leaves the edit before the form is destroyed, without saving the blanks.
    f->btnCancel->trigger();
    layout::settle();
}
