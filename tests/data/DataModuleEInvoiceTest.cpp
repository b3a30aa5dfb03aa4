// E-invoice number ranges, allocations, duplicate checks, cashier bill states,
// Turnkey status lines, the XML clean-up and the unposted sales upload.
#include "data/DataModuleFixture.h"

#include "core/CallWork.h"
#include "platform/AppServer.h"
#include "platform/Clock.h"
#include "platform/Errors.h"

#include <sqlite3.h>

using qntest::DataModuleFixture;
using namespace plat::db;

namespace {

// Fixture for the e-invoice tests. The tests fill tables of the company database through exec(),
// call one service of the data module, and compare the resulting rows or messages as text through
// rows() and texts().
class EInvoice : public DataModuleFixture {
protected:
    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables()
            + QStringList { u"POSMC"_s, u"COPTG"_s, u"POSTA"_s, u"POSTB"_s, u"INVMC"_s };
    }

    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // These tables are created from their scripts over the data module's own connection.
        // Messages recorded up to then are dropped afterwards, so a test that expects texts() to
        // be empty judges only its own calls.
        for (const QString &table :
            { u"TAXWF"_s, u"TAXMB"_s, u"POSMD"_s, u"TAXMA"_s, u"TAXWA"_s, u"TAXWC"_s })
            qntest::runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        messages->clear();
    }

    void exec(const QString &sql) { dm->ADOConnection1.execute(sql); }

    // Rows of a statement, each as its values joined by "|" (null as "null").
    QStringList rows(const QString &sql)
    {
        QStringList result;
        const Rows found = dm->ADOConnection1.select(sql);
        for (const QList<QVariant> &row : found.rows) {
            QStringList values;
            // Spelling out null keeps it apart from an empty string. The expected MD009 of a fresh
            // store range, for instance, is "null" and not "".
            for (const QVariant &v : row)
                values.append(isNull(v) ? u"null"_s : v.toString());
            result.append(values.join(u'|'));
        }
        return result;
    }

    void insertTAXWF(const QString &branch, const QString &seq, const QString &from, const QString &to,
        int order, const QString &classYN = u"Y"_s, const QString &skipped = u"N"_s,
        const QString &period = u"202502"_s, const QString &store = QString(),
        const QString &depart = QString())
    {
        // The head number 12345675, kind 7 and track AB are the same in every row, so the ranges
        // of a test differ only in what it passes. WF013 takes classYN and WF014 the skip flag.
        // The arguments follow the column order, not the parameter order: depart comes before the
        // flags and store comes last.
        exec(u"INSERT INTO TAXWF "
             u"(WF001,WF002,WF003,WF004,WF005,WF006,WF007,WF008,WF012,WF013,WF014,WF016,WF017) "
             u"VALUES ('12345675','%1','7','%2','AB','%3','%4','%5','%6','%7','%8',%9,'%10')"_s.arg(
                 branch, period, seq, from, to, depart, classYN, skipped, QString::number(order), store));
    }

    // The clock stands still from the construction of the fixture, before SetUp runs. Dates
    // written by the services can therefore be compared literally, as with 20250220 in the
    // allocation test.
    plat::ScopedFixedClock clock { QDateTime(QDate(2025, 2, 20), QTime(10, 30, 5)) };
};

} // namespace

// ----- range overlaps

