// The cashier's checkout: the manual discounts, the card number, the payment
// dialog, holding a bill and the total key with its order of steps.
#include "PosCashier.h"

#include "core/Global.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "pos/PosPayment.h"
#include "support/SmallFileSystem.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

using namespace qntest;
using plat::db::DataSetState;

namespace {

// Records the steps of the total key that leave the form.
class CheckoutPOS : public CashierPOS {
public:
    using CashierPOS::CashierPOS;
    // Notes the step and then runs the real one, as DoMyOk does too: the number and the save must
    // take place for the tables to be checked. The drawer, coupon, bonus, printing and parking
    // steps are noted only.
    bool SetTaxno() override
    {
        calls << u"SetTaxno"_s;
        return TfrmPOSZI01::SetTaxno();
    }
    void OpenCashBox() override { calls << u"OpenCashBox"_s; }
    void DoUpdateCoupon() override { calls << u"DoUpdateCoupon"_s; }
    bool DoMyOk() override
    {
        calls << u"DoMyOk"_s;
        return TfrmPOSZI01::DoMyOk();
    }
    void UpdateBonus(const QString &xCNO, const QString &, int xPoints) override
    {
        // Without a member the number is empty and two blanks remain, which is why the tests
        // expect "UpdateBonus  0".
        calls << u"UpdateBonus "_s + xCNO + u' ' + QString::number(xPoints);
    }
    void PrintVouch(bool xAuto) override { calls << u"PrintVouch "_s + QString::number(xAuto); }
    void doStopCar(const QString &xPRID) override { calls << u"doStopCar "_s + xPRID; }
    bool DoReturnCANCEL(const QString &xStoreno, const QString &xPosNO, const QString &xTaxNo, int xMF003,
        bool isCheck, const QString &xNowDate) override
    {
        // The flag is written as 1 or 0 and the parts are joined by blanks, so the test can
        // compare one text. True lets the total key go on.
        calls << QStringList { u"DoReturnCANCEL"_s, xStoreno, xPosNO, xTaxNo, QString::number(xMF003),
            QString::number(isCheck), xNowDate }
                     .join(u' ');
        return true;
    }
};

// Cashier tests with a store that offers the payment methods 2 to 4 and takes card amounts from
// 100 to 5000. till() gives the form without a bill, billOf200() one with a bill in progress, and
// posted() reads back what was stored of the current bill.
class PosCheckout : public CashierFixture {
protected:
    void SetUp() override
    {
        CashierFixture::SetUp();
        exec(u"UPDATE POSMC SET ISPAYKIND2='Y',ISPAYKIND3='Y',ISPAYKIND4='Y',CARD1=100,CARD2=5000"_s);
    }
    // The terminal issues e-invoices from the store's range XY00000001-XY00000050.
    void eInvoiceTerminal()
    {
        runScript(dm->ADOConnection1, u"schema/company/POSMD.SQL"_s);
        exec(u"UPDATE POSMA SET KIND='4'"_s);
        exec(u"UPDATE POSMC SET MC029='12345678' WHERE MC001='S01'"_s);
        // MD009 holds the last number drawn and is empty while the range is unused; the first bill
        // takes 00000001 and leaves that value here.
        exec(u"INSERT INTO POSMD (MD001,MD002,MD003,MD004,MD005,MD006,MD007,MD008,MD009,MD010,MD011,MD012) "
             u"VALUES ('S01','07','202603','0001','202604','XY','00000001','00000050','',50,1,'12345678')"_s);
    }
    std::unique_ptr<CheckoutPOS> till()
    {
        // The same steps as cashier(), but for the form that also records the checkout.
        auto f = std::make_unique<CheckoutPOS>(nullptr, dm.get());
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->PRID = u"POSPI12"_s;
        f->FormCreate();
        EXPECT_NE(f->Tag, -1) << texts().join(u'|').toStdString();
        f->FormShow();
        return f;
    }
    // A bill in progress of two pieces of P1 (200).
    std::unique_ptr<CheckoutPOS> billOf200()
    {
        auto f = till();
        EXPECT_TRUE(f->NewBill());
        scan(*f, u"4710001"_s);
        scan(*f, u"4710001"_s);
        // The recount records promotion steps, so it runs before calls is cleared. Scanning the
        // same code twice gave one line with two pieces.
        f->BillTotal();
        f->calls.clear();
        messages->clear();
        return f;
    }
    // Reads the table, not the form's dataset, with several columns joined by a bar. If the bill
    // has no row the text is empty, just as for a single empty column.
    QString posted(CashierPOS &f, const QString &xColumns)
    {
        return rows(u"SELECT "_s + xColumns + u" FROM POSTA WHERE POSNO='"_s + h(f, u"POSNO"_s) + u"'"_s)
            .value(0);
    }
};

} // namespace

