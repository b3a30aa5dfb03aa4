// The E0501 import over a temporary Turnkey tree: new ranges written and handed
// to the stores, ranges already imported skipped, the file search, the errors,
// and the post of the file to the REST server.
#include "TracksFixture.h"

#include "core/CallWork.h"
#include "core/JobOptions.h"
#include "support/RecordingHttpServer.h"
#include "tracks/TAXPB122Job.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

using namespace qntest;

namespace {

// One range of 20 groups of 50 numbers. Year 114 plus 1911 is 2025, so 11402 is imported as period
// 202502, and type 07 is stored as 7.
QString entry(const QString &xTrack, const QString &xType = u"07"_s)
{
    return u"<InvoiceAssignNo><Ban>04595257</Ban><InvoiceType>%1</InvoiceType><YearMonth>11402</YearMonth>"
           u"<InvoiceTrack>%2</InvoiceTrack><InvoiceBeginNo>00000000</InvoiceBeginNo>"
           u"<InvoiceEndNo>00000999</InvoiceEndNo><InvoiceBooklet>20</InvoiceBooklet></InvoiceAssignNo>"_s
               .arg(xType, xTrack);
}

// The count is given apart from the entries, so a test can let the two disagree.
QString envelope(const QString &xCount, const QStringList &xEntries)
{
    return u"<?xml version=\"1.0\" "
           u"encoding=\"UTF-8\"?><InvoiceEnvelope><From><PartyId>04595257</PartyId></From>"
           u"<InvoicePack count=\""_s
        + xCount + u"\">"_s + xEntries.join(QString()) + u"</InvoicePack></InvoiceEnvelope>"_s;
}

// The files lie in a temporary folder laid out as base, day, subfolder, file. Tests write them
// with place(), build a prepared job with job() and read the imported ranges with ranges().
class TAXPB122 : public TracksFixture {
protected:
    void SetUp() override
    {
        TracksFixture::SetUp();
        base = tree.path() + u"/Unpack/BAK/E0501"_s;
        // A single store with five groups: of a new range 00000000-00000999 it gets the 250
        // numbers up to 00000249.
        exec(
            u"INSERT INTO POSMC (MC001,MC002,MC007,MC029,MC035,MC037) VALUES ('S1','一店','N','04595257',5,'')"_s);
    }
    // Writes the file below the day folder and the subfolder; its path.
    QString place(const QString &xDay, const QString &xFolder, const QString &xName, const QString &xText)
    {
        // An existing folder is fine for mkpath, so several files can share a day. The file is
        // flushed and closed when the function returns, before a job reads it.
        const QString folder = base + u'/' + xDay + u'/' + xFolder;
        EXPECT_TRUE(QDir().mkpath(folder));
        QFile file(folder + u'/' + xName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xText.toUtf8());
        return file.fileName();
    }
    // Returns the job prepared but not executed, so a test can still set its API address or call a
    // single method. The options replace those set by Prepare, and edFile always points into the
    // temporary tree.
    std::unique_ptr<TAXPB122Job> job(const QString &xOptions)
    {
        auto j = std::make_unique<TAXPB122Job>(dm.get());
        EXPECT_TRUE(j->Prepare()) << texts().join(u'|').toStdString();
        j->Options = JobOptions::parse(u"edFile="_s + base + u"||"_s + xOptions);
        return j;
    }
    // One text per range, ordered by track, with the number of groups after the bar.
    QStringList ranges()
    {
        return column(u"SELECT WE001+WE003+WE004+WE005+WE006+WE007+'|'+CONVERT(varchar(5),WE009) FROM TAXWE "
                      u"ORDER BY WE005"_s);
    }
    // Deletes the folder and its files when the fixture is destroyed.
    QTemporaryDir tree;
    QString base;
};

} // namespace

