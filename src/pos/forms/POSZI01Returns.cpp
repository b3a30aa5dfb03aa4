// TfrmPOSZI01: returns - choosing the returned bill, copying it into a re-issue,
// writing the offsetting return bill and writing a missing one afterwards.
#include "pos/forms/POSZI01.h"

#include "controls/ChoiceDialog.h"
#include "controls/ZtControls.h"
#include "core/CallWork.h"
#include "core/DataSetHelpers.h"
#include "core/Global.h"
#include "core/TextUtils.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/DelphiFormat.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "pos/PosPayment.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

// The returned bill with its lines, one row per line; the header's columns unqualified,
// the line's colliding ones aliased.
QString sourceBillSql(bool xReissue)
{
    return u"SELECT A.*,B.ITEM,B.INVMB001,B.BARCODE,B.QTY,B.TB202,B.DEPAMENT,B.CHGPRICE,B.ERROR,B.MERCHTYPE,"
           u"B.MERCHTYPEI,B.MERCHTYPEM,B.DISTOTAL,B.TB200,B.TB201,B.TB203,B.TB204,B.TB205,B.TB206,B.TB207,"
           u"B.TB208,B.TB209,B.TB210,B.TB211,B.TB212,B.BONUSCOUNT,B.BOUDLENO,B.COST,B.PRONO,"
           u"C.MB001,C.MB002,C.MB003,C.MB004,C.MB005,C.MB007,C.MB008,C.MB013,C.MB029,C.MB047,C.MB050,C.MB080,"
           u"C.MB081,C.MB090,C.MB097,C.MB201,"
           u"B.PRICE AS PRICEB,B.TAX AS TAXB,B.TOTAL AS TOTALB,B.CANCEL AS CANCELB,B.CONFIRM AS CONFIRMB,"
           u"B.DISCOUNT AS DISCOUNTB,D.MERCHNAME AS MERCHNAME1,E.MERCHNAME AS MERCHNAME2,"_s
        + (xReissue ? u"G.MERCHNAME AS MERCHNAME3,"_s : QString())
        + u"F.MC007 FROM POSTA A WITH (NOLOCK) "
          u"LEFT JOIN POSTB B WITH (NOLOCK) ON A.STORENO=B.STORENO AND A.POSNO=B.POSNO "
          u"LEFT JOIN INVMB C WITH (NOLOCK) ON INVMB001=C.MB001 "
          u"LEFT JOIN POSME D WITH (NOLOCK) ON D.MERCHTYPE=B.MERCHTYPE "
          u"LEFT JOIN POSME E WITH (NOLOCK) ON E.MERCHTYPE=B.MERCHTYPEI "
          u"LEFT JOIN INVMC F WITH (NOLOCK) ON MC001=C.MB001 AND MC002=A.STORENO "_s
        + (xReissue ? u"LEFT JOIN POSME G WITH (NOLOCK) ON G.MERCHTYPE=B.MERCHTYPEM "_s : QString())
        + u"WHERE A.STORENO=:STORENO AND A.POSNO=:POSNO ORDER BY B.ITEM"_s;
}

// The offsetting header's columns and where each value comes from.
enum class From { Source, Negated, Screen, Const, ScreenDate, SourceOf, NewNumber, Kind, Time, Points };
struct Column {
    const char *name;
    From from;
    const char *arg = ""; // the constant, or the source column of SourceOf / the screen column
};

