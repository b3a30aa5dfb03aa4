// The dispatcher's queue (SYSKA), the schedules (SYSSE) and the job options:
// runs queued and logged, the next run of a schedule with its changing option,
// and the option XML written from a job form's controls and read into a grid.
// The queue's statements run on queries of their own on the company
// connection (the system tables addressed through "##").
#pragma once
#include "qn_export.h"

#include <QString>
#include <functional>

class DataContext;
class QDomDocument;
class QDomElement;
class QObject;
struct TParamGrid;

class QN_CORE_EXPORT JobQueueService {
public:
    // What the data module does for the topic.
    struct Hooks {
        // The message box (TdmBase.ShowMessage).
        std::function<void(const QString &)> showMessage;
        // The option XML of a JSON option text, loaded into the document (TdmBase.jobJson2Xml).
        std::function<QString(QDomDocument *, const QString &)> jobJson2Xml;
    };

    JobQueueService(const DataContext &context, Hooks hooks);

    // A run queued on the company connection; false when its key is taken or the insert fails.
    bool SYSKA_Insert(const QString &xDate, const QString &xTime, const QString &xDBName,
        const QString &xProgID, const QString &xKind, const QString &xUserID, const QString &xParam,
        const QString &xJobid, const QString &xSE116, const QString &xSE117);
    bool DoNext_SYSSE(const QString &xJobid, bool xIsInsert, QString &xExecuteDate, QString &xExecuteTime);
    int ScheduleLog(const QString &xDate, const QString &xTime, const QString &xProgID, const QString &xKind,
        const QString &xKA011, int xProcess, int xError, int xWarning);
    bool DoAddOption(
        QDomElement &xOptionNode, QObject *xControl, const QString &xCaption, const QString &xText);
    TParamGrid DoGetParam(const QString &xStr, QDomDocument *xXML, const QString &xStyle);

private:
    // A caught failure the caller answers with its return value, written to the program log.
    static void logFailure(const QString &routine);

    const DataContext &FContext;
    Hooks FHooks;
};