TEST_F(PosCheckout, ManualDiscounts)
{
    struct Case {
        bool rate;
        QString input, field, value, title;
    };
    const QString rateFormat = u"錯誤:打折輸入錯誤.輸入格式為 9.5 或 8 或 7.5"_s;
    // A rate is the part still to be paid, in tenths: 9.5 on 200 takes off 5 percent, 10, and 8
    // takes off 40. The ends 0 and 10 are refused, and a text that is no number has its own
    // message. An amount is stored as typed, so -20 is a surcharge shown as 20, and 0 is titled as
    // a surcharge too.
    const QList<Case> cases {
        { true, u"9.5"_s, u"TA053"_s, u"10"_s, u"整張 9.5折 小計:200.00   折扣:10.00   元"_s },
        { true, u"8"_s, u"TA053"_s, u"40"_s, u"整張 8折 小計:200.00   折扣:40.00   元"_s },
        { true, u"10"_s, u"TA053"_s, u"0"_s, rateFormat },
        { true, u"0"_s, u"TA053"_s, u"0"_s, rateFormat },
        { true, u"九折"_s, u"TA053"_s, u"0"_s, u"錯誤:打折輸入錯誤."_s },
        { false, u"-20"_s, u"TA051"_s, u"-20"_s, u"加價: 20元"_s },
        { false, u"0"_s, u"TA051"_s, u"0"_s, u"加價: 0元"_s },
        { false, u"15"_s, u"TA051"_s, u"15"_s, u"折讓: 15元"_s },
    };
    for (const Case &c : cases) {
        // A fresh bill for each case; the cancel at the end drops it, so no discount carries over
        // to the next.
        auto f = billOf200();
        f->SetInputText(c.input);
        c.rate ? f->BillDisCountRate() : f->BillDiscount();
        EXPECT_EQ(f->qryMaster.fieldByName(c.field).asFloat(), c.value.toDouble()) << c.input.toStdString();
        EXPECT_EQ(f->lblTitle->text(), c.title) << c.input.toStdString();
        // Holds for the refused inputs as well: a wrong discount is not left in the input line.
        EXPECT_TRUE(f->InputText().isEmpty());
        f->DoMyCancel();
    }
}

TEST_F(PosCheckout, CardNumberKeepsOnlyFourDigits)
{
    auto f = billOf200();
    f->SetInputText(u"150"_s);
    // The first two entries have two and five digits and are asked for again, giving the two
    // messages counted below. 0042 is taken with its leading zeros, so the field has to be read as
    // text.
    messages->presetInputs({ u"42"_s, u"12345"_s, u"0042"_s });
    f->DoCREDITCARD();
    EXPECT_EQ(h(*f, u"CREDITCARD"_s), u"150"_s);
    EXPECT_EQ(h(*f, u"TG269"_s), u"0042"_s);
    EXPECT_EQ(texts().count(u"輸入不正確，重新輸入!"_s), 2);

    // cancelling ends once a valid number stands; nothing confirmed
    messages->clear();
    messages->presetAnswers({ plat::mrCancel });
    EXPECT_FALSE(f->inputCreditCardNo(u"輸入信用卡號 末四碼"_s));
    EXPECT_EQ(h(*f, u"TG269"_s), u"0042"_s);

    // a run without a screen whose script runs dry stops asking
    messages->clear();
    // With the number emptied there is no valid one to fall back on, so the question repeats.
    f->qryMaster.fieldByName(u"TG269"_s).setAsString(QString());
    EXPECT_TRUE(f->inputCreditCardNo(u"輸入信用卡號 末四碼"_s));
    EXPECT_EQ(h(*f, u"TG269"_s), QString());
    // After twenty refusals the question gives up. It returns true although no number was entered,
    // so the result alone does not show that a number stands.
    EXPECT_EQ(texts().count(u"輸入不正確，重新輸入!"_s), 20);

    struct Case {
        QString entered, kept;
    };
    // In a swipe the digits before the first ^ count, so 9876 is kept and not the 2512 at the end.
    // A number shorter than four digits is kept whole.
    for (const Case &c : { Case { u"4000123412345678"_s, u"5678"_s },
             Case { u"%B4000123412349876^WANG/MING^2512"_s, u"9876"_s }, Case { u"12"_s, u"12"_s } })
        EXPECT_EQ(pos::cardLastFour(c.entered), c.kept) << c.entered.toStdString();
}

