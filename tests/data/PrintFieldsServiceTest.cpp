// PrintFieldsService on its own: the QR key of the print row, else the site
// parameter read through what the data module does (here a SiteParamsService
// on the fixture's company database).
#include "data/ServiceFixture.h"

#include "data/PrintFieldsService.h"
#include "data/SiteParamsService.h"
#include "platform/Errors.h"

using plat::db::FieldType;
using qntest::ServiceFixture;

namespace {

// Test keys, not site data, with the check texts of "AB123456781234" under each.
const QString kPrintRowKey = u"0123456789ABCDEF0123456789ABCDEF"_s;
// The check text is the encrypted end of the QR head: 24 base64 characters, which hold one 16-byte
// block. It differs by key, so it shows which key was used.
const QString kPrintRowCheck = u"bLYI0pOJSEfTByuslOJW2w=="_s;
const QString kPrintSiteKey = u"9F3C2E1D0B8A79685746352413021F0E"_s;
const QString kPrintSiteCheck = u"KMlRJZzr/wGpAD4J4CVH9w=="_s;

// Joins the print service to a real SiteParamsService through a callback that records each
// parameter id. A test can therefore see both which key was used and whether the site parameter
// was read at all.
class PrintFieldsServiceTest : public ServiceFixture {
protected:
    QStringList companyTables() const override { return { u"CMSKB"_s }; }

    void SetUp() override
    {
        ServiceFixture::SetUp();
        // The three hooks do nothing; only the parameter reading against CMSKB matters here.
        siteParams = std::make_unique<SiteParamsService>(*context,
            SiteParamsService::Hooks { [](TDataSet *) {}, [](const QString &) {}, [](const QString &) {} });
        service = std::make_unique<PrintFieldsService>(
            [this](const QString &id, const QString &value, const QString &type, const QString &ps) {
                // Recorded before the read, so a read that creates the parameter is counted too.
                keyReads.append(id);
                return siteParams->DoGetCMSKB(id, value, type, ps);
            });
    }

    // A one-row print query; the key column only when key is not null.
    void build(const QString &key)
    {
        // The same names define the fields and fill the row. The invoice AB12345678 with the
        // random code 1234 forms the text under the check values.
        const QList<std::pair<QString, QString>> values { { u"發票金額"_s, u"1050"_s },
            { u"發票號碼F"_s, u"AB12345678"_s }, { u"隨機碼"_s, u"1234"_s }, { u"金額"_s, u"1000"_s },
            { u"稅額"_s, u"50"_s }, { u"買方統一編號"_s, QString() }, { u"賣方統一編號"_s, u"12345675"_s },
            { u"發票日期F"_s, u"20250115"_s }, { u"時間"_s, u"093015"_s }, { u"品名"_s, u"Tea"_s },
            { u"數量"_s, u"1"_s }, { u"單價"_s, u"1050"_s } };
        for (const auto &[name, value] : values)
            query.addField(name, FieldType::String, 100);
        // A null key leaves the column out altogether, while a blank one creates the column and
        // stores blanks; the service has to cope with both.
        if (!key.isNull())
            query.addField(u"32碼金鑰"_s, FieldType::String, 100);
        // These columns stay empty here; the tests read BARCODE and QRCODE after the call.
        for (const QString &name : { u"BARCODE"_s, u"QRCODE"_s, u"QRCODE2"_s, u"電腦名稱"_s })
            query.addField(name, FieldType::Memo);
        query.createDataSet();
        query.append();
        for (const auto &[name, value] : values)
            query.fieldByName(name).setAsString(value);
        if (!key.isNull())
            query.fieldByName(u"32碼金鑰"_s).setAsString(key);
        query.post();
        // Puts the cursor on the posted row, the one the service works on.
        query.first();
    }

    QStringList texts()
    {
        QStringList result;
        for (const plat::RecordedMessage &m : messages->recorded())
            result.append(m.request.text);
        return result;
    }

    QStringList keyReads;
    TDataSet query;
    std::unique_ptr<SiteParamsService> siteParams;
    std::unique_ptr<PrintFieldsService> service;
};

} // namespace

// Tries a usable row key, a blank one and no key column, with the site parameter filled in
// throughout. The row's key must win without the parameter being read; the other two must read it
// once.
TEST_F(PrintFieldsServiceTest, KeyOfTheRowElseOfTheSiteParameter)
{
    exec(u"INSERT INTO CMSKB (KB001,KB002,KB003) VALUES ('_QRCODE_KEY',?,'C')"_s, { kPrintSiteKey });
    const struct {
        const char *what;
        QString rowKey, check;
        QStringList reads;
    } cases[] = {
        { "the row's key", kPrintRowKey, kPrintRowCheck, {} },
        { "a blank row key", u"  "_s, kPrintSiteCheck, { u"_QRCODE_KEY"_s } },
        { "no key column", QString(), kPrintSiteCheck, { u"_QRCODE_KEY"_s } },
    };
    for (const auto &c : cases) {
        keyReads.clear();
        // The cases need different columns, so the data set is closed and its fields removed
        // before it is built again.
        query.close();
        query.clearFields();
        build(c.rowKey);
        QString head;
        service->PrepareEInvoicePrintFields(
            root.filePath(u"L.BMP"_s), root.filePath(u"R.BMP"_s), &query, false, 100, head);
        // 77 is 53 characters of plain invoice data plus the 24 of the check: number 10, date 7,
        // random code 4, and four parts of 8 for the two amounts and the two company numbers.
        EXPECT_EQ(head.size(), 77) << c.what;
        EXPECT_EQ(head.right(24), c.check) << c.what;
        EXPECT_EQ(keyReads, c.reads) << c.what;
        // 11402 is the year 2025 less 1911 and the even month that closes the January and February
        // period; the invoice number and the random code follow.
        EXPECT_EQ(query.fieldByName(u"BARCODE"_s).asString(), u"11402AB123456781234"_s) << c.what;
        // The left code begins with the head and goes on with further data, so only its start is
        // compared.
        EXPECT_TRUE(query.fieldByName(u"QRCODE"_s).asString().startsWith(head)) << c.what;
    }
    EXPECT_TRUE(QFile::exists(root.filePath(u"L.BMP"_s)));
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u" | "_s).toStdString();
}

// Neither the row nor CMSKB has a key. The service must tell the user and abort, before a picture
// file or a QR text exists that would carry an unusable check.
TEST_F(PrintFieldsServiceTest, NoKeyAnywhereAbortsBeforeAnyPicture)
{
    // Builds the row without the key column, and this test stores no site parameter.
    build(QString());
    QString head = u"unset"_s;
    // The abort ends the work without a second message: the text list below holds exactly one.
    EXPECT_THROW(service->PrepareEInvoicePrintFields(
                     root.filePath(u"L.BMP"_s), root.filePath(u"R.BMP"_s), &query, false, 100, head),
        plat::Abort);
    EXPECT_EQ(texts(), QStringList { u"錯誤:金鑰長度應是32碼(_QRCODE_KEY)"_s });
    EXPECT_EQ(keyReads, QStringList { u"_QRCODE_KEY"_s });
    // Reading a missing parameter also creates its row, so a site finds the entry in CMSKB ready
    // to be filled in.
    EXPECT_EQ(column(u"SELECT KB002 FROM CMSKB WHERE KB001='_QRCODE_KEY'"_s), QStringList { QString() })
        << "the site parameter is created empty";
    EXPECT_FALSE(QFile::exists(root.filePath(u"L.BMP"_s)));
    EXPECT_EQ(query.fieldByName(u"QRCODE"_s).asString(), QString());
}
