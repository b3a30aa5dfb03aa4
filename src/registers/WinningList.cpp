/*
 * Turns a period into the request address of the winning list, and the JSON reply into pairs of
 * TAXWL column and text. A caller gets the term from Term, passes it to Address, performs the
 * request itself and hands the body to Read. Nothing here keeps state or touches the network or
 * the database.
 */
#include "registers/WinningList.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace WinningList {

QString DefaultHost()
{
    return u"https://api.einvoice.nat.gov.tw"_s;
}

QString DefaultAppID()
{
    return u"RKTM4386617329058"_s;
}

bool Term(const QString &xWL001, QString &xTerm, QString &xError)
{
    bool ok = false;
    const QString year = xWL001.left(4);
    const int value = year.toInt(&ok);
    // The text needs a numeric year and at least six characters; either failure reports the first
    // four characters and leaves xTerm as it was.
    if (!ok || xWL001.trimmed().size() < 6) {
        xError = u"'"_s + year + u"' is not a valid integer value"_s;
        return false;
    }
    // The padding matters for early years: "201002" gives 2010 - 1911 = 99, written as "09902".
    xTerm = QStringLiteral("%1").arg(value - 1911, 3, 10, QLatin1Char('0')) + xWL001.mid(4, 2);
    return true;
}

QString Address(const QString &xHost, const QString &xTerm, const QString &xAppID)
{
    QString host = xHost.trimmed();
    // Trailing slashes go because the path added below starts with its own.
    while (host.endsWith(u'/'))
        host.chop(1);
    return host + u"/PB2CAPIVAN/invapp/InvApp"_s + u"?version=0.2&action=QryWinningList&invTerm="_s + xTerm
        + u"&appID="_s + xAppID;
}

Reply Read(const QByteArray &xBody)
{
    Reply reply;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(xBody, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        reply.shown = QString::fromUtf8(xBody);
        return reply;
    }
    reply.json = true;
    reply.shown = QString::fromUtf8(document.toJson(QJsonDocument::Indented));
    const QJsonObject object = QJsonDocument::fromJson(reply.shown.toUtf8()).object();
    const auto text = [&object](const QString &xName) {
        const QJsonValue value = object.value(xName);
        // A number such as 10000000 is written in full, not as "1e+07"; a missing member gives an
        // empty text.
        return value.isDouble() ? QString::number(value.toDouble(), 'f', 0) : value.toString();
    };
    reply.code = text(u"code"_s);
    reply.message = text(u"msg"_s);
    if (reply.code != u"200"_s)
        return reply;
    QList<QPair<QString, QString>> members { { u"firstPrizeNo1"_s, u"WL006"_s },
        { u"superPrizeNo"_s, u"WL002"_s }, { u"spcPrizeNo"_s, u"WL003"_s }, { u"spcPrizeNo2"_s, u"WL004"_s },
        { u"spcPrizeNo3"_s, u"WL005"_s } };
    for (int i = 1; i <= 10; ++i)
        members.append(
            { u"firstPrizeNo"_s + QString::number(i), u"WL%1"_s.arg(5 + i, 3, 10, QLatin1Char('0')) });
    for (int i = 1; i <= 3; ++i)
        members.append(
            { u"sixthPrizeNo"_s + QString::number(i), u"WL%1"_s.arg(15 + i, 3, 10, QLatin1Char('0')) });
    const char16_t *const amounts[] = { u"superPrizeAmt", u"spcPrizeAmt", u"firstPrizeAmt", u"secondPrizeAmt",
        u"thirdPrizeAmt", u"fourthPrizeAmt", u"fifthPrizeAmt", u"sixthPrizeAmt" };
    // The eight amounts fill WL019 to WL026, so the order of the names decides the column.
    int column = 19;
    for (const char16_t *name : amounts)
        members.append({ QString::fromUtf16(name), u"WL%1"_s.arg(column++, 3, 10, QLatin1Char('0')) });
    for (int i = 0; i < members.size(); ++i) {
        const auto &[member, target] = members[i];
        // The pair at the head already covers firstPrizeNo1, so the one added again by the loop is
        // passed over.
        if ((i > 0 && member == members[0].first) || !object.contains(member)) // firstPrizeNo1 goes first
            continue;
        reply.values.append({ target, text(member) });
    }
    return reply;
}

} // namespace WinningList
