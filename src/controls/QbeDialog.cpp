/*
 * Turns typed values and operators into SQL conditions and puts them into a statement. QBEFieldsOf
 * describes dataset columns, SetFields gives each one a row of widgets, and Execute runs the form
 * or asks the message service field by field. Both ways go through ValueLiteral and yield text of
 * the form " AND (...)", which ApplyTo inserts at the statement's marker. The field list, the
 * operator boxes and the value boxes are matched by index, so they have to be filled together.
 */
#include "controls/QbeDialog.h"

#include "controls/ZtControls.h"
#include "core/DateFields.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// An operator at the start of a headless answer, taken off it.
QString takeOperator(QString &answer, TValueType type)
{
    // The first match wins: ">=10" gives ">=" and leaves "10". An answer without an operator is
    // left as it is and compared with "=".
    for (const QString &op : TQBEDialog::OperatorList(type)) {
        if (answer.startsWith(op, Qt::CaseInsensitive)) {
            answer = answer.mid(op.size()).trimmed();
            return op;
        }
    }
    return u"="_s;
}

// A field masked or shown as a date: its condition is typed as the form shows it.
bool isDateField(const TField &field)
{
    using DateText = void (*)(plat::db::Field &, QString &, bool);
    // The target is null unless the handler holds a plain function of exactly this signature, so
    // it is tested before it is compared.
    const DateText *shown = field.onGetText.target<DateText>();
    return (!field.editMask.isEmpty() && field.editMask == DateEditMask())
        || (shown && *shown == &GetDateFieldText);
}

} // namespace

QList<TQBEField> QBEFieldsOf(const TDataSet &dataset, const QString &names)
{
    QList<TQBEField> fields;
    for (const QString &name : names.split(u',', Qt::SkipEmptyParts)) {
        const TField *field = dataset.findField(name.trimmed());
        // Names the dataset does not have are skipped without a message, so the result can be
        // shorter than the list.
        if (!field)
            continue;
        TQBEField qbe;
        // The origin is preferred because the name goes into the SQL text, where the dataset's own
        // field name may be only an alias.
        qbe.Name = field->origin.isEmpty() ? field->fieldName() : field->origin;
        qbe.Caption = field->label();
        switch (field->dataType()) {
        case TFieldType::SmallInt:
        case TFieldType::Integer:
        case TFieldType::LargeInt:
            qbe.ValueType = vt_Integer;
            break;
        case TFieldType::Float:
        case TFieldType::Currency:
        case TFieldType::BCD:
            qbe.ValueType = vt_Number;
            break;
        // Edit masks are looked at only for fields that are not numeric. A field matching neither
        // mask keeps the type a new TQBEField starts with.
        default:
            if (isDateField(*field))
                qbe.ValueType = vt_Date;
            else if (!field->editMask.isEmpty() && field->editMask == YearMonthEditMask())
                qbe.ValueType = vt_YYMM;
            break;
        }
        fields.append(qbe);
    }
    return fields;
}

TQBEDialog::TQBEDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(ZtEnglish() ? u"Query"_s : u"查詢"_s);
}

QStringList TQBEDialog::OperatorList(TValueType type)
{
    // Longer operators first, so that a headless answer ">=1" is read as ">=".
    QStringList list = { u"="_s, u"<>"_s, u">="_s, u"<="_s, u">"_s, u"<"_s };
    if (!ZtIsNumeric(type))
        list.append(u"LIKE"_s);
    return list;
}

