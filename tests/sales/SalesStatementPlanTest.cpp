// What the sales slip runs for each line typed and posted (the stored checks of
// the item, warehouse, unit, customer item, order line and lending line, the
// stock check) reads no whole table that grows.
#include "SalesLinesFixture.h"

#include "support/StatementPlans.h"

using namespace qntest;

namespace {

class SlipLinePlans : public SalesLinesFixture {
protected:
    StatementRecorder recorder; // made before SetUp opens the databases
};

} // namespace

TEST_F(SlipLinePlans, NoStatementPerLineReadsAWholeTable)
{
    EmbeddedSchema schema;
    struct Case {
        const char *name;
        QList<std::pair<QString, QString>> typed;
    };
    const QList<Case> cases {
        { "an item",
            { { u"TH004"_s, u"A100"_s }, { u"TH007"_s, u"W2"_s }, { u"TH007"_s, u"W1"_s },
                { u"TH009"_s, u"BOX"_s }, { u"TH009"_s, u"PCS"_s }, { u"TH019"_s, u"K-PENCIL"_s },
                { u"TH008"_s, u"2"_s }, { u"TH012"_s, u"95"_s } } },
        { "an order line",
            { { u"TH014"_s, u"2200"_s }, { u"TH015"_s, u"O2"_s }, { u"TH016"_s, u"0001"_s },
                { u"TH008"_s, u"1"_s } } },
        { "a lending line",
            { { u"TH032"_s, u"1301"_s }, { u"TH033"_s, u"L1"_s }, { u"TH034"_s, u"0001"_s } } },
    };
    newSlip({ { 26, u"3"_s } });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        newLine();
        recorder.start();
        EXPECT_TRUE(type(c.typed)) << shown().join(u'|').toStdString();
        EXPECT_TRUE(post()) << shown().join(u'|').toStdString();
        const QStringList statements = recorder.stop();
        EXPECT_FALSE(statements.isEmpty());
        for (const QString &sql : statements)
            EXPECT_EQ(schema.fullScansOfTranslated(sql), QStringList()) << sql.toStdString();
    }
}
