/*
 * Carries values between a form's condition controls and job options, in both directions. Outward,
 * toXml and optionValue let the data module's DoAddOption write the elements, while options copies
 * each control's own text. Inward, apply parses a text, looks up each name with findControl and
 * writes the value through setValue. Nothing is kept between calls: the controls are searched
 * afresh each time.
 */
#include "forms/FormOptions.h"

#include "data/dmBase.h"
#include "platform/TrimText.h"

#include <QDomDocument>
#include <QDomElement>
#include <QObject>

using namespace Qt::StringLiterals;

QList<ConditionControl *> FormOptions::controls(const QObject *form)
{
    QList<ConditionControl *> result;
    if (!form)
        return result;
    // findChildren descends through all levels, so controls nested in panels or pages are found
    // too. The dynamic_cast picks out the objects that also implement ConditionControl.
    for (QObject *child : form->findChildren<QObject *>())
        if (auto *control = dynamic_cast<ConditionControl *>(child))
            result.append(control);
    return result;
}

ConditionControl *FormOptions::findControl(const QObject *form, const QString &name)
{
    const QString wanted = plat::trim(name);
    // With two controls of the same name, the first one in the list wins.
    for (ConditionControl *control : controls(form))
        if (control->componentName().compare(wanted, Qt::CaseInsensitive) == 0)
            return control;
    return nullptr;
}

QString FormOptions::optionValue(TdmBase &dm, ConditionControl *control)
{
    auto *object = dynamic_cast<QObject *>(control);
    if (!object)
        return QString();
    // A scratch document takes the single element, only to read its text back. If DoAddOption adds
    // nothing, the first child is null and its text is empty.
    QDomDocument doc;
    QDomElement root = doc.createElement(u"BatchOption"_s);
    doc.appendChild(root);
    // A plain edit needs a caption of its own; the value does not depend on it.
    dm.DoAddOption(
        root, object, control->caption().isEmpty() ? control->componentName() : QString(), QString());
    return root.firstChildElement().text();
}

QString FormOptions::toXml(TdmBase &dm, const QObject *form, const QString &xRoot)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(xRoot);
    doc.appendChild(root);
    for (ConditionControl *control : controls(form)) {
        auto *object = dynamic_cast<QObject *>(control);
        if (!object)
            continue;
        // A plain edit has no caption of its own: the form gives the control's.
        const bool plainEdit = JobOptions::kindOf(control->className()) == OptionKind::Edit;
        dm.DoAddOption(root, object, plainEdit ? control->caption() : QString(), QString());
    }
    return JobOptions::xmlText(doc);
}

JobOptions FormOptions::options(const QObject *form)
{
    JobOptions result;
    // Controls with a non-zero tag are left out here, whereas toXml passes on every control.
    for (ConditionControl *control : controls(form))
        if (control->tag() == 0)
            result.set(control->componentName(), control->optionText());
    return result;
}

bool FormOptions::setValue(ConditionControl *control, const QString &xValue)
{
    return control->setOptionValue(xValue);
}

bool FormOptions::apply(
    const QObject *form, const QString &xText, const QString &xRoot, QStringList *xUnknown)
{
    return apply(form, JobOptions::parse(xText, xRoot), xUnknown);
}

bool FormOptions::apply(const QObject *form, const JobOptions &xOptions, QStringList *xUnknown)
{
    // One written value is enough for true, and values already written stay when a later name
    // fails; a caller needing all of them must look at xUnknown.
    bool applied = false;
    for (const auto &[name, value] : xOptions.pairs()) {
        ConditionControl *control = findControl(form, name);
        if (control && setValue(control, value))
            applied = true;
        else if (xUnknown)
            xUnknown->append(name);
    }
    return applied;
}
