// Editing states (edit, insert, post, cancel, delete) and the change log.
#include "platform/db/Dataset.h"

#include "platform/Errors.h"
#include "platform/db/DatasetImpl.h"
#include "platform/db/DatasetValues.h"

#include <QScopeGuard>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace plat::db {

// ----- Impl

bool Dataset::Impl::writesThrough() const
{
    // When true, the record in the store becomes the new baseline at once. Otherwise the same edit
    // is kept in the change log with a status and a sequence number, until applyUpdates,
    // cancelUpdates or mergeChangeLog settles it.
    return !q->cachedUpdates && q->updateConnection != nullptr;
}

void Dataset::Impl::checkCanModify(std::source_location where) const
{
    if (!q->canModify())
        raise(u"Cannot modify a read-only dataset"_s, where);
}

void Dataset::Impl::checkRequired()
{
    // The first empty required field stops the post. Calculated, lookup and read-only fields are
    // passed over, since the user cannot fill them in.
    for (const auto &f : fields)
        if (f->required && !f->readOnly && f->m_kind == FieldKind::Data && f->isNull())
            throw Error(u"Field '"_s + f->label() + u"' must have a value"_s);
}

void Dataset::Impl::dropBuffer()
{
    // Only the editing state goes; records and cursor are left alone, so callers resync or sync
    // the views and send the notifications themselves.
    buffer.clear();
    hasBuffer = false;
    editId = 0;
    insertBefore = 0;
    modified = false;
    state = DataSetState::Browse;
}

// The record being edited (usually the current one).
Record *Dataset::Impl::editRecord() const
{
    // The cursor's record is tried first, which saves a search of the store. The search covers the
    // case where the cursor no longer stands on the edited record.
    Record *rec = current();
    return rec && rec->id == editId ? rec : store->find(editId);
}

// A new detail record takes the master's key values.
void Dataset::Impl::setLinkFields()
{
    if (!master || !linkApplied || !linkActive)
        return;
    // detailFields and linkValues run in parallel. The buffer must already have its full size,
    // because a slot outside it is skipped silently.
    for (qsizetype i = 0; i < detailFields.size(); ++i) {
        const Field *f = q->findField(detailFields[i]);
        if (f && f->m_kind == FieldKind::Data && f->m_slot >= 0 && f->m_slot < buffer.size())
            buffer[f->m_slot] = values::normalize(linkValues.value(i), f->m_type);
    }
}

// Writes the buffer into the records; answers the record.
Record *Dataset::Impl::storeBuffer()
{
    if (state == DataSetState::Edit) {
        Record *rec = editRecord();
        // The edited record may have left the store or been marked deleted since edit() copied it,
        // and then there is nothing to write to.
        if (!rec || rec->status == UpdateStatus::Deleted)
            raise(u"Record not found or changed by another user"_s);
        bool changed = false;
        // The comparison has to come before rec->values is overwritten; afterwards old and new
        // would always match.
        for (qsizetype i = 0; i < buffer.size(); ++i)
            if (!values::same(rec->values.value(i), buffer[i], store->columns.value(i).type))
                changed = true;
        if (writesThrough()) {
            rec->values = buffer;
            rec->dropOriginal();
            rec->status = UpdateStatus::Unmodified;
        } else {
            // The original is taken before the new values go in, so that revert() has something to
            // return to. An inserted record has no earlier state to keep.
            if (rec->status != UpdateStatus::Inserted)
                rec->keepOriginal();
            rec->values = buffer;
            // Only the first real change takes a sequence number. A record first changed as number
            // 5 and edited again later stays number 5, and posting without a difference logs
            // nothing.
            if (changed && rec->status == UpdateStatus::Unmodified) {
                rec->status = UpdateStatus::Modified;
                rec->changeSeq = store->nextSeq++;
            }
        }
        return rec;
    }
    // Position -1 stands for the end, used when append() or an insert into an empty view left
    // insertBefore at 0.
    const int position = insertBefore ? store->indexOf(insertBefore) : -1;
    Record *rec = store->add(buffer, position);
    if (!writesThrough()) {
        rec->status = UpdateStatus::Inserted; // its original values read as null
        rec->changeSeq = store->nextSeq++;
    }
    return rec;
}

