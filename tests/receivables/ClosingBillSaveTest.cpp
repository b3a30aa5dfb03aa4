// Saving, confirming, voiding and printing a closing bill (on the e-invoice form,
// the one the dispatch reaches): the save's stops
// (nothing written, the bill still in edit), the apply error on COPTL, the
// vetoes before the posting host is asked, the posting host's option array,
// void and un-void, the invoice's void mark and the invoice print's call record.
#include "ClosingBillFixture.h"

#include "core/CallWork.h"
#include "jobs/PostingHost.h"
#include "platform/Errors.h"
#include "platform/db/SqliteSession.h"
#include "posting/framework/ConfirmM.h"
#include "receivables/forms/ACRPI80.h"

#include <QAction>
#include <sqlite3.h>

using namespace qntest;

namespace {

// Stands in for the posting factory: records the option arrays and writes the
// confirm state as the closing-bill engine would.
class ClosingBillHost : public PostingHost {
public:
    // The data module is borrowed. The tests pass dm.get(), and the fixture's dm outlives a host
    // declared inside a test body.
    explicit ClosingBillHost(TdmBase *xDm) : m_dm(xDm) { }
    bool ConfirmByTxnCode(
        const QVariantList &xOption, QObject *, QString &xErrMsg, TDataSet *, QString &) override
    {
        // The wrap in QVariant keeps the call's array together as one element. Appending the list
        // itself would join its values onto options, and options.size() would no longer count
        // calls.
        options << QVariant(xOption);
        // Position 5 holds a nested list: the direction at 2, the bill's type at 3 and its number
        // at 4. A direction other than DO, such as UNDO, writes N. The update goes straight to
        // ACRTA, behind the form's dataset, so a form shows the new state only after it reads the
        // row again.
        const QVariantList inner = xOption.value(5).toList();
        m_dm->ADOConnection1.execute(u"UPDATE ACRTA SET TA025='"_s
            + (inner.value(2) == u"DO"_s ? u"Y"_s : u"N"_s) + u"' WHERE TA001='"_s + inner.value(3).toString()
            + u"' AND TA002='"_s + inner.value(4).toString() + u"'"_s);
        xErrMsg.clear();
        return true;
    }
    // One entry per call, in call order; an empty list proves that the host was not asked.
    QVariantList options;

private:
    TdmBase *m_dm;
};

// Shares one stored bill, number 00000000020, between the tests that start from a saved document.
// Bills entered through newBill get the number 20240320001 instead, so the queries on ACRTA name
// one or the other.
class ClosingBillSave : public ClosingBillFixture {
protected:
    void SetUp() override
    {
        ClosingBillFixture::SetUp();
        // Each test starts with no posting host and registers its own when it needs one. The base
        // SetUp has to run first, because dm is used right after.
        RegisterPostingHost(nullptr);
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,"
            u"MG010) VALUES ('U1','ACRPI80','Y','Y','Y','Y','Y','Y','Y','N')"_s);
    }
    void TearDown() override
    {
        // The hosts are locals of the test bodies and are gone by now, so the registered pointer
        // is dropped before the fixture is taken down.
        RegisterPostingHost(nullptr);
        ClosingBillFixture::TearDown();
    }
    // A saved bill 6100-00000000020 of customer C001, kind xKind, with the columns given.
    void storedBill(const QString &xKind, const QString &xColumns = {}, const QString &xValues = {})
    {
        // The row is confirmed (TA025 Y), its invoice number TA015 is blank and its void mark
        // TA019 is N; tests that need another state update the row before opening the form. Extra
        // columns and values are pasted in right after the last ones, so both strings must begin
        // with a comma.
        dm->ADOConnection1.execute(
            u"INSERT INTO ACRTA "
            u"(TA001,TA002,TA003,TA004,TA009,TA010,TA011,TA012,TA013,TA015,TA016,TA017,TA018,"
            u"TA019,TA025,TA027,TA032,TA038,TA049,TA053"_s
            + xColumns + u") VALUES ('6100','00000000020','20240320','C001','NTD',1,'"_s + xKind
            + u"','1','N','','20240320',1000,50,'N','Y','N','202403','20240320','N','N'"_s + xValues
            + u")"_s);
    }
    template<class T = TfrmACRPI80> std::unique_ptr<T> openBill()
    {
        auto f = form<T>();
        TDataSet &m = f->qryMaster;
        // The search goes by number alone, so a bill whose type a test has changed to 6200 is
        // still found. The number is trimmed before the comparison, and running off the end fails
        // the check below.
        for (m.first(); !m.eof(); m.next())
            if (v(m, u"TA002"_s).trimmed() == u"00000000020")
                break;
        EXPECT_FALSE(m.eof());
        // The toolbar is set again once the cursor stands on the wanted bill, since the button
        // states depend on the row. The shown() after it discards what opening reported, so that a
        // test sees just its own messages.
        f->SetToolBar();
        shown();
        return f;
    }
    QString stored(const QString &xColumn)
    {
        // Reads the database and not the form's dataset. Without a matching row, value(0) gives an
        // empty string.
        return column(u"SELECT "_s + xColumn + u" FROM ACRTA WHERE TA002='00000000020'"_s).value(0).trimmed();
    }
};

} // namespace

