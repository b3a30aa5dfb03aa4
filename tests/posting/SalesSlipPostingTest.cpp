// Sales slips confirmed and un-confirmed through the factory as "TXNCOPI08":
// the checks that refuse a slip, single and in batch; a slip of every kind of
// line posted and taken back; a line that fails, in its updaters or in its
// preparation; the invoice number step and the closing bill.
#include "SalesSlipKit.h"
#include "posting/engines/TxnCOPI08.h"
#include "posting/framework/ConfirmM.h"
#include "posting/framework/LineUpdaterSupport.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

const QString kSalesSlipCode = u"TXNCOPI08"_s;
const int kTwiceAtOnceTries = 20;
const int kDifferentSlips = 60;

class SalesSlipPostingTest : public SalesSlipKit {
protected:
    // A line: slip, line, item, warehouse, delivered and free quantity, unit, lot, price.
    struct Line {
        QString seq, item, warehouse;
        double delivered, free;
        QString unit, lot;
        double price;
        QString orderLine, th031, lending, code; // order line TD003, lending line TG003, customer item code
        double packages = 0;
    };

    void lines(const QString &xCode, const QString &xStatus, const QList<Line> &xLines)
    {
        QList<QVariantList> values;
        for (const Line &l : xLines)
            values << QVariantList { u"SD01"_s, xCode, l.seq, l.item, u"名稱"_s, u"規格"_s, l.warehouse,
                l.delivered, l.unit, l.price, l.price * l.delivered,
                l.orderLine.isEmpty() ? QString() : u"SO01"_s, l.orderLine.isEmpty() ? QString() : u"O1"_s,
                l.orderLine, l.lot, l.code, xStatus, l.free, u"N"_s, l.th031,
                l.lending.isEmpty() ? QString() : u"IL01"_s, l.lending.isEmpty() ? QString() : u"L1"_s,
                l.lending, l.packages, 0, 1 };
        rows(u"COPTH"_s,
            u"TH001,TH002,TH003,TH004,TH005,TH006,TH007,TH008,TH009,TH012,TH013,TH014,TH015,TH016,TH017,"
            u"TH019,"
            u"TH020,TH024,TH026,TH031,TH032,TH033,TH034,TH039,TH040,FLAG"_s,
            values);
    }

    // The slip 0001: a lot line on an order line with its free quantity, a
    // plain line in boxes on an order line and a lending line, a non-stock line
    // and a line of a warehouse without cost.
    void fullSlip(const QString &xStatus)
    {
        slip(u"0001"_s, xStatus);
        lines(u"0001"_s, xStatus,
            { { u"0001"_s, u"LOT"_s, u"W1"_s, 2.25, 0.5, u"PCS"_s, u"L1"_s, 10.25, u"0001"_s, u"1"_s,
                  QString(), QString() },
                { u"0002"_s, u"PLAIN"_s, u"W1"_s, 1.5, 0, u"BOX"_s, QString(), 100.5, u"0002"_s, u"2"_s,
                    u"0001"_s, u"CP-1"_s },
                { u"0003"_s, u"NS"_s, u"W1"_s, 3, 0, u"PCS"_s, QString(), 7.5, QString(), u"2"_s, QString(),
                    QString() },
                { u"0004"_s, u"PLAIN"_s, u"W2"_s, 2, 0, u"PCS"_s, QString(), 8.75, QString(), u"2"_s,
                    QString(), QString() } });
    }

    // The slip 0000 of a batch: one non-stock line, always posted.
    void otherSlip(const QString &xStatus)
    {
        slip(u"0000"_s, xStatus);
        lines(u"0000"_s, xStatus,
            { { u"0001"_s, u"NS"_s, u"W1"_s, 1, 0, u"PCS"_s, QString(), 1, QString(), u"2"_s, QString(),
                QString() } });
    }

    void sql(const QString &xSql) { dm->ADOConnection1.execute(xSql); }

    // The slip 0001 takes 0.1 and 0.2 pieces of PLAIN from W2, which holds xStock.
    void exactStock(double xStock)
    {
        sql(u"UPDATE COPTH SET TH008=0.1 WHERE TH002='0001' AND TH003='0004'"_s);
        lines(u"0001"_s, value(u"SELECT TH020 FROM COPTH WHERE TH002='0001' AND TH003='0004'"_s),
            { { u"0005"_s, u"PLAIN"_s, u"W2"_s, 0.2, 0, u"PCS"_s, QString(), 8.75, QString(), u"2"_s,
                QString(), QString() } });
        sql(u"UPDATE INVMC SET MC007="_s + QString::number(xStock)
            + u" WHERE MC001='PLAIN' AND MC002='W2'"_s);
    }

    const QStringList kAllTables { u"COPTG"_s, u"COPTH"_s, u"COPTD"_s, u"COPMA"_s, u"COPMB"_s, u"COPMC"_s,
        u"COPMG"_s, u"COPMH"_s, u"COPTL"_s, u"COPTJ"_s, u"COPTO"_s, u"TAXMB"_s, u"INVMB"_s, u"INVMC"_s,
        u"INVLA"_s, u"INVME"_s, u"INVMF"_s, u"INVTG"_s, u"ACRTA"_s, u"ACRTB"_s, u"TISTA"_s, u"CMSMQ"_s };
};

// ===== refusals

