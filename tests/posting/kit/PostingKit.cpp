/*
 * Runs postings through ConfirmByTxnCode on a fixture company database and judges them by the rows
 * they leave. Calls are packed into nested option lists, and table contents are compared as
 * snapshots keyed by table and row. Failing writes come from SQLite triggers created over a
 * separate connection, which dropFaults() and restore() remove again. Scoped helpers swap
 * process-wide registrations for engines, counters and the posting host and put the former ones
 * back. SetUp points the global dmMIS at the fixture's module, so TearDown has to clear it before
 * the module goes.
 */
#include "posting/kit/PostingKit.h"

#include "core/Global.h"
#include "platform/db/SqliteSession.h"

#include <QCoreApplication>
#include <QDir>
#include <sqlite3.h>

namespace qntest {

namespace {

plat::db::BoundValue bound(const QVariant &xValue)
{
    plat::db::BoundValue value;
    value.value = xValue;
    return value;
}

} // namespace

// Describes STKTA and STKTB for a TestEngine. Fields not set here keep the defaults of TableMap.
TableMap stockTableMap()
{
    TableMap map;
    map.master = u"STKTA"_s;
    map.type = u"TA001"_s;
    map.code = u"TA002"_s;
    map.status = u"TA006"_s;
    map.detail = u"STKTB"_s;
    map.dType = u"TB001"_s;
    map.dCode = u"TB002"_s;
    map.dSeq = u"TB003"_s;
    map.dStatus = u"TB018"_s;
    return map;
}

// ----- TestEngine

TestEngine::TestEngine(const QString &xTxnCode, const TableMap &xMap, EngineHooks xHooks)
    : hooks(std::move(xHooks))
{
    // The map is copied into the name fields of the base class. prepareDetailSQL() builds its
    // statement from them, so one engine class can stand for any pair of master and detail tables.
    FTxnCode = xTxnCode;
    sMTable = xMap.master;
    sMFldSlipType = xMap.type;
    sMFldSlipCode = xMap.code;
    sMFldConfirmStatus = xMap.status;
    sMFldTransDate = xMap.transDate;
    sMFldSlipDate = xMap.slipDate;
    sMFldTransUserID = xMap.transUser;
    sMOtherField = xMap.other;
    sDTable = xMap.detail;
    sDFldSlipType = xMap.dType;
    sDFldSlipCode = xMap.dCode;
    sDFldSlipSeq = xMap.dSeq;
    sDFldConfirmStatus = xMap.dStatus;
    sDFldTransDate = xMap.dTransDate;
    sDFldTransUserID = xMap.dTransUser;
    sDOtherField = xMap.dOther;
}

TestEngine::~TestEngine()
{
    // Runs while the engine is still whole, so the hook can read its fields one last time.
    if (hooks.released)
        hooks.released(*this);
}

// For the map of stockTableMap() this gives: select * from $$STKTB where TB001=:TB001 and
// TB002=:TB002 and TB018=:DSTATUS order by TB003. When FAction is B the order turns to descending,
// so lines are handled from last to first.
void TestEngine::prepareDetailSQL()
{
    QString where
        = sDFldSlipType + u"=:"_s + sDFldSlipType + u" and "_s + sDFldSlipCode + u"=:"_s + sDFldSlipCode;
    if (!sDOtherField.isEmpty())
        where += u" and "_s + sDOtherField + u"=:"_s + sDOtherField;
    QrySourceD.setSQL(u"select * from $$"_s + sDTable + u"\r\n where "_s + where + u" and "_s
        + sDFldConfirmStatus + u"=:DSTATUS\r\n order by "_s + sDFldSlipSeq
        + (FAction == u"B"_s ? u" desc"_s : QString()));
    // Only the status parameter is set here. The key parameters carry the names of their columns
    // and still need values before the query opens.
    QrySourceD.paramByName(u"DSTATUS"_s).setAsString(TargetConfirmStatus);
}

void TestEngine::CheckPayStatus()
{
    // The base check runs first, so the hook sees its result and can change it.
    TbaseTxnDM::CheckPayStatus();
    if (hooks.checkPay)
        hooks.checkPay(*this);
}

void TestEngine::BeforeStartTransaction()
{
    // A hook that returns false stops the line. Returning true, or having no hook, leaves
    // FDoContinue as it was and does not switch it back on.
    if (hooks.beforeLine && !hooks.beforeLine(*this))
        FDoContinue = false;
}

bool TestEngine::AfterCommit(const QString &xStep)
{
    // Without a hook the step answers true, as do the two updateOtherTables steps and
    // AfterDetailDone(), so a test supplies just the steps it wants to fail or watch.
    return hooks.afterCommit ? hooks.afterCommit(*this, xStep) : true;
}

bool TestEngine::updateOtherTables()
{
    return hooks.updateOtherTables ? hooks.updateOtherTables(*this) : true;
}

bool TestEngine::updateOtherTables2()
{
    return hooks.updateOtherTables2 ? hooks.updateOtherTables2(*this) : true;
}

bool TestEngine::AfterDetailDone(bool xAllDone)
{
    return hooks.afterDetailDone ? hooks.afterDetailDone(*this, xAllDone) : true;
}

void TestEngine::AfterMasterDone()
{
    if (hooks.afterMasterDone)
        hooks.afterMasterDone(*this);
}

ScopedTestEngine::ScopedTestEngine(const QString &xCode, const TableMap &xMap, EngineHooks xHooks)
    : m_code(xCode.toUpper())
{
    // A local copy, so that the creator below captures values and not this object. Each engine it
    // makes gets its own copy of the hooks.
    const QString code = m_code;
    m_previous = SetTxnEngineCreator(code, [code, xMap, xHooks]() -> std::unique_ptr<TbaseTxnDM> {
        return std::make_unique<TestEngine>(code, xMap, xHooks);
    });
}

ScopedTestEngine::~ScopedTestEngine()
{
    // Puts back the creator that was registered before. Nested engines for the same code therefore
    // have to end in the reverse order of their creation.
    SetTxnEngineCreator(m_code, m_previous);
}

// ----- ScopedCounters, ScopedPostingHost

ScopedCounters::ScopedCounters()
{
    // The registered function holds a pointer to this object, which must stay where it is until
    // the destructor puts the former function back. Requests are recorded before they are
    // answered, so a raised or unanswered one is listed too.
    m_previous = SetCounterStandIn(
        [this](const QString &xCounter, const QVariant &xPara) -> std::optional<QVariant> {
            const QString name = xCounter.toUpper();
            asked << name;
            requests << xPara;
            const auto found = m_counters.constFind(name);
            // A counter no test has named gets no value from here, which is different from one
            // that is set to fail.
            if (found == m_counters.cend())
                return std::nullopt;
            // An entry without a value was put there by raise() and stands for a counter that
            // throws.
            if (!found->has_value())
                throw plat::Error(name + u": raised by the test"_s);
            return *found;
        });
}

ScopedCounters::~ScopedCounters()
{
    SetCounterStandIn(m_previous);
}

ScopedCounters &ScopedCounters::answer(const QString &xCounter, const QVariant &xValue)
{
    // Names are stored in upper case, as the lookup uses them. A later answer() or raise() for the
    // same counter replaces the earlier one.
    m_counters.insert(xCounter.toUpper(), xValue);
    return *this;
}

ScopedCounters &ScopedCounters::raise(const QString &xCounter)
{
    m_counters.insert(xCounter.toUpper(), std::nullopt);
    return *this;
}

// The former host is read in the initializer list, before the registration below replaces it. The
// data module is passed on as a plain pointer and not owned, so it must outlive this object.
ScopedPostingHost::ScopedPostingHost(TdmBase *xDataModule)
    : m_host([xDataModule] { return xDataModule; }), m_previous(postingHost())
{
    RegisterPostingHost(&m_host);
}

ScopedPostingHost::~ScopedPostingHost()
{
    RegisterPostingHost(m_previous);
}

// ----- PostingKit

QStringList PostingKit::systemTables() const
{
    return DataModuleFixture::systemTables();
}

QStringList PostingKit::companyTables() const
{
    // erpTables() is the list a test class overrides. CMSMQ is added only when missing, so the
    // list does not name it twice.
    QStringList tables = DataModuleFixture::companyTables() + erpTables();
    if (!tables.contains(u"CMSMQ"_s)) // the numbering's document types
        tables << u"CMSMQ"_s;
    return tables;
}

QStringList PostingKit::moreSystemScripts() const
{
    // The numbered messages as an installation has them.
    QStringList scripts { u"schema/system/MSGCHT.SQL"_s };
    const QDir seeds(sourcePath(u"sql/seed/system"_s));
    // Sorted by name, so the seed scripts follow the table's own script in the same order on every
    // machine.
    for (const QString &file : seeds.entryList({ u"MSGCHT_*.SQL"_s }, QDir::Files, QDir::Name))
        scripts << u"seed/system/"_s + file;
    return scripts;
}

void PostingKit::SetUp()
{
    // Set before the base fixture starts, so its work already falls on 5 March 2024, 09:30.
    // PostingChild fixes the same moment, which lets rows written by parent and child be compared.
    clock = std::make_unique<plat::ScopedFixedClock>(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    DataModuleFixture::SetUp();
    silentCalls.clear();
    // The callback captures this fixture, so TearDown() has to clear it. Code and updater are
    // joined by one space, at which unmeantSilentCalls() splits them again.
    SilentUpdaterCalls()
        = [this](const QString &xCode, const QString &xUpdater) { silentCalls << xCode + u' ' + xUpdater; };
    dmMIS = dm.get(); // the posting run reads the company database and counters there
    dm->FUserID = u"U1"_s;
    dm->Counter = std::make_unique<TdmCounter>();
    dm->Counter->ConnectDataBase(u"DEMO"_s);
    dm->Counter->Connected(u"U1"_s, u"DEMO"_s);
    Glb->ErrMsg.clear();
    Glb->ComputerName = u"PC-POSTING"_s; // SYSMSG keeps 15 characters
}

// Compares the recorded calls with the guide, from the heading to the end of the text. A call is
// meant when the guide has a row such as | `CODE` | `UPDATER` |. If the guide cannot be read or
// lacks the heading, every recorded call counts as unmeant. A repeated call is reported once.
QStringList PostingKit::unmeantSilentCalls() const
{
    QFile guide(sourcePath(u"docs/posting-engines.md"_s));
    QString text;
    if (guide.open(QIODevice::ReadOnly))
        text = QString::fromUtf8(guide.readAll());
    const qsizetype table = text.indexOf(u"## Updater calls meant to do nothing"_s);
    const QString meant = table < 0 ? QString() : text.mid(table);
    QStringList unmeant;
    for (const QString &call : silentCalls) {
        const QStringList parts = call.split(u' ');
        if (!meant.contains(u"| `"_s + parts.value(0) + u"` | `"_s + parts.value(1) + u"` |"_s)
            && !unmeant.contains(call))
            unmeant << call;
    }
    return unmeant;
}

void PostingKit::TearDown()
{
    // Cleared first, because the callback would otherwise keep pointing at a fixture that is being
    // taken down.
    SilentUpdaterCalls() = nullptr;
    // An engine's call of an updater that has no branch for its code posts
    // nothing: allowed only where the engines' guide says it is meant to.
    for (const QString &call : unmeantSilentCalls())
        ADD_FAILURE() << "an updater call takes no branch for its engine (docs/posting-engines.md): "
                      << call.toStdString();
    // The counter goes while its data module is still there. dm can be null when the base SetUp
    // did not get that far.
    if (dm)
        dm->Counter.reset();
    dmMIS = nullptr;
    DataModuleFixture::TearDown();
    clock.reset();
}

void PostingKit::setCMSMA(const QMap<QString, QString> &xValues)
{
    // The table ends up with exactly one row. Column names and values both come from this sorted
    // map, which keeps them in the same order in the INSERT.
    QMap<QString, QString> columns = xValues;
    if (!columns.contains(u"MA001"_s))
        columns.insert(u"MA001"_s, u"1"_s);
    dm->ADOConnection1.execute(u"DELETE FROM CMSMA"_s);
    QList<plat::db::BoundValue> values;
    QStringList marks;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        values << bound(it.value());
        marks << u"?"_s;
    }
    dm->ADOConnection1.execute(
        u"INSERT INTO CMSMA ("_s + columns.keys().join(u',') + u") VALUES ("_s + marks.join(u',') + u')',
        values);
    // The qualified name runs the version of TdmBase itself. Without this call the module would go
    // on with the values it read before the row was replaced.
    dm->TdmBase::GetCMSMA();
}

void PostingKit::addMessage(const QString &xType, const QString &xId, const QString &xMsg)
{
    // Deleting first lets a test replace a message that the seed scripts have already loaded.
    dm->SysConnection.execute(u"DELETE FROM MSGCHT WHERE TYPE=? AND ID=?"_s, { bound(xType), bound(xId) });
    dm->SysConnection.execute(
        u"INSERT INTO MSGCHT (TYPE,ID,MSG) VALUES (?,?,?)"_s, { bound(xType), bound(xId), bound(xMsg) });
}

// Inserts one row per inner list. xColumns goes into the statement as written, and its commas
// decide the number of marks, so each inner list must have that many values in the same order.
void PostingKit::rows(const QString &xTable, const QString &xColumns, const QList<QVariantList> &xValues)
{
    const QStringList columns = xColumns.split(u',');
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << u"?"_s;
    const QString sql
        = u"INSERT INTO "_s + xTable + u" ("_s + xColumns + u") VALUES ("_s + marks.join(u',') + u')';
    for (const QVariantList &row : xValues) {
        // This list hides the helper of the same name, which is why the call below is qualified.
        QList<plat::db::BoundValue> bound;
        for (const QVariant &v : row)
            bound << qntest::bound(v);
        dm->ADOConnection1.execute(sql, bound);
    }
}

// Reads the first column of the first row. No row and a null both come back as an empty string, so
// a test that must tell them apart uses row().
QString PostingKit::value(const QString &xSql)
{
    const plat::db::Rows found = dm->ADOConnection1.select(xSql);
    if (found.rows.isEmpty() || found.rows.first().isEmpty())
        return QString();
    const QVariant v = found.rows.first().first();
    return v.isNull() ? QString() : v.toString();
}

// Makes rows comparable as text: columns joined by |, a null as ~, texts trimmed. Numbers are
// printed with up to 12 significant digits, so 45.0 reads as 45 and 0.30000000000000004 as 0.3.
QStringList PostingKit::rowList(const QString &xSql)
{
    QStringList rows;
    for (const QVariantList &found : dm->ADOConnection1.select(xSql).rows) {
        QStringList out;
        for (const QVariant &v : found) {
            if (!v.isValid() || v.isNull())
                out << u"~"_s;
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int
                || v.typeId() == QMetaType::LongLong)
                out << QString::number(v.toDouble(), 'g', 12);
            else
                out << v.toString().trimmed();
        }
        rows << out.join(u'|');
    }
    return rows;
}

