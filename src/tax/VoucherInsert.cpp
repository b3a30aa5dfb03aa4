/*
 * Numbers and writes generated vouchers. NextSerialOf reads the highest serial of a company and
 * month and returns the one after it; InsertWithNextSerial writes with that serial and moves on
 * when the insert fails, since another writer may have taken it between the two calls. The column
 * lists feed both the INSERT text and the index lookups MC and MD, which keeps markers and value
 * arrays in one order.
 */
#include "tax/VoucherInsert.h"

#include "core/Global.h"
#include "data/dmBase.h"
#include "jobs/BatchJob.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/db/Connection.h"
#include "tax/TaxVoucher.h"

using namespace Qt::StringLiterals;

namespace TaxVoucher {

QString NextSerialOf(BatchJob &xJob, TADOQuery &xMaxQuery, const QString &xCompany, const QString &xMonth)
{
    xJob.RunSQL(&xMaxQuery, QVariantList { xCompany, xMonth }, 0, true);
    const QString highest = xMaxQuery.isEmpty() ? QString() : xMaxQuery.fieldByName(u"FMC006"_s).asString();
    xMaxQuery.close();
    QString next;
    // A highest serial that is not a number and a month full at 9999999 end alike here, so the
    // caller gets a usable serial or an exception.
    if (!NextSerial(highest, next) || next.isEmpty())
        throw plat::Error(u"'"_s + highest + u"' is not a valid integer value"_s);
    return next;
}

bool InsertWithNextSerial(
    BatchJob &xJob, TADOQuery &xInsert, QVariantList &xValues, int xSerialIndex, const QString &xNumber)
{
    qint64 serial = plat::strToInt64(xValues[xSerialIndex].toString());
    QString error;
    for (int attempt = 1; attempt <= 50; ++attempt) {
        // The first attempt uses the serial as handed in. The array is changed in place, so the
        // caller finds the serial last tried in it: "0000012" with two failures and then a success
        // leaves "0000014".
        if (attempt > 1)
            xValues[xSerialIndex] = QString::number(++serial).rightJustified(7, u'0');
        if (xJob.InTransaction([&] { return xJob.dm->RunSQL(&xInsert, xValues, 0, false); }, error))
            return true;
    }
    ++xJob.FRollBacks;
    xJob.addResultError(u"發票號碼"_s + xNumber + u' ' + error);
    xJob.addResult(u"RollBack !!"_s);
    xJob.setQrErrorDescript(u"GET MAX MC006 Failure!! "_s);
    xJob.addResult(u"DoOneBatch:INSERT INTO TAXMC -> GET MAX MC006 Failure!! "_s);
    return false;
}

} // namespace TaxVoucher

namespace {

QStringList names(const QString &xPrefix, std::initializer_list<std::pair<int, int>> xRanges)
{
    QStringList list;
    // Both ends of a range belong to it: { 200, 207 } gives eight names, 200 to 207.
    for (const auto &[first, last] : xRanges)
        for (int column = first; column <= last; ++column)
            list << xPrefix + QString::number(column).rightJustified(3, u'0');
    return list;
}

} // namespace

const QStringList &TaxVoucher::McColumns()
{
    // 31 + 16 + 25 + 1 = 73 columns. The list is built on the first call and kept, so the returned
    // reference stays valid.
    static const QStringList list = names(u"MC"_s, { { 1, 31 }, { 200, 215 }, { 250, 274 }, { 300, 300 } });
    return list;
}

const QStringList &TaxVoucher::MdColumns()
{
    static const QStringList list = names(u"MD"_s, { { 1, 11 }, { 200, 207 } });
    return list;
}

int TaxVoucher::MC(int xColumn)
{
    // The index is the place in the list, not the column number less one throughout: MC(31) is 30
    // and MC(200) is 31. A column outside the list gives -1, which must not be used as an index.
    return int(McColumns().indexOf(u"MC"_s + QString::number(xColumn).rightJustified(3, u'0')));
}

int TaxVoucher::MD(int xColumn)
{
    return int(MdColumns().indexOf(u"MD"_s + QString::number(xColumn).rightJustified(3, u'0')));
}

QString TaxVoucher::InsertSQL(const QString &xTable, const QStringList &xColumns)
{
    QStringList markers;
    // Each marker is the column's own name after a colon, in list order, so the values must be
    // given in that order too.
    for (const QString &name : xColumns)
        markers << u':' + name;
    return u"INSERT INTO "_s + xTable + u" ("_s + xColumns.join(u',') + u") VALUES ("_s + markers.join(u',')
        + u')';
}
