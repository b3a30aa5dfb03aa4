// Small helpers shared by the cashier form's source files.
#pragma once
#include "core/DbTypes.h"

namespace poszi01 {

inline bool editing(const TDataSet &xSet)
{
    return xSet.state() == plat::db::DataSetState::Edit || xSet.state() == plat::db::DataSetState::Insert;
}

} // namespace poszi01