TEST_F(SalesSlipPostingTest, ChecksRefuseASlipSingleAndInBatch)
{
    struct Case {
        const char *name;
        bool confirm;
        std::function<void()> arrange; // on the slip 0001 (confirmed for an un-confirm)
        QString message; // empty: passes
        QString date = u"20240305"_s;
        bool batchOnly = false;
        bool everySlip = false; // the batch's other slip is refused too
        QMap<QString, QString> cmsma = {};
    };
    ScopedCounters credit;
    const QString stockText = u"庫存量不足[品號-庫別]:[%1]! 批號庫存量不足[品號-庫別-批號]:[%2]!"_s;
    const QList<Case> cases {
        { "confirm date on Sys013", true, [] {}, u"銷貨日期需大於等於庫存現行年月及大於帳務凍結日期!"_s,
            u"20240305"_s, false, true, { { u"MA013"_s, u"20240305"_s } } },
        { "un-confirm date before Sys011", false, [] {},
            u"銷貨日期需大於等於庫存現行年月及大於帳務凍結日期!"_s, u"20240229"_s, false, true,
            { { u"MA013"_s, u"20240101"_s } } },
        { "the first day of Sys011", true, [] {}, QString(), u"20240301"_s },
        { "the stock of boxes just enough", true,
            [&] { sql(u"UPDATE INVMC SET MC007=18 WHERE MC001='PLAIN' AND MC002='W1'"_s); }, QString() },
        { "one piece short", true,
            [&] { sql(u"UPDATE INVMC SET MC007=17 WHERE MC001='PLAIN' AND MC002='W1'"_s); },
            stockText.arg(u"[PLAIN/W1]"_s, QString()) },
        { "one piece short in an unknown mode", true,
            [&] { sql(u"UPDATE INVMC SET MC007=17 WHERE MC001='PLAIN' AND MC002='W1'"_s); },
            stockText.arg(u"[PLAIN/W1]"_s, QString()), u"20240305"_s, false, false,
            { { u"MA024"_s, u"9"_s } } },
        // Two lines of 0.1 and 0.2 take exactly the 0.3 on hand; 0.000001 more is short.
        { "0.1 + 0.2 of exactly 0.3 on hand", true, [&] { exactStock(0.3); }, QString() },
        { "0.1 + 0.2 of 0.299999 on hand", true, [&] { exactStock(0.299999); },
            stockText.arg(u"[PLAIN/W2]"_s, QString()) },
        { "0.1 + 0.2 of exactly 0.3 on hand, mode 2", true, [&] { exactStock(0.3); }, QString(),
            u"20240305"_s, false, false, { { u"MA024"_s, u"2"_s } } },
        { "0.1 + 0.2 of 0.299999 on hand, mode 2", true, [&] { exactStock(0.299999); },
            stockText.arg(u"[PLAIN/W2]"_s, QString()), u"20240305"_s, false, false,
            { { u"MA024"_s, u"2"_s } } },
        { "a warehouse that is not checked", true,
            [&] { sql(u"UPDATE COPTH SET TH007='WX' WHERE TH003='0002'"_s); }, QString() },
        { "a warehouse without its row", true,
            [&] { sql(u"UPDATE COPTH SET TH007='W9' WHERE TH003='0002'"_s); }, QString() },
        { "packages short, mode 3", true, [&] { sql(u"UPDATE COPTH SET TH039=2 WHERE TH003='0002'"_s); },
            u"庫存量不足[品號-庫別]:[]! 批號庫存量不足[品號-庫別-批號]:[]! "
            u"庫存包裝量不足[品號-庫別]:[[PLAIN/W1]]! "
            u"批號包裝量不足[品號-庫別-批號]:[]!"_s,
            u"20240305"_s, false, false, { { u"MA024"_s, u"3"_s } } },
        { "mode 3 without shortages", true, [] {}, QString(), u"20240305"_s, false, false,
            { { u"MA024"_s, u"3"_s } } },
        { "mode 2 without shortages", true, [] {}, QString(), u"20240305"_s, false, false,
            { { u"MA024"_s, u"2"_s } } },
        { "mode 2: short", true,
            [&] { sql(u"UPDATE INVMC SET MC007=1 WHERE MC001='PLAIN' AND MC002='W1'"_s); },
            stockText.arg(u"[PLAIN/W1]"_s, QString()), u"20240305"_s, false, false,
            { { u"MA024"_s, u"2"_s } } },
        { "mode 2: lot short", true, [&] { sql(u"UPDATE INVMF SET MF010=2"_s); },
            stockText.arg(QString(), u"[LOT/W1/L1]"_s), u"20240305"_s, false, false,
            { { u"MA024"_s, u"2"_s } } },
        { "packages short, mode 1", true, [&] { sql(u"UPDATE COPTH SET TH039=2 WHERE TH003='0002'"_s); },
            QString() },
        { "lot demand 5.0000004 on 5", true,
            [&] {
                sql(u"UPDATE COPTH SET TH008=4.5000004 WHERE TH003='0001'"_s);
                sql(u"UPDATE INVMF SET MF010=5"_s);
            },
            QString() },
        { "lot stock 4.9999", true,
            [&] {
                sql(u"UPDATE COPTH SET TH008=4.5 WHERE TH003='0001'"_s);
                sql(u"UPDATE INVMF SET MF010=4.9999"_s);
            },
            stockText.arg(QString(), u"[LOT/W1/L1]"_s) },
        { "credit Y over the balance", true,
            [&] {
                sql(u"UPDATE COPMA SET MA032='Y'"_s);
                sql(u"UPDATE COPMH SET MH006=10.5"_s);
            },
            u"已超過信用額度,不可確認: 100.5 > 100"_s, u"20240305"_s, false, true },
        { "credit Y equal to the balance", true,
            [&] {
                sql(u"UPDATE COPMA SET MA032='Y'"_s);
                sql(u"UPDATE COPMH SET MH006=10"_s);
            },
            QString() },
        { "credit Y without MH002 3", true,
            [&] {
                sql(u"UPDATE COPMA SET MA032='Y'"_s);
                sql(u"UPDATE COPMH SET MH002='2',MH006=10.5"_s);
            },
            QString() },
        { "credit counter fails", true,
            [&] {
                sql(u"UPDATE COPMA SET MA032='Y'"_s);
                sql(u"UPDATE COPMH SET MH006=10.5"_s);
                credit.raise(u"CreditCtrl"_s);
            },
            QString() },
        { "credit y over the balance", true, [&] { sql(u"UPDATE COPMA SET MA032='y',MA093=10.25"_s); },
            u"已超過信用額度,不可確認: 100.25 > 100"_s, u"20240305"_s, false, true },
        { "credit y without MA089 3", true,
            [&] { sql(u"UPDATE COPMA SET MA032='y',MA089='2',MA093=10.25"_s); }, QString() },
        { "invoice limit equal", true, [&] { sql(u"UPDATE CMSMQ SET MQ036='Y' WHERE MQ001='6100'"_s); },
            QString(), u"20240305"_s, false, false, { { u"MA026"_s, u"2"_s } } },
        { "invoice limit 0.01 over", true,
            [&] {
                sql(u"UPDATE CMSMQ SET MQ036='Y' WHERE MQ001='6100'"_s);
                sql(u"UPDATE COPTG SET TG046=15.01 WHERE TG002='0001'"_s);
            },
            u"單頭本幣銷貨金額+本幣銷貨稅額不能大於結帳單別的發票限定金額"_s, u"20240305"_s, false, false,
            { { u"MA026"_s, u"2"_s } } },
        { "a used invoice number", true,
            [&] {
                sql(u"UPDATE COPTG SET TG014='AB00000003' WHERE TG002='0001'"_s);
                rows(u"ACRTA"_s, u"TA001,TA002,TA015,TA019,TA025"_s,
                    { { u"6100"_s, u"B1"_s, u"AB00000003"_s, u"Y"_s, u"V"_s } });
            },
            u"此發票號碼屬於其他銷貨單,且該銷貨單不在本結帳單內!"_s },
        { "a used invoice number at QELSO", true,
            [&] {
                Glb->CustomID = u"QELSO"_s;
                sql(u"UPDATE COPTG SET TG014='AB00000003' WHERE TG002='0001'"_s);
                rows(u"ACRTA"_s, u"TA001,TA002,TA015,TA019,TA025"_s,
                    { { u"6100"_s, u"B1"_s, u"AB00000003"_s, u"N"_s, u"Y"_s } });
            },
            QString() },
        { "a lot to fill in", true,
            [&] { sql(u"UPDATE COPTH SET TH017='********************' WHERE TH003='0003'"_s); },
            u"單身仍有批號未輸入!"_s },
        { "a sales return", false,
            [&] {
                rows(u"COPTJ"_s, u"TJ001,TJ002,TJ003,TJ015,TJ016,TJ021"_s,
                    { { u"SR01"_s, u"R1"_s, u"0002"_s, u"SD01"_s, u"0001"_s, u"N"_s },
                        { u"SR01"_s, u"R0"_s, u"0001"_s, u"SD01"_s, u"0001"_s, u"V"_s } });
            },
            u"此單據已有銷退單 :[ SR01-R1-0002 ]! 不可取消確認 !"_s },
        { "an invoice worksheet", false,
            [&] {
                sql(u"UPDATE COPTG SET TG034='Y' WHERE TG002='0001'"_s);
                rows(u"TISTA"_s, u"TA001"_s, { { u"SD01-0001"_s } });
            },
            u"此結帳單已轉出,不可取消確認!"_s, u"20240305"_s, true, false, { { u"MA026"_s, u"2"_s } } },
        { "journal entries", false, [&] { sql(u"UPDATE COPTG SET TG037='Y' WHERE TG002='0001'"_s); },
            u"已有分錄,不可取消確認!"_s, u"20240305"_s, true },
        { "a bill line", false,
            [&] {
                rows(u"ACRTA"_s, u"TA001,TA002,TA025"_s, { { u"6100"_s, u"B1"_s, u"Y"_s } });
                rows(u"ACRTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006"_s,
                    { { u"6100"_s, u"B1"_s, u"0002"_s, u"1"_s, u"SD01"_s, u"0001"_s } });
            },
            u"此來源單據已在結帳單 6100-B1-0002 中結帳!"_s, u"20240305"_s, true },
        { "an agent", false, [&] { sql(u"UPDATE COPTG SET TG067=' A1 ' WHERE TG002='0001'"_s); },
            u"代送商不為空白不可取消確認或取消作廢!"_s, u"20240305"_s, true },
        { "transferred", false, [&] { sql(u"UPDATE COPTG SET TG059='Y' WHERE TG002='0001'"_s); },
            u"結帳單已拋轉,不可取消確認!"_s, u"20240305"_s, true },
        // Only "N" says not transferred: an empty mark refuses too.
        { "transferred: an empty mark", false,
            [&] { sql(u"UPDATE COPTG SET TG059='' WHERE TG002='0001'"_s); }, u"結帳單已拋轉,不可取消確認!"_s,
            u"20240305"_s, true },
        { "an agent and an invoice change", false,
            [&] { sql(u"UPDATE COPTG SET TG067='A1',TG056='Y' WHERE TG002='0001'"_s); },
            u"結帳單已更換發票,不可取消確認!"_s, u"20240305"_s, true },
        { "an agent, an invoice change and a dispatch slip", false,
            [&] {
                sql(u"UPDATE COPTG SET TG067='A1',TG056='Y' WHERE TG002='0001'"_s);
                rows(u"COPTO"_s, u"TO001,TO002,TO005,TO006,TO017"_s,
                    { { u"DS01"_s, u"T1"_s, u"SD01"_s, u"0001"_s, u"N"_s } });
            },
            u"此單據已有派車單:DS01-T1 不可取消確認!"_s },
        { "a void dispatch slip", false,
            [&] {
                rows(u"COPTO"_s, u"TO001,TO002,TO005,TO006,TO017"_s,
                    { { u"DS01"_s, u"T1"_s, u"SD01"_s, u"0001"_s, u"V"_s } });
            },
            QString() },
    };
    const Snapshot fixture = snapshot(kAllTables);
    for (const Case &c : cases) {
        for (const bool batch : { false, true }) {
            SCOPED_TRACE(std::string(c.name) + (batch ? " (batch)" : " (single)"));
            restore(kAllTables, fixture);
            Glb->CustomID.clear();
            credit.answer(u"CreditCtrl"_s, QVariantList { 0, 0, 0, 0, 0, 0, 0, 100, 90 });
            setCMSMA(parameters(c.cmsma));
            const QString status = c.confirm ? u"N"_s : u"Y"_s;
            fullSlip(status);
            otherSlip(status);
            c.arrange();
            const Snapshot before = snapshot({ u"COPTG"_s, u"INVMB"_s, u"INVMC"_s });
            const ConfirmOutcome out = batch
                ? call(batchOption(kSalesSlipCode, c.confirm, u"SD01"_s, range(u"0000"_s, u"0001"_s),
                    QVariant(), QVariant(), c.date))
                : call(option(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, c.confirm, 0, c.date));
            const bool refused = !c.message.isEmpty() && (batch || !c.batchOnly);
            const QString slipStatus = value(u"SELECT TG023 FROM COPTG WHERE TG002='0001'"_s);
            if (refused) {
                EXPECT_EQ(slipStatus, status);
                EXPECT_EQ(out.verdict, batch && !c.everySlip) << out.errMsg.toStdString();
                if (batch) {
                    EXPECT_TRUE(out.errMsg.endsWith(u"錯誤單號:SD01-0001\r"_s)) << out.errMsg.toStdString();
                    // A batch of the slip alone reports its refusal.
                    const ConfirmOutcome alone = call(batchOption(kSalesSlipCode, c.confirm, u"SD01"_s,
                        range(u"0001"_s, u"0001"_s), QVariant(), QVariant(), c.date));
                    EXPECT_FALSE(alone.verdict);
                    EXPECT_TRUE(alone.errMsg.startsWith(c.message + u'\r')) << alone.errMsg.toStdString();
                } else
                    EXPECT_TRUE(out.errMsg.startsWith(c.message + u'\r')) << out.errMsg.toStdString();
                EXPECT_EQ(diff(before, snapshot({ u"COPTG"_s, u"INVMB"_s, u"INVMC"_s })).filter(u"0001"_s),
                    QStringList {});
            } else {
                EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
                EXPECT_EQ(slipStatus, c.confirm ? u"Y"_s : u"N"_s);
            }
        }
    }
    Glb->CustomID.clear();
}

