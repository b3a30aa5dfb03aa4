// Received MIG files: read as a tree of elements found by their local names,
// whatever namespace or prefix the sender wrote. The files come from trading
// partners, so a document type declaration (and with it any entity of its own)
// is refused, and nothing outside the file is ever read.
//
// A file of millions of elements is held in flat tables (a node of 20 bytes, the
// texts in one pool): its memory stays within a few times the file's size.
// An element is a handle into its message; it is valid while the message lives.
#pragma once
#include "qn_export.h"

#include <QList>
#include <QString>

#include <memory>

class MigTree;
class QXmlStreamReader;

class QN_CORE_EXPORT MigElement {
public:
    MigElement() = default;
    // A null element: what a missing element reads as.
    bool isNull() const { return m_doc == nullptr; }
    QString name() const;
    // The element's own text, as written (a value element's value).
    QString text() const;
    // The first child element of the local name; a null element when missing.
    MigElement child(const QString &xName) const;
    // The element at a path of local names ("Main/Seller"); null when a step is missing.
    MigElement at(const QString &xPath) const;
    // The text at the path; empty text when an element of it is missing.
    QString text(const QString &xPath) const { return at(xPath).text(); }
    QList<MigElement> children() const;
    // The child elements from the first of the local name on, in document order
    // (whatever their names); none when no child has it.
    QList<MigElement> childrenFrom(const QString &xName) const;

private:
    friend class MigMessage;
    MigElement(const MigTree *xDoc, int xNode) : m_doc(xDoc), m_node(xNode) { }
    const MigTree *m_doc = nullptr;
    int m_node = -1;
};

class QN_CORE_EXPORT MigMessage {
public:
    static constexpr int kMaxDepth = 64;
    static constexpr qint64 kDefaultMaxFileBytes = 50 * 1024 * 1024;
    // Reads a local file; false with the reason when it cannot be opened, is not
    // well-formed XML (a second root element included), declares a document type,
    // is larger than the settings value Mig/MaxFileBytes (default 50 MB) or nests
    // deeper than any message can (kMaxDepth).
    bool load(const QString &xLocalFile, QString &xError);
    bool parse(const QByteArray &xBytes, QString &xError);
    // The root element when its local name is xRoot; raises plat::Error otherwise.
    MigElement root(const QString &xRoot) const;
    // The root element, whatever its name.
    MigElement root() const;

private:
    bool read(QXmlStreamReader &xReader, QString &xError);
    std::shared_ptr<const MigTree> m_doc;
};