void Dataset::Impl::beginInsert(bool append)
{
    checkActive();
    // An edit still open is posted or cancelled first, because there is only one buffer and the
    // lines below overwrite it.
    q->checkBrowseMode();
    checkCanModify();
    if (q->beforeInsert)
        q->beforeInsert(*q);
    if (q->beforeScroll)
        q->beforeScroll(*q);
    insertBefore = append ? 0 : curId;
    editId = 0;
    buffer = QVariantList(store->columns.size(), values::null());
    hasBuffer = true;
    modified = false;
    state = DataSetState::Insert;
    bof = false;
    eof = append;
    // The link values go in before onNewRecord runs, so the handler can read them or replace them.
    setLinkFields();
    clearCalculated();
    notifyState();
    try {
        if (q->onNewRecord)
            q->onNewRecord(*q);
    } catch (...) {
        // A failing handler takes the insert back. The cursor never left its record during the
        // insert, so curId and cur still tell where to return.
        dropBuffer();
        resync(curId, cur, true);
        notifyState();
        throw;
    }
    // Defaults set by onNewRecord do not count as changes. A new record the user leaves untouched
    // is therefore cancelled by checkBrowseMode, not posted.
    modified = false;
    calculate();
    notifyData();
    if (q->afterInsert)
        q->afterInsert(*q);
    if (q->afterScroll)
        q->afterScroll(*q);
}

// ----- Dataset: states

DataSetState Dataset::state() const
{
    return d->state;
}

bool Dataset::editing() const
{
    return d->state == DataSetState::Edit || d->state == DataSetState::Insert;
}

bool Dataset::modified() const
{
    return d->modified;
}

bool Dataset::canModify() const
{
    return active() && !readOnly;
}

void Dataset::edit()
{
    d->checkActive();
    if (d->state == DataSetState::Edit || d->state == DataSetState::Insert)
        return;
    // With no record to edit, editing turns into appending, and the insert events fire in place of
    // the edit events.
    if (d->view.empty()) {
        append();
        return;
    }
    d->checkCanModify();
    if (beforeEdit)
        beforeEdit(*this);
    // The record is looked up after beforeEdit, since the handler may have moved the cursor or
    // emptied the view.
    const Record *rec = d->current();
    if (!rec)
        d->raise(u"Cannot perform this operation on an empty dataset"_s);
    // Editing works on this copy; the record itself stays as it was until storeBuffer, which is
    // why cancel() only has to drop the buffer.
    d->buffer = rec->values;
    d->hasBuffer = true;
    d->editId = rec->id;
    d->modified = false;
    d->state = DataSetState::Edit;
    d->calculate();
    d->notifyState();
    if (afterEdit)
        afterEdit(*this);
}

void Dataset::insert()
{
    d->beginInsert(false);
}

void Dataset::append()
{
    d->beginInsert(true);
}

void Dataset::post()
{
    d->checkActive();
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        return;
    if (beforePost)
        beforePost(*this);
    // The check follows beforePost, so the handler can still fill in required values.
    d->checkRequired();
    // The write comes before the buffer is stored. If it throws, the dataset stays in its editing
    // state with the buffer intact, and the post can be tried again.
    if (!cachedUpdates)
        internalApply(d->state == DataSetState::Insert ? UpdateStatus::Inserted : UpdateStatus::Modified);
    // Read now, because dropBuffer sets the state back to Browse.
    const bool added = d->state == DataSetState::Insert;
    Record *rec = d->storeBuffer();
    d->dropBuffer();
    d->syncRecord(rec, added);
    d->notifyState();
    d->notifyData();
    if (afterPost)
        afterPost(*this);
}

void Dataset::cancel()
{
    d->checkActive();
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        return;
    if (beforeCancel)
        beforeCancel(*this);
    d->dropBuffer();
    d->resync(d->curId, d->cur, true);
    d->notifyState();
    d->notifyData();
    if (afterCancel)
        afterCancel(*this);
}

