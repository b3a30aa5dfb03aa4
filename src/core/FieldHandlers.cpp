/*
 * Converts between what a field stores and what a form shows: clock times kept as digits,
 * percentages kept as fractions, and texts masked except at their end. The Get handlers fill Text
 * from the field. The Set handlers parse the typed text and throw ConvertError before writing
 * anything, so a refused entry leaves the old value in place. The float helpers shape a number by
 * the code n, and SetFieldFloat hands the resulting text to SetField.
 */
#include "core/FieldHandlers.h"

#include "core/DataSetHelpers.h"
#include "core/DateKinds.h"
#include "platform/Errors.h"
#include "platform/FormatText.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <cmath>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

bool ValidateTimeField(TField *field)
{
    if (!field)
        return true;
    // A non-null field must belong to a dataset, because its state is read here.
    const DataSetState state = field->dataSet()->state();
    if (state != DataSetState::Edit && state != DataSetState::Insert)
        return true;
    const QString value = field->asString();
    if (value.isEmpty())
        return true;
    if (value.size() != 4)
        return false;
    // "2400" passes the length test but gives hour 24, so the result is false.
    const int hour = plat::strToInt(value.left(2));
    const int minute = plat::strToInt(value.mid(2, 2));
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

void SetTimeFieldText(TField &Sender, const QString &Text)
{
    if (Text == u"  :  ") {
        Sender.clear();
        return;
    }
    // Without a colon the whole text is the hour: "9" stores "0900", while "0930" reads as hour
    // 930 and is refused.
    const qsizetype colon = Text.indexOf(u':');
    const QString hourText = colon < 0 ? Text : Text.left(colon);
    const QString minuteText = colon < 0 ? QString() : Text.mid(colon + 1);
    // A time that does not read (25:00, 12:60) is refused, not stored.
    const int hour = plat::strToIntDef(plat::trim(hourText), plat::trim(hourText).isEmpty() ? 0 : -1);
    // A blank part counts as 0; an unreadable one becomes -1 and so fails the range test below.
    const int minute = plat::strToIntDef(plat::trim(minuteText), plat::trim(minuteText).isEmpty() ? 0 : -1);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        throw plat::ConvertError(u"'"_s + Text + u"' is not a valid time"_s);
    Sender.setAsString(plat::formatZeroPad(hour, 2) + plat::formatZeroPad(minute, 2));
}

void GetTimeFieldText(TField &Sender, QString &Text, bool DisplayText)
{
    (void)DisplayText;
    if (Sender.isNull()) {
        Text.clear();
        return;
    }
    const QString value = Sender.asString();
    if (value.size() == 4)
        Text = value.left(2) + u':' + value.mid(2, 2);
    else if (value.size() == 6)
        Text = value.left(2) + u':' + value.mid(2, 2) + u':' + value.mid(4, 2);
    else
        Text = value;
}

void GetPercentFieldText(TField &Sender, QString &Text, bool DisplayText)
{
    (void)DisplayText;
    Text.clear();
    try {
        if (!Sender.isNull())
            Text = plat::format(u"%3.2f%%"_s, { Sender.asFloat() * 100 });
    } catch (const plat::Error &) {
        Text.clear();
    }
}

void SetPercentFieldText(TField &Sender, const QString &Text)
{
    double value = 0;
    if (!TryPercentTextToFloat(Text, value)) {
        // What the percent mask leaves of an emptied field stores 0, as before.
        QString rest = Text;
        // "  .  %" leaves nothing and stores 0; "ab%" leaves "ab" and is refused.
        rest.remove(u' ').remove(u'.').remove(u'%');
        if (!rest.isEmpty())
            throw plat::ConvertError(u"'"_s + Text + u"' is not a percentage"_s);
    }
    Sender.setAsFloat(value);
}

void GetMask3FieldText(TField &Sender, QString &Text, bool DisplayText)
{
    (void)DisplayText;
    if (Sender.isNull()) {
        Text.clear();
        return;
    }
    const QString value = Sender.asString();
    // Ten characters give hidden = 7, so seven stars; three or fewer characters show unmasked.
    const qsizetype hidden = value.size() > 3 ? value.size() - 3 : 0;
    Text = QString(hidden, u'*') + value.mid(hidden);
}

double GetFieldFloat(TField *field, int n)
{
    if (!field || field->isNull())
        return 0;
    const double value = field->asFloat();
    if (n == -1)
        return value;
    if (n == -2)
        return std::trunc(value);
    // Rounding goes through the fixed-decimal text and back, so the result matches what
    // formatFixed prints.
    if (n >= 0)
        return plat::strToFloat(plat::formatFixed(value, n));
    return 0;
}

void SetFieldFloat(TField *field, int n, double x)
{
    // trunc cuts toward zero: -2.7 is written as -2.
    if (n == -2)
        SetField(field, plat::floatToStr(std::trunc(x)), false);
    else if (n == -1)
        SetField(field, plat::floatToStr(x), false);
    else if (n >= 0)
        SetField(field, plat::formatFixed(x, n), false);
}
