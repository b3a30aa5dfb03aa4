/*
 * Checks the free routines that write fields, scan, copy and delete records, store layouts, spread
 * rounding differences and turn records into text. Most tests build a dataset in memory with
 * addField and createDataSet, load it through fill() and then look at values, dataset state and
 * cursor position, since the routines act on the caller's own dataset. Message boxes are caught by
 * a ScopedHeadlessMessages object, which has to exist before the call that may show one. The
 * layout tests write real INI files in a temporary folder, and the JSON and key text tests at the
 * end query a test database.
 */
#include "core/DataSetHelpers.h"
#include "core/ClientDataSet.h"
#include "core/RestReturn.h"
#include "core/SqlBuilders.h"
#include "platform/Ini.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/db/DbTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using plat::db::DataSetState;
using plat::db::FieldType;

namespace {

// Joins the recorded texts with a bar, so comparing with an empty string checks that nothing was
// shown.
QString messagesOf(plat::ScopedHeadlessMessages &boxes)
{
    QStringList out;
    for (const auto &m : boxes->recorded())
        out.append(m.request.text);
    return out.join(u'|');
}

// Appends one record per row of values (in field order).
void fill(TDataSet &ds, const QList<QVariantList> &rows)
{
    for (const QVariantList &row : rows) {
        ds.append();
        // The loop follows the row's length, not the field count. A short row leaves the remaining
        // fields unset, which the FillNullFields test relies on.
        for (int i = 0; i < row.size(); ++i)
            ds.field(i)->setValue(row[i]);
        ds.post();
    }
}

// Walks the dataset itself, so the cursor ends at eof. Position it again before using the current
// record.
QString columnText(TDataSet &ds, const QString &name)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out.append(ds.fieldByName(name).asString());
    return out.join(u',');
}

} // namespace

// ----- SetField and friends

TEST(SetField, WritesIntoTheRightStateAndType)
{
    TDataSet ds;
    ds.addField(u"I"_s, FieldType::Integer);
    ds.addField(u"S"_s, FieldType::String, 10);
    ds.createDataSet();

    // Browsing without records: a new record is appended.
    EXPECT_TRUE(SetField(&ds.fieldByName(u"S"_s), u"  abc \t"_s, false));
    // The value is trimmed before it is written, and the new record is left unposted for further
    // fields.
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_EQ(ds.fieldByName(u"S"_s).asString(), u"abc"_s);
    // Blanks into an integer field write 0.
    EXPECT_TRUE(SetField(&ds.fieldByName(u"I"_s), u"  "_s, true));
    EXPECT_EQ(ds.fieldByName(u"I"_s).value(), QVariant(0));
    ds.post();

    // Browsing with records: the current one is edited; read-only is lifted and restored.
    ds.fieldByName(u"S"_s).readOnly = true;
    // This call switches the dataset to Edit, and the next one goes on in the same record. The
    // record count of 1 further down shows that neither appended another.
    EXPECT_TRUE(SetFieldInteger(&ds.fieldByName(u"I"_s), 42));
    EXPECT_TRUE(SetField(&ds.fieldByName(u"S"_s), u"xyz"_s, false));
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.fieldByName(u"S"_s).asString(), u"xyz"_s);
    EXPECT_TRUE(ds.fieldByName(u"S"_s).readOnly);
    ds.post();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.fieldByName(u"I"_s).asInteger(), 42);

    // The edit text goes through the field's own entry handler.
    ds.fieldByName(u"I"_s).onSetText
        = [](TField &f, const QString &text) { f.setAsInteger(text.toInt() * 10); };
    // With the last argument true, the text 5 reaches onSetText and is stored as 5 * 10 = 50. With
    // false the handler is bypassed and 5 is stored as it is.
    SetField(&ds.fieldByName(u"I"_s), u"5"_s, true);
    EXPECT_EQ(ds.fieldByName(u"I"_s).asInteger(), 50);
    SetField(&ds.fieldByName(u"I"_s), u"5"_s, false);
    EXPECT_EQ(ds.fieldByName(u"I"_s).asInteger(), 5);

    EXPECT_FALSE(SetField(nullptr, u"x"_s, false));
    EXPECT_FALSE(SetFieldInteger(nullptr, 1));
}