TEST_F(EInvoice, CheckEINVNumberReportsOverlapsOfEachPass)
{
    // branches: 0-49 and 49-99 share one number; 100-149 only touches 99; a skipped range is no outer row
    insertTAXWF(u"11111111"_s, u"0001"_s, u"00000000"_s, u"00000049"_s, 1);
    // Number 49 ends the first range and starts this one, and the bounds are inclusive, so one
    // shared number is enough for an overlap. The pair is listed twice, once from each side.
    insertTAXWF(u"22222222"_s, u"0002"_s, u"00000049"_s, u"00000099"_s, 2);
    insertTAXWF(u"33333333"_s, u"0003"_s, u"00000100"_s, u"00000149"_s, 3);
    // These numbers lie inside 100 to 149, so without the skip flag this range would be listed
    // from its own side.
    insertTAXWF(u"44444444"_s, u"0004"_s, u"00000120"_s, u"00000130"_s, 4, u"Y"_s, u"Y"_s);
    // company ranges of the period 202501-202502
    exec(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007) VALUES "
         u"('C1','202501','202502','7',1,'AB00000000','AB00000049'),"
         u"('C1','202501','202502','7',2,'AB00000040','AB00000099'),"
         u"('C1','202501','202502','8',3,'AB00000040','AB00000099')"_s);
    // store ranges: S2's range lies inside S1's, so only S2's side finds S1
    exec(u"INSERT INTO POSMD (MD001,MD002,MD003,MD004,MD005,MD006,MD007,MD008,MD011) VALUES "
         u"('S1','07','202501','0001','202502','AB','00000000','00000049',1),"
         u"('S2','07','202501','0002','202502','AB','00000010','00000020',2),"
         u"('S3','07','202501','0003','202502','CD','00000010','00000020',3)"_s);

    // The branch, company and store passes add to one message in that order, each under its own
    // heading. The company ranges 0 to 49 and 40 to 99 share 40 to 49. The third company range has
    // the same numbers as the second but kind 8, and the third store range has track CD, so
    // neither is compared with the others.
    QString msg;
    EXPECT_FALSE(dm->CheckEINVNumber(u"202502"_s, msg));
    EXPECT_EQ(msg,
        u"分支機構配號:"
        u"分支統編:11111111順序碼:1 序號:0001和分支統編:22222222順序碼:2序號:0002起迄號碼重疊\r"
        u"分支統編:22222222順序碼:2 序號:0002和分支統編:11111111順序碼:1序號:0001起迄號碼重疊\r"
        u"銷貨每月發票資料(TAXPI02):"
        u"申報公司:C1使用順序碼:1申報公司:C1和使用順序碼:2重疊\r"
        u"申報公司:C1使用順序碼:2申報公司:C1和使用順序碼:1重疊\r"
        u"門市電子發票(POSPI21):"
        u"門市代號:S2使用順序碼 :2序號 :0002門市代號:S1使用順序碼 :1序號 :0001 重疊\r"_s);

    // No range belongs to this period, so the result is true. The message must come back empty
    // although msg still held the text of the call before.
    EXPECT_TRUE(dm->CheckEINVNumber(u"202504"_s, msg));
    EXPECT_EQ(msg, QString());

    // without POSMD the store pass is left out, silently
    exec(u"DROP TABLE POSMD"_s);
    // The branch and company overlaps are still there, so the result stays false; only the store
    // part is gone from the message.
    EXPECT_FALSE(dm->CheckEINVNumber(u"202502"_s, msg));
    EXPECT_FALSE(msg.contains(u"POSPI21"_s));
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}

