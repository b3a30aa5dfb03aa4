// The records of a dataset, shared by the dataset and its clones.
#pragma once
#include "platform/db/Dataset.h"

#include <QList>
#include <QVariant>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace plat::db {

struct Record {
    Bookmark id = 0;
    QVariantList values; // current values, one per store column
    UpdateStatus status = UpdateStatus::Unmodified;
    qint64 changeSeq = 0; // order of the first pending change
    // Values the database stored for the last write (by store column), taken
    // as the values as read once the write is kept.
    std::vector<std::pair<int, QVariant>> readBack;

    // Values as fetched (or as last written).
    const QVariantList &originalValues() const { return m_hasOriginal ? m_original : values; }
    // Keeps the current values as the original ones before they change (once).
    void keepOriginal()
    {
        if (!m_hasOriginal) {
            m_original = values;
            m_hasOriginal = true;
        }
    }
    // The current values are the original ones from now on.
    void dropOriginal()
    {
        if (m_hasOriginal) {
            m_original.clear();
            m_hasOriginal = false;
        }
    }
    // Back to the original values.
    void revert()
    {
        if (m_hasOriginal)
            values = std::move(m_original);
        dropOriginal();
    }

private:
    // Kept only once the record is edited; until then the values are the original ones.
    QVariantList m_original;
    bool m_hasOriginal = false;
};

struct RecordStore {
    QList<Column> columns;
    // Physical order; records deleted in the change log stay until merged or applied.
    std::vector<std::unique_ptr<Record>> records;
    std::vector<Dataset *> views; // datasets sharing these records
    qint64 nextSeq = 1;

    // Bookmarks are unique across stores, so one kept over a reload never names another record.
    static Bookmark newId()
    {
        static std::atomic<Bookmark> last { 0 };
        return ++last;
    }

    Record *find(Bookmark id) const
    {
        for (const auto &r : records)
            if (r->id == id)
                return r.get();
        return nullptr;
    }
    int indexOf(Bookmark id) const
    {
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i]->id == id)
                return static_cast<int>(i);
        return -1;
    }
    Record *add(QVariantList values, int position = -1)
    {
        auto rec = std::make_unique<Record>();
        rec->id = newId();
        rec->values = std::move(values);
        Record *raw = rec.get();
        if (position < 0 || position >= static_cast<int>(records.size()))
            records.push_back(std::move(rec));
        else
            records.insert(records.begin() + position, std::move(rec));
        return raw;
    }
    // A load refills the records of the last one in turn (no allocation each),
    // adds records past them and drops those left over (endRefill).
    size_t refilled = 0;
    void beginRefill() { refilled = 0; }
    // The next record for a fetched row, as a new record: a new bookmark, unmodified.
    Record *nextRefilled()
    {
        if (refilled == records.size())
            records.push_back(std::make_unique<Record>());
        Record *rec = records[refilled++].get();
        rec->id = newId();
        rec->status = UpdateStatus::Unmodified;
        rec->changeSeq = 0;
        rec->readBack.clear();
        rec->dropOriginal();
        return rec;
    }
    void endRefill()
    {
        if (refilled < records.size())
            records.erase(records.begin() + qsizetype(refilled), records.end());
    }
    void remove(Bookmark id)
    {
        const int i = indexOf(id);
        if (i >= 0)
            records.erase(records.begin() + i);
    }
};

} // namespace plat::db
