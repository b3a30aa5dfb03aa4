/*
 * Writes status rows to TAXWG for the numbers of the selected allocation ranges and can then write
 * blank ranges and skipped numbers back to TAXWF. MakeMainSQL prepares the statements,
 * OnBatchEnter empties the old work rows, and BeforeOneBatch fills TAXWG range by range, matching
 * numbers against slips or bills held in a hash. With chk05, OnBatchExit starts the second pass,
 * OtherBatch, which walks qryMain again and reads the TAXWG rows of the first pass, so it cannot
 * run before them.
 */
#include "tracks/TAXPB110Job.h"
#include "core/DataSetHelpers.h"

#include "core/DateArith.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "tracks/InvoiceTracks.h"

using namespace Qt::StringLiterals;

TAXPB110Job::TAXPB110Job(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"TAXPB110"_s;
    Caption = Title();
    for (TADOQuery *query :
        { &qryTAXMA, &qryTAXMB, &qryPOSMD, &SelectMAX_TAXNO, &qryCOPTG, &qryPOSTA, &qryCOPTI, &InsertTAXWG,
            &qryTAXWG, &UpdateTAXWF, &qryTAXWG2, &InsertTAXWF, &qryMaxWF006, &UpdateMD009, &UpdateWF034 })
        query->connection = &BatchConnect;
    DeclareCondition(u"me03"_s, u"選擇發票期別(雙月)"_s, ConditionKind::Text, vt_YYMM).required = true;
    DeclareCondition(u"cbo02"_s, u"申報方式"_s, ConditionKind::Choice, vt_String, u"3"_s);
    DeclareCondition(u"edWF002"_s, u"分支機構統一編號"_s, ConditionKind::Text);
    DeclareCondition(u"edWE005"_s, u"發票字軌"_s, ConditionKind::Text);
    DeclareCondition(u"chk04"_s, u"加檢查發票超過已用編號"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    DeclareCondition(u"chk05"_s, u"回寫發票空白起迄號及跳號"_s, ConditionKind::Flag, vt_String, u"Y"_s);
}

QString TAXPB110Job::Title()
{
    return u"跳號暫存檔與空白號碼起迄產生作業(TAXPB110)"_s;
}

QString TAXPB110Job::Notes()
{
    return u"*.發票多會等較久\n*.有些空白或跳號是因發票未上傳就作廢產\n生.(因為未上傳.對國稅局來說是空白)"_s;
}

void TAXPB110Job::InitDefaults()
{
    SetDefault(u"me03"_s, YmToDisplay(YmAddMonths(plat::today().toString(u"yyyyMM"_s), -1)));
}

QString TAXPB110Job::typeCode() const
{
    // Choices 1 and 2 map to types 7 and 8; anything else, such as the default 3, gives an empty
    // text, which callers take as no type filter.
    const QString choice = plat::trim(Option(u"cbo02"_s));
    return choice == u"1" ? u"7"_s : choice == u"2" ? u"8"_s : QString();
}

// Builds the same filter for TAXWG and TAXWF, whose columns differ here only in prefix: WF gives
// WF002 to WF005. The result continues an existing condition, so the statement needs a WHERE
// clause before it, if only 1=1.
QString TAXPB110Job::conditions(const QString &xPrefix)
{
    QString where;
    AddWhere(where, u"edWF002"_s, xPrefix + u"002"_s, u" = "_s);
    const QString type = typeCode();
    if (!type.isEmpty())
        where += u" and "_s + xPrefix + u"003='"_s + type + u"' "_s;
    AddWhere(where, u"me03"_s, xPrefix + u"004"_s, u" = "_s);
    AddWhere(where, u"edWE005"_s, xPrefix + u"005"_s, u" = "_s);
    return where;
}

void TAXPB110Job::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    FPlv = Glb->CustomID == u"PLV"_s;
    // conditions() does not fit here, because the branch is a TAXWF column while type, period and
    // track are filtered on TAXWE.
    QString where;
    AddWhere(where, u"edWF002"_s, u"WF002"_s, u" = "_s);
    const QString type = typeCode();
    if (!type.isEmpty())
        where += u" and WE003='"_s + type + u"' "_s;
    AddWhere(where, u"me03"_s, u"WE004"_s, u" = "_s);
    AddWhere(where, u"edWE005"_s, u"WE005"_s, u" = "_s);
    // WF014='N' leaves out the skipped-number rows that OtherBatch inserts with Y, and also tracks
    // without an allocation row, whose joined WF014 is null.
    PrepareSQL(&qryMain,
        u" SELECT WE001,WE003,WE004,WE005,WF002,WF006,WF007,WF008,WF009,WF012,WF013,WF016,WF017 FROM TAXWE  "
        u"LEFT JOIN TAXWF ON WE001=WF001 AND WE003=WF003 AND WE004=WF004 AND WE005=WF005 WHERE WF014='N'  "_s
            + where + u"ORDER BY WE001,WF002,WE003,WE004,WE005,WF016,WF006 "_s);
    PrepareSQL(&qryTAXMA, u"SELECT MA001 FROM TAXMA WHERE MA003=:MA003 ORDER BY MA001 "_s);
    PrepareSQL(&qryTAXMB,
        u" SELECT *  FROM  TAXMB WITH (NOLOCK)  WHERE  MB001=:MB001 AND MB002=:MB002 AND MB003=:MB003 AND "
        u"MB004=:MB004 AND MB006=:MB006 AND MB007=:MB007 "_s);
    PrepareSQL(&qryPOSMD,
        u" SELECT *  FROM  POSMD WITH (NOLOCK)  WHERE  MD001=:MD001 AND MD002=:MD002 AND MD003=:MD003 AND "
        u"MD005=:MD005 AND MD006=:MD006 AND MD007=:MD007 AND MD008=:MD008 AND MD011=:MD011 "_s);
    // Cancelled bills do not count, so a cancelled number at the end does not move the last used
    // number.
    PrepareSQL(&SelectMAX_TAXNO,
        u" SELECT MAX(TAXNO) AS [已用編號] FROM POSTA  WHERE CANCEL<>'Y' AND STORENO=:A AND TAXNO>=:MD006007 "
        u"AND "
        u"TAXNO<=:MD006008 AND SUBSTRING(DATE1,1,6)>=:M1 AND (SUBSTRING(DATE1,1,6)<=:M2)  "_s);
    PrepareSQL(&qryCOPTG,
        u" SELECT TG001,TG002,TG014,TG021,TG023,TG045,TG046,TG259,TG263,TG264  FROM  COPTG WITH (NOLOCK)  "
        u"WHERE  ((TG038 >=:TG038A) AND (TG038<=:TG038B))  ORDER BY TG001,TG002 "_s);
    // The amount is TOTAL less PAYBILL when PRICE_O is 0, otherwise PRICE_D less PAYBILL but not
    // below 0.
    PrepareSQL(&qryPOSTA,
        u" SELECT TAXNO,STORENO,POSNO,DATE1,PRICE,TAX,CANCEL,TG259,TG264,TG263,"
        u"(CASE WHEN PRICE_O=0 THEN POSTA.TOTAL-POSTA.PAYBILL ELSE (CASE WHEN (PRICE_D-PAYBILL) <= 0 THEN 0 "
        u"ELSE PRICE_D-PAYBILL END) END) as [發票金額] FROM POSTA WITH (NOLOCK) "
        u" WHERE SUBSTRING(DATE1,1,6)>=:M1 AND SUBSTRING(DATE1,1,6)<=:M2 ORDER BY TAXNO "_s);
    // Newest first, since newestReturn reads just the first row.
    PrepareSQL(&qryCOPTI,
        u"SELECT TI001,TI002,TI019 FROM COPTI WHERE TI401=:TI401 AND TI402=:TI402 ORDER BY TI003 DESC "_s);
    PrepareSQL(&InsertTAXWG,
        u"INSERT INTO TAXWG (POSNO,STORENO,TG001,TG002,WG001,WG002,WG003,WG004,WG005,WG006,WG007,WG008,WG009,"
        u"WG010,WG011,WG012,WG013,WG014,WG015,WG016,WG017,WG018,WG019) VALUES (:POSNO,:STORENO,:TG001,:TG002,"
        u":WG001,:WG002,:WG003,:WG004,:WG005,:WG006,:WG007,:WG008,:WG009,:WG010,:WG011,:WG012,:WG013,:WG014,"
        u":WG015,:WG016,:WG017,:WG018,:WG019) "_s);
    // Status 4 marks numbers beyond the last used one without a document, so the maximum is the
    // last number that is not part of the blank tail.
    PrepareSQL(&qryTAXWG,
        u"SELECT MAX(ISNULL(WG009,'')) AS MAX_WG009 FROM TAXWG  WHERE WG018=:WG018 AND WG002=:WG002 AND "
        u"WG003=:WG003 AND WG004=:WG004 AND WG005=:WG005 AND WG006=:WG006 AND WG012<>'4'  "_s);
    PrepareSQL(&UpdateTAXWF,
        u"UPDATE TAXWF SET WF010=:WF010,WF011=:WF011 WHERE  WF013<>'1' AND WF016=:WF016 AND WF002=:WF002 AND "
        u"WF003=:WF003 AND WF004=:WF004 AND WF005=:WF005 AND WF006=:WF006  "_s);
    PrepareSQL(&qryTAXWG2,
        u"SELECT * FROM TAXWG  WHERE WG018=:WG018 AND WG002=:WG002 AND WG003=:WG003 AND WG004=:WG004 AND "
        u"WG005=:WG005 AND WG006=:WG006 AND WG012='3' "_s);
    PrepareSQL(&InsertTAXWF,
        u"INSERT INTO TAXWF "
        u"(WF001,WF002,WF003,WF004,WF005,WF006,WF007,WF008,WF009,WF010,WF011,WF012,WF013,WF014,"
        u"WF016) VALUES (:WF001,:WF002,:WF003,:WF004,:WF005,:WF006,:WF007,:WF008,:WF009,:WF010,:WF011,:WF012,"
        u":WF013,:WF014,:WF016) "_s);
    PrepareSQL(&qryMaxWF006,
        u"SELECT WF006 FROM TAXWF WHERE WF001=:WF001 AND WF002=:WF002 AND WF003=:WF003 AND WF004=:WF004 AND "
        u"WF005=:WF005 AND WF016=:WF016 "_s);
    PrepareSQL(&UpdateMD009,
        u"UPDATE POSMD SET MD009=:MD009 WHERE MD001=:MD001 AND MD002=:MD002 AND MD003=:MD003 AND "
        u"MD004=:MD004 "
        u"AND MD006=:MD006 AND MD011=:MD011 "_s);
    PrepareSQL(&UpdateWF034,
        u"UPDATE TAXWF SET WF034=:WF034 WHERE WF001=:WF001 AND WF002=:WF002 AND WF003=:WF003 AND "
        u"WF004=:WF004 "
        u"AND WF005=:WF005 AND WF006=:WF006 AND WF016=:WF016 "_s);
}

