/*
 * Takes in a buyer's rejection in two passes. ImportMessage turns a file into a staged header row;
 * DoOneBatch walks the staged rows and hands each to reject(), which checks the seller, marks the
 * documents, un-confirms them and may chain the A0302 job. The Str() calls in reject() read the
 * current row of qryMain, so it works only inside that walk. The marks are committed before any
 * un-confirming, and the workbook comes last, once the base class has finished the batch.
 */
#include "exchange/TAXPB86Job.h"

#include "core/Messages.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "exchange/TurnkeyQueries.h"
#include "jobs/JobRegistry.h"
#include "jobs/PostingHost.h"
#include "mig/MigFiles.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"
#include "platform/workbook/Workbook.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

const QString kDashes(54, u'-');

} // namespace

TAXPB86Job::TAXPB86Job(TdmBase *xDm) : ReceiveJob(xDm)
{
    PRID = u"TAXPB86"_s;
    Caption = Title();
    FBlankBeforeFailure = false;
    FBlankBeforeMoveError = false;
    DeclareCondition(
        u"chkUPDATE"_s, u"接收後回寫發票退回(拒收)相關欄位"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    // Read only inside reject(), so with chkUPDATE off no confirmation is sent either.
    DeclareCondition(
        u"chkSend"_s, u"接收後立即回傳確認TURNKEY  A0302(TAXPB87)"_s, ConditionKind::Flag, vt_String, u"N"_s);
}

QString TAXPB86Job::Title()
{
    return u"A0301[B2B]交換退回賣方接收作業(TAXPB86)"_s;
}

QString TAXPB86Job::PathDescription() const
{
    return u"A0301退回(拒收)發票訊息(B2B)下載XML資料"_s;
}

QString TAXPB86Job::SuccessPathDescription() const
{
    return u"A0301退回(拒收)發票訊息(B2B)下載XML資料成功匯入搬移路徑"_s;
}

void TAXPB86Job::ResetValues()
{
    SetReceivedValues(u"COPTG"_s);
}

bool TAXPB86Job::ImportMessage()
{
    // Each pair names an element and the number of the WC column it fills: RejectDate goes to
    // WC045, RejectTime to WC046 and RejectReason to WC068, from where reject() copies them to the
    // slips and bills.
    ReadFields(Root(u"RejectInvoice"_s),
        { { u"RejectInvoiceNumber", 1 }, { u"InvoiceDate", 4 }, { u"BuyerId", 5 }, { u"SellerId", 6 },
            { u"RejectDate", 45 }, { u"RejectTime", 46 }, { u"Remark", 53 }, { u"RejectReason", 68 } },
        false, FInsertTAXWC);
    SetPeriod();
    DeleteStaged(true);
    InsertHeader();
    return true;
}

QString TAXPB86Job::WorkbookFile() const
{
    // Built from the batch number: a batch 123 gives 123.XLS in the success folder.
    // writeWorkbook() calls it after the base run, so FWC067 must still hold the batch then.
    return JoinPath(plat::trim(Option(u"edSucessPath"_s)), FWC067 + u".XLS"_s);
}

void TAXPB86Job::FreeBatch()
{
    // The base run goes first because writeWorkbook() selects the rows this batch has staged.
    ReceiveJob::FreeBatch();
    writeWorkbook();
}

void TAXPB86Job::DoOneBatch()
{
    // With the flag off the files are still staged, but no slip or bill is touched.
    if (!OptionFlag(u"chkUPDATE"_s))
        return;
    for (qryMain.first(); !qryMain.eof(); qryMain.next()) {
        if (StopRequested()) {
            addResultWarning(u"使用者中斷執行!"_s);
            break;
        }
        // The try encloses a single row, so a failure ends that rejection and the loop goes on
        // with the next. An Abort adds no line here; other exceptions are reported. Either way
        // WrittenBack and AfterCommit are skipped for the row.
        try {
            // A seller mismatch returns false: it is not counted in FCommits, yet WrittenBack and
            // AfterCommit still run for it.
            if (reject())
                ++FCommits;
            WrittenBack();
            if (AfterCommit)
                AfterCommit(Str(u"WC001"_s));
        } catch (const plat::Abort &) {
        } catch (const std::exception &e) {
            addResultError(plat::errorText(e));
        }
        if (OnIdle)
            OnIdle();
    }
}

bool TAXPB86Job::reject()
{
    const QString number = Str(u"WC001"_s);
    // Number, invoice date and buyer, in the order in which the slip and the bill statements below
    // name their parameters. All three must match; if none do, both lists stay empty and the
    // rejection still counts as done.
    const QVariantList invoice { number, Str(u"WC004"_s), Str(u"WC005"_s) };
    // Only the invoice's own seller can reject it: another party's message touches nothing.
    if (!sellerIssued(number, Str(u"WC003"_s), Str(u"WC006"_s))) {
        addResultError(u" 退回訊息的賣方統編 "_s + Str(u"WC006"_s)
            + u" 不是發票的開立統編,不處理退回.發票號碼:"_s + number);
        return false;
    }
    QList<Document> bills, slips;
    {
        // The documents are selected, then marked returned; the marks are committed
        // before the posting engines, on their own connections, un-confirm them.
        plat::db::Transaction transaction(BatchConnect);
        // Copies the rows into a list and closes qryTemp, because the same query object serves
        // both selects and the documents are needed long after. The prefix picks the columns: "TG"
        // reads TG001 to TG003.
        const auto select = [this, &invoice](const QString &xSql, const QString &xPrefix) {
            if (!PrepareSQL(&qryTemp, xSql))
                throw plat::Abort();
            Exec(qryTemp, invoice);
            QList<Document> result;
            for (qryTemp.first(); !qryTemp.eof(); qryTemp.next())
                result.append({ qryTemp.fieldByName(xPrefix + u"001"_s).asString(),
                    qryTemp.fieldByName(xPrefix + u"002"_s).asString(),
                    qryTemp.fieldByName(xPrefix + u"003"_s).asString() });
            qryTemp.close();
            return result;
        };
        // Unlike the update below, this does not ask for a blank TG268, so a slip marked by an
        // earlier run but still confirmed is picked up and tried again.
        slips = select(
            u"SELECT TG001,TG002,TG003 FROM COPTG WHERE TG014=:TG014 AND TG021=:TG021 AND TG015=:TG015  AND TG023='Y' AND TG259='Y' "_s,
            u"TG"_s);
        bills = select(
            u"SELECT TA001,TA002,TA003 FROM ACRTA WHERE TA015=:TA015 AND TA016=:TA016 AND TA007=:TA007  AND TA025='Y' AND TA259='Y' "_s,
            u"TA"_s);
        // Date, time and reason come first for the SET part, then the three invoice keys for the
        // WHERE part; this order must follow the parameters of both updates.
        const QVariantList returned
            = QVariantList { Str(u"WC045"_s), Str(u"WC046"_s), Str(u"WC068"_s) } + invoice;
        // The blank test on the return date and time keeps the first rejection's values when the
        // message is processed again. If either statement cannot be prepared, the Abort leaves the
        // block before the commit.
        for (const QString &update :
            { u" UPDATE COPTG SET TG263='Y',TG268=:TG268,TG269=:TG269,TG270=:TG270 WHERE TG014=:TG014 AND TG021=:TG021 AND TG015=:TG015  AND TG023='Y' AND TG259='Y' AND TG268='' AND TG269='' "_s,
                u" UPDATE ACRTA SET TA263='Y',TA268=:TA268,TA269=:TA269,TA270=:TA270 WHERE TA015=:TA015 AND TA016=:TA016 AND TA007=:TA007  AND TA025='Y' AND TA259='Y' AND TA268='' AND TA269='' "_s }) {
            if (!PrepareSQL(&qryOther, update))
                throw plat::Abort();
            Exec(qryOther, returned);
        }
        transaction.commit();
    }
    addResult(kDashes);
    addResult(u"發票號碼"_s + number);
    QString reason;
    // A bill that cannot be un-confirmed is reported with its reason and does not hold back the
    // other bills or the slips.
    for (const Document &bill : bills) {
        if (unconfirm(u"TXNACRI02"_s, bill, reason))
            addResult(u"結帳單取消確認成功"_s + bill.type + u'-' + bill.number);
        else
            addResult(u"XXX-結帳單無法取消確認"_s + bill.type + u'-' + bill.number + u' ' + reason);
    }
    int count = 0;
    for (const Document &slip : slips) {
        // The default TransManagerID makes the engine name TXNCOPI08.
        if (!unconfirm(u"TXN"_s + TransManagerID, slip, reason)) {
            addResult(u"XXX-銷貨單無法取消確認"_s + slip.type + u'-' + slip.number + u' ' + reason);
            continue;
        }
        addResult(u"銷貨單取消確認成功"_s + slip.type + u'-' + slip.number);
        // The slip becomes a line of the rejection.
        QVariantList line = LineValues();
        line[WD(1)] = number;
        line[WD(2)] = MessageType();
        line[WD(3)] = Str(u"WC003"_s);
        // Counts only slips that were un-confirmed, so the line numbers have no gaps: of three
        // slips with the second failing, the first gets 001 and the third 002.
        line[WD(4)] = plat::formatZeroPad(++count, 3);
        line[WD(17)] = slip.type;
        line[WD(18)] = slip.number;
        line[WD(90)] = u"2"_s;
        RunSQL(&InsertTAXWD, line, 0, false);
    }
    addResult(kDashes);
    // Comes after the marks because TAXPB87 selects slips by their return date, time and reason.
    // It is reached even when some documents stayed confirmed.
    if (OptionFlag(u"chkSend"_s))
        sendConfirmation(number);
    return true;
}

// Looks for number tracks whose number range and period range both cover the invoice, and compares
// the company number of each with the message's seller. For example, AB00000120 lies in a track
// from AB00000100 to AB00000149. One match among several tracks is enough; no track at all means
// false, and a failed query aborts the row instead.
bool TAXPB86Job::sellerIssued(const QString &xNumber, const QString &xPeriod, const QString &xSeller)
{
    TADOQuery tracks(&BatchConnect);
    // Number and period are each passed twice, one value for every place where the statement names
    // them.
    if (!JustDoSQL(&tracks,
            u" SELECT MA003 FROM TAXMB INNER JOIN TAXMA ON MA001=MB001 WHERE MB006<=:WC001 AND MB007>=:WC001 "
            "AND MB002<=:WC003 AND MB003>=:WC003 "_s,
            QVariantList { xNumber, xNumber, xPeriod, xPeriod }, 0, false))
        throw plat::Abort();
    for (tracks.first(); !tracks.eof(); tracks.next())
        if (plat::trim(tracks.fieldByName(u"MA003"_s).asString()) == plat::trim(xSeller))
            return true;
    return false;
}

bool TAXPB86Job::unconfirm(const QString &xEngine, const Document &xDocument, QString &xReason)
{
    // The caller reuses one string for all documents, so an old reason must not show up with the
    // next failure.
    xReason.clear();
    PostingHost *host = postingHost();
    if (!host) {
        xReason = PostingNotAvailableText();
        return false;
    }
    const QVariantList run { QString(), u"N"_s, u"UNDO"_s, xDocument.type, xDocument.number, 0,
        xDocument.date, plat::today().toString(u"yyyyMMdd"_s) };
    // The run values travel as one nested element, wrapped in a QVariant, not as further entries
    // of the option list.
    const QVariantList option { xEngine, FCompanyID, u"S"_s, FUserID, QString(), QVariant(run) };
    // Exceptions become a reason and false, so the caller's loops continue with the next document.
    try {
        QString description;
        if (host->ConfirmByTxnCode(option, nullptr, xReason, nullptr, description))
            return true;
    } catch (const std::exception &e) {
        xReason = plat::errorText(e);
    }
    return false;
}

void TAXPB86Job::sendConfirmation(const QString &xNumber)
{
    // The partner's number goes into the preset only as an invoice number.
    static const QRegularExpression invoiceNumber(u"^[A-Z]{2}[0-9]{8}$"_s);
    if (!invoiceNumber.match(xNumber).hasMatch()) {
        addResultError(u" 發票號碼不合格式,不回傳確認A0302(TAXPB87):"_s + xNumber);
        return;
    }
    const QString code = u"TAXPB87"_s;
    // The same number is given as both ends of the range: AB12345678 becomes
    // "sp04=AB12345678,AB12345678". TAXPB87 refuses to run on a range with one end blank.
    const QString preset = u"sp04="_s + xNumber + u',' + xNumber;
    QString message;
    // The confirmation runs within this run.
    if (CallProgram) {
        bool called = false;
        RunChained([&] { called = CallProgram(code, preset, message); });
        if (!called)
            addResultError(message);
        return;
    }
    HeadlessRun run;
    RunChained([&] { run = RunJobHeadless(code, dm, preset, DispatcherRun); });
    if (!run.ran)
        addResultError(u"XXX 呼叫:(TAXPB87) 錯誤!"_s);
    // The chained job's lines are merged into this run's result, with blank ones dropped.
    for (const QString &line : run.result().split(u'\n', Qt::SkipEmptyParts))
        addResult(line);
}

void TAXPB86Job::writeWorkbook()
{
    QString select, returns, where, order, ps, display, map;
    if (!dm->GetMySQL(u"TAXPQ80"_s, u"W05"_s, select, returns, where, order, ps, display, map)) {
        addResultError(u"查無查詢定義 OpenWin TAXPQ80/W05"_s);
        return;
    }
    where += u" AND WC067="_s + QuotedStr(FWC067);
    TADOQuery rows(&BatchConnect);
    PrepareSQL(&rows, TurnkeyQueries::PlaceWhere(select, where));
    RunSQL(&rows, QVariantList {}, 0, true);
    dm->SetFieldLabel(&rows, display);
    plat::Workbook book;
    dm->DoDataSet2Flex(&rows, &book, plat::paths::toLocal(WorkbookFile()), false);
}

QN_REGISTER_JOB(TAXPB86Job, "TAXPB86")