TEST_F(PosCheckout, PaymentDialog)
{
    struct Case {
        QStringList inputs; // method, cash, then the method's own questions
        QString creditCard, card, notPayed, error, log;
    };
    // Card amounts under 100 or over 5000 are refused, but -50 passes as the lower limit does not
    // hold for a negative amount. 1.5 fails because it is not a whole amount. In the last case the
    // 80 goes on account and lands in NOTPAYED.
    const QList<Case> cases {
        { { u"3"_s, u"200"_s, u"-50"_s, u"4000123412345678"_s }, u"-50"_s, u"5678"_s, u"0"_s, {},
            u"log 改信用卡號  5678"_s },
        { { u"3"_s, u"200"_s, u"120"_s, u"%B4000123412349876^WANG/MING^2512"_s }, u"120"_s, u"9876"_s, u"0"_s,
            {}, u"log 改信用卡號  9876"_s },
        { { u"3"_s, u"200"_s, u"50"_s }, u"0"_s, {}, u"0"_s, u"信用卡限制金額:100～5000\n請重新輸入金額"_s,
            {} },
        { { u"3"_s, u"200"_s, u"5001"_s }, u"0"_s, {}, u"0"_s, u"信用卡限制金額:100～5000\n請重新輸入金額"_s,
            {} },
        { { u"3"_s, u"200"_s, u"1.5"_s }, u"0"_s, {}, u"0"_s, u"金額輸入錯誤。"_s, {} },
        { { u"2"_s, u"200"_s, u"80"_s }, u"0"_s, {}, u"80"_s, {}, {} },
    };
    for (const Case &c : cases) {
        auto f = billOf200();
        messages->presetInputs(c.inputs);
        // Only the on-account case comes here. Its first run is refused for want of a member, so
        // the inputs are preset again for the second run below.
        if (c.notPayed != u"0"_s) {
            // on account needs a member
            f->BillPayKind();
            EXPECT_EQ(f->lblTitle->text(), u"錯誤:若\"記帳\"須先輸入會員代號..."_s);
            exec(u"INSERT INTO POSMF (VIPNO,NAME) VALUES ('M1','甲')"_s);
            // Sets the member straight in the master, without the member key and the messages it
            // would show.
            f->qryMaster.fieldByName(u"CNO"_s).setAsString(u"M1"_s);
            messages->clear();
            messages->presetInputs(c.inputs);
        }
        f->BillPayKind();
        const auto num = [&f](const char *xName) {
            return f->qryMaster.fieldByName(QString::fromLatin1(xName)).asFloat();
        };
        EXPECT_EQ(num("CREDITCARD"), c.creditCard.toDouble()) << c.inputs.join(u',').toStdString();
        EXPECT_EQ(h(*f, u"TG269"_s), c.card) << c.inputs.join(u',').toStdString();
        EXPECT_EQ(num("NOTPAYED"), c.notPayed.toDouble());
        // In the cases without an error the expected text is empty and must not be among the
        // messages, so one comparison serves both kinds.
        EXPECT_EQ(texts().contains(c.error), !c.error.isEmpty()) << texts().join(u'|').toStdString();
        // Two blanks stand before the new number because the old one was empty. The log gets the
        // last four digits, never the whole entry.
        EXPECT_EQ(f->calls.filter(u"log "_s), c.log.isEmpty() ? QStringList() : QStringList { c.log });
        f->DoMyCancel();
    }
    // the same number again writes no log line
    auto f = billOf200();
    // The last four digits equal those of the card entered next, so nothing changes and nothing is
    // to be logged.
    f->qryMaster.fieldByName(u"TG269"_s).setAsString(u"5678"_s);
    messages->presetInputs({ u"3"_s, u"200"_s, u"150"_s, u"4000123412345678"_s });
    f->BillPayKind();
    EXPECT_TRUE(f->calls.filter(u"log "_s).isEmpty());
    // a method the store does not offer
    exec(u"UPDATE POSMC SET ISPAYKIND3='N'"_s);
    // The form works on the store row it has read; without closing and opening it again the UPDATE
    // would go unnoticed.
    f->POSMC.close();
    f->DoOpenMAMC();
    messages->presetInputs({ u"3"_s });
    f->BillPayKind();
    EXPECT_EQ(f->lblTitle->text(), u"錯誤:重新輸入"_s);
}

