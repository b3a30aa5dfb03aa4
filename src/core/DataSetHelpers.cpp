/*
 * Reads and writes fields and records through TDataSet and TField, and settings on QObjects by
 * property name. Text writes go through SetField, which lifts the read-only flag, makes the
 * dataset writable and turns a write error into a message plus plat::Abort; FillNullFields and
 * SetFieldDefault build on it. These writes do not post the record, whereas SpreadRoundingDiff
 * posts each row it changes. Routines that search or add up walk the dataset itself and so move
 * its cursor. Flags, handlers and controls changed for one call are put back by destructors, so
 * they return after an exception too.
 */
#include "core/DataSetHelpers.h"

#include "core/ClientDataSet.h"
#include "core/Global.h"
#include "platform/Errors.h"
#include "platform/Ini.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"

#include <QDir>
#include <QMetaProperty>
#include <QObject>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;
using plat::db::FieldType;

namespace {

bool isEditing(const TDataSet *dataSet)
{
    return dataSet->editing();
}

// Lifts a field's read-only flag (and, when asked, its validation handler) for
// the lifetime of the object.
class FieldUnlock {
public:
    // The old flag is saved before the body clears it, so nested unlocks of one field unwind
    // properly: the inner one restores false, the outer one the original value. The field must not
    // be null and must outlive the object.
    explicit FieldUnlock(TField *field, bool validator = false)
        : m_field(field), m_readOnly(field->readOnly), m_validator(validator)
    {
        m_field->readOnly = false;
        if (m_validator)
            m_onValidate = std::exchange(m_field->onValidate, nullptr);
    }
    ~FieldUnlock()
    {
        m_field->readOnly = m_readOnly;
        if (m_validator)
            m_field->onValidate = std::move(m_onValidate);
    }
    FieldUnlock(const FieldUnlock &) = delete;
    FieldUnlock &operator=(const FieldUnlock &) = delete;

private:
    TField *m_field;
    bool m_readOnly;
    bool m_validator;
    std::function<void(TField &)> m_onValidate;
};

// Keeps a dataset's controls disabled for a scope and enables them again even when an exception
// leaves it. With off false it holds null and does nothing.
class ControlsOff {
public:
    explicit ControlsOff(TDataSet *dataSet, bool off = true) : m_dataSet(off ? dataSet : nullptr)
    {
        if (m_dataSet)
            m_dataSet->disableControls();
    }
    ~ControlsOff()
    {
        if (m_dataSet)
            m_dataSet->enableControls();
    }
    ControlsOff(const ControlsOff &) = delete;
    ControlsOff &operator=(const ControlsOff &) = delete;

private:
    TDataSet *m_dataSet;
};

// A browsing dataset goes into edit mode, or appends when it has no records.
void beginWrite(TDataSet *dataSet)
{
    // A dataset already being edited is left alone, so several field writes in a row land in the
    // same record.
    if (isEditing(dataSet))
        return;
    if (dataSet->recordCount() > 0)
        dataSet->edit();
    else
        dataSet->append();
}

// Control never comes back from here, which is why the catch blocks of the bool functions need no
// return.
[[noreturn]] void reportAndAbort(const plat::Error &error)
{
    if (error.message() != u"Operation aborted")
        plat::showText(u"SetField:"_s + error.message());
    throw plat::Abort();
}

// The field's own shortening must not split a surrogate pair.
QString cutForField(const QString &value, int size)
{
    // Sizes count UTF-16 units. With size 5 and a high surrogate at index 4, only 4 units are
    // kept; otherwise the text goes on at full length and the field does the shortening.
    if (size > 0 && value.size() > size && value.at(size - 1).isHighSurrogate())
        return value.left(size - 1);
    return value;
}

} // namespace

// ----- writing fields

bool SetField(TField *field, const QString &value, bool useEditText)
{
    if (!field)
        return false;
    // Declared before the try, so the flag is restored only as the Abort leaves, after the
    // message. The validation handler stays in force here; SetFieldDefault relies on that.
    FieldUnlock unlock(field);
    const QString text = plat::trim(value);
    try {
        beginWrite(field->dataSet());
        const FieldType type = field->dataType();
        const bool zeroWhenEmpty = type == FieldType::Integer || type == FieldType::Float
            || type == FieldType::Currency || type == FieldType::BCD;
        if (zeroWhenEmpty && text.isEmpty()) {
            field->setAsString(u"0"_s);
            return true;
        }
        // Only these three types take the edit-text route; Currency, BCD and text fields go
        // through setAsString whatever useEditText says.
        if (useEditText
            && (type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::Float)) {
            field->setText(text);
            return true;
        }
        field->setAsString(cutForField(text, field->size()));
        return true;
    } catch (const plat::Error &error) {
        reportAndAbort(error);
    }
}

