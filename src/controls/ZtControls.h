// The shared parts of the condition and data-aware controls: the value types'
// stored forms, SQL literals, the required and display-only colours, the caption
// label, the link to a dataset field, the edit with a lookup button and the
// pickers that button opens.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"
#include "core/SqlBuilders.h"

#include <QColor>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QAction;
class QListWidget;

// ----- values and SQL text

// The colour of a required control (light yellow).
QN_UI_EXPORT QColor RequiredColor();
// Shows the message, focuses the widget and aborts silently (plat::Abort).
[[noreturn]] QN_UI_EXPORT void ZtRefuse(QWidget *focus, const QString &message);
// The stored form of text, or the refusal (message, focus, abort) when it is not a value of its type.
QN_UI_EXPORT QString ZtStoredOrRefuse(
    TValueType type, const QString &text, const QString &caption, QWidget *focus);

// Runs a handler called from an event: an abort ends it silently, another failure is shown.
QN_UI_EXPORT void ZtGuarded(const std::function<void()> &handler);
// The text shown for a value typed into a field that refused it: a date that is none
// says "日期格式輸入錯誤", a number that is none says so with the field's label, in the
// installation's language; other failures keep their own text.
QN_UI_EXPORT QString ZtTypedValueError(const std::exception &error, const plat::db::Field &field);

// The input mask of an edit for a field's edit mask ("999/99/99;1; ": "9" an optional digit,
// "0" a required one, "#" a digit or sign, others literals; after ";" whether literals are
// kept and the blank shown for an empty position); empty for an empty mask.
QN_UI_EXPORT QString ZtInputMask(const QString &xEditMask);

// ----- colours and display-only

// Base colour of an edit: button face when display-only, else the required colour or the window colour.
QN_UI_EXPORT void ZtApplyColors(QWidget *widget, bool required, bool displayOnly);
// Display-only: read-only look, no tab stop (focus by click only); otherwise a tab stop. Stays enabled.
QN_UI_EXPORT void ZtApplyTabStop(QWidget *widget, bool displayOnly);

// ----- the caption label

// The label bound to a control. SetCaption without one makes a label with no
// parent: it shows only once a layout places it (addRow(captionLabel(), control)
// or ZtAddFieldRow), so an unplaced caption never lies over other controls.
class QN_UI_EXPORT TztCaptionLink {
public:
    explicit TztCaptionLink(QWidget *control) : m_control(control) { }
    ~TztCaptionLink();
    TztCaptionLink(const TztCaptionLink &) = delete;
    TztCaptionLink &operator=(const TztCaptionLink &) = delete;
    QLabel *label() const { return m_label; }
    void setLabel(QLabel *label);
    void setText(const QString &text);
    QString text() const; // empty without a label

private:
    QWidget *m_control;
    QPointer<QLabel> m_label;
    bool m_own = false; // made here: deleted with the control while no layout has taken it
};

// ----- the link to a dataset field

// Observes a dataset for a control bound to one of its fields. The dataset must
// outlive the binding (or be unbound first): datasets give no notice when freed.
class QN_UI_EXPORT TztDataLink : public plat::db::DatasetObserver {
public:
    explicit TztDataLink(std::function<void()> refresh) : m_refresh(std::move(refresh)) { }
    ~TztDataLink() override;
    TztDataLink(const TztDataLink &) = delete;
    TztDataLink &operator=(const TztDataLink &) = delete;

    plat::db::Dataset *dataSet() const { return m_dataSet; }
    void setDataSet(plat::db::Dataset *dataSet);
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);
    // The bound field of the open dataset, or null.
    plat::db::Field *field() const;
    bool bound() const { return m_dataSet && !m_fieldName.isEmpty(); }
    // A bound field that cannot take values: read-only field or dataset.
    bool readOnly() const;
    // The dataset browses and its owner lets no control put it into edit (a form
    // not editing): the control takes no typing and writes nothing.
    bool entryClosed() const { return m_dataSet && !m_dataSet->controlsMayEdit(); }
    // Puts the dataset into edit state when it browses; false when it cannot be modified
    // or its entry is closed.
    bool edit();
    // Writes through the field's own setter (its validators fire); raises what they raise.
    // While the entry is closed nothing is written and the control shows the stored value.
    void writeText(const QString &text);
    void writeValue(const QVariant &value);

    void activeChanged(plat::db::Dataset &) override { refresh(); }
    void stateChanged(plat::db::Dataset &) override { refresh(); }
    void recordChanged(plat::db::Dataset &, plat::db::Field *field) override;
    void scrolled(plat::db::Dataset &) override { refresh(); }
    void destroyed(plat::db::Dataset &) override { m_dataSet = nullptr; }
    void dataChanged(plat::db::Dataset &) override { refresh(); }

