// UpdateService on its own: the program file's date compared with the one
// registered locally or on the application server, its registration on the
// reference computer, the store's program time, the failures it logs, and the
// self-update script started through the shell.
#include "data/ServiceFixture.h"

#include "data/UpdateService.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Process.h"

using qntest::ServiceFixture;

namespace {

// The shell: records what it is asked to open and starts nothing.
class UpdateServiceShell : public plat::ShellService {
public:
    // Records the target and reports success, so the service carries on as if the script had
    // started; the arguments and the error text are left untouched.
    bool open(const QString &target, const QStringList &, QString &) override
    {
        opened.append(target);
        return true;
    }
    bool openAndWait(const QString &, const QStringList &, QString &) override { return false; }
    bool showProperties(const QString &, QString &) override { return false; }
    bool showOnScreenKeyboard(QString &) override { return false; }
    QStringList opened;
};

// The service reaches its surroundings through hooks, and each hook here is a lambda over the
// fixture's members. params plays the parameter table, while calls is one ordered log shared by
// the server, message-log and box hooks. A test that compares the whole of calls therefore also
// notices a call it did not expect.
class UpdateServiceTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        company->open(); // as after a login
        keepProgramLog();
        glb.glb.InstallPath = root.path() + u"/install/"_s;
        glb.glb.ComputerName = u"qnhost"_s;
        glb.glb.ZTAppServer = u"ap1"_s;
        // The program path, the shell and the store number outlive a test, so the old values are
        // kept here for TearDown to put back.
        savedProgram = plat::paths::programFile();
        program = root.path() + u"/vazedadazoV2"_s;
        // 10:05:00 is the time the expected dates in the tests are built around; moving it means
        // changing those too.
        makeProgram(program, QDateTime(QDate(2024, 1, 15), QTime(10, 5)));
        plat::paths::setProgramFile(program);
        savedShell = plat::installShellService(shell);
        savedStore = PosSet.StoreNO;
        // The lambdas capture this and read the members when they are called, so a test can set
        // failParams, failServer or serverDate after the service has been built.
        service = std::make_unique<UpdateService>(*context,
            UpdateService::Hooks {
                [this](const QString &id, const QString &value, const QString &, const QString &) {
                    if (failParams)
                        throw plat::Error(u"CMSKB locked"_s);
                    // Reading with a default stores that default when the id is absent and returns
                    // what is stored. This is how a first date check leaves the program's own date
                    // in params.
                    if (!params.contains(id))
                        params.insert(id, value);
                    return params.value(id);
                },
                [this](const QString &id, const QString &value, const QString &, const QString &) {
                    // One refused name among several files shows that a failure does not stop the
                    // registration of the others.
                    if (id == u"BROKEN.EXE")
                        throw plat::Error(u"refused"_s);
                    // Unlike the reading hook, this one replaces an existing value.
                    params.insert(id, value);
                },
                [this](const QString &kind, const QString &id, const QString &field, const QVariant &opt,
                    QVariant &out, const QString &show, bool threeTier) {
                    // Flattens a query into one comparable line: kind, id, field, first option,
                    // show, and a suffix for the three-tier route, as in "CMSKB V80 KB002
                    // VAZEDADAZOV2 E 3tier".
                    calls.append(kind + u' ' + id + u' ' + field + u' ' + opt.toList().value(0).toString()
                        + u' ' + show + (threeTier ? u" 3tier"_s : QString()));
                    // The answer is a list of the key and its date. An empty serverDate means that
                    // no row was found, which the false result reports.
                    out = QVariantList { opt.toList().value(0), serverDate };
                    return !serverDate.isEmpty();
                },
                [this](const QString &name, const QVariant &input, const QString &db, const QString &com) {
                    // Thrown before the append, so a failed server call leaves no entry in calls.
                    if (failServer)
                        throw plat::Error(u"no server"_s);
                    // The statement sits two lists deep, as the first item of the first item of
                    // input. An empty db still gets a space on both sides, hence the two spaces
                    // before the class name in the expected text.
                    calls.append(name + u' ' + input.toList().value(0).toList().value(0).toString() + u' '
                        + db + u' ' + com);
                    return QVariant(true);
                },
                [this](const QString &prog, const QString &, const QString &, const QString &,
                    const QString &text) { calls.append(u"SYSMSG "_s + prog + text); },
                [this](const QString &msg, const QString &prid, bool) { calls.append(prid + u' ' + msg); },
                [this](const QString &text) { calls.append(u"box "_s + text); } });
    }
    void TearDown() override
    {
        PosSet.StoreNO = savedStore;
        plat::installShellService(savedShell);
        plat::paths::setProgramFile(savedProgram);
    }

    // The ASSERT inside returns from this helper and not from the test that called it.
    static void makeProgram(const QString &path, const QDateTime &modified, bool executable = true)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("x");
        // The byte has to reach the file before its time is set; a buffered write at closing would
        // move the modification time to now.
        file.flush();
        file.setFileTime(modified, QFileDevice::FileModificationTime);
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    // The key the program is registered under: its file name vazedadazoV2 in upper case.
    const QString own = u"VAZEDADAZOV2"_s;
    QMap<QString, QString> params;
    QStringList calls;
    QString serverDate, program, savedProgram, savedStore;
    bool failParams = false, failServer = false;
    // Held here as well as by the platform, so that a test can read opened afterwards.
    std::shared_ptr<UpdateServiceShell> shell = std::make_shared<UpdateServiceShell>();
    std::shared_ptr<plat::ShellService> savedShell;
    std::unique_ptr<UpdateService> service;
};

} // namespace

