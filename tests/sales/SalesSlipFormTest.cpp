// The customer form opened by its code, and the sales slip form offscreen: a slip entered and saved with its
// line, the invoice track recorded after the save, confirming through the posting route, the print calls and
// the invoice re-edit dialog.
#include "SalesForms.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/EditControls.h"
#include "core/CallWork.h"
#include "core/NowTexts.h"
#include "forms/FormRegistry.h"
#include "jobs/PostingHost.h"
#include "posting/framework/ConfirmM.h"
#include "sales/CustomerRules.h"
#include "sales/forms/COPPI01.h"
#include "sales/forms/COPPI08.h"
#include "sales/forms/COPPI08DF.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>

using namespace qntest;

namespace {

class RecordingHost : public PostingHost {
public:
    bool ConfirmByTxnCode(const QVariantList &xOption, QObject *AOwner, QString &xErrMsg, TDataSet *qryMaster,
        QString &xResultDesc) override
    {
        (void)AOwner, (void)qryMaster, (void)xResultDesc;
        options << QVariant(xOption);
        xErrMsg = error;
        return error.isEmpty();
    }
    QVariantList options;
    QString error;
};

class SlipForm : public SalesFixture {
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008) VALUES "
            u"('C01','202403','202404','2','1','AB00000001','AB00000050',NULL)"_s);
        RegisterPostingHost(nullptr);
    }
    void TearDown() override
    {
        RegisterPostingHost(nullptr);
        SalesFixture::TearDown();
    }
    // A new slip of customer K1 with one line of 105, tax included; saved.
    std::unique_ptr<TfrmCOPPI08> savedSlip(const QString &xType = u"2300"_s, const QString &xInvoice = {})
    {
        auto f = enteredSlip(xType, xInvoice);
        shown();
        EXPECT_TRUE(f->DoMyOk()) << shown().join(u'|').toStdString();
        reload(*f);
        return f;
    }
    // The same slip entered, not saved yet.
    std::unique_ptr<TfrmCOPPI08> enteredSlip(const QString &xType, const QString &xInvoice = {})
    {
        auto f = openForm<TfrmCOPPI08>(dm.get(), texts());
        EXPECT_TRUE(f->DoMyInsert());
        TDataSet &m = f->qryMaster;
        EXPECT_TRUE(set(m, u"TG042"_s, u"20240315"_s));
        EXPECT_TRUE(put(m, u"TG001"_s, xType));
        EXPECT_TRUE(put(m, u"TG004"_s, u"K1"_s));
        EXPECT_TRUE(put(m, u"TG010"_s, u"P1"_s));
        EXPECT_TRUE(set(m, u"TG021"_s, u"20240315"_s));
        if (!xInvoice.isEmpty()) {
            EXPECT_TRUE(put(m, u"TG014"_s, xInvoice));
        }
        qntest::typeLineOfItem1(*f);
        f->qryDetail.post();
        return f;
    }
    // Reads the saved slips again from the database.
    static void reload(TfrmCOPPI08 &f) { f.DoDirectQuery(u"COPTG.TG001<>''"_s); }
    // Writes a stored value (not display text) through the field's validator; false when refused.
    static bool set(TDataSet &xData, const QString &xField, const QString &xValue)
    {
        try {
            xData.fieldByName(xField).setAsString(xValue);
            return true;
        } catch (const plat::Abort &) {
            return false;
        }
    }
};

