// Document numbering.
#include "data/NumberingService.h"

#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/TextUtils.h"
#include "data/DataContext.h"
#include "data/OwnQuery.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

NumberingService::NumberingService(
    const DataContext &context, ParameterReader readParameter, AppService appService)
    : FContext(context), FReadParameter(std::move(readParameter)), FAppService(std::move(appService))
{
}

namespace {

// The numbering rule of a document type (CMSMQ), with its NULL defaults.
struct NumberRule {
    int kind = 0; // MQ004
    int yearDigits = 2; // MQ005
    int width = 5; // MQ006
    int widthOrZero = 0; // MQ006, NULL read as 0
};

int intOr(const TField &field, int nullValue)
{
    return field.isNull() ? nullValue : field.asInteger();
}

QVariantList asList(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList { value };
}

// The date prefix of numbering kinds 1, 2 and 5.
QString datePrefix(const NumberRule &rule, const QString &date)
{
    const int dateKind = plat::strToInt(Glb->SysValue.value(1));
    QString year, month, day;
    SplitCompactDate(date, dateKind, year, month, day);
    const QString yearPart = year.size() >= rule.yearDigits
        ? year.right(rule.yearDigits)
        : PadLeftAnsi(year, { rule.yearDigits, int(u'0') });
    if (rule.kind == 1)
        return yearPart + month + day;
    if (rule.kind == 2)
        return yearPart + month;
    return yearPart;
}

// The value of a text expression that is a whole number (digits only, at most
// 18 of them: a bigint); NULL for any other text. The digits are listed: a range
// would take other characters that some collations sort among them.
QString wholeNumberSql(const QString &text)
{
    return u"CASE WHEN "_s + text + u" NOT LIKE '%[^0123456789]%' AND LEN("_s + text
        + u") BETWEEN 1 AND 18 THEN CAST("_s + text + u" AS bigint) END"_s;
}

QString quotedName(const QString &name)
{
    return u'[' + QString(name).replace(u"]"_s, u"]]"_s) + u']';
}

} // namespace

// The document number by the CMSMQ rule. database empty: the company database
// through "$$" (and the length test of customer PLV); else that database.
bool NumberingService::GetAutoNo(const QString &table, const QString &headKeys, const QVariant &headKeyValues,
    const QString &date, const QString &database, QString &autoNo)
{
    const QVariantList values = asList(headKeyValues);
    if (plat::trim(values.value(0).toString()).isEmpty())
        return true;
    OwnQuery query = OwnQuery::company(FContext.Company, u"qryOther"_s);
    try {
        const QString prefixDB = database.isEmpty() ? QString() : quotedName(database) + u".."_s;
        FContext.PrepareSQL(&query,
            u"select MQ004,MQ005,MQ006,MQ007,FLAG from "_s + prefixDB + u"CMSMQ where MQ001=:MQ001"_s, false);
        if (!FContext.RunSQL(&query, QVariantList { values.value(0) }, 0, false))
            throw plat::Error(Glb->runSqlError);
        NumberRule rule;
        if (!query.isEmpty()) {
            rule.kind = intOr(query.fieldByName(u"MQ004"_s), 0);
            rule.yearDigits = intOr(query.fieldByName(u"MQ005"_s), 2);
            rule.width = intOr(query.fieldByName(u"MQ006"_s), 5);
            rule.widthOrZero = intOr(query.fieldByName(u"MQ006"_s), 0);
        }
        query.close();
        if (rule.kind != 1 && rule.kind != 2 && rule.kind != 3 && rule.kind != 5)
            return true;

        QStringList keys = headKeys.split(u',');
        for (QString &key : keys)
            key = plat::trim(key);
        const QString number = keys.last();
        keys.removeLast();
        const QString source = database.isEmpty() ? u"$$"_s + table : prefixDB + table;
        const QString prefix = rule.kind == 3 ? QString() : datePrefix(rule, date);
        // Every stored number of the prefix whose rest is a whole number counts by
        // its value, of whatever width it was stored at: the next number is greater
        // than each of them, so none is handed out again. A rest with other
        // characters (typed by hand) does not count.
        const QString stored = u"LTRIM(RTRIM("_s + number + u"))"_s;
        const QString value = wholeNumberSql(u"SUBSTRING("_s + stored + u","_s
            + QString::number(prefix.size() + 1) + u",LEN("_s + stored + u"))"_s);
        // Customer PLV counts only the numbers of the rule's length.
        const bool fitOnly = rule.kind != 3 && database.isEmpty() && Glb->CustomID == u"PLV"_s;
        const qsizetype fitLength = rule.widthOrZero + prefix.size();
        QString select = u" select max("_s + value + u") MAXVALUE"_s;
        if (fitOnly)
            select += u", max(CASE WHEN LEN("_s + stored + u")="_s + QString::number(fitLength) + u" THEN "_s
                + value + u" END) MAXFIT"_s;
        // Kind 3 fails over a greatest stored text that is no number.
        if (rule.kind == 3)
            select += u", max("_s + stored + u") MAXTEXT"_s;
        QStringList lines { select + u" from "_s + source + u" "_s + table };
        QVariantList params;
        if (rule.kind != 3) {
            lines << u" where "_s + number + u" like :SEQ"_s;
            params << QVariant(prefix + u'%');
        }
        for (qsizetype i = 0; i < keys.size(); ++i) {
            lines << (i == 0 && rule.kind == 3 ? u" where "_s : u" and "_s) + keys[i] + u"=:"_s + keys[i];
            params << values.value(i);
        }
        FContext.PrepareSQL(&query, lines.join(u"\r\n"_s), false);
        if (!FContext.RunSQL(&query, params, 0, false))
            throw plat::Error(Glb->runSqlError);
        const qint64 highest = query.fieldByName(u"MAXVALUE"_s).asLargeInt();
        const qint64 highestFit = fitOnly ? query.fieldByName(u"MAXFIT"_s).asLargeInt() : highest;
        const QString greatestText = rule.kind == 3 ? query.fieldByName(u"MAXTEXT"_s).asString() : QString();
        query.close();
        if (rule.kind == 3) {
            qint64 greatest = 0;
            if (!greatestText.isEmpty() && (!plat::tryStrToInt64(greatestText, greatest) || greatest < 0)) {
                autoNo = LangText(u"錯誤"_s, u"Error"_s);
                return false;
            }
            autoNo = ZeroPad(rule.width, highest + 1);
            return true;
        }
        autoNo = prefix + ZeroPad(rule.width, highestFit + 1);
        // A number that outgrew the rule's length is checked against the longer ones too.
        if (fitOnly && autoNo.size() != fitLength)
            autoNo = prefix + ZeroPad(rule.width, highest + 1);
        return true;
    } catch (const std::exception &) {
        // The caller answers the failure; the error text stays in Glb->runSqlError.
        query.close();
        return false;
    }
}

