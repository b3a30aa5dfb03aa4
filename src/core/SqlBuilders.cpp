/*
 * Turns condition values and key fields into SQL text and checks typed conditions on the way. The
 * first group, led by AddWhereCondition, reads a variant, picks a range or an IN list by its
 * marker and appends to a Where text that it starts itself. The second group, RangeWhere to
 * ChoiceWhere, checks typed text through ZtStoredValue, appends pieces to the text it is given,
 * and on a bad value returns false with a ConditionRefusal filled in. Values are quoted or checked
 * as numbers, but table names, field names and operators go in exactly as the caller passes them.
 */
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"

#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/JobOptions.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "platform/db/Query.h"

#include <QObject>
#include <QRegularExpression>

#include <QVariantList>

#include <algorithm>

using namespace Qt::StringLiterals;

// Doubling the inner quotes keeps the value one literal: O'Brien becomes 'O''Brien'.
QString QuotedStr(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', u"''"_s) + u'\'';
}

namespace {

bool isArray(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList;
}

bool isEmptyOrNull(const QVariant &value)
{
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

// The value as text; empty, null and arrays give an empty text.
QString valueText(const QVariant &value)
{
    if (isEmptyOrNull(value) || isArray(value))
        return {};
    // Booleans are spelled out here because QVariant's own text would be "true" and "false" in
    // lower case.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return plat::floatToStr(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    default:
        return value.toString();
    }
}

// An index outside the list gives an empty text, so a list with only a lower value becomes an open
// range in BuildWhere.
QString elementText(const QVariantList &list, int index)
{
    return index >= 0 && index < list.size() ? valueText(list.at(index)) : QString();
}

// A number literal goes in as it is; anything else is quoted so it stays a value.
QString numberOrQuoted(const QString &text)
{
    double number = 0;
    if (text == text.trimmed() && plat::tryStrToFloat(text, number))
        return text;
    return QuotedStr(text);
}

// The keyword "Where " is added only while the text is completely empty; a caller that starts with
// its own text must already have a condition in it.
void addToWhere(QString &where, const QString &clause)
{
    if (clause.isEmpty())
        return;
    if (where.isEmpty())
        where = u"Where "_s + clause;
    else
        where = where + u" and "_s + clause;
}

// The non-empty texts of the IN list joined as 'a', 'b', 'c'.
QString joinQuoted(const QStringList &items)
{
    QString joined;
    for (const QString &item : items) {
        if (item.isEmpty())
            continue;
        if (!joined.isEmpty())
            joined += u", "_s;
        joined += QuotedStr(item);
    }
    return joined;
}

// A list item that is itself an array counts by its first element; the rest of it is ignored.
QString inItemText(const QVariant &item)
{
    if (isArray(item)) {
        const QVariantList inner = item.toList();
        return inner.isEmpty() ? QString() : valueText(inner.first());
    }
    return valueText(item);
}

} // namespace

// Kind 1 compares quoted text, 2 and 3 compare numbers, and another kind leaves where unchanged
// with an empty clause. The offset is the index of the low end: the list "A", "C" at offset 0
// gives Between 'A' and 'C'. A value that is no array is a low end alone and gives ">=".
void BuildWhere(
    QString &where, const QString &field, const QVariant &value, int kind, int offset, QString &clause)
{
    clause.clear();
    if (kind < 1 || kind > 3)
        return;
    QString low;
    QString high;
    if (isArray(value)) {
        const QVariantList list = value.toList();
        low = elementText(list, offset);
        high = elementText(list, offset + 1);
    } else {
        low = valueText(value);
    }

    const bool isQuoted = kind == 1;
    // Blanks are removed for the number kinds only, since numberOrQuoted would quote a number with
    // blanks around it. Text keeps its blanks as part of the value.
    if (!isQuoted) {
        low = plat::trim(low);
        high = plat::trim(high);
    }
    auto q = [isQuoted](const QString &text) { return isQuoted ? QuotedStr(text) : numberOrQuoted(text); };
    const QString blank = isQuoted ? u" "_s : QString();

    if (!low.isEmpty() && !high.isEmpty()) {
        if (low != high)
            clause = u" ("_s + field + u" Between "_s + q(low) + u" and "_s + q(high) + u") "_s;
        else
            clause = u" ("_s + field + u"="_s + q(low) + u") "_s;
    } else if (!low.isEmpty()) {
        clause = u" ("_s + field + u">="_s + blank + q(low) + u")"_s;
    } else if (!high.isEmpty()) {
        // A comparison with NULL is not true in SQL, so rows without a value would drop out under
        // an upper limit alone; the IS NULL part keeps them.
        clause = u" ("_s + field + u"<="_s + blank + q(high) + u" OR "_s + field + u" IS NULL )"_s;
    }
    addToWhere(where, clause);
}

