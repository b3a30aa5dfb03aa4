// The application-server connections and services of the data module, served
// by the in-process application server on the fixture's databases.
#include "data/DataModuleFixture.h"

#include "core/ClientDataSet.h"
#include "platform/AppServer.h"
#include "platform/Clock.h"

using qntest::DataModuleFixture;

namespace {

const QString serviceClass = u"DU_ZidivodO.Class1"_s;

// A confirmation class the in-process server publishes for these tests.
class TestConfirm : public plat::AppServerObject {
public:
    TestConfirm() : plat::AppServerObject(u"TEST.Confirm"_s) { }
    QVariant DoIt(const QVariant &data) override
    {
        // Stored before the throw, so the data of a refused confirmation is kept as well.
        received = data;
        if (fail)
            throw plat::Error(u"confirm failed"_s);
        return true;
    }
    // Differs from the text thrown by DoIt, so the test can tell which of the two reaches the
    // caller.
    QString ErrorDescript() override { return fail ? u"XXX not confirmed"_s : QString(); }
    QVariant ErrorCode() override { return fail ? 9 : 0; }
    QVariant ResultDesc() override { return fail ? u"refused"_s : u"confirmed"_s; }
    QVariant ReturnSeq() override { return 1; }
    void CloseCom() override { ++closed; }

    // Static because the server creates the objects through a factory and the test never holds
    // one. The values outlast an object and a test, so whoever changes them has to put them back.
    static inline QVariant received;
    static inline bool fail = false;
    static inline int closed = 0;
};

class DataModuleAppServer : public DataModuleFixture {
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // The primary key is needed by the transaction test, where a second row with the key A is
        // the statement that fails.
        dm->ADOConnection1.execute(
            u"CREATE TABLE T (K varchar(10) NOT NULL, V int, P float, CONSTRAINT PK_T PRIMARY KEY (K))"_s);
        dm->ADOConnection1.execute(u"INSERT INTO T VALUES ('A', 1, 1.5)"_s);
        dm->ADOConnection1.execute(u"INSERT INTO T VALUES ('B', 2, 2.25)"_s);
        Glb->ZTAppServer = plat::inProcessAppServerName();
        // No port is configured, so a connection has to fall back on the default, seen as 211 in
        // the tests below.
        Glb->AppServerPort = 0;
        // Drops whatever the setup itself recorded, since many tests compare the whole list of
        // messages.
        messages->clear();
    }
    void TearDown() override
    {
        // Registering null withdraws the class, so one published here cannot be found by a later
        // test that expects it to be missing.
        plat::registerAppServerClass(u"TEST.Confirm"_s, nullptr);
        DataModuleFixture::TearDown();
    }

    QVariant service(const QString &name, const QVariant &input, const QString &database = QString())
    {
        return dm->DoApService(name, input, database, serviceClass);
    }
    QVariant count() { return dm->ADOConnection1.select(u"SELECT COUNT(*) FROM T"_s).rows[0][0]; }
    // The rows SYSMSG holds: PROGID and MESSAGE.
    QStringList sysmsg()
    {
        QStringList rows;
        // The program id is trimmed because the column may hand it back padded.
        for (const QVariantList &row :
            dm->SysConnection.select(u"SELECT PROGID, MESSAGE FROM SYSMSG ORDER BY MSGTIME"_s).rows)
            rows.append(row[0].toString().trimmed() + u": "_s + row[1].toString());
        return rows;
    }
};

} // namespace

