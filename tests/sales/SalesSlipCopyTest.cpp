// Copying a sales slip onto a new one, on the sales slip form and on the
// e-invoice form: today's dates, the columns reset, the quantities cut to what
// the order still allows, a price below its floor raised to it, and the
// switches afterwards.
#include "SalesImportFixture.h"

#include "core/NowTexts.h"
#include "sales/forms/COPPI80.h"

using namespace qntest;

namespace {

class SlipCopy : public SalesImportFixture {
protected:
    void SetUp() override
    {
        SalesImportFixture::SetUp();
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES "
            u"('U1','COPPI80','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        dm->ADOConnection1.execute(u"UPDATE INVMC SET MC007=100"_s);
        // Source slip S1, confirmed, invoiced and e-invoiced; eight pencils of order O2/0001 (ten ordered,
        // so two remain beside the eight the unconfirmed copy source holds) and a price-controlled item
        // below its floor.
        dm->ADOConnection1.execute(
            u"INSERT INTO COPTG "
            u"(TG001,TG002,TG003,TG004,TG005,TG006,TG010,TG011,TG012,TG014,TG016,TG017,TG021,"
            u"TG022,TG023,TG030,TG031,TG038,TG041,TG042,TG048,TG049,TG055,TG059,TG068,TG251,TG252,TG254,"
            u"TG255,"
            u"TG257,TG258,TG259,TG263,TG272) VALUES ('2300','S1','20240110','K1','D1','E1','P1','NTD',1,"
            u"'AB00000005','7','2','20240110',3,'N','Y','2','202401',2,'20240110','2200','O2','Y','Y','3',"
            u"'10:00:00','1','3J0002','/ABC1234','Y','1234','Y','Y','Y')"_s);
        dm->ADOConnection1.execute(
            u"INSERT INTO COPTH "
            u"(TH001,TH002,TH003,TH004,TH005,TH007,TH008,TH009,TH012,TH013,TH014,TH015,TH016,"
            u"TH020,TH021,TH024,TH025,TH026,TH027,TH031) VALUES "
            u"('2300','S1','0001','A100','鉛筆','W1',8,'PCS',90,720,'2200','O2','0001','Y','Y',0,1,'Y','X1','"
            u"1'),"
            u"('2300','S1','0002','PC1','管制品','W1',1,'PCS',5,5,'','','','Y','Y',0,1,'Y','','1')"_s);
    }
    template<class T> std::unique_ptr<T> copied()
    {
        setSys({ { 26, u"3"_s } });
        auto f = openForm<T>(dm.get(), texts());
        f->DoDirectQuery(u"COPTG.TG002='S1'"_s);
        shown();
        messages->presetInputs({ u"2300,S1"_s, u"2300,C1"_s });
        EXPECT_TRUE(f->DoMyCopy()) << shown().join(u'|').toStdString();
        return f;
    }
};

TEST_F(SlipCopy, NewSlipTakesTodayAndTheResets)
{
    auto f = copied<TfrmCOPPI08>();
    TDataSet &m = f->qryMaster;
    const QString today = NowYMD();
    EXPECT_NE(v(m, u"TG002"_s), u"S1"_s);
    const QStringList header { u"TG003"_s, u"TG042"_s, u"TG038"_s, u"TG014"_s, u"TG021"_s, u"TG022"_s,
        u"TG023"_s, u"TG030"_s, u"TG031"_s, u"TG041"_s, u"TG048"_s, u"TG049"_s, u"TG055"_s, u"TG059"_s,
        u"TG068"_s, u"TG004"_s, u"TG016"_s };
    QStringList values;
    for (const QString &field : header)
        values << v(m, field);
    EXPECT_EQ(values,
        (QStringList { today, today, today.left(6), QString(), QString(), u"0"_s, u"N"_s, u"N"_s, u"1"_s,
            u"0"_s, QString(), QString(), u"N"_s, u"N"_s, u"1"_s, u"K1"_s, u"7"_s }));
    // The order reference stays; the copied quantity is cut to the two pieces still open, the price
    // raised to the item's floor.
    const QStringList lines = rows(*f,
        { u"TH004"_s, u"TH014"_s, u"TH015"_s, u"TH016"_s, u"TH008"_s, u"TH012"_s, u"TH020"_s, u"TH021"_s,
            u"TH026"_s, u"TH027"_s });
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], u"A100|2200|O2|0001|2|90|N|N|N|"_s);
    EXPECT_EQ(lines[1].section(u'|', 0, 3), u"PC1|||"_s);
    EXPECT_GT(lines[1].section(u'|', 5, 5).toDouble(), 5);
    EXPECT_EQ(f->MyState, TfrmSingle::msInsert);
    EXPECT_FALSE(f->Rules().FIsCopySelf);
    EXPECT_TRUE(f->Rules().G_Valid2);
}

TEST_F(SlipCopy, MissingSourceCopiesNothing)
{
    auto f = openForm<TfrmCOPPI08>(dm.get(), texts());
    f->DoDirectQuery(u"COPTG.TG002='S1'"_s);
    shown();
    messages->presetInputs({ u"2300,NONE"_s });
    EXPECT_FALSE(f->DoMyCopy());
    EXPECT_NE(f->MyState, TfrmSingle::msInsert);
    EXPECT_FALSE(f->Rules().FIsCopySelf);
    EXPECT_TRUE(f->Rules().G_Valid2);
}

TEST_F(SlipCopy, EInvoiceColumnsAreReset)
{
    auto f = copied<TfrmCOPPI80>();
    TDataSet &m = f->qryMaster;
    QStringList values;
    for (int column = 251; column <= 272; ++column)
        values << v(m, u"TG"_s + QString::number(column));
    QStringList expected;
    for (int column = 251; column <= 272; ++column)
        expected << (column == 252                                             ? u"0"_s
                : QList<int> { 257, 259, 263, 264, 271, 272 }.contains(column) ? u"N"_s
                                                                               : QString());
    EXPECT_EQ(values, expected);
    EXPECT_EQ(v(m, u"TG014"_s), QString());
}

} // namespace
