/*
 * Turns SQL text with :name markers into text with ? placeholders, holds typed values for the
 * markers, and runs the result on a Connection, as a command or as rows loaded into a dataset.
 * Setting a text only marks the parse as pending; parse() then takes a shared result from a
 * per-thread cache and renews the parameters. A run keeps one order: resolve, bind the values into
 * the reusable m_bound list, find or prepare the statement, execute or select. A plain query being
 * destroyed can leave its records and prepared statements with its connection, where a later query
 * with the same parsed text takes them over at its first open.
 */
#include "platform/db/Query.h"

#include "platform/db/Connection.h"
#include "platform/db/DatasetImpl.h"
#include "platform/db/Session.h"

#include <QScopeGuard>

#include <algorithm>
#include <typeinfo>
#include <utility>

using namespace Qt::StringLiterals;

namespace plat::db {
namespace {

// The dot belongs to a name, so ":t.id" gives the single name "t.id"; letters and digits count by
// Unicode, not just ASCII.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'#' || c == u'$' || c == u'@';
}

// Index just past a quoted run that starts at i with the opening character.
qsizetype skipQuoted(const QString &s, qsizetype i, QChar close)
{
    // The opening character is stepped over unchecked, which also keeps a quote that opens and
    // closes with the same character from ending at once.
    ++i;
    while (i < s.size()) {
        if (s[i] == close) {
            // A doubled closing character stands for itself: in 'it''s' the middle pair is skipped
            // and the run ends at the last quote.
            if (i + 1 < s.size() && s[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    // A run left open reaches the end of the text, so a colon inside it does not become a marker.
    return i;
}

// Index just past a block comment (nested, as T-SQL allows) starting at i.
qsizetype skipBlockComment(const QString &s, qsizetype i)
{
    int depth = 0;
    while (i < s.size()) {
        if (s[i] == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
            ++depth;
            i += 2;
        } else if (s[i] == u'*' && i + 1 < s.size() && s[i + 1] == u'/') {
            i += 2;
            if (--depth == 0)
                return i;
        } else {
            ++i;
        }
    }
    return i;
}

// Used where a parameter has no type set. What is not listed, an invalid variant included, counts
// as WideString.
FieldType typeOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::WideString;
    }
}

} // namespace

// Names are listed by occurrence, not once each, because every ? needs its own value: "a = :x AND
// b = :x" gives "a = ? AND b = ?" with the names x, x. Quoted runs, bracketed names and comments
// are passed over whole.
ParsedSql parseParameters(const QString &sql)
{
    ParsedSql out;
    const qsizetype n = sql.size();
    const QChar *chars = sql.constData();
    // The text between markers is copied in runs; a text without a marker is shared as it is.
    qsizetype copiedTo = 0;
    // Appends the text from copiedTo up to end; the caller then moves copiedTo past what it
    // replaced. One reserve of n is enough, since a marker of at least two characters shrinks to
    // one, as does "::".
    const auto copyUpTo = [&](qsizetype end) {
        if (out.text.isNull())
            out.text.reserve(n);
        out.text.append(chars + copiedTo, end - copiedTo);
    };
    qsizetype i = 0;
    while (i < n) {
        switch (chars[i].unicode()) {
        case u'\'':
            i = skipQuoted(sql, i, u'\'');
            break;
        case u'"':
            i = skipQuoted(sql, i, u'"');
            break;
        case u'[':
            i = skipQuoted(sql, i, u']');
            break;
        case u'-':
            if (i + 1 < n && chars[i + 1] == u'-') {
                // Stops on the line feed, which the next round steps over; a comment on the last
                // line ends the scan.
                i = sql.indexOf(u'\n', i);
                i = i < 0 ? n : i;
            } else {
                ++i;
            }
            break;
        case u'/':
            i = i + 1 < n && chars[i + 1] == u'*' ? skipBlockComment(sql, i) : i + 1;
            break;
        case u':': {
            if (i + 1 < n && chars[i + 1] == u':') {
                copyUpTo(i + 1); // "::" stands for one colon
                i += 2;
                copiedTo = i;
                break;
            }
            // A colon with no name character after it stays in the text as it is: nothing is
            // copied and copiedTo does not move.
            qsizetype end = i + 1;
            while (end < n && isNameChar(chars[end]))
                ++end;
            if (end > i + 1) {
                copyUpTo(i);
                out.names.append(sql.mid(i + 1, end - i - 1));
                out.text += u'?';
                copiedTo = end;
            }
            i = end;
            break;
        }
        default:
            ++i;
        }
    }
    // Zero means that neither a marker nor "::" was met, as both move copiedTo to at least 2.
    if (copiedTo == 0)
        out.text = sql;
    else
        copyUpTo(n);
    return out;
}

namespace {
// The name upper-cased, as it is when it holds no lower-case letter (mostly).
QString upperCased(const QString &name)
{
    // The range test knows only a to z, so one character from 0x80 up sends the whole name through
    // toUpper.
    for (const QChar c : name)
        if (c.unicode() >= 0x80 || (c >= u'a' && c <= u'z'))
            return name.toUpper();
    return name;
}

// Where a name stands in a table of names (`names` by occurrence, `slots` the
// first occurrence of each name, -1 where free), else the free slot where it
// would go.
size_t parameterSlot(const std::vector<int> &slots, const QStringList &names, const QString &name)
{
    size_t hash = 0; // names are short: a plain hash of their characters
    for (const QChar c : name)
        hash = hash * 31 + c.unicode();
    // The mask works only because the table size is a power of two. With 8 slots "AB" hashes to 65
    // * 31 + 66 = 2081, and (2081 ^ 16) & 7 is slot 1. The search then walks on slot by slot, and
    // ends because indexNames leaves at least half of the slots free.
    const size_t mask = slots.size() - 1;
    for (size_t i = (hash ^ (hash >> 7)) & mask;; i = (i + 1) & mask)
        if (slots[i] < 0 || names[slots[i]] == name)
            return i;
}

// Links an occurrence to the last one of its name (or makes it the first).
void addParameterOccurrence(std::vector<int> &slots, std::vector<int> &next, std::vector<int> &last,
    const QStringList &names, int occurrence)
{
    // A reference, so that assigning it fills the table. Occurrences must be added in rising
    // order: for x, y, x the slot of x holds 0, then next[0] becomes 2 and last[0] becomes 2.
    int &first = slots[parameterSlot(slots, names, names[occurrence])];
    if (first < 0)
        first = occurrence;
    else
        next[size_t(last[size_t(first)])] = occurrence;
    last[size_t(first)] = occurrence;
}
} // namespace

// Builds two indexes over the same occurrences, one ignoring case and one by exact spelling, each
// with its own chain of repeats. It is meant for a freshly filled object, as upperNames is
// appended to and not cleared.
void ParsedParameters::indexNames()
{
    const size_t count = size_t(sql.names.size());
    // The smallest power of two, from 8 up, that is at least twice the count: 4 names get 8 slots,
    // 5 names get 16.
    size_t size = 8;
    while (size < count * 2)
        size *= 2;
    byName.assign(size, -1);
    bySpelling.assign(size, -1);
    nextByName.assign(count, -1);
    nextBySpelling.assign(count, -1);
    upperNames.reserve(sql.names.size());
    for (const QString &name : std::as_const(sql.names))
        upperNames.append(upperCased(name));
    std::vector<int> lastByName(count), lastBySpelling(count); // by each name's first occurrence
    for (size_t i = 0; i < count; ++i) {
        addParameterOccurrence(byName, nextByName, lastByName, upperNames, int(i));
        addParameterOccurrence(bySpelling, nextBySpelling, lastBySpelling, sql.names, int(i));
    }
}

// The name must come already upper-cased, as it is compared with upperNames. The result is -1 both
// for an unknown name and before indexNames has run.
int ParsedParameters::firstByName(const QString &upper) const
{
    return byName.empty() ? -1 : byName[parameterSlot(byName, upperNames, upper)];
}

int ParsedParameters::firstBySpelling(const QString &name) const
{
    return bySpelling.empty() ? -1 : bySpelling[parameterSlot(bySpelling, sql.names, name)];
}

// The result is shared and constant, so equal pointers mean equal texts and callers compare
// pointers first. The reverse does not hold: after a clearing, the same text gets a new object.
// The cache belongs to the thread, so no lock is needed.
std::shared_ptr<const ParsedParameters> cachedParse(const QString &sql)
{
    // A posting run sets a few dozen texts again on every line; a text that is not
    // set again leaves with the next clearing.
    static constexpr qsizetype kKept = 512;
    struct Parses {
        QHash<QString, std::shared_ptr<const ParsedParameters>> cache;
        // The text asked for last (as the cache holds it), mostly asked again by
        // the next query object: compared without hashing it.
        QString lastText;
        std::shared_ptr<const ParsedParameters> last;
    };
    thread_local Parses parses;
    auto &[cache, lastText, last] = parses;
    if (last && sql.size() == lastText.size() && sql == lastText)
        return last;
    const auto found = cache.constFind(sql);
    if (found != cache.cend()) {
        // Taking the key rather than sql lets lastText share the characters the cache already
        // holds.
        lastText = found.key();
        last = *found;
        return *found;
    }
    auto parsed = std::make_shared<ParsedParameters>();
    parsed->sql = parseParameters(sql);
    parsed->indexNames();
    // Clearing drops only the cache's share; parses still held by queries, or as the last one,
    // live on.
    if (cache.size() >= kKept)
        cache.clear();
    cache.insert(sql, parsed);
    return parsed;
}

// Only an Unknown type becomes String; a type set earlier stays. The typed setters below overwrite
// it instead.
void Parameter::setAsString(const QString &s)
{
    if (dataType == FieldType::Unknown)
        dataType = FieldType::String;
    value = s;
}

// A variant holds an int inside itself, never shared: it is written over where it stands.
static_assert(QVariant::Private::CanUseInternalSpace<int>);

void Parameter::setAsInteger(int v)
{
    dataType = FieldType::Integer;
    if (value.typeId() == QMetaType::Int) // held inside the variant, never shared
        *static_cast<int *>(const_cast<void *>(value.constData())) = v;
    else
        value = QVariant(v);
}

void Parameter::setAsFloat(double v)
{
    dataType = FieldType::Float;
    value.setValue(v);
}

void Parameter::setAsDateTime(const QDateTime &v)
{
    dataType = FieldType::DateTime;
    value = v;
}

void Parameter::setAsBoolean(bool v)
{
    dataType = FieldType::Boolean;
    value.setValue(v);
}

// An invalid value is bound as nullValue(), under the type that was set, or as WideString if none
// was.
BoundValue Parameter::bound() const
{
    BoundValue b;
    b.type = dataType == FieldType::Unknown ? typeOf(value) : dataType;
    b.size = size;
    b.value = value.isValid() ? value : nullValue();
    return b;
}

// A name used several times has one Parameter per occurrence, so this and the other setters write
// to all of them to keep the placeholders in step.
void ParamRef::setValue(const QVariant &v)
{
    for (Parameter *p : m_items)
        p->setValue(v);
}

void ParamRef::setAsString(const QString &s)
{
    for (Parameter *p : m_items)
        p->setAsString(s);
}

void ParamRef::setAsInteger(int v)
{
    for (Parameter *p : m_items)
        p->setAsInteger(v);
}

void ParamRef::setAsFloat(double v)
{
    for (Parameter *p : m_items)
        p->setAsFloat(v);
}

void ParamRef::setAsDateTime(const QDateTime &v)
{
    for (Parameter *p : m_items)
        p->setAsDateTime(v);
}

void ParamRef::setAsBoolean(bool v)
{
    for (Parameter *p : m_items)
        p->setAsBoolean(v);
}

void ParamRef::setDataType(FieldType type)
{
    for (Parameter *p : m_items)
        p->dataType = type;
}

void ParamRef::setSize(int size)
{
    for (Parameter *p : m_items)
        p->size = size;
}

void ParamRef::clear()
{
    for (Parameter *p : m_items)
        p->clear();
}

// Reads the first occurrence only, standing for the rest because the setters above write them
// alike. The list must not be empty.
QVariant ParamRef::value() const
{
    return m_items.front()->value;
}

FieldType ParamRef::dataType() const
{
    return m_items.front()->dataType;
}

void Parameters::outOfRange(int index)
{
    throw plat::Error(u"Parameter index out of range: "_s + QString::number(index));
}

// Exact spelling wins over a match without case, and the chain returned belongs to the index that
// matched. With :Id and :ID in the text, "Id" reaches only the first, while "id" reaches both. The
// pointer leads into m_names and is good only until that is replaced.
std::pair<int, const std::vector<int> *> Parameters::occurrences(const QString &name) const
{
    if (!m_names)
        return { -1, nullptr };
    if (const int first = m_names->firstBySpelling(name); first >= 0)
        return { first, &m_names->nextBySpelling };
    if (const int first = m_names->firstByName(upperCased(name)); first >= 0)
        return { first, &m_names->nextByName };
    return { -1, nullptr };
}

// Gives the first occurrence only, or null. The pointer does not outlast a rebuild of m_items by
// assign().
Parameter *Parameters::findParam(const QString &name)
{
    const int first = occurrences(name).first;
    return first >= 0 ? &m_items[first] : nullptr;
}

ParamRef Parameters::paramByName(const QString &name)
{
    const auto [first, next] = occurrences(name);
    if (first < 0)
        throw plat::Error(u"Parameter '"_s + name + u"' not found"_s);
    return ParamRef(m_items.data(), first, *next);
}

QStringList Parameters::names() const
{
    QStringList list;
    for (const Parameter &p : m_items)
        list.append(p.name);
    return list;
}

// Makes a parse that has names but no text, so that lookups by name work as they do for parsed
// SQL.
void Parameters::setNames(const QStringList &names)
{
    auto named = std::make_shared<ParsedParameters>();
    named->sql.names = names;
    named->indexNames();
    assign(named, false);
}

// With sameParse the items already stem from this parse and are reset where they stand, which
// saves building them anew and keeps pointers to them good. The size is still compared, since the
// loop indexes names by item. Either way all values are lost.
void Parameters::assign(const std::shared_ptr<const ParsedParameters> &parsed, bool sameParse)
{
    const QStringList &names = parsed->sql.names;
    if (!sameParse || m_items.size() != names.size()) {
        m_items.clear();
        m_items.reserve(names.size());
        for (const QString &name : names) {
            Parameter p;
            p.name = name;
            m_items.push_back(std::move(p));
        }
    } else {
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            Parameter &p = m_items[i];
            p.name = names[i];
            p.dataType = FieldType::Unknown;
            p.size = 0;
            p.value = QVariant();
        }
    }
    m_names = parsed;
}

void Parameters::bindInto(QList<BoundValue> &out) const
{
    if (out.size() != count())
        out.resize(count());
    // data() detaches the list once, here, so the loop can write through a plain pointer.
    BoundValue *bound = out.data();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Parameter &p = m_items[i];
        BoundValue &b = bound[i];
        // The entries still hold the previous run's values, so type, size and value are each set
        // again for every parameter. An int over an int is written in place, without building a
        // new variant.
        const int id = p.value.typeId();
        b.type = p.dataType != FieldType::Unknown ? p.dataType
            : id == QMetaType::Int                ? FieldType::Integer
                                                  : typeOf(p.value);
        b.size = p.size;
        if (id == QMetaType::UnknownType)
            b.value = nullValue();
        else if (id == QMetaType::Int && b.value.typeId() == QMetaType::Int) // in place, as set
            *static_cast<int *>(const_cast<void *>(b.value.constData()))
                = *static_cast<const int *>(p.value.constData());
        else
            b.value = p.value;
    }
}

