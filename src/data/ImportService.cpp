// Data import and export.
#include "data/ImportService.h"

#include "core/Global.h"
#include "core/RestReturn.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/DataContext.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "platform/UiServices.h"
#include "platform/workbook/TemplateReport.h"
#include "platform/workbook/Workbook.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QStringDecoder>

#include <QTime>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The time since start as "hh:mm:ss".
QString elapsedSince(const QDateTime &start)
{
    // The time is added to midnight: 3725000 ms shows as "01:02:05". QTime wraps at midnight, so a
    // run of 25 hours shows as "01:00:00".
    return QTime(0, 0).addMSecs(int(start.msecsTo(plat::now()))).toString(u"hh:mm:ss"_s);
}

// Every source field that the target has with the same type, value and null alike.
void copyFields(const TDataSet &source, TDataSet &target)
{
    for (plat::db::Field *field : source.fields()) {
        plat::db::Field *to = target.findField(field->fieldName());
        // A field that is missing in the target or has another type is passed over without a
        // message; an edited row keeps its old value there.
        if (to && to->dataType() == field->dataType())
            to->setValue(field->value());
    }
}

// The table the target writes to: its update table, else the name the caller gives.
QString targetTable(const TDataSet &target, const QString &xTable)
{
    // Used for the key lookup and for INSERT, which need the real table and not the name of a
    // query over it.
    return target.updateTable.isEmpty() ? xTable : target.updateTable;
}

bool isFloatLike(plat::db::FieldType type)
{
    using plat::db::FieldType;
    // Integers count as well: the question is whether DoDataSet2Flex may write the value as a
    // number cell.
    return type == FieldType::Integer || type == FieldType::Float || type == FieldType::Currency;
}

// Text in the named encoding: UTF-8, else the system code page for "ANSI"
// (or no name), else the named codec.
QString decodeText(const QByteArray &bytes, const QString &encoding)
{
    const QString name = encoding.trimmed().toUpper();
    // The mark is cut off here, or it would become part of the first cell.
    if (name == u"UTF8" || name == u"UTF-8")
        return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    // BIG5 and CP950 also go to the system code page and do not select a codec of their own.
    if (name.isEmpty() || name == u"ANSI" || name == u"DEFAULT" || name == u"BIG5" || name == u"CP950")
        return plat::codepage::fromAnsi(bytes);
    QStringDecoder decoder(name.toLatin1().constData());
    // Raised to Flexcel_OpenCSV, which hands the text back in xMsg.
    if (!decoder.isValid())
        throw plat::Error(u"Unknown encoding "_s + encoding);
    return decoder(bytes);
}

// The fields of a delimited text into the active sheet from row 1, column 1.
void parseCsv(
    plat::Workbook &book, const QString &text, QChar delimiter, const QList<TColumnImportType> &formats)
{
    // A scanner with one position: each pass of the loop takes a field, a delimiter or a line end.
    // Only delimiters move the column, so an empty field writes nothing but still counts: "a,,b"
    // fills columns 1 and 3.
    int row = 1, col = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto write = [&](const QString &value) {
        // Formats are listed from 0 while columns count from 1. Columns past the end of the list
        // are general.
        const TColumnImportType type = col <= formats.size() ? formats[col - 1] : xct_general;
        // The cell stays empty and the later columns keep their places; nothing moves left.
        if (type == xct_skip)
            return;
        // A general cell could turn "0123" into a number and lose its zero, so in a column without
        // a format a value starting with 0 is written as text. A column listed as general gets no
        // such help.
        if (type == xct_text || (col > formats.size() && value.startsWith(u'0')))
            book.setText(row, col, value);
        else
            book.setGeneral(row, col, value);
    };
    while (i < n) {
        const QChar c = text[i];
        // Inside quotes, delimiters and line breaks belong to the value, and a doubled quote
        // stands for one: "a ""b""" gives a "b". If the closing quote is missing, the value runs
        // to the end of the text.
        if (c == u'"') {
            QString value;
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        value += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            write(value);
        } else if (c == delimiter) {
            ++col;
            ++i;
        } else if (c == u'\n') {
            ++row;
            col = 1;
            ++i;
        } else if (c == u'\r') {
            // Skipped, so that a CR LF pair moves down one row and not two.
            ++i;
        } else {
            const qsizetype from = i;
            // Stops on the delimiter or line end without consuming it; the next pass moves the
            // column or row. A quote in the middle of such a field is an ordinary character.
            while (i < n && text[i] != delimiter && text[i] != u'\r' && text[i] != u'\n')
                ++i;
            write(text.mid(from, i - from));
        }
    }
}

} // namespace

