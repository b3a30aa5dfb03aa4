// The Turnkey status write-back over staged messages and Turnkey's own log
// tables, a temporary Turnkey tree of result files, the daily counts, and the
// mail and node service on loopback servers.
#include "mig/MigFixture.h"

#include "core/Global.h"
#include "exchange/TAXPB81Job.h"
#include "support/LoopbackHttpServer.h"
#include "support/LoopbackSmtpServer.h"
#include "support/RecordingHttpServer.h"
#include "support/WaitBound.h"

#include <QElapsedTimer>

using namespace qntest;

namespace {

// Every part of the run off; a test turns on what it looks at.
const QString kQuiet
    = u"chkSummaryResult=N||chkError=N||chkTAXWR=N||chkLineBot=N||edHost=http://127.0.0.1:9/x"_s;

// Shared stage for the tests: SetUp creates the tables a run reads and writes, stage() and
// logRow() fill them, writeFile() builds the result tree, and runJob() takes a whole run through
// Prepare and Execute. Tests that look at a single step build the job themselves, call Prepare,
// set Options and then call that step directly.
class TAXPB81Test : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        // The scripts must run before a test inserts anything. TAXWC, TAXMA, TAXWR's neighbours in
        // the ERP and the slips in COPTG are not all created here; those absent from this list
        // have to exist once MigFixture::SetUp has returned.
        for (const QString &table : { u"TURNKEY_MESSAGE_LOG"_s, u"TURNKEY_SYSEVENT_LOG"_s, u"TAXWP"_s,
                 u"TAXWQ"_s, u"TAXWR"_s, u"TAXWO"_s, u"TAXWF"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        runScript(dm->ADOConnection1, u"erp/POSTA.SQL"_s);
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES "
            u"('U1','TAXPB81','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        // This sets a path and creates nothing. writeFile() makes folders as it needs them, so in
        // a test that writes no files the run meets a Turnkey path that does not exist, and some
        // tests count on that.
        tree = root.path() + u"/tk"_s;
    }
    // A staged header: number, type, period, invoice date, direction, batch, and more "WCnnn=value".
    void stage(const QString &xNumber, const QString &xType, const QString &xPeriod, const QString &xDate,
        const QString &xDirection = u"1"_s, const QString &xBatch = u"20250110080000_U1"_s,
        const QStringList &xMore = {})
    {
        // WC084 and WC074 are the columns the tests watch. They start as empty strings, so an
        // expected row that ends in a bare "|" means the run left the column alone. The two lists
        // are matched by position and must stay equally long.
        QStringList columns { u"WC001"_s, u"WC002"_s, u"WC003"_s, u"WC004"_s, u"WC090"_s, u"WC067"_s,
            u"WC084"_s, u"WC074"_s };
        QStringList values { xNumber, xType, xPeriod, xDate, xDirection, xBatch, QString(), QString() };
        // The text is cut at its first "=": "WC005=12345675" gives column WC005 and value
        // 12345675, and a further "=" would stay in the value. The eight columns above must not be
        // named again, since the INSERT would then list one twice.
        for (const QString &more : xMore) {
            columns << more.section(u'=', 0, 0);
            values << more.section(u'=', 1);
        }
        dm->ADOConnection1.execute(u"INSERT INTO TAXWC ("_s + columns.join(u',') + u") VALUES ('"_s
            + values.join(u"','"_s) + u"')"_s);
    }
    // SEQNO comes from m_seq, so rows are numbered 1, 2, 3 in the order of the calls, while
    // SUBSEQNO and UUID stay fixed. xDts is year to minute: 202501101000 is 10 January 2025,
    // 10:00. The defaults give an outbound row of the STORAGE process.
    void logRow(const QString &xType, const QString &xIdentifier, const QString &xDts, const QString &xStatus,
        const QString &xDirection = u"O"_s, const QString &xProcess = u"STORAGE"_s)
    {
        dm->ADOConnection1.execute(u"INSERT INTO TURNKEY_MESSAGE_LOG "
                                   u"(SEQNO,SUBSEQNO,UUID,MESSAGE_TYPE,PROCESS_TYPE,MESSAGE_DTS,STATUS,"
                                   u"IN_OUT_BOUND,INVOICE_IDENTIFIER) VALUES ('"_s
            + QString::number(++m_seq) + u"','1','u','"_s + xType + u"','"_s + xProcess + u"','"_s + xDts
            + u"','"_s + xStatus + u"','"_s + xDirection + u"','"_s + xIdentifier + u"')"_s);
    }
    // Options are set after Prepare and before Execute. An option the text does not name keeps its
    // default, as the node service test sees with edHost. The Prepare check is an EXPECT because
    // the ASSERT macros need a function returning void. The job is handed back so that its lines
    // and counters can be read after the run.
    std::unique_ptr<TAXPB81Job> runJob(const QString &xOptions)
    {
        auto j = std::make_unique<TAXPB81Job>(dm.get());
        EXPECT_TRUE(j->Prepare()) << texts().join(u'|').toStdString();
        j->Options = JobOptions::parse(u"edTurnkeyPath="_s + tree + u"||"_s + xOptions);
        j->Execute();
        return j;
    }
    // The parent folders are made first because opening a QFile does not create them. The file is
    // closed when f goes out of scope, so its bytes are on disk before a job reads it. A failed
    // ASSERT leaves this helper but not the test that called it.
    void writeFile(const QString &xPath, const QByteArray &xBytes)
    {
        QDir().mkpath(QFileInfo(xPath).path());
        QFile f(xPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xBytes);
    }
    QString tree;
    // GoogleTest builds a new fixture object for each test, so numbering starts again at 1 and a
    // test can rely on the SEQNO of its first logRow() call.
    int m_seq = 0;
};

} // namespace

