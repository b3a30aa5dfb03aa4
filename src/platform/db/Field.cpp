/*
 * Reads pick the value from one of several places: the value under validation, a calculated value
 * kept in the field itself, or a column of the row that the dataset's state selects. The typed
 * getters and the text forms all build on that one choice, so they agree on which row is meant.
 * Writes of data fields go through setValue into the dataset's edit buffer, never into the stored
 * record, and need the dataset in edit or insert mode. Handlers run in the middle of both paths
 * and may call back into the field or its dataset.
 */
#include "platform/db/Field.h"

#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/db/Dataset.h"
#include "platform/db/DatasetImpl.h"
#include "platform/db/DatasetValues.h"

#include <QScopeGuard>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace plat::db {

Field::Field(Dataset *dataset, const QString &name, FieldType type, int size, FieldKind kind)
    : m_dataset(dataset), m_name(name), m_type(type), m_size(size), m_kind(kind)
{
}

int Field::index() const
{
    if (!m_dataset)
        return -1;
    const auto &list = m_dataset->d->fields;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this)
            return int(i);
    return -1;
}

// Does nothing for a field its dataset does not list; an index out of range is clamped to the
// first or last place.
void Field::setIndex(int index)
{
    const int from = this->index();
    if (from < 0)
        return;
    auto &list = m_dataset->d->fields;
    m_dataset->d->fieldsChanged();
    const int to = std::clamp(index, 0, int(list.size()) - 1);
    // The rotation shifts the fields in between by one and keeps their order: in A B C D, moving B
    // from 1 to 3 gives A C D B, and moving D from 3 to 1 gives A D B C.
    if (from < to)
        std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
    else if (to < from)
        std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
}

QVariant Field::value() const
{
    const QVariant *v = currentValue();
    return v ? *v : values::null();
}

// Returns a pointer into the row itself, not a copy, so it must be used before anything changes
// the buffer, the record or the pending value.
const QVariant *Field::currentValue() const
{
    if (m_validating)
        return &m_pending;
    if (!m_dataset)
        return nullptr;
    const Dataset::Impl &d = *m_dataset->d;
    if (d.state == DataSetState::Inactive)
        return nullptr;
    // A calculated value exists for the current record only, so while a context record is set
    // these fields read as null.
    if (m_kind != FieldKind::Data)
        return d.context || values::isNull(m_calc) ? nullptr : &m_calc;
    const QVariantList *row = nullptr;
    // The order matters: a context record hides the edit buffer, and the buffer hides the stored
    // record, so an edit in progress is what readers see.
    if (d.context)
        row = &d.context->values;
    else if (d.hasBuffer)
        row = &d.buffer;
    else if (const Record *rec = d.current())
        row = &rec->values;
    if (!row || m_slot < 0 || m_slot >= row->size())
        return nullptr;
    return &row->at(m_slot);
}

QVariant Field::oldValue() const
{
    if (m_kind != FieldKind::Data || !m_dataset)
        return value();
    const Dataset::Impl &d = *m_dataset->d;
    if (d.state == DataSetState::Inactive)
        return values::null();
    const Record *rec = d.context;
    if (!rec) {
        // A buffer without an editId has no stored record behind it, so the old value is null.
        if (d.hasBuffer)
            rec = d.editId ? d.editRecord() : nullptr;
        else
            rec = d.current();
    }
    if (!rec || rec->status == UpdateStatus::Inserted)
        return values::null();
    const QVariantList &original = rec->originalValues();
    if (m_slot < 0 || m_slot >= original.size())
        return values::null();
    return original.at(m_slot);
}

void Field::setValue(const QVariant &value)
{
    if (!m_dataset)
        throw Error(u"Field '"_s + label() + u"' has no dataset"_s);
    Dataset::Impl &d = *m_dataset->d;
    d.checkActive();
    const DataSetState state = d.state;
    const bool editing = state == DataSetState::Edit || state == DataSetState::Insert;
    if (m_kind != FieldKind::Data) {
        // Calculated and lookup fields can also be written in the CalcFields state, where the
        // read-only check, onChange and the notification are skipped.
        if (!editing && state != DataSetState::CalcFields)
            d.raise(u"Dataset not in edit or insert mode"_s);
        if (readOnly && state != DataSetState::CalcFields)
            throw Error(u"Field '"_s + label() + u"' cannot be modified"_s);
        m_calc = values::convert(value, m_type, m_size);
        if (state != DataSetState::CalcFields) {
            if (onChange)
                onChange(*this);
            d.notifyRecord(this);
        }
        return;
    }
    if (!editing)
        d.raise(u"Dataset not in edit or insert mode"_s);
    if (readOnly)
        throw Error(u"Field '"_s + label() + u"' cannot be modified"_s);
    // Conversion comes before any change of state, so a value that does not convert leaves the
    // buffer and the pending value as they were.
    const QVariant converted = values::convert(value, m_type, m_size);
    if (onValidate) {
        // While the handler runs the field reads as the value offered.
        const bool wasValidating = m_validating;
        // The earlier pending value is kept because a handler may set this same field again; the
        // guard puts it back on a throw too. The outer call then still stores its own converted
        // value over the inner one.
        const QVariant wasPending = m_pending;
        m_validating = true;
        m_pending = converted;
        const auto restore = qScopeGuard([&] {
            m_validating = wasValidating;
            m_pending = wasPending;
        });
        onValidate(*this);
    }
    // Checked again because onValidate may have ended the edit or changed the buffer since the
    // first check.
    if (!d.hasBuffer || m_slot < 0 || m_slot >= d.buffer.size())
        d.raise(u"Dataset not in edit or insert mode"_s);
    d.buffer[m_slot] = converted;
    d.modified = true;
    // Runs after the buffer has the new value and before onChange, so the handler sees calculated
    // fields that match it.
    d.calculate();
    if (onChange)
        onChange(*this);
    d.notifyRecord(this);
}

