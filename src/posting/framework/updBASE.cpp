/*
 * Frames each call of a table updater and collects what went wrong in it. BeginUpdate stores the
 * engine's values and passes the database name to setDBname, the derived class does its posting,
 * and EndUpdate closes Query1 and hands Msg back. A failure goes through FailLine, which either
 * marks the row stale, so that it is posted again, or adds to AlertFile. The alerts gather over
 * the updater's whole life and reach Glb when it is destroyed.
 */
#include "posting/framework/updBASE.h"

#include "platform/Errors.h"

#include "core/Global.h"
#include "core/Messages.h"
#include "platform/TrimText.h"
#include "posting/framework/ConfirmD.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// Msg starts with three elements, so FailLine can write Msg[0] even before a StartMsg.
TBaseUpdateUnit::TBaseUpdateUnit(
    const QString &xTxnCode, plat::db::Connection &xConnection, TdmBase *xDataModule)
    : SourceTxnCode(xTxnCode), DataModule(xDataModule), Query1(&xConnection),
      Query2(&xConnection), Msg { QString(), QString(), QString() }
{
    for (plat::db::Query *query : { &Query1, &Query2 }) {
        query->commandTimeout = 60;
        query->enableBCD = false;
    }
}

TBaseUpdateUnit::~TBaseUpdateUnit()
{
    Query1.close();
    Query2.close();
    if (!AlertFile.isEmpty() && Glb)
        Glb->ErrMsg += u'\r' + u" 確認問題:"_s + AlertFile;
}

TdmBase &TBaseUpdateUnit::dataModule() const
{
    if (!DataModule)
        throw plat::Error(u"No data module handed to "_s + SourceTxnCode);
    return *DataModule;
}

// An empty xOtherVar returns early and a short xUserData stops at its first missing element; the
// fields not reached keep the values of the previous call, FDBNAME and SQLType among them.
void TBaseUpdateUnit::saveVar(const QString &xAction, const QVariant &xOtherVar, const QVariant &xUserData)
{
    Action = xAction;
    FVarSaved = true;
    const QVariantList other = xOtherVar.toList();
    if (other.isEmpty())
        return;
    FConfirmDate = other.at(0).toString();
    const QVariantList user = xUserData.toList();
    QString *targets[] = { &FCOMPANY, &FCREATOR, &FUSR_GROUP, &FCREATE_DATE, &FDBNAME };
    for (int i = 0; i < 5; ++i) {
        if (i >= user.size())
            return;
        *targets[i] = user.at(i).toString();
    }
    if (user.size() > 5)
        SQLType = user.at(5).toInt() == 1 ? dtACCESS : dtMSSQL;
}

// A database COMP gives the prefix "COMP.." on SQL Server, where the empty middle part means the
// default schema, and "COMP." on Access. A blank name gives no prefix.
void TBaseUpdateUnit::TransSqlCommand(plat::db::Query &xQuery) const
{
    TbaseTxnDM::ExpandDollars(xQuery,
        plat::trim(FDBNAME).isEmpty() ? QString() : FDBNAME + (SQLType == dtACCESS ? u"."_s : u".."_s));
}

void TBaseUpdateUnit::WriteToAlertFile(const QString &xTxn, const QString &xStr)
{
    AlertFile += xTxn + u':' + xStr + u'\r';
}

void TBaseUpdateUnit::AlertLine(const QString &xTable, int xLine, const QString &xMessage)
{
    WriteToAlertFile(u"TRANSMANAGERS-"_s + SourceTxnCode,
        xTable + u" LINE["_s + QString::number(xLine) + u"] "_s + xMessage);
}

// setDBname comes last, so an override already finds this call's Action and FOtherVar.
void TBaseUpdateUnit::BeginUpdate(
    plat::db::Query &xQrySource, const QString &xAction, const QVariant &xOtherVar, const QVariant &xUserData)
{
    saveVar(xAction, xOtherVar, xUserData);
    FOtherVar = xOtherVar;
    setDBname(xQrySource.connection ? xQrySource.connection->defaultDatabase() : QString());
}

