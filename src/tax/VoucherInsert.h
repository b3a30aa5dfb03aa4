// The write of a generated voucher whose serial was read as the highest plus
// one: a serial taken in the meantime (or any other failure of the insert) is
// tried again with the next, at most 50 times, each attempt in a transaction
// of its own inside the caller's.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"

#include <QStringList>
#include <QVariantList>

class BatchJob;

namespace TaxVoucher {

// The serial after the highest one of the company and month, read with
// xMaxQuery (" SELECT MAX(MC006) AS FMC006 ... :MC001 ... :MC002 "); a
// failing statement aborts as the job's SQL runner does.
QN_CORE_EXPORT QString NextSerialOf(
    BatchJob &xJob, TADOQuery &xMaxQuery, const QString &xCompany, const QString &xMonth);

// Runs xInsert with xValues; xValues[xSerialIndex] holds the serial and
// grows by one on each new attempt. False when every attempt failed; then the
// job's rollback count grows by one and its lines say so.
QN_CORE_EXPORT bool InsertWithNextSerial(
    BatchJob &xJob, TADOQuery &xInsert, QVariantList &xValues, int xSerialIndex, const QString &xNumber);

// The columns of TAXMC and TAXMD a generated voucher writes, in the order of
// the value arrays; MC(n) and MD(n) give the index of column MCnnn or MDnnn.
QN_CORE_EXPORT const QStringList &McColumns();
QN_CORE_EXPORT const QStringList &MdColumns();
QN_CORE_EXPORT int MC(int xColumn);
QN_CORE_EXPORT int MD(int xColumn);
// " INSERT INTO table (columns) VALUES (:columns) ".
QN_CORE_EXPORT QString InsertSQL(const QString &xTable, const QStringList &xColumns);

} // namespace TaxVoucher
