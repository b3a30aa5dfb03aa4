// Table objects and the user record.
#include "data/DataModuleFixture.h"

#include "data/TableObjects.h"
#include "platform/Clock.h"
#include "platform/Errors.h"

using qntest::DataModuleFixture;
using namespace plat::db;

namespace {

// A table object over TEST with one member per column.
class TTestTable : public TBaseDataTable {
public:
    // Ties each column name to the address of its member. The addresses hold only while the object
    // stays where it is, so it must not be copied or moved after this.
    TTestTable()
    {
        declareField(u"TA001"_s, &TA001);
        declareField(u"TA002"_s, &TA002);
        declareField(u"TA003"_s, &TA003);
        declareField(u"TA004"_s, &TA004);
    }
    QString TA001, TA002, TA003;
    double TA004 = 0;

    // The values go by position, so their order must match the field list given to initMaster.
    void class2Datas() override { datas = { TA001, TA002, TA003, TA004 }; }
    void clearData() override
    {
        TA001.clear(), TA002.clear(), TA003.clear();
        TA004 = 0;
    }
};

// Runs table objects against a real TEST table with key TA001, TA002. SetUp creates the table and
// the display names first and then binds the table object to them; the tests fill its members with
// set(), call it, and read the result back with stored() or from lines, where it reports its
// errors.
class TableObjects : public DataModuleFixture {
protected:
    QStringList systemTables() const override
    {
        return DataModuleFixture::systemTables() + QStringList { u"ADMMD"_s };
    }

    void SetUp() override
    {
        DataModuleFixture::SetUp();
        dmMIS = dm.get();
        dm->ADOConnection1.execute(u"CREATE TABLE TEST (TA001 varchar(4) NOT NULL, TA002 varchar(10) NOT "
                                   u"NULL, TA003 nvarchar(20) NULL, "
                                   u"TA004 float NULL, COMPANY varchar(10) NULL, CREATOR varchar(10) NULL, "
                                   u"USR_GROUP varchar(10) NULL, "
                                   u"CREATE_DATE varchar(8) NULL, MODIFIER varchar(10) NULL, MODI_DATE "
                                   u"varchar(8) NULL, FLAG int NULL, "
                                   u"CONSTRAINT PK_TEST PRIMARY KEY (TA001, TA002))"_s);
        dm->SysConnection.execute(
            u"INSERT INTO ADMMD (MD001,MD003,MD004) VALUES ('TEST','TA001','單別'),('TEST','TA002','單號')"_s);
        // Comes after the table and the ADMMD rows exist, because it reads the column widths from
        // TEST and the display names from ADMMD.
        table.initMaster(nullptr, &dm->ADOConnection1, true, &lines, u"TEST"_s, u"TA001,TA002"_s,
            u"TA001,TA002,TA003,TA004"_s);
    }

    void set(const QString &a, const QString &b, const QString &c, double d)
    {
        table.TA001 = a, table.TA002 = b, table.TA003 = c, table.TA004 = d;
    }

    // Reads the row with a statement of its own, so the check doesn't depend on the table object.
    // The text is "TA003|TA004|FLAG", or "missing" when no row has the key.
    QString stored(const QString &a, const QString &b)
    {
        const Rows rows
            = dm->ADOConnection1.select(u"SELECT TA003,TA004,FLAG FROM TEST WHERE TA001=? AND TA002=?"_s,
                { BoundValue { FieldType::String, 0, a }, BoundValue { FieldType::String, 0, b } });
        if (rows.rows.isEmpty())
            return u"missing"_s;
        return rows.rows[0][0].toString() + u'|' + rows.rows[0][1].toString() + u'|'
            + rows.rows[0][2].toString();
    }

    // Declared before the table object that holds its address, so it is destroyed after it.
    QStringList lines;
    TTestTable table;
    plat::ScopedFixedClock clock { QDateTime(QDate(2024, 3, 5), QTime(9, 0)) };
};

} // namespace

