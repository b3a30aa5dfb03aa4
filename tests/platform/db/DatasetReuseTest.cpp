// What a dataset keeps from one load or post to the next: fields, the record
// store, original values, the view (records placed, not re-sorted), and a
// query's prepared statement.
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace plat::db;
using namespace qntest;

namespace {

Rows rowsOf(const QList<Column> &columns, const QList<QVariantList> &values)
{
    Rows rows;
    rows.columns = columns;
    rows.rows = values;
    return rows;
}

// The order of the view as it stands and after a full rebuild (re-setting the index).
std::pair<QStringList, QStringList> orderAndResorted(Dataset &ds, const QString &field)
{
    const QStringList now = column(ds, field);
    ds.setIndexFieldNames(ds.indexFieldNames());
    return { now, column(ds, field) };
}

} // namespace

TEST(DatasetReuse, FieldsStayWhileTheColumnsStayAndAreReboundWhenTheyChange)
{
    Dataset ds;
    const QList<Column> kv = { col(u"K"_s, FieldType::Integer), col(u"V"_s, FieldType::String, 5) };
    ds.loadRows(rowsOf(kv, { { 1, u"a"_s }, { 2, u"b"_s } }));
    ds.open();
    Field *k = &ds.fieldByName(u"K"_s);
    Field *v = &ds.fieldByName(u"V"_s);
    v->displayLabel = u"Value"_s;
    const Bookmark before = ds.bookmark();

    ds.loadRows(rowsOf(kv, { { 3, u"c"_s } }));
    EXPECT_EQ(&ds.fieldByName(u"K"_s), k);
    EXPECT_EQ(&ds.fieldByName(u"V"_s), v);
    EXPECT_EQ(v->label(), u"Value"_s);
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(v->asString(), u"c"_s);
    EXPECT_FALSE(ds.bookmarkValid(before));

    // Reordered, retyped and new columns: the fields follow their columns.
    ds.loadRows(rowsOf(
        { col(u"V"_s, FieldType::String, 5), col(u"K"_s, FieldType::Float), col(u"W"_s, FieldType::Integer) },
        { { u"d"_s, 4.5, 7 } }));
    EXPECT_EQ(&ds.fieldByName(u"V"_s), v);
    EXPECT_EQ(v->asString(), u"d"_s);
    EXPECT_EQ(k->dataType(), FieldType::Float);
    EXPECT_EQ(k->asFloat(), 4.5);
    EXPECT_EQ(ds.fieldByName(u"W"_s).asInteger(), 7);

    // A column gone: its field goes with it.
    ds.loadRows(rowsOf({ col(u"W"_s, FieldType::Integer) }, { { 8 } }));
    EXPECT_EQ(ds.findField(u"K"_s), nullptr);
    EXPECT_EQ(ds.fieldByName(u"W"_s).asInteger(), 8);

    // Values not in a field's form are still converted; a clone keeps the records it shares.
    ds.loadRows(rowsOf(kv, { { u"5"_s, 6 }, { QVariant(), u"x"_s } }));
    EXPECT_EQ(ds.fieldByName(u"K"_s).value(), QVariant(5));
    EXPECT_EQ(ds.fieldByName(u"V"_s).value(), QVariant(u"6"_s));
    ds.next();
    EXPECT_TRUE(ds.fieldByName(u"K"_s).isNull());
    Dataset clone;
    clone.cloneCursor(ds);
    ds.loadRows(rowsOf(kv, { { 9, u"z"_s } }));
    EXPECT_EQ(column(clone, u"K"_s), (QStringList { u"5"_s, QString() }));
    EXPECT_EQ(column(ds, u"K"_s), QStringList { u"9"_s });
}

