// Dates typed into a masked date field, key by key, as the user's date kind
// shows them: with the separators or with the digits alone; a date that does
// not exist, or letters, are refused and the stored date is shown again. A
// field that a form gives only the date or year-month mask is read and written
// the same way.
#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/EditControls.h"
#include "core/DateFields.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "platform/DateTime.h"
#include "platform/MessageService.h"
#include "platform/db/Dataset.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString refused = u"日期格式輸入錯誤"_s;

// A record with one date column (a "YYYYMMDD" text or a date) bound as a date
// of the current kind, an edit on it and a second edit to Tab to.
struct DateBench {
    explicit DateBench(plat::db::FieldType xType)
    {
        data.addField(u"D"_s, xType, xType == plat::db::FieldType::String ? 8 : 0);
        data.createDataSet();
        BindDateField(&data.fieldByName(u"D"_s));
        data.append();
        if (xType == plat::db::FieldType::String)
            data.fieldByName(u"D"_s).setAsString(u"20240315"_s);
        else
            data.fieldByName(u"D"_s).setValue(QDateTime(QDate(2024, 3, 15), QTime()));
        data.post();
        auto *layout = new QVBoxLayout(&window);
        edit = new TztDBEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(new QLineEdit(&window));
        edit->SetDataSource(&data);
        edit->SetDataField(u"D"_s);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Selects the field, types the keys and leaves it with Tab.
    void type(const QString &xKeys)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, xKeys);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    QString stored()
    {
        const plat::db::Field &field = data.fieldByName(u"D"_s);
        return field.dataType() == plat::db::FieldType::String ? field.asString()
                                                               : field.asDateTime().toString(u"yyyyMMdd"_s);
    }

    plat::db::Dataset data;
    QWidget window;
    TztDBEdit *edit = nullptr;
};

class DateEntry : public ::testing::Test {
protected:
    void SetUp() override { glb.glb.LanguageID = 1; }
    void setKind(int xKind, const QString &xSymbol)
    {
        glb.glb.DateKind = xKind;
        glb.glb.DateSymbol = xSymbol;
    }
    QStringList shown() { return qntest::takeShownTexts(messages.service()); }

    qntest::ScopedGlb glb;
    plat::ScopedHeadlessMessages messages;
};

struct Typed {
    int kind;
    QString symbol;
    QStringList keys; // each typed alone gives the day
    QString ymd, shown;
};

} // namespace

TEST_F(DateEntry, TypedWithOrWithoutSeparatorsGivesTheSameDay)
{
    const QList<Typed> cases {
        { 5, u"/"_s, { u"115/12/15"_s, u"1151215"_s }, u"20261215"_s, u"115/12/15"_s },
        { 5, u"/"_s, { u"115/2/3"_s, u"1150203"_s }, u"20260203"_s, u"115/02/03"_s },
        { 5, u"/"_s, { u"113/02/29"_s, u"1130229"_s }, u"20240229"_s, u"113/02/29"_s },
        { 5, u"/"_s, { u"088/1/31"_s, u"0880131"_s }, u"19990131"_s, u"088/01/31"_s },
        { 4, u"/"_s, { u"115/12/15"_s, u"1151215"_s }, u"20261215"_s, u"115/12/15"_s },
        { 4, u"/"_s, { u"88/12/31"_s, u"0881231"_s }, u"19991231"_s, u"88/12/31"_s },
        { 1, u"/"_s, { u"2026/12/15"_s, u"20261215"_s }, u"20261215"_s, u"2026/12/15"_s },
        { 2, u"-"_s, { u"12-15-2026"_s, u"12152026"_s }, u"20261215"_s, u"12-15-2026"_s },
        { 3, u"."_s, { u"15.12.2026"_s, u"15122026"_s }, u"20261215"_s, u"15.12.2026"_s },
        // a date style without a separator: the digits alone, in the kind's order
        { 5, QString(), { u"1151215"_s }, u"20261215"_s, u"1151215"_s },
        { 4, QString(), { u"1151215"_s }, u"20261215"_s, u"1151215"_s },
        { 1, QString(), { u"20261215"_s }, u"20261215"_s, u"20261215"_s },
        { 2, QString(), { u"12152026"_s }, u"20261215"_s, u"12152026"_s },
        { 3, QString(), { u"15122026"_s }, u"20261215"_s, u"15122026"_s },
    };
    for (const Typed &c : cases) {
        setKind(c.kind, c.symbol);
        for (const plat::db::FieldType column : { plat::db::FieldType::String, plat::db::FieldType::Date }) {
            for (const QString &keys : c.keys) {
                SCOPED_TRACE("kind " + std::to_string(c.kind) + " \"" + c.symbol.toStdString() + "\" "
                    + (column == plat::db::FieldType::Date ? "date column: " : "text column: ")
                    + keys.toStdString());
                DateBench bench(column);
                bench.type(keys);
                EXPECT_EQ(shown(), QStringList());
                EXPECT_EQ(bench.stored(), c.ymd);
                EXPECT_EQ(bench.edit->text(), c.shown);
            }
        }
    }
}

