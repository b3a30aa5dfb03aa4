// The asset and note updaters on fixture rows, called directly for the codes no
// engine of this system sends: each case runs inside a transaction on the
// company connection that is rolled back, so its statements must have joined it.
#include "posting/finance/FinanceUpdaters.h"
#include "posting/kit/PostingKit.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Drives the asset and note updaters one posting line at a time and compares the rows they leave
// with expected text. A case fills tables, builds an updater with a transaction code and hands
// call or callASTTC a SELECT that plays the document line, with action A to confirm or B to
// un-confirm. The verdict and Msg come back as a pair, and callASTTC also returns the change
// record's key. Code, action and field values together pick the branch, so the case tables vary
// mainly those. An un-confirm that must undo a confirm runs in the same rolledBack block, on the
// rows the confirm left.
class FinanceUpdatersTest : public PostingKit {
protected:
    // These are the tables that the cases fill or read back, or that the updaters write for them.
    QStringList erpTables() const override
    {
        return { u"ASTTC"_s, u"ASTTD"_s, u"ASTMB"_s, u"ASTMC"_s, u"ASTME"_s, u"NOTTA"_s, u"NOTTC"_s,
            u"NOTTD"_s, u"ACRTB"_s, u"ACPTB"_s };
    }

    // One call: its verdict and Msg.
    template<class Updater>
    std::pair<bool, QStringList> call(Updater &xUpdater, const QString &xSql, const QString &xAction,
        const QVariantList &xOther = { kToday })
    {
        // The query is opened anew on each call, so a second call with the same SQL sees what the
        // first one wrote. The asset master cases need this: their un-confirm reads the change
        // record after the confirm has stored values in it.
        auto line = source(xSql);
        QVariant msg;
        const bool done = xUpdater.update(*line, xAction, msg, QVariant(xOther), userData());
        // Msg is a list: entry 0 is empty on success, "skip" or the error text otherwise, entry 1
        // names the tables and entry 2 the document key. A case that reads just one entry uses
        // value(n), which gives an empty string when the list is shorter.
        return { done, msg.toStringList() };
    }

    // TUpdateASTTC has one more output than the other updaters, so it can't go through call.
    // xValue receives it as a list of record type, number and an empty third entry. The asset
    // master updater takes a list of the same shape as the second entry of its xOther, see
    // AssetMasterLinks.
    std::pair<bool, QStringList> callASTTC(TUpdateASTTC &xUpdater, const QString &xSql,
        const QString &xAction, QStringList &xValue, const QVariantList &xOther = { kToday })
    {
        auto line = source(xSql);
        QVariant msg, value;
        const bool done = xUpdater.update(*line, xAction, msg, value, QVariant(xOther), userData());
        xValue = value.toStringList();
        return { done, msg.toStringList() };
    }
};

// One asset row made of literals, so no ASTMB row is needed. The fractions are sums of powers of
// two (100.25, 10.125, 2.75), which a double holds exactly, so they can be compared as text after
// the round trip through the table.
const QString kAsset
    = u"SELECT 'A1' AS MB001, 100.25 AS MB012, 3 AS MB015, '20230101' AS MB016, 50.5 AS MB020, "
      "1.5 AS MB021, 10.125 AS MB022, 7 AS MB029, 'K-1' AS MB032, 2.75 AS MB051"_s;

// ===== asset change records