// The log identifier has a different shape for each route, and the staged rows are built to match
// or just miss it. A0101 and B0201 join type, number and date; E0401 gives seller, first number
// with its track, and last number; E0402 gives branch and track. A near miss has to stay blank.
TEST_F(TAXPB81Test, StatusesGoBackByTheRoutesOfTheirMessages)
{
    stage(u"AB00000001"_s, u"A0101"_s, u"202501"_s, u"20250105"_s);
    stage(u"AB00000002"_s, u"A0101"_s, u"202408"_s, u"20240805"_s); // five months before the log
    // One number is staged in two periods. The log identifier ends in 20250105, so the January row
    // must get G and the December row must stay blank: the number alone is not enough to choose
    // the message.
    stage(u"AB00000003"_s, u"B0201"_s, u"202412"_s, u"20241205"_s);
    stage(u"AB00000003"_s, u"B0201"_s, u"202501"_s, u"20250105"_s);
    // Its log row further down is inbound with status "Agree". The staged row has direction 1 and
    // is expected to keep an empty WC084 although type, number and date all agree.
    stage(u"AB00000004"_s, u"A0101"_s, u"202501"_s, u"20250105"_s);
    // E0401 by seller and numbers: the batch date of the log, then another one.
    stage(u"E1"_s, u"E0401"_s, u"202501"_s, u"20250110"_s, u"1"_s, u"20250110080000_U1"_s,
        { u"WC005=12345675"_s, u"WC078=00000001"_s, u"WC079=00000050"_s });
    // The log has an exact identifier for this range, 00000051 to 00000099. What differs is the
    // batch date, 20250109 against a log date of 20250110, and that is enough for the status not
    // to be written.
    stage(u"E2"_s, u"E0401"_s, u"202501"_s, u"20250110"_s, u"1"_s, u"20250109080000_U1"_s,
        { u"WC005=12345675"_s, u"WC078=00000051"_s, u"WC079=00000099"_s });
    // E0402 by branch and track: track AB staged twice on the log's batch date, track AC once.
    stage(u"AB12345675"_s, u"E0402"_s, u"202501"_s, u"20250110"_s, u"1"_s, u"20250110080000_U1"_s,
        { u"WC005=12345675"_s, u"WC077=AB"_s });
    // Same branch, track and batch day as the row before, but another period and an hour later.
    // Both rows are expected to take status E, and the run must still report that more than one
    // was updated.
    stage(u"AB12345675"_s, u"E0402"_s, u"202503"_s, u"20250110"_s, u"1"_s, u"20250110090000_U1"_s,
        { u"WC005=12345675"_s, u"WC077=AB"_s });
    stage(u"AC12345675"_s, u"E0402"_s, u"202501"_s, u"20250110"_s, u"1"_s, u"20250110080000_U1"_s,
        { u"WC005=12345675"_s, u"WC077=AC"_s });

    logRow(u"A0101"_s, u"A0101AB0000000120250105"_s, u"202501101000"_s, u"P"_s);
    logRow(u"A0101"_s, u"A0101AB0000000120250105"_s, u"202501101100"_s, u"C"_s); // the later one wins
    logRow(u"A0101"_s, u"A0101AB0000000220240805"_s, u"202501101000"_s, u"C"_s);
    logRow(u"B0201"_s, u"B0201AB0000000320250105"_s, u"202501101000"_s, u"G"_s);
    logRow(u"A0101"_s, u"A0101AB0000000420250105"_s, u"202501101000"_s, u"Agree"_s, u"I"_s);
    logRow(u"E0401"_s, u"12345675 AB00000001 00000050"_s, u"202501101000"_s, u"C"_s);
    logRow(u"E0401"_s, u"12345675 AB00000051 00000099"_s, u"202501101000"_s, u"C"_s);
    logRow(u"E0402"_s, u"12345675 AB"_s, u"202501101000"_s, u"E"_s);
    logRow(u"E0402"_s, u"12345675 AC"_s, u"202501101000"_s, u"C"_s);
    // AB00000009 is not staged, so no TAXWC row could show that this entry was taken by mistake.
    // The exact commit and rollback counts at the end are what would give it away.
    logRow(u"A0101"_s, u"A0101AB0000000920250105"_s, u"202501091000"_s, u"C"_s); // another day

    auto job = runJob(kQuiet + u"||rgMessageDate=20250110,20250110"_s);
    const QString result = job->resultText();
    // The rows come sorted by type, then number, then period, so the expected list follows that
    // order and not the order of staging. The last field is WC084, the status written back.
    EXPECT_EQ(column(u"SELECT WC001,WC002,WC003,WC084 FROM TAXWC ORDER BY WC002,WC001,WC003"_s),
        (QStringList { u"AB00000001|A0101|202501|C"_s, u"AB00000002|A0101|202408|"_s,
            u"AB00000004|A0101|202501|"_s, u"AB00000003|B0201|202412|"_s, u"AB00000003|B0201|202501|G"_s,
            u"E1|E0401|202501|C"_s, u"E2|E0401|202501|"_s, u"AB12345675|E0402|202501|E"_s,
            u"AB12345675|E0402|202503|E"_s, u"AC12345675|E0402|202501|C"_s }))
        << result.toStdString();
    EXPECT_TRUE(result.contains(
        u" 狀態碼沒更新到:狀態:C:確認 訊息類型:A0101 發票:AB00000002收發:O:傳送 訊息日期:20250110"_s))
        << result.toStdString();
    EXPECT_TRUE(result.contains(
        u" 狀態碼更新超過一筆:狀態:E:錯誤 訊息類型:E0402 發票:12345675收發:O:傳送 訊息日期:20250110"_s));
    // A0101 P and C, B0201, two E0401 (one not written), E0402 twice on AB and once on AC.
    EXPECT_EQ(job->FCommits, 8);
    EXPECT_EQ(job->FRollBacks, 2);
}

