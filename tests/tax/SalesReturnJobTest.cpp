// The allowance vouchers from sales returns (TAXPB115Job).
#include "VoucherJobsFixture.h"

#include "tax/TAXPB115Job.h"

using namespace qntest;

namespace {

class SalesReturnJobTest : public VoucherJobsFixture { };

} // namespace

// Allowances from sales returns: a consumer's return with the tax in the amount
// and "匿名", a business buyer's tax-included one with its tax within; consecutive serials and allowance
// numbers; the lines with their amounts; a rerun writes nothing twice.
TEST_F(SalesReturnJobTest, SalesReturnAllowances)
{
    dm->ADOConnection1.execute(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007) VALUES "
                               u"('C01','202401','202402','7',1,'AB00000000','AB99999999')"_s);
    // An older track of the same numbers: the invoice date picks the one above.
    dm->ADOConnection1.execute(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007) VALUES "
                               u"('C02','202311','202312','7',1,'AB00000000','AB99999999')"_s);
    slip(u"1"_s, u"AB00000001"_s,
        { { u"TG259"_s, u"Y"_s }, { u"TG258"_s, u"1234"_s }, { u"TG018"_s, u"台北市"_s } });
    slip(u"2"_s, u"AB00000003"_s, { { u"TG259"_s, u"Y"_s }, { u"TG263"_s, u"Y"_s } });
    slip(u"3"_s, u"AB00000004"_s, { { u"TG259"_s, u"N"_s } });
    salesReturn(u"1"_s, u"AB00000001"_s);
    salesReturn(u"2"_s, u"AB00000002"_s, { { u"TI015"_s, u"12345678"_s } });
    salesReturn(u"3"_s, u"AB00000003"_s);
    salesReturn(u"4"_s, u"AB00000004"_s);
    const QString options = u"sp01=2024/01/01,2024/01/31"_s;
    const auto job = run<TAXPB115Job>(options);
    EXPECT_EQ(rows(u"SELECT MC001,MC003,MC004,MC006,MC010,MC011,MC012,MC013,MC202,MC204,MC211,MC250,MC258 "
                   u"FROM TAXMC ORDER BY MC006"_s),
        (QStringList {
            u"C01|COPTI|33|0000001|AB00000001|525|0|0|台北市|匿名|0459525724010001|20240110|1234"_s,
            u"C01|COPTI|33|0000002|AB00000002|525|0|25|XXX找不到||0459525724010002|20240110|"_s }));
    EXPECT_EQ(
        rows(u"SELECT MD004,MD006,MD007,MD008,MD010,MD206,MD207,MD201 FROM TAXMD ORDER BY MD004,MD006"_s),
        (QStringList { u"0000001|0001|螺絲|2|200|210|0|1"_s, u"0000001|0002|螺帽|3|300|315|0|1"_s,
            u"0000002|0001|螺絲|2|200|210|10|2"_s, u"0000002|0002|螺帽|3|300|315|15|2"_s }));
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    run<TAXPB115Job>(options);
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMD"_s), QStringList { u"4"_s });
}

