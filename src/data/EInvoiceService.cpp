// E-invoice numbers, allocations and Turnkey checks.
#include "data/EInvoiceService.h"

#include "core/CallWork.h"
#include "core/DateArith.h"
#include "core/Global.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/DataContext.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

QString str(const TDataSet &query, const QString &column)
{
    return query.fieldByName(column).asString();
}

// ----- overlap passes of CheckEINVNumber

// One pass: for each row of the outer query, the first row of the inner query
// run with the values of the outer row's columns `innerParams`.
struct OverlapPass {
    // Takes one parameter, the year and month handed to CheckEINVNumber. The rows it selects are
    // the ones to be tested against the rest of the table.
    QString outerSQL;
    QString innerSQL;
    // Values are bound by position, so this holds one entry per placeholder in the order in which
    // innerSQL mentions them. A column used twice in the statement is listed twice; a placeholder
    // added to the SQL needs its entry at the same place here.
    QStringList innerParams;
    std::function<QString(const TDataSet &outer, const TDataSet &other)> line;
};

// Returns one text line for each outer row that collides with another row, or an empty text when
// none does. Both queries are separate objects because the outer cursor has to keep its place
// while the inner one is run again for each row.
QString runOverlapPass(const DataContext &context, const OverlapPass &pass, const QString &xYM)
{
    QString text;
    OwnQuery outer = OwnQuery::company(context.Company, u"Query1"_s);
    OwnQuery inner = OwnQuery::company(context.Company, u"Query2"_s);
    context.PrepareSQL(&outer, pass.outerSQL, false);
    if (!context.RunSQL(&outer, QVariantList { xYM }, 0, true))
        return text;
    for (outer.first(); !outer.eof(); outer.next()) {
        QVariantList values;
        for (const QString &column : pass.innerParams)
            values.append(outer.fieldByName(column).value());
        context.PrepareSQL(&inner, pass.innerSQL, false);
        // The inner query stands on its first row when the line is built, so an outer row adds at
        // most one line even if it collides with several others. The ORDER BY of innerSQL decides
        // which one is named.
        if (context.RunSQL(&inner, values, 0, true) && !inner.isEmpty())
            text += pass.line(outer, inner);
        inner.close();
    }
    return text;
}

// Compares ranges with the same WF003, WF004 and WF005; the NOT clause keeps a row from colliding
// with itself. A row is hit when one of its ends lies in the other range. Among rows with WF014
// 'N', 100-150 and 140-199 are therefore reported twice, once from each side, while 100-199 and
// 120-130 are reported once, from the inner range, since neither 100 nor 199 lies in 120-130.
const OverlapPass branchPass {
    u" SELECT * FROM TAXWF WHERE WF014<>'Y' AND WF004=:WF004 ORDER BY WF001,WF002,WF003,WF004,WF005,WF006 "_s,
    u" SELECT * FROM TAXWF WHERE WF014='N' AND WF003=:WF003 AND WF004=:WF004 AND WF005=:WF005 "
    u" AND NOT (WF001=:WF001 AND WF002=:WF002 AND WF006=:WF006 AND WF016=:WF016) "
    u" AND ((:WF007 BETWEEN WF007 AND WF008) OR (:WF008 BETWEEN WF007 AND WF008)) "
    u" ORDER BY WF001,WF002,WF003,WF004,WF005,WF006 "_s,
    { u"WF003"_s, u"WF004"_s, u"WF005"_s, u"WF001"_s, u"WF002"_s, u"WF006"_s, u"WF016"_s, u"WF007"_s,
        u"WF008"_s },
    [](const TDataSet &o, const TDataSet &x) -> QString {
        return u"分支統編:"_s + str(o, u"WF002"_s) + u"順序碼:"_s + str(o, u"WF016"_s) + u" 序號:"_s
            + str(o, u"WF006"_s) + u"和分支統編:"_s + str(x, u"WF002"_s) + u"順序碼:"_s + str(x, u"WF016"_s)
            + u"序號:"_s + str(x, u"WF006"_s) + u"起迄號碼重疊"_s + CR;
    },
};

