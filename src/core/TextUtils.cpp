/*
 * Offers stateless text helpers: marker replacement, token lists, line splitting, padding, number
 * codes and amounts in words. The token routines share one separator search and rescan the text on
 * each call, so a list is always an ordinary string and positions start at 1. Work that depends on
 * code-page bytes, formatting or trimming is passed to the platform layer, while the rest is done
 * on UTF-16 units. Most routines return a new string; CutToken and ReplaceTaggedLine change their
 * argument.
 */
#include "core/TextUtils.h"

#include "platform/Codepage.h"
#include "platform/FormatText.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

bool sameIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int findSep(const QString &text, const QString &sep, int from = 0)
{
    // Qt finds an empty string at each position, so an empty separator is reported as absent and
    // the whole text counts as one item.
    return sep.isEmpty() ? -1 : int(text.indexOf(sep, from));
}

// Gives 0-9 for digits, 10-35 for capitals and 36-61 for small letters, the order of the digit
// string in IntToBase62. Other characters yield their own code: "-" gives 45.
int base62Digit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'Z')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 36;
    return u;
}

} // namespace

QString ReplaceAll(const QString &text, const QString &oldText, const QString &newText, bool doTrim)
{
    QString s = text;
    // Texts that differ only in case count as equal, so this routine cannot be used to change the
    // case of a word.
    if (!oldText.isEmpty() && !sameIgnoringCase(oldText, newText)) {
        // Searching from the start again would never end when the new text holds the old one.
        const bool holdsOld = newText.contains(oldText);
        int from = 0;
        int pos;
        // Replacing "ab" by "b" in "aab" shows the restart: the hit at 1 leaves "ab", from becomes
        // 0, and the newly formed "ab" is replaced too, giving "b". Replacing "a" by "aa" in "aa"
        // jumps past each insertion and stops at "aaaa".
        while ((pos = int(s.indexOf(oldText, from))) >= 0) {
            s.replace(pos, oldText.size(), newText);
            // The text before pos held no occurrence, so a new one must reach into the
            // inserted text: restarting there finds what a search from the start finds.
            from = holdsOld ? pos + int(newText.size()) : qMax(0, pos - int(oldText.size()) + 1);
        }
    }
    return doTrim ? plat::trim(s) : s;
}

QString BoundedText(const QString &text, qsizetype xMax)
{
    if (text.size() <= xMax)
        return text;
    // The note counts within the bound, so a cut text is never cut again.
    const QString note = u"…(共 "_s + QString::number(text.size()) + u" 字)"_s;
    // For 100 characters and xMax 20 the note takes 10, so 10 characters of text are kept. When
    // xMax is smaller than the note, no text is kept and the note is returned whole.
    qsizetype kept = qMax<qsizetype>(0, xMax - note.size());
    // A high surrogate at the cut would lose its second half, so the pair is dropped entirely.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate())
        --kept;
    return text.left(kept) + note;
}

QString ReplaceFirst(const QString &text, const QString &oldText, const QString &newText)
{
    QString s = text;
    if (!oldText.isEmpty() && !sameIgnoringCase(oldText, newText)) {
        const int pos = int(s.indexOf(oldText));
        if (pos >= 0)
            s.replace(pos, oldText.size(), newText);
    }
    return plat::trim(s);
}

QString ReplaceMacro(const QString &text, const QString &name, const QString &value)
{
    // A value that contains its own marker is not expanded again, because ReplaceAll then
    // continues after the inserted text. Trimming affects the whole result, not just the value.
    return ReplaceAll(text, u"$$"_s + name + u"$$"_s, value, true);
}

bool ReplaceTaggedLine(QStringList &lines, const QString &tag, const QString &text, bool keepTag)
{
    for (QString &line : lines) {
        if (line.contains(tag, Qt::CaseInsensitive)) {
            // The whole line is overwritten, including anything before the tag, and a kept tag
            // takes the caller's spelling: "x NAME=1" with tag "name=" and text "2" becomes
            // "name=2".
            line = keepTag ? tag + text : text;
            return true;
        }
    }
    return false;
}

QString FindTaggedLine(const QStringList &lines, const QString &tag, bool afterTag)
{
    for (const QString &line : lines) {
        if (!line.contains(tag, Qt::CaseInsensitive))
            continue;
        if (!afterTag)
            return line;
        // The line was chosen ignoring case but is cut by exact case; when that finds nothing,
        // later lines are not tried.
        const int pos = int(line.indexOf(tag));
        return pos < 0 ? QString() : line.mid(pos + tag.size());
    }
    return QString();
}

