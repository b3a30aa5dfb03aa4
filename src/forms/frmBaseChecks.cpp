// TfrmBase: stored checks, lookup windows and field validators.
#include "forms/frmBase.h"

#include "controls/OpenWin.h"
#include "core/DataSetHelpers.h"
#include "core/DateKinds.h"
#include "core/Messages.h"
#include "data/dmBase.h"
#include "platform/DelphiText.h"
#include "platform/Errors.h"

using namespace Qt::StringLiterals;

namespace {

bool isEditing(const TField *field)
{
    if (!field || !field->dataSet())
        return false;
    const plat::db::DataSetState state = field->dataSet()->state();
    return state == plat::db::DataSetState::Edit || state == plat::db::DataSetState::Insert;
}

bool isZeroInteger(const TField *field)
{
    switch (field->dataType()) {
    case plat::db::FieldType::Integer:
    case plat::db::FieldType::SmallInt:
    case plat::db::FieldType::LargeInt:
        return !field->isNull() && field->asLargeInt() == 0;
    default:
        return false;
    }
}

// [n, c1, c2, ...] -> [c1, c2, ...]
QVariant shifted(const QVariant &answer)
{
    QVariantList list = answer.toList();
    if (!list.isEmpty())
        list.removeFirst();
    return list;
}

QString fieldLabel(const TField *field)
{
    return field ? field->label() : QString();
}

} // namespace

bool TfrmBase::DoValidate(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QString &xSetFields, const QString &xReturnFields, const QVariant &xValues, QVariant &xOut,
    const QString &xShow)
{
    return dm->DoValidate(
        xField, xCheckName, xCheckType, xSetFields, xReturnFields, xValues, xOut, xShow, Is3Tier);
}

bool TfrmBase::GetCheckData(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QVariant &xAllValues, QVariant &xOut)
{
    return dm->GetCheckData(xField, xCheckName, xCheckType, xAllValues, Is3Tier, xOut);
}

bool TfrmBase::CheckReturn(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QVariant &xAllValues, QVariant &vResult, const QString &xShow)
{
    if (xField && plat::trim(xField->asString()).isEmpty())
        return true;
    QVariant values = xAllValues;
    if (values.typeId() != QMetaType::QVariantList || values.toList().isEmpty())
        values = QVariantList { xField ? xField->value() : xAllValues };
    QVariant answer;
    if (dm->DoValidate(nullptr, xCheckName, xCheckType, QString(), QString(), values, answer, u"N"_s, Is3Tier)
        && answer.typeId() == QMetaType::QVariantList) {
        vResult = shifted(answer);
        return true;
    }
    const QString value = xField ? xField->asString() : values.toList().value(0).toString();
    if (xShow.compare(u"E"_s, Qt::CaseInsensitive) == 0) {
        ShowMessage(u"輸入的 %S 錯誤"_s.replace(u"%S"_s, fieldLabel(xField)) + u"(值:"_s + value + u')'
            + u", 請重新輸入."_s);
        throw plat::Abort();
    }
    if (xShow.compare(u"W"_s, Qt::CaseInsensitive) == 0) {
        const int answerButton = MessageDlg(
            u"警告:輸入的 %S 並不存在"_s.replace(u"%S"_s, fieldLabel(xField)) + u"(值:"_s + value + u')',
            plat::DialogType::Warning, { plat::mrOk, plat::mrCancel }, 0);
        if (answerButton != plat::mrOk)
            throw plat::Abort();
    }
    return false;
}

bool TfrmBase::AdvCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QString &xPutFields, const QVariant &xAllValues, const QString &xShow, bool xCheckZero)
{
    if (!xField || plat::trim(xField->asString()).isEmpty())
        return true;
    if (!xCheckZero && isZeroInteger(xField))
        return true;
    QVariant answer;
    const bool found = CheckReturn(xField, xCheckName, xCheckType, xAllValues, answer, xShow);
    if (found && isEditing(xField) && !xPutFields.isEmpty()) {
        const QVariantList columns = answer.toList();
        const QStringList targets = xPutFields.split(u',');
        for (int i = 0; i < targets.size() && i < columns.size(); ++i) {
            const QString name = plat::trim(targets[i]);
            if (TField *target = name.isEmpty() ? nullptr : xField->dataSet()->findField(name))
                SetField(target, columns[i].toString(), true);
        }
    }
    return found;
}

bool TfrmBase::BasCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QString &xPutField, const QString &xShow)
{
    return AdvCheck(xField, xCheckName, xCheckType, xPutField, QVariant(), xShow, false);
}

bool TfrmBase::KeyCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QString &xAllKeys, const QString &xShow)
{
    if (!isEditing(xField) || plat::trim(xField->asString()).isEmpty())
        return true;
    QVariantList keys;
    const QString names = plat::trim(xAllKeys).isEmpty() ? xField->fieldName() : xAllKeys;
    for (const QString &name : names.split(u','))
        keys.append(xField->dataSet()->fieldByName(plat::trim(name)).value());
    QVariant answer;
    if (!dm->DoValidate(nullptr, xCheckName, xCheckType, QString(), QString(), keys, answer, u"N"_s, Is3Tier))
        return true;
    const QString text = LangText(u"%s 已經存在,請放棄修改!"_s, u"%s Already Exist,Please Abort modify."_s)
                             .replace(u"%s"_s, fieldLabel(xField));
    if (xShow.compare(u"E"_s, Qt::CaseInsensitive) == 0) {
        ShowMessage(text);
        throw plat::Abort();
    }
    if (xShow.compare(u"W"_s, Qt::CaseInsensitive) == 0
        && MessageDlg(text, plat::DialogType::Warning, { plat::mrOk, plat::mrCancel }, 0) != plat::mrOk)
        throw plat::Abort();
    return false;
}