// In a date column too: a day past the month's end is not the next month's.
TEST_F(DateEntry, ADateThatDoesNotExistIsRefusedAndTheStoredOneShownAgain)
{
    setKind(5, u"/"_s);
    for (const plat::db::FieldType column : { plat::db::FieldType::String, plat::db::FieldType::Date }) {
        DateBench bench(column);
        for (const QString &keys : { u"115/02/30"_s, u"1150230"_s, u"115/13/01"_s, u"1151301"_s,
                 u"115/00/10"_s, u"abc"_s, u"115/1a/01"_s }) {
            SCOPED_TRACE(keys.toStdString());
            bench.type(keys);
            EXPECT_EQ(shown(), QStringList { refused });
            EXPECT_EQ(bench.stored(), u"20240315"_s);
            EXPECT_EQ(bench.edit->text(), u"113/03/15"_s);
        }
        // the last day of the month is taken
        bench.type(u"115/02/28"_s);
        EXPECT_EQ(shown(), QStringList());
        EXPECT_EQ(bench.stored(), u"20260228"_s);
    }
}

// A grid's date cell takes the date typed with its separators too.
TEST_F(DateEntry, AGridCellTakesTheSeparators)
{
    setKind(5, u"/"_s);
    DateBench bench(plat::db::FieldType::String);
    TztDBGrid grid(&bench.window);
    bench.window.layout()->addWidget(&grid);
    grid.setDataSet(&bench.data);
    grid.setReadOnly(false);
    const QModelIndex cell = grid.datasetModel()->index(0, 0);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto *line = grid.viewport()->findChild<QLineEdit *>();
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, u"115/12/15"_s);
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(shown(), QStringList());
    EXPECT_EQ(bench.stored(), u"20261215"_s);
}

