#include "core/Global.h"

#include "platform/Clock.h"
#include "platform/DelphiFormat.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
VADGlb defaultGlb;
}

VADGlb *Glb = &defaultGlb;

VADGlb::VADGlb()
{
    if (QCoreApplication::instance()) {
        const QFileInfo exe(QCoreApplication::applicationFilePath());
        ExePath = exe.absolutePath() + u'/';
        ExeFile = exe.fileName().toUpper();
    }
}

QString VADGlb::NowDate10() const
{
    const QString sep = DateSymbol.left(1);
    const QDate d = plat::today();
    return plat::formatZeroPad(d.year(), 4) + sep + plat::formatZeroPad(d.month(), 2) + sep
           + plat::formatZeroPad(d.day(), 2);
}
