// The cashier bill maintenance, its admin mode and the bill history: opening by
// program code, the check of a transferred day, the e-invoice field locks and
// stamps, the void fields and the admin mode's repair buttons.
#include "PosFixture.h"

#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "forms/FormRegistry.h"
#include "pos/forms/POSPI12.h"
#include "pos/forms/POSPI30.h"
#include "pos/forms/POSPI32.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <tuple>

using namespace qntest;

namespace {

// Records the programs a form opens instead of opening them.
template<class Base> class Recording : public Base {
public:
    using Base::Base;
    QStringList calls;
    // The entry is put together during the call from what CallWork holds at that moment: form
    // name, program code, default value and, for a dialog, the word modal. It returns false
    // without opening a window, so the calling form goes on as if the program had not run.
    bool MyShowChild(const QString &xForm, bool xDialog) override
    {
        calls << xForm + u' ' + CallWork->prId + u' ' + CallWork->defaultValue
                + (xDialog ? u" modal"_s : u""_s);
        return false;
    }
};

// The three programs are tested on the same three bills. Only the bill of 1 March has an invoice
// number; the two of 10 March have none, so tests of stamps and locks start there from empty
// invoice fields.
class PosBillForms : public PosFixture {
protected:
    QStringList companyTables() const override
    {
        // The check of a transferred day reads the sales slips in COPTG and the return slips in
        // COPTI, so both must exist beside the fixture's own tables, even when empty.
        return PosFixture::companyTables() + QStringList { u"COPTG"_s, u"COPTI"_s };
    }
    void SetUp() override
    {
        PosFixture::SetUp();
        // The table has to be created before its texts are loaded. The tests compare complete
        // messages, so they depend on this seed.
        runScript(dm->SysConnection, u"schema/system/MSGCHT.SQL"_s);
        runScript(dm->SysConnection, u"seed/system/MSGCHT_cashier.SQL"_s);
        addBill(u"1150301010001"_s, u"20260301"_s, u"TAXNO='AB12345678',TG258='1111',TG251='09:30:00'"_s);
        addBill(u"1150310010001"_s, u"20260310"_s);
        addBill(u"1150310010002"_s, u"20260310"_s);
    }

    // Creates a form and runs its start-up as the given program. PRID must be set before
    // FormCreate. A Tag of -1 afterwards means that the form refused to open, and the messages are
    // printed as the reason.
    template<class T> std::unique_ptr<T> open(const QString &xProgram)
    {
        auto f = std::make_unique<T>(nullptr, dm.get());
        // The unique_ptr owns the form. If closing deleted it too, it would be destroyed twice.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->PRID = xProgram;
        f->FormCreate();
        EXPECT_NE(f->Tag, -1) << texts().join(u'|').toStdString();
        // Messages from opening are dropped, so a test can compare texts() with exactly what its
        // own steps caused.
        messages->clear();
        return f;
    }
    // The form on one bill, in edit.
    template<class T> std::unique_ptr<T> editing(const QString &xProgram, const QString &xPosNo)
    {
        auto f = open<T>(xProgram);
        // DoDirectQuery takes a ready SQL condition, so the bill number is quoted here.
        f->DoDirectQuery(u"POSTA.POSNO='"_s + xPosNo + u"'"_s);
        EXPECT_TRUE(f->DoMyEdit()) << texts().join(u'|').toStdString();
        return f;
    }
    // Reads the bill numbers in the order of the query. The walk leaves the cursor at the end of
    // the master, so a caller that needs a current bill has to position it again.
    static QStringList bills(TfrmPOSPI12 &f)
    {
        QStringList result;
        for (f.qryMaster.first(); !f.qryMaster.eof(); f.qryMaster.next())
            result << f.qryMaster.fieldByName(u"POSNO"_s).asString();
        return result;
    }
    // Reads a header field without surrounding blanks, so that a field holding only blanks
    // compares equal to an empty one.
    static QString S(TfrmPOSPI12 &f, const QString &xField)
    {
        return f.qryMaster.fieldByName(xField).asString().trimmed();
    }
};

} // namespace

