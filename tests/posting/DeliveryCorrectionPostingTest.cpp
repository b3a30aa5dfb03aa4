// Delivery corrections confirmed and un-confirmed through the factory as
// "TXNACRI06" over a delivery and its closing bill that "TXNCOPI08" posted: the
// checks, the replacing delivery and bill and their links, the way back, and
// the failures that must leave a correction that a rerun completes. Then the
// A0301 receive job taking the same bill and delivery back through the factory.
#include "core/JobOptions.h"
#include "exchange/TAXPB86Job.h"
#include "posting/engines/TxnACRI02.h"
#include "posting/engines/TxnACRI06.h"
#include "posting/engines/TxnCOPI08.h"
#include "posting/framework/ConfirmM.h"
#include "posting/kit/PostingKit.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <string_view>
#include <utility>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

const QString kCorrectionCode = u"TXNACRI06"_s;
const QStringList kCorrectionKeys { u"6100"_s, u"0001"_s };

class DeliveryCorrectionPostingTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"ACRTG"_s, u"ACRTH"_s, u"COPTG"_s, u"COPTH"_s, u"COPTD"_s, u"COPMA"_s, u"COPMB"_s,
            u"COPMC"_s, u"COPMG"_s, u"COPMH"_s, u"COPTL"_s, u"COPTJ"_s, u"COPTO"_s, u"TAXMB"_s, u"INVMB"_s,
            u"INVMC"_s, u"INVMD"_s, u"INVLA"_s, u"INVLB"_s, u"INVME"_s, u"INVMF"_s, u"INVTG"_s, u"CMSMC"_s,
            u"CMSMF"_s, u"ACRTA"_s, u"ACRTB"_s, u"TISTA"_s, u"CMSNA"_s, u"ACRMA"_s, u"ACRTD"_s, u"COPTC"_s,
            u"ASTTC"_s };
    }

    void SetUp() override
    {
        PostingKit::SetUp();
        parameters(u"2"_s);
        rows(
            u"CMSMF"_s, u"MF001,MF003,MF004,MF005,MF006"_s, { { u"NTD"_s, u"2"_s, u"2"_s, u"4"_s, u"2"_s } });
        // Deliveries SD01 billed on closing bills 6100, confirmed with the delivery.
        rows(u"CMSMQ"_s, u"MQ001,MQ003,MQ007,MQ010,MQ017,MQ018,MQ020,MQ021,MQ023,MQ015,MQ036,MQ037"_s,
            { { u"SD01"_s, u"23"_s, u"1"_s, u"-1"_s, u"Y"_s, u"Y"_s, u"Y"_s, u"6100"_s, u"T1"_s, u"N"_s,
                  u"N"_s, 0 },
                { u"6100"_s, u"61"_s, u"1"_s, u"1"_s, u"N"_s, u"N"_s, u"N"_s, QString(), QString(), u"Y"_s,
                    u"N"_s, 315 } });
        setNumberingRule(u"6100"_s, 3);
        setNumberingRule(u"SD01"_s, 3);
        rows(u"CMSMC"_s, u"MC001,MC004,MC006"_s, { { u"W1"_s, u"1"_s, u"N"_s } });
        rows(u"INVMB"_s, u"MB001,MB002,MB004,MB019,MB022,MB050,MB064,MB065,MB089,FLAG"_s,
            { { u"PLAIN"_s, u"一般品"_s, u"PCS"_s, u"Y"_s, u"N"_s, 9, 50, 600.6, 0, 1 } });
        rows(u"INVMC"_s, u"MC001,MC002,MC007,MC008,MC012,MC013,MC014,FLAG"_s,
            { { u"PLAIN"_s, u"W1"_s, 30, 360, u"20240101"_s, u"20240101"_s, 10, 1 } });
        rows(u"COPMA"_s, u"MA001,MA002,MA022,MA032,MA089,MA093,FLAG"_s,
            { { u"C001"_s, u"甲客戶"_s, u"20240101"_s, u"N"_s, u"3"_s, 0, 1 } });
        rows(u"TAXMB"_s, u"MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008,FLAG"_s,
            { { u"T1"_s, u"202401"_s, u"202412"_s, u"2"_s, 1, u"AB00000001"_s, u"AB00000050"_s,
                u"AB00000007"_s, 5 } });
        delivery(u"0001"_s);
        ASSERT_EQ(row(u"SELECT TA001,TA002,TA025 FROM ACRTA"_s), u"6100|0001|Y"_s);
    }

    // The delivery SD01-xCode of two lines, confirmed with its bill 6100-xCode.
    void delivery(const QString &xCode)
    {
        rows(u"COPTG"_s,
            u"TG001,TG002,TG003,TG004,TG011,TG012,TG013,TG014,TG016,TG017,TG023,TG025,TG034,TG036,TG037,"
            u"TG042,TG044,TG045,TG046,TG056,TG059,TG067,FLAG"_s,
            { { u"SD01"_s, xCode, u"20240305"_s, u"C001"_s, u"NTD"_s, 1, 300, QString(), u"2"_s, u"2"_s,
                u"N"_s, 15, u"N"_s, u"N"_s, u"N"_s, u"20240305"_s, 0.05, 300, 15, u"N"_s, u"N"_s, QString(),
                1 } });
        rows(u"COPTH"_s,
            u"TH001,TH002,TH003,TH004,TH005,TH006,TH007,TH008,TH009,TH012,TH013,TH017,TH019,TH020,TH024,"
            u"TH026,TH031,TH039,TH040,FLAG"_s,
            { { u"SD01"_s, xCode, u"0001"_s, u"PLAIN"_s, u"名稱"_s, u"規格"_s, u"W1"_s, 2.5, u"PCS"_s, 40,
                  100, QString(), QString(), u"N"_s, 0, u"N"_s, u"2"_s, 1.5, 0, 1 },
                { u"SD01"_s, xCode, u"0002"_s, u"PLAIN"_s, u"名稱"_s, u"規格"_s, u"W1"_s, 1.25, u"PCS"_s, 160,
                    200, QString(), QString(), u"N"_s, 0, u"N"_s, u"2"_s, 1.75, 0, 1 } });
        const ConfirmOutcome posted = confirm(u"TXNCOPI08"_s, { u"SD01"_s, xCode }, true, 0);
        ASSERT_TRUE(posted.verdict) << posted.errMsg.toStdString();
    }

    // The company parameters with "sys024" as given.
    void parameters(const QString &xSys024)
    {
        setCMSMA({ { u"MA001"_s, u"1"_s }, { u"MA003"_s, u"NTD"_s }, { u"MA011"_s, u"202403"_s },
            { u"MA013"_s, u"20240229"_s }, { u"MA014"_s, u"2"_s }, { u"MA024"_s, xSys024 },
            { u"MA026"_s, u"1"_s }, { u"MA027"_s, u"202403"_s }, { u"MA028"_s, u"202402"_s } });
    }

    // The correction 6100-xCode of the bill 6100-xCode: one line per delivery
    // line named (empty: every line of SD01-0001).
    void correction(const QString &xCode = u"0001"_s, const QStringList &xLines = { QString() },
        const QString &xStatus = u"N"_s)
    {
        rows(u"ACRTG"_s,
            u"TG001,TG002,TG003,TG004,TG006,TG007,TG008,TG009,TG013,TG016,TG017,TG020,TG025,FLAG"_s,
            { { u"6100"_s, xCode, u"20240305"_s, u"20240305"_s, 280, 14, 280, 14, u"2"_s,
                QString(u"AB000000"_s + QString::number(19 + xCode.toInt())), u"20240305"_s, u"202403"_s,
                xStatus, 1 } });
        QList<QVariantList> values;
        int seq = 0;
        for (const QString &l : xLines)
            values << QVariantList { u"6100"_s, xCode, QString::asprintf("%04d", ++seq), u"SD01"_s, xCode, l,
                90, 4.5, 90, 4.5, xStatus, 1 };
        rows(u"ACRTH"_s, u"TH001,TH002,TH003,TH004,TH005,TH006,TH010,TH011,TH012,TH013,TH017,FLAG"_s, values);
    }

    void sql(const QString &xSql) { dm->ADOConnection1.execute(xSql); }

    // Statuses of the old and new bill and delivery and of the correction.
    QStringList states()
    {
        return { row(u"SELECT TA025,TA019,TA049,TA050,TA051 FROM ACRTA WHERE TA002='0001'"_s),
            rowList(u"SELECT TB012 FROM ACRTB WHERE TB002='0001' ORDER BY TB003"_s).join(u','),
            row(u"SELECT TG023,TG030,TG057,TG058 FROM COPTG WHERE TG002='0001'"_s),
            rowList(u"SELECT TH020 FROM COPTH WHERE TH002='0001' ORDER BY TH003"_s).join(u','),
            row(u"SELECT TA025,TA049 FROM ACRTA WHERE TA002='0002'"_s),
            row(u"SELECT TG023,TG033,TG054 FROM COPTG WHERE TG002='0002'"_s),
            row(u"SELECT TG025,TG010,TG011 FROM ACRTG"_s) };
    }

    // What a confirm and un-confirm leave changed: the links cleared to empty
    // texts, and the old delivery costed again at the stock's cost of then.
    const QStringList kRoundTripMoved { u"TA050"_s, u"TA051"_s, u"TG010"_s, u"TG011"_s, u"TH021"_s,
        u"TH022"_s, u"TH023"_s, u"TG057"_s, u"TG058"_s, u"TG027"_s, u"LA012"_s, u"LA013"_s, u"MB065"_s,
        u"MC008"_s };
    const QStringList kCorrectionTables { u"ACRTA"_s, u"ACRTB"_s, u"ACRTG"_s, u"ACRTH"_s, u"COPTG"_s,
        u"COPTH"_s, u"COPTD"_s, u"COPTL"_s, u"INVMB"_s, u"INVMC"_s, u"INVLA"_s, u"TAXMB"_s, u"COPMA"_s };
};