TEST_F(SlipForm, InsertSaveRecordsTheTrackAfterTheCommit)
{
    auto f = savedSlip(u"2300"_s, u"AB00000007"_s);
    const QString number = v(f->qryMaster, u"TG002"_s);
    ASSERT_FALSE(number.isEmpty());
    EXPECT_EQ(
        column(u"SELECT TG004+'|'+TG023+'|'+TG016+'|'+TG017 FROM COPTG WHERE TG002='"_s + number + u"'"_s),
        QStringList { u"K1|N|2|1"_s });
    EXPECT_EQ(column(u"SELECT TG013 FROM COPTG"_s), QStringList { u"100"_s });
    EXPECT_EQ(column(u"SELECT TG025 FROM COPTG"_s), QStringList { u"5"_s });
    EXPECT_EQ(column(u"SELECT TH003+'|'+TH020 FROM COPTH WHERE TH002='"_s + number + u"'"_s),
        QStringList { u"0001|N"_s });
    EXPECT_EQ(column(u"SELECT MB008 FROM TAXMB"_s), QStringList { u"AB00000007"_s });
    EXPECT_TRUE(f->Rules().G_Valid);
    // The totals with tax are the slip's own, read again from the database; a new slip starts at 0.
    EXPECT_EQ(f->qryMaster.fieldByName(u"TG013C"_s).text(), u"105"_s);
    EXPECT_EQ(f->qryMaster.fieldByName(u"TG045C"_s).text(), u"105"_s);
    ASSERT_TRUE(f->DoMyInsert());
    EXPECT_EQ(f->qryMaster.fieldByName(u"TG013C"_s).text(), u"0"_s);
    EXPECT_EQ(v(f->qryMaster, u"TG013"_s), u"0"_s);
    f->DoMyCancel();
}

