// Field labels, display handlers and audit columns.
#include "data/FieldsService.h"

#include "core/DataSetHelpers.h"
#include "core/DateFields.h"
#include "core/FieldHandlers.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/DataContext.h"
#include "data/OwnQuery.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

using FieldTextHandler = void (*)(TField &, QString &, bool);

// The width the field shows with (its size when none is set).
int shownWidth(const TField &field)
{
    return field.displayWidth > 0 ? field.displayWidth : field.size();
}

// A table need not have all the audit columns: a name that is not found is passed over, so callers
// can set the full list on any dataset.
void setAuditText(TDataSet *set, const QString &name, const QString &value)
{
    if (TField *field = set->findField(name))
        SetField(field, value, true);
}

} // namespace

// The context is kept by reference and must outlive this object.
FieldsService::FieldsService(const DataContext &context, std::function<void(const QString &)> showMessage)
    : FContext(context), FShowMessage(std::move(showMessage))
{
}

// Looks up one caption in the dictionary table ADMMD on the system connection. An empty result
// stands for a missing entry as well as for a failed read.
QString FieldsService::GetDisplayName(const QString &xTable, const QString &xField)
{
    QString result;
    OwnQuery names = OwnQuery::system(FContext.System, u"qrySys"_s);
    try {
        FContext.PrepareSQL(&names,
            u"SELECT * FROM ADMMD WHERE MD001="_s + QuotedStr(xTable) + u" AND MD003="_s + QuotedStr(xField)
                + u"  "_s,
            false);
        if (FContext.RunSQL(&names, QVariant(), 0, false) && !names.isEmpty())
            result = names.fieldByName(u"MD004"_s).asString();
    } catch (...) {
        // No dictionary caption: the caller shows its own; the log says why.
        AppendProgramLog(u"GetDisplayName "_s + xTable + u'.' + xField + u": "_s + plat::currentErrorText());
        result.clear();
    }
    names.close();
    return result;
}

// Relabels the fields of xSet from the dictionary entries of one table, in a single query. Unlike
// GetDisplayName it tells the user when the read fails; captions set before the failure stay.
void FieldsService::GetDisplayField(TDataSet *xSet, const QString &xTable)
{
    OwnQuery names = OwnQuery::system(FContext.System, u"qrySys"_s);
    try {
        FContext.PrepareSQL(&names,
            u"SELECT MD003,MD004 FROM ADMMD WHERE MD001="_s + QuotedStr(xTable) + u"  ORDER BY MD003 "_s,
            false);
        // Thrown for the catch below, so that a statement that fails and an exception end in the
        // same message.
        if (!FContext.RunSQL(&names, QVariant(), 0, false))
            throw plat::Error(Glb->runSqlError);
        for (names.first(); !names.eof(); names.next()) {
            TField *field = xSet->findField(plat::trim(names.fieldByName(u"MD003"_s).asString()));
            // Captions still in ASCII (such as the raw column name) take the dictionary's caption.
            if (field && field->label().left(2) < u"zz"_s)
                field->displayLabel = plat::trim(names.fieldByName(u"MD004"_s).asString());
        }
    } catch (const std::exception &e) {
        FShowMessage(u"GetDisplayField ERROR : "_s + plat::errorText(e));
    }
    names.close();
}

void FieldsService::SetLabelWidth(TDataSet *xDataSet)
{
    struct Audit {
        QString name, caption;
        bool date;
    };
    static const Audit audits[] = { { u"CREATOR"_s, u"建檔者"_s, false },
        { u"COMPANY"_s, u"公司代號"_s, false }, { u"USR_GROUP"_s, u"建立群組"_s, false },
        { u"CREATE_DATE"_s, u"建立日期"_s, true }, { u"MODIFIER"_s, u"修改者"_s, false },
        { u"MODI_DATE"_s, u"修改日期"_s, true }, { u"FLAG"_s, u"旗標"_s, false } };
    for (TField *field : xDataSet->fields()) {
        // Caps wide columns at 20; narrower ones keep their width. The date rules below come later
        // because their 12 has to win.
        if (shownWidth(*field) > 20)
            field->displayWidth = 20;
        if (field->label().contains(u"日") || field->fieldName().contains(u"日")) {
            field->displayWidth = 12;
            field->onGetText = GetDateFieldText;
        }
        // Audit columns are recognised by exact field name, whatever label they had.
        for (const Audit &audit : audits) {
            if (field->fieldName() != audit.name)
                continue;
            field->displayLabel = LangText(audit.caption, audit.name);
            // The flag is needed because the test for 日 above ran before the new caption was set:
            // a CREATE_DATE still labelled with its raw name would not have been seen as a date.
            if (audit.date) {
                field->onGetText = GetDateFieldText;
                field->displayWidth = 12;
            }
        }
    }
}

