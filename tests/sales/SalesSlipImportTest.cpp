// Importing an order, a quotation or a lending document into the sales slip
// being entered: the window chosen, the header columns, the open quantities
// without a lower limit, the lot placeholder, the warehouse checks, the lines
// skipped, and the switches after a refused line.
#include "SalesImportFixture.h"

#include "controls/DBGrid.h"

using namespace qntest;

namespace {

class SlipImport : public SalesImportFixture {
protected:
    void SetUp() override
    {
        SalesImportFixture::SetUp();
        for (const QString &sql :
            {
                // LOT1 lot-managed; order O3 of K1 with an over-delivered line and a lot line, O4 without
                // lines
                u"INSERT INTO INVMB (MB001,MB002,MB004,MB017,MB019,MB022,MB066,MB085,MB087,MB091) VALUES "
                u"('LOT1','批號品','PCS','W1','N','Y','Y','N','N','N')"_s,
                u"INSERT INTO COPTC (TC001,TC002,TC004,TC005,TC006,TC007,TC008,TC015,TC016,TC041) VALUES "
                u"('2200','O3','K1','D1','E1','P1','NTD','急單','2',0.05),"
                u"('2200','O4','K1','D1','E1','P1','NTD','','1',0.05)"_s,
                u"INSERT INTO COPTD (TD001,TD002,TD003,TD004,TD005,TD007,TD008,TD009,TD010,TD011,TD024,TD025,"
                u"TD026) VALUES ('2200','O3','0001','A100','鉛筆','W1',5,7,'PCS',10,0,0,1),"
                u"('2200','O3','0002','LOT1','批號品','W1',2,0,'PCS',10,0,0,1)"_s,
            })
            dm->ADOConnection1.execute(sql);
    }
};

TEST_F(SlipImport, OrderWindowDependsOnTheCustomer)
{
    // Without a customer every order is offered; with one, only the customer's in its plant and currency.
    for (const QString &customer : { QString(), u"K3"_s }) {
        auto f = slip(customer);
        messages->presetInputs({ QString() });
        f->btnCopyClick();
        const QString prompt = prompts().join(u'\n');
        const bool all = customer.isEmpty();
        EXPECT_TRUE(prompt.contains(all ? u"OpenWin COPTC-W05"_s : u"OpenWin COPTC-W06"_s))
            << prompt.toStdString();
        EXPECT_EQ(prompt.contains(u"O1"_s), all);
        EXPECT_TRUE(f->qryDetail.isEmpty());
        EXPECT_TRUE(f->Rules().G_Valid2);
    }
}

TEST_F(SlipImport, OrderLinesCarryTheOpenQuantity)
{
    dm->ADOConnection1.execute(u"UPDATE INVMC SET MC007=100"_s);
    auto f = slip();
    // The slip already has a line: the order's lines come after it.
    TDataSet &d = f->qryDetail;
    d.append();
    ASSERT_TRUE(put(d, u"TH004"_s, u"ITEM1"_s));
    ASSERT_TRUE(put(d, u"TH007"_s, u"W2"_s));
    ASSERT_TRUE(put(d, u"TH008"_s, u"1"_s));
    ASSERT_TRUE(put(d, u"TH009"_s, u"PCS"_s));
    d.post();
    messages->presetInputs({ u"1"_s });
    f->btnCopyClick();
    const QStringList seen = shown();
    const QStringList lines = rows(*f,
        { u"TH004"_s, u"TH014"_s, u"TH015"_s, u"TH016"_s, u"TH008"_s, u"TH024"_s, u"TH012"_s, u"TH013"_s,
            u"TH025"_s, u"TH018"_s, u"TH016c"_s });
    // O1/0001: 10 ordered - 3 delivered - 2 held by slip H1; gifts 2 - 0 - 1; the amount at 90 x 5 x 0.9.
    ASSERT_EQ(lines.size(), 3) << seen.join(u'|').toStdString();
    EXPECT_EQ(lines[0].section(u'|', 0, 0), u"ITEM1"_s);
    EXPECT_EQ(lines[1], u"A100|2200|O1|0001|5|1|90|405|0.9|急件|PO-9"_s);
    EXPECT_EQ(lines[2].section(u'|', 0, 4), u"PK1|2200|O1|0002|10"_s);
    TDataSet &m = f->qryMaster;
    EXPECT_EQ(v(m, u"TG004"_s), u"K1"_s);
    EXPECT_EQ(v(m, u"TG016"_s), u"2"_s);
    EXPECT_EQ(v(m, u"TG038"_s), u"202403"_s);
    EXPECT_EQ(v(m, u"TG026"_s), v(m, u"TG006"_s));
    // The header was posted and is back in editing; nothing is saved.
    EXPECT_EQ(m.state(), plat::db::DataSetState::Edit);
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM COPTH WHERE TH002<>'H1'"_s), QStringList { u"0"_s });
    EXPECT_TRUE(f->Rules().G_Valid2);
    EXPECT_TRUE(f->grdDetail->updatesEnabled());
}

TEST_F(SlipImport, OverDeliveredLineArrivesNegativeAndLotsGetThePlaceholder)
{
    auto f = slip();
    f->Rules().F001002 = { QVariant(), u"2200"_s, u"O3"_s };
    f->CopyFromCOPTC();
    shown();
    EXPECT_EQ(rows(*f, { u"TH004"_s, u"TH008"_s, u"TH017"_s }),
        (QStringList { u"A100|-2|"_s, u"LOT1|2|********************"_s }));
    EXPECT_EQ(v(f->qryMaster, u"TG020"_s), u"急單"_s);
}

TEST_F(SlipImport, OrderWithoutLinesBringsOnlyTheHeader)
{
    auto f = slip();
    f->Rules().F001002 = { QVariant(), u"2200"_s, u"O4"_s };
    f->CopyFromCOPTC();
    EXPECT_TRUE(f->qryDetail.isEmpty());
    EXPECT_EQ(v(f->qryMaster, u"TG017"_s), u"1"_s);
    EXPECT_TRUE(f->Rules().G_Valid2);
    // A document that does not exist changes nothing.
    f->Rules().F001002 = { QVariant(), u"2200"_s, u"NONE"_s };
    ASSERT_TRUE(put(f->qryMaster, u"TG020"_s, u"keep"_s));
    f->CopyFromCOPTC();
    EXPECT_EQ(v(f->qryMaster, u"TG020"_s), u"keep"_s);
    EXPECT_TRUE(f->Rules().G_Valid2);
}

TEST_F(SlipImport, ErrorAmongTheLinesRestoresTheSwitches)
{
    // The second line's discount is not a number.
    dm->ADOConnection1.execute(u"INSERT INTO COPTC (TC001,TC002,TC004,TC007,TC008,TC016,TC041) VALUES "
                               u"('2200','O5','K1','P1','NTD','2',0.05)"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO COPTD (TD001,TD002,TD003,TD004,TD007,TD008,TD009,TD010,TD011,TD024,TD025,TD026) VALUES "
        u"('2200','O5','0001','ITEM1','W2',1,0,'PCS',10,0,0,1),('2200','O5','0002','ITEM1','W2',1,0,'PCS',10,0,0,'x')"_s);
    auto f = slip();
    f->Rules().F001002 = { QVariant(), u"2200"_s, u"O5"_s };
    EXPECT_THROW(f->CopyFromCOPTC(), plat::ConvertError);
    shown();
    // The first line stays in the unsaved slip.
    EXPECT_EQ(rows(*f, { u"TH016"_s }).value(0), u"0001"_s);
    EXPECT_TRUE(f->Rules().G_Valid);
    EXPECT_TRUE(f->Rules().G_Valid2);
    EXPECT_TRUE(f->grdDetail->updatesEnabled());
}

TEST_F(SlipImport, QuotationHeadOfficeDiscountAndWarehouse)
{
    for (const QString &sql : {
             // K6 is invoiced and collected by head office K9, which does not exist
             u"INSERT INTO COPMA (MA001,MA002,MA003,MA010,MA014,MA016,MA037,MA038,MA065,MA066,MA084,MA087) "
             u"VALUES ('K6','六號','六號客戶','12345675','NTD','E1','2','1','K9','Y','Y','')"_s,
             u"INSERT INTO COPTA (TA001,TA002,TA003,TA004,TA007,TA026) VALUES "
             u"('2100','Q1','20240301','K6','NTD',0.05)"_s,
             // A100's default warehouse W2 is in P1; A200's W9 is not, so P1's first warehouse W1; the third
             // line is valid only in April
             u"INSERT INTO COPTB (TB001,TB002,TB003,TB004,TB005,TB007,TB008,TB009,TB013,TB019,TB016,TB017) "
             u"VALUES ('2100','Q1','0001','A100','鉛筆','PCS',4,50,1,NULL,'',''),"
             u"('2100','Q1','0002','A200','橡皮','PCS',2,30,0,0.8,'',''),"
             u"('2100','Q1','0003','ITEM1','商品一','PCS',1,10,0,1,'20240401','')"_s,
         })
        dm->ADOConnection1.execute(sql);
    dm->ADOConnection1.execute(u"UPDATE CMSMC SET MC003='P1'"_s);
    dm->ADOConnection1.execute(u"UPDATE INVMB SET MB017='W2' WHERE MB001='A100'"_s);
    auto f = slip();
    TDataSet &m = f->qryMaster;
    for (const auto &[field, value] :
        { std::pair { u"TG007"_s, u"原全名"_s }, { u"TG015"_s, u"04595257"_s }, { u"TG018"_s, u"原地址"_s } })
        m.fieldByName(field).setAsString(value);
    messages->presetInputs({ u"1"_s });
    f->btnCopyCOPTAClick();
    shown();
    EXPECT_EQ(v(m, u"TG004"_s), u"K6"_s);
    EXPECT_EQ(v(m, u"TG007"_s), u"原全名"_s);
    EXPECT_EQ(v(m, u"TG015"_s), u"04595257"_s);
    EXPECT_EQ(v(m, u"TG018"_s), u"原地址"_s);
    EXPECT_EQ(rows(*f, { u"TH004"_s, u"TH007"_s, u"TH008"_s, u"TH024"_s, u"TH025"_s, u"TH013"_s }),
        (QStringList { u"A100|W2|4|1|1|200"_s, u"A200|W1|2|0|0.8|48"_s }));
    EXPECT_TRUE(f->Rules().G_Valid2);
}

TEST_F(SlipImport, LendingOutstandingQuantitySkipsAndRefusal)
{
    for (const QString &sql :
        {
            u"INSERT INTO INVTF (TF001,TF002,TF004,TF006,TF007,TF012) VALUES ('1301','L3','K1','2','NTD','P1')"_s,
            // ten lent, four returned, one sold; the second line refers to order O2/0001
            u"INSERT INTO INVTG "
            u"(TG001,TG002,TG003,TG004,TG005,TG008,TG009,TG010,TG012,TG020,TG021,TG023,TG024,"
            u"TG025,TG026,TG027) VALUES "
            u"('1301','L3','0001','A100','鉛筆','W2',10,'PCS',80,4,1,'Y','N','','',''),"
            u"('1301','L3','0002','A100','鉛筆','W2',3,'PCS',80,0,0,'Y','N','2200','O2','0001')"_s,
            // slip type 2303 checks orders
            u"INSERT INTO CMSMQ (MQ001,MQ002,MQ003,MQ004,MQ005,MQ006,MQ010,MQ014,MQ017,MQ019,MQ020) VALUES "
            u"('2303','核對訂單','23',1,2,3,1,'N','N','Y','Y')"_s,
        })
        dm->ADOConnection1.execute(sql);
    auto f = slip();
    f->Rules().F001002 = { QVariant(), u"1301"_s, u"L3"_s };
    f->CopyFromINVTF();
    shown();
    const QStringList fields { u"TH004"_s, u"TH008"_s, u"TH024"_s, u"TH025"_s, u"TH014"_s, u"TH032"_s,
        u"TH033"_s, u"TH034"_s };
    EXPECT_EQ(
        rows(*f, fields), (QStringList { u"A100|5|0|1||1301|L3|0001"_s, u"A100|3|0|1|2200|1301|L3|0002"_s }));

    // A slip type that checks orders leaves out the line without an order reference.
    auto g = slip();
    ASSERT_TRUE(put(g->qryMaster, u"TG001"_s, u"2303"_s));
    g->Rules().F001002 = { QVariant(), u"1301"_s, u"L3"_s };
    g->CopyFromINVTF();
    shown();
    EXPECT_EQ(
        rows(*g, { u"TH033"_s, u"TH034"_s, u"TH015"_s, u"TH016"_s }), QStringList { u"L3|0002|O2|0001"_s });

    // The same order line again is refused as a duplicate: the import stops there, the switches are back.
    EXPECT_THROW(g->CopyFromINVTF(), plat::Abort);
    EXPECT_FALSE(shown().isEmpty());
    EXPECT_EQ(g->qryDetail.state(), plat::db::DataSetState::Insert);
    EXPECT_TRUE(g->Rules().G_Valid);
    EXPECT_TRUE(g->Rules().G_Valid2);
    EXPECT_TRUE(g->grdDetail->updatesEnabled());
}

} // namespace
