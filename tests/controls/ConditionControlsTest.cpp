// The condition and data-aware controls: conditions, refusals, colours, lookups,
// writing through a dataset field, and the job options read from them.
#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/Global.h"
#include "data/DataModuleFixture.h"
#include "forms/FormOptions.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/db/Dataset.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDomDocument>
#include <QFormLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Delivers the key straight to the widget with sendEvent, so its handler has finished when press()
// returns and the widget needs neither focus nor a visible window. No release event follows. Keys
// such as F2 or Return are sent with empty text, so they insert no characters.
void press(QWidget *widget, int key, const QString &text = QString())
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &down);
}

// Sends one press for each QChar. Qt's letter key codes equal the upper-case character codes, so
// 'p' goes out as key 0x50 (Qt::Key_P) with the text "p": the key is upper-cased, while the
// inserted character keeps the case it was given.
void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text)
        press(widget, c.toUpper().unicode(), QString(c));
}

// Date style 1 with "/", Chinese texts, SQL Server, headless boxes.
class ControlsTest : public ::testing::Test {
protected:
    // The expected texts below depend on these settings: the language picks the message wording,
    // the date style the shown dates, and the SQL type the literal prefix. gtest builds a new
    // fixture and calls SetUp for each test, so a test may switch to LanguageID 2 or dtACCESS
    // halfway and the next test on this fixture still starts from the same values.
    void SetUp() override
    {
        glb.glb.LanguageID = 1;
        glb.glb.DateKind = 1;
        glb.glb.DateSymbol = u"/"_s;
        glb.glb.SQLType = dtMSSQL;
    }
    // Returns the messages recorded since the last clear, in the order they were recorded. The
    // tests compare whole lists, so an extra message fails them just as a missing one does.
    QStringList texts() const
    {
        QStringList result;
        for (const plat::RecordedMessage &m : messages.service().recorded())
            result.append(m.request.text);
        return result;
    }
    // Runs the call, which must abort silently; returns the messages shown.
    template<class F> QStringList refusal(F &&call)
    {
        // Clearing first limits the returned list to the messages of this one call, which lets a
        // test make several refusals in a row without the earlier texts piling up.
        messages->clear();
        bool aborted = false;
        try {
            // Just plat::Abort is caught. Another exception passes through and fails the test, so
            // a refusal that surfaces as an ordinary error isn't mistaken for a silent abort. A
            // call that returns normally is marked as a failure below, yet its messages are still
            // returned for comparison.
            call();
        } catch (const plat::Abort &) {
            aborted = true;
        }
        EXPECT_TRUE(aborted);
        return texts();
    }
    qntest::ScopedGlb glb;
    // Mutable because texts() is const but still has to reach the message service through this
    // member.
    mutable plat::ScopedHeadlessMessages messages;
};

// ----- edits

struct EditCase {
    // "where" is the piece expected to be appended to the clause, and "value" is what FValue must
    // hold after the call.
    TValueType type;
    QString typed, compare, where, value;
};

// Shows how typed text becomes an SQL literal. Strings are trimmed, their quotes doubled and the
// result wrapped in N'...'; LIKE adds a trailing %. Dates, months and times lose their separators
// and are zero-padded, so 2024/1/31 becomes 20240131 and 8:05 becomes 0805. Numbers stand
// unquoted. The operator is put between two spaces as given, so " = " yields two spaces on each
// side.
TEST_F(ControlsTest, EditAddWhereConvertsByValueType)
{
    const QList<EditCase> cases {
        { vt_String, u"A01"_s, u"="_s, u" AND (TEST = N'A01') "_s, u"A01"_s },
        { vt_String, u"  A01 "_s, u" = "_s, u" AND (TEST  =  N'A01') "_s, u"A01"_s },
        { vt_String, u"O'Neil'; DELETE X--"_s, u"="_s, u" AND (TEST = N'O''Neil''; DELETE X--') "_s,
            u"O'Neil'; DELETE X--"_s },
        { vt_String, u"AB"_s, u"LIKE"_s, u" AND (TEST LIKE N'AB%') "_s, u"AB"_s },
        { vt_String, u"   "_s, u"="_s, QString(), QString() },
        { vt_PS, u"品名有修改"_s, u"="_s, u" AND (TEST = N'品名有修改') "_s, u"品名有修改"_s },
        { vt_Date, u"2024/1/31"_s, u"="_s, u" AND (TEST = N'20240131') "_s, u"20240131"_s },
        { vt_Date, u"20240229"_s, u">="_s, u" AND (TEST >= N'20240229') "_s, u"20240229"_s },
        { vt_YYMM, u"2024/03"_s, u"="_s, u" AND (TEST = N'202403') "_s, u"202403"_s },
        { vt_Year, u"2024"_s, u"="_s, u" AND (TEST = N'2024') "_s, u"2024"_s },
        { vt_Time, u"8:05"_s, u"="_s, u" AND (TEST = N'0805') "_s, u"0805"_s },
        { vt_Number, u"12.5"_s, u"="_s, u" AND (TEST = 12.5) "_s, u"12.5"_s },
        { vt_Integer, u"-3"_s, u"<"_s, u" AND (TEST < -3) "_s, u"-3"_s },
    };
    for (const EditCase &c : cases) {
        TztDBEdit edit;
        TZTBtnEdit button;
        // Both controls run every case through the base pointer, so the button edit has to convert
        // exactly as the plain edit does.
        for (TztDBEdit *control : { &edit, static_cast<TztDBEdit *>(&button) }) {
            control->AValueType = c.type;
            control->setText(c.typed);
            // The old value shows whether AddWhere resets FValue even when it adds no condition:
            // for the blank input "   " the expected value is empty, not "stale".
            control->FValue = u"stale"_s;
            // A non-empty start shows that AddWhere appends to the clause instead of replacing it.
            // For blank input the clause must stay exactly "W".
            QString where = u"W"_s;
            control->AddWhere(where, u"TEST"_s, c.compare);
            EXPECT_EQ(where, u"W"_s + c.where)
                << control->className().toStdString() << ".AddWhere(" << c.typed.toStdString() << ")";
            EXPECT_EQ(control->FValue, c.value)
                << control->className().toStdString() << ".FValue(" << c.typed.toStdString() << ")";
        }
    }
}

