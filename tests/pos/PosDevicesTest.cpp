// The invoice printer's bytes against golden files, the spool copied to a serial
// port (a pseudo-terminal), the cash drawer, the drawer program and the print refusals.
#include "PosFixture.h"

#include "core/CallWork.h"
#include "platform/Codepage.h"
#include "platform/Ini.h"
#include "pos/PosPrinter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace qntest;

namespace {

// The master side of a pseudo-terminal; its slave's path stands for a serial port.
class PseudoTerminal {
public:
    // The slave path is filled in only when opening, granting and unlocking all succeed, so an
    // empty slave tells a test that it has no terminal. The master is made non-blocking because
    // read() polls it; a blocking read would hang once the port had nothing more to deliver.
    PseudoTerminal()
    {
        m_fd = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_fd >= 0 && ::grantpt(m_fd) == 0 && ::unlockpt(m_fd) == 0)
            slave = QString::fromLocal8Bit(::ptsname(m_fd));
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // What reached the port within a second, once nothing more arrives.
    QByteArray read()
    {
        QByteArray bytes;
        QElapsedTimer timer;
        timer.start();
        int quiet = 0;
        // Twenty empty polls in a row, 10 ms apart, end the loop after about 200 ms of silence. A
        // chunk that arrives starts the count anew, and 3 seconds bound the whole wait. A read
        // that is expected to be empty still costs those 200 ms.
        while (timer.elapsed() < 3000 && quiet < 20) {
            char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            // No data yet, an end and an error are all counted as quiet, so a port nobody wrote to
            // gives an empty result and not a failure here.
            if (n > 0) {
                bytes.append(buffer, n);
                quiet = 0;
            } else {
                ++quiet;
                QThread::msleep(10);
            }
        }
        return bytes;
    }
    QString slave;

private:
    int m_fd = -1;
};

class PosDevices : public PosFixture {
protected:
    // POSPORT names a plain file, so the printed bytes can be read back with fileBytes(port). The
    // names of D1 to D3 cover the split at 16 bytes: ten double-byte characters, the same after
    // one ASCII letter, and a name that fits in one part.
    void SetUp() override
    {
        PosFixture::SetUp();
        port = root.path() + u"/printer.prn"_s;
        exec(u"UPDATE POSMA SET POSPORT='"_s + port + u"'"_s);
        exec(u"INSERT INTO INVMB (MB001,MB002) VALUES ('P1','可樂330ml'),('P2','洋芋片大包裝'),"
             u"('D1','會員折扣優惠活動特價'),('D2','A會員折扣優惠活動特價'),('D3','折扣')"_s);
    }
    // A bill with its invoice number and the given lines: item, barcode, qty, price, tax, department.
    struct Line {
        QString item, barcode;
        double qty, price, tax;
        // Last and with a default, so that goods lines can leave it out; the discount lines of
        // sampleLines() pass Y.
        QString dep, tb201 = u"N"_s;
    };
    // xSet follows the fixed TAXNO, and a case that passes TAXNO='' counts on the later assignment
    // of the same column winning.
    void bill(const QString &xPosNo, const QList<Line> &xLines, const QString &xSet = QString())
    {
        addBill(
            xPosNo, u"20260320"_s, u"TAXNO='AB12345678'"_s + (xSet.isEmpty() ? QString() : u","_s + xSet));
        int item = 0;
        // ITEM runs from 0001 in list order, and TOTAL is quantity times price, 2 x 25 = 50 for
        // the first sample line. QString::number keeps six significant digits by default, so a
        // price of 1234567 would reach the SQL as 1.23457e+06.
        for (const Line &l : xLines)
            exec(
                u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,BARCODE,QTY,PRICE,TOTAL,TAX,DEPAMENT,TB201) "
                u"VALUES ('S01','"_s
                + xPosNo + u"','"_s + ZeroPadInt(++item, 4) + u"','"_s + l.item + u"','"_s + l.barcode
                + u"',"_s + QString::number(l.qty) + u","_s + QString::number(l.price) + u","_s
                + QString::number(l.qty * l.price) + u","_s + QString::number(l.tax) + u",'"_s + l.dep
                + u"','"_s + l.tb201 + u"')"_s);
    }
    // The three lines with tb201 Y take off 20 + 5 + 3 = 28, the DISCOUNT that the golden file
    // test sets on its bill. The last line is a deduction too, but with tb201 N and the department
    // ZC.
    QList<Line> sampleLines() const
    {
        return { { u"P1"_s, u"4710001000011"_s, 2, 25, 1.19, u"DR"_s },
            { u"P2"_s, u"4710001000028"_s, 1, 1234.5, 0, u"SNACK"_s },
            { u"D1"_s, QString(), 1, -20, 0, u"DC"_s, u"Y"_s },
            { u"D2"_s, QString(), 1, -5, 0, u"DC"_s, u"Y"_s },
            { u"D3"_s, QString(), 1, -3, 0, u"DC"_s, u"Y"_s }, { u"P1"_s, u"ZC01"_s, 1, -1, 0, u"ZC"_s } };
    }
    // The form is placed on the bill before DoHandOpen, so that this bill is the one opened. A
    // failed locate fails the test but does not stop it. Changes to POSMA, POSMC or the bill
    // belong before this call, as each print here starts from a new form.
    std::unique_ptr<TestPOS> printForm(const QString &xPosNo)
    {
        auto f = form();
        EXPECT_TRUE(f->qryMaster.locate(u"POSNO"_s, xPosNo));
        f->DoHandOpen();
        return f;
    }
    // ASSERT macros return from the function they stand in, which must be void. A failure here
    // ends only this helper, and the calling test goes on.
    static void expectGolden(const QByteArray &xBytes, const QString &xName)
    {
        const QString golden = sourcePath(u"tests/golden/"_s + xName);
        // With this variable set the bytes become the new golden file and nothing is compared, so
        // such a run passes whatever was printed.
        if (qEnvironmentVariableIsSet("QN_UPDATE_GOLDEN")) {
            QFile out(golden);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << golden.toStdString();
            out.write(xBytes);
            return;
        }
        ASSERT_TRUE(QFile::exists(golden)) << golden.toStdString();
        EXPECT_EQ(xBytes, fileBytes(golden)) << xName.toStdString();
    }
    QString port;
};

} // namespace

