/*
 * Tests the query forms from the conditions to the rows, the footer sums and the error log. Two
 * small forms, one over the plain query base and one over the application server base, build their
 * SQL in DoMyQuery from a range control, and DoMyRun or the query button drives them. The fixture
 * creates a four-row table before a form is made, and the expected sums follow from those rows. A
 * run that succeeds ends on the result page, while a failing one leaves the result closed and its
 * error in the log.
 */
#include "FormFixture.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/RangeControls.h"
#include "forms/frmBaseQry.h"
#include "forms/frmTierBase.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

using namespace qntest;

namespace {

// The statement of the test queries: the invoices of QRYINV within the range of rgNO.
QString invoiceStatement(TZTRange *range, const QString &table)
{
    // The condition 1=1 lets AddWhere append its part with a leading AND and keeps the clause
    // valid when the range is empty, which then selects every row. Bounds A001 and A002 append AND
    // (NO>=N'A001' AND NO<=N'A002').
    QString where = u" WHERE 1=1 "_s;
    range->AddWhere(where, u"NO"_s, u" AND "_s);
    return u"SELECT NO,AMT,QTY,NOTE FROM "_s + table + u"\r\n/*WHERE*/"_s + where + u"\r\nORDER BY NO"_s;
}

// A query form the tests steer through its public fields: table picks the table to read, paramSql
// replaces the built statement, and openItself makes DoMyQuery open the result on its own. It
// reports back through statement, the last text built from the range, and opens, the number of
// times the result was opened.
class TfrmQRYT01 : public TfrmBaseQry {
    Q_OBJECT
public:
    TfrmQRYT01(QWidget *parent, TdmBase *xDm) : TfrmBaseQry(parent, xDm)
    {
        rgNO = new TZTRange(ts01);
        rgNO->setObjectName(u"rgNO"_s);
        rgNO->SetCaption(u"單號"_s);
        conditionLayout()->addWidget(rgNO);
        setWindowTitle(u"測試查詢(QRYT01)"_s);
        FooterTotalFields = u"AMT,QTY"_s;
    }
    bool DoMyQuery() override
    {
        // When the base refuses, the refusal is passed on and no new statement is prepared.
        if (!TfrmBaseQry::DoMyQuery())
            return false;
        // A statement in paramSql takes the place of the range, whose bounds then have no effect.
        // Its parameter K is bound after PrepareSQL, because the parameter comes from the text
        // given there.
        if (!paramSql.isEmpty()) {
            PrepareSQL(&qryResult, paramSql);
            qryResult.paramByName(u"K"_s).setAsString(u"B001"_s);
        } else {
            statement = invoiceStatement(rgNO, table);
            PrepareSQL(&qryResult, statement);
        }
        // The result is already open when DoMyQuery returns, so the run that called it must keep
        // it and not open it a second time.
        if (openItself)
            RunSQL(&qryResult, QVariantList {}, 0, true);
        return true;
    }
    void qryResultAfterOpen() override
    {
        // The base handler still has to be called, since this override only adds the count.
        ++opens;
        TfrmBaseQry::qryResultAfterOpen();
    }

