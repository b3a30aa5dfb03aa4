// E-invoice vouchers: the defaults and the format rule, the fill from a sales
// slip or a cashier bill, lines imported from a slip and their amounts, the
// allowance numbers, the allowance void and its take-back, and the second
// look at the original voucher of the plain form.
#include "TaxFixture.h"
#include "support/WithForms.h"

#include "tax/forms/TAXI03.h"
#include "tax/forms/TAXPI101.h"
#include "tax/forms/TAXPI80.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/EditControls.h"
#include "support/OnScreenDialogs.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace qntest;

namespace {

class EInvoiceVoucherForms : public WithForms<TaxFixture> {
protected:
    void SetUp() override
    {
        TaxFixture::SetUp();
        for (const QString &sql :
            {
                u"INSERT INTO CMSMQ (MQ001,MQ002,MQ003) VALUES ('230','銷貨單','23')"_s,
                u"INSERT INTO CMSMQ (MQ001,MQ002,MQ003) VALUES ('610','收款單','61')"_s,
                u"INSERT INTO COPTG (TG001,TG002,TG004,TG007,TG014,TG015,TG016,TG017,TG021,TG257,TG023) "
                u"VALUES "
                u"('230','20240310001','K01','客戶甲股份有限公司','AB00000101','22099131','7','2','20240310','Y','Y')"_s,
                u"INSERT INTO COPTH (TH001,TH002,TH003,TH004,TH005,TH006,TH008,TH009,TH018,TH037,TH038) "
                u"VALUES "
                u"('230','20240310001','0001','P1','品一','規一',2,'PCS','備一',200,10)"_s,
                u"INSERT INTO COPTH (TH001,TH002,TH003,TH004,TH005,TH006,TH008,TH009,TH018,TH037,TH038) "
                u"VALUES "
                u"('230','20240310001','0002','P2','品二','規二',0,'PCS','',100,5)"_s,
                u"INSERT INTO POSTA (STORENO,POSNO,DATE1,CNO,CONO,TAXNO,TG257) VALUES "
                u"('S01','P0001','20240312','','','AB00000201','N')"_s,
                u"INSERT INTO INVMB (MB001,MB002,MB003,MB004) VALUES ('P1','品一','規一','PCS')"_s,
                u"INSERT INTO INVMB (MB001,MB002,MB003,MB004) VALUES ('P2','品二','規二','PCS')"_s,
                u"INSERT INTO TAXMC (MC001,MC002,MC006,MC004,MC007,MC008,MC009,MC010,MC011,MC012,MC013,MC019,"
                u"MC201,MC208,MC211,MC250,MC251,MC259,MC260,MC261,MC262,MC263,MC264,MC272) VALUES "
                u"('C01','202403','0000050','33','20240320','','04595257','AB00000101',100,'1',5,'2','7','N',"
                u"'0459525724030007','20240310','10:00:00','N','','','','N','N','Y')"_s,
                u"INSERT INTO TAXMD (MD001,MD002,MD004,MD006,MD007,MD008,MD009,MD010) VALUES "
                u"('C01','202403','0000050','0001','品一',1,105,105)"_s,
                u"INSERT INTO TAXMC "
                u"(MC001,MC002,MC006,MC004,MC007,MC008,MC009,MC010,MC011,MC012,MC013,MC019) "
                u"VALUES "
                u"('C01','202403','0000041','31','20240310','22099131','04595257','AA00000001',1000,'1',50,"
                u"'2')"_s,
            })
            dm->ADOConnection1.execute(sql);
    }
    static bool set(TDataSet &xData, const QString &xField, const QString &xValue)
    {
        try {
            xData.fieldByName(xField).setAsString(xValue);
            return true;
        } catch (const plat::Abort &) {
            return false;
        }
    }
    static QString v(TDataSet &xData, const QString &xField)
    {
        return xData.fieldByName(xField).asString().trimmed();
    }
    template<class T> std::unique_ptr<T> newVoucher()
    {
        auto f = form<T>();
        EXPECT_TRUE(f->DoMyInsert());
        EXPECT_TRUE(set(f->qryMaster, u"MC001"_s, u"C01"_s));
        EXPECT_TRUE(set(f->qryMaster, u"MC007"_s, u"20240315"_s));
        shown();
        return f;
    }
    static void addLine(TfrmTAXPI03 &f, double xQuantity, double xPrice)
    {
        TDataSet &d = f.qryDetail;
        if (!f.grdDetailEnter() || d.state() != plat::db::DataSetState::Insert)
            d.append();
        d.fieldByName(u"MD007"_s).setAsString(u"品"_s);
        d.fieldByName(u"MD008"_s).setAsFloat(xQuantity);
        d.fieldByName(u"MD009"_s).setAsFloat(xPrice);
        d.post();
    }
    QString stored(const QString &xSerial, const QString &xColumns)
    {
        return column(u"SELECT "_s + xColumns
            + u" FROM TAXMC WHERE MC001='C01' AND MC002='202403' AND MC006='"_s + xSerial + u'\'')
            .value(0, u"<none>"_s);
    }
};

} // namespace