TEST_F(EInvoice, CheckInvoiceNoEngAsksTheTrackTable)
{
    // The lookup seed belongs in the system database, while the track row below goes into the
    // company database.
    qntest::runScript(dm->SysConnection, u"seed/system/OpenWin_lookup.SQL"_s);
    exec(u"INSERT INTO TAXWA (WA001,WA002,WA003) VALUES ('202502','AB','7')"_s);
    // The only track on file is AB for period 202502. A February date with AB matches; a March
    // date belongs to another period, CD is not on file, and lower case "ab" does not count as AB.
    // Each of those gives "E", and no message box appears.
    struct Case {
        QString date, number, expected;
    } cases[] = {
        { u"20250215"_s, u"AB12345678"_s, u"Y"_s },
        { u"20250315"_s, u"AB12345678"_s, u"E"_s },
        { u"20250215"_s, u"CD12345678"_s, u"E"_s },
        { u"20250215"_s, u"ab12345678"_s, u"E"_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(dm->CheckInvoiceNoEng(c.date, c.number), c.expected)
            << "CheckInvoiceNoEng(" << c.date.toStdString() << "," << c.number.toStdString() << ")";
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}

// ----- allocations into company and store ranges

TEST_F(EInvoice, DefaultTAXMBPOSMDCopiesTheAllocation)
{
    // This row translates the head office number into filing company C1, which becomes the key
    // MB001 of the company range.
    exec(u"INSERT INTO TAXMA (MA001,MA003) VALUES ('C1','12345675')"_s);
    insertTAXWF(u"12345675"_s, u"0001"_s, u"00000000"_s, u"00000499"_s, 1);
    // With classYN "N" the row goes to the store table instead of the company table. Both a store
    // and a department are given here, and the store S01 becomes the key MD001.
    insertTAXWF(u"24549210"_s, u"0002"_s, u"00000500"_s, u"00000549"_s, 2, u"N"_s, u"N"_s, u"202502"_s,
        u"S01"_s, u"D01"_s);
    // Without a store number the department D02 takes its place as the key.
    insertTAXWF(u"04595257"_s, u"0003"_s, u"00000550"_s, u"00000599"_s, 3, u"N"_s, u"N"_s, u"202502"_s,
        QString(), u"D02"_s);
    // a skipped range and another period stay out
    insertTAXWF(u"53212539"_s, u"0004"_s, u"00000600"_s, u"00000649"_s, 4, u"N"_s, u"Y"_s);
    // The same sequence and numbers as the first row but in period 202504, so a copy that ignored
    // the period would show up as an extra range.
    insertTAXWF(u"12345675"_s, u"0001"_s, u"00000000"_s, u"00000499"_s, 1, u"Y"_s, u"N"_s, u"202504"_s);

    const QString taxmb = u"SELECT MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008,MB009,CREATOR,CREATE_DATE,"
                          u"MODI_DATE,FLAG FROM TAXMB ORDER BY MB001,MB005"_s;
    const QString posmd = u"SELECT MD001,MD002,MD003,MD004,MD005,MD006,MD007,MD008,MD009,MD011,MD012,FLAG "
                          u"FROM POSMD ORDER BY MD001"_s;
    dm->DefaultTAXMB_POSMD(u"12345675"_s, u"7"_s, u"202502"_s, u"AB"_s);
    // Only the head office row ends up here. The track is put in front of both numbers, and the
    // period 202502 is stored as the two months 202501 to 202502.
    EXPECT_EQ(
        rows(taxmb), QStringList { u"C1|202501|202502|7|1|AB00000000|AB00000499|||ADMIN|20250220||1"_s });
    // A store range keeps track and numbers in separate columns and writes the kind as 07. MD012
    // receives the number of the branch, and MD009 is null because nothing has been used yet.
    EXPECT_EQ(rows(posmd),
        (QStringList { u"D02|07|202501|0003|202502|AB|00000550|00000599|null|3|04595257|1"_s,
            u"S01|07|202501|0002|202502|AB|00000500|00000549|null|2|24549210|1"_s }));

    // a second run rewrites the ranges and keeps the numbers already used
    exec(u"UPDATE TAXMB SET MB008='AB00000010'"_s);
    // Stands in for numbers drawn between the two runs, which the second run must not lose.
    exec(u"UPDATE POSMD SET MD009='00000510', MD010=5"_s);
    exec(u"UPDATE TAXWF SET WF008='00000399' WHERE WF006='0001'"_s);
    // Start number and branch number change together, so the second run has to carry over both
    // bounds and business number.
    exec(u"UPDATE TAXWF SET WF007='00000501', WF002='22099131' WHERE WF006='0002'"_s);
    dm->DefaultTAXMB_POSMD(u"12345675"_s, u"7"_s, u"202502"_s, u"AB"_s);
    EXPECT_EQ(rows(taxmb),
        QStringList {
            u"C1|202501|202502|7|1|AB00000000|AB00000399|AB00000010||ADMIN|20250220|20250220|2"_s });
    // The new start 501 and the new branch number have arrived, FLAG has gone from 1 to 2, and
    // MD009 still holds the used number. The key columns found the existing rows, so none were
    // added.
    EXPECT_EQ(rows(posmd),
        (QStringList { u"D02|07|202501|0003|202502|AB|00000550|00000599|00000510|3|04595257|2"_s,
            u"S01|07|202501|0002|202502|AB|00000501|00000549|00000510|2|22099131|2"_s }));
    EXPECT_EQ(rows(u"SELECT MD010 FROM POSMD"_s), (QStringList { u"5"_s, u"5"_s }));
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}

TEST_F(EInvoice, DefaultTAXMBPOSMDWithoutFilingCompanyOrStoreTable)
{
    insertTAXWF(u"12345675"_s, u"0001"_s, u"00000000"_s, u"00000499"_s, 1);
    insertTAXWF(
        u"24549210"_s, u"0002"_s, u"00000500"_s, u"00000549"_s, 2, u"N"_s, u"N"_s, u"202502"_s, u"S01"_s);
    dm->DefaultTAXMB_POSMD(u"12345675"_s, u"7"_s, u"202502"_s, u"AB"_s);
    // Without a filing company there is no key for the company range. The run stops with a message
    // before it writes anything, so even the store range, which has its store number, is not
    // created.
    EXPECT_EQ(texts(), QStringList { u"找不到總公司統一編號 的 申報公司資料檔"_s });
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMB"_s), QStringList { u"0"_s });
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM POSMD"_s), QStringList { u"0"_s });

    messages->clear();
    exec(u"INSERT INTO TAXMA (MA001,MA003) VALUES ('C1','12345675')"_s);
    exec(u"DROP TABLE POSMD"_s);
    // With the filing company present but the store table gone, the company range is still written
    // and the absent table raises no message.
    dm->DefaultTAXMB_POSMD(u"12345675"_s, u"7"_s, u"202502"_s, u"AB"_s);
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMB"_s), QStringList { u"1"_s });
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}

TEST_F(EInvoice, DefaultTAXMBPOSMDSharesOneCompanyRangePerSequence)
{
    // Two filing companies carry the same number. C1 is the one used, although C2 was inserted
    // first.
    exec(u"INSERT INTO TAXMA (MA001,MA003) VALUES ('C2','12345675'),('C1','12345675')"_s);
    // two branches with sequence 1 in the December period: one range, the later row's numbers
    insertTAXWF(u"11111111"_s, u"0001"_s, u"00000000"_s, u"00000049"_s, 1, u"Y"_s, u"N"_s, u"202412"_s);
    // Both rows have usage order 1, which is part of the company range's key, so the second
    // rewrites what the first created. What remains is 50 to 99, not 0 to 99. Period 202412 is
    // stored as 202411 to 202412.
    insertTAXWF(u"22222222"_s, u"0002"_s, u"00000050"_s, u"00000099"_s, 1, u"Y"_s, u"N"_s, u"202412"_s);
    // the value-added centre derives nothing
    insertTAXWF(u"33333333"_s, u"0003"_s, u"00000100"_s, u"00000149"_s, 2, u"1"_s, u"N"_s, u"202412"_s,
        u"S01"_s, u"D01"_s);
    dm->DefaultTAXMB_POSMD(u"12345675"_s, u"7"_s, u"202412"_s, u"AB"_s);
    EXPECT_EQ(rows(u"SELECT MB001,MB002,MB003,MB005,MB006,MB007 FROM TAXMB"_s),
        QStringList { u"C1|202411|202412|1|AB00000050|AB00000099"_s });
    // The row with classYN "1" names both a store and a department and still produces no store
    // range.
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM POSMD"_s), QStringList { u"0"_s });
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}

TEST_F(EInvoice, CheckEINVNumberListsAnEnclosedBranchRangeFromItsOwnSide)
{
    // A range is listed when its own first or last number falls inside another. Seen from 0 to 99,
    // neither end lies within 10 to 20, so nothing is listed; seen from 10 to 20, both ends lie
    // within 0 to 99, so one line appears. The range from 100 on only adjoins 99.
    insertTAXWF(u"11111111"_s, u"0001"_s, u"00000000"_s, u"00000099"_s, 1);
    insertTAXWF(u"22222222"_s, u"0001"_s, u"00000010"_s, u"00000020"_s, 1);
    insertTAXWF(u"33333333"_s, u"0001"_s, u"00000100"_s, u"00000149"_s, 1);
    QString msg;
    EXPECT_FALSE(dm->CheckEINVNumber(u"202502"_s, msg));
    EXPECT_EQ(msg,
        u"分支機構配號:"
        u"分支統編:22222222順序碼:1 序號:0001和分支統編:11111111順序碼:1序號:0001起迄號碼重疊\r"_s);
}

// ----- duplicate invoice numbers before an upload

TEST_F(EInvoice, CheckEINV0401FindsTheSameNumberOnAnotherDocument)
{
    // Two documents share one number, and the second is marked in TG263. Only A1-001 may be named
    // as the duplicate.
    exec(u"INSERT INTO COPTG (TG001,TG002,TG014,TG038,TG263) VALUES "
         u"('A1','001','AB00000001','202502','N'),('A1','002','AB00000001','202502','Y')"_s);
    exec(u"INSERT INTO POSMC (MC001) VALUES ('S1'),('S2')"_s);
    exec(u"INSERT INTO POSTA (STORENO,POSNO,DATE1,TAXNO,CANCEL) VALUES "
         u"('S1','P001','20250210','AB00000002','N'),('S1','P002','20250211','AB00000004','Y'),"
         u"('S2','P010','20250212','AB00000003','N')"_s);
    // A document does not count as its own duplicate, so asking for A1-001 or P001 succeeds while
    // asking for a new key with the same number fails. Another month, a cancelled bill and a table
    // other than COPTG and POSTA also give true. For cashier bills the message says whether the
    // number was found in the same store or in another.
    struct Case {
        QString table, ym, key1, key2, number;
        bool ok;
        QString msg;
    } cases[] = {
        { u"COPTG"_s, u"202502"_s, u"A1"_s, u"003"_s, u"AB00000001"_s, false,
            u"XXX 銷貨單 發生同店重號.放棄上傳.發票號碼:AB00000001 銷貨單號: A1-003,A1-001"_s },
        { u"COPTG"_s, u"202502"_s, u"A1"_s, u"001"_s, u"AB00000001"_s, true, QString() },
        { u"COPTG"_s, u"202503"_s, u"A1"_s, u"003"_s, u"AB00000001"_s, true, QString() },
        { u"POSTA"_s, u"202502"_s, u"S1"_s, u"P005"_s, u"AB00000002"_s, false,
            u"XXX 收銀單 發生同店重號.放棄上傳.發票號碼:AB00000002 收銀單號: S1-P005,S1-P001"_s },
        { u"POSTA"_s, u"202502"_s, u"S1"_s, u"P005"_s, u"AB00000003"_s, false,
            u"XXX 收銀單 發生不同店重號.放棄上傳.發票號碼:AB00000003 收銀單號: S1-P005,S2-P010"_s },
        { u"POSTA"_s, u"202502"_s, u"S1"_s, u"P001"_s, u"AB00000002"_s, true, QString() },
        { u"POSTA"_s, u"202502"_s, u"S1"_s, u"P005"_s, u"AB00000004"_s, true, QString() },
        { u"TAXMC"_s, u"202502"_s, u"A1"_s, u"003"_s, u"AB00000001"_s, true, QString() },
    };
    for (const Case &c : cases) {
        // Starting from "old" proves that the message is emptied when nothing is found.
        QString msg = u"old"_s;
        const std::string in
            = QString(c.table + u"," + c.ym + u"," + c.key1 + u"," + c.key2 + u"," + c.number).toStdString();
        EXPECT_EQ(dm->CheckEINV0401(c.table, c.ym, c.key1, c.key2, c.number, msg), c.ok)
            << "CheckEINV0401(" << in << ")";
        EXPECT_EQ(msg, c.msg) << "CheckEINV0401(" << in << ")";
    }
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}

// ----- e-invoice state of cashier bills

TEST_F(EInvoice, DoUpdatePOSTG266SetsTheFirstMatchingState)
{
    // POSNO, CANCEL, RET_GOOD, RET_NEW, PRICE_D, POSNO_O, TAXNO, TAXNO_O, INVKIND, TG263, TG259, TG264, TG272
    // -> state
    const QStringList bills {
        u"'B5','N','N','Y',-10,'B1','','AB00000001','4','N','N','N','N'"_s, // allowance
        u"'B4','Y','N','N',0,'','AB00000002','','4','N','N','N','N'"_s, // skipped number
        u"'B3','N','N','N',0,'','AB00000003','','4','Y','N','N','y'"_s, // voided and annulled
        u"'B2','N','N','N',0,'','AB00000004','','4','Y','N','N','N'"_s, // voided
        u"'B1','N','N','N',0,'','AB00000005','','4','N','N','N','N'"_s, // issued
        u"'B0','N','N','N',0,'',NULL,'','3','N','N','N','N'"_s, // no invoice
        u"'B9','N','N','N',0,'','AB00000006','','3','N','N','N','N'"_s, // undetermined
    };
    // Each bill starts with the state 'x', so one that was not updated would be noticed. The order
    // of the states matters: B3 and B2 are both voided and differ only in the last flag, so state
    // 3 has to be tested before state 2. That flag is lower case "y" here and still counts. B9 has
    // an invoice number but kind 3, fits none of the states before it and ends up as 9.
    for (const QString &bill : bills)
        exec(
            u"INSERT INTO POSTA (STORENO,POSNO,CANCEL,RET_GOOD,RET_NEW,PRICE_D,POSNO_O,TAXNO,TAXNO_O,INVKIND,"
            u"TG263,TG259,TG264,TG272,TG266) VALUES ('S9',"_s
            + bill + u",'x')"_s);
    // This bill would qualify as issued, but it belongs to store S8. It keeps its 'x' because the
    // condition passed below names S9 only.
    exec(
        u"INSERT INTO POSTA (STORENO,POSNO,TAXNO,INVKIND,TG263,TG266) VALUES ('S8','B1','AB00000007','4','N','x')"_s);
    // The caller passes the whole condition, including the word WHERE.
    dm->DoUpdatePOSTG266(u" WHERE STORENO='S9' "_s);
    EXPECT_EQ(rows(u"SELECT STORENO,POSNO,TG266 FROM POSTA ORDER BY STORENO,POSNO"_s),
        (QStringList { u"S8|B1|x"_s, u"S9|B0|"_s, u"S9|B1|1"_s, u"S9|B2|2"_s, u"S9|B3|3"_s, u"S9|B4|4"_s,
            u"S9|B5|5"_s, u"S9|B9|9"_s }));
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}

// ----- Turnkey status lines

TEST_F(EInvoice, CheckTAXWCErrorListsUnfinishedMessages)
{
    // WC001, WC002, WC004, WC009, WC010, WC084, WC090
    const QStringList messagesRows {
        u"'AB00000001','C0401','20250210','A1','001','E','1'"_s,
        u"'AB00000002','C0401','20250211','A1','002','P','1'"_s,
        u"'AB00000003','C0401','20250212','A1','003','','1'"_s,
        u"'AB00000004','A0102','20250213','','','Agree','2'"_s,
        u"'AB00000005','C0401','20250214','A1','005','C','1'"_s,
        u"'AB00000006','C0401','20250215','A1','006','G','1'"_s,
        u"'AB00000007','C0401','20250216','A1','007','Q','1'"_s,
        u"'AB00000008','C0401','20250301','A1','008','E','1'"_s,
    };
    // Of the eight messages five are listed. States C and G leave out the fifth and sixth, and the
    // eighth is an error dated 1 March, one day after the range ends.
    for (const QString &row : messagesRows)
        exec(u"INSERT INTO TAXWC (WC001,WC002,WC004,WC009,WC010,WC084,WC090,WC003) VALUES ("_s + row
            + u",'202502')"_s);
    QStringList list;
    EXPECT_FALSE(dm->checkTAXWCError(u"20250201"_s, u"20250228"_s, QString(), list));
    // Only the error line carries date and time. The clock stands still, so the stamp built here
    // equals the one made during the call.
    const QString stamp = dm->NowDate10() + u' ' + dm->GetNowTime8() + u' ';
    EXPECT_EQ(list,
        (QStringList { u"XXX "_s + stamp
                + u"TRUNKEY狀態:E:錯誤 1:傳送 發票號碼: AB00000001 訊息類別: C0401 開立日期: 20250210 "
                  u"來源單別: A1 來源單號: 001"_s,
            u"WWW TRUNKEY狀態:P:處理中 1:傳送 發票號碼: AB00000002 訊息類別: C0401 開立日期: 20250211 "
            u"來源單別: A1 "
            u"來源單號: 002"_s,
            u"WWW TRUNKEY狀態:<TURNKEY主機未上傳> 1:傳送 發票號碼: AB00000003 訊息類別: C0401 開立日期: "
            u"20250212 "
            u"來源單別: A1 來源單號: 003"_s,
            u"WWW TRUNKEY狀態:Agree:同意接收 2:接收 發票號碼: AB00000004 訊息類別: A0102 開立日期: 20250213 "
            u"來源單別:  "
            u"來源單號: "_s,
            u"WWW TRUNKEY狀態:Q 1:傳送 發票號碼: AB00000007 訊息類別: C0401 開立日期: 20250216 來源單別: A1 "
            u"來源單號: 007"_s }));
    // the error is also a SYSKD row of the program
    const Rows syskd = dm->SysConnection.select(u"SELECT KD003,KD006,KD007 FROM SYSKD"_s);
    // Five lines were listed but a single row was logged: states that are merely pending do not go
    // to SYSKD.
    ASSERT_EQ(syskd.rows.size(), 1);
    EXPECT_EQ(syskd.rows[0].value(0).toString(), u"checkTAXWCError"_s);
    EXPECT_EQ(syskd.rows[0].value(1).toString(), u"N"_s);
    EXPECT_TRUE(
        syskd.rows[0].value(2).toString().startsWith(u"TRUNKEY狀態:E:錯誤 1:傳送 發票號碼: AB00000001"_s));

    list.clear();
    // The third argument is a piece of SQL that starts with AND and narrows the selection further.
    // Only the A0102 message matches it.
    dm->checkTAXWCError(u"20250201"_s, u"20250228"_s, u" AND (WC002='A0102') "_s, list);
    EXPECT_EQ(list.size(), 1);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}

// ----- the XML clean-up for the Turnkey program

TEST_F(EInvoice, ClearXMLNSRewritesTheFile)
{
    const QByteArray bom("\xEF\xBB\xBF");
    // The result starts with one byte order mark whether or not the input had one, and each line
    // ends with CR LF, also where the input had a lone CR or LF. Blank space before the first and
    // after the last line goes. Only the empty namespace attribute is removed, so urn:x stays, and
    // a file of nothing but white space is reduced to the mark.
    struct Case {
        QByteArray in, out;
    } cases[] = {
        { "<a xmlns=\"\">\n<b xmlns=\"\"/>\n</a>", bom + "<a >\r\n<b />\r\n</a>\r\n" },
        { bom + "  \r\n<a>x</a>\r\n\r\n \t", bom + "<a>x</a>\r\n" },
        // a removal that forms a new occurrence is removed too
        { "<a xmlnxmlns=\"\"s=\"\">", bom + "<a >\r\n" },
        { "<a>\r<名稱>測試</名稱>\n</a>", bom + "<a>\r\n<名稱>測試</名稱>\r\n</a>\r\n" },
        { "<a xmlns=\"urn:x\"/>", bom + "<a xmlns=\"urn:x\"/>\r\n" },
        { " \r\n ", bom },
    };
    const QString file = root.filePath(u"C0401-AB00000001-202502.XML"_s);
    for (const Case &c : cases) {
        // Every case reuses the same file, so it has to be truncated, or the end of a longer
        // earlier case would remain.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.in);
        // The file is closed so that its bytes are on disk before clearXMLNS opens it by name.
        out.close();
        dm->clearXMLNS(file);
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), c.out) << "clearXMLNS(" << c.in.toStdString() << ")";
    }
    // A file that is not there is reported with an exception, not skipped.
    EXPECT_THROW(dm->clearXMLNS(root.filePath(u"missing.XML"_s)), plat::Error);
}

