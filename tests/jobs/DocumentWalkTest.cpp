// The walk of a job's documents: a document that ends the rows (EndRows) is the last
// worked, on the whole read and on the forward read alike, and the progress counts it.
#include "jobs/JobFixture.h"

using namespace qntest;

namespace {

class EndsAtB : public JOBT01Job {
public:
    EndsAtB(TdmBase *xDm, bool xForward) : JOBT01Job(xDm) { FReadsForward = xForward; }
    void MakeMainSQL() override
    {
        JOBT01Job::MakeMainSQL();
        qryMain.setSQL(u"SELECT ID FROM $$JOBSRC ORDER BY ID"_s);
    }
    void DoOneBatch() override
    {
        JOBT01Job::DoOneBatch();
        if (id() == u"B")
            EndRows();
    }
};

class DocumentWalkTest : public JobFixture { };

} // namespace

TEST_F(DocumentWalkTest, ADocumentThatEndsTheRowsIsTheLastWorked)
{
    for (const bool forward : { false, true }) {
        SCOPED_TRACE(forward ? "read forward" : "read whole");
        dm->ADOConnection1.execute(u"DELETE FROM JOBDONE"_s);
        EndsAtB j(dm.get(), forward);
        ASSERT_TRUE(j.Prepare());
        int progress = 0;
        j.OnProgress = [&progress](int xDone, int xMax) {
            if (xMax >= 0)
                progress = xDone;
        };
        EXPECT_TRUE(j.Execute()) << j.resultText().toStdString();
        EXPECT_EQ(column(u"SELECT ID FROM JOBDONE ORDER BY ID"_s), (QStringList { u"A"_s, u"B"_s }));
        EXPECT_FALSE(j.calls.contains(u"Before C"_s));
        EXPECT_EQ(j.FCommits, 2);
        EXPECT_EQ(progress, 2);
    }
}
