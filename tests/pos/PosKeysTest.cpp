// The input line's grammar, the key mapping and key-table codes, and the calculator.
#include "pos/PosKeys.h"
#include "pos/CalcEngine.h"
#include "pos/Promotions.h"

#include <gtest/gtest.h>

#include <Qt>

using namespace Qt::StringLiterals;
using namespace pos;

// A leading "%" makes the input a command, and its word comes back in upper case. With a blank
// after the letter, the word is the letter plus that blank and the argument is the rest, without
// leading blanks. With no blank, the whole text is the word and the argument is its last
// character: "%C12345" gives "5" and "%R" gives "R".
TEST(PosKeys, CommandGrammar)
{
    struct Case {
        QString input;
        bool command;
        QString word, argument;
    } cases[] = {
        { u"%C 12345"_s, true, u"C "_s, u"12345"_s },
        { u"%C 12345*"_s, true, u"C "_s, u"12345"_s }, // a code-39 scanner's asterisk
        { u"%C   ABC"_s, true, u"C "_s, u"ABC"_s },
        { u"%C12345"_s, true, u"C12345"_s, u"5"_s },
        { u"%U05"_s, true, u"U05"_s, u"5"_s },
        { u"%u05"_s, true, u"U05"_s, u"5"_s },
        { u"%R"_s, true, u"R"_s, u"R"_s },
        { u"%"_s, true, QString(), u"%"_s },
        { u"4710001"_s, false, QString(), QString() },
    };
    for (const Case &c : cases) {
        const PosCommand cmd = parsePosCommand(c.input);
        EXPECT_EQ(cmd.isCommand, c.command) << c.input.toStdString();
        EXPECT_EQ(cmd.word, c.word) << c.input.toStdString();
        // The argument is compared only for a command that has a word, so the argument column of
        // the other rows is not read.
        if (c.command && !c.word.isEmpty()) {
            EXPECT_EQ(cmd.argument, c.argument) << c.input.toStdString();
        }
    }
}

// Only the first character decides: "A12" clears although digits follow, and "09" shows. A "-", a
// blank, a "%" or an empty line leaves things as they are.
TEST(PosKeys, FirstCharacterOfTheLine)
{
    struct Case {
        QString input;
        InputChange change;
    } cases[] = {
        { u"%C"_s, InputChange::Nothing },
        { u"A12"_s, InputChange::Clear },
        { u"z"_s, InputChange::Clear },
        { u"*"_s, InputChange::Clear },
        { u"\\"_s, InputChange::Clear },
        { u"`"_s, InputChange::Clear },
        { u"1"_s, InputChange::Show },
        { u"09"_s, InputChange::Show },
        { u"-5"_s, InputChange::Nothing },
        { u" 1"_s, InputChange::Nothing },
        { QString(), InputChange::Nothing },
    };
    for (const Case &c : cases)
        EXPECT_EQ(classifyInputChange(c.input), c.change) << c.input.toStdString();
}