TEST_F(TAXPB122, ImportsTheNewRangesAndHandsThemToTheStores)
{
    // The same range as the CD entry of the file, so the import finds it already there.
    exec(u"INSERT INTO TAXWE (WE001,WE003,WE004,WE005,WE006,WE007,WE009) VALUES "
         u"('04595257','7','202502','CD','00000000','00000999',20)"_s);
    place(u"20250105"_s, u"A1"_s, u"X.E0501"_s,
        envelope(u"3"_s, { entry(u"AB"_s), entry(u"CD"_s), entry(u"EF"_s) }));
    auto j = job(u"edMonth=2025/01"_s);
    j->Execute();
    const QStringList lines = j->ResultLines();
    const std::string result = j->resultText().toStdString();
    // the range already there is skipped; the one after it is imported
    EXPECT_EQ(ranges(),
        (QStringList { u"045952577202502AB0000000000000999|20"_s, u"045952577202502CD0000000000000999|20"_s,
            u"045952577202502EF0000000000000999|20"_s }))
        << result;
    // The reported path has a backslash before the day although base is written with slashes. The
    // count line says 3: the skipped CD entry is counted too.
    for (const QString &line :
        { QString(u" E0501+Date="_s + base + u"\\20250105"_s),
            u"[通知]*********  配號產生. 營業人統編:04595257發票期別:202502發票字軌名稱:AB"_s,
            u"[通知]*********  配號產生. 營業人統編:04595257發票期別:202502發票字軌名稱:EF"_s, u" 筆數:3"_s })
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << result;
    EXPECT_FALSE(j->resultText().contains(u"發票字軌名稱:CD"_s)) << result;
    // each new range went to the store allocation through the call record
    EXPECT_EQ(column(u"SELECT WF005+WF007+WF008+WF017 FROM TAXWF ORDER BY WF005"_s),
        (QStringList { u"AB0000000000000249S1"_s, u"EF0000000000000249S1"_s }));
    // CallWork keeps the last call only, so its parameters name EF, the last new track, and the
    // first number of its range.
    EXPECT_EQ(CallWork->prId, u"TAXPB112"_s);
    EXPECT_EQ(CallWork->ownerPrId, u"TAXPB122"_s);
    EXPECT_EQ(CallWork->defaultValue, u"ed01=04595257||me02=202502||ed03=EF||ed04=00000000"_s);
    EXPECT_EQ(j->FErrors, 0) << result;

    // a second run adds nothing
    auto again = job(u"edMonth=2025/01"_s);
    again->Execute();
    // All three ranges are now known, so none is added and the allocation is not repeated.
    EXPECT_EQ(ranges().size(), 3);
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWF"_s), QStringList { u"2"_s });
}

// A count of 0 still imports the first entry, but not the second: AB is written, CD is not, and
// the count line says 1.
TEST_F(TAXPB122, CountZeroWithoutStoreAllocation)
{
    place(u"20250131"_s, u"A1"_s, u"X.E0501"_s, envelope(u"0"_s, { entry(u"AB"_s), entry(u"CD"_s) }));
    auto j = job(u"edMonth=2025/01||chkTAXPB112=N"_s);
    j->Execute();
    EXPECT_EQ(ranges(), QStringList { u"045952577202502AB0000000000000999|20"_s })
        << j->resultText().toStdString();
    EXPECT_TRUE(j->ResultLines().contains(u" 筆數:1"_s)) << j->resultText().toStdString();
    // With chkTAXPB112=N no parameters are built for the store allocation and TAXWF stays empty.
    EXPECT_TRUE(j->FDefault.isEmpty());
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWF"_s), QStringList { u"0"_s });
}

TEST_F(TAXPB122, FindsOnlyTheDaysOfTheMonth)
{
    place(u"20250230"_s, u"A1"_s, u"X.E0501"_s, envelope(u"1"_s, { entry(u"AB"_s) })); // no such day
    place(u"20250301"_s, u"A1"_s, u"X.E0501"_s, envelope(u"1"_s, { entry(u"CD"_s) }));
    // The day is valid, but the file has another extension: the folder is reported and its content
    // not imported.
    place(u"20250228"_s, u"A1"_s, u"X.TXT"_s, envelope(u"1"_s, { entry(u"EF"_s) }));
    auto j = job(u"edMonth=2025/02"_s);
    j->Execute();
    EXPECT_TRUE(ranges().isEmpty());
    EXPECT_EQ(j->ResultLines().filter(u"E0501+Date="_s),
        QStringList { QString(u" E0501+Date="_s + base + u"\\20250228"_s) });
    // Finding no file to import is not an error.
    EXPECT_EQ(j->FErrors, 0) << j->resultText().toStdString();
}

