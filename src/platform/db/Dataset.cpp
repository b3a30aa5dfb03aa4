// Fields, opening and closing, loading rows, clones, observers and calculated fields.
#include "platform/db/Dataset.h"

#include "platform/Errors.h"
#include "platform/db/DatasetImpl.h"
#include "platform/db/DatasetValues.h"

#include <QVarLengthArray>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace plat::db {

// Blank parts are dropped and names trimmed, so " A; ;B" gives A and B. Order and repeated names
// are kept.
QStringList splitFieldNames(const QString &names)
{
    QStringList out;
    if (names.isEmpty())
        return out;
    for (const QString &part : names.split(u';')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            out.append(name);
    }
    return out;
}

namespace {

// Live datasets, so that one going away is dropped from the lookup fields that name it.
std::vector<Dataset *> &liveDatasets()
{
    static std::vector<Dataset *> list;
    return list;
}

// Order counts as well as content, because a field's slot is the position of its column.
bool sameColumns(const QList<Column> &a, const QList<Column> &b)
{
    if (a.constData() == b.constData()) // the same shared list, as each run of one statement gives
        return a.size() == b.size();
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const Column &x = a[i];
        const Column &y = b[i];
        if (x.name != y.name || x.type != y.type || x.size != y.size || x.precision != y.precision
            || x.scale != y.scale || x.baseTable != y.baseTable || x.baseColumn != y.baseColumn
            || x.nullable != y.nullable)
            return false;
    }
    return true;
}

// values::isStored, answered here for a whole number or a text of a column of its kind.
bool storedAsFetched(const QVariant &value, FieldType type)
{
    const int id = value.typeId();
    if (id == QMetaType::Int && (type == FieldType::Integer || type == FieldType::SmallInt))
        return true;
    if (id == QMetaType::QString && (type == FieldType::String || type == FieldType::WideString)
        && !static_cast<const QString *>(value.constData())->isNull())
        return true;
    // A null QString fails the test above and is left to isStored, as is a value whose kind does
    // not match the column.
    return values::isStored(value, type);
}

QString originOf(const Column &column)
{
    if (column.baseTable.isEmpty())
        return QString();
    return column.baseTable + u'.' + (column.baseColumn.isEmpty() ? column.name : column.baseColumn);
}

} // namespace

// ----- Impl: errors, binding, opening

void Dataset::Impl::raise(const QString &message, std::source_location where) const
{
    // The dataset's name, when it has one, goes before the message, as in "Orders: Field 'X' not
    // found".
    throw Error(q->name.isEmpty() ? message : q->name + u": "_s + message, where);
}

void Dataset::Impl::checkActive(std::source_location where) const
{
    if (state == DataSetState::Inactive)
        raise(u"Cannot perform this operation on a closed dataset"_s, where);
}

void Dataset::Impl::checkInactive(std::source_location where) const
{
    if (state != DataSetState::Inactive)
        raise(u"Cannot perform this operation on an open dataset"_s, where);
}

