/*
 * Runs SQL on an assigned connection, holds the rows for editing and hands changes to the base
 * dataset for writing back. Each SQL change goes through sqlChanged, which closes the dataset,
 * parses the text and names the parameters, so values are bound after the SQL is set and before
 * opening or ExecSQL. Without a connection the dataset works as an in-memory table. All instances
 * share one process-wide list, through which a master's details are found.
 */
#include "core/ClientDataSet.h"

#include "core/SqlRunner.h"
#include "platform/Codepage.h"
#include "platform/MessageService.h"

#include <QThread>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;
using plat::db::FieldType;

namespace {

// Live client datasets, so that a master finds the ones linked to it.
std::vector<TztClientDataSet *> &liveClientDataSets()
{
    // Created at first use, so even a dataset built during static initialisation finds it ready.
    // No lock guards it; creating, destroying and searching datasets belong on one thread.
    static std::vector<TztClientDataSet *> list;
    return list;
}

QStringList splitKeys(const QString &keys)
{
    QStringList out;
    // Both separators become ";" first, then blanks are trimmed and empty parts dropped: "A, B;;C"
    // gives A, B and C.
    for (const QString &part : QString(keys).replace(u',', u';').split(u';')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            out.append(name);
    }
    return out;
}

QStringList splitLines(const QString &text)
{
    QStringList lines = text.split(u"\r\n"_s);
    // Single line feeds are tried only when no CRLF was found. In a mixed text such as "a\r\nb\nc"
    // the second line stays "b\nc".
    if (lines.size() == 1 && lines.first().contains(u'\n'))
        lines = text.split(u'\n');
    return lines;
}

constexpr int editAttempts = 5;
constexpr unsigned long editPauseMs = 200;

} // namespace

TztClientDataSet::TztClientDataSet()
{
    cachedUpdates = true;
    liveClientDataSets().push_back(this);
}

// The delegated constructor registers the dataset and switches on cached updates before the
// connection is set.
TztClientDataSet::TztClientDataSet(plat::db::Connection *provider) : TztClientDataSet()
{
    setProviderConnection(provider);
}

