// The lookup window over OpenWin definitions, and the data grid with its model.
#include "controls/OpenWin.h"
#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/SelectDialogs.h"
#include "data/DataModuleFixture.h"

#include "platform/AppServer.h"
#include "platform/Errors.h"
#include "platform/Ini.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using plat::db::FieldType;
using qntest::DataModuleFixture;

namespace {

// Checks a lookup window driven by definition rows, from reading the definition to the rows it
// hands back, then the data grid and its dataset model alone. The window tests write a definition
// with addWin and run it either through ShowOpenWin, where preset text stands for the user's
// choice, or through a TfrmOpenWin on which Init must succeed before Search fills the grid. The
// global dmMIS points to the fixture's data module from SetUp to TearDown. The grid tests need no
// database: they sort, edit and move a three-row in-memory dataset and check that the grid and the
// dataset's cursor agree.
QVariantList row(std::initializer_list<QVariant> values)
{
    // An expected answer row starts with 2, followed by the two SQLReturn values as text: item A02
    // with IT003 = 3 is { 2, "A02", "3" }, although IT003 is an int column.
    return QVariantList(values);
}

class OpenWinTest : public DataModuleFixture {
protected:
    // The base SetUp runs first because the steps after it use dm, root and messages. The sample
    // data has two items of group F (A01, A02), one of M (B01) and one of D (C01); the expected
    // rows in the tests follow from these.
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        dmMIS = dm.get();
        // The users' layout file is written under this folder, so UserLayoutIsKept reads and
        // writes inside the fixture's own root.
        Glb->MyFavorite = root.path() + u"/fav/"_s;
        dm->ADOConnection1.execute(u"CREATE TABLE TESTITEM (IT001 nvarchar(10) NOT NULL, IT002 nvarchar(20), "
                                   u"IT003 int, IT004 nvarchar(2))"_s);
        dm->ADOConnection1.execute(u"INSERT INTO TESTITEM (IT001,IT002,IT003,IT004) VALUES "
                                   u"('A01','蘋果',5,'F'),('A02','香蕉',3,'F'),('B01','O''Brien',7,'M'),"
                                   u"('C01','茶',2,'D')"_s);
        // Items of one group; a caption with a "," and a hidden column.
        addWin(u"ITEMS"_s, u"W01"_s, u"品號"_s,
            u"SELECT IT001, IT002, IT003 FROM $$TESTITEM\r/*WHERE*/ WHERE IT004=:K1 "_s,
            u"IT001,品號,10,字串\rIT002,品名,20,字串\rIT003,,8,數字"_s,
            u"IT001;品號;;\rIT002,x;品名,名稱;IT002;IT002"_s, u"IT001,IT003"_s);
        // Every item, no parameter; an own "=", an own LIKE with a descending order.
        addWin(u"ITEMS"_s, u"W02"_s, QString(),
            u"SELECT IT001, IT002 FROM $$TESTITEM\r/*WHERE*/ WHERE 1=1 "_s, u"IT001,品號\rIT002,品名"_s,
            u"IT001;品號;;\rIT002;品名;;IT002 =\rIT001;品號LIKE;IT001 DESC;IT001 LIKE"_s, u"IT001"_s);
        // Groups: the condition must go before GROUP BY.
        addWin(u"ITEMS"_s, u"W03"_s, QString(),
            u"SELECT IT004, COUNT(*) AS CNT FROM $$TESTITEM WHERE 1=1\r/*GROUP*/ GROUP BY IT004"_s,
            u"IT004,群組\rCNT,筆數"_s, u"IT004;群組;;"_s, u"IT004,CNT"_s);
        // Some tests compare the complete list of messages, so anything recorded during the setup
        // is dropped here.
        messages->clear();
    }

    void TearDown() override
    {
        // dmMIS is a plain pointer that owns nothing. It is reset before the base class tears
        // down, so it does not outlive the data module it points to.
        dmMIS = nullptr;
        DataModuleFixture::TearDown();
    }