// Two conditions must both meet: the month spans MB002 to MB003 touch, and so do the number ranges
// MB006 to MB007. No track column is compared because DefaultTAXMB_POSMD stores the track as the
// first characters of both numbers, so ranges of different tracks sort apart. MB002 and MB004
// occur twice in the statement and so twice in the parameter list.
const OverlapPass companyPass {
    u" SELECT * FROM TAXMB WHERE :MB002 BETWEEN MB002 AND MB003 ORDER BY MB001,MB002,MB004,MB005 "_s,
    u" SELECT * FROM TAXMB WHERE ((:MB002 BETWEEN MB002 AND MB003) OR (:MB003 BETWEEN MB002 AND MB003)) "
    u" AND MB004=:MB004 AND NOT (MB001=:MB001 AND MB002=:MB002 AND MB004=:MB004 AND MB005=:MB005) "
    u" AND ((:MB006 BETWEEN MB006 AND MB007) OR (:MB007 BETWEEN MB006 AND MB007)) "
    u" ORDER BY MB001,MB002,MB004,MB005 "_s,
    { u"MB002"_s, u"MB003"_s, u"MB004"_s, u"MB001"_s, u"MB002"_s, u"MB004"_s, u"MB005"_s, u"MB006"_s,
        u"MB007"_s },
    [](const TDataSet &o, const TDataSet &x) -> QString {
        return u"申報公司:"_s + str(o, u"MB001"_s) + u"使用順序碼:"_s + str(o, u"MB005"_s) + u"申報公司:"_s
            + str(x, u"MB001"_s) + u"和使用順序碼:"_s + str(x, u"MB005"_s) + u"重疊"_s + CR;
    },
};

// Here the track stands in its own column, MD006, and has to be matched separately, because MD007
// and MD008 hold the bare numbers. The rows compared may belong to different stores: MD001 is only
// part of the key that excludes the row itself.
const OverlapPass storePass {
    u" SELECT * FROM POSMD WHERE :MD003 BETWEEN MD003 AND MD005 ORDER BY MD001,MD002,MD003,MD004 "_s,
    u" SELECT * FROM POSMD WHERE MD002=:MD002 AND MD006=:MD006 AND (:MD003 BETWEEN MD003 AND MD005) "
    u" AND NOT (MD001=:MD001 AND MD002=:MD002 AND MD003=:MD003 AND MD004=:MD004) "
    u" AND ((:MD007 BETWEEN MD007 AND MD008) OR (:MD008 BETWEEN MD007 AND MD008)) "
    u" ORDER BY MD001,MD002,MD003,MD004 "_s,
    { u"MD002"_s, u"MD006"_s, u"MD003"_s, u"MD001"_s, u"MD002"_s, u"MD003"_s, u"MD004"_s, u"MD007"_s,
        u"MD008"_s },
    [](const TDataSet &o, const TDataSet &x) -> QString {
        return u"門市代號:"_s + str(o, u"MD001"_s) + u"使用順序碼 :"_s + str(o, u"MD011"_s) + u"序號 :"_s
            + str(o, u"MD004"_s) + u"門市代號:"_s + str(x, u"MD001"_s) + u"使用順序碼 :"_s
            + str(x, u"MD011"_s) + u"序號 :"_s + str(x, u"MD004"_s) + u" 重疊"_s + CR;
    },
};

// ----- DefaultTAXMB_POSMD

const QString kAllocationSQL = u"SELECT * FROM TAXWF WHERE WF001=:WF001 AND WF003=:WF003 AND WF004=:WF004 "
                               u"AND WF005=:WF005 AND WF013=:YN AND WF014='N' ORDER BY WF006 "_s;

void setText(TDataSet &dataSet, const QString &column, const QString &value)
{
    dataSet.fieldByName(column).setAsString(value);
}

// ----- checkTAXWCError

