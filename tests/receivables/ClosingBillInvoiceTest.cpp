// The invoice data of a saved closing bill: the invoice dialog (checks, cancel,
// price rights), the e-invoice form's own rules (issue time and random code,
// donation and carrier, void mark, uploaded bills), the e-invoice dialog with
// the invoice track's last used number, and TAXPI86 opened by its code.
#include "ClosingBillFixture.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "forms/FormRegistry.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/db/SqliteSession.h"
#include "receivables/forms/ACRPI02D.h"
#include "receivables/forms/ACRPI80.h"
#include "receivables/forms/ACRPI80D.h"
#include "receivables/forms/TAXPI86.h"
#include "shell/ProgramCodes.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <sqlite3.h>

using namespace qntest;

namespace {

// Adds to the closing bill fixture the program rights, the invoice tracks and one stored bill that
// the invoice dialogs work on, all under a fixed clock.
class ClosingBillInvoice : public ClosingBillFixture {
protected:
    void SetUp() override
    {
        ClosingBillFixture::SetUp();
        for (const QString &program : { u"ACRPI80"_s, u"TAXPI86"_s })
            dm->ADOConnection1.execute(u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,"
                                       u"MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        // Kinds 2 and 7 get the same track, AB12345600 to AB12345699 with AB12345650 used last. As
        // the numbers are equal, a test can tell by the kind alone whether the right row was
        // advanced.
        for (const QString &kind : { u"2"_s, u"7"_s })
            dm->ADOConnection1.execute(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008) "
                                       u"VALUES ('C01','202403','202404','"_s
                + kind + u"',0,'AB12345600','AB12345699','AB12345650')"_s);
    }
    // A confirmed bill 6100-00000000020 of kind xKind and invoice number xNumber.
    void storedBill(const QString &xKind, const QString &xNumber = u"AB12345650"_s)
    {
        // Inserted directly, so no form rule fills or refuses anything. The bill is confirmed
        // (TA025), has no entries yet (TA013) and carries 1,000 plus 50 tax. A null xNumber is
        // stored as an empty text, not as NULL.
        dm->ADOConnection1.execute(
            u"INSERT INTO ACRTA "
            u"(TA001,TA002,TA003,TA004,TA008,TA009,TA010,TA011,TA012,TA013,TA015,TA016,TA017,"
            u"TA018,TA019,TA025,TA027,TA032,TA038,TA049,TA053,TA251,TA252,TA257,TA258,TA259,TA263,TA264,"
            u"TA271,"
            u"TA272,TA300) VALUES ('6100','00000000020','20240320','C001','甲客戶','NTD',1,'"_s
            + xKind + u"','1','N','"_s + xNumber
            + u"','20240320',1000,50,'N','Y','N','202403','20240320','N','N','','0','N','','N','N','N','N','N','N')"_s);
    }
    // Opens any of the forms over the bills and leaves its cursor on the stored bill. The tests
    // rely on that position, because the dialogs work on the current record.
    template<class T> std::unique_ptr<T> openBill()
    {
        auto f = form<T>();
        TDataSet &m = f->qryMaster;
        for (m.first(); !m.eof(); m.next())
            if (v(m, u"TA002"_s).trimmed() == u"00000000020")
                break;
        // Reaching the end means that the bill was not found. A fatal ASSERT cannot be used here,
        // as the function returns a value.
        EXPECT_FALSE(m.eof());
        f->SetToolBar();
        // Discards messages raised while opening, so that the tests see just those of their own
        // steps.
        shown();
        return f;
    }
    // Reads the database rather than the form's dataset, which shows what was really written. With
    // no row the result is an empty string.
    QString stored(const QString &xSql) { return column(xSql).value(0).trimmed(); }
    QString lastUsed(const QString &xKind)
    {
        return stored(u"SELECT MB008 FROM TAXMB WHERE MB004='"_s + xKind + u"'"_s);
    }
    // Being a member, the clock is fixed before SetUp runs and until the test ends. Times filled
    // in by the forms are therefore exactly 09:30:15 on 20240320.
    plat::ScopedFixedClock clock { QDateTime(QDate(2024, 3, 20), QTime(9, 30, 15)) };
};

} // namespace