// Another user saved the number drawn at entry, and a number typed by hand
// after it: the save takes the next free number and keeps the slip.
TEST_F(SlipForm, ASaveWhoseNumberWasTakenGetsAFreshOne)
{
    auto f = enteredSlip(u"2300"_s);
    TDataSet &m = f->qryMaster;
    ASSERT_EQ(v(m, u"TG002"_s), u"240315001"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO COPTG (TG001,TG002,TG004) VALUES ('2300','240315001','K2'),('2300','240315001A','K2')"_s);
    shown();
    EXPECT_TRUE(f->DoMyOk()) << shown().join(u'|').toStdString();
    EXPECT_EQ(shown(), QStringList { u"單號已被使用,改存為:240315002"_s });
    EXPECT_EQ(column(u"SELECT TG002 FROM COPTG WHERE TG004='K1'"_s), QStringList { u"240315002"_s });
    EXPECT_EQ(column(u"SELECT TH001+TH002+'|'+TH003 FROM COPTH"_s), QStringList { u"2300240315002|0001"_s });
}

TEST_F(SlipForm, ConfirmPassesTheOptionArrayToThePostingHost)
{
    auto f = savedSlip();
    // No host registered yet.
    EXPECT_FALSE(f->Confirm(daConfirm));
    EXPECT_EQ(shown(), QStringList { PostingNotAvailableText() });
    RecordingHost host;
    RegisterPostingHost(&host);
    const QString number = v(f->qryMaster, u"TG002"_s);
    EXPECT_TRUE(f->Confirm(daConfirm));
    ASSERT_EQ(host.options.size(), 1);
    const QVariantList option = host.options[0].toList();
    EXPECT_EQ(
        option.mid(0, 5), (QVariantList { u"TXNCOPI08"_s, f->FCompanyID, u"S"_s, u"U1"_s, u"COPPI08"_s }));
    QStringList inner;
    for (const QVariant &value : option.value(5).toList())
        inner << value.toString();
    EXPECT_EQ(inner,
        (QStringList {
            QString(), u"N"_s, u"DO"_s, u"2300"_s, number, u"1"_s, NowYMD(), u"20240315"_s, u"COPPI08"_s }));
    // The gate runs first: a refusal reaches no host.
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG059='Y'"_s);
    reload(*f);
    EXPECT_FALSE(f->Confirm(daCancelConfirm));
    EXPECT_EQ(host.options.size(), 1);
    // The engine's failure is shown and the slip stays as it was.
    host.error = u"TXNCOPI08 not built yet"_s;
    shown();
    EXPECT_FALSE(f->Confirm(daConfirm));
    EXPECT_EQ(shown(), QStringList { u"TXNCOPI08 not built yet"_s });
    EXPECT_EQ(column(u"SELECT TG023 FROM COPTG"_s), QStringList { u"N"_s });
}

TEST_F(SlipForm, RefusedConfirmStaysOnTheSlipItRefused)
{
    // The slip's engine refuses it: a line's lot is still to be filled in.
    TPostingFactoryHost factory([this] { return static_cast<TdmBase *>(dm.get()); });
    RegisterPostingHost(&factory);
    auto f = savedSlip();
    const QString number = v(f->qryMaster, u"TG002"_s);
    // The list shown no longer holds the slip once it is read again (as a new slip, never listed).
    f->DoDirectQuery(u"ISNULL(TG005,'')<>'D9'"_s);
    ASSERT_EQ(v(f->qryMaster, u"TG002"_s), number);
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG005='D9' WHERE TG002='"_s + number + u"'"_s);
    dm->ADOConnection1.execute(
        u"UPDATE COPTH SET TH017='********************' WHERE TH002='"_s + number + u"'"_s);
    shown();
    EXPECT_FALSE(f->Confirm(daConfirm));
    EXPECT_EQ(shown(), QStringList { u"確認或取消確認資料單身共  0筆;成功  0筆;失敗  0筆;\r"_s });
    ASSERT_FALSE(f->qryMaster.isEmpty());
    EXPECT_EQ(v(f->qryMaster, u"TG002"_s), number);
    EXPECT_EQ(v(f->qryMaster, u"TG005"_s), u"D9"_s) << "read again";
    EXPECT_EQ(v(f->qryMaster, u"TG023"_s), u"N"_s);
    EXPECT_TRUE(f->btnConfirm->isEnabled());
}

TEST_F(SlipForm, AutoConfirmAfterTheSaveTakesThePostingRoute)
{
    RecordingHost host;
    RegisterPostingHost(&host);
    auto f = savedSlip(u"2302"_s);
    ASSERT_EQ(host.options.size(), 1);
    EXPECT_EQ(host.options[0].toList().value(5).toList().value(2).toString(), u"DO"_s);
}

TEST_F(SlipForm, PrintCallRecords)
{
    auto f = savedSlip(u"2300"_s, u"AB00000007"_s);
    const QString number = v(f->qryMaster, u"TG002"_s);
    f->DoMyPrint(false);
    EXPECT_EQ(CallWork->prId, u"COPPR10"_s);
    EXPECT_EQ(CallWork->action, u"PRINT"_s);
    EXPECT_EQ(CallWork->defaultValue, u"msTG001=2300-"_s + number);
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG023='Y',TG016='7',TG015='22099131'"_s);
    reload(*f);
    ClearCallWork(CallWork);
    f->btnPrint2Click();
    EXPECT_EQ(CallWork->prId, u"COPPR82"_s);
    EXPECT_EQ(CallWork->ownerPrId, u"COPPI08"_s);
    EXPECT_EQ(CallWork->defaultValue, u"edTG001C=2300-"_s + number + u"||cboReportType=11"_s);
    // Kind 2 asks first; Cancel opens nothing.
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG016='2'"_s);
    reload(*f);
    ClearCallWork(CallWork);
    messages->presetAnswers({ plat::mrCancel });
    f->btnPrint2Click();
    EXPECT_EQ(CallWork->prId, QString());
    messages->presetAnswers({ plat::mrOk });
    f->btnPrint2Click();
    EXPECT_EQ(CallWork->prId, u"COPPR32"_s);
}

TEST_F(SlipForm, InvoiceReEditDialog)
{
    auto f = savedSlip();
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG023='Y'"_s);
    reload(*f);
    f->SetToolBar();
    EXPECT_TRUE(f->btnReConfirm->isEnabled());
    const auto dialog = [&f] {
        auto d = std::make_unique<TfrmCOPPI08DF>(f.get());
        d->FormCreate();
        d->SetKind(1);
        d->GetValue();
        d->FormShow();
        return d;
    };
    // Cancel: nothing written.
    {
        auto d = dialog();
        ASSERT_TRUE(put(f->qryMaster, u"TG014"_s, u"AB00000009"_s));
        EXPECT_TRUE(d->FormCloseQuery(false));
    }
    EXPECT_EQ(column(u"SELECT TG014 FROM COPTG"_s), QStringList { QString() });
    EXPECT_EQ(column(u"SELECT ISNULL(MB008,'NULL') FROM TAXMB"_s), QStringList { u"NULL"_s });
    // An empty invoice kind keeps the dialog open.
    {
        auto d = dialog();
        f->qryMaster.fieldByName(u"TG016"_s).setAsString(QString());
        shown();
        d->btnOkClick();
        EXPECT_EQ(d->ModalResult(), plat::mrNone);
        EXPECT_EQ(shown(), QStringList { u"E000003"_s });
        EXPECT_TRUE(d->FormCloseQuery(false));
    }
    // OK: the header written, the track recorded, the slip still confirmed.
    {
        auto d = dialog();
        ASSERT_TRUE(put(f->qryMaster, u"TG014"_s, u"AB00000009"_s));
        d->btnOkClick();
        EXPECT_EQ(d->ModalResult(), plat::mrOk) << shown().join(u'|').toStdString();
    }
    EXPECT_EQ(column(u"SELECT TG014+'|'+TG023 FROM COPTG"_s), QStringList { u"AB00000009|Y"_s });
    EXPECT_EQ(column(u"SELECT MB008 FROM TAXMB"_s), QStringList { u"AB00000009"_s });
}

using SalesForms = SalesFixture;

TEST_F(SalesForms, CustomerFormOpensByItsProgramCodeAndSavesACustomer)
{
    EXPECT_TRUE(FormRegistry::contains(u"TfrmCOPPI01"_s));
    EXPECT_FALSE(FormRegistry::contains(u"TfrmCOPPI08"_s));
    auto f = openForm<TfrmCOPPI01>(dm.get(), texts());
    EXPECT_EQ(f->windowTitle(), u"客戶基本資料建立(COPPI01)"_s);
    f->SetToolBar();
    EXPECT_FALSE(f->btnMA001->isEnabled());
    ASSERT_TRUE(f->DoMyInsert());
    EXPECT_TRUE(f->btnMA001->isEnabled());
    f->Rules().Renumber(u"C****"_s);
    ASSERT_TRUE(put(f->qryMaster, u"MA002"_s, u"新客"_s));
    ASSERT_TRUE(f->DoMyOk()) << shown().join(u'|').toStdString();
    EXPECT_EQ(column(u"SELECT MA001+'|'+MA003+'|'+MA014+'|'+MA037 FROM COPMA WHERE MA001='C0001'"_s),
        QStringList { u"C0001|新客|NTD|7"_s });
}

TEST_F(SlipForm, PackedQuantityIsNormalisedWhenTheGridLeavesItsColumn)
{
    setSys({ { 24, u"2"_s } });
    dm->ADOConnection1.execute(u"UPDATE INVMB SET MB072='BOX' WHERE MB001='ITEM1'"_s);
    dm->ADOConnection1.execute(u"INSERT INTO INVMD (MD001,MD002,MD003,MD004) VALUES ('ITEM1','BOX',12,1)"_s);
    auto f = openForm<TfrmCOPPI08>(dm.get(), texts());
    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &m = f->qryMaster;
    ASSERT_TRUE(set(m, u"TG042"_s, u"20240315"_s));
    ASSERT_TRUE(put(m, u"TG001"_s, u"2300"_s));
    ASSERT_TRUE(put(m, u"TG004"_s, u"K1"_s));
    ASSERT_TRUE(put(m, u"TG010"_s, u"P1"_s));
    TDataSet &d = f->qryDetail;
    if (!f->grdDetailEnter() || d.state() != plat::db::DataSetState::Insert)
        d.append();
    ASSERT_TRUE(put(d, u"TH004"_s, u"ITEM1"_s));
    DatasetModel *model = f->grdDetail->datasetModel();
    f->grdDetail->setCurrentIndex(model->index(0, model->columnOf(u"TH008"_s)));
    ASSERT_TRUE(put(d, u"TH008"_s, u"1.013"_s));
    EXPECT_EQ(f->DetailFocusedField(), u"TH008"_s);
    f->grdDetail->setCurrentIndex(model->index(0, model->columnOf(u"TH009"_s)));
    EXPECT_DOUBLE_EQ(d.fieldByName(u"TH008"_s).asFloat(), 2.001);
}

TEST_F(SlipForm, DatesAreTypedAndQueriedAsTheFormShowsThem)
{
    Glb->DateKind = 5;
    Glb->DateSymbol = u"/"_s;
    auto f = savedSlip();
    TDataSet &m = f->qryMaster;
    const QString stored = v(m, u"TG021"_s);
    ASSERT_EQ(stored, u"20240315"_s);
    TztDBEdit *edit = nullptr;
    for (TztDBEdit *candidate : f->findChildren<TztDBEdit *>())
        if (candidate->DataSource() == &m && candidate->DataField() == u"TG021"_s)
            edit = candidate;
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), u"113/03/15"_s);

    // The date mask takes digits only; a date that does not read is refused, not stored blank.
    ASSERT_TRUE(f->DoMyEdit());
    edit->setFocus();
    edit->setCursorPosition(0);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, u"C"_s);
    QApplication::sendEvent(edit, &letter);
    EXPECT_EQ(edit->text(), u"113/03/15"_s);
    shown();
    // Typed over the whole text, then Enter.
    const auto type = [edit](const QString &xDigits) {
        edit->selectAll();
        for (const QChar c : xDigits) {
            QKeyEvent digit(
                QEvent::KeyPress, Qt::Key(Qt::Key_0 + c.digitValue()), Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &digit);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
    };
    const QString refused = u"日期格式輸入錯誤"_s;
    type(u"1130230"_s);
    EXPECT_EQ(shown(), QStringList { refused });
    EXPECT_EQ(v(m, u"TG021"_s), stored);
    EXPECT_EQ(edit->text(), u"113/03/15"_s) << "the stored date is shown again";
    // Letters over the selected date erase it on the screen: leaving the edit refuses that too.
    edit->selectAll();
    for (const QChar c : u"abc"_s) {
        QKeyEvent letter(
            QEvent::KeyPress, Qt::Key(Qt::Key_A + (c.unicode() - u'a')), Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &letter);
    }
    Q_EMIT edit->editingFinished();
    EXPECT_EQ(shown(), QStringList { refused });
    EXPECT_EQ(v(m, u"TG021"_s), stored);
    EXPECT_EQ(edit->text(), u"113/03/15"_s);
    // Emptied by hand, the date is cleared as before.
    edit->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(edit, &erase);
    Q_EMIT edit->editingFinished();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(v(m, u"TG021"_s).trimmed(), QString());
    type(u"1130229"_s);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(v(m, u"TG021"_s), u"20240229"_s);
    f->DoMyCancel();

    // 查詢 takes the date as the form shows it (TG003, the first condition).
    const QString day = v(m, u"TG003"_s);
    const QString shownDay = m.fieldByName(u"TG003"_s).text();
    const QDate next = QDate::fromString(day, u"yyyyMMdd"_s).addDays(1);
    ASSERT_TRUE(next.isValid()) << day.toStdString();
    const QString nextShown
        = QString::number(next.year() - 1911).rightJustified(3, u'0') + next.toString(u"/MM/dd"_s);
    for (const auto &[answer, found] :
        { std::pair { shownDay, 1 }, std::pair { day, 1 }, std::pair { nextShown, 0 } }) {
        SCOPED_TRACE(answer.toStdString());
        messages->presetInputs({ answer, QString(), QString(), QString() });
        ASSERT_TRUE(f->DoMyQuery());
        EXPECT_EQ(m.recordCount(), found);
    }
}