QList<BoundValue> Parameters::bound() const
{
    QList<BoundValue> list;
    list.reserve(count());
    for (const Parameter &p : m_items)
        list.append(p.bound());
    return list;
}

namespace {
// Scrolling, changed data and a change of the active state all lead to the same callback.
class MasterObserver : public DatasetObserver {
public:
    explicit MasterObserver(std::function<void()> moved) : m_moved(std::move(moved)) { }
    void scrolled(Dataset &) override { m_moved(); }
    void dataChanged(Dataset &) override { m_moved(); }
    void activeChanged(Dataset &) override { m_moved(); }

private:
    std::function<void()> m_moved;
};
} // namespace

Query::Query() = default;

Query::Query(Connection *c) : connection(c) { }

// A query's state as it left it: its records, fields and prepared statements.
struct Query::Kept {
    // What a kept state is found by: takeKeptState compares this pointer, then its text.
    std::shared_ptr<const ParsedParameters> parsed;
    std::unique_ptr<Dataset::Impl> impl;
    std::vector<Prepared> prepared;
    QList<BoundValue> bound;
    Rows rows;
};

// A connection's kept states, the last kept first, and spare ones holding a new
// query's unused state (which the next query that keeps its own leaves behind).
struct Query::KeptStates {
    std::vector<std::unique_ptr<Kept>> states, spares;
};