ImportService::ImportService(const DataContext &context, Hooks hooks)
    : FContext(context), FHooks(std::move(hooks))
{
}

// Merges the source into the target by primary key: unknown rows are added, known ones overwritten
// unless xOnlyAdd is set. With xChkRollback it is all or nothing; without it the rows posted
// before an error remain. Errors deriving from std::exception end in xResult and a false result.
bool ImportService::DoImportTable(TADOConnection *BatchConnect, TDataSet *tblSource, TDataSet *tblMaster,
    const QString &xTable, const QString &xTableName, QStringList &xResult, bool xChkRollback, bool xOnlyAdd)
{
    CursorWait();
    bool result = false;
    std::optional<plat::db::Transaction> transaction;
    // The index is changed below for the search, so the caller's order is kept here to be put back
    // at the end.
    const QString shownIndex = tblMaster->indexFieldNames();
    bool indexSet = false;
    try {
        const QStringList keys = BatchConnect->primaryKey(targetTable(*tblMaster, xTable));
        // Without a primary key no row could be found again: refuse the import.
        if (keys.isEmpty())
            throw plat::Error(xTable + u" has no primary key"_s);
        const QString keyFields = keys.join(u';');
        // Each source row is looked for by its key: through an index on it, not a scan.
        tblMaster->setIndexFieldNames(keyFields);
        indexSet = true;
        if (xChkRollback)
            transaction.emplace(*BatchConnect);
        const QDateTime start = plat::now();
        int count = 0, added = 0;
        for (tblSource->first(); !tblSource->eof(); tblSource->next()) {
            ++count;
            // The key must exist under the same field names in the source, since its values are
            // read with the target's key list.
            if (!tblMaster->locate(keyFields, tblSource->fieldValues(keyFields))) {
                tblMaster->append();
                copyFields(*tblSource, *tblMaster);
                tblMaster->post();
                ++added;
            } else if (!xOnlyAdd) {
                tblMaster->edit();
                copyFields(*tblSource, *tblMaster);
                tblMaster->post();
            }
        }
        // With 10 source rows of which 4 are new, the line below reports 10 and 4. The other 6
        // were updated, or left alone under xOnlyAdd, and are not counted apart.
        if (transaction)
            transaction->commit();
        xResult.append(xTable + u' ' + xTableName + u"來源筆數:"_s + QString::number(count) + u"  新增筆數:"_s
            + QString::number(added) + u" 耗時:"_s + elapsedSince(start));
        result = true;
    } catch (const std::exception &e) {
        // A row whose post failed is still being edited. It has to be cancelled before the
        // rollback and before the index is set back.
        if (tblMaster->state() == plat::db::DataSetState::Edit
            || tblMaster->state() == plat::db::DataSetState::Insert)
            tblMaster->cancel();
        if (xChkRollback) {
            // Empty when the failure came before the transaction began, for example on a missing
            // primary key.
            if (transaction)
                transaction->rollback();
            xResult.append(xTable + u' ' + xTableName + u"匯入失敗.(Rollback)"_s + plat::errorText(e));
        } else {
            xResult.append(xTable + u' ' + xTableName + u"匯入失敗.部份匯入."_s + plat::errorText(e));
        }
    }
    // Skipped when the failure came before the index was changed.
    if (indexSet)
        tblMaster->setIndexFieldNames(shownIndex); // browsing: nothing pending to post
    CursorDefault();
    return result;
}