bool TQBEDialog::ValueLiteral(
    const TQBEField &field, const QString &op, const QString &value, QString &literal, QString &error)
{
    const QString text = value.trimmed();
    switch (field.ValueType) {
    case vt_Number:
    case vt_Integer: {
        double number = 0;
        qint64 whole = 0;
        const bool ok = field.ValueType == vt_Integer ? plat::tryStrToInt64(text, whole)
                                                      : plat::tryStrToFloat(text, number);
        if (!ok) {
            error = field.Caption + (ZtEnglish() ? u" must be a number."_s : u" 必須是數字."_s);
            return false;
        }
        // The literal is written from the parsed number and not from the typed text, so an integer
        // typed as "007" becomes 7.
        literal = field.ValueType == vt_Integer ? QString::number(whole) : plat::floatToStr(number);
        return true;
    }
    case vt_Date: {
        // A date may be typed in stored or displayed form. The check after the conversion covers
        // both, so only a valid date becomes a literal.
        const QString ymd = IsValidYmd(text) ? text : DisplayToYmd(text);
        if (!IsValidYmd(ymd)) {
            error = field.Caption + (ZtEnglish() ? u" is not a date."_s : u" 日期錯誤."_s);
            return false;
        }
        literal = ZtLiteral(ymd);
        return true;
    }
    case vt_YYMM:
        literal = ZtLiteral(DisplayToYm(text));
        return true;
    case vt_Year:
        literal = ZtLiteral(DisplayToYear(text));
        return true;
    case vt_Time:
        literal = ZtLiteral(DisplayToHHMM(text));
        return true;
    case vt_String:
    case vt_PS:
        break;
    }
    // LIKE without a wildcard searches by beginning: "AB" becomes "AB%", while "%AB" is left as
    // typed.
    literal = ZtLiteral(op == u"LIKE" && !text.contains(u'%') ? text + u'%' : text);
    return true;
}

void TQBEDialog::SetFields(const QList<TQBEField> &fields)
{
    m_fields = fields;
    // The lists are emptied before the widgets they point to are deleted.
    Operators.clear();
    Values.clear();
    // A widget accepts no second layout, so the old one must go before a new one is installed.
    // Deleting it does not delete the widgets it arranged, hence the next line.
    delete layout();
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(ZtEnglish() ? u"Field"_s : u"欄位"_s, this), 0, 0);
    grid->addWidget(new QLabel(ZtEnglish() ? u"Operator"_s : u"條件"_s, this), 0, 1);
    grid->addWidget(new QLabel(ZtEnglish() ? u"Value"_s : u"值"_s, this), 0, 2);
    for (int i = 0; i < fields.size(); ++i) {
        auto *op = new QComboBox(this);
        op->addItems(OperatorList(fields.at(i).ValueType));
        auto *value = new QLineEdit(this);
        if (ZtIsNumeric(fields.at(i).ValueType))
            value->setAlignment(Qt::AlignRight);
        // Grid row 0 holds the headings, so field i sits in row i + 1.
        grid->addWidget(new QLabel(fields.at(i).Caption, this), i + 1, 0);
        grid->addWidget(op, i + 1, 1);
        grid->addWidget(value, i + 1, 2);
        Operators.append(op);
        Values.append(value);
    }
    grid->setColumnStretch(2, 1);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(ZtEnglish() ? u"OK"_s : u"確定"_s, QDialogButtonBox::AcceptRole);
    buttons->addButton(ZtEnglish() ? u"Cancel"_s : u"取消"_s, QDialogButtonBox::RejectRole);
    // Leads to this class's accept, which checks the values before the dialog may close.
    connect(buttons, &QDialogButtonBox::accepted, this, &TQBEDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addStretch();
    main->addWidget(buttons);
    setMinimumWidth(420);
    if (!Values.isEmpty())
        Values.first()->setFocus();
}

bool TQBEDialog::BuildWhere(QString &xWhere, QString &xError, int *xRow) const
{
    QString where;
    for (int i = 0; i < m_fields.size() && i < Values.size(); ++i) {
        const QString value = Values.at(i)->text().trimmed();
        // An empty box means no condition on that field, so a form left blank gives an empty text
        // and still succeeds.
        if (value.isEmpty())
            continue;
        const QString op = Operators.at(i)->currentText();
        QString literal;
        if (!ValueLiteral(m_fields.at(i), op, value, literal, xError)) {
            if (xRow)
                *xRow = i;
            return false;
        }
        where += u" AND ("_s + m_fields.at(i).Name + u' ' + op + u' ' + literal + u')';
    }
    // Set only when all rows are valid. QTY ">=" 10 and PRICE "<" 5 give " AND (QTY >= 10) AND
    // (PRICE < 5)".
    xWhere = where;
    return true;
}