TEST_F(PosDevices, NameSplitAtSixteenBytes)
{
    // The limit counts code page bytes, two for a Chinese character and one for ASCII. In the
    // fourth case the A and seven characters fill 1 + 14 = 15 bytes; the next character would need
    // bytes 16 and 17, so it moves whole to the second part.
    struct Case {
        QString name, first, second;
    } cases[] = {
        { u"折扣"_s, u"折扣"_s, QString() },
        { u"會員折扣優惠活動"_s, u"會員折扣優惠活動"_s, QString() }, // exactly 16 bytes
        { u"會員折扣優惠活動特價"_s, u"會員折扣優惠活動"_s, u"特價"_s },
        { u"A會員折扣優惠活動特價"_s, u"A會員折扣優惠活"_s, u"動特價"_s }, // the 16th byte leads a character
        { u"ABCDEFGHIJKLMNOPQR"_s, u"ABCDEFGHIJKLMNOP"_s, u"QR"_s },
    };
    for (const Case &c : cases) {
        QString first, second;
        pos::splitName16(c.name, first, second);
        EXPECT_EQ(first, c.first) << c.name.toStdString();
        EXPECT_EQ(second, c.second) << c.name.toStdString();
    }
}

TEST_F(PosDevices, TextInvoiceLayoutsMatchTheGoldenFiles)
{
    // The golden name carries kind after K and vouchProd after P. vouchKind does not show in it
    // and is 1 in the second case only.
    struct Case {
        QString kind, vouchKind, vouchProd, golden;
    } cases[] = {
        { u"1"_s, u"0"_s, u"0"_s, u"POSINV-K1-P0.TXT"_s },
        { u"3"_s, u"1"_s, u"1"_s, u"POSINV-K3-P1.TXT"_s },
        { u"1"_s, u"0"_s, u"2"_s, u"POSINV-K1-P2.TXT"_s },
        { u"3"_s, u"0"_s, u"3"_s, u"POSINV-K3-P3.TXT"_s },
    };
    // The head totals are given here and not summed from the lines: 1309.5 - 28 = 1281.5, and
    // TAXTOTAL is that rounded up to 1282.
    bill(u"1150320010001"_s, sampleLines(),
        u"CONO='12345675',DISCOUNT=28,PRICE=1309.5,TOTAL=1281.5,TAXTOTAL=1282"_s);
    for (const Case &c : cases) {
        exec(u"UPDATE POSMA SET KIND='"_s + c.kind + u"'"_s);
        exec(u"UPDATE POSMC SET VOUCHKIND='"_s + c.vouchKind + u"',VOUCHPROD='"_s + c.vouchProd + u"'"_s);
        // A print that wrote nothing would otherwise leave the previous case's bytes to be
        // compared.
        QFile::remove(port);
        auto f = printForm(u"1150320010001"_s);
        f->PrintVouch(false);
        expectGolden(fileBytes(port), c.golden);
    }
    // each print counts on the bill, 9 turning to 1
    EXPECT_EQ(column(u"SELECT TG041 FROM POSTA"_s), QStringList { u"4"_s });
    exec(u"UPDATE POSTA SET TG041=9"_s);
    printForm(u"1150320010001"_s)->PrintVouch(false);
    EXPECT_EQ(column(u"SELECT TG041 FROM POSTA"_s), QStringList { u"1"_s });
}