// A dash stands for no row at all, while a row whose single column is null gives ~.
QString PostingKit::row(const QString &xSql)
{
    const QStringList rows = rowList(xSql);
    return rows.isEmpty() ? u"-"_s : rows.first();
}

// The query comes back open and on its first row. It reads through the connection of dm and must
// not outlive it.
std::unique_ptr<plat::db::Query> PostingKit::source(const QString &xSql)
{
    auto query = std::make_unique<plat::db::Query>(&dm->ADOConnection1);
    query->setSQL(xSql);
    query->open();
    query->first();
    return query;
}

void PostingKit::rolledBack(const QStringList &xTables, const std::function<void()> &xCase)
{
    const Snapshot before = snapshot(xTables);
    {
        // The inner block ends the transaction without a commit before the second snapshot is
        // taken. Any difference found afterwards is something xCase left behind.
        plat::db::Transaction transaction(dm->ADOConnection1);
        xCase();
    }
    EXPECT_EQ(diff(before, snapshot(xTables)), QStringList {});
}

// Builds the option for a single document. For {WO51, A1, 1}, a confirm, flag 0 and date 20240305,
// the inner list is: empty text, the keep-log value, DO, WO51, A1, 1, 0, 20240305, 20240305. What
// follows the keys moves with their number, so the keys must be exactly those the code expects.
QVariantList PostingKit::option(const QString &xCode, const QStringList &xKeys, bool xDo, int xFlag,
    const QString &xDate, const QString &xKeepLog)
{
    QVariantList inner { QString(), xKeepLog, xDo ? u"DO"_s : u"UNDO"_s };
    for (const QString &key : xKeys)
        inner << key;
    inner << xFlag << xDate << xDate;
    return QVariantList { xCode, u"C01"_s, u"S"_s, u"U1"_s, QString(), QVariant(inner) };
}

