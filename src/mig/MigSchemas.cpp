/*
 * Checks MIG messages against the XML schemas of a folder, using libxml2 loaded on demand. A
 * message comes either as bytes, which libxml2 streams through the check, or as a MigOutline,
 * whose steps are replayed as parser events without writing any XML. Both ways pick the schema by
 * the root's namespace through schemaOf(), which reads each schema once and remembers failures as
 * well. While a check runs, libxml2's reports go to keepFirstSchemaFault(), so the caller's
 * MigSchemaFault tells the first reason for a refusal. libxmlReady() has to succeed before an
 * error scope is opened or a check is made.
 */
#include "mig/MigSchemas.h"

#include "core/Global.h"
#include "platform/OnDemandLibrary.h"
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

// libxml2, loaded with the first schema check: most runs check no file.
// clang-format off
#define QN_LIBXML_FUNCTIONS(X) \
    X(xmlInitParser) \
    X(xmlSetStructuredErrorFunc) \
    X(xmlSchemaFree) \
    X(xmlSchemaNewParserCtxt) \
    X(xmlSchemaSetParserStructuredErrors) \
    X(xmlSchemaParse) \
    X(xmlSchemaFreeParserCtxt) \
    X(xmlReadMemory) \
    X(xmlFreeDoc) \
    X(xmlDocGetRootElement) \
    X(xmlSchemaNewValidCtxt) \
    X(xmlSchemaSetValidStructuredErrors) \
    X(xmlSchemaValidateDoc) \
    X(xmlSchemaValidateStream) \
    X(xmlParserInputBufferCreateMem) \
    X(xmlSchemaFreeValidCtxt) \
    X(xmlSchemaSAXPlug) \
    X(xmlSchemaSAXUnplug) \
    X(xmlSchemaIsValid) \
    X(__xmlStructuredError) \
    X(__xmlStructuredErrorContext)
// clang-format on

struct LibXml {
// Each slot has the type of the function libxml2 declares under that name. A function added to the
// list above is thereby both declared here and bound in libxml().
#define QN_LIBXML_SLOT(name) decltype(&::name) name = nullptr;
    QN_LIBXML_FUNCTIONS(QN_LIBXML_SLOT)
#undef QN_LIBXML_SLOT
    QString error;
};

// The static is filled at the first call and kept for the rest of the run, a failed load included.
// Callers look at error before calling through a slot.
const LibXml &libxml()
{
    static const LibXml functions
        = plat::openFunctions<LibXml>(QN_LIBXML_SONAME, [](plat::OnDemandLibrary &library, LibXml &f) {
              bool all = true;
// The && stops binding at the first name that fails, so the slots after it stay null.
#define QN_LIBXML_BIND(name) all = all && library.bind(f.name, #name);
              QN_LIBXML_FUNCTIONS(QN_LIBXML_BIND)
#undef QN_LIBXML_BIND
              return all;
          });
    return functions;
}

// Keeps the first fault libxml2 reports; drops the rest.
void keepFirstSchemaFault(void *xContext, xmlErrorPtr xError)
{
    auto *fault = static_cast<MigSchemaFault *>(xContext);
    // A non-empty rule marks the fault as taken, which is why it has to be empty before a check
    // starts.
    if (xError == nullptr || !fault->rule.isEmpty())
        return;
    QString rule = QString::fromUtf8(xError->message ? xError->message : "").trimmed();
    // "Element '{urn:...}TaxType': [facet ...] ..." -> the element apart, the rule after it.
    if (rule.startsWith(u"Element '"_s)) {
        // In "Element '{urn:x}TaxType': [facet ...]" end is the closing quote; skipping the three
        // characters quote, colon and blank leaves "[facet ...]".
        const qsizetype end = rule.indexOf(u"': "_s);
        if (end > 0)
            rule = rule.mid(end + 3);
    }
    fault->rule = rule.isEmpty() ? u"refused"_s : rule;
    fault->line = xError->line;
    const auto *node = static_cast<const xmlNode *>(xError->node);
    if (node != nullptr && node->name != nullptr) {
        fault->element = QString::fromUtf8(reinterpret_cast<const char *>(node->name));
    } else {
        // A checked stream has no nodes: the element as the message names it,
        // "Element '{namespace}Name': ...".
        const QString message = QString::fromUtf8(xError->message ? xError->message : "");
        if (message.startsWith(u"Element '"_s)) {
            const qsizetype end = message.indexOf(u"': "_s);
            if (end > 0) {
                // The name starts after the 9 characters of "Element '". From "{urn:x}TaxType" the
                // part after the last brace is kept; with no brace lastIndexOf gives -1 and the
                // whole name stays.
                const QString name = message.mid(9, end - 9);
                fault->element = name.mid(name.lastIndexOf(u'}') + 1);
            }
        }
    }
}