bool SetFieldDefault(TField *field, const QString &value)
{
    try {
        // SetField turns a plat::Error into Abort after showing it, so catching Abort is enough
        // here. Other exception types pass through to the caller.
        return SetField(field, value, true);
    } catch (const plat::Abort &) {
        return false;
    }
}

bool SetFieldInteger(TField *field, int value)
{
    if (!field)
        return false;
    FieldUnlock unlock(field);
    try {
        beginWrite(field->dataSet());
        field->setAsInteger(value);
        return true;
    } catch (const plat::Error &error) {
        reportAndAbort(error);
    }
}

void FillNullFields(TDataSet *dataSet)
{
    if (!dataSet || !dataSet->active())
        return;
    // The first field written takes a browsing dataset into edit mode and later ones join the same
    // record. If a write aborts, the remaining fields stay null.
    for (TField *field : dataSet->fields()) {
        if (field->fieldKind() != plat::db::FieldKind::Data || !field->isNull())
            continue;
        QString text;
        switch (field->dataType()) {
        case FieldType::String:
        case FieldType::Memo:
        case FieldType::FixedChar:
        case FieldType::WideString:
            break;
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::Float:
        case FieldType::Currency:
            text = u"0"_s;
            break;
        default:
            // Continues the field loop, not just the switch, so types such as BCD and Date keep
            // their null.
            continue;
        }
        // SetField lifts only the read-only flag, so the handler is taken off here to keep it from
        // running on the filler value.
        auto onValidate = std::exchange(field->onValidate, nullptr);
        // Refers to the local above, which is still alive when this destructor runs because locals
        // are destroyed in reverse order.
        struct Restore {
            TField *f;
            std::function<void(TField &)> &handler;
            ~Restore() { f->onValidate = std::move(handler); }
        } restore { field, onValidate };
        SetField(field, text, true);
    }
}

// ----- event handlers

void DisableDataSetEvents(TDataSet *dataSet, TSavedDataSetEvents &saved)
{
    if (!dataSet)
        return;
    // Each handler is moved out and its slot left empty. A second call with the same saved before
    // a restore would put empty handlers over the real ones, so the calls must be paired.
    saved.AfterEdit = std::exchange(dataSet->afterEdit, nullptr);
    saved.AfterInsert = std::exchange(dataSet->afterInsert, nullptr);
    saved.AfterOpen = std::exchange(dataSet->afterOpen, nullptr);
    saved.AfterPost = std::exchange(dataSet->afterPost, nullptr);
    saved.BeforeEdit = std::exchange(dataSet->beforeEdit, nullptr);
    saved.BeforeInsert = std::exchange(dataSet->beforeInsert, nullptr);
    saved.BeforeOpen = std::exchange(dataSet->beforeOpen, nullptr);
    saved.BeforePost = std::exchange(dataSet->beforePost, nullptr);
    saved.BeforeScroll = std::exchange(dataSet->beforeScroll, nullptr);
    saved.AfterScroll = std::exchange(dataSet->afterScroll, nullptr);
}

void RestoreDataSetEvents(TDataSet *dataSet, const TSavedDataSetEvents &saved)
{
    if (!dataSet)
        return;
    // Copies, so saved stays usable. Handlers assigned since DisableDataSetEvents are overwritten.
    // The caller must see to this call on error paths, as no destructor does it.
    dataSet->afterEdit = saved.AfterEdit;
    dataSet->afterInsert = saved.AfterInsert;
    dataSet->afterOpen = saved.AfterOpen;
    dataSet->afterPost = saved.AfterPost;
    dataSet->beforeEdit = saved.BeforeEdit;
    dataSet->beforeInsert = saved.BeforeInsert;
    dataSet->beforeOpen = saved.BeforeOpen;
    dataSet->beforePost = saved.BeforePost;
    dataSet->beforeScroll = saved.BeforeScroll;
    dataSet->afterScroll = saved.AfterScroll;
}

// ----- properties by name