TEST_F(ClosingBillSave, StopsWriteNothingAndKeepTheBillInEdit)
{
    // Each case names the expected code, the header fields that provoke it and the value for
    // setSys. The second case has 1000 in TA041 against the 500 that the setup below puts in MQ037
    // of type 6100, and it is the one that runs with 2.
    const struct Case {
        QString code;
        QList<std::pair<QString, QString>> header;
        QString sys26 = u"1"_s;
    } cases[] = {
        { u"E000003"_s, { { u"TA001C2"_s, u"66"_s }, { u"TA052"_s, QString() } } },
        { u"E200006"_s, { { u"TA041"_s, u"1000"_s } }, u"2"_s },
        { u"E課稅別"_s, { { u"TA011"_s, u"3"_s }, { u"TA012"_s, u"2"_s } } },
        { u"E100154"_s, { { u"TA015"_s, u"AB12345630"_s } } }, // held by another bill
        { u"E100068"_s, { { u"TA015"_s, u"AB00000001"_s } } }, // in no track
        { u"E100566"_s, { { u"TA015"_s, u"AB12345678"_s } } }, // a slip's invoice, the slip not on the bill
    };
    for (const QString &sql :
        {
            // The track runs from AB12345600 to AB12345699 for March and April 2024. AB12345630
            // lies inside it but is taken by bill 00000000009, AB00000001 lies outside, and
            // AB12345678 lies inside but belongs to a slip. Each number therefore passes or fails
            // a different check.
            u"UPDATE CMSMQ SET MQ037=500 WHERE MQ001='6100'"_s,
            u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008) VALUES "
            u"('C01','202403','202404','2',0,'AB12345600','AB12345699','')"_s,
            u"INSERT INTO ACRTA (TA001,TA002,TA004,TA015) VALUES ('6100','00000000009','C001','AB12345630')"_s,
        })
        dm->ADOConnection1.execute(sql);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // The setting is made before the form is created, so the form meets it from the start.
        setSys(c.sys26);
        auto f = newBill<TfrmACRPI80>();
        TDataSet &m = f->qryMaster;
        raw(m, u"TA016"_s, u"20240320"_s);
        for (const auto &[name, value] : c.header)
            raw(m, name, value);
        EXPECT_FALSE(f->DoMyOk());
        EXPECT_EQ(shown(), QStringList { c.code });
        EXPECT_EQ(m.state(), plat::db::DataSetState::Edit); // posted, then back into edit
        // The form still treats the bill as new although its dataset is in Edit, so a corrected
        // bill can be saved as an insert.
        EXPECT_TRUE(f->MyState == TfrmSingle::msInsert);
        // The post got no further than the dataset: ACRTA has no row under the new bill's number.
        EXPECT_EQ(column(u"SELECT COUNT(*) FROM ACRTA WHERE TA002='20240320001'"_s), QStringList { u"0"_s });
    }

    // A number of a track that no slip carries: saved.
    setSys(u"1"_s);
    auto f = newBill<TfrmACRPI80>();
    // TA008 is filled wherever a test expects the save to get past its checks; the stopped cases
    // above do not set it.
    raw(f->qryMaster, u"TA008"_s, u"甲客戶股份有限公司"_s);
    raw(f->qryMaster, u"TA016"_s, u"20240320"_s);
    // Inside the track of AB12345600 to AB12345699, and held by neither a bill nor a slip.
    raw(f->qryMaster, u"TA015"_s, u"AB12345650"_s);
    EXPECT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    EXPECT_EQ(
        column(u"SELECT TA015 FROM ACRTA WHERE TA002='20240320001'"_s), QStringList { u"AB12345650"_s });
}