// The namespace of a document's root element ("" when it has none or cannot be read).
QString rootNamespace(const QByteArray &xBytes)
{
    // Reading stops at the first start tag, so a mistake later in the document is not noticed
    // here.
    QXmlStreamReader reader(xBytes);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.namespaceUri().toString();
    return QString();
}

// Local name of the root without its prefix, empty when no start tag can be read.
QString rootName(const QByteArray &xBytes)
{
    QXmlStreamReader reader(xBytes);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.name().toString();
    return QString();
}

// libxml2's own handlers are replaced while a schema is read or a document checked.
class SchemaErrorScope {
public:
    // The handler and context in force are saved before the new ones are set. Scopes can therefore
    // nest: schemaOf() opens one inside that of validate(), and its end brings the outer fault
    // back into use.
    explicit SchemaErrorScope(MigSchemaFault *xFault)
        : m_handler(*libxml().__xmlStructuredError()), m_context(*libxml().__xmlStructuredErrorContext())
    {
        libxml().xmlSetStructuredErrorFunc(xFault, keepFirstSchemaFault);
    }
    // Without this libxml2 would go on reporting into a fault that may no longer exist.
    ~SchemaErrorScope() { libxml().xmlSetStructuredErrorFunc(m_context, m_handler); }
    // A copy would restore the saved handler a second time, at the wrong moment.
    SchemaErrorScope(const SchemaErrorScope &) = delete;
    SchemaErrorScope &operator=(const SchemaErrorScope &) = delete;

private:
    xmlStructuredErrorFunc m_handler;
    void *m_context;
};

// False, with the reason, when libxml2 cannot be used.
bool libxmlReady(MigSchemaFault &xFault)
{
    // Clears what an earlier check left in a reused fault; a rule still set would make
    // keepFirstSchemaFault() drop the new reports.
    xFault = MigSchemaFault();
    if (libxml().error.isEmpty())
        return true;
    xFault.rule = u"libxml2: "_s + libxml().error;
    return false;
}

// A check against the schema that keeps its first fault; null when out of memory.
xmlSchemaValidCtxtPtr newCheck(xmlSchemaPtr xSchema, MigSchemaFault &xFault)
{
    // The caller frees the result with xmlSchemaFreeValidCtxt(). It keeps a pointer to xFault,
    // which must live as long.
    xmlSchemaValidCtxtPtr check = libxml().xmlSchemaNewValidCtxt(xSchema);
    if (check == nullptr)
        xFault.rule = u"out of memory"_s;
    else
        libxml().xmlSchemaSetValidStructuredErrors(check, keepFirstSchemaFault, &xFault);
    return check;
}

// Reads only as far as the schema's root tag. A file that cannot be read or names no target gives
// empty text, which indexFolder() passes over.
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

// Owns one parsed schema, or holds the reason there is none. It is shared by pointer, as a copied
// struct would free the schema twice.
struct MigSchemas::Loaded {
    xmlSchemaPtr schema = nullptr;
    QString error; // why the schema could not be read
    ~Loaded()
    {
        if (schema != nullptr)
            libxml().xmlSchemaFree(schema);
    }
};

// Neither reads the folder nor fails without libxml2: the index is built when a schema is first
// looked up, and validate() reports a library that could not be loaded.
MigSchemas::MigSchemas(const QString &xFolder) : m_folder(xFolder)
{
    if (libxml().error.isEmpty())
        libxml().xmlInitParser();
}

MigSchemas::~MigSchemas() = default;

// A non-empty QN_MIG_XSD wins and is returned as it stands; only the folder below the install path
// goes through toLocal().
QString MigSchemas::DefaultFolder()
{
    const QString folder = qEnvironmentVariable("QN_MIG_XSD");
    if (!folder.isEmpty())
        return folder;
    const QString install = Glb != nullptr ? Glb->InstallPath : QString();
    return plat::paths::toLocal(install + u"/Install/mig-xsd"_s);
}

