// The uploads over many documents: what a run holds grows by a few tens of bytes a
// document (its result line), not by each document's row or a laid-out line.
#include "mig/MigFixture.h"

#include "upload/TAXPB88Job.h"
#include "upload/TAXPB97Job.h"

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
                         u"CREATE TEMP TABLE H AS SELECT * FROM COPTH WHERE TH001='%2' AND TH002='%3';"_s
                             .arg(xTrack, xType, xNumber);
        for (int i = 1; i <= xCount; ++i) {
            const QString number = u"9"_s + QString::number(i).rightJustified(10, u'0');
            script += u"UPDATE G SET TG002='%1',TG014='%2'; INSERT INTO COPTG SELECT * FROM G;"
                      u"UPDATE H SET TH002='%1'; INSERT INTO COPTH SELECT * FROM H;"_s.arg(
                          number, xTrack + QString::number(i).rightJustified(8, u'0'));
        }
        rawSql(script);
    }
    // The most the heap grew by while the job ran (sampled as each document begins), a document.
    template<class T> double growthPerDocument(const QString &xOptions, int xDocuments)
    {
        const auto heap = [] {
            const struct mallinfo2 info = mallinfo2();
            return qint64(info.uordblks + info.hblkhd);
        };
        auto j = job<T>(xOptions);
        const qint64 before = heap();
        qint64 most = 0;
        j->OnIdle = [&] { most = std::max(most, heap() - before); };
        j->Execute();
        EXPECT_GE(j->FCommits, xDocuments) << j->resultText().left(3000).toStdString();
        return double(most) / xDocuments;
    }
};

} // namespace

TEST_F(UploadMemoryTest, TheB2CUploadHoldsAFewTensOfBytesADocument)
{
    grant({ u"TAXPB97"_s });
    loadFixture(u"tests/upload/C0401Sales.SQL"_s);
    constexpr int kDocuments = 1500;
    copies(u"2302"_s, u"20240115001"_s, u"AE"_s, kDocuments);
    const double perDocument = growthPerDocument<TAXPB97Job>(kJanuaryDates, kDocuments);
    EXPECT_LT(perDocument, 160) << perDocument << " bytes a document";
}

TEST_F(UploadMemoryTest, TheInvoiceUploadHoldsAFewTensOfBytesADocument)
{
    constexpr int kDocuments = 1500;
    copies(u"2301"_s, u"20240110001"_s, u"AF"_s, kDocuments);
    const double perDocument = growthPerDocument<TAXPB88Job>(kJanuaryDates, kDocuments);
    EXPECT_LT(perDocument, 160) << perDocument << " bytes a document";
}