TEST(DatasetReuse, OriginalValuesAfterEditsAndTheirReverts)
{
    Dataset ds;
    ds.cachedUpdates = true;
    ds.loadRows(rowsOf({ col(u"K"_s, FieldType::Integer), col(u"V"_s, FieldType::String, 5) },
        { { 1, u"a"_s }, { 2, u"b"_s } }));
    ds.open();
    Field &v = ds.fieldByName(u"V"_s);
    EXPECT_EQ(v.oldValue(), QVariant(u"a"_s));

    ds.edit();
    v.setAsString(u"a1"_s);
    EXPECT_EQ(v.oldValue(), QVariant(u"a"_s));
    ds.cancel();
    EXPECT_EQ(v.asString(), u"a"_s);
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Unmodified);

    // Two posted edits: the original is the fetched value.
    for (const QString &value : { u"a1"_s, u"a2"_s }) {
        ds.edit();
        v.setAsString(value);
        ds.post();
    }
    EXPECT_EQ(v.asString(), u"a2"_s);
    EXPECT_EQ(v.oldValue(), QVariant(u"a"_s));
    ds.next();
    EXPECT_EQ(v.oldValue(), QVariant(u"b"_s));
    ds.append();
    v.setAsString(u"c"_s);
    ds.post();
    EXPECT_TRUE(v.oldValue().isNull());

    ds.cancelUpdates();
    EXPECT_EQ(column(ds, u"V"_s), (QStringList { u"a"_s, u"b"_s }));
    ds.first();
    EXPECT_EQ(v.oldValue(), QVariant(u"a"_s));

    // Merged: the current values become the original ones.
    ds.edit();
    v.setAsString(u"m"_s);
    ds.post();
    ds.mergeChangeLog();
    EXPECT_EQ(v.oldValue(), QVariant(u"m"_s));
    ds.edit();
    v.setAsString(u"n"_s);
    ds.post();
    ds.deleteRecord();
    ds.cancelUpdates();
    EXPECT_EQ(column(ds, u"V"_s), (QStringList { u"m"_s, u"b"_s }));
}

TEST(DatasetReuse, FindFieldFoldsCaseLikeCompareAndTheFirstOfARepeatedNameWins)
{
    const QStringList names = { u"TG001"_s, u"tg001"_s, u"Äpfel"_s, u"ΣΟΦΙΑΣ"_s, u"品號"_s, u"straße"_s,
        u"İD"_s, u"ǅ"_s, u"x"_s };
    QList<Column> columns;
    for (const QString &name : names)
        columns.append(col(name, FieldType::String, 5));
    Dataset ds;
    ds.loadRows(rowsOf(columns, {}));
    ds.addField(u"CALC"_s, FieldType::Integer, 0, FieldKind::Calculated);
    ds.open();
    ds.fieldByName(u"x"_s).setIndex(0);

    // The linear scan the lookup stands for.
    const auto scan = [&ds](const QString &name) -> Field * {
        for (Field *f : ds.fields())
            if (QString::compare(f->fieldName(), name, Qt::CaseInsensitive) == 0)
                return f;
        return nullptr;
    };
    const QStringList probes
        = { u"TG001"_s, u"Tg001"_s, u"ÄPFEL"_s, u"äpfel"_s, u"σοφιας"_s, u"σοφιασ"_s, u"品號"_s, u"STRASSE"_s,
              u"STRAẞE"_s, u"i̇d"_s, u"id"_s, u"ǆ"_s, u"Ǆ"_s, u"X"_s, u"calc"_s, u"none"_s, QString() };
    for (const QString &probe : probes)
        EXPECT_EQ(ds.findField(probe), scan(probe)) << probe.toStdString();
    // One name object asked again, as a literal is, across changes of the fields.
    const QString tg001 = u"TG001"_s, x = u"x"_s;
    EXPECT_EQ(ds.findField(tg001), ds.field(1)); // the first of the repeated name
    EXPECT_EQ(ds.findField(x), ds.field(0));

    // Moving the second of a repeated name before the first makes it the one found.
    ds.field(2)->setIndex(1);
    EXPECT_EQ(ds.findField(tg001)->fieldName(), u"tg001"_s);
    ds.close();
    ds.clearFields();
    EXPECT_EQ(ds.findField(x), nullptr);
    EXPECT_EQ(ds.findField(tg001), nullptr);
    ds.addField(u"Y"_s, FieldType::Integer);
    ds.addField(u"X"_s, FieldType::Integer);
    EXPECT_EQ(ds.findField(u"y"_s), ds.field(0));
    EXPECT_EQ(ds.findField(x), ds.field(1));
}

// A wide dataset (a table's whole row): every name is found as a scan finds it.
TEST(DatasetReuse, FindFieldAmongHundredsOfFieldsAsAScanDoes)
{
    QList<Column> columns;
    for (int i = 0; i < 300; ++i)
        columns.append(col(u"TG%1"_s.arg(i, 3, 10, QChar(u'0')), FieldType::String, 5));
    for (int i = 0; i < 300; i += 7) // repeated names, in another case: the first wins
        columns.append(col(u"tg%1"_s.arg(i, 3, 10, QChar(u'0')), FieldType::String, 5));
    Dataset ds;
    ds.loadRows(rowsOf(columns, {}));
    ds.open();
    const auto scan = [&ds](const QString &name) -> Field * {
        for (Field *f : ds.fields())
            if (QString::compare(f->fieldName(), name, Qt::CaseInsensitive) == 0)
                return f;
        return nullptr;
    };
    for (int i = 0; i < 310; ++i) {
        const QString number = QString::number(i).rightJustified(3, u'0');
        for (const QString &probe : QStringList { u"TG"_s + number, u"tg"_s + number, u"Tg"_s + number })
            ASSERT_EQ(ds.findField(probe), scan(probe)) << probe.toStdString();
    }
    EXPECT_EQ(ds.findField(u"tg007"_s), ds.field(7));
    EXPECT_EQ(ds.findField(u"TG310"_s), nullptr);
}

