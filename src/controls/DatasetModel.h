// A table model over a dataset: one row per visible record, one column per
// visible field titled with its display label. It follows the dataset through
// its observer interface (opening, cursor, state, edits, inserts) and edits
// through the fields' setters, so the fields' validators run.
//
// Rows other than the cursor's are read through a private clone of the cursor,
// so drawing never moves the dataset or fires its scroll events. A dataset
// destroyed first leaves the model empty.
#pragma once
#include "platform/db/Dataset.h"
#include "qn_export.h"

#include <QAbstractTableModel>
#include <QColor>

#include <QList>
#include <functional>
#include <memory>

class QN_UI_EXPORT DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(QObject *parent = nullptr);
    ~DatasetModel() override;

    void setDataSet(plat::db::Dataset *dataSet);
    plat::db::Dataset *dataSet() const { return m_dataSet; }
    plat::db::Field *fieldOf(int column) const;
    int columnOf(const QString &fieldName) const; // -1 when not shown
    // The row of the dataset's cursor (the new row while inserting); -1 when none.
    int currentRow() const;
    // Moves the cursor to the row (posting an edit in progress as the dataset
    // does); false when the dataset refused, with its message shown.
    bool moveTo(int row);
    // A read-only model refuses every edit.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool readOnly() const { return m_readOnly; }
    // Whether the rows take entry at all: the model not read-only, its dataset one that may be
    // modified and whose owner lets controls edit it (a form that browses does not).
    bool takesEntry() const;
    // Title colours: read-only fields grey, required fields light yellow.
    void setTitleColors(bool on);
    // Colours of a cell, asked for each cell drawn: the field is the cell's field
    // on a dataset standing at the cell's row (its siblings give the row's other
    // columns); a colour left invalid keeps the grid's own.
    using CellColors = std::function<void(const plat::db::Field &field, QColor &font, QColor &background)>;
    void setCellColors(CellColors cellColors) { m_cellColors = std::move(cellColors); }
    // Rebuilds the rows and columns (after field properties changed).
    void refresh();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // How many written values the dataset refused so far.
    int refusals() const { return m_refusals; }

Q_SIGNALS:
    void currentRowChanged(int row);

private:
    class Link;
    friend class Link;
    void onActive();
    void onState();
    void onRecord(plat::db::Field *field);
    void onScrolled();

    void reshape();
    int recordRows() const;
    bool inserting() const;
    plat::db::Field *readerField(int row, const plat::db::Field *source) const;
    void buildReader() const;
    static void showError(const std::exception &e);

    plat::db::Dataset *m_dataSet = nullptr;
    std::unique_ptr<Link> m_link;
    QList<plat::db::Field *> m_columns;
    int m_rows = 0;
    int m_lastRow = -1; // the cursor's row when last in browse or edit
    int m_insertRow = -1; // where the new row shows while inserting
    bool m_readOnly = false;
    int m_refusals = 0;
    bool m_titleColors = false;
    CellColors m_cellColors;
    mutable std::unique_ptr<plat::db::Dataset> m_reader;
    mutable bool m_readerStale = true;
};
