// The maintenance forms of the exchange messages over staged and received
// TAXWC rows: the rows each form lists, the confirmation of one row or all,
// the return with and without its reason, and the allowance void written
// with the confirmation's save.
#include "mig/MigFixture.h"

#include "exchange/forms/TAXPI87.h"
#include "exchange/forms/TAXPI92.h"
#include "exchange/forms/TAXZI01.h"

#include <QAction>
#include <QCoreApplication>

using namespace qntest;

namespace {

// Opens the maintenance forms on TAXWC rows from the loaded script plus a few added ones. Marks
// are read back with separate SQL, so a check sees what was stored and not what a form still holds
// in its edit buffer.
class ExchangeMarkForms : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        // These tables have to exist before the inserts further down, which write to TAXWO and
        // TAXMC.
        for (const QString &table : { u"TAXMC"_s, u"TAXWO"_s, u"TAXWP"_s, u"TAXWQ"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        // A rights row for user U1 per program. A form that checks its rights and finds no row
        // ends with Tag -1, which form() reports as a failure.
        for (const QString &program : { u"TAXPI83"_s, u"TAXPI87"_s, u"TAXPI92"_s, u"TAXPI93"_s, u"TAXPI94"_s,
                 u"TAXPI95"_s, u"TAXPI96"_s, u"TAXPI97"_s, u"TAXPI98"_s, u"TAXPI99"_s, u"TAXPI100"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        loadFixture(u"tests/exchange/ExchangeAnswers.SQL"_s);
        // The three TAXWC rows carry WC083='N', WC085='N' and WC090='2', so they meet the default
        // conditions checked in the first test. WC059='1' on 1232024030000062 is what lets TAXPI99
        // pick it. Each TAXMC voucher holds in MC211 the WC001 number of a B0201 row, and starts
        // with MC260 to MC262 empty so that a written void shows.
        for (const QString &sql :
            { u"INSERT INTO TAXWC (WC001,WC002,WC003,WC004,WC083,WC085,WC090) VALUES "
              u"('AB10000012','A0201','202402','20240221','N','N','2')"_s,
                u"INSERT INTO TAXWC (WC001,WC002,WC003,WC004,WC059,WC083,WC085,WC090) VALUES "
                u"('1232024030000062','B0101','202403','20240312','1','N','N','2')"_s,
                u"INSERT INTO TAXWC (WC001,WC002,WC003,WC004,WC039,WC040,WC044,WC083,WC085,WC090) VALUES "
                u"('1232024030000072','B0201','202403','20240302','20240316','14:00:00','重開','N','N','2')"_s,
                u"INSERT INTO TAXWO (WO001,WO002) VALUES ('A0201','作廢發票')"_s,
                u"INSERT INTO TAXMC (MC001,MC002,MC006,MC211,MC260,MC261,MC262,MC271) VALUES "
                u"('C01','202403','0000071','1232024030000071','','','','N')"_s,
                u"INSERT INTO TAXMC (MC001,MC002,MC006,MC211,MC260,MC261,MC262,MC271) VALUES "
                u"('C01','202403','0000072','1232024030000072','','','','N')"_s })
            dm->ADOConnection1.execute(sql);
    }
    void TearDown() override
    {
        // Objects released with deleteLater wait for an event loop, which the tests do not run.
        // Delivering the deferred deletes here destroys them before the base fixture takes down
        // its own state.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MigFixture::TearDown();
    }
    // Creates a form on the fixture's data module and hands its ownership to the caller. A refused
    // form is still returned, with the collected messages in the failure text, because ASSERT
    // cannot be used in a function that returns a value.
    template<class T> std::unique_ptr<T> form()
    {
        auto f = std::unique_ptr<T>(CreateForm<T>(nullptr, dm.get()));
        // The unique_ptr owns the form; with this attribute set, closing it would lead to a second
        // delete.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_NE(f->Tag, -1) << texts().join(u'|').toStdString();
        return f;
    }
    // The numbers of the listed rows, in their order.
    static QStringList listed(TfrmSingle &f)
    {
        QStringList numbers;
        // The marker keeps a closed query apart from an open one without rows, so an expected
        // empty list also proves that the query was opened.
        if (!f.qryMaster.active())
            return { u"<closed>"_s };
        for (f.qryMaster.first(); !f.qryMaster.eof(); f.qryMaster.next())
            numbers << f.qryMaster.fieldByName(u"WC001"_s).asString().trimmed();
        // The walk ends past the last row. Going back to the first gives later reads a current
        // row, as the check of WC002C needs.
        f.qryMaster.first();
        return numbers;
    }
    // Makes the given row the current one, which the single-row actions work on. A number that is
    // not listed records a failure but does not stop the test, and the cursor is then at the end.
    static void moveTo(TfrmSingle &f, const QString &xNumber)
    {
        for (f.qryMaster.first(); !f.qryMaster.eof(); f.qryMaster.next())
            if (f.qryMaster.fieldByName(u"WC001"_s).asString().trimmed() == xNumber)
                return;
        ADD_FAILURE() << xNumber.toStdString();
    }
    // Reads WC083 from the table. When no row matches, value(0) gives an empty string, which
    // equals neither 'Y' nor 'N', so a missing row fails the comparison.
    QString mark(const QString &xNumber)
    {
        return column(u"SELECT WC083 FROM TAXWC WHERE WC001='"_s + xNumber + u"' AND WC090='2'"_s).value(0);
    }
};

} // namespace

TEST_F(ExchangeMarkForms, EachFormListsTheRowsOfItsDefaultCondition)
{
    // Conditions are compared as plain text, so the blanks at both ends count.
    const QString typed = u" AND WC085='N' "_s;
    // The lambdas return every form as its base TfrmTAXZI01, so one loop can check them all. The
    // lists follow from the conditions: AB10000001 is listed by TAXPI94, which filters on A0101
    // and WC085, but not by TAXPI95, which wants WC083='N'; AB10000003 meets both.
    // 1232024030000061 is in TAXPI98 but not in TAXPI99, which also asks for WC059='1'.
    const struct {
        std::function<std::unique_ptr<TfrmTAXZI01>()> create;
        QString caption, where, type;
        QStringList rows; // listed on showing
        QStringList buttons;
    } cases[] = {
        { [this] { return std::unique_ptr<TfrmTAXZI01>(form<TfrmTAXPI83>()); },
            u"TURNKEY傳送/接收資料維護(TAXPI83)"_s, QString(), QString(), {}, {} },
        { [this] { return std::unique_ptr<TfrmTAXZI01>(form<TfrmTAXPI93>()); },
            u"TURNKEY接收資料維護(TAXPI93)"_s, u" WC090='2' "_s, QString(), {}, {} },
        { [this] { return std::unique_ptr<TfrmTAXZI01>(form<TfrmTAXPI95>()); },
            u"TURNKEY接收待確認作業(TAXPI95)"_s, u" WC090='2' AND WC083='N' "_s, QString(),
            { u"1232024030000062"_s, u"1232024030000072"_s, u"AB10000003"_s, u"AB10000012"_s }, {} },
        { [this] { return std::unique_ptr<TfrmTAXZI01>(form<TfrmTAXPI94>()); },
            u"A0101 B2B交換開立買方接收確認作業(TAXPI94) "_s,
            u" WC090='2' AND WC002='A0101' AND WC085='N' "_s, u"A0101"_s,
            { u"AB10000001"_s, u"AB10000002"_s, u"AB10000003"_s },
            { u"接收確認"_s, u"全部接收確認"_s, u"退回發票"_s } },
        { [this] { return std::unique_ptr<TfrmTAXZI01>(form<TfrmTAXPI96>()); },
            u"A0301 B2B交換退回[賣方]接收後確認作業(TAXPI96)"_s, u" WC090='2' AND WC002='A0301'"_s + typed,
            u"A0301"_s, { u"AB00000031"_s }, { u"接收確認"_s, u"全部接收確認"_s } },
        { [this] { return std::unique_ptr<TfrmTAXZI01>(form<TfrmTAXPI97>()); },
            u"A0201 B2B交換作廢[買方]接收後確認作業(TAXPI97)"_s, u" WC090='2' AND WC002='A0201'"_s + typed,
            u"A0201"_s, { u"AB10000011"_s, u"AB10000012"_s }, { u"接收確認"_s, u"全部接收確認"_s } },
        { [this] { return std::unique_ptr<TfrmTAXZI01>(form<TfrmTAXPI98>()); },
            u"B0101 B2B交換開立折讓證明單通知[買方]接收後確認作業(TAXPI98)"_s,
            u" WC090='2' AND WC002='B0101'"_s + typed, u"B0101"_s,
            { u"1232024030000061"_s, u"1232024030000062"_s }, { u"接收確認"_s, u"全部接收確認"_s } },
        { [this] { return std::unique_ptr<TfrmTAXZI01>(form<TfrmTAXPI99>()); },
            u"B0101 B2B交換開立折讓證明單通知[賣方]接收後確認作業(TAXPI99)"_s,
            u" WC090='2' AND WC002='B0101' AND WC085='N' AND WC059='1' "_s, u"B0101"_s,
            { u"1232024030000062"_s }, { u"接收確認"_s, u"全部接收確認"_s } },
        { [this] { return std::unique_ptr<TfrmTAXZI01>(form<TfrmTAXPI100>()); },
            u"B0201 B2B交換作廢折讓證明單[賣方]接收後確認作業(TAXPI100)"_s,
            u" WC090='2' AND WC002='B0201'"_s + typed, u"B0201"_s,
            { u"1232024030000071"_s, u"1232024030000072"_s }, { u"接收確認"_s, u"全部接收確認"_s } },
    };
    for (const auto &c : cases) {
        auto f = c.create();
        EXPECT_EQ(f->windowTitle(), c.caption);
        EXPECT_EQ(f->DefMasterWhere, c.where) << c.caption.toStdString();
        EXPECT_EQ(f->FWC002, c.type) << c.caption.toStdString();
        EXPECT_EQ(listed(*f), c.rows) << c.caption.toStdString();
        // Texts are gathered in the order of the loop's list, so the expected buttons must be in
        // that order too. Only TAXPI94 is expected to show the third, the return.
        QStringList buttons;
        for (QAction *button : { f->btnWC083, f->btnWC083All, f->btnA0301 })
            if (button->isVisible())
                buttons << button->text();
        EXPECT_EQ(buttons, c.buttons) << c.caption.toStdString();
        EXPECT_FALSE(f->btnInsert->isVisible());
        EXPECT_FALSE(f->btnDelete->isVisible());
    }
    // The other type's names are joined; rows are listed when asked for.
    auto all = form<TfrmTAXPI83>();
    all->DoDirectQuery(u"WC002='A0201'"_s);
    EXPECT_EQ(listed(*all), (QStringList { u"AB10000011"_s, u"AB10000012"_s }));
    // listed() has left the cursor on AB10000011; the name belongs to the TAXWO row for A0201
    // inserted in SetUp.
    EXPECT_EQ(all->qryMaster.fieldByName(u"WC002C"_s).asString(), u"作廢發票"_s);

    // Checked apart from the table because this form shows insert and delete, which the loop
    // expects to be hidden.
    auto confirmed = form<TfrmTAXPI87>();
    EXPECT_EQ(confirmed->windowTitle(), u"A0101 B2B交換開立買方確認作業(TAXPI87)"_s);
    EXPECT_EQ(listed(*confirmed), QStringList { u"AB10000001"_s });
    EXPECT_TRUE(confirmed->btnInsert->isVisible());
    EXPECT_TRUE(confirmed->btnDelete->isVisible());
    auto results = form<TfrmTAXPI92>();
    EXPECT_EQ(results->windowTitle(), u"TURNKEY上傳發票結果維護(TAXPI92)"_s);
    EXPECT_FALSE(results->btnInsert->isVisible());
}

TEST_F(ExchangeMarkForms, ConfirmingAllMarksEveryRowOfTheFormsTypeOnly)
{
    auto f = form<TfrmTAXPI97>();
    ASSERT_TRUE(f->DoWC083(true));
    EXPECT_EQ(mark(u"AB10000011"_s), u"Y"_s);
    EXPECT_EQ(mark(u"AB10000012"_s), u"Y"_s);
    EXPECT_EQ(f->MyState, TfrmSingle::msBrowse);

    // A form without a type marks nothing.
    auto received = form<TfrmTAXPI93>();
    // This form opens without rows, so it is given a condition first. The assertion that rows are
    // listed shows that the missing marks are not due to an empty list.
    received->DoDirectQuery(u"WC083='N'"_s);
    ASSERT_FALSE(listed(*received).isEmpty());
    EXPECT_TRUE(received->DoWC083(true));
    // AB10000003 is an A0101 row, so its 'N' also shows that confirming all in TAXPI97 left it
    // alone.
    EXPECT_EQ(mark(u"AB10000003"_s), u"N"_s);

    // One row: the current one.
    auto notices = form<TfrmTAXPI98>();
    // The second of the two listed rows is chosen, so marking the first one by mistake would fail
    // the check.
    moveTo(*notices, u"1232024030000062"_s);
    ASSERT_TRUE(notices->DoWC083(false));
    EXPECT_EQ(mark(u"1232024030000062"_s), u"Y"_s);
}

TEST_F(ExchangeMarkForms, AReturnedInvoiceNeedsItsReason)
{
    // Time stands still while this object lives, which gives the saved return the stamp 20240309
    // and 15:04:05.
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 9), QTime(15, 4, 5)));
    auto f = form<TfrmTAXPI94>();
    moveTo(*f, u"AB10000003"_s);
    // DoA0301 only opens the edit; the return is stored by DoMyOk. Without WC068 the save is
    // refused and the edit stays open, so the reason can be filled in below and the same edit
    // saved.
    ASSERT_TRUE(f->DoA0301());
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(texts().value(texts().size() - 1), u" 退回發票原因不可空白!"_s);
    EXPECT_EQ(f->MyState, TfrmSingle::msEdit);
    EXPECT_FALSE(f->btnWC083->isEnabled()); // not while an edit is open
    EXPECT_EQ(mark(u"AB10000003"_s), u"N"_s);

    f->qryMaster.fieldByName(u"WC068"_s).setAsString(u"金額錯誤"_s);
    ASSERT_TRUE(f->DoMyOk());
    EXPECT_TRUE(f->btnWC083->isEnabled());
    // column() joins the fields of a row with bars. A return is marked 'B' where a confirmation
    // writes 'Y'.
    EXPECT_EQ(column(u"SELECT WC083,WC087,WC088,WC068 FROM TAXWC WHERE WC001='AB10000003'"_s),
        QStringList { u"B|20240309|15:04:05|金額錯誤"_s });
}

