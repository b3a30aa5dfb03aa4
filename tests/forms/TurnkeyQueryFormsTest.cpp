// The Turnkey data and log query forms over staged messages and Turnkey's logs:
// the conditions they collect, the batch lookup, the test mode, the log switch
// and the details of the current log row.
#include "exchange/TurnkeyQueryFixture.h"

#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/SqlBuilders.h"
#include "exchange/forms/TAXPQ80.h"
#include "exchange/forms/TAXPQ81.h"

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>
#include <QTabWidget>

using namespace qntest;

namespace {

// Adds to the shared fixture what the form tests need: building a form on the fixture's dm, and
// reading a grid's cells and headers by field name, so that no test depends on column positions.
class TurnkeyQueryForms : public TurnkeyQueryFixture {
protected:
    void TearDown() override
    {
        // Objects released with deleteLater are destroyed only when their DeferredDelete event is
        // delivered, and no event loop runs here to do it. Delivering those events by hand gets
        // rid of them before the base fixture tears down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TurnkeyQueryFixture::TearDown();
    }
    template<class T> std::unique_ptr<T> create()
    {
        auto form = std::unique_ptr<T>(CreateForm<T>(nullptr, dm.get()));
        // The unique_ptr owns the form. If closing also deleted it, the pointer would delete it a
        // second time.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        return form;
    }
    // Returns the field's values in row order, as the model gives them for display. A grid without
    // rows yields an empty list, which is how tests check for no match.
    static QStringList gridColumn(TztDBGrid *grid, const QString &field)
    {
        QStringList values;
        DatasetModel *model = grid->datasetModel();
        const int column = model->columnOf(field);
        for (int row = 0; row < model->rowCount(); ++row)
            values << model->data(model->index(row, column)).toString();
        return values;
    }
    static QString header(TztDBGrid *grid, const QString &field)
    {
        DatasetModel *model = grid->datasetModel();
        return model->headerData(model->columnOf(field), Qt::Horizontal).toString();
    }
};

} // namespace

TEST_F(TurnkeyQueryForms, DataQueryRunsTheStoredQueryOfTheEntryWithItsConditions)
{
    auto form = create<TfrmTAXPQ80>();
    ASSERT_EQ(form->Tag, 0);
    EXPECT_EQ(form->PRID, u"TAXPQ80"_s);
    EXPECT_EQ(form->cboKind->count(), 31);
    EXPECT_EQ(form->cboKind->ItemIndex(), 0);
    form->cboKind->SetItemIndex(16);
    form->cboWC090->SetItemIndex(2);
    ASSERT_TRUE(form->DoMyRun());
    EXPECT_EQ(form->SQLWhere, u" WHERE WC002='C0401' "_s);
    EXPECT_TRUE(form->qryResult.sqlText().contains(u"/*WHERE*/ WHERE WC002='C0401'  AND WC090='2' "_s))
        << form->qryResult.sqlText().toStdString();
    EXPECT_EQ(gridColumn(form->grdResult, u"WC001"_s), QStringList { u"AA00000002"_s });

    // The buyers are typed into their list.
    messages->presetInputs({ u"22222222"_s });
    // The answer must already be queued when the window opens, since nobody is there to type it.
    form->msWC005->DoOpenWin();
    EXPECT_EQ(form->msWC005->Values(), QStringList { u"22222222"_s });
    form->cboKind->SetItemIndex(0);
    form->cboWC090->SetItemIndex(0);
    ASSERT_TRUE(form->DoMyRun());
    EXPECT_EQ(gridColumn(form->grdResult, u"WC001"_s), QStringList { u"AA00000003"_s });

    // A range with only its from value refuses the run.
    form->rgWC001->edA->setText(u"AA00000001"_s);
    // Earlier messages are dropped so that texts() holds only the refusal.
    messages->clear();
    EXPECT_FALSE(form->DoMyRun());
    EXPECT_EQ(texts(), QStringList { u"發票號碼 範圍不可起有資料,迄空白."_s });
}

