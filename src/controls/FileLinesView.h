// A read-only page of a text file's lines (the installation's code page), as a
// memo shows them, however long the file: the file is read once to find where
// its lines begin, and the lines are read again as they come into view.
#pragma once
#include "qn_export.h"

#include <QListView>

class FileLinesModel;
class QAbstractItemView;
class QKeyEvent;

// Ctrl+C on a list of lines: the chosen lines, in their order, one a line, to the
// clipboard; false for another key.
QN_UI_EXPORT bool CopyChosenLines(const QAbstractItemView &xView, const QKeyEvent *xEvent);

class QN_UI_EXPORT FileLinesView : public QListView {
public:
    explicit FileLinesView(QWidget *xParent = nullptr);

    // Shows the lines of the file (none where it cannot be read); empty lines are
    // left out. The file stays closed between reads: a later run may write it again.
    void showFile(const QString &xPath);
    void clear();
    int lineCount() const;
    QString line(int xRow) const;

protected:
    void keyPressEvent(QKeyEvent *xEvent) override; // Ctrl+C copies the chosen lines

private:
    FileLinesModel *m_model;
};
