// Coupons with serial numbers: the check that adds the coupon's line and the
// write-back at settlement, through the in-process application server.
#include "PosCashier.h"

#include "core/Global.h"
#include "platform/AppServer.h"
#include "platform/Errors.h"

#include <QLabel>

using namespace qntest;
using plat::db::DataSetState;

namespace {

// Drives the cashier form through a coupon's two stages. A serial typed in the input or answered
// in a box goes through DoCheckCoupon, which adds the coupon's line to the bill or refuses it;
// DoUpdateCoupon later writes the bill's redemption to POSWB. Both reach the database through the
// in-process application server, so clearing its name or setting PosSet.isOnLine to false cuts
// them off.
class PosCoupons : public CashierFixture {
protected:
    void SetUp() override
    {
        CashierFixture::SetUp();
        runScript(dm->ADOConnection1, u"schema/company/POSWB.SQL"_s);
        glb.glb.ZTAppServer = plat::inProcessAppServerName();
        glb.glb.ApDBName = QString();
        PosSet.isOnLine = true;
        // The prices are set around the coupons' minimum of 500: P3 alone is one short at 499, P3
        // with P4 makes exactly 500.
        item(u"P3"_s, u"禮盒"_s, u"4710003"_s, 499);
        item(u"P4"_s, u"提袋"_s, u"4710004"_s, 1);
        item(u"CP1"_s, u"折價券"_s, u"4719001"_s, 0);
        coupon(u"90001"_s);
        coupon(u"9'02"_s);
        coupon(u"90003"_s, u"X0001"_s);
    }
    void coupon(const QString &xSerial, const QString &xRedeemedBy = QString())
    {
        // Takes the plain serial and doubles the quotes in a copy, as replace changes the string
        // in place: 9'02 becomes 9''02 in the statement.
        QString serial = xSerial;
        exec(u"INSERT INTO POSWB (WB004,WB009,WB007,WB015) VALUES ('"_s + serial.replace(u"'"_s, u"''"_s)
            + u"','CP1','"_s + xRedeemedBy + u"',500)"_s);
    }
    // A bill in progress of the scanned items.
    std::unique_ptr<CashierPOS> billOf(const QStringList &xCodes)
    {
        auto f = cashier();
        EXPECT_TRUE(f->NewBill());
        for (const QString &code : xCodes)
            scan(*f, code);
        // Drops whatever opening the bill and scanning reported, so that texts() holds only what
        // the coupon check says.
        messages->clear();
        return f;
    }
    QStringList couponLines(CashierPOS &f)
    {
        QStringList out;
        // Walks the form's own line dataset and leaves its cursor past the last line.
        for (f.qryHand1.first(); !f.qryHand1.eof(); f.qryHand1.next())
            if (!l(f, u"TB210"_s).isEmpty())
                out << l(f, u"INVMB001"_s) + u' ' + l(f, u"TB210"_s);
        return out;
    }
};

} // namespace