TEST_F(PosBillForms, AdminAndHistoryOpenByProgramCodeEmptyNewestFirst)
{
    // Without a register and a store the forms open as they would away from a cash desk, which is
    // the state the caption check below needs.
    PosSet.PosID.clear();
    PosSet.StoreNO.clear();
    TdmMIS *savedDm = dmMIS;
    // The registry is given only a class name and a parent, so the form finds its data module
    // through this global. The guard puts the old pointer back even when an ASSERT leaves the test
    // early.
    dmMIS = dm.get();
    const auto restore = qScopeGuard([savedDm] { dmMIS = savedDm; });
    const struct {
        QString className, caption;
    } cases[] = {
        { u"TfrmPOSPI30"_s, u"收銀資料-管理員模式(POSPI30)"_s },
        { u"TfrmPOSPI32"_s, u"收銀單歷史查詢(POSPI32)"_s },
    };
    for (const auto &c : cases) {
        std::unique_ptr<TfrmBase> base(FormRegistry::construct(c.className, nullptr));
        ASSERT_NE(base, nullptr) << c.className.toStdString();
        base->setAttribute(Qt::WA_DeleteOnClose, false);
        base->FormCreate();
        ASSERT_NE(base->Tag, -1) << texts().join(u'|').toStdString();
        // The cast to a reference throws if the registry built something that is not derived from
        // TfrmPOSPI12, so a wrong registration fails here.
        auto &f = dynamic_cast<TfrmPOSPI12 &>(*base);
        EXPECT_EQ(f.windowTitle(), c.caption);
        // Away from a register the caption names no register.
        f.ShowCaption();
        EXPECT_FALSE(f.windowTitle().contains(u"台號"_s)) << f.windowTitle().toStdString();
        EXPECT_TRUE(f.qryMaster.active());
        EXPECT_TRUE(f.qryMaster.isEmpty()) << c.className.toStdString();
        // The inherited form code works through the base pointers, so they must point at the
        // widgets of this form's own layout.
        EXPECT_EQ(f.lblTitle, f.lblTitleUI);
        EXPECT_EQ(f.wwDBGrid1, static_cast<QWidget *>(f.wwDBGrid1UI));
        // The form opens with an active but empty query. A condition that is true for each row
        // then loads all three bills, and the highest number has to come first.
        f.DoDirectQuery(u"1=1"_s);
        EXPECT_EQ(bills(f), (QStringList { u"1150310010002"_s, u"1150310010001"_s, u"1150301010001"_s }));
    }
}

// A bill's day counts as transferred when a slip carries the key of store and day, S01-20260310
// for the bill used here. A sales slip must also be confirmed with TG034='Y'. The maintenance then
// refuses to edit and says which slip to delete first.
TEST_F(PosBillForms, TransferredDayRefusesEditInMaintenanceOnly)
{
    const QString slip = u"請先刪除銷貨單. 改完記得跑 收銀資料拋轉後台作業(POSAB01)"_s;
    const QString ret = u"請先刪除銷退單. 改完記得跑 收銀資料拋轉後台作業(POSAB01)"_s;
    const struct {
        QString setup, message;
    } cases[] = {
        { QString(), QString() },
        { u"INSERT INTO COPTG (TG001,TG002,TG003,TG034,TG040) VALUES ('AS01','0001','20260310','N','S01-20260310')"_s,
            QString() }, // a sales slip that is not confirmed
        { u"INSERT INTO COPTG (TG001,TG002,TG003,TG034,TG040) VALUES ('AS01','0002','20260310','Y','S01-20260309')"_s,
            QString() }, // another day's transfer
        { u"INSERT INTO COPTG (TG001,TG002,TG003,TG034,TG040) VALUES ('AS01','0003','20260310','Y','S01-20260310')"_s,
            slip },
        { u"DELETE FROM COPTG; INSERT INTO COPTI (TI001,TI002,TI003,TI049) VALUES ('CS01','0001','20260310','S01-20260310')"_s,
            ret },
    };
    // The rows of earlier cases stay in the tables, so the fourth case finds the right slip among
    // two that do not count. The last case empties COPTG first, so only the return slip can cause
    // its refusal.
    for (const auto &c : cases) {
        // A setup may hold several statements, which are run one by one. The empty setup of the
        // first case yields none.
        for (const QString &statement : c.setup.split(u"; "_s, Qt::SkipEmptyParts))
            exec(statement);
        auto f = open<TfrmPOSPI12>(u"POSPI12"_s);
        f->DoDirectQuery(u"POSTA.POSNO='1150310010001'"_s);
        EXPECT_EQ(f->Is2COP(), !c.message.isEmpty()) << c.setup.toStdString();
        EXPECT_EQ(texts(), c.message.isEmpty() ? QStringList() : QStringList { c.message });
        // Is2COP has already shown its message once. Clearing keeps it apart from what DoMyEdit
        // shows.
        messages->clear();
        EXPECT_EQ(f->DoMyEdit(), c.message.isEmpty());
        EXPECT_EQ(f->qryMaster.state() == plat::db::DataSetState::Edit, c.message.isEmpty());
        f->DoMyCancel();
        messages->clear();
        // the admin mode edits a transferred day
        auto admin = open<TfrmPOSPI30>(u"POSPI30"_s);
        admin->DoDirectQuery(u"POSTA.POSNO='1150310010001'"_s);
        EXPECT_FALSE(admin->Is2COP());
        EXPECT_TRUE(admin->DoMyEdit());
        EXPECT_EQ(texts(), QStringList());
        admin->DoMyCancel();
    }
}

