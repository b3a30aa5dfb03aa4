// Document numbering: the CMSMQ rule, serials, counters in CMSKB (also drawn by
// two processes at once), cashier numbers and item codes.
#include "data/DataModuleFixture.h"

#include "core/ClientDataSet.h"
#include "core/DateKinds.h"
#include "data/TakenNumber.h"
#include "platform/AppServer.h"
#include "platform/Errors.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QThread>

using qntest::DataModuleFixture;
using qntest::Null;

namespace {

class Numbering : public DataModuleFixture {
protected:
    QStringList companyTables() const override
    {
        return { u"CMSMA"_s, u"CMSML"_s, u"CMSKB"_s, u"CMSMQ"_s, u"COPTC"_s, u"POSTA"_s, u"INVMB"_s };
    }

    void SetUp() override
    {
        DataModuleFixture::SetUp();
        Glb->SysValue = { u"2"_s, u"1"_s, u"/"_s };
    }

    static QList<plat::db::BoundValue> bound(const QVariantList &values)
    {
        QList<plat::db::BoundValue> result;
        for (const QVariant &v : values)
            result.append({ plat::db::FieldType::Unknown, 0, v });
        return result;
    }

    void exec(const QString &sql, const QVariantList &values = {})
    {
        dm->ADOConnection1.execute(sql, bound(values));
    }

    // One document type: kind, year digits and width (Null for NULL).
    void setType(const QString &code, const QVariant &kind, const QVariant &yearDigits, const QVariant &width)
    {
        exec(u"DELETE FROM CMSMQ WHERE MQ001=?"_s, { code });
        exec(u"INSERT INTO CMSMQ (MQ001,MQ004,MQ005,MQ006) VALUES (?,?,?,?)"_s,
            { code, kind, yearDigits, width });
    }

    void storeOrder(const QString &type, const QString &number)
    {
        exec(u"INSERT INTO COPTC (TC001,TC002) VALUES (?,?)"_s, { type, number });
    }

    QString autoNo(
        const QString &type, const QString &date, bool *ok = nullptr, const QString &start = u"?"_s)
    {
        QString number = start;
        const bool result
            = dm->GetAutoNo(u"COPTC"_s, u"TC001,TC002"_s, QVariantList { type }, date, QString(), number);
        if (ok)
            *ok = result;
        return number;
    }

    QString counter(const QString &key)
    {
        const auto rows
            = dm->ADOConnection1.select(u"SELECT KB002 FROM CMSKB WHERE KB001=?"_s, bound({ key })).rows;
        return rows.isEmpty() ? u"<none>"_s : rows[0][0].toString();
    }
};

} // namespace

