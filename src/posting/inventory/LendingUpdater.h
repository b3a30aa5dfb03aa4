// TUpdateINVTG: the settled state of a lending line (INVTG) when a lending
// return (TXNINVI12), a sales slip (TXNCOPI08) or a purchase receipt (TXNPURI09,
// TXNPURI13) line that settles it is confirmed or un-confirmed. The engine
// computes the new totals; the updater writes them by the lending line's key,
// moves the package total and decides whether the line is closed.
#pragma once
#include "qn_export.h"

#include "posting/framework/updBASE.h"

class QN_CORE_EXPORT TUpdateINVTG : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    // A return or another settling line: the settled total after it.
    struct Settled {
        using Updater = TUpdateINVTG;
        QString date;
        double settled = 0; // TG009
        double moved = 0; // new TG021 (returns) or TG020
        QVariant readFlag = {}; // the line's FLAG the engine read it with (null: none)
        QVariantList values() const { return { date, settled, moved, readFlag }; }
    };
    // A receipt line: the settled total after it, new TG020 and TG029.
    struct Receipt {
        using Updater = TUpdateINVTG;
        QString date;
        double settled = 0; // TG009
        double tg020 = 0, tg029 = 0;
        QVariant readFlag = {}; // the line's FLAG the engine read it with (null: none)
        QVariantList values() const { return { date, settled, tg020, tg029, readFlag }; }
    };
    // xOtherVar: [confirm date, settled total after the line, new TG021 (returns)
    // or TG020, new TG029 (receipts), the line's FLAG as the engine read it]: a
    // line changed since is refused as stale.
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);

    struct Source; // the columns of one kind of settling line

private:
    bool updateFromReturn(plat::db::Query &xQrySource);
    bool updateFromSalesSlip(plat::db::Query &xQrySource);
    bool updateFromReceipt(plat::db::Query &xQrySource);
    bool settle(plat::db::Query &xQrySource, const Source &xSource);
};
