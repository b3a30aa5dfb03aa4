// Member bonus points.
#include "data/dmBase.h"

#include "core/Global.h"
#include "platform/DelphiFormat.h"
#include "platform/DelphiText.h"
#include "platform/Errors.h"

#include <QElapsedTimer>
#include <QTime>

using namespace Qt::StringLiterals;

int TdmBase::GetBonusAll(
    bool, bool, TDataSet *, TDataSet *, TDataSet *, const QString &, const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::GetBonusAll"_s);
}

int TdmBase::GetBonusLevel(const QString &xCNO, QString &xBonusLevel, QString &xMF014, QString &xMF023,
    QString &xCREATE_DATE, QString &xMF002)
{
    xBonusLevel = u"A"_s;
    xMF023.clear();
    xCREATE_DATE.clear();
    if (xCNO.isEmpty())
        return 0;
    const QString sql = u" SELECT * FROM POSMF WITH (NOLOCK) WHERE VIPNO=:A   "_s;
    TDataSet *member = nullptr;
    if (PosSet.isOnLine) {
        if (!DoSocketConnect())
            return 0;
        if (!JustDoSQL(&cdsA, sql, QVariantList { xCNO }, 0, false, false))
            return 0;
        member = &cdsA;
    } else {
        if (!JustDoSQL(&qryUty, sql, QVariantList { xCNO }, 0, false, false))
            return 0;
        member = &qryUty;
    }
    int balance = 0;
    if (!member->isEmpty()) {
        xMF002 = member->fieldByName(u"MF002"_s).asString();
        const QString mf014 = member->fieldByName(u"MF014"_s).asString();
        if (!mf014.isEmpty())
            xMF014 = mf014;
        xBonusLevel = member->fieldByName(u"MF004"_s).asString();
        if (xBonusLevel.isEmpty())
            xBonusLevel = u"A"_s;
        xCREATE_DATE = member->fieldByName(u"CREATE_DATE"_s).asString();
        if (member->findField(u"MF023"_s))
            xMF023 = member->fieldByName(u"MF023"_s).asString();
        balance = member->fieldByName(u"MF003"_s).asInteger();
    }
    member->close();
    return balance;
}

int TdmBase::UpdateBonus(const QString &, int, int)
{
    return 0;
}

QString TdmBase::UpdatePOSMF003(const QString &xWhere, bool)
{
    QElapsedTimer timer;
    timer.start();
    QString sql = u" UPDATE POSMF SET MF013='N',MF003=ISNULL(LD015S,0) "_s + u'\r'
        + u" FROM POSMF "_s + u'\r'
        + u" LEFT JOIN ( SELECT SUM(LD015) LD015S,LD014 "_s + u'\r' + u" FROM POSLD "_s + u'\r'
        + u" WHERE  (LD010='N') "_s + u'\r' + u" GROUP BY LD014 ) AS S ON S.LD014=VIPNO "_s + u'\r'
        + u" WHERE MF005='N' AND ISNULL(MF003,0)<>ISNULL(LD015S,0) "_s;
    // The caller's condition is the caller's own statement text.
    if (!xWhere.isEmpty())
        sql += u" AND "_s + xWhere;
    qint64 count = 0;
    if (JustDoSQL(&Update1, sql, QVariant(), 0, true, false))
        count = Update1.rowsAffected();
    Update1.close();
    return QTime(0, 0).addMSecs(int(timer.elapsed())).toString(u"hh:mm:ss.zzz"_s) + u"  會員剩餘點數更新筆數:"_s
        + QString::number(count);
}

bool TdmBase::UpdatePOSMF012(const QString &xBeginDate, const QString &xEndDate)
{
    JustDoSQL(&Update1, u" UPDATE POSMF SET MF012=0 WHERE MF012<>0 "_s, QVariant(), 0, true, false);
    JustDoSQL(&Update1,
        u" UPDATE POSMF SET MF012=ISNULL((SELECT SUM(LD015) FROM POSLD WHERE LD014=VIPNO AND "
        u"ISNULL(LD010,'')<>'Y' AND LD009>=:A AND LD009<=:B),0) "_s,
        QVariantList { xBeginDate, xEndDate }, 0, true, false);
    Update1.close();
    return false;
}

