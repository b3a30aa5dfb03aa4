/*
 * Copies the status of Turnkey's log rows onto the staged TAXWC messages they belong to, then
 * reports on the result. MakeMainSQL prepares the log query and the two updates, which must exist
 * before FreeBatch walks the log and passes each row through DoOneBatch to writeBack. FreeBatch
 * then adds the event digest and sends the mail, while OnBatchEnter covers the optional summary
 * import and OnBatchExit the error check, the count table and the node service call. The methods
 * share BatchConnect, the options, the result lines and the counters FCommits and FRollBacks.
 */
#include "exchange/TAXPB81Job.h"

#include "core/CallWork.h"
#include "core/DataSetHelpers.h"
#include "core/DateArith.h"
#include "core/Global.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "mig/MigBatchJob.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

QString fieldString(TDataSet &s, const QString &field)
{
    return s.fieldByName(field).asString();
}

// The stored form (YYYYMMDD) of a date option in the user's style or already stored.
QString storedDateOrText(const QString &text)
{
    QString stored;
    // Text that ZtStoredValue does not accept comes back trimmed but otherwise unchanged, and an
    // empty option stays empty, so callers cannot count on eight digits.
    const QString value = plat::trim(text);
    return !value.isEmpty() && ZtStoredValue(vt_Date, value, stored) ? stored : value;
}

// INVOICE_IDENTIFIER of the allowance messages holds a 16-character number.
const QStringList kAllowanceTypes { u"B0101"_s, u"B0401"_s, u"B0501"_s, u"D0401"_s, u"D0501"_s, u"G0401"_s,
    u"G0501"_s };
// Messages whose status goes to the latest staged period of their number.
const QStringList kByNumber { u"B0201"_s, u"B0202"_s, u"B0401"_s, u"B0501"_s, u"D0401"_s, u"D0501"_s,
    u"G0401"_s, u"G0501"_s };

QString quotedList(const QStringList &values)
{
    // B0101 and B0401 become 'B0101','B0401', ready for an IN list. Quotes inside a value are not
    // doubled, so this fits constants such as the message types above.
    return u"'"_s + values.join(u"','"_s) + u"'"_s;
}

} // namespace

TAXPB81Job::TAXPB81Job(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"TAXPB81"_s;
    Caption = Title();
    CheckPower = true;
    for (TADOQuery *query : { &UpdateTAXWC2, &UpdateWC084, &qryTAXWC, &qryDetail, &DeleteTAXWP, &DeleteTAXWQ,
             &InsertTAXWP, &InsertTAXWQ })
        query->connection = &BatchConnect;
    DeclareCondition(u"rgMessageDate"_s, u"事件/訊息日期"_s, ConditionKind::Range, vt_Date).required = true;
    DeclareCondition(u"rgMessageTime"_s, u"事件/訊息時間"_s, ConditionKind::Range, vt_Time);
    DeclareCondition(u"edType"_s, u"訊息類別"_s, ConditionKind::Text);
    DeclareCondition(u"chkError"_s, u"產生錯誤LOG"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"chkG"_s, u"狀態:G:處理完成  不留LOG"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"edMail"_s, u"MAIL帳號(多個逗號分開)"_s, ConditionKind::Text);
    DeclareCondition(
        u"chkSummaryResult"_s, u"匯入turnkey SummaryResult"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"edTurnkeyPath"_s, u"turnkey根 資料夾"_s, ConditionKind::Text)
        .namesFile(JobCondition::FileName::Path)
        .required
        = true;
    DeclareCondition(u"chkTAXWR"_s, u"產生 張數檢核檔"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"chkLineBot"_s, u"呼叫lineBot通知"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"edHost"_s, u"taxpb135 api"_s, ConditionKind::Text).required = true;
    DeclareCondition(u"chkPosNotImport"_s, u"檢查門市未匯入"_s, ConditionKind::Flag, vt_String, u"N"_s);
    RequiredFields = u"edTurnkeyPath,edHost"_s;
}

QString TAXPB81Job::Title()
{
    return u"TURNKEY狀態碼回寫(TAXPB81)"_s;
}