// Inserts each source row with one parameterised statement. tblMaster only supplies the field list
// and the table name; its own rows are neither searched nor changed, so a row that already exists
// is up to the database to refuse.
bool ImportService::DoImportTableInsert(
    TDataSet *tblSource, TDataSet *tblMaster, const QString &xTable, QStringList &xResult)
{
    if (tblMaster->fieldCount() != tblSource->fieldCount()) {
        xResult.append(u"XXX 來源與目的欄位數不一樣.停止匯入."_s);
        return false;
    }
    QStringList columns, params;
    for (plat::db::Field *field : tblSource->fields())
        if (tblMaster->findField(field->fieldName())) {
            columns.append(field->fieldName());
            params.append(u':' + field->fieldName());
        }
    // For fields A and B of table T this gives INSERT T(A,B) VALUES(:A,:B). The text is built
    // once, outside the loop, because only the values change.
    const QString sql = u"INSERT "_s + targetTable(*tblMaster, xTable) + u'(' + columns.join(u',')
        + u") VALUES("_s + params.join(u',') + u')';
    OwnQuery insert = OwnQuery::company(FContext.Company, u"Insert1"_s);
    insert.setSQL(sql);
    const QDateTime start = plat::now();
    CursorWait();
    int imported = 0, failed = 0;
    // Runs on every way out from here on, exceptions included, so the counts are logged and the
    // cursor is restored even when a row raises.
    const auto summary = qScopeGuard([&] {
        xResult.append(u"    "_s + xTable + u" 耗時:"_s + elapsedSince(start) + u"匯入成功:"_s
            + QString::number(imported) + u"匯入失敗:"_s + QString::number(failed));
        CursorDefault();
    });
    for (tblSource->first(); !tblSource->eof(); tblSource->next()) {
        QVariantList values;
        for (plat::db::Field *field : tblSource->fields())
            values.append(field->value());
        // A row that fails is counted and its statement logged, and the loop goes on. The method
        // still returns true: the counts in the summary tell how many rows got in.
        if (FContext.RunSQL(&insert, values, 0, true)) {
            ++imported;
        } else {
            ++failed;
            xResult.append(sql);
        }
    }
    return true;
}

// Builds a separate INSERT with literal values for each source row and runs it on the caller's
// query. Rows that fail are counted and logged in meResult while the rest continue. There is no
// transaction here, so rows already inserted stay.
bool ImportService::DoADOImportGP(const QString &xTable, TDataSet *tblSource, TDataSet *qryMaster,
    TADOQuery *MyInsert, QStringList &meResult)
{
    // A dataset that is not open, or a refused question below, ends the import with a message at
    // most; these early exits return true.
    if (!tblSource->active()) {
        FHooks.showMessage(u"來源資料未開啟"_s);
        return true;
    }
    if (!qryMaster->active()) {
        FHooks.showMessage(u"目的資料(qryMaster頁的資料)未開啟"_s);
        return true;
    }
    // Differing field counts are allowed if the user agrees, because columns are matched by name
    // and fields unknown to the target are left out.
    if (tblSource->fieldCount() != qryMaster->fieldCount()
        && FHooks.messageDlg(u"來源與目的欄位數不一樣.是否匯入?"_s, plat::DialogType::Confirmation,
               { plat::mrOk, plat::mrCancel })
            != plat::mrOk)
        return true;
    int imported = 0, failed = 0;
    bool result = true;
    const QDateTime start = plat::now();
    CursorWait();
    // Drops whatever lines the caller had in the list.
    meResult.clear();
    // Called once on the normal way out and once before an exception is passed on, so the user
    // sees the counts and gets the cursor back in both cases.
    auto summary = [&] {
        FHooks.showMessage(u"耗時:"_s + elapsedSince(start) + u"匯入成功:"_s + QString::number(imported)
            + u"匯入失敗:"_s + QString::number(failed));
        CursorDefault();
    };
    try {
        for (tblSource->first(); !tblSource->eof(); tblSource->next()) {
            QStringList columns, values;
            for (plat::db::Field *field : tblSource->fields()) {
                // Calculated and lookup fields have no column to insert into, and read-only ones
                // are not written.
                if (field->readOnly || field->fieldKind() != plat::db::FieldKind::Data)
                    continue;
                if (!qryMaster->active()) {
                    qryMaster->open();
                    meResult.append(u"目的TABLE未active"_s);
                }
                plat::db::Field *to = qryMaster->findField(field->fieldName());
                if (!to)
                    continue;
                QString value = field->asString();
                // The target's type decides, not the source's: a null going into a numeric column
                // is written as '0'. Other nulls are written as the field's text.
                if (field->isNull() && plat::db::isNumericType(to->dataType()))
                    value = u"0"_s;
                columns.append(to->fieldName());
                values.append(QuotedStr(value));
            }
            const QString sql = u"INSERT "_s + xTable + u'(' + columns.join(u',') + u") VALUES("_s
                + values.join(u',') + u')';
            try {
                // A statement that cannot be prepared costs only its own row; the error is logged
                // with the full SQL, and the next row follows.
                FContext.PrepareSQL(MyInsert, sql, false);
            } catch (...) {
                ++failed;
                meResult.append(plat::currentErrorText() + u" SQL:"_s + sql);
                continue;
            }
            result = FContext.RunSQL(MyInsert, QVariant(), 0, false);
            if (result) {
                ++imported;
            } else {
                ++failed;
                meResult.append(Glb->runSqlError);
            }
        }
    } catch (...) {
        summary();
        throw;
    }
    summary();
    return result;
}

