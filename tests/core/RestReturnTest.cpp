/*
 * Exercises TRestReturn, which carries the outcome of a call as six values (log, result, message,
 * Data, rowsAffected, errorLog) along with two pointers, obj and parent. The values travel in
 * three forms that must rebuild the object: text split by ||, a variant list and JSON. Other tests
 * cover clearing, the growing logs and the box shown at the end. The last ones check the free
 * functions that write result JSON, escape tabs and read numbered keys.
 */
#include "core/RestReturn.h"
#include "platform/Clock.h"
#include "platform/MessageService.h"
#include "platform/TrimText.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <gtest/gtest.h>

namespace {

// The values differ from what clear leaves, so a field lost in a copy shows up. Quotes, a
// backslash, carriage returns and Chinese text strain the escaping of the JSON form.
TRestReturn filled()
{
    TRestReturn r;
    r.log = u"line1\rline2"_s;
    r.result = true;
    r.message = u"訊息 \"quoted\" \\ end"_s;
    r.Data = u"[{\"a\":1}]"_s;
    r.rowsAffected = 7;
    r.errorLog = u"\rXXX e"_s;
    return r;
}

// Compares the six values and leaves out obj and parent, because assign, varToClass and
// assignByJson treat the pointers differently.
void expectSameValues(const TRestReturn &a, const TRestReturn &b)
{
    EXPECT_EQ(a.log, b.log);
    EXPECT_EQ(a.result, b.result);
    EXPECT_EQ(a.message, b.message);
    EXPECT_EQ(a.Data, b.Data);
    EXPECT_EQ(a.rowsAffected, b.rowsAffected);
    EXPECT_EQ(a.errorLog, b.errorLog);
}

} // namespace

TEST(RestReturn, ClearVariantsKeepOrDropTheReferences)
{
    const QJsonValue value(1);
    TRestReturn outer;
    TRestReturn r = filled();
    r.obj = &value;
    r.parent = &outer;

    // After clear a row count of -1 stands for no count, as 0 would be a valid answer. Both
    // pointers stay.
    r.clear();
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.rowsAffected, -1);
    EXPECT_EQ(r.log + r.message + r.Data + r.errorLog, QString());
    EXPECT_EQ(r.obj, &value);
    EXPECT_EQ(r.parent, &outer);

    r.clearTrue();
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.parent, &outer);

    // clearAll also drops the parent but still keeps obj, which is easy to miss given its name.
    r.clearAll();
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.parent, nullptr);
    EXPECT_EQ(r.obj, &value);

    r.errorLog = u"x"_s;
    r.ok();
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.errorLog, QString());
}

TEST(RestReturn, LogsGrowWithCarriageReturns)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 89)));
    TRestReturn r;
    // The carriage return goes in front of an entry, the first one included, so a log that is not
    // empty starts with one.
    r.AddResult(u"a"_s);
    r.AddResult(u"b"_s);
    EXPECT_EQ(r.log, u"\ra\rb"_s);

    r.result = true;
    // The returned text has the time stamp but neither the carriage return nor the XXX mark, which
    // go into errorLog alone. The call also turns result to false.
    EXPECT_EQ(r.addResultError(u"first"_s), u"2025-03-04 05:06:07.089 first"_s);
    r.addResultError(u"second"_s);
    EXPECT_FALSE(r.result);
    EXPECT_EQ(
        r.getResultError(), u"\rXXX 2025-03-04 05:06:07.089 first\rXXX 2025-03-04 05:06:07.089 second"_s);
}

