// The statements of the Turnkey data and log queries over the seeded stored
// queries, run on a company database with staged messages and Turnkey's logs.
#include "exchange/TurnkeyQueryFixture.h"

#include "exchange/TurnkeyQueries.h"

using namespace qntest;
using namespace TurnkeyQueries;

namespace {

// Checks how the conditions set for a Turnkey query become SQL text, and which staged rows that
// text then finds. A test fills a conditions struct, stored() reads the select and its base
// condition from OpenWin, DataWhere or LogWhere adds to that base, and PlaceWhere puts the result
// into the select. Some tests compare just the added text, character for character; others run the
// finished statement and compare rows with those the fixture inserted. Statements run on the
// shared dm->Query1, which has to be closed after its rows are read and before the next statement.
class TurnkeyQueries : public TurnkeyQueryFixture {
protected:
    // The data query's statement of the conditions (the test fails on a refusal).
    QString dataStatement(const TurnkeyDataConditions &c, QString *appended = nullptr)
    {
        const auto [select, base] = stored(u"TAXPQ80"_s, DataItem(c.kind));
        QString where = base;
        TurnkeyRefusal refusal;
        // A refusal is recorded as a failure but does not end the test, so a statement still comes
        // back.
        EXPECT_TRUE(DataWhere(c, where, refusal)) << refusal.message.toStdString();
        // Cutting by length works only while DataWhere leaves the stored condition at the front
        // and adds behind it.
        if (appended)
            *appended = where.mid(base.size());
        return PlaceWhere(select, where);
    }
    QString logStatement(const TurnkeyLogConditions &c, QString *appended = nullptr)
    {
        // The two logs have separate stored queries under TAXPQ81: V02 for the message log, V01
        // for the event log.
        const auto [select, base] = stored(u"TAXPQ81"_s, c.messageLog ? u"V02"_s : u"V01"_s);
        QString where = base;
        TurnkeyRefusal refusal;
        EXPECT_TRUE(LogWhere(c, where, refusal)) << refusal.message.toStdString();
        if (appended)
            *appended = where.mid(base.size());
        return PlaceWhere(select, where);
    }
};

TurnkeyDataConditions kind(int xKind)
{
    TurnkeyDataConditions c;
    c.kind = xKind;
    return c;
}

TurnkeyLogConditions messageLog(int xKind = 0)
{
    TurnkeyLogConditions c;
    c.messageLog = true;
    c.kind = xKind;
    // LogWhere refuses a log query without dates, so a range is filled in here. It spans January
    // 2025, which holds the time stamps of all staged messages and events.
    c.date = { u"20250101"_s, u"20250131"_s };
    return c;
}

} // namespace

TEST_F(TurnkeyQueries, EverySeededQueryAndLookupRuns)
{
    TADOQuery rows;
    rows.connection = &dm->SysConnection;
    rows.setSQL(u"SELECT MainTable,ITEM,SQLSelect,SQLWhere FROM OpenWin ORDER BY MainTable,ITEM"_s);
    rows.open();
    int count = 0;
    for (rows.first(); !rows.eof(); rows.next(), ++count) {
        const QString name
            = rows.fieldByName(u"MainTable"_s).asString() + u'/' + rows.fieldByName(u"ITEM"_s).asString();
        const QString select = rows.fieldByName(u"SQLSelect"_s).asString();
        const QString where = rows.fieldByName(u"SQLWhere"_s).asString();
        SCOPED_TRACE(name.toStdString());
        // The lists carry the marker of their conditions.
        if (!where.isEmpty()) {
            // The carriage return in the search text means the marker has to begin its own line,
            // and exactly one such line may exist.
            EXPECT_EQ(select.count(u"\r/*WHERE*/"_s), 1);
        }
        // A query gets its condition on its marker line, a lookup keeps its own.
        const QString sql = where.isEmpty() ? select : PlaceWhere(select, where);
        // Every statement gets the same two values, the SEQNO and SUBSEQNO of the first staged log
        // message.
        EXPECT_TRUE(dm->JustDoSQL(&dm->Query1, sql, QVariantList { u"S1"_s, u"1"_s }, 0, false, false))
            << texts().join(u'|').toStdString();
        dm->Query1.close();
    }
    // The sum, 41, has to follow the seed script when a query or lookup is added or removed. It
    // also makes the test fail when OpenWin is empty and the loop never ran.
    EXPECT_EQ(count, 31 + 4 + 6);
}

