// A form's condition controls as job options: the option XML of the controls
// (root BatchOption or ReportOption, one element per control, the values checked
// and in their stored forms), the controls' values as a JobOptions value for a
// run, and an option text applied back to the controls. A job started by the
// dispatcher or by another program accepts the XML, its JSON form (a text
// beginning "[") and preset pairs "name=value||name=value".
#pragma once
#include "qn_export.h"

#include "core/JobOptions.h"

#include <QList>
#include <QString>
#include <QStringList>

class ConditionControl;
class QObject;
class TdmBase;

class QN_UI_EXPORT FormOptions {
public:
    using Pairs = JobOptions::Pairs;

    // The condition controls among the form's child objects, in creation order.
    static QList<ConditionControl *> controls(const QObject *form);
    // The control of that component name (any letter case), or null.
    static ConditionControl *findControl(const QObject *form, const QString &name);
    // The value the option XML holds for the control (empty for a control it skips).
    static QString optionValue(TdmBase &dm, ConditionControl *control);
    // The option XML of the form's controls under the root element xRoot.
    static QString toXml(TdmBase &dm, const QObject *form, const QString &xRoot);
    // The values of the form's conditions (Tag 0) as the controls hold them, unchecked.
    static JobOptions options(const QObject *form);
    // The name and value pairs of an option text.
    static Pairs parse(const QString &xText, const QString &xRoot)
    {
        return JobOptions::parse(xText, xRoot).pairs();
    }
    // Writes one value into a control; a range also takes "from,to".
    static bool setValue(ConditionControl *control, const QString &xValue);
    // Applies an option text to the form's controls; names without a control
    // (or that the control refuses) are listed in xUnknown. False when nothing applied.
    static bool apply(
        const QObject *form, const QString &xText, const QString &xRoot, QStringList *xUnknown = nullptr);
    static bool apply(const QObject *form, const JobOptions &xOptions, QStringList *xUnknown = nullptr);
};