TEST_F(PosDevices, LongBillsRunOverSeveralForms)
{
    for (const auto &[count, forms, golden] :
        { std::tuple { 25, 2, u"POSINV-25.TXT"_s }, std::tuple { 12, 1, u"POSINV-12.TXT"_s } }) {
        const QString posNo = u"11503200100"_s + QString::number(count);
        QList<Line> lines;
        // Price, barcode and department differ from line to line, so a line lost, doubled or moved
        // at the change of form shows in the golden file.
        for (int i = 0; i < count; ++i)
            lines << Line { u"P1"_s, u"B"_s + QString::number(i), 1, double(10 + i), 0,
                u"D"_s + QString::number(i) };
        bill(posNo, lines);
        // Set anew for each case, because the count lives in the shared PosSet and the first case
        // leaves it at 102.
        PosSet.lTaxCount = 100;
        QFile::remove(port);
        printForm(posNo)->PrintVouch(false);
        const QByteArray bytes = fileBytes(port);
        expectGolden(bytes, golden);
        EXPECT_EQ(bytes.count("BILL:"), forms + 1) << count;
        // The count goes up per form and not per bill: 102 after 25 lines, 101 after 12. The INI
        // file must hold the same number.
        EXPECT_EQ(PosSet.lTaxCount, 100 + forms);
        EXPECT_EQ(plat::ini::readString(Glb->IniFile, u"POS"_s, u"TAXCOUNT"_s, QString()),
            QString::number(100 + forms));
    }
}

TEST_F(PosDevices, SpoolCopiedToASerialPort)
{
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    // The SerialPorts section maps a COM name to a device path, so POSPORT can say COM2 while the
    // bytes go to the pseudo-terminal.
    plat::ini::writeString(Glb->IniFile, u"SerialPorts"_s, u"COM2"_s, pty.slave);
    const QString spool = root.path() + u"/POSMA.TXT"_s;
    exec(u"UPDATE POSMA SET POSPORT='COM2',PS='"_s + spool + u"'"_s);
    bill(u"1150320010001"_s, sampleLines());
    printForm(u"1150320010001"_s)->PrintVouch(false);
    const QByteArray spooled = fileBytes(spool);
    // Asserted first, because an empty spool would equal an empty read and the comparison below
    // would prove nothing.
    ASSERT_TRUE(spooled.startsWith("XE\r\nXP1BILL:1150320010001\r\n")) << spooled.left(40).toStdString();
    // A terminal's default output processing turns LF into CR LF, so equal bytes also show that
    // the port passes them on unchanged. Reading drains the terminal and leaves it empty for the
    // second print.
    EXPECT_EQ(pty.read(), spooled);
    // without a spool file the lines go straight to the port
    exec(u"UPDATE POSMA SET PS=''"_s);
    printForm(u"1150320010001"_s)->PrintVouch(false);
    EXPECT_EQ(pty.read(), spooled);
}