namespace {

// The property's own spelling (declared or dynamic); empty when the object has none.
QByteArray propertyName(const QObject *component, const QString &name)
{
    if (!component || name.isEmpty())
        return {};
    // Qt looks properties up by exact name, and setProperty() with an unknown name would create a
    // dynamic property, so the real spelling is found first: "imename" yields "ImeName" if the
    // object declares that. Declared properties, inherited ones included, win over dynamic ones.
    const QMetaObject *meta = component->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const char *own = meta->property(i).name();
        if (QString::fromLatin1(own).compare(name, Qt::CaseInsensitive) == 0)
            return QByteArray(own);
    }
    for (const QByteArray &own : component->dynamicPropertyNames())
        if (QString::fromLatin1(own).compare(name, Qt::CaseInsensitive) == 0)
            return own;
    return {};
}

} // namespace

QString GetStrPropByName(QObject *component, const QString &name)
{
    const QByteArray own = propertyName(component, name);
    return own.isEmpty() ? QString() : component->property(own.constData()).toString();
}

void SetStrPropByName(QObject *component, const QString &name, const QString &value)
{
    const QByteArray own = propertyName(component, name);
    if (!own.isEmpty())
        component->setProperty(own.constData(), value);
}

void SetOrdPropByName(QObject *component, const QString &name, int value)
{
    const QByteArray own = propertyName(component, name);
    if (!own.isEmpty())
        component->setProperty(own.constData(), value);
}

void ClearImeNames(QObject *owner)
{
    if (!owner)
        return;
    // Searches the whole tree below the owner, not just direct children; the owner's own property
    // is left alone.
    for (QObject *component : owner->findChildren<QObject *>()) {
        const QByteArray own = propertyName(component, u"IMENAME"_s);
        if (!own.isEmpty() && component->property(own.constData()).typeId() == QMetaType::QString)
            component->setProperty(own.constData(), QString());
    }
}

// ----- small readers

QVariant CopyVariant(const QVariant &value)
{
    return value;
}

int GetFieldSize(TField *field)
{
    return field ? field->size() : 0;
}

QString RecordText(TDataSet *dataSet)
{
    QString text;
    if (!dataSet)
        return text;
    for (TField *field : dataSet->fields())
        text += field->label() + u':' + field->asString() + u'\r';
    return text;
}

// ----- dataset routines

QString GetNextSeqNo(TDataSet *dataSet, const QString &fieldName, int width)
{
    TField *field = dataSet && dataSet->active() ? dataSet->findField(fieldName) : nullptr;
    if (!field)
        return plat::formatZeroPad(1, width);
    int largest = 0;
    // The field reads the current record, so moving the cursor is enough. Unreadable values count
    // as 0: "007", "x" and "12" give 12, so the next number is 13.
    for (dataSet->first(); !dataSet->eof(); dataSet->next())
        largest = std::max(largest, plat::strToIntDef(plat::trim(field->asString()), 0));
    // Widened before adding, since the largest int plus one would overflow.
    return plat::formatZeroPad(qint64(largest) + 1, width);
}

namespace {

QString keyText(const TDataSet *dataSet, const QStringList &names)
{
    QString text;
    // A tab ends each part, so "A" with "BC" and "AB" with "C" give different keys. Trailing
    // blanks are ignored.
    for (const QString &name : names)
        text += plat::trimRight(dataSet->fieldByName(name).asString()) + u'\t';
    return text;
}

} // namespace

bool IsDuplicateKey(TDataSet *dataSet, TField *field, const QString &keyFields)
{
    if (!dataSet || !field || !dataSet->active())
        return false;
    QStringList names { field->fieldName() };
    if (!keyFields.isEmpty()) {
        // A given list replaces the field's own name, so the field takes part only if keyFields
        // names it.
        names.clear();
        for (const QString &name : keyFields.split(u'+'))
            names.append(plat::trim(name));
    }
    const TDataSet *own = field->dataSet();
    // Key and record number are read before the walk, because the loop moves this very cursor when
    // dataSet is the field's own dataset.
    const QString reference = keyText(own, names);
    const int ownRecNo = own->recNo();
    for (dataSet->first(); !dataSet->eof(); dataSet->next()) {
        const QString key = keyText(dataSet, names);
        // The checked record is recognised by its number, so both datasets must number records
        // alike. A lone tab is a blank single-field key and is not reported. A hit leaves the
        // cursor on the duplicate.
        if (key == reference && dataSet->recNo() != ownRecNo && key != u"\t")
            return true;
    }
    return false;
}

namespace {

// Recurses through DeleteRecordCascade, so details of details are emptied before the rows they
// belong to.
void emptyDetails(TDataSet *dataSet)
{
    for (TztClientDataSet *detail : TztClientDataSet::detailsOf(dataSet))
        DeleteRecordCascade(detail, true);
}

} // namespace

