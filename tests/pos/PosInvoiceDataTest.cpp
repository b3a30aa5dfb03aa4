// A cashier bill's e-invoice data: donation code, carrier and its scan dialog,
// invoice number and its uniqueness, the bill's package and tax kind, and the
// change log written through the application server.
#include "PosBillFixture.h"

#include "platform/AppServer.h"
#include "platform/Errors.h"
#include "platform/Ini.h"
#include "pos/forms/ScanBarcode.h"

#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>

using namespace qntest;

namespace {

// Adds the change log table to the bill fixture and offers openBill for checks that need a bill in
// the middle of being settled.
class PosInvoiceData : public PosBillFixture {
protected:
    QStringList systemTables() const override
    {
        return PosBillFixture::systemTables() + QStringList { u"SYSSA"_s };
    }
    // ChangeLogThroughTheApplicationServer sets the server name globally and also expects to start
    // without a server, so the name must not last beyond a test.
    void TearDown() override
    {
        Glb->ZTAppServer.clear();
        PosBillFixture::TearDown();
    }
    QString header(TfrmPOSZI01 &f, const QString &xName) { return f.qryMaster.fieldByName(xName).asString(); }
    // Sets two states that belong together: the dataset must be in edit state to take values, and
    // MyState is what DoTG253 looks at before it accepts input.
    std::unique_ptr<BillPOS> openBill(const QString &xPosNo)
    {
        auto f = billForm(xPosNo);
        f->qryMaster.edit();
        f->MyState = TfrmSingle::msEdit;
        return f;
    }
};

} // namespace

// TG252 is the donation flag and TG253 the code. The cases run on one bill in order, so a refused
// or cancelled entry must leave the values of the case before it.
TEST_F(PosInvoiceData, DonationCode)
{
    addBill(u"B1"_s, u"20260320"_s, u"TG252='0'"_s);
    struct Case {
        QString typed;
        bool ok;
        QString tg252, tg253, title;
    };
    // Seven digits are taken and eight are refused. Cancelling leaves even the old title in place,
    // while confirming an empty entry removes the code and sets the flag back to 0.
    const QList<Case> cases {
        { u"1234567"_s, true, u"1"_s, u"1234567"_s, u"愛 心 碼: 1234567"_s },
        { u"12345678"_s, true, u"1"_s, u"1234567"_s, u"錯誤:愛 心 碼:12345678 不正確."_s },
        { u"99"_s, false, u"1"_s, u"1234567"_s, u"錯誤:愛 心 碼:12345678 不正確."_s }, // cancelled
        { QString(), true, u"0"_s, QString(), u"愛 心 碼: "_s },
    };
    auto f = openBill(u"B1"_s);
    for (const Case &c : cases) {
        messages->clear();
        messages->presetAnswers({ c.ok ? plat::mrOk : plat::mrCancel });
        messages->presetInputs({ c.typed });
        f->DoTG253();
        EXPECT_EQ(header(*f, u"TG252"_s), c.tg252) << c.typed.toStdString();
        EXPECT_EQ(header(*f, u"TG253"_s), c.tg253) << c.typed.toStdString();
        EXPECT_EQ(f->lblTitle->text(), c.title) << c.typed.toStdString();
        EXPECT_EQ(f->iStatus, 20);
    }
    // The dataset is still in edit state here, so the refusal comes from MyState alone.
    f->MyState = TfrmSingle::msBrowse;
    f->DoTG253();
    EXPECT_EQ(f->lblTitle->text(), u"結帳中才能輸入 愛 心 碼!"_s);
}

