// ImportService on its own: a stored query into a workbook through the hooks
// of the data module, inserts counted on a query of the service's own, and
// rows as JSON.
#include "data/ServiceFixture.h"

#include "data/ImportService.h"
#include "platform/workbook/Workbook.h"

using qntest::ServiceFixture;

namespace {

// Runs ImportService on a small table DST. The hooks supply the stored query and its captions and
// note in calls what was asked of them, and the question hook answers mrOk at once, so nothing
// waits for a user.
class ImportServiceTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // The primary key is what makes the second insert of A fail in the import test.
        exec(u"CREATE TABLE DST (K1 varchar(10) NOT NULL,NAME varchar(10),PRIMARY KEY (K1))"_s);
        exec(u"INSERT INTO DST VALUES ('A','aye'),('B','bee')"_s);
        service = std::make_unique<ImportService>(*context,
            ImportService::Hooks { [this](const QString &kind, const QString &id) {
                                      calls.append(u"stored "_s + kind + u' ' + id);
                                      // The statement has one parameter, K1, which query2Excel
                                      // fills from its list of values.
                                      return ImportService::StoredQuery {
                                          u"SELECT K1,NAME FROM DST WHERE K1>=:K1"_s, u"NAME,名稱"_s
                                      };
                                  },
                [this](TDataSet *rows, const QString &display) {
                    calls.append(u"labels "_s + display);
                    // Only NAME gets a caption; K1 keeps its field name, which then serves as its
                    // heading.
                    rows->fieldByName(u"NAME"_s).displayLabel = u"名稱"_s;
                },
                [this](const QString &text) { calls.append(u"show "_s + text); },
                [this](const QString &text, plat::DialogType, const QList<int> &) {
                    calls.append(u"ask "_s + text);
                    return int(plat::mrOk);
                } });
    }

    // Reads the saved file back instead of looking at the workbook in memory. Rows and columns
    // count from 1, and the first row holds the headings.
    static QStringList sheet(const QString &file)
    {
        plat::Workbook loaded;
        loaded.loadXlsx(file);
        QStringList rows;
        for (int row = 1; row <= loaded.maxRow(); ++row)
            rows.append(loaded.cellText(row, 1) + u'|' + loaded.cellText(row, 2));
        return rows;
    }

    QStringList calls;
    std::unique_ptr<ImportService> service;
};

} // namespace

TEST_F(ImportServiceTest, StoredQueryIntoTheGivenOrAnOwnWorkbook)
{
    for (const bool given : { true, false }) {
        calls.clear();
        const QString file = root.path() + (given ? u"/given.xlsx"_s : u"/own.xlsx"_s);
        plat::Workbook book;
        // With B for K1 the condition K1>='B' leaves out A, so one data row remains. Without a
        // workbook of the caller the service has to use one of its own.
        EXPECT_TRUE(service->query2Excel(
            u"DST"_s, u"X1"_s, QVariantList { u"B"_s }, file, false, given ? &book : nullptr));
        EXPECT_EQ(calls, (QStringList { u"stored DST X1"_s, u"labels NAME,名稱"_s })) << given;
        // Both ways must give the same sheet.
        EXPECT_EQ(sheet(file), (QStringList { u"K1|名稱"_s, u"B|bee"_s })) << given;
    }
}

TEST_F(ImportServiceTest, InsertsCountedWithTheirFailures)
{
    exec(u"CREATE TABLE SRC (K1 varchar(10),NAME varchar(10))"_s);
    // A is already in DST and must fail; C is new and must go in.
    exec(u"INSERT INTO SRC VALUES ('A','dup'),('C','sea')"_s);
    plat::db::Query source(company.get());
    source.setSQL(u"SELECT * FROM SRC ORDER BY K1"_s);
    source.open();
    // The opened target query is passed along with the source and the table name.
    plat::db::Query master(company.get());
    master.setSQL(u"SELECT * FROM DST"_s);
    master.open();
    QStringList lines;
    // True although one of the two rows failed: the failure is found in the counts and the
    // message, not in the answer.
    EXPECT_TRUE(service->DoImportTableInsert(&source, &master, u"DST"_s, lines));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], u"INSERT DST(K1,NAME) VALUES(:K1,:NAME)"_s);
    // Only the end of the line is compared, with one success and one failure.
    EXPECT_TRUE(lines[1].endsWith(u"匯入成功:1匯入失敗:1"_s)) << lines[1].toStdString();
    // A still has aye, so the duplicate did not overwrite the row, and it did not stop C after it.
    EXPECT_EQ(column(u"SELECT NAME FROM DST ORDER BY K1"_s), (QStringList { u"aye"_s, u"bee"_s, u"sea"_s }));
    // The duplicate's error was shown.
    ASSERT_FALSE(messages->recorded().isEmpty());
    EXPECT_TRUE(messages->recorded().last().request.text.contains(u"DST"_s));
}

TEST_F(ImportServiceTest, RowsAsJsonOrNoneWhenTheStatementFails)
{
    QString content;
    EXPECT_TRUE(service->Query2JSON(u"SELECT K1 FROM DST WHERE K1='A'"_s, content));
    EXPECT_EQ(content, u"[{\"K1\":\"A\"}]"_s);
    EXPECT_TRUE(messages->recorded().isEmpty());

    // The answer is true here as well. The content of the call before is replaced by an empty
    // array, so a caller can tell the failure only by the message.
    EXPECT_TRUE(service->Query2JSON(u"SELECT K1 FROM NOSUCH"_s, content));
    EXPECT_EQ(content, u"[]"_s);
    // The first statement left no message, so this one belongs to the failing query.
    ASSERT_EQ(messages->recorded().size(), 1);
    EXPECT_TRUE(messages->recorded()[0].request.text.contains(u"NOSUCH"_s));
}
