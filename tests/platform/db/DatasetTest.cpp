/*
 * Drives the in-memory dataset through its public calls and checks what can be seen from outside:
 * field values and texts, event order, cursor position, clones, cached changes, observer calls and
 * reopening. Small helpers load a three-row table, turn a raised error into its message and log
 * callbacks as strings, so that a whole sequence is compared in one expectation. Each test builds
 * its own datasets and shares nothing with the others. Within a test the steps often build on each
 * other: the cursor, sort order and rows left by one step are the start of the next, so an added
 * or moved step shifts the expectations below it.
 */
#include "platform/db/Dataset.h"
#include "platform/Errors.h"
#include "platform/db/DbTestSupport.h"
#include "platform/db/Field.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace plat::db;
using namespace qntest;

namespace {

// ID, NAME(10), QTY: 1 apple 2.5, 2 Banana 1, 3 cherry 4.
void loadItems(Dataset &ds)
{
    Rows rows;
    rows.columns = { col(u"ID"_s, FieldType::Integer), col(u"NAME"_s, FieldType::String, 10, u"ITEMS"_s),
        col(u"QTY"_s, FieldType::Float) };
    rows.rows = { { 1, u"apple"_s, 2.5 }, { 2, u"Banana"_s, 1.0 }, { 3, u"cherry"_s, 4.0 } };
    // The rows must be there before open: a plain dataset opened with no rows and no fields raises
    // "Missing data provider or data packet". Handlers set before this helper runs also see the
    // events of the open.
    ds.loadRows(rows);
    ds.open();
}

// Returns the message of a raised plat::Error so a test can compare the exact text. Without a
// raise it gives a fixed text that matches no expected message, so a missing error shows up as a
// mismatch. Exceptions of unrelated types pass through and fail the test.
template<class F> QString errorOf(F &&f)
{
    try {
        f();
    } catch (const plat::Error &e) {
        return e.message();
    }
    return u"(no error)"_s;
}

// Fills the dataset's event slots with handlers that append their own name to one list. The
// handlers hold a pointer to this object, so it must not be moved or destroyed while the dataset
// can still fire events.
struct EventLog {
    QStringList log;
    void attach(Dataset &ds)
    {
        // Captures the name as a bare pointer, which is enough because the callers below pass
        // string literals.
        const auto add = [this](const char *name) {
            return [this, name](Dataset &) { log.append(QString::fromLatin1(name)); };
        };
        // Plain assignment: a handler set on one of these slots before attach is replaced, and a
        // test may later replace a single slot with its own.
        ds.beforeOpen = add("beforeOpen");
        ds.afterOpen = add("afterOpen");
        ds.beforeInsert = add("beforeInsert");
        ds.afterInsert = add("afterInsert");
        ds.beforeEdit = add("beforeEdit");
        ds.afterEdit = add("afterEdit");
        ds.beforePost = add("beforePost");
        ds.afterPost = add("afterPost");
        ds.beforeCancel = add("beforeCancel");
        ds.afterCancel = add("afterCancel");
        ds.beforeDelete = add("beforeDelete");
        ds.afterDelete = add("afterDelete");
        ds.beforeScroll = add("beforeScroll");
        ds.afterScroll = add("afterScroll");
        ds.onNewRecord = add("onNewRecord");
    }
    // Empties the log as it reads it, so each expectation covers just the events since the
    // previous take.
    QString take()
    {
        const QString s = log.join(u' ');
        log.clear();
        return s;
    }
};

// Writes observer calls into one list, so that their order across the three kinds of notice can be
// checked as well as their number.
class Recorder : public DatasetObserver {
public:
    QStringList seen;
    void dataChanged(Dataset &) override { seen.append(u"data"_s); }
    void scrolled(Dataset &) override { seen.append(u"scrolled"_s); }
    void recordChanged(Dataset &, Field *f) override
    {
        // The field may be null, which is logged as "record:*"; a change of NAME is logged as
        // "record:NAME".
        seen.append(u"record:"_s + (f ? f->fieldName() : u"*"_s));
    }
};

} // namespace

TEST(DatasetFields, LoadRowsMergesDefinedFieldsAndResolvesDuplicatesToTheFirst)
{
    Dataset ds;
    ds.name = u"qryItems"_s;
    // Defined in lower case while the column is NAME: the match ignores case, so the column joins
    // this field and three columns give three fields, not four.
    Field &defined = ds.addField(u"name"_s, FieldType::String, 10);
    defined.displayLabel = u"Item"_s;
    int validated = 0;
    defined.onValidate = [&](Field &) { ++validated; };

    Rows rows;
    rows.columns = { col(u"ID"_s, FieldType::Integer),
        col(u"NAME"_s, FieldType::String, 10, u"ITEMS"_s, u"NAME"_s), col(u"ID"_s, FieldType::String, 5) };
    rows.rows = { { 7, u"pear"_s, u"dup"_s } };
    ds.loadRows(rows);
    ds.open();

    // ASSERT rather than EXPECT, because field(2) is dereferenced further down and needs the third
    // field to exist.
    ASSERT_EQ(ds.fieldCount(), 3);
    // Compares addresses: loading must keep the object defined earlier, with its label and
    // handlers, since code may hold references to it.
    EXPECT_EQ(&ds.fieldByName(u"NAME"_s), &defined);
    EXPECT_EQ(defined.label(), u"Item"_s);
    // Made from the last two arguments given to col for this column, ITEMS and NAME.
    EXPECT_EQ(defined.origin, u"ITEMS.NAME"_s);
    EXPECT_EQ(ds.fieldByName(u"id"_s).asInteger(), 7); // the first of the two
    // By name the second ID column is hidden behind the first, so it is reached by position.
    EXPECT_EQ(ds.field(2)->asString(), u"dup"_s);
    EXPECT_EQ(ds.fieldValues(u"ID;NAME"_s), QVariant(QVariantList { 7, u"pear"_s }));
    // The message starts with the dataset's name when it has one. The unnamed dataset at the end
    // of this test gives the same kind of error without a prefix.
    EXPECT_EQ(errorOf([&] { ds.fieldByName(u"NOPE"_s); }), u"qryItems: Field 'NOPE' not found"_s);
    EXPECT_EQ(ds.findField(u"NOPE"_s), nullptr);

    ds.edit();
    ds.fieldByName(u"NAME"_s).setAsString(u"plum"_s);
    // Exactly one call: the write ran the validator, while loading "pear" before it did not.
    EXPECT_EQ(validated, 1);

    // A field defined before opening that no column matches is an error.
    Dataset other;
    other.addField(u"MISSING"_s, FieldType::String, 5);
    EXPECT_EQ(errorOf([&] { other.loadRows(rows); }), u"Field 'MISSING' not found"_s);
}

