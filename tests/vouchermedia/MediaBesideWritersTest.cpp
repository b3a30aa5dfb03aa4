// The voucher media job while another process writes to the company database:
// its renumbering, its staging of small vouchers and its file end as a run alone
// ends, with no error line.
#include "support/OtherWriter.h"
#include "support/WaitBound.h"
#include "vouchermedia/VoucherMediaFixture.h"

#include "vouchermedia/TAXPB03Job.h"

using namespace qntest;

namespace {

class MediaBesideWritersTest : public VoucherMediaFixture { };

} // namespace

TEST_F(MediaBesideWritersTest, ARunBesideAnotherWriterEndsAsARunAlone)
{
    // Two months of more vouchers than two chunks of the forward read, entered out of
    // their invoices' order (so the run renumbers them), small ones among them.
    const QStringList formats { u"21"_s, u"22"_s, u"25"_s, u"31"_s, u"32"_s, u"35"_s };
    for (int i = 0; i < 700; ++i) {
        const QString format = formats[i % formats.size()];
        const QString month = i % 3 == 0 ? u"202510"_s : u"202509"_s;
        const QString number = (format.startsWith(u'3') ? u"AB"_s : u"AA"_s)
            + QString::number(1000 - i).rightJustified(8, u'0');
        const double amount = i % 5 == 0 ? 300 : 100 + (i * 37) % 9000;
        voucher(u"C1"_s, month, format, number, amount, double(qRound(amount * 0.05)), u"1"_s,
            format.startsWith(u'2') ? u"1"_s : QString(),
            month + QString::number(1 + i % 28).rightJustified(2, u'0'));
    }
    for (const char *table : { "TAXMC", "TAXMD", "TAXMF" })
        rawSql(
            QString::fromLatin1("CREATE TABLE SAVED_%1 AS SELECT * FROM %1").arg(QLatin1StringView(table)));
    const auto restore = [this] {
        for (const char *table : { "TAXMC", "TAXMD", "TAXMF" })
            rawSql(QString::fromLatin1("DELETE FROM %1; INSERT INTO %1 SELECT * FROM SAVED_%1")
                       .arg(QLatin1StringView(table)));
        QFile::remove(mediaFile(u"202510"_s));
    };
    const QString options = u"ed13=C1||sp02=202509,202510||chk07=Y"_s;
    const auto outcome = [this] {
        return rows(u"SELECT MC002,MC006,MC010,MC016 FROM TAXMC ORDER BY MC010"_s)
            + rows(u"SELECT MD001,MD002,MD004 FROM TAXMD ORDER BY MD002,MD004"_s)
            + rows(u"SELECT MF001,MF002,MF003,MF005,MF007,MF008 FROM TAXMF ORDER BY MF001,MF002,MF005"_s)
            + QStringList { QString::fromLatin1(bytes(mediaFile(u"202510"_s)).toBase64()) };
    };
    auto job = run<TAXPB03Job>(options);
    ASSERT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    const QStringList alone = outcome();
    ASSERT_GT(bytes(mediaFile(u"202510"_s)).size(), 700 * 81);
    restore();
    {
        OtherWriter other(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s),
            "UPDATE TAXMA SET MA002=MA002 WHERE MA001='C2'");
        job = run<TAXPB03Job>(options);
        EXPECT_GE(other.stop(), 2);
    }
    EXPECT_EQ(job->FErrors, 0) << job->resultText().left(2000).toStdString();
    EXPECT_FALSE(job->resultText().contains(u"XXX"_s)) << job->resultText().left(2000).toStdString();
    EXPECT_EQ(outcome(), alone);
}

