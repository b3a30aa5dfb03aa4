/*
 * Builds the SQL and starting values of the staging tables TAXWC and TAXWD, the XML text of a MIG
 * message, and the names and moves of its file. The insert statements and the empty value lists
 * follow the same column order, so a change to one needs the other. A MigDocument starts with the
 * declaration and the root, grows by open(), add() and close() while an outline records the same
 * steps, and bytes() closes what is still open. The file then goes through WriteMigTemp() and
 * PlaceMigFile(); a file left between the two is found again by MigTempFiles() from its name
 * alone.
 */
#include "mig/MigFiles.h"

#include "core/Global.h"
#include "core/NumberUtils.h"
#include "core/TextUtils.h"
#include "platform/DurableFile.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

// ----- staging tables

namespace {

// Serves both halves of an insert: column 7 with prefix "WC" gives "WC007" without a marker and
// ":WC007" with the marker ":".
QString columnList(const QString &prefix, const QList<int> &columns, const QString &marker)
{
    QStringList names;
    for (int column : columns)
        names << marker + prefix + plat::formatZeroPad(column, 3);
    return names.join(u',');
}

// The columns run from 1 without a gap, in the order in which EmptyTaxwcValues() lays out its
// values.
QList<int> taxwcColumns()
{
    QList<int> columns;
    for (int i = 1; i <= TaxwcColumnCount; ++i)
        columns << i;
    return columns;
}

// WD090 follows WD020 directly, so in a value list it stands at index 20, not at 89.
QList<int> taxwdColumns()
{
    QList<int> columns;
    for (int i = 1; i <= 20; ++i)
        columns << i;
    columns << 90;
    return columns;
}

} // namespace

// Table and action are compared without regard to case. Another table, or an action other than
// INSERT, gives an empty string, which a caller must not run as a statement.
QString GetTaxwcInsertSQL(const QString &Table, const QString &Action)
{
    if (Action.compare(u"INSERT"_s, Qt::CaseInsensitive) != 0)
        return QString();
    if (Table.compare(u"TAXWC"_s, Qt::CaseInsensitive) == 0)
        return u" INSERT INTO TAXWC ("_s + columnList(u"WC"_s, taxwcColumns(), QString()) + u") VALUES ("_s
            + columnList(u"WC"_s, taxwcColumns(), u":"_s) + u") "_s;
    if (Table.compare(u"TAXWD"_s, Qt::CaseInsensitive) == 0)
        return u" INSERT INTO TAXWD ("_s + columnList(u"WD"_s, taxwdColumns(), QString()) + u") VALUES ("_s
            + columnList(u"WD"_s, taxwdColumns(), u":"_s) + u") "_s;
    return QString();
}

// Decides the type of a column's empty value: 0.0 for these columns, empty text for the others.
// WC031 is not among them; SetTaxwcDefaults() puts its 0 there.
bool IsTaxwcNumber(int column)
{
    return (column >= 32 && column <= 35) || (column >= 60 && column <= 64) || column == 69 || column == 81
        || column == 82 || column == 89;
}

bool IsTaxwdNumber(int column)
{
    return column == 8 || column == 9 || column == 10 || column == 14 || column == 16;
}

// Made once; each caller writes into its own copy.
QVariantList EmptyTaxwcValues()
{
    static const QVariantList empty = [] {
        QVariantList values;
        // The same order as the column list of GetTaxwcInsertSQL().
        for (int column = 1; column <= TaxwcColumnCount; ++column)
            values << (IsTaxwcNumber(column) ? QVariant(0.0) : QVariant(QString()));
        return values;
    }();
    return empty;
}

QVariantList EmptyTaxwdValues()
{
    static const QVariantList empty = [] {
        QVariantList values;
        // Walks the list the insert is made from, so the jump from WD020 to WD090 is the same in
        // both.
        for (int column : taxwdColumns())
            values << (IsTaxwdNumber(column) ? QVariant(0.0) : QVariant(QString()));
        return values;
    }();
    return empty;
}

