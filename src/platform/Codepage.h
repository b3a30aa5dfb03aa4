// The system code page (CP950, traditional Chinese Big5): byte widths of text
// columns and fixed-width lines are counted in it, a double-byte character as 2.
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QString>

namespace plat::codepage {

// Text to CP950 bytes; a character the code page cannot hold becomes "?".
QN_CORE_EXPORT QByteArray toAnsi(const QString &text);
// CP950 bytes to text; a byte sequence that is not CP950 becomes "?".
QN_CORE_EXPORT QString fromAnsi(const QByteArray &bytes);
// The text as the code page carries it: characters it cannot hold become "?".
QN_CORE_EXPORT QString throughCodePage(const QString &text);
// Length of the CP950 form in bytes.
QN_CORE_EXPORT int byteLength(const QString &text);
// throughCodePage(text), with byteLength(text) in xByteLength: the text converted once.
QN_CORE_EXPORT QString throughCodePage(const QString &text, int &xByteLength);
// The text padded with fill until its CP950 form is width bytes; never cut.
QN_CORE_EXPORT QString padLeft(const QString &text, int width, QChar fill = u' ');
QN_CORE_EXPORT QString padRight(const QString &text, int width, QChar fill = u' ');
// count bytes of the CP950 form from 1-based byte position from, converted back.
QN_CORE_EXPORT QString copyBytes(const QString &text, int from, int count);

} // namespace plat::codepage
