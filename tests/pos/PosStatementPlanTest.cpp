// What the cashier runs for every scanned item reads no whole table that grows:
// the item lookup answers each of its codes through an index of INVMB, so an
// item costs the same with ten items in the master and with twenty thousand.
#include "PosCashier.h"

#include "pos/ItemLookup.h"
#include "support/StatementPlans.h"

using namespace qntest;

namespace {

// The cashier with its own package and tax kind check (the fixture's form answers it without SQL).
class PlannedPOS : public CashierPOS {
public:
    using CashierPOS::CashierPOS;
    bool CheckTA056TA057() override { return TfrmPOSZI01::CheckTA056TA057(); }
};

class PosStatementPlans : public CashierFixture {
protected:
    std::unique_ptr<PlannedPOS> plannedCashier()
    {
        auto f = std::make_unique<PlannedPOS>(nullptr, dm.get());
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->PRID = u"POSPI12"_s;
        f->FormCreate();
        f->FormShow();
        return f;
    }
    StatementRecorder recorder; // made before SetUp opens the databases
};

} // namespace

TEST(PosItemLookupPlan, EachCodeOfTheLookupHasAnIndex)
{
    EmbeddedSchema schema;
    const QStringList plan = schema.plan(PosProductSQL());
    for (const QString &step :
        { u"MULTI-INDEX OR"_s, u"SEARCH DEMO.INVMB USING INDEX IX_INVMB_MB013 (MB013=?)"_s,
            u"SEARCH DEMO.INVMB USING INDEX IX_INVMB_MB080 (MB080=?)"_s,
            u"SEARCH DEMO.INVMB USING INDEX sqlite_autoindex_INVMB_1 (MB001=?)"_s,
            u"SEARCH DEMO.INVMC USING INDEX sqlite_autoindex_INVMC_1 (MC001=? AND MC002=?) LEFT-JOIN"_s })
        EXPECT_TRUE(plan.contains(step))
            << step.toStdString() << " not in " << plan.join(u" | ").toStdString();
    EXPECT_EQ(schema.fullScans(PosProductSQL()), QStringList());
}

TEST_F(PosStatementPlans, NoStatementPerScannedItemReadsAWholeTable)
{
    EmbeddedSchema schema;
    item(u"P3"_s, u"餅乾"_s, u"4710003"_s, 30);
    exec(u"INSERT INTO INVMF (MF001,MF002,MF004,MF005,MF006,MF007,MF008,MF010,MF011,MF013,MF014) VALUES "
         u"('P2','L-1','D1','L-1','0001','S01',1,5,'N','20260401',5)"_s);
    // RW_POS also reads the lot of each line
    for (const QString &customer : { u"QN"_s, u"RW_POS"_s }) {
        SCOPED_TRACE(customer.toStdString());
        glb.glb.CustomID = customer;
        auto f = plannedCashier();
        scan(*f, u"4710001"_s);
        recorder.start();
        for (const QString &code : { u"4710002"_s, u"4710003"_s }) {
            f->qryHand1.post();
            scan(*f, code);
        }
        const QStringList statements = recorder.stop();
        EXPECT_EQ(f->qryHand1.recordCount(), 3) << texts().join(u'|').toStdString();
        EXPECT_FALSE(statements.filter(u"MB080"_s).isEmpty()) << "the item lookup ran";
        for (const QString &sql : statements)
            EXPECT_EQ(schema.fullScansOfTranslated(sql), QStringList()) << sql.toStdString();
        f->qryHand1.cancel();
        f->qryMaster.cancel();
    }
}
