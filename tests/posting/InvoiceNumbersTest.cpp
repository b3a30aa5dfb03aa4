// The invoice number of a confirmed delivery (TUpdateTAXMB) and its link to the
// closing bill (TUpdateCOPTL), on fixture ranges and deliveries. Each case runs
// in a transaction that is rolled back.
#include "posting/sales/InvoiceNumbers.h"
#include "posting/kit/PostingKit.h"
#include "posting/sales/CustomerUpdaters.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Runs the two invoice updaters directly on fixture rows and compares the tables they leave.
// delivery() builds the joined line an updater takes, and call() runs one update and hands back
// its answer with its messages. TUpdateTAXMB takes the next free number from a range in TAXMB,
// registers it in COPTL as a "23" row and writes it to the delivery in COPTG. TUpdateCOPTL then
// reads the number from COPTG and adds a "61" row for the bill, so numbering has to come before
// linking.
class InvoiceNumbersTest : public PostingKit {
protected:
    QStringList erpTables() const override { return { u"TAXMB"_s, u"COPTL"_s, u"COPTG"_s }; }

    void SetUp() override
    {
        PostingKit::SetUp();
        // SD01 0001 has no number yet; 0002 has one.
        rows(u"COPTG"_s, u"TG001,TG002,TG014,TG016,TG042,FLAG"_s,
            { { u"SD01"_s, u"0001"_s, u""_s, u"2"_s, u"20240301"_s, 1 },
                { u"SD01"_s, u"0002"_s, u"XY12345678"_s, u"2"_s, u"20240301"_s, 1 } });
    }

    // A delivery line as the delivery engine reads it: its header and its type's
    // MQ007 "1", MQ017 and MQ023 "T1".
    static QString delivery(const QString &xCode, const QString &xMQ017 = u"Y"_s)
    {
        // Both values go in with one arg() call, so a "%" in the first is not taken for a place
        // marker. 'T1' is the key a range must carry in MB001 to fit this line, and xMQ017 "N"
        // turns numbering off.
        return u"SELECT TG001,TG002,TG014,TG016,TG042,'1' AS MQ007,'%1' AS MQ017,'T1' AS MQ023 FROM COPTG "
               "WHERE TG002='%2'"_s.arg(xMQ017, xCode);
    }

    // xOther is the confirm date for TUpdateTAXMB, and the confirm date, bill type and bill number
    // for TUpdateCOPTL. Answer and messages are returned apart because an update can answer true
    // and still report something, such as "I+100015".
    template<class Updater>
    std::pair<bool, QStringList> call(
        Updater &xUpdater, const QString &xSql, const QString &xAction, const QVariantList &xOther)
    {
        auto line = source(xSql);
        QVariant msg;
        const bool done = xUpdater.update(*line, xAction, msg, QVariant(xOther), userData());
        return { done, msg.toStringList() };
    }

    // Rows come back as text joined by "|", with a null shown as "~" and an empty string as
    // nothing. FLAG tells whether a range was written: it goes from 5 to 6, and from 999 back to
    // 1.
    static const inline QString kRanges = u"SELECT MB001,MB002,MB005,MB008,FLAG FROM TAXMB ORDER BY 1,2,3"_s;
    static const inline QString kRegister = u"SELECT * FROM COPTL ORDER BY TL001,TL002"_s;
    static const inline QString kDelivery = u"SELECT TG014,TG021,TG038 FROM COPTG WHERE TG002='0001'"_s;
};

// The order must match the list taxRange() returns, as values and columns are paired by position.
const QString kRangeColumns = u"MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008,FLAG"_s;

// A range of kind "2" and MB005 1: key, periods, first, last and last used number.
QVariantList taxRange(const QString &xMB001, const QString &xFrom, const QVariant &xTo, const QString &xFirst,
    const QString &xLast, const QVariant &xUsed, int xFlag = 5, int xMB005 = 1)
{
    return { xMB001, xFrom, xTo, u"2"_s, xMB005, xFirst, xLast, xUsed, xFlag };
}

