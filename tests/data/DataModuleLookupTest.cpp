// Stored queries and checks of OpenWin (the installation's seeded rows), run
// locally and through the in-process application server.
#include "data/DataModuleFixture.h"

#include "platform/AppServer.h"
#include "platform/Errors.h"

using qntest::DataModuleFixture;
using qntest::Null;

namespace {

// Fixture for the stored queries: SetUp seeds the OpenWin entries in the system database and three
// CMSMQ rows in the company database, then opens a one-row record that stands for a form. The
// tests pass a kind, an ID and parameter values to the data module and compare the returned
// variant arrays, the record's fields and the message texts gathered so far. The last argument of
// the lookup calls chooses the path: false runs the query here, true goes through the application
// server, which needs Glb->ZTAppServer set first.
class Lookup : public DataModuleFixture {
protected:
    // CMSMQ has to be in this list because SetUp inserts into it right after the base set-up.
    QStringList companyTables() const override { return { u"CMSMA"_s, u"CMSML"_s, u"CMSKB"_s, u"CMSMQ"_s }; }

    void SetUp() override
    {
        // The base set-up comes first because the lines below already use dm and messages.
        DataModuleFixture::SetUp();
        qntest::runScript(dm->SysConnection, u"seed/system/OpenWin_lookup.SQL"_s);
        // MQ003 is '21' twice and '31' once, so a lookup by '21' yields two rows and one by '31' a
        // single row. MQ004 tells A1 and A2 apart by number.
        dm->ADOConnection1.execute(u"INSERT INTO CMSMQ (MQ001,MQ002,MQ003,MQ004) VALUES "
                                   u"('A1','訂單','21',1),('A2','出貨','21',2),('B1','採購','31',1)"_s);
        // The record a form edits: its code field checks, its name field is filled.
        record.addField(u"CODE"_s, plat::db::FieldType::String, 4).displayLabel = u"單別"_s;
        record.addField(u"NAME"_s, plat::db::FieldType::String, 20);
        record.addField(u"QTY"_s, plat::db::FieldType::Integer);
        // The fields are declared before the data set is created and the row is appended after it,
        // so a test can write to the fields at once.
        record.createDataSet();
        record.append();
        // Message checks count from the first text, as texts().value(0) does, so anything shown
        // during set-up is dropped here.
        messages->clear();
    }

    // Adds one stored query. The texts are bound as parameters, so SQL with quotes in it needs no
    // escaping, and their order must match the column list.
    void addEntry(const QString &kind, const QString &id, const QString &type, const QString &select,
        const QString &where, const QString &returns)
    {
        dm->SysConnection.execute(u"INSERT INTO OpenWin (MainTable,ITEM,TYPE,SQLSelect,SQLWhere,SQLReturn) "
                                  u"VALUES (?,?,?,?,?,?)"_s,
            { { plat::db::FieldType::String, 0, kind }, { plat::db::FieldType::String, 0, id },
                { plat::db::FieldType::String, 0, type }, { plat::db::FieldType::String, 0, select },
                { plat::db::FieldType::String, 0, where }, { plat::db::FieldType::String, 0, returns } });
    }

    // GoogleTest builds a new fixture for each test, so values written here don't reach the next
    // test.
    TDataSet record;
};

} // namespace