// The size of 3 counts UTF-16 units, and the emoji takes two. In ab + emoji a cut after three
// units would keep half of the pair, so the whole character is dropped and ab remains. In a +
// emoji + bc the pair ends exactly at unit 3 and is kept.
TEST(SetField, NeverSplitsASurrogatePair)
{
    TDataSet ds;
    ds.addField(u"S"_s, FieldType::WideString, 3);
    ds.createDataSet();
    const QString smile = u"😀"_s;
    struct Case {
        QString value, stored;
    } cases[] = {
        { u"abcde"_s, u"abc"_s },
        { u"ab"_s + smile + u"x"_s, u"ab"_s },
        { u"a"_s + smile + u"bc"_s, u"a"_s + smile },
        { u"ab"_s + smile, u"ab"_s },
    };
    for (const Case &c : cases) {
        // The first call appends a record, and the later ones overwrite the field in it, because
        // nothing is posted in between.
        SetField(&ds.fieldByName(u"S"_s), c.value, false);
        EXPECT_EQ(ds.fieldByName(u"S"_s).asString(), c.stored) << "SetField(" << c.value.toStdString() << ")";
    }
}

TEST(SetField, AWriteErrorIsShownOnceThenAbortsSilently)
{
    plat::ScopedHeadlessMessages boxes;
    TDataSet ds;
    TField &s = ds.addField(u"S"_s, FieldType::String, 10);
    TField &i = ds.addField(u"I"_s, FieldType::Integer);
    ds.createDataSet();
    // Set so that the check below can prove the flag is restored even when the write throws.
    s.readOnly = true;
    s.onValidate = [](TField &) { throw plat::Error(u"不可空白"_s); };
    // The validator's error is shown with the routine's name in front, then replaced by
    // plat::Abort. Callers are stopped that way without showing the same error a second time.
    EXPECT_THROW(SetField(&s, u"x"_s, false), plat::Abort);
    EXPECT_EQ(messagesOf(boxes), u"SetField:不可空白"_s);
    EXPECT_TRUE(s.readOnly);

    // An abort requested elsewhere is shown nowhere.
    boxes->clear();
    s.onValidate = [](TField &) { throw plat::Abort(); };
    EXPECT_THROW(SetField(&s, u"x"_s, false), plat::Abort);
    EXPECT_EQ(messagesOf(boxes), QString());

    // The same for the integer form, on a closed dataset.
    ds.close();
    EXPECT_THROW(SetFieldInteger(&i, 1), plat::Abort);
    // The wording of the closed-dataset error is left open; just the prefix is compared.
    EXPECT_TRUE(messagesOf(boxes).startsWith(u"SetField:"_s)) << messagesOf(boxes).toStdString();
}

TEST(SetField, FillNullFieldsByType)
{
    TDataSet ds;
    ds.addField(u"S"_s, FieldType::String, 5);
    ds.addField(u"I"_s, FieldType::Integer);
    ds.addField(u"C"_s, FieldType::Currency);
    ds.addField(u"D"_s, FieldType::Date);
    ds.addField(u"B"_s, FieldType::BCD);
    ds.createDataSet();
    // Two values for five fields: S is null by value, while C, D and B are null because they were
    // not assigned.
    fill(ds, { { QVariant::fromValue(nullptr), 3 } });
    int validated = 0;
    ds.fieldByName(u"C"_s).onValidate = [&](TField &) { ++validated; };

    FillNullFields(&ds);
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    EXPECT_EQ(ds.fieldByName(u"S"_s).value(), QVariant(QString()));
    EXPECT_EQ(ds.fieldByName(u"I"_s).asInteger(), 3);
    EXPECT_EQ(ds.fieldByName(u"C"_s).value(), QVariant(0.0));
    EXPECT_TRUE(ds.fieldByName(u"D"_s).isNull());
    EXPECT_TRUE(ds.fieldByName(u"B"_s).isNull());
    // The filling must not trigger validation, so the handler is out of action meanwhile and is
    // attached again afterwards.
    EXPECT_EQ(validated, 0);
    EXPECT_TRUE(ds.fieldByName(u"C"_s).onValidate != nullptr);
}

