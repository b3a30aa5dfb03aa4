// The sales slip's lookups offscreen: the next invoice number of a track, the
// business-number lookup of a customer invoiced by its head office, several
// order lines chosen at once, the unit and price dialogs, and the price
// history's call record.
#include "SalesImportFixture.h"

#include "controls/EditControls.h"
#include "core/CallWork.h"
#include "sales/forms/COPPI80.h"
#include "sales/forms/COPPI80DF.h"

using namespace qntest;

namespace {

// Adds nothing to the import fixture; the class only gives these tests a suite of their own. A
// test queues its dialog answers with presetInputs, runs a click handler, then reads the datasets
// and the recorded messages or prompts.
class SlipLookups : public SalesImportFixture { };

TEST_F(SlipLookups, NextInvoiceNumberOfATrack)
{
    // The two letters stay and the eight digits count up with their leading zeros: AB00000099
    // gives AB00000100. The first number counts only while no last number is known.
    const struct {
        const char16_t *last, *first, *next;
    } cases[] = {
        { u"AB12345678", u"AB00000001", u"AB12345679" }, { u"AB00000099", u"AB00000001", u"AB00000100" },
        { u"", u"CD00000051", u"CD00000051" }, // no number used yet
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            SalesSlipRules::NextInvoiceNumber({ 2, QString::fromUtf16(c.last), QString::fromUtf16(c.first) }),
            QString::fromUtf16(c.next));
    // Ten characters long, but X0000001 behind the two letters is no number, so the rule throws
    // instead of falling back on the first number.
    EXPECT_THROW(
        SalesSlipRules::NextInvoiceNumber({ 2, u"ABX0000001"_s, u"AB00000001"_s }), plat::ConvertError);
}

TEST_F(SlipLookups, InvoiceNumberLookupWritesTheNextNumber)
{
    // The text is pasted into the INSERT as it stands, so a number brings its own quotes and NULL
    // goes in bare. A last number of 7 gives 8; NULL gives the track's first number.
    for (const auto &[last, expected] :
        { std::pair { u"'AB00000007'"_s, u"AB00000008"_s }, std::pair { u"NULL"_s, u"AB00000001"_s } }) {
        // Each pass rebuilds the table with a single track, so that the answer "1" can mean no
        // other row.
        dm->ADOConnection1.execute(u"DELETE FROM TAXMB"_s);
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008) VALUES "
            u"('C01','202403','202404','2','1','AB00000001','AB00000050',"_s
            + last + u")"_s);
        auto f = slip();
        TDataSet &m = f->qryMaster;
        // March 2024 lies in the track's months 202403 to 202404, and kind 2 below equals its
        // MB004.
        m.fieldByName(u"TG021"_s).setAsString(u"20240315"_s);
        ASSERT_TRUE(put(m, u"TG016"_s, u"2"_s));
        // The answer must be waiting before the click, because the handler runs the whole lookup
        // before it returns.
        messages->presetInputs({ u"1"_s });
        f->edTG014AOpenWinClick();
        EXPECT_EQ(v(m, u"TG014"_s), expected) << shown().join(u'|').toStdString();
        EXPECT_TRUE(f->Rules().G_Valid);
    }
}

TEST_F(SlipLookups, EInvoiceDialogUsesTheSlipsLookups)
{
    dm->ADOConnection1.execute(
        u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES "
        u"('U1','COPPI80','Y','Y','Y','Y','Y','Y','Y','N')"_s);
    dm->ADOConnection1.execute(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008) VALUES "
                               u"('C01','202403','202404','2','1','AB00000001','AB00000050','AB00000011')"_s);
    auto f = slip<TfrmCOPPI80>(u"K3"_s);
    TDataSet &m = f->qryMaster;
    m.fieldByName(u"TG021"_s).setAsString(u"20240315"_s);
    ASSERT_TRUE(put(m, u"TG016"_s, u"2"_s));
    shown();
    auto d = std::make_unique<TfrmCOPPI80DF>(f.get());
    d->FormCreate();
    d->SetKind(1);
    d->GetValue();
    // One answer for each of the two boxes that the loop opens, used up in that order.
    messages->presetInputs({ u"1"_s, u"1"_s });
    for (const QString &field : { u"TG014"_s, u"TG015"_s }) {
        // The box is found by its object name, such as edTG014, so renaming the control stops the
        // test here.
        auto *box = d->findChild<TZTBtnEdit *>(u"ed"_s + field);
        ASSERT_TRUE(box);
        box->DoOpenWin();
    }
    // The dialog's lookups write into the slip's own header: last number 11 gives 12, and customer
    // K3 gets its head office's business number.
    EXPECT_EQ(v(m, u"TG014"_s) + u'|' + v(m, u"TG015"_s), u"AB00000012|22099131"_s)
        << shown().join(u'|').toStdString();
}