    // Writes one definition of type W. Display and order hold one entry a line, the lines parted
    // by "\r". A display line begins with field and caption, and an empty caption hides the
    // column. An order line is field;caption;ORDER BY;condition, and when the last two are empty
    // the search uses field >= value, sorted by that field. The values are bound, so the quotes
    // and markers in a definition need no escaping.
    void addWin(const QString &main, const QString &item, const QString &title, const QString &select,
        const QString &display, const QString &order, const QString &returns)
    {
        auto text = [](const QString &value) { return plat::db::BoundValue { FieldType::String, 0, value }; };
        dm->SysConnection.execute(
            u"INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,SQLSelect,Display,SQLOrder,"
            u"SQLReturn) VALUES (?,?,'W',?,?,?,?,?)"_s,
            { text(main), text(item), text(title), text(select), text(display), text(order), text(returns) });
    }

    // Codes of the window's rows in grid order.
    static QStringList codes(TfrmOpenWin &window, const QString &field = u"IT001"_s)
    {
        QStringList out;
        const DatasetModel *model = window.grid->datasetModel();
        // The column is found by field name and is the model's own number, so a header section the
        // user has moved does not change what is read.
        const int column = model->columnOf(field);
        for (int r = 0; r < model->rowCount(); ++r)
            out.append(model->index(r, column).data().toString());
        return out;
    }
};

// The preset input is a list of row numbers counted from 1. With one choice allowed, "2,1" gives
// A02 alone, the first number typed and not the first row. Empty input cancels, and "9" matches no
// row because group F has two items; both return false.
TEST_F(OpenWinTest, HeadlessAnswerChoosesRows)
{
    struct Case {
        QString input;
        bool multi;
        bool chosen;
        QVariantList rows;
    };
    const QList<Case> cases {
        { u"2"_s, false, true, { row({ 2, u"A02"_s, u"3"_s }) } },
        { u"1, 2"_s, true, true, { row({ 2, u"A01"_s, u"5"_s }), row({ 2, u"A02"_s, u"3"_s }) } },
        { u"2,1"_s, false, true, { row({ 2, u"A02"_s, u"3"_s }) } },
        { QString(), true, false, {} },
        { u"9"_s, false, false, {} },
    };
    for (const Case &c : cases) {
        messages->clear();
        messages->presetInputs({ c.input });
        // A new list for each case, so its count comes from one call only: one item for each
        // chosen row, showing the first returned value.
        QListWidget list;
        QVariant answer;
        const bool chosen = ShowOpenWin(u"ITEMS"_s, u"W01"_s, u"F"_s, true, &list, false, c.multi, answer);
        EXPECT_EQ(chosen, c.chosen) << "ShowOpenWin(" << c.input.toStdString() << ")";
        // A refused case expects no rows, so rows[0] below must not be reached.
        if (!c.chosen)
            continue;
        EXPECT_EQ(answer.toList(), c.rows) << "ShowOpenWin(" << c.input.toStdString() << ")";
        EXPECT_EQ(list.count(), c.rows.size()) << "ShowOpenWin(" << c.input.toStdString() << ")";
        EXPECT_EQ(list.item(0)->text(), c.rows[0].toList()[1].toString());
    }
    // The window is recorded with its definition and numbered rows (hidden column left out).
    ASSERT_FALSE(messages->recorded().isEmpty());
    // The last record belongs to the "9" case: the window's text is recorded even when nothing
    // gets chosen.
    const plat::MessageRequest &shown = messages->recorded().last().request;
    EXPECT_EQ(shown.caption, u"開窗查詢"_s);
    EXPECT_TRUE(shown.text.startsWith(u"OpenWin ITEMS-W01 品號\r\n#\t品號\t品名\r\n1\tA01\t蘋果\r\n"_s))
        << shown.text.toStdString();
    // 5 is the IT003 value of A01. It would follow a tab if the hidden column were listed.
    EXPECT_FALSE(shown.text.contains(u"\t5"_s));
}