TEST_F(Numbering, GetAutoNoPerNumberingKind)
{
    struct Case {
        QString type;
        QVariant kind, yearDigits, width;
        QString dateKind;
        QStringList stored;
        QString date;
        QString expected;
    };
    const QList<Case> cases = {
        // kind 1: year + month + day, restarts every day
        { u"A1"_s, 1, 2, 4, u"1"_s, {}, u"20240115"_s, u"2401150001"_s },
        { u"A1"_s, 1, 2, 4, u"1"_s, { u"2401150001"_s }, u"20240115"_s, u"2401150002"_s },
        { u"A1"_s, 1, 2, 4, u"1"_s, { u"2401150001"_s, u"2401150002"_s }, u"20240116"_s, u"2401160001"_s },
        // kind 2: year + month, restarts every month
        { u"A2"_s, 2, 4, 3, u"1"_s, { u"202401007"_s, u"202312050"_s }, u"20240131"_s, u"202401008"_s },
        { u"A2"_s, 2, 4, 3, u"1"_s, { u"202401007"_s }, u"20240201"_s, u"202402001"_s },
        // kind 5: year only, restarts every year
        { u"A5"_s, 5, 2, 5, u"1"_s, { u"2400041"_s }, u"20241231"_s, u"2400042"_s },
        { u"A5"_s, 5, 2, 5, u"1"_s, { u"2400041"_s }, u"20250101"_s, u"2500001"_s },
        // kind 3: running number only, never restarts
        { u"A3"_s, 3, 2, 6, u"1"_s, { u"000041"_s }, u"20250101"_s, u"000042"_s },
        { u"A3"_s, 3, 2, 6, u"1"_s, {}, u"20250101"_s, u"000001"_s },
        // NULL year digits and width: 2 and 5
        { u"AN"_s, 1, Null, Null, u"1"_s, {}, u"20240115"_s, u"24011500001"_s },
        // the running number outgrows its width: never cut, and the longer
        // number counts as the greater one after it
        { u"AW"_s, 5, 2, 5, u"1"_s, { u"2499998"_s }, u"20240301"_s, u"2499999"_s },
        { u"AW"_s, 5, 2, 5, u"1"_s, { u"2499999"_s }, u"20240301"_s, u"24100000"_s },
        { u"AW"_s, 5, 2, 5, u"1"_s, { u"2499999"_s, u"24100000"_s }, u"20240301"_s, u"24100001"_s },
        { u"AW"_s, 5, 2, 5, u"1"_s, { u"24099999"_s, u"2499999"_s, u"24100000"_s }, u"20240301"_s,
            u"24100001"_s },
        { u"A3"_s, 3, 2, 5, u"1"_s, { u"99999"_s, u"100000"_s }, u"20250101"_s, u"100001"_s },
        // numbers typed by hand with other characters, and numbers stored at an
        // earlier width, longer or shorter: the greatest value counts, none is
        // handed out again
        { u"AH"_s, 1, 2, 4, u"1"_s, { u"2401150001"_s, u"2401150002"_s, u"2401150001A"_s }, u"20240115"_s,
            u"2401150003"_s },
        { u"AH"_s, 1, 2, 3, u"1"_s, { u"240115001"_s, u"240115002"_s, u"240115003"_s, u"240115001-1"_s },
            u"20240115"_s, u"240115004"_s },
        { u"AH"_s, 1, 2, 3, u"1"_s, { u"2401150001"_s, u"240115002"_s, u"240115003"_s }, u"20240115"_s,
            u"240115004"_s },
        { u"AH"_s, 1, 2, 3, u"1"_s, { u"2401150009"_s, u"240115002"_s }, u"20240115"_s, u"240115010"_s },
        { u"AH"_s, 1, 2, 3, u"1"_s, { u"240115999"_s, u"2401150998"_s }, u"20240115"_s, u"2401151000"_s },
        { u"AH"_s, 1, 2, 3, u"1"_s, { u"240115X"_s, u"240115 12"_s }, u"20240115"_s, u"240115001"_s },
        { u"A3"_s, 3, 2, 5, u"1"_s, { u"00001"_s, u"00002"_s, u"000001"_s }, u"20250101"_s, u"00003"_s },
        // ROC year 113 padded to four digits
        { u"AR"_s, 1, 4, 3, u"4"_s, {}, u"1130115"_s, u"01130115001"_s },
        // date kinds 2 (MMDDYYYY) and 3 (DDMMYYYY)
        { u"AM"_s, 1, 2, 2, u"2"_s, {}, u"01152024"_s, u"24011501"_s },
        { u"AD"_s, 1, 2, 2, u"3"_s, {}, u"15012024"_s, u"24011501"_s },
        // no number is due: the caller's value stays
        { u"B0"_s, 0, 2, 5, u"1"_s, {}, u"20240115"_s, u"?"_s },
        { u"B4"_s, 4, 2, 5, u"1"_s, {}, u"20240115"_s, u"?"_s },
        { u"BN"_s, Null, 2, 5, u"1"_s, {}, u"20240115"_s, u"?"_s },
        { u"ZZ"_s, QVariant(), 2, 5, u"1"_s, {}, u"20240115"_s, u"?"_s },
    };
    for (const Case &c : cases) {
        exec(u"DELETE FROM COPTC"_s);
        if (c.kind.isValid())
            setType(c.type, c.kind, c.yearDigits, c.width);
        for (const QString &number : c.stored)
            storeOrder(c.type, number);
        Glb->SysValue[1] = c.dateKind;
        const std::string call
            = c.type.toStdString() + ", " + c.date.toStdString() + ", " + c.stored.join(u' ').toStdString();
        bool ok = false;
        EXPECT_EQ(autoNo(c.type, c.date, &ok), c.expected) << "GetAutoNo(" << call << ")";
        EXPECT_TRUE(ok) << "GetAutoNo(" << call << ")";
        // the form that names the database
        QString number = u"?"_s;
        EXPECT_TRUE(dm->GetAutoNo_DB(
            u"COPTC"_s, u"TC001,TC002"_s, QVariantList { c.type }, c.date, u"DEMO"_s, number))
            << "GetAutoNo_DB(" << call << ")";
        EXPECT_EQ(number, c.expected) << "GetAutoNo_DB(" << call << ")";
    }
}