TEST_F(PosCheckout, TotalKeyInOrder)
{
    auto f = billOf200();
    f->SetInputText(u"500"_s);
    EXPECT_TRUE(f->BillSum(true, false));
    // after the recount of the bill in progress
    f->calls = f->calls.mid(f->calls.indexOf(u"L"_s) + 1);
    // The number is drawn and checked before the drawer opens and the bill is saved; coupon and
    // bonus come after the save, since they belong to a bill that is stored.
    EXPECT_EQ(f->calls,
        (QStringList { u"SetTaxno"_s, u"CheckTAXNO"_s, u"OpenCashBox"_s, u"DoMyOk"_s, u"DoUpdateCoupon"_s,
            u"UpdateBonus  0"_s }));
    // 500 given for 200 leaves 300 as change, and the two pieces are one line. CASH keeps the 500
    // handed over, not the 200 due.
    EXPECT_EQ(f->lblTitle->text(), u"總計:200元 找零:300元 件數:2件 1項已收:200未收款:0"_s);
    EXPECT_EQ(f->qryMaster.state(), DataSetState::Browse);
    EXPECT_EQ(posted(*f, u"CASH,TOTAL,CANCEL"_s), u"500|200|N"_s);
    EXPECT_FALSE(posted(*f, u"TAXNO"_s).isEmpty());

    // printing at once: no number here, the receipt and the parking voucher follow the save
    exec(u"UPDATE POSMC SET MC049='POSPR99'"_s);
    f->POSMC.close();
    f->DoOpenMAMC();
    ASSERT_TRUE(f->NewBill());
    scan(*f, u"4710002"_s);
    f->calls.clear();
    f->BillSum(true, true);
    // Cuts off the recount up to its last step L. Were L missing, indexOf would give -1 and the
    // whole list would be compared.
    f->calls = f->calls.mid(f->calls.indexOf(u"L"_s) + 1);
    EXPECT_EQ(f->calls,
        (QStringList { u"OpenCashBox"_s, u"DoMyOk"_s, u"DoUpdateCoupon"_s, u"UpdateBonus  0"_s,
            u"PrintVouch 1"_s, u"doStopCar POSPR99"_s }));
    EXPECT_TRUE(posted(*f, u"TAXNO"_s).isEmpty());
}

// The number drawn at the total and the bill that carries it are kept together:
// a save that fails gives the number back, and the next total draws it again.
TEST_F(PosCheckout, TheNumberAndItsBillAreKeptTogether)
{
    eInvoiceTerminal();
    auto f = billOf200();
    // SQLite aborts the statement with this text. Both insert and update are blocked, so the save
    // fails whichever way the bill's row is written.
    rawSql("CREATE TRIGGER NOBILL BEFORE INSERT ON POSTA BEGIN SELECT RAISE(ABORT,'disk full'); END");
    rawSql("CREATE TRIGGER NOBILL2 BEFORE UPDATE ON POSTA BEGIN SELECT RAISE(ABORT,'disk full'); END");
    f->SetInputText(u"500"_s);
    EXPECT_FALSE(f->BillSum(true, false));
    // One row with an empty MD009: the range still exists, but no number counts as drawn.
    EXPECT_EQ(rows(u"SELECT MD009 FROM POSMD"_s), QStringList { QString() });
    EXPECT_EQ(h(*f, u"TAXNO"_s), QString());
    EXPECT_TRUE(rows(u"SELECT TAXNO FROM POSTA WHERE TAXNO<>''"_s).isEmpty());
    // nothing of a sale follows a bill that was not saved
    EXPECT_FALSE(f->calls.contains(u"DoUpdateCoupon"_s)) << f->calls.join(u'|').toStdString();
    EXPECT_TRUE(f->calls.filter(u"UpdateBonus"_s).isEmpty());

    rawSql("DROP TRIGGER NOBILL");
    rawSql("DROP TRIGGER NOBILL2");
    // The same form and bill go on after the failure; the cash is typed again for the second
    // total.
    f->SetInputText(u"500"_s);
    EXPECT_TRUE(f->BillSum(true, false));
    // The first number of the range, not 00000002: the failed total left no gap.
    EXPECT_EQ(posted(*f, u"TAXNO"_s), u"XY00000001"_s);
    EXPECT_EQ(rows(u"SELECT MD009 FROM POSMD"_s), QStringList { u"00000001"_s });
}