void TAXPB81Job::InitDefaults()
{
    const QString today = plat::today().toString(u"yyyyMMdd"_s);
    // A range option is one text, its start and end joined by a comma; by default both are today.
    SetDefault(u"rgMessageDate"_s, today + u',' + today);
    SetDefault(u"edTurnkeyPath"_s, MigBatchJob::TurnkeyRoot(*dm));
    SetDefault(u"edHost"_s, NodeApi.getHost(false) + u"/tax/taxpb135"_s);
}

QString TAXPB81Job::StartDate() const
{
    return storedDateOrText(OptionRange(u"rgMessageDate"_s).first);
}

QString TAXPB81Job::EndDate() const
{
    return storedDateOrText(OptionRange(u"rgMessageDate"_s).second);
}

QString TAXPB81Job::turnkeyRoot() const
{
    return plat::trim(Option(u"edTurnkeyPath"_s));
}

// ----- the run

void TAXPB81Job::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    if (!TurnkeyPathIsWhole(turnkeyRoot())) {
        const QString refusal = TurnkeyPathRefusal(u"turnkey根 資料夾(_TURNKEY_PATH)"_s, turnkeyRoot());
        addResult(u"XXX "_s + refusal);
        RefuseCondition(refusal);
    }
    // The comparison also drops rows whose STATUS is null, since SQL does not count null as
    // different from 'Agree'.
    QString where = u" /*WHERE*/ WHERE  STATUS<>'Agree' "_s;
    AddWhere(where, u"rgMessageDate"_s, u"SUBSTRING(MESSAGE_DTS,1,8)"_s, u" AND "_s);
    // The run walks the range's days: it must be one, in order.
    DateRange(u"rgMessageDate"_s);
    // Date and time are tested separately. Three days with 0900 to 1200 means those hours on each
    // of the days, not one span from the first morning to the last noon.
    AddWhere(where, u"rgMessageTime"_s, u"SUBSTRING(MESSAGE_DTS,9,4)"_s, u" AND "_s);
    AddWhere(where, u"edType"_s, u"MESSAGE_TYPE"_s, u" = "_s);
    // The identifier is cut by position, and the layout depends on the message type:
    // C0401AB12345678202401 gives KIND C0401 and INVOICE AB12345678, while E0402 has no type in
    // front and gives its first eight characters as INVOICE. The order by MESSAGE_DTS matters to
    // the write-back: when several log rows concern one message, the latest is written last and
    // its status remains.
    PrepareSQL(&qryMain,
        u"SELECT SUBSTRING(INVOICE_IDENTIFIER,10,2) AS TRACK,"
        u" (CASE WHEN MESSAGE_TYPE IN ('E0401','E0402') THEN MESSAGE_TYPE ELSE "
        u"SUBSTRING(INVOICE_IDENTIFIER,1,5) "
        u"END) AS KIND,"
        u" (CASE WHEN MESSAGE_TYPE IN ("_s
            + quotedList(kAllowanceTypes)
            + u") THEN SUBSTRING(INVOICE_IDENTIFIER,6,16)"
              u" WHEN MESSAGE_TYPE='E0401' THEN SUBSTRING(INVOICE_IDENTIFIER,10,10)"
              u" WHEN MESSAGE_TYPE='E0402' THEN SUBSTRING(INVOICE_IDENTIFIER,1,8)"
              u" ELSE SUBSTRING(INVOICE_IDENTIFIER,6,10) END) AS INVOICE,"
              u" (CASE WHEN MESSAGE_TYPE='E0401' THEN '' ELSE SUBSTRING(INVOICE_IDENTIFIER,16,8) END) AS "
              u"INV_DATE,"
              u" STATUS, (CASE STATUS WHEN 'C' THEN 'C:確認' WHEN 'P' THEN 'P:處理中' WHEN 'Agree' THEN "
              u"'Agree:同意接收'"
              u" WHEN 'E' THEN 'E:錯誤' WHEN 'G' THEN 'G:處理完成' WHEN 'I' THEN 'I:處理中斷' ELSE STATUS "
              u"END) AS "
              u"STATUS_C,"
              u" IN_OUT_BOUND, (CASE WHEN IN_OUT_BOUND='O' THEN 'O:傳送' ELSE 'I:接收' END) AS IN_OUT_C,"
              u" SUBSTRING(MESSAGE_DTS,1,8) AS MSG_DATE, SUBSTRING(MESSAGE_DTS,9,4) AS MSG_TIME,"
              u" MESSAGE_TYPE,CATEGORY_TYPE,PROCESS_TYPE,FROM_PARTY_ID,TO_PARTY_ID,CHARACTER_COUNT,"
              u"FROM_ROUTING_ID,TO_ROUTING_ID,SEQNO,SUBSEQNO,UUID,INVOICE_IDENTIFIER"
              u" FROM TURNKEY_MESSAGE_LOG\r\n"_s
            + where + u"\r\n /*ORDER*/ORDER BY [MESSAGE_DTS] "_s);
    // This update names no exact period, so it can reach several rows; writeBack checks how many
    // it changed. UpdateWC084 below goes by the four key columns of a row already read.
    PrepareSQL(&UpdateTAXWC2,
        u" UPDATE TAXWC SET WC084=:STATUS WHERE WC001=:INVOICE AND WC002=:KIND AND WC003>=:YM AND WC090=:IO "_s);
    PrepareSQL(&UpdateWC084,
        u" UPDATE TAXWC SET WC084=:STATUS WHERE WC001=:WC001 AND WC002=:WC002 AND WC003=:WC003 AND WC090=:WC090 "_s);
}

