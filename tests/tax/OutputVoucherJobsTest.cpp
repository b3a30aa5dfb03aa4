// The output-voucher generation from closing bills and sales slips (TAXPB02Job)
// and its e-invoice form (TAXPB117Job).
#include "VoucherJobsFixture.h"

#include "tax/TAXPB02Job.h"
#include "tax/TAXPB117Job.h"

#include <stdexcept>

using namespace qntest;

namespace {

class OutputVoucherJobsTest : public VoucherJobsFixture { };

} // namespace

// Format code and tax kind by invoice kind, ERP tax kind, buyer, return and
// the two-part switch: the closing-bill job and its e-invoice form side by side.
TEST_F(OutputVoucherJobsTest, FormatAndTaxKindByDocument)
{
    struct Case {
        QString invoice, kind, erpTax, buyer, sign, voided, chk07;
        QString format02, taxKind02, format117, taxKind117;
    };
    const QList<Case> cases {
        { u"AB00000001"_s, u"2"_s, u"1"_s, u"12345678"_s, u""_s, u"N"_s, u"N"_s, u"31"_s, u"1"_s, u"31"_s,
            u"1"_s },
        { u"AB00000002"_s, u"2"_s, u"1"_s, u""_s, u""_s, u"N"_s, u"N"_s, u"31"_s, u"0"_s, u"31"_s, u"0"_s },
        { u"AB00000003"_s, u"3"_s, u"1"_s, u"12345678"_s, u""_s, u"N"_s, u"N"_s, u"32"_s, u"0"_s, u"32"_s,
            u"0"_s },
        { u"AB00000004"_s, u"5"_s, u"1"_s, u""_s, u""_s, u"N"_s, u"N"_s, u"31"_s, u"0"_s, u"31"_s, u"0"_s },
        { u"AB00000005"_s, u"5"_s, u"1"_s, u""_s, u""_s, u"N"_s, u"Y"_s, u"32"_s, u"0"_s, u"32"_s, u"0"_s },
        { u"AB00000006"_s, u"7"_s, u"1"_s, u""_s, u""_s, u"N"_s, u"N"_s, u"31"_s, u"0"_s, u"35"_s, u"0"_s },
        { u"AB00000007"_s, u"7"_s, u"1"_s, u""_s, u"-"_s, u"N"_s, u"Y"_s, u"34"_s, u"1"_s, u"34"_s, u"1"_s },
        { u"AB00000008"_s, u"2"_s, u"1"_s, u""_s, u"-"_s, u"N"_s, u"N"_s, u"33"_s, u"1"_s, u"33"_s, u"1"_s },
        { u"AB00000009"_s, u"4"_s, u"2"_s, u""_s, u""_s, u"N"_s, u"N"_s, u"35"_s, u"1"_s, u"35"_s, u"1"_s },
        { u"AB00000010"_s, u"4"_s, u"3"_s, u""_s, u"-"_s, u"N"_s, u"N"_s, u"33"_s, u"2"_s, u"33"_s, u"2"_s },
        { u"AB00000011"_s, u"1"_s, u"4"_s, u""_s, u""_s, u"N"_s, u"N"_s, u"32"_s, u"3"_s, u"32"_s, u"3"_s },
        { u"AB00000012"_s, u"2"_s, u"1"_s, u"12345678"_s, u""_s, u"Y"_s, u"N"_s, u"31"_s, u"D"_s, u"31"_s,
            u"D"_s },
    };
    int n = 0;
    for (const Case &c : cases)
        bill(QString::number(++n), c.invoice,
            { { u"TA011"_s, c.kind }, { u"TA012"_s, c.erpTax }, { u"TA007"_s, c.buyer },
                { u"TA017"_s, c.sign + u"1000"_s }, { u"TA018"_s, c.sign + u"50"_s },
                { u"TA019"_s, c.voided } });
    for (const QString &chk07 : { u"N"_s, u"Y"_s }) {
        const QString options = kJanuary + u"||chk08=N||chk07="_s + chk07;
        run<TAXPB02Job>(options);
        QMap<QString, QString> first;
        for (const QString &row : rows(u"SELECT MC010,MC004,MC012 FROM TAXMC"_s))
            first.insert(row.section(u'|', 0, 0), row.section(u'|', 1));
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
        run<TAXPB117Job>(options);
        QMap<QString, QString> second;
        for (const QString &row : rows(u"SELECT MC010,MC004,MC012 FROM TAXMC"_s))
            second.insert(row.section(u'|', 0, 0), row.section(u'|', 1));
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
        for (const Case &c : cases) {
            if (c.chk07 != chk07)
                continue;
            EXPECT_EQ(first.value(c.invoice), c.format02 + u'|' + c.taxKind02) << c.invoice.toStdString();
            EXPECT_EQ(second.value(c.invoice), c.format117 + u'|' + c.taxKind117) << c.invoice.toStdString();
        }
    }
}