// Access literals drop the N prefix but still need the quotes doubled: X'Y becomes 'X''Y'. This
// test reads the return value of AddWhere, whereas the cases above read the clause passed in; as
// that clause starts empty here, the expected text is the added condition by itself.
TEST_F(ControlsTest, LiteralsOnAccessHaveNoUnicodePrefix)
{
    glb.glb.SQLType = dtACCESS;
    TZTBtnEdit edit;
    edit.setText(u"X'Y"_s);
    QString where;
    EXPECT_EQ(edit.AddWhere(where, u"F"_s, u"="_s), u" AND (F = 'X''Y') "_s);
}

// "language" selects the wording of the expected message, 1 for Chinese and 2 for English.
struct RefusalCase {
    TValueType type;
    QString typed;
    bool required;
    int language;
    QString message;
};

// A refusal must show exactly one message, made of the caption and the reason, with a malformed
// value quoted in brackets as it was typed. Spaces alone count as empty. Format checks apply to
// optional fields too, which matters most for numbers because they enter the SQL without quotes:
// "1 OR 1=1" must stop here. 2023/02/29 fails since 2023 isn't a leap year, while 20240229 passes
// in the conversion cases.
TEST_F(ControlsTest, EditRefusesEmptyRequiredAndInvalidValues)
{
    const QList<RefusalCase> cases {
        { vt_String, u""_s, true, 1, u"註銷原因 不可空白"_s },
        { vt_String, u"  "_s, true, 2, u"註銷原因 can't Empty."_s },
        { vt_Number, u"1 OR 1=1"_s, false, 1, u"註銷原因 [1 OR 1=1] 不是數值"_s },
        { vt_Integer, u"1.5"_s, false, 1, u"註銷原因 [1.5] 不是數值"_s },
        { vt_Date, u"2023/02/29"_s, false, 1, u"註銷原因 [2023/02/29] 不是正確的日期"_s },
        { vt_YYMM, u"2024/13"_s, false, 2, u"註銷原因 [2024/13] is not a valid date"_s },
        { vt_Time, u"24:00"_s, false, 1, u"註銷原因 [24:00] 不是正確的時間"_s },
    };
    for (const RefusalCase &c : cases) {
        glb.glb.LanguageID = c.language;
        QWidget page;
        auto *edit = new TZTBtnEdit(&page);
        edit->SetCaption(u"註銷原因"_s);
        edit->AValueType = c.type;
        edit->SetRequired(c.required);
        edit->setText(c.typed);
        QString where = u"W"_s;
        const QStringList shown = refusal([&] { edit->AddWhere(where, u"TEST"_s, u"="_s); });
        EXPECT_EQ(shown, QStringList { c.message }) << "AddWhere(" << c.typed.toStdString() << ")";
        // The refusal has to come before anything is appended, so a caller that catches the abort
        // still holds its clause unchanged.
        EXPECT_EQ(where, u"W"_s) << "AddWhere(" << c.typed.toStdString() << ")";
    }
}

TEST_F(ControlsTest, BtnEditAddRangeAndCaption)
{
    QWidget page;
    auto *edit = new TZTBtnEdit(&page);
    EXPECT_EQ(edit->GetCaption(), QString());
    edit->SetCaption(u"批次號"_s);
    EXPECT_EQ(edit->GetCaption(), u"批次號"_s);
    // The label stays off the page until a layout places it beside the edit.
    ASSERT_NE(edit->captionLabel(), nullptr);
    // Whoever places the edit must also place its label. Until then the label has no parent and
    // would not appear on the page; adding it to a layout installed on the page reparents it.
    EXPECT_EQ(edit->captionLabel()->parentWidget(), nullptr);
    auto *form = new QFormLayout(&page);
    form->addRow(edit->captionLabel(), edit);
    EXPECT_EQ(edit->captionLabel()->parentWidget(), &page);
    // isVisible() is true just when the ancestors are shown as well, so the page has to be shown
    // before the label can be checked.
    page.show();
    EXPECT_TRUE(edit->captionLabel()->isVisible());
    EXPECT_EQ(form->labelForField(edit), edit->captionLabel());
    // AddRange builds the readable description of the conditions. An empty edit adds nothing, not
    // even its caption; a filled one adds a space, the caption, a colon and the value.
    QString text = u"條件:"_s;
    edit->AddRange(text);
    EXPECT_EQ(text, u"條件:"_s);
    edit->setText(u"B01"_s);
    edit->AddRange(text);
    EXPECT_EQ(text, u"條件: 批次號: B01"_s);
}

// ----- ranges

struct RangeCase {
    // The types and inputs of both ends, the expected addition to the clause, and the values
    // expected in FValueA and FValueB once the ends have been put in order.
    TValueType type;
    QString from, to, where, valueA, valueB;
};

// Ends entered the wrong way round are swapped, by value and not by text: 10 and 9 as vt_Number
// give 9 to 10, although "10" sorts before "9" as a string. An empty start leaves just the upper
// bound, and two blank ends add nothing. FValueA and FValueB receive the converted, swapped values
// without the SQL quoting, so O'A keeps its single quote there.
TEST_F(ControlsTest, RangeAddWhere)
{
    const QList<RangeCase> cases {
        { vt_String, u"A"_s, u"C"_s, u" AND (TEST>=N'A' AND TEST<=N'C')"_s, u"A"_s, u"C"_s },
        { vt_String, u"C"_s, u"A"_s, u" AND (TEST>=N'A' AND TEST<=N'C')"_s, u"A"_s, u"C"_s },
        { vt_String, u""_s, u"C"_s, u" AND (TEST<=N'C')"_s, u""_s, u"C"_s },
        { vt_String, u""_s, u" "_s, u""_s, u""_s, u""_s },
        { vt_String, u"O'A"_s, u"P"_s, u" AND (TEST>=N'O''A' AND TEST<=N'P')"_s, u"O'A"_s, u"P"_s },
        { vt_Number, u"10"_s, u"9"_s, u" AND (TEST>=9 AND TEST<=10)"_s, u"9"_s, u"10"_s },
        { vt_Date, u"2024/02/01"_s, u"2024/01/05"_s, u" AND (TEST>=N'20240105' AND TEST<=N'20240201')"_s,
            u"20240105"_s, u"20240201"_s },
        { vt_YYMM, u"2024/01"_s, u"2024/02"_s, u" AND (TEST>=N'202401' AND TEST<=N'202402')"_s, u"202401"_s,
            u"202402"_s },
        { vt_Time, u"08:00"_s, u"17:30"_s, u" AND (TEST>=N'0800' AND TEST<=N'1730')"_s, u"0800"_s,
            u"1730"_s },
    };
    for (const RangeCase &c : cases) {
        TZTRange range;
        range.AValueType = c.type;
        range.edA->setText(c.from);
        range.edB->setText(c.to);
        // Both are filled beforehand so that the blank cases show them being cleared, not merely
        // left alone.
        range.FValueA = range.FValueB = u"stale"_s;
        QString where = u"W"_s;
        // The caller supplies the joining word, here " AND ", and it goes in front of the
        // bracketed condition. Unlike the edits' condition, this one ends without a trailing
        // space.
        range.AddWhere(where, u"TEST"_s, u" AND "_s);
        EXPECT_EQ(where, u"W"_s + c.where)
            << "AddWhere(" << c.from.toStdString() << ", " << c.to.toStdString() << ")";
        EXPECT_EQ(range.FValueA, c.valueA)
            << "FValueA(" << c.from.toStdString() << ", " << c.to.toStdString() << ")";
        EXPECT_EQ(range.FValueB, c.valueB)
            << "FValueB(" << c.from.toStdString() << ", " << c.to.toStdString() << ")";
    }
}

