// The maintenance form base's browse page and tool bar: the grid shows what the
// master query found and moves its cursor; the tool bar speaks the installation's
// language (1 Traditional and 3 Simplified Chinese, 2 English).
#include "FormFixture.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "forms/frmSingle.h"

#include <QAction>
#include <QStatusBar>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

class TfrmPAGT01 : public TfrmSingle {
    Q_OBJECT
public:
    TfrmPAGT01(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
    {
        qryMaster.setSQLText(u"SELECT * FROM PARTS\n/*WHERE*/\n/*ORDER*/"_s);
    }
    bool Init() override
    {
        MasterTable = u"PARTS"_s;
        MasterKeys = u"ID"_s;
        return TfrmSingle::Init();
    }
};

class SingleFormPagesTest : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        dm->ADOConnection1.execute(
            u"CREATE TABLE PARTS (ID varchar(10) NOT NULL PRIMARY KEY, NAME varchar(20), QTY int)"_s);
        for (const QString &row : { u"'A','bolt',5"_s, u"'B','nut',7"_s, u"'C','washer',9"_s })
            dm->ADOConnection1.execute(u"INSERT INTO PARTS (ID,NAME,QTY) VALUES ("_s + row + u')');
    }
    std::unique_ptr<TfrmPAGT01> form()
    {
        auto f = std::unique_ptr<TfrmPAGT01>(CreateForm<TfrmPAGT01>(nullptr, dm.get()));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_NE(f->Tag, -1);
        return f;
    }
    static QString cell(const TztDBGrid &grid, int row, int column)
    {
        return grid.model()->index(row, column).data().toString();
    }
};

TEST_F(SingleFormPagesTest, BrowseGridShowsTheQueriedRowsAndMovesTheCursor)
{
    auto f = form();
    f->DoDirectQuery(u"QTY>6"_s);
    ASSERT_EQ(f->PageControl1->currentWidget(), f->tsBrowse);
    EXPECT_TRUE(f->StatusBar1->currentMessage().endsWith(u"筆數:2"_s))
        << f->StatusBar1->currentMessage().toStdString();
    const TztDBGrid &grid = *f->grdMaster;
    ASSERT_EQ(grid.model()->rowCount(), 2);
    ASSERT_EQ(grid.model()->columnCount(), 3);
    const int name = grid.datasetModel()->columnOf(u"NAME"_s);
    EXPECT_EQ(grid.model()->headerData(name, Qt::Horizontal).toString(),
        f->qryMaster.fieldByName(u"NAME"_s).label());
    EXPECT_EQ(
        (QStringList { cell(grid, 0, name), cell(grid, 1, name) }), (QStringList { u"nut"_s, u"washer"_s }));

    // Choosing a row of the grid makes it the current record of the data page.
    f->grdMaster->setCurrentIndex(grid.model()->index(1, name));
    EXPECT_EQ(f->qryMaster.fieldByName(u"ID"_s).asString(), u"C"_s);
    // And the grid follows the record moved by the tool bar.
    f->btnFirst->trigger();
    EXPECT_EQ(f->grdMaster->currentIndex().row(), 0);

    // A query that finds nothing empties the grid; the next one fills it again.
    f->DoDirectQuery(u"QTY>100"_s);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    f->DoDirectQuery(QString());
    EXPECT_EQ(grid.model()->rowCount(), 3);
}

TEST_F(SingleFormPagesTest, ToolBarFollowsTheLanguageNumber)
{
    struct Case {
        int language;
        QStringList captions; // insert, edit, delete, OK, cancel, query, print, attach
    };
    const QStringList chinese { u"新增"_s, u"修改"_s, u"刪除"_s, u"確定"_s, u"取消"_s, u"查詢"_s, u"列印"_s,
        u"附件管理"_s };
    const Case cases[] = { { 1, chinese },
        { 2,
            { u"Insert"_s, u"Edit"_s, u"Delete"_s, u"OK"_s, u"Cancel"_s, u"Query"_s, u"Print"_s,
                u"Attach Document"_s } },
        { 3, chinese } };
    for (const Case &c : cases) {
        Glb->LanguageID = c.language;
        auto f = form();
        QStringList captions;
        for (QAction *action : { f->btnInsert, f->btnEdit, f->btnDelete, f->btnOk, f->btnCancel, f->btnQuery,
                 f->btnPrint, f->btnAttach })
            captions << action->text();
        EXPECT_EQ(captions, c.captions) << "LanguageID " << c.language;
    }
}

} // namespace
} // namespace qntest

#include "SingleFormPagesTest.moc"
