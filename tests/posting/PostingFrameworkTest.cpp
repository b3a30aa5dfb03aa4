// The posting run, its factory and the custom slots through the posting kit.
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "posting/framework/Confirm_MT.h"
#include "posting/framework/updBASE.h"
#include "posting/kit/PostingKit.h"
#include "posting/sales/InvoiceNumbers.h"
#include "support/SmallFileSystem.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Runs whole confirmations against a small set of tables and compares four results: the verdict,
// the text handed back, the statuses left in the rows and, in some cases, the log. A typical case
// stocks a document, registers a test engine under kFrameworkCode whose hooks refuse, fail or
// raise at one point of the run, and then calls the factory through confirm, confirmBatch or call.
// Faults that must come from the database itself are triggers, which have to be dropped before the
// next case of the same test. Other cases drive TbaseTxnDM directly, in the order setOption,
// setDataModule, ExtractOption, LoadSystemValues. The rest check the factory's codes, the engines'
// guide and the two custom slots TXNMODI001 and TXNMODI002.
const QString kFrameworkCode = u"TXNMODI005"_s;

// Each number is right-aligned to three places with blanks, so summary(2, 1, 1) reads "共  2筆;成功
// 1筆;失敗  1筆;". The closing carriage return of the run's text is left out, and callers add it when
// they compare.
QString summary(int body, int commits, int rollbacks)
{
    return u"確認或取消確認資料單身共%1筆;成功%2筆;失敗%3筆;"_s.arg(body, 3)
        .arg(commits, 3)
        .arg(rollbacks, 3);
}

// An updater that adds 1 to TB017 of a line, on the run connection, and
// declines line 0002 with an alert line.
class TUpdateCount : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    bool update(const QString &xKey)
    {
        // StartMsg comes before the statement so that the table and the line's key are already
        // noted if the statement raises.
        StartMsg(u"STKTB"_s, xKey);
        // "$$" stands for the company database and is replaced by TransSqlCommand below, so the
        // text cannot be executed before that call.
        Query2.setSQL(
            u"UPDATE $$STKTB SET TB017=TB017+1 WHERE TB001='TA' AND TB002='0001' AND TB003=:TB003"_s);
        TransSqlCommand(Query2);
        Query2.paramByName(u"TB003"_s).setAsString(xKey);
        Query2.execSQL();
        if (xKey == u"0002") {
            Msg[0] = u"refused"_s;
            AlertLine(u"STKTB"_s, 7, u"refused"_s);
            return false;
        }
        // A posted line leaves no message behind, so the text of an earlier refusal cannot be
        // taken for this line's.
        Msg[0].clear();
        return true;
    }
};

// Shared fixture: stockDocument writes a document in a known state, and lineStates reads its lines
// back as one short string that a case can compare at a glance.
class PostingFrameworkTest : public PostingKit {
protected:
    // STKTA and STKTB hold the stock document used nearly throughout. STKTG and STKTH are needed
    // by the TXNMODI002 case alone.
    QStringList erpTables() const override { return { u"STKTA"_s, u"STKTB"_s, u"STKTG"_s, u"STKTH"_s }; }
    void SetUp() override
    {
        PostingKit::SetUp();
        // An engine reads MA011 back as the system value SYS011. The month 202403 is that of the
        // kit's usual confirm date, 20240305.
        setCMSMA({ { u"MA011"_s, u"202403"_s } });
    }
    // Document TA-0001 (FLAG 1) with the given number of lines at FLAG 1.
    void stockDocument(int lines, const QString &status = u"N"_s, const QString &code = u"0001"_s)
    {
        // Master and lines get the same status, so the document starts out consistent. With lines
        // = 0 the loop below writes nothing and only the master exists.
        rows(u"STKTA"_s, u"TA001,TA002,TA006,FLAG"_s, { { u"TA"_s, code, status, 1 } });
        for (int i = 1; i <= lines; ++i)
            rows(u"STKTB"_s, u"TB001,TB002,TB003,TB017,TB018,FLAG"_s,
                { { u"TA"_s, code, u"%1"_s.arg(i, 4, 10, QChar(u'0')), 0, status, 1 } });
    }
    QString lineStates(const QString &code = u"0001"_s)
    {
        QStringList states;
        for (const QVariantList &row :
            dm->ADOConnection1
                .select(u"SELECT TB018 FROM STKTB WHERE TB002='"_s + code + u"' ORDER BY TB003"_s)
                .rows)
            states << row.value(0).toString();
        return states.join(QString());
    }
};

// ----- the counting matrix of one run

struct RunCase {
    // One row of the matrix: what goes wrong in the run, then what the run must answer and leave
    // in the tables. The name appears in the trace of a failed expectation.
    const char *name;
    int lines;
    // Called after the document is stocked and before the run, to set a fault in the database. It
    // is empty where the hooks alone cause the failure.
    std::function<void()> fault;
    EngineHooks hooks;
    bool verdict;
    QString summary;
    QString master; // TA006 after the run
    QString lineStatus; // TB018 of the lines after the run
    bool afterMaster; // AfterMasterDone ran
};

// Answers true for the other lines and false for xLine, so exactly one line is refused before its
// transaction starts. xLine is captured by value because the hook is called long after this
// function has returned.
EngineHooks refuseLine(const QString &xLine)
{
    EngineHooks h;
    h.beforeLine
        = [xLine](TbaseTxnDM &e) { return e.QrySourceD.fieldByName(u"TB003"_s).asString() != xLine; };
    return h;
}

// The hook is asked after several steps of a line. It answers false only when both the step is "1"
// and the line is xLine, so the other steps and lines go through as usual.
EngineHooks failStep1(const QString &xLine)
{
    EngineHooks h;
    h.afterCommit = [xLine](TbaseTxnDM &e, const QString &step) {
        return !(step == u"1" && e.QrySourceD.fieldByName(u"TB003"_s).asString() == xLine);
    };
    return h;
}

// This hook works for the document as a whole, not for a line. Its failure therefore undoes both
// lines at once, and the matrix expects one rollback with no line counted.
EngineHooks failMasterStep()
{
    EngineHooks h;
    h.updateOtherTables2 = [](TbaseTxnDM &) { return false; };
    return h;
}

// Takes FLAG from 1 to 2 after the run has read the master but before it locks it. The lock still
// looks for the 1 the caller passed, finds no row, and the run ends with nothing counted.
EngineHooks raiseFlagBeforeLock()
{
    EngineHooks h;
    h.checkPay = [](TbaseTxnDM &e) {
        e.Query1.setSQL(u"UPDATE $$STKTA SET FLAG=FLAG+1"_s);
        e.TransSqlCommand(e.Query1);
        e.Query1.execSQL();
    };
    return h;
}

