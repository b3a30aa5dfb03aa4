// A batch job over a small source table (JOBSRC) that copies each row's ID
// into JOBDONE, and the data module fixture it runs on.
#pragma once
#include "data/DataModuleFixture.h"

#include "core/CallWork.h"
#include "data/OwnQuery.h"
#include "jobs/BatchJob.h"
#include "platform/Errors.h"

namespace qntest {

// The row failOn fails after its insert, so its insert must be rolled back;
// the row stopAt asks the run to stop; the row skip is left by BeforeOneBatch.
class JOBT01Job : public BatchJob {
public:
    explicit JOBT01Job(TdmBase *xDm) : BatchJob(xDm)
    {
        PRID = u"JOBT01"_s;
        Caption = u"測試批次(JOBT01)"_s;
        IsReBuildSQL = false;
        DeclareCondition(u"sp01"_s, u"代號"_s, ConditionKind::Range);
    }
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }
    void MakeMainSQL() override
    {
        BatchJob::MakeMainSQL();
        calls << u"MakeMainSQL"_s;
        if (freeRoute) {
            FHaveMainSQL = false;
            return;
        }
        if (noSql)
            return;
        const auto [from, to] = OptionRange(u"sp01"_s);
        qryMain.setSQL(u"SELECT ID FROM $$JOBSRC WHERE ID>=:A AND ID<=:B ORDER BY ID"_s);
        qryMain.paramByName(u"A"_s).setAsString(from.isEmpty() ? u" "_s : from);
        qryMain.paramByName(u"B"_s).setAsString(to.isEmpty() ? u"ZZZ"_s : to);
    }
    void OnBatchEnter() override
    {
        BatchJob::OnBatchEnter();
        calls << u"OnBatchEnter"_s;
    }
    void OnBatchExit() override { calls << u"OnBatchExit"_s; }
    bool BeforeOneBatch() override
    {
        calls << u"Before "_s + id();
        return BatchJob::BeforeOneBatch() && id() != skip;
    }
    void DoOneBatch() override
    {
        calls << u"Do "_s + id();
        JustDoSQL(&qryTemp, u"INSERT INTO JOBDONE (ID) VALUES (:ID)"_s, QVariantList { id() }, 0, true);
        if (id() == failOn)
            throw plat::Error(u"boom "_s + id() + failText);
        if (id() == stopAt)
            RequestStop();
        if (onRow)
            onRow(id());
    }
    void AfterOneBatch() override { calls << u"After "_s + id(); }
    void FreeBatch() override
    {
        calls << u"FreeBatch"_s;
        JustDoSQL(&qryTemp, u"INSERT INTO JOBDONE (ID) VALUES (:ID)"_s, QVariantList { freeId }, 0, true);
        if (throwInFree)
            throw plat::Error(u"free failed"_s);
        if (onFree)
            onFree();
    }
    QString id() const { return qryMain.fieldByName(u"ID"_s).asString(); }

    QStringList calls;
    QString failOn, skip, stopAt;
    QString failText; // added to the failing row's error
    std::function<void(const QString &)> onRow; // after each row's work
    std::function<void()> onFree; // after the free route's work
    QString freeId = QStringLiteral("FREE"); // the row the free route writes
    bool freeRoute = false, noSql = false, throwInFree = false;
};

class JobFixture : public DataModuleFixture {
protected:
    QStringList systemTables() const override
    {
        return DataModuleFixture::systemTables() + QStringList { u"ADMMB"_s, u"SYSKA"_s };
    }
    QStringList companyTables() const override
    {
        // TAXMCRUN: the period jobs' marks of half-made months.
        return DataModuleFixture::companyTables() + QStringList { u"ADMMG"_s, u"TAXMCRUN"_s };
    }
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        glb.glb.IniFile = root.path() + u"/install/BIN/VAZEDADAZOV2.INI"_s;
        dm->FUserID = u"U1"_s;
        dm->ADOConnection1.execute(u"CREATE TABLE JOBSRC (ID varchar(10) NOT NULL PRIMARY KEY)"_s);
        dm->ADOConnection1.execute(u"CREATE TABLE JOBDONE (ID varchar(10) NOT NULL PRIMARY KEY)"_s);
        for (const QString &id : { u"A"_s, u"B"_s, u"C"_s })
            dm->ADOConnection1.execute(u"INSERT INTO JOBSRC (ID) VALUES ('"_s + id + u"')"_s);
        ClearCallWork(CallWork);
        CallWork->isCallOtherWork = false;
    }
    // The values of one column of a statement's rows.
    QStringList column(const QString &sql)
    {
        QStringList values;
        OwnQuery query = OwnQuery::company(*dm, u"Query1"_s);
        EXPECT_TRUE(dm->JustDoSQL(&query, sql, QVariantList {}, 0, false, false)) << sql.toStdString();
        for (query.first(); !query.eof(); query.next())
            values << query.field(0)->asString();
        return values;
    }
    // The job prepared on the fixture's data module, with the options.
    std::unique_ptr<JOBT01Job> job(const QString &options = QString())
    {
        auto j = std::make_unique<JOBT01Job>(dm.get());
        j->Options = JobOptions::parse(options);
        EXPECT_TRUE(j->Prepare()) << texts().join(u'|').toStdString();
        return j;
    }
};

} // namespace qntest
