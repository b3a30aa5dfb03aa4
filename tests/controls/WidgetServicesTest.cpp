#include "controls/WidgetServices.h"
#include "core/Global.h"
#include "core/RestReturn.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Clicks the button with the given caption in the next message box shown.
void clickLater(const QString &caption)
{
    QTimer::singleShot(0, [caption] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w))
                for (QAbstractButton *b : box->buttons())
                    if (b->text() == caption)
                        b->click();
    });
}
} // namespace

TEST(DialogMessageService, ReturnsTheButtonPressed)
{
    DialogMessageService service;
    plat::MessageRequest request;
    request.type = plat::DialogType::Warning;
    request.text = u"確定刪除?"_s;
    request.buttons = { plat::mrYes, plat::mrNo, plat::mrCancel };
    clickLater(u"否(&N)"_s);
    EXPECT_EQ(service.show(request), plat::mrNo);
    clickLater(u"取消"_s);
    EXPECT_EQ(service.show(request), plat::mrCancel);
}

TEST(WidgetUiServices, ScreenCaptureOfAWindow)
{
    WidgetUiServices ui;
    QWidget window;
    window.resize(200, 100);
    window.show();
    QTemporaryDir dir;
    const QString file = dir.path() + u"/a.jpg";
    EXPECT_TRUE(ui.saveScreenshot(&window, file, 60));
    EXPECT_GT(QFileInfo(file).size(), 0);

    // Through the global context: a tiny picture counts as a blank screen and
    // is deleted, its path still reported.
    plat::installUiServices(std::make_shared<WidgetUiServices>());
    VADGlb glb { QString() };
    glb.MyDataPath = dir.path() + u'/';
    TRestReturn ret;
    EXPECT_TRUE(glb.doScreenCap(&window, true, &ret));
    EXPECT_TRUE(ret.result);
    EXPECT_TRUE(ret.Data.startsWith(dir.path() + u"/SCREENSHOT_"));
    EXPECT_FALSE(QFileInfo::exists(ret.Data));
    plat::installUiServices(nullptr);
    EXPECT_FALSE(glb.doScreenCap(&window, false, &ret));
    EXPECT_FALSE(ret.result);
}