void BuildWhereIn(QString &where, const QString &field, const QVariant &values, QString &clause)
{
    clause.clear();
    QStringList items;
    if (isArray(values)) {
        const QVariantList list = values.toList();
        // Element 0 is the marker, so the items start at 1. If all items are empty, no clause is
        // added and the condition does not restrict anything.
        for (int i = 1; i < list.size(); ++i)
            items.append(inItemText(list.at(i)));
    } else {
        items.append(valueText(values));
    }
    const QString joined = joinQuoted(items);
    if (joined.isEmpty())
        return;
    clause = u"("_s + field + u" IN ("_s + joined + u"))"_s;
    addToWhere(where, clause);
}

// Empty texts stay in this list as '', unlike in BuildWhereIn. An empty list leaves where as it
// is, and a where of blanks only counts as not yet started.
void SPSQLStr(QString &where, const QString &field, const QStringList &values)
{
    if (values.isEmpty())
        return;
    QStringList quoted;
    for (const QString &value : values)
        quoted.append(QuotedStr(value));
    const QString condition = field + u" IN ("_s + quoted.join(u',') + u')';
    if (plat::trim(where).isEmpty())
        where = u"WHERE "_s + condition;
    else
        where += u" AND "_s + condition;
}

void BuildWhereInStrings(
    QString &where, const QString &field, const QStringList &lines, const QString &prefix, QString &clause)
{
    clause.clear();
    const QString joined = joinQuoted(lines);
    if (joined.isEmpty())
        return;
    // The prefix stands before the parenthesis and inside the clause, so it follows "Where " or "
    // and " once the clause is added.
    clause = prefix + u"("_s + field + u" IN ("_s + joined + u"))"_s;
    addToWhere(where, clause);
}

// The marker decides how the value is read: a marked range starts at index 1, an unmarked one at
// index 0. An IN list ignores kind, so its items are quoted even for number fields.
void AddWhereCondition(QString &where, const QString &field, const QVariant &value, int kind, QString &clause)
{
    clause.clear();
    switch (GetConditionKind(value)) {
    case 0:
        BuildWhere(where, field, value, kind, 1, clause);
        break;
    case 1:
        BuildWhereIn(where, field, value, clause);
        break;
    default:
        BuildWhere(where, field, value, kind, 0, clause);
        break;
    }
}

// Element 0 must be the character with code 5 for an IN list (1) or code 4 for a range (0). The
// number 4 does not count, as its text is "4". Everything else gives -1, including an empty list.
int GetConditionKind(const QVariant &value)
{
    if (!isArray(value))
        return -1;
    const QVariantList list = value.toList();
    if (list.isEmpty())
        return -1;
    const QString marker = valueText(list.first());
    if (marker == QString(QChar(5)))
        return 1;
    if (marker == QString(QChar(4)))
        return 0;
    return -1;
}

QString StripOrderDirections(const QString &orderBy)
{
    // The directions go before the blanks, because the blank in front tells a direction from the
    // end of a name: "x_desc desc, id asc" becomes "X_DESC,ID".
    QString s = orderBy.toUpper();
    s.remove(u" ASC"_s);
    s.remove(u" DESC"_s);
    s.remove(u' ');
    return plat::trim(s);
}