void TAXPB81Job::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    if (!OptionFlag(u"chkSummaryResult"_s))
        return;
    // A failed import ends as a result line and does not leave this method. The Abort handler
    // stands first so that an abort adds no second line.
    try {
        DoImportSummaryResult();
    } catch (const plat::Abort &) {
        // the statement's own line is there
    } catch (const std::exception &e) {
        addResultError(u" 匯入SummaryResult 有誤. "_s + plat::errorText(e));
    }
}

void TAXPB81Job::FreeBatch()
{
    BatchJob::FreeBatch();
    RunSQL(&qryMain, QVariantList {}, 0, true);
    StatusStart(0, PRID, qryMain.recordCount(), 0);
    for (qryMain.first(); !qryMain.eof(); qryMain.next()) {
        // A stop only leaves the loop: the digest and the mail below still follow for the rows
        // done so far.
        if (StopBeforeNext())
            break;
        DoOneBatch();
        StatusProcess();
    }
    qryMain.close();
    if (OptionFlag(u"chkError"_s))
        eventDigest();
    // The mail comes last here because its body is the result text gathered up to this moment, the
    // digest included.
    if (!plat::trim(Option(u"edMail"_s)).isEmpty())
        sendMail();
}

void TAXPB81Job::DoOneBatch()
{
    // The exception is caught per log row, so one failing statement costs that row's status and
    // the loop goes on with the next.
    try {
        writeBack();
    } catch (const std::exception &e) {
        addResultError(u" DoOneBatch 回寫狀態碼時."_s + plat::errorText(e));
    }
}

void TAXPB81Job::OnBatchExit()
{
    QString types;
    AddWhere(types, u"edType"_s, u"WC002"_s, u" = "_s);
    QStringList lines;
    dm->checkTAXWCError(StartDate(), EndDate(), types, lines);
    for (const QString &line : lines)
        addResult(line);
    // The count table and the service call share one try: an exception while rebuilding the counts
    // also skips the listing and the call.
    try {
        if (OptionFlag(u"chkTAXWR"_s)) {
            DoTAXWR();
            showTAXWR();
        }
        // Only the first day of the range is passed on, even when the run covers several.
        if (OptionFlag(u"chkLineBot"_s))
            doLineBot(StartDate());
    } catch (const std::exception &e) {
        addResultError(u"batchExit:"_s + plat::errorText(e));
    }
}

// ----- the status of one log row

void TAXPB81Job::notUpdated(const QString &xFirst, const QString &xStatusC, const QString &xKind,
    const QString &xInvoice, const QString &xInOutC, const QString &xDate)
{
    // Counts the log row as a failure without undoing anything: when too many rows were updated,
    // they keep the new status.
    addResultError(xFirst + xStatusC + u" 訊息類型:"_s + xKind + u" 發票:"_s + xInvoice + u"收發:"_s + xInOutC
        + u" 訊息日期:"_s + xDate);
    ++FRollBacks;
}