TEST(DatasetReuse, PostedRecordsTakeThePlaceAFullSortWouldGiveThem)
{
    std::mt19937 random(7);
    const struct {
        const char *index;
        bool filtered;
    } cases[] = { { "G", false }, { "G:D;N", false }, { "G;N:D", true }, { "", false }, { "", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        Dataset ds;
        ds.addField(u"ID"_s, FieldType::Integer);
        ds.addField(u"G"_s, FieldType::String, 2);
        ds.addField(u"N"_s, FieldType::Integer);
        ds.createDataSet();
        ds.setIndexFieldNames(QString::fromLatin1(c.index));
        if (c.filtered) {
            ds.onFilterRecord = [](Dataset &d) { return d.fieldByName(u"N"_s).asInteger() != 2; };
            ds.setFiltered(true);
        }
        Dataset clone;
        clone.cloneCursor(ds);
        clone.setIndexFieldNames(u"N"_s);
        for (int id = 1; id <= 60; ++id) {
            switch (random() % 4) {
            case 0: // insert before the current record
                ds.insert();
                break;
            case 1: // change a record's keys
                if (!ds.isEmpty()) {
                    ds.edit();
                    break;
                }
                [[fallthrough]];
            default:
                ds.append();
            }
            if (ds.state() == DataSetState::Insert)
                ds.fieldByName(u"ID"_s).setAsInteger(id);
            const int posting = ds.fieldByName(u"ID"_s).asInteger();
            const QString g = random() % 5 == 0 ? QString() : QString(QChar(u'a' + int(random() % 3)));
            ds.fieldByName(u"G"_s).setValue(g.isEmpty() ? QVariant() : QVariant(g));
            ds.fieldByName(u"N"_s).setAsInteger(int(random() % 4));
            const bool shown = !c.filtered || ds.fieldByName(u"N"_s).asInteger() != 2;
            ds.post();
            if (shown) { // the cursor follows the record posted
                ASSERT_EQ(ds.fieldByName(u"ID"_s).asInteger(), posting) << "after " << id;
            }
            if (id % 10 == 0) {
                const auto [now, resorted] = orderAndResorted(ds, u"ID"_s);
                ASSERT_EQ(now, resorted) << "after " << id;
                const auto [cloneNow, cloneResorted] = orderAndResorted(clone, u"ID"_s);
                ASSERT_EQ(cloneNow, cloneResorted) << "clone after " << id;
            }
            ds.setRecNo(int(random() % 8) + 1);
        }
    }
}

TEST(DatasetReuse, LocateThroughTheIndexFindsTheFirstMatchAsAScanDoes)
{
    Dataset ds;
    ds.addField(u"ID"_s, FieldType::Integer);
    ds.addField(u"G"_s, FieldType::String, 2);
    ds.addField(u"N"_s, FieldType::Float);
    ds.createDataSet();
    const QList<QVariantList> rows = { { 1, u"b"_s, 1.0 }, { 2, u"a"_s, 2.0 }, { 3, u"b"_s, 1.0 },
        { 4, QVariant(), 3.0 }, { 5, u"a"_s, 1.0 }, { 6, u"B"_s, 1.0 } };
    for (const QVariantList &row : rows) {
        ds.append();
        for (int i = 0; i < 3; ++i)
            ds.field(i)->setValue(row[i]);
        ds.post();
    }
    const struct {
        const char *fields;
        QVariant values;
        LocateOptions options;
    } cases[] = {
        { "G", u"b"_s, {} },
        { "G", u"a"_s, {} },
        { "G", u"c"_s, {} },
        { "G", QVariant(), {} },
        { "G", u"B"_s, { true, false } },
        { "N;G", QVariantList { u"1"_s, u"b"_s }, {} },
        { "G;N", QVariantList { u"a"_s, 9 }, {} },
        { "N", 1, {} },
        { "n", 2.0, {} },
    };
    // Each index, against the same dataset without one (a scan in the same order).
    for (const char *index : { "G", "G:D", "N;G", "G;N:D", "N:D;G:D" }) {
        ds.setIndexFieldNames(QString::fromLatin1(index));
        Dataset scan;
        scan.addField(u"ID"_s, FieldType::Integer);
        scan.addField(u"G"_s, FieldType::String, 2);
        scan.addField(u"N"_s, FieldType::Float);
        scan.createDataSet();
        for (ds.first(); !ds.eof(); ds.next()) {
            scan.append();
            for (int i = 0; i < 3; ++i)
                scan.field(i)->setValue(ds.field(i)->value());
            scan.post();
        }
        for (const auto &c : cases) {
            const QString fields = QString::fromLatin1(c.fields);
            const bool found = ds.locate(fields, c.values, c.options);
            const bool expected = scan.locate(fields, c.values, c.options);
            EXPECT_EQ(found ? ds.fieldByName(u"ID"_s).asInteger() : 0,
                expected ? scan.fieldByName(u"ID"_s).asInteger() : 0)
                << index << " locate(" << c.fields << ")";
        }
    }
}

TEST(QueryPrepared, KeptAcrossRunsAndRenewedForANewTextConnectionOrDatabase)
{
    qntest::SqliteServer server({ u"DEMO"_s, u"OTHER"_s });
    qntest::SqliteServer second;
    Connection c(server.connectionString());
    Connection d(second.connectionString());
    for (auto [con, db, value] : { std::tuple { &c, u"DEMO"_s, u"demo"_s }, { &c, u"OTHER"_s, u"other"_s },
             { &d, u"DEMO"_s, u"second"_s } }) {
        con->execute(u"USE "_s + db);
        con->execute(u"CREATE TABLE T (K int NOT NULL PRIMARY KEY, V varchar(10))"_s);
        con->execute(
            u"INSERT INTO T (K, V) VALUES (1, ?)"_s, { BoundValue { FieldType::WideString, 0, value } });
    }
    c.execute(u"USE DEMO"_s);
    d.execute(u"USE DEMO"_s);

    Query q(&c);
    q.setSQL(u"SELECT V FROM T WHERE K = :K"_s);
    const auto value = [&q] {
        q.close();
        q.parameters()[0].setAsInteger(1);
        q.open();
        return q.fieldByName(u"V"_s).asString();
    };
    EXPECT_EQ(value(), u"demo"_s);
    c.execute(u"USE OTHER"_s);
    EXPECT_EQ(value(), u"other"_s);
    c.execute(u"USE DEMO"_s);
    // Many other statements meanwhile: the query's own stays prepared.
    for (int i = 0; i < 300; ++i)
        c.select(u"SELECT "_s + QString::number(i) + u" AS N"_s);
    EXPECT_EQ(value(), u"demo"_s);
    q.connection = &d;
    EXPECT_EQ(value(), u"second"_s);
    d.close();
    EXPECT_EQ(value(), u"second"_s); // reopened on a new physical connection
    q.connection = &c;
    q.setSQL(u"SELECT V + 'x' AS V FROM T WHERE K = :K"_s);
    EXPECT_EQ(value(), u"demox"_s);

    // Inserts with values bound on each run, and a text that is no longer valid.
    Query ins(&c);
    ins.setSQL(u"INSERT INTO T (K, V) VALUES (:K, :V)"_s);
    for (int k = 2; k <= 3; ++k) {
        ins.parameters()[0].setAsInteger(k);
        ins.parameters()[1].setAsString(u"v"_s + QString::number(k));
        EXPECT_EQ(ins.execSQL(), 1);
    }
    EXPECT_EQ(c.select(u"SELECT V FROM T WHERE K >= 2 ORDER BY K"_s).rows,
        (QList<QVariantList> { { u"v2"_s }, { u"v3"_s } }));
    EXPECT_THROW(ins.execSQL(), DbError); // duplicate key
    c.execute(u"DROP TABLE T"_s);
    EXPECT_THROW(ins.execSQL(), DbError);
    c.execute(u"CREATE TABLE T (K int NOT NULL PRIMARY KEY, V varchar(10))"_s);
    EXPECT_EQ(ins.execSQL(), 1);
}

TEST(QueryPrepared, EachRunLoadsItsOwnRowsColumnsAndTypes)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE T (K int NOT NULL PRIMARY KEY, V varchar(10))"_s);
    c.execute(u"INSERT INTO T (K, V) VALUES (1, 'a'), (2, 'b'), (3, 'c')"_s);

    Query q(&c);
    q.setSQL(u"SELECT K, V, V + '!' AS M FROM T WHERE K <= :K ORDER BY K"_s); // M: no declared type
    const auto run = [&q](int k) {
        q.close();
        q.parameters()[0].setAsInteger(k);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(u"v"_s).asString() + q.fieldByName(u"M"_s).asString();
        return out;
    };
    EXPECT_EQ(run(3), (QStringList { u"aa!"_s, u"bb!"_s, u"cc!"_s }));
    q.first();
    const Bookmark first = q.bookmark();
    EXPECT_EQ(run(0), QStringList());
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_EQ(run(1), (QStringList { u"aa!"_s }));
    EXPECT_FALSE(q.bookmarkValid(first)); // a record of an earlier run is gone
    EXPECT_EQ(q.fieldByName(u"K"_s).asInteger(), 1);
    q.setSQL(q.sqlText()); // the same text again: closed, and runs as before
    EXPECT_FALSE(q.active());
    EXPECT_EQ(run(2), (QStringList { u"aa!"_s, u"bb!"_s }));

    // Another text on the same query: no columns of the last run are left behind.
    q.close();
    q.setSQL(u"UPDATE T SET V = V WHERE K = :K"_s);
    q.parameters()[0].setAsInteger(1);
    EXPECT_THROW(q.open(), DbError);
    q.setSQL(u"SELECT COUNT(*) AS N FROM T"_s);
    q.open();
    EXPECT_EQ(q.fieldByName(u"N"_s).asInteger(), 3);
    EXPECT_EQ(q.findField(u"V"_s), nullptr);
}