// Highest value plus one of a " SELECT MAX(...) as SN" statement; -1 on any failure.
int NumberingService::serial(const QString &sql)
{
    try {
        OwnQuery query = OwnQuery::company(FContext.Company, u"Query1"_s);
        FContext.PrepareSQL(&query, sql, true);
        if (!FContext.RunSQL(&query, QVariant(), 0, false))
            return -1;
        const TField &sn = query.fieldByName(u"SN"_s);
        // Text of either width: the embedded database hands expressions back as wide text.
        const TFieldType type = sn.dataType();
        if (type == TFieldType::String || type == TFieldType::WideString || type == TFieldType::FixedChar)
            return plat::strToIntDef(plat::trim(sn.asString()), 0) + 1;
        return (sn.isNull() ? 0 : sn.asInteger()) + 1;
    } catch (const std::exception &) {
        return -1; // the caller's "no serial"
    }
}

// Runs a statement on a company query with the values; raises its failure.
void NumberingService::runOrRaise(
    TADOQuery &query, const QString &sql, const QVariantList &values, bool rebuild)
{
    FContext.PrepareSQL(&query, sql, rebuild);
    if (!FContext.RunSQL(&query, values, 0, false))
        throw plat::Error(Glb->runSqlError);
}

// Draws the next value of a counter kept in CMSKB. The counter is raised in the
// database first and read back in the same transaction: the raise locks the row
// until the draw ends (on both database kinds), so two workstations never draw
// the same value. A missing row is created with the default first. A text that
// is not a whole number counts as notANumber. Raises when the counter cannot
// be written.
qint64 NumberingService::drawCounter(
    const QString &key, const QString &def, const QString &type, const QString &description, int notANumber)
{
    const QString trimmed = u"LTRIM(RTRIM(KB002))"_s;
    const QString raise = u"UPDATE CMSKB SET KB002=CAST(COALESCE("_s + wholeNumberSql(trimmed) + u","_s
        + QString::number(notANumber) + u")+1 AS varchar(20)) WHERE KB001=:KB001 "_s;
    OwnQuery raiseQuery = OwnQuery::company(FContext.Company, u"Update1"_s);
    OwnQuery readQuery = OwnQuery::company(FContext.Company, u"Update2"_s);
    TADOConnection &connection = FContext.Company;
    plat::db::Transaction transaction(connection, plat::db::Transaction::JoinOuter);
    try {
        runOrRaise(raiseQuery, raise, { key }, true);
        if (raiseQuery.rowsAffected() == 0) {
            FReadParameter(key, def, type, description);
            runOrRaise(raiseQuery, raise, { key }, true);
        }
        if (raiseQuery.rowsAffected() != 1)
            throw plat::Error(u"XXX CMSKB "_s + key + u": counter not written"_s);
        runOrRaise(readQuery, u"SELECT KB002 FROM CMSKB WHERE KB001=:KB001 "_s, { key }, false);
        const qint64 value = plat::strToInt64(readQuery.fieldByName(u"KB002"_s).asString());
        transaction.commit();
        return value;
    } catch (...) {
        transaction.rollback();
        throw;
    }
}

