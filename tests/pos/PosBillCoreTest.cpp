// The cashier's bill rules without a form: the recount and the header's
// derived amounts, the running total, the edit guard and payment signs, the
// bill's package kind and the item lookup, over bills of the company database.
#include "PosCoreFixture.h"

using namespace qntest;

namespace {

// The tests share one pattern: rows go into the database with addBill and line, open puts the bill
// into master and lines, and the rules of bill then read and write those two datasets. A test that
// lets a rule change the header calls master.edit() first.
class PosBillCore : public PosCoreFixture { };

} // namespace

// One bill of 250 runs through the whole chain: RecountLines sums and taxes the lines, WriteTotals
// puts the sums into the header, and DoCalc derives the payment columns from them.
TEST_F(PosBillCore, RecountWritesLineTaxPointsAndTheHeader)
{
    // The list is created with 1000 empty entries, so entries 3 and 4 can be assigned by index.
    // Entry 4 is the tax rate the expected line taxes are built on.
    glb.glb.SysValue = QStringList(1000);
    glb.glb.SysValue[3] = u"NTD"_s;
    glb.glb.SysValue[4] = u"0.05"_s;
    addBill(u"B1"_s, u"20260320"_s, u"PRICE=0,TAX=0"_s);
    line(u"B1"_s, u"P1"_s, 2, 105, u"TB202='1'"_s);
    line(u"B1"_s, u"P2"_s, 1, 50, u"TB202='1',TB207='Y'"_s);
    line(u"B1"_s, u"DISC"_s, 1, -10, u"TB202='1',TB201='Y'"_s);
    open(u"B1"_s);
    master.edit();
    const PosLineSums s = bill->RecountLines();
    // Pieces add the quantities, 2+1+1, while items count the lines. The total is 210+50-10=250.
    // The line marked TB207 goes to bonusItems with 50, and the others keep 210-10=200.
    EXPECT_EQ(s.pieces, 4);
    EXPECT_EQ(s.items, 3);
    EXPECT_EQ(s.total, 250);
    EXPECT_EQ(s.bonusItems, 50);
    EXPECT_EQ(s.others, 200);
    // Prices include the tax, so it is taken out of each line total at two decimals:
    // 210-210/1.05=10, 50-50/1.05=2.38 and, with its sign kept, -10+10/1.05=-0.48.
    EXPECT_EQ(column(lines, u"TAX"_s), (QStringList { u"10"_s, u"2.38"_s, u"-0.48"_s }));
    bill->WriteTotals(s); // the tax rounded once over the lines
    EXPECT_EQ(master.fieldByName(u"PRICE"_s).asString(), u"250"_s);
    EXPECT_EQ(master.fieldByName(u"TAX"_s).asString(), u"12"_s);

    // the header's derived amounts
    struct Case {
        QString custom, set; // the header's columns as "NAME=value,..."
        // In the second case TA050 and TA053 give the discount 5+5=10 and the total 240. TA052 and
        // TA066 give PAYBILL 30+10=40, which lowers both the taxed and the paid amount to 200. In
        // the third, credit card and TA055 lower only the cash: 250-100-20=130.
        QString expected; // TOTAL DISCOUNT PAYBILL TAXTOTAL PAYED NOTPAYED PRICE_D
    };
    const QList<Case> cases {
        { u"QN"_s, u"TA051=20"_s, u"230 20 0 230 230 0 0"_s },
        { u"QN"_s, u"TA050=5,TA053=5,TA052=30,TA066=10"_s, u"240 10 40 200 200 0 0"_s },
        { u"QN"_s, u"CREDITCARD=100,TA055=20"_s, u"250 0 0 250 130 0 0"_s },
        // a re-issue is taxed on its difference to the returned bill, never below 0
        { u"QN"_s, u"RET_NEW=Y,PRICE_O=200"_s, u"250 0 0 50 250 0 50"_s },
        { u"QN"_s, u"RET_NEW=Y,PRICE_O=300,TA052=10"_s, u"250 0 10 0 240 0 -50"_s },
        // a customer level on account owes the whole bill
        { u"RW_POS"_s, u"CUSLEVEL=2"_s, u"250 0 0 250 0 250 0"_s },
        { u"QN"_s, u"CUSLEVEL=2"_s, u"250 0 0 250 250 0 0"_s },
    };
    for (const Case &c : cases) {
        glb.glb.CustomID = c.custom;
        // All cases work on the same header record, so the inputs of the case before must be
        // cleared. PRICE is not in the list, because each case starts from the 250 that
        // WriteTotals stored.
        for (const char *name : { "TA050", "TA051", "TA052", "TA053", "TA055", "TA066", "CREDITCARD",
                 "NOTPAYED", "PRICE_O", "PRICE_D", "PAYBILL", "DISCOUNT" })
            master.fieldByName(QString::fromLatin1(name)).setAsFloat(0);
        master.fieldByName(u"RET_NEW"_s).setAsString(u"N"_s);
        master.fieldByName(u"CUSLEVEL"_s).setAsString(u"1"_s);
        for (const QString &pair : c.set.split(u','))
            master.fieldByName(pair.section(u'=', 0, 0)).setAsString(pair.section(u'=', 1));
        bill->DoCalc();
        QStringList got;
        for (const char *name :
            { "TOTAL", "DISCOUNT", "PAYBILL", "TAXTOTAL", "PAYED", "NOTPAYED", "PRICE_D" })
            got << master.fieldByName(QString::fromLatin1(name)).asString();
        EXPECT_EQ(got.join(u' '), c.expected) << c.custom.toStdString() << ' ' << c.set.toStdString();
    }
}