// The folder is worked out at each call. When it has changed, the old set is destroyed with its
// parsed schemas, so a reference must not be kept across such a change.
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
    // Set whatever the scan finds, so an empty or missing folder is scanned once and files added
    // later are not seen by this object.
    m_indexed = true;
    QDirIterator files(m_folder, { u"*.xsd"_s }, QDir::Files, QDirIterator::Subdirectories);
    QStringList found;
    while (files.hasNext())
        found.append(files.next());
    // The iterator promises no order. Sorted by path, the first file of a namespace wins each
    // time: of a/x.xsd and b/x.xsd with the same target, a/x.xsd is used.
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

// Returns the schema of the namespace, or null with the reason in xFault. The pointer belongs to
// m_loaded and must not be freed by the caller.
MigSchemas::Loaded *MigSchemas::schemaOf(const QString &xNamespace, MigSchemaFault &xFault)
{
    auto found = m_loaded.find(xNamespace);
    // Failures are stored too, so a missing or broken schema is not tried again for each message.
    if (found == m_loaded.end()) {
        auto loaded = std::make_shared<Loaded>();
        const QString file = schemaFile(xNamespace);
        if (file.isEmpty()) {
            loaded->error = u"no schema for "_s + xNamespace + u" in "_s + m_folder;
        } else {
            // Reports about the schema itself go to a fault of their own and end up in the stored
            // error, where later calls find them as well.
            MigSchemaFault fault;
            SchemaErrorScope scope(&fault);
            xmlSchemaParserCtxtPtr parser
                = libxml().xmlSchemaNewParserCtxt(QFile::encodeName(file).constData());
            if (parser != nullptr) {
                libxml().xmlSchemaSetParserStructuredErrors(parser, keepFirstSchemaFault, &fault);
                loaded->schema = libxml().xmlSchemaParse(parser);
                libxml().xmlSchemaFreeParserCtxt(parser);
            }
            if (loaded->schema == nullptr)
                loaded->error = u"cannot read the schema "_s + file + u": "_s + fault.rule;
        }
        found = m_loaded.insert(xNamespace, loaded);
    }
    if (found.value()->schema == nullptr) {
        // The element is left empty because only the caller knows the document's root; each
        // validate() fills it in.
        xFault = MigSchemaFault { QString(), found.value()->error, 0 };
        return nullptr;
    }
    return found.value().get();
}

