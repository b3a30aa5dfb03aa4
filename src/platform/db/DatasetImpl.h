// The inside of a dataset (shared by its source files).
#pragma once
#include "platform/AddressCache.h"
#include "platform/db/Dataset.h"
#include "platform/db/RecordStore.h"

#include <source_location>

namespace plat::db {

// One field of the index (the sort order of the view).
struct SortKey {
    Field *field;
    int slot;
    FieldType type;
    bool descending;
};

struct Dataset::Impl {
    explicit Impl(Dataset *owner) : q(owner) { }

    Dataset *q;
    std::vector<std::unique_ptr<Field>> fields;
    // Names compared as QString::compare with Qt::CaseInsensitive, hashed by their folded case.
    struct FoldedHash {
        size_t operator()(const QString &name) const noexcept;
    };
    struct FoldedEqual {
        bool operator()(const QString &a, const QString &b) const noexcept
        {
            return a == b || QString::compare(a, b, Qt::CaseInsensitive) == 0; // mostly asked as spelt
        }
    };
    // Fields by name, the first of a repeated name: a table over their folded
    // hashes, made at the first look-up after the fields changed. A name asked
    // again by the same text object (a literal, mostly) is found by its address.
    struct FieldNames {
        struct Slot {
            size_t hash = 0;
            Field *field = nullptr; // null: a free slot
        };
        std::vector<Slot> slots; // a power of two in number, at most half of them used
        bool valid = false;
        // Made on first use, apart: the lists of fields a query takes back are moved about.
        std::unique_ptr<plat::AddressCache<QString, Field *>> byAddress;

        void build(const std::vector<std::unique_ptr<Field>> &fields);
        Field *find(const QString &name) const;
        Field *byItsAddress(const QString &name) const
        {
            Field *const *known = byAddress ? byAddress->find(name) : nullptr;
            return known ? *known : nullptr;
        }
        void remember(const QString &name, Field *field)
        {
            if (!byAddress)
                byAddress = std::make_unique<plat::AddressCache<QString, Field *>>();
            byAddress->put(name, field);
        }
        bool unused() const { return slots.empty() && !valid && !byAddress; }
    };
    mutable FieldNames fieldNames;
    mutable int calculatedKnown = -1; // whether a field is calculated or a lookup; -1: not known yet
    // The list of fields changed: names and kinds are looked at again.
    void fieldsChanged()
    {
        fieldNames.valid = false;
        calculatedKnown = -1;
        sortKeysValid = false;
    }
    // The index's keys as last worked out, for indexNames as it was then.
    mutable std::vector<SortKey> sortKeyCache;
    mutable QString sortKeysFor;
    mutable bool sortKeysValid = false;
    // The fields of the last few other column lists, with their names: a query
    // that runs statements of a few tables in turn takes them back instead of
    // making them again each time (only fields as made from their columns, of a
    // dataset no control or other dataset follows).
    struct RetiredFields {
        QList<Column> columns;
        std::vector<std::unique_ptr<Field>> fields;
        FieldNames names;
    };
    std::vector<RetiredFields> retiredFields;
    bool swapFields(const QList<Column> &bound, const QList<Column> &next);
    std::shared_ptr<RecordStore> store;
    const RecordStore *boundStore = nullptr; // the store the data fields are bound to
    std::vector<Record *> view; // visible records in cursor order
    int cur = -1;
    Bookmark curId = 0; // the record at cur (read without touching a record that may be gone)
    bool bof = true;
    bool eof = true;
    DataSetState state = DataSetState::Inactive;

    // Edit and insert: the record buffer.
    QVariantList buffer;
    bool hasBuffer = false;
    Bookmark editId = 0; // the record being edited
    Bookmark insertBefore = 0; // the record a new one goes before; 0: at the end
    bool modified = false;
    Record *context = nullptr; // a record read outside the cursor (filter, writing)

    QString indexNames;

    // Master-detail.
    // Follows the master's current record.
    class MasterLink : public DatasetObserver {
    public:
        explicit MasterLink(Dataset *detail) : m_detail(detail) { }
        void activeChanged(Dataset &) override;
        void scrolled(Dataset &) override;
        void dataChanged(Dataset &) override;
        void recordChanged(Dataset &, Field *field) override;