TEST_F(PostingFrameworkTest, CountingMatrix)
{
    const QList<RunCase> cases {
        { "no lines", 0, {}, {}, true, summary(0, 1, 0), u"Y"_s, QString(), true },
        { "two lines", 2, {}, {}, true, summary(2, 2, 0), u"Y"_s, u"YY"_s, true },
        { "a line refused before its transaction", 2, {}, refuseLine(u"0001"_s), false, summary(2, 1, 1),
            u"U"_s, u"NY"_s, false },
        { "hook 1 answers false", 2, {}, failStep1(u"0002"_s), false, summary(2, 1, 1), u"U"_s, u"YN"_s,
            false },
        // Nothing of the run was written: the master is back as it was.
        { "master-level step fails", 2, {}, failMasterStep(), false, summary(0, 0, 1), u"N"_s, u"NN"_s,
            false },
        { "a line's status affects no row", 2, [this] { affectNoRows(u"STKTB"_s, u"OLD.TB003='0002'"_s); },
            {}, false, summary(2, 1, 1), u"U"_s, u"YN"_s, false },
        // A failed master status counts nothing; the verdict reads it; AfterMasterDone still runs.
        { "master status fails", 1, [this] { failWrites(u"STKTA"_s, u"UPDATE"_s, u"NEW.TA006='Y'"_s); }, {},
            false, summary(1, 1, 0), u"U"_s, u"Y"_s, true },
        { "FLAG changed behind the caller", 1, {}, raiseFlagBeforeLock(), false, summary(0, 0, 0), u"N"_s,
            u"N"_s, false },
    };
    for (const RunCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one database, and the previous case left its document behind with other
        // statuses and FLAG values.
        dm->ADOConnection1.execute(u"DELETE FROM STKTA"_s);
        dm->ADOConnection1.execute(u"DELETE FROM STKTB"_s);
        stockDocument(c.lines);
        // The kit's trigger count is remembered so that the end of the loop can tell whether this
        // case's fault created one.
        const int before = triggers;
        if (c.fault)
            c.fault();
        // The hook below writes to this flag through a reference, so it is declared ahead of the
        // engine and outlives the run.
        bool afterMaster = false;
        // The cases are const, so the hooks are copied before afterMasterDone is added. A case
        // that sets afterMasterDone itself would lose it here.
        EngineHooks hooks = c.hooks;
        hooks.afterMasterDone = [&afterMaster](TbaseTxnDM &) { afterMaster = true; };
        ScopedTestEngine engine(kFrameworkCode, stockTableMap(), hooks);
        // The last argument is the FLAG the caller read the document with. stockDocument writes 1,
        // so this run passes the check for changes made by others.
        const ConfirmOutcome out = confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 1);
        EXPECT_EQ(out.verdict, c.verdict);
        // Only the end of the text is compared, because lines explaining failures come before the
        // summary. AFailedLineSaysWhy checks those.
        EXPECT_TRUE(out.errMsg.endsWith(c.summary + u'\r')) << out.errMsg.toStdString();
        EXPECT_EQ(value(u"SELECT TA006 FROM STKTA"_s), c.master);
        EXPECT_EQ(lineStates(), c.lineStatus);
        EXPECT_EQ(afterMaster, c.afterMaster);
        // Failures are reported through the returned text alone. A message box here would mean
        // that the run had talked to the user directly.
        EXPECT_TRUE(out.boxes.isEmpty()) << out.boxes.join(u'|').toStdString();
        // The trigger's name carries the latest count, so only the newest one is dropped. A case's
        // fault may therefore create one trigger at most, or the older one would disturb the cases
        // after it.
        if (triggers != before)
            rawSql(u"DROP TRIGGER KIT_FAULT%1"_s.arg(triggers));
    }
}

// Each failed line adds a line naming its document, its line and why, before
// the summary of the run's text and in the program log, in the installation's
// language.
TEST_F(PostingFrameworkTest, AFailedLineSaysWhy)
{
    const struct Case {
        const char *name;
        std::function<void()> fault;
        EngineHooks hooks;
        int language;
        QString line;
    } cases[] = {
        { "refused before its transaction", {}, refuseLine(u"0002"_s), 1,
            u"單據 TA-0001 第 0002 行失敗: 單身處理前檢查未通過"_s },
        { "a step answers false", {}, failStep1(u"0002"_s), 1,
            u"單據 TA-0001 第 0002 行失敗: 確認段: Update detail failed !"_s },
        { "its status cannot be written",
            [this] { failWrites(u"STKTB"_s, u"UPDATE"_s, u"OLD.TB003='0002'"_s); }, {}, 1,
            u"單據 TA-0001 第 0002 行失敗: 確認段: Update myself failed !"_s },
        { "in English", {}, refuseLine(u"0002"_s), 2,
            u"Document TA-0001 line 0002 failed: refused before its transaction"_s },
    };
    const QString log = exePath + u"VAZEDADAZOV2_LOG.TXT"_s;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dropFaults();
        // The log is removed for each case, so a match further down cannot come from a line
        // written by an earlier run.
        QFile::remove(log);
        dm->ADOConnection1.execute(u"DELETE FROM STKTA"_s);
        dm->ADOConnection1.execute(u"DELETE FROM STKTB"_s);
        stockDocument(3);
        if (c.fault)
            c.fault();
        Glb->LanguageID = c.language;
        // The language is global to the program. The guard puts 1 back even when an ASSERT leaves
        // the function early, so later tests still find the texts they expect.
        const auto language = qScopeGuard([] { Glb->LanguageID = 1; });
        ScopedTestEngine engine(kFrameworkCode, stockTableMap(), c.hooks);
        const ConfirmOutcome out = confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 1);
        EXPECT_FALSE(out.verdict);
        EXPECT_TRUE(out.errMsg.startsWith(c.line + u'\r')) << out.errMsg.toStdString();
        // The summary is compared with the same Chinese wording in the English case too: only the
        // line naming the failure follows the language.
        EXPECT_TRUE(out.errMsg.endsWith(summary(3, 2, 1) + u'\r')) << out.errMsg.toStdString();
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The log is stored in the ANSI code page, so it has to be decoded before the Chinese text
        // can be compared.
        const QString written = plat::codepage::fromAnsi(file.readAll());
        // A log entry is "==>", the code, a blank and the same line as in the run's text. It ends
        // in CR LF, whereas the run's text uses a lone CR.
        EXPECT_TRUE(written.contains(u"==>"_s + kFrameworkCode + u' ' + c.line + u"\r\n"_s))
            << written.toStdString();
    }
}

// ----- documents left unconfirmed after their lines

struct DocumentCase {
    // A case in which each line can be posted but a document as a whole may not be finished. That
    // is why its line counts show no failure while the verdict can still be false.
    const char *name;
    QStringList codes; // documents TA-<code>, one line each
    std::function<void()> fault;
    EngineHooks hooks;
    // A single run addresses TA-0001 only. A batch run takes the codes 0001 to 0009 and so reaches
    // each document of the case.
    bool batch;
    bool verdict;
    QStringList failures; // the lines naming a document and its step
    // Statuses joined in order of TA002: "UY" means 0001 was left unfinished and 0002 was posted.
    QString masters; // TA006 of the documents after the run
};

// Passes on the run's own answer for other documents and turns it to false for xCode. Its lines
// are committed by then, so they stay Y and the master stays at U.
EngineHooks afterLinesFailFor(const QString &xCode)
{
    EngineHooks h;
    h.afterDetailDone = [xCode](TbaseTxnDM &e, bool allDone) {
        return allDone && e.QrySourceM.fieldByName(u"TA002"_s).asString() != xCode;
    };
    return h;
}