TEST_F(ClosingBillSave, ADuplicateKeyOnCoptlKeepsTheBillForCorrection)
{
    // The trigger makes the insert of the header itself fail, with the wording SQL Server uses for
    // a duplicate key and COPTL as the object. The doubled quotes inside the literal come out as
    // single ones. E100154, which the checks gave for a taken number in the test above, must here
    // come from the database error.
    rawSql(
        u"CREATE TRIGGER COPTL_KEY BEFORE INSERT ON ACRTA BEGIN SELECT RAISE(ABORT,"
        u"'Violation of PRIMARY KEY constraint. Cannot insert duplicate key in object ''COPTL''.'); END"_s);
    auto f = newBill<TfrmACRPI80>();
    raw(f->qryMaster, u"TA008"_s, u"甲客戶股份有限公司"_s);
    EXPECT_FALSE(f->DoMyOk());
    // The failed write sets IWantIt, and the dataset is back in edit with the entry kept.
    EXPECT_TRUE(f->IWantIt);
    EXPECT_EQ(shown(), QStringList { u"E100154"_s });
    EXPECT_EQ(f->qryMaster.state(), plat::db::DataSetState::Edit);
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM ACRTA WHERE TA002='20240320001'"_s), QStringList { u"0"_s });
}

TEST_F(ClosingBillSave, VetoesLeaveThePostingHostUncalled)
{
    // One case below turns the bill's type into 6200, so that type needs a row, here with nature
    // 62.
    dm->ADOConnection1.execute(u"INSERT INTO CMSMQ (MQ001,MQ002,MQ003) VALUES ('6200','銷退結帳','62')"_s);
    ClosingBillHost host(dm.get());
    RegisterPostingHost(&host);
    // Un-confirming starts from a confirmed bill (Y) and un-voiding from a void one (V), so that
    // the extra SQL alone is the reason for the refusal. The TISTA row names the bill by type and
    // number joined with a hyphen, and its case runs with setSys at 2.
    const struct Case {
        TConfirmAction action;
        QString state, sql, code;
        QString sys26 = u"1"_s;
    } cases[] = {
        { daCancelConfirm, u"Y"_s, u"UPDATE ACRTA SET TA049='Y'"_s, u"E100414"_s },
        { daCancelConfirm, u"Y"_s, u"UPDATE ACRTA SET TA053='U'"_s, u"E100402"_s },
        { daCancelConfirm, u"Y"_s,
            u"INSERT INTO ACRTG (TG001,TG002,TG025) VALUES ('6100','00000000020','Y')"_s, u"E100373"_s },
        { daCancelConfirm, u"Y"_s, u"INSERT INTO TISTA (TA001,TA014) VALUES ('T1','6100-00000000020')"_s,
            u"E200007"_s, u"2"_s },
        { daCancelNoUse, u"V"_s, u"UPDATE ACRTA SET TA050='6100'"_s, u"E100415"_s },
        { daCancelNoUse, u"V"_s, u"UPDATE ACRTA SET TA001='6200'"_s, u"E100376"_s },
        { daCancelNoUse, u"V"_s, u"UPDATE ACRTA SET TA019='Y'"_s, u"E100561"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // The tables are emptied for each case, so no earlier obstacle remains and the updates
        // without a WHERE touch just the one bill.
        for (const QString &table : { u"ACRTA"_s, u"ACRTG"_s, u"TISTA"_s })
            dm->ADOConnection1.execute(u"DELETE FROM "_s + table);
        storedBill(u"2"_s);
        dm->ADOConnection1.execute(u"UPDATE ACRTA SET TA025='"_s + c.state + u"'"_s);
        dm->ADOConnection1.execute(c.sql);
        setSys(c.sys26);
        // The form is opened last, after the row, the obstacle and the setting are in place,
        // because it loads the bill on opening.
        auto f = openBill();
        EXPECT_FALSE(f->Confirm(c.action));
        EXPECT_EQ(shown(), QStringList { c.code });
        // The unchanged state matters most for un-voiding, which does not go through the host and
        // so would leave no trace in its options.
        EXPECT_EQ(column(u"SELECT TA025 FROM ACRTA"_s), QStringList { c.state });
    }
    EXPECT_TRUE(host.options.isEmpty());
    // A void ACRTG row does not hold the bill.
    dm->ADOConnection1.execute(u"DELETE FROM ACRTA"_s);
    dm->ADOConnection1.execute(u"UPDATE ACRTG SET TG025='V'"_s);
    storedBill(u"2"_s);
    // The same key as in the E100373 case, with V in place of Y in TG025.
    dm->ADOConnection1.execute(u"INSERT INTO ACRTG (TG001,TG002,TG025) VALUES ('6100','00000000020','V')"_s);
    setSys(u"1"_s);
    EXPECT_TRUE(openBill()->Confirm(daCancelConfirm)) << texts().join(u'|').toStdString();
    // The list was empty after the refused cases, so this one entry comes from the un-confirm that
    // passed.
    EXPECT_EQ(host.options.size(), 1);
}

TEST_F(ClosingBillSave, ConfirmingGoesThroughThePostingHostVoidingDoesNot)
{
    storedBill(u"2"_s);
    dm->ADOConnection1.execute(u"UPDATE ACRTA SET TA025='N'"_s);
    // The form is opened before a host exists and is kept for the whole test. It must therefore
    // look the host up at each Confirm, or the second attempt would fail like the first.
    auto f = openBill();
    EXPECT_FALSE(f->Confirm(daConfirm)); // no posting host yet
    EXPECT_EQ(texts(), QStringList { PostingNotAvailableText() });

    ClosingBillHost host(dm.get());
    RegisterPostingHost(&host);
    EXPECT_TRUE(f->Confirm(daConfirm));
    EXPECT_EQ(stored(u"TA025"_s), u"Y"_s);
    EXPECT_EQ(v(f->qryMaster, u"TA025"_s), u"Y"_s); // refreshed
    EXPECT_TRUE(f->Confirm(daCancelConfirm));
    EXPECT_EQ(stored(u"TA025"_s), u"N"_s);
    ASSERT_EQ(host.options.size(), 2);
    const QVariantList first = host.options[0].toList();
    // The outer array starts with the transaction code, the company, S, the user and the program;
    // the nested list follows at position 5.
    EXPECT_EQ(
        first.mid(0, 5), (QVariantList { u"TXNACRI02"_s, f->FCompanyID, u"S"_s, u"U1"_s, u"ACRPI80"_s }));
    QStringList inner;
    // Values are trimmed so that padding in the key fields does not matter. DO, the type and the
    // number stand at 2, 3 and 4, where ClosingBillHost reads them.
    for (const QVariant &value : first.value(5).toList().mid(0, 5))
        inner << value.toString().trimmed();
    EXPECT_EQ(inner, QStringList({ QString(), u"N"_s, u"DO"_s, u"6100"_s, u"00000000020"_s }));
    EXPECT_EQ(host.options[1].toList().value(5).toList().value(2).toString(), u"UNDO"_s);

    // Void and un-void write the state themselves.
    EXPECT_TRUE(f->Confirm(daNoUse));
    EXPECT_EQ(stored(u"TA025"_s), u"V"_s);
    EXPECT_TRUE(f->Confirm(daCancelNoUse));
    EXPECT_EQ(stored(u"TA025"_s), u"N"_s);
    // Still the two calls from confirming and un-confirming: the void and its reversal added none.
    EXPECT_EQ(host.options.size(), 2);
}

TEST_F(ClosingBillSave, TheInvoiceVoidMarkIsWrittenAtOnce)
{
    storedBill(u"2"_s);
    // The bill is made void before the form opens, since the button's state is set during opening.
    dm->ADOConnection1.execute(u"UPDATE ACRTA SET TA025='V'"_s);
    auto f = openBill();
    EXPECT_TRUE(f->btnInvalid_InvNo->isEnabled());
    // Each click flips TA019, from N to Y and back to N, and the row in ACRTA changes without a
    // DoMyOk. The button's checked state follows the stored mark.
    f->btnInvalid_InvNoClick();
    EXPECT_EQ(stored(u"TA019"_s), u"Y"_s);
    EXPECT_TRUE(f->btnInvalid_InvNo->isChecked());
    f->btnInvalid_InvNoClick();
    EXPECT_EQ(stored(u"TA019"_s), u"N"_s);
    EXPECT_FALSE(f->btnInvalid_InvNo->isChecked());
}

TEST_F(ClosingBillSave, TheInvoicePrintFillsTheCallRecord)
{
    // The first two cases each break one condition, unconfirmed or without a number, and expect a
    // text and an empty call record. The other two are printable: kind 7 goes to ACRPR80 with a
    // single key, kind 2 to ACRPR15 with a range whose two ends are the same bill.
    const struct Case {
        QString kind, state, number, text, program, value;
    } cases[] = {
        { u"2"_s, u"N"_s, u"AB12345650"_s, u"未確認!"_s, {}, {} },
        { u"2"_s, u"Y"_s, QString(), u"發票號碼空白!"_s, {}, {} },
        { u"7"_s, u"Y"_s, u"AB12345650"_s, {}, u"ACRPR80"_s, u"edTA001C=6100-00000000020"_s },
        { u"2"_s, u"Y"_s, u"AB12345650"_s, {}, u"ACRPR15"_s,
            u"rgTA001C=6100-00000000020,6100-00000000020"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.kind + c.state + c.number).toStdString());
        dm->ADOConnection1.execute(u"DELETE FROM ACRTA"_s);
        storedBill(c.kind);
        dm->ADOConnection1.execute(
            u"UPDATE ACRTA SET TA025='"_s + c.state + u"',TA015='"_s + c.number + u"'"_s);
        // CallWork is shared by the cases, so it is cleared first; otherwise a value left by an
        // earlier case could be taken for this one's result.
        ClearCallWork(CallWork);
        auto f = openBill();
        messages->clear();
        f->btnPrint2Click();
        EXPECT_EQ(CallWork->prId, c.program);
        EXPECT_EQ(CallWork->defaultValue, c.value);
        if (!c.program.isEmpty()) {
            EXPECT_EQ(CallWork->ownerPrId, u"ACRPI80"_s);
        } else {
            EXPECT_EQ(texts(), QStringList { c.text });
        }
    }
}

