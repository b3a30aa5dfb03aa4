// Shared helpers of the test executables.
#pragma once
#include <QString>
#include <QVariant>
#include <ostream>

using namespace Qt::StringLiterals;

// Print Qt values in GoogleTest failure messages.
QT_BEGIN_NAMESPACE
void PrintTo(const QString &value, std::ostream *os);
void PrintTo(const QByteArray &value, std::ostream *os);
void PrintTo(const QVariant &value, std::ostream *os);
void PrintTo(const QStringList &value, std::ostream *os);
QT_END_NAMESPACE

namespace qntest {
// Folder of the shared fixtures (tests/fixtures).
QString fixturePath(const QString &name);
} // namespace qntest
