// Site parameters (CMSKB), the common parameters (CMSMA) and document types (CMSMQ).
#include "data/DataModuleFixture.h"

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/db/SqliteSession.h"
#include "support/WaitBound.h"

#include <QScopeGuard>
#include <chrono>
#include <sqlite3.h>
#include <thread>

using qntest::DataModuleFixture;
using namespace plat::db;

namespace {

// Checks how the data module reads and writes site parameters, common parameters and document
// types in the DEMO database. The calls under test go through the fixture's dm, while a second
// connection, company, seeds rows and reads them back, so an expectation sees what was stored and
// not merely what dm answered. Values that the module keeps for the program are read from Glb, and
// texts() shows which messages came up. SetUp has to give company its connection string before a
// test touches it.
class DataModuleSiteParams : public DataModuleFixture {
protected:
    QStringList companyTables() const override
    {
        // DocumentTypeColumns fills CMSMQ, so the base list is extended here rather than replaced.
        return DataModuleFixture::companyTables() + QStringList { u"CMSMQ"_s };
    }

    void SetUp() override
    {
        DataModuleFixture::SetUp();
        company.setConnectionString(connectionString(u"DEMO"_s));
    }

    // The CMSKB row of a key: value, type, description and audit columns.
    QString row(const QString &key)
    {
        // The key is bound and not pasted into the statement, so row() also finds a key that holds
        // a quote.
        const Rows rows
            = company.select(u"SELECT KB002,KB003,KB004,CREATOR,FLAG,MODIFIER FROM CMSKB WHERE KB001=?"_s,
                { BoundValue { FieldType::String, 0, key } });
        if (rows.rows.isEmpty())
            return u"missing"_s;
        QStringList values;
        // NULL becomes the word null to stay apart from an empty text: in "v'1|C||ADMIN|1|null"
        // the description is empty and the modifier is NULL.
        for (const QVariant &v : rows.rows[0])
            values.append(isNull(v) ? u"null"_s : v.toString());
        return values.join(u'|');
    }
    void setValue(const QString &key, const QString &value)
    {
        // This is a plain INSERT, so the key must not have a row yet. The type is fixed at C, and
        // the description and audit columns are left out.
        company.execute(u"INSERT INTO CMSKB (KB001,KB002,KB003) VALUES (?,?,'C')"_s,
            { BoundValue { FieldType::String, 0, key }, BoundValue { FieldType::String, 0, value } });
    }

    Connection company;
    plat::ScopedFixedClock clock { QDateTime(QDate(2024, 3, 5), QTime(9, 0)) };
};

} // namespace

TEST_F(DataModuleSiteParams, MissingKeyIsRegisteredWithItsDefault)
{
    // Reading an unknown key has a side effect: the default is returned and also inserted, with
    // the creator ADMIN and FLAG 1, while MODIFIER stays NULL.
    EXPECT_EQ(dm->DoGetCMSKB(u"_NEW"_s, u"D1"_s, u"N"_s, u"說明"_s), u"D1"_s);
    EXPECT_EQ(row(u"_NEW"_s), u"D1|N|說明|ADMIN|1|null"_s);
    // The stored value wins over another default.
    EXPECT_EQ(dm->DoGetCMSKB(u"_NEW"_s, u"D2"_s, u"C"_s, u"other"_s), u"D1"_s);
    // The second call passed another type and description too. The row is unchanged, so a read
    // registers a missing key but does not update an existing one.
    EXPECT_EQ(row(u"_NEW"_s), u"D1|N|說明|ADMIN|1|null"_s);

    // An empty stored value is the value.
    setValue(u"_EMPTY"_s, QString());
    // The default D replaces a missing row, not an empty value.
    EXPECT_EQ(dm->DoGetCMSKB(u"_EMPTY"_s, u"D"_s, u"C"_s, QString()), QString());
    // A key holding a quote is a value like any other.
    EXPECT_EQ(dm->DoGetCMSKB(u"_Q'; DROP TABLE CMSKB --"_s, u"v'1"_s, u"C"_s, QString()), u"v'1"_s);
    // Finding the row under the full text shows that it was stored as a key and that the table is
    // still there.
    EXPECT_EQ(row(u"_Q'; DROP TABLE CMSKB --"_s), u"v'1|C||ADMIN|1|null"_s);
    EXPECT_EQ(texts(), QStringList());

    // Without the table: the default, silently, and nothing created.
    company.execute(u"DROP TABLE CMSKB"_s);
    EXPECT_EQ(dm->DoGetCMSKB(u"_NEW"_s, u"D3"_s, u"C"_s, QString()), u"D3"_s);
    EXPECT_EQ(texts(), QStringList());
}