// Writes the visible fields to a new workbook, captions in row 1 and data from row 2, and saves it
// as xFile. The dataset is read from its first row and is left at the end. A save that fails
// raises to the caller.
bool ImportService::DoDataSet2Flex(
    TDataSet *xResult, plat::Workbook *xFlexCelImport, const QString &xFile, bool xIsOpen)
{
    int unwritten = 0;
    QString firstUnwritten;
    {
        // The block ends before any message is shown, so the cursor and the controls are back to
        // normal when the message box opens.
        CursorWait();
        // Without this, bound controls would follow every step of the loop.
        xResult->disableControls();
        const auto restore = qScopeGuard([xResult] {
            CursorDefault();
            xResult->enableControls();
        });
        xFlexCelImport->newFile(1);
        xResult->first();
        QList<plat::db::Field *> visible;
        for (plat::db::Field *field : xResult->fields())
            if (field->visible)
                visible.append(field);
        // Columns are numbered by position among the visible fields, so a hidden field leaves no
        // gap.
        for (qsizetype col = 0; col < visible.size(); ++col)
            xFlexCelImport->setText(1, int(col) + 1, visible[col]->label());
        int row = 2;
        for (; !xResult->eof(); xResult->next(), ++row) {
            for (qsizetype col = 0; col < visible.size(); ++col) {
                const plat::db::Field *field = visible[col];
                try {
                    // Number cells can be summed in the sheet. A field with an edit mask is
                    // written as its formatted text, and an empty number becomes 0.
                    if (isFloatLike(field->dataType()) && field->editMask.isEmpty())
                        xFlexCelImport->setNumber(
                            row, int(col) + 1, field->text().isEmpty() ? 0.0 : field->asFloat());
                    else
                        xFlexCelImport->setText(row, int(col) + 1, field->text());
                } catch (...) {
                    // The cell stays empty; the export goes on and says so once it is saved.
                    if (unwritten++ == 0)
                        firstUnwritten = u"R"_s + QString::number(row) + u"C"_s + QString::number(col + 1)
                            + u' ' + plat::currentErrorText();
                }
            }
        }
        xFlexCelImport->saveXlsx(xFile);
    }
    if (unwritten > 0)
        FHooks.showMessage(
            u"XXX "_s + QString::number(unwritten) + u" cell(s) left empty: "_s + firstUnwritten);
    if (xIsOpen) {
        QString error;
        // The file is already saved at this point, so a failure to open it does not change the
        // result.
        plat::shell().open(xFile, {}, error);
    }
    return true;
}