    TZTRange *rgNO = nullptr;
    QString table = u"QRYINV"_s, statement, paramSql;
    bool openItself = false;
    int opens = 0;
};

// The counterpart over the application server base. It prepares the same range statement and
// leaves running it to the base, so the tests can compare both ways with the same rows.
class TfrmQRYT02 : public TfrmTierQuery {
    Q_OBJECT
public:
    TfrmQRYT02(QWidget *parent, TdmBase *xDm) : TfrmTierQuery(parent, xDm)
    {
        rgNO = new TZTRange(ts01);
        rgNO->setObjectName(u"rgNO"_s);
        rgNO->SetCaption(u"單號"_s);
        conditionLayout()->addWidget(rgNO);
        FooterTotalFields = u"AMT"_s;
    }
    bool DoMyQuery() override
    {
        if (!TfrmTierQuery::DoMyQuery())
            return false;
        PrepareSQL(&qryResult, invoiceStatement(rgNO, table));
        return true;
    }
    TZTRange *rgNO = nullptr;
    QString table = u"QRYINV"_s;
};

class QueryForm : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        // The rows are chosen for the sums: AMT has a null and adds up to 1200.5 + 300.25 + 1000 =
        // 2500.75, QTY gives 2 + 1 + 3 + 4 = 10, and in NOTE 12.5 is the one text that reads as a
        // number. The primary key on NO is what later refuses a duplicate.
        dm->ADOConnection1.execute(u"CREATE TABLE QRYINV (NO varchar(10) NOT NULL PRIMARY KEY, AMT float, "
                                   u"QTY int, NOTE varchar(20))"_s);
        dm->ADOConnection1.execute(u"INSERT INTO QRYINV VALUES ('A001', 1200.5, 2, 'x')"_s);
        dm->ADOConnection1.execute(u"INSERT INTO QRYINV VALUES ('A002', 300.25, 1, '12.5')"_s);
        dm->ADOConnection1.execute(u"INSERT INTO QRYINV VALUES ('B001', NULL, 3, NULL)"_s);
        dm->ADOConnection1.execute(u"INSERT INTO QRYINV VALUES ('B002', 1000, 4, 'y')"_s);
    }
    // Creates a form owned by the test. Deleting on close is switched off, because the unique_ptr
    // would otherwise delete the form again, and so that a test can still read a form it has
    // closed.
    template<class T> std::unique_ptr<T> create()
    {
        auto form = std::unique_ptr<T>(CreateForm<T>(nullptr, dm.get()));
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        return form;
    }
    // The texts of one grid column, top to bottom.
    static QStringList gridColumn(TztDBGrid *grid, const QString &field)
    {
        // The texts come from the model's display data, so they carry the number format of the
        // grid, such as 1,200.5, and not the raw value.
        QStringList texts;
        DatasetModel *model = grid->datasetModel();
        const int column = model->columnOf(field);
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->data(model->index(row, column)).toString();
        return texts;
    }
};

} // namespace

TEST_F(QueryForm, RunBuildsTheStatementFromTheConditionsAndShowsRowsWithFooterSums)
{
    auto form = create<TfrmQRYT01>();
    ASSERT_EQ(form->Tag, 0);
    EXPECT_FALSE(form->MyTimer->isActive());
    EXPECT_EQ(form->PageControl1->currentWidget(), form->ts01);

    // The bounds are entered the wrong way round on purpose: the statement must still run from
    // A001 to A002.
    form->rgNO->edA->setText(u"A002"_s);
    form->rgNO->edB->setText(u"A001"_s);
    form->btnQuery->click();
    EXPECT_TRUE(form->statement.contains(u" AND (NO>=N'A001' AND NO<=N'A002')"_s))
        << form->statement.toStdString();
    EXPECT_EQ(form->PageControl1->currentWidget(), form->tsResult);
    EXPECT_EQ(gridColumn(form->grdResult, u"NO"_s), (QStringList { u"A001"_s, u"A002"_s }));
    EXPECT_EQ(gridColumn(form->grdResult, u"AMT"_s), (QStringList { u"1,200.5"_s, u"300.25"_s }));
    // The footer covers the two rows in the range: 1200.5 + 300.25 = 1500.75, and for QTY 2 + 1 =
    // 3.
    EXPECT_EQ(form->FooterText(u"AMT"_s), u"1,500.75"_s);
    EXPECT_EQ(form->FooterTotal(u"QTY"_s), QVariant(3.0));
    EXPECT_FALSE(form->FooterTotal(u"NO"_s).isValid()) << "a column not listed is not summed";
    EXPECT_EQ(form->StatusPanel(1), u"2"_s);
    // The footer lines up with the grid: one footer column per grid column.
    EXPECT_EQ(form->grdFooter->model()->columnCount(), form->grdResult->model()->columnCount());
    // The footer is a grid with a single row, so its column holds just the sum.
    EXPECT_EQ(gridColumn(form->grdFooter, u"AMT"_s), QStringList { u"1,500.75"_s });

    // Without conditions every row; a null amount counts 0.
    form->rgNO->edA->clear();
    form->rgNO->edB->clear();
    ASSERT_TRUE(form->DoMyRun());
    EXPECT_EQ(form->qryResult.recordCount(), 4);
    EXPECT_EQ(form->FooterTotal(u"AMT"_s), QVariant(2500.75));
    EXPECT_EQ(form->FooterTotal(u"QTY"_s), QVariant(10.0));
    EXPECT_EQ(form->resultText(), QString()) << "nothing logged for a good run";
}

