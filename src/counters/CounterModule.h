// The counter module TdmCounter (unit BaseCounter): its own company and system
// connections, the queries every counter shares, the company/user/database
// context of the counters, the "$$" expansion, the common parameters, the log
// and the dispatcher GetCounter that runs a counter by its name.
//
// One instance per run, owned by the central data module, used on the main
// thread only: every call shares the connections, the queries and the context.
//
// The message log (SYSMSG) goes through SysConnection, which has a physical
// connection of its own, so a rolled-back counter never takes its log line along.
#pragma once
#include "core/DbTypes.h"
#include "core/Global.h"
#include "platform/Errors.h"
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What a caller of GetCounter sees when the call failed: the failure status
// E_UNEXPECTED with the system's text for it; the failure inside is not kept.
class QN_CORE_EXPORT CounterCallError : public plat::Error {
public:
    explicit CounterCallError(std::source_location where = std::source_location::current());
    static constexpr unsigned errorCode = 0x8000FFFFu; // E_UNEXPECTED
};

// The arguments the dispatcher hands the named counter for the values xPara
// (conversions and defaults of its row, without the count checks); raises for
// a name that is no counter. For checking the dispatcher's table.
QN_CORE_EXPORT QVariantList CounterArguments(const QString &xCounterKind, const QVariantList &xPara);

// The seam of the tests: while set, GetCounter asks it first. It answers a value
// for a counter it stands in for, raises for one that must fail (the caller then
// sees CounterCallError, as for a real failure), or answers nothing for the rest.
// Returns the stand-in it replaces.
using CounterStandIn
    = std::function<std::optional<QVariant>(const QString &xCounterKind, const QVariant &xPara)>;
QN_CORE_EXPORT CounterStandIn SetCounterStandIn(CounterStandIn xStandIn);

class QN_CORE_EXPORT TdmCounter {
public:
    TdmCounter();
    virtual ~TdmCounter();
    TdmCounter(const TdmCounter &) = delete;
    TdmCounter &operator=(const TdmCounter &) = delete;

    // ----- components, in the order of the module
    TADOConnection dbCounter;
    TADOQuery qryMain, qryTemp, qryPublic, qryFTS_ADMI12, Query1, qryCounter, qryOther, qryInsert, A_nouse;
    TADOConnection SysConnection;
    TADOQuery qrySYSMSG;
    TADOQuery CopyRecord1; // the table object of the record copy (a plain table of dbCounter)
    TADOQuery CopyRecord, Query2, Query3, Query4;
    TDataSet tbMOCI03; // work table of the material issue counter (fields defined at creation)
    TADOQuery adoMOCI03;

    // ----- state
    TDBServerType FSQLType = dtMSSQL;
    QString FCompanyID, FNowCompanyID;
    QString FDBName;
    QString FUserID;
    QString FUserGroup;
    QString FNowDate;
    bool FIsReBuildSQL = true;
    QStringList FSystemValue; // "SYSnnn=value" lines of the company's CMSMA row
    QString codePage;

    // ----- properties
    QString CompanyID() const { return FCompanyID; }
    void setCompanyID(const QString &value) { WriteCompanyID(value); }
    QString DBName() const { return FDBName; }
    void setDBName(const QString &value) { FDBName = value; }
    QString UserID() const { return FUserID; }
    QString UserGroup() const { return FUserGroup; }
    QString NowDate() const { return FNowDate; }
    bool IsReBuildSQL() const { return FIsReBuildSQL; }
    TDBServerType SQLTYPE() const { return FSQLType; }