// The daily reports of the stores (營業日報, chk05): one voucher of format 32 per number of a
// report's range, the report's amount (whole, halves away from zero) and tax on its last
// number; not without chk05.
TEST_F(OutputVoucherJobsTest, DailyReportsGiveOneVoucherPerNumber)
{
    for (const QString &table : { u"WSCMA"_s, u"WSCTA"_s, u"WSCTB"_s })
        runScript(dm->ADOConnection1, u"erp/"_s + table + u".SQL"_s);
    for (const QString &sql : {
             u"INSERT INTO WSCMA (MA001,MA034) VALUES ('W1','Y')"_s,
             u"INSERT INTO WSCMA (MA001,MA034) VALUES ('W2','N')"_s,
             u"INSERT INTO WSCTA (TA001,TA002,TA004,TA029,TA030,TA031,TA033,TA050,TA058,TA059,TA060) VALUES "
             u"('DR','001','W1',315.5,0,'Y','20240115','','AB','00000100','00000102')"_s,
             // a store that does not report, a report not confirmed
             u"INSERT INTO WSCTA (TA001,TA002,TA004,TA029,TA030,TA031,TA033,TA050,TA058,TA059,TA060) VALUES "
             u"('DR','002','W2',100,0,'Y','20240115','','AB','00000200','00000200')"_s,
             u"INSERT INTO WSCTA (TA001,TA002,TA004,TA029,TA030,TA031,TA033,TA050,TA058,TA059,TA060) VALUES "
             u"('DR','003','W1',100,0,'N','20240115','','AB','00000300','00000300')"_s,
             u"INSERT INTO WSCTB (TB001,TB002,TB003,TB010,TB011) VALUES ('DR','001','0001',315,0)"_s,
         })
        dm->ADOConnection1.execute(sql);
    const auto reportVouchers = [this] {
        return rows(u"SELECT MC010,MC004,MC011,MC020,MC021 FROM TAXMC WHERE MC010 LIKE 'AB000001%' OR MC010 "
                    u"LIKE 'AB000002%' OR MC010 LIKE 'AB000003%' ORDER BY MC010"_s);
    };
    run<TAXPB02Job>(kJanuary);
    EXPECT_TRUE(reportVouchers().isEmpty());
    const auto job = run<TAXPB02Job>(kJanuary + u"||chk05=Y"_s);
    EXPECT_EQ(reportVouchers(),
        (QStringList {
            u"AB00000100|32|0|DR|001"_s, u"AB00000101|32|0|DR|001"_s, u"AB00000102|32|316|DR|001"_s }))
        << job->resultText().toStdString();
    // Again: the numbers already there are not added twice.
    run<TAXPB02Job>(kJanuary + u"||chk05=Y"_s);
    EXPECT_EQ(reportVouchers().size(), 3);
}