TEST(PosKeys, KeyDownMapping)
{
    using A = KeyAct;
    // Keys are virtual key codes, the ones virtualKeyFromQt produces further down: 13 is Return,
    // 27 Escape, 112 F1. The second number of a decision is the direction for a skip or the code
    // for A::Code; rows that leave it out expect its default. A locked cashier overrides the rest,
    // so Return is ignored there. While a command is typed, a key such as 45 counts as typing and
    // does not trigger its code 2.
    struct Case {
        int key, shift;
        bool locked, command;
        KeyDecision want;
    } cases[] = {
        { 13, 0, false, false, { A::Code, 1 } },
        { 108, 0, false, false, { A::Code, 1 } },
        { 27, 0, false, false, { A::KeyCancel } },
        { 33, 0, false, false, { A::BillSkip, -1 } },
        { 34, 0, false, false, { A::BillSkip, 1 } },
        { 35, 0, false, false, { A::BillSeek } },
        { 36, 0, false, false, { A::Code, 3 } },
        { 38, 0, false, false, { A::ItemSkip, -1 } },
        { 40, 0, false, false, { A::ItemSkip, 1 } },
        { 45, 0, false, false, { A::Code, 2 } },
        { 46, 0, false, false, { A::Code, 40 } },
        { 106, 0, false, false, { A::ItemQty } },
        { 222, 0, false, false, { A::ItemQty } },
        { 107, 0, false, false, { A::Code, 4 } },
        { 187, 0, false, false, { A::Code, 4 } },
        { 112, 0, false, false, { A::SendPosKey } },
        { 122, 0, false, false, { A::SendPosKey } },
        { 123, 0, false, false, { A::Exit } },
        { 186, 0, false, false, { A::BillDisCountRate } },
        { 191, 0, false, false, { A::BillDiscount } },
        { 65, 0, false, false, { A::Type } },
        { 96, 0, false, false, { A::Type } },
        { 110, 0, false, false, { A::Type } },
        { 220, 0, false, false, { A::Type } },
        { 231, 0, false, false, { A::SendPosKey } },
        { 19, 0, false, false, { A::SendPosKey } },
        // a "%" command suspends every key but Enter and Esc
        { 112, 0, false, true, { A::Type } },
        { 45, 0, false, true, { A::Type } },
        { 46, 0, false, true, { A::Type } },
        { 38, 0, false, true, { A::Type } },
        { 123, 0, false, true, { A::Type } },
        { 13, 0, false, true, { A::Code, 1 } },
        { 27, 0, false, true, { A::KeyCancel } },
        // modifiers
        { 112, ssCtrl, false, false, { A::SendPosKey } },
        { 17, ssCtrl, false, false, { A::Ignore } },
        { 45, ssCtrl, false, false, { A::Ignore } },
        { 52, ssCtrl, false, false, { A::Ignore } },
        { 55, ssCtrl, false, false, { A::SendPosKey } },
        { 112, ssShift, false, false, { A::Help } },
        { 65, ssShift, false, false, { A::Type } },
        { 65, ssAlt, false, false, { A::SendPosKey } },
        { 18, ssAlt, false, false, { A::Ignore } },
        { 112, ssAlt, false, false, { A::Ignore } },
        { 65, ssAlt | ssCtrl, false, false, { A::Ignore } },
        // locked: only Ctrl+F9
        { 120, ssCtrl, true, false, { A::Unlock } },
        { 120, 0, true, false, { A::Ignore } },
        { 13, 0, true, false, { A::Ignore } },
    };
    // The whole decision is compared, action and number together, so a right action with a wrong
    // direction fails too. The printed inputs identify the row, as the cases have no names.
    for (const Case &c : cases)
        EXPECT_EQ(decideKeyDown(c.key, c.shift, c.locked, c.command), c.want)
            << c.key << " shift " << c.shift << " locked " << c.locked << " command " << c.command;
}

TEST(PosKeys, KeyTableCodes)
{
    // A single modifier shifts the code by a fixed step, which keeps the ranges apart: Shift adds
    // 300 (65 to 365), Ctrl 450 (112 to 562) and Alt 600 (65 to 665).
    EXPECT_EQ(posKeyCode(112, 0), 112);
    EXPECT_EQ(posKeyCode(112, ssCtrl), 562);
    EXPECT_EQ(posKeyCode(65, ssAlt), 665);
    EXPECT_EQ(posKeyCode(65, ssShift), 365);
    EXPECT_EQ(posKeyCode(65, ssShift | ssCtrl), 65); // a combination adds nothing
    // Statuses 13 to 17 each own a block of 20 codes, 150 + 20 x (status - 13) + number: 13/20
    // gives 170 and 14/1 gives 171, so neighbouring blocks meet without overlapping. Other
    // statuses, such as 2 and 18, share the block of 13: 2/7 gives 157.
    struct Case {
        int status, number, code;
    } cases[] = { { 13, 1, 151 }, { 13, 20, 170 }, { 14, 1, 171 }, { 15, 7, 197 }, { 16, 20, 230 },
        { 17, 20, 250 }, { 2, 7, 157 }, { 18, 5, 155 } };
    for (const Case &c : cases)
        EXPECT_EQ(userKeyCode(c.status, c.number), c.code) << c.status << "/" << c.number;
}

