// The cashier's returns without a form: the re-issue copied from the returned
// bill and the offsetting bill written in one transaction, over bills of the
// company database.
#include "PosCoreFixture.h"

#include "core/DateKinds.h"
#include "data/dmBase.h"
#include "pos/PosReturns.h"

using namespace qntest;

namespace {

class PosReturnsCore : public PosCoreFixture {
protected:
    void SetUp() override
    {
        PosCoreFixture::SetUp();
        prefix = YmdToRocCode(u"20260320"_s) + u"01"_s;
        item(u"P1"_s, u"可樂"_s);
        // the returned bill: 100 in two lines, invoiced, of a member
        addBill(u"B1"_s, u"20260301"_s,
            u"TAXNO='AB00000001',CNO='M1',BONUSALL=30,BONUSDIS=10,TA050=10.5,TG269='0042',CASH=100"_s);
        line(u"B1"_s, u"P1"_s, 1, 40, u"TAX=2,MERCHTYPE='A1'"_s);
        line(u"B1"_s, u"P2"_s, 2, 30, u"TAX=2"_s);
        addBill(screen(), u"20260320"_s); // the bill shown, numbered like the terminal's bills
        rs = std::make_unique<TPosReturns>(*bill);
    }
    QString screen() const { return prefix + u"0003"_s; }
    QString prefix;
    std::unique_ptr<TPosReturns> rs;
};

} // namespace

TEST_F(PosReturnsCore, OffsettingBillIsWrittenOnceAndWhole)
{
    open(screen());
    ASSERT_TRUE(rs->OpenSource(u"S01"_s, u"B1"_s, false));
    QString error;
    ASSERT_TRUE(rs->WriteOffsetting(dm->ADOConnection1, u"S01"_s, u"B1"_s, 500, error))
        << error.toStdString();
    const QString number = prefix + u"0004"_s;
    EXPECT_EQ(rows(u"SELECT PRICE,TOTAL,TAX,CASH,BONUSALL,BONUSDIS,TA050,BONUSOLD,TAXNO,TAXNO_O,RET_GOOD,"
                   u"RET_NEW,STORENO_O,POSNO_O,DATE1,DATE1_O,TG269,CNO FROM POSTA WHERE POSNO='"_s
                  + number + u"'"_s),
        QStringList {
            u"-100|-100|-5|-100|-30|-10|-10|500||AB00000001|Y|N|S01|B1|20260320|20260301|0042|M1"_s });
    EXPECT_EQ(rows(u"SELECT ITEM,INVMB001,QTY,PRICE,TOTAL,TAX,RTRIM(MERCHTYPE) FROM POSTB WHERE POSNO='"_s
                  + number + u"' ORDER BY ITEM"_s),
        (QStringList { u"0001|P1|-1|40|-40|-2|A1"_s, u"0002|P2|-2|30|-60|-2|"_s }));
    EXPECT_EQ(rows(u"SELECT RET_GOOD FROM POSTA WHERE POSNO='B1'"_s), QStringList { u"Y"_s });
    EXPECT_EQ(rs->SourceMember(), u"M1"_s);
    EXPECT_EQ(rs->PointsAfter(500), 480);
    rs->CloseSource();
    // found again by the returned bill
    EXPECT_EQ(rs->Offsetting(u"S01"_s, u"B1"_s), number);
    EXPECT_EQ(rs->Offsetting(u"S01"_s, u"B9"_s), QString());
    EXPECT_TRUE(rs->IsOffsetting(number));
    EXPECT_FALSE(rs->IsOffsetting(screen()));
    // voiding the re-issue voids the offsetting bill and frees the returned one
    rs->VoidOffsetting(u"S01"_s, u"B1"_s);
    EXPECT_EQ(rows(u"SELECT POSNO,CANCEL,RET_GOOD FROM POSTA WHERE POSNO IN ('B1','"_s + number
                  + u"') ORDER BY POSNO"_s),
        (QStringList { u"B1|N|N"_s, number + u"|Y|Y"_s }));
    EXPECT_EQ(rs->Offsetting(u"S01"_s, u"B1"_s), QString());
}

TEST_F(PosReturnsCore, AFailedLineLeavesNoOffsettingBill)
{
    // a line already under the number the offsetting bill takes: its second line cannot be written
    exec(u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,QTY,PRICE,TOTAL) VALUES ('S01','"_s + prefix
        + u"0004','0002','X',1,1,1)"_s);
    open(screen());
    ASSERT_TRUE(rs->OpenSource(u"S01"_s, u"B1"_s, false));
    QString error;
    EXPECT_FALSE(rs->WriteOffsetting(dm->ADOConnection1, u"S01"_s, u"B1"_s, 500, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM POSTA WHERE POSNO_O='B1'"_s), QStringList { u"0"_s });
    EXPECT_EQ(
        rows(u"SELECT COUNT(*) FROM POSTB WHERE POSNO='"_s + prefix + u"0004'"_s), QStringList { u"1"_s });
    EXPECT_EQ(rows(u"SELECT RET_GOOD FROM POSTA WHERE POSNO='B1'"_s), QStringList { u"N"_s });
}

TEST_F(PosReturnsCore, ReissueCopiesTheReturnedBill)
{
    addBill(u"R1"_s, u"20260320"_s, u"STORENO_O='S01',POSNO_O='B2',RET_NEW='Y'"_s);
    addBill(u"R2"_s, u"20260320"_s, u"STORENO_O='S01',POSNO_O='B3',RET_NEW='Y',CANCEL='Y'"_s);
    EXPECT_FALSE(rs->Reissued(u"S01"_s, u"B1"_s));
    EXPECT_TRUE(rs->Reissued(u"S01"_s, u"B2"_s));
    EXPECT_FALSE(rs->Reissued(u"S01"_s, u"B3"_s)); // its re-issue is void
    EXPECT_FALSE(rs->OpenSource(u"S01"_s, u"B404"_s, true));

    open(screen());
    // the bill's keys on a new line, as the form's line list gives them
    lines.afterInsert = [this](TDataSet &xLines) {
        for (const QString &key : { u"STORENO"_s, u"POSNO"_s })
            xLines.fieldByName(key).setAsString(master.fieldByName(key).asString());
    };
    ASSERT_TRUE(rs->OpenSource(u"S01"_s, u"B1"_s, true));
    master.edit();
    rs->FillReissue();
    QStringList header;
    for (const char *name : { "CNO", "STORENO_O", "POSNO_O", "TAXNO_O", "PRICE", "PRICE_O", "DATE1_O",
             "BONUSALL", "BONUSDIS", "TA050", "RET_NEW" })
        header << master.fieldByName(QString::fromLatin1(name)).asString();
    // the points and their amount as whole numbers (halves to even)
    EXPECT_EQ(header.join(u'|'), u"M1|S01|B1|AB00000001|100|100|20260301|30|10|10|Y"_s);
    rs->CopyLines();
    EXPECT_EQ(column(lines, u"INVMB001"_s), (QStringList { u"P1"_s, u"P2"_s }));
    EXPECT_EQ(column(lines, u"QTY"_s), (QStringList { u"1"_s, u"2"_s }));
    EXPECT_EQ(column(lines, u"TOTAL"_s), (QStringList { u"40"_s, u"60"_s }));
    EXPECT_EQ(column(lines, u"MB002"_s), (QStringList { u"可樂"_s, QString() }));
    EXPECT_EQ(column(lines, u"TB207"_s), (QStringList { u"Y"_s, u"Y"_s })); // copied lines earn no points
}