TEST_F(DataModuleAppServer, EmptyHostRefusesEveryConnection)
{
    // Clearing the name after SetUp takes away the one setting that a connection cannot do
    // without.
    Glb->ZTAppServer.clear();
    EXPECT_EQ(
        service(u"SimpleSQL"_s, QVariantList { u"SELECT K FROM T"_s, u"K"_s, dm->DBName }), QVariant(false));
    // Two messages for one call: first the connection is refused, then the service call finds no
    // service object to work with.
    EXPECT_EQ(texts(),
        QStringList({ u"錯誤:BaseD.DoSocketConnect _AppServer 未設定!"_s,
            u"XXX BaseD SocketConnect 後,ZTServiceObject仍Null."_s }));

    messages->clear();
    EXPECT_FALSE(dm->DoMyMidasConnect());
    EXPECT_FALSE(dm->sysMidasConnect());
    EXPECT_EQ(texts(),
        QStringList({ u"錯誤:BaseD.myMidasConnect _AppServer 未設定!"_s,
            u"錯誤:BaseD.DoSocketConnect _AppServer 未設定!"_s }));
    // The default port is not filled in when the host is missing, and the refusals are shown
    // without being written to SYSMSG.
    EXPECT_EQ(Glb->AppServerPort, 0);
    EXPECT_EQ(sysmsg(), QStringList());
}

TEST_F(DataModuleAppServer, SimpleSQLReturnsTheRowsAndClosesTheConnection)
{
    // The table name carries a $$ mark that the service resolves, and the return list contains a
    // line break that must not become part of a column name. Of the three columns selected K and P
    // come back, so V is left out.
    const QVariant rows = service(
        u"SimpleSQL"_s, QVariantList { u"SELECT K, V, P FROM $$T ORDER BY K"_s, u"K,\r\nP"_s, dm->DBName });
    EXPECT_EQ(rows, QVariant(QVariantList { QVariantList { u"A"_s, 1.5 }, QVariantList { u"B"_s, 2.25 } }));
    EXPECT_EQ(texts(), QStringList());
    EXPECT_EQ(Glb->AppServerPort, 211);
    EXPECT_EQ(Glb->ZTServiceClassName, serviceClass);
    // DoApService connects for the call and closes afterwards, leaving neither an open connection
    // nor a live service object behind.
    EXPECT_FALSE(dm->MIDAS.connected());
    EXPECT_EQ(plat::appServerObject(Glb->ZTServiceObject), nullptr);

    // Without a return list every column comes back; no row gives no array.
    EXPECT_EQ(
        service(u"SimpleSQL"_s, QVariantList { u"SELECT MAX(K) AS A, COUNT(*) AS N FROM T"_s, u""_s, u""_s }),
        QVariant(QVariantList { QVariantList { u"B"_s, u"2"_s } }));
    // An invalid variant means that the query ran and found nothing. A failed call gives false
    // instead, so callers have to tell the two apart.
    EXPECT_EQ(service(u"SimpleSQL"_s, QVariantList { u"SELECT K FROM T WHERE K='Z'"_s, u"K"_s, u""_s }),
        QVariant());
}

TEST_F(DataModuleAppServer, TransactionSQLRunsAllOrNothing)
{
    // The statements may come as a list of variants, as here, or as a string list, as in the
    // failing call below.
    const QVariant both { QVariantList {
        u"INSERT INTO T (K, V) VALUES ('C', 3)"_s, u"UPDATE $$T SET V=9 WHERE K='A'"_s } };
    EXPECT_EQ(service(u"TransactionSQL"_s, QVariantList { both, Glb->ApDBName }), QVariant(u"Y"_s));
    EXPECT_EQ(count(), QVariant(3));

    const QVariant failing { QStringList {
        u"INSERT INTO T (K, V) VALUES ('D', 4)"_s, u"INSERT INTO T (K, V) VALUES ('A', 5)"_s } };
    // The insert of D works, but the second statement repeats the key A. Both are undone and the
    // count stays at 3: the two original rows plus the C added above.
    const QString reply = service(u"TransactionSQL"_s, QVariantList { failing, u""_s }).toString();
    EXPECT_TRUE(reply.startsWith(u"XXX "_s)) << reply.toStdString();
    EXPECT_EQ(count(), QVariant(3));
    EXPECT_FALSE(dm->ADOConnection1.inTransaction());
}