ConfirmOutcome PostingKit::confirm(const QString &xCode, const QStringList &xKeys, bool xDo, int xFlag,
    const QString &xDate, TDataSet *xQryMaster)
{
    return call(option(xCode, xKeys, xDo, xFlag, xDate), xQryMaster);
}

// With no message the run must succeed and leave Y after a confirm or N after an un-confirm. With
// a message it must fail and leave the opposite value, the one the document had before. The
// carriage return after the message keeps a longer text with the same beginning from matching.
void PostingKit::expectChecked(
    const ConfirmOutcome &xOut, bool xConfirm, const QString &xMessage, const QString &xStatus)
{
    const QString after = value(xStatus);
    if (xMessage.isEmpty()) {
        EXPECT_TRUE(xOut.verdict) << xOut.errMsg.toStdString();
        EXPECT_EQ(after, xConfirm ? u"Y"_s : u"N"_s);
    } else {
        EXPECT_FALSE(xOut.verdict);
        EXPECT_EQ(after, xConfirm ? u"N"_s : u"Y"_s);
        EXPECT_TRUE(xOut.errMsg.startsWith(xMessage + u'\r')) << xOut.errMsg.toStdString();
    }
}

ConfirmOutcome PostingKit::call(const QVariantList &xOption, TDataSet *xQryMaster)
{
    ConfirmOutcome outcome;
    // Error text and message boxes pile up over the runs of a test. Their sizes before the run are
    // remembered so that the outcome holds just what this run added.
    const QString errBefore = Glb->ErrMsg;
    const qsizetype boxesBefore = messages->recorded().size();
    outcome.verdict = ConfirmByTxnCode(
        QVariant(xOption), nullptr, outcome.errMsg, outcome.resultDesc, xQryMaster, dm.get());
    outcome.errLines = Glb->ErrMsg.mid(errBefore.size());
    const QList<plat::RecordedMessage> &recorded = messages->recorded();
    for (qsizetype i = boxesBefore; i < recorded.size(); ++i)
        outcome.boxes << recorded.at(i).request.text;
    return outcome;
}

