// FieldsService on its own: captions of the field dictionary in the system
// database, display lines with the handlers chosen by caption, and the audit
// columns written under the context's login as it stands at each call.
#include "data/ServiceFixture.h"

#include "data/FieldsService.h"
#include "platform/Clock.h"

using plat::db::FieldType;
using qntest::ServiceFixture;

namespace {

// Runs FieldsService on a system database with a two-row field dictionary, under a fixed clock.
// Messages of the service are collected in shown, so a test can tell a quiet success from a
// failure that was only reported.
class FieldsServiceTest : public ServiceFixture {
protected:
    QStringList systemTables() const override { return { u"ADMMD"_s }; }

    void SetUp() override
    {
        // The global settings are made before the base set-up, so they are in place by the time
        // the context and the service are used.
        glb.glb.DateKind = 1;
        glb.glb.DateSymbol = u"/"_s;
        glb.glb.LanguageID = 1;
        glb.glb.ComputerName = u"PC01"_s;
        ServiceFixture::SetUp();
        // These two captions are what the tests look up by table and field name. The insert needs
        // the system database, hence its place after the base set-up.
        system->execute(u"INSERT INTO ADMMD (MD001,MD003,MD004) VALUES ('TEST','TA001','單號'),"
                        u"('TEST','TA002','單據日期')"_s);
        service
            = std::make_unique<FieldsService>(*context, [this](const QString &text) { shown.append(text); });
    }

    QStringList shown;
    plat::ScopedFixedClock clock { QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7)) };
    std::unique_ptr<FieldsService> service;
};

} // namespace

TEST_F(FieldsServiceTest, CaptionsOfTheDictionary)
{
    EXPECT_EQ(service->GetDisplayName(u"TEST"_s, u"TA002"_s), u"單據日期"_s);
    // The quote in the table name must not break the statement: the lookup finds no row and
    // answers an empty caption, and shown stays empty below.
    EXPECT_EQ(service->GetDisplayName(u"TE'ST"_s, u"TA001"_s), QString());
    TDataSet set;
    set.addField(u"TA001"_s, FieldType::String, 10);
    // This field has a caption before the call and must keep it; TA001 has none and takes the one
    // of the dictionary.
    set.addField(u"TA002"_s, FieldType::String, 10).displayLabel = u"日期"_s;
    set.createDataSet();
    service->GetDisplayField(&set, u"TEST"_s);
    EXPECT_EQ(set.fieldByName(u"TA001"_s).label(), u"單號"_s);
    EXPECT_EQ(set.fieldByName(u"TA002"_s).label(), u"日期"_s);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u" | "_s).toStdString();

    // No dictionary: the caption stays, the failure is shown.
    system->execute(u"DROP TABLE ADMMD"_s);
    // The call above has set the dictionary's caption, so it is put back to tell "unchanged" from
    // "read again".
    set.fieldByName(u"TA001"_s).displayLabel = u"TA001"_s;
    service->GetDisplayField(&set, u"TEST"_s);
    EXPECT_EQ(set.fieldByName(u"TA001"_s).label(), u"TA001"_s);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(u"GetDisplayField ERROR : "_s)) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(u"ADMMD"_s)) << shown[0].toStdString();
}

TEST_F(FieldsServiceTest, DisplayLinesChooseTheShownText)
{
    TDataSet set;
    for (const QString &name : { u"D"_s, u"YM"_s, u"P"_s, u"X"_s })
        set.addField(name, FieldType::String, 10);
    set.createDataSet();
    set.append();
    // A line is field, caption and an optional width. The caption picks the display: 單據日期 formats
    // a date, 年月 a month, 折扣% turns 0.125 into 12.50%, while 備註 leaves the same digits as in D
    // alone. D gets its 9 from the line; YM and P get 8 without one, and X keeps its field size of
    // 10.
    const struct {
        QString field, value, line, shown;
        int width;
    } cases[] = {
        { u"D"_s, u"20240305"_s, u"D,單據日期,9"_s, u"2024/03/05"_s, 9 },
        { u"YM"_s, u"202403"_s, u"YM,年月"_s, u"2024/03"_s, 8 },
        { u"P"_s, u"0.125"_s, u"P,折扣%"_s, u"12.50%"_s, 8 },
        { u"X"_s, u"20240305"_s, u"X,備註"_s, u"20240305"_s, 10 },
    };
    QStringList lines;
    for (const auto &c : cases) {
        set.fieldByName(c.field).setAsString(c.value);
        lines.append(c.line);
    }
    service->SetFieldLabel(&set, lines.join(u"\r\n"_s));
    for (const auto &c : cases) {
        const TField &field = set.fieldByName(c.field);
        EXPECT_EQ(field.label(), c.line.section(u',', 1, 1)) << c.line.toStdString();
        EXPECT_EQ(const_cast<TField &>(field).displayText(), c.shown) << c.line.toStdString();
        // A displayWidth of 0 means none was set, and then the field size counts.
        EXPECT_EQ(field.displayWidth > 0 ? field.displayWidth : field.size(), c.width)
            << c.line.toStdString();
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u" | "_s).toStdString();
}

TEST_F(FieldsServiceTest, AuditColumnsOfTheContextsLogin)
{
    TDataSet set;
    for (const QString &name : { u"FLAG"_s, u"CREATOR"_s, u"COMPANY"_s, u"CREATE_DATE"_s, u"MODIFIER"_s,
             u"MODI_DATE"_s, u"MODI_AP"_s })
        set.addField(name, FieldType::String, 20);
    set.createDataSet();
    set.append();
    // The row is being inserted here, so the creator columns are filled.
    service->DefaultManagerField(&set, u"P1"_s);
    set.post();
    // Login and date change between the calls, so a value remembered from the first one would show
    // up in the modifier columns.
    userID = u"U2"_s;
    clock.clock().set(QDateTime(QDate(2024, 3, 6), QTime(10, 0)));
    set.edit();
    service->DefaultManagerField(&set, u"P1"_s);
    QStringList values;
    for (const TField *field : set.fields())
        values.append(field->asString());
    // The edit fills the modifier columns with U2 and the new date and leaves ADMIN and 20240305
    // as creator; FLAG stands at 2.
    EXPECT_EQ(values,
        (QStringList { u"2"_s, u"ADMIN"_s, u"C01"_s, u"20240305"_s, u"U2"_s, u"20240306"_s, u"PC01"_s }));
}

TEST_F(FieldsServiceTest, YearInEachDateKind)
{
    TDataSet set;
    set.addField(u"Y"_s, FieldType::String, 10);
    set.createDataSet();
    set.append();
    // Kinds 4 and 5 count years from 1911: 2024 - 1911 = 113, and 1950 - 1911 = 39, padded to 039.
    // Kind 9 leaves the text as it was, and a blank year empties it.
    const struct {
        int kind;
        QString value, shown;
    } cases[] = { { 1, u"2024"_s, u"2024"_s }, { 4, u"2024"_s, u"113"_s }, { 5, u"1950"_s, u"039"_s },
        { 9, u"2024"_s, u"kept"_s }, { 5, u"  "_s, QString() } };
    for (const auto &c : cases) {
        set.fieldByName(u"Y"_s).setAsString(c.value);
        // Preset, so that a call which does not touch the text can be recognised.
        QString text = u"kept"_s;
        FieldsService::YearFieldGetText(set.fieldByName(u"Y"_s), text, c.kind);
        EXPECT_EQ(text, c.shown) << c.kind << ' ' << c.value.toStdString();
    }
}
