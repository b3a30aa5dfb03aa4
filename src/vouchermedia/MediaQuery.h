// The conditions of the media query (TAXPQ86) over the declared vouchers
// (TAXWJ) and the company's vouchers (TAXMC): which stored query of OpenWin a
// kind reads, its footer sums, and the condition text appended to the stored
// query's base condition. Values are SQL literals with quotes doubled.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QStringList>

struct QN_CORE_EXPORT MediaQueryConditions {
    int Kind = 1; // 0 (保留) to 4
    QStringList Companies; // msWJ001
    QString NumberFrom, NumberTo; // rgWJ009
    QStringList Numbers; // msWJ009
    QStringList InputFormats, OutputFormats; // msWJ003A, msWJ003B
    QString MonthFrom, MonthTo; // rgMonth, "YYYYMM"
    bool OnlyErrors = false; // chkError, kinds 2 and 3
    int Void = 1; // cboF: 1 void and issued, 2 void only, 3 without void
    int Side = 2; // cboWJ003: 1 all, 2 output only, 3 input only
};

namespace MediaQuery {

// "V01".."V04" for kinds 1 to 4; empty for kind 0.
QN_CORE_EXPORT QString Item(int xKind);
// The footer sums of a kind.
QN_CORE_EXPORT QString FooterFields(int xKind);
// True when "只列出異常" is offered (kinds 2 and 3).
QN_CORE_EXPORT bool OffersOnlyErrors(int xKind);
// The condition text of the conditions; false with the refusal of a month range
// that is empty or has a from-month without a to-month, or of a number range
// with a from-number only.
QN_CORE_EXPORT bool Where(const MediaQueryConditions &xConditions, QString &xWhere, QString &xRefusal);
// The statement with its line holding "/*WHERE*/" replaced by "/*WHERE*/" and the condition.
QN_CORE_EXPORT QString PlaceWhere(const QString &xSql, const QString &xWhere);

} // namespace MediaQuery