TEST(DataSetEvents, DisableAndRestore)
{
    TDataSet ds;
    ds.addField(u"S"_s, FieldType::String, 5);
    ds.createDataSet();
    QStringList ran;
    ds.beforePost = [&](TDataSet &) { ran.append(u"beforePost"_s); };
    ds.afterScroll = [&](TDataSet &) { ran.append(u"afterScroll"_s); };
    ds.afterInsert = [&](TDataSet &) { ran.append(u"afterInsert"_s); };

    TSavedDataSetEvents saved;
    // The handlers are kept in saved, so the same object has to be handed to RestoreDataSetEvents
    // later.
    DisableDataSetEvents(&ds, saved);
    fill(ds, { { u"a"_s } });
    ds.first();
    EXPECT_EQ(ran, QStringList());

    RestoreDataSetEvents(&ds, saved);
    fill(ds, { { u"b"_s } });
    // Append runs afterInsert and then afterScroll; post runs beforePost and adds no scroll of its
    // own. The first fill and the first() call left no trace in the list.
    EXPECT_EQ(ran, (QStringList { u"afterInsert"_s, u"afterScroll"_s, u"beforePost"_s }));
}

TEST(PropertiesByName, ReadAndWriteByNameWithoutRegardToCase)
{
    // Declared before its children, which live on the stack as well. They are destroyed first and
    // leave the parent; in the opposite order the parent would delete objects it did not allocate.
    QObject form;
    QTimer timer(&form);
    SetStrPropByName(&timer, u"OBJECTNAME"_s, u"tmr"_s);
    EXPECT_EQ(timer.objectName(), u"tmr"_s);
    EXPECT_EQ(GetStrPropByName(&timer, u"objectname"_s), u"tmr"_s);
    SetOrdPropByName(&timer, u"Interval"_s, 250);
    EXPECT_EQ(timer.interval(), 250);
    SetOrdPropByName(&timer, u"singleShot"_s, 1);
    EXPECT_TRUE(timer.isSingleShot());

    // Missing objects and properties: nothing happens, nothing is created.
    SetStrPropByName(&timer, u"Caption"_s, u"x"_s);
    // Qt's setProperty creates a dynamic property when the name is not declared. The empty list
    // shows that the routine looks the name up before writing.
    EXPECT_TRUE(timer.dynamicPropertyNames().isEmpty());
    EXPECT_EQ(GetStrPropByName(&timer, u"Caption"_s), QString());
    EXPECT_EQ(GetStrPropByName(nullptr, u"objectName"_s), QString());
    EXPECT_EQ(GetStrPropByName(&timer, QString()), QString());
    SetStrPropByName(nullptr, u"objectName"_s, u"x"_s);

    // ImeName texts of the owned objects are emptied; others are left alone.
    QObject edit(&form);
    edit.setProperty("ImeName", u"注音"_s);
    // A child of edit rather than of form, with the name in capitals: the search has to go down
    // through all levels and ignore case.
    QObject nested(&edit);
    nested.setProperty("IMENAME", u"倉頡"_s);
    QObject numeric(&form);
    numeric.setProperty("ImeName", 3);
    ClearImeNames(&form);
    EXPECT_EQ(edit.property("ImeName"), QVariant(QString()));
    EXPECT_EQ(nested.property("IMENAME"), QVariant(QString()));
    EXPECT_EQ(numeric.property("ImeName"), QVariant(3));
    EXPECT_EQ(timer.dynamicPropertyNames().size(), 0);
    ClearImeNames(nullptr);
}

TEST(DataSetReaders, RecordTextFieldSizeAndCopy)
{
    TDataSet ds;
    ds.addField(u"TG001"_s, FieldType::String, 4).displayLabel = u"單別"_s;
    ds.addField(u"TG004"_s, FieldType::Float);
    ds.createDataSet();
    fill(ds, { { u"A1"_s, 1.5 } });
    // The display label stands before the value where one was set, otherwise the field name does.
    // A carriage return ends each field, the last one included.
    EXPECT_EQ(RecordText(&ds), u"單別:A1\rTG004:1.5\r"_s);
    EXPECT_EQ(GetFieldSize(&ds.fieldByName(u"TG001"_s)), 4);
    EXPECT_EQ(GetFieldSize(nullptr), 0);
    const QVariantList list { 1, u"a"_s };
    EXPECT_EQ(CopyVariant(list), QVariant(list));
}

