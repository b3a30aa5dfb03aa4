// The frames of the 4.1 storage uploads (F0401, F0501, F0701) through a small
// job of each that stages documents kept in the table DOCS (DOCNO, PERIOD,
// DOCDATE, MARK) from the values a test gives them.
#include "mig/MigFixture.h"

#include "mig/SlipInvoiceJob.h"
#include "upload/TAXZB03Job.h"
#include "upload/TAXZB04Job.h"
#include "upload/TAXZB05Job.h"

#include <map>

using namespace qntest;

namespace {

// What a test wants staged for one document: the header values in TAXWC column order and any
// number of line value lists in TAXWD order. Voids and cancellations leave the lines empty, and so
// does the exempt invoice.
struct StagedDoc {
    QVariantList header;
    QList<QVariantList> lines;
};

// Fills the frame's hooks with the smallest possible source. A row of DOCS decides whether a
// document is selected and under which key, while the entry of the same number in docs supplies
// the values staged for it. The members of Frame are reached through this-> because the base
// depends on the template parameter.
template<class Frame> class DocsJob : public Frame {
public:
    // xDates: the date condition the selection takes DOCDATE from.
    explicit DocsJob(TdmBase *xDm, const QString &xDates = u"sp01"_s) : Frame(xDm), FDates(xDates)
    {
        // Has to equal the MG002 value of the ADMMG row that SetUp inserts for user U1.
        this->PRID = u"TAXPB140"_s;
        this->Caption = Frame::Title();
        // The marking statement runs on the job's own batch connection, not on the fixture's
        // ADOConnection1.
        Mark.connection = &this->BatchConnect;
    }
    // Keyed by DOCNO. StageDocument reads it with at(), which throws for a number that is selected
    // from DOCS but has no entry here.
    std::map<QString, StagedDoc> docs;
    TADOQuery Mark;

    // The frame's own step runs first, then qryMain gets the selection over DOCS. The same FDates,
    // sp03 and sp04 conditions that a user fills in become the WHERE clause, so the tests exercise
    // them through real rows.
    void MakeMainSQL() override
    {
        Frame::MakeMainSQL();
        QString where;
        this->AddWhere(where, FDates, u"DOCDATE"_s, u" AND "_s);
        this->AddWhere(where, u"sp03"_s, u"DOCNO"_s);
        this->AddWhere(where, u"sp04"_s, u"DOCNO"_s, u" AND "_s);
        // With btnReload the MARK test is dropped and marked documents come back. A NULL in MARK
        // would fail MARK<>'Y' too, which is why addDoc writes 'N'. The descending order matters
        // to the failure test, which counts on AB00000003 being handled before AB00000001.
        this->PrepareSQL(&this->qryMain,
            u"SELECT * FROM DOCS WHERE 1=1 "_s
                + (this->OptionFlag(u"btnReload"_s) ? QString() : u" AND MARK<>'Y' "_s) + where
                + u" ORDER BY DOCNO DESC"_s);
        // Prepared here once; MarkSources binds DOCNO for each document.
        this->PrepareSQL(&Mark, u"UPDATE DOCS SET MARK='Y' WHERE DOCNO=:DOCNO"_s);
    }

protected:
    // Reads the key from the row qryMain stands on, so it is only meaningful while a document is
    // current. StageDocument uses the same values to delete old staging.
    void CurrentKey(QString &xWC001, QString &xWC003) override
    {
        xWC001 = MigBatchJob::Str(this->qryMain, u"DOCNO"_s);
        xWC003 = MigBatchJob::Str(this->qryMain, u"PERIOD"_s);
    }
    bool StageDocument() override
    {
        QString number, period;
        CurrentKey(number, period);
        // Deleting by number, message type and period before inserting keeps one staged copy when
        // a document is taken again. The reload test checks this with a count of 1 in TAXWC.
        this->DeleteStaged(number, this->MessageType(), period);
        const StagedDoc &doc = docs.at(number);
        // A copy, so the batch number below does not get into the test's own values.
        QVariantList header = doc.header;
        // Ties the row to this run: DoGeneXML later finds the documents of a batch by this number.
        // The value is set here because a test cannot give it in advance.
        header[WC(67)] = this->FBatchNo;
        this->InsertHeader(header);
        for (const QVariantList &line : doc.lines)
            this->InsertLine(line);
        // Staging never declines a document by its return value; the refusals in these tests come
        // from the conditions, the schema, a failing statement or the output folder.
        return true;
    }
    void MarkSources() override
    {
        // Marks just the document qryMain stands on, so a failure at a later document leaves the
        // earlier marks in place.
        this->RunSQL(&Mark, QVariantList { this->qryMain.fieldByName(u"DOCNO"_s).asString() }, 0, true);
    }

private:
    // Name of the condition applied to DOCDATE: sp01 for F0401 and F0701, rgTG260 for F0501.
    QString FDates;
};

using F0401Job = DocsJob<TAXZB03Job<>>;
using F0501Job = DocsJob<TAXZB05Job<>>;
using F0701Job = DocsJob<TAXZB04Job<>>;

// The values common to the three message types. It starts from the empty TAXWC row so that columns
// a test does not set still have a place, and WC(n) gives the list position of column n.
QVariantList header(const QString &xType, const QString &xNumber)
{
    QVariantList v = EmptyTaxwcValues();
    v[WC(1)] = xNumber;
    v[WC(2)] = xType;
    // Must agree with the PERIOD that addDoc writes. The old staging is deleted by the period from
    // DOCS but inserted with this one, so a difference would leave the earlier copy behind on a
    // reload.
    v[WC(3)] = u"202501"_s;
    v[WC(4)] = u"20250105"_s;
    v[WC(5)] = u"0000000000"_s;
    v[WC(6)] = u"12345675"_s;
    v[WC(8)] = u"1"_s;
    v[WC(90)] = u"1"_s;
    return v;
}

// A void or cancellation of an invoice, dated.
QVariantList voidHeader(const QString &xType, const QString &xNumber)
{
    QVariantList v = header(xType, xNumber);
    v[WC(39)] = u"20250110"_s;
    v[WC(40)] = u"09:00:00"_s;
    // For F0701 this column goes out as the VoidReason element, as the golden file test checks.
    v[WC(44)] = u"開立錯誤"_s;
    return v;
}

// Builds a TAXWD row that belongs to the given header. The amount is worked out from quantity and
// price, so a caller has to choose them to add up to the sales amount of its invoice.
QVariantList line(const QVariantList &xHeader, const QString &xSeq, const QString &xName, double xQty,
    double xPrice, const QString &xUnit)
{
    QVariantList v = EmptyTaxwdValues();
    // Number, type and period are the key shared by TAXWC and TAXWD; copying them keeps the line
    // attached to its header.
    for (int c : { 1, 2, 3 })
        v[WD(c)] = xHeader[WC(c)];
    v[WD(4)] = xSeq;
    v[WD(7)] = xName;
    v[WD(8)] = xQty;
    v[WD(9)] = xPrice;
    // For example 2 x 30 = 60 and 4 x 10 = 40, which together make the 100 of the taxable invoice.
    v[WD(10)] = xQty * xPrice;
    v[WD(12)] = xUnit;
    v[WD(90)] = u"1"_s;
    return v;
}

// An invoice of the tax type with its amounts: sales, exempt, zero rate, tax, total.
QVariantList invoice(const QString &xNumber, const QString &xTaxType, double xSales, double xFree,
    double xZero, double xTax, double xTotal)
{
    QVariantList v = header(u"F0401"_s, xNumber);
    v[WC(7)] = xTaxType;
    v[WC(14)] = u"Y"_s;
    v[WC(16)] = u"甲乙商行"_s;
    v[WC(17)] = u"台北市大安區1號"_s;
    v[WC(22)] = u"消費者"_s;
    v[WC(30)] = u"07"_s;
    v[WC(31)] = u"0"_s;
    // Only tax type 1 carries a rate: 100 x 0.05 gives the tax of 5 passed for AB00000001. Types 2
    // and 3 get 0.
    v[WC(32)] = xTaxType == u"1"_s ? 0.05 : 0.0;
    v[WC(37)] = u"0101"_s;
    v[WC(58)] = u"10:20:30"_s;
    // The amounts are stored as given, without a check that they agree, so a test can pass a wrong
    // one such as the sales amount of -1.
    v[WC(60)] = xSales;
    v[WC(61)] = xFree;
    v[WC(62)] = xZero;
    v[WC(63)] = xTax;
    v[WC(64)] = xTotal;
    return v;
}

// Adds the DOCS table and the ADMMG row to the MIG database, and gives the tests one way to fill
// DOCS, run a job and read the marks back.
class StorageUploads : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        dm->ADOConnection1.execute(
            u"CREATE TABLE DOCS (DOCNO NVARCHAR(10), PERIOD NVARCHAR(6), DOCDATE NVARCHAR(8), MARK "
            u"NVARCHAR(1), "
            u"COMPANY NVARCHAR(10), MODIFIER NVARCHAR(10), MODI_DATE NVARCHAR(8), FLAG INT)"_s);
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES "
            u"('U1','TAXPB140','Y','Y','Y','Y','Y','Y','Y','N')"_s);
    }
    // The new row is unmarked, so a normal run selects it. The default date lies inside the
    // January range that the tests use.
    void addDoc(const QString &xNumber, const QString &xDate = u"20250105"_s)
    {
        dm->ADOConnection1.execute(u"INSERT INTO DOCS (DOCNO,PERIOD,DOCDATE,MARK,FLAG) VALUES ('"_s + xNumber
            + u"','202501','"_s + xDate + u"','N',1)"_s);
    }
    // Entries have the form "number|mark" in ascending order, whatever order the job went through
    // the documents.
    QStringList marks() { return column(u"SELECT DOCNO,MARK FROM DOCS ORDER BY DOCNO"_s); }

    // The job of the frame with its documents, run with the options.
    template<class J>
    std::unique_ptr<J> runDocs(
        const QString &xDates, const std::map<QString, StagedDoc> &xDocs, const QString &xOptions)
    {
        // The documents are handed over before Execute, and the options are set after Prepare. The
        // result of Execute is not checked here, since many callers expect a refusal; they read
        // the returned job's text and counters instead. The output folder is the value of outDir
        // at the time of the call, which lets a test redirect it.
        auto j = std::make_unique<J>(dm.get(), xDates);
        j->docs = xDocs;
        EXPECT_TRUE(j->Prepare()) << texts().join(u'|').toStdString();
        j->Options = JobOptions::parse(u"edPathXML="_s + outDir + u"||"_s + xOptions);
        j->Execute();
        return j;
    }

    std::map<QString, StagedDoc> f0401Docs()
    {
        std::map<QString, StagedDoc> docs;
        // Taxable, two lines, neither customs clearance nor group mark.
        QVariantList taxable = invoice(u"AB00000001"_s, u"1"_s, 100, 0, 0, 5, 105);
        // The lines add up to 60 + 40 = 100, and with the tax of 5 to the total of 105. The angle
        // brackets in the second name have to be escaped in the XML.
        docs[u"AB00000001"_s] = { taxable,
            { line(taxable, u"001"_s, u"咖啡豆"_s, 2, 30, u"包"_s),
                line(taxable, u"002"_s, u"濾紙 <大>"_s, 4, 10, u"盒"_s) } };
        // Zero rate in a foreign currency, with customs clearance and group mark.
        QVariantList zero = invoice(u"AB00000002"_s, u"2"_s, 0, 0, 3000, 0, 3000);
        zero[WC(33)] = 0.0;
        // 100 in the foreign currency at a rate of 30 gives the 3000 of the zero rate amount and
        // of the single line.
        zero[WC(34)] = 100.0;
        zero[WC(35)] = 30.0;
        zero[WC(36)] = u"USD"_s;
        zero[WC(91)] = u"1"_s;
        // This column is written as GroupMark. The asterisk passes the schema, while the 'A' that
        // a later step of the golden file test puts into another document does not.
        zero[WC(66)] = u"*"_s;
        docs[u"AB00000002"_s] = { zero, { line(zero, u"001"_s, u"機台"_s, 1, 3000, u"台"_s) } };
        // Exempt without lines, its sales amount below zero: refused by the schema.
        docs[u"AB00000003"_s] = { invoice(u"AB00000003"_s, u"3"_s, -1, 50, 0, 0, 50), {} };
        return docs;
    }
};

} // namespace

