/*
 * Runs the TransactionSQL and COPYRECORD counters and checks what they leave in the tables, in the
 * log and on the connection. Services derives from CounterFixture, so databases and globals exist
 * before its module member is built and outlive it. Its run method sends a call through GetCounter
 * with a fixed company, while log reads back the messages that failing calls store. One connection
 * serves the calls of a test, so a call has to end with its transaction closed and the database
 * name restored.
 */
#include "counters/CounterModule.h"

#include "counters/CounterFixture.h"

#include <gtest/gtest.h>

using qntest::CounterFixture;

namespace {

struct Services : CounterFixture {
    // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed
    // connection throws and ends the test.
    Services()
    {
        if (!m.ConnectDataBase(u"DEMO"_s))
            throw plat::Error(u"no company database"_s);
        m.Connected(u"U1"_s, u"DEMO"_s);
        // The field is written directly, because setCompanyID would also load the common
        // parameters.
        m.FCompanyID = u"C01"_s;
    }
    QVariant run(const QString &name, const QVariantList &para, const QString &database = u"DEMO"_s)
    {
        return m.GetCounter(name, para, QVariantList { u"C01"_s, database });
    }
    QStringList log() { return rows(u"SELECT PROGID, MESSAGE FROM SYS..SYSMSG"_s); }
    TdmCounter m;
};

// Puts a character code between two characters of code 3, the form in which TransactionSQL takes
// encoded characters.
QString encoded(const QString &head, quint16 word, const QString &tail)
{
    return head + QChar(3) + QString::number(word) + QChar(3) + tail;
}

} // namespace

TEST(TransactionSQL, CommitsAllStatements)
{
    Services f;
    const QVariantList statements { u"INSERT INTO T1 (K, V) VALUES ('A', 'a')"_s,
        u"UPDATE $$T1 SET V = 'b' WHERE K = 'A'"_s, u"INSERT INTO T1 (K, V) VALUES ('B', 'c')"_s };
    // The list is wrapped to stay one value, as the second and third values are the database and
    // the decoding flag.
    EXPECT_EQ(f.run(u"transactionsql"_s, { QVariant(statements) }), QVariant(u"Y"_s));
    // A is inserted with a and then updated to b, so the statements ran in their order.
    EXPECT_EQ(f.rows(u"SELECT K, V FROM T1 ORDER BY K"_s), (QStringList { u"A|b"_s, u"B|c"_s }));
    EXPECT_FALSE(f.m.dbCounter.inTransaction());
    EXPECT_EQ(f.run(u"TransactionSQL"_s, { QVariant(QVariantList {}) }), QVariant(u"NO ANY SQL !!"_s));
    EXPECT_TRUE(f.log().isEmpty());
}

TEST(TransactionSQL, AFailingStatementRollsBackAndIsLogged)
{
    Services f;
    const QVariantList statements { u"INSERT INTO T1 (K, V) VALUES ('A', 'a')"_s,
        u"INSERT INTO NOTABLE VALUES (1)"_s, u"INSERT INTO T1 (K, V) VALUES ('C', 'c')"_s };
    EXPECT_EQ(f.run(u"TransactionSQL"_s, { QVariant(statements) }), QVariant(u"SQL error !!"_s));
    // The first insert came before the failing statement, so an empty table shows that it was
    // rolled back.
    EXPECT_TRUE(f.rows(u"SELECT K FROM T1"_s).isEmpty());
    EXPECT_FALSE(f.m.dbCounter.inTransaction());
    const QStringList log = f.log();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(u"CounterS|LINE[14956] "_s)) << log[0].toStdString();
    EXPECT_TRUE(log[0].contains(u"NOTABLE"_s)) << log[0].toStdString();

    // The next call works on the same connection.
    EXPECT_EQ(f.run(u"TransactionSQL"_s,
                  { QVariant(QVariantList { u"INSERT INTO T1 (K, V) VALUES ('D', 'd')"_s }) }),
        QVariant(u"Y"_s));
    EXPECT_EQ(f.rows(u"SELECT K FROM T1"_s), QStringList { u"D"_s });
}