const Column kHeader[] = { { "BONUSALL", From::Negated }, { "BONUSDIS", From::Negated },
    { "CANCEL", From::Const, "N" }, { "CASH", From::Negated }, { "CLERKNO", From::Screen, "CLERKNO" },
    { "CNO", From::Source }, { "CONFIRM", From::Const, "N" }, { "CONO", From::Source },
    { "CON_DATE", From::ScreenDate }, { "COST1", From::Const, "0" }, { "COST2", From::Const, "0" },
    { "CREDITCARD", From::Negated }, { "CUSLEVEL", From::Source }, { "DATE1", From::ScreenDate },
    { "DATE1_O", From::SourceOf, "DATE1" }, { "DISCOUNT", From::Negated }, { "EXPORT", From::Const, "N" },
    { "INVKIND", From::Kind }, { "NOTPAYED", From::Negated }, { "PAYBILL", From::Negated },
    { "PAYED", From::Negated }, { "POSID", From::Screen, "POSID" }, { "POSNO", From::NewNumber },
    { "POSNO_O", From::SourceOf, "POSNO" }, { "PRICE", From::Negated }, { "PRICE_D", From::Const, "0" },
    { "PRICE_O", From::Const, "0" }, { "PS", From::Source }, { "RET_GOOD", From::Const, "Y" },
    { "RET_NEW", From::Const, "N" }, { "SALEMAN", From::Const, "" }, { "STORENO", From::Screen, "STORENO" },
    { "STORENO_O", From::SourceOf, "STORENO" }, { "TAX", From::Negated }, { "TAXNO", From::Const, "" },
    { "TAXNO_O", From::SourceOf, "TAXNO" }, { "TG041", From::Const, "0" }, { "TG251", From::Const, "" },
    { "TG252", From::Const, "0" }, { "TG253", From::Const, "" }, { "TG254", From::Const, "" },
    { "TG255", From::Const, "" }, { "TG256", From::Const, "" }, { "TG257", From::Const, "N" },
    { "TG258", From::Const, "" }, { "TG259", From::Const, "N" }, { "TG260", From::Const, "" },
    { "TG261", From::Const, "" }, { "TG262", From::Const, "" }, { "TG263", From::Const, "N" },
    { "TG264", From::Const, "N" }, { "TG265", From::Source }, { "TG266", From::Const, "" },
    { "TG267", From::Const, "" }, { "TG268", From::Const, "" }, { "TG269", From::Source },
    { "TG270", From::Const, "" }, { "TG271", From::Const, "N" }, { "TG272", From::Const, "N" },
    { "TIME1", From::Time }, { "TOTAL", From::Negated }, { "BONUSOLD", From::Points },
    { "TA050", From::Negated }, { "TA051", From::Negated }, { "TA052", From::Negated },
    { "TA053", From::Negated }, { "TA054", From::Negated }, { "TA055", From::Negated },
    { "TA056", From::Source }, { "TA057", From::Source }, { "TA058", From::Source },
    { "TA059", From::Source }, { "TA060", From::Source }, { "TA061", From::Source },
    { "TAXTOTAL", From::Negated }, { "TA062", From::Source }, { "TA063", From::Negated } };

// The offsetting line's columns: source, source negated exactly, or as named.
enum class LineValue { Source, Negated, Of, NegatedOf, Zero, Store, Number };
struct LineColumn {
    const char *name;
    LineValue from;
    const char *arg = "";
};

const LineColumn kLine[] = { { "BARCODE", LineValue::Source }, { "BONUSCOUNT", LineValue::Zero },
    { "BOUDLENO", LineValue::Source }, { "CANCEL", LineValue::Of, "CANCELB" },
    { "CHGPRICE", LineValue::Source }, { "CONFIRM", LineValue::Of, "CONFIRMB" },
    { "COST", LineValue::Source }, { "DEPAMENT", LineValue::Source },
    { "DISCOUNT", LineValue::Of, "DISCOUNTB" }, { "DISTOTAL", LineValue::Negated },
    { "ERROR", LineValue::Source }, { "INVMB001", LineValue::Source }, { "ITEM", LineValue::Source },
    { "MERCHTYPE", LineValue::Source }, { "MERCHTYPEI", LineValue::Source },
    { "MERCHTYPEM", LineValue::Source }, { "POSNO", LineValue::Number }, { "PRICE", LineValue::Of, "PRICEB" },
    { "PRONO", LineValue::Source }, { "QTY", LineValue::Negated }, { "STORENO", LineValue::Store },
    { "TAX", LineValue::NegatedOf, "TAXB" }, { "TB200", LineValue::Source }, { "TB201", LineValue::Source },
    { "TOTAL", LineValue::NegatedOf, "TOTALB" }, { "TB202", LineValue::Source },
    { "TB203", LineValue::Source }, { "TB204", LineValue::Source }, { "TB205", LineValue::Source },
    { "TB206", LineValue::Source }, { "TB207", LineValue::Source }, { "TB208", LineValue::Source },
    { "TB209", LineValue::Source }, { "TB210", LineValue::Source }, { "TB211", LineValue::Source },
    { "TB212", LineValue::Source } };

