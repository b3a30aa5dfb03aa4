// The subcontract receipt and return line updaters on fixture rows, each case
// inside a rolled-back transaction on the company connection.
#include "posting/kit/PostingKit.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Checks TUpdateMOCTI and TUpdateMOCTL in the roles their document code selects. Under TXNACPI02 a
// bill line marks receipt or return lines as billed and gets a note, under TXNQMSI08 an inspection
// fills in a receipt line, and under TXNSFCI05 a transfer line creates a document with its header
// or takes it back. Each test inserts its fixture rows, builds a source row as a SELECT, passes it
// through run() and reads the tables back. The cases run inside rolledBack, so they do not see
// each other's writes.
class ManufacturingLineUpdatersTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"MOCTH"_s, u"MOCTI"_s, u"MOCTK"_s, u"MOCTL"_s, u"ACPTB"_s, u"CMSMF"_s, u"INVMB"_s };
    }

    // A template because the two updaters are separate types that are called with the same
    // update() arguments.
    template<class Updater>
    std::pair<bool, QStringList> run(
        Updater &xUpdater, const QString &xSql, const QString &xAction, const QVariantList &xOther)
    {
        auto line = source(xSql);
        QVariant msg;
        const bool done = xUpdater.update(*line, xAction, msg, QVariant(xOther), userData());
        return { done, msg.toStringList() };
    }

    // Bill AP01-B1 lines 0001 to 0003 awaiting their notes.
    void billLines()
    {
        rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB011"_s,
            { { u"AP01"_s, u"B1"_s, u"0001"_s, u""_s }, { u"AP01"_s, u"B1"_s, u"0002"_s, u""_s },
                { u"AP01"_s, u"B1"_s, u"0003"_s, u""_s } });
    }
};

// A bill line's case: the named document and line (NULL: a null TB007), the
// action, the note on the bill line and the document lines' mark and links after.
struct SettleCase {
    const char *name;
    QString document, line;
    // Needed because a blank line number and a NULL one select different lines of a return.
    bool nullLine;
    QString action, note;
    // One text per document line, ordered by line number: mark, three link columns, FLAG. It is
    // empty when the document does not exist.
    QStringList lines;
};

// The source row of bill line AP01-B1-0001 naming xCase's document.
QString settleSource(const SettleCase &xCase)
{
    // The quotes are added here and not in the template, so that NULL reaches the server as a null
    // and not as the text 'NULL'.
    return u"SELECT 'AP01' AS TB001,'B1' AS TB002,'0001' AS TB003,'SR01' AS TB005,'%1' AS TB006,%2 AS TB007"_s
        .arg(xCase.document, xCase.nullLine ? u"NULL"_s : u"'"_s + xCase.line + u"'"_s);
}

