// The blank and skipped numbers of a period: classification into TAXWG, the
// blank tails and skipped-number rows, and the void-generated mark of a
// skipped number kept over a rerun.
#include "TracksFixture.h"

#include "core/JobOptions.h"
#include "platform/db/SqliteSession.h"
#include "tracks/TAXPB110Job.h"

#include <sqlite3.h>

using namespace qntest;

namespace {

// Each test starts from one allocation of 50 numbers in which 00000005 is the only gap up to the
// last used number. The tests add slips, run the job and compare the rows it leaves in TAXWG and
// TAXWF.
class TAXPB110 : public TracksFixture {
protected:
    void SetUp() override
    {
        TracksFixture::SetUp();
        // One allocation AB00000000-AB00000049 of the head office 04595257 (filing company C01),
        // sales slips, last used number 00000010.
        exec(u"INSERT INTO TAXWE (WE001,WE003,WE004,WE005,WE006,WE007,WE009,WE010) VALUES "
             u"('04595257','7','202502','AB','00000000','00000049',1,1)"_s);
        // The allocation's own row has WF014 'N' and serial 0001. The job writes the blank tail
        // into its WF010 and WF011, while skipped numbers get rows of their own with WF014 'Y'.
        exec(
            u"INSERT INTO TAXWF "
            u"(WF001,WF002,WF003,WF004,WF005,WF006,WF007,WF008,WF009,WF012,WF013,WF014,WF016) "
            u"VALUES ('04595257','04595257','7','202502','AB','0001','00000000','00000049',1,'D01','Y','N',1)"_s);
        // MB008 is the last used number. It decides where a run with chk04=N stops and whether a
        // number without a slip is skipped or still blank.
        exec(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008) VALUES "
             u"('C01','202501','202502','7',1,'AB00000000','AB00000049','AB00000010')"_s);
        // Ten slips for the eleven numbers 0 to 10, so 00000005 lies inside the used part without
        // a document.
        for (int n = 0; n <= 10; ++n)
            if (n != 5)
                slip(n, u"Y"_s, u"N"_s, u"N"_s);
    }
    // Takes the upload, void-upload and void flags in the order of doc() in the status tests, but
    // the columns want upload, void, void-upload, so c is passed before v. slip(12, N, N, Y)
    // writes slip A1-012 with number AB00000012, TG259 N, TG263 Y and TG264 N.
    void slip(int n, const QString &u, const QString &v, const QString &c)
    {
        exec(u"INSERT INTO COPTG (TG001,TG002,TG014,TG021,TG023,TG038,TG045,TG046,TG259,TG263,TG264) VALUES "
             u"('A1','%1','AB%2','20250210','Y','202502',100,5,'%3','%4','%5')"_s.arg(
                 QString::number(n).rightJustified(3, u'0'), QString::number(n).rightJustified(8, u'0'), u, c,
                 v));
    }
    // Options are assigned after Prepare, so the case's own replace whatever Prepare has set. The
    // result of Execute is not checked here, because one case expects a failed write-back; the
    // tests look at FErrors and the result text instead.
    std::unique_ptr<TAXPB110Job> run(const QString &options)
    {
        auto j = std::make_unique<TAXPB110Job>(dm.get());
        EXPECT_TRUE(j->Prepare()) << texts().join(u'|').toStdString();
        j->Options
            = JobOptions::parse(u"me03=2025/02"_s + (options.isEmpty() ? QString() : u"||"_s + options));
        j->Execute();
        return j;
    }
    // Status rows as number:status, for the numbers whose status is not 4.
    QStringList statuses()
    {
        return column(u"SELECT WG009+':'+WG012 FROM TAXWG WHERE WG012<>'4' ORDER BY WG009"_s);
    }
    // ISNULL spells out a missing WF034 as 'null'. Without it the concatenation would be NULL as a
    // whole and the other columns could not be compared.
    QStringList skippedRows()
    {
        return column(u"SELECT WF006+'|'+WF010+'|'+WF011+'|'+WF007+'|'+WF008+'|'+WF012+'|'+WF013+'|'"
                      u"+CONVERT(varchar(10),WF016)+'|'+ISNULL(CONVERT(varchar(10),WF034),'null') "
                      u"FROM TAXWF WHERE WF014='Y' ORDER BY WF006"_s);
    }
    // A cleared tail reads "-", since both ends are then empty strings.
    QStringList blankTail() { return column(u"SELECT WF010+'-'+WF011 FROM TAXWF WHERE WF014='N'"_s); }
};