// Choice 1 stores carrier type 3J0002 and choice 2 stores CQ0001; choice 3 is turned down. The
// cases share one bill, so after a refused scan the type and ids of the last good one must still
// be there.
TEST_F(PosInvoiceData, Carrier)
{
    addBill(u"B1"_s, u"20260320"_s);
    struct Case {
        QString choice, scanned;
        QString tg254, tg255, message;
    };
    // /ABC123 has seven characters where eight are required. A112345678901234 has the right
    // length, but a digit in second place where a letter must stand.
    const QList<Case> cases {
        // a lower-case scan is stored and checked upper-cased
        { u"1"_s, u"/abc+-.9"_s, u"3J0002"_s, u"/ABC+-.9"_s, QString() },
        { u"2"_s, u"AB12345678901234"_s, u"CQ0001"_s, u"AB12345678901234"_s, QString() },
        { u"1"_s, u"/ABC123"_s, u"CQ0001"_s, u"AB12345678901234"_s,
            u"手機條碼需8碼.第一碼為 / ,請重新輸入!"_s },
        { u"2"_s, u"A112345678901234"_s, u"CQ0001"_s, u"AB12345678901234"_s,
            u"第2碼 不符合 2位大寫字母+14位數字 條碼規範! "_s },
        { u"3"_s, u"/ABC+-.9"_s, u"CQ0001"_s, u"AB12345678901234"_s, u"悠遊卡未開放使用!!!"_s },
        // nothing scanned on a bill with a carrier: the new type, no ids
        { u"1"_s, QString(), u"3J0002"_s, QString(), QString() },
    };
    auto f = openBill(u"B1"_s);
    for (const Case &c : cases) {
        messages->clear();
        messages->presetInputs({ c.choice });
        // Stands in for the scan dialog, whose own timing rules are tested separately below.
        f->scanned = c.scanned;
        f->DoTG254();
        const QString name = c.choice + u' ' + c.scanned;
        EXPECT_EQ(header(*f, u"TG254"_s), c.tg254) << name.toStdString();
        EXPECT_EQ(header(*f, u"TG255"_s), c.tg255) << name.toStdString();
        // Both id fields, TG255 and TG256, must receive the same value.
        EXPECT_EQ(header(*f, u"TG256"_s), c.tg255) << name.toStdString();
        // The first recorded text is the prompt for the choice itself, so it is cut off before the
        // messages are compared.
        const QStringList shown = texts().mid(1); // after the choice
        EXPECT_EQ(shown, c.message.isEmpty() ? QStringList() : QStringList { c.message })
            << name.toStdString();
    }
    // a cancelled choice scans nothing
    f->calls.clear();
    messages->presetAnswers({ plat::mrCancel });
    f->DoTG254();
    EXPECT_TRUE(f->calls.isEmpty());
    EXPECT_EQ(f->iStatus, 19);
}

// The dialog tells a scanner from a keyboard by the time between the first key and Enter, counted
// in whole seconds on the test clock.
TEST_F(PosInvoiceData, ScanDialogAcceptsOnlyScannerSpeed)
{
    // The dialog is not executed; the test sends key events to its edit and reads ModalResult, so
    // no event loop is needed.
    TfrmScanBarcode dialog(nullptr, dm.get());
    const auto type = [&dialog](const QString &xText) {
        for (const QChar c : xText) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(dialog.edInput, &press);
        }
    };
    const auto enter = [&dialog] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QCoreApplication::sendEvent(dialog.edInput, &press);
    };
    // OK before any entry started
    dialog.btnOkClick();
    EXPECT_EQ(texts(), QStringList { u"只能用掃描不可鍵盤輸入!請重新掃描."_s });
    EXPECT_NE(dialog.ModalResult(), plat::mrOk);
    // Enter in the empty edit starts the clock and closes
    messages->clear();
    enter();
    EXPECT_EQ(dialog.ModalResult(), plat::mrOk);
    EXPECT_EQ(dialog.FData, QString());
    // one whole second passes, two do not
    struct Case {
        qint64 msecs;
        bool accepted;
    };
    // 1999 ms count as one whole second and pass; 2000 ms count as two and are refused.
    for (const Case c : { Case { 1999, true }, Case { 2000, false } }) {
        messages->clear();
        // The entry before may have left mrOk behind, which would make a refused scan look
        // accepted.
        dialog.setModalResult(plat::mrNone);
        dialog.edInput->clear();
        type(u"/AB"_s);
        clock.clock().advanceMSecs(c.msecs);
        // The blank at the end is typed on purpose: it must be missing from FData.
        type(u"C+-.9 "_s);
        enter();
        EXPECT_EQ(dialog.ModalResult() == plat::mrOk, c.accepted) << c.msecs;
        EXPECT_EQ(dialog.FData, c.accepted ? u"/ABC+-.9"_s : QString()) << c.msecs;
        // A refused entry empties the edit for the next scan, while an accepted one leaves its
        // text there.
        EXPECT_EQ(dialog.edInput->text().isEmpty(), !c.accepted) << c.msecs;
        dialog.FData.clear();
    }
}

