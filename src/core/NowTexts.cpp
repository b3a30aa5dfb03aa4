/*
 * Formats the current time of plat::now() as fixed-width texts; each call reads the clock anew, so
 * a date and a time from two calls can straddle midnight.
 */
#include "core/NowTexts.h"

#include "platform/Clock.h"

QString NowYMD()
{
    return plat::now().toString(QStringLiteral("yyyyMMdd"));
}

QString NowHM4()
{
    return plat::now().toString(QStringLiteral("HHmm"));
}

QString NowHM5()
{
    return plat::now().toString(QStringLiteral("HH:mm"));
}

QString NowHMS6()
{
    return plat::now().toString(QStringLiteral("HHmmss"));
}

QString NowHMS8()
{
    return plat::now().toString(QStringLiteral("HH:mm:ss"));
}

QString NowTimestamp()
{
    return plat::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}