bool Field::isNull() const
{
    return values::isNull(value());
}

QString Field::asString() const
{
    const QVariant *v = currentValue();
    if (v && v->typeId() == QMetaType::QString) // every type shows a string as it is
        return *static_cast<const QString *>(v->constData());
    return v ? values::text(*v, m_type) : QString();
}

void Field::setAsString(const QString &text)
{
    setValue(QVariant(text));
}

int Field::asInteger() const
{
    const QVariant v = value();
    if (values::isNull(v))
        return 0;
    const QVariant n = values::convert(v, FieldType::Integer, 0);
    // The conversion itself can give null for a value that was not null, which also reads as 0.
    return values::isNull(n) ? 0 : n.toInt();
}

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    if (values::isNull(v))
        return 0;
    const QVariant n = values::convert(v, FieldType::LargeInt, 0);
    return values::isNull(n) ? 0 : n.toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (values::isNull(v))
        return 0.0;
    const QVariant n = values::convert(v, FieldType::Float, 0);
    return values::isNull(n) ? 0.0 : n.toDouble();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (values::isNull(v))
        return false;
    if (v.metaType().id() == QMetaType::QString) {
        // A text is true when it starts with Y, T or 1.
        const QString s = v.toString();
        // Only the first character counts: "Yes" and "10" are true, while "no", "0" and a text
        // with a leading space are false.
        return !s.isEmpty() && QStringLiteral("YyTt1").contains(s.at(0));
    }
    return values::convert(v, FieldType::Boolean, 0).toBool();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (values::isNull(v))
        return QDateTime();
    bool ok = false;
    const QDateTime dt = values::toDateTime(v, &ok);
    if (!ok)
        throw ConvertError(u"'"_s + values::text(v, m_type) + u"' is not a valid date and time"_s);
    return dt;
}

namespace {
// One lookup serves the fields of every dataset; until it is installed, edit masks bring no text
// handlers.
Field::MaskTextLookup maskTextLookup = nullptr;
} // namespace

void Field::setMaskTextLookup(MaskTextLookup lookup)
{
    maskTextLookup = lookup;
}

// Asked anew on each call, so a change of editMask takes effect at once.
Field::MaskTextHandlers Field::maskTextHandlers() const
{
    return maskTextLookup && !editMask.isEmpty() ? maskTextLookup(editMask) : MaskTextHandlers {};
}

bool Field::convertsText() const
{
    return onSetText || maskTextHandlers().setText;
}

QString Field::text() const
{
    QString s;
    if (onGetText)
        onGetText(const_cast<Field &>(*this), s, false);
    else if (const auto get = maskTextHandlers().getText)
        get(const_cast<Field &>(*this), s, false);
    else
        s = asString();
    return s;
}

// The first rule that applies wins: onGetText, the mask's handler, displayFormat, precision, then
// the plain text. The handlers are called for null values too; the formats are not, so a null
// shows as empty and not as 0.
QString Field::displayText() const
{
    if (onGetText) {
        QString s;
        onGetText(const_cast<Field &>(*this), s, true);
        return s;
    }
    if (const auto get = maskTextHandlers().getText) {
        QString s;
        get(const_cast<Field &>(*this), s, true);
        return s;
    }
    const QVariant v = value();
    if (values::isNull(v))
        return QString();
    const bool numeric = values::isFloat(m_type) || values::isInteger(m_type);
    if (!displayFormat.isEmpty()) {
        if (numeric)
            return values::formatFloat(displayFormat, asFloat());
        if (values::isDateTime(m_type))
            return values::formatDateTime(displayFormat, asDateTime());
    }
    // Reached with a displayFormat set only when the type is neither numeric nor a date or time,
    // so a numeric field's pattern overrides its precision.
    if (precision > 0 && values::isFloat(m_type))
        return formatFixed(asFloat(), precision);
    return asString();
}

void Field::setText(const QString &text)
{
    if (onSetText)
        onSetText(*this, text);
    else if (const auto set = maskTextHandlers().setText)
        set(*this, text);
    else
        setAsString(text);
}

void Field::setVisible(bool on)
{
    // Returning early on an unchanged value spares the layout notification.
    if (visible == on)
        return;
    visible = on;
    if (m_dataset)
        m_dataset->notifyLayoutChanged();
}

} // namespace plat::db