namespace {
// Limits the kept states and the spares separately.
constexpr size_t kKeptStates = 8;
} // namespace

Query::~Query()
{
    // Within this destructor typeid(*this) says Query even for a derived object, so the answer
    // noted by takeKeptState is used. A query with a parameter master, or without prepared
    // statements, keeps nothing.
    if (m_plainType && connection && !m_paramMaster && !m_prepared.empty())
        keepState();
}

void Query::keepState()
{
    // The connection must be the very one noted at the first open. Two owner_before tests that
    // both fail mean the same owner, which tells it from another connection, even one built later
    // at the same address.
    if (!m_parsed || m_parsePending || !d->keepable() || m_connectionAlive.expired()
        || m_connectionAlive.owner_before(connection->m_alive)
        || connection->m_alive.owner_before(m_connectionAlive))
        return;
    // The connection holds the slot as shared_ptr<void> and so need not know KeptStates; the
    // shared pointer still destroys it with the right type.
    std::shared_ptr<void> &slot = connection->m_keptQueries;
    if (!slot)
        slot = std::make_shared<KeptStates>();
    auto &kept = *static_cast<KeptStates *>(slot.get());
    std::unique_ptr<Kept> state;
    // The swap below must leave an Impl in d that points back to this query, so a spare is
    // redirected to it, or a new one made if there is none.
    if (!kept.spares.empty()) {
        state = std::move(kept.spares.back());
        kept.spares.pop_back();
        state->impl->q = this;
        state->impl->spare = true;
    } else {
        state = std::make_unique<Kept>();
        state->impl = std::make_unique<Impl>(this);
    }
    d->closeForKeeping();
    std::swap(d, state->impl);
    state->parsed = std::move(m_parsed);
    state->prepared = std::move(m_prepared);
    state->bound = std::move(m_bound);
    state->rows = std::move(m_rows);
    // The newest state stands first, so with 8 kept the oldest makes room.
    if (kept.states.size() >= kKeptStates)
        kept.states.pop_back();
    kept.states.insert(kept.states.begin(), std::move(state));
}

