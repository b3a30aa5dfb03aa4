// Table imports: by key in one transaction, by parameterised inserts and by
// literal insert statements.
#include "data/DataModuleFixture.h"

#include "core/Global.h"
#include "platform/Errors.h"
#include "platform/workbook/Workbook.h"

using qntest::DataModuleFixture;
using namespace plat::db;

namespace {

// Copies rows between two small tables through the import methods of dm, and moves query results
// to and from workbooks, CSV files and JSON. SetUp creates SRC and DST with one row in DST; a test
// adds source rows, opens both sides as queries and passes them to an import, then compares the
// whole of DST as text. The import methods differ in how they treat existing keys, failing rows
// and empty numbers, and the tests pin these differences. WorkbookExchange builds on the same
// fixture, so its tests can use these tables as well.
class TableImport : public DataModuleFixture {
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // Stricter than SRC on purpose: the two-part key and the NOT NULL columns let a test
        // provoke a refused row. SRC also has a column EXTRA that is missing here, which some
        // imports ignore and one rejects.
        exec(u"CREATE TABLE DST (K1 varchar(10) NOT NULL,K2 varchar(10) NOT NULL,NAME varchar(10) NOT NULL,"
             u"QTY numeric(10,2),PRIMARY KEY (K1,K2))"_s);
        exec(
            u"CREATE TABLE SRC (K1 varchar(10),K2 varchar(10),NAME varchar(10),QTY numeric(10,2),EXTRA varchar(5))"_s);
        // The row that later source rows with the key A,1 collide with.
        exec(u"INSERT INTO DST VALUES ('A','1','old',1)"_s);
    }

    void exec(const QString &sql) { dm->ADOConnection1.execute(sql); }

    // The caller owns the query and hands the import a plain pointer, so it has to stay alive
    // until the import is done. The statement runs here, so source rows must be inserted first.
    std::unique_ptr<Query> open(const QString &sql)
    {
        auto query = std::make_unique<Query>(&dm->ADOConnection1);
        query->setSQL(sql);
        query->open();
        return query;
    }

    // Reads the table with a new select instead of through the dataset used by the import, so it
    // shows what the database holds. The seeded row gives "A|1|old|1"; an empty QTY is written as
    // "null".
    QStringList target()
    {
        QStringList result;
        for (const auto &row :
            dm->ADOConnection1.select(u"SELECT K1,K2,NAME,QTY FROM DST ORDER BY K1,K2"_s, {}).rows)
            result.append(row[0].toString() + u'|' + row[1].toString() + u'|' + row[2].toString() + u'|'
                + (row[3].isNull() ? u"null"_s : QString::number(row[3].toDouble())));
        return result;
    }
};

} // namespace

TEST_F(TableImport, ByKeyAddsAndUpdates)
{
    // A,1 exists in DST and is updated, its empty QTY replacing the 1. B,1 is new. Hence two
    // source rows but one counted as added.
    exec(u"INSERT INTO SRC VALUES ('A','1','new',NULL,'x'),('B','1','b',2,'y')"_s);
    auto source = open(u"SELECT * FROM SRC"_s);
    auto master = open(u"SELECT * FROM DST"_s);
    // An order unlike the key, to show that the import puts the caller's order back after using
    // its own.
    master->setIndexFieldNames(u"NAME:D"_s);
    QStringList lines;
    // The last two arguments are roll back on failure and only add.
    EXPECT_TRUE(dm->DoImportTable(
        &dm->ADOConnection1, source.get(), master.get(), u"DST"_s, u"目的"_s, lines, true, false));
    ASSERT_EQ(lines.size(), 1);
    // The time is matched up to the minutes, so any run of less than a minute passes.
    EXPECT_TRUE(lines[0].startsWith(u"DST 目的來源筆數:2  新增筆數:1 耗時:00:00:"_s))
        << lines[0].toStdString();
    EXPECT_EQ(target(), (QStringList { u"A|1|new|null"_s, u"B|1|b|2"_s }));
    // The rows were found by an index on the key; the one shown is back.
    EXPECT_EQ(master->indexFieldNames(), u"NAME:D"_s);
    // In descending order of NAME, "new" comes before "b", so the first row shows that the
    // restored order is really in force.
    master->first();
    EXPECT_EQ(master->fieldByName(u"NAME"_s).asString(), u"new"_s);
}