// The total key on a nearly full disk: the bill's commit fails. The bill stays on
// the screen, unsaved, with the reason; its number goes back; with room again the
// next total saves it with the same number.
using PosCheckoutOnAFullDisk = OnSmallFileSystem<PosCheckout>;

TEST_F(PosCheckoutOnAFullDisk, TheBillStaysUnsavedWithTheReasonAndItsNumberGoesBack)
{
    eInvoiceTerminal();
    auto f = billOf200();
    // Writes the log back into the database and cuts it to zero length. Otherwise the commit could
    // fit into space the log file already holds and would not fail on the full disk.
    rawSql("PRAGMA wal_checkpoint(TRUNCATE)");
    disk->fill();
    f->SetInputText(u"500"_s);
    EXPECT_FALSE(f->BillSum(true, false));
    disk->makeRoom();
    // Only the beginning is compared; the reason behind it comes from the failed save.
    EXPECT_TRUE(f->lblTitle->text().startsWith(u"錯誤:存檔失敗:"_s)) << f->lblTitle->text().toStdString();
    EXPECT_EQ(rows(u"SELECT MD009 FROM POSMD"_s), QStringList { QString() });
    EXPECT_EQ(h(*f, u"TAXNO"_s), QString());
    // No condition on TAXNO here: the failed commit must leave no row of the bill at all.
    EXPECT_TRUE(rows(u"SELECT TAXNO FROM POSTA"_s).isEmpty());
    EXPECT_EQ(f->qryHand1.recordCount(), 1); // two pieces of P1

    f->SetInputText(u"500"_s);
    EXPECT_TRUE(f->BillSum(true, false)) << f->lblTitle->text().toStdString();
    EXPECT_EQ(posted(*f, u"TAXNO,CASH,TOTAL"_s), u"XY00000001|500|200"_s);
    // The retry writes the line once; the failed attempt left no second copy.
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM POSTB WHERE POSNO='"_s + h(*f, u"POSNO"_s) + u"'"_s),
        QStringList { u"1"_s });
    EXPECT_EQ(rows(u"SELECT MD009 FROM POSMD"_s), QStringList { u"00000001"_s });
}

// Environment variable that hands the child its step and the report folder, joined by a bar.
const char *const kCheckoutKillVar = "QN_CHECKOUT_KILL";

// The total key killed at each step of its transaction: before the commit neither
// the number nor the bill is kept; after it both are.
TEST_F(PosCheckout, AKilledTotalKeyKeepsTheNumberWithItsBill)
{
    // The first two steps lie before the commit, so a fresh look at the database finds neither
    // number nor bill; after the third both are there.
    const struct {
        QString step;
        QString md009, taxno;
    } cases[] = {
        { u"drawn"_s, QString(), QString() },
        { u"saved"_s, QString(), QString() },
        { u"committed"_s, u"00000001"_s, u"XY00000001"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step.toStdString());
        QTemporaryDir report;
        ASSERT_TRUE(report.isValid());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kCheckoutKillVar), c.step + u'|' + report.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // Starts this same test program for the one test below. Its DISABLED_ prefix keeps it out
        // of ordinary runs, so the second argument is needed to let it run.
        child.start(QCoreApplication::applicationFilePath(),
            { u"--gtest_filter=PosCheckout.DISABLED_TotalKeyDiesAtItsStep"_s,
                u"--gtest_also_run_disabled_tests"_s });
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForFinished(60000));
        // Nine is the code passed to _exit in the child. A child whose test failed in the usual
        // way would end with another code and be caught here.
        ASSERT_EQ(child.exitCode(), 9);
        // The child's databases, left where its run stopped.
        const QStringList where = fileText(report.path() + u"/where"_s).split(u'\n');
        // The data folder, the database name and the root of the child's temporary files, in the
        // order the child writes them.
        ASSERT_EQ(where.size(), 3);
        {
            // The block closes this connection before the folder that holds its database is
            // removed.
            plat::db::Connection company(
                u"Provider=SQLite;Data Source="_s + where[0] + u";Initial Catalog="_s + where[1]);
            company.open();
            EXPECT_EQ(
                company.select(u"SELECT MD009 FROM POSMD"_s).rows.value(0).value(0).toString(), c.md009);
            EXPECT_EQ(company.select(u"SELECT COUNT(*) FROM POSTA WHERE TAXNO='XY00000001'"_s)
                          .rows.value(0)
                          .value(0)
                          .toInt(),
                c.taxno.isEmpty() ? 0 : 1);
        }
        // The child ended without running its destructors, so its temporary folder is still there
        // and is removed from here.
        QDir(where[2]).removeRecursively();
    }
}

