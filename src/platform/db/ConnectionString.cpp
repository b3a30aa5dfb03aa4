/*
 * Splits connection strings into an ordered list of key and value pairs, writes them back, and
 * turns them into ODBC form. The constructor scans the text and hands each pair to setValue; the
 * lookups and the output methods then work on that one list. toOdbc chooses its path by the
 * provider: SQL Server providers get a newly built string, while the ODBC provider and plain ODBC
 * strings have their pairs copied, renamed where needed. redacted masks a copy, so the original
 * keeps its password. UDL files are read up to their first connection line and written whole with
 * a fixed header.
 */
#include "platform/db/ConnectionString.h"

#include "platform/Codepage.h"
#include "platform/DurableFile.h"
#include "platform/SettingsStore.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::StringLiterals;

namespace plat::db {
namespace {

// Only these four characters count as blanks, a narrower set than trimmed() removes.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Length of the "{...}" group starting at pos ("}}" stands for "}"), 0 when unclosed.
qsizetype bracedLength(const QString &text, qsizetype pos)
{
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        if (text[i] != u'}')
            continue;
        // A doubled brace is stepped over as text: in "{a}}b}" the pair at 2 and 3 is skipped, the
        // group closes at 5 and the length is 6.
        if (i + 1 < text.size() && text[i + 1] == u'}') {
            ++i;
            continue;
        }
        return i - pos + 1;
    }
    return 0;
}

bool isBraced(const QString &value)
{
    // The group has to end where the value ends: "{a}b" has a group of 3 in a value of 4 and is
    // not braced. The 0 of an unclosed group cannot match either, as the value holds at least its
    // opening brace.
    return value.startsWith(u'{') && bracedLength(value, 0) == value.size();
}

bool sameKey(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value in OLE DB form: quoted when it holds ";", starts with a quote or has
// blanks at either end.
QString oleDbValue(const QString &value)
{
    const bool edgeBlank = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()));
    // A braced value may keep its ";" unquoted because the constructor skips a closed group before
    // it looks for the separator.
    const bool needsQuotes = edgeBlank || value.startsWith(u'"') || value.startsWith(u'\'')
        || (value.contains(u';') && !isBraced(value));
    if (!needsQuotes)
        return value;
    QString quoted = value;
    // Inner quotes are doubled, so a";b is written as "a"";b" and the constructor reads the same
    // text back.
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

// A value in ODBC form: braced when it holds characters the ODBC syntax reserves.
QString odbcValue(const QString &value)
{
    // Bracing such a value again would make its braces part of the text.
    if (isBraced(value))
        return value;
    const bool edgeBlank = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()));
    if (!edgeBlank && !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}'))
        return value;
    QString braced = value;
    // Only the closing brace is doubled, since it alone can end the group: a};b becomes {a}};b}.
    braced.replace(u'}', u"}}"_s);
    return u'{' + braced + u'}';
}

// Matching by prefix accepts versioned names such as "SQLOLEDB.1" and "SQLNCLI11".
bool isSqlServerProvider(const QString &provider)
{
    const QString p = provider.trimmed().toUpper();
    return p.startsWith(u"SQLOLEDB"_s) || p.startsWith(u"SQLNCLI"_s) || p.startsWith(u"MSOLEDBSQL"_s);
}

bool isPasswordKey(const QString &key)
{
    return sameKey(key, u"Password"_s) || sameKey(key, u"PWD"_s);
}

QString driverName()
{
    const QString name
        = plat::settings::read(u"ODBC"_s, u"SqlServerDriver"_s, u"FreeTDS"_s).toString().trimmed();
    // A setting that is blank after trimming gets the same default as a missing one, so the driver
    // name is never empty.
    return name.isEmpty() ? u"FreeTDS"_s : name;
}

QString sqlServerOdbc(const ConnectionString &cs)
{
    const QString driver = driverName();
    QString driverText = driver;
    // The name goes inside braces, where a single "}" would end the group early.
    driverText.replace(u'}', u"}}"_s);
    QStringList parts { u"DRIVER={"_s + driverText + u'}', u"SERVER="_s + odbcValue(cs.dataSource()) };
    if (!cs.initialCatalog().isEmpty())
        parts << u"DATABASE="_s + odbcValue(cs.initialCatalog());
    // Integrated login wins over stored credentials: with SSPI, true or yes in any case, the user
    // and password are left out. A missing key takes the other branch.
    const QString integrated = cs.value(u"Integrated Security"_s).trimmed();
    if (sameKey(integrated, u"SSPI"_s) || sameKey(integrated, u"true"_s) || sameKey(integrated, u"yes"_s)) {
        parts << u"Trusted_Connection=Yes"_s;
    } else {
        if (cs.contains(u"User ID"_s))
            parts << u"UID="_s + odbcValue(cs.userId());
        // A user without a password still gets an empty PWD=, so the blank password is stated
        // explicitly.
        if (cs.contains(u"Password"_s) || cs.contains(u"User ID"_s))
            parts << u"PWD="_s + odbcValue(cs.password());
    }
    if (cs.contains(u"Application Name"_s))
        parts << u"APP="_s + odbcValue(cs.value(u"Application Name"_s));
    if (sameKey(driver, u"FreeTDS"_s))
        parts << u"TDS_Version=7.4"_s;
    return parts.join(u';');
}

