/*
 * Decides whether a shipping notice may be confirmed or un-confirmed. The constructor takes the
 * tables, columns and statements of the concrete engine, and the pay status step runs the base
 * checks before the notice's own. The date is tested for both actions, after which an un-confirm
 * looks for signs of shipping and a confirm looks at stock and lots. The first failing check
 * records the refusal and ends the run of checks.
 */
#include "posting/engines/ShippingNoticeTxn.h"

using namespace Qt::StringLiterals;

TShippingNoticeTxnDM::TShippingNoticeTxnDM(const NoticeLines &xLines) : FLines(xLines)
{
    setTableRoles({ .master = u"EPSTA"_s,
        .masterType = u"TA001"_s,
        .masterCode = u"TA002"_s,
        .masterSlipDate = u"TA070"_s });
    sDTable = xLines.stock.table;
    sDFldSlipType = xLines.stock.type;
    sDFldSlipCode = xLines.stock.code;
}

void TShippingNoticeTxnDM::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    checkNotice();
    // Closed here because the early returns in checkNotice can leave a query open.
    Query1.close();
    Query2.close();
}

bool TShippingNoticeTxnDM::checkNotice()
{
    if (!inOpenStockPeriod()) {
        refuse(u"通知單日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, QVariantList { u"通知單日期"_s },
            u"100071"_s);
        return false;
    }
    const auto master = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn).asString(); };
    if (FAction == u"B"_s) {
        // One sign is enough: "Y" in TA032 or text in a listed column.
        bool shipped = master(u"TA032"_s) == u"Y"_s;
        for (const QString &column : std::as_const(FLines.shippedColumns))
            shipped = shipped || !master(column).isEmpty();
        if (shipped) {
            refuse(u"已執行過出貨更新,不可取消確認 !"_s, FSubResultDesc, u"100170"_s);
            return false;
        }
        return true;
    }
    if (FAction != u"A"_s)
        return true;
    const QString type = master(u"TA001"_s), code = master(u"TA002"_s);
    if (!otherPartnerDatabase(type)) {
        // Packing quantities count only in quantity mode "3".
        const QString mode = GetSystemValue(u"sys024"_s) == u"3"_s ? u"3"_s : u"1"_s;
        if (stockChecks::refuse(*this, stockChecks::find(*this, FLines.stock, type, code, mode), mode))
            return false;
    }
    // This test also runs when the stock check was skipped for another database.
    if (openOn(Query1, FLines.openLot, { { FLines.stock.type, type }, { FLines.stock.code, code } })) {
        refuse(u"單身料號需做批號管理,請先補齊正確批號資料!"_s, FSubResultDesc, u"100161"_s);
        return false;
    }
    return true;
}

bool TShippingNoticeTxnDM::otherPartnerDatabase(const QString &xType)
{
    if (typeKind(xType) != u"B4"_s)
        return false;
    // One row is read, so the statement has to sort the wanted one first.
    const QString database = openOn(Query1, FLines.partnerDatabase,
                                 { { u"MB001"_s, QrySourceM.fieldByName(u"TA078"_s).asString() } })
        ? lineUpdaters::text(Query1, u"MB011"_s)
        : QString();
    Query1.close();
    return database != FDBName;
}
