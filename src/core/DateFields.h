// Display and entry handlers of date fields, following Glb's date kind and
// separator; the controls and the data module attach them to fields. A field with
// the date or year-month edit mask and no handlers of its own takes them too.
#pragma once
#include "platform/db/Field.h"
#include "qn_export.h"

QN_CORE_EXPORT void GetDateFieldText(plat::db::Field &field, QString &text, bool displayText);
// A text that reads as no date raises plat::ConvertError; separators and blanks alone clear it.
QN_CORE_EXPORT void SetDateFieldText(plat::db::Field &field, const QString &text);
// A "YYYYMMDD" field shown, typed and masked as a date of the user's date kind.
QN_CORE_EXPORT void BindDateField(plat::db::Field *field);
// A field typed as a date or a year and month (its type or its mask).
QN_CORE_EXPORT bool IsDateEntryField(const plat::db::Field &field);
QN_CORE_EXPORT void GetMonthDayFieldText(plat::db::Field &field, QString &text, bool displayText);
QN_CORE_EXPORT void GetYearMonthFieldText(plat::db::Field &field, QString &text, bool displayText);
// A typed year-month stored as "YYYYMM"; one that does not read (a month past 12)
// raises plat::ConvertError; the separator alone clears it.
QN_CORE_EXPORT void SetYearMonthFieldText(plat::db::Field &field, const QString &text);