void Query::takeKeptState(Connection &c)
{
    m_firstOpen = false;
    // Type and connection are noted before the early return, as keepState needs them later even
    // when there is nothing to take here.
    m_plainType = typeid(*this) == typeid(Query);
    m_connectionAlive = c.m_alive;
    if (!m_plainType || !c.m_keptQueries || m_paramMaster || !m_prepared.empty() || !d->unused())
        return;
    auto &kept = *static_cast<KeptStates *>(c.m_keptQueries.get());
    const auto found
        = std::find_if(kept.states.begin(), kept.states.end(), [this](const std::unique_ptr<Kept> &k) {
              // The text compared is the one with placeholders, so "a = :x" and "a = :y" match;
              // the values come from this query's own parameters.
              return k->parsed == m_parsed || k->parsed->sql.text == m_parsed->sql.text;
          });
    if (found == kept.states.end())
        return;
    std::unique_ptr<Kept> state = std::move(*found);
    // The state leaves the list, so two queries cannot use it at once.
    kept.states.erase(found);
    std::swap(d, state->impl);
    d->adoptedBy(this);
    m_prepared = std::move(state->prepared);
    m_bound = std::move(state->bound);
    m_rows = std::move(state->rows);
    // After the swap this state holds the query's own unused Impl, which keepState can hand to a
    // query being destroyed.
    if (kept.spares.size() < kKeptStates)
        kept.spares.push_back(std::move(state));
}

