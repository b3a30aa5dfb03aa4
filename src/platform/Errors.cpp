/*
 * Builds the texts of exceptions, with the source place in what() and without it in message().
 */
#include "platform/Errors.h"

namespace plat {

Error::Error(QString message, std::source_location where) : m_message(std::move(message)), m_where(where)
{
    // Stored because what() returns a pointer into it; "Disk full" becomes "Disk full [a.cpp:12]".
    m_what = m_message.toStdString() + " [" + where.file_name() + ":" + std::to_string(where.line()) + "]";
}

Abort::Abort(std::source_location where) : Error(QStringLiteral("Operation aborted"), where) { }

QString errorText(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const Error *>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

QString currentErrorText()
{
    try {
        // Rethrows to learn the type; with no exception in flight this ends the program.
        throw;
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QString();
    }
}

void notBuiltYet(const QString &operation, std::source_location where)
{
    throw Error(operation + u": not built yet", where);
}

} // namespace plat
