#include "support/TestSupport.h"

#include "platform/Errors.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QStringList>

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