// A first run imports one good summary among files that must be skipped or reported, and a second
// run over the same tree must leave the imported rows as they were. Message M1 ties the summary to
// the process result that explains its failed invoice.
TEST_F(TAXPB81Test, ResultFilesAreImportedOnceAndStampTheStagedMessages)
{
    const QString ns = u"urn:GEINV:SummaryResult:4.1"_s;
    // Wraps messages in a complete document from party 12345675, which is the value expected later
    // in WP001. The namespace is declared as the default one, so every element inside belongs to
    // it and the import has to find them there.
    const auto summary = [&](const QString &messages) -> QByteArray {
        return (u"<?xml version=\"1.0\" encoding=\"utf-8\"?><SummaryResult xmlns=\""_s + ns
            + u"\"><RoutingInfo><From><PartyId>12345675</PartyId></From></RoutingInfo><DetailList>"_s
            + messages + u"</DetailList></SummaryResult>"_s)
            .toUtf8();
    };
    const auto invoice = [](const QString &number, const QString &date) -> QString {
        return u"<Invoice><ReferenceNumber>"_s + number + u"</ReferenceNumber><InvoiceDate>"_s + date
            + u"</InvoiceDate></Invoice>"_s;
    };
    // The numbers return in the TAXWP row: size 3, total 3, good 1, failed 2, hence "3|3|1|2". One
    // of the two failed invoices has an empty ReferenceNumber. It counts in the 2 but must not
    // become a TAXWQ row, so two invoices are expected there and not three.
    const QString message
        = u"<Message><Info><Id>M1</Id><MessageType>F0401</MessageType><Size>3</Size></Info>"
          u"<ResultType><Total><ResultDetailType><Count>3</Count></ResultDetailType></Total>"
          u"<Good><ResultDetailType><Count>1</Count><Invoices>"_s
        + invoice(u"AB00000001"_s, u"20250101"_s)
        + u"</Invoices></ResultDetailType></Good><Failed><ResultDetailType><Count>2</Count><Invoices>"_s
        + invoice(u"AB00000002"_s, u"20250101"_s) + invoice(QString(), u"20250101"_s)
        + u"</Invoices></ResultDetailType></Failed></ResultType></Message>"_s;
    const QString day = tree + u"/Unpack/BAK/SummaryResult/20250102"_s;
    writeFile(day + u"/s1/a.SummaryResult"_s, summary(message));
    // The file is well formed and carries a message of its own, M9. If it were read, TAXWP would
    // hold a second row, so the single expected row proves the skip.
    writeFile(day + u"/s1/Final.SummaryResult"_s,
        summary(u"<Message><Info><Id>M9</Id><MessageType>F0401</MessageType></Info></Message>"_s));
    // The text breaks off inside DetailList and cannot be parsed. The run must name the file in an
    // error line and still import the good summary from the neighbouring folder.
    writeFile(day + u"/s2/broken.SummaryResult"_s, "<SummaryResult><DetailList>");
    // Id M1 leads back to the summary message and Parameter0 names its failed invoice. From these
    // the run adds code E123 to the error text kept in WP010.
    writeFile(tree + u"/Unpack/BAK/ProcessResult/20250101/p/x.ProcessResult"_s,
        "<ProcessResult xmlns=\"urn:x\"><MessageInfo><Id>M1</Id></MessageInfo><Result><Info><Code>E123</Code>"
        "<Parameter0>AB00000002</Parameter0><Description>bad</Description></Info></Result></ProcessResult>");
    // AB00000001 is in the summary's good list and is to be stamped with 20250101 in WC074.
    // AB00000003 occurs in no file and has to stay unstamped.
    stage(u"AB00000001"_s, u"F0401"_s, u"202501"_s, u"20250101"_s);
    stage(u"AB00000003"_s, u"F0401"_s, u"202501"_s, u"20250101"_s);

    const QString options = u"chkSummaryResult=Y||chkError=N||chkTAXWR=N||chkLineBot=N||edHost=x||"
                            u"rgMessageDate=20250101,20250102"_s;
    auto job = runJob(options);
    QString result = job->resultText();
    // The range starts on 20250101, but the summary tree has a folder for 20250102 alone, so the
    // first day is reported as not produced and the walk goes on to the second.
    EXPECT_TRUE(result.contains(u"WWW turnkey的[檢核資料]未產生.(SummaryResultPath): "_s))
        << result.toStdString();
    EXPECT_TRUE(result.contains(u" XML "_s) && result.contains(u"broken.SummaryResult 載入失敗!"_s));
    EXPECT_TRUE(result.contains(u" SummaryResult 錯誤:F0401 AB00000002 發票日期:20250101"_s));
    EXPECT_TRUE(result.contains(u"XXX 錯誤碼:  E123"_s)) << result.toStdString();
    // The day folder of 2 January holds the summaries of 1 January; "Final" is skipped.
    const QStringList messages { u"12345675|20250101|M1|F0401|3|3|1|2|"_s };
    EXPECT_EQ(column(u"SELECT WP001,WP002,WP003,WP004,WP005,WP006,WP007,WP008,WP009 FROM TAXWP"_s), messages);
    const QStringList invoices { u"AB00000001|20250101|N"_s, u"AB00000002|20250101|Y"_s };
    EXPECT_EQ(column(u"SELECT WQ004,WQ005,WQ006 FROM TAXWQ ORDER BY WQ004"_s), invoices);
    // WP010 separates its lines with a carriage return alone. Sections 0 to 1 are its first two
    // lines, the invoice and the error code; whatever follows is not compared.
    EXPECT_EQ(column(u"SELECT WP010 FROM TAXWP"_s).value(0).section(u'\r', 0, 1),
        u"AB00000002,20250101,錯誤!\rXXX 錯誤碼:  E123"_s);
    EXPECT_EQ(column(u"SELECT WC001,WC074 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AB00000001|20250101"_s, u"AB00000003|"_s }));

    // Again: no duplicates.
    runJob(options);
    EXPECT_EQ(column(u"SELECT WP001,WP002,WP003,WP004,WP005,WP006,WP007,WP008,WP009 FROM TAXWP"_s), messages);
    EXPECT_EQ(column(u"SELECT WQ004,WQ005,WQ006 FROM TAXWQ ORDER BY WQ004"_s), invoices);
}