// The expected status list for 0 to xLast, 3 for the skipped number and 1 for the others:
// issued(00000005, 10) has eleven entries, with 00000005:3 as the sixth.
QStringList issued(const QString &xSkipped, int xLast)
{
    QStringList list;
    for (int n = 0; n <= xLast; ++n) {
        const QString number = QString::number(n).rightJustified(8, u'0');
        list << number + (number == xSkipped ? u":3"_s : u":1"_s);
    }
    return list;
}

} // namespace

TEST_F(TAXPB110, AboveTheLastUsedNumberToo)
{
    auto j = run(u"chk04=Y||chk05=Y"_s);
    EXPECT_EQ(j->FErrors, 0) << j->resultText().toStdString();
    // With chk04=Y each number of the range gets a row: 11 up to the last used one and 39 blank
    // ones with status 4.
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWG"_s), QStringList { u"50"_s });
    EXPECT_EQ(statuses(), issued(u"00000005"_s, 10));
    EXPECT_EQ(column(u"SELECT MIN(WG009)+'-'+MAX(WG009) FROM TAXWG WHERE WG012='4'"_s),
        QStringList { u"00000011-00000049"_s });
    // Checks the columns one after the other for a single number: the keys of the allocation row,
    // its bounds, the department, the slip's date and the slip's own key A1001.
    EXPECT_EQ(
        column(
            u"SELECT WG001+WG002+WG003+WG004+WG005+WG006+WG007+WG008+WG010+WG011+WG013+WG014+TG001+TG002"
            u"+'|'+CONVERT(varchar(10),WG015)+'|'+CONVERT(varchar(10),WG017)+'|'+CONVERT(varchar(10),WG018) "
            u"FROM TAXWG WHERE WG009='00000001'"_s),
        QStringList { u"04595257045952577202502AB00010000000000000049"
                      u"1D01N20250210A1001|105|110|1"_s });
    EXPECT_EQ(blankTail(), QStringList { u"00000011-00000049"_s });
    // The skipped number is written as a range of one, with the same start and end. Its serial is
    // 0002 because the allocation's row already holds 0001.
    EXPECT_EQ(skippedRows(), QStringList { u"0002|00000005|00000005|00000000|00000049|D01|Y|1|null"_s });
    EXPECT_TRUE(j->resultText().contains(u"回寫發票空白起迄號及跳號..."_s)) << j->resultText().toStdString();
}

TEST_F(TAXPB110, UpToTheLastUsedNumberOnly)
{
    // an issued number above the last used one moves the blank tail behind it
    slip(20, u"Y"_s, u"N"_s, u"N"_s);
    run(u"chk04=N||chk05=Y"_s);
    // The run stops at 00000010, so the slip of 00000020 gets no status row and the tail still
    // begins at 00000011.
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWG"_s), QStringList { u"11"_s });
    EXPECT_EQ(statuses(), issued(u"00000005"_s, 10));
    EXPECT_EQ(blankTail(), QStringList { u"00000011-00000049"_s });

    run(u"chk04=Y||chk05=Y"_s);
    // Now 00000020 is reached. It is issued above the last used number, hence status 6 instead of
    // 1, and the tail begins at 00000021.
    EXPECT_EQ(column(u"SELECT WG012 FROM TAXWG WHERE WG009='00000020'"_s), QStringList { u"6"_s });
    EXPECT_EQ(blankTail(), QStringList { u"00000021-00000049"_s });
}

