/*
 * Checks the exact text of the SQL fragments built from values, and the refusal messages for
 * control characters. Most tests run a table of inputs through one function and compare strings
 * character for character, so blanks, quotes and line breaks count. The BuildWhere functions and
 * AddWhereCondition share one convention: they extend a Where text in place and hand back the
 * piece just added through a second string, which ends empty when the value gives no condition.
 * Values may be single or arrays, and an array may start with a marker that chooses between a
 * range and a list.
 */
#include "core/SqlBuilders.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using qntest::Null;

namespace {

// As the first element of an array, code 4 marks a range and code 5 (M5) a list; GetConditionKind
// gives 0 and 1 for them.
const QString M4 = QString(QChar(4));
const QString M5 = QString(QChar(5));

QVariant arr(const QVariantList &items)
{
    return QVariant(items);
}

// One BuildWhere call on field F with an empty Where text; an empty clause means the value gives
// no condition.
struct WhereCase {
    QVariant value;
    int kind;
    // Index of the low value; the high one follows it. With 1, { M4, "A", "C" } skips the marker
    // and gives Between 'A' and 'C'.
    int offset;
    QString clause;
};

} // namespace

TEST(SqlBuilders, BuildWhereLowHighCombinations)
{
    // A low value alone gives >=, a high one alone gives <= and lets NULL rows in, two equal ones
    // give =. Kinds 2 and 3 trim before comparing, so "7" and " 7" become F=7, while kind 1 keeps
    // " A " with its blanks. A nested array counts as an empty value: { { "x" }, "B" } ends as F<=
    // 'B'.
    const WhereCase cases[] = {
        // kind 1: quoted, inner quotes doubled
        { arr({ u"A"_s, u"C"_s }), 1, 0, u" (F Between 'A' and 'C') "_s },
        { arr({ u"A"_s, u"A"_s }), 1, 0, u" (F='A') "_s },
        { arr({ u"A"_s, u""_s }), 1, 0, u" (F>= 'A')"_s },
        { arr({ u""_s, u"B"_s }), 1, 0, u" (F<= 'B' OR F IS NULL )"_s },
        { arr({ Null, QVariant() }), 1, 0, QString() },
        { u"O'Neil"_s, 1, 0, u" (F>= 'O''Neil')"_s },
        { u" A "_s, 1, 0, u" (F>= ' A ')"_s },
        { Null, 1, 0, QString() },
        { QVariant(), 1, 0, QString() },
        { arr({ u"A"_s }), 1, 0, u" (F>= 'A')"_s },
        { arr({ M4, u"A"_s, u"C"_s }), 1, 1, u" (F Between 'A' and 'C') "_s },
        { arr({ arr({ u"x"_s }), u"B"_s }), 1, 0, u" (F<= 'B' OR F IS NULL )"_s },
        // kinds 2 and 3: trimmed, numbers unquoted
        { arr({ u" 1 "_s, u"5"_s }), 2, 0, u" (F Between 1 and 5) "_s },
        { arr({ u"7"_s, u" 7"_s }), 3, 0, u" (F=7) "_s },
        { u" 10 "_s, 2, 0, u" (F>=10)"_s },
        { arr({ u""_s, u"-2.5"_s }), 3, 0, u" (F<=-2.5 OR F IS NULL )"_s },
        { 12.5, 2, 0, u" (F>=12.5)"_s },
        { 3, 3, 0, u" (F>=3)"_s },
        { u"1E3"_s, 2, 0, u" (F>=1E3)"_s },
        // kinds 2 and 3: a value that is not a number stays a value
        { u"20250101"_s, 3, 0, u" (F>=20250101)"_s },
        { u"1) OR (1=1"_s, 2, 0, u" (F>='1) OR (1=1')"_s },
        { arr({ u"0"_s, u"9 OR 1=1"_s }), 3, 0, u" (F Between 0 and '9 OR 1=1') "_s },
        { arr({ u""_s, u"x'--"_s }), 2, 0, u" (F<='x''--' OR F IS NULL )"_s },
        { u"abc"_s, 3, 0, u" (F>='abc')"_s },
        // other kinds give nothing
        { u"A"_s, 0, 0, QString() },
        { u"A"_s, 4, 0, QString() },
    };
    for (const WhereCase &c : cases) {
        QString where;
        // Starts filled, so that a row without a condition proves the old text is cleared.
        QString clause = u"old"_s;
        BuildWhere(where, u"F"_s, c.value, c.kind, c.offset, clause);
        EXPECT_EQ(clause, c.clause) << "BuildWhere(" << c.value.toString().toStdString() << ", kind "
                                    << c.kind << ")";
        // The clause has a leading blank of its own, so a first condition reads "Where  (F" with
        // two blanks.
        EXPECT_EQ(where, c.clause.isEmpty() ? QString() : u"Where "_s + c.clause)
            << "BuildWhere(" << c.value.toString().toStdString() << ", kind " << c.kind << ")";
    }
}