// ===== postings

// A piece of the lot item at its average cost 1000 / 30 goes out at 33.3333
// (rounded to the unit cost's digits): the un-confirm takes back what the
// ledger row holds (not 33.33, the unit cost again at the amount's digits),
// so five round trips in a row leave the item and the warehouse as they were.
TEST_F(SalesSlipPostingTest, AnAverageCostComesBackExactly)
{
    sql(u"UPDATE INVMB SET MB064=30 WHERE MB001='LOT'"_s);
    slip(u"0001"_s, u"N"_s);
    lines(u"0001"_s, u"N"_s,
        { { u"0001"_s, u"LOT"_s, u"W1"_s, 1, 0, u"PCS"_s, u"L1"_s, 10.25, QString(), u"2"_s, QString(),
            QString() } });
    const QStringList tables { u"INVMB"_s, u"INVMC"_s, u"INVLA"_s };
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const QStringList left
            = roundTrip(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, tables, { u"INVMC.MC013"_s }, [&] {
                  EXPECT_EQ(row(u"SELECT LA011,LA013 FROM INVLA"_s), u"1|33.3333"_s);
                  EXPECT_EQ(row(u"SELECT MB064,MB065 FROM INVMB WHERE MB001='LOT'"_s), u"29|966.6667"_s);
                  EXPECT_EQ(row(u"SELECT MC007,MC008 FROM INVMC WHERE MC001='LOT'"_s), u"99|966.6667"_s);
                  sql(u"UPDATE ACRTA SET TA025='V'"_s);
              });
        EXPECT_EQ(left, QStringList {});
    }
    EXPECT_EQ(row(u"SELECT MB064,MB065 FROM INVMB WHERE MB001='LOT'"_s), u"30|1000"_s);
    EXPECT_EQ(row(u"SELECT MC007,MC008 FROM INVMC WHERE MC001='LOT'"_s), u"100|1000"_s);
}

TEST_F(SalesSlipPostingTest, ASlipOfEveryKindOfLineRoundTrip)
{
    fullSlip(u"N"_s);
    // The lot is new: the slip registers it.
    sql(u"DELETE FROM INVME"_s);
    const QStringList tables { u"COPTG"_s, u"COPTH"_s, u"COPTD"_s, u"COPMA"_s, u"COPMB"_s, u"COPMG"_s,
        u"COPTL"_s, u"TAXMB"_s, u"INVMB"_s, u"INVMC"_s, u"INVLA"_s, u"INVME"_s, u"INVMF"_s, u"INVTG"_s,
        u"ACRTA"_s, u"ACRTB"_s };
    const QStringList left = roundTrip(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, tables, {}, [&] {
        EXPECT_EQ(row(u"SELECT TG014,TG021,TG023,TG038 FROM COPTG"_s), u"AB00000008|20240305|Y|202403"_s);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM COPTH WHERE TH020='Y'"_s), u"4"_s);
        EXPECT_EQ(row(u"SELECT TL001,TL002,TL003,TL004 FROM COPTL"_s), u"AB00000008|23|SD01|0001"_s);
        // Out of stock at the item's average cost (lots) and at the latest monthly
        // cost rebuilt from its parts (boxes of 12); the item total leaves out a
        // warehouse without cost.
        EXPECT_EQ(rowList(u"SELECT MB001,MB064,MB065 FROM INVMB ORDER BY MB001"_s),
            (QStringList { u"LOT|97.25|972.5"_s, u"NS|0|0"_s, u"PLAIN|32|375.6"_s }));
        EXPECT_EQ(rowList(u"SELECT MC001,MC002,MC007,MC008,MC013 FROM INVMC ORDER BY MC001,MC002"_s),
            (QStringList { u"LOT|W1|97.25|972.5|20240305"_s, u"PLAIN|W1|12|135|20240305"_s,
                u"PLAIN|W2|18|0|20240305"_s }));
        EXPECT_EQ(rowList(u"SELECT LA001,LA005,LA008,LA009,LA010,LA011,LA012,LA013,LA014,LA015,LA016,LA017,"
                          "LA018,LA019,LA020 FROM INVLA ORDER BY LA008"_s),
            (QStringList { u"LOT|-1|0001|W1|甲客戶|2.75|10|27.5|2|N|L1|0|0|0|0"_s,
                u"PLAIN|-1|0002|W1|甲客戶|18|12.5|225|2|N||180|36|9|0"_s,
                u"PLAIN|-1|0004|W2|甲客戶|2|0|0|2|N||0|0|0|0"_s }));
        EXPECT_EQ(
            row(u"SELECT MF002,MF004,MF005,MF006,MF007,MF008,MF009,MF010 FROM INVMF WHERE MF004='SD01'"_s),
            u"L1|SD01|0001|0001|W1|-1|2|2.75"_s);
        // Its dates: the item's day counts after the confirm date.
        EXPECT_EQ(row(u"SELECT ME001,ME002,ME003,ME005,ME006,ME007,ME009,ME010 FROM INVME"_s),
            u"LOT|L1|20240305|SD01|0001|N|20240404|20240504"_s);
        EXPECT_EQ(rowList(u"SELECT TD003,TD009,TD016,TD025 FROM COPTD ORDER BY TD003"_s),
            (QStringList { u"0001|4.25|N|1.5"_s, u"0002|18|Y|0"_s }));
        EXPECT_EQ(value(u"SELECT MA022 FROM COPMA"_s), u"20240305"_s);
        // The price row in force, its price restated with the tax included.
        EXPECT_EQ(row(u"SELECT MB008,MB009 FROM COPMB WHERE MB002='PLAIN' AND MB017='20240101'"_s),
            u"105.53|20240305"_s);
        EXPECT_EQ(row(u"SELECT MG001,MG002,MG003 FROM COPMG"_s), u"C001|PLAIN|CP-1"_s);
        EXPECT_EQ(row(u"SELECT TG020,TG021,TG024 FROM INVTG"_s), u"19|1|Y"_s);
        // The slip's closing bill, unconfirmed, linked to its invoice number.
        EXPECT_EQ(row(u"SELECT TA001,TA002,TA004,TA017,TA018,TA025,TA029,TA030 FROM ACRTA"_s),
            u"6100|0001|C001|300|15|N|300|15"_s);
        EXPECT_EQ(rowList(u"SELECT TB003,TB004,TB005,TB006,TB009,TB012 FROM ACRTB"_s),
            QStringList { u"0001|1|SD01|0001|300|N"_s });
        EXPECT_EQ(row(u"SELECT TL003,TL004 FROM COPTL WHERE TL002='61'"_s), u"6100|0001"_s);
    });
    // Stock, ledgers, the order and lending lines are back; the invoice number,
    // its range and register, the prices, the customer's date and item code, the
    // lot and the closing bill stay.
    EXPECT_EQ(left,
        (QStringList { u"COPMA[C001].MA022: 20240101 -> 20240305"_s,
            u"COPMB[C001|PLAIN|BOX|NTD|20240101].MB008: 90 -> 105.53"_s,
            u"COPMB[C001|PLAIN|BOX|NTD|20240101].MB009: <null> -> 20240305"_s,
            u"COPMB[C001|PLAIN|BOX|NTD|20240101].MB010: <null> -> 20240305"_s,
            u"COPMB[C001|PLAIN|BOX|NTD|20240101].MB014: <null> -> 20240305"_s,
            u"COPMB[C001|LOT|PCS|NTD|20240305]: added"_s, u"COPMB[C001|NS|PCS|NTD|20240305]: added"_s,
            u"COPMB[C001|PLAIN|PCS|NTD|20240305]: added"_s, u"COPTG[SD01|0001].TG014:  -> AB00000008"_s,
            u"COPTG[SD01|0001].TG021: <null> -> 20240305"_s, u"COPTG[SD01|0001].TG038: <null> -> 202403"_s,
            u"COPTG[SD01|0001].TG043: <null> -> U1"_s, u"INVMC[LOT|W1].MC013: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W1].MC013: 20240101 -> 20240305"_s,
            u"INVMC[PLAIN|W2].MC013: 20240101 -> 20240305"_s,
            u"TAXMB[T1|202401|2|1].MB008: AB00000007 -> AB00000008"_s, u"ACRTA[6100|0001]: added"_s,
            u"ACRTB[6100|0001|0001]: added"_s, u"COPMG[C001|PLAIN|CP-1]: added"_s,
            u"COPTL[AB00000008|23]: added"_s, u"COPTL[AB00000008|61]: added"_s, u"INVME[LOT|L1]: added"_s }));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM COPTH WHERE TH020='N'"_s), u"4"_s);
}