bool DeleteRecordCascade(TDataSet *dataSet, bool isNested)
{
    if (!dataSet)
        return true;
    if (isNested && dataSet->master()) {
        // Details of its own follow its cursor only while its controls are on.
        const bool hasDetails = !TztClientDataSet::detailsOf(dataSet).isEmpty();
        ControlsOff off(dataSet, !hasDetails);
        while (!dataSet->isEmpty()) {
            dataSet->last();
            // The details follow the current row, so they are emptied while it still exists; after
            // the delete they would show another row's records.
            emptyDetails(dataSet);
            dataSet->deleteRecord();
        }
        return true;
    }
    if (dataSet->state() == DataSetState::Insert) {
        dataSet->cancel();
        return true;
    }
    emptyDetails(dataSet);
    dataSet->deleteRecord();
    return true;
}

// ----- layout files

namespace {

QString layoutSection(const TDataSet *dataSet, int n)
{
    // "cdsBody" with n = 2 gives "cdsBody_2", so one dataset can keep several layouts; other names
    // ignore n.
    if (n >= 0 && dataSet->name.toUpper().contains(u"CDSBODY"))
        return dataSet->name + u'_' + QString::number(n);
    return dataSet->name;
}

QString favoriteFile(const QString &key)
{
    // No separator is added, so MyFavorite must end in one for the file to land inside the folder
    // SaveDataSetLayout creates.
    return Glb->MyFavorite + key + u".INI"_s;
}

} // namespace

void LoadGridLayout(const QString &fileName, TDataSet *dataSet, int n)
{
    if (!dataSet || dataSet->name.isEmpty())
        return;
    const QString file = plat::paths::toLocal(fileName);
    const QString section = layoutSection(dataSet, n);
    for (const QString &key : plat::ini::readSection(file, section)) {
        const QString value = plat::ini::readString(file, section, key, QString());
        TField *field = dataSet->findField(key);
        if (value.isEmpty() || !field)
            continue;
        const qsizetype semicolon = value.indexOf(u';');
        int position = 0;
        int width = 0;
        // Both numbers are read before either is applied: "3;120" sets index 3 and width 120,
        // while "3" or "3;x" leaves the field untouched.
        if (semicolon < 0 || !plat::tryStrToInt(plat::trim(value.left(semicolon)), position)
            || !plat::tryStrToInt(plat::trim(value.mid(semicolon + 1)), width))
            continue;
        field->displayWidth = width;
        field->setIndex(position);
    }
}

void SaveGridLayout(const QString &fileName, TDataSet *dataSet, int n)
{
    if (!dataSet || dataSet->name.isEmpty())
        return;
    const QString file = plat::paths::toLocal(fileName);
    const QString section = layoutSection(dataSet, n);
    // Clears entries of fields that have since left the dataset, which writing key by key would
    // keep.
    plat::ini::eraseSection(file, section);
    for (TField *field : dataSet->fields()) {
        const QString value = QString::number(field->index()) + u';' + QString::number(field->displayWidth);
        if (!plat::ini::writeString(file, section, field->fieldName(), value))
            throw plat::Error(u"Cannot create file \""_s + QDir::toNativeSeparators(file) + u'"');
    }
}

void LoadDataSetLayout(const QString &key, TDataSet *dataSet, int n)
{
    if (!dataSet || dataSet->name.isEmpty())
        return;
    LoadGridLayout(favoriteFile(key), dataSet, n);
}

void SaveDataSetLayout(const QString &key, TDataSet *dataSet, int n)
{
    if (!dataSet || dataSet->name.isEmpty())
        return;
    // Covers both the folder and the write, whereas a direct SaveGridLayout call lets the error
    // through to its caller.
    try {
        const QString folder = plat::paths::toLocal(Glb->MyFavorite);
        if (!folder.isEmpty() && !QDir().mkpath(folder))
            throw plat::Error(u"Cannot create directory "_s + QDir::toNativeSeparators(folder));
        SaveGridLayout(favoriteFile(key), dataSet, n);
    } catch (const plat::Error &error) {
        plat::showText(error.message());
    }
}

// ----- spreading rounding differences

namespace {

// A difference as the number its text reads (raising ConvertError when it is none).
double diffValue(const QVariant &value)
{
    if (plat::db::isNull(value))
        return 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // The trip through text keeps only the digits floatToStr prints, so numeric and text
        // entries compare with 0 on the same footing.
        return plat::strToFloat(plat::floatToStr(value.toDouble()));
    default:
        return plat::strToFloat(value.toString());
    }
}

