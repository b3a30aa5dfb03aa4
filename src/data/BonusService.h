// Member bonus points: the points of a bill and their ledger rows (POSLD), a
// member's level and balance, and the balances recomputed from the ledger.
// Every statement runs on a query of its own on the company connection.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <QVariant>
#include <functional>

class DataContext;

class QN_CORE_EXPORT BonusService {
public:
    // What the data module does for the topic.
    struct Hooks {
        // The kind of a bill (TdmBase.PosBillKind).
        std::function<QString(TDataSet *)> billKind;
        // The member rows of a statement read through the application server
        // (the on-line cashier); null when it cannot be read.
        std::function<TDataSet *(const QString &xSQL, const QVariant &xTerms)> onlineRows;
        // The message box (TdmBase.ShowMessage).
        std::function<void(const QString &)> showMessage;
        // A line of the alert file (TdmBase.WriteToAlertFile).
        std::function<void(const QString &xFile, const QString &xText)> alert;
    };

    BonusService(const DataContext &context, Hooks hooks);

    int GetBonusAll(bool xIsUpdatePOSLD, bool xRetGood, TDataSet *xqryMaster, TDataSet *xPOSMS,
        const QString &xBonusLevel, const QString &xNowDate, QString &xMsg);
    int GetBonusLevel(const QString &xCNO, QString &xBonusLevel, QString &xMF014, QString &xMF023,
        QString &xCREATE_DATE, QString &xMF002);
    QString UpdatePOSMF003(const QString &xWhere);
    bool UpdatePOSMF012(const QString &xBeginDate, const QString &xEndDate);
    QString UpdateLD015TOMF003(const QString &xWhere, bool xIsClear);
    bool DoInsertPOSLD(const QVariant &xInsertPOSLD);
    QString GetPOSLD003(const QString &xLD014, const QString &xLD004);
    int GetPOSLD012(const QString &xLD014, const QString &xLD004, const QString &xLD002);
    void doSetPOSLD015(const QString &xNowDate);

    // The ledger services on a query of the caller's (a posting step's, inside
    // its transaction): the answer in the last argument; false on a failure,
    // which goes to the SQL runner's log without a box.
    bool GetPOSLD003(TADOQuery &xQuery, const QString &xLD014, const QString &xLD004, QString &xLD003);
    bool GetPOSLD012(
        TADOQuery &xQuery, const QString &xLD014, const QString &xLD004, const QString &xLD002, int &xLD012);
    bool DoInsertPOSLD(TADOQuery &xQuery, const QVariant &xInsertPOSLD);
    // The remaining points of the one member xVIPNO, bound as a parameter.
    bool UpdatePOSMF003(TADOQuery &xQuery, const QString &xVIPNO);

private:
    bool run(
        TADOQuery &query, const QString &sql, const QVariant &terms, bool xShowMessage, bool xIsReBuildSQL);

    const DataContext &FContext;
    Hooks FHooks;
};