TEST_F(QueryForm, ClosedByCodeUnderItsOwnBoxItClosesOnceTheBoxIsAnswered)
{
    // The form does not go through create(), which would switch off deleting on close and tie the
    // form to a unique_ptr. It keeps the attribute as CreateForm left it.
    expectClosesOnceItsBoxIsAnswered(CreateForm<TfrmQRYT01>(nullptr, dm.get()));
}

TEST_F(QueryForm, FooterSumsReadEveryRowWithoutMovingTheCursor)
{
    auto form = create<TfrmQRYT01>();
    ASSERT_TRUE(form->DoMyRun());
    // The cursor is placed before the scroll handler is attached, so this move is not counted.
    form->qryResult.setRecNo(3);
    int scrolls = 0;
    form->qryResult.afterScroll = [&scrolls](TDataSet &) { ++scrolls; };

    // Names without a field are left out; texts that are not numbers and nulls count 0.
    const auto sums = TQueryPages::SumFields(form->qryResult, u" AMT ,NOPE,NOTE,AMT"_s);
    // Four names leave two sums, in the order of the list: blanks around a name are dropped, NOPE
    // has no field, and the second AMT is not summed again.
    ASSERT_EQ(sums.size(), 2);
    EXPECT_EQ(sums[0].first, u"AMT"_s);
    EXPECT_EQ(sums[0].second, 2500.75);
    EXPECT_EQ(sums[1].first, u"NOTE"_s);
    EXPECT_EQ(sums[1].second, 12.5);
    EXPECT_EQ(form->qryResult.recNo(), 3);
    EXPECT_EQ(scrolls, 0);

    // No footer fields: no footer.
    form->FooterTotalFields.clear();
    ASSERT_TRUE(form->DoMyRun());
    EXPECT_FALSE(form->grdFooter->isVisibleTo(form->tsResult));
    EXPECT_FALSE(form->FooterTotal(u"AMT"_s).isValid());
}

TEST_F(QueryForm, RequiredConditionOrFailingStatementEndsTheRunWithTheErrorLogged)
{
    auto form = create<TfrmQRYT01>();
    // Both bounds are still empty, so requiring the first one is enough to stop the run.
    form->rgNO->SetARequired(true);
    EXPECT_FALSE(form->DoMyRun());
    EXPECT_EQ(texts(), QStringList { u"單號 不可空白"_s });
    EXPECT_FALSE(form->qryResult.active());
    EXPECT_EQ(form->PageControl1->currentWidget(), form->ts01);

    form->rgNO->SetARequired(false);
    // A good run comes first so that there are rows, a footer and a row count which the failing
    // run has to clear.
    ASSERT_TRUE(form->DoMyRun());
    ASSERT_TRUE(form->FooterTotal(u"AMT"_s).isValid());
    // The good run moved to the result page. Going back to the conditions shows that the failing
    // run does not switch pages.
    form->PageControl1->setCurrentWidget(form->ts01);
    messages->clear();
    // DoMyQuery puts this name into the next statement, which the database then rejects.
    form->table = u"NO_SUCH_TABLE"_s;
    EXPECT_FALSE(form->DoMyRun());
    EXPECT_FALSE(form->qryResult.active());
    EXPECT_EQ(form->PageControl1->currentWidget(), form->ts01);
    EXPECT_FALSE(form->FooterTotal(u"AMT"_s).isValid()) << "no footer of the previous result";
    EXPECT_EQ(form->StatusPanel(1), QString());
    // The error line goes to the log memo, which is the form's result list, and is shown.
    const QString log = form->meLog->toPlainText();
    EXPECT_TRUE(log.startsWith(u"XXX "_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"NO_SUCH_TABLE"_s)) << log.toStdString();
    EXPECT_EQ(form->resultText(), log);
    // The messages were emptied before the failing run, so this is the one box it showed besides
    // the log line.
    EXPECT_EQ(texts().size(), 1);
}