void Dataset::deleteRecord()
{
    d->checkActive();
    // A record being inserted is not in the store yet, so deleting it means cancelling it; no
    // delete events fire.
    if (d->state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (d->view.empty())
        d->raise(u"Cannot perform this operation on an empty dataset"_s);
    d->checkCanModify();
    if (beforeDelete)
        beforeDelete(*this);
    if (beforeScroll)
        beforeScroll(*this);
    // Looked up again after the handlers, which may have moved the cursor.
    Record *rec = d->current();
    if (!rec)
        d->raise(u"Cannot perform this operation on an empty dataset"_s);
    if (!cachedUpdates) {
        // The context points at the record being deleted while it is written. The guard puts the
        // old one back even when the write throws, and the record then stays in place.
        Record *saved = d->context;
        d->context = rec;
        const auto restoreContext = qScopeGuard([&] { d->context = saved; });
        internalApply(UpdateStatus::Deleted);
    }
    const bool wasEditing = d->state == DataSetState::Edit;
    const int position = d->cur;
    d->dropBuffer();
    // A record that is only a logged insert vanishes without a trace in the change log. Other
    // logged deletions keep the record, marked, so that they can be applied or reverted.
    if (d->writesThrough() || rec->status == UpdateStatus::Inserted) {
        d->store->remove(rec->id);
    } else {
        // A record already modified keeps the number of its first change.
        if (rec->status == UpdateStatus::Unmodified)
            rec->changeSeq = d->store->nextSeq++;
        rec->status = UpdateStatus::Deleted;
    }
    // No record is asked to be kept, hence 0; the old position is the fallback for the cursor. The
    // views must be rebuilt before use, as they hold plain pointers and the record may be gone.
    d->syncViews(0, position);
    if (wasEditing)
        d->notifyState();
    d->notifyData();
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::checkBrowseMode()
{
    d->checkActive();
    if (d->state != DataSetState::Edit && d->state != DataSetState::Insert)
        return;
    if (d->modified)
        post();
    else
        cancel();
}

// ----- change log

int Dataset::applyUpdates()
{
    d->checkActive();
    checkBrowseMode();
    std::vector<Record *> pending;
    for (const auto &rec : d->store->records)
        if (rec->status != UpdateStatus::Unmodified)
            pending.push_back(rec.get());
    // Deletions go first, so a key they free can be used again by an insert; the rest follow in
    // order of change. Insert 1, modify 2 and delete 3 are written as 3, 1, 2.
    std::stable_sort(pending.begin(), pending.end(), [](const Record *a, const Record *b) {
        const bool da = a->status == UpdateStatus::Deleted;
        const bool db = b->status == UpdateStatus::Deleted;
        if (da != db)
            return da;
        return a->changeSeq < b->changeSeq;
    });
    {
        Record *saved = d->context;
        const auto restoreContext = qScopeGuard([&] { d->context = saved; });
        // All writes finish before the loop below settles any status, so an exception here leaves
        // the change log unsettled.
        for (Record *rec : pending) {
            d->context = rec;
            internalApply(rec->status);
        }
    }
    std::vector<Bookmark> gone;
    for (Record *rec : pending) {
        if (rec->status == UpdateStatus::Deleted) {
            gone.push_back(rec->id);
            continue;
        }
        rec->dropOriginal();
        // Values handed back by the write replace those in the record only now, after all writes
        // succeeded. Slots outside the record are ignored.
        for (auto &[slot, value] : rec->readBack)
            if (slot >= 0 && slot < rec->values.size())
                rec->values[slot] = std::move(value);
        rec->readBack.clear();
        rec->status = UpdateStatus::Unmodified;
        rec->changeSeq = 0;
    }
    // Removal waits until the loop over the record pointers is done.
    for (Bookmark id : gone)
        d->store->remove(id);
    d->syncViews(d->curId, d->cur);
    d->notifyData();
    return int(pending.size());
}

void Dataset::cancelUpdates()
{
    if (!d->store)
        return;
    // cancel() raises on an inactive dataset, while the log of a closed one that still has its
    // store can be cancelled too.
    if (active())
        cancel();
    std::vector<Bookmark> inserted;
    for (const auto &rec : d->store->records) {
        rec->readBack.clear();
        if (rec->status == UpdateStatus::Inserted) {
            inserted.push_back(rec->id);
        } else if (rec->status != UpdateStatus::Unmodified) {
            // This brings back deleted records as well as modified ones.
            rec->revert();
            rec->status = UpdateStatus::Unmodified;
            rec->changeSeq = 0;
        }
    }
    for (Bookmark id : inserted)
        d->store->remove(id);
    d->syncViews(d->curId, d->cur);
    if (active())
        d->notifyData();
}

void Dataset::mergeChangeLog()
{
    if (!d->store)
        return;
    std::vector<Bookmark> deleted;
    for (const auto &rec : d->store->records) {
        // The status must be read before it is reset below. Nothing is written to the database
        // here: the current values simply become the baseline.
        if (rec->status == UpdateStatus::Deleted)
            deleted.push_back(rec->id);
        rec->dropOriginal();
        rec->readBack.clear();
        rec->status = UpdateStatus::Unmodified;
        rec->changeSeq = 0;
    }
    for (Bookmark id : deleted)
        d->store->remove(id);
    d->syncViews(d->curId, d->cur);
}

void Dataset::markInserted()
{
    d->checkActive();
    checkBrowseMode();
    Record *rec = d->current();
    if (!rec || rec->status == UpdateStatus::Inserted)
        return;
    // Without an original the record counts as wholly new, and applyUpdates passes it on as an
    // insert. It takes a fresh number even if it was modified before.
    rec->dropOriginal();
    rec->readBack.clear();
    rec->status = UpdateStatus::Inserted;
    rec->changeSeq = d->store->nextSeq++;
}

UpdateStatus Dataset::updateStatus() const
{
    // During an insert the cursor still stands on the old record, whose status would be the wrong
    // answer.
    if (d->state == DataSetState::Insert)
        return UpdateStatus::Inserted;
    const Record *rec = d->current();
    return rec ? rec->status : UpdateStatus::Unmodified;
}

int Dataset::changeCount() const
{
    if (!d->store)
        return 0;
    int n = 0;
    // Counting over the store, not the view, includes deleted and filtered-out records.
    for (const auto &rec : d->store->records)
        if (rec->status != UpdateStatus::Unmodified)
            ++n;
    return n;
}

} // namespace plat::db
