// Tokens of T-SQL text: words, quoted names, literals, "?" parameters and
// operators; comments and white space are dropped.
#pragma once

#include <QString>
#include <vector>

namespace plat::db::tsql {

struct Token {
    enum Kind {
        End, // after the last token
        Word, // identifier or keyword, as written
        Quoted, // [name] or "name": text holds the name without quotes
        String, // 'text' or N'text': text holds the value
        Number, // 12, 1.5, .5, 1e3
        Binary, // 0x1F: text holds the hex digits
        Param, // ?: param holds its 1-based number
        Op, // operator or punctuation
    };
    Kind kind = End;
    bool reserved = false; // Word: a T-SQL reserved keyword
    // Words, numbers and names view the input without a copy while it lives:
    // whatever keeps a text longer (a result, a cache) keeps it through ownText.
    QString text;
    int pos = 0; // offset of the token in the input
    int param = 0; // for Param
    char32_t op = 0; // Op: its characters, opCode("<=")
};

// An operator's characters as one number (one or two ASCII characters).
constexpr char32_t opCode(const char *op)
{
    return op[0] == 0 ? 0 : char32_t(op[0]) | (op[1] == 0 ? 0 : char32_t(op[1]) << 8);
}

inline bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Whether a word is the keyword given in upper case, without regard to case.
bool sameWord(const QString &text, const char *word);

// Makes a text that may view the input (Token::text) hold its own characters.
void ownText(QString &text);

// Splits the text into tokens ending with one End token. Raises DbError for an
// unterminated literal, name or comment and for a character T-SQL does not use.
std::vector<Token> lex(const QString &sql);

} // namespace plat::db::tsql
