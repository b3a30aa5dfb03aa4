/*
 * Moves an index inward from the ends past characters up to code 32, then takes the remaining
 * range in one copy.
 */
#include "platform/TrimText.h"

namespace plat {
namespace {
bool isTrimmed(QChar c)
{
    return c.unicode() <= 32;
}
} // namespace

QString trim(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text[start]))
        ++start;
    // Stops at start, so a text of blanks alone gives an empty result.
    while (end > start && isTrimmed(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString trimLeft(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && isTrimmed(text[start]))
        ++start;
    return text.mid(start);
}

QString trimRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && isTrimmed(text[end - 1]))
        --end;
    return text.left(end);
}

} // namespace plat