// The child of the test above: rings up a bill and dies at the step it is given.
TEST_F(PosCheckout, DISABLED_TotalKeyDiesAtItsStep)
{
    const QStringList given = qEnvironmentVariable(kCheckoutKillVar).split(u'|');
    // Run without the variable, the split gives a single part and the test stops before it touches
    // anything.
    ASSERT_EQ(given.size(), 2);
    eInvoiceTerminal();
    auto f = billOf200();
    // Written and closed before the total key is pressed, because nothing after the kill gets a
    // chance to run.
    QFile where(given[1] + u"/where"_s);
    ASSERT_TRUE(where.open(QIODevice::WriteOnly));
    where.write((dataFolder + u'\n' + dm->DBName + u'\n' + root.path()).toUtf8());
    where.close();
    // The form calls this with the name of the step just reached. _exit ends the process at once,
    // with no destructor and no rollback, as a real kill would.
    f->CheckoutStep = [&](const QString &xStep) {
        if (xStep == given[0])
            ::_exit(9);
    };
    f->SetInputText(u"500"_s);
    f->BillSum(true, false);
    // Reached only when no step matched the given name.
    FAIL() << "the total key ended without the kill";
}

TEST_F(PosCheckout, TotalKeyStops)
{
    // too much paid on a closed bill: stopped before any number, drawer or save
    addBill(u"B5"_s, u"20260320"_s, u"TOTAL=200,PAYED=-300,CREDITCARD=500"_s);
    auto f = till();
    // The card's 500 against a total of 200 leaves PAYED at -300, which is what the total key
    // stops at.
    ASSERT_TRUE(f->qryMaster.locate(u"POSNO"_s, u"B5"_s));
    f->calls.clear();
    f->SetInputText(u"500"_s);
    EXPECT_FALSE(f->BillSum(true, false));
    EXPECT_EQ(f->lblTitle->text(), u"錯誤:收太多金額了!!!"_s);
    EXPECT_TRUE(f->calls.isEmpty()) << f->calls.join(u'|').toStdString();
    // The bar alone stands for two empty columns: neither cash nor number was written.
    EXPECT_EQ(rows(u"SELECT CASH,TAXNO FROM POSTA WHERE POSNO='B5'"_s), QStringList { u"|"_s });

    // cash that is no number: posted, refused before CASH is written
    auto g = billOf200();
    g->SetInputText(u"12x"_s);
    EXPECT_FALSE(g->BillSum(true, false));
    EXPECT_EQ(g->lblTitle->text(), u"錯誤:收現金額輸入錯誤: 12x"_s);
    EXPECT_EQ(g->calls.last(), u"L"_s); // the recount, then nothing
    // The bill itself is already saved when the cash is refused, so the form is no longer editing.
    EXPECT_EQ(g->qryMaster.state(), DataSetState::Browse);
    EXPECT_EQ(g->qryMaster.fieldByName(u"CASH"_s).asFloat(), 0);

    // the drawer only, counted as an opening without a sale
    struct Case {
        QString open;
        bool isOpen;
        int counted;
    };
    // The drawer opens when the store allows it and the first argument asks for it; either one
    // missing leaves the counter at 0.
    for (const Case &c : { Case { u"Y"_s, true, 1 }, Case { u"N"_s, true, 0 }, Case { u"Y"_s, false, 0 } }) {
        exec(u"UPDATE POSMC SET ISSUMOPEN='"_s + c.open + u"'"_s);
        g->POSMC.close();
        g->DoOpenMAMC();
        g->calls.clear();
        PosSet.iNoneCash = 0;
        g->BillSum(c.isOpen, false);
        EXPECT_EQ(PosSet.iNoneCash, c.counted) << c.open.toStdString();
        EXPECT_EQ(g->calls.contains(u"OpenCashBox"_s), c.counted == 1) << g->calls.join(u'|').toStdString();
    }
}