// Binds the data fields to the columns: fields already there are matched by
// name (the first unused one), the other columns get new fields. Fields defined
// before opening must find their column.
void Dataset::Impl::bindFields(const QList<Column> &columns)
{
    // fieldOf gives the index of a column's field, or -1 for none. used stops one field from
    // taking two columns of the same name.
    std::vector<bool> used(fields.size(), false);
    std::vector<int> fieldOf(columns.size(), -1);
    // Names are compared only where their folded hashes agree (a statement of
    // another table shares a few names at most).
    const FoldedHash folded;
    std::vector<size_t> fieldHash(fields.size());
    for (size_t j = 0; j < fields.size(); ++j)
        fieldHash[j] = folded(fields[j]->m_name);
    for (qsizetype i = 0; !fields.empty() && i < columns.size(); ++i) {
        const size_t h = folded(columns[i].name);
        for (size_t j = 0; j < fields.size(); ++j) {
            const Field &f = *fields[j];
            if (!used[j] && fieldHash[j] == h && f.m_kind == FieldKind::Data
                && QString::compare(f.m_name, columns[i].name, Qt::CaseInsensitive) == 0) {
                used[j] = true;
                fieldOf[i] = int(j);
                break;
            }
        }
    }
    // This check runs before any field is changed, so a raise leaves the field list as it was.
    bool hadData = false;
    for (size_t j = 0; j < fields.size(); ++j) {
        if (fields[j]->m_kind != FieldKind::Data)
            continue;
        hadData = true;
        if (!used[j] && fields[j]->m_defined)
            raise(u"Field '"_s + fields[j]->m_name + u"' not found"_s);
    }

    std::vector<std::unique_ptr<Field>> created(columns.size());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const Column &c = columns[i];
        Field *f = nullptr;
        if (fieldOf[i] >= 0) {
            f = fields[fieldOf[i]].get();
            // A defined field keeps its own type and size; one made from an earlier column takes
            // those of the new column.
            if (!f->m_defined) {
                f->m_type = c.type;
                f->m_size = c.size;
            }
        } else {
            created[i] = std::make_unique<Field>(q, c.name, c.type, c.size);
            f = created[i].get();
            f->required = !c.nullable;
        }
        // Records hold their values in column order, so the slot is the index of the field's value
        // in a record.
        f->m_slot = int(i);
        if (!c.origin.isEmpty())
            f->origin = c.origin;
        else if (!c.baseTable.isEmpty())
            f->origin = originOf(c);
    }

    std::vector<std::unique_ptr<Field>> result;
    // With no data fields before, the new ones go in front of the calculated and lookup fields.
    if (!hadData) {
        for (auto &f : created)
            result.push_back(std::move(f));
        for (auto &f : fields)
            result.push_back(std::move(f));
    } else {
        // The fields made from columns (kept or new) follow the columns' order, where the
        // first kept one stood; defined and calculated fields keep their places.
        std::vector<std::unique_ptr<Field>> fromColumns;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (fieldOf[i] >= 0 && !fields[fieldOf[i]]->m_defined)
                fromColumns.push_back(std::move(fields[fieldOf[i]]));
            else if (created[i])
                fromColumns.push_back(std::move(created[i]));
        }
        // With fields A, C, B, where C is calculated and the others came from columns, new columns
        // B, A, D give the list B, A, D, C. An undefined data field that matched no column is not
        // carried over and is destroyed when the list is replaced.
        bool placed = false;
        for (size_t j = 0; j < fields.size(); ++j) {
            if (!fields[j]) { // moved into fromColumns
                if (!placed)
                    for (auto &f : fromColumns)
                        result.push_back(std::move(f));
                placed = true;
            } else if (fields[j]->m_kind != FieldKind::Data || used[j]) {
                result.push_back(std::move(fields[j]));
            }
        }
        // No field from an earlier column was kept, so there is no place to take over and the new
        // ones go last.
        if (!placed)
            for (auto &f : fromColumns)
                result.push_back(std::move(f));
    }
    fields = std::move(result);
    fieldsChanged();
}

namespace {
// A data field as it was made from its column: nothing set on it since.
bool untouchedDataField(const Field &f)
{
    return f.fieldKind() == FieldKind::Data && f.displayLabel.isEmpty() && f.displayWidth == 0 && f.visible
        && !f.readOnly && f.editMask.isEmpty() && f.displayFormat.isEmpty() && f.precision == 0
        && !f.lookupDataSet && f.lookupKeyFields.isEmpty() && f.lookupResultField.isEmpty()
        && f.keyFields.isEmpty() && !f.onGetText && !f.onSetText && !f.onValidate && !f.onChange;
}
} // namespace