// Each case is one TAXWR row with 15 in WR005, and the outcome turns on uploaded and listed. 13
// and 12 both fall short: Y. 13 and 15: N, as the listing is complete. 15 and 12: W, uploaded in
// full but not listed. The A0101 row has 0 and 0 and still gets no flag.
TEST_F(TAXPB81Test, TheCountListingFlagsItsRows)
{
    // TAXWO supplies the description beside the message type. A0101 gets no entry, so its expected
    // line has blanks of the same width there and the columns after it stay aligned.
    dm->ADOConnection1.execute(u"INSERT INTO TAXWO (WO001,WO002) VALUES ('F0401','平台存證開立發票')"_s);
    dm->ADOConnection1.execute(u"UPDATE TAXMA SET MA002='甲乙' WHERE MA003='12345675'"_s);
    const struct {
        QString type;
        int slips, cashier, uploaded, listed;
        QString flag, line;
    } cases[] = {
        { u"F0401"_s, 5, 10, 13, 12, u"Y"_s,
            u"WWW   有異常F0401     平台存證開立發票                        甲乙                          "
            u"20250110           5        10        15        13        12"_s },
        { u"F0401"_s, 5, 10, 13, 15, u"N"_s,
            u"            F0401     平台存證開立發票                        甲乙                          "
            u"20250110           5        10        15        13        15"_s },
        { u"F0401"_s, 5, 10, 15, 12, u"W"_s,
            u"        警告F0401     平台存證開立發票                        甲乙                          "
            u"20250110           5        10        15        15        12"_s },
        { u"A0101"_s, 1, 0, 0, 0, QString(),
            u"            A0101                                             甲乙                          "
            u"20250110           1         0        15         0         0"_s },
    };
    for (const auto &c : cases) {
        dm->ADOConnection1.execute(u"DELETE FROM TAXWR"_s);
        // WR009 starts as N, so the cases expecting Y, W or an empty flag prove that the listing
        // wrote to the row. For the case expecting N the printed line is the stronger check.
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXWR (WR001,WR002,WR003,WR005,WR006,WR007,WR008,WR009,WR010,WR011) VALUES "
            u"('12345675','20250110','"_s
            + c.type + u"',15,0,"_s + QString::number(c.uploaded) + u',' + QString::number(c.listed)
            + u",'N',"_s + QString::number(c.slips) + u',' + QString::number(c.cashier) + u')');
        auto job = std::make_unique<TAXPB81Job>(dm.get());
        ASSERT_TRUE(job->Prepare());
        job->Options = JobOptions::parse(u"rgMessageDate=20250110,20250110"_s);
        job->showTAXWR();
        const QStringList lines = job->ResultLines();
        // One stored row gives three lines, and the row itself is the middle one. The size is
        // asserted because lines[1] would be out of range in a shorter list.
        ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines[1], c.line) << c.type.toStdString() << " " << c.listed;
        EXPECT_EQ(column(u"SELECT WR009 FROM TAXWR"_s), QStringList { c.flag });
    }
}