// SetTG016 decides which invoice fields can be typed in. In maintenance the carrier fields are
// open and the fields in locked are closed; in admin mode both groups are open, together with the
// void mark TG263 and the void reason TG262.
TEST_F(PosBillForms, InvoiceFieldLocksInMaintenanceAndAdminMode)
{
    const QStringList carrier { u"TG252"_s, u"TG253"_s, u"TG254"_s, u"TG255"_s, u"TG256"_s };
    const QStringList locked { u"DATE1"_s, u"TG251"_s, u"TG258"_s, u"TG259"_s, u"TG260"_s, u"TG261"_s,
        u"TG264"_s, u"TG265"_s, u"TG266"_s, u"TG267"_s, u"TG268"_s, u"TG269"_s, u"TG270"_s, u"TG271"_s,
        u"TG272"_s };
    {
        // This form lives in its own block, so it is gone before the admin form opens the same
        // bill for editing.
        auto f = editing<TfrmPOSPI12>(u"POSPI12"_s, u"1150310010001"_s);
        EXPECT_FALSE(f->FieldEnabled(u"TG263"_s));
        f->SetTG016();
        for (const QString &name : carrier)
            EXPECT_TRUE(f->FieldEnabled(name)) << name.toStdString();
        for (const QString &name : locked)
            EXPECT_FALSE(f->FieldEnabled(name)) << name.toStdString();
        EXPECT_TRUE(f->FieldEnabled(u"TG257"_s)); // left as laid out
        f->DoMyCancel();
    }
    auto f = editing<TfrmPOSPI30>(u"POSPI30"_s, u"1150310010001"_s);
    EXPECT_TRUE(f->FieldEnabled(u"TG263"_s));
    f->SetTG016();
    for (const QString &name : carrier + locked + QStringList { u"TG262"_s, u"TG263"_s })
        EXPECT_TRUE(f->FieldEnabled(name)) << name.toStdString();
    f->DoMyCancel();
}

// The stamps hang on changes of TAXNO: setting the field is enough to fill the issue time TG251
// and the random code TG258, with no further call. The code is checked only for its form of four
// digits, as its value differs from run to run.
TEST_F(PosBillForms, InvoiceStampsAndRandomCodes)
{
    auto f = editing<TfrmPOSPI12>(u"POSPI12"_s, u"1150310010001"_s);
    const QRegularExpression fourDigits(u"^\\d{4}$"_s);
    // no invoice number: nothing stamped
    f->SetTG016();
    EXPECT_EQ(S(*f, u"TG251"_s), QString());
    EXPECT_EQ(S(*f, u"TG258"_s), QString());
    // a number: the issue time and a random code
    f->qryMaster.fieldByName(u"TAXNO"_s).setAsString(u"AB00000009"_s);
    EXPECT_EQ(S(*f, u"TG251"_s), u"10:00:00"_s);
    const QString code = S(*f, u"TG258"_s);
    EXPECT_TRUE(fourDigits.match(code).hasMatch()) << code.toStdString();
    // clearing the number keeps the code; the stamped time stays
    f->qryMaster.fieldByName(u"TAXNO"_s).setAsString(QString());
    EXPECT_EQ(S(*f, u"TG258"_s), code);
    EXPECT_EQ(S(*f, u"TG251"_s), u"10:00:00"_s);
    // a new number always draws a new code (twenty draws of 10000 are not all equal)
    QSet<QString> drawn;
    for (int i = 0; i < 20; ++i) {
        // The last digit runs from 0 to 9 twice, so each number differs from the one before it and
        // each assignment is a real change of the field.
        f->qryMaster.fieldByName(u"TAXNO"_s).setAsString(u"AB0000001"_s + QString::number(i % 10));
        drawn << S(*f, u"TG258"_s);
        EXPECT_TRUE(fourDigits.match(S(*f, u"TG258"_s)).hasMatch());
    }
    // A set keeps equal codes only once, so more than one entry proves that the code was drawn
    // again.
    EXPECT_GT(drawn.size(), 1);
    f->DoMyCancel();
}