TEST_F(PosCoupons, CheckAddsTheCouponLine)
{
    // 499 against a minimum of 500
    auto f = billOf({ u"4710003"_s });
    f->SetInputText(u"90001"_s);
    EXPECT_FALSE(f->DoCheckCoupon());
    // A bill below the minimum is refused in the title, not in a message, and gets no coupon line.
    EXPECT_EQ(f->lblTitle->text(), u"錯誤:未達最低消費金額:500"_s);
    EXPECT_TRUE(couponLines(*f).isEmpty());

    scan(*f, u"4710004"_s);
    f->SetInputText(u"90001"_s);
    // The second item lifts the bill to 499 + 1 = 500, so the serial refused above is now
    // accepted.
    EXPECT_TRUE(f->DoCheckCoupon()) << texts().join(u'|').toStdString();
    EXPECT_EQ(couponLines(*f), QStringList { u"CP1 90001"_s });

    // one coupon a bill, whatever its serial
    messages->clear();
    f->SetInputText(u"9'02"_s);
    EXPECT_FALSE(f->DoCheckCoupon());
    EXPECT_EQ(texts(), QStringList { u"折價券只能用一張!!!"_s });

    // missing, redeemed and asked for in the box
    auto g = billOf({ u"4710003"_s, u"4710004"_s });
    struct Case {
        QString typed, asked, message;
        bool aborts;
    };
    // All cases share one bill, so the serial that is accepted comes last: once its line is added,
    // the bill takes no other coupon.
    for (const Case &c : { Case { u"99999"_s, {}, u"折價券序號:99999 不存在!!!"_s, false },
             Case { u"90003"_s, {}, u"此序號已兌獎!單號:X0001"_s, true },
             Case { QString(), u"9'02"_s, QString(), false } }) {
        messages->clear();
        // With nothing typed the check asks for the serial, and the preset answer stands in for
        // the cashier's.
        if (!c.asked.isEmpty())
            messages->presetInputs({ c.asked });
        g->SetInputText(c.typed);
        // Only the redeemed serial leaves by an exception; the unknown one returns false.
        if (c.aborts)
            EXPECT_THROW(g->DoCheckCoupon(), plat::Abort);
        else
            EXPECT_EQ(g->DoCheckCoupon(), c.message.isEmpty());
        // In the accepted case the recorded text is the prompt of the box itself, which is why an
        // empty message stands for that prompt here.
        EXPECT_EQ(texts(),
            c.message.isEmpty() ? QStringList { u"請刷折價券條碼     "_s } : QStringList { c.message })
            << texts().join(u'|').toStdString();
    }
    // The quote reaches the bill line undoubled.
    EXPECT_EQ(couponLines(*g), QStringList { u"CP1 9'02"_s });

    // off line, and on a closed bill
    PosSet.isOnLine = false;
    auto h = billOf({ u"4710003"_s, u"4710004"_s });
    h->SetInputText(u"90001"_s);
    EXPECT_FALSE(h->DoCheckCoupon());
    EXPECT_EQ(texts(), QStringList { u"離線模式!無法新增會員."_s });
    // The terminal is still off line here, yet the title names the closed bill.
    h->DoMyCancel();
    h->DoReOpen(false);
    h->SetInputText(u"90001"_s);
    EXPECT_FALSE(h->DoCheckCoupon());
    EXPECT_EQ(h->lblTitle->text(), u"錯誤:已結帳完成!不可再修改."_s);
}

TEST_F(PosCoupons, WriteBackOncePerCoupon)
{
    const auto redemption = [this](const QString &xSerial) {
        return rows(u"SELECT WB005,WB006,WB007 FROM POSWB WHERE WB004='"_s + xSerial + u"'"_s).value(0);
    };
    addBill(u"A1"_s, u"20260320"_s, u"CNO='M1'"_s);
    addBill(u"A2"_s, u"20260320"_s, u"CNO='M2'"_s);
    // Both bills carry the same coupon, so settling A2 after A1 plays the part of a second
    // terminal.
    exec(u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,QTY,PRICE,TOTAL,TB210) VALUES "
         u"('S01','A1','0001','CP1',1,0,0,'9''02'),('S01','A2','0001','CP1',1,0,0,'9''02')"_s);
    const auto settle = [this](const QString &xPosNo) {
        // Each settlement gets a fresh form, which finds the bill in the database and opens it as
        // a cashier would. Messages are cleared just before the write-back, so the texts read
        // afterwards come from that step alone.
        auto f = cashier();
        EXPECT_TRUE(f->qryMaster.locate(u"POSNO"_s, xPosNo));
        f->DoHandOpen();
        messages->clear();
        f->DoUpdateCoupon();
    };
    // off line nothing reaches the server
    PosSet.isOnLine = false;
    settle(u"A1"_s);
    EXPECT_EQ(redemption(u"9''02"_s), u"||"_s);

    PosSet.isOnLine = true;
    settle(u"A1"_s);
    EXPECT_EQ(redemption(u"9''02"_s), u"M1|S01|A1"_s);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
    // the same bill totalled again (a held bill)
    settle(u"A1"_s);
    EXPECT_TRUE(texts().isEmpty());
    // another terminal settling the same coupon keeps the first redemption and is told
    settle(u"A2"_s);
    EXPECT_EQ(redemption(u"9''02"_s), u"M1|S01|A1"_s);
    EXPECT_EQ(texts(), QStringList { u"此序號已兌獎!單號:A1"_s });

    // the server unreachable
    glb.glb.ZTAppServer.clear();
    settle(u"A2"_s);
    // Only the last text is compared, as other messages may come before it.
    EXPECT_EQ(texts().last(), u"XXX 回寫 折價券序號有誤!"_s);
}