TEST_F(TableImport, ByKeyOnlyAddKeepsExistingRows)
{
    exec(u"INSERT INTO SRC VALUES ('A','1','new',5,'x')"_s);
    auto source = open(u"SELECT * FROM SRC"_s);
    auto master = open(u"SELECT * FROM DST"_s);
    QStringList lines;
    // With only add set, the matching row is neither changed nor treated as an error: the call
    // succeeds with 0 rows added.
    EXPECT_TRUE(dm->DoImportTable(
        &dm->ADOConnection1, source.get(), master.get(), u"DST"_s, u"目的"_s, lines, true, true));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(u"  新增筆數:0 耗時:"_s)) << lines[0].toStdString();
    EXPECT_EQ(target(), QStringList { u"A|1|old|1"_s });
}

TEST_F(TableImport, ByKeyFailingRowRollsBackOrKeepsWhatWasPosted)
{
    // The second row has no NAME: the target refuses it.
    for (bool rollback : { true, false }) {
        // Both passes start from the same state, with A as the only row in DST.
        exec(u"DELETE FROM SRC"_s);
        exec(u"DELETE FROM DST WHERE K1<>'A'"_s);
        exec(u"INSERT INTO SRC VALUES ('B','1','b',2,'x'),('C','1',NULL,3,'y')"_s);
        // The order matters: B has to be posted before C fails, otherwise there would be nothing
        // to roll back or to keep.
        auto source = open(u"SELECT * FROM SRC ORDER BY K1"_s);
        auto master = open(u"SELECT * FROM DST"_s);
        master->setIndexFieldNames(u"QTY"_s);
        QStringList lines;
        EXPECT_FALSE(dm->DoImportTable(
            &dm->ADOConnection1, source.get(), master.get(), u"DST"_s, u"目的"_s, lines, rollback, false));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines[0].startsWith(
            rollback ? u"DST 目的匯入失敗.(Rollback)"_s : u"DST 目的匯入失敗.部份匯入."_s))
            << lines[0].toStdString();
        // Neither way of failing may leave a transaction open on the shared connection.
        EXPECT_EQ(dm->ADOConnection1.inTransaction(), false);
        EXPECT_EQ(master->indexFieldNames(), u"QTY"_s);
        // The refused row must not stay pending: the dataset is back in browse state, with its old
        // order restored as well.
        EXPECT_EQ(master->state(), DataSetState::Browse);
        // With rollback B disappears together with the failed C. Without it B stays, and the
        // message speaks of a partial import.
        EXPECT_EQ(target(),
            rollback ? QStringList { u"A|1|old|1"_s } : (QStringList { u"A|1|old|1"_s, u"B|1|b|2"_s }))
            << "DoImportTable(rollback " << rollback << ")";
    }
}

TEST_F(TableImport, ByKeyWithoutPrimaryKeyFails)
{
    // SRC has no primary key, so there is nothing to match rows by. It is also empty here, which
    // rules out a bad row as the cause of the failure.
    auto source = open(u"SELECT * FROM SRC"_s);
    auto master = open(u"SELECT * FROM SRC"_s);
    QStringList lines;
    EXPECT_FALSE(dm->DoImportTable(
        &dm->ADOConnection1, source.get(), master.get(), u"SRC"_s, u"來源"_s, lines, true, false));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"SRC 來源匯入失敗.(Rollback)"_s)) << lines[0].toStdString();
}