// The separator keeps neighbouring parts from running together, so AB with C and A with BC differ.
// clearSkipped and OtherBatch must pass the parts in the same order, or saved marks are not found.
QString TAXPB110Job::markKey(const QStringList &xParts)
{
    return xParts.join(u'|');
}

void TAXPB110Job::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    // Old work rows for the same filter go first; otherwise a rerun could leave two rows for one
    // number, and OtherBatch would write it back twice.
    JustDoSQL(&qryTemp, u"DELETE TAXWG WHERE 1=1  "_s + conditions(u"WG"_s), QVariantList {}, 0, true);
    // The write-back clears the skipped-number rows in its own transaction; without it
    // they stay, with their numbers and void-generated marks.
    if (!OptionFlag(u"chk05"_s))
        JustDoSQL(&qryTemp,
            u"UPDATE TAXWF SET WF010='',WF011='' WHERE WF013<>'1'  AND WF014<>'Y' "_s + conditions(u"WF"_s),
            QVariantList {}, 0, true);
}

void TAXPB110Job::exec(TADOQuery &xQuery, const QVariantList &xTerms)
{
    // The write-back runs its statements through here so that a failure ends the pass at once,
    // instead of continuing on half-written ranges.
    if (!RunSQL(&xQuery, xTerms, 0, true))
        throw plat::Abort();
}

