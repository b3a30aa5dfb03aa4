// Programs run outside the executable: a program library and the kinds of ADMSA rows.
#include "shell/PluginRoute.h"

#include "core/CallWork.h"
#include "core/Global.h"
#include "data/DataModuleFixture.h"
#include "platform/db/Types.h"

#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks ShowChildDll against ADMSA rows: a test inserts the rows it needs, calls it with a
// program code, then judges the returned flag along with the texts shown, the call record or what
// a started program wrote. SetUp points Glb->DllPath at the built test plugin's folder, so a
// library's row needs only a file name. CallWork outlives a single test, so it is cleared on both
// sides of each one.
class PluginRoute : public qntest::DataModuleFixture {
protected:
    QStringList systemTables() const override { return DataModuleFixture::systemTables() << u"ADMSA"_s; }
    void SetUp() override
    {
        // The base SetUp runs first so that the values set below are the last word.
        DataModuleFixture::SetUp();
        // Created once and not deleted in TearDown, so later tests reuse the same record.
        if (!CallWork)
            CallWork = new TCallWork;
        ClearCallWork(CallWork);
        // The path is split: its folder becomes DllPath, with the slash that absolutePath() leaves
        // off, and its file name goes into the row.
        const QFileInfo plugin(QString::fromUtf8(QN_TEST_PLUGIN));
        Glb->DllPath = plugin.absolutePath() + u'/';
        pluginFile = plugin.fileName();
        Glb->ExeFile = u"vazedadazoV2"_s;
        dm->FUserID = u"U1"_s;
        dm->DBName = u"DEMO"_s;
        // Drops what the set-up recorded, so texts() holds only a test's own messages.
        messages->clear();
    }
    void TearDown() override
    {
        ClearCallWork(CallWork);
        DataModuleFixture::TearDown();
    }
    void addRow(
        const QString &code, const QString &kind, const QString &module, const QString &folder = QString())
    {
        auto text = [](const QString &v) {
            return plat::db::BoundValue { plat::db::FieldType::String, 0, v };
        };
        dm->SysConnection.execute(u"INSERT INTO ADMSA (SA001,SA003,SA004,SA005) VALUES (?,?,?,?)"_s,
            { text(code), text(kind), text(module), text(folder) });
    }
    QString pluginFile;
    // Handed to each ShowChildDll call; the case loops pass the same object again without
    // resetting it.
    PluginLookup last;
};

TEST_F(PluginRoute, LibraryExportIsCalledWithTheLoginAndTheCallRecord)
{
    addRow(u"PLG01"_s, u"1"_s, pluginFile);
    EXPECT_TRUE(ShowChildDll(*dm, 0, last, QString(), u"外掛(PLG01)"_s, u"PLG01"_s, false));
    EXPECT_EQ(last.kind, u"1"_s);
    EXPECT_EQ(CallWork->prId, u"PLG01"_s);
    // The reply joins the program code with the user and database from SetUp, which proves that
    // the export ran and saw them; a true result alone would not.
    EXPECT_EQ(CallWork->returnValue, u"ran PLG01 for U1 on DEMO"_s);
    EXPECT_EQ(texts(), QStringList());
}

TEST_F(PluginRoute, RowsThatDoNotRunAProgram)
{
    struct Case {
        QString code, kind, module, folder, message;
    };
    const QList<Case> cases {
        { u"P4SELF"_s, u"4"_s, u"VAZEDADAZOV2"_s, QString(), QString() }, // this executable, any case
        { u"P5"_s, u"5"_s, u"X.EXE"_s, QString(), QString() },
        { u"PNONE"_s, QString(), QString(), QString(), QString() },
        { u"PMISS"_s, u"2"_s, u"missing.so"_s, QString(), u"XXX CALL DLL 檔案不存在!"_s },
        { u"P4MISS"_s, u"4"_s, u"OTHER.EXE"_s, u"/nonexistent"_s, u"呼叫外部程式不存在:"_s },
    };
    for (const Case &c : cases) {
        // PNONE has an empty kind and gets no row, so it covers a code that ADMSA does not know.
        if (!c.kind.isEmpty())
            addRow(c.code, c.kind, c.module, c.folder);
        // Without this, P4MISS would find PMISS's text first in the list and fail.
        messages->clear();
        EXPECT_FALSE(ShowChildDll(*dm, 0, last, QString(), c.code, c.code, false))
            << "ShowChildDll(" << c.code.toStdString() << ")";
        const QStringList shown = texts();
        if (c.message.isEmpty())
            EXPECT_EQ(shown, QStringList()) << "ShowChildDll(" << c.code.toStdString() << ")";
        else
            EXPECT_TRUE(!shown.isEmpty() && shown.first().startsWith(c.message))
                << "ShowChildDll(" << c.code.toStdString() << ") " << shown.join(u'|').toStdString();
    }
}