// The columns WC001 to WC066 of TAXWC under their captions.
const QStringList kTaxwcCaptions {
    u"發票號碼"_s,
    u"訊息類別"_s,
    u"申報年月"_s,
    u"開立日期"_s,
    u"買方統一編號"_s,
    u"賣方統一編號"_s,
    u"課稅別"_s,
    u"來源方式"_s,
    u"來源單別"_s,
    u"來源單號"_s,
    u"載具類別號碼"_s,
    u"載具顯碼id"_s,
    u"載具隱碼id"_s,
    u"紙本電子發票列印註記"_s,
    u"買受人註記欄"_s,
    u"賣方名稱"_s,
    u"賣方地址"_s,
    u"賣方負責人姓名"_s,
    u"賣方電話"_s,
    u"賣方傳真"_s,
    u"賣方電子郵件地址"_s,
    u"買方名稱"_s,
    u"買方地址"_s,
    u"買方負責人姓名"_s,
    u"買方電話號碼"_s,
    u"買方傳真號碼"_s,
    u"買方電子郵件"_s,
    u"發票檢查碼"_s,
    u"捐贈對象"_s,
    u"發票類別"_s,
    u"捐贈註記"_s,
    u"稅率"_s,
    u"扣抵金額"_s,
    u"原幣金額"_s,
    u"匯率"_s,
    u"幣別"_s,
    u"發票防偽隨機碼"_s,
    u"發票開立上傳碼"_s,
    u"發票/折讓單作廢日期"_s,
    u"發票/折讓單作廢時間"_s,
    u"發票/折讓單作廢碼"_s,
    u"發票/折讓單作廢上傳碼"_s,
    u"專案作廢核准文號"_s,
    u"發票/折讓單作廢原因"_s,
    u"接收日期"_s,
    u"接收時間"_s,
    u"狀態碼"_s,
    u"賣方營業人角色註記"_s,
    u"買方營業人角色註記"_s,
    u"沖帳別"_s,
    u"相關號碼"_s,
    u"總備註"_s,
    u"備註"_s,
    u"買受人簽署適用零稅率"_s,
    u"更新碼"_s,
    u"執行結果"_s,
    u"來源碼"_s,
    u"開立時間"_s,
    u"折讓種類"_s,
    u"應稅銷售額合計"_s,
    u"免稅銷售額合計"_s,
    u"零稅率銷售額合計"_s,
    u"營業稅額"_s,
    u"總計"_s,
    u"保留"_s,
    u"彙開註記"_s,
};

// ----- clearXMLNS

QString readUtf8(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw plat::Error(u"Cannot open file \""_s + fileName + u"\". "_s + file.errorString());
    QByteArray bytes = file.readAll();
    // The mark is not part of the document text. clearXMLNS puts its own in front of the bytes it
    // writes.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

} // namespace

// The context is held by reference and must outlive the service. The hooks are called without a
// test for being set, so each one has to be filled before a method that uses it is called.
EInvoiceService::EInvoiceService(const DataContext &context, Hooks hooks)
    : FContext(context), FHooks(std::move(hooks))
{
}

EInvoiceService::~EInvoiceService() = default;

QStringList TaxwcStatusQueryLines()
{
    QStringList lines {
        u" SELECT TOP 100000 "_s,
        u" CASE WC084 WHEN 'C' THEN 'C:確認' WHEN 'P' THEN 'P:處理中' WHEN 'Agree' THEN 'Agree:同意接收' "
        u" WHEN 'E' THEN 'E:錯誤' WHEN 'G' THEN 'G:處理完成' WHEN 'I' THEN 'I:處理中斷' "
        u" WHEN '' THEN '<TURNKEY主機未上傳>' ELSE WC084 END AS TRUNKEY狀態, "_s,
        u" CASE WC090 WHEN '1' THEN '1:傳送' WHEN '2' THEN '2:接收' ELSE WC090 END AS 傳送或接收, "_s,
    };
    QStringList columns;
    // The position in kTaxwcCaptions is the column number less one: index 3 gives WC004 AS [開立日期].
    // Inserting or moving a caption shifts every column after it. The brackets are needed because
    // some captions contain a slash.
    for (int i = 0; i < kTaxwcCaptions.size(); ++i)
        columns.append(u"WC"_s + ZeroPad(3, i + 1) + u" AS ["_s + kTaxwcCaptions[i] + u']');
    lines << u' ' + columns.join(u',') << u" FROM TAXWC "_s << u"/*WHERE*/ "_s
          << u" ORDER BY WC001,WC002,WC003 "_s;
    return lines;
}

