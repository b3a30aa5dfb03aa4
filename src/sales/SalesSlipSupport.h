// Small helpers shared by the sales slip's rule files.
#pragma once
#include "core/DbTypes.h"
#include "platform/DelphiText.h"

#include <QVariant>
#include <cmath>

namespace salesslip {

// A value's number; 0 when its trimmed text is no number.
inline double toNumber(const QVariant &xValue)
{
    bool ok = false;
    const double n = plat::trim(xValue.toString()).toDouble(&ok);
    return ok ? n : 0;
}

inline bool hasFraction(double xValue)
{
    return xValue != std::trunc(xValue);
}

inline bool isEditState(const TDataSet *xData)
{
    return xData
        && (xData->state() == plat::db::DataSetState::Edit
            || xData->state() == plat::db::DataSetState::Insert);
}

} // namespace salesslip