// Each case confirms one delivery against its own ranges. Messages, delivery, ranges and register
// are all compared, so a number taken in one table but not in another shows up.
TEST_F(InvoiceNumbersTest, NumbersFromTheRanges)
{
    // An invalid QVariant is stored as a null, unlike an empty QString; MB003 and MB008 are tried
    // with both.
    const QVariant null;
    struct Case {
        const char *name;
        QList<QVariantList> ranges;
        QStringList registered; // TL001 of "23" rows there before
        QString confirmDate, documentDate, mq017;
        QString code; // the delivery
        QString msg0; // "" or "I+100015"
        QString number; // TG014|TG021|TG038 after the call
        QStringList ranges_; // MB001|MB002|MB005|MB008|FLAG after the call
    };
    const QString none = u"|~|~"_s; // SD01 0001 without a number
    // The next number is MB008 with its eight digits raised by one: AB00000007 gives AB00000008,
    // or AB00000010 when 8 and 9 are registered. Without an MB008 the search begins at MB006. It
    // ends at MB007, so AB00000049 with AB00000050 registered gives "I+100015" and leaves MB008
    // and FLAG as they were. A range fits when the period lies from MB002 to MB003, both included,
    // and MB001 and MB005 match.
    const QList<Case> cases {
        { "the first number",
            { taxRange(u"T1"_s, u"202401"_s, u"202412"_s, u"AB00000001"_s, u"AB00000050"_s, null) }, {},
            kToday, u"20240301"_s, u"Y"_s, u"0001"_s, QString(), u"AB00000001|20240305|202403"_s,
            { u"T1|202401|1|AB00000001|6"_s } },
        { "the number after MB008",
            { taxRange(
                u"T1"_s, u"202401"_s, u"202412"_s, u"AB00000001"_s, u"AB00000050"_s, u"AB00000007"_s) },
            {}, kToday, u"20240301"_s, u"Y"_s, u"0001"_s, QString(), u"AB00000008|20240305|202403"_s,
            { u"T1|202401|1|AB00000008|6"_s } },
        { "an empty MB008 starts at MB006",
            { taxRange(u"T1"_s, u"202401"_s, u"202412"_s, u"AB00000001"_s, u"AB00000050"_s, u""_s, 999) }, {},
            kToday, u"20240301"_s, u"Y"_s, u"0001"_s, QString(), u"AB00000001|20240305|202403"_s,
            { u"T1|202401|1|AB00000001|1"_s } },
        { "registered numbers are passed over",
            { taxRange(
                u"T1"_s, u"202401"_s, u"202412"_s, u"AB00000001"_s, u"AB00000050"_s, u"AB00000007"_s) },
            { u"AB00000008"_s, u"AB00000009"_s }, kToday, u"20240301"_s, u"Y"_s, u"0001"_s, QString(),
            u"AB00000010|20240305|202403"_s, { u"T1|202401|1|AB00000010|6"_s } },
        { "the last number registered already",
            { taxRange(
                u"T1"_s, u"202401"_s, u"202412"_s, u"AB00000001"_s, u"AB00000050"_s, u"AB00000049"_s) },
            { u"AB00000050"_s }, kToday, u"20240301"_s, u"Y"_s, u"0001"_s, u"I+100015"_s, none,
            { u"T1|202401|1|AB00000049|5"_s } },
        { "a range used up is not selected",
            { taxRange(
                u"T1"_s, u"202401"_s, u"202412"_s, u"AB00000001"_s, u"AB00000050"_s, u"AB00000050"_s) },
            {}, kToday, u"20240301"_s, u"Y"_s, u"0001"_s, u"I+100015"_s, none,
            { u"T1|202401|1|AB00000050|5"_s } },
        { "no eighth digit past 99999999",
            { taxRange(
                u"T1"_s, u"202401"_s, u"202412"_s, u"AB99999990"_s, u"AB99999999"_s, u"AB99999998"_s) },
            { u"AB99999999"_s }, kToday, u"20240301"_s, u"Y"_s, u"0001"_s, u"I+100015"_s, none,
            { u"T1|202401|1|AB99999998|5"_s } },
        { "the last number there is, 99999999",
            { taxRange(
                u"T1"_s, u"202401"_s, u"202412"_s, u"AB99999990"_s, u"AB99999999"_s, u"AB99999998"_s) },
            {}, kToday, u"20240301"_s, u"Y"_s, u"0001"_s, QString(), u"AB99999999|20240305|202403"_s,
            { u"T1|202401|1|AB99999999|6"_s } },
        { "a range that starts in the confirm month",
            { taxRange(u"T1"_s, u"202403"_s, u"202403"_s, u"AB00000001"_s, u"AB00000050"_s, null) }, {},
            kToday, u"20240301"_s, u"Y"_s, u"0001"_s, QString(), u"AB00000001|20240305|202403"_s,
            { u"T1|202403|1|AB00000001|6"_s } },
        { "an empty or null MB003 serves later periods",
            { taxRange(u"T1"_s, u"202301"_s, u""_s, u"AB00000001"_s, u"AB00000050"_s, null),
                taxRange(u"T1"_s, u"202302"_s, null, u"CD00000001"_s, u"CD00000050"_s, null) },
            {}, kToday, u"20240301"_s, u"Y"_s, u"0001"_s, QString(), u"AB00000001|20240305|202403"_s,
            { u"T1|202301|1|AB00000001|6"_s, u"T1|202302|1|~|5"_s } },
        { "two matching ranges: the lower key",
            { taxRange(u"T1"_s, u"202403"_s, u"202412"_s, u"EF00000001"_s, u"EF00000050"_s, null),
                taxRange(u"T1"_s, u"202402"_s, u"202412"_s, u"CD00000001"_s, u"CD00000050"_s, null) },
            {}, kToday, u"20240301"_s, u"Y"_s, u"0001"_s, QString(), u"CD00000001|20240305|202403"_s,
            { u"T1|202402|1|CD00000001|6"_s, u"T1|202403|1|~|5"_s } },
        { "ranges of another period, type key or MB005",
            { taxRange(u"T1"_s, u"202404"_s, u"202412"_s, u"AB00000001"_s, u"AB00000050"_s, null),
                taxRange(u"T1"_s, u"202401"_s, u"202402"_s, u"AB00000001"_s, u"AB00000050"_s, null),
                taxRange(u"T2"_s, u"202401"_s, u"202412"_s, u"AB00000001"_s, u"AB00000050"_s, null),
                taxRange(u"T1"_s, u"202401"_s, u"202412"_s, u"AB00000001"_s, u"AB00000050"_s, null, 5, 2) },
            {}, kToday, u"20240301"_s, u"Y"_s, u"0001"_s, u"I+100015"_s, none,
            { u"T1|202401|1|~|5"_s, u"T1|202401|2|~|5"_s, u"T1|202404|1|~|5"_s, u"T2|202401|1|~|5"_s } },
        { "a delivery dated after the confirm date: its own period",
            { taxRange(u"T1"_s, u"202401"_s, u"202412"_s, u"AB00000001"_s, u"AB00000050"_s, null) }, {},
            kToday, u"20240410"_s, u"Y"_s, u"0001"_s, QString(), u"AB00000001|20240305|202404"_s,
            { u"T1|202401|1|AB00000001|6"_s } },
        { "the confirm date's period, not today's",
            { taxRange(u"T1"_s, u"202401"_s, u"202412"_s, u"AB00000001"_s, u"AB00000050"_s, null) }, {},
            u"20240520"_s, u"20240520"_s, u"Y"_s, u"0001"_s, QString(), u"AB00000001|20240520|202405"_s,
            { u"T1|202401|1|AB00000001|6"_s } },
        { "a delivery with a number keeps it",
            { taxRange(u"T1"_s, u"202401"_s, u"202412"_s, u"AB00000001"_s, u"AB00000050"_s, null) }, {},
            kToday, u"20240301"_s, u"Y"_s, u"0002"_s, QString(), none, { u"T1|202401|1|~|5"_s } },
        { "a type not numbered on confirm",
            { taxRange(u"T1"_s, u"202401"_s, u"202412"_s, u"AB00000001"_s, u"AB00000050"_s, null) }, {},
            kToday, u"20240301"_s, u"N"_s, u"0001"_s, QString(), none, { u"T1|202401|1|~|5"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rolling back gives each case the deliveries of SetUp() again, without ranges or
        // registered numbers of the case before.
        rolledBack({ u"TAXMB"_s, u"COPTL"_s, u"COPTG"_s }, [&] {
            rows(u"TAXMB"_s, kRangeColumns, c.ranges);
            for (const QString &number : c.registered)
                rows(u"COPTL"_s, u"TL001,TL002,TL003,TL004"_s, { { number, u"23"_s, u"SD09"_s, u"0009"_s } });
            // A document date after the confirm date decides the period in TG038: confirmed on
            // 20240305, a delivery of 20240410 gets 202404, while TG021 still holds 20240305.
            dm->ADOConnection1.execute(u"UPDATE COPTG SET TG042='%1'"_s.arg(c.documentDate));
            TUpdateTAXMB updater(u"TXNCOPI08"_s, dm->ADOConnection1, dm.get());
            const auto [done, msg] = call(updater, delivery(c.code, c.mq017), u"A"_s, { c.confirmDate });
            // True even when no range has a number left: that is reported in the first message and
            // not as a failure, so AlertFile stays empty too.
            EXPECT_TRUE(done);
            // The third message carries the number the line had when it was read, not the one just
            // given: 0001 yields " 23" even after it got a number, 0002 yields "XY12345678 23".
            const QString held = c.code == u"0002"_s ? u"XY12345678"_s : QString();
            EXPECT_EQ(msg, (QStringList { c.msg0, u"TAXMB"_s, held + u" 23"_s }));
            EXPECT_EQ(row(kDelivery), c.number);
            EXPECT_EQ(rowList(kRanges), c.ranges_);
            // "AB00000001|20240305|202403" gives AB00000001, while "|~|~" gives an empty string,
            // for which no new register row is expected.
            const QString number = c.number.section(u'|', 0, 0);
            QStringList expected;
            for (const QString &n : c.registered)
                expected << n + u"|23|SD09|0009|~|~|~|~|~|~|~"_s;
            // CREATE_DATE does not follow the confirm date: the case confirmed on 20240520 expects
            // 20240305 here as well.
            if (!number.isEmpty())
                expected << number + u"|23|SD01|0001|COMP|U1|G1|20240305|~|~|1"_s;
            expected.sort();
            EXPECT_EQ(rowList(u"SELECT TL001,TL002,TL003,TL004,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,"
                              "MODIFIER,MODI_DATE,FLAG FROM COPTL ORDER BY TL001"_s),
                expected);
            EXPECT_TRUE(updater.AlertFile.isEmpty());
        });
    }
}

// A registered number fails only its own insert: the next number, the range and
// the delivery commit with the transaction.
TEST_F(InvoiceNumbersTest, ARegisteredNumberLeavesTheTransactionOpen)
{
    // The range stands at 7, so 8 is tried first and collides with the row of SD09 0009 below; 9
    // is the number that must be given.
    rows(u"TAXMB"_s, kRangeColumns,
        { taxRange(u"T1"_s, u"202401"_s, u"202412"_s, u"AB00000001"_s, u"AB00000050"_s, u"AB00000007"_s) });
    rows(u"COPTL"_s, u"TL001,TL002,TL003,TL004"_s, { { u"AB00000008"_s, u"23"_s, u"SD09"_s, u"0009"_s } });
    {
        // Committed instead of run in rolledBack(), because the test is about what survives the
        // commit. Had the refused insert ended the transaction or left a nested one open, the
        // level would not be 1.
        plat::db::Transaction transaction(dm->ADOConnection1);
        TUpdateTAXMB updater(u"TXNCOPI08"_s, dm->ADOConnection1, dm.get());
        EXPECT_TRUE(call(updater, delivery(u"0001"_s), u"A"_s, { kToday }).first);
        EXPECT_EQ(dm->ADOConnection1.transactionLevel(), 1);
        transaction.commit();
    }
    EXPECT_EQ(row(kDelivery), u"AB00000009|20240305|202403"_s);
    EXPECT_EQ(rowList(kRanges), QStringList { u"T1|202401|1|AB00000009|6"_s });
    EXPECT_EQ(rowList(u"SELECT TL001,TL003,TL004 FROM COPTL ORDER BY TL001"_s),
        (QStringList { u"AB00000008|SD09|0009"_s, u"AB00000009|SD01|0001"_s }));
}

// Any failure other than a registered number answers false: the caller rolls
// the step back rather than walking through the range.
TEST_F(InvoiceNumbersTest, FailuresAnswerFalse)
{
    struct Case {
        const char *name;
        QVariant used; // MB008
        QString fault; // table whose inserts fail from this case on
        QString alert;
        QString range; // MB008|FLAG
    };
    // The part after the two letters is read as an integer, hence '0000x007' in the alert.
    // AA0000x007 also sorts below the last number AB00000050, whereas AB0000x007 would sort above
    // it. In the second case MB008 is null, so the number can be formed and it is the register
    // insert that fails.
    const QList<Case> cases {
        { "a last number that is no number", u"AA0000x007"_s, QString(),
            u"TRANSMANAGERS-TXNCOPI08:TAXMB LINE[191] '0000x007' is not a valid integer value\r"_s,
            u"AA0000x007|5"_s },
        { "the register refuses for another reason", QVariant(), u"COPTL"_s,
            u"TRANSMANAGERS-TXNCOPI08:TAXMB LINE[191] register locked\r"_s, u"~|5"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The loop does not take the fault back, so a case without one has to come before a case
        // with one. It hits COPTL alone, and the range below can still be inserted.
        if (!c.fault.isEmpty())
            failWrites(c.fault, u"INSERT"_s, u"1=1"_s, u"register locked"_s);
        rolledBack({ u"TAXMB"_s, u"COPTL"_s, u"COPTG"_s }, [&] {
            rows(u"TAXMB"_s, kRangeColumns,
                { taxRange(u"T1"_s, u"202401"_s, u"202412"_s, u"AB00000001"_s, u"AB00000050"_s, c.used) });
            TUpdateTAXMB updater(u"TXNCOPI08"_s, dm->ADOConnection1, dm.get());
            const auto [done, msg] = call(updater, delivery(u"0001"_s), u"A"_s, { kToday });
            EXPECT_FALSE(done);
            EXPECT_EQ(updater.AlertFile, c.alert);
            EXPECT_TRUE(c.alert.endsWith(msg.value(0) + u'\r')) << msg.value(0).toStdString();
            // Nothing was written, so nothing of the range is used up.
            EXPECT_EQ(value(u"SELECT COUNT(*) FROM COPTL"_s), u"0"_s);
            EXPECT_EQ(row(u"SELECT MB008,FLAG FROM TAXMB"_s), c.range);
            EXPECT_EQ(row(kDelivery), u"|~|~"_s);
        });
    }
}

// A number may stand in the register twice, as "23" for its delivery and as "61" for its bill, but
// the "61" row stays with the first bill that took it.
TEST_F(InvoiceNumbersTest, TheNumberIsLinkedToItsBillOnce)
{
    // Inserted outside rolledBack(), so each block of the test starts with this link. Its FLAG 3
    // and null creator columns would give away an update that wrote over it.
    rows(u"COPTL"_s, u"TL001,TL002,TL003,TL004,FLAG"_s,
        { { u"XY12345678"_s, u"61"_s, u"AR09"_s, u"0009"_s, 3 } });
    const QString links = u"SELECT TL001,TL002,TL003,TL004,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG FROM "
                          "COPTL ORDER BY TL001,TL002"_s;
    const QString kept = u"XY12345678|61|AR09|0009|~|~|~|~|3"_s;
    struct Case {
        const char *name;
        QString code, action, number; // number: what COPTG holds for SD01 0001 then
        QString msg2;
        QStringList expected;
    };
    // XY12345670 has its "23" row already and gets a "61" row for AR01 0000000001 beside it.
    // XY12345678 keeps the bill AR09 0009, and the answer is still true. Action "B" neither adds
    // nor removes a row.
    const QList<Case> cases {
        { "a new link", u"TXNCOPI08"_s, u"A"_s, u"AB00000001"_s, u"AB00000001 61"_s,
            { u"AB00000001|61|AR01|0000000001|COMP|U1|G1|20240305|1"_s, kept } },
        { "beside the number's own row", u"TXNCOPI08"_s, u"A"_s, u"XY12345670"_s, u"XY12345670 61"_s,
            { u"XY12345670|23|SD01|0001|~|~|~|~|~"_s,
                u"XY12345670|61|AR01|0000000001|COMP|U1|G1|20240305|1"_s, kept } },
        { "a number linked already keeps its first bill", u"TXNCOPI08"_s, u"A"_s, u"XY12345678"_s,
            u"XY12345678 61"_s, { kept } },
        { "un-confirming keeps the link", u"TXNCOPI08"_s, u"B"_s, u"XY12345678"_s, u"XY12345678 61"_s,
            { kept } },
        { "no number, no link", u"TXNCOPI08"_s, u"A"_s, QString(), u" 61"_s, { kept } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"COPTL"_s, u"COPTG"_s }, [&] {
            if (c.number == u"XY12345670"_s)
                rows(u"COPTL"_s, u"TL001,TL002,TL003,TL004"_s,
                    { { c.number, u"23"_s, u"SD01"_s, u"0001"_s } });
            // The number is read from the delivery as it is now, not from the line.
            dm->ADOConnection1.execute(u"UPDATE COPTG SET TG014='%1' WHERE TG002='0001'"_s.arg(c.number));
            TUpdateCOPTL updater(c.code, dm->ADOConnection1, dm.get());
            // TG014 is selected as an empty string, so an updater that took the number from the
            // line would find none and write no link.
            const auto [done, msg]
                = call(updater, u"SELECT TG001,TG002,'' AS TG014 FROM COPTG WHERE TG002='0001'"_s, c.action,
                    { kToday, u"AR01"_s, u"0000000001"_s });
            EXPECT_TRUE(done);
            EXPECT_EQ(msg, (QStringList { QString(), u"COPTL"_s, c.msg2 }));
            EXPECT_EQ(rowList(links), c.expected);
        });
    }

    // The delivery's number, then its bill: a "23" and a "61" row.
    rolledBack({ u"TAXMB"_s, u"COPTL"_s, u"COPTG"_s }, [&] {
        rows(u"TAXMB"_s, kRangeColumns,
            { taxRange(u"T1"_s, u"202401"_s, u"202412"_s, u"AB00000001"_s, u"AB00000050"_s, QVariant()) });
        TUpdateTAXMB numbers(u"TXNCOPI08"_s, dm->ADOConnection1, dm.get());
        TUpdateCOPTL links(u"TXNCOPI08"_s, dm->ADOConnection1, dm.get());
        // The link reads TG014 from COPTG. In the other order the delivery would have no number
        // yet, and no "61" row would be written.
        EXPECT_TRUE(call(numbers, delivery(u"0001"_s), u"A"_s, { kToday }).first);
        EXPECT_TRUE(call(links, delivery(u"0001"_s), u"A"_s, { kToday, u"AR01"_s, u"0000000001"_s }).first);
        EXPECT_EQ(
            rowList(u"SELECT TL001,TL002,TL003,TL004 FROM COPTL WHERE TL001 LIKE 'AB%' ORDER BY TL002"_s),
            (QStringList { u"AB00000001|23|SD01|0001"_s, u"AB00000001|61|AR01|0000000001"_s }));
    });

    // A code not served writes nothing; a failed insert answers false.
    rawSql(u"UPDATE COPTG SET TG014='AB00000001' WHERE TG002='0001'"_s);
    // The delivery holds AB00000001 by now, so if no row appears it is because of the code and not
    // because of an empty number. Such a call still answers true.
    rolledBack({ u"COPTL"_s }, [&] {
        for (const QString &code : { u"TXNCOPI06"_s, u"TXNACRI02"_s }) {
            TUpdateCOPTL updater(code, dm->ADOConnection1, dm.get());
            EXPECT_TRUE(call(updater, delivery(u"0001"_s), u"A"_s, { kToday, u"AR01"_s, u"1"_s }).first);
        }
        EXPECT_EQ(rowList(links), QStringList { kept });
    });
    failWrites(u"COPTL"_s, u"INSERT"_s, u"1=1"_s, u"register locked"_s);
    rolledBack({ u"COPTL"_s }, [&] {
        // A lower-case code is served too, since the insert is tried and refused; the alert
        // repeats the code as it was given.
        TUpdateCOPTL updater(u"txncopi08"_s, dm->ADOConnection1, dm.get());
        const auto [done, msg] = call(updater, delivery(u"0001"_s), u"A"_s, { kToday, u"AR01"_s, u"1"_s });
        EXPECT_FALSE(done);
        EXPECT_EQ(msg.value(0), u"register locked"_s);
        EXPECT_EQ(updater.AlertFile, u"TRANSMANAGERS-txncopi08:COPTL LINE[114] register locked\r"_s);
    });
}

} // namespace
} // namespace qntest
