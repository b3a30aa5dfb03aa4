#include "posting/kit/PostingKit.h"

#include "core/Global.h"
#include "platform/db/SqliteSession.h"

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

// ----- TestEngine

TestEngine::TestEngine(const QString &xTxnCode, const TableMap &xMap, EngineHooks xHooks)
    : hooks(std::move(xHooks))
{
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

void TestEngine::prepareDetailSQL()
{
    QString where
        = sDFldSlipType + u"=:"_s + sDFldSlipType + u" and "_s + sDFldSlipCode + u"=:"_s + sDFldSlipCode;
    if (!sDOtherField.isEmpty())
        where += u" and "_s + sDOtherField + u"=:"_s + sDOtherField;
    QrySourceD.setSQL(u"select * from $$"_s + sDTable + u"\r\n where "_s + where + u" and "_s
        + sDFldConfirmStatus + u"=:DSTATUS\r\n order by "_s + sDFldSlipSeq
        + (FAction == u"B"_s ? u" desc"_s : QString()));
    QrySourceD.paramByName(u"DSTATUS"_s).setAsString(TargetConfirmStatus);
}

void TestEngine::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    if (hooks.checkPay)
        hooks.checkPay(*this);
}

void TestEngine::BeforeStartTransaction()
{
    if (hooks.beforeLine && !hooks.beforeLine(*this))
        FDoContinue = false;
}

bool TestEngine::AfterCommit(const QString &xStep)
{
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
    const QString code = m_code;
    m_previous = SetTxnEngineCreator(code, [code, xMap, xHooks]() -> std::unique_ptr<TbaseTxnDM> {
        return std::make_unique<TestEngine>(code, xMap, xHooks);
    });
}

ScopedTestEngine::~ScopedTestEngine()
{
    SetTxnEngineCreator(m_code, m_previous);
}

// ----- PostingKit

QStringList PostingKit::systemTables() const
{
    return DataModuleFixture::systemTables();
}

QStringList PostingKit::companyTables() const
{
    return DataModuleFixture::companyTables() + erpTables();
}

void PostingKit::SetUp()
{
    clock = std::make_unique<plat::ScopedFixedClock>(QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
    DataModuleFixture::SetUp();
    runScript(dm->SysConnection, u"schema/system/MSGCHT.SQL"_s);
    dmMIS = dm.get(); // the posting run reads the company database and counters there
    Glb->ErrMsg.clear();
    Glb->ComputerName = u"PC-POSTING"_s; // SYSMSG keeps 15 characters
}

void PostingKit::TearDown()
{
    dmMIS = nullptr;
    DataModuleFixture::TearDown();
    clock.reset();
}

void PostingKit::setCMSMA(const QMap<QString, QString> &xValues)
{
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
}

void PostingKit::addMessage(const QString &xType, const QString &xId, const QString &xMsg)
{
    dm->SysConnection.execute(
        u"INSERT INTO MSGCHT (TYPE,ID,MSG) VALUES (?,?,?)"_s, { bound(xType), bound(xId), bound(xMsg) });
}

void PostingKit::rows(const QString &xTable, const QString &xColumns, const QList<QVariantList> &xValues)
{
    const QStringList columns = xColumns.split(u',');
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << u"?"_s;
    const QString sql
        = u"INSERT INTO "_s + xTable + u" ("_s + xColumns + u") VALUES ("_s + marks.join(u',') + u')';
    for (const QVariantList &row : xValues) {
        QList<plat::db::BoundValue> bound;
        for (const QVariant &v : row)
            bound << qntest::bound(v);
        dm->ADOConnection1.execute(sql, bound);
    }
}

QString PostingKit::value(const QString &xSql)
{
    const plat::db::Rows found = dm->ADOConnection1.select(xSql);
    if (found.rows.isEmpty() || found.rows.first().isEmpty())
        return QString();
    const QVariant v = found.rows.first().first();
    return v.isNull() ? QString() : v.toString();
}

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

ConfirmOutcome PostingKit::call(const QVariantList &xOption, TDataSet *xQryMaster)
{
    ConfirmOutcome outcome;
    const QString errBefore = Glb->ErrMsg;
    const qsizetype boxesBefore = messages->recorded().size();
    outcome.verdict
        = ConfirmByTxnCode(QVariant(xOption), nullptr, outcome.errMsg, outcome.resultDesc, xQryMaster);
    outcome.errLines = Glb->ErrMsg.mid(errBefore.size());
    const QList<plat::RecordedMessage> &recorded = messages->recorded();
    for (qsizetype i = boxesBefore; i < recorded.size(); ++i)
        outcome.boxes << recorded.at(i).request.text;
    return outcome;
}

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
            for (const QString &k : key)
                keyValues << columns.value(k.toUpper()).trimmed();
            result[table][keyValues.join(u'|')] = columns;
        }
    }
    return result;
}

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
            for (auto it = a.cbegin(); it != a.cend(); ++it) {
                if (xIgnored.contains(it.key()) || xIgnored.contains(table + u'.' + it.key()))
                    continue;
                if (b.value(it.key()) != it.value())
                    out << table + u'[' + key + u"]."_s + it.key() + u": "_s + it.value() + u" -> "_s
                            + b.value(it.key());
            }
        }
    }
    return out;
}

QStringList PostingKit::roundTrip(
    const QString &xCode, const QStringList &xKeys, const QStringList &xTables, const QStringList &xIgnored)
{
    const Snapshot before = snapshot(xTables);
    const ConfirmOutcome done = confirm(xCode, xKeys, true, 0);
    EXPECT_TRUE(done.verdict) << done.errMsg.toStdString();
    const ConfirmOutcome undone = confirm(xCode, xKeys, false, 0);
    EXPECT_TRUE(undone.verdict) << undone.errMsg.toStdString();
    return diff(before, snapshot(xTables),
        xIgnored + QStringList { u"FLAG"_s, u"COMPANY"_s, u"MODIFIER"_s, u"MODI_DATE"_s });
}

void PostingKit::rawSql(const QString &xSql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s).toUtf8().constData(), &db),
        SQLITE_OK);
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, xSql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

void PostingKit::failWrites(
    const QString &xTable, const QString &xOp, const QString &xWhen, const QString &xMessage)
{
    rawSql(u"CREATE TRIGGER KIT_FAULT%1 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT,'%5'); END"_s
               .arg(++triggers)
               .arg(xOp, xTable, xWhen, xMessage));
}

void PostingKit::affectNoRows(const QString &xTable, const QString &xWhen)
{
    rawSql(u"CREATE TRIGGER KIT_FAULT%1 BEFORE UPDATE ON %2 WHEN %3 BEGIN SELECT RAISE(IGNORE); END"_s
               .arg(++triggers)
               .arg(xTable, xWhen));
}

void PostingKit::bumpFlag(const QString &xTable, const QString &xWhere)
{
    dm->ADOConnection1.execute(u"UPDATE "_s + xTable + u" SET FLAG=FLAG+1 WHERE "_s + xWhere);
}

} // namespace qntest