// Runs the passes one after the other and puts a heading before the lines of each pass that found
// something. True means that xMsg stayed empty; after false it holds the findings of all the
// passes, not just the first.
bool EInvoiceService::CheckEINVNumber(const QString &xYM, QString &xMsg)
{
    xMsg.clear();
    const QString branches = runOverlapPass(FContext, branchPass, xYM);
    if (!branches.isEmpty())
        xMsg += u"分支機構配號:"_s + branches;
    const QString company = runOverlapPass(FContext, companyPass, xYM);
    if (!company.isEmpty())
        xMsg += u"銷貨每月發票資料(TAXPI02):"_s + company;
    // A company database need not have this table, so its presence is asked before the pass is
    // run.
    if (FHooks.tableExists(u"POSMD"_s)) {
        const QString stores = runOverlapPass(FContext, storePass, xYM);
        if (!stores.isEmpty())
            xMsg += u"門市電子發票(POSPI21):"_s + stores;
    }
    return xMsg.isEmpty();
}

// Cuts the year and month from the date and the track from the number: "20240315" and "AB12345678"
// are checked as "202403" and "AB". The digits of the number play no part in the answer, which is
// "Y" for a valid track and "E" otherwise.
QString EInvoiceService::CheckInvoiceNoEng(const QString &xDate, const QString &xInvoiceNo)
{
    return FHooks.validTrack(xDate.left(6), xInvoiceNo.left(2)) ? u"Y"_s : u"E"_s;
}