TEST_F(TableImport, ByInsertsStopsOnDifferentFieldCountsAndCountsFailures)
{
    exec(u"INSERT INTO SRC VALUES ('B','1','b',2,'x')"_s);
    auto source = open(u"SELECT * FROM SRC"_s);
    auto master = open(u"SELECT * FROM DST"_s);
    QStringList lines;
    // SRC has five fields and DST four. The counts are compared before anything is inserted, so
    // DST is unchanged.
    EXPECT_FALSE(dm->DoImportTableInsert(
        &dm->ADOConnection1, source.get(), master.get(), u"DST"_s, u"目的"_s, lines, true, false));
    EXPECT_EQ(lines, QStringList { u"XXX 來源與目的欄位數不一樣.停止匯入."_s });
    EXPECT_EQ(target(), QStringList { u"A|1|old|1"_s });

    exec(u"INSERT INTO SRC VALUES ('A','1','dup',2,'y')"_s);
    // Naming four columns makes the counts equal, so this run gets as far as the rows: A,1 hits
    // the existing key and B,1 goes in.
    auto four = open(u"SELECT K1,K2,NAME,QTY FROM SRC ORDER BY K1"_s);
    lines.clear();
    // A refused row is counted and doesn't undo the others: the call returns true with one success
    // and one failure, and B stays in DST.
    EXPECT_TRUE(dm->DoImportTableInsert(
        &dm->ADOConnection1, four.get(), master.get(), u"DST"_s, u"目的"_s, lines, true, false));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], u"INSERT DST(K1,K2,NAME,QTY) VALUES(:K1,:K2,:NAME,:QTY)"_s);
    EXPECT_TRUE(lines[1].startsWith(u"    DST 耗時:"_s) && lines[1].endsWith(u"匯入成功:1匯入失敗:1"_s))
        << lines[1].toStdString();
    EXPECT_EQ(target(), (QStringList { u"A|1|old|1"_s, u"B|1|b|2"_s }));
}

TEST_F(TableImport, LiteralInsertsQuoteValuesAndZeroNullNumbers)
{
    // The stored text is it's, so its quote has to be doubled again when the value is written into
    // a literal statement.
    exec(u"INSERT INTO SRC VALUES ('B','1','it''s',NULL,'x')"_s);
    auto source = open(u"SELECT * FROM SRC"_s);
    auto master = open(u"SELECT * FROM DST"_s);
    Query insert(&dm->ADOConnection1);
    QStringList lines;
    // The fifth source field is no obstacle here, unlike in DoImportTableInsert. An empty QTY
    // arrives as 0, where the import by key stores NULL.
    EXPECT_TRUE(dm->DoADOImportGP(u"DST"_s, source.get(), master.get(), &insert, lines));
    EXPECT_EQ(target(), (QStringList { u"A|1|old|1"_s, u"B|1|it's|0"_s }));
    // The summary is shown as a message instead of being added to lines. The check guards the
    // last() that follows.
    ASSERT_FALSE(messages->recorded().isEmpty());
    EXPECT_TRUE(texts().last().endsWith(u"匯入成功:1匯入失敗:0"_s)) << texts().last().toStdString();
    // A second run fails on the key: counted and its error kept.
    EXPECT_FALSE(dm->DoADOImportGP(u"DST"_s, source.get(), master.get(), &insert, lines));
    EXPECT_EQ(lines.size(), 1);
    EXPECT_TRUE(texts().last().endsWith(u"匯入成功:0匯入失敗:1"_s)) << texts().last().toStdString();
}

namespace {

class WorkbookExchange : public TableImport {
protected:
    // Uses the same file name each time, so a second call replaces the earlier content. The file
    // is closed on return, before the workbook opens it.
    QString write(const QByteArray &bytes)
    {
        const QString name = root.path() + u"/in.csv"_s;
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return name;
    }
};

} // namespace

