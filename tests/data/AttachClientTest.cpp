// The attachment library client against the in-process document service.
#include "data/AttachClient.h"
#include "data/DataModuleFixture.h"

#include "core/TextUtils.h"
#include "platform/AppServer.h"
#include "platform/Paths.h"

using qntest::DataModuleFixture;

namespace {

// Passes every call on to the real service object and records the upload blocks.
class RecordingService : public plat::AppServerObject {
public:
    // The base initialiser runs first and reads the class name from the parameter, not from the
    // member of the same name, so the pointer must not be moved before that.
    explicit RecordingService(plat::AppServerObjectPtr inner)
        : plat::AppServerObject(inner->className()), inner(std::move(inner))
    {
    }
    QVariant GetService(QString &service, QVariant &input, const QVariant &dbInfo) override
    {
        return inner->GetService(service, input, dbInfo);
    }
    int Init(QVariant &data) override { return inner->Init(data); }
    int CheckIn(QVariant &input, QVariant &output) override { return inner->CheckIn(input, output); }
    int CheckOut(QVariant &input, QVariant &output) override { return inner->CheckOut(input, output); }
    void Invalidate(const QVariant &data) override
    {
        ++invalidated;
        inner->Invalidate(data);
    }
    int FSTStart(bool upload, QString &remoteName, int &handle) override
    {
        // Noted before the call because remoteName is a reference the real service may change; a
        // refused start is noted too.
        remoteNames.append(remoteName);
        return inner->FSTStart(upload, remoteName, handle);
    }
    int FSTDivision(bool upload, int &handle, QVariant &data, int &count) override
    {
        // An upload's count is noted before the call, as the client sent it, and a download's
        // after it, when count holds the service's answer. The array size is kept as well because
        // the array can be longer than the part in use.
        if (upload)
            blocks.append({ count, int(data.toByteArray().size()) });
        const int result = inner->FSTDivision(upload, handle, data, count);
        if (!upload)
            received.append(count);
        return result;
    }
    int FSTFinish(bool upload, int &handle, int &size) override
    {
        // With reportSize at zero or more, a download is still finished by the real service and
        // only then is its size replaced, so the client is told a size that disagrees with the
        // bytes it got. The default of -1 passes sizes through.
        if (reportSize >= 0 && !upload) {
            const int result = inner->FSTFinish(upload, handle, size);
            size = reportSize;
            return result;
        }
        return inner->FSTFinish(upload, handle, size);
    }

    plat::AppServerObjectPtr inner;
    QList<std::pair<int, int>> blocks; // count, array size
    QList<int> received;
    QStringList remoteNames;
    int invalidated = 0;
    int reportSize = -1;
};

class AttachClient : public DataModuleFixture {
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        qntest::runScript(dm->ADOConnection1, u"schema/company/MTRWK.SQL"_s);
        Glb->ZTAppServer = plat::inProcessAppServerName();
        Glb->ApDBName = u"DEMO"_s;
        dm->CompanyID = u"C01"_s;
        // Server, database and company are set before connecting, and the service object is taken
        // from Glb afterwards, so the recorder wraps the one in use. If the connection fails, the
        // fatal assertion leaves service null and the test body does not run.
        ASSERT_TRUE(dm->DoSocketConnect());
        service = std::make_shared<RecordingService>(plat::appServerObject(Glb->ZTServiceObject));
        Glb->ZTServiceObject = plat::appServerVariant(service);
    }

