/*
 * Answers received exchange messages, one class serving six program codes through a constant table
 * of source type, answer type, date column and required mark. MakeMainSQL selects the marked
 * source rows and prepares the statements; for each row StageDocument replaces the answer row and
 * marks the source, and BuildXml writes the answer from the source row. The query's current row is
 * the shared state: the key, the staged values and the XML are all read from it, so it must stay
 * in place until the file has been placed or PlacementFailed has run.
 */
#include "exchange/TAXZB02Job.h"

#include "jobs/JobRegistry.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// The field dateField names the TAXWC column that the rgDate condition filters, and mark is the
// WC083 value a source row must carry. The texts title and description are equal except for
// TAXPB120.
struct Answer {
    const char16_t *code, *title, *from, *to, *dateField, *dateCaption, *mark, *numberCaption, *description;
};

// TAXPB120 and TAXPB124 both read A0101; the mark keeps them apart, "Y" for a confirmation and "B"
// for a return. TAXPB131 and TAXPB133 have the same pair of types and differ in the allowance type
// that BuildXml passes on.
const Answer kAnswers[] = {
    { u"TAXPB94", u"B0202 B2B交換作廢折讓證明單確認[賣方]傳送(TAXPB94)", u"B0201", u"B0202", u"WC039",
        u"折讓單作廢日期(WC039)", u"Y", u"選擇折讓通知單號(B0201)",
        u"B0202 B2B交換作廢折讓證明單確認[賣方]傳送(TAXPB94)" },
    { u"TAXPB109", u"A0202 B2B交換作廢發票確認[買方]傳送(TAXPB109)", u"A0201", u"A0202", u"WC004",
        u"開立發票日期", u"Y", u"選擇發票號碼", u"A0202 B2B交換作廢發票確認[買方]傳送(TAXPB109)" },
    { u"TAXPB120", u"A0102 B2B交換開立確認[買方]傳送(TAXPB120)", u"A0101", u"A0102", u"WC004",
        u"開立發票日期", u"Y", u"選擇發票號碼", u"A0102 B2B交換開立買方確認傳送(TAXPB120)" },
    { u"TAXPB124", u"A0301 B2B交換退回[買方]傳送作業(TAXPB124)", u"A0101", u"A0301", u"WC087",
        u"退回發票日期(WC087)", u"B", u"選擇發票號碼", u"A0301 B2B交換退回[買方]傳送作業(TAXPB124)" },
    { u"TAXPB131", u"B0102 B2B交換折讓證明單通知確認[買方]傳送(TAXPB131)", u"B0101", u"B0102", u"WC004",
        u"開立發票日期", u"Y", u"選擇發票號碼", u"B0102 B2B交換折讓證明單通知確認[買方]傳送(TAXPB131)" },
    { u"TAXPB133", u"B0102 B2B交換折讓證明單通知確認[賣方]傳送(TAXPB133)", u"B0101", u"B0102", u"WC004",
        u"開立發票日期", u"Y", u"選擇發票號碼", u"B0102 B2B交換折讓證明單通知確認[賣方]傳送(TAXPB133)" },
};

// Throws for an unknown code instead of returning null, so neither the constructor nor Title needs
// a check, and a job without a table row cannot be created.
const Answer &answerOf(const QString &xCode)
{
    for (const Answer &answer : kAnswers)
        if (xCode.compare(QString::fromUtf16(answer.code), Qt::CaseInsensitive) == 0)
            return answer;
    throw plat::Error(u"No exchange answer for the program "_s + xCode);
}

QString text(const char16_t *xText)
{
    return QString::fromUtf16(xText);
}

} // namespace