TEST_F(EInvoiceVoucherForms, NewAllowanceStartsAsFormat33AndNeedsLines)
{
    auto f = newVoucher<TfrmTAXPI80>();
    EXPECT_EQ(f->windowTitle(), u"進銷項憑證維護作業_電子發票(TAXPI80)"_s);
    TDataSet &m = f->qryMaster;
    EXPECT_EQ(v(m, u"MC004"_s), u"33"_s);
    EXPECT_EQ(v(m, u"MC201"_s), u"7"_s);
    EXPECT_EQ(v(m, u"MC251"_s).size(), 8);
    for (const QString &flag :
        { u"MC257"_s, u"MC259"_s, u"MC263"_s, u"MC264"_s, u"MC271"_s, u"MC272"_s, u"MC300"_s })
        EXPECT_EQ(v(m, flag), u"N"_s) << flag.toStdString();
    EXPECT_TRUE(set(m, u"MC004"_s, u"37"_s));
    EXPECT_EQ(shown(), QStringList { u"只可選擇格式 23 33 35 28 三種格式"_s });
    EXPECT_EQ(v(m, u"MC004"_s), u"33"_s);
    EXPECT_TRUE(set(m, u"MC004"_s, u"38"_s));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(set(m, u"MC004"_s, u"33"_s));
    EXPECT_TRUE(set(m, u"MC010"_s, u"AA00000001"_s));
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(shown(), QStringList { u"單身不可無資料!!"_s });
    addLine(*f, 1, 105);
    shown();
    EXPECT_FALSE(f->DoMyOk()); // an e-invoice allowance needs its original invoice date
    EXPECT_EQ(shown(), QStringList { u"E000003"_s });
    EXPECT_TRUE(set(m, u"MC250"_s, u"20240310"_s));
    EXPECT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    EXPECT_EQ(stored(u"0000051"_s, u"MC211+'|'+MC258"_s).size(), 21);
}