// ----- dataset routines

TEST(DataSetRoutines, GetNextSeqNo)
{
    TDataSet ds;
    ds.addField(u"SEQ"_s, FieldType::String, 4);
    EXPECT_EQ(GetNextSeqNo(&ds, u"SEQ"_s, 4), u"0001"_s); // closed
    ds.createDataSet();
    EXPECT_EQ(GetNextSeqNo(&ds, u"SEQ"_s, 4), u"0001"_s);
    fill(ds, { { u"0001"_s }, { u"0007"_s }, { u"0003"_s }, { u"ab"_s } });
    ds.first();
    // The result is the highest number plus one, 7 + 1 = 8, although 0003 and the unreadable ab
    // come after it.
    EXPECT_EQ(GetNextSeqNo(&ds, u"SEQ"_s, 4), u"0008"_s);
    // The scan leaves the cursor at the end, so a caller that needs its record again must go back
    // to it.
    EXPECT_TRUE(ds.eof());
    // The last argument is the width to pad to and is independent of the field's size.
    EXPECT_EQ(GetNextSeqNo(&ds, u"SEQ"_s, 2), u"08"_s);
    EXPECT_EQ(GetNextSeqNo(&ds, u"NOPE"_s, 3), u"001"_s);
    EXPECT_EQ(GetNextSeqNo(nullptr, u"SEQ"_s, 3), u"001"_s);
}

TEST(DataSetRoutines, IsDuplicateKeyOnAClone)
{
    TDataSet ds;
    ds.addField(u"A"_s, FieldType::String, 4);
    ds.addField(u"B"_s, FieldType::String, 4);
    ds.createDataSet();
    fill(ds,
        { { u"1"_s, u"x"_s }, { u"1"_s, u"y"_s }, { u"2"_s, u"x "_s }, { QString(), u"z"_s },
            { QString(), u"q"_s } });
    TDataSet clone;
    // The search runs on a cursor of its own over the same records, so the record being edited in
    // ds stays current.
    clone.cloneCursor(ds);

    ds.first();
    TField &a = ds.fieldByName(u"A"_s);
    // Without a key list the field itself is the key. A list names its fields with plus signs
    // between them, and then all of them must match.
    EXPECT_TRUE(IsDuplicateKey(&clone, &a, QString())); // A=1 twice
    EXPECT_FALSE(IsDuplicateKey(&clone, &a, u"A+B"_s)); // 1/x only once
    ds.edit();
    ds.fieldByName(u"B"_s).setAsString(u"y  "_s); // trailing blanks do not count
    // The values come from the unposted edit: 1/y now meets the second record. The cancel below
    // restores 1/x for the checks that follow.
    EXPECT_TRUE(IsDuplicateKey(&clone, &a, u"A+B"_s));
    ds.cancel();

    ds.last(); // the empty one-field key never counts, even twice
    EXPECT_FALSE(IsDuplicateKey(&clone, &a, QString()));
    ds.append();
    a.setAsString(u"2"_s);
    ds.fieldByName(u"B"_s).setAsString(u"x"_s);
    // The record being inserted is compared as well. Its 2/x matches the stored 2/x with a
    // trailing blank.
    EXPECT_TRUE(IsDuplicateKey(&clone, &a, u"A+B"_s));
    ds.cancel();

    TDataSet closed;
    EXPECT_FALSE(IsDuplicateKey(&closed, &a, QString()));
}

