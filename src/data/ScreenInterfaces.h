// What the data module asks of the screen, which the controls and the shell
// implement and install: a data-aware combo box's pick list, the showing of a
// form, and a job form's condition control as the job options read it.
#pragma once
#include "core/DbTypes.h"
#include "core/JobOptions.h"
#include "qn_export.h"

#include <QString>
#include <QStringList>

class QObject;

// What getDRVMD fills: the pick list of a data-aware combo box (the controls'
// TztComboBox implements it).
class QN_CORE_EXPORT ComboBoxTarget {
public:
    virtual ~ComboBoxTarget() = default;
    // Mapped items: each item is the display text, a tab and the stored value.
    virtual void setMapItems(bool mapped) = 0;
    virtual void clearItems() = 0;
    virtual void addItem(const QString &item) = 0;
    virtual QString caption() const = 0;
    virtual QString dataField() const = 0;
};

// What MyShowForm asks of the shell, which installs it at start-up.
class QN_CORE_EXPORT FormShell {
public:
    virtual ~FormShell() = default;
    virtual int tag(QObject *form) = 0;
    virtual void close(QObject *form) = 0;
    virtual void setCaption(QObject *form, const QString &caption) = 0;
    // Style normal, sizeable border, system menu and maximise icons; shown modally.
    virtual void showDialog(QObject *form) = 0;
    // Style normal, shown modeless (the program runs as a library).
    virtual void showModeless(QObject *form) = 0;
    // Style normal, not shown (REST runs).
    virtual void setNormalStyle(QObject *form) = 0;
    // MDI child, which shows it inside the main window.
    virtual void showMdiChild(QObject *form) = 0;
};

// A condition control of a job form as the job options read it (the controls
// implement it beside their widget class; DoAddOption finds it by dynamic_cast).
class QN_CORE_EXPORT ConditionControl {
public:
    virtual ~ConditionControl() = default;
    // The control's class: "TztComboBox", "TComboBox", "TztCheckBox", "TCheckBox", "TZTRange",
    // "TZTBtnEdit", "TZTDBEdit", "TEdit" or "TztMultiSelect" (any letter case).
    virtual QString className() const = 0;
    virtual QString componentName() const = 0;
    virtual int tag() const = 0;
    // GetCaption of the edit, combo and button-edit controls; the own text of the others.
    virtual QString caption() const = 0;
    // The shown text (combo boxes, edits).
    virtual QString text() const = 0;
    virtual int itemIndex() const { return -1; }
    virtual bool checked() const { return false; }
    // The condition on xField (range, button-edit, DB edit, multi-select); the call
    // refreshes value(), valueA() and valueB().
    virtual QString addWhere(QString &xWhere, const QString &xField, const QString &xCompare) = 0;
    virtual QString value() const { return QString(); } // FValue
    virtual QString valueA() const { return QString(); } // FValueA of a range
    virtual QString valueB() const { return QString(); } // FValueB of a range
    virtual QStringList chosenValues() const { return {}; } // the items of a multi-select's FList
    // Writes an option value back, in the form the option XML holds it (JobOptions reads
    // each kind's form); false when the control cannot take it.
    virtual bool setOptionValue(const QString &xValue)
    {
        (void)xValue;
        return false;
    }
    // The value as the control holds it, before any check, in the form the option XML
    // holds it (JobOptions writes each kind's form).
    virtual QString optionText() const
    {
        switch (JobOptions::kindOf(className())) {
        case OptionKind::ComboBox:
            return JobOptions::comboValue(itemIndex());
        case OptionKind::CheckBox:
            return JobOptions::checkValue(checked());
        case OptionKind::Range:
            return JobOptions::rangeValue(valueA(), valueB());
        case OptionKind::MultiSelect:
            return JobOptions::listValue(chosenValues());
        default:
            return text();
        }
    }
    // True when the condition holds a value (a required control must).
    virtual bool hasValue() const
    {
        return !text().trimmed().isEmpty() || !value().trimmed().isEmpty() || !valueA().trimmed().isEmpty()
            || !valueB().trimmed().isEmpty() || !chosenValues().isEmpty();
    }
    // Marks the control as required (its colour); the form keeps the list itself.
    virtual void setRequired(bool xRequired) { (void)xRequired; }
    // The caption and the value type a job gives its condition (controls without them ignore them).
    virtual void setCaption(const QString &xCaption) { (void)xCaption; }
    virtual void setValueType(TValueType xType) { (void)xType; }
};
