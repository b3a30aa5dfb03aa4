// Delivery corrections confirmed and un-confirmed through the factory as
// "TXNACRI06" over a delivery and its closing bill that "TXNCOPI08" posted: the
// checks, the replacing delivery and bill and their links, the way back, and
// the failures that must leave a correction that a rerun completes.
#include "posting/engines/TxnACRI02.h"
#include "posting/engines/TxnACRI06.h"
#include "posting/engines/TxnCOPI08.h"
#include "posting/kit/PostingKit.h"

#include <iostream>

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
            { { u"PLAIN"_s, u"W1"_s, 30, 360, u"20240101"_s, u"20240101"_s, 0, 1 } });
        rows(u"COPMA"_s, u"MA001,MA002,MA022,MA032,MA089,MA093,FLAG"_s,
            { { u"C001"_s, u"甲客戶"_s, u"20240101"_s, u"N"_s, u"3"_s, 0, 1 } });
        rows(u"TAXMB"_s, u"MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008,FLAG"_s,
            { { u"T1"_s, u"202401"_s, u"202412"_s, u"2"_s, 1, u"AB00000001"_s, u"AB00000050"_s,
                u"AB00000007"_s, 5 } });
        // The delivery SD01-0001 of two lines, confirmed with its bill 6100-0001.
        rows(u"COPTG"_s,
            u"TG001,TG002,TG003,TG004,TG011,TG012,TG013,TG014,TG016,TG017,TG023,TG025,TG034,TG036,TG037,"
            u"TG042,TG044,TG045,TG046,TG056,TG059,TG067,FLAG"_s,
            { { u"SD01"_s, u"0001"_s, u"20240305"_s, u"C001"_s, u"NTD"_s, 1, 300, QString(), u"2"_s, u"2"_s,
                u"N"_s, 15, u"N"_s, u"N"_s, u"N"_s, u"20240305"_s, 0.05, 300, 15, u"N"_s, u"N"_s, QString(),
                1 } });
        rows(u"COPTH"_s,
            u"TH001,TH002,TH003,TH004,TH005,TH006,TH007,TH008,TH009,TH012,TH013,TH017,TH019,TH020,TH024,"
            u"TH026,TH031,TH039,TH040,FLAG"_s,
            { { u"SD01"_s, u"0001"_s, u"0001"_s, u"PLAIN"_s, u"名稱"_s, u"規格"_s, u"W1"_s, 2.5, u"PCS"_s,
                  40, 100, QString(), QString(), u"N"_s, 0, u"N"_s, u"2"_s, 1.5, 0, 1 },
                { u"SD01"_s, u"0001"_s, u"0002"_s, u"PLAIN"_s, u"名稱"_s, u"規格"_s, u"W1"_s, 1.25,
                    u"PCS"_s, 160, 200, QString(), QString(), u"N"_s, 0, u"N"_s, u"2"_s, 1.75, 0, 1 } });
        const ConfirmOutcome posted = confirm(u"TXNCOPI08"_s, { u"SD01"_s, u"0001"_s }, true, 0);
        ASSERT_TRUE(posted.verdict) << posted.errMsg.toStdString();
        ASSERT_EQ(row(u"SELECT TA001,TA002,TA025 FROM ACRTA"_s), u"6100|0001|Y"_s);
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
        rows(u"ACRTG"_s, u"TG001,TG002,TG003,TG004,TG006,TG007,TG008,TG009,TG013,TG016,TG017,TG020,TG025,FLAG"_s,
            { { u"6100"_s, xCode, u"20240305"_s, u"20240305"_s, 280, 14, 280, 14, u"2"_s, u"AB00000020"_s,
                u"20240305"_s, u"202403"_s, xStatus, 1 } });
        QList<QVariantList> values;
        int seq = 0;
        for (const QString &l : xLines)
            values << QVariantList { u"6100"_s, xCode, QString::asprintf("%04d", ++seq), u"SD01"_s, xCode,
                l, 90, 4.5, 90, 4.5, xStatus, 1 };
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

    const QStringList kCorrectionTables { u"ACRTA"_s, u"ACRTB"_s, u"ACRTG"_s, u"ACRTH"_s, u"COPTG"_s, u"COPTH"_s,
        u"COPTD"_s, u"COPTL"_s, u"INVMB"_s, u"INVMC"_s, u"INVLA"_s, u"TAXMB"_s, u"COPMA"_s };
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
        const ConfirmOutcome out = confirm(kCorrectionCode, kCorrectionKeys, c.confirm, masterFlag(kCorrectionCode, kCorrectionKeys), c.date);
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

} // namespace
} // namespace qntest
namespace qntest {
TEST_F(DeliveryCorrectionPostingTest, Debug)
{
    correction();
    TxnACRI06 engine;
    engine.setOption(option(kCorrectionCode, kCorrectionKeys, true, 0, kToday, u"Y"_s));
    bool result = false;
    engine.DoIt(result);
    for (const auto &r : dm->SysConnection.select(u"SELECT PROGID,MESSAGE FROM SYSMSG"_s).rows)
        std::cout << r.value(0).toString().toStdString() << ": " << r.value(1).toString().toStdString() << std::endl;
    std::cout << engine.QrErrorDescript().toStdString() << std::endl;
    for (const QString &s : states())
        std::cout << s.toStdString() << std::endl;
    dm->SysConnection.execute(u"DELETE FROM SYSMSG"_s);
    TxnACRI06 undo;
    undo.setOption(option(kCorrectionCode, kCorrectionKeys, false, masterFlag(kCorrectionCode, kCorrectionKeys), kToday, u"Y"_s));
    undo.DoIt(result);
    for (const auto &r : dm->SysConnection.select(u"SELECT PROGID,MESSAGE FROM SYSMSG"_s).rows)
        std::cout << r.value(0).toString().toStdString() << ": " << r.value(1).toString().toStdString() << std::endl;
    std::cout << undo.QrErrorDescript().toStdString() << std::endl;
    for (const QString &s : states())
        std::cout << s.toStdString() << std::endl;
}
}