// Without this removal detailsOf would call master() on a destroyed object.
TztClientDataSet::~TztClientDataSet()
{
    auto &live = liveClientDataSets();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// Sets the reading and the writing side together. The connection isn't deleted here, so it must
// outlive its use; null turns the dataset into an in-memory table.
void TztClientDataSet::setProviderConnection(plat::db::Connection *connection)
{
    m_provider = connection;
    updateConnection = connection;
}

void TztClientDataSet::setSQL(const QStringList &lines)
{
    m_sql = lines;
    sqlChanged();
}

void TztClientDataSet::setSQLText(const QString &text)
{
    setSQL(splitLines(text));
}

// The full text is parsed again after each added line, so a statement built in steps is also
// parsed while incomplete.
void TztClientDataSet::addSQL(const QString &line)
{
    m_sql.append(line);
    sqlChanged();
}

void TztClientDataSet::clearSQL()
{
    m_sql.clear();
    sqlChanged();
}

void TztClientDataSet::sqlChanged()
{
    // Rows already open belong to the former statement, hence the close before the text changes.
    if (!loading)
        close();
    m_commandText = m_sql.join(u"\r\n"_s);
    // Parsing works on the joined text, so a statement may span lines. What runs later is
    // m_parsed.text, not m_commandText.
    m_parsed = plat::db::parseParameters(m_commandText);
    m_params.setNames(m_parsed.names);
}

void TztClientDataSet::setAUniqueTable(const QString &table)
{
    m_uniqueTable = table;
    updateTable = table;
}

// The getter returns the text as given, while the base class receives the split column list.
void TztClientDataSet::setAUniqueKeys(const QString &keys)
{
    m_uniqueKeys = keys;
    updateKeys = splitKeys(keys);
}

// Works on the dataSet argument, not on this object. ExecSQL calls it by itself but internalOpen
// doesn't, so whoever opens a linked dataset must call it first.
void TztClientDataSet::InitializeMasterFields(TztClientDataSet *dataSet)
{
    if (!dataSet || dataSet->m_params.count() == 0 || !dataSet->masterSource)
        return;
    dataSet->masterFields = dataSet->m_params.names().join(u';');
    for (TField *field : dataSet->masterSource->fields()) {
        // The loop runs over the master's fields, not the parameters. With fields ID and NAME but
        // only ":ID" in the SQL, ID is filled and NAME then raises.
        plat::db::ParamRef param = dataSet->m_params.paramByName(field->fieldName());
        param.setValue(field->value());
        param.setDataType(field->dataType());
    }
}

// Turns a missing connection into a readable error naming the dataset, in place of a null
// dereference.
plat::db::Connection &TztClientDataSet::provider() const
{
    if (!m_provider)
        throw plat::Error(name + u": Missing data provider or data packet"_s);
    return *m_provider;
}

int TztClientDataSet::ExecSQL()
{
    // Master values must be in the parameters before they are bound below. If the execution
    // raises, m_rowsAffected keeps the count of the previous run.
    InitializeMasterFields(this);
    // The local provider reports the statement's own count.
    m_rowsAffected = int(provider().execute(m_parsed.text, m_params.bound()));
    return m_rowsAffected;
}

void TztClientDataSet::internalOpen()
{
    if (!m_provider) {
        Dataset::internalOpen(); // an in-memory table keeps its records
        return;
    }
    const plat::db::Rows rows = m_provider->select(m_parsed.text, m_params.bound());
    // Tests for columns, not rows: a query that finds nothing still has columns and opens empty.
    // The statement has already run on the connection when this raises.
    if (rows.columns.isEmpty())
        throw plat::db::DbError(u"CommandText does not return a result set."_s);
    loadRows(rows);
}

// provider() is called here just for the error it raises; its result isn't used. Unmodified
// records pass without a connection because they have nothing to write.
void TztClientDataSet::internalApply(plat::db::UpdateStatus status)
{
    // Changes that cannot reach a table must not count as written.
    if (status != plat::db::UpdateStatus::Unmodified && !updateConnection)
        provider();
    Dataset::internalApply(status);
}

QList<TztClientDataSet *> TztClientDataSet::detailsOf(const plat::db::Dataset *master)
{
    QList<TztClientDataSet *> out;
    // Without this test a null master would match every dataset that isn't linked to one. Results
    // come in order of construction.
    if (!master)
        return out;
    for (TztClientDataSet *dataSet : liveClientDataSets())
        if (dataSet->master() == master)
            out.append(dataSet);
    return out;
}

bool RetryEdit(TztClientDataSet *dataSet)
{
    if (!dataSet)
        return false;
    // The record may be held by another user for a moment: a few tries, a short pause between.
    for (int attempt = 1; attempt <= editAttempts; ++attempt) {
        try {
            dataSet->edit();
            // The state is checked as well because edit() may return without an error and still
            // not have changed it. Insert also counts as success, since the record can be written
            // to then.
            const auto state = dataSet->state();
            if (state == plat::db::DataSetState::Edit || state == plat::db::DataSetState::Insert)
                return true;
        } catch (const plat::Error &) {
        }
        // No pause follows the last attempt, so the calling thread sleeps at most 4 × 200 = 800
        // ms. Errors other than plat::Error aren't retried and reach the caller.
        if (attempt < editAttempts)
            QThread::msleep(editPauseMs);
    }
    return false;
}

namespace {

bool isTextParam(const TParameter &p)
{
    return p.dataType == FieldType::String || p.dataType == FieldType::WideString;
}

// Chooses the message by the type of the value that failed, not by the parameter's type.
QString conversionErrorText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return u"程式錯誤:RunSQL 型態varOleStr 卻 mData = ''  錯誤(可能是數值)."_s;
    if (v.typeId() == QMetaType::QByteArray)
        return u"程式錯誤:RunSQL 型態varString 卻 mData = ''  錯誤(可能是數值)."_s;
    return u"程式錯誤:PrepareParameters 型態var??"
           u"?(其它) 卻 mData = ''  錯誤(可能是數值)."_s;
}

} // namespace

void PrepareParameters(
    TztClientDataSet *dataSet, const QVariant &terms, int start, bool showMessages, bool isUnicode)
{
    if (!dataSet)
        return;
    plat::db::Parameters &params = dataSet->Params();
    const int n = params.count();
    const QVariantList values = terms.typeId() == QMetaType::QVariantList ? terms.toList() : QVariantList();
    // Terms before start are skipped and surplus ones ignored: 5 terms with start 2 leave 3,
    // enough for three parameters but not for four. Terms that aren't a list count as none.
    const int available = values.isEmpty() ? 0 : int(values.size()) - start;
    if (available < n) {
        if (showMessages)
            plat::showText(u"PR ERR: Sql 參數不足!"_s);
        return;
    }
    // Comes after the count check, so a shortage leaves the dataset open and its parameters
    // untouched.
    dataSet->close();
    for (int i = 0; i < n; ++i) {
        const QVariant &v = values[start + i];
        TParameter &p = params[i];
        try {
            // Only a null that carries a type is bound as null here; an invalid QVariant goes on
            // to SetAdoParam.
            if (plat::db::isNull(v) && v.isValid()) {
                p.value = plat::db::nullValue();
                continue;
            }
            // Must precede the text test, which reads the parameter's data type.
            SetAdoParam(isUnicode, p, v);
            if (!isTextParam(p))
                continue;
            // Every text goes through the code page; an empty one is sent as " ".
            const QString text = v.typeId() == QMetaType::QByteArray
                ? plat::codepage::fromAnsi(v.toByteArray())
                : v.toString();
            // Measured in code page bytes, not text.length(), because one character can take more
            // than one byte.
            p.size = plat::codepage::byteLength(text);
            p.value = text.isEmpty() ? u" "_s : plat::codepage::throughCodePage(text);
        } catch (const plat::Error &) {
            // Shown even when showMessages is false, which silences just the shortage message.
            // Parameters before this one stay bound, the later ones aren't reached, and the caller
            // gets no return value to tell.
            plat::showText(conversionErrorText(v));
            return;
        }
    }
}