// The fields go with the columns they were bound to, and those of the next
// columns come back when they were bound before. False when the fields are to be
// bound as usual.
bool Dataset::Impl::swapFields(const QList<Column> &bound, const QList<Column> &next)
{
    static constexpr size_t kRetired = 6;
    // These datasets are left to bindFields, which can keep the existing field objects, while a
    // swap replaces the whole set.
    if (bound.isEmpty() || fields.empty() || !observers.empty() || master || !details.empty())
        return false;
    const auto plain = [](const std::vector<std::unique_ptr<Field>> &list) {
        return std::all_of(list.begin(), list.end(),
            [](const std::unique_ptr<Field> &f) { return !f->m_defined && untouchedDataField(*f); });
    };
    // One defined or changed field rules out the set, since its settings would disappear with the
    // swap.
    if (!plain(fields))
        return false;
    RetiredFields current { bound, std::move(fields), std::move(fieldNames) };
    // Moved-from members have no promised content, so both are set to empty before they are used
    // again.
    fields.clear();
    fieldNames = FieldNames();
    const auto found = std::find_if(retiredFields.begin(), retiredFields.end(),
        [&next](const RetiredFields &r) { return sameColumns(r.columns, next); });
    bool swapped = false;
    if (found != retiredFields.end()) {
        // A retired set is checked again because code that kept a pointer to one of its fields may
        // have changed it meanwhile. It leaves the list whether it is used or not.
        if (plain(found->fields)) {
            fields = std::move(found->fields);
            fieldNames = std::move(found->names);
            swapped = true;
        }
        retiredFields.erase(found);
    }
    // The oldest set stands first and at most six are held. A set found above is already out of
    // the list, so switching among known column lists evicts nothing.
    if (retiredFields.size() >= kRetired)
        retiredFields.erase(retiredFields.begin());
    retiredFields.push_back(std::move(current));
    // The field list is empty at this point; the caller's bindFields makes a new set.
    if (!swapped) {
        fieldsChanged();
        return false;
    }
    // Both cached results belong to the fields just retired.
    calculatedKnown = -1;
    sortKeysValid = false;
    return true;
}

// True when the insides can move to another dataset: no edit under way, no observers or links,
// fields as made from their columns, and a store that only this dataset uses. closeForKeeping
// depends on this, as it uses the store without testing for null.
bool Dataset::Impl::keepable() const
{
    if ((state != DataSetState::Browse && state != DataSetState::Inactive) || hasBuffer || modified
        || fields.empty() || !observers.empty() || master || link || !details.empty() || !indexNames.isEmpty()
        || disableCount > 0 || q->cachedUpdates || q->m_filtered || !store || store.use_count() != 1
        || store->views.size() != 1 || store->views.front() != q || boundStore != store.get())
        return false;
    return std::all_of(fields.begin(), fields.end(),
        [](const std::unique_ptr<Field> &f) { return !f->m_defined && untouchedDataField(*f); });
}

// Unlike close(), this runs no handlers and tells no observers. The records stay in the store,
// whose list of views is empty until adoptedBy enters the new owner.
void Dataset::Impl::closeForKeeping()
{
    state = DataSetState::Inactive;
    hasBuffer = false;
    buffer.clear();
    modified = false;
    view.clear();
    setCur(-1);
    bof = eof = true;
    context = nullptr;
    store->views.clear();
}

void Dataset::Impl::adoptedBy(Dataset *owner)
{
    q = owner;
    // Fields point back at their dataset. The retired sets below need the same change, because
    // swapFields may bring them back later.
    for (const std::unique_ptr<Field> &f : fields)
        f->m_dataset = owner;
    for (RetiredFields &retired : retiredFields)
        for (const std::unique_ptr<Field> &f : retired.fields)
            f->m_dataset = owner;
    store->views.push_back(owner);
}

// Lets the destructor decide whether the insides can serve a new dataset without a reset. A member
// added to Impl has to be tested here too, or its old value would turn up in the next dataset.
bool Dataset::Impl::unused() const
{
    return fields.empty() && fieldNames.unused() && calculatedKnown == -1 && sortKeyCache.empty()
        && sortKeysFor.isNull() && !sortKeysValid && retiredFields.empty() && !store && !boundStore
        && view.empty() && cur == -1 && curId == 0 && bof && eof && state == DataSetState::Inactive
        && buffer.isEmpty() && !hasBuffer && editId == 0 && insertBefore == 0 && !modified && !context
        && indexNames.isNull() && !master && masterFields.isEmpty() && detailFields.isEmpty() && !link
        && !linkApplied && !linkActive && linkValues.isEmpty() && details.empty() && !catalogConnection
        && catalogTable.isNull() && catalogColumns.isEmpty() && catalogKeys.isEmpty() && observers.empty()
        && disableCount == 0 && !activeChangedWhileDisabled;
}

// Each code point folded, as the case-insensitive comparison folds them.
size_t Dataset::Impl::FoldedHash::operator()(const QString &name) const noexcept
{
    // Names that compare equal must hash equally, or find would miss them: "Ab" and "AB" both give
    // 97 * 31 + 98 = 3105.
    size_t h = 0;
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = name[i].unicode();
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z')
                c += u'a' - u'A';
        } else {
            // A surrogate pair is joined before folding, since its halves have no case of their
            // own.
            if (QChar::isHighSurrogate(c) && i + 1 < n && name[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), name[++i].unicode());
            c = QChar::toCaseFolded(c);
        }
        h = h * 31 + c;
    }
    return h;
}

