// Proofs from the print staging table: the list print line by line in each
// line's format and mode, the count running 9 to 1, the list file, the call
// that prints a list, and the export of the staging table.
#include "ProofFixture.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/CallWork.h"
#include "platform/Codepage.h"
#include "platform/Paths.h"
#include "proofs/forms/TAXPR82.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>

using namespace qntest;

namespace {

// Each test gets its own staging tables and a drives folder under the fixture's root, so
// D:\EINV.CSV lands in root/drives/D. Tests stage invoices with addInvoice, run a form, then read
// the print counts back with counts().
class StagingProof : public ProofFixture {
protected:
    void SetUp() override
    {
        ProofFixture::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function, so this check keeps
        // the tables from being created on a half-built fixture.
        if (HasFatalFailure())
            return;
        createStagingTables();
        // Read before it is replaced, as TearDown puts the old root back for the tests that
        // follow.
        savedDrives = plat::paths::drivesRoot();
        plat::paths::setDrivesRoot(root.path() + u"/drives"_s);
    }
    void TearDown() override
    {
        plat::paths::setDrivesRoot(savedDrives);
        // CallWork outlives the test, so a PRINT call left in it could reach the next form that is
        // opened.
        if (CallWork) {
            CallWork->action.clear();
            CallWork->prId.clear();
        }
        ProofFixture::TearDown();
    }
    // A staged invoice with three lines.
    void addInvoice(const QString &xNumber, int xCount = 0, const QString &xBuyer = QString())
    {
        // The two-string arg fills %1 and %2 in one pass, then the number takes %3, the lowest
        // marker left. The amounts agree with the lines below: 70 + 930 + 50 = 1050, which is 1000
        // plus 50.
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXWH "
            u"(WH001,WH002,WH003,WH004,WH005,WH006,WH007,WH008,WH009,WH010,WH011,WH012,WH018) "
            u"VALUES ('%1','20250115','093015','1234','04595257','一號商行','%2',%3,'1000','50','1050','11402','N')"_s
                .arg(xNumber, xBuyer)
                .arg(xCount));
        const QStringList lines { u"'0001','蘋果汁','2','35','70'"_s, u"'0002','礦泉水','1','930','930'"_s,
            u"'0003','袋子','1','50','50'"_s };
        // %2 takes the whole row text with its quotes and commas, so each string must supply WI002
        // to WI006 in that order.
        for (const QString &line : lines)
            dm->ADOConnection1.execute(
                u"INSERT INTO TAXWI (WI001,WI002,WI003,WI004,WI005,WI006) VALUES ('%1',%2)"_s.arg(
                    xNumber, line));
    }
    // A null count reads as 0, and the sort by number puts AB12345601 first in the list.
    QStringList counts() { return column(u"SELECT ISNULL(WH008,0) FROM TAXWH ORDER BY WH001"_s); }
    QString savedDrives;
};

} // namespace

TEST_F(StagingProof, AListPrintsEachLineInItsFormatAndMode)
{
    addInvoice(u"AB12345601"_s);
    addInvoice(u"AB12345602"_s, 9, u"24549210"_s);
    auto form = proofForm<TfrmTAXPR82>();
    // A memo line is format, invoice number, mode. The counts start at 0 and 9, so one run covers
    // both the plain step to 1 and the wrap from 9 to 1.
    form->meTAXNO->setPlainText(u"1,AB12345601,1\n4,AB12345602,1"_s);
    form->DoPrintMemo();
    EXPECT_EQ(counts(), (QStringList { u"1"_s, u"1"_s }));
    // The last line printed in format 4: the proof and details on one page.
    ASSERT_EQ(form->FPrepared.pages.size(), 1u);
    EXPECT_EQ(form->frReport1.layout.fileName.section(u'/', -1), u"TAXPR82_4.FR3"_s);
    EXPECT_TRUE(form->chkPrinterDialog->isChecked());
    EXPECT_TRUE(form->edWH001->text().isEmpty());

    // A bad mode stops the list there; the lines before it are printed.
    form->meTAXNO->setPlainText(u"1,AB12345601,1\n1,AB12345602,x\n1,AB12345602,1"_s);
    form->DoPrintMemo();
    // The third line is valid and would have raised AB12345602 to 2, so its 1 shows that the run
    // never got that far.
    EXPECT_EQ(counts(), (QStringList { u"2"_s, u"1"_s }));
    EXPECT_TRUE(form->resultText().contains(u"'x' is not a valid integer value"_s));
}

