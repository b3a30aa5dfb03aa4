#include "mig/MigReader.h"

#include "platform/Errors.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

const MigElement &nullElement()
{
    static const MigElement empty;
    return empty;
}

} // namespace

const MigElement &MigElement::child(const QString &xName) const
{
    for (const MigElement &element : m_children)
        if (element.m_name == xName)
            return element;
    return nullElement();
}

QList<const MigElement *> MigElement::childrenFrom(const QString &xName) const
{
    QList<const MigElement *> result;
    for (const MigElement &element : m_children)
        if (!result.isEmpty() || element.m_name == xName)
            result << &element;
    return result;
}

const MigElement &MigElement::at(const QString &xPath) const
{
    const MigElement *element = this;
    for (const QString &step : xPath.split(u'/')) {
        element = &element->child(step);
        if (element->isNull())
            break;
    }
    return *element;
}

bool MigMessage::load(const QString &xLocalFile, QString &xError)
{
    QFile file(xLocalFile);
    if (!file.open(QIODevice::ReadOnly)) {
        xError = file.errorString();
        return false;
    }
    const qint64 limit = plat::settings::read(u"Mig"_s, u"MaxFileBytes"_s, kDefaultMaxFileBytes).toLongLong();
    if (file.size() > limit) {
        xError = u"檔案大小 %1 bytes 超過上限 %2 bytes"_s.arg(file.size()).arg(limit);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        xError = file.errorString();
        return false;
    }
    return parse(bytes, xError);
}

bool MigMessage::parse(const QByteArray &xBytes, QString &xError)
{
    m_root = MigElement();
    QXmlStreamReader reader(xBytes);
    QList<MigElement *> open;
    bool rootSeen = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            xError = u"不接受含文件類型宣告(DTD)的XML"_s;
            return false;
        case QXmlStreamReader::StartElement: {
            MigElement *element = nullptr;
            if (open.isEmpty()) {
                rootSeen = true;
                element = &m_root;
            } else {
                open.last()->m_children.append(MigElement());
                element = &open.last()->m_children.last();
            }
            element->m_name = reader.name().toString();
            open.append(element);
            if (open.size() > kMaxDepth) {
                xError = u"XML 巢狀層數超過 %1 層 (line %2)"_s.arg(kMaxDepth).arg(reader.lineNumber());
                m_root = MigElement();
                return false;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            open.removeLast();
            break;
        case QXmlStreamReader::Characters:
            // Each text belongs to the innermost open element only: copying it into every
            // ancestor made a deeply nested file cost its size times its depth.
            if (!open.isEmpty())
                open.last()->m_text += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || !rootSeen) {
        xError = reader.hasError()
            ? reader.errorString() + u" (line "_s + QString::number(reader.lineNumber()) + u", column "_s
                + QString::number(reader.columnNumber()) + u')'
            : u"XML 檔沒有根節點"_s;
        m_root = MigElement();
        return false;
    }
    return true;
}

const MigElement &MigMessage::root(const QString &xRoot) const
{
    if (m_root.name() != xRoot)
        throw plat::Error(u"根節點為 "_s + m_root.name() + u",應為 "_s + xRoot);
    return m_root;
}