// A query running statements of a few tables in turn (as a posting engine's
// work queries do) takes back the fields each column list had; every run shows
// its own columns, types and values, and a field the caller set up is matched
// by name as usual.
TEST(QueryPrepared, StatementsOfTablesInTurnEachShowTheirOwnFields)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE A (K int NOT NULL PRIMARY KEY, X varchar(10))"_s);
    c.execute(u"CREATE TABLE B (K int NOT NULL PRIMARY KEY, Y float, Z varchar(5))"_s);
    c.execute(u"INSERT INTO A (K, X) VALUES (1, 'a1'), (2, 'a2')"_s);
    c.execute(u"INSERT INTO B (K, Y, Z) VALUES (1, 1.5, 'b1'), (2, 2.5, 'b2')"_s);
    struct Statement {
        QString sql;
        QStringList fields;
        QList<FieldType> types;
    };
    const QList<Statement> statements {
        { u"SELECT * FROM A WHERE K = :K"_s, { u"K"_s, u"X"_s }, { FieldType::Integer, FieldType::String } },
        { u"SELECT * FROM B WHERE K = :K"_s, { u"K"_s, u"Y"_s, u"Z"_s },
            { FieldType::Integer, FieldType::Float, FieldType::String } },
        // The names of B over other columns.
        { u"SELECT X AS K, K AS Y FROM A WHERE K = :K"_s, { u"K"_s, u"Y"_s },
            { FieldType::String, FieldType::Integer } },
    };
    const QStringList expected[3][2] = { { { u"1"_s, u"a1"_s }, { u"2"_s, u"a2"_s } },
        { { u"1"_s, u"1.5"_s, u"b1"_s }, { u"2"_s, u"2.5"_s, u"b2"_s } },
        { { u"a1"_s, u"1"_s }, { u"a2"_s, u"2"_s } } };
    Query q(&c);
    QList<Field *> firstFields[3];
    for (int round = 0; round < 4; ++round) {
        for (int s = 0; s < statements.size(); ++s) {
            const Statement &st = statements[s];
            q.close();
            q.setSQL(st.sql);
            q.parameters()[0].setAsInteger(1 + round % 2);
            q.open();
            SCOPED_TRACE(st.sql.toStdString() + " round " + std::to_string(round));
            ASSERT_EQ(q.fieldCount(), st.fields.size());
            QStringList values;
            QList<Field *> fields;
            for (int i = 0; i < q.fieldCount(); ++i) {
                Field &f = *q.field(i);
                EXPECT_EQ(f.fieldName(), st.fields[i]);
                EXPECT_EQ(f.dataType(), st.types[i]);
                EXPECT_EQ(&q.fieldByName(st.fields[i]), &f);
                values << f.asString();
                fields << &f;
            }
            EXPECT_EQ(values, expected[s][round % 2]);
            EXPECT_EQ(q.findField(s == 0 ? u"Y"_s : u"X"_s), nullptr);
            if (round == 0)
                firstFields[s] = fields;
            else
                EXPECT_EQ(fields, firstFields[s]) << "the fields of the column list were made again";
        }
    }

    // A field set up by its caller stays matched by name: K follows into B's columns.
    q.close();
    q.setSQL(statements[0].sql);
    q.parameters()[0].setAsInteger(1);
    q.open();
    Field *k = &q.fieldByName(u"K"_s);
    k->displayLabel = u"Key"_s;
    q.close();
    q.setSQL(statements[1].sql);
    q.parameters()[0].setAsInteger(2);
    q.open();
    EXPECT_EQ(&q.fieldByName(u"K"_s), k);
    EXPECT_EQ(k->label(), u"Key"_s);
    EXPECT_EQ(q.fieldByName(u"Z"_s).asString(), u"b2"_s);
}