TEST_F(EInvoiceVoucherForms, InvoiceNumberFillsFromTheSlipOrTheCashierBill)
{
    auto slip = newVoucher<TfrmTAXPI80>();
    TDataSet &s = slip->qryMaster;
    EXPECT_TRUE(set(s, u"MC010"_s, u"AB00000101"_s));
    const QList<std::pair<QString, QString>> fromSlip { { u"MC008"_s, u"22099131"_s }, { u"MC012"_s, u"1"_s },
        { u"MC201"_s, u"7"_s }, { u"MC203"_s, u"K01"_s }, { u"MC204"_s, u"客戶甲股份有限公司"_s },
        { u"MC250"_s, u"20240310"_s }, { u"MC257"_s, u"Y"_s }, { u"MC020"_s, u"230"_s },
        { u"MC021"_s, u"20240310001"_s }, { u"MC211"_s, u"0459525724030001"_s } };
    for (const auto &[field, value] : fromSlip)
        EXPECT_EQ(v(s, field), value) << field.toStdString();
    EXPECT_TRUE(slip->G_Valid);

    auto bill = newVoucher<TfrmTAXPI80>();
    TDataSet &b = bill->qryMaster;
    EXPECT_TRUE(set(b, u"MC010"_s, u"AB00000201"_s));
    const QList<std::pair<QString, QString>> fromBill { { u"MC012"_s, u"0"_s }, { u"MC201"_s, u"7"_s },
        { u"MC204"_s, u"匿名"_s }, { u"MC250"_s, u"20240312"_s }, { u"MC257"_s, u"N"_s },
        { u"MC020"_s, u"S01"_s }, { u"MC021"_s, u"P0001"_s } };
    for (const auto &[field, value] : fromBill)
        EXPECT_EQ(v(b, field), value) << field.toStdString();

    // The source document fills the number; an unknown type and bill is refused.
    auto source = newVoucher<TfrmTAXPI80>();
    TDataSet &o = source->qryMaster;
    EXPECT_TRUE(set(o, u"MC020"_s, u"230"_s));
    EXPECT_TRUE(set(o, u"MC021"_s, u"20240310001"_s));
    EXPECT_EQ(v(o, u"MC010"_s), u"AB00000101"_s);
    EXPECT_EQ(v(o, u"MC204"_s), u"客戶甲股份有限公司"_s);
    EXPECT_TRUE(set(o, u"MC020"_s, u"999"_s));
    EXPECT_FALSE(set(o, u"MC021"_s, u"X1"_s));
    EXPECT_EQ(shown().value(0), u"單別不存在!!"_s);
}

TEST_F(EInvoiceVoucherForms, LinesImportedFromTheSlipAndLineAmounts)
{
    auto f = newVoucher<TfrmTAXPI80>();
    TDataSet &m = f->qryMaster;
    EXPECT_TRUE(set(m, u"MC020"_s, u"230"_s));
    EXPECT_TRUE(set(m, u"MC021"_s, u"20240310001"_s));
    f->btnImportClick();
    QStringList lines;
    TDataSet &d = f->qryDetail;
    for (d.first(); !d.eof(); d.next())
        lines << QStringList { v(d, u"MD006"_s), v(d, u"MD200"_s), v(d, u"MD201"_s), v(d, u"MD203"_s),
            v(d, u"MD007"_s), v(d, u"MD204"_s), v(d, u"MD205"_s), v(d, u"MD008"_s), v(d, u"MD009"_s),
            v(d, u"MD010"_s), v(d, u"MD206"_s), v(d, u"MD207"_s), v(d, u"MD011"_s) }
                     .join(u'|');
    EXPECT_EQ(lines,
        (QStringList { u"0001|230|20240310001|P1|品一|規一|PCS|2|105|210|200|10|備一"_s,
            u"0002|230|20240310001|P2|品二|規二|PCS|0|105|105|100|5|"_s }));
    // A type that is not a sales slip imports nothing.
    f->DoMyCancel();

    auto calc = newVoucher<TfrmTAXPI80>();
    EXPECT_TRUE(set(calc->qryMaster, u"MC012"_s, u"1"_s));
    const struct {
        double quantity, price;
        QString amount, untaxed, tax;
    } cases[] = {
        { 1, 1050, u"1050"_s, u"1000"_s, u"50"_s },
        { 0.5, 5, u"2"_s, u"1.9"_s, u"0.1"_s }, // 2.5 to the even 2
        { 0.5, 7, u"4"_s, u"3.81"_s, u"0.19"_s }, // 3.5 to the even 4
    };
    for (const auto &c : cases) {
        addLine(*calc, c.quantity, c.price);
        TDataSet &l = calc->qryDetail;
        EXPECT_EQ(v(l, u"MD010"_s), c.amount) << c.quantity << "x" << c.price;
        EXPECT_EQ(v(l, u"MD206"_s), c.untaxed) << c.quantity << "x" << c.price;
        EXPECT_EQ(v(l, u"MD207"_s), c.tax) << c.quantity << "x" << c.price;
    }
}