TEST_F(UpdateServiceTest, ProgramDateIsComparedWithTheRegisteredOne)
{
    // The local comparison goes to the second: 10:05:01 is newer than the program's 10:05:00,
    // 10:04:59 is not. For the server, 10:09:59 falls in the same ten minutes as 10:05:00 and
    // counts as current, while 10:10:00 starts the next ten and does not.
    const struct {
        bool server;
        QString registered;
        bool current;
        QString message;
    } cases[] = {
        { false, QString(), true, QString() }, // a first run registers its own date
        { false, u"2024/01/15 10:05:01"_s, false,
            u"V:檔案主機(qnhost) 執行檔最新版本日期:2024/01/15 10:05:01 比你電腦的還新(你的是:2024/01/15 "
            u"10:05:00).請盡快更新程式!\r功能表->檔案->由內部主機更新系統"_s },
        { false, u"2024/01/15 10:04:59"_s, true, QString() },
        { true, u"2024/01/15 10:09:59"_s, true, QString() }, // the server compares down to ten minutes
        { true, u"2024/01/15 10:10:00"_s, false,
            u"AP主機(ap1) 執行檔最新版本日期:2024/01/15 10:10:00 比你電腦的還新(你的是:2024/01/15 "
            u"10:05:00).請盡快更新程式!\r功能表->檔案->U.網際網路線上更新"_s },
        { true, QString(), false, QString() }, // nothing registered on the server
    };
    for (const auto &c : cases) {
        params.clear();
        if (!c.registered.isEmpty())
            params.insert(own, c.registered);
        // Both sources get the same date, and c.server decides which of them the check consults.
        serverDate = c.registered;
        // The old text must be gone afterwards in every case, including the one that returns false
        // without a message.
        QString message = u"old"_s;
        EXPECT_EQ(service->DoCheckFileAge(message, c.server), c.current)
            << c.server << ' ' << c.registered.toStdString();
        EXPECT_EQ(message, c.message) << c.server << ' ' << c.registered.toStdString();
    }
    // The local cases add nothing to calls, so the first entry comes from the first server case.
    EXPECT_EQ(calls.value(0), u"CMSKB V80 KB002 VAZEDADAZOV2 E 3tier"_s);
    params.clear();
    QString message;
    EXPECT_TRUE(service->DoCheckFileAge(message, false));
    EXPECT_EQ(params.value(own), u"2024/01/15 10:05:00"_s);
    // The first local check also makes this computer the reference computer.
    EXPECT_EQ(params.value(u"_UPDATE_COMPUTER"_s), u"qnhost"_s);
}