    QString writeFile(const QString &name, int size)
    {
        const QString path = root.path() + u"/in/"_s + name;
        QDir().mkpath(root.path() + u"/in"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(size, '\0');
        // The pattern repeats after 251 bytes, which does not divide a 65536-byte block: byte 0 is
        // 0 but byte 65536 is 458752 % 251 = 175. Blocks swapped or sent twice therefore change
        // the contents.
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 % 251);
        file.write(bytes);
        return path;
    }
    QByteArray contents(const QString &path)
    {
        QFile file(plat::paths::toLocal(path));
        // The marker tells a file that cannot be opened from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList sequences()
    {
        QStringList result;
        TADOQuery query(&dm->ADOConnection1);
        query.setSQL(u"select WK005 from MTRWK order by WK005"_s);
        query.open();
        for (query.first(); !query.eof(); query.next())
            result.append(query.fields().value(0)->asString());
        return result;
    }
    // Repeated calls name the same record and user, so a later check-in can replace the row of an
    // earlier one.
    bool checkIn(const QString &file, QString &docID, QString &revision)
    {
        return dm->AttachFileCheckIn(u"PR01"_s, u"A||1"_s, u"C01"_s, u"DEMO"_s, u"U1"_s, u"1"_s, u"K1,K2"_s,
            QString(), file, docID, revision);
    }

    std::shared_ptr<RecordingService> service;
};

TEST(AttachRemoteName, FolderOfThousandsBelowTheStoreRoot)
{
    struct Case {
        QString prefix, doc, revision, name, expected;
    };
    // The folder comes from the first nine characters after the D, rounded down to a thousand and
    // padded to seven digits: 000012345 gives 0012000, and 123456789012 gives 123456000. Letters
    // count as zero. A backslash is added to a prefix that lacks one, but not to an empty prefix.
    const QList<Case> cases {
        { u"S\\"_s, u"D000012345"_s, u"1"_s, u"a.pdf"_s, u"S\\0012000\\D000012345.1.a.pdf"_s },
        { u"S"_s, u"D000000999"_s, u"2"_s, u"b"_s, u"S\\0000000\\D000000999.2.b"_s },
        { u"S\\"_s, u"DABCDEFGHI"_s, u"1"_s, u"c.txt"_s, u"S\\0000000\\DABCDEFGHI.1.c.txt"_s },
        { QString(), u"D123456789012"_s, u"1"_s, u"d"_s, u"123456000\\D123456789012.1.d"_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TDMSTierClient::RemoteFileName(c.prefix, c.doc, c.revision, c.name), c.expected)
            << "RemoteFileName(" << c.doc.toStdString() << ")";
}

TEST_F(AttachClient, CheckInSendsBlocksAndCheckOutFetchesTheFile)
{
    ASSERT_NE(dm->DocLib, nullptr);
    const QString file = writeFile(u"a.pdf"_s, 70000);
    QString docID, revision;
    ASSERT_TRUE(checkIn(file, docID, revision));
    EXPECT_EQ(docID, u"D000000001"_s);
    EXPECT_EQ(revision, u"1"_s);
    // 70000 bytes make one full block and 4464 more, and a count of 0 ends the transfer. The array
    // size lags one call behind the count: it is still 65536 when 4464 bytes are sent, and 4464 at
    // the end.
    const QList<std::pair<int, int>> expected { { 65536, 65536 }, { 4464, 65536 }, { 0, 4464 } };
    EXPECT_EQ(service->blocks, expected);
    ASSERT_EQ(service->remoteNames.size(), 1);
    EXPECT_EQ(service->remoteNames[0], Glb->InstallPath + u"DocLib\\0000000\\D000000001.1.a.pdf"_s);
    EXPECT_EQ(contents(service->remoteNames[0]), contents(file));
    EXPECT_EQ(sequences(), QStringList { u"001"_s });

    QString fetched;
    const QString out = root.path() + u"/out"_s;
    // Check-out takes the record key before PR01, the reverse of the order in checkIn.
    ASSERT_TRUE(dm->AttachFileCheckOut2(u"A||1"_s, u"PR01"_s, u"U1"_s, out, QString(), fetched));
    EXPECT_EQ(fetched, JoinPath(out, u"a.pdf"_s));
    EXPECT_EQ(contents(fetched), contents(file));
    EXPECT_EQ(service->received, (QList<int> { 65536, 4464, 0 }));
    EXPECT_EQ(dm->DocLib->ProgressPosition, 100);

    // A quote in the values is data, not SQL.
    ASSERT_TRUE(dm->AttachFileCheckOut2(u"A'||1"_s, u"PR01' or '1'='1"_s, u"U1"_s, out, QString(), fetched));
    // Finding no row is a success with an empty name; fetched still held the earlier path, so the
    // call must have cleared it.
    EXPECT_EQ(fetched, QString());
}

TEST_F(AttachClient, EveryCheckInReplacesTheFirstRowOfRecordAndUser)
{
    const QString file = writeFile(u"b.txt"_s, 10);
    QString docID, revision;
    ASSERT_TRUE(checkIn(file, docID, revision));
    ASSERT_TRUE(checkIn(file, docID, revision));
    EXPECT_EQ(sequences(), QStringList { u"001"_s });
    dm->ADOConnection1.execute(u"INSERT INTO MTRWK (WK001,WK002,WK003,WK004,WK005) VALUES "
                               u"('PR01','A||1','C01','U1','002')"_s);
    ASSERT_TRUE(checkIn(file, docID, revision));
    // Row 001 is replaced and the new row is numbered after the highest one left, 002, giving 003.
    // Document numbers do not follow the rows: the third check-in gets D000000003 although two
    // rows remain.
    EXPECT_EQ(sequences(), (QStringList { u"002"_s, u"003"_s }));
    EXPECT_EQ(docID, u"D000000003"_s);

    QVariant output;
    EXPECT_EQ(dm->DocLib->Apply(2, QVariantList { QVariantList { u"X"_s }, QVariant() }, output), 0);
    EXPECT_EQ(sequences(), (QStringList { u"002"_s, u"003"_s }));
}

TEST_F(AttachClient, EmptyFilesNoAttachmentsAndShortDownloads)
{
    // The outputs start with a value so that the checks prove they are cleared when nothing is
    // found.
    QString fetched = u"x"_s;
    ASSERT_TRUE(dm->AttachFileCheckOut2(u"NONE"_s, u"PR01"_s, u"U1"_s, root.path(), QString(), fetched));
    EXPECT_EQ(fetched, QString());
    QVariant rows = u"x"_s;
    EXPECT_EQ(dm->GetAttachments(u" WK001='NONE'"_s, rows), 0);
    EXPECT_FALSE(rows.isValid());
    // A condition the database rejects is reported as -1, distinct from the 0 for no rows.
    EXPECT_EQ(dm->GetAttachments(u" NOSUCH=1"_s, rows), -1);

    const QString empty = writeFile(u"empty.txt"_s, 0);
    QString docID, revision;
    ASSERT_TRUE(checkIn(empty, docID, revision));
    // An empty file still makes one call, with count 0 and the buffer at its full 65536 bytes.
    EXPECT_EQ(service->blocks, (QList<std::pair<int, int>> { { 0, 65536 } }));
    EXPECT_EQ(dm->DocLib->ProgressPosition, 100);

    // CheckOut without a folder fetches into MyDataPath; a size mismatch gives -3015.
    service->reportSize = 5;
    QVariant output;
    EXPECT_EQ(
        dm->DocLib->CheckOut(QVariantList { u"U1"_s, u"R"_s, docID, revision, QString() }, output), -3015);
    // The local path is returned even though the check-out failed on the size, 5 reported against
    // 0 received.
    EXPECT_EQ(output.toList().value(0).toString(), JoinPath(Glb->MyDataPath, u"empty.txt"_s));

    // The file store keeps transfers inside its own folder.
    QString outside = Glb->InstallPath + u"DocLib\\..\\evil.txt"_s;
    int handle = 0;
    EXPECT_EQ(service->FSTStart(true, outside, handle), -4);
    EXPECT_FALSE(QFile::exists(Glb->InstallPath + u"evil.txt"_s));
}

} // namespace