    private:
        Dataset *m_detail;
    };
    Dataset *master = nullptr;
    QStringList masterFields, detailFields;
    std::unique_ptr<MasterLink> link;
    bool linkApplied = false;
    bool linkActive = false;
    QVariantList linkValues;
    std::vector<Dataset *> details;

    // Catalog of the table written back (read once per table).
    const Connection *catalogConnection = nullptr;
    QString catalogTable;
    QStringList catalogColumns, catalogKeys;

    std::vector<DatasetObserver *> observers;
    int disableCount = 0;
    bool activeChangedWhileDisabled = false;

    // ----- Dataset.cpp
    // A query's records and fields as it leaves them, for the next query of the
    // same text: only of a dataset nothing else follows or shares and whose
    // fields are as made from their columns.
    bool keepable() const;
    void closeForKeeping(); // closed without events (its dataset is going)
    void adoptedBy(Dataset *owner);
    bool unused() const; // as made: no member changed
    bool spare = false; // a new query's unused inside, handed on without being used
    [[noreturn]] void raise(
        const QString &message, std::source_location where = std::source_location::current()) const;
    void checkActive(std::source_location where = std::source_location::current()) const;
    void checkInactive(std::source_location where = std::source_location::current()) const;
    void bindFields(const QList<Column> &columns);
    Field *fieldNamed(const QString &name) const;
    void attach(std::shared_ptr<RecordStore> newStore);
    void detach();
    void activate();
    // Calculated and lookup fields (most datasets have none).
    void calculate()
    {
        if (hasCalculatedFields())
            calculateFields();
    }
    bool hasCalculatedFields() const { return calculatedKnown >= 0 ? calculatedKnown > 0 : findCalculated(); }
    void clearCalculated()
    {
        if (hasCalculatedFields())
            clearCalculatedFields();
    }
    bool findCalculated() const;
    void calculateFields();
    void clearCalculatedFields();
    template<class F> void notify(F &&call);
    void notifyActive()
    {
        if (disableCount > 0 || !observers.empty()) // else nothing to tell or to keep
            tellActive();
    }
    void tellActive();
    void notifyState();
    void notifyScrolled();
    void notifyRecord(Field *field);
    void notifyData();

    // ----- DatasetCursor.cpp
    Record *current() const { return cur >= 0 && cur < int(view.size()) ? view[cur] : nullptr; }
    Bookmark currentId() const;
    void setCur(int index)
    {
        cur = index >= 0 && index < int(view.size()) ? index : -1;
        curId = cur >= 0 ? view[cur]->id : 0;
    }
    const std::vector<SortKey> &sortKeys() const;
    void buildView();
    bool visible(Record &rec);
    int placeRecord(Record *rec, bool added);
    void resync(Bookmark keep, int fallback, bool resetFlags);
    void reposition(int index, bool found, bool resetFlags);
    void syncViews(Bookmark keep, int fallback);
    void syncRecord(Record *rec, bool added);
    void placeAt(int index); // moves the cursor without events and recalculates
    bool matchesMaster(const Record &rec) const;
    bool passesFilter(Record &rec);
    bool matches(const Record &rec, const QList<Field *> &keys, const QVariantList &values,
        LocateOptions options) const;
    int findRecord(const QString &keyFields, const QVariant &values, LocateOptions options,
        QList<Field *> *keysOut = nullptr) const;
    QList<Field *> resolveFields(const QString &names) const;
    void masterChanged();
    void unlinkMaster();
    QVariantList masterValues() const;

    // ----- DatasetEdit.cpp
    bool writesThrough() const;
    Record *storeBuffer();
    Record *editRecord() const;
    void dropBuffer();
    void setLinkFields();
    void checkRequired();
    void checkCanModify(std::source_location where = std::source_location::current()) const;
    void beginInsert(bool append);
};

// The names of a ";"-separated field list.
QStringList splitFieldNames(const QString &names);

} // namespace plat::db