TEST_F(Numbering, GetAutoNoKeysAndFailures)
{
    setType(u"A1"_s, 1, 2, 4);
    setType(u"A9"_s, 1, 2, 4);
    storeOrder(u"A1"_s, u"2401150007"_s);
    // another document type keeps its own sequence
    EXPECT_EQ(autoNo(u"A9"_s, u"20240115"_s), u"2401150001"_s);
    // an empty type: nothing is asked, the value stays
    bool ok = false;
    EXPECT_EQ(autoNo(u"  "_s, u"20240115"_s, &ok), u"?"_s);
    EXPECT_TRUE(ok);
    // a date kind that is not a number makes the call fail
    Glb->SysValue[1] = u"x"_s;
    EXPECT_EQ(autoNo(u"A1"_s, u"20240115"_s, &ok), u"?"_s);
    EXPECT_FALSE(ok);
    Glb->SysValue[1] = u"1"_s;
    // kind 3 over a greatest stored value that is not a number
    setType(u"A3"_s, 3, 2, 4);
    storeOrder(u"A3"_s, u"12X4"_s);
    EXPECT_EQ(autoNo(u"A3"_s, u"20240115"_s, &ok), u"錯誤"_s);
    EXPECT_FALSE(ok);
    Glb->LanguageID = 2;
    EXPECT_EQ(autoNo(u"A3"_s, u"20240115"_s, &ok), u"Error"_s);
    // among numbers too
    storeOrder(u"A3"_s, u"0007"_s);
    EXPECT_EQ(autoNo(u"A3"_s, u"20240115"_s, &ok), u"Error"_s);
    EXPECT_FALSE(ok);
    // a missing document table fails without a message
    QString number = u"?"_s;
    EXPECT_FALSE(dm->GetAutoNo(
        u"NOTABLE"_s, u"TC001,TC002"_s, QVariantList { u"A1"_s }, u"20240115"_s, QString(), number));
    EXPECT_EQ(number, u"?"_s);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}

TEST_F(Numbering, GetAutoNoLengthTestOfCustomerPLV)
{
    setType(u"A1"_s, 1, 2, 4);
    storeOrder(u"A1"_s, u"2401150005"_s);
    storeOrder(u"A1"_s, u"24011500099"_s); // the right prefix, one digit too many
    EXPECT_EQ(autoNo(u"A1"_s, u"20240115"_s), u"2401150100"_s);
    Glb->CustomID = u"PLV"_s;
    EXPECT_EQ(autoNo(u"A1"_s, u"20240115"_s), u"2401150006"_s);
    // the database form never applies it
    QString number;
    EXPECT_TRUE(dm->GetAutoNo_DB(
        u"COPTC"_s, u"TC001,TC002"_s, QVariantList { u"A1"_s }, u"20240115"_s, u"DEMO"_s, number));
    EXPECT_EQ(number, u"2401150100"_s);
    QString viaQuery;
    EXPECT_TRUE(dm->QueryMaxSeq(u"COPTC"_s, u"TC001,TC002"_s, QVariantList { u"A1"_s }, u"20240115"_s,
        u"unused"_s, QString(), viaQuery));
    EXPECT_EQ(viaQuery, u"2401150006"_s);
    // the database form takes the longer number as the greater one too
    storeOrder(u"A1"_s, u"2401159999"_s);
    storeOrder(u"A1"_s, u"24011510000"_s);
    EXPECT_TRUE(dm->GetAutoNo_DB(
        u"COPTC"_s, u"TC001,TC002"_s, QVariantList { u"A1"_s }, u"20240115"_s, u"DEMO"_s, number));
    EXPECT_EQ(number, u"24011510001"_s);
    // the length test's last number of the width is 9999; the number after it
    // outgrows the width and then counts the longer numbers, stored ones too
    EXPECT_EQ(autoNo(u"A1"_s, u"20240115"_s), u"24011510001"_s);
    exec(u"DELETE FROM COPTC WHERE TC002 IN ('24011500099','24011510000')"_s);
    EXPECT_EQ(autoNo(u"A1"_s, u"20240115"_s), u"24011510000"_s);
    exec(u"UPDATE COPTC SET TC002='2401159998' WHERE TC002='2401159999'"_s);
    EXPECT_EQ(autoNo(u"A1"_s, u"20240115"_s), u"2401159999"_s);
}