TEST_F(FinanceUpdatersTest, ChangeRecordOfTheAssetMasterIsCreatedRefreshedAndReopened)
{
    // ASTME supplies the record type: AC01 becomes TC001 of the new change record. With rule 3 and
    // no AC01 record in ASTTC yet, the first number is 0001.
    rows(u"ASTME"_s, u"ME001,ME005"_s, { { u"AC01"_s, u"03"_s } });
    setNumberingRule(u"AC01"_s, 3);
    rows(u"ASTMC"_s, u"MC001,MC002,MC003,MC004,MC005"_s,
        { { u"A1"_s, u"P1"_s, u"01"_s, 2, u"bolt"_s }, { u"A1"_s, u"P2"_s, u"01"_s, 3.5, u"nut"_s } });
    const QVariantList other { kToday, u"DEMO"_s, u"1130305"_s };
    const QStringList tables { u"ASTTC"_s, u"ASTTD"_s };
    // Columns are listed in the order of the expected text. From the asset come TC005 (MB012,
    // 100.25), TC009 (MB015, 3), TC013 (MB032, K-1), TC027 (MB016, 20230101) and TC033 (MB051,
    // 2.75). TC003 is the posting date and TC028 the user.
    const QString record = u"SELECT TC001,TC002,TC003,TC005,TC009,TC013,TC014,TC015,TC027,TC028,TC033,FLAG "
                           "FROM ASTTC WHERE TC004='A1' ORDER BY TC001,TC002"_s;

    // Created with a new number, its parts with it.
    rolledBack(tables, [&] {
        TUpdateASTTC updater(u"TXNASTI02"_s, dm->ADOConnection1, dm.get());
        QStringList key;
        // The two ASTMC rows of A1 are copied to ASTTD under the new key: MC002 to MC004 become
        // TD003 to TD005, MC005 becomes TD008, and TD009 starts as Y.
        const auto [done, msg] = callASTTC(updater, kAsset, u"A"_s, key, other);
        EXPECT_TRUE(done);
        EXPECT_EQ(msg, (QStringList { QString(), u"ASTTC;ASTTD"_s, u"A1"_s }));
        EXPECT_EQ(key, (QStringList { u"AC01"_s, u"0001"_s, QString() }));
        EXPECT_EQ(
            rowList(record), QStringList { u"AC01|0001|20240305|100.25|3|K-1|C0|Y|20230101|U1|2.75|1"_s });
        EXPECT_EQ(
            rowList(
                u"SELECT TD001,TD002,TD003,TD004,TD005,TD008,TD009,TD010,FLAG FROM ASTTD ORDER BY TD003"_s),
            (QStringList { u"AC01|0001|P1|01|2|bolt|Y|A1|1"_s, u"AC01|0001|P2|01|3.5|nut|Y|A1|1"_s }));
    });

    // Refreshed; un-confirmed, every confirmed record of the asset reopens and
    // FLAG steps by the %1000 rule (999 becomes 0).
    rows(u"ASTTC"_s, u"TC001,TC002,TC004,TC003,TC014,TC015,TC027,TC011,FLAG"_s,
        { { u"AC01"_s, u"0007"_s, u"A1"_s, u"20240101"_s, u"C0"_s, u"N"_s, u"20231231"_s, u"X"_s, 998 },
            { u"AC02"_s, u"0001"_s, u"A1"_s, u"20240102"_s, u"C1"_s, u"Y"_s, u"20231230"_s, QString(),
                999 } });
    // Only P1 has a line under record 0007, with quantity 1 and FLAG 999, while ASTMC holds P1
    // with 2 and P2 with 3.5. One confirm therefore has to take both the update path and the
    // insert path for parts.
    rows(u"ASTTD"_s, u"TD001,TD002,TD003,TD004,TD010,TD005,TD009,FLAG"_s,
        { { u"AC01"_s, u"0007"_s, u"P1"_s, u"01"_s, u"A1"_s, 1, u"N"_s, 999 } });
    rolledBack(tables, [&] {
        TUpdateASTTC updater(u"TXNASTI02"_s, dm->ADOConnection1, dm.get());
        QStringList key;
        EXPECT_TRUE(callASTTC(updater, kAsset, u"A"_s, key, other).first);
        // Number 0007 is reused instead of drawing a new one, and its FLAG goes from 998 to 999.
        // Record AC02 of the same asset keeps its values, including FLAG 999.
        EXPECT_EQ(key, (QStringList { u"AC01"_s, u"0007"_s, QString() }));
        EXPECT_EQ(rowList(record),
            (QStringList { u"AC01|0007|20240305|100.25|3|K-1|C0|Y|20230101|U1|2.75|999"_s,
                u"AC02|0001|20240102|~|~|~|C1|Y|20231230|~|~|999"_s }));
        // The fixture put X in TC011, and the refresh has to blank it.
        EXPECT_EQ(value(u"SELECT TC011 FROM ASTTC WHERE TC001='AC01'"_s), QString());
        // The part found is refreshed, the other one added.
        EXPECT_EQ(rowList(u"SELECT TD003,TD005,TD009,FLAG FROM ASTTD ORDER BY TD003"_s),
            (QStringList { u"P1|2|Y|0"_s, u"P2|3.5|Y|1"_s }));

        // This runs on the rows of the confirm above. Both records now have TC015 Y, so both
        // reopen: TC003 goes back to each one's TC027, and both FLAGs wrap from 999 to 0. The
        // parts step from there too, P1 from 0 to 1 and P2 from 1 to 2.
        EXPECT_TRUE(callASTTC(updater, kAsset, u"B"_s, key, other).first);
        EXPECT_EQ(key, (QStringList { u"AC01"_s, u"0007"_s, QString() }));
        EXPECT_EQ(rowList(u"SELECT TC001,TC003,TC015,TC028,FLAG FROM ASTTC ORDER BY TC001"_s),
            (QStringList { u"AC01|20230101|N|U1|0"_s, u"AC02|20231230|N|U1|0"_s }));
        EXPECT_EQ(rowList(u"SELECT TD003,TD009,FLAG FROM ASTTD ORDER BY TD003"_s),
            (QStringList { u"P1|N|1"_s, u"P2|N|2"_s }));
    });
}

// A change record needs a record type and a number before it can be written. When either can't be
// had, the updater returns false with "skip" in Msg and leaves AlertFile empty, which sets it
// apart from a failed statement, where Msg holds the database text and AlertFile is filled.
TEST_F(FinanceUpdatersTest, ChangeRecordWithoutARecordTypeOrANumberIsNotWritten)
{
    const QVariantList other { kToday, u"DEMO"_s, u"1130305"_s };
    // Each arrange runs inside the transaction of its own case, so a type or numbering rule set up
    // for one case doesn't reach the next.
    const struct Case {
        const char *name;
        std::function<void()> arrange;
    } cases[] = {
        { "no record type", [] {} },
        { "a type without a numbering rule",
            [&] {
                rows(u"ASTME"_s, u"ME001"_s, { { u"AC01"_s } });
                numberingAnswersEmpty(u"AC01"_s);
            } },
        { "numbering that fails",
            [&] {
                rows(u"ASTME"_s, u"ME001"_s, { { u"AC01"_s } });
                // Rule 3 over a highest number that is no number.
                setNumberingRule(u"AC01"_s, 3);
                // The row belongs to another asset, so A1 still has no record to refresh and must
                // ask for a number. ZZZZ is then the highest number under AC01, and it can't be
                // counted up.
                rows(u"ASTTC"_s, u"TC001,TC002,TC004,TC015"_s,
                    { { u"AC01"_s, u"ZZZZ"_s, u"other"_s, u"V"_s } });
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"ASTME"_s, u"ASTTC"_s, u"ASTTD"_s, u"CMSMQ"_s }, [&] {
            c.arrange();
            // The count is taken after arrange because the last case adds an ASTTC row itself:
            // there it must stay 1, in the others 0.
            const int records = value(u"SELECT COUNT(*) FROM ASTTC"_s).toInt();
            TUpdateASTTC updater(u"TXNASTI02"_s, dm->ADOConnection1, dm.get());
            QStringList key;
            const auto [done, msg] = callASTTC(updater, kAsset, u"A"_s, key, other);
            EXPECT_FALSE(done);
            EXPECT_EQ(msg.value(0), u"skip"_s);
            EXPECT_EQ(value(u"SELECT COUNT(*) FROM ASTTC"_s).toInt(), records);
            EXPECT_TRUE(updater.AlertFile.isEmpty());
        });
    }
}

