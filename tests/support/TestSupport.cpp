#include "support/TestSupport.h"

#include "platform/Errors.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QStringList>
#include <sys/stat.h>

QT_BEGIN_NAMESPACE
void PrintTo(const QString &value, std::ostream *os)
{
    *os << '"' << value.toUtf8().constData() << '"';
}

void PrintTo(const QByteArray &value, std::ostream *os)
{
    *os << "QByteArray(" << value.toHex(' ').constData() << ")";
}

void PrintTo(const QVariant &value, std::ostream *os)
{
    QString text;
    QDebug(&text).nospace() << value;
    *os << text.toUtf8().constData();
}

void PrintTo(const QStringList &value, std::ostream *os)
{
    *os << '[' << value.join(QStringLiteral("|")).toUtf8().constData() << ']';
}
QT_END_NAMESPACE

namespace qntest {
QString sourcePath(const QString &relative)
{
    QString root = qEnvironmentVariable("QN_SOURCE_DIR");
    if (root.isEmpty())
        root = QStringLiteral(QN_SOURCE_DIR_FALLBACK);
    return root + u'/' + relative;
}
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
QString fileText(const QString &path)
{
    return QString::fromUtf8(fileBytes(path));
}
int fileMode(const QString &path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}
ScopedUmask::ScopedUmask(int mask) : m_saved(int(::umask(mode_t(mask)))) { }
ScopedUmask::~ScopedUmask()
{
    ::umask(mode_t(m_saved));
}
bool putText(TDataSet &xData, const QString &xField, const QString &xValue)
{
    try {
        xData.fieldByName(xField).setText(xValue);
        return true;
    } catch (const plat::Abort &) {
        return false;
    }
}

} // namespace qntest