TEST_F(ClosingBillInvoice, TheInvoiceDialogChecksWritesOrRestoresTheBill)
{
    storedBill(u"2"_s);
    auto f = openBill<TfrmACRPI02>();
    TDataSet &m = f->qryMaster;
    {
        // An empty filing month keeps the dialog open and writes nothing.
        TfrmACRPI02D dialog(f.get());
        // The dialogs are prepared by hand in this order instead of being run modally. After
        // FormShow the bill is in Edit although it is confirmed, and the test can work the buttons
        // itself.
        dialog.SetKind(0);
        dialog.GetValue();
        dialog.FormShow();
        EXPECT_EQ(m.state(), plat::db::DataSetState::Edit);
        raw(m, u"TA032"_s, QString());
        dialog.btnOkClick();
        EXPECT_EQ(dialog.ModalResult(), plat::mrNone);
        EXPECT_EQ(shown(), QStringList { u"E000003"_s });
        // Cancel: the bill as it was, on the form and in the database.
        ASSERT_TRUE(set(m, u"TA015"_s, u"AB12345651"_s));
        // Cancel has two changes to take back: the number typed through its rule and the filing
        // month emptied without one.
        dialog.btnCancelClick();
        EXPECT_EQ(dialog.ModalResult(), plat::mrCancel);
        EXPECT_EQ(m.state(), plat::db::DataSetState::Browse);
        EXPECT_EQ(v(m, u"TA015"_s), u"AB12345650"_s);
        EXPECT_EQ(v(m, u"TA032"_s), u"202403"_s);
    }
    {
        // A number in no track is refused; one of the track is written, the bill still confirmed.
        TfrmACRPI02D dialog(f.get());
        dialog.SetKind(0);
        dialog.GetValue();
        dialog.FormShow();
        // The field accepts this number because its form is right, two letters and eight digits.
        // The track is checked on OK, where AB00000001 lies outside AB12345600 to AB12345699 and
        // AB12345651 lies inside.
        ASSERT_TRUE(set(m, u"TA015"_s, u"AB00000001"_s));
        dialog.btnOkClick();
        EXPECT_EQ(shown(), QStringList { u"E100068"_s });
        EXPECT_EQ(dialog.ModalResult(), plat::mrNone);
        ASSERT_TRUE(set(m, u"TA015"_s, u"AB12345651"_s));
        dialog.btnOkClick();
        EXPECT_EQ(dialog.ModalResult(), plat::mrOk) << texts().join(u'|').toStdString();
    }
    EXPECT_EQ(stored(u"SELECT TA015 FROM ACRTA WHERE TA002='00000000020'"_s), u"AB12345651"_s);
    EXPECT_EQ(stored(u"SELECT TA025 FROM ACRTA WHERE TA002='00000000020'"_s), u"Y"_s);

    // Without a screen the dialog opened by the button answers no OK and leaves the bill as it was.
    f->BtnReConfirmClick();
    EXPECT_EQ(m.state(), plat::db::DataSetState::Browse);
    EXPECT_EQ(v(m, u"TA015"_s), u"AB12345651"_s);
    // A bill with entries and a tax voucher is refused.
    dm->ADOConnection1.execute(u"UPDATE ACRTA SET TA013='Y'"_s);
    dm->ADOConnection1.execute(u"INSERT INTO TAXMC (MC001,MC002,MC006,MC020,MC021) VALUES "
                               u"('C01','202403','0000001','6100','00000000020')"_s);
    // The bill was changed behind the first form's back, so a new form is opened to read the new
    // values.
    auto g = openBill<TfrmACRPI02>();
    g->BtnReConfirmClick();
    EXPECT_EQ(shown(), QStringList { u"E100630"_s });
}

TEST_F(ClosingBillInvoice, PriceRightsHideOrGreyTheAmounts)
{
    storedBill(u"2"_s);
    auto f = openBill<TfrmACRPI02>();
    // Set before the dialog is built, because its constructor already applies the rights: the
    // checks follow without FormShow. Read-only rights leave the amount bound and visible but not
    // editable.
    f->PriceReadOnlyPower = true;
    {
        TfrmACRPI02D dialog(f.get());
        EXPECT_TRUE(dialog.edTA017->ADisplayOnly());
        EXPECT_EQ(dialog.edTA017->DataField(), u"TA017"_s);
    }
    f->PriceReadOnlyPower = false;
    // Without price rights the amount loses its field, so there is nothing to show, while TA032,
    // which is no amount, stays bound. The read-only right was switched off first so that this
    // result comes from PricePower alone.
    f->PricePower = false;
    TfrmACRPI02D dialog(f.get());
    EXPECT_TRUE(dialog.edTA018->ADisplayOnly());
    EXPECT_EQ(dialog.edTA018->DataField(), QString());
    EXPECT_EQ(dialog.edTA032->DataField(), u"TA032"_s);
}