TEST_F(EInvoiceVoucherForms, AllowancesOfASellerAndMonthAreNumberedInTurn)
{
    QStringList numbers;
    for (int i = 0; i < 2; ++i) {
        auto f = newVoucher<TfrmTAXPI80>();
        EXPECT_TRUE(set(f->qryMaster, u"MC010"_s, u"AA00000001"_s));
        EXPECT_TRUE(set(f->qryMaster, u"MC250"_s, u"20240310"_s));
        addLine(*f, 1, 105);
        EXPECT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
        numbers << v(f->qryMaster, u"MC211"_s);
    }
    EXPECT_EQ(numbers, (QStringList { u"0459525724030001"_s, u"0459525724030002"_s }));
    // Saving one again keeps its number.
    auto f = form<TfrmTAXPI80>();
    f->DoDirectQuery(u"MC006='0000051'"_s);
    ASSERT_TRUE(f->DoMyEdit());
    EXPECT_TRUE(set(f->qryMaster, u"MC018"_s, u"再存"_s));
    EXPECT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    EXPECT_EQ(stored(u"0000051"_s, u"MC211"_s), u"0459525724030001"_s);
}

TEST_F(EInvoiceVoucherForms, VoidTakeBackAndRefusalAfterUpload)
{
    auto f = form<TfrmTAXPI101>();
    EXPECT_EQ(f->windowTitle(), u"折讓單作廢(TAXPI101)"_s);
    f->FormShow();
    ASSERT_EQ(f->qryMaster.recordCount(), 1);
    EXPECT_FALSE(f->btnInsert->isVisible());
    shown();
    messages->presetInputs({ QString() });
    f->btnMC263Click();
    EXPECT_EQ(shown(),
        (QStringList { u"作廢原因:"_s, u"作廢原因 不可空白!"_s })); // the input box, then the refusal
    EXPECT_EQ(stored(u"0000050"_s, u"MC263"_s), u"N"_s);

    messages->presetInputs({ u"重開"_s });
    f->btnMC263Click();
    EXPECT_EQ(shown(), (QStringList { u"作廢原因:"_s, u"作廢成功."_s }));
    EXPECT_EQ(stored(u"0000050"_s, u"MC263+'|'+MC208+'|'+MC262"_s), u"Y|V|重開"_s);
    EXPECT_EQ(stored(u"0000050"_s, u"MC260"_s).size(), 8);
    EXPECT_EQ(stored(u"0000050"_s, u"MC261"_s).size(), 8);

    f->btnMC263Click();
    EXPECT_EQ(shown(), QStringList { u"已取消作廢.\r你可能需重打正確的折讓單再上傳"_s });
    EXPECT_EQ(stored(u"0000050"_s, u"MC263+'|'+MC208+'|'+MC260+'|'+MC261+'|'+MC262"_s), u"N|N|||"_s);

    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC263='Y',MC264='Y' WHERE MC006='0000050'"_s);
    f->DoDirectQuery(u"MC006='0000050'"_s);
    f->btnMC263Click();
    EXPECT_EQ(shown(), QStringList { u"已作廢上傳!不可修改"_s });
    EXPECT_EQ(stored(u"0000050"_s, u"MC263+'|'+MC264"_s), u"Y|Y"_s);
}

TEST_F(EInvoiceVoucherForms, PlainFormLooksAtTheOriginalVoucherOnceMore)
{
    auto f = newVoucher<TfrmTAXI03>();
    TDataSet &m = f->qryMaster;
    EXPECT_TRUE(set(m, u"MC004"_s, u"33"_s));
    EXPECT_TRUE(set(m, u"MC010"_s, u"AA00000001"_s));
    EXPECT_EQ(v(m, u"MC008"_s), u"22099131"_s);
    EXPECT_EQ(v(m, u"MC011"_s), u"1000"_s);
    EXPECT_EQ(v(m, u"MC013"_s), u"50"_s);
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(set(m, u"MC010"_s, u"AB00000077"_s));
    EXPECT_EQ(shown(), QStringList { u"警告:找不到原發票號碼"_s });
    EXPECT_EQ(v(m, u"MC010"_s), u"AB00000077"_s);
}

