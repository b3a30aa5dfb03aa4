// The options of a job as a value: ordered name/value pairs, named after the
// components of the job's form (edPathXML, chkUPDATE, sp01). They come from the
// option XML (root BatchOption or ReportOption, one element per condition), its
// JSON form (a text beginning "[") or preset pairs "name=value||name=value", so
// the option texts stored by the dispatcher and schedules keep working.
//
// The one home of the option format: how each kind of condition control holds
// its value in the option XML, written by the data module's DoAddOption and
// read back into the controls.
#pragma once
#include "qn_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class QDomDocument;
class QDomElement;

// The kinds of condition control the option XML knows.
enum class OptionKind { None, ComboBox, CheckBox, Range, ButtonEdit, DbEdit, Edit, MultiSelect };

// One condition as an element of the option XML.
struct QN_CORE_EXPORT OptionElement {
    QString name; // the component name, the element's tag
    QString caption;
    QString kind; // the stored kind name: "TztComboBox", "TCheckBox", ...
    QString shown; // a combo box's shown text (attribute PS)
    QString value;
    QString type = QString(); // the value type a JSON option may name
};

class QN_CORE_EXPORT JobOptions {
public:
    using Pairs = QList<std::pair<QString, QString>>;

    // The mark between the from and to values of a range.
    static const QString RangeMark;

    // ----- the stored form of each kind of control
    // The kind of a control class ("TztComboBox", "TComboBox", "TztCheckBox", "TCheckBox", "TZTRange",
    // "TZTBtnEdit", "TZTDBEdit", "TEdit", "TztMultiSelect", any letter case); xStored gets the name as
    // the option XML spells it. None for any other class.
    static OptionKind kindOf(const QString &xClassName, QString *xStored = nullptr);
    // A combo box: the item index + 1. Reading back: the index, or false when the text is no number.
    static QString comboValue(int xItemIndex);
    static bool comboIndex(const QString &xValue, int &xIndex);
    // A check box: "Y" or "N"; reading back, only "Y" (trimmed) ticks it.
    static QString checkValue(bool xChecked);
    static bool isChecked(const QString &xValue);
    // A range: from + "～" + to. Reading back also takes "from,to"; the parts are not trimmed.
    static QString rangeValue(const QString &xFrom, const QString &xTo);
    static std::pair<QString, QString> rangeParts(const QString &xValue);
    // A multi-select: the values joined by ",".
    static QString listValue(const QStringList &xValues);
    static QStringList listValues(const QString &xValue);
    // Appends the condition's element under the option XML's root.
    static void appendElement(QDomElement &xRoot, const OptionElement &xElement);
    // The option XML as text, unindented, each element's attributes in the order the
    // elements are written (Caption, PS, Kind, Type, then any other by name), so a
    // stored row has the same bytes in every run.
    static QString xmlText(const QDomDocument &xDoc);

    JobOptions() = default;
    explicit JobOptions(Pairs xPairs) : m_pairs(std::move(xPairs)) { }

    // The pairs of an option text. An XML text counts only when its root is xRoot;
    // a JSON text counts under either root. A text that cannot be read gives no
    // pairs, and xError (when given) says why; an empty text is no error.
    static JobOptions parse(const QString &xText, const QString &xRoot = QStringLiteral("BatchOption"),
        QString *xError = nullptr);

    const Pairs &pairs() const { return m_pairs; }
    bool isEmpty() const { return m_pairs.isEmpty(); }
    // Names compare without regard to case, as the component names did.
    bool contains(const QString &xName) const;
    // Replaces the value of the name, or appends the pair.
    void set(const QString &xName, const QString &xValue);

    // ----- readers
    QString text(const QString &xName, const QString &xDefault = QString()) const;
    // "Y", "1" and "True" (any case) are true; an absent name gives the default.
    bool flag(const QString &xName, bool xDefault = false) const;
    // A range "from～to" or "from,to" (a single value is the from value); trimmed.
    std::pair<QString, QString> range(const QString &xName) const;
    // A list "a,b" (empty items left out).
    QStringList list(const QString &xName) const;

    bool operator==(const JobOptions &other) const { return m_pairs == other.m_pairs; }

private:
    Pairs m_pairs;
    qsizetype indexOf(const QString &xName) const;
};
