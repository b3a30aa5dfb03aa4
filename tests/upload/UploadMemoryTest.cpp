// The uploads over many documents: a run holds a chunk of its selection at a time,
// and what it holds grows by some tens of bytes a document (its result line).
#include "mig/MigFixture.h"

#include "upload/TAXPB88Job.h"
#include "upload/TAXPB97Job.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <malloc.h>

using namespace qntest;

namespace {

class UploadMemoryTest : public MigFixture {
protected:
    // xCount copies of the slip xType-xNumber and its lines, invoices xTrack + 8 digits
    // in a track of their own.
    void copies(const QString &xType, const QString &xNumber, const QString &xTrack, int xCount)
    {
        QString script = u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007) VALUES "
                         u"('C01','202401','202402','7',9,'%1'||'00000000','%1'||'99999999');"
                         u"CREATE TEMP TABLE G AS SELECT * FROM COPTG WHERE TG001='%2' AND TG002='%3';"
                         u"CREATE TEMP TABLE H AS SELECT * FROM COPTH WHERE TH001='%2' AND TH002='%3';"_s.arg(
                             xTrack, xType, xNumber);
        for (int i = 1; i <= xCount; ++i) {
            const QString number = u"9"_s + QString::number(i).rightJustified(10, u'0');
            script += u"UPDATE G SET TG002='%1',TG014='%2'; INSERT INTO COPTG SELECT * FROM G;"
                      u"UPDATE H SET TH002='%1'; INSERT INTO COPTH SELECT * FROM H;"_s.arg(
                          number, xTrack + QString::number(i).rightJustified(8, u'0'));
        }
        rawSql(script);
    }
    // The job's run over xDocuments documents: each document begins with at most a
    // chunk of the selection held, and what the heap grows by from the first
    // document's end (its message's schema and the like, read once) to the run's
    // most, a document.
    template<class T> double growthPerDocument(const QString &xOptions, int xDocuments)
    {
        const auto heap = [] {
            const struct mallinfo2 info = mallinfo2();
            return qint64(info.uordblks + info.hblkhd);
        };
        // The run's page caches full before it starts (the company database's, and the
        // temporary database's a forward read copies through): what SQLite keeps of the
        // pages a run reads stays the same size through it.
        rawSql(
            "CREATE TABLE IF NOT EXISTS BIGROWS (ID INTEGER PRIMARY KEY, DATA TEXT); WITH RECURSIVE n(i) AS "
            "(SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<4000) INSERT INTO BIGROWS SELECT i, "
            "hex(randomblob(1000)) FROM n");
        auto j = job<T>(xOptions);
        j->BatchConnect.setReadingOnce(true);
        const auto normal = qScopeGuard([&] { j->BatchConnect.setReadingOnce(false); });
        EXPECT_TRUE(j->PrepareSQL(&j->qryTemp, u"SELECT ID, DATA FROM BIGROWS"_s));
        EXPECT_TRUE(j->RunSQLInChunks(
            &j->qryTemp, QVariantList {}, 256, [] { return true; }, true));
        int documents = 0, mostHeld = 0;
        qint64 afterFirst = -1, most = 0;
        j->OnIdle = [&] {
            mostHeld = std::max(mostHeld, j->qryMain.recordCount());
            if (++documents == 2)
                afterFirst = heap();
            if (afterFirst >= 0)
                most = std::max(most, heap() - afterFirst);
        };
        j->Execute();
        EXPECT_GE(j->FCommits, xDocuments) << j->resultText().left(3000).toStdString();
        EXPECT_LE(mostHeld, 256);
        return double(most) / (xDocuments - 1);
    }
};

} // namespace

TEST_F(UploadMemoryTest, TheB2CUploadHoldsAFewTensOfBytesADocument)
{
    grant({ u"TAXPB97"_s });
    loadFixture(u"tests/upload/C0401Sales.SQL"_s);
    constexpr int kDocuments = 600;
    copies(u"2302"_s, u"20240115001"_s, u"AE"_s, kDocuments);
    const double perDocument = growthPerDocument<TAXPB97Job>(kJanuaryDates, kDocuments);
    EXPECT_LT(perDocument, 400) << perDocument << " bytes a document";
}

TEST_F(UploadMemoryTest, TheInvoiceUploadHoldsAFewTensOfBytesADocument)
{
    constexpr int kDocuments = 600;
    copies(u"2301"_s, u"20240110001"_s, u"AF"_s, kDocuments);
    const double perDocument = growthPerDocument<TAXPB88Job>(kJanuaryDates, kDocuments);
    EXPECT_LT(perDocument, 400) << perDocument << " bytes a document";
}

// A document that ends the run (its file cannot be placed: a folder holds its name)
// ends it in whichever chunk it lies: no document after it is worked, in its chunk
// or a later one.
TEST_F(UploadMemoryTest, ADocumentThatEndsTheRunEndsItsLaterChunksToo)
{
    copies(u"2301"_s, u"20240110001"_s, u"AF"_s, 300);
    ASSERT_TRUE(QDir().mkpath(outDir + u"/A0401-AF00000005-202401.XML"_s));
    const auto j = run<TAXPB88Job>(kJanuaryDates);
    EXPECT_EQ(j->resultText().count(u"XXX-無法儲存XML檔"_s), 1) << j->resultText().left(3000).toStdString();
    EXPECT_EQ(QDir(outDir).entryList({ u"A0401-AF*"_s }, QDir::Files).size(), 4);
    EXPECT_EQ(
        column(u"SELECT COUNT(*) FROM COPTG WHERE TG014 LIKE 'AF%' AND TG259='Y'"_s), QStringList { u"4"_s });
}