// The steps share one range and build on each other. A start without an end is refused, although
// an end without a start is accepted as an upper bound. With both ends empty and the range
// required, the blank message comes.
TEST_F(ControlsTest, RangeRefusals)
{
    TZTRange range;
    range.SetCaption(u"選擇發票日期"_s);
    range.AValueType = vt_Date;
    QString where = u"W"_s;
    range.edA->setText(u"2024/01/01"_s);
    EXPECT_EQ(refusal([&] { range.AddWhere(where, u"TG021"_s, u" AND "_s); }),
        QStringList { u"選擇發票日期 範圍不可起有資料,迄空白."_s });
    range.edA->clear();
    range.SetARequired(true);
    EXPECT_EQ(refusal([&] { range.AddWhere(where, u"TG021"_s, u" AND "_s); }),
        QStringList { u"選擇發票日期 不可空白"_s });
    // The start is still empty and the range still required, yet the message is about the bad
    // date, so a single filled end is not reported as blank.
    range.edB->setText(u"2024/13/01"_s);
    EXPECT_EQ(refusal([&] { range.AddWhere(where, u"TG021"_s, u" AND "_s); }),
        QStringList { u"選擇發票日期 [2024/13/01] 不是正確的日期"_s });
    // One check covers all three refusals, since a condition appended by any of them would still
    // be in the clause.
    EXPECT_EQ(where, u"W"_s);
}

// An empty range adds nothing to the description. The text is appended without a leading space,
// unlike that of the button edit, and the language changes both the words and the tilde:
// full-width in Chinese, plain ASCII in English.
TEST_F(ControlsTest, RangeAddRange)
{
    TZTRange range;
    range.SetCaption(u"發票號碼"_s);
    QString text = u"X"_s;
    range.AddRange(text);
    EXPECT_EQ(text, u"X"_s);
    range.edA->setText(u"AB001"_s);
    range.edB->setText(u"AB009"_s);
    range.AddRange(text);
    EXPECT_EQ(text, u"X發票號碼 起:AB001～ 迄:AB009"_s);
    glb.glb.LanguageID = 2;
    // Emptied so that the last comparison sees the English text alone and not the Chinese one
    // before it.
    text.clear();
    range.AddRange(text);
    EXPECT_EQ(text, u"發票號碼 From:AB001~ To:AB009"_s);
}

// ----- lists and choices

TEST_F(ControlsTest, MultiSelectAddWhereAndToVariant)
{
    TZTMultiSelect list;
    list.SetCaption(u"選擇門市"_s);
    QString where = u"W"_s;
    // An empty list that isn't required means no restriction, so no IN clause is written; an empty
    // "IN ()" would not be valid SQL.
    list.AddWhere(where, u"A.STORENO"_s);
    EXPECT_EQ(where, u"W"_s);
    // The variant list starts with a one-character string, QChar(5), even when nothing is
    // selected. The chosen values therefore begin at index 1, and an empty selection still gives a
    // list of one element.
    EXPECT_EQ(list.ToVariant().toList(), QVariantList { QString(QChar(5)) });
    list.SetARequired(true);
    EXPECT_EQ(refusal([&] { list.AddWhere(where, u"A.STORENO"_s); }), QStringList { u"選擇門市 不可空白"_s });
    // Each item is quoted on its own for the IN list, so S'02 becomes N'S''02' there, while
    // ToVariant returns it as entered.
    list.FList->addItems({ u"S01"_s, u"S'02"_s });
    list.AddWhere(where, u"A.STORENO"_s);
    EXPECT_EQ(where, u"W AND A.STORENO IN (N'S01',N'S''02')"_s);
    EXPECT_EQ(list.ToVariant().toList(), (QVariantList { QString(QChar(5)), u"S01"_s, u"S'02"_s }));
}

TEST_F(ControlsTest, ComboStoresValueAndShowsDisplayText)
{
    TztComboBox combo;
    combo.SetCaption(u"類別"_s);
    ComboBoxTarget &target = combo;
    // With mapping on, an item holds its display text and its stored value separated by a tab.
    // "2:特'種\t2'" shows as 2:特'種 and has the value 2', while Items() still returns the whole
    // string including the tab.
    target.setMapItems(true);
    target.addItem(u"1:一般\t1"_s);
    target.addItem(u"2:特'種\t2'"_s);
    EXPECT_EQ(combo.Items(), (QStringList { u"1:一般\t1"_s, u"2:特'種\t2'"_s }));
    QString where = u"W"_s;
    // Index -1 means no selection. For an optional combo this adds no condition; the same state is
    // refused at the end of the test once the combo is required.
    combo.SetItemIndex(-1);
    combo.AddWhere(where, u"MA001"_s);
    EXPECT_EQ(where, u"W"_s);
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.text(), u"2:特'種"_s);
    EXPECT_EQ(combo.Value(), u"2'"_s);
    // The condition uses the value and the description uses the display text. The value 2'
    // contains a quote, so its literal ends in three: two for the doubled quote and one that
    // closes the string.
    combo.AddWhere(where, u"MA001"_s);
    EXPECT_EQ(where, u"W AND (MA001=N'2''')"_s);
    QString text;
    combo.AddRange(text);
    EXPECT_EQ(text, u" 類別 :2:特'種"_s);
    combo.SetItemIndex(-1);
    combo.SetRequired(true);
    EXPECT_EQ(refusal([&] { combo.AddWhere(where, u"MA001"_s); }), QStringList { u"類別 不可空白"_s });
}

