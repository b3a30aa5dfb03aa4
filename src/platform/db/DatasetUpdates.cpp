// Writing a dataset's changes back to its base table: UPDATE, INSERT and
// DELETE by key (and, where asked, by the row's other values as read), with
// "?" parameters, through the update connection.
#include "platform/db/Dataset.h"

#include "platform/db/Connection.h"
#include "platform/db/DatasetImpl.h"
#include "platform/db/DatasetValues.h"
#include "platform/db/FieldType.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace plat::db {
namespace {

// [name] for each part of a dotted name ("DB..T" keeps its empty owner).
QString quoteName(const QString &name)
{
    QStringList parts = name.split(u'.');
    for (QString &part : parts) {
        if (part.isEmpty() || (part.startsWith(u'[') && part.endsWith(u']')))
            continue;
        part = u'[' + QString(part).replace(u"]"_s, u"]]"_s) + u']';
    }
    return parts.join(u'.');
}

QString lastPart(const QString &name)
{
    QString last = name.section(u'.', -1);
    if (last.startsWith(u'[') && last.endsWith(u']'))
        last = last.mid(1, last.size() - 2);
    return last;
}

bool sameTable(const QString &a, const QString &b)
{
    return QString::compare(lastPart(a), lastPart(b), Qt::CaseInsensitive) == 0;
}

struct Target {
    Field *field;
    QString column; // as the table spells it
};

BoundValue bind(const Field &field, const QVariant &value)
{
    BoundValue b;
    b.type = values::isText(field.dataType()) ? FieldType::WideString : field.dataType();
    b.size = field.size();
    b.value = values::isNull(value) ? values::null() : value;
    return b;
}

// "[K1] = ? AND [K2] IS NULL" over the values of the keys as read (else as they are now).
QString whereClause(const QList<Target> &keys, QList<BoundValue> &params, bool xAsRead = true)
{
    QStringList terms;
    for (const Target &k : keys) {
        const QVariant value = xAsRead ? k.field->oldValue() : k.field->value();
        if (values::isNull(value)) {
            terms.append(quoteName(k.column) + u" IS NULL"_s);
        } else {
            terms.append(quoteName(k.column) + u" = ?"_s);
            params.append(bind(*k.field, value));
        }
    }
    return terms.join(u" AND "_s);
}

// A value as the table stores it: a text is bound as a text whatever its column's type.
BoundValue bindStored(const Field &field, const QVariant &value)
{
    BoundValue b = bind(field, value);
    if (value.typeId() == QMetaType::QString)
        b.type = FieldType::WideString;
    return b;
}

// The columns of the row the keys name now (xAsRead: as they were read), as the table stores them.
Rows storedRow(Connection &con, const QString &table, const QList<Target> &columns, const QList<Target> &keys,
    bool xAsRead = false)
{
    QStringList names;
    for (const Target &t : columns)
        names.append(quoteName(t.column));
    QList<BoundValue> params;
    const QString where = whereClause(keys, params, xAsRead);
    return con.select(
        u"SELECT "_s + names.join(u", "_s) + u" FROM "_s + quoteName(table) + u" WHERE "_s + where, params);
}

// A value both servers compare with "=" as it was read: not a long text or a
// binary (SQL Server compares neither), nor a date (held as text on SQLite).
bool comparesAsRead(FieldType type)
{
    if (isNumericType(type))
        return true;
    switch (type) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::FixedChar:
    case FieldType::Guid:
    case FieldType::Boolean:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void recordChanged()
{
    throw RecordChangedError(u"Record not found or changed by another user"_s);
}

} // namespace

struct Dataset::WriteTargets {
    QString table;
    QList<Target> targets, keys;
};

Dataset::WriteTargets Dataset::writeTargets(Connection &con)
{
    // The base table: as set, else the table of the first data column.
    QString table = updateTable;
    for (const auto &f : d->fields) {
        if (!table.isEmpty())
            break;
        if (f->m_kind == FieldKind::Data && f->m_slot >= 0)
            table = d->store->columns.value(f->m_slot).baseTable;
    }
    if (table.isEmpty())
        throw DbError(u"Insufficient base table information for updating or refreshing."_s);
    if (d->catalogConnection != &con || d->catalogTable != table) {
        d->catalogColumns = con.tableColumns(table);
        d->catalogKeys = con.primaryKey(table);
        d->catalogConnection = &con;
        d->catalogTable = table;
    }

    // Fields of the base table's columns (the first of a repeated name).
    QList<Target> targets;
    QSet<QString> seen;
    for (const auto &f : d->fields) {
        if (f->m_kind != FieldKind::Data || f->m_slot < 0)
            continue;
        const Column &c = d->store->columns.value(f->m_slot);
        QString name = f->m_name;
        if (!c.baseTable.isEmpty()) {
            if (!sameTable(c.baseTable, table))
                continue;
            if (!c.baseColumn.isEmpty())
                name = c.baseColumn;
        }
        for (const QString &column : d->catalogColumns) {
            if (QString::compare(column, name, Qt::CaseInsensitive) != 0)
                continue;
            if (!seen.contains(column.toLower())) {
                seen.insert(column.toLower());
                targets.append({ f.get(), column });
            }
            break;
        }
    }

    // Key columns: as set, else the primary key; a table without one is matched on every column.
    const QStringList keyNames = updateKeys.isEmpty() ? d->catalogKeys : updateKeys;
    QList<Target> keys;
    for (const QString &k : keyNames) {
        bool found = false;
        for (const Target &t : targets)
            if (QString::compare(t.column, k, Qt::CaseInsensitive) == 0) {
                keys.append(t);
                found = true;
                break;
            }
        if (!found)
            throw DbError(u"Insufficient key column information for updating or refreshing."_s);
    }
    if (keyNames.isEmpty())
        keys = targets;
    return { table, targets, keys };
}

bool Dataset::refreshRecord()
{
    Record *rec = d->current();
    if (!updateConnection || !checkRowAsRead || !rec || d->hasBuffer
        || rec->status != UpdateStatus::Unmodified)
        return false;
    Connection &con = *updateConnection;
    const WriteTargets w = writeTargets(con);
    const Rows rows = storedRow(con, w.table, w.targets, w.keys);
    if (rows.rows.size() != 1)
        return false;
    const QVariantList &row = rows.rows.first();
    bool changed = false;
    for (qsizetype i = 0; i < w.targets.size() && i < row.size(); ++i) {
        const int slot = w.targets[i].field->m_slot;
        const QVariant stored = values::normalize(row[i], d->store->columns.value(slot).type);
        if (slot < rec->values.size()
            && !values::same(rec->values[slot], stored, w.targets[i].field->dataType())) {
            rec->values[slot] = stored;
            changed = true;
        }
    }
    if (changed) {
        d->calculate();
        d->notifyRecord(nullptr);
    }
    return changed;
}

void Dataset::internalApply(UpdateStatus status)
{
    if (!updateConnection || status == UpdateStatus::Unmodified)
        return;
    Connection &con = *updateConnection;
    const WriteTargets w = writeTargets(con);
    const QString &table = w.table;
    const QList<Target> &targets = w.targets;
    const QList<Target> &keys = w.keys;

    // The other columns the row is matched on as read: those read from the table
    // itself (a driver that names no base table: every column of its name).
    QList<Target> asRead;
    if (checkRowAsRead) {
        bool namesTables = false;
        for (const Column &c : std::as_const(d->store->columns))
            namesTables = namesTables || !c.baseTable.isEmpty();
        for (const Target &t : std::as_const(targets)) {
            const Column &c = d->store->columns.value(t.field->m_slot);
            bool isKey = false;
            for (const Target &k : std::as_const(keys))
                isKey = isKey || k.field == t.field;
            if (!isKey && comparesAsRead(c.type) && (!namesTables || !c.baseTable.isEmpty()))
                asRead.append(t);
        }
    }
    const auto rowWhere = [&](QList<BoundValue> &params) {
        QString where = whereClause(keys, params);
        if (!asRead.isEmpty())
            where += u" AND "_s + whereClause(asRead, params);
        return where;
    };
    // The row as read, matched on its values as the table stores them: a value its column
    // cannot hold as such (a text SQLite keeps in a number column) is read as another value,
    // which "=" does not find. The row under the key as read stands for the row as read when
    // its values read as those: the where of its stored values. Empty when it does not.
    const auto storedRowWhere = [&](QList<BoundValue> &params) {
        if (asRead.isEmpty())
            return QString();
        const Rows rows = storedRow(con, table, asRead, keys, true);
        if (rows.rows.size() != 1)
            return QString();
        const QVariantList &row = rows.rows.first();
        QList<BoundValue> stored;
        QStringList terms;
        for (qsizetype i = 0; i < asRead.size(); ++i) {
            const Target &t = asRead[i];
            const QVariant value = row.value(i);
            bool same = false;
            try {
                same = values::same(values::normalize(value, d->store->columns.value(t.field->m_slot).type),
                    t.field->oldValue(), t.field->dataType());
            } catch (const std::exception &) {
                // a value that does not read is not the one read
            }
            if (!same)
                return QString();
            if (values::isNull(value)) {
                terms.append(quoteName(t.column) + u" IS NULL"_s);
            } else {
                terms.append(quoteName(t.column) + u" = ?"_s);
                stored.append(bindStored(*t.field, value));
            }
        }
        const QString where = whereClause(keys, params) + u" AND "_s + terms.join(u" AND "_s);
        params += stored;
        return where;
    };
    // The row as stored after the write, read by its key as written: what the
    // database made of the values (defaults, rounding) is the row as read.
    const auto readBack = [&] {
        if (asRead.isEmpty())
            return;
        const Rows rows = storedRow(con, table, asRead, keys);
        if (rows.rows.size() != 1)
            return;
        const QVariantList &row = rows.rows.first();
        std::vector<std::pair<int, QVariant>> stored;
        for (qsizetype i = 0; i < asRead.size() && i < row.size(); ++i) {
            const int slot = asRead[i].field->m_slot;
            stored.emplace_back(slot, values::normalize(row[i], d->store->columns.value(slot).type));
        }
        if (d->context) {
            d->context->readBack = std::move(stored);
        } else if (d->hasBuffer) {
            // A live post: the buffer is what the record keeps.
            for (auto &[slot, value] : stored)
                if (slot < d->buffer.size())
                    d->buffer[slot] = std::move(value);
        }
    };

    QList<BoundValue> params;
    if (status == UpdateStatus::Inserted) {
        QStringList columns, marks;
        for (const Target &t : targets) {
            const QVariant v = t.field->value();
            if (values::isNull(v))
                continue;
            columns.append(quoteName(t.column));
            marks.append(u"?"_s);
            params.append(bind(*t.field, v));
        }
        if (columns.isEmpty())
            return;
        con.execute(u"INSERT INTO "_s + quoteName(table) + u" ("_s + columns.join(u", "_s) + u") VALUES ("_s
                + marks.join(u", "_s) + u')',
            params);
        readBack();
        return;
    }
    if (status == UpdateStatus::Modified) {
        QStringList sets;
        for (const Target &t : targets) {
            const QVariant v = t.field->value();
            if (values::same(v, t.field->oldValue(), t.field->dataType()))
                continue;
            sets.append(quoteName(t.column) + u" = ?"_s);
            params.append(bind(*t.field, v));
        }
        if (sets.isEmpty())
            return;
        const QList<BoundValue> setParams = params;
        const QString update
            = u"UPDATE "_s + quoteName(table) + u" SET "_s + sets.join(u", "_s) + u" WHERE "_s;
        if (con.execute(update + rowWhere(params), params) == 0) {
            params = setParams;
            const QString where = storedRowWhere(params);
            if (where.isEmpty() || con.execute(update + where, params) == 0)
                recordChanged();
        }
        readBack();
        return;
    }
    const QString remove = u"DELETE FROM "_s + quoteName(table) + u" WHERE "_s;
    if (con.execute(remove + rowWhere(params), params) == 0) {
        params.clear();
        const QString where = storedRowWhere(params);
        if (where.isEmpty() || con.execute(remove + where, params) == 0)
            recordChanged();
    }
}

} // namespace plat::db