// Under TXNASTI12 the record takes its key from the document line, TF001 and TF002, so neither
// ASTME nor a numbering rule is set up. Confirming inserts, confirming again changes nothing, and
// un-confirming deletes the record instead of reopening it as TXNASTI02 does.
TEST_F(FinanceUpdatersTest, ChangeRecordOfAnAssetDocumentIsInsertedAndDeleted)
{
    // The line carries fields of the document's header beside its own. TE003 fills both TC003 and
    // TC027, which is why 20240301 appears twice in the expected row and not the posting date;
    // TE005 becomes TC014 and TF008 becomes TC013.
    const QString line = u"SELECT 'AD01' AS TF001, '0001' AS TF002, 'A1' AS TF003, 'K-2' AS TF008, "
                         "'20240301' AS TE003, 'C3' AS TE005"_s;
    rolledBack({ u"ASTTC"_s }, [&] {
        TUpdateASTTC updater(u"TXNASTI12"_s, dm->ADOConnection1, dm.get());
        QStringList key;
        const auto [done, msg] = callASTTC(updater, line, u"A"_s, key);
        EXPECT_TRUE(done);
        EXPECT_EQ(msg, (QStringList { QString(), u"ASTTC"_s, u"AD01 0001 A1"_s }));
        const QString read = u"SELECT TC003,TC005,TC013,TC014,TC015,TC025,TC027,TC028,FLAG FROM ASTTC"_s;
        EXPECT_EQ(rowList(read), QStringList { u"20240301|0|K-2|C3|Y|N|20240301|U1|1"_s });
        // Confirming again finds the record and leaves it.
        dm->ADOConnection1.execute(u"UPDATE ASTTC SET TC013='kept'"_s);
        // The value "kept" is a marker: a second confirm that rewrote the record would put K-2
        // back into TC013.
        EXPECT_TRUE(callASTTC(updater, line, u"A"_s, key).first);
        EXPECT_EQ(value(u"SELECT TC013 FROM ASTTC"_s), u"kept"_s);
        EXPECT_TRUE(callASTTC(updater, line, u"B"_s, key).first);
        EXPECT_EQ(rowList(read), QStringList {});
        // Nothing left to delete is no failure.
        EXPECT_TRUE(callASTTC(updater, line, u"B"_s, key).first);
    });
}

// A bill line names a voucher in TB005 and TB006. If its change records are confirmed, they get
// the bill's key in TC011, TC012 and TC026; otherwise the reason goes into TB011 of the bill line.
// The bill code decides whether that line is in ACRTB or ACPTB.
TEST_F(FinanceUpdatersTest, BillLinesLinkTheChangeRecordsOfTheirVoucher)
{
    // Voucher 0001 has two records so that the last FLAG can be seen to win: A1's 3 first puts 4
    // into both, then A2's 999 puts 1 into both. The wrap here is from 999 to 1, not to 0 as under
    // TXNASTI02. Voucher 0002 has TC015 N and stands for the unconfirmed one.
    rows(u"ASTTC"_s, u"TC001,TC002,TC004,TC015,FLAG"_s,
        { { u"AS01"_s, u"0001"_s, u"A1"_s, u"Y"_s, 3 }, { u"AS01"_s, u"0001"_s, u"A2"_s, u"Y"_s, 999 },
            { u"AS01"_s, u"0002"_s, u"A3"_s, u"N"_s, 1 } });
    rows(u"ACRTB"_s, u"TB001,TB002,TB003,TB011"_s, { { u"6100"_s, u"B1"_s, u"0001"_s, u"old"_s } });
    rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB011"_s, { { u"7100"_s, u"P1"_s, u"0002"_s, u"old"_s } });
    // Each record read writes its FLAG + 1 into every record of the voucher:
    // they end with the FLAG after the last one's.
    const struct Case {
        const char *name;
        QString code, bill, voucher, action;
        QStringList records; // TC011|TC012|TC026|FLAG by TC004
        QString remark;
    } cases[] = {
        { "receivable bill, every record linked", u"TXNACRI02"_s, u"6100"_s, u"0001"_s, u"A"_s,
            { u"A1|6100|B1|0001|1"_s, u"A2|6100|B1|0001|1"_s, u"A3|~|~|~|1"_s }, u"old"_s },
        { "payable bill", u"TXNACPI02"_s, u"7100"_s, u"0001"_s, u"A"_s,
            { u"A1|7100|P1|0002|1"_s, u"A2|7100|P1|0002|1"_s, u"A3|~|~|~|1"_s }, u"old"_s },
        { "un-confirm clears the link", u"TXNACRI02"_s, u"6100"_s, u"0001"_s, u"B"_s,
            { u"A1||||1"_s, u"A2||||1"_s, u"A3|~|~|~|1"_s }, u"old"_s },
        { "a record not confirmed", u"TXNACRI02"_s, u"6100"_s, u"0002"_s, u"A"_s,
            { u"A1|~|~|~|3"_s, u"A2|~|~|~|999"_s, u"A3|~|~|~|1"_s }, u"憑證未確認"_s },
        { "no record", u"TXNACPI02"_s, u"7100"_s, u"0009"_s, u"B"_s,
            { u"A1|~|~|~|3"_s, u"A2|~|~|~|999"_s, u"A3|~|~|~|1"_s }, u"無此憑證"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"ASTTC"_s, u"ACRTB"_s, u"ACPTB"_s }, [&] {
            TUpdateASTTC updater(c.code, dm->ADOConnection1, dm.get());
            const bool payable = c.code == u"TXNACPI02"_s;
            // TB001 to TB003 must match the fixture line of the chosen bill table, since the
            // remark is written back to that line: B1 0001 in ACRTB, P1 0002 in ACPTB.
            const QString line
                = u"SELECT '%1' AS TB001, '%2' AS TB002, '%3' AS TB003, 'AS01' AS TB005, '%4' AS TB006"_s.arg(
                    c.bill, payable ? u"P1"_s : u"B1"_s, payable ? u"0002"_s : u"0001"_s, c.voucher);
            QStringList key;
            const auto [done, msg] = callASTTC(updater, line, c.action, key);
            // An unconfirmed or absent voucher is no failure: the verdict stays true and Msg entry
            // 0 empty, and only TB011 tells of it. The absent voucher is tried with action B, so
            // the remark is written on un-confirm as well.
            EXPECT_TRUE(done);
            EXPECT_EQ(msg.value(0), QString());
            // In the expected text ~ marks a column that nothing has filled, and nothing between
            // two bars marks one that was blanked. That tells a link cleared by un-confirm from
            // one never set.
            EXPECT_EQ(rowList(u"SELECT TC004,TC011,TC012,TC026,FLAG FROM ASTTC ORDER BY TC004"_s), c.records);
            EXPECT_EQ(value(u"SELECT TB011 FROM "_s + (payable ? u"ACPTB"_s : u"ACRTB"_s)), c.remark);
        });
    }
}