// ===== refusals

TEST_F(DeliveryCorrectionPostingTest, ChecksRefuseACorrection)
{
    const QString period = u"結帳日期需大於等於應收現行年月及大於應收關帳日期!"_s;
    const QString stock = u"異動日期需大於等於庫存現行年月及大於帳務凍結日期!"_s;
    const QString type = u"單別不存在或不可使用此單別!"_s;
    const struct Case {
        const char *name;
        bool confirm;
        QString change; // SQL on the fixture, statements split at ';'
        QString date;
        QString message; // empty: passes
    } cases[] = {
        { "date at Sys027 + 01", true, QString(), u"20240301"_s, QString() },
        { "date before Sys027", true, QString(), u"20240229"_s, period },
        { "date at Sys028 + 01", true, u"UPDATE CMSMA SET MA027='202402',MA028='202403'"_s, u"20240301"_s,
            period },
        { "date before Sys011", true, u"UPDATE CMSMA SET MA011='202404'"_s, u"20240305"_s, stock },
        { "date at Sys013", true, u"UPDATE CMSMA SET MA013='20240305'"_s, u"20240305"_s, stock },
        { "a bill type of another nature", true, u"UPDATE CMSMQ SET MQ003='62' WHERE MQ001='6100'"_s,
            u"20240305"_s, type },
        { "a delivery type with MQ020 N", true, u"UPDATE CMSMQ SET MQ020='N' WHERE MQ001='SD01'"_s,
            u"20240305"_s, type },
        { "journal entries on the bill", true, u"UPDATE ACRTA SET TA013='Y'"_s, u"20240305"_s,
            u"對應的銷貨單或結帳單已產生分錄,故此單據不可確認"_s },
        { "journal entries on a billed delivery", true, u"UPDATE COPTG SET TG037='Y'"_s, u"20240305"_s,
            u"對應的銷貨單或結帳單已產生分錄,故此單據不可確認"_s },
        { "un-confirm, journal entries on the new bill", false,
            u"UPDATE ACRTA SET TA013='Y' WHERE TA002='0002'"_s, u"20240305"_s,
            u"對應的銷貨單或結帳單已產生分錄,故此單據不可取消確認"_s },
        { "un-confirm, journal entries on the new delivery", false,
            u"UPDATE COPTG SET TG036='Y' WHERE TG002='0002'"_s, u"20240305"_s,
            u"對應的銷貨單或結帳單已產生分錄,故此單據不可取消確認"_s },
        { "un-confirm without a new bill skips the journal check", false,
            u"UPDATE ACRTA SET TA013='Y';UPDATE ACRTG SET TG010='',TG011=''"_s, u"20240305"_s, QString() },
    };
    const Snapshot fixture = snapshot(kCorrectionTables + QStringList { u"CMSMA"_s, u"CMSMQ"_s });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kCorrectionTables + QStringList { u"CMSMA"_s, u"CMSMQ"_s }, fixture);
        correction();
        if (!c.confirm) {
            const ConfirmOutcome done = confirm(kCorrectionCode, kCorrectionKeys, true, 0);
            ASSERT_TRUE(done.verdict) << done.errMsg.toStdString();
        }
        for (const QString &statement : c.change.split(u';', Qt::SkipEmptyParts))
            sql(statement);
        const ConfirmOutcome out = confirm(kCorrectionCode, kCorrectionKeys, c.confirm,
            masterFlag(kCorrectionCode, kCorrectionKeys), c.date);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
            EXPECT_EQ(value(u"SELECT TG025 FROM ACRTG"_s), c.confirm ? u"Y"_s : u"N"_s);
        } else {
            EXPECT_FALSE(out.verdict);
            EXPECT_TRUE(out.errMsg.startsWith(c.message)) << out.errMsg.toStdString();
            EXPECT_EQ(value(u"SELECT TG025 FROM ACRTG"_s), c.confirm ? u"N"_s : u"Y"_s);
        }
    }
}

