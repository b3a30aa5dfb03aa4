/*
 * Checks the TAXPB06 form from two sides: it must write the same bytes as the job run straight
 * from an option string, and its fields must follow one another as entries change. The first test
 * runs the job, puts the return data back and repeats the run through the form. The second moves
 * the period and the return type and watches the year-end fields. The tests set the controls
 * directly and trigger the leave-field handling themselves.
 */
#include "support/WithForms.h"
#include "taxreturn/TaxReturnFixture.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "taxreturn/forms/TAXPB06.h"

#include <QListWidget>

using namespace qntest;

namespace {

class TAXPB06FormTest : public WithForms<TaxReturnFixture> { };

} // namespace

TEST_F(TAXPB06FormTest, FormWritesTheSameFilesAsTheJobRunWithoutIt)
{
    loadPeriod();
    const QString file = mediaFile(u"12345678.TET"_s);
    auto job = run(u"me02=202411||ed04=H||ed08=12345678.TET||cbo03=2||sp06=A,B"_s);
    const QByteArray headless = bytes(file);
    ASSERT_EQ(headless.size(), 2 * 1268) << job->resultText().toStdString();
    // Removed so that the bytes read after the form's run can only come from that run.
    QFile::remove(file);
    dm->ADOConnection1.execute(u"DELETE FROM TAXME"_s); // the run wrote its results back
    loadReturnData();

    auto f = form<TfrmTAXPB06>();
    EXPECT_EQ(f->windowTitle(), u"申報書媒體產生作業(TAXPB06)"_s);
    EXPECT_FALSE(f->cbo01->isEnabled());
    EXPECT_FALSE(f->sp06->isEnabled());
    EXPECT_TRUE(f->ed14->isHidden());
    f->me02->setText(u"202411"_s);
    // SetItemIndex counts from 0 and the option string from 1, so index 1 stands for the cbo03=2
    // used above.
    f->cbo03->SetItemIndex(1);
    EXPECT_TRUE(f->sp06->isEnabled());
    EXPECT_EQ(f->ed04->GetCaption(), u"選擇總申報公司"_s);
    f->ed04->setText(u"H"_s);
    EXPECT_EQ(f->ed08->text(), u"12345678.TET"_s);
    EXPECT_FALSE(f->chk12->isEnabled()); // a 401 return has no year-end adjustment
    f->sp06->FList->addItems({ u"A"_s, u"B"_s });
    ASSERT_TRUE(f->DoExecuteBatch(true, false)) << f->Job()->resultText().toStdString();
    EXPECT_EQ(bytes(file), headless);

    // Another mode empties the unit list.
    f->cbo03->SetItemIndex(0);
    EXPECT_FALSE(f->sp06->isEnabled());
    EXPECT_EQ(f->sp06->FList->count(), 0);
    EXPECT_EQ(f->ed04->GetCaption(), u"選擇申報公司"_s);

    // An unknown company leaves the file names; it is said as the field is left.
    messages->clear();
    f->ed04->setText(u"ZZ"_s);
    EXPECT_FALSE(texts().contains(u"資料輸入錯誤!"_s));
    Q_EMIT f->ed04->editingFinished();
    EXPECT_TRUE(texts().contains(u"資料輸入錯誤!"_s));
    EXPECT_EQ(f->ed08->text(), u"12345678.TET"_s);
}

TEST_F(TAXPB06FormTest, YearEndAdjustmentIsOfferedForADecember403Only)
{
    returnData(u"H"_s, u"202412"_s, u"202412"_s);
    // Both rows end in 202412, so a start in December or November leads to a December return;
    // October gets no row.
    returnData(u"H"_s, u"202411"_s, u"202412"_s);
    auto f = form<TfrmTAXPB06>();
    f->me02->setText(u"202412"_s);
    f->ed04->setText(u"H"_s);
    EXPECT_FALSE(f->chk12->isEnabled());
    f->cbo01->SetItemIndex(1); // the 403 return
    EXPECT_TRUE(f->rg13->isEnabled());
    EXPECT_FALSE(f->ed14->isHidden());
    EXPECT_EQ(f->ed14->text(), u"12345678.T01"_s);
    EXPECT_TRUE(f->chk12->isEnabled());
    EXPECT_TRUE(f->ed11->isEnabled());
    // Ticked here so that the October step can show the tick is cleared, not only the box
    // disabled.
    f->chk12->setChecked(true);
    // November opens a two-month return: offered; October is not.
    f->me02->setText(u"202411"_s);
    f->me02Exit();
    EXPECT_TRUE(f->chk12->isEnabled());
    f->me02->setText(u"202410"_s);
    f->me02Exit();
    EXPECT_FALSE(f->chk12->isEnabled());
    EXPECT_FALSE(f->chk12->isChecked());
    EXPECT_FALSE(f->ed11->isEnabled());
    f->cbo01->SetItemIndex(0);
    EXPECT_FALSE(f->rg13->isEnabled());
    EXPECT_TRUE(f->ed14->isHidden());
}
