// Number texts as the stored data and the files carry them: "%.*f" rounds the
// 18-digit decimal form half away from zero, general float text keeps 15
// significant digits, and the text-to-number conversions raise on bad input.
#pragma once
#include "qn_export.h"

#include <QString>

namespace plat {

// "%.*f": fixed notation with the given number of decimals.
QN_CORE_EXPORT QString formatFixed(double value, int decimals);
// The value of formatFixed(value, decimals) read back, without the text.
QN_CORE_EXPORT double fixedValue(double value, int decimals);
// General float text (FloatToStr): shortest form up to 15 significant digits,
// scientific ("1E-6", "1.5E20") outside the fixed range.
QN_CORE_EXPORT QString floatToStr(double value);
// "%.*d": at least digits digits, zeros on the left, sign in front.
QN_CORE_EXPORT QString formatZeroPad(qint64 value, int digits);

// Text to number; blanks around the number are allowed, anything else is not.
QN_CORE_EXPORT bool tryStrToFloat(const QString &text, double &value);
// Raises ConvertError "'x' is not a valid floating point value".
QN_CORE_EXPORT double strToFloat(const QString &text);
// Whole numbers: optional sign, decimal digits or "$"/"0x" hexadecimal, leading blanks.
QN_CORE_EXPORT bool tryStrToInt64(const QString &text, qint64 &value);
QN_CORE_EXPORT bool tryStrToInt(const QString &text, int &value);
// Raise ConvertError "'x' is not a valid integer value".
QN_CORE_EXPORT qint64 strToInt64(const QString &text);
QN_CORE_EXPORT int strToInt(const QString &text);
// StrToIntDef / StrToFloatDef.
QN_CORE_EXPORT int strToIntDef(const QString &text, int def);
QN_CORE_EXPORT double strToFloatDef(const QString &text, double def);

} // namespace plat