// Replaces the whole list, so it has to come before a job fills in its own columns; values set
// earlier are lost. Columns not named here keep their empty value.
void SetTaxwcDefaults(QVariantList &Values, const QString &WC001, const QString &WC002, const QString &WC047,
    const QString &WC057, const QString &WC067, const QString &WC077, const QString &WC090)
{
    Values = EmptyTaxwcValues();
    Values[WC(1)] = WC001;
    Values[WC(2)] = WC002;
    Values[WC(47)] = WC047;
    Values[WC(57)] = WC057;
    Values[WC(67)] = WC067;
    Values[WC(77)] = WC077;
    Values[WC(90)] = WC090;
    Values[WC(8)] = u"1"_s;
    Values[WC(30)] = u"07"_s;
    Values[WC(31)] = 0;
    Values[WC(32)] = 0.05;
    Values[WC(35)] = 1.0;
    Values[WC(36)] = u"TWD"_s;
    for (int column : { 38, 41, 42, 55, 85 })
        Values[WC(column)] = u"N"_s;
}

// WC090 is part of the key here as in the totals update: rows with the same WC001, WC002 and WC003
// but another WC090 stay.
QString TaxwcDeleteSQL()
{
    return u" DELETE TAXWC WHERE WC001=:WC001 AND WC002=:WC002 AND WC003=:WC003 AND WC090=:WC090 "_s;
}

QString TaxwdDeleteSQL()
{
    return u" DELETE TAXWD WHERE WD001=:WD001 AND WD002=:WD002 AND WD003=:WD003 AND WD090=:WD090  "_s;
}

// Touches only the six amounts; the key columns are the same four as in the delete, so a header is
// updated only with the WC090 it was inserted with.
QString TaxwcTotalsSQL()
{
    return u" UPDATE TAXWC SET WC060=:WC060,WC061=:WC061,WC062=:WC062,WC063=:WC063,WC034=:WC034,WC064=:WC064 "
           u"WHERE WC001=:WC001 AND WC002=:WC002 AND WC003=:WC003 AND WC090=:WC090 "_s;
}

// ----- MIG message files

QString MigVersion(const QString &xType)
{
    // Types starting with F or G are 4.1 regardless of the site. E0401 and E0402 are 4.1 only
    // while Glb exists and has isTaxV2 set; without Glb they fall to 3.1, like the remaining
    // types.
    const QString type = xType.trimmed().toUpper();
    if (type.startsWith(u'F') || type.startsWith(u'G'))
        return u"4.1"_s;
    if ((type == u"E0401"_s || type == u"E0402"_s) && Glb && Glb->isTaxV2)
        return u"4.1"_s;
    return u"3.1"_s;
}

// "F0401" and "4.1" give "urn:GEINV:eInvoiceMessage:F0401:4.1". The type goes in as given, without
// the trimming and upper case of MigVersion().
QString MigNamespace(const QString &xType, const QString &xVersion)
{
    return u"urn:GEINV:eInvoiceMessage:"_s + xType + u':' + xVersion;
}

// The type comes first among the parameters too. "F0401", "AB12345678 " and "11304" give
// "F0401-AB12345678-11304.XML". MigTempFiles() searches for this type prefix and the ".XML"
// ending, so a change here must be made there as well.
QString MigFileName(const QString &WC002, const QString &WC001, const QString &WC003)
{
    return WC002 + u'-' + plat::trim(WC001) + u'-' + plat::trim(WC003) + u".XML"_s;
}

