// Template workbook reports: value tags, dataset bands, the saved output.
#include "platform/workbook/TemplateReport.h"
#include "platform/Errors.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/workbook/Workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using plat::CellType;
using plat::Workbook;
using plat::db::Dataset;
using plat::db::FieldType;

namespace {

// Each test gets a fresh folder and a dataset with fields but no records. The template is not
// written here: a test calls writeTemplate() or builds its own before it runs the report.
class TemplateReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with paths
        // in a folder that was not created.
        ASSERT_TRUE(dir.isValid());
        templateFile = dir.path() + u"/template.xlsx"_s;
        outputFile = dir.path() + u"/report.xlsx"_s;
        items.addField(u"CODE"_s, FieldType::String, 10);
        items.addField(u"QTY"_s, FieldType::Integer);
        items.addField(u"PRICE"_s, FieldType::Float);
        items.createDataSet();
    }

    // Quantity and price are variants so that a test can pass a null for either. The record is
    // complete only after post().
    void addItem(const QString &code, const QVariant &qty, const QVariant &price)
    {
        items.append();
        items.fieldByName(u"CODE"_s).setValue(code);
        items.fieldByName(u"QTY"_s).setValue(qty);
        items.fieldByName(u"PRICE"_s).setValue(price);
        items.post();
    }

    // Sheet "表頭": a title with values, a band of items between a header and a
    // footer; sheet "Notes": a value tag in text and a plain cell.
    void writeTemplate()
    {
        Workbook book;
        book.newFile(2);
        book.setSheetName(1, u"表頭"_s);
        book.setText(1, 1, u"<#TITLE>"_s);
        book.setText(1, 3, u"<#count>"_s);
        book.setText(2, 1, u"代號"_s);
        book.setText(2, 2, u"數量"_s);
        // The tags differ in case from the names given to the report (items, ITEMS and Items;
        // count and COUNT), so the checks pass only if names are matched without regard to case.
        book.setText(3, 1, u"<#items.CODE>"_s);
        book.setText(3, 2, u"<#ITEMS.qty>"_s);
        // Text around the tags makes the result a text even though PRICE is a number, and a tag
        // for a plain value stands in the same cell as a dataset tag.
        book.setText(3, 3, u"@ <#items.PRICE> / <#TITLE>"_s);
        book.setText(3, 4, u"固定"_s);
        book.setText(4, 1, u"合計"_s);
        book.setNumber(4, 2, 99);
        // setText writes to the active sheet, so the switch must come before the cells of this
        // sheet; otherwise they would overwrite the title of the first one.
        book.setActiveSheet(2);
        book.setSheetName(2, u"Notes"_s);
        book.setText(1, 1, u"Printed <#Date> by <#user>"_s);
        book.setText(2, 2, u"keep <b>"_s);
        book.saveXlsx(templateFile);
    }

    // Only the paths and values are set here. Datasets are left to the test, which adds them
    // before run().
    plat::TemplateReport report() const
    {
        plat::TemplateReport r;
        r.templateFile = templateFile;
        r.outputFile = outputFile;
        r.setValue(u"title"_s, u"月報"_s);
        r.setValue(u"COUNT"_s, 3);
        r.setValue(u"DATE"_s, u"2024/03/01"_s);
        // A null value becomes empty text: "Printed <#Date> by <#user>" ends after "by ".
        r.setValue(u"USER"_s, QVariant::fromValue(nullptr));
        return r;
    }

    QTemporaryDir dir;
    QString templateFile;
    QString outputFile;
    Dataset items;
};