// The two calls run the same entry but shape the answer differently: DoGetData1 puts a count
// before the rows and before the values of each row, while DoGetData0 gives bare rows with one
// extra empty element at the end.
TEST_F(Lookup, DoGetDataRowsAsArrays)
{
    // One variant serves all three calls, so the Null at the end also shows that a failed lookup
    // overwrites the earlier rows.
    QVariant rows;
    // two names separated by a comma and a line break
    EXPECT_TRUE(
        dm->DoGetData1(u"CMSMQ"_s, u"Q01"_s, u"MQ001,\r\nMQ002"_s, QVariantList { u"21"_s }, rows, false));
    // The leading 2 counts the values of a row. With two rows the whole answer is [2, [2, A1, 訂單],
    // [2, A2, 出貨]].
    const QVariantList a1 { 2, u"A1"_s, u"訂單"_s }, a2 { 2, u"A2"_s, u"出貨"_s };
    EXPECT_EQ(rows, QVariant(QVariantList { 2, a1, a2 }));
    // the entry's own return list; DoGetData0 leaves the last element empty
    EXPECT_TRUE(dm->DoGetData0(u"CMSMQ"_s, u"Q01"_s, QString(), QVariantList { u"21"_s }, rows, false));
    // Two columns give three elements for each row, and there is no row count in front.
    EXPECT_EQ(rows,
        QVariant(QVariantList { QVariantList { u"A1"_s, u"訂單"_s, QVariant() },
            QVariantList { u"A2"_s, u"出貨"_s, QVariant() } }));
    // nothing found: False and Null; outside text is only ever a value
    EXPECT_FALSE(
        dm->DoGetData1(u"CMSMQ"_s, u"Q01"_s, QString(), QVariantList { u"2' OR '1'='1"_s }, rows, false));
    // MQ003 is compared with the whole text, quotes included, so no row matches.
    EXPECT_EQ(rows, Null);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}

// A missing entry or an unknown return column raises Abort after its message, whereas a lookup
// that merely finds nothing returns false.
TEST_F(Lookup, DoGetDataAbortsOnProgrammingFaults)
{
    QVariant rows;
    EXPECT_THROW(dm->DoGetData1(u"NOPE"_s, u"V01"_s, QString(), QVariantList {}, rows, false), plat::Abort);
    EXPECT_EQ(texts().value(0), u"欄位檢查錯誤:NOPE-V01 可能不存在"_s);
    // MQ001 is a column of the entry, so the message names just the second item of the list, NOPE.
    EXPECT_THROW(dm->DoGetData0(u"CMSMQ"_s, u"Q01"_s, u"MQ001,NOPE"_s, QVariantList { u"21"_s }, rows, false),
        plat::Abort);
    EXPECT_EQ(texts().value(1), u"回傳欄位找不到(NOPE)"_s);
    // The query must be closed even though the call was left by an exception.
    EXPECT_FALSE(dm->qryPublic.active());
}

// The first call runs with no server name set and fails with messages instead of an exception; the
// second has the in-process server and must give the same array shape as a local run.
TEST_F(Lookup, DoGetDataThroughTheApplicationServer)
{
    QVariant rows;
    EXPECT_FALSE(dm->DoGetData1(u"CMSMQ"_s, u"Q01"_s, QString(), QVariantList { u"21"_s }, rows, true));
    // Two texts appear, first the one of the failed connect and then the one of the routine that
    // asked for it.
    EXPECT_EQ(texts(),
        (QStringList {
            u"錯誤:BaseD.DoSocketConnect _AppServer 未設定!"_s, u"XXX DoGetData1 DoSocketConnect 失敗!"_s }));
    Glb->ZTAppServer = plat::inProcessAppServerName();
    EXPECT_TRUE(dm->DoGetData1(u"CMSMQ"_s, u"Q01"_s, QString(), QVariantList { u"31"_s }, rows, true));
    // One row of two values: the outer 1 counts rows, the inner 2 counts values.
    EXPECT_EQ(rows, QVariant(QVariantList { 1, QVariantList { 2, u"B1"_s, u"採購"_s } }));
    // The connection lasts for the call alone, and cdsMaster must be back on the company
    // connection afterwards, or later local reads would still point at the server.
    EXPECT_FALSE(dm->MIDAS.connected());
    EXPECT_EQ(dm->cdsMaster.providerConnection(), &dm->ADOConnection1);
}