TEST_F(OpenWinTest, ParametersAsValueOrList)
{
    // The parameter for :K1 may be given bare or as a list of one. Both find group M, whose only
    // item is B01 with IT003 = 7.
    for (const QVariant &option : { QVariant(u"M"_s), QVariant(QVariantList { u"M"_s }) }) {
        messages->presetInputs({ u"1"_s });
        QVariant answer;
        EXPECT_TRUE(ShowOpenWin(u"ITEMS"_s, u"W01"_s, option, true, nullptr, false, false, answer));
        EXPECT_EQ(answer.toList(), QVariantList { row({ 2, u"B01"_s, u"7"_s }) });
    }
    // A missing parameter value refuses the statement: nothing to choose.
    messages->clear();
    // A valid choice is preset, so the false result comes from the missing parameter and not from
    // an empty answer.
    messages->presetInputs({ u"1"_s });
    QVariant answer;
    EXPECT_FALSE(ShowOpenWin(u"ITEMS"_s, u"W01"_s, QVariant(), true, nullptr, false, false, answer));
    EXPECT_TRUE(texts().contains(u"PR ERR: Sql 參數不足!"_s)) << texts().join(u'|').toStdString();
}

// A definition that cannot be found gives false and exactly one message, which names the table and
// item asked for.
TEST_F(OpenWinTest, MissingDefinitionIsAMessage)
{
    QVariant answer;
    EXPECT_FALSE(ShowOpenWin(u"ITEMS"_s, u"W99"_s, QVariant(), true, nullptr, false, false, answer));
    EXPECT_EQ(texts(), QStringList { u"XXX 程式錯誤!無此組開窗.ITEMS-W99"_s });
}

TEST_F(OpenWinTest, SystemDatabaseMacros)
{
    for (const QString &macro : { u"##"_s, u"@@"_s }) {
        // Removes the row added by the pass before, so W09 is defined once when the other macro is
        // tried.
        dm->SysConnection.execute(u"DELETE FROM OpenWin WHERE ITEM='W09'"_s);
        addWin(u"SYSTEM"_s, u"W09"_s, QString(),
            u"SELECT ITEM FROM "_s + macro + u"OpenWin\r/*WHERE*/ WHERE TYPE='W' "_s, QString(), QString(),
            u"ITEM"_s);
        messages->clear();
        messages->presetInputs({ u"1,2,3,4"_s });
        QVariant answer;
        ASSERT_TRUE(ShowOpenWin(u"SYSTEM"_s, u"W09"_s, QVariant(), true, nullptr, false, true, answer))
            << "ShowOpenWin(" << macro.toStdString() << ") " << texts().join(u'|').toStdString();
        // The system table holds W01, W02 and W03 from SetUp and W09 from this pass, so the
        // numbers 1 to 4 all have a row to choose.
        EXPECT_EQ(answer.toList().size(), 4) << "ShowOpenWin(" << macro.toStdString() << ")";
    }
    // The server's own @@ functions are not database names.
    addWin(u"SYSTEM"_s, u"W10"_s, QString(), u"SELECT @@ROWCOUNT AS N, ITEM FROM @@OpenWin WHERE 1=1"_s,
        QString(), QString(), QString());
    TfrmOpenWin window;
    ASSERT_TRUE(window.Init(u"SYSTEM"_s, u"W10"_s, QVariant(), false, false, false));
    window.Search();
    // LastSQL is read after Search has built the statement. The @@ before a table name has become
    // ##, while @@ROWCOUNT in the same statement is left as it was.
    EXPECT_TRUE(window.LastSQL().startsWith(u"SELECT @@ROWCOUNT AS N, ITEM FROM ##OpenWin WHERE 1=1"_s))
        << window.LastSQL().toStdString();
}

TEST_F(OpenWinTest, PhrasePickerUsesTheInstalledPhraseWindow)
{
    // The script has to run before the INSERT below, which needs the SYSPHRASE table.
    qntest::runScript(dm->SysConnection, u"schema/system/SYSPHRASE.SQL"_s);
    qntest::runScript(dm->SysConnection, u"seed/system/OpenWin_phrase.SQL"_s);
    dm->SysConnection.execute(
        u"INSERT INTO SYSPHRASE (PS001,PS002) VALUES ('P1',N'品名修改'),('P2',N'數量修改')"_s);
    messages->presetInputs({ u"2"_s });
    QString phrase;
    ASSERT_TRUE(SelectPhrase(phrase)) << texts().join(u'|').toStdString();
    EXPECT_EQ(phrase, u"數量修改"_s);
    messages->presetInputs({ QString() });
    // A marker value: a cancelled pick must leave the caller's string untouched, not empty it.
    phrase = u"unchanged"_s;
    EXPECT_FALSE(SelectPhrase(phrase));
    EXPECT_EQ(phrase, u"unchanged"_s);
}

