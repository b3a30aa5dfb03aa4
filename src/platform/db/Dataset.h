// The one record-set abstraction under every query, table object and client
// dataset (the platform's TDataSet with an in-memory record store): fields, a
// cursor, browse/edit/insert states with post and cancel, before/after events,
// clones sharing the records, master-detail, an in-memory sort, and writing its
// changes back to one base table by key.
#pragma once
#include "platform/db/Field.h"
#include "platform/db/Types.h"
#include "qn_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace plat::db {

class Connection;
struct RecordStore;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

struct QN_CORE_EXPORT LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

// Notified of changes, for data-aware controls (all no-ops by default).
class QN_CORE_EXPORT DatasetObserver {
public:
    virtual ~DatasetObserver() = default;
    virtual void activeChanged(Dataset &) { }
    virtual void stateChanged(Dataset &) { }
    virtual void recordChanged(Dataset &, Field *field) { (void)field; } // field null: whole record
    virtual void scrolled(Dataset &) { }
    virtual void dataChanged(Dataset &) { } // records added, removed or reordered
    virtual void layoutChanged(Dataset &) { } // a field shown or hidden
    // The dataset is being destroyed: forget it (the observer is removed afterwards).
    virtual void destroyed(Dataset &) { }
};

using Bookmark = qint64; // identity of a record, valid while the record exists

// An update or delete found no row: the record was removed, or (checkRowAsRead)
// changed since it was read.
class QN_CORE_EXPORT RecordChangedError : public DbError {
public:
    using DbError::DbError;
};

class QN_CORE_EXPORT Dataset {
public:
    using Event = std::function<void(Dataset &)>;

    Dataset();
    virtual ~Dataset();
    Dataset(const Dataset &) = delete;
    Dataset &operator=(const Dataset &) = delete;

    QString name; // the component name

    // ----- fields
    int fieldCount() const;
    Field *field(int index) const;
    Field *findField(const QString &name) const; // case-insensitive; duplicates resolve to the first
    Field &fieldByName(const QString &name) const; // raises plat::Error "Field 'X' not found"
    QList<Field *> fields() const;
    // Defines a field before opening (calculated and lookup fields, or a table
    // built in memory). Data fields defined before opening keep their handlers
    // and properties when the rows arrive.
    Field &addField(const QString &name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    void clearFields();
    QVariant fieldValues(const QString &names) const; // ";"-separated: a QVariantList for several

    // ----- open and close
    void open();
    void close();
    bool active() const;
    void setActive(bool active) { active ? open() : close(); }
    // An in-memory table: fields as defined, no rows (the platform's CreateDataSet).
    void createDataSet();
    // Loads rows (fields from the columns, merged with fields already defined).
    void loadRows(const Rows &rows);

    // ----- cursor
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recordCount() const; // records visible through the filter
    int recNo() const; // 1-based, 0 when empty, -1 while inserting
    void setRecNo(int recNo);
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark bookmark) const;
    void gotoBookmark(Bookmark bookmark);
    // keyFields ";"-separated; values a QVariantList for several fields.
    bool locate(const QString &keyFields, const QVariant &values, LocateOptions options = {});
    QVariant lookup(const QString &keyFields, const QVariant &values, const QString &resultFields);

    // ----- editing
    DataSetState state() const;
    bool editing() const; // in edit or insert
    bool modified() const;
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord(); // the platform's Delete
    void checkBrowseMode(); // posts an edit or insert in progress
    void refresh(); // re-reads the rows (queries), keeping the position where possible
    bool canModify() const;
    bool readOnly = false;

    // ----- writing back
    // Live: each post and delete is written at once to updateTable through
    // updateConnection (in the caller's transaction). Cached: changes wait for
    // applyUpdates. A failed write leaves the record in its edit state.
    bool cachedUpdates = false;
    QString updateTable; // base table; empty: the table of the first data column
    QStringList updateKeys; // key columns; empty: the table's primary key
    Connection *updateConnection = nullptr;
    // An update or delete also requires the row's other stored values as read
    // (NULL as IS NULL; long texts, binaries and dates left out): a row whose
    // key now names another record is not written (RecordChangedError). A row
    // written is read back, so what the database stored is the value as read.
    bool checkRowAsRead = false;
    // Reads the current record's row of the base table again, by its key, as the row
    // as read (an unchanged record in browse only): a later change of the row by
    // someone else is then told apart from one made before the edit began.
    bool refreshRecord();
    int applyUpdates(); // writes every pending change; returns their number
    void cancelUpdates(); // forgets pending changes, restoring the fetched values
    void mergeChangeLog(); // keeps the current values as the fetched ones
    // The current record is a pending insert again: the save that took it as
    // written did not reach the database.
    void markInserted();
    UpdateStatus updateStatus() const;
    int changeCount() const;

    // ----- filter, sort, master-detail
    std::function<bool(Dataset &)> onFilterRecord;
    bool filtered() const { return m_filtered; }
    void setFiltered(bool filtered);
    // ";"-separated field names; each may end in ":D" for descending.
    void setIndexFieldNames(const QString &names);
    QString indexFieldNames() const;
    // In-memory master-detail: only the records whose detailFields equal the
    // master's current masterFields are visible (";"-separated lists).
    void setMaster(Dataset *master, const QString &masterFields, const QString &detailFields);
    Dataset *master() const;

    // ----- clones share the records, with a cursor of their own
    void cloneCursor(Dataset &source);

    // ----- controls and observers
    void disableControls();
    void enableControls();
    bool controlsDisabled() const;
    void addObserver(DatasetObserver *observer);
    // Whether a data-aware control may put the browsing dataset into edit state
    // (the platform's AutoEdit); unset, it may. While it may not, the controls
    // show the values read-only. Its owner calls notifyAutoEditChanged when the
    // answer changes.
    std::function<bool()> autoEdit;
    bool controlsMayEdit() const { return editing() || !autoEdit || autoEdit(); }
    void notifyAutoEditChanged();
    // Tells the observers that fields were shown or hidden.
    void notifyLayoutChanged();
    // Tells the observers of a field that it shows its value another way (a
    // display handler bound after the records came): they show it again.
    void notifyFieldShownAnew(Field *field);
    void removeObserver(DatasetObserver *observer);

    // ----- events
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, beforeEdit, afterEdit;
    Event beforePost, afterPost, beforeCancel, afterCancel;
    Event beforeDelete, afterDelete, beforeScroll, afterScroll;
    Event onNewRecord, onCalcFields;
    Event beforeRefresh, afterRefresh;

protected:
    // Supplies the rows on open (queries run their statement here). The default
    // keeps the records already loaded.
    virtual void internalOpen();
    // Loads rows as loadRows does, taking the rows' value lists: the lists left
    // in `rows` are those of the records replaced, for the next run to refill.
    void takeRows(Rows &rows);
    // Writes one change when live; the default writes through updateConnection.
    virtual void internalApply(UpdateStatus status);

private:
    void load(const Rows &rows, Rows *taken);
    // The base table, its columns among the fields and its key columns.
    struct WriteTargets;
    WriteTargets writeTargets(Connection &con);

    friend class Field;
    friend class Query; // a plain query's state goes to the next query of its text
    struct Impl;
    // The insides of datasets that went without using them, taken by the next ones made.
    static std::vector<std::unique_ptr<Impl>> &spareInsides();
    static std::unique_ptr<Impl> newInside(Dataset *owner);
    std::unique_ptr<Impl> d;
    bool m_filtered = false;
};

} // namespace plat::db