TEST_F(ClosingBillInvoice, NewEInvoiceBillsDrawTheirIssueDataOnce)
{
    auto f = newBill<TfrmACRPI80>();
    TDataSet &m = f->qryMaster;
    for (const auto &[name, value] : QList<std::pair<QString, QString>> { { u"TA252"_s, u"0"_s },
             { u"TA259"_s, u"N"_s }, { u"TA263"_s, u"N"_s }, { u"TA272"_s, u"N"_s }, { u"TA300"_s, u"N"_s } })
        EXPECT_EQ(v(m, name), value) << name.toStdString();
    // Kind 7 to a consumer: donation and carrier are entered; a business number closes them at once.
    ASSERT_TRUE(set(m, u"TA011"_s, u"7"_s));
    f->SetTA011();
    EXPECT_TRUE(f->cboTA252->isEnabled());
    EXPECT_FALSE(f->edTA016->isEnabled());
    // No second SetTA011 is called: typing the business number must itself close the donation and
    // carrier fields.
    ASSERT_TRUE(set(m, u"TA007"_s, u"04595257"_s));
    EXPECT_FALSE(f->cboTA252->isEnabled());
    EXPECT_FALSE(f->edTA253->isEnabled());

    // An invoice number: the issue time and a random code, drawn once.
    EXPECT_EQ(v(m, u"TA258"_s), QString());
    ASSERT_TRUE(set(m, u"TA015"_s, u"AB12345651"_s));
    EXPECT_EQ(v(m, u"TA251"_s), u"09:30:15"_s);
    const QString code = v(m, u"TA258"_s);
    EXPECT_EQ(code.size(), 4);
    EXPECT_EQ(v(m, u"TA300"_s), u"Y"_s);
    // A changed number must keep the code drawn for the first one.
    ASSERT_TRUE(set(m, u"TA015"_s, u"AB12345652"_s));
    EXPECT_EQ(v(m, u"TA258"_s), code);

    // The void mark fills and clears its date and time.
    raw(m, u"TA262"_s, u"開錯"_s);
    ASSERT_TRUE(set(m, u"TA263"_s, u"Y"_s));
    EXPECT_EQ(v(m, u"TA260"_s), u"20240320"_s);
    EXPECT_EQ(v(m, u"TA261"_s), u"09:30:15"_s);
    // Taking the mark back also clears the reason, which was stored by hand above and not filled
    // by the mark.
    ASSERT_TRUE(set(m, u"TA263"_s, u"N"_s));
    for (const QString &name : { u"TA260"_s, u"TA261"_s, u"TA262"_s, u"TA267"_s })
        EXPECT_EQ(v(m, name), QString()) << name.toStdString();

    // The header check: a donation needs its target, a void its date, time and reason.
    raw(m, u"TA252"_s, u"1"_s);
    EXPECT_FALSE(f->CheckDataSet(&m));
    // With the donation target given, the next refusal can come just from the void mark and its
    // missing data. That is why two messages are expected, one for each failed check.
    raw(m, u"TA253"_s, u"8585"_s);
    raw(m, u"TA263"_s, u"Y"_s);
    EXPECT_FALSE(f->CheckDataSet(&m));
    EXPECT_EQ(shown(), QStringList({ u"E000003"_s, u"E000003"_s }));
    for (const auto &[name, value] : QList<std::pair<QString, QString>> {
             { u"TA260"_s, u"20240320"_s }, { u"TA261"_s, u"09:30:15"_s }, { u"TA262"_s, u"開錯"_s } })
        raw(m, name, value);
    EXPECT_TRUE(f->CheckDataSet(&m));
}

TEST_F(ClosingBillInvoice, UploadedBillsAreLockedUntilCancelled)
{
    storedBill(u"7"_s);
    for (const auto &[cancel, locked] : { std::pair { u"N"_s, true }, std::pair { u"y"_s, false } }) {
        // The bill is set to unconfirmed, since confirmation could lock the buttons too. What
        // remains is the upload mark TA259, which locks the bill until TA272 says it was
        // cancelled.
        dm->ADOConnection1.execute(u"UPDATE ACRTA SET TA025='N',TA259='Y',TA272='"_s + cancel + u"'"_s);
        auto f = openBill<TfrmACRPI80>();
        EXPECT_EQ(f->btnEdit->isEnabled(), !locked) << cancel.toStdString();
        EXPECT_EQ(f->btnDelete->isEnabled(), !locked) << cancel.toStdString();
    }
}

