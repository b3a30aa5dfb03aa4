#include "core/DateFields.h"

#include "core/DateKinds.h"
#include "core/Global.h"
#include "platform/DateTime.h"
#include "platform/DelphiFormat.h"

using plat::db::FieldType;

namespace {
bool isDateType(FieldType type)
{
    return type == FieldType::Date || type == FieldType::DateTime;
}
} // namespace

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
    if (isDateType(field.dataType())) {
        const double date = StrToDateByKind(text, Glb->DateKind, Glb->DateSymbol);
        if (date <= 0)
            field.clear();
        else
            field.setValue(plat::fromTDateTime(date));
        return;
    }
    const QString ymd = DisplayToYmdByKind(text, Glb->DateKind, Glb->DateSymbol);
    field.setValue(ymd.isEmpty() || ymd == u"0" ? QStringLiteral(" ") : ymd);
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
