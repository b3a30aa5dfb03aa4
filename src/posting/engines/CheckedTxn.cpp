#include "posting/engines/CheckedTxn.h"

#include "core/DateKinds.h"
#include "core/NumberUtils.h"
#include "platform/DelphiFormat.h"
#include "platform/DelphiText.h"

#include <cmath>

using namespace Qt::StringLiterals;

void TCheckedTxnDM::refuse(const QString &xLog, const QVariant &xSubResultDesc, const QString &xNumber)
{
    FCanDo = false;
    writeLog(xLog, sMTable, MasterKeyText());
    FSubResultDesc = xSubResultDesc;
    FResultDesc = QVariantList { u"E"_s, xNumber, FSubResultDesc };
}

bool TCheckedTxnDM::openOn(
    plat::db::Query &xQuery, const QStringList &xLines, const lineUpdaters::Values &xValues)
{
    xQuery.close();
    xQuery.setSQL(xLines.join(u"\r\n"_s));
    TransSqlCommand(xQuery);
    for (const auto &[name, value] : xValues)
        xQuery.paramByName(name).setValue(value);
    xQuery.open();
    xQuery.first();
    return !xQuery.isEmpty();
}

QString TCheckedTxnDM::confirmDateText() const
{
    return DateToStrByKind(plat::strToInt(GetSystemValue(u"Sys001"_s)), QString(), YmdToDate(confirmDate));
}

bool TCheckedTxnDM::offsetTooLarge(const OffsetCheck &xCheck, QString &xBill)
{
    const QString type = QrySourceM.fieldByName(sMFldSlipType).asString();
    const QString code = QrySourceM.fieldByName(sMFldSlipCode).asString();
    const QString from = u" from $$"_s + xCheck.lines + u",$$"_s + xCheck.bills + u" WHERE TB004='"_s
        + xCheck.kind + u"' AND TA001=TB005 AND TA002=TB006 "_s;
    QStringList candidates;
    if (openOn(Query1,
            { u"select TA001,TA002"_s + from,
                u" AND ("_s + xCheck.total1 + u'+' + xCheck.total2 + u")-("_s + xCheck.used1 + u'+'
                    + xCheck.used2 + u") < ABS("_s + xCheck.amount1 + u'+' + xCheck.amount2
                    + u") AND TB001=:TB001 AND TB002=:TB002 "_s },
            { { u"TB001"_s, type }, { u"TB002"_s, code } }))
        for (; !Query1.eof(); Query1.next())
            candidates << lineUpdaters::text(Query1, u"TA001"_s) + u'\n'
                    + lineUpdaters::text(Query1, u"TA002"_s);
    Query1.close();
    // Amounts within 1e-8 of each other are equal, whatever the database's arithmetic.
    const QStringList columns { xCheck.total1, xCheck.total2, xCheck.used1, xCheck.used2, xCheck.amount1,
        xCheck.amount2 };
    for (const QString &candidate : std::as_const(candidates)) {
        const QStringList key = candidate.split(u'\n');
        openOn(Query2,
            { u"select "_s + columns.join(u',') + from, u" AND TB001=:TB001 AND TB002=:TB002 "_s,
                u" AND TA001=:TA001 AND TA002=:TA002 "_s },
            { { u"TB001"_s, type }, { u"TB002"_s, code }, { u"TA001"_s, key.value(0) },
                { u"TA002"_s, key.value(1) } });
        for (; !Query2.eof(); Query2.next()) {
            auto n = [this](const QString &xColumn) { return lineUpdaters::number(Query2, xColumn); };
            if (CompareFloat(n(xCheck.total1) + n(xCheck.total2) - (n(xCheck.used1) + n(xCheck.used2)),
                    std::fabs(n(xCheck.amount1) + n(xCheck.amount2)))
                < 0) {
                xBill = key.value(0) + u'-' + key.value(1);
                return true;
            }
        }
    }
    return false;
}