// The form against the real closing-bill engine: a bill with a sales slip line
// saved, confirmed (the slip line gets its bill link) and un-confirmed.
TEST_F(ClosingBillSave, ABillWithASlipLineConfirmsThroughTheEngine)
{
    // What the engine reads beside the form's tables.
    runScript(dm->ADOConnection1, u"erp/ACRTD.SQL"_s);
    dm->ADOConnection1.execute(u"DELETE FROM CMSMA"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO CMSMA (MA001,MA026,MA027,MA028) VALUES ('1','1','202403','202402')"_s);
    // The link columns TH026 to TH029 start out unlinked, so the confirm has to fill them and the
    // un-confirm has to bring back exactly this state.
    dm->ADOConnection1.execute(u"UPDATE COPTH SET TH020='Y',TH026='N',TH027='',TH028='',TH029=''"_s);
    // The track of the slip's invoice, which the bill takes.
    dm->ADOConnection1.execute(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008) VALUES "
                               u"('C01','202403','202404','2',0,'AB87654300','AB87654399','')"_s);
    // The host gets the data module through a callable that captures the fixture, so it must not
    // be used after the test; TearDown drops the registration.
    TPostingFactoryHost host([this] { return static_cast<TdmBase *>(dm.get()); });
    RegisterPostingHost(&host);

    auto f = newBill<TfrmACRPI80>();
    TDataSet &d = f->qryDetail;
    raw(f->qryMaster, u"TA008"_s, u"甲客戶股份有限公司"_s);
    addLine(*f, u"1"_s);
    // Type, number and line are set in that order, as a user would type them. The number already
    // loads the whole slip, and the line number then narrows it to one line. The && stops at the
    // first refused value.
    ASSERT_TRUE(set(d, u"TB005"_s, u"2301"_s) && set(d, u"TB006"_s, u"00000000002"_s)
        && set(d, u"TB007"_s, u"0001"_s));
    // The detail line has not been posted by the test; the save has to take it along with the
    // header.
    ASSERT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    const QString bill = u"SELECT TA025 FROM ACRTA WHERE TA002='20240320001'"_s;
    // Both strings are query texts that column() runs anew each time, so the same constant shows
    // the state before and after each step.
    const QString link = u"SELECT TH026+'|'+TH027+'|'+TH028+'|'+TH029 FROM COPTH WHERE TH002='00000000002'"_s;
    ASSERT_EQ(column(bill), QStringList { u"N"_s });

    EXPECT_TRUE(f->Confirm(daConfirm)) << texts().join(u'|').toStdString();
    EXPECT_EQ(column(bill), QStringList { u"Y"_s });
    EXPECT_EQ(
        column(u"SELECT TB012+'|'+TB011 FROM ACRTB WHERE TB002='20240320001'"_s), QStringList { u"Y|"_s });
    // The slip line now carries the flag, then the bill's type, number and line: Y, 6100,
    // 20240320001 and 0001.
    EXPECT_EQ(column(link), QStringList { u"Y|6100|20240320001|0001"_s });
    EXPECT_EQ(v(f->qryMaster, u"TA025"_s), u"Y"_s);

    EXPECT_TRUE(f->Confirm(daCancelConfirm)) << texts().join(u'|').toStdString();
    EXPECT_EQ(column(bill), QStringList { u"N"_s });
    // Un-confirming empties the three key columns as well as resetting the flag, which leaves the
    // slip line as it was before the bill.
    EXPECT_EQ(column(link), QStringList { u"N|||"_s });
}
