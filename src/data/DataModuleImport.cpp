// Data import and export.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

bool TdmBase::DoImportTable(
    TADOConnection *, TDataSet *, TDataSet *, const QString &, const QString &, QStringList &, bool, bool)
{
    plat::notBuiltYet(u"TdmBase::DoImportTable"_s);
}

bool TdmBase::DoImportTableInsert(
    TADOConnection *, TDataSet *, TDataSet *, const QString &, const QString &, QStringList &, bool, bool)
{
    plat::notBuiltYet(u"TdmBase::DoImportTableInsert"_s);
}

bool TdmBase::DoADOImportGP(const QString &, TDataSet *, TDataSet *, TADOQuery *, QStringList &)
{
    plat::notBuiltYet(u"TdmBase::DoADOImportGP"_s);
}

bool TdmBase::DoDataSet2Flex(TDataSet *, TFlexCelImport *, const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::DoDataSet2Flex"_s);
}

bool TdmBase::query2Excel(const QString &, const QString &, const QVariant &, const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::query2Excel"_s);
}

bool TdmBase::Flexcel_OpenCSV(
    TFlexCelImport *, const QString &, QChar, const QList<TColumnImportType> &, const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::Flexcel_OpenCSV"_s);
}

void TdmBase::DoExcelReport(const QString &, const QString &, QObject *, bool, bool, bool)
{
    plat::notBuiltYet(u"TdmBase::DoExcelReport"_s);
}

bool TdmBase::Query2JSON(const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::Query2JSON"_s);
}
