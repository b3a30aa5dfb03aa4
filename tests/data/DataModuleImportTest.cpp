// Table imports: by key in one transaction, by parameterised inserts and by
// literal insert statements.
#include "data/DataModuleFixture.h"

#include "core/Global.h"

using qntest::DataModuleFixture;
using namespace plat::db;

namespace {

class TableImport : public DataModuleFixture {
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        exec(u"CREATE TABLE DST (K1 varchar(10) NOT NULL,K2 varchar(10) NOT NULL,NAME varchar(10) NOT NULL,"
             u"QTY numeric(10,2),PRIMARY KEY (K1,K2))"_s);
        exec(u"CREATE TABLE SRC (K1 varchar(10),K2 varchar(10),NAME varchar(10),QTY numeric(10,2),EXTRA varchar(5))"_s);
        exec(u"INSERT INTO DST VALUES ('A','1','old',1)"_s);
    }

    void exec(const QString &sql) { dm->ADOConnection1.execute(sql); }

    std::unique_ptr<Query> open(const QString &sql)
    {
        auto query = std::make_unique<Query>(&dm->ADOConnection1);
        query->setSQL(sql);
        query->open();
        return query;
    }

    QStringList target()
    {
        QStringList result;
        for (const auto &row : dm->ADOConnection1.select(u"SELECT K1,K2,NAME,QTY FROM DST ORDER BY K1,K2"_s, {}).rows)
            result.append(row[0].toString() + u'|' + row[1].toString() + u'|' + row[2].toString() + u'|'
                + (row[3].isNull() ? u"null"_s : QString::number(row[3].toDouble())));
        return result;
    }
};

} // namespace

TEST_F(TableImport, ByKeyAddsAndUpdates)
{
    exec(u"INSERT INTO SRC VALUES ('A','1','new',NULL,'x'),('B','1','b',2,'y')"_s);
    auto source = open(u"SELECT * FROM SRC"_s);
    auto master = open(u"SELECT * FROM DST"_s);
    QStringList lines;
    EXPECT_TRUE(dm->DoImportTable(&dm->ADOConnection1, source.get(), master.get(), u"DST"_s, u"目的"_s, lines, true, false));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"DST 目的來源筆數:2  新增筆數:1 耗時:00:00:"_s)) << lines[0].toStdString();
    EXPECT_EQ(target(), (QStringList { u"A|1|new|null"_s, u"B|1|b|2"_s }));
}

TEST_F(TableImport, ByKeyOnlyAddKeepsExistingRows)
{
    exec(u"INSERT INTO SRC VALUES ('A','1','new',5,'x')"_s);
    auto source = open(u"SELECT * FROM SRC"_s);
    auto master = open(u"SELECT * FROM DST"_s);
    QStringList lines;
    EXPECT_TRUE(dm->DoImportTable(&dm->ADOConnection1, source.get(), master.get(), u"DST"_s, u"目的"_s, lines, true, true));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(u"  新增筆數:0 耗時:"_s)) << lines[0].toStdString();
    EXPECT_EQ(target(), QStringList { u"A|1|old|1"_s });
}

TEST_F(TableImport, ByKeyFailingRowRollsBackOrKeepsWhatWasPosted)
{
    // The second row has no NAME: the target refuses it.
    for (bool rollback : { true, false }) {
        exec(u"DELETE FROM SRC"_s);
        exec(u"DELETE FROM DST WHERE K1<>'A'"_s);
        exec(u"INSERT INTO SRC VALUES ('B','1','b',2,'x'),('C','1',NULL,3,'y')"_s);
        auto source = open(u"SELECT * FROM SRC ORDER BY K1"_s);
        auto master = open(u"SELECT * FROM DST"_s);
        QStringList lines;
        EXPECT_FALSE(dm->DoImportTable(
            &dm->ADOConnection1, source.get(), master.get(), u"DST"_s, u"目的"_s, lines, rollback, false));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(rollback ? u"DST 目的匯入失敗.(Rollback)"_s : u"DST 目的匯入失敗.部份匯入."_s))
            << lines[0].toStdString();
        EXPECT_EQ(dm->ADOConnection1.inTransaction(), false);
        EXPECT_EQ(target(), rollback ? QStringList { u"A|1|old|1"_s } : (QStringList { u"A|1|old|1"_s, u"B|1|b|2"_s }))
            << "DoImportTable(rollback " << rollback << ")";
    }
}