namespace {

// Three levels of client datasets linked by key: H (K) -> B (K, L) -> S (K, L, M).
struct Nested {
    Nested()
    {
        head.addField(u"K"_s, FieldType::String, 2);
        head.createDataSet();
        fill(head, { { u"1"_s }, { u"2"_s } });
        body.addField(u"K"_s, FieldType::String, 2);
        body.addField(u"L"_s, FieldType::String, 2);
        body.createDataSet();
        fill(body, { { u"1"_s, u"a"_s }, { u"1"_s, u"b"_s }, { u"2"_s, u"a"_s } });
        sub.addField(u"K"_s, FieldType::String, 2);
        sub.addField(u"L"_s, FieldType::String, 2);
        sub.addField(u"M"_s, FieldType::String, 2);
        sub.createDataSet();
        fill(sub,
            { { u"1"_s, u"a"_s, u"x"_s }, { u"1"_s, u"b"_s, u"y"_s }, { u"1"_s, u"b"_s, u"z"_s },
                { u"2"_s, u"a"_s, u"w"_s } });
        // The links come after the filling, so rows for both head keys go in while no master
        // narrows body or sub.
        body.setMaster(&head, u"K"_s, u"K"_s);
        sub.setMaster(&body, u"K;L"_s, u"K;L"_s);
    }
    // Every record of a dataset, whatever its master shows.
    static QString all(TztClientDataSet &ds, const QString &names)
    {
        TDataSet view;
        // The link is removed from the clone alone; ds keeps its own master and position.
        view.cloneCursor(ds);
        view.setMaster(nullptr, QString(), QString());
        QStringList out;
        for (view.first(); !view.eof(); view.next()) {
            QStringList parts;
            for (const QString &n : names.split(u','))
                parts.append(view.fieldByName(n).asString());
            out.append(parts.join(QString()));
        }
        return out.join(u',');
    }
    // Declared from master to detail, so destruction runs the other way and a detail is gone
    // before the master it is linked to.
    TztClientDataSet head, body, sub;
};

} // namespace

TEST(DataSetRoutines, DeleteRecordCascadeTakesEveryLevelOfTheRecord)
{
    Nested n;
    n.head.first();
    // Head record 1 owns 1a and 1b in body and three records in sub. All of them go, and the
    // branch under 2 is left alone.
    EXPECT_TRUE(DeleteRecordCascade(&n.head, false));
    EXPECT_EQ(Nested::all(n.head, u"K"_s), u"2"_s);
    EXPECT_EQ(Nested::all(n.body, u"K,L"_s), u"2a"_s);
    EXPECT_EQ(Nested::all(n.sub, u"K,L,M"_s), u"2aw"_s);
    EXPECT_FALSE(n.body.controlsDisabled());
    // A null dataset counts as success, because there is nothing to delete.
    EXPECT_TRUE(DeleteRecordCascade(nullptr, false));
}

TEST(DataSetRoutines, DeleteRecordCascadeOfANestedDatasetEmptiesIt)
{
    Nested n;
    n.head.first();
    // With true, all the records that body shows under head record 1 are deleted, together with
    // their sub records. The head itself is not touched.
    EXPECT_TRUE(DeleteRecordCascade(&n.body, true));
    EXPECT_TRUE(n.body.isEmpty());
    EXPECT_EQ(Nested::all(n.head, u"K"_s), u"1,2"_s);
    EXPECT_EQ(Nested::all(n.sub, u"K,L,M"_s), u"2aw"_s);

    // A record being inserted is only cancelled.
    n.head.append();
    EXPECT_TRUE(DeleteRecordCascade(&n.head, false));
    EXPECT_EQ(n.head.state(), DataSetState::Browse);
    EXPECT_EQ(Nested::all(n.head, u"K"_s), u"1,2"_s);
}

// ----- layout files