QVariant PostingKit::range(const QString &xFrom, const QString &xTo)
{
    // A range is a list of three: the character with code 4, then the lower and the upper bound.
    return QVariantList { QString(QChar(4)), xFrom, xTo };
}

QVariantList PostingKit::batchOption(const QString &xCode, bool xDo, const QString &xType,
    const QVariant &xCodes, const QVariant &xDates, const QVariant &xOthers, const QString &xDate,
    const QString &xKeepLog)
{
    // Codes or dates that were not given are passed as an empty list, not as an invalid value.
    // xOthers does not go through this and is used only for the codes named below.
    const auto orEmpty = [](const QVariant &v) { return v.isValid() ? v : QVariant(QVariantList {}); };
    QVariantList inner { QString(), xKeepLog, xDo ? u"DO"_s : u"UNDO"_s, xType, orEmpty(xCodes) };
    // The codes whose batch layout carries an other-key range before the dates.
    const QString code = xCode.toUpper();
    if (code == u"TXNCOPI07" || code == u"TXNPURI08" || code == u"TXNMOCI12")
        inner << xOthers;
    inner << orEmpty(xDates) << xDate;
    return QVariantList { xCode, u"C01"_s, u"B"_s, u"U1"_s, QString(), QVariant(inner) };
}

ConfirmOutcome PostingKit::confirmBatch(const QString &xCode, bool xDo, const QString &xType,
    const QVariant &xCodes, const QVariant &xDates, const QVariant &xOthers)
{
    return call(batchOption(xCode, xDo, xType, xCodes, xDates, xOthers));
}

// Reads the current FLAG of a document, using the engine just for its table and column names. An
// unknown code, an empty key list and a missing row all give 0.
int PostingKit::masterFlag(const QString &xCode, const QStringList &xKeys)
{
    const TxnEngineCreator create = TxnEngineCreatorOf(xCode);
    if (!create || xKeys.isEmpty())
        return 0;
    const std::unique_ptr<TbaseTxnDM> engine = create();
    // One key names type and code alike; a third the other key.
    QStringList where;
    QList<plat::db::BoundValue> values;
    const QStringList columns { engine->sMFldSlipType, engine->sMFldSlipCode, engine->sMOtherField };
    // {WO51, A1} gives terms for type and code, and a third key adds the other column. A column
    // the engine does not name is passed over. With a single key the same value is compared with
    // both type and code.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).isEmpty() || (i == 2 && xKeys.size() < 3))
            continue;
        where << columns.at(i) + u"=?"_s;
        values << bound(xKeys.size() == 1 ? xKeys.first() : xKeys.value(i));
    }
    const plat::db::Rows found = dm->ADOConnection1.select(
        u"SELECT FLAG FROM "_s + engine->sMTable + u" WHERE "_s + where.join(u" AND "_s), values);
    return found.rows.isEmpty() ? 0 : found.rows.first().value(0).toInt();
}

// Stores rows as table, joined key values and upper-case column name, with values as text. A null
// becomes <null>, which restore() turns back. A table without rows gets no entry.
PostingKit::Snapshot PostingKit::snapshot(const QStringList &xTables)
{
    Snapshot result;
    for (const QString &table : xTables) {
        const QStringList key = dm->ADOConnection1.primaryKey(table);
        const plat::db::Rows found = dm->ADOConnection1.select(u"SELECT * FROM "_s + table);
        for (const QVariantList &row : found.rows) {
            QMap<QString, QString> columns;
            for (int i = 0; i < found.columns.size() && i < row.size(); ++i)
                columns.insert(found.columns.at(i).name.toUpper(),
                    row.at(i).isNull() ? u"<null>"_s : row.at(i).toString());
            QStringList keyValues;
            // Without a primary key the whole row serves as its key, so a changed row later shows
            // as one removed and one added.
            if (key.isEmpty())
                keyValues = columns.values();
            for (const QString &k : key)
                keyValues << columns.value(k.toUpper());
            const QString first = keyValues.join(u'|');
            QString name = first;
            // Rows with equal keys are kept apart as #2, #3 and so on; otherwise the later one
            // would replace the earlier and go uncompared.
            for (int n = 2; result[table].contains(name); ++n)
                name = first + u'#' + QString::number(n);
            result[table][name] = columns;
        }
    }
    return result;
}

// Answers one line per difference, such as "MOCTA[WO51|A1].TA015: 10 -> 12" for a table keyed by
// type and code, or "removed" and "added" for whole rows. expectPartlyPostedEndsRight() searches
// these lines by their text, so the format must change in both places.
QStringList PostingKit::diff(const Snapshot &xBefore, const Snapshot &xAfter, const QStringList &xIgnored)
{
    QStringList out;
    QStringList tables = xBefore.keys() + xAfter.keys();
    tables.removeDuplicates();
    for (const QString &table : std::as_const(tables)) {
        const auto before = xBefore.value(table);
        const auto after = xAfter.value(table);
        QStringList keys = before.keys() + after.keys();
        keys.removeDuplicates();
        for (const QString &key : std::as_const(keys)) {
            if (!before.contains(key) || !after.contains(key)) {
                out << table + u'[' + key + u"]: "_s + (before.contains(key) ? u"removed"_s : u"added"_s);
                continue;
            }
            const auto &a = before[key];
            const auto &b = after[key];
            QStringList columns = a.keys() + b.keys();
            columns.removeDuplicates();
            for (const QString &column : std::as_const(columns)) {
                // An ignored column may be given bare, as FLAG, which applies to all tables, or
                // with its table, as BOMTA.TA010.
                if (xIgnored.contains(column) || xIgnored.contains(table + u'.' + column))
                    continue;
                const QString was = a.value(column, u"<none>"_s);
                const QString is = b.value(column, u"<none>"_s);
                if (was != is)
                    out << table + u'[' + key + u"]."_s + column + u": "_s + was + u" -> "_s + is;
            }
        }
    }
    return out;
}