TEST(DatasetFields, SetValueConvertsByFieldType)
{
    Dataset ds;
    ds.addField(u"S"_s, FieldType::String, 4);
    ds.addField(u"I"_s, FieldType::Integer);
    ds.addField(u"L"_s, FieldType::LargeInt);
    ds.addField(u"F"_s, FieldType::Float);
    ds.addField(u"B"_s, FieldType::Boolean);
    ds.addField(u"DT"_s, FieldType::DateTime);
    ds.addField(u"D"_s, FieldType::Date);
    // Opens an empty table from the defined fields alone. The append after it is needed because
    // values can be set only in edit or insert mode.
    ds.createDataSet();
    ds.append();
    // The less obvious rows: "abcdef" is cut to the field size of 4; 2.5 and 3.5 become 2 and 4,
    // halves going to the even neighbour; 1 << 40 does not fit an Integer but fits a LargeInt; an
    // empty string leaves a numeric field with an empty text; 45296.5 is a day count whose
    // fraction .5 is noon; a DateTime at midnight shows no time part.
    struct Case {
        const char *field;
        QVariant in;
        QString asString; // "!" : ConvertError
    } cases[] = {
        { "S", u"abcdef"_s, u"abcd"_s },
        { "S", 12, u"12"_s },
        { "I", u"42"_s, u"42"_s },
        { "I", u""_s, u""_s },
        { "I", u"1.5"_s, u"!"_s },
        { "I", 2.5, u"2"_s },
        { "I", 3.5, u"4"_s },
        { "I", -7, u"-7"_s },
        { "I", qlonglong(-12), u"-12"_s },
        { "I", qlonglong(1) << 40, u"!"_s },
        { "L", 7, u"7"_s },
        { "L", qlonglong(1) << 40, u"1099511627776"_s },
        { "L", u"-5"_s, u"-5"_s },
        { "F", u"1.25"_s, u"1.25"_s },
        { "F", u"x"_s, u"!"_s },
        { "F", 0.1 + 0.2, u"0.3"_s },
        { "F", u""_s, u""_s },
        { "B", u"t"_s, u"True"_s },
        { "B", 0, u"False"_s },
        { "B", u"maybe"_s, u"!"_s },
        { "DT", u"2024/01/05 13:45"_s, u"2024/01/05 13:45:00"_s },
        { "DT", u"2024-01-05"_s, u"2024/01/05"_s },
        { "DT", 45296.5, u"2024/01/05 12:00:00"_s },
        { "DT", u"2024/13/05"_s, u"!"_s },
        { "D", QDateTime(QDate(2024, 2, 29), QTime(8, 0)), u"2024/02/29"_s },
    };
    for (const Case &c : cases) {
        Field &f = ds.fieldByName(QString::fromLatin1(c.field));
        // Several cases share a field, so the previous value is removed first and cannot be
        // mistaken for the result of this one.
        f.clear();
        QString got;
        try {
            f.setValue(c.in);
            got = f.asString();
        } catch (const plat::ConvertError &) {
            // Stands in the result for a refused conversion, so refusals and values go through the
            // same comparison.
            got = u"!"_s;
        }
        EXPECT_EQ(got, c.asString) << "setValue(" << c.field << ", " << c.in.toString().toStdString() << ")";
    }
    ds.fieldByName(u"S"_s).setValue(u"abc"_s);
    // Text is accepted by a String field as it is; the conversion error comes when it is read as a
    // number.
    EXPECT_THROW(ds.fieldByName(u"S"_s).asInteger(), plat::ConvertError);
    ds.fieldByName(u"F"_s).setValue(2.5);
    EXPECT_EQ(ds.fieldByName(u"F"_s).asInteger(), 2); // rounds half to even
    ds.fieldByName(u"I"_s).clear();
    EXPECT_TRUE(ds.fieldByName(u"I"_s).isNull());
    // A null reads as 0, so only isNull tells it from a stored zero.
    EXPECT_EQ(ds.fieldByName(u"I"_s).asInteger(), 0);
}