QString insertSql(const QString &xTable, const QStringList &xColumns)
{
    QStringList params;
    for (const QString &column : xColumns)
        params << u':' + column;
    return u"INSERT INTO "_s + xTable + u" ("_s + xColumns.join(u',') + u") VALUES ("_s + params.join(u',')
        + u")"_s;
}

// A field's value as bound: null stays null.
QVariant valueOf(TDataSet &xSet, const QString &xName)
{
    TField &field = xSet.fieldByName(xName);
    return field.isNull() ? QVariant() : field.value();
}

} // namespace

// ----- starting a return

void TfrmPOSZI01::DoReturn()
{
    Inputclear();
    if (qryMaster.state() != DataSetState::Browse) {
        ErrorMsg(u"帳單\"未結帳\"."_s);
        return;
    }
    int choice = 0;
    if (AskChoice(u"退貨單查詢:"_s, u"&1.以發票號碼||&2.以收銀單號||&3.以退貨過的發票號碼"_s, choice)
        != plat::mrOk)
        return;
    static const char *const items[] = { "W03", "W04", "W06" };
    if (choice < 1 || choice > 3)
        return;
    QVariant picked;
    if (!TztLookupEntries::showOpenWin(u"POSTA"_s, QString::fromLatin1(items[choice - 1]),
            QVariantList { PosSet.StoreNO }, false, nullptr, false, false, picked))
        return;
    const QVariantList row = picked.toList().value(0).toList(); // [count, value 1, ...]
    if (row.size() < 4)
        return;
    const QString store = row.value(1).toString().trimmed();
    const QString number = row.value(2).toString().trimmed();
    const QString invoice = row.value(3).toString().trimmed();
    ShowTitle(choice == 1 ? u"退貨處理:發票號碼:"_s + invoice + u" 收銀單號:"_s + number
                          : u"退貨處理:收銀單號:"_s + number + u" 發票號碼:"_s + invoice);
    DoReturnInsert(store, number, invoice);
}

// ----- the re-issue