// A run refills the value lists of the last one in place: nothing read before
// changes, whoever still holds it (a copied value, a clone, an edited record).
TEST(QueryPrepared, ARunRefillingTheLastOnesRowsLeavesWhatWasReadBefore)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE T (K int NOT NULL PRIMARY KEY, N int, V varchar(10), D datetime)"_s);
    c.execute(u"INSERT INTO T (K, N, V, D) VALUES (1, 10, 'a', '2024-01-02'), (2, NULL, NULL, NULL), "
              "(3, 3000000000, 'c', '2024-03-04'), (4, 40, 'dd', '2024-05-06')"_s);

    Query q(&c);
    q.cachedUpdates = true;
    q.setSQL(u"SELECT K, N, V, D FROM T WHERE K >= :A AND K <= :B ORDER BY K"_s);
    const auto run = [&q](int from, int to) {
        q.close();
        q.parameters()[0].setAsInteger(from);
        q.parameters()[1].setAsInteger(to);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(u"N"_s).asString() + u'|' + q.fieldByName(u"V"_s).asString() + u'|'
                    + q.fieldByName(u"D"_s).asDateTime().toString(u"MMdd"_s);
        return out;
    };
    EXPECT_EQ(run(1, 1), QStringList { u"10|a|0102"_s });
    q.first();
    const QVariant n = q.fieldByName(u"N"_s).value();
    const QVariant v = q.fieldByName(u"V"_s).value();
    // Each column's value changes kind from one run to the next: null, a large number, back.
    EXPECT_EQ(run(2, 2), QStringList { u"||"_s });
    EXPECT_TRUE(q.fieldByName(u"V"_s).isNull());
    EXPECT_EQ(run(3, 3), QStringList { u"3000000000|c|0304"_s });
    EXPECT_EQ(q.fieldByName(u"N"_s).value(), QVariant(qint64(3000000000)));
    EXPECT_EQ(run(1, 1), QStringList { u"10|a|0102"_s });
    EXPECT_EQ(n, QVariant(10));
    EXPECT_EQ(v, QVariant(u"a"_s));

    // An edited record and a clone hold the rows while the next runs refill theirs.
    EXPECT_EQ(run(1, 2), (QStringList { u"10|a|0102"_s, u"||"_s }));
    q.first();
    q.edit();
    q.fieldByName(u"V"_s).setAsString(u"e"_s);
    q.post();
    Dataset clone;
    clone.cloneCursor(q);
    EXPECT_EQ(run(3, 4), (QStringList { u"3000000000|c|0304"_s, u"40|dd|0506"_s }));
    EXPECT_EQ(column(clone, u"V"_s), (QStringList { u"e"_s, QString() }));
    EXPECT_EQ(run(1, 4).size(), 4);
    EXPECT_EQ(column(clone, u"N"_s), (QStringList { u"10"_s, QString() }));
    EXPECT_EQ(run(4, 4), QStringList { u"40|dd|0506"_s });
    EXPECT_EQ(q.recordCount(), 1);
}