TEST_F(StorageUploads, F0401StagesMarksAndWritesTheGoldenFiles)
{
    // The batch number is made of the time and the user, so the clock must stand still for
    // 20250201080000_U1 to be predictable.
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 2, 1), QTime(8, 0, 0)));
    for (const QString &number : { u"AB00000001"_s, u"AB00000002"_s, u"AB00000003"_s })
        addDoc(number);
    auto first = runDocs<F0401Job>(u"sp01"_s, f0401Docs(), u"sp01=2025/01/01,2025/01/31"_s);
    const QString result = first->resultText();
    // File names consist of type, number and period. The list is ascending although the job works
    // in descending order.
    const QStringList names { u"F0401-AB00000001-202501.XML"_s, u"F0401-AB00000002-202501.XML"_s };
    EXPECT_EQ(files(outDir), names) << result.toStdString();
    for (const QString &name : names)
        expectGolden(outDir + u'/' + name);
    EXPECT_TRUE(result.contains(u"批次號:20250201080000_U1"_s)) << result.toStdString();
    // A negative amount is reported, and the file the schema refuses is not placed.
    EXPECT_TRUE(result.contains(u"F0401-AB00000003-202501 SalesAmount 不可小於0"_s)) << result.toStdString();
    EXPECT_TRUE(result.contains(u"XML檔不符格式,號碼:AB00000003 欄位:"_s)) << result.toStdString();
    // Each document is committed by itself, so the refused AB00000003 costs one rollback and does
    // not undo the other two.
    EXPECT_EQ(first->FCommits, 2);
    // The refused document is counted as failed in the run's summary.
    EXPECT_EQ(first->FRollBacks, 1);
    EXPECT_TRUE(result.contains(u"成功(Commits): 2 筆, 失敗(RollBacks): 1 筆"_s)) << result.toStdString();
    EXPECT_EQ(marks(), (QStringList { u"AB00000001|Y"_s, u"AB00000002|Y"_s, u"AB00000003|N"_s }));

    // Marked documents are taken again only when asked; their staging is replaced.
    QDir(outDir).removeRecursively();
    run<F0401Job>(u"sp01=2025/01/01,2025/01/31"_s);
    EXPECT_TRUE(files(outDir).isEmpty());
    // No date range is given: with btnReload a document number is enough. The file comes back
    // although AB00000002 is already marked.
    auto reload = runDocs<F0401Job>(u"sp01"_s, f0401Docs(), u"btnReload=Y||sp03=AB00000002"_s);
    EXPECT_EQ(files(outDir), QStringList { names[1] }) << reload->resultText().toStdString();
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWC WHERE WC001='AB00000002'"_s), QStringList { u"1"_s });

    // The staged batch is written again from the staging alone; a run in the same
    // second by the same user took the same batch number, its invoice included.
    QDir(outDir).removeRecursively();
    // This job has no docs at all, so whatever it writes can only come from TAXWC and TAXWD.
    auto again = job<F0401Job>(QString());
    EXPECT_TRUE(again->DoGeneXML(u"20250201080000_U1"_s));
    EXPECT_EQ(files(outDir), names);
    expectGolden(outDir + u'/' + names[0]);

    // A staged document that no longer validates is not written; the others are, and the
    // regeneration says it failed.
    QDir(outDir).removeRecursively();
    // Changes the staged row behind the job's back. Validation happens again when the files are
    // regenerated, so only AB00000002 is written and DoGeneXML returns false.
    dm->ADOConnection1.execute(u"UPDATE TAXWC SET WC066='A' WHERE WC001='AB00000001'"_s);
    auto invalid = job<F0401Job>(QString());
    EXPECT_FALSE(invalid->DoGeneXML(u"20250201080000_U1"_s));
    EXPECT_EQ(files(outDir), QStringList { names[1] });
    EXPECT_TRUE(invalid->resultText().contains(u"XML檔不符格式,號碼:AB00000001 欄位:GroupMark"_s))
        << invalid->resultText().toStdString();
}

