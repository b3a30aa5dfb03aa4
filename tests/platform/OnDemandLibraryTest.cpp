// Libraries opened on first use: a found function, and the failures a
// feature reports instead of the program failing to start.
#include "platform/OnDemandLibrary.h"

#include <gtest/gtest.h>

namespace {

TEST(OnDemandLibrary, BindsFunctionsAndNamesWhatIsMissing)
{
    plat::OnDemandLibrary zlib("libz.so.1");
    const char *(*version)() = nullptr;
    ASSERT_TRUE(zlib.bind(version, "zlibVersion")) << zlib.error().toStdString();
    EXPECT_STRNE(version(), "");
    EXPECT_TRUE(zlib.error().isEmpty());

    void (*none)() = nullptr;
    EXPECT_FALSE(zlib.bind(none, "qnNoSuchFunction"));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(zlib.error().toStdString(), "libz.so.1: no qnNoSuchFunction");

    plat::OnDemandLibrary missing("libqnNoSuchLibrary.so.9");
    EXPECT_FALSE(missing.bind(version, "zlibVersion"));
    EXPECT_EQ(version, nullptr);
    EXPECT_TRUE(missing.error().contains(QStringLiteral("libqnNoSuchLibrary.so.9")))
        << missing.error().toStdString();
}

} // namespace
