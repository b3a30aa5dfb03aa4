// A workbook report run from a template workbook: tags replaced, band rows expanded.

#include "platform/workbook/TemplateReport.h"

#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Variants.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/workbook/Workbook.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace plat {

namespace {

// Fills a template workbook in memory and saves it under another name. TemplateReport::run makes
// each sheet active in turn and hands the book to SheetFiller, which lifts the sheet's cells out,
// empties the sheet and writes the rows back from the top, a band row once per record. A row is
// first scanned for dataset tags, which decides whether it is a band; then its cells are filled
// from the set values or the record's fields. Names are upper-cased both when stored and when
// looked up. An unknown tag raises before the save, so no output is written then.
const QRegularExpression &tagPattern()
{
    static const QRegularExpression pattern(u"<#([^<>]+)>"_s);
    return pattern;
}

// A cell's content: a double, a text, or invalid (empty).
QVariant cellOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    // Numbers become doubles here because the later steps tell a number from a text by that type
    // alone.
    if (plat::isNumberValue(value))
        return value.toDouble();
    const QString text = value.toString();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Used where a tag stands inside other text; an invalid cell gives an empty string, so a null
// field simply drops out of the text.
QString textOf(const QVariant &cell)
{
    return cell.typeId() == QMetaType::Double ? floatToStr(cell.toDouble()) : cell.toString();
}

// Walks a dataset from its first record and puts the cursor back afterwards.
class RecordWalk {
public:
    // The record number is taken in the initialiser, before first() moves the cursor.
    explicit RecordWalk(db::Dataset &dataset) : m_dataset(dataset), m_recNo(dataset.recNo())
    {
        m_dataset.disableControls();
        m_dataset.first();
    }
    ~RecordWalk()
    {
        // An exception leaving a destructor would end the program, and this one also runs while an
        // Error from a row is passing through.
        try {
            if (m_recNo > 0)
                m_dataset.setRecNo(m_recNo);
        } catch (...) {
            // The position is a courtesy; the report is written.
        }
        m_dataset.enableControls();
    }
    RecordWalk(const RecordWalk &) = delete;
    RecordWalk &operator=(const RecordWalk &) = delete;

private:
    db::Dataset &m_dataset;
    int m_recNo;
};

using Row = QMap<int, QVariant>; // column -> cell

class SheetFiller {
public:
    SheetFiller(const QMap<QString, QVariant> &values, const QMap<QString, db::Dataset *> &datasets)
        : m_values(values), m_datasets(datasets)
    {
    }

    void fill(Workbook &book)
    {
        // The bounds are taken before any cell is cleared, as both are worked out from the cells
        // still present. An empty sheet gives 0 and nothing is done.
        const int lastRow = book.maxRow();
        const int lastCol = book.maxCol();
        QMap<int, Row> rows;
        for (int r = 1; r <= lastRow; ++r)
            for (int c = 1; c <= lastCol; ++c)
                if (const QVariant v = book.cellValue(r, c); v.isValid()) {
                    // The whole sheet is lifted out first: a band of several records writes over
                    // rows below it that are still to be read.
                    rows[r][c] = v;
                    book.clearCell(r, c);
                }
        // The output row runs apart from the template row. With row 2 a band of three records, row
        // 1 goes to 1, row 2 to 2, 3 and 4, and row 3 to 5; with no record, row 3 goes to 2.
        int target = 1;
        for (int r = 1; r <= lastRow; ++r) {
            // A blank template row gives an empty Row and still uses up one output row, so the
            // spacing stays.
            const Row row = rows.value(r);
            const QString band = bandOf(row, book.sheetName(book.activeSheet()), r);
            if (band.isEmpty()) {
                write(book, target++, row, nullptr);
                continue;
            }
            // Not null: bandOf returns only names found in the map, and setDataset stores no null
            // pointer.
            db::Dataset *dataset = m_datasets.value(band);
            RecordWalk walk(*dataset);
            for (; !dataset->eof(); dataset->next())
                write(book, target++, row, dataset);
        }
    }

private:
    // The dataset a row is the band of (upper-cased), empty for a plain row.
    QString bandOf(const Row &row, const QString &sheet, int rowNumber) const
    {
        QString band;
        for (const QVariant &cell : row) {
            if (cell.typeId() == QMetaType::Double)
                continue;
            auto it = tagPattern().globalMatch(cell.toString());
            while (it.hasNext()) {
                const QString name = datasetOf(it.next().captured(1));
                // Value tags and further tags of the same dataset do not matter; only a second
                // dataset in the row is refused.
                if (name.isEmpty() || name == band)
                    continue;
                if (!band.isEmpty())
                    throw Error(u"Row "_s + QString::number(rowNumber) + u" of sheet "_s + sheet
                        + u" names more than one dataset"_s);
                band = name;
            }
        }
        return band;
    }

