// Routines over datasets and fields: writing a field from text, filling null
// fields, detaching event handlers, sequence numbers, duplicate keys, cascaded
// deletes, the per-user layout files, spreading rounding differences; and
// access to object properties by name.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QObject;

// ----- writing fields

// Writes text into a field (trimmed; edit or append first when browsing; empty
// numbers as 0; surrogate pairs never split by the field's length). A write
// error shows "SetField:" + its message and ends the caller's operation with
// plat::Abort. False for a missing field.
QN_CORE_EXPORT bool SetField(TField *field, const QString &value, bool useEditText);
QN_CORE_EXPORT bool SetFieldInteger(TField *field, int value);
// A new record's default through SetField: one the field's check refuses now (what it names
// was removed since) leaves the field empty, the check having said so, and the record goes
// on. False when it was not written.
QN_CORE_EXPORT bool SetFieldDefault(TField *field, const QString &value);
// Null text fields become "", null number fields 0; other types stay null.
QN_CORE_EXPORT void FillNullFields(TDataSet *dataSet);

// ----- event handlers

// The dataset's handlers that DisableDataSetEvents takes away. (The data
// source's OnDataChange and OnStateChange have no counterpart yet.)
struct QN_CORE_EXPORT TSavedDataSetEvents {
    TDataSet::Event AfterEdit, AfterInsert, AfterOpen, AfterPost, BeforeEdit;
    TDataSet::Event BeforeInsert, BeforeOpen, BeforePost, BeforeScroll, AfterScroll;
};
QN_CORE_EXPORT void DisableDataSetEvents(TDataSet *dataSet, TSavedDataSetEvents &saved);
QN_CORE_EXPORT void RestoreDataSetEvents(TDataSet *dataSet, const TSavedDataSetEvents &saved);

// ----- properties by name (names match without regard to case; a missing
// object or property does nothing and reads as empty)

QN_CORE_EXPORT QString GetStrPropByName(QObject *component, const QString &name);
QN_CORE_EXPORT void SetStrPropByName(QObject *component, const QString &name, const QString &value);
QN_CORE_EXPORT void SetOrdPropByName(QObject *component, const QString &name, int value);
// Empties the text property "ImeName" of every object the owner holds.
QN_CORE_EXPORT void ClearImeNames(QObject *owner);

// ----- small readers

QN_CORE_EXPORT QVariant CopyVariant(const QVariant &value);
QN_CORE_EXPORT int GetFieldSize(TField *field);
// label + ":" + value + CR for each field.
QN_CORE_EXPORT QString RecordText(TDataSet *dataSet);
// A field's text, trimmed.
QN_CORE_EXPORT QString TrimmedFieldText(TDataSet &dataSet, const QString &name);

// ----- dataset routines

// The largest whole number of the field plus one, zero-padded to width ("1"
// padded for a missing or closed dataset or field). Leaves the cursor at the end.
QN_CORE_EXPORT QString GetNextSeqNo(TDataSet *dataSet, const QString &fieldName, int width);
// True when a record of dataSet (usually a clone) other than the field's current
// record has the same key; keyFields "A+B", empty for the field itself.
QN_CORE_EXPORT bool IsDuplicateKey(TDataSet *dataSet, TField *field, const QString &keyFields);
// Deletes the current record (cancels an insert) with the records of its detail
// client datasets (TztClientDataSet::detailsOf); with isNested on a detail,
// empties the whole detail. Always true.
QN_CORE_EXPORT bool DeleteRecordCascade(TDataSet *dataSet, bool isNested);

// ----- layout files: one section per dataset, FIELD=position;width

QN_CORE_EXPORT void LoadGridLayout(const QString &fileName, TDataSet *dataSet, int n = -1);
// Raises plat::Error when the file cannot be written.
QN_CORE_EXPORT void SaveGridLayout(const QString &fileName, TDataSet *dataSet, int n = -1);
// The file Glb->MyFavorite + key + ".INI".
QN_CORE_EXPORT void LoadDataSetLayout(const QString &key, TDataSet *dataSet, int n = -1);
// Creates the folder when missing; a failure is shown in a message box.
QN_CORE_EXPORT void SaveDataSetLayout(const QString &key, TDataSet *dataSet, int n = -1);

// Spreads up to four differences (diffs[0..3], updated) over the rows' fields
// fieldNames[0..3]; true when all are used up. dataSource is not used.
QN_CORE_EXPORT bool SpreadRoundingDiff(
    TDataSet *dataSet, QObject *dataSource, QVariantList &diffs, const QStringList &fieldNames);

// ----- the maker's password helper ("WyvrelMe.Class1")

namespace plat {
// Turns an ERP user's stored password text into plain text.
class QN_CORE_EXPORT PasswordHelper {
public:
    virtual ~PasswordHelper() = default;
    // Raises plat::Error when the text cannot be decoded.
    virtual QString decrypt(const QString &text) = 0;
};
// The installed helper; the default one is not available and always raises.
QN_CORE_EXPORT PasswordHelper &passwordHelper();
// Installs a helper (nullptr restores the default); returns the previous one.
QN_CORE_EXPORT std::shared_ptr<PasswordHelper> installPasswordHelper(std::shared_ptr<PasswordHelper> helper);
} // namespace plat

// Decodes through the helper; when it is not available shows
// "需搭配Wyvrel.EXE 並且註冊." and gives false.
QN_CORE_EXPORT bool DecryptByHelper(const QString &text, QString &result);
