// The result box of a job's window: its lines in a list that lays out only the
// lines in view, held as the run holds them (some tens of bytes a line), however
// many documents the run writes a line for. Takes and gives its text as a memo.
// The lines are as wide as the widest one shown so far: scrolled to the right, the
// end of each can be read.
#pragma once
#include "qn_export.h"

#include <QListView>

class ResultLinesModel;
class ResultLineDelegate;

class QN_UI_EXPORT ResultLinesView : public QListView {
public:
    explicit ResultLinesView(QWidget *xParent = nullptr);

    // A line after the last (each line of a text of several); the view follows the
    // end while it stands there.
    void appendPlainText(const QString &xText);
    void setPlainText(const QString &xText);
    void clear();
    QString toPlainText() const;
    int lineCount() const;
    QString line(int xRow) const;

protected:
    void keyPressEvent(QKeyEvent *xEvent) override; // Ctrl+C copies the chosen lines

private:
    friend class ResultLineDelegate;
    void announceLines();
    void widenLines(); // a line painted wider than the others: all of them as wide

    ResultLinesModel *m_model;
    ResultLineDelegate *m_delegate;
    bool m_announcePending = false;
    bool m_followEnd = false;
};
