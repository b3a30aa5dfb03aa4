// The cursor: visible records (master link, filter, sort), moving, locating.
#include "platform/db/Dataset.h"

#include "platform/Errors.h"
#include "platform/db/DatasetImpl.h"
#include "platform/db/DatasetValues.h"

#include <QScopeGuard>
#include <algorithm>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace plat::db {

void Dataset::Impl::MasterLink::activeChanged(Dataset &)
{
    m_detail->d->masterChanged();
}

void Dataset::Impl::MasterLink::scrolled(Dataset &)
{
    m_detail->d->masterChanged();
}

void Dataset::Impl::MasterLink::dataChanged(Dataset &)
{
    m_detail->d->masterChanged();
}

void Dataset::Impl::MasterLink::recordChanged(Dataset &, Field *field)
{
    bool keyField = !field;
    for (const QString &name : m_detail->d->masterFields)
        if (field && QString::compare(name, field->fieldName(), Qt::CaseInsensitive) == 0)
            keyField = true;
    if (keyField)
        m_detail->d->masterChanged();
}

namespace {

// Orders two records by the index fields (0: equal keys).
int compareKeys(const std::vector<SortKey> &keys, const Record &a, const Record &b)
{
    for (const SortKey &k : keys) {
        const int c = values::compare(a.values.value(k.slot), b.values.value(k.slot), k.type);
        if (c != 0)
            return k.descending ? -c : c;
    }
    return 0;
}

} // namespace

// ----- Impl: the view

Bookmark Dataset::Impl::currentId() const
{
    return curId;
}

QList<Field *> Dataset::Impl::resolveFields(const QString &names) const
{
    QList<Field *> out;
    for (const QString &name : splitFieldNames(names))
        out.append(&q->fieldByName(name));
    if (out.isEmpty())
        raise(u"Field '"_s + names + u"' not found"_s);
    return out;
}

const std::vector<SortKey> &Dataset::Impl::sortKeys() const
{
    if (sortKeysValid && sortKeysFor.size() == indexNames.size()
        && (sortKeysFor.constData() == indexNames.constData() || sortKeysFor == indexNames))
        return sortKeyCache;
    sortKeysValid = false;
    sortKeyCache.clear();
    for (QString key : splitFieldNames(indexNames)) {
        bool descending = false;
        if (key.endsWith(u":D"_s, Qt::CaseInsensitive)) {
            descending = true;
            key.chop(2);
        }
        Field &f = q->fieldByName(key.trimmed());
        if (f.m_kind != FieldKind::Data)
            raise(u"Field '"_s + f.fieldName() + u"' cannot be used in an index"_s);
        sortKeyCache.push_back({ &f, f.m_slot, f.m_type, descending });
    }
    sortKeysFor = indexNames;
    sortKeysValid = true;
    return sortKeyCache;
}

bool Dataset::Impl::visible(Record &rec)
{
    if (rec.status == UpdateStatus::Deleted || (master && !matchesMaster(rec)))
        return false;
    return !(q->m_filtered && q->onFilterRecord) || passesFilter(rec);
}

void Dataset::Impl::buildView()
{
    const std::vector<SortKey> *keys = indexNames.isEmpty() ? nullptr : &sortKeys();
    view.clear();
    if (!store || state == DataSetState::Inactive)
        return;
    if (!master && !(q->m_filtered && q->onFilterRecord)) {
        for (const auto &rec : store->records) // as visible() answers without a master or filter
            if (rec->status != UpdateStatus::Deleted)
                view.push_back(rec.get());
    } else {
        for (const auto &rec : store->records)
            if (visible(*rec))
                view.push_back(rec.get());
    }
    if (!keys || keys->empty())
        return;
    std::stable_sort(view.begin(), view.end(),
        [keys](const Record *a, const Record *b) { return compareKeys(*keys, *a, *b) < 0; });
}

// Puts one changed or added record where a rebuild of the view would put it (among
// equal keys in store order, as the stable sort does); answers its index, -1 when hidden.
int Dataset::Impl::placeRecord(Record *rec, bool added)
{
    const std::vector<SortKey> &keys = sortKeys();
    if (!added) {
        const bool atCursor = cur >= 0 && cur < int(view.size()) && view[cur] == rec;
        const auto at = atCursor ? view.begin() + cur : std::find(view.begin(), view.end(), rec);
        if (at != view.end())
            view.erase(at);
    }
    if (!visible(*rec))
        return -1;
    auto lo = view.begin();
    auto hi = view.end();
    if (!keys.empty()) {
        lo = std::lower_bound(view.begin(), view.end(), rec,
            [&keys](const Record *a, const Record *b) { return compareKeys(keys, *a, *b) < 0; });
        hi = std::upper_bound(lo, view.end(), rec,
            [&keys](const Record *a, const Record *b) { return compareKeys(keys, *a, *b) < 0; });
    }
    // Among the records of equal keys (all of them without an index) the view is in store order.
    auto pos = hi;
    if (lo != hi && store->records.back().get() != rec) {
        std::unordered_map<const Record *, size_t> order;
        order.reserve(store->records.size());
        for (size_t i = 0; i < store->records.size(); ++i)
            order.emplace(store->records[i].get(), i);
        const size_t mine = order[rec];
        pos = std::partition_point(lo, hi, [&](const Record *r) { return order[r] < mine; });
    }
    const auto index = pos - view.begin(); // before the insert, which may reallocate
    view.insert(pos, rec);
    return int(index);
}