QString NumberingService::GetTableKey(const QString &xTable, const QString &xDefault, int xLen)
{
    const qint64 value = drawCounter(xTable, xDefault, u"N"_s, xTable + u" 流水號 "_s, -1);
    return ZeroPad(xLen, value);
}

int NumberingService::GetSerial2(const QString &xField, const QString &xTable)
{
    return serial(u" SELECT MAX("_s + xField + u") as SN from "_s + xTable + u" "_s);
}

int NumberingService::GetSerial3(const QString &xField, const QString &xTable, int xWidth)
{
    return serial(u" SELECT MAX("_s + xField + u") as SN from "_s + xTable + u" WHERE LEN("_s + xField
        + u")="_s + QString::number(xWidth));
}

QString NumberingService::DoGetTAXMC211(const QString &xMC009, const QString &xMC002)
{
    const QString period = xMC002.mid(2, 4);
    const qint64 value = drawCounter(u"TAXMC211"_s + xMC009 + period, u"0"_s, u"C"_s, u"折讓單流水號"_s, 0);
    return xMC009 + period + ZeroPad(4, value);
}

QString NumberingService::DoGetVIPNO()
{
    const QString sql = u"SELECT MAX(POSMF.VIPNO) AS A FROM POSMF WITH (NOLOCK) "_s;
    Glb->ApServiceDataStr = u"SimpleSql,SQL="_s + sql;
    try {
        const QVariant reply = FAppService(u"SimpleSQL"_s, QVariantList { sql, u"A"_s, FContext.DBName },
            Glb->ApDBName, u"DU_ZidivodO.Class1"_s);
        if (reply.typeId() != QMetaType::QVariantList)
            return QString();
        const QVariant row = reply.toList().value(0);
        if (row.typeId() != QMetaType::QVariantList || row.toList().isEmpty())
            return QString();
        const QVariant first = row.toList().first();
        const QString text = plat::db::isNull(first) ? QString() : first.toString();
        return ZeroPad(8, qint64(plat::strToIntDef(text, 0)) + 1);
    } catch (const std::exception &) {
        return QString(); // no server: no number
    }
}

QString NumberingService::GetPOSNO(const QString &xTable, const QString &xKeyField, const QString &xStoreno,
    const QString &xDate, const QString &xPosID)
{
    const QString store = xKeyField.section(u',', 0, 0);
    const QString number = xKeyField.section(u',', 1);
    const QString prefix = YmdToRocCode(xDate) + xPosID;
    OwnQuery query = OwnQuery::company(FContext.Company, u"Query1"_s);
    // The store and the prefix are values: they travel as parameters.
    runOrRaise(query,
        u"SELECT MAX("_s + number + u") AS A FROM "_s + xTable + u" WHERE "_s + store + u"=:STORENO AND ("_s
            + number + u" like :PREFIX) AND ("_s + number + u" < :LIMIT)"_s,
        QVariantList { xStoreno, QString(prefix + u'%'), QString(prefix + u"9900"_s) }, true);
    const int sequence = plat::strToIntDef(query.fieldByName(u"A"_s).asString().mid(9, 4), 0);
    return prefix + ZeroPad(4, sequence + 1);
}

namespace {

// A base-62 code of any length; up to two digits exactly as Base62ToInt reads them.
qint64 base62Value(const QString &code)
{
    if (code.size() <= 2)
        return Base62ToInt(code);
    qint64 value = 0;
    for (const QChar c : code)
        value = value * 62 + Base62ToInt(QString(c));
    return value;
}

} // namespace

QString NumberingService::DoGeneMB013(const QString &xMB005)
{
    const int restWidth = 8 - int(xMB005.size());
    OwnQuery query = OwnQuery::company(FContext.Company, u"Query5"_s);
    runOrRaise(query, u" SELECT MAX(MB013) AS A FROM INVMB WHERE LEN(MB013)=8 AND MB013 like :MB013 "_s,
        QVariantList { QString(xMB005 + u'%') }, true);
    const QString rest = query.fieldByName(u"A"_s).asString().mid(xMB005.size(), restWidth);
    if (rest.isEmpty())
        return xMB005 + ZeroPad(restWidth, 1);
    qint64 value = 0;
    if (plat::tryStrToInt64(rest, value))
        return xMB005 + ZeroPad(restWidth, value + 1);
    return xMB005 + PadLeftAnsi(IntToBase62(base62Value(rest) + 1), { restWidth, int(u'0') });
}

QString NumberingService::GetBarcode19(TDataSet *xDataSet, bool isNew)
{
    (void)xDataSet, (void)isNew;
    return QString();
}

QString NumberingService::DoGeneINVMB001(const QString &mKind, const QString &mModel, const QString &mSize,
    const QString &mColor, const QString &mSup_NO, bool &mFound, bool isNew)
{
    (void)mKind, (void)mModel, (void)mSize, (void)mColor, (void)mSup_NO, (void)mFound, (void)isNew;
    return QString();
}