// Applies lines of the form field,caption,width. "TG001,單號,12" sets label and width, while an
// empty caption hides the field. Unknown fields and those of type DateTime are left untouched.
void FieldsService::SetFieldLabel(TDataSet *xDataSet, const QString &xSQLDisplay)
{
    try {
        QStringList lines = StringListLines(xSQLDisplay);
        // Without a layout the visible fields describe themselves, so the pass below sets their
        // display handlers from the labels they already have.
        if (lines.isEmpty())
            for (const TField *field : xDataSet->fields())
                if (field->visible)
                    lines.append(field->fieldName() + u',' + field->label());
        for (const QString &raw : std::as_const(lines)) {
            try {
                const QString line = plat::trim(raw);
                TField *field = xDataSet->findField(GetToken(line, u","_s, 1));
                if (!field || field->dataType() == plat::db::FieldType::DateTime)
                    continue;
                const QString caption = GetToken(line, u","_s, 2);
                const QString width = GetToken(line, u","_s, 3);
                if (caption.isEmpty())
                    field->setVisible(false);
                else
                    field->displayLabel = caption;
                // Handlers are chosen from the words of the caption, and the words depend on the
                // language: Chinese captions go to ztSetGetText, while language 2 looks for DATE
                // and TIME in the upper-cased caption. DATE is tested first, so "DATETIME" shows
                // as a date.
                if (Glb->LanguageID != 2) {
                    ztSetGetText(caption, field);
                } else {
                    const QString upper = caption.toUpper();
                    field->displayLabel = upper;
                    if (upper.contains(u"DATE")) {
                        field->onGetText = GetDateFieldText;
                        field->displayWidth = 12;
                    } else if (upper.contains(u"TIME")) {
                        field->onGetText = GetTimeFieldText;
                        field->displayWidth = 6;
                    } else {
                        field->onGetText = nullptr;
                    }
                    if (shownWidth(*field) > 100)
                        field->displayWidth = 20;
                }
                // Comes last so that a width given in the line overrides the one a handler
                // brought. The caption 開立日期 sets 11, and a third part of "15" then makes it 15.
                // Text that is not a number leaves the width alone.
                int value = 0;
                if (!width.isEmpty() && plat::tryStrToInt(plat::trim(width), value))
                    field->displayWidth = value;
            } catch (...) {
                // A line that cannot be applied is skipped.
                AppendProgramLog(u"SetFieldLabel "_s + raw + u": "_s + plat::currentErrorText());
            }
        }
    } catch (...) {
        AppendProgramLog(u"SetFieldLabel: "_s + plat::currentErrorText());
        FShowMessage(u"設定中文欄位名稱錯誤."_s);
    }
}

// The order of the tests matters, because a caption with 月日 also contains 日: 繳款月日 has to reach the
// month-and-day handler with width 6 before the date test would give it 11.
void FieldsService::ztSetGetText(const QString &mDisplayLabel, TField *xField)
{
    FieldTextHandler handler = nullptr;
    int width = 0;
    if (mDisplayLabel.contains(u"月日")) {
        handler = GetMonthDayFieldText;
        width = 6;
    } else if (mDisplayLabel.contains(u"日")) {
        handler = GetDateFieldText;
        width = 11;
    } else if (mDisplayLabel.contains(u"年月")) {
        handler = GetYearMonthFieldText;
        width = 8;
    } else if (mDisplayLabel.contains(u"時間")) {
        handler = GetTimeFieldText;
        // 是否 marks a yes/no question, so such a caption gets no percent display even if it
        // contains the sign.
        width = 6;
    } else if (mDisplayLabel.contains(u'%') && !mDisplayLabel.contains(u"是否")) {
        handler = GetPercentFieldText;
        width = 8;
    }
    // Clearing the handler removes one left from an earlier caption; the width is not touched.
    if (!handler) {
        xField->onGetText = nullptr;
        return;
    }
    xField->onGetText = handler;
    xField->displayWidth = width;
}