TEST(DatasetFields, DisplayTextThroughHandlerFormatOrPrecision)
{
    Dataset ds;
    Field &amount = ds.addField(u"AMT"_s, FieldType::Float);
    Field &when = ds.addField(u"AT"_s, FieldType::DateTime);
    Field &code = ds.addField(u"CODE"_s, FieldType::String, 10);
    ds.createDataSet();
    ds.append();
    // Up to three sections split by semicolons serve positive, negative and zero values: -1500
    // with "#,##0;(#,##0)" gives "(1,500)", the minus sign being replaced by the section's own
    // brackets. A "#" leaves out a digit that is not needed, so 0.5 gives ".5". A half in the last
    // place goes away from zero, as -1234567.125 shows. The percent sign is plain text here: 12
    // gives "12%", not "1200%".
    struct Case {
        const char *format;
        double value;
        const char *expected;
    } cases[] = {
        { "#,##0.00", 1234.5, "1,234.50" },
        { "#,##0.00", -1234567.125, "-1,234,567.13" },
        { "0.##", 1.5, "1.5" },
        { "0.##", 2.0, "2" },
        { "#.##", 0.5, ".5" },
        { "0.000", 0.0005, "0.001" },
        { "#,##0;(#,##0)", -1500, "(1,500)" },
        { "0.00;-0.00;'zero'", 0, "zero" },
        { "NT$ #,##0", 25000, "NT$ 25,000" },
        { "0%", 12, "12%" },
    };
    for (const Case &c : cases) {
        amount.displayFormat = QString::fromLatin1(c.format);
        amount.setAsFloat(c.value);
        EXPECT_EQ(amount.displayText(), QString::fromLatin1(c.expected))
            << "displayText(" << c.format << ", " << c.value << ")";
    }
    // With no format left, precision decides the displayed digits. It affects displayText only;
    // text still gives the full 3.14159.
    amount.displayFormat.clear();
    amount.precision = 2;
    amount.setAsFloat(3.14159);
    EXPECT_EQ(amount.displayText(), u"3.14"_s);
    EXPECT_EQ(amount.text(), u"3.14159"_s);
    amount.clear();
    EXPECT_EQ(amount.displayText(), QString());

    // Minutes are written nn, as mm is the month. The 5 seconds of the value are left out because
    // the format has no place for them.
    when.displayFormat = u"yyyy/mm/dd hh:nn"_s;
    when.setAsDateTime(QDateTime(QDate(2025, 3, 4), QTime(9, 7, 5)));
    EXPECT_EQ(when.displayText(), u"2025/03/04 09:07"_s);

    // The flag tells the two callers apart: displayText passes true, text passes false. asString
    // inside the handler reads the stored value and so does not come back here.
    code.onGetText
        = [](Field &f, QString &text, bool display) { text = (display ? u"D:"_s : u"E:"_s) + f.asString(); };
    // setText hands the typed text to this handler, which does the storing itself; "ab" is
    // therefore stored as "AB".
    code.onSetText = [](Field &f, const QString &text) { f.setAsString(text.toUpper()); };
    code.setText(u"ab"_s);
    EXPECT_EQ(code.displayText(), u"D:AB"_s);
    EXPECT_EQ(code.text(), u"E:AB"_s);
}

TEST(DatasetFields, WritesAreCheckedAndValidatedBeforeTheyAreStored)
{
    Dataset ds;
    ds.name = u"cdsBody"_s;
    loadItems(ds);
    Field &name = ds.fieldByName(u"NAME"_s);
    Field &qty = ds.fieldByName(u"QTY"_s);
    // After opening, the dataset is in browse mode, so the write is refused before the field's own
    // checks.
    EXPECT_EQ(errorOf([&] { name.setAsString(u"x"_s); }), u"cdsBody: Dataset not in edit or insert mode"_s);

    ds.edit();
    name.readOnly = true;
    EXPECT_EQ(errorOf([&] { name.setAsString(u"x"_s); }), u"Field 'NAME' cannot be modified"_s);
    name.readOnly = false;

    // The handler sees the offered value; writing another field whose handler refuses refuses both.
    QString seen;
    // The nested write decides the outcome: "avocado" has 7 characters, so QTY is offered 7, its
    // handler raises because 7 > 5, and the error leaves through this handler before NAME is
    // stored. "fig" offers 3 and passes.
    name.onValidate = [&](Field &f) {
        seen = f.asString();
        qty.setAsFloat(f.asString().size());
    };
    qty.onValidate = [](Field &f) {
        if (f.asFloat() > 5)
            throw plat::Error(u"too many"_s);
    };
    QStringList changes;
    name.onChange = [&](Field &f) { changes.append(f.fieldName()); };
    qty.onChange = [&](Field &f) { changes.append(f.fieldName()); };

    EXPECT_EQ(errorOf([&] { name.setAsString(u"avocado"_s); }), u"too many"_s);
    EXPECT_EQ(seen, u"avocado"_s);
    EXPECT_EQ(name.asString(), u"apple"_s);
    EXPECT_EQ(qty.asFloat(), 2.5);
    // onChange belongs to stored values, so a refused write must not report one.
    EXPECT_TRUE(changes.isEmpty());

    name.setAsString(u"fig"_s);
    EXPECT_EQ(name.asString(), u"fig"_s);
    EXPECT_EQ(qty.asFloat(), 3.0);
    // QTY comes first because its whole write, including onChange, finishes inside NAME's
    // validation, before NAME itself is stored.
    EXPECT_EQ(changes, (QStringList { u"QTY"_s, u"NAME"_s }));
    // While the edit is open, the old value is still the one the record had before it.
    EXPECT_EQ(name.oldValue(), QVariant(u"apple"_s));
    EXPECT_TRUE(ds.modified());
}