// Takes one of four routes by KIND: the latest period of a number, the number range of E0401, the
// branch and track of E0402, or a direct update for the rest. The first two return early; the
// others meet at the check of written at the end.
void TAXPB81Job::writeBack()
{
    TDataSet &r = qryMain;
    const QString invoice = fieldString(r, u"INVOICE"_s), kind = fieldString(r, u"KIND"_s),
                  msgDate = fieldString(r, u"MSG_DATE"_s), status = fieldString(r, u"STATUS"_s),
                  statusC = fieldString(r, u"STATUS_C"_s), track = fieldString(r, u"TRACK"_s),
                  inOutC = fieldString(r, u"IN_OUT_C"_s),
                  identifier = fieldString(r, u"INVOICE_IDENTIFIER"_s);
    const auto setStatus = [&](TDataSet &row) {
        RunSQL(&UpdateWC084,
            QVariantList { status, fieldString(row, u"WC001"_s), fieldString(row, u"WC002"_s),
                fieldString(row, u"WC003"_s), fieldString(row, u"WC090"_s) },
            0, true);
    };
    const QString missing = u" 狀態碼沒更新到:狀態:"_s + statusC + u" 訊息類型:"_s + kind + u" 統編:"_s
        + invoice + u" 字軌:"_s + track + u" 收發:"_s + inOutC + u" 訊息日期:"_s + msgDate;

    // The direction of the message (WC090) is not compared on this route; the highest WC003
    // decides alone. B0101 is not in this list although its number has 16 characters, so it takes
    // the direct update.
    if (kByNumber.contains(kind)) {
        JustDoSQL(&qryTAXWC,
            u" SELECT * FROM TAXWC  WHERE WC001=:WC001 AND WC002=:WC002   ORDER BY WC003 DESC "_s,
            QVariantList { invoice, kind }, 0, true);
        if (qryTAXWC.isEmpty()) {
            qryTAXWC.close();
            addResultError(missing);
            return;
        }
        qryTAXWC.first();
        setStatus(qryTAXWC); // the latest period
        qryTAXWC.close();
        ++FCommits;
        return;
    }
    if (kind == u"E0401"_s) {
        // The offsets count from 0: 12345678-AB10000000-10000049 gives id 12345678, first 10000000
        // and last 10000049. The track at offset 9 is skipped, as WC078 and WC079 are compared
        // with the digits alone.
        const QString id = identifier.mid(0, 8), first = identifier.mid(11, 8), last = identifier.mid(20, 8);
        JustDoSQL(&qryTAXWC,
            u" SELECT *,SUBSTRING(WC067,1,8) AS MSG_DATE FROM TAXWC  WHERE WC005=:WC005 AND WC078=:WC078 AND "
            u"WC079=:WC079   ORDER BY WC003 DESC "_s,
            QVariantList { id, first, last }, 0, true);
        // A missing E0401 row is a warning line and touches neither counter.
        if (qryTAXWC.isEmpty()) {
            qryTAXWC.close();
            addResult(u"WWW 狀態碼沒更新到:狀態:"_s + statusC + u" 訊息類型:"_s + kind + u" 統編:"_s + id
                + u" 發票起號:"_s + first + u" 發票迄號:"_s + last + u" 訊息日期:"_s + msgDate);
            return;
        }
        qryTAXWC.first();
        // MSG_DATE here is the first eight characters of the batch number WC067, so the status is
        // written only when the staged batch and the log row are of the same day. Only the latest
        // period is looked at.
        if (fieldString(qryTAXWC, u"MSG_DATE"_s) == msgDate)
            setStatus(qryTAXWC);
        qryTAXWC.close();
        ++FCommits; // written or not
        return;
    }
    int written = 0;
    if (kind == u"E0402"_s) {
        // By the branch (WC005) and the track: a branch's headers are numbered per track.
        JustDoSQL(&qryTAXWC,
            u" SELECT *,SUBSTRING(WC067,1,8) AS MSG_DATE FROM TAXWC  WHERE WC005=:WC005 AND WC002='E0402' "
            u"AND WC077=:TRACK  ORDER BY WC003 DESC "_s,
            QVariantList { invoice, track }, 0, true);
        if (qryTAXWC.isEmpty()) {
            qryTAXWC.close();
            addResultError(missing);
            return;
        }
        // Each header of the same day gets the status and counts as a commit. With two or more,
        // the check at the end also reports the log row as a failure; with none of that day, it
        // reports it as not updated.
        for (qryTAXWC.first(); !qryTAXWC.eof(); qryTAXWC.next())
            if (fieldString(qryTAXWC, u"MSG_DATE"_s) == msgDate) {
                setStatus(qryTAXWC);
                ++written;
                ++FCommits;
            }
        qryTAXWC.close();
    } else {
        // The period may start up to four months before the message: 20240315 gives 20231115 and
        // so 202311. Rows of an older period with the same number are left alone.
        const QString ym = YmdAdd(msgDate, u"M"_s, -4).left(6);
        // TAXWC marks the direction as "1" for sent and "2" for received, where the log has O and
        // I.
        const QString io = fieldString(r, u"IN_OUT_BOUND"_s) == u"O"_s ? u"1"_s : u"2"_s;
        RunSQL(&UpdateTAXWC2, QVariantList { status, invoice, kind, ym, io }, 0, true);
        written = static_cast<int>(UpdateTAXWC2.rowsAffected());
        // Exactly one changed row is the success case; 0 and 2 or more fall through to the reports
        // below.
        if (written == 1) {
            ++FCommits;
            return;
        }
    }
    if (written == 0)
        notUpdated(u" 狀態碼沒更新到:狀態:"_s, statusC, kind, invoice, inOutC, msgDate);
    else if (written >= 2)
        notUpdated(u" 狀態碼更新超過一筆:狀態:"_s, statusC, kind, invoice, inOutC, msgDate);
}