// ----- unposted sales quantities through the application server

class UploadINVMC006 : public EInvoice {
protected:
    void SetUp() override
    {
        EInvoice::SetUp();
        // Names the application server that runs inside this process, so the upload takes the
        // server route without a second program. The store number S'1 contains a quote, which
        // shows whether values are escaped in the statements that are sent.
        Glb->ZTAppServer = plat::inProcessAppServerName();
        exec(u"INSERT INTO INVMC (MC001,MC002,MC006) VALUES ('I1','S''1',5),('I2','S''1',7),('I3','S''1',0),"
             u"('I1','S2',9)"_s);
        // POSNO, DATE1, CANCEL, EXPORT
        exec(u"INSERT INTO POSTA (STORENO,POSNO,DATE1,CANCEL,EXPORT) VALUES "
             u"('S''1','P1','20250210','N','N'),('S''1','P2','20250211','N','N'),"
             u"('S''1','P3','20250212','Y','N'),('S''1','P4','20250213','N','Y'),"
             u"('S''1','P5','20250101','N','N'),('S2','P6','20250214','N','N')"_s);
        // Only P1 and P2 count for store S'1: P3 is cancelled, P4 is already exported and P5 lies
        // before the start date. That makes I1 = 2 + 3 = 5 and I4 = 1. The 8 of I1 in P6 belongs
        // to S2.
        exec(u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,QTY) VALUES "
             u"('S''1','P1','1','I1',2),('S''1','P2','1','I1',3),('S''1','P2','2','I4',1),"
             u"('S''1','P3','1','I2',4),('S''1','P4','1','I2',4),('S''1','P5','1','I2',4),"
             u"('S2','P6','1','I1',8)"_s);
    }
    void TearDown() override
    {
        // The server name is cleared before the base class takes down the rest, so it does not
        // carry over to the next test.
        Glb->ZTAppServer.clear();
        EInvoice::TearDown();
    }
    QStringList quantities() { return rows(u"SELECT MC001,MC002,MC006 FROM INVMC ORDER BY MC002,MC001"_s); }
};