TEST_F(SlipForm, KeysAtTheEndOfTheLineGridAddALine)
{
    struct Case {
        const char *name;
        Qt::Key key;
        bool atLastCell; // the cursor on the line's last column
    };
    const Case cases[] = { { "Down", Qt::Key_Down, false }, { "Insert", Qt::Key_Insert, false },
        { "Enter at the last cell", Qt::Key_Return, true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = openForm<TfrmCOPPI08>(dm.get(), texts());
        ASSERT_TRUE(f->DoMyInsert());
        TDataSet &m = f->qryMaster;
        ASSERT_TRUE(set(m, u"TG042"_s, u"20240315"_s));
        ASSERT_TRUE(put(m, u"TG001"_s, u"2300"_s));
        ASSERT_TRUE(put(m, u"TG004"_s, u"K1"_s));
        ASSERT_TRUE(put(m, u"TG010"_s, u"P1"_s));
        TDataSet &d = f->qryDetail;
        ASSERT_TRUE(f->grdDetailEnter());
        ASSERT_EQ(d.state(), plat::db::DataSetState::Insert);
        DatasetModel *model = f->grdDetail->datasetModel();
        const auto press = [&] {
            if (c.atLastCell)
                f->grdDetail->setCurrentIndex(model->index(model->rowCount() - 1, model->columnCount() - 1));
            QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
            QApplication::sendEvent(f->grdDetail, &key);
        };
        // A blank new line is where the next one goes: no second blank line.
        press();
        EXPECT_EQ(d.recordCount(), 0);
        for (const auto &[field, value] :
            { std::pair { u"TH004"_s, u"ITEM1"_s }, std::pair { u"TH007"_s, u"W1"_s },
                std::pair { u"TH008"_s, u"1"_s }, std::pair { u"TH009"_s, u"PCS"_s } })
            ASSERT_TRUE(put(d, field, value));
        press();
        EXPECT_EQ(d.recordCount(), 1) << shown().join(u'|').toStdString();
        EXPECT_EQ(d.state(), plat::db::DataSetState::Insert);
        EXPECT_EQ(v(d, u"TH003"_s), u"0002"_s);
        // The cursor waits in the new line's item column.
        EXPECT_EQ(f->grdDetail->currentIndex().row(), 1);
        EXPECT_EQ(f->DetailFocusedField(), u"TH004"_s);
        f->DoMyCancel();
    }
}

TEST_F(SlipForm, LineProfitIsCalculatedOnTheRowTheGridReads)
{
    // The grid paints through a clone of the lines: its calculated profit is that of the clone's
    // row, and computing it while the lines are browsed raises nothing.
    auto f = savedSlip();
    TDataSet &d = f->qryDetail;
    ASSERT_EQ(d.state(), plat::db::DataSetState::Browse);
    plat::db::Dataset reader;
    reader.addField(u"INST"_s, plat::db::FieldType::Float, 0, plat::db::FieldKind::Calculated);
    reader.onCalcFields = d.onCalcFields;
    ASSERT_NO_THROW(reader.cloneCursor(d));
    reader.first();
    EXPECT_DOUBLE_EQ(reader.fieldByName(u"INST"_s).asFloat(),
        reader.fieldByName(u"TH012"_s).asFloat() - reader.fieldByName(u"MB049"_s).asFloat());
}

// A message box that takes the focus from the edit being typed into, as one on screen does.
class FocusTakingMessages : public plat::HeadlessMessageService {
public:
    int show(const plat::MessageRequest &xRequest) override
    {
        const int answer = HeadlessMessageService::show(xRequest);
        if (edit)
            Q_EMIT edit->editingFinished();
        return answer;
    }
    QLineEdit *edit = nullptr;
};

void typeInto(QWidget *xEdit, const QString &xText)
{
    for (const QChar c : xText) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(xEdit, &key);
    }
}

