// The site's secrets and logins through the real setup program and the real
// program: set without being shown, kept owner-only, and never passed on a
// command line.
#include "platform/Ini.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class SecretsSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QN_SETTINGS_FILE"_s, settingsFile());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"QN_DRIVES_ROOT"_s, root.path() + u"/drives"_s);
    }
    QString install() const { return root.path() + u"/install"_s; }
    QString settingsFile() const { return root.path() + u"/settings/registry.ini"_s; }
    // Runs a program; its exit code, its output in text.
    int run(const QString &program, const QStringList &arguments, const QByteArray &input = QByteArray(),
        const QProcessEnvironment &extra = QProcessEnvironment())
    {
        QProcessEnvironment env = environment;
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000));
        output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    int setup(const QStringList &arguments, const QByteArray &input = QByteArray(),
        const QProcessEnvironment &extra = QProcessEnvironment())
    {
        return run(QString::fromUtf8(QN_SETUP_PROGRAM), arguments, input, extra);
    }
    QString secret(const QString &name) const
    {
        return QSettings(settingsFile(), QSettings::IniFormat).value(u"Secrets/"_s + name).toString();
    }
    // The installation with the program in its BIN folder; ADMIN's password "Secret123".
    void installProgram()
    {
        ASSERT_EQ(
            setup({ u"--admin-password"_s, u"Secret123"_s, install(), qntest::sourcePath(u"sql"_s) }), 0)
            << output.toStdString();
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(QN_PROGRAM), install() + u"/BIN/vazedadazoV2"_s));
    }

    QTemporaryDir root;
    QProcessEnvironment environment;
    QString output;
};

TEST_F(SecretsSetup, TheSetupProgramSetsSecretsWithoutShowingThem)
{
    // At installation, from QN_SECRET_<name>.
    QProcessEnvironment values;
    values.insert(u"QN_SECRET_AdminPassword"_s, u"Tools-9"_s);
    ASSERT_EQ(
        setup({ u"--admin-password"_s, u"Secret123"_s, install(), qntest::sourcePath(u"sql"_s) }, {}, values),
        0)
        << output.toStdString();
    EXPECT_TRUE(output.contains(u"set Secrets/AdminPassword in "_s + settingsFile())) << output.toStdString();
    EXPECT_EQ(secret(u"AdminPassword"_s), u"Tools-9"_s);
    const auto groupOrOthers
        = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_EQ(QFile::permissions(settingsFile()) & groupOrOthers, QFileDevice::Permissions());

    // Afterwards, one at a time from the standard input; an empty line removes it.
    struct Case {
        QString name;
        QByteArray input;
        int exitCode;
        QString stored, said;
    };
    const QList<Case> cases {
        { u"UpdatePassword"_s, "Upd-7\n", 0, u"Upd-7"_s, u"set Secrets/UpdatePassword in "_s },
        { u"UpdateFtpPassword"_s, "Ftp-5\n", 0, u"Ftp-5"_s, u"set Secrets/UpdateFtpPassword in "_s },
        { u"UpdatePassword"_s, "\n", 0, QString(), u"removed Secrets/UpdatePassword in "_s },
        { u"NoSuchSecret"_s, "Zq-3\n", 2, QString(), u"vazedadazoV2-setup: unknown secret NoSuchSecret"_s },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(setup({ u"--secret"_s, c.name }, c.input), c.exitCode) << output.toStdString();
        EXPECT_TRUE(output.startsWith(c.said)) << output.toStdString();
        if (!c.input.trimmed().isEmpty()) {
            EXPECT_FALSE(output.contains(QString::fromUtf8(c.input.trimmed()))) << output.toStdString();
        }
        EXPECT_EQ(secret(c.name), c.stored) << c.name.toStdString();
    }
    EXPECT_EQ(secret(u"AdminPassword"_s), u"Tools-9"_s) << "the others stay";
    EXPECT_EQ(QFile::permissions(settingsFile()) & groupOrOthers, QFileDevice::Permissions());
}

// A program started with "/A:db,user," (the dispatcher's batch lines, another run
// of this program) logs in without a password on its command line: with the
// password handed down in its environment, or as the dispatcher with its
// protected credential.
TEST_F(SecretsSetup, ProgramsStartedWithoutAPasswordOnTheirCommandLineLogIn)
{
    installProgram();
    const QString program = install() + u"/BIN/vazedadazoV2"_s;
    const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
    // The job with its options, so that a run that logged in succeeds.
    const QString job = u"/R:TAXPB82,EXECUTE,,sp01="_s + today + u"～"_s + today;
    const QStringList handedDown { u"/A:DEMO,ADMIN,"_s, job };
    const QStringList dispatched { u"/A:DEMO,ADMIN,"_s, job,
        u"/B:DISPATCHER,KA001="_s + today + u",KA002=0900"_s };
    auto with = [](const QString &password) {
        QProcessEnvironment env;
        env.insert(u"QN_LOGIN_PASSWORD"_s, password);
        return env;
    };

    EXPECT_EQ(run(program, handedDown), 1) << "no password at all: " << output.toStdString();
    EXPECT_EQ(run(program, handedDown, {}, with(u"wrong"_s)), 1) << output.toStdString();
    EXPECT_EQ(run(program, handedDown, {}, with(u"Secret123"_s)), 0) << output.toStdString();

    EXPECT_EQ(run(program, dispatched), 1) << "no credential yet: " << output.toStdString();
    ASSERT_EQ(setup({ u"--dispatcher-login"_s, u"ADMIN"_s }, "Secret123\n"), 0) << output.toStdString();
    // Logged in, the run takes its options from its queue row; without one it is refused (exit 4).
    EXPECT_EQ(run(program, dispatched), 4) << output.toStdString();
    EXPECT_TRUE(output.contains(u"選擇發票日期 不可空白"_s)) << output.toStdString();
    const QStringList otherUser { u"/A:DEMO,USER1,"_s, job,
        u"/B:DISPATCHER,KA001="_s + today + u",KA002=0900"_s };
    EXPECT_EQ(run(program, otherUser), 1)
        << "the credential is the dispatcher's user's only: " << output.toStdString();
}

} // namespace