// The number is TaxHead plus the counter padded to eight digits, so AB and 123 give AB00000123.
// The counter then moves on to 124 in memory and in the ini file, so a restart does not use the
// number again.
TEST_F(PosInvoiceData, InvoiceNumberOfAPaperTerminal)
{
    PosSet.TaxHead = u"AB"_s;
    PosSet.lTaxCount = 123;
    addBill(u"B1"_s, u"20260320"_s, u"TAXTOTAL=105"_s);
    addBill(u"B0"_s, u"20260320"_s, u"TAXTOTAL=0"_s);
    auto f = billForm(u"B1"_s);
    EXPECT_TRUE(f->SetTaxno());
    EXPECT_EQ(header(*f, u"TAXNO"_s), u"AB00000123"_s);
    EXPECT_EQ(header(*f, u"TG251"_s), u"10:00:00"_s);
    EXPECT_EQ(header(*f, u"TG265"_s), QString());
    // Only the shape of TG258 is checked, four digits, not its value.
    EXPECT_TRUE(QRegularExpression(u"^\\d{4}$"_s).match(header(*f, u"TG258"_s)).hasMatch());
    // SetTaxno posts the row itself, so the caller finds the dataset back in browse state.
    EXPECT_EQ(f->qryMaster.state(), plat::db::DataSetState::Browse);
    EXPECT_EQ(PosSet.lTaxCount, 124);
    EXPECT_EQ(plat::ini::readString(Glb->IniFile, u"POS"_s, u"TAXCOUNT"_s, QString()), u"124"_s);
    // nothing for a bill of 0
    ASSERT_TRUE(f->qryMaster.locate(u"POSNO"_s, u"B0"_s));
    // SetTaxno works on the current row. For a total of 0 it returns false and uses up no number.
    EXPECT_FALSE(f->SetTaxno());
    EXPECT_EQ(header(*f, u"TAXNO"_s), QString());
    EXPECT_EQ(header(*f, u"TG251"_s), QString());
    EXPECT_EQ(PosSet.lTaxCount, 124);
}

// Here the numbers come from a range in table POSMD and not from the local counter. The range and
// the seller number are set up before the first form is built.
TEST_F(PosInvoiceData, InvoiceNumberOfAnEInvoiceTerminal)
{
    runScript(dm->ADOConnection1, u"schema/company/POSMD.SQL"_s);
    exec(u"UPDATE POSMA SET KIND='4'"_s);
    exec(u"UPDATE POSMC SET MC029='12345678' WHERE MC001='S01'"_s);
    exec(
        u"INSERT INTO POSMD (MD001,MD002,MD003,MD004,MD005,MD006,MD007,MD008,MD009,MD010,MD011,MD012) VALUES "
        u"('S01','07','202603','0001','202604','XY','00000001','00000050','',50,1,'12345678')"_s);
    struct Case {
        QString custom, set, taxno, seller;
    };
    // The range starts at 1. The second case takes no number, so the third gets 2 and not 3. With
    // RW_POS a re-issue takes a number even when the price difference is 0.
    const QList<Case> cases {
        { u"QN"_s, QString(), u"XY00000001"_s, u"12345678"_s },
        { u"QN"_s, u"RET_NEW='Y',PRICE_D=0"_s, QString(), QString() }, // a re-issue without difference
        { u"QN"_s, u"RET_NEW='Y',PRICE_D=10"_s, u"XY00000002"_s, u"12345678"_s },
        { u"RW_POS"_s, u"RET_NEW='Y',PRICE_D=0"_s, u"XY00000003"_s, u"12345678"_s },
    };
    int bill = 0;
    for (const Case &c : cases) {
        glb.glb.CustomID = c.custom;
        const QString posNo = u"B"_s + QString::number(++bill);
        addBill(posNo, u"20260320"_s, c.set);
        auto f = billForm(posNo);
        EXPECT_EQ(f->SetTaxno(), !c.taxno.isEmpty()) << posNo.toStdString();
        f->UpdateClient(&f->qryMaster);
        EXPECT_EQ(header(*f, u"TAXNO"_s), c.taxno) << posNo.toStdString() << texts().join(u'|').toStdString();
        EXPECT_EQ(header(*f, u"TG265"_s), c.seller) << posNo.toStdString();
        // The time is set even in the case that gets no number, unlike the bill of 0 at a paper
        // terminal.
        EXPECT_EQ(header(*f, u"TG251"_s), u"10:00:00"_s) << posNo.toStdString();
    }
}