TEST_F(ManufacturingLineUpdatersTest, ReceiptLinesSettledByABillLine)
{
    billLines();
    // R1 two confirmed lines; R2 a line billed by another bill that is also
    // unconfirmed, and a free one; R3 an unconfirmed line; R4 at FLAG 999.
    rows(u"MOCTI"_s, u"TI001,TI002,TI003,TI037,TI038,TI029,TI030,TI031,FLAG"_s,
        { { u"SR01"_s, u"R1"_s, u"0001"_s, u"Y"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"SR01"_s, u"R1"_s, u"0002"_s, u"Y"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"SR01"_s, u"R2"_s, u"0001"_s, u"N"_s, u"Y"_s, u"AP09"_s, u"B9"_s, u"0009"_s, 5 },
            { u"SR01"_s, u"R2"_s, u"0002"_s, u"Y"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"SR01"_s, u"R3"_s, u"0001"_s, u"N"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"SR01"_s, u"R4"_s, u"0001"_s, u"Y"_s, u"N"_s, u""_s, u""_s, u""_s, 999 } });
    const SettleCase cases[] = {
        { "a blank line marks the whole receipt", u"R1"_s, u""_s, false, u"A"_s, u""_s,
            { u"Y|AP01|B1|0001|6"_s, u"Y|AP01|B1|0001|6"_s } },
        { "a line number marks that line", u"R1"_s, u"0002"_s, false, u"A"_s, u""_s,
            { u"N||||5"_s, u"Y|AP01|B1|0001|6"_s } },
        { "a missing receipt", u"R9"_s, u""_s, false, u"A"_s, u"無此憑證"_s, {} },
        { "a missing line, also on un-confirm", u"R1"_s, u"0009"_s, false, u"B"_s, u"無此憑證"_s,
            { u"N||||5"_s, u"N||||5"_s } },
        { "billed wins over unconfirmed", u"R2"_s, u"0001"_s, false, u"A"_s, u"重覆結帳"_s,
            { u"Y|AP09|B9|0009|5"_s, u"N||||5"_s } },
        { "one billed line blocks the receipt", u"R2"_s, u""_s, false, u"A"_s, u"重覆結帳"_s,
            { u"Y|AP09|B9|0009|5"_s, u"N||||5"_s } },
        { "unconfirmed", u"R3"_s, u""_s, false, u"A"_s, u"憑證未確認"_s, { u"N||||5"_s } },
        { "un-confirm clears the links another bill set", u"R2"_s, u""_s, false, u"B"_s, u""_s,
            { u"N||||6"_s, u"N||||6"_s } },
        { "FLAG 999 is followed by 1", u"R4"_s, u"0001"_s, false, u"A"_s, u""_s, { u"Y|AP01|B1|0001|1"_s } },
    };
    for (const SettleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The updater writes both the receipt lines and the note on the bill line. The fixture
        // rows were inserted outside this block, so each case starts again from them.
        rolledBack({ u"MOCTI"_s, u"ACPTB"_s }, [&] {
            TUpdateMOCTI updater(u"TXNACPI02"_s, dm->ADOConnection1, dm.get());
            const auto [done, msg] = run(updater, settleSource(c), c.action, { kToday });
            // A refused settlement is not a failure: update() returns true with an empty first
            // message, and the reason is found only in TB011 of the bill line.
            EXPECT_TRUE(done);
            EXPECT_EQ(msg, (QStringList { QString(), u"MOCTI"_s, u"AP01 B1 0001"_s }));
            EXPECT_EQ(value(u"SELECT TB011 FROM ACPTB WHERE TB003='0001'"_s), c.note);
            EXPECT_EQ(rowList(u"SELECT TI038,TI029,TI030,TI031,FLAG FROM MOCTI WHERE TI002='"_s + c.document
                          + u"' ORDER BY TI003"_s),
                c.lines);
        });
    }
}

