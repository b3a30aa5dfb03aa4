/*
 * Swaps a tagged line of an SQL statement for a new condition; lines are split and joined at CRLF,
 * so a lone LF does not end one.
 */
#include "registers/forms/RegisterControls.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "controls/ZtControls.h"
#include "core/TextUtils.h"

#include <QFormLayout>

using namespace Qt::StringLiterals;

namespace registerforms {

QString replaceMarker(const QString &sql, const QString &tag, const QString &text)
{
    QStringList lines = sql.split(u"\r\n"_s);
    ReplaceTaggedLine(lines, tag, text, true);
    return lines.join(u"\r\n"_s);
}

} // namespace registerforms