TEST_F(TAXPB122, BadFilesAndMonthsAreReported)
{
    // The text breaks off inside a tag, so the XML cannot be loaded at all.
    const QString broken = place(u"20250102"_s, u"A1"_s, u"X.E0501"_s, u"<InvoiceEnvelope><InvoicePack"_s);
    auto j = job(u"edMonth=2025/01"_s);
    j->Execute();
    EXPECT_TRUE(j->resultText().contains(u" XML "_s + base + u"\\20250102\\A1\\X.E0501 載入失敗!"_s))
        << j->resultText().toStdString();
    EXPECT_GE(j->FErrors, 1);

    // an entry without its track: the entries before it stay
    QString missing = entry(u"CD"_s);
    missing.remove(u"<InvoiceTrack>CD</InvoiceTrack>"_s);
    // Overwrites the broken file, so the second job finds just the new content under the same
    // name.
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(envelope(u"2"_s, { entry(u"AB"_s), missing }).toUtf8());
    // Closing writes out the buffer; the job opens the file by itself and could otherwise read it
    // incomplete.
    file.close();
    auto k = job(u"edMonth=2025/01||chkTAXPB112=N"_s);
    k->Execute();
    EXPECT_TRUE(k->resultText().contains(u" 解析 E0501 XML 有誤. "_s)) << k->resultText().toStdString();
    // AB precedes the faulty entry and is kept, so the import is not undone as a whole.
    EXPECT_EQ(ranges(), QStringList { u"045952577202502AB0000000000000999|20"_s });

    // without a valid download month nothing is searched
    for (const QString &month : { u"edMonth=abc"_s, u"edMonth="_s }) {
        // Both a text that is no month and an empty one give an error line, and no day folder is
        // reported.
        auto m = job(month);
        m->Execute();
        EXPECT_FALSE(m->resultText().contains(u"E0501+Date"_s)) << m->resultText().toStdString();
        EXPECT_TRUE(m->resultText().contains(u"XXX "_s)) << m->resultText().toStdString();
    }
}

// The Turnkey root is created with the default of the other jobs; a relative
// folder is refused naming the parameter, and nothing below the folder the
// program was started from is read.
TEST_F(TAXPB122, TheTurnkeyRootHasItsDefaultAndARelativeFolderIsRefused)
{
    // With the row gone, Prepare has to create the parameter, and the default of edFile is built
    // from it.
    exec(u"DELETE FROM CMSKB WHERE KB001='_TURNKEY_PATH'"_s);
    auto fresh = std::make_unique<TAXPB122Job>(dm.get());
    ASSERT_TRUE(fresh->Prepare());
    EXPECT_EQ(column(u"SELECT KB002 FROM CMSKB WHERE KB001='_TURNKEY_PATH'"_s),
        QStringList { u"D:\\EINVTurnkey"_s });
    EXPECT_EQ(fresh->Option(u"edFile"_s), u"D:\\EINVTurnkey\\Unpack\\BAK\\E0501"_s);

    // A file that a relative folder would find below the folder the program was started from.
    const QString before = QDir::currentPath();
    // From here the relative folders below would lead to the file placed in the tree, so an empty
    // result comes from the refusal and not from a missing file.
    ASSERT_TRUE(QDir::setCurrent(tree.path()));
    // Restores the working folder on each way out of the test, a failed ASSERT included, and
    // before the fixture deletes the tree.
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    place(u"20250105"_s, u"A1"_s, u"X.E0501"_s, envelope(u"1"_s, { entry(u"AB"_s) }));
    for (const QString &folder : { u"Unpack\\BAK\\E0501"_s, u".\\Unpack\\BAK\\E0501"_s }) {
        // Built by hand because job() would set edFile to the full path.
        auto j = std::make_unique<TAXPB122Job>(dm.get());
        ASSERT_TRUE(j->Prepare());
        j->Options = JobOptions::parse(u"edFile="_s + folder + u"||edMonth=2025/01"_s);
        j->Execute();
        EXPECT_TRUE(j->resultText().contains(u"XXX 平台配號資料夾(_TURNKEY_PATH) 須為完整路徑"_s))
            << j->resultText().toStdString();
        EXPECT_FALSE(j->resultText().contains(u"E0501+Date"_s));
        EXPECT_TRUE(ranges().isEmpty());
    }
}