void TAXPB110Job::clearSkipped()
{
    const QString skipped = conditions(u"WF"_s);
    // The marks of the skipped numbers that are about to be written again.
    FWF034.clear();
    // The marks have to be read before the delete below removes their rows. Only non-zero ones are
    // kept, so a missing key later means there is nothing to restore.
    if (!JustDoSQL(&qryTemp,
            u"SELECT WF001,WF002,WF003,WF004,WF005,WF016,WF010,WF034 FROM TAXWF WHERE WF014='Y' "
            u"AND ISNULL(WF034,0)<>0 "_s
                + skipped,
            QVariantList {}, 0, true))
        throw plat::Abort();
    for (qryTemp.first(); !qryTemp.eof(); qryTemp.next())
        FWF034.insert(markKey({ TrimmedFieldText(qryTemp, u"WF001"_s), TrimmedFieldText(qryTemp, u"WF002"_s),
                          TrimmedFieldText(qryTemp, u"WF003"_s), TrimmedFieldText(qryTemp, u"WF004"_s),
                          TrimmedFieldText(qryTemp, u"WF005"_s), TrimmedFieldText(qryTemp, u"WF016"_s),
                          TrimmedFieldText(qryTemp, u"WF010"_s) }),
            qryTemp.fieldByName(u"WF034"_s).value());
    qryTemp.close();
    const QStringList statements { QString(u"DELETE TAXWF WHERE WF014='Y'  "_s + skipped),
        QString(u"UPDATE TAXWF SET WF010='',WF011='' WHERE WF013<>'1'  "_s + skipped) };
    for (const QString &sql : statements)
        if (!JustDoSQL(&qryTemp, sql, QVariantList {}, 0, true))
            throw plat::Abort();
}

