// BatchJob: its conditions, how their option values read, and the condition line.
#include "jobs/BatchJob.h"

#include "core/Messages.h"
#include "core/SqlBuilders.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QDate>

using namespace Qt::StringLiterals;

// Keeps a batch job's declared conditions and turns the option values given for them into SQL
// conditions, dates, stored values and a readable summary line. A job declares its conditions
// first, since the other methods look them up by name, ignoring case, and take the default from
// there. SetOptionText fills Options, and conditionsTaken then checks them before the job reads
// its values. Refusals become result lines, and FConditionFault carries the reason from
// ExtractOption or ConditionRefused back to conditionsTaken. Redeclaring a name overwrites the
// whole entry, including a required setting made earlier, but keeps its position in the summary.
JobCondition &BatchJob::DeclareCondition(const QString &xName, const QString &xCaption, ConditionKind xKind,
    TValueType xType, const QString &xDefault)
{
    JobCondition c;
    c.name = xName;
    c.caption = xCaption;
    c.kind = xKind;
    c.type = xType;
    c.defaultValue = xDefault;
    // A job declaring a condition of its base again replaces it in its place.
    if (JobCondition *earlier = condition(xName))
        return *earlier = c;
    m_conditions.append(c);
    return m_conditions.last();
}

// Returns a pointer into m_conditions itself, so SetDefault and SetRequired change the declared
// entry and not a copy.
JobCondition *BatchJob::condition(const QString &xName)
{
    for (JobCondition &c : m_conditions)
        if (c.name.compare(xName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const JobCondition *BatchJob::Condition(const QString &xName) const
{
    return const_cast<BatchJob *>(this)->condition(xName);
}

// Has an effect only after the condition is declared; an unknown name is ignored without an error.
void BatchJob::SetDefault(const QString &xName, const QString &xValue)
{
    if (JobCondition *c = condition(xName))
        c->defaultValue = xValue;
}

void BatchJob::SetRequired(const QString &xName, bool xRequired)
{
    if (JobCondition *c = condition(xName))
        c->required = xRequired;
}

// The other readers go through here, so a declared default reaches them too. An undeclared name
// falls back to an empty string.
QString BatchJob::Option(const QString &xName) const
{
    const JobCondition *c = Condition(xName);
    return Options.text(xName, c ? c->defaultValue : QString());
}

bool BatchJob::OptionFlag(const QString &xName) const
{
    // The resolved text goes into a temporary JobOptions so that a default is parsed by the same
    // flag rules as a given value. OptionRange and OptionList do the same.
    JobOptions value;
    value.set(xName, Option(xName));
    return value.flag(xName);
}

std::pair<QString, QString> BatchJob::OptionRange(const QString &xName) const
{
    JobOptions value;
    value.set(xName, Option(xName));
    return value.range(xName);
}

QStringList BatchJob::OptionList(const QString &xName) const
{
    JobOptions value;
    value.set(xName, Option(xName));
    return value.list(xName);
}

void BatchJob::AddWhere(QString &xWhere, const QString &xName, const QString &xField, const QString &xOper)
{
    // An undeclared name throws, as does a Choice or Flag condition below: these are mistakes in
    // the job's code, while a bad value from the user is reported as a refusal.
    const JobCondition *c = Condition(xName);
    if (!c)
        throw plat::Error(u"AddWhere: no condition "_s + xName);
    ConditionRefusal refusal;
    QString storedA, storedB;
    bool ok = true;
    switch (c->kind) {
    case ConditionKind::Range: {
        const auto [from, to] = OptionRange(xName);
        ok = RangeWhere(
            xWhere, xField, xOper, c->type, from, to, c->required, c->caption, storedA, storedB, refusal);
        break;
    }
    case ConditionKind::List:
        ok = ListWhere(xWhere, xField, OptionList(xName), c->required, c->caption, refusal);
        break;
    case ConditionKind::Text:
        ok = EditWhere(
            xWhere, xField, xOper, c->type, Option(xName), c->required, c->caption, storedA, refusal);
        break;
    case ConditionKind::Choice:
    case ConditionKind::Flag:
        throw plat::Error(u"AddWhere: the condition "_s + xName + u" has no SQL of its own"_s);
    }
    if (!ok) {
        addResult(u"XXX "_s + refusal.message);
        RefuseCondition(refusal.message);
    }
}

bool BatchJob::conditionsTaken()
{
    if (!OptionsError.isEmpty()) {
        addResult(u"XXX 條件解析錯誤!"_s + OptionsError);
        // Cleared once reported, so the same parse error is not reported again by a later call.
        OptionsError.clear();
        return false;
    }
    // Drops the reason left by an earlier call, which would otherwise appear in this call's
    // message.
    FConditionFault.clear();
    if (!conditionTextsTaken())
        return false;
    // Counting error lines before and after ExtractOption shows whether it already reported the
    // failure. ConditionRefused adds no line, so in that case the line is added here.
    const int said = ErrorLineCount();
    if (ExtractOption())
        return true;
    // The message names the condition that failed; its line is said once (the base's
    // refusal of an empty condition said it already).
    const QString refusal
        = u"條件解析錯誤!"_s + (FConditionFault.isEmpty() ? QString() : u' ' + FConditionFault);
    ShowMessage(refusal);
    if (ErrorLineCount() == said)
        addResult(u"XXX "_s + refusal);
    return false;
}

// Checks the conditions in declared order and stops at the first refusal. Defaults are checked as
// well, because Option supplies them.
bool BatchJob::conditionTextsTaken()
{
    for (const JobCondition &c : m_conditions) {
        // No condition holds a control character (a NUL would end the SQL built of it);
        // a path holds only what can name a file or folder.
        const QString refusal = c.fileName == JobCondition::FileName::No
            ? ZtControlCharacterRefusal(c.caption, Option(c.name))
            : ZtFileNameRefusal(c.caption, Option(c.name), false);
        if (!refusal.isEmpty()) {
            ShowMessage(refusal);
            addResult(u"XXX "_s + refusal);
            return false;
        }
    }
    return true;
}

// Both ends are required here, whatever the condition's required setting. An empty message means
// no fault so far, and the first fault found is the one reported.
std::pair<QDate, QDate> BatchJob::DateRange(const QString &xName)
{
    const JobCondition *c = Condition(xName);
    const QString caption = c ? c->caption : xName;
    const auto [from, to] = OptionRange(xName);
    const QString a = plat::trim(from), b = plat::trim(to);
    QString storedFrom, storedTo, message;
    if (a.isEmpty() || b.isEmpty())
        message = ZtRequiredText(caption);
    else if (a.contains(JobOptions::RangeMark) || !ZtStoredValue(vt_Date, a, storedFrom))
        message = ZtInvalidText(vt_Date, caption, a);
    else if (b.contains(JobOptions::RangeMark) || !ZtStoredValue(vt_Date, b, storedTo))
        message = ZtInvalidText(vt_Date, caption, b);
    // A stored text left empty by a failed check gives an invalid QDate, so the order is compared
    // only while message is empty. Equal dates pass as a one-day range; 20240131 to 20240101 is
    // refused.
    const QDate first = QDate::fromString(storedFrom, u"yyyyMMdd"_s);
    const QDate last = QDate::fromString(storedTo, u"yyyyMMdd"_s);
    if (message.isEmpty() && first > last)
        message = caption + u" ["_s + a + u"～"_s + b + u"] "_s
            + LangText(u"起日不可大於迄日"_s, u"starts after its end"_s);
    if (!message.isEmpty()) {
        addResult(u"XXX "_s + message);
        RefuseCondition(message);
    }
    return { first, last };
}

void BatchJob::SetOptionText(const QString &xText)
{
    // Replaces all the options at once. A parse error is only kept in OptionsError here;
    // conditionsTaken reports it.
    Options = JobOptions::parse(xText, u"BatchOption"_s, &OptionsError);
}

// The value as the option XML holds it: stored forms of typed values where they are valid.
QString BatchJob::conditionValue(const JobCondition &xCondition) const
{
    const QString raw = Option(xCondition.name);
    switch (xCondition.kind) {
    case ConditionKind::Flag:
        return OptionFlag(xCondition.name) ? u"Y"_s : u"N"_s;
    case ConditionKind::Range: {
        const auto [from, to] = OptionRange(xCondition.name);
        QString where, a, b;
        ConditionRefusal refusal;
        // RangeWhere is called only for the stored ends it puts in a and b; the SQL in where is
        // discarded. Passing false for required lets an empty range through, and if the call fails
        // the ends are shown as typed.
        if (RangeWhere(where, u"TEST"_s, u" AND "_s, xCondition.type, from, to, false, xCondition.caption, a,
                b, refusal))
            return a + JobOptions::RangeMark + b;
        return from + JobOptions::RangeMark + to;
    }
    case ConditionKind::List:
        return OptionList(xCondition.name).join(u',');
    case ConditionKind::Text: {
        QString stored;
        const QString typed = plat::trim(raw);
        return !typed.isEmpty() && ZtStoredValue(xCondition.type, typed, stored) ? stored : typed;
    }
    case ConditionKind::Choice:
        break;
    }
    return raw;
}

// Joins the conditions marked isCondition in declared order, so A with value 1 and a set flag B
// read "條件:A=1, B=Y". With none marked the result is empty, without the prefix.
QString BatchJob::ConditionText() const
{
    QStringList parts;
    for (const JobCondition &c : m_conditions)
        if (c.isCondition)
            parts.append(c.caption + u'=' + conditionValue(c));
    return parts.isEmpty() ? QString() : u"條件:"_s + parts.join(u", "_s);
}

std::pair<QString, QString> BatchJob::StoredValues(const QString &xName) const
{
    const JobCondition *c = Condition(xName);
    if (!c)
        return {};
    auto stored = [c](const QString &xText) {
        QString value;
        // A value that cannot be converted becomes empty, with no message, so the caller cannot
        // tell it from an empty one.
        return ZtStoredValue(c->type, plat::trim(xText), value) ? value : QString();
    };
    if (c->kind == ConditionKind::Range) {
        const auto [from, to] = OptionRange(xName);
        return { stored(from), stored(to) };
    }
    const QString value = stored(Option(xName));
    // A single value is returned as both ends, so callers can treat it as a range from the value
    // to itself.
    return { value, value };
}

// The base refuses a required condition left empty.
bool BatchJob::ExtractOption()
{
    // Goes by the comma-separated names in RequiredFields, not by the required setting, which
    // AddWhere uses. Undeclared names are skipped, and so are flags, which always read as yes or
    // no.
    for (const QString &name : RequiredFields.split(u',', Qt::SkipEmptyParts)) {
        const JobCondition *c = Condition(plat::trim(name));
        if (!c || c->kind == ConditionKind::Flag)
            continue;
        // Joining the two ends makes a range empty only when both are: from "5" with no end gives
        // "5" and passes.
        const QString value = c->kind == ConditionKind::Range
            ? OptionRange(c->name).first + OptionRange(c->name).second
            : plat::trim(Option(c->name));
        if (!value.isEmpty())
            continue;
        FConditionFault = c->caption + u" 不可空白"_s;
        addResult(u"XXX "_s + FConditionFault);
        return false;
    }
    return true;
}

// Always returns false, so an ExtractOption can record the reason and fail in one return
// statement. Caption "Qty", value "x" and reason "bad" give "Qty:x bad".
bool BatchJob::ConditionRefused(const QString &xName, const QString &xReason)
{
    const JobCondition *c = Condition(xName);
    const QString caption = c && !c->caption.isEmpty() ? c->caption : xName;
    FConditionFault = caption + u':' + plat::trim(Option(xName));
    if (!xReason.isEmpty())
        FConditionFault += u' ' + xReason;
    return false;
}
