// Field labels, display handlers and audit columns.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

QString TdmBase::GetDisplayName(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::GetDisplayName"_s);
}

void TdmBase::GetDisplayField(TDataSet *, const QString &)
{
    plat::notBuiltYet(u"TdmBase::GetDisplayField"_s);
}

void TdmBase::SetLabelWidth(TDataSet *)
{
    plat::notBuiltYet(u"TdmBase::SetLabelWidth"_s);
}

void TdmBase::SetFieldLabel(TDataSet *, const QString &)
{
    plat::notBuiltYet(u"TdmBase::SetFieldLabel"_s);
}

void TdmBase::ztSetGetText(const QString &, TField *)
{
    plat::notBuiltYet(u"TdmBase::ztSetGetText"_s);
}

void TdmBase::ClearNullDateField(TDataSet *)
{
    plat::notBuiltYet(u"TdmBase::ClearNullDateField"_s);
}

void TdmBase::DefaultManagerField(TDataSet *, const QString &)
{
    plat::notBuiltYet(u"TdmBase::DefaultManagerField"_s);
}

void TdmBase::DateFieldGetText(TField &, QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::DateFieldGetText"_s);
}

void TdmBase::YearMonthFieldGetText(TField &, QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::YearMonthFieldGetText"_s);
}

void TdmBase::MDFieldGetText(TField &, QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::MDFieldGetText"_s);
}

void TdmBase::TimeFieldGetText(TField &, QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::TimeFieldGetText"_s);
}

void TdmBase::PercentFieldGetText(TField &, QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::PercentFieldGetText"_s);
}

void TdmBase::YearFieldGetText(TField &, QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::YearFieldGetText"_s);
}