// The void mark TG263 drives the other void fields: Y stamps date and time, N empties them
// together with the reason TG262 and TG267. The stamp is the current day of the test, 20260320,
// and not the bill's own date, 20260310.
TEST_F(PosBillForms, VoidFieldsFollowTheVoidMarks)
{
    auto f = editing<TfrmPOSPI30>(u"POSPI30"_s, u"1150310010001"_s);
    TDataSet &m = f->qryMaster;
    m.fieldByName(u"TG263"_s).setAsString(u"Y"_s);
    EXPECT_EQ(S(*f, u"TG260"_s), u"20260320"_s);
    EXPECT_EQ(S(*f, u"TG261"_s), u"10:00:00"_s);
    m.fieldByName(u"TG262"_s).setAsString(u"開錯"_s);
    m.fieldByName(u"TG267"_s).setAsString(u"A123"_s);
    m.fieldByName(u"TG263"_s).setAsString(u"N"_s);
    for (const QString &name : { u"TG260"_s, u"TG261"_s, u"TG262"_s, u"TG267"_s })
        EXPECT_EQ(S(*f, name), QString()) << name.toStdString();
    // the bill's void state carries into the invoice's void mark
    m.fieldByName(u"CANCEL"_s).setAsString(u"Y"_s);
    EXPECT_EQ(S(*f, u"TG263"_s), u"Y"_s);
    EXPECT_EQ(S(*f, u"TG260"_s), u"20260320"_s);
    // a voided invoice is saved only with date, time and reason
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(texts(), QStringList { u"作廢日期-作廢時間-作廢原因 不可空白!"_s });
    messages->clear();
    // The refused save leaves the bill in edit, so the missing reason can be entered and the save
    // repeated.
    m.fieldByName(u"TG262"_s).setAsString(u"開錯"_s);
    ASSERT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    // The columns are joined into one text in the order CANCEL, TG263, date, time, reason: Y, Y,
    // 20260320, 10:00:00 and 開錯. Reading from the table shows that the values were stored and not
    // just displayed.
    EXPECT_EQ(column(u"SELECT CANCEL+TG263+TG260+TG261+TG262 FROM POSTA WHERE POSNO='1150310010001'"_s),
        QStringList { u"YY2026032010:00:00開錯"_s });
}