// Replaces the whole content of the tables with the saved rows. Only the column maps are read and
// not the row names, so a snapshot re-keyed by rowsAsSets() can be restored as well.
void PostingKit::restore(const QStringList &xTables, const Snapshot &xSaved)
{
    // A trigger still in place could refuse the statements below.
    dropFaults();
    for (const QString &table : xTables) {
        dm->ADOConnection1.execute(u"DELETE FROM "_s + table);
        for (const auto &columns : xSaved.value(table)) {
            QVariantList values;
            // Values and column names are taken from the same sorted map and so match in order.
            // They are bound as text, and SQLite converts them by the affinity of each column.
            for (const QString &v : columns)
                values << (v == u"<null>"_s ? QVariant() : QVariant(v));
            rows(table, columns.keys().join(u','), { values });
        }
    }
}

namespace {

// The rows of the tables whose serial column xSerials names keyed by their
// other columns outside xIgnored, so that two runs that numbered the same rows
// otherwise compare equal.
using KitSnapshot = QMap<QString, QMap<QString, QMap<QString, QString>>>;

// A serial is given as table and column with a dot between. If two runs number the same row 0001
// and 0002, its key has the other columns only and is equal in both. The stored columns still
// contain the serial, so the caller must add it to the ignored ones before calling diff(). Tables
// without a serial stay as they were.
KitSnapshot rowsAsSets(const KitSnapshot &xSnapshot, const QStringList &xSerials, const QStringList &xIgnored)
{
    KitSnapshot out = xSnapshot;
    for (const QString &serial : xSerials) {
        const QString table = serial.section(u'.', 0, 0);
        QMap<QString, QMap<QString, QString>> rows;
        for (const auto &columns : xSnapshot.value(table)) {
            QStringList key;
            for (auto it = columns.cbegin(); it != columns.cend(); ++it)
                if (it.key() != serial.section(u'.', 1) && !xIgnored.contains(it.key())
                    && !xIgnored.contains(table + u'.' + it.key()))
                    key << it.key() + u'=' + it.value();
            QString name = key.join(u'|');
            for (int n = 2; rows.contains(name); ++n)
                name = key.join(u'|') + u'#' + QString::number(n);
            rows.insert(name, columns);
        }
        out.insert(table, rows);
    }
    return out;
}

} // namespace

