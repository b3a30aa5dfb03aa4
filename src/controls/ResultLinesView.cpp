#include "controls/ResultLinesView.h"

#include "controls/FileLinesView.h"
#include "core/ResultLineStore.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

using namespace Qt::StringLiterals;

class ResultLinesModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Lines added are told to the view together (see announce): one insertion of many
    // rows instead of one a line.
    void append(const QString &xLine) { m_lines.append(xLine); }
    void announce()
    {
        const int count = int(m_lines.size());
        if (count == m_shown)
            return;
        beginInsertRows({}, m_shown, count - 1);
        m_shown = count;
        endInsertRows();
    }
    void clear()
    {
        beginResetModel();
        m_lines.clear();
        m_shown = 0;
        endResetModel();
    }
    QString text() const { return m_lines.text(); }
    QString line(int xRow) const { return m_lines.at(xRow); }
    int lineCount() const { return int(m_lines.size()); } // shown or not yet

    int rowCount(const QModelIndex &xParent = {}) const override { return xParent.isValid() ? 0 : m_shown; }
    QVariant data(const QModelIndex &xIndex, int xRole) const override
    {
        if (xRole != Qt::DisplayRole || !xIndex.isValid())
            return {};
        return m_lines.at(xIndex.row());
    }

private:
    ResultLineStore m_lines;
    int m_shown = 0; // the rows told to the view
};

// Every line is as wide as the widest line painted so far: the view lays out only the
// lines in view, and the horizontal scroll reaches the end of each of them.
class ResultLineDelegate : public QStyledItemDelegate {
public:
    ResultLineDelegate(ResultLinesView *xView) : QStyledItemDelegate(xView), m_view(xView) { }

    QSize sizeHint(const QStyleOptionViewItem &xOption, const QModelIndex &xIndex) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(xOption, xIndex);
        size.setWidth(std::max(size.width(), m_widest));
        return size;
    }
    void paint(
        QPainter *xPainter, const QStyleOptionViewItem &xOption, const QModelIndex &xIndex) const override
    {
        const int width = QStyledItemDelegate::sizeHint(xOption, xIndex).width();
        if (width > m_widest) {
            m_widest = width;
            // Laid out again after this paint: the items widen, the scroll range with them.
            if (!m_relayoutPending) {
                m_relayoutPending = true;
                QTimer::singleShot(0, m_view, [this] {
                    m_relayoutPending = false;
                    m_view->widenLines();
                });
            }
        }
        QStyledItemDelegate::paint(xPainter, xOption, xIndex);
    }
    void reset() { m_widest = 0; }

private:
    ResultLinesView *m_view;
    mutable int m_widest = 0;
    mutable bool m_relayoutPending = false;
};

ResultLinesView::ResultLinesView(QWidget *xParent)
    : QListView(xParent), m_model(new ResultLinesModel(this)), m_delegate(new ResultLineDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ResultLinesView::appendPlainText(const QString &xText)
{
    for (const QString &line : xText.split(u'\n'))
        m_model->append(line);
    // The lines of this turn of the event loop are shown together, and the view
    // follows them when it stood at the end.
    if (!m_announcePending) {
        m_announcePending = true;
        m_followEnd = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
        QTimer::singleShot(0, this, [this] { announceLines(); });
    }
}

void ResultLinesView::announceLines()
{
    m_announcePending = false;
    m_model->announce();
    if (m_followEnd)
        scrollToBottom();
}

void ResultLinesView::setPlainText(const QString &xText)
{
    clear();
    if (!xText.isEmpty())
        appendPlainText(xText);
}

void ResultLinesView::clear()
{
    m_delegate->reset();
    m_model->clear();
}

void ResultLinesView::widenLines()
{
    // (the uniform size is taken again from the delegate)
    doItemsLayout();
}

QString ResultLinesView::toPlainText() const
{
    return m_model->text();
}

int ResultLinesView::lineCount() const
{
    return m_model->lineCount();
}

QString ResultLinesView::line(int xRow) const
{
    return m_model->line(xRow);
}

void ResultLinesView::keyPressEvent(QKeyEvent *xEvent)
{
    if (!CopyChosenLines(*this, xEvent))
        QListView::keyPressEvent(xEvent);
}