TEST_F(SalesSlipPostingTest, AnEmptyQuantityModePostsWhatItsStockCheckCounts)
{
    setCMSMA(parameters({ { u"MA024"_s, QString() } }));
    fullSlip(u"N"_s);
    // 1.5 boxes are 18 pieces for the check: 17 refuse the slip.
    sql(u"UPDATE INVMC SET MC007=17 WHERE MC001='PLAIN' AND MC002='W1'"_s);
    EXPECT_FALSE(confirm(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, true, 0).verdict);
    sql(u"UPDATE INVMC SET MC007=18 WHERE MC001='PLAIN' AND MC002='W1'"_s);
    const ConfirmOutcome out = confirm(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, true, 0);
    EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
    EXPECT_EQ(row(u"SELECT MC007 FROM INVMC WHERE MC001='PLAIN' AND MC002='W1'"_s), u"0"_s);
    EXPECT_EQ(row(u"SELECT LA011,LA013 FROM INVLA WHERE LA008='0002'"_s), u"18|225"_s);
}

TEST_F(SalesSlipPostingTest, TheCostOfALine)
{
    const struct Case {
        const char *name;
        std::function<void()> arrange;
        QStringList ledger; // LA008|LA012|LA013|LA017|LA018|LA019|LA020 of the lines 0001, 0002
    } cases[] = {
        { "average and monthly cost", [] {}, { u"0001|10|27.5|0|0|0|0"_s, u"0002|12.5|225|180|36|9|0"_s } },
        // Without parts the amount is rounded to the unit-cost decimals.
        { "an average with four decimals", [&] { sql(u"UPDATE INVMB SET MB065=1000.5 WHERE MB001='LOT'"_s); },
            { u"0001|10.005|27.5138|0|0|0|0"_s, u"0002|12.5|225|180|36|9|0"_s } },
        { "no monthly cost: the sum of the item's costs",
            [&] {
                sql(u"UPDATE INVLB SET LB010=0"_s);
                sql(u"UPDATE INVMB SET MB065=0 WHERE MB001='PLAIN'"_s);
            },
            { u"0001|10|27.5|0|0|0|0"_s, u"0002|4|72|0|0|0|0"_s } },
        { "the item's four costs (Sys014 1)",
            [&] {
                setCMSMA(parameters({ { u"MA014"_s, u"1"_s } }));
                sql(u"UPDATE INVMB SET MB057=0.5,MB058=0.25,MB059=0.125,MB060=0.0625 WHERE MB001='PLAIN'"_s);
            },
            { u"0001|0|0|0|0|0|0"_s, u"0002|0.9378|16.88|9|4.5|2.25|1.13"_s } },
        { "a warehouse without cost", [&] { sql(u"UPDATE COPTH SET TH007='W2' WHERE TH003='0002'"_s); },
            { u"0001|10|27.5|0|0|0|0"_s, u"0002|0|0|0|0|0|0"_s } },
    };
    const Snapshot fixture = snapshot(kAllTables + QStringList { u"INVLB"_s });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kAllTables + QStringList { u"INVLB"_s }, fixture);
        setCMSMA(parameters());
        fullSlip(u"N"_s);
        sql(u"UPDATE INVMC SET MC007=50 WHERE MC001='PLAIN' AND MC002='W2'"_s);
        c.arrange();
        const ConfirmOutcome out = confirm(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, true, 0);
        EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
        EXPECT_EQ(rowList(u"SELECT LA008,LA012,LA013,LA017,LA018,LA019,LA020 FROM INVLA WHERE LA008<'0003' "
                          "ORDER BY LA008"_s),
            c.ledger);
    }
    // An un-confirm without a ledger row takes the goods back at no cost.
    restore(kAllTables, fixture);
    fullSlip(u"Y"_s);
    EXPECT_TRUE(confirm(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, false, 0).verdict);
    EXPECT_EQ(row(u"SELECT MB064,MB065 FROM INVMB WHERE MB001='LOT'"_s), u"102.75|1000"_s);
}

TEST_F(SalesSlipPostingTest, TheRunLogSaysWhy)
{
    const struct Case {
        const char *name;
        bool confirm;
        std::function<void(ScopedCounters &)> arrange;
        QStringList lines; // in the run log
    } cases[] = {
        { "shortages in mode 3", true,
            [&](ScopedCounters &) {
                setCMSMA(parameters({ { u"MA024"_s, u"3"_s } }));
                sql(u"UPDATE COPTH SET TH039=2 WHERE TH003='0002'"_s);
                sql(u"UPDATE INVMF SET MF010=1"_s);
            },
            { u"庫存量不足[品號-庫別]:[]!"_s, u"批號庫存量不足[品號-庫別-批號]:[[LOT/W1/L1]]!"_s,
                u"庫存包裝量不足[品號-庫別]:[[PLAIN/W1]]!"_s, u"批號包裝量不足[品號-庫別-批號]:[]!"_s } },
        { "credit", true,
            [&](ScopedCounters &xCounters) {
                sql(u"UPDATE COPMA SET MA032='Y'"_s);
                xCounters.answer(u"CreditCtrl"_s, QVariantList { 0, 0, 0, 0, 0, 0, 0, 100.25, 100.5 });
            },
            { u"金額 100.5 不可大於信用餘額 100.25!"_s } },
        { "credit counter fails", true,
            [&](ScopedCounters &xCounters) {
                sql(u"UPDATE COPMA SET MA032='Y'"_s);
                xCounters.raise(u"CreditCtrl"_s);
            },
            { u" Call Counter error: CreditCtrl ! "_s } },
        { "price counter fails", true, [&](ScopedCounters &xCounters) { xCounters.raise(u"ChangeTax"_s); },
            { u"Call Counter error: ChangeTax ! "_s } },
        { "no invoice number left", true, [&](ScopedCounters &) { sql(u"DELETE FROM TAXMB"_s); },
            { u"發票號碼的截止編號=已用編號或不存在 !"_s } },
        { "a sales return", false,
            [&](ScopedCounters &) {
                rows(u"COPTJ"_s, u"TJ001,TJ002,TJ003,TJ015,TJ016,TJ021"_s,
                    { { u"SR01"_s, u"R1"_s, u"0002"_s, u"SD01"_s, u"0001"_s, u"N"_s } });
            },
            { u"此單據已有銷退單 :[ SR01 - R1 - 0002 ]! 不可取消確認 !"_s } },
    };
    plat::db::Connection sys(connectionString(u"SYS"_s));
    const Snapshot fixture = snapshot(kAllTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kAllTables, fixture);
        setCMSMA(parameters());
        sys.execute(u"DELETE FROM SYSMSG"_s);
        fullSlip(c.confirm ? u"N"_s : u"Y"_s);
        ScopedCounters counters;
        c.arrange(counters);
        call(option(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, c.confirm, 0, kToday, u"Y"_s));
        const QString log = sys.select(u"SELECT MESSAGE FROM SYSMSG WHERE PROGID='TXNCOPI08'"_s)
                                .rows.value(0)
                                .value(0)
                                .toString();
        for (const QString &line : c.lines)
            EXPECT_TRUE(log.contains(u" -> "_s + line + u"\r"_s)) << line.toStdString() << "\n"
                                                                  << log.toStdString();
    }
}

