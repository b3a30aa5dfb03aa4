/*
 * Runs the two allowance upload jobs, TAXPB146 for G0401 and TAXPB147 for G0501, over one set of
 * vouchers and checks what each run leaves behind: staged rows in TAXWC and TAXWD, the mark on the
 * voucher in TAXMC, the XML files and the result text. Serials 0000101 to 0000108 serve the G0401
 * tests and 0000201 to 0000207 the G0501 tests, with the marks kept in MC272 and MC264. For each
 * job one test compares a full run with golden files and another walks a table of options without
 * marking, so that its cases can share the vouchers. The last test starts both jobs by program
 * code and checks the folders they write to.
 */
#include "mig/MigFixture.h"

#include "core/Global.h"
#include "jobs/JobRegistry.h"
#include "upload/TAXPB146Job.h"
#include "upload/TAXPB147Job.h"

using namespace qntest;

namespace {

// Gives the full allowance number of a voucher from its seven-digit serial by dropping the first
// two digits and prefixing the rest: 0000101 becomes 1232024030000101. The expected file names,
// WC001 values and messages are built with it, so it must agree with the numbers in the fixture.
QString number(const QString &serial)
{
    return u"12320240300"_s + serial.mid(2);
}

// The allowance vouchers of tests/upload/StorageAllowances.SQL over the MIG company database.
class StorageAllowanceJobsTest : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        // Both tables must exist before StorageAllowances.SQL is loaded below.
        for (const QString &table : { u"TAXMC"_s, u"TAXMD"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        for (const QString &program : { u"TAXPB146"_s, u"TAXPB147"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        loadFixture(u"tests/upload/StorageAllowances.SQL"_s);
        // The values are found by position: the three empty entries keep NTD at index 3 and 0.05
        // at index 4.
        glb.glb.SysValue = QStringList { QString(), QString(), QString(), u"NTD"_s, u"0.05"_s };
        // The value is global and the options test sets it to TORWAND, so it is cleared here lest
        // it narrow the vouchers of another test.
        glb.glb.CustomID.clear();
    }
    // "MC006|code" of the vouchers whose serial lies between the bounds.
    QStringList marks(const QString &xCode, const QString &xFrom, const QString &xTo)
    {
        // BETWEEN includes both bounds. The serials are padded to seven digits, so text order is
        // also number order.
        return column(u"SELECT MC006,"_s + xCode + u" FROM TAXMC WHERE MC006 BETWEEN '"_s + xFrom
            + u"' AND '"_s + xTo + u"' ORDER BY MC006"_s);
    }
    // The staged vouchers (MC006), in order.
    QStringList staged()
    {
        // The join leads from the staged number back to the short serial. A staged header that
        // matches no voucher would not show up here.
        return column(u"SELECT MC006 FROM TAXWC JOIN TAXMC ON MC211=WC001 ORDER BY MC006"_s);
    }
};

// ----- G0401

TEST_F(StorageAllowanceJobsTest, G0401StagesMarksAndWritesTheGoldenFiles)
{
    // Set before the run and held to the end of the test, so that the output compared with the
    // golden files does not vary with the time of day.
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 4, 1), QTime(8, 0, 0)));
    auto job = run<TAXPB146Job>(kMarchAllowances);
    const QString result = job->resultText();
    QStringList names;
    for (const QString &serial : { u"0000101"_s, u"0000102"_s })
        names << u"G0401-"_s + number(serial) + u"-202403.XML"_s;
    // The whole list is compared, so a file written for a refused voucher would fail here too.
    EXPECT_EQ(files(outDir), names) << result.toStdString();
    // Consumer with tax included, business buyer.
    for (const QString &name : names)
        expectGolden(outDir + u'/' + name);
    EXPECT_EQ(job->FCommits, 2);
    // Tax kind 9 gives tax type 0, which the schema refuses: no file, no mark, no staging.
    EXPECT_TRUE(result.contains(u"XML檔不符格式,號碼:"_s + number(u"0000103"_s) + u" 欄位:TaxType"_s))
        << result.toStdString();
    EXPECT_TRUE(result.contains(u" 稅籍編號 不可空白!申報年月:202403流水號:0000103"_s))
        << result.toStdString();
    // Without an allowance number: no shared key, no file, no mark.
    EXPECT_TRUE(result.contains(u"XXX 折讓證明單號碼空白,不可上傳.申報年月:202403流水號:0000104"_s));
    // Negative totals: the total's line before the tax's, and the schema refuses the file.
    const QString file105 = u"G0401-"_s + number(u"0000105"_s) + u"-202403"_s;
    // Finds the position of the first refusal line with the given ending, or -1, so that the order
    // of two messages can be compared.
    const auto line = [&job](const QString &end) {
        const QStringList &lines = job->ResultLines();
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(u"XXX "_s) && lines[i].endsWith(end))
                return i;
        // The cast is needed because both returns of the lambda must deduce the same type; a plain
        // -1 would be an int.
        return qsizetype(-1);
    };
    const qsizetype total = line(u' ' + file105 + u" TotalAmount 不可小於0"_s);
    // Without this check a missing total line (-1) and a tax line at position 0 would satisfy the
    // next comparison.
    EXPECT_GE(total, 0) << result.toStdString();
    EXPECT_EQ(line(u' ' + file105 + u" TaxAmount 不可小於0"_s), total + 1);
    EXPECT_TRUE(result.contains(u"XML檔不符格式,號碼:"_s + number(u"0000105"_s) + u" 欄位:"_s))
        << result.toStdString();
    // The T is the common start of TotalAmount and TaxAmount: a voucher with positive amounts gets
    // neither message.
    EXPECT_FALSE(result.contains(number(u"0000101"_s) + u"-202403 T"_s));

    // Tax kind 0: 147 splits into 140 + 7; 1: its own. The buyer's number or ten zeros.
    EXPECT_EQ(column(u"SELECT WC001,WC002,WC005,WC007,WC059,WC063,WC064 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { number(u"0000101"_s) + u"|G0401|0000000000|1|2|7|140"_s,
            number(u"0000102"_s) + u"|G0401|22099131|1|2|10|200"_s }));
    // Lines always split as tax included; MD006 0012 gives the sequence 012.
    EXPECT_EQ(column(u"SELECT WD001,WD004,WD006,WD010,WD014 FROM TAXWD ORDER BY WD001,WD004"_s),
        (QStringList { number(u"0000101"_s) + u"|001|1|100|5"_s, number(u"0000101"_s) + u"|012|1|40|2"_s,
            number(u"0000102"_s) + u"|001|1|200|10"_s }));
    // 0000107 reads Y although this run did not stage it: it was marked beforehand, and the
    // options test takes it with btnReload=Y.
    EXPECT_EQ(marks(u"MC272"_s, u"0000101"_s, u"0000108"_s),
        (QStringList { u"0000101|Y"_s, u"0000102|Y"_s, u"0000103|N"_s, u"0000104|N"_s, u"0000105|N"_s,
            u"0000106|N"_s, u"0000107|Y"_s, u"0000108|N"_s }));
}

