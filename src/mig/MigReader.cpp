/*
 * Reads an XML message into a flat tree and lets callers walk it by element name. load() checks
 * the size and streams the file, parse() takes bytes, and both hand a stream reader to read(),
 * which builds nodes, names and pooled texts in one pass. The tree is put into m_doc only when the
 * whole document was read, so a failed read leaves a message whose root() is null. MigElement
 * handles are a plain pointer and a node index into that tree; null handles answer lookups with
 * empty text, null elements or empty lists.
 */
#include "mig/MigReader.h"

#include "platform/Errors.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <deque>

using namespace Qt::StringLiterals;

// The elements of one message in document order. Blocks (std::deque) rather than
// one growing array: a large file never needs its tables twice while they grow.
class MigTree {
public:
    // Links are indexes into nodes, -1 for none. Index 0 is the root, which is never a child or
    // sibling.
    struct Node {
        qint32 name = 0; // index into names
        qint32 firstChild = -1;
        qint32 nextSibling = -1;
        quint32 textStart = 0; // into texts
        qint32 textLength = 0;
    };
    std::deque<Node> nodes;
    std::deque<QChar> texts;
    QList<QString> names;

    QString text(const Node &node) const
    {
        // The pool's blocks are not contiguous, so the text is copied out; the copy fills every
        // character left uninitialized here.
        QString result(node.textLength, Qt::Uninitialized);
        const auto from = texts.begin() + node.textStart;
        std::copy(from, from + node.textLength, result.begin());
        return result;
    }
    int child(int node, const QString &name) const
    {
        for (int c = nodes[node].firstChild; c >= 0; c = nodes[c].nextSibling)
            if (names[nodes[c].name] == name)
                return c;
        return -1;
    }
};

QString MigElement::name() const
{
    return m_doc ? m_doc->names[m_doc->nodes[m_node].name] : QString();
}

QString MigElement::text() const
{
    return m_doc ? m_doc->text(m_doc->nodes[m_node]) : QString();
}

MigElement MigElement::child(const QString &xName) const
{
    if (!m_doc)
        return {};
    const int c = m_doc->child(m_node, xName);
    return c >= 0 ? MigElement(m_doc, c) : MigElement();
}

QList<MigElement> MigElement::children() const
{
    QList<MigElement> result;
    if (m_doc)
        for (int c = m_doc->nodes[m_node].firstChild; c >= 0; c = m_doc->nodes[c].nextSibling)
            result.append(MigElement(m_doc, c));
    return result;
}

// Children A, B, C, B asked for from B give B, C, B: the name only picks the starting point.
QList<MigElement> MigElement::childrenFrom(const QString &xName) const
{
    QList<MigElement> result;
    if (!m_doc)
        return result;
    int c = m_doc->child(m_node, xName);
    for (; c >= 0; c = m_doc->nodes[c].nextSibling)
        result.append(MigElement(m_doc, c));
    return result;
}

// Each step takes the first child of its name, so with two Item children "Item/Name" looks only
// into the first. An empty path is one empty step, which matches no element and gives a null
// element.
MigElement MigElement::at(const QString &xPath) const
{
    MigElement element = *this;
    for (const QString &step : xPath.split(u'/')) {
        element = element.child(step);
        if (element.isNull())
            break;
    }
    return element;
}

bool MigMessage::load(const QString &xLocalFile, QString &xError)
{
    // Dropped first, so that a failure below cannot leave the former message readable. Elements
    // taken from it must not be used afterwards, unless a copy of the message still shares the
    // tree.
    m_doc.reset();
    QFile file(xLocalFile);
    if (!file.open(QIODevice::ReadOnly)) {
        xError = file.errorString();
        return false;
    }
    const qint64 limit = plat::settings::read(u"Mig"_s, u"MaxFileBytes"_s, kDefaultMaxFileBytes).toLongLong();
    // A file of exactly the limit passes.
    if (file.size() > limit) {
        xError = u"檔案大小 %1 bytes 超過上限 %2 bytes"_s.arg(file.size()).arg(limit);
        return false;
    }
    // Read as a stream: the file's bytes are never held whole beside the tree.
    QXmlStreamReader reader(&file);
    if (!read(reader, xError))
        return false;
    // A device failure is looked for apart from the XML result; the tree read() has already stored
    // is dropped with it.
    if (file.error() != QFileDevice::NoError) {
        xError = file.errorString();
        m_doc.reset();
        return false;
    }
    return true;
}