TEST(SalesSlipSourceNumbers, ShortestTextThatReadsBack)
{
    const struct {
        double value;
        QString text;
    } numbers[] = { { 0, u"0"_s }, { 2.75, u"2.75"_s }, { -5, u"-5"_s }, { 5.0000004, u"5.0000004"_s },
        { 1e-7, u"0.0000001"_s }, { 0.1 + 0.2, u"0.3"_s }, { 1.0 / 3, u"0.333333333333333"_s },
        { 123456789012345678.0, u"123456789012346000"_s }, { 1e20, u"100000000000000000000"_s },
        { 100.125, u"100.125"_s }, { -0.000123, u"-0.000123"_s } };
    for (const auto &n : numbers)
        EXPECT_EQ(lineUpdaters::sourceNumber(n.value), n.text) << n.value;
}

// The fewest digits found by trying each precision from one up, as a plain reference.
static QString sourceNumberByTrial(double xValue)
{
    int precision = 1;
    while (precision < 15 && QString::number(xValue, 'e', precision - 1).toDouble() != xValue)
        ++precision;
    const QString scientific = QString::number(std::fabs(xValue), 'e', precision - 1);
    const qsizetype at = scientific.indexOf(u'e');
    QString digits = scientific.left(at).remove(u'.');
    const int exponent = scientific.mid(at + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString text;
    if (exponent < 0)
        text = u"0."_s + QString(-exponent - 1, u'0') + digits;
    else if (digits.size() <= exponent + 1)
        text = digits + QString(exponent + 1 - digits.size(), u'0');
    else
        text = digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    return xValue < 0 ? u'-' + text : text;
}

TEST(SalesSlipSourceNumbers, SameTextAsTryingEachPrecision)
{
    // Quantities and amounts of a few decimals, their sums and quotients, powers of two (where
    // the neighbours of a double are not evenly spaced), and doubles of any bits.
    std::mt19937_64 random(121);
    std::vector<double> values;
    for (int i = 0; i < 2000; ++i) {
        const double cents = double(std::int64_t(random() % 200000001) - 100000000);
        values.push_back(cents / 100);
        values.push_back(cents / 1000 * 3.7);
        values.push_back(cents / 7);
        values.push_back(std::ldexp(1.0, int(random() % 200) - 100));
        values.push_back(std::nextafter(std::ldexp(1.0, int(random() % 200) - 100), 0.0));
        double any;
        const std::uint64_t bits = random();
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any) && std::fabs(any) > 1e-300 && std::fabs(any) < 1e300)
            values.push_back(any);
    }
    for (const double value : { 1e15, 999999999999999.9, 0.1, 1e-5, 5e-324, 1.7976931348623157e308 })
        values.push_back(value);
    for (const double value : values)
        ASSERT_EQ(lineUpdaters::sourceNumber(value), sourceNumberByTrial(value)) << value;
}

// ===== failures

TEST_F(SalesSlipPostingTest, AFailedLineLeavesNothingOfItsPostings)
{
    const struct Case {
        const char *name;
        std::function<void()> arrange;
        QString message; // in the result text
    } cases[] = {
        { "the line's last updater fails",
            [&] { failWrites(u"COPMG"_s, u"INSERT"_s, u"NEW.MG003='CP-1'"_s, u"register locked"_s); },
            u"失敗  1筆;"_s },
        { "the item total changed after the line was prepared",
            [&] {
                rawSql(u"CREATE TRIGGER SLIP_BUMP AFTER UPDATE OF TH020 ON COPTH WHEN NEW.TH003='0002' "
                       "BEGIN UPDATE INVMB SET MB064=MB064+1 WHERE MB001='PLAIN'; END"_s);
            },
            u"失敗  1筆;"_s },
        { "the ledger row is not written",
            [&] {
                rawSql(u"CREATE TRIGGER SLIP_NOROW BEFORE INSERT ON INVLA WHEN NEW.LA008='0002' "
                       "BEGIN SELECT RAISE(IGNORE); END"_s);
            },
            u"庫存異動明細寫入未異動任何資料: SD01-0001-0002\r"_s },
        { "a counter fails while the line is prepared", [] {}, u"失敗  1筆;"_s },
    };
    const Snapshot fixture = snapshot(kAllTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kAllTables, fixture);
        fullSlip(u"N"_s);
        c.arrange();
        ScopedCounters counters;
        if (QString::fromLatin1(c.name).contains(u"counter"_s))
            counters.raise(u"ChangeTax"_s);
        const Snapshot before = snapshot({ u"INVMB"_s, u"INVMC"_s, u"COPTD"_s, u"INVTG"_s, u"COPMG"_s });
        const ConfirmOutcome out = confirm(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, true, 0);
        rawSql(u"DROP TRIGGER IF EXISTS SLIP_BUMP"_s);
        rawSql(u"DROP TRIGGER IF EXISTS SLIP_NOROW"_s);
        EXPECT_FALSE(out.verdict);
        EXPECT_TRUE(out.errMsg.contains(c.message)) << out.errMsg.toStdString();
        // The other lines are posted; the slip does not reach its status.
        EXPECT_EQ(value(u"SELECT TG023 FROM COPTG"_s), u"U"_s);
        EXPECT_EQ(rowList(u"SELECT TH003,TH020 FROM COPTH ORDER BY TH003"_s),
            (QStringList { u"0001|Y"_s, u"0002|N"_s, u"0003|Y"_s, u"0004|Y"_s }));
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM INVLA WHERE LA008='0002'"_s), u"0"_s);
        const QStringList changed
            = diff(before, snapshot({ u"INVMB"_s, u"INVMC"_s, u"COPTD"_s, u"INVTG"_s, u"COPMG"_s }),
                { u"FLAG"_s, u"MODI_DATE"_s, u"MC013"_s });
        EXPECT_EQ(changed,
            (QStringList { u"COPTD[SO01|O1|0001].TD009: 2 -> 4.25"_s,
                u"COPTD[SO01|O1|0001].TD025: 1 -> 1.5"_s, u"INVMB[LOT].MB064: 100 -> 97.25"_s,
                u"INVMB[LOT].MB065: 1000 -> 972.5"_s, u"INVMC[LOT|W1].MC007: 100 -> 97.25"_s,
                u"INVMC[LOT|W1].MC008: 1000 -> 972.5"_s, u"INVMC[PLAIN|W2].MC007: 20 -> 18"_s }));
    }
    // The slip kept the number it took before its lines; confirmed again, it
    // posts the line left and takes no new number.
    EXPECT_EQ(value(u"SELECT TG014 FROM COPTG"_s), u"AB00000008"_s);
    const ConfirmOutcome again = confirm(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, true, 0);
    EXPECT_TRUE(again.verdict) << again.errMsg.toStdString();
    EXPECT_EQ(row(u"SELECT TG014,TG023 FROM COPTG"_s), u"AB00000008|Y"_s);
    EXPECT_EQ(value(u"SELECT MB008 FROM TAXMB"_s), u"AB00000008"_s);
    EXPECT_EQ(row(u"SELECT LA011,LA013 FROM INVLA WHERE LA008='0002'"_s), u"18|225"_s);
}

