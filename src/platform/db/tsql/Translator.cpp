#include "platform/db/tsql/Translator.h"

// Pass-through until the T-SQL translator lands: numbers the parameters and
// recognises USE; everything else goes to SQLite as written.
namespace plat::db::tsql {

Translation translate(const QString &tsql, const Context &context)
{
    Translation t;
    const QString trimmed = tsql.trimmed();
    const QString first = trimmed.section(QLatin1Char(' '), 0, 0).toUpper();
    if (first == QLatin1String("USE")) {
        t.kind = Translation::Kind::Use;
        t.database = trimmed.section(QLatin1Char(' '), 1, 1).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        return t;
    }
    t.kind = first == QLatin1String("SELECT") ? Translation::Kind::Select : Translation::Kind::Statement;
    QString out;
    bool inString = false;
    for (QChar c : tsql) {
        if (c == QLatin1Char('\''))
            inString = !inString;
        if (c == QLatin1Char('?') && !inString)
            out += QLatin1Char('?') + QString::number(++t.parameterCount);
        else
            out += c;
    }
    // CREATE TABLE goes to the current database; other names resolve by SQLite's search order.
    const QStringList words = out.trimmed().split(QLatin1Char(' '));
    if (words.size() > 2 && words[0].toUpper() == QLatin1String("CREATE") && words[1].toUpper() == QLatin1String("TABLE")
        && !words[2].contains(QLatin1Char('.')) && !context.currentDatabase.isEmpty())
        out = QLatin1String("CREATE TABLE \"") + context.currentDatabase + QLatin1String("\".") + out.trimmed().mid(words[0].size() + words[1].size() + 2);
    t.statements = {out};
    return t;
}

} // namespace plat::db::tsql