// Whole figures by one rule: the total is what was returned rounded once, the tax
// rounded on its own, in the convention of the voucher's tax kind (tax excluded:
// the amount beside the tax; tax included: the total with the tax within; zero
// rate and a consumer's return: the total and no tax). The lines sum to the header:
// each line's figures whole on their own, what the header's rounding leaves goes one
// unit at a time to the lines with the largest remainders, the earlier first among
// equals (thirty lines of 10 under 286 + 14: fourteen of 9 + 1, no line negative).
TEST_F(SalesReturnJobTest, WholeFiguresWithLinesSummingToTheHeader)
{
    dm->ADOConnection1.execute(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007) VALUES "
                               u"('C01','202401','202402','7',1,'AB00000000','AB99999999')"_s);
    const QString business = u"12345678"_s;
    const QStringList thirds { u"31.74|1.59"_s, u"31.74|1.59"_s, u"31.74|1.59"_s };
    struct Case {
        const char *name;
        Values over;
        QStringList lines; // TJ033|TJ034
        QString header; // MC011|MC012|MC013
        QStringList expected; // MD206|MD207
    } cases[] = {
        { "a consumer's three lines of 33.33", { { u"TI037"_s, u"95.22"_s }, { u"TI038"_s, u"4.77"_s } },
            thirds, u"100|0|0"_s, { u"34|0"_s, u"33|0"_s, u"33|0"_s } },
        { "a business's three lines, tax excluded",
            { { u"TI015"_s, business }, { u"TI013"_s, u"2"_s }, { u"TI037"_s, u"95.22"_s },
                { u"TI038"_s, u"4.77"_s } },
            thirds, u"95|1|5"_s, { u"32|1"_s, u"32|2"_s, u"31|2"_s } },
        { "a business's thirty lines of 10, tax excluded",
            { { u"TI015"_s, business }, { u"TI013"_s, u"2"_s }, { u"TI037"_s, u"285.6"_s },
                { u"TI038"_s, u"14.4"_s } },
            QStringList(30, u"9.52|0.48"_s), u"286|1|14"_s,
            QStringList(14, u"9|1"_s) + QStringList(16, u"10|0"_s) },
        { "a business's return with the tax included",
            { { u"TI015"_s, business }, { u"TI013"_s, u"1"_s }, { u"TI037"_s, u"47.83"_s },
                { u"TI038"_s, u"2.39"_s } },
            { u"47.83|2.39"_s }, u"50|0|2"_s, { u"50|2"_s } },
        { "both parts rounding up",
            { { u"TI015"_s, business }, { u"TI013"_s, u"2"_s }, { u"TI037"_s, u"30.75"_s },
                { u"TI038"_s, u"1.54"_s } },
            { u"30.75|1.54"_s }, u"30|1|2"_s, { u"30|2"_s } },
        { "zero rate",
            { { u"TI015"_s, business }, { u"TI013"_s, u"3"_s }, { u"TI037"_s, u"100.5"_s },
                { u"TI038"_s, u"0"_s } },
            { u"60.25|0"_s, u"40.25|0"_s }, u"101|2|0"_s, { u"61|0"_s, u"40|0"_s } },
    };
    int number = 0;
    for (const Case &c : cases) {
        const QString n = QString::number(++number);
        salesReturn(n, u"AB0000000"_s + n, c.over);
        dm->ADOConnection1.execute(u"DELETE FROM COPTJ WHERE TJ002='"_s + n + u'\'');
        int sequence = 0;
        for (const QString &line : c.lines)
            dm->ADOConnection1.execute(u"INSERT INTO COPTJ (TJ001,TJ002,TJ003,TJ004,TJ005,TJ006,TJ007,TJ008,"
                                       u"TJ011,TJ012,TJ033,TJ034) VALUES ('R1','"_s
                + n + u"','"_s + u"%1"_s.arg(++sequence, 4, 10, QChar(u'0'))
                + u"','I1','螺絲','M6',1,'PCS',"_s + line.section(u'|', 0, 0) + u','
                + line.section(u'|', 0, 0) + u',' + line.section(u'|', 0, 0) + u',' + line.section(u'|', 1, 1)
                + u')');
    }
    const auto job = run<TAXPB115Job>(u"sp01=2024/01/01,2024/01/31"_s);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString invoice = u"AB0000000"_s + QString::number(++number);
        EXPECT_EQ(rows(u"SELECT MC011,MC012,MC013 FROM TAXMC WHERE MC010='"_s + invoice + u'\''),
            QStringList { c.header });
        EXPECT_EQ(rows(u"SELECT MD206,MD207 FROM TAXMD JOIN TAXMC ON MC001=MD001 AND MC002=MD002 AND "
                       u"MC006=MD004 WHERE MC010='"_s
                      + invoice + u"' ORDER BY MD006"_s),
            c.expected);
    }
}

// An ERP tax kind without a voucher kind gives an error line and no voucher; a
// failing header rolls the whole return back, lines included.
TEST_F(SalesReturnJobTest, SalesReturnFailuresWriteNothing)
{
    dm->ADOConnection1.execute(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007) VALUES "
                               u"('C01','202401','202402','7',1,'AB00000000','AB99999999')"_s);
    salesReturn(u"1"_s, u"AB00000001"_s, { { u"TI013"_s, u"5"_s } });
    salesReturn(u"2"_s, u"AB00000002"_s);
    rawSql("CREATE TRIGGER refused BEFORE INSERT ON TAXMC WHEN NEW.MC021='2' "
           "BEGIN SELECT RAISE(ABORT,'header refused'); END");
    const auto job = run<TAXPB115Job>(u"sp01=2024/01/01,2024/01/31"_s);
    EXPECT_TRUE(rows(u"SELECT MC021 FROM TAXMC"_s).isEmpty());
    EXPECT_TRUE(rows(u"SELECT MD004 FROM TAXMD"_s).isEmpty());
    EXPECT_EQ(job->FRollBacks, 1);
    EXPECT_TRUE(job->resultText().contains(u"R1-1 課稅別:5"_s)) << job->resultText().toStdString();
}