// Amount and tax by voucher tax kind: both jobs add the tax into the amount for
// kinds 0, 2 and 3 and drop it for 2 and 3; the e-invoice job gives a consumer's
// slip its total and no tax whatever its kind.
TEST_F(OutputVoucherJobsTest, AmountAndTaxByTaxKind)
{
    // ERP tax kinds 1 (no buyer: voucher kind 0), 2 (1), 3 (2), 4 (3).
    bill(u"1"_s, u"AB00000001"_s, { { u"TA012"_s, u"1"_s } });
    bill(u"2"_s, u"AB00000002"_s, { { u"TA012"_s, u"2"_s } });
    bill(u"3"_s, u"AB00000003"_s, { { u"TA012"_s, u"3"_s } });
    bill(u"4"_s, u"AB00000004"_s, { { u"TA012"_s, u"4"_s } });
    slip(u"1"_s, u"AB00000005"_s);
    run<TAXPB02Job>(kJanuary);
    EXPECT_EQ(voucherOf(u"AB00000001"_s), u"31|0|1050|50"_s);
    EXPECT_EQ(voucherOf(u"AB00000002"_s), u"31|1|1000|50"_s);
    EXPECT_EQ(voucherOf(u"AB00000003"_s), u"31|2|1050|0"_s);
    EXPECT_EQ(voucherOf(u"AB00000004"_s), u"31|3|1050|0"_s);
    EXPECT_EQ(voucherOf(u"AB00000005"_s), u"31|0|1050|50"_s);
    dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
    run<TAXPB117Job>(kJanuary);
    EXPECT_EQ(voucherOf(u"AB00000001"_s).section(u'|', 2), u"1050|50"_s);
    EXPECT_EQ(voucherOf(u"AB00000002"_s).section(u'|', 2), u"1000|50"_s);
    EXPECT_EQ(voucherOf(u"AB00000003"_s), u"31|2|1050|0"_s);
    // A B2C e-invoice slip: the tax goes into the amount, for the consumer "匿名".
    EXPECT_EQ(voucherOf(u"AB00000005"_s), u"35|0|1050|0"_s);
    EXPECT_EQ(rows(u"SELECT MC003,MC201,MC204,MC209 FROM TAXMC WHERE MC010='AB00000005'"_s),
        QStringList { u"COPTG|7|匿名|1"_s });
}

// Serials follow the highest of the company and month; two bills of one invoice
// give one voucher; an invoice-free document goes to the company of ed03.
TEST_F(OutputVoucherJobsTest, SerialsDuplicatesAndInvoiceFreeDocuments)
{
    voucher(u"0000041"_s, u"AB99000000"_s, QString(), u"31"_s, u"2"_s);
    bill(u"1"_s, u"AB00000001"_s, { { u"TA017"_s, u"700"_s } });
    bill(u"2"_s, u"AB00000001"_s, { { u"TA017"_s, u"300"_s }, { u"TA003"_s, u"20240107"_s } });
    bill(u"3"_s, QString(),
        { { u"TA011"_s, u"6"_s }, { u"TA016"_s, QString() }, { u"TA003"_s, u"20240108"_s } });
    const auto job = run<TAXPB02Job>(kJanuary + u"||ed03=C02"_s);
    EXPECT_EQ(rows(u"SELECT MC006,MC011,MC020,MC021 FROM TAXMC WHERE MC010='AB00000001'"_s),
        QStringList { u"0000042|750|A1|1"_s });
    EXPECT_EQ(
        rows(u"SELECT MC001,MC002,MC004,MC005,MC006,MC007,MC009 FROM TAXMC WHERE MC020='A1' AND MC021='3'"_s),
        QStringList { u"C02|202401|36|987654321|0000001|20240108|22099131"_s });
    EXPECT_EQ(job->FRollBacks, 0);
    // A rerun writes the same vouchers again, none twice.
    run<TAXPB02Job>(kJanuary + u"||ed03=C02"_s);
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMC"_s), QStringList { u"3"_s });
}

// The company of ed03 is pasted into the main query as a literal: its quotes
// are doubled, so it can never change the statement.
TEST_F(OutputVoucherJobsTest, CompanyOfInvoiceFreeDocumentsIsALiteral)
{
    bill(u"1"_s, QString(), { { u"TA011"_s, u"6"_s } });
    bill(u"2"_s, u"AB00000001"_s);
    const auto job = run<TAXPB02Job>(kJanuary + u"||ed03=C0' OR ''='"_s);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_EQ(rows(u"SELECT MC001,MC010 FROM TAXMC"_s), QStringList { u"C01|AB00000001"_s });
}