TEST_F(StorageUploads, ConditionsOfTheThreeFramesChooseOrRefuse)
{
    for (const QString &number : { u"AB00000001"_s, u"AB00000002"_s })
        addDoc(number);
    std::map<QString, StagedDoc> voids;
    for (const QString &number : { u"AB00000001"_s, u"AB00000002"_s })
        voids[number] = { voidHeader(u"F0501"_s, number), {} };
    std::map<QString, StagedDoc> cancels;
    for (const QString &number : { u"AB00000001"_s, u"AB00000002"_s })
        cancels[number] = { voidHeader(u"F0701"_s, number), {} };
    // The three job types differ, so each run is wrapped in a function returning the common base
    // MigBatchJob; the table of cases can then pick a frame by name. f0401Docs holds a third
    // document, but it has no row in DOCS here and is not selected.
    const std::map<QString, std::function<std::unique_ptr<MigBatchJob>(const QString &)>> frames {
        { u"F0401"_s, [&](const QString &o) { return runDocs<F0401Job>(u"sp01"_s, f0401Docs(), o); } },
        { u"F0501"_s, [&](const QString &o) { return runDocs<F0501Job>(u"rgTG260"_s, voids, o); } },
        { u"F0701"_s, [&](const QString &o) { return runDocs<F0701Job>(u"sp01"_s, cancels, o); } },
    };
    const QString january = u"2025/01/01,2025/01/31"_s;
    // Each case gives the expected number of files and, for a refused run, a part of its message.
    // An empty refusal means that the message is not checked.
    const struct {
        QString frame, options;
        int files;
        QString refusal;
    } cases[] = {
        // The date range is required unless documents are taken again (its own message).
        { u"F0401"_s, QString(), 0, u"XXX 選擇發票日期 不可空白"_s },
        { u"F0401"_s, u"sp01="_s + january, 2, {} },
        { u"F0401"_s, u"btnReload=Y||sp03=AB00000001"_s, 1, {} },
        { u"F0401"_s, u"btnReload=Y"_s, 0, u"發票日期或發票號碼不可全都空白, 須擇一輸入!!"_s },
        { u"F0401"_s, u"btnReload=Y||sp04=AB00000001,"_s, 0, u"選擇發票號碼 範圍不可起有資料,迄空白."_s },
        { u"F0401"_s, u"btnReload=Y||sp04=AB00000001,AB00000002"_s, 2, {} },
        { u"F0501"_s, u"sp03=AB00000001"_s, 0, u"XXX 選擇發票作廢日期 不可空白"_s },
        { u"F0501"_s, u"rgTG260="_s + january, 2, {} },
        { u"F0501"_s, u"btnReload=Y||sp03=AB00000002"_s, 1, {} },
        { u"F0501"_s, u"btnReload=Y"_s, 0, u"發票作廢日期或發票號碼不可全都空白, 須擇一輸入!!"_s },
        // The cancellations check no dates of their own: the invoice dates are required by their condition.
        { u"F0701"_s, u"sp01="_s + january, 2, {} },
        { u"F0701"_s, u"btnReload=Y||sp03=AB00000001"_s, 0, u"選擇發票日期"_s },
        { u"F0701"_s, u"sp01="_s + january + u"||edReason= "_s, 0, u"註銷原因 不可空白"_s },
    };
    for (const auto &c : cases) {
        // Without chkUPDATE the documents stay unmarked, so every case starts with both of them
        // selectable. The check of the marks after the loop confirms it.
        auto job = frames.at(c.frame)(c.options + u"||chkUPDATE=N"_s);
        const QString result = job->resultText();
        EXPECT_EQ(files(outDir).size(), c.files)
            << c.frame.toStdString() << " " << c.options.toStdString() << "\n"
            << result.toStdString();
        // A refusal has to come before any staging, hence the empty TAXWC.
        if (!c.refusal.isEmpty()) {
            EXPECT_TRUE(result.contains(c.refusal)) << result.toStdString();
            EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWC"_s), QStringList { u"0"_s });
        }
        // Files and staged headers would otherwise be counted in the next case.
        QDir(outDir).removeRecursively();
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
    }
    EXPECT_EQ(marks(), (QStringList { u"AB00000001|N"_s, u"AB00000002|N"_s }));
}

