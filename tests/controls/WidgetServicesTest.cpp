#include "controls/WidgetServices.h"
#include "controls/DBGrid.h"
#include "core/Global.h"
#include "core/RestReturn.h"
#include "platform/MessageService.h"
#include "platform/db/Dataset.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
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

TEST(QtTranslations, FollowTheInstallationsLanguage)
{
    const auto restore = qScopeGuard([] { InstallQtTranslations(2); });
    // Traditional Chinese: Qt's own print preview and buttons; English: Qt's own texts.
    ASSERT_TRUE(InstallQtTranslations(1)) << "qt6-translations-l10n not installed";
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), u"列印預覽"_s);
    ASSERT_TRUE(InstallQtTranslations(2));
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), u"Print Preview"_s);
}

TEST(TypedValues, ANumberColumnRefusesTextInTheInstallationsLanguage)
{
    plat::ScopedHeadlessMessages messages;
    plat::db::Dataset data;
    data.addField(u"TH008"_s, plat::db::FieldType::Float, 0).displayLabel = u"數量"_s;
    data.createDataSet();
    data.append();
    data.post();
    TztDBGrid grid;
    grid.setDataSet(&data);
    grid.setReadOnly(false);
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(0, 0), u"abc"_s, Qt::EditRole));
    ASSERT_EQ(messages->recorded().size(), 1);
    EXPECT_EQ(messages->recorded().first().request.text, u"數量 輸入的值不正確!"_s);
}
