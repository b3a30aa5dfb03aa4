// The purchase receipts' fixture: the company's parameters, the items, the
// supplier, an order line and a lending line, and the receipts PR01 written
// line by line (the whole receipt 0001, the receipt 0002 inspected a line at a
// time).
#pragma once
#include "posting/kit/PostingKit.h"

namespace qntest {

// The company's parameters of the purchase documents' tests, xChanged over them.
inline QMap<QString, QString> purchaseParameters(const QMap<QString, QString> &xChanged = {})
{
    QMap<QString, QString> values { { u"MA001"_s, u"1"_s }, { u"MA003"_s, u"NTD"_s },
        { u"MA011"_s, u"202403"_s }, { u"MA013"_s, u"20240229"_s }, { u"MA014"_s, u"2"_s },
        { u"MA024"_s, u"1"_s }, { u"MA026"_s, u"1"_s }, { u"MA029"_s, u"202403"_s },
        { u"MA030"_s, u"202402"_s } };
    values.insert(xChanged);
    return values;
}

class PurchaseReceiptKit : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"PURTG"_s, u"PURTH"_s, u"PURTD"_s, u"PURMA"_s, u"PURMB"_s, u"PURTJ"_s, u"PURTK"_s,
            u"INVMB"_s, u"INVMC"_s, u"INVMD"_s, u"INVLA"_s, u"INVLB"_s, u"INVME"_s, u"INVMF"_s, u"INVTG"_s,
            u"CMSMC"_s, u"CMSMF"_s, u"CMSNA"_s, u"CMSMP"_s, u"ACPTA"_s, u"ACPTB"_s, u"ACPTD"_s, u"ACPMA"_s,
            u"ADMMQ"_s, u"SFCTB"_s, u"PURTI"_s, u"MOCTI"_s, u"MOCTL"_s, u"EPSTH"_s, u"EPSTI"_s };
    }

    static QMap<QString, QString> parameters(const QMap<QString, QString> &xChanged = {})
    {
        return purchaseParameters(xChanged);
    }

    void SetUp() override
    {
        PostingKit::SetUp();
        installation();
    }

    // xOpen, when given, leaves the order line and the lending line open for
    // xOpen units: enough for a receipt of any number of lines.
    void installation(double xOpen = 0)
    {
        const auto open = [xOpen](double xUnits) { return xOpen > 0 ? xOpen : xUnits; };
        setCMSMA(parameters());
        rows(u"CMSMF"_s, u"MF001,MF003,MF004,MF005,MF006"_s,
            { { u"NTD"_s, u"2"_s, u"2"_s, u"4"_s, u"2"_s }, { u"USD"_s, u"3"_s, u"2"_s, u"3"_s, u"2"_s } });
        // Receipts PR01 make bills of 7200, confirmed by the type's MQ015.
        rows(u"CMSMQ"_s, u"MQ001,MQ003,MQ015,MQ018,MQ020,MQ021"_s,
            { { u"PR01"_s, u"34"_s, u"N"_s, u"Y"_s, u"Y"_s, u"7200"_s },
                { u"7200"_s, u"71"_s, u"N"_s, u"N"_s, u"N"_s, QString() } });
        setNumberingRule(u"7200"_s, 3);
        rows(u"CMSMC"_s, u"MC001,MC004"_s, { { u"W1"_s, u"1"_s }, { u"W2"_s, u"2"_s } });
        rows(u"INVMB"_s, u"MB001,MB002,MB004,MB019,MB022,MB057,MB058,MB059,MB060,MB064,MB065,MB089,FLAG"_s,
            { { u"A"_s, u"甲品"_s, u"PCS"_s, u"Y"_s, u"N"_s, 1.5, 2, 0.25, 0, 10, 100, 0, 1 },
                { u"LOT"_s, u"批號品"_s, u"PCS"_s, u"Y"_s, u"T"_s, 0, 0, 0, 0, 0, 0, 0, 1 },
                { u"NS"_s, u"費用"_s, u"PCS"_s, u"N"_s, u"N"_s, 0, 0, 0, 0, 0, 0, 0, 1 } });
        // A box holds 12 pieces.
        rows(u"INVMD"_s, u"MD001,MD002,MD003,MD004"_s, { { u"A"_s, u"BOX"_s, 1, 12 } });
        rows(u"INVMC"_s, u"MC001,MC002,MC007,MC008,MC012,MC013,MC014,FLAG"_s,
            { { u"A"_s, u"W1"_s, 10, 100, u"20240101"_s, u"20240101"_s, 0, 1 } });
        rows(u"PURMA"_s, u"MA001,MA002,MA023,MA045,MA053,FLAG"_s,
            { { u"V001"_s, u"甲廠商"_s, u"20240101"_s, u"Y"_s, QString(), 1 } });
        rows(u"PURMB"_s, u"MB001,MB002,MB003,MB004,MB005,MB008,MB009,MB010,MB011,MB013,MB014,FLAG"_s,
            { { u"A"_s, u"V001"_s, u"NTD"_s, u"BOX"_s, u"20240101"_s, u"20240101"_s, u"20240101"_s, u"N"_s,
                99, u"N"_s, u"20240101"_s, 1 } });
        rows(u"PURTD"_s, u"TD001,TD002,TD003,TD004,TD008,TD009,TD015,TD016,TD030,TD031,FLAG"_s,
            { { u"PO01"_s, u"O1"_s, u"0001"_s, u"A"_s, open(5), u"BOX"_s, 1, u"N"_s, 0, 0, 1 } });
        rows(u"INVTG"_s, u"TG001,TG002,TG003,TG004,TG009,TG010,TG020,TG021,TG024,TG028,TG029,TG030,FLAG"_s,
            { { u"IL01"_s, u"L1"_s, u"0001"_s, u"LOT"_s, open(20), u"PCS"_s, 2, 1, u"N"_s, 0, 0, 0, 1 } });
    }

    void sql(const QString &xSql) { dm->ADOConnection1.execute(xSql); }

    // Receipt PR01-xCode of V001 in NTD, tax kind 2 at 5 %, its totals
    // TG017, TG019, TG020, TG026, TG028, TG031, TG032, TG040 as its lines give them.
    void receipt(const QString &xCode, const QString &xStatus,
        const QVariantList &xTotals = { 196.31, 9.82, 0.25, 6.75, 196.31, 196.31, 9.82, 0.5 })
    {
        rows(u"PURTG"_s,
            u"TG001,TG002,TG003,TG005,TG007,TG008,TG010,TG013,TG014,TG018,TG030,TG038,TG039,TG041,FLAG,"
            "TG017,TG019,TG020,TG026,TG028,TG031,TG032,TG040"_s,
            { QVariantList { u"PR01"_s, xCode, u"20240301"_s, u"V001"_s, u"NTD"_s, 1, u"2"_s, xStatus,
                  u"20240301"_s, 0, 0.05, 0, 0, 0, 1 }
                + xTotals });
    }

    // A line: item, warehouse, unit, quantity, price, amount and tax, date.
    struct Line {
        QString seq, item, warehouse, unit;
        double quantity, price, amount, tax;
        QString date;
        QString order = {}, lending = {}, lot = {}; // the order line, lending line, lot
        double added = 0, packages = 0; // TH024, TH050
    };

    void lines(const QString &xCode, const QString &xStatus, const QList<Line> &xLines)
    {
        QList<QVariantList> values;
        for (const Line &l : xLines) {
            const QString none;
            values << QVariantList { u"PR01"_s, xCode, l.seq, l.item, u"品名"_s, u"規格"_s, 0, l.unit,
                l.warehouse, l.lot, l.order.isEmpty() ? none : u"PO01"_s, l.order.isEmpty() ? none : u"O1"_s,
                l.order, l.date, l.quantity, 0, l.price, l.amount, 0, l.lending.isEmpty() ? none : u"IL01"_s,
                l.lending.isEmpty() ? none : u"L1"_s, l.lending, l.added, u"N"_s, u"2"_s, xStatus, u"N"_s,
                u"20240101"_s, u"20240601"_s, u"N"_s, u"N"_s, l.amount, l.tax, l.amount, l.tax, l.packages, 0,
                0, l.unit, 1 };
        }
        rows(u"PURTH"_s,
            u"TH001,TH002,TH003,TH004,TH005,TH006,TH007,TH008,TH009,TH010,TH011,TH012,TH013,TH014,TH015,"
            "TH017,TH018,TH019,TH020,TH021,TH022,TH023,TH024,TH026,TH028,TH030,TH031,TH036,TH037,TH043,TH044,"
            "TH045,TH046,TH047,TH048,TH050,TH052,TH055,TH056,FLAG"_s,
            values);
    }

    // The receipt 0001: 1.5 boxes of A on the order line, 2.25 of a lot item
    // into a warehouse without cost against the lending line, 3 of an item
    // not in stock.
    void fullReceipt(const QString &xStatus)
    {
        receipt(u"0001"_s, xStatus);
        lines(u"0001"_s, xStatus,
            { { u"0001"_s, u"A"_s, u"W1"_s, u"BOX"_s, 1.5, 100.5, 150.75, 7.54, u"20240305"_s, u"0001"_s,
                  QString(), QString(), 0.25, 0.5 },
                { u"0002"_s, u"LOT"_s, u"W2"_s, u"PCS"_s, 2.25, 10.25, 23.06, 1.15, u"20240304"_s, QString(),
                    u"0001"_s, u"L1"_s },
                { u"0003"_s, u"NS"_s, u"W1"_s, u"PCS"_s, 3, 7.5, 22.5, 1.13, u"20240303"_s } });
    }

    // The receipt 0002: 1.5 boxes of A accepted on 6 March, 3 of an item not in
    // stock accepted on 4 March.
    void inspectedReceipt(const QString &xStatus, const QString &xSecond = u"N"_s)
    {
        receipt(u"0002"_s, xStatus, { 173.25, 8.67, 0.25, 4.5, 173.25, 173.25, 8.67, 0 });
        lines(u"0002"_s, u"N"_s,
            { { u"0001"_s, u"A"_s, u"W1"_s, u"BOX"_s, 1.5, 100.5, 150.75, 7.54, u"20240306"_s, u"0001"_s,
                QString(), QString(), 0.25, 0.5 } });
        lines(u"0002"_s, xSecond,
            { { u"0002"_s, u"NS"_s, u"W1"_s, u"PCS"_s, 3, 7.5, 22.5, 1.13, u"20240304"_s } });
    }

    const QStringList kTables { u"PURTG"_s, u"PURTH"_s, u"PURTD"_s, u"PURMA"_s, u"PURMB"_s, u"INVMB"_s,
        u"INVMC"_s, u"INVLA"_s, u"INVME"_s, u"INVMF"_s, u"INVTG"_s, u"ACPTA"_s, u"ACPTB"_s, u"CMSMQ"_s,
        u"ADMMQ"_s, u"PURTJ"_s, u"PURTK"_s };
};

} // namespace qntest