void TAXPB110Job::OnBatchExit()
{
    BatchJob::OnBatchExit();
    if (!OptionFlag(u"chk05"_s))
        return;
    addResult(u"回寫發票空白起迄號及跳號..."_s);
    DoOtherBatch();
}

// Loads the slips of the period's two months once per range, so that BeforeOneBatch can look up a
// number without a query for each. Keys are the trimmed full invoice numbers with track; slips
// without one are skipped, and for a repeated number the lowest slip key wins.
QHash<QString, TAXPB110Job::Document> TAXPB110Job::slips(const QString &xM1, const QString &xM2)
{
    QHash<QString, Document> found;
    RunSQL(&qryCOPTG, QVariantList { xM1, xM2 }, 0, true);
    for (qryCOPTG.first(); !qryCOPTG.eof(); qryCOPTG.next()) {
        const QString number = TrimmedFieldText(qryCOPTG, u"TG014"_s);
        if (number.isEmpty() || found.contains(number))
            continue;
        Document d;
        d.flags.found = true;
        d.flags.uploaded = TrimmedFieldText(qryCOPTG, u"TG259"_s);
        d.flags.voidUploaded = TrimmedFieldText(qryCOPTG, u"TG264"_s);
        d.flags.voided = TrimmedFieldText(qryCOPTG, u"TG263"_s);
        d.flags.confirm = TrimmedFieldText(qryCOPTG, u"TG023"_s);
        d.TG001 = TrimmedFieldText(qryCOPTG, u"TG001"_s);
        d.TG002 = TrimmedFieldText(qryCOPTG, u"TG002"_s);
        d.date = TrimmedFieldText(qryCOPTG, u"TG021"_s);
        d.tax = qryCOPTG.fieldByName(u"TG046"_s).asFloat();
        d.amount = qryCOPTG.fieldByName(u"TG045"_s).asFloat() + d.tax;
        found.insert(number, d);
    }
    qryCOPTG.close();
    return found;
}