// The renumbering is all or nothing. A voucher in the middle that takes no final
// serial (a refusing trigger, which refuses its undo too, until it goes), or another's
// write lock held past the program's wait before the renumbering begins: the run fails
// with its reason, writes no file and every serial and line is as it was, none
// temporary; the rerun ends as a clean run.
// Another writer coming midway gets in between its steps.
TEST_F(MediaBesideWritersTest, ARenumberingGivenUpLeavesNoTemporarySerial)
{
    for (int i = 0; i < 300; ++i)
        voucher(u"C1"_s, u"202509"_s, i % 2 ? u"31"_s : u"21"_s,
            (i % 2 ? u"AB"_s : u"AA"_s) + QString::number(1000 - i).rightJustified(8, u'0'), 100 + i, 5,
            u"1"_s, i % 2 ? QString() : u"1"_s);
    const QString options = u"ed13=C1||sp02=202509,202509"_s;
    const QStringList before = serials();
    // Its final serial refused, the 151st voucher of the renumbering's order.
    rawSql("CREATE TRIGGER refuse BEFORE UPDATE OF MC006 ON TAXMC WHEN NEW.MC006<'A' AND "
           "OLD.MC010='AB00000925' BEGIN SELECT RAISE(ABORT,'refused'); END");
    auto job = run<TAXPB03Job>(options);
    EXPECT_TRUE(job->resultText().contains(u"流水號重編失敗"_s)) << job->resultText().toStdString();
    EXPECT_GT(job->FRollBacks, 0);
    EXPECT_FALSE(QFile::exists(mediaFile(u"202509"_s)));
    // The trigger refuses the voucher its serial of before too: the undo stops at its step,
    // said, and the repair of the serials (or the next run) undoes the rest once it may.
    EXPECT_TRUE(job->resultText().contains(u"流水號重編未能回復"_s)) << job->resultText().toStdString();
    rawSql("DROP TRIGGER refuse");
    {
        TAXPB03Job repair(dm.get());
        ASSERT_TRUE(repair.Prepare());
        repair.ReMC006(false);
        EXPECT_TRUE(repair.resultText().contains(u"前次未完成之流水號重編已回復"_s));
    }
    EXPECT_EQ(serials(), before);

    // Another's lock over the whole wait (shortened here): said while waiting, then undone whole.
    qntest::ScopedLockWait lockWait(dm->ADOConnection1, 4000);
    {
        HeldWriteLock other(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s));
        auto held = std::make_unique<TAXPB03Job>(dm.get());
        ASSERT_TRUE(held->Prepare());
        held->Options = JobOptions::parse(options);
        held->OnConditionsAccepted = [&other] { ASSERT_TRUE(other.hold()); };
        held->Execute();
        EXPECT_TRUE(held->resultText().contains(u"等待其釋放"_s)) << held->resultText().toStdString();
        EXPECT_TRUE(held->resultText().contains(u"流水號重編已回復 !!"_s))
            << held->resultText().toStdString();
        EXPECT_GT(held->FErrors, 0);
    }
    EXPECT_EQ(serials(), before);
    EXPECT_FALSE(QFile::exists(mediaFile(u"202509"_s)));

    // Another writer coming midway gets in between the renumbering's steps; the
    // renumbering goes on once it is done.
    {
        HeldWriteLock other(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s));
        auto midway = std::make_unique<TAXPB03Job>(dm.get());
        ASSERT_TRUE(midway->Prepare());
        midway->Options = JobOptions::parse(options);
        int vouchers = 0;
        bool otherGotIn = false;
        midway->OnIdle = [&] {
            if (++vouchers == 150)
                otherGotIn = other.hold();
            if (vouchers == 160)
                other.release();
        };
        midway->Execute();
        other.release();
        EXPECT_TRUE(otherGotIn);
        EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMC WHERE MC006>='A'"_s), QStringList { u"0"_s });
        EXPECT_EQ(midway->FErrors, 0) << midway->resultText().toStdString();
    }
    const QStringList renumbered = serials();
    EXPECT_NE(renumbered, before);
    EXPECT_EQ(lines(u"202509"_s).size(), 300);
    // The rerun ends alike.
    job = run<TAXPB03Job>(options);
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_EQ(serials(), renumbered);
}

// Two runs of the voucher media over one month take turns; over another they do not.
TEST_F(MediaBesideWritersTest, RunsOverOneMonthTakeTurns)
{
    voucher(u"C1"_s, u"202509"_s, u"31"_s, u"AB00000001"_s, 100, 5);
    for (const auto &[held, waits] : { std::pair { u"202509"_s, true }, std::pair { u"202510"_s, false } }) {
        SCOPED_TRACE(held.toStdString());
        auto job = std::make_unique<TAXPB03Job>(dm.get());
        ASSERT_TRUE(job->Prepare());
        job->Options = JobOptions::parse(u"ed13=C1||sp02=202509,202509"_s);
        EXPECT_EQ(waitsForTurn(*job, u"TAXPB03"_s, held, held), waits) << job->resultText().toStdString();
        EXPECT_EQ(QFile::exists(mediaFile(u"202509"_s)), !waits);
    }
}

// A writer of another process that waits as the program's own do (SQLite's steps of up
// to 100 ms, marked as waiting) gets in while the renumbering runs: each step is a
// transaction of its own, and after a turn of steps one after another the driver lets
// a marked writer in. The writer notes the temporary serials it sees: some while the
// renumbering is midway, not only before or after it. The steps are slowed (a trigger
// that works a while on some vouchers) so that the renumbering lasts seconds. The writer
// waits as long as the renumbering holds the database, however slow the machine; the
// test bounds the run itself.
TEST_F(MediaBesideWritersTest, AWaitingWriterGetsInWhileTheRenumberingRuns)
{
    for (int i = 0; i < 3 * TAXPB03Job::kStepRows; ++i)
        voucher(u"C1"_s, u"202509"_s, i % 2 ? u"31"_s : u"21"_s,
            (i % 2 ? u"AB"_s : u"AA"_s) + QString::number(9000 - i).rightJustified(8, u'0'), 100 + i, 5,
            u"1"_s, i % 2 ? QString() : u"1"_s);
    rawSql("CREATE TABLE SEEN (SEQ INTEGER PRIMARY KEY, TEMPORARY int)");
    rawSql(
        "CREATE TRIGGER slow AFTER UPDATE OF MC006 ON TAXMC WHEN NEW.MC010 LIKE '%0' OR NEW.MC010 LIKE '%5' "
        "BEGIN "
        "SELECT COUNT(*) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<40000) "
        "SELECT i FROM n); END");
    std::unique_ptr<TAXPB03Job> job;
    int seen = 0;
    {
        OtherWriter other(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s),
            "INSERT INTO SEEN (TEMPORARY) SELECT COUNT(*) FROM TAXMC WHERE MC006>='A'", 20,
            OtherWriter::Wait::Driver);
        WaitBound bound("the renumbering's end beside a waiting writer", 600);
        job = run<TAXPB03Job>(u"ed13=C1||sp02=202509,202509"_s);
        bound.done();
        seen = other.stop();
    }
    EXPECT_EQ(job->FErrors, 0) << job->resultText().toStdString();
    EXPECT_GE(seen, 2);
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMC WHERE MC006>='A'"_s), QStringList { u"0"_s });
    const int midway = rows(u"SELECT COUNT(*) FROM SEEN WHERE TEMPORARY>0"_s).value(0).toInt();
    EXPECT_GE(midway, 2) << "the other's writes did not get in while the renumbering ran";
}