// Rebuilds the view and puts the cursor on the record keep, else at fallback.
void Dataset::Impl::resync(Bookmark keep, int fallback, bool resetFlags)
{
    buildView();
    int index = -1;
    for (size_t i = 0; keep && i < view.size(); ++i)
        if (view[i]->id == keep)
            index = int(i);
    const bool found = index >= 0;
    if (!found && !view.empty())
        index = std::clamp(fallback, 0, int(view.size()) - 1);
    reposition(index, found, resetFlags);
}

// The cursor on index (a valid one when the record kept is gone).
void Dataset::Impl::reposition(int index, bool found, bool resetFlags)
{
    setCur(index);
    if (view.empty())
        bof = eof = true;
    else if (resetFlags || !found)
        bof = eof = false;
    calculate();
}

// After a change of the shared records: this view keeps `keep`, the others their own record.
void Dataset::Impl::syncViews(Bookmark keep, int fallback)
{
    resync(keep, fallback, true);
    const std::vector<Dataset *> others = store ? store->views : std::vector<Dataset *>();
    for (Dataset *other : others) {
        if (other == q || !other->active())
            continue;
        Impl &o = *other->d;
        o.resync(o.curId, o.cur, false);
        o.notifyData();
    }
}

// After one record was posted: as syncViews(rec, cur), moving only that record in each view.
void Dataset::Impl::syncRecord(Record *rec, bool added)
{
    const int fallback = cur;
    int index = placeRecord(rec, added);
    const bool found = index >= 0;
    if (!found && !view.empty())
        index = std::clamp(fallback, 0, int(view.size()) - 1);
    reposition(index, found, true);
    const std::vector<Dataset *> others = store ? store->views : std::vector<Dataset *>();
    for (Dataset *other : others) {
        if (other == q || !other->active())
            continue;
        Impl &o = *other->d;
        const Bookmark keep = o.curId;
        const int oldIndex = o.cur;
        o.placeRecord(rec, added);
        int at = -1;
        if (keep) {
            if (oldIndex >= 0 && oldIndex < int(o.view.size()) && o.view[oldIndex]->id == keep)
                at = oldIndex;
            for (size_t i = 0; at < 0 && i < o.view.size(); ++i)
                if (o.view[i]->id == keep)
                    at = int(i);
        }
        const bool kept = at >= 0;
        if (!kept && !o.view.empty())
            at = std::clamp(oldIndex, 0, int(o.view.size()) - 1);
        o.reposition(at, kept, false);
        o.notifyData();
    }
}

void Dataset::Impl::placeAt(int index)
{
    setCur(index);
    calculate();
}

bool Dataset::Impl::passesFilter(Record &rec)
{
    Record *saved = context;
    context = &rec;
    const auto restoreContext = qScopeGuard([&] { context = saved; });
    return q->onFilterRecord(*q);
}

// ----- Impl: master-detail

QVariantList Dataset::Impl::masterValues() const
{
    QVariantList out;
    if (!master || !master->active())
        return out;
    for (const QString &name : masterFields)
        out.append(master->fieldByName(name).value());
    return out;
}

bool Dataset::Impl::matchesMaster(const Record &rec) const
{
    if (!master || !linkApplied || !linkActive)
        return true;
    for (qsizetype i = 0; i < detailFields.size(); ++i) {
        const Field *f = q->findField(detailFields[i]);
        if (!f || f->m_kind != FieldKind::Data)
            continue;
        const QVariant want = values::normalize(linkValues.value(i), f->m_type);
        if (!values::same(rec.values.value(f->m_slot), want, f->m_type))
            return false;
    }
    return true;
}

// The master moved or changed: when its key values differ, show the matching records from the first.
void Dataset::Impl::masterChanged()
{
    if (state == DataSetState::Inactive)
        return;
    const QVariantList now = masterValues();
    const bool nowActive = master && master->active();
    bool same = linkApplied && nowActive == linkActive && now.size() == linkValues.size();
    for (qsizetype i = 0; same && i < now.size(); ++i)
        same = values::same(now[i], linkValues[i], FieldType::Variant);
    if (same)
        return;
    q->checkBrowseMode();
    if (q->beforeScroll)
        q->beforeScroll(*q);
    linkValues = now;
    linkActive = nowActive;
    linkApplied = true;
    buildView();
    placeAt(view.empty() ? -1 : 0);
    bof = true;
    eof = view.empty();
    notifyData();
    if (q->afterScroll)
        q->afterScroll(*q);
}

