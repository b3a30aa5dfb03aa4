// The subcontract receipts' fixture: the stock engines' company with
// payables open, the receipt and return types, the items and work orders, and
// the receipts SR01 and returns SK01 written line by line.
#pragma once
#include "InventoryHooks.h"

namespace qntest {

class SubcontractReceiptKit : public StockEngineKit {
protected:
    QStringList erpTables() const override
    {
        return { u"MOCTA"_s, u"MOCTH"_s, u"MOCTI"_s, u"MOCTK"_s, u"MOCTL"_s, u"MOCTJ"_s, u"MOCMA"_s,
            u"SFCTA"_s, u"INVMB"_s, u"INVMC"_s, u"INVMD"_s, u"INVLA"_s, u"INVLB"_s, u"INVME"_s, u"INVMF"_s,
            u"CMSMC"_s, u"CMSMF"_s, u"CMSNA"_s, u"PURMA"_s, u"ACPTA"_s, u"ACPTB"_s, u"ACPTD"_s, u"SFCTB"_s,
            u"PURTG"_s, u"PURTH"_s, u"PURTI"_s, u"PURTJ"_s, u"EPSTH"_s, u"EPSTI"_s };
    }

    // Payables open from 2024-03 beside the stock parameters.
    static QMap<QString, QString> common(const QMap<QString, QString> &xChanged = {})
    {
        QMap<QString, QString> values { { u"MA029"_s, u"202403"_s }, { u"MA030"_s, u"202402"_s } };
        values.insert(xChanged);
        return parameters(values);
    }

    void SetUp() override
    {
        PostingKit::SetUp();
        setCMSMA(common());
        // Receipts SR01 bill as 7300, returns SK01 as 7400; neither bill type confirms.
        rows(u"CMSMQ"_s, u"MQ001,MQ003,MQ015,MQ018,MQ020,MQ021"_s,
            { { u"SR01"_s, u"56"_s, u"N"_s, u"Y"_s, u"Y"_s, u"7300"_s },
                { u"SK01"_s, u"57"_s, u"N"_s, u"N"_s, u"Y"_s, u"7400"_s },
                { u"7300"_s, u"71"_s, u"N"_s, u"N"_s, u"N"_s, QString() },
                { u"7400"_s, u"71"_s, u"N"_s, u"N"_s, u"N"_s, QString() },
                { u"WO51"_s, u"51"_s, u"N"_s, u"N"_s, u"N"_s, QString() },
                { u"WO52"_s, u"52"_s, u"N"_s, u"N"_s, u"N"_s, QString() } });
        setNumberingRule(u"7300"_s, 3);
        setNumberingRule(u"7400"_s, 3);
        rows(
            u"CMSMC"_s, u"MC001,MC004,MC006"_s, { { u"W1"_s, u"1"_s, u"N"_s }, { u"W2"_s, u"2"_s, u"N"_s } });
        rows(u"INVMB"_s, u"MB001,MB002,MB004,MB019,MB022,MB057,MB058,MB059,MB060,MB064,MB065,MB089,FLAG"_s,
            { { u"LOT"_s, u"批號品"_s, u"PCS"_s, u"Y"_s, u"T"_s, 10, 0, 0, 0, 100, 1000, 0, 1 },
                { u"PLAIN"_s, u"一般品"_s, u"PCS"_s, u"Y"_s, u"N"_s, 1, 1, 1, 1, 50, 600, 5, 1 },
                { u"NS"_s, u"費用"_s, u"PCS"_s, u"N"_s, u"N"_s, 0, 0, 0, 0, 0, 0, 0, 1 } });
        stockRows();
        rows(
            u"CMSMF"_s, u"MF001,MF003,MF004,MF005,MF006"_s, { { u"USD"_s, u"3"_s, u"2"_s, u"3"_s, u"2"_s } });
        rows(u"PURMA"_s, u"MA001,MA002,MA023,MA034,MA035,FLAG"_s,
            { { u"V001"_s, u"甲加工廠"_s, u"20240301"_s, 0, QString(), 1 } });
        // A1 in production, 2 of 10 done; B1 of kind 52, 1 done.
        rows(u"MOCTA"_s,
            u"TA001,TA002,TA006,TA011,TA012,TA013,TA014,TA015,TA016,TA017,TA018,TA046,TA047,FLAG"_s,
            { { u"WO51"_s, u"A1"_s, u"PLAIN"_s, u"3"_s, u"20240301"_s, u"Y"_s, u"20240320"_s, 10, 5, 2, 0.5,
                  1, 0, 1 },
                { u"WO52"_s, u"B1"_s, u"LOT"_s, u"3"_s, u"20240301"_s, u"Y"_s, u"20240320"_s, 10, 5, 1, 0, 0,
                    0, 1 } });
    }

    struct Line {
        QString seq, item, warehouse, unit;
        double accepted, second, rejected; // TI019, TI021, TI022
        double price, amount, tax; // TI024, TI044 (TI025, TI046), TI045 (TI047)
        QString date; // TI018
        QString lot = {};
        QString order = u"A1"_s;
        double packages = 0, secondPackages = 0; // TI017, TI050
        QString inspection = u"2"_s; // TI035
    };

