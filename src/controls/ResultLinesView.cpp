#include "controls/ResultLinesView.h"

#include "controls/FileLinesView.h"
#include "core/ResultLineStore.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::StringLiterals;

class ResultLinesModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void append(const QString &xLine)
    {
        const int row = int(m_lines.size());
        beginInsertRows({}, row, row);
        m_lines.append(xLine);
        endInsertRows();
    }
    void clear()
    {
        beginResetModel();
        m_lines.clear();
        endResetModel();
    }
    QString text() const { return m_lines.text(); }
    QString line(int xRow) const { return m_lines.at(xRow); }

    int rowCount(const QModelIndex &xParent = {}) const override
    {
        return xParent.isValid() ? 0 : int(m_lines.size());
    }
    QVariant data(const QModelIndex &xIndex, int xRole) const override
    {
        if (xRole != Qt::DisplayRole || !xIndex.isValid())
            return {};
        return m_lines.at(xIndex.row());
    }

private:
    ResultLineStore m_lines;
};

ResultLinesView::ResultLinesView(QWidget *xParent) : QListView(xParent), m_model(new ResultLinesModel(this))
{
    setModel(m_model);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ResultLinesView::appendPlainText(const QString &xText)
{
    const bool atEnd = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    for (const QString &line : xText.split(u'\n'))
        m_model->append(line);
    // Followed once the lines of this turn of the event loop are in.
    if (atEnd && !m_followPending) {
        m_followPending = true;
        QTimer::singleShot(0, this, [this] {
            m_followPending = false;
            scrollToBottom();
        });
    }
}

void ResultLinesView::setPlainText(const QString &xText)
{
    clear();
    if (!xText.isEmpty())
        appendPlainText(xText);
}

void ResultLinesView::clear()
{
    m_model->clear();
}

QString ResultLinesView::toPlainText() const
{
    return m_model->text();
}

int ResultLinesView::lineCount() const
{
    return m_model->rowCount();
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