bool TfrmBase::CheckValue0(const QString &xKind, const QString &xID, const QVariant &xOpt, QVariant &xOut)
{
    QVariant answer;
    if (!dm->DoValidate(nullptr, xKind, xID, QString(), QString(), xOpt, answer, u"N"_s, Is3Tier)
        || answer.typeId() != QMetaType::QVariantList)
        return false;
    xOut = shifted(answer);
    return true;
}

bool TfrmBase::ReferValue(
    TField *xField, const QString &xKind, const QString &xID, const QVariant &xOpt, QVariant &xOut)
{
    return GetCheckData(xField, xKind, xID, xOpt, xOut);
}

bool TfrmBase::FieldCheck(const QString &xKind, const QString &xItem, const QVariant &xValues, QVariant &xOut,
    int xColumn, const QString &xShow)
{
    QVariant answer;
    if (!dm->DoValidate(nullptr, xKind, xItem, QString(), QString(), xValues, answer, u"N"_s, Is3Tier)
        || answer.typeId() != QMetaType::QVariantList) {
        if (xShow.compare(u"E"_s, Qt::CaseInsensitive) == 0)
            ShowMessage(u"資料輸入錯誤!"_s);
        return false;
    }
    xOut = answer.toList().value(xColumn + 1);
    return true;
}

bool TfrmBase::QueryData1(const QString &xKind, const QString &xItem, const QVariant &xValues, QVariant &xOut)
{
    return dm->DoGetData1(xKind, xItem, QString(), xValues, xOut, Is3Tier);
}

bool TfrmBase::QueryData0(
    const QString &xKind, const QString &xItem, const QVariant &xValues, QVariant &xRows)
{
    try {
        return dm->DoGetData0(xKind, xItem, QString(), xValues, xRows, Is3Tier);
    } catch (const plat::Abort &) {
        throw;
    } catch (...) {
        return false;
    }
}

bool TfrmBase::GetOpenWin(const QString &xMainTable, const QString &xItem)
{
    return dm->GetMySQL(
        xMainTable, xItem, SQLSelect, SQLReturn, SQLWhere, SQLOrder, SQLPS, SQLDisplay, SQLMap);
}

// ----- lookup windows

QVariant TfrmBase::F2OpenWin(
    const QString &xMain, const QString &xID, const QVariant &mData, const QString &xStr, bool xMulti)
{
    const bool noValues
        = !mData.isValid() || (mData.typeId() == QMetaType::QVariantList && mData.toList().isEmpty());
    const QVariant values = noValues ? QVariant(QVariantList { xStr }) : mData;
    QVariant chosen;
    if (!ShowOpenWin(xMain, xID, values, !xStr.isEmpty(), nullptr, Is3Tier, xMulti, chosen))
        return QVariant();
    QVariantList rows;
    for (const QVariant &row : chosen.toList())
        rows.append(shifted(row));
    return rows;
}

bool TfrmBase::F2WinData(TField *xField, const QString &xMain, const QString &xID, const QVariant &xValue)
{
    const QVariant rows = F2OpenWin(xMain, xID, xValue, xField ? xField->asString() : QString(), false);
    if (!rows.isValid() || rows.toList().isEmpty() || !xField)
        return false;
    SetField(xField, rows.toList().first().toList().value(0).toString(), true);
    return true;
}

void TfrmBase::F2WinDatas(TField *xField, const QString &xFields, const QString &xMain, const QString &xID,
    const QVariant &xValue, bool xMulti, bool)
{
    if (!xField || !xField->dataSet())
        return;
    const QVariant chosen = F2OpenWin(xMain, xID, xValue, xField->asString(), xMulti);
    const QVariantList rows = chosen.toList();
    if (rows.isEmpty())
        return;
    TDataSet *dataSet = xField->dataSet();
    const QStringList targets = (plat::trim(xFields).isEmpty() ? xField->fieldName() : xFields).split(u',');
    auto writeRow = [&](const QVariantList &columns) {
        for (int i = 0; i < targets.size() && i < columns.size(); ++i) {
            const QString name = plat::trim(targets[i]);
            if (TField *target = name.isEmpty() ? nullptr : dataSet->findField(name))
                SetField(target, columns[i].toString(), true);
        }
        dataSet->post();
    };
    for (int i = 0; i < rows.size(); ++i) {
        const bool newRecord = xMulti || i > 0;
        if (newRecord) {
            if (dataSet->state() == plat::db::DataSetState::Edit)
                dataSet->cancel();
            else if (dataSet->state() == plat::db::DataSetState::Insert)
                dataSet->post();
            dataSet->append();
        } else if (dataSet->state() == plat::db::DataSetState::Browse) {
            dataSet->edit();
        }
        writeRow(rows[i].toList());
    }
}

// ----- field validators

void TfrmBase::DateFieldValidate(TField &Sender)
{
    const QString value = plat::trim(Sender.asString());
    if (!isEditing(&Sender) || value.isEmpty() || IsValidYmd(value))
        return;
    ShowMessage(LangText(u"日期格式輸入錯誤"_s, u"Date Format Input Error."_s));
    throw plat::Abort();
}

void TfrmBase::YMFieldValidate(TField &Sender)
{
    const QString value = plat::trim(Sender.asString());
    if (!isEditing(&Sender) || value.isEmpty() || (value.size() == 6 && IsValidYmd(value + u"01"_s)))
        return;
    ShowMessage(LangText(u"日期格式輸入錯誤"_s, u"Date Format Input Error."_s));
    throw plat::Abort();
}
