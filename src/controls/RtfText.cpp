/*
 * Converts between RTF text and a QTextDocument in both directions. RtfReader scans the text once
 * with a stack of group states; characters and decoded bytes gather in m_run and are inserted
 * before a control word or brace can change the format. RtfWriter walks the document twice, first
 * to list fonts and colours and then to write the body, and finally puts the header with its
 * tables in front. It declares its fonts with charset 136, which the reader maps to the code page
 * 950 used for the written bytes. Text without the RTF prefix is read as plain text.
 */
#include "controls/RtfText.h"

#include "platform/Codepage.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kDefaultHalfPoints = 24; // RTF's default size: 12 pt
// 1638 pt. A larger \fs in the input and a larger font in the document are both cut to this.
constexpr int kMaxHalfPoints = 3276;
// Bounds the stack of group states: the base state and 255 open groups fit, deeper groups are only
// counted.
constexpr int kMaxDepth = 256;
constexpr QChar kLineBreak = QChar(0x2028); // a line break inside a paragraph

// ---------------------------------------------------------------------------
// Reading

enum class Dest { Text, FontTable, ColorTable, Skip };

// The character formatting in force. \plain returns to these defaults, which also hold for text
// before the first formatting word.
struct CharState {
    int font = -1; // -1: the default font (\deff)
    int halfPoints = kDefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int color = 0; // colour table index, 0: automatic
    int background = 0; // colour table index, 0: none
};

// One level of the group stack. An opening brace copies the current level and the closing brace
// drops the copy, so formatting set inside a group ends with it. dest is copied too, which is why
// a group nested in a skipped one is skipped as well.
struct GroupState {
    CharState chr;
    Qt::Alignment alignment = Qt::AlignLeft;
    int uc = 1; // bytes of fallback after \uN
    Dest dest = Dest::Text;
};

// The charset decides how \'hh bytes in this font are decoded, those of the font's own name
// included.
struct FontEntry {
    QString name;
    int charset = 1; // 1: the default charset (\ansicpg)
};

// Destinations whose content is never text.
bool isSkippedDestination(QStringView word)
{
    // Whole words are compared, so each header and footer variant needs its own entry. fldrslt is
    // not listed: a field's instruction is dropped while its result is read as text.
    static const QStringList words = {
        u"pict"_s,
        u"object"_s,
        u"objdata"_s,
        u"info"_s,
        u"stylesheet"_s,
        u"header"_s,
        u"headerl"_s,
        u"headerr"_s,
        u"headerf"_s,
        u"footer"_s,
        u"footerl"_s,
        u"footerr"_s,
        u"footerf"_s,
        u"footnote"_s,
        u"annotation"_s,
        u"fldinst"_s,
        u"xe"_s,
        u"tc"_s,
        u"listtable"_s,
        u"listoverridetable"_s,
        u"rsidtbl"_s,
        u"revtbl"_s,
        u"generator"_s,
        u"themedata"_s,
        u"colorschememapping"_s,
        u"latentstyles"_s,
        u"datastore"_s,
        u"xmlnstbl"_s,
        u"filetbl"_s,
        u"template"_s,
        u"userprops"_s,
        u"docvar"_s,
        u"shp"_s,
        u"nonshppict"_s,
        u"pn"_s,
        u"bkmkstart"_s,
        u"bkmkend"_s,
        u"txe"_s,
    };
    return words.contains(word);
}

// Windows-1252 in 0x80..0x9F; the rest of the code page is Latin-1.
QChar fromCp1252(uchar byte)
{
    // Indexed by the byte less 0x80: 0x93 takes high[0x13], U+201C. Bytes without a character,
    // such as 0x81, give U+FFFD.
    static const char16_t high[32] = {
        0x20AC,
        0xFFFD,
        0x201A,
        0x0192,
        0x201E,
        0x2026,
        0x2020,
        0x2021,
        0x02C6,
        0x2030,
        0x0160,
        0x2039,
        0x0152,
        0xFFFD,
        0x017D,
        0xFFFD,
        0xFFFD,
        0x2018,
        0x2019,
        0x201C,
        0x201D,
        0x2022,
        0x2013,
        0x2014,
        0x02DC,
        0x2122,
        0x0161,
        0x203A,
        0x0153,
        0xFFFD,
        0x017E,
        0x0178,
    };
    return byte >= 0x80 && byte < 0xA0 ? QChar(high[byte - 0x80]) : QChar(byte);
}

