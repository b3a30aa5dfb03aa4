/*
 * Feeds option text to a page of controls and compares what they hold afterwards. A source page is
 * filled by hand and written out with toXml; apply then puts that XML, a JSON list or name=value
 * pairs joined by || into a fresh target page. Page::state() flattens the five controls into one
 * string, so a whole page is compared at once. The second test covers names without a control and
 * empty text.
 */
#include "FormFixture.h"

#include "forms/FormOptions.h"

using namespace qntest;

namespace {

class FormOptionsTest : public FormFixture {
protected:
    // A condition page with one control of each kind.
    struct Page {
        Page()
        {
            range = new TestCondition(&widget, u"sp01"_s, u"TZTRange"_s, u"代號"_s);
            combo = new TestCondition(&widget, u"cboKind"_s, u"TztComboBox"_s, u"種類"_s);
            check = new TestCondition(&widget, u"btnReload"_s, u"TztCheckBox"_s, u"重新產生"_s);
            multi = new TestCondition(&widget, u"msStore"_s, u"TztMultiSelect"_s, u"門市"_s);
            edit = new TestCondition(&widget, u"edPath"_s, u"TEdit"_s, u"路徑"_s);
        }
        // Untouched controls give "||-1|N||": two empty range ends, combo index -1, an unticked
        // box, no chosen values and an empty edit.
        QString state() const
        {
            return range->valueA() + u'|' + range->valueB() + u'|' + QString::number(combo->m_index) + u'|'
                + (check->m_checked ? u"Y"_s : u"N"_s) + u'|' + multi->chosenValues().join(u'+') + u'|'
                + edit->text();
        }
        // Parent of the five controls, which are freed with it.
        QWidget widget;
        TestCondition *range, *combo, *check, *multi, *edit;
    };
};

} // namespace

TEST_F(FormOptionsTest, EveryFormOfOptionsReachesTheControls)
{
    Page source;
    source.range->setRange(u"A"_s, u"C"_s);
    source.combo->m_index = 4;
    source.check->m_checked = true;
    source.multi->setOptionValue(u"S1,S2"_s);
    source.edit->setText(u"D:\\OUT"_s);
    const QString xml = FormOptions::toXml(*dm, &source.widget, u"BatchOption"_s);
    const QString expected = u"A|C|4|Y|S1+S2|D:\\OUT"_s;

    const struct {
        // Combo text is one above the index, so 5 gives 4. CBOKIND reaches cboKind: case is
        // ignored. The last text has another root element and changes nothing.
        QString text, expect;
    } cases[] = {
        { xml, expected },
        { u"[{\"caption\":\"代號\",\"name\":\"sp01\",\"kind\":\"TZTRange\",\"data\":\"A～C\",\"ps\":\"\","
          u"\"type\":\"\"},"
          u"{\"caption\":\"種類\",\"name\":\"cboKind\",\"kind\":\"TztComboBox\",\"data\":\"5\",\"ps\":\"\",\"type\":\"\"}]"_s,
            u"A|C|4|N||"_s },
        { u"sp01=A,C||CBOKIND=5||btnReload=Y||msStore=S1,S2||edPath=D:\\OUT"_s, expected },
        { u"sp01=B～B||nosuch=1"_s, u"B|B|-1|N||"_s },
        { u"<ReportOption><sp01>A～C</sp01></ReportOption>"_s, u"||-1|N||"_s },
    };
    for (const auto &c : cases) {
        Page target;
        FormOptions::apply(&target.widget, c.text, u"BatchOption"_s);
        EXPECT_EQ(target.state(), c.expect) << "apply(" << c.text.toStdString() << ")";
    }
}

TEST_F(FormOptionsTest, UnknownNamesAreReported)
{
    Page target;
    QStringList unknown;
    // An unknown name still counts as applied; only empty text gives false here.
    EXPECT_TRUE(FormOptions::apply(&target.widget, u"sp01=A,B||nosuch=1"_s, u"BatchOption"_s, &unknown));
    EXPECT_EQ(unknown, QStringList { u"nosuch"_s });
    EXPECT_FALSE(FormOptions::apply(&target.widget, QString(), u"BatchOption"_s));
}