// The running total keeps the header right while a line is being typed, by adding only what
// changed since QuickTotalInit. HandSum is the full sum that must arrive at the same figures.
TEST_F(PosBillCore, RunningTotalFollowsTheLineUntilTheSum)
{
    addBill(u"B1"_s, u"20260320"_s, u"PRICE=150,TAX=7,TA054=0"_s);
    line(u"B1"_s, u"P1"_s, 1, 100, u"TAX=5"_s);
    line(u"B1"_s, u"P2"_s, 1, 50, u"TAX=2"_s);
    open(u"B1"_s);
    master.edit();
    // a new line counts from nothing
    lines.append();
    // With true the starting amounts are zero, so the whole line is added: 150+30=180 and tax
    // 7+1=8.
    bill->QuickTotalInit(true);
    lines.fieldByName(u"TOTAL"_s).setAsFloat(30);
    lines.fieldByName(u"TAX"_s).setAsFloat(1);
    bill->QuickTotal();
    EXPECT_EQ(master.fieldByName(u"PRICE"_s).asFloat(), 180);
    EXPECT_EQ(master.fieldByName(u"TAX"_s).asFloat(), 8);
    lines.cancel();
    // The running total is switched off by hand once the line is cancelled, and the header is then
    // set back to 150 and 7, so the next part starts from the stored lines again.
    bill->FQuickOn = false;
    // a changed line counts its difference
    master.fieldByName(u"PRICE"_s).setAsFloat(150);
    master.fieldByName(u"TAX"_s).setAsFloat(7);
    lines.first();
    lines.edit();
    // With false the line's present amounts are the starting point. It must be called before TOTAL
    // changes: the line goes from 100 to 300, so 200 is added to 150.
    bill->QuickTotalInit(false);
    lines.fieldByName(u"TOTAL"_s).setAsFloat(300);
    bill->QuickTotal();
    EXPECT_EQ(master.fieldByName(u"PRICE"_s).asFloat(), 350);
    lines.post();
    bill->FQuickOn = false;
    // after the post only the sum over the lines counts
    lines.fieldByName(u"TOTAL"_s).asFloat();
    bill->QuickTotal();
    EXPECT_EQ(master.fieldByName(u"PRICE"_s).asFloat(), 350);
    // The price is zeroed first, so the 350 can only come from HandSum adding 300+50. The tax is
    // 5+2=7.
    master.fieldByName(u"PRICE"_s).setAsFloat(0);
    bill->HandSum(lines);
    EXPECT_EQ(master.fieldByName(u"PRICE"_s).asFloat(), 350);
    EXPECT_EQ(master.fieldByName(u"TAX"_s).asFloat(), 7);
    EXPECT_EQ(lines.recNo(), 1); // the cursor stays
}