TAXZB02Job::TAXZB02Job(TdmBase *xDm, const QString &xCode) : MigBatchJob(xDm)
{
    const Answer &answer = answerOf(xCode);
    // Takes the table's spelling, not the caller's. The exact comparisons of PRID further down
    // rely on this when the code was passed in another case.
    PRID = text(answer.code);
    Caption = text(answer.title);
    FWC002_From = text(answer.from);
    FWC002_To = text(answer.to);
    FDateField = text(answer.dateField);
    FMark = text(answer.mark);
    ResetTAXWC.connection = &BatchConnect;
    DeclareCondition(u"rgWC001"_s, text(answer.numberCaption), ConditionKind::Range);
    // The date range is optional for TAXPB109 only; the other five codes demand it.
    DeclareCondition(u"rgDate"_s, text(answer.dateCaption), ConditionKind::Range, vt_Date).required
        = PRID != u"TAXPB109"_s;
    // Shown and saved; the answered rows are marked whatever it says.
    DeclareCondition(
        u"chkUPDATE"_s, u"產生後回寫發票確認上傳碼(WC085)"_s, ConditionKind::Flag, vt_String, u"Y"_s);
}

QStringList TAXZB02Job::Codes()
{
    QStringList codes;
    for (const Answer &answer : kAnswers)
        codes << text(answer.code);
    return codes;
}

QString TAXZB02Job::Title(const QString &xCode)
{
    return text(answerOf(xCode).title);
}

QString TAXZB02Job::XmlPathDescription() const
{
    return text(answerOf(PRID).description);
}

QString TAXZB02Job::XmlPathDefault() const
{
    const QString share = TurnkeyShare(*dm);
    return share.isEmpty() ? QString() : TurnkeyUpCastFolder(share, u"B2BEXCHANGE"_s, FWC002_To);
}

QString TAXZB02Job::RootElement() const
{
    if (FWC002_To == u"A0102"_s)
        return u"InvoiceConfirm"_s;
    if (FWC002_To == u"A0202"_s)
        return u"CancelInvoiceConfirm"_s;
    if (FWC002_To == u"A0301"_s)
        return u"RejectInvoice"_s;
    if (FWC002_To == u"B0102"_s)
        return u"AllowanceConfirm"_s;
    // Reached by B0202, the one answer type left over. A new answer type in the table needs its
    // own branch above, or its files would get this root.
    return u"CancelAllowanceConfirm"_s;
}

// Builds the selection of the source rows. For TAXPB94 it asks for WC002='B0201', WC085='N' and
// WC083='Y' plus the user's ranges. WC090 is not restricted, which is why the source key has to
// carry each row's own value.
void TAXZB02Job::MakeMainSQL()
{
    MigBatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    QString where = u" WHERE  (WC002='"_s + FWC002_From + u"') "_s;
    // With btnReload set, rows already answered are selected again; StageDocument then replaces
    // their earlier answer.
    if (!OptionFlag(u"btnReload"_s))
        where += u" AND (WC085='N') "_s;
    AddWhere(where, u"rgWC001"_s, u"WC001"_s, u" AND "_s);
    AddWhere(where, u"rgDate"_s, FDateField, u" AND "_s);
    where += u" and WC083='"_s + FMark + u"'  "_s;
    PrepareSQL(&qryMain, u" SELECT  * FROM TAXWC  "_s + where + u" ORDER BY WC001 "_s);
    PrepareStaging();
    // The marking and the resetting statement take the same four parameters in the same order, so
    // sourceKey serves both. Change them together.
    PrepareSQL(&UpdateTAXWC,
        u" UPDATE TAXWC SET WC085='Y' WHERE WC001=:WC001 AND WC002=:WC002 AND WC003=:WC003 AND WC090=:WC090 "_s);
    PrepareSQL(&ResetTAXWC,
        u" UPDATE TAXWC SET WC085='N' WHERE WC001=:WC001 AND WC002=:WC002 AND WC003=:WC003 AND WC090=:WC090 "_s);
}

void TAXZB02Job::CurrentKey(QString &xWC001, QString &xWC003)
{
    xWC001 = Str(qryMain, u"WC001"_s);
    xWC003 = Str(qryMain, u"WC003"_s);
}