TEST(PosKeys, QtKeysAsVirtualKeys)
{
    // The keypad flag matters because Qt uses one key value for both places: the digit 5 is 53 on
    // the main row and 101 on the keypad.
    struct Case {
        int qt;
        bool keypad;
        int vk;
    } cases[] = { { Qt::Key_Return, false, 13 }, { Qt::Key_Enter, true, 13 }, { Qt::Key_Escape, false, 27 },
        { Qt::Key_F1, false, 112 }, { Qt::Key_F12, false, 123 }, { Qt::Key_A, false, 65 },
        { Qt::Key_5, false, 53 }, { Qt::Key_5, true, 101 }, { Qt::Key_Asterisk, true, 106 },
        { Qt::Key_Plus, true, 107 }, { Qt::Key_Period, true, 110 }, { Qt::Key_Equal, false, 187 },
        { Qt::Key_Semicolon, false, 186 }, { Qt::Key_Slash, false, 191 }, { Qt::Key_Apostrophe, false, 222 },
        { Qt::Key_Insert, false, 45 }, { Qt::Key_Delete, false, 46 }, { Qt::Key_PageUp, false, 33 },
        { Qt::Key_Home, false, 36 } };
    for (const Case &c : cases)
        EXPECT_EQ(virtualKeyFromQt(c.qt, c.keypad), c.vk) << c.qt;
    EXPECT_EQ(shiftFromQt(Qt::KeyboardModifiers(Qt::ControlModifier).toInt()), int(ssCtrl));
    // Qt reports the keypad as a modifier, but it must not end up in the shift state, or a keypad
    // key would look like a combination.
    EXPECT_EQ(shiftFromQt((Qt::AltModifier | Qt::KeypadModifier).toInt()), int(ssAlt));
}

TEST(PosKeys, CustomerDisplayText)
{
    // The display takes 8 characters. Shorter text is padded on the left, 6 blanks before "12",
    // and longer text keeps its last 8, so "1234567890" loses "12".
    EXPECT_EQ(ledText(u"12"_s), u"      12"_s);
    EXPECT_EQ(ledText(u"1234567890"_s), u"34567890"_s);
}

// Each sequence is played on a new calculator. A number being typed is shown with its point
// ("123."), a computed one with two decimals ("20.00"). Operators work from left to right without
// precedence, so 2+3*4 is 5 x 4 = 20, and a second "=" does not repeat the last step. A "-" at the
// start or after another operator is a sign.
TEST(Calculator, KeySequences)
{
    // The twelfth digit is refused with a message and the first eleven stay. T multiplies by 1.05
    // and t divides by it, so 100 and 105 turn into each other. After "=" a digit begins a new
    // number while an operator goes on with the result: 2+3=+1= gives 6, but 2+3=9+1= gives 10. In
    // 5+2r= only the 2 changes its sign, leaving 5 - 2 = 3.
    struct Case {
        QString keys; // "c": AC, "r": +/-, "T": F1, "t": F2
        QString display;
        QString errors;
    } cases[] = {
        { u"123"_s, u"123."_s, {} },
        { u"123.45"_s, u"123.45"_s, {} },
        { u"12345678901"_s, u"12345678901."_s, {} },
        { u"123456789012"_s, u"12345678901."_s, u"數字太大!"_s },
        { u"-5+3="_s, u"-2.00"_s, {} },
        { u"5*-3="_s, u"-15.00"_s, {} },
        { u"2+3*4="_s, u"20.00"_s, {} },
        { u"2+3*4=="_s, u"20.00"_s, {} },
        { u"100T"_s, u"105.00"_s, {} },
        { u"105t"_s, u"100.00"_s, {} },
        { u"7/0="_s, u"0.00"_s, {} },
        { u"2+3=9"_s, u"9."_s, {} },
        { u"2+3=+1="_s, u"6.00"_s, {} },
        { u"2+3=9+1="_s, u"10.00"_s, {} },
        { u"12c"_s, u"0."_s, {} },
        { u"5r"_s, u"-5.00"_s, {} },
        { u"5+2r"_s, u"-2.00"_s, {} },
        { u"5+2r="_s, u"3.00"_s, {} },
        { u".5"_s, u"0.5"_s, {} },
        { u"-.5"_s, u"-0.5"_s, {} },
    };
    for (const Case &c : cases) {
        TCalcEngine calc;
        QString errors;
        // Messages are joined into one text, so a message shown twice would fail the comparison as
        // well.
        calc.errorBox = [&](const QString &xText) { errors += xText; };
        // The letters c, r, T and t stand for buttons that have methods of their own; everything
        // else goes through PressKey. A key it rejects ends the whole test, since the display
        // would say nothing about the sequence.
        for (const QChar k : c.keys) {
            if (k == u'c')
                calc.CalcInit();
            else if (k == u'r')
                calc.Reverse();
            else if (k == u'T')
                calc.MultiTax();
            else if (k == u't')
                calc.DeviceTax();
            else
                ASSERT_TRUE(calc.PressKey(k)) << c.keys.toStdString();
        }
        EXPECT_EQ(calc.GetPanel(), c.display) << c.keys.toStdString();
        EXPECT_EQ(errors, c.errors) << c.keys.toStdString();
    }
}