TEST_F(ControlsTest, CheckBoxAndRadioGroupValues)
{
    TztCheckBox check(u"含作廢"_s);
    EXPECT_EQ(check.Value(), u"N"_s);
    check.setChecked(true);
    EXPECT_EQ(check.Value(), u"Y"_s);
    // The box is already checked when its checked value changes, so Value() must look the text up
    // at each call instead of keeping the one from the moment of the click.
    check.ValueChecked = u"1"_s;
    EXPECT_EQ(check.Value(), u"1"_s);

    TZTRadioGroup group;
    group.SetItems({ u"比率扣抵法"_s, u"直接扣抵法"_s, u"其他"_s });
    group.SetColumns(2);
    EXPECT_EQ(group.ItemIndex(), -1);
    group.WriteItemIndex(2);
    EXPECT_EQ(group.ItemIndex(), 2);
    // Replacing the items keeps the selected index, not the selected caption: index 2 was 其他 and
    // is now 丙.
    group.SetItems({ u"甲"_s, u"乙"_s, u"丙"_s, u"丁"_s });
    EXPECT_EQ(group.ItemIndex(), 2);
    // Clearing gets its own check because Qt's exclusive radio buttons don't let the checked one
    // simply be switched off.
    group.WriteItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
}

// ----- colours and tab stops

struct LookCase {
    // "base" is the expected background colour, and "tabStop" tells whether the Tab key may still
    // reach the control.
    bool required, displayOnly;
    QColor base;
    bool tabStop;
};

// Display-only wins over required: a control with both flags gets the grey button colour and no
// tab stop. The required colour appears just while the control can be edited.
TEST_F(ControlsTest, RequiredAndDisplayOnlyLook)
{
    const QPalette standard = QApplication::palette();
    const QList<LookCase> cases {
        { false, false, standard.color(QPalette::Base), true },
        { true, false, RequiredColor(), true },
        { true, true, standard.color(QPalette::Button), false },
        { false, true, standard.color(QPalette::Button), false },
    };
    for (const LookCase &c : cases) {
        TztDBEdit edit;
        TZTBtnEdit button;
        TztComboBox combo;
        // A label for failure messages, in the order required/displayOnly; "1/0" is a required
        // control that can be edited.
        const QString name = QString::number(c.required) + u'/' + QString::number(c.displayOnly);
        // Set both ways round: switching display-only off restores the required colour.
        for (TztEditBase *e : { static_cast<TztEditBase *>(&edit), static_cast<TztEditBase *>(&button) }) {
            e->SetDisplayOnly(true);
            e->SetRequired(c.required);
            e->SetDisplayOnly(c.displayOnly);
            EXPECT_EQ(e->palette().color(QPalette::Base), c.base)
                << "SetDisplayOnly(" << name.toStdString() << ")";
            // Display-only takes the control out of the tab order and makes it read-only but
            // leaves it enabled, so code must not use isEnabled() to find out whether the user may
            // edit it.
            EXPECT_EQ(bool(e->focusPolicy() & Qt::TabFocus), c.tabStop)
                << "SetDisplayOnly(" << name.toStdString() << ")";
            EXPECT_EQ(e->isReadOnly(), c.displayOnly) << "SetDisplayOnly(" << name.toStdString() << ")";
            EXPECT_TRUE(e->isEnabled());
        }
        EXPECT_EQ(button.lookupAction()->isEnabled(), !c.displayOnly);
        combo.SetDisplayOnly(true);
        combo.SetRequired(c.required);
        combo.SetDisplayOnly(c.displayOnly);
        EXPECT_EQ(combo.palette().color(QPalette::Base), c.base)
            << "combo SetDisplayOnly(" << name.toStdString() << ")";
        EXPECT_EQ(bool(combo.focusPolicy() & Qt::TabFocus), c.tabStop)
            << "combo SetDisplayOnly(" << name.toStdString() << ")";
        EXPECT_TRUE(combo.isEnabled());
    }
    TZTRange range;
    // One call marks both ends, since the range is required as a whole and not end by end.
    range.SetARequired(true);
    EXPECT_EQ(range.edA->palette().color(QPalette::Base), RequiredColor());
    EXPECT_EQ(range.edB->palette().color(QPalette::Base), RequiredColor());
}

// A display-only combo stays enabled, so key presses still reach it and it has to ignore them
// itself. The second half sends the same key again after the flag is cleared and sees the index go
// from 0 to 1, which proves that the first press would otherwise have had an effect.
TEST_F(ControlsTest, DisplayOnlyComboIgnoresKeys)
{
    TztComboBox combo;
    combo.SetItems({ u"A"_s, u"B"_s });
    combo.SetItemIndex(0);
    combo.SetDisplayOnly(true);
    press(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.ItemIndex(), 0);
    combo.SetDisplayOnly(false);
    press(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.ItemIndex(), 1);
}

// ----- lookups

// Stand-ins for the pickers, recording which one ran.
class LookupsTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // The entries are static and shared by the whole test program, so the originals are kept
        // before they are replaced. The replacements capture this fixture and must not outlive it.
        saved
            = { TztLookupEntries::selectDate, TztLookupEntries::selectPhrase, TztLookupEntries::showOpenWin };
        TztLookupEntries::selectDate = [this](const QString &start, QString &result) {
            calls.append(u"SelectDate("_s + start + u')');
            result = u"20240215"_s;
            return true;
        };
        TztLookupEntries::selectPhrase = [this](QString &phrase) {
            calls.append(u"SelectPhrase("_s + phrase + u')');
            phrase = u"品名或數量或單價有修改"_s;
            return true;
        };
        // Records the arguments as one string, with "list" or "-" for whether a list widget was
        // passed and "multi" or "one" for the selection mode, so that a test can compare a whole
        // call at once.
        TztLookupEntries::showOpenWin = [this](const QString &main, const QString &id, const QVariant &opt,
                                            bool, QListWidget *list, bool, bool multi, QVariant &answer) {
            calls.append(u"ShowOpenWin("_s + main + u',' + id + u',' + opt.toString() + u','
                + (list ? u"list"_s : u"-"_s) + u',' + (multi ? u"multi"_s : u"one"_s) + u')');
            if (list)
                list->addItems({ u"A01"_s, u"A02"_s });
            // The answer is a list of rows whose first element is a number, with the columns after
            // it. AReturnIndex 1 therefore picks "A01" and 2 picks "2024/05".
            answer = QVariantList { QVariantList { 2, u"A01"_s, u"2024/05"_s } };
            return true;
        };
    }
    // gtest also runs this after a failed assertion, so the original entries come back before the
    // next test starts.
    void TearDown() override
    {
        std::tie(TztLookupEntries::selectDate, TztLookupEntries::selectPhrase, TztLookupEntries::showOpenWin)
            = saved;
    }
    std::tuple<TztLookupEntries::DateEntry, TztLookupEntries::PhraseEntry, TztLookupEntries::OpenWinEntry>
        saved;
    QStringList calls;
};

