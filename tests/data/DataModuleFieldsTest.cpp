// Field labels, display handlers and audit columns.
#include "data/DataModuleFixture.h"

#include "platform/Clock.h"

using qntest::DataModuleFixture;
using namespace plat::db;

namespace {

// Checks how the data module names, formats and stamps the fields of in-memory datasets. SetUp
// extends the installation made by the base fixture with dictionary rows, then sets a date style
// and a language that single tests override. The tests give a dataset values, pass it to a method
// of dm, and read back label(), displayText(), displayWidth or the stored value. displayText()
// runs the handler that dm attached, so a check on the text also shows which handler was chosen.
// The fixed clock makes the audit dates and times predictable.
class DataModuleFields : public DataModuleFixture {
protected:
    // The base SetUp calls this to build its script list, so adding the name here is enough to
    // have install/CREATE_ADMMD.SQL run on SYS. The base tables have to stay in the list.
    QStringList systemTables() const override
    {
        return DataModuleFixture::systemTables() + QStringList { u"ADMMD"_s };
    }

    void SetUp() override
    {
        // Has to run first, because it creates the ADMMD table and the dm that the insert below
        // uses.
        DataModuleFixture::SetUp();
        Glb->DateKind = 1;
        Glb->DateSymbol = u"/"_s;
        Glb->LanguageID = 1;
        // MD001 and MD003 are the lookup key (table, field) and MD004 is the caption returned. The
        // rows go in after the base has kept its copy of the database files, so other fixtures
        // that reuse the copy don't see them.
        dm->SysConnection.execute(u"INSERT INTO ADMMD (MD001,MD003,MD004) VALUES "
                                  u"('TEST','TA001','單號'),('TEST','TA002','單據日期'),"
                                  u"('TEST','TA003','說明')"_s);
    }

    // An in-memory record with the given fields, in insert state.
    static void build(Dataset &set, const QList<std::pair<QString, FieldType>> &fields, int size = 10)
    {
        // Only string fields carry a size; other types are added with 0.
        for (const auto &[name, type] : fields)
            set.addField(name, type, type == FieldType::String ? size : 0);
        set.createDataSet();
        // Leaves one open row, so a test can call setValue straight away. A test that needs browse
        // or edit state has to post first.
        set.append();
    }

    plat::ScopedFixedClock clock { QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7)) };
};

} // namespace

TEST_F(DataModuleFields, DisplayNamesFromTheFieldDictionary)
{
    EXPECT_EQ(dm->GetDisplayName(u"TEST"_s, u"TA002"_s), u"單據日期"_s);
    // A field without a dictionary row gives an empty string, not the field name.
    EXPECT_EQ(dm->GetDisplayName(u"TEST"_s, u"TA009"_s), QString());
    // The quote must not break the lookup: the result is empty, and the check on texts() below
    // shows that no message was raised either.
    EXPECT_EQ(dm->GetDisplayName(u"TE'ST"_s, u"TA001"_s), QString());
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'\n').toStdString();

    Dataset set;
    build(set,
        { { u"TA001"_s, FieldType::String }, { u"TA002"_s, FieldType::String },
            { u"TA003"_s, FieldType::String } });
    set.fieldByName(u"TA002"_s).displayLabel = u"日期"_s; // already Chinese: kept
    set.fieldByName(u"TA003"_s).displayLabel = u"Remark"_s; // ASCII: replaced
    dm->GetDisplayField(&set, u"TEST"_s);
    EXPECT_EQ(set.fieldByName(u"TA001"_s).label(), u"單號"_s);
    EXPECT_EQ(set.fieldByName(u"TA002"_s).label(), u"日期"_s);
    EXPECT_EQ(set.fieldByName(u"TA003"_s).label(), u"說明"_s);
}