namespace {
// The first slot of a hash in a table of 2^bits slots (the hash's bits spread over all of them).
size_t firstFieldSlot(size_t hash, size_t slots)
{
    // The slot is taken from the upper half of the product, where the low bits of the hash have
    // been mixed in. The mask acts as a remainder only while slots is a power of two.
    return size_t((quint64(hash) * 0x9E3779B97F4A7C15ULL) >> 32) & (slots - 1);
}
} // namespace

void Dataset::Impl::FieldNames::build(const std::vector<std::unique_ptr<Field>> &fields)
{
    // Doubling from 16 gives a power of two at least twice the number of fields, so 20 fields get
    // 64 slots. Empty slots remain, which is what ends the probing here and in find.
    size_t size = 16;
    while (size < fields.size() * 2)
        size *= 2;
    slots.assign(size, Slot());
    const FoldedHash folded;
    const FoldedEqual equal;
    for (const auto &f : fields) {
        const size_t hash = folded(f->m_name);
        // A taken slot sends the search on to the next one, wrapping round at the end of the
        // table.
        for (size_t i = firstFieldSlot(hash, size);; i = (i + 1) & (size - 1)) {
            Slot &slot = slots[i];
            if (!slot.field) {
                slot = Slot { hash, f.get() };
                break;
            }
            if (slot.hash == hash && equal(slot.field->m_name, f->m_name))
                break; // keeps the first of a repeated name
        }
    }
    if (byAddress)
        byAddress->clear();
    valid = true;
}

// Needs a table filled by build, which fieldNamed sees to. An empty slot ends the search, because
// build would have put the name there at the latest.
Field *Dataset::Impl::FieldNames::find(const QString &name) const
{
    const size_t hash = FoldedHash()(name);
    const FoldedEqual equal;
    const size_t size = slots.size();
    for (size_t i = firstFieldSlot(hash, size);; i = (i + 1) & (size - 1)) {
        const Slot &slot = slots[i];
        if (!slot.field)
            return nullptr;
        if (slot.hash == hash && equal(slot.field->m_name, name))
            return slot.field;
    }
}

// Builds the table when it is not valid, then tries the address cache before hashing. Only hits
// are remembered, so an unknown name is searched for again each time and gives null.
Field *Dataset::Impl::fieldNamed(const QString &name) const
{
    if (!fieldNames.valid)
        fieldNames.build(fields);
    if (Field *known = fieldNames.byItsAddress(name))
        return known;
    Field *field = fieldNames.find(name);
    if (field)
        fieldNames.remember(name, field);
    return field;
}

// The early return keeps the dataset from being entered twice in the views of one store. load
// relies on that list to tell whether it may refill the store in place.
void Dataset::Impl::attach(std::shared_ptr<RecordStore> newStore)
{
    if (store == newStore)
        return;
    detach();
    store = std::move(newStore);
    store->views.push_back(q);
}

void Dataset::Impl::detach()
{
    if (!store)
        return;
    auto &views = store->views;
    views.erase(std::remove(views.begin(), views.end(), q), views.end());
    store.reset();
    // boundStore is a bare address that a later store could be given again. Clearing it makes the
    // next open() bind the fields.
    boundStore = nullptr;
}

// The rest of opening, once the records are there.
void Dataset::Impl::activate()
{
    state = DataSetState::Browse;
    hasBuffer = false;
    if (!buffer.isEmpty())
        buffer.clear();
    modified = false;
    linkApplied = master != nullptr;
    linkActive = master && master->active();
    // The master's values are noted before the view is built, and leftovers of an earlier link are
    // cleared when there is no master.
    if (master)
        linkValues = masterValues();
    else if (!linkValues.isEmpty())
        linkValues.clear();
    buildView();
    // Opening stands on the first record with bof set; eof is set only when the view is empty.
    setCur(view.empty() ? -1 : 0);
    bof = true;
    eof = view.empty();
    calculate();
    notifyActive();
    if (q->afterOpen) {
        q->afterOpen(*q);
        // The handler may have given the fields masks or text handlers: the record is shown anew.
        if (state != DataSetState::Inactive)
            notifyRecord(nullptr);
    }
    // If afterOpen closed the dataset, close() has emptied the view and afterScroll is not called.
    if (!view.empty() && q->afterScroll)
        q->afterScroll(*q);
}