TEST(Layouts, SavedLayoutRestoresOrderAndWidths)
{
    qntest::ScopedGlb glb;
    plat::ScopedHeadlessMessages boxes;
    QTemporaryDir dir;
    glb.glb.MyFavorite = dir.path() + u"/Fav/"_s; // missing: saving creates it

    TDataSet ds;
    ds.name = u"cdsBody"_s;
    ds.addField(u"TG001"_s, FieldType::String, 4);
    ds.addField(u"TG002"_s, FieldType::String, 4);
    ds.addField(u"TG003"_s, FieldType::String, 4);
    ds.createDataSet();
    // Moves TG003 to the front, so the order to be saved is TG003, TG001, TG002.
    ds.fieldByName(u"TG003"_s).setIndex(0);
    ds.fieldByName(u"TG003"_s).displayWidth = 12;
    SaveDataSetLayout(u"COPI06"_s, &ds);
    EXPECT_EQ(messagesOf(boxes), QString());

    const QString file = dir.path() + u"/Fav/COPI06.INI"_s;
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(text.contains(u"[cdsBody]"_s)) << text.toStdString();
    // An entry holds position and width. TG003 has 0;12, and TG001, whose width was not set, is
    // written as 1;0.
    EXPECT_TRUE(text.contains(u"TG003=0;12"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"TG001=1;0"_s)) << text.toStdString();
    // Closed before the INI routines write to the same file.
    f.close();

    TDataSet other;
    other.name = u"cdsBody"_s;
    other.addField(u"TG001"_s, FieldType::String, 4);
    other.addField(u"TG002"_s, FieldType::String, 4);
    other.addField(u"TG009"_s, FieldType::String, 4);
    other.addField(u"TG003"_s, FieldType::String, 4);
    plat::ini::writeString(file, u"cdsBody"_s, u"TG002"_s, u"x;5"_s); // unreadable: skipped
    plat::ini::writeString(file, u"cdsBody"_s, u"TG099"_s, u"0;5"_s); // not a field: skipped
    LoadDataSetLayout(u"COPI06"_s, &other);
    QStringList order;
    for (TField *field : other.fields())
        order.append(field->fieldName());
    // TG003 and TG001 take the stored positions 0 and 1. TG002 has its entry spoiled and TG009 has
    // none, so both follow in the order they already had.
    EXPECT_EQ(order, (QStringList { u"TG003"_s, u"TG001"_s, u"TG002"_s, u"TG009"_s }));
    EXPECT_EQ(other.fieldByName(u"TG003"_s).displayWidth, 12);

    // A body dataset with a number gets a section of its own; the plain one stays.
    SaveGridLayout(file, &ds, 2);
    EXPECT_TRUE(plat::ini::sectionExists(file, u"cdsBody_2"_s));
    SaveGridLayout(file, &ds, -1);
    // Without the erase, the TG099 entry planted above would survive and make four keys instead of
    // three.
    EXPECT_EQ(plat::ini::readSection(file, u"cdsBody"_s).size(), 3); // erased before writing
}