// Two rows come out for 5 January. F0401: 2 staged, 1 uploaded by the log, 1 listed in TAXWQ, 3
// slips, 2 cashier bills. F0501 counts what was voided: 1 slip and 1 bill. The voided documents
// stay in the F0401 counts as well.
TEST_F(TAXPB81Test, DailyCountsComeFromEverySource)
{
    glb.glb.isTaxV2 = true;
    // Two cashier bills (one voided), the slips of the fixture, two staged F0401, one uploaded and listed.
    for (const auto &[number, voided] :
        { std::pair { u"AC00000001"_s, u"N"_s }, std::pair { u"AC00000002"_s, u"Y"_s } })
        dm->ADOConnection1.execute(
            u"INSERT INTO POSTA (STORENO,POSNO,DATE1,INVKIND,TAXNO,TG265,TG263) VALUES "
            u"('S01','"_s
            + number + u"','20240105','4','"_s + number + u"','12345675','"_s + voided + u"')"_s);
    stage(u"AC00000001"_s, u"F0401"_s, u"202401"_s, u"20240105"_s, u"1"_s, u"x"_s, { u"WC006=12345675"_s });
    stage(u"AC00000002"_s, u"F0401"_s, u"202401"_s, u"20240105"_s, u"1"_s, u"x"_s, { u"WC006=12345675"_s });
    logRow(u"F0401"_s, u"F0401AC0000000120240105"_s, u"202401051000"_s, u"C"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO TAXWP (WP001,WP002,WP003,WP004) VALUES ('12345675','20240105','M1','F0401')"_s);
    dm->ADOConnection1.execute(u"INSERT INTO TAXWQ (WQ001,WQ002,WQ003,WQ004,WQ005,WQ006) VALUES "
                               u"('12345675','20240105','M1','AC00000001','20240105','N')"_s);
    // The range runs from 00000001 to 00000050 on track AC for period 202401, so the numbers of
    // both cashier bills lie inside it.
    dm->ADOConnection1.execute(
        u"INSERT INTO TAXWF (WF001,WF002,WF003,WF004,WF005,WF006,WF007,WF008,WF014,WF016) "
        u"VALUES ('1','12345675','07','202401','AC','0001','00000001','00000050','N',0)"_s);
    // Slips of one company and day: two buyers, one voided.
    dm->ADOConnection1.execute(u"DELETE FROM COPTG"_s);
    // The table was emptied just before, so these three are all the slips there are. The buyers
    // differ, yet the slips must add up to one count of 3 for the company and day.
    for (const auto &[number, buyer, voided] : { std::tuple { u"AB00000001"_s, u""_s, u"N"_s },
             std::tuple { u"AB00000002"_s, u"22099131"_s, u"N"_s },
             std::tuple { u"AB00000003"_s, u""_s, u"Y"_s } })
        dm->ADOConnection1.execute(
            u"INSERT INTO COPTG (TG001,TG002,TG014,TG015,TG016,TG021,TG023,TG263) VALUES "
            u"('2301','"_s
            + number + u"','"_s + number + u"','"_s + buyer + u"','7','20240105','Y','"_s + voided + u"')"_s);
    auto job = std::make_unique<TAXPB81Job>(dm.get());
    ASSERT_TRUE(job->Prepare());
    // 4 January has no data from any source. It is in the range to show that a day without counts
    // leaves no TAXWR row.
    job->Options = JobOptions::parse(u"rgMessageDate=20240104,20240105"_s);
    // The second pass finds the rows of the first. It has to replace them, or the two expected
    // rows would be doubled or their counts would grow.
    for (int run = 0; run < 2; ++run) // the same rows again
        job->DoTAXWR();
    EXPECT_EQ(job->ResultLines().last(), u"DoTAXWR 完成"_s) << job->resultText().toStdString();
    EXPECT_EQ(
        column(u"SELECT WR001,WR002,WR003,WR005,WR006,WR007,WR008,WR009,WR010,WR011 FROM TAXWR ORDER BY "
               u"WR002,WR003"_s),
        (QStringList {
            u"12345675|20240105|F0401|2|0|1|1|N|3|2"_s, u"12345675|20240105|F0501|0|0|0|0|N|1|1"_s }))
        << job->resultText().toStdString();
}

// The walks over the days of the range: a range that is not one is refused, naming
// the field, before any day is read or written; one day is walked once.
TEST_F(TAXPB81Test, TheDayWalksRefuseARangeThatIsNotOne)
{
    struct Case {
        const char *name;
        QString range, refusal;
    };
    // An empty refusal marks the case that must run through. 20250231 has the right eight digits
    // but is no calendar day, so a check of length or digits alone would let it pass.
    const Case cases[] = {
        { "an unreadable end", u"20250110,x"_s, u"事件/訊息日期 [x] 不是正確的日期"_s },
        { "an end that is no day", u"20250110,20250231"_s, u"事件/訊息日期 [20250231] 不是正確的日期"_s },
        { "a reversed range", u"20250111,20250110"_s,
            u"事件/訊息日期 [20250111～20250110] 起日不可大於迄日"_s },
        { "one day", u"20250110,20250110"_s, QString() },
    };
    for (const Case &c : cases) {
        // Both walks take the same range option, so each case is put to both: DoTAXWR when counts
        // is true, DoImportSummaryResult when it is false.
        for (const bool counts : { true, false }) {
            SCOPED_TRACE(std::string(c.name) + (counts ? " (counts)" : " (summaries)"));
            dm->ADOConnection1.execute(u"DELETE FROM TAXWR"_s);
            // This row is the tell-tale. A refused walk must leave it, while a count walk over
            // 20250110 clears that day's rows and, finding nothing to count, leaves the table
            // empty.
            dm->ADOConnection1.execute(
                u"INSERT INTO TAXWR (WR001,WR002,WR003) VALUES ('12345675','20250110','X')"_s);
            auto job = std::make_unique<TAXPB81Job>(dm.get());
            ASSERT_TRUE(job->Prepare());
            job->Options = JobOptions::parse(u"edTurnkeyPath="_s + tree + u"||rgMessageDate="_s + c.range);
            // texts() keeps growing over the rounds, so its length is noted here and just the
            // messages shown by this walk are compared later.
            const qsizetype shown = texts().size();
            bool refused = false;
            WaitBound bound("the walk over the days of " + std::string(c.name) + " to end", 30);
            try {
                if (counts)
                    job->DoTAXWR();
                else
                    job->DoImportSummaryResult();
            } catch (const plat::Abort &) {
                refused = true;
            }
            bound.done();
            EXPECT_EQ(refused, !c.refusal.isEmpty());
            const QStringList lines = job->ResultLines();
            if (refused) {
                // The refusal appears twice: as the job's single line with the XXX mark, and as
                // the message shown to the user without it. Having no other line shows that the
                // walk had not begun.
                EXPECT_EQ(lines, QStringList { u"XXX "_s + c.refusal });
                EXPECT_EQ(texts().mid(shown), QStringList { c.refusal });
                EXPECT_EQ(column(u"SELECT WR002,WR003 FROM TAXWR"_s), QStringList { u"20250110|X"_s });
            } else if (counts) {
                EXPECT_EQ(lines.last(), u"DoTAXWR 完成"_s);
                EXPECT_EQ(column(u"SELECT WR002,WR003 FROM TAXWR"_s), QStringList());
            } else {
                // The tree was never created, so a walked day leaves a line naming its folder. One
                // such line ending in 20250110 shows that both ends of the range are included and
                // the day is not walked twice.
                const QStringList walked = lines.filter(u"SummaryResultPath"_s);
                ASSERT_EQ(walked.size(), 1) << lines.join(u'\n').toStdString();
                EXPECT_TRUE(walked[0].endsWith(u"SummaryResult\\20250110"_s)) << walked[0].toStdString();
            }
        }
    }
    // The whole run refuses a reversed range before its first statement.
    auto job = runJob(u"chkSummaryResult=Y||chkTAXWR=Y||rgMessageDate=20250111,20250110"_s);
    EXPECT_TRUE(job->ResultLines().contains(u"XXX 事件/訊息日期 [20250111～20250110] 起日不可大於迄日"_s))
        << job->resultText().toStdString();
    EXPECT_EQ(column(u"SELECT WR002,WR003 FROM TAXWR"_s), QStringList { u"20250110|X"_s });
}

// A stop asked for during a walk over the range's days ends it before its next day, as
// between rows: over three years the summaries' walk takes two days, the counts' none
// (a day's counts at the range's end stay), and the stop is said once.
TEST_F(TAXPB81Test, AStopEndsTheDayWalksBeforeTheirNextDay)
{
    // The row sits on the last day of the range. Clearing it would take a count walk that had gone
    // through all three years, so its survival is checked at the end.
    dm->ADOConnection1.execute(u"INSERT INTO TAXWR (WR001,WR002,WR003) VALUES ('12345675','20261231','X')"_s);
    auto job = std::make_unique<TAXPB81Job>(dm.get());
    ASSERT_TRUE(job->Prepare());
    job->Options = JobOptions::parse(u"edTurnkeyPath="_s + tree
        + u"||chkSummaryResult=Y||chkError=N||chkTAXWR=Y||chkLineBot=N||edHost=http://127.0.0.1:9/x||"
          u"rgMessageDate=20240101,20261231"_s);
    int idle = 0;
    // The third idle call asks for the stop. As the tree does not exist, a walked day leaves one
    // SummaryResultPath line, and two of them are expected: the days let through before that call.
    job->OnIdle = [&] {
        if (++idle == 3)
            job->RequestStop();
    };
    job->Execute();
    const QStringList lines = job->ResultLines();
    EXPECT_EQ(lines.filter(u"(SummaryResultPath)"_s).size(), 2) << lines.mid(0, 10).join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(u"使用者中斷執行!"_s).size(), 1) << job->resultText().toStdString();
    EXPECT_FALSE(lines.contains(u"DoTAXWR 完成"_s));
    EXPECT_EQ(column(u"SELECT WR002,WR003 FROM TAXWR"_s), QStringList { u"20261231|X"_s });
}

