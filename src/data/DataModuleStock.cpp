// Stock, cost, forecast and attendance services.
#include "data/dmBase.h"

#include "core/DataSetHelpers.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/NowTexts.h"
#include "core/NumberUtils.h"
#include "core/TextUtils.h"
#include "platform/DelphiFormat.h"
#include "platform/DelphiText.h"
#include "platform/Errors.h"

using namespace Qt::StringLiterals;

namespace {

// Quantity columns of the item stock summary; each is followed by its amount column.
constexpr int kQuantityColumns[] = { 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24 };

QString lcColumn(int number)
{
    return u"LC"_s + plat::formatZeroPad(number, 3);
}

bool isYes(const TDataSet &dataSet, const QString &name)
{
    return dataSet.fieldByName(name).asString() == u"Y";
}

bool isBlank(const TDataSet &dataSet, const QString &name)
{
    return plat::trim(dataSet.fieldByName(name).asString()).isEmpty();
}

// A failure answered by the return value: its text is kept where RunSQL keeps
// its own (runSqlError) and written to the program's log.
void keepFailure(const QString &routine)
{
    Glb->runSqlError = u"XXX "_s + routine + u": "_s + plat::currentErrorText();
    AppendProgramLog(Glb->runSqlError);
}

} // namespace

bool TdmBase::updateINVMB048049(const QString &xTD004, const QString &xTC005, double xPrice)
{
    if (xPrice == 0)
        return true;
    try {
        Query1.close();
        Query1.setSQL(u"UPDATE $$INVMB "_s + u" SET MB048=:MB048,MB049=:MB049 WHERE MB001=:MB001 "_s);
        TransSqlCommand(u"Query1"_s);
        Query1.paramByName(u"MB001"_s).setAsString(xTD004);
        Query1.paramByName(u"MB048"_s).setAsString(xTC005);
        Query1.paramByName(u"MB049"_s).setAsFloat(xPrice);
        Query1.execSQL();
        return true;
    } catch (...) {
        keepFailure(u"updateINVMB048049"_s);
        Query1.close();
        return false;
    }
}

int TdmBase::updatePURMB_INVMB048049(const QString &xMB001)
{
    CursorWait();
    int count = 0;
    try {
        Query2.close();
        Query2.clearSQL();
        Query2.addSQL(u"  select MA001,INVMB.MB001,INVMB.MB048,INVMB.MB049,MA021, "_s);
        Query2.addSQL(
            u" PRICE=(SELECT TOP 1 MB011  FROM PURMB WHERE PURMB.MB001=INVMB.MB001 AND PURMB.MB002=INVMB.MB032  ORDER BY MB014 DESC), "_s);
        Query2.addSQL(
            u" DOLLAR=(SELECT TOP 1 MB003 FROM PURMB WHERE PURMB.MB001=INVMB.MB001 AND PURMB.MB002=INVMB.MB032  ORDER BY MB014 DESC) "_s);
        Query2.addSQL(u" from $$INVMB INVMB LEFT JOIN PURMA ON MA001=MB032 "_s);
        // The item is a parameter, not a quoted literal.
        Query2.addSQL(xMB001.isEmpty() ? u" WHERE INVMB.MB025='P'  "_s
                                       : u" WHERE INVMB.MB025='P' AND INVMB.MB001=:MB001"_s);
        Query2.addSQL(u" ORDER BY INVMB.MB001 "_s);
        if (!xMB001.isEmpty())
            Query2.paramByName(u"MB001"_s).setAsString(xMB001);
        Query2.open();
        for (Query2.first(); !Query2.eof(); Query2.next()) {
            const QString dollar = Query2.fieldByName(u"DOLLAR"_s).asString();
            const QString price = Query2.fieldByName(u"PRICE"_s).asString();
            if (Query2.fieldByName(u"MB048"_s).asString() == dollar
                && Query2.fieldByName(u"MB049"_s).asString() == price)
                continue;
            if (dollar.isEmpty())
                continue;
            updateINVMB048049(
                Query2.fieldByName(u"MB001"_s).asString(), dollar, Query2.fieldByName(u"PRICE"_s).asFloat());
            ++count;
        }
        Query2.close();
    } catch (...) {
        keepFailure(u"updatePURMB_INVMB048049"_s);
        CursorDefault();
        return -1;
    }
    CursorDefault();
    return count;
}

