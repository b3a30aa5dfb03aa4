// The sales-slip proof on the receipt printer: POSPRINT.TXT byte for byte,
// the sending program's arguments and failure, the output right, the route
// kept for the form's later prints, and today's invoice range.
#include "ProofFixture.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/CallWork.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "proofs/ReceiptPrint.h"
#include "proofs/forms/COPPR82.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

using namespace qntest;

namespace {

// Each test works in a folder of its own with a small shell script as the sending program. The
// folder has to be the current one because POSPRINT.TXT is handed over by its bare name.
class ReceiptPrint : public ProofFixture {
protected:
    void SetUp() override
    {
        ProofFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Remembered before the change below so that TearDown can go back to it.
        saved = QDir::currentPath();
        work = root.path() + u"/station"_s;
        QDir().mkpath(work);
        QDir::setCurrent(work);
        // The stand-in sender keeps its arguments and the file it was given.
        script(u"send.sh"_s, u"printf '%s\\n' \"$@\" > args.txt\ncp POSPRINT.TXT received.txt\n"_s);
        dm->DoSetCMSKB(u"_EINV_SENDDAT"_s, work + u"/send.sh"_s, u"C"_s, QString());
        // The station setting must reach the sender as its second argument, after the file name.
        dm->DoSetCMSKB(u"_EINV_POS_STATION"_s, u"192.168.1.50"_s, u"C"_s, QString());
    }
    void TearDown() override
    {
        // The work folder lies under root, so the process steps out of it before the base class
        // cleans up.
        QDir::setCurrent(saved);
        // The receipt route is kept in CallWork beyond a single print. Left there, it would send
        // the next test's ordinary prints to the receipt printer.
        if (CallWork)
            CallWork->action.clear();
        ProofFixture::TearDown();
    }
    // Writes an executable shell script into the work folder, replacing one of the same name. The
    // file is closed before the sender can run it, so its text is complete on disk.
    void script(const QString &xName, const QString &xBody)
    {
        QFile file(work + u'/' + xName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("#!/bin/sh\n") + xBody.toUtf8());
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    // Compares a file with its stored golden copy. With QN_UPDATE_GOLDEN set, it overwrites the
    // golden copy and returns without comparing, so such a run proves nothing about the bytes.
    static void expectGolden(const QString &xFile, const QString &xName)
    {
        const QString golden = sourcePath(u"tests/golden/"_s + xName);
        if (qEnvironmentVariableIsSet("QN_UPDATE_GOLDEN")) {
            QFile out(golden);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << golden.toStdString();
            out.write(fileBytes(xFile));
            return;
        }
        // A missing golden file is reported by name here and not as a difference from empty
        // content.
        ASSERT_TRUE(QFile::exists(golden)) << golden.toStdString();
        EXPECT_EQ(fileBytes(xFile), fileBytes(golden)) << xName.toStdString();
    }
    QString saved, work;
};

} // namespace

TEST_F(ReceiptPrint, PosPrintTxtIsByteExactForB2CAndB2B)
{
    addSlip(u"0001"_s, u"AB12345678"_s);
    addSlip(u"0002"_s, u"AB12345679"_s, u"24549210"_s);
    // line6 and line8 count from one, so they are compared with lines[5] and lines[7]. The CR LF
    // in these texts is expected as printed letters; the real line end is added in the comparison.
    struct Case {
        QString slip, golden;
        QByteArray line6, line8;
    } cases[] = {
        { u"S01-0001"_s, u"POSPRINT-B2C.TXT"_s, "20250115 093015 CR LF", "\xbd\xe6\xa4\xe8:04595257CR LF" },
        { u"S01-0002"_s, u"POSPRINT-B2B.TXT"_s, "20250115 093015 \xae\xe6\xa6\xa1:25CR LF",
            "\xbd\xe6\xa4\xe8:04595257\xb6\x52\xa4\xe8:24549210CR LF" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slip.toStdString());
        auto form = proofForm<TfrmCOPPR82>();
        form->edTG001C->setText(c.slip);
        form->btnPosPrintClick();
        const QByteArray bytes = fileBytes(work + u"/POSPRINT.TXT"_s);
        // Splitting at the line feed leaves the carriage return at the end of each line. The last
        // command has no line end, so 14 line feeds give 15 parts.
        const QList<QByteArray> lines = bytes.split('\n');
        ASSERT_EQ(lines.size(), 15) << bytes.toStdString();
        // The length is given because the bytes contain a zero, at which a plain string literal
        // would end.
        EXPECT_EQ(lines[0], QByteArray("\x1b\x70\x00\x32\xc8\r", 6));
        EXPECT_EQ(lines[1], QByteArray("\x1b\x40\r"));
        // The literal is split before the E, because E is a hexadecimal digit and would otherwise
        // be read as part of the escape.
        EXPECT_EQ(lines[2],
            QByteArray("\x1b"
                       "E\x01")
                + plat::codepage::toAnsi(u"電子發票證明聯"_s)
                + QByteArray("\x1b"
                             "E\x00\r",
                    4));
        EXPECT_EQ(lines[5], c.line6 + '\r');
        // The total padded to 12 bytes, inside the bold markers.
        const QByteArray total = form->qryMain.fieldByName(u"總計"_s).asString().toLatin1();
        // The padding is 12 less the length, so a total of four characters gets eight blanks. The
        // check keeps that number positive.
        ASSERT_LT(total.size(), 12);
        // The closing piece is 9 bytes long: three for the marker, five for the letters with their
        // blank, and the carriage return.
        EXPECT_EQ(lines[6],
            QByteArray("\x1b"
                       "E\x01")
                + plat::codepage::toAnsi(u"隨機碼:1234 總計: "_s) + total + QByteArray(12 - total.size(), ' ')
                + QByteArray("\x1b"
                             "E\x00"
                             "CR LF\r",
                    9))
            << lines[6].toHex().toStdString();
        EXPECT_EQ(lines[7], c.line8 + '\r');
        // The byte 0x13 is 19, the length of the barcode text: 5 for the period, 10 for the number
        // and 4 for the random code.
        EXPECT_EQ(lines[11],
            QByteArray("\x1d"
                       "kE\x13")
                + form->qryMain.fieldByName(u"BARCODE"_s).asString().toLatin1() + '\r');
        EXPECT_EQ(lines[14],
            QByteArray("\x1d"
                       "V\x00",
                3));
        // The golden file also covers the lines not checked above. The single checks come first
        // because they name the line that differs.
        expectGolden(work + u"/POSPRINT.TXT"_s, c.golden);
        // The script writes one argument per line, so this shows exactly two arguments in this
        // order.
        EXPECT_EQ(fileBytes(work + u"/args.txt"_s), QByteArray("POSPRINT.TXT\n192.168.1.50\n"));
        // The sender copied the file while it ran, so equal bytes show that the file was complete
        // before it was sent.
        EXPECT_EQ(fileBytes(work + u"/received.txt"_s), bytes);
        // The receipt route counts nothing.
        EXPECT_EQ(slipValue(c.slip.mid(4), u"TG041"_s), u"0"_s);
        EXPECT_FALSE(form->resultText().contains(u"XXX"_s)) << form->resultText().toStdString();
    }
}

// The sender ends with code 3, and that code must show up in the result text. POSPRINT.TXT is
// still there because it is written before the sending starts.
TEST_F(ReceiptPrint, AFailedSendIsAnErrorLine)
{
    addSlip(u"0001"_s, u"AB12345678"_s);
    script(u"fail.sh"_s, u"exit 3\n"_s);
    // Replaces the sender set in SetUp, before the form is opened.
    dm->DoSetCMSKB(u"_EINV_SENDDAT"_s, work + u"/fail.sh"_s, u"C"_s, QString());
    auto form = proofForm<TfrmCOPPR82>();
    form->edTG001C->setText(u"S01-0001"_s);
    form->btnPosPrintClick();
    EXPECT_TRUE(QFile::exists(work + u"/POSPRINT.TXT"_s));
    EXPECT_TRUE(form->resultText().contains(u"CMD ERROR CODE:3"_s)) << form->resultText().toStdString();
}

TEST_F(ReceiptPrint, TheRouteNeedsTheOutputRightAndStaysForLaterPrints)
{
    // The last argument stores a print count of 1, so the print further down is a reprint.
    addSlip(u"0001"_s, u"AB12345678"_s, QString(), 1);
    // The output right is taken away before the first form opens and given back before the second,
    // so each form meets one state only.
    dm->ADOConnection1.execute(u"UPDATE ADMMG SET MG008='N' WHERE MG002='COPPR82'"_s);
    {
        auto form = proofForm<TfrmCOPPR82>();
        form->edTG001C->setText(u"S01-0001"_s);
        form->btnPosPrintClick();
        // The refusal is the only message, and it comes before the file is written.
        EXPECT_EQ(shownTexts(), QStringList { u"無輸出權限."_s });
        EXPECT_FALSE(QFile::exists(work + u"/POSPRINT.TXT"_s));
    }
    dm->ADOConnection1.execute(u"UPDATE ADMMG SET MG008='Y' WHERE MG002='COPPR82'"_s);
    auto form = proofForm<TfrmCOPPR82>();
    form->edTG001C->setText(u"S01-0001"_s);
    // Includes invoices already printed, without which this slip would not be found.
    form->chkTG257->click();
    form->btnPosPrintClick();
    // A reprint: the reprint caption and the warning, the count unchanged.
    EXPECT_TRUE(
        fileBytes(work + u"/POSPRINT.TXT"_s).contains(plat::codepage::toAnsi(u"電子發票證明聯補印"_s)));
    EXPECT_TRUE(shownTexts().contains(u"此發票為補印，原發票必需收回撕掉!"_s));
    EXPECT_EQ(boxes->beeps, 3);
    // The receipt route does not count, so the stored 1 stays even for a reprint.
    EXPECT_EQ(slipValue(u"0001"_s, u"TG041"_s), u"1"_s);
    // Removed so that the file can only come from the next print.
    QFile::remove(work + u"/POSPRINT.TXT"_s);
    // The ordinary print button now follows the kept route: it writes the receipt file again and
    // no PDF.
    form->btnPrintClick();
    EXPECT_TRUE(QFile::exists(work + u"/POSPRINT.TXT"_s));
    EXPECT_FALSE(QFile::exists(form->printFile));
    // Closing the form is what ends the route.
    form->close();
    EXPECT_TRUE(CallWork->action.isEmpty());
}

// The first two slips are stored with the higher number first, so the range must come from the
// lowest and highest number and not from the order of the rows. The third keeps its old date, and
// its 09 must not widen the range.
TEST_F(ReceiptPrint, TodayFillsTheRangeWithTodaysInvoices)
{
    const QString today = plat::today().toString(u"yyyyMMdd"_s);
    addSlip(u"0001"_s, u"AB12345603"_s);
    addSlip(u"0002"_s, u"AB12345601"_s);
    addSlip(u"0003"_s, u"AB12345609"_s);
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG021='"_s + today + u"' WHERE TG002 IN ('0001','0002')"_s);
    auto form = proofForm<TfrmCOPPR82>();
    form->btnTodayClick();
    EXPECT_EQ(form->rgTG014->edA->text(), u"AB12345601"_s);
    EXPECT_EQ(form->rgTG014->edB->text(), u"AB12345603"_s);
    // Moves every slip away from today. The second click must then empty both ends and not leave
    // the earlier range standing.
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG021='20200101'"_s);
    form->btnTodayClick();
    EXPECT_TRUE(form->rgTG014->edA->text().isEmpty());
    EXPECT_TRUE(form->rgTG014->edB->text().isEmpty());
}