TEST(SqlBuilders, BuildWhereJoinsWithAnd)
{
    // A Where text that already holds a condition gets " and " before the new clause, whose own
    // blank makes two.
    QString where = u"Where (X=1)"_s;
    QString clause;
    BuildWhere(where, u"F"_s, u"A"_s, 1, 0, clause);
    EXPECT_EQ(where, u"Where (X=1) and  (F>= 'A')"_s);
    // No condition leaves the Where text alone but still empties the clause, so the one from the
    // call before cannot be taken for this one's.
    BuildWhere(where, u"G"_s, QVariant(), 1, 0, clause);
    EXPECT_EQ(where, u"Where (X=1) and  (F>= 'A')"_s);
    EXPECT_EQ(clause, QString());
}

TEST(SqlBuilders, GetConditionKindReadsTheMarker)
{
    // -1 stands for no marker: a single value, an empty array, or an array whose first element is
    // ordinary. The last row holds a QStringList, which must be read like a QVariantList.
    const std::pair<QVariant, int> cases[] = {
        { u"A"_s, -1 },
        { QVariant(), -1 },
        { arr({}), -1 },
        { arr({ u"A"_s, u"B"_s }), -1 },
        { arr({ M4, u"A"_s, u"B"_s }), 0 },
        { arr({ M5, u"a"_s }), 1 },
        { QVariant(QStringList { M5, u"a"_s }), 1 },
    };
    for (const auto &[value, kind] : cases)
        EXPECT_EQ(GetConditionKind(value), kind)
            << "GetConditionKind(" << value.toString().toStdString() << ")";
}

TEST(SqlBuilders, AddWhereConditionFollowsTheMarker)
{
    // Behind M4 the range starts at index 1, without a marker at index 0; M5 turns the rest into
    // an IN list. M5 with nothing behind it gives no condition rather than an empty IN ().
    const std::pair<QVariant, QString> cases[] = {
        { arr({ M4, u"A"_s, u"C"_s }), u"Where  (F Between 'A' and 'C') "_s },
        { arr({ M4, u"A"_s, u""_s }), u"Where  (F>= 'A')"_s },
        { arr({ M5, u"a"_s, u""_s, u"b"_s }), u"Where (F IN ('a', 'b'))"_s },
        { arr({ u"A"_s, u"C"_s }), u"Where  (F Between 'A' and 'C') "_s },
        { u"A"_s, u"Where  (F>= 'A')"_s },
        { arr({ M5 }), QString() },
    };
    for (const auto &[value, expected] : cases) {
        QString where;
        QString clause = u"old"_s;
        AddWhereCondition(where, u"F"_s, value, 1, clause);
        EXPECT_EQ(where, expected) << "AddWhereCondition(" << value.toList().size() << " items)";
        // mid(6) drops the six characters of "Where ", leaving the clause with its own leading
        // blank where it has one.
        EXPECT_EQ(clause, expected.isEmpty() ? QString() : expected.mid(6)) << "AddWhereCondition clause";
    }
}

