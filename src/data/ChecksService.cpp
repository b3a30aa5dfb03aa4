// The stored checks the forms and the rules classes share (CheckReturn, AdvCheck,
// KeyCheck) and the numbered-message box.
#include "data/ChecksService.h"

#include "core/DataSetHelpers.h"
#include "core/Messages.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

// Accepts a null field and one without a dataset, so callers can use it as their null test too.
bool isEditing(const TField *field)
{
    return field && field->dataSet() && field->dataSet()->editing();
}

bool isZeroInteger(const TField *field)
{
    // Just integer columns can count as zero here. A null is no zero, and a text column holding
    // "0" is none either, so such a code is still checked.
    switch (field->dataType()) {
    case plat::db::FieldType::Integer:
    case plat::db::FieldType::SmallInt:
    case plat::db::FieldType::LargeInt:
        return !field->isNull() && field->asLargeInt() == 0;
    default:
        return false;
    }
}

QString fieldLabel(const TField *field)
{
    return field ? field->label() : QString();
}

} // namespace

ChecksService::ChecksService(const DataContext &context, Hooks hooks)
    : FContext(context), FHooks(std::move(hooks))
{
}

int ChecksService::ZTMessage(const QString &xType, const QString &xCodeID, const QVariantList &Args)
{
    QString text = xCodeID;
    // Six digits mark a message number: "000123" is looked up, while any other text is shown as it
    // stands. A number without a stored text is shown itself, so the box doesn't come up empty.
    bool numbered = xCodeID.size() == 6;
    for (const QChar c : xCodeID)
        numbered = numbered && c.isDigit();
    if (numbered) {
        const QString stored = FHooks.messageText(xType, xCodeID);
        if (!stored.isEmpty())
            text = stored;
    }
    // Turned off before the box opens, as it waits for the user.
    plat::messages().setWaitCursor(false);
    return MessageByKind(xType, text, Args);
}

bool ChecksService::CheckReturn(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QVariant &xAllValues, QVariant &vResult, const QString &xShow, bool x3Tier)
{
    // A blank field passes without a look-up and leaves vResult untouched; whether it may be blank
    // is not decided here.
    if (xField && plat::trim(xField->asString()).isEmpty())
        return true;
    QVariant values = xAllValues;
    // The validation takes a list. A missing or empty one is replaced by the field's own value, or
    // by xAllValues as a single entry when there is no field.
    if (values.typeId() != QMetaType::QVariantList || values.toList().isEmpty())
        values = QVariantList { xField ? xField->value() : xAllValues };
    QVariant answer;
    // Counts as found when the validation succeeds and answers with a list. The first entry is
    // dropped, so an answer of three entries hands the caller the last two, which AdvCheck then
    // assigns by position.
    if (FHooks.validate(xCheckName, xCheckType, values, answer, x3Tier)
        && answer.typeId() == QMetaType::QVariantList) {
        QVariantList columns = answer.toList();
        if (!columns.isEmpty())
            columns.removeFirst();
        vResult = columns;
        return true;
    }
    const QString value = xField ? xField->asString() : values.toList().value(0).toString();
    plat::messages().setWaitCursor(false);
    // Not found: "E" reports and aborts, "W" lets the user go on with OK or abort, and any other
    // xShow returns false silently. A caller passing "E" therefore never sees false.
    if (xShow.compare(u"E"_s, Qt::CaseInsensitive) == 0) {
        FHooks.showMessage(u"輸入的 %S 錯誤"_s.replace(u"%S"_s, fieldLabel(xField)) + u"(值:"_s + value + u')'
            + u", 請重新輸入."_s);
        throw plat::Abort();
    }
    if (xShow.compare(u"W"_s, Qt::CaseInsensitive) == 0) {
        const int answerButton = FHooks.messageDlg(
            u"警告:輸入的 %S 並不存在"_s.replace(u"%S"_s, fieldLabel(xField)) + u"(值:"_s + value + u')',
            plat::DialogType::Warning, { plat::mrOk, plat::mrCancel });
        if (answerButton != plat::mrOk)
            throw plat::Abort();
    }
    return false;
}

bool ChecksService::AdvCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QString &xPutFields, const QVariant &xAllValues, const QString &xShow, bool xCheckZero, bool x3Tier)
{
    if (!xField || plat::trim(xField->asString()).isEmpty())
        return true;
    // With xCheckZero off, a 0 in an integer field is treated like a blank one and passes.
    if (!xCheckZero && isZeroInteger(xField))
        return true;
    QVariant answer;
    const bool found = CheckReturn(xField, xCheckName, xCheckType, xAllValues, answer, xShow, x3Tier);
    // The fields are filled only while the dataset is being edited; in browse mode the check still
    // gives its result but changes nothing.
    if (found && isEditing(xField) && !xPutFields.isEmpty()) {
        const QVariantList columns = answer.toList();
        const QStringList targets = xPutFields.split(u',');
        // Names and columns are paired by position and the shorter list ends the loop. An empty
        // name skips its column, so "A,,C" takes the first and third; a name the dataset lacks is
        // skipped too.
        for (int i = 0; i < targets.size() && i < columns.size(); ++i) {
            const QString name = plat::trim(targets[i]);
            if (TField *target = name.isEmpty() ? nullptr : xField->dataSet()->findField(name))
                SetField(target, columns[i].toString(), true);
        }
    }
    return found;
}

bool ChecksService::KeyCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QString &xAllKeys, const QString &xShow, bool x3Tier)
{
    // Works the other way round from AdvCheck: finding a row is the failure, as the key is then
    // taken. Outside editing, or with a blank field, there is nothing to test.
    if (!isEditing(xField) || plat::trim(xField->asString()).isEmpty())
        return true;
    QVariantList keys;
    // A key of several columns is passed in xAllKeys, in the order the stored check expects;
    // without it the field stands alone.
    const QString names = plat::trim(xAllKeys).isEmpty() ? xField->fieldName() : xAllKeys;
    for (const QString &name : names.split(u','))
        keys.append(xField->dataSet()->fieldByName(plat::trim(name)).value());
    QVariant answer;
    if (!FHooks.validate(xCheckName, xCheckType, keys, answer, x3Tier))
        return true;
    const QString text = LangText(u"%s 已經存在,請放棄修改!"_s, u"%s Already Exist,Please Abort modify."_s)
                             .replace(u"%s"_s, fieldLabel(xField));
    plat::messages().setWaitCursor(false);
    if (xShow.compare(u"E"_s, Qt::CaseInsensitive) == 0) {
        FHooks.showMessage(text);
        throw plat::Abort();
    }
    // OK still ends in false, so the caller learns of the duplicate although the user chose to go
    // on; any other button aborts.
    if (xShow.compare(u"W"_s, Qt::CaseInsensitive) == 0
        && FHooks.messageDlg(text, plat::DialogType::Warning, { plat::mrOk, plat::mrCancel }) != plat::mrOk)
        throw plat::Abort();
    return false;
}