    // Receipt SR01-xCode of V001 in NTD, tax kind 2 at 5 %, its totals as
    // its lines give them.
    void receipt(const QString &xCode, const QString &xStatus, const QList<Line> &xLines)
    {
        double amount = 0, tax = 0, accepted = 0, packages = 0;
        QList<QVariantList> values;
        for (const Line &l : xLines) {
            amount += l.amount;
            tax += l.tax;
            accepted += l.accepted;
            packages += l.packages;
            values << QVariantList { u"SR01"_s, xCode, l.seq, l.item, u"品名"_s, u"規格"_s,
                l.accepted + l.second + l.rejected, l.unit, l.warehouse, l.lot, u"20240101"_s, u"20240601"_s,
                l.order.isEmpty() ? QString() : (l.order == u"A1"_s ? u"WO51"_s : u"WO52"_s), l.order,
                u"P1"_s, l.packages, l.date, l.accepted, l.second, l.rejected, l.unit, l.price, l.amount, 0,
                0, u"N"_s, l.inspection, xStatus, u"N"_s, u"N"_s, u"N"_s, l.amount, l.tax, l.amount, l.tax,
                l.secondPackages, 1 };
        }
        rows(u"MOCTH"_s,
            u"TH001,TH002,TH003,TH005,TH007,TH008,TH015,TH018,TH019,TH020,TH021,TH022,TH023,TH027,TH029,"
            "TH030,TH031,TH032,TH034,FLAG"_s,
            { { u"SR01"_s, xCode, u"20240301"_s, u"V001"_s, u"NTD"_s, 1, u"2"_s, amount, 0, tax, 0, accepted,
                xStatus, amount, u"20240301"_s, 0.05, amount, tax, packages, 1 } });
        rows(u"MOCTI"_s,
            u"TI001,TI002,TI003,TI004,TI005,TI006,TI007,TI008,TI009,TI010,TI011,TI012,TI013,TI014,TI015,"
            "TI017,TI018,TI019,TI021,TI022,TI023,TI024,TI025,TI026,TI027,TI033,TI035,TI037,TI038,TI041,"
            "TI042,TI044,TI045,TI046,TI047,TI050,FLAG"_s,
            values);
    }

    // The receipt 0001: boxes of PLAIN at the monthly cost on A1, a new lot
    // of LOT on B1 (kind 52), an item not in stock, and PLAIN into a
    // warehouse without cost.
    const QList<Line> kSubLines { { u"0001"_s, u"PLAIN"_s, u"W1"_s, u"BOX"_s, 1.25, 0.25, 0, 100.5, 125.63,
                                      6.28, u"20240306"_s, QString(), u"A1"_s, 0.5, 0.25 },
        { u"0002"_s, u"LOT"_s, u"W1"_s, u"PCS"_s, 2.5, 0, 0.5, 10.25, 25.63, 1.28, u"20240304"_s, u"L2"_s,
            u"B1"_s },
        { u"0003"_s, u"NS"_s, u"W1"_s, u"PCS"_s, 3, 0, 0, 7.5, 22.5, 1.13, u"20240305"_s },
        { u"0004"_s, u"PLAIN"_s, u"W2"_s, u"BOX"_s, 0.75, 0, 0, 100.5, 75.38, 3.77, u"20240303"_s, QString(),
            QString() } };

    // Return SK01-0001 of V001 from the receipt SR01-0001: the work order's
    // goods back out of W1, a lot of LOT, and the item not in stock.
    void returnSlip(const QString &xStatus)
    {
        rows(u"MOCTK"_s,
            u"TK001,TK002,TK003,TK004,TK006,TK007,TK010,TK014,TK017,TK019,TK021,TK024,TK025,TK027,TK029,"
            u"TK030,"
            "TK031,FLAG"_s,
            { { u"SK01"_s, u"0001"_s, u"20240305"_s, u"V001"_s, u"NTD"_s, 1, u"1"_s, u"2"_s, 148.63, 7.43,
                xStatus, u"N"_s, u"N"_s, u"20240305"_s, 0.05, 148.63, 7.43, 1 } });
        rows(u"MOCTL"_s,
            u"TL001,TL002,TL003,TL004,TL007,TL008,TL013,TL014,TL015,TL016,TL024,TL025,TL026,TL027,TL028,"
            u"TL033,"
            "FLAG"_s,
            { { u"SK01"_s, u"0001"_s, u"0001"_s, u"PLAIN"_s, 0.75, u"BOX"_s, u"W1"_s, QString(), u"WO51"_s,
                  u"A1"_s, xStatus, u"N"_s, u"SR01"_s, u"0001"_s, u"0001"_s, 0.25, 1 },
                { u"SK01"_s, u"0001"_s, u"0002"_s, u"LOT"_s, 1.5, u"PCS"_s, u"W1"_s, u"L1"_s, u"WO52"_s,
                    u"B1"_s, xStatus, u"N"_s, u"SR01"_s, u"0001"_s, u"0002"_s, 0, 1 },
                { u"SK01"_s, u"0001"_s, u"0003"_s, u"NS"_s, 2, u"PCS"_s, u"W1"_s, QString(), u"WO51"_s,
                    u"A1"_s, xStatus, u"N"_s, u"SR01"_s, u"0001"_s, u"0003"_s, 0, 1 } });
    }

    QStringList workOrders()
    {
        return rowList(u"SELECT TA002,TA011,TA017,TA018,TA046,TA047 FROM MOCTA ORDER BY TA002"_s);
    }

    QStringList bills()
    {
        return rowList(u"SELECT TA001,TA002,TA003,TA004,TA024,TA028,TA029,TA037,TA038,TB003,TB004,TB005,"
                       "TB006,TB009,TB015,TB016 FROM ACPTA JOIN ACPTB ON TB001=TA001 AND TB002=TA002 "
                       "ORDER BY TA001,TA002"_s);
    }

    const QStringList kSubTables { u"MOCTA"_s, u"MOCTH"_s, u"MOCTI"_s, u"MOCTK"_s, u"MOCTL"_s, u"MOCMA"_s,
        u"INVMB"_s, u"INVMC"_s, u"INVLA"_s, u"INVME"_s, u"INVMF"_s, u"PURMA"_s, u"ACPTA"_s, u"ACPTB"_s };
};

} // namespace qntest
