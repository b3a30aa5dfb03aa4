// The query-by-example dialog.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;

struct QN_UI_EXPORT TQBEField {
    QString Name; // the column compared (TABLE.COLUMN or COLUMN)
    QString Caption; // shown beside its value
    TValueType ValueType = vt_String;
};

// The fields of a dataset named in a comma-separated list (a form's QBEField):
// caption from the field's label, column from its origin, value type from its
// type and edit mask. Names the dataset lacks are left out.
QN_UI_EXPORT QList<TQBEField> QBEFieldsOf(const TDataSet &dataset, const QString &names);

// One row per field: an operator and a value. The filled rows make the condition
// that goes on a statement's "/*WHERE*/ WHERE 1=1" line: " AND (column op value)"
// per row; texts become quoted literals (quotes doubled), numbers are checked.
class QN_UI_EXPORT TQBEDialog : public QDialog {
public:
    explicit TQBEDialog(QWidget *parent = nullptr);
    void SetFields(const QList<TQBEField> &fields);
    const QList<TQBEField> &Fields() const { return m_fields; }
    // Limits the query to its first n rows (TOP n); 0: no limit.
    void SetTopRow(int n) { m_topRow = n; }
    int TopRow() const { return m_topRow; }

    QList<QComboBox *> Operators;
    QList<QLineEdit *> Values;

    // The condition of the rows; false with the message and the row of a value
    // that does not fit its field.
    bool BuildWhere(QString &xWhere, QString &xError, int *xRow = nullptr) const;
    // Shows the dialog (headless: one input box per field, whose answer may
    // start with an operator, as ">=100"); true with the condition on OK.
    bool Execute(QString &xWhere);
    // The statement limited by TopRow and with the condition on its "/*WHERE*/" line.
    QString ApplyTo(const QString &xSQL, const QString &xWhere) const;

    void accept() override;

    // The operators offered, in their order.
    static QStringList OperatorList(TValueType type);
    // The literal of a value for its field; false with the message when it does not fit.
    static bool ValueLiteral(
        const TQBEField &field, const QString &op, const QString &value, QString &literal, QString &error);

private:
    QList<TQBEField> m_fields;
    int m_topRow = 0;
};
