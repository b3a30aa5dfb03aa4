/*
 * Stages received exchange messages, one job class serving several program codes through a
 * constant table. The code given to the constructor selects a row there, and that row decides the
 * message type, the reader, the folders and the captions. For a loaded message, ResetValues fills
 * the shared row FInsertTAXWC with defaults, ImportMessage picks the reader, and the reader
 * overlays the message's fields and inserts the row. Messages without detail lines go through
 * importHeader; B0101 has its own reader because it also stages lines. The two allowance
 * confirmations, B0102 and B0202, additionally update TAXMC and declare beforehand which vouchers
 * they touch.
 */
#include "exchange/TAXZB01Job.h"

#include "core/TextUtils.h"
#include "jobs/JobRegistry.h"
#include "mig/MigBatchJob.h"
#include "mig/MigFiles.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

// One row holds all that differs between the program codes, so a new code of a known type needs
// only a row here. An allowanceType of 0 stands in the rows whose reader takes no such argument.
struct Program {
    const char16_t *code;
    const char16_t *type; // the message and its reader
    const char16_t *wc047;
    int allowanceType; // the B0101/B0102 readers' expected type
    const char16_t *caption; // empty: the code has a job of its own
    bool folders; // the code has folder parameters
};

// clang-format off
constexpr Program Programs[] = {
    { u"TAXPB125", u"A0302", u"3", 0, u"A0302 B2B交換退回發票確認[買方]接收作業(TAXPB125)", true },
    { u"TAXPB126", u"A0201", u"1", 0, u"A0201 B2B交換作廢發票[買方]接收(TAXPB126)", true },
    { u"TAXPB127", u"B0101", u"1", 2, u"B0101 B2B交換開立折讓證明單通知[買方]接收(TAXPB127)", true },
    { u"TAXPB128", u"B0101", u"1", 1, u"B0101 B2B交換開立折讓證明單通知[賣方]接收(TAXPB128)", true },
    { u"TAXPB129", u"B0201", u"1", 0, u"B0201 B2B交換作廢折讓證明單[賣方]接收(TAXPB129)", true },
    { u"TAXPB130", u"B0202", u"3", 0, u"B0202 B2B交換作廢折讓證明單確認[買方]接收(TAXPB130)", true },
    { u"TAXPB134", u"B0102", u"3", 2, u"B0102 B2B交換折讓證明單通知確認[賣方]接收(TAXPB134)", true },
    { u"TAXPB119", u"A0101", u"3", 0, u"A0101 B2B交換開立[買方]接收(TAXPB119)", true },
    { u"TAXPB83", u"A0102", u"", 0, u"", false },
    { u"TAXPB86", u"A0301", u"", 0, u"", false },
};
// clang-format on

const Program *program(const QString &xCode)
{
    // The match ignores case, while PRID keeps the spelling the caller used; later tests on PRID
    // therefore have to ignore case as well, or go through this function.
    for (const Program &p : Programs)
        if (xCode.compare(QString::fromUtf16(p.code), Qt::CaseInsensitive) == 0)
            return &p;
    // An unknown code is no error here. Each caller tests for null and falls back to an empty
    // text, no vouchers or a refused import.
    return nullptr;
}

} // namespace

// With an unknown code the message type and WC047 stay empty, and ImportMessage then returns false
// for each file. UpdateTAXMC is bound to the batch connection so that its updates belong to the
// same transaction as the staged row.
TAXZB01Job::TAXZB01Job(TdmBase *xDm, const QString &xCode) : ReceiveJob(xDm)
{
    PRID = xCode;
    Caption = Title(xCode);
    FWC057 = u"XML"_s;
    FWC090 = u"2"_s;
    if (const Program *p = program(xCode)) {
        FWC002 = QString::fromUtf16(p->type);
        FWC047 = QString::fromUtf16(p->wc047);
    }
    FCountFiles = true;
    UpdateTAXMC.connection = &BatchConnect;
}

QString TAXZB01Job::Title(const QString &xCode)
{
    const Program *p = program(xCode);
    // TAXPB119 has a caption in the table only for its folder descriptions; as a title it counts
    // as a code with a job of its own, and the registration below skips it too. The test reads the
    // table's spelling of the code, so the case of xCode does not matter.
    return p && QStringView(p->code) != u"TAXPB119" ? QString::fromUtf16(p->caption) : QString();
}

