// MIG messages, Turnkey folders and the staging tables TAXWC/TAXWD.
//
// A send or upload job stages every message as one TAXWC header (97 columns)
// and its TAXWD lines (21 columns), then writes one MIG XML file per header
// into the folder Turnkey sends from. The file is written under a temporary
// name in a hidden folder inside the target (on its file system, and not among
// the *.XML files Turnkey takes) and renamed into place only after the staging
// is committed, so Turnkey never sees half a file nor a file whose staging was
// rolled back.
#pragma once
#include "core/NumberUtils.h"
#include "mig/MigSchemas.h"
#include "qn_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

// ----- staging tables

inline constexpr int TaxwcColumnCount = 97;
inline constexpr int TaxwdColumnCount = 21;

// Index of column WCnnn in a header value array (WC001 -> 0).
constexpr int WC(int column)
{
    return column - 1;
}
// Index of column WDnnn in a line value array (WD001 -> 0, WD090 -> 20).
constexpr int WD(int column)
{
    return column == 90 ? 20 : column - 1;
}

// The INSERT of ("TAXWC", "INSERT") or ("TAXWD", "INSERT"), any letter case;
// empty text for any other pair.
QN_CORE_EXPORT QString GetTaxwcInsertSQL(const QString &Table, const QString &Action);

// Overwrites all 97 entries of Values (resized to 97): the seven arguments go to
// their columns, every other column gets its default (empty text or 0).
QN_CORE_EXPORT void SetTaxwcDefaults(QVariantList &Values, const QString &WC001, const QString &WC002,
    const QString &WC047, const QString &WC057, const QString &WC067, const QString &WC077,
    const QString &WC090);

// A header array with every column empty text, the numeric columns 0.
QN_CORE_EXPORT QVariantList EmptyTaxwcValues();
// A line array with every column empty text, the numeric columns 0.
QN_CORE_EXPORT QVariantList EmptyTaxwdValues();
// True for the numeric columns of TAXWC / TAXWD.
QN_CORE_EXPORT bool IsTaxwcNumber(int column);
QN_CORE_EXPORT bool IsTaxwdNumber(int column);

// The statements that replace and finish a staged message (parameters in the
// order of their markers).
QN_CORE_EXPORT QString TaxwcDeleteSQL();
QN_CORE_EXPORT QString TaxwdDeleteSQL();
QN_CORE_EXPORT QString TaxwcTotalsSQL(); // WC060..WC063, WC034, WC064 by the four-part key

// ----- MIG message files

// "3.1", or "4.1" for the F/G messages (and E0401/E0402 when Glb->isTaxV2).
QN_CORE_EXPORT QString MigVersion(const QString &xType);
// "urn:GEINV:eInvoiceMessage:" + type + ":" + version.
QN_CORE_EXPORT QString MigNamespace(const QString &xType, const QString &xVersion);
// WC002 + "-" + trimmed WC001 + "-" + trimmed WC003 + ".XML".
QN_CORE_EXPORT QString MigFileName(const QString &WC002, const QString &WC001, const QString &WC003);
// The check digit of a value (the jobs' chkNo): over its characters from the
// third on, numbered 1, 2, ..., the sum of (character code mod 10) × number, mod
// 10, as text ("0" for two characters or fewer); an empty value leaves xResult as it is.
QN_CORE_EXPORT void MigCheckDigit(const QString &xValue, QString &xResult);
// The element text of a number: shortest decimal form, "." as decimal point.
QN_CORE_EXPORT QString MigNumberText(double xValue);
// The MIG tax type of a slip's tax kind (TG017): 1, 2 → "1"; 3 → "2"; 4 → "3"; else "4".
QN_CORE_EXPORT QString MigTaxType(const QString &TG017);
// A folder of the Turnkey tree: root + "\UpCast\" + area + "\" + type + "\SRC"
// (area "B2BEXCHANGE", "B2SSTORAGE" or "B2CSTORAGE").
QN_CORE_EXPORT QString TurnkeyUpCastFolder(const QString &xRoot, const QString &xArea, const QString &xType);

// True when a folder of the Turnkey tree (or of a job's output) is a whole path:
// a drive ("D:\..." or "D:"), a share ("\\host\...") or a local folder from the
// root ("/..."). An empty or relative folder would lie wherever the program was started.
QN_CORE_EXPORT bool TurnkeyPathIsWhole(const QString &xFolder);
// The refusal of a folder that is not whole, naming the parameter or option it comes from.
QN_CORE_EXPORT QString TurnkeyPathRefusal(const QString &xName, const QString &xFolder);

