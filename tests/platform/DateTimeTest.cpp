/*
 * Checks the conversion between Qt dates and day counts from 30 December 1899, with the time as
 * the fraction, and a clock that can be fixed for a scope.
 */
#include "platform/DateTime.h"
#include "platform/Clock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(DateTime, DaysSinceTheEpoch)
{
    EXPECT_DOUBLE_EQ(toTDateTime(QDate(1899, 12, 30)), 0.0);
    EXPECT_DOUBLE_EQ(toTDateTime(QDate(1900, 1, 1)), 2.0);
    EXPECT_DOUBLE_EQ(toTDateTime(QDate(2025, 1, 31)), 45688.0);
    EXPECT_DOUBLE_EQ(toTDateTime(QDateTime(QDate(2025, 1, 31), QTime(18, 0))), 45688.75);
    EXPECT_EQ(fromTDateTime(45688.75), QDateTime(QDate(2025, 1, 31), QTime(18, 0)));
    // The fraction counts forward even before the epoch: day -1, then a quarter day, 6:00.
    EXPECT_EQ(fromTDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_FALSE(dateFromTDateTime(1e9).isValid());
}

TEST(Clock, FixedClockIsSeenEverywhereAndRestored)
{
    const QDateTime at(QDate(2025, 3, 1), QTime(8, 30));
    {
        ScopedFixedClock fixed(at);
        EXPECT_EQ(now(), at);
        fixed.clock().advanceMSecs(1500);
        EXPECT_EQ(now(), at.addMSecs(1500));
        EXPECT_EQ(today(), QDate(2025, 3, 1));
    }
    // Leaving the scope brings the running clock back.
    EXPECT_NE(now().date(), QDate(2025, 3, 1));
}