namespace {
// The text as its lines joined by CR LF: lines split at CR LF, else at LF.
QString joinedLines(const QString &text)
{
    // The text of one line set last, mostly set again by the next query object:
    // known by its characters' address. It holds a share of them, so they stay
    // as they are (a counted text is copied before it changes, a literal never
    // does; a text over characters it does not own, which this program never
    // makes, would have to keep them).
    thread_local QString lastLine;
    if (text.constData() == lastLine.constData() && text.size() == lastLine.size() && !lastLine.isNull())
        return text;
    const QChar *chars = text.constData();
    const QChar *end = chars + text.size();
    const QChar *newline = std::find(chars, end, QChar(u'\n'));
    if (newline == end) {
        lastLine = text;
        return text; // one line
    }
    // One CR LF anywhere is enough to return the text unchanged, lone line feeds included. Only a
    // text without it has each LF turned into CR LF.
    for (qsizetype i = newline - chars; i >= 0; i = text.indexOf(u'\n', i + 1))
        if (i > 0 && chars[i - 1] == u'\r')
            return text; // split at CR LF
    return text.split(u'\n').join(u"\r\n");
}
} // namespace

// Parsing is put off, so a text built up line by line is not parsed at each line. With paramCheck
// off the parameters stay as they are when the text changes.
void Query::changed()
{
    close();
    m_parsePending = true;
    if (paramCheck)
        m_paramsPending = true;
}