bool ImportService::query2Excel(const QString &xMainTable, const QString &xItem, const QVariant &xParam,
    const QString &xFile, bool isOpen, plat::Workbook *xBook)
{
    // Supplies both the SELECT text and the display lines that give the columns their captions.
    const StoredQuery stored = FHooks.storedQuery(xMainTable, xItem);
    OwnQuery rows = OwnQuery::company(FContext.Company, u"Query5"_s);
    FContext.PrepareSQL(&rows, stored.select, true);
    FContext.RunSQL(&rows, xParam, 0, true);
    // Must come after the query has run, when its fields exist, and before the export, which takes
    // the captions from the labels.
    FHooks.setFieldLabel(&rows, stored.display);
    // A caller's workbook still holds the result afterwards; the local one is gone on return, and
    // only the file remains.
    if (xBook)
        return DoDataSet2Flex(&rows, xBook, xFile, isOpen);
    plat::Workbook book;
    return DoDataSet2Flex(&rows, &book, xFile, isOpen);
}

// Reads a delimited file into the workbook. There are two kinds of failure: a file that cannot be
// read or decoded is described in xMsg, an empty text is told in a message box and leaves xMsg
// alone. In both cases the workbook is untouched, as it is reset only after decoding.
bool ImportService::Flexcel_OpenCSV(plat::Workbook *xFlexCelImport, const QString &FileName, QChar Delimiter,
    const QList<TColumnImportType> &ColumnFormats, const QString &xEncoding, QString &xMsg)
{
    QString text;
    try {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly))
            throw plat::Error(file.errorString());
        text = decodeText(file.readAll(), xEncoding);
    } catch (const std::exception &e) {
        xMsg = u"CSV載入錯誤:"_s + plat::errorText(e);
        return false;
    }
    if (text.isEmpty()) {
        FHooks.showMessage(u"檔案大小為0或編碼錯誤(UTF8/ANSI)!"_s);
        return false;
    }
    QStringList lines = text.split(u'\n');
    // Files with LF and with CR LF both end up with CR LF. This matters for line breaks inside
    // quoted fields, which go into the cell as they are.
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    xFlexCelImport->newFile(3);
    parseCsv(*xFlexCelImport, lines.join(u"\r\n"_s), Delimiter, ColumnFormats);
    return true;
}

void ImportService::DoExcelReport(const QString &xSaveFile, const QString &xTemplateFile,
    plat::TemplateReport *MyCel, bool Preview, bool xExcelAutoPrint)
{
    if (!MyCel)
        throw plat::Error(u"No report component"_s);
    // The report replaces an earlier one only once it is complete (written to a
    // temporary name, then renamed): a template that fails to load raises and
    // leaves the earlier report as it was.
    MyCel->templateFile = xTemplateFile;
    MyCel->outputFile = xSaveFile;
    // Lets waiting events, such as repaints, run before the long report. Their handlers can also
    // run other code at this point, so MyCel must stay valid through it.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    // If this raises, nothing below runs and no older report is opened as if it were new.
    MyCel->run();
    QString error;
    // The preview wins over automatic printing; with neither, the file is opened.
    if (Preview)
        plat::ui().previewWorkbook(xSaveFile);
    else if (xExcelAutoPrint)
        plat::shell().print(xSaveFile, error);
    else
        plat::shell().open(xSaveFile, {}, error);
}

bool ImportService::Query2JSON(const QString &xSQL, QString &xContent)
{
    // Set first, so the caller has valid JSON for an empty result and after an error as well.
    xContent = u"[]"_s;
    OwnQuery rows = OwnQuery::company(FContext.Company, u"Query1"_s);
    try {
        FContext.PrepareSQL(&rows, xSQL, true);
        FContext.RunSQL(&rows, QVariant(), 0, true);
        // A statement that returns no rows leaves the query closed, so this is checked before
        // asking whether it is empty.
        if (rows.active() && !rows.isEmpty())
            xContent = DataSetToJson(&rows);
        return true;
    } catch (...) {
        FHooks.showMessage(u"XXX Query2JSON: "_s + plat::currentErrorText());
        return false;
    }
}
