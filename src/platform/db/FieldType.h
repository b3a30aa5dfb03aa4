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

// Integer and decimal types (not dates, not booleans).
constexpr bool isNumericType(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return true;
    default:
        return false;
    }
}

} // namespace plat::db
