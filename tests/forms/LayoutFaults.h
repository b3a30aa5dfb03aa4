// The layout check of a form shown on screen: no caption lies over a control, no
// caption stands without its control, a data-aware control's caption is on screen,
// every control lies inside the window and the window fits the screen.
#pragma once
#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

namespace qntest {

using namespace Qt::StringLiterals;

namespace layout {

inline bool isControl(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractButton *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QAbstractSlider *>(w);
}

// A part of a control (its edit, scroll bars, headers) is not a control of its own.
inline bool insideControl(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (isControl(p))
            return true;
    return false;
}

inline QString describe(const QWidget *w)
{
    QString text;
    if (const auto *label = qobject_cast<const QLabel *>(w))
        text = label->text();
    else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName()
        + (text.isEmpty() ? QString() : u" \""_s + text + u'"');
}

inline QString sizeText(const QSize &size)
{
    return QString::number(size.width()) + u'x' + QString::number(size.height());
}

// The faults of the window as it is shown now.
inline QStringList layoutFaults(const QWidget *window)
{
    QStringList faults;
    const QSize screen = window->screen()->availableGeometry().size();
    if (window->width() > screen.width() || window->height() > screen.height())
        faults << u"window "_s + sizeText(window->size()) + u" larger than the screen "_s + sizeText(screen);
    const auto rectOf
        = [window](const QWidget *w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    QList<const QWidget *> controls;
    QList<const QLabel *> captions;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->isWindow() || insideControl(w, window))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            if (label->text().isEmpty())
                continue;
            captions << label;
            if (label->buddy() && !label->buddy()->isVisible())
                faults << describe(label) + u" shown without its control "_s + describe(label->buddy());
        } else if (isControl(w)) {
            controls << w;
        }
    }
    for (const QWidget *w : controls + QList<const QWidget *>(captions.cbegin(), captions.cend()))
        if (!window->rect().contains(rectOf(w)))
            faults << describe(w) + u" outside the window"_s;
    for (const QLabel *caption : captions)
        for (const QWidget *control : controls)
            if (rectOf(caption).intersects(rectOf(control)))
                faults << describe(caption) + u" lies over "_s + describe(control);
    const auto captionShown = [&faults](const QWidget *control, const QString &caption, const QLabel *label) {
        if (control->isVisible() && !caption.isEmpty() && !(label && label->isVisible()))
            faults << describe(control) + u": its caption \""_s + caption + u"\" is not shown"_s;
    };
    for (const TztDBEdit *edit : window->findChildren<TztDBEdit *>())
        captionShown(edit, edit->GetCaption(), edit->captionLabel());
    for (const TztComboBox *combo : window->findChildren<TztComboBox *>())
        captionShown(combo, combo->GetCaption(), combo->captionLabel());
    return faults;
}

inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Makes the page current in its tab widget and in every tab widget around it.
inline void reveal(QWidget *page)
{
    for (QWidget *w = page; w && !w->isWindow(); w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (!stack)
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
}

// As a user types over a field: a click into it, its text selected, the keys, then Tab.
inline void typeOver(QLineEdit *edit, const QString &keys)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, keys);
    QTest::keyClick(edit, Qt::Key_Tab);
}

} // namespace layout

// Shows the window at its default size and checks it with each page of each tab
// widget current in turn; one line per fault, "name page "tab": fault".
inline QStringList shownLayoutFaults(QWidget *window, const QString &name)
{
    window->show();
    layout::settle();
    QStringList faults;
    QList<QWidget *> pages { nullptr };
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>())
        for (int i = 0; i < tabs->count(); ++i)
            pages << tabs->widget(i);
    for (QWidget *page : pages) {
        QString where = name;
        if (page) {
            layout::reveal(page);
            layout::settle();
            const auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget());
            where += u" page \""_s + (tabs ? tabs->tabText(tabs->indexOf(page)) : page->objectName()) + u'"';
        }
        for (const QString &fault : layout::layoutFaults(window))
            faults << where + u": "_s + fault;
    }
    window->hide();
    return faults;
}

} // namespace qntest
