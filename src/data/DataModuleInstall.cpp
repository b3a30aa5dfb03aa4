// Installation of tables and functions, schema queries.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

bool TdmBase::InitSYSDB()
{
    plat::notBuiltYet(u"TdmBase::InitSYSDB"_s);
}

bool TdmBase::InitDB()
{
    plat::notBuiltYet(u"TdmBase::InitDB"_s);
}

bool TdmBase::isCheckAndCreateTable(TADOQuery *, const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::isCheckAndCreateTable"_s);
}

void TdmBase::Insert_Init(TDataSet *)
{
    plat::notBuiltYet(u"TdmBase::Insert_Init"_s);
}

bool TdmBase::isTableExist(const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::isTableExist"_s);
}

bool TdmBase::InstallSQLFunction()
{
    plat::notBuiltYet(u"TdmBase::InstallSQLFunction"_s);
}

bool TdmBase::DoDropTable(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoDropTable"_s);
}

bool TdmBase::TruncateTable(const QString &)
{
    plat::notBuiltYet(u"TdmBase::TruncateTable"_s);
}

bool TdmBase::GetAllDatabaseName(QStringList &)
{
    plat::notBuiltYet(u"TdmBase::GetAllDatabaseName"_s);
}

bool TdmBase::GetAllTableName(const QString &, QStringList &)
{
    plat::notBuiltYet(u"TdmBase::GetAllTableName"_s);
}

QString TdmBase::GetPrimaryKeyFields(const QString &)
{
    plat::notBuiltYet(u"TdmBase::GetPrimaryKeyFields"_s);
}

QString TdmBase::GetFieldSchema(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::GetFieldSchema"_s);
}