// ----- Impl: calculated and lookup fields

bool Dataset::Impl::findCalculated() const
{
    // Keeps the answer as 1 or 0, in place of the -1 that swapFields sets.
    calculatedKnown = std::any_of(
        fields.begin(), fields.end(), [](const auto &f) { return f->m_kind != FieldKind::Data; });
    return calculatedKnown > 0;
}

void Dataset::Impl::clearCalculatedFields()
{
    for (const auto &f : fields)
        if (f->m_kind != FieldKind::Data)
            f->m_calc = values::null();
}

// Lookup fields first, then onCalcFields, in the CalcFields state.
void Dataset::Impl::calculateFields()
{
    // Clearing first makes a field without a result read as null, not as the value of the previous
    // record.
    clearCalculatedFields();
    if (state == DataSetState::Inactive || (!hasBuffer && !current()))
        return;
    const DataSetState saved = state;
    state = DataSetState::CalcFields;
    // The destructor puts the state back even when a lookup or the handler throws.
    struct Restore {
        Impl *d;
        DataSetState s;
        ~Restore() { d->state = s; }
    } restore { this, saved };
    for (const auto &f : fields) {
        if (f->m_kind != FieldKind::Lookup || !f->lookupDataSet || !f->lookupDataSet->active())
            continue;
        // One key field gives a bare value and several give a list, so both forms are checked. A
        // single null among the keys skips the lookup and leaves the field null.
        const QVariant keys = q->fieldValues(f->keyFields);
        bool anyNull = values::isNull(keys);
        if (keys.metaType().id() == QMetaType::QVariantList)
            for (const QVariant &k : keys.toList())
                anyNull = anyNull || values::isNull(k);
        if (!anyNull)
            f->m_calc = f->lookupDataSet->lookup(f->lookupKeyFields, keys, f->lookupResultField);
    }
    if (q->onCalcFields)
        q->onCalcFields(*q);
}

// ----- Impl: observers

template<class F> void Dataset::Impl::notify(F &&call)
{
    // Calls made while controls are disabled are dropped, not queued; enableControls sends one
    // dataChanged in their place.
    if (disableCount > 0 || observers.empty())
        return;
    // An observer may remove itself or another one while being told.
    const QVarLengthArray<DatasetObserver *, 8> list(observers.begin(), observers.end());
    // Each observer is looked up in the live list again, because one removed during an earlier
    // call may no longer exist.
    for (DatasetObserver *o : list)
        if (std::find(observers.begin(), observers.end(), o) != observers.end())
            call(*o);
}

void Dataset::Impl::tellActive()
{
    // notify drops the call while disabled, so the change is noted here for enableControls to tell
    // later.
    if (disableCount > 0)
        activeChangedWhileDisabled = true;
    notify([this](DatasetObserver &o) { o.activeChanged(*q); });
}

void Dataset::Impl::notifyState()
{
    notify([this](DatasetObserver &o) { o.stateChanged(*q); });
}

void Dataset::Impl::notifyScrolled()
{
    notify([this](DatasetObserver &o) { o.scrolled(*q); });
}

void Dataset::Impl::notifyRecord(Field *field)
{
    notify([this, field](DatasetObserver &o) { o.recordChanged(*q, field); });
}

void Dataset::notifyLayoutChanged()
{
    d->notify([this](DatasetObserver &o) { o.layoutChanged(*this); });
}

void Dataset::notifyAutoEditChanged()
{
    // Observers hear of this as stateChanged.
    d->notifyState();
}

void Dataset::notifyFieldShownAnew(Field *field)
{
    d->notifyRecord(field);
}

void Dataset::Impl::notifyData()
{
    notify([this](DatasetObserver &o) { o.dataChanged(*q); });
}

// ----- Dataset: construction and fields

std::vector<std::unique_ptr<Dataset::Impl>> &Dataset::spareInsides()
{
    // Each thread has its own list, so insides released on one thread are reused only there.
    thread_local std::vector<std::unique_ptr<Impl>> spares;
    return spares;
}