// Turns null into an empty text in masked, writable text fields of length 8, the length of a
// yyyyMMdd date. It acts only while the row is being added or edited, since field values are
// written.
void FieldsService::ClearNullDateField(TDataSet *xTable)
{
    using plat::db::DataSetState;
    using plat::db::FieldType;
    if (xTable->state() != DataSetState::Edit && xTable->state() != DataSetState::Insert)
        return;
    for (TField *field : xTable->fields()) {
        const FieldType type = field->dataType();
        const bool text
            = type == FieldType::String || type == FieldType::WideString || type == FieldType::FixedChar;
        if (!text || !field->isNull() || field->size() != 8 || field->editMask.isEmpty() || field->readOnly)
            continue;
        // The mask is taken off while the empty text is written and put back afterwards.
        const QString mask = field->editMask;
        field->editMask.clear();
        SetField(field, QString(), false);
        field->editMask = mask;
    }
}

// Stamps who, when, where and from which program, depending on the dataset state. It must be
// called after append or edit; in other states nothing is written.
void FieldsService::DefaultManagerField(TDataSet *xDataSet, const QString &xPrid)
{
    using plat::db::DataSetState;
    // One reading of the clock serves both texts, so date and time belong together even around
    // midnight.
    const QDateTime now = plat::now();
    const QString today = now.toString(u"yyyyMMdd"_s);
    const QString time = now.toString(u"HH:mm:ss"_s);
    if (xDataSet->state() == DataSetState::Insert) {
        setAuditText(xDataSet, u"FLAG"_s, u"1"_s);
        setAuditText(xDataSet, u"CREATOR"_s, FContext.UserID);
        setAuditText(xDataSet, u"COMPANY"_s, FContext.CompanyID);
        setAuditText(xDataSet, u"USR_GROUP"_s, Glb->UserGroup);
        setAuditText(xDataSet, u"CREATE_DATE"_s, today);
        setAuditText(xDataSet, u"CREATE_TIME"_s, time);
        setAuditText(xDataSet, u"CREATE_AP"_s, Glb->ComputerName);
        setAuditText(xDataSet, u"CREATE_PRID"_s, xPrid);
        // A new row already names its creator as modifier, while the other modification columns
        // are explicitly emptied.
        setAuditText(xDataSet, u"MODIFIER"_s, FContext.UserID);
        for (const QString &name : { u"MODI_DATE"_s, u"MODI_TIME"_s, u"MODI_AP"_s, u"MODI_PRID"_s })
            setAuditText(xDataSet, name, QString());
    } else if (xDataSet->state() == DataSetState::Edit) {
        // Counts the edits and wraps round: 1 becomes 2, 997 becomes 998, and 998 becomes 0,
        // because 999 % 999 is 0. The creation columns are left as they are.
        if (TField *flag = xDataSet->findField(u"FLAG"_s))
            SetField(flag, QString::number((flag->asInteger() + 1) % 999), true);
        setAuditText(xDataSet, u"MODIFIER"_s, FContext.UserID);
        setAuditText(xDataSet, u"MODI_DATE"_s, today);
        setAuditText(xDataSet, u"MODI_TIME"_s, time);
        setAuditText(xDataSet, u"MODI_AP"_s, Glb->ComputerName);
        setAuditText(xDataSet, u"MODI_PRID"_s, xPrid);
    }
}

// Shows the first four characters of a date text as a year. For "20090315" kinds 1 to 3 give
// "2009", kind 4 gives "98" and kind 5 gives "098". With another kind Text stays as the caller
// passed it, and a null or blank field shows empty.
void FieldsService::YearFieldGetText(TField &Sender, QString &Text, int xDateKind)
{
    try {
        if (Sender.isNull() || plat::trim(Sender.asString()).isEmpty()) {
            Text.clear();
            return;
        }
        const QString year = Sender.asString().left(4);
        if (!(year > u"0"_s))
            return;
        int y = 0;
        if (!plat::tryStrToInt(year, y))
            y = 0;
        switch (xDateKind) {
        case 1:
        case 2:
        case 3:
            Text = plat::formatZeroPad(y, 4);
            break;
        case 4:
            Text = QString::number(y - 1911);
            break;
        case 5:
            Text = plat::formatZeroPad(y - 1911, 3);
            break;
        default:
            break;
        }
    } catch (...) {
        // A display handler: the text shows empty; the log says why.
        AppendProgramLog(u"YearFieldGetText "_s + Sender.fieldName() + u": "_s + plat::currentErrorText());
        Text.clear();
    }
}