// A correction whose lines name two deliveries is refused: only one delivery would
// go back while the lines of both were copied, and the stock would go out twice.
TEST_F(DeliveryCorrectionPostingTest, ACorrectionOfTwoDeliveriesIsRefused)
{
    delivery(u"0003"_s);
    correction();
    rows(u"ACRTH"_s, u"TH001,TH002,TH003,TH004,TH005,TH006,TH010,TH011,TH012,TH013,TH017,FLAG"_s,
        { { u"6100"_s, u"0001"_s, u"0002"_s, u"SD01"_s, u"0003"_s, QString(), 90, 4.5, 90, 4.5, u"N"_s,
            1 } });
    const QStringList tables = kCorrectionTables + QStringList { u"INVMC"_s };
    const Snapshot before = snapshot(tables);
    const ConfirmOutcome out = confirm(kCorrectionCode, kCorrectionKeys, true, 0);
    EXPECT_FALSE(out.verdict);
    EXPECT_TRUE(
        out.errMsg.startsWith(u"更正的結帳單含多張銷貨單[SD01-0001,SD01-0003],請逐張更正,不可確認!"_s))
        << out.errMsg.toStdString();
    EXPECT_EQ(diff(before, snapshot(tables), { u"FLAG"_s, u"COMPANY"_s, u"MODIFIER"_s, u"MODI_DATE"_s }),
        QStringList {});
}

// ===== a correction and its way back