TEST_F(Numbering, Serials)
{
    exec(u"CREATE TABLE SER (N int NULL, T varchar(10) NULL)"_s);
    EXPECT_EQ(dm->GetSerial2(u"N"_s, u"SER"_s), 1);
    exec(u"INSERT INTO SER VALUES (41, 'A12'), (7, '009')"_s);
    EXPECT_EQ(dm->GetSerial2(u"N"_s, u"SER"_s), 42);
    EXPECT_EQ(dm->GetSerial2(u"T"_s, u"SER"_s), 1); // "A12" is not a number
    EXPECT_EQ(dm->GetSerial3(u"T"_s, u"SER"_s, 3), 1);
    exec(u"INSERT INTO SER VALUES (1, '12345')"_s);
    EXPECT_EQ(dm->GetSerial3(u"T"_s, u"SER"_s, 5), 12346);
    EXPECT_EQ(dm->GetSerial2(u"N"_s, u"$$SER"_s), 42);
    EXPECT_EQ(dm->GetSerial2(u"NOPE"_s, u"SER"_s), -1);
    dm->Query2.setSQL(u"SELECT N FROM SER"_s);
    dm->Query2.open();
    EXPECT_EQ(dm->GetSerial(&dm->Query2.fieldByName(u"N"_s), u"SER"_s), 42);
    EXPECT_EQ(dm->GetSerial(nullptr, u"SER"_s), -1);
}

TEST_F(Numbering, TableKeyAndAllowanceNumberCounters)
{
    exec(u"INSERT INTO CMSKB (KB001,KB002,KB003) VALUES ('TBL','41','N'),('ODD','x1','N'),"
         u"('TAXMC211123456782401','9','C')"_s);
    EXPECT_EQ(dm->GetTableKey(u"TBL"_s, u"0"_s, 6), u"000042"_s);
    EXPECT_EQ(dm->GetTableKey(u"TBL"_s, u"0"_s, 6), u"000043"_s);
    EXPECT_EQ(counter(u"TBL"_s), u"43"_s);
    // a counter that is not a number counts as -1
    EXPECT_EQ(dm->GetTableKey(u"ODD"_s, u"0"_s, 3), u"000"_s);
    EXPECT_EQ(counter(u"ODD"_s), u"0"_s);
    // allowance notes: seller + YYMM + 4 digits, per seller and month
    EXPECT_EQ(dm->DoGetTAXMC211(u"12345678"_s, u"202401"_s), u"1234567824010010"_s);
    EXPECT_EQ(counter(u"TAXMC211123456782401"_s), u"10"_s);
    EXPECT_FALSE(dm->ADOConnection1.inTransaction());
    // the draw joins a transaction the caller holds and leaves it open
    dm->ADOConnection1.beginTrans();
    EXPECT_EQ(dm->GetTableKey(u"TBL"_s, u"0"_s, 2), u"44"_s);
    EXPECT_TRUE(dm->ADOConnection1.inTransaction());
    dm->ADOConnection1.rollbackTrans();
    EXPECT_EQ(counter(u"TBL"_s), u"43"_s);
}

TEST_F(Numbering, CountersCreatedOnFirstDraw)
{
    auto row = [&](const QString &key) {
        const auto rows = dm->ADOConnection1
                              .select(u"SELECT KB002,KB003,KB004 FROM CMSKB WHERE KB001=?"_s, bound({ key }))
                              .rows;
        return rows.isEmpty()
            ? QStringList()
            : QStringList { rows[0][0].toString(), rows[0][1].toString(), rows[0][2].toString() };
    };
    EXPECT_EQ(dm->GetTableKey(u"TAXMA"_s, u"0"_s, 5), u"00001"_s);
    EXPECT_EQ(row(u"TAXMA"_s), (QStringList { u"1"_s, u"N"_s, u"TAXMA 流水號 "_s }));
    EXPECT_EQ(dm->GetTableKey(u"TAXMB"_s, QString(), 5), u"00000"_s);
    EXPECT_EQ(row(u"TAXMB"_s), (QStringList { u"0"_s, u"N"_s, u"TAXMB 流水號 "_s }));
    EXPECT_EQ(dm->DoGetTAXMC211(u"87654321"_s, u"202412"_s), u"8765432124120001"_s);
    EXPECT_EQ(row(u"TAXMC211876543212412"_s), (QStringList { u"1"_s, u"C"_s, u"折讓單流水號"_s }));
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}