TEST_F(PosDevices, CashDrawer)
{
    PseudoTerminal pty;
    ASSERT_FALSE(pty.slave.isEmpty());
    plat::ini::writeString(Glb->IniFile, u"SerialPorts"_s, u"COM3"_s, pty.slave);
    plat::ini::writeString(Glb->IniFile, u"SerialPorts"_s, u"COM5"_s, root.path() + u"/no-such-port"_s);
    const QString marker = root.path() + u"/open1.txt"_s;
    {
        // A shell script takes the place of the drawer program and appends one line per start, so
        // the lines in the marker file count the starts.
        QFile script(Glb->ExePath + u"Open1.exe"_s);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(
            QByteArray("#!/bin/sh\necho opened >> \"") + QFile::encodeName(marker) + QByteArray("\"\n"));
        // Closed before it is run, as the system can refuse to execute a file still open for
        // writing. A new file has no execute permission, so that is added next.
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // Polls for up to 5 seconds, since the program may still be running when OpenCashBox returns.
    // The result is a running total over the whole test; a further start that comes after xTimes
    // is reached goes unseen.
    const auto opened = [&](int xTimes) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 5000 && fileBytes(marker).count("opened") < xTimes)
            QThread::msleep(20);
        return fileBytes(marker).count("opened");
    };
    // In the cases here CASHBOX is one above the COM number, 4 for COM3 and 6 for COM5, while 8
    // asks for the USB program.
    exec(u"UPDATE POSMA SET CASHBOX=4"_s);
    auto f = form();
    f->DoCode(27); // a drawer opening without a sale
    EXPECT_EQ(pty.read(), QByteArray("\x07")) << texts().join(u'|').toStdString();
    EXPECT_EQ(PosSet.iNoneCash, savedPos.iNoneCash + 1);
    // the site parameter hands it to the drawer program
    dm->DoSetCMSKB(u"_POS_CASHBOX"_s, u"Y"_s, u"C"_s, QString());
    form()->OpenCashBox();
    EXPECT_EQ(opened(1), 1);
    // Silence on the port shows that the drawer byte is not sent in addition to starting the
    // program.
    EXPECT_TRUE(pty.read().isEmpty());
    // RW_POS always starts the program
    dm->DoSetCMSKB(u"_POS_CASHBOX"_s, u"N"_s, u"C"_s, QString());
    glb.glb.CustomID = u"RW_POS"_s;
    form()->OpenCashBox();
    EXPECT_EQ(opened(2), 2);
    // Put back before the next cases, which would otherwise start the program again and not try
    // COM5.
    glb.glb.CustomID = u"QN"_s;
    // a port that does not open, and a missing USB drawer program
    exec(u"UPDATE POSMA SET CASHBOX=6"_s);
    messages->clear();
    form()->OpenCashBox();
    EXPECT_EQ(texts(), QStringList { u"錢櫃錯誤! 無法開啟: COM5"_s });
    exec(u"UPDATE POSMA SET CASHBOX=8"_s);
    messages->clear();
    form()->OpenCashBox();
    EXPECT_EQ(texts(), QStringList { Glb->ExePath + u"USBFIRICASHDRAWER.exe :開錢櫃程式不存在"_s });
}