TEST_F(ManufacturingLineUpdatersTest, ReturnLinesSettledByABillLine)
{
    billLines();
    // T1 two confirmed lines; T2 a line numbered blank beside line 0001;
    // T3 billed by another bill and unconfirmed; T4 unconfirmed.
    rows(u"MOCTL"_s, u"TL001,TL002,TL003,TL024,TL025,TL019,TL020,TL021,FLAG"_s,
        { { u"SR01"_s, u"T1"_s, u"0001"_s, u"Y"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"SR01"_s, u"T1"_s, u"0002"_s, u"Y"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"SR01"_s, u"T2"_s, u""_s, u"Y"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"SR01"_s, u"T2"_s, u"0001"_s, u"Y"_s, u"N"_s, u""_s, u""_s, u""_s, 5 },
            { u"SR01"_s, u"T3"_s, u"0001"_s, u"N"_s, u"Y"_s, u"AP09"_s, u"B9"_s, u"0009"_s, 5 },
            { u"SR01"_s, u"T4"_s, u"0001"_s, u"N"_s, u"N"_s, u""_s, u""_s, u""_s, 5 } });
    const SettleCase cases[] = {
        { "an empty line marks the whole return", u"T1"_s, u""_s, false, u"A"_s, u""_s,
            { u"Y|AP01|B1|0001|6"_s, u"Y|AP01|B1|0001|6"_s } },
        { "a NULL line finds no blank line", u"T1"_s, u""_s, true, u"A"_s, u"無此憑證"_s,
            { u"N||||5"_s, u"N||||5"_s } },
        { "a NULL line marks the line numbered blank only", u"T2"_s, u""_s, true, u"A"_s, u""_s,
            { u"Y|AP01|B1|0001|6"_s, u"N||||5"_s } },
        { "a line number marks that line", u"T1"_s, u"0001"_s, false, u"A"_s, u""_s,
            { u"Y|AP01|B1|0001|6"_s, u"N||||5"_s } },
        { "billed wins over unconfirmed", u"T3"_s, u""_s, false, u"A"_s, u"重覆結帳"_s,
            { u"Y|AP09|B9|0009|5"_s } },
        { "unconfirmed", u"T4"_s, u""_s, false, u"A"_s, u"憑證未確認"_s, { u"N||||5"_s } },
        { "un-confirm clears the links another bill set", u"T3"_s, u"0001"_s, false, u"B"_s, u""_s,
            { u"N||||6"_s } },
    };
    for (const SettleCase &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"MOCTL"_s, u"ACPTB"_s }, [&] {
            TUpdateMOCTL updater(u"TXNACPI02"_s, dm->ADOConnection1, dm.get());
            const auto [done, msg] = run(updater, settleSource(c), c.action, { kToday });
            EXPECT_TRUE(done);
            EXPECT_EQ(msg, (QStringList { QString(), u"MOCTL"_s, u"AP01 B1 0001"_s }));
            EXPECT_EQ(value(u"SELECT TB011 FROM ACPTB WHERE TB003='0001'"_s), c.note);
            // Ordering by TL003 puts the blank-numbered line of T2 ahead of 0001, as the expected
            // list has it.
            EXPECT_EQ(rowList(u"SELECT TL025,TL019,TL020,TL021,FLAG FROM MOCTL WHERE TL002='"_s + c.document
                          + u"' ORDER BY TL003"_s),
                c.lines);
        });
    }
}