// Confirms and un-confirms the document cleanly to get reference states, then makes runs fail and
// checks that another run reaches those states. The document must be unconfirmed at the start, and
// xCase.failMiddleLine must stop a line in the direction it is given.
void PostingKit::expectPartlyPostedEndsRight(const PartlyPosted &xCase)
{
    // These columns tell who wrote a row, when and how often, which differs between a clean run
    // and a repeated one.
    const QStringList ignored = xCase.ignored + xCase.serials
        + QStringList { u"FLAG"_s, u"COMPANY"_s, u"MODIFIER"_s, u"MODI_DATE"_s, u"CREATOR"_s,
              u"CREATE_DATE"_s };
    // Hides the member function of the same name, so the snapshots below are keyed without their
    // serials.
    const auto snapshot = [&](const QStringList &xTables) {
        return rowsAsSets(PostingKit::snapshot(xTables), xCase.serials, ignored);
    };
    const Snapshot start = snapshot(xCase.tables);
    const ConfirmOutcome clean = confirm(xCase.code, xCase.keys, true, 0);
    ASSERT_TRUE(clean.verdict) << clean.errMsg.toStdString();
    const Snapshot confirmed = snapshot(xCase.tables);
    const ConfirmOutcome cleanBack = confirm(xCase.code, xCase.keys, false, 0);
    ASSERT_TRUE(cleanBack.verdict) << cleanBack.errMsg.toStdString();
    // Kept apart from the start, because a clean round trip may leave rows behind that were not
    // there before.
    const Snapshot unconfirmed = snapshot(xCase.tables);

    // The trigger is set after restore(), which would drop it. FLAG is read before the run,
    // because the one-step check counts from there.
    const auto failAt = [&](const Snapshot &xFrom, bool xConfirm) {
        restore(xCase.tables, xFrom);
        xCase.failMiddleLine(xConfirm);
        const int flag = masterFlag(xCase.code, xCase.keys);
        const ConfirmOutcome out = confirm(xCase.code, xCase.keys, xConfirm, 0);
        EXPECT_FALSE(out.verdict) << out.errMsg.toStdString();
        if (xCase.oneStep) {
            EXPECT_EQ(value(xCase.statusSql), xConfirm ? u"N"_s : u"Y"_s);
            EXPECT_EQ(diff(xFrom, snapshot(xCase.tables), ignored), QStringList {});
            // The status put back is a write of its own: FLAG moves past the
            // run's mark, so a writer holding the FLAG it read while the
            // document was in process cannot write over it. (Elsewhere FLAG
            // counts the writes, which a rerun repeats: not compared.)
            EXPECT_EQ(masterFlag(xCase.code, xCase.keys), nextFlag(nextFlag(flag)));
        } else {
            // A document posted in several steps stays at U after a failing line. The lines before
            // it are already committed, and the next run has to pick up from there.
            EXPECT_EQ(value(xCase.statusSql), u"U"_s);
        }
        // The write must work again before the scenario sends the document through another run.
        dropFaults();
    };
    // (A one-step document left confirmed has nothing to confirm.)
    const auto endsAs = [&](bool xConfirm, const Snapshot &xExpected, bool xHasWork = true) {
        const ConfirmOutcome out = confirm(xCase.code, xCase.keys, xConfirm, 0);
        if (xHasWork) {
            EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
        }
        EXPECT_EQ(value(xCase.statusSql), xConfirm ? u"Y"_s : u"N"_s);
        EXPECT_EQ(diff(xExpected, snapshot(xCase.tables), ignored), QStringList {});
    };
    // Every line failing: a run that commits no line puts the document back
    // as it was, status included, unless its master step wrote something.
    const auto everyLineFails = [&](const Snapshot &xFrom, bool xConfirm) {
        // The engine is created only to learn its detail table and status column. One-step
        // documents, and engines without these names, are skipped because the trigger cannot be
        // built for them or does not apply.
        const TxnEngineCreator create = TxnEngineCreatorOf(xCase.code);
        if (xCase.oneStep || !create)
            return;
        const std::unique_ptr<TbaseTxnDM> engine = create();
        if (engine->sDTable.isEmpty() || engine->sDFldConfirmStatus.isEmpty())
            return;
        restore(xCase.tables, xFrom);
        // IS NOT treats null as a value. With <> a status going from null to Y would compare as
        // null, and the trigger would let that line pass.
        failWrites(engine->sDTable, u"UPDATE"_s, u"NEW.%1 IS NOT OLD.%1"_s.arg(engine->sDFldConfirmStatus),
            u"every line fails"_s);
        const ConfirmOutcome out = confirm(xCase.code, xCase.keys, xConfirm, 0);
        dropFaults();
        if (out.verdict) {
            // Only a document without a line has none to fail.
            const QStringList columns = xCase.keys.size() == 1
                ? QStringList { engine->sDFldSlipCode.isEmpty() ? engine->sDFldSlipType
                                                                : engine->sDFldSlipCode }
                : QStringList { engine->sDFldSlipType, engine->sDFldSlipCode, engine->sDOtherField };
            QStringList terms;
            for (qsizetype i = 0; i < columns.size() && i < xCase.keys.size(); ++i)
                if (!columns[i].isEmpty())
                    terms << columns[i] + u"='"_s + QString(xCase.keys[i]).replace(u'\'', u"''"_s) + u'\'';
            EXPECT_EQ(
                value(u"SELECT COUNT(*) FROM "_s + engine->sDTable + u" WHERE "_s + terms.join(u" AND "_s)),
                u"0"_s)
                << "every line failing, the run answered true: " << out.errMsg.toStdString();
            return;
        }
        // The master's mark (status, posting date and user) apart from the rest.
        QStringList written = diff(xFrom, snapshot(xCase.tables), ignored), mark;
        // Picks out the lines of diff() that begin with the master table and a bracket, for
        // example "MOCTA[". Those about status, posting date or user move to mark, and the rest
        // stays in written.
        const QString master = engine->sMTable + u'[';
        written.removeIf([&](const QString &xLine) {
            if (!xLine.startsWith(master))
                return false;
            for (const QString &column :
                { engine->sMFldConfirmStatus, engine->sMFldTransDate, engine->sMFldTransUserID })
                if (!column.isEmpty() && xLine.contains(u"]."_s + column + u':')) {
                    mark << xLine;
                    return true;
                }
            return false;
        });
        // Status U is accepted only when something besides the mark was written. With any other
        // status the mark must be fully undone, so posting date and user may not differ either.
        if (value(xCase.statusSql) == u"U"_s)
            EXPECT_NE(written, QStringList {}) << "left in process by a run that wrote nothing";
        else
            EXPECT_EQ(mark, QStringList {});
    };
    {
        SCOPED_TRACE("every line of a confirm fails");
        everyLineFails(start, true);
    }
    {
        SCOPED_TRACE("every line of an un-confirm fails");
        everyLineFails(confirmed, false);
    }
    {
        SCOPED_TRACE("a confirm fails, then runs again");
        failAt(start, true);
        // The second run must end exactly where a single clean confirm ends, so the lines posted
        // before the failure may not be posted twice.
        endsAs(true, confirmed);
    }
    {
        SCOPED_TRACE("a confirm fails, then an un-confirm");
        failAt(start, true);
        // The start, but for what a clean confirm and un-confirm leave too (a
        // balance row they created).
        // (A document left as it was has nothing to take back.)
        const ConfirmOutcome out = confirm(xCase.code, xCase.keys, false, 0);
        if (!xCase.oneStep) {
            EXPECT_TRUE(out.verdict) << out.errMsg.toStdString();
        }
        EXPECT_EQ(value(xCase.statusSql), u"N"_s);
        // Differences that a clean round trip shows too are subtracted by their text. What is left
        // in the second list comes from the failed run alone.
        const QStringList roundTrip = diff(start, unconfirmed, ignored);
        QStringList left = diff(start, snapshot(xCase.tables), ignored);
        left.removeIf([&](const QString &xLine) { return roundTrip.contains(xLine); });
        EXPECT_EQ(left, QStringList {});
    }
    {
        SCOPED_TRACE("an un-confirm fails, then a confirm");
        failAt(confirmed, false);
        // The lines the failed un-confirm had already taken back must be posted again, so that the
        // document ends as after a clean confirm.
        endsAs(true, confirmed, !xCase.oneStep);
    }
    {
        SCOPED_TRACE("an un-confirm fails, then runs again");
        failAt(confirmed, false);
        endsAs(false, unconfirmed);
    }
    // Leaves the tables as they were found, which lets one test run the scenario for a second
    // document.
    restore(xCase.tables, start);
}