TEST_F(Lookup, DoValidateLocally)
{
    TField *code = record.findField(u"CODE"_s);
    // Starting from 1 makes the Null below meaningful: the call resets the result even when it
    // passes without a lookup.
    QVariant out = 1;
    // an empty field is never wrong, and no entry is read
    EXPECT_TRUE(
        dm->DoValidate(code, u"NOPE"_s, u"V01"_s, QString(), QString(), QVariantList {}, out, u"E"_s, false));
    EXPECT_EQ(out, Null);

    code->setAsString(u"A2"_s);
    // The empty return list means the entry's own, here MQ002, and its value goes into NAME as
    // well as into the result.
    EXPECT_TRUE(dm->DoValidate(
        code, u"CMSMQ"_s, u"V01"_s, u"NAME"_s, QString(), QVariantList { u"A2"_s }, out, u"E"_s, false));
    // A check answers with one flat array, the count and then the values, without the row level of
    // DoGetData1.
    EXPECT_EQ(out, QVariant(QVariantList { 1, u"出貨"_s }));
    EXPECT_EQ(record.fieldByName(u"NAME"_s).asString(), u"出貨"_s);
    // a return list of two with the first set-field name left empty
    EXPECT_TRUE(dm->DoValidate(code, u"CMSMQ"_s, u"V01"_s, u",NAME"_s, u"MQ002,MQ001"_s,
        QVariantList { u"A1"_s }, out, u"E"_s, false));
    // Set-fields and return columns pair up by position: 訂單 belongs to the empty first name and is
    // stored nowhere, while A1 goes to NAME. The field still holds A2, so the given values decide
    // the lookup and not the field's text.
    EXPECT_EQ(out, QVariant(QVariantList { 2, u"訂單"_s, u"A1"_s }));
    EXPECT_EQ(record.fieldByName(u"NAME"_s).asString(), u"A1"_s);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();

    // not found: silent with "N", a message and a cleared field with "e"
    code->setAsString(u"ZZ"_s);
    EXPECT_FALSE(dm->DoValidate(
        code, u"CMSMQ"_s, u"V01"_s, QString(), QString(), QVariantList { u"ZZ"_s }, out, u"N"_s, false));
    EXPECT_EQ(out, Null);
    EXPECT_TRUE(texts().isEmpty());
    // With "N" the rejected text stays in the field, so the next call still has something to
    // check.
    EXPECT_EQ(code->asString(), u"ZZ"_s);
    // The lower-case "e" asks for the message and the clearing too.
    EXPECT_FALSE(dm->DoValidate(
        code, u"CMSMQ"_s, u"V01"_s, QString(), QString(), QVariantList { u"ZZ"_s }, out, u"e"_s, false));
    // The message uses the display label 單別, not the field name CODE.
    EXPECT_EQ(texts(), QStringList { u"欄位:單別檢查錯誤"_s });
    EXPECT_TRUE(code->isNull());
}

// A query that fails to run returns false with a message, while a missing entry or return column
// raises Abort. The "N" used throughout silences neither.
TEST_F(Lookup, DoValidateFaults)
{
    QVariant out;
    // The entry itself can be found; its statement fails because CMSMQ has no column NOPE.
    addEntry(u"BAD"_s, u"V01"_s, u"V"_s, u"SELECT NOPE FROM CMSMQ"_s, u"WHERE MQ001=:A"_s, u"NOPE"_s);
    // A null field is accepted: the check then works on the parameter values alone.
    EXPECT_FALSE(dm->DoValidate(
        nullptr, u"BAD"_s, u"V01"_s, QString(), QString(), QVariantList { u"A1"_s }, out, u"N"_s, false));
    EXPECT_EQ(texts().last(), u"XXX DoValidate SQL 有誤: BAD-V01"_s);
    EXPECT_THROW(dm->DoValidate(
                     nullptr, u"NOPE"_s, u"V01"_s, QString(), QString(), QVariantList {}, out, u"N"_s, false),
        plat::Abort);
    EXPECT_EQ(texts().last(), u"欄位檢查錯誤:NOPE-V01 可能不存在"_s);
    // With language 2 the text for a missing return column comes in English; the local lookup test
    // above expects the Chinese one.
    Glb->LanguageID = 2;
    EXPECT_THROW(dm->DoValidate(nullptr, u"CMSMQ"_s, u"V01"_s, QString(), u"MQ009"_s,
                     QVariantList { u"A1"_s }, out, u"N"_s, false),
        plat::Abort);
    EXPECT_EQ(texts().last(), u"Return Field not found(MQ009)"_s);
}

