/*
 * Drives the return data form through one insert, from the preset values to the saved row. A row
 * for H and 202411 is stored beforehand, so the first save meets a taken key and the second, after
 * the start month is changed, goes through. Values are set on the master data set, where the field
 * checks run, and messages are read back between steps.
 */
#include "support/WithForms.h"
#include "taxreturn/TaxReturnFixture.h"

#include "taxreturn/forms/TAXPI04.h"

using namespace qntest;

namespace {

class TAXPI04FormTest : public WithForms<TaxReturnFixture> {
protected:
    // Writes the stored value; the field's checks run.
    static bool set(TDataSet &xData, const QString &xField, const QString &xValue)
    {
        try {
            xData.fieldByName(xField).setAsString(xValue);
            return true;
        } catch (const plat::Abort &) {
            return false;
        }
    }
};

} // namespace

TEST_F(TAXPI04FormTest, NewRowsGetDefaultsAndTheirPeriodAndKeyChecked)
{
    returnData(u"H"_s, u"202411"_s, u"202412"_s);
    auto f = form<TfrmTAXPI04>();
    EXPECT_EQ(f->windowTitle(), u"營業稅申報資料建立作業(TAXPI04)"_s);
    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &m = f->qryMaster;
    QStringList defaults;
    for (const QString &field : { u"ME005"_s, u"ME006"_s, u"ME007"_s, u"ME042"_s, u"ME131"_s })
        defaults << m.fieldByName(field).asString();
    EXPECT_EQ(defaults, (QStringList { u"N"_s, u"1"_s, u"1"_s, u"N"_s, u"N"_s }));

    // Reading the messages also clears them, so earlier ones don't count in the checks that
    // follow.
    shown();
    EXPECT_FALSE(put(m, u"ME001"_s, u"ZZ"_s));
    EXPECT_TRUE(put(m, u"ME001"_s, u"H"_s));
    EXPECT_EQ(m.fieldByName(u"ME001C"_s).asString(), u"H公司"_s);

    // A start period after the end period is refused; the end period alone is not checked.
    EXPECT_TRUE(set(m, u"ME003"_s, u"202412"_s));
    shown();
    EXPECT_FALSE(set(m, u"ME002"_s, u"202501"_s));
    EXPECT_EQ(shown(), QStringList { u"E100082"_s });
    EXPECT_TRUE(set(m, u"ME002"_s, u"202411"_s));
    EXPECT_TRUE(set(m, u"ME003"_s, u"202410"_s));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(set(m, u"ME003"_s, u"202412"_s));

    // The key of an existing row is refused on insert.
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_TRUE(shown().contains(u"E000002"_s));
    EXPECT_TRUE(set(m, u"ME002"_s, u"202409"_s));
    EXPECT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    // The row added by returnData keeps an empty ME007, as the default 1 comes from the form's
    // insert.
    EXPECT_EQ(rows(u"SELECT ME002,ME003,ME007,ME131 FROM TAXME WHERE ME001='H' ORDER BY ME002"_s),
        (QStringList { u"202409|202412|1|N"_s, u"202411|202412||N"_s }));
}