TEST_F(StorageUploads, AFailureLeavesItsDocumentUnmarkedWithoutAFile)
{
    for (const QString &number : { u"AB00000001"_s, u"AB00000002"_s, u"AB00000003"_s })
        addDoc(number);
    // Documents go in descending order: the file of AB00000003 does not validate (its
    // document is refused, the run goes on), AB00000002 is sent, and a failing
    // statement at AB00000001 ends the run.
    rawSql("CREATE TRIGGER BLOCK1 BEFORE INSERT ON TAXWD WHEN NEW.WD001='AB00000001' "
           "BEGIN SELECT RAISE(ABORT,'locked'); END");
    // The trigger fires on the line insert, when the header of AB00000001 is already in TAXWC, so
    // the run fails in the middle of a document.
    auto job = runDocs<F0401Job>(u"sp01"_s, f0401Docs(), u"sp01=2025/01/01,2025/01/31"_s);
    EXPECT_TRUE(job->resultText().contains(u"locked"_s)) << job->resultText().toStdString();
    EXPECT_TRUE(job->resultText().contains(u"XML檔不符格式,號碼:AB00000003"_s))
        << job->resultText().toStdString();
    EXPECT_EQ(files(outDir), QStringList { u"F0401-AB00000002-202501.XML"_s });
    // The temporary folder must be empty as well: neither the refused document nor the failed one
    // leaves a file behind there.
    EXPECT_TRUE(files(MigTempFolder(outDir)).isEmpty());
    EXPECT_EQ(marks(), (QStringList { u"AB00000001|N"_s, u"AB00000002|Y"_s, u"AB00000003|N"_s }));
    // The header of AB00000001 was inserted before its line failed; its absence shows that it was
    // rolled back with the line.
    EXPECT_EQ(column(u"SELECT DISTINCT WC001 FROM TAXWC"_s), QStringList { u"AB00000002"_s });

    // A folder that cannot be written: nothing staged, marked or placed.
    rawSql("DROP TRIGGER BLOCK1");
    // A plain file takes the place of a parent folder, so the path below it cannot be created.
    QFile blocker(root.path() + u"/blocker"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    outDir = root.path() + u"/blocker/SRC"_s;
    // AB00000002 is marked by now, so this run selects only the other two. The Y and the staged
    // row found for it afterwards are left from the first run.
    job = runDocs<F0401Job>(u"sp01"_s, f0401Docs(), u"sp01=2025/01/01,2025/01/31"_s);
    EXPECT_TRUE(job->resultText().contains(u"XXX-無法儲存XML檔"_s)) << job->resultText().toStdString();
    EXPECT_EQ(marks(), (QStringList { u"AB00000001|N"_s, u"AB00000002|Y"_s, u"AB00000003|N"_s }));
    EXPECT_EQ(column(u"SELECT DISTINCT WC001 FROM TAXWC"_s), QStringList { u"AB00000002"_s });
}

TEST_F(StorageUploads, VoidAndCancellationGoldenFiles)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 2, 1), QTime(8, 0, 0)));
    addDoc(u"AB00000001"_s);
    addDoc(u"AB00000002"_s);
    std::map<QString, StagedDoc> docs;
    for (const QString &number : { u"AB00000001"_s, u"AB00000002"_s }) {
        QVariantList v = header(u"F0501"_s, number);
        v[WC(39)] = u"20250110"_s;
        v[WC(40)] = u"09:00:00"_s;
        v[WC(44)] = u"開立錯誤"_s;
        docs[number] = { v, {} };
    }
    // The range is applied to DOCDATE, 20250105, and not to the void date 20250110 in the header.
    auto voids = runDocs<F0501Job>(u"rgTG260"_s, docs, u"rgTG260=2025/01/01,2025/01/31"_s);
    EXPECT_EQ(
        files(outDir), (QStringList { u"F0501-AB00000001-202501.XML"_s, u"F0501-AB00000002-202501.XML"_s }))
        << voids->resultText().toStdString();
    expectGolden(outDir + u"/F0501-AB00000001-202501.XML"_s);
    QDir(outDir).removeRecursively();
    // The cancellations select the same two rows, which the voids have just marked.
    dm->ADOConnection1.execute(u"UPDATE DOCS SET MARK='N'"_s);

    // A reason of blanks goes up as the usual one; leading blanks of a reason stay.
    docs.clear();
    for (const auto &[number, reason] :
        { std::pair { u"AB00000001"_s, u"   "_s }, std::pair { u"AB00000002"_s, u" 退貨"_s } }) {
        QVariantList v = header(u"F0701"_s, number);
        v[WC(39)] = u"20250110"_s;
        v[WC(40)] = u"09:00:00"_s;
        v[WC(44)] = reason;
        docs[number] = { v, {} };
    }
    auto cancels = runDocs<F0701Job>(u"sp01"_s, docs, u"sp01=2025/01/01,2025/01/31"_s);
    EXPECT_EQ(
        files(outDir), (QStringList { u"F0701-AB00000001-202501.XML"_s, u"F0701-AB00000002-202501.XML"_s }))
        << cancels->resultText().toStdString();
    expectGolden(outDir + u"/F0701-AB00000001-202501.XML"_s);
    // Looks at the raw bytes, so a trimmed leading blank would be noticed.
    EXPECT_TRUE(bytes(outDir + u"/F0701-AB00000002-202501.XML"_s).contains("<VoidReason> 退貨</VoidReason>"));
}

