#include "core/Global.h"
#include "core/NowTexts.h"
#include "platform/Clock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(Global, NowDate10UsesTheDateSymbol)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 1, 5), QTime(9, 0)));
    VADGlb glb{QString()};
    glb.DateSymbol = u"-"_s;
    EXPECT_EQ(glb.NowDate10(), u"2025-01-05"_s);
    glb.DateSymbol = u"/"_s;
    EXPECT_EQ(glb.NowDate10(), u"2025/01/05"_s);
}

TEST(NowTexts, FollowTheClock)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 1, 5), QTime(9, 7, 3, 45)));
    EXPECT_EQ(NowYMD(), u"20250105"_s);
    EXPECT_EQ(NowHM4(), u"0907"_s);
    EXPECT_EQ(NowHM5(), u"09:07"_s);
    EXPECT_EQ(NowHMS6(), u"090703"_s);
    EXPECT_EQ(NowHMS8(), u"09:07:03"_s);
    EXPECT_EQ(NowTimestamp(), u"2025-01-05 09:07:03.045"_s);
}