TEST_F(UploadINVMC006, SetsTheSumsOfTheStoreInOneTransaction)
{
    EXPECT_TRUE(dm->UploadINVMC006(u"S'1"_s, true, u"20250201"_s));
    // I2 falls from 7 to 0 because the bills that count contain none of it, so quantities are
    // replaced and not added to. Store S2 keeps its 9.
    EXPECT_EQ(quantities(), (QStringList { u"I1|S'1|5"_s, u"I2|S'1|0"_s, u"I3|S'1|0"_s, u"I1|S2|9"_s }));
    // The last statement sent is the one for I4. It matches no INVMC row, which is not treated as
    // an error, and the quote in the store number is doubled.
    EXPECT_EQ(Glb->ApServiceDataStr,
        u"TransactionSQL,SQL=UPDATE INVMC SET MC006=1 WHERE MC001='I4' AND MC002='S''1'  "_s);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();

    // nothing unposted: every quantity of the store back to 0
    EXPECT_TRUE(dm->UploadINVMC006(u"S'1"_s, true, u"20250301"_s));
    // The reset to 0 happens even when no bill qualifies, and only then does a message say that
    // there was nothing unposted.
    EXPECT_EQ(quantities(), (QStringList { u"I1|S'1|0"_s, u"I2|S'1|0"_s, u"I3|S'1|0"_s, u"I1|S2|9"_s }));
    EXPECT_EQ(texts(), QStringList { u"無未過帳資料.更新完成."_s });
}

