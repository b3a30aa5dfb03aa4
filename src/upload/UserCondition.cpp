/*
 * Checks a condition typed by the user and, if it passes, appends it to a job's WHERE text. The
 * text is lexed, the gaps between tokens are searched for anything but blanks, forbidden tokens
 * are refused with their own reasons, and a recursive descent parser then accepts only known
 * columns, literals, operators and listed functions. Nothing is rewritten: the parser only accepts
 * or throws, and the user's own spelling is what goes into xWhere. That is why the token and gap
 * checks must come before the parse.
 */
#include "upload/UserCondition.h"

#include "platform/Errors.h"
#include "platform/db/tsql/Lexer.h"

#include <QSet>

using namespace Qt::StringLiterals;
using plat::db::tsql::Token;

namespace {

// Thrown wherever the parser meets something it does not accept. UserCondition turns it into
// xReason; predicate() also catches it to try a second reading of a parenthesis.
struct Refused {
    QString reason;
};

// Where the written form of a token ends in the text (the lexer keeps values, not spellings).
int tokenEnd(const QString &s, const Token &t)
{
    const int n = int(s.size());
    int i = t.pos;
    // Past the end this gives a null QChar, so looking one character ahead needs no bounds check.
    const auto at = [&](int k) { return k < n ? s.at(k) : QChar(); };
    switch (t.kind) {
    case Token::String:
    case Token::Quoted: {
        if (at(i) == u'N' || at(i) == u'n')
            ++i;
        const QChar open = at(i);
        const QChar close = open == u'[' ? u']' : open;
        for (++i; i < n; ++i) {
            if (s.at(i) != close)
                continue;
            // A doubled closing mark stands for one such character inside the literal: 'a''b' at
            // position 0 ends at 6, not at 3.
            if (at(i + 1) == close) {
                ++i;
                continue;
            }
            return i + 1;
        }
        return n;
    }
    case Token::Number:
        while (i < n && (s.at(i).isDigit() || s.at(i) == u'.'))
            ++i;
        if ((at(i) == u'e' || at(i) == u'E')) {
            // The exponent counts only if a digit follows its optional sign: 1.5e-3 is taken
            // whole, while 1e+ ends before the e.
            int j = i + 1;
            if (at(j) == u'+' || at(j) == u'-')
                ++j;
            if (at(j).isDigit()) {
                i = j;
                while (i < n && s.at(i).isDigit())
                    ++i;
            }
        }
        return i;
    case Token::Binary:
        i += 2;
        while (i < n && (s.at(i).isDigit() || QStringView(u"abcdefABCDEF").contains(s.at(i))))
            ++i;
        return i;
    case Token::Param:
        return i + 1;
    case Token::Word:
    case Token::Op:
        return i + int(t.text.size());
    case Token::End:
        break;
    }
    return i;
}

// Scalar functions a condition may call, with their fewest and most arguments.
struct Function {
    const char16_t *name;
    int least, most;
};
// A function missing here is refused by call(). Names must be in upper case, because call()
// compares them with the upper-cased word.
constexpr Function kFunctions[] = {
    { u"ISNULL", 2, 2 },
    { u"LEN", 1, 1 },
    { u"SUBSTRING", 3, 3 },
    { u"LEFT", 2, 2 },
    { u"RIGHT", 2, 2 },
    { u"LTRIM", 1, 1 },
    { u"RTRIM", 1, 1 },
    { u"UPPER", 1, 1 },
    { u"LOWER", 1, 1 },
    { u"ABS", 1, 1 },
    { u"ROUND", 2, 2 },
};

// Each method consumes the tokens of its rule by moving m_i forward, or throws Refused; no tree is
// built. OR calls AND, AND calls NOT, and NOT calls predicate(), which gives the usual binding
// order.
class ConditionParser {
public:
    ConditionParser(
        const std::vector<Token> &tokens, size_t first, const QStringList &columns, const QString &alias)
        : m_t(tokens), m_i(first), m_alias(alias)
    {
        for (const QString &column : columns)
            m_columns.insert(column.toUpper());
    }

