#include "core/Global.h"

#include "core/RestReturn.h"

#include "platform/Clock.h"
#include "platform/DelphiFormat.h"
#include "platform/Errors.h"

#include <QCoreApplication>

VADGlb *Glb = nullptr;
TPos PosSet;

namespace {
// The context in place until the program entry creates its own.
struct DefaultGlb {
    DefaultGlb() : glb(QString()) { Glb = &glb; }
    VADGlb glb;
} defaultGlb;
} // namespace

VADGlb::VADGlb() : VADGlb(QCoreApplication::applicationFilePath()) {}

VADGlb::VADGlb(const QString &programFile)
{
    init(programFile);
}

VADGlb::~VADGlb() = default;

void VADGlb::init(const QString &programFile)
{
    m_programFile = programFile;
    defaultLockCustom = QStringLiteral("HUX,KWF,");
    useSysUdl = true;
}

bool VADGlb::GetGlb()
{
    plat::notBuiltYet(QStringLiteral("VADGlb::GetGlb"));
}

bool VADGlb::SetGlb()
{
    plat::notBuiltYet(QStringLiteral("VADGlb::SetGlb"));
}

bool VADGlb::doScreenCap(QObject *, bool, TRestReturn *)
{
    plat::notBuiltYet(QStringLiteral("VADGlb::doScreenCap"));
}

bool VADGlb::httpGet(const QString &, const QString &, QString &, int)
{
    plat::notBuiltYet(QStringLiteral("VADGlb::httpGet"));
}

QString VADGlb::apiGetConnectionString(bool)
{
    plat::notBuiltYet(QStringLiteral("VADGlb::apiGetConnectionString"));
}

QString VADGlb::changeApplicationName(const QString &)
{
    plat::notBuiltYet(QStringLiteral("VADGlb::changeApplicationName"));
}

double VADGlb::getOsVersion()
{
    plat::notBuiltYet(QStringLiteral("VADGlb::getOsVersion"));
}

QString VADGlb::NowDate10() const
{
    const QString sep = DateSymbol.left(1);
    const QDate d = plat::today();
    return plat::formatZeroPad(d.year(), 4) + sep + plat::formatZeroPad(d.month(), 2) + sep
           + plat::formatZeroPad(d.day(), 2);
}

QString VADGlb::getFireDACconnectionString() const
{
    return u"DriverID=MSSQL;Server=" + SQLServer + u";Database=" + DBName + u";User_Name=sa;Password="
           + SQLPassword + u";LoginTimeout=10";
}