TEST_F(QueryForm, ConditionsOfARunAreRestoredByTheNextForm)
{
    {
        auto form = create<TfrmQRYT01>();
        form->rgNO->edA->setText(u"B001"_s);
        form->rgNO->edB->setText(u"B002"_s);
        ASSERT_TRUE(form->DoMyRun());
        EXPECT_EQ(form->qryResult.recordCount(), 2);
    }
    // The first form is gone at the end of its block, so the bounds shown here must have been kept
    // outside it.
    auto next = create<TfrmQRYT01>();
    EXPECT_EQ(next->rgNO->edA->text(), u"B001"_s);
    EXPECT_EQ(next->rgNO->edB->text(), u"B002"_s);
}

TEST_F(QueryForm, ParametersOfTheFormAreBoundAndAResultItOpenedIsKept)
{
    auto form = create<TfrmQRYT01>();
    form->paramSql = u"SELECT NO,AMT,QTY FROM QRYINV WHERE NO>=:K ORDER BY NO"_s;
    ASSERT_TRUE(form->DoMyRun());
    // K is bound to B001, so the two B rows remain, with a QTY sum of 3 + 4 = 7.
    EXPECT_EQ(gridColumn(form->grdResult, u"NO"_s), (QStringList { u"B001"_s, u"B002"_s }));
    EXPECT_EQ(form->FooterTotal(u"QTY"_s), QVariant(7.0));

    // An empty paramSql sends DoMyQuery back to the range statement, the branch in which
    // openItself is read.
    form->paramSql.clear();
    form->openItself = true;
    // The run above already counted an opening, so the counter starts again.
    form->opens = 0;
    ASSERT_TRUE(form->DoMyRun());
    EXPECT_EQ(form->opens, 1) << "a result the form opened is not opened again";
    EXPECT_EQ(form->qryResult.recordCount(), 4);
}

TEST_F(QueryForm, DisplayLabelsAndNumberDecimals)
{
    auto form = create<TfrmQRYT01>();
    // The entry names the dataset and the field. Under index 2 the amount is shown with two
    // decimals, 1,200.50 in place of 1,200.5.
    form->NumberFields[2] = u"qryResult:AMT"_s;
    ASSERT_TRUE(form->DoMyRun());
    EXPECT_EQ(gridColumn(form->grdResult, u"AMT"_s).value(0), u"1,200.50"_s);
    EXPECT_EQ(form->FooterText(u"AMT"_s), u"2,500.75"_s);

    // One field and caption per line, parted by a comma. The unknown field NOPE is passed over,
    // and blanks around NO and its caption are trimmed.
    form->SetMyDisplayLabel(&form->qryResult, u"AMT,金額\r\nNOPE,不在\nQTY,\r\n NO , 單號 "_s);
    DatasetModel *model = form->grdResult->datasetModel();
    auto header = [model](const QString &field) {
        return model->headerData(model->columnOf(field), Qt::Horizontal).toString();
    };
    EXPECT_EQ(header(u"AMT"_s), u"金額"_s);
    EXPECT_EQ(header(u"NO"_s), u"單號"_s);
    EXPECT_EQ(header(u"QTY"_s), u"QTY"_s) << "an empty caption leaves the label";
}

