// The forms of the output-voucher generation.
#include "VoucherJobsFixture.h"
#include "support/WithForms.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "tax/forms/TAXPB02.h"
#include "tax/forms/TAXPB117.h"

#include <QLabel>

using namespace qntest;

namespace {

class OutputVoucherForms : public WithForms<VoucherJobsFixture> { };

} // namespace

// The forms: TAXPB01 and TAXPB117 run as TAXPB02; ed03 starts with the first
// company and shows its name; a code the check refuses keeps the focus.
TEST_F(OutputVoucherForms, FormsRunAsTAXPB02)
{
    auto f = form<TfrmTAXPB02>();
    EXPECT_EQ(f->Job()->PRID, u"TAXPB02"_s);
    EXPECT_EQ(f->ed03->text(), u"C01"_s);
    EXPECT_EQ(f->lbl03_1->text(), u"一號"_s);
    EXPECT_TRUE(f->chk06->isChecked());
    EXPECT_TRUE(f->chk08->isChecked());
    EXPECT_FALSE(f->chk05->isEnabled());
    f->ed03->setText(u"C02"_s);
    EXPECT_TRUE(f->ed03Exit());
    EXPECT_EQ(f->lbl03_1->text(), u"二號"_s);
    f->ed03->setText(u"ZZ"_s);
    EXPECT_FALSE(f->ed03Exit());
    EXPECT_TRUE(texts().join(u'|').contains(u"資料輸入錯誤!"_s)) << texts().join(u'|').toStdString();
    auto e = form<TfrmTAXPB117>();
    EXPECT_EQ(e->Job()->PRID, u"TAXPB02"_s);
    EXPECT_FALSE(e->chk08->isChecked());
    EXPECT_FALSE(e->Job()->AllowStop);
}