TEST_F(StagingProof, TheA4FormPrintsEveryLineInItsOneFormat)
{
    addInvoice(u"AB12345601"_s);
    auto form = proofForm<TfrmTAXPR84>();
    EXPECT_EQ(form->PageControl1->currentWidget(), form->tsMemo);
    EXPECT_FALSE(form->cboReportType->isEnabled());
    // The 3 asks for another format, yet the layout used is TAXPR84_1.FR3.
    form->meTAXNO->setPlainText(u"3,AB12345601,2"_s);
    form->DoPrintMemo();
    EXPECT_EQ(counts(), QStringList { u"1"_s });
    EXPECT_EQ(form->frReport1.layout.fileName.section(u'/', -1), u"TAXPR84_1.FR3"_s);
}

TEST_F(StagingProof, ACallPrintsTheListFileAndCloses)
{
    addInvoice(u"AB12345601"_s);
    addInvoice(u"AB12345602"_s);
    const QString list = root.path() + u"/list.txt"_s;
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1,AB12345601,1\r\n1,AB12345602,2\r\n");
    file.close();
    // Clearing first drops whatever an earlier test left in the fields not set below.
    ClearCallWork(CallWork);
    CallWork->prId = u"TAXPR82"_s;
    CallWork->ownerPrId = u"COPPI01"_s;
    CallWork->action = u"PRINT"_s;
    CallWork->defaultValue = u"edFile="_s + list;
    auto form = proofForm<TfrmTAXPR82>();
    form->FormShow();
    // The CRLF ends become plain line breaks, and the last one leaves no empty third line.
    EXPECT_EQ(form->meTAXNO->toPlainText(), u"1,AB12345601,1\n1,AB12345602,2"_s);
    EXPECT_EQ(counts(), (QStringList { u"1"_s, u"1"_s }));
    EXPECT_TRUE(form->TimerClose->isActive());
}

TEST_F(StagingProof, TheExportWritesTheStagingTableAsText)
{
    addInvoice(u"AB12345601"_s);
    addInvoice(u"AB12345602"_s, 2, u"24549210"_s);
    auto form = proofForm<TfrmTAXPR82>();
    // Drive D: missing: the memo holds the lines, no file is written.
    form->btnExportCSVClick();
    // Eight lines: one M row and three D rows for each of the two invoices.
    EXPECT_EQ(form->meTAXNO->toPlainText().split(u'\n').size(), 8);
    const QString target = root.path() + u"/drives/D/EINV.CSV"_s;
    EXPECT_FALSE(QFile::exists(target));
    // With the drives root redirected, making this folder is what makes drive D: present.
    QDir().mkpath(root.path() + u"/drives/D"_s);
    // The result is dropped on purpose, so that the next call returns only the texts of the second
    // export.
    shownTexts();
    form->btnExportCSVClick();
    EXPECT_EQ(shownTexts(), QStringList { u"已匯到:D:\\EINV.CSV"_s });
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QByteArray expected;
    for (const QString &number : { u"AB12345601"_s, u"AB12345602"_s }) {
        const bool second = number.endsWith(u'2');
        // Seven tabs after the 11402 field are seven empty fields. Apart from the number, the
        // invoices differ only in buyer and count: empty and 0, then 24549210 and 2. Comparing
        // bytes checks the codepage and the CRLF ends too.
        expected += "M\t4\t1\t" + number.toLatin1() + "\t20250115\t093015\t1234\t04595257\t"
            + plat::codepage::toAnsi(u"一號商行"_s) + '\t' + (second ? "24549210" : "") + '\t'
            + (second ? "2" : "0") + "\t1000\t50\t1050\t11402\t" + QByteArray(5 + 2, '\t')
            + plat::codepage::toAnsi(u"預留欄位M1\t預留欄位M2\t預留欄位M3\t預留欄位M4\t預留欄位M5\t\r\n"_s);
        // Of the four tabs after a line, the first ends the amount and the other three are empty
        // fields.
        for (const QString &line : { u"蘋果汁\t2\t35\t70"_s, u"礦泉水\t1\t930\t930"_s, u"袋子\t1\t50\t50"_s })
            expected += "D\t" + plat::codepage::toAnsi(line) + "\t\t\t\t"
                + plat::codepage::toAnsi(u"預留欄位D1\tD2\tD3\tD4\tD5\t\r\n"_s);
    }
    EXPECT_EQ(bytes, expected);
}
