#include "core/DateFields.h"

#include "core/DateKinds.h"
#include "core/Global.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "platform/db/Dataset.h"

using namespace Qt::StringLiterals;
using plat::db::FieldType;

namespace {
bool isDateType(FieldType type)
{
    return type == FieldType::Date || type == FieldType::DateTime;
}

// A field with a date or year-month mask and no handlers of its own reads and
// writes as the bound ones do (with the mask of the current date kind).
plat::db::Field::MaskTextHandlers dateMaskTextHandlers(const QString &editMask)
{
    if (editMask == DateEditMask())
        return { GetDateFieldText, SetDateFieldText };
    if (editMask == YearMonthEditMask() || editMask == YearMonthEditMask2())
        return { GetYearMonthFieldText, SetYearMonthFieldText };
    return {};
}

// Installed with the library, before any field is read.
const bool dateMaskTextInstalled = (plat::db::Field::setMaskTextLookup(dateMaskTextHandlers), true);
} // namespace

bool IsDateEntryField(const plat::db::Field &field)
{
    if (isDateType(field.dataType()))
        return true;
    const QString &mask = field.editMask;
    return !mask.isEmpty()
        && (mask == DateEditMask() || mask == YearMonthEditMask() || mask == YearMonthEditMask2());
}

void GetDateFieldText(plat::db::Field &field, QString &text, bool)
{
    if (field.isNull()) {
        text.clear();
        return;
    }
    try {
        const double date = isDateType(field.dataType()) ? plat::toTDateTime(field.asDateTime())
                                                         : YmdToDate(field.asString());
        text = DateToStrByKind(Glb->DateKind, Glb->DateSymbol, date);
    } catch (const std::exception &) {
        // A value that is no date is shown as stored.
        text = field.asString();
    }
}

void SetDateFieldText(plat::db::Field &field, const QString &text)
{
    // Only the separators and blanks of an emptied mask clear the date; a text that
    // reads as no date is refused, not stored blank.
    QString typed = text;
    if (!Glb->DateSymbol.isEmpty())
        typed.remove(Glb->DateSymbol.at(0));
    const bool blank = typed.trimmed().isEmpty();
    // A day past the month's end is refused as well, in a date column too: typed
    // by hand it is a slip, not the first days of the next month.
    const QString ymd = blank ? QString() : DisplayToYmdByKind(text, Glb->DateKind, Glb->DateSymbol);
    if (!blank && (ymd == u"0"_s || !IsValidYmd(ymd)))
        throw plat::ConvertError(u"'"_s + text + u"' is not a valid date"_s);
    if (!isDateType(field.dataType()))
        field.setValue(blank ? u" "_s : ymd);
    else if (blank)
        field.clear();
    else
        field.setValue(plat::fromTDateTime(YmdToDate(ymd)));
}

void BindDateField(plat::db::Field *field)
{
    if (!field)
        return;
    field->onGetText = GetDateFieldText;
    field->onSetText = SetDateFieldText;
    // A date kind outside 1-5 has no year in its mask: no mask then.
    if (Glb->DateKind >= 1 && Glb->DateKind <= 5)
        field->editMask = DateEditMask();
    // Bound once the records are there: the controls show the value again, as a date.
    if (field->dataSet() && field->dataSet()->active())
        field->dataSet()->notifyFieldShownAnew(field);
}

void GetMonthDayFieldText(plat::db::Field &field, QString &text, bool)
{
    if (field.isNull()) {
        text.clear();
        return;
    }
    const QString md = field.asString();
    const QString sep = Glb->DateSymbol.left(1);
    text = Glb->DateKind == 3 ? md.mid(2, 2) + sep + md.left(2) : md.left(2) + sep + md.mid(2, 2);
}

void GetYearMonthFieldText(plat::db::Field &field, QString &text, bool)
{
    text.clear();
    if (field.isNull() || field.asString().trimmed().isEmpty())
        return;
    const QString ym = field.asString();
    const QString yearText = ym.left(4);
    const QString month = ym.mid(4, 2);
    if (!(yearText > QStringLiteral("0")) || !(month > QStringLiteral("0")))
        return;
    int year = 0;
    if (!plat::tryStrToInt(yearText, year))
        return;
    const QString sep = Glb->DateSymbol.left(1);
    switch (Glb->DateKind) {
    case 1:
        text = plat::formatZeroPad(year, 4) + sep + month;
        break;
    case 2:
    case 3:
        text = month + sep + plat::formatZeroPad(year, 4);
        break;
    case 4:
        text = QString::number(year - 1911) + sep + month;
        break;
    case 5:
        text = plat::formatZeroPad(year - 1911, 3) + sep + month;
        break;
    default:
        break;
    }
}

void SetYearMonthFieldText(plat::db::Field &field, const QString &text)
{
    // The separator alone is an emptied mask.
    QString typed = text;
    if (!Glb->DateSymbol.isEmpty())
        typed.remove(Glb->DateSymbol.at(0));
    if (plat::trim(typed).isEmpty()) {
        field.setAsString(QString());
        return;
    }
    // A year-month that does not read (a month past 12 too) is refused as a typed date is.
    const QString ym = DisplayToYm(plat::trim(text));
    const int month = ym.size() == 6 ? plat::strToIntDef(ym.mid(4, 2), 0) : 0;
    if (month < 1 || month > 12)
        throw plat::ConvertError(u"'"_s + text + u"' is not a valid year and month"_s);
    field.setAsString(ym);
}
