// The sales slips' fixture: the company's parameters, the slip and bill
// types, the items with their stock, lots and unit conversion, an order, a
// lending line, the customer with its prices and the invoice range; and the
// slip SD01 header.
#pragma once
#include "posting/kit/PostingKit.h"

#include <cmath>

namespace qntest {

// Seeds what a sales slip posts against, for test fixtures that derive from it. SetUp runs the
// base first and then installation, which writes the parameters and master rows; a test then calls
// slip for the header and adds the COPTH lines itself. The figures hang together: the slip's date
// 20240305 lies in the stock month 202403, after the frozen date, and within the invoice range's
// period. Quantities are small unless installation is given xPlenty.
class SalesSlipKit : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"COPTG"_s, u"COPTH"_s, u"COPTD"_s, u"COPMA"_s, u"COPMB"_s, u"COPMC"_s, u"COPMG"_s,
            u"COPMH"_s, u"COPTL"_s, u"COPTJ"_s, u"COPTO"_s, u"TAXMB"_s, u"INVMB"_s, u"INVMC"_s, u"INVMD"_s,
            u"INVLA"_s, u"INVLB"_s, u"INVME"_s, u"INVMF"_s, u"INVTG"_s, u"CMSMC"_s, u"CMSMF"_s, u"ACRTA"_s,
            u"ACRTB"_s, u"TISTA"_s, u"CMSNA"_s, u"ACRMA"_s, u"ACRTD"_s, u"COPTC"_s, u"ASTTC"_s };
    }

    // Each call starts again from these defaults, and a key in xChanged replaces the default of
    // the same name. A test that needs two changes has to pass both in one call.
    static QMap<QString, QString> parameters(const QMap<QString, QString> &xChanged = {})
    {
        QMap<QString, QString> values { { u"MA001"_s, u"1"_s }, { u"MA003"_s, u"NTD"_s },
            { u"MA011"_s, u"202403"_s }, { u"MA013"_s, u"20240229"_s }, { u"MA014"_s, u"2"_s },
            { u"MA024"_s, u"1"_s }, { u"MA026"_s, u"1"_s } };
        values.insert(xChanged);
        return values;
    }

    void SetUp() override
    {
        // The base has to come first, since installation writes through what it sets up.
        PostingKit::SetUp();
        installation();
    }

    // xPlenty, when given, puts every quantity in stock, on the order and on
    // the lending line at xPlenty units, each at its unit value: enough for a
    // slip of any number of lines.
    void installation(double xPlenty = 0)
    {
        // Zero or a negative xPlenty keeps the small figures.
        const auto units = [xPlenty](double xUnits) { return xPlenty > 0 ? xPlenty : xUnits; };
        // Keeps the unit value while the quantity grows, rounded to two decimals: PLAIN's 600.6
        // for 50 is 12.012 each, so 1000 units are worth 12012. xUnits is a divisor and must not
        // be 0.
        const auto worth = [xPlenty](double xUnits, double xValue) {
            return xPlenty > 0 ? std::round(xValue / xUnits * xPlenty * 100) / 100 : xValue;
        };
        setCMSMA(parameters());
        rows(
            u"CMSMF"_s, u"MF001,MF003,MF004,MF005,MF006"_s, { { u"NTD"_s, u"2"_s, u"2"_s, u"4"_s, u"2"_s } });
        // MQ037 of the bill type is 315, exactly the slip's 300 + 15, so one cent more goes over
        // it; with MQ036 at "N" the figure is there but switched off.
        rows(u"CMSMQ"_s, u"MQ001,MQ003,MQ007,MQ010,MQ017,MQ018,MQ020,MQ021,MQ023,MQ015,MQ036,MQ037"_s,
            { { u"SD01"_s, u"23"_s, u"1"_s, u"-1"_s, u"Y"_s, u"Y"_s, u"Y"_s, u"6100"_s, u"T1"_s, u"N"_s,
                  u"N"_s, 0 },
                { u"6100"_s, u"61"_s, u"1"_s, u"1"_s, u"N"_s, u"N"_s, u"N"_s, QString(), QString(), u"N"_s,
                    u"N"_s, 315 } });
        setNumberingRule(u"6100"_s, 3);
        rows(u"CMSMC"_s, u"MC001,MC004,MC006"_s,
            { { u"W1"_s, u"1"_s, u"N"_s }, { u"W2"_s, u"2"_s, u"N"_s }, { u"WX"_s, u"1"_s, u"Y"_s } });
        // PLAIN's cost parts add up to 4, against 12.5 for February in INVLB, so a posted cost
        // tells which of the two it came from.
        rows(u"INVMB"_s,
            u"MB001,MB002,MB004,MB019,MB022,MB023,MB024,MB050,MB057,MB058,MB059,MB060,MB064,MB065,MB072,"
            u"MB089,"
            u"FLAG"_s,
            { { u"LOT"_s, u"批號品"_s, u"PCS"_s, u"Y"_s, u"T"_s, 30, 60, 0, 0, 0, 0, 0, units(100),
                  worth(100, 1000), QString(), 0, 1 },
                { u"PLAIN"_s, u"一般品"_s, u"PCS"_s, u"Y"_s, u"N"_s, 0, 0, 9, 1, 1, 1, 1, units(50),
                    worth(50, 600.6), QString(), 0, 1 },
                { u"NS"_s, u"費用"_s, u"PCS"_s, u"N"_s, u"N"_s, 0, 0, 0, 0, 0, 0, 0, 0, 0, QString(), 0,
                    1 } });
        rows(u"INVMD"_s, u"MD001,MD002,MD003,MD004"_s, { { u"PLAIN"_s, u"BOX"_s, 1, 12 } });
        // The March row holds only zeros, which makes February the latest month with a cost.
        rows(u"INVLB"_s, u"LB001,LB002,LB010,LB011,LB012,LB013,LB014"_s,
            { { u"PLAIN"_s, u"202401"_s, 11, 9, 1, 1, 0 }, { u"PLAIN"_s, u"202402"_s, 12.5, 10, 2, 0.5, 0 },
                { u"PLAIN"_s, u"202403"_s, 0, 0, 0, 0, 0 } });
        // By default PLAIN's 30 in W1 and 20 in W2 make up the item's 50. With xPlenty each row
        // gets the full amount, so the warehouses no longer add up to the item.
        rows(u"INVMC"_s, u"MC001,MC002,MC007,MC008,MC012,MC013,MC014,FLAG"_s,
            { { u"LOT"_s, u"W1"_s, units(100), worth(100, 1000), u"20240101"_s, u"20240101"_s, 0, 1 },
                { u"PLAIN"_s, u"W1"_s, units(30), worth(30, 360), u"20240101"_s, u"20240101"_s, 0, 1 },
                { u"PLAIN"_s, u"W2"_s, units(20), 0, u"20240101"_s, u"20240101"_s, 0, 1 } });
        rows(u"INVME"_s, u"ME001,ME002,ME003,ME004,FLAG"_s,
            { { u"LOT"_s, u"L1"_s, u"20240101"_s, u"20240101"_s, 1 } });
        // The lot's one receipt is as large as LOT's stock in W1 and in total, whether 100 or
        // xPlenty, so the three agree at any size.
        rows(u"INVMF"_s, u"MF001,MF002,MF003,MF004,MF005,MF006,MF007,MF008,MF009,MF010,FLAG"_s,
            { { u"LOT"_s, u"L1"_s, u"20240101"_s, u"IN01"_s, u"0001"_s, u"0001"_s, u"W1"_s, 1, u"1"_s,
                units(100), 1 } });
        rows(u"COPTD"_s,
            u"TD001,TD002,TD003,TD004,TD008,TD009,TD010,TD016,TD024,TD025,TD032,TD033,TD034,TD035,FLAG"_s,
            { { u"SO01"_s, u"O1"_s, u"0001"_s, u"LOT"_s, units(10), 2, u"PCS"_s, u"N"_s, 5, 1, 0, 0, 0, 0,
                  1 },
                { u"SO01"_s, u"O1"_s, u"0002"_s, u"PLAIN"_s, units(18), 0, u"PCS"_s, u"N"_s, 0, 0, 0, 0, 0, 0,
                    1 } });
        rows(u"INVTG"_s, u"TG001,TG002,TG003,TG004,TG009,TG010,TG020,TG021,TG024,TG028,TG029,TG030,FLAG"_s,
            { { u"IL01"_s, u"L1"_s, u"0001"_s, u"PLAIN"_s, units(20), u"PCS"_s, 1, 1, u"N"_s, 0, 0, 0, 1 } });
        rows(u"COPMA"_s, u"MA001,MA002,MA022,MA032,MA089,MA093,FLAG"_s,
            { { u"C001"_s, u"甲客戶"_s, u"20240101"_s, u"N"_s, u"3"_s, 0, 1 } });
        rows(u"COPMH"_s, u"MH001,MH002,MH006"_s, { { u"1"_s, u"3"_s, 0 } });
        // The two prices per box are dated 20240101 and 20240401; the slip's 20240305 falls
        // between them, so 95 lies in its future.
        rows(u"COPMB"_s, u"MB001,MB002,MB003,MB004,MB008,MB013,MB017,FLAG"_s,
            { { u"C001"_s, u"PLAIN"_s, u"BOX"_s, u"NTD"_s, 90, u"1"_s, u"20240101"_s, 1 },
                { u"C001"_s, u"PLAIN"_s, u"BOX"_s, u"NTD"_s, 95, u"2"_s, u"20240401"_s, 1 } });
        rows(u"TAXMB"_s, u"MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008,FLAG"_s,
            { { u"T1"_s, u"202401"_s, u"202412"_s, u"2"_s, 1, u"AB00000001"_s, u"AB00000050"_s,
                u"AB00000007"_s, 5 } });
    }

    // A slip: number, status (of the header and its lines).
    void slip(const QString &xCode, const QString &xStatus)
    {
        // Writes the header row only. The tax fits the rate, 300 x 0.05 = 15, and both currencies
        // carry the same amounts at rate 1; a test that changes one of these figures has to change
        // the others with it.
        rows(u"COPTG"_s,
            u"TG001,TG002,TG003,TG004,TG011,TG012,TG013,TG014,TG016,TG017,TG023,TG025,TG034,TG036,TG037,"
            u"TG042,"
            u"TG044,TG045,TG046,TG056,TG059,TG067,FLAG"_s,
            { { u"SD01"_s, xCode, u"20240305"_s, u"C001"_s, u"NTD"_s, 1, 300, QString(), u"2"_s, u"2"_s,
                xStatus, 15, u"N"_s, u"N"_s, u"N"_s, u"20240305"_s, 0.05, 300, 15, u"N"_s, u"N"_s, QString(),
                1 } });
    }
};

} // namespace qntest
