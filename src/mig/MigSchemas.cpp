#include "mig/MigSchemas.h"

#include "core/Global.h"
#include "platform/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QXmlStreamReader>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

using namespace Qt::StringLiterals;

namespace {

// Keeps the first fault libxml2 reports; drops the rest.
void keepFirstSchemaFault(void *xContext, xmlErrorPtr xError)
{
    auto *fault = static_cast<MigSchemaFault *>(xContext);
    if (xError == nullptr || !fault->rule.isEmpty())
        return;
    QString rule = QString::fromUtf8(xError->message ? xError->message : "").trimmed();
    // "Element '{urn:...}TaxType': [facet ...] ..." -> the element apart, the rule after it.
    if (rule.startsWith(u"Element '"_s)) {
        const qsizetype end = rule.indexOf(u"': "_s);
        if (end > 0)
            rule = rule.mid(end + 3);
    }
    fault->rule = rule.isEmpty() ? u"refused"_s : rule;
    fault->line = xError->line;
    const auto *node = static_cast<const xmlNode *>(xError->node);
    if (node != nullptr && node->name != nullptr)
        fault->element = QString::fromUtf8(reinterpret_cast<const char *>(node->name));
}

// libxml2's own handlers are replaced while a schema is read or a document checked.
class SchemaErrorScope {
public:
    explicit SchemaErrorScope(MigSchemaFault *xFault)
        : m_handler(xmlStructuredError), m_context(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(xFault, keepFirstSchemaFault);
    }
    ~SchemaErrorScope() { xmlSetStructuredErrorFunc(m_context, m_handler); }
    SchemaErrorScope(const SchemaErrorScope &) = delete;
    SchemaErrorScope &operator=(const SchemaErrorScope &) = delete;

private:
    xmlStructuredErrorFunc m_handler;
    void *m_context;
};

QString targetNamespaceOf(const QString &xFile)
{
    QFile file(xFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QXmlStreamReader reader(&file);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.attributes().value(u"targetNamespace"_s).toString();
    return QString();
}

} // namespace

struct MigSchemas::Loaded {
    xmlSchemaPtr schema = nullptr;
    QString error; // why the schema could not be read
    ~Loaded()
    {
        if (schema != nullptr)
            xmlSchemaFree(schema);
    }
};

MigSchemas::MigSchemas(const QString &xFolder) : m_folder(xFolder)
{
    xmlInitParser();
}

MigSchemas::~MigSchemas() = default;

QString MigSchemas::DefaultFolder()
{
    const QString folder = qEnvironmentVariable("QN_MIG_XSD");
    if (!folder.isEmpty())
        return folder;
    const QString install = Glb != nullptr ? Glb->InstallPath : QString();
    return plat::paths::toLocal(install + u"/Install/mig-xsd"_s);
}

MigSchemas &MigSchemas::Shared()
{
    static std::unique_ptr<MigSchemas> shared;
    const QString folder = DefaultFolder();
    if (!shared || shared->folder() != folder)
        shared = std::make_unique<MigSchemas>(folder);
    return *shared;
}

void MigSchemas::indexFolder()
{
    m_indexed = true;
    QDirIterator files(m_folder, { u"*.xsd"_s }, QDir::Files, QDirIterator::Subdirectories);
    QStringList found;
    while (files.hasNext())
        found.append(files.next());
    found.sort();
    for (const QString &file : found) {
        const QString target = targetNamespaceOf(file);
        if (target.startsWith(u"urn:GEINV:eInvoiceMessage:"_s) && !m_files.contains(target))
            m_files.insert(target, file);
    }
}

QString MigSchemas::schemaFile(const QString &xNamespace)
{
    if (!m_indexed)
        indexFolder();
    return m_files.value(xNamespace);
}

MigSchemas::Loaded *MigSchemas::schemaOf(const QString &xNamespace, MigSchemaFault &xFault)
{
    auto found = m_loaded.find(xNamespace);
    if (found == m_loaded.end()) {
        auto loaded = std::make_shared<Loaded>();
        const QString file = schemaFile(xNamespace);
        if (file.isEmpty()) {
            loaded->error = u"no schema for "_s + xNamespace + u" in "_s + m_folder;
        } else {
            MigSchemaFault fault;
            SchemaErrorScope scope(&fault);
            xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(QFile::encodeName(file).constData());
            if (parser != nullptr) {
                xmlSchemaSetParserStructuredErrors(parser, keepFirstSchemaFault, &fault);
                loaded->schema = xmlSchemaParse(parser);
                xmlSchemaFreeParserCtxt(parser);
            }
            if (loaded->schema == nullptr)
                loaded->error = u"cannot read the schema "_s + file + u": "_s + fault.rule;
        }
        found = m_loaded.insert(xNamespace, loaded);
    }
    if (found.value()->schema == nullptr) {
        xFault = MigSchemaFault { QString(), found.value()->error, 0 };
        return nullptr;
    }
    return found.value().get();
}

bool MigSchemas::validate(const QByteArray &xBytes, MigSchemaFault &xFault)
{
    xFault = MigSchemaFault();
    SchemaErrorScope scope(&xFault);
    xmlDocPtr doc = xmlReadMemory(xBytes.constData(), int(xBytes.size()), nullptr, nullptr,
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) {
        if (xFault.rule.isEmpty())
            xFault.rule = u"not a well-formed XML document"_s;
        return false;
    }
    const auto freeDoc = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>(doc, xmlFreeDoc);
    const xmlNode *root = xmlDocGetRootElement(doc);
    const QString target = root != nullptr && root->ns != nullptr && root->ns->href != nullptr
        ? QString::fromUtf8(reinterpret_cast<const char *>(root->ns->href))
        : QString();
    Loaded *loaded = schemaOf(target, xFault);
    if (loaded == nullptr) {
        if (root != nullptr)
            xFault.element = QString::fromUtf8(reinterpret_cast<const char *>(root->name));
        return false;
    }
    xmlSchemaValidCtxtPtr check = xmlSchemaNewValidCtxt(loaded->schema);
    if (check == nullptr) {
        xFault.rule = u"out of memory"_s;
        return false;
    }
    xmlSchemaSetValidStructuredErrors(check, keepFirstSchemaFault, &xFault);
    const int result = xmlSchemaValidateDoc(check, doc);
    xmlSchemaFreeValidCtxt(check);
    if (result != 0 && xFault.rule.isEmpty())
        xFault.rule = u"refused"_s;
    return result == 0;
}

bool MigSchemas::validateFile(const QString &xFile, MigSchemaFault &xFault)
{
    QFile file(xFile);
    if (!file.open(QIODevice::ReadOnly)) {
        xFault = MigSchemaFault { QString(), u"cannot read "_s + xFile, 0 };
        return false;
    }
    return validate(file.readAll(), xFault);
}