QString decodeBytes(const QByteArray &bytes, int codePage)
{
    // Two bytes can make one character here, so the bytes must end on a whole character;
    // flushBytes takes off a lone first byte beforehand.
    if (codePage == 950)
        return plat::codepage::fromAnsi(bytes);
    QString text;
    text.reserve(bytes.size());
    // A page other than 950 and 1252, such as the 0 used for symbol fonts, maps each byte to the
    // code point of the same value.
    for (char byte : bytes)
        text += codePage == 1252 ? fromCp1252(uchar(byte)) : QChar(uchar(byte));
    return text;
}

// Gives -1 for a character that is no hex digit; controlByte then drops the pair.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Reads one document and is then used up, as run() resets neither position, tables nor stack.
// Input passes through two buffers: m_bytes holds \'hh bytes until they are decoded into m_run,
// and m_run goes into the document with the format of that moment. Code that changes the format,
// the destination or the group therefore has to call flushBytes and then flushRun first.
class RtfReader {
public:
    RtfReader(const QString &text, QTextDocument &document) : m_text(text), m_cursor(&document) { }
    void run();

private:
    // tokens
    void controlWord();
    void controlByte();
    void controlSymbol(QChar symbol);
    void openGroup();
    void closeGroup();
    void word(QStringView name, bool hasParam, int param);
    void fontTableWord(QStringView name, int param);
    void colorTableWord(QStringView name, int param);
    bool charWord(QStringView name, bool hasParam, int param);
    void textWord(QStringView name, int param);
    void byte(uchar value);
    void character(QChar c);
    bool consumeFallback();

    // output
    void emitText(const QString &text);
    void flushBytes();
    void flushRun();
    void paragraph();
    void applyParagraphFormat();
    QTextCharFormat charFormat() const;
    int codePage() const;
    int codePageOfCharset(int charset) const;
    void finishFontEntry();

    GroupState &state() { return m_stack.last(); }
    const GroupState &state() const { return m_stack.last(); }

    // A reference, so the string has to outlive the reader, as it does in RtfText::read.
    const QString &m_text;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;
    QList<GroupState> m_stack { GroupState() };
    int m_overflow = 0; // groups opened beyond kMaxDepth
    int m_fallback = 0; // characters still to skip after \uN
    int m_ansiCodePage = 1252;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    int m_fontEntry = -1; // font being defined in the font table
    QString m_fontName;
    QList<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;
    QByteArray m_bytes; // \'hh bytes not decoded yet
    int m_bytesCodePage = 0;
    bool m_leadByte = false; // the last byte opens a double-byte character
    QString m_run; // text not inserted yet, in the current format
    // A paragraph mark was read, but the block after it is not inserted yet.
    bool m_pendingParagraph = false;
    bool m_done = false;
};

void RtfReader::run()
{
    // What the document held before is discarded, and a new cursor starts in the emptied document.
    m_cursor.document()->clear();
    m_cursor = QTextCursor(m_cursor.document());
    m_cursor.beginEditBlock();
    const qsizetype size = m_text.size();
    while (m_pos < size && !m_done) {
        const QChar c = m_text.at(m_pos);
        if (c == u'{') {
            ++m_pos;
            openGroup();
        } else if (c == u'}') {
            ++m_pos;
            closeGroup();
        } else if (c == u'\\') {
            ++m_pos;
            if (m_pos >= size)
                break;
            const QChar next = m_text.at(m_pos);
            if (isAsciiLetter(next))
                controlWord();
            else if (next == u'\'')
                controlByte();
            else {
                ++m_pos;
                controlSymbol(next);
            }
        } else {
            ++m_pos;
            // Bare line ends only wrap the source; paragraphs come from control words or from a
            // backslash before the line end.
            if (c != u'\r' && c != u'\n')
                character(c);
        }
    }
    // Input that stops before its closing brace still yields the text gathered so far.
    flushBytes();
    flushRun();
    if (!m_pendingParagraph)
        applyParagraphFormat();
    m_cursor.endEditBlock();
}