TEST_F(PostingFrameworkTest, VerdictOfDocumentsLeftUnconfirmed)
{
    EngineHooks raiseAfterMaster;
    // By the time this hook runs the final status is already written. The case therefore expects
    // master Y together with a false verdict.
    raiseAfterMaster.afterMasterDone = [](TbaseTxnDM &) { throw plat::Error(u"follow-up bill refused"_s); };
    EngineHooks refuseFirst;
    // FCanDo is assigned in both outcomes, false for 0001 and true for the others, so the second
    // document's check does not depend on what the first one left.
    refuseFirst.checkPay
        = [](TbaseTxnDM &e) { e.FCanDo = e.QrySourceM.fieldByName(u"TA002"_s).asString() != u"0001"; };
    EngineHooks raiseOnSecond;
    // The first document is posted before the second one's check raises. The expected "YN" shows
    // that the exception does not take the finished document back.
    raiseOnSecond.checkPay = [](TbaseTxnDM &e) {
        if (e.QrySourceM.fieldByName(u"TA002"_s).asString() == u"0002")
            throw plat::Error(u"counter down"_s);
    };
    const QString hookFailed = u"單據 TA-0001 未完成: 單身完成後處理失敗 (AfterDetailDone)"_s;
    // A refusal and a failure weigh differently in a batch. With 0001 refused by its check and
    // 0002 posted the verdict is true and no line is reported ("NY"), while a failed hook on 0001
    // makes the verdict false although 0002 was posted ("UY").
    const QList<DocumentCase> cases {
        { "the after-lines hook fails", { u"0001"_s }, {}, afterLinesFailFor(u"0001"_s), false, false,
            { hookFailed }, u"U"_s },
        { "the final status write fails", { u"0001"_s },
            [this] { failWrites(u"STKTA"_s, u"UPDATE"_s, u"NEW.TA006='Y'"_s, u"master locked"_s); }, {},
            false, false, { u"單據 TA-0001 未完成: 單頭狀態寫入失敗 (UpdateMasterStatus): master locked"_s },
            u"U"_s },
        { "AfterMasterDone raises", { u"0001"_s }, {}, raiseAfterMaster, false, false,
            { u"單據 TA-0001 未完成: 單頭完成後處理失敗 (AfterMasterDone): follow-up bill refused"_s },
            u"Y"_s },
        { "a batch with a failed hook and a posted document", { u"0001"_s, u"0002"_s }, {},
            afterLinesFailFor(u"0001"_s), true, false, { hookFailed }, u"UY"_s },
        { "a batch with a refusal and a posted document", { u"0001"_s, u"0002"_s }, {}, refuseFirst, true,
            true, {}, u"NY"_s },
        { "a batch of posted documents", { u"0001"_s, u"0002"_s }, {}, {}, true, true, {}, u"YY"_s },
        { "a batch whose second check raises after a posted document", { u"0001"_s, u"0002"_s }, {},
            raiseOnSecond, true, false, { u"單據 TA-0002 未完成: 確認中斷: counter down"_s }, u"YN"_s },
    };
    for (const DocumentCase &c : cases) {
        SCOPED_TRACE(c.name);
        dm->ADOConnection1.execute(u"DELETE FROM STKTA"_s);
        dm->ADOConnection1.execute(u"DELETE FROM STKTB"_s);
        for (const QString &code : c.codes)
            stockDocument(1, u"N"_s, code);
        const int before = triggers;
        if (c.fault)
            c.fault();
        ScopedTestEngine engine(kFrameworkCode, stockTableMap(), c.hooks);
        // Only the single run passes a FLAG. A batch names a range of documents, and there is no
        // one FLAG that would fit them all.
        const ConfirmOutcome out = c.batch
            ? confirmBatch(kFrameworkCode, true, u"TA"_s, range(u"0001"_s, u"0009"_s))
            : confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 1);
        EXPECT_EQ(out.verdict, c.verdict);
        QStringList lines = out.errMsg.split(u'\r', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        // With the summary taken off, what remains must equal the failures exactly, in order. An
        // unexpected extra line fails the comparison just as a missing one does.
        lines.removeLast(); // the summary, with the line counts
        EXPECT_EQ(lines, c.failures);
        // A batch words its summary differently, so only its failure count is looked at. It is 0
        // even where a document was left unfinished, because the count is about lines.
        if (c.batch)
            EXPECT_TRUE(out.errMsg.contains(u"失敗  0筆;"_s)) << out.errMsg.toStdString();
        else
            EXPECT_TRUE(out.errMsg.endsWith(summary(1, 1, 0) + u'\r')) << out.errMsg.toStdString();
        QString masters;
        for (const QVariantList &row :
            dm->ADOConnection1.select(u"SELECT TA006 FROM STKTA ORDER BY TA002"_s).rows)
            masters += row.value(0).toString();
        EXPECT_EQ(masters, c.masters);
        if (triggers != before)
            rawSql(u"DROP TRIGGER KIT_FAULT%1"_s.arg(triggers));
    }
}

// A line is posted again only when it was refused as stale (a row its values
// were worked out from changed since they were read), whatever the server
// tells of other commits: here the attempts' writes are this process's own, so
// the embedded database's data version does not move, as on a server that
// tells none. Each attempt's writes go with its rollback; the bound is exact;
// a line that fails for its own reason fails at once with it.
TEST_F(PostingFrameworkTest, OnlyAStaleLineIsPostedAgainAndWithinItsBound)
{
    struct Case {
        const char *name;
        // The attempt number starts at 1. StaleLine() marks the line as stale and is returned as
        // the failing answer, while a plain false fails the line for good.
        std::function<bool(TbaseTxnDM &, int)> line2; // the attempt at line 0002; false fails it
        int attempts; // at line 0002
        bool verdict;
        QString summary, lineStatus, tb017; // TB017 of line 0002: its committed attempts
        // An empty reason means that no failed line may be named at all. Where the reason ends in
        // a carriage return, the match also proves that no remark about changed data follows it.
        QString reason; // in the run's text
    };
    // "Stale once" traced: at attempt 1 the test n > 1 is false, so StaleLine() fails the line and
    // it is posted again; at attempt 2 the answer is true. Two attempts, three commits and TB017
    // at 1 follow. "Stale every time" stops at kStaleLineAttempts and leaves TB017 at 0.
    const QList<Case> cases {
        { "stale once", [](TbaseTxnDM &e, int n) { return n > 1 || e.StaleLine(); }, 2, true,
            summary(3, 3, 0), u"YYY"_s, u"1"_s, QString() },
        { "a stale-row error once",
            [](TbaseTxnDM &, int n) {
                // Raising StaleRowError must count the same as answering through StaleLine(): the
                // line is tried again rather than failed.
                if (n == 1)
                    throw StaleRowError(u"moved"_s);
                return true;
            },
            2, true, summary(3, 3, 0), u"YYY"_s, u"1"_s, QString() },
        { "stale every time", [](TbaseTxnDM &e, int) { return e.StaleLine(); },
            TbaseTxnDM::kStaleLineAttempts, false, summary(3, 2, 1), u"YNY"_s, u"0"_s,
            u"單據 TA-0001 第 0002 行失敗: 確認段: Update other tables failed ! (其間資料已被其他作業異動)"_s },
        { "its own reason", [](TbaseTxnDM &, int) { return false; }, 1, false, summary(3, 2, 1), u"YNY"_s,
            u"0"_s, u"單據 TA-0001 第 0002 行失敗: 確認段: Update other tables failed !\r"_s },
        { "stale, then its own reason", [](TbaseTxnDM &e, int n) { return n == 1 ? e.StaleLine() : false; },
            2, false, summary(3, 2, 1), u"YNY"_s, u"0"_s,
            u"單據 TA-0001 第 0002 行失敗: 確認段: Update other tables failed !\r"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rawSql(u"DELETE FROM STKTA; DELETE FROM STKTB"_s);
        stockDocument(3);
        int attempts = 0;
        EngineHooks hooks;
        // The write comes before the answer, so a failed attempt has something to undo. Were it
        // not rolled back, TB017 of a line posted at its second attempt would be 2 instead of 1.
        hooks.updateOtherTables = [&](TbaseTxnDM &e) {
            const QString seq = e.QrySourceD.fieldByName(u"TB003"_s).asString();
            e.execOn(e.Query1, { u"UPDATE $$STKTB SET TB017=TB017+1 WHERE TB003=:TB003"_s },
                { { u"TB003"_s, seq } });
            return seq != u"0002" || c.line2(e, ++attempts);
        };
        ScopedTestEngine engine(kFrameworkCode, stockTableMap(), hooks);
        // FLAG 0 asks for no comparison with the row's FLAG: the document is stocked with FLAG 1
        // and is still accepted.
        const ConfirmOutcome out = confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 0);
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_EQ(out.verdict, c.verdict) << out.errMsg.toStdString();
        EXPECT_TRUE(out.errMsg.endsWith(c.summary + u'\r')) << out.errMsg.toStdString();
        EXPECT_EQ(lineStates(), c.lineStatus);
        EXPECT_EQ(value(u"SELECT TB017 FROM STKTB WHERE TB003='0002'"_s), c.tb017);
        EXPECT_TRUE(c.reason.isEmpty() ? !out.errMsg.contains(u"行失敗"_s) : out.errMsg.startsWith(c.reason))
            << out.errMsg.toStdString();
        if (c.verdict) {
            EXPECT_EQ(value(u"SELECT TA006 FROM STKTA"_s), u"Y");
        }
    }
}

// The lock requires the status the run read: a document another user confirmed
// between the run's read and its lock (its FLAG left as it was) is not posted
// again, and the run says why.
TEST_F(PostingFrameworkTest, ADocumentConfirmedAfterTheRunReadItIsNotLocked)
{
    stockDocument(2);
    EngineHooks hooks;
    // The update goes through the program's connection, not the run's, and so plays the other
    // user. It leaves FLAG alone, so only the status can tell the lock that the document has moved
    // on.
    hooks.checkPay = [this](TbaseTxnDM &) {
        dm->ADOConnection1.execute(u"UPDATE STKTA SET TA006='Y'; UPDATE STKTB SET TB018='Y'"_s);
    };
    int posted = 0;
    // The answer is true at each call, so the hook never fails a line itself. It only counts how
    // often a line was posted, and the count must stay at 0.
    hooks.updateOtherTables = [&](TbaseTxnDM &) { return ++posted > 0; };
    ScopedTestEngine engine(kFrameworkCode, stockTableMap(), hooks);
    const ConfirmOutcome out = confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 0);
    EXPECT_FALSE(out.verdict);
    EXPECT_EQ(out.errMsg, u"單據 TA-0001 未完成: 已確認\r"_s + summary(0, 0, 0) + u'\r');
    EXPECT_EQ(posted, 0);
    // FLAG still at 1 shows that the lock itself did not go through, since taking it would have
    // raised FLAG.
    EXPECT_EQ(row(u"SELECT TA006,FLAG FROM STKTA"_s), u"Y|1");
}