TEST_F(TableImport, ByKeyWithoutPrimaryKeyFails)
{
    auto source = open(u"SELECT * FROM SRC"_s);
    auto master = open(u"SELECT * FROM SRC"_s);
    QStringList lines;
    EXPECT_FALSE(dm->DoImportTable(&dm->ADOConnection1, source.get(), master.get(), u"SRC"_s, u"來源"_s, lines, true, false));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"SRC 來源匯入失敗.(Rollback)"_s)) << lines[0].toStdString();
}

TEST_F(TableImport, ByInsertsStopsOnDifferentFieldCountsAndCountsFailures)
{
    exec(u"INSERT INTO SRC VALUES ('B','1','b',2,'x')"_s);
    auto source = open(u"SELECT * FROM SRC"_s);
    auto master = open(u"SELECT * FROM DST"_s);
    QStringList lines;
    EXPECT_FALSE(dm->DoImportTableInsert(&dm->ADOConnection1, source.get(), master.get(), u"DST"_s, u"目的"_s, lines, true, false));
    EXPECT_EQ(lines, QStringList { u"XXX 來源與目的欄位數不一樣.停止匯入."_s });
    EXPECT_EQ(target(), QStringList { u"A|1|old|1"_s });

    exec(u"INSERT INTO SRC VALUES ('A','1','dup',2,'y')"_s);
    auto four = open(u"SELECT K1,K2,NAME,QTY FROM SRC ORDER BY K1"_s);
    lines.clear();
    EXPECT_TRUE(dm->DoImportTableInsert(&dm->ADOConnection1, four.get(), master.get(), u"DST"_s, u"目的"_s, lines, true, false));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], u"INSERT DST(K1,K2,NAME,QTY) VALUES(:K1,:K2,:NAME,:QTY)"_s);
    EXPECT_TRUE(lines[1].startsWith(u"    DST 耗時:"_s) && lines[1].endsWith(u"匯入成功:1匯入失敗:1"_s)) << lines[1].toStdString();
    EXPECT_EQ(target(), (QStringList { u"A|1|old|1"_s, u"B|1|b|2"_s }));
}

TEST_F(TableImport, LiteralInsertsQuoteValuesAndZeroNullNumbers)
{
    exec(u"INSERT INTO SRC VALUES ('B','1','it''s',NULL,'x')"_s);
    auto source = open(u"SELECT * FROM SRC"_s);
    auto master = open(u"SELECT * FROM DST"_s);
    Query insert(&dm->ADOConnection1);
    QStringList lines;
    EXPECT_TRUE(dm->DoADOImportGP(u"DST"_s, source.get(), master.get(), &insert, lines));
    EXPECT_EQ(target(), (QStringList { u"A|1|old|1"_s, u"B|1|it's|0"_s }));
    ASSERT_FALSE(messages->recorded().isEmpty());
    EXPECT_TRUE(texts().last().endsWith(u"匯入成功:1匯入失敗:0"_s)) << texts().last().toStdString();
    // A second run fails on the key: counted and its error kept.
    EXPECT_FALSE(dm->DoADOImportGP(u"DST"_s, source.get(), master.get(), &insert, lines));
    EXPECT_EQ(lines.size(), 1);
    EXPECT_TRUE(texts().last().endsWith(u"匯入成功:0匯入失敗:1"_s)) << texts().last().toStdString();
}