TEST_F(SlipForm, TypedHeaderValuesAreCheckedOnceAndBeforeTheSave)
{
    auto boxes = std::make_shared<FocusTakingMessages>();
    const auto previous = plat::installMessageService(boxes);
    const auto restore = qScopeGuard([&previous] { plat::installMessageService(previous); });
    auto f = openForm<TfrmCOPPI08>(dm.get(), texts());
    f->show();
    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &m = f->qryMaster;
    ASSERT_TRUE(set(m, u"TG042"_s, u"20240315"_s));
    ASSERT_TRUE(put(m, u"TG001"_s, u"2300"_s));
    ASSERT_TRUE(put(m, u"TG010"_s, u"P1"_s));
    // A customer that does not exist: warned once, though the box takes the focus; the code stays.
    auto *customer = f->findChild<TztDBEdit *>(u"edTG004"_s);
    ASSERT_NE(customer, nullptr);
    boxes->edit = customer;
    typeInto(customer, u"ZZZ9"_s);
    Q_EMIT customer->editingFinished();
    ASSERT_EQ(boxes->recorded().size(), 1);
    EXPECT_EQ(boxes->recorded().first().request.type, plat::DialogType::Warning);
    EXPECT_EQ(v(m, u"TG004"_s), u"ZZZ9"_s);
    // A slip type typed and not left yet: checked by the save, which it stops.
    auto *type = f->findChild<TztDBEdit *>(u"edTG001"_s);
    ASSERT_NE(type, nullptr);
    boxes->edit = nullptr;
    boxes->clear();
    f->activateWindow();
    type->setFocus();
    ASSERT_EQ(f->focusWidget(), type);
    type->selectAll();
    typeInto(type, u"999999"_s);
    EXPECT_EQ(type->text(), u"9999"_s); // no more than the column holds
    f->btnOk->trigger();
    ASSERT_EQ(boxes->recorded().size(), 1) << boxes->recorded().last().request.text.toStdString();
    EXPECT_EQ(boxes->recorded().first().request.text, u"100007"_s);
    EXPECT_EQ(boxes->recorded().first().request.type, plat::DialogType::Error);
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM COPTG"_s), QStringList { u"0"_s });
    f->DoMyCancel();
}