    // ----- module routines
    // Stores user and company database; true. The connections are not touched.
    bool Connected(const QString &xUserID, const QString &xDBName);
    // Runs one named counter (the dispatcher). Raises CounterCallError when the
    // call fails; a counter not built yet raises its own "not built yet" error.
    QVariant GetCounter(const QString &xCounterKind, const QVariant &xPara, const QVariant &xData);
    // Expands "$$" in the SQL of the named query, or of every query for "All".
    void TransSqlCommand(const QString &xQueryName);
    void qryCounterBeforeOpen(TDataSet &DataSet);
    // One common parameter ("Sys014": element 14 of Glb.SysValue); "" on any failure.
    QString GetSysValue(const QString &xKey) const;
    QString GetSystemValue(const QString &xName) const { return GetSysValue(xName); }
    void LoadSystemValues(const QString &xCompanyID);
    void WriteCompanyID(const QString &value);
    QString ReadUserGroup() const;
    QString CurrentUserGroup() const { return ReadUserGroup(); }
    // Reconnects both connections and probes the company database.
    bool ConnectDataBase(const QString &xDBName);

    // ----- services of the counters
    virtual bool PrepareSQL(TADOQuery *xWhichQuery, const QString &xSql);
    virtual bool RunBatchSQL(TADOQuery *xWhichQuery, QVariant &xTerms);
    bool RunSQL(TADOQuery *xWhichQuery, QVariant &xTerms, int xStart, bool xShowMessage);
    QString ReBuildSQL(const QString &xValue) const;
    void RecordLog(const QString &xValue);
    void SetSysmsg(const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
        const QString &xComputer, const QString &xMessage);
    void WriteToAlertFile(const QString &xFile, const QString &xStr);
    void WriteCounterLog(const QString &ProgID, const QString &Message) { WriteToAlertFile(ProgID, Message); }
    QString DoGetCMSKB(const QString &xId, const QString &xValue, const QString &xType, const QString &xPs);
    bool DoSetCMSKB(const QString &xId, const QString &xValue, const QString &xType, const QString &xPs);
    static QString WordToString(quint16 value);
    bool DoCopyRecord2(const QString &xDBName, const QString &xTable, const QString &xKeyField,
        const QString &xKeyData, TDataSet *xTargetTable);
    bool ZTSetAdoParam(TParameter &xParam, const QVariant &xData);