TEST_F(DeliveryCorrectionPostingTest, ConfirmAndUnconfirmFollowTheDocuments)
{
    const struct Case {
        const char *name;
        QString sys024;
        QString line; // TH006
        QStringList newLines; // TH003,TH008,TH035,TH036,TH020 of the new delivery
        QString totals; // TG033|TG054 of the new delivery
        QString th023;
    } cases[] = {
        { "every line, whole quantities", u"2"_s, QString(),
            { u"0001|2.5|90|4.5|Y"_s, u"0002|1.25|90|4.5|Y"_s }, u"3|2"_s, u"~"_s },
        { "every line, fractions kept", u"1"_s, QString(),
            { u"0001|2.5|90|4.5|Y"_s, u"0002|1.25|90|4.5|Y"_s }, u"3.75|2"_s, u"~"_s },
        { "one line", u"2"_s, u"0002"_s, { u"0001|1.25|90|4.5|Y"_s }, u"1|1"_s, u"0001"_s },
        { "one line, fractions kept", u"3"_s, u"0002"_s, { u"0001|1.25|90|4.5|Y"_s }, u"1.25|1"_s,
            u"0001"_s },
    };
    const Snapshot fixture = snapshot(kCorrectionTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kCorrectionTables, fixture);
        parameters(c.sys024);
        correction(u"0001"_s, { c.line });
        // Beside kRoundTripMoved (states() shows the links), the invoice's bill record.
        QStringList tables = kCorrectionTables;
        tables.removeAll(u"COPTL"_s);
        const QStringList left = roundTrip(kCorrectionCode, kCorrectionKeys, tables, kRoundTripMoved, [&] {
            // The old bill and delivery void and linked to the new ones, which are confirmed.
            EXPECT_EQ(states(),
                (QStringList { u"V|Y|N|6100|0002"_s, u"V"_s, u"V|Y|SD01|0002"_s,
                    c.line.isEmpty() ? u"V,V"_s : u"N,V"_s, u"Y|Y"_s, u"Y|"_s + c.totals,
                    u"Y|6100|0002"_s }));
            EXPECT_EQ(rowList(u"SELECT TH003,TH008,TH035,TH036,TH020 FROM COPTH WHERE TH002='0002' "
                              u"ORDER BY TH003"_s),
                c.newLines);
            EXPECT_EQ(row(u"SELECT TH021,TH022,TH023 FROM ACRTH"_s), u"SD01|0002|"_s + c.th023);
            EXPECT_EQ(
                row(u"SELECT TB004,TB005,TB006,TB012 FROM ACRTB WHERE TB002='0002'"_s), u"1|SD01|0002|Y"_s);
        });
        // The new documents gone, the old ones confirmed again as they were.
        EXPECT_EQ(left, QStringList {});
        EXPECT_EQ(
            states(), (QStringList { u"Y|N|N||"_s, u"Y"_s, u"Y|N||"_s, u"Y,Y"_s, u"-"_s, u"-"_s, u"N||"_s }));
    }
}

TEST_F(DeliveryCorrectionPostingTest, DocumentsAlreadyUnconfirmedSkipTheirChainedRun)
{
    const struct Case {
        const char *name;
        QStringList undone; // engine, type, number taken back before the correction
    } cases[] = {
        { "the bill", { u"TXNACRI02"_s, u"6100"_s, u"0001"_s } },
        { "the bill and the delivery",
            { u"TXNACRI02"_s, u"6100"_s, u"0001"_s, u"TXNCOPI08"_s, u"SD01"_s, u"0001"_s } },
    };
    const Snapshot fixture = snapshot(kCorrectionTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kCorrectionTables, fixture);
        correction();
        for (qsizetype i = 0; i < c.undone.size(); i += 3) {
            const QStringList keys { c.undone.at(i + 1), c.undone.at(i + 2) };
            ASSERT_TRUE(confirm(c.undone.at(i), keys, false, masterFlag(c.undone.at(i), keys)).verdict);
        }
        // A chained un-confirm of a document already "N" would fail the correction.
        const ConfirmOutcome out = confirm(kCorrectionCode, kCorrectionKeys, true, 0);
        EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
        EXPECT_EQ(states(),
            (QStringList { u"V|Y|N|6100|0002"_s, u"V"_s, u"V|Y|SD01|0002"_s, u"V,V"_s, u"Y|Y"_s, u"Y|3|2"_s,
                u"Y|6100|0002"_s }));
    }
}

// ===== failures

TEST_F(DeliveryCorrectionPostingTest, ANumberThatCannotBeDrawnStopsTheCorrection)
{
    const Snapshot fixture = snapshot(kCorrectionTables + QStringList { u"CMSMQ"_s });
    for (const bool error : { true, false }) {
        SCOPED_TRACE(error ? "ERROR" : "empty");
        restore(kCorrectionTables + QStringList { u"CMSMQ"_s }, fixture);
        correction();
        if (error)
            numberingAnswersError(u"SD01"_s, u"COPTG"_s, u"TG001"_s, u"TG002"_s);
        else
            numberingAnswersEmpty(u"SD01"_s);
        const ConfirmOutcome out = confirm(kCorrectionCode, kCorrectionKeys, true, 0);
        EXPECT_FALSE(out.verdict);
        EXPECT_TRUE(out.errMsg.contains(u"取不到新銷貨單號 SD01"_s)) << out.errMsg.toStdString();
        // Nothing was taken back, nothing written: the correction as it was.
        EXPECT_EQ(value(u"SELECT TG025 FROM ACRTG"_s), u"N"_s);
        EXPECT_EQ(rowList(u"SELECT TG002,TG023 FROM COPTG WHERE TG002<>'ZZZZ' ORDER BY TG002"_s),
            QStringList { u"0001|Y"_s });
        EXPECT_EQ(rowList(u"SELECT TA002,TA025 FROM ACRTA"_s), QStringList { u"0001|Y"_s });
    }
}