// 確定 with a blank header date (and so month) and a blank line name: one box, and the
// focus on the control of the first field it names, wherever the focus stood.
TEST_F(EInvoiceVoucherForms, ASaveWithBlanksSaysSoOnceAndFocusesTheFirstBlankField)
{
    // From the filled number, or from the line being typed (leaving it for the header's
    // field during the check posts nothing and checks nothing more).
    const auto check = [this](TfrmTAXPI03 &f, bool xFromLine) {
        SCOPED_TRACE(xFromLine ? "from the line" : "from the number");
        f.show();
        QApplication::setActiveWindow(&f);
        f.SetTableIndex(&f.qryMaster, u" MC006='0000050' "_s, QString());
        ASSERT_EQ(f.qryMaster.recordCount(), 1);
        f.btnEdit->trigger();
        ASSERT_EQ(f.MyState, TfrmSingle::msEdit) << shown().join(u'|').toStdString();
        TDataSet &m = f.qryMaster, &d = f.qryDetail;
        EXPECT_TRUE(set(m, u"MC007"_s, QString()));
        d.first();
        d.edit();
        EXPECT_TRUE(set(d, u"MD007"_s, QString())); // the line still being edited
        auto *number = f.findChild<TztDBEdit *>(u"MC010"_s);
        ASSERT_NE(number, nullptr);
        if (xFromLine)
            f.grdDetail->setFocus();
        else
            number->setFocus(Qt::MouseFocusReason);
        shown();
        f.btnOk->trigger();
        const QStringList boxes = shown();
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
        EXPECT_TRUE(boxes.first().endsWith(u" 不可空白"_s)) << boxes.first().toStdString();
        // Clearing the date clears the month it gives: the month is named first.
        const QString first = boxes.first().section(u'、', 0, 0).section(u' ', 0, 0);
        EXPECT_EQ(first, m.fieldByName(u"MC002"_s).label());
        auto *focused = dynamic_cast<TztDBEdit *>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr) << (QApplication::focusWidget()
                ? QApplication::focusWidget()->objectName().toStdString()
                : "none");
        // The date the month follows takes the focus: typed, it gives both.
        EXPECT_EQ(focused->DataField(), u"MC007"_s);
        EXPECT_TRUE(focused->isVisible());
        EXPECT_EQ(f.MyState, TfrmSingle::msEdit);
        EXPECT_TRUE(d.editing()); // the line is left as it was, for the user to finish
        f.btnCancel->trigger();
        shown();
    };
    {
        SCOPED_TRACE("TAXPI80");
        for (const bool fromLine : { false, true })
            check(*form<TfrmTAXPI80>(), fromLine);
    }
    {
        SCOPED_TRACE("TAXPI03");
        for (const bool fromLine : { false, true })
            check(*form<TfrmTAXPI03>(), fromLine);
    }
    {
        SCOPED_TRACE("TAXI03");
        for (const bool fromLine : { false, true })
            check(*form<TfrmTAXI03>(), fromLine);
    }
}

