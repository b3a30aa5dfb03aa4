// The closing bill's lines: the source kinds a document nature allows, the
// loading of every kind's source document with the header checks, and the
// checks before a line is posted.
#include "ClosingBillFixture.h"

#include "controls/ChoiceControls.h"
#include "core/Global.h"
#include "platform/Errors.h"
#include "receivables/ClosingBill.h"

using namespace qntest;

namespace {

class ClosingBillLines : public ClosingBillFixture {
protected:
    // A line of a sales slip or return: type, number and line typed in order.
    static bool sourceLine(TDataSet &xLine, const QString &xType, const QString &xNumber, const QString &xSeq)
    {
        return set(xLine, u"TB005"_s, xType) && set(xLine, u"TB006"_s, xNumber)
            && set(xLine, u"TB007"_s, xSeq);
    }
};

} // namespace

TEST_F(ClosingBillLines, TheKindListFollowsTheDocumentNature)
{
    const struct {
        QString nature, currency, previous;
        int picked, expected;
        QString message;
    } cases[] = {
        { u"66"_s, u"NTD"_s, u"2"_s, 5, 1, {} }, // an order after a return goes back to the return
        { u"66"_s, u"NTD"_s, u"1"_s, 9, 0, {} },
        { u"66"_s, u"NTD"_s, u"3"_s, 9, 9, {} }, // no slip or return before: the pick stays
        { u"64"_s, u"NTD"_s, u"6"_s, 0, 5, {} },
        { u"64"_s, u"NTD"_s, u"9"_s, 0, 8, {} },
        { u"61"_s, u"NTD"_s, u"1"_s, 4, 4, {} }, // prepayments only on nature 61
        { u"62"_s, u"NTD"_s, u"9"_s, 4, 8, {} },
        { u"62"_s, u"NTD"_s, u"4"_s, 7, 3, {} },
        { u"61"_s, u"NTD"_s, u"1"_s, 6, 6, {} },
        { u"61"_s, u"USD"_s, u"1"_s, 6, 0, u"E幣別"_s }, // repairs and counters in the local currency only
        { u"61"_s, u"USD"_s, u"1"_s, 9, 0, u"E幣別"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(
            QString(c.nature + u' ' + c.currency + u' ' + c.previous + u' ' + QString::number(c.picked))
                .toStdString());
        auto f = newBill(c.nature, c.currency);
        TDataSet &d = f->qryDetail;
        d.append();
        ASSERT_TRUE(set(d, u"TB004"_s, c.previous));
        shown();
        f->cboTB004G->SetItemIndex(c.picked);
        try {
            f->cboTB004GChange();
        } catch (const plat::Abort &) {
        }
        EXPECT_EQ(f->cboTB004G->ItemIndex(), c.expected);
        EXPECT_EQ(v(d, u"TB004"_s), ClosingBill::KindOfIndex(c.expected));
        EXPECT_EQ(shown(), c.message.isEmpty() ? QStringList() : QStringList { c.message });
        d.cancel();
    }
}

TEST_F(ClosingBillLines, SalesSlipLinesBringTheirAmountsAccountAndInvoice)
{
    auto f = newBill();
    TDataSet &m = f->qryMaster, &d = f->qryDetail;
    addLine(*f, u"1"_s);
    ASSERT_TRUE(sourceLine(d, u"2301"_s, u"00000000001"_s, u"0001"_s));
    EXPECT_EQ(n(d, u"TB009"_s), 1050.0);
    EXPECT_EQ(v(d, u"TB008"_s), u"20240305"_s);
    EXPECT_EQ(amounts(d), QList<double>({ 1000, 50, 1000, 50 }));
    EXPECT_EQ(v(d, u"TB013"_s), u"4113"_s); // account mode 3: the item's third category
    EXPECT_EQ(v(d, u"TB021"_s), u"D01"_s); // that account keeps departments
    EXPECT_EQ(v(m, u"TA015"_s), u"AB12345678"_s); // the bill takes the slip's invoice
    EXPECT_EQ(v(m, u"TA016"_s), u"20240306"_s);
    d.post();

    // Column 24 filled: no account.
    addLine(*f, u"1"_s);
    ASSERT_TRUE(sourceLine(d, u"2301"_s, u"00000000001"_s, u"0002"_s));
    EXPECT_EQ(v(d, u"TB013"_s), QString());
    EXPECT_EQ(v(d, u"TB021"_s), QString());
    EXPECT_EQ(n(d, u"TB009"_s), 525.0);
    d.post();

    // A slip of another invoice number is refused, and its amounts do not stay on the line.
    addLine(*f, u"1"_s);
    ASSERT_TRUE(set(d, u"TB005"_s, u"2301"_s));
    EXPECT_FALSE(set(d, u"TB006"_s, u"00000000002"_s));
    EXPECT_EQ(shown(), QStringList { u"E發票號碼"_s });
    EXPECT_EQ(v(m, u"TA015"_s), u"AB12345678"_s);
    EXPECT_EQ(v(d, u"TB006"_s), QString());
    EXPECT_EQ(n(d, u"TB009"_s), 0.0);
    EXPECT_EQ(amounts(d), QList<double>({ 0, 0, 0, 0 }));
    EXPECT_EQ(v(d, u"TB008"_s), QString());
    d.cancel();
    EXPECT_EQ(n(m, u"TA029"_s), 1500.0);
}

TEST_F(ClosingBillLines, ARefusedSlipPutsBackTheInvoiceItBrought)
{
    auto f = newBill();
    TDataSet &m = f->qryMaster, &d = f->qryDetail;
    ASSERT_TRUE(set(m, u"TA011"_s, u"3"_s)); // the slips are of kind 2
    addLine(*f, u"1"_s);
    EXPECT_FALSE(sourceLine(d, u"2301"_s, u"00000000001"_s, u"0001"_s));
    EXPECT_EQ(shown(), QStringList({ u"E發票聯數"_s }));
    EXPECT_EQ(v(m, u"TA015"_s), QString());
    EXPECT_EQ(v(m, u"TA016"_s), QString());
    EXPECT_EQ(n(d, u"TB009"_s), 0.0);
    EXPECT_EQ(v(d, u"TB013"_s), QString());
}

TEST_F(ClosingBillLines, WholeSlipsReturnsAndOtherRates)
{
    // A whole slip: tax included adds the tax, tax excluded does not.
    const struct {
        QString taxKind, number;
        double amount;
        QList<double> split;
    } slips[] = { { u"1"_s, u"00000000001"_s, 1575, { 1500, 75, 1500, 75 } },
        { u"2"_s, u"00000000005"_s, 1000, { 1000, 50, 1000, 50 } } };
    for (const auto &c : slips) {
        auto f = newBill(u"61"_s, u"NTD"_s, u"1"_s, c.taxKind);
        TDataSet &d = f->qryDetail;
        addLine(*f, u"1"_s);
        ASSERT_TRUE(set(d, u"TB005"_s, u"2301"_s));
        ASSERT_TRUE(set(d, u"TB006"_s, c.number));
        EXPECT_EQ(n(d, u"TB009"_s), c.amount);
        EXPECT_EQ(v(d, u"TB008"_s), c.number == u"00000000001" ? u"20240305"_s : u"20240313"_s);
        EXPECT_EQ(amounts(d), c.split);
        EXPECT_EQ(v(d, u"TB013"_s), QString()); // whole documents take no account
    }

    // A return line is billed negative; a return under other payment terms is refused and emptied.
    auto f = newBill();
    TDataSet &d = f->qryDetail;
    addLine(*f, u"2"_s);
    ASSERT_TRUE(sourceLine(d, u"2401"_s, u"00000000001"_s, u"0001"_s)) << texts().join(u'|').toStdString();
    EXPECT_EQ(n(d, u"TB009"_s), -1050.0);
    EXPECT_EQ(amounts(d), QList<double>({ -1000, -50, -1000, -50 }));
    EXPECT_EQ(v(d, u"TB013"_s), u"4173"_s); // the category's account for returns
    d.post();
    addLine(*f, u"2"_s);
    ASSERT_TRUE(set(d, u"TB005"_s, u"2401"_s));
    EXPECT_FALSE(set(d, u"TB006"_s, u"00000000002"_s));
    EXPECT_EQ(shown(), QStringList { u"E付款條件代號"_s });
    EXPECT_EQ(v(d, u"TB006"_s), QString());
    d.cancel();

    // A slip at another rate: the amount and date come, the split is the bill's own.
    auto g = newBill(u"61"_s, u"USD"_s, u"31"_s);
    TDataSet &e = g->qryDetail;
    addLine(*g, u"1"_s);
    ASSERT_TRUE(sourceLine(e, u"2301"_s, u"00000000003"_s, u"0001"_s));
    EXPECT_EQ(n(e, u"TB009"_s), 100.0);
    EXPECT_EQ(v(e, u"TB008"_s), u"20240309"_s);
    EXPECT_EQ(amounts(e), QList<double>({ 95.24, 4.76, 2952, 148 }));
}

TEST_F(ClosingBillLines, TheCustomerCodeDorvSkipsTheSlipHeaderChecks)
{
    for (const QString &customer : { u"QN"_s, u"DORV"_s }) {
        Glb->CustomID = customer;
        auto f = newBill();
        addLine(*f, u"1"_s);
        const bool loaded = sourceLine(f->qryDetail, u"2301"_s, u"00000000004"_s, u"0001"_s); // a cash sale
        EXPECT_EQ(loaded, customer == u"DORV");
        EXPECT_EQ(shown(), customer == u"DORV" ? QStringList() : QStringList { u"E現銷"_s });
        EXPECT_EQ(v(f->qryMaster, u"TA015"_s), QString());
    }
}

TEST_F(ClosingBillLines, OtherKindsLoadTheirWholeDocument)
{
    const struct {
        QString kind, taxKind, type, number;
        double amount;
        QString date, account, refusal;
    } cases[] = {
        { u"6"_s, u"1"_s, u"2201"_s, u"00000000001"_s, 315, u"20240201"_s, u"2131"_s, {} },
        { u"6"_s, u"2"_s, u"2201"_s, u"00000000002"_s, 300, u"20240202"_s, u"2131"_s, {} },
        { u"6"_s, u"1"_s, u"2201"_s, u"00000000003"_s, 105, u"20240203"_s, u"2131"_s,
            {} }, // head office billed
        { u"6"_s, u"1"_s, u"2201"_s, u"00000000004"_s, 0, {}, {}, u"E客戶代號"_s }, // another head office
        { u"6"_s, u"1"_s, u"2201"_s, u"00000000005"_s, 0, {}, {}, u"E客戶代號"_s }, // not billed through it
        { u"6"_s, u"1"_s, u"2201"_s, u"00000000009"_s, 0, {}, {}, u"E100036"_s },
        { u"4"_s, u"2"_s, u"5101"_s, u"00000000001"_s, 2100, {}, {}, {} },
        { u"7"_s, u"2"_s, u"5801"_s, u"00000000001"_s, 800, u"20240220"_s, {}, {} },
        { u"7"_s, u"2"_s, u"5801"_s, u"00000000009"_s, 0, {}, {}, u"E100061"_s },
        { u"A"_s, u"2"_s, u"A101"_s, u"00000000001"_s, 1000, u"20240225"_s, {}, {} },
        { u"A"_s, u"1"_s, u"A101"_s, u"00000000001"_s, 1050, u"20240225"_s, {}, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString(c.kind + u' ' + c.number).toStdString());
        auto f = newBill(u"61"_s, u"NTD"_s, u"1"_s, c.taxKind);
        TDataSet &d = f->qryDetail;
        addLine(*f, c.kind);
        if (c.kind == u"4") {
            ASSERT_TRUE(set(d, u"TB008"_s, u"20240301"_s));
        }
        ASSERT_TRUE(set(d, u"TB005"_s, c.type));
        EXPECT_EQ(set(d, u"TB006"_s, c.number), c.refusal.isEmpty());
        EXPECT_EQ(shown(), c.refusal.isEmpty() ? QStringList() : QStringList { c.refusal });
        if (!c.refusal.isEmpty())
            continue;
        EXPECT_EQ(n(d, u"TB009"_s), c.amount);
        if (!c.date.isEmpty()) {
            EXPECT_EQ(v(d, u"TB008"_s), c.date);
        }
        EXPECT_EQ(v(d, u"TB013"_s), c.account);
        EXPECT_NEAR(
            n(d, u"TB017"_s) + n(d, u"TB018"_s), c.taxKind == u"1" ? c.amount : c.amount * 1.05, 1e-6);
        EXPECT_EQ(n(d, u"TB010"_s), 0.0); // the source's amount is billed in full
        d.post();
    }
}

TEST_F(ClosingBillLines, APrepaymentAtAnotherRateAddsAnExchangeDifference)
{
    for (const int answer : { plat::mrOk, plat::mrCancel }) {
        SCOPED_TRACE(answer);
        auto f = newBill(u"61"_s, u"USD"_s, u"31"_s);
        TDataSet &m = f->qryMaster, &d = f->qryDetail;
        addLine(*f, u"5"_s);
        ASSERT_TRUE(set(d, u"TB005"_s, u"6500"_s));
        ASSERT_TRUE(set(d, u"TB006"_s, u"00000000001"_s));
        EXPECT_EQ(n(d, u"TB009"_s), -1050.0);
        EXPECT_EQ(v(d, u"TB008"_s), u"20240115"_s);
        EXPECT_EQ(amounts(d), QList<double>({ -1000, -50, -30500, -1525 }));
        EXPECT_EQ(v(d, u"TB013"_s), u"2131"_s);
        EXPECT_TRUE(f->G_Valid);
        messages->presetAnswers({ answer });
        d.post();
        EXPECT_EQ(shown(), QStringList { u"C100027"_s });
        EXPECT_EQ(d.recordCount(), answer == plat::mrOk ? 2 : 1);
        if (answer != plat::mrOk)
            continue;
        // At 31 the prepayment would be 31,000 and 1,550 locally.
        d.last();
        EXPECT_EQ(v(d, u"TB004"_s), u"9"_s);
        EXPECT_EQ(v(d, u"TB008"_s), u"20240320"_s);
        EXPECT_EQ(n(d, u"TB009"_s), 0.0);
        EXPECT_EQ(amounts(d), QList<double>({ 0, 0, -500, -25 }));
        EXPECT_EQ(v(d, u"TB013"_s), u"7151"_s);
        EXPECT_EQ(v(d, u"TB011"_s), u"預收待抵匯率差異"_s);
        EXPECT_EQ(n(m, u"TA041"_s), -31000.0);
    }
}

TEST_F(ClosingBillLines, ASourceIsBilledOnce)
{
    auto f = newBill();
    TDataSet &d = f->qryDetail;
    addLine(*f, u"1"_s);
    ASSERT_TRUE(sourceLine(d, u"2301"_s, u"00000000001"_s, u"0001"_s));
    d.post();
    addLine(*f, u"1"_s);
    ASSERT_TRUE(sourceLine(d, u"2301"_s, u"00000000001"_s, u"0001"_s));
    shown();
    EXPECT_THROW(d.post(), plat::Abort);
    EXPECT_EQ(shown(), QStringList { u"E憑證單別+憑證單號+憑證序號"_s });
    d.cancel();

    // Two free lines may name the same document.
    for (int i = 0; i < 2; ++i) {
        addLine(*f, u"9"_s);
        ASSERT_TRUE(set(d, u"TB005"_s, u"X1"_s));
        ASSERT_TRUE(set(d, u"TB006"_s, u"00000000001"_s));
        ASSERT_TRUE(set(d, u"TB008"_s, u"20240320"_s));
        ASSERT_TRUE(set(d, u"TB021"_s, u"D01"_s)); // the account taken over needs a department
        d.post();
    }

    // A whole return already on another bill; the bill's own line passes.
    dm->ADOConnection1.execute(u"INSERT INTO ACRTB (TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008) VALUES "
                               u"('6100','20240101001','0003','2','2401','00000000001','','20240110')"_s);
    addLine(*f, u"2"_s);
    ASSERT_TRUE(set(d, u"TB005"_s, u"2401"_s));
    ASSERT_TRUE(set(d, u"TB006"_s, u"00000000001"_s));
    ASSERT_TRUE(set(d, u"TB021"_s, u"D01"_s));
    shown();
    EXPECT_THROW(d.post(), plat::Abort);
    EXPECT_EQ(shown(), QStringList { u"E6100-20240101001-0003"_s });
    d.cancel();
    dm->ADOConnection1.execute(u"UPDATE ACRTB SET TB001='6100',TB002='20240320001',TB003='0004'"_s);
    addLine(*f, u"2"_s);
    EXPECT_EQ(v(d, u"TB003"_s), u"0004"_s);
    ASSERT_TRUE(set(d, u"TB005"_s, u"2401"_s));
    ASSERT_TRUE(set(d, u"TB006"_s, u"00000000001"_s));
    ASSERT_TRUE(set(d, u"TB021"_s, u"D01"_s));
    EXPECT_NO_THROW(d.post());
}

TEST_F(ClosingBillLines, SourceWindowsFillTheLines)
{
    // F3 on a sales-slip line: whole slips, several at once, each a new line of kind 1.
    auto f = newBill();
    TDataSet &d = f->qryDetail;
    addLine(*f, u"1"_s);
    f->LastKey = 114;
    messages->presetInputs({ u"1"_s });
    f->cboTB005GAOpenWinClick();
    EXPECT_TRUE(f->GF3);
    ASSERT_EQ(d.recordCount(), 1) << texts().join(u'|').toStdString();
    d.first();
    EXPECT_EQ(v(d, u"TB004"_s), u"1"_s);
    EXPECT_EQ(v(d, u"TB006"_s), u"00000000001"_s);
    EXPECT_EQ(n(d, u"TB009"_s), 1575.0);

    // F3 on a return line opens nothing.
    addLine(*f, u"2"_s);
    messages->clear();
    f->cboTB005GAOpenWinClick();
    EXPECT_TRUE(messages->recorded().isEmpty());
    d.cancel();

    // The repair window: the lines it adds are repairs.
    auto g = newBill(u"61"_s, u"NTD"_s, u"1"_s, u"2"_s);
    TDataSet &e = g->qryDetail;
    addLine(*g, u"7"_s);
    g->LastKey = 113;
    messages->presetInputs({ u"1"_s });
    g->cboTB005GAOpenWinClick();
    EXPECT_TRUE(g->GF3);
    ASSERT_EQ(e.recordCount(), 1) << texts().join(u'|').toStdString();
    e.first();
    EXPECT_EQ(v(e, u"TB004"_s), u"7"_s);
    EXPECT_EQ(v(e, u"TB008"_s), u"20240220"_s);
    EXPECT_EQ(n(e, u"TB009"_s), 800.0);
    EXPECT_EQ(n(g->qryMaster, u"TA029"_s), 800.0);
}
