// The demo installation's cashier proof: the store's range is a monthly
// invoice range of its filing company, so the proof names the seller and its
// left code starts with the whole 77-character head.
#include "ProofFixture.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "proofs/forms/POSPR01.h"
#include "support/DemoInstallation.h"

#include <QDir>
#include <QFile>

using namespace qntest;

namespace {

class DemoProof : public DemoProgramTest {
protected:
    void SetUp() override
    {
        DemoProgramTest::SetUp();
        if (HasFatalFailure())
            return;
        // The installation ships no QR code key: the site sets its own.
        dm->DoSetCMSKB(u"_QRCODE_KEY"_s, u"0123456789ABCDEF0123456789ABCDEF"_s, u"C"_s, QString());
        QDir().mkpath(Glb->MyDataPath);
    }
    QTemporaryDir work;
};

} // namespace

TEST_F(DemoProof, TheCashierProofNamesTheSellerAndCarriesBothCodes)
{
    if (!proofReadersAvailable())
        GTEST_SKIP() << "needs poppler-utils and zbar-tools";
    auto *raw = new PdfPrinted<TfrmPOSPR01>(nullptr, dm.get());
    raw->printFile = work.path() + u"/printed.pdf"_s;
    raw->FormCreate();
    std::unique_ptr<PdfPrinted<TfrmPOSPR01>> form(raw);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_NE(form->Tag, -1) << texts().join(u'|').toStdString();
    // The business buyer's bill, printed on paper already.
    form->edPOSNO->setText(u"S001-0002"_s);
    form->chkTG257->setChecked(true);
    form->chkTG257Click();
    form->btnPrintClick();
    ASSERT_TRUE(QFile::exists(form->printFile)) << texts().join(u'|').toStdString();

    const QString text = proofPdfText(form->printFile);
    for (const QString &expected : { u"示範科技股份有限公司台北門市"_s, u"87654322"_s, u"AC-00000001"_s })
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
    form->qryMain.first();
    const QString left = form->qryMain.fieldByName(u"QRCODE"_s).asString();
    const QString right = form->qryMain.fieldByName(u"QRCODE2"_s).asString();
    // The head: number, date, random code, sales 1000 and total 1050, buyer, seller, check text.
    const QString head = left.section(u':', 0, 0);
    ASSERT_EQ(head.size(), 77) << left.toStdString();
    EXPECT_TRUE(head.startsWith(u"AC00000001"_s));
    EXPECT_EQ(head.mid(21, 16), u"000003e80000041a"_s);
    EXPECT_EQ(head.mid(37, 16), u"2222222487654322"_s);
    const QByteArray decoded = proofPdfSymbols(work.path(), form->printFile).join();
    for (const QString &code : { left, right })
        EXPECT_TRUE(decoded.contains(code.toUtf8())) << code.toStdString();
    EXPECT_FALSE(texts().contains(u"二維條碼77碼長度錯誤:"_s + left));
}