TEST_F(PostingFrameworkTest, LockRaisesFlagAndWrapsAfter999AndUnconfirmRestores)
{
    stockDocument(1);
    // 999 is the highest FLAG, and the next one is 1, not 1000. The run is given 999 too, since a
    // different value would be refused as changed in between.
    dm->ADOConnection1.execute(u"UPDATE STKTA SET FLAG=999"_s);
    dm->ADOConnection1.execute(u"UPDATE STKTB SET FLAG=999"_s);
    ScopedTestEngine engine(kFrameworkCode, stockTableMap());
    const ConfirmOutcome done = confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 999);
    ASSERT_TRUE(done.verdict) << done.errMsg.toStdString();
    // The lock raises FLAG; the final status does not.
    EXPECT_EQ(value(u"SELECT FLAG FROM STKTA"_s), u"1");
    EXPECT_EQ(value(u"SELECT FLAG FROM STKTB"_s), u"1");
    EXPECT_EQ(value(u"SELECT MODIFIER+'|'+MODI_DATE+'|'+COMPANY FROM STKTA"_s), u"U1|20240305|C01");
    // A document confirmed already has nothing to confirm, and says so; with
    // the FLAG the form read it with moved on, it advises to query it again.
    const ConfirmOutcome again = confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 0);
    EXPECT_FALSE(again.verdict);
    EXPECT_EQ(again.errMsg, u"單據 TA-0001 未處理: 已確認\r"_s + summary(0, 0, 0) + u'\r');
    // The caller still holds 999 while the row is at 1. Both reasons apply, so the text gives the
    // status first and then the advice to query again.
    EXPECT_TRUE(
        confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 999)
            .errMsg.startsWith(u"單據 TA-0001 未處理: 已確認; 在讀取後已被其他作業異動, 請重新查詢\r"_s));
    // A stale FLAG selects nothing, and says why.
    const ConfirmOutcome stale = confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, false, 5);
    EXPECT_FALSE(stale.verdict);
    EXPECT_EQ(stale.errMsg,
        u"單據 TA-0001 未處理: 在讀取後已被其他作業異動, 請重新查詢\r"_s + summary(0, 0, 0) + u'\r');
    EXPECT_EQ(value(u"SELECT TA006 FROM STKTA"_s), u"Y");
    // With the FLAG now in the row the same request goes through, and master and line are both
    // back at N.
    EXPECT_TRUE(confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, false, 1).verdict);
    EXPECT_EQ(value(u"SELECT TA006 FROM STKTA"_s) + lineStates(), u"NN");
}

TEST_F(PostingFrameworkTest, KeysAreBoundNotQuoted)
{
    stockDocument(1);
    ScopedTestEngine engine(kFrameworkCode, stockTableMap());
    // The quotes are part of the key's value, so no document matches. Pasted into the SQL text,
    // the key would make the condition true and TA-0001 would be posted.
    const ConfirmOutcome out = confirm(kFrameworkCode, { u"TA"_s, u"0001' OR '1'='1"_s }, true, 0);
    EXPECT_FALSE(out.verdict);
    EXPECT_EQ(out.errMsg, u"單據 TA-0001' OR '1'='1 未處理: 單據不存在\r"_s + summary(0, 0, 0) + u'\r');
    EXPECT_EQ(value(u"SELECT TA006 FROM STKTA"_s), u"N");
}

TEST_F(PostingFrameworkTest, RefusalShowsItsMessageWithArguments)
{
    stockDocument(1);
    addMessage(u"E"_s, u"000123"_s, u"單號%s-%s不可確認"_s);
    EngineHooks hooks;
    // The refusal is described in two parts: FResultDesc names the message by kind and number, and
    // FSubResultDesc fills its %s places in order. Here they give "單號TA-0001不可確認".
    hooks.checkPay = [](TbaseTxnDM &e) {
        e.FCanDo = false;
        e.FResultDesc = QVariantList { u"E"_s, u"000123"_s };
        e.FSubResultDesc = QVariantList { u"TA"_s, u"0001"_s };
    };
    ScopedTestEngine engine(kFrameworkCode, stockTableMap(), hooks);
    const ConfirmOutcome out = confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 0);
    EXPECT_FALSE(out.verdict);
    EXPECT_EQ(out.errMsg, u"單號TA-0001不可確認\r"_s + summary(0, 0, 0) + u'\r');
    // The caller also gets the unformatted pair back, so it can tell which message it was without
    // reading the text.
    EXPECT_EQ(out.resultDesc, QVariant(QVariantList { u"E"_s, u"000123"_s }));

    // Through the host the description is the formatted message.
    TPostingFactoryHost host([this] { return static_cast<TdmBase *>(dm.get()); });
    QString error, description;
    // The same refusal through the host: the description has the message's wording, but its two %s
    // places come out empty, giving "單號-不可確認".
    EXPECT_FALSE(host.ConfirmByTxnCode(option(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 0, u"20240305"_s),
        nullptr, error, nullptr, description));
    EXPECT_EQ(description, u"單號%s-%s不可確認"_s.replace(u"%s"_s, QString()));
}

TEST_F(PostingFrameworkTest, BatchRefusalsKeepTheLastKey)
{
    // Masters alone are enough here, since the check refuses the documents before any line would
    // be handled.
    stockDocument(0, u"N"_s, u"0001"_s);
    stockDocument(0, u"N"_s, u"0002"_s);
    EngineHooks hooks;
    hooks.checkPay = [](TbaseTxnDM &e) { e.FCanDo = false; };
    ScopedTestEngine engine(kFrameworkCode, stockTableMap(), hooks);
    // A range is a list whose elements 1 and 2 are the low and high key. It takes the place that
    // the document's code has in a single run.
    const QVariantList range { QString(QChar(4)), u"0001"_s, u"0009"_s };
    const QVariantList inner { QString(), u"N"_s, u"DO"_s, u"TA"_s, QVariant(range),
        QVariant(QVariantList {}), u"20240305"_s };
    const ConfirmOutcome out
        = call({ kFrameworkCode, u"C01"_s, u"B"_s, u"U1"_s, QString(), QVariant(inner) });
    EXPECT_FALSE(out.verdict);
    // Both documents are refused, but the text has room for one key. 0002 is handled after 0001
    // and replaces it.
    EXPECT_EQ(out.errMsg, u"確認或取消確認資料共  0筆;成功  0筆;失敗  0筆;錯誤單號:TA-0002\r"_s);
}

TEST_F(PostingFrameworkTest, KeepLogStoresTheRunLog)
{
    stockDocument(1);
    ScopedTestEngine engine(kFrameworkCode, stockTableMap());
    // The last option asks for the log to be kept. The returned text stays the plain summary
    // either way.
    const ConfirmOutcome logged
        = call(option(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 0, u"20240305"_s, u"Y"_s));
    ASSERT_TRUE(logged.verdict);
    EXPECT_EQ(logged.errMsg, summary(1, 1, 0) + u'\r');
    // The log goes to the system database, not the company's, so it is read over a connection of
    // its own.
    plat::db::Connection sys(connectionString(u"SYS"_s));
    const QString log = sys.select(u"SELECT MESSAGE FROM SYSMSG WHERE PROGID='TXNMODI005'"_s)
                            .rows.value(0)
                            .value(0)
                            .toString();
    EXPECT_TRUE(
        log.startsWith(u"公司別DB: DEMO\r\nUserID  : U1\r\n程式代號: TXNMODI005\r\n確認動作: Confirm"_s))
        << log.toStdString();
    EXPECT_TRUE(log.contains(u"Total rows   :   1\r\nCommit rows  :   1\r\nRollback rows:   0"_s));
    // "y" is not "Y": no log.
    dm->ADOConnection1.execute(u"UPDATE STKTA SET TA006='Y'"_s);
    dm->ADOConnection1.execute(u"UPDATE STKTB SET TB018='Y'"_s);
    call(option(kFrameworkCode, { u"TA"_s, u"0001"_s }, false, 0, u"20240305"_s, u"y"_s));
    // The count is still 1, the entry of the first run. The second run added none, because the
    // option is compared with regard to case.
    EXPECT_EQ(sys.select(u"SELECT COUNT(*) FROM SYSMSG"_s).rows.value(0).value(0).toInt(), 1);
}