// An empty "call" means that no picker may open and the text has to stay as it was.
struct LookupCase {
    TValueType type;
    QString mainTable;
    int returnIndex;
    QString call, text;
};

// The value type decides first: vt_Date opens the date picker even though a main table is set, and
// vt_PS opens the phrase picker without one. A string needs a main table, otherwise F2 does
// nothing. The current text goes to the date and phrase pickers, and the returned 20240215 is
// shown in the set date style as 2024/02/15.
TEST_F(LookupsTest, F2OpensThePickerOfTheValueType)
{
    const QList<LookupCase> cases {
        { vt_Date, u"COPTG"_s, 1, u"SelectDate(2024/01/02)"_s, u"2024/02/15"_s },
        { vt_PS, u""_s, 1, u"SelectPhrase(2024/01/02)"_s, u"品名或數量或單價有修改"_s },
        { vt_String, u"COPTG"_s, 1, u"ShowOpenWin(COPTG,W84,'3',-,one)"_s, u"A01"_s },
        { vt_String, u"COPTG"_s, 2, u"ShowOpenWin(COPTG,W84,'3',-,one)"_s, u"2024/05"_s },
        { vt_String, u""_s, 1, QString(), u"2024/01/02"_s },
    };
    for (const LookupCase &c : cases) {
        calls.clear();
        TZTBtnEdit edit;
        edit.AValueType = c.type;
        edit.AMainTable = c.mainTable;
        edit.AItem = u"W84"_s;
        edit.AOpenWinParams = u"'3'"_s;
        edit.AReturnIndex = c.returnIndex;
        edit.setText(u"2024/01/02"_s);
        press(&edit, Qt::Key_F2);
        EXPECT_EQ(calls, c.call.isEmpty() ? QStringList() : QStringList { c.call })
            << "F2(" << c.call.toStdString() << ")";
        EXPECT_EQ(edit.QLineEdit::text(), c.text) << "F2(" << c.call.toStdString() << ")";
    }
}

// A handler of its own replaces the standard lookup completely: the main table is set, yet no
// picker is recorded. The handler receives the control and the line to fill, and writes the result
// itself.
TEST_F(LookupsTest, OwnHandlerOrDisplayOnlyReplaceTheLookup)
{
    TZTBtnEdit edit;
    edit.AMainTable = u"TAXWE"_s;
    QStringList handled;
    edit.OnAOpenWinClick = [&](QWidget *control, QLineEdit *line) {
        handled.append(QString::fromLatin1(control->metaObject()->className()));
        line->setText(u"/tmp/out"_s);
    };
    edit.lookupAction()->trigger();
    EXPECT_EQ(handled, QStringList { u"TZTBtnEdit"_s });
    EXPECT_EQ(edit.QLineEdit::text(), u"/tmp/out"_s);
    EXPECT_EQ(calls, QStringList());

    // The handler is removed first, so the absence of a call after F2 is due to display-only
    // alone.
    edit.OnAOpenWinClick = nullptr;
    edit.SetDisplayOnly(true);
    press(&edit, Qt::Key_F2);
    EXPECT_EQ(calls, QStringList());
}

TEST_F(LookupsTest, RangeAndMultiSelectLookups)
{
    TZTRange range;
    range.AValueType = vt_YYMM;
    range.AMainTable = u"TAXWE"_s;
    range.AItem = u"W02"_s;
    range.AReturnIndex = 1;
    // The lookup belongs to the end that has the key press, so just edB is filled. vt_YYMM goes
    // through ShowOpenWin, unlike vt_Date, and the params, which are not set here, show up as an
    // empty field in the recorded call.
    press(range.edB, Qt::Key_F2);
    EXPECT_EQ(calls, QStringList { u"ShowOpenWin(TAXWE,W02,,-,one)"_s });
    EXPECT_EQ(range.edA->text(), QString());
    EXPECT_EQ(range.edB->text(), u"A01"_s);
    QLineEdit *clicked = nullptr;
    range.OnAOpenWinClick = [&](QWidget *, QLineEdit *line) { clicked = line; };
    // The range has one handler for both ends and tells them apart by the line it passes.
    range.edA->lookupAction()->trigger();
    EXPECT_EQ(clicked, range.edA);

    calls.clear();
    TZTMultiSelect list;
    list.AMainTable = u"POSMC"_s;
    list.AItem = u"001"_s;
    // The key goes to the inner list widget. The picker fills that widget directly, and the answer
    // it also returns must not be added on top, or A01 would appear twice.
    press(list.FList, Qt::Key_F2);
    EXPECT_EQ(calls, QStringList { u"ShowOpenWin(POSMC,001,,list,multi)"_s });
    EXPECT_EQ(list.Values(), (QStringList { u"A01"_s, u"A02"_s }));
}

// ----- data-aware

// An in-memory dataset: CODE (read-only), NAME (its validator refuses "BAD"), FLAG, KIND.
class DataAwareTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        plat::db::Rows rows;
        for (const char *name : { "CODE", "NAME", "FLAG", "KIND" }) {
            plat::db::Column column;
            column.name = QString::fromLatin1(name);
            column.type = plat::db::FieldType::String;
            column.size = 10;
            rows.columns.append(column);
        }
        // The rows differ in every column, so moving to the next one has to change whichever
        // control is bound.
        rows.rows = { { u"C1"_s, u"Apple"_s, u"Y"_s, u"2"_s }, { u"C2"_s, u"Pear"_s, u"N"_s, u"1"_s } };
        data.loadRows(rows);
        data.open();
        data.fieldByName(u"CODE"_s).readOnly = true;
        // The value is noted before the check, so "validated" also contains refused values and
        // shows how often the validator ran.
        data.fieldByName(u"NAME"_s).onValidate = [this](plat::db::Field &field) {
            validated.append(field.asString());
            if (field.asString() == u"BAD")
                throw plat::Error(u"名稱不可為BAD"_s);
        };
    }
    plat::db::Dataset data;
    QStringList validated;
};