TEST(DatasetEditing, EventsFireInOrderForEachOperation)
{
    Dataset ds;
    EventLog events;
    // Attached before the load, or the open events would be missed.
    events.attach(ds);
    loadItems(ds);
    // Opening positions the cursor on the first record, which gives an afterScroll without a
    // beforeScroll.
    EXPECT_EQ(events.take(), u"beforeOpen afterOpen afterScroll"_s);

    ds.edit();
    ds.fieldByName(u"QTY"_s).setAsFloat(9);
    ds.post();
    EXPECT_EQ(events.take(), u"beforeEdit afterEdit beforePost afterPost"_s);

    ds.insert();
    // A record that is being inserted has no position yet, which is reported as -1.
    EXPECT_EQ(ds.recNo(), -1);
    ds.fieldByName(u"ID"_s).setAsInteger(4);
    ds.post();
    EXPECT_EQ(events.take(),
        u"beforeInsert beforeScroll onNewRecord afterInsert afterScroll beforePost afterPost"_s);
    EXPECT_EQ(
        column(ds, u"ID"_s), (QStringList { u"4"_s, u"1"_s, u"2"_s, u"3"_s })); // inserted before the current
    // Drops whatever was logged while the rows were read by column, so that the next take starts
    // with last().
    events.take();

    ds.last();
    ds.append();
    // Nothing was entered, so the new record vanishes and the count stays at 4. Leaving it this
    // way logs only the two cancel events, no scroll.
    ds.cancel();
    EXPECT_EQ(events.take(),
        u"beforeScroll afterScroll beforeInsert beforeScroll onNewRecord afterInsert afterScroll beforeCancel afterCancel"_s);
    EXPECT_EQ(ds.recordCount(), 4);

    // The order is now 4, 1, 2, 3. One step from the first stands on ID 1, so the deletion below
    // must land on ID 2.
    ds.first();
    ds.next();
    events.take();
    ds.deleteRecord();
    EXPECT_EQ(events.take(), u"beforeDelete beforeScroll afterDelete afterScroll"_s);
    EXPECT_EQ(ds.fieldByName(u"ID"_s).asInteger(), 2); // on the next record
    // Here ID 3 goes. With no record after it, the cursor falls back to the one before.
    ds.last();
    ds.deleteRecord();
    EXPECT_EQ(ds.fieldByName(u"ID"_s).asInteger(), 2); // on the new last one
    EXPECT_EQ(column(ds, u"ID"_s), (QStringList { u"4"_s, u"2"_s }));

    // A before event that raises stops the operation.
    ds.beforeDelete = [](Dataset &) { throw plat::Abort(); };
    EXPECT_THROW(ds.deleteRecord(), plat::Abort);
    EXPECT_EQ(ds.recordCount(), 2);
    ds.beforePost = [](Dataset &) { throw plat::Abort(); };
    ds.edit();
    ds.fieldByName(u"NAME"_s).setAsString(u"x"_s);
    EXPECT_THROW(ds.post(), plat::Abort);
    // The raise comes before anything is posted, so the record stays open for editing and the user
    // can correct it or cancel.
    EXPECT_EQ(ds.state(), DataSetState::Edit);
}

TEST(DatasetEditing, CancelScrollEmptyEditAndRequiredFields)
{
    Dataset ds;
    loadItems(ds);
    ds.edit();
    ds.fieldByName(u"NAME"_s).setAsString(u"kiwi"_s);
    // Cancel puts back the values from before the edit and returns to browse mode.
    ds.cancel();
    EXPECT_EQ(ds.fieldByName(u"NAME"_s).asString(), u"apple"_s);
    EXPECT_EQ(ds.state(), DataSetState::Browse);

    // Scrolling posts a modified record and drops an unmodified insert.
    ds.edit();
    ds.fieldByName(u"NAME"_s).setAsString(u"kiwi"_s);
    // The move itself posts the edit. Going back with first then shows the stored value, not one
    // still being edited.
    ds.next();
    ds.first();
    EXPECT_EQ(ds.fieldByName(u"NAME"_s).asString(), u"kiwi"_s);
    ds.append();
    // Nothing was set on the appended record, so moving away discards it and the count stays at 3.
    ds.first();
    EXPECT_EQ(ds.recordCount(), 3);

    // A required field must have a value; the record stays in its state.
    ds.fieldByName(u"QTY"_s).required = true;
    ds.append();
    // Only ID is filled in, so QTY is still null when post checks the required fields. Supplying
    // it afterwards lets the same insert be posted.
    ds.fieldByName(u"ID"_s).setAsInteger(9);
    EXPECT_EQ(errorOf([&] { ds.post(); }), u"Field 'QTY' must have a value"_s);
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    ds.fieldByName(u"QTY"_s).setAsFloat(1);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 4);

    // Edit on an empty dataset appends; delete on it raises.
    Dataset empty;
    empty.addField(u"A"_s, FieldType::String, 5);
    empty.createDataSet();
    EXPECT_TRUE(empty.isEmpty());
    // With no records the cursor is at both ends at once, so a loop on eof does not run.
    EXPECT_TRUE(empty.eof() && empty.bof());
    EXPECT_EQ(errorOf([&] { empty.deleteRecord(); }), u"Cannot perform this operation on an empty dataset"_s);
    empty.edit();
    EXPECT_EQ(empty.state(), DataSetState::Insert);
    empty.fieldByName(u"A"_s).setAsString(u"x"_s);
    empty.post();
    EXPECT_EQ(empty.recordCount(), 1);
    empty.readOnly = true;
    EXPECT_EQ(errorOf([&] { empty.edit(); }), u"Cannot modify a read-only dataset"_s);
}