TEST_F(PluginRoute, LibraryThatCannotBeLoadedIsAFailure)
{
    // Any file that is not a library: loading fails, which is reported and not taken for a run.
    addRow(u"PBAD"_s, u"1"_s, u"CMakeCache.txt"_s);
    // Replaces the plugin folder so that the row names a file that exists, unlike PMISS's; the
    // next SetUp sets the folder again.
    Glb->DllPath = QString::fromUtf8(QN_BUILD_ROOT) + u'/';
    EXPECT_FALSE(ShowChildDll(*dm, 0, last, QString(), u"PBAD"_s, u"PBAD"_s, false));
    EXPECT_TRUE(CallWork->errorMessage.startsWith(u"XXX "_s)) << CallWork->errorMessage.toStdString();
    EXPECT_TRUE(CallWork->errorMessage.endsWith(u" not found / not loaded"_s));
    EXPECT_EQ(texts(), QStringList { CallWork->errorMessage });
}

TEST_F(PluginRoute, DispatcherCallOfAnExecutablePassesNoDefaultValues)
{
    addRow(u"P4"_s, u"4"_s, u"NOSUCH.EXE"_s);
    CallWork->ownerPrId = u"DISPATCHER"_s;
    // Filled beforehand so that the empty value checked below shows it was cleared.
    CallWork->defaultValue = u"<BatchOption/>"_s;
    EXPECT_FALSE(ShowChildDll(*dm, 0, last, QString(), u"P4"_s, u"P4"_s, true));
    EXPECT_TRUE(CallWork->isCallOtherWork);
    EXPECT_EQ(CallWork->defaultValue, QString());
    // Asserted, since first() below needs a non-empty list.
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts().first().startsWith(u"XXX CallOtherWork ERROR .RETURN:"_s));
}

// Another run of this program (here under a link to it) gets the password handed
// down in its environment, never on its command line; the family's other programs
// read it from "/A:" as they always did.
TEST_F(PluginRoute, OnlyTheFamilysOtherProgramsGetThePasswordOnTheCommandLine)
{
    QTemporaryDir folder;
    // Each program writes its arguments and the handed-down password beside itself.
    const QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n"
                              "printf '%s' \"$QN_LOGIN_PASSWORD\" > \"$0.env\"\n";
    for (const QString &name : { u"program"_s, u"OTHER.EXE"_s }) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    // The script names its output after $0, so a start through the link writes program_SCH.args
    // and not program.args.
    ASSERT_TRUE(QFile::link(folder.filePath(u"program"_s), folder.filePath(u"program_SCH"_s)));
    const QString savedProgram = plat::paths::programFile();
    plat::paths::setProgramFile(folder.filePath(u"program"_s));
    Glb->DBName = u"DEMO"_s;
    Glb->UserID = u"U1"_s;
    dm->UserPassword = u"S3cret"_s;
    addRow(u"PSELF"_s, u"4"_s, u"program_SCH"_s, folder.path());
    addRow(u"POTHER"_s, u"4"_s, u"OTHER.EXE"_s, folder.path());
    struct Case {
        QString code, written, login, handedDown;
    };
    // For PSELF the login stops after the second comma and S3cret arrives in the environment; for
    // POTHER it is the other way round.
    const QList<Case> cases {
        { u"PSELF"_s, u"program_SCH"_s, u"/A:DEMO,U1,"_s, u"S3cret"_s },
        { u"POTHER"_s, u"OTHER.EXE"_s, u"/A:DEMO,U1,S3cret"_s, QString() },
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(ShowChildDll(*dm, 0, last, QString(), c.code, c.code, true))
            << texts().join(u'|').toStdString();
        QFile args(folder.filePath(c.written + u".args"_s)), env(folder.filePath(c.written + u".env"_s));
        ASSERT_TRUE(args.open(QIODevice::ReadOnly)) << c.code.toStdString();
        ASSERT_TRUE(env.open(QIODevice::ReadOnly));
        // The script prints one argument per line, so this compares the first argument only.
        EXPECT_EQ(QString::fromUtf8(args.readLine()).trimmed(), c.login) << c.code.toStdString();
        EXPECT_EQ(QString::fromUtf8(env.readAll()), c.handedDown) << c.code.toStdString();
    }
    EXPECT_FALSE(qEnvironmentVariableIsSet("QN_LOGIN_PASSWORD")) << "set only while the program starts";
    plat::paths::setProgramFile(savedProgram);
}

} // namespace