// Values read where earlier runs' values stood are those a first read gives:
// texts of each length and kind, and NULL or a value of another type in the same
// column; a text read before keeps its value while someone holds it.
TEST(QueryPrepared, ValuesReadOverEarlierOnesAreThoseOfAFirstRead)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE T (K int NOT NULL PRIMARY KEY, V varchar(20), N int)"_s);
    const QList<std::pair<QVariant, QVariant>> rows = { { u"abc"_s, 1 }, { u"xyz"_s, u"x"_s },
        { u"a"_s, QVariant() }, { u"abcdefghij"_s, qint64(3000000000) }, { u""_s, 2.5 }, { QVariant(), 4 },
        { u"品號"_s, u"品"_s }, { u"xy"_s, 5 }, { u"uvw"_s, u""_s }, { u"品"_s, 6 }, { u"k"_s, QVariant() },
        { u"abcdefghijklmnopqrst"_s, 7 }, { u"mn"_s, u"nn"_s } };
    const auto bound = [](const QVariant &v) {
        return BoundValue { FieldType::Unknown, 0, v.isValid() ? v : nullValue() };
    };
    for (int k = 0; k < rows.size(); ++k)
        c.execute(u"INSERT INTO T (K, V, N) VALUES (?, ?, ?)"_s,
            { BoundValue { FieldType::Integer, 0, k }, bound(rows[k].first), bound(rows[k].second) });

    const QString sql = u"SELECT K, V, N FROM T WHERE K = :K"_s;
    const auto firstRead = [&](int k) {
        Query fresh(&c);
        fresh.setSQL(sql);
        fresh.parameters()[0].setAsInteger(k);
        fresh.open();
        return QVariantList { fresh.field(1)->value(), fresh.field(2)->value() };
    };
    Query q(&c);
    q.setSQL(sql);
    QList<std::pair<QString, QString>> held; // a text read, and the text it was
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < rows.size(); ++k) {
            q.close();
            q.parameters()[0].setAsInteger(k);
            q.open();
            SCOPED_TRACE("round " + std::to_string(round) + " K=" + std::to_string(k));
            const Field &v = q.fieldByName(u"V"_s);
            EXPECT_EQ(v.isNull(), !rows[k].first.isValid());
            EXPECT_EQ(v.asString(), rows[k].first.toString());
            const QVariantList want = firstRead(k);
            for (int i = 0; i < 2; ++i) {
                const QVariant got = q.field(i + 1)->value();
                EXPECT_EQ(got.typeId(), want[i].typeId()) << i;
                EXPECT_EQ(got, want[i]) << i;
            }
            if ((k + round) % 3 == 0) // the others are read over in place
                held.append({ v.asString(), rows[k].first.toString() });
        }
    }
    for (const auto &[text, was] : held)
        EXPECT_EQ(text, was);
}