QString TAXZB01Job::PathDescription() const
{
    // TAXPB134 has a text of its own without the suffix the other codes get. It differs from the
    // one in SuccessPathDescription only by the trailing blank.
    if (PRID.compare(u"TAXPB134"_s, Qt::CaseInsensitive) == 0)
        return u"B0102 B2B交換折讓證明單通知確認[賣方]接收(TAXPB134) "_s;
    const Program *p = program(PRID);
    return p && p->folders ? QString::fromUtf16(p->caption) + u" XML資料匯入路徑 "_s : QString();
}

QString TAXZB01Job::SuccessPathDescription() const
{
    if (PRID.compare(u"TAXPB134"_s, Qt::CaseInsensitive) == 0)
        return u"B0102 B2B交換折讓證明單通知確認[賣方]接收(TAXPB134)"_s;
    const Program *p = program(PRID);
    return p && p->folders ? QString::fromUtf16(p->caption) + u" 下載XML資料成功匯入搬移路徑"_s : QString();
}

// Builds a folder from the share, the given part and the message type: for TAXPB125, "RecvTarget\"
// becomes "RecvTarget\A0302" below the share. The result is empty for a code without folder
// parameters, such as TAXPB83, and while the share is empty, so no path without a host is ever
// offered.
QString TAXZB01Job::shareFolder(const QString &xSub) const
{
    const Program *p = program(PRID);
    if (!p || !p->folders)
        return QString();
    const QString share = MigBatchJob::TurnkeyShare(*dm);
    return share.isEmpty() ? QString() : JoinPath(share, xSub + QString::fromUtf16(p->type));
}

QString TAXZB01Job::PathDefault() const
{
    return shareFolder(u"RecvTarget\\"_s);
}

QString TAXZB01Job::SuccessPathDefault() const
{
    return shareFolder(u"RecvTarget\\BAK\\"_s);
}

namespace {

// The message type of the program code whose answers mark vouchers: its root element,
// number element and the vouchers' select; empty for the others.
struct MarkedVouchers {
    QString root, number, select;
};

// The select has to find the same TAXMC rows that the reader later updates, so its conditions must
// stay in step with the UPDATE statements in DoImportXML_B0102 and DoImportXML_B0202. For TAXPB134
// the allowance type is 2, which gives MC004='33'; type 1 would give '23'.
MarkedVouchers markedVouchers(const Program *xProgram)
{
    if (!xProgram)
        return {};
    // The view makes the comparisons below compare characters; comparing the bare pointers would
    // compare addresses.
    const QStringView type(xProgram->type);
    if (type == u"B0102")
        return { u"AllowanceConfirm"_s, u"AllowanceNumber"_s,
            u" SELECT DISTINCT MC001,MC002 FROM TAXMC WHERE MC004='"_s
                + (xProgram->allowanceType == 1 ? u"23"_s : u"33"_s) + u"' AND MC211=:MC211 "_s };
    if (type == u"B0202")
        return { u"CancelAllowanceConfirm"_s, u"CancelAllowanceNumber"_s,
            u" SELECT DISTINCT MC001,MC002 FROM TAXMC WHERE MC211=:MC211 AND MC004='23' "_s };
    return {};
}

} // namespace

VoucherPeriod TAXZB01Job::VoucherMonths()
{
    // An empty root is the sign for a type that marks nothing. Only TAXPB130 (B0202) and TAXPB134
    // (B0102) get past it, and their vouchers are known only once a message has been read, in
    // EnterMessageVouchers.
    return markedVouchers(program(PRID)).root.isEmpty() ? NoVouchers()
                                                        : VoucherPeriod::entered(VoucherUse::Reads);
}

bool TAXZB01Job::EnterMessageVouchers()
{
    const MarkedVouchers marked = markedVouchers(program(PRID));
    // Nothing to enter is a success, so the import goes on.
    if (marked.root.isEmpty())
        return true;
    QString number;
    try {
        number = FMessage.root(marked.root).text(marked.number);
    } catch (const plat::Error &) {
        return true; // another root: the reader refuses the file, saying so
    }
    // The number is bound as the select's :MC211, the column by which the reader's UPDATE finds
    // the voucher.
    return EnterVouchers(VoucherPeriod::ofRows(VoucherUse::Reads, marked.select, { number }));
}

// The readers write single columns by index into FInsertTAXWC, so the list must have been filled
// here first. It is a member shared by all messages of the run: without a fresh fill, a column
// that the next message does not set would keep the value of the one before.
void TAXZB01Job::ResetValues()
{
    SetTaxwcDefaults(FInsertTAXWC, QString(), FWC002, FWC047, FWC057, FWC067, FWC077, FWC090);
}