TEST_F(TurnkeyQueryForms, BatchLookupListsTheBatchesOfTheEntrysType)
{
    auto form = create<TfrmTAXPQ80>();
    const auto saved = TztLookupEntries::showOpenWin;
    QVariant option;
    QString item;
    TztLookupEntries::showOpenWin = [&](const QString &xMain, const QString &xID, const QVariant &xOpt, bool,
                                        QListWidget *, bool, bool, QVariant &xReturn) {
        item = xMain + u'/' + xID;
        option = xOpt;
        // The result is a list of picked rows. From the row 1, B3, B0201 the form takes the second
        // value, B3, into edWC067.
        xReturn = QVariantList { QVariantList { 1, u"B3"_s, u"B0201"_s } };
        return true;
    };
    form->cboKind->SetItemIndex(12);
    form->edWC067AOpenWinClick();
    EXPECT_EQ(item, u"TAXWC/W03"_s);
    EXPECT_EQ(option, QVariant(QVariantList { u"B0201"_s }));
    EXPECT_EQ(form->edWC067->text(), u"B3"_s);
    // For entry 26 the lookup still receives a list with one element, an empty string, rather than
    // an empty list.
    form->cboKind->SetItemIndex(26);
    form->edWC067AOpenWinClick();
    EXPECT_EQ(option, QVariant(QVariantList { QString() }));
    TztLookupEntries::showOpenWin = saved;

    form->cboKind->SetItemIndex(12);
    form->edWC067->setText(u"B4"_s);
    ASSERT_TRUE(form->DoMyRun());
    EXPECT_EQ(gridColumn(form->grdResult, u"WC001"_s), QStringList { u"AB00000002"_s });
}

TEST_F(TurnkeyQueryForms, TestModeWritesEachEditedRow)
{
    auto form = create<TfrmTAXPQ80>();
    form->cboKind->SetItemIndex(1);
    ASSERT_TRUE(form->DoMyRun());
    EXPECT_EQ(form->grdResult->editTriggers(), QAbstractItemView::NoEditTriggers);
    ASSERT_EQ(form->mnuTestMode->text(), u"測試模式"_s);
    form->mnuTestMode->trigger();
    EXPECT_NE(form->grdResult->editTriggers(), QAbstractItemView::NoEditTriggers);
    form->qryResult.edit();
    // The edit goes through the dataset instead of a grid cell. Reading TAXWC back afterwards
    // shows that post() reached the table and not just the loaded rows.
    form->qryResult.fieldByName(u"WC084"_s).setAsString(u"G"_s);
    form->qryResult.post();
    EXPECT_EQ(column(u"SELECT WC084 FROM TAXWC WHERE WC001='AA00000003'"_s), QStringList { u"G"_s });
}