TEST_F(WorkbookExchange, DatasetExportLoadedBack)
{
    // '0012' tests that a code keeps its leading zeros, and the empty N and AMT test how missing
    // numbers are written.
    exec(u"CREATE TABLE EXP (CODE varchar(10),N int,AMT numeric(10,2),HIDE varchar(5))"_s);
    exec(u"INSERT INTO EXP VALUES ('0012',NULL,1.5,'h'),('B',3,NULL,'h')"_s);
    auto query = open(u"SELECT * FROM EXP ORDER BY CODE"_s);
    // The label becomes the column heading; N has none and is headed by its field name. The
    // invisible HIDE gets no column, which leaves three of the four fields.
    query->fieldByName(u"CODE"_s).displayLabel = u"代號"_s;
    query->fieldByName(u"HIDE"_s).visible = false;
    const QString file = root.path() + u"/out.xlsx"_s;
    QFile(file).open(QIODevice::WriteOnly); // an old file is replaced
    plat::Workbook book;
    dm->DoDataSet2Flex(query.get(), &book, file, false);

    plat::Workbook loaded;
    loaded.loadXlsx(file);
    EXPECT_EQ(loaded.sheetCount(), 1);
    EXPECT_EQ(loaded.maxCol(), 3);
    // The heading plus two data rows.
    EXPECT_EQ(loaded.maxRow(), 3);
    EXPECT_EQ(loaded.cellValue(1, 1), QVariant(u"代號"_s));
    EXPECT_EQ(loaded.cellValue(1, 2), QVariant(u"N"_s));
    EXPECT_EQ(loaded.cellValue(2, 1), QVariant(u"0012"_s));
    EXPECT_EQ(loaded.cellValue(2, 2), QVariant(0.0)); // an empty integer
    EXPECT_EQ(loaded.cellValue(3, 2), QVariant(3.0));
    // The driver decides which type numeric(10,2) arrives as. A BCD field is exported as a text
    // cell, others as a number, and both show 1.5.
    const bool decimalAsText = query->fieldByName(u"AMT"_s).dataType() == FieldType::BCD;
    EXPECT_EQ(loaded.cellType(2, 3), decimalAsText ? plat::CellType::Text : plat::CellType::Number);
    EXPECT_EQ(loaded.cellText(2, 3), u"1.5"_s);
    EXPECT_EQ(query->controlsDisabled(), false);
}

TEST_F(WorkbookExchange, DatasetExportSaysWhichCellsStayedEmpty)
{
    exec(u"CREATE TABLE EXP (CODE varchar(10),N int)"_s);
    exec(u"INSERT INTO EXP VALUES ('A',1),('B',2),('C',2)"_s);
    auto query = open(u"SELECT * FROM EXP ORDER BY CODE"_s);
    // Fails for the rows B and C, which both hold 2, while A gets its text as usual.
    query->fieldByName(u"N"_s).onGetText = [](Field &field, QString &text, bool) {
        if (field.asInteger() == 2)
            throw plat::Error(u"no text for 2"_s);
        text = field.asString();
    };
    const QString file = root.path() + u"/cells.xlsx"_s;
    plat::Workbook book;
    EXPECT_TRUE(dm->DoDataSet2Flex(query.get(), &book, file, false));
    // Counts both failed cells but names just the first. With the heading in row 1 and A in row 2,
    // B's N is R3C2.
    EXPECT_EQ(texts(), QStringList { u"XXX 2 cell(s) left empty: R3C2 no text for 2"_s });

    plat::Workbook loaded;
    loaded.loadXlsx(file);
    EXPECT_EQ(loaded.cellValue(2, 2), QVariant(1.0));
    EXPECT_EQ(loaded.cellType(3, 2), plat::CellType::Empty);
    // C's code is written although B's N failed before it, so the export goes on after a failing
    // cell.
    EXPECT_EQ(loaded.cellValue(4, 1), QVariant(u"C"_s));
}

