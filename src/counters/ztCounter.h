// The base of the customised counter module (TztCounterClass, unit ztCounter):
// its own company and system connections, reconnection to a company database,
// the company's common parameters, statements with the "$$" and "##" macros,
// the audit fields of records, and the log through the central data module
// (TCounterHost, see CounterHost.h). Used on the main thread only.
#pragma once
#include "core/DbTypes.h"
#include "core/Global.h"
#include "core/RestReturn.h"
#include "qn_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QN_CORE_EXPORT TztCounterClass {
public:
    TztCounterClass();
    virtual ~TztCounterClass();
    TztCounterClass(const TztCounterClass &) = delete;
    TztCounterClass &operator=(const TztCounterClass &) = delete;

    // ----- components
    TADOConnection dbCounter;
    TADOConnection SysConnection;
    TADOQuery qryMain, qryTemp, qryPublic, qryCounter, qryOther, qryInsert, A_nouse, CopyRecord, Query1,
        Query2, Query3, Query4, Query5, Update1, Update2, Update3;
    TADOQuery CopyRecord1; // the table object (a plain table of dbCounter)
    TADOQuery qrySYSMSG;

    // ----- fields, in declaration order
    TDBServerType FSQLType = dtMSSQL;
    QString FCompanyID, FNowCompanyID;
    QStringList FSystemValue; // "SYSnnn=value" lines of the company's CMSMA row
    bool FDebugMode = false;
    QString codePage;
    QString SQLSelect, SQLWhere, SQLOrder;
    bool isUnicode = false;
    bool FIsReBuildSQL = true;
    QString FUserID, FDBName, FNowDate, FUserGroup;
    std::unique_ptr<TRestReturn> FRestReturn;
    QString SysDBName;

    // ----- properties
    QString CompanyID() const { return FCompanyID; }
    void setCompanyID(const QString &value) { WriteCompanyID(value); }
    QString DBName() const { return FDBName; }
    void setDBName(const QString &value) { FDBName = value; }
    QString UserID() const { return FUserID; }
    QString UserGroup() const { return FUserGroup; }
    QString NowDate() const { return FNowDate; }
    bool IsReBuildSQL() const { return FIsReBuildSQL; }

    // ----- virtual operations, in slot order
    // Takes over the call context of xData ([1] company database, [2] user),
    // reconnecting when the database changed, and runs GetModiCounter.
    virtual QVariant myCounter(const QString &xCounterKind, QVariant &xPara, QVariant &xData);
    virtual bool RunSQL(TADOQuery *xWhichQuery, QVariant &xTerms, int xStart, bool xShowMessage);
    virtual QVariant GetModiCounter(const QString &xCounterKind, QVariant &xPara, QVariant &xData);
    // Through the central data module's JustDoSQL; raises when no data module is registered.
    virtual bool JustDoSQL(TADOQuery *xWhichQuery, const QString &xSQL, QVariant &xTerms, int xStart,
        bool xShowMessage, bool xIsReBuildSQL);
    virtual TADOQuery *CreateAdoQuery();

    // ----- operations
    bool ReConnect(const QString &xUserID, const QString &xDBName);
    void Connected(const QString &xConnectionString, const QString &xSysDBName);
    QVariant SetDBName(QVariant &xData);
    void TransSqlCommand(TADOQuery *xQuery);
    bool PrepareSQL(TADOQuery *xWhichQuery, const QString &xSql);
    void CallVarManager();
    void DefaultManagerField(TDataSet *xDataSet, const QString &xPrid);
    void WriteToAlertFile(const QString &xFile, const QString &xStr);
    void WriteCompanyID(const QString &value);
    QString CurrentUserGroup() const;
    void qryMainBeforeOpen(TDataSet &DataSet);
    void qrySYSMSGBeforeOpen(TDataSet &DataSet);

protected:
    // The context steps shared by myCounter and SetDBName.
    void takeContext(QVariant &xData);
    // "" for the two known kinds, else the refusal text.
    static QVariant knownKind(const QString &xCounterKind);

private:
    void attach(TADOQuery &query, const QString &name);
    std::vector<std::unique_ptr<TADOQuery>> m_created; // queries of CreateAdoQuery
};
