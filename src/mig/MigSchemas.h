// The platform's MIG schemas (the installation's "Install\mig-xsd"), and the
// check of a MIG file against the schema of its root's namespace
// ("urn:GEINV:eInvoiceMessage:<type>:<version>").
//
// Each schema is read once per run and kept; libxml2's messages go to a
// handler of their own, never to the standard error.
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

// The first fault of a document: the element it is in (empty when the document
// itself cannot be read) and the rule it breaks.
struct QN_CORE_EXPORT MigSchemaFault {
    QString element;
    QString rule;
    int line = 0;
};

// A document as a reader of its bytes meets it: the root (its name, namespace
// and xsi:schemaLocation), then each element below it opened, its text and the
// element closed (the whitespace between elements left out).
struct QN_CORE_EXPORT MigOutline {
    enum class Step : quint8 { Open, Text, Close };
    QString root;
    QString namespaceUri;
    QString schemaLocation;
    QList<std::pair<Step, QString>> steps; // an element's name, or a text
};

class QN_CORE_EXPORT MigSchemas {
public:
    // The folder holding the schemas (v31/, v41/, common/ below it).
    explicit MigSchemas(const QString &xFolder);
    ~MigSchemas();
    MigSchemas(const MigSchemas &) = delete;
    MigSchemas &operator=(const MigSchemas &) = delete;

    // $QN_MIG_XSD when set, else the installation's "Install\mig-xsd".
    static QString DefaultFolder();
    // The schemas of DefaultFolder(), shared by every job of the run (the folder
    // is read again when DefaultFolder() names another one).
    static MigSchemas &Shared();

    const QString &folder() const { return m_folder; }
    // The schema file of a root namespace; empty when the folder has none.
    QString schemaFile(const QString &xNamespace);

    // True when the document validates; otherwise xFault holds its first fault
    // (a document without a schema for its namespace does not validate).
    bool validate(const QByteArray &xBytes, MigSchemaFault &xFault);
    // The same check of a document as it is built, without reading its bytes
    // again: the verdict and fault its bytes would get.
    bool validate(const MigOutline &xDocument, MigSchemaFault &xFault);
    bool validateFile(const QString &xFile, MigSchemaFault &xFault);

private:
    struct Loaded;
    Loaded *schemaOf(const QString &xNamespace, MigSchemaFault &xFault);
    void indexFolder();

    QString m_folder;
    bool m_indexed = false;
    QHash<QString, QString> m_files; // target namespace -> schema file
    QHash<QString, std::shared_ptr<Loaded>> m_loaded;
};