// A slip left in process by lines that failed is finished on the stock that
// is left: its posted lines count no more in the checks (10.1 of PLAIN in W2
// and 100 of lot L1, 0.1 of each left to post).
// An order line or a lending line another slip moved between a line's reads
// and its transaction: the line is refused as stale and posted again on the
// line as it stands (this process's own write: the data version stays, as on a
// server that tells none). The slip ends as a clean run, the other write kept.
TEST_F(SalesSlipPostingTest, AnOrderOrLendingLineMovedMeanwhileKeepsTheOtherMove)
{
    const Snapshot fixture = snapshot(kAllTables);
    fullSlip(u"N"_s);
    const QString moved = u"SELECT TD003,TD009,TD025 FROM COPTD ORDER BY TD003"_s;
    const QString lent = u"SELECT TG020,TG024 FROM INVTG"_s;
    ASSERT_TRUE(confirm(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, true, 0).verdict);
    const QStringList cleanOrders = rowList(moved);
    const QString cleanLending = row(lent);
    EXPECT_EQ(cleanOrders, (QStringList { u"0001|4.25|1.5"_s, u"0002|18|0"_s }));
    const struct Case {
        const char *name;
        QString seq, write;
        QStringList orders;
        QString lending;
    } cases[] = {
        { "the order line", u"0001"_s, u"UPDATE COPTD SET TD009=TD009+1, FLAG=FLAG+1 WHERE TD003='0001'"_s,
            { u"0001|5.25|1.5"_s, cleanOrders.value(1) }, cleanLending },
        { "the lending line", u"0002"_s, u"UPDATE INVTG SET TG020=TG020+1, FLAG=FLAG+1"_s, cleanOrders,
            QString::number(cleanLending.section(u'|', 0, 0).toDouble() + 1) + u'|'
                + cleanLending.section(u'|', 1) },
    };
    const TxnEngineCreator previous = TxnEngineCreatorOf(kSalesSlipCode);
    const auto restoreEngine = qScopeGuard([&] { SetTxnEngineCreator(kSalesSlipCode, previous); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kAllTables, fixture);
        fullSlip(u"N"_s);
        SetTxnEngineCreator(kSalesSlipCode, [this, &c] {
            return std::unique_ptr<TbaseTxnDM>(new WriteBeforeLine<TxnCOPI08>(
                u"TH003"_s, c.seq, [this, &c] { dm->ADOConnection1.execute(c.write); }));
        });
        const ConfirmOutcome out = confirm(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, true, 0);
        EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
        EXPECT_EQ(rowList(moved), c.orders);
        EXPECT_EQ(row(lent), c.lending);
    }
}

TEST_F(SalesSlipPostingTest, ASlipInProcessIsCheckedOnTheLinesLeftToPost)
{
    sql(u"UPDATE INVMC SET MC007=10.1 WHERE MC001='PLAIN' AND MC002='W2'"_s);
    slip(u"0001"_s, u"N"_s);
    lines(u"0001"_s, u"N"_s,
        { { u"0001"_s, u"PLAIN"_s, u"W2"_s, 10, 0, u"PCS"_s, QString(), 1, QString(), u"2"_s, QString(),
              QString() },
            { u"0002"_s, u"PLAIN"_s, u"W2"_s, 0.1, 0, u"PCS"_s, QString(), 1, QString(), u"2"_s, QString(),
                QString() },
            { u"0003"_s, u"LOT"_s, u"W1"_s, 99.9, 0, u"PCS"_s, u"L1"_s, 1, QString(), u"2"_s, QString(),
                QString() },
            { u"0004"_s, u"LOT"_s, u"W1"_s, 0.1, 0, u"PCS"_s, u"L1"_s, 1, QString(), u"2"_s, QString(),
                QString() } });
    failWrites(u"COPTH"_s, u"UPDATE"_s, u"NEW.TH003 IN ('0002','0004') AND NEW.TH020='Y'"_s);
    EXPECT_FALSE(confirm(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, true, 0).verdict);
    EXPECT_EQ(rowList(u"SELECT TH020 FROM COPTH ORDER BY TH003"_s),
        (QStringList { u"Y"_s, u"N"_s, u"Y"_s, u"N"_s }));
    dropFaults();
    const ConfirmOutcome again = confirm(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, true, 0);
    EXPECT_TRUE(again.verdict) << again.errMsg.toStdString();
    EXPECT_EQ(value(u"SELECT TG023 FROM COPTG"_s), u"Y"_s);
    EXPECT_EQ(rowList(u"SELECT MC007 FROM INVMC WHERE MC001 IN ('LOT','PLAIN') ORDER BY MC001,MC002"_s),
        (QStringList { u"0"_s, u"30"_s, u"0"_s }));
}

// ===== the invoice number and the bill

// Two processes confirm one slip at once (FLAG 0, as the jobs call it): one
// number is drawn and registered for it, whichever run draws it; 20 tries. On
// the odd tries the child's run waits, holding the slip, while the parent's
// run is refused; on the even ones the two start together.
TEST_F(SalesSlipPostingTest, OneSlipConfirmedTwiceAtOnceDrawsOneNumber)
{
    const QString folder = childFolder();
    const Snapshot fixture = snapshot(kAllTables);
    const std::unique_ptr<QProcess> child = startChild(u"SalesSlipChild.DISABLED_ConfirmsWithTheParent"_s);
    ASSERT_TRUE(child->waitForStarted());
    ASSERT_TRUE(waitForFile(folder + u"ready"_s, 30000));
    for (int i = 0; i < kTwiceAtOnceTries; ++i) {
        SCOPED_TRACE(i);
        restore(kAllTables, fixture);
        otherSlip(u"N"_s);
        const QString n = QString::number(i);
        touchFile(folder + u"go"_s + n);
        if (i % 2 == 1) {
            // The child holds the slip: this run is refused at once and says why.
            ASSERT_TRUE(waitForFile(folder + u"paused"_s + n, 30000));
            const ConfirmOutcome refused = confirm(kSalesSlipCode, { u"SD01"_s, u"0000"_s }, true, 0);
            EXPECT_FALSE(refused.verdict);
            EXPECT_TRUE(refused.errMsg.startsWith(u"單據 SD01-0000 未完成: 正由其他作業確認或取消確認中\r"_s))
                << refused.errMsg.toStdString();
            touchFile(folder + u"resume"_s + n);
        } else {
            confirm(kSalesSlipCode, { u"SD01"_s, u"0000"_s }, true, 0);
        }
        ASSERT_TRUE(waitForFile(folder + u"done"_s + n, 30000));
        EXPECT_EQ(rowList(u"SELECT TL001,TL003,TL004 FROM COPTL WHERE TL002='23'"_s),
            QStringList { u"AB00000008|SD01|0000"_s });
        EXPECT_EQ(row(u"SELECT TG014,TG023 FROM COPTG"_s), u"AB00000008|Y"_s);
        EXPECT_EQ(value(u"SELECT MB008 FROM TAXMB"_s), u"AB00000008"_s);
    }
    ASSERT_TRUE(child->waitForFinished(30000));
    EXPECT_EQ(child->exitCode(), 0);
}

// The slip engine of the child: on odd tries it waits after it read the
// slip's lines, before it draws.
class SlipEngineThatWaits : public TxnCOPI08 {
public:
    SlipEngineThatWaits(const QString &xFolder, int xTry) : m_folder(xFolder), m_try(xTry) { }
    void prepareDetailSourceData() override
    {
        TxnCOPI08::prepareDetailSourceData();
        if (m_try % 2 == 0)
            return;
        const QString n = QString::number(m_try);
        touchFile(m_folder + u"paused"_s + n);
        EXPECT_TRUE(waitForFile(m_folder + u"resume"_s + n, 30000));
    }

private:
    QString m_folder;
    int m_try;
};

// The second process of the test above.
TEST(SalesSlipChild, DISABLED_ConfirmsWithTheParent)
{
    PostingChild child;
    int current = 0;
    SetTxnEngineCreator(kSalesSlipCode,
        [&] { return std::unique_ptr<TbaseTxnDM>(new SlipEngineThatWaits(child.folder, current)); });
    touchFile(child.folder + u"ready"_s);
    for (current = 0; current < kTwiceAtOnceTries; ++current) {
        // Watched without a pause, so the two runs start together.
        const QString go = child.folder + u"go"_s + QString::number(current);
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(go) && waited.elapsed() < 30000) { }
        child.call(PostingKit::option(kSalesSlipCode, { u"SD01"_s, u"0000"_s }, true, 0, kToday));
        touchFile(child.folder + u"done"_s + QString::number(current));
    }
}