TEST_F(PosCheckout, HoldingABill)
{
    auto f = billOf200();
    // The setting has not been switched on yet, so the key is refused and the bill keeps its mark
    // N.
    f->BillMarkPay();
    EXPECT_EQ(f->lblTitle->text(), u"[保留單]不能再用了."_s);
    EXPECT_EQ(h(*f, u"CANCEL"_s), u"N"_s);

    dm->DoSetCMSKB(u"_POS_MARK_PAY"_s, u"Y"_s, u"C"_s, u"DEF:N 保留帳不開啟  Y:保留帳開啟可用 "_s);
    f->BillMarkPay();
    // P marks the held bill, and no number is drawn for it; the checks below show a save without
    // number step or drawer.
    EXPECT_EQ(posted(*f, u"CANCEL,TAXNO"_s), u"P|"_s);
    EXPECT_FALSE(f->calls.contains(u"SetTaxno"_s));
    EXPECT_FALSE(f->calls.contains(u"OpenCashBox"_s));
    EXPECT_TRUE(f->calls.contains(u"DoMyOk"_s));

    // taken up again: paid as a normal bill
    f->BillMarkPay();
    EXPECT_EQ(f->lblTitle->text(), u"收現完畢,取消標註\"保留單\"!"_s);
    // Taking the bill up again empties the mark instead of setting it back to N.
    EXPECT_EQ(h(*f, u"CANCEL"_s), QString());
    f->BillSum(true, false);
    EXPECT_FALSE(posted(*f, u"TAXNO"_s).isEmpty());
    // The total in between gave the bill an invoice number, and from then on it can no longer be
    // held.
    f->BillMarkPay();
    EXPECT_EQ(f->lblTitle->text(), u"已印發票.不可再按[保留單]"_s);
}

TEST_F(PosCheckout, ReissueAtTheTotal)
{
    struct Case {
        QString price; // of the re-issue's single line, against 300 before the return
        bool invoice, reminder;
    };
    // Against the old price of 300, a new total of 100 needs a new invoice and the old one has to
    // be collected. With 300 again no number is drawn and no reminder appears.
    for (const Case &c : { Case { u"100"_s, true, true }, Case { u"300"_s, false, false } }) {
        auto f = till();
        ASSERT_TRUE(f->NewBill());
        scan(*f, u"4710001"_s);
        f->qryHand1.fieldByName(u"PRICE"_s).setAsString(c.price);
        f->qryHand1.post();
        // Sets by hand the fields that mark the bill as a re-issue of B9, so no return has to be
        // run first.
        for (const auto &[name, value] : { std::pair { u"RET_NEW"_s, u"Y"_s }, { u"STORENO_O"_s, u"S01"_s },
                 { u"POSNO_O"_s, u"B9"_s }, { u"TAXNO_O"_s, u"AB00000009"_s }, { u"PRICE_O"_s, u"300"_s },
                 { u"BONUSOLD"_s, u"500"_s }, { u"BONUSALL"_s, u"30"_s }, { u"BONUSDIS"_s, u"10"_s } })
            f->qryMaster.fieldByName(name).setAsString(value);
        f->calls.clear();
        messages->clear();
        f->BillSum(true, false);
        EXPECT_EQ(f->calls.contains(u"SetTaxno"_s), c.invoice) << c.price.toStdString();
        EXPECT_EQ(texts().contains(u"請記得收回舊發票!!!"_s), c.reminder) << texts().join(u'|').toStdString();
        // The points are the old ones plus those gained less those spent: 500 + 30 - 10 = 520.
        EXPECT_EQ(f->calls.filter(u"UpdateBonus"_s), QStringList { u"UpdateBonus  520"_s });
        // Cancelling the returned bill comes last, after the save and the bonus. It gets the
        // source's store, number and invoice, the 520 points and the day.
        EXPECT_EQ(f->calls.last(), u"DoReturnCANCEL S01 B9 AB00000009 520 1 20260320"_s);
        EXPECT_EQ(f->lblTitle->text(), QString());
        EXPECT_EQ(f->pnlStatus->text(), u"結帳完成"_s);
    }
}
