// The daily count check (TAXWR): per company, day and message type, the
// invoices issued from sales slips and cashier bills, the staged messages, the
// messages Turnkey logged as uploaded and the invoices the platform's summaries
// list; the listing flags the days whose stored count differs.
#include "exchange/TAXPB81Job.h"

#include "core/Global.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "platform/Errors.h"

#include <QMap>

using namespace Qt::StringLiterals;

namespace {

// The count statements of one day (parameter DD), each giving 統編, 張數, 日期,
// 訊息類別, and the TAXWR column it fills.
struct CountStep {
    QString sql;
    QString column;
};

QList<CountStep> countSteps(bool xTaxV2)
{
    const QString issued = xTaxV2 ? u"'F0401'"_s : u"'C0401'"_s;
    const QString voided = xTaxV2 ? u"'F0501'"_s : u"'C0501'"_s;
    // With xTaxV2 false, a slip whose TG015 is empty takes the first type and another slip the
    // second, so issued slips split into C0401 and A0401 and voided ones into C0501 and A0501.
    // With xTaxV2 true there is one type and the second argument is not used.
    const auto slipType = [xTaxV2](const QString &consumer, const QString &business) -> QString {
        return xTaxV2 ? consumer
                      : u"(CASE WHEN TG015='' THEN "_s + consumer + u" ELSE "_s + business + u" END)"_s;
    };
    // xExtra-style conditions are spliced in just before GROUP BY, so extra must be empty or a
    // whole condition that starts with AND.
    const auto cashier = [](const QString &type, const QString &extra) -> QString {
        return u"SELECT TG265 AS 統編,COUNT(*) AS 張數,DATE1 AS 日期,"_s + type
            + u" AS 訊息類別 FROM POSTA WHERE DATE1=:DD AND INVKIND='4' AND TAXNO<>'' "_s + extra
            + u" GROUP BY TG265,DATE1"_s;
    };
    // A slip finds its company through the TAXMB number range that holds TG014. Both joins are
    // LEFT: a slip outside the ranges still counts, under a null company, and one that matches two
    // ranges counts twice.
    const auto slips = [](const QString &type, const QString &extra) -> QString {
        return u"SELECT TAXMA.MA003 AS 統編,COUNT(*) AS 張數,TG021 AS 日期,"_s + type
            + u" AS 訊息類別 FROM COPTG LEFT JOIN TAXMB ON TG014 BETWEEN MB006 AND MB007 AND MB004=TG016 "
              u"LEFT JOIN TAXMA ON TAXMA.MA001=MB001 WHERE TG014<>'' AND TG021=:DD AND (TG023='Y' OR TG023='V') "_s
            + extra + u" GROUP BY TAXMA.MA003,TG021,"_s + type;
    };
    // Issued counts keep the voided invoices in: of 10 cashier bills with 2 voided, 10 count under
    // the issued type and 2 again under the voided one. The upload step cuts the identifier into
    // type (1 to 5), number (6 to 15) and period (16 to 21), and counts log rows, so two matching
    // rows for one message count as 2.
    return {
        { cashier(issued, QString()), u"WR011"_s },
        { u"SELECT WC006 AS 統編,COUNT(*) AS 張數,WC004 AS 日期,WC002 AS 訊息類別 FROM TAXWC WHERE WC004=:DD "
          u"GROUP BY WC006,WC002,WC004"_s,
            u"WR005"_s },
        { slips(slipType(issued, u"'A0401'"_s), QString()), u"WR010"_s },
        { u"SELECT WC006 AS 統編,COUNT(*) AS 張數,WC004 AS 日期,MESSAGE_TYPE AS 訊息類別 FROM "
          u"TURNKEY_MESSAGE_LOG "
          u"INNER JOIN TAXWC ON WC001=SUBSTRING(INVOICE_IDENTIFIER,6,10) AND "
          u"WC002=SUBSTRING(INVOICE_IDENTIFIER,1,5) "
          u"AND WC003=SUBSTRING(INVOICE_IDENTIFIER,16,6) WHERE PROCESS_TYPE='STORAGE' AND IN_OUT_BOUND='O' "
          u"AND "
          u"(STATUS='C' OR STATUS='G') AND WC004=:DD GROUP BY WC006,MESSAGE_TYPE,WC004"_s,
            u"WR007"_s },
        { u"SELECT WF002 AS 統編,COUNT(*) AS 張數,WQ005 AS 日期,WP004 AS 訊息類別 FROM TAXWQ "
          u"INNER JOIN TAXWP ON WP001=WQ001 AND WP002=WQ002 AND WP003=WQ003 "
          u"INNER JOIN TAXWF ON SUBSTRING(WF004,1,4)=SUBSTRING(WQ005,1,4) AND WQ004 BETWEEN WF005+WF007 AND "
          u"WF005+WF008 WHERE WF014='N' AND WQ005=:DD GROUP BY WQ005,WP004,WF002"_s,
            u"WR008"_s },
        { cashier(voided, u" AND TG263='Y' "_s), u"WR011"_s },
        { slips(slipType(voided, u"'A0501'"_s), u" AND TG263='Y' "_s), u"WR010"_s },
    };
}

} // namespace