// Void bills and bills without a number pass. Otherwise a number found on another bill has to be
// corrected until it is free, or the check fails.
TEST_F(PosInvoiceData, AnInvoiceNumberBelongsToOneBill)
{
    PosSet.TaxHead = u"AB"_s;
    PosSet.lTaxCount = 123;
    addBill(u"B1"_s, u"20260320"_s, u"TAXNO='AB00000010'"_s);
    addBill(u"B2"_s, u"20260320"_s, u"TAXNO='AB00000010',TAXTOTAL=105"_s);
    addBill(u"B3"_s, u"20260320"_s, u"TAXNO='AB00000010',CANCEL='Y'"_s);
    addBill(u"B4"_s, u"20260320"_s);
    auto f = billForm(u"B3"_s);
    EXPECT_TRUE(f->CheckTAXNO()); // void
    ASSERT_TRUE(f->qryMaster.locate(u"POSNO"_s, u"B4"_s));
    EXPECT_TRUE(f->CheckTAXNO()); // no number
    EXPECT_TRUE(texts().isEmpty());

    // cancelling the correction keeps the number and fails
    ASSERT_TRUE(f->qryMaster.locate(u"POSNO"_s, u"B2"_s));
    // The first answer closes the message about the clash, the second cancels the input for a new
    // number.
    messages->presetAnswers({ plat::mrOk, plat::mrCancel });
    EXPECT_FALSE(f->CheckTAXNO());
    EXPECT_EQ(header(*f, u"TAXNO"_s), u"AB00000010"_s);
    EXPECT_EQ(texts().value(0), u"發票號碼:AB00000010已存在收銀單號:B1"_s);
    // the proposal is the next number; a number taken too is asked for again
    messages->clear();
    // Gives B4 the number that will be entered first, so that the first correction clashes as
    // well.
    exec(u"UPDATE POSTA SET TAXNO='AB00000200' WHERE POSNO='B4'"_s);
    messages->presetInputs({ u"AB00000200"_s, u"AB00000300"_s });
    EXPECT_TRUE(f->CheckTAXNO());
    EXPECT_EQ(texts(),
        (QStringList { u"發票號碼:AB00000010已存在收銀單號:B1"_s, u"輸入發票編號後按[確定]"_s,
            u"發票號碼:AB00000200已存在收銀單號:B4"_s, u"輸入發票編號後按[確定]"_s }));
    // Read from the table and not from the form, which proves that the corrected number was saved.
    EXPECT_EQ(rows(u"SELECT TAXNO FROM POSTA WHERE POSNO='B2'"_s), QStringList { u"AB00000300"_s });
    // Three corrections were asked for, the cancelled one included, and the counter went from 123
    // to 126.
    EXPECT_EQ(PosSet.lTaxCount, 126);
}