// Two programs read a new key at once: the one that inserts its default second (held
// behind the other's write) takes the other's row, with no box of a duplicate key.
TEST_F(DataModuleSiteParams, AKeyAnotherProgramRegisteredMeanwhileIsTaken)
{
    sqlite3 *other = nullptr;
    // A second handle on the same DEMO file plays the other program.
    ASSERT_EQ(sqlite3_open(plat::db::sqliteDatabaseFile(dataFolder, u"DEMO"_s).toUtf8().constData(), &other),
        SQLITE_OK);
    const auto closed = qScopeGuard([other] { sqlite3_close(other); });
    // BEGIN IMMEDIATE takes SQLite's write lock at once. The uncommitted row is invisible to the
    // module's read, yet the module's own insert has to wait for the lock.
    ASSERT_EQ(sqlite3_exec(other,
                  "BEGIN IMMEDIATE; INSERT INTO CMSKB (KB001,KB002,KB003) VALUES ('_RACE','theirs','N')",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    // The delay lets DoGetCMSKB find the key missing before the row is committed. With an earlier
    // commit the read would simply find 'theirs' and the collision would not be tried. The thread
    // starts after the last ASSERT, since leaving the test with an unjoined std::thread would end
    // the process.
    std::thread committer([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    qntest::WaitBound bound("the other program's row to be read", 30);
    const QString value = dm->DoGetCMSKB(u"_RACE"_s, u"mine"_s, u"N"_s, QString());
    bound.done();
    // The thread uses the handle that the scope guard closes, so it must have finished before the
    // test returns.
    committer.join();
    EXPECT_EQ(value, u"theirs"_s);
    // Just value and type are compared, because the other program's insert gave no audit columns.
    EXPECT_EQ(row(u"_RACE"_s).section(u'|', 0, 1), u"theirs|N"_s);
    EXPECT_EQ(texts(), QStringList());
}

TEST_F(DataModuleSiteParams, SetWritesTheValueOnly)
{
    // The result tells the two paths apart: false when the key had no row and was inserted, true
    // when an existing row was updated.
    EXPECT_FALSE(dm->DoSetCMSKB(u"_KEY"_s, u"V1"_s, u"C"_s, u"說明"_s));
    EXPECT_EQ(row(u"_KEY"_s), u"V1|C|說明|ADMIN|1|null"_s);
    EXPECT_TRUE(dm->DoSetCMSKB(u"_KEY"_s, u"V2"_s, u"N"_s, u"新說明"_s));
    // The update changes the value, raises FLAG from 1 to 2 and fills MODIFIER. The type N and the
    // new description passed in are ignored.
    EXPECT_EQ(row(u"_KEY"_s), u"V2|C|說明|ADMIN|2|ADMIN"_s);
    EXPECT_EQ(dm->DoGetCMSKB(u"_KEY"_s, u"D"_s, u"C"_s, QString()), u"V2"_s);
    EXPECT_EQ(texts(), QStringList());
}

TEST_F(DataModuleSiteParams, AllParametersLoadIntoGlb)
{
    // These starting values show up in the results: CustomID goes into the confirm class name,
    // SQLServer becomes the default of OlapServer, and IsLogTimes must drop from 3 to 0.
    glb.glb.CustomID = u"PLV"_s;
    glb.glb.SQLServer = u"SRV1"_s;
    glb.glb.IsLogTimes = 3;
    dm->GetAllCMSKB();
    EXPECT_EQ(Glb->CustomID, u"PLV"_s);
    EXPECT_EQ(Glb->ConfirmClassName, u"CONFIRMPLV.CLASS1"_s);
    EXPECT_EQ(Glb->KeyFilterIndex, 5);
    EXPECT_EQ(Glb->lagSecond, 5);
    EXPECT_EQ(Glb->DispatcherPath, u"D:\\Dispatcher"_s);
    EXPECT_EQ(Glb->AttachPath, u"D:\\"_s);
    EXPECT_EQ(Glb->OlapServer, u"SRV1"_s);
    EXPECT_EQ(Glb->stockApiUrl, u"http://localhost:9086"_s);
    EXPECT_FALSE(Glb->isNAS_FTP);
    EXPECT_FALSE(Glb->AUTO_CHECK_VER);
    EXPECT_FALSE(Glb->isSystemControl);
    EXPECT_EQ(Glb->IsLogTimes, 0);
    // Loading registers defaults as a single read does, so this count changes when GetAllCMSKB
    // reads another new key.
    EXPECT_EQ(company.select(u"SELECT COUNT(*) FROM CMSKB"_s).rows[0][0], QVariant(18));
    // The blanks around and inside the value and the description belong to the stored text.
    EXPECT_EQ(row(u"_UPDATE_NET_USE_DELETE"_s),
        u"NET USE B: /DELETE |C| 更新後刪除網路磁碟 NET USE B: /DELETE  |ADMIN|1|null"_s);
    EXPECT_EQ(row(u"_LAG_SECOND"_s), u"5|N| CALL AP 超過秒數預設 5 |ADMIN|1|null"_s);
    EXPECT_EQ(texts(), QStringList());
}

TEST_F(DataModuleSiteParams, StoredParametersAndTheirReadings)
{
    // The reading is a function because Glb must be looked at after GetAllCMSKB has run, not when
    // the list is built.
    struct Case {
        QString key, value;
        std::function<QString()> reading;
        QString expected;
    };
    // Texts that give no number, "x" or empty, fall back to 5. A flag is set by a capital Y, so
    // "y" reads as 0.
    const QList<Case> cases = {
        { u"_KEYFILTERINDEX"_s, u"x"_s, []() -> QString { return QString::number(Glb->KeyFilterIndex); },
            u"5"_s },
        { u"_KEYFILTERINDEX"_s, u"6"_s, []() -> QString { return QString::number(Glb->KeyFilterIndex); },
            u"6"_s },
        { u"_LAG_SECOND"_s, u""_s, []() -> QString { return QString::number(Glb->lagSecond); }, u"5"_s },
        { u"_LAG_SECOND"_s, u"12"_s, []() -> QString { return QString::number(Glb->lagSecond); }, u"12"_s },
        { u"_AUTO_CHECK_VER"_s, u"y"_s, []() -> QString { return QString::number(Glb->AUTO_CHECK_VER); },
            u"0"_s },
        { u"_AUTO_CHECK_VER"_s, u"Y"_s, []() -> QString { return QString::number(Glb->AUTO_CHECK_VER); },
            u"1"_s },
        { u"_UPDATE_FTP_NAS"_s, u"Y"_s, []() -> QString { return QString::number(Glb->isNAS_FTP); }, u"1"_s },
        { u"_ISSYSTEMCONTROL"_s, u"Y"_s, []() -> QString { return QString::number(Glb->isSystemControl); },
            u"1"_s },
        { u"_CONFIRM_CLASSNAME"_s, u"MY.CLASS1"_s, []() -> QString { return Glb->ConfirmClassName; },
            u"MY.CLASS1"_s },
        { u"_CUSTOMID"_s, u"RQT"_s, []() -> QString { return Glb->CustomID + u',' + Glb->ConfirmClassName; },
            u"RQT,CONFIRMRQT.CLASS1"_s },
        { u"_ATTACH_PATH"_s, u"\\\\NAS\\A"_s, []() -> QString { return Glb->AttachPath; }, u"\\\\NAS\\A"_s },
    };
    for (const Case &c : cases) {
        // The previous pass left its own key and the registered defaults behind. Without the
        // delete, the INSERT in setValue could meet an existing key.
        company.execute(u"DELETE FROM CMSKB"_s);
        // The _CUSTOMID case changes this to RQT, so it is set again for each pass.
        glb.glb.CustomID = u"PLV"_s;
        setValue(c.key, c.value);
        dm->GetAllCMSKB();
        EXPECT_EQ(c.reading(), c.expected)
            << "GetAllCMSKB(" << c.key.toStdString() << "=" << c.value.toStdString() << ")";
    }

    // A default customer set for the program keeps its place.
    company.execute(u"DELETE FROM CMSKB"_s);
    setValue(u"_CUSTOMID"_s, u"RQT"_s);
    glb.glb.DefaultCustomID = u"OXAR"_s;
    glb.glb.CustomID = u"OXAR"_s;
    dm->GetAllCMSKB();
    EXPECT_EQ(Glb->CustomID, u"OXAR"_s);
    // The class name follows the customer id that was kept, OXAR, and not the stored RQT.
    EXPECT_EQ(Glb->ConfirmClassName, u"CONFIRMOXAR.CLASS1"_s);
}

TEST_F(DataModuleSiteParams, CommonParametersGiveTheDateStyle)
{
    struct Case {
        QString ma001, ma002;
        int dateKind;
    };
    for (const Case &c :
        { Case { u"2"_s, u"-"_s, 2 }, Case { QString(), u"."_s, 1 }, Case { u"x"_s, u"/"_s, 1 } }) {
        // Each pass leaves a single CMSMA row; the last one, "x" and "/", is what the checks after
        // the loop see.
        company.execute(u"DELETE FROM CMSMA"_s);
        company.execute(u"INSERT INTO CMSMA (MA001,MA002,MA003,MA004) VALUES (?,?,'AB  ',1.5)"_s,
            { BoundValue { FieldType::String, 0, c.ma001 }, BoundValue { FieldType::String, 0, c.ma002 } });
        // The qualified name calls the TdmBase version directly, past any override in a derived
        // class.
        EXPECT_TRUE(dm->TdmBase::GetCMSMA()) << "GetCMSMA(MA001=" << c.ma001.toStdString() << ")";
        EXPECT_EQ(Glb->DateKind, c.dateKind) << "GetCMSMA(MA001=" << c.ma001.toStdString() << ")";
        EXPECT_EQ(Glb->DateSymbol, c.ma002) << "GetCMSMA(MA001=" << c.ma001.toStdString() << ")";
    }
    ASSERT_EQ(Glb->SysValue.size(), 48); // MA001..MA040 and seven audit columns, and the count
    // Element 0 holds the column count as text, so column MA001 is at index 1 and MA005 at index
    // 5.
    EXPECT_EQ(Glb->SysValue[0], u"47"_s);
    // 'AB  ' arrives without its trailing blanks, the number 1.5 as text, and the unset MA005 as
    // an empty string.
    EXPECT_EQ(Glb->SysValue.mid(1, 5), QStringList({ u"x"_s, u"/"_s, u"AB"_s, u"1.5"_s, QString() }));
    EXPECT_EQ(Glb->SysValue[41], QString());
    EXPECT_EQ(texts(), QStringList());

    // No row: reported, still true, the values kept.
    company.execute(u"DELETE FROM CMSMA"_s);
    EXPECT_TRUE(dm->TdmBase::GetCMSMA());
    EXPECT_EQ(texts(), QStringList { u"ERROR:CMSMA no data!"_s });
    EXPECT_EQ(Glb->SysValue[0], u"47"_s);
}

TEST_F(DataModuleSiteParams, DocumentTypeColumns)
{
    company.execute(u"INSERT INTO CMSMQ (MQ001,MQ002,MQ004) VALUES ('A110','銷貨單',3)"_s);
    EXPECT_EQ(dm->getCMSMQ(u"MQ002"_s, u"A110"_s), u"銷貨單"_s);
    // The answer is text whatever the column type, so the number 3 comes back as "3".
    EXPECT_EQ(dm->getCMSMQ(u"MQ004"_s, u"A110"_s), u"3"_s);
    // An unknown document type gives an empty string without a message, while an unknown column
    // throws to the caller.
    EXPECT_EQ(dm->getCMSMQ(u"MQ002"_s, u"Z999"_s), QString());
    EXPECT_THROW(dm->getCMSMQ(u"MQ999"_s, u"A110"_s), plat::Error);
    EXPECT_EQ(texts(), QStringList());
}