// The tiers are searched from the first to the last, and the last one that is set and reached
// wins, even with a lower threshold: at 2500, thresholds 2000 and 1000 give the amount of 1000. A
// threshold of 0 means not set, so 999 is never chosen. A chosen tier with amount 0 gives 0 and
// does not fall back to an earlier one.
TEST(Promotions, TierRule)
{
    // Entries left out of the braces are filled with 0, which makes those tiers unset.
    struct Case {
        std::array<double, 10> buy, send;
        double x;
        int amount;
    } cases[] = {
        { { 1000, 2000, 0 }, { 100, 250, 999 }, 999, 0 }, { { 1000, 2000, 0 }, { 100, 250, 999 }, 1000, 100 },
        { { 1000, 2000, 0 }, { 100, 250, 999 }, 2500, 250 },
        { { 2000, 1000 }, { 300, 100 }, 2500, 100 }, // the last qualifying letter wins
        { { 5, 0, 0, 0, 0, 0, 0, 0, 0, 10 }, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 7 }, 12, 7 },
        { { 100 }, { 99.9 }, 100, 99 }, // truncated toward zero
        { { 100 }, { -5.5 }, 100, -5 }, { { 100, 200 }, { 50, 0 }, 300, 0 }, // a selected tier of amount 0
    };
    for (const Case &c : cases) {
        TPOSMEObj promo;
        promo.MEONY_BUY = c.buy;
        promo.MEONY_SEND = c.send;
        EXPECT_EQ(promo.getStardDiscount(c.x), c.amount) << c.x;
        // The quantity rule must give the same result as the amount rule. The cast loses nothing,
        // as every x in the table is a whole number.
        EXPECT_EQ(promo.getQtyDiscount(int(c.x)), c.amount) << c.x;
    }
    TPOSMEObj promo;
    promo.MEONY_BUY = { 1 };
    promo.MEONY_SEND = { 9 };
    promo.discount = 0.8;
    // Threshold 1 is reached by 100, so the 0 after clear() shows that the threshold is gone. The
    // 9 that remains has no effect until a threshold is set again.
    promo.clear(); // thresholds and rate go, amounts stay
    EXPECT_EQ(promo.getStardDiscount(100), 0);
    EXPECT_EQ(promo.MEONY_SEND[0], 9);
    EXPECT_EQ(promo.discount, 0);
}

namespace {

// Bill lines: promotion code, combined code, discount code, A/B mark, quantity, amount.
struct Lines {
    Lines()
    {
        // The fields must all be added before createDataSet() builds the dataset from them.
        for (const char *name : { "MERCHTYPE", "MERCHTYPEM", "MERCHTYPEI", "TB208", "TB200" })
            set.addField(QString::fromLatin1(name), plat::db::FieldType::String, 10);
        set.addField(u"QTY"_s, plat::db::FieldType::Float);
        set.addField(u"TOTAL"_s, plat::db::FieldType::Float);
        set.createDataSet();
    }
    void add(const QString &xType, const QString &xMerged, const QString &xDiscount, const QString &xMark,
        double xQty, double xTotal)
    {
        set.append();
        set.fieldByName(u"MERCHTYPE"_s).setAsString(xType);
        set.fieldByName(u"MERCHTYPEM"_s).setAsString(xMerged);
        set.fieldByName(u"MERCHTYPEI"_s).setAsString(xDiscount);
        set.fieldByName(u"TB208"_s).setAsString(xMark);
        // Every line starts unmarked with "N"; a promotion that applies to it changes this to "Y",
        // which marks() makes visible.
        set.fieldByName(u"TB200"_s).setAsString(u"N"_s);
        set.fieldByName(u"QTY"_s).setAsFloat(xQty);
        set.fieldByName(u"TOTAL"_s).setAsFloat(xTotal);
        set.post();
    }
    // The marks come back in the order the lines were added. Reading them leaves the cursor at the
    // end of the dataset.
    QStringList marks()
    {
        QStringList result;
        for (set.first(); !set.eof(); set.next())
            result << set.fieldByName(u"TB200"_s).asString();
        return result;
    }
    plat::db::Dataset set;
};

std::shared_ptr<TPOSMEObj> promotion(const QString &xCode, double xPayRate, double xMinimum = 0)
{
    auto p = std::make_shared<TPOSMEObj>();
    p->MERCHTYPE = xCode;
    p->MERCHNAME = u"促銷"_s + xCode;
    p->discount = xPayRate;
    p->H_DISCOUNT = xPayRate;
    p->QTY_BUY = xMinimum;
    return p;
}

} // namespace