TEST_F(TAXPB110, WithoutACompanyRangeEveryNumberWithoutASlipIsSkipped)
{
    // Without the TAXMB row there is no last used number, and the run covers the whole range even
    // with chk04=N.
    exec(u"DELETE FROM TAXMB"_s);
    slip(30, u"N"_s, u"N"_s, u"Y"_s); // voided before it was ever uploaded
    run(u"chk04=N||chk05=Y"_s);
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWG"_s), QStringList { u"50"_s });
    // Ten of the 50 numbers have an uploaded slip. The other 40 have status 3, among them
    // 00000030, whose slip counts as skipped like a number without one.
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWG WHERE WG012='3'"_s), QStringList { u"40"_s });
    // No number is left blank, so the tail is cleared.
    EXPECT_EQ(blankTail(), QStringList { u"-"_s });
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWF WHERE WF014='Y'"_s), QStringList { u"40"_s });
}

TEST_F(TAXPB110, ARerunKeepsTheVoidGeneratedMark)
{
    // Above the last used number, yet voided before upload, so it becomes a skipped row next to
    // 00000005.
    slip(12, u"N"_s, u"N"_s, u"Y"_s);
    run(u"chk04=Y||chk05=Y"_s);
    EXPECT_EQ(skippedRows(),
        (QStringList { u"0002|00000005|00000005|00000000|00000049|D01|Y|1|null"_s,
            u"0003|00000012|00000012|00000000|00000049|D01|Y|1|null"_s }));
    // the void invoice of 00000012 was generated
    exec(u"UPDATE TAXWF SET WF034=1 WHERE WF014='Y' AND WF010='00000012'"_s);
    // by now 00000005 was issued late, so the numbers shift
    slip(5, u"Y"_s, u"N"_s, u"N"_s);
    run(u"chk04=Y||chk05=Y"_s);
    // The row of 00000012 has moved from serial 0003 to 0002 and still has WF034 1, so the mark
    // has to be carried over by number and not by serial.
    const QStringList marked { u"0002|00000012|00000012|00000000|00000049|D01|Y|1|1"_s };
    EXPECT_EQ(skippedRows(), marked);

    // without the write-back the skipped rows keep their mark, the blank tails are cleared
    auto off = run(u"chk04=Y||chk05=N"_s);
    EXPECT_EQ(off->FErrors, 0) << off->resultText().toStdString();
    EXPECT_EQ(skippedRows(), marked);
    EXPECT_EQ(blankTail(), QStringList { u"-"_s });

    // a write-back that fails rolls back whole: the rows, their mark and the tails stay
    run(u"chk04=Y||chk05=Y"_s);
    // Read after a run with write-back, because the run before it cleared the tails. Otherwise "-"
    // would be compared with "-" and a lost tail would go unnoticed.
    const QStringList tail = blankTail();
    // Refuses the update of the blank tail only, as skipped rows have WF014 'Y'. The write-back
    // thus fails at that step.
    rawSql("CREATE TRIGGER refuse_tail BEFORE UPDATE OF WF010 ON TAXWF WHEN NEW.WF014='N' "
           "BEGIN SELECT RAISE(ABORT,'refused'); END");
    auto failed = run(u"chk04=Y||chk05=Y"_s);
    EXPECT_TRUE(failed->resultText().contains(u"XXX DoOtherBatch RollBack !!"_s))
        << failed->resultText().toStdString();
    EXPECT_EQ(failed->FRollBacks, 1);
    EXPECT_EQ(skippedRows(), marked);
    EXPECT_EQ(blankTail(), tail);
    // While the trigger exists, each further write-back of a tail would fail too.
    rawSql("DROP TRIGGER refuse_tail");

    // and the next normal run still carries the mark
    run(u"chk04=Y||chk05=Y"_s);
    EXPECT_EQ(skippedRows(), marked);
}