// A slip that needs an e-invoice number and finds none left (or no range of its
// period) is not confirmed: the run fails with the numbered message, nothing of
// the slip posted; the last free number of a range is still handed out.
TEST_F(SalesSlipPostingTest, ASlipWithoutItsInvoiceNumberIsNotConfirmed)
{
    const Snapshot fixture = snapshot(kAllTables);
    for (const QString &range : { u"UPDATE TAXMB SET MB008='AB00000050'"_s, u"DELETE FROM TAXMB"_s }) {
        SCOPED_TRACE(range.toStdString());
        restore(kAllTables, fixture);
        sql(range);
        fullSlip(u"N"_s);
        const Snapshot before = snapshot(kAllTables);
        const ConfirmOutcome out = confirm(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, true, 0);
        EXPECT_FALSE(out.verdict);
        EXPECT_TRUE(out.errMsg.contains(
            u"發票號碼的截止編號=已用編號或不存在 ! [單號 期別]:[SD01-0001 "_s + kToday.left(6) + u']'))
            << out.errMsg.toStdString();
        // Only the lock of the run is left on the slip.
        EXPECT_EQ(diff(before, snapshot(kAllTables),
                      { u"FLAG"_s, u"COMPANY"_s, u"MODIFIER"_s, u"MODI_DATE"_s, u"TG023"_s, u"TG043"_s }),
            QStringList {});
        EXPECT_NE(value(u"SELECT TG023 FROM COPTG"_s), u"Y"_s);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM COPTL"_s), u"0"_s);
    }
    // The range's last number is still free: the slip takes it.
    restore(kAllTables, fixture);
    sql(u"UPDATE TAXMB SET MB008='AB00000049'"_s);
    fullSlip(u"N"_s);
    const ConfirmOutcome last = confirm(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, true, 0);
    EXPECT_TRUE(last.verdict) << last.errMsg.toStdString();
    EXPECT_EQ(row(u"SELECT TG014,TG023 FROM COPTG"_s), u"AB00000050|Y"_s);
}

TEST_F(SalesSlipPostingTest, ASlipEndsWithItsClosingBill)
{
    const struct Case {
        const char *name;
        bool confirmBill; // the bill type's MQ015
        QString refused; // the bill numbers refused when the header is written (a condition on NEW)
        QString bill; // the number written, empty: none
        QString status; // of the bill's header and line
        QString slip = u"Y"_s; // the slip's status after
    } cases[] = {
        { "left unconfirmed", false, QString(), u"0001"_s, u"N|N"_s },
        { "confirmed by the bill type", true, QString(), u"0001"_s, u"Y|Y"_s },
        { "its drawn number taken", true, u"NEW.TA002='0001'"_s, u"0002"_s, u"Y|Y"_s },
        // The bill updater answers false: no bill, no link, no confirmation, and
        // the slip, which would be confirmed without its bill, stays in process.
        { "every number refused", true, u"1=1"_s, QString(), u"-"_s, u"U"_s },
    };
    const Snapshot fixture = snapshot(kAllTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kAllTables, fixture);
        fullSlip(u"N"_s);
        if (c.confirmBill)
            sql(u"UPDATE CMSMQ SET MQ015='Y' WHERE MQ001='6100'"_s);
        if (!c.refused.isEmpty())
            failWrites(u"ACRTA"_s, u"INSERT"_s, c.refused, u"Cannot insert duplicate key"_s);
        TxnCOPI08 engine;
        engine.setOption(option(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, true, 0, kToday));
        engine.setDataModule(dm.get());
        bool result = false;
        engine.DoIt(result);
        EXPECT_EQ(result, c.slip == u"Y"_s) << engine.QrErrorDescript().toStdString();
        EXPECT_EQ(value(u"SELECT TG023 FROM COPTG"_s), c.slip);
        if (c.slip == u"U"_s) {
            EXPECT_TRUE(engine.QrErrorDescript().contains(u"Cannot insert duplicate key"_s))
                << engine.QrErrorDescript().toStdString();
        }
        // Everything names the number written.
        const bool billed = !c.bill.isEmpty();
        EXPECT_EQ(engine.ReturnSeq(), billed ? u"帳單號碼: 6100-"_s + c.bill + u"\r"_s : QString());
        EXPECT_EQ(rowList(u"SELECT TA002 FROM ACRTA"_s), billed ? QStringList { c.bill } : QStringList {});
        EXPECT_EQ(
            row(u"SELECT TA025,TB012 FROM ACRTA JOIN ACRTB ON TB001=TA001 AND TB002=TA002"_s), c.status);
        EXPECT_EQ(row(u"SELECT TL001,TL003,TL004 FROM COPTL WHERE TL002='61'"_s),
            billed ? u"AB00000008|6100|"_s + c.bill : u"-"_s);
        const QString linked = c.confirmBill && billed ? u"Y|6100|"_s + c.bill + u"|0001"_s : u"N|~|~|~"_s;
        EXPECT_EQ(rowList(u"SELECT TH026,TH027,TH028,TH029 FROM COPTH ORDER BY TH003"_s),
            (QStringList { linked, linked, linked, linked }));
    }
}

// A confirm killed once its lines are committed, before or after the slip's
// final status: the slip never ends confirmed without its closing bill, and
// one left in process (without it) is finished by the confirm run again, with
// that bill.
TEST_F(SalesSlipPostingTest, AConfirmKilledAfterItsLinesLeavesTheSlipWithItsBill)
{
    const struct Case {
        const char *name;
        QString point; // where the child stops to be killed
        QString status; // of the slip after the kill
    } cases[] = {
        { "after the final status", u"status"_s, u"Y"_s },
        { "before the final status", u"lines"_s, u"U"_s },
    };
    const QString folder = childFolder();
    const Snapshot fixture = snapshot(kAllTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kAllTables, fixture);
        fullSlip(u"N"_s);
        QFile::remove(folder + u"stopped"_s);
        QFile point(folder + u"point"_s);
        ASSERT_TRUE(point.open(QIODevice::WriteOnly | QIODevice::Truncate));
        point.write(c.point.toUtf8());
        point.close();
        const std::unique_ptr<QProcess> child = startChild(u"SalesSlipChild.DISABLED_ConfirmsUntilKilled"_s);
        ASSERT_TRUE(child->waitForStarted());
        ASSERT_TRUE(waitForFile(folder + u"stopped"_s, 30000));
        child->kill();
        ASSERT_TRUE(child->waitForFinished(30000));
        const QString bill = u"SELECT TA001,TA002 FROM ACRTA"_s;
        EXPECT_EQ(value(u"SELECT TG023 FROM COPTG"_s), c.status);
        EXPECT_EQ(rowList(bill), c.status == u"Y"_s ? QStringList { u"6100|0001"_s } : QStringList {});
        if (c.status == u"U"_s) {
            const ConfirmOutcome again = confirm(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, true, 0);
            EXPECT_TRUE(again.verdict) << again.errMsg.toStdString();
            EXPECT_EQ(value(u"SELECT TG023 FROM COPTG"_s), u"Y"_s);
            EXPECT_EQ(rowList(bill), QStringList { u"6100|0001"_s });
        }
        EXPECT_EQ(row(u"SELECT COUNT(*),MIN(TL004) FROM COPTL WHERE TL002='61'"_s), u"1|0001"_s);
    }
}

// The slip engine of the child below: it stops for good at the point the
// parent names, once the slip's lines are committed.
class SlipEngineThatStops : public TxnCOPI08 {
public:
    explicit SlipEngineThatStops(const QString &xFolder) : m_folder(xFolder)
    {
        QFile point(xFolder + u"point"_s);
        if (point.open(QIODevice::ReadOnly))
            m_point = QString::fromUtf8(point.readAll());
    }
    bool AfterDetailDone(bool xAllDone) override
    {
        if (m_point == u"lines"_s)
            stop();
        return TxnCOPI08::AfterDetailDone(xAllDone);
    }
    void AfterMasterDone() override
    {
        if (m_point == u"status"_s)
            stop();
        TxnCOPI08::AfterMasterDone();
    }

private:
    void stop()
    {
        touchFile(m_folder + u"stopped"_s);
        for (;;)
            QThread::sleep(1);
    }
    QString m_folder, m_point;
};

// The child of the test above: a confirm that is killed.
TEST(SalesSlipChild, DISABLED_ConfirmsUntilKilled)
{
    PostingChild child;
    SetTxnEngineCreator(
        kSalesSlipCode, [&] { return std::unique_ptr<TbaseTxnDM>(new SlipEngineThatStops(child.folder)); });
    child.call(PostingKit::option(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, true, 0, kToday));
    ADD_FAILURE() << "the run was not stopped";
}

// Whichever run brings the slip to "Y" writes its closing bill, once: after a
// failed final status, a run killed inside it, or two processes at once.
TEST_F(SalesSlipPostingTest, TheRunThatConfirmsTheSlipBillsItOnce)
{
    fullSlip(u"N"_s);
    expectBilledOnce({ kSalesSlipCode, { u"SD01"_s, u"0001"_s }, kAllTables, u"COPTG"_s, u"TG023"_s,
        u"SELECT TA001,TA002,TA003,TA025 FROM ACRTA"_s, u"SalesSlipChild.DISABLED_ConfirmsForTheBill"_s });
}

TEST(SalesSlipChild, DISABLED_ConfirmsForTheBill)
{
    childConfirms<TxnCOPI08>(kSalesSlipCode, { u"SD01"_s, u"0001"_s });
}

