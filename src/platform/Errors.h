// Exceptions of the system: every raised failure carries its source location.
#pragma once
#include "qn_export.h"

#include <QString>
#include <exception>
#include <source_location>
#include <string>

namespace plat {

class QN_CORE_EXPORT Error : public std::exception {
public:
    explicit Error(QString message, std::source_location where = std::source_location::current());
    const char *what() const noexcept override { return m_what.c_str(); }
    const QString &message() const noexcept { return m_message; }
    const std::source_location &where() const noexcept { return m_where; }

private:
    QString m_message;
    std::source_location m_where;
    std::string m_what;
};

// A conversion of text to a number or date failed (the platform's EConvertError).
class QN_CORE_EXPORT ConvertError : public Error {
public:
    using Error::Error;
};

// The silent abort: unwinds without a message to the user.
class QN_CORE_EXPORT Abort : public Error {
public:
    explicit Abort(std::source_location where = std::source_location::current());
};

// The text of an exception for a message: an Error's own message (without its
// source location), else what().
QN_CORE_EXPORT QString errorText(const std::exception &e);
// The text of the exception being handled; call it inside a catch block.
QN_CORE_EXPORT QString currentErrorText();

// An operation declared ahead of the step that builds it.
[[noreturn]] QN_CORE_EXPORT void notBuiltYet(
    const QString &operation, std::source_location where = std::source_location::current());

} // namespace plat
