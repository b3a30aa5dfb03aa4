/*
 * Checks how a job's option text becomes name and value pairs, and how control values turn into
 * stored text and back. The first test feeds XML, JSON and the name=value||name=value form to
 * JobOptions::parse and compares the flattened pairs. The second reads typed values out of one
 * parsed text, and the third exercises the static helpers for class names, values and XML
 * elements. Each test builds its own data, so none depends on another having run.
 */
#include "core/JobOptions.h"

#include <QDomDocument>
#include <QDomElement>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Keeps the order and the stored case of the names, so a comparison fails on either. An empty
// value still shows its name, as in "edPath=".
QString show(const JobOptions &options)
{
    QStringList parts;
    for (const auto &[name, value] : options.pairs())
        parts << name + u'=' + value;
    return parts.join(u'|');
}

} // namespace

TEST(JobOptions, EveryStoredFormGivesThePairsInOrder)
{
    // In the || form a piece splits at its first '=', so edPath=D:\a=b keeps D:\a=b as its value,
    // while pieces with no '=' or no name are dropped.
    const struct {
        QString text, root, expect;
    } cases[] = {
        { u"<BatchOption><sp01 Caption=\"代號\" PS=\"\" Kind=\"TZTRange\" Type=\"\">20240101～20240131</sp01>"
          u"<btnReload Caption=\"x\">Y</btnReload><edPath/></BatchOption>"_s,
            u"BatchOption"_s, u"sp01=20240101～20240131|btnReload=Y|edPath="_s },
        // Another root is not this job's options.
        { u"<ReportOption><sp01>A</sp01></ReportOption>"_s, u"BatchOption"_s, QString() },
        { u"<BatchOption><sp01>A</sp01"_s, u"BatchOption"_s, QString() },
        { u"[{\"name\":\"sp01\",\"data\":\"A～C\",\"caption\":\"代號\"},{\"name\":\"cboKind\",\"data\":5}]"_s,
            u"BatchOption"_s, u"sp01=A～C|cboKind=5"_s },
        { u"[{\"name\":\"bad name\",\"data\":\"1\"}]"_s, u"BatchOption"_s, QString() },
        { u"sp01=A,C|| CBOKIND =5||noequals||=x||edPath=D:\\a=b"_s, u"BatchOption"_s,
            u"sp01=A,C|CBOKIND=5|edPath=D:\\a=b"_s },
        { u"   "_s, u"BatchOption"_s, QString() },
    };
    for (const auto &c : cases) {
        // Declared inside the loop so that one case's message cannot carry over into the next.
        QString error;
        EXPECT_EQ(show(JobOptions::parse(c.text, c.root, &error)), c.expect) << c.text.toStdString();
        // Only a text that could not be read at all is an error.
        EXPECT_EQ(error.isEmpty(), !c.expect.isEmpty() || c.text.trimmed().isEmpty()) << c.text.toStdString();
    }
}

TEST(JobOptions, ReadersTakeTheFormsTheControlsWrite)
{
    const JobOptions o = JobOptions::parse(
        u"A=Y||b=n||c=1||d=True||r1=2024/01/01～2024/01/31||r2= X , Y ||r3=only||t= text ||l=A, B,,C "_s);
    EXPECT_TRUE(o.flag(u"a"_s));
    // The default of true proves that the stored "n" gave the false, not the fallback.
    EXPECT_FALSE(o.flag(u"B"_s, true));
    EXPECT_TRUE(o.flag(u"c"_s));
    EXPECT_TRUE(o.flag(u"d"_s));
    EXPECT_TRUE(o.flag(u"missing"_s, true));
    EXPECT_EQ(o.range(u"r1"_s), std::make_pair(u"2024/01/01"_s, u"2024/01/31"_s));
    // range trims both ends, whereas text below keeps the spaces around its value.
    EXPECT_EQ(o.range(u"r2"_s), std::make_pair(u"X"_s, u"Y"_s));
    EXPECT_EQ(o.range(u"r3"_s), std::make_pair(u"only"_s, QString()));
    EXPECT_EQ(o.list(u"l"_s), (QStringList { u"A"_s, u"B"_s, u"C"_s }));
    EXPECT_EQ(o.text(u"T"_s), u" text "_s);
    EXPECT_EQ(o.text(u"missing"_s, u"def"_s), u"def"_s);

    // Works on a copy so that o stays the base for the count: R1 replaces r1 despite its case and
    // only "new" is added, taking 9 pairs to 10.
    JobOptions changed = o;
    changed.set(u"R1"_s, u"x～y"_s);
    changed.set(u"new"_s, u"1"_s);
    EXPECT_EQ(changed.range(u"r1"_s), std::make_pair(u"x"_s, u"y"_s));
    EXPECT_EQ(changed.pairs().size(), o.pairs().size() + 1);
}