TEST_F(QueryForm, AdministratorModeEditsTheGridAndSaveWritesThePendingRows)
{
    auto form = create<TfrmQRYT01>();
    ASSERT_TRUE(form->DoMyRun());
    EXPECT_TRUE(form->grdResult->datasetModel()->readOnly());
    form->mnuAdminClick();
    ASSERT_TRUE(form->AdminMode);
    EXPECT_FALSE(form->grdResult->datasetModel()->readOnly());
    EXPECT_TRUE(form->navResult->isVisibleTo(form->tsResult));
    EXPECT_TRUE(form->btnSaveResult->isVisibleTo(form->tsResult));

    ASSERT_TRUE(form->qryResult.locate(u"NO"_s, u"A002"_s));
    // The row is changed but not posted here, so the save has to take in an edit that is still
    // open.
    form->qryResult.edit();
    form->qryResult.fieldByName(u"AMT"_s).setAsFloat(99);
    form->btnSaveResult->click();
    EXPECT_EQ(column(u"SELECT AMT FROM QRYINV WHERE NO='A002'"_s), QStringList { u"99"_s });
    // The footer is summed again after the save: 1200.5 + 99 + 0 + 1000 = 2299.5.
    EXPECT_EQ(form->FooterTotal(u"AMT"_s), QVariant(2299.5));
    EXPECT_EQ(form->resultText(), QString());

    // A row the database refuses is reported in the log, not passed over.
    ASSERT_TRUE(form->qryResult.locate(u"NO"_s, u"B002"_s));
    form->qryResult.edit();
    // A001 is taken already, so the primary key refuses the row.
    form->qryResult.fieldByName(u"NO"_s).setAsString(u"A001"_s);
    form->btnSaveResultClick();
    EXPECT_TRUE(form->meLog->toPlainText().startsWith(u"XXX "_s)) << form->meLog->toPlainText().toStdString();
    // Read from the table and not from the grid, which may still hold the refused edit.
    EXPECT_EQ(column(u"SELECT NO FROM QRYINV ORDER BY NO"_s),
        (QStringList { u"A001"_s, u"A002"_s, u"B001"_s, u"B002"_s }));

    // The same menu handler switches the mode off again.
    form->mnuAdminClick();
    EXPECT_TRUE(form->grdResult->datasetModel()->readOnly());
    EXPECT_FALSE(form->navResult->isVisibleTo(form->tsResult));
}

TEST_F(QueryForm, TierQueryRunsItsStatementThroughTheApplicationServer)
{
    // The server name has to be set before the form is created, because the form connects while it
    // is being created.
    Glb->ZTAppServer = plat::inProcessAppServerName();
    auto form = create<TfrmQRYT02>();
    ASSERT_EQ(form->Tag, 0);
    EXPECT_TRUE(form->Is3Tier);
    EXPECT_TRUE(form->MyMidas.connected());
    form->rgNO->edA->setText(u"A001"_s);
    form->rgNO->edB->setText(u"B001"_s);
    ASSERT_TRUE(form->DoMyRun());
    EXPECT_EQ(form->PageControl1->currentWidget(), form->tsResult);
    EXPECT_EQ(gridColumn(form->grdResult, u"NO"_s), (QStringList { u"A001"_s, u"A002"_s, u"B001"_s }));
    EXPECT_EQ(form->FooterText(u"AMT"_s), u"1,500.75"_s);

    // A statement the server cannot run: an error line, the list closed, no box and no abort.
    messages->clear();
    form->table = u"NO_SUCH_TABLE"_s;
    EXPECT_FALSE(form->DoMyRun());
    EXPECT_FALSE(form->qryResult.active());
    EXPECT_TRUE(form->meLog->toPlainText().startsWith(u"XXX "_s)) << form->meLog->toPlainText().toStdString();
    // Here the error goes to the log alone, unlike the direct query form, which also shows a box.
    EXPECT_EQ(texts(), QStringList());

    // Closing ends the connection. The form object itself lives on, so its state can still be
    // read.
    form->close();
    EXPECT_FALSE(form->MyMidas.connected());
}

TEST_F(QueryForm, TierFormWithoutAnApplicationServerFailsToOpen)
{
    Glb->ZTAppServer.clear();
    auto form = create<TfrmQRYT02>();
    // A failed start is reported by a Tag of -1; the form is still returned and has to be released
    // as usual.
    EXPECT_EQ(form->Tag, -1);
    EXPECT_EQ(texts(), QStringList { u"錯誤:_AppServer 未設定!"_s });

    // Emptied so that the count below covers the second form alone.
    messages->clear();
    Glb->ZTAppServer = u"appserver.example"_s;
    auto unreachable = create<TfrmQRYT02>();
    EXPECT_EQ(unreachable->Tag, -1);
    EXPECT_FALSE(unreachable->MyMidas.connected());
    ASSERT_EQ(texts().size(), 1);
    // Just the start of the message is compared, as the rest can depend on the system's own error
    // text.
    EXPECT_TRUE(texts()[0].startsWith(u"XXX Socket Connect ERROR:"_s)) << texts()[0].toStdString();
}

#include "QueryFormTest.moc"