std::unique_ptr<Dataset::Impl> Dataset::newInside(Dataset *owner)
{
    auto &spares = spareInsides();
    if (spares.empty())
        return std::make_unique<Impl>(owner);
    std::unique_ptr<Impl> inside = std::move(spares.back());
    spares.pop_back();
    // A spare still names its former owner and may carry the spare flag, so both are set anew.
    inside->q = owner;
    inside->spare = false;
    return inside;
}

Dataset::Dataset() : d(newInside(this))
{
    liveDatasets().push_back(this);
}

Dataset::~Dataset()
{
    // A copy is walked because an observer may remove itself from the list while it handles
    // destroyed().
    const auto observers = d->observers;
    for (DatasetObserver *o : observers)
        o->destroyed(*this);
    d->observers.clear();
    auto &live = liveDatasets();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // Lookup fields of other datasets hold a bare pointer to this one. Once it is null,
    // calculateFields skips them.
    for (Dataset *other : live)
        for (const auto &f : other->d->fields)
            if (f->lookupDataSet == this)
                f->lookupDataSet = nullptr;
    d->unlinkMaster();
    // Details are not destroyed with their master; they lose their pointer and link to it so that
    // they do not use it afterwards.
    for (Dataset *detail : d->details) {
        detail->d->master = nullptr;
        detail->d->link.reset();
        detail->d->linkApplied = false;
    }
    d->details.clear();
    // Has to come before the test below, since unused() requires that no store is held.
    d->detach();
    // A query that left its state to the next one has the inside of one that went unused.
    if (auto &spares = spareInsides(); spares.size() < 8 && (d->spare || d->unused()))
        spares.push_back(std::move(d));
}

int Dataset::fieldCount() const
{
    return int(d->fields.size());
}

Field *Dataset::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        d->raise(u"List index out of bounds (%1)"_s.arg(index));
    return d->fields[index].get();
}

// Gives null for an unknown name, where fieldByName raises.
Field *Dataset::findField(const QString &name) const
{
    return d->fieldNamed(name);
}

Field &Dataset::fieldByName(const QString &name) const
{
    Field *f = d->fieldNamed(name);
    if (!f)
        d->raise(u"Field '"_s + name + u"' not found"_s);
    return *f;
}

QList<Field *> Dataset::fields() const
{
    QList<Field *> out;
    for (const auto &f : d->fields)
        out.append(f.get());
    return out;
}

// Works only on a closed dataset. Marking the field as defined keeps it through later bindings and
// makes bindFields insist on a matching column. The reference stays good while the list grows,
// because the list holds pointers to the fields.
Field &Dataset::addField(const QString &name, FieldType type, int size, FieldKind kind)
{
    d->checkInactive();
    if (findField(name))
        d->raise(u"Duplicate field name '"_s + name + u"'"_s);
    auto f = std::make_unique<Field>(this, name, type, size, kind);
    f->m_defined = true;
    // Only a data field needs a column slot, so only it makes open() bind again.
    if (kind == FieldKind::Data)
        d->boundStore = nullptr;
    d->fields.push_back(std::move(f));
    d->fieldsChanged();
    return *d->fields.back();
}

// Destroys the field objects, so pointers and references to them must not be used afterwards.
void Dataset::clearFields()
{
    d->checkInactive();
    d->fields.clear();
    d->fieldsChanged();
    d->boundStore = nullptr;
}

QVariant Dataset::fieldValues(const QString &names) const
{
    const QList<Field *> list = d->resolveFields(names);
    // One field gives its bare value, otherwise the result is a list; callers such as
    // calculateFields have to tell the two apart.
    if (list.size() == 1)
        return list.first()->value();
    QVariantList out;
    for (Field *f : list)
        out.append(f->value());
    return out;
}

// ----- Dataset: open and close

void Dataset::open()
{
    if (d->state != DataSetState::Inactive)
        return;
    if (beforeOpen)
        beforeOpen(*this);
    internalOpen();
    if (!d->store)
        d->raise(u"Missing data provider or data packet"_s);
    // load() binds the fields and sets boundStore itself, so rows loaded before or during opening
    // are not bound a second time.
    if (d->boundStore != d->store.get()) {
        d->bindFields(d->store->columns);
        d->boundStore = d->store.get();
    }
    d->activate();
}

