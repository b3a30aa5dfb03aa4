// The personnel updaters of the leave slips ("TXNPALI12", PALTF) and overtime
// slips ("TXNPALI15", PALTG): TUpdatePALTK, the yearly leave balances;
// TUpdatePALTL, the monthly leave summary; TUpdatePALTB, the daily attendance;
// and TUpdateCMSMV, the employee master of the change slips.
#pragma once
#include "qn_export.h"

#include "posting/framework/LineUpdaterSupport.h"
#include "posting/framework/updBASE.h"

namespace personnel {

// The balance year of xDate: a date on or after the cut-off day xCutOff of
// December counts for the next year.
QN_CORE_EXPORT QString balanceYear(const QString &xDate, const QString &xCutOff);

// The daily hours of a shift's working time "HHMM".
QN_CORE_EXPORT double shiftHours(const QString &xTime);

// The audit columns and FLAG 1 ending an insert's column list and its values.
inline QString auditColumns()
{
    using namespace Qt::StringLiterals;
    return u"COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s;
}
inline QString auditParams()
{
    using namespace Qt::StringLiterals;
    return u":COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1 ) "_s;
}

// The text of a source column, trimmed.
inline QString text(plat::db::Query &xQuery, const QString &xColumn)
{
    return lineUpdaters::text(xQuery, xColumn).trimmed();
}

} // namespace personnel

class QN_CORE_EXPORT TUpdatePALTK : public TPostUpdateUnit {
public:
    using TPostUpdateUnit::TPostUpdateUnit;

protected:
    bool post(plat::db::Query &xQrySource) override;

private:
    // The used quantities TK004 (MA007 type) and TK006 (MA010 type).
    bool UpdateForPALI12(plat::db::Query &xQrySource);
    // The hours earned (TK005), in days of the shift's hours unless the
    // MA010 type counts hours.
    bool UpdateForPALI15(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdatePALTL : public TPostUpdateUnit {
public:
    using TPostUpdateUnit::TPostUpdateUnit;

protected:
    bool post(plat::db::Query &xQrySource) override;

private:
    // The leave into its payroll period and part; the period, part and shift
    // date written back into the slip.
    bool UpdateForPALI12(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdatePALTB : public TPostUpdateUnit {
public:
    using TPostUpdateUnit::TPostUpdateUnit;

protected:
    bool post(plat::db::Query &xQrySource) override;

private:
    // A confirmed leave makes sure the day's row exists.
    bool UpdateForPALI12(plat::db::Query &xQrySource);
    // The overtime hours split by the kind of the day.
    bool UpdateForPALI15(plat::db::Query &xQrySource);
};

class QN_CORE_EXPORT TUpdateCMSMV : public TPostUpdateUnit {
public:
    using TPostUpdateUnit::TPostUpdateUnit;

protected:
    bool post(plat::db::Query &xQrySource) override;

private:
    // Amount change (PALTD): MV033, MV043, MV045 or the item's PALMF row.
    bool UpdateForPALI20(plat::db::Query &xQrySource);
    // Personnel data change (PALTE): the item's columns, the closing history
    // rows and the service-time adjustment.
    bool UpdateForPALI19(plat::db::Query &xQrySource);
    // MV055 and MV056 of a TT row.
    bool UpdateForPALI37(plat::db::Query &xQrySource);
    // The closing rows of kind xKind dated xDate of xEmployee.
    void closeHistories(const QString &xEmployee, const QString &xKind, const QString &xDate);
    // The service-time years from xStart to the slip's date xEnd into PALTA.
    void adjustServiceTime(const QString &xEmployee, const QString &xStart, const QString &xEnd);
};