// Each kind of control: its class names, its stored value written and read back,
// and the element as the queue rows hold it.
TEST(JobOptions, EveryKindOfControlKeepsItsStoredForm)
{
    const struct {
        QString className, stored;
        OptionKind kind;
    } kinds[] = {
        { u"tztcombobox"_s, u"TztComboBox"_s, OptionKind::ComboBox },
        { u"TComboBox"_s, u"TComboBox"_s, OptionKind::ComboBox },
        { u"TztCheckBox"_s, u"TztCheckBox"_s, OptionKind::CheckBox },
        { u"TCHECKBOX"_s, u"TCheckBox"_s, OptionKind::CheckBox },
        { u"TztRange"_s, u"TZTRange"_s, OptionKind::Range },
        { u"TZTBtnEdit"_s, u"TZTBtnEdit"_s, OptionKind::ButtonEdit },
        { u"TZTDBEdit"_s, u"TZTDBEdit"_s, OptionKind::DbEdit },
        { u"TEdit"_s, u"TEdit"_s, OptionKind::Edit },
        { u"TztMultiSelect"_s, u"TztMultiSelect"_s, OptionKind::MultiSelect },
        { u"TztMemo"_s, QString(), OptionKind::None },
    };
    for (const auto &k : kinds) {
        // Starts as junk so that an unknown class must clear it: TztMemo expects an empty name,
        // not an untouched one.
        QString stored = u"junk"_s;
        EXPECT_EQ(JobOptions::kindOf(k.className, &stored), k.kind) << k.className.toStdString();
        EXPECT_EQ(stored, k.stored);
    }

    // 7 is an index no check expects, so a call that succeeds without writing it is caught.
    int index = 7;
    // No selection is index -1 and is stored as 0, which reads back as -1 below.
    EXPECT_EQ(JobOptions::comboValue(-1), u"0"_s);
    EXPECT_TRUE(JobOptions::comboIndex(JobOptions::comboValue(4), index));
    EXPECT_EQ(index, 4);
    EXPECT_TRUE(JobOptions::comboIndex(u" 0 "_s, index));
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(JobOptions::comboIndex(u"x"_s, index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(JobOptions::isChecked(JobOptions::checkValue(true)));
    EXPECT_FALSE(JobOptions::isChecked(JobOptions::checkValue(false)));
    EXPECT_FALSE(JobOptions::isChecked(u"y"_s)); // only "Y" ticks a box
    EXPECT_EQ(JobOptions::rangeParts(JobOptions::rangeValue(u"A"_s, u"C"_s)), std::make_pair(u"A"_s, u"C"_s));
    EXPECT_EQ(JobOptions::rangeParts(u"A, C"_s), std::make_pair(u"A"_s, u" C"_s)); // preset pairs
    // The ～ wins over a comma, so the comma stays in the first part.
    EXPECT_EQ(JobOptions::rangeParts(u"A,B～C"_s), std::make_pair(u"A,B"_s, u"C"_s));
    EXPECT_EQ(JobOptions::rangeParts(u"A"_s), std::make_pair(u"A"_s, QString()));
    EXPECT_EQ(JobOptions::listValues(JobOptions::listValue({ u"S1"_s, u"S2"_s })),
        (QStringList { u"S1"_s, u"S2"_s }));
    // Empty text gives no values, not one empty value.
    EXPECT_EQ(JobOptions::listValues(QString()), QStringList());

    QDomDocument doc;
    QDomElement root = doc.createElement(u"BatchOption"_s);
    doc.appendChild(root);
    // The third field is written as Kind and the fourth as PS, so swapping them changes the text
    // compared below.
    JobOptions::appendElement(root, { u"cbKind"_s, u"種類"_s, u"TztComboBox"_s, u"特種"_s, u"2"_s });
    JobOptions::appendElement(root, { u"edPath"_s, u"路徑"_s, u"TEdit"_s, QString(), QString() });
    EXPECT_EQ(JobOptions::xmlText(doc),
        u"<BatchOption><cbKind Caption=\"種類\" PS=\"特種\" Kind=\"TztComboBox\" Type=\"\">2</cbKind>"
        u"<edPath Caption=\"路徑\" PS=\"\" Kind=\"TEdit\" Type=\"\"/></BatchOption>"_s);
}