TEST_F(UploadINVMC006, AFailedUpdateKeepsTheOldQuantities)
{
    // The database refuses one of the new quantities (a trigger written straight into the file).
    sqlite3 *db = nullptr;
    // The test opens the database file directly to add the trigger and closes it again before the
    // upload, so its own connection holds nothing during the transaction.
    ASSERT_EQ(sqlite3_open(sqliteDatabaseFile(dataFolder, u"DEMO"_s).toUtf8().constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db,
        "CREATE TRIGGER refuse BEFORE UPDATE OF MC006 ON INVMC WHEN NEW.MC006 > 4 "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END",
        nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    // Text returned by sqlite3_exec has to be released with sqlite3_free, which accepts a null
    // pointer when there was no error.
    sqlite3_free(error);
    sqlite3_close(db);

    EXPECT_FALSE(dm->UploadINVMC006(u"S'1"_s, true, u"20250201"_s));
    // The trigger refuses values above 4, so the 5 for I1 fails while setting I2 to 0 would be
    // allowed. I2 still being 7 shows that the updates stand or fall together.
    EXPECT_EQ(quantities(), (QStringList { u"I1|S'1|5"_s, u"I2|S'1|7"_s, u"I3|S'1|0"_s, u"I1|S2|9"_s }));
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith(u"上傳未過帳銷售量錯誤.XXX "_s)) << texts()[0].toStdString();
}
