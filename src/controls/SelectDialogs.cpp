#include "controls/SelectDialogs.h"

bool SelectDate(const QString &, QString &)
{
    return false;
}

bool SelectPhrase(QString &)
{
    return false;
}