TEST_F(DeliveryCorrectionPostingTest, AFailureBeforeTheStatusLeavesWhatARerunCompletes)
{
    const struct Case {
        const char *name;
        QString table, op, when; // the fault
        QString failure; // in the run's text
        QStringList states; // after the failed run
    } cases[] = {
        // The bill was taken back, not voided; the delivery stays where its run stopped.
        { "the chained un-confirm of the old delivery", u"COPTG"_s, u"UPDATE"_s,
            u"NEW.TG023='N' AND NEW.TG002='0001'"_s, u"TXNCOPI08 UNDO SD01-0001"_s,
            { u"N|N|N|~|~"_s, u"N"_s, u"U|N|~|~"_s, u"N,N"_s, u"-"_s, u"-"_s, u"U|~|~"_s } },
        // The copy of the second old line fails: the voids of the first line go with it.
        { "a line of the new delivery", u"COPTH"_s, u"INSERT"_s, u"NEW.TH003='0002'"_s,
            u"COPTH LINE[350] locked"_s,
            { u"N|N|N|~|~"_s, u"N"_s, u"N|N|~|~"_s, u"N,N"_s, u"-"_s, u"-"_s, u"U|~|~"_s } },
    };
    const Snapshot fixture = snapshot(kCorrectionTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kCorrectionTables, fixture);
        correction();
        failWrites(c.table, c.op, c.when, u"locked"_s);
        const ConfirmOutcome out = confirm(kCorrectionCode, kCorrectionKeys, true, 0);
        EXPECT_FALSE(out.verdict);
        EXPECT_TRUE(out.errMsg.contains(c.failure) || out.errLines.contains(c.failure))
            << out.errMsg.toStdString() << out.errLines.toStdString();
        EXPECT_EQ(states(), c.states);
        rawSql(u"DROP TRIGGER KIT_FAULT%1"_s.arg(triggers));
        const ConfirmOutcome rerun
            = confirm(kCorrectionCode, kCorrectionKeys, true, masterFlag(kCorrectionCode, kCorrectionKeys));
        EXPECT_TRUE(rerun.verdict) << rerun.errMsg.toStdString();
        EXPECT_EQ(states(),
            (QStringList { u"V|Y|N|6100|0002"_s, u"V"_s, u"V|Y|SD01|0002"_s, u"V,V"_s, u"Y|Y"_s, u"Y|3|2"_s,
                u"Y|6100|0002"_s }));
    }
}

// The correction engine with one line refused as stale at its first attempt,
// after its work: the line is posted again.
class CorrectionStaleOnce : public TxnACRI06 {
public:
    explicit CorrectionStaleOnce(QString xSeq) : m_seq(std::move(xSeq)) { }
    bool updateOtherTables() override
    {
        const bool done = TxnACRI06::updateOtherTables();
        if (QrySourceD.fieldByName(u"TH003"_s).asString() != m_seq || std::exchange(m_refused, true))
            return done;
        return StaleLine();
    }

private:
    QString m_seq;
    bool m_refused = false;
};

// A line of a correction posted again adds its quantities to the new
// delivery's totals once, and numbers its lines as a clean run does.
TEST_F(DeliveryCorrectionPostingTest, ALinePostedAgainCountsOnceInTheNewDelivery)
{
    const Snapshot fixture = snapshot(kCorrectionTables);
    const QString newDelivery
        = u"SELECT TH003,TH008,TH024,TH039,TH040 FROM COPTH WHERE TH002='0002' ORDER BY TH003"_s;
    const QStringList lines { u"0001"_s, u"0002"_s };
    correction(u"0001"_s, lines);
    ASSERT_TRUE(confirm(kCorrectionCode, kCorrectionKeys, true, 0).verdict);
    const QStringList clean = states();
    const QStringList cleanLines
        = rowList(newDelivery) + rowList(u"SELECT TH003,TH021,TH022,TH023 FROM ACRTH ORDER BY TH003"_s);
    EXPECT_EQ(clean.value(5), u"Y|3|2"_s);
    const TxnEngineCreator previous = TxnEngineCreatorOf(kCorrectionCode);
    const auto restoreEngine = qScopeGuard([&] { SetTxnEngineCreator(kCorrectionCode, previous); });
    for (const QString &seq : lines) {
        SCOPED_TRACE(seq.toStdString());
        restore(kCorrectionTables, fixture);
        correction(u"0001"_s, lines);
        SetTxnEngineCreator(
            kCorrectionCode, [seq] { return std::unique_ptr<TbaseTxnDM>(new CorrectionStaleOnce(seq)); });
        const ConfirmOutcome out = confirm(kCorrectionCode, kCorrectionKeys, true, 0);
        EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
        EXPECT_EQ(states(), clean);
        EXPECT_EQ(
            rowList(newDelivery) + rowList(u"SELECT TH003,TH021,TH022,TH023 FROM ACRTH ORDER BY TH003"_s),
            cleanLines);
    }
}

// A correction failing at its line (the copy of the delivery's second line)
// ends as a clean run whichever way it runs next.
TEST_F(DeliveryCorrectionPostingTest, APartlyPostedCorrectionEndsRight)
{
    correction();
    expectPartlyPostedEndsRight({ .code = kCorrectionCode,
        .keys = kCorrectionKeys,
        .tables = kCorrectionTables,
        .failMiddleLine =
            [this](bool xConfirm) {
                if (xConfirm)
                    failWrites(u"COPTH"_s, u"INSERT"_s, u"NEW.TH003='0002'"_s);
                else
                    failWrites(u"ACRTH"_s, u"UPDATE"_s, u"1"_s);
            },
        .statusSql = u"SELECT TG025 FROM ACRTG"_s });
}