TEST_F(SlipLookups, BusinessNumberLookupListsTheHeadOfficeWhenItControlsInvoices)
{
    // K3's invoices are controlled by head office K4; K1 is invoiced itself.
    for (const auto &[customer, listed] :
        { std::pair { u"K3"_s, u"22099131"_s }, std::pair { u"K1"_s, u"04595257"_s } }) {
        auto f = slip(customer);
        TDataSet &m = f->qryMaster;
        // Choosing the customer already fills this field, so it is blanked to prove that the value
        // read below comes from the lookup.
        m.fieldByName(u"TG015"_s).setAsString(QString());
        messages->presetInputs({ u"1"_s });
        f->edTG015AOpenWinClick();
        const QString prompt = prompts().join(u'\n');
        EXPECT_TRUE(prompt.contains(u"OpenWin COPMD-W02"_s)) << prompt.toStdString();
        EXPECT_EQ(v(m, u"TG015"_s), listed);
        EXPECT_TRUE(f->Rules().G_Valid);
    }
    auto f = slip(u"K3"_s);
    messages->presetInputs({ u"1"_s });
    f->edTG015AOpenWinClick();
    TDataSet &m = f->qryMaster;
    // The pick must agree with what choosing K3 fills in: the head office's title and both parts
    // of its address.
    EXPECT_EQ(QStringList({ v(m, u"TG007"_s), v(m, u"TG018"_s), v(m, u"TG019"_s) }),
        QStringList({ u"總店股份有限公司"_s, u"總店發票地址"_s, u"二樓"_s }));
}

TEST_F(SlipLookups, ChosenOrderLinesReplaceTheLineBeingEdited)
{
    setSys({ { 26, u"3"_s } });
    dm->ADOConnection1.execute(u"UPDATE INVMC SET MC007=100"_s);
    auto f = slip();
    ASSERT_TRUE(put(f->qryMaster, u"TG017"_s, u"2"_s));
    TDataSet &d = f->qryDetail;
    d.append();
    ASSERT_TRUE(put(d, u"TH004"_s, u"ITEM1"_s));
    // A cancelled window changes nothing.
    f->grdDetailOpenWin(u"TH014"_s);
    // No answer was queued, so nothing is chosen; the line is still being inserted and keeps the
    // item typed into it.
    EXPECT_EQ(d.state(), plat::db::DataSetState::Insert);
    EXPECT_EQ(v(d, u"TH004"_s), u"ITEM1"_s);
    messages->presetInputs({ u"1,2,3"_s });
    f->grdDetailOpenWin(u"TH014"_s);
    const QStringList seen = shown();
    // Three chosen order lines leave exactly three rows, so the unfinished ITEM1 line is gone and
    // not kept as a fourth.
    EXPECT_EQ(rows(*f, { u"TH004"_s, u"TH014"_s, u"TH015"_s, u"TH016"_s }),
        (QStringList { u"A100|2200|O1|0001"_s, u"PK1|2200|O1|0002"_s, u"A100|2200|O2|0001"_s }))
        << seen.join(u'|').toStdString();
}

TEST_F(SlipLookups, UnitPriceAndCreditDialogs)
{
    for (const QString &mode : { u"1"_s, u"2"_s }) {
        setSys({ { 24, mode } });
        auto f = slip();
        TDataSet &d = f->qryDetail;
        d.append();
        ASSERT_TRUE(put(d, u"TH004"_s, u"A100"_s));
        shown();
        // With packed quantities the unit of a known item is not offered.
        f->grdDetailOpenWin(u"TH009"_s);
        // Checked both ways: mode 1 must open the unit window and mode 2 must not.
        EXPECT_EQ(prompts().join(u'\n').contains(u"OpenWin INVMD-W01"_s), mode == u"1"_s);
    }
    auto f = slip();
    TDataSet &d = f->qryDetail;
    d.append();
    ASSERT_TRUE(put(d, u"TH004"_s, u"A100"_s));
    shown();
    // Nine prices, a price of 0 included; cancelling writes nothing.
    ASSERT_TRUE(put(d, u"TH012"_s, u"7"_s));
    // Answer 0 picks no row. The 7 typed before is a marker that has to survive the dialog.
    messages->presetInputs({ u"0"_s });
    f->grdDetailOpenWin(u"TH012"_s);
    const QStringList price = prompts();
    // Stops the test here when there is no prompt, since first() on an empty list is not allowed.
    ASSERT_EQ(price.size(), 1);
    const QStringList priceRows = price.first().split(u'\n');
    EXPECT_EQ(priceRows.size(), 9);
    EXPECT_TRUE(priceRows.first().startsWith(u"1. 客戶計價"_s));
    EXPECT_TRUE(priceRows.last().startsWith(u"9. 售價定價六"_s));
    EXPECT_EQ(v(d, u"TH012"_s), u"7"_s);
    // The credit dialog only informs.
    f->grdDetailOpenWin(u"TH013"_s);
    const QStringList credit = prompts();
    ASSERT_EQ(credit.size(), 1);
    EXPECT_EQ(credit.first().split(u'\n').size(), 8);
    EXPECT_TRUE(credit.first().contains(u"可超出信用額度"_s));
}

TEST_F(SlipLookups, PriceHistoryPassesItsPresets)
{
    auto f = slip();
    TDataSet &d = f->qryDetail;
    d.append();
    ASSERT_TRUE(put(d, u"TH004"_s, u"A100"_s));
    ASSERT_TRUE(put(d, u"TH007"_s, u"W2"_s));
    shown();
    f->btnHistoryClick();
    // An assertion rather than an expectation, because the next lines read through this pointer.
    ASSERT_TRUE(CallWork);
    EXPECT_EQ(CallWork->prId, u"INVPQ02"_s);
    // Presets are name=value pairs joined by "||". Item and W2 come from the current line, K1 from
    // the slip's header.
    EXPECT_EQ(CallWork->defaultValue, u"cboKind=1||edMB001=A100||edCOPMA001=K1||edstoreno=W2"_s);
}

} // namespace