TEST_F(ClosingBillInvoice, TheEInvoiceDialogAdvancesTheTrackWithTheBill)
{
    // The track's last number before, the number typed, and what bill and track hold afterwards. A
    // track at AB12345650 moves up to a typed AB12345651, but one at AB12345660 is already past it
    // and must not go back.
    struct Case {
        const char *what;
        QString track, number, stored, lastUsed;
        bool failTrack = false;
    };
    const Case cases[] = {
        { "the next number", u"AB12345650"_s, u"AB12345651"_s, u"AB12345651"_s, u"AB12345651"_s },
        { "a higher track is left alone", u"AB12345660"_s, u"AB12345651"_s, u"AB12345651"_s,
            u"AB12345660"_s },
        { "a failing track writes nothing", u"AB12345650"_s, u"AB12345651"_s, u"AB12345650"_s,
            u"AB12345650"_s, true },
        { "a track with no number yet takes the first", QString(), u"AB12345651"_s, u"AB12345651"_s,
            u"AB12345651"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round stores the same bill key again, so the previous one has to go first.
        dm->ADOConnection1.execute(u"DELETE FROM ACRTA"_s);
        // A null track is written as SQL NULL, the state of a track from which no number was used.
        dm->ADOConnection1.execute(u"UPDATE TAXMB SET MB008="_s
            + (c.track.isNull() ? u"NULL"_s : u"'"_s + c.track + u"'"_s) + u" WHERE MB004='7'"_s);
        // Makes any update of the track fail. It has to come after the UPDATE above, which it
        // would block as well, and is dropped at the end of the round so that the next one can set
        // its track.
        if (c.failTrack)
            rawSql(u"CREATE TRIGGER TRACK_LOCKED BEFORE UPDATE ON TAXMB BEGIN SELECT RAISE(ABORT,'track "
                   u"locked'); END"_s);
        storedBill(u"7"_s);
        auto f = openBill<TfrmTAXPI86>();
        TDataSet &m = f->qryMaster;
        TfrmACRPI80D dialog(f.get());
        dialog.SetKind(0);
        dialog.GetValue();
        dialog.FormShow();
        EXPECT_TRUE(dialog.chkTA263->isEnabled());
        ASSERT_TRUE(set(m, u"TA015"_s, c.number));
        EXPECT_EQ(v(m, u"TA300"_s), u"Y"_s);
        EXPECT_EQ(v(m, u"TA258"_s), QString()); // opened from a browse: no code drawn
        dialog.btnOkClick();
        EXPECT_EQ(dialog.ModalResult() == plat::mrOk, !c.failTrack);
        if (c.failTrack) {
            EXPECT_TRUE(texts().join(u'|').contains(u"track locked"_s)) << texts().join(u'|').toStdString();
            // The failed OK leaves the dialog's edit open, so it is cancelled before the database
            // is compared. Bill and track must both be unchanged: a number on the bill that the
            // track does not count could be given out twice.
            EXPECT_EQ(m.state(), plat::db::DataSetState::Edit);
            dialog.btnCancelClick();
            rawSql(u"DROP TRIGGER TRACK_LOCKED"_s);
        }
        EXPECT_EQ(stored(u"SELECT TA015 FROM ACRTA WHERE TA002='00000000020'"_s), c.stored);
        EXPECT_EQ(
            stored(u"SELECT TA300 FROM ACRTA WHERE TA002='00000000020'"_s), c.failTrack ? u"N"_s : u"Y"_s);
        EXPECT_EQ(lastUsed(u"7"_s), c.lastUsed);
        // The other kind's track has the same numbers and must stay where it was.
        EXPECT_EQ(lastUsed(u"2"_s), u"AB12345650"_s);
    }
}

TEST_F(ClosingBillInvoice, TheEInvoiceDialogFollowsTheKind)
{
    // Kind 7 without a number: the invoice date becomes today; the void mark needs its reason.
    storedBill(u"7"_s, QString());
    // A date other than the clock's, so that 20240320 in the field proves that opening the dialog
    // replaced it.
    dm->ADOConnection1.execute(u"UPDATE ACRTA SET TA016='20240301'"_s);
    {
        auto f = openBill<TfrmTAXPI86>();
        TDataSet &m = f->qryMaster;
        TfrmACRPI80D dialog(f.get());
        dialog.SetKind(0);
        dialog.GetValue();
        dialog.FormShow();
        EXPECT_EQ(v(m, u"TA016"_s), u"20240320"_s);
        EXPECT_TRUE(dialog.edTA262->isEnabled());
        ASSERT_TRUE(set(m, u"TA015"_s, u"AB12345651"_s));
        ASSERT_TRUE(set(m, u"TA263"_s, u"Y"_s));
        // Setting the mark fills its date and time, which leaves the reason as the missing entry
        // that holds the dialog open.
        dialog.btnOkClick();
        EXPECT_EQ(dialog.ModalResult(), plat::mrNone);
        EXPECT_EQ(shown(), QStringList { u"E000003"_s });
        dialog.btnCancelClick();
        EXPECT_EQ(stored(u"SELECT TA263 FROM ACRTA WHERE TA002='00000000020'"_s), u"N"_s);
    }
    // Kind 2: no void mark, no donation or carrier.
    dm->ADOConnection1.execute(u"DELETE FROM ACRTA"_s);
    storedBill(u"2"_s);
    auto f = openBill<TfrmTAXPI86>();
    TfrmACRPI80D dialog(f.get());
    dialog.SetKind(0);
    dialog.GetValue();
    dialog.FormShow();
    // The list's type is spelled out because the controls are of different classes and no common
    // type could be deduced.
    for (QWidget *control : std::initializer_list<QWidget *> {
             dialog.chkTA263, dialog.edTA262, dialog.cboTA252, dialog.edTA253, dialog.edTA256 })
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(dialog.cboTA011->count(), 8);
}

TEST_F(ClosingBillInvoice, TaxPi86OpensByItsCodeAsABrowse)
{
    EXPECT_TRUE(ProgramFormBuilt(u"TAXPI86"_s));
    storedBill(u"7"_s);
    // Built by program code through the registry, not by its class. With no parent, the pointer is
    // the sole owner.
    std::unique_ptr<TfrmBase> base(FormRegistry::construct(EInvoiceFormClass(u"TAXPI86"_s), nullptr));
    ASSERT_NE(base, nullptr);
    // Closing must not delete the form, or the pointer would delete it a second time.
    base->setAttribute(Qt::WA_DeleteOnClose, false);
    // Constructing alone does not set the form up. FormCreate has to run before the program code,
    // title and fields are checked.
    base->FormCreate();
    auto *f = qobject_cast<TfrmTAXPI86 *>(base.get());
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->Tag, -1) << texts().join(u'|').toStdString();
    EXPECT_EQ(f->PRID, u"TAXPI86"_s);
    EXPECT_EQ(f->windowTitle(), u"結帳單電子發票作業(TAXPI86)"_s);
    f->SetToolBar();
    for (QAction *action : { f->btnInsert, f->btnEdit, f->btnDelete, f->btnConfirm, f->btnUnConfirm,
             f->btnNoUse, f->btnPrint, f->btnAsgClose })
        EXPECT_FALSE(action->isVisible()) << action->objectName().toStdString();
    EXPECT_TRUE(f->btnReconfirm->isVisible());
    EXPECT_TRUE(f->btnReconfirm->isEnabled());
    EXPECT_NE(f->qryMaster.findField(u"TA015C"_s), nullptr);
}