TEST_F(WorkbookExchange, CsvFieldsByColumnType)
{
    // The quoted field holds a comma and doubled quotes and reads as a,"b". The first line ends in
    // CR LF and the second in LF alone, and the second also has fewer fields.
    const QString file = write("\"a,\"\"b\"\"\",0123,0123,x,12\r\n"
                               "\xE4\xB8\xAD,,7\n");
    plat::Workbook book;
    QString message;
    // Types apply by position: text, general, general, skip. The fifth column has none and goes by
    // its content.
    ASSERT_TRUE(dm->Flexcel_OpenCSV(
        &book, file, u',', { xct_text, xct_general, xct_general, xct_skip }, u"UTF8"_s, message));
    EXPECT_EQ(book.sheetCount(), 3);
    EXPECT_EQ(book.cellValue(1, 1), QVariant(u"a,\"b\""_s));
    // The general type turns 0123 into the number 123 and drops the zero.
    EXPECT_EQ(book.cellValue(1, 2), QVariant(123.0));
    EXPECT_EQ(book.cellValue(1, 3), QVariant(123.0));
    // A skipped column stays as an empty one, so the 12 after it is still in column 5.
    EXPECT_EQ(book.cellType(1, 4), plat::CellType::Empty);
    EXPECT_EQ(book.cellValue(1, 5), QVariant(12.0));
    EXPECT_EQ(book.cellValue(2, 1), QVariant(u"中"_s));
    EXPECT_EQ(book.cellType(2, 2), plat::CellType::Empty);
    EXPECT_EQ(book.cellValue(2, 3), QVariant(7.0));

    // Beyond the given types a leading zero keeps the text.
    ASSERT_TRUE(dm->Flexcel_OpenCSV(&book, write("0123,0123\n"), u',', { xct_general }, u"UTF8"_s, message));
    EXPECT_EQ(book.cellValue(1, 1), QVariant(123.0));
    EXPECT_EQ(book.cellValue(1, 2), QVariant(u"0123"_s));

    // The system code page.
    ASSERT_TRUE(dm->Flexcel_OpenCSV(&book, write("\xA4\xA4;1"), u';', {}, u"ANSI"_s, message));
    EXPECT_EQ(book.cellValue(1, 1), QVariant(u"中"_s));
    EXPECT_EQ(book.cellValue(1, 2), QVariant(1.0));
}

TEST_F(WorkbookExchange, CsvEmptyOrUnreadable)
{
    plat::Workbook book;
    QString message;
    // An empty file is reported with a message on screen, whereas the missing file below is
    // reported through the message argument.
    EXPECT_FALSE(dm->Flexcel_OpenCSV(&book, write(""), u',', {}, u"UTF8"_s, message));
    EXPECT_EQ(texts(), QStringList { u"檔案大小為0或編碼錯誤(UTF8/ANSI)!"_s });
    EXPECT_FALSE(dm->Flexcel_OpenCSV(&book, root.path() + u"/none.csv"_s, u',', {}, u"UTF8"_s, message));
    EXPECT_TRUE(message.startsWith(u"CSV載入錯誤:"_s)) << message.toStdString();
}

TEST_F(TableImport, RowsAsJson)
{
    QString content;
    EXPECT_TRUE(dm->Query2JSON(u"SELECT K1,NAME FROM DST"_s, content));
    EXPECT_EQ(content, u"[{\"K1\":\"A\",\"NAME\":\"old\"}]"_s);
    // No rows is still a success and gives an empty array, which replaces the earlier content.
    EXPECT_TRUE(dm->Query2JSON(u"SELECT K1 FROM DST WHERE 1=0"_s, content));
    EXPECT_EQ(content, u"[]"_s);
}

TEST_F(WorkbookExchange, StoredQueryToWorkbook)
{
    // Display holds one line per column, field name then heading, so K1 is shown as 代號 and NAME as
    // 名稱.
    dm->SysConnection.execute(
        u"INSERT INTO OpenWin (MainTable,ITEM,TYPE,SQLSelect,Display) VALUES "
        u"('DST','X1','','SELECT K1,NAME FROM DST WHERE K1=:K1','K1,代號\r\nNAME,名稱')"_s);
    exec(u"INSERT INTO DST VALUES ('B','1','bee',2)"_s);
    const QString file = root.path() + u"/query.xlsx"_s;
    // The list fills the parameters of the stored statement, here :K1 with B. Of the two rows in
    // DST one matches, which gives two rows in the sheet with the heading.
    dm->query2Excel(u"DST"_s, u"X1"_s, QVariantList { u"B"_s }, file, false);
    // The statement is kept as stored, with its parameter name and not the value.
    EXPECT_EQ(dm->SQLSelect, u"SELECT K1,NAME FROM DST WHERE K1=:K1"_s);
    plat::Workbook loaded;
    loaded.loadXlsx(file);
    EXPECT_EQ(loaded.maxRow(), 2);
    EXPECT_EQ(loaded.cellText(1, 1) + u'|' + loaded.cellText(1, 2), u"代號|名稱"_s);
    EXPECT_EQ(loaded.cellText(2, 1) + u'|' + loaded.cellText(2, 2), u"B|bee"_s);
}