void TAXPB81Job::DoTAXWR()
{
    const QStringList days = messageDays();
    const QList<CountStep> steps = countSteps(Glb->isTaxV2);
    TADOQuery counts(&BatchConnect), write(&BatchConnect);
    for (const QString &day : days) {
        // A stop takes effect between days: the days already committed keep their new counts and
        // the rest keep their old ones.
        if (StopBeforeNext())
            return;
        // (company, type) -> the counts of the day, in the order the steps first name them
        QMap<std::pair<QString, QString>, QMap<QString, qint64>> rows;
        for (const CountStep &step : steps) {
            JustDoSQL(&counts, step.sql, QVariantList { day }, 0, true);
            for (counts.first(); !counts.eof(); counts.next()) {
                const auto key = std::pair { counts.fieldByName(u"統編"_s).asString(),
                    counts.fieldByName(u"訊息類別"_s).asString() };
                // This assigns and does not add. Two steps share WR010 and two share WR011, but
                // their issued and voided types give different keys, so neither overwrites the
                // other.
                rows[key][step.column] = counts.fieldByName(u"張數"_s).asInteger();
            }
            counts.close();
        }
        // A day is rebuilt as one.
        plat::db::Transaction transaction(BatchConnect);
        // The delete covers the whole day, whatever the company or type, and the edType option
        // plays no part here. A day for which the steps found nothing therefore ends with no rows.
        JustDoSQL(&write, u" DELETE TAXWR WHERE WR002=:DD "_s, QVariantList { day }, 0, true);
        PrepareSQL(&write,
            u" INSERT INTO TAXWR (WR001,WR002,WR003,WR004,WR005,WR006,WR007,WR008,WR009,WR010,WR011) VALUES "
            u"(:WR001,:WR002,:WR003,:WR004,:WR005,:WR006,:WR007,:WR008,:WR009,:WR010,:WR011) "_s);
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            const auto &n = it.value();
            // A column no step filled for this key goes in as 0, as WR006 does for each row. WR009
            // starts as "N" until showTAXWR judges the row.
            RunSQL(&write,
                QVariantList { it.key().first, day, it.key().second, QString(), n.value(u"WR005"_s),
                    n.value(u"WR006"_s), n.value(u"WR007"_s), n.value(u"WR008"_s), u"N"_s,
                    n.value(u"WR010"_s), n.value(u"WR011"_s) },
                0, true);
        }
        transaction.commit();
    }
    addResult(u"DoTAXWR 完成"_s);
}

// Judges the stored rows of the date range, so DoTAXWR has to run first for the listing to show
// fresh counts.
void TAXPB81Job::showTAXWR()
{
    QString where;
    AddWhere(where, u"rgMessageDate"_s, u"WR002"_s, u" AND "_s);
    TADOQuery list(&BatchConnect), flag(&BatchConnect);
    // The column aliases are the names the loop below looks fields up by, so a changed alias must
    // be changed there too.
    JustDoSQL(&list,
        u" select WR003    訊息類別,WO002 AS 訊息名稱,MA002 公司簡稱,WR002    日期,WR010    "
        u"銷貨開立張數,WR011    "
        u"收銀開立張數, WR005    開立張數,WR007    [TURNKEY上傳張數],WR008    已存證張數,WR009 AS 有異常 "
        u",WR001 "
        u" from TAXWR LEFT JOIN TAXWO ON WO001=WR003  LEFT JOIN TAXMA ON MA003=WR001  WHERE 1=1"_s
            + where + u" order by WR003,WR001,WR002 "_s,
        QVariantList {}, 0, true);
    addResult(
        u"WWW 異常    訊息類別  訊息名稱                                公司簡稱                      日期  "
        u"      銷貨開立張數 收銀開立張數 開立張數  上傳張數 已存證張數"_s);
    PrepareSQL(
        &flag, u" UPDATE TAXWR SET WR009=:WR009 WHERE WR001=:WR001 AND WR002=:WR002 AND WR003=:WR003 "_s);
    for (list.first(); !list.eof(); list.next()) {
        const auto n = [&list](const QString &field) { return list.fieldByName(field).asInteger(); };
        const auto t = [&list](const QString &field) { return list.fieldByName(field).asString(); };
        const QString type = t(u"訊息類別"_s);
        const qint64 issued = n(u"銷貨開立張數"_s) + n(u"收銀開立張數"_s);
        QString mark;
        // Only C0401 and F0401 are judged; another type gets an empty mark in place of its "N".
        // With 10 slips and 2 bills, issued is 12: 12 listed by the platform gives "N", 9 listed
        // with 12 uploaded gives "W", and 9 listed with 11 uploaded stays "Y".
        if (type == u"C0401"_s || type == u"F0401"_s) {
            mark = issued != n(u"已存證張數"_s) ? u"Y"_s : u"N"_s;
            if (mark == u"Y"_s && issued == n(u"TURNKEY上傳張數"_s))
                mark = u"W"_s; // uploaded, not yet listed by the platform
        }
        RunSQL(&flag, QVariantList { mark, t(u"WR001"_s), t(u"日期"_s), type }, 0, true);
        const QString remark = mark == u"Y"_s ? u"有異常"_s : mark == u"W"_s ? u"警告"_s : QString();
        // Only "Y" puts WWW before the line; "W" shows its remark in the first column without that
        // prefix.
        addResult((mark == u"Y"_s ? u"WWW "_s : u"    "_s)
            + FormatAnsi(u"%8s%-10s%-40s%-30s%-10s%10d%10d%10d%10d%10d"_s,
                { remark, type, t(u"訊息名稱"_s), t(u"公司簡稱"_s), t(u"日期"_s), n(u"銷貨開立張數"_s),
                    n(u"收銀開立張數"_s), n(u"開立張數"_s), n(u"TURNKEY上傳張數"_s), n(u"已存證張數"_s) }));
    }
    list.close();
    addResult(u"showTAXWR 完成"_s);
}