TEST_F(DataModuleAppServer, DoMyValidateRunsTheStoredQueryWithParameters)
{
    // The query is stored in pieces under its kind and item. SQLReturn names the columns handed
    // back when the caller gives none, and :K takes the key that is passed in.
    dm->SysConnection.execute(u"INSERT INTO OpenWin (MainTable, ITEM, TYPE, SQLSelect, SQLWhere, SQLReturn) "
                              u"VALUES ('T', '001', 'S', 'SELECT K, V FROM T', 'WHERE K=:K', 'K,V')"_s);
    struct Case {
        QString kind, item, returns, key;
        QVariantList reply;
    };
    // The reply starts with the number of columns returned, followed by their values as text: K
    // and V of row A give 2, A, 1. Negative numbers are refusals: -1 when no row matches, -2 when
    // no query is stored under that kind and item, -4 when a requested column is not in the
    // result.
    const Case cases[] = {
        { u"T"_s, u"001"_s, QString(), u"A"_s, { 2, u"A"_s, u"1"_s } },
        { u"T"_s, u"001"_s, u"V"_s, u"B"_s, { 1, u"2"_s } },
        { u"T"_s, u"001"_s, QString(), u"Z"_s, { -1 } },
        // A value is a parameter: it cannot widen the stored condition.
        { u"T"_s, u"001"_s, QString(), u"Z' OR '1'='1"_s, { -1 } },
        { u"T"_s, u"002"_s, QString(), u"A"_s, { -2 } },
        { u"T' OR ''='"_s, u"001"_s, QString(), u"A"_s, { -2 } },
        { u"T"_s, u"001"_s, u"K,NOPE"_s, u"A"_s, { -4 } },
    };
    for (const Case &c : cases) {
        const QVariant reply
            = service(u"DoMyValidate"_s, QVariantList { c.kind, c.item, c.returns, QVariantList { c.key } });
        EXPECT_EQ(reply, QVariant(c.reply)) << "DoMyValidate(" << c.kind.toStdString() << "-"
                                            << c.item.toStdString() << ", " << c.key.toStdString() << ")";
    }
    // The negative replies are ordinary answers for the caller to handle, so none of them shows a
    // message.
    EXPECT_EQ(texts(), QStringList());
}

TEST_F(DataModuleAppServer, FailedServiceCallReturnsFalse)
{
    const QVariant bad = service(u"SimpleSQL"_s, QVariantList { u"SELECT NOPE FROM T"_s, u"NOPE"_s, u""_s });
    EXPECT_EQ(bad, QVariant(false));
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith(u"Error B:BaseD.Call ZTServiceObject.GetService:SimpleSQL ERROR: "_s))
        << texts()[0].toStdString();
    // The failure is both shown and written to SYSMSG, with the operation that failed as its
    // program id.
    ASSERT_EQ(sysmsg().size(), 1);
    EXPECT_TRUE(sysmsg()[0].startsWith(u"*BaseD.DoZTService: Error B:"_s)) << sysmsg()[0].toStdString();
    // The connection is closed after a failed call too, so the next service call starts with a new
    // one.
    EXPECT_FALSE(dm->MIDAS.connected());

    messages->clear();
    EXPECT_EQ(service(u"NoSuchService"_s, QVariant()), QVariant(false));
    EXPECT_EQ(texts().size(), 1);
}

TEST_F(DataModuleAppServer, ServerThatCannotBeReached)
{
    Glb->ZTAppServer = u"10.0.0.1"_s;
    // A port that is already set is used as it is; the default of 211 applies to 0.
    Glb->AppServerPort = 212;
    EXPECT_EQ(service(u"SimpleSQL"_s, QVariantList { u"SELECT K FROM T"_s, u"K"_s, u""_s }), QVariant(false));
    const QStringList shown = texts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(u"XXX Socket Connect ERROR:"_s)) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(u"\rClassName:DU_ZidivodO.Class1Host:10.0.0.1 Time:"_s))
        << shown[0].toStdString();
    EXPECT_EQ(shown[1], u"XXX BaseD SocketConnect 後,ZTServiceObject仍Null."_s);
    // The origin is cut to the width of SYSMSG.PROGID.
    EXPECT_EQ(sysmsg(), QStringList { u"*BaseD.DoSocketConne: "_s + shown[0] });
}

