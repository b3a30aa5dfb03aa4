// The options of a job: the values of a form's condition controls as the option
// XML (root BatchOption or ReportOption, one element per control), and applying
// an option text back to the controls. A job started by the dispatcher or by
// another program accepts the XML, its JSON form (a text beginning "[") and
// preset pairs "name=value||name=value".
#pragma once
#include "qn_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class ConditionControl;
class QObject;
class TdmBase;

class QN_UI_EXPORT JobOptions {
public:
    using Pairs = QList<std::pair<QString, QString>>;

    // The condition controls among the form's child objects, in creation order.
    static QList<ConditionControl *> controls(const QObject *form);
    // The control of that component name (any letter case), or null.
    static ConditionControl *findControl(const QObject *form, const QString &name);
    // The value the option XML holds for the control (empty for a control it skips).
    static QString optionValue(TdmBase &dm, ConditionControl *control);
    // The option XML of the form's controls under the root element xRoot.
    static QString toXml(TdmBase &dm, const QObject *form, const QString &xRoot);
    // The name and value pairs of an option text. An XML text counts only when
    // its root is xRoot; a JSON text is converted first (its root is ReportOption).
    static Pairs parse(TdmBase &dm, const QString &xText, const QString &xRoot);
    // Writes one value into a control; a range also takes "from,to".
    static bool setValue(ConditionControl *control, const QString &xValue);
    // Applies an option text to the form's controls; names without a control
    // (or that the control refuses) are listed in xUnknown. False when nothing applied.
    static bool apply(TdmBase &dm, const QObject *form, const QString &xText, const QString &xRoot,
        QStringList *xUnknown = nullptr);
};