TEST_F(TurnkeyQueryForms, LogSwitchShowsTheMessageControlsOnlyForTheMessageLog)
{
    auto form = create<TfrmTAXPQ81>();
    ASSERT_EQ(form->Tag, 0);
    const QString today = ZtShownValue(vt_Date, dm->GetNowDate());
    EXPECT_EQ(form->rgMessageDate->edA->text(), today);
    EXPECT_EQ(form->rgMessageDate->edB->text(), today);
    EXPECT_EQ(form->cboLOG_TYPE->ItemIndex(), 0);
    // The loops below test isHidden() rather than isVisible(), because the form is never shown and
    // isVisible() would be false for every control on it.
    const QList<QWidget *> messageOnly { form->cboKind, form->rgWC001, form->msWC001, form->rgWC004,
        form->msWC005, form->msWC006, form->cboStatus, form->cboIN_OUT_BOUND };
    const QList<QWidget *> both { form->msSTATUS, form->cboPROCESS, form->rgMessageDate,
        form->rgMessageTime };
    for (QWidget *control : messageOnly)
        EXPECT_TRUE(control->isHidden()) << control->objectName().toStdString();
    for (QWidget *control : both)
        EXPECT_FALSE(control->isHidden()) << control->objectName().toStdString();
    form->cboLOG_TYPE->SetItemIndex(1);
    for (QWidget *control : messageOnly + both)
        EXPECT_FALSE(control->isHidden()) << control->objectName().toStdString();
    // The caption is a widget of its own and has to reappear together with its combo box.
    EXPECT_FALSE(form->cboKind->captionLabel()->isHidden());
    form->cboKind->SetItemIndex(26);
    EXPECT_EQ(form->GetKind(), u"F0401"_s);

    // The event log ignores the message conditions.
    form->cboLOG_TYPE->SetItemIndex(0);
    // The kind was set to entry 26 above and is not reset here, so together with the status there
    // are message conditions that could leak into the event log's SQL.
    form->cboStatus->SetItemIndex(1);
    form->cboPROCESS->SetItemIndex(2);
    // The range opens on today's date, so fixed dates are needed to reach the staged rows, two of
    // which fall in January 2025.
    form->rgMessageDate->edA->setText(u"20250101"_s);
    form->rgMessageDate->edB->setText(u"20250131"_s);
    ASSERT_TRUE(form->DoMyRun());
    EXPECT_FALSE(form->qryResult.sqlText().contains(u"MESSAGE_TYPE"_s));
    EXPECT_FALSE(form->qryResult.sqlText().contains(u"PROCESS_TYPE='STORAGE'"_s));
    EXPECT_EQ(form->qryResult.recordCount(), 2);

    // An empty date range refuses the run.
    form->rgMessageDate->edA->clear();
    form->rgMessageDate->edB->clear();
    messages->clear();
    EXPECT_FALSE(form->DoMyRun());
    EXPECT_EQ(texts(), QStringList { u"事件/訊息日期 不可空白"_s });
}

TEST_F(TurnkeyQueryForms, DetailGridFollowsTheCurrentLogRow)
{
    auto form = create<TfrmTAXPQ81>();
    form->cboLOG_TYPE->SetItemIndex(1);
    form->rgMessageDate->edA->setText(u"20250105"_s);
    form->rgMessageDate->edB->setText(u"20250105"_s);
    ASSERT_TRUE(form->DoMyRun());
    // The order matters, as the steps below walk these rows: S1 has two details, S2 none and S3
    // one. The run leaves the first row current, so S1's details appear without any move.
    ASSERT_EQ(gridColumn(form->grdResult, u"SEQNO"_s), (QStringList { u"S1"_s, u"S2"_s, u"S3"_s }));
    EXPECT_EQ(gridColumn(form->grdDetail, u"UUID"_s), (QStringList { u"E-S1"_s, u"E-S1"_s }));
    EXPECT_EQ(header(form->grdDetail, u"ERRORCODE"_s), u"錯誤代碼"_s);
    // Moving the dataset's cursor is enough to refill the detail grid. S2 must empty it, not leave
    // S1's rows standing.
    form->qryResult.next();
    EXPECT_TRUE(gridColumn(form->grdDetail, u"UUID"_s).isEmpty());
    form->qryResult.next();
    EXPECT_EQ(gridColumn(form->grdDetail, u"ERRORCODE"_s), QStringList { u"-024"_s });
    EXPECT_EQ(header(form->grdDetail, u"MESSAGE_LOG"_s), u"訊息"_s);

    // The event log's rows show their messages.
    form->cboLOG_TYPE->SetItemIndex(0);
    // The same detail grid now has to change its columns as well as its rows. The date range set
    // above still applies, and the first event row is current again after the run.
    ASSERT_TRUE(form->DoMyRun());
    EXPECT_EQ(gridColumn(form->grdDetail, u"MESSAGE_TYPE"_s), QStringList { u"C0401"_s });
    EXPECT_EQ(header(form->grdDetail, u"MESSAGE_TYPE"_s), u"訊息類別"_s);
    form->qryResult.next();
    EXPECT_EQ(gridColumn(form->grdDetail, u"MESSAGE_TYPE"_s), QStringList { u"A0101"_s });
}