// Typing puts the dataset into the Edit state, but the field changes just when Return commits the
// text, and then through the validator. After a refusal the field keeps Plum while the edit keeps
// BAD, so the user can correct what was typed.
TEST_F(DataAwareTest, EditWritesThroughTheFieldValidator)
{
    TztDBEdit edit;
    edit.SetDataSource(&data);
    edit.SetDataField(u"NAME"_s);
    EXPECT_EQ(edit.QLineEdit::text(), u"Apple"_s);

    edit.selectAll();
    typeText(&edit, u"Plum"_s);
    EXPECT_EQ(data.state(), plat::db::DataSetState::Edit);
    press(&edit, Qt::Key_Return);
    EXPECT_EQ(validated, QStringList { u"Plum"_s });
    EXPECT_EQ(data.fieldByName(u"NAME"_s).asString(), u"Plum"_s);

    edit.selectAll();
    typeText(&edit, u"BAD"_s);
    press(&edit, Qt::Key_Return);
    EXPECT_EQ(texts(), QStringList { u"名稱不可為BAD"_s });
    EXPECT_EQ(data.fieldByName(u"NAME"_s).asString(), u"Plum"_s);
    EXPECT_EQ(edit.QLineEdit::text(), u"BAD"_s);

    // Cancelling drops the pending edit before the move, and the edit then shows the new row in
    // place of the rejected text.
    data.cancel();
    data.next();
    EXPECT_EQ(edit.QLineEdit::text(), u"Pear"_s);
    // Without a field the edit keeps its last text and stops following the dataset: first() goes
    // back to Apple, but Pear stays.
    edit.SetDataField(QString());
    data.first();
    EXPECT_EQ(edit.QLineEdit::text(), u"Pear"_s);
}

// The inner scope destroys the dataset while the edit is still bound to it. Unbinding afterwards
// must not reach into the dead dataset, and the last text, Fig, remains shown.
TEST_F(DataAwareTest, DatasetDestroyedBeforeItsControl)
{
    TztDBEdit edit;
    {
        plat::db::Dataset shortLived;
        plat::db::Rows rows;
        plat::db::Column column;
        column.name = u"NAME"_s;
        column.type = plat::db::FieldType::String;
        column.size = 10;
        rows.columns.append(column);
        rows.rows = { { u"Fig"_s } };
        shortLived.loadRows(rows);
        shortLived.open();
        edit.SetDataSource(&shortLived);
        edit.SetDataField(u"NAME"_s);
        EXPECT_EQ(edit.QLineEdit::text(), u"Fig"_s);
    }
    edit.SetDataField(QString());
    EXPECT_EQ(edit.QLineEdit::text(), u"Fig"_s);
}

