/*
 * Tests the widget side of the platform services: message boxes, screenshots, Qt's translations
 * and the data grid's editing rules. Answers to a modal box are queued with clickLater() before
 * the box is shown, since show() blocks until a button is pressed. Several tests change
 * process-wide state, such as installed services or translators, and put it back so the next test
 * starts from the usual setup. The grid tests bind a small in-memory dataset and drive the view
 * through its model or with simulated mouse and key events.
 */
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
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Clicks the button with the given caption in the next message box shown.
void clickLater(const QString &caption)
{
    // Runs in the message box's own event loop, so it has to be called before show(). The caption
    // must match the button text exactly, accelerator included, as in 否(&N). If nothing matches,
    // no button is clicked and the box stays open.
    QTimer::singleShot(0, [caption] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w))
                for (QAbstractButton *b : box->buttons())
                    if (b->text() == caption)
                        b->click();
    });
}
} // namespace

// Shows the same request twice. The return value is the code of the button clicked, not its
// position or caption.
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
    // Ends in a slash because the screenshot name is appended to it directly, giving the
    // "/SCREENSHOT_" start checked below.
    glb.MyDataPath = dir.path() + u'/';
    TRestReturn ret;
    EXPECT_TRUE(glb.doScreenCap(&window, true, &ret));
    EXPECT_TRUE(ret.result);
    EXPECT_TRUE(ret.Data.startsWith(dir.path() + u"/SCREENSHOT_"));
    EXPECT_FALSE(QFileInfo::exists(ret.Data));
    plat::installUiServices(nullptr);
    // Without an installed service there is nothing to take the picture, so both the call and the
    // result object report failure.
    EXPECT_FALSE(glb.doScreenCap(&window, false, &ret));
    EXPECT_FALSE(ret.result);
}

TEST(QtTranslations, FollowTheInstallationsLanguage)
{
    // Translators belong to the whole application. The guard puts English back even when an
    // assertion leaves the test early.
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
    // The label differs from the field name, so the message text below shows which of the two the
    // user gets to see: 數量, not TH008.
    data.addField(u"TH008"_s, plat::db::FieldType::Float, 0).displayLabel = u"數量"_s;
    data.createDataSet();
    data.append();
    data.post();
    TztDBGrid grid;
    grid.setDataSet(&data);
    grid.setReadOnly(false);
    // The refusal comes back as false from the model, with one recorded message in place of a
    // dialog.
    EXPECT_FALSE(grid.model()->setData(grid.model()->index(0, 0), u"abc"_s, Qt::EditRole));
    ASSERT_EQ(messages->recorded().size(), 1);
    EXPECT_EQ(messages->recorded().first().request.text, u"數量 輸入的值不正確!"_s);
}

// A grid that is not read-only still takes no entry while its dataset's owner closes it
// (a form that browses): no cell editor by double click, the edit key or typing, and no
// lookup; once the owner opens it, both work.
TEST(DataGrid, CellsAndLookupsOnlyWhileTheOwnerLetsControlsEdit)
{
    plat::ScopedHeadlessMessages messages;
    plat::db::Dataset data;
    data.addField(u"TH004"_s, plat::db::FieldType::String, 20);
    data.createDataSet();
    data.append();
    data.fieldByName(u"TH004"_s).setAsString(u"A001"_s);
    data.post();
    bool editing = false;
    // The dataset asks this callback for permission. It captures the local flag by reference, so
    // flipping the flag changes the answer.
    data.autoEdit = [&editing] { return editing; };
    TztDBGrid grid;
    grid.setDataSet(&data);
    grid.setReadOnly(false);
    QStringList lookups;
    // Records the field and the key, so the order of the lookups can be compared as well as their
    // number.
    grid.OnAOpenWinClick = [&lookups](const QString &xField, int xKey) {
        lookups << xField + (xKey == Qt::Key_F3 ? u" F3"_s : u" F2"_s);
    };
    grid.resize(300, 120);
    grid.show();
    QApplication::setActiveWindow(&grid);
    const QModelIndex cell = grid.model()->index(0, 0);
    grid.setCurrentIndex(cell);
    // Tries a double click, typing and both lookup keys in one go. It runs once with editing
    // closed and once with it open, so the two outcomes come from identical input.
    const auto tryEveryWay = [&grid, &cell] {
        const QPoint at = grid.visualRect(cell).center();
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
        // Typing goes to whatever has the focus: the cell editor if the double click opened one,
        // otherwise the grid itself, where a key could open an editor.
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : &grid, u"Z"_s);
        if (grid.editing())
            grid.commitEditor();
        for (const Qt::Key key : { Qt::Key_F2, Qt::Key_F3 })
            QTest::keyClick(&grid, key);
    };
    tryEveryWay();
    EXPECT_FALSE(grid.model()->flags(cell) & Qt::ItemIsEditable);
    EXPECT_EQ(data.fieldByName(u"TH004"_s).asString(), u"A001"_s);
    // The dataset must not even have entered edit state, which an unchanged value alone would not
    // show.
    EXPECT_EQ(data.state(), plat::db::DataSetState::Browse);
    EXPECT_EQ(lookups, QStringList());

    editing = true;
    // The flag is a plain local that nobody watches, so the dataset has to announce that its
    // answer has changed.
    data.notifyAutoEditChanged();
    tryEveryWay();
    EXPECT_TRUE(grid.model()->flags(cell) & Qt::ItemIsEditable);
    // The typed letter replaces the old value A001 instead of being added to it.
    EXPECT_EQ(data.fieldByName(u"TH004"_s).asString(), u"Z"_s);
    EXPECT_EQ(lookups, (QStringList { u"TH004 F2"_s, u"TH004 F3"_s }));
    EXPECT_EQ(messages->recorded().size(), 0);
}