// Checks that a confirm writes its bill once, whatever interrupts it: a failing final status, a
// killed process or a second process confirming at the same time. In each case the bill rows and
// the tables must equal those of one clean confirm.
void PostingKit::expectBilledOnce(const BilledDocument &xCase)
{
    const QStringList ignored = xCase.ignored + xCase.serials
        + QStringList { u"FLAG"_s, u"COMPANY"_s, u"MODIFIER"_s, u"MODI_DATE"_s, u"CREATOR"_s,
              u"CREATE_DATE"_s };
    const auto snapshot
        = [&] { return rowsAsSets(PostingKit::snapshot(xCase.tables), xCase.serials, ignored); };
    const QString statusSql = u"SELECT "_s + xCase.status + u" FROM "_s + xCase.master;
    // The plain snapshot is the one to restore from. Comparisons use the local snapshot(), which
    // leaves serials out of the row keys.
    const Snapshot start = PostingKit::snapshot(xCase.tables);
    const ConfirmOutcome clean = confirm(xCase.code, xCase.keys, true, 0);
    ASSERT_TRUE(clean.verdict) << clean.errMsg.toStdString();
    const QStringList bill = rowList(xCase.billSql);
    ASSERT_FALSE(bill.isEmpty()) << "a clean confirm writes no bill";
    const Snapshot confirmed = snapshot();
    const auto endsAsClean = [&] {
        EXPECT_EQ(value(statusSql), u"Y"_s);
        EXPECT_EQ(rowList(xCase.billSql), bill);
        EXPECT_EQ(diff(confirmed, snapshot(), ignored), QStringList {});
    };
    const auto confirmAgain = [&] {
        const ConfirmOutcome again = confirm(xCase.code, xCase.keys, true, 0);
        EXPECT_TRUE(again.verdict) << again.errMsg.toStdString();
        endsAsClean();
    };
    const QString folder = childFolder();
    const auto startChildIn = [&](const QByteArray &xMode) {
        // Files left from an earlier child would be taken for signals of the new one.
        for (const QString &file : { u"ready"_s, u"go"_s, u"done"_s, u"stopped"_s })
            QFile::remove(folder + file);
        QFile mode(folder + u"mode"_s);
        EXPECT_TRUE(mode.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mode.write(xMode);
        // The mode must be on disk in full before the child starts and reads it.
        mode.close();
        std::unique_ptr<QProcess> child = startChild(xCase.child);
        EXPECT_TRUE(child->waitForStarted());
        // Returns once the child has reported that it is ready, so the time it takes to start does
        // not count in the race below.
        EXPECT_TRUE(waitForFile(folder + u"ready"_s, 60000));
        return child;
    };
    {
        SCOPED_TRACE("the final status fails, then a confirm");
        restore(xCase.tables, start);
        // Stops just the write that sets the status to Y. The step to U still passes, so the
        // document stays in process, and no bill may exist yet: bill and final status have to be
        // committed together.
        failWrites(xCase.master, u"UPDATE"_s, u"NEW."_s + xCase.status + u"='Y'"_s);
        const ConfirmOutcome failed = confirm(xCase.code, xCase.keys, true, 0);
        EXPECT_FALSE(failed.verdict);
        EXPECT_EQ(value(statusSql), u"U"_s);
        EXPECT_EQ(rowList(xCase.billSql), QStringList {});
        dropFaults();
        confirmAgain();
    }
    {
        SCOPED_TRACE("a confirm killed inside its status transaction, then a confirm");
        restore(xCase.tables, start);
        const std::unique_ptr<QProcess> child = startChildIn("kill");
        // The child reports that it has stopped at its waiting point before it is killed. SQLite
        // discards what was not committed, so the document must be at U without a bill.
        ASSERT_TRUE(waitForFile(folder + u"stopped"_s, 60000));
        child->kill();
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(value(statusSql), u"U"_s);
        EXPECT_EQ(rowList(xCase.billSql), QStringList {});
        confirmAgain();
    }
    // How the two processes interleave differs from run to run, hence several tries.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(QStringLiteral("two processes confirm at once, try %1").arg(i).toStdString());
        restore(xCase.tables, start);
        const std::unique_ptr<QProcess> child = startChildIn("twice");
        touchFile(folder + u"go"_s);
        // The outcome of this call is not judged, because either process may win.
        confirm(xCase.code, xCase.keys, true, 0);
        ASSERT_TRUE(waitForFile(folder + u"done"_s, 60000));
        ASSERT_TRUE(child->waitForFinished(60000));
        EXPECT_EQ(child->exitCode(), 0);
        // Two endings are accepted: still in process without a bill, which one more confirm
        // completes, or finished with exactly the clean bill.
        if (value(statusSql) == u"U"_s) {
            EXPECT_EQ(rowList(xCase.billSql), QStringList {});
            confirmAgain();
        } else {
            endsAsClean();
        }
    }
    restore(xCase.tables, start);
}

// Returns what a confirm followed by an un-confirm leaves changed; an empty list means the tables
// came back. xConfirmed may be empty and otherwise runs between the two.
QStringList PostingKit::roundTrip(const QString &xCode, const QStringList &xKeys, const QStringList &xTables,
    const QStringList &xIgnored, const std::function<void()> &xConfirmed)
{
    const Snapshot before = snapshot(xTables);
    const ConfirmOutcome done = confirm(xCode, xKeys, true, masterFlag(xCode, xKeys));
    EXPECT_TRUE(done.verdict) << done.errMsg.toStdString();
    if (xConfirmed)
        xConfirmed();
    // FLAG is read again, because the confirm has written the master since the first reading.
    const ConfirmOutcome undone = confirm(xCode, xKeys, false, masterFlag(xCode, xKeys));
    EXPECT_TRUE(undone.verdict) << undone.errMsg.toStdString();
    return diff(before, snapshot(xTables),
        xIgnored + QStringList { u"FLAG"_s, u"COMPANY"_s, u"MODIFIER"_s, u"MODI_DATE"_s });
}