// A full return voids the invoice's voucher instead of writing a return voucher;
// a partial one, or the switch off, writes the return.
TEST_F(OutputVoucherJobsTest, FullReturnVoidsTheSalesVoucher)
{
    bill(u"1"_s, u"AB00000001"_s, { { u"TA007"_s, u"12345678"_s } });
    bill(u"2"_s, u"AB00000001"_s,
        { { u"TA007"_s, u"12345678"_s }, { u"TA017"_s, u"-1000"_s }, { u"TA018"_s, u"-50"_s },
            { u"TA003"_s, u"20240120"_s } });
    bill(u"3"_s, u"AB00000002"_s, { { u"TA007"_s, u"12345678"_s } });
    bill(u"4"_s, u"AB00000002"_s,
        { { u"TA007"_s, u"12345678"_s }, { u"TA017"_s, u"-400"_s }, { u"TA018"_s, u"-20"_s },
            { u"TA003"_s, u"20240120"_s } });
    run<TAXPB02Job>(kJanuary);
    EXPECT_EQ(rows(u"SELECT MC004,MC012,MC011,MC013,MC018 FROM TAXMC WHERE MC010='AB00000001'"_s),
        QStringList { u"31|D|0|0|A12"_s });
    EXPECT_EQ(rows(u"SELECT MC004,MC011,MC013 FROM TAXMC WHERE MC010='AB00000002' ORDER BY MC006"_s),
        (QStringList { u"31|1000|50"_s, u"33|400|20"_s }));
    run<TAXPB02Job>(kJanuary + u"||chk08=N"_s);
    EXPECT_EQ(rows(u"SELECT MC004,MC012 FROM TAXMC WHERE MC010='AB00000001' ORDER BY MC006"_s),
        (QStringList { u"31|1"_s, u"33|1"_s }));
}

// A return entered as a negative sales slip is a return voucher of whole,
// positive amounts (the return's subtraction takes it away from the sales); a
// full one voids the invoice's voucher, as a closing bill's does.
TEST_F(OutputVoucherJobsTest, NegativeSlipsAreReturnsOfPositiveAmounts)
{
    const auto negative = [](const QString &amount, const QString &tax) {
        return Values { { u"TG003"_s, u"20240120"_s }, { u"TG015"_s, u"12345678"_s }, { u"TG013"_s, amount },
            { u"TG045"_s, amount }, { u"TG046"_s, tax } };
    };
    slip(u"1"_s, u"AB00000011"_s, { { u"TG015"_s, u"12345678"_s } });
    slip(u"2"_s, u"AB00000011"_s, negative(u"-1000"_s, u"-50"_s));
    slip(u"3"_s, u"AB00000012"_s, { { u"TG015"_s, u"12345678"_s } });
    slip(u"4"_s, u"AB00000012"_s, negative(u"-400.4"_s, u"-19.6"_s));
    const auto job = run<TAXPB02Job>(kJanuary);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_EQ(rows(u"SELECT MC004,MC012,MC011,MC013 FROM TAXMC WHERE MC010='AB00000011'"_s),
        QStringList { u"31|D|0|0"_s });
    EXPECT_EQ(rows(u"SELECT MC004,MC011,MC013 FROM TAXMC WHERE MC010='AB00000012' ORDER BY MC006"_s),
        (QStringList { u"31|1000|50"_s, u"33|400|20"_s }));
}

// The fields kept by hand survive a rerun: they come from the kept rows taken
// before the deletion, by source type and number.
TEST_F(OutputVoucherJobsTest, RerunKeepsTypedExportProof)
{
    bill(u"1"_s, u"AB00000001"_s, { { u"TA012"_s, u"3"_s } });
    run<TAXPB02Job>(kJanuary + u"||chk06=N"_s);
    EXPECT_EQ(rows(u"SELECT MC027 FROM TAXMC"_s), QStringList { u"1"_s });
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC024='螺絲',MC025=3,MC026='A',MC027='2',MC028='報單',"
                               u"MC029='G1',MC030='EX123',MC031='20240131'"_s);
    run<TAXPB02Job>(kJanuary + u"||ed04=B"_s);
    EXPECT_EQ(rows(u"SELECT MC024,MC025,MC026,MC027,MC028,MC029,MC030,MC031,MC011 FROM TAXMC"_s),
        QStringList { u"螺絲|3|A|2|報單|G1|EX123|20240131|1050"_s });
}

