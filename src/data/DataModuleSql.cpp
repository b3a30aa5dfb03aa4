// SQL services, dates and times.
#include "data/dmBase.h"

#include "core/NowTexts.h"
#include "core/SqlRunner.h"
#include "platform/Errors.h"

using namespace Qt::StringLiterals;

bool TdmBase::PrepareSQL(TADOQuery *xQuery, const QString &xSQL, bool xIsReBuildSQL)
{
    return PrepareQuerySQL(xQuery, xSQL, xIsReBuildSQL, CompanyID, FUserID, GetNowDate(), Glb->UserGroup,
        DBName, Glb->SYSDBName, Glb->SQLType);
}

bool TdmBase::PrepareSQL(TztClientDataSet *, const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::PrepareSQL"_s);
}

bool TdmBase::RunSQL(TADOQuery *xQuery, const QVariant &xTerms, int xStart, bool xShowMessage)
{
    return ::RunSQL(xQuery, xTerms, xStart, xShowMessage, DBName, Glb->SYSDBName, Glb->SQLType,
        Glb->IsUnicode, Glb->runSqlError);
}

bool TdmBase::RunSQL(TztClientDataSet *, const QVariant &, int, bool)
{
    plat::notBuiltYet(u"TdmBase::RunSQL"_s);
}

QString TdmBase::GetNowDate()
{
    return NowYMD();
}

bool TdmBase::PrepareCdsSQL(TztClientDataSet *, const QString &, bool, const QString &, const QString &,
    const QString &, const QString &, const QString &, const QString &, TDBServerType)
{
    plat::notBuiltYet(u"TdmBase::PrepareCdsSQL"_s);
}

bool TdmBase::RunCdsSQL(TztClientDataSet *, const QVariant &, int, bool)
{
    plat::notBuiltYet(u"TdmBase::RunCdsSQL"_s);
}

bool TdmBase::JustDoSQL(TADOQuery *, const QString &, const QVariant &, int, bool, bool)
{
    plat::notBuiltYet(u"TdmBase::JustDoSQL"_s);
}

bool TdmBase::JustDoSQL(TztClientDataSet *, const QString &, const QVariant &, int, bool, bool)
{
    plat::notBuiltYet(u"TdmBase::JustDoSQL"_s);
}

QString TdmBase::ReBuildSQL(const QString &)
{
    plat::notBuiltYet(u"TdmBase::ReBuildSQL"_s);
}

void TdmBase::TransSqlCommand(const QString &)
{
    plat::notBuiltYet(u"TdmBase::TransSqlCommand"_s);
}

bool TdmBase::TransactionSQL(const QVariant &, QString &)
{
    plat::notBuiltYet(u"TdmBase::TransactionSQL"_s);
}

bool TdmBase::DoBatchSQL(TADOQuery *, const QStringList &, bool)
{
    plat::notBuiltYet(u"TdmBase::DoBatchSQL"_s);
}

void TdmBase::TransSYSDB(QStringList &)
{
    plat::notBuiltYet(u"TdmBase::TransSYSDB"_s);
}

bool TdmBase::DoGetSQLState(const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoGetSQLState"_s);
}

QString TdmBase::NowDate10()
{
    plat::notBuiltYet(u"TdmBase::NowDate10"_s);
}

QString TdmBase::Yesterday()
{
    plat::notBuiltYet(u"TdmBase::Yesterday"_s);
}

QString TdmBase::GetNowTime()
{
    plat::notBuiltYet(u"TdmBase::GetNowTime"_s);
}

QString TdmBase::GetNowTime5()
{
    plat::notBuiltYet(u"TdmBase::GetNowTime5"_s);
}

QString TdmBase::GetNowTime8()
{
    plat::notBuiltYet(u"TdmBase::GetNowTime8"_s);
}

bool TdmBase::GetSQLDateTime2(int &, int &, int &, int &, int &, int &)
{
    plat::notBuiltYet(u"TdmBase::GetSQLDateTime2"_s);
}

double TdmBase::getApDBSERVERDateTime(bool &)
{
    plat::notBuiltYet(u"TdmBase::getApDBSERVERDateTime"_s);
}

bool TdmBase::SetTimeFromDBSERVER()
{
    plat::notBuiltYet(u"TdmBase::SetTimeFromDBSERVER"_s);
}

bool TdmBase::GetTimeServer(const QString &, double &, int &, int &, int &, int &, int &, int &, int &)
{
    plat::notBuiltYet(u"TdmBase::GetTimeServer"_s);
}