void RtfReader::controlWord()
{
    const qsizetype size = m_text.size();
    const qsizetype start = m_pos;
    while (m_pos < size && isAsciiLetter(m_text.at(m_pos)))
        ++m_pos;
    const QStringView name = QStringView(m_text).mid(start, m_pos - start);
    bool negative = false;
    // A minus belongs to the word only before a digit. In "\b-x" it is text: bold is switched on
    // and "-x" follows.
    if (m_pos + 1 < size && m_text.at(m_pos) == u'-' && m_text.at(m_pos + 1).isDigit()) {
        negative = true;
        ++m_pos;
    }
    bool hasParam = false;
    qint64 value = 0;
    while (m_pos < size && m_text.at(m_pos) >= u'0' && m_text.at(m_pos) <= u'9') {
        hasParam = true;
        // Capped at the largest int, so a long row of digits cannot overflow and the negated value
        // fits too.
        value = std::min<qint64>(value * 10 + (m_text.at(m_pos).unicode() - u'0'), 0x7FFFFFFF);
        ++m_pos;
    }
    // One space ends the word and is swallowed; a second one is text.
    if (m_pos < size && m_text.at(m_pos) == u' ')
        ++m_pos;
    const int param = int(negative ? -value : value);
    if (name == u"bin") {
        // Raw bytes follow; they may hold anything, braces included.
        if (hasParam && param > 0)
            m_pos = std::min<qsizetype>(size, m_pos + param);
        // The word together with its data counts as one fallback character.
        if (m_fallback > 0)
            --m_fallback;
        return;
    }
    if (consumeFallback())
        return;
    word(name, hasParam, param);
}

void RtfReader::controlByte()
{
    ++m_pos; // the quote
    // With fewer than two characters left there is no byte to read, and reading ends.
    if (m_pos + 2 > m_text.size()) {
        m_pos = m_text.size();
        return;
    }
    const int high = hexValue(m_text.at(m_pos));
    const int low = hexValue(m_text.at(m_pos + 1));
    m_pos += 2;
    // The whole of \'hh counts as one fallback character, so it is skipped before its byte can
    // reach m_bytes.
    if (consumeFallback())
        return;
    if (high >= 0 && low >= 0)
        byte(uchar(high * 16 + low));
}

void RtfReader::controlSymbol(QChar symbol)
{
    // These three are handled before the fallback check because character() makes that check
    // itself; a second one would count the symbol twice. Held bytes are not flushed either, since
    // the symbol may be the second byte of a pair.
    switch (symbol.unicode()) {
    case u'\\':
    case u'{':
    case u'}':
        character(symbol);
        return;
    case u'*':
        // An optional destination: none of them holds text the editor shows.
        flushBytes();
        flushRun();
        state().dest = Dest::Skip;
        return;
    default:
        break;
    }
    if (consumeFallback())
        return;
    switch (symbol.unicode()) {
    case u'~':
        emitText(QString(QChar(0x00A0)));
        break;
    case u'_':
        emitText(QString(QChar(0x2011)));
        break;
    // A backslash at a line end stands for \par. Of a CR LF only the CR is taken here, and run()
    // drops the LF.
    case u'\r':
    case u'\n':
        word(u"par", false, 0);
        break;
    default: // \- optional hyphen, \| \: and the like
        break;
    }
}

void RtfReader::openGroup()
{
    flushBytes();
    flushRun();
    m_fallback = 0;
    if (m_stack.size() >= kMaxDepth)
        ++m_overflow;
    else
        m_stack.append(m_stack.last());
}

void RtfReader::closeGroup()
{
    flushBytes();
    flushRun();
    m_fallback = 0;
    // The innermost groups are the ones without a state of their own, so their closing braces are
    // used up first and the stack stays in step with the rest.
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.size() <= 1)
        return; // an unbalanced brace
    // Read before the level is dropped. A font name that lacks its semicolon is still stored when
    // its group ends.
    const Dest closing = state().dest;
    m_stack.removeLast();
    if (closing == Dest::FontTable)
        finishFontEntry();
    // What follows the document's closing brace is not part of it.
    m_done = m_stack.size() == 1;
}

