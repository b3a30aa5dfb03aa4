// The batches of a T-SQL script, each ended by a line "GO" (as the server's tools
// read a script; the server itself never sees "GO").
#pragma once
#include "qn_export.h"

#include <QString>
#include <QStringList>

namespace plat::db {

// True for a line that ends a batch: "GO" in any case, blanks around it.
QN_CORE_EXPORT bool isBatchEnd(const QString &line);
// The batches of the lines, the lines of each joined by the separator. A batch ends at
// its "GO" line, which belongs to no batch; the lines after the last one are not run.
QN_CORE_EXPORT QStringList splitScriptBatches(const QStringList &lines, const QString &separator);
// The same over a script's text, cut into lines and joined again at line feeds.
QN_CORE_EXPORT QStringList splitScriptBatches(const QString &script);

} // namespace plat::db
