// Data types of dataset fields and statement parameters.
#pragma once

namespace plat::db {

enum class FieldType {
    Unknown,
    String,
    WideString,
    FixedChar,
    Memo,
    WideMemo,
    SmallInt,
    Integer,
    LargeInt,
    Boolean,
    Float,
    Currency,
    BCD,
    Date,
    Time,
    DateTime,
    Blob,
    Bytes,
    Guid,
    Variant,
};

} // namespace plat::db