bool RtfReader::consumeFallback()
{
    if (m_fallback <= 0)
        return false;
    --m_fallback;
    return true;
}

void RtfReader::word(QStringView name, bool hasParam, int param)
{
    // The text so far belongs to the old format, so it is inserted before the word can change
    // anything.
    flushBytes();
    flushRun();
    GroupState &s = state();
    if (s.dest == Dest::Skip)
        return;
    if (name == u"u") {
        if (!hasParam)
            return;
        // A UTF-16 unit (negative above 32767), then uc fallback characters.
        emitText(QString(QChar(char16_t(param & 0xFFFF))));
        m_fallback = s.uc;
    } else if (name == u"uc") {
        s.uc = std::clamp(param, 0, 16);
    } else if (name == u"fonttbl") {
        s.dest = Dest::FontTable;
    } else if (name == u"colortbl") {
        s.dest = Dest::ColorTable;
    } else if (isSkippedDestination(name)) {
        s.dest = Dest::Skip;
    } else if (s.dest == Dest::FontTable) {
        fontTableWord(name, param);
    } else if (s.dest == Dest::ColorTable) {
        colorTableWord(name, param);
    } else if (!charWord(name, hasParam, param)) {
        textWord(name, param);
    }
}

void RtfReader::fontTableWord(QStringView name, int param)
{
    if (name == u"f") {
        // \f opens the next entry, so the name gathered for the one before is stored first. The
        // fresh entry also drops the name and charset of an earlier definition with the same
        // number.
        finishFontEntry();
        m_fontEntry = param;
        m_fonts.insert(param, FontEntry());
    } else if (name == u"fcharset" && m_fontEntry >= 0) {
        m_fonts[m_fontEntry].charset = param;
    }
}

void RtfReader::colorTableWord(QStringView name, int param)
{
    // Without this mark the next semicolon stores an invalid colour, which stands for automatic.
    m_colorSet = true;
    if (name == u"red")
        m_red = std::clamp(param, 0, 255);
    else if (name == u"green")
        m_green = std::clamp(param, 0, 255);
    else if (name == u"blue")
        m_blue = std::clamp(param, 0, 255);
}

// Character formatting; false when the word is none.
bool RtfReader::charWord(QStringView name, bool hasParam, int param)
{
    static const QStringList underlines
        = { u"ul"_s, u"uld"_s, u"uldb"_s, u"ulw"_s, u"uldash"_s, u"ulth"_s, u"ulwave"_s };
    CharState &c = state().chr;
    // \b and \b1 switch on, \b0 switches off. Sizes differ: \fs without a positive number keeps
    // the current one.
    const bool on = !hasParam || param != 0;
    if (name == u"plain")
        c = CharState();
    else if (name == u"f")
        c.font = param;
    else if (name == u"fs")
        c.halfPoints = param > 0 ? std::min(param, kMaxHalfPoints) : c.halfPoints;
    else if (name == u"b")
        c.bold = on;
    else if (name == u"i")
        c.italic = on;
    else if (underlines.contains(name))
        c.underline = on;
    else if (name == u"ulnone")
        c.underline = false;
    else if (name == u"cf")
        c.color = param;
    else if (name == u"cb" || name == u"highlight" || name == u"chcbpat")
        c.background = param;
    else
        return false;
    return true;
}

