/*
 * Checks the pieces an upload is made of, one function at a time: the insert statements and
 * default rows of TAXWC and TAXWD, the text helpers, and the bytes a MigDocument writes. Where
 * many inputs matter, a test loops over a table of inputs and expected results and names the
 * failing case in its message. These tests need no database, except MigLookups, which gets one
 * from MigFixture and runs queries stored as seed data against rows inserted for them.
 */
#include "MigFixture.h"

#include "mig/MigFiles.h"

using namespace qntest;

namespace {

TEST(TaxwcStatements, InsertTextsByTableAndAction)
{
    const QString header = GetTaxwcInsertSQL(u"TAXWC"_s, u"INSERT"_s);
    EXPECT_TRUE(header.startsWith(u" INSERT INTO TAXWC (WC001,WC002,"_s)) << header.toStdString();
    EXPECT_TRUE(header.contains(u"WC096,WC097) VALUES (:WC001,"_s));
    EXPECT_TRUE(header.endsWith(u":WC097) "_s));
    // One placeholder for each of the 97 columns, so a column that is named but gets no value is
    // caught.
    EXPECT_EQ(header.count(u":WC"_s), 97);
    const QString line = GetTaxwcInsertSQL(u"TAXWD"_s, u"INSERT"_s);
    // WD090 follows WD020 directly: TAXWD has 21 columns, and a column's number does not always
    // give its place in the list.
    EXPECT_TRUE(line.contains(u"WD019,WD020,WD090) VALUES (:WD001,"_s)) << line.toStdString();
    EXPECT_EQ(line.count(u":WD"_s), 21);

    // Table and action match in any mix of case. Another table or action gives an empty text, not
    // a statement.
    const struct {
        QString table, action, expected;
    } cases[] = {
        { u"taxwc"_s, u"insert"_s, header },
        { u"TaxWd"_s, u"Insert"_s, line },
        { u"TAXWC"_s, u"UPDATE"_s, QString() },
        { u"TAXWE"_s, u"INSERT"_s, QString() },
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetTaxwcInsertSQL(c.table, c.action), c.expected)
            << "GetTaxwcInsertSQL(" << c.table.toStdString() << "," << c.action.toStdString() << ")";
}

// The empty rows are made once: what one caller writes into its own is not seen by the next.
TEST(TaxwcStatements, EmptyRowsAreFreshForEachCaller)
{
    // Both lists are held by value, and writing through the index detaches them from data shared
    // with other copies, so the later calls must still give the untouched values.
    QVariantList header = EmptyTaxwcValues(), line = EmptyTaxwdValues();
    header[WC(5)] = u"X"_s;
    header[WC(32)] = 0.05;
    line[WD(8)] = 3.0;
    line[WD(90)] = u"1"_s;
    EXPECT_EQ(EmptyTaxwcValues()[WC(5)], QVariant(QString()));
    EXPECT_EQ(EmptyTaxwcValues()[WC(32)], QVariant(0.0));
    EXPECT_EQ(EmptyTaxwdValues()[WD(8)], QVariant(0.0));
    EXPECT_EQ(EmptyTaxwdValues()[WD(90)], QVariant(QString()));
    EXPECT_EQ(EmptyTaxwcValues().size(), TaxwcColumnCount);
    // WD(90) has to fall within these 21 entries, which is why entries are reached through WD()
    // and not by the plain column number.
    EXPECT_EQ(EmptyTaxwdValues().size(), 21);
}

TEST(TaxwcStatements, DefaultsOverwriteEveryEntry)
{
    // Three stale entries are fewer than the table has columns, so the call must both replace what
    // is there and grow the list to its full size.
    QVariantList values(3, u"stale"_s);
    SetTaxwcDefaults(values, u"AB1"_s, u"A0101"_s, u"1"_s, u"COPTG"_s, u"B1"_s, u"AB"_s, u"1"_s);
    ASSERT_EQ(values.size(), TaxwcColumnCount);
    // The columns that differ from the neutral value, fixed defaults and arguments of the call
    // alike: COPTG lands in WC057, B1 in WC067 and AB in WC077.
    QMap<int, QVariant> expected { { 1, u"AB1"_s }, { 2, u"A0101"_s }, { 8, u"1"_s }, { 30, u"07"_s },
        { 31, 0 }, { 32, 0.05 }, { 35, 1.0 }, { 36, u"TWD"_s }, { 38, u"N"_s }, { 41, u"N"_s },
        { 42, u"N"_s }, { 47, u"1"_s }, { 55, u"N"_s }, { 57, u"COPTG"_s }, { 67, u"B1"_s }, { 77, u"AB"_s },
        { 85, u"N"_s }, { 90, u"1"_s } };
    for (int column = 1; column <= TaxwcColumnCount; ++column) {
        const QVariant want
            = expected.value(column, IsTaxwcNumber(column) ? QVariant(0.0) : QVariant(QString()));
        // Value and type are compared apart. As text an int 0 equals a double 0.0, since both read
        // 0; the type check then tells the text 1 from the number 1.
        EXPECT_EQ(values[WC(column)].toString(), want.toString()) << "SetTaxwcDefaults(WC" << column << ")";
        EXPECT_EQ(values[WC(column)].typeId() == QMetaType::QString, want.typeId() == QMetaType::QString)
            << "SetTaxwcDefaults(WC" << column << ") type";
    }
}

TEST(MigText, EscapingAndRefusal)
{
    // Tab, carriage return and line feed become character references, because an XML parser would
    // otherwise normalize raw line ends. Refused are characters XML 1.0 does not allow: U+0007,
    // U+FFFE, U+FFFF and half of a surrogate pair. A complete pair passes unchanged.
    const struct {
        QString text;
        bool ok;
        QString escaped;
    } cases[] = {
        { u"甲&乙 <有限> 公司"_s, true, u"甲&amp;乙 &lt;有限&gt; 公司"_s },
        { u"say \"xmlns=\"\"\""_s, true, u"say &quot;xmlns=&quot;&quot;&quot;"_s },
        { u"a\tb\r\nc"_s, true, u"a&#9;b&#13;&#10;c"_s },
        { QString::fromUtf8("\xF0\xA0\x80\x80 ext-B"), true, QString::fromUtf8("\xF0\xA0\x80\x80 ext-B") },
        { u"bell\u0007"_s, false, QString() },
        { QString(QChar(0xD800)) + u"x"_s, false, QString() },
        { QString(QChar(0xFFFF)), false, QString() },
        { QString(QChar(0xFFFE)), false, QString() },
        { u"x"_s + QChar(0xD83D), false, QString() },
        { u"甲乙 公司 A-1/2"_s, true, u"甲乙 公司 A-1/2"_s },
        { QString(), true, QString() },
    };
    for (const auto &c : cases) {
        QString escaped;
        EXPECT_EQ(MigEscape(c.text, escaped), c.ok) << "MigEscape(" << c.text.toStdString() << ")";
        // After a refusal the output text is left unchecked, so callers must go by the returned
        // flag.
        if (c.ok) {
            EXPECT_EQ(escaped, c.escaped) << "MigEscape(" << c.text.toStdString() << ")";
        }
    }
}

TEST(MigText, NumbersNamesAndVersions)
{
    // Numbers are written without an exponent even at 0.000001, and negative zero loses its sign.
    const struct {
        double value;
        QString text;
    } numbers[] = { { 1000, u"1000"_s }, { 0.05, u"0.05"_s }, { 333.334, u"333.334"_s }, { -0.0, u"0"_s },
        { 0.000001, u"0.000001"_s }, { 12345678901.5, u"12345678901.5"_s } };
    for (const auto &c : numbers)
        EXPECT_EQ(MigNumberText(c.value), c.text) << "MigNumberText(" << c.value << ")";

    // Blanks around the number and the period are trimmed, or they would end up inside the file
    // name.
    EXPECT_EQ(MigFileName(u"A0101"_s, u" AB00000001 "_s, u"202401 "_s), u"A0101-AB00000001-202401.XML"_s);
    EXPECT_EQ(MigVersion(u"A0401"_s), u"3.1"_s);
    EXPECT_EQ(MigVersion(u"F0401"_s), u"4.1"_s);
    EXPECT_EQ(MigNamespace(u"A0101"_s, u"3.1"_s), u"urn:GEINV:eInvoiceMessage:A0101:3.1"_s);
    EXPECT_EQ(TurnkeyUpCastFolder(u"D:\\EINVTurnkey"_s, u"B2BEXCHANGE"_s, u"A0101"_s),
        u"D:\\EINVTurnkey\\UpCast\\B2BEXCHANGE\\A0101\\SRC"_s);

    // Names built from typed document numbers: nothing that leaves the folder or that no file name holds.
    for (const QString &name : { u"C0401-AB12345678-202403.XML"_s, u"D0401-折讓01-202403.XML"_s })
        EXPECT_TRUE(MigPlainFileName(name)) << name.toStdString();
    // Refused are path separators, characters that Windows reserves, the parent folder and an
    // empty name; the Chinese letters above are accepted.
    for (const QString &name : { u"C0401-../x-202403.XML"_s, u"C0401-a/b-1.XML"_s, u"C0401-a\\b-1.XML"_s,
             u"C0401-a:b-1.XML"_s, u"C0401-a?b-1.XML"_s, u"C0401-a*b-1.XML"_s, u"C0401-a|b-1.XML"_s,
             u"C0401-a<b>-1.XML"_s, u"C0401-\"a\"-1.XML"_s, u".."_s, QString() })
        EXPECT_FALSE(MigPlainFileName(name)) << name.toStdString();

    // The result is preset with a marker to show whether the call writes to it: the empty value
    // leaves x in place, while AB replaces it with 0.
    const struct {
        QString value, before, after;
    } digits[] = { { u"AB12"_s, u"x"_s, u"9"_s }, { u"AB"_s, u"x"_s, u"0"_s }, { QString(), u"x"_s, u"x"_s },
        { u"AB1234"_s, QString(), u"0"_s } }; // 9 + 0 + 1*3 + 2*4 = 20
    for (const auto &c : digits) {
        QString result = c.before;
        MigCheckDigit(c.value, result);
        EXPECT_EQ(result, c.after) << "MigCheckDigit(" << c.value.toStdString() << ")";
    }
}

TEST(MigText, DocumentBytes)
{
    MigDocument doc(u"Invoice"_s, u"A0101"_s, u"3.1"_s);
    // Main is left open on purpose: bytes() still has to write its end tag and that of the root.
    doc.open(u"Main"_s);
    doc.add(u"Name"_s, u"A&B"_s);
    // An empty text given to add() still writes the element, as a self-closing tag, while
    // addIfNotEmpty() leaves the element out altogether.
    doc.add(u"Empty"_s, QString());
    doc.addIfNotEmpty(u"GroupMark"_s, QString());
    doc.add(u"Amount"_s, 1050.0);
    EXPECT_TRUE(doc.isValid());
    // The comparison is exact: byte order mark, CRLF line ends, two blanks of indent for each
    // level, and 1050.0 written as 1050.
    EXPECT_EQ(doc.bytes(),
        QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n"
                   "<Invoice xsi:schemaLocation=\"urn:GEINV:eInvoiceMessage:A0101:3.1 A0101.xsd\" "
                   "xmlns=\"urn:GEINV:eInvoiceMessage:A0101:3.1\" "
                   "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
                   "  <Main>\r\n    <Name>A&amp;B</Name>\r\n    <Empty/>\r\n    <Amount>1050</Amount>\r\n"
                   "  </Main>\r\n</Invoice>\r\n"));