// 修改 or 新增, the date (and so the month) emptied, then a click into the lines: the
// header's box, and the focus on the first blank field the user can type into, not in
// the lines; the digits typed next land in that field.
TEST_F(EInvoiceVoucherForms, AClickIntoTheLinesWithBlanksGoesBackToTheBlankField)
{
    // On screen: real boxes, answered as they come.
    ScopedDialogService onScreen;
    BoxAnswerer answers;
    QStringList &boxes = answers.texts;
    const auto settle = [] {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 120)
            QApplication::processEvents();
    };
    // The month's own control, or (where the month only follows the date) the date's.
    const auto check = [&](TfrmTAXPI03 &f, bool xMonthFollows, bool xNew) {
        SCOPED_TRACE(xNew ? "新增" : "修改");
        f.show();
        QApplication::setActiveWindow(&f);
        f.SetTableIndex(&f.qryMaster, u" MC006='0000050' "_s, QString());
        ASSERT_EQ(f.qryMaster.recordCount(), 1);
        if (xNew) {
            f.btnInsert->trigger();
            ASSERT_EQ(f.MyState, TfrmSingle::msInsert);
            EXPECT_TRUE(set(f.qryMaster, u"MC001"_s, u"C01"_s));
        } else {
            f.btnEdit->trigger();
            ASSERT_EQ(f.MyState, TfrmSingle::msEdit);
        }
        settle();
        TDataSet &m = f.qryMaster, &d = f.qryDetail;
        // The date emptied as the user does: clicked, cleared.
        TztDBEdit *date = nullptr;
        for (TztDBEdit *edit : f.findChildren<TztDBEdit *>())
            if (edit->DataSource() == &m && edit->DataField() == u"MC007"_s)
                date = edit;
        ASSERT_NE(date, nullptr);
        for (TztDBEdit *edit : f.findChildren<TztDBEdit *>())
            if (edit->DataSource() == &m && edit->DataField() == u"MC002"_s)
                edit->setEnabled(!xMonthFollows);
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(4, date->height() / 2));
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Delete);
        settle();
        boxes.clear();
        const QString line = d.isEmpty() ? QString() : d.fieldByName(u"MD007"_s).asString();
        const QModelIndex cell = f.grdDetail->datasetModel()->index(0, 1);
        // On the first line's cell, or in the empty lines of a new voucher.
        QTest::mouseClick(f.grdDetail->viewport(), Qt::LeftButton, {},
            cell.isValid() ? f.grdDetail->visualRect(cell).center()
                           : f.grdDetail->viewport()->rect().center());
        settle();
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString();
        EXPECT_TRUE(boxes.first().endsWith(u" 不可空白"_s)) << boxes.first().toStdString();
        EXPECT_EQ(m.fieldByName(u"MC007"_s).asString().trimmed(), QString());
        // The window's own focus (the active window after a box is the platform's choice).
        QApplication::setActiveWindow(&f);
        auto *focused = dynamic_cast<TztDBEdit *>(f.focusWidget());
        ASSERT_NE(focused, nullptr) << (f.focusWidget() ? f.focusWidget()->metaObject()->className()
                                                        : "none");
        EXPECT_TRUE(focused->isEnabled() && focused->isVisible());
        // The date, which gives the month (typeable or not).
        EXPECT_EQ(focused->DataField(), u"MC007"_s);
        // Typing goes into the header's field, all of it, not into the line.
        QTest::keyClicks(f.focusWidget(), u"11512"_s);
        settle();
        EXPECT_EQ(QString(focused->text()).remove(QRegularExpression(u"[^0-9]"_s)), u"11512"_s)
            << focused->text().toStdString();
        if (!d.isEmpty()) {
            EXPECT_EQ(d.fieldByName(u"MD007"_s).asString(), line);
        }
        // A new voucher given up: its question (which need not be the active window) answered 確定.
        QTimer discard;
        discard.setInterval(10);
        QObject::connect(&discard, &QTimer::timeout, [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                    box->defaultButton()->click();
        });
        discard.start();
        f.btnCancel->trigger();
        discard.stop();
        settle();
    };
    const auto checkAll = [&check](auto xMake) {
        for (const bool follows : { false, true })
            check(*xMake(), follows, false);
        check(*xMake(), false, true);
    };
    {
        SCOPED_TRACE("TAXPI80");
        checkAll([this] { return form<TfrmTAXPI80>(); });
    }
    {
        SCOPED_TRACE("TAXPI03");
        checkAll([this] { return form<TfrmTAXPI03>(); });
    }
    {
        SCOPED_TRACE("TAXI03");
        checkAll([this] { return form<TfrmTAXI03>(); });
    }
}