// Document and paragraph words, and the words that stand for a character.
void RtfReader::textWord(QStringView name, int param)
{
    // \cell gives a tab and \row, below, ends a paragraph, so a table is read as lines of tabbed
    // text.
    static const QHash<QString, char16_t> characters = {
        { u"line"_s, kLineBreak.unicode() },
        { u"tab"_s, u'\t' },
        { u"cell"_s, u'\t' },
        { u"emdash"_s, 0x2014 },
        { u"endash"_s, 0x2013 },
        { u"emspace"_s, 0x2003 },
        { u"enspace"_s, 0x2002 },
        { u"lquote"_s, 0x2018 },
        { u"rquote"_s, 0x2019 },
        { u"ldblquote"_s, 0x201C },
        { u"rdblquote"_s, 0x201D },
        { u"bullet"_s, 0x2022 },
    };
    GroupState &s = state();
    if (name == u"ansicpg")
        m_ansiCodePage = param;
    else if (name == u"deff")
        m_defaultFont = param;
    else if (name == u"pard" || name == u"ql")
        s.alignment = Qt::AlignLeft;
    else if (name == u"qc")
        s.alignment = Qt::AlignHCenter;
    else if (name == u"qr")
        s.alignment = Qt::AlignRight;
    else if (name == u"qj")
        s.alignment = Qt::AlignJustify;
    else if (name == u"par" || name == u"row" || name == u"sect" || name == u"page")
        paragraph();
    else if (const auto it = characters.constFind(name.toString()); it != characters.cend())
        emitText(QString(QChar(*it)));
}

void RtfReader::byte(uchar value)
{
    if (state().dest == Dest::Skip)
        return;
    const int page = codePage();
    // Bytes of different code pages cannot be decoded together, so those held are decoded under
    // their own page first.
    if (!m_bytes.isEmpty() && page != m_bytesCodePage)
        flushBytes();
    m_bytesCodePage = page;
    m_bytes.append(char(value));
    if (page != 950)
        return;
    // Bytes alternate between first and second: B3 sets the flag, and the 5C after it clears the
    // flag and completes the pair. The range is tested only where a new character starts.
    if (m_leadByte)
        m_leadByte = false;
    else
        m_leadByte = value >= 0x81 && value <= 0xFE;
}