// A field with the date or year-month mask and no handlers of its own: shown,
// typed and refused as a bound date field, in the edit and in a grid.
TEST_F(DateEntry, AFieldWithOnlyADateMaskIsTypedAsADate)
{
    using plat::db::FieldType;
    struct MaskCase {
        int kind;
        QString symbol;
        bool yearMonth; // the year-month mask, else the date mask
        FieldType type;
        QString keys, stored, shown; // an empty stored value: refused
    };
    const QList<MaskCase> cases {
        { 5, u"/"_s, false, FieldType::String, u"115/12/15"_s, u"20261215"_s, u"115/12/15"_s },
        { 5, u"/"_s, false, FieldType::String, u"1151215"_s, u"20261215"_s, u"115/12/15"_s },
        { 5, u"/"_s, false, FieldType::String, u"115/13/45"_s, QString(), QString() },
        { 5, u"/"_s, false, FieldType::String, u"115/02/29"_s, QString(), QString() },
        { 5, u"/"_s, false, FieldType::Date, u"115/12/15"_s, u"20261215"_s, u"115/12/15"_s },
        { 5, u"/"_s, false, FieldType::Date, u"115/02/29"_s, QString(), QString() },
        { 2, u"-"_s, false, FieldType::String, u"12-31-2026"_s, u"20261231"_s, u"12-31-2026"_s },
        { 2, u"-"_s, false, FieldType::String, u"02-29-2026"_s, QString(), QString() },
        { 5, u"/"_s, true, FieldType::String, u"115/12"_s, u"202612"_s, u"115/12"_s },
        { 5, u"/"_s, true, FieldType::String, u"11512"_s, u"202612"_s, u"115/12"_s },
        { 5, u"/"_s, true, FieldType::String, u"115/13"_s, QString(), QString() },
        { 2, u"-"_s, true, FieldType::String, u"12-2026"_s, u"202612"_s, u"12-2026"_s },
        { 2, u"-"_s, true, FieldType::String, u"00-2026"_s, QString(), QString() },
    };
    for (const MaskCase &c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.yearMonth ? " year-month " : " date ")
            + (c.type == FieldType::Date ? "date column: " : "text column: ") + c.keys.toStdString());
        setKind(c.kind, c.symbol);
        plat::db::Dataset data;
        data.addField(u"D"_s, c.type, c.type == FieldType::String ? (c.yearMonth ? 6 : 8) : 0);
        data.createDataSet();
        plat::db::Field &field = data.fieldByName(u"D"_s);
        data.append();
        if (c.type == FieldType::Date)
            field.setValue(QDateTime(QDate(2024, 3, 15), QTime()));
        else
            field.setAsString(c.yearMonth ? u"202403"_s : u"20240315"_s);
        data.post();
        field.editMask = c.yearMonth ? YearMonthEditMask() : DateEditMask();
        // 2024-03-15, or March 2024, as the kind shows it
        const QString before = c.yearMonth ? (c.kind == 5 ? u"113/03"_s : u"03-2024"_s)
                                           : (c.kind == 5 ? u"113/03/15"_s : u"03-15-2024"_s);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new TztDBEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(new QLineEdit(&window));
        TztDBGrid grid(&window);
        layout->addWidget(&grid);
        grid.setDataSet(&data);
        edit->SetDataSource(&data);
        edit->SetDataField(u"D"_s);
        window.show();
        QApplication::setActiveWindow(&window);
        const QModelIndex cell = grid.datasetModel()->index(0, 0);
        EXPECT_EQ(edit->text(), before);
        EXPECT_EQ(grid.datasetModel()->data(cell).toString(), before);

        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, c.keys);
        QTest::keyClick(edit, Qt::Key_Tab);
        const bool refused = c.stored.isEmpty();
        EXPECT_EQ(shown(), refused ? QStringList { u"日期格式輸入錯誤"_s } : QStringList());
        const QString stored
            = c.type == FieldType::Date ? field.asDateTime().toString(u"yyyyMMdd"_s) : field.asString();
        EXPECT_EQ(stored, refused ? (c.yearMonth ? u"202403"_s : u"20240315"_s) : c.stored);
        EXPECT_EQ(edit->text(), refused ? before : c.shown);
        EXPECT_EQ(grid.datasetModel()->data(cell).toString(), refused ? before : c.shown);
    }
}

