/*
 * Presents a dataset as a table whose current row is read from the dataset itself and whose other
 * rows come from a cloned reader, so painting does not move the dataset's cursor. Notifications
 * arrive through Link: they mark the reader stale, reset or repaint the cells and emit
 * currentRowChanged. A pending insert occupies an extra row at m_insertRow, so rows below it are
 * one higher than their records, and data and moveTo both correct for that. Edits go through
 * setData, which first moves the dataset to the row and then writes the field.
 */
#include "controls/DatasetModel.h"

#include "controls/ZtControls.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"

#include <QColor>

#include <algorithm>

using namespace Qt::StringLiterals;
using plat::db::Dataset;
using plat::db::DataSetState;
using plat::db::Field;
using plat::db::FieldKind;
using plat::db::FieldType;

namespace {

const QColor readOnlyTitle(0xC0, 0xC0, 0xC0);
const QColor requiredTitle(0xFF, 0xFF, 0xE1);

} // namespace

// The model's side of the dataset's notifications.
class DatasetModel::Link : public plat::db::DatasetObserver {
public:
    explicit Link(DatasetModel &model) : m_model(model) { }
    void activeChanged(Dataset &) override { m_model.onActive(); }
    void stateChanged(Dataset &) override { m_model.onState(); }
    void recordChanged(Dataset &, Field *field) override { m_model.onRecord(field); }
    void scrolled(Dataset &) override { m_model.onScrolled(); }
    void dataChanged(Dataset &) override { m_model.reshape(); }
    void layoutChanged(Dataset &) override { m_model.reshape(); }
    // A dataset destroyed before its grid: the model lets go of it and its fields.
    void destroyed(Dataset &) override { m_model.setDataSet(nullptr); }

private:
    // A plain reference is enough: the model owns the link and unregisters it before either goes
    // away.
    DatasetModel &m_model;
};

DatasetModel::DatasetModel(QObject *parent)
    : QAbstractTableModel(parent), m_link(std::make_unique<Link>(*this))
{
}

// The dataset is not owned, but it must forget the link before the link is destroyed with the
// model.
DatasetModel::~DatasetModel()
{
    if (m_dataSet)
        m_dataSet->removeObserver(m_link.get());
}

// The old dataset is left before the pointer changes, and the reader goes too, being a clone of
// the old one. Columns are the visible fields only. An inactive or null dataset leaves an empty
// model.
void DatasetModel::setDataSet(Dataset *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    beginResetModel();
    if (m_dataSet)
        m_dataSet->removeObserver(m_link.get());
    m_dataSet = dataSet;
    m_reader.reset();
    m_readerStale = true;
    m_columns.clear();
    m_rows = 0;
    m_lastRow = -1;
    m_insertRow = -1;
    if (m_dataSet) {
        m_dataSet->addObserver(m_link.get());
        if (m_dataSet->active()) {
            for (Field *field : m_dataSet->fields())
                if (field->visible)
                    m_columns.append(field);
            // Record numbers start at 1 and rows at 0, so record 3 is row 2.
            m_lastRow = m_dataSet->recNo() - 1;
            m_rows = recordRows();
        }
    }
    endResetModel();
}

// Null for a column out of range, including the -1 of an invalid index, which flags relies on.
Field *DatasetModel::fieldOf(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : nullptr;
}