TEST(DatasetReuse, AnIndexOrdersNumbersAsNumbersAndTextAsText)
{
    Dataset ds;
    ds.loadRows(rowsOf({ col(u"N"_s, FieldType::Integer), col(u"S"_s, FieldType::String, 5) },
        { { 10, u"10"_s }, { 9, u"9"_s }, { nullValue(), u"b"_s }, { 7, u"B"_s }, { 7, QString() },
            { 8, u""_s }, { -1, u"a"_s } }));
    ds.open();
    ds.setIndexFieldNames(u"N"_s);
    EXPECT_EQ(column(ds, u"N"_s), (QStringList { u""_s, u"-1"_s, u"7"_s, u"7"_s, u"8"_s, u"9"_s, u"10"_s }));
    // Equal keys keep the order of the records; a null string is NULL, before the empty one.
    EXPECT_EQ(column(ds, u"S"_s), (QStringList { u"b"_s, u"a"_s, u"B"_s, u""_s, u""_s, u"9"_s, u"10"_s }));
    ds.setIndexFieldNames(u"S"_s);
    EXPECT_EQ(column(ds, u"N"_s), (QStringList { u"7"_s, u"8"_s, u"10"_s, u"9"_s, u"7"_s, u"-1"_s, u""_s }));
}

namespace {

// What a dataset's observer hears, in order.
class OpenWatcher : public DatasetObserver {
public:
    QStringList seen;
    void activeChanged(Dataset &ds) override { seen.append(ds.active() ? u"open"_s : u"closed"_s); }
    void scrolled(Dataset &) override { seen.append(u"scrolled"_s); }
    void dataChanged(Dataset &) override { seen.append(u"data"_s); }
};

} // namespace