// Works on a connection of its own, past the data module. SQLite would answer busy while dm holds
// an open write transaction, so faults are set and dropped outside of one.
void PostingKit::rawSql(const QString &xSql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s).toUtf8().constData(), &db),
        SQLITE_OK);
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, xSql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // error stays null when the statement succeeds, and sqlite3_free() accepts that.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Makes matching writes fail until dropFaults(). ABORT undoes the one statement and reports
// xMessage but leaves the surrounding transaction open, so what happens next is up to the posting.
// xWhen is SQL over NEW and, for an update or delete, OLD.
void PostingKit::failWrites(
    const QString &xTable, const QString &xOp, const QString &xWhen, const QString &xMessage)
{
    // The four texts are put in by a single arg() call, so a percent mark inside the condition is
    // not taken for a place to fill. The message stands between single quotes and must not contain
    // one.
    rawSql(u"CREATE TRIGGER KIT_FAULT%1 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT,'%5'); END"_s
               .arg(++triggers)
               .arg(xOp, xTable, xWhen, xMessage));
}

namespace {

// The installation a child process of a kit test works on.
const char *const kPostingRootVar = "QN_POSTING_ROOT";

} // namespace

// Starts this same test program again for the single test xTest, disabled or not. The environment
// variable tells it which installation to open. With xAs the given program and its arguments come
// first and run the test program. The caller has to wait for the child.
std::unique_ptr<QProcess> PostingKit::startChild(
    const QString &xTest, const std::pair<QString, QStringList> &xAs)
{
    auto child = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kPostingRootVar), root.path());
    if (!xAs.first.isEmpty())
        env.insert(u"HOME"_s, root.path()); // the account's own is not there
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::ForwardedChannels);
    const QStringList arguments { QCoreApplication::applicationFilePath(), u"--gtest_filter="_s + xTest,
        u"--gtest_also_run_disabled_tests"_s };
    if (xAs.first.isEmpty())
        child->start(arguments.first(), arguments.mid(1));
    else
        child->start(xAs.first, xAs.second + arguments);
    return child;
}

// Repeats in the child what PostingKit::SetUp() does around its data module, with the same user,
// clock and company. It creates no tables: it opens the installation of the parent and reads the
// CMSMA row found there.
PostingChild::PostingChild()
    : folder(qEnvironmentVariable(kPostingRootVar) + u'/'),
      m_clock(QDateTime(QDate(2024, 3, 5), QTime(9, 30))), m_module(qEnvironmentVariable(kPostingRootVar))
{
    dmMIS = &m_module.dm;
    m_module.dm.FUserID = u"U1"_s;
    m_module.dm.Counter = std::make_unique<TdmCounter>();
    m_module.dm.Counter->ConnectDataBase(u"DEMO"_s);
    m_module.dm.Counter->Connected(u"U1"_s, u"DEMO"_s);
    m_module.dm.TdmBase::GetCMSMA();
    Glb->ErrMsg.clear();
}

PostingChild::~PostingChild()
{
    // The body runs before the members are destroyed, so the counter and the global pointer are
    // let go while the module still exists.
    m_module.dm.Counter.reset();
    dmMIS = nullptr;
    FreeModiCounter();
}

// Does the same as PostingKit::call() without collecting message boxes, so boxes in the outcome
// stays empty.
ConfirmOutcome PostingChild::call(const QVariantList &xOption)
{
    ConfirmOutcome outcome;
    const QString errBefore = Glb->ErrMsg;
    outcome.verdict = ConfirmByTxnCode(
        QVariant(xOption), nullptr, outcome.errMsg, outcome.resultDesc, nullptr, &m_module.dm);
    outcome.errLines = Glb->ErrMsg.mid(errBefore.size());
    return outcome;
}

void PostingKit::dropFaults()
{
    // The count is not reset, so trigger names are never used twice. IF EXISTS lets this run again
    // after the triggers have gone.
    for (int i = 1; i <= triggers; ++i)
        rawSql(u"DROP TRIGGER IF EXISTS KIT_FAULT"_s + QString::number(i));
}

// RAISE(IGNORE) skips the row without an error: the UPDATE succeeds but reports no affected row.
// This tests code that must notice a write that found nothing. The trigger shares the numbering of
// failWrites(), so dropFaults() removes it too.
void PostingKit::affectNoRows(const QString &xTable, const QString &xWhen)
{
    rawSql(u"CREATE TRIGGER KIT_FAULT%1 BEFORE UPDATE ON %2 WHEN %3 BEGIN SELECT RAISE(IGNORE); END"_s
               .arg(++triggers)
               .arg(xTable, xWhen));
}

void PostingKit::numberingAnswersError(
    const QString &xType, const QString &xTable, const QString &xTypeColumn, const QString &xCodeColumn)
{
    // With MQ006 at 4 a code has four characters, and the ZZZZ inserted next fills them with
    // letters that cannot be counted on from.
    setNumberingRule(xType, 3);
    dm->ADOConnection1.execute(
        u"INSERT INTO "_s + xTable + u" ("_s + xTypeColumn + u',' + xCodeColumn + u") VALUES (?,'ZZZZ')"_s,
        { bound(xType) });
}

void PostingKit::numberingAnswersEmpty(const QString &xType)
{
    // An invalid QVariant is bound as null, so the type exists in CMSMQ but has no rule.
    setNumberingRule(xType, QVariant());
}

void PostingKit::setNumberingRule(const QString &xType, const QVariant &xRule)
{
    // The row is inserted only when missing and then updated, so the other columns of an existing
    // document type are kept.
    if (dm->ADOConnection1.select(u"SELECT MQ001 FROM CMSMQ WHERE MQ001=?"_s, { bound(xType) })
            .rows.isEmpty())
        dm->ADOConnection1.execute(u"INSERT INTO CMSMQ (MQ001) VALUES (?)"_s, { bound(xType) });
    dm->ADOConnection1.execute(
        u"UPDATE CMSMQ SET MQ004=?, MQ006=4 WHERE MQ001=?"_s, { bound(xRule), bound(xType) });
}

// Changes FLAG as another writer would, so that a run still holding the earlier value meets a
// changed row. xWhere goes into the statement as written and must not be empty.
void PostingKit::bumpFlag(const QString &xTable, const QString &xWhere)
{
    dm->ADOConnection1.execute(u"UPDATE "_s + xTable + u" SET FLAG=FLAG+1 WHERE "_s + xWhere);
}

} // namespace qntest
