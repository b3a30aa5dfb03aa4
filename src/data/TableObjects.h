// Table objects: one record of one master table with its field list and keys,
// checked inserts, updates by field list, reads by key, the JSON text of the
// record and document numbers. TSysUser is the user record of SYSUser.
//
//     TMyTable t;                      // declares its fields in its constructor
//     t.initMaster(owner, &conn, true, &lines, u"TEST"_s, u"TA001,TA002"_s, u"TA001,TA002,TA003"_s);
//     t.TA001 = ...;                    // then class2Datas moves the fields into datas
//     t.insertThenUpdate(QString());
//
// Messages go into the caller's result list as error lines.
#pragma once
#include "core/CallWork.h"
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <variant>
#include <vector>

class QObject;

// A text value's length as a column of the type holds it: code-page columns
// (char, varchar) count CP950 bytes, wide ones (nvarchar) characters.
QN_CORE_EXPORT int columnLength(TFieldType type, const QString &value);
// Empty when value fits the text field; else an error naming the field (of
// table, when given), its width and the value's length. Fields without a width
// take any length.
QN_CORE_EXPORT QString fieldWidthError(
    const TField &field, const QString &value, const QString &table = QString());

class QN_CORE_EXPORT TBaseDataTable : public TztResult {
public:
    TBaseDataTable();
    ~TBaseDataTable() override;

    TADOQuery *qryMain = nullptr;
    TADOQuery *masterInsert = nullptr;
    TADOQuery *adoKeyCheck = nullptr;
    TADOQuery *adoUpdate = nullptr;
    TADOQuery *adoDelete = nullptr;
    TADOQuery *qryTemp1 = nullptr, *qryTemp2 = nullptr, *qryTemp3 = nullptr, *qryTemp4 = nullptr,
              *qryTemp5 = nullptr;
    QString COMPANY, CREATOR, USR_GROUP, CREATE_DATE, MODIFIER, MODI_DATE;
    int FLAG = 0;
    int masterFieldCount = 0;
    int masterKeyCount = 0;
    QVariantList datas;
    QList<double> fieldLengthList; // 0 or less: not checked; the text columns' widths after initMaster
    QList<TFieldType> fieldTypeList; // the columns' types: a code-page text's width counts CP950 bytes
    QVariantList masterKeyValues;
    QString InsertMasterSql;
    QString masterTableName;
    QString masterKeyFields;
    bool isKeyCheck = false;
    QString masterFields;
    QStringList masterFieldNames;
    QStringList masterDisplayNames;
    QString SQLSelect;
    QString sqlWhere, SQLOrder;
    QString DBName;
    bool boolFlag = false; // kept for subclasses
    QObject *parentCom = nullptr;
    TADOConnection *conn = nullptr;
    QString entityType;
    QString billType, billDate, billNo;
    QString billTypeField, billDateField, billNoField, billSeqField;

    // ----- virtual operations
    virtual void myFree(); // deletes the object
    virtual bool initData(QObject *xCom, TADOConnection *xConn, QStringList *resultList);
    virtual bool initMaster(QObject *xCom, TADOConnection *xConn, bool xisKeyCheck, QStringList *resultList,
        const QString &xMasterTableName, const QString &xMasterKeyFields, const QString &xmasterFieldNames);
    virtual void setMasterFieldNames();
    virtual bool clearMaster();
    virtual bool DoInsertMaster();
    // True when the record's key is still free.
    virtual bool doMasterKeyCheck(bool isLog);
    virtual bool insertThenUpdate(const QString &xFields);
    virtual void class2Datas();
    virtual void afterInit();
    virtual void clearData();
    virtual QString calcBillNo();
    virtual bool GetAutoNo(const QVariant &xHeadKeyValues, const QString &xDate, QString &xAutoNo);

    // ----- operations
    bool doValidateFieldWidth(bool isLog);
    int getFieldNo(const QString &xName) const;
    QString getDisplayName(const QString &xName) const;
    QString getFieldString(const QString &xName);
    double getFieldFloat(const QString &xName);
    bool prepareUpdate(const QString &xFields);
    bool update(const QVariant &xUpdateValue);
    bool updateByFieldName(const QString &xFields);
    // Deletes by the key values (in key order).
    bool Delete(const QVariant &params);
    bool RunSQL(TADOQuery *xWhichQuery, const QVariant &xTerms, int xStart, bool xShowMessage);
    bool PrepareSQL(TADOQuery *xWhichQuery, const QString &xSQL, bool xIsReBuildSQL);
    bool JustDoSQL(TADOQuery *ds, const QString &xSQL, const QVariant &xTerms, int xStart, bool xShowMessage,
        bool xIsReBuildSQL);
    QString datas2String() const;
    bool datas2keyValues();
    QString stringify();
    bool importDataSet(TDataSet *ds);
    bool getDataByKey(const QVariant &KeyValues);
    // Sets the declared field called name; raises plat::Error when there is none.
    bool setProperty(TBaseDataTable *instance, const QString &name, const QVariant &xvalue);
    double toFloat(const QVariant &value);
    int toInteger(const QVariant &value);
    // The next line number within the first two key values, zero-padded to length.
    QString get003(const QString &m001, const QString &m002, int length);
    QString getADMMQCode(const QString &prId, const QString &billNo);

protected:
    // Makes a member reachable by name (setProperty, importDataSet, getDataByKey).
    using FieldRef = std::variant<QString *, int *, double *, bool *, QDateTime *, QVariant *>;
    void declareField(const QString &name, FieldRef field);

private:
    TADOQuery *newQuery();
    void readFieldWidths();
    bool widthsFit(const QList<int> &fieldNos);
    QString keyConditions() const;

    std::vector<std::pair<QString, FieldRef>> m_fields;
    std::vector<std::unique_ptr<TADOQuery>> m_ownQueries; // only without an owner component
};

// One row of SYSUser.
class QN_CORE_EXPORT TSysUser : public TBaseDataTable {
public:
    TSysUser();

    QString UserID, UserName, Password, PS, EMAIL, CUSTOMER, VENDOR;
    QDateTime WA008;
    QString WA009, WA010, WA011, WA012, WA013, WA014, WA015, WA016;

    using TBaseDataTable::init;
    // Copies the columns of the current row of xDs.
    void init(TDataSet *xDs);
};