// 0.00001, if it comes back in exponent form, is written as "0.000010000000000" and cut to
// "0.00001". The zero test comes first, so negative zero also gives "0".
QString MigNumberText(double xValue)
{
    if (xValue == 0)
        return u"0"_s;
    QString text = plat::floatToStr(xValue);
    if (!text.contains(u'E'))
        return text;
    // No exponent form in a MIG number: the fixed form without trailing zeros.
    text = QString::number(xValue, 'f', 15);
    // The fixed form has a decimal point, where the loop stops, so the zeros of a whole number
    // such as 100 are not cut.
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// For root "D:\EINVTurnkey", area "B2SSTORAGE" and type "F0401" the parts run root, UpCast,
// B2SSTORAGE, F0401, SRC.
QString TurnkeyUpCastFolder(const QString &xRoot, const QString &xArea, const QString &xType)
{
    return JoinPath(JoinPath(JoinPath(JoinPath(xRoot, u"UpCast"_s), xArea), xType), u"SRC"_s);
}

// Looks only at the form of the path, not at whether the folder exists. An empty text fails all
// three tests, and the two leading separators of a share alone are not enough.
bool TurnkeyPathIsWhole(const QString &xFolder)
{
    const QString folder = xFolder.trimmed();
    if (plat::paths::isUncPath(folder))
        return folder.size() > 2;
    // "D:" and "D:\out" pass; "D:out" does not, since Windows takes it from the current folder of
    // that drive.
    if (plat::paths::isDrivePath(folder))
        return folder.size() == 2 || folder[2] == u'\\' || folder[2] == u'/';
    return folder.startsWith(u'/');
}

QString TurnkeyPathRefusal(const QString &xName, const QString &xFolder)
{
    return xName + u" 須為完整路徑(如 D:\\EINVTurnkey),不可空白或為相對路徑:"_s + xFolder;
}

// False means the text holds something XML 1.0 cannot carry: half a surrogate pair, U+FFFE, U+FFFF
// or a control character other than tab, line feed and carriage return. xEscaped may then hold the
// part done so far, so the caller must drop it. It must be another string than xText, because it
// is cleared before xText is read.
bool MigEscape(const QString &xText, QString &xEscaped)
{
    // A text of no character to escape or refuse is kept as it is.
    const auto plain = [](char16_t u) {
        // Surrogates are not plain even when paired, so a text with such a character takes the
        // loop below, where the pairing is checked.
        return u >= 0x20 && u != u'&' && u != u'<' && u != u'>' && u != u'"' && (u < 0xD800 || u > 0xDFFF)
            && u < 0xFFFE;
    };
    if (std::all_of(xText.cbegin(), xText.cend(), [&plain](QChar c) { return plain(c.unicode()); })) {
        xEscaped = xText;
        return true;
    }
    xEscaped.clear();
    xEscaped.reserve(xText.size());
    for (qsizetype i = 0; i < xText.size(); ++i) {
        const QChar c = xText.at(i);
        const char16_t u = c.unicode();
        // Both halves are copied in one step and i moves past the second, which would otherwise be
        // refused below as a low half standing alone.
        if (c.isHighSurrogate()) {
            if (i + 1 >= xText.size() || !xText.at(i + 1).isLowSurrogate())
                return false;
            xEscaped += c;
            xEscaped += xText.at(++i);
            continue;
        }
        if (c.isLowSurrogate() || u == 0xFFFE || u == 0xFFFF)
            return false;
        switch (u) {
        case u'&':
            xEscaped += u"&amp;"_s;
            break;
        case u'<':
            xEscaped += u"&lt;"_s;
            break;
        case u'>':
            xEscaped += u"&gt;"_s;
            break;
        // Quotes too: the cleaning step must never meet 'xmlns=""' inside a text.
        case u'"':
            xEscaped += u"&quot;"_s;
            break;
        // Kept as characters, whatever happens to the file's line ends.
        case u'\t':
            xEscaped += u"&#9;"_s;
            break;
        case u'\n':
            xEscaped += u"&#10;"_s;
            break;
        case u'\r':
            xEscaped += u"&#13;"_s;
            break;
        default:
            if (u < 0x20)
                return false;
            xEscaped += c;
        }
    }
    return true;
}

// Writes the declaration and the root's opening tag, so elements can be added at once. Whole
// amounts depend on type and version together: "C0401" gets them under 3.1 but not under 4.1,
// "F0401" the other way round.
MigDocument::MigDocument(const QString &xRoot, const QString &xType, const QString &xVersion,
    const QString &xEncoding, bool xStandalone, bool xInstanceFirst)
    : m_root(xRoot)
{
    // The messages whose tax is a whole number: their header amounts are made whole
    // by the one rule (figures()), so that a header adds up and says what the proof,
    // its QR code and the voucher say.
    static const QStringList wholeAmountTypes { u"A0101"_s, u"A0401"_s, u"C0401"_s, u"B0101"_s, u"B0401"_s,
        u"D0401"_s };
    static const QStringList wholeAmountTypes41 { u"F0401"_s, u"G0401"_s };
    m_wholeAmounts = (xVersion == u"3.1"_s && wholeAmountTypes.contains(xType))
        || (xVersion == u"4.1"_s && wholeAmountTypes41.contains(xType));
    const QString ns = MigNamespace(xType, xVersion);
    line(u"<?xml version=\"1.0\" encoding=\""_s + xEncoding + u'"'
        + (xStandalone ? u" standalone=\"yes\""_s : QString()) + u"?>"_s);
    // The root is kept in the outline's own fields and not as a step; the steps start with the
    // elements inside it.
    m_outline.root = xRoot;
    m_outline.namespaceUri = ns;
    m_outline.schemaLocation = ns + u' ' + xType + u".xsd"_s;
    const QString schema = u"xsi:schemaLocation=\""_s + m_outline.schemaLocation + u'"';
    const QString instance = u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""_s;
    const QString names = u"xmlns=\""_s + ns + u'"';
    line(u'<' + xRoot + u' '
        + (xInstanceFirst ? instance + u' ' + names + u' ' + schema : schema + u' ' + names + u' ' + instance)
        + u'>');
    // Only after the root's tag is written, because line() indents by the number of open elements:
    // the root stands at column 0 and its children at two blanks.
    m_open << xRoot;
}

void MigDocument::line(const QString &xText)
{
    // Appended piece by piece, so that the text grows by more than the line each time it grows.
    m_text.resize(m_text.size() + 2 * m_open.size(), u' ');
    m_text.append(xText);
    m_text.append(u"\r\n"_s);
}

// The tag is written before the name is pushed, so it is indented as a child of the element around
// it. A container opened here needs its own close() before a sibling is added.
void MigDocument::open(const QString &xName)
{
    line(u'<' + xName + u'>');
    m_open << xName;
    m_outline.steps.append({ MigOutline::Step::Open, xName });
}

void MigDocument::close()
{
    if (m_open.isEmpty())
        return;
    // Taken off before the line is written, which gives the closing tag the indent of its opening
    // tag.
    const QString name = m_open.takeLast();
    line(u"</"_s + name + u'>');
    m_outline.steps.append({ MigOutline::Step::Close, QString() });
}

// Writes a whole element on one line. The text gets the escaped form and the outline the plain
// one, which is what a reader of the file gets back. An empty text becomes "<Name/>" with no text
// step.
void MigDocument::add(const QString &xName, const QString &xText)
{
    QString escaped;
    if (!MigEscape(xText, escaped)) {
        // Only the first refused element is remembered. The element is still written, but empty,
        // so text and outline stay in step.
        if (m_refused.isEmpty())
            m_refused = xName;
        escaped.clear();
    }
    // As line() writes it, straight into the text.
    m_text.resize(m_text.size() + 2 * m_open.size(), u' ');
    m_text.append(u'<');
    m_text.append(xName);
    if (escaped.isEmpty()) {
        m_text.append(u"/>"_s);
    } else {
        m_text.append(u'>');
        m_text.append(escaped);
        m_text.append(u"</"_s);
        m_text.append(xName);
        m_text.append(u'>');
    }
    m_text.append(u"\r\n"_s);
    m_outline.steps.append({ MigOutline::Step::Open, xName });
    if (!escaped.isEmpty())
        m_outline.steps.append({ MigOutline::Step::Text, xText });
    m_outline.steps.append({ MigOutline::Step::Close, QString() });
}

void MigDocument::addIfNotEmpty(const QString &xName, const QString &xText)
{
    if (!xText.isEmpty())
        add(xName, xText);
}

double MigDocument::amount(double xValue) const
{
    return m_wholeAmounts ? WholeAmount(xValue) : xValue;
}

// With whole amounts xTaxable is not used: WholeDocument() works from the total, the tax, the
// zero-rate and the exempt amount. Otherwise the amounts pass unchanged, but in another order than
// the parameters: taxable, zero-rate, exempt, tax, total.
WholeFigures MigDocument::figures(
    double xTotal, double xTaxable, double xTax, double xZeroRate, double xExempt) const
{
    if (m_wholeAmounts)
        return WholeDocument(xTotal, xTax, xZeroRate, xExempt);
    return { xTaxable, xZeroRate, xExempt, xTax, xTotal };
}

// Closes the open elements, innermost first, on copies, so the document itself does not change and
// can be added to or read again. The result is UTF-8 after a byte order mark.
QByteArray MigDocument::bytes() const
{
    QString text = m_text;
    QStringList open = m_open;
    while (!open.isEmpty()) {
        const QString name = open.takeLast();
        text += QString(2 * open.size(), u' ') + u"</"_s + name + u">\r\n"_s;
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// ----- placing files

QString MigTempFolder(const QString &xFolder)
{
    // cleanPath drops a trailing slash: "/out/" gives "/out/.tmp".
    return QDir::cleanPath(xFolder) + u"/.tmp"_s;
}

// Beside the output folder rather than inside it: "/out/" gives "/out.tmp". MigTempFiles() still
// looks there for waiting files.
QString MigFormerTempFolder(const QString &xFolder)
{
    return QDir::cleanPath(xFolder) + u".tmp"_s;
}

// Both paths must exist: if either cannot be examined, the answer is false, the same as for two
// different file systems.
bool MigSameFileSystem(const QString &xPath, const QString &xFolder)
{
    struct stat a = {};
    struct stat b = {};
    return ::stat(QFile::encodeName(xPath).constData(), &a) == 0
        && ::stat(QFile::encodeName(xFolder).constData(), &b) == 0 && a.st_dev == b.st_dev;
}

// Skips the first two characters and weights the rest 1, 2, 3 and so on, using the last decimal
// digit of the character code, not the digit shown. "AB34": '3' is code 51, giving 1*1, and '4' is
// 52, giving 2*2; the sum 5 gives "5". An empty value leaves xResult as it was.
void MigCheckDigit(const QString &xValue, QString &xResult)
{
    if (xValue.isEmpty())
        return;
    int sum = 0;
    for (qsizetype i = 2; i < xValue.size(); ++i)
        sum += (xValue.at(i).unicode() % 10) * int(i - 1);
    xResult = QString::number(sum % 10);
}

bool MigPlainFileName(const QString &xFileName)
{
    if (xFileName.isEmpty() || xFileName == u"."_s || xFileName == u".."_s)
        return false;
    // Separators would lead out of the folder, and '@' is kept for the temporary name, where it
    // divides the file name from the batch number.
    for (const QChar c : xFileName)
        if (QStringView(u"/\\:@<>\"|?*").contains(c) || c.unicode() < 0x20)
            return false;
    return !xFileName.contains(u".."_s);
}

bool WriteMigTemp(const QString &xFolder, const QString &xFileName, const QString &xBatchNo,
    const QByteArray &xBytes, QString &xTempFile, QString &xError)
{
    const QString temp = MigTempFolder(xFolder);
    // Set before the first step that can fail, so the caller knows the name even when false comes
    // back.
    xTempFile = temp + u'/' + xFileName + u'@' + xBatchNo;
    // Creates missing parent folders too, so the output folder itself comes into being here if it
    // was not there.
    if (!QDir().mkpath(temp)) {
        xError = u"cannot create "_s + temp;
        return false;
    }
    if (!plat::writeFileDurably(xTempFile, xBytes, xError))
        return false;
    // The rename after the commit must not cross a file system (a share mounted inside the folder).
    if (!MigSameFileSystem(xTempFile, xFolder)) {
        QFile::remove(xTempFile);
        xError = u"cannot write "_s + temp + u" on the file system of "_s + xFolder;
        return false;
    }
    return true;
}

bool MigFolderWritable(const QString &xFolder)
{
    const QFileInfo info(xFolder);
    return info.exists() && info.isDir() && info.isWritable();
}

bool PlaceMigFile(const QString &xTempFile, const QString &xFinalFile, QString &xError)
{
    return plat::placeFileDurably(xTempFile, xFinalFile, xError);
}

// Lists the current temporary folder first, then the former one, each sorted by name. A folder
// that does not exist adds nothing. The folder is kept in the entry, since the same file name can
// occur in both.
QList<MigTempEntry> MigTempFiles(const QString &xFolder, const QString &xType)
{
    QList<MigTempEntry> entries;
    for (const QString &folder : { MigTempFolder(xFolder), MigFormerTempFolder(xFolder) }) {
        const QDir temp(folder);
        for (const QString &file : temp.entryList({ xType + u"-*.XML@*"_s }, QDir::Files, QDir::Name)) {
            // "F0401-AB12345678-11304.XML@B1" is split into the final file name and batch "B1".
            const qsizetype at = file.lastIndexOf(u'@');
            entries.append({ temp.filePath(file), file.left(at), file.mid(at + 1), folder });
        }
    }
    return entries;
}

// "1" and "2" both become "1", "3" becomes "2" (the zero-rate type), "4" becomes "3". Anything
// else, an empty text included, becomes "4". The comparison is exact, so a value with blanks
// around it also ends there.
QString MigTaxType(const QString &tg017)
{
    if (tg017 == u"1"_s || tg017 == u"2"_s)
        return u"1"_s;
    if (tg017 == u"3"_s)
        return u"2"_s;
    if (tg017 == u"4"_s)
        return u"3"_s;
    return u"4"_s;
}