TEST_F(TurnkeyQueries, EveryMessageTypeQueryTakesEveryCondition)
{
    // One filled struct serves all kinds, and only the kind changes per pass. The rows are not
    // looked at: the point is that the database accepts the SQL of each kind with everything set.
    TurnkeyDataConditions c;
    c.batch = u"B1"_s;
    c.period = { u"202501"_s, u"202501"_s };
    c.number = { u"AA00000001"_s, u"AA00000009"_s };
    c.invoiceDate = { u"20250101"_s, u"20250131"_s };
    c.numbers = { u"AA00000001"_s };
    c.sellers = { u"87654321"_s };
    c.buyers = { u"12345678"_s };
    c.statuses = { u"C"_s };
    c.createDate = { u"20250101"_s, u"20250131"_s };
    c.notConfirm = true;
    c.status = u"C:確認"_s;
    c.direction = u"1:傳送"_s;
    for (int n = 0; n < kKinds; ++n) {
        SCOPED_TRACE(n);
        c.kind = n;
        const QString sql = dataStatement(c);
        EXPECT_TRUE(dm->JustDoSQL(&dm->Query1, sql, QVariantList {}, 0, false, false))
            << sql.toStdString() << texts().join(u'|').toStdString();
        dm->Query1.close();
    }
}

TEST_F(TurnkeyQueries, DataConditionsOfEachKindOfEntry)
{
    TurnkeyDataConditions all = kind(1);
    // The ends are the wrong way round, and the expected text has 20250101 as the lower and
    // 20250102 as the upper bound: a range with both ends filled is put in order.
    all.createDate = { u"20250102"_s, u"20250101"_s };
    all.batch = u"B1"_s;
    all.number = { u"AA1"_s, u"AA2"_s };
    all.numbers = { u"AA1"_s, u"AA3"_s };
    // An empty start with a filled end is allowed and leaves only the upper bound,
    // WC003<=N'202501'. The reverse is refused, as RangesRefuseAFromWithoutATo shows.
    all.period = { QString(), u"202501"_s };
    all.invoiceDate = { u"20250101"_s, u"20250131"_s };
    all.sellers = { u"87654321"_s };
    all.buyers = { u"12345678"_s };
    // This list leaves no text for kind 1; it is used for kind 0, as statusAll shows.
    all.statuses = { u"C"_s };
    TurnkeyDataConditions received = kind(16);
    received.direction = u"2:接收"_s;
    TurnkeyDataConditions sent = kind(3);
    sent.direction = u"1:傳送"_s;
    sent.notConfirm = true;
    TurnkeyDataConditions statusOne = kind(2);
    statusOne.statuses = { u"C"_s, u"E"_s };
    // Only the part before the colon reaches the SQL, so this gives WC084='E'. The single status
    // applies to kind 2 although the list above it is dropped.
    statusOne.status = u"E:錯誤"_s;
    TurnkeyDataConditions statusAll = kind(0);
    statusAll.statuses = { u"C"_s, u"E"_s };
    statusAll.status = u"Agree:同意接收"_s;
    TurnkeyDataConditions blankAll = kind(0);
    // With nothing before the colon the condition compares with an empty string; it is not left
    // out as an unset status would be.
    blankAll.status = u":空白沒回寫"_s;
    TurnkeyDataConditions blankOne = kind(7);
    blankOne.status = u":空白沒回寫"_s;
    TurnkeyDataConditions summary = all;
    // Of everything set in all, kind 24 keeps just the invoice date, compared with WP002. Kind 25
    // does the same with WR002.
    summary.kind = 24;
    TurnkeyDataConditions counts = all;
    counts.kind = 25;
    TurnkeyDataConditions countsBare = kind(25);
    countsBare.status = u"C:確認"_s;
    countsBare.direction = u"1:傳送"_s;

    // The texts are compared exactly, including the doubled and trailing spaces some conditions
    // bring with them.
    const QList<std::pair<TurnkeyDataConditions, QString>> cases {
        { all,
            u" AND (TAXWC.CREATE_DATE>=N'20250101' AND TAXWC.CREATE_DATE<=N'20250102') AND (WC067 = N'B1')  "
            u"AND "
            u"(WC001>=N'AA1' AND WC001<=N'AA2') AND WC001 IN (N'AA1',N'AA3') AND (WC003<=N'202501') AND "
            u"(WC004>=N'20250101' AND WC004<=N'20250131') AND WC006 IN (N'87654321') AND WC005 IN (N'12345678')"_s },
        { received, u" AND WC090='2' "_s },
        { sent, u" AND WC084<>'C'  AND WC090='1' "_s },
        { statusOne, u" AND WC084='E'"_s },
        { statusAll, u" AND WC084 IN (N'C',N'E') AND WC084='Agree'"_s },
        { blankAll, u" AND WC084='' "_s },
        { blankOne, u" AND WC084=''"_s },
        { summary, u" AND (WP002>=N'20250101' AND WP002<=N'20250131')"_s },
        { counts, u" AND (WR002>=N'20250101' AND WR002<=N'20250131')"_s },
        { countsBare, QString() },
    };
    for (const auto &[conditions, expected] : cases) {
        QString appended;
        dataStatement(conditions, &appended);
        EXPECT_EQ(appended, expected) << "entry " << conditions.kind;
    }
    QString c0401;
    // The stored condition comes first, right behind the marker, and the added one follows it. The
    // marker itself stays in the statement.
    EXPECT_EQ(dataStatement(received, &c0401).count(u"/*WHERE*/ WHERE WC002='C0401'  AND WC090='2' "_s), 1);
}