TEST_F(DataModuleAppServer, OpenConnectionIsReusedForTwoMinutesOfTheDay)
{
    // The clock stands still unless the test moves it, so the cases right next to the limit of 120
    // seconds do not depend on how fast they run.
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    struct Case {
        qint64 seconds;
        bool reused;
    };
    // The age is taken from the time of day without the date. A connection opened a day and 30
    // seconds earlier therefore looks 30 seconds old and is reused.
    const Case cases[] = { { 119, true }, { 121, false }, { 86400 + 30, true } };
    for (const Case &c : cases) {
        // Closing first makes each case measure from a connection of its own and not from one left
        // by the case before.
        dm->DoSocketClose();
        ASSERT_TRUE(dm->DoSocketConnect());
        const plat::AppServerObjectPtr first = dm->MIDAS.appServer();
        clock.clock().advanceMSecs(c.seconds * 1000);
        ASSERT_TRUE(dm->DoSocketConnect());
        EXPECT_EQ(dm->MIDAS.appServer() == first, c.reused) << "DoSocketConnect(after " << c.seconds << " s)";
        // The global service object has to follow a reconnect, or service calls would go on using
        // the object of the connection just replaced.
        EXPECT_EQ(plat::appServerObject(Glb->ZTServiceObject), dm->MIDAS.appServer());
    }
    dm->DoSocketClose();
    EXPECT_TRUE(Glb->ZTServiceObject.isNull());
}

TEST_F(DataModuleAppServer, ProvidersAndDatabaseSwitch)
{
    ASSERT_TRUE(dm->DoMyMidasConnect());
    // This connection asks for another server class than the service calls do, and the global
    // class name changes with it.
    EXPECT_EQ(Glb->ZTServiceClassName, u"ZT_InstructS.Class1"_s);
    TztClientDataSet cds(dm->MyMidas.appServer()->Provider(u"pvdF2WinData"_s));
    cds.setSQLText(u"SELECT K FROM T ORDER BY K"_s);
    cds.open();
    EXPECT_EQ(cds.recordCount(), 2);
    dm->myMidasClose();
    EXPECT_FALSE(dm->MyMidas.connected());

    // With no connection open an empty name is refused silently. Once connected, the name of a
    // database that the server does not hold is refused with a message, the single one expected at
    // the end.
    EXPECT_FALSE(dm->DoSocketDB(QString()));
    EXPECT_EQ(texts(), QStringList());
    ASSERT_TRUE(dm->DoSocketConnect());
    EXPECT_TRUE(dm->DoSocketDB(dm->DBName));
    EXPECT_FALSE(dm->DoSocketDB(u"OTHER"_s));
    EXPECT_EQ(texts(), QStringList { u"BaseD.DoSocketDB error!"_s });
}