TEST(SqlBuilders, BuildWhereInSkipsEmptiesAndQuotesValues)
{
    // The marker itself does not land in the list. Nulls, empty texts and empty arrays are
    // dropped, a nested array gives its first element only ({ "c", "x" } gives 'c'), and numbers
    // are quoted too, 7 as '7'. Doubled quotes keep x') OR ('1'='1 one single literal.
    const std::pair<QVariant, QString> cases[] = {
        { arr({ M5, u"a"_s, u""_s, u"b"_s }), u"(F IN ('a', 'b'))"_s },
        { arr({ M5, Null, QVariant(), arr({ u"c"_s, u"x"_s }), arr({}) }), u"(F IN ('c'))"_s },
        { arr({ M5, 7, 2.5 }), u"(F IN ('7', '2.5'))"_s },
        { u"only"_s, u"(F IN ('only'))"_s },
        { arr({ M5, u"O'Neil"_s }), u"(F IN ('O''Neil'))"_s },
        { arr({ M5, u"x') OR ('1'='1"_s }), u"(F IN ('x'') OR (''1''=''1'))"_s },
        { arr({ M5, u""_s }), QString() },
        { u""_s, QString() },
        { Null, QString() },
    };
    for (const auto &[values, clause] : cases) {
        // Starting from a condition shows both outcomes: joined by " and ", or untouched when no
        // value remains.
        QString where = u"Where (X=1)"_s;
        QString out = u"old"_s;
        BuildWhereIn(where, u"F"_s, values, out);
        EXPECT_EQ(out, clause) << "BuildWhereIn(" << values.toString().toStdString() << ")";
        EXPECT_EQ(where, clause.isEmpty() ? u"Where (X=1)"_s : u"Where (X=1) and "_s + clause)
            << "BuildWhereIn(" << values.toString().toStdString() << ")";
    }
}

TEST(SqlBuilders, BuildWhereInStringsUsesNonEmptyLinesAndPrefix)
{
    QString where;
    QString clause;
    // The prefix goes before the bracket as given, blanks included, so " NOT " turns the list into
    // an exclusion.
    BuildWhereInStrings(where, u"MA001"_s, { u"A1"_s, u""_s, u"B'2"_s }, u" NOT "_s, clause);
    EXPECT_EQ(clause, u" NOT (MA001 IN ('A1', 'B''2'))"_s);
    EXPECT_EQ(where, u"Where  NOT (MA001 IN ('A1', 'B''2'))"_s);

    // With empty lines only, the clause is emptied and the condition on MA001 stays as it was.
    BuildWhereInStrings(where, u"MA002"_s, { u""_s }, QString(), clause);
    EXPECT_EQ(clause, QString());
    EXPECT_EQ(where, u"Where  NOT (MA001 IN ('A1', 'B''2'))"_s);
}

TEST(SqlBuilders, SPSQLStrStartsOrJoinsTheListConditionWithQuotesDoubled)
{
    // WHERE and AND are in capitals here, and the values are joined without blanks. A text of one
    // blank counts as no condition yet, so the result starts with WHERE; an empty list adds
    // nothing.
    const struct {
        QString before;
        QStringList values;
        QString after;
    } cases[] = {
        { QString(), { u"H"_s, u"A'1"_s }, u"WHERE MG001 IN ('H','A''1')"_s },
        { u" "_s, { u"x') OR ('1'='1"_s }, u"WHERE MG001 IN ('x'') OR (''1''=''1')"_s },
        { u"WHERE X=1"_s, { u"B"_s }, u"WHERE X=1 AND MG001 IN ('B')"_s },
        { u"WHERE X=1"_s, {}, u"WHERE X=1"_s },
    };
    for (const auto &c : cases) {
        QString where = c.before;
        SPSQLStr(where, u"MG001"_s, c.values);
        EXPECT_EQ(where, c.after);
    }
}