TEST(RestReturn, ShowErrorShowsTheErrorLogOrOk)
{
    plat::ScopedHeadlessMessages boxes;
    TRestReturn r;
    r.clear();
    // A failure without any error text gets a default one, and it is stored in errorLog as well as
    // shown.
    EXPECT_FALSE(r.showError(false));
    EXPECT_EQ(r.errorLog, u"錯誤!"_s);

    r.ok();
    // Error text outweighs the flag: with result true and errorLog filled, the call reports
    // failure and sets result to false.
    r.errorLog = u"late error"_s;
    EXPECT_FALSE(r.showError(false));
    EXPECT_FALSE(r.result);

    r.ok();
    // On success the argument decides whether an OK box appears, so the four calls leave three
    // boxes.
    EXPECT_TRUE(r.showError(false));
    EXPECT_TRUE(r.showError(true));

    const auto &shown = boxes->recorded();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].request.text, u"錯誤!"_s);
    EXPECT_EQ(shown[1].request.text, u"late error"_s);
    EXPECT_EQ(shown[2].request.text, u"OK"_s);
    EXPECT_EQ(shown[2].request.buttons, QList<int> { plat::mrOk });
}

TEST(RestReturn, TextFormFillsTheSixValues)
{
    TRestReturn r;
    // The parts come in the order log, result, message, Data, rowsAffected, errorLog.
    EXPECT_TRUE(r.string2Class(u"L||true||M||D||12||E"_s));
    EXPECT_EQ(r.toVariant(), (QVariantList { u"L"_s, true, u"M"_s, u"D"_s, 12, u"E"_s }));

    // Too few parts return false but still fill the object: parts that are there are taken, the
    // others reset to empty or 0, so the 12 and E from the call before are gone. Only lower-case
    // true counts as true.
    EXPECT_FALSE(r.string2Class(u"L||TRUE||M"_s));
    EXPECT_EQ(r.toVariant(), (QVariantList { u"L"_s, false, u"M"_s, QString(), 0, QString() }));

    // Empty parts keep their place, and x3 is no number, so the row count becomes 0.
    r.string2Class(u"||true||||||x3||"_s);
    EXPECT_EQ(r.toVariant(), (QVariantList { QString(), true, QString(), QString(), 0, QString() }));
}

TEST(RestReturn, ArrayFormRoundTrip)
{
    const TRestReturn source = filled();
    TRestReturn target;
    // varToClass returns the object itself, which lets calls be chained; comparing addresses rules
    // out a copy.
    EXPECT_EQ(&target.varToClass(source.toVariant()), &target);
    expectSameValues(target, source);

    // A short list is accepted, and the values it lacks are reset, not kept from the earlier fill.
    target.varToClass({ u"only log"_s });
    EXPECT_EQ(
        target.toVariant(), (QVariantList { u"only log"_s, false, QString(), QString(), 0, QString() }));
}

TEST(RestReturn, AssignCopiesAllButTheParent)
{
    const QJsonValue value(u"v"_s);
    TRestReturn outer;
    TRestReturn source = filled();
    source.obj = &value;
    source.parent = &outer;

    TRestReturn target;
    EXPECT_TRUE(target.assign(&source));
    expectSameValues(target, source);
    EXPECT_EQ(target.obj, &value);
    // The parent belongs to the place of the source object, so a copy must not point to it; obj is
    // shared with the source.
    EXPECT_EQ(target.parent, nullptr);

    EXPECT_FALSE(target.assign(nullptr));
    // Only the end is compared, because the entry begins with a time stamp and this test does not
    // fix the clock.
    EXPECT_TRUE(target.errorLog.endsWith(u" restReturn assign 傳入的xData 是nil"_s))
        << target.errorLog.toStdString();
}

TEST(RestReturn, JsonFormRoundTrip)
{
    for (bool result : { true, false }) {
        TRestReturn source = filled();
        source.result = result;
        const QString json = source.stringify();
        EXPECT_EQ(source.toJsonString(), json);

        const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
        // QJsonObject returns its keys sorted, so this list shows which keys exist and not the
        // order they are written in. The field Data is written as data, and the two pointers have
        // no key.
        EXPECT_EQ(object.keys(),
            (QStringList {
                u"data"_s, u"errorLog"_s, u"log"_s, u"message"_s, u"result"_s, u"rowsAffected"_s }));

        const QJsonValue value;
        TRestReturn target;
        // Both pointers are set beforehand so that the checks below can tell that reading JSON
        // resets them.
        target.obj = &value;
        target.parent = &source;
        QString error = u"old"_s;
        EXPECT_TRUE(target.assignByJson(json, error)) << json.toStdString();
        EXPECT_EQ(error, QString());
        expectSameValues(target, source);
        EXPECT_EQ(target.obj, nullptr);
        EXPECT_EQ(target.parent, nullptr);
    }
}