// A rerun over many vouchers of earlier runs: a document's re-made voucher keeps
// the fields of its first earlier voucher (the lowest serial of its company and
// month), MC025 with its fraction, a NULL text written as an empty one; a document
// without one takes the defaults. A daily report's vouchers the same way.
TEST_F(OutputVoucherJobsTest, RerunKeepsTheFirstEarlierVoucherOfEachDocument)
{
    for (const QString &table : { u"WSCMA"_s, u"WSCTA"_s, u"WSCTB"_s })
        runScript(dm->ADOConnection1, u"erp/"_s + table + u".SQL"_s);
    dm->ADOConnection1.execute(u"INSERT INTO WSCMA (MA001,MA034) VALUES ('W1','Y')"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO WSCTA (TA001,TA002,TA004,TA029,TA030,TA031,TA033,TA050,TA058,TA059,TA060) VALUES "
        u"('DR','001','W1',105,0,'Y','20240115','','AB','00000100','00000101')"_s);
    bill(u"1"_s, u"AB00000001"_s);
    slip(u"1"_s, u"AB00000002"_s);
    const QString earlier = u"INSERT INTO TAXMC (MC001,MC002,MC003,MC004,MC006,MC007,MC010,MC011,MC012,MC013,"
                            u"MC019,MC020,MC021,MC024,MC025,MC026,MC027,MC028,MC029,MC030,MC031) "_s;
    const auto vouchers = [&](const QString &xTag) {
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
        // More vouchers of other documents than a chunk of rows, then two of the bill, two of the
        // report and one of the slip's number under another source type.
        rawSql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<600) "_s + earlier
            + u"SELECT 'C01','202401',"_s + xTag
            + u",'31',printf('%07d',i),'20240106',printf('AB9%07d',i),1,'1',0,'1','A1',printf('X%d',i),"
              u"'別的',1.5,'Z','2','別的','G9','EX9','20240101' FROM n"_s);
        for (const QString &values : {
                 u"'0000601','A1','1','第一',2.75,'B','2',NULL,'','EX1','20240131'"_s,
                 u"'0000602','A1','1','第二',9,'C','1','報單','G2','EX2','20240229'"_s,
                 u"'0000603','DR','001','日報',0.5,NULL,NULL,'報單3','','EX3',NULL"_s,
                 u"'0000604','DR','001','日報後',7,'D','2','x','x','x','x'"_s,
                 u"'0000605','S2','1','不是它',4,'E','2','x','x','x','x'"_s,
             })
            rawSql(earlier + u"VALUES ('C01','202401',"_s + xTag + u",'31',"_s + values.section(u',', 0, 0)
                + u",'20240106','AB99999999',1,'1',0,'1',"_s + values.section(u',', 1) + u')');
    };
    const QString made
        = u"SELECT MC010,MC020,MC021,MC024,MC025,ISNULL(MC026,'-'),ISNULL(MC027,'-'),"
          u"ISNULL(MC028,'-'),ISNULL(MC029,'-'),ISNULL(MC030,'-'),ISNULL(MC031,'-') FROM TAXMC "
          u"WHERE MC010 LIKE 'AB0%' ORDER BY MC010"_s;
    const QString bill1 = u"AB00000001|A1|1|第一|2.75|B|2|||EX1|20240131"_s;
    const QString slip1 = u"AB00000002|S1|1||0||1||||"_s;
    vouchers(u"NULL"_s);
    auto job = run<TAXPB02Job>(kJanuary + u"||chk05=Y"_s);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_EQ(rows(made),
        (QStringList { bill1, slip1, u"AB00000100|DR|001|日報|0.5||1|報單3||EX3|"_s,
            u"AB00000101|DR|001|日報|0.5||1|報單3||EX3|"_s }));
    // The e-invoice form over its own earlier vouchers.
    vouchers(u"'COPTG'"_s);
    job = run<TAXPB117Job>(kJanuary);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_EQ(rows(made), (QStringList { bill1, slip1 }));
    // The kept rows go with their run, with documents or without.
    const auto keptLeft = [this] { return rows(u"SELECT COUNT(*) FROM TAXPB02KEPT"_s).join(u' '); };
    EXPECT_EQ(keptLeft(), u"0"_s);
    job = run<TAXPB02Job>(u"sp02=2024/03,2024/03"_s);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_EQ(keptLeft(), u"0"_s);
    // A run that did not end leaves its snapshot to the next, which takes it up (the
    // earlier vouchers went with the first run).
    vouchers(u"NULL"_s);
    job->Options = JobOptions::parse(kJanuary);
    job->OnIdle = [] { throw std::runtime_error("stopped"); };
    job->Execute();
    EXPECT_NE(keptLeft(), u"0"_s);
    job->OnIdle = nullptr;
    job->Execute();
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_EQ(rows(made), (QStringList { bill1, slip1 }));
    EXPECT_EQ(keptLeft(), u"0"_s);
}