bool TAXZB01Job::ImportMessage()
{
    // The type alone picks the reader; the two B0101 programs share one and differ in the
    // allowance type they expect, 2 for TAXPB127 and 1 for TAXPB128. A code without a table row
    // returns false, so its file is not staged.
    const Program *p = program(PRID);
    if (!p)
        return false;
    const QStringView type(p->type);
    if (type == u"A0101")
        return DoImportXML_A0101();
    if (type == u"A0102")
        return DoImportXML_A0102();
    if (type == u"A0301")
        return DoImportXML_A0301();
    if (type == u"A0302")
        return DoImportXML_A0302();
    if (type == u"A0201")
        return DoImportXML_A0201();
    if (type == u"B0101")
        return DoImportXML_B0101(p->allowanceType);
    if (type == u"B0102")
        return DoImportXML_B0102(p->allowanceType);
    if (type == u"B0201")
        return DoImportXML_B0201();
    if (type == u"B0202")
        return DoImportXML_B0202();
    return false;
}

// Common path of the messages without lines. Columns that are not read from the message, such as
// WC041, must be set before the call, because the row is inserted in here. It returns true
// whenever it gets to the end; a failure leaves it as an exception.
bool TAXZB01Job::importHeader(const QString &xRoot, const char16_t *xNumber, const char16_t *xDate,
    std::initializer_list<Field> xFields, const QString &xNumberLine, const std::function<void()> &xAfter)
{
    const MigElement &root = Root(xRoot);
    QVariantList &v = FInsertTAXWC;
    ReadFields(root, { { xNumber, 1 } }, false, v);
    // The number is logged before the date and the other fields are read, so the log already names
    // the document if one of those reads throws.
    addResult(xNumberLine + v[WC(1)].toString());
    ReadFields(root, { { xDate, 4 } }, false, v);
    // SetPeriod takes no argument and works on the row as it stands, so the date in column 4 has
    // to be read before it.
    SetPeriod();
    ReadFields(root, { { u"BuyerId", 5 }, { u"SellerId", 6 } }, true, v);
    ReadFields(root, xFields, true, v);
    // The earlier copy must go before the new row is inserted. The argument is false because these
    // messages have no detail lines; the B0101 reader passes true. The warning is written only
    // when a row was really deleted.
    if (DeleteStaged(false))
        addResult(u"WWW "_s + v[WC(1)].toString() + u"已存在.已刪除暫存 重新匯入!"_s);
    InsertHeader();
    // Runs after the insert, so the follow-up update can use the finished row, and an exception
    // thrown in it passes through to the caller.
    if (xAfter)
        xAfter();
    return true;
}

bool TAXZB01Job::DoImportXML_A0101()
{
    return ImportInvoice(true);
}

bool TAXZB01Job::DoImportXML_A0102()
{
    return importHeader(u"InvoiceConfirm"_s, u"InvoiceNumber", u"InvoiceDate",
        { { u"ReceiveDate", 45 }, { u"ReceiveTime", 46 }, { u"BuyerRemark", 15 }, { u"Remark", 53 } },
        u"發票號碼/折讓單號:"_s);
}

bool TAXZB01Job::DoImportXML_A0201()
{
    // Set ahead of importHeader, which inserts the row before it returns.
    FInsertTAXWC[WC(41)] = u"Y"_s;
    return importHeader(u"CancelInvoice"_s, u"CancelInvoiceNumber", u"InvoiceDate",
        { { u"CancelDate", 39 }, { u"CancelTime", 40 }, { u"ReceiveDate", 45 }, { u"ReceiveTime", 46 },
            { u"CancelReason", 44 }, { u"ReturnTaxDocumentNumber", 43 }, { u"Remark", 53 } },
        u"發票號碼/折讓單號:"_s);
}

bool TAXZB01Job::DoImportXML_A0301()
{
    // The reject date, time and reason go to columns 87, 88 and 68, the same ones from which the
    // A0301 answer of TAXZB02Job is written.
    return importHeader(u"RejectInvoice"_s, u"RejectInvoiceNumber", u"InvoiceDate",
        { { u"RejectDate", 87 }, { u"RejectTime", 88 }, { u"RejectReason", 68 }, { u"Remark", 53 } },
        u"發票號碼/折讓單號:"_s);
}