TEST_F(TableObjects, SetUpBuildsTheStatementsByKey)
{
    EXPECT_EQ(table.masterFieldCount, 4);
    EXPECT_EQ(table.masterKeyCount, 2);
    // ADMMD names only the two key columns; a column without a row there keeps an empty name, so
    // the list still matches the fields by position.
    EXPECT_EQ(table.masterDisplayNames, (QStringList { u"單別"_s, u"單號"_s, QString(), QString() }));
    EXPECT_EQ(table.DBName, u"DEMO"_s);
    EXPECT_EQ(
        table.adoKeyCheck->sqlText(), u"SELECT * FROM TEST WHERE 1=1  AND TA001=:TA001 AND TA002=:TA002"_s);
    EXPECT_EQ(table.adoDelete->sqlText(), u"DELETE TEST WHERE 1=1  AND TA001=:TA001 AND TA002=:TA002"_s);
    EXPECT_TRUE(table.masterInsert->sqlText().contains(u",COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG)"_s))
        << table.masterInsert->sqlText().toStdString();

    // With a field list, the update sets the audit columns and the listed fields only.
    table.prepareUpdate(u"TA003"_s);
    const QString update = table.adoUpdate->sqlText();
    EXPECT_TRUE(update.startsWith(u"UPDATE TEST SET COMPANY="_s)) << update.toStdString();
    EXPECT_TRUE(update.endsWith(u"TA003=:TA003 WHERE TA001=:TA001 AND TA002=:TA002"_s))
        << update.toStdString();
    // An empty list means every field, the key columns included; the same parameter names then
    // serve both SET and WHERE.
    table.prepareUpdate(QString());
    EXPECT_TRUE(table.adoUpdate->sqlText().endsWith(
        u"TA001=:TA001,TA002=:TA002,TA003=:TA003,TA004=:TA004 WHERE TA001=:TA001 AND TA002=:TA002"_s));
}

TEST_F(TableObjects, InsertThenUpdateAndDelete)
{
    set(u"A01"_s, u"0001"_s, u"第一"_s, 1.5);
    // No class2Datas is needed before this call: it takes the members as they stand. A new row
    // starts with FLAG 1.
    EXPECT_TRUE(table.insertThenUpdate(QString()));
    EXPECT_EQ(stored(u"A01"_s, u"0001"_s), u"第一|1.5|1"_s);

    // The key exists: the listed field is updated, without a duplicate error.
    set(u"A01"_s, u"0001"_s, u"改過"_s, 9);
    EXPECT_TRUE(table.insertThenUpdate(u"TA003"_s));
    // TA004 was set to 9 but not listed, so 1.5 stays in the row; the update raises FLAG to 2.
    EXPECT_EQ(stored(u"A01"_s, u"0001"_s), u"改過|1.5|2"_s);
    EXPECT_TRUE(lines.isEmpty()) << lines.join(u'\n').toStdString();

    // A checked insert of the same key reports it.
    table.class2Datas();
    // DoInsertMaster works on datas, which is why class2Datas runs first. Unlike insertThenUpdate
    // it doesn't fall back to an update, but answers false and writes a line with the key's
    // display names and values.
    EXPECT_FALSE(table.DoInsertMaster());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"XXX "_s));
    EXPECT_TRUE(lines[0].endsWith(u"TEST 欄位:單別+單號 資料重複.KEY值 :A01,0001"_s))
        << lines[0].toStdString();

    // The key values are given in the order of the key columns.
    EXPECT_TRUE(table.Delete(QVariantList { u"A01"_s, u"0001"_s }));
    EXPECT_EQ(stored(u"A01"_s, u"0001"_s), u"missing"_s);
}

TEST_F(TableObjects, FieldWidthsAreCheckedInCharacters)
{
    set(u"A01"_s, u"0001"_s, u"一二三四五六七八九十"_s, 0);
    // TA003 holds exactly ten characters, so a value as long as its width passes. Width 0 sets no
    // limit: TA004 isn't reported.
    table.fieldLengthList = { 3, 4, 10, 0 };
    table.class2Datas();
    EXPECT_TRUE(table.doValidateFieldWidth(true));
    // Now TA003 has 11 characters for 10 and TA001 has 4 for 3. Both are reported, in column
    // order, so the check goes on after the first one.
    table.TA003 += u'X';
    table.TA001 = u"A012"_s;
    table.class2Datas();
    EXPECT_FALSE(table.doValidateFieldWidth(true));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(u"TEST TA001:A012 資料太長."_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(u"TEST TA003:一二三四五六七八九十X 資料太長."_s)) << lines[1].toStdString();
    // Nothing too long is inserted.
    EXPECT_FALSE(table.DoInsertMaster());
    EXPECT_EQ(stored(u"A012"_s, u"0001"_s), u"missing"_s);

    lines.clear();
    // One width for four columns counts as no widths: the check writes a line but answers true, so
    // a wrong list doesn't block the insert.
    table.fieldLengthList = { 3 };
    EXPECT_TRUE(table.doValidateFieldWidth(false));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(u"TEST fieldLengthList 未設定."_s));
}