TEST_F(OpenWinTest, DisplayCaptionsAndHiddenColumn)
{
    TfrmOpenWin window;
    ASSERT_TRUE(window.Init(u"ITEMS"_s, u"W01"_s, u"F"_s, true, false, false));
    ASSERT_TRUE(window.Search());
    const QAbstractItemModel *model = window.grid->model();
    // The SELECT has three columns, but IT003 has an empty caption, so the grid's model offers
    // two.
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), u"品號"_s);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), u"品名"_s);
    // The hidden column is still returned.
    window.grid->setCurrentIndex(model->index(1, 0));
    QVariantList rows;
    ASSERT_TRUE(window.ChosenRows(rows));
    EXPECT_EQ(rows, QVariantList { row({ 2, u"A02"_s, u"3"_s }) });
}

TEST_F(OpenWinTest, SearchBySqlOrderLine)
{
    struct Case {
        int line;
        QString value;
        QStringList codes;
    };
    const QList<Case> cases {
        { 0, QString(), { u"A01"_s, u"A02"_s, u"B01"_s, u"C01"_s } },
        { 0, u"A02"_s, { u"A02"_s, u"B01"_s, u"C01"_s } },
        { 1, u"O'Brien"_s, { u"B01"_s } },
        { 1, u"x' OR 1=1 --"_s, {} },
        { 2, u"A%"_s, { u"A02"_s, u"A01"_s } },
    };
    TfrmOpenWin window;
    ASSERT_TRUE(window.Init(u"ITEMS"_s, u"W02"_s, QVariant(), false, false, false));
    ASSERT_EQ(window.cboOrder->count(), 3);
    EXPECT_EQ(window.cboOrder->itemText(2), u"品號LIKE"_s);
    for (const Case &c : cases) {
        window.cboOrder->setCurrentIndex(c.line);
        window.edValue->setText(c.value);
        EXPECT_TRUE(window.Search()) << "Search(" << c.value.toStdString() << ")";
        EXPECT_EQ(codes(window), c.codes) << "Search(" << c.value.toStdString() << ")";
        // The typed value must reach the server as a parameter and not as part of the statement.
        // An empty value is left out of the check because any string contains it.
        if (!c.value.isEmpty()) {
            EXPECT_FALSE(window.LastSQL().contains(c.value)) << window.LastSQL().toStdString();
        }
    }
    // A caption is read up to a ",".
    TfrmOpenWin other;
    ASSERT_TRUE(other.Init(u"ITEMS"_s, u"W01"_s, u"F"_s, false, false, false));
    EXPECT_EQ(other.cboOrder->itemText(1), u"品名"_s);
}

TEST_F(OpenWinTest, ChosenSearchLineMovesItsColumnFirst)
{
    TfrmOpenWin window;
    ASSERT_TRUE(window.Init(u"ITEMS"_s, u"W02"_s, QVariant(), true, false, false));
    ASSERT_TRUE(window.Search());
    const DatasetModel *model = window.grid->datasetModel();
    const QHeaderView *header = window.grid->horizontalHeader();
    EXPECT_EQ(header->visualIndex(model->columnOf(u"IT001"_s)), 0);
    window.cboOrder->setCurrentIndex(1);
    // setCurrentIndex from code does not emit activated, which Qt sends only for a user's choice,
    // so the test emits it. The header and LastSQL then change with no call to Search here.
    Q_EMIT window.cboOrder->activated(1);
    EXPECT_EQ(header->visualIndex(model->columnOf(u"IT002"_s)), 0);
    EXPECT_EQ(header->visualIndex(model->columnOf(u"IT001"_s)), 1);
    EXPECT_TRUE(window.LastSQL().endsWith(u"ORDER BY IT002"_s)) << window.LastSQL().toStdString();
}

TEST_F(OpenWinTest, GroupConditionGoesAtItsMarker)
{
    TfrmOpenWin window;
    ASSERT_TRUE(window.Init(u"ITEMS"_s, u"W03"_s, QVariant(), true, false, false));
    window.edValue->setText(u"E"_s);
    ASSERT_TRUE(window.Search()) << texts().join(u'|').toStdString();
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ(codes(window, u"IT004"_s), (QStringList { u"F"_s, u"M"_s }));
    EXPECT_EQ(codes(window, u"CNT"_s), (QStringList { u"2"_s, u"1"_s }));
}