QVariantList TBaseUpdateUnit::BeginUpdate(
    const QVariant &xSource, const QString &xAction, const QVariant &xOtherVar, const QVariant &xUserData)
{
    saveVar(xAction, xOtherVar, xUserData);
    const QVariantList source = xSource.toList();
    setDBname(source.value(0).toString());
    return source;
}

bool TBaseUpdateUnit::EndUpdate(bool xResult, QVariant &xMsg)
{
    Query1.close();
    xMsg = QVariant(Msg);
    return xResult;
}

bool TBaseUpdateUnit::IsTxn(const QString &xCode) const
{
    // Counted before the size test, so that a code of another length also shows as compared.
    ++FCodesCompared;
    if (SourceTxnCode.size() != xCode.size())
        return false;
    if (SourceTxnCode == xCode)
        return FCodeMatched = true;
    // Codes are written in capitals: two that differ are compared without case
    // only when one is spelt otherwise.
    const auto capitals = [](const QString &xText) {
        return std::none_of(xText.cbegin(), xText.cend(), [](QChar c) { return c.isLower(); });
    };
    const bool same = !(capitals(SourceTxnCode) && capitals(xCode))
        && SourceTxnCode.compare(xCode, Qt::CaseInsensitive) == 0;
    // A miss must not clear the match of an earlier comparison in the same call.
    FCodeMatched = FCodeMatched || same;
    return same;
}

QString StaleRowText()
{
    return LangText(u"其間資料已被其他作業異動"_s, u"its data changed by another run meanwhile"_s);
}

bool IsStaleRefusal(const std::exception &xError)
{
    if (dynamic_cast<const StaleRowError *>(&xError))
        return true;
    // Never the embedded database's: its extended codes keep their primary
    // code (below 30) in the low byte.
    const auto *server = dynamic_cast<const plat::db::DbError *>(&xError);
    // The low bytes of 1205 and 3960 are 181 and 120, both above 30, so neither number can be an
    // extended code of the embedded database.
    return server && (server->nativeCode() == 1205 || server->nativeCode() == 3960);
}

bool TBaseUpdateUnit::StaleRow(const QString &xTable, int xLine)
{
    return FailLine(xTable, xLine, StaleRowError(StaleRowText()));
}

// Replaces only the first element of Msg, so the table and keys set by StartMsg survive. The
// result is false in every case, which lets a caller return the call itself.
bool TBaseUpdateUnit::FailLine(const QString &xTable, int xLine, const std::exception &xError)
{
    if (Msg.isEmpty())
        Msg = QStringList { QString(), xTable, QString() };
    Msg[0] = plat::errorText(xError);
    // A stale row is no fault to report: the line is posted again.
    if (IsStaleRefusal(xError)) {
        FStaleRow = true;
        return false;
    }
    AlertLine(xTable, xLine, Msg[0]);
    return false;
}

// Belongs before the work of a call: it replaces the whole list and would wipe out a text FailLine
// has left. Until something overwrites it, the call reports a skip.
void TBaseUpdateUnit::StartMsg(const QString &xTable, const QString &xKeys)
{
    Msg = QStringList { u"skip"_s, xTable, xKeys };
}

bool TLineArrayUpdateUnit::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    // postLine is evaluated first, so Query1 stays open for it and Msg is final when endCall
    // copies it. An exception from postLine bypasses endCall and leaves xMsg untouched.
    return endCall(postLine(xQrySource), xMsg);
}

bool TLineArrayUpdateUnit::update2(const QVariant &xSource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    const QVariantList source = BeginUpdate(xSource, xAction, xOtherVar, xUserData);
    return endCall(postArray(source), xMsg);
}

// An override still has to go through EndUpdate, or Query1 stays open and xMsg is not filled.
bool TLineArrayUpdateUnit::endCall(bool xResult, QVariant &xMsg)
{
    return EndUpdate(xResult, xMsg);
}