TEST_F(TurnkeyQueries, DataResultsOnTheStagedMessages)
{
    // Hides the fixture's column(): this one takes conditions and reads a field by name, where the
    // fixture's takes SQL and reads the first field.
    const auto column = [this](const TurnkeyDataConditions &c, const QString &name) {
        QStringList found;
        EXPECT_TRUE(dm->JustDoSQL(&dm->Query1, dataStatement(c), QVariantList {}, 0, false, false));
        for (dm->Query1.first(); !dm->Query1.eof(); dm->Query1.next())
            found << dm->Query1.fieldByName(name).asString();
        dm->Query1.close();
        return found;
    };
    TurnkeyDataConditions received = kind(16);
    received.direction = u"2:接收"_s;
    EXPECT_EQ(column(received, u"WC001"_s), QStringList { u"AA00000002"_s });
    TurnkeyDataConditions notConfirmed = kind(0);
    notConfirmed.notConfirm = true;
    // The list and the not-confirmed condition both apply: C and E pass the list, then WC084<>'C'
    // removes C, which leaves the message with status E.
    notConfirmed.statuses = { u"C"_s, u"E"_s };
    EXPECT_EQ(column(notConfirmed, u"WC001"_s), QStringList { u"AA00000002"_s });
    TurnkeyDataConditions blank = kind(0);
    blank.status = u":空白沒回寫"_s;
    EXPECT_EQ(column(blank, u"WC001"_s), QStringList { u"AA00000003"_s });
    // The status list counts for entry 0 only.
    TurnkeyDataConditions listOnOne = kind(12);
    listOnOne.statuses = { u"C"_s };
    // Both messages have status G, so the result would be empty if the list {C} were applied.
    EXPECT_EQ(column(listOnOne, u"WC001"_s), (QStringList { u"AB00000001"_s, u"AB00000002"_s }));
    TurnkeyDataConditions rejected = kind(5);
    EXPECT_TRUE(column(rejected, u"WC068"_s).isEmpty());
    // The count check without dates lists every day; the summary results their invoices.
    EXPECT_EQ(column(kind(25), u"WR002"_s), (QStringList { u"20250105"_s, u"20250201"_s }));
    // value(0) gives an empty string when no row came back, so a missing row fails the comparison
    // instead of reading past the list.
    EXPECT_EQ(column(kind(25), u"WO002"_s).value(0), u"存證開立發票訊息"_s);
    EXPECT_EQ(column(kind(25), u"MA002"_s).value(0), u"示範"_s);
    EXPECT_EQ(column(kind(24), u"WQ004"_s), QStringList { u"AA00000002"_s });
}