void Dataset::Impl::unlinkMaster()
{
    if (master) {
        master->removeObserver(link.get());
        auto &list = master->d->details;
        list.erase(std::remove(list.begin(), list.end(), q), list.end());
    }
    master = nullptr;
    link.reset();
    linkApplied = false;
    linkActive = false;
    linkValues.clear();
    masterFields.clear();
    detailFields.clear();
}

// ----- Impl: matching

bool Dataset::Impl::matches(
    const Record &rec, const QList<Field *> &keys, const QVariantList &wanted, LocateOptions options) const
{
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const Field &f = *keys[k];
        const QVariant have = f.m_kind == FieldKind::Data ? rec.values.value(f.m_slot) : values::null();
        const QVariant &want = wanted[k];
        const bool haveNull = values::isNull(have);
        const bool wantNull = values::isNull(want);
        if (haveNull || wantNull) {
            if (haveNull != wantNull)
                return false;
            continue;
        }
        if (values::isText(f.m_type)) {
            const QString a = values::text(have, f.m_type);
            const QString b = want.toString();
            const auto cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (options.partialKey ? !a.startsWith(b, cs) : QString::compare(a, b, cs) != 0)
                return false;
        } else if (!values::same(have, want, f.m_type)) {
            return false;
        }
    }
    return true;
}

int Dataset::Impl::findRecord(
    const QString &keyFields, const QVariant &keyValues, LocateOptions options, QList<Field *> *keysOut) const
{
    const QList<Field *> keys = resolveFields(keyFields);
    QVariantList given;
    if (keyValues.metaType().id() == QMetaType::QVariantList)
        given = keyValues.toList();
    else
        given.append(keyValues);
    if (given.size() != keys.size())
        raise(u"Key values do not match the key fields '"_s + keyFields + u"'"_s);
    QVariantList wanted;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const Field &f = *keys[k];
        if (values::isNull(given[k]))
            wanted.append(values::null());
        else if (values::isText(f.m_type))
            wanted.append(values::text(given[k], FieldType::Variant));
        else
            wanted.append(values::convert(given[k], f.m_type, 0));
    }
    if (keysOut)
        *keysOut = keys;
    // Exact keys that are the leading fields of the index: a binary search of the view.
    static const std::vector<SortKey> none;
    const std::vector<SortKey> &index = options.caseInsensitive || options.partialKey ? none : sortKeys();
    if (!index.empty() && index.size() >= size_t(keys.size())) {
        std::vector<qsizetype> wantedAt; // index field -> position in keys
        for (size_t i = 0; i < size_t(keys.size()); ++i) {
            const qsizetype k = keys.indexOf(index[i].field);
            if (k < 0 || std::find(wantedAt.begin(), wantedAt.end(), k) != wantedAt.end())
                break;
            wantedAt.push_back(k);
        }
        if (wantedAt.size() == size_t(keys.size())) {
            const auto first = std::partition_point(view.begin(), view.end(), [&](const Record *rec) {
                for (size_t i = 0; i < wantedAt.size(); ++i) {
                    const SortKey &k = index[i];
                    const int c = values::compare(rec->values.value(k.slot), wanted[wantedAt[i]], k.type);
                    if (c != 0)
                        return k.descending ? c > 0 : c < 0;
                }
                return false;
            });
            if (first != view.end() && matches(**first, keys, wanted, options))
                return int(first - view.begin());
            return -1;
        }
    }
    for (size_t i = 0; i < view.size(); ++i)
        if (matches(*view[i], keys, wanted, options))
            return int(i);
    return -1;
}

// ----- Dataset: cursor

