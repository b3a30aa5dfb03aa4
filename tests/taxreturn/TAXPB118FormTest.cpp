/*
 * Checks that the form and the directly run job write the same media bytes from the same data. The
 * job runs first and its bytes are kept in memory; then the file is removed, the return data is
 * put back, and the form repeats the run with typed values.
 */
#include "TAXPB118Fixture.h"
#include "support/WithForms.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "taxreturn/forms/TAXPB118.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qntest;

namespace {

class TAXPB118Form : public WithForms<TAXPB118Fixture> { };

} // namespace

TEST_F(TAXPB118Form, FormWritesTheSameFileAsTheJob)
{
    loadPeriod();
    const QString file = dataFile(u"12345678.TET"_s);
    run118(k118 + u"||cbo03=2||sp06=A,B"_s);
    const QByteArray headless = bytes(file);
    ASSERT_EQ(headless.size(), 2 * 1268);
    QFile::remove(file);
    // A run writes ME019 back into TAXME, so the form has to start from fresh rows.
    dm->ADOConnection1.execute(u"DELETE FROM TAXME"_s);
    loadReturnData();

    auto f = form<TfrmTAXPB118>();
    EXPECT_EQ(f->windowTitle(), u"電子發票申報書媒體產生作業(TAXPB118)"_s);
    EXPECT_FALSE(f->cbo01->isEnabled());
    EXPECT_FALSE(f->BitBtn1->isEnabled());
    EXPECT_FALSE(f->sp06->isEnabled());
    EXPECT_EQ(f->lbl10->text(), Glb->MyDataPath);
    EXPECT_EQ(f->ed15->maxLength(), 12);
    EXPECT_EQ(f->ed18->maxLength(), 10);
    f->me02->setText(u"202411"_s);
    f->cbo03->SetItemIndex(1);
    EXPECT_EQ(f->ed04->GetCaption(), u"選擇總申報公司"_s);
    f->ed04->setText(u"H"_s);
    // The name follows from H's number 12345678 in its company row; nothing was typed here.
    EXPECT_EQ(f->ed08->text(), u"12345678.TET"_s);
    EXPECT_EQ(f->lbl10->text(), file);
    f->sp06->FList->addItems({ u"A"_s, u"B"_s });
    f->ed15->setText(u"林小姐"_s);
    f->ed16->setText(u"02-87654321"_s);
    f->ed17->setText(u"AG-1234"_s);
    f->ed18->setText(u"B223456789"_s);
    ASSERT_TRUE(f->DoExecuteBatch(true, false)) << f->Job()->resultText().toStdString();
    EXPECT_EQ(bytes(file), headless);
    EXPECT_EQ(f->FTextFile->toPlainText().split(u'\n').size(), 2);

    // Going back to the first mode must also drop the units already picked.
    f->cbo03->SetItemIndex(0);
    EXPECT_FALSE(f->sp06->isEnabled());
    EXPECT_EQ(f->sp06->FList->count(), 0);
}
