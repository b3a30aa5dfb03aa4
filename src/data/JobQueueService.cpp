// The dispatcher's queue, schedules and job options.
#include "data/JobQueueService.h"

#include "core/DateArith.h"
#include "core/Global.h"
#include "core/JobOptions.h"
#include "core/Messages.h"
#include "data/DataContext.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <QDate>
#include <QDomDocument>
#include <QDomElement>
#include <QObject>

using namespace Qt::StringLiterals;

namespace {

// Keeps the SYSKA queue, works out when a SYSSE schedule runs next, and turns job options into XML
// and back into a grid. DoNext_SYSSE joins the parts: nextRun finds the date and time,
// changedOptions adjusts the option that depends on them, and SYSKA_Insert queues the run.
// ScheduleLog marks a queue row as started or finished. Dates (yyyyMMdd) and times (HHMM) are
// fixed-width text, so date plus time compares in time order.
const QString kSelectSYSKA
    = u" SELECT * FROM ##SYSKA AS SYSKA WHERE KA001=:KA001 AND KA002=:KA002 AND KA003=:KA003 AND KA004=:KA004 "_s;
const QString kBatchKind = u"批次"_s;

// The values of a schedule row that the next run depends on.
struct Schedule {
    // H, D or M. Any other kind keeps the start date and HHMM as its run and is not ended by the
    // end date.
    QString kind; // SE101
    // Counted in hours for H, days for D and months for M.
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
    // With WEEK1 to WEEK5 set to Y and step 1, Saturday 20240106 moves twice and ends on Monday
    // 20240108. The limit stops the loop when no weekday is allowed.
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
        // Blanks are filled in because the comparisons below need a full date and time; a shorter
        // text would compare wrongly.
        if (n.isEmpty())
            n = u"20000101"_s;
        QString start = plat::trim(s.windowStart);
        if (start.isEmpty())
            start = u"0000"_s;
        t = start;
        // The stored next run wins when it is later than the start, so an hourly schedule goes on
        // from its last planned time.
        if (n + t < s.nextDate + s.nextTime) {
            n = s.nextDate;
            t = s.nextTime;
        }
        if (n + t <= now) {
            // The step is written as HHMM, so 2 becomes 0200. With a window of 0800 to 1800, a due
            // run at 1000 moves to 1200; one at 1800 would reach 2000, past the window, and moves
            // to 0800 on the next day.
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
        // A start date already past is lifted to today, so one step gets beyond now. With start
        // 20240101, HHMM 0830, step 1 and now 20240110 0900, today's run is past and n becomes
        // 20240111; at 0800 it would stay 20240110.
        if (n < nowDate)
            n = nowDate;
        // The whole date and time against now: a start date still to come is kept.
        if (n + t <= now)
            n = YmdAdd(n, u"D"_s, s.step);
        // The weekday flags count only for a daily step of 1; longer steps keep the date they
        // reach.
        if (s.step == 1)
            n = nextAllowedWeekday(s, n, s.step);
    } else if (s.kind == u"M") {
        const QString day = plat::formatZeroPad(s.monthDay, 2);
        n = s.startDate.left(6) + day;
        // With day 5, HHMM 0800, step 1 and now 20240310 0900, a start in January is first lifted
        // to 20240305, which is past, and then stepped to 20240405.
        if (n < nowDate)
            n = nowDate.left(6) + day;
        // Stepped by year and month: the day written (such as the 31st of April) need not exist.
        if (n + t <= now)
            n = YmAddMonths(n.left(6), s.step) + day;
    }
    // The end date counts up to HHMM: with end 20240131 and HHMM 0830 a run at that moment is
    // kept, a daily one on 20240201 is not. Empty n and t tell DoNext_SYSSE that the schedule has
    // ended.
    if ((s.kind == u"H" || s.kind == u"D" || s.kind == u"M") && !s.endDate.isEmpty()
        && n + t > s.endDate + s.hhmm) {
        n.clear();
        t.clear();
    }
}

// A formula "[token]+n-m" of the changing option: base moved by the schedule's unit.
QString formulaValue(const QString &formula, const QString &token, const QString &base, const QString &unit)
{
    // For [下次日期]+3-1 and base 20240110 the plus moves the date to 20240113 and the minus back to
    // 20240112. Without the token the result is empty, and changedOptions then leaves the option
    // as it was.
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

// Only the children are replaced, so the attributes that DoGetParam reads from the element stay.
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
    // DoNext_SYSSE gets here before it writes anything, so a bad option text leaves the schedule
    // row and the queue as they were.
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
    // Hourly schedules have no token, so their options pass through unchanged, as does text
    // starting with [, which is not XML.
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
    // A monthly run is counted from its year and month: its day (the 31st of April) need not exist.
    const QString base = kind == u"M" ? n.left(6) : n;
    QString from = formulaValue(fromFormula, token, base, unit);
    QString to = formulaValue(toFormula, token, base, unit);
    // Monthly options hold yyyyMM, so any day left by the date arithmetic is cut off. With n
    // 20240431 and [下次年月]-1 the base 202404 gives 202403.
    if (kind == u"M") {
        from = from.left(6);
        to = to.left(6);
    }
    // The value now stored decides the form: one with the range mark needs both ends, any other
    // takes the from formula alone.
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

// The context is kept by reference and must outlive the service. The hooks are called without a
// test for being set.
JobQueueService::JobQueueService(const DataContext &context, Hooks hooks)
    : FContext(context), FHooks(std::move(hooks))
{
}

// To be called inside a catch block: the text is that of the exception being handled.
void JobQueueService::logFailure(const QString &routine)
{
    AppendProgramLog(routine + u": "_s + plat::currentErrorText());
}

// ----- the queue

bool JobQueueService::SYSKA_Insert(const QString &xDate, const QString &xTime, const QString &xDBName,
    const QString &xProgID, const QString &xKind, const QString &xUserID, const QString &xParam,
    const QString &xJobid, const QString &xSE116, const QString &xSE117)
{
    const QVariantList key { xDate, xTime, xDBName, xProgID };
    OwnQuery queued = OwnQuery::company(FContext.Company, u"Query1"_s);
    try {
        if (FContext.PrepareSQL(&queued, kSelectSYSKA, false) && FContext.RunSQL(&queued, key, 0, false)
            && queued.recordCount() == 1)
            return false;
    } catch (const std::exception &) {
        // A failed look-up does not keep the run from being queued; the log says why.
        logFailure(u"SYSKA_Insert "_s + xProgID);
    }
    // Values are matched to the parameters by position. KA006 starts as 0, the waiting state that
    // the DELETE in DoNext_SYSSE looks for; ScheduleLog changes it to 1 and 9.
    const QString sql = u" INSERT  "_s + Glb->SYSDBName
        + u"..SYSKA (KA001,KA002,KA003,KA004,KA005,KA006,KA007,KA008,KA009,KA010,KA011,KA012,KA013,KA014,"
          u"KA015,KA016,KA017,KA018,KA019,KA020) "_s
        + u" VALUES "
          u"(:KA001,:KA002,:KA003,:KA004,:KA005,0,'',:KA008,NULL,NULL,'',0,0,:KA014,:KA015,:KA016,0,0,"
          u":KA019,:KA020 )  "_s;
    OwnQuery insert = OwnQuery::company(FContext.Company, u"Update1"_s);
    try {
        return FContext.PrepareSQL(&insert, sql, false)
            && FContext.RunSQL(&insert,
                QVariantList { xDate, xTime, xDBName, xProgID, LangText(u"等待中"_s, u"WAITING"_s), xKind,
                    xParam, xUserID, xJobid, xSE116, xSE117 },
                0, false);
    } catch (const std::exception &) {
        logFailure(u"SYSKA_Insert "_s + xProgID);
        return false;
    }
}

// False has several meanings: the schedule was not found, the run is already queued or could not
// be inserted, or xIsInsert is false and the call only calculated. In that last case the next run
// comes back in xExecuteDate and xExecuteTime, which are read as "now" and otherwise stay as
// passed in.
bool JobQueueService::DoNext_SYSSE(
    const QString &xJobid, bool xIsInsert, QString &xExecuteDate, QString &xExecuteTime)
{
    OwnQuery row = OwnQuery::company(FContext.Company, u"Query1"_s);
    if (!FContext.PrepareSQL(&row, u" SELECT * FROM ##SYSSE AS SYSSE WHERE JOBID=:JOBID "_s, false)
        || !FContext.RunSQL(&row, QVariantList { xJobid }, 0, true) || row.recordCount() != 1)
        return false;
    if (row.fieldByName(u"OK"_s).asString() == u"Y")
        return true;

    const Schedule schedule = readSchedule(row);
    QString n, t;
    nextRun(schedule, xExecuteDate, xExecuteTime, n, t);
    const QString options = changedOptions(row.fieldByName(u"PARAM1"_s).asString(), schedule.kind,
        row.fieldByName(u"SE100"_s).asString(), row.fieldByName(u"SE114"_s).asString(),
        row.fieldByName(u"SE115"_s).asString(), n);
    if (!xIsInsert) {
        xExecuteDate = n;
        xExecuteTime = t;
        return false;
    }

    // Copied before the row is posted and closed, because the insert at the end still needs them.
    const QString companyID = row.fieldByName(u"COMPANYID"_s).asString();
    const QString progID = row.fieldByName(u"PROGID"_s).asString();
    const QString userID = row.fieldByName(u"USERID"_s).asString();
    const QString mailMode = row.fieldByName(u"SE116"_s).asString();
    const QString mailTo = row.fieldByName(u"SE117"_s).asString();
    // The row lives in the system database, read through the company connection.
    row.updateTable = Glb->SYSDBName + u"..SYSSE"_s;
    row.edit();
    row.fieldByName(u"SE109"_s).setAsString(n);
    row.fieldByName(u"SE110"_s).setAsString(t);
    row.fieldByName(u"PARAM1"_s).setAsString(options);
    row.post();
    row.close();
    OwnQuery waiting = OwnQuery::company(FContext.Company, u"Update1"_s);
    // Removes this job's waiting runs planned for another moment, so a changed schedule leaves no
    // old run behind. Started and finished rows have another KA006 and stay. For an ended schedule
    // n + t is empty, so the job's waiting runs all go.
    FContext.PrepareSQL(
        &waiting, u"DELETE FROM ##SYSKA WHERE KA006=0 AND KA016=:JOBID AND (KA001+KA002<>:K12) "_s, false);
    FContext.RunSQL(&waiting, QVariantList { xJobid, QString(n + t) }, 0, true);
    // An ended schedule queues nothing: a run without date and time would be due at once.
    if (n.isEmpty() && t.isEmpty())
        return true;
    return SYSKA_Insert(n, t, companyID, progID, kBatchKind, userID, options, xJobid, mailMode, mailTo);
}

// xProcess 0 asks whether the key is free, 1 records a start and 9 an end; the answer is 0 for
// success and -1 otherwise. Exceptions are not caught here, unlike in SYSKA_Insert.
int JobQueueService::ScheduleLog(const QString &xDate, const QString &xTime, const QString &xProgID,
    const QString &xKind, const QString &xKA011, int xProcess, int xError, int xWarning)
{
    const QVariantList key { xDate, xTime, FContext.DBName, xProgID };
    auto exists = [&] {
        OwnQuery queued = OwnQuery::company(FContext.Company, u"Query1"_s);
        return FContext.PrepareSQL(&queued,
                   u" SELECT * FROM ##SYSKA AS SYSKA WHERE KA001=:KA001 AND KA002=:KA002 AND KA003=:KA003 "
                   u"AND "
                   u"KA004=:KA004  "_s,
                   false)
            && FContext.RunSQL(&queued, key, 0, false) && !queued.isEmpty();
    };
    // Exactly one row must be touched, so finishing a run that has no queue row returns -1.
    auto written = [this](const QString &sql, const QVariantList &values) {
        OwnQuery update = OwnQuery::company(FContext.Company, u"Update1"_s);
        return FContext.PrepareSQL(&update, sql, false) && FContext.RunSQL(&update, values, 0, false)
                && update.rowsAffected() == 1
            ? 0
            : -1;
    };
    const QString update = u" UPDATE "_s + Glb->SYSDBName
        + u"..SYSKA SET KA005=:KA005,KA006=:KA006,KA010=:KA010,KA011=:KA011,KA012=:KA012,KA013=:KA013 "_s
        + u" WHERE KA001=:KA001 AND KA002=:KA002 AND KA003=:KA003 AND KA004=:KA004 "_s;
    const QDateTime now = plat::now();
    switch (xProcess) {
    case 0:
        return exists() ? -1 : 0;
    case 1:
        // A row already there, even one still waiting, is updated, since an insert would repeat
        // the key; its KA009 is not touched.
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

// ----- job options

bool JobQueueService::DoAddOption(
    QDomElement &xOptionNode, QObject *xControl, const QString &xCaption, const QString &xText)
{
    // Skipped controls return true as well, so a caller can pass controls of any sort: one that is
    // no ConditionControl, has a tag other than 0 or has no option kind adds nothing.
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
        FHooks.showMessage(u"XXX 程式錯誤:元件"_s + control->componentName() + u"未設中文項目名稱!"_s);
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

    // xText, when given, replaces the value taken from the control. A combo box also passes its
    // shown text, because its value is made from the index alone.
    JobOptions::appendElement(xOptionNode,
        { control->componentName(), xCaption.isEmpty() ? control->caption() : xCaption, kind,
            optionKind == OptionKind::ComboBox ? control->text() : QString(),
            xText.isEmpty() ? value : xText });
    return true;
}

TParamGrid JobQueueService::DoGetParam(const QString &xStr, QDomDocument *xXML, const QString &xStyle)
{
    TParamGrid grid;
    QDomDocument own;
    QDomDocument &doc = xXML ? *xXML : own;
    QString text = xStr;
    if (text.startsWith(u'['))
        text = FHooks.jobJson2Xml(&doc, text);

    const QString optionNode = xStyle == u"報表" ? u"ReportOption"_s : u"BatchOption"_s;
    QDomElement root;
    if (!plat::trim(text).isEmpty()) {
        loadXml(doc, text);
        root = doc.documentElement();
    } else {
        // A document passed in would otherwise keep the options of an earlier call.
        doc.clear();
    }
    // No options, or options of the other style, give two blank rows, one of them fixed, so the
    // grid still has a row to show.
    if (root.isNull() || root.tagName() != optionNode) {
        grid.RowCount = 2;
        grid.FixedRows = 1;
        grid.Cells = { QStringList(grid.ColCount), QStringList(grid.ColCount) };
        return grid;
    }
    grid.FixedRows = 1;
    grid.Cells.append({ u"條件名稱"_s, u"條件值"_s, u"元件名稱"_s, u"元件說明"_s, u"元件型式"_s, QString() });
    // One row per element in document order, below the header: two options give a RowCount of 3.
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        grid.Cells.append({ child.attribute(u"Caption"_s), child.text(), child.tagName(),
            child.attribute(u"PS"_s), child.attribute(u"Kind"_s), QString() });
    grid.RowCount = int(grid.Cells.size());
    return grid;
}