TEST(RestReturn, AssignByJsonReadsLiteralsAndTexts)
{
    // Numbers and booleans may arrive as JSON literals or as text. Null becomes empty text, and an
    // array under data is kept as its compact JSON.
    TRestReturn r;
    QString error;
    EXPECT_TRUE(r.assignByJson(
        u"{\"log\":\"\",\"result\":true,\"message\":\"m\",\"data\":\"x\",\"rowsAffected\":\"3\",\"errorLog\":\"\"}"_s,
        error));
    EXPECT_EQ(r.toVariant(), (QVariantList { QString(), true, u"m"_s, u"x"_s, 3, QString() }));

    EXPECT_TRUE(r.assignByJson(
        u"{\"log\":\"l\",\"result\":\"true\",\"message\":null,\"data\":[1,2],\"rowsAffected\":4,\"errorLog\":\"e\"}"_s,
        error));
    EXPECT_EQ(r.toVariant(), (QVariantList { u"l"_s, true, QString(), u"[1,2]"_s, 4, u"e"_s }));

    // Values that cannot be read do not fail the call: True with a capital gives false and n/a
    // gives 0, while the return value stays true.
    EXPECT_TRUE(r.assignByJson(
        u"{\"log\":\"\",\"result\":\"True\",\"message\":\"\",\"data\":\"\",\"rowsAffected\":\"n/a\",\"errorLog\":\"\"}"_s,
        error));
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.rowsAffected, 0);
}

TEST(RestReturn, AssignByJsonPlainSuccessAndFailures)
{
    // An empty answer or OK in any case is accepted without JSON. The return value is then true
    // while the object is left as after clear, with result false and -1 rows, so a caller must
    // look at the return value here and not at result.
    for (const QString &answer : { u"OK"_s, u"ok"_s, u"oK"_s, QString() }) {
        TRestReturn r = filled();
        QString error = u"old"_s;
        EXPECT_TRUE(r.assignByJson(answer, error)) << "assignByJson(" << answer.toStdString() << ")";
        EXPECT_EQ(error, QString());
        EXPECT_FALSE(r.result) << "assignByJson(" << answer.toStdString() << ")";
        EXPECT_EQ(r.rowsAffected, -1) << "assignByJson(" << answer.toStdString() << ")";
        EXPECT_EQ(r.log, QString());
    }

    // All six keys are required: the first text lacks only errorLog. The word OK must be the whole
    // answer, so okay fails as bad JSON.
    const QString failures[] = {
        u"{\"log\":\"\",\"result\":true,\"message\":\"m\",\"data\":\"x\",\"rowsAffected\":\"3\"}"_s,
        u"[1,2]"_s,
        u"not json"_s,
        u"{\"log\":"_s,
        u"okay"_s,
    };
    for (const QString &answer : failures) {
        TRestReturn r;
        QString error;
        EXPECT_FALSE(r.assignByJson(answer, error)) << "assignByJson(" << answer.toStdString() << ")";
        EXPECT_FALSE(error.isEmpty()) << "assignByJson(" << answer.toStdString() << ")";
    }

    // fields read before the missing key keep their values
    TRestReturn r;
    QString error;
    // Keys are read one after another and reading stops at data, the first one missing, which the
    // error names. A failed call can therefore leave the object partly filled.
    EXPECT_FALSE(r.assignByJson(u"{\"log\":\"L\",\"result\":true,\"message\":\"M\"}"_s, error));
    EXPECT_TRUE(error.contains(u"data"_s)) << error.toStdString();
    EXPECT_EQ(r.log, u"L"_s);
    EXPECT_EQ(r.message, u"M"_s);
}