// Two runs: the first has its events, mail and notification go through, the second has the mail
// server gone and the node service answering something else.
TEST_F(TAXPB81Test, EventDigestMailAndNotification)
{
    runScript(dm->SysConnection, u"seed/system/OpenWin_turnkey.SQL"_s);
    // The events share time and party and differ in SEQNO, which is what links an event to its
    // message log row.
    const auto event = [this](const QString &seq, const QString &code, const QString &message) {
        dm->ADOConnection1.execute(
            u"INSERT INTO TURNKEY_SYSEVENT_LOG (EVENTDTS,PARTY_ID,SEQNO,SUBSEQNO,ERRORCODE,MESSAGE1) VALUES "
            u"('20250110093000','12345675','"_s
            + seq + u"','1','"_s + code + u"','"_s + message + u"')"_s);
    };
    // This event has no message text, yet its line is expected to carry one. Events 2 and 3 bring
    // their own, and those must be printed unchanged.
    event(u"1"_s, u"-017"_s, QString());
    event(u"2"_s, u"-015"_s, u"重複上傳"_s);
    event(u"3"_s, u"-101"_s, u"格式錯誤"_s);
    event(u"4"_s, u"0"_s, u"完成"_s); // not an error
    // This must stay the first logRow() call of the test, as it gets SEQNO 1 and so belongs to
    // event 1. Its own date, 9 January, is outside the range, so it can reach the result through
    // the event but not through the dates.
    logRow(u"C0401"_s, u"C0401AB0000000120250105"_s, u"202501091000"_s, u"E"_s); // the message of event 1
    LoopbackSmtpServer smtp;
    QString error;
    ASSERT_TRUE(smtp.start(&error)) << error.toStdString();
    glb.glb.SendMainServer = smtp.host();
    glb.glb.AdminMail = u"admin@x.tw"_s;
    RecordingHttpServer node;
    ASSERT_NE(node.port(), 0);
    node.setAnswers({ { 200, "ok", "text/plain" } });

    auto job = runJob(u"chkSummaryResult=N||chkTAXWR=N||chkError=Y||edMail=a@x.tw||chkLineBot=Y||edHost="_s
        + node.baseUrl() + u"/tax/taxpb135||rgMessageDate=20250110,20250110"_s);
    const QStringList lines = job->ResultLines();
    const QString result = lines.join(u'\n');
    // Codes -017 and -015 are printed with the WWW mark and -101 with XXX, so the code decides how
    // serious a line looks.
    EXPECT_TRUE(lines.contains(
        u"WWW 日期:20250110 時間:093000 公司統編:12345675 錯誤代碼:-017 中文訊息:傳送至中心平台時發生錯誤"_s))
        << result.toStdString();
    EXPECT_TRUE(
        lines.contains(u"WWW 日期:20250110 時間:093000 公司統編:12345675 錯誤代碼:-015 中文訊息:重複上傳"_s));
    EXPECT_TRUE(result.contains(
        u"XXX 日期:20250110 時間:093000 公司統編:12345675 錯誤代碼:-101 中文訊息:格式錯誤"_s));
    EXPECT_FALSE(result.contains(u"錯誤代碼:0 "_s));
    // The message rows of the event, labelled, a row in error marked.
    EXPECT_TRUE(result.contains(u"XXX "_s) && result.contains(u"C0401AB0000000120250105"_s))
        << result.toStdString();

    // The mail holds the run so far; the node service got the two dates.
    const auto mails = smtp.mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].contains("a@x.tw"));
    const auto requests = node.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/tax/taxpb135");
    EXPECT_EQ(requests[0].body, "date1=20250110&date2=20250110");
    EXPECT_FALSE(result.contains(u"CALL 傳到lineBot"_s) && result.contains(u" 錯誤 "_s));

    // Refused mail and another reply: both are errors of the run.
    smtp.stop();
    // The HTTP status is still 200 and just the body changes from "ok" to "NG". The run must
    // therefore judge the call by its reply text and not by the status alone.
    node.setAnswers({ { 200, "NG", "text/plain" } });
    // chkError is off here and the mail is still attempted, because edMail is set. Finding both
    // error lines in one result shows that a failed mail does not keep the node service from being
    // called.
    job = runJob(u"chkSummaryResult=N||chkTAXWR=N||chkError=N||edMail=a@x.tw||chkLineBot=Y||edHost="_s
        + node.baseUrl() + u"/tax/taxpb135||rgMessageDate=20250110,20250110"_s);
    const QString refused = job->resultText();
    EXPECT_TRUE(refused.contains(u" SEND MAIL FAILED."_s)) << refused.toStdString();
    EXPECT_TRUE(refused.contains(u"XXX CALL 傳到lineBot "_s + node.baseUrl() + u"/tax/taxpb135 錯誤 "_s))
        << refused.toStdString();
}