// The correction engine with the line xSeq refused as stale at every attempt.
class CorrectionAlwaysStale : public TxnACRI06 {
public:
    explicit CorrectionAlwaysStale(QString xSeq) : m_seq(std::move(xSeq)) { }
    bool updateOtherTables() override
    {
        const bool done = TxnACRI06::updateOtherTables();
        return QrySourceD.fieldByName(u"TH003"_s).asString() != m_seq ? done : StaleLine();
    }

private:
    QString m_seq;
};

// A correction of two lines whose second fails (for its own reason, or stale
// at every attempt) is left with the old documents void and the first line in
// the new delivery. Once the cause is gone a confirm ends as a clean run does
// (the same new delivery, its lines and totals), also when it posts the line
// again after a stale refusal, and an un-confirm puts the old bill and
// delivery back as they were.
TEST_F(DeliveryCorrectionPostingTest, ACorrectionWhoseSecondLineFailedEndsEitherWay)
{
    const QStringList lines { u"0001"_s, u"0002"_s };
    correction(u"0001"_s, lines);
    const Snapshot start = snapshot(kCorrectionTables);
    ASSERT_TRUE(confirm(kCorrectionCode, kCorrectionKeys, true, 0).verdict);
    const Snapshot clean = snapshot(kCorrectionTables);
    const QStringList cleanStates = states();
    EXPECT_EQ(cleanStates.value(5), u"Y|3|2"_s);
    const QStringList audit { u"FLAG"_s, u"COMPANY"_s, u"MODIFIER"_s, u"MODI_DATE"_s, u"CREATOR"_s,
        u"CREATE_DATE"_s };
    const TxnEngineCreator previous = TxnEngineCreatorOf(kCorrectionCode);
    const auto restoreEngine = qScopeGuard([&] { SetTxnEngineCreator(kCorrectionCode, previous); });
    const struct Next {
        const char *name;
        bool confirm;
        bool staleOnce; // its line refused as stale at its first attempt
    } nexts[] = { { ", then confirmed", true, false },
        { ", then confirmed, its line posted again", true, true }, { ", then un-confirmed", false, false } };
    for (const bool stale : { false, true }) {
        for (const Next &n : nexts) {
            const bool confirmNext = n.confirm;
            SCOPED_TRACE(std::string(stale ? "stale every time" : "its own reason") + n.name);
            restore(kCorrectionTables, start);
            if (stale)
                SetTxnEngineCreator(kCorrectionCode,
                    [] { return std::unique_ptr<TbaseTxnDM>(new CorrectionAlwaysStale(u"0002"_s)); });
            else
                failWrites(u"COPTH"_s, u"INSERT"_s, u"NEW.TH003='0002'"_s);
            const ConfirmOutcome failed = confirm(kCorrectionCode, kCorrectionKeys, true, 0);
            EXPECT_FALSE(failed.verdict);
            EXPECT_EQ(states(),
                (QStringList {
                    u"V|Y|N|~|~"_s, u"V"_s, u"V|Y|SD01|0002"_s, u"V,N"_s, u"-"_s, u"N|0|0"_s, u"U|~|~"_s }));
            EXPECT_EQ(rowList(u"SELECT TH017,TH022,TH023 FROM ACRTH ORDER BY TH003"_s),
                (QStringList { u"Y|0002|0001"_s, u"N|~|~"_s }));
            dropFaults();
            if (n.staleOnce)
                SetTxnEngineCreator(kCorrectionCode,
                    [] { return std::unique_ptr<TbaseTxnDM>(new CorrectionStaleOnce(u"0002"_s)); });
            else
                SetTxnEngineCreator(kCorrectionCode, previous);
            const ConfirmOutcome next = confirm(kCorrectionCode, kCorrectionKeys, confirmNext, 0);
            EXPECT_TRUE(next.verdict) << next.errMsg.toStdString();
            SetTxnEngineCreator(kCorrectionCode, previous);
            EXPECT_EQ(diff(confirmNext ? clean : start, snapshot(kCorrectionTables),
                          confirmNext ? audit : audit + kRoundTripMoved),
                QStringList {});
            if (confirmNext) {
                EXPECT_EQ(states(), cleanStates);
            }
        }
    }
}