bool MigMessage::parse(const QByteArray &xBytes, QString &xError)
{
    m_doc.reset();
    QXmlStreamReader reader(xBytes);
    return read(reader, xError);
}

bool MigMessage::read(QXmlStreamReader &xReader, QString &xError)
{
    auto doc = std::make_shared<MigTree>();
    QHash<QString, int> nameIndex;
    // The open elements, each with its last child so far.
    struct Open {
        int node;
        // -1 until the first child is linked
        int lastChild;
    };
    QList<Open> open;
    bool rootSeen = false;
    while (!xReader.atEnd()) {
        switch (xReader.readNext()) {
        case QXmlStreamReader::DTD:
            xError = u"不接受含文件類型宣告(DTD)的XML"_s;
            return false;
        case QXmlStreamReader::StartElement: {
            // Checked before the element is pushed: with 63 open the 64th level still passes, with
            // 64 open the next is refused.
            if (open.size() >= kMaxDepth) {
                xError = u"XML 巢狀層數超過 %1 層 (line %2)"_s.arg(kMaxDepth).arg(xReader.lineNumber());
                return false;
            }
            const QStringView local = xReader.name();
            auto found = nameIndex.constFind(local.toString());
            if (found == nameIndex.cend()) {
                // The index is the list's size before the append, so the hash and names stay in
                // step.
                found = nameIndex.insert(local.toString(), int(doc->names.size()));
                doc->names.append(local.toString());
            }
            const int node = int(doc->nodes.size());
            doc->nodes.emplace_back();
            doc->nodes.back().name = found.value();
            if (open.isEmpty()) {
                rootSeen = true;
            } else {
                Open &parent = open.last();
                // The first child is linked from its parent, a later one from the sibling before
                // it; lastChild saves walking the chain for each new element.
                if (parent.lastChild < 0) {
                    MigTree::Node &p = doc->nodes[parent.node];
                    p.firstChild = node;
                    if (doc->text(p).trimmed().isEmpty())
                        p.textLength = 0; // the layout before the first child
                } else {
                    doc->nodes[parent.lastChild].nextSibling = node;
                }
                parent.lastChild = node;
            }
            open.append({ node, -1 });
            break;
        }
        case QXmlStreamReader::EndElement:
            open.removeLast();
            break;
        case QXmlStreamReader::Characters:
            // Each text belongs to the innermost open element only; the layout
            // between child elements is no text. An element's texts lie together in
            // the pool unless a child's text came between them (mixed content): then
            // its text so far moves to the end.
            if (!open.isEmpty() && !(xReader.isWhitespace() && open.last().lastChild >= 0)) {
                const QStringView text = xReader.text();
                MigTree::Node &node = doc->nodes[open.last().node];
                // For <a>xy<b>z</b>w</a> the pool holds "xyz" when "w" arrives. The text of a ends
                // at 2, not 3, so "xy" is copied to position 3 and "w" follows it: a reads "xyw"
                // from 3, and the old copy stays unused in the pool.
                if (node.textLength > 0 && node.textStart + quint32(node.textLength) != doc->texts.size()) {
                    const QString before = doc->text(node);
                    node.textStart = quint32(doc->texts.size());
                    doc->texts.insert(doc->texts.end(), before.begin(), before.end());
                } else if (node.textLength == 0) {
                    node.textStart = quint32(doc->texts.size());
                }
                doc->texts.insert(doc->texts.end(), text.begin(), text.end());
                node.textLength += qint32(text.size());
            }
            break;
        default:
            break;
        }
    }
    if (xReader.hasError() || !rootSeen) {
        xError = xReader.hasError()
            ? xReader.errorString() + u" (line "_s + QString::number(xReader.lineNumber()) + u", column "_s
                + QString::number(xReader.columnNumber()) + u')'
            : u"XML 檔沒有根節點"_s;
        return false;
    }
    m_doc = std::move(doc);
    return true;
}

// With nothing loaded the root is null and its name empty, so asking for a named root raises here
// too.
MigElement MigMessage::root(const QString &xRoot) const
{
    const MigElement element = root();
    if (element.name() != xRoot)
        throw plat::Error(u"根節點為 "_s + element.name() + u",應為 "_s + xRoot);
    return element;
}

// read() adds nodes in document order, so the root is node 0.
MigElement MigMessage::root() const
{
    return m_doc ? MigElement(m_doc.get(), 0) : MigElement();
}
