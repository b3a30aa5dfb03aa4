/*
 * Rebuilds the format 35 vouchers of cashier bills that carry an invoice number. OnBatchEnter
 * first deletes the vouchers of an earlier run; the main query does not look for existing
 * vouchers, so without that step a repeated run would write them twice. For each bill
 * BeforeOneBatch fills FInsertTAXMC and DoOneBatch inserts it. FBatchDone links these steps: it
 * holds the result of the deletion, then of the latest insert, and a false one ends the work at
 * the next row.
 */
#include "tax/TAXPB114Job.h"

#include "core/Global.h"
#include "core/NumberUtils.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/TrimText.h"
#include "tax/VoucherInsert.h"

using namespace Qt::StringLiterals;

namespace {

// The columns of InsertTAXMC in order: MC001..MC031, MC200..MC215, MC250..MC274, MC300.
const QStringList &columns()
{
    // Built once, on the first call. The ranges give 31 + 16 + 25 + 1 = 73 names, and their order
    // fixes the place of each value in FInsertTAXMC.
    static const QStringList names = [] {
        QStringList list;
        for (const auto &[first, last] : { std::pair { 1, 31 }, { 200, 215 }, { 250, 274 }, { 300, 300 } })
            for (int column = first; column <= last; ++column)
                list << u"MC"_s + QString::number(column).rightJustified(3, u'0');
        return list;
    }();
    return names;
}

int mcPosition(int xColumn)
{
    // Turns a column number into its place in the list: 1 gives 0, 200 gives 31, 300 gives 72. A
    // number outside the ranges gives -1, which is no valid index, so callers must pass a listed
    // column.
    return int(columns().indexOf(u"MC"_s + QString::number(xColumn).rightJustified(3, u'0')));
}

} // namespace

TAXPB114Job::TAXPB114Job(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"TAXPB114"_s;
    Caption = Title();
    CheckPower = true;
    for (TADOQuery *query : { &MaxMC006, &InsertTAXMC })
        query->connection = &BatchConnect;
    DeclareCondition(u"msTG265"_s, u"申報公司"_s, ConditionKind::List);
    // The month range bounds both the bills read and the earlier vouchers deleted.
    DeclareCondition(u"rgMonth"_s, u"申報年月"_s, ConditionKind::Range, vt_YYMM).required = true;
    DeclareCondition(u"chkETAX"_s, u"只產生電子發票開立且上傳"_s, ConditionKind::Flag, vt_String, u"Y"_s);
}

QString TAXPB114Job::Title()
{
    return u"收銀單銷項發票產生(TAXPB114)"_s;
}

QString TAXPB114Job::Note()
{
    return u"注意：重複拋轉會清除原拋轉銷項憑證,作廢發票也拋轉"_s;
}

void TAXPB114Job::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    FBatchDone = false;
    QString bills;
    AddWhere(bills, u"rgMonth"_s, u"SUBSTRING(A.DATE1,1,6)"_s);
    AddWhere(bills, u"msTG265"_s, u"TAXMA.MA001"_s);
    QString einvoice;
    // BeforeOneBatch reads these fields by name, so this range and the one of its copying loop
    // must stay the same.
    for (int n = 251; n <= 271; ++n)
        einvoice += u",A.TG"_s + QString::number(n);
    // The computed TAXTOTAL takes a null PAYBILL as 0: a TOTAL of 1000 with a PAYBILL of 200 gives
    // 800, and with none 1000. A PRICE_O other than 0 selects the stored column instead.
    PrepareSQL(&qryMain,
        u" SELECT A.TAX,A.CNO,C.NAME,A.STORENO+'-'+A.POSNO AS [收銀單號],SUBSTRING(A.DATE1,1,6) AS "
        u"YM,A.STORENO,"
        u"A.POSNO,A.DATE1,A.TAXNO,A.CONO,TAXMA.MA001 AS TAXMA001,TAXMA.MA003 AS TAXMA003,TAXMA.MA004 AS "
        u"TAXMA004,"
        u"(CASE WHEN ISNULL(A.PRICE_O,0)<>0 THEN A.TAXTOTAL ELSE A.TOTAL-ISNULL(A.PAYBILL,0) END) AS TAXTOTAL"_s
            + einvoice
            + u" FROM POSTA AS A LEFT JOIN POSMF AS C ON A.CNO=C.VIPNO LEFT JOIN TAXMA ON "
              u"TAXMA.MA003=A.TG265 "
              u" /*WHERE*/ WHERE A.CANCEL='N' AND A.TAXNO<>'' "_s
            + bills + (OptionFlag(u"chkETAX"_s) ? u" AND A.TG259='Y' AND A.INVKIND='4'  "_s : QString())
            + u" /*ORDER*/ ORDER BY [收銀單號] "_s);
    // The same two options as for the bills, now on the voucher columns. chkETAX has no part here,
    // so a run with that flag also deletes vouchers written earlier without it.
    QString vouchers;
    AddWhere(vouchers, u"msTG265"_s, u"MC001"_s);
    AddWhere(vouchers, u"rgMonth"_s, u"MC002"_s);
    // These three values are the ones BeforeOneBatch writes to MC003, MC004 and MC019. They must
    // change together, or a repeated run would no longer find its own vouchers; those with MC003
    // "POSTA33" stay untouched.
    const QString own = u"MC004='35' AND MC019='1' AND MC003='POSTA' "_s;
    Deletion.prepare(
        *this, own, vouchers, { { u" DELETE TAXMC  WHERE "_s + own, QString() } }, DeleteStepRows);
    PrepareSQL(&MaxMC006, u" SELECT MAX(MC006) AS FMC006 FROM TAXMC  WHERE MC001=:MC001 AND MC002=:MC002 "_s);
    QStringList markers;
    // Names, markers and values all follow columns(), so a column added there reaches the
    // statement and the value list alike.
    for (const QString &name : columns())
        markers << u':' + name;
    PrepareSQL(&InsertTAXMC,
        u"INSERT INTO TAXMC ("_s + columns().join(u',') + u") VALUES ("_s + markers.join(u',') + u')');
}