// One A and one B make a pair. At first there are 3 A at 100 each and 1 B, so 1 pair, and 2 A are
// left over. With CANMERGE the combined line adds a second B: 2 pairs and 1 A left over. The
// unmarked line takes no part either way.
TEST(Promotions, PairsOfKindK)
{
    Lines lines;
    lines.add(u"K1"_s, {}, {}, u"A"_s, 3, 300);
    lines.add(u"K1"_s, {}, {}, u"B"_s, 1, 50);
    lines.add(u"X"_s, u"K1"_s, {}, u"B"_s, 1, 40); // combined: counts only with CANMERGE
    lines.add(u"K1"_s, {}, {}, QString(), 5, 500); // unmarked
    TPromoK k(nullptr);
    auto p = promotion(u"K1"_s, 0.9);
    // The tier is chosen by the number of pairs and paid once: 2 pairs also give 30, not 60.
    p->MEONY_BUY[0] = 1;
    p->MEONY_SEND[0] = 30;
    k.itemList << p;
    ASSERT_TRUE(k.TOTAL(lines.set));
    EXPECT_EQ(p->tmpQty, 1);
    EXPECT_EQ(p->tmpDiscount, 50); // the pair's tier 30 and the rest Round(2 x 100 x 0.1)
    p->CANMERGE = u"Y"_s;
    // The second run uses the same promotion object. The result of 40, and not 50 + 40, shows that
    // the earlier discount is replaced.
    ASSERT_TRUE(k.TOTAL(lines.set));
    EXPECT_EQ(p->tmpQty, 2);
    EXPECT_EQ(p->tmpDiscount, 40); // tier 30 and Round(1 x 100 x 0.1)
}

TEST(Promotions, PercentagesOfKindsFAndI)
{
    Lines lines;
    lines.add(u"P"_s, {}, u"F1"_s, {}, 1, 150);
    lines.add(u"P"_s, {}, {}, {}, 1, 999);
    TPromoF f(nullptr);
    f.itemList << promotion(u"F1"_s, 0.8, 2);
    QStringList messages;
    const auto show = [&](const QString &xText) { messages << xText; };
    // One piece is short of the minimum of 2, so the call returns false with a message and no line
    // may be marked.
    EXPECT_FALSE(f.TOTAL(lines.set, show));
    EXPECT_EQ(messages, QStringList { u"促銷F1 至少要買2件!"_s });
    EXPECT_EQ(lines.marks(), (QStringList { u"N"_s, u"N"_s }));
    // The second piece reaches the minimum: 20 percent of 150 + 150 is 60. The line of 999 has no
    // discount code and stays out of both the sum and the marks.
    lines.add(u"P"_s, {}, u"F1"_s, {}, 1, 150);
    EXPECT_TRUE(f.TOTAL(lines.set, show));
    EXPECT_EQ(f.itemList.first()->tmpDiscount, 60);
    EXPECT_EQ(lines.marks(), (QStringList { u"Y"_s, u"N"_s, u"Y"_s }));
    // kind I has no minimum; the cashier's rounding takes halves to the even number
    Lines one;
    one.add(u"P"_s, {}, u"I1"_s, {}, 1, 25);
    TPromoI i(nullptr);
    i.itemList << promotion(u"I1"_s, 0.9);
    EXPECT_TRUE(i.TOTAL(one.set));
    EXPECT_EQ(i.itemList.first()->tmpDiscount, 2); // Round(0.1 x 25)
    // Both signs and both neighbours are covered: 3.5 goes up to 4, while -2.5 goes to -2.
    EXPECT_EQ(RoundEven(3.5), 4);
    EXPECT_EQ(RoundEven(-2.5), -2);
}