// ----- the digest of Turnkey's event errors

void TAXPB81Job::eventDigest()
{
    QString select, returns, where, order, ps, display, map;
    // Loads a stored query by its item. A missing definition throws Abort, which also leaves
    // FreeBatch before the mail. Both loads are handed the same where, so the condition for V01
    // has to be put into its statement before V11 is loaded.
    const auto stored = [&](const QString &xItem, QString &xSelect, QString &xDisplay) {
        if (dm->GetMySQL(u"TAXPQ81"_s, xItem, xSelect, returns, where, order, ps, xDisplay, map))
            return;
        // Without it the statement is empty: say which one is missing.
        addResultError(u"查無查詢定義 OpenWin TAXPQ81/"_s + xItem);
        throw plat::Abort();
    };
    stored(u"V01"_s, select, display);
    AddWhere(where, u"rgMessageDate"_s, u"SUBSTRING(EVENTDTS,1,8)"_s, u" AND "_s);
    AddWhere(where, u"rgMessageTime"_s, u"SUBSTRING(EVENTDTS,9,4)"_s, u" AND "_s);
    QStringList lines = select.split(QRegularExpression(u"\r\n|\r|\n"_s));
    ReplaceTaggedLine(lines, u"/*WHERE*/"_s, where, true);
    TADOQuery events(&BatchConnect);
    PrepareSQL(&events, lines.join(u"\r\n"_s));
    RunSQL(&events, QVariantList {}, 0, true);

    QString detailSelect, detailDisplay;
    stored(u"V11"_s, detailSelect, detailDisplay);
    // Prepared once and run again for each event, with SEQNO and SUBSEQNO in that order, so the
    // stored V11 statement has to take these two parameters.
    PrepareSQL(&qryDetail, detailSelect);
    for (events.first(); !events.eof(); events.next()) {
        const QString code = plat::trim(fieldString(events, u"ERRORCODE"_s));
        QString message = fieldString(events, u"MESSAGE_LOG"_s);
        // Only the part before the first semicolon is shown; a message that begins with one
        // becomes empty and can take the default text below.
        if (const qsizetype semicolon = message.indexOf(u';'); semicolon >= 0)
            message = message.left(semicolon);
        if (code == u"-017"_s && message.isEmpty())
            message = u"傳送至中心平台時發生錯誤"_s;
        // Events with these four codes are listed as warnings (WWW), the others as errors (XXX).
        // The code was trimmed above, so padding from the database does not spoil the match.
        static const QStringList warnings { u"-015"_s, u"-017"_s, u"-024"_s, u"-029"_s };
        const QString head = (warnings.contains(code) ? u"WWW 日期:"_s : u"XXX 日期:"_s)
            + fieldString(events, u"DATE1"_s) + u" 時間:"_s + fieldString(events, u"TIME1"_s)
            + u" 公司統編:"_s + fieldString(events, u"PARTY_ID"_s) + u" 錯誤代碼:"_s + code + u" 中文訊息:"_s
            + message;
        RunSQL(&qryDetail,
            QVariantList { fieldString(events, u"SEQNO"_s), fieldString(events, u"SUBSEQNO"_s) }, 0, true);
        dm->SetFieldLabel(&qryDetail, detailDisplay);
        QStringList rows;
        for (qryDetail.first(); !qryDetail.eof(); qryDetail.next()) {
            const QString row = RecordText(&qryDetail);
            rows << (fieldString(qryDetail, u"STATUS"_s).startsWith(u'E') ? u"XXX "_s + row : row);
        }
        qryDetail.close();
        addResult(head);
        // The detail rows form one result entry, parted by carriage returns. An entry of five
        // characters or fewer after trimming is left out, so an event without details shows its
        // head alone.
        const QString detail = rows.join(u'\r');
        if (plat::trim(detail).size() > 5)
            addResult(detail);
    }
    events.close();
}