TEST_F(TAXPB122, PostsTheFileAsOneJsonLine)
{
    RecordingHttpServer server;
    ASSERT_NE(server.port(), 0);
    // Both answers have HTTP status 200 and differ only in the text, so it is the text that
    // decides between success and failure.
    server.setAnswers({ { 200, "OK", "text/plain" }, { 200, "NG", "text/plain" } });
    // The quotation mark in the folder name has to be escaped in the JSON, or the line would not
    // parse.
    const QString file = place(u"20250105"_s, u"a\"b"_s, u"X.E0501"_s, envelope(u"1"_s, { entry(u"AB"_s) }));
    auto j = job(u"edMonth=2025/01"_s);
    j->FApiUrl = server.baseUrl() + u"/pkg/tax/taxpb122"_s;
    EXPECT_TRUE(j->callApiTAXPB122(u"202501"_s, file));
    const QList<RecordedRequest> requests = server.requests();
    // ASSERT, because the lines below index the first request.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].target, QByteArray("/pkg/tax/taxpb122"));
    // the line is the one form field: its name up to the first "=", the rest its value
    const QByteArray body = requests[0].body;
    // The JSON may itself contain "=", for example as Base64 padding. The body is therefore split
    // at its first raw "=" and each part decoded on its own, then both are joined again with "="
    // to restore the line.
    const qsizetype eq = body.indexOf('=');
    const QString line = QUrl::fromPercentEncoding(body.left(eq))
        + (eq + 1 < body.size() ? u'=' + QUrl::fromPercentEncoding(body.mid(eq + 1)) : QString());
    EXPECT_TRUE(line.startsWith(u"{\"fileName\":"_s)) << line.toStdString();
    const QJsonDocument json = QJsonDocument::fromJson(line.toUtf8());
    ASSERT_TRUE(json.isObject()) << requests[0].body.toStdString();
    EXPECT_EQ(json.object().value(u"fileName"_s).toString(), file);
    // The encoded text can have line breaks. JSON escapes them, so the post stays one line and
    // parsing gives them back.
    EXPECT_EQ(json.object().value(u"data"_s).toString(),
        TAXPB122Job::EncodeBase64Text(envelope(u"1"_s, { entry(u"AB"_s) })));

    // The same call now receives the answer NG.
    EXPECT_FALSE(j->callApiTAXPB122(u"202501"_s, file));
    EXPECT_TRUE(j->resultText().contains(u"XXX CALL QN_API PB122 錯誤 "_s)) << j->resultText().toStdString();
}

TEST(TAXPB122Text, Base64LinesAndRocMonths)
{
    const QString text(100, u'a');
    // 100 bytes make 136 Base64 characters, broken after 76, which leaves a second line of 60.
    const QStringList lines = TAXPB122Job::EncodeBase64Text(text).split(u"\r\n"_s);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 76);
    EXPECT_EQ(QByteArray::fromBase64(lines.join(QString()).toLatin1()), QByteArray(100, 'a'));
    // The year is the part before the last two digits plus 1911, with or without a slash. Month 13
    // and text that is no number give an empty string.
    EXPECT_EQ(TAXPB122Job::RocToYm(u"11402"_s), u"202502"_s);
    EXPECT_EQ(TAXPB122Job::RocToYm(u"114/02"_s), u"202502"_s);
    EXPECT_EQ(TAXPB122Job::RocToYm(u"11413"_s), QString());
    EXPECT_EQ(TAXPB122Job::RocToYm(u"x"_s), QString());
}