    // The encoding name appears in the declaration as given, and the last argument false drops the
    // standalone attribute.
    MigDocument plain(u"Allowance"_s, u"B0101"_s, u"3.1"_s, u"UTF-8"_s, false);
    // A forbidden character does not stop the building. The document remembers the element that
    // held it, so isValid() has to be asked before the bytes are used.
    plain.add(u"Remark"_s, u"x\u0001"_s);
    EXPECT_FALSE(plain.isValid());
    EXPECT_EQ(plain.refusedElement(), u"Remark"_s);
    EXPECT_TRUE(plain.bytes().contains("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
}

class MigLookups : public MigFixture { };

TEST_F(MigLookups, SeedRowsRunOverTheirTables)
{
    runScript(dm->SysConnection, u"seed/system/OpenWin_exchange.SQL"_s);
    dm->ADOConnection1.execute(u"INSERT INTO CMSMQ (MQ001,MQ002,MQ003) VALUES ('2301','銷貨單','23')"_s);
    dm->ADOConnection1.execute(u"INSERT INTO TAXWC (WC001,WC002,WC003,WC090,WC067) VALUES "
                               u"('AB00000001','A0101','202401','1','20240201093015_U1')"_s);
    // MigFixture's own set-up does not run this script, so the table is created here.
    runScript(dm->ADOConnection1, u"schema/company/TAXMC.SQL"_s);
    // The third row has 38 in MC004 and the lowest number, AC00000000. A lookup that ignored its
    // parameter 33 would return that row first and fail the test.
    dm->ADOConnection1.execute(u"INSERT INTO TAXMC (MC001,MC002,MC006,MC004,MC008,MC010,MC201) VALUES "
                               u"('C01','202403','0000001','33','','AC00000001','7'),"
                               u"('C01','202403','0000002','33','22099131','AC00000002','7'),"
                               u"('C01','202403','0000003','38','','AC00000000','8')"_s);
    const struct {
        QString table, item;
        QVariantList values;
        QString first;
    } cases[] = {
        { u"CMSMQ"_s, u"W02"_s, { u"23"_s }, u"2301"_s },
        { u"COPTG"_s, u"W84"_s, {}, u"AB00000001"_s },
        { u"TAXWC"_s, u"W02"_s, {}, u"20240201093015_U1"_s },
        { u"TAXMC"_s, u"W82"_s, { u"33"_s }, u"AC00000001"_s },
        { u"TAXMC"_s, u"W83"_s, { u"33"_s }, u"AC00000001"_s },
    };
    for (const auto &c : cases) {
        // Exactly one seed row may match a table and item; none or a second one stops the test
        // before anything is run.
        const QStringList sql = column(u"SELECT SQLSelect FROM ##OpenWin WHERE MainTable='"_s + c.table
            + u"' AND ITEM='"_s + c.item + u"' AND TYPE='W'"_s);
        ASSERT_EQ(sql.size(), 1) << c.table.toStdString();
        QString text = sql.first();
        text.replace(u'\r', u' ');
        // The order is added so that the first row is determined, which means the stored text must
        // not end in an ORDER BY of its own.
        ASSERT_TRUE(dm->JustDoSQL(&dm->Query1, text + u" ORDER BY 1"_s, c.values, 0, false, false))
            << "OpenWin(" << c.table.toStdString() << "/" << c.item.toStdString() << ")";
        EXPECT_EQ(dm->Query1.field(0)->asString(), c.first)
            << "OpenWin(" << c.table.toStdString() << "/" << c.item.toStdString() << ")";
        // Query1 belongs to the data module and serves the next case too, so it is closed first.
        dm->Query1.close();
    }
}

} // namespace