// The store and its records are kept, so a later open() can show them again. The state changes
// before observers and afterClose are told, so they see a closed dataset.
void Dataset::close()
{
    if (d->state == DataSetState::Inactive)
        return;
    if (beforeClose)
        beforeClose(*this);
    d->state = DataSetState::Inactive;
    d->hasBuffer = false;
    if (!d->buffer.isEmpty())
        d->buffer.clear();
    d->modified = false;
    d->view.clear();
    d->setCur(-1);
    d->bof = d->eof = true;
    d->clearCalculated();
    d->notifyActive();
    if (afterClose)
        afterClose(*this);
}

bool Dataset::active() const
{
    return d->state != DataSetState::Inactive;
}

// Makes an empty store from the data fields and opens it. Calculated and lookup fields get no
// column, so the slots count data fields alone.
void Dataset::createDataSet()
{
    d->checkInactive();
    QList<Column> columns;
    for (const auto &f : d->fields) {
        if (f->m_kind != FieldKind::Data)
            continue;
        Column c;
        c.name = f->m_name;
        c.type = f->m_type;
        c.size = f->m_size;
        c.nullable = !f->required;
        f->m_slot = int(columns.size());
        columns.append(c);
    }
    if (columns.isEmpty())
        d->raise(u"Cannot create a dataset without fields"_s);
    auto store = std::make_shared<RecordStore>();
    store->columns = columns;
    d->attach(store);
    d->boundStore = store.get();
    // Here beforeOpen runs with the new store already attached, while open() calls it before the
    // store is provided.
    if (beforeOpen)
        beforeOpen(*this);
    d->activate();
}

void Dataset::loadRows(const Rows &rows)
{
    load(rows, nullptr);
}

// Uses up the caller's rows: afterwards each holds the values its record had before, or its own
// where a conversion was needed.
void Dataset::takeRows(Rows &rows)
{
    load(rows, &rows);
}

void Dataset::load(const Rows &rows, Rows *taken)
{
    // The fields stay bound while the columns are those they were bound to.
    const bool boundHere = d->store && d->boundStore == d->store.get();
    const bool fieldsBound = boundHere
        && ((d->store->columns.constData() == rows.columns.constData()
                && d->store->columns.size() == rows.columns.size())
            || sameColumns(d->store->columns, rows.columns));
    // Copied now because the refill overwrites the store's columns, and swapFields has to know
    // which ones the current fields belonged to.
    QList<Column> boundColumns;
    if (boundHere && !fieldsBound)
        boundColumns = d->store->columns;
    // A store no clone shares is refilled in place.
    RecordStore *store = d->store.get();
    std::shared_ptr<RecordStore> made;
    if (store && d->store.use_count() == 1 && store->views.size() == 1 && store->views.front() == this) {
        // View and position are dropped before the records they refer to are overwritten.
        d->view.clear();
        d->setCur(-1);
        d->context = nullptr;
        store->nextSeq = 1;
    } else {
        // Other users of a shared store keep the old rows, and this dataset moves to a store of
        // its own.
        made = std::make_shared<RecordStore>();
        store = made.get();
    }
    if (store->columns.constData() != rows.columns.constData()
        || store->columns.size() != rows.columns.size())
        store->columns = rows.columns;
    store->records.reserve(size_t(rows.rows.size()));
    store->beginRefill();
    const qsizetype width = rows.columns.size();
    for (qsizetype r = 0; r < rows.rows.size(); ++r) {
        const QVariantList &row = rows.rows.at(r);
        // A row is taken whole only when its length fits and its values are already in stored
        // form. One misfit sends the entire row to the conversion below.
        bool stored = row.size() == width;
        for (qsizetype i = 0; stored && i < width; ++i)
            stored = storedAsFetched(row.at(i), rows.columns[i].type);
        if (stored) {
            Record *rec = store->nextRefilled();
            if (taken)
                rec->values.swap(taken->rows[r]); // the row takes the values the record held
            else
                rec->values = row; // shares the row's values
            continue;
        }
        QVariantList values;
        values.reserve(width);
        // value(i) gives an invalid QVariant past the end, so a row of 2 values for 3 columns is
        // filled up by normalize. Values beyond the last column are dropped.
        for (qsizetype i = 0; i < width; ++i)
            values.append(values::normalize(row.value(i), rows.columns[i].type));
        store->nextRefilled()->values = std::move(values);
    }
    store->endRefill();
    if (!fieldsBound && !d->swapFields(boundColumns, rows.columns))
        d->bindFields(rows.columns);
    // A new store is attached only after binding, so a raise over a missing defined field leaves
    // the old store in place.
    if (made)
        d->attach(std::move(made));
    d->boundStore = d->store.get();
    // For a closed dataset the rows just wait in the store until open().
    if (d->state == DataSetState::Inactive)
        return;
    d->hasBuffer = false;
    d->buffer.clear();
    d->modified = false;
    // An edit in progress is discarded by a reload. Observers then hear of the state change before
    // the data change.
    const bool wasEditing = d->state != DataSetState::Browse;
    d->state = DataSetState::Browse;
    d->buildView();
    d->placeAt(d->view.empty() ? -1 : 0);
    d->bof = true;
    d->eof = d->view.empty();
    if (wasEditing)
        d->notifyState();
    d->notifyData();
}

