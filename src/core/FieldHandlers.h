// Display and entry handlers that forms attach to fields (onGetText, onSetText)
// for clock times, rates and masked numbers, and reading and writing
// floating-point fields with a given number of decimals.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>

// "HHMM" texts: true outside edit and insert, for an empty value, or for a
// valid hour and minute; a part that is not a number raises ConvertError.
QN_CORE_EXPORT bool ValidateTimeField(TField *field);
// "  :  " clears the field; "9:5" stores "0905".
QN_CORE_EXPORT void SetTimeFieldText(TField &Sender, const QString &Text);
// "0930" shows "09:30", "093015" shows "09:30:15", other lengths unchanged.
QN_CORE_EXPORT void GetTimeFieldText(TField &Sender, QString &Text, bool DisplayText);
// 0.125 shows "12.50%"; null shows nothing.
QN_CORE_EXPORT void GetPercentFieldText(TField &Sender, QString &Text, bool DisplayText);
// "12.50%" stores 0.125, "3" stores 3, a blank entry (nothing but blanks, the point and "%") 0; a text
// that does not read raises plat::ConvertError, as a number's entry does.
QN_CORE_EXPORT void SetPercentFieldText(TField &Sender, const QString &Text);
// Every character but the last three shows as "*".
QN_CORE_EXPORT void GetMask3FieldText(TField &Sender, QString &Text, bool DisplayText);

// n = -1 the value, -2 truncated, n >= 0 rounded to n decimals, other n 0; null gives 0.
QN_CORE_EXPORT double GetFieldFloat(TField *field, int n);
// Writes x through SetField: n = -2 truncated, -1 as is, n >= 0 with n decimals; other n nothing.
QN_CORE_EXPORT void SetFieldFloat(TField *field, int n, double x);
