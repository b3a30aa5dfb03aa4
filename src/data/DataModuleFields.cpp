// Field labels, display handlers and audit columns: the operations of
// FieldsService.
#include "data/dmBase.h"

#include "core/DateFields.h"
#include "core/FieldHandlers.h"
#include "data/FieldsService.h"

// Passes label, width and audit-column work to one FieldsService, built on first use with
// ShowMessage as its way back to the module. The get-text handlers take another path: they call
// plain functions or a static method, so formatting a field does not create the service. They have
// the shape of a field event: Sender is the field, and the result goes into Text.
FieldsService &TdmBase::fields()
{
    if (!FFields)
        FFields
            = std::make_unique<FieldsService>(FContext, [this](const QString &xMsg) { ShowMessage(xMsg); });
    return *FFields;
}

QString TdmBase::GetDisplayName(const QString &xTable, const QString &xField)
{
    return fields().GetDisplayName(xTable, xField);
}

void TdmBase::GetDisplayField(TDataSet *xSet, const QString &xTable)
{
    fields().GetDisplayField(xSet, xTable);
}

void TdmBase::SetLabelWidth(TDataSet *xDataSet)
{
    fields().SetLabelWidth(xDataSet);
}

void TdmBase::SetFieldLabel(TDataSet *xDataSet, const QString &xSQLDisplay)
{
    fields().SetFieldLabel(xDataSet, xSQLDisplay);
}

void TdmBase::ztSetGetText(const QString &mDisplayLabel, TField *xField)
{
    fields().ztSetGetText(mDisplayLabel, xField);
}

void TdmBase::ClearNullDateField(TDataSet *xTable)
{
    fields().ClearNullDateField(xTable);
}

// Also reached from the e-invoice service through a hook, which passes an empty xPrid.
void TdmBase::DefaultManagerField(TDataSet *xDataSet, const QString &xPrid)
{
    fields().DefaultManagerField(xDataSet, xPrid);
}

void TdmBase::DateFieldGetText(TField &Sender, QString &Text, bool DisplayText)
{
    GetDateFieldText(Sender, Text, DisplayText);
}

void TdmBase::YearMonthFieldGetText(TField &Sender, QString &Text, bool DisplayText)
{
    GetYearMonthFieldText(Sender, Text, DisplayText);
}

void TdmBase::MDFieldGetText(TField &Sender, QString &Text, bool DisplayText)
{
    GetMonthDayFieldText(Sender, Text, DisplayText);
}

void TdmBase::TimeFieldGetText(TField &Sender, QString &Text, bool DisplayText)
{
    GetTimeFieldText(Sender, Text, DisplayText);
}

void TdmBase::PercentFieldGetText(TField &Sender, QString &Text, bool DisplayText)
{
    GetPercentFieldText(Sender, Text, DisplayText);
}

void TdmBase::YearFieldGetText(TField &Sender, QString &Text, bool)
{
    // DateKind is read at each call, so a changed date kind applies the next time the text is
    // asked for. The flag for display or editing is not passed on, so both get the same text.
    FieldsService::YearFieldGetText(Sender, Text, DateKind);
}