TEST_F(Numbering, MemberNumberFromTheApplicationServer)
{
    qntest::runScript(dm->ADOConnection1, u"schema/company/POSMF.SQL"_s);
    EXPECT_EQ(dm->DoGetVIPNO(), QString()); // no server set up
    Glb->ZTAppServer = plat::inProcessAppServerName();
    messages->clear();
    EXPECT_EQ(dm->DoGetVIPNO(), u"00000001"_s);
    exec(u"INSERT INTO POSMF (VIPNO) VALUES ('00000041'),('00000007')"_s);
    EXPECT_EQ(dm->DoGetVIPNO(), u"00000042"_s);
    EXPECT_EQ(
        Glb->ApServiceDataStr, u"SimpleSql,SQL=SELECT MAX(POSMF.VIPNO) AS A FROM POSMF WITH (NOLOCK) "_s);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}

TEST_F(Numbering, TableKeyFailsWhenTheCounterCannotBeWritten)
{
    exec(u"DROP TABLE CMSKB"_s);
    EXPECT_THROW(dm->GetTableKey(u"TBL"_s, u"0"_s, 6), plat::Error);
    EXPECT_THROW(dm->DoGetTAXMC211(u"12345678"_s, u"202401"_s), plat::Error);
    EXPECT_FALSE(dm->ADOConnection1.inTransaction());
}

namespace {

// Draws keys in a second process: this test binary run again with the test
// below, on the installation the environment names. Hand-shake by files in
// that folder: the child writes "ready" once connected, waits for "go", writes
// "drawing" and draws.
const char *const drawFolderVar = "QN_DRAW_FOLDER";

} // namespace

TEST_F(Numbering, TableKeysDrawnByTwoProcessesNeverRepeat)
{
    exec(u"INSERT INTO CMSKB (KB001,KB002,KB003) VALUES ('DRAW','0','N')"_s);
    const int count = 150;
    const QString folder = root.path() + u'/';
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(drawFolderVar), root.path());
    env.insert(u"QN_DRAW_COUNT"_s, QString::number(count));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        { u"--gtest_filter=NumberingChild.DISABLED_DrawTableKeys"_s, u"--gtest_also_run_disabled_tests"_s });
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(qntest::waitForFile(folder + u"ready"_s, 30000))
        << child.readAllStandardOutput().toStdString();

    // The first key is drawn inside a transaction that stays open while the
    // child starts drawing: the child must wait for it, not read past it.
    QStringList mine;
    dm->ADOConnection1.beginTrans();
    mine.append(dm->GetTableKey(u"DRAW"_s, u"0"_s, 6));
    qntest::touchFile(folder + u"go"_s);
    EXPECT_TRUE(qntest::waitForFile(folder + u"drawing"_s, 10000));
    QThread::msleep(300);
    dm->ADOConnection1.commitTrans();
    // The rest alternate with the child's as the two processes go.
    for (int i = 1; i < count; ++i)
        mine.append(dm->GetTableKey(u"DRAW"_s, u"0"_s, 6));
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    QFile file(folder + u"child.txt"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList theirs = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(theirs.size(), count);
    EXPECT_NE(theirs.first(), mine.first());
    QSet<QString> all(mine.begin(), mine.end());
    all.unite(QSet<QString>(theirs.begin(), theirs.end()));
    EXPECT_EQ(all.size(), 2 * count);
    EXPECT_EQ(counter(u"DRAW"_s), QString::number(2 * count));
}

// The second process of the test above.
TEST(NumberingChild, DISABLED_DrawTableKeys)
{
    const QString root = qEnvironmentVariable(drawFolderVar);
    ASSERT_FALSE(root.isEmpty());
    const QString folder = root + u'/';
    const int count = qEnvironmentVariableIntValue("QN_DRAW_COUNT");
    {
        qntest::ChildDataModule child(root);
        TdmMIS &dm = child.dm;
        ASSERT_EQ(dm.DBName, u"DEMO"_s);
        QFile out(folder + u"child.txt"_s);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        qntest::touchFile(folder + u"ready"_s);
        ASSERT_TRUE(qntest::waitForFile(folder + u"go"_s, 30000));
        qntest::touchFile(folder + u"drawing"_s);
        for (int i = 0; i < count; ++i)
            out.write((dm.GetTableKey(u"DRAW"_s, u"0"_s, 6) + u'\n').toUtf8());
    }
    FreeModiCounter();
}

