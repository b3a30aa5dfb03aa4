// A desktop shell that records the addresses it is asked to open instead of
// opening them.
#pragma once
#include "platform/Process.h"

#include <QStringList>

namespace qntest {

class OpenedAddresses : public plat::ShellService {
public:
    bool open(const QString &target, const QStringList &, QString &) override
    {
        opened << target;
        return true;
    }
    bool openAndWait(const QString &target, const QStringList &a, QString &e) override
    {
        return open(target, a, e);
    }
    bool showProperties(const QString &, QString &) override { return false; }
    bool showOnScreenKeyboard(QString &) override { return false; }
    QStringList opened;
};

} // namespace qntest