// Both rules only read the bill and answer with texts: EditRefusal gives one refusal, or an empty
// string when editing is allowed, and PaymentSignErrors gives a list with one entry for each wrong
// amount.
TEST_F(PosBillCore, EditGuardAndPaymentSigns)
{
    struct Guard {
        QString set;
        bool invoiced, manager;
        QString refusal;
    };
    // The invoice number refuses only when the caller passes invoiced as true and manager mode is
    // off. The export mark is lifted by manager mode too. A returned bill that names another bill
    // in POSNO_O is refused even to a manager, while RET_GOOD alone refuses nothing.
    const QList<Guard> guards {
        { QString(), true, false, QString() },
        { u"TAXNO='AB00000001'"_s, true, false, u"發票已列印!不可再輸入.請\"新增\"或\"作廢\"本帳單."_s },
        { u"TAXNO='AB00000001'"_s, false, false, QString() },
        { u"TAXNO='AB00000001'"_s, true, true, QString() },
        { u"RET_GOOD='Y',POSNO_O='A1'"_s, false, true, u"沖帳退貨收銀單或有退貨過收銀單不可修改."_s },
        { u"RET_GOOD='Y'"_s, false, false, QString() },
        { u"EXPORT='Y'"_s, false, false, u"已拋轉至後檯!不可再修改."_s },
        { u"EXPORT='Y'"_s, false, true, QString() },
    };
    // The counter runs on through both loops, so the bills are G1 to G8 and then S9 to S12, and no
    // number is used twice.
    int n = 0;
    for (const Guard &g : guards) {
        const QString posNo = u"G"_s + QString::number(++n);
        addBill(posNo, u"20260320"_s, g.set);
        open(posNo);
        bill->isManagerMode = g.manager;
        EXPECT_EQ(bill->EditRefusal(g.invoiced), g.refusal) << g.set.toStdString();
    }

    struct Signs {
        QString set;
        QStringList errors;
    };
    const QList<Signs> signs {
        { u"PAYED=100,TOTAL=100"_s, {} },
        // a return bill pays its whole negative total back
        { u"PAYED=-100,TOTAL=-100"_s, {} },
        { u"PAYED=-10,TOTAL=100"_s, { u"錯誤!!![現金]金額小於零."_s } },
        { u"PAYED=100,NOTPAYED=-1,PAYBILL=-1"_s,
            { u"錯誤!!![記帳]金額小於零."_s, u"錯誤!!![抵用券]金額小於零."_s } },
    };
    for (const Signs &s : signs) {
        const QString posNo = u"S"_s + QString::number(++n);
        addBill(posNo, u"20260320"_s, s.set);
        open(posNo);
        EXPECT_EQ(bill->PaymentSignErrors(), s.errors) << s.set.toStdString();
    }
}

// The first line's item fixes TA056 and TA057 of the bill, and later lines are compared with them.
// The refusal names the bill's kind first and the item's kind second, so the order of the lines
// changes the text.
TEST_F(PosBillCore, TheFirstItemSetsThePackageAndTaxKindOfTheBill)
{
    item(u"PK"_s, u"包裝"_s, u"MB090='Y',MB108='1',MB201='1'"_s);
    item(u"LO"_s, u"散裝"_s, u"MB090='',MB108='1',MB201='1'"_s);
    item(u"FR"_s, u"免稅"_s, u"MB090='',MB108='4',MB201='4'"_s);
    struct Case {
        QString custom, first, next, refusal;
    };
    const QList<Case> cases {
        { u"RW_POS"_s, u"PK"_s, u"PK"_s, QString() },
        { u"RW_POS"_s, u"PK"_s, u"LO"_s, u"XXX 此單為包裝收銀單，但此商品為散裝，請另外結帳 "_s },
        { u"RW_POS"_s, u"LO"_s, u"PK"_s, u"XXX 此單為散裝收銀單，但此商品為包裝，請另外結帳 "_s },
        { u"RW_POS"_s, u"FR"_s, u"LO"_s, u"XXX 此單為免稅收銀單，但此商品為內含稅，請另外結帳 "_s },
        { u"RW_POS"_s, u"LO"_s, u"FR"_s, u"XXX 此單為內含稅收銀單，但此商品為免稅，請另外結帳 "_s },
        // other customers decide on the first item only
        { u"QN"_s, u"PK"_s, u"LO"_s, QString() },
    };
    int n = 0;
    for (const Case &c : cases) {
        glb.glb.CustomID = c.custom;
        const QString posNo = u"B"_s + QString::number(++n);
        addBill(posNo, u"20260320"_s);
        line(posNo, c.first, 1, 10);
        line(posNo, c.next, 1, 10);
        line(posNo, c.next, 1, -1, u"TB201='Y'"_s); // a generated line is not checked
        open(posNo);
        // Both kinds start out empty for each bill, so its first line has to decide them.
        bill->FTA056.clear();
        bill->FTA057.clear();
        lines.first();
        EXPECT_EQ(bill->PackageRefusal(), QString());
        // The pending changes are posted here, before the header is compared and the cursor moves
        // to the next line.
        lines.checkBrowseMode();
        const QString kinds
            = master.fieldByName(u"TA056"_s).asString() + master.fieldByName(u"TA057"_s).asString();
        EXPECT_EQ(kinds, bill->FTA056 + bill->FTA057);
        lines.next();
        EXPECT_EQ(bill->PackageRefusal(), c.refusal) << c.first.toStdString() << ' ' << c.next.toStdString();
        lines.checkBrowseMode();
        lines.next();
        // This line holds the same item that was refused one line above in the mixed cases. It
        // passes because TB201 marks it as generated.
        EXPECT_EQ(bill->PackageRefusal(), QString());
        lines.checkBrowseMode();
    }
}