TEST(Promotions, BillCouponOfKindL)
{
    // Coupons are recognised by item, name and TB209, fields that the Lines helper does not have,
    // so this test builds its own dataset.
    plat::db::Dataset lines;
    for (const char *name : { "INVMB001", "MB002", "TB209" })
        lines.addField(QString::fromLatin1(name), plat::db::FieldType::String, 20);
    lines.addField(u"TOTAL"_s, plat::db::FieldType::Float);
    lines.addField(u"PRICE"_s, plat::db::FieldType::Float);
    lines.createDataSet();
    const auto add = [&](const QString &xItem, const QString &xName, const QString &xCoupon, double xTotal) {
        lines.append();
        lines.fieldByName(u"INVMB001"_s).setAsString(xItem);
        lines.fieldByName(u"MB002"_s).setAsString(xName);
        lines.fieldByName(u"TB209"_s).setAsString(xCoupon);
        lines.fieldByName(u"TOTAL"_s).setAsFloat(xTotal);
        lines.fieldByName(u"PRICE"_s).setAsFloat(xTotal);
        lines.post();
    };
    add(u"P1"_s, u"外套"_s, {}, 1000);
    add(u"C1"_s, u"九折券"_s, u"L1"_s, 0);
    add(u"P2"_s, u"褲子"_s, {}, 500);
    add(u"B1"_s, u"生日券"_s, {}, 300); // counts only for the gift variant
    TPromoL l;
    // The promotion is tied to the coupon line by item C1. It needs a bill of 1000 and lets the
    // customer pay 90 percent.
    l.INVMB001 = u"C1"_s;
    l.MB002 = u"九折券"_s;
    l.ME114 = u"3"_s;
    l.ME116 = 1000;
    l.DiscountRate = 0.9;
    QStringList messages;
    const auto show = [&](const QString &xText) { messages << xText; };
    EXPECT_EQ(l.checkDiscountProno(lines), u"C1"_s);
    // 1000 + 500 = 1500; the birthday coupon's 300 is left out here.
    const double base = l.sumTotal(lines);
    EXPECT_EQ(base, 1500);
    l.BillTotalDiscount(base, show);
    // The discount is kept as a negative amount, 10 percent of 1500, because it becomes the price
    // of the coupon's own line.
    EXPECT_EQ(l.disPrice, -150);
    l.setDiscountPrice(l.disPrice, lines, show);
    // locate() moves to the coupon line, so the price read next is that of C1.
    ASSERT_TRUE(lines.locate(u"INVMB001"_s, u"C1"_s));
    EXPECT_EQ(lines.fieldByName(u"PRICE"_s).asFloat(), -150);
    EXPECT_TRUE(messages.isEmpty());
    // below the minimum: no discount
    l.BillTotalDiscount(900, show);
    // A bill that is too small resets the earlier -150, so an old discount cannot linger.
    EXPECT_EQ(l.disPrice, 0);
    EXPECT_EQ(messages, QStringList { u"九折券未達打折標準:1000元"_s });
    // bonus points next to an applied discount of a promotion that refuses them
    messages.clear();
    // The discount is set by hand, since the call above left it at 0 and the check only concerns
    // an applied discount.
    l.disPrice = -150;
    // A return value of true means an error. Points alone or ME108 alone pass; only the two
    // together are refused.
    EXPECT_FALSE(l.finalCheckError(100, lines, show));
    l.ME108 = u"Y"_s;
    EXPECT_FALSE(l.finalCheckError(0, lines, show));
    EXPECT_TRUE(l.finalCheckError(100, lines, show));
    EXPECT_EQ(messages, QStringList { u"九折券 不能使用紅利折抵"_s });
    // two discount coupons
    messages.clear();
    add(u"C2"_s, u"八折券"_s, u"L2"_s, 0);
    // The points are 0 here, so the refusal comes from the second coupon alone.
    EXPECT_TRUE(l.finalCheckError(0, lines, show));
    EXPECT_EQ(messages, QStringList { u"九折券 不能同時使用兩張打折券"_s });
    // the gift variant counts the birthday coupon and takes its tier
    TPromoL gift;
    gift.ME114 = u"1"_s;
    gift.MEONY_BUY[0] = 1000;
    gift.MEONY_SEND[0] = 2;
    // 1000 + 500 + 300 = 1800 reaches the threshold of 1000, which gives the 2 of that tier.
    gift.BillTotalCheck(gift.sumTotal(lines));
    EXPECT_EQ(gift.sumTotal(lines), 1800);
    EXPECT_EQ(gift.QTY, 2);
}