TEST_F(PostingFrameworkTest, AFailingUpdaterRollsBackWithItsLine)
{
    stockDocument(2);
    std::unique_ptr<TUpdateCount> counter;
    EngineHooks hooks;
    hooks.updateOtherTables = [&counter](TbaseTxnDM &e) {
        // The updater can only be built inside the run, because it works on the engine's
        // connection. One object then serves both lines, so it collects their alert lines
        // together.
        if (!counter)
            counter = std::make_unique<TUpdateCount>(e.TxnCode(), e.Database1);
        // Action, confirm date and user data are handed over before each update, so the shared
        // updater does not work with values left from the line before.
        counter->saveVar(e.Action(), QVariantList { e.confirmDate }, e.FUserData);
        const QString line = e.QrySourceD.fieldByName(u"TB003"_s).asString();
        return counter->update(line);
    };
    ScopedTestEngine engine(kFrameworkCode, stockTableMap(), hooks);
    const ConfirmOutcome out = confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 0);
    // Still empty after the run: the updater keeps its alert lines to itself for as long as it
    // lives.
    EXPECT_TRUE(Glb->ErrMsg.isEmpty());
    counter.reset();
    // Freeing the updater hands its alert lines on.
    EXPECT_EQ(Glb->ErrMsg, u"\r 確認問題:TRANSMANAGERS-TXNMODI005:STKTB LINE[7] refused\r"_s);
    EXPECT_FALSE(out.verdict);
    // Line 1's write stays, line 2's went with its rollback.
    EXPECT_EQ(value(u"SELECT TB017 FROM STKTB WHERE TB003='0001'"_s).toDouble(), 1);
    EXPECT_EQ(value(u"SELECT TB017 FROM STKTB WHERE TB003='0002'"_s).toDouble(), 0);
    EXPECT_EQ(lineStates(), u"YN");
}

// A run dated on no calendar day posts nothing; the last day of a month passes.
TEST_F(PostingFrameworkTest, AnImpossibleConfirmDateIsRefusedBeforeAnyLine)
{
    stockDocument(2);
    ScopedTestEngine engine(kFrameworkCode, stockTableMap(), {});
    // 2024 is a leap year, so February ends on the 29th. The 30th has the right length and a valid
    // month and fails only on a true calendar check.
    const ConfirmOutcome refused = confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 1, u"20240230"_s);
    EXPECT_FALSE(refused.verdict);
    EXPECT_TRUE(refused.errMsg.contains(u"確認日期 20240230 不是正確的日期"_s))
        << refused.errMsg.toStdString();
    // FLAG is still 1, so the refusal came before the lock. The second run can therefore pass the
    // same FLAG again.
    EXPECT_EQ(value(u"SELECT TA006+'|'+CONVERT(varchar(10),FLAG) FROM STKTA"_s), u"N|1"_s);
    EXPECT_EQ(lineStates(), u"NN");
    const ConfirmOutcome leapDay = confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 1, u"20240229"_s);
    EXPECT_TRUE(leapDay.verdict) << leapDay.errMsg.toStdString();
    EXPECT_EQ(lineStates(), u"YY");
}

TEST_F(PostingFrameworkTest, AnEngineThatEndsAbruptlyIsReportedToTheCaller)
{
    stockDocument(1);
    EngineHooks hooks;
    // An int passes by handlers written for std::exception. The caller must still get a false
    // verdict and a text saying that the run was broken off, not the exception itself.
    hooks.afterMasterDone = [](TbaseTxnDM &) { throw 42; }; // no std::exception
    ScopedTestEngine engine(kFrameworkCode, stockTableMap(), hooks);
    const ConfirmOutcome out = confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 0);
    EXPECT_FALSE(out.verdict);
    EXPECT_TRUE(out.errMsg.endsWith(u"確認中斷"_s)) << out.errMsg.toStdString();
}

TEST_F(PostingFrameworkTest, NestedFactoryCall)
{
    stockDocument(1, u"N"_s, u"0001"_s);
    stockDocument(1, u"N"_s, u"0002"_s);
    QString nested;
    EngineHooks hooks;
    // The inner run starts while the outer one is still in its last hook. It uses another code, so
    // this hook is not entered a second time, and it works on the data module of the engine that
    // calls it.
    hooks.afterMasterDone = [&nested](TbaseTxnDM &xEngine) {
        QVariant desc;
        ConfirmByTxnCode(
            QVariant(PostingKit::option(u"TXNMODI001"_s, { u"TA"_s, u"0002"_s }, true, 1, u"20240305"_s)),
            nullptr, nested, desc, nullptr, xEngine.DataModule());
    };
    ScopedTestEngine engine(kFrameworkCode, stockTableMap(), hooks);
    ASSERT_TRUE(confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 1).verdict);
    // The inner run counts its own line only. The outer run's counts are kept apart from it.
    EXPECT_EQ(nested, summary(1, 1, 0) + u'\r');
    EXPECT_EQ(lineStates(u"0001"_s) + lineStates(u"0002"_s), u"YY");
    EXPECT_EQ(value(u"SELECT TA006 FROM STKTA WHERE TA002='0002'"_s), u"Y");
}

// ----- options and run context