TEST(TransactionSQL, AnotherDatabaseNamesTheMacroForOneCall)
{
    Services f;
    const QVariantList statements { u"INSERT INTO $$T1 (K, V) VALUES ('X', 'x')"_s };
    EXPECT_EQ(f.run(u"TransactionSQL"_s, { statements, u"DEMO2"_s }), QVariant(u"Y"_s));
    EXPECT_EQ(f.rows(u"SELECT K FROM DEMO2..T1"_s), QStringList { u"X"_s });
    EXPECT_TRUE(f.rows(u"SELECT K FROM T1"_s).isEmpty());
    // DEMO2 replaces the module's database name during the call; left in place, it would redirect
    // $$ in later calls.
    EXPECT_EQ(f.m.DBName(), u"DEMO"_s);

    // Also after a failure.
    EXPECT_EQ(
        f.run(u"TransactionSQL"_s, { QVariantList { u"INSERT INTO $$NOTABLE VALUES (1)"_s }, u"DEMO2"_s }),
        QVariant(u"SQL error !!"_s));
    EXPECT_EQ(f.m.DBName(), u"DEMO"_s);
}

TEST(TransactionSQL, DecodesEncodedStatementsOnlyForY)
{
    Services f;
    // 16706 is 0x4142: the two characters "A" and "B".
    const QString statement = encoded(u"  INSERT INTO T1 (K, V) VALUES ('"_s, 16706, u"', 'v')  "_s);
    EXPECT_EQ(
        f.run(u"TransactionSQL"_s, { QVariantList { statement }, QString(), u"Y"_s }), QVariant(u"Y"_s));
    EXPECT_EQ(f.rows(u"SELECT K FROM T1"_s), QStringList { u"AB"_s });

    // A lower-case y does not switch decoding on, so 67 goes into the column as it stands,
    // together with its two marker characters.
    const QString raw = encoded(u"INSERT INTO T1 (K, V) VALUES ('"_s, 67, u"', 'v')"_s);
    EXPECT_EQ(f.run(u"TransactionSQL"_s, { QVariantList { raw }, QString(), u"y"_s }), QVariant(u"Y"_s));
    EXPECT_EQ(f.rows(u"SELECT COUNT(*) FROM T1 WHERE K = '"_s + QChar(3) + u"67"_s + QChar(3) + u"'"_s),
        QStringList { u"1"_s });

    const QString bad = u"INSERT INTO T1 (K, V) VALUES ('"_s + QChar(3) + u"x"_s + QChar(3) + u"', 'v')"_s;
    EXPECT_EQ(
        f.run(u"TransactionSQL"_s, { QVariantList { bad }, QString(), u"Y"_s }), QVariant(u"SQL error !!"_s));
}

TEST(TransactionSQL, WordToStringGivesHighByteFirst)
{
    const struct {
        quint16 word;
        QString expected;
    } cases[] = {
        { quint16(164 * 256 + 164), QString(QChar(164)) + QChar(164) },
        { quint16(0x4142), u"AB"_s },
        { quint16((65536 + 0x4142) & 0xFFFF), u"AB"_s },
    };
    // 42148 splits into 164 and 164, and 0x4142 into 0x41 and 0x42, hence A and B. In the last
    // case the mask drops the 65536.
    for (const auto &c : cases)
        EXPECT_EQ(TdmCounter::WordToString(c.word), c.expected) << "WordToString(" << c.word << ")";
}

TEST(CopyRecord, CopiesARowWithReplacements)
{
    Services f;
    // The values are database, table, key fields, key values and replacements, the last being
    // pairs of field and value parted by two bars. The blank before 001 is trimmed. Row A 001 is
    // copied with TG002 = 003 and TG003 = copy, while TG004 keeps 1.5. An empty text means
    // success.
    EXPECT_EQ(f.run(u"COPYRECORD"_s,
                  { u"DEMO"_s, u"TG"_s, u"TG001,TG002"_s, u"A, 001"_s, u"TG002,003||TG003,copy"_s }),
        QVariant(QString()));
    EXPECT_EQ(f.rows(u"SELECT TG001, TG002, TG003, TG004 FROM TG ORDER BY TG002"_s),
        (QStringList { u"A|001|first|1.5"_s, u"A|002|second|2"_s, u"A|003|copy|1.5"_s }));

    // Into another database's table of the same name.
    f.admin.execute(
        u"CREATE TABLE DEMO2..TG (TG001 varchar(4) NOT NULL, TG002 varchar(11) NOT NULL, "
        u"TG003 varchar(20) NULL, TG004 float NULL, CONSTRAINT PK_TG PRIMARY KEY (TG001, TG002))"_s);
    f.admin.execute(u"INSERT INTO DEMO2..TG VALUES ('B', '001', 'other', 0)"_s);
    EXPECT_EQ(f.run(u"COPYRECORD"_s, { u"DEMO2"_s, u"TG"_s, u"TG001"_s, u"B"_s, u"TG001,C"_s }),
        QVariant(QString()));
    EXPECT_EQ(f.rows(u"SELECT TG001, TG003 FROM DEMO2..TG ORDER BY TG001"_s),
        (QStringList { u"B|other"_s, u"C|other"_s }));
    // Two original rows plus the first copy; the second copy went to DEMO2.
    EXPECT_EQ(f.rows(u"SELECT COUNT(*) FROM TG"_s), QStringList { u"3"_s });
}

