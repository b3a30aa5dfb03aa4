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
    QString text;
    int pos = 0; // offset of the token in the input
    int param = 0; // for Param
};

// Splits the text into tokens ending with one End token. Raises DbError for an
// unterminated literal, name or comment and for a character T-SQL does not use.
std::vector<Token> lex(const QString &sql);

} // namespace plat::db::tsql
