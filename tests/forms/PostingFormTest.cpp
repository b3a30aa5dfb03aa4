// A maintenance form confirming through the posting factory registered as the
// posting host.
#include "forms/FormFixture.h"
#include "forms/frmSingle.h"
#include "jobs/PostingHost.h"
#include "platform/Clock.h"
#include "posting/framework/ConfirmM.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

class TfrmSTKT01 : public TfrmSingle {
    Q_OBJECT
public:
    // The statement text is given to qryMaster while the form is constructed, and the names it
    // works with follow in Init.
    TfrmSTKT01(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
    {
        qryMaster.setSQLText(u"SELECT * FROM STKTA\n/*WHERE*/\n/*ORDER*/"_s);
        setWindowTitle(u"庫存單(STKT01)"_s);
    }
    bool Init() override
    {
        MasterTable = u"STKTA"_s;
        MasterKeys = u"TA001,TA002"_s;
        MasterConfirmField = u"TA006"_s;
        TransManagerID = u"MODI001"_s;
        // The base Init is called last so that it starts with the table, keys, confirm field and
        // transaction number already set.
        return TfrmSingle::Init();
    }
};

class PostingFormTest : public FormFixture {
protected:
    QStringList companyTables() const override
    {
        return FormFixture::companyTables() + QStringList { u"STKTA"_s, u"STKTB"_s };
    }
    void SetUp() override
    {
        FormFixture::SetUp();
        dm->ADOConnection1.execute(u"INSERT INTO CMSMA (MA001) VALUES ('1')"_s);
        dm->ADOConnection1.execute(
            u"INSERT INTO STKTA (TA001,TA002,TA006,FLAG) VALUES ('TA','0001','N',1)"_s);
        // This line carries 5 in TB008 and names TB, 0001 in TB005 and TB006, the row inserted
        // next. Confirming has to add the 5 to that row's TB017, which starts at 10.
        dm->ADOConnection1.execute(u"INSERT INTO STKTB (TB001,TB002,TB003,TB005,TB006,TB008,TB018,FLAG) "
                                   "VALUES ('TA','0001','0001','TB','0001',5,'N',1)"_s);
        dm->ADOConnection1.execute(
            u"INSERT INTO STKTB (TB001,TB002,TB003,TB017,TB018,FLAG) VALUES ('TB','0001','0001',10,'Y',1)"_s);
        fixedClock = std::make_unique<plat::ScopedFixedClock>(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
        RegisterPostingHost(&host);
        dmMIS = dm.get();
    }
    void TearDown() override
    {
        // The registration and dmMIS are bare pointers to the fixture's host and data module, so
        // both are cleared before the base fixture is torn down.
        RegisterPostingHost(nullptr);
        dmMIS = nullptr;
        fixedClock.reset();
        FormFixture::TearDown();
    }
    // Gives the first column of the first row as text; without a row the result is an empty
    // string, so an expected value then fails to match.
    QString value(const QString &sql)
    {
        return dm->ADOConnection1.select(sql).rows.value(0).value(0).toString();
    }
    TPostingFactoryHost host;
    std::unique_ptr<plat::ScopedFixedClock> fixedClock;
};

TEST_F(PostingFormTest, ConfirmsThroughTheRegisteredFactory)
{
    auto f = std::unique_ptr<TfrmSTKT01>(CreateForm<TfrmSTKT01>(nullptr, dm.get()));
    // The unique_ptr owns the form, so closing must not delete it as well.
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_EQ(f->qryMaster.recordCount(), 1);
    // Boxes are counted from here, so one shown while the form was created does not disturb the
    // checks.
    const qsizetype boxes = texts().size();
    // A success only beeps.
    ASSERT_TRUE(f->Confirm(daConfirm));
    EXPECT_EQ(texts().size(), boxes);
    EXPECT_EQ(value(u"SELECT TA006+'|'+MODIFIER FROM STKTA"_s), u"Y|U1");
    EXPECT_EQ(value(u"SELECT TB018 FROM STKTB WHERE TB001='TA'"_s), u"Y");
    // 10 in stock plus the 5 of the confirmed line.
    EXPECT_EQ(value(u"SELECT TB017 FROM STKTB WHERE TB001='TB'"_s).toDouble(), 15);
    EXPECT_EQ(f->qryMaster.fieldByName(u"TA006"_s).asString(), u"Y");

    // A failure shows the run's text: the document changed behind the form.
    dm->ADOConnection1.execute(u"UPDATE STKTA SET FLAG=FLAG+1"_s);
    // FLAG in the table is now one higher than in the row the form loaded, so the cancel is
    // refused and TA006 stays Y.
    EXPECT_FALSE(f->Confirm(daCancelConfirm));
    ASSERT_EQ(texts().size(), boxes + 1);
    EXPECT_EQ(texts().last(), u"確認或取消確認資料單身共  0筆;成功  0筆;失敗  0筆;\r"_s);
    EXPECT_EQ(value(u"SELECT TA006 FROM STKTA"_s), u"Y");
}

} // namespace
} // namespace qntest

#include "PostingFormTest.moc"