void RtfReader::character(QChar c)
{
    if (consumeFallback())
        return;
    // A double-byte character's second byte may stand as itself ("\'b3\\" for 許).
    if (m_leadByte && c.unicode() >= 0x40 && c.unicode() <= 0x7E) {
        m_bytes.append(char(c.unicode()));
        m_leadByte = false;
        return;
    }
    flushBytes();
    switch (state().dest) {
    case Dest::Text:
        m_run += c;
        break;
    case Dest::FontTable:
        if (c == u';')
            finishFontEntry();
        else
            m_fontName += c;
        break;
    case Dest::ColorTable:
        if (c == u';') {
            // In ";\red255\green0\blue0;" the first semicolon stores an invalid colour at 0 and
            // the second one red at 1, so \cf1 means red.
            m_colors.append(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
            m_red = m_green = m_blue = 0;
            m_colorSet = false;
        }
        break;
    case Dest::Skip:
        break;
    }
}

void RtfReader::emitText(const QString &text)
{
    flushBytes();
    if (state().dest == Dest::Text)
        m_run += text;
    else if (state().dest == Dest::FontTable)
        m_fontName += text;
}

void RtfReader::flushBytes()
{
    // A first byte left alone, such as B3 before a space, is taken off and shown as a question
    // mark after the characters decoded from the bytes before it.
    const bool dangling = m_leadByte;
    m_leadByte = false;
    if (m_bytes.isEmpty())
        return;
    // A first byte without its second is no character.
    if (dangling)
        m_bytes.chop(1);
    QString text = decodeBytes(m_bytes, m_bytesCodePage);
    if (dangling)
        text += u'?';
    // Cleared before emitText, which calls flushBytes again and has to find nothing left.
    m_bytes.clear();
    emitText(text);
}

void RtfReader::flushRun()
{
    if (m_run.isEmpty())
        return;
    // The paragraph announced by an earlier mark starts only now that there is text for it.
    if (m_pendingParagraph) {
        m_cursor.insertBlock(QTextBlockFormat(), charFormat());
        m_pendingParagraph = false;
    }
    m_cursor.insertText(m_run, charFormat());
    m_run.clear();
}

// A paragraph mark ends the current paragraph; the next one starts with its
// first text or mark, so the final mark of a document adds no empty paragraph.
void RtfReader::paragraph()
{
    // No text came since the last mark, so the announced paragraph is a real, empty one.
    // "a\par\par b\par" gives a, an empty paragraph and b, and no fourth.
    if (m_pendingParagraph)
        m_cursor.insertBlock(QTextBlockFormat(), charFormat());
    applyParagraphFormat();
    // A block of length 1 holds only its separator. The font of such a blank line is kept in the
    // block's character format, where the writer looks for it.
    if (m_cursor.block().length() <= 1)
        m_cursor.setBlockCharFormat(charFormat());
    m_pendingParagraph = true;
}

void RtfReader::applyParagraphFormat()
{
    QTextBlockFormat format = m_cursor.blockFormat();
    format.setAlignment(state().alignment);
    m_cursor.setBlockFormat(format);
}

QTextCharFormat RtfReader::charFormat() const
{
    const CharState &c = state().chr;
    QTextCharFormat format;
    // A font missing from the table, or one without a name, leaves the family unset.
    const auto font = m_fonts.constFind(c.font < 0 ? m_defaultFont : c.font);
    if (font != m_fonts.cend() && !font->name.isEmpty())
        format.setFontFamilies(QStringList { font->name });
    format.setFontPointSize(c.halfPoints / 2.0);
    format.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(c.italic);
    format.setFontUnderline(c.underline);
    // Index 0, an index beyond the table and an automatic entry leave the text without a colour of
    // its own.
    if (c.color > 0 && c.color < m_colors.size() && m_colors[c.color].isValid())
        format.setForeground(m_colors[c.color]);
    if (c.background > 0 && c.background < m_colors.size() && m_colors[c.background].isValid())
        format.setBackground(m_colors[c.background]);
    return format;
}

int RtfReader::codePageOfCharset(int charset) const
{
    switch (charset) {
    case 0:
        return 1252;
    case 2: // symbol
        return 0;
    case 136: // Chinese Big5
        return 950;
    // Other charsets, the default 1 among them, follow \ansicpg, or 1252 if the document names
    // none.
    default:
        return m_ansiCodePage;
    }
}

int RtfReader::codePage() const
{
    if (state().dest == Dest::FontTable) {
        // Inside the font table the bytes belong to the name being defined, so its \fcharset has
        // to come before the name to count.
        const auto entry = m_fonts.constFind(m_fontEntry);
        return codePageOfCharset(entry == m_fonts.cend() ? 1 : entry->charset);
    }
    const int index = state().chr.font < 0 ? m_defaultFont : state().chr.font;
    const auto font = m_fonts.constFind(index);
    return codePageOfCharset(font == m_fonts.cend() ? 1 : font->charset);
}

void RtfReader::finishFontEntry()
{
    flushBytes();
    // A blank name changes nothing, so an entry finished at its semicolon and again at the closing
    // brace keeps its name.
    if (m_fontEntry >= 0 && !m_fontName.trimmed().isEmpty())
        m_fonts[m_fontEntry].name = m_fontName.trimmed();
    m_fontName.clear();
}

// ---------------------------------------------------------------------------
// Writing

struct RunFormat {
    int font = -1;
    int halfPoints = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int color = 0;
    int background = 0;
};

// Writes one document, noting in m_current the format last written so that only changes are put
// out. This works across paragraphs because the body opens no groups and \pard resets paragraph
// formatting only.
class RtfWriter {
public:
    explicit RtfWriter(const QTextDocument &document) : m_document(document) { }
    QString run();

private:
    void collect();
    RunFormat formatOf(const QTextCharFormat &format);
    int colorIndex(const QBrush &brush);
    void writeFormat(const RunFormat &format);
    void writeText(const QString &text);
    void writeWord(const QString &word);
    void writeLiteral(QChar c);
    void writeFallback(const QByteArray &bytes);
    static QString fontName(const QString &name);

    const QTextDocument &m_document;
    QStringList m_fonts;
    QList<QColor> m_colors;
    QString m_out;
    RunFormat m_current;
    bool m_first = true;
    bool m_delimit = false; // a control word waits for its space before text
    int m_uc = 1;
};

QString hexByte(uchar byte)
{
    return u"\\'"_s + QString::number(byte, 16).rightJustified(2, u'0');
}

QString RtfWriter::fontName(const QString &name)
{
    QString out;
    // A semicolon would end the name in the font table, so it is left out, as are control
    // characters.
    for (QChar c : name) {
        if (c == u'\\' || c == u'{' || c == u'}')
            out += u'\\' + QString(c);
        else if (c == u';' || c.unicode() < 0x20)
            continue;
        else if (c.unicode() < 0x80)
            out += c;
        else {
            const QByteArray bytes = plat::codepage::toAnsi(QString(c));
            if (bytes != "?") {
                for (char b : bytes)
                    out += hexByte(uchar(b));
            } else {
                out += u"\\u"_s + QString::number(qint16(c.unicode())) + u'?';
            }
        }
    }
    return out;
}

int RtfWriter::colorIndex(const QBrush &brush)
{
    if (brush.style() == Qt::NoBrush || brush.color().alpha() == 0)
        return 0;
    const QColor color = brush.color().toRgb();
    // The colour table holds red, green and blue only, so colours that differ just in alpha share
    // an entry. Black gets an entry of its own, because the invalid colour at index 0 does not
    // equal it.
    const QColor key(color.red(), color.green(), color.blue());
    qsizetype index = m_colors.indexOf(key);
    if (index < 0) {
        m_colors.append(key);
        index = m_colors.size() - 1;
    }
    return int(index);
}

RunFormat RtfWriter::formatOf(const QTextCharFormat &format)
{
    // Properties the text does not set are taken from the document's default font.
    const QFont font = format.font().resolve(m_document.defaultFont());
    QString family = font.families().value(0, font.family());
    if (family.isEmpty())
        family = m_fonts.first();
    RunFormat run;
    run.font = int(m_fonts.indexOf(family));
    // A new family goes to the end, so numbers given earlier stay valid and the second pass finds
    // the same ones.
    if (run.font < 0) {
        m_fonts.append(family);
        run.font = int(m_fonts.size() - 1);
    }
    // A font sized in pixels counts 96 to the inch: 16 px * 0.75 is 12 pt, written as 24
    // half-points. With neither size set the default is used.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    run.halfPoints = points > 0 ? std::clamp(qRound(points * 2), 1, kMaxHalfPoints) : kDefaultHalfPoints;
    // RTF knows only bold or not: DemiBold and heavier are written as bold and come back as Bold.
    run.bold = font.weight() > QFont::Medium;
    run.italic = font.italic();
    run.underline = font.underline();
    run.color = colorIndex(format.foreground());
    run.background = colorIndex(format.background());
    return run;
}

// Fonts and colours in order of use; the default font is font 0, colour 0 automatic.
void RtfWriter::collect()
{
    const QFont base = m_document.defaultFont();
    // These first entries must be there before formatOf runs: it falls back on m_fonts.first(),
    // and colorIndex uses 0 for no colour.
    m_fonts = QStringList { base.families().value(0, base.family()) };
    m_colors = QList<QColor> { QColor() };
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        // An empty paragraph has no fragments, but run() writes its block's format, so the font
        // and colours of that count as well.
        if (block.length() <= 1)
            formatOf(block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it)
            formatOf(it.fragment().charFormat());
    }
}