// The order must match the parameters of UpdateTAXWC and ResetTAXWC. WC090 comes from the row
// because both directions can be selected.
QVariantList TAXZB02Job::sourceKey()
{
    TDataSet &s = qryMain;
    return { s.fieldByName(u"WC001"_s).asString(), FWC002_From, s.fieldByName(u"WC003"_s).asString(),
        s.fieldByName(u"WC090"_s).asString() };
}

// Deletes an earlier answer, inserts the new one and marks the source, in that order. The delete
// comes first so that a repeated run does not leave two answers for one key.
bool TAXZB02Job::StageDocument()
{
    TDataSet &s = qryMain;
    // The WC090 value "1" is fixed here and in ReadBackSQL, while the insert takes it from FWC090.
    // The three must agree, or the old answer is not found and the new one not read back.
    RunSQL(&DeleteTAXWC,
        QVariantList {
            s.fieldByName(u"WC001"_s).asString(), FWC002_To, s.fieldByName(u"WC003"_s).asString(), u"1"_s },
        0, true);
    QVariantList v;
    // Fills the list, which is still empty here; the assignments by index below depend on it.
    SetTaxwcDefaults(v, Str(s, u"WC001"_s), FWC002_To, FWC047, FWC057, FBatchNo, FWC077, FWC090);
    // The column name is built from the number: 3 gives "WC003" and 15 gives "WC015". The answer
    // thereby carries the period, date and parties of its source.
    for (int column : { 3, 4, 5, 6, 15 })
        v[WC(column)] = Str(s, u"WC"_s + QString::number(column).rightJustified(3, u'0'));
    v[WC(42)] = u"N"_s;
    v[WC(53)] = s.fieldByName(u"WC053"_s).asString();
    InsertHeader(v);
    // The key holds the source type, so the answer row just inserted, which has the answer type,
    // is not touched.
    RunSQL(&UpdateTAXWC, sourceKey(), 0, true);
    return true;
}

// The batch number in WC067 limits the read to the answer staged in this run.
QString TAXZB02Job::ReadBackSQL() const
{
    return u" SELECT *  FROM TAXWC  WHERE WC002='"_s + FWC002_To
        + u"' AND WC067=:WC067 AND WC090='1' AND WC001=:WC001 AND WC003=:WC003 "_s;
}

// The staged answer holds only a few copied columns. The cancel, receive and reject dates and
// times stand in the source row alone, so xRows cannot supply them.
void TAXZB02Job::BuildXml(TDataSet &xRows, MigDocument &xDoc)
{
    (void)xRows;
    TDataSet &r = qryMain;
    addResult(FWC002_To + u'-' + Str(r, u"WC001"_s) + u'-' + Str(r, u"WC003"_s));
    if (PRID == u"TAXPB94"_s)
        DoXML_B0202(r, xDoc);
    else if (PRID == u"TAXPB109"_s)
        DoXML_A0202(r, xDoc);
    else if (PRID == u"TAXPB120"_s)
        DoXML_A0102(r, xDoc);
    else if (PRID == u"TAXPB124"_s)
        DoXML_A0301(r, xDoc);
    else
        DoXML_B0102(r, xDoc, PRID == u"TAXPB131"_s ? u"2"_s : u"1"_s);
}

namespace {

QString raw(TDataSet &r, const QString &xField)
{
    return r.fieldByName(xField).asString();
}

// "OK" for an answer without a remark.
QString remarkOrOk(TDataSet &r)
{
    // Only a remark of length zero is replaced; one made of blanks is written as it stands.
    const QString remark = raw(r, u"WC053"_s);
    return remark.isEmpty() ? u"OK"_s : remark;
}

// The number, date and the two parties every answer opens with.
void addParties(TDataSet &r, MigDocument &d, const QString &xNumber, const QString &xDate)
{
    // Only the output is trimmed. The key in sourceKey keeps the stored form, so the row is found
    // again.
    d.add(xNumber, raw(r, u"WC001"_s).trimmed()); // stored padded
    d.add(xDate, raw(r, u"WC004"_s));
    d.add(u"BuyerId"_s, raw(r, u"WC005"_s));
    d.add(u"SellerId"_s, raw(r, u"WC006"_s));
}

} // namespace