TEST_F(ManufacturingLineUpdatersTest, InspectionOfAReceiptLine)
{
    // Only USD gets a currency row. R2 uses XXX, which has none, to reach the default of two
    // decimals.
    rows(u"CMSMF"_s, u"MF001,MF004"_s, { { u"USD"_s, 2 } });
    rows(u"INVMB"_s, u"MB001,MB090"_s, { { u"P1"_s, u"BOX"_s }, { u"P2"_s, u""_s } });
    rows(u"MOCTH"_s, u"TH001,TH002,TH007,TH008,TH015,TH030,FLAG"_s,
        { { u"SR01"_s, u"R1"_s, u"USD"_s, 30, u"2"_s, 0.05, 1 },
            { u"SR01"_s, u"R2"_s, u"XXX"_s, 1, u"2"_s, 0.05, 1 } });
    // Line 0001 of item P1 (with a second unit), 0002 of P2, 0003 fractional.
    rows(u"MOCTI"_s,
        u"TI001,TI002,TI003,TI004,TI007,TI008,TI021,TI023,TI024,TI026,TI028,TI035,TI049,TI019,TI025,FLAG"_s,
        { { u"SR01"_s, u"R1"_s, u"0001"_s, u"P1"_s, 100, u"PCS"_s, 3, u"KG"_s, 1.234, 0.4, u"K"_s, u"2"_s,
              u"BOX"_s, 0, 0, 5 },
            { u"SR01"_s, u"R2"_s, u"0001"_s, u"P2"_s, 100, u"PCS"_s, 3, u"KG"_s, 1.234, 0.4, u"K"_s, u"2"_s,
                u"BOX"_s, 0, 0, 999 },
            { u"SR01"_s, u"R1"_s, u"0003"_s, u"P2"_s, 1, u"PCS"_s, 1.0 / 3, u"KG"_s, 1, 0, u"K"_s, u"2"_s,
                u""_s, 9, 9, 5 } });
    const QString sql = u"SELECT 'SR01' AS TD001,'%1' AS TD002,'%2' AS TD003,%3 AS TD008,1.5 AS TD009,"
                        "'Y' AS TD010,'3' AS TD011"_s;
    // TI017 and TI051 stand just before FLAG in this list. They are filled only in mode 3 for an
    // item with an MB090; P1 in mode 1 and P2 in mode 3 both leave them 0.
    const QString written
        = u"SELECT TI018,TI019,TI020,TI022,TI025,TI026,TI028,TI035,TI044,TI045,TI017,TI051,FLAG FROM MOCTI "
          "WHERE TI002='%1' AND TI003='%2'"_s;
    struct Case {
        const char *name;
        QString receipt, line, inspected, mode, action, expected;
    };
    // UnitConvert answers 46 throughout: TI025 = 46 × 1.234 rounded to MF004.
    const Case cases[] = {
        { "100 - 5 - 3 accepted, rounded to 2, taxed on TI025 - TD009", u"R1"_s, u"0001"_s, u"5"_s, u"1"_s,
            u"A"_s, u"20240305|92|46|5|56.76|1.5|Y|3|55.26|2.76|0|0|6"_s },
        { "second unit in mode 3 with MB090", u"R1"_s, u"0001"_s, u"5"_s, u"3"_s, u"A"_s,
            u"20240305|92|46|5|56.76|1.5|Y|3|55.26|2.76|46|46|6"_s },
        { "a missing currency rounds to 2; no MB090, no second unit; FLAG 999", u"R2"_s, u"0001"_s, u"5"_s,
            u"3"_s, u"A"_s, u"20240305|92|46|5|56.76|1.5|Y|3|55.26|2.76|0|0|1"_s },
        { "fractions: 1 - 0.1 - 1/3", u"R1"_s, u"0003"_s, u"0.1"_s, u"1"_s, u"A"_s,
            u"20240305|0.566667|46|0.1|46|1.5|Y|3|44.5|2.23|0|0|6"_s },
        { "un-confirm resets, keeping TI026 and TI028", u"R1"_s, u"0003"_s, u"0.1"_s, u"1"_s, u"B"_s,
            u"|0|0|0|0|0|K|1|0|0|0|0|6"_s },
    };
    // The fractional line also checks rounding of a half: 46 - 1.5 = 44.5, times 0.05 is 2.225,
    // expected as 2.23. Its TI019 and TI025 start at 9 so that the un-confirm can be seen to set
    // them to 0, and TI035 goes from 2 to 1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"MOCTI"_s }, [&] {
            ScopedCounters counters;
            counters.answer(u"UnitConvert"_s, QVariantList { 46.0, u"KG"_s });
            TUpdateMOCTI updater(u"TXNQMSI08"_s, dm->ADOConnection1, dm.get());
            // The inspection mode travels as the fourth value, after the date, a text and the
            // currency code.
            const auto [done, msg] = run(updater, sql.arg(c.receipt, c.line, c.inspected), c.action,
                { kToday, u"DEMO"_s, u"NTD"_s, c.mode });
            EXPECT_TRUE(done);
            EXPECT_EQ(msg, (QStringList { QString(), u"MOCTI"_s, u"SR01 "_s + c.receipt + u' ' + c.line }));
            EXPECT_EQ(row(written.arg(c.receipt, c.line)), c.expected);
        });
    }
    // A counter that raises or answers no array fails the line, writes nothing
    // and leaves "skip".
    for (const bool raises : { true, false }) {
        // The two failures differ in kind: one is an error from the call, the other a normal
        // answer of the wrong type. Both must end in the same way.
        SCOPED_TRACE(raises ? "raises" : "answers a text");
        rolledBack({ u"MOCTI"_s }, [&] {
            ScopedCounters counters;
            if (raises)
                counters.raise(u"UnitConvert"_s);
            else
                counters.answer(u"UnitConvert"_s, u"Counter parameter error !!"_s);
            TUpdateMOCTI updater(u"TXNQMSI08"_s, dm->ADOConnection1, dm.get());
            const auto [done, msg] = run(updater, sql.arg(u"R1"_s, u"0001"_s, u"5"_s), u"A"_s,
                { kToday, u"DEMO"_s, u"NTD"_s, u"1"_s });
            EXPECT_FALSE(done);
            EXPECT_EQ(msg.value(0), u"skip"_s);
            EXPECT_TRUE(updater.AlertFile.startsWith(u"TRANSMANAGERS-TXNQMSI08:MOCTI LINE[332] "_s))
                << updater.AlertFile.toStdString();
            // The ~ fields are the columns the fixture row leaves out. They, the 0.4, K and 2 of
            // the fixture and FLAG 5 show that no part of the line was written before the
            // conversion failed.
            EXPECT_EQ(row(written.arg(u"R1"_s, u"0001"_s)), u"~|0|~|~|0|0.4|K|2|~|~|~|~|5"_s);
        });
    }
    // A missing receipt line is no failure.
    rolledBack({ u"MOCTI"_s }, [&] {
        // No UnitConvert answer is prepared here, and the call still succeeds with an empty note,
        // unlike the "skip" of a failed conversion.
        TUpdateMOCTI updater(u"TXNQMSI08"_s, dm->ADOConnection1, dm.get());
        const auto [done, msg] = run(
            updater, sql.arg(u"R9"_s, u"0001"_s, u"5"_s), u"A"_s, { kToday, u"DEMO"_s, u"NTD"_s, u"1"_s });
        EXPECT_TRUE(done);
        EXPECT_EQ(msg.value(0), QString());
    });
}