bool TAXZB01Job::DoImportXML_A0302()
{
    return importHeader(u"RejectInvoiceConfirm"_s, u"RejectInvoiceNumber", u"InvoiceDate",
        { { u"RejectDate", 87 }, { u"RejectTime", 88 }, { u"Remark", 53 } }, u"發票號碼/折讓單號:"_s);
}

bool TAXZB01Job::DoImportXML_B0102(int xAllowanceType)
{
    // Must give the same MC004 value as markedVouchers does for this allowance type; otherwise the
    // update would reach other vouchers than those entered for the message.
    const QString format = xAllowanceType == 1 ? u"23"_s : u"33"_s;
    // The allowance type as written.
    ReadFields(Root(u"AllowanceConfirm"_s), { { u"AllowanceType", 59 } }, false, FInsertTAXWC);
    // The receipt date and time go to columns 39 and 40 here, not to 45 and 46 as in A0102, and
    // the update below takes MC273 and MC274 from there. The callback may hold format by reference
    // because importHeader calls it before returning. It has no return value, so a failed
    // PrepareSQL has to leave by Abort.
    return importHeader(u"AllowanceConfirm"_s, u"AllowanceNumber", u"AllowanceDate",
        { { u"ReceiveDate", 39 }, { u"ReceiveTime", 40 }, { u"Remark", 53 } }, u"折讓通知單號:"_s, [&] {
            // The buyer-issued (23) or seller-issued (33) allowance of the number gets its receipt.
            if (!PrepareSQL(&UpdateTAXMC,
                    u" UPDATE TAXMC SET MC273=:MC273,MC274=:MC274 WHERE  MC004='"_s + format
                        + u"' AND MC211=:AllowanceNumber  "_s))
                throw plat::Abort();
            // The values are bound by position: MC273, MC274, then the number.
            Exec(UpdateTAXMC, { FInsertTAXWC[WC(39)], FInsertTAXWC[WC(40)], FInsertTAXWC[WC(1)] });
        });
}

bool TAXZB01Job::DoImportXML_B0201()
{
    FInsertTAXWC[WC(41)] = u"Y"_s;
    return importHeader(u"CancelAllowance"_s, u"CancelAllowanceNumber", u"AllowanceDate",
        { { u"CancelDate", 39 }, { u"CancelTime", 40 }, { u"ReceiveDate", 45 }, { u"ReceiveTime", 46 },
            { u"CancelReason", 44 }, { u"Remark", 53 } },
        u"折讓通知單號:"_s);
}

bool TAXZB01Job::DoImportXML_B0202()
{
    // The voucher is found by the number and MC004='23', as in the select of markedVouchers, and
    // gets MC271='Y' once the header row is in.
    return importHeader(u"CancelAllowanceConfirm"_s, u"CancelAllowanceNumber", u"AllowanceDate",
        { { u"CancelDate", 39 }, { u"CancelTime", 40 }, { u"Remark", 53 } }, u"折讓通知單號:"_s, [this] {
            // The buyer-issued allowance whose void was confirmed.
            if (!PrepareSQL(&UpdateTAXMC, u"UPDATE TAXMC SET MC271='Y' WHERE MC211=:MC211 AND MC004='23' "_s))
                throw plat::Abort();
            Exec(UpdateTAXMC, { FInsertTAXWC[WC(1)] });
        });
}