void TAXZB02Job::DoXML_A0102(TDataSet &r, MigDocument &d)
{
    // BuyerRemark is left out when empty, while Remark is added in either case.
    addParties(r, d, u"InvoiceNumber"_s, u"InvoiceDate"_s);
    d.add(u"ReceiveDate"_s, raw(r, u"WC045"_s));
    d.add(u"ReceiveTime"_s, raw(r, u"WC046"_s));
    d.addIfNotEmpty(u"BuyerRemark"_s, raw(r, u"WC015"_s));
    d.add(u"Remark"_s, raw(r, u"WC053"_s));
}

void TAXZB02Job::DoXML_A0202(TDataSet &r, MigDocument &d)
{
    addParties(r, d, u"CancelInvoiceNumber"_s, u"InvoiceDate"_s);
    // Columns 39 and 40 are those in which DoImportXML_A0201 of TAXZB01Job stores the partner's
    // cancel date and time, so the answer repeats them.
    d.add(u"CancelDate"_s, raw(r, u"WC039"_s));
    d.add(u"CancelTime"_s, raw(r, u"WC040"_s));
    d.add(u"Remark"_s, remarkOrOk(r));
}

void TAXZB02Job::DoXML_A0301(TDataSet &r, MigDocument &d)
{
    addParties(r, d, u"RejectInvoiceNumber"_s, u"InvoiceDate"_s);
    d.add(u"RejectDate"_s, raw(r, u"WC087"_s));
    d.add(u"RejectTime"_s, raw(r, u"WC088"_s));
    d.add(u"RejectReason"_s, raw(r, u"WC068"_s));
    d.add(u"Remark"_s, QString());
}

void TAXZB02Job::DoXML_B0102(TDataSet &r, MigDocument &d, const QString &xAllowanceType)
{
    addParties(r, d, u"AllowanceNumber"_s, u"AllowanceDate"_s);
    // For a message staged by DoImportXML_B0101, columns 45 and 46 hold the moment of its import,
    // which so becomes the receipt time in the answer.
    d.add(u"ReceiveDate"_s, raw(r, u"WC045"_s));
    d.add(u"ReceiveTime"_s, raw(r, u"WC046"_s));
    d.add(u"Remark"_s, raw(r, u"WC053"_s));
    // Follows from the program code, not from the allowance type stored in the row.
    d.add(u"AllowanceType"_s, xAllowanceType);
}

void TAXZB02Job::DoXML_B0202(TDataSet &r, MigDocument &d)
{
    addParties(r, d, u"CancelAllowanceNumber"_s, u"AllowanceDate"_s);
    d.add(u"CancelDate"_s, raw(r, u"WC039"_s));
    d.add(u"CancelTime"_s, raw(r, u"WC040"_s));
    d.add(u"Remark"_s, remarkOrOk(r));
}

bool TAXZB02Job::DocumentFailed(const std::exception &xError)
{
    // A failing statement has added its error line already; the next row is answered.
    if (!dynamic_cast<const plat::Abort *>(&xError))
        addResultError(plat::errorText(xError));
    return true;
}

void TAXZB02Job::PlacementFailed(const QString &xTempFile)
{
    // Not sent: the row waits for the next run, which writes its file again.
    QFile::remove(xTempFile);
    // The mark was committed before the file was placed, so no rollback can remove it and a
    // statement of its own has to. The staged answer stays; the next run deletes it before
    // inserting again.
    RunSQL(&ResetTAXWC, sourceKey(), 0, true);
}

namespace {
// Runs when the library is loaded. The table holds only pointers to literals and is therefore
// ready before Codes reads it. Each factory keeps its own copy of the code.
const bool TAXZB02Registered = [] {
    for (const QString &code : TAXZB02Job::Codes())
        JobRegistry::add(code, [code](TdmBase *dm) -> std::unique_ptr<BatchJob> {
            return std::make_unique<TAXZB02Job>(dm, code);
        });
    return true;
}();
} // namespace