// Same shape as slips(), but a bill carries its cancel flag, which OfBill tests, and no confirm
// code or slip key; those fields stay empty.
QHash<QString, TAXPB110Job::Document> TAXPB110Job::bills(const QString &xM1, const QString &xM2)
{
    QHash<QString, Document> found;
    RunSQL(&qryPOSTA, QVariantList { xM1, xM2 }, 0, true);
    for (qryPOSTA.first(); !qryPOSTA.eof(); qryPOSTA.next()) {
        const QString number = TrimmedFieldText(qryPOSTA, u"TAXNO"_s);
        if (number.isEmpty() || found.contains(number))
            continue;
        Document d;
        d.flags.found = true;
        d.flags.uploaded = TrimmedFieldText(qryPOSTA, u"TG259"_s);
        d.flags.voidUploaded = TrimmedFieldText(qryPOSTA, u"TG264"_s);
        d.flags.voided = TrimmedFieldText(qryPOSTA, u"TG263"_s);
        d.flags.cancel = TrimmedFieldText(qryPOSTA, u"CANCEL"_s);
        d.POSNO = TrimmedFieldText(qryPOSTA, u"POSNO"_s);
        d.STORENO = TrimmedFieldText(qryPOSTA, u"STORENO"_s);
        d.date = TrimmedFieldText(qryPOSTA, u"DATE1"_s);
        d.amount = qryPOSTA.fieldByName(u"發票金額"_s).asFloat();
        d.tax = qryPOSTA.fieldByName(u"TAX"_s).asFloat();
        found.insert(number, d);
    }
    qryPOSTA.close();
    return found;
}

// Returns the last used number without its track, to be compared with the parts in WF007 and
// WF008. Slips take it from the TAXMB record of the range; bills take the highest uncancelled
// number and store it in POSMD when it differs.
QString TAXPB110Job::lastUsed(bool xSlips, const QString &xM1, const QString &xP)
{
    const QString track = TrimmedFieldText(qryMain, u"WE005"_s);
    const QString first = TrimmedFieldText(qryMain, u"WF007"_s), last = TrimmedFieldText(qryMain, u"WF008"_s);
    if (xSlips) {
        QString company;
        RunSQL(&qryTAXMA, QVariantList { TrimmedFieldText(qryMain, u"WE001"_s) }, 0, true);
        if (!qryTAXMA.isEmpty())
            company = TrimmedFieldText(qryTAXMA, u"MA001"_s);
        qryTAXMA.close();
        RunSQL(&qryTAXMB,
            QVariantList { company, xM1, xP, TrimmedFieldText(qryMain, u"WE003"_s), QString(track + first),
                QString(track + last) },
            0, true);
        // Without a TAXMB row the whole range counts as used. Otherwise mid(2, 8) drops the track:
        // AB00000123 gives 00000123.
        const QString used = qryTAXMB.isEmpty() ? last : TrimmedFieldText(qryTAXMB, u"MB008"_s).mid(2, 8);
        qryTAXMB.close();
        return used;
    }
    const QString store = TrimmedFieldText(qryMain, u"WF012"_s);
    // POSMD is searched by the type with a leading zero, so 7 is looked up as 07.
    const QString kind = u'0' + TrimmedFieldText(qryMain, u"WE003"_s);
    RunSQL(&qryPOSMD,
        QVariantList { store, kind, xM1, xP, track, first, last, qryMain.fieldByName(u"WF016"_s).value() }, 0,
        true);
    const bool haveRange = !qryPOSMD.isEmpty();
    // A missing POSMD row is reported but does not end the work: the last used number comes from
    // the bills, and only the MD009 update is left out.
    if (!haveRange)
        addResultError(u" 門市電子發票號碼檔(POSMD) 找不到.分支機構統編-門市-使用順序碼-序號:"_s
            + TrimmedFieldText(qryMain, u"WF002"_s) + u'-' + store + u'-'
            + TrimmedFieldText(qryMain, u"WF016"_s) + u'-' + TrimmedFieldText(qryMain, u"WF006"_s));
    RunSQL(&SelectMAX_TAXNO, QVariantList { store, QString(track + first), QString(track + last), xM1, xP },
        0, true);
    const QString used = TrimmedFieldText(SelectMAX_TAXNO, u"已用編號"_s).mid(2, 8);
    SelectMAX_TAXNO.close();
    if (haveRange && TrimmedFieldText(qryPOSMD, u"MD009"_s) != used)
        RunSQL(&UpdateMD009,
            QVariantList { used, TrimmedFieldText(qryPOSMD, u"MD001"_s),
                TrimmedFieldText(qryPOSMD, u"MD002"_s), TrimmedFieldText(qryPOSMD, u"MD003"_s),
                TrimmedFieldText(qryPOSMD, u"MD004"_s), TrimmedFieldText(qryPOSMD, u"MD006"_s),
                qryPOSMD.fieldByName(u"MD011"_s).value() },
            0, true);
    qryPOSMD.close();
    return used;
}