// Stages one header and its lines. A missing number or a wrong allowance type is reported but does
// not stop the reading of the header, so one pass shows both errors. Only the missing number, or a
// line that fails, makes the result false.
bool TAXZB01Job::DoImportXML_B0101(int xAllowanceType)
{
    const MigElement &root = Root(u"Allowance"_s);
    const MigElement &main = root.child(u"Main"_s);
    QVariantList &v = FInsertTAXWC;
    ReadFields(
        main, { { u"AllowanceNumber", 1 }, { u"AllowanceDate", 4 }, { u"AllowanceType", 59 } }, false, v);
    SetPeriod();
    const QString number = v[WC(1)].toString();
    // Without a number the allowance cannot be told apart from any other: not staged.
    const bool numbered = !number.isEmpty();
    if (!numbered)
        addResultError(u" 折讓通知單號空白,XML檔有問題!"_s);
    addResult(u"折讓通知單號:"_s + number);
    // Taken once for both columns, so date and time cannot fall on different sides of midnight.
    // The message's own receipt time is not read; columns 45 and 46 hold the moment of this
    // import.
    const QDateTime now = plat::now();
    v[WC(45)] = now.toString(u"yyyyMMdd"_s);
    v[WC(46)] = now.toString(u"HH:mm:ss"_s);
    // Another type is staged all the same (the buyer's and the seller's job share a folder).
    if (v[WC(59)].toString() != QString::number(xAllowanceType))
        addResultError(u" 折讓種類 AllowanceType XML 跟程式不一致!"_s);
    ReadFields(main.child(u"Seller"_s),
        { { u"Identifier", 6 }, { u"Name", 16 }, { u"Address", 17 }, { u"PersonInCharge", 18 },
            { u"TelephoneNumber", 19 }, { u"FacsimileNumber", 20 }, { u"EmailAddress", 21 },
            { u"CustomerNumber", 48 } },
        true, v);
    ReadFields(main.child(u"Buyer"_s),
        { { u"Identifier", 5 }, { u"Name", 22 }, { u"Address", 23 }, { u"PersonInCharge", 24 },
            { u"TelephoneNumber", 25 }, { u"FacsimileNumber", 26 }, { u"EmailAddress", 27 },
            { u"CustomerNumber", 49 } },
        true, v);
    v[WC(60)] = 0.0;
    ReadFields(root.child(u"Amount"_s), { { u"TaxAmount", 63 }, { u"TotalAmount", 64 } }, true, v);
    v[WC(32)] = 0.05;
    // Refused only now, after the whole header has been read, and before anything is deleted or
    // inserted.
    if (!numbered)
        return false;

    // The argument true also covers the lines, which this message has. No warning line is written
    // here, unlike in importHeader.
    DeleteStaged(true);
    InsertHeader();
    bool whole = true;
    int position = 0;
    // Each line has its own try block: a faulty one is logged, the following ones are still read
    // and inserted, and the log shows all faulty lines of the file at once.
    for (const MigElement &item : root.child(u"Details"_s).children()) {
        try {
            // A fresh list for each line, so an element missing in one line cannot inherit the
            // value of the line before.
            QVariantList line = LineValues();
            ReadFields(item,
                { { u"OriginalInvoiceDate", 5 }, { u"TaxType", 6 }, { u"OriginalDescription", 7 },
                    { u"Quantity", 8 }, { u"UnitPrice", 9 }, { u"Unit", 12 },
                    { u"OriginalInvoiceNumber", 13 } },
                true, line);
            // The sequence number is required: text that is no number raises an error and the line
            // counts as failed. The value is padded to three digits, so 7 becomes "007".
            line[WD(4)] = plat::formatZeroPad(plat::strToInt(item.text(u"AllowanceSequenceNumber"_s)), 3);
            const double amount = plat::strToFloat(item.text(u"Amount"_s));
            const double tax = plat::strToFloat(item.text(u"Tax"_s));
            line[WD(10)] = amount;
            line[WD(14)] = tax;
            // This number is optional: a missing, unreadable or zero value falls back to the
            // line's position, which counts from 0. The third line without one gets "002".
            int original = plat::strToIntDef(item.text(u"OriginalSequenceNumber"_s), 0);
            if (original == 0)
                original = position;
            line[WD(15)] = plat::formatZeroPad(original, 3);
            // The sum is computed here, not read: an amount of 100 with a tax of 5 gives 105.
            line[WD(16)] = amount + tax;
            // InsertLine has to stand on the left. With whole first, the short circuit would skip
            // the insert of all lines after the first failure.
            whole = InsertLine(line) && whole;
        } catch (const plat::Error &e) {
            addResultError(u" INSERT DETAIL ERROR"_s + e.message());
            whole = false;
        }
        // Outside the try block, so a failed line still counts and the positions of the later
        // lines do not shift.
        ++position;
    }
    return whole;
}

namespace {
// The initialiser runs when the library is loaded and registers the codes that have folders,
// except TAXPB119: seven of the ten rows. The code is captured by value because the factory is
// called long after the loop has ended.
const bool TAXZB01Registered = [] {
    for (const Program &p : Programs)
        if (p.folders && QStringView(p.code) != u"TAXPB119")
            JobRegistry::add(QString::fromUtf16(p.code), [code = QString::fromUtf16(p.code)](TdmBase *dm) {
                return std::unique_ptr<BatchJob>(std::make_unique<TAXZB01Job>(dm, code));
            });
    return true;
}();
} // namespace