TEST_F(TurnkeyQueries, RangesRefuseAFromWithoutATo)
{
    TurnkeyDataConditions c = kind(1);
    c.number = { u"AA1"_s, QString() };
    QString where;
    TurnkeyRefusal refusal;
    EXPECT_FALSE(DataWhere(c, where, refusal));
    EXPECT_EQ(refusal.message, u"發票號碼 範圍不可起有資料,迄空白."_s);
    EXPECT_EQ(refusal.control, u"rgWC001"_s);
    EXPECT_EQ(refusal.part, 1);

    TurnkeyLogConditions log = messageLog();
    log.date = {};
    // Clears the control and part left by the first refusal, so the checks below see what LogWhere
    // sets.
    refusal = {};
    EXPECT_FALSE(LogWhere(log, where, refusal));
    EXPECT_EQ(refusal.message, u"事件/訊息日期 不可空白"_s);
    EXPECT_EQ(refusal.control, u"rgMessageDate"_s);
    log.messageLog = false;
    log.date = { u"20250101"_s, QString() };
    EXPECT_FALSE(LogWhere(log, where, refusal));
    EXPECT_EQ(refusal.message, u"事件/訊息日期 範圍不可起有資料,迄空白."_s);
}

TEST_F(TurnkeyQueries, LogConditionsOfEachLog)
{
    // For the event log only date and time become conditions. The kind, statuses, process,
    // direction and sellers set here leave no text.
    TurnkeyLogConditions event = messageLog(16);
    event.messageLog = false;
    event.time = { u"0900"_s, u"1000"_s };
    event.statuses = { u"C"_s };
    event.status = u"C:確認"_s;
    event.process = u"STORAGE.憑證"_s;
    event.direction = u"1:傳送"_s;
    event.sellers = { u"87654321"_s };
    TurnkeyLogConditions full = messageLog(1);
    full.time = { QString(), u"1000"_s };
    full.sellers = { u"87654321"_s };
    full.buyers = { u"12345678"_s };
    full.invoiceDate = { u"20250101"_s, u"20250131"_s };
    full.numbers = { u"AA00000001"_s };
    full.number = { u"AA00000001"_s, u"AA00000009"_s };
    full.statuses = { u"C"_s, u"G"_s };
    full.status = u"G:處理完成"_s;
    full.process = u"EXCHANGE.交換"_s;
    full.direction = u"2:接收"_s;
    // A time stamp such as 20250105093000000 has its date at positions 1 to 8 and hour and minute
    // at 9 to 12. An identifier such as C0401AA0000000120250105 has the type at 1 to 5, the number
    // at 6 to 15 and the date at 16 to 23.
    const QString dates
        = u" AND (SUBSTRING(MESSAGE_DTS,1,8)>=N'20250101' AND SUBSTRING(MESSAGE_DTS,1,8)<=N'20250131')"_s;
    TurnkeyLogConditions storedSent = messageLog();
    storedSent.process = u"STORAGE.憑證"_s;
    // The log stores letters, so 1 becomes 'O' and 2 becomes 'I', while the data query compares
    // WC090 with the digit itself. The process is cut at its point: STORAGE.憑證 gives 'STORAGE'.
    storedSent.direction = u"1:傳送"_s;

    // Kinds 0, 24 and 25 add no message type; 1 and 26 add A0101 and F0401.
    const QList<std::pair<TurnkeyLogConditions, QString>> cases {
        { event,
            u" AND (SUBSTRING(EVENTDTS,1,8)>=N'20250101' AND SUBSTRING(EVENTDTS,1,8)<=N'20250131') AND "
            u"(SUBSTRING(EVENTDTS,9,4)>=N'0900' AND SUBSTRING(EVENTDTS,9,4)<=N'1000')"_s },
        { full,
            dates
                + u" AND (SUBSTRING(MESSAGE_DTS,9,4)<=N'1000') AND FROM_PARTY_ID IN (N'87654321') AND "
                  u"TO_PARTY_ID IN "
                  u"(N'12345678') AND (SUBSTRING(INVOICE_IDENTIFIER,16,8)>=N'20250101' AND "
                  u"SUBSTRING(INVOICE_IDENTIFIER,16,8)<=N'20250131') AND SUBSTRING(INVOICE_IDENTIFIER,6,10) "
                  u"IN "
                  u"(N'AA00000001') AND (SUBSTRING(INVOICE_IDENTIFIER,6,10)>=N'AA00000001' AND "
                  u"SUBSTRING(INVOICE_IDENTIFIER,6,10)<=N'AA00000009') AND STATUS IN (N'C',N'G') AND "
                  u"MESSAGE_TYPE='A0101' AND STATUS='G' AND PROCESS_TYPE='EXCHANGE'  AND IN_OUT_BOUND='I' "_s },
        { messageLog(26), dates + u" AND MESSAGE_TYPE='F0401'"_s },
        { messageLog(24), dates },
        { messageLog(25), dates },
        { messageLog(0), dates },
        { storedSent, dates + u" AND PROCESS_TYPE='STORAGE'  AND IN_OUT_BOUND='O' "_s },
    };
    for (const auto &[conditions, expected] : cases) {
        QString appended;
        logStatement(conditions, &appended);
        EXPECT_EQ(appended, expected) << "entry " << conditions.kind;
    }
    EXPECT_EQ(LogMessageType(15), u"B0501"_s);
    EXPECT_EQ(LogMessageType(30), u"G0501"_s);
    EXPECT_EQ(DataMessageType(12), u"B0201"_s);
    // Kind 26 is F0401 for the log but has no type for the data query, so a kind number of one
    // must not be handed to the other.
    EXPECT_EQ(DataMessageType(26), QString());
}

