// An entry form confirming through the posting factory registered as the
// posting host (the posting form kit): the run's verdict and text reach the user.
#include "posting/formkit/PostingFormKit.h"

#include "forms/frmSingle.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

class TfrmSTKT01 : public TfrmSingle {
    Q_OBJECT
public:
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
        return TfrmSingle::Init();
    }
};

class PostingFormTest : public PostingFormKit {
protected:
    QStringList erpTables() const override { return { u"STKTA"_s, u"STKTB"_s }; }
    void SetUp() override
    {
        PostingFormKit::SetUp();
        setCMSMA({});
        // TA-0001 carries 5 into the line TB-0001-0001.
        rows(u"STKTA"_s, u"TA001,TA002,TA006,FLAG"_s, { { u"TA"_s, u"0001"_s, u"N"_s, 1 } });
        rows(u"STKTB"_s, u"TB001,TB002,TB003,TB005,TB006,TB008,TB017,TB018,FLAG"_s,
            { { u"TA"_s, u"0001"_s, u"0001"_s, u"TB"_s, u"0001"_s, 5, 0, u"N"_s, 1 },
                { u"TB"_s, u"0001"_s, u"0001"_s, QString(), QString(), 0, 10, u"Y"_s, 1 } });
    }
};

TEST_F(PostingFormTest, ConfirmsThroughTheRegisteredFactory)
{
    auto f = openForm<TfrmSTKT01>();
    ASSERT_EQ(f->qryMaster.recordCount(), 1);
    // A success only beeps.
    ASSERT_TRUE(f->Confirm(daConfirm));
    EXPECT_EQ(shownTexts(), QStringList {});
    EXPECT_EQ(value(u"SELECT TA006+'|'+MODIFIER FROM STKTA"_s), u"Y|U1");
    EXPECT_EQ(value(u"SELECT TB018 FROM STKTB WHERE TB001='TA'"_s), u"Y");
    EXPECT_EQ(value(u"SELECT TB017 FROM STKTB WHERE TB001='TB'"_s).toDouble(), 15);
    EXPECT_EQ(f->qryMaster.fieldByName(u"TA006"_s).asString(), u"Y");

    // A failure shows the run's text: the document changed behind the form,
    // to be queried again.
    dm->ADOConnection1.execute(u"UPDATE STKTA SET FLAG=FLAG+1"_s);
    EXPECT_FALSE(f->Confirm(daCancelConfirm));
    EXPECT_EQ(shownTexts(),
        QStringList { u"單據 TA-0001 未處理: 在讀取後已被其他作業異動, 請重新查詢\r"
                      "確認或取消確認資料單身共  0筆;成功  0筆;失敗  0筆;\r"_s });
    EXPECT_EQ(value(u"SELECT TA006 FROM STKTA"_s), u"Y");
}

TEST_F(PostingFormTest, AnUnconfirmedDocumentIsNoSuccess)
{
    bool refuse = true;
    EngineHooks hooks;
    hooks.afterDetailDone = [&refuse](TbaseTxnDM &, bool allDone) { return allDone && !refuse; };
    ScopedTestEngine engine(u"TXNMODI001"_s, stockTableMap(), hooks);
    auto f = openForm<TfrmSTKT01>();
    EXPECT_FALSE(f->Confirm(daConfirm));
    const QStringList shown = shownTexts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(u"單據 TA-0001 未完成: 單身完成後處理失敗 (AfterDetailDone)\r"_s))
        << shown.first().toStdString();
    EXPECT_EQ(
        value(u"SELECT TA006 FROM STKTA"_s), u"N"); // the form's path writes the status once, at the end
    refuse = false;
    EXPECT_TRUE(f->Confirm(daConfirm));
    EXPECT_EQ(value(u"SELECT TA006 FROM STKTA"_s), u"Y");
}

} // namespace
} // namespace qntest

#include "PostingFormTest.moc"
