// The service counters of the module: "TransactionSQL" (statements in one
// transaction), "COPYRECORD" (one row copied within a table) and "SimpleSql"
// (the chosen columns of a caller's SELECT).
#include "counters/CounterModule.h"
#include "platform/Errors.h"

#include "core/TextUtils.h"
#include "counters/CounterSupport.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <QRegularExpression>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// An encoded statement: segments cut at code 3; every even-numbered segment is
// a decimal number standing for two characters (high byte, low byte).
QString decodeStatement(const QString &text)
{
    // The split keeps empty segments, so numbers stay at odd indexes even when the text begins
    // with code 3 or two numbers stand side by side.
    const QStringList segments = text.split(QChar(3));
    QString out;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        // The index counts from 0, so the numbers sit at 1, 3, 5 and so on. 16706 is 65 * 256 + 66
        // and becomes "AB"; bits above the low 16 are dropped.
        if (i % 2 == 1)
            out += TdmCounter::WordToString(quint16(plat::strToInt64(segments[i]) & 0xFFFF));
        else
            out += segments[i];
    }
    return plat::trim(out);
}

// Names that go into the statement text as they are: a database (may be empty),
// a table or a key column. Anything else could change the statement.
bool isPlainName(const QString &name, bool mayBeEmpty)
{
    static const QRegularExpression plain(u"^[A-Za-z0-9_#@$]+$"_s);
    // The pattern needs at least one character, so mayBeEmpty alone decides about an empty name.
    return name.isEmpty() ? mayBeEmpty : plain.match(name).hasMatch();
}

// Doubles single quotes for a literal whose outer quotes the caller writes: O'Neil becomes
// O''Neil.
QString quotedValue(const QString &value)
{
    return QString(value).replace(u"'"_s, u"''"_s);
}

// NotFound is kept apart from Failed because DoCopyRecord answers the two differently;
// DoCopyRecord2 turns both into false.
enum class SourceRow { Found, NotFound, Failed };

// Steps shared by the two record copies: select the source row by its keys and
// keep its values in field order.
SourceRow readSourceRow(TdmCounter &m, const QString &xDBName, const QString &xTable,
    const QString &xKeyField, const QString &xKeyData, QVariantList &values, QString &sqlText)
{
    // Both names are joined into the statement as they are, so they are checked before any text is
    // built. An empty database passes and leaves the table written as "..table".
    if (!isPlainName(xDBName, true) || !isPlainName(xTable, false))
        return SourceRow::Failed;
    // The second xTable is an alias: database D1 and table T1 give "SELECT * from D1..T1 T1 ".
    const QString select = u"SELECT * from "_s + xDBName + u".."_s + xTable + u" "_s + xTable + u" "_s;
    // The constant condition lets each key be added with a leading "and". With no keys it stands
    // alone, and the first row of the table is the one read.
    QString where = u" where 1=1 "_s;
    QString fields = xKeyField;
    QString data = xKeyData;
    // Fields and values are cut in step, and the field list decides when to stop. Fields "A1,A2"
    // with data "X,Y" add A1= 'X' and A2= 'Y'; values beyond the last field are ignored.
    while (!plat::trim(fields).isEmpty()) {
        fields = plat::trim(fields);
        data = plat::trim(data);
        const QString field = CutToken(fields, u","_s);
        const QString value = CutToken(data, u","_s);
        // A field name stands outside quotes, so it must be a plain name; the value beside it goes
        // through quotedValue instead.
        if (!isPlainName(plat::trim(field), false))
            return SourceRow::Failed;
        where += u" and "_s + field + u"= '"_s + quotedValue(value) + u"' "_s;
    }
    // Set before the query runs, so DoCopyRecord can show the statement in its answer when no row
    // is found.
    sqlText = select + where;
    try {
        m.qryCounter.close();
        m.qryCounter.setSQL(select + u"\r\n"_s + where);
        m.qryCounter.open();
        m.qryCounter.first();
        if (m.qryCounter.isEmpty())
            return SourceRow::NotFound;
        // The values are held in the list by position, which both copies use as the field index.
        // The query stays open here; the callers' scope guards close it.
        for (TField *field : m.qryCounter.fields())
            values.append(field->value());
        return SourceRow::Found;
    } catch (const std::exception &) {
        // The caller reports a failed read in its own words.
        return SourceRow::Failed;
    }
}

} // namespace