TEST(RestReturn, ResultJsonKeepsTheLayoutAndEscapesTheMessage)
{
    // The data text goes in as it is, without quotes or escaping, so the caller must pass valid
    // JSON. The key is rowAffected, unlike the rowsAffected that assignByJson reads.
    EXPECT_EQ(ResultJson(true, u"done"_s, u"[]"_s, 0),
        u"{\"result\":true,\"message\":\"done\",\"data\":[],\"rowAffected\":0}"_s);
    EXPECT_EQ(ResultJson(false, u"失敗"_s, u"[{\"a\":1}]"_s, -1),
        u"{\"result\":false,\"message\":\"失敗\",\"data\":[{\"a\":1}],\"rowAffected\":-1}"_s);

    // Parsing the output back proves the escaping: an unescaped quote or line break would make the
    // document invalid.
    const QString message = u"say \"hi\" \\ path\nnext\ttab"_s;
    const QString json = ResultJson(true, message, u"[1]"_s, 5);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
    EXPECT_EQ(document.object().value(u"message"_s).toString(), message);
    EXPECT_EQ(document.object().value(u"rowAffected"_s).toInt(), 5);
    EXPECT_EQ(document.object().value(u"data"_s).toArray().size(), 1);
}

TEST(RestReturn, ResultJsonWithPridExactText)
{
    // In this layout data and rowAffected are both quoted texts, so a reader gets the string [1]
    // and not an array, and empty data still gives a valid document.
    EXPECT_EQ(ResultJsonWithPrid(true, u"saved"_s, QString(), 2, u"COPI08"_s),
        u"{\"result\":true,\"message\":\"prid:COPI08 saved\",\"data\":\"\",\"rowAffected\":\"2\"}"_s);
    EXPECT_EQ(ResultJsonWithPrid(false, u"a\"b"_s, u"[1]"_s, 0, u"X"_s),
        u"{\"result\":false,\"message\":\"prid:X a\\\"b\",\"data\":\"[1]\",\"rowAffected\":\"0\"}"_s);
}

TEST(RestReturn, EscapeAndUnescapeTabs)
{
    // Tabs are turned into \t before the ends are trimmed, so tabs at the ends survive while
    // spaces there are lost. Three question marks become full-width ones.
    const std::pair<QString, QString> cases[] = {
        { u"  a\tb  "_s, u"a\\tb"_s },
        { u"\ta\t"_s, u"\\ta\\t"_s },
        { u"what???"_s, u"what？？？"_s },
        { QString(), QString() },
    };
    for (const auto &[text, escaped] : cases) {
        EXPECT_EQ(EscapeTabs(text), escaped) << "EscapeTabs(" << text.toStdString() << ")";
        // The trip back is not exact: the result equals the trimmed text with the marks already
        // replaced. The copy is needed because replace changes its string in place.
        EXPECT_EQ(UnescapeTabs(escaped), plat::trim(QString(text).replace(u"???"_s, u"？？？"_s)))
            << "UnescapeTabs(" << escaped.toStdString() << ")";
    }
    EXPECT_EQ(UnescapeTabs(u" x\\ty??? "_s), u"x\ty？？？"_s);
}

TEST(RestReturn, JsonToVarArrayReadsNumberedKeys)
{
    // Values come back as text whatever their JSON type, so 5 and true turn into strings.
    EXPECT_EQ(JsonToVarArray(u"{\"1\":\"a\",\"2\":5,\"3\":true,\"4\":\"中\"}"_s),
        (QVariantList { u"a"_s, u"5"_s, u"true"_s, u"中"_s }));
    // keys with a gap: the missing key gives an empty text
    EXPECT_EQ(JsonToVarArray(u"{\"1\":\"a\",\"3\":\"c\"}"_s), (QVariantList { u"a"_s, QString() }));
    EXPECT_EQ(JsonToVarArray(u"{}"_s), QVariantList());
    EXPECT_EQ(JsonToVarArray(u"not json"_s), QVariantList());
    EXPECT_EQ(JsonToVarArray(u"[\"a\"]"_s), QVariantList());
}