// The first value takes index 0, where GetConditionKind looks for the marker; with character 5
// there the result is an IN list for BuildWhereIn.
void ListBoxToVarArray(const QStringList &items, const QVariant &first, QVariant &result)
{
    QVariantList list;
    list.reserve(items.size() + 1);
    list.append(first);
    for (const QString &item : items)
        list.append(item);
    result = list;
}

QString JoinLinesWithBars(const QStringList &lines)
{
    return lines.join(u"||"_s);
}

// Each name serves as column and as parameter: A and B give (A, B) and (:A, :B), so the values
// must be bound by name before the statement runs. A count above the number of names is cut to it,
// a negative one to 0.
QString BuildInsertSQL(const QString &table, const QStringList &names, int count)
{
    const int n = std::clamp(count, 0, int(names.size()));
    QString nameList;
    QString valueList;
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            nameList += u", "_s;
            valueList += u", "_s;
        }
        nameList += names.at(i);
        valueList += u':' + names.at(i);
        // A line break follows every fifth name; the next round then starts the new line with the
        // comma.
        if ((i + 1) % 5 == 0) {
            nameList += CR;
            valueList += CR;
        }
    }
    return u" INSERT INTO "_s + table + u" ("_s + CR + nameList + u" )"_s + CR + u" VALUES ( "_s + CR
        + valueList + u" )"_s + CR;
}

namespace {

// Empty parts are kept, so positions match the text: "A,,B" gives three names, and an empty text
// gives one empty name.
QStringList commaNames(const QString &names)
{
    QStringList out;
    for (const QString &name : names.split(u','))
        out.append(plat::trim(name));
    return out;
}

// Deletes the query with its owner.
class QueryHolder : public QObject {
public:
    // As a child of the owner this object is deleted with it and takes the query along. Code that
    // passes an owner must not delete the query itself.
    QueryHolder(QObject *owner, plat::db::Query *query) : QObject(owner), m_query(query) { }
    ~QueryHolder() override { delete m_query; }

private:
    plat::db::Query *m_query;
};

} // namespace

// "WHERE 1=1" lets every key term start with AND. Keys the dataset does not have are left out, so
// with no dataset or no matching key the statement selects the whole table.
QString BuildSelectByKeys(plat::db::Dataset *dataSet, const QString &table, const QString &keys, int count)
{
    QString sql = u"SELECT * FROM "_s + table + CR + u" WHERE 1=1 "_s;
    const QStringList names = commaNames(keys);
    for (int i = 0; i < count && i < names.size(); ++i)
        if (const plat::db::Field *field = dataSet ? dataSet->findField(names[i]) : nullptr)
            sql += u" AND "_s + names[i] + u'=' + QuotedStr(field->asString());
    return sql;
}

QString GetKeyValues(plat::db::Dataset *dataSet, const QString &fields, const QString &separator)
{
    QStringList values;
    for (const QString &name : commaNames(fields))
        values.append(plat::trim(dataSet->fieldByName(name).asString()));
    return values.join(separator);
}

// Values are compared untrimmed, unlike in GetKeyValues, and the result has no leading "Where".
// The dataset must not be null.
QString GetKeyWhere(plat::db::Dataset *dataSet, const QString &fields)
{
    QStringList terms;
    for (const QString &name : commaNames(fields))
        terms.append(name + u'=' + QuotedStr(dataSet->fieldByName(name).asString()));
    return terms.join(u" AND "_s);
}

// Without an owner the caller owns the query and has to delete it.
plat::db::Query *NewADOQuery(QObject *owner, plat::db::Connection *connection)
{
    auto *query = new plat::db::Query(connection);
    if (owner)
        new QueryHolder(owner, query);
    return query;
}

// ----- condition values