TEST_F(StorageAllowanceJobsTest, G0401OptionsChooseTheVouchers)
{
    // Numbers alone are enough only together with btnReload=Y; without it the issue date is
    // demanded. A number range with an empty lower bound counts as blank. The range AC00000102 to
    // AC00000103 stages 0000102 alone, since the schema refuses the other.
    const struct {
        QString options;
        bool torwand;
        QStringList serials; // of the staged vouchers
        QString refusal;
    } cases[] = {
        // Tax kind 9 (0000103) and negative amounts (0000105) are refused by the schema.
        { kMarchAllowances, false, { u"0000101"_s, u"0000102"_s }, {} },
        // TORWAND takes only the vouchers confirmed in MC208.
        { kMarchAllowances, true, { u"0000101"_s }, {} },
        { kMarchAllowances + u"||cboMC004=3"_s, false, {}, {} },
        { kMarchAllowances + u"||rgMC010=AC00000102,AC00000103"_s, false, { u"0000102"_s }, {} },
        { u"btnReload=Y||msMC010=AC00000107"_s, false, { u"0000107"_s }, {} },
        { u"rgMC007=2024/04/01,2024/04/30"_s, false, {}, {} },
        { u"btnReload=Y||rgMC010=,AC00000102"_s, false, {},
            u"發票日期或發票號碼不可全都空白, 須擇一輸入!!"_s },
        { u"msMC010=AC00000101"_s, false, {}, u"折讓開立日期"_s },
    };
    for (const auto &c : cases) {
        // Set in every case, also back to empty, or TORWAND would go on filtering the cases after
        // it.
        glb.glb.CustomID = c.torwand ? u"TORWAND"_s : QString();
        // chkUPDATE=N leaves the vouchers unmarked, so that later cases can pick 0000101 and
        // 0000102 again without btnReload.
        auto job = run<TAXPB146Job>(c.options + u"||chkUPDATE=N"_s);
        EXPECT_EQ(staged(), c.serials) << c.options.toStdString() << "\n" << job->resultText().toStdString();
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(job->resultText().contains(c.refusal)) << job->resultText().toStdString();
        }
        // The staged headers of one case would otherwise be counted in the next, and the cases
        // expecting none would fail.
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
    }
}

