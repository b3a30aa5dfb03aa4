// TfrmBase: stored checks, lookup windows and field validators.
#include "forms/frmBase.h"

#include "controls/FArray.h"
#include "controls/OpenWin.h"
#include "core/DataSetHelpers.h"
#include "core/DateFields.h"
#include "core/DateKinds.h"
#include "core/FieldHandlers.h"
#include "core/Messages.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

bool isEditing(const TField *field)
{
    return field && field->dataSet() && field->dataSet()->editing();
}

// [n, c1, c2, ...] -> [c1, c2, ...]
QVariant shifted(const QVariant &answer)
{
    QVariantList list = answer.toList();
    if (!list.isEmpty())
        list.removeFirst();
    return list;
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
    return dm->CheckReturn(xField, xCheckName, xCheckType, xAllValues, vResult, xShow, Is3Tier);
}

bool TfrmBase::AdvCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QString &xPutFields, const QVariant &xAllValues, const QString &xShow, bool xCheckZero)
{
    return dm->AdvCheck(xField, xCheckName, xCheckType, xPutFields, xAllValues, xShow, xCheckZero, Is3Tier);
}

bool TfrmBase::BasCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QString &xPutField, const QString &xShow)
{
    return AdvCheck(xField, xCheckName, xCheckType, xPutField, QVariant(), xShow, false);
}

bool TfrmBase::KeyCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QString &xAllKeys, const QString &xShow)
{
    return dm->KeyCheck(xField, xCheckName, xCheckType, xAllKeys, xShow, Is3Tier);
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
    const QVariant chosen = F2OpenWin1(xMain, xID, mData, xStr, xMulti);
    if (!chosen.isValid())
        return QVariant();
    QVariantList rows;
    for (const QVariant &row : chosen.toList())
        rows.append(shifted(row));
    return rows;
}

QVariant TfrmBase::F2OpenWin1(
    const QString &xMain, const QString &xID, const QVariant &mData, const QString &xStr, bool xMulti)
{
    const bool noValues
        = !mData.isValid() || (mData.typeId() == QMetaType::QVariantList && mData.toList().isEmpty());
    QVariant chosen;
    if (!ShowOpenWin(xMain, xID, noValues ? QVariant(QVariantList { xStr }) : mData, !xStr.isEmpty(), nullptr,
            Is3Tier, xMulti, chosen))
        return QVariant();
    return chosen;
}

bool TfrmBase::F2Array2(TField *xField, const QStringList &xTitles, const QStringList &xLabels,
    const QVariantList &xValues1, const QVariantList &xValues2)
{
    const QVariant picked = ShowFArray(xTitles, xLabels, xValues1, xValues2);
    if (!picked.isValid() || !xField)
        return false;
    const QString text = picked.typeId() == QMetaType::Double || picked.typeId() == QMetaType::Float
        ? plat::floatToStr(picked.toDouble())
        : picked.toString();
    switch (xField->dataType()) {
    case plat::db::FieldType::SmallInt:
    case plat::db::FieldType::Integer:
    case plat::db::FieldType::LargeInt:
    case plat::db::FieldType::Float:
    case plat::db::FieldType::Currency:
    case plat::db::FieldType::BCD:
        // As typed: the field's own text handler (number slots round) takes it.
        try {
            if (xField->dataSet()->state() == plat::db::DataSetState::Browse)
                xField->dataSet()->edit();
            xField->setText(text);
        } catch (const plat::Abort &) {
            throw;
        } catch (const plat::Error &e) {
            ShowMessage(plat::errorText(e));
            throw plat::Abort();
        }
        return true;
    default:
        return SetField(xField, text, false);
    }
}

bool TfrmBase::F2Metric(const QStringList &xLabels, const QVariantList &xValues, QVariant &xPick)
{
    xPick = ShowFArray({}, xLabels, xValues);
    return xPick.isValid();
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

void TfrmBase::DateFieldGetText(TField &Sender, QString &Text, bool DisplayText)
{
    GetDateFieldText(Sender, Text, DisplayText);
}

void TfrmBase::DateFieldSetText(TField &Sender, const QString &Text)
{
    SetDateFieldText(Sender, Text);
}

void TfrmBase::PercentFieldGetText(TField &Sender, QString &Text, bool DisplayText)
{
    GetPercentFieldText(Sender, Text, DisplayText);
}

void TfrmBase::PercentFieldSetText(TField &Sender, const QString &Text)
{
    SetPercentFieldText(Sender, Text);
}
