// A program library for the plug-in route's tests: it answers with what it was given.
#include <QString>
#include <QVariant>

using namespace Qt::StringLiterals;

extern "C" __attribute__((visibility("default"))) void QNMdiDoIt(
    const QString *prId, const QVariant *context, QVariant *callWork, QVariant *result)
{
    QVariantList values = callWork->toList();
    const QVariantList login = context->toList();
    values[8]
        = u"ran "_s + *prId + u" for "_s + login.value(0).toString() + u" on "_s + login.value(1).toString();
    *callWork = values;
    *result = login.value(5);
}