private:
    void refresh()
    {
        if (!m_writing)
            m_refresh();
    }
    // The field, its dataset put into edit; null where there is none or the entry is closed.
    plat::db::Field *fieldToWrite();
    std::function<void()> m_refresh;
    plat::db::Dataset *m_dataSet = nullptr;
    QString m_fieldName;
    bool m_writing = false;
};

// ----- the pickers the lookup buttons open

// Defaults: SelectDate, SelectPhrase and ShowOpenWin; tests put stand-ins in their place.
struct QN_UI_EXPORT TztLookupEntries {
    using DateEntry = std::function<bool(const QString &xDate, QString &xResult)>;
    using PhraseEntry = std::function<bool(QString &xPhrase)>;
    using OpenWinEntry = std::function<bool(const QString &xMain, const QString &xID, const QVariant &xOpt,
        bool xAutoSearch, QListWidget *xList, bool x3Tier, bool xMulti, QVariant &xReturn)>;
    static DateEntry selectDate;
    static PhraseEntry selectPhrase;
    static OpenWinEntry showOpenWin;
};

// The standard lookup of a lookup edit: vt_Date the calendar, vt_PS the phrase
// picker, else the lookup window of xMain/xID (nothing without xMain) whose column
// xReturnIndex (1 = first) becomes the text. True when text was changed.
QN_UI_EXPORT bool ZtStandardLookup(TValueType type, const QString &xMain, const QString &xID,
    const QVariant &xOpt, int xReturnIndex, QString &text);

// ----- the edit under every edit control

// A line edit with an optional lookup button (and F2); Enter moves on to the next
// control; colours follow the required and display-only flags.
class QN_UI_EXPORT TztEditBase : public QLineEdit {
    Q_OBJECT
public:
    explicit TztEditBase(QWidget *parent = nullptr);

    bool ARequired() const { return m_required; }
    void SetRequired(bool value);
    bool ADisplayOnly() const { return m_displayOnly; }
    void SetDisplayOnly(bool value);

    // The lookup button at the right end of the edit.
    void setLookupButton(bool shown);
    QAction *lookupAction() const { return m_lookup; }
    bool hasLookupButton() const;
    // The button or F2: emits lookupRequested unless display-only.
    void requestLookup();

Q_SIGNALS:
    void lookupRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // The first position a masked edit holding only blanks and separators takes a
    // character at; -1 without a mask or with a character entered.
    int firstBlankOfEmptyMask() const;
    // Read-only because of its data (a read-only bound field), whatever ADisplayOnly says.
    void setLocked(bool locked);
    bool effectiveDisplayOnly() const { return m_displayOnly || m_locked; }
    // Read-only while its dataset's entry is closed (the form browses); looks and tab
    // stop stay, so the value can still be reached, selected and copied.
    void setEntryClosed(bool closed);
    bool takesNoEntry() const { return effectiveDisplayOnly() || m_entryClosed; }

private:
    void updateLook();
    bool m_required = false;
    bool m_displayOnly = false;
    bool m_locked = false;
    bool m_entryClosed = false;
    QAction *m_lookup = nullptr;
};

// Adds a control as a row of a form layout with its caption label (parented like
// the control), named objectName (default "ed" + field) and, with a dataset,
// bound to the field.
template<class C>
C *ZtAddFieldRow(QFormLayout *layout, C *control, plat::db::Dataset *dataSet, const QString &field,
    const QString &caption, const QString &objectName = QString())
{
    control->setObjectName(objectName.isEmpty() ? QStringLiteral("ed") + field : objectName);
    auto *label = new QLabel(caption, control->parentWidget());
    control->setCaptionLabel(label);
    if (dataSet) {
        control->SetDataSource(dataSet);
        control->SetDataField(field);
    }
    layout->addRow(label, control);
    return control;
}