void RtfWriter::writeWord(const QString &word)
{
    m_out += word;
    m_delimit = true;
}

void RtfWriter::writeLiteral(QChar c)
{
    // Without the space "\b" and "a" would read as the word \ba. The reader swallows one space, so
    // a space of the text itself is written after it.
    if (m_delimit)
        m_out += u' ';
    m_delimit = false;
    m_out += c;
}

void RtfWriter::writeFallback(const QByteArray &bytes)
{
    // Each \'hh starts with a backslash, which already ends the word before it.
    m_delimit = false;
    for (char b : bytes)
        m_out += hexByte(uchar(b));
}

void RtfWriter::writeFormat(const RunFormat &f)
{
    if (m_first || f.font != m_current.font)
        writeWord(u"\\f"_s + QString::number(f.font));
    if (m_first || f.halfPoints != m_current.halfPoints)
        writeWord(u"\\fs"_s + QString::number(f.halfPoints));
    if (m_first || f.bold != m_current.bold)
        writeWord(f.bold ? u"\\b"_s : u"\\b0"_s);
    if (m_first || f.italic != m_current.italic)
        writeWord(f.italic ? u"\\i"_s : u"\\i0"_s);
    if (m_first || f.underline != m_current.underline)
        writeWord(f.underline ? u"\\ul"_s : u"\\ulnone"_s);
    if (m_first || f.color != m_current.color)
        writeWord(u"\\cf"_s + QString::number(f.color));
    if (m_first || f.background != m_current.background)
        writeWord(u"\\highlight"_s + QString::number(f.background));
    m_current = f;
    m_first = false;
}