TEST_F(SlipForm, ClosingAnEntryAsksBeforeGivingItUp)
{
    auto f = openForm<TfrmCOPPI08>(dm.get(), texts());
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    ASSERT_TRUE(f->DoMyInsert());
    ASSERT_TRUE(set(f->qryMaster, u"TG042"_s, u"20240315"_s));
    ASSERT_TRUE(put(f->qryMaster, u"TG001"_s, u"2300"_s));
    shown();
    // 取消 in the box: the window stays with the entry.
    messages->presetAnswers({ plat::mrCancel });
    EXPECT_FALSE(f->close());
    EXPECT_EQ(shown(), QStringList { u"是否放棄正在新增的資料?"_s });
    EXPECT_EQ(v(f->qryMaster, u"TG001"_s), u"2300"_s);
    // 確定: given up and closed, nothing saved.
    messages->presetAnswers({ plat::mrOk });
    EXPECT_TRUE(f->close());
    EXPECT_EQ(shown(), QStringList { u"是否放棄正在新增的資料?"_s });
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM COPTG"_s), QStringList { u"0"_s });
    // A stored slip being edited: asked too, and kept as stored.
    auto g = savedSlip();
    g->setAttribute(Qt::WA_DeleteOnClose, false);
    g->show();
    ASSERT_TRUE(g->DoMyEdit());
    ASSERT_TRUE(put(g->qryMaster, u"TG020"_s, u"changed"_s));
    shown();
    messages->presetAnswers({ plat::mrOk });
    EXPECT_TRUE(g->close());
    EXPECT_EQ(shown(), QStringList { u"是否放棄正在修改的資料?"_s });
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM COPTG WHERE TG020='changed'"_s), QStringList { u"0"_s });
}

