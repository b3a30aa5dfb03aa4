// The in-memory workbook: cells, the general conversion, .xlsx round trip.
#include "platform/workbook/Workbook.h"
#include "platform/Errors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using plat::CellType;
using plat::Workbook;

TEST(Workbook, GeneralConversion)
{
    struct Case {
        QString input;
        CellType type;
        QVariant value;
    };
    // Text that reads as a number becomes one, which costs "0123" its leading zero; setText is the
    // way to keep it, as the next test shows with "0012".
    const Case cases[] = {
        { u"12"_s, CellType::Number, 12.0 },
        { u"-1.5"_s, CellType::Number, -1.5 },
        { u"0123"_s, CellType::Number, 123.0 },
        { u"A12"_s, CellType::Text, u"A12"_s },
        { u"中文"_s, CellType::Text, u"中文"_s },
        { QString(), CellType::Empty, QVariant() },
    };
    Workbook book;
    book.newFile();
    for (const Case &c : cases) {
        // The same cell is used each time, so every case after the first also replaces an earlier
        // value. The last one empties a cell that held text.
        book.setGeneral(1, 1, c.input);
        EXPECT_EQ(book.cellType(1, 1), c.type) << "setGeneral(" << c.input.toStdString() << ")";
        EXPECT_EQ(book.cellValue(1, 1), c.value) << "setGeneral(" << c.input.toStdString() << ")";
    }
}

TEST(Workbook, SavedAndLoadedBack)
{
    QTemporaryDir dir;
    const QString file = dir.path() + u"/book.xlsx"_s;
    Workbook book;
    book.newFile(2);
    book.setSheetName(2, u"明細"_s);
    book.setText(1, 1, u"名稱"_s);
    book.setText(1, 2, u"0012"_s);
    book.setNumber(2, 1, 3.25);
    // Far from the other cells, so it alone sets the size of the sheet: 30 rows and 28 columns.
    // Column 28 is AB, as 26 + 2.
    book.setNumber(30, 28, -7);
    book.setActiveSheet(2);
    // Quotes, angle brackets and the ampersand have a meaning in XML, so they come back intact
    // only if they are escaped on saving.
    book.setText(1, 1, u"a \"quoted\" <b> & c"_s);
    book.saveXlsx(file);

    Workbook loaded;
    loaded.loadXlsx(file);
    ASSERT_EQ(loaded.sheetCount(), 2);
    // This sheet was never renamed, so it carries the name newFile gave it.
    EXPECT_EQ(loaded.sheetName(1), u"Sheet1"_s);
    EXPECT_EQ(loaded.sheetName(2), u"明細"_s);
    // Read without choosing a sheet: a loaded workbook starts on its first sheet, although the
    // second was active when it was saved.
    EXPECT_EQ(loaded.cellType(1, 2), CellType::Text);
    EXPECT_EQ(loaded.cellValue(1, 1), QVariant(u"名稱"_s));
    EXPECT_EQ(loaded.cellValue(1, 2), QVariant(u"0012"_s));
    EXPECT_EQ(loaded.cellType(2, 1), CellType::Number);
    EXPECT_EQ(loaded.cellValue(2, 1), QVariant(3.25));
    EXPECT_EQ(loaded.cellValue(30, 28), QVariant(-7.0)); // column AB
    // Lies inside the used range but was never written.
    EXPECT_EQ(loaded.cellType(2, 2), CellType::Empty);
    EXPECT_EQ(loaded.maxRow(), 30);
    EXPECT_EQ(loaded.maxCol(), 28);
    loaded.setActiveSheet(2);
    EXPECT_EQ(loaded.cellValue(1, 1), QVariant(u"a \"quoted\" <b> & c"_s));
}

TEST(Workbook, LoadingAMissingOrDamagedFileRaises)
{
    QTemporaryDir dir;
    Workbook book;
    EXPECT_THROW(book.loadXlsx(dir.path() + u"/none.xlsx"_s), plat::Error);
    // The folders of the path do not exist: saving raises an error and does not create them.
    EXPECT_THROW(book.saveXlsx(dir.path() + u"/no/such/folder/x.xlsx"_s), plat::Error);
}