// A transfer line's source row: header TB004/TB007 as given, line xLine of
// TC014 xQuantity and TC013 xKind.
QString transferLine(const QString &xLine, const QString &xQuantity, const QString &xKind,
    const QString &xTB004 = u"2"_s, const QString &xTB007 = u"2"_s)
{
    // xQuantity is put in without quotes, so an expression such as (1.0/3) is worked out by the
    // server. It fills TC015, TC036 and TC042 to TC045 as well as TC014, while TC018 stays 10 and
    // TC019 stays 1 whatever the quantity.
    return u"SELECT '%4' AS TB004,'V1' AS TB005,'%5' AS TB007,'W9' AS TB008,'D1' AS TB010,"
           "'a' AS TB018,'b' AS TB019,'c' AS TB020,'d' AS TB021,'1' AS TB022,'e' AS TB023,'f' AS TB024,"
           "'202402' AS TB025,0.05 AS TB026,'SR01' AS TC001,'X1' AS TC002,'%1' AS TC003,'MO01' AS TC004,"
           "'W1' AS TC005,'OP' AS TC007,'L1' AS TC009,'PCS' AS TC010,'KG' AS TC012,'%3' AS TC013,"
           "%2 AS TC014,%2 AS TC015,0 AS TC016,2 AS TC017,10 AS TC018,1 AS TC019,'Z' AS TC027,"
           "'c1' AS TC032,'c2' AS TC033,'c3' AS TC034,'c5' AS TC035,%2 AS TC036,0 AS TC037,"
           "'1' AS TC039,'N' AS TC040,%2 AS TC042,%2 AS TC043,%2 AS TC044,%2 AS TC045,'P1' AS TC047,"
           "'n' AS TC048,'s' AS TC049,'BOX' AS TC050,'2' AS MA044_O,'m55' AS MA055_O,'m' AS MA005_I,"
           "'k' AS MA030_I,'2' AS MA044_I,'m55' AS MA055_I"_s.arg(xLine, xQuantity, xKind, xTB004, xTB007);
}

