#include "shell/MainWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(MainWindow, IsCaptionedWithTheProgramName)
{
    MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), u"vazedadazoV2"_s);
}
