// In-memory workbook and its .xlsx writer (libxlsxwriter).
#include "platform/workbook/Workbook.h"

#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/OnDemandLibrary.h"

#include <QFile>
#include <QScopeGuard>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace plat {

// Holds a workbook as sheets of sparse cells, keyed by row and column, and writes it as .xlsx. The
// cell methods reach their sheet through active(), which relies on the active index being kept in
// range by the methods that set it. A cell is a double or a text, and every type test rests on
// that. Saving walks all sheets through libxlsxwriter functions loaded on first use, builds a
// temporary file and puts it in place only when it is complete.
void Workbook::newFile(int sheetCount)
{
    m_sheets.clear();
    // A count below 1 still gives one sheet.
    for (int i = 1; i <= qMax(1, sheetCount); ++i)
        m_sheets.append(Sheet { u"Sheet"_s + QString::number(i), {} });
    m_active = 1;
}

QString Workbook::sheetName(int sheet) const
{
    // Out of range gives an empty name, where setSheetName raises.
    return m_sheets.value(sheet - 1).name;
}

void Workbook::setSheetName(int sheet, const QString &name)
{
    if (sheet < 1 || sheet > sheetCount())
        throw Error(u"Sheet index out of range"_s);
    m_sheets[sheet - 1].name = name;
}

void Workbook::setActiveSheet(int sheet)
{
    // active() indexes the list without a check of its own, so a wrong number must be stopped
    // here. While there are no sheets, every number is refused.
    if (sheet < 1 || sheet > sheetCount())
        throw Error(u"Sheet index out of range"_s);
    m_active = sheet;
}

Workbook::Sheet &Workbook::active()
{
    // Lets the first write to a new Workbook work without newFile: it gets one sheet, "Sheet1".
    if (m_sheets.isEmpty())
        newFile(1);
    return m_sheets[m_active - 1];
}

const Workbook::Sheet &Workbook::active() const
{
    // Reading must not create a sheet, so a workbook without one answers from this shared empty
    // sheet; it is static because a reference to it is returned.
    static const Sheet empty;
    return m_sheets.isEmpty() ? empty : m_sheets[m_active - 1];
}

void Workbook::setNumber(int row, int col, double value)
{
    active().cells[{ row, col }] = value;
}

void Workbook::setText(int row, int col, const QString &text)
{
    active().cells[{ row, col }] = text;
}

void Workbook::setGeneral(int row, int col, const QString &text)
{
    double value = 0;
    // The trimmed copy is only tried as a number; text is stored as typed. Spaces alone are
    // therefore kept as text, while an empty string clears the cell.
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && tryStrToFloat(trimmed, value))
        setNumber(row, col, value);
    else if (text.isEmpty())
        clearCell(row, col);
    else
        setText(row, col, text);
}

void Workbook::clearCell(int row, int col)
{
    active().cells.remove({ row, col });
}

CellType Workbook::cellType(int row, int col) const
{
    // A missing key gives an invalid value, which stands for an empty cell.
    const QVariant value = active().cells.value({ row, col });
    if (!value.isValid())
        return CellType::Empty;
    return value.typeId() == QMetaType::Double ? CellType::Number : CellType::Text;
}

QVariant Workbook::cellValue(int row, int col) const
{
    return active().cells.value({ row, col });
}

QString Workbook::cellText(int row, int col) const
{
    const QVariant value = cellValue(row, col);
    return value.typeId() == QMetaType::Double ? floatToStr(value.toDouble()) : value.toString();
}

// Gives 0 for a sheet without cells. It goes through all the cells, so a loop should fetch it once
// beforehand.
int Workbook::maxRow() const
{
    int result = 0;
    for (auto it = active().cells.keyBegin(); it != active().cells.keyEnd(); ++it)
        result = qMax(result, it->first);
    return result;
}

// The keys are sorted by row first, so the highest column can be in any of them and all are looked
// at.
int Workbook::maxCol() const
{
    int result = 0;
    for (auto it = active().cells.keyBegin(); it != active().cells.keyEnd(); ++it)
        result = qMax(result, it->second);
    return result;
}

