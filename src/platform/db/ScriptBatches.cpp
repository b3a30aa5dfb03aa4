/*
 * Cuts a script into batches in one pass over its lines, gathering them until a GO line closes the
 * batch.
 */
#include "platform/db/ScriptBatches.h"

namespace plat::db {

bool isBatchEnd(const QString &line)
{
    return line.trimmed().compare(u"GO", Qt::CaseInsensitive) == 0;
}

QStringList splitScriptBatches(const QStringList &lines, const QString &separator)
{
    QStringList batches;
    QStringList batch;
    for (const QString &line : lines) {
        if (isBatchEnd(line)) {
            batches.append(batch.join(separator));
            batch.clear();
        } else {
            batch.append(line);
        }
    }
    // Lines still gathered here are dropped: A, GO, B gives the one batch A.
    return batches;
}

QStringList splitScriptBatches(const QString &script)
{
    return splitScriptBatches(script.split(u'\n'), QStringLiteral("\n"));
}

} // namespace plat::db
