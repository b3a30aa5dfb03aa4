// The captions of a maintenance form's list: taken from the data dictionary once
// for the form's life, the columns nothing names left out of the grid in one go,
// so a quick search on an open form costs its own statement and not the captions.
#include "FormFixture.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "core/ClientDataSet.h"
#include "forms/frmSingle.h"
#include "support/StatementPlans.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

class TfrmPRTT01 : public TfrmSingle {
    Q_OBJECT
public:
    TfrmPRTT01(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
    {
        qryMaster.setSQLText(u"SELECT * FROM PARTS\n/*WHERE*/\n/*ORDER*/"_s);
        setWindowTitle(u"測試料件(PRTT01)"_s);
    }
    bool Init() override
    {
        MasterTable = u"PARTS"_s;
        MasterKeys = u"PN"_s;
        QuickField = u"PN,NAME"_s;
        QuickDefaultOrder = u"PN"_s;
        return TfrmSingle::Init();
    }
};

class GridCaptionsTest : public FormFixture {
protected:
    QStringList systemTables() const override
    {
        return FormFixture::systemTables() + QStringList { u"ADMMD"_s };
    }
    void SetUp() override
    {
        FormFixture::SetUp();
        Glb->LanguageID = 1;
        // Six columns the dictionary does not name: each one a grid reset, were they left out one by one.
        dm->ADOConnection1.execute(
            u"CREATE TABLE PARTS (PN varchar(10) NOT NULL PRIMARY KEY, NAME varchar(20), "
            u"U1 varchar(5), U2 varchar(5), U3 varchar(5), U4 varchar(5), U5 varchar(5), "
            u"U6 varchar(5), CREATOR varchar(10), FLAG int)"_s);
        dm->ADOConnection1.execute(
            u"INSERT INTO PARTS (PN,NAME,FLAG) VALUES ('A1','bolt',1),('A2','nut',1),('B1','bolt head',1)"_s);
        dm->SysConnection.execute(
            u"INSERT INTO ADMMD (MD001,MD003,MD004) VALUES ('PARTS','PN','料號'),('PARTS','NAME','品名')"_s);
    }
    // The captions of a grid's columns, in its order.
    static QStringList captions(const TztDBGrid &xGrid)
    {
        const DatasetModel *model = xGrid.datasetModel();
        QStringList shown;
        for (int column = 0; column < model->columnCount(); ++column)
            shown << model->headerData(column, Qt::Horizontal).toString();
        return shown;
    }
    // The dictionary's, then the audit columns'; the six unnamed columns left out.
    const QStringList kShown { u"料號"_s, u"品名"_s, u"建檔者"_s, u"旗標"_s };
    // Made before SetUp opens the databases: it sees every connection's statements.
    StatementSteps steps;
};

// The list opened as the form is made, and lines opened under a grid the form already
// shows: either grid is reset for its columns, then rebuilt once without those left out.
TEST_F(GridCaptionsTest, AGridLeavesOutTheColumnsNothingNamesInOneReset)
{
    TztClientDataSet lines(&dm->ADOConnection1);
    lines.setSQLText(u"SELECT * FROM PARTS"_s);
    std::unique_ptr<TfrmPRTT01> f(new TfrmPRTT01(nullptr, dm.get()));
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    auto *grid = new TztDBGrid(f.get());
    grid->setDataSet(&lines);
    QSignalSpy listResets(f->grdMaster->datasetModel(), &QAbstractItemModel::modelReset);
    QSignalSpy lineResets(grid->datasetModel(), &QAbstractItemModel::modelReset);
    f->FormCreate(); // opens the list
    ASSERT_NE(f->Tag, -1);
    f->show();
    lines.open();
    EXPECT_EQ(captions(*f->grdMaster), kShown);
    EXPECT_EQ(captions(*grid), kShown);
    // Each opened, then rebuilt once without the six (cleared and filled).
    EXPECT_LE(listResets.count(), 3);
    EXPECT_LE(lineResets.count(), 3);
}

// After the first, a quick search on the open form runs its own statement: the captions
// are the same and none is read from the dictionary again, found or not.
TEST_F(GridCaptionsTest, AQuickSearchReadsNoCaptionAgain)
{
    std::unique_ptr<TfrmPRTT01> f(CreateForm<TfrmPRTT01>(nullptr, dm.get()));
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_NE(f->Tag, -1);
    f->show();
    const auto listed = [&f] {
        QStringList keys;
        for (f->qryMaster.first(); !f->qryMaster.eof(); f->qryMaster.next())
            keys << f->qryMaster.fieldByName(u"PN"_s).asString();
        return keys;
    };
    struct Search {
        QString text;
        int field;
        bool found;
        QStringList listed;
    };
    const QList<Search> searches { { u"bolt"_s, 1, true, { u"A1"_s, u"B1"_s } },
        { u"A"_s, 0, true, { u"A1"_s, u"A2"_s } },
        { u"washer"_s, -1, false, { u"A1"_s, u"A2"_s } } }; // none found: the list stays
    for (const Search &search : searches) {
        steps.start();
        EXPECT_EQ(f->DoQuickQuery(search.text, search.field), search.found) << search.text.toStdString();
        int reads = 0;
        for (const StatementSteps::Cost &cost : steps.stop())
            reads += cost.sql.contains(u"ADMMD"_s, Qt::CaseInsensitive) ? cost.runs : 0;
        EXPECT_EQ(reads, 0) << search.text.toStdString();
        EXPECT_EQ(listed(), search.listed) << search.text.toStdString();
        EXPECT_EQ(captions(*f->grdMaster), kShown) << search.text.toStdString();
    }
}

} // namespace
} // namespace qntest

#include "GridCaptionsTest.moc"