// ----- the mail and the node service

void TAXPB81Job::sendMail()
{
    const QString subject = u"TURNKEY狀態碼回寫(TAXPB81)通知,"_s + Glb->Company + u" 時間:"_s
        + plat::now().toString(u"yy-MM-dd HH:mm:ss"_s);
    const QString error = dm->DoMySendMail(Glb->AdminMail, Glb->AdminMail, plat::trim(Option(u"edMail"_s)),
        QString(), QString(), subject, Glb->SendMainServer, QString(), resultText(), false);
    // A failed mail is told, not taken as sent.
    if (!error.isEmpty())
        addResultError(u" SEND MAIL FAILED."_s + error);
}

void TAXPB81Job::doLineBot(const QString &xDate)
{
    FApiUrl = plat::trim(Option(u"edHost"_s));
    const QString caption = u"CALL 傳到lineBot "_s + FApiUrl;
    // Taken before the call, so an error line carries the time the call began, not the time it
    // failed.
    const QString time = plat::now().toString(u"HH:mm:ss"_s);
    // Without the node service's host (a site that has none) the address has no server to call.
    const QUrl url(FApiUrl);
    // The host is tested as well because a bare path such as /tax/taxpb135 is a valid relative
    // address for QUrl.
    if (!url.isValid() || url.host().isEmpty()) {
        addResult(time + u"XXX "_s + caption
            + u" 錯誤: taxpb135 api 未指定主機,請設定個案參數 _NODE_APP(節點服務主機)及 _NODE_PORT"_s);
        return;
    }
    try {
        QString reply;
        QStringList lines;
        // The service takes a range of dates; sending the same day as both ends asks for that day
        // alone.
        const bool posted = dm->httpPost(
            caption, FApiUrl, reply, { u"date1="_s + xDate, u"date2="_s + xDate }, lines, nullptr, 3);
        for (const QString &line : lines)
            addResult(line);
        ReplyBody = reply;
        // Success needs both a completed post and a reply that is just OK in any letter case; "ok"
        // passes, while OK with other text around it is reported as an error.
        if (!posted || reply.toUpper() != u"OK"_s)
            addResult(time + u"XXX "_s + caption + u" 錯誤 "_s);
    } catch (const std::exception &e) {
        addResult(time + u"XXX "_s + caption + u" 錯誤: "_s + plat::errorText(e));
    }
}

QN_REGISTER_JOB(TAXPB81Job, "TAXPB81")