// Each job deletes only its own vouchers: the vouchers of the cashier bills, the
// allowances and the e-invoice form stay, and a document that already has one
// of the e-invoice form gets no second voucher.
TEST_F(OutputVoucherJobsTest, RerunsLeaveOtherJobsVouchers)
{
    voucher(u"0000001"_s, u"AB50000001"_s, u"POSTA"_s, u"35"_s);
    voucher(u"0000002"_s, u"AB50000002"_s, u"POSTA33"_s, u"33"_s);
    voucher(u"0000003"_s, u"AB50000003"_s, u"COPTI"_s, u"33"_s);
    bill(u"1"_s, u"AB00000001"_s);
    slip(u"1"_s, u"AB00000002"_s, { { u"TG016"_s, u"2"_s } });
    run<TAXPB117Job>(kJanuary);
    run<TAXPB02Job>(kJanuary);
    EXPECT_EQ(rows(u"SELECT MC010,ISNULL(MC003,'') FROM TAXMC ORDER BY MC010"_s),
        (QStringList { u"AB00000001|COPTG"_s, u"AB00000002|COPTG"_s, u"AB50000001|POSTA"_s,
            u"AB50000002|POSTA33"_s, u"AB50000003|COPTI"_s }));
    // The e-invoice form replaces its own, and leaves those of the closing-bill job.
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC003=NULL WHERE MC010='AB00000001'"_s);
    run<TAXPB117Job>(kJanuary);
    EXPECT_EQ(rows(u"SELECT MC010,ISNULL(MC003,'') FROM TAXMC WHERE MC010 LIKE 'AB0%' ORDER BY MC010"_s),
        (QStringList { u"AB00000001|"_s, u"AB00000002|COPTG"_s }));
}

// A serial taken between reading the highest and writing is tried again with the next.
TEST_F(OutputVoucherJobsTest, SerialCollisionTakesTheNextSerial)
{
    bill(u"1"_s, u"AB00000001"_s);
    rawSql("CREATE TRIGGER taken BEFORE INSERT ON TAXMC WHEN NEW.MC006='0000001' "
           "BEGIN SELECT RAISE(ABORT,'serial taken'); END");
    const auto job = run<TAXPB02Job>(kJanuary);
    EXPECT_EQ(rows(u"SELECT MC006 FROM TAXMC"_s), QStringList { u"0000002"_s });
    EXPECT_EQ(job->FRollBacks, 0) << job->resultText().toStdString();
}