void Query::parse()
{
    std::shared_ptr<const ParsedParameters> parsed = cachedParse(m_text);
    if (m_paramsPending) {
        // The comparison needs the old m_paramsFrom, so that is replaced only afterwards.
        m_params.assign(parsed, parsed == m_paramsFrom);
        m_paramsFrom = parsed;
        m_paramsPending = false;
    }
    m_parsed = std::move(parsed);
    m_parsePending = false;
}

QStringList Query::sqlLines() const
{
    // Splitting an empty text gives one empty line, so m_noLines is what tells a cleared text from
    // one empty line.
    return m_noLines ? QStringList() : m_text.split(u"\r\n"_s);
}

void Query::setSQL(const QString &text)
{
    m_text = joinedLines(text);
    m_noLines = false;
    changed();
}

void Query::setSQLKeepingParams(const QString &text)
{
    if (m_paramsPending || !paramCheck || !m_paramsFrom) {
        // Nothing bound yet: the values are cleared either way.
        setSQL(text);
        return;
    }
    const QString joined = joinedLines(text);
    std::shared_ptr<const ParsedParameters> parsed = cachedParse(joined);
    // Names must agree in spelling, order and number; then only the text and its parse are
    // exchanged, and the bound values need no copying.
    if (parsed->sql.names == m_paramsFrom->sql.names) {
        // The same parameters: they stay as they are.
        m_text = joined;
        m_noLines = false;
        close();
        m_parsed = parsed;
        m_paramsFrom = std::move(parsed);
        m_parsePending = false;
        return;
    }
    // Copied first, because setSQL leads to a parse that resets the parameters.
    std::vector<Parameter> saved;
    saved.reserve(size_t(m_params.count()));
    for (int i = 0; i < m_params.count(); ++i)
        saved.push_back(m_params[i]);
    setSQL(joined);
    Parameters &params = parameters();
    // With equal counts the parameters carry over by position: going from :a, :b to :x, :y gives
    // the first marker what :a held.
    if (params.count() == int(saved.size())) {
        for (int i = 0; i < params.count(); ++i)
            params[i] = saved[size_t(i)];
        return;
    }
    // With different counts they carry over by name, and only the value does. A saved name missing
    // from the new text is dropped; for a repeated name the last saved value wins.
    for (const Parameter &param : saved)
        if (params.findParam(param.name))
            params.paramByName(param.name).setValue(param.value);
}

