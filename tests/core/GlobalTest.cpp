#include "core/Global.h"
#include "platform/Clock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(Global, NowDate10UsesTheDateSymbol)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 1, 5), QTime(9, 0)));
    VADGlb glb;
    glb.DateSymbol = u"-"_s;
    EXPECT_EQ(glb.NowDate10(), u"2025-01-05"_s);
    glb.DateSymbol = u"/"_s;
    EXPECT_EQ(glb.NowDate10(), u"2025/01/05"_s);
}