QString JoinPath(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    // "/" also ends a folder: the program's own folders are kept that way here.
    if (folder.endsWith(u'\\') || folder.endsWith(u'/'))
        return folder + name;
    return folder + u'\\' + name;
}

QString ReplicateStr(const QString &text, int count)
{
    return count <= 0 ? QString() : text.repeated(count);
}

QString TrimLeftSpaces(const QString &text)
{
    int i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    return text.mid(i);
}

QString TrimRightSpaces(const QString &text)
{
    int n = int(text.size());
    while (n > 0 && text[n - 1] == u' ')
        --n;
    return text.left(n);
}

QString TrimSpaces(const QString &text)
{
    return TrimLeftSpaces(TrimRightSpaces(text));
}

// Drops one item and its separator per round until the n-th is in front: for "a,b,c" and n = 2,
// rest becomes "b,c" and "b" is returned. Running out of separators before round n gives an empty
// text.
QString GetToken(const QString &text, const QString &sep, int n)
{
    if (n < 1)
        return QString();
    QString rest = text;
    for (int i = 1;; ++i) {
        const int pos = findSep(rest, sep);
        if (pos < 0)
            return i == n ? rest : QString();
        if (i == n)
            return rest.left(pos);
        rest = rest.mid(pos + sep.size());
    }
}

int TokenCount(const QString &text, const QString &sep)
{
    if (text.isEmpty())
        return 0;
    int count = 0;
    // Advancing by one character is what lets overlapping separators count: "a|||b" with "||" has
    // hits at 1 and 2 and gives 3. GetToken moves past the whole separator instead.
    for (int pos = findSep(text, sep); pos >= 0; pos = findSep(text, sep, pos + 1))
        ++count;
    return count + 1;
}

// Rebuilds the list item by item, putting value at n. With "a", "," and n = 3, source grows by a
// separator when item 2 is missing, out runs through "a,", "a,," and "a,,x,", and removing the
// last separator leaves "a,,x". An n below 1 matches no item, so nothing is set.
QString SetToken(const QString &text, const QString &sep, int n, const QString &value)
{
    const int last = qMax(TokenCount(text, sep), n);
    QString source = text;
    QString out;
    for (int i = 1; i <= last; ++i) {
        if (i == n) {
            out += value;
        } else {
            if (TokenCount(source, sep) < i)
                source += sep;
            out += GetToken(source, sep, i);
        }
        out += sep;
    }
    out.chop(qMin(sep.size(), out.size()));
    return out;
}

// Meant for repeated calls that eat a list from the front. "a," and "a" both leave text empty, so
// a final empty item cannot be told from the end of the list.
QString CutToken(QString &text, const QString &sep)
{
    const int pos = findSep(text, sep);
    if (pos < 0) {
        QString all = text;
        text.clear();
        return all;
    }
    const QString head = text.left(pos);
    text = text.mid(pos + sep.size());
    return head;
}

QStringList SplitLines(const QString &text)
{
    QString normal = text;
    // CR LF has to be reduced first; otherwise its CR would turn into a second line break.
    normal.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    return normal.split(u'\n');
}