void Query::clearSQL()
{
    m_text.clear();
    m_noLines = true;
    changed();
}

void Query::addSQL(const QString &line)
{
    // The first line goes in without a separator, else the text would begin with an empty line.
    m_text = m_noLines ? line : m_text + u"\r\n"_s + line;
    m_noLines = false;
    changed();
}

void Query::setSQLLine(int index, const QString &line)
{
    QStringList lines = sqlLines();
    // After clearSQL there are no lines, so any index throws; past this check m_noLines is already
    // false and needs no change.
    if (index < 0 || index >= lines.size())
        throw plat::Error(u"List index out of bounds ("_s + QString::number(index) + u')');
    lines[index] = line;
    m_text = lines.join(u"\r\n"_s);
    changed();
}

void Query::noConnection() const
{
    throw plat::Error(name + u": Missing Connection or ConnectionString"_s);
}

// Keeps up to 16 prepared statements, the last used in front. A match needs the same connection as
// well as the same text, since a statement was prepared on one connection. The reference returned
// is good until its entry is dropped.
PreparedStatement &Query::otherStatement(Connection &c)
{
    static constexpr size_t kKept = 16;
    auto found = std::find_if(m_prepared.begin(), m_prepared.end(), [&](const Prepared &p) {
        return p.on == &c && (p.parsed == m_parsed || p.parsed->sql.text == m_parsed->sql.text);
    });
    if (found == m_prepared.end()) {
        if (m_prepared.size() >= kKept)
            m_prepared.pop_back();
        m_prepared.insert(m_prepared.begin(), Prepared { m_parsed, &c, c.prepare(m_parsed->sql.text) });
    } else if (found != m_prepared.begin()) {
        // Moves the found entry to the front and shifts those before it by one: A B C D with C
        // found becomes C A B D.
        std::rotate(m_prepared.begin(), found, found + 1);
    }
    // Same text from a newer parse: storing it lets the next search match by pointer.
    if (m_prepared.front().parsed != m_parsed)
        m_prepared.front().parsed = m_parsed;
    return *m_prepared.front().statement;
}

namespace {

// A value of many kilobytes (a run's whole message) is not kept past its statement:
// the parameter holds it, the next run binds it again.
void releaseLargeValues(QList<BoundValue> &xBound)
{
    // Counted in UTF-16 units for a string and in bytes for a byte array, so a string is released
    // above 128 KB and a byte array above 64 KB.
    constexpr qsizetype kLarge = 64 * 1024;
    for (BoundValue &bound : xBound) {
        const int type = bound.value.typeId();
        if ((type == QMetaType::QString
                && static_cast<const QString *>(bound.value.constData())->size() > kLarge)
            || (type == QMetaType::QByteArray
                && static_cast<const QByteArray *>(bound.value.constData())->size() > kLarge))
            bound.value = QVariant();
    }
}

} // namespace

qint64 Query::execSQL()
{
    Connection &c = conn();
    // The connection's timeout is only borrowed; the guard puts it back on an exception too, so
    // other queries on the connection keep theirs.
    const int saved = c.commandTimeout;
    c.commandTimeout = commandTimeout;
    const auto restoreTimeout = qScopeGuard([&] { c.commandTimeout = saved; });
    resolve();
    m_params.bindInto(m_bound);
    // Runs after a failed statement too, so a large value does not linger in m_bound.
    const auto release = qScopeGuard([this] { releaseLargeValues(m_bound); });
    m_rowsAffected = c.execute(statement(c), m_bound);
    return m_rowsAffected;
}