// Without widths of its own a table object takes its columns': varchar in
// code-page bytes, nvarchar in characters; an update is checked as an insert is.
TEST_F(TableObjects, ColumnWidthsAreCheckedOnInsertAndUpdate)
{
    // Taken from varchar(4), varchar(10) and nvarchar(20); the float column gets 0, which means no
    // limit.
    EXPECT_EQ(table.fieldLengthList, (QList<double> { 4, 10, 20, 0 }));

    set(u"A01"_s, u"中文中文中文"_s, u"x"_s, 0);
    // Six Chinese characters take 12 bytes in the code page and exceed the 10 of TA002. The five
    // used further down take exactly 10 and fit.
    EXPECT_FALSE(table.insertThenUpdate(QString()));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(u"TEST TA002:中文中文中文 資料太長."_s)) << lines[0].toStdString();
    EXPECT_EQ(stored(u"A01"_s, u"中文中文中文"_s), u"missing"_s);

    lines.clear();
    // Twenty characters fill TA003 exactly; counted in bytes they would be 40 and fail.
    const QString twenty = QString(20, u'字');
    set(u"A01"_s, u"中文中文中"_s, twenty, 0);
    EXPECT_TRUE(table.insertThenUpdate(QString())) << lines.join(u'\n').toStdString();
    EXPECT_EQ(stored(u"A01"_s, u"中文中文中"_s), twenty + u"|0|1"_s);

    table.TA003 = twenty + u'X';
    // The key exists, so this would be an update. The 21 characters are caught before it runs, and
    // both the old text and FLAG 1 stay.
    EXPECT_FALSE(table.insertThenUpdate(u"TA003"_s));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(u"TEST TA003:"_s + twenty + u"X 資料太長."_s)) << lines[0].toStdString();
    EXPECT_EQ(stored(u"A01"_s, u"中文中文中"_s), twenty + u"|0|1"_s);
}

TEST_F(TableObjects, ReadByKeyImportAndFieldAccess)
{
    dm->ADOConnection1.execute(u"INSERT INTO TEST (TA001,TA002,TA003,TA004,CREATOR,FLAG) "
                               u"VALUES ('B01','0007','讀回',2.25,'U9',4)"_s);
    // A key without a row answers false. The next call finds its row and fills the members from
    // it.
    EXPECT_FALSE(table.getDataByKey(QVariantList { u"B01"_s, u"0008"_s }));
    EXPECT_TRUE(table.getDataByKey(QVariantList { u"B01"_s, u"0007"_s }));
    EXPECT_EQ(table.TA003, u"讀回"_s);
    EXPECT_EQ(table.TA004, 2.25);

    TTestTable other;
    other.initMaster(nullptr, &dm->ADOConnection1, false, &lines, u"TEST"_s, u"TA001,TA002"_s,
        u"TA001,TA002,TA003,TA004"_s);
    // Reads the row on which getDataByKey left the key query, so it must follow the successful
    // call. Besides the declared columns it takes the audit fields CREATOR and FLAG.
    EXPECT_TRUE(other.importDataSet(table.adoKeyCheck));
    EXPECT_EQ(other.CREATOR, u"U9"_s);
    EXPECT_EQ(other.FLAG, 4);
    EXPECT_EQ(other.TA002, u"0007"_s);
    // Copies the imported members into datas, so that the values can be read by column name.
    other.class2Datas();
    EXPECT_EQ(other.getFieldFloat(u"TA004"_s), 2.25);
    EXPECT_EQ(other.datas2String(), u"TA001:B01\rTA002:0007\rTA003:讀回\rTA004:2.25"_s);
    // Reading an unknown field gives an empty text and a line in the log, while setting one
    // throws.
    EXPECT_EQ(other.getFieldString(u"NOPE"_s), QString());
    EXPECT_TRUE(lines.last().endsWith(u"TEST TBaseDataTable.getFieldString 找不到欄位:NOPE"_s));

    EXPECT_THROW(other.setProperty(&other, u"NOPE"_s, 1), plat::Error);
    try {
        other.setProperty(&other, u"NOPE"_s, 1);
    } catch (const plat::Error &e) {
        EXPECT_EQ(e.message(), u"field NOPE not found or not writable"_s);
    }
    EXPECT_EQ(other.toFloat(QString()), 0);
    // Text that is no number gives 0 and a line; empty text gives 0 too, but counts as normal
    // input.
    EXPECT_EQ(other.toFloat(u"abc"_s), 0);
    EXPECT_TRUE(lines.last().endsWith(u"TBaseDataTable.toFloat:abc 不是float"_s));
    EXPECT_EQ(other.toInteger(u"x"_s), 0);
}