    QString datasetOf(const QString &tag) const
    {
        // The first dot splits the tag: "Orders.Name" gives "ORDERS" if such a dataset is set, and
        // a tag without a dot gives an empty name.
        const qsizetype dot = tag.indexOf(u'.');
        if (dot < 0)
            return QString();
        const QString name = tag.left(dot).trimmed().toUpper();
        return m_datasets.contains(name) ? name : QString();
    }

    void write(Workbook &book, int target, const Row &row, const db::Dataset *record) const
    {
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            const QVariant cell = it.value().typeId() == QMetaType::Double
                ? it.value()
                : filled(it.value().toString(), record);
            // An invalid result is not written; the cell was cleared in fill and so stays empty.
            if (cell.typeId() == QMetaType::Double)
                book.setNumber(target, it.key(), cell.toDouble());
            else if (cell.isValid())
                book.setText(target, it.key(), cell.toString());
        }
    }

    // A text cell with its tags filled in.
    QVariant filled(const QString &text, const db::Dataset *record) const
    {
        // Only a tag that spans the whole text keeps its value's type. "<#a><#b>" or a tag with a
        // space before it goes through the text path below.
        const QRegularExpressionMatch whole = tagPattern().match(text);
        if (whole.hasMatch() && whole.capturedStart() == 0 && whole.capturedLength() == text.size())
            return valueOf(whole.captured(1), record);
        QString result;
        // With no set to 7, "Nr <#no>!" matches at 3 to 8: "Nr " and "7" are added, from becomes
        // 8, and "!" follows after the loop.
        qsizetype from = 0;
        auto it = tagPattern().globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            result += text.mid(from, m.capturedStart() - from) + textOf(valueOf(m.captured(1), record));
            from = m.capturedEnd();
        }
        result += text.mid(from);
        return result.isEmpty() ? QVariant() : QVariant(result);
    }

    QVariant valueOf(const QString &tag, const db::Dataset *record) const
    {
        const QString name = tag.trimmed().toUpper();
        // Set values come first, so a value named "ORDERS.TOTAL" hides the field of that name.
        if (m_values.contains(name))
            return cellOf(m_values.value(name));
        const qsizetype dot = name.indexOf(u'.');
        if (record && dot > 0) {
            if (const db::Field *field = record->findField(name.mid(dot + 1))) {
                if (field->isNull())
                    return QVariant();
                if (plat::db::isNumericType(field->dataType()))
                    return field->asFloat();
                return cellOf(field->text());
            }
        }
        throw Error(u"Unknown report tag <#"_s + tag + u'>');
    }

    // References to the report's own maps; the filler must not outlive them.
    const QMap<QString, QVariant> &m_values;
    const QMap<QString, db::Dataset *> &m_datasets;
};

} // namespace

void TemplateReport::setValue(const QString &name, const QVariant &value)
{
    m_values.insert(name.trimmed().toUpper(), value);
}

// The dataset is not owned and must live until run has ended or the name is removed. A null
// pointer removes the name.
void TemplateReport::setDataset(const QString &name, db::Dataset *dataset)
{
    if (dataset)
        m_datasets.insert(name.trimmed().toUpper(), dataset);
    else
        m_datasets.remove(name.trimmed().toUpper());
}

void TemplateReport::clear()
{
    m_values.clear();
    m_datasets.clear();
}

void TemplateReport::run()
{
    if (outputFile.isEmpty())
        throw Error(u"No output file for the report"_s);
    Workbook book;
    book.loadXlsx(templateFile);
    SheetFiller filler(m_values, m_datasets);
    // The filler works on the active sheet, so the loop switches it and the former one is set
    // again afterwards.
    const int active = book.activeSheet();
    for (int sheet = 1; sheet <= book.sheetCount(); ++sheet) {
        book.setActiveSheet(sheet);
        filler.fill(book);
    }
    book.setActiveSheet(active);
    book.saveXlsx(outputFile);
}

} // namespace plat