// B2 would get AB00000123, which B1 already has. When the correction is cancelled, PrintVouch must
// stop before it sends anything to the printer.
TEST_F(PosInvoiceData, NoInvoicePrintedAfterACancelledCorrection)
{
    // The printer port is a plain file in the test folder, so whatever is printed can be found
    // there.
    const QString port = root.path() + u"/printer.prn"_s;
    exec(u"UPDATE POSMA SET POSPORT='"_s + port + u"'"_s);
    PosSet.TaxHead = u"AB"_s;
    PosSet.lTaxCount = 123;
    addBill(u"B1"_s, u"20260320"_s, u"TAXNO='AB00000123'"_s);
    addBill(u"B2"_s, u"20260320"_s, u"TAXTOTAL=105"_s);
    line(u"B2"_s, u"P1"_s, 1, 105);
    auto f = billForm(u"B2"_s);
    messages->presetAnswers({ plat::mrOk, plat::mrCancel });
    f->PrintVouch(false);
    EXPECT_FALSE(QFile::exists(port) && QFile(port).size() > 0);
    EXPECT_EQ(texts().value(0), u"發票號碼:AB00000123已存在收銀單號:B1"_s);
}

// With RW_POS the first ordinary item fixes the bill as packaged or loose (TA056) and as tax-free
// or taxed (TA057), and later items must match. With QN the first item also sets both flags, but
// no item is refused.
TEST_F(PosInvoiceData, PackageAndTaxKindOfTheBill)
{
    // A value in MB090 makes the item packaged, and an MB201 of 4 makes it tax-free.
    item(u"PK"_s, u"包裝"_s, u"MB090='BOX',MB108='1',MB201='1'"_s);
    item(u"BL"_s, u"散裝"_s, u"MB108='1',MB201='1'"_s);
    item(u"TF"_s, u"免稅"_s, u"MB108='4',MB201='4'"_s);
    struct Step {
        QString item, tb201;
        bool accepted;
        QString title;
    };
    struct Case {
        QString custom;
        QList<Step> steps;
        QString ta056, ta057;
    };
    // A line with TB201 'Y', such as DISC, does not fix the kind of the bill. Where an item
    // differs in both respects, as TF does on a packaged bill, the package message comes first.
    const QList<Case> cases {
        { u"QN"_s,
            { { u"TF"_s, u"N"_s, true, {} }, { u"BL"_s, u"N"_s, true, {} }, { u"PK"_s, u"N"_s, true, {} } },
            u"N"_s, u"Y"_s },
        { u"RW_POS"_s,
            { { u"DISC"_s, u"Y"_s, true, {} }, { u"TF"_s, u"N"_s, true, {} },
                { u"BL"_s, u"N"_s, false, u"XXX 此單為免稅收銀單，但此商品為內含稅，請另外結帳 "_s },
                { u"PK"_s, u"N"_s, false, u"XXX 此單為散裝收銀單，但此商品為包裝，請另外結帳 "_s } },
            u"N"_s, u"Y"_s },
        { u"RW_POS"_s,
            { { u"PK"_s, u"N"_s, true, {} },
                { u"BL"_s, u"N"_s, false, u"XXX 此單為包裝收銀單，但此商品為散裝，請另外結帳 "_s },
                { u"TF"_s, u"N"_s, false, u"XXX 此單為包裝收銀單，但此商品為散裝，請另外結帳 "_s } },
            u"Y"_s, u"N"_s },
        { u"RW_POS"_s,
            { { u"BL"_s, u"N"_s, true, {} },
                { u"TF"_s, u"N"_s, false, u"XXX 此單為內含稅收銀單，但此商品為免稅，請另外結帳 "_s } },
            u"N"_s, u"N"_s },
    };
    int bill = 0;
    for (const Case &c : cases) {
        glb.glb.CustomID = c.custom;
        const QString posNo = u"B"_s + QString::number(++bill);
        addBill(posNo, u"20260320"_s);
        auto f = openBill(posNo);
        // Both flags must be empty at the start, so that the first item of the case decides them.
        f->bill.FTA056.clear();
        f->bill.FTA057.clear();
        for (const Step &s : c.steps) {
            messages->clear();
            f->lblTitle->clear();
            f->qryHand1.append();
            f->bill.FReturn_Good = true; // the item without the line's item check, which runs this check too
            f->qryHand1.fieldByName(u"INVMB001"_s).setAsString(s.item);
            f->bill.FReturn_Good = false;
            f->qryHand1.fieldByName(u"TB201"_s).setAsString(s.tb201);
            const QString name = c.custom + u' ' + posNo + u' ' + s.item;
            EXPECT_EQ(f->CheckTA056TA057(), s.accepted) << name.toStdString();
            EXPECT_EQ(f->lblTitle->text(), s.title) << name.toStdString();
            EXPECT_EQ(texts(), s.title.isEmpty() ? QStringList() : QStringList { s.title })
                << name.toStdString();
            if (c.custom == u"RW_POS"_s && s.tb201 == u"N"_s) {
                // The tax kind of the item is copied to the line, refused or not: 4 for TF and 1
                // for the others.
                EXPECT_EQ(
                    f->qryHand1.fieldByName(u"TB202"_s).asString(), s.item == u"TF"_s ? u"4"_s : u"1"_s);
            }
            // The line is dropped after each step; what the next step is compared with lies in the
            // bill's flags, not in its lines.
            f->qryHand1.cancel();
        }
        EXPECT_EQ(header(*f, u"TA056"_s), c.ta056) << posNo.toStdString();
        EXPECT_EQ(header(*f, u"TA057"_s), c.ta057) << posNo.toStdString();
    }
}