// Copies the allocation lines with WF014 'N' into the tables that CheckEINVNumber later compares.
// Each line is first looked up by its key and then added or updated, so running it again for the
// same allocation refreshes the rows instead of doubling them.
void EInvoiceService::DefaultTAXMB_POSMD(
    const QString &xWE001, const QString &xWE003, const QString &xWE004, const QString &xWE005)
{
    OwnQuery allocation = OwnQuery::company(FContext.Company, u"Query1"_s);
    OwnQuery range = OwnQuery::company(FContext.Company, u"Query2"_s);
    FContext.PrepareSQL(&allocation, u"SELECT MA001 FROM TAXMA WHERE MA003=:MA003 ORDER BY MA001 "_s, false);
    // Without a declaring company there is no key for the TAXMB rows, so the method stops here
    // before anything has been written.
    if (!FContext.RunSQL(&allocation, QVariantList { xWE001 }, 0, true) || allocation.isEmpty()) {
        allocation.close();
        FHooks.showMessage(u"找不到總公司統一編號 的 申報公司資料檔"_s);
        return;
    }
    // If several companies share the tax number, the lowest MA001 is taken, because the query is
    // sorted by it.
    const QString company = str(allocation, u"MA001"_s);
    allocation.close();

    // Company ranges from the lines of class "Y".
    FContext.PrepareSQL(&allocation, kAllocationSQL, false);
    if (FContext.RunSQL(&allocation, QVariantList { xWE001, xWE003, xWE004, xWE005, u"Y"_s }, 0, true)) {
        for (allocation.first(); !allocation.eof(); allocation.next()) {
            // WF004 is the last month of the period and the range starts one month earlier:
            // "202404" gives MB002 "202403" and MB003 "202404". The lookup below uses the same
            // derived month, so both places must change together.
            const QString firstMonth = YmAddMonths(str(allocation, u"WF004"_s), -1);
            const int order = allocation.fieldByName(u"WF016"_s).asInteger();
            const QString track = str(allocation, u"WF005"_s);
            FContext.PrepareSQL(&range,
                u"SELECT * FROM TAXMB WHERE MB001=:MB001 AND MB002=:MB002 AND MB004=:MB004 AND MB005=:MB005 "_s,
                false);
            if (!FContext.RunSQL(&range,
                    QVariantList { company, firstMonth, str(allocation, u"WF003"_s), order }, 0, true))
                continue;
            // The key columns are written just for a new row; a row that was found already carries
            // them. MB008 and MB009 are likewise emptied once, on adding, and keep their contents
            // on a later run.
            if (range.isEmpty()) {
                range.append();
                // Has to follow append or edit: audit columns depend on the state of the dataset,
                // as FieldsService::DefaultManagerField shows.
                FHooks.defaultManagerField(&range);
                setText(range, u"MB001"_s, company);
                setText(range, u"MB002"_s, firstMonth);
                setText(range, u"MB003"_s, str(allocation, u"WF004"_s));
                setText(range, u"MB004"_s, str(allocation, u"WF003"_s));
                range.fieldByName(u"MB005"_s).setAsInteger(order);
                setText(range, u"MB008"_s, QString());
                setText(range, u"MB009"_s, QString());
            } else {
                range.edit();
                FHooks.defaultManagerField(&range);
            }
            // Joins track and number, so "AB" and "12340000" become "AB12340000". companyPass
            // compares these joined texts; the POSMD rows further down keep the two parts in
            // separate columns.
            setText(range, u"MB006"_s, track + str(allocation, u"WF007"_s));
            setText(range, u"MB007"_s, track + str(allocation, u"WF008"_s));
            range.post();
            range.close();
        }
    }
    allocation.close();

    // By now the company ranges are posted, so a company without this table still gets its TAXMB
    // rows.
    if (!FHooks.tableExists(u"POSMD"_s))
        return;
    // Store ranges from the lines of class "N".
    FContext.PrepareSQL(&allocation, kAllocationSQL, false);
    if (FContext.RunSQL(&allocation, QVariantList { xWE001, xWE003, xWE004, xWE005, u"N"_s }, 0, true)) {
        for (allocation.first(); !allocation.eof(); allocation.next()) {
            const QString firstMonth = YmAddMonths(str(allocation, u"WF004"_s), -1);
            const int order = allocation.fieldByName(u"WF016"_s).asInteger();
            // WF017 takes precedence as the store; WF012 is used when it is empty.
            QString store = str(allocation, u"WF017"_s);
            if (store.isEmpty())
                store = str(allocation, u"WF012"_s);
            // POSMD keeps the kind with a leading zero, so a WF003 of "7" is looked up and stored
            // as "07".
            const QString kind = u'0' + str(allocation, u"WF003"_s);
            FContext.PrepareSQL(&range,
                u"SELECT * FROM POSMD WHERE MD001=:MD001 AND MD002=:MD002 AND MD003=:MD003 AND MD004=:MD004 "
                u"AND MD006=:MD006 AND MD011=:MD011 "_s,
                false);
            if (!FContext.RunSQL(&range,
                    QVariantList { store, kind, firstMonth, str(allocation, u"WF006"_s),
                        str(allocation, u"WF005"_s), order },
                    0, true))
                continue;
            if (range.isEmpty()) {
                range.append();
                FHooks.defaultManagerField(&range);
                setText(range, u"MD001"_s, store);
                setText(range, u"MD002"_s, kind);
                setText(range, u"MD003"_s, firstMonth);
                setText(range, u"MD004"_s, str(allocation, u"WF006"_s));
            } else {
                range.edit();
                FHooks.defaultManagerField(&range);
            }
            // These columns are set for new and found rows alike. For a found row MD006 and MD011
            // do not change, since both were part of the lookup; what a rerun can alter is the
            // last month, the two numbers and MD012.
            setText(range, u"MD005"_s, str(allocation, u"WF004"_s));
            setText(range, u"MD006"_s, str(allocation, u"WF005"_s));
            setText(range, u"MD007"_s, str(allocation, u"WF007"_s));
            setText(range, u"MD008"_s, str(allocation, u"WF008"_s));
            range.fieldByName(u"MD011"_s).setAsInteger(order);
            setText(range, u"MD012"_s, str(allocation, u"WF002"_s));
            range.post();
            range.close();
        }
    }
    allocation.close();
}