// ----- G0501

TEST_F(StorageAllowanceJobsTest, G0501StagesAHeaderMarksAndWritesTheGoldenFiles)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 4, 1), QTime(8, 0, 0)));
    auto job = run<TAXPB147Job>(kMarchAllowanceVoids);
    const QString result = job->resultText();
    const QStringList names { u"G0501-"_s + number(u"0000201"_s) + u"-202403.XML"_s,
        u"G0501-"_s + number(u"0000202"_s) + u"-202403.XML"_s };
    EXPECT_EQ(files(outDir), names) << result.toStdString();
    for (const QString &name : names)
        expectGolden(outDir + u'/' + name);
    // In ascending number order; without an allowance number refused.
    const qsizetype first = result.indexOf(u"折讓證明單號碼:"_s + number(u"0000201"_s));
    // A number that is not found gives -1, which the position of the second would exceed, so the
    // order check needs this one first.
    EXPECT_GE(first, 0) << result.toStdString();
    EXPECT_GT(result.indexOf(u"折讓證明單號碼:"_s + number(u"0000202"_s)), first);
    EXPECT_TRUE(result.contains(u"XXX 折讓證明單號碼空白,不可上傳.申報年月:202403流水號:0000206"_s));
    // The void's date and time, 20240310 and 10:00:00, differ from the run's clock of 2024-04-01
    // 08:00:00: they belong to the voucher. The amounts are staged as zero.
    EXPECT_EQ(column(u"SELECT WC001,WC002,WC004,WC005,WC006,WC031,WC039,WC040,WC041,WC042,WC044,WC059,WC063,"
                     u"WC064 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { number(u"0000201"_s)
                + u"|G0501|20240305|0000000000|12345675|0|20240310|10:00:00|Y|N|退貨重開|2|0|0"_s,
            number(u"0000202"_s)
                + u"|G0501|20240305|22099131|12345675|0|20240310|10:00:00|Y|N|退貨重開|2|0|0"_s }));
    // A void has a header only, whereas G0401 also stages the voucher's lines.
    EXPECT_TRUE(column(u"SELECT WD001 FROM TAXWD"_s).isEmpty());
    // Void time or reason empty, or never uploaded: not taken.
    EXPECT_EQ(marks(u"MC264"_s, u"0000201"_s, u"0000207"_s),
        (QStringList { u"0000201|Y"_s, u"0000202|Y"_s, u"0000203|N"_s, u"0000204|N"_s, u"0000205|N"_s,
            u"0000206|N"_s, u"0000207|Y"_s }));
}