TEST_F(PosBillForms, AdminJobsAndCarrierRepair)
{
    auto f = open<Recording<TfrmPOSPI30>>(u"POSPI30"_s);
    f->DoDirectQuery(u"POSTA.POSNO='1150301010001'"_s);
    // The two buttons exclude each other: the upload jobs run on a stored bill outside edit, and
    // the carrier repair needs the bill in edit. The same pair is checked the other way round
    // further down.
    EXPECT_FALSE(f->btnTG255->isEnabled());
    EXPECT_TRUE(f->btnA2->isEnabled());
    // The jobs take ranges from and to, so a single bill is passed by giving its date and its
    // invoice number twice.
    const QString range = u"sp01=20260301,20260301||sp04=AB12345678,AB12345678"_s;
    // The tax version chooses the pair of programs: TAXPB143 and TAXPB141 when it is on, TAXPB107
    // and TAXPB80 when it is off. In both, btnA2 starts the void job and btnA3 the issue job,
    // which alone gets btnReload=Y.
    for (const bool v2 : { true, false }) {
        glb.glb.isTaxV2 = v2;
        f->btnA2Click();
        f->btnA3Click();
    }
    EXPECT_EQ(f->calls,
        (QStringList { u"F0701 B2C收銀平台存證註銷發票(TAXPB143) TAXPB143 "_s + range + u" modal"_s,
            u"收銀單F0401平台存證開立發票訊息上傳(TAXPB141) TAXPB141 "_s + range + u"||btnReload=Y modal"_s,
            u"收銀單C0701 平台存證B2C註銷發票訊息(TAXPB107) TAXPB107 "_s + range + u" modal"_s,
            u"收銀單C0401平台存證開立發票訊息[B2C]上傳資料產生作業(TAXPB80) TAXPB80 "_s + range
                + u"||btnReload=Y modal"_s }));
    // each job's answer is shown and kept in the result list as it comes
    QStringList answers;
    for (const QString &program : { u"TAXPB143"_s, u"TAXPB141"_s, u"TAXPB107"_s, u"TAXPB80"_s })
        answers << u"XXX "_s + program + u" 沒呼叫到外部. 也可能系統程式建立作業(ADMPI86) 沒設."_s;
    // No program was really started, so each of the four answers says that nothing was called.
    // Their order is the order of the clicks.
    EXPECT_EQ(texts(), answers);
    EXPECT_EQ(f->resultText(), answers.join(u'\n'));
    messages->clear();

    // The row is changed by SQL behind the form's back, so the bill has to be queried again before
    // the form sees the carrier.
    exec(u"UPDATE POSTA SET TG254='3J0002',TG255='/ABC1234',TG256='/ABC1234' WHERE POSNO='1150301010001'"_s);
    f->DoDirectQuery(u"POSTA.POSNO='1150301010001'"_s);
    ASSERT_TRUE(f->DoMyEdit());
    EXPECT_TRUE(f->btnTG255->isEnabled());
    EXPECT_FALSE(f->btnA2->isEnabled());
    // The repair first shows the remaining steps as a prompt, then empties the three carrier
    // fields, saves the bill and reports OK. It ends the edit itself, which is why the dataset is
    // back in browse without a call of DoMyOk.
    f->doTG255();
    EXPECT_EQ(texts(),
        (QStringList {
            u"1.載具清空.確定\r2.印發票(POSAR01)\r3.註銷發票(TAXPB107)\r4.開立上傳(TAXPB80)\r"_s, u"OK"_s }));
    // ISNULL makes an empty field and a NULL count the same, and the leading x keeps the result
    // from being empty itself, so exactly x means that all three are cleared.
    EXPECT_EQ(column(u"SELECT 'x'+ISNULL(TG254,'')+ISNULL(TG255,'')+ISNULL(TG256,'') FROM POSTA WHERE "
                     u"POSNO='1150301010001'"_s),
        QStringList { u"x"_s });
    EXPECT_EQ(f->qryMaster.state(), plat::db::DataSetState::Browse);
}

TEST_F(PosBillForms, HistoryCannotEdit)
{
    auto f = open<TfrmPOSPI32>(u"POSPI32"_s);
    f->DoDirectQuery(u"1=1"_s);
    EXPECT_FALSE(f->btnEdit->isVisible());
    // F5 runs the edit button only while it is enabled
    EXPECT_FALSE(f->btnEdit->isEnabled());
    // The maintenance is opened on the same bills as a counter-check: its buttons are enabled
    // there, so the disabled button above belongs to the history form and not to the data.
    auto maintenance = open<TfrmPOSPI12>(u"POSPI12"_s);
    maintenance->DoDirectQuery(u"1=1"_s);
    EXPECT_TRUE(maintenance->btnEdit->isEnabled());
    EXPECT_TRUE(maintenance->btnHandMake->isEnabled());
}

namespace {

// The bill's totals as the cashier form computes them are not part of this form.
class SummingPOSPI12 : public TfrmPOSPI12 {
public:
    using TfrmPOSPI12::TfrmPOSPI12;
    int calcs = 0;
    // Only counts the calls, so the sums written to the header stay as the form left them and the
    // test can still see that the calculation was triggered.
    void DoCalc() override { ++calcs; }
};

} // namespace