TEST_F(ManufacturingLineUpdatersTest, TransferCreatesReceiptAndTakesItBack)
{
    rows(u"CMSMF"_s, u"MF001,MF004"_s, { { u"USD"_s, 2 } });
    // The fourth value is the tax rate and the fifth the mode. The rate equals TB026 of the source
    // row here; the return test passes a different one to tell the two apart.
    const QVariantList other { kToday, QVariant(), u"USD"_s, 0.05, u"3"_s };
    rolledBack({ u"MOCTH"_s, u"MOCTI"_s }, [&] {
        TUpdateMOCTI updater(u"TXNSFCI05"_s, dm->ADOConnection1, dm.get());
        // Three lines of 0.1, 0.7 and 1/3: created with the header, then into it.
        for (const auto &[line, quantity] :
            { std::pair { u"0001"_s, u"0.1"_s }, { u"0002"_s, u"0.7"_s }, { u"0003"_s, u"(1.0/3)"_s } }) {
            // The same updater takes the three lines in turn. The first finds no header and
            // creates it, and the later ones add to it.
            const auto [done, msg] = run(updater, transferLine(line, quantity, u"1"_s), u"A"_s, other);
            EXPECT_TRUE(done);
            EXPECT_EQ(msg, (QStringList { QString(), u"MOCTI"_s, u"SR01 X1 "_s + line }));
        }
        // TI044 is TC018 less TC019, 10 - 1 = 9, and TI045 is 9 × 0.05 = 0.45.
        EXPECT_EQ(
            row(u"SELECT TI004,TI007,TI009,TI017,TI018,TI024,TI025,TI026,TI044,TI045,TI049,TI037,TI043,FLAG "
                "FROM MOCTI WHERE TI003='0001'"_s),
            u"P1|0.1||0.1|20240305|2|10|1|9|0.45|BOX|N|U1|1"_s);
        // The header holds sums over the three lines: 3 × 10 = 30, 3 × 1 = 3, 3 × 0.45 = 1.35, 3 ×
        // 9 = 27, and 0.1 + 0.7 + 0.333333 = 1.133333. FLAG is 1 from the insert and rises by one
        // with each of the two later lines.
        EXPECT_EQ(row(u"SELECT TH003,TH005,TH007,TH011,TH018,TH019,TH020,TH022,TH023,TH027,TH030,TH033,TH034,"
                      "TH037,TH038,FLAG FROM MOCTH WHERE TH002='X1'"_s),
            u"20240305|V1|USD|a|30|3|1.35|1.133333|N|27|0.05|m55|1.133333|N|0|3"_s);
        // A line already there is kept; the header is still refreshed.
        EXPECT_TRUE(run(updater, transferLine(u"0001"_s, u"5"_s, u"1"_s), u"A"_s, other).first);
        EXPECT_EQ(value(u"SELECT TI007 FROM MOCTI WHERE TI003='0001'"_s), u"0.1"_s);
        EXPECT_EQ(value(u"SELECT FLAG FROM MOCTH"_s), u"4"_s);
        // Un-confirm takes the whole receipt back.
        EXPECT_TRUE(run(updater, transferLine(u"0002"_s, u"0.7"_s, u"1"_s), u"B"_s, other).first);
        // The two counts are texts and are joined, not added, so "00" means that both tables are
        // empty.
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM MOCTI"_s) + value(u"SELECT COUNT(*) FROM MOCTH"_s), u"00"_s);
    });
    // Lines of another kind write nothing.
    for (const auto &[tb004, kind, quantity] :
        { std::tuple { u"1"_s, u"1"_s, u"1"_s }, { u"2"_s, u"3"_s, u"1"_s }, { u"2"_s, u"1"_s, u"0"_s } }) {
        // Each set departs in one value from the combination that writes, which is TB004 "2", kind
        // "1" and a quantity above zero. Kind "3" belongs to the return updater.
        rolledBack({ u"MOCTH"_s, u"MOCTI"_s }, [&] {
            TUpdateMOCTI updater(u"TXNSFCI05"_s, dm->ADOConnection1, dm.get());
            EXPECT_TRUE(run(updater, transferLine(u"0001"_s, quantity, kind, tb004), u"A"_s, other).first);
            EXPECT_EQ(value(u"SELECT COUNT(*) FROM MOCTI"_s), u"0"_s);
        });
    }
}

