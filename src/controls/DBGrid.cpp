/*
 * Shows a dataset as a table and keeps the dataset's cursor and the grid's current row in step:
 * followCursor brings the grid to the dataset's row, and currentChanged moves the dataset to the
 * grid's. The m_following flag keeps the first from setting off the second. Edits are committed
 * through the model, and comparing its refusals count before and after a commit tells whether the
 * value was turned down. Outside an editor, keys step through cells, call the lookup handler or
 * cancel a record's edit.
 */
#include "controls/DBGrid.h"

#include "controls/DatasetModel.h"
#include "controls/ZtControls.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

using plat::db::DataSetState;

namespace {

// A cell's editor takes its field's edit mask.
class MaskedCellDelegate : public QStyledItemDelegate {
public:
    MaskedCellDelegate(DatasetModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) { }
    QWidget *createEditor(
        QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The base class may supply another kind of editor, which has no input mask to set.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            if (const plat::db::Field *field = m_model->fieldOf(index.column()))
                line->setInputMask(ZtInputMask(field->editMask));
        return editor;
    }
    // Enter writes the cell's value at once: a value its field refuses keeps the editor
    // open (its text with it), and the key goes no further.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QLineEdit *>(object);
        if (!editor || event->type() != QEvent::KeyPress)
            return QStyledItemDelegate::eventFilter(object, event);
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return QStyledItemDelegate::eventFilter(object, event);
        // Text that does not yet satisfy the mask is not committed; the key is swallowed and the
        // editor stays open.
        if (!editor->hasAcceptableInput())
            return true;
        // commitData returns no result, so a changed count is the sign of a refusal.
        const int refusals = m_model->refusals();
        Q_EMIT commitData(editor);
        if (m_model->refusals() != refusals)
            return true;
        // Closed once the key has reached the grid, which may add a line after it.
        QMetaObject::invokeMethod(
            this,
            [this, open = QPointer<QWidget>(editor)] {
                // The editor may be destroyed before this queued call runs; the QPointer is then
                // null.
                if (open)
                    Q_EMIT closeEditor(open, QAbstractItemDelegate::SubmitModelCache);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    // Not owned here: the grid is the parent of both the model and this delegate.
    DatasetModel *m_model;
};

} // namespace

TztDBGrid::TztDBGrid(QWidget *parent) : QTableView(parent), m_model(new DatasetModel(this))
{
    setModel(m_model);
    setItemDelegate(new MaskedCellDelegate(m_model, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(m_model, &DatasetModel::currentRowChanged, this, &TztDBGrid::followCursor);
}

TztDBGrid::~TztDBGrid()
{
    // The model is a child and outlives this destructor's body, so the dataset is detached while
    // the grid is still whole.
    m_model->setDataSet(nullptr);
}

void TztDBGrid::setDataSet(plat::db::Dataset *dataSet)
{
    m_model->setDataSet(dataSet);
    // Goes to the row where the new dataset already stands, without waiting for its cursor to
    // move.
    followCursor(m_model->currentRow());
}

plat::db::Dataset *TztDBGrid::dataSet() const
{
    return m_model->dataSet();
}

void TztDBGrid::setReadOnly(bool readOnly)
{
    m_model->setReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                | QAbstractItemView::AnyKeyPressed);
}

// True when no editor is open or its value was taken; false when the value was refused, with the
// editor left open for correction.
bool TztDBGrid::commitEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return true;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    const int refusals = m_model->refusals();
    commitData(editor);
    if (m_model->refusals() != refusals)
        return false;
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void TztDBGrid::GridTitleColor()
{
    m_model->setTitleColors(true);
}

void TztDBGrid::DoSort(const QString &xFieldName)
{
    // A closed dataset or an unknown field name leaves the order as it is.
    if (plat::db::Dataset *ds = dataSet(); ds && ds->active() && ds->findField(xFieldName))
        ds->setIndexFieldNames(xFieldName);
}

// The dataset's cursor moved: the grid's current row follows.
void TztDBGrid::followCursor(int row)
{
    // setCurrentIndex below runs currentChanged; the flag stops that from moving the dataset in
    // turn.
    if (m_following)
        return;
    m_following = true;
    if (row < 0) {
        selectionModel()->clearCurrentIndex();
    } else if (row != currentIndex().row()) {
        // Keeps the user's column, 0 if there was none, held to the last one: column 5 in a grid
        // of 3 columns becomes 2.
        const int column = std::max(currentIndex().column(), 0);
        setCurrentIndex(m_model->index(row, std::min(column, std::max(m_model->columnCount() - 1, 0))));
        scrollTo(currentIndex());
    }
    m_following = false;
}

// The grid's current row moved: the dataset's cursor follows, or the row goes back.
void TztDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // A step sideways within the same record does not touch the dataset.
    if (m_following || !current.isValid() || current.row() == m_model->currentRow())
        return;
    // When the model turns the move down, the grid returns to the row the dataset is still on.
    if (!m_model->moveTo(current.row()))
        followCursor(m_model->currentRow());
}

void TztDBGrid::keyPressEvent(QKeyEvent *event)
{
    if (state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            const QModelIndex at = currentIndex();
            if (at.isValid()) {
                const bool last = at.column() + 1 >= m_model->columnCount();
                // With 3 columns and 5 rows, Enter at row 1, column 2 goes to row 2, column 0. On
                // the last row it returns to column 0 of that same row.
                const int row = last ? std::min(at.row() + 1, m_model->rowCount() - 1) : at.row();
                setCurrentIndex(m_model->index(row, last ? 0 : at.column() + 1));
            }
            event->accept();
            return;
        }
        if ((event->key() == Qt::Key_F2 || event->key() == Qt::Key_F3) && event->modifiers() == Qt::NoModifier
            && OnAOpenWinClick && currentIndex().isValid()) {
            // A lookup writes into the line: none while the grid takes no entry.
            if (const plat::db::Field *field = m_model->fieldOf(currentIndex().column());
                field && m_model->takesEntry())
                OnAOpenWinClick(field->fieldName(), event->key());
            // Accepted even when no lookup was called, so that F2 does not reach the base class,
            // where it can open an editor.
            event->accept();
            return;
        }
        plat::db::Dataset *ds = dataSet();
        // Escape drops the changes to the whole record, not just a cell; while the dataset only
        // browses, the key goes on to the base class.
        if (event->key() == Qt::Key_Escape && ds && ds->active()
            && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert)) {
            ds->cancel();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

#include "moc_DBGrid.cpp"