TEST_F(DataModuleFields, HandlerChosenByCaption)
{
    struct Case {
        QString caption;
        FieldType type;
        QVariant value;
        QString shown;
        int width;
    };
    // A caption picks a handler only if the field type suits it: the percent caption formats the
    // Float but leaves the String "Y" alone. For the date and time rows the width is the formatted
    // length plus one, e.g. 20240105 becomes 2024/01/05, 10 characters, width 11. Rows without a
    // handler keep the starting width of 3.
    const QList<Case> cases = {
        { u"交貨日期"_s, FieldType::String, u"20240105"_s, u"2024/01/05"_s, 11 },
        { u"生日月日"_s, FieldType::String, u"0105"_s, u"01/05"_s, 6 },
        { u"結帳年月"_s, FieldType::String, u"202401"_s, u"2024/01"_s, 8 },
        { u"開始時間"_s, FieldType::String, u"0930"_s, u"09:30"_s, 6 },
        { u"稅率%"_s, FieldType::Float, 0.125, u"12.50%"_s, 8 },
        { u"是否含稅%"_s, FieldType::String, u"Y"_s, u"Y"_s, 3 },
        { u"名稱"_s, FieldType::String, u"0930"_s, u"0930"_s, 3 },
    };
    for (const Case &c : cases) {
        Dataset set;
        build(set, { { u"F"_s, c.type } });
        TField &field = set.fieldByName(u"F"_s);
        field.setValue(c.value);
        field.displayWidth = 3;
        // An old handler must not survive the call. For the last caption, which brings no handler,
        // the raw 0930 has to show instead of "stale".
        field.onGetText = [](TField &, QString &text, bool) { text = u"stale"_s; };
        dm->ztSetGetText(c.caption, &field);
        EXPECT_EQ(field.displayText(), c.shown) << "ztSetGetText(" << c.caption.toStdString() << ")";
        EXPECT_EQ(field.displayWidth, c.width) << "ztSetGetText(" << c.caption.toStdString() << ")";
    }
}

TEST_F(DataModuleFields, LabelWidthAndAuditCaptions)
{
    Dataset set;
    // The strings are 40 long so that the width limits show: NAME comes down to 20, and DATE1,
    // with a date caption, to 12.
    build(set,
        { { u"NAME"_s, FieldType::String }, { u"DATE1"_s, FieldType::String },
            { u"CREATOR"_s, FieldType::String }, { u"CREATE_DATE"_s, FieldType::String },
            { u"FLAG"_s, FieldType::Integer } },
        40);
    set.fieldByName(u"DATE1"_s).displayLabel = u"到期日"_s;
    set.fieldByName(u"DATE1"_s).setValue(u"20240229"_s);
    // This field gets no caption from the test; SetLabelWidth has to supply both the caption and
    // the date format from the field name.
    set.fieldByName(u"CREATE_DATE"_s).setValue(u"20240105"_s);
    dm->SetLabelWidth(&set);
    EXPECT_EQ(set.fieldByName(u"NAME"_s).displayWidth, 20);
    EXPECT_EQ(set.fieldByName(u"DATE1"_s).displayWidth, 12);
    EXPECT_EQ(set.fieldByName(u"DATE1"_s).displayText(), u"2024/02/29"_s);
    EXPECT_EQ(set.fieldByName(u"CREATOR"_s).label(), u"建檔者"_s);
    EXPECT_EQ(set.fieldByName(u"CREATE_DATE"_s).label(), u"建立日期"_s);
    EXPECT_EQ(set.fieldByName(u"CREATE_DATE"_s).displayText(), u"2024/01/05"_s);
    EXPECT_EQ(set.fieldByName(u"FLAG"_s).label(), u"旗標"_s);

    // In this language the audit field gets no Chinese caption and its label reads as the field
    // name.
    Glb->LanguageID = 2;
    Dataset english;
    build(english, { { u"MODIFIER"_s, FieldType::String } });
    dm->SetLabelWidth(&english);
    EXPECT_EQ(english.fieldByName(u"MODIFIER"_s).label(), u"MODIFIER"_s);
}