TEST_F(DataAwareTest, EnterMovesOnUnlessTheFieldRefuses)
{
    QWidget page;
    auto *layout = new QFormLayout(&page);
    auto *edit = new TztDBEdit(&page);
    auto *next = new QLineEdit(&page);
    layout->addRow(edit);
    layout->addRow(next);
    edit->SetDataSource(&data);
    edit->SetDataField(u"NAME"_s);
    page.show();
    // focusWidget() reports a widget just for an active window, so the page is shown and activated
    // and the events are processed before focus is checked.
    QApplication::setActiveWindow(&page);
    edit->setFocus();
    QApplication::processEvents();
    // An assertion and not an expectation: if the edit never got the focus, the later checks on
    // where it moves would mean nothing.
    ASSERT_EQ(QApplication::focusWidget(), edit);

    edit->selectAll();
    typeText(edit, u"BAD"_s);
    press(edit, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(texts(), QStringList { u"名稱不可為BAD"_s });

    edit->selectAll();
    typeText(edit, u"Kiwi"_s);
    press(edit, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(data.fieldByName(u"NAME"_s).asString(), u"Kiwi"_s);
    // The recorded messages are not cleared in between, so one entry means that the accepted value
    // added none to the earlier refusal.
    EXPECT_EQ(texts().size(), 1);
}

// A read-only field makes the edit behave as display-only without changing its own ADisplayOnly
// setting. Because the two are kept apart, binding to a writable field makes it editable again.
TEST_F(DataAwareTest, ReadOnlyFieldIsDisplayOnly)
{
    TZTBtnEdit edit;
    edit.SetDataSource(&data);
    edit.SetDataField(u"CODE"_s);
    EXPECT_EQ(edit.QLineEdit::text(), u"C1"_s);
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_FALSE(edit.focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(edit.ADisplayOnly());
    edit.SetDataField(u"NAME"_s);
    EXPECT_FALSE(edit.isReadOnly());
}

TEST_F(DataAwareTest, LookupResultGoesIntoTheField)
{
    // This fixture doesn't swap the picker entries, so the test saves the one it replaces and puts
    // it back right after the lookup.
    const auto saved = TztLookupEntries::selectPhrase;
    TztLookupEntries::selectPhrase = [](QString &phrase) {
        phrase = u"Fig"_s;
        return true;
    };
    TZTBtnEdit edit;
    edit.AValueType = vt_PS;
    edit.SetDataSource(&data);
    edit.SetDataField(u"NAME"_s);
    edit.DoOpenWin();
    TztLookupEntries::selectPhrase = saved;
    // The picked value takes the same way as a typed one, through the validator and into the
    // field, here without a Return key.
    EXPECT_EQ(validated, QStringList { u"Fig"_s });
    EXPECT_EQ(data.fieldByName(u"NAME"_s).asString(), u"Fig"_s);
}

TEST_F(DataAwareTest, ChoiceControlsFollowAndWriteTheirField)
{
    TztCheckBox check;
    check.SetDataSource(&data);
    check.SetDataField(u"FLAG"_s);
    TztComboBox combo;
    combo.MapList = true;
    combo.SetItems({ u"一般\t1"_s, u"特種\t2"_s });
    combo.SetDataSource(&data);
    combo.SetDataField(u"KIND"_s);
    TDsRadioGroup group;
    group.SetItems({ u"一般"_s, u"特種"_s });
    group.SetValues({ u"1"_s, u"2"_s });
    group.SetDataSource(&data);
    group.SetDataField(u"KIND"_s);
    // The first row has KIND "2", which both controls turn into index 1: the combo by the value
    // after the tab, the group by its separate list of values.
    EXPECT_TRUE(check.isChecked());
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(group.ItemIndex(), 1);

    data.next();
    EXPECT_FALSE(check.isChecked());
    EXPECT_EQ(combo.ItemIndex(), 0);
    EXPECT_EQ(group.ItemIndex(), 0);

    // click() acts like the user's click and writes to the field. FLAG is N on this second row, so
    // it becomes Y.
    check.click();
    EXPECT_EQ(data.state(), plat::db::DataSetState::Edit);
    EXPECT_EQ(data.fieldByName(u"FLAG"_s).asString(), u"Y"_s);
    // findChildren returns the buttons in the order they were created, so entry 1 is the one for
    // value "2". The combo bound to the same field has to follow this change without being touched
    // itself.
    qobject_cast<QRadioButton *>(group.findChildren<QRadioButton *>().value(1))->click();
    EXPECT_EQ(data.fieldByName(u"KIND"_s).asString(), u"2"_s);
    EXPECT_EQ(combo.ItemIndex(), 1);
    EXPECT_EQ(group.Value(), u"2"_s);
}

// ----- job options

class ConditionOptionsTest : public qntest::DataModuleFixture { };

// Checks the element written for each kind of control. The values are those a condition would use:
// the dates are swapped into order and converted, the button's text is trimmed, and the combo
// gives its value as text and its display text in PS.
TEST_F(ConditionOptionsTest, DoAddOptionReadsTheControls)
{
    Glb->DateKind = 1;
    Glb->DateSymbol = u"/"_s;
    QWidget page;
    auto *range = new TZTRange(&page);
    range->setObjectName(u"sp01"_s);
    range->SetCaption(u"選擇發票日期"_s);
    range->AValueType = vt_Date;
    range->edA->setText(u"2024/01/31"_s);
    range->edB->setText(u"2024/01/01"_s);
    auto *button = new TZTBtnEdit(&page);
    button->setObjectName(u"edReason"_s);
    button->SetCaption(u"註銷原因"_s);
    button->setText(u" 數量有修改 "_s);
    auto *edit = new TztDBEdit(&page);
    edit->setObjectName(u"edWE004"_s);
    edit->AValueType = vt_YYMM;
    edit->setText(u"2024/03"_s);
    auto *combo = new TztComboBox(&page);
    combo->setObjectName(u"cbKind"_s);
    combo->MapList = true;
    combo->SetItems({ u"一般\t1"_s, u"特種\t2"_s });
    combo->SetItemIndex(1);
    auto *check = new TztCheckBox(u"含作廢"_s, &page);
    check->setObjectName(u"chkVoid"_s);
    check->setChecked(true);
    auto *list = new TZTMultiSelect(&page);
    list->setObjectName(u"msPOSMC"_s);
    list->SetCaption(u"選擇門市"_s);
    list->FList->addItems({ u"S01"_s, u"S02"_s });
    auto *skipped = new TztCheckBox(u"略過"_s, &page);
    skipped->setObjectName(u"chkSkip"_s);
    // With this Tag the control is left out: DoAddOption still returns true but writes no element,
    // so chkSkip is missing from the expected list.
    skipped->Tag = 1;

    QDomDocument doc;
    QDomElement root = doc.createElement(u"BatchOption"_s);
    doc.appendChild(root);
    for (QObject *control :
        std::initializer_list<QObject *> { range, button, edit, combo, check, list, skipped })
        ASSERT_TRUE(dm->DoAddOption(root, control, QString(), QString()));

    QStringList options;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        options.append(e.tagName() + u'|' + e.attribute(u"Caption"_s) + u'|' + e.attribute(u"Kind"_s) + u'|'
            + e.attribute(u"PS"_s) + u'|' + e.text());
    // The Kind texts are fixed spellings that don't match the class names in case: TztDBEdit is
    // written as TZTDBEdit and TZTMultiSelect as TztMultiSelect. They are compared exactly, so
    // renaming a class must not change them.
    EXPECT_EQ(options,
        (QStringList { u"sp01|選擇發票日期|TZTRange||20240101～20240131"_s,
            u"edReason|註銷原因|TZTBtnEdit||數量有修改"_s, u"edWE004||TZTDBEdit||202403"_s,
            u"cbKind||TztComboBox|特種|2"_s, u"chkVoid|含作廢|TztCheckBox||Y"_s,
            u"msPOSMC|選擇門市|TztMultiSelect||S01,S02"_s }));
}

// An empty required control aborts the whole collection with the same message as AddWhere, instead
// of returning false or writing an empty option.
TEST_F(ConditionOptionsTest, RequiredEmptyControlStopsTheOptions)
{
    QWidget page;
    auto *button = new TZTBtnEdit(&page);
    button->setObjectName(u"edReason"_s);
    button->SetCaption(u"註銷原因"_s);
    button->SetRequired(true);
    QDomDocument doc;
    QDomElement root = doc.createElement(u"BatchOption"_s);
    EXPECT_THROW(dm->DoAddOption(root, button, QString(), QString()), plat::Abort);
    EXPECT_EQ(texts(), QStringList { u"註銷原因 不可空白"_s });
}

TEST_F(ConditionOptionsTest, OptionsGoBackIntoTheControls)
{
    // The same page twice: the second takes the options written from the first.
    struct Page {
        // Declared first because members are initialised in order and the controls below take this
        // widget as their parent. It also deletes them.
        QWidget widget;
        TZTRange *range = new TZTRange(&widget);
        TZTBtnEdit *button = new TZTBtnEdit(&widget);
        TztComboBox *combo = new TztComboBox(&widget);
        TztCheckBox *check = new TztCheckBox(u"含作廢"_s, &widget);
        TZTMultiSelect *list = new TZTMultiSelect(&widget);
        Page()
        {
            range->setObjectName(u"sp01"_s);
            button->setObjectName(u"edReason"_s);
            combo->setObjectName(u"cbKind"_s);
            combo->MapList = true;
            combo->SetItems({ u"一般\t1"_s, u"特種\t2"_s });
            check->setObjectName(u"chkVoid"_s);
            list->setObjectName(u"msPOSMC"_s);
        }
    };
    Page filled;
    filled.range->edA->setText(u"A01"_s);
    filled.range->edB->setText(u"B02"_s);
    filled.button->setText(u"數量有修改"_s);
    filled.combo->SetItemIndex(1);
    filled.check->setChecked(true);
    filled.list->FList->addItems({ u"S01"_s, u"S02"_s });
    const QString xml = FormOptions::toXml(*dm, &filled.widget, u"BatchOption"_s);

    Page empty;
    QStringList unknown;
    ASSERT_TRUE(FormOptions::apply(&empty.widget, xml, u"BatchOption"_s, &unknown));
    // apply() reports through this list the names it could not set, so an empty list means that
    // every option found its control.
    EXPECT_EQ(unknown, QStringList());
    EXPECT_EQ(empty.range->edA->text(), u"A01"_s);
    EXPECT_EQ(empty.range->edB->text(), u"B02"_s);
    EXPECT_EQ(empty.button->text(), u"數量有修改"_s);
    EXPECT_EQ(empty.combo->ItemIndex(), 1);
    EXPECT_TRUE(empty.check->isChecked());
    EXPECT_EQ(empty.list->Values(), (QStringList { u"S01"_s, u"S02"_s }));
    // Writing the second page out again must give the same text, which also covers anything the
    // single checks above leave out.
    EXPECT_EQ(FormOptions::toXml(*dm, &empty.widget, u"BatchOption"_s), xml);

    // Preset pairs; a combo index out of range is refused.
    ASSERT_TRUE(
        FormOptions::apply(&empty.widget, u"sp01=C1,C9||chkVoid=N||cbKind=7"_s, u"BatchOption"_s, &unknown));
    // In the preset form, "||" separates the pairs and a comma separates the two ends of a range.
    // cbKind=7 is outside the two items, so its name is reported while the other pairs are still
    // applied and apply() returns true.
    EXPECT_EQ(empty.range->edA->text(), u"C1"_s);
    EXPECT_EQ(empty.range->edB->text(), u"C9"_s);
    EXPECT_FALSE(empty.check->isChecked());
    EXPECT_EQ(unknown, QStringList { u"cbKind"_s });
}

// A queue row as an installation stored it goes into every kind of control and
// comes out as the same bytes.
TEST_F(ConditionOptionsTest, StoredQueueRowReadsBackIntoEveryKindOfControl)
{
    // The order of the attributes and the empty ones count too, since the text written back is
    // compared with this one character by character.
    const QString stored
        = u"<BatchOption>"
          u"<sp01 Caption=\"選擇發票日期\" PS=\"\" Kind=\"TZTRange\" Type=\"\">A01～B02</sp01>"
          u"<edReason Caption=\"註銷原因\" PS=\"\" Kind=\"TZTBtnEdit\" Type=\"\">數量有修改</edReason>"
          u"<edWE004 Caption=\"\" PS=\"\" Kind=\"TZTDBEdit\" Type=\"\">X9</edWE004>"
          u"<cbKind Caption=\"\" PS=\"特種\" Kind=\"TztComboBox\" Type=\"\">2</cbKind>"
          u"<chkVoid Caption=\"含作廢\" PS=\"\" Kind=\"TztCheckBox\" Type=\"\">Y</chkVoid>"
          u"<msPOSMC Caption=\"選擇門市\" PS=\"\" Kind=\"TztMultiSelect\" Type=\"\">S01,S02</msPOSMC>"
          u"</BatchOption>"_s;
    QWidget page;
    auto *range = new TZTRange(&page);
    range->setObjectName(u"sp01"_s);
    // Captions are set on the page because they are written into the XML from the controls;
    // without them the output would differ from the stored row.
    range->SetCaption(u"選擇發票日期"_s);
    auto *button = new TZTBtnEdit(&page);
    button->setObjectName(u"edReason"_s);
    button->SetCaption(u"註銷原因"_s);
    auto *edit = new TztDBEdit(&page);
    edit->setObjectName(u"edWE004"_s);
    auto *combo = new TztComboBox(&page);
    combo->setObjectName(u"cbKind"_s);
    combo->MapList = true;
    combo->SetItems({ u"一般\t1"_s, u"特種\t2"_s });
    auto *check = new TztCheckBox(u"含作廢"_s, &page);
    check->setObjectName(u"chkVoid"_s);
    auto *list = new TZTMultiSelect(&page);
    list->setObjectName(u"msPOSMC"_s);
    list->SetCaption(u"選擇門市"_s);

    QStringList unknown;
    ASSERT_TRUE(FormOptions::apply(&page, stored, u"BatchOption"_s, &unknown));
    EXPECT_EQ(unknown, QStringList());
    // The stored range is one text, split at the full-width ～ into its two ends.
    EXPECT_EQ(range->edA->text() + u'|' + range->edB->text(), u"A01|B02"_s);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(list->Values(), (QStringList { u"S01"_s, u"S02"_s }));
    EXPECT_EQ(FormOptions::toXml(*dm, &page, u"BatchOption"_s), stored);
    // The values a run reads are the stored ones.
    const JobOptions options = FormOptions::options(&page);
    const JobOptions storedOptions = JobOptions::parse(stored); // pairs() refers into it
    // Goes through the stored pairs, so each of them must be found on the page with the same
    // value.
    for (const auto &[name, value] : storedOptions.pairs())
        EXPECT_EQ(options.text(name), value) << name.toStdString();
}

// ----- the page as the user sees it

TEST_F(ControlsTest, ConditionPageScreenshot)
{
    QWidget page;
    page.setWindowTitle(u"條件"_s);
    auto *form = new QFormLayout(&page);
    auto *range = new TZTRange(&page);
    range->SetCaption(u"選擇發票日期"_s);
    range->SetARequired(true);
    range->edA->setText(u"2024/01/01"_s);
    range->edB->setText(u"2024/01/31"_s);
    form->addRow(range);
    auto *list = new TZTMultiSelect(&page);
    list->SetCaption(u"選擇銷貨單別"_s);
    list->FList->addItems({ u"2301"_s, u"2302"_s });
    // Limits the list's height so that two entries don't take up most of the page.
    list->FList->setMaximumHeight(60);
    form->addRow(list);
    auto *button = new TZTBtnEdit(&page);
    button->SetCaption(u"註銷原因"_s);
    button->SetRequired(true);
    button->setText(u"品名或數量或單價有修改"_s);
    form->addRow(button->captionLabel(), button);
    auto *edit = new TztDBEdit(&page);
    edit->SetCaption(u"發票期別"_s);
    edit->setText(u"2024/03"_s);
    edit->SetDisplayOnly(true);
    form->addRow(edit->captionLabel(), edit);
    auto *combo = new TztComboBox(&page);
    combo->SetCaption(u"類別"_s);
    combo->MapList = true;
    combo->SetItems({ u"1:一般\t1"_s, u"2:特種\t2"_s });
    form->addRow(combo->captionLabel(), combo);
    form->addRow(new TztCheckBox(u"接收後回寫發票接收日期"_s, &page));
    auto *group = new TZTRadioGroup(&page);
    group->SetCaption(u"選擇403扣抵方式"_s);
    group->SetColumns(2);
    group->SetItems({ u"比率扣抵法"_s, u"直接扣抵法"_s });
    group->WriteItemIndex(0);
    form->addRow(group);
    // The height comes from the size hint, so this has to follow the last addRow.
    page.resize(520, page.sizeHint().height());
    page.show();
    // grab() renders the page into a pixmap. The check is just that a picture results; its look is
    // not compared, and the saved file is there for a person to view.
    const QImage picture = page.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    picture.save(u"/tmp/condition_page.png"_s);
}

} // namespace