TEST_F(OpenWinTest, UserLayoutIsKept)
{
    {
        TfrmOpenWin window;
        ASSERT_TRUE(window.Init(u"ITEMS"_s, u"W02"_s, QVariant(), true, false, false));
        ASSERT_TRUE(window.Search());
        QHeaderView *header = window.grid->horizontalHeader();
        // Moves IT002 in front of IT001. setColumnWidth takes the model's column, not the place on
        // screen, so column 0 below is still IT001.
        header->moveSection(1, 0);
        window.grid->setColumnWidth(0, 150);
        window.reject();
    }
    const QString file = Glb->MyFavorite + u"開窗設定.TXT"_s;
    // An entry is position;width, counted from 0: IT001 now stands second and is 150 wide, hence
    // "1;150". The section name joins table and item with "_".
    EXPECT_EQ(plat::ini::readString(file, u"ITEMS_W02"_s, u"IT001"_s, QString()), u"1;150"_s);
    // Only the position is compared, since the test never sets a width for IT002.
    EXPECT_EQ(plat::ini::readString(file, u"ITEMS_W02"_s, u"IT002"_s, QString()).section(u';', 0, 0), u"0"_s);

    TfrmOpenWin again;
    ASSERT_TRUE(again.Init(u"ITEMS"_s, u"W02"_s, QVariant(), true, false, false));
    ASSERT_TRUE(again.Search());
    const DatasetModel *model = again.grid->datasetModel();
    const int code = model->columnOf(u"IT001"_s);
    EXPECT_EQ(again.grid->horizontalHeader()->visualIndex(code), 1);
    EXPECT_EQ(again.grid->columnWidth(code), 150);
    // A new search keeps it too.
    again.edValue->setText(u"B"_s);
    ASSERT_TRUE(again.Search());
    EXPECT_EQ(again.grid->horizontalHeader()->visualIndex(code), 1);
}

TEST_F(OpenWinTest, ThroughTheApplicationServer)
{
    QVariant answer;
    // Empty table and item names return false without a message; the check on texts() further down
    // finds only the one from the next call.
    EXPECT_FALSE(ShowTierWin(QString(), QString(), QVariant(), nullptr, false, answer));
    // No server configured: a message, no window.
    EXPECT_FALSE(ShowTierWin(u"ITEMS"_s, u"W01"_s, u"F"_s, nullptr, false, answer));
    EXPECT_EQ(texts(), QStringList { u"錯誤:BaseD.DoSocketConnect _AppServer 未設定!"_s });
    messages->clear();

    // The server runs inside the test process, so the same definition and data answer, and the
    // result equals that of the direct call.
    Glb->ZTAppServer = plat::inProcessAppServerName();
    messages->presetInputs({ u"2"_s });
    QListWidget list;
    ASSERT_TRUE(ShowOpenWin(u"ITEMS"_s, u"W01"_s, u"F"_s, true, &list, true, false, answer))
        << texts().join(u'|').toStdString();
    EXPECT_EQ(answer.toList(), QVariantList { row({ 2, u"A02"_s, u"3"_s }) });
    EXPECT_EQ(list.item(0)->text(), u"A02"_s);
    // The connection made for the lookup is not left open when the call returns.
    EXPECT_FALSE(dm->MIDAS.connected());
}

// On screen: the real window, its rows chosen with the mouse's selection, OK or Esc.
class OnScreen : public plat::HeadlessMessageService {
public:
    // Reporting a user at the screen makes ShowOpenWin open its real window instead of taking a
    // preset answer.
    bool interactive() const override { return true; }
};