// Checks by the server report differently from local ones: nothing found stays silent even with
// "E", and a missing entry gives an error code in a message instead of an Abort.
TEST_F(Lookup, DoValidateThroughTheApplicationServer)
{
    Glb->ZTAppServer = plat::inProcessAppServerName();
    QVariant out;
    EXPECT_TRUE(dm->DoValidate(
        nullptr, u"CMSMQ"_s, u"V01"_s, QString(), QString(), QVariantList { u"A1"_s }, out, u"E"_s, true));
    EXPECT_EQ(out, QVariant(QVariantList { 1, u"訂單"_s }));
    // The call leaves its name, kind and ID in this global text.
    EXPECT_EQ(Glb->ApServiceDataStr, u"DoMyValidate,Kind=CMSMQ,ID=V01"_s);
    // nothing found: False without a message
    EXPECT_FALSE(dm->DoValidate(
        nullptr, u"CMSMQ"_s, u"V01"_s, QString(), QString(), QVariantList { u"ZZ"_s }, out, u"E"_s, true));
    EXPECT_EQ(out, Null);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
    // the server's error codes below -1 are shown
    EXPECT_FALSE(dm->DoValidate(
        nullptr, u"NOPE"_s, u"V01"_s, QString(), QString(), QVariantList {}, out, u"E"_s, true));
    EXPECT_EQ(out, Null);
    EXPECT_EQ(texts(), QStringList { u"XXX CALL DoMyValidate Return:-2"_s });
}

// Unlike DoValidate, this routine answers with an array in every case here: a lookup that finds
// nothing, or that is not needed, gives [0] and not Null.
TEST_F(Lookup, GetCheckData)
{
    QVariant out;
    // no field: a single value is the one parameter
    EXPECT_TRUE(dm->GetCheckData(nullptr, u"CMSMQ"_s, u"V01"_s, u"B1"_s, false, out));
    EXPECT_EQ(out, QVariant(QVariantList { 1, u"採購"_s }));
    EXPECT_FALSE(dm->GetCheckData(nullptr, u"CMSMQ"_s, u"V01"_s, u"ZZ"_s, false, out));
    EXPECT_EQ(out, QVariant(QVariantList { 0 }));
    // a field: its value when no array is given; an empty field passes
    TField *code = record.findField(u"CODE"_s);
    // The field is still empty, so the call passes before the entry is looked for, and the unknown
    // NOPE raises nothing.
    EXPECT_TRUE(dm->GetCheckData(code, u"NOPE"_s, u"V01"_s, QVariant(), false, out));
    EXPECT_EQ(out, QVariant(QVariantList { 0 }));
    code->setAsString(u"A1"_s);
    // No value is given, so the field's own A1 becomes the parameter.
    EXPECT_TRUE(dm->GetCheckData(code, u"CMSMQ"_s, u"V01"_s, QVariant(), false, out));
    EXPECT_EQ(out, QVariant(QVariantList { 1, u"訂單"_s }));
    // The name is found but just returned; no field of the record is filled.
    EXPECT_EQ(record.fieldByName(u"NAME"_s).asString(), QString());
    // a missing entry: shown, then [0] and False
    EXPECT_FALSE(dm->GetCheckData(nullptr, u"NOPE"_s, u"V01"_s, u"A1"_s, false, out));
    // The same missing entry makes DoValidate raise Abort; here the caller gets a plain false
    // after the message.
    EXPECT_EQ(out, QVariant(QVariantList { 0 }));
    EXPECT_EQ(texts(), QStringList { u"欄位檢查錯誤:NOPE-V01 可能不存在"_s });
}