TEST_F(Numbering, CashierNumbers)
{
    const QString prefix = YmdToRocCode(u"20240115"_s) + u"P01"_s;
    auto posNo = [&](const QString &store) {
        return dm->GetPOSNO(u"POSTA"_s, u"STORENO,POSNO"_s, store, u"20240115"_s, u"P01"_s);
    };
    auto store = [&](const QString &storeNo, const QString &number) {
        exec(u"INSERT INTO POSTA (STORENO,POSNO) VALUES (?,?)"_s, { storeNo, number });
    };
    EXPECT_EQ(posNo(u"S1"_s), prefix + u"0001"_s);
    store(u"S1"_s, prefix + u"9950"_s); // from 9900 on never counted
    EXPECT_EQ(posNo(u"S1"_s), prefix + u"0001"_s);
    store(u"S1"_s, prefix + u"9899"_s);
    EXPECT_EQ(posNo(u"S1"_s), prefix + u"9900"_s);
    EXPECT_EQ(posNo(u"S2"_s), prefix + u"0001"_s);
    // the store travels as a value, quote and all
    store(u"S'3"_s, prefix + u"0041"_s);
    EXPECT_EQ(posNo(u"S'3"_s), prefix + u"0042"_s);
}

TEST_F(Numbering, ItemCodes)
{
    auto store = [&](const QString &code) {
        exec(u"INSERT INTO INVMB (MB001,MB013) VALUES (?,?)"_s, { code, code });
    };
    EXPECT_EQ(dm->DoGeneMB013(u"AB"_s), u"AB000001"_s);
    store(u"AB000009"_s);
    store(u"AB0000099"_s); // nine characters: not counted
    EXPECT_EQ(dm->DoGeneMB013(u"AB"_s), u"AB000010"_s);
    // a rest that is not decimal counts in base 62
    store(u"ABCDEF0Z"_s);
    EXPECT_EQ(dm->DoGeneMB013(u"ABCDEF"_s), u"ABCDEF0a"_s);
    store(u"XY00010Z"_s);
    EXPECT_EQ(dm->DoGeneMB013(u"XY"_s), u"XY00010a"_s);
    // the prefix travels as a value
    store(u"Q'000001"_s);
    EXPECT_EQ(dm->DoGeneMB013(u"Q'"_s), u"Q'000002"_s);
}

TEST_F(Numbering, HooksDoNothing)
{
    bool found = true;
    EXPECT_EQ(dm->GetBarcode19(nullptr, true), QString());
    EXPECT_EQ(dm->DoGeneINVMB001(u"K"_s, u"M"_s, u"S"_s, u"C"_s, u"P"_s, found, true), QString());
    EXPECT_TRUE(found);
}

namespace {

// Two users drew the same number at field entry and the other saved first: the
// save finds it taken and keeps the document under the next number; a free
// number stays as it is.
TEST_F(Numbering, ASaveWhoseNumberWasTakenDrawsTheNext)
{
    setType(u"A1"_s, 1, 2, 4);
    Glb->SysValue[1] = u"1"_s;
    const QString drawn = autoNo(u"A1"_s, u"20240115"_s);
    ASSERT_EQ(drawn, u"2401150001"_s);
    TztClientDataSet header(&dm->ADOConnection1);
    ASSERT_TRUE(dm->JustDoSQL(
        &header, u"SELECT TC001,TC002 FROM COPTC WHERE 1=0"_s, QVariantList {}, 0, false, false));
    header.insert();
    header.fieldByName(u"TC001"_s).setAsString(u"A1"_s);
    header.fieldByName(u"TC002"_s).setAsString(drawn);
    header.post();
    const auto redraw = [&] {
        return RedrawTakenNumber(
            *dm, header, u"COPTC"_s, u"TC001,TC002"_s, u"TC002"_s, u"20240115"_s, QString());
    };
    EXPECT_EQ(redraw(), QString());
    EXPECT_EQ(header.fieldByName(u"TC002"_s).asString(), drawn);

    storeOrder(u"A1"_s, drawn);
    EXPECT_EQ(redraw(), u"2401150002"_s);
    EXPECT_EQ(header.fieldByName(u"TC002"_s).asString(), u"2401150002"_s);
}

} // namespace