void TAXPB114Job::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    FRec = 0;
    // The deletion starts from its beginning on each run and then goes step by step, with xMore
    // telling whether another step is due.
    Deletion.restart();
    // (Never one of the run's commits.)
    FBatchDone = DoOtherBatchInSteps(
        [this](bool &xMore) { return Deletion.step(*this, xMore); }, StepsCount::NoCommit);
}

bool TAXPB114Job::BeforeOneBatch()
{
    BatchJob::BeforeOneBatch();
    // After a failed deletion or insert the cursor goes to the last row, so the bills between are
    // passed over, and no voucher is prepared for this one.
    if (!FBatchDone) {
        qryMain.last();
        return false;
    }
    const auto text = [this](const QString &name) { return qryMain.fieldByName(name).asString(); };
    FMC004 = u"35"_s;
    const QString serial = TaxVoucher::NextSerialOf(*this, MaxMC006, text(u"TAXMA001"_s), text(u"YM"_s));
    // Counts from the 0 set in OnBatchEnter, so a progress line appears at 500, 1000 and so on.
    if (++FRec % 500 == 0)
        addResult(u"處理筆數:"_s + QString::number(FRec));
    // The figures of the upload, which the platform holds: the invoice amount (the bill's
    // total less its vouchers, read from the bill's own columns as the upload reads it; the
    // stored TAXTOTAL of a re-issued bill) in whole units and, for a buyer, the tax within it.
    const double total = qryMain.fieldByName(u"TAXTOTAL"_s).asFloat();
    const QString buyer = plat::trim(text(u"CONO"_s));
    QString kind = buyer.isEmpty() ? u"0"_s : u"1"_s;
    const WholeFigures f = WholeDocument(total, buyer.isEmpty() ? 0.0 : TaxWithin(total));
    double amount = f.taxable, tax = f.tax;
    // Such a bill still gets its voucher and invoice number, but with amount and tax 0 and kind F,
    // whatever its total and buyer gave above.
    if (plat::trim(text(u"TG263"_s)) == u"Y") {
        amount = 0;
        kind = u"F"_s;
        tax = 0;
    }
    // Unset columns go out as empty texts, not nulls.
    FInsertTAXMC = QVariantList(columns().size(), QString(u""_s));
    const auto set = [this](int column, const QVariant &value) { FInsertTAXMC[mcPosition(column)] = value; };
    set(1, text(u"TAXMA001"_s));
    set(2, text(u"YM"_s));
    set(3, u"POSTA"_s);
    set(4, FMC004);
    set(5, text(u"TAXMA004"_s));
    set(6, serial);
    set(7, text(u"DATE1"_s));
    set(8, text(u"CONO"_s).left(8));
    set(9, text(u"TAXMA003"_s).left(8));
    set(10, text(u"TAXNO"_s));
    set(11, amount);
    set(12, kind);
    set(13, tax);
    set(15, u"      "_s);
    set(16, u"N"_s);
    set(17, u"N"_s);
    set(19, u"1"_s);
    set(20, text(u"STORENO"_s));
    set(21, text(u"POSNO"_s));
    set(25, 0);
    set(27, u"1"_s);
    set(200, u"N"_s);
    set(201, u"7"_s);
    set(203, text(u"CNO"_s));
    // The name is trimmed before the test, so one made of blanks also falls back to the buyer
    // number or the fixed text.
    const QString name = plat::trim(text(u"NAME"_s));
    set(204, !name.isEmpty() ? name : !buyer.isEmpty() ? buyer : u"匿名"_s);
    set(205, text(u"TG263"_s));
    set(207, u"Y"_s);
    // These columns lie outside 251 to 271, so the copy below does not overwrite them.
    for (int column : { 208, 215, 272, 300 })
        set(column, u"N"_s);
    set(209, 1);
    // TG251 goes to MC251 and so on up to 271. Running last, the copy would replace a value set
    // earlier for a column in this range.
    for (int n = 251; n <= 271; ++n)
        set(n, text(u"TG"_s + QString::number(n)));
    return true;
}

void TAXPB114Job::DoOneBatch()
{
    BatchJob::DoOneBatch();
    // The result is kept for the next row, where BeforeOneBatch tests it before preparing
    // anything.
    FBatchDone = DoInsertTAXMC();
}

bool TAXPB114Job::DoInsertTAXMC()
{
    // The helper gets the place of MC006, where the serial stands in the list, and the invoice
    // number from MC010 as text. Both rely on BeforeOneBatch having filled the list for this bill.
    return TaxVoucher::InsertWithNextSerial(
        *this, InsertTAXMC, FInsertTAXMC, mcPosition(6), FInsertTAXMC[mcPosition(10)].toString());
}

QN_REGISTER_JOB(TAXPB114Job, "TAXPB114")
