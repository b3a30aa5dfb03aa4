// The data-layer types under the names the system's code uses for them.
#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

using TADOConnection = plat::db::Connection;
using TADOQuery = plat::db::Query;
using TDataSet = plat::db::Dataset;
using TField = plat::db::Field;
using TParameter = plat::db::Parameter;
using TFieldType = plat::db::FieldType;

enum TConfirmAction { daCancelNoUse, daNoUse, daCancelConfirm, daConfirm, daNone };
enum TValueType { vt_String, vt_Number, vt_Date, vt_YYMM, vt_Year, vt_PS, vt_Time, vt_Integer };