// ===== notes

TEST_F(FinanceUpdatersTest, NoteHistoryGrowsAndShrinksByTheStatusOfItsDocument)
{
    // N1 ends at 0009 so that the next number must gain a digit and keep its four places. N3's
    // latest status is 4, the one a deposit line or payment writes. N2 has no rows, and a confirm
    // then adds none: a history has to exist before it can grow.
    rows(u"NOTTD"_s, u"TD001,TD002,TD004,FLAG"_s,
        { { u"N1"_s, u"0008"_s, u"1"_s, 1 }, { u"N1"_s, u"0009"_s, u"2"_s, 1 },
            { u"N3"_s, u"0001"_s, u"4"_s, 1 } });
    const QString history = u"SELECT TD002,TD003,TD004,TD005,TD006,TD007,TD008,CREATOR,FLAG FROM NOTTD "
                            "WHERE TD001='%1' ORDER BY TD002"_s;
    // A line adds status 4 when TL008 is 4 and MQ003 is 85; with kind 3 or nature 86 it leaves the
    // history alone. TK009 becomes the amount in TD005.
    const QString noteLine = u"SELECT 'NT01' AS TL001, '0001' AS TL002, '0001' AS TL003, '%1' AS TL008, "
                             "'%2' AS TL010, 125.5 AS TK009, '%3' AS MQ003"_s;
    // TN004 picks the status written: 1 gives 3 for a collection, 2 gives 9 for a return.
    // Un-confirm looks for that same status, so un-confirming a collection, which would have
    // written 3, leaves N3's 4 in place.
    const QString returnLine = u"SELECT 'NR01' AS TN001, '0001' AS TN002, '0001' AS TN003, '%1' AS TN004, "
                               "'%2' AS TN005, 80.25 AS TM005"_s;
    // On confirm the note's own status, TC012_NOT, matters: 1 adds a row, 2 doesn't. On un-confirm
    // the cashier matters: TC026_NOT, always X here, must equal TC004. The new row is dated by
    // TC003, 20240302, not by the posting date, and leaves TD006 to TD008 unfilled.
    const QString paymentLine = u"SELECT 'PY01' AS TD001, '0001' AS TD002, '0001' AS TD003, '%1' AS TD005, "
                                "'%2' AS TD016, 60.5 AS TD011, '%3' AS TC012_NOT, 'X' AS TC026_NOT, "
                                "'20240302' AS TC003, '%4' AS TC004"_s;
    const struct Case {
        const char *name;
        QString code, sql, action, note;
        QStringList rows;
    } cases[] = {
        { "0009 is followed by 0010", u"TXNNOTI09"_s, noteLine.arg(u"4"_s, u"N1"_s, u"85"_s), u"A"_s, u"N1"_s,
            { u"0008|~|1|~|~|~|~|~|1"_s, u"0009|~|2|~|~|~|~|~|1"_s, u"0010|20240305|4|125.5|||N|U1|1"_s } },
        { "another line kind", u"TXNNOTI09"_s, noteLine.arg(u"3"_s, u"N1"_s, u"85"_s), u"A"_s, u"N1"_s,
            { u"0008|~|1|~|~|~|~|~|1"_s, u"0009|~|2|~|~|~|~|~|1"_s } },
        { "another nature", u"TXNNOTI09"_s, noteLine.arg(u"4"_s, u"N1"_s, u"86"_s), u"A"_s, u"N1"_s,
            { u"0008|~|1|~|~|~|~|~|1"_s, u"0009|~|2|~|~|~|~|~|1"_s } },
        { "a note without history", u"TXNNOTI09"_s, noteLine.arg(u"4"_s, u"N2"_s, u"87"_s), u"A"_s, u"N2"_s,
            {} },
        { "un-confirm removes a latest 4, whoever wrote it", u"TXNNOTI09"_s,
            noteLine.arg(u"4"_s, u"N3"_s, u"87"_s), u"B"_s, u"N3"_s, {} },
        { "un-confirm keeps a latest row of another status", u"TXNNOTI09"_s,
            noteLine.arg(u"4"_s, u"N1"_s, u"85"_s), u"B"_s, u"N1"_s,
            { u"0008|~|1|~|~|~|~|~|1"_s, u"0009|~|2|~|~|~|~|~|1"_s } },
        { "a collection writes 3", u"TXNNOTI10"_s, returnLine.arg(u"1"_s, u"N1"_s), u"A"_s, u"N1"_s,
            { u"0008|~|1|~|~|~|~|~|1"_s, u"0009|~|2|~|~|~|~|~|1"_s, u"0010|20240305|3|80.25|||N|U1|1"_s } },
        { "a return writes 9", u"TXNNOTI10"_s, returnLine.arg(u"2"_s, u"N3"_s), u"A"_s, u"N3"_s,
            { u"0001|~|4|~|~|~|~|~|1"_s, u"0002|20240305|9|80.25|||N|U1|1"_s } },
        { "un-confirming a collection keeps a latest 4", u"TXNNOTI10"_s, returnLine.arg(u"1"_s, u"N3"_s),
            u"B"_s, u"N3"_s, { u"0001|~|4|~|~|~|~|~|1"_s } },
        { "a payment of a note in status 1", u"TXNACPI03"_s, paymentLine.arg(u"8"_s, u"N1"_s, u"1"_s, u"X"_s),
            u"A"_s, u"N1"_s,
            { u"0008|~|1|~|~|~|~|~|1"_s, u"0009|~|2|~|~|~|~|~|1"_s, u"0010|20240302|4|60.5|~|~|~|U1|1"_s } },
        { "a payment of a note in status 2", u"TXNACPI03"_s, paymentLine.arg(u"8"_s, u"N1"_s, u"2"_s, u"X"_s),
            u"A"_s, u"N1"_s, { u"0008|~|1|~|~|~|~|~|1"_s, u"0009|~|2|~|~|~|~|~|1"_s } },
        { "un-confirming a payment of another cashier", u"TXNACPI03"_s,
            paymentLine.arg(u"8"_s, u"N3"_s, u"1"_s, u"Y"_s), u"B"_s, u"N3"_s,
            { u"0001|~|4|~|~|~|~|~|1"_s } },
        { "un-confirming the payment", u"TXNACPI03"_s, paymentLine.arg(u"8"_s, u"N3"_s, u"1"_s, u"X"_s),
            u"B"_s, u"N3"_s, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes a single call on the starting rows, so un-confirm cases work on fixture
        // history, not on a row that a confirm has just written.
        rolledBack({ u"NOTTD"_s }, [&] {
            TUpdateNOTTD updater(c.code, dm->ADOConnection1, dm.get());
            const auto [done, msg] = call(updater, c.sql, c.action);
            EXPECT_TRUE(done);
            // NOTTD is reported as the table even when the line changed nothing, so Msg doesn't
            // tell whether a row was written.
            EXPECT_EQ(msg.value(1), u"NOTTD"_s);
            EXPECT_EQ(rowList(history.arg(c.note)), c.rows);
        });
    }
}

// Only the note updaters run here, without the history updater, so NOTTD stays as the fixture left
// it. A status of 4 after a confirm must therefore come from the updater itself, as N1's latest
// history row says 2.
TEST_F(FinanceUpdatersTest, NoteStatusFollowsItsHistoryAndLinks)
{
    // N1 starts at FLAG 999 so that a written row shows 1 and an untouched one 999. N2 has no
    // history, and a deposit line leaves it alone, with its FLAG still 5.
    rows(u"NOTTC"_s, u"TC001,TC012,TC025,TC026,FLAG"_s,
        { { u"N1"_s, u"2"_s, u"T-old"_s, u"old"_s, 999 }, { u"N2"_s, u"1"_s, u"T-old"_s, u"old"_s, 5 } });
    rows(u"NOTTD"_s, u"TD001,TD002,TD004"_s,
        { { u"N1"_s, u"0001"_s, u"1"_s }, { u"N1"_s, u"0002"_s, u"2"_s } });
    rows(u"NOTTA"_s, u"TA001,FLAG"_s, { { u"N1"_s, 7 } });
    const QString note = u"SELECT TC012,TC017,TC018,TC019,TC025,TC026,FLAG FROM NOTTC WHERE TC001='%1'"_s;
    // MQ003 chooses which name goes into TC026: MA002_85 for 85, MA002_87 for 87. The first has 11
    // characters, one more than is kept, so the expected text ends at its tenth.
    const QString noteLine
        = u"SELECT 'NT01' AS TL001, '0001' AS TL002, '0001' AS TL003, '4' AS TL008, "
          "'%1' AS TL010, '%2' AS MQ003, '託收銀行名稱甲乙丙丁戊' AS MA002_85, '貼現' AS MA002_87"_s;
    // TH003 replaces TC025 on confirm only. The un-confirm still writes the row, as its FLAG
    // shows, but leaves T-old.
    const QString returnLine = u"SELECT 'NR01' AS TN001, '0001' AS TN002, '0001' AS TN003, 'N1' AS TN005, "
                               "'T-new' AS TH003"_s;
    // A receipt line acts on the note only when TD005 is 2. It then stores its own key in TC017 to
    // TC019, and un-confirm blanks those three.
    const QString receiptLine = u"SELECT 'RC01' AS TD001, '0002' AS TD002, '0003' AS TD003, '%1' AS TD005, "
                                "'%2' AS TD016"_s;
    // TC026_NOT is fixed at C1 and the last argument completes TC004, so 1 gives the same cashier
    // and 2 another one. A confirm goes through for a note in status 9 but not for one in status
    // 2; an un-confirm by cashier C2 leaves the row and its FLAG as they were.
    const QString paymentLine = u"SELECT 'PY01' AS TD001, '0001' AS TD002, '0004' AS TD003, '%1' AS TD005, "
                                "'N1' AS TD016, '%2' AS TC012_NOT, 'C1' AS TC026_NOT, 'C%3' AS TC004"_s;
    const struct Case {
        const char *name;
        QString code, sql, action, note, expected;
    } cases[] = {
        { "collection: 4 and the first 10 characters of the bank", u"TXNNOTI09"_s,
            noteLine.arg(u"N1"_s, u"85"_s), u"A"_s, u"N1"_s, u"4|~|~|~|T-old|託收銀行名稱甲乙丙丁|1"_s },
        { "discount", u"TXNNOTI09"_s, noteLine.arg(u"N1"_s, u"87"_s), u"A"_s, u"N1"_s,
            u"4|~|~|~|T-old|貼現|1"_s },
        { "un-confirm: the latest history status", u"TXNNOTI09"_s, noteLine.arg(u"N1"_s, u"85"_s), u"B"_s,
            u"N1"_s, u"2|~|~|~|T-old||1"_s },
        { "a note without history", u"TXNNOTI09"_s, noteLine.arg(u"N2"_s, u"85"_s), u"A"_s, u"N2"_s,
            u"1|~|~|~|T-old|old|5"_s },
        { "a return on confirm", u"TXNNOTI10"_s, returnLine, u"A"_s, u"N1"_s, u"2|~|~|~|T-new|old|1"_s },
        { "a return on un-confirm", u"TXNNOTI10"_s, returnLine, u"B"_s, u"N1"_s, u"2|~|~|~|T-old|old|1"_s },
        { "a receipt's note line", u"TXNACRI03"_s, receiptLine.arg(u"2"_s, u"N1"_s), u"A"_s, u"N1"_s,
            u"2|RC01|0002|0003|T-old|old|1"_s },
        { "its un-confirm", u"TXNACRI03"_s, receiptLine.arg(u"2"_s, u"N1"_s), u"B"_s, u"N1"_s,
            u"2||||T-old|old|1"_s },
        { "a receipt's other line", u"TXNACRI03"_s, receiptLine.arg(u"3"_s, u"N1"_s), u"A"_s, u"N1"_s,
            u"2|~|~|~|T-old|old|999"_s },
        { "a payment", u"TXNACPI03"_s, paymentLine.arg(u"8"_s, u"9"_s, u"1"_s), u"A"_s, u"N1"_s,
            u"4|~|~|~|T-old|C1|1"_s },
        { "a payment of a note in status 2", u"TXNACPI03"_s, paymentLine.arg(u"8"_s, u"2"_s, u"1"_s), u"A"_s,
            u"N1"_s, u"2|~|~|~|T-old|old|999"_s },
        { "a payment's un-confirm", u"TXNACPI03"_s, paymentLine.arg(u"8"_s, u"4"_s, u"1"_s), u"B"_s, u"N1"_s,
            u"2|~|~|~|T-old||1"_s },
        { "another cashier's un-confirm", u"TXNACPI03"_s, paymentLine.arg(u"8"_s, u"4"_s, u"2"_s), u"B"_s,
            u"N1"_s, u"2|~|~|~|T-old|old|999"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"NOTTC"_s }, [&] {
            TUpdateNOTTC updater(c.code, dm->ADOConnection1, dm.get());
            const auto [done, msg] = call(updater, c.sql, c.action);
            EXPECT_TRUE(done);
            EXPECT_EQ(row(note.arg(c.note)), c.expected);
        });
    }
    // The payment line of a note.
    const QString payment = u"SELECT 'PY01' AS TD001, '0001' AS TD002, '0004' AS TD003, '%1' AS TD005, "
                            "'%2' AS TD016"_s;
    // Under TXNACPI03 it is TD005 2 that links a NOTTA note, while lines with 8 act on NOTTC and
    // NOTTD. A line of kind 8 or for the unknown note N9 leaves FLAG at 7 and still returns true.
    for (const auto &[action, sql, expected] :
        { std::tuple { u"A"_s, payment.arg(u"2"_s, u"N1"_s), u"PY01|0001|0004|8"_s },
            std::tuple { u"B"_s, payment.arg(u"2"_s, u"N1"_s), u"|||8"_s },
            std::tuple { u"A"_s, payment.arg(u"8"_s, u"N1"_s), u"~|~|~|7"_s },
            std::tuple { u"A"_s, payment.arg(u"2"_s, u"N9"_s), u"~|~|~|7"_s } }) {
        rolledBack({ u"NOTTA"_s }, [&] {
            TUpdateNOTTA updater(u"TXNACPI03"_s, dm->ADOConnection1, dm.get());
            EXPECT_TRUE(call(updater, sql, action).first);
            EXPECT_EQ(row(u"SELECT TA011,TA012,TA013,FLAG FROM NOTTA"_s), expected) << sql.toStdString();
        });
    }
}