TEST_F(TAXPB110, OtherTracksAndValueAddedCentreRowsStayAsTheyAre)
{
    exec(u"INSERT INTO TAXWE (WE001,WE003,WE004,WE005,WE006,WE007,WE009,WE010) VALUES "
         u"('04595257','7','202502','CD','00000000','00000049',1,1)"_s);
    // WF013 '1' makes CD a value-added centre's range. It gets a tail that starts at 00000001 and
    // a skipped row, which a run could alter or remove.
    exec(
        u"INSERT INTO TAXWF (WF001,WF002,WF003,WF004,WF005,WF006,WF007,WF008,WF009,WF010,WF011,WF012,WF013,"
        u"WF014,WF016) VALUES "
        u"('04595257','04595257','7','202502','CD','0001','00000000','00000049',1,'00000001','00000049','D01'"
        u",'1','N',1),"
        u"('04595257','04595257','7','202502','CD','0002','00000000','00000049',1,'00000007','00000007','D01','N','Y',1)"_s);
    // A status row planted for CD shows whether a run touches that track.
    exec(u"INSERT INTO TAXWG (WG001,WG002,WG003,WG004,WG005,WG006,WG009,WG012,WG018) VALUES "
         u"('04595257','04595257','7','202502','CD','0001','00000007','3',1)"_s);
    run(u"edWE005=AB"_s);
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWG WHERE WG005='CD'"_s), QStringList { u"1"_s });
    EXPECT_EQ(column(u"SELECT WF006+WF010+WF011 FROM TAXWF WHERE WF005='CD' ORDER BY WF006"_s),
        (QStringList { u"00010000000100000049"_s, u"00020000000700000007"_s }));

    // over every track the value-added centre keeps its range and gets no status rows
    run(QString());
    // Unlike the run limited to AB, this one removes the planted status row and the skipped row
    // 0002. The range 00000001-00000049 stays as entered.
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWG WHERE WG005='CD'"_s), QStringList { u"0"_s });
    EXPECT_EQ(column(u"SELECT WF006+WF010+WF011 FROM TAXWF WHERE WF005='CD' ORDER BY WF006"_s),
        QStringList { u"00010000000100000049"_s });
}

// A store's bills read with their invoice amounts, the first the literal 0 of a bill
// paid wholly with vouchers: the amounts after it are written as billed.
TEST_F(TAXPB110, BillAmountsAfterAWholeFirstBillKeepTheirFractions)
{
    exec(u"INSERT INTO TAXWE (WE001,WE003,WE004,WE005,WE006,WE007,WE009,WE010) VALUES "
         u"('04595257','7','202502','CD','00000000','00000049',1,1)"_s);
    exec(u"INSERT INTO TAXWF "
         u"(WF001,WF002,WF003,WF004,WF005,WF006,WF007,WF008,WF009,WF012,WF013,WF014,WF016) VALUES "
         u"('04595257','04595257','7','202502','CD','0001','00000000','00000049',1,'D01','N','N',1)"_s);
    // The store's own range over the same numbers; its bills in POSTA take the place of sales
    // slips for this track.
    exec(u"INSERT INTO POSMD (MD001,MD002,MD003,MD004,MD005,MD006,MD007,MD008,MD011) VALUES "
         u"('D01','07','202501','0001','202502','CD','00000000','00000049',1)"_s);
    // number, total, vouchers, re-issued price and its part, tax
    exec(u"INSERT INTO POSTA (STORENO,POSNO,DATE1,TAXNO,TOTAL,PAYBILL,PRICE_O,PRICE_D,TAX,CANCEL,TG259,TG263,"
         u"TG264) VALUES "
         u"('D01','001','20250210','CD00000000',50,50,100,50,0,'N','Y','N','N'),"
         u"('D01','002','20250210','CD00000001',10.5,0,0,0,0.5,'N','Y','N','N'),"
         u"('D01','003','20250210','CD00000002',200,0,200,30.75,1.5,'N','Y','N','N'),"
         u"('D01','004','20250210','CD00000003',-10.5,0,0,0,-0.5,'N','Y','N','N')"_s);
    auto j = run(u"edWE005=CD||chk04=N||chk05=N"_s);
    EXPECT_EQ(j->FErrors, 0) << j->resultText().toStdString();
    // WG017 is WG015 plus the tax in WG016: 10.5 and 0.5 give 11. The third bill counts with its
    // part 30.75 instead of its total 200, so 30.75 and 1.5 give 32.25. The query reads the whole
    // track, so it also shows that nothing is written past 00000003.
    EXPECT_EQ(rows(u"SELECT WG009,WG012,WG015,WG016,WG017 FROM TAXWG WHERE WG005='CD' ORDER BY WG009"_s),
        (QStringList { u"00000000|1|0|0|0"_s, u"00000001|1|10.5|0.5|11"_s, u"00000002|1|30.75|1.5|32.25"_s,
            u"00000003|1|-10.5|-0.5|-11"_s }));
}