TEST_F(TableObjects, StringifyWritesTheValueKinds)
{
    TBaseDataTable plain;
    // The last two fields aren't columns of TEST, which doesn't matter here: stringify needs only
    // the names and the values in datas.
    plain.initMaster(nullptr, &dm->ADOConnection1, false, &lines, u"TEST"_s, u"TA001"_s,
        u"TA001,TA002,TA003,TA004,TA005,TA006"_s);
    plain.CREATOR = u"U\"1"_s;
    plain.FLAG = 3;
    // One value of each kind, in field order. The invalid QVariant for TA005 is left out of the
    // text altogether, numbers and booleans go without quotes, and a date at midnight is written
    // without its time.
    plain.datas = { u"A"_s, true, 12, 1.5, QVariant(), QDateTime(QDate(2024, 1, 5), QTime(0, 0)) };
    EXPECT_EQ(plain.stringify(),
        u"{\"COMPANY\":\"\",\"CREATOR\":\"U\\\"1\",\"USR_GROUP\":\"\",\"CREATE_DATE\":\"\",\"MODIFIER\":\"\","
        u"\"MODI_DATE\":\"\",\"FLAG\":3,\"TA001\":\"A\",\"TA002\":true,\"TA003\":12,\"TA004\":1.5,"
        u"\"TA006\":\"2024/01/05\"}"_s);
}

TEST_F(TableObjects, LineNumbersAndDocumentFlags)
{
    TTestTable lines3;
    // The key order puts TA002 third, because get003 counts up the third key column within the
    // values of the first two.
    lines3.initMaster(nullptr, &dm->ADOConnection1, false, &lines, u"TEST"_s, u"TA001,TA003,TA002"_s,
        u"TA001,TA002,TA003,TA004"_s);
    // No row has C01 and X yet, so numbering starts at 1, padded with zeros to 4 digits.
    EXPECT_EQ(lines3.get003(u"C01"_s, u"X"_s, 4), u"0001"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO TEST (TA001,TA002,TA003) VALUES ('C01','0009','X'),('C01','0012','Y')"_s);
    // The highest number for C01 and X is 0009, so the next is 0010. The 0012 belongs to Y and
    // must not count.
    EXPECT_EQ(lines3.get003(u"C01"_s, u"X"_s, 4), u"0010"_s);

    qntest::runScript(dm->ADOConnection1, u"schema/company/ADMMQ.SQL"_s);
    // Without a row the answer is "N"; once a row with just its keys is there, it is "0".
    EXPECT_EQ(table.getADMMQCode(u"COPI06"_s, u"0001"_s), u"N"_s);
    dm->ADOConnection1.execute(u"INSERT INTO ADMMQ (MQ001,MQ002) VALUES ('COPI06','0001')"_s);
    EXPECT_EQ(table.getADMMQCode(u"COPI06"_s, u"0001"_s), u"0"_s);
}

TEST_F(TableObjects, SysUserFromARow)
{
    TSysUser user;
    Dataset row;
    // This row has the text fields and WA008 but none of the later WA columns, to show that init
    // copes with a data set that lacks them.
    for (const QString &name :
        { u"UserID"_s, u"UserName"_s, u"Password"_s, u"PS"_s, u"EMAIL"_s, u"CUSTOMER"_s, u"VENDOR"_s })
        row.addField(name, FieldType::String, 20);
    row.addField(u"WA008"_s, FieldType::DateTime);
    row.createDataSet();
    row.append();
    row.fieldByName(u"UserID"_s).setValue(u"U01"_s);
    row.fieldByName(u"EMAIL"_s).setValue(u"u@example.com"_s);
    row.fieldByName(u"WA008"_s).setValue(QDateTime(QDate(2024, 1, 2), QTime(3, 4)));
    row.post();
    user.init(&row);
    EXPECT_EQ(user.UserID, u"U01"_s);
    EXPECT_EQ(user.EMAIL, u"u@example.com"_s);
    EXPECT_EQ(user.WA008, QDateTime(QDate(2024, 1, 2), QTime(3, 4)));
    // The missing column is marked in WA016 itself, so that field holds either a stored value or
    // this notice.
    EXPECT_EQ(user.WA016, u"須轉檔"_s); // no WA009 column

    TADOQuery query(&dm->SysConnection);
    dm->SysConnection.execute(
        u"CREATE TABLE SYSUser (UserID char(10) NOT NULL, UserName char(10), Password char(36), "
        u"PS varchar(255), EMAIL varchar(200), CUSTOMER varchar(10), VENDOR varchar(10), "
        u"WA008 datetime, WA009 varchar(6), WA010 varchar(10), WA011 varchar(10), "
        u"WA012 varchar(8), WA013 varchar(10), WA014 varchar(8), WA015 varchar(8), "
        u"WA016 varchar(10))"_s);
    dm->SysConnection.execute(
        u"INSERT INTO SYSUser (UserID,UserName,WA009,WA016) VALUES ('U02','二號','A9','Z6')"_s);
    query.setSQL(u"SELECT * FROM SYSUser"_s);
    query.open();
    // The same object is filled again: the stored Z6 must replace the notice that the first init
    // left in WA016.
    user.init(&query);
    EXPECT_EQ(user.UserName, u"二號"_s);
    EXPECT_EQ(user.WA009, u"A9"_s);
    EXPECT_EQ(user.WA016, u"Z6"_s);
}