TEST_F(PostingFrameworkTest, TheRunReachesOnlyTheDataModuleItIsHanded)
{
    // A second company's module: its own database name and counters.
    TdmMIS other;
    other.DBName = u"OTHER"_s;
    other.Counter = std::make_unique<TdmCounter>();
    // The global must point to the fixture's module. Otherwise the case without a module could not
    // show that the engine leaves the global alone.
    ASSERT_EQ(dmMIS, dm.get());
    const QVariantList options = option(u"TXNMODI001"_s, { u"TA"_s, u"0001"_s }, true, 0, u"20240305"_s);
    const struct Case {
        const char *name;
        TdmBase *module;
        QString database; // the run's database name
        TdmCounter *counter;
    } cases[] = {
        { "the program's", dm.get(), u"DEMO"_s, dm->Counter.get() },
        { "a second company's", &other, u"OTHER"_s, other.Counter.get() },
        // Nothing handed: the program's module is not reached either.
        { "none", nullptr, QString(), nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TbaseTxnDM engine;
        engine.setOption(QVariant(options));
        engine.setDataModule(c.module);
        ASSERT_TRUE(engine.ExtractOption());
        engine.LoadSystemValues();
        EXPECT_EQ(engine.DBName(), c.database);
        EXPECT_EQ(engine.Counter, c.counter);
        // With no module there are no counters to ask. The call must raise rather than fall back
        // on the program's own.
        if (!c.module) {
            EXPECT_THROW(engine.GetCounter(u"QtyDTos"_s, QVariantList {}), plat::Error);
        }
    }
}

// Posting code takes its data module from the run that calls it, never from the
// program's global one.
TEST_F(PostingFrameworkTest, PostingCodeNamesNoGlobalDataModule)
{
    // The word boundaries keep the type name TdmMIS from matching. The search reads plain text, so
    // a mention in a comment counts as well.
    const QRegularExpression global(u"\\bdmMIS\\b"_s);
    QStringList naming;
    QDirIterator files(
        sourcePath(u"src/posting"_s), { u"*.h"_s, u"*.cpp"_s }, QDir::Files, QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++read;
        if (global.match(QString::fromUtf8(file.readAll())).hasMatch())
            naming << file.fileName();
    }
    // Guards against a wrong path: with no files found the list of offenders would be empty and
    // the test would pass without having read anything.
    EXPECT_GT(read, 100);
    EXPECT_EQ(naming, QStringList {});
}

TEST_F(PostingFrameworkTest, OptionsAndContext)
{
    // One option array and the fields the engine must take from it, joined by bars so that a
    // shifted position is visible in the output.
    struct Case {
        const char *name;
        QVariantList option;
        QString expected; // style|user|group|action|type|code|other|flag|confirm date|caller
    };
    // Builds the outer array of six elements. The inner one, which varies with the number of keys,
    // goes last.
    const auto opt
        = [](const QString &code, const QString &style, const QString &user, const QVariantList &inner) {
              return QVariantList { code, u"C01"_s, style, user, QString(), QVariant(inner) };
          };
    // Worth noting in the expected values: a lower-case "b" or an empty style gives S, not B;
    // "U1||G1" splits into user and group; DO in any case becomes A and UNDO becomes B; a single
    // key fills both type and code. Of two dates the second is the confirm date. The position of
    // the FLAG moves with the number of keys, which depends on the code.
    const QList<Case> cases {
        { "two keys, eight elements",
            opt(u"txnmodi001"_s, u"b"_s, u"U1||G1"_s,
                { QString(), u"N"_s, u"do"_s, u"TA"_s, u"0001"_s, 3, u"20240301"_s, u"20240302"_s }),
            u"S|U1|G1|A|TA|0001||3|20240302|"_s },
        { "two keys with the caller",
            opt(u"TXNMODI001"_s, QString(), u"U1"_s,
                { QString(), u"N"_s, u"UNDO"_s, u"TA"_s, u"0001"_s, 0, u"20240301"_s, u"20240302"_s,
                    u"STKT01"_s }),
            u"S|U1||B|TA|0001||0|20240302|STKT01"_s },
        { "one key",
            opt(u"TXNINVI06"_s, u"E"_s, u"U1"_s,
                { QString(), u"N"_s, u"DO"_s, u"X1"_s, 2, u"20240301"_s, u"20240303"_s }),
            u"E|U1||A|X1|X1||2|20240303|"_s },
        { "three keys",
            opt(u"TXNCOPI07"_s, u"S"_s, u"U1"_s,
                { QString(), u"N"_s, u"DO"_s, u"T1"_s, u"C1"_s, u"O1"_s, 4, u"20240301"_s, u"20240304"_s,
                    u"P1"_s }),
            u"S|U1||A|T1|C1|O1|4|20240304|P1"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TbaseTxnDM engine;
        engine.setOption(QVariant(c.option));
        engine.setDataModule(dm.get());
        ASSERT_TRUE(engine.ExtractOption()) << engine.QrErrorDescript().toStdString();
        const QStringList got { engine.Style(), engine.FUserID, engine.FUserGroup, engine.Action(),
            engine.slipType, engine.slipCode, engine.Other, QString::number(engine.FFlag), engine.confirmDate,
            engine.SourcePRID };
        EXPECT_EQ(got.join(u'|'), c.expected);
        EXPECT_EQ(engine.DBName(), u"DEMO"_s);
    }

    // A short array is refused with its error text.
    TbaseTxnDM engine;
    // The inner array ends after the first key, so code, FLAG and dates are absent.
    engine.setOption(QVariantList { u"TXNMODI001"_s, u"C01"_s, u"S"_s, u"U1"_s, QString(),
        QVariant(QVariantList { QString(), u"N"_s, u"DO"_s, u"TA"_s }) });
    EXPECT_FALSE(engine.ExtractOption());
    EXPECT_TRUE(engine.QrErrorDescript().startsWith(u"ExtractOption Error! "_s));

    // A confirm date that is no calendar date is refused, before anything is read.
    for (const QString &date :
        { u"20261399"_s, u"20261232"_s, u"99999999"_s, u"2026121"_s, u"2026-12-1"_s }) {
        // A new engine for each date, so an error text left by the date before cannot satisfy the
        // check.
        TbaseTxnDM dated;
        dated.setOption(opt(u"TXNMODI001"_s, u"S"_s, u"U1"_s,
            { QString(), u"N"_s, u"DO"_s, u"TA"_s, u"0001"_s, 3, u"20240301"_s, date }));
        EXPECT_FALSE(dated.ExtractOption()) << date.toStdString();
        EXPECT_TRUE(dated.QrErrorDescript().contains(u"確認日期 "_s + date + u" 不是正確的日期"_s))
            << dated.QrErrorDescript().toStdString();
    }

    // "$$" becomes the company database; without one it goes, and the line is trimmed.
    plat::db::Query query;
    // The blank before the line break goes and the one starting the second line stays. The
    // parameter is given its value before the text is rewritten and must still hold it afterwards.
    query.setSQL(u"select * from $$STKTA \r\n where TA001=:TA001"_s);
    query.paramByName(u"TA001"_s).setAsString(u"TA"_s);
    engine.setDBName(u"DEMO"_s);
    engine.TransSqlCommand(query);
    EXPECT_EQ(query.sqlText(), u"select * from DEMO..STKTA\r\n where TA001=:TA001"_s);
    EXPECT_EQ(query.paramByName(u"TA001"_s).value().toString(), u"TA"_s);
    // An engine that was given no database name. The table name then stands alone, without the two
    // dots.
    TbaseTxnDM blank;
    query.setSQL(u" select * from $$STKTA "_s);
    blank.TransSqlCommand(query);
    EXPECT_EQ(query.sqlText(), u"select * from STKTA"_s);

    // Customer HUX keeps 10 characters of the company.
    Glb->CustomID = u"HUX"_s;
    engine.FCompanyID = u"ABCDEFGHIJKL"_s;
    EXPECT_EQ(engine.CompanyID(), u"ABCDEFGHIJ"_s);
    // The full twelve characters come back, so the cut is made when the company is asked for and
    // the stored value is not shortened.
    Glb->CustomID = u"QN"_s;
    EXPECT_EQ(engine.CompanyID(), u"ABCDEFGHIJKL"_s);
}

TEST_F(PostingFrameworkTest, DefaultDateRaisesTheFirstAllowedDay)
{
    setCMSMA({ { u"MA011"_s, u"202403"_s }, { u"MA013"_s, u"20240310"_s } });
    // A batch run of TXNINVI06: the range's low date is raised to the stock month.
    TbaseTxnDM batch;
    batch.setOption(QVariantList { u"TXNINVI06"_s, u"C01"_s, u"B"_s, u"U1"_s, QString(),
        QVariant(QVariantList { QString(), u"N"_s, u"DO"_s, QString(), QVariant(),
            QVariant(QVariantList { QString(QChar(4)), u"20240215"_s, u"20240320"_s }), u"20240305"_s }) });
    ASSERT_TRUE(batch.ExtractOption());
    ASSERT_TRUE(batch.LoadSystemValues());
    batch.DefaultDate();
    // SYS011 is 202403, so the first day allowed is 20240301. The low date 20240215 lies before it
    // and is raised, while the high date 20240320 is already later and stays.
    EXPECT_EQ(batch.TransDate_B.toList().value(1).toString(), u"20240301"_s);
    EXPECT_EQ(batch.TransDate_B.toList().value(2).toString(), u"20240320"_s);
    // A single run of another code with a FLAG: the day after the books' freeze date.
    TbaseTxnDM single;
    single.setOption(option(u"TXNMODI001"_s, { u"TA"_s, u"0001"_s }, true, 1, u"20240305"_s));
    ASSERT_TRUE(single.ExtractOption());
    ASSERT_TRUE(single.LoadSystemValues());
    single.DefaultDate();
    // The books are frozen up to 20240310, which makes the 11th the first day open.
    EXPECT_EQ(single.TransDate, u"20240311"_s);
}

// Common parameters in any letter case; parameters loaded again, or changed in the list, are read afresh.
TEST_F(PostingFrameworkTest, SystemValuesFollowTheirLoadedList)
{
    setCMSMA({ { u"MA011"_s, u"202403"_s }, { u"MA013"_s, u"20240310"_s } });
    TbaseTxnDM engine;
    engine.setOption(option(u"TXNMODI001"_s, { u"TA"_s, u"0001"_s }, true, 1, u"20240305"_s));
    ASSERT_TRUE(engine.ExtractOption());
    ASSERT_TRUE(engine.LoadSystemValues());
    for (const QString &name : { u"SYS011"_s, u"sys011"_s, u"Sys011"_s })
        EXPECT_EQ(engine.GetSystemValue(name), u"202403"_s) << name.toStdString();
    EXPECT_EQ(engine.GetSystemValue(u"Sys013"_s), u"20240310"_s);
    // An unknown name gives an empty string and no error, so callers cannot tell a missing
    // parameter from an empty one.
    EXPECT_EQ(engine.GetSystemValue(u"Sys999"_s), QString());

    setCMSMA({ { u"MA011"_s, u"202404"_s } });
    ASSERT_TRUE(engine.LoadSystemValues());
    EXPECT_EQ(engine.GetSystemValue(u"sys011"_s), u"202404"_s);
    // Loading replaces the whole list. MA013 is no longer set, so its old value must not survive
    // from the first load.
    EXPECT_EQ(engine.GetSystemValue(u"Sys013"_s), QString());

    // Changed in place: the first line of a name holds.
    engine.FSystemValue.prepend(u"SYS999=X"_s);
    engine.FSystemValue.append(u"sys999=Y"_s);
    EXPECT_EQ(engine.GetSystemValue(u"Sys999"_s), u"X"_s);
    // Replaced in place, so the list keeps its length. A lookup that remembered values and checked
    // only the size would still answer X.
    engine.FSystemValue[0] = u"SYS999=Z"_s;
    EXPECT_EQ(engine.GetSystemValue(u"Sys999"_s), u"Z"_s);
    engine.FSystemValue.clear();
    EXPECT_EQ(engine.GetSystemValue(u"sys011"_s), QString());
}

// ----- factory codes

// A new engine that calls an updater branching on the engine's code, with a
// code it has no branch for, posts nothing there and answers true: the kit
// names the call when the test ends (as it does for every engine's tests),
// unless the engines' guide lists it as meant to do nothing.
TEST_F(PostingFrameworkTest, AnUpdaterCallWithoutABranchForItsEngineIsNamed)
{
    stockDocument(1);
    std::unique_ptr<TUpdateTAXMB> numbers;
    EngineHooks hooks;
    // The updater is built at the first line, since it needs the engine's code and connection. Its
    // answer is passed on unchanged, so a call that does nothing still posts the line.
    hooks.updateOtherTables = [&numbers](TbaseTxnDM &e) {
        if (!numbers)
            numbers = std::make_unique<TUpdateTAXMB>(e.FTxnCode, e.Database1);
        return e.callUpdater(*numbers, e.QrySourceD, UpdateOn { .date = e.confirmDate });
    };
    // Frees the updater at the engine's release, because it was built on that engine's connection.
    hooks.released = [&numbers](TbaseTxnDM &) { numbers.reset(); };
    // TXNMODI017 has no engine of its own, as FactoryCodes shows, so registering a test engine
    // there displaces nothing.
    ScopedTestEngine engine(u"TXNMODI017"_s, stockTableMap(), hooks);
    const ConfirmOutcome out = confirm(u"TXNMODI017"_s, { u"TA"_s, u"0001"_s }, true, 0);
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    EXPECT_EQ(lineStates(), u"Y"_s);
    EXPECT_EQ(unmeantSilentCalls(), QStringList { u"TXNMODI017 TUpdateTAXMB"_s });
    silentCalls.clear(); // named here: the test itself passes
}

// Every registered engine has its row in the engines' guide (code, file, base, test).
TEST(PostingEngineGuide, EveryRegisteredCodeHasItsRow)
{
    QFile guide(sourcePath(u"docs/posting-engines.md"_s));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(guide.readAll());
    int registered = 0;
    // Codes are listed whether or not an engine exists for them, so those without a creator are
    // passed over and not counted.
    for (const QString &code : TxnCodes()) {
        if (!TxnEngineCreatorOf(code))
            continue;
        ++registered;
        const qsizetype at = text.indexOf(u"| `"_s + code + u"` |"_s);
        if (at < 0) {
            // Recorded without stopping, so one run names all the codes that lack a row.
            ADD_FAILURE() << code.toStdString() << " has no row";
            continue;
        }
        // The row's last cell names its partly posted case, Fixture.Name, in its test file.
        const QString row = text.mid(at, text.indexOf(u'\n', at) - at);
        // Splitting at " | " leaves the opening bar on the first cell and the closing one on the
        // last. Cell 4 is the test file and cell 5 the case, with the closing bar stripped below.
        const QStringList cells = row.split(u" | "_s);
        if (code.startsWith(u"TXNMODI"_s))
            continue; // the framework's own slots, tested with the framework
        const QString file = cells.value(4).remove(u'`');
        const QStringList test = cells.value(5).remove(u'`').remove(u" |"_s).split(u'.');
        QFile source(sourcePath(file));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << code.toStdString() << ": " << file.toStdString();
        const QString tests = QString::fromUtf8(source.readAll());
        const qsizetype body = tests.indexOf(u"TEST_F("_s + test.value(0) + u", "_s + test.value(1) + u')');
        // The case's text ends where the next line starting with TEST begins, or at the end of the
        // file when there is none. A call of expectPartlyPostedEndsRight in a later case is thus
        // not credited to this one.
        const qsizetype next = tests.indexOf(u"\nTEST"_s, body + 1);
        EXPECT_TRUE(test.size() == 2 && body >= 0
            && tests.mid(body, next < 0 ? -1 : next - body).contains(u"expectPartlyPostedEndsRight"_s))
            << code.toStdString() << " names no partly posted case in " << file.toStdString();
    }
    // An empty registry would skip the loop's checks altogether and pass.
    EXPECT_GT(registered, 0);
}

TEST_F(PostingFrameworkTest, FactoryCodes)
{
    EXPECT_EQ(TxnCodes().size(), 90);
    stockDocument(1);
    // A code without an engine: one taken out of the factory for the test, so
    // the case holds whichever engines are built.
    const TxnEngineCreator built = SetTxnEngineCreator(u"TXNPCMI04"_s, nullptr);
    // The factory is shared by the whole program, so the creator is put back on any way out of the
    // test.
    const auto restore = qScopeGuard([&built] { SetTxnEngineCreator(u"TXNPCMI04"_s, built); });
    struct Case {
        QString code;
        bool verdict;
        QString errMsg; // "=keep": unchanged
        QString box;
    };
    // The codes without a result differ in how they report it. An unknown code leaves the caller's
    // text alone and shows a box, a code with no engine defined empties the text and shows a box,
    // and a missing creator is told in the text alone. The first case is in lower case and posts,
    // so codes are accepted in any letter case.
    const QList<Case> cases {
        { u"txnmodi001"_s, true, summary(1, 1, 0) + u'\r', QString() },
        { u"TXNNOPE01"_s, false, u"=keep"_s, u"找不到確認段:TXNNOPE01"_s },
        { u"TXNMODI017"_s, false, QString(), u"程式設計師注意: 尚未定義交易代號 !"_s },
        { u"TXNPCMI04"_s, false, u"確認段 TXNPCMI04 尚未提供!"_s, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        ConfirmOutcome out;
        // A known text is put in first, so that "left alone" and "emptied" can be told apart
        // afterwards.
        out.errMsg = u"keep"_s;
        // The recorder keeps the boxes of earlier cases, so only those added after this point
        // belong to the current call.
        const qsizetype before = messages->recorded().size();
        QVariant desc;
        out.verdict
            = ConfirmByTxnCode(QVariant(option(c.code, { u"TA"_s, u"0001"_s }, true, 0, u"20240305"_s)),
                nullptr, out.errMsg, desc, nullptr, dm.get());
        EXPECT_EQ(out.verdict, c.verdict);
        EXPECT_EQ(out.errMsg, c.errMsg == u"=keep" ? u"keep"_s : c.errMsg);
        const QStringList shown = texts().mid(before);
        EXPECT_EQ(shown, c.box.isEmpty() ? QStringList {} : QStringList { c.box });
    }
}

// ----- the custom slots

TEST_F(PostingFrameworkTest, Modi001CarriesQuantitiesIntoTheReferencedLine)
{
    rows(u"STKTA"_s, u"TA001,TA002,TA006,FLAG"_s, { { u"TA"_s, u"0001"_s, u"N"_s, 1 } });
    // Whole, fractional and missing references are mixed in one document. The first referenced
    // line starts at FLAG 999 to show that the wrap to 1 also holds for rows a slot writes to.
    rows(u"STKTB"_s, u"TB001,TB002,TB003,TB005,TB006,TB008,TB017,TB018,TB019,FLAG"_s,
        {
            { u"TA"_s, u"0001"_s, u"0001"_s, u"TB"_s, u"0001"_s, 5, 0, u"N"_s, 0, 1 }, // to TB-0001-0001
            { u"TA"_s, u"0001"_s, u"0002"_s, u"TB"_s, u"0002"_s, 2.5, 0, u"N"_s, 0, 1 }, // fractional
            { u"TA"_s, u"0001"_s, u"0003"_s, u"TB"_s, QString(), 7, 0, u"N"_s, 1, 1 }, // no reference
            { u"TB"_s, u"0001"_s, u"0001"_s, QString(), QString(), 0, 10, u"Y"_s, 0, 999 },
            { u"TB"_s, u"0001"_s, u"0002"_s, QString(), QString(), 0, 10.25, u"Y"_s, 0, 1 },
        });
    const Snapshot before = snapshot({ u"STKTA"_s, u"STKTB"_s });
    const ConfirmOutcome done = confirm(u"TXNMODI001"_s, { u"TA"_s, u"0001"_s }, true, 1);
    ASSERT_TRUE(done.verdict) << done.errMsg.toStdString();
    EXPECT_EQ(done.errMsg, summary(3, 3, 0) + u'\r');
    EXPECT_EQ(value(u"SELECT TB017 FROM STKTB WHERE TB001='TB' AND TB003='0001'"_s).toDouble(), 15);
    EXPECT_EQ(value(u"SELECT FLAG FROM STKTB WHERE TB001='TB' AND TB003='0001'"_s), u"1");
    // 10.25 + 2.5 = 12.75, so fractions are carried without rounding.
    EXPECT_EQ(value(u"SELECT TB017 FROM STKTB WHERE TB001='TB' AND TB003='0002'"_s).toDouble(), 12.75);
    const QStringList ignored { u"FLAG"_s, u"COMPANY"_s, u"MODIFIER"_s, u"MODI_DATE"_s };
    // Columns checked one by one above, or stamped by any write, are left out of the comparison.
    // Whatever else differs was changed without need.
    EXPECT_EQ(diff(before, snapshot({ u"STKTA"_s, u"STKTB"_s }),
                  ignored + QStringList { u"TA006"_s, u"TB018"_s, u"TB017"_s }),
        QStringList {});
    const ConfirmOutcome undone = confirm(u"TXNMODI001"_s, { u"TA"_s, u"0001"_s }, false, 0);
    ASSERT_TRUE(undone.verdict) << undone.errMsg.toStdString();
    // After taking back, only the stamp columns are ignored. TA006, TB018 and TB017 must equal the
    // first snapshot again, so the quantities were subtracted exactly.
    EXPECT_EQ(diff(before, snapshot({ u"STKTA"_s, u"STKTB"_s }), ignored), QStringList {});
}

TEST_F(PostingFrameworkTest, Modi001FailingStatementFailsTheLine)
{
    rows(u"STKTA"_s, u"TA001,TA002,TA006,FLAG"_s, { { u"TA"_s, u"0001"_s, u"N"_s, 1 } });
    rows(u"STKTB"_s, u"TB001,TB002,TB003,TB005,TB006,TB008,TB017,TB018,TB019,FLAG"_s,
        { { u"TA"_s, u"0001"_s, u"0001"_s, u"TB"_s, u"0001"_s, 5, 0, u"N"_s, 0, 1 },
            { u"TB"_s, u"0001"_s, u"0001"_s, QString(), QString(), 0, 10, u"Y"_s, 0, 1 } });
    // The condition matches the referenced line only. The document's own line could still be
    // written, so the failure comes from the slot's statement, and the trigger's text must reach
    // the caller.
    failWrites(u"STKTB"_s, u"UPDATE"_s, u"NEW.TB001='TB'"_s, u"stock locked"_s);
    const ConfirmOutcome out = confirm(u"TXNMODI001"_s, { u"TA"_s, u"0001"_s }, true, 0);
    EXPECT_FALSE(out.verdict);
    EXPECT_EQ(out.errMsg, u"單據 TA-0001 第 0001 行失敗: STKTB: stock locked\r"_s + summary(1, 0, 1) + u'\r');
    EXPECT_EQ(value(u"SELECT TB018 FROM STKTB WHERE TB001='TA'"_s), u"N");
    // No line posted: the document as it was.
    EXPECT_EQ(value(u"SELECT TA006 FROM STKTA"_s), u"N");
}

TEST_F(PostingFrameworkTest, Modi002CopiesAmountsAndUnconfirmEmptiesTheDate)
{
    rows(u"STKTG"_s, u"TG001,TG002,TG018,FLAG"_s, { { u"TG"_s, u"0001"_s, u"N"_s, 1 } });
    // The amounts 1.5, 2, 9, 3 and 4 are all different, so a value copied from the wrong column
    // shows up in the checks below.
    rows(u"STKTH"_s, u"TH001,TH002,TH003,TH007,TH008,TH015,TH018,TH019,TH020,TH022,TH023,TH024,FLAG"_s,
        { { u"TG"_s, u"0001"_s, u"0001"_s, 1.5, 2, 9, u"TB"_s, 3, 4, u"0001"_s, u"0001"_s, u"N"_s, 1 } });
    rows(u"STKTB"_s, u"TB001,TB002,TB003,TB034,TB045,FLAG"_s, { { u"TB"_s, u"0001"_s, u"0001"_s, 0, 0, 1 } });
    // The date differs from the usual 20240305, so TG019 can only have come from this option.
    const ConfirmOutcome done = confirm(u"TXNMODI002"_s, { u"TG"_s, u"0001"_s }, true, 1, u"20240306"_s);
    ASSERT_TRUE(done.verdict) << done.errMsg.toStdString();
    EXPECT_EQ(value(u"SELECT TG018+'|'+TG019+'|'+TG020 FROM STKTG"_s), u"Y|20240306|U1");
    EXPECT_EQ(value(u"SELECT TB034 FROM STKTB"_s).toDouble(), 1.5);
    EXPECT_EQ(value(u"SELECT TB042 FROM STKTB"_s).toDouble(), 9);
    EXPECT_EQ(value(u"SELECT TB045 FROM STKTB"_s).toDouble(), 4);
    // Taken after the confirmation, not before it: the comparison at the end expects the copied
    // amounts to stay when the document is taken back.
    const Snapshot confirmed = snapshot({ u"STKTB"_s });
    const ConfirmOutcome undone = confirm(u"TXNMODI002"_s, { u"TG"_s, u"0001"_s }, false, 0);
    ASSERT_TRUE(undone.verdict) << undone.errMsg.toStdString();
    // A null date would make the whole joined text null. ISNULL turns it into an empty string, so
    // either form of "no date" is accepted.
    EXPECT_EQ(value(u"SELECT TG018+'|'+ISNULL(TG019,'')+'|' FROM STKTG"_s), u"N||");
    EXPECT_EQ(value(u"SELECT TH024 FROM STKTH"_s), u"N");
    EXPECT_EQ(diff(confirmed, snapshot({ u"STKTB"_s })), QStringList {});
}

// ----- a full disk

// The installation on a small file system of its own: a run on the full disk ends
// with its verdict false, its lines rolled back and the document not posted; with
// room again the next run posts it.
using PostingOnAFullDiskTest = OnSmallFileSystem<PostingFrameworkTest>;

TEST_F(PostingOnAFullDiskTest, ARunEndsFalseAndARunWithRoomPosts)
{
    stockDocument(3);
    // Space already held by the write-ahead log could take the commits of a short run even on a
    // full disk. Cut back to nothing, the log has to grow at the first commit.
    rawSql(u"PRAGMA wal_checkpoint(TRUNCATE)"_s); // commits must grow the files
    disk->fill();
    ScopedTestEngine engine(kFrameworkCode, stockTableMap(), {});
    const ConfirmOutcome full = confirm(kFrameworkCode, { u"TA"_s, u"0001"_s }, true, 1);
    EXPECT_FALSE(full.verdict);
    // The wording is left open, because it depends on which write meets the full disk first.
    EXPECT_FALSE(full.errMsg.isEmpty());
    // Room is made before the tables are read again. The checks that follow then look at what the
    // failed run left, not at the effects of the full disk.
    disk->makeRoom();
    EXPECT_EQ(value(u"SELECT TA006 FROM STKTA"_s), u"N"_s);
    EXPECT_EQ(lineStates(), u"NNN");
    // The current FLAG is read from the master instead of assuming 1, since the failed run may
    // have raised it before it ended.
    const ConfirmOutcome room = confirm(
        kFrameworkCode, { u"TA"_s, u"0001"_s }, true, masterFlag(kFrameworkCode, { u"TA"_s, u"0001"_s }));
    EXPECT_TRUE(room.verdict) << room.errMsg.toStdString();
    EXPECT_EQ(value(u"SELECT TA006 FROM STKTA"_s), u"Y"_s);
    EXPECT_EQ(lineStates(), u"YYY");
}

} // namespace
} // namespace qntest