TEST_F(TurnkeyQueries, LogResultsOnTurnkeysTables)
{
    TurnkeyLogConditions storedSent = messageLog();
    storedSent.process = u"STORAGE.憑證"_s;
    storedSent.direction = u"1:傳送"_s;
    // S1 and S4 match. S2 was received, and S3 went through EXCHANGE.
    EXPECT_EQ(column(logStatement(storedSent)), (QStringList { u"20250105"_s, u"20250106"_s }));
    TurnkeyLogConditions f0401 = messageLog(26);
    TurnkeyLogConditions oneDay = messageLog();
    oneDay.date = { u"20250105"_s, u"20250105"_s };
    // Both ends count: S1 at 0930 and S2 at 1000 are found, S3 at 1100 is not.
    oneDay.time = { u"0930"_s, u"1000"_s };
    EXPECT_EQ(column(logStatement(oneDay)).size(), 2);
    const auto first = [this](const QString &sql, const QString &field) {
        EXPECT_TRUE(dm->JustDoSQL(&dm->Query1, sql, QVariantList {}, 0, false, false));
        const QString value = dm->Query1.isEmpty() ? QString() : dm->Query1.fieldByName(field).asString();
        dm->Query1.close();
        return value;
    };
    EXPECT_EQ(first(logStatement(f0401), u"INVOICE"_s), u"AC00000001"_s);
    EXPECT_EQ(first(logStatement(f0401), u"STATUS_C"_s), u"C:確認"_s);
    // The event log lists the events with an error code only.
    TurnkeyLogConditions events = messageLog(16);
    events.messageLog = false;
    // Of the three staged events, the one with code 0 is left out; -017 and -024 remain.
    EXPECT_EQ(column(logStatement(events)).size(), 2);
    // The details of a message row: its events.
    ASSERT_TRUE(dm->JustDoSQL(&dm->Query1, stored(u"TAXPQ81"_s, u"V12"_s).first,
        QVariantList { u"S1"_s, u"1"_s }, 0, false, false));
    QStringList codes;
    for (dm->Query1.first(); !dm->Query1.eof(); dm->Query1.next())
        codes << dm->Query1.fieldByName(u"ERRORCODE"_s).asString();
    dm->Query1.close();
    // Unlike the event log, the details of a message also show its event with code 0.
    EXPECT_EQ(codes, (QStringList { u"0"_s, u"-017"_s }));
}

TEST_F(TurnkeyQueries, LookupsListTheirValues)
{
    // The lookup takes the message type as its parameter; kind 12 is B0201, whose two messages are
    // in batches B3 and B4.
    EXPECT_EQ(column(stored(u"TAXWC"_s, u"W03"_s).first, { DataMessageType(12) }),
        (QStringList { u"B3"_s, u"B4"_s }));
    EXPECT_EQ(column(stored(u"TAXPQ81"_s, u"W01"_s).first),
        (QStringList { u"C"_s, u"P"_s, u"Agree"_s, u"E"_s, u"G"_s, u"I"_s }));
    EXPECT_EQ(column(stored(u"TAXWC"_s, u"W04"_s).first), QStringList { u"87654321"_s });
    // The order is added here because the comparison needs one; each buyer is listed once although
    // 12345678 has four messages.
    EXPECT_EQ(column(stored(u"TAXWC"_s, u"W05"_s).first + u" ORDER BY WC005"_s),
        (QStringList { u"12345678"_s, u"22222222"_s }));
    EXPECT_EQ(column(stored(u"TAXMA"_s, u"W03"_s).first), QStringList { u"87654321"_s });
    EXPECT_EQ(column(stored(u"TAXWC"_s, u"W01"_s).first).size(), 5);
}