TEST_F(TemplateReportTest, ValuesAndBandRowsLoadedBack)
{
    writeTemplate();
    addItem(u"A01"_s, 2, 1.5);
    addItem(u"B02"_s, 10, QVariant::fromValue(nullptr));
    addItem(u"C03"_s, QVariant::fromValue(nullptr), 0.25);
    // Moves off the last added record to the middle one, so that a run which walks the dataset
    // without restoring the position shows up in the check after it.
    items.setRecNo(2);
    plat::TemplateReport r = report();
    r.setDataset(u"Items"_s, &items);
    r.run();
    EXPECT_EQ(items.recNo(), 2); // the caller's position is kept

    Workbook out;
    out.loadXlsx(outputFile);
    ASSERT_EQ(out.sheetCount(), 2);
    EXPECT_EQ(out.sheetName(1), u"表頭"_s);
    EXPECT_EQ(out.sheetName(2), u"Notes"_s);

    // The whole-cell value keeps its type; the header row is untouched.
    EXPECT_EQ(out.cellValue(1, 1), QVariant(u"月報"_s));
    // The value was given as the integer 3; numbers are read back from a workbook as doubles.
    EXPECT_EQ(out.cellValue(1, 3), QVariant(3.0));
    EXPECT_EQ(out.cellValue(2, 1), QVariant(u"代號"_s));

    struct Expected {
        int row;
        QVariant code, qty, price, fixed;
    };
    // The template's row 3 becomes rows 3 to 5, one for each record in order. The null price of
    // B02 leaves nothing between the two spaces of "@  / ", while the constant in column 4 is
    // repeated in each row.
    const Expected rows[] = {
        { 3, u"A01"_s, 2.0, u"@ 1.5 / 月報"_s, u"固定"_s },
        { 4, u"B02"_s, 10.0, u"@  / 月報"_s, u"固定"_s },
        { 5, u"C03"_s, QVariant(), u"@ 0.25 / 月報"_s, u"固定"_s },
    };
    for (const Expected &e : rows) {
        EXPECT_EQ(out.cellValue(e.row, 1), e.code) << "band row " << e.row;
        EXPECT_EQ(out.cellValue(e.row, 2), e.qty) << "band row " << e.row;
        EXPECT_EQ(out.cellValue(e.row, 3), e.price) << "band row " << e.row;
        EXPECT_EQ(out.cellValue(e.row, 4), e.fixed) << "band row " << e.row;
    }
    EXPECT_EQ(out.cellType(5, 2), CellType::Empty); // a null number is an empty cell
    // The footer shifted down by the two extra records.
    EXPECT_EQ(out.cellValue(6, 1), QVariant(u"合計"_s));
    // The footer stood in row 4; three records in place of one template row put it at 4 + 3 - 1 =
    // 6, with its number still a number.
    EXPECT_EQ(out.cellValue(6, 2), QVariant(99.0));
    EXPECT_EQ(out.maxRow(), 6);

    out.setActiveSheet(2);
    EXPECT_EQ(out.cellValue(1, 1), QVariant(u"Printed 2024/03/01 by "_s));
    EXPECT_EQ(out.cellValue(2, 2), QVariant(u"keep <b>"_s));
    // The two files are the template and the report. Hidden files are counted too, so a leftover
    // whose name starts with a dot would be found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";
}

// With no records the band's row 3 goes away altogether instead of staying blank, so the footer
// moves up from row 4 to row 3 and becomes the last row.
TEST_F(TemplateReportTest, EmptyDatasetRemovesItsBandRow)
{
    writeTemplate();
    plat::TemplateReport r = report();
    r.setDataset(u"ITEMS"_s, &items);
    r.run();
    Workbook out;
    out.loadXlsx(outputFile);
    EXPECT_EQ(out.cellValue(3, 1), QVariant(u"合計"_s));
    EXPECT_EQ(out.cellValue(3, 2), QVariant(99.0));
    EXPECT_EQ(out.maxRow(), 3);
}

TEST_F(TemplateReportTest, FailuresRaiseAndLeaveThePreviousOutput)
{
    // An output from an earlier run, with a known cell. Each failing run below must leave it
    // readable and unchanged.
    Workbook previous;
    previous.newFile();
    previous.setText(1, 1, u"previous"_s);
    previous.saveXlsx(outputFile);
    addItem(u"A01"_s, 1, 1.0);
    Dataset other;
    other.addField(u"X"_s, FieldType::String, 4);
    other.createDataSet();

    // A template of one row holding the given cells.
    auto oneRow = [&](const QStringList &cells) {
        Workbook book;
        book.newFile();
        // The list counts from 0 and the workbook's columns from 1: cells[1] goes to column 2.
        for (qsizetype c = 0; c < cells.size(); ++c)
            book.setText(1, int(c) + 1, cells[c]);
        book.saveXlsx(templateFile);
    };
    // An empty cell list stands for a template file that does not exist.
    const struct {
        const char *what;
        QStringList cells;
    } cases[] = {
        { "unknown value", { u"<#NOPE>"_s } },
        { "unknown field", { u"<#ITEMS.NOPE>"_s } },
        { "two datasets in a row", { u"<#ITEMS.CODE>"_s, u"<#OTHER.X>"_s } },
        { "no template", {} },
    };
    for (const auto &c : cases) {
        // The file of the case before must go first, or the case without a template would find one
        // and fail for another reason.
        QFile::remove(templateFile);
        if (!c.cells.isEmpty())
            oneRow(c.cells);
        plat::TemplateReport r = report();
        r.setDataset(u"ITEMS"_s, &items);
        r.setDataset(u"OTHER"_s, &other);
        EXPECT_THROW(r.run(), plat::Error) << "run(" << c.what << ")";
        Workbook out;
        out.loadXlsx(outputFile);
        EXPECT_EQ(out.cellValue(1, 1), QVariant(u"previous"_s)) << "run(" << c.what << ")";
    }
}

} // namespace
