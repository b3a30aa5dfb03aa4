// Members without a form: paying with points, the birthday coupon's checks, and
// the member search with the quick add through the in-process application server.
#include "PosCoreFixture.h"

#include "platform/Errors.h"

using namespace qntest;

namespace {

// Runs the member operations directly on `members`, with no form. Each bill test seeds a bill
// through the fixture, opens it, puts `master` or `lines` into edit and then compares fields,
// recorded messages and thrown Aborts. The search test works on the member table instead and
// depends on the server name held in `glb`.
class PosMembersCore : public PosCoreFixture { };

} // namespace

TEST_F(PosMembersCore, PayingWithPoints)
{
    promo(u"NB"_s, u"A"_s, u"ME108='Y'"_s); // refuses points
    struct Case {
        QString set, lineSet;
        int points;
        QString expected; // TA050 BONUSDIS, or the message
        bool aborts = false;
    };
    // Points 0 asks for as many as possible: 500 points are worth 50, the taxed 30 caps that, and
    // 30 x 10 = 300 points are used. Asking for 120 of 100 owned is refused without an Abort; the
    // NB line refuses and throws.
    const QList<Case> cases {
        // 10 points a dollar, up to the taxed amount
        { u"CNO='M1',BONUSOLD=500,TAXTOTAL=30"_s, {}, 0, u"30 300"_s },
        { u"CNO='M1',BONUSOLD=500,TAXTOTAL=100"_s, {}, 120, u"12 120"_s },
        { u"CNO='M1',BONUSOLD=100,TAXTOTAL=100"_s, {}, 120, u"錯誤! 輸入抵用點數大於 原有紅利點數."_s },
        { u"BONUSOLD=500,TAXTOTAL=100"_s, {}, 0, u"0 0"_s }, // no member
        { u"CNO='M1',BONUSOLD=500,TAXTOTAL=100"_s, u"MERCHTYPE='NB'"_s, 50,
            u"NB名 不能同時使用紅利點數.程式自動請將[紅利兌現]設為0.請再小計"_s, true },
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString posNo = u"B"_s + QString::number(++n);
        addBill(posNo, u"20260320"_s, c.set + u",TA050=0,BONUSDIS=0"_s);
        line(posNo, u"P1"_s, 1, 100, c.lineSet);
        open(posNo);
        master.edit(); // a totalled bill
        bill->BonusOneDollar = 10;
        bill->BonusDiscountRate = 1;
        if (c.aborts) {
            EXPECT_THROW(members->RedeemPoints(c.points), plat::Abort);
        } else {
            members->RedeemPoints(c.points);
        }
        // Once a message is recorded the two fields are not compared. The case without a member
        // follows a refusal, so each case has to start with no messages.
        const QString got = texts().isEmpty()
            ? master.fieldByName(u"TA050"_s).asString() + u' ' + master.fieldByName(u"BONUSDIS"_s).asString()
            : texts().join(u'|');
        EXPECT_EQ(got, c.expected) << c.set.toStdString();
    }
}

TEST_F(PosMembersCore, BirthdayCouponOnASale)
{
    item(u"BD"_s, u"生日券"_s);
    struct Case {
        QString set;
        double price;
        QString refusal;
    };
    // 2000 is the lowest amount accepted; the coupon line is priced 0 and adds nothing.
    const QList<Case> cases {
        { u"CNO='M1'"_s, 2000, QString() },
        { u"CNO='M1'"_s, 1999, u"使用生日券消費需大於等於2000元."_s },
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString posNo = u"B"_s + QString::number(++n);
        addBill(posNo, u"20260320"_s, c.set);
        line(posNo, u"P1"_s, 1, c.price);
        line(posNo, u"BD"_s, 1, 0);
        open(posNo);
        master.edit();
        double total = -1;
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(members->useBirthdayCard(total));
        } else {
            EXPECT_THROW(members->useBirthdayCard(total), plat::Abort);
        }
        // The total is handed back on a refusal too, so it must be set before the Abort; otherwise
        // the -1 would show.
        EXPECT_EQ(total, c.price);
        EXPECT_EQ(texts().join(u'|'), c.refusal);
    }
    // the coupon line needs a member
    addBill(u"N1"_s, u"20260320"_s);
    line(u"N1"_s, u"BD"_s, 1, 0);
    open(u"N1"_s);
    // The edit has to be open first, or Browse below would say nothing about a cancel.
    lines.edit();
    EXPECT_THROW(members->checkBirthdayCardPid(), plat::Abort);
    EXPECT_EQ(texts(), QStringList { u"使用生日卡需先輸入會員代號."_s });
    EXPECT_EQ(lines.state(), plat::db::DataSetState::Browse); // the line's change cancelled
}

TEST_F(PosMembersCore, QuickAddFindsTheNewMember)
{
    onLine();
    PosSet.AreaNO = u"N1"_s;
    exec(u"INSERT INTO POSMF (VIPNO,NAME,TEL_MOBILE) VALUES ('00000041','王','0911000111')"_s);
    EXPECT_EQ(members->Search(u"0911000111"_s), 1);
    EXPECT_EQ(members->Search(u"0922000222"_s), 0);
    // The number after 00000041 is expected, and the phone number fills NAME as well, since
    // QuickAdd is given nothing else.
    const QString vipNo = members->QuickAdd(u"0922000222"_s);
    EXPECT_EQ(vipNo, u"00000042"_s);
    EXPECT_EQ(rows(u"SELECT VIPNO,NAME,TEL_MOBILE,STORENO,AREANO,TYPEID,CREATE_DATE FROM POSMF "
                   u"WHERE TEL_MOBILE='0922000222'"_s),
        QStringList { u"00000042|0922000222|0922000222|S01|N1|3|20260320"_s });
    // ASSERT, because the next line reads the row that Search left in Custom.
    ASSERT_EQ(members->Search(u"0922000222"_s), 1);
    EXPECT_EQ(members->Custom.fieldByName(u"VIPNO"_s).asString(), vipNo);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();

    // no number from the server
    glb.glb.ZTAppServer.clear();
    // An empty number marks the failure; only the last message is compared, as others may come
    // before it.
    EXPECT_EQ(members->QuickAdd(u"0933000333"_s), QString());
    EXPECT_EQ(texts().last(), u"XXX 產生會員代號失敗!請重試."_s);
}