// The e-invoice form: filing months required, zero-rated and exempt slips left
// out on request, credit sales taken, a voided e-invoice with kind "F".
TEST_F(OutputVoucherJobsTest, EInvoiceFormTakesItsOwnDocuments)
{
    EXPECT_FALSE(run<TAXPB117Job>(u"chk08=N"_s)->resultText().isEmpty());
    EXPECT_TRUE(rows(u"SELECT MC010 FROM TAXMC"_s).isEmpty());
    slip(u"1"_s, u"AB00000001"_s, { { u"TG034"_s, u"N"_s } });
    slip(u"2"_s, u"AB00000002"_s, { { u"TG017"_s, u"3"_s } });
    slip(u"3"_s, u"AB00000003"_s,
        { { u"TG263"_s, u"Y"_s }, { u"TG260"_s, u"20240111"_s }, { u"TG262"_s, u"打錯"_s } });
    run<TAXPB02Job>(kJanuary);
    EXPECT_EQ(rows(u"SELECT MC010 FROM TAXMC ORDER BY MC010"_s),
        (QStringList { u"AB00000002"_s, u"AB00000003"_s }));
    dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
    run<TAXPB117Job>(kJanuary + u"||chkTG017=Y"_s);
    EXPECT_EQ(rows(u"SELECT MC010,MC012,MC011,MC013,MC260,MC262 FROM TAXMC ORDER BY MC010"_s),
        (QStringList { u"AB00000001|0|1050|0||"_s, u"AB00000003|F|0|0|20240111|打錯"_s }));
}

// A slip with decimals gets the whole amounts its upload and its proof carry: the
// charged total rounded once, the tax on its own, the amount what is left (95.49 +
// 4.49 gives 96 + 4 = 100, not 95 + 4).
TEST_F(OutputVoucherJobsTest, EInvoiceVouchersOfSlipsWithDecimalsAreWhole)
{
    struct Case {
        QString invoice, buyer, amount, tax, voucher;
    } cases[] = {
        { u"AB00000001"_s, u"12345678"_s, u"95.23"_s, u"4.76"_s, u"35|1|95|5"_s },
        { u"AB00000002"_s, QString(), u"95.23"_s, u"4.76"_s, u"35|0|100|0"_s },
        { u"AB00000003"_s, u"12345678"_s, u"95.5"_s, u"4.5"_s, u"35|1|95|5"_s },
        { u"AB00000004"_s, u"12345678"_s, u"95.49"_s, u"4.49"_s, u"35|1|96|4"_s },
        { u"AB00000005"_s, QString(), u"95.5"_s, u"4.5"_s, u"35|0|100|0"_s },
    };
    int n = 0;
    for (const Case &c : cases)
        slip(QString::number(++n), c.invoice,
            { { u"TG015"_s, c.buyer }, { u"TG013"_s, c.amount }, { u"TG045"_s, c.amount },
                { u"TG046"_s, c.tax } });
    const auto job = run<TAXPB117Job>(kJanuary);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    for (const Case &c : cases)
        EXPECT_EQ(voucherOf(c.invoice), c.voucher) << c.invoice.toStdString();
}

// The closing-bill job takes a slip's amounts whole by the same rule, whatever the
// voucher's tax kind.
TEST_F(OutputVoucherJobsTest, VouchersOfSlipsWithDecimalsAreWhole)
{
    struct Case {
        QString invoice, buyer, erpTax, amount, tax, voucher;
    } cases[] = {
        { u"AB00000001"_s, u"12345678"_s, u"1"_s, u"95.23"_s, u"4.76"_s, u"31|1|95|5"_s },
        { u"AB00000002"_s, QString(), u"1"_s, u"95.23"_s, u"4.76"_s, u"31|0|100|5"_s },
        { u"AB00000003"_s, u"12345678"_s, u"1"_s, u"95.5"_s, u"4.5"_s, u"31|1|95|5"_s },
        { u"AB00000004"_s, u"12345678"_s, u"1"_s, u"95.49"_s, u"4.49"_s, u"31|1|96|4"_s },
        { u"AB00000005"_s, QString(), u"1"_s, u"95.5"_s, u"4.5"_s, u"31|0|100|5"_s },
        { u"AB00000006"_s, QString(), u"1"_s, u"95.49"_s, u"4.49"_s, u"31|0|100|4"_s },
        { u"AB00000007"_s, QString(), u"3"_s, u"95.5"_s, u"4.49"_s, u"31|2|100|0"_s },
    };
    int n = 0;
    for (const Case &c : cases)
        slip(QString::number(++n), c.invoice,
            { { u"TG015"_s, c.buyer }, { u"TG017"_s, c.erpTax }, { u"TG013"_s, c.amount },
                { u"TG045"_s, c.amount }, { u"TG046"_s, c.tax } });
    const auto job = run<TAXPB02Job>(kJanuary);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    for (const Case &c : cases)
        EXPECT_EQ(voucherOf(c.invoice), c.voucher) << c.invoice.toStdString();
}

