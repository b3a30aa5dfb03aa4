// Field labels, display handlers and audit columns: captions from the field
// dictionary (ADMMD, on a query of its own on the system connection) and from
// display lines, the date, time and percent handlers chosen by caption, and
// the audit columns of a row being added or edited.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <functional>

class DataContext;

class QN_CORE_EXPORT FieldsService {
public:
    // showMessage: the message box (TdmBase.ShowMessage).
    FieldsService(const DataContext &context, std::function<void(const QString &)> showMessage);

    QString GetDisplayName(const QString &xTable, const QString &xField);
    void GetDisplayField(TDataSet *xSet, const QString &xTable);
    void SetLabelWidth(TDataSet *xDataSet);
    void SetFieldLabel(TDataSet *xDataSet, const QString &xSQLDisplay);
    void ztSetGetText(const QString &mDisplayLabel, TField *xField);
    void ClearNullDateField(TDataSet *xTable);
    void DefaultManagerField(TDataSet *xDataSet, const QString &xPrid);
    // The year of a date text in the date kind (TdmBase.DateKind): 1-3 four digits, 4 and 5 the ROC year.
    static void YearFieldGetText(TField &Sender, QString &Text, int xDateKind);

private:
    const DataContext &FContext;
    std::function<void(const QString &)> FShowMessage;
};