void Dataset::refresh()
{
    d->checkActive();
    if (beforeRefresh)
        beforeRefresh(*this);
    checkBrowseMode();
    // Reloading would lose changes that have not been applied yet, so it is refused while there
    // are some.
    if (cachedUpdates && changeCount() > 0)
        d->raise(u"Must apply updates before refreshing data"_s);
    // Both are taken before internalOpen can change the records, because resync needs them to find
    // the place again.
    const Bookmark mark = bookmark();
    const int position = d->cur;
    internalOpen();
    if (d->boundStore != d->store.get()) {
        d->bindFields(d->store->columns);
        d->boundStore = d->store.get();
    }
    d->resync(mark, position, true);
    d->notifyData();
    if (afterRefresh)
        afterRefresh(*this);
}

// Empty here: a plain dataset opens on the store that loadRows, takeRows, createDataSet or
// cloneCursor gave it, and open() raises without one.
void Dataset::internalOpen() { }

// ----- clones

void Dataset::cloneCursor(Dataset &source)
{
    if (&source == this)
        return;
    if (!source.active())
        source.d->raise(u"Cannot perform this operation on a closed dataset"_s);
    close();
    // Both datasets now hold one store, each with its own view and position. A later load on
    // either makes a new store while they share this one.
    d->attach(source.d->store);
    // Fields are bound to the columns only; calculated and lookup fields of the source are not
    // copied.
    d->bindFields(d->store->columns);
    d->boundStore = d->store.get();
    // The index, filter and link settings have to be in place before activate() builds the view.
    d->indexNames = source.d->indexNames;
    onFilterRecord = source.onFilterRecord;
    m_filtered = source.m_filtered;
    readOnly = source.readOnly;
    cachedUpdates = source.cachedUpdates;
    updateTable = source.updateTable;
    updateKeys = source.updateKeys;
    updateConnection = source.updateConnection;
    if (source.d->master)
        setMaster(source.d->master, source.d->masterFields.join(u';'), source.d->detailFields.join(u';'));
    if (beforeOpen)
        beforeOpen(*this);
    d->activate();
}

// ----- controls and observers

void Dataset::disableControls()
{
    ++d->disableCount;
}

void Dataset::enableControls()
{
    // Calls nest: after two disableControls the first call here lowers the count to 1 and the
    // second tells the observers. One call too many does nothing.
    if (d->disableCount == 0 || --d->disableCount > 0)
        return;
    if (d->activeChangedWhileDisabled) {
        // Cleared before the call, so that a change is not told again by the next enableControls.
        d->activeChangedWhileDisabled = false;
        d->notifyActive();
    }
    d->notifyData();
}

bool Dataset::controlsDisabled() const
{
    return d->disableCount > 0;
}

void Dataset::addObserver(DatasetObserver *observer)
{
    // Null and repeated observers are ignored, so each is told once per event. The list does not
    // own them, so an observer that goes first has to remove itself.
    if (observer && std::find(d->observers.begin(), d->observers.end(), observer) == d->observers.end())
        d->observers.push_back(observer);
}

void Dataset::removeObserver(DatasetObserver *observer)
{
    auto &list = d->observers;
    // Takes effect even during a notification, since notify checks this list before each call.
    list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

} // namespace plat::db