void Query::openInChunks(int chunkRows, const std::function<bool()> &xEach)
{
    close();
    Connection &c = conn();
    // Guards run in reverse order, so the timeout is restored first and then the query is closed.
    // However the run ends, the query is left closed, without a chunk and without its rows.
    const auto closed = qScopeGuard([this] {
        m_chunk = nullptr;
        m_forwardRows = -1;
        close();
        m_rows.rows.clear();
    });
    const int saved = c.commandTimeout;
    c.commandTimeout = commandTimeout;
    const auto restoreTimeout = qScopeGuard([&] { c.commandTimeout = saved; });
    resolve();
    m_firstOpen = false; // no kept state: its rows come from here
    m_params.bindInto(m_bound);
    m_rows.total = -1;
    // Each chunk is shown as a dataset of its own: the previous one is closed, open() reaches
    // internalOpen, which takes the rows from m_chunk, and xEach finds the query on the first
    // record. Its result goes back to selectInChunks.
    c.selectInChunks(statement(c), m_bound, chunkRows, m_rows, [this, &xEach](Rows &chunk) {
        close();
        m_forwardRows = chunk.total;
        m_chunk = &chunk;
        open();
        // Dropped before xEach runs, so that opening the query again there does not read this
        // chunk a second time.
        m_chunk = nullptr;
        first();
        return xEach();
    });
}

void Query::internalOpen()
{
    // Rows handed over by openInChunks: no statement is run here, and the timeout is already set
    // there.
    if (m_chunk) {
        if (m_chunk->columns.isEmpty())
            throw DbError(u"CommandText does not return a result set."_s);
        takeRows(*m_chunk);
        if (!updateConnection)
            updateConnection = connection;
        return;
    }
    Connection &c = conn();
    // Clears the rows when anything below throws, and after a large result; only a small one
    // dismisses it at the end.
    auto releaseRows = qScopeGuard([this] { m_rows.rows.clear(); });
    {
        const int saved = c.commandTimeout;
        c.commandTimeout = commandTimeout;
        const auto restoreTimeout = qScopeGuard([&] { c.commandTimeout = saved; });
        resolve();
        // Must come after resolve(), which settles the m_parsed it searches by, and before
        // binding, as it replaces m_bound, m_rows and m_prepared.
        if (m_firstOpen)
            takeKeptState(c);
        m_params.bindInto(m_bound);
        c.select(statement(c), m_bound, m_rows);
    }
    if (m_rows.columns.isEmpty())
        throw DbError(u"CommandText does not return a result set."_s);
    if (!updateConnection)
        updateConnection = connection;
    takeRows(m_rows);
    // The lists given back hold the replaced records' values: a few are kept for the
    // next run to refill in place, more would hold on to a whole earlier result.
    if (m_rows.rows.size() <= kRefilledRows)
        releaseRows.dismiss();
}

void Query::setParamMaster(Dataset *master)
{
    // The old master must let go of the observer before a new one is assigned to m_masterObserver,
    // which destroys it.
    if (m_paramMaster && m_masterObserver)
        m_paramMaster->removeObserver(m_masterObserver.get());
    m_paramMaster = master;
    if (!master)
        return;
    m_masterObserver = std::make_unique<MasterObserver>([this] {
        // A closed query does not follow its master. An open one takes the new values first and
        // then reopens, so the select runs with them.
        if (!active())
            return;
        fillFromMaster();
        close();
        open();
    });
    master->addObserver(m_masterObserver.get());
    fillFromMaster();
}

void Query::fillFromMaster()
{
    if (!m_paramMaster || !m_paramMaster->active())
        return;
    // A pending text must be parsed first, or the loop would fill the parameters of the previous
    // one.
    resolve();
    // Parameters are matched to the master's fields by name; one without such a field keeps its
    // value. Going by index reaches each occurrence of a repeated name.
    for (int i = 0; i < m_params.count(); ++i)
        if (Field *f = m_paramMaster->findField(m_params[i].name)) {
            m_params[i].value = f->value();
            m_params[i].dataType = f->dataType();
        }
}

} // namespace plat::db