// Returns true when no other live document of the month bears the invoice number, and false with
// the reason and both document numbers in xMsg. COPTG and POSTA are the tables it knows; for
// another name it runs no query and returns true with an empty message.
bool EInvoiceService::CheckEINV0401(const QString &xTable, const QString &xYM, const QString &xKey1,
    const QString &xKey2, const QString &xInvNo, QString &xMsg)
{
    xMsg.clear();
    OwnQuery &other = OwnQuery::kept(FDuplicates, FContext.Company, u"Query1"_s);
    // The query object lives on in FDuplicates for the next call, but its rows are released on
    // every way out, including an exception.
    const auto closeQuery = qScopeGuard([&other] { other.close(); });
    // Both statements name their parameters in this order. The first value keeps the document from
    // being found as its own duplicate, and it is compared with a key whose first part is
    // right-trimmed: "A1" and "0001" must arrive as "A10001". A trailing blank in xKey1 would give
    // "A1 0001", which no longer matches the document's own row.
    const QVariantList values { QString(xKey1 + xKey2), xYM, xInvNo };
    bool duplicate = false;
    if (xTable == u"COPTG"_s) {
        FContext.PrepareSQL(&other,
            u" SELECT * FROM COPTG WHERE (TG263<>'Y') AND (RTRIM(TG001)+TG002)<>:K1 AND TG038=:YM AND TG014=:TG014 "_s,
            false);
        if (FContext.RunSQL(&other, values, 0, true) && !other.isEmpty()) {
            duplicate = true;
            xMsg = u"XXX 銷貨單 發生同店重號.放棄上傳.發票號碼:"_s + xInvNo + u" 銷貨單號: "_s + xKey1 + u'-'
                + xKey2 + u',' + str(other, u"TG001"_s) + u'-' + str(other, u"TG002"_s);
        }
    } else if (xTable == u"POSTA"_s) {
        FContext.PrepareSQL(&other,
            u" SELECT * FROM POSTA LEFT JOIN POSMC ON STORENO=MC001 WHERE (CANCEL<>'Y') AND "
            u"(RTRIM(STORENO)+POSNO<>:K2) AND SUBSTRING(DATE1,1,6)=:YM AND TAXNO=:TG014 "_s,
            false);
        if (FContext.RunSQL(&other, values, 0, true) && !other.isEmpty()) {
            duplicate = true;
            // The store of the row found decides the wording: equal to xKey1 it is a repeat within
            // the store, otherwise one between two stores.
            const QString store = str(other, u"STORENO"_s);
            xMsg = (store == xKey1 ? u"XXX 收銀單 發生同店重號.放棄上傳.發票號碼:"_s
                                   : u"XXX 收銀單 發生不同店重號.放棄上傳.發票號碼:"_s)
                + xInvNo + u" 收銀單號: "_s + xKey1 + u'-' + xKey2 + u',' + store + u'-'
                + str(other, u"POSNO"_s);
        }
    }
    return !duplicate;
}

// Recomputes the state column from the other columns in one statement. xWhere is appended as it is
// and must bring its own WHERE keyword; an empty text updates the whole table.
void EInvoiceService::DoUpdatePOSTG266(const QString &xWhere)
{
    // The first matching WHEN wins, so the order matters. A row that meets the conditions of
    // '4.跳號' also meets those of '1.發票開立', which therefore has to come later. In the same way the
    // '5.折讓單' case, which requires an empty TAXNO, must stand before the general test for an empty
    // TAXNO.
    static const QString state
        = u" CASE "
          u" WHEN CANCEL='N' AND RET_GOOD='N' AND RET_NEW='Y' AND PRICE_D<0 AND ISNULL(POSNO_O,'')<>'' "
          u" AND ISNULL(TAXNO,'')='' AND ISNULL(TAXNO_O,'')<>'' AND INVKIND='4' THEN '5.折讓單' "
          u" WHEN INVKIND='4' AND ISNULL(TAXNO,'')<>'' AND TG263='N' AND TG259='N' AND TG264='N' AND "
          u"CANCEL='Y' "
          u" THEN '4.跳號' "
          u" WHEN INVKIND='4' AND TG272='y' THEN '3.發票註銷' "
          u" WHEN TG263='Y' AND INVKIND='4' THEN '2.發票作廢' "
          u" WHEN INVKIND='4' AND ISNULL(TAXNO,'')<>'' AND TG263='N' THEN '1.發票開立' "
          u" WHEN ISNULL(TAXNO,'')='' THEN '' "
          u" ELSE '9.無法判斷' END "_s;
    OwnQuery update = OwnQuery::company(FContext.Company, u"Update1"_s);
    // The first character alone is stored: '5.折讓單' becomes '5', and the empty state stays empty.
    if (FContext.PrepareSQL(
            &update, u" UPDATE POSTA SET TG266=SUBSTRING("_s + state + u",1,1) "_s + xWhere, false))
        FContext.RunSQL(&update, QVariant(), 0, true);
}

