// Small helpers shared by the sales slip's rule files.
#pragma once
#include "core/DbTypes.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <QVariant>
#include <cmath>

namespace salesslip {

// A value's number; 0 when its trimmed text is no number.
inline double toNumber(const QVariant &xValue)
{
    return plat::strToFloatDef(xValue.toString(), 0);
}

inline bool hasFraction(double xValue)
{
    return xValue != std::trunc(xValue);
}

// A position of a stored query's answer row, trimmed.
inline QString textAt(const QVariantList &xRow, int xPos)
{
    return plat::trim(xRow.value(xPos).toString());
}

// A position taken as a number; a text that is not one raises the conversion error.
inline double numberAt(const QVariantList &xRow, int xPos)
{
    const QString text = textAt(xRow, xPos);
    double n = 0;
    if (!plat::tryStrToFloat(text, n))
        throw plat::ConvertError(
            QStringLiteral("'") + text + QStringLiteral("' is not a valid floating point value"));
    return n;
}

inline bool isEditState(const TDataSet *xData)
{
    return xData && xData->editing();
}

} // namespace salesslip
