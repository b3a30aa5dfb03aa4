#include "controls/OpenWin.h"

bool ShowOpenWin(const QString &, const QString &, const QVariant &, bool, QListWidget *, bool, bool, QVariant &)
{
    return false;
}

bool ShowTierWin(const QString &, const QString &, const QVariant &, QListWidget *, bool, QVariant &)
{
    return false;
}