// Lists the messages dated from xDate1 to xDate2 that are not finished. The findings reach the
// caller as lines added to xList, not through the return value; lines already in the list stay.
bool EInvoiceService::checkTAXWCError(
    const QString &xDate1, const QString &xDate2, const QString &xWhere, QStringList &xList)
{
    const bool isSchedule = CallWork && CallWork->ownerPrId == u"DISPATCHER"_s;
    OwnQuery turnkey = OwnQuery::company(FContext.Company, u"Query5"_s);
    try {
        QStringList lines = TaxwcStatusQueryLines();
        // The condition is complete before xWhere is added, so xWhere must be empty or begin with
        // AND. The two dates are bound in the order in which they appear here.
        ReplaceTaggedLine(lines, u"/*WHERE*/"_s,
            u"/*WHERE*/ WHERE (WC084<>'C') AND (WC084<>'G')   AND  ( (WC004>= :DATE1) AND (WC004<= :DATE2) ) "_s
                + xWhere,
            false);
        FContext.PrepareSQL(&turnkey, lines.join(u"\r\n"_s), false);
        if (FContext.RunSQL(&turnkey, QVariantList { xDate1, xDate2 }, 0, true)) {
            for (turnkey.first(); !turnkey.eof(); turnkey.next()) {
                // The fields are read by the aliases of TaxwcStatusQueryLines, so this name and
                // the captions below must match that select to the letter.
                const QString status = str(turnkey, u"TRUNKEY狀態"_s);
                // The WHERE has already dropped the exact code 'G'; this also skips an unlisted
                // code beginning with G, which the CASE hands through unchanged.
                if (status.startsWith(u'G'))
                    continue;
                const QString line = status + u' ' + str(turnkey, u"傳送或接收"_s) + u" 發票號碼: "_s
                    + str(turnkey, u"發票號碼"_s) + u" 訊息類別: "_s + str(turnkey, u"訊息類別"_s)
                    + u" 開立日期: "_s + str(turnkey, u"開立日期"_s) + u" 來源單別: "_s
                    + str(turnkey, u"來源單別"_s) + u" 來源單號: "_s + str(turnkey, u"來源單號"_s);
                // A Turnkey error is an error line of the run (and of SYSKD), so it is counted as one.
                if (status.startsWith(u'E'))
                    FHooks.addResultError(&xList, u"TRUNKEY狀態:"_s + line, u"checkTAXWCError"_s, isSchedule);
                else
                    xList.append(u"WWW TRUNKEY狀態:"_s + line);
            }
        }
        turnkey.close();
    } catch (const std::exception &e) {
        // A failure is turned into an error line and does not reach the caller. Lines gathered
        // before it remain in xList.
        turnkey.close();
        FHooks.addResultError(&xList, u"檢查 TRUNKEY狀態 回寫有誤. 訊息:"_s + plat::errorText(e),
            u"checkTAXWCError"_s, isSchedule);
    }
    return false;
}

