#include "platform/Errors.h"

namespace plat {

Error::Error(QString message, std::source_location where)
    : m_message(std::move(message)), m_where(where)
{
    m_what = m_message.toStdString() + " [" + where.file_name() + ":" + std::to_string(where.line()) + "]";
}

Abort::Abort(std::source_location where) : Error(QStringLiteral("Operation aborted"), where) {}

void notBuiltYet(const QString &operation, std::source_location where)
{
    throw Error(operation + u": not built yet", where);
}

} // namespace plat
