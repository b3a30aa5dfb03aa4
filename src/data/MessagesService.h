// Messages and results: the message log (SYSMSG, SYSKD) on a connection of its
// own, result lines, message boxes, message texts (MSGCHT), the change log
// (SYSSA), a program's last message and help notes.
#pragma once
#include "core/DbTypes.h"
#include "platform/MessageService.h"
#include "qn_export.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class DataContext;

class QN_CORE_EXPORT MessagesService {
public:
    // What the topic works on that the data module keeps.
    struct Components {
        // The SYSMSG insert; InitSYSDB prepares its statement anew.
        TADOQuery &sysmsg;
        // The message texts, read once and kept open for the next look-up.
        TADOQuery &texts;
        // The help note being edited; dsSysHelp shows its row.
        TADOQuery &help;
        double &lastStamp; // FOldMSGTIME
        QString &lastProgID; // FOldSYSKD003
        int &sequence; // FSYSKD002
    };
    // A SYSMSG row written by the program's data module (lagRecord).
    using ProgramLog = std::function<bool(const QString &xProgID, const QString &xCompanyID,
        const QString &xUserID, const QString &xComputer, const QString &xMessage)>;

    MessagesService(const DataContext &context, Components components, ProgramLog programLog);

    // The log connection: a physical connection of its own to the system
    // database, so that SYSMSG and SYSKD rows survive a rollback of the work
    // they report on.
    void openLogConnection();
    void SetLogTimeout(int xSeconds);
    QString FlushLogWrites();
    bool SetSysmsg(const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
        const QString &xComputer, const QString &xMessage);
    // The message as UTF-8 (a run's result lines as they are held).
    bool SetSysmsgUtf8(const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
        const QString &xComputer, const QByteArray &xMessage);
    bool WriteToAlertFile(const QString &xFile, const QString &xStr);
    void lagRecord(double xBegin, int xRate, const QString &xPrid, const QString &xMsg);
    bool insertSYSKD(bool isSchedule, const QString &xProgID, const QString &xCompanyID,
        const QString &xUserID, const QString &xComputer, const QString &xMessage);

    void clearResult(QStringList *xList);
    void addResult(QStringList *xList, const QString &xMsg);
    void addResultError(QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule);
    void addResultInfo(
        QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule, bool isSYSKD);
    void addResultWarning(
        QStringList *xList, const QString &xMsg, const QString &xPrid, bool isSchedule, bool isSYSKD);
    void showResultAll(QStringList &xList);
    void showResultIfError(QStringList &xList);

    int MessageDlgPosHelp(const QString &Msg, plat::DialogType DlgType, const QList<int> &Buttons,
        int HelpCtx, int X, int Y, const QString &HelpFileName);
    void ShowMessage(const QString &Msg);
    QString GetMessage(const QString &xType, const QString &xCodeID);
    QString MsgStr(const QString &xType, const QString &xCodeID, const QString &xDefaultMsg);

    bool DoSYSSA_LOG(const QString &xPrid, const QString &xDBName, const QString &xUserID,
        const QString &xType, const QString &xOldStr, const QString &xNewStr);
    QString getLastPridMessage(const QString &xPrid);
    void DoSysHelp(const QString &xProgID, const QString &xCaption, bool isUser);

private:
    bool writeSysmsg(const QString &xProgID, const QString &xCompanyID, const QString &xUserID,
        const QString &xComputer, const QVariant &xMessage);
    // The next message time stamp (TDateTime), remembered in lastStamp.
    double nextMessageTime();
    bool writeSYSKD(const QVariantList &xValues);
    // A result line with its SYSKD row of the kind (錯誤, 警告, 通知).
    void addLine(QStringList *xList, const QString &marker, const QString &xMsg, const QString &xPrid,
        bool isSchedule, bool isSYSKD, const QString &kind);

    const DataContext &FContext;
    Components FComponents;
    ProgramLog FProgramLog;
    TADOConnection FLogConnection;
    bool FLogCacheSmall = false; // the log connection's page cache made small
    TADOQuery FSyskd;
    QList<QVariantList> FPendingSYSKD; // SYSKD rows kept for a later write
    QString FLogError; // why the last log write failed
    QDateTime FLogRetryAt; // kept rows are not tried again before
};