void Dataset::first()
{
    d->checkActive();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    d->placeAt(d->view.empty() ? -1 : 0);
    d->bof = true;
    d->eof = d->view.empty();
    d->notifyScrolled();
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::last()
{
    d->checkActive();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    d->placeAt(int(d->view.size()) - 1);
    d->eof = true;
    d->bof = d->view.empty();
    d->notifyScrolled();
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::next()
{
    moveBy(1);
}

void Dataset::prior()
{
    moveBy(-1);
}

int Dataset::moveBy(int distance)
{
    d->checkActive();
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    if (!((distance > 0 && !d->eof) || (distance < 0 && !d->bof)))
        return 0;
    const int n = int(d->view.size());
    if (n == 0) {
        d->bof = d->eof = true;
        return 0;
    }
    d->bof = d->eof = false;
    const int from = std::max(d->cur, 0);
    int target = from + distance;
    if (target >= n) {
        target = n - 1;
        d->eof = true;
    } else if (target < 0) {
        target = 0;
        d->bof = true;
    }
    d->placeAt(target);
    d->notifyScrolled();
    if (afterScroll)
        afterScroll(*this);
    return target - from;
}

bool Dataset::eof() const
{
    return d->eof;
}

bool Dataset::bof() const
{
    return d->bof;
}

bool Dataset::isEmpty() const
{
    return d->view.empty() && d->state != DataSetState::Insert;
}

int Dataset::recordCount() const
{
    d->checkActive();
    return int(d->view.size());
}

int Dataset::recNo() const
{
    d->checkActive();
    if (d->state == DataSetState::Insert)
        return -1;
    return d->cur + 1;
}

void Dataset::setRecNo(int recNo)
{
    d->checkActive();
    checkBrowseMode();
    const int n = int(d->view.size());
    if (n == 0)
        return;
    const int index = std::clamp(recNo, 1, n) - 1;
    if (index == d->cur)
        return;
    if (beforeScroll)
        beforeScroll(*this);
    d->placeAt(index);
    d->bof = d->eof = false;
    d->notifyScrolled();
    if (afterScroll)
        afterScroll(*this);
}

Bookmark Dataset::bookmark() const
{
    return d->state == DataSetState::Insert ? 0 : d->curId;
}

bool Dataset::bookmarkValid(Bookmark bookmark) const
{
    if (bookmark == 0)
        return false;
    for (const Record *r : d->view)
        if (r->id == bookmark)
            return true;
    return false;
}

void Dataset::gotoBookmark(Bookmark bookmark)
{
    d->checkActive();
    checkBrowseMode();
    int index = -1;
    for (size_t i = 0; bookmark && i < d->view.size(); ++i)
        if (d->view[i]->id == bookmark)
            index = int(i);
    if (index < 0)
        d->raise(u"Record not found"_s);
    if (beforeScroll)
        beforeScroll(*this);
    d->placeAt(index);
    d->bof = d->eof = false;
    d->notifyScrolled();
    if (afterScroll)
        afterScroll(*this);
}

bool Dataset::locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    d->checkActive();
    if (beforeScroll)
        beforeScroll(*this);
    checkBrowseMode();
    const int index = d->findRecord(keyFields, keyValues, options);
    if (index < 0)
        return false;
    d->placeAt(index);
    d->bof = d->eof = false;
    d->notifyScrolled();
    if (afterScroll)
        afterScroll(*this);
    return true;
}

QVariant Dataset::lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    d->checkActive();
    checkBrowseMode();
    const int index = d->findRecord(keyFields, keyValues, {});
    if (index < 0)
        return values::null();
    const QList<Field *> results = d->resolveFields(resultFields);
    Record *saved = d->context;
    d->context = d->view[index];
    const auto restoreContext = qScopeGuard([&] { d->context = saved; });
    QVariantList out;
    for (Field *f : results)
        out.append(f->value());
    return out.size() == 1 ? out.first() : QVariant(out);
}

// ----- Dataset: filter, sort, master

void Dataset::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    if (!active()) {
        m_filtered = filtered;
        return;
    }
    checkBrowseMode();
    m_filtered = filtered;
    d->buildView();
    d->setCur(d->view.empty() ? -1 : 0);
    d->notifyData();
    first();
}

void Dataset::setIndexFieldNames(const QString &names)
{
    const QString old = d->indexNames;
    d->indexNames = names;
    if (!active())
        return;
    try {
        checkBrowseMode();
        d->resync(d->curId, d->cur, false);
    } catch (...) {
        d->indexNames = old;
        d->resync(d->curId, d->cur, false);
        throw;
    }
    d->notifyData();
}

QString Dataset::indexFieldNames() const
{
    return d->indexNames;
}

void Dataset::setMaster(Dataset *master, const QString &masterFields, const QString &detailFields)
{
    if (master == this)
        d->raise(u"Circular datalinks are not allowed"_s);
    const QStringList mf = splitFieldNames(masterFields);
    const QStringList df = splitFieldNames(detailFields);
    if (master && (mf.isEmpty() || mf.size() != df.size()))
        d->raise(u"Master and detail fields do not match"_s);
    d->unlinkMaster();
    if (master) {
        d->master = master;
        d->masterFields = mf;
        d->detailFields = df;
        d->link = std::make_unique<Impl::MasterLink>(this);
        master->addObserver(d->link.get());
        master->d->details.push_back(this);
    }
    if (!active())
        return;
    if (master) {
        d->masterChanged();
    } else {
        d->resync(d->curId, d->cur, false);
        d->notifyData();
    }
}

Dataset *Dataset::master() const
{
    return d->master;
}

} // namespace plat::db