TEST_F(OpenWinTest, OnScreenChoiceAndCancel)
{
    plat::installMessageService(std::make_shared<OnScreen>());
    struct Case {
        bool ok;
        bool chosen;
        QVariantList rows;
    };
    const QList<Case> cases {
        { true, true, { row({ 2, u"A01"_s, u"5"_s }), row({ 2, u"A02"_s, u"3"_s }) } },
        { false, false, {} },
    };
    for (const Case &c : cases) {
        // ShowOpenWin does not return until its window closes, so the clicks are queued beforehand
        // and run in the window's own event loop. Capturing c by reference holds because the
        // loop's case outlives that call.
        QTimer::singleShot(0, [&c] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *window = qobject_cast<TfrmOpenWin *>(w); window && window->isVisible()) {
                    window->grid->selectAll();
                    if (c.ok) {
                        window->btnOK->click();
                    } else {
                        // Esc goes to the search box, where a user would be typing, and must still
                        // cancel the window.
                        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                        QApplication::sendEvent(window->edValue, &esc);
                    }
                }
        });
        QVariant answer;
        EXPECT_EQ(ShowOpenWin(u"ITEMS"_s, u"W01"_s, u"F"_s, true, nullptr, false, true, answer), c.chosen)
            << "ShowOpenWin(ok=" << c.ok << ")";
        // After a cancel the answer is still an invalid QVariant, whose toList() is empty, so it
        // equals the empty expected list.
        EXPECT_EQ(answer.toList(), c.rows) << "ShowOpenWin(ok=" << c.ok << ")";
    }
}

// Checks only that Init and Search succeed; the saved picture is for looking at and is not
// compared with anything.
TEST_F(OpenWinTest, Screenshot)
{
    TfrmOpenWin window;
    ASSERT_TRUE(window.Init(u"ITEMS"_s, u"W01"_s, u"F"_s, true, true, false));
    ASSERT_TRUE(window.Search());
    window.show();
    window.grab().save(u"/tmp/openwin.png"_s);
}

// ----- the grid and its model over an in-memory dataset

class GridTest : public ::testing::Test {
protected:
    // The three fields differ on purpose: CODE is plain with a caption, NAME is required and KIND
    // is read-only, which the title colours and the edit checks depend on. The rows go in as B, C,
    // A, so sorting has a visible effect.
    void SetUp() override
    {
        ds.addField(u"CODE"_s, FieldType::String, 4).displayLabel = u"代號"_s;
        ds.addField(u"NAME"_s, FieldType::String, 20).required = true;
        ds.addField(u"KIND"_s, FieldType::String, 1).readOnly = true;
        ds.createDataSet();
        for (const auto &[code, name] :
            { std::pair { u"B"_s, u"乙"_s }, { u"C"_s, u"丙"_s }, { u"A"_s, u"甲"_s } }) {
            ds.append();
            ds.fieldByName(u"CODE"_s).setAsString(code);
            ds.fieldByName(u"NAME"_s).setAsString(name);
            ds.post();
        }
        ds.first();
        grid.setDataSet(&ds);
        grid.setReadOnly(false);
    }
    QString cell(int r, int c) { return grid.model()->index(r, c).data().toString(); }

    // Members are destroyed in reverse order: the grid goes before the dataset it shows, and the
    // message service goes last.
    plat::ScopedHeadlessMessages messages;
    plat::db::Dataset ds;
    TztDBGrid grid;
};

TEST_F(GridTest, DoSortAndTitleColors)
{
    grid.DoSort(u"CODE"_s);
    EXPECT_EQ(cell(0, 0) + cell(1, 0) + cell(2, 0), u"ABC"_s);
    // After the sort, the dataset's cursor and the grid's current row must still name the same
    // record.
    EXPECT_EQ(ds.fieldByName(u"CODE"_s).asString(),
        grid.model()->index(grid.currentIndex().row(), 0).data().toString());

    const QAbstractItemModel *model = grid.model();
    EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::BackgroundRole).isValid());
    // The colours appear only once this is called: a required field gets pale yellow, a read-only
    // one grey, and a plain one keeps the default.
    grid.GridTitleColor();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), u"代號"_s);
    EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::BackgroundRole).isValid());
    EXPECT_EQ(
        model->headerData(1, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0xE1));
    EXPECT_EQ(
        model->headerData(2, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(0xC0, 0xC0, 0xC0));
    grid.resize(360, 140);
    grid.show();
    grid.grab().save(u"/tmp/dbgrid.png"_s);
}