// Each re-open of one statement shows its own rows, records, state and events:
// results of 0, 1 and 2 rows, an observer, a filter and an index set between
// runs, and edits, deletes and a clone of the last run.
TEST(QueryPrepared, EachReopenShowsItsOwnRowsRecordsAndEvents)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE T (K int NOT NULL PRIMARY KEY, V varchar(10))"_s);
    c.execute(u"INSERT INTO T (K, V) VALUES (1, 'a'), (2, 'b'), (3, 'c')"_s);

    Query q(&c);
    q.cachedUpdates = true;
    q.setSQL(u"SELECT K, V FROM T WHERE K >= :A AND K <= :B ORDER BY K"_s);
    QStringList events;
    q.afterOpen = [&events](Dataset &ds) { events << u"afterOpen %1"_s.arg(ds.recordCount()); };
    q.afterScroll
        = [&events](Dataset &ds) { events << u"afterScroll "_s + ds.fieldByName(u"V"_s).asString(); };
    QStringList opened; // the events of the last open
    QList<Bookmark> marks; // every record's bookmark of every run
    const auto run = [&](int from, int to) {
        q.close();
        q.parameters()[0].setAsInteger(from);
        q.parameters()[1].setAsInteger(to);
        events.clear();
        q.open();
        opened = events;
        EXPECT_TRUE(q.bof());
        EXPECT_EQ(q.eof(), q.recordCount() == 0);
        EXPECT_EQ(q.state(), DataSetState::Browse);
        EXPECT_EQ(q.changeCount(), 0);
        const QString current = q.fieldByName(u"V"_s).asString(); // the first record's, before moving
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            EXPECT_EQ(q.updateStatus(), UpdateStatus::Unmodified);
            EXPECT_EQ(q.fieldByName(u"V"_s).oldValue(), q.fieldByName(u"V"_s).value());
            for (Bookmark before : std::as_const(marks))
                EXPECT_NE(q.bookmark(), before);
            marks << q.bookmark();
            out << q.fieldByName(u"V"_s).asString();
        }
        q.first();
        EXPECT_EQ(current, out.value(0));
        return out;
    };

    EXPECT_EQ(run(1, 0), QStringList());
    EXPECT_EQ(opened, QStringList { u"afterOpen 0"_s });
    EXPECT_EQ(run(1, 1), QStringList { u"a"_s });
    EXPECT_EQ(opened, (QStringList { u"afterOpen 1"_s, u"afterScroll a"_s }));
    EXPECT_EQ(run(1, 2), (QStringList { u"a"_s, u"b"_s }));
    EXPECT_EQ(opened, (QStringList { u"afterOpen 2"_s, u"afterScroll a"_s }));
    const Bookmark kept = q.bookmark();
    EXPECT_EQ(run(1, 2), (QStringList { u"a"_s, u"b"_s }));
    EXPECT_FALSE(q.bookmarkValid(kept));
    q.afterOpen = nullptr;
    q.afterScroll = nullptr;

    OpenWatcher watcher;
    q.addObserver(&watcher);
    EXPECT_EQ(run(2, 3), (QStringList { u"b"_s, u"c"_s }));
    EXPECT_EQ(watcher.seen.mid(0, 2), (QStringList { u"closed"_s, u"open"_s }));
    q.removeObserver(&watcher);

    q.onFilterRecord = [](Dataset &ds) { return ds.fieldByName(u"V"_s).asString() != u"b"_s; };
    q.setFiltered(true);
    EXPECT_EQ(run(1, 3), (QStringList { u"a"_s, u"c"_s }));
    q.setIndexFieldNames(u"V:D"_s);
    EXPECT_EQ(run(1, 3), (QStringList { u"c"_s, u"a"_s }));
    q.setFiltered(false);
    EXPECT_EQ(run(1, 3), (QStringList { u"c"_s, u"b"_s, u"a"_s }));
    q.setIndexFieldNames(QString());
    EXPECT_EQ(run(1, 3), (QStringList { u"a"_s, u"b"_s, u"c"_s }));

    // Pending changes: a clone still shows them, the next run has the rows as read.
    q.first();
    q.edit();
    q.fieldByName(u"V"_s).setAsString(u"x"_s);
    q.post();
    q.last();
    q.deleteRecord();
    EXPECT_EQ(q.changeCount(), 2);
    Dataset clone;
    clone.cloneCursor(q);
    EXPECT_EQ(column(clone, u"V"_s), (QStringList { u"x"_s, u"b"_s }));
    EXPECT_EQ(run(1, 3), (QStringList { u"a"_s, u"b"_s, u"c"_s }));
    q.first();
    q.edit();
    q.fieldByName(u"V"_s).setAsString(u"y"_s);
    q.post();
    EXPECT_EQ(q.fieldByName(u"V"_s).oldValue(), QVariant(u"a"_s));
    clone.close();
    EXPECT_EQ(run(2, 2), QStringList { u"b"_s });
    EXPECT_EQ(run(1, 3), (QStringList { u"a"_s, u"b"_s, u"c"_s }));
}

// A run that fails midway leaves its statement ready for the next run.
TEST(QueryPrepared, ARunFailingMidwayLeavesTheStatementReady)
{
    qntest::SqliteServer server;
    Connection c(server.connectionString());
    c.execute(u"CREATE TABLE T (K int NOT NULL PRIMARY KEY, N bigint)"_s);
    c.execute(u"INSERT INTO T (K, N) VALUES (1, -5), (2, -9223372036854775807 - 1), (3, 7)"_s);
    Query q(&c);
    q.setSQL(u"SELECT K, ABS(N) AS A FROM T WHERE K <= :K ORDER BY K"_s);
    for (const int last : { 1, 3, 1, 3, 1 }) {
        q.close();
        q.parameters()[0].setAsInteger(last);
        if (last == 3) {
            EXPECT_THROW(q.open(), DbError); // the second row overflows
            EXPECT_FALSE(q.active());
            continue;
        }
        q.open();
        EXPECT_EQ(q.recordCount(), 1);
        EXPECT_EQ(q.fieldByName(u"A"_s).asString(), u"5"_s);
    }
}