void TQBEDialog::accept()
{
    QString where, error;
    int row = -1;
    // The conditions are built here only as a check. On an error the dialog stays open with the
    // cursor in the row at fault; Execute builds them again after closing.
    if (!BuildWhere(where, error, &row)) {
        plat::MessageRequest request;
        request.type = plat::DialogType::Warning;
        request.text = error;
        plat::messages().show(request);
        if (row >= 0)
            Values.at(row)->setFocus();
        return;
    }
    QDialog::accept();
}

bool TQBEDialog::Execute(QString &xWhere)
{
    if (!plat::messages().interactive()) {
        QString where;
        for (const TQBEField &field : std::as_const(m_fields)) {
            QString answer;
            // A cancelled question ends the whole query, whereas an empty answer only skips the
            // field.
            if (!plat::messages().input(windowTitle(), field.Caption, answer))
                return false;
            answer = answer.trimmed();
            if (answer.isEmpty())
                continue;
            const QString op = takeOperator(answer, field.ValueType);
            QString literal, error;
            if (!ValueLiteral(field, op, answer, literal, error)) {
                plat::MessageRequest request;
                request.type = plat::DialogType::Warning;
                request.text = error;
                plat::messages().show(request);
                // There is no form to correct the value in, so the first invalid answer ends the
                // query and xWhere stays unchanged.
                return false;
            }
            where += u" AND ("_s + field.Name + u' ' + op + u' ' + literal + u')';
        }
        xWhere = where;
        return true;
    }
    if (exec() != QDialog::Accepted)
        return false;
    QString error;
    // The closed dialog still has its widgets, so the values can be read after exec.
    return BuildWhere(xWhere, error);
}

QString TQBEDialog::ApplyTo(const QString &xSQL, const QString &xWhere) const
{
    QString sql = xSQL;
    if (m_topRow > 0) {
        // "SELECT [DISTINCT] [TOP n]" of the first SELECT.
        static const QRegularExpression head(u"(?<!\\*)\\bSELECT\\b(\\s+DISTINCT)?(\\s+TOP\\s+\\d+)?"_s,
            QRegularExpression::CaseInsensitiveOption);
        // With a limit of 100, "SELECT DISTINCT NAME" becomes "SELECT DISTINCT TOP 100 NAME", and
        // an existing "TOP 5" is replaced. A SELECT directly after "*", as in a comment marker, is
        // passed over.
        const QRegularExpressionMatch m = head.match(sql);
        if (m.hasMatch()) {
            const QString top = u" TOP "_s + QString::number(m_topRow);
            if (m.capturedLength(2) > 0)
                sql.replace(m.capturedStart(2), m.capturedLength(2), top);
            else
                sql.insert(m.capturedEnd(0), top);
        }
    }
    // A statement needs the marker only when there are conditions to insert.
    if (xWhere.isEmpty())
        return sql;
    // Searched after the TOP change, which would have shifted the position. Unlike the keyword
    // tests, this search is case-sensitive.
    const qsizetype marker = sql.indexOf(u"/*WHERE*/"_s);
    if (marker < 0)
        throw plat::Error(u"No /*WHERE*/ line in the statement"_s);
    qsizetype end = sql.indexOf(QRegularExpression(u"[\\r\\n]"_s), marker);
    if (end < 0)
        end = sql.size();
    const QString line = sql.mid(marker, end - marker);
    static const QRegularExpression where(u"\\bWHERE\\b"_s, QRegularExpression::CaseInsensitiveOption);
    // The marker itself contains the word WHERE, so its 9 characters are skipped before testing.
    const bool hasWhere = where.match(line.mid(9)).hasMatch();
    sql.insert(end, (hasWhere ? QString() : u" WHERE 1=1"_s) + xWhere);
    return sql;
}