TEST_F(ExchangeMarkForms, TheAllowanceVoidIsWrittenWithTheConfirmationOrNotAtAll)
{
    auto f = form<TfrmTAXPI100>();
    moveTo(*f, u"1232024030000071"_s);
    ASSERT_TRUE(f->DoWC083(false));
    EXPECT_EQ(mark(u"1232024030000071"_s), u"Y"_s);
    // Ordered by MC006, so index 0 is voucher 0000071 and index 1 is 0000072.
    const QString voucher = u"SELECT MC006,MC271,MC260,MC261,MC262 FROM TAXMC ORDER BY MC006"_s;
    // Confirming the allowance sets MC271 to 'Y' and fills the void's date, time and reason in
    // MC260 to MC262. The voucher of the unconfirmed allowance keeps its 'N' and empty fields.
    EXPECT_EQ(
        column(voucher), (QStringList { u"0000071|Y|20240315|13:00:00|折讓錯誤"_s, u"0000072|N|||"_s }));

    // The voucher cannot be written: the confirmation is not saved either, and "all" stops there.
    rawSql("CREATE TRIGGER BLOCK72 BEFORE UPDATE ON TAXMC WHEN NEW.MC006='0000072' "
           "BEGIN SELECT RAISE(ABORT,'locked'); END");
    // The trigger fails the update of voucher 0000072 alone. Both tables are read afterwards,
    // since a mark of 'Y' beside an unchanged voucher would mean the two writes had come apart.
    EXPECT_FALSE(f->DoWC083(true));
    EXPECT_TRUE(texts().join(u'|').contains(u"locked"_s)) << texts().join(u'|').toStdString();
    EXPECT_EQ(mark(u"1232024030000072"_s), u"N"_s);
    EXPECT_EQ(column(voucher).value(1), u"0000072|N|||"_s);
}
