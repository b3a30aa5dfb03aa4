#include "exchange/ExchangeMarks.h"

#include "core/Global.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace ExchangeMarks {

namespace {

QString text(TDataSet &xRow, const QString &xField)
{
    return plat::trim(xRow.fieldByName(xField).asString());
}

} // namespace

bool CanConfirm(TDataSet &xRow, const QString &xWC002)
{
    return !xWC002.isEmpty() && text(xRow, u"WC002"_s) == xWC002 && text(xRow, u"WC090"_s) == u"2"_s;
}

void SetConfirmed(TDataSet &xRow)
{
    xRow.fieldByName(u"WC083"_s).setAsString(u"Y"_s);
}

void SetReturned(TDataSet &xRow)
{
    const QDateTime now = plat::now();
    xRow.fieldByName(u"WC087"_s).setAsString(now.toString(u"yyyyMMdd"_s));
    xRow.fieldByName(u"WC088"_s).setAsString(now.toString(u"HH:mm:ss"_s));
    xRow.fieldByName(u"WC083"_s).setAsString(u"B"_s);
}

bool CheckReturn(TDataSet &xRow, QString &xMessage)
{
    if (text(xRow, u"WC002"_s) == u"A0101"_s && text(xRow, u"WC083"_s) == u"B"_s
        && text(xRow, u"WC068"_s).isEmpty()) {
        xMessage = u" 退回發票原因不可空白!"_s;
        return false;
    }
    return true;
}

void WriteAllowanceVoid(TdmBase &xDm, TADOConnection &xConnection, TDataSet &xRow)
{
    TADOQuery update(&xConnection);
    xDm.PrepareSQL(&update,
        u" UPDATE TAXMC SET MC271='Y',MC260=:MC260,MC261=:MC261,MC262=:MC262  WHERE MC211=:WC001  "_s, true);
    const auto value = [&xRow](const QString &xField) { return xRow.fieldByName(xField).asString(); };
    Glb->runSqlError.clear();
    if (!xDm.RunSQL(&update,
            QVariantList { value(u"WC039"_s), value(u"WC040"_s), value(u"WC044"_s), value(u"WC001"_s) }, 0,
            false))
        throw plat::Error(Glb->runSqlError.isEmpty() ? u"SQL:"_s + update.sqlText() : Glb->runSqlError);
}

} // namespace ExchangeMarks