TEST_F(SlipForm, TheSaveTakesTheCellStillBeingTyped)
{
    // A quantity typed into its cell, and 確定 clicked before leaving the cell: saved as typed.
    auto f = openForm<TfrmCOPPI08>(dm.get(), texts());
    f->show();
    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &m = f->qryMaster;
    ASSERT_TRUE(set(m, u"TG042"_s, u"20240315"_s));
    ASSERT_TRUE(put(m, u"TG001"_s, u"2300"_s));
    ASSERT_TRUE(put(m, u"TG004"_s, u"K1"_s));
    ASSERT_TRUE(put(m, u"TG010"_s, u"P1"_s));
    TDataSet &d = f->qryDetail;
    ASSERT_TRUE(f->grdDetailEnter());
    for (const auto &[field, value] :
        { std::pair { u"TH004"_s, u"ITEM1"_s }, std::pair { u"TH007"_s, u"W1"_s },
            std::pair { u"TH008"_s, u"1"_s }, std::pair { u"TH009"_s, u"PCS"_s } })
        ASSERT_TRUE(put(d, field, value));
    DatasetModel *model = f->grdDetail->datasetModel();
    const QModelIndex cell = model->index(0, model->columnOf(u"TH008"_s));
    f->grdDetail->setCurrentIndex(cell);
    f->grdDetail->edit(cell);
    auto *editor = f->grdDetail->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText(u"7"_s);
    editor->setFocus();
    ASSERT_EQ(f->focusWidget(), editor);
    f->btnOk->trigger();
    EXPECT_EQ(column(u"SELECT TH008 FROM COPTH"_s), QStringList { u"7"_s })
        << shown().join(u'|').toStdString();
}

} // namespace