// SimpleCheck needs no stored entry: the table, an optional where text and the key columns come
// from the caller. The two lists after the keys name the fields to fill and the columns that fill
// them, matched by position.
TEST_F(Lookup, SimpleCheck)
{
    TField *code = record.findField(u"CODE"_s);
    TField *qty = record.findField(u"QTY"_s);
    // nothing to check: no query runs (the table does not exist)
    qty->setAsInteger(0);
    // A number field holding 0 counts as empty, just like a text field without text.
    EXPECT_TRUE(dm->SimpleCheck(
        qty, u"NOPE"_s, QString(), u"X"_s, QString(), QString(), QVariantList { 0 }, u"E"_s, false));
    EXPECT_TRUE(dm->SimpleCheck(
        code, u"NOPE"_s, QString(), u"X"_s, QString(), QString(), QVariantList {}, u"E"_s, false));
    // With neither a field nor values there is nothing that could pass as empty, so the answer is
    // false.
    EXPECT_FALSE(dm->SimpleCheck(
        nullptr, u"CMSMQ"_s, QString(), QString(), QString(), QString(), QVariant(), u"E"_s, false));

    code->setAsString(u"A2"_s);
    // The row of A2 fills two fields, 出貨 from MQ002 into NAME and 2 from MQ004 into QTY.
    EXPECT_TRUE(dm->SimpleCheck(code, u"CMSMQ"_s, QString(), u"MQ001"_s, u"NAME,QTY"_s, u"MQ002,MQ004"_s,
        QVariantList { u"A2"_s }, u"E"_s, false));
    EXPECT_EQ(record.fieldByName(u"NAME"_s).asString(), u"出貨"_s);
    EXPECT_EQ(qty->asInteger(), 2);
    // a where text of the caller and two keys
    EXPECT_TRUE(dm->SimpleCheck(code, u"CMSMQ"_s, u" WHERE MQ004=1 "_s, u"MQ001,MQ003"_s, QString(),
        QString(), QVariantList { u"B1"_s, u"31"_s }, u"E"_s, false));
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();

    // An unknown field to fill and an unknown source column have separate messages, and both
    // return false instead of raising Abort.
    EXPECT_FALSE(dm->SimpleCheck(code, u"CMSMQ"_s, QString(), u"MQ001"_s, u"NOPE"_s, u"MQ002"_s,
        QVariantList { u"A2"_s }, u"E"_s, false));
    EXPECT_EQ(texts().last(), u"回傳欄位找不到(NOPE)"_s);
    EXPECT_FALSE(dm->SimpleCheck(code, u"CMSMQ"_s, QString(), u"MQ001"_s, u"NAME"_s, u"NOPE"_s,
        QVariantList { u"A2"_s }, u"E"_s, false));
    EXPECT_EQ(texts().last(), u"來源欄位找不到(NOPE)"_s);
    // not found: the value travels as a parameter, the field is cleared
    code->setAsString(u"A'"_s);
    EXPECT_FALSE(dm->SimpleCheck(code, u"CMSMQ"_s, QString(), u"MQ001"_s, QString(), QString(),
        QVariantList { u"A' OR 1=1 --"_s }, u"E"_s, false));
    // The ordinary not-found text shows that the statement ran with the quote in its value; a
    // broken statement would not end here.
    EXPECT_EQ(texts().last(), u"欄位:單別檢查錯誤"_s);
    EXPECT_TRUE(code->isNull());
}