void RtfWriter::writeText(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            m_delimit = false;
            m_out += u'\\' + QString(c);
        } else if (u == u'\t') {
            writeWord(u"\\tab"_s);
        } else if (u == kLineBreak.unicode() || u == QChar::LineFeed) {
            // The reader turns \line back into U+2028, so the break stays inside its paragraph.
            writeWord(u"\\line"_s);
        } else if (u == 0x00A0) {
            m_delimit = false;
            m_out += u"\\~"_s;
        } else if (u < 0x20 || u == QChar::ObjectReplacementCharacter) {
            // Other control characters and the placeholder of an embedded object, such as an
            // image, are left out.
            continue;
        } else if (u < 0x80) {
            writeLiteral(c);
        } else {
            // \uN for current readers, the CP950 bytes for older ones.
            QByteArray fallback = "?";
            if (!c.isSurrogate()) {
                const QByteArray bytes = plat::codepage::toAnsi(QString(c));
                if (bytes != "?")
                    fallback = bytes;
            }
            if (fallback.size() != m_uc) {
                m_uc = int(fallback.size());
                writeWord(u"\\uc"_s + QString::number(m_uc));
            }
            writeWord(u"\\u"_s + QString::number(qint16(u)));
            if (fallback == "?")
                writeLiteral(u'?');
            else
                writeFallback(fallback);
        }
    }
}

QString RtfWriter::run()
{
    collect();
    QString body;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        // \pard returns to left alignment, so only the other alignments need a word.
        m_out += u"\\pard"_s;
        m_delimit = true;
        const Qt::Alignment alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (alignment & Qt::AlignHCenter)
            writeWord(u"\\qc"_s);
        else if (alignment & Qt::AlignJustify)
            writeWord(u"\\qj"_s);
        else if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
            writeWord(u"\\qr"_s);
        if (block.length() <= 1)
            writeFormat(formatOf(block.charFormat()));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            writeFormat(formatOf(fragment.charFormat()));
            writeText(fragment.text());
        }
        // The line break ends the word, so no space is due. The last paragraph gets its mark too,
        // for which the reader adds no empty paragraph.
        m_out += u"\\par\r\n"_s;
        m_delimit = false;
    }
    body.swap(m_out);

    QString head = u"{\\rtf1\\ansi\\ansicpg950\\deff0\\deflang1028{\\fonttbl"_s;
    for (qsizetype i = 0; i < m_fonts.size(); ++i)
        head += u"{\\f"_s + QString::number(i) + u"\\fnil\\fcharset136 "_s + fontName(m_fonts[i]) + u";}"_s;
    head += u'}';
    // The lone semicolon is entry 0, so the others start at 1 as colorIndex numbered them. Without
    // colours the body refers to index 0 only, and the table is left out.
    if (m_colors.size() > 1) {
        head += u"{\\colortbl ;"_s;
        for (qsizetype i = 1; i < m_colors.size(); ++i)
            head += u"\\red"_s + QString::number(m_colors[i].red()) + u"\\green"_s
                + QString::number(m_colors[i].green()) + u"\\blue"_s + QString::number(m_colors[i].blue())
                + u';';
        head += u'}';
    }
    head += u"\r\n\\viewkind4\\uc1 "_s;
    return head + body + u'}';
}

} // namespace

bool RtfText::isRtf(const QString &text)
{
    // Only the very start counts: with a blank or a line end in front, the text is taken as plain.
    return text.startsWith(u"{\\rtf"_s);
}

void RtfText::read(const QString &text, QTextDocument &document)
{
    if (!isRtf(text)) {
        document.setPlainText(text);
        return;
    }
    RtfReader(text, document).run();
}

QString RtfText::write(const QTextDocument &document)
{
    // The result is RTF even for a document without formatting, so isRtf holds for it.
    return RtfWriter(document).run();
}