TEST(DatasetCursor, MovesBookmarksAndReportsEnds)
{
    Dataset ds;
    loadItems(ds);
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);
    // Returns the distance really moved: from record 1 of 3 only two steps are possible. Running
    // past the end also sets eof.
    EXPECT_EQ(ds.moveBy(5), 2);
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.recNo(), 3);
    // Moving back from the end clears eof even though the step before it had stopped on the last
    // record.
    ds.prior();
    EXPECT_FALSE(ds.eof());
    EXPECT_EQ(ds.recNo(), 2);
    const Bookmark mark = ds.bookmark();
    ds.setRecNo(3);
    EXPECT_EQ(ds.fieldByName(u"ID"_s).asInteger(), 3);
    ds.gotoBookmark(mark);
    EXPECT_EQ(ds.fieldByName(u"ID"_s).asInteger(), 2);
    // The bookmark names this record, not a position: record number 2 still exists after the
    // deletion, yet the bookmark is no longer valid and going to it raises.
    ds.deleteRecord();
    EXPECT_FALSE(ds.bookmarkValid(mark));
    EXPECT_THROW(ds.gotoBookmark(mark), plat::Error);
    ds.last();
    EXPECT_TRUE(ds.eof());
    // At the end next has nowhere to go, so the cursor stays on the second of the two records
    // left.
    ds.next();
    EXPECT_EQ(ds.recNo(), 2);
    ds.close();
    EXPECT_EQ(errorOf([&] { ds.first(); }), u"Cannot perform this operation on a closed dataset"_s);
    // The field objects outlive the close and read as null.
    EXPECT_TRUE(ds.fieldByName(u"ID"_s).isNull());
}

TEST(DatasetCursor, LocateAndLookup)
{
    Dataset ds;
    loadItems(ds);
    // The first option ignores case, the second accepts the start of a text: "CH" finds cherry
    // only with both set. Keys are compared by value, not by type, so the integer 4 matches the
    // QTY 4.0 and the text "2" matches ID 2. Several fields, separated by semicolons, must match
    // together: 3 with 2.5 finds nothing, although each value occurs in some row.
    struct Case {
        const char *fields;
        QVariant values;
        LocateOptions options;
        int id; // 0: not found
    } cases[] = {
        { "NAME", u"Banana"_s, {}, 2 },
        { "NAME", u"banana"_s, {}, 0 },
        { "NAME", u"banana"_s, { true, false }, 2 },
        { "NAME", u"che"_s, { false, true }, 3 },
        { "NAME", u"CH"_s, { true, true }, 3 },
        { "NAME", u"che"_s, {}, 0 },
        { "ID;QTY", QVariantList { 3, 4 }, {}, 3 },
        { "ID;QTY", QVariantList { 3, 2.5 }, {}, 0 },
        { "id", u"2"_s, {}, 2 },
    };
    for (const Case &c : cases) {
        // Every case starts from the same record, so an earlier hit cannot influence it.
        ds.first();
        const bool found = ds.locate(QString::fromLatin1(c.fields), c.values, c.options);
        // 0 can mean "not found" because no item has that ID.
        EXPECT_EQ(found ? ds.fieldByName(u"ID"_s).asInteger() : 0, c.id)
            << "locate(" << c.fields << ", " << c.values.toString().toStdString() << ")";
    }
    ds.first();
    // Several result fields come back as a list in the order asked for; a single one comes back as
    // the plain value.
    EXPECT_EQ(ds.lookup(u"ID"_s, 3, u"NAME;QTY"_s), QVariant(QVariantList { u"cherry"_s, 4.0 }));
    EXPECT_TRUE(ds.lookup(u"ID"_s, 9, u"NAME"_s).isNull());
    EXPECT_EQ(ds.recNo(), 1); // lookup does not move
}

TEST(DatasetCursor, SortFilterAndResortAfterPost)
{
    Dataset ds;
    Rows rows;
    rows.columns = { col(u"G"_s, FieldType::String, 2), col(u"N"_s, FieldType::Integer) };
    rows.rows = { { u"a"_s, 1 }, { u"b"_s, 2 }, { u"a"_s, 3 }, { u"b"_s, 4 }, { u"a"_s, 5 } };
    ds.loadRows(rows);
    ds.open();
    // ":D" after a field name sorts it descending, so the b rows come first.
    ds.setIndexFieldNames(u"G:D"_s);
    EXPECT_EQ(
        column(ds, u"N"_s), (QStringList { u"2"_s, u"4"_s, u"1"_s, u"3"_s, u"5"_s })); // stable within a key
    // G ascending, then N descending within each G: 5, 3, 1 for a and 4, 2 for b.
    ds.setIndexFieldNames(u"G;N:D"_s);
    EXPECT_EQ(column(ds, u"N"_s), (QStringList { u"5"_s, u"3"_s, u"1"_s, u"4"_s, u"2"_s }));

    ds.first();
    ds.edit();
    // Gives the record with N = 5 the highest key, so posting moves it from first place to last.
    ds.fieldByName(u"G"_s).setAsString(u"c"_s);
    ds.post();
    EXPECT_EQ(ds.fieldByName(u"N"_s).asInteger(), 5); // the cursor follows the record
    EXPECT_EQ(ds.recNo(), 5);

    ds.onFilterRecord = [](Dataset &d) { return d.fieldByName(u"N"_s).asInteger() % 2 == 1; };
    ds.setFiltered(true);
    EXPECT_EQ(ds.recordCount(), 3);
    // The filter keeps the sort order: of 3, 1, 4, 2, 5 the odd values remain as 3, 1, 5.
    EXPECT_EQ(column(ds, u"N"_s), (QStringList { u"3"_s, u"1"_s, u"5"_s }));
    ds.setFiltered(false);
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_THROW(ds.setIndexFieldNames(u"NOPE"_s), plat::Error);
    // The unknown name raised, and the earlier sort order is still in force.
    EXPECT_EQ(ds.indexFieldNames(), u"G;N:D"_s);
}

