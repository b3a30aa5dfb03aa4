// The JSON form of job options: an array of objects with name, caption, ps,
// kind, type and data (the value), one per condition.
#pragma once
#include "qn_export.h"

#include <QList>
#include <QString>

struct QN_CORE_EXPORT JobJsonItem {
    QString name, caption, ps, kind, type, data;
};

// The items of the array; a text that is no JSON array, or an item without a
// name usable as an XML element name, raises plat::Error.
QN_CORE_EXPORT QList<JobJsonItem> ParseJobJson(const QString &xText);
