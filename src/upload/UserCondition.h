// A condition the user types into a job (its "自訂SQL條件"), taken as one
// Boolean expression over the columns of the job's table: comparisons, LIKE,
// IN and BETWEEN lists of values, IS NULL, NOT, AND and OR, arithmetic and a
// few scalar functions over columns and literals. A statement separator, a
// comment, a subquery, a parameter marker or a name that is not a column is
// refused, so the text cannot change what the job's statement does.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QStringList>

// A leading "AND" is dropped; xWhere gets " AND (" + the expression + ")", or
// nothing for an empty text. False with the reason of the refusal in xReason.
// xColumns: the table's columns, which may also be written with the alias xAlias.
QN_CORE_EXPORT bool UserCondition(const QString &xText, const QStringList &xColumns, const QString &xAlias,
    QString &xWhere, QString &xReason);
