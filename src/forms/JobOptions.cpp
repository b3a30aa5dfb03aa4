/*
 * Writes a form's condition controls out as option XML and reads option texts back into them. The
 * outward path goes from controls through DoAddOption to toXml or optionValue. The inward path
 * starts in parse, which reduces XML, JSON or preset pairs to one list of names and values; apply
 * then finds each control and hands it the value through setValue. A text that cannot be read
 * yields no pairs, so apply returns false and adds nothing to xUnknown.
 */
#include "forms/JobOptions.h"

#include "data/dmBase.h"
#include "platform/DelphiText.h"

#include <QDomDocument>
#include <QDomElement>
#include <QObject>

using namespace Qt::StringLiterals;

namespace {

const QString kRangeMark = u"～"_s;

bool loadXml(QDomDocument &doc, const QString &text)
{
    return bool(doc.setContent(text));
}

JobOptions::Pairs elementPairs(const QDomElement &root)
{
    JobOptions::Pairs pairs;
    // Only direct children become pairs, in document order; text() also gathers the text of
    // anything nested deeper.
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        pairs.append({ child.tagName(), child.text() });
    return pairs;
}

} // namespace

QList<ConditionControl *> JobOptions::controls(const QObject *form)
{
    QList<ConditionControl *> result;
    if (!form)
        return result;
    // The search is recursive, so controls inside nested containers count as well.
    for (QObject *child : form->findChildren<QObject *>())
        if (auto *control = dynamic_cast<ConditionControl *>(child))
            result.append(control);
    return result;
}

ConditionControl *JobOptions::findControl(const QObject *form, const QString &name)
{
    const QString wanted = plat::trim(name);
    for (ConditionControl *control : controls(form))
        if (control->componentName().compare(wanted, Qt::CaseInsensitive) == 0)
            return control;
    return nullptr;
}

QString JobOptions::optionValue(TdmBase &dm, ConditionControl *control)
{
    auto *object = dynamic_cast<QObject *>(control);
    if (!object)
        return QString();
    QDomDocument doc;
    QDomElement root = doc.createElement(u"BatchOption"_s);
    doc.appendChild(root);
    // A plain edit needs a caption of its own; the value does not depend on it.
    dm.DoAddOption(root, object, control->caption().isEmpty() ? control->componentName() : QString(), QString());
    return root.firstChildElement().text();
}

QString JobOptions::toXml(TdmBase &dm, const QObject *form, const QString &xRoot)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(xRoot);
    doc.appendChild(root);
    for (ConditionControl *control : controls(form)) {
        auto *object = dynamic_cast<QObject *>(control);
        if (!object)
            continue;
        // A plain edit has no caption of its own: the form gives the control's.
        const bool plainEdit = control->className().compare(u"TEdit"_s, Qt::CaseInsensitive) == 0;
        dm.DoAddOption(root, object, plainEdit ? control->caption() : QString(), QString());
    }
    // An indent of -1 makes Qt add no whitespace or line breaks between the elements.
    return doc.toString(-1);
}

JobOptions::Pairs JobOptions::parse(TdmBase &dm, const QString &xText, const QString &xRoot)
{
    // Trimmed first because the first character decides the format: "[" is JSON, "<" is XML,
    // anything else is read as preset pairs.
    const QString text = plat::trim(xText);
    if (text.isEmpty())
        return {};
    if (text.startsWith(u'[')) {
        QDomDocument doc;
        const QString xml = dm.jobJson2Xml(&doc, text);
        QDomDocument loaded;
        if (!loadXml(loaded, xml))
            return {};
        // The converted text's root is not compared with xRoot, unlike in the XML branch below.
        return elementPairs(loaded.documentElement());
    }
    if (text.startsWith(u'<')) {
        QDomDocument doc;
        if (!loadXml(doc, text) || doc.documentElement().tagName() != xRoot)
            return {};
        return elementPairs(doc.documentElement());
    }
    Pairs pairs;
    for (const QString &item : text.split(u"||"_s)) {
        const qsizetype at = item.indexOf(u'=');
        // Skips items without "=" or with nothing before it. "A=1||=2||B||C=x=y" gives A with "1"
        // and C with "x=y", since only the first "=" divides.
        if (at <= 0)
            continue;
        // Only the name is trimmed; spaces in the value are kept.
        pairs.append({ plat::trim(item.left(at)), item.mid(at + 1) });
    }
    return pairs;
}

bool JobOptions::setValue(ConditionControl *control, const QString &xValue)
{
    QString value = xValue;
    // A range value that already holds the mark is left alone, commas included. Otherwise the
    // first comma becomes the mark: "10,20" turns into "10～20", and "10," into "10～" with an empty
    // end.
    if (control->className().compare(u"TZTRange"_s, Qt::CaseInsensitive) == 0 && !value.contains(kRangeMark)) {
        const qsizetype comma = value.indexOf(u',');
        if (comma >= 0)
            value = value.left(comma) + kRangeMark + value.mid(comma + 1);
    }
    return control->setOptionValue(value);
}

bool JobOptions::apply(
    TdmBase &dm, const QObject *form, const QString &xText, const QString &xRoot, QStringList *xUnknown)
{
    bool applied = false;
    // Pairs are applied in order, so a name given twice is written twice, the later value last.
    for (const auto &[name, value] : parse(dm, xText, xRoot)) {
        ConditionControl *control = findControl(form, name);
        if (control && setValue(control, value))
            applied = true;
        else if (xUnknown)
            xUnknown->append(name);
    }
    return applied;
}