NumberStatus::SalesReturn TAXPB110Job::newestReturn(const Document &xSlip)
{
    NumberStatus::SalesReturn result;
    RunSQL(&qryCOPTI, QVariantList { xSlip.TG001, xSlip.TG002 }, 0, true);
    if (!qryCOPTI.isEmpty()) {
        result.found = true;
        result.TI001 = TrimmedFieldText(qryCOPTI, u"TI001"_s);
        result.TI002 = TrimmedFieldText(qryCOPTI, u"TI002"_s);
        result.TI019 = TrimmedFieldText(qryCOPTI, u"TI019"_s);
    }
    qryCOPTI.close();
    return result;
}

bool TAXPB110Job::BeforeOneBatch()
{
    const bool result = BatchJob::BeforeOneBatch();
    // WF013 chooses the source: Y means sales slips, N cashier bills. Ranges with another value
    // get no TAXWG rows.
    const QString kind = TrimmedFieldText(qryMain, u"WF013"_s);
    if (kind != u"Y" && kind != u"N")
        return result;
    const bool isSlip = kind == u"Y";
    const QString period = TrimmedFieldText(qryMain, u"WE004"_s);
    const QString firstMonth = InvoiceTracks::PeriodFirstMonth(period);
    const QString track = TrimmedFieldText(qryMain, u"WE005"_s);
    const QString used = lastUsed(isSlip, firstMonth, period);
    // For 00000100 to 00000149 with 00000120 used, chk04 gives 50 rows, the last 29 of them beyond
    // the used number; without it the loop ends at 00000120 after 21 rows.
    const QString end = OptionFlag(u"chk04"_s) ? TrimmedFieldText(qryMain, u"WF008"_s) : used;
    qint64 from = 0, to = 0;
    // An empty or unreadable end, as when no number has been used and chk04 is off, leaves the
    // range without status rows.
    if (!InvoiceTracks::NumberValue(TrimmedFieldText(qryMain, u"WF007"_s), from)
        || !InvoiceTracks::NumberValue(end, to))
        return result;
    const QHash<QString, Document> documents = isSlip ? slips(firstMonth, period) : bills(firstMonth, period);
    // Used for numbers without a document; it is declared outside the loop because doc refers to
    // it. Its found flag is false, which leads OfSlip and OfBill to status 3 or 4.
    const Document none;
    for (qint64 n = from; n <= to; ++n) {
        const QString number = InvoiceTracks::NumberText(n);
        const auto it = documents.constFind(track + number);
        const Document &doc = it == documents.cend() ? none : *it;
        // Text comparison works while both sides have eight digits with leading zeros; an empty
        // last used number makes the result false.
        const bool low = number <= used;
        NumberStatus::Result status;
        if (isSlip) {
            // The extra query runs only where rule B will read the return; otherwise an empty one
            // is passed.
            const NumberStatus::SalesReturn sale = NumberStatus::NeedsReturn(doc.flags, FPlv)
                ? newestReturn(doc)
                : NumberStatus::SalesReturn {};
            status = NumberStatus::OfSlip(doc.flags, low, FPlv, sale);
        } else
            status = NumberStatus::OfBill(doc.flags, low);
        NumberStatus::Adjust(status, doc.flags);
        RunSQL(&InsertTAXWG,
            QVariantList { doc.POSNO, doc.STORENO, doc.TG001, doc.TG002,
                TrimmedFieldText(qryMain, u"WE001"_s), TrimmedFieldText(qryMain, u"WF002"_s),
                TrimmedFieldText(qryMain, u"WE003"_s), period, track, TrimmedFieldText(qryMain, u"WF006"_s),
                TrimmedFieldText(qryMain, u"WF007"_s), TrimmedFieldText(qryMain, u"WF008"_s), number,
                isSlip ? u"1"_s : u"2"_s, TrimmedFieldText(qryMain, u"WF012"_s), status.status,
                status.mustUpload, doc.date, doc.amount, doc.tax, doc.amount + doc.tax,
                qryMain.fieldByName(u"WF016"_s).value(), status.message },
            0, true);
    }
    return result;
}

