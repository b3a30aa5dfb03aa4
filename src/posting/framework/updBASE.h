// TBaseUpdateUnit: the base of the table updaters ("TUpdate" + table name). An
// engine creates one per table its documents change and calls it for every line
// it posts. The updater's statements run on the engine's run connection, so they
// commit or roll back with the line.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"
#include "core/Global.h"
#include "platform/Errors.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>
#include <concepts>
#include <type_traits>

class TdmBase;

// FLAG after a write: 999 is followed by 1.
inline int nextFlag(int flag)
{
    return flag + 1 > 999 ? 1 : flag + 1;
}

// The other values an engine hands an updater, by name: a struct whose values()
// lists them in the order the updater reads them. A struct an updater declares
// for itself names it as Updater and is refused by any other.
template<class Values, class Updater>
concept OtherValuesOf = requires(const Values &xValues)
{
    {
        xValues.values()
        } -> std::same_as<QVariantList>;
}
&&(!requires { typename Values::Updater; } || std::is_base_of_v<typename Values::Updater, Updater>);

// The other values of a call that carries its date alone (the confirm date, or
// the date the engine posts stock on).
struct UpdateOn {
    QString date;
    QVariantList values() const { return { date }; }
};
// The date and the company database.
struct UpdateIn {
    QString date, database;
    QVariantList values() const { return { date, database }; }
};
// The date, the company database and its unit mode (Sys024).
struct UpdateInMode {
    QString date, database, unitMode;
    QVariantList values() const { return { date, database, unitMode }; }
};
// A priced line of an order, an order change, a delivery or a receipt.
struct PricedLine {
    QString date;
    double price = 0, quantity = 0;
    QVariantList values() const { return { date, price, quantity }; }
};

// A row a line's values were worked out from has changed since they were read
// (another run moved it): the line is read and posted again.
class QN_CORE_EXPORT StaleRowError : public plat::Error {
public:
    using plat::Error::Error;
};
// What a stale-row refusal says.
QN_CORE_EXPORT QString StaleRowText();
// A refusal that says a row changed since it was read, so that the work is
// read and done again: a stale-row error, or SQL Server's deadlock victim
// (1205) and update conflict under snapshot isolation (3960), which roll the
// transaction back.
QN_CORE_EXPORT bool IsStaleRefusal(const std::exception &xError);

class QN_CORE_EXPORT TBaseUpdateUnit {
public:
    // xConnection: the engine's run connection (Database1); xDataModule: the run's
    // data module when it is known already (an engine hands it over with each call).
    TBaseUpdateUnit(
        const QString &xTxnCode, plat::db::Connection &xConnection, TdmBase *xDataModule = nullptr);
    virtual ~TBaseUpdateUnit();
    TBaseUpdateUnit(const TBaseUpdateUnit &) = delete;
    TBaseUpdateUnit &operator=(const TBaseUpdateUnit &) = delete;

    virtual void setDBname(const QString &xName) { (void)xName; }
    virtual void saveVar(const QString &xAction, const QVariant &xOtherVar, const QVariant &xUserData);
    void TransSqlCommand(plat::db::Query &xQuery) const;
    void WriteToAlertFile(const QString &xTxn, const QString &xStr);
    // An alert line "TRANSMANAGERS-" + code + ":" + table + " LINE[n] " + message.
    void AlertLine(const QString &xTable, int xLine, const QString &xMessage);
    // Msg := ["skip", table, keys].
    void StartMsg(const QString &xTable, const QString &xKeys);
    // The start of an update call on a source query: the saved values, the other
    // values (FOtherVar) and the source's database.
    void BeginUpdate(plat::db::Query &xQrySource, const QString &xAction, const QVariant &xOtherVar,
        const QVariant &xUserData);
    // The start of an update call on a value array: the saved values and the
    // array's database (element 0); the array.
    QVariantList BeginUpdate(const QVariant &xSource, const QString &xAction, const QVariant &xOtherVar,
        const QVariant &xUserData);
    // The end of an update call: the work query closed, Msg handed back; xResult.
    bool EndUpdate(bool xResult, QVariant &xMsg);
    // The source's transaction code is xCode, in any letter case.
    bool IsTxn(const QString &xCode) const;
    // The codes the current call compared its engine's code with (IsTxn), and
    // whether one was its own: a call that compared codes, matched none and
    // wrote nothing took no branch for its engine (reset by the engine's call).
    mutable int FCodesCompared = 0;
    mutable bool FCodeMatched = false;
    // A failed statement: Msg[0] := its text and an alert line of the table; false.
    // A StaleRowError sets FStaleRow instead of an alert line.
    bool FailLine(const QString &xTable, int xLine, const std::exception &xError);
    // The row changed since the engine read what it hands over: Msg[0] says so
    // and FStaleRow is set (reset by the engine's call); false.
    bool StaleRow(const QString &xTable, int xLine);
    bool FStaleRow = false;

    bool FVarSaved = false;
    QString SourceTxnCode;
    QString Action;
    double FUnitCost = 0;
    QString FConfirmDate;
    QString FCOMPANY, FCREATOR, FUSR_GROUP, FCREATE_DATE;
    QString FDBNAME;
    TDBServerType SQLType = dtMSSQL;
    int Sign = 1;
    int OldFlag = 0, NewFlag = 0;
    QVariant FOtherVar; // the engine's other values of the current call
    // The run's data module (counters, document numbers, the server's date), handed
    // over by the engine with each call.
    TdmBase *DataModule = nullptr;
    // DataModule; raises when the engine handed none.
    TdmBase &dataModule() const;
    plat::db::Query Query1, Query2;
    QStringList Msg;
    QString SQLSelect;
    QString AlertFile;
};

// An updater with both entries, each call framed by BeginUpdate and endCall:
// update posts a line of the engine's source query (postLine), update2 one value
// array (postArray).
class QN_CORE_EXPORT TLineArrayUpdateUnit : public TBaseUpdateUnit {
public:
    using TBaseUpdateUnit::TBaseUpdateUnit;
    bool update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
        const QVariant &xOtherVar, const QVariant &xUserData);
    bool update2(const QVariant &xSource, const QString &xAction, QVariant &xMsg, const QVariant &xOtherVar,
        const QVariant &xUserData);

protected:
    virtual bool postLine(plat::db::Query &xQrySource) = 0;
    virtual bool postArray(const QVariantList &xSource) = 0;
    // The end of a call: EndUpdate.
    virtual bool endCall(bool xResult, QVariant &xMsg);
};
