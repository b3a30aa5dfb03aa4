/*
 * Cuts T-SQL text into a vector of tokens in one pass from left to right. run() alternates between
 * skipping blanks and comments and reading one token, and next() picks the reader from the first
 * character or two. The readers share one cursor, m_i, and leave it just behind what they
 * consumed. Token texts mostly point into the input instead of copying it, so the input string has
 * to stay alive and unchanged while they are used, unless ownText() has given them their own
 * characters. Bad input ends the pass with a DbError, and no partial list is returned.
 */
#include "platform/db/tsql/Lexer.h"
#include "platform/db/Types.h"
#include "platform/db/tsql/Parser.h"

using namespace Qt::StringLiterals;

namespace plat::db::tsql {

namespace {

// Surrogates pass because a letter outside the basic plane arrives as two code units, and neither
// half counts as a letter by itself.
bool isNameStart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'_' || u == u'@' || u == u'#';
    return c.isLetter() || c.isSurrogate();
}

// Digits and '$' may continue a name but not begin one: a$1 is one word, while a leading '$'
// reaches op() and raises an error.
bool isNamePart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
            || u == u'@' || u == u'#' || u == u'$';
    return isNameStart(c) || c.isDigit();
}

// ASCII digits only, unlike QChar::isDigit(), so digits of other scripts do not start or extend a
// number.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHex(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The text of an operator token: shared literals, no allocation per token.
QString opText(char16_t c)
{
    switch (c) {
    case u'=':
        return u"="_s;
    case u'<':
        return u"<"_s;
    case u'>':
        return u">"_s;
    case u'+':
        return u"+"_s;
    case u'-':
        return u"-"_s;
    case u'*':
        return u"*"_s;
    case u'/':
        return u"/"_s;
    case u'%':
        return u"%"_s;
    case u'(':
        return u"("_s;
    case u')':
        return u")"_s;
    case u',':
        return u","_s;
    case u'.':
        return u"."_s;
    case u';':
        return u";"_s;
    case u'&':
        return u"&"_s;
    case u'|':
        return u"|"_s;
    case u'^':
        return u"^"_s;
    case u'~':
        return u"~"_s;
    case u':':
        return u":"_s;
    default:
        // A null text tells op() that the character is no operator. A lone '!' ends here too,
        // since it counts only as half of a pair such as '!='.
        return QString();
    }
}

class Lexer {
public:
    explicit Lexer(const QString &sql) : m_s(sql), m_n(int(sql.size())) { }

    std::vector<Token> run()
    {
        std::vector<Token> out;
        // A guess of one token per three characters, plus room for End; denser text just makes the
        // vector grow.
        out.reserve(m_n / 3 + 2);
        for (;;) {
            skipBlanksAndComments();
            if (m_i >= m_n)
                break;
            next(out.emplace_back());
        }
        Token end;
        end.pos = m_n;
        out.push_back(end);
        return out;
    }

private:
    [[noreturn]] void fail(const QString &what, int at) const
    {
        throw DbError(what % u" at position "_s % QString::number(at + 1) % u'.');
    }

    // Past the end this gives a null character, which equals no mark or digit looked for, so
    // lookahead needs no bounds check.
    QChar at(int i) const { return i < m_n ? m_s.at(i) : QChar(); }

    // A part of the input without a copy (see Token::text).
    QString view(int from, int n) const { return QString::fromRawData(m_s.constData() + from, n); }

    void skipBlanksAndComments()
    {
        while (m_i < m_n) {
            const QChar c = m_s.at(m_i);
            if (c.isSpace()) {
                ++m_i;
            } else if (c == u'-' && at(m_i + 1) == u'-') {
                while (m_i < m_n && m_s.at(m_i) != u'\n')
                    ++m_i;
            } else if (c == u'/' && at(m_i + 1) == u'*') {
                skipBlockComment();
            } else {
                return;
            }
        }
    }

    // Block comments nest in T-SQL.
    void skipBlockComment()
    {
        // The cursor still stands on the opening mark, so the first pass raises depth from 0 to 1.
        // One comment inside another takes depth through 1, 2, 1, 0. Start is kept so that an
        // unclosed comment is reported where it began.
        const int start = m_i;
        int depth = 0;
        while (m_i < m_n) {
            if (m_s.at(m_i) == u'/' && at(m_i + 1) == u'*') {
                ++depth;
                m_i += 2;
            } else if (m_s.at(m_i) == u'*' && at(m_i + 1) == u'/') {
                m_i += 2;
                if (--depth == 0)
                    return;
            } else {
                ++m_i;
            }
        }
        fail(u"Missing end comment mark '*/'"_s, start);
    }

    void next(Token &t)
    {
        t.pos = m_i;
        const QChar c = m_s.at(m_i);
        // Tested before names, or the N of N'abc' would become a word of its own. t.pos stays on
        // the prefix, so an unclosed literal is reported from the N.
        if ((c == u'N' || c == u'n') && at(m_i + 1) == u'\'') {
            ++m_i;
            return quoted(t, Token::String, u'\'', u'\'', u"Unclosed quotation mark"_s);
        }
        if (c == u'\'')
            return quoted(t, Token::String, u'\'', u'\'', u"Unclosed quotation mark"_s);
        if (c == u'[')
            return quoted(t, Token::Quoted, u'[', u']', u"Unclosed bracketed name"_s);
        if (c == u'"')
            return quoted(t, Token::Quoted, u'"', u'"', u"Unclosed quoted name"_s);
        // Has to come before the number test, which would read 0x1F as the number 0 followed by
        // the word x1F.
        if (c == u'0' && (at(m_i + 1) == u'x' || at(m_i + 1) == u'X'))
            return binary(t);
        if (isDigit(c) || (c == u'.' && isDigit(at(m_i + 1))))
            return number(t);
        if (isNameStart(c)) {
            while (m_i < m_n && isNamePart(m_s.at(m_i)))
                ++m_i;
            t.kind = Token::Word;
            t.text = view(t.pos, m_i - t.pos);
            t.reserved = isReserved(t.text);
            return;
        }
        if (c == u'?') {
            ++m_i;
            t.kind = Token::Param;
            // Numbered from 1 in order of appearance. A '?' inside a literal, quoted name or
            // comment is consumed elsewhere and does not count.
            t.param = ++m_params;
            t.text = u"?"_s;
            return;
        }
        return op(t);
    }