// A click into a date or month field, then the digits: in a blank field the typing starts
// at its first blank wherever it was clicked; in a filled one it overwrites from where it
// was clicked; after a refused value the next typing replaces it.
TEST_F(DateEntry, AClickIntoTheFieldThenTypingGivesTheDateTyped)
{
    using plat::db::FieldType;
    setKind(5, u"/"_s);
    struct ClickCase {
        bool yearMonth;
        QString before; // stored; empty: a blank field
        int at; // where clicked: 0 the left edge, 1 the middle, 2 past the text's end; else the position
        QString keys, stored;
    };
    const QList<ClickCase> cases {
        { false, QString(), 0, u"1151215"_s, u"20261215"_s },
        { false, QString(), 1, u"1151215"_s, u"20261215"_s },
        { false, QString(), 2, u"1151215"_s, u"20261215"_s },
        { true, QString(), 0, u"11512"_s, u"202612"_s },
        { true, QString(), 1, u"11512"_s, u"202612"_s },
        { true, QString(), 2, u"11512"_s, u"202612"_s },
        // 113/03/15 clicked before the month's first digit: the month typed over
        { false, u"20240315"_s, -4, u"12"_s, u"20241215"_s },
        { true, u"202403"_s, -4, u"12"_s, u"202412"_s },
        // clicked past the end: the date typed over whole
        { false, u"20240315"_s, 2, u"1151215"_s, u"20261215"_s },
        { true, u"202403"_s, 2, u"11512"_s, u"202612"_s },
        // before the year's last digit: from there on
        { true, u"202403"_s, -2, u"501"_s, u"202601"_s },
    };
    for (const ClickCase &c : cases) {
        SCOPED_TRACE((c.yearMonth ? "year-month " : "date ") + c.before.toStdString() + " clicked at "
            + std::to_string(c.at) + ": " + c.keys.toStdString());
        plat::db::Dataset data;
        data.addField(u"D"_s, FieldType::String, c.yearMonth ? 6 : 8);
        data.createDataSet();
        plat::db::Field &field = data.fieldByName(u"D"_s);
        data.append();
        field.setAsString(c.before);
        data.post();
        field.editMask = c.yearMonth ? YearMonthEditMask() : DateEditMask();
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new TztDBEdit(&window);
        edit->setMinimumWidth(200);
        layout->addWidget(edit);
        auto *other = new QLineEdit(&window);
        layout->addWidget(other);
        edit->SetDataSource(&data);
        edit->SetDataField(u"D"_s);
        window.show();
        QApplication::setActiveWindow(&window);
        other->setFocus();
        QApplication::processEvents();
        const int middle = edit->height() / 2;
        int x = 3;
        if (c.at == 1)
            x = edit->width() / 4;
        else if (c.at == 2)
            x = edit->width() - 10;
        else if (c.at < 0)
            while (x < edit->width() && edit->cursorPositionAt(QPoint(x, middle)) < -c.at)
                ++x;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, middle));
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClicks(edit, c.keys);
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_EQ(shown(), QStringList());
        EXPECT_EQ(field.asString(), c.stored) << edit->text().toStdString();
    }
}

TEST_F(DateEntry, AfterARefusedDateTheNextTypingReplacesIt)
{
    setKind(5, u"/"_s);
    for (const plat::db::FieldType column : { plat::db::FieldType::String, plat::db::FieldType::Date }) {
        DateBench bench(column);
        bench.type(u"1150230"_s);
        EXPECT_EQ(shown(), QStringList { refused });
        // The field has the focus, its text selected: the digits typed next are the date.
        EXPECT_TRUE(bench.edit->hasFocus());
        EXPECT_EQ(bench.edit->selectedText(), bench.edit->displayText());
        QTest::keyClicks(bench.edit, u"1151215"_s);
        QTest::keyClick(bench.edit, Qt::Key_Tab);
        EXPECT_EQ(shown(), QStringList());
        EXPECT_EQ(bench.stored(), u"20261215"_s);
    }
}

// The click rule of a masked field whose mask holds separators (an invoice number's
// kind, "NN-NNNNNNNN"): clicked anywhere in a blank one, the typing starts at its first blank
// (the separator is no blank); clicked within a filled one, it overwrites from there.
TEST_F(DateEntry, AClickIntoAFieldWhoseMaskHoldsSeparators)
{
    struct Case {
        QString before;
        int at; // the position clicked before; -1: the middle of the field (past the text)
        QString keys, after;
    };
    const QList<Case> cases {
        { QString(), 5, u"AB12345678"_s, u"AB-12345678"_s },
        { QString(), -1, u"AB12345678"_s, u"AB-12345678"_s },
        { u"AB-12345678"_s, 5, u"99"_s, u"AB-12995678"_s },
        { u"AB-12345678"_s, 1, u"C"_s, u"AC-12345678"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before.toStdString() + " clicked at " + std::to_string(c.at));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new TztDBEdit(&window);
        edit->setMinimumWidth(240);
        edit->setInputMask(u">NN-NNNNNNNN;_"_s);
        edit->setText(c.before);
        layout->addWidget(edit);
        auto *other = new QLineEdit(&window);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        other->setFocus();
        QApplication::processEvents();
        const int middle = edit->height() / 2;
        int x = edit->width() / 2;
        if (c.at >= 0)
            for (x = 3; x < edit->width() && edit->cursorPositionAt(QPoint(x, middle)) < c.at;)
                ++x;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(x, middle));
        ASSERT_TRUE(edit->hasFocus());
        QTest::keyClicks(edit, c.keys);
        EXPECT_EQ(edit->displayText(), c.after);
    }
}