bool TfrmPOSZI01::DoReturnInsert(const QString &xStoreno, const QString &xPosNO, const QString &xTaxNo)
{
    (void)xTaxNo;
    JustDoSQL(&qryUty,
        u" SELECT STORENO FROM POSTA AS A WITH (NOLOCK)  WHERE A.STORENO_O=:STORENO_O AND A.POSNO_O=:POSNO_O "
        u"AND A.RET_NEW='Y' AND A.CANCEL<>'Y' "_s,
        QVariantList { xStoreno, xPosNO }, 0, false);
    const bool again = qryUty.active() && !qryUty.isEmpty();
    qryUty.close();
    if (again) {
        ErrorMsg(u"已做過退換貨，不可重覆退."_s);
        return false;
    }
    JustDoSQL(&qryUty, sourceBillSql(true), QVariantList { xStoreno, xPosNO }, 0, false);
    const auto closeSource = qScopeGuard([this] { qryUty.close(); });
    if (!qryUty.active() || qryUty.isEmpty())
        return false;
    const auto src = [this](const QString &xName) { return qryUty.fieldByName(xName).asString(); };
    const auto whole = [this](const QString &xName) {
        return QString::number(qint64(std::nearbyint(qryUty.fieldByName(xName).asFloat())));
    };
    DoMyInsert();
    const auto set = [this](const QString &xName, const QString &xValue) {
        SetField(qryMaster.findField(xName), xValue, false);
    };
    for (const QString &name : { u"CNO"_s, u"CONO"_s, u"CUSLEVEL"_s, u"PS"_s })
        set(name, src(name));
    set(u"STORENO_O"_s, src(u"STORENO"_s));
    set(u"POSNO_O"_s, src(u"POSNO"_s));
    set(u"TAXNO_O"_s, src(u"TAXNO"_s));
    set(u"PRICE"_s, src(u"PRICE"_s));
    set(u"PRICE_O"_s, src(u"TOTAL"_s));
    set(u"DATE1_O"_s, src(u"DATE1"_s));
    for (const QString &name : { u"BONUSALL"_s, u"BONUSDIS"_s, u"TA050"_s, u"TA055"_s })
        set(name, whole(name));
    set(u"TA051"_s, src(u"TA051"_s));
    set(u"RET_NEW"_s, u"Y"_s);
    qryMaster.post();
    qryMaster.edit();
    bill.FReturn_Good = true;
    const auto reset = qScopeGuard([this] { bill.FReturn_Good = false; });
    DoHandOpen();
    const auto line = [this](const QString &xName, const QString &xValue) {
        SetField(qryHand1.findField(xName), xValue, false);
    };
    for (qryUty.first(); !qryUty.eof(); qryUty.next()) {
        if (qryUty.fieldByName(u"ITEM"_s).isNull())
            continue; // a bill without lines
        qryHand1.append();
        for (const QString &name : { u"ITEM"_s, u"TB201"_s, u"BARCODE"_s, u"PRONO"_s, u"INVMB001"_s })
            line(name, src(name));
        DoDefaultMB0XX(src(u"MB001"_s), &qryUty);
        line(u"QTY"_s, src(u"QTY"_s));
        line(u"PRICE"_s, src(u"PRICEB"_s));
        line(u"TAX"_s, src(u"TAXB"_s));
        line(u"TOTAL"_s, src(u"TOTALB"_s));
        for (const QString &name : { u"DEPAMENT"_s, u"COST"_s, u"CHGPRICE"_s })
            line(name, src(name));
        line(u"CANCEL"_s, src(u"CANCELB"_s));
        line(u"CONFIRM"_s, src(u"CONFIRMB"_s));
        line(u"ERROR"_s, src(u"ERROR"_s));
        line(u"DISCOUNT"_s, src(u"DISCOUNTB"_s));
        line(u"BOUDLENO"_s, src(u"BOUDLENO"_s));
        line(u"MERCHTYPE"_s, src(u"MERCHTYPE"_s));
        line(u"MERCHNAME"_s, src(u"MERCHNAME1"_s));
        for (const QString &name : { u"TB200"_s, u"DISTOTAL"_s, u"MERCHTYPEI"_s })
            line(name, src(name));
        line(u"MERCHNAMEI"_s, src(u"MERCHNAME2"_s));
        line(u"MERCHTYPEM"_s, src(u"MERCHTYPEM"_s));
        line(u"MERCHNAMEM"_s, src(u"MERCHNAME3"_s));
        line(u"TB207"_s, u"Y"_s);
        line(u"TB208"_s, src(u"TB208"_s));
        line(u"TB209"_s, src(u"TB209"_s));
        qryHand1.post();
    }
    return false;
}

// ----- the offsetting return bill