TEST_F(StorageUploads, OutputFoldersLieInTheTurnkeyTree)
{
    // Prepares the job and returns the default of its output folder. The setting in force at that
    // moment counts, so each job is made after the change of _TURNKEY_PATH it is meant to see.
    const auto folder = [this](auto job) {
        EXPECT_TRUE(job->Prepare());
        return job->Condition(u"edPathXML"_s)->defaultValue;
    };
    EXPECT_EQ(
        folder(std::make_unique<F0401Job>(dm.get())), u"D:\\EINVTurnkey\\UpCast\\B2SSTORAGE\\F0401\\SRC"_s);
    // The path ends in a backslash, and the expected folders show that no second one is added
    // before UpCast.
    dm->DoSetCMSKB(u"_TURNKEY_PATH"_s, u"\\\\NAS\\Turnkey\\"_s, u"C"_s, QString());
    EXPECT_EQ(
        folder(std::make_unique<F0501Job>(dm.get())), u"\\\\NAS\\Turnkey\\UpCast\\B2SSTORAGE\\F0501\\SRC"_s);
    EXPECT_EQ(
        folder(std::make_unique<F0701Job>(dm.get())), u"\\\\NAS\\Turnkey\\UpCast\\B2SSTORAGE\\F0701\\SRC"_s);
}