bool allSpread(const QVariantList &diffs)
{
    for (int i = 0; i < 4; ++i)
        if (diffValue(diffs.value(i)) != 0)
            return false;
    return true;
}

// The row with the largest absolute value in the field; the earlier row on a tie.
bool gotoLargest(TDataSet *dataSet, const QString &fieldName)
{
    TField &field = dataSet->fieldByName(fieldName);
    bool found = false;
    plat::db::Bookmark anchor = 0;
    // Lower than any absolute value, so a row holding 0 can still be chosen; an empty dataset
    // gives false.
    double largest = -1;
    for (dataSet->first(); !dataSet->eof(); dataSet->next()) {
        const double size = std::fabs(field.asFloat());
        if (size > largest) {
            largest = size;
            anchor = dataSet->bookmark();
            found = true;
        }
    }
    if (found)
        dataSet->gotoBookmark(anchor);
    return found;
}

} // namespace

bool SpreadRoundingDiff(
    TDataSet *dataSet, QObject *dataSource, QVariantList &diffs, const QStringList &fieldNames)
{
    (void)dataSource;
    if (!dataSet)
        return false;
    if (isEditing(dataSet))
        dataSet->post();
    const int n = dataSet->recordCount();
    ControlsOff off(dataSet);
    // Each pass works on one row, and the limit ends the loop even when a difference cannot be
    // used up.
    for (int pass = 0; pass <= n && !allSpread(diffs); ++pass) {
        // The first field with an open difference picks the row, and all open differences then go
        // to that row. The default 3 is right because allSpread has just shown that one of the
        // four is open.
        int k = 3;
        for (int i = 0; i < 3; ++i)
            if (diffValue(diffs.value(i)) != 0) {
                k = i;
                break;
            }
        if (!gotoLargest(dataSet, fieldNames.value(k)))
            break;
        for (int i = 0; i < 4; ++i) {
            if (diffValue(diffs.value(i)) == 0)
                continue;
            dataSet->edit();
            TField *field = &dataSet->fieldByName(fieldNames.value(i));
            FieldUnlock unlock(field, true);
            const double old = field->asFloat();
            const double now = old + diffValue(diffs.value(i));
            // With values 5 and 3 and a difference of -7, the first pass gets 5 - 7 = -2, so the 5
            // becomes 0 and -2 remains; the next pass takes 3 to 1. An old value of 0 makes the
            // product 0, so that field takes the whole difference.
            if (now * old < 0) {
                // Crossing zero: the row stops at 0 and the rest waits for the next row.
                diffs[i] = now;
                field->setAsFloat(0);
            } else {
                field->setAsFloat(now);
                diffs[i] = 0.0;
            }
        }
        // Stored before the next pass, since gotoLargest moves off this row and compares the new
        // values.
        if (dataSet->state() == DataSetState::Edit)
            dataSet->post();
    }
    return allSpread(diffs);
}

// ----- the password helper

namespace {

// Fills the slot when no helper is installed, so passwordHelper() can dereference it without a
// null check.
class UnavailableHelper : public plat::PasswordHelper {
public:
    QString decrypt(const QString &) override { throw plat::Error(u"WyvrelMe.Class1 is not registered"_s); }
};

// Returns the slot by reference so that installPasswordHelper can swap its content. As a local
// static it is built on first use, whatever the order in which other globals are set up.
std::shared_ptr<plat::PasswordHelper> &currentHelper()
{
    static std::shared_ptr<plat::PasswordHelper> helper = std::make_shared<UnavailableHelper>();
    return helper;
}

} // namespace

namespace plat {

PasswordHelper &passwordHelper()
{
    // The slot stops owning this object once another helper is installed, so the reference should
    // not be kept for long.
    return *currentHelper();
}

std::shared_ptr<PasswordHelper> installPasswordHelper(std::shared_ptr<PasswordHelper> helper)
{
    if (!helper)
        helper = std::make_shared<UnavailableHelper>();
    return std::exchange(currentHelper(), std::move(helper));
}

} // namespace plat

bool DecryptByHelper(const QString &text, QString &result)
{
    try {
        // If decrypt raises, the assignment never happens and result keeps its old content. Every
        // plat::Error leads to the same message, whatever its cause.
        result = plat::passwordHelper().decrypt(text);
        return true;
    } catch (const plat::Error &) {
        plat::showText(u"需搭配Wyvrel.EXE 並且註冊."_s);
        return false;
    }
}

QString TrimmedFieldText(TDataSet &dataSet, const QString &name)
{
    return plat::trim(dataSet.fieldByName(name).asString());
}
