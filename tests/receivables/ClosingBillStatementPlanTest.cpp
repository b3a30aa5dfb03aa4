// What the closing bill runs for each line (the stored checks and loads of the
// line's source document: a sales slip line, a whole slip, a return line, an
// order's prepayment, a repair) reads no whole table that grows.
#include "ClosingBillFixture.h"

#include "support/StatementPlans.h"

using namespace qntest;

namespace {

class ClosingBillPlans : public ClosingBillFixture {
protected:
    StatementRecorder recorder; // made before SetUp opens the databases
};

} // namespace

TEST_F(ClosingBillPlans, NoStatementPerLineReadsAWholeTable)
{
    EmbeddedSchema schema;
    struct Case {
        const char *name;
        QString taxKind, kind;
        QList<std::pair<QString, QString>> typed;
    };
    const QList<Case> cases {
        { "a sales slip line", u"1"_s, u"1"_s,
            { { u"TB005"_s, u"2301"_s }, { u"TB006"_s, u"00000000001"_s }, { u"TB007"_s, u"0001"_s } } },
        { "a whole slip", u"2"_s, u"1"_s, { { u"TB005"_s, u"2301"_s }, { u"TB006"_s, u"00000000005"_s } } },
        { "a return line", u"1"_s, u"2"_s,
            { { u"TB005"_s, u"2401"_s }, { u"TB006"_s, u"00000000001"_s }, { u"TB007"_s, u"0001"_s } } },
        { "an order", u"1"_s, u"6"_s, { { u"TB005"_s, u"2201"_s }, { u"TB006"_s, u"00000000001"_s } } },
        { "a repair", u"2"_s, u"7"_s, { { u"TB005"_s, u"5801"_s }, { u"TB006"_s, u"00000000001"_s } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = newBill(u"61"_s, u"NTD"_s, u"1"_s, c.taxKind);
        TDataSet &d = f->qryDetail;
        recorder.start();
        addLine(*f, c.kind);
        for (const auto &[field, value] : c.typed)
            EXPECT_TRUE(set(d, field, value))
                << field.toStdString() << ' ' << texts().join(u'|').toStdString();
        d.post();
        const QStringList statements = recorder.stop();
        EXPECT_FALSE(statements.isEmpty());
        for (const QString &sql : statements)
            EXPECT_EQ(schema.fullScansOfTranslated(sql), QStringList()) << sql.toStdString();
    }
}
