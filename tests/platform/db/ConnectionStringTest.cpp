/*
 * Checks how connection strings are parsed, edited, masked and turned into ODBC text, and how they
 * are stored in UDL files. Most tests walk a table of inputs and print the input on failure, so
 * one bad row doesn't hide the others. The ODBC conversion also depends on the settings store, so
 * the tests that compare its output first give the store a file of their own. The UDL tests write
 * real files in a temporary directory and read them back through the same functions.
 */
#include "platform/db/ConnectionString.h"
#include "platform/Codepage.h"
#include "platform/SettingsStore.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat::db;

namespace {

// The ASSERT leaves only this helper, not the test that called it: after a failed open the test is
// marked failed but runs on. The file is closed as f goes out of scope, so the bytes are there for
// the caller to read.
void writeAll(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Points the settings store at a file of its own for one test.
class ScopedSettings {
public:
    ScopedSettings() { plat::settings::setFile(m_dir.path() + u"/registry.ini"_s); }
    // This body runs before m_dir is destroyed, so the store is pointed away from the file while
    // its directory still exists.
    ~ScopedSettings() { plat::settings::setFile(QString()); }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(ConnectionString, ParsesOleDbSyntax)
{
    struct Case {
        QString text, key, value;
        bool present;
    };
    // Keys match in any case, and blanks around keys and unquoted values are dropped. Within
    // quotes a doubled quote stands for one, so "a;b""c" gives a;b"c, while a braced value keeps
    // its braces and its }} as written. A doubled = belongs to the key, the last of two equal keys
    // wins, and a piece without = is ignored.
    const Case cases[] = {
        { u"Provider=SQLOLEDB.1;Password=abc;User ID=sa"_s, u"password"_s, u"abc"_s, true },
        { u"  Data Source  =  srv\\SQL  ; "_s, u"DATA SOURCE"_s, u"srv\\SQL"_s, true },
        { u"Password=\"a;b\"\"c\";User ID=u"_s, u"Password"_s, u"a;b\"c"_s, true },
        { u"Password='x''y;z' ;User ID=u"_s, u"Password"_s, u"x'y;z"_s, true },
        { u"Password=\"  spaced  \""_s, u"Password"_s, u"  spaced  "_s, true },
        { u"Password=\"it's\""_s, u"Password"_s, u"it's"_s, true },
        { u"odd==key=1"_s, u"odd=key"_s, u"1"_s, true },
        { u"DRIVER={SQL Server};PWD={a;b}};c}"_s, u"PWD"_s, u"{a;b}};c}"_s, true },
        { u"A=1;a=2"_s, u"A"_s, u"2"_s, true },
        { u"Empty=;X=1"_s, u"empty"_s, QString(), true },
        { u";;X=1;;junk;"_s, u"junk"_s, QString(), false },
        { u"X=1"_s, u"Y"_s, QString(), false },
        { QString(), u"X"_s, QString(), false },
    };
    for (const Case &c : cases) {
        const ConnectionString cs(c.text);
        EXPECT_EQ(cs.value(c.key), c.value)
            << "ConnectionString(" << c.text.toStdString() << ").value(" << c.key.toStdString() << ")";
        // A null QString equals an empty one, so value() can't tell "Empty=" from a key that isn't
        // there; contains() can.
        EXPECT_EQ(cs.contains(c.key), c.present)
            << "ConnectionString(" << c.text.toStdString() << ").contains(" << c.key.toStdString() << ")";
    }
}

TEST(ConnectionString, KeepsOrderAndQuotesWhatNeedsIt)
{
    ConnectionString cs(u"Provider=SQLOLEDB.1;password=old;User ID=sa;Data Source=srv"_s);
    cs.setValue(u"PASSWORD"_s, u"a;b"_s);
    cs.setValue(u"Initial Catalog"_s, u" lead"_s);
    cs.remove(u"user id"_s);
    cs.setValue(u"Extended Properties"_s, u"\"q"_s);
    // A replaced value keeps its place and the first spelling of its key, here password, while new
    // keys go to the end. The value "q becomes """q": an opening quote, the doubled quote, q and
    // the closing quote.
    EXPECT_EQ(cs.toString(),
        u"Provider=SQLOLEDB.1;password=\"a;b\";Data Source=srv;Initial Catalog=\" lead\";"
        u"Extended Properties=\"\"\"q\""_s);
    EXPECT_FALSE(cs.contains(u"User ID"_s));

    // Whatever the value, the text reads back to the same value.
    const QString values[] = { u"a;b"_s, u" lead"_s, u"trail "_s, u"\"q\""_s, u"'s"_s, u"{x;y}"_s, u"{x;y"_s,
        u"中文"_s, QString() };
    for (const QString &v : values) {
        ConnectionString one;
        one.setValue(u"K"_s, v);
        // Writer and parser have to agree here: unquoted, " lead" would come back as "lead" and
        // a;b would end at the semicolon.
        EXPECT_EQ(ConnectionString(one.toString()).value(u"K"_s), v) << "toString(" << v.toStdString() << ")";
    }
}

TEST(ConnectionString, ServerKind)
{
    EXPECT_EQ(ConnectionString(u"Provider=SQLite;Data Source=/data;Initial Catalog=MT"_s).serverKind(),
        ServerKind::SQLite);
    EXPECT_EQ(ConnectionString(u"provider = sqlite "_s).serverKind(), ServerKind::SQLite);
    // Text with another provider, or with none as in the next check, counts as ODBC.
    EXPECT_EQ(ConnectionString(u"Provider=SQLOLEDB.1;Data Source=s"_s).serverKind(), ServerKind::Odbc);
    EXPECT_EQ(ConnectionString(u"DRIVER={FreeTDS};SERVER=s"_s).serverKind(), ServerKind::Odbc);
}

TEST(ConnectionString, ToOdbcWithTheDefaultDriver)
{
    ScopedSettings settings;
    struct Case {
        QString oleDb, odbc;
    };
    // The output order is fixed whatever the input order. Integrated Security replaces the user
    // and password, and a user without a password still gets an empty PWD=. The value p;w} needs
    // braces and its own brace doubled, giving {p;w}}}. MSDASQL passes its Extended Properties on,
    // or else uses Data Source as the DSN; text that already names a DRIVER or DSN stays as it is.
    const Case cases[] = {
        { u"Provider=SQLOLEDB.1;Password=pw;Persist Security Info=True;User ID=sa;Initial Catalog=MT;"
          u"Data Source=SRV\\SQL2019"_s,
            u"DRIVER={FreeTDS};SERVER=SRV\\SQL2019;DATABASE=MT;UID=sa;PWD=pw;TDS_Version=7.4"_s },
        { u"Provider=SQLOLEDB;Data Source=srv;User ID=sa"_s,
            u"DRIVER={FreeTDS};SERVER=srv;UID=sa;PWD=;TDS_Version=7.4"_s },
        { u"Provider=SQLNCLI11;Integrated Security=SSPI;Data Source=srv,1433;Application Name=vaz;User ID=x"_s,
            u"DRIVER={FreeTDS};SERVER=srv,1433;Trusted_Connection=Yes;APP=vaz;TDS_Version=7.4"_s },
        { u"Provider=MSOLEDBSQL;Data Source=s;User ID=u;Password=\"p;w}\""_s,
            u"DRIVER={FreeTDS};SERVER=s;UID=u;PWD={p;w}}};TDS_Version=7.4"_s },
        { u"Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"DSN=erp;UID=sa;PWD=x;\""_s,
            u"DSN=erp;UID=sa;PWD=x"_s },
        { u"Provider=MSDASQL;Data Source=erp;User ID=sa;Password=x;Initial Catalog=MT"_s,
            u"DSN=erp;UID=sa;PWD=x;DATABASE=MT"_s },
        { u"DRIVER={ODBC Driver 18 for SQL Server};SERVER=s;PWD={a;b};Encrypt=no"_s,
            u"DRIVER={ODBC Driver 18 for SQL Server};SERVER=s;PWD={a;b};Encrypt=no"_s },
        { u"DSN=erp;UID=sa"_s, u"DSN=erp;UID=sa"_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConnectionString(c.oleDb).toOdbc(), c.odbc) << "toOdbc(" << c.oleDb.toStdString() << ")";
}

TEST(ConnectionString, ToOdbcWithTheConfiguredDriver)
{
    ScopedSettings settings;
    // The name is stored without braces, which the conversion adds. With this driver no
    // TDS_Version is appended, unlike with the default one.
    ASSERT_TRUE(plat::settings::write(u"ODBC"_s, u"SqlServerDriver"_s, u"ODBC Driver 18 for SQL Server"_s));
    EXPECT_EQ(
        ConnectionString(u"Provider=SQLOLEDB.1;Password=pw;User ID=sa;Initial Catalog=MT;Data Source=s"_s)
            .toOdbc(),
        u"DRIVER={ODBC Driver 18 for SQL Server};SERVER=s;DATABASE=MT;UID=sa;PWD=pw"_s);
}

TEST(ConnectionString, ToOdbcRefusesWhatHasNoOdbcForm)
{
    const QString texts[] = { u"Provider=SQLite;Data Source=/data;Initial Catalog=MT"_s,
        u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb;Password=Sup3rSecret"_s };
    for (const QString &text : texts) {
        try {
            ConnectionString(text).toOdbc();
            // Doesn't end the test, so the second text is still tried.
            ADD_FAILURE() << "toOdbc(" << text.toStdString() << ") did not fail";
        } catch (const DbError &e) {
            EXPECT_FALSE(e.message().contains(u"Sup3rSecret"_s)) << e.what();
        }
    }
}

TEST(ConnectionString, RedactedHidesPasswords)
{
    struct Case {
        QString text, redacted;
    };
    // The key keeps its spelling, a braced value is masked whole including its semicolon, and a
    // password nested in Extended Properties is masked too.
    const Case cases[] = {
        { u"Provider=SQLOLEDB.1;Password=secret;User ID=sa"_s,
            u"Provider=SQLOLEDB.1;Password=***;User ID=sa"_s },
        { u"DRIVER={x};pwd={a;b};UID=u"_s, u"DRIVER={x};pwd=***;UID=u"_s },
        { u"Provider=MSDASQL;Extended Properties=\"DSN=d;PWD=p\""_s,
            u"Provider=MSDASQL;Extended Properties=\"DSN=d;PWD=***\""_s },
        { u"Data Source=s"_s, u"Data Source=s"_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConnectionString(c.text).redacted(), c.redacted)
            << "redacted(" << c.text.toStdString() << ")";
}

TEST(Udl, RoundTripInUtf16WithBom)
{
    QTemporaryDir dir;
    const QString file = dir.path() + u"/ERP.udl"_s;
    const QString cs = u"Provider=SQLOLEDB.1;Password=p;User ID=sa;Initial Catalog=發票;Data Source=srv"_s;
    // Starts out filled to show that a successful write clears it.
    QString error = u"stale"_s;
    ASSERT_TRUE(writeUdl(file, cs, &error)) << error.toStdString();
    EXPECT_EQ(error, QString());

    // This encoder writes no byte order mark by default, so the two bytes are put in front by
    // hand.
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    const QByteArray expected = QByteArray("\xFF\xFE", 2)
        + QByteArray(utf16.encode(
            u"[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"_s + cs + u"\r\n"_s));
    EXPECT_EQ(qntest::fileBytes(file), expected);
    // No temporary or backup file may stay behind beside the result.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { u"ERP.udl"_s });
    EXPECT_EQ(readUdl(file, &error), cs);

    // Rewriting replaces the whole file.
    ASSERT_TRUE(writeUdl(file, u"Provider=SQLite;Data Source=/d"_s));
    // This string is shorter than the first, so a write that didn't truncate would leave the old
    // tail behind.
    EXPECT_EQ(readUdl(file), u"Provider=SQLite;Data Source=/d"_s);
}

TEST(Udl, ReadsAnsiAndUtf8Files)
{
    QTemporaryDir dir;
    const QString header = u"[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"_s;
    const QString cs = u"Provider=SQLOLEDB.1;Initial Catalog=中文庫;Data Source=srv"_s;
    const QString ansi = dir.path() + u"/ansi.udl"_s;
    writeAll(ansi, plat::codepage::toAnsi(header + cs + u"\r\n"_s));
    EXPECT_EQ(readUdl(ansi), cs);
    const QString utf8 = dir.path() + u"/utf8.udl"_s;
    // Unlike the ANSI file this one starts with a mark, and its last line has no line end, which
    // must read just as well.
    writeAll(utf8, "\xEF\xBB\xBF" + QString(header + cs).toUtf8());
    EXPECT_EQ(readUdl(utf8), cs);
}

TEST(Udl, ReportsErrors)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_EQ(readUdl(dir.path() + u"/missing.udl"_s, &error), QString());
    EXPECT_TRUE(error.contains(u"missing.udl"_s)) << error.toStdString();

    const QString empty = dir.path() + u"/empty.udl"_s;
    writeAll(empty, "[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n");
    // Cleared so that the message of the previous call can't satisfy the check below.
    error.clear();
    EXPECT_EQ(readUdl(empty, &error), QString());
    EXPECT_FALSE(error.isEmpty());

    error.clear();
    // The parent directories don't exist, and writeUdl is expected to fail rather than create
    // them.
    EXPECT_FALSE(writeUdl(dir.path() + u"/no/such/x.udl"_s, u"DSN=x"_s, &error));
    EXPECT_FALSE(error.isEmpty());
}
