// The closing bill's form: a new bill's defaults, the captions and button
// states that follow the document nature and the bill's states, the closed
// mark written at once, and the tax of the lines, the totals and the whole bill.
#include "ClosingBillFixture.h"

#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "platform/Errors.h"

#include <QAction>

using namespace qntest;

namespace {

class ClosingBillForm : public ClosingBillFixture {
protected:
    // A line of kind 9 whose amount is typed: the amount's rules split it.
    static void typedLine(TfrmACRPI02 &f, double xAmount)
    {
        addLine(f, u"9"_s);
        TDataSet &d = f.qryDetail;
        ASSERT_TRUE(set(d, u"TB008"_s, u"20240320"_s));
        ASSERT_TRUE(set(d, u"TB009"_s, QString::number(xAmount)));
        d.post();
    }
};

} // namespace

TEST_F(ClosingBillForm, NewBillStartsFromTheInvoiceSystemsDefaults)
{
    const struct {
        QString sys26, invoiceKind;
    } cases[] = { { u"1"_s, u"2"_s }, { u"2"_s, u"A"_s } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sys26.toStdString());
        setSys(c.sys26);
        auto f = form();
        EXPECT_EQ(f->windowTitle(), u"結帳單建立作業(ACRPI02)"_s);
        ASSERT_TRUE(f->DoMyInsert());
        TDataSet &m = f->qryMaster;
        EXPECT_EQ(v(m, u"TA011"_s), c.invoiceKind);
        EXPECT_EQ(v(m, u"TA038"_s), f->NowDate());
        EXPECT_EQ(v(m, u"TA006"_s), u"P01"_s); // the default plant
        EXPECT_EQ(v(m, u"TA006C"_s), u"一廠"_s);
        for (const auto &[name, value] : QList<std::pair<QString, QString>> { { u"TA012"_s, u"2"_s },
                 { u"TA013"_s, u"N"_s }, { u"TA014"_s, u"1"_s }, { u"TA019"_s, u"N"_s },
                 { u"TA025"_s, u"N"_s }, { u"TA026"_s, u"N"_s }, { u"TA027"_s, u"N"_s },
                 { u"TA049"_s, u"N"_s }, { u"TA053"_s, u"N"_s } })
            EXPECT_EQ(v(m, name), value) << name.toStdString();
        for (const QString &name :
            { u"TA017"_s, u"TA018"_s, u"TA029"_s, u"TA030"_s, u"TA031"_s, u"TA018C"_s, u"TA030C"_s })
            EXPECT_EQ(n(m, name), 0.0) << name.toStdString();
        EXPECT_TRUE(f->GF3);
        EXPECT_TRUE(f->G_Valid);
        EXPECT_EQ(f->edTA007->maxLength() == 8, c.sys26 == u"1");
        EXPECT_EQ(f->edTA056->isHidden(), c.sys26 == u"1");
    }
}

TEST_F(ClosingBillForm, NatureSixtyFiveRelabelsTheTotals)
{
    auto f = form();
    const QList<TztDBEdit *> totals { f->edTA029, f->edTA030, f->edTA030C, f->edTA041, f->edTA042,
        f->edTA041C, f->edTA031 };
    f->SetMyLabel(u"65"_s);
    QStringList captions;
    for (TztDBEdit *edit : totals)
        captions << edit->ACaption();
    EXPECT_EQ(captions,
        QStringList({ u"原幣立帳金額"_s, u"原幣立帳稅額"_s, u"原幣預收金額"_s, u"本幣立帳金額"_s,
            u"本幣立帳稅額"_s, u"本幣預收金額"_s, u"原幣己沖金額"_s }));
    EXPECT_FALSE(f->edTA047->isHidden());
    EXPECT_TRUE(f->edTA058->isHidden());
    f->SetMyLabel(u"61"_s);
    EXPECT_EQ(f->edTA029->ACaption(), u"原幣應收金額"_s);
    EXPECT_EQ(f->edTA031->ACaption(), u"原幣已收金額"_s);
    EXPECT_TRUE(f->edTA047->isHidden());
    EXPECT_FALSE(f->edTA058->isHidden());
}