int DatasetModel::columnOf(const QString &fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool DatasetModel::inserting() const
{
    return m_dataSet && m_dataSet->state() == DataSetState::Insert;
}

// Five records with an insert pending make six rows.
int DatasetModel::recordRows() const
{
    if (!m_dataSet || !m_dataSet->active())
        return 0;
    return m_dataSet->recordCount() + (inserting() ? 1 : 0);
}

// The dataset's position as a row, or -1 when it is closed or empty. During an insert the
// remembered place of the new row counts, not the record number.
int DatasetModel::currentRow() const
{
    if (!m_dataSet || !m_dataSet->active())
        return -1;
    if (inserting())
        return m_insertRow;
    return m_dataSet->isEmpty() ? -1 : m_dataSet->recNo() - 1;
}

void DatasetModel::setTitleColors(bool on)
{
    m_titleColors = on;
    if (!m_columns.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

// Emptying the model first makes reshape find a difference and reset the views even if the fields
// and the row count are the same as before.
void DatasetModel::refresh()
{
    beginResetModel();
    m_columns.clear();
    m_rows = 0;
    m_readerStale = true;
    endResetModel();
    reshape();
}

// Rows and columns anew: a reset when their number or fields changed, else a
// repaint of every cell.
void DatasetModel::reshape()
{
    QList<Field *> columns;
    if (m_dataSet && m_dataSet->active())
        for (Field *field : m_dataSet->fields())
            if (field->visible)
                columns.append(field);
    // Not updated during an insert: onState needs the row that was current before it.
    if (m_dataSet && m_dataSet->active() && !inserting() && !m_dataSet->isEmpty())
        m_lastRow = m_dataSet->recNo() - 1;
    const int rows = recordRows();
    m_readerStale = true;
    if (columns != m_columns || rows != m_rows) {
        beginResetModel();
        m_columns = columns;
        m_rows = rows;
        endResetModel();
    } else if (m_rows > 0 && !m_columns.isEmpty()) {
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
        Q_EMIT headerDataChanged(Qt::Vertical, 0, m_rows - 1);
    }
    // Emitted last, because a reset makes the views lose their current cell and they have to be
    // told the row again.
    Q_EMIT currentRowChanged(currentRow());
}

// ----- observer

void DatasetModel::onActive()
{
    m_reader.reset();
    reshape();
}

void DatasetModel::onState()
{
    if (m_dataSet->state() == DataSetState::Insert) {
        // insert() puts the new row before the current one, append() after the last.
        const int records = m_dataSet->recordCount();
        // With five records and row 2 current, an insert shows the new row as row 2 and moves the
        // old one to row 3; at the end of the data the new row is 5. This must be set before
        // reshape, which reports it through currentRow.
        m_insertRow = m_dataSet->eof() || records == 0 ? records : std::clamp(m_lastRow, 0, records);
    }
    reshape();
}

void DatasetModel::onRecord(Field *field)
{
    // A null field repaints the whole current row, a shown field just its cell, and a field
    // without a column nothing.
    const int row = currentRow();
    if (row < 0 || row >= m_rows || m_columns.isEmpty())
        return;
    const int column = field ? int(m_columns.indexOf(field)) : -1;
    if (field && column < 0)
        return;
    Q_EMIT dataChanged(
        index(row, column < 0 ? 0 : column), index(row, column < 0 ? int(m_columns.size()) - 1 : column));
}

void DatasetModel::onScrolled()
{
    if (!inserting())
        m_lastRow = currentRow();
    Q_EMIT currentRowChanged(currentRow());
}

// ----- reading rows away from the cursor

void DatasetModel::buildReader() const
{
    // The clone needs the same calculated and lookup definitions and the same display settings, or
    // a row's text would change as the cursor enters or leaves it. Display settings come after
    // cloneCursor, when the data fields skipped above can be found as well.
    m_reader = std::make_unique<Dataset>();
    m_readerStale = false;
    // Lookup and calculated fields are defined before the clone takes the records.
    for (const Field *source : m_dataSet->fields()) {
        if (source->fieldKind() == FieldKind::Data)
            continue;
        Field &own = m_reader->addField(
            source->fieldName(), source->dataType(), source->size(), source->fieldKind());
        own.lookupDataSet = source->lookupDataSet;
        own.lookupKeyFields = source->lookupKeyFields;
        own.lookupResultField = source->lookupResultField;
        own.keyFields = source->keyFields;
    }
    m_reader->onCalcFields = m_dataSet->onCalcFields;
    m_reader->cloneCursor(*m_dataSet);
    for (const Field *source : m_dataSet->fields()) {
        Field *own = m_reader->findField(source->fieldName());
        if (!own)
            continue;
        own->onGetText = source->onGetText;
        own->displayFormat = source->displayFormat;
        own->precision = source->precision;
    }
}

// Rebuilds the clone only when it is missing or stale, so many changes between two paints cost one
// rebuild. The returned field shows this row only until the next call moves the reader.
Field *DatasetModel::readerField(int row, const Field *source) const
{
    if (!m_reader || m_readerStale)
        buildReader();
    m_reader->setRecNo(row + 1);
    return m_reader->findField(source->fieldName());
}

// ----- the model

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    // A view may still ask with an index from before the table shrank.
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return QVariant();
    const Field *source = m_columns[index.column()];
    if (role == Qt::TextAlignmentRole)
        return plat::db::isNumericType(source->dataType()) ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                                           : QVariant();
    const bool colour = role == Qt::ForegroundRole || role == Qt::BackgroundRole;
    if (role != Qt::DisplayRole && role != Qt::EditRole && !(colour && m_cellColors))
        return QVariant();
    try {
        const Field *field = source;
        // The current row is read from the dataset's own field, so values not yet posted are
        // shown.
        if (index.row() != currentRow()) {
            int row = index.row();
            // With the new row at 2, row 4 shows what was row 3, which is record 4; rows 0 and 1
            // need no correction.
            if (inserting() && row > m_insertRow)
                --row;
            field = readerField(row, source);
        }
        if (!field)
            return QVariant();
        if (colour) {
            QColor font, background;
            m_cellColors(*field, font, background);
            const QColor &asked = role == Qt::ForegroundRole ? font : background;
            return asked.isValid() ? QVariant(asked) : QVariant();
        }
        return role == Qt::EditRole ? field->text() : field->displayText();
    } catch (const std::exception &) {
        // A value the field cannot show is shown empty; the grid must go on painting.
        return QVariant();
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Field *field = m_columns[section];
    if (role == Qt::DisplayRole)
        return field->label();
    // A field both read-only and required gets the read-only colour.
    if (role == Qt::BackgroundRole && m_titleColors) {
        if (field->readOnly)
            return readOnlyTitle;
        if (field->required)
            return requiredTitle;
    }
    return QVariant();
}

bool DatasetModel::takesEntry() const
{
    return !m_readOnly && m_dataSet && m_dataSet->canModify() && m_dataSet->controlsMayEdit();
}

// Calculated and lookup cells stay closed to entry, as do read-only fields; setData checks these
// same flags again.
Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    const Field *field = fieldOf(index.column());
    if (field && takesEntry() && !field->readOnly && field->fieldKind() == FieldKind::Data)
        result |= Qt::ItemIsEditable;
    return result;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    Field *field = m_columns[index.column()];
    try {
        // The move comes first because a field writes to the dataset's current record. Each
        // failure from here on raises m_refusals, whereas a cell that is not editable is turned
        // away uncounted.
        if (!moveTo(index.row())) {
            ++m_refusals;
            return false;
        }
        if (m_dataSet->state() == DataSetState::Browse)
            m_dataSet->edit();
        field->setText(value.toString());
        return true;
    } catch (const plat::ConvertError &e) {
        ++m_refusals;
        plat::MessageRequest request;
        request.type = plat::DialogType::Error;
        request.text = ZtTypedValueError(e, *field);
        plat::messages().show(request);
        return false;
    } catch (const std::exception &e) {
        ++m_refusals;
        showError(e);
        return false;
    }
}

bool DatasetModel::moveTo(int row)
{
    if (!m_dataSet || !m_dataSet->active() || row < 0 || row >= m_rows)
        return false;
    // Staying on the row succeeds without checkBrowseMode, so an edit or insert in progress there
    // is left open.
    if (row == currentRow())
        return true;
    try {
        // Worked out before checkBrowseMode, which may end the insert and with it the extra row.
        // With the new row at 2, a move to row 4 aims at row 3, record 4.
        int target = row;
        if (inserting() && row > m_insertRow)
            --target;
        m_dataSet->checkBrowseMode();
        m_dataSet->setRecNo(target + 1);
        return true;
    } catch (const std::exception &e) {
        showError(e);
        return false;
    }
}

// A refused value or move: the message, except for the silent abort.
void DatasetModel::showError(const std::exception &e)
{
    if (dynamic_cast<const plat::Abort *>(&e))
        return;
    plat::MessageRequest request;
    request.type = plat::DialogType::Error;
    request.text = plat::errorText(e);
    plat::messages().show(request);
}

#include "moc_DatasetModel.cpp"