// The form's own refusals of a save ("原發票開立日期 不可空白!", "發票號碼 不可空白!") put the
// focus on the field they name, as the blank-field check does, not leave it in the lines.
TEST_F(EInvoiceVoucherForms, AFormsOwnRefusalFocusesTheFieldItNames)
{
    struct Refusal {
        QString field;
        QList<std::pair<QString, QString>> values;
    };
    const QList<Refusal> cases {
        { u"MC250"_s, { { u"MC250"_s, QString() } } },
        { u"MC010"_s, { { u"MC027"_s, u"1"_s }, { u"MC010"_s, QString() } } },
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        auto f = form<TfrmTAXPI80>();
        f->show();
        QApplication::setActiveWindow(f.get());
        f->SetTableIndex(&f->qryMaster, u" MC006='0000050' "_s, QString());
        ASSERT_EQ(f->qryMaster.recordCount(), 1);
        f->btnEdit->trigger();
        ASSERT_EQ(f->MyState, TfrmSingle::msEdit) << shown().join(u'|').toStdString();
        TDataSet &m = f->qryMaster;
        for (const auto &[name, value] : c.values)
            EXPECT_TRUE(set(m, name, value));
        f->grdDetail->setFocus();
        shown();
        f->btnOk->trigger();
        const QStringList boxes = shown();
        ASSERT_EQ(boxes.size(), 1) << boxes.join(u'|').toStdString(); // (the numbered message 000003)
        auto *focused = dynamic_cast<TztDBEdit *>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr) << (QApplication::focusWidget()
                ? QApplication::focusWidget()->objectName().toStdString()
                : "none");
        EXPECT_EQ(focused->DataField(), c.field);
        EXPECT_TRUE(focused->isVisible());
        EXPECT_EQ(f->MyState, TfrmSingle::msEdit);
        f->btnCancel->trigger();
        shown();
    }
}

TEST_F(EInvoiceVoucherForms, NewVoucherStartsWhateverCompanyTheSavedOneHolds)
{
    // A voucher stored before its filing company went from the company list (or imported with it).
    dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC001='1' WHERE MC006='0000050'"_s);
    dm->ADOConnection1.execute(u"UPDATE TAXMD SET MD001='1' WHERE MD004='0000050'"_s);
    const auto run = [this](auto f) {
        f->FormShow();
        f->DoDirectQuery(u"MC001='1'"_s);
        ASSERT_EQ(f->qryMaster.recordCount(), 1);
        TDataSet &m = f->qryMaster;
        shown();
        // 修改, F10: saved as it was, and remembered for the next voucher.
        f->btnEdit->trigger();
        ASSERT_EQ(f->MyState, TfrmSingle::msEdit) << shown().join(u'|').toStdString();
        QTest::keyClick(f.get(), Qt::Key_F10);
        ASSERT_EQ(f->MyState, TfrmSingle::msBrowse) << shown().join(u'|').toStdString();
        EXPECT_EQ(shown(), QStringList());
        // 新增: the new voucher starts; its check refuses the remembered company once and leaves it empty.
        f->btnInsert->trigger();
        EXPECT_EQ(shown(), QStringList { u"輸入的 申報公司 錯誤(值:1), 請重新輸入."_s });
        EXPECT_EQ(f->MyState, TfrmSingle::msInsert);
        EXPECT_EQ(m.state(), plat::db::DataSetState::Insert);
        EXPECT_EQ(v(m, u"MC001"_s), QString());
        // A company typed into the new voucher is checked as ever.
        EXPECT_FALSE(set(m, u"MC001"_s, u"1"_s));
        EXPECT_EQ(shown(), QStringList { u"輸入的 申報公司 錯誤(值:1), 請重新輸入."_s });
        EXPECT_EQ(v(m, u"MC001"_s), QString());
        EXPECT_TRUE(set(m, u"MC001"_s, u"C02"_s));
        EXPECT_EQ(v(m, u"MC001C1"_s), u"二號"_s);
        f->btnCancel->trigger();
        EXPECT_EQ(f->MyState, TfrmSingle::msBrowse);
        EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXMC"_s), QStringList { u"2"_s });
    };
    {
        SCOPED_TRACE("TAXPI80");
        run(form<TfrmTAXPI80>());
    }
    {
        SCOPED_TRACE("TAXI03");
        run(form<TfrmTAXI03>());
    }
}