// One MIG document, written as its final bytes: UTF-8 byte-order mark, the
// declaration as given, CR LF line ends, two blanks of indentation per level.
// Texts are escaped; a text holding a character that XML 1.0 cannot carry
// (control characters other than tab, line feed and carriage return, lone
// surrogates, U+FFFE, U+FFFF) makes the document refused.
class QN_CORE_EXPORT MigDocument {
public:
    // xEncoding is written as given ("utf-8" or "UTF-8"); xStandalone adds standalone="yes".
    // The root's attributes: xsi:schemaLocation, xmlns, xmlns:xsi, or with
    // xInstanceFirst xmlns:xsi, xmlns, xsi:schemaLocation (the answers to partners).
    MigDocument(const QString &xRoot, const QString &xType, const QString &xVersion,
        const QString &xEncoding = QStringLiteral("utf-8"), bool xStandalone = true,
        bool xInstanceFirst = false);

    void open(const QString &xName);
    void close();
    // The element with its text (empty text: an empty element).
    void add(const QString &xName, const QString &xText);
    void add(const QString &xName, double xValue) { add(xName, MigNumberText(xValue)); }
    // The element only when the text is not empty.
    void addIfNotEmpty(const QString &xName, const QString &xText);
    // The platform's schema of this message takes its header amounts (and an
    // allowance line's "Tax") as whole numbers: A0101, A0401, C0401, B0101,
    // B0401 and D0401 of version 3.1.
    // The amount as the schema takes it: rounded half up when the message's amounts are whole.
    double amount(double xValue) const;
    // An invoice header's figures from its staged total and parts: whole by the one rule of
    // WholeDocument when the message's amounts are; otherwise as staged.
    WholeFigures figures(double xTotal, double xTaxable, double xTax, double xZeroRate, double xExempt) const;

    // False when a text was refused; refusedElement() names the first one.
    bool isValid() const { return m_refused.isEmpty(); }
    QString refusedElement() const { return m_refused; }
    // The whole file (every opened element must be closed).
    QByteArray bytes() const;
    // The document as its schema check reads it.
    const MigOutline &outline() const { return m_outline; }

private:
    void line(const QString &xText);
    QString m_root;
    QStringList m_open;
    QString m_text;
    QString m_refused;
    bool m_wholeAmounts = false;
    MigOutline m_outline;
};

// The escaped element text, or false when the text holds a character XML cannot carry.
QN_CORE_EXPORT bool MigEscape(const QString &xText, QString &xEscaped);

// ----- placing files where Turnkey reads them

// The hidden folder inside the local folder xFolder that holds files being
// written ("<folder>/.tmp"): the rename into the folder stays on its file system.
QN_CORE_EXPORT QString MigTempFolder(const QString &xFolder);
// The folder beside xFolder where earlier versions wrote ("<folder>.tmp"); only
// files left there are still looked for.
QN_CORE_EXPORT QString MigFormerTempFolder(const QString &xFolder);
// True when the file or folder xPath lies on the file system of the folder xFolder.
QN_CORE_EXPORT bool MigSameFileSystem(const QString &xPath, const QString &xFolder);
// True when a file name is one plain name (no folder part, no "." or "..", no
// character a file system refuses), so it stays in its folder.
QN_CORE_EXPORT bool MigPlainFileName(const QString &xFileName);
// Writes the bytes durably to the temporary folder of the local folder xFolder
// (created when missing), under the file's name and the batch ("<name>@<batch>");
// xTempFile is the written file. False (nothing left) also when the written file
// does not lie on the folder's file system, so its rename could not succeed.
QN_CORE_EXPORT bool WriteMigTemp(const QString &xFolder, const QString &xFileName, const QString &xBatchNo,
    const QByteArray &xBytes, QString &xTempFile, QString &xError);
// True when the local folder exists as a folder that can be written.
QN_CORE_EXPORT bool MigFolderWritable(const QString &xFolder);
// Renames the temporary file into place, replacing a file of that name.
QN_CORE_EXPORT bool PlaceMigFile(const QString &xTempFile, const QString &xFinalFile, QString &xError);

// A file left in the temporary folder: its name in the scanned folder and its batch.
struct QN_CORE_EXPORT MigTempEntry {
    QString file; // the written file
    QString name; // the name in the scanned folder
    QString batchNo;
    QString folder; // the temporary folder holding it
};
// The files of the message type left in the temporary folder of xFolder, then
// those left in the former one beside it.
QN_CORE_EXPORT QList<MigTempEntry> MigTempFiles(const QString &xFolder, const QString &xType);