// OLE DB service keywords that mean nothing to an ODBC driver.
bool isOleDbOnlyKey(const QString &key)
{
    static const QStringList keys { u"Provider"_s, u"Persist Security Info"_s, u"Prompt"_s, u"Mode"_s,
        u"Connect Timeout"_s, u"OLE DB Services"_s };
    return keys.contains(key, Qt::CaseInsensitive);
}

// The OLE DB keywords of the ODBC provider (MSDASQL) under their ODBC names.
QString odbcKeyFor(const QString &key)
{
    static const QList<QPair<QString, QString>> names { { u"Data Source"_s, u"DSN"_s },
        { u"User ID"_s, u"UID"_s }, { u"Password"_s, u"PWD"_s }, { u"Initial Catalog"_s, u"DATABASE"_s } };
    for (const auto &[oleDb, odbc] : names)
        if (sameKey(key, oleDb))
            return odbc;
    return key;
}

} // namespace

// Malformed parts are skipped without an error. Because pairs go through setValue, a repeated key
// keeps its first place and spelling but takes the last value: "A=1;B=2;a=3" gives A=3 and B=2.
ConnectionString::ConnectionString(const QString &text)
{
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        while (pos < n && (isBlank(text[pos]) || text[pos] == u';'))
            ++pos;
        if (pos >= n)
            break;
        // Key: up to a single "="; "==" stands for "=".
        QString key;
        bool hasValue = false;
        while (pos < n && text[pos] != u';') {
            if (text[pos] == u'=') {
                // In "a==b=c" the pair adds one "=" to the key and the next single one ends it,
                // giving key "a=b" and value "c".
                if (pos + 1 < n && text[pos + 1] == u'=') {
                    key += u'=';
                    pos += 2;
                    continue;
                }
                ++pos;
                hasValue = true;
                break;
            }
            key += text[pos++];
        }
        key = key.trimmed();
        // A part without "=" or with an empty key is dropped. The ";" itself is left for the
        // skipping loop at the top.
        if (!hasValue || key.isEmpty()) {
            while (pos < n && text[pos] != u';')
                ++pos;
            continue;
        }
        while (pos < n && isBlank(text[pos]) && text[pos] != u';')
            ++pos;
        QString value;
        const QChar first = pos < n ? text[pos] : QChar();
        if (first == u'"' || first == u'\'') {
            // Quoted: the same quote doubled stands for itself.
            ++pos;
            // Without a closing quote the value runs to the end of the text, taking any later
            // pairs with it.
            while (pos < n) {
                if (text[pos] == first) {
                    if (pos + 1 < n && text[pos + 1] == first) {
                        value += first;
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                value += text[pos++];
            }
            // Anything between the closing quote and ";" is kept, not lost.
            const qsizetype tail = pos;
            while (pos < n && text[pos] != u';')
                ++pos;
            // The tail is trimmed and joined without a gap, so "a b" c gives a bc.
            value += text.mid(tail, pos - tail).trimmed();
        } else {
            // Skipping a closed group keeps a ";" inside it from ending the value. An unclosed one
            // gives 0, and the value then ends at the next ";". The braces stay in the stored
            // value.
            const qsizetype braced = first == u'{' ? bracedLength(text, pos) : 0;
            const qsizetype start = pos;
            pos += braced;
            while (pos < n && text[pos] != u';')
                ++pos;
            value = text.mid(start, pos - start).trimmed();
        }
        setValue(key, value);
    }
}

QString ConnectionString::value(const QString &key) const
{
    for (const auto &item : m_items)
        if (sameKey(item.first, key))
            return item.second;
    return QString();
}

// Tells a missing key from one with an empty value; value() gives empty text for both.
bool ConnectionString::contains(const QString &key) const
{
    for (const auto &item : m_items)
        if (sameKey(item.first, key))
            return true;
    return false;
}

void ConnectionString::setValue(const QString &key, const QString &value)
{
    for (auto &item : m_items) {
        if (sameKey(item.first, key)) {
            item.second = value;
            return;
        }
    }
    m_items.append({ key.trimmed(), value });
}

void ConnectionString::remove(const QString &key)
{
    m_items.removeIf([&](const QPair<QString, QString> &item) { return sameKey(item.first, key); });
}

QString ConnectionString::toString() const
{
    QStringList parts;
    for (const auto &[key, value] : m_items) {
        QString k = key;
        // A single "=" inside the key would be read back as the end of the key.
        k.replace(u'=', u"=="_s);
        parts << k + u'=' + oleDbValue(value);
    }
    return parts.join(u';');
}

ServerKind ConnectionString::serverKind() const
{
    return sameKey(provider().trimmed(), u"SQLite"_s) ? ServerKind::SQLite : ServerKind::Odbc;
}

// Throws DbError for the embedded database and for providers it does not know.
QString ConnectionString::toOdbc() const
{
    if (serverKind() == ServerKind::SQLite)
        throw DbError(u"The embedded database has no ODBC connection string"_s);
    const QString p = provider().trimmed();
    if (isSqlServerProvider(p))
        return sqlServerOdbc(*this);
    // A string without a provider may already be in ODBC form. These keys mark it as such, and its
    // keys then go out under their own names.
    const bool odbcForm = contains(u"DRIVER"_s) || contains(u"DSN"_s) || contains(u"FILEDSN"_s);
    // No provider: ADO's default, the ODBC provider.
    const bool msdasql = p.toUpper().startsWith(u"MSDASQL"_s) || (p.isEmpty() && !odbcForm);
    if (!msdasql && !p.isEmpty())
        throw DbError(u"The provider \"%1\" is not supported"_s.arg(p));
    QStringList parts;
    for (const auto &[key, value] : m_items) {
        if (isOleDbOnlyKey(key))
            continue;
        if (sameKey(key, u"Extended Properties"_s)) {
            // The ODBC string the provider hands on as it is.
            const QString inner = value.trimmed();
            // One closing ";" is cut because join adds the separators.
            if (!inner.isEmpty())
                parts << (inner.endsWith(u';') ? inner.chopped(1) : inner);
            continue;
        }
        parts << (msdasql ? odbcKeyFor(key) : key) + u'=' + odbcValue(value);
    }
    return parts.join(u';');
}

QString ConnectionString::redacted() const
{
    ConnectionString copy = *this;
    // Extended Properties is parsed as a string of its own, since an ODBC string nested there can
    // carry its own PWD.
    for (auto &[key, value] : copy.m_items) {
        if (isPasswordKey(key))
            value = u"***"_s;
        else if (sameKey(key, u"Extended Properties"_s))
            value = ConnectionString(value).redacted();
    }
    return copy.toString();
}

// ----- UDL files

namespace {
const QString udlHeader = u"[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"_s;

QString decodeUdl(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // Without a mark, one invalid UTF-8 sequence sends the whole content to the ANSI code page
    // instead. Plain ASCII is valid UTF-8 and stays as decoded.
    return utf8.hasError() ? plat::codepage::fromAnsi(bytes) : text;
}
} // namespace

// Returns the first line that is not blank, a ";" comment or a "[" section and ignores the rest.
// An empty result means failure, with the reason in error if the caller passed one; success clears
// it.
QString readUdl(const QString &file, QString *error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"Cannot open \"%1\": %2"_s.arg(file, f.errorString());
        return QString();
    }
    const QString text = decodeUdl(f.readAll());
    for (const QString &rawLine : text.split(u'\n')) {
        // Splitting at the line feed leaves a carriage return behind, which trimmed() removes.
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'['))
            continue;
        if (error)
            error->clear();
        return line;
    }
    if (error)
        *error = u"\"%1\" holds no connection string"_s.arg(file);
    return QString();
}

bool writeUdl(const QString &file, const QString &connectionString, QString *error)
{
    // The encoder writes no byte-order mark by default, so the two bytes are put in front by hand.
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    QByteArray bytes("\xFF\xFE", 2);
    bytes += utf16.encode(QString(udlHeader + connectionString + u"\r\n"_s));
    QString reason;
    if (!saveFileAtomically(file, bytes, reason)) {
        if (error)
            *error = u"Cannot write \"%1\": %2"_s.arg(file, reason);
        return false;
    }
    if (error)
        error->clear();
    return true;
}

} // namespace plat::db