    // ----- counters (the workers of the dispatcher, in the order of its table)
    QVariant UnitCost(const QString &xItemID, const QString &xUnit);
    QVariant ExchangeRate(const QString &xMoney, const QString &xKind, const QString &xDate);
    QVariant Tax(const QString &xMoney, const QVariant &xSum, const QString &xTaxKind, const QVariant &xTax);
    QVariant OnHand(
        const QString &xItemID, const QString &xMRP, const QString &xFactory, const QString &xWarehouse);
    QVariant CopUnitPrice(const QString &xCustomID, const QString &xItemID, const QString &xUnit,
        const QString &xMoney, const QString &xTax, const QString &xDate, const QVariant &xMount,
        const QVariant &xTAXRate);
    QVariant PurUnitPrice(const QString &xCustomID, const QString &xItemID, const QString &xUnit,
        const QString &xMoney, const QString &xTax, const QString &xDate, const QVariant &xMount,
        const QVariant &xTAXRate, const QString &xReturnMany, const QString &xCheckDate);
    QVariant PurNTPrice(
        const QString &xCustomID, const QString &xItemID, const QString &xUnit, const QString &xDate);
    QVariant CreditCtrl(const QString &xCustomID, const QString &xType, const QString &xSeq);
    QVariant OnHold(const QString &xItemID, const QString &xKind, const QString &xNumber, const QString &xSeq,
        const QString &xDate, const QString &xMRP, const QString &xSTORE);
    QVariant PriceList(const QString &xCustomID, const QString &xItemID, const QString &xUnit,
        const QString &xMoney, const QString &xDate, const QString &xTax, const QVariant &xMount,
        const QVariant &xTAXRate);
    QVariant InvAsOnDate(const QString &xItemID, const QString &xDate, const QString &xPoint,
        const QString &xFactory, const QString &xWarehouse, const QString &xMRP, const QString &xSType);
    QVariant StockCheck(const QString &xItemID, const QString &xSTORE, const QVariant &xMount,
        const QString &xUnit, const QString &xReturn, const QString &xInput, const QVariant &xPackQTY);
    QVariant UnitConvert(
        const QString &xItemID, const QVariant &xMount, const QString &xOldUnit, const QString &xNewUnit);
    QVariant CopOnOrder(const QString &xItemID, const QString &xDate, const QString &xFactory,
        const QString &xWarehouse, const QString &xMRP, const QString &xBeginDate);
    QVariant PurOnOrder(const QString &xItemID, const QString &xPerson, const QString &xDate,
        const QString &xFactory, const QString &xWarehouse, const QString &xMRP, const QString &xBeginDate,
        QVariant &xMB076, const QString &xCallCalendar);
    QVariant QtyAdd(
        const QString &xItemID, const QVariant &xNum1, const QVariant &xNum2, const QString &xNumGroup);
    QVariant QtyADD_GetUnitRate(
        const QString &xItemID, const QVariant &xNum1, const QVariant &xNum2, const QString &xNumGroup);
    QVariant QtyDtoS(const QString &xItemID, const QVariant &xNum1, const QVariant &xNum2,
        const QString &xUnit1, const QString &xUnit2);
    QVariant ChangeTax(const QVariant &xPrice, const QString &xTax, const QString &xValueTax,
        const QString &xMoney, const QVariant &xTAXRate);
    QVariant ActRemain(const QString &xCode, const QString &xDate, const QString &xSource,
        const QString &xBeginDepart, const QString &xEndDepart, const QString &xBudgetCode,
        const QString &xDepartLevel, const QString &xCOIN, const QString &xOUPUT);
    QVariant ActPeriod(const QString &xCode, const QString &xBeginDate, const QString &xEndDate,
        const QString &xSource, const QString &xBeginDepart, const QString &xEndDepart,
        const QString &xBudgetCode, const QString &xDepartLevel, const QString &xCOIN);
    // "BUDGET": what the budget xBudgetCode of account xCode and department
    // xDepart has left at xDate against the amounts of the request xAmounts
    // (entries [kind, amount, date, ...]); thirteen elements: [0] "N" without
    // such a budget row in the date's year (or without a period holding the
    // date), [5] the amount available, [1] and [12] "Y" when the amounts exceed it.
    QVariant Budget(const QString &xBudgetCode, const QString &xDate, const QString &xCode,
        const QString &xDepart, const QVariant &xAmounts);
    QVariant Calendar(const QString &xKind, const QString &xDate, const QVariant &xNum,
        const QString &xFactory, const QString &xRL);
    QVariant MocAllocated(const QString &xItemID, const QString &xDate, const QString &xFactory,
        const QString &xWarehouse, const QString &xBeginDate);
    QVariant MocOnOrder(const QString &xItemID, const QString &xDate, const QString &xFactory,
        const QString &xWarehouse, const QString &xBeginDate, QVariant &xMB076, const QString &xCallCalendar);
    QVariant MOCI03(QVariant &xValue);
    QVariant MocUnitPrice(const QString &xItemID, const QString &xOrder, const QString &xCustomID,
        const QString &xUnit, const QString &xMoney, const QString &xDate, const QString &xTax,
        QVariant &xMount, const QString &xMF002, QVariant &xTAXRate, const QString &xAOrder);
    QVariant InspectItem(
        const QString &xItemID, const QVariant &xQty, const QString &xCheck, const QString &xOrder);
    QVariant QMSR11(const QString &xValue1, const QVariant &xValue2, const QVariant &xValue3,
        const QVariant &xValue4, const QString &xValue5, const QString &xUSERGROUP, const QString &xUSERID);
    QVariant SimpleSql(
        const QString &xSql, const QString &xReturn, const QString &xOTHERDBNAME, const QString &xDoSbar);
    QVariant KEYINMONEY(const QString &xInput13, const QString &xInput1, const QString &xInput2,
        const QString &xInput3, const QVariant &xInput4, const QVariant &xInput5, const QVariant &xInput6,
        const QVariant &xInput7, const QVariant &xInput8, const QString &xInput9, const QString &xInput10,
        const QString &xInput11, const QString &xInput12, const QString &xUSERGROUP, const QString &xUserID,
        double xInput14, double xInput15, double xInput16, double xInput17);
    QVariant CopOnHold(const QString &xInput1, const QString &xInput2, const QString &xInput3,
        const QString &xInput4, const QString &xInput5, const QString &xInput6, const QString &xInput7,
        const QString &xInput8, const QString &xInput9, const QString &xInput10);
    // Runs the statements of the array xInput1 in one transaction of dbCounter.
    QVariant TransactionSQL(QVariant &xInput1, const QString &xInput2, const QString &xInput3);
    QVariant Wsci12(const QString &xInput);
    QVariant ArpAsOnDate(
        const QString &xSysID, const QString &xCusID, const QString &xDate, const QString &xCOIN);
    QVariant CopOnOrderPack(const QString &xItemID, const QString &xDate, const QString &xFactory,
        const QString &xWarehouse, const QString &xMRP, const QString &xBeginDate);
    QVariant CopOnHoldPack(const QString &xInput1, const QString &xInput2, const QString &xInput3,
        const QString &xInput4, const QString &xInput5, const QString &xInput6, const QString &xInput7,
        const QString &xInput8, const QString &xInput9);
    QVariant OnHoldPACK(const QString &xItemID, const QString &xKind, const QString &xNumber,
        const QString &xSeq, const QString &xDate, const QString &xMRP, const QString &xSTORE);
    QVariant OnHandPack(
        const QString &xItemID, const QString &xMRP, const QString &xFactory, const QString &xWarehouse);
    QVariant MocOnHoldPACK(const QString &xItemID, const QString &xDate, const QString &xMRP,
        const QString &xKind, const QString &xNumber, const QString &xFactory, const QString &xWarehouse);
    QVariant MocAllocatedPACK(const QString &xItemID, const QString &xDate, const QString &xFactory,
        const QString &xWarehouse, const QString &xBeginDate);
    QVariant MocOnOrderPACK(const QString &xItemID, const QString &xDate, const QString &xFactory,
        const QString &xWarehouse, const QString &xBeginDate);
    QVariant PurOnOrderPACK(const QString &xItemID, const QString &xPerson, const QString &xDate,
        const QString &xFactory, const QString &xWarehouse, const QString &xMRP, const QString &xBeginDate);
    QVariant TranCOPME(const QString &xInput1, const QString &xInput2, const QString &xInput3,
        const QString &xInput4, const QString &xInput5, const QString &xInput6, const QString &xUSERGROUP,
        const QString &xUserID);
    QVariant SalesUnitPrice(const QString &xItemID, const QString &xUnit, const QString &xMoney,
        const QString &xTax, QVariant &xMount, QVariant &xTAXRate);
    // Copies one row of a table chosen by its key fields, with replacements.
    QVariant DoCopyRecord(const QString &xDBName, const QString &xTable, const QString &xKeyField,
        const QString &xKeyData, const QString &xReplace);
    QVariant BomExtract(QVariant &xValue);
    QVariant PaymentDay(const QVariant &xValue);

    // ----- routines of the bill-of-material counters
    double Count(double xValue, double xMC004, double xMD006, double xMD007, double xMD008, bool xLoss);
    double Count1(double xValue, double xMC004, double xMD006, double xMD007, double xMD008, bool xLoss);
    QString LevelCode(int xRecNo);
    QString B62(qint64 x10);
    void GENE_LRPTB(const QString &xCMSMC001, const QString &xTA002, const QString &xTA003,
        const QString &xTA004, const QString &xTA006, const QString &xTA007, const QString &xTA008);

private:
    QVariant dispatch(const QString &xCounterKind, const QVariant &xPara, const QVariant &xData);
    void defineMOCI03Fields();
    std::vector<TADOQuery *> m_queries; // the module's queries, in component order
};