TEST_F(DataModuleAppServer, SystemDatabaseConnectionOpensOnce)
{
    Glb->ApSYSDBName = Glb->SYSDBName;
    ASSERT_TRUE(dm->sysMidasConnect());
    const plat::AppServerObjectPtr server = plat::appServerObject(dm->sysServiceObject);
    ASSERT_NE(server, nullptr);
    // False here means that nothing new was opened, not that there is no connection: the service
    // object stays the same. Callers should look at sysServiceObject before taking false for a
    // failure.
    EXPECT_FALSE(dm->sysMidasConnect());
    EXPECT_EQ(plat::appServerObject(dm->sysServiceObject), server);

    QString name = u"InitMasterDetail"_s;
    QVariant input = QVariantList { u"OpenWin"_s, u"MainTable,ITEM"_s, u""_s, u""_s, u""_s, u""_s };
    const QVariant info = QVariantList { Glb->ApSYSDBName, Glb->ApSYSDBName, Glb->ApConnectionString };
    EXPECT_EQ(server->GetService(name, input, info), QVariant(true));
    input = QVariantList { u"OpenWin"_s, u"MainTable,NOPE"_s };
    // Called directly on the server object, a failure arrives as an exception. DoApService is what
    // turns one into a message and false in the tests above.
    EXPECT_THROW(server->GetService(name, input, info), plat::Error);

    dm->sysMidasClose();
    EXPECT_TRUE(dm->sysServiceObject.isNull());
    // A system database the server does not hold fails to log on and is not kept.
    Glb->ApSYSDBName = u"DSCSYS"_s;
    EXPECT_FALSE(dm->sysMidasConnect());
    // The server itself can be reached and the logon is what fails, so the connection opened for
    // it has to be closed again.
    EXPECT_FALSE(dm->sysMidas.connected());
    ASSERT_EQ(texts().size(), 1);
    EXPECT_TRUE(texts()[0].startsWith(u"錯誤!ZT_InstructS SYSDB 連接失敗!"_s)) << texts()[0].toStdString();
    EXPECT_TRUE(texts()[0].endsWith(u" HostName:(in-process)Port:211"_s)) << texts()[0].toStdString();
}

TEST_F(DataModuleAppServer, ThreeTierConfirmation)
{
    // Set by hand because SetUp leaves the port at 0, and the connect error expected below quotes
    // 211.
    Glb->AppServerPort = 211;
    Glb->ConfirmClassName = u"TEST.Confirm"_s;
    QString descript;
    QVariant message = u"old"_s;
    // Not published: the connect error comes back in the description.
    EXPECT_FALSE(
        dm->Do3TierConfirm(QVariantList { u"invi02"_s, 1, 2, 3, 4, 5 }, nullptr, descript, message, nullptr));
    EXPECT_TRUE(
        descript.startsWith(u"XXX 3層確認 ConnectToServer((in-process):211 class:TEST.Confirm) ERROR: "_s))
        << descript.toStdString();
    // The old text must not survive a failed connect, or a caller could take it for the server's
    // answer.
    EXPECT_FALSE(message.isValid());

    // Registered in lower case while ConfirmClassName is in mixed case: class names are matched
    // without regard to case.
    plat::registerAppServerClass(u"test.confirm"_s, [] { return std::make_shared<TestConfirm>(); });
    TestConfirm::closed = 0;
    EXPECT_TRUE(
        dm->Do3TierConfirm(QVariantList { u"invi02"_s, 1, 2, 3, 4, 5 }, nullptr, descript, message, nullptr));
    // The program id in the first element is turned to upper case on the way, invi02 to INVI02,
    // and the other elements arrive unchanged.
    EXPECT_EQ(TestConfirm::received, QVariant(QVariantList { u"INVI02"_s, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(descript, QString());
    EXPECT_EQ(message, QVariant(u"confirmed"_s));
    // Unlike the service calls, a confirmation leaves its connection open.
    EXPECT_TRUE(dm->SocketConfirm.connected());

    TestConfirm::fail = true;
    EXPECT_FALSE(dm->Do3TierConfirm(QVariantList { u"X"_s }, nullptr, descript, message, nullptr));
    // Put back at once, before the checks, because the flag is shared by every object of the
    // class.
    TestConfirm::fail = false;
    // The description comes from ErrorDescript and not from the exception thrown by DoIt, and the
    // message is taken from ResultDesc on failure as on success.
    EXPECT_EQ(descript, u"XXX not confirmed"_s);
    EXPECT_EQ(message, QVariant(u"refused"_s));
    // CloseCom runs once for the confirmation that succeeded and once for the one that threw.
    EXPECT_EQ(TestConfirm::closed, 2);
    // Failures travel back through the description and the message alone; showing them is left to
    // the caller.
    EXPECT_EQ(texts(), QStringList());
}