// Gives two characters for any value, the high byte first: 16706 (0x4142) gives "AB".
QString TdmCounter::WordToString(quint16 value)
{
    return QString(QChar(value >> 8)) + QChar(value & 0xFF);
}

// Answers with a text in each handled case: "Y" after the commit, or a message when the list is
// empty or a statement fails. An xInput1 that is no array raises in arrayOf, before FDBName or the
// database is touched.
QVariant TdmCounter::TransactionSQL(QVariant &xInput1, const QString &xInput2, const QString &xInput3)
{
    const QVariantList statements = counters::arrayOf(xInput1);
    if (statements.isEmpty())
        return u"NO ANY SQL !!"_s;
    const bool otherDatabase = !plat::trim(xInput2).isEmpty();
    const QString savedDBName = FDBName;
    if (otherDatabase)
        FDBName = xInput2;
    // FDBName is a member and outlives this call, so the guard puts the old name back on every way
    // out, including an exception.
    const auto restoreDBName = qScopeGuard([&] {
        if (otherDatabase)
            FDBName = savedDBName;
    });

    plat::db::Transaction transaction(dbCounter);
    try {
        for (const QVariant &statement : statements) {
            Query1.close();
            Query1.clearSQL();
            // An element that is Null or itself an array raises here, which rolls back the
            // statements already run for this call.
            QString text = counters::variantText(statement);
            if (xInput3 == u"Y")
                text = decodeStatement(text);
            Query1.setSQL(text);
            TransSqlCommand(Query1.name);
            Query1.execSQL();
        }
        transaction.commit();
        return u"Y"_s;
    } catch (const std::exception &e) {
        // Logged before the rollback, so the cause is on record even if the rollback raises too.
        WriteToAlertFile(u"CounterS"_s, u"LINE[14956] "_s + plat::errorText(e));
        transaction.rollback();
        return u"SQL error !!"_s;
    }
}

// Reads the source row through readSourceRow, inserts its values as a new row of the same table
// and overwrites the fields named in xReplace. An empty text means success; anything else is the
// message for the caller.
QVariant TdmCounter::DoCopyRecord(const QString &xDBName, const QString &xTable, const QString &xKeyField,
    const QString &xKeyData, const QString &xReplace)
{
    // readSourceRow leaves qryCounter open, so it is closed here whichever way the method ends.
    const auto closeSource = qScopeGuard([this] { counters::closeQuietly(qryCounter); });
    QVariantList values;
    QString sqlText;
    switch (readSourceRow(*this, xDBName, xTable, xKeyField, xKeyData, values, sqlText)) {
    case SourceRow::Failed:
        return u"SQL Error!"_s;
    case SourceRow::NotFound:
        return QString(u"找不到來源資料.SQL:"_s + sqlText);
    case SourceRow::Found:
        break;
    }
    try {
        CopyRecord.close();
        // The false condition opens the table with its columns but no rows, ready for the insert.
        // The names were already checked by readSourceRow.
        CopyRecord.setSQL(u" SELECT * FROM "_s + xDBName + u".."_s + xTable + u" WHERE 0=1 "_s);
        CopyRecord.updateTable = xDBName + u".."_s + xTable;
        CopyRecord.open();
        CopyRecord.insert();
        // Matching by position works because both statements select * from the same table.
        for (int k = 0; k < values.size(); ++k)
            CopyRecord.field(k)->setValue(values.at(k));
        // Replacements come after the copy, so they win over the source values, and before the
        // post. "A1,X||A2,Y,Z" sets A1 to "X" and A2 to "Y,Z", since an item is cut at its first
        // comma only.
        QString items = xReplace;
        while (!items.isEmpty()) {
            QString item = CutToken(items, u"||"_s);
            if (item.isEmpty())
                continue;
            const QString name = CutToken(item, u","_s);
            CopyRecord.fieldByName(name).setAsString(item);
        }
        CopyRecord.post();
        CopyRecord.close();
        return QString();
    } catch (const std::exception &) {
        // The cancel has its own try so that a second failure cannot replace the answer below.
        try {
            CopyRecord.cancel();
        } catch (...) {
            // The record is dropped with the close below; the failure is already answered.
        }
        counters::closeQuietly(CopyRecord);
        return u"SQL Error!"_s;
    }
}

