// Coupons with serial numbers without a form: the checks of a serial and the
// write-back at settlement, through the in-process application server.
#include "PosCoreFixture.h"

#include "platform/Errors.h"

using namespace qntest;

namespace {

// Runs TPosCoupons directly on the bill's datasets, with no form in between. Each test starts on
// line with three coupons of item CP1 in POSWB: one free, one whose serial holds a quote, and one
// already redeemed by bill X0001. SerialRefusal fills a row that Item and MinimumRefusal then
// read, while WriteBack works from the opened bill, and its result is read back from POSWB with
// plain SQL.
class PosCouponsCore : public PosCoreFixture {
protected:
    void SetUp() override
    {
        PosCoreFixture::SetUp();
        runScript(dm->ADOConnection1, u"schema/company/POSWB.SQL"_s);
        // Has to come after the base SetUp, whose addBillData leaves PosSet.isOnLine false.
        onLine();
        exec(u"INSERT INTO POSWB (WB004,WB009,WB007,WB015) VALUES ('90001','CP1','',500),"
             u"('9''02','CP1','',0),('90003','CP1','X0001',500)"_s);
    }
    QString redemption(const QString &xSerial)
    {
        // The serial goes into the SQL literal as it is, so callers double its quotes. An
        // unredeemed coupon gives "||", a serial with no row an empty string.
        return rows(u"SELECT WB005,WB006,WB007 FROM POSWB WHERE WB004='"_s + xSerial + u"'"_s).value(0);
    }
};

} // namespace

TEST_F(PosCouponsCore, SerialChecks)
{
    addBill(u"B1"_s, u"20260320"_s, u"PRICE=499"_s);
    line(u"B1"_s, u"P1"_s, 1, 499);
    open(u"B1"_s);
    struct Case {
        QString serial, refusal;
    };
    for (const Case &c :
        { Case { u"90001"_s, QString() }, Case { u"99999"_s, u"折價券序號:99999 不存在!!!"_s } }) {
        QVariantList row;
        EXPECT_EQ(coupons->SerialRefusal(c.serial, row), c.refusal) << c.serial.toStdString();
    }
    QVariantList row;
    // A redeemed serial shows its message and aborts, where an unknown one comes back as a refusal
    // text.
    EXPECT_THROW(coupons->SerialRefusal(u"90003"_s, row), plat::Abort);
    EXPECT_EQ(texts(), QStringList { u"此序號已兌獎!單號:X0001"_s });

    // the bill's amount against the coupon's minimum, and the coupon's item
    ASSERT_EQ(coupons->SerialRefusal(u"90001"_s, row), QString());
    EXPECT_EQ(TPosCoupons::Item(row), u"CP1"_s);
    EXPECT_EQ(coupons->MinimumRefusal(row), u"未達最低消費金額:500"_s);
    // The amount is taken from the header being edited, without a post; 500 against a minimum of
    // 500 already passes.
    master.edit();
    master.fieldByName(u"PRICE"_s).setAsFloat(500);
    EXPECT_EQ(coupons->MinimumRefusal(row), QString());

    // one coupon a bill
    coupons->MarkLine(u"90001"_s);
    lines.post();
    // The row still held the columns of 90001 from the check above, so this also shows that a
    // refusal empties it.
    EXPECT_EQ(coupons->SerialRefusal(u"9'02"_s, row), u"折價券只能用一張!!!"_s);
    EXPECT_TRUE(row.isEmpty());

    // the server unreachable
    glb.glb.ZTAppServer.clear();
    EXPECT_THROW(coupons->CouponRow(u"90001"_s), std::exception);
}

TEST_F(PosCouponsCore, WriteBackKeepsTheFirstRedemption)
{
    addBill(u"A1"_s, u"20260320"_s, u"CNO='M1'"_s);
    addBill(u"A2"_s, u"20260320"_s, u"CNO='M2'"_s);
    line(u"A1"_s, u"CP1"_s, 1, 0, u"TB210='9''02'"_s);
    line(u"A2"_s, u"CP1"_s, 1, 0, u"TB210='9''02'"_s);
    const auto settle = [this](const QString &xPosNo) {
        open(xPosNo);
        messages->clear();
        coupons->WriteBack();
        return texts();
    };
    // off line, and for RW_POS, nothing reaches the server
    PosSet.isOnLine = false;
    EXPECT_TRUE(settle(u"A1"_s).isEmpty());
    PosSet.isOnLine = true;
    glb.glb.CustomID = u"RW_POS"_s;
    settle(u"A1"_s);
    EXPECT_EQ(redemption(u"9''02"_s), u"||"_s);
    glb.glb.CustomID = u"QN"_s;

    EXPECT_TRUE(settle(u"A1"_s).isEmpty());
    EXPECT_EQ(redemption(u"9''02"_s), u"M1|S01|A1"_s);
    EXPECT_TRUE(settle(u"A1"_s).isEmpty()); // the same bill again
    // A2 finds the coupon taken by A1 and is told so; member, store and bill number in POSWB stay
    // those of A1.
    EXPECT_EQ(settle(u"A2"_s), QStringList { u"此序號已兌獎!單號:A1"_s });
    EXPECT_EQ(redemption(u"9''02"_s), u"M1|S01|A1"_s);
    glb.glb.ZTAppServer.clear();
    EXPECT_EQ(settle(u"A2"_s).last(), u"XXX 回寫 折價券序號有誤!"_s);
}
