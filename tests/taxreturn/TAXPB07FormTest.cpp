/*
 * Checks how the TAXPB07 form builds its output path from the month and the chosen folder, with
 * the folder dialog replaced by a preset answer.
 */
#include "taxreturn/TaxReturnFixture.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/Global.h"
#include "forms/frmBase.h"
#include "taxreturn/forms/TAXPB07.h"

#include <QPushButton>

using namespace qntest;

namespace {

class TAXPB07Form : public TaxReturnFixture { };

} // namespace

TEST_F(TAXPB07Form, FormNamesTheFileAfterTheMonthOrTheFolder)
{
    class Form : public TfrmTAXPB07 {
    public:
        using TfrmTAXPB07::TfrmTAXPB07;
        QString folder;
        QString ChooseFolder() override { return folder; }
    };
    auto f = std::unique_ptr<Form>(CreateForm<Form>(nullptr, dm.get()));
    // The unique_ptr owns the form, so Qt must not delete it on close as well.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(f->windowTitle(), u"銷項零稅率憑證媒體產生作業(TAXB07)"_s);
    f->me02->setText(u"202401"_s);
    f->me02Exit();
    EXPECT_EQ(f->ed04->text(), Glb->MyDataPath + u"銷項零稅率202401.TXT"_s);
    f->folder = u"/tmp/out"_s;
    f->BitBtn1Click();
    EXPECT_EQ(f->ed04->text(), u"/tmp/out\\銷項零稅率202401.TXT"_s);
    // An empty answer, as from a cancelled dialog, must keep the path.
    f->folder.clear();
    f->BitBtn1Click();
    EXPECT_EQ(f->ed04->text(), u"/tmp/out\\銷項零稅率202401.TXT"_s);
}