namespace {

// The whole text has to match, not a part of it; \d here takes only the digits 0 to 9.
bool matches(const QString &text, const QString &pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

bool validYearMonth(const QString &ym)
{
    if (!matches(ym, u"\\d{6}"_s))
        return false;
    const int month = ym.mid(4, 2).toInt();
    return ym.left(4).toInt() > 0 && month >= 1 && month <= 12;
}

bool validYmd(const QString &ymd)
{
    return matches(ymd, u"\\d{8}"_s) && YmdToDate(ymd) != 0;
}

// "HH:MM" or "HHMM" to "HHMM" within the day.
bool storedTime(const QString &text, QString &stored)
{
    // "9:5" becomes "0905" and "0930" stays. Without a colon four digits are needed, so "930" is
    // refused. Captures 1 and 2 belong to the colon form, 3 and 4 to the other.
    QRegularExpressionMatch m
        = QRegularExpression(u"^(\\d{1,2}):(\\d{1,2})$|^(\\d{2})(\\d{2})$"_s).match(text);
    if (!m.hasMatch())
        return false;
    const int hour = (m.captured(1).isEmpty() ? m.captured(3) : m.captured(1)).toInt();
    const int minute = (m.captured(2).isEmpty() ? m.captured(4) : m.captured(2)).toInt();
    if (hour > 23 || minute > 59)
        return false;
    stored = QString::asprintf("%02d%02d", hour, minute);
    return true;
}

// True when stored value a lies above b (numbers by value, other values as texts).
bool above(TValueType type, const QString &a, const QString &b)
{
    // As text "10" would sort below "9". Stored dates, months, years and times have a fixed number
    // of digits, so text order is their time order.
    if (ZtIsNumeric(type))
        return a.toDouble() > b.toDouble();
    return a > b;
}

// Returns false so that a check can refuse and leave in one statement. Part 0 is the from value or
// the only one, part 1 the to value.
bool refuse(ConditionRefusal &refusal, const QString &message, int part)
{
    refusal.message = message;
    refusal.part = part;
    return false;
}

} // namespace

bool ZtEnglish()
{
    return Glb && Glb->LanguageID == 2;
}

// The N prefix marks a Unicode literal, which Access does not know. Without Glb the prefix is
// added.
QString ZtLiteral(const QString &value)
{
    const QString quoted = u'\'' + QString(value).replace(u'\'', u"''"_s) + u'\'';
    return Glb && Glb->SQLType == dtACCESS ? quoted : u'N' + quoted;
}

bool ZtIsNumeric(TValueType type)
{
    return type == vt_Number || type == vt_Integer;
}

// On false, stored is left empty. Numbers are matched strictly because ZtSqlValue puts them into
// the SQL without quotes: ".5" and "1e3" pass, "1,000" does not.
bool ZtStoredValue(TValueType type, const QString &text, QString &stored)
{
    stored.clear();
    switch (type) {
    case vt_Number:
        if (!matches(text, u"[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d{1,3})?"_s))
            return false;
        stored = text;
        return true;
    case vt_Integer:
        if (!matches(text, u"[+-]?\\d+"_s))
            return false;
        stored = text;
        return true;
    case vt_Date: {
        // The text is read in the user's style first and as the stored "YYYYMMDD" only when that
        // gives no valid date; months below work the same way.
        const QString ymd = DisplayToYmd(text);
        stored = validYmd(ymd) ? ymd : validYmd(text) ? text : QString();
        return !stored.isEmpty();
    }
    case vt_YYMM: {
        const QString ym = DisplayToYm(text);
        stored = validYearMonth(ym) ? ym : validYearMonth(text) ? text : QString();
        return !stored.isEmpty();
    }
    case vt_Year: {
        // Years go the other way round: four digits are taken as the stored year at once, and only
        // other texts pass through DisplayToYear.
        const QString year = matches(text, u"\\d{4}"_s) ? text : DisplayToYear(text);
        if (!matches(year, u"\\d{4}"_s) || year.toInt() <= 0)
            return false;
        stored = year;
        return true;
    }
    case vt_Time:
        return storedTime(text, stored);
    case vt_String:
    case vt_PS:
        break;
    }
    stored = text;
    return true;
}

// A value that is not valid for its type comes back unchanged, so it still can be seen.
QString ZtDisplayValue(TValueType type, const QString &stored)
{
    if (type == vt_Date && validYmd(stored))
        return YmdToDisplay(stored);
    if (type == vt_YYMM && validYearMonth(stored))
        return YmToDisplay(stored);
    if (type == vt_Year && matches(stored, u"\\d{4}"_s))
        return YearToDisplay(stored);
    return stored;
}

QString ZtShownValue(TValueType type, const QString &text)
{
    if (type != vt_Date && type != vt_YYMM && type != vt_Year)
        return text;
    const QString value = plat::trim(text);
    QString stored;
    // A text the user's style reads is kept; only the stored form itself is turned.
    if (value.isEmpty() || !ZtStoredValue(type, value, stored) || stored != value)
        return text;
    return ZtDisplayValue(type, stored);
}

// Expects a value from ZtStoredValue; for numeric types that check is what allows it to stand
// without quotes.
QString ZtSqlValue(TValueType type, const QString &stored)
{
    return ZtIsNumeric(type) ? stored : ZtLiteral(stored);
}

QString ZtRequiredText(const QString &caption)
{
    return caption + (ZtEnglish() ? u" can't Empty."_s : u" 不可空白"_s);
}

QString ZtOpenRangeText(const QString &caption)
{
    const QString text = u"範圍不可起有資料,迄空白."_s;
    return caption.isEmpty() ? text : caption + u' ' + text;
}

QString ZtInvalidText(TValueType type, const QString &caption, const QString &text)
{
    const bool english = ZtEnglish();
    QString kind;
    switch (type) {
    case vt_Number:
    case vt_Integer:
        kind = english ? u"is not a number"_s : u"不是數值"_s;
        break;
    case vt_Date:
    case vt_YYMM:
    case vt_Year:
        kind = english ? u"is not a valid date"_s : u"不是正確的日期"_s;
        break;
    case vt_Time:
        kind = english ? u"is not a valid time"_s : u"不是正確的時間"_s;
        break;
    default:
        kind = english ? u"is not valid"_s : u"不正確"_s;
        break;
    }
    return caption + u" [" + text + u"] " + kind;
}

namespace {

bool holdsControlCharacter(const QString &text)
{
    return std::any_of(
        text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

} // namespace

QString ZtControlCharacterRefusal(const QString &caption, const QString &text)
{
    if (!holdsControlCharacter(text))
        return QString();
    return caption + (ZtEnglish() ? u" holds a control character"_s : u" 含有控制字元"_s);
}

QString ZtFileNameRefusal(const QString &caption, const QString &text, bool xOneName)
{
    const bool english = ZtEnglish();
    // This looks at the untrimmed text, since trimming would hide a line break or tab at either
    // end.
    if (holdsControlCharacter(text))
        return caption
            + (english ? u" holds a control character: it cannot name a file or folder"_s
                       : u" 含有控制字元,不可作為檔案或資料夾名稱"_s);
    // Without xOneName, separators are allowed, so a path can pass. With it, only a name that is
    // exactly "." or ".." is refused for its dots; "a..b" passes.
    if (xOneName) {
        const QString name = text.trimmed();
        if (name.contains(u'/') || name.contains(u'\\') || name == u".."_s || name == u"."_s)
            return caption + u" ["_s + name + u"] "_s
                + (english ? u"must be a name, without / \\ or .."_s : u"須為名稱,不可含有 / \\ 或 .."_s);
    }
    return QString();
}

// where is extended only once both ends have passed, so a refusal leaves it as it was. The
// operator goes directly before the parenthesis and must bring its own blanks.
bool RangeWhere(QString &where, const QString &field, const QString &oper, TValueType type,
    const QString &from, const QString &to, bool required, const QString &caption, QString &storedFrom,
    QString &storedTo, ConditionRefusal &refusal)
{
    storedFrom.clear();
    storedTo.clear();
    const QString a = plat::trim(from), b = plat::trim(to);
    if (a.isEmpty() && b.isEmpty())
        return !required || refuse(refusal, ZtRequiredText(caption), 0);
    // A from value without a to value is refused; the opposite is allowed and gives "<=" alone.
    if (b.isEmpty())
        return refuse(refusal, ZtOpenRangeText(caption), 1);
    // An end holding the range's own mark would be read as another range than the one shown.
    if (a.contains(JobOptions::RangeMark))
        return refuse(refusal, ZtInvalidText(type, caption, a), 0);
    if (b.contains(JobOptions::RangeMark))
        return refuse(refusal, ZtInvalidText(type, caption, b), 1);
    if (!a.isEmpty() && !ZtStoredValue(type, a, storedFrom))
        return refuse(refusal, ZtInvalidText(type, caption, a), 0);
    if (!ZtStoredValue(type, b, storedTo))
        return refuse(refusal, ZtInvalidText(type, caption, b), 1);
    if (storedFrom.isEmpty()) {
        where += oper + u'(' + field + u"<="_s + ZtSqlValue(type, storedTo) + u')';
        return true;
    }
    // Reversed ends are exchanged: 9 to 3 becomes 3 to 9. The caller's storedFrom and storedTo
    // change too, so they show the range really used.
    if (above(type, storedFrom, storedTo))
        std::swap(storedFrom, storedTo);
    where += oper + u'(' + field + u">="_s + ZtSqlValue(type, storedFrom) + u" AND "_s + field + u"<="_s
        + ZtSqlValue(type, storedTo) + u')';
    return true;
}

// The piece starts with " AND ", so where must already hold a condition. An empty list passes
// without a condition unless one is required.
bool ListWhere(QString &where, const QString &field, const QStringList &values, bool required,
    const QString &caption, ConditionRefusal &refusal)
{
    if (values.isEmpty())
        return !required || refuse(refusal, ZtRequiredText(caption), 0);
    QStringList literals;
    for (const QString &value : values)
        literals.append(ZtLiteral(value));
    where += u" AND "_s + field + u" IN ("_s + literals.join(u',') + u')';
    return true;
}

bool EditWhere(QString &where, const QString &field, const QString &compare, TValueType type,
    const QString &text, bool required, const QString &caption, QString &stored, ConditionRefusal &refusal)
{
    stored.clear();
    const QString typed = plat::trim(text);
    if (typed.isEmpty())
        return !required || refuse(refusal, ZtRequiredText(caption), 0);
    if (!ZtStoredValue(type, typed, stored))
        return refuse(refusal, ZtInvalidText(type, caption, typed), 0);
    // LIKE searches by beginning: "AB" becomes 'AB%' as a literal. That holds for numeric types
    // too, as the added % no longer makes a number.
    const bool like = compare.contains(u"LIKE"_s, Qt::CaseInsensitive);
    const QString value = like ? ZtLiteral(stored + u'%') : ZtSqlValue(type, stored);
    where += u" AND ("_s + field + u' ' + compare + u' ' + value + u") "_s;
    return true;
}

// The chosen flag decides, not the value, so an empty value can be chosen and compared with. It is
// written as a literal whatever the field's type.
bool ChoiceWhere(QString &where, const QString &field, bool chosen, const QString &value, bool required,
    const QString &caption, ConditionRefusal &refusal)
{
    if (!chosen)
        return !required || refuse(refusal, ZtRequiredText(caption), 0);
    where += u" AND ("_s + field + u'=' + ZtLiteral(value) + u')';
    return true;
}

// Does not return: the warning is shown first, then Abort ends the caller's work, so anything to
// be undone must be released by destructors or a catch.
void RefuseCondition(const QString &message)
{
    plat::MessageRequest request;
    request.type = plat::DialogType::Warning;
    request.text = message;
    plat::messages().show(request);
    throw plat::Abort();
}