// The balance becomes the running balance of the member's latest ledger row.
// With xIsClear every member concerned is recomputed (0 without ledger rows) in
// the same statement, so no balance is cleared unless it is recomputed.
QString TdmBase::UpdateLD015TOMF003(const QString &xWhere, bool xIsClear)
{
    const QString latest = u"(SELECT TOP 1 LD012 FROM POSLD WHERE LD014=VIPNO AND LD010='N' "
                           u"ORDER BY LD004 DESC,LD003 DESC)"_s;
    QString sql = u" UPDATE POSMF SET MF013='N',MF003=ISNULL("_s + latest + u",0) "_s + u'\r'
        + u" WHERE ISNULL(MF003,0)<>ISNULL("_s + latest + u",0) "_s;
    if (!xIsClear)
        sql += u" AND EXISTS (SELECT LD014 FROM POSLD WHERE LD014=VIPNO AND LD010='N') "_s;
    if (!xWhere.isEmpty())
        sql += u" AND "_s + xWhere;
    else if (!xIsClear)
        sql += u" AND MF013='Y' "_s;
    qint64 count = 0;
    if (JustDoSQL(&Update1, sql, QVariant(), 0, true, false))
        count = Update1.rowsAffected();
    Update1.close();
    return u"  會員剩餘點數更新筆數:"_s + QString::number(count);
}

bool TdmBase::DoInsertPOSLD(const QVariant &xInsertPOSLD)
{
    QStringList columns, values;
    for (int i = 1; i <= 15; ++i) {
        columns.append(u"LD"_s + plat::formatZeroPad(i, 3));
        values.append(u":LD"_s + plat::formatZeroPad(i, 3));
    }
    JustDoSQL(&Update1,
        u"INSERT INTO POSLD ( "_s + columns.join(u',') + u",LD016) VALUES ( "_s + values.join(u',') + u", 0 )"_s,
        xInsertPOSLD, 0, false, true);
    Update1.close();
    return true;
}

QString TdmBase::GetPOSLD003(const QString &xLD014, const QString &xLD004)
{
    int last = 0;
    if (JustDoSQL(&qryUty,
            u" SELECT ISNULL(MAX(LD003),'0000') AS LD003X FROM POSLD WHERE LD014=:LD014 AND LD004=:LD004  "_s,
            QVariantList { xLD014, xLD004 }, 0, false, false)
        && !qryUty.isEmpty())
        last = plat::strToIntDef(plat::trim(qryUty.fieldByName(u"LD003X"_s).asString()), 0);
    qryUty.close();
    return plat::formatZeroPad(last + 1, 4);
}

int TdmBase::GetPOSLD012(const QString &xLD014, const QString &xLD004, const QString &xLD002)
{
    int balance = 0;
    if (JustDoSQL(&qryUty,
            u" SELECT TOP 1 ISNULL(LD012,0) AS LD012 FROM POSLD  WHERE LD010='N' AND LD004<=:LD004 AND LD014=:LD014 "
            u"AND LD002<:POSNO ORDER BY LD004 DESC,LD003 DESC "_s,
            QVariantList { xLD004, xLD014, xLD002 }, 0, false, false)
        && !qryUty.isEmpty())
        balance = qryUty.fieldByName(u"LD012"_s).asInteger();
    qryUty.close();
    return balance;
}

void TdmBase::doSetPOSLD015(const QString &xNowDate)
{
    try {
        PrepareSQL(&Update1, u" UPDATE POSLD SET LD015=LD006 WHERE LD010='N' AND LD015=0 AND LD004<=:A AND LD009>=:B "_s,
            false);
        if (!RunSQL(&Update1, QVariantList { xNowDate, xNowDate }, 0, false))
            throw plat::Error(Glb->runSqlError);
        Update1.close();
    } catch (...) {
        Update1.close();
        ShowMessage(u"XXX 請轉檔POSLD.缺LD015"_s);
    }
}

bool TdmBase::doCheckPOSLD(const QVariant &)
{
    return true;
}
