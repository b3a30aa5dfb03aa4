// What the supplier price and price-break updaters share about approvals: where
// an approval line finds its columns, and the newest other confirmed approval
// of the same price.
#pragma once

#include "posting/framework/LineUpdaterSupport.h"

struct PriceApproval {
    // The price key and effective date, the approval date and the posted flag
    // of the line (its breaks are the price).
    QString item, supplier, currency, unit, effective, date, posted;
    // The approval tables ("$$PURTL,$$PURTM"), their join and what makes a line confirmed.
    QString tables, join, confirmed;
    // The price row's MB007, MB011, MB012, MB013, MB015, MB016.
    QString mb007, mb011, mb012, mb013, mb015, mb016;
    // The line's key and the break table, its key columns and the values of MC005-MC007.
    QStringList lineKey;
    QString breaks;
    QStringList breakKey, breakValues;
    int priceAlert, breakAlert;

    // The text of the price key and effective date joined by blanks.
    QString keyText(plat::db::Query &xLine) const
    {
        QStringList texts;
        for (const QString &column : { item, supplier, currency, unit, effective })
            texts << lineUpdaters::text(xLine, column);
        return texts.join(u' ');
    }

    // xQuery on the newest other confirmed line of the price of xLine (already
    // un-confirmed itself); false when there is none.
    bool openLatest(TBaseUpdateUnit &xUnit, plat::db::Query &xQuery, plat::db::Query &xLine) const
    {
        using namespace Qt::StringLiterals;
        const QString where = u" WHERE "_s + join + u" AND "_s + item + u"=:"_s + item + u" and "_s + supplier
            + u"=:"_s + supplier + u"  "_s;
        const QString same = u"   and "_s + currency + u"=:"_s + currency + u" and "_s + unit + u"=:"_s + unit
            + u" and "_s + effective + u"=:"_s + effective;
        lineUpdaters::Values keys;
        for (const QString &column : { item, supplier, currency, unit, effective })
            keys.append({ column, xLine.fieldByName(column).value() });
        lineUpdaters::open(xUnit, xQuery,
            { u"SELECT MAX("_s + date + u") AS "_s + date + u" FROM "_s + tables + u' ', where,
                same + u" and "_s + confirmed + u' ' },
            keys);
        const QVariant latest = xQuery.fieldByName(date).value();
        xQuery.close();
        if (latest.isNull())
            return false;
        keys.append({ date, latest });
        return lineUpdaters::open(xUnit, xQuery,
            { u"SELECT * FROM "_s + tables + u' ', where, same + u" and "_s + date + u"=:"_s + date + u' ' },
            keys);
    }
};

// The price approval (TXNPURI03) and the item price approval (TXNPURI14).
inline const PriceApproval &priceApproval()
{
    using namespace Qt::StringLiterals;
    static const PriceApproval approval { u"TM004"_s, u"TL004"_s, u"TL005"_s, u"TM009"_s, u"TM014"_s,
        u"TL003"_s, u"TM008"_s, u"$$PURTL,$$PURTM"_s, u"TL001=TM001 and TL002=TM002"_s, u"TM011='Y'"_s,
        u"TM007"_s, u"TM010"_s, u"TM012"_s, u"TL008"_s, u"TM015"_s, u"TM016"_s,
        { u"TM001"_s, u"TM002"_s, u"TM003"_s }, u"PURTN"_s, { u"TN001"_s, u"TN002"_s, u"TN003"_s },
        { u"TN007"_s, u"TN008"_s, u"TN009"_s }, 476, 291 };
    return approval;
}

inline const PriceApproval &itemPriceApproval()
{
    using namespace Qt::StringLiterals;
    static const PriceApproval approval { u"TO004"_s, u"TP004"_s, u"TP006"_s, u"TP016"_s, u"TP013"_s,
        u"TO003"_s, u"TP009"_s, u"$$PURTO,$$PURTP"_s, u"TO001=TP001 and TO002=TP002"_s,
        u"TP011='Y' AND TP015='Y'"_s, u"TP008"_s, u"TP010"_s, u"TP012"_s, u"TP007"_s, u"TP014"_s, u"TP017"_s,
        { u"TP001"_s, u"TP002"_s, u"TP003"_s }, u"PURTQ"_s, { u"TQ001"_s, u"TQ002"_s, u"TQ003"_s },
        { u"TQ004"_s, u"TQ005"_s, u"TQ006"_s }, 1073, 543 };
    return approval;
}
