// Job queue (SYSKA), schedules (SYSSE) and job options.
#include "data/dmBase.h"

#include "core/DateArith.h"
#include "core/JobOptions.h"
#include "core/Messages.h"
#include "platform/AppServer.h"
#include "platform/Clock.h"
#include "platform/DelphiFormat.h"
#include "platform/DelphiText.h"
#include "platform/Errors.h"

#include <QDate>
#include <QDomDocument>
#include <QDomElement>
#include <QObject>

using namespace Qt::StringLiterals;

namespace {

const QString kSelectSYSKA
    = u" SELECT * FROM ##SYSKA AS SYSKA WHERE KA001=:KA001 AND KA002=:KA002 AND KA003=:KA003 AND KA004=:KA004 "_s;
const QString kBatchKind = u"批次"_s;

// Restores a query's update table however the scope ends.
class UpdateTableScope {
public:
    UpdateTableScope(TADOQuery &query, const QString &table) : m_query(query), m_saved(query.updateTable)
    {
        m_query.updateTable = table;
    }
    ~UpdateTableScope() { m_query.updateTable = m_saved; }
    UpdateTableScope(const UpdateTableScope &) = delete;
    UpdateTableScope &operator=(const UpdateTableScope &) = delete;

private:
    TADOQuery &m_query;
    QString m_saved;
};

// The values of a schedule row that the next run depends on.
struct Schedule {
    QString kind; // SE101
    int step = 0; // SE102
    QString hhmm, windowStart, windowEnd; // HHMM, SE104, SE105
    QString startDate, endDate; // SE106, SE107
    int monthDay = 0; // SE108
    QString nextDate, nextTime; // SE109, SE110
    QString weekFlags[7]; // WEEK1 (Monday) ... WEEK7 (Sunday)
};

Schedule readSchedule(const TDataSet &row)
{
    Schedule s;
    auto text = [&row](const QString &name) { return row.fieldByName(name).asString(); };
    s.kind = text(u"SE101"_s);
    s.step = row.fieldByName(u"SE102"_s).asInteger();
    s.hhmm = text(u"HHMM"_s);
    s.windowStart = text(u"SE104"_s);
    s.windowEnd = text(u"SE105"_s);
    s.startDate = text(u"SE106"_s);
    s.endDate = text(u"SE107"_s);
    s.monthDay = row.fieldByName(u"SE108"_s).asInteger();
    s.nextDate = text(u"SE109"_s);
    s.nextTime = text(u"SE110"_s);
    for (int day = 0; day < 7; ++day)
        s.weekFlags[day] = text(u"WEEK"_s + QString::number(day + 1));
    return s;
}

// Moves date on by step days until its weekday may run (at most seven moves).
QString nextAllowedWeekday(const Schedule &s, QString date, int step)
{
    for (int attempt = 0; attempt < 7; ++attempt) {
        const QDate day = QDate::fromString(date, u"yyyyMMdd"_s);
        if (!day.isValid() || s.weekFlags[day.dayOfWeek() - 1] == u"Y")
            break;
        date = YmdAdd(date, u"D"_s, step);
    }
    return date;
}

// The next run of a schedule (date N, time T) computed from "now" = nowDate + nowTime.
void nextRun(const Schedule &s, const QString &nowDate, const QString &nowTime, QString &n, QString &t)
{
    const QString now = nowDate + nowTime;
    n = s.startDate;
    t = s.hhmm;
    if (s.kind == u"H") {
        n = plat::trim(s.startDate);
        if (n.isEmpty())
            n = u"20000101"_s;
        QString start = plat::trim(s.windowStart);
        if (start.isEmpty())
            start = u"0000"_s;
        t = start;
        if (n + t < s.nextDate + s.nextTime) {
            n = s.nextDate;
            t = s.nextTime;
        }
        if (n + t <= now) {
            const QVariantList added = AddHHNN(t, plat::formatZeroPad(s.step, 2) + u"00"_s, 1);
            const QString later = added.value(1).toString();
            if (added.value(0).toBool() || later > s.windowEnd) {
                n = YmdAdd(n, u"D"_s, 1);
                t = start;
            } else {
                t = later;
            }
        }
        n = nextAllowedWeekday(s, n, 1);
    } else if (s.kind == u"D") {
        if (n < nowDate)
            n = nowDate;
        // The whole date and time against now: a start date still to come is kept.
        if (n + t <= now)
            n = YmdAdd(n, u"D"_s, s.step);
        if (s.step == 1)
            n = nextAllowedWeekday(s, n, s.step);
    } else if (s.kind == u"M") {
        const QString day = plat::formatZeroPad(s.monthDay, 2);
        n = s.startDate.left(6) + day;
        if (n < nowDate)
            n = nowDate.left(6) + day;
        // Stepped by year and month: the day written (such as the 31st of April) need not exist.
        if (n + t <= now)
            n = YmAddMonths(n.left(6), s.step) + day;
    }
    if ((s.kind == u"H" || s.kind == u"D" || s.kind == u"M") && !s.endDate.isEmpty()
        && n + t > s.endDate + s.hhmm) {
        n.clear();
        t.clear();
    }
}

// A formula "[token]+n-m" of the changing option: base moved by the schedule's unit.
QString formulaValue(const QString &formula, const QString &token, const QString &base, const QString &unit)
{
    const qsizetype at = formula.indexOf(token);
    if (at < 0)
        return QString();
    QString value = base;
    const QString rest = formula.mid(at + token.size());
    const qsizetype plus = rest.indexOf(u'+');
    const qsizetype minus = rest.indexOf(u'-', plus < 0 ? 0 : plus);
    if (plus >= 0) {
        const QString number = minus < 0 ? rest.mid(plus + 1) : rest.mid(plus + 1, minus - plus - 1);
        value = YmdAdd(value, unit, plat::strToIntDef(plat::trim(number), 0));
    }
    if (minus >= 0)
        value = YmdAdd(value, unit, -plat::strToIntDef(plat::trim(rest.mid(minus + 1)), 0));
    return value;
}

void setElementText(QDomElement &element, const QString &text)
{
    while (!element.firstChild().isNull())
        element.removeChild(element.firstChild());
    if (!text.isEmpty())
        element.appendChild(element.ownerDocument().createTextNode(text));
}

// Loads an option text; raises when it is not XML.
void loadXml(QDomDocument &doc, const QString &text)
{
    QString message;
    int line = 0, column = 0;
    if (!doc.setContent(text, &message, &line, &column))
        throw plat::Error(u"XML: "_s + message + u" (line "_s + QString::number(line) + u", column "_s
            + QString::number(column) + u')');
}

// The option XML with the schedule's changing option set for the next run n.
QString changedOptions(const QString &xml, const QString &kind, const QString &option,
    const QString &fromFormula, const QString &toFormula, const QString &n)
{
    const QString token = kind == u"D" ? u"[下次日期]"_s : kind == u"M" ? u"[下次年月]"_s : QString();
    const QString trimmed = plat::trim(xml);
    if (token.isEmpty() || trimmed.isEmpty() || trimmed.startsWith(u'['))
        return xml;
    QDomDocument doc;
    loadXml(doc, xml);
    const QDomElement root = doc.documentElement();
    if (root.tagName() != u"BatchOption")
        return xml;
    const QString name = plat::trim(option);
    QDomElement child = name.isEmpty() ? QDomElement() : root.firstChildElement(name);
    if (child.isNull())
        return xml;
    const QString unit = kind == u"D" ? u"D"_s : u"M"_s;
    QString from = formulaValue(fromFormula, token, n, unit);
    QString to = formulaValue(toFormula, token, n, unit);
    if (kind == u"M") {
        from = from.left(6);
        to = to.left(6);
    }
    if (!child.text().contains(JobOptions::RangeMark)) {
        if (from.isEmpty())
            return xml;
        setElementText(child, from);
    } else {
        if (from.isEmpty() || to.isEmpty())
            return xml;
        setElementText(child, JobOptions::rangeValue(from, to));
    }
    return JobOptions::xmlText(doc);
}

} // namespace