void TdmBase::DoINVLC_COST(const QString &xLB001, const QString &xLB002, double xLB010)
{
    const QVariantList key { xLB001, xLB002 };
    PrepareSQL(&Query4, u"SELECT * FROM INVLB WHERE LB001=:LB001 AND LB002=:LB002 "_s, true);
    RunSQL(&Query4, key, 0, true);
    PrepareSQL(&Query5,
        u"SELECT *,(LC004+LC006-LC008-LC010+LC012+LC014-LC016+LC018+LC020-LC022-LC024) as 期末數量  FROM INVLC WHERE LC001=:LC001 AND LC002=:LC002 ORDER BY LC003 "_s,
        true);
    RunSQL(&Query5, key, 0, true);

    auto cost = [xLB010](double quantity) { return plat::floatToStr(RoundDec(2, quantity * xLB010)); };
    double total = 0;
    for (Query5.first(); !Query5.eof(); Query5.next()) {
        Query5.edit();
        for (int column : kQuantityColumns)
            SetField(&Query5.fieldByName(lcColumn(column + 1)),
                cost(Query5.fieldByName(lcColumn(column)).asFloat()), true);
        SetField(&Query5.fieldByName(u"LC026"_s),
            cost(Query5.fieldByName(u"期末數量"_s).asFloat() - Query5.fieldByName(u"LC004"_s).asFloat()),
            true);
        Query5.post();
        total += Query5.fieldByName(u"LC005"_s).asFloat();
    }
    if (Query4.active() && Query4.recordCount() == 1) {
        Query4.edit();
        for (const QString &name : { u"LB004"_s, u"LB006"_s })
            SetField(&Query4.fieldByName(name), plat::floatToStr(total), true);
        for (const QString &name : { u"LB007"_s, u"LB012"_s })
            SetField(&Query4.fieldByName(name), u"0"_s, true);
        for (const QString &name : { u"LB010"_s, u"LB011"_s })
            SetField(&Query4.fieldByName(name), plat::floatToStr(xLB010), true);
        Query4.post();
    }
}

void TdmBase::DoCalcSTKTD()
{
    PrepareSQL(&Update1,
        u" UPDATE STKTD SET TD003=TD003S,TD004=TD004S,TD005=TD005S,TD006=TD006S,TD007=TD007S  FROM STKTD  LEFT JOIN (SELECT TC002,TC004,SUM((TC012*TC009)) as TD003S,SUM(TC017) as TD004S,SUM(TC013) as TD005S,SUM(TC019) as TD006S,SUM(TC010*TC009) as TD007S  FROM STKTC GROUP BY TC002,TC004)as A ON A.TC002=TD001 AND A.TC004=TD002 "_s,
        true);
    RunSQL(&Update1, QVariant(), 0, true);
    PrepareSQL(&Update1,
        u" UPDATE STKMC SET MC009=isNull((SELECT TOP 1 TC015  FROM STKTC WHERE TC004=MC001  order by TC001 DESC),1),MC004=ISNULL((SELECT TOP 1 TC011  FROM STKTC WHERE TC004=MC001  order by TC001 DESC),0)   FROM STKMC "_s,
        true);
    RunSQL(&Update1, QVariant(), 0, true);
}

void TdmBase::DoForecastRecalc()
{
    const QList<QStringList> statements {
        { u" UPDATE POSMP SET MP006=ISNULL(MH006S,0),MP007=ISNULL(MH007S,0)  from POSMP "_s,
            u" left join (SELECT SUM(MH006) AS MH006S, SUM(MH007) AS MH007S,MH001,MH002,MH004 "_s,
            u" from POSMH GROUP BY MH001,MH002,MH004) AS A ON MP001=MH001 AND MP002=MH002 AND MP003=MH004 "_s },
        { u" UPDATE POSMG SET MG005=ISNULL(MP004S,0),MG006=ISNULL(MP005S,0),MG007=ISNULL(MP006S,0),MG008=ISNULL(MP007S,0)  from POSMG "_s,
            u" left join (SELECT SUM(MP004) AS MP004S, SUM(MP005) AS MP005S,SUM(MP006) AS MP006S, SUM(MP007) AS MP007S,MP001,MP002 "_s,
            u" from POSMP GROUP BY MP001,MP002) AS A ON MP001=MG001 AND MP002=MG002  "_s },
        { u" UPDATE POSMI SET MI003=ISNULL(MG003S,0),MI004=ISNULL(MG004S,0),MI005=ISNULL(MG005S,0),MI006=ISNULL(MG006S,0),MI007=ISNULL(MG007S,0),MI008=ISNULL(MG008S,0)  from POSMI "_s,
            u" left join (SELECT SUM(MG003) AS MG003S, SUM(MG004) AS MG004S,SUM(MG005) AS MG005S, SUM(MG006) AS MG006S,SUM(MG007) AS MG007S, SUM(MG008) AS MG008S,MG001 "_s,
            u" from POSMG GROUP BY MG001) AS A ON MI001=MG001   "_s },
    };
    for (const QStringList &lines : statements) {
        SQLSelect = lines.join(u'\r');
        Update1.setSQL(SQLSelect);
        RunSQL(&Update1, QVariant(), 0, true);
    }
}