TEST_F(PosBillForms, LineTotalsGoIntoTheHeader)
{
    // The two lines are inserted before the form opens the bill, so they are loaded with it. Their
    // totals give 105+210=315 and their taxes 5+10=15.
    for (const auto &[item, total, tax] : { std::tuple { u"0001"_s, 105, 5 }, { u"0002"_s, 210, 10 } })
        exec(u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,QTY,PRICE,TOTAL,TAX) VALUES "
             u"('S01','1150310010001','"_s
            + item + u"','P001',1,"_s + QString::number(total) + u',' + QString::number(total) + u','
            + QString::number(tax) + u')');
    auto f = editing<SummingPOSPI12>(u"POSPI12"_s, u"1150310010001"_s);
    f->OnHandSumTotal();
    EXPECT_EQ(f->qryMaster.fieldByName(u"PRICE"_s).asFloat(), 315);
    EXPECT_EQ(f->qryMaster.fieldByName(u"TAX"_s).asFloat(), 15);
    EXPECT_GT(f->calcs, 0); // a changed price runs the cashier's totals
    f->DoMyCancel();
}

namespace {

// The item lookup of the cashier form is not part of this form: the item row is read directly.
class ItemPOSPI12 : public TfrmPOSPI12 {
public:
    using TfrmPOSPI12::TfrmPOSPI12;
    // Finds an item by its number or its barcode and leaves Product open on the row. The code is
    // passed twice, once for each parameter of the query.
    bool DoProduct(const QString &xCode) override
    {
        OpenAux(Product, u"SELECT * FROM INVMB WHERE MB001=:MB001 OR MB013=:MB013"_s, { xCode, xCode });
        return !Product.isEmpty();
    }
};

} // namespace

TEST_F(PosBillForms, TheInputLineIsNoCashiersLineAndTheTitleShowsWhole)
{
    for (const QString &program : { u"POSPI30"_s, u"POSPI32"_s }) {
        SCOPED_TRACE(program.toStdString());
        std::unique_ptr<TfrmPOSPI12> f;
        if (program == u"POSPI30"_s)
            f = open<TfrmPOSPI30>(program);
        else
            f = open<TfrmPOSPI32>(program);
        // The widths checked at the end exist only after a real layout, so the form gets a size,
        // is shown, has the cashier page brought to the front and then handles its pending events.
        f->resize(1024, 700);
        f->show();
        f->PageControl1->setCurrentWidget(f->tsData);
        f->pcBill->setCurrentWidget(f->tsCashier);
        QCoreApplication::processEvents();
        // Typed and entered, the text stays as typed: no barcode look-up, no letter taken off.
        QLineEdit *input = f->EditInputUI;
        // Each key is sent as press and release, since a cashier's input could react to either.
        // The events go straight to the widget, so the result does not depend on which window has
        // the focus.
        for (const auto &[key, text] : { std::pair { Qt::Key_A, u"A"_s }, std::pair { Qt::Key_0, u"0"_s },
                 std::pair { Qt::Key_0, u"0"_s }, std::pair { Qt::Key_1, u"1"_s },
                 std::pair { Qt::Key_Return, u"\r"_s } }) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(input, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(input, &release);
        }
        EXPECT_EQ(input->text(), u"A001"_s);
        EXPECT_EQ(f->lblTitleUI->text(), QString());
        // The longest refusal of the title line is read whole.
        const QString refusal = u"發票已列印!不可再輸入.請\"新增\"或\"作廢\"本帳單."_s;
        f->ErrorMsg(refusal);
        QCoreApplication::processEvents();
        QLabel *title = f->lblTitleUI;
        EXPECT_EQ(title->text(), u"錯誤:"_s + refusal);
        // The label must offer at least the width of the complete text in its own font, including
        // the 錯誤: that ErrorMsg puts in front; otherwise the end of the refusal would be cut off.
        EXPECT_GE(title->contentsRect().width(), title->fontMetrics().horizontalAdvance(title->text()));
        EXPECT_GE(title->height(), title->fontMetrics().height());
    }
}