// TAXPI86 offers no 修改: the customer's full name typed while it browses is not
// taken, and the invoice dialog's OK writes the bill with the name as stored.
TEST_F(ClosingBillInvoice, TypingWhileTaxPi86BrowsesReachesNoDialogSave)
{
    storedBill(u"7"_s, u"AB12345650"_s);
    auto f = openBill<TfrmTAXPI86>();
    f->show();
    // Simulated typing needs a shown, active window for the field to take the focus. The Tab
    // afterwards leaves the field, the moment at which an edit would hand over its text.
    QApplication::setActiveWindow(f.get());
    TDataSet &m = f->qryMaster;
    ASSERT_FALSE(f->btnEdit->isVisible());
    QTest::mouseClick(f->edTA008, Qt::LeftButton);
    f->edTA008->selectAll();
    QTest::keyClicks(f->edTA008, u"XYZ"_s);
    QTest::keyClick(f->edTA008, Qt::Key_Tab);
    EXPECT_EQ(f->edTA008->text(), u"甲客戶"_s);
    EXPECT_EQ(m.state(), plat::db::DataSetState::Browse);

    TfrmACRPI80D dialog(f.get());
    dialog.SetKind(0);
    dialog.GetValue();
    dialog.FormShow();
    // FormShow puts the bill into Edit, so text still waiting in the field could slip into the
    // record here and be saved by OK. The name is therefore checked both now and in the database
    // after saving.
    EXPECT_EQ(v(m, u"TA008"_s), u"甲客戶"_s);
    ASSERT_TRUE(set(m, u"TA015"_s, u"AB12345651"_s));
    dialog.btnOkClick();
    EXPECT_EQ(dialog.ModalResult(), plat::mrOk) << texts().join(u'|').toStdString();
    EXPECT_EQ(stored(u"SELECT TA008 FROM ACRTA WHERE TA002='00000000020'"_s), u"甲客戶"_s);
    EXPECT_EQ(stored(u"SELECT TA015 FROM ACRTA WHERE TA002='00000000020'"_s), u"AB12345651"_s);
}