// ----- the queue

bool TdmBase::SYSKA_Insert(const QString &xDate, const QString &xTime, const QString &xDBName,
    const QString &xProgID, const QString &xKind, const QString &xUserID, const QString &xParam,
    const QString &xJobid, const QString &xSE116, const QString &xSE117, bool x3Tier)
{
    const QVariantList key { xDate, xTime, xDBName, xProgID };
    if (!x3Tier) {
        try {
            if (JustDoSQL(&Query1, kSelectSYSKA, key, 0, false, false) && Query1.recordCount() == 1)
                return false;
        } catch (const std::exception &) {
            // A failed look-up does not keep the run from being queued.
        }
        const QString sql = u" INSERT  "_s + Glb->SYSDBName
            + u"..SYSKA (KA001,KA002,KA003,KA004,KA005,KA006,KA007,KA008,KA009,KA010,KA011,KA012,KA013,KA014,"
              u"KA015,KA016,KA017,KA018,KA019,KA020) "_s
            + u" VALUES "
              u"(:KA001,:KA002,:KA003,:KA004,:KA005,0,'',:KA008,NULL,NULL,'',0,0,:KA014,:KA015,:KA016,0,0,"
              u":KA019,:KA020 )  "_s;
        try {
            return JustDoSQL(&Update1, sql,
                QVariantList { xDate, xTime, xDBName, xProgID, LangText(u"等待中"_s, u"WAITING"_s), xKind,
                    xParam, xUserID, xJobid, xSE116, xSE117 },
                0, false, false);
        } catch (const std::exception &) {
            return false;
        }
    }

    const QString service = u"InitMasterDetail"_s;
    try {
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
    } catch (const std::exception &) {
        sysMidasClose();
        ShowMessage(u" dm.SYSKA_Insert GetService(\""_s + service + u"\") connect error!"_s);
        return false;
    }
    // The provider the server prepared: SYSKA by its key.
    cdsSysMaster.setAUniqueTable(u"SYSKA"_s);
    cdsSysMaster.setAUniqueKeys(u"KA001,KA002,KA003,KA004"_s);
    JustDoSQL(&cdsSysMaster,
        u"SELECT * FROM SYSKA WHERE KA001=:KA001 AND KA002=:KA002 AND KA003=:KA003 AND KA004=:KA004 "_s, key,
        0, true, false);
    if (cdsSysMaster.active() && cdsSysMaster.recordCount() == 1) {
        sysMidasClose();
        return false;
    }
    try {
        cdsSysMaster.append();
        const std::initializer_list<std::pair<QString, QVariant>> values = { { u"KA001"_s, xDate },
            { u"KA002"_s, xTime }, { u"KA003"_s, xDBName }, { u"KA004"_s, xProgID },
            { u"KA005"_s, QString() }, { u"KA006"_s, 0 }, { u"KA007"_s, QString() }, { u"KA008"_s, xKind },
            { u"KA011"_s, QString() }, { u"KA012"_s, 0 }, { u"KA013"_s, 0 }, { u"KA014"_s, xParam },
            { u"KA015"_s, xUserID }, { u"KA016"_s, xJobid }, { u"KA017"_s, 0 }, { u"KA018"_s, 0 },
            { u"KA019"_s, xSE116 }, { u"KA020"_s, xSE117 } };
        for (const auto &[field, value] : values)
            cdsSysMaster.fieldByName(field).setValue(value);
        cdsSysMaster.post();
        cdsSysMaster.applyUpdates();
    } catch (const std::exception &e) {
        try {
            cdsSysMaster.cancelUpdates();
        } catch (const std::exception &) {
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
    if (!JustDoSQL(&Query1, u" SELECT * FROM ##SYSSE AS SYSSE WHERE JOBID=:JOBID "_s, QVariantList { xJobid },
            0, true, false)
        || Query1.recordCount() != 1)
        return false;
    if (Query1.fieldByName(u"OK"_s).asString() == u"Y")
        return true;

    const Schedule schedule = readSchedule(Query1);
    QString n, t;
    nextRun(schedule, xExecuteDate, xExecuteTime, n, t);
    const QString options = changedOptions(Query1.fieldByName(u"PARAM1"_s).asString(), schedule.kind,
        Query1.fieldByName(u"SE100"_s).asString(), Query1.fieldByName(u"SE114"_s).asString(),
        Query1.fieldByName(u"SE115"_s).asString(), n);
    if (!xIsInsert) {
        xExecuteDate = n;
        xExecuteTime = t;
        return false;
    }

    const QString companyID = Query1.fieldByName(u"COMPANYID"_s).asString();
    const QString progID = Query1.fieldByName(u"PROGID"_s).asString();
    const QString userID = Query1.fieldByName(u"USERID"_s).asString();
    const QString mailMode = Query1.fieldByName(u"SE116"_s).asString();
    const QString mailTo = Query1.fieldByName(u"SE117"_s).asString();
    {
        // The row lives in the system database, read through the company connection.
        UpdateTableScope systemTable(Query1, Glb->SYSDBName + u"..SYSSE"_s);
        Query1.edit();
        Query1.fieldByName(u"SE109"_s).setAsString(n);
        Query1.fieldByName(u"SE110"_s).setAsString(t);
        Query1.fieldByName(u"PARAM1"_s).setAsString(options);
        Query1.post();
    }
    JustDoSQL(&Update1, u"DELETE FROM ##SYSKA WHERE KA006=0 AND KA016=:JOBID AND (KA001+KA002<>:K12) "_s,
        QVariantList { xJobid, QString(n + t) }, 0, true, false);
    // An ended schedule queues nothing: a run without date and time would be due at once.
    if (n.isEmpty() && t.isEmpty())
        return true;
    return SYSKA_Insert(
        n, t, companyID, progID, kBatchKind, userID, options, xJobid, mailMode, mailTo, false);
}

int TdmBase::ScheduleLog(const QString &xDate, const QString &xTime, const QString &xProgID,
    const QString &xKind, const QString &xKA011, int xProcess, int xError, int xWarning)
{
    const QVariantList key { xDate, xTime, DBName, xProgID };
    auto exists = [&] {
        return JustDoSQL(&Query1,
                   u" SELECT * FROM ##SYSKA AS SYSKA WHERE KA001=:KA001 AND KA002=:KA002 AND KA003=:KA003 "
                   u"AND "
                   u"KA004=:KA004  "_s,
                   key, 0, false, false)
            && !Query1.isEmpty();
    };
    auto written = [this](const QString &sql, const QVariantList &values) {
        return JustDoSQL(&Update1, sql, values, 0, false, false) && Update1.rowsAffected() == 1 ? 0 : -1;
    };
    const QString update = u" UPDATE "_s + Glb->SYSDBName
        + u"..SYSKA SET KA005=:KA005,KA006=:KA006,KA010=:KA010,KA011=:KA011,KA012=:KA012,KA013=:KA013 "_s
        + u" WHERE KA001=:KA001 AND KA002=:KA002 AND KA003=:KA003 AND KA004=:KA004 "_s;
    const QDateTime now = plat::now();
    switch (xProcess) {
    case 0:
        return exists() ? -1 : 0;
    case 1:
        if (exists())
            return written(update,
                QVariantList { LangText(u"重複執行"_s, u"AGAIN"_s), 1, now, xKA011, xError, xWarning } + key);
        return written(u" INSERT  "_s + Glb->SYSDBName
                + u"..SYSKA (KA001,KA002,KA003,KA004,KA005,KA006,KA007,KA008,KA009,KA010,KA011,KA012,KA013) "_s
                + u" VALUES (:KA001,:KA002,:KA003,:KA004,:KA005,1,:KA007,:KA008,:KA009,:KA010,'',0,0)  "_s,
            key + QVariantList { LangText(u"進行中"_s, u"PROCESS"_s), Glb->ComputerName, xKind, now, 0 });
    case 9:
        return written(update,
            QVariantList { LangText(u"完成"_s, u"FINISH"_s), 9, now, xKA011, xError, xWarning } + key);
    default:
        return -1;
    }
}

int TdmBase::DoMyWaitWorks(const QString &, QString &)
{
    return 0;
}

// ----- job options

bool TdmBase::DoAddOption(
    QDomElement &xOptionNode, QObject *xControl, const QString &xCaption, const QString &xText)
{
    ConditionControl *control = dynamic_cast<ConditionControl *>(xControl);
    if (!control)
        return true;
    if (control->tag() != 0)
        return true;

    QString kind;
    const OptionKind optionKind = JobOptions::kindOf(control->className(), &kind);
    if (optionKind == OptionKind::None)
        return true;
    if (optionKind == OptionKind::Edit && xCaption.isEmpty()) {
        ShowMessage(u"XXX 程式錯誤:元件"_s + control->componentName() + u"未設中文項目名稱!"_s);
        throw plat::Abort();
    }

    // The value in its stored form, and the operator each condition is asked for.
    QString where;
    QString value;
    switch (optionKind) {
    case OptionKind::ComboBox:
        value = JobOptions::comboValue(control->itemIndex());
        break;
    case OptionKind::CheckBox:
        value = JobOptions::checkValue(control->checked());
        break;
    case OptionKind::Range:
        control->addWhere(where, u"TEST"_s, u" AND "_s);
        value = JobOptions::rangeValue(control->valueA(), control->valueB());
        break;
    case OptionKind::ButtonEdit:
        control->addWhere(where, u"TEST"_s, u"="_s);
        value = control->value();
        break;
    case OptionKind::DbEdit:
        control->addWhere(where, u"TEST"_s, u" = "_s);
        value = control->value();
        break;
    case OptionKind::Edit:
        value = control->text();
        break;
    default:
        control->addWhere(where, u"TEST"_s, QString());
        value = JobOptions::listValue(control->chosenValues());
        break;
    }

    JobOptions::appendElement(xOptionNode,
        { control->componentName(), xCaption.isEmpty() ? control->caption() : xCaption, kind,
            optionKind == OptionKind::ComboBox ? control->text() : QString(),
            xText.isEmpty() ? value : xText });
    return true;
}

TParamGrid TdmBase::DoGetParam(const QString &xStr, QDomDocument *xXML, const QString &xStyle)
{
    TParamGrid grid;
    QDomDocument own;
    QDomDocument &doc = xXML ? *xXML : own;
    QString text = xStr;
    if (text.startsWith(u'['))
        text = jobJson2Xml(&doc, text);

    const QString optionNode = xStyle == u"報表" ? u"ReportOption"_s : u"BatchOption"_s;
    QDomElement root;
    if (!plat::trim(text).isEmpty()) {
        loadXml(doc, text);
        root = doc.documentElement();
    } else {
        doc.clear();
    }
    if (root.isNull() || root.tagName() != optionNode) {
        grid.RowCount = 2;
        grid.FixedRows = 1;
        grid.Cells = { QStringList(grid.ColCount), QStringList(grid.ColCount) };
        return grid;
    }
    grid.FixedRows = 1;
    grid.Cells.append({ u"條件名稱"_s, u"條件值"_s, u"元件名稱"_s, u"元件說明"_s, u"元件型式"_s, QString() });
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        grid.Cells.append({ child.attribute(u"Caption"_s), child.text(), child.tagName(),
            child.attribute(u"PS"_s), child.attribute(u"Kind"_s), QString() });
    grid.RowCount = int(grid.Cells.size());
    return grid;
}