// A confirmed correction of two lines whose un-confirm stops after its first
// line (the second fails for its own reason or is stale at every attempt, or
// the process is killed): the first line took the new bill and delivery away,
// and with them the copy of the second line. Once the cause is gone a confirm
// ends as a clean confirm does, the second line copied again, and an
// un-confirm as a clean un-confirm does; also after a confirm that failed
// at its first line in between (that run stops at the line that carries the
// new delivery's preparation).
TEST_F(DeliveryCorrectionPostingTest, AnUnconfirmStoppedAfterItsFirstLineEndsEitherWay)
{
    correction(u"0001"_s, { u"0001"_s, u"0002"_s });
    ASSERT_TRUE(confirm(kCorrectionCode, kCorrectionKeys, true, 0).verdict);
    const Snapshot confirmed = snapshot(kCorrectionTables);
    ASSERT_TRUE(confirm(kCorrectionCode, kCorrectionKeys, false, 0).verdict);
    const Snapshot unconfirmed = snapshot(kCorrectionTables);
    restore(kCorrectionTables, confirmed);
    const QStringList audit { u"FLAG"_s, u"COMPANY"_s, u"MODIFIER"_s, u"MODI_DATE"_s, u"CREATOR"_s,
        u"CREATE_DATE"_s };
    const TxnEngineCreator previous = TxnEngineCreatorOf(kCorrectionCode);
    const auto restoreEngine = qScopeGuard([&] { SetTxnEngineCreator(kCorrectionCode, previous); });
    const std::string_view failedConfirm = "its own reason, then a confirm failed at its first line";
    const std::string_view stops[] = { "its own reason", "stale every time", "killed", failedConfirm };
    for (const std::string_view stop : stops) {
        for (const bool confirmNext : { true, false }) {
            SCOPED_TRACE(std::string(stop) + (confirmNext ? ", then confirmed" : ", then un-confirmed"));
            restore(kCorrectionTables, confirmed);
            if (stop == "killed") {
                const std::unique_ptr<QProcess> child
                    = startChild(u"DeliveryCorrectionChild.DISABLED_UnconfirmsUntilKilled"_s);
                ASSERT_TRUE(waitForFile(childFolder() + u"stopped"_s, 60000));
                child->kill();
                ASSERT_TRUE(child->waitForFinished(60000));
                QFile::remove(childFolder() + u"stopped"_s);
            } else {
                if (stop == "stale every time")
                    SetTxnEngineCreator(kCorrectionCode,
                        [] { return std::unique_ptr<TbaseTxnDM>(new CorrectionAlwaysStale(u"0002"_s)); });
                else
                    failWrites(u"ACRTH"_s, u"UPDATE"_s, u"NEW.TH003='0002' AND NEW.TH017='N'"_s);
                EXPECT_FALSE(confirm(kCorrectionCode, kCorrectionKeys, false, 0).verdict);
                dropFaults();
                SetTxnEngineCreator(kCorrectionCode, previous);
            }
            // The old bill and delivery still void, the new ones gone.
            EXPECT_EQ(states(),
                (QStringList { u"V|Y|N|6100|0002"_s, u"V"_s, u"V|Y|SD01|0002"_s, u"V,V"_s, u"-"_s, u"-"_s,
                    u"U|6100|0002"_s }));
            EXPECT_EQ(rowList(u"SELECT TH017 FROM ACRTH ORDER BY TH003"_s), (QStringList { u"N"_s, u"Y"_s }));
            if (stop == failedConfirm) {
                failWrites(u"COPTH"_s, u"INSERT"_s, u"NEW.TH003='0001'"_s);
                const ConfirmOutcome failed = confirm(kCorrectionCode, kCorrectionKeys, true, 0);
                EXPECT_FALSE(failed.verdict);
                // The line that carries the new delivery's preparation failed: the run stops there.
                EXPECT_TRUE(failed.errMsg.contains(u"第 0002 行失敗: 單身處理前檢查未通過"_s))
                    << failed.errMsg.toStdString();
                dropFaults();
                EXPECT_EQ(rowList(u"SELECT TH017,TH022 FROM ACRTH ORDER BY TH003"_s),
                    (QStringList { u"N|"_s, u"N|"_s }));
                EXPECT_EQ(states().value(2), u"V|Y|SD01|0002"_s);
            }
            const ConfirmOutcome next = confirm(kCorrectionCode, kCorrectionKeys, confirmNext, 0);
            EXPECT_TRUE(next.verdict) << next.errMsg.toStdString();
            EXPECT_EQ(diff(confirmNext ? confirmed : unconfirmed, snapshot(kCorrectionTables), audit),
                QStringList {});
        }
    }
}

// The child of the test above: an un-confirm of the correction killed once
// its first line committed.
TEST(DeliveryCorrectionChild, DISABLED_UnconfirmsUntilKilled)
{
    PostingChild child;
    SetTxnEngineCreator(kCorrectionCode,
        [&] { return std::unique_ptr<TbaseTxnDM>(new StopsAfterLines<TxnACRI06>(child.folder, 1)); });
    child.call(PostingKit::option(kCorrectionCode, kCorrectionKeys, false, 0, kToday));
    ADD_FAILURE() << "the run was not stopped";
}

TEST_F(DeliveryCorrectionPostingTest, EachCorrectionOfABatchNumbersAndTotalsItsOwnDelivery)
{
    delivery(u"0002"_s);
    correction(u"0001"_s);
    correction(u"0002"_s, { u"0001"_s });
    const ConfirmOutcome out = confirmBatch(
        kCorrectionCode, true, u"6100"_s, range(u"0001"_s, u"0002"_s), range(u"20240101"_s, u"20241231"_s));
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    EXPECT_EQ(rowList(u"SELECT TG001,TG002,TG025 FROM ACRTG ORDER BY TG002"_s),
        (QStringList { u"6100|0001|Y"_s, u"6100|0002|Y"_s }));
    EXPECT_EQ(rowList(u"SELECT TH002,TH021,TH022,TH023 FROM ACRTH ORDER BY TH002"_s),
        (QStringList { u"0001|SD01|0003|~"_s, u"0002|SD01|0004|0001"_s }));
    EXPECT_EQ(
        rowList(u"SELECT TH002,TH003,TH008 FROM COPTH WHERE TH002 IN ('0003','0004') ORDER BY TH002,TH003"_s),
        (QStringList { u"0003|0001|2.5"_s, u"0003|0002|1.25"_s, u"0004|0001|2.5"_s }));
    EXPECT_EQ(
        rowList(u"SELECT TG002,TG033,TG054,TG023 FROM COPTG WHERE TG002 IN ('0003','0004') ORDER BY TG002"_s),
        (QStringList { u"0003|3|2|Y"_s, u"0004|2|1|Y"_s }));
}

