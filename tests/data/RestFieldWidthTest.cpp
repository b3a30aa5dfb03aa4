// Values longer than their field: the REST insert and update refuse them and
// write nothing. Code-page text (char, varchar) counts CP950 bytes, wide text
// (nvarchar) characters.
#include "DataModuleFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Goes through the whole data module and looks at the table over separate connections, so the
// checks see what was committed and not the module's own view. Row A1/0001 with TC004 OLD and FLAG
// 3 is the starting state for the updates.
class RestFieldWidth : public qntest::DataModuleFixture {
protected:
    // Adds to the tables of the base fixture, which the data module itself needs.
    QStringList systemTables() const override { return DataModuleFixture::systemTables() << u"SYSKA"_s; }
    QStringList companyTables() const override { return DataModuleFixture::companyTables() << u"COPTC"_s; }

    void SetUp() override
    {
        DataModuleFixture::SetUp();
        plat::db::Connection company(connectionString(u"DEMO"_s));
        company.execute(u"INSERT INTO COPTC (TC001,TC002,TC004,FLAG) VALUES ('A1','0001','OLD',3)"_s);
    }

    // "TC004|TC010" of the row, "missing" without one.
    QString stored(const QString &tc002)
    {
        plat::db::Connection company(connectionString(u"DEMO"_s));
        const plat::db::Rows rows
            = company.select(u"SELECT TC004,TC010 FROM COPTC WHERE TC001='A1' AND TC002=?"_s,
                { plat::db::BoundValue { plat::db::FieldType::String, 0, tc002 } });
        if (rows.rows.isEmpty())
            return u"missing"_s;
        // A null column turns into an empty text, so the untouched row reads "OLD|".
        return rows.rows[0][0].toString() + u'|' + rows.rows[0][1].toString();
    }

    static QJsonObject reply(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

    static QString body(const QJsonObject &values)
    {
        return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
    }
};

// One table serves both tests: the insert uses keyValue and inserted, the update uses updated, and
// refusal applies to both.
struct WidthCase {
    const char *what;
    QJsonObject values;
    QString keyValue; // TC002 of an insert
    // The message begins with the name of the REST call, which differs between insert and update,
    // so only its end is given.
    QString refusal; // the message's end; empty when the values fit
    QString inserted; // TC004|TC010 of the new row
    // The part not named in values keeps its old content, which is why a case that writes TC010
    // expects OLD before the bar.
    QString updated; // TC004|TC010 of the updated row (TC004 "OLD" before)
};

// Fills TC010 exactly: 72 characters, though 144 bytes in CP950. Counting bytes here would refuse
// a value that fits.
const QString Wide72 = QString(72, u'中');

// The limits are tried from both sides: five Chinese characters are 10 bytes and fit TC004, six
// are 12 and do not. When two fields are too long, both messages come back joined by a carriage
// return.
const WidthCase cases[] = {
    { "a name of 15 characters for 10", { { u"TC004"_s, u"ABCDEFGHIJKLMNO"_s } }, u"0005"_s,
        u"XXX COPTC.TC004 value too long: 15 bytes, field width 10 bytes"_s, QString(), QString() },
    { "six Chinese characters are 12 code-page bytes", { { u"TC004"_s, u"中文中文中文"_s } }, u"0005"_s,
        u"XXX COPTC.TC004 value too long: 12 bytes, field width 10 bytes"_s, QString(), QString() },
    { "five Chinese characters fill 10 bytes", { { u"TC004"_s, u"中文中文中"_s } }, u"0005"_s, QString(),
        u"中文中文中|"_s, u"中文中文中|"_s },
    { "a wide column counts characters", { { u"TC010"_s, Wide72 } }, u"0005"_s, QString(), u"|"_s + Wide72,
        u"OLD|"_s + Wide72 },
    { "one character beyond a wide column", { { u"TC010"_s, QString(Wide72 + u'X') } }, u"0005"_s,
        u"XXX COPTC.TC010 value too long: 73 characters, field width 72 characters"_s, QString(), QString() },
    { "every field too long is named",
        { { u"TC004"_s, u"ABCDEFGHIJK"_s }, { u"TC010"_s, QString(Wide72 + Wide72) } }, u"0005"_s,
        u"XXX COPTC.TC004 value too long: 11 bytes, field width 10 bytes\r"
        u"XXX COPTC.TC010 value too long: 144 characters, field width 72 characters"_s,
        QString(), QString() },
    { "a key value too long for its column", { { u"TC004"_s, u"X"_s } }, u"012345678901"_s,
        u"XXX COPTC.TC002 value too long: 12 bytes, field width 11 bytes"_s, QString(), QString() },
};

} // namespace