// Half units through both jobs: the charged total and the tax rounded halves away
// from zero, as the uploads and the proofs round them, the amount what is left
// (a return of 10.5 + 0.5 is 10 + 1, not 11 + 1).
TEST_F(OutputVoucherJobsTest, HalfUnitsRoundAwayFromZeroInBothJobs)
{
    const Values business { { u"TG015"_s, u"12345678"_s }, { u"TG016"_s, u"2"_s } };
    const auto withAmounts = [](Values xValues, const QString &total, const QString &amount,
                                 const QString &tax, const QString &date = u"20240110"_s) {
        xValues.insert(u"TG003"_s, date);
        xValues.insert(u"TG013"_s, total);
        xValues.insert(u"TG045"_s, amount);
        xValues.insert(u"TG046"_s, tax);
        return xValues;
    };
    // Returns of part of two invoices, a consumer's cash sale, a closing bill.
    slip(u"1"_s, u"AB00000054"_s, business);
    slip(u"2"_s, u"AB00000054"_s, withAmounts(business, u"-11"_s, u"-10.5"_s, u"-0.5"_s, u"20240120"_s));
    slip(u"3"_s, u"AB00000055"_s, business);
    slip(u"4"_s, u"AB00000055"_s, withAmounts(business, u"-421"_s, u"-400.5"_s, u"-20.5"_s, u"20240120"_s));
    slip(u"5"_s, u"AB00000056"_s, withAmounts({}, u"11"_s, u"10.5"_s, u"0.5"_s));
    bill(u"1"_s, u"AB00000057"_s,
        { { u"TA007"_s, u"12345678"_s }, { u"TA017"_s, u"10.5"_s }, { u"TA018"_s, u"0.5"_s } });
    struct Case {
        QString invoice, tb02, tb117; // format|kind|MC011|MC013 of the return or the sale
    } cases[] = {
        { u"AB00000054"_s, u"33|1|10|1"_s, u"33|1|10|1"_s },
        { u"AB00000055"_s, u"33|1|400|21"_s, u"33|1|400|21"_s },
        { u"AB00000056"_s, u"31|0|11|1"_s, u"35|0|11|0"_s },
        { u"AB00000057"_s, u"31|1|10|1"_s, u"31|1|10|1"_s },
    };
    const auto last = [this](const QString &invoice) {
        return rows(u"SELECT MC004,MC012,MC011,MC013 FROM TAXMC WHERE MC010='"_s + invoice
            + u"' ORDER BY MC004 DESC"_s)
            .value(0);
    };
    run<TAXPB02Job>(kJanuary);
    for (const Case &c : cases)
        EXPECT_EQ(last(c.invoice), c.tb02) << c.invoice.toStdString();
    dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
    run<TAXPB117Job>(kJanuary);
    for (const Case &c : cases)
        EXPECT_EQ(last(c.invoice), c.tb117) << c.invoice.toStdString();
}

// A consumer's whole invoice returned by a negative slip voids its voucher in the
// e-invoice job too: its voucher carries the tax within the amount (MC013 0), and
// the return is compared with it tax included.
TEST_F(OutputVoucherJobsTest, AConsumersFullReturnVoidsItsEInvoiceVoucher)
{
    slip(u"1"_s, u"AB00000060"_s,
        { { u"TG013"_s, u"99.99"_s }, { u"TG045"_s, u"95.23"_s }, { u"TG046"_s, u"4.76"_s } });
    slip(u"2"_s, u"AB00000060"_s,
        { { u"TG003"_s, u"20240120"_s }, { u"TG013"_s, u"-99.99"_s }, { u"TG045"_s, u"-95.23"_s },
            { u"TG046"_s, u"-4.76"_s } });
    const auto job = run<TAXPB117Job>(kJanuary + u"||chk08=Y"_s);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_EQ(rows(u"SELECT MC004,MC012,MC011,MC013 FROM TAXMC WHERE MC010='AB00000060'"_s),
        QStringList { u"35|D|0|0"_s });
}
