// Text routines of the utility library: token lists, marker replacement,
// widths counted in code-page (CP950) bytes, base-62 codes, capital numerals,
// the wait cursor and the program trace file.
#pragma once
#include "qn_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The carriage return that ends the clauses of stored SQL texts and answers.
inline const QString CR = QStringLiteral("\r");

// Every occurrence of oldText replaced by newText, searching again from the start
// after each replacement; nothing is replaced when the two are equal ignoring case
// or oldText is empty. When newText holds oldText the search goes on after the
// inserted text, so each occurrence is replaced once. Trimmed when doTrim.
QN_CORE_EXPORT QString ReplaceAll(
    const QString &text, const QString &oldText, const QString &newText, bool doTrim);
// The first occurrence replaced (none when the two are equal ignoring case); always trimmed.
// The text, or when it is longer its start and "…(共 n 字)" in xMax characters: a
// value quoted in a message line or a log stays short whatever it holds.
QN_CORE_EXPORT QString BoundedText(const QString &text, qsizetype xMax);
QN_CORE_EXPORT QString ReplaceFirst(const QString &text, const QString &oldText, const QString &newText);
// "$$" + name + "$$" replaced by value, trimmed.
QN_CORE_EXPORT QString ReplaceMacro(const QString &text, const QString &name, const QString &value);
// The first line holding tag (ignoring case) becomes tag + text (keepTag) or text.
QN_CORE_EXPORT bool ReplaceTaggedLine(
    QStringList &lines, const QString &tag, const QString &text, bool keepTag);
// The first line holding tag (ignoring case); with afterTag only what follows the
// first exact-case occurrence of the tag (empty when it occurs only in another case).
QN_CORE_EXPORT QString FindTaggedLine(const QStringList &lines, const QString &tag, bool afterTag);
// folder + "\" + name, without a second separator when folder already ends with one.
QN_CORE_EXPORT QString JoinPath(const QString &folder, const QString &name);
QN_CORE_EXPORT QString ReplicateStr(const QString &text, int count);
// Every line followed by CR LF (the text of a string list).
QN_CORE_EXPORT QString LinesText(const QStringList &lines);
// The file name of a path: what follows its last "\" or "/".
QN_CORE_EXPORT QString FileNameOfPath(const QString &path);
// Only the blank (code 32) is removed.
QN_CORE_EXPORT QString TrimLeftSpaces(const QString &text);
QN_CORE_EXPORT QString TrimRightSpaces(const QString &text);
QN_CORE_EXPORT QString TrimSpaces(const QString &text);

// Token lists: items separated by sep (",", "||", ";" ...); items may be empty.
// The n-th item (1-based); empty when there are fewer or n < 1.
QN_CORE_EXPORT QString GetToken(const QString &text, const QString &sep, int n);
// Occurrences of sep (overlapping ones each count) + 1; 0 for an empty text.
QN_CORE_EXPORT int TokenCount(const QString &text, const QString &sep);
// Item n set to value; empty items are added up to n.
QN_CORE_EXPORT QString SetToken(const QString &text, const QString &sep, int n, const QString &value);
// The text before the first sep; text keeps the rest (emptied when sep is absent).
QN_CORE_EXPORT QString CutToken(QString &text, const QString &sep);
// first followed by the items of the comma list not yet in it.
// The names of a comma list: line breaks count as blanks, names are trimmed,
// empty ones skipped.
QN_CORE_EXPORT QStringList CommaNames(const QString &list);
// Every line of a text: CR LF, LF or CR end a line (a final line end gives an empty last line).
QN_CORE_EXPORT QStringList SplitLines(const QString &text);
// The lines of a text as a string list reads them: no line follows a final line end.
QN_CORE_EXPORT QStringList StringListLines(const QString &text);
QN_CORE_EXPORT QString MergeCommaList(const QString &first, const QString &list);
// Every line + "<br />", each ended by CR LF.
QN_CORE_EXPORT QString TextToHtmlLines(const QString &text);
// The upper-cased text between the first "(" and the next ")".
QN_CORE_EXPORT QString ExtractParenCode(const QString &text);
// The same routine under its second name (the menu jumps use it).
QN_CORE_EXPORT QString ExtractParenCode2(const QString &text);

// Widths in bytes of the code-page form.
QN_CORE_EXPORT int AnsiByteLength(const QString &text);
// count characters (byChars) or code-page bytes from the 1-based position from.
QN_CORE_EXPORT QString CopyByBytes(const QString &text, int from, int count, bool byChars);
// options: width, then the fill character's code (a blank when not given); never cuts.
QN_CORE_EXPORT QString PadLeftAnsi(const QString &text, const QList<int> &options);
QN_CORE_EXPORT QString PadRightAnsi(const QString &text, const QList<int> &options);
// Format on the code-page form: "%-10s" counts bytes.
QN_CORE_EXPORT QString FormatAnsi(const QString &fmt, const QVariantList &args);
// The value with leading zeros to width digits ("%.*d").
QN_CORE_EXPORT QString ZeroPad(int width, qint64 value);
QN_CORE_EXPORT QString ZeroPadInt(int value, int width);

// Digits "0"-"9", "A"-"Z", "a"-"z"; a negative value gives an empty text.
QN_CORE_EXPORT QString IntToBase62(qint64 value);
// first digit * 62 + second digit; another character counts its character code.
// A shorter text is read as a number with its missing leading digits 0
// ("A" is 10, "" is 0), so codes of IntToBase62 below 62 read back.
QN_CORE_EXPORT int Base62ToInt(const QString &code);
// "hhhh:nn:ss", "-" in front of a negative value.
QN_CORE_EXPORT QString SecondsToHMS(qint64 seconds);
// The amount (0 to 999,999,999) in Chinese capital numerals; empty outside that range.
QN_CORE_EXPORT QString AmountToChinese(qint64 amount);

QN_CORE_EXPORT void CursorWait();
QN_CORE_EXPORT void CursorDefault();

// The wait cursor for the lifetime of the object.
class WaitCursor {
public:
    WaitCursor() { CursorWait(); }
    ~WaitCursor() { CursorDefault(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
