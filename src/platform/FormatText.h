// The run-time library's Format: "%" [index ":"] ["-"] [width] ["." precision] type,
// with index, width and precision given as digits or "*" (taken from the arguments).
// Types: d u x (integers; precision pads with zeros), e f g n m (floating point),
// s (text; precision cuts), p (pointer); "%%" writes "%". The type letter may be
// upper or lower case. A missing argument or one of the wrong kind raises ConvertError.
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace plat {

// Widths and precisions count characters.
QN_CORE_EXPORT QString format(const QString &fmt, const QVariantList &args);
// The same on the code-page (CP950) form: widths and "%s" precisions count bytes,
// so "%-10s" of two Chinese characters adds 6 blanks. Returns the CP950 bytes.
QN_CORE_EXPORT QByteArray formatAnsi(const QString &fmt, const QVariantList &args);

} // namespace plat