// Two processes confirm different two-line slips at once, each its half: a
// run waits for the other's writes as for a held lock, so every slip ends
// confirmed with its number and its bill, none left in process.
TEST_F(SalesSlipPostingTest, TwoProcessesConfirmingDifferentSlipsLeaveNoneInProcess)
{
    sql(u"UPDATE TAXMB SET MB007='AB00000500'"_s);
    for (int i = 1; i <= kDifferentSlips; ++i) {
        const QString code = QString::number(i).rightJustified(4, u'0');
        slip(code, u"N"_s);
        lines(code, u"N"_s,
            { { u"0001"_s, u"NS"_s, u"W1"_s, 1, 0, u"PCS"_s, QString(), 1, QString(), u"2"_s, QString(),
                  QString() },
                { u"0002"_s, u"PLAIN"_s, u"W1"_s, 0.25, 0, u"PCS"_s, QString(), 8.75, QString(), u"2"_s,
                    QString(), QString() } });
    }
    const QString folder = childFolder();
    const std::unique_ptr<QProcess> child = startChild(u"SalesSlipChild.DISABLED_ConfirmsTheOddSlips"_s);
    ASSERT_TRUE(child->waitForStarted());
    ASSERT_TRUE(waitForFile(folder + u"ready"_s, 60000));
    touchFile(folder + u"go"_s);
    QStringList failed;
    for (int i = 2; i <= kDifferentSlips; i += 2) {
        const QString code = QString::number(i).rightJustified(4, u'0');
        const ConfirmOutcome out = confirm(kSalesSlipCode, { u"SD01"_s, code }, true, 0);
        if (!out.verdict)
            failed << code + u": "_s + out.errMsg;
    }
    ASSERT_TRUE(waitForFile(folder + u"done"_s, 120000));
    ASSERT_TRUE(child->waitForFinished(60000));
    EXPECT_EQ(failed, QStringList {});
    QFile childFailed(folder + u"failed"_s);
    ASSERT_TRUE(childFailed.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(childFailed.readAll()), QString());
    const QString n = QString::number(kDifferentSlips);
    EXPECT_EQ(row(u"SELECT COUNT(*),COUNT(DISTINCT TG014) FROM COPTG WHERE TG023='Y'"_s), n + u'|' + n);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM COPTH WHERE TH020='Y'"_s), QString::number(2 * kDifferentSlips));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM ACRTA"_s), n);
    EXPECT_EQ(value(u"SELECT MC007 FROM INVMC WHERE MC001='PLAIN' AND MC002='W1'"_s),
        QString::number(30 - 0.25 * kDifferentSlips));
}

// The second process of the test above: it confirms the odd slips and lists
// the ones it failed in the file "failed".
TEST(SalesSlipChild, DISABLED_ConfirmsTheOddSlips)
{
    PostingChild child;
    touchFile(child.folder + u"ready"_s);
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(child.folder + u"go"_s) && waited.elapsed() < 60000) { }
    QStringList failed;
    for (int i = 1; i <= kDifferentSlips; i += 2) {
        const QString code = QString::number(i).rightJustified(4, u'0');
        const ConfirmOutcome out
            = child.call(PostingKit::option(kSalesSlipCode, { u"SD01"_s, code }, true, 0, kToday));
        if (!out.verdict)
            failed << code + u": "_s + out.errMsg;
    }
    QFile file(child.folder + u"failed"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(failed.join(u'\n').toUtf8());
    file.close();
    touchFile(child.folder + u"done"_s);
}

// A confirm that cannot even mark the slip in process (its disk full) says
// why, and leaves the slip as it was.
TEST_F(SalesSlipPostingTest, AConfirmThatCannotMarkTheSlipSaysWhy)
{
    fullSlip(u"N"_s);
    failWrites(u"COPTG"_s, u"UPDATE"_s, u"NEW.TG023='U'"_s, u"database or disk is full"_s);
    const ConfirmOutcome out = confirm(kSalesSlipCode, { u"SD01"_s, u"0001"_s }, true, 0);
    EXPECT_FALSE(out.verdict);
    EXPECT_TRUE(
        out.errMsg.contains(u"單據 SD01-0001 未完成: 單頭鎖定失敗 (LockMaster): database or disk is full"_s))
        << out.errMsg.toStdString();
    EXPECT_EQ(value(u"SELECT TG023 FROM COPTG"_s), u"N"_s);
}

// A run that commits no line of a slip puts it back as it was, status,
// posting date and user: an un-confirm whose every line fails, and a confirm
// of a slip that carries its invoice number already (its number step writes
// nothing) whose only line fails.
TEST_F(SalesSlipPostingTest, ARunThatCommitsNoLinePutsTheSlipBack)
{
    const struct Case {
        const char *name;
        bool confirm;
        QString status; // of the slip and its line before and after
    } cases[] = {
        { "an un-confirm", false, u"Y"_s },
        { "a confirm of a slip with its number", true, u"N"_s },
    };
    const Snapshot fixture = snapshot(kAllTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kAllTables, fixture);
        otherSlip(c.status);
        sql(u"UPDATE COPTG SET TG014='AB00000001',TG043='U0'"_s);
        const QString before = row(u"SELECT TG003,TG014,TG023,TG043 FROM COPTG"_s);
        failWrites(u"COPTH"_s, u"UPDATE"_s, u"NEW.TH020<>OLD.TH020"_s);
        const ConfirmOutcome out = confirm(kSalesSlipCode, { u"SD01"_s, u"0000"_s }, c.confirm, 0);
        EXPECT_FALSE(out.verdict);
        EXPECT_EQ(row(u"SELECT TG003,TG014,TG023,TG043 FROM COPTG"_s), before);
        EXPECT_EQ(value(u"SELECT TH020 FROM COPTH"_s), c.status);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM COPTL"_s), u"0"_s);
    }
}

TEST_F(SalesSlipPostingTest, APartlyPostedSlipEndsRight)
{
    fullSlip(u"N"_s);
    expectPartlyPostedEndsRight({ kSalesSlipCode, { u"SD01"_s, u"0001"_s }, kAllTables, {},
        [this](bool) { failWrites(u"COPTH"_s, u"UPDATE"_s, u"NEW.TH003='0002' AND NEW.TH020<>OLD.TH020"_s); },
        u"SELECT TG023 FROM COPTG"_s });
}

TEST_F(SalesSlipPostingTest, WhichSlipsGetABill)
{
    // A bill type whose numbering fails tells where a bill would be made.
    numberingAnswersError(u"6100"_s, u"ACRTA"_s, u"TA001"_s, u"TA002"_s);
    const QString failed = u"取到的結帳單號為UnKnow 無法產生結帳單!!\r"_s;
    const struct Case {
        const char *name;
        std::function<void()> arrange; // the slips 0001 and 0002 (no lines: no bill of its own)
        QString returned; // ReturnSeq after the batch
        QString status = u"Y"_s; // of the slip 0001
    } cases[] = {
        { "a slip of a type that makes bills", [] {}, failed },
        { "MQ020 N", [&] { sql(u"UPDATE CMSMQ SET MQ020='N' WHERE MQ001='SD01'"_s); }, QString() },
        { "no bill type", [&] { sql(u"UPDATE CMSMQ SET MQ021='' WHERE MQ001='SD01'"_s); }, QString() },
        { "TG034 Y", [&] { sql(u"UPDATE COPTG SET TG034='Y'"_s); }, QString() },
        { "a live bill line",
            [&] {
                rows(u"ACRTB"_s, u"TB001,TB002,TB003,TB004,TB005,TB006,TB012"_s,
                    { { u"6100"_s, u"B1"_s, u"0001"_s, u"1"_s, u"SD01"_s, u"0001"_s, u"N"_s } });
            },
            QString() },
        // The bill goes with the slip's final status: none without it.
        { "the final status not written",
            [&] {
                failWrites(
                    u"COPTG"_s, u"UPDATE"_s, u"NEW.TG023='Y' AND NEW.TG002='0001'"_s, u"header locked"_s);
            },
            QString(), u"U"_s },
    };
    const Snapshot fixture = snapshot(kAllTables);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restore(kAllTables, fixture);
        fullSlip(u"N"_s);
        slip(u"0002"_s, u"N"_s);
        c.arrange();
        TxnCOPI08 engine;
        engine.setOption(batchOption(kSalesSlipCode, true, u"SD01"_s, range(u"0001"_s, u"0002"_s)));
        engine.setDataModule(dm.get());
        bool result = false;
        engine.DoIt(result);
        EXPECT_EQ(engine.ReturnSeq(), c.returned);
        EXPECT_EQ(value(u"SELECT TG023 FROM COPTG WHERE TG002='0001'"_s), c.status);
        EXPECT_EQ(value(u"SELECT TG023 FROM COPTG WHERE TG002='0002'"_s), u"Y"_s);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM COPTL WHERE TL002='61'"_s), u"0"_s);
    }
}

} // namespace
} // namespace qntest