TEST_F(UpdateServiceTest, RegistrationOnTheReferenceComputerOnly)
{
    // These two programs lack the execute permission, so QNTOOL.EXE being registered below shows
    // that the permission is not required.
    makeProgram(root.path() + u"/QNTOOL.EXE"_s, QDateTime(QDate(2023, 12, 1), QTime(12, 0)), false);
    makeProgram(root.path() + u"/BROKEN.EXE"_s, QDateTime(QDate(2023, 12, 1), QTime(12, 0)), false);
    makeProgram(root.path() + u"/notes.txt"_s, QDateTime(QDate(2023, 12, 1), QTime(12, 0)), false);
    // This computer is qnhost, so with OTHER as the reference both registrations are refused and
    // write nothing.
    params.insert(u"_UPDATE_COMPUTER"_s, u"OTHER"_s);
    EXPECT_FALSE(service->DoRegistFileAge(QString()));
    EXPECT_FALSE(service->regAllFileAge());
    EXPECT_FALSE(params.contains(u"QNTOOL.EXE"_s));

    // The name passed in takes precedence over the stored one, which is still OTHER here.
    EXPECT_TRUE(service->DoRegistFileAge(u"QNHOST"_s)) << "the computer given, in another case";
    EXPECT_EQ(params.value(own), u"2024/01/15 10:05:00"_s);

    params.insert(u"_UPDATE_COMPUTER"_s, u"QNHOST"_s);
    // A date later than the file's own: registering has to overwrite it and not keep the newer of
    // the two.
    params.insert(own, u"2024/02/01 00:00:00"_s);
    // True even though BROKEN.EXE is refused on the way; that failure shows up only in the message
    // log checked below.
    EXPECT_TRUE(service->regAllFileAge());
    EXPECT_EQ(params.value(own), u"2024/01/15 10:05:00"_s);
    EXPECT_EQ(params.value(u"QNTOOL.EXE"_s), u"2023/12/01 12:00:00"_s);
    EXPECT_FALSE(params.contains(u"NOTES.TXT"_s));
    // A program that cannot be registered is named in one message-log row.
    EXPECT_EQ(calls, QStringList { u"SYSMSG MAINMENU\rrefused 檔名：BROKEN.EXE"_s });
}

TEST_F(UpdateServiceTest, StoreProgramTimeAndTheFailuresLogged)
{
    // The quote in the store number must arrive doubled in the statement, as 'S''1'.
    PosSet.StoreNO = u"S'1"_s;
    service->DoRegistFileTime();
    EXPECT_EQ(calls,
        QStringList {
            u"TransactionSQL UPDATE POSMC SET MC031='ap1',MC023='20240115-10:05' WHERE MC001='S''1' "
            u" DU_ZidivodO.Class1"_s });

    // Failures the caller does not see go to the program log.
    failServer = true;
    EXPECT_NO_THROW(service->DoRegistFileTime());
    failParams = true;
    QString message;
    // A check that fails lets the program go on: true with an empty message, the reason being left
    // to the log.
    EXPECT_TRUE(service->DoCheckFileAge(message, false));
    EXPECT_EQ(message, QString());
    EXPECT_TRUE(programLog().contains(u"XXX DoRegistFileTime: no server"_s)) << programLog().toStdString();
    EXPECT_TRUE(programLog().contains(u"XXX DoCheckFileAge: CMSKB locked"_s)) << programLog().toStdString();
    // Still the one entry from the successful call, so neither failure reached the message log or
    // a box.
    EXPECT_EQ(calls.size(), 1);

    // Without the company connection nothing is read.
    company->close();
    EXPECT_TRUE(service->DoCheckFileAge(message, false));
}

TEST_F(UpdateServiceTest, SelfUpdateScriptIsWrittenAndStarted)
{
    service->DoBatchUpdate(0);
    EXPECT_EQ(calls, QStringList { u"box 更新來源路徑未設定,請資訊人員至(CMSKI01)設定 _UPDATE_PATH"_s });
    EXPECT_EQ(shell->opened, QStringList());

    // insert replaces any default the reading hook stored for this key during the first call.
    params.insert(u"_UPDATE_PATH"_s, root.path() + u"/source"_s);
    service->DoUpdateSelf();
    const QString script = root.path() + u"/install/UPDATE_SELF.sh"_s;
    EXPECT_EQ(shell->opened, QStringList { script });
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // The source is the update path, BIN and the program's file name; the target is the running
    // program. The single quotes keep a path with spaces one shell word.
    EXPECT_TRUE(
        lines.contains(u"put '"_s + root.path() + u"/source/BIN/vazedadazoV2' '"_s + program + u"'"_s))
        << lines.join(u'\n').toStdString();
    // The script ends with a newline, so split yields an empty last item and the last command is
    // at size - 2. exec replaces the shell, so nothing after it would run.
    EXPECT_EQ(lines.value(lines.size() - 2), u"exec '"_s + program + u"'"_s);
}