TEST_F(ClosingBillForm, BrowsedBillsFollowTheirStates)
{
    for (const QString &sql : {
             u"INSERT INTO ACRTA "
             u"(TA001,TA002,TA003,TA004,TA009,TA010,TA011,TA012,TA017,TA018,TA025,TA027,TA049,TA053) "
             u"VALUES ('6100','00000000010','20240301','C001','NTD',1,'2','1',1000,50,'N','N','N','U')"_s,
             u"INSERT INTO ACRTA "
             u"(TA001,TA002,TA003,TA004,TA009,TA010,TA011,TA012,TA017,TA018,TA025,TA027,TA049,TA053) "
             u"VALUES ('6100','00000000011','20240302','C001','NTD',1,'2','1',300,15,'Y','N','N','N')"_s,
         })
        dm->ADOConnection1.execute(sql);
    auto f = form();
    TDataSet &m = f->qryMaster;
    const auto moveTo = [&](const QString &xNumber) {
        for (m.first(); !m.eof(); m.next())
            if (v(m, u"TA002"_s).trimmed() == xNumber) {
                f->SetToolBar();
                return;
            }
        FAIL() << xNumber.toStdString();
    };
    moveTo(u"00000000010"_s);
    EXPECT_EQ(n(m, u"TA018C"_s), 1050.0);
    EXPECT_FALSE(f->btnEdit->isEnabled()); // a transfer that failed locks the bill too
    EXPECT_FALSE(f->btnDelete->isEnabled());
    moveTo(u"00000000011"_s);
    EXPECT_EQ(n(m, u"TA018C"_s), 315.0);
    EXPECT_TRUE(f->btnAsgClose->isEnabled());
    EXPECT_FALSE(f->btnAsgClose->isChecked());
    QColor font, brush;
    f->grdMasterCalcCellColors(&m.fieldByName(u"TA002"_s), font, brush);
    EXPECT_EQ(font, QColor(255, 0, 0));

    // Closing writes the mark at once, with no save of the bill.
    f->btnAsgCloseClick();
    EXPECT_EQ(column(u"SELECT TA027 FROM ACRTA WHERE TA002='00000000011'"_s), QStringList { u"Y"_s });
    EXPECT_TRUE(f->btnAsgClose->isChecked());
    f->btnAsgCloseClick();
    EXPECT_EQ(column(u"SELECT TA027 FROM ACRTA WHERE TA002='00000000011'"_s), QStringList { u"N"_s });
    EXPECT_EQ(column(u"SELECT TA027 FROM ACRTA WHERE TA002='00000000010'"_s), QStringList { u"N"_s });
}

TEST_F(ClosingBillForm, LinesSplitIntoUntaxedAmountAndTax)
{
    // Tax included at 5 %: 1,050 gives 1,000 and 50 in both currencies, and the totals follow.
    auto f = newBill();
    TDataSet &m = f->qryMaster, &d = f->qryDetail;
    typedLine(*f, 1050);
    EXPECT_EQ(amounts(d), QList<double>({ 1000, 50, 1000, 50 }));
    EXPECT_EQ(QList<double>({ n(m, u"TA029"_s), n(m, u"TA030"_s), n(m, u"TA041"_s), n(m, u"TA042"_s) }),
        QList<double>({ 1000, 50, 1000, 50 }));
    EXPECT_EQ(n(m, u"TA017"_s), 1000.0);
    EXPECT_EQ(n(m, u"TA018C"_s), 1050.0);

    // The tax typed over: the untaxed amount follows, and in the local currency too.
    d.edit();
    ASSERT_TRUE(set(d, u"TB018"_s, u"52"_s));
    EXPECT_EQ(amounts(d), QList<double>({ 998, 52, 998, 52 }));
    d.post();

    // An invoice amount set by hand stays; set back to 0 it follows again.
    ASSERT_TRUE(set(m, u"TA017"_s, u"900"_s));
    typedLine(*f, 210);
    EXPECT_EQ(n(m, u"TA041"_s), 1198.0);
    EXPECT_EQ(n(m, u"TA017"_s), 900.0);
    ASSERT_TRUE(set(m, u"TA017"_s, u"0"_s));
    typedLine(*f, 0);
    EXPECT_EQ(amounts(d), QList<double>({ 0, 0, 0, 0 }));
    EXPECT_EQ(n(m, u"TA017"_s), 1198.0);
    EXPECT_TRUE(shown().isEmpty());
}