// Over the sales-slip frame the slip types stay and every condition is declared once;
// the cancellations keep no date check of the frame.
TEST_F(StorageUploads, FramesStandOverTheSlipFrame)
{
    // Puts the cancellation frame over SlipInvoiceJob instead of its default base; dates() lets
    // the test read FDateRange.
    struct SlipF0701 : TAXZB04Job<SlipInvoiceJob> {
        explicit SlipF0701(TdmBase *xDm) : TAXZB04Job(xDm) { }
        QString dates() const { return FDateRange; }
    };
    struct SlipF0401 : TAXZB03Job<SlipInvoiceJob> {
        explicit SlipF0401(TdmBase *xDm) : TAXZB03Job(xDm) { }
    };
    SlipF0701 cancels(dm.get());
    QStringList names;
    for (const JobCondition &c : cancels.Conditions())
        names << c.name;
    // Compares the whole list with its order, so a condition declared by both frames would show up
    // as a duplicate.
    EXPECT_EQ(names,
        (QStringList { u"edPathXML"_s, u"btnReload"_s, u"chkUPDATE"_s, u"sp01"_s, u"sp02"_s, u"sp03"_s,
            u"sp04"_s, u"edReason"_s, u"chkTG259"_s }));
    // The invoice dates are demanded by the condition itself, while the empty FDateRange means
    // that the frame adds no date check of its own.
    EXPECT_TRUE(cancels.Condition(u"sp01"_s)->required);
    EXPECT_TRUE(cancels.dates().isEmpty());
    SlipF0401 issue(dm.get());
    // Type and folder are joined to compare both at once; the folder is relative, without the
    // Turnkey root.
    EXPECT_EQ(issue.MessageType() + issue.TurnkeyFolder(), u"F0401UpCast\\B2SSTORAGE\\F0401\\SRC"_s);
    EXPECT_EQ(issue.Conditions().size(), 10);
}

// Without an output folder nothing is staged or marked.
TEST_F(StorageUploads, AnEmptyOutputFolderRefusesTheRun)
{
    addDoc(u"AB00000001"_s);
    // Built by hand because runDocs puts outDir in front of the options.
    auto job = std::make_unique<F0401Job>(dm.get());
    job->docs = f0401Docs();
    ASSERT_TRUE(job->Prepare());
    // A path of one blank counts as empty. The date range is valid, so the folder is the only
    // reason to refuse.
    job->Options = JobOptions::parse(u"edPathXML= ||sp01=2025/01/01,2025/01/31"_s);
    EXPECT_FALSE(job->Execute());
    EXPECT_TRUE(job->resultText().contains(u"XXX 匯出XML路徑 不可空白"_s)) << job->resultText().toStdString();
    EXPECT_EQ(marks(), QStringList { u"AB00000001|N"_s });
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWC"_s), QStringList { u"0"_s });
}