// A code can match the barcode in MB013 or the item number, also with a suffix: P1-2 finds P1. An
// item with MB031='Y' counts as not found, and so does a code of blanks.
TEST_F(PosBillCore, ItemLookupByBarcodeSecondCodeOrNumber)
{
    item(u"P1"_s, u"可樂"_s, u"MB013='4710001'"_s);
    item(u"OFF"_s, u"停售"_s, u"MB031='Y'"_s);
    addBill(u"B1"_s, u"20260320"_s);
    open(u"B1"_s);
    struct Case {
        QString code, found; // found: the item, "" for none
    };
    const QList<Case> cases {
        { u"4710001"_s, u"P1"_s },
        { u"P1-2"_s, u"P1"_s },
        { u"p1"_s, u"P1"_s }, // typed in lower case
        { u"P1"_s, u"P1"_s },
        { u"OFF"_s, QString() },
        { u"NONE"_s, QString() },
        { u"  "_s, QString() },
    };
    for (const Case &c : cases) {
        // Each lookup starts with the dataset closed, so an item found for the previous code
        // cannot pass for a new hit.
        product.close();
        EXPECT_EQ(bill->FindProduct(c.code), !c.found.isEmpty()) << c.code.toStdString();
        if (!c.found.isEmpty()) {
            EXPECT_EQ(product.fieldByName(u"MB001"_s).asString(), c.found) << c.code.toStdString();
        }
    }
    // A failed lookup reports only through its return value; no message may appear for the three
    // codes without an item.
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
}

TEST_F(PosBillCore, RecountWritesPointsOnALineWithoutTaxKind)
{
    // a line without tax kind gets no tax written, so its points are its first write
    exec(u"INSERT INTO POSMT (MT001,MT002,MT003,MT004,MT005,MT006) VALUES ('E1','P1',1,2,3,4)"_s);
    addBill(u"B1"_s, u"20260320"_s, u"PRICE=0,TAX=0"_s);
    line(u"B1"_s, u"P1"_s, 3, 10, u"TB202='',TAX=1"_s);
    line(u"B1"_s, u"P2"_s, 1, 20, u"TB202='',BONUSCOUNT=7"_s);
    open(u"B1"_s);
    bill->FBonusCountID = u"E1"_s;
    bill->BonusLevel = u"B"_s;
    master.edit();
    const PosLineSums s = bill->RecountLines();
    // Level B takes the second of the four values in the POSMT row, 2 a piece, so 3 pieces of P1
    // earn 6. P2 has no row, and its old 7 is overwritten with 0.
    EXPECT_EQ(column(lines, u"BONUSCOUNT"_s), (QStringList { u"6"_s, u"0"_s }));
    EXPECT_EQ(column(lines, u"TAX"_s), (QStringList { u"1"_s, u"0"_s })); // the tax stays
    EXPECT_EQ(s.points, 6);
    EXPECT_EQ(s.items, 2);
    // RecountLines must post the last line it wrote as well; the dataset may not be left in edit.
    EXPECT_EQ(lines.state(), plat::db::DataSetState::Browse);
}