bool TfrmPOSZI01::DoReturnCANCEL(const QString &xStoreno, const QString &xPosNO, const QString &xTaxNo,
    int xMF003, bool isCheck, const QString &xNowDate)
{
    (void)xTaxNo;
    (void)xNowDate;
    if (isCheck) {
        JustDoSQL(&qryUty,
            u" SELECT STORENO,POSNO  FROM POSTA WITH (NOLOCK)  WHERE STORENO_O=:STORENO AND POSNO_O=:POSNO "
            u"AND RET_NEW='N' AND RET_GOOD='Y' AND CANCEL='N' "_s,
            QVariantList { xStoreno, xPosNO }, 0, false);
        const bool exists = qryUty.active() && !qryUty.isEmpty();
        qryUty.close();
        if (exists)
            return false;
    }
    JustDoSQL(&qryUty, sourceBillSql(false), QVariantList { xStoreno, xPosNO }, 0, false);
    const auto closeSource = qScopeGuard([this] { qryUty.close(); });
    if (!qryUty.active() || qryUty.isEmpty())
        return true;
    bill.FReturn_Good = true;
    const auto reset = qScopeGuard([this] { bill.FReturn_Good = false; });

    const QString store = M(u"STORENO"_s), date = M(u"DATE1"_s);
    const auto src = [this](const QString &xName) { return valueOf(qryUty, xName); };
    const auto num = [this](const QString &xName) { return qryUty.fieldByName(xName).asFloat(); };
    QString number;
    // the header, its lines and the returned bill's mark are written together or not at all
    try {
        plat::db::Transaction transaction(conn2);
        number = dm->GetPOSNO(u"POSTA"_s, u"STORENO,POSNO"_s, store, date, M(u"POSID"_s));
        QStringList columns;
        FInsertPOSTA = QVariantList(80);
        int n = 0;
        qryUty.first();
        for (const Column &c : kHeader) {
            const QString name = QString::fromLatin1(c.name);
            const QString arg = QString::fromLatin1(c.arg);
            QVariant value;
            switch (c.from) {
            case From::Source:
                value = src(name);
                break;
            case From::Negated:
                value = pos::negatedWhole(num(name));
                break;
            case From::Screen:
                value = M(arg);
                break;
            case From::Const:
                value = arg;
                break;
            case From::ScreenDate:
                value = date;
                break;
            case From::SourceOf:
                value = src(arg);
                break;
            case From::NewNumber:
                value = number;
                break;
            case From::Kind:
                value = MA(u"KIND"_s);
                break;
            case From::Time:
                value = plat::clock().now().toString(u"HHmm"_s);
                break;
            case From::Points:
                value = xMF003;
                break;
            }
            columns << name;
            FInsertPOSTA[n++] = value;
        }
        const auto run = [this](TADOQuery &xQuery, const QVariantList &xValues) {
            Glb->runSqlError.clear();
            if (!dm->RunSQL(&xQuery, xValues, 0, false))
                throw plat::Error(Glb->runSqlError.isEmpty() ? xQuery.sqlText() : Glb->runSqlError);
        };
        InsertPOSTA.connection = &conn2;
        dm->PrepareSQL(&InsertPOSTA, insertSql(u"POSTA"_s, columns), false);
        run(InsertPOSTA, FInsertPOSTA);

        QStringList lineColumns;
        for (const LineColumn &c : kLine)
            lineColumns << QString::fromLatin1(c.name);
        InsertPOSTB.connection = &conn2;
        dm->PrepareSQL(&InsertPOSTB, insertSql(u"POSTB"_s, lineColumns), false);
        for (qryUty.first(); !qryUty.eof(); qryUty.next()) {
            if (qryUty.fieldByName(u"ITEM"_s).isNull())
                continue; // a bill without lines
            FInsertPOSTB = QVariantList(45);
            int k = 0;
            for (const LineColumn &c : kLine) {
                const QString name = QString::fromLatin1(c.name);
                const QString arg = QString::fromLatin1(c.arg);
                QVariant value;
                switch (c.from) {
                case LineValue::Source:
                    value = src(name);
                    break;
                case LineValue::Negated:
                    value = -num(name);
                    break;
                case LineValue::Of:
                    value = src(arg);
                    break;
                case LineValue::NegatedOf:
                    value = -num(arg);
                    break;
                case LineValue::Zero:
                    value = 0;
                    break;
                case LineValue::Store:
                    value = store;
                    break;
                case LineValue::Number:
                    value = number;
                    break;
                }
                FInsertPOSTB[k++] = value;
            }
            run(InsertPOSTB, FInsertPOSTB);
        }
        // the returned bill's keys travel as values
        UpdatePOSTA.connection = &conn2;
        dm->PrepareSQL(&UpdatePOSTA,
            u" UPDATE POSTA SET RET_GOOD='Y'   WHERE STORENO=:STORENO AND POSNO=:POSNO "_s, false);
        run(UpdatePOSTA, QVariantList { xStoreno, xPosNO });
        transaction.commit();
    } catch (const std::exception &e) {
        ShowMessage(u"XXX 沖帳退貨 寫入失敗,未產生: "_s + plat::errorText(e));
        return false;
    }
    qryUty.first();
    UpdateBonus(qryUty.fieldByName(u"CNO"_s).asString().trimmed(), date,
        int(std::nearbyint(xMF003 - num(u"BONUSALL"_s) + num(u"BONUSDIS"_s))));
    return true;
}