    void condition()
    {
        orExpression();
        // Tokens left over after a complete expression are refused, so A = 1 B = 2 fails at B.
        if (peek().kind != Token::End)
            throw Refused { u"不是單一條件式"_s };
    }

private:
    const Token &peek(size_t ahead = 0) const
    {
        // Looking ahead stops at the last token. The list must not be empty, since size() - 1
        // would wrap around.
        const size_t i = qMin(m_i + ahead, m_t.size() - 1);
        return m_t[i];
    }
    bool isWord(const char16_t *word, size_t ahead = 0) const
    {
        const Token &t = peek(ahead);
        return t.kind == Token::Word && t.text.compare(QStringView(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char16_t *op, size_t ahead = 0) const
    {
        const Token &t = peek(ahead);
        return t.kind == Token::Op && t.text == QStringView(op);
    }
    bool acceptWord(const char16_t *word)
    {
        if (!isWord(word))
            return false;
        ++m_i;
        return true;
    }
    bool acceptOp(const char16_t *op)
    {
        if (!isOp(op))
            return false;
        ++m_i;
        return true;
    }
    void expectOp(const char16_t *op)
    {
        if (!acceptOp(op))
            throw Refused { u"不是單一條件式"_s };
    }
    void expectWord(const char16_t *word)
    {
        if (!acceptWord(word))
            throw Refused { u"不是單一條件式"_s };
    }

    void orExpression()
    {
        andExpression();
        while (acceptWord(u"OR"))
            andExpression();
    }
    void andExpression()
    {
        notExpression();
        while (acceptWord(u"AND"))
            notExpression();
    }
    void notExpression()
    {
        if (acceptWord(u"NOT"))
            notExpression();
        else
            predicate();
    }
    void predicate()
    {
        if (isOp(u"(")) {
            // A condition in parentheses, or a value in parentheses that a comparison follows.
            const size_t start = m_i;
            // First reads the parenthesis as a condition. For (A + 1) > 2 that fails at the
            // closing parenthesis, where a comparison is expected, so m_i goes back to the opening
            // one and value() reads it again as arithmetic. The reason from the first attempt is
            // dropped.
            try {
                ++m_i;
                orExpression();
                expectOp(u")");
                return;
            } catch (const Refused &) {
                m_i = start;
            }
        }
        value();
        // Whole token texts are compared, so having < before <= in the list does not cut the
        // longer operator short.
        static const char16_t *const compares[]
            = { u"=", u"<>", u"!=", u"<", u">", u"<=", u">=", u"!<", u"!>" };
        for (const char16_t *op : compares)
            if (acceptOp(op)) {
                value();
                return;
            }
        if (acceptWord(u"IS")) {
            acceptWord(u"NOT");
            expectWord(u"NULL");
            return;
        }
        // NOT is optional here, but LIKE, BETWEEN or IN must follow; otherwise the throw at the
        // end is reached.
        acceptWord(u"NOT");
        if (acceptWord(u"LIKE")) {
            value();
            return;
        }
        if (acceptWord(u"BETWEEN")) {
            value();
            // This AND belongs to BETWEEN and is consumed before andExpression() can see it. In A
            // BETWEEN 1 AND 5 AND B = 2 only the second AND joins two predicates.
            expectWord(u"AND");
            value();
            return;
        }
        if (acceptWord(u"IN")) {
            expectOp(u"(");
            // At least one value is read, so an empty IN () is refused.
            do
                value();
            while (acceptOp(u","));
            expectOp(u")");
            return;
        }
        throw Refused { u"不是單一條件式"_s };
    }
    void value()
    {
        term();
        static const char16_t *const operators[] = { u"+", u"-", u"*", u"/", u"%" };
        // Operators are taken from left to right without precedence: A + 2 * B is simply three
        // terms. This is enough because nothing is calculated here.
        for (bool more = true; more;) {
            more = false;
            for (const char16_t *op : operators)
                if (acceptOp(op)) {
                    term();
                    more = true;
                    break;
                }
        }
    }
    void term()
    {
        if (acceptOp(u"-") || acceptOp(u"+")) {
            term();
            return;
        }
        const Token &t = peek();
        switch (t.kind) {
        case Token::Number:
        case Token::String:
            ++m_i;
            return;
        case Token::Quoted:
            column(t.text);
            ++m_i;
            return;
        case Token::Word:
            break;
        default:
            if (acceptOp(u"(")) {
                value();
                expectOp(u")");
                return;
            }
            throw Refused { u"不是單一條件式"_s };
        }
        if (acceptWord(u"NULL"))
            return;
        // A word directly followed by an opening parenthesis is a function call; one token of
        // look-ahead tells it from a column.
        if (isOp(u"(", 1)) {
            call();
            return;
        }
        // With alias T, T.A skips two tokens and checks A as a column. With an empty alias no
        // prefix is accepted.
        if (!m_alias.isEmpty() && t.text.compare(m_alias, Qt::CaseInsensitive) == 0 && isOp(u".", 1)) {
            m_i += 2;
            const Token &name = peek();
            if (name.kind != Token::Word && name.kind != Token::Quoted)
                throw Refused { u"不是單一條件式"_s };
        }
        // Any word that gets this far must be a column, which also refuses keywords the grammar
        // does not handle.
        column(peek().text);
        ++m_i;
    }
    void call()
    {
        const QString name = peek().text.toUpper();
        const Function *function = nullptr;
        for (const Function &f : kFunctions)
            if (name == QStringView(f.name))
                function = &f;
        if (!function)
            throw Refused { u"不可使用函數 "_s + peek().text };
        m_i += 2;
        int arguments = 0;
        if (!isOp(u")")) {
            do {
                value();
                ++arguments;
            } while (acceptOp(u","));
        }
        expectOp(u")");
        // ROUND(A) counts one argument against a least of two and is refused.
        if (arguments < function->least || arguments > function->most)
            throw Refused { u"函數參數個數不符 "_s + name };
    }
    void column(const QString &name)
    {
        if (!m_columns.contains(name.toUpper()))
            throw Refused { u"不是本表的欄位 "_s + name };
    }

    // Held by reference: the token list must outlive the parser.
    const std::vector<Token> &m_t;
    size_t m_i;
    QString m_alias;
    QSet<QString> m_columns;
};

} // namespace

bool UserCondition(const QString &xText, const QStringList &xColumns, const QString &xAlias, QString &xWhere,
    QString &xReason)
{
    std::vector<Token> tokens;
    try {
        tokens = plat::db::tsql::lex(xText);
    } catch (const std::exception &e) {
        xReason = plat::errorText(e);
        return false;
    }
    // What the lexer skipped between the tokens: only blanks, never a comment.
    int end = 0;
    for (const Token &t : tokens) {
        for (int i = end; i < t.pos; ++i)
            if (!xText.at(i).isSpace()) {
                xReason = u"不可含註解"_s;
                return false;
            }
        end = tokenEnd(xText, t);
    }
    for (const Token &t : tokens) {
        if (t.kind == Token::Op && t.text == u";") {
            xReason = u"不可含分號"_s;
            return false;
        }
        if (t.kind == Token::Word
            && (t.text.compare(u"SELECT"_s, Qt::CaseInsensitive) == 0
                || t.text.compare(u"EXISTS"_s, Qt::CaseInsensitive) == 0)) {
            xReason = u"不可含子查詢"_s;
            return false;
        }
        if (t.kind == Token::Param || (t.kind == Token::Op && t.text == u":")) {
            xReason = u"不可含參數"_s;
            return false;
        }
    }
    size_t first = 0;
    if (tokens.front().kind == Token::Word && tokens.front().text.compare(u"AND"_s, Qt::CaseInsensitive) == 0)
        first = 1;
    // A blank text, or a lone AND, is accepted and leaves xWhere as it was.
    if (tokens[first].kind == Token::End)
        return true;
    try {
        ConditionParser(tokens, first, xColumns, xAlias).condition();
    } catch (const Refused &refused) {
        xReason = refused.reason;
        return false;
    }
    // The parentheses keep a typed OR from reaching the job's other conditions: AND A=1 OR B=2
    // becomes AND (A=1 OR B=2). Only a condition that passed gets here, so a refusal leaves xWhere
    // unchanged.
    xWhere += u" AND ("_s + xText.mid(tokens[first].pos).trimmed() + u')';
    return true;
}