TEST(CopyRecord, ReportsWhatItCannotCopy)
{
    Services f;
    const QString missing
        = f.run(u"COPYRECORD"_s, { u"DEMO"_s, u"TG"_s, u"TG001,TG002"_s, u"A,999"_s, QString() }).toString();
    EXPECT_EQ(missing,
        u"找不到來源資料.SQL:SELECT * from DEMO..TG TG  where 1=1  and TG001= 'A'  and TG002= '999' "_s);

    const struct {
        QString what;
        QVariantList para;
        QString expected;
    } cases[] = {
        { u"duplicate key"_s, { u"DEMO"_s, u"TG"_s, u"TG001,TG002"_s, u"A,001"_s, QString() },
            u"SQL Error!"_s },
        { u"unknown field"_s, { u"DEMO"_s, u"TG"_s, u"TG001,TG002"_s, u"A,001"_s, u"NOPE,1"_s },
            u"SQL Error!"_s },
        { u"table name with a statement"_s,
            { u"DEMO"_s, u"TG; DELETE FROM TG"_s, u"TG001"_s, u"A"_s, QString() }, u"SQL Error!"_s },
        { u"key field with a condition"_s, { u"DEMO"_s, u"TG"_s, u"1=1 OR TG001"_s, u"A"_s, QString() },
            u"SQL Error!"_s },
    };
    // The duplicate case has no replacement, so the copy would have the key of its own source row.
    for (const auto &c : cases)
        EXPECT_EQ(f.run(u"COPYRECORD"_s, c.para), QVariant(c.expected))
            << "COPYRECORD(" << c.what.toStdString() << ")";

    // A quote in a key value stays inside the value.
    const QString quoted
        = f.run(u"COPYRECORD"_s, { u"DEMO"_s, u"TG"_s, u"TG001"_s, u"x' OR 'a'='a"_s, QString() }).toString();
    EXPECT_TRUE(quoted.startsWith(u"找不到來源資料.SQL:"_s)) << quoted.toStdString();
    EXPECT_EQ(f.rows(u"SELECT COUNT(*) FROM TG"_s), QStringList { u"2"_s });
    EXPECT_FALSE(f.m.qryCounter.active());
}

TEST(CopyRecord, SecondFormFillsANewRecordOfAnotherDataset)
{
    Services f;
    TDataSet target;
    target.addField(u"A"_s, plat::db::FieldType::String, 4);
    target.addField(u"B"_s, plat::db::FieldType::String, 11);
    target.addField(u"C"_s, plat::db::FieldType::String, 20);
    target.addField(u"D"_s, plat::db::FieldType::Float);
    target.createDataSet();
    // The target's fields have other names than the table's, so values go over by position: TG003
    // into C, TG004 into D. The new record stays unposted, which leaves it to the caller to post
    // or cancel it.
    EXPECT_TRUE(f.m.DoCopyRecord2(u"DEMO"_s, u"TG"_s, u"TG001,TG002"_s, u"A,002"_s, &target));
    EXPECT_EQ(target.state(), plat::db::DataSetState::Insert);
    EXPECT_EQ(target.fieldByName(u"C"_s).asString(), u"second"_s);
    EXPECT_EQ(target.fieldByName(u"D"_s).asFloat(), 2.0);
    target.cancel();
    EXPECT_FALSE(f.m.DoCopyRecord2(u"DEMO"_s, u"TG"_s, u"TG001"_s, u"Z"_s, &target));
}