TEST_F(DataModuleFields, FieldLabelsFromDisplayLines)
{
    Dataset set;
    build(set,
        { { u"TA001"_s, FieldType::String }, { u"TA002"_s, FieldType::String },
            { u"TA003"_s, FieldType::String }, { u"TA004"_s, FieldType::DateTime } });
    set.fieldByName(u"TA002"_s).setValue(u"20240105"_s);
    // Each line is name, caption, width. An empty caption hides the field but its width still
    // counts, spaces around a line are dropped, a name not in the dataset is passed over, and
    // parts after the third are ignored.
    dm->SetFieldLabel(
        &set, u"TA001,,10\r\n TA002,交易日期,x \r\nNOPE,沒有\r\nTA003,備註,15,a,b\r\nTA004,時間日期,9\r\n"_s);
    EXPECT_FALSE(set.fieldByName(u"TA001"_s).visible);
    EXPECT_EQ(set.fieldByName(u"TA001"_s).displayWidth, 10);
    EXPECT_EQ(set.fieldByName(u"TA002"_s).label(), u"交易日期"_s);
    EXPECT_EQ(set.fieldByName(u"TA002"_s).displayText(), u"2024/01/05"_s);
    EXPECT_EQ(set.fieldByName(u"TA002"_s).displayWidth, 11); // "x" is no width
    EXPECT_EQ(set.fieldByName(u"TA003"_s).label(), u"備註"_s);
    EXPECT_EQ(set.fieldByName(u"TA003"_s).displayWidth, 15);
    EXPECT_EQ(set.fieldByName(u"TA004"_s).label(), u"TA004"_s); // date-time fields are skipped

    // Without lines the current captions stay and bring their handlers.
    Dataset kept;
    build(kept, { { u"D"_s, FieldType::String }, { u"H"_s, FieldType::String } });
    kept.fieldByName(u"D"_s).displayLabel = u"出貨日"_s;
    kept.fieldByName(u"D"_s).setValue(u"20231231"_s);
    kept.fieldByName(u"H"_s).visible = false;
    kept.fieldByName(u"H"_s).displayLabel = u"時間"_s;
    kept.fieldByName(u"H"_s).setValue(u"1200"_s);
    dm->SetFieldLabel(&kept, QString());
    EXPECT_EQ(kept.fieldByName(u"D"_s).label(), u"出貨日"_s);
    EXPECT_EQ(kept.fieldByName(u"D"_s).displayText(), u"2023/12/31"_s);
    EXPECT_EQ(kept.fieldByName(u"H"_s).displayText(), u"1200"_s); // hidden fields get no line

    Glb->LanguageID = 2;
    Dataset english;
    // The size of 200 shows that the width of 12 expected below doesn't follow the field size.
    build(english, { { u"A"_s, FieldType::String }, { u"B"_s, FieldType::String } }, 200);
    english.fieldByName(u"A"_s).setValue(u"20240105"_s);
    english.fieldByName(u"B"_s).setValue(u"0930"_s);
    // English captions are stored in upper case and also choose handlers, here a date for A and a
    // time for B. Lines may end in a bare newline as well.
    dm->SetFieldLabel(&english, u"A,Due Date\nB,Start time"_s);
    EXPECT_EQ(english.fieldByName(u"A"_s).label(), u"DUE DATE"_s);
    EXPECT_EQ(english.fieldByName(u"A"_s).displayText(), u"2024/01/05"_s);
    EXPECT_EQ(english.fieldByName(u"A"_s).displayWidth, 12);
    EXPECT_EQ(english.fieldByName(u"B"_s).displayText(), u"09:30"_s);
}

TEST_F(DataModuleFields, ClearNullDateField)
{
    // D is the field to be changed; R differs from it only by being read-only and W only by its
    // size of 10, so each shows one condition that keeps a field null.
    Dataset set;
    set.addField(u"D"_s, FieldType::String, 8);
    set.addField(u"R"_s, FieldType::String, 8);
    set.addField(u"W"_s, FieldType::String, 10);
    set.createDataSet();
    for (const QString &name : { u"D"_s, u"R"_s, u"W"_s })
        set.fieldByName(name).editMask = u"9999/99/99;0;_"_s;
    set.fieldByName(u"R"_s).readOnly = true;
    set.append();
    set.post();

    dm->ClearNullDateField(&set); // browsing: nothing
    EXPECT_TRUE(set.fieldByName(u"D"_s).isNull());

    set.edit();
    dm->ClearNullDateField(&set);
    // The null becomes an empty string, which isNull() tells apart; the edit mask has to be the
    // same afterwards.
    EXPECT_FALSE(set.fieldByName(u"D"_s).isNull());
    EXPECT_EQ(set.fieldByName(u"D"_s).asString(), QString());
    EXPECT_EQ(set.fieldByName(u"D"_s).editMask, u"9999/99/99;0;_"_s);
    EXPECT_TRUE(set.fieldByName(u"R"_s).isNull());
    EXPECT_TRUE(set.fieldByName(u"W"_s).isNull());
}

