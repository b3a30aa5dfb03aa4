/*
 * Checks how MigSchemas judges a message and how it reports the first fault, as an element and a
 * rule. The input comes from three sources: the golden files as they are, golden files altered by
 * goldenWith or cutAt, and invoices built in memory by builtInvoice. Within a test one MigSchemas
 * object serves all the cases, so a refused message must not influence the next one. The last test
 * diverts the standard error of the whole process and has to put it back.
 */
#include "MigFixture.h"

#include "mig/MigFiles.h"
#include "mig/MigSchemas.h"

#include <QDir>
#include <QTemporaryFile>

#include <unistd.h>

using namespace qntest;

namespace {

QString schemaFolder()
{
    // The repository's copy is used even where the platform's schemas lie beside the checkout,
    // unlike in MigFixture::expectValid, so the verdicts do not depend on the machine.
    return sourcePath(u"src/mig/xsd"_s);
}

// Every message type the jobs write.
const QStringList kWrittenTypes { u"A0101"_s, u"A0102"_s, u"A0201"_s, u"A0202"_s, u"A0301"_s, u"A0302"_s,
    u"A0401"_s, u"A0501"_s, u"B0101"_s, u"B0102"_s, u"B0201"_s, u"B0202"_s, u"B0401"_s, u"B0501"_s,
    u"C0401"_s, u"C0501"_s, u"C0701"_s, u"D0401"_s, u"D0501"_s, u"E0401"_s, u"E0402"_s, u"F0401"_s,
    u"F0501"_s, u"F0701"_s, u"G0401"_s, u"G0501"_s };

TEST(MigSchemas, GoldenFilesAgainstThePlatformSchemas)
{
    MigSchemas schemas(schemaFolder());
    const QDir golden(sourcePath(u"tests/golden"_s));
    const QStringList files = golden.entryList({ u"*.XML"_s }, QDir::Files, QDir::Name);
    QSet<QString> types;
    for (const QString &file : files) {
        // The message type is the first five characters of the name: A0401-AB00000011-202401.XML
        // counts for A0401.
        types.insert(file.left(5));
        MigSchemaFault fault;
        EXPECT_TRUE(schemas.validateFile(golden.filePath(file), fault))
            << file.toStdString() << ": " << fault.element.toStdString() << " " << fault.rule.toStdString();
    }
    // A type added to the list without a golden file fails here, and so does an empty golden
    // folder, which the loop above would pass over silently.
    for (const QString &type : kWrittenTypes)
        EXPECT_TRUE(types.contains(type)) << "no golden file of " << type.toStdString();
}

// A golden file with one text replaced.
QByteArray goldenWith(const QString &file, const QByteArray &from, const QByteArray &to)
{
    QByteArray bytes = fileBytes(sourcePath(u"tests/golden/"_s + file));
    // Without this check a text missing from the golden file would leave it unaltered, and the
    // case would judge the wrong bytes.
    EXPECT_TRUE(bytes.contains(from)) << file.toStdString();
    // Every occurrence is replaced. Changing InvoiceDate> therefore renames the start and end tags
    // together and stays well-formed, while changing </InvoiceDate> breaks the pair.
    return bytes.replace(from, to);
}

// The bytes before the first xMark.
QByteArray cutAt(const QByteArray &xBytes, const char *xMark)
{
    // The end tags go as well: cut before Buyer, the invoice is left with its open elements
    // unclosed.
    return xBytes.left(xBytes.indexOf(xMark));
}

TEST(MigSchemas, FirstFaultAsElementAndRule)
{
    const struct {
        const char *name;
        QByteArray bytes;
        bool valid;
        // The element must match exactly, the rule need only contain the given text. A fault of
        // form names no element, yet its rule is still filled.
        QString element, ruleHolds;
    } cases[] = {
        { "valid", fileBytes(sourcePath(u"tests/golden/A0401-AB00000011-202401.XML"_s)), true, {}, {} },
        { "enumeration",
            goldenWith(u"C0401-AC00000001-202401.XML"_s, "<TaxType>1</TaxType>", "<TaxType>0</TaxType>"),
            false, u"TaxType"_s, u"'0' is not an element of the set"_s },
        { "required element left out",
            goldenWith(u"C0401-AC00000001-202401.XML"_s, "InvoiceDate>", "InvoiceDay>"), false,
            u"InvoiceDay"_s, u"Expected is"_s },
        { "not well-formed", QByteArray("<Invoice><a></Invoice>"), false, QString(), QString() },
        // Read and checked in one pass: a fault of form after valid elements still refuses it.
        { "not well-formed inside",
            goldenWith(u"C0401-AC00000001-202401.XML"_s, "</InvoiceDate>", "</InvoiceDay>"), false, QString(),
            QString() },
        { "cut short", cutAt(fileBytes(sourcePath(u"tests/golden/A0401-AB00000011-202401.XML"_s)), "<Buyer>"),
            false, QString(), QString() },
        { "namespace without a schema",
            QByteArray("<Invoice xmlns=\"urn:GEINV:eInvoiceMessage:Z0101:3.1\"/>"), false, u"Invoice"_s,
            u"no schema for urn:GEINV:eInvoiceMessage:Z0101:3.1"_s },
    };
    MigSchemas schemas(schemaFolder());
    for (const auto &c : cases) {
        MigSchemaFault fault;
        EXPECT_EQ(schemas.validate(c.bytes, fault), c.valid) << c.name;
        EXPECT_EQ(fault.element, c.element) << c.name << ": " << fault.rule.toStdString();
        EXPECT_EQ(fault.rule.isEmpty(), c.valid) << c.name;
        EXPECT_TRUE(fault.rule.contains(c.ruleHolds)) << c.name << ": " << fault.rule.toStdString();
    }
}

// An A0401 invoice as the upload builds it; xChange alters an element's text
// (or leaves the element out when the text is null).
MigDocument builtInvoice(const QHash<QString, QString> &xChange = {})
{
    MigDocument d(u"Invoice"_s, u"A0401"_s, u"3.1"_s);
    // A null text and an empty one differ here: QString() for InvoiceTime leaves the element out,
    // while the empty, non-null text for InvoiceDate writes an empty element.
    const auto add = [&](const QString &name, const QString &text) {
        const auto changed = xChange.constFind(name);
        if (changed == xChange.cend())
            d.add(name, text);
        else if (!changed->isNull())
            d.add(name, *changed);
    };
    // Seller and Buyer share these names, so a change to Name or Identifier alters both parties.
    const auto party = [&](const QString &role, const QString &id) {
        d.open(role);
        add(u"Identifier"_s, id);
        add(u"Name"_s, u"測試股份有限公司"_s);
        // These go straight to the document, so xChange has no effect on them.
        for (const QString &empty : { u"Address"_s, u"PersonInCharge"_s, u"TelephoneNumber"_s,
                 u"FacsimileNumber"_s, u"EmailAddress"_s, u"CustomerNumber"_s, u"RoleRemark"_s })
            d.add(empty, QString());
        d.close();
    };
    d.open(u"Main"_s);
    add(u"InvoiceNumber"_s, u"AB00000001"_s);
    add(u"InvoiceDate"_s, u"20240101"_s);
    add(u"InvoiceTime"_s, u"10:15:00"_s);
    party(u"Seller"_s, u"12345675"_s);
    party(u"Buyer"_s, u"22099131"_s);
    add(u"MainRemark"_s, QString());
    add(u"InvoiceType"_s, u"07"_s);
    add(u"DonateMark"_s, u"0"_s);
    d.close();
    d.open(u"Details"_s);
    d.open(u"ProductItem"_s);
    add(u"Description"_s, u"貨品1"_s);
    add(u"Quantity"_s, u"5"_s);
    add(u"Unit"_s, u"PCS"_s);
    add(u"UnitPrice"_s, u"105"_s);
    add(u"Amount"_s, u"525"_s);
    add(u"SequenceNumber"_s, u"001"_s);
    d.close();
    d.close();
    // This section is opened directly, so a change named Amount reaches just the line amount
    // above. It stays open on return, and the document supplies the missing end tags when it is
    // written.
    d.open(u"Amount"_s);
    add(u"SalesAmount"_s, u"500"_s);
    add(u"TaxType"_s, u"1"_s);
    add(u"TaxRate"_s, u"0.05"_s);
    add(u"TaxAmount"_s, u"25"_s);
    add(u"TotalAmount"_s, u"525"_s);
    return d;
}

// The upload checks a file as it builds it: each document gets the verdict and
// the fault its written bytes get.
TEST(MigSchemas, ADocumentAsBuiltGetsTheVerdictOfItsBytes)
{
    // The two long descriptions mark the limit on both sides, 256 accepted and 257 refused. It
    // counts characters, not bytes: 256 of these take 768 bytes in UTF-8. The quantity 1.5e3 fails
    // because an XML Schema decimal has no exponent.
    const struct {
        const char *name;
        QHash<QString, QString> change;
        bool valid;
    } cases[] = {
        { "valid", {}, true },
        { "texts to escape", { { u"Description"_s, u"A&B <C> \"D\"\tE\r\nF"_s } }, true },
        { "longest description", { { u"Description"_s, QString(256, u'品') } }, true },
        { "description too long", { { u"Description"_s, QString(257, u'品') } }, false },
        { "pattern", { { u"InvoiceNumber"_s, u"ab00000001"_s } }, false },
        { "enumeration", { { u"TaxType"_s, u"0"_s } }, false },
        { "empty required text", { { u"InvoiceDate"_s, QString(u""_s) } }, false },
        { "required element left out", { { u"InvoiceTime"_s, QString() } }, false },
        { "decimal", { { u"Quantity"_s, u"1.5e3"_s } }, false },
    };
    MigSchemas schemas(schemaFolder());
    for (const auto &c : cases) {
        const MigDocument document = builtInvoice(c.change);
        // The document's own check for forbidden characters must pass in each case, so that a
        // refusal below comes from the schema.
        ASSERT_TRUE(document.isValid()) << c.name;
        // Two separate faults, so that what one path reports cannot hide what the other leaves
        // out.
        MigSchemaFault fromBytes, asBuilt;
        EXPECT_EQ(schemas.validate(document.bytes(), fromBytes), c.valid) << c.name;
        EXPECT_EQ(schemas.validate(document.outline(), asBuilt), c.valid)
            << c.name << ": " << asBuilt.element.toStdString() << " " << asBuilt.rule.toStdString();
        // Each refused case here has a fault tied to an element, so an empty element goes with a
        // valid document alone.
        EXPECT_EQ(asBuilt.element.isEmpty(), c.valid) << c.name;
        EXPECT_EQ(asBuilt.element, fromBytes.element) << c.name;
        EXPECT_EQ(asBuilt.rule, fromBytes.rule) << c.name;
    }
}

TEST(MigSchemas, NamespacesOfEveryVersionAndNothingOnStandardError)
{
    MigSchemas schemas(schemaFolder());
    EXPECT_TRUE(schemas.schemaFile(u"urn:GEINV:eInvoiceMessage:A0401:3.1"_s).endsWith(u"/v31/A0401.xsd"_s));
    EXPECT_TRUE(schemas.schemaFile(u"urn:GEINV:eInvoiceMessage:F0401:4.1"_s).endsWith(u"/v41/F0401.xsd"_s));
    EXPECT_TRUE(schemas.schemaFile(u"urn:GEINV:eInvoiceMessage:E0401:3.1"_s).endsWith(u"/v31/E0401.xsd"_s));
    // The version is part of the key: F0401 is found under 4.1, and asking for it under 3.1 gives
    // an empty path, not the other version's schema.
    EXPECT_EQ(schemas.schemaFile(u"urn:GEINV:eInvoiceMessage:F0401:3.1"_s), QString());

    // libxml2 writes its messages to the standard error unless told otherwise.
    QTemporaryFile captured;
    ASSERT_TRUE(captured.open());
    // Text still buffered from earlier would otherwise land in the capture file and fail the last
    // check.
    fflush(stderr);
    // Keeps a second descriptor on the real standard error, the one way back after the next call
    // replaces descriptor 2.
    const int saved = dup(2);
    dup2(captured.handle(), 2);
    MigSchemaFault fault;
    // The verdicts are stored and checked after the restore, since a check that left the test
    // early would leave standard error diverted for later tests.
    const bool malformed = schemas.validate(QByteArray("<Invoice><a></Invoice>"), fault);
    const bool invalid = schemas.validate(
        goldenWith(u"G0401-1232024030000101-202403.XML"_s, "<TaxType>1</TaxType>", "<TaxType>7</TaxType>"),
        fault);
    // Messages still in the buffer must reach the capture file before descriptor 2 points back to
    // the real one.
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    EXPECT_FALSE(malformed);
    EXPECT_FALSE(invalid);
    // The fault object served both calls, so this is the element of the second one; the malformed
    // text names none.
    EXPECT_EQ(fault.element, u"TaxType"_s);
    EXPECT_EQ(fileBytes(captured.fileName()), QByteArray());
}

} // namespace