TEST(Layouts, ASaveFailureIsShown)
{
    qntest::ScopedGlb glb;
    plat::ScopedHeadlessMessages boxes;
    QTemporaryDir dir;
    // An ordinary file occupies the folder's name, so the folder cannot be created and saving has
    // to fail.
    QFile blocker(dir.path() + u"/Fav"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    glb.glb.MyFavorite = dir.path() + u"/Fav/"_s; // a file where the folder should be

    TDataSet ds;
    ds.name = u"cdsQuery"_s;
    ds.addField(u"A"_s, FieldType::String, 4);
    SaveDataSetLayout(u"K"_s, &ds);
    EXPECT_EQ(boxes->recorded().size(), 1);

    boxes->clear();
    // The folder is still blocked here. The missing message therefore shows that an unnamed
    // dataset is turned away before any write is tried.
    ds.name.clear(); // no name: nothing happens
    SaveDataSetLayout(u"K"_s, &ds);
    LoadDataSetLayout(u"K"_s, &ds);
    EXPECT_EQ(boxes->recorded().size(), 0);
}

// ----- rounding differences

namespace {

struct Amounts {
    explicit Amounts(const QList<double> &values)
    {
        for (const QString &name : names)
            ds.addField(name, FieldType::Float);
        ds.createDataSet();
        for (double v : values)
            fill(ds, { { v, v, v, v } });
    }
    QString column(const QString &name) { return columnText(ds, name); }
    TDataSet ds;
    // Its initializer runs before the constructor body, which already loops over it.
    const QStringList names { u"A0"_s, u"A1"_s, u"A2"_s, u"A3"_s };
};

QString texts(const QVariantList &diffs)
{
    QStringList out;
    for (const QVariant &v : diffs)
        out.append(plat::floatToStr(plat::strToFloat(plat::floatToStr(v.toDouble()))));
    return out.join(u',');
}

} // namespace

TEST(SpreadRoundingDiff, PutsTheDifferenceOnTheLargestRow)
{
    Amounts m({ 100, -300, 50 });
    // Position n in this list belongs to column n of names, and the list is updated in place. The
    // largest row is found by absolute value: -300 beats 100 and becomes -299.7.
    QVariantList diffs { 0.3, 0, 0, 0 };
    EXPECT_TRUE(SpreadRoundingDiff(&m.ds, nullptr, diffs, m.names));
    EXPECT_EQ(m.column(u"A0"_s), u"100,-299.7,50"_s);
    EXPECT_EQ(m.column(u"A1"_s), u"100,-300,50"_s);
    EXPECT_EQ(texts(diffs), u"0,0,0,0"_s);
    EXPECT_FALSE(m.ds.controlsDisabled());
}

TEST(SpreadRoundingDiff, CarriesTheRestAcrossZeroToTheNextRows)
{
    Amounts m({ 0.2, 0.1 });
    QVariantList diffs { -0.5, 0, 0, 0 };
    EXPECT_TRUE(SpreadRoundingDiff(&m.ds, nullptr, diffs, m.names));
    // The rows add up to 0.3, and 0.3 - 0.5 = -0.2. The second row goes down by 0.1 to 0 and the
    // first by 0.4 to -0.2, which uses up the whole difference.
    EXPECT_EQ(m.column(u"A0"_s), u"-0.2,0"_s);
    EXPECT_EQ(texts(diffs), u"0,0,0,0"_s);
}

TEST(SpreadRoundingDiff, EveryDifferenceOfTheAnchorRowAndLeftovers)
{
    // Index 2 picks the anchor by its own column; index 3 goes on the same row.
    Amounts m({ 10, -20 });
    m.ds.first();
    m.ds.edit();
    m.ds.fieldByName(u"A3"_s).setAsFloat(1); // posted first
    // A difference may arrive as text. The row with -20 is the anchor: A2 becomes -20 + 0.5 =
    // -19.5 and A3 becomes -20 + 2 = -18.
    QVariantList diffs { 0, 0, u"0.5"_s, 2.0 };
    // Set after the edit above, which needs the field writable. The routine has to lift the flag
    // for its own write and put it back.
    m.ds.fieldByName(u"A3"_s).readOnly = true;
    EXPECT_TRUE(SpreadRoundingDiff(&m.ds, nullptr, diffs, m.names));
    EXPECT_EQ(m.column(u"A2"_s), u"10,-19.5"_s);
    EXPECT_EQ(m.column(u"A3"_s), u"1,-18"_s);
    EXPECT_TRUE(m.ds.fieldByName(u"A3"_s).readOnly);

    // No rows: nothing can take the difference.
    Amounts none({});
    QVariantList left { 1.0, 0, 0, 0 };
    // False tells the caller that the difference is still open; no row is added to hold it.
    EXPECT_FALSE(SpreadRoundingDiff(&none.ds, nullptr, left, none.names));
    EXPECT_EQ(none.ds.recordCount(), 0);

    // An unreadable difference raises once the controls are back on.
    Amounts bad({ 1 });
    QVariantList wrong { u"x"_s, 0, 0, 0 };
    EXPECT_THROW(SpreadRoundingDiff(&bad.ds, nullptr, wrong, bad.names), plat::ConvertError);
    EXPECT_FALSE(bad.ds.controlsDisabled());
}

// ----- password helper

TEST(DecryptByHelper, NotAvailableUnlessInstalled)
{
    plat::ScopedHeadlessMessages boxes;
    QString result = u"kept"_s;
    // Without an installed helper the call shows a message, returns false and leaves the result
    // variable as it was.
    EXPECT_FALSE(DecryptByHelper(u"ABC"_s, result));
    EXPECT_EQ(messagesOf(boxes), u"需搭配Wyvrel.EXE 並且註冊."_s);
    EXPECT_EQ(result, u"kept"_s);

    struct Reverse : plat::PasswordHelper {
        QString decrypt(const QString &text) override
        {
            QString out = text;
            std::reverse(out.begin(), out.end());
            return out;
        }
    };
    // The helper is shared by the whole program. The previous one is kept and put back below, so
    // that later tests do not run with this one.
    auto previous = plat::installPasswordHelper(std::make_shared<Reverse>());
    EXPECT_TRUE(DecryptByHelper(u"ABC"_s, result));
    EXPECT_EQ(result, u"CBA"_s);
    plat::installPasswordHelper(previous);
    EXPECT_FALSE(DecryptByHelper(u"ABC"_s, result));
}

// ----- JSON and key texts of a query

namespace {

struct Coptg : ::testing::Test {
    qntest::SqliteServer server;
    // Relies on server being declared above it, as query relies on con. Destruction runs in
    // reverse, so the query goes before its connection.
    TADOConnection con { server.connectionString() };
    TADOQuery query { &con };

    void SetUp() override
    {
        con.execute(
            u"CREATE TABLE COPTG (TG001 nvarchar(4), TG002 nvarchar(11), TG003 nvarchar(20), TG004 float, TG005 int)"_s);
        // The doubled quote stores a single one, and CHAR(9) adds a tab. The quote needs doubling
        // again in SQL text, the tab an escape in JSON.
        con.execute(u"INSERT INTO COPTG VALUES ('A1', '001', 'O''Neil'+CHAR(9)+'x', 1.5, 3)"_s);
        con.execute(u"INSERT INTO COPTG VALUES ('A1', '002', NULL, NULL, NULL)"_s);
        query.setSQL(u"SELECT TG001, TG002, TG003, TG004, TG005 FROM COPTG ORDER BY TG002"_s);
        query.open();
    }
};

} // namespace

TEST_F(Coptg, DataSetToJson)
{
    // Moved off the first record, so that the position check below would notice a cursor left at
    // either the start or the end.
    query.next();
    EXPECT_EQ(DataSetToJson(&query),
        u"[{\"TG001\":\"A1\",\"TG002\":\"001\",\"TG003\":\"O'Neil\\tx\",\"TG004\":1.5,\"TG005\":3},"
        u"{\"TG001\":\"A1\",\"TG002\":\"002\",\"TG003\":null,\"TG004\":null,\"TG005\":null}]"_s);
    EXPECT_EQ(query.fieldByName(u"TG002"_s).asString(), u"002"_s); // position kept

    query.close();
    // Closed, empty and null datasets all give an empty array, so the result can be parsed in each
    // case.
    EXPECT_EQ(DataSetToJson(&query), u"[]"_s);
    query.setSQL(u"SELECT * FROM COPTG WHERE 1=0"_s);
    query.open();
    EXPECT_EQ(DataSetToJson(&query), u"[]"_s);
    EXPECT_EQ(DataSetToJson(nullptr), u"[]"_s);
}

TEST_F(Coptg, KeyTextsQuoteTheValues)
{
    // TG009 is not a field of the query and is skipped. The last argument limits how many names of
    // the list are used, and 1=1 lets each condition begin with AND.
    EXPECT_EQ(BuildSelectByKeys(&query, u"COPTG"_s, u"TG001,TG009,TG003"_s, 3),
        u"SELECT * FROM COPTG\r WHERE 1=1  AND TG001='A1' AND TG003='O''Neil\tx'"_s);
    EXPECT_EQ(BuildSelectByKeys(&query, u"COPTG"_s, u"TG001,TG002"_s, 1),
        u"SELECT * FROM COPTG\r WHERE 1=1  AND TG001='A1'"_s);
    EXPECT_EQ(GetKeyWhere(&query, u"TG001,TG003"_s), u"TG001='A1' AND TG003='O''Neil\tx'"_s);
    EXPECT_EQ(GetKeyValues(&query, u"TG001,TG002"_s, u"||"_s), u"A1||001"_s);
    // Unlike BuildSelectByKeys, these two raise on an unknown field instead of leaving it out.
    EXPECT_THROW(GetKeyValues(&query, u"TG001,TG009"_s, u"-"_s), plat::Error);
    EXPECT_THROW(GetKeyWhere(&query, u"TG009"_s), plat::Error);
}

TEST_F(Coptg, NewADOQueryIsDeletedWithItsOwner)
{
    auto owner = std::make_unique<QObject>();
    TADOQuery *q = NewADOQuery(owner.get(), &con);
    EXPECT_EQ(q->connection, &con);
    q->setSQL(u"SELECT TG001 FROM COPTG"_s);
    q->open();
    EXPECT_EQ(q->recordCount(), 2);
    // The owner's first child is what ties the query to it. QPointer turns null when that object
    // is deleted, and q must not be used after the reset.
    QPointer<QObject> holder = owner->children().value(0);
    ASSERT_FALSE(holder.isNull());
    owner.reset();
    EXPECT_TRUE(holder.isNull());

    // Without an owner the caller has to delete the query, here through the unique_ptr.
    std::unique_ptr<TADOQuery> own(NewADOQuery(nullptr, &con));
    EXPECT_EQ(own->connection, &con);
}