TEST_F(PosDevices, PrintRefusalsAndCalls)
{
    // A row sets KIND and further bill columns, then lists what PrintVouch must leave behind: the
    // title label, the messages, the recorded calls and whether the port file exists.
    struct Case {
        QString kind, set;
        bool automatic;
        QString title, message;
        QStringList calls;
        // True only in the last row. There a blank number on a bill with a total fetches a number
        // and prints, whereas the blank number with TAXTOTAL=0 is refused before SetTaxno is
        // called.
        bool printed = false;
    } cases[] = {
        { u"1"_s, u"TG041=1"_s, true, {}, u"已印過不再自動印!"_s, {} },
        { u"1"_s, u"TAXTOTAL=0"_s, false, u"總計為零或小於零!不印發票."_s, {}, {} },
        { u"1"_s, u"RET_NEW='Y',PRICE_D=0"_s, false, u"錯誤:退貨差額為0!不印發票."_s, {}, {} },
        { u"1"_s, u"TAXNO='',TAXTOTAL=0"_s, false, u"發票號碼空白或零元發票不列印!"_s, {}, {} },
        { u"1"_s, u"CANCEL='P'"_s, false, {}, {}, {} },
        { u"0"_s, QString(), false, {}, {}, {} },
        { u"6"_s, QString(), false, {}, {},
            { u"Show 收銀電子發票列印(POSPR01) POSPR01 chkTG257=Y||edPOSNO=S01-1150320010001||cboKind=3 modal"_s } },
        { u"4"_s, u"TG252='1'"_s, false, {}, {}, {} },
        { u"4"_s, u"CONO='12345675'"_s, false, {}, {},
            { u"Show 收銀電子發票列印(POSPR01) POSPR01 chkTG257=Y||edPOSNO=S01-1150320010001||chkBuyerID=Y modal"_s } },
        { u"4"_s, QString(), false, {}, {},
            { u"Show 收銀電子發票列印(POSPR01) POSPR01 chkTG257=Y||edPOSNO=S01-1150320010001||cboKind=2 modal"_s } },
        { u"4"_s, u"TG255='/ABC1234'"_s, true, {}, {}, {} }, // stays on the carrier
        { u"4"_s, u"RET_NEW='Y',PRICE_D=-10"_s, false, {}, {},
            { u"Show 收銀單銷退/折讓列印(POSPR08) POSPR08 edPOSNO=S01-1150320010001 modal"_s } },
        { u"1"_s, u"TAXNO=''"_s, false, {}, {}, { u"SetTaxno"_s, u"CheckTAXNO"_s }, true },
    };
    for (const Case &c : cases) {
        // The rows reuse one bill number, so the bill and its lines are removed to keep one row's
        // columns and print count out of the next.
        exec(u"DELETE FROM POSTA"_s);
        exec(u"DELETE FROM POSTB"_s);
        bill(u"1150320010001"_s, sampleLines(), c.set);
        exec(u"UPDATE POSMA SET KIND='"_s + c.kind + u"'"_s);
        QFile::remove(port);
        PosSet.isPrinterError = false;
        auto f = printForm(u"1150320010001"_s);
        // Messages and calls are cleared after the form is set up, so that only what PrintVouch
        // itself does is compared.
        messages->clear();
        f->calls.clear();
        f->PrintVouch(c.automatic);
        EXPECT_EQ(f->lblTitle->text(), c.title) << c.set.toStdString();
        QStringList shown = texts();
        shown.removeAll(u"發票已列印!\n按[確定]再印一次,按[取消]放棄列印"_s);
        EXPECT_EQ(shown.join(u'|'), c.message) << c.kind.toStdString() << " " << c.set.toStdString();
        EXPECT_EQ(f->calls, c.calls) << c.kind.toStdString() << " " << c.set.toStdString();
        EXPECT_EQ(QFile::exists(port), c.printed) << c.kind.toStdString() << " " << c.set.toStdString();
    }
    // a number the tracks refuse is kept on the bill and not printed
    exec(u"UPDATE POSTA SET TAXNO='',TG041=0"_s);
    QFile::remove(port);
    auto f = printForm(u"1150320010001"_s);
    // SetTaxno posts its number before CheckTAXNO answers, so the refusal finds it already on the
    // bill. TG041 stays 0 because nothing was printed.
    f->taxnoAccepted = false;
    f->PrintVouch(false);
    EXPECT_EQ(f->calls, (QStringList { u"SetTaxno"_s, u"CheckTAXNO"_s }));
    EXPECT_FALSE(QFile::exists(port));
    EXPECT_EQ(column(u"SELECT TAXNO FROM POSTA"_s), QStringList { u"AB00000001"_s });
    EXPECT_EQ(column(u"SELECT TG041 FROM POSTA"_s), QStringList { u"0"_s });
    // a flagged printer on invoice form 2
    exec(u"UPDATE POSMC SET VOUCHKIND='2'"_s);
    auto g = printForm(u"1150320010001"_s);
    PosSet.isPrinterError = true; // the form's creation clears the flag
    g->PrintVouch(false);
    EXPECT_EQ(g->lblTitle->text(), u"錯誤:發票機目前不能列印."_s);
}

TEST_F(PosDevices, PrinterCommandsAndOpening)
{
    bill(u"1150320010001"_s, sampleLines());
    auto f = form();
    f->OpenPrinter();
    f->PrintProof();
    f->PrinterEject();
    f->ClosePrinter();
    EXPECT_EQ(fileBytes(port), QByteArray("XE\r\nXVabcde\r\nXC\r\n"));
    exec(u"UPDATE POSMA SET KIND='3'"_s);
    auto g = form();
    g->OpenPrinter();
    g->PosPrint(u"中文"_s);
    g->PrinterEject();
    g->ClosePrinter();
    // The text arrives as two code page bytes per character. The lines of the first print are
    // gone, so opening the port replaces the file and does not append to it.
    EXPECT_EQ(fileBytes(port), QByteArray("\xA4\xA4\xA4\xE5\r\n\x1b\x1bVB\r\n"));
    // a back-office workstation prints nothing
    PosSet.isBackOffice = true;
    messages->clear();
    QFile::remove(port);
    auto h = form();
    // The result is true although nothing was opened; a caller has to look at isPrinterError to
    // learn that printing is off.
    EXPECT_TRUE(h->OpenPrinter());
    EXPECT_TRUE(PosSet.isPrinterError);
    EXPECT_EQ(texts(), QStringList { u"總公司資料庫皆不印發票.(isBackOffice=\"Y\")"_s });
    h->PosPrint(u"x"_s);
    h->ClosePrinter();
    EXPECT_FALSE(QFile::exists(port));
    // PosSet is shared beyond this form, so the flag must not stay set.
    PosSet.isBackOffice = false;
}