// Rewrites the file in place without its empty namespace attributes, as UTF-8 with a byte order
// mark and CRLF line ends. Failing to read or to write throws plat::Error with the file name.
void EInvoiceService::clearXMLNS(const QString &xXMLFileName)
{
    const QString fileName = plat::paths::toLocal(xXMLFileName);
    QString text = ReplaceAll(readUtf8(fileName), u"xmlns=\"\""_s, QString(), false);
    text = plat::trim(text);
    QString lines = text;
    // The pairs must be replaced first. Taking single carriage returns first would turn "a\r\nb"
    // into "a\n\nb" and add a blank line at each break.
    lines.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    QByteArray out("\xEF\xBB\xBF");
    // The last line gets a line end too: "a\nb" is written as "a\r\nb\r\n". A text that is empty
    // after trimming leaves just the byte order mark.
    if (!lines.isEmpty())
        out += (lines.split(u'\n').join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
    QString error;
    if (!plat::saveFileAtomically(fileName, out, error))
        throw plat::Error(u"Cannot write file \""_s + fileName + u"\". "_s + error);
}

// Replaces the MC006 quantities of one store on the application server with the sums of its sales
// lines. True means that the server answered "Y"; another answer is shown and gives false, while
// an exception from the call is shown and passed on, so callers must be ready for both.
bool EInvoiceService::UploadINVMC006(const QString &xStoreno, bool xShowMessage, const QString &xDate)
{
    CursorWait();
    // The destructor resets the cursor on each return and also when an exception leaves the
    // method.
    struct RestoreCursor {
        ~RestoreCursor() { CursorDefault(); }
    } restore;

    OwnQuery sums = OwnQuery::company(FContext.Company, u"Query1"_s);
    // The conditions on POSTA drop lines without a matching header, so the LEFT JOIN acts as an
    // inner one. Both date limits apply: an xDate of "20130101" still counts from 20130901 on.
    FContext.PrepareSQL(&sums,
        u" SELECT INVMB001,ISNULL(SUM(QTY),0) AS QTYSUM FROM POSTB  LEFT JOIN POSTA ON "
        u"POSTA.STORENO=POSTB.STORENO AND POSTA.POSNO=POSTB.POSNO WHERE POSTA.DATE1>='20130901' AND  "
        u"POSTA.CANCEL<>'Y' AND POSTA.EXPORT='N' AND POSTB.STORENO=:A AND POSTA.DATE1 >=:DATE GROUP BY INVMB001  "_s,
        false);
    // Without the sums nothing is sent: a reset alone would zero every quantity.
    if (!FContext.RunSQL(&sums, QVariantList { xStoreno, xDate }, 0, true))
        return false;
    // The reset and the new quantities go in one call, so the server runs them as one transaction.
    QVariantList statements { QString(
        u"UPDATE INVMC SET MC006=0 WHERE MC002="_s + QuotedStr(xStoreno) + u" AND MC006<> 0 "_s) };
    for (sums.first(); !sums.eof(); sums.next())
        statements.append(QString(u"UPDATE INVMC SET MC006="_s
            + plat::floatToStr(sums.fieldByName(u"QTYSUM"_s).asFloat()) + u" WHERE MC001="_s
            + QuotedStr(str(sums, u"INVMB001"_s)) + u" AND MC002="_s + QuotedStr(xStoreno) + u"  "_s));
    // The list starts with the reset, so a size of one means that no item had a sale. The reset is
    // still sent, which brings leftover quantities to zero.
    const bool noSums = statements.size() == 1;
    sums.close();

    // Keeps the text of the last statement only; without sums that is the reset.
    Glb->ApServiceDataStr = u"TransactionSQL,SQL="_s + statements.last().toString();
    QVariant reply;
    try {
        reply = FHooks.appService(u"TransactionSQL"_s, QVariantList { QVariant(statements), Glb->ApDBName },
            Glb->ApDBName, u"DU_ZidivodO.Class1"_s);
    } catch (const std::exception &e) {
        FHooks.showMessage(u"上傳未過帳銷售量錯誤."_s + plat::errorText(e));
        throw;
    }
    if (reply.toString() != u"Y"_s) {
        FHooks.showMessage(u"上傳未過帳銷售量錯誤."_s + reply.toString());
        return false;
    }
    if (noSums && xShowMessage)
        FHooks.showMessage(u"無未過帳資料.更新完成."_s);
    return true;
}