namespace {

// libxlsxwriter, loaded with the first workbook saved.
struct XlsxWriter {
    // The types come from the library's header through decltype, which is not evaluated and so
    // needs no linking to the library.
    decltype(&workbook_new) newBook = nullptr;
    decltype(&workbook_add_worksheet) addSheet = nullptr;
    decltype(&worksheet_write_number) writeNumber = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&workbook_close) close = nullptr;
    decltype(&lxw_strerror) errorText = nullptr;
    // saveXlsx takes a text here as the sign that the functions cannot be called.
    QString error;
};

const XlsxWriter &xlsxWriter()
{
    // Set up once and kept, a failure included: a later save reports the same error without
    // another try.
    static const XlsxWriter functions
        = openFunctions<XlsxWriter>(QN_XLSXWRITER_SONAME, [](OnDemandLibrary &library, XlsxWriter &f) {
              // The chain stops at the first function that cannot be bound.
              return library.bind(f.newBook, "workbook_new")
                  && library.bind(f.addSheet, "workbook_add_worksheet")
                  && library.bind(f.writeNumber, "worksheet_write_number")
                  && library.bind(f.writeString, "worksheet_write_string")
                  && library.bind(f.close, "workbook_close") && library.bind(f.errorText, "lxw_strerror");
          });
    return functions;
}

} // namespace

void Workbook::saveXlsx(const QString &fileName) const
{
    const XlsxWriter &xlsx = xlsxWriter();
    if (!xlsx.error.isEmpty())
        throw Error(u"Cannot save workbook "_s + fileName + u": "_s + xlsx.error);
    // Written under a temporary name and placed when complete: an earlier
    // workbook of that name stays until then.
    const QString temporary = temporaryNameBeside(fileName);
    // Runs on every way out, so an exception further down also drops the half-made file.
    const auto removeTemporary = qScopeGuard([&] { QFile::remove(temporary); });
    const QByteArray path = QFile::encodeName(temporary);
    lxw_workbook *book = xlsx.newBook(path.constData());
    if (!book)
        throw Error(u"Cannot create workbook "_s + fileName);
    // A workbook without sheets is saved with one empty "Sheet1"; the member stays as it is, since
    // saving is const.
    const QList<Sheet> sheets = m_sheets.isEmpty() ? QList<Sheet> { Sheet { u"Sheet1"_s, {} } } : m_sheets;
    for (const Sheet &sheet : sheets) {
        const QByteArray name = sheet.name.toUtf8();
        lxw_worksheet *page = xlsx.addSheet(book, name.constData());
        if (!page) {
            // workbook_close is also what frees the book, so it is called on this path too; the
            // guard removes whatever it writes.
            xlsx.close(book);
            throw Error(u"Invalid sheet name "_s + sheet.name);
        }
        for (auto it = sheet.cells.cbegin(); it != sheet.cells.cend(); ++it) {
            // Cells count from 1 here and from 0 in the library: row 1, column 1 becomes 0, 0.
            const lxw_row_t row = lxw_row_t(it.key().first - 1);
            const lxw_col_t col = lxw_col_t(it.key().second - 1);
            if (it.value().typeId() == QMetaType::Double) {
                xlsx.writeNumber(page, row, col, it.value().toDouble(), nullptr);
            } else {
                const QByteArray text = it.value().toString().toUtf8();
                xlsx.writeString(page, row, col, text.constData(), nullptr);
            }
        }
    }
    // The library writes the file only now and frees the book, so write errors show up here and
    // book must not be used afterwards.
    const lxw_error error = xlsx.close(book);
    if (error != LXW_NO_ERROR)
        throw Error(
            u"Cannot save workbook "_s + fileName + u": "_s + QString::fromUtf8(xlsx.errorText(error)));
    QString reason;
    // The data is synced before the file takes its final name; if the sync fails, the placing is
    // not tried and an earlier workbook stays.
    if (!syncFileDurably(temporary, reason) || !placeFileDurably(temporary, fileName, reason))
        throw Error(u"Cannot save workbook "_s + fileName + u": "_s + reason);
}

} // namespace plat
