// The posting test kit: a temporary embedded installation for posting tests
// (library qn_posting_kit; see docs/posting-test-kit.md).
//
//  - PostingKit, a gtest fixture: SYS with MSGCHT and SYSMSG, DEMO with CMSMA and
//    the ERP tables erpTables() names (from sql/erp/), dmMIS on DEMO, a fixed
//    clock (2024-03-05 09:30), headless messages.
//  - rows(): documents as compact rows; setCMSMA(), addMessage(): a case's common
//    parameters and MSGCHT rows.
//  - confirm(): one factory call with the option array in the code's layout;
//    answers the verdict, xErrMsg, xResultDesc, the Glb.ErrMsg text added and the
//    boxes shown.
//  - snapshot()/diff()/roundTrip(): named tables by primary key; after DO then
//    UNDO only the columns a case names may differ.
//  - failWrites(), affectNoRows(), bumpFlag(): faults through triggers and a FLAG
//    changed behind the caller.
//  - TestEngine / ScopedTestEngine: an engine declared from a table map and hook
//    functions, registered under a code of the factory for the scope.
#pragma once
#include "data/DataModuleFixture.h"

#include "platform/Clock.h"
#include "posting/framework/ConfirmD.h"
#include "posting/framework/ConfirmM.h"

#include <QMap>
#include <functional>
#include <memory>

namespace qntest {

// The day of the kit's clock.
inline const QString kToday = u"20240305"_s;

struct ConfirmOutcome {
    bool verdict = false;
    QString errMsg;
    QVariant resultDesc;
    QString errLines; // what the run added to Glb.ErrMsg
    QStringList boxes; // message boxes shown during the call
};

struct TableMap {
    QString master, type, code, status, transDate, slipDate, transUser, other;
    QString detail, dType, dCode, dSeq, dStatus, dTransDate, dTransUser, dOther;
};

struct EngineHooks {
    std::function<void(TbaseTxnDM &)> checkPay; // after the base pre-check
    std::function<bool(TbaseTxnDM &)> beforeLine; // false refuses the line
    std::function<bool(TbaseTxnDM &, const QString &)> afterCommit;
    std::function<bool(TbaseTxnDM &)> updateOtherTables, updateOtherTables2;
    std::function<bool(TbaseTxnDM &, bool)> afterDetailDone;
    std::function<void(TbaseTxnDM &)> afterMasterDone;
};

// Selects the lines of one master in line order (descending when un-confirming).
class TestEngine : public TbaseTxnDM {
public:
    TestEngine(const QString &xTxnCode, const TableMap &xMap, EngineHooks xHooks);
    void prepareDetailSQL() override;
    void CheckPayStatus() override;
    void BeforeStartTransaction() override;
    bool AfterCommit(const QString &xStep) override;
    bool updateOtherTables() override;
    bool updateOtherTables2() override;
    bool AfterDetailDone(bool xAllDone) override;
    void AfterMasterDone() override;
    EngineHooks hooks;
};

// The code answers with a TestEngine while the object lives.
class ScopedTestEngine {
public:
    ScopedTestEngine(const QString &xCode, const TableMap &xMap, EngineHooks xHooks = {});
    ~ScopedTestEngine();

private:
    QString m_code;
    TxnEngineCreator m_previous;
};

class PostingKit : public DataModuleFixture {
protected:
    // ERP tables created from sql/erp/<name>.SQL in DEMO.
    virtual QStringList erpTables() const { return {}; }
    QStringList systemTables() const override;
    QStringList companyTables() const override;
    void SetUp() override;
    void TearDown() override;

    // The CMSMA row: column name to value (MA001 defaults to "1").
    void setCMSMA(const QMap<QString, QString> &xValues);
    void addMessage(const QString &xType, const QString &xId, const QString &xMsg);
    // Rows of one table: columns "A,B,C" and one value list per row.
    void rows(const QString &xTable, const QString &xColumns, const QList<QVariantList> &xValues);
    // One value of a query on DEMO as text ("" when no row).
    QString value(const QString &xSql);

    // The option array of a single-mode call in the code's key layout.
    static QVariantList option(const QString &xCode, const QStringList &xKeys, bool xDo, int xFlag,
        const QString &xDate, const QString &xKeepLog = u"N"_s);
    ConfirmOutcome confirm(const QString &xCode, const QStringList &xKeys, bool xDo, int xFlag,
        const QString &xDate = u"20240305"_s, TDataSet *xQryMaster = nullptr);
    ConfirmOutcome call(const QVariantList &xOption, TDataSet *xQryMaster = nullptr);

    using Snapshot = QMap<QString, QMap<QString, QMap<QString, QString>>>; // table, key, column
    Snapshot snapshot(const QStringList &xTables);
    // "TABLE[key].COLUMN: before -> after" for every difference outside xIgnored
    // (columns, or "TABLE.COLUMN").
    static QStringList diff(
        const Snapshot &xBefore, const Snapshot &xAfter, const QStringList &xIgnored = {});
    // DO then UNDO; the differences left outside xIgnored (FLAG and the audit
    // columns are always ignored). Both calls must answer true.
    QStringList roundTrip(const QString &xCode, const QStringList &xKeys, const QStringList &xTables,
        const QStringList &xIgnored = {});

    // Faults: a write of xOp ("INSERT", "UPDATE", "DELETE") on xTable matching
    // xWhen (SQL over NEW/OLD) aborts with xMessage, or affects no row.
    void failWrites(const QString &xTable, const QString &xOp, const QString &xWhen,
        const QString &xMessage = u"locked"_s);
    void affectNoRows(const QString &xTable, const QString &xWhen);
    // Raises FLAG of the rows xWhere selects, as another writer would.
    void bumpFlag(const QString &xTable, const QString &xWhere);
    void rawSql(const QString &xSql);

    std::unique_ptr<plat::ScopedFixedClock> clock;
    int triggers = 0;
};

} // namespace qntest