// When a statement fails, update returns false with the database text in Msg, and AlertFile gets a
// line with code, table, place and that same text, closed by a carriage return. The LINE numbers
// are part of the compared text, so a change to them in the updaters has to be made here too.
TEST_F(FinanceUpdatersTest, AFailingStatementFailsTheLineWithItsAlert)
{
    // Both rows are needed to reach the failing statements: a note without history gets no INSERT,
    // and without the NOTTC row there would be nothing to update.
    rows(u"NOTTD"_s, u"TD001,TD002,TD004"_s, { { u"N1"_s, u"0001"_s, u"1"_s } });
    rows(u"NOTTC"_s, u"TC001,TC012,FLAG"_s, { { u"N1"_s, u"1"_s, 1 } });
    failWrites(u"NOTTD"_s, u"INSERT"_s, u"1"_s, u"disk full"_s);
    failWrites(u"NOTTC"_s, u"UPDATE"_s, u"1"_s, u"locked"_s);
    TUpdateNOTTD history(u"TXNNOTI10"_s, dm->ADOConnection1, dm.get());
    const auto [done, msg] = call(history,
        u"SELECT 'NR01' AS TN001, '0001' AS TN002, '0002' AS TN003, '1' AS TN004, 'N1' AS TN005, 1 AS TM005"_s,
        u"A"_s);
    EXPECT_FALSE(done);
    EXPECT_TRUE(msg.value(0).contains(u"disk full"_s));
    EXPECT_EQ(history.AlertFile, u"TRANSMANAGERS-TXNNOTI10:NOTTD LINE[230] "_s + msg.value(0) + u'\r');
    TUpdateNOTTC status(u"TXNACRI03"_s, dm->ADOConnection1, dm.get());
    EXPECT_FALSE(call(
        status, u"SELECT 'RC01' AS TD001, '1' AS TD002, '1' AS TD003, '2' AS TD005, 'N1' AS TD016"_s, u"A"_s)
                     .first);
    EXPECT_TRUE(status.AlertFile.startsWith(u"TRANSMANAGERS-TXNACRI03:NOTTC LINE[251] "_s));
}