// The JSON routines hand back their message through a parameter and show no box, which the last
// check of the test confirms. An open window without rows is a success with "[]", but a validation
// without a row is a failure.
TEST_F(Lookup, JsonAnswers)
{
    QString message, json;
    EXPECT_TRUE(dm->DoJSONOpenWin(u"CMSMQ"_s, u"W01"_s, QVariantList {}, message, json));
    EXPECT_TRUE(json.startsWith(u"[{\"MQ001\":\"A1\""_s)) << json.toStdString();
    // Each row is an object with its own MQ001 key, so three rows give three matches.
    EXPECT_EQ(json.count(u"MQ001"_s), 3);
    EXPECT_EQ(message, QString());
    addEntry(u"EMPTY"_s, u"W01"_s, u"W"_s, u"SELECT MQ001 FROM CMSMQ WHERE 1=0"_s, QString(), QString());
    EXPECT_TRUE(dm->DoJSONOpenWin(u"EMPTY"_s, u"W01"_s, QVariantList {}, message, json));
    EXPECT_EQ(json, u"[]"_s);
    EXPECT_EQ(message, QString());
    // V01 is a validation entry, found as such below, and can't be opened as a window.
    EXPECT_FALSE(dm->DoJSONOpenWin(u"CMSMQ"_s, u"V01"_s, QVariantList {}, message, json));
    EXPECT_EQ(message, u"XXX 程式錯誤!無此組開窗.CMSMQ-V01"_s);

    EXPECT_TRUE(dm->DoJSONValidate(u"CMSMQ"_s, u"V01"_s, QString(), QVariantList { u"B1"_s }, message, json));
    EXPECT_TRUE(json.contains(u"\"MQ002\":\"採購\""_s)) << json.toStdString();
    // Parameters may also come as JSON text keyed by position: "1" holds the first value, so this
    // equals a list with A1.
    EXPECT_TRUE(dm->DoJSONValidate(u"CMSMQ"_s, u"V01"_s, QString(), u"{\"1\":\"A1\"}"_s, message, json));
    EXPECT_TRUE(json.contains(u"\"MQ002\":\"訂單\""_s)) << json.toStdString();
    EXPECT_FALSE(
        dm->DoJSONValidate(u"CMSMQ"_s, u"V01"_s, QString(), QVariantList { u"ZZ"_s }, message, json));
    // No field is involved, so the label between the two parts of the message is empty.
    EXPECT_EQ(message, u"欄位:檢查錯誤"_s);
    EXPECT_EQ(json, u"[]"_s);
    // The missing entry ends in false and a returned text; no Abort reaches the caller.
    EXPECT_FALSE(dm->DoJSONValidate(u"NOPE"_s, u"V01"_s, QString(), QVariantList {}, message, json));
    EXPECT_EQ(message, u"欄位檢查錯誤:NOPE-V01 可能不存在"_s);
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}

// Two reserved entries carry settings instead of queries. Without them the call leaves the globals
// as they were.
TEST_F(Lookup, ReservedEntriesOfTheStartUp)
{
    Glb->CustomID = u"OLD"_s;
    dm->GetCustomID_OpenWin();
    EXPECT_EQ(Glb->CustomID, u"OLD"_s);
    EXPECT_FALSE(Glb->ShowLoginMenu);
    // The spaces around PLV are there to be trimmed. The second entry holds a list separated by
    // commas, and the flag is set although the list has more than one name.
    addEntry(u"_CUSTOMID"_s, u"001"_s, u"Z"_s, u" PLV "_s, QString(), QString());
    addEntry(u"_SHOWLOGINMENU"_s, u"001"_s, u"Z"_s, u"OTHER.EXE,VAZEDADAZOV2.EXE"_s, QString(), QString());
    // The answer is false although both settings are taken over, so it doesn't tell whether the
    // entries were found.
    EXPECT_FALSE(dm->GetCustomID_OpenWin());
    EXPECT_EQ(Glb->CustomID, u"PLV"_s);
    EXPECT_TRUE(Glb->ShowLoginMenu);
}