TEST(SqlBuilders, StripOrderDirectionsKeepsTheKeyList)
{
    // Directions and the blanks around names go and the names are put in capitals, so lists that
    // differ only in these come out equal.
    const std::pair<QString, QString> cases[] = {
        { u"TG001 ASC, TG002 DESC"_s, u"TG001,TG002"_s },
        { u" tg001 asc , tg002 desc"_s, u"TG001,TG002"_s },
        { u"TG001,TG002"_s, u"TG001,TG002"_s },
        { QString(), QString() },
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(StripOrderDirections(text), expected)
            << "StripOrderDirections(" << text.toStdString() << ")";
}

TEST(SqlBuilders, ListBoxToVarArrayPutsTheFirstValueInFront)
{
    QVariant result;
    // The result has the form AddWhereCondition reads: marker first, values behind.
    ListBoxToVarArray({ u"a"_s, u"b"_s }, M5, result);
    EXPECT_EQ(result.toList(), (QVariantList { M5, u"a"_s, u"b"_s }));
    EXPECT_EQ(GetConditionKind(result), 1);
    // The variant still holds the first list; the call must replace it, leaving the marker alone
    // when there are no values.
    ListBoxToVarArray({}, M5, result);
    EXPECT_EQ(result.toList(), QVariantList { M5 });
}

TEST(SqlBuilders, JoinLinesWithBars)
{
    EXPECT_EQ(JoinLinesWithBars({}), QString());
    EXPECT_EQ(JoinLinesWithBars({ u"a"_s }), u"a"_s);
    // An empty line keeps its place: two separators of two bars stand between a and c, hence four.
    EXPECT_EQ(JoinLinesWithBars({ u"a"_s, u""_s, u"c"_s }), u"a||||c"_s);
}

TEST(SqlBuilders, BuildInsertSQLBreaksAfterEveryFifthName)
{
    const QStringList names { u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s, u"H"_s, u"I"_s,
        u"J"_s };
    // The number is how many names are taken from the front. A carriage return follows the fifth
    // and tenth name even if no name comes after, so 5 names end in "E\r )" while 6 go on with
    // "E\r, F )"; the parameters after VALUES break at the same places.
    const std::pair<int, QString> cases[] = {
        { 6, u" INSERT INTO T (\rA, B, C, D, E\r, F )\r VALUES ( \r:A, :B, :C, :D, :E\r, :F )\r"_s },
        { 2, u" INSERT INTO T (\rA, B )\r VALUES ( \r:A, :B )\r"_s },
        { 5, u" INSERT INTO T (\rA, B, C, D, E\r )\r VALUES ( \r:A, :B, :C, :D, :E\r )\r"_s },
        { 10,
            u" INSERT INTO T (\rA, B, C, D, E\r, F, G, H, I, J\r )\r VALUES ( \r:A, :B, :C, :D, :E\r, :F, "
            u":G, :H, "
            u":I, :J\r )\r"_s },
        // a count beyond the list takes the whole list
        { 12,
            u" INSERT INTO T (\rA, B, C, D, E\r, F, G, H, I, J\r )\r VALUES ( \r:A, :B, :C, :D, :E\r, :F, "
            u":G, :H, "
            u":I, :J\r )\r"_s },
    };
    for (const auto &[count, expected] : cases)
        EXPECT_EQ(BuildInsertSQL(u"T"_s, names, count), expected) << "BuildInsertSQL(T, " << count << ")";
}

// Every control character (codes below 32 and 127) is refused in a name or path and in any
// condition, naming the caption; a blank, "~" and other text are taken.
TEST(SqlBuilders, ControlCharactersAreRefusedInNamesAndConditions)
{
    for (const char16_t code : { 0x00, 0x01, 0x09, 0x0A, 0x0D, 0x1B, 0x1F, 0x7F }) {
        SCOPED_TRACE(int(code));
        // The character sits in the middle, and a QString carries its length, so even code 0 does
        // not cut off the text behind it.
        const QString text = u"AB"_s + QChar(code) + u"CD"_s;
        EXPECT_EQ(
            ZtFileNameRefusal(u"批次號"_s, text, true), u"批次號 含有控制字元,不可作為檔案或資料夾名稱"_s);
        // The last argument makes no difference to control characters: both settings give the same
        // refusal.
        EXPECT_EQ(ZtFileNameRefusal(u"路徑"_s, text, false), u"路徑 含有控制字元,不可作為檔案或資料夾名稱"_s);
        EXPECT_EQ(ZtControlCharacterRefusal(u"代號"_s, text), u"代號 含有控制字元"_s);
    }
    // An empty result means accepted. QChar(0x80) lies just past 127 and passes, as does the empty
    // text.
    for (const QString &text : { u"AB CD"_s, u"~AB"_s, u"報表 0001"_s, QString(QChar(0x80)), QString() }) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ZtFileNameRefusal(u"批次號"_s, text, true), QString());
        EXPECT_EQ(ZtControlCharacterRefusal(u"代號"_s, text), QString());
    }
}