// ===== asset master

TEST_F(FinanceUpdatersTest, AssetMasterBranchesConfirmAndComeBack)
{
    // The order of this list serves three places: the fixture rows, the SELECT and the expected
    // texts. A column added or moved here has to be added or moved in all of them.
    const QString columns = u"MB001,MB012,MB014,MB015,MB017,MB020,MB021,MB022,MB023,MB026,MB027,MB028,MB029,"
                            "MB041,MB049,MB051,FLAG"_s;
    rows(u"ASTMB"_s, columns,
        {
            // method 1 with periods left, MB041 untouched
            { u"A1"_s, 1000.5, 9, 10, QString(), 900.25, 100.125, 300.3, u"1"_s, 12, 5.5, u"20230116"_s,
                40.75, 12, 0, 66.125, 4 },
            // method 2, periods used up, in its second counter
            { u"A2"_s, 500.0, 20, 0, u"20231231"_s, 480, 20, 100, u"2"_s, 6, 10, u"20230116"_s, 60, 6, 1200,
                100, 999 },
        });
    rows(u"ASTME"_s, u"ME001,ME005"_s, { { u"AC01"_s, u"03"_s } });
    // The change record each document posts for the asset.
    rows(u"ASTTC"_s, u"TC001,TC002,TC004,TC005,TC006,TC007,TC008,TC009,TC010,TC025,TC029,TC030,TC033"_s,
        { { u"AD01"_s, u"0001"_s, u"A1"_s, 100.1, 50.25, 10.5, 8.125, 1, 30.3, u"N"_s, 0, 0, 2.5 },
            { u"AD01"_s, u"0001"_s, u"A2"_s, 100.1, 50.25, 10.5, 8.125, 2, 30.3, u"N"_s, 0, 0, 2.5 } });
    const QString asset = u"SELECT "_s + columns + u" FROM ASTMB WHERE MB001='%1'"_s;
    const QString record = u"SELECT * FROM ASTTC WHERE TC004='%1'"_s;
    // Except for ASTI11, a confirm adds or subtracts the record's amounts. ASTI10 on A1 raises
    // MB012 by TC005, 1000.5 + 100.1 = 1100.6, and MB029 by TC008, 40.75 + 8.125 = 48.875. TC009
    // goes to MB015 while that isn't 0, else to MB041: A1 goes from 10 to 11, A2 from 6 to 8.
    // ASTI11 for A1 gives (900.25 + 100.125 - 300.3 - 48.875) / 9 = 72.356, rounded to the 3
    // places passed in xOther. For A2, MB049 becomes 8.125 x 12 = 97.5.
    const struct Case {
        const char *name;
        QString code, asset;
        QString confirmed; // the asset after the confirm
        QVariantList other = { kToday };
    } cases[] = {
        { "ASTI06 into MB015", u"TXNASTI06"_s, u"A1"_s,
            u"A1|1000.5|9|11||900.25|110.625|330.6|1|12|5.5|20230116|40.75|12|0|68.625|5"_s },
        { "ASTI06 with MB015 0 into MB041", u"TXNASTI06"_s, u"A2"_s,
            u"A2|500|20|0|20231231|480|30.5|130.3|2|6|10|20230116|60|8|1200|100|1"_s },
        { "ASTI07", u"TXNASTI07"_s, u"A1"_s,
            u"A1|1000.5|9|10||950.5|100.125|330.6|1|12|5.5|20230116|40.75|12|0|68.625|5"_s },
        { "ASTI10 into MB015 and MB022", u"TXNASTI10"_s, u"A1"_s,
            u"A1|1100.6|9|11||950.5|110.625|330.6|1|12|5.5|20230116|48.875|12|0|68.625|5"_s },
        { "ASTI10 into MB041 and MB027", u"TXNASTI10"_s, u"A2"_s,
            u"A2|600.1|20|0|20231231|530.25|30.5|100|2|6|40.3|20230116|68.125|8|1200|102.5|1"_s },
        { "ASTI08 takes away", u"TXNASTI08"_s, u"A1"_s,
            u"A1|900.4|9|10||850|89.625|270|1|12|5.5|20230116|32.625|12|0|63.625|5"_s },
        { "ASTI09 as ASTI08", u"TXNASTI09"_s, u"A2"_s,
            u"A2|399.9|20|0|20231231|429.75|9.5|69.7|2|6|10|20230116|51.875|6|1200|100|1"_s },
        { "ASTI11 method 1 recomputes the period amount", u"TXNASTI11"_s, u"A1"_s,
            u"A1|1000.5|9|9||900.25|100.125|300.3|1|12|5.5|20230116|48.875|12|0|72.356|5"_s, { kToday, 3 } },
        { "ASTI11 method 2 in its second counter and month", u"TXNASTI11"_s, u"A2"_s,
            u"A2|500|20|0|20231231|480|20|100|2|6|10|20230116|68.125|5|97.5|100|1"_s, { u"20240305"_s, 3 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"ASTMB"_s, u"ASTTC"_s }, [&] {
            const QString before = row(asset.arg(c.asset));
            TUpdateASTMB updater(c.code, dm->ADOConnection1, dm.get());
            const auto [done, msg] = call(updater, record.arg(c.asset), u"A"_s, c.other);
            EXPECT_TRUE(done) << msg.value(0).toStdString();
            EXPECT_EQ(msg, (QStringList { QString(), u"ASTMB"_s, u"AD01 0001"_s }));
            EXPECT_EQ(row(asset.arg(c.asset)), c.confirmed);
            // The un-confirm must reverse the confirm exactly. For ASTI11 the old MB051 and MB049
            // can't be worked back from the new ones, so they have to come from what the confirm
            // saved in the change record.
            EXPECT_TRUE(call(updater, record.arg(c.asset), u"B"_s, c.other).first);
            QStringList back = row(asset.arg(c.asset)).split(u'|');
            QStringList start = before.split(u'|');
            // FLAG is left out of the comparison because it counts writes and isn't meant to
            // return to its start.
            back.removeLast(); // FLAG
            start.removeLast();
            EXPECT_EQ(back, start);
        });
    }
}