TEST_F(ClosingBillForm, ForeignBillsSplitInBothCurrencies)
{
    // Tax included at 30.2 with no local decimals: 100 gives 3,020 locally; the local tax typed over.
    auto f = newBill(u"61"_s, u"USD"_s, u"30.2"_s);
    TDataSet &d = f->qryDetail;
    typedLine(*f, 100);
    EXPECT_EQ(amounts(d), QList<double>({ 95.24, 4.76, 2876, 144 }));
    d.edit();
    ASSERT_TRUE(set(d, u"TB020"_s, u"150"_s));
    EXPECT_EQ(n(d, u"TB019"_s), 2870.0);
    d.post();

    // Tax excluded at 30: the tax comes on top.
    auto g = newBill(u"61"_s, u"USD"_s, u"30"_s, u"2"_s);
    typedLine(*g, 1000);
    EXPECT_EQ(amounts(g->qryDetail), QList<double>({ 1000, 50, 30000, 1500 }));

    // A new exchange rate splits every line again.
    g->qryMaster.fieldByName(u"TA010"_s).setAsFloat(31);
    EXPECT_TRUE(g->UpdateBodyMoneyField());
    EXPECT_EQ(amounts(g->qryDetail), QList<double>({ 1000, 50, 31000, 1550 }));
    EXPECT_EQ(n(g->qryMaster, u"TA041"_s), 31000.0);
}

TEST_F(ClosingBillForm, WholeBillTaxMovesTheRoundingIntoTheLargestLine)
{
    auto f = newBill();
    TDataSet &m = f->qryMaster, &d = f->qryDetail;
    for (int i = 0; i < 3; ++i)
        typedLine(*f, 100);
    EXPECT_EQ(QList<double>({ n(m, u"TA029"_s), n(m, u"TA030"_s) }), QList<double>({ 285, 15 }));

    // Computed per line (setting 2): nothing moves.
    EXPECT_TRUE(f->CheckMainBodyTax());
    EXPECT_EQ(n(m, u"TA029"_s), 285.0);

    // The customer's setting 1: the whole bill's 286 and 14.
    ASSERT_TRUE(set(m, u"TA004C3"_s, u"1"_s));
    EXPECT_TRUE(f->CheckMainBodyTax());
    QList<QList<double>> lines;
    for (d.first(); !d.eof(); d.next())
        lines << amounts(d);
    EXPECT_EQ(lines, QList<QList<double>>({ { 96, 4, 96, 4 }, { 95, 5, 95, 5 }, { 95, 5, 95, 5 } }));
    EXPECT_EQ(QList<double>({ n(m, u"TA029"_s), n(m, u"TA030"_s), n(m, u"TA041"_s), n(m, u"TA042"_s) }),
        QList<double>({ 286, 14, 286, 14 }));
    EXPECT_TRUE(shown().isEmpty());
}

namespace {

// A form whose tax step fails on the second line.
class FailingTaxForm : public TfrmACRPI02 {
public:
    using TfrmACRPI02::TfrmACRPI02;
    void DoMyTax() override
    {
        if (failing && ++calls == 2)
            throw plat::Error(u"tax failed"_s);
        TfrmACRPI02::DoMyTax();
    }
    bool failing = false;
    int calls = 0;
};

} // namespace

TEST_F(ClosingBillForm, AFailingLineLeavesTheLineChecksOn)
{
    auto f = newBill<FailingTaxForm>();
    typedLine(*f, 100);
    typedLine(*f, 200);
    f->failing = true;
    EXPECT_THROW(f->UpdateBodyMoneyField(), plat::Error);
    TDataSet &d = f->qryDetail;
    EXPECT_TRUE(d.beforePost);
    EXPECT_TRUE(d.afterPost);
    EXPECT_TRUE(d.afterScroll);
    EXPECT_FALSE(d.controlsDisabled());
    EXPECT_TRUE(f->grdDetail->updatesEnabled());
    EXPECT_TRUE(f->MoneyFieldValidate);
    // The line checks run again: a line without its date is refused on posting.
    if (d.state() != plat::db::DataSetState::Browse)
        d.cancel();
    d.append();
    EXPECT_THROW(d.post(), plat::Abort); // no date: the required check runs
}