TEST_F(StorageAllowanceJobsTest, G0501OptionsChooseTheVoids)
{
    // A range of void dates is enough by itself, even when it matches nothing, while a range of
    // issue dates alone is refused for want of the void date. Given together, the conditions all
    // have to hold.
    const struct {
        QString options;
        QStringList serials;
        QString refusal;
    } cases[] = {
        { kMarchAllowanceVoids, { u"0000201"_s, u"0000202"_s }, {} },
        { kMarchAllowanceVoids + u"||btnReload=Y"_s, { u"0000201"_s, u"0000202"_s, u"0000207"_s }, {} },
        { kMarchAllowanceVoids + u"||rgMC007=2024/04/01,2024/04/30"_s, {}, {} },
        { kMarchAllowanceVoids + u"||msMC010=AC00000202"_s, { u"0000202"_s }, {} },
        { u"rgMC260=2024/04/01,2024/04/30"_s, {}, {} },
        { u"rgMC007=2024/03/01,2024/03/31"_s, {}, u"作廢日期"_s },
    };
    for (const auto &c : cases) {
        // As the marks stay unset, 0000202 can still be chosen by its number after earlier cases
        // have staged it.
        auto job = run<TAXPB147Job>(c.options + u"||chkUPDATE=N"_s);
        EXPECT_EQ(staged(), c.serials) << c.options.toStdString() << "\n" << job->resultText().toStdString();
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(job->resultText().contains(c.refusal)) << job->resultText().toStdString();
        }
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
    }
}

// ----- both

// Run by program code as the dispatcher runs them, into their folders of the Turnkey tree.
TEST_F(StorageAllowanceJobsTest, RunByProgramCodeIntoTheTurnkeyTree)
{
    const QString turnkey = root.path() + u"/EINVTurnkey"_s;
    const struct {
        QString code, options, folder, file;
    } cases[] = {
        { u"TAXPB146"_s, kMarchAllowances, u"UpCast\\B2SSTORAGE\\G0401\\SRC"_s,
            u"G0401-"_s + number(u"0000101"_s) + u"-202403.XML"_s },
        { u"TAXPB147"_s, kMarchAllowanceVoids, u"UpCast\\B2SSTORAGE\\G0501\\SRC"_s,
            u"G0501-"_s + number(u"0000201"_s) + u"-202403.XML"_s },
    };
    // Has to come before the parameter is set below. The jobs are only prepared, not executed, so
    // nothing is written under the default root.
    for (const auto &c : cases) {
        // Without a root of the site: the default root.
        auto job = JobRegistry::create(c.code, dm.get());
        ASSERT_TRUE(job) << c.code.toStdString();
        ASSERT_TRUE(job->Prepare());
        EXPECT_EQ(job->Option(u"edPathXML"_s), u"D:\\EINVTurnkey\\"_s + c.folder);
    }
    // From here on the folders are built from a full path below the test's own directory.
    dm->DoSetCMSKB(u"_TURNKEY_PATH"_s, turnkey, u"C"_s, QString());
    for (const auto &c : cases) {
        const HeadlessRun run = RunJobHeadless(c.code, dm.get(), c.options);
        EXPECT_TRUE(run.ok) << run.result().toStdString();
        // The folder is copied because replace changes the string in place and the case is const;
        // the backslashes become slashes for the lookup.
        const QString folder = turnkey + u'/' + QString(c.folder).replace(u'\\', u'/');
        // Only one file of each run is looked for, as the same options also write others, such as
        // that of 0000102.
        EXPECT_TRUE(files(folder).contains(c.file)) << files(turnkey).join(u' ').toStdString();
    }
}

} // namespace