// Fills a new row of the caller's dataset instead of writing to the table itself. Nothing is
// posted here, so after true the caller still has to complete and post the row. The target's
// fields must stand in the same order as the source columns.
bool TdmCounter::DoCopyRecord2(const QString &xDBName, const QString &xTable, const QString &xKeyField,
    const QString &xKeyData, TDataSet *xTargetTable)
{
    const auto closeSource = qScopeGuard([this] { counters::closeQuietly(qryCounter); });
    QVariantList values;
    QString sqlText;
    if (readSourceRow(*this, xDBName, xTable, xKeyField, xKeyData, values, sqlText) != SourceRow::Found)
        return false;
    try {
        xTargetTable->insert();
        for (int k = 0; k < values.size(); ++k) {
            TField *field = xTargetTable->field(k);
            // The target has fewer fields than the source row, so the copy stops with false.
            if (!field)
                return false;
            field->setValue(values.at(k));
        }
        return true;
    } catch (const std::exception &) {
        // A row that cannot be copied is the answer false; the caller reports it.
        return false;
    }
}

// Gives a list of rows, each a list of values in the order of xReturn. The result is an unassigned
// variant when the statement or column list is blank or no row is found, and a text when something
// fails.
QVariant TdmCounter::SimpleSql(
    const QString &xSql, const QString &xReturn, const QString &xOTHERDBNAME, const QString &xDoSbar)
{
    Q_UNUSED(xDoSbar);
    if (plat::trim(xSql).isEmpty() || plat::trim(xReturn).isEmpty())
        return QVariant();
    const bool otherDatabase = !plat::trim(xOTHERDBNAME).isEmpty();
    const QString savedDBName = FDBName;
    if (otherDatabase)
        FDBName = xOTHERDBNAME;
    const auto restoreDBName = qScopeGuard([&] {
        if (otherDatabase)
            FDBName = savedDBName;
    });

    // One more than the commas: "A,B,C" gives 3 places in each row.
    const int columns = int(xReturn.count(u',')) + 1;
    // Opening and reading have separate try blocks because the caller gets a different text for
    // each failure.
    try {
        qryCounter.close();
        qryCounter.clearSQL();
        qryCounter.addSQL(xSql);
        qryCounter.open();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        WriteCounterLog(u"Counters"_s, u"SimpleSql "_s + plat::errorText(e));
        return u"SQL ERROR!!"_s;
    }
    QVariant result;
    try {
        qryCounter.first();
        if (!qryCounter.isEmpty()) {
            QVariantList rows;
            rows.reserve(qryCounter.recordCount());
            for (; !qryCounter.eof(); qryCounter.next()) {
                QVariantList row(columns); // a list ending in "," leaves its last element unassigned
                QString rest = xReturn;
                for (int i = 0; !rest.isEmpty(); ++i) {
                    // Names are trimmed, so "A, B" finds field B.
                    const TField &field = qryCounter.fieldByName(plat::trim(CutToken(rest, u","_s)));
                    switch (field.dataType()) {
                    case plat::db::FieldType::DateTime:
                    case plat::db::FieldType::Date:
                        // Dates leave as eight digits without the time: 5 March 2024 gives
                        // "20240305". Float columns stay numbers, and the remaining types become
                        // text.
                        row[i] = field.asDateTime().toString(u"yyyyMMdd"_s);
                        break;
                    case plat::db::FieldType::Float:
                        row[i] = field.asFloat();
                        break;
                    default:
                        row[i] = field.asString();
                    }
                }
                rows.append(QVariant(row));
            }
            result = rows;
        }
        qryCounter.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        WriteCounterLog(u"Counters"_s, u"SimpleSql "_s + plat::errorText(e));
        return u"read Error !! "_s;
    }
    return result;
}