// Inserts each case under its own key and checks the reply against the table. A refused insert
// must leave no row, neither under the full key nor under a shortened one.
TEST_F(RestFieldWidth, InsertRefusesAValueLongerThanItsField)
{
    for (const WidthCase &c : cases) {
        // The key values are joined by "||" in the order of the key fields, here TC001 and TC002.
        const QJsonObject r = reply(dm->RESTTableInsert(u"DATA"_s, QString(), u"COPTC"_s, u"TC001,TC002"_s,
            u"A1||"_s + c.keyValue, body(c.values), false));
        const QString message = r.value(u"message"_s).toString();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(r.value(u"result"_s).toBool()) << c.what << ": " << message.toStdString();
            EXPECT_EQ(stored(c.keyValue), c.inserted) << c.what;
        } else {
            EXPECT_FALSE(r.value(u"result"_s).toBool()) << c.what;
            // rowAffected is a text in the reply, not a number.
            EXPECT_EQ(r.value(u"rowAffected"_s).toString(), u"0"_s) << c.what;
            EXPECT_TRUE(message.endsWith(c.refusal)) << c.what << ": " << message.toStdString();
            EXPECT_EQ(stored(c.keyValue), u"missing"_s) << c.what;
            // The key 012345678901 has 12 characters for a column of 11. Had it been cut to fit,
            // the row would be found under 01234567890.
            EXPECT_EQ(stored(c.keyValue.left(11)), u"missing"_s) << c.what << " (a cut key)";
        }
        // Removes the new row, since the cases share the key 0005; the starting row stays.
        plat::db::Connection(connectionString(u"DEMO"_s)).execute(u"DELETE FROM COPTC WHERE TC002<>'0001'"_s);
    }
}

// Sends the same values as an update of row 0001. A refusal must leave the row as it was, and a
// success must change only the field that was sent.
TEST_F(RestFieldWidth, UpdateRefusesAValueLongerThanItsField)
{
    for (const WidthCase &c : cases) {
        if (c.keyValue != u"0005")
            continue; // keys only select the row of an update
        // The 3 is the version of the row and has to match its FLAG for the update to find it.
        const QJsonObject r = reply(
            dm->RESTTableUpdate(mtPut, u"COPTC"_s, u"TC001,TC002"_s, u"A1||0001"_s, 3, body(c.values)));
        const QString message = r.value(u"message"_s).toString();
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(r.value(u"result"_s).toBool()) << c.what << ": " << message.toStdString();
            EXPECT_EQ(stored(u"0001"_s), c.updated) << c.what;
            // Brings the row back to its starting state. FLAG is part of that, because the next
            // case sends version 3 again.
            plat::db::Connection(connectionString(u"DEMO"_s))
                .execute(u"UPDATE COPTC SET TC004='OLD',TC010=NULL,FLAG=3 WHERE TC002='0001'"_s);
        } else {
            EXPECT_FALSE(r.value(u"result"_s).toBool()) << c.what;
            EXPECT_EQ(r.value(u"rowAffected"_s).toString(), u"0"_s) << c.what;
            EXPECT_TRUE(message.endsWith(c.refusal)) << c.what << ": " << message.toStdString();
            // TC010 is checked together with TC004, so a partly written update would be noticed as
            // well.
            EXPECT_EQ(stored(u"0001"_s), u"OLD|"_s) << c.what;
        }
    }
}