// The handler receives the field of the current cell and the key pressed: column 1 with F2 gives
// NAME, and column 0 with F3 gives CODE.
TEST_F(GridTest, FunctionKeysRunTheLookupOfTheCurrentCell)
{
    QStringList looked;
    grid.setCurrentIndex(grid.model()->index(1, 1));
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    grid.OnAOpenWinClick = [&](const QString &xField, int xKey) {
        looked << xField + (xKey == Qt::Key_F3 ? u" F3"_s : u" F2"_s);
    };
    QApplication::sendEvent(&grid, &f2);
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    grid.setCurrentIndex(grid.model()->index(0, 0));
    QApplication::sendEvent(&grid, &f3);
    EXPECT_EQ(looked, (QStringList { u"NAME F2"_s, u"CODE F3"_s }));
}

TEST_F(GridTest, CurrentRowFollowsTheCursorAndBack)
{
    ds.last();
    EXPECT_EQ(grid.currentIndex().row(), 2);
    grid.setCurrentIndex(grid.model()->index(1, 0));
    // recNo counts from 1 and grid rows from 0, so row 1 is record 2.
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(ds.fieldByName(u"CODE"_s).asString(), u"C"_s);
}

TEST_F(GridTest, EditsGoThroughTheFieldsValidators)
{
    // An exception thrown by a validator must not leave setData: the model turns it into a
    // message, returns false, and the field keeps its old value C.
    ds.fieldByName(u"CODE"_s).onValidate = [](plat::db::Field &field) {
        if (field.asString() == u"X")
            throw plat::Error(u"代號不可為 X"_s);
    };
    QAbstractItemModel *model = grid.model();
    EXPECT_FALSE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(model->index(0, 2), u"Z"_s));

    EXPECT_FALSE(model->setData(model->index(1, 0), u"X"_s));
    // One message in total, so the refused write to the read-only column above gave none.
    ASSERT_EQ(messages->recorded().size(), 1);
    EXPECT_EQ(messages->recorded()[0].request.text, u"代號不可為 X"_s);
    EXPECT_EQ(ds.fieldByName(u"CODE"_s).asString(), u"C"_s);

    EXPECT_TRUE(model->setData(model->index(1, 0), u"D"_s));
    // An accepted edit stays pending in the dataset, yet the cell already shows it. Moving to
    // another row is what posts it.
    EXPECT_EQ(ds.state(), plat::db::DataSetState::Edit);
    EXPECT_EQ(cell(1, 0), u"D"_s);
    // Moving on posts the edit.
    EXPECT_TRUE(grid.datasetModel()->moveTo(0));
    EXPECT_EQ(ds.state(), plat::db::DataSetState::Browse);
    EXPECT_EQ(cell(1, 0), u"D"_s);
    EXPECT_EQ(cell(0, 0), u"B"_s);
}

TEST_F(GridTest, InsertShowsTheNewRowUntilCancelled)
{
    ds.setRecNo(2);
    // The new record goes in before the current one: at record 2 it takes grid row 1 and pushes C
    // down to row 2. It is shown while still unposted, and cancel brings back B, C, A.
    ds.insert();
    ASSERT_EQ(grid.model()->rowCount(), 4);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(cell(1, 0), QString());
    EXPECT_EQ(cell(2, 0), u"C"_s);
    ds.fieldByName(u"CODE"_s).setAsString(u"N"_s);
    EXPECT_EQ(cell(1, 0), u"N"_s);
    ds.cancel();
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(cell(0, 0) + cell(1, 0) + cell(2, 0), u"BCA"_s);
}

TEST(GridModel, ADatasetDestroyedBeforeItsGridLeavesTheGridEmpty)
{
    // The grid is declared outside the block so that the dataset is destroyed first, the reverse
    // of the order in GridTest.
    TztDBGrid grid;
    {
        plat::db::Dataset ds;
        ds.addField(u"CODE"_s, FieldType::String, 4);
        ds.createDataSet();
        ds.append();
        ds.fieldByName(u"CODE"_s).setAsString(u"A"_s);
        ds.post();
        grid.setDataSet(&ds);
        ASSERT_EQ(grid.model()->rowCount(), 1);
    }
    // A form frees its datasets before its widgets: the grid must not read them.
    EXPECT_EQ(grid.datasetModel()->dataSet(), nullptr);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(grid.model()->columnCount(), 0);
}

} // namespace