// A site without a node service: the default address has no host, and the line
// names the site parameters to set instead of the HTTP client's words.
TEST_F(TAXPB81Test, ANodeServiceNotSetNamesItsParameters)
{
    auto job = runJob(
        u"chkSummaryResult=N||chkTAXWR=N||chkError=N||chkLineBot=Y||rgMessageDate=20250110,20250110"_s);
    // No edHost was passed, so this is the default: an empty host and port 0 in front of the path.
    // It is checked first because the error line below repeats it.
    EXPECT_EQ(job->Option(u"edHost"_s), u":0/tax/taxpb135"_s);
    const QStringList lines = job->ResultLines().filter(u"CALL 傳到lineBot"_s);
    ASSERT_EQ(lines.size(), 1) << job->resultText().toStdString();
    EXPECT_TRUE(lines[0].contains(u"XXX CALL 傳到lineBot :0/tax/taxpb135 錯誤: "_s))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(u"_NODE_APP"_s)) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains(u"URL"_s)) << lines[0].toStdString();
    EXPECT_EQ(job->FErrors, 1) << job->resultText().toStdString();
}

// A service that takes the call and never answers is given up after three seconds.
TEST_F(TAXPB81Test, ANodeServiceWithoutReplyIsAnError)
{
    LoopbackHttpServer silent; // served from the event loop, which the blocking call does not run
    QElapsedTimer timer;
    timer.start();
    WaitBound bound("the call without a reply to be given up", 30);
    // The system accepts the connection for the listening socket even though the server's code
    // gets no turn, so the call connects, sends and then waits in vain. This makes it a test of
    // the reply time-out and not of a refused connection.
    auto job = runJob(u"chkSummaryResult=N||chkTAXWR=N||chkError=N||chkLineBot=Y||edHost="_s
        + silent.baseUrl() + u"/tax/taxpb135||rgMessageDate=20250110,20250110"_s);
    bound.done();
    // The lower limit shows that the run really waited and did not fail at once; it lies half a
    // second under the three seconds to allow for timer slack.
    EXPECT_GE(timer.elapsed(), 2500);
    EXPECT_LT(timer.elapsed(), 15000); // the program's three seconds, not another time-out
    EXPECT_TRUE(
        job->resultText().contains(u"XXX CALL 傳到lineBot "_s + silent.baseUrl() + u"/tax/taxpb135 錯誤 "_s))
        << job->resultText().toStdString();
}