// The shipped lookups of document lines read their quantities and prices
// through COALESCE(column,0): a first line without them reads a whole 0, and
// the lines after it read as stored (10.5, 30.75, -10.5).
TEST_F(Lookup, ShippedLineLookupsKeepTheFractionsAfterAWholeFirstLine)
{
    // These entries come on top of the ones SetUp loaded, and the tables their queries read are
    // created next.
    qntest::runScript(dm->SysConnection, u"seed/system/OpenWin_sales.SQL"_s);
    for (const QString &table : { u"COPTC"_s, u"COPTD"_s, u"COPTB"_s, u"INVTG"_s, u"INVMB"_s, u"CMSMC"_s })
        qntest::runScript(dm->ADOConnection1, qntest::companyScript(table));
    // Each document gets three lines, and the first has NULL for both quantity and price, so the
    // whole 0 is the first value read from the column.
    for (const QString &sql : {
             u"INSERT INTO COPTC (TC001,TC002) VALUES ('O1','001')"_s,
             u"INSERT INTO COPTD (TD001,TD002,TD003,TD004,TD008,TD011,TD016) VALUES "
             u"('O1','001','0001','I1',NULL,NULL,'N'),('O1','001','0002','I2',10.5,30.75,'N'),"
             u"('O1','001','0003','I3',30.75,-10.5,'N')"_s,
             u"INSERT INTO COPTB (TB001,TB002,TB003,TB004,TB008,TB009) VALUES "
             u"('Q1','001','0001','I1',NULL,NULL),('Q1','001','0002','I2',10.5,30.75),"
             u"('Q1','001','0003','I3',-10.5,0.5)"_s,
             u"INSERT INTO INVTG (TG001,TG002,TG003,TG004,TG009,TG012,TG023,TG024) VALUES "
             u"('A1','001','0001','I1',NULL,NULL,'Y','N'),('A1','001','0002','I2',10.5,30.75,'Y','N'),"
             u"('A1','001','0003','I3',-10.5,0.5,'Y','N')"_s,
         })
        dm->ADOConnection1.execute(sql);
    // The values follow the order of the parameters in each query, which is why the quotation
    // passes its date twice.
    const QVariantList order { u"O1"_s, u"001"_s }, quote { u"Q1"_s, u"001"_s, u"20250101"_s, u"20250101"_s },
        lending { u"A1"_s, u"001"_s, u"21"_s };
    const struct {
        QString kind, id, column;
        QVariantList values; // of the parameters, in the order they stand
        QStringList rows;
    } cases[] = {
        { u"COPTD"_s, u"V06"_s, u"P07"_s, order, { u"0"_s, u"10.5"_s, u"30.75"_s } },
        { u"COPTD"_s, u"V06"_s, u"P10"_s, order, { u"0"_s, u"30.75"_s, u"-10.5"_s } },
        { u"COPTB"_s, u"V03"_s, u"P06"_s, quote, { u"0"_s, u"10.5"_s, u"-10.5"_s } },
        { u"COPTB"_s, u"V03"_s, u"P08"_s, quote, { u"0"_s, u"30.75"_s, u"0.5"_s } },
        { u"INVTG"_s, u"V02"_s, u"P08"_s, lending, { u"0"_s, u"10.5"_s, u"-10.5"_s } },
        { u"INVTG"_s, u"V02"_s, u"P11"_s, lending, { u"0"_s, u"30.75"_s, u"0.5"_s } },
    };
    for (const auto &c : cases) {
        // Names the case in a failure, for example "COPTD-V06 P07".
        SCOPED_TRACE(QString(c.kind + u'-' + c.id + u' ' + c.column).toStdString());
        QVariant found;
        // A fatal check ends the whole test, so the cases after a failed lookup don't run.
        ASSERT_TRUE(dm->DoGetData1(c.kind, c.id, c.column, c.values, found, false));
        QStringList rows;
        const QVariantList list = found.toList();
        // Element 0 is the row count, so the rows start at 1; within a row element 0 is the value
        // count, so value(1) is the single column asked for. [3, [1, 0], [1, 10.5], [1, 30.75]]
        // becomes 0, 10.5, 30.75.
        for (qsizetype i = 1; i < list.size(); ++i)
            rows << list[i].toList().value(1).toString();
        EXPECT_EQ(rows, c.rows);
    }
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}
