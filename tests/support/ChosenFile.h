// The user's file choice, answered with the file a test sets.
#pragma once
#include "platform/UiServices.h"

#include <QString>

namespace qntest {

class ChosenFile : public plat::UiServices {
public:
    QString chooseOpenFile(const QString &, const QString &, const QString &) override { return file; }
    QString file;
};

} // namespace qntest