TEST(DatasetCursor, DetailFollowsMaster)
{
    Dataset master, detail;
    Rows m;
    m.columns = { col(u"NO"_s, FieldType::String, 5) };
    m.rows = { { u"A1"_s }, { u"B2"_s }, { u"C3"_s } };
    master.loadRows(m);
    master.open();
    Rows dr;
    dr.columns = { col(u"MASTERNO"_s, FieldType::String, 5), col(u"SEQ"_s, FieldType::String, 4) };
    dr.rows = { { u"A1"_s, u"0001"_s }, { u"B2"_s, u"0001"_s }, { u"A1"_s, u"0002"_s } };
    detail.loadRows(dr);
    // The master's field name comes first, then the detail's. The link is made before open, so the
    // detail shows only the rows of A1 from the start.
    detail.setMaster(&master, u"NO"_s, u"MASTERNO"_s);
    detail.open();
    EXPECT_EQ(column(detail, u"SEQ"_s), (QStringList { u"0001"_s, u"0002"_s }));

    int scrolls = 0;
    detail.afterScroll = [&](Dataset &) { ++scrolls; };
    master.next();
    EXPECT_EQ(detail.recordCount(), 1);
    // One move of the master gives one scroll event on the detail, however many rows it now shows.
    EXPECT_EQ(scrolls, 1);
    master.next();
    EXPECT_TRUE(detail.isEmpty());

    // A new detail record takes the master's key and stays visible.
    detail.append();
    EXPECT_EQ(detail.fieldByName(u"MASTERNO"_s).asString(), u"C3"_s);
    detail.fieldByName(u"SEQ"_s).setAsString(u"0001"_s);
    detail.post();
    EXPECT_EQ(detail.recordCount(), 1);

    // With the master's controls disabled the detail waits for enableControls.
    master.disableControls();
    // The master already stands on A1 while the detail still shows C3. Code that reads the detail
    // between disableControls and enableControls must expect this.
    master.first();
    EXPECT_EQ(detail.fieldByName(u"MASTERNO"_s).asString(), u"C3"_s);
    master.enableControls();
    EXPECT_EQ(detail.recordCount(), 2);
    EXPECT_EQ(detail.fieldByName(u"MASTERNO"_s).asString(), u"A1"_s);

    // Without a master the restriction goes too: the three loaded rows and the one posted above
    // are visible.
    detail.setMaster(nullptr, QString(), QString());
    EXPECT_EQ(detail.recordCount(), 4);
}

TEST(DatasetClones, ShareRecordsWithCursorsOfTheirOwn)
{
    Dataset ds, view;
    EXPECT_EQ(errorOf([&] { view.cloneCursor(ds); }), u"Cannot perform this operation on a closed dataset"_s);
    loadItems(ds);
    ds.setIndexFieldNames(u"QTY"_s);
    view.cloneCursor(ds);
    // Clears the sort on the clone only; the original goes on sorting by QTY, as the insert
    // further down shows.
    view.setIndexFieldNames(QString());
    view.last();
    EXPECT_EQ(view.fieldByName(u"ID"_s).asInteger(), 3);
    EXPECT_EQ(ds.fieldByName(u"ID"_s).asInteger(), 1); // the sort keeps the current record

    ds.locate(u"ID"_s, 2);
    ds.edit();
    ds.fieldByName(u"NAME"_s).setAsString(u"blueberry"_s);
    // The edit is held by the dataset that makes it. The clone reads the shared record and sees
    // the new name only after the post.
    EXPECT_EQ(view.lookup(u"ID"_s, 2, u"NAME"_s), QVariant(u"Banana"_s)); // not yet posted
    ds.post();
    EXPECT_EQ(view.lookup(u"ID"_s, 2, u"NAME"_s), QVariant(u"blueberry"_s));
    EXPECT_EQ(view.fieldByName(u"ID"_s).asInteger(), 3); // its cursor stays

    view.append();
    view.fieldByName(u"ID"_s).setAsInteger(4);
    // 0.5 is the lowest quantity, so in the original's QTY order the record added through the
    // clone comes first.
    view.fieldByName(u"QTY"_s).setAsFloat(0.5);
    view.post();
    EXPECT_EQ(ds.recordCount(), 4);
    ds.first();
    EXPECT_EQ(ds.fieldByName(u"ID"_s).asInteger(), 4);
    // Removes the record on which the original's cursor stands too. That cursor moves to the next
    // one in its own order, ID 2 with QTY 1.
    view.deleteRecord();
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.fieldByName(u"ID"_s).asInteger(), 2);

    // The duplicate-key scan: a second view scanned while the first inserts (its record number is -1).
    ds.insert();
    ds.fieldByName(u"NAME"_s).setAsString(u"cherry"_s);
    // The clone walks the three posted records and does not meet the one being inserted. Its
    // "cherry" matches ID 3, and as -1 is no real record number the second condition holds, which
    // makes one duplicate.
    int duplicates = 0;
    for (view.first(); !view.eof(); view.next())
        if (view.fieldByName(u"NAME"_s).asString() == ds.fieldByName(u"NAME"_s).asString()
            && view.recNo() != ds.recNo())
            ++duplicates;
    EXPECT_EQ(duplicates, 1);
}