bool MigSchemas::validate(const QByteArray &xBytes, MigSchemaFault &xFault)
{
    if (!libxmlReady(xFault))
        return false;
    SchemaErrorScope scope(&xFault);
    // The schema is the one of the root's namespace; the document is then read
    // once, checked as it is read (no tree of it is built).
    Loaded *loaded = schemaOf(rootNamespace(xBytes), xFault);
    if (loaded == nullptr) {
        // A document that is no XML says so, else the root without a schema.
        xmlDocPtr doc = libxml().xmlReadMemory(xBytes.constData(), int(xBytes.size()), nullptr, nullptr,
            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        // Replaces the "no schema" reason: bytes that do not parse have no dependable namespace,
        // so the missing schema would mislead.
        if (doc == nullptr) {
            xFault = MigSchemaFault { QString(), u"not a well-formed XML document"_s, 0 };
            return false;
        }
        libxml().xmlFreeDoc(doc);
        xFault.element = rootName(xBytes);
        return false;
    }
    xmlSchemaValidCtxtPtr check = newCheck(loaded->schema, xFault);
    if (check == nullptr)
        return false;
    // The buffer is the parser's from here on (freed with it).
    xmlParserInputBufferPtr input = libxml().xmlParserInputBufferCreateMem(
        xBytes.constData(), int(xBytes.size()), XML_CHAR_ENCODING_NONE);
    // -1 stands in for a run that could not start. xmlSchemaValidateStream() gives 0 for a valid
    // document and another value for a refusal or an internal error.
    const int result = input == nullptr
        ? -1
        : libxml().xmlSchemaValidateStream(check, input, XML_CHAR_ENCODING_NONE, nullptr, nullptr);
    libxml().xmlSchemaFreeValidCtxt(check);
    // A refusal carries a rule even when libxml2 reported nothing.
    if (result != 0 && xFault.rule.isEmpty())
        xFault.rule = input == nullptr ? u"out of memory"_s : u"refused"_s;
    return result == 0;
}

// Replays the outline through libxml2's SAX interface. The order matters: plug, root start, steps,
// root end, unplug, verdict, free.
bool MigSchemas::validate(const MigOutline &xDocument, MigSchemaFault &xFault)
{
    if (!libxmlReady(xFault))
        return false;
    SchemaErrorScope scope(&xFault);
    Loaded *loaded = schemaOf(xDocument.namespaceUri, xFault);
    if (loaded == nullptr) {
        xFault.element = xDocument.root;
        return false;
    }
    xmlSchemaValidCtxtPtr check = newCheck(loaded->schema, xFault);
    if (check == nullptr)
        return false;
    // The checker takes the events a reader of the bytes would hand it.
    xmlSAXHandlerPtr events = nullptr;
    void *context = nullptr;
    // Sets events and context to the checker's own pair; the calls below go through them.
    xmlSchemaSAXPlugPtr plug = libxml().xmlSchemaSAXPlug(check, &events, &context);
    if (plug == nullptr) {
        libxml().xmlSchemaFreeValidCtxt(check);
        xFault.rule = u"out of memory"_s;
        return false;
    }
    // The pointer is good only while the byte array lives unchanged, so the values used across
    // several events are held in named variables.
    const auto utf8 = [](const QByteArray &x) { return reinterpret_cast<const xmlChar *>(x.constData()); };
    const QByteArray uri = xDocument.namespaceUri.toUtf8(), root = xDocument.root.toUtf8(),
                     location = xDocument.schemaLocation.toUtf8();
    static const QByteArray instance("http://www.w3.org/2001/XMLSchema-instance"), xsi("xsi"),
        schemaLocation("schemaLocation");
    {
        // Two pairs of prefix and URI, matching the count 2 in the call; the null prefix is the
        // default namespace.
        const xmlChar *namespaces[] = { nullptr, utf8(uri), utf8(xsi), utf8(instance) };
        // localname, prefix, URI, value, end of value
        const xmlChar *attributes[] = { utf8(schemaLocation), utf8(xsi), utf8(instance), utf8(location),
            utf8(location) + location.size() };
        // The root is opened here and closed after the loop, so the steps describe only what lies
        // inside it. Without a schema location the attribute count is 0 and the array is ignored.
        events->startElementNs(context, utf8(root), nullptr, utf8(uri), 2, namespaces,
            location.isEmpty() ? 0 : 1, 0, attributes);
    }
    // The names of the open elements, as the checker keeps pointers to them.
    QList<QByteArray> open;
    for (const auto &[step, value] : xDocument.steps) {
        switch (step) {
        case MigOutline::Step::Open:
            open.append(value.toUtf8());
            // Growing the list may move its byte arrays but not the characters they point to, so
            // names handed over earlier stay valid.
            events->startElementNs(context, utf8(open.last()), nullptr, utf8(uri), 0, nullptr, 0, 0, nullptr);
            break;
        case MigOutline::Step::Text: {
            const QByteArray text = value.toUtf8();
            // The length is in UTF-8 bytes: a Chinese character of three bytes counts as 3.
            events->characters(context, utf8(text), int(text.size()));
            break;
        }
        case MigOutline::Step::Close:
            // A close with nothing open is ignored; it must not end the root.
            if (!open.isEmpty()) {
                events->endElementNs(context, utf8(open.last()), nullptr, utf8(uri));
                open.removeLast();
            }
            break;
        }
    }
    // Elements the outline left open are closed innermost first, so the checker gets balanced
    // events and judges their content as complete.
    while (!open.isEmpty()) {
        events->endElementNs(context, utf8(open.last()), nullptr, utf8(uri));
        open.removeLast();
    }
    events->endElementNs(context, utf8(root), nullptr, utf8(uri));
    libxml().xmlSchemaSAXUnplug(plug);
    // Only 1 means valid; the -1 of an internal error counts as refused. Asked before the check is
    // freed.
    const bool valid = libxml().xmlSchemaIsValid(check) == 1;
    libxml().xmlSchemaFreeValidCtxt(check);
    if (!valid && xFault.rule.isEmpty())
        xFault.rule = u"refused"_s;
    return valid;
}

// Holds the whole file in memory and checks it the way of the bytes, so the schema comes from the
// file's own root namespace.
bool MigSchemas::validateFile(const QString &xFile, MigSchemaFault &xFault)
{
    QFile file(xFile);
    if (!file.open(QIODevice::ReadOnly)) {
        xFault = MigSchemaFault { QString(), u"cannot read "_s + xFile, 0 };
        return false;
    }
    return validate(file.readAll(), xFault);
}