bool TdmBase::DoService(const QString &xService, const QVariant &, QVariant &xOutput)
{
    xOutput = QVariant();
    if (xService.toUpper() != u"GET_CUSTOMID")
        return true;
    try {
        PrepareSQL(&qryUty,
            u"SELECT * FROM ##SYSUser as SYSUser LEFT JOIN COPMA ON MA001=CUSTOMER WHERE UserID=:UserID "_s,
            true);
        if (!RunSQL(&qryUty, QVariantList { UserID() }, 0, true))
            return false;
        const bool found = !qryUty.isEmpty();
        Glb->GlobalValue[0] = found ? qryUty.fieldByName(u"MA001"_s).asString() : QString();
        Glb->GlobalValue[1] = found ? qryUty.fieldByName(u"MA002"_s).asString() : QString();
        // SYSUser has a column EMAIL as well: the customer's is the last one.
        QString mail;
        for (const plat::db::Field *field : qryUty.fields())
            if (found && field->fieldName().compare(u"EMAIL"_s, Qt::CaseInsensitive) == 0)
                mail = field->asString();
        Glb->GlobalValue[2] = mail;
        qryUty.close();
        return found;
    } catch (...) {
        keepFailure(u"DoService "_s + xService);
        return false;
    }
}

QString TdmBase::GetAJSTA001(const QString &xKind)
{
    const QString prefix = NowYMD().mid(2, 6);
    // The kind is a parameter, not a quoted literal.
    PrepareSQL(&Query1, u" SELECT MAX(TA001) AS X FROM AJSTA WHERE TA001 LIKE :A"_s, true);
    int last = 0;
    if (RunSQL(&Query1, QVariantList { QString(prefix + xKind + u"%"_s) }, 0, true) && !Query1.isEmpty())
        last = plat::strToIntDef(Query1.fieldByName(u"X"_s).asString().mid(7, 3), 0);
    Query1.close();
    return prefix + xKind + plat::formatZeroPad(last + 1, 3);
}

QString TdmBase::GetAmsData(const QString &xUserID, const QString &xDate)
{
    PrepareSQL(&Query1,
        u"SELECT AMSME.*,MV054,ISNULL(TF001,'') AS TF001C,ISNULL(TF008,0) AS TF008,ISNULL(TF009,'') AS TF009 FROM AMSME LEFT JOIN PALTF ON TF001=ME001 AND TF002=ME002 AND TF011='Y' LEFT JOIN CMSMV ON ME001=MV001 WHERE ME001=:ME001 AND SUBSTRING(ME002,1,6)=:ME002 ORDER BY ME001,ME002 "_s,
        true);
    RunSQL(&Query1, QVariantList { xUserID, xDate.left(6) }, 0, true);

    const bool punches = Glb->CustomID == u"RQT" || Glb->CustomID == u"UDKA";
    int noIn = 0, noOut = 0, noLunchStart = 0, noLunchEnd = 0, absent = 0;
    int late = 0, early = 0, lunchLate = 0, lunchEarly = 0;
    double leave = 0;
    QStringList notes;
    if (Query1.active()) {
        for (Query1.first(); !Query1.eof(); Query1.next()) {
            if (Query1.fieldByName(u"ME006"_s).asString() == u"0") {
                const bool hasIn = !isBlank(Query1, u"ME010"_s);
                const bool hasOut = !isBlank(Query1, u"ME011"_s);
                const bool keepsOut = !isYes(Query1, u"MV054"_s);
                if (!hasIn && !hasOut && isBlank(Query1, u"TF001C"_s))
                    ++absent;
                else if (punches && (hasIn || hasOut)) {
                    noIn += isYes(Query1, u"ME204"_s) || !hasIn;
                    noOut += (isYes(Query1, u"ME205"_s) || !hasOut) && keepsOut;
                    noLunchStart += isYes(Query1, u"ME206"_s) || !hasIn;
                    noLunchEnd += (isYes(Query1, u"ME207"_s) || !hasOut) && keepsOut;
                }
                late += isYes(Query1, u"ME017"_s);
                early += isYes(Query1, u"ME019"_s);
                lunchLate += isYes(Query1, u"ME021"_s);
                lunchEarly += isYes(Query1, u"ME023"_s);
            }
            const double length = Query1.fieldByName(u"TF008"_s).asFloat();
            leave += Query1.fieldByName(u"TF009"_s).asString() == u"1" ? length : length * 8;
            if (isYes(Query1, u"ME028"_s))
                notes.append(YmdToDisplay(Query1.fieldByName(u"ME002"_s).asString()) + u':'
                    + Query1.fieldByName(u"ME029"_s).asString());
        }
        Query1.close();
    }
    const QString n = u"\r\n"_s;
    QString result = u"上班:未打卡 "_s + QString::number(noIn) + u" 次"_s + n + u"下班:未打卡 "_s
        + QString::number(noOut) + u" 次"_s + n + u"午休開始:未打卡 "_s + QString::number(noLunchStart)
        + u" 次"_s + n + u"午休結束:未打卡 "_s + QString::number(noLunchEnd) + u" 次"_s + n
        + u"出勤:未出勤 "_s + QString::number(absent) + u" 天"_s + n + u"遲到: "_s + QString::number(late)
        + u" 次"_s + n + u"早退: "_s + QString::number(early) + u" 次"_s + n + u"午休遲到: "_s
        + QString::number(lunchLate) + u" 次"_s + n + u"午休早退: "_s + QString::number(lunchEarly) + u" 次"_s
        + n + u"請假: "_s + plat::floatToStr(leave) + u" 時"_s;
    if (!notes.isEmpty())
        result += u"\r\r"_s + notes.join(u'\r');
    return result;
}
