// Job queue (SYSKA), schedules (SYSSE) and job options: the operations of
// JobQueueService; the queue's application-server path stays on the module's
// own sysMidas connection and cdsSysMaster.
#include "data/dmBase.h"

#include "core/Messages.h"
#include "data/JobQueueService.h"
#include "platform/AppServer.h"
#include "platform/Errors.h"

#include <QDomDocument>
#include <QDomElement>
#include <QObject>

using namespace Qt::StringLiterals;

// Queues jobs as SYSKA rows and handles their schedules, logs and options. Most calls go to one
// JobQueueService, built on first use, which shows messages and converts job JSON through its
// hooks. SYSKA_Insert has two paths: directly through the service, or in three-tier mode through
// the application server. The second path prepares a provider on the server, looks for the key,
// then adds the row and applies it. It uses the module's shared sysMidas and cdsSysMaster, so it
// must leave them free for the next user.
JobQueueService &TdmBase::jobQueue()
{
    if (!FJobQueue)
        FJobQueue = std::make_unique<JobQueueService>(FContext,
            JobQueueService::Hooks { [this](const QString &xMsg) { ShowMessage(xMsg); },
                [this](QDomDocument *xXMLDoc, const QString &xStr) { return jobJson2Xml(xXMLDoc, xStr); } });
    return *FJobQueue;
}

// ----- the queue

bool TdmBase::SYSKA_Insert(const QString &xDate, const QString &xTime, const QString &xDBName,
    const QString &xProgID, const QString &xKind, const QString &xUserID, const QString &xParam,
    const QString &xJobid, const QString &xSE116, const QString &xSE117, bool x3Tier)
{
    // The direct path returns here, so nothing below touches the server connection.
    if (!x3Tier)
        return jobQueue().SYSKA_Insert(
            xDate, xTime, xDBName, xProgID, xKind, xUserID, xParam, xJobid, xSE116, xSE117);

    // The application server's path stays here: it runs on the module's sysMidas and cdsSysMaster.
    const QVariantList key { xDate, xTime, xDBName, xProgID };
    const QString service = u"InitMasterDetail"_s;
    try {
        // A failed connection or a missing server object is thrown, so both end in the same
        // handler as a failing GetService.
        if (!sysMidasConnect())
            throw plat::Error(u"ZT_InstructS SYSDB"_s);
        const plat::AppServerObjectPtr server = plat::appServerObject(sysServiceObject);
        if (!server)
            throw plat::Error(u"sysServiceObject is Null"_s);
        QString name = service;
        QVariant input = QVariantList { u"SYSKA"_s, u"KA001,KA002,KA003,KA004"_s, QString(), QString(),
            QString(), QString() };
        server->GetService(
            name, input, QVariantList { Glb->ApSYSDBName, Glb->ApSYSDBName, Glb->ApConnectionString });
    } catch (const std::exception &e) {
        // Each return on this path closes the connection first, and a new return must do the same.
        sysMidasClose();
        AppendProgramLog(u"SYSKA_Insert "_s + service + u": "_s + plat::errorText(e));
        ShowMessage(u" dm.SYSKA_Insert GetService(\""_s + service + u"\") connect error!"_s);
        return false;
    }
    // The provider the server prepared: SYSKA by its key.
    cdsSysMaster.setAUniqueTable(u"SYSKA"_s);
    // These four names match the WHERE clause below and the order of the values in key.
    cdsSysMaster.setAUniqueKeys(u"KA001,KA002,KA003,KA004"_s);
    JustDoSQL(&cdsSysMaster,
        u"SELECT * FROM SYSKA WHERE KA001=:KA001 AND KA002=:KA002 AND KA003=:KA003 AND KA004=:KA004 "_s, key,
        0, true, false);
    // The date, time, database and program together identify a job. If that row is already there,
    // the result is false without a message, unlike the failures, which show one.
    if (cdsSysMaster.active() && cdsSysMaster.recordCount() == 1) {
        sysMidasClose();
        return false;
    }
    try {
        cdsSysMaster.append();
        // KA009 and KA010 are not in the list and keep what the append gives them. The remaining
        // columns start as empty text or zero unless a parameter supplies them.
        const std::initializer_list<std::pair<QString, QVariant>> values = { { u"KA001"_s, xDate },
            { u"KA002"_s, xTime }, { u"KA003"_s, xDBName }, { u"KA004"_s, xProgID },
            { u"KA005"_s, QString() }, { u"KA006"_s, 0 }, { u"KA007"_s, QString() }, { u"KA008"_s, xKind },
            { u"KA011"_s, QString() }, { u"KA012"_s, 0 }, { u"KA013"_s, 0 }, { u"KA014"_s, xParam },
            { u"KA015"_s, xUserID }, { u"KA016"_s, xJobid }, { u"KA017"_s, 0 }, { u"KA018"_s, 0 },
            { u"KA019"_s, xSE116 }, { u"KA020"_s, xSE117 } };
        for (const auto &[field, value] : values)
            cdsSysMaster.fieldByName(field).setValue(value);
        cdsSysMaster.post();
        // post stores the row just in the client dataset; applyUpdates sends it to the server.
        // Success is reported after both.
        cdsSysMaster.applyUpdates();
    } catch (const std::exception &e) {
        try {
            // The pending row is dropped, since it would otherwise stay in the shared dataset and
            // could go out with a later applyUpdates.
            cdsSysMaster.cancelUpdates();
        } catch (const std::exception &) {
            // A cleanup: a cancel that fails adds nothing to the failure shown below.
        }
        sysMidasClose();
        ShowMessage(u"新增派班失敗!"_s + plat::errorText(e));
        return false;
    }
    sysMidasClose();
    return true;
}

bool TdmBase::DoNext_SYSSE(
    const QString &xJobid, bool xIsInsert, QString &xExecuteDate, QString &xExecuteTime)
{
    // The next run is returned in xExecuteDate and xExecuteTime, which are references to the
    // caller's strings.
    return jobQueue().DoNext_SYSSE(xJobid, xIsInsert, xExecuteDate, xExecuteTime);
}

int TdmBase::ScheduleLog(const QString &xDate, const QString &xTime, const QString &xProgID,
    const QString &xKind, const QString &xKA011, int xProcess, int xError, int xWarning)
{
    return jobQueue().ScheduleLog(xDate, xTime, xProgID, xKind, xKA011, xProcess, xError, xWarning);
}

// Stays here: a hook the derived modules override; the base module has no waiting work.
int TdmBase::DoMyWaitWorks(const QString &, QString &)
{
    return 0;
}

// ----- job options

bool TdmBase::DoAddOption(
    QDomElement &xOptionNode, QObject *xControl, const QString &xCaption, const QString &xText)
{
    return jobQueue().DoAddOption(xOptionNode, xControl, xCaption, xText);
}

TParamGrid TdmBase::DoGetParam(const QString &xStr, QDomDocument *xXML, const QString &xStyle)
{
    return jobQueue().DoGetParam(xStr, xXML, xStyle);
}