TEST_F(PosBillForms, LookupsOfTheBillItemsPointsAndInvoiceLog)
{
    // These two tables are needed by this test alone, so they are created here and not in
    // companyTables.
    for (const QString &table : { u"POSLD"_s, u"TURNKEY_MESSAGE_LOG"_s })
        runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
    runScript(dm->SysConnection, u"seed/system/OpenWin_cashier.SQL"_s);
    // P002 has no barcode, and P003 is linked only to store S02 in INVMC. The lookup for a bill of
    // S01 may therefore offer just the first two.
    exec(u"INSERT INTO INVMB (MB001,MB002,MB013) VALUES ('P001','可樂','4710001'),('P002','洋芋片',''),"
         u"('P003','別店品','4710003')"_s);
    exec(u"INSERT INTO INVMC (MC001,MC002) VALUES ('P001','S01'),('P002','S01'),('P003','S02')"_s);
    exec(u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,QTY,PRICE,TOTAL,TAX) VALUES "
         u"('S01','1150301010001','0001','P001',1,100,100,5)"_s);
    exec(
        u"INSERT INTO POSLD (LD001,LD002,LD003,LD004,LD006,LD014) VALUES "
        u"('S01','1150301010001','0001','20260301',12,'VIP01'),('S01','1150310010001','0001','20260310',7,'VIP02')"_s);
    // The log's identifier joins message kind, invoice number and date: C0401, AB12345678 and
    // 20260301. The second row belongs to another invoice and must not be listed.
    exec(u"INSERT INTO TURNKEY_MESSAGE_LOG (SEQNO,SUBSEQNO,MESSAGE_DTS,STATUS,INVOICE_IDENTIFIER) VALUES "
         u"('1','1','20260301093000000','C','C0401AB1234567820260301'),"
         u"('2','1','20260302093000000','E','C0401AB9999999920260302')"_s);
    TdmMIS *savedDm = dmMIS;
    dmMIS = dm.get(); // the lookup window reads its definition through the program's data module
    // The guard is declared before the forms, so they are destroyed first and still find the data
    // module while closing.
    const auto restore = qScopeGuard([savedDm] { dmMIS = savedDm; });
    auto f = open<Recording<ItemPOSPI12>>(u"POSPI30"_s);
    f->DoDirectQuery(u"POSTA.POSNO='1150301010001'"_s);
    // Returns the text of the last prompt and clears the record, so the next check cannot pass on
    // an old prompt. It gives an empty text when nothing was shown.
    const auto prompt = [this] {
        const QString text
            = messages->recorded().isEmpty() ? QString() : messages->recorded().last().request.text;
        messages->clear();
        return text;
    };
    // the bill's points and the invoice's log (cancelled)
    f->btnPOSLDClick();
    QString shown = prompt();
    EXPECT_TRUE(shown.contains(u"VIP01"_s)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u"VIP02"_s)) << shown.toStdString();
    auto admin = open<TfrmPOSPI30>(u"POSPI30"_s);
    admin->DoDirectQuery(u"POSTA.POSNO='1150301010001'"_s);
    admin->btnA4Click();
    shown = prompt();
    EXPECT_TRUE(shown.contains(u"C0401AB1234567820260301"_s)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u"AB99999999"_s)) << shown.toStdString();
    // another item of the store for the current line: its code when it has no barcode
    ASSERT_TRUE(f->DoMyEdit());
    f->qryHand1.first();
    // The answer must be waiting before the click, because the lookup asks for it while the click
    // is running. The number picks a row of the list, so 2 means P002.
    messages->presetInputs({ u"2"_s });
    f->btnINVMB001ZZClick();
    shown = prompt();
    EXPECT_FALSE(shown.contains(u"P003"_s)) << shown.toStdString();
    EXPECT_EQ(f->qryHand1.fieldByName(u"INVMB001"_s).asString(), u"P002"_s);
    messages->presetInputs({ u"1"_s });
    f->btnINVMB001ZZClick();
    // P001 has a barcode, so the lookup enters 4710001 in place of the item number. The line still
    // ends up with P001, because DoProduct also searches by barcode.
    EXPECT_EQ(f->InputText(), u"4710001"_s);
    EXPECT_EQ(f->qryHand1.fieldByName(u"INVMB001"_s).asString(), u"P001"_s);
    f->DoMyCancel();
    // the member's programs of another executable
    f->btnPOSPI16Click();
    // The first entry is already this program, so none of the lookups above opened a child form.
    // Reading with value gives an empty text instead of failing hard when no call was recorded.
    EXPECT_EQ(f->calls.value(0).left(8), u"(POSPI16"_s);
}
