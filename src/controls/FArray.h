// TfrmFArray, the value dialog.
#pragma once
#include "qn_export.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>

class QTableWidget;

// A title row and rows of a label with one or two values; the user picks a row
// (double click or Enter). The picked value is the current cell's when that is a
// value, else the row's first value.
class QN_UI_EXPORT TfrmFArray : public QDialog {
public:
    explicit TfrmFArray(QWidget *parent = nullptr);
    // Titles: the label column's title, then one per value column (may be empty:
    // no title row). Values2 empty: one value per row.
    void SetData(const QStringList &Titles, const QStringList &Labels, const QVariantList &Values1,
        const QVariantList &Values2 = {});
    QTableWidget *Grid;
    // The value of the current row; invalid when there is no row.
    QVariant PickedValue() const;

private:
    QVariantList m_values1, m_values2;
};

// Shows the dialog; the picked value, or an invalid QVariant when cancelled.
// Headless: an input box listing the rows, answered by a row number (1 = the
// first row), which picks that row's first value; no row of that number cancels.
QN_UI_EXPORT QVariant ShowFArray(const QStringList &Titles, const QStringList &Labels,
    const QVariantList &Values1, const QVariantList &Values2 = {});