QStringList StringListLines(const QString &text)
{
    QStringList lines = SplitLines(text);
    // split returns at least one element even for an empty text, so last() has something to read.
    // Only one empty line is removed: "a\n\n" still gives "a" and an empty line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList CommaNames(const QString &list)
{
    QString text = list;
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    QStringList names;
    for (const QString &part : text.split(u','))
        if (const QString name = plat::trim(part); !name.isEmpty())
            names.append(name);
    return names;
}

QString MergeCommaList(const QString &first, const QString &list)
{
    QString work = first + u',';
    // The check runs against the growing result, so an item repeated in list is added once: "A"
    // with "B,B" gives "A,B". The trailing comma must stay until the loop ends, as each search
    // includes it.
    for (const QString &item : list.split(u','))
        if (!work.contains(item + u','))
            work += item + u',';
    work.chop(1);
    return work;
}

QString TextToHtmlLines(const QString &text)
{
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // a final line break ends the last line; it starts no new one
    QString out;
    for (const QString &line : lines)
        out += line + u"<br />\r\n";
    return out;
}

// Without "(" the result is empty; without a later ")" everything after the "(" is taken.
QString ExtractParenCode(const QString &text)
{
    const int open = int(text.indexOf(u'('));
    if (open < 0)
        return QString();
    QString rest = text.mid(open + 1);
    const int close = int(rest.indexOf(u')'));
    if (close >= 0)
        rest.truncate(close);
    return rest.toUpper();
}

QString ExtractParenCode2(const QString &text)
{
    return ExtractParenCode(text);
}

int AnsiByteLength(const QString &text)
{
    return plat::codepage::byteLength(text);
}

QString CopyByBytes(const QString &text, int from, int count, bool byChars)
{
    if (!byChars)
        return plat::codepage::copyBytes(text, from, count);
    // A start below 1 is moved to 1 without shortening count. From "abcde", position 2 and count 3
    // give "bcd"; mid stops at the end of the text.
    if (from < 1)
        from = 1;
    if (count <= 0 || from > text.size())
        return QString();
    return text.mid(from - 1, count);
}

namespace {

QChar padFill(const QList<int> &options)
{
    return options.size() > 1 ? QChar(char16_t(options[1])) : QChar(u' ');
}

} // namespace

QString PadLeftAnsi(const QString &text, const QList<int> &options)
{
    return plat::codepage::padLeft(text, options.value(0, 0), padFill(options));
}

QString PadRightAnsi(const QString &text, const QList<int> &options)
{
    return plat::codepage::padRight(text, options.value(0, 0), padFill(options));
}

QString FormatAnsi(const QString &fmt, const QVariantList &args)
{
    return plat::codepage::fromAnsi(plat::formatAnsi(fmt, args));
}

QString ZeroPad(int width, qint64 value)
{
    return plat::formatZeroPad(value, width);
}

// Takes value before width, the reverse of ZeroPad; swapped arguments would still compile.
QString ZeroPadInt(int value, int width)
{
    return ZeroPad(width, value);
}

QString IntToBase62(qint64 value)
{
    static const QString digits = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s;
    if (value < 0)
        return QString();
    QString out;
    // The body runs at least once, so 0 gives "0". For 62 it prepends "0", then "1", giving "10".
    do {
        out.prepend(digits[int(value % 62)]);
        value /= 62;
    } while (value > 0);
    return out;
}

int Base62ToInt(const QString &code)
{
    if (code.isEmpty())
        return 0;
    if (code.size() == 1)
        return base62Digit(code[0]);
    // Only the first two characters are read, so codes from IntToBase62 read back up to 3843,
    // which is "zz" (61 * 62 + 61).
    return base62Digit(code[0]) * 62 + base62Digit(code[1]);
}

QString SecondsToHMS(qint64 seconds)
{
    // Negating as unsigned also covers the smallest qint64, whose magnitude does not fit the
    // signed type. -3661 becomes "-0001:01:01".
    const quint64 s = seconds < 0 ? quint64(0) - quint64(seconds) : quint64(seconds);
    const QString sign = seconds < 0 ? u"-"_s : QString();
    return sign + plat::formatZeroPad(qint64(s / 3600), 4) + u':'
        + plat::formatZeroPad(qint64(s / 60 % 60), 2) + u':' + plat::formatZeroPad(qint64(s % 60), 2);
}

QString AmountToChinese(qint64 amount)
{
    // The limit follows from the units table: the last digit takes none and its eight entries
    // serve eight more, so a tenth digit would index past the end.
    if (amount < 0 || amount >= 1000000000)
        return QString();
    static const QStringList numerals = u"零,壹,貳,參,肆,伍,陸,柒,捌,玖"_s.split(u',');
    static const QStringList units
        = { u"拾"_s, u"佰"_s, u"仟"_s, u"萬"_s, u"拾"_s, u"佰"_s, u"仟"_s, u"億"_s };
    QString out = numerals[int(amount % 10)] + u"元整";
    amount /= 10;
    // Works from the tens upwards and spells out zeros: 1205 gives 壹仟貳佰零拾伍元整.
    for (int p = 0; amount > 0; ++p, amount /= 10)
        out.prepend(numerals[int(amount % 10)] + units[p]);
    return out;
}

void CursorWait()
{
    plat::messages().setWaitCursor(true);
}

void CursorDefault()
{
    plat::messages().setWaitCursor(false);
}

QString LinesText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n"_s;
    return text;
}

QString FileNameOfPath(const QString &path)
{
    QString name = path;
    name.replace(u'\\', u'/');
    // Without a separator lastIndexOf gives -1, so mid(0) returns the whole text; a path ending in
    // a separator gives an empty name.
    return name.mid(name.lastIndexOf(u'/') + 1);
}
