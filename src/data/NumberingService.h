// Document numbering: numbers by the CMSMQ rule, serials, counters kept in
// CMSKB, cashier numbers and item codes. Every statement runs on a query of
// its own on the company connection.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <QVariant>
#include <functional>

class DataContext;

class QN_CORE_EXPORT NumberingService {
public:
    // A site parameter, created with its default when missing (TdmBase.DoGetCMSKB).
    using ParameterReader = std::function<QString(
        const QString &xID, const QString &xValue, const QString &xType, const QString &xPS)>;
    // A call of the application server (TdmBase.DoApService).
    using AppService = std::function<QVariant(
        const QString &xService, const QVariant &xInput, const QString &xDBName, const QString &xServiceCom)>;

    NumberingService(const DataContext &context, ParameterReader readParameter, AppService appService);

    // The number by the CMSMQ rule of the first key value; xDatabase empty: the
    // company database, else that database.
    bool GetAutoNo(const QString &xSeqTable, const QString &xHeadKeys, const QVariant &xHeadKeyValues,
        const QString &xDate, const QString &xDatabase, QString &xAutoNo);
    int GetSerial2(const QString &xField, const QString &xTable);
    int GetSerial3(const QString &xField, const QString &xTable, int xWidth);
    QString GetTableKey(const QString &xTable, const QString &xDefault, int xLen);
    QString DoGetTAXMC211(const QString &xMC009, const QString &xMC002);
    QString DoGetVIPNO();
    QString GetPOSNO(const QString &xTable, const QString &xKeyField, const QString &xStoreno,
        const QString &xDate, const QString &xPosID);
    QString DoGeneMB013(const QString &xMB005);
    QString GetBarcode19(TDataSet *xDataSet, bool isNew);
    QString DoGeneINVMB001(const QString &mKind, const QString &mModel, const QString &mSize,
        const QString &mColor, const QString &mSup_NO, bool &mFound, bool isNew);

private:
    int serial(const QString &sql);
    void runOrRaise(TADOQuery &query, const QString &sql, const QVariantList &values, bool rebuild);
    qint64 drawCounter(const QString &key, const QString &def, const QString &type,
        const QString &description, int notANumber);

    const DataContext &FContext;
    ParameterReader FReadParameter;
    AppService FAppService;
};