TEST(DatasetFields, CalculatedAndLookupFields)
{
    Dataset units;
    Rows u;
    u.columns = { col(u"CODE"_s, FieldType::String, 3), col(u"TEXT"_s, FieldType::String, 10) };
    u.rows = { { u"KG"_s, u"kilogram"_s }, { u"PC"_s, u"piece"_s } };
    units.loadRows(u);
    units.open();

    Dataset ds;
    ds.addField(u"ID"_s, FieldType::Integer);
    ds.addField(u"UNIT"_s, FieldType::String, 3);
    ds.addField(u"QTY"_s, FieldType::Float);
    Field &twice = ds.addField(u"TWICE"_s, FieldType::Float, 0, FieldKind::Calculated);
    // The value is found by taking UNIT from this record, searching CODE in the units dataset and
    // returning TEXT: "PC" gives "piece".
    Field &unitName = ds.addField(u"UNITNAME"_s, FieldType::String, 10, FieldKind::Lookup);
    unitName.lookupDataSet = &units;
    unitName.keyFields = u"UNIT"_s;
    unitName.lookupKeyFields = u"CODE"_s;
    unitName.lookupResultField = u"TEXT"_s;
    int calls = 0;
    DataSetState during = DataSetState::Inactive;
    // During this call the dataset is in the CalcFields state, in which the calculated field may
    // be written although the record may not be open for editing. The state before the call is
    // restored afterwards.
    ds.onCalcFields = [&](Dataset &d) {
        ++calls;
        during = d.state();
        d.fieldByName(u"TWICE"_s).setAsFloat(d.fieldByName(u"QTY"_s).asFloat() * 2);
    };
    ds.createDataSet();
    ds.append();
    ds.fieldByName(u"ID"_s).setAsInteger(1);
    ds.fieldByName(u"UNIT"_s).setAsString(u"PC"_s);
    ds.fieldByName(u"QTY"_s).setAsFloat(3);
    // Read before the post: setting QTY to 3 was enough to run the handler again.
    EXPECT_EQ(twice.asFloat(), 6.0); // recalculated as a field changes
    ds.post();
    ds.append();
    ds.fieldByName(u"ID"_s).setAsInteger(2);
    ds.fieldByName(u"UNIT"_s).setAsString(u"KG"_s);
    ds.fieldByName(u"QTY"_s).setAsFloat(1.5);
    ds.post();

    EXPECT_EQ(during, DataSetState::CalcFields);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    ds.first();
    EXPECT_EQ(twice.asFloat(), 6.0);
    EXPECT_EQ(unitName.asString(), u"piece"_s);
    ds.next();
    EXPECT_EQ(twice.asFloat(), 3.0);
    EXPECT_EQ(unitName.asString(), u"kilogram"_s);
    EXPECT_GT(calls, 0);
    // Outside onCalcFields the calculated field follows the ordinary rule and refuses a write in
    // browse mode.
    EXPECT_EQ(errorOf([&] { twice.setAsFloat(1); }), u"Dataset not in edit or insert mode"_s);

    // A lookup dataset that goes away is dropped from the field.
    {
        Dataset gone;
        // The field holds a bare pointer, so the destructor at the end of this block must clear
        // it, or the next lookup would read a destroyed object.
        unitName.lookupDataSet = &gone;
    }
    EXPECT_EQ(unitName.lookupDataSet, nullptr);
}

TEST(DatasetUpdates, ChangeLogAppliesDeletesFirstThenChangesInOrder)
{
    // Replaces the write to storage with a log entry of kind, old ID, ">" and new ID. It reads
    // both through fieldByName, so it relies on the dataset showing the record being written
    // during the call. A new record has no old value, which gives "I>7".
    struct Recording : Dataset {
        QStringList writes;
        void internalApply(UpdateStatus status) override
        {
            const char *kind = status == UpdateStatus::Deleted ? "D"
                : status == UpdateStatus::Inserted             ? "I"
                                                               : "U";
            writes.append(QString::fromLatin1(kind) + fieldByName(u"ID"_s).oldValue().toString() + u">"_s
                + fieldByName(u"ID"_s).asString());
        }
    } ds;
    // With cached updates on, post and deleteRecord only add to the change log; nothing reaches
    // internalApply until applyUpdates.
    ds.cachedUpdates = true;
    loadItems(ds);

    ds.locate(u"ID"_s, 2);
    ds.edit();
    ds.fieldByName(u"ID"_s).setAsInteger(20);
    ds.post();
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Modified);
    ds.append();
    ds.fieldByName(u"ID"_s).setAsInteger(5);
    ds.post();
    EXPECT_EQ(ds.updateStatus(), UpdateStatus::Inserted);
    ds.locate(u"ID"_s, 1);
    ds.deleteRecord();
    ds.append();
    ds.fieldByName(u"ID"_s).setAsInteger(6);
    ds.post();
    ds.deleteRecord(); // an insert not yet written just goes
    // The three are the change of ID 2 to 20, the insert of 5 and the deletion of 1. The insert of
    // 6 was deleted again and leaves no entry.
    EXPECT_EQ(ds.changeCount(), 3);
    EXPECT_TRUE(ds.writes.isEmpty());

    // cancelUpdates restores the fetched records.
    ds.cancelUpdates();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(column(ds, u"ID"_s), (QStringList { u"1"_s, u"2"_s, u"3"_s }));

    // Made in the order change, insert, delete, but expected in the order delete, change, insert,
    // so the test can tell the log's order from the order of the calls.
    ds.locate(u"ID"_s, 3);
    ds.edit();
    ds.fieldByName(u"ID"_s).setAsInteger(30);
    ds.post();
    ds.append();
    ds.fieldByName(u"ID"_s).setAsInteger(7);
    ds.post();
    ds.first();
    ds.deleteRecord();
    EXPECT_EQ(ds.applyUpdates(), 3);
    EXPECT_EQ(ds.writes, (QStringList { u"D1>1"_s, u"U3>30"_s, u"I>7"_s }));
    EXPECT_EQ(ds.changeCount(), 0);
    // Once written, the current values become the old ones, against which the next change is
    // measured.
    EXPECT_EQ(ds.fieldByName(u"ID"_s).oldValue(), ds.fieldByName(u"ID"_s).value());

    // mergeChangeLog keeps the values without writing.
    ds.edit();
    ds.fieldByName(u"NAME"_s).setAsString(u"x"_s);
    ds.post();
    ds.mergeChangeLog();
    EXPECT_EQ(ds.changeCount(), 0);
    EXPECT_EQ(ds.fieldByName(u"NAME"_s).oldValue(), QVariant(u"x"_s));
    // Still the three writes from applyUpdates, which shows that merging did not call
    // internalApply.
    EXPECT_EQ(ds.writes.size(), 3);
}