// A log entry is a side effect that must not disturb the sale: without a server the call returns
// false and raises nothing. With one, the row goes through the server as SQL text.
TEST_F(PosInvoiceData, ChangeLogThroughTheApplicationServer)
{
    addBill(u"B1"_s, u"20260320"_s);
    auto f = billForm(u"B1"_s);
    // unreachable: nothing written, nothing raised
    EXPECT_FALSE(f->DoSYSSA_LOG(u"POSPI12"_s, u"DEMO"_s, u"U1"_s, u"改信用卡號"_s, u"1"_s, u"2"_s));
    EXPECT_TRUE(dm->SysConnection.select(u"SELECT * FROM SYSSA"_s, {}).rows.isEmpty());

    Glb->ZTAppServer = plat::inProcessAppServerName();
    f->FDBName = u"DEMO"_s;
    f->FUserID = u"U'1"_s;
    // The short form takes program, database and user from the form itself. The quotes in the user
    // id and in the value test the escaping on the way through the server.
    f->DoSYSSA_LOG(u"作廢"_s, u"N"_s, u"O'Neil, 'Y'"_s);
    const auto result
        = dm->SysConnection.select(u"SELECT SA001,SA002,SA003,SA004,SA006,SA007,SA008 FROM SYSSA"_s, {});
    ASSERT_EQ(result.rows.size(), 1) << texts().join(u'|').toStdString();
    QStringList values;
    for (const QVariant &v : result.rows.first())
        values << v.toString();
    // The time is compared as a date value and then replaced by a fixed text, so the list
    // comparison below does not depend on how the driver writes dates.
    EXPECT_EQ(result.rows.first().value(0).toDateTime(), QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
    values[0] = u"2026/03/20 10:00:00"_s; // a date column
    EXPECT_EQ(values,
        (QStringList { u"2026/03/20 10:00:00"_s, u"POSPI12"_s, u"DEMO"_s, u"U'1"_s, u"作廢"_s, u"N"_s,
            u"O'Neil, 'Y'"_s }));
    // The request text doubles the quotes, so U'1 travels as 'U''1'. Only the start and the end
    // are compared, which leaves out SA005 between them.
    EXPECT_TRUE(Glb->ApServiceDataStr.startsWith(
        u"TransactionSQL,SQL=INSERT ##SYSSA (SA001,SA002,SA003,SA004,SA005,SA006,SA007,SA008) VALUES ("
        u"'2026/03/20 10:00:00','POSPI12','DEMO','U''1',"_s));
    EXPECT_TRUE(Glb->ApServiceDataStr.endsWith(u"'作廢','N','O''Neil, ''Y''' ) "_s));
}