TEST_F(ManufacturingLineUpdatersTest, TransferCreatesReturnAndTakesItBack)
{
    rows(u"CMSMF"_s, u"MF001,MF004"_s, { { u"USD"_s, 2 } });
    // The rate 0.07 differs from the 0.05 in TB026 on purpose, so the header shows which of the
    // two was used.
    const QVariantList other { kToday, QVariant(), u"USD"_s, 0.07, u"3"_s };
    rolledBack({ u"MOCTK"_s, u"MOCTL"_s }, [&] {
        TUpdateMOCTL updater(u"TXNSFCI05"_s, dm->ADOConnection1, dm.get());
        for (const auto &[line, quantity] :
            { std::pair { u"0001"_s, u"0.1"_s }, { u"0002"_s, u"0.7"_s }, { u"0003"_s, u"(1.0/3)"_s } }) {
            const auto [done, msg] = run(updater, transferLine(line, quantity, u"3"_s), u"A"_s, other);
            EXPECT_TRUE(done);
            EXPECT_EQ(msg, (QStringList { QString(), u"MOCTL"_s, u"SR01 X1 "_s + line }));
            // The header must be read now, because the second line updates it and replaces these
            // inserted values. TK029 is still 0.05 from TB026 at this point.
            if (line == u"0001"_s) {
                // The insert takes the transfer header's values.
                EXPECT_EQ(row(u"SELECT TK010,TK011,TK012,TK014,TK015,TK016,TK026,TK029,FLAG FROM MOCTK"_s),
                    u"a|b|c|1|e|f|202402|0.05|1"_s);
            }
        }
        // Tax on the full TC018; TL033 is TL007 in mode 3.
        EXPECT_EQ(row(u"SELECT TL004,TL007,TL012,TL029,TL030,TL033,TL034,TL024,FLAG FROM MOCTL "
                      "WHERE TL003='0001'"_s),
            u"P1|0.1|10|10|0.7|0.1|BOX|N|1"_s);
        // The update takes the subcontractor's values and the passed rate.
        EXPECT_EQ(row(u"SELECT TK003,TK010,TK011,TK012,TK014,TK015,TK016,TK017,TK019,TK020,TK026,TK029,TK032,"
                      "TK033,TK036,TK037,FLAG FROM MOCTK"_s),
            u"20240305|m|k||2|1||30|2.1|1.133333|202403|0.07|m55|1.133333|N|0|3"_s);
        // As with receipts, naming one line removes the whole return, and its quantity of 1 need
        // not match the stored one.
        EXPECT_TRUE(run(updater, transferLine(u"0003"_s, u"1"_s, u"3"_s), u"B"_s, other).first);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM MOCTL"_s) + value(u"SELECT COUNT(*) FROM MOCTK"_s), u"00"_s);
    });
    // Without the header, an un-confirm deletes nothing.
    rows(u"MOCTL"_s, u"TL001,TL002,TL003"_s, { { u"SR01"_s, u"X1"_s, u"0001"_s } });
    rolledBack({ u"MOCTK"_s, u"MOCTL"_s }, [&] {
        TUpdateMOCTL updater(u"TXNSFCI05"_s, dm->ADOConnection1, dm.get());
        EXPECT_TRUE(run(updater, transferLine(u"0001"_s, u"1"_s, u"3"_s), u"B"_s, other).first);
        // The un-confirm names exactly this line and still leaves it, so deleting depends on the
        // header being there.
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM MOCTL"_s), u"1"_s);
    });
    // Header TB007 other than "2" writes nothing.
    rolledBack({ u"MOCTK"_s, u"MOCTL"_s }, [&] {
        TUpdateMOCTL updater(u"TXNSFCI05"_s, dm->ADOConnection1, dm.get());
        EXPECT_TRUE(
            run(updater, transferLine(u"0002"_s, u"1"_s, u"3"_s, u"2"_s, u"3"_s), u"A"_s, other).first);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM MOCTK"_s), u"0"_s);
    });
}

} // namespace
} // namespace qntest