TEST_F(DataModuleFields, DefaultManagerFieldFillsTheAuditColumns)
{
    Glb->ComputerName = u"PC1"_s;
    Glb->UserGroup = u"G1"_s;
    dm->SetUserID(u"U01"_s);
    dm->CompanyID = u"C01"_s;
    const QStringList names = { u"FLAG"_s, u"CREATOR"_s, u"COMPANY"_s, u"USR_GROUP"_s, u"CREATE_DATE"_s,
        u"CREATE_TIME"_s, u"CREATE_AP"_s, u"CREATE_PRID"_s, u"MODIFIER"_s, u"MODI_DATE"_s, u"MODI_TIME"_s,
        u"MODI_AP"_s, u"MODI_PRID"_s };
    Dataset set;
    set.addField(u"FLAG"_s, FieldType::Integer);
    // FLAG was added above as an integer, so the string columns start from the second name.
    for (const QString &name : names.mid(1))
        set.addField(name, FieldType::String, 10);
    set.createDataSet();
    // Joins the current row in the order of names, so one comparison covers all the audit columns;
    // an unfilled column shows as nothing between two bars.
    auto row = [&] {
        QStringList values;
        for (const QString &name : names)
            values.append(set.fieldByName(name).asString());
        return values.join(u'|');
    };

    dm->DefaultManagerField(&set, u"COPI01"_s); // browsing an empty set: nothing
    EXPECT_TRUE(set.isEmpty());
    set.append();
    dm->DefaultManagerField(&set, u"COPI01"_s);
    // A new row starts FLAG at 1 and also gets MODIFIER, while the four other MODI columns stay
    // empty.
    EXPECT_EQ(row(), u"1|U01|C01|G1|20240305|09:08:07|PC1|COPI01|U01||||"_s);
    set.post();

    // A different user shows that later edits change MODIFIER but leave CREATOR at U01.
    dm->SetUserID(u"U02"_s);
    // Each edit adds one to FLAG, and 998 wraps to 0 instead of reaching 999. The last pair leaves
    // 6, which the row check after the loop expects.
    for (const auto &[before, after] :
        { std::pair { 998, u"0"_s }, std::pair { 0, u"1"_s }, std::pair { 5, u"6"_s } }) {
        set.edit();
        set.fieldByName(u"FLAG"_s).setValue(before);
        dm->DefaultManagerField(&set, u"COPI02"_s);
        EXPECT_EQ(set.fieldByName(u"FLAG"_s).asString(), after)
            << "DefaultManagerField(FLAG " << before << ")";
        set.post();
    }
    EXPECT_EQ(row(), u"6|U01|C01|G1|20240305|09:08:07|PC1|COPI01|U02|20240305|09:08:07|PC1|COPI02"_s);

    // A dataset without audit columns has to pass through unchanged.
    Dataset plain;
    build(plain, { { u"NAME"_s, FieldType::String } });
    plain.post();
    plain.edit();
    dm->DefaultManagerField(&plain, u"X"_s);
    EXPECT_TRUE(plain.fieldByName(u"NAME"_s).isNull());
}

TEST_F(DataModuleFields, YearFieldGetText)
{
    struct Case {
        int kind;
        QVariant value;
        QString shown;
    };
    // Kinds 4 and 5 show the year less 1911, padded to three digits: 2024 gives 113 and 1950 gives
    // 039. Kind 3 takes the first four digits of 202401. An unknown kind, blanks and null all show
    // as empty.
    const QList<Case> cases
        = { { 1, u"2024"_s, u"2024"_s }, { 3, u"202401"_s, u"2024"_s }, { 4, u"2024"_s, u"113"_s },
              { 5, u"2024"_s, u"113"_s }, { 5, u"1950"_s, u"039"_s }, { 9, u"2024"_s, QString() },
              { 1, u"    "_s, QString() }, { 1, QVariant::fromValue(nullptr), QString() } };
    for (const Case &c : cases) {
        Dataset set;
        build(set, { { u"Y"_s, FieldType::String } });
        set.fieldByName(u"Y"_s).setValue(c.value);
        set.fieldByName(u"Y"_s).onGetText
            = [this](TField &f, QString &t, bool d) { dm->YearFieldGetText(f, t, d); };
        // Set on dm itself, not on Glb, and before displayText(), which is when the handler runs.
        dm->DateKind = c.kind;
        EXPECT_EQ(set.fieldByName(u"Y"_s).displayText(), c.shown)
            << "YearFieldGetText(" << c.kind << ", " << c.value.toString().toStdString() << ")";
    }
}