// TXNASTI11 adds TC008 to MB029 and takes one period off MB015, or off MB041 once MB015 is 0. What
// else it recomputes depends on the method in MB023, the dates and TC025. Values it overwrites are
// kept in TC029, TC030 and TC033 of the change record.
TEST_F(FinanceUpdatersTest, PeriodPostingOfEachMethod)
{
    const QString columns = u"MB001,MB014,MB015,MB017,MB020,MB021,MB022,MB023,MB026,MB027,MB028,MB029,MB041,"
                            "MB049,MB051,FLAG"_s;
    rows(u"ASTME"_s, u"ME001,ME005"_s, { { u"AC01"_s, u"07"_s } });
    const QString read = u"SELECT MB015,MB041,MB017,MB014,MB026,MB029,MB049,MB051 FROM ASTMB"_s;
    const QString saved = u"SELECT TC029,TC030,TC033 FROM ASTTC"_s;
    // In the first case 15 x 12, doubled, gives the 360 in MB049. In the third MB015 drops from 1
    // to 0 and TC025 is Y, so MB051 becomes (1000 + 200 - 315 - 50) / 5 = 167, with MB027 deducted
    // and the old 20 saved in TC033. In the fourth MB041 also reaches 0: MB017 takes the posting
    // date, and MB051 stays 20 as no period is left to divide by.
    const struct Case {
        const char *name;
        QVariantList asset; // after MB001
        QString date, tc025;
        QString confirmed, record;
    } cases[] = {
        { "method 2 in the asset's first month, day 16",
            { 10, 5, QString(), 1000, 0, 0, u"2"_s, 0, 0, u"20240316"_s, 0, 0, 0, 0, 1 }, u"20240320"_s,
            u"N"_s, u"4|0||10|0|15|360|0"_s, u"10|0|0"_s },
        { "method 2 outside the reference month keeps its yearly amount",
            { 10, 5, QString(), 1000, 0, 0, u"2"_s, 0, 0, u"20230316"_s, 0, 0, 100, 0, 1 }, u"20240320"_s,
            u"N"_s, u"4|0||10|0|15|100|0"_s, u"0|0|0"_s },
        { "method 1 when MB015 is 1 follows the second counter",
            { 12, 1, QString(), 1000, 200, 100, u"1"_s, 5, 50, QString(), 300, 5, 0, 20, 1 }, u"20240320"_s,
            u"Y"_s, u"0|5||12|5|315|0|167"_s, u"5|0|20"_s },
        { "both counters reach 0 under TC025 Y",
            { 12, 0, QString(), 1000, 200, 100, u"1"_s, 5, 50, QString(), 300, 1, 0, 20, 1 }, u"20240320"_s,
            u"Y"_s, u"0|0|20240320|12|5|315|0|20"_s, u"0|0|0"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rolledBack({ u"ASTMB"_s, u"ASTTC"_s }, [&] {
            // The asset is inserted inside the transaction because each case brings its own A1.
            // Its list must hold a value for every column after MB001, in the same order.
            rows(u"ASTMB"_s, columns, { QVariantList { u"A1"_s } + c.asset });
            rows(u"ASTTC"_s, u"TC001,TC002,TC004,TC008,TC025,TC029,TC030,TC033"_s,
                { { u"AD11"_s, u"0001"_s, u"A1"_s, 15, c.tc025, 0, 0, 0 } });
            TUpdateASTMB updater(u"TXNASTI11"_s, dm->ADOConnection1, dm.get());
            EXPECT_TRUE(call(updater, u"SELECT * FROM ASTTC"_s, u"A"_s, { c.date, 2 }).first);
            EXPECT_EQ(row(read), c.confirmed);
            EXPECT_EQ(row(saved), c.record);
        });
    }
}

// An asset can be linked two ways: to the payable bill of its voucher, in MB044 to MB046, or to
// its own change record, in MB042 and MB043. The bill link requires MB039 Y; otherwise the bill
// line gets the remark, as with change records.
TEST_F(FinanceUpdatersTest, AssetMasterLinks)
{
    rows(u"ASTMB"_s, u"MB001,MB039,MB042,MB043,FLAG"_s,
        { { u"A1"_s, u"Y"_s, u"AS01"_s, u"0001"_s, 5 }, { u"A2"_s, u"Y"_s, u"AS01"_s, u"0001"_s, 999 },
            { u"A3"_s, u"N"_s, u"AS01"_s, u"0002"_s, 1 }, { u"A4"_s, u"Y"_s, QString(), QString(), 1 } });
    rows(u"ACPTB"_s, u"TB001,TB002,TB003,TB011"_s, { { u"7100"_s, u"P1"_s, u"0001"_s, u"old"_s } });
    const QString line
        = u"SELECT '7100' AS TB001, 'P1' AS TB002, '0001' AS TB003, 'AS01' AS TB005, '%1' AS TB006"_s;
    // As with the change records, every asset of the voucher ends with the FLAG
    // after the last one's.
    const QString links = u"SELECT MB001,MB042,MB043,MB044,MB045,MB046,FLAG FROM ASTMB ORDER BY MB001"_s;
    // The calls build on each other in one transaction. The confirm leaves FLAG 1 on both assets,
    // from A2's 999, and the un-confirm therefore ends at 2.
    rolledBack({ u"ASTMB"_s, u"ACPTB"_s }, [&] {
        TUpdateASTMB updater(u"TXNACPI02"_s, dm->ADOConnection1, dm.get());
        EXPECT_TRUE(call(updater, line.arg(u"0001"_s), u"A"_s).first);
        EXPECT_EQ(rowList(links).mid(0, 2),
            (QStringList { u"A1|AS01|0001|7100|P1|0001|1"_s, u"A2|AS01|0001|7100|P1|0001|1"_s }));
        EXPECT_TRUE(call(updater, line.arg(u"0001"_s), u"B"_s).first);
        EXPECT_EQ(rowList(links).mid(0, 2), (QStringList { u"A1|AS01|0001||||2"_s, u"A2|AS01|0001||||2"_s }));
        EXPECT_TRUE(call(updater, line.arg(u"0002"_s), u"A"_s).first);
        EXPECT_EQ(value(u"SELECT TB011 FROM ACPTB"_s), u"憑證未確認"_s);
        EXPECT_TRUE(call(updater, line.arg(u"0009"_s), u"A"_s).first);
        EXPECT_EQ(value(u"SELECT TB011 FROM ACPTB"_s), u"無此憑證"_s);
    });
    rolledBack({ u"ASTMB"_s }, [&] {
        TUpdateASTMB updater(u"TXNASTI02"_s, dm->ADOConnection1, dm.get());
        // The inner list has the shape of the key that TUpdateASTTC returns. The confirm copies
        // its type and number into MB042 and MB043, and the un-confirm blanks them; FLAG stays 1
        // through both, unlike with the bill link.
        const QVariantList other { kToday, QVariantList { u"AC01"_s, u"0003"_s, QString() } };
        EXPECT_TRUE(call(updater, u"SELECT 'A4' AS MB001"_s, u"A"_s, other).first);
        EXPECT_EQ(rowList(links).value(3), u"A4|AC01|0003|~|~|~|1"_s);
        EXPECT_TRUE(call(updater, u"SELECT 'A4' AS MB001"_s, u"B"_s, other).first);
        EXPECT_EQ(rowList(links).value(3), u"A4|||~|~|~|1"_s);
    });
}

} // namespace
} // namespace qntest