// ----- a missing offsetting bill written afterwards

bool TfrmPOSZI01::doReturnCANCEL_HandMake()
{
    if (M(u"RET_NEW"_s) != u"Y"_s) {
        ShowMessage(u"XXX 這不是 退貨重開 收銀單"_s);
        return false;
    }
    // the offsetting bill written at the total takes the next number of the re-issue's
    const QString posNo = M(u"POSNO"_s);
    const QString expected = posNo.left(9) + ZeroPadInt(plat::strToIntDef(posNo.mid(9, 4), 0) + 1, 4);
    OwnQuery query = OwnQuery::company(*dm, u"Query1"_s);
    dm->JustDoSQL(&query, u"SELECT * FROM POSTA WHERE STORENO=:A AND POSNO=:B "_s,
        QVariantList { M(u"STORENO"_s), expected }, 0, false, false);
    const bool found = query.active() && query.recordCount() == 1
        && query.fieldByName(u"RET_GOOD"_s).asString().trimmed() == u"Y"_s;
    query.close();
    if (found) {
        ShowMessage(u"XXX 單號"_s + expected + u"  沖帳退貨已存在. 略過補產生"_s);
        return false;
    }
    const auto num = [this](const QString &xName) { return qryMaster.fieldByName(xName).asFloat(); };
    const int points = int(std::nearbyint(num(u"BONUSOLD"_s) + num(u"BONUSALL"_s) - num(u"BONUSDIS"_s)));
    // the duplicate test of the total stays on: an offsetting bill under another number counts too
    if (!DoReturnCANCEL(M(u"STORENO_O"_s), M(u"POSNO_O"_s), M(u"TAXNO_O"_s), points, true, M(u"DATE1"_s))) {
        JustDoSQL(&qryUty,
            u" SELECT POSNO FROM POSTA WITH (NOLOCK)  WHERE STORENO_O=:STORENO AND POSNO_O=:POSNO "
            u"AND RET_NEW='N' AND RET_GOOD='Y' AND CANCEL='N' "_s,
            QVariantList { M(u"STORENO_O"_s), M(u"POSNO_O"_s) }, 0, false);
        const QString existing = qryUty.active() && !qryUty.isEmpty()
            ? qryUty.fieldByName(u"POSNO"_s).asString().trimmed()
            : QString();
        qryUty.close();
        if (!existing.isEmpty())
            ShowMessage(u"XXX 單號"_s + existing + u"  沖帳退貨已存在. 略過補產生"_s);
        return false;
    }
    const QString member = M(u"CNO"_s);
    if (member.isEmpty()) {
        ShowMessage(u"OK.非會員不用重計紅利"_s);
        return false;
    }
    QString message;
    if (CallWork)
        ClearCallWork(CallWork);
    const bool called = CallWorkBatch(u"POSPB12"_s, u"紅利點數重計作業(POSPB12)"_s,
        u"rgDate=20150101,"_s + NowDate() + u"||rgVIPNO="_s + member, message);
    if (called && CallWork && CallWork->result)
        ShowMessage(u"紅利重計OK"_s);
    else
        ShowMessage(message.isEmpty() ? u"XXX 紅利點數重計作業(POSPB12) 未執行"_s : message);
    return false;
}