TEST(DatasetObservers, DisabledControlsHearOneChangeAtTheLastEnable)
{
    Dataset ds;
    loadItems(ds);
    Recorder r;
    ds.addObserver(&r);
    ds.edit();
    ds.fieldByName(u"NAME"_s).setAsString(u"x"_s);
    ds.post();
    ds.next();
    // One notice for each step that others can see: the field write, the post and the move.
    // Entering edit mode gives none.
    EXPECT_EQ(r.seen, (QStringList { u"record:NAME"_s, u"data"_s, u"scrolled"_s }));
    r.seen.clear();

    ds.disableControls();
    // The calls nest, so it takes two enableControls to get back; after the first one the controls
    // are still disabled.
    ds.disableControls();
    ds.first();
    ds.edit();
    ds.fieldByName(u"NAME"_s).setAsString(u"y"_s);
    ds.post();
    ds.enableControls();
    EXPECT_TRUE(ds.controlsDisabled());
    EXPECT_TRUE(r.seen.isEmpty());
    ds.enableControls();
    // The moves, the field write and the post are folded into a single "data", from which an
    // observer must refresh everything, its position included.
    EXPECT_EQ(r.seen, QStringList { u"data"_s });
    // The dataset was given a pointer to a local object that is destroyed before it, so the
    // observer is taken off by hand. The move after it shows that no further notice arrives.
    ds.removeObserver(&r);
    ds.next();
    EXPECT_EQ(r.seen.size(), 1);
}

TEST(DatasetOpen, CreateDataSetRefreshAndReopen)
{
    // Supplies its rows from internalOpen, which runs again on refresh as well as on open. The
    // counter tells a real reload from one that merely keeps the old rows.
    struct Reloading : Dataset {
        int opens = 0;
        void internalOpen() override
        {
            ++opens;
            Rows rows;
            rows.columns = { col(u"K"_s, FieldType::Integer) };
            for (int i = 1; i <= 3; ++i)
                rows.rows.append(QVariantList { i });
            loadRows(rows);
        }
    } ds;
    ds.open();
    Field *k = &ds.fieldByName(u"K"_s);
    ds.last();
    ds.refresh();
    EXPECT_EQ(ds.opens, 2);
    EXPECT_EQ(ds.recNo(), 3); // same position, new records
    EXPECT_EQ(&ds.fieldByName(u"K"_s), k); // the fields stay
    // Unlike refresh, closing and opening does not keep the position and starts at the first
    // record.
    ds.close();
    ds.open();
    EXPECT_EQ(ds.recNo(), 1);

    // Pending cached changes are not thrown away by a reload.
    ds.cachedUpdates = true;
    ds.edit();
    ds.fieldByName(u"K"_s).setAsInteger(10);
    ds.post();
    EXPECT_EQ(errorOf([&] { ds.refresh(); }), u"Must apply updates before refreshing data"_s);
    // The refusal comes before any row is replaced, so the posted but unwritten 10 is still there.
    EXPECT_EQ(ds.fieldByName(u"K"_s).asInteger(), 10);

    Dataset none;
    EXPECT_EQ(errorOf([&] { none.open(); }), u"Missing data provider or data packet"_s);
    Dataset table;
    table.addField(u"A"_s, FieldType::String, 3);
    table.createDataSet();
    EXPECT_TRUE(table.active());
    EXPECT_EQ(errorOf([&] { table.addField(u"B"_s, FieldType::String); }),
        u"Cannot perform this operation on an open dataset"_s);
}

// Opened again over other columns, the fields follow the new columns' order (a
// calculated field keeps its place behind them) and the kept ones stay the same objects.
TEST(DatasetOpen, ReopenedOverOtherColumnsTakesTheirOrder)
{
    Dataset ds;
    // Defined first, before there are any columns, yet expected last in each of the results below.
    ds.addField(u"TWICE"_s, FieldType::Float, 0, FieldKind::Calculated);
    // Closes, loads one row under the given columns and opens again. The row holds 1, 2, 3 by
    // position, so the returned text shows both the order of the fields and whether each one reads
    // from its new column.
    const auto load = [&ds](const QList<Column> &columns) {
        ds.close();
        Rows rows;
        rows.columns = columns;
        QVariantList row;
        for (qsizetype i = 0; i < columns.size(); ++i)
            row.append(int(i + 1));
        rows.rows = { row };
        ds.loadRows(rows);
        ds.open();
        QStringList names;
        for (Field *f : ds.fields())
            names << f->fieldName() + u'=' + f->asString();
        return names.join(u',');
    };
    const Column a = col(u"A"_s, FieldType::Integer), b = col(u"B"_s, FieldType::Integer),
                 c = col(u"C"_s, FieldType::Integer);
    // TWICE is empty because no onCalcFields handler is set.
    EXPECT_EQ(load({ a, b, c }), u"A=1,B=2,C=3,TWICE="_s);
    Field *kept = &ds.fieldByName(u"B"_s);
    // A has no column any more and its field goes, while B moves from first-load position 2 to the
    // column after C and stays the same object.
    EXPECT_EQ(load({ c, b }), u"C=1,B=2,TWICE="_s);
    EXPECT_EQ(&ds.fieldByName(u"B"_s), kept);
    // A comes back as the second column, so it is placed there and not added at the end.
    EXPECT_EQ(load({ b, a, c }), u"B=1,A=2,C=3,TWICE="_s);
}
