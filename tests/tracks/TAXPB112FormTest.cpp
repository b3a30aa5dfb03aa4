/*
 * Drives the update button of the allocation form against a test database: blank fields are
 * refused with a message, complete ones fill in the first number, and an allocation that already
 * has rows is refused.
 */
#include "TAXPB112Fixture.h"

#include "controls/EditControls.h"
#include "forms/frmBase.h"
#include "tracks/forms/TAXPB112.h"

using namespace qntest;

namespace {

class TAXPB112Form : public TAXPB112Fixture { };

} // namespace

TEST_F(TAXPB112Form, UpdateButtonShowsTheFirstNumberOrRefuses)
{
    auto f = std::unique_ptr<TfrmTAXPB112>(CreateForm<TfrmTAXPB112>(nullptr, dm.get()));
    // The unique_ptr owns the form; if closing deleted it as well, it would be freed twice.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->ed01->setText(u"04595257"_s);
    f->btnUpdateClick();
    EXPECT_EQ(texts(), QStringList { u"欄位不可空白!!"_s });
    EXPECT_TRUE(f->ed04->text().isEmpty());
    messages->clear();
    f->me02->setText(u"2025/02"_s);
    f->ed03->setText(u"AB"_s);
    f->btnUpdateClick();
    EXPECT_EQ(f->ed04->text(), u"00000000"_s);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();
    // once the allocation has rows it cannot be allocated again
    run();
    // Emptied so that the last check proves the refused click filled in nothing.
    f->ed04->setText(QString());
    f->btnUpdateClick();
    EXPECT_EQ(texts().value(0), u"已分配過發票.不能自動分配!"_s);
    EXPECT_TRUE(f->ed04->text().isEmpty());
}
