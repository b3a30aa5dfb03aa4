// TztDBGrid: the data grid over a dataset. Its current row follows the
// dataset's cursor and moves it; Enter moves to the next cell, Esc cancels the
// dataset's edit or insert, F2 and F3 run the lookup of the current cell's
// field (OnAOpenWinClick) when there is one and the grid takes entry; the other
// keys are the table view's.
#pragma once
#include "platform/db/Dataset.h"
#include "qn_export.h"

#include <QTableView>
#include <functional>

class DatasetModel;

class QN_UI_EXPORT TztDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TztDBGrid(QWidget *parent = nullptr);
    ~TztDBGrid() override;

    void setDataSet(plat::db::Dataset *dataSet);
    plat::db::Dataset *dataSet() const;
    DatasetModel *datasetModel() const { return m_model; }
    void setReadOnly(bool readOnly);

    // Titles of read-only fields grey, of required fields light yellow.
    void GridTitleColor();
    // Sorts the grid's dataset ascending by the field.
    void DoSort(const QString &xFieldName);
    // Writes an open cell editor's text to its field and closes the editor; false when the
    // field refused the text (the editor stays open).
    bool commitEditor();
    // Whether a cell editor is open.
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    // The lookup of a field's cells, given the field's name and the key (Qt::Key_F2 or Qt::Key_F3).
    std::function<void(const QString &xFieldName, int xKey)> OnAOpenWinClick;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void followCursor(int row);

    DatasetModel *m_model;
    bool m_following = false;
};