    void quoted(Token &t, Token::Kind kind, QChar open, QChar close, const QString &error)
    {
        Q_ASSERT(m_s.at(m_i) == open);
        Q_UNUSED(open);
        const int start = t.pos;
        ++m_i;
        // the value as it stands unless a doubled closing mark stands for one
        const int first = m_i;
        while (m_i < m_n && m_s.at(m_i) != close)
            ++m_i;
        if (m_i >= m_n)
            fail(error, start);
        QString value;
        // The first closing mark is not doubled, so the value can be a view of the input. An empty
        // literal leaves value as it is.
        if (at(m_i + 1) != close) {
            if (m_i > first)
                value = view(first, m_i - first);
            ++m_i;
        } else {
            // A doubled mark forces a copy, as the value differs from the input: 'it''s' first
            // takes over "it", then the loop adds one quote for the two and goes on with "s".
            value.append(QStringView(m_s).mid(first, m_i - first));
            for (;;) {
                if (m_i >= m_n)
                    fail(error, start);
                const QChar c = m_s.at(m_i++);
                if (c == close) {
                    if (at(m_i) == close) {
                        value += close;
                        ++m_i;
                        continue;
                    }
                    break;
                }
                value += c;
            }
        }
        t.kind = kind;
        t.text = value;
        return;
    }

    void binary(Token &t)
    {
        m_i += 2;
        const int digits = m_i;
        while (m_i < m_n && isHex(m_s.at(m_i)))
            ++m_i;
        t.kind = Token::Binary;
        t.text = view(digits, m_i - digits);
        // Pads to whole bytes, so 0xF gives "0F". Prepending detaches the text from the input.
        if (t.text.size() % 2)
            t.text.prepend(u'0');
        return;
    }

    void number(Token &t)
    {
        while (m_i < m_n && isDigit(m_s.at(m_i)))
            ++m_i;
        if (at(m_i) == u'.') {
            ++m_i;
            while (m_i < m_n && isDigit(m_s.at(m_i)))
                ++m_i;
        }
        if ((at(m_i) == u'e' || at(m_i) == u'E')) {
            // The exponent is tried with a second index and accepted only if a digit follows. 1e+5
            // is one number, while 1ex gives the number 1 and leaves ex as a word.
            int j = m_i + 1;
            if (at(j) == u'+' || at(j) == u'-')
                ++j;
            if (isDigit(at(j))) {
                m_i = j;
                while (m_i < m_n && isDigit(m_s.at(m_i)))
                    ++m_i;
            }
        }
        t.kind = Token::Number;
        t.text = view(t.pos, m_i - t.pos);
        // A bare point gets a digit on its open side: "1." becomes "1.0" and ".5" becomes "0.5".
        if (t.text.endsWith(u'.'))
            t.text += u'0';
        if (t.text.startsWith(u'.'))
            t.text.prepend(u'0');
        return;
    }

    void op(Token &t)
    {
        static const struct {
            const char *op;
            QString text;
        } twoChar[] = { { "<>", u"<>"_s }, { "!=", u"!="_s }, { "<=", u"<="_s }, { ">=", u">="_s },
            { "!<", u"!<"_s }, { "!>", u"!>"_s } };
        const QChar c = m_s.at(m_i);
        const QChar d = at(m_i + 1);
        // Pairs go first, or "<=" would come out as '<' and '='.
        for (const auto &two : twoChar) {
            if (c == QLatin1Char(two.op[0]) && d == QLatin1Char(two.op[1])) {
                m_i += 2;
                t.kind = Token::Op;
                t.text = two.text;
                t.op = opCode(two.op);
                return;
            }
        }
        QString text = opText(c.unicode());
        if (text.isEmpty())
            fail(u"Incorrect syntax: unexpected character '"_s % QString(c) % u'\'', m_i);
        ++m_i;
        t.kind = Token::Op;
        t.text = std::move(text);
        // Equals opCode() of the one-character string, so both kinds of operator compare the same
        // way.
        t.op = c.unicode();
        return;
    }

    const QString &m_s;
    const int m_n;
    int m_i = 0;
    int m_params = 0;
};

} // namespace

// A view made by fromRawData() has no buffer of its own and is not mutable, so it is copied here.
// Text that already owns its buffer is left alone.
void ownText(QString &text)
{
    if (!text.data_ptr().isMutable())
        text = QString(text.constData(), text.size());
}

// The word must be in upper case, as only the text is folded. The zero test inside the loop stops
// a text longer than the word, and the last line rejects a shorter one: "SEL" against "SELECT"
// ends on 'E'.
bool sameWord(const QString &text, const char *word)
{
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = p[i].unicode();
        if (c >= 0x80) // other letters fold as Qt folds them
            return text.compare(QLatin1StringView(word), Qt::CaseInsensitive) == 0;
        if (c >= u'a' && c <= u'z')
            c -= 0x20;
        if (word[i] == 0 || c != char16_t(word[i]))
            return false;
    }
    return word[n] == 0;
}

std::vector<Token> lex(const QString &sql)
{
    return Lexer(sql).run();
}

} // namespace plat::db::tsql