TEST_F(DeliveryCorrectionPostingTest, AFailedConfirmOfTheNewDeliveryFailsTheRun)
{
    correction();
    failWrites(u"COPTG"_s, u"UPDATE"_s, u"NEW.TG023='Y' AND NEW.TG002='0002'"_s, u"new delivery locked"_s);
    const ConfirmOutcome out = confirm(kCorrectionCode, kCorrectionKeys, true, 0);
    EXPECT_FALSE(out.verdict);
    EXPECT_TRUE(out.errMsg.contains(u"新銷貨單確認"_s)) << out.errMsg.toStdString();
    EXPECT_TRUE(out.errMsg.contains(u"失敗  1筆"_s)) << out.errMsg.toStdString();
    // The correction keeps its status; the new delivery waits in process, its
    // bill to be written with its status.
    EXPECT_EQ(value(u"SELECT TG025 FROM ACRTG"_s), u"Y"_s);
    EXPECT_EQ(row(u"SELECT TG023,TG033 FROM COPTG WHERE TG002='0002'"_s), u"U|3"_s);
    EXPECT_EQ(rowList(u"SELECT TA002,TA025 FROM ACRTA"_s), QStringList { u"0001|V"_s });
}

// ===== the A0301 receive job against the engines

class RejectedInvoiceTest : public DeliveryCorrectionPostingTest {
protected:
    QStringList erpTables() const override
    {
        return DeliveryCorrectionPostingTest::erpTables()
            + QStringList { u"TAXMA"_s, u"TAXWC"_s, u"TAXWD"_s };
    }
};

TEST_F(RejectedInvoiceTest, ARejectionTakesTheBillAndTheSlipBack)
{
    ScopedPostingHost host(dm.get());
    // The slip and its bill uploaded under the invoice of seller 12345675 to buyer 22099131.
    const QString invoice = value(u"SELECT TG014 FROM COPTG"_s);
    ASSERT_FALSE(invoice.isEmpty());
    sql(u"UPDATE COPTG SET TG015='22099131',TG021='20240305',TG259='Y',TG263='N',TG268='',TG269='',TG270=''"_s);
    sql(u"UPDATE ACRTA SET TA007='22099131',TA015='"_s + invoice
        + u"',TA016='20240305',TA259='Y',TA263='N',TA268='',TA269='',TA270=''"_s);
    rows(u"TAXMA"_s, u"MA001,MA003"_s, { { u"T1"_s, u"12345675"_s } });
    const QString recv = dataFolder + u"/recv"_s, done = dataFolder + u"/done"_s;
    QDir().mkpath(recv);
    QDir().mkpath(done);
    QFile file(recv + u"/1.XML"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((u"<RejectInvoice xmlns=\"urn:GEINV:eInvoiceMessage:A0301:3.1\"><RejectInvoiceNumber>"_s
        + invoice
        + u"</RejectInvoiceNumber><InvoiceDate>20240305</InvoiceDate><BuyerId>22099131</BuyerId>"
          "<SellerId>12345675</SellerId><RejectDate>20240307</RejectDate><RejectTime>15:00:00</RejectTime>"
          "<RejectReason>數量錯誤</RejectReason></RejectInvoice>"_s)
                   .toUtf8());
    file.close();

    TAXPB86Job job(dm.get());
    ASSERT_TRUE(job.Prepare(false));
    job.Options = JobOptions::parse(u"chkUPDATE=Y||edPathXML="_s + recv + u"||edSucessPath="_s + done);
    job.Execute();

    const QStringList result = job.ResultLines();
    EXPECT_TRUE(result.contains(u"結帳單取消確認成功6100-0001"_s)) << result.join(u'\n').toStdString();
    EXPECT_TRUE(result.contains(u"銷貨單取消確認成功SD01-0001"_s)) << result.join(u'\n').toStdString();
    EXPECT_EQ(job.FCommits, 1);
    // Both documents back to "N", their links and the stock as before the slip.
    EXPECT_EQ(row(u"SELECT TA025,TA263,TA268,TA270 FROM ACRTA"_s), u"N|Y|20240307|數量錯誤"_s);
    EXPECT_EQ(row(u"SELECT TG023,TG263,TG268,TG269,TG270 FROM COPTG"_s), u"N|Y|20240307|15:00:00|數量錯誤"_s);
    EXPECT_EQ(rowList(u"SELECT TH020,TH026,TH027,TH028 FROM COPTH ORDER BY TH003"_s),
        (QStringList { u"N|N||"_s, u"N|N||"_s }));
    EXPECT_EQ(row(u"SELECT MC007,MC014 FROM INVMC"_s), u"30|10"_s);
    EXPECT_EQ(rowList(u"SELECT WD001,WD002,WD017,WD018,WD090 FROM TAXWD"_s),
        QStringList { invoice + u"|A0301|SD01|0001|2"_s });
    EXPECT_EQ(
        rowList(u"SELECT WC001,WC045,WC068 FROM TAXWC"_s), QStringList { invoice + u"|20240307|數量錯誤"_s });
}

} // namespace
} // namespace qntest