void TAXPB110Job::OtherBatch()
{
    // Clearing comes first so that the serials counted below no longer include the old
    // skipped-number rows and their numbers are not inserted beside them.
    clearSkipped();
    for (qryMain.first(); !qryMain.eof(); qryMain.next()) {
        const QString head
            = TrimmedFieldText(qryMain, u"WE001"_s),
            branch = TrimmedFieldText(qryMain, u"WF002"_s), type = TrimmedFieldText(qryMain, u"WE003"_s),
            period = TrimmedFieldText(qryMain, u"WE004"_s), track = TrimmedFieldText(qryMain, u"WE005"_s),
            serial = TrimmedFieldText(qryMain, u"WF006"_s), first = TrimmedFieldText(qryMain, u"WF007"_s),
            last = TrimmedFieldText(qryMain, u"WF008"_s), order = TrimmedFieldText(qryMain, u"WF016"_s);
        // Finds the highest serial under this key, so new rows can continue after it: 3 is
        // followed by 0004. The query is repeated for each range because rows inserted for an
        // earlier one may share the key.
        qint64 s = 0;
        exec(qryMaxWF006, { head, branch, type, period, track, order });
        for (qryMaxWF006.first(); !qryMaxWF006.eof(); qryMaxWF006.next()) {
            qint64 value = 0;
            if (InvoiceTracks::NumberValue(TrimmedFieldText(qryMaxWF006, u"WF006"_s), value))
                s = std::max(s, value);
        }
        qryMaxWF006.close();
        // Matches the WF013<>'1' guard of UpdateTAXWF: these ranges keep their blank range and get
        // no skipped-number rows.
        if (TrimmedFieldText(qryMain, u"WF013"_s) == u"1")
            continue;
        const QVariantList rowKey { order, branch, type, period, track, serial };
        exec(qryTAXWG, rowKey);
        const QString highest = qryTAXWG.isEmpty() ? QString() : TrimmedFieldText(qryTAXWG, u"MAX_WG009"_s);
        qryTAXWG.close();
        QString blankFrom, blankTo;
        // No counted number leaves the whole range blank. With 00000120 as the highest and
        // 00000149 as the end, the blank range is 00000121 to 00000149; when the highest is the
        // end, both texts stay empty and the update clears the range.
        if (highest.isEmpty()) {
            blankFrom = first;
            blankTo = last;
        } else if (highest < last) {
            qint64 value = 0;
            InvoiceTracks::NumberValue(highest, value);
            blankFrom = InvoiceTracks::NumberText(value + 1);
            blankTo = last;
        }
        exec(UpdateTAXWF, { blankFrom, blankTo, order, branch, type, period, track, serial });
        // Each number with status 3 becomes a TAXWF row of its own, with the number as both ends
        // of its blank range and WF014 set to Y, which keeps it out of qryMain in a later run.
        exec(qryTAXWG2, rowKey);
        for (qryTAXWG2.first(); !qryTAXWG2.eof(); qryTAXWG2.next()) {
            const QString number = TrimmedFieldText(qryTAXWG2, u"WG009"_s);
            const QString newSerial = ZeroPad(4, ++s);
            exec(InsertTAXWF,
                { head, branch, type, period, track, newSerial, first, last,
                    qryMain.fieldByName(u"WF009"_s).value(), number, number,
                    TrimmedFieldText(qryMain, u"WF012"_s), TrimmedFieldText(qryMain, u"WF013"_s), u"Y"_s,
                    qryMain.fieldByName(u"WF016"_s).value() });
            // The serial may differ from the deleted row's, so the saved mark is found by number
            // and written under the new serial.
            const auto mark = FWF034.constFind(markKey({ head, branch, type, period, track, order, number }));
            if (mark != FWF034.cend())
                exec(UpdateWF034,
                    { *mark, head, branch, type, period, track, newSerial,
                        qryMain.fieldByName(u"WF016"_s).value() });
        }
        qryTAXWG2.close();
    }
}

QN_REGISTER_JOB(TAXPB110Job, "TAXPB110")
