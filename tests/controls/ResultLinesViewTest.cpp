// A job window's result box: the lines as added (a text of several lines, each one),
// its text as a memo gives it, the chosen lines copied, the end followed, and what
// it holds a line a few tens of bytes, where a text page laid out each.
#include "controls/ResultLinesView.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(ResultLinesView, TakesAndGivesItsTextAsAMemo)
{
    ResultLinesView view;
    QPlainTextEdit memo;
    EXPECT_EQ(view.toPlainText(), memo.toPlainText());
    for (const QString &text :
        { u"批次號:20261216_ADMIN"_s, QString(), u"發票號碼:AB00000001\nXXX 第二行"_s, u"  尾空白  "_s }) {
        view.appendPlainText(text);
        memo.appendPlainText(text);
    }
    EXPECT_EQ(view.toPlainText(), memo.toPlainText());
    EXPECT_EQ(view.lineCount(), 5);
    EXPECT_EQ(view.line(3), u"XXX 第二行"_s);
    view.setPlainText(u"a\nb"_s);
    EXPECT_EQ(view.lineCount(), 2);
    view.clear();
    EXPECT_EQ(view.lineCount(), 0);
    EXPECT_EQ(view.toPlainText(), QString());
}

TEST(ResultLinesView, CopiesTheChosenLinesAndFollowsTheEnd)
{
    ResultLinesView view;
    view.resize(300, 200);
    view.show();
    for (int i = 0; i < 500; ++i)
        view.appendPlainText(u"行 "_s + QString::number(i));
    QApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
    // Scrolled up, the view stays where the user put it.
    view.verticalScrollBar()->setValue(0);
    view.appendPlainText(u"行 500"_s);
    QApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
    // Every line is shown once announced, the last one too (a run's summary comes last).
    ASSERT_EQ(view.model()->rowCount(), 501);
    EXPECT_EQ(view.model()->index(500, 0).data().toString(), u"行 500"_s);
    view.selectionModel()->select(view.model()->index(2, 0), QItemSelectionModel::Select);
    view.selectionModel()->select(view.model()->index(1, 0), QItemSelectionModel::Select);
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(&view, &copy);
    EXPECT_EQ(QApplication::clipboard()->text(), u"行 1\n行 2"_s);
}

// A run's many lines are all held and read back in their places. (What the view
// holds a line: bench_size views.)
TEST(ResultLinesView, ARunsManyLinesAreAllHeldInTheirPlaces)
{
    constexpr int kLines = 20000;
    const auto lineOf = [](int xRow) -> QString {
        return u"發票號碼:AB"_s + QString::number(xRow).rightJustified(8, u'0') + u" 銷貨單:2302-"_s
            + QString::number(xRow).rightJustified(11, u'0');
    };
    ResultLinesView view;
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    for (int i = 0; i < kLines; ++i) {
        view.appendPlainText(lineOf(i));
        if (i % 1000 == 0)
            QApplication::processEvents();
    }
    QApplication::processEvents();
    ASSERT_EQ(view.lineCount(), kLines);
    for (const int row : { 0, 1, 9999, kLines - 1 })
        EXPECT_EQ(view.line(row), lineOf(row)) << row;
}

// A line far wider than the box, shown during the run (the view following the end) and
// after it (scrolled back to it): scrolled fully right, its last characters are in view,
// not cut off.
TEST(ResultLinesView, ScrollsToTheEndOfItsWidestLine)
{
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    };
    ResultLinesView view;
    view.resize(300, 200);
    view.show();
    view.appendPlainText(u"批次號:20261216_ADMIN"_s);
    settle();
    const QString wide = u"XXX 條件:"_s + QString(1990, u'選') + u"發票號碼AB12345678"_s;
    const auto endInView = [&](int xRow) {
        view.scrollTo(view.model()->index(xRow, 0));
        settle();
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
        settle();
        const QRect item = view.visualRect(view.model()->index(xRow, 0));
        const int text = view.fontMetrics().horizontalAdvance(wide);
        EXPECT_GE(item.width(), text) << "the line cut at " << item.width() << " of " << text;
        EXPECT_LE(item.right(), view.viewport()->width());
        EXPECT_GT(item.right(), view.viewport()->width() - 20) << "its end not reached";
    };
    {
        SCOPED_TRACE("during the run");
        view.appendPlainText(wide);
        settle();
        endInView(1);
    }
    {
        SCOPED_TRACE("after the run, scrolled back to it");
        view.horizontalScrollBar()->setValue(0);
        for (int i = 0; i < 300; ++i)
            view.appendPlainText(u"行 "_s + QString::number(i));
        settle();
        endInView(1);
    }
    // A new text starts narrow again.
    view.setPlainText(u"a\nb"_s);
    settle();
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
}
