// The sales slip's rules without a screen: the header fields, the checks before
// a save, the line and document tax, the invoice track's last number, the
// confirm gate and the invoice void switch.
#include "SalesFixture.h"

#include "core/Global.h"
#include "core/NowTexts.h"
#include "sales/SalesSlipRules.h"

using namespace qntest;

namespace {

// Runs SalesSlipRules on two bare datasets, a header and its lines, in place of a form. A test
// fills fields through newSlip, where put() reports whether the bound validators took the value,
// or through plainSlip, where no validators are bound. It then calls a rule and compares the
// fields, the tables and the recorded messages. Reading the messages with shown() also empties the
// list, so an early call serves to drop what the preparation reported.
class SlipRules : public SalesFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since everything below uses its data module and
        // connection.
        SalesFixture::SetUp();
        master.setProviderConnection(&dm->ADOConnection1);
        master.setSQL(SalesSlipRules::MasterSQL(false));
        master.setAUniqueTable(u"COPTG"_s);
        // Table and key columns are named before the dataset opens; a header row is identified by
        // slip type and number together.
        master.setAUniqueKeys(u"TG001,TG002"_s);
        master.open();
        lines.setProviderConnection(&dm->ADOConnection1);
        // The condition 0=1 fetches the columns without a row, so a test starts with no lines and
        // adds its own.
        lines.setSQL({ u"select COPTH.* from COPTH where 0=1"_s });
        lines.open();
        // The rules keep working on these two datasets through their addresses, so both must
        // outlive the rules object.
        rules = std::make_unique<SalesSlipRules>(dm.get(), &master, &lines);
        rules->FUserID = u"U1"_s;
        rules->FDBName = u"DEMO"_s;
        rules->FCompanyID = u"C01"_s;
        rules->UpdateConnection = &dm->ADOConnection1;
    }
    void TearDown() override
    {
        // The rules go first, while the datasets they point to are still open.
        rules.reset();
        lines.close();
        master.close();
        SalesFixture::TearDown();
    }
    // A new slip dated xDate of slip type 2300 with its validators bound.
    void newSlip(const QString &xDate = u"20240315"_s)
    {
        // Binding precedes the writes so that they pass through the validators. The date is
        // entered before the slip type, so the number drawn for type 2300 already belongs to that
        // date.
        rules->Bind();
        master.append();
        rules->DefaultMaster();
        rules->AfterInsert();
        // A failed ASSERT leaves only this helper; the calling test carries on with a half-filled
        // slip.
        ASSERT_TRUE(put(master, u"TG042"_s, xDate));
        ASSERT_TRUE(put(master, u"TG001"_s, u"2300"_s));
        shown();
    }
    // A header with plain values (no validators bound).
    void plainSlip(const QList<std::pair<QString, QString>> &xValues)
    {
        // Values are written in list order, so a field named twice ends with its later value.
        // Tests rely on this to override a common base.
        master.append();
        for (const auto &[field, value] : xValues)
            master.fieldByName(field).setAsString(value);
    }
    // Appends a line with its keys (not posted).
    void addLine()
    {
        lines.append();
        lines.fieldByName(u"TH001"_s).setAsString(u"2300"_s);
        lines.fieldByName(u"TH002"_s).setAsString(u"1"_s);
        // The counter runs on through the whole test, even after lines are deleted, so keys do not
        // repeat: 1 gives "0001", 2 gives "0002".
        lines.fieldByName(u"TH003"_s).setAsString(QString::number(++m_line).rightJustified(4, u'0'));
    }
    int m_line = 0;
    QString track(const QString &xFirst)
    {
        // ISNULL turns a missing last number into the text NULL, so an unused track can be
        // compared as a string like the others. The track is found by its first number.
        return column(u"SELECT ISNULL(MB008,'NULL') FROM TAXMB WHERE MB006='"_s + xFirst + u"'"_s).value(0);
    }
    // Declared before the rules, so that C++ destroys the rules first even without TearDown.
    TztClientDataSet master, lines;
    std::unique_ptr<SalesSlipRules> rules;
};

TEST_F(SlipRules, SlipTypeNumbersTheSlipAndTheDateRenumbersIt)
{
    newSlip();
    const QString first = v(master, u"TG002"_s);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_TRUE(rules->MasterAutoSeq);
    EXPECT_EQ(v(master, u"TG001C1"_s), u"銷貨單"_s);
    EXPECT_EQ(v(master, u"TG055"_s), u"N"_s);
    // Five days later in the same month is enough to draw another number. TG003 follows the date
    // and TG038 its year and month.
    ASSERT_TRUE(put(master, u"TG042"_s, u"20240320"_s));
    EXPECT_NE(v(master, u"TG002"_s), first);
    EXPECT_EQ(v(master, u"TG003"_s), u"20240320"_s);
    EXPECT_EQ(v(master, u"TG038"_s), u"202403"_s);
    // Numbered by hand: the number stays for the user.
    ASSERT_TRUE(put(master, u"TG001"_s, u"2301"_s));
    EXPECT_EQ(v(master, u"TG002"_s), QString());
    EXPECT_FALSE(rules->MasterAutoSeq);
    // An unknown slip type is refused and the field falls back to 2301, the last accepted value.
    EXPECT_FALSE(put(master, u"TG001"_s, u"ZZZZ"_s));
    EXPECT_EQ(shown(), QStringList { u"E100007"_s });
    EXPECT_EQ(v(master, u"TG001"_s), u"2301"_s);
}

TEST_F(SlipRules, DateOfAStoredSlipKeepsItsNumber)
{
    newSlip();
    master.fieldByName(u"TG004"_s).setAsString(u"K1"_s);
    // Posting is what sets this case apart: the same kind of date change renumbers a slip that is
    // still being inserted.
    master.post();
    const QString number = v(master, u"TG002"_s);
    master.edit();
    ASSERT_TRUE(put(master, u"TG042"_s, u"20240322"_s));
    // The number is part of the row's key, so it has to stay as stored although the date moved by
    // a week.
    EXPECT_EQ(v(master, u"TG002"_s), number);
}

TEST_F(SlipRules, DocumentDateAgainstFirstOpenMonthAndClosingDate)
{
    newSlip();
    // The rows share one slip and their order matters: K2, set in the third row, stays for the
    // last two. December 2023 lies before the first open month and 1 January is accepted. For K2,
    // 29 February passes and 1 March is refused, so a date equal to the closing date already
    // counts as reached.
    const struct {
        const char16_t *customer, *date;
        const char *refusal;
    } cases[] = {
        { nullptr, u"20231231", "E100013" },
        { nullptr, u"20240101", nullptr },
        { u"K2", u"20240229", nullptr },
        { nullptr, u"20240301", "E100460" },
        { nullptr, u"20240401", "E100460" },
    };
    for (const auto &c : cases) {
        if (c.customer) {
            ASSERT_TRUE(put(master, u"TG004"_s, QString::fromUtf16(c.customer)));
        }
        // Choosing the customer may report something itself; dropping it leaves only what the date
        // causes.
        shown();
        EXPECT_EQ(put(master, u"TG042"_s, QString::fromUtf16(c.date)), c.refusal == nullptr)
            << QString::fromUtf16(c.date).toStdString();
        EXPECT_EQ(shown(), c.refusal ? QStringList { QString::fromLatin1(c.refusal) } : QStringList {});
    }
    // A customer whose closing date the slip's date has reached is refused.
    ASSERT_TRUE(put(master, u"TG004"_s, u"K1"_s));
    // K1 has to be back before this date can be entered, because K2 would refuse it. Choosing K2
    // again then tests the same rule from the customer's side, and K1 must remain.
    ASSERT_TRUE(put(master, u"TG042"_s, u"20240315"_s));
    EXPECT_FALSE(put(master, u"TG004"_s, u"K2"_s));
    EXPECT_EQ(shown(), QStringList { u"E100460"_s });
    EXPECT_EQ(v(master, u"TG004"_s), u"K1"_s);
}

TEST_F(SlipRules, CustomerCascadeAndHeadOfficeInvoiceTitle)
{
    newSlip();
    // The customers are entered one after another on the same slip, so values left over from the
    // one before would show. K3 keeps its own short name but takes title, business number and
    // address from its head office. K9 is unknown: its names are blanked, while currency, invoice
    // kind and tax kind get values a slip can work with.
    const struct {
        const char16_t *customer;
        QList<std::pair<QString, QString>> expected;
        QStringList messages;
    } cases[] = {
        { u"K1",
            { { u"TG004C1"_s, u"一號客"_s }, { u"TG007"_s, u"一號客戶股份有限公司"_s },
                { u"TG005"_s, u"D1"_s }, { u"TG005C1"_s, u"業務部"_s }, { u"TG006"_s, u"E1"_s },
                { u"TG006C1"_s, u"王小明"_s }, { u"TG011"_s, u"NTD"_s }, { u"TG016"_s, u"2"_s },
                { u"TG017"_s, u"1"_s }, { u"TG044"_s, u"0.05"_s }, { u"TG015"_s, u"04595257"_s },
                { u"TG018"_s, u"台北市一路"_s }, { u"TG008"_s, u"台北市送貨路"_s }, { u"TG047"_s, u"T30"_s },
                { u"TG047C"_s, u"月結30天"_s }, { u"TG066"_s, u"陳先生"_s }, { u"TG072"_s, u"5"_s },
                { u"TEL"_s, u"02-1111"_s }, { u"TG026"_s, QString() } },
            {} },
        { u"K3",
            { { u"TG004C1"_s, u"分店"_s }, { u"TG007"_s, u"總店股份有限公司"_s },
                { u"TG015"_s, u"22099131"_s }, { u"TG018"_s, u"總店發票地址"_s }, { u"TG019"_s, u"二樓"_s },
                { u"TG026"_s, u"E2"_s }, { u"MA087C"_s, u"2"_s }, { u"MA097C"_s, u"Y"_s } },
            {} },
        { u"K9",
            { { u"TG004C1"_s, QString() }, { u"TG011"_s, u"NTD"_s }, { u"TG016"_s, u"2"_s },
                { u"TG017"_s, u"2"_s }, { u"MA087C"_s, QString() }, { u"MA084C"_s, QString() } },
            { u"W000004"_s } },
    };
    for (const auto &c : cases) {
        // K9 passes here too. Its W000004 is a warning, which reports but does not refuse.
        ASSERT_TRUE(put(master, u"TG004"_s, QString::fromUtf16(c.customer)));
        for (const auto &[field, value] : c.expected)
            EXPECT_EQ(v(master, field), value)
                << QString::fromUtf16(c.customer).toStdString() << " " << field.toStdString();
        EXPECT_EQ(shown(), c.messages);
    }
    EXPECT_EQ(v(master, u"TG004"_s), u"K9"_s);
}

TEST_F(SlipRules, CurrencyDecimalsAndExchangeRate)
{
    newSlip();
    // The currency sets the decimals: USD gives 4 and 2 in slots 5 and 6, NTD gives 2 and 0.
    // Switching back proves that the USD values do not stick.
    ASSERT_TRUE(put(master, u"TG011"_s, u"USD"_s));
    EXPECT_EQ(rules->NumberLength[5], 4);
    EXPECT_EQ(rules->NumberLength[6], 2);
    EXPECT_GT(master.fieldByName(u"TG012"_s).asFloat(), 30);
    ASSERT_TRUE(put(master, u"TG011"_s, u"NTD"_s));
    EXPECT_EQ(rules->NumberLength[5], 2);
    EXPECT_EQ(rules->NumberLength[6], 0);
    // An exchange rate of zero is refused.
    EXPECT_FALSE(put(master, u"TG012"_s, u"0"_s));
    EXPECT_EQ(shown(), QStringList { u"E100006"_s });
    // Slots 9 and 10 are filled by this separate call, and come out like the NTD pair: 2 and 0.
    rules->Validate_CMSMF_Self();
    EXPECT_EQ(rules->NumberLength[9], 2);
    EXPECT_EQ(rules->NumberLength[10], 0);
}

TEST_F(SlipRules, InvoiceNumberAndBusinessNumberRulesFollowTheSiteMode)
{
    // Mode "1x" checks the form of both numbers. AB1234567 has nine characters and gets E100044;
    // A112345678 has ten but a digit as its second character and gets E100068. A doubtful business
    // number only brings a warning and is kept. Mode 2 takes the same short number and business
    // number without a word.
    const struct {
        const char16_t *mode, *field, *value;
        const char *message;
        bool accepted;
    } cases[] = {
        { u"1x", u"TG014", u"AB1234567", "E100044", false },
        { u"1x", u"TG014", u"A112345678", "E100068", false },
        { u"1x", u"TG014", u"AB12345678", nullptr, true },
        { u"1x", u"TG015", u"12345678", "W100021", true },
        { u"2", u"TG014", u"AB1234567", nullptr, true },
        { u"2", u"TG015", u"12345678", nullptr, true },
        { u"", u"TG014", u"A112345678", nullptr, true },
    };
    for (const auto &c : cases) {
        // The mode is set before the slip is made, because a new slip's defaults already depend on
        // it.
        setSys({ { 26, QString::fromUtf16(c.mode) } });
        newSlip();
        // A new slip's kind is "2" only in mode "1" itself ("A" otherwise).
        master.fieldByName(u"TG016"_s).setAsString(u"2"_s);
        const QString field = QString::fromUtf16(c.field);
        EXPECT_EQ(put(master, field, QString::fromUtf16(c.value)), c.accepted)
            << QString::fromUtf16(c.value).toStdString();
        EXPECT_EQ(shown(), c.message ? QStringList { QString::fromLatin1(c.message) } : QStringList {})
            << QString::fromUtf16(c.mode).toStdString() << " " << QString::fromUtf16(c.value).toStdString();
        // Drops the unsaved slip so that the next row starts from a fresh one.
        master.cancel();
    }
    // A number another slip uses.
    dm->ADOConnection1.execute(u"INSERT INTO COPTG (TG001,TG002,TG014) VALUES ('2300','X1','AC12345678')"_s);
    setSys({});
    newSlip();
    EXPECT_FALSE(put(master, u"TG014"_s, u"AC12345678"_s));
    EXPECT_EQ(shown(), QStringList { u"E100154"_s });
    // Kinds A, B and C have no uniform invoice in mode "1".
    master.fieldByName(u"TG016"_s).setAsString(u"A"_s);
    // This number was accepted above for kind 2, so the refusal can come only from the kind.
    EXPECT_FALSE(put(master, u"TG014"_s, u"AB12345678"_s));
    EXPECT_EQ(shown(), QStringList { u"E100312"_s });
}

TEST_F(SlipRules, TaxKindSetsTheRate)
{
    newSlip();
    // The order moves between 0 and 0.05, so a rate left over from the row before would mostly be
    // noticed. Kinds 1 and 2 carry the rate; 3, 4 and 9 carry none.
    const struct {
        const char16_t *kind, *rate;
    } cases[] = { { u"3", u"0" }, { u"2", u"0.05" }, { u"4", u"0" }, { u"9", u"0" }, { u"1", u"0.05" } };
    for (const auto &c : cases) {
        ASSERT_TRUE(put(master, u"TG017"_s, QString::fromUtf16(c.kind)));
        EXPECT_EQ(v(master, u"TG044"_s), QString::fromUtf16(c.rate))
            << QString::fromUtf16(c.kind).toStdString();
    }
    EXPECT_FALSE(put(master, u"TG044"_s, u"-0.01"_s));
    EXPECT_EQ(shown(), QStringList { u"E100012"_s });
}

TEST_F(SlipRules, AdvanceReceiptOfTheOrder)
{
    // What can still be offset is TA041 less TA031 and, for the tax, TA042 less TA032: 1000 - 200
    // = 800 and 50 - 10 = 40.
    dm->ADOConnection1.execute(
        u"INSERT INTO ACRTA (TA001,TA002,TA004,TA009,TA010,TA025,TA031,TA032,TA041,TA042,TA043,TA044) VALUES "
        u"('AR1','A1','K1','NTD','P1','Y',200,10,1000,50,'2200','O1')"_s);
    dm->ADOConnection1.execute(u"INSERT INTO CMSMB (MB001,MB002) VALUES ('P0','零廠')"_s);
    newSlip();
    // The bill is for K1, plant P1 and order 2200/O1, so the slip takes these values one by one,
    // the order number last, before the bill is expected.
    ASSERT_TRUE(put(master, u"TG004"_s, u"K1"_s));
    ASSERT_TRUE(put(master, u"TG010"_s, u"P1"_s));
    ASSERT_TRUE(put(master, u"TG048"_s, u"2200"_s));
    ASSERT_TRUE(put(master, u"TG049"_s, u"O1"_s));
    EXPECT_EQ(v(master, u"TG050"_s) + v(master, u"TG051"_s), u"AR1A1"_s);
    EXPECT_EQ(master.fieldByName(u"TG052"_s).asFloat(), 800);
    EXPECT_EQ(master.fieldByName(u"TG053"_s).asFloat(), 40);
    // The offset may not exceed what is left: 900 is above 800 and 41 above 40, while 500 passes.
    // The three refusals are read together below, in the order they happened.
    EXPECT_FALSE(put(master, u"TG052"_s, u"900"_s));
    EXPECT_FALSE(put(master, u"TG053"_s, u"41"_s));
    EXPECT_TRUE(put(master, u"TG052"_s, u"500"_s));
    EXPECT_FALSE(put(master, u"TG049"_s, u"O9"_s));
    EXPECT_EQ(shown(), (QStringList { u"E100354"_s, u"E100355"_s, u"E100346"_s }));
    // Clearing the order type clears the number and keeps the bill until the number is validated again.
    ASSERT_TRUE(put(master, u"TG048"_s, QString()));
    EXPECT_EQ(v(master, u"TG049"_s), QString());
    EXPECT_EQ(v(master, u"TG050"_s), u"AR1"_s);
    // A slip type that does not settle directly takes no offset.
    ASSERT_TRUE(put(master, u"TG001"_s, u"2302"_s));
    EXPECT_FALSE(put(master, u"TG048"_s, u"2200"_s));
    EXPECT_EQ(shown(), QStringList { u"E100345"_s });
}

TEST_F(SlipRules, SaveRefusals)
{
    // Sets a limit of 100 on the slip type. It takes effect only in the cases run with setting 26
    // at "2"; with "1" the plain slip of 105 is saved.
    dm->ADOConnection1.execute(u"UPDATE CMSMQ SET MQ037=100 WHERE MQ001='2300'"_s);
    // A receivable bill that already carries the invoice number used by the last two cases.
    dm->ADOConnection1.execute(u"INSERT INTO ACRTA (TA001,TA002,TA015) VALUES ('AR1','B1','AB11111111')"_s);
    // A header that saves without any message. Each case adds its own values behind it, and the
    // later value wins, so a row shows only what differs.
    const QList<std::pair<QString, QString>> base { { u"TG001"_s, u"2300"_s }, { u"TG002"_s, u"1"_s },
        { u"TG001C3"_s, u"N"_s }, { u"TG001C6"_s, u"Y"_s }, { u"TG016"_s, u"2"_s }, { u"TG017"_s, u"2"_s },
        { u"TG011"_s, u"NTD"_s }, { u"TG044"_s, u"0.05"_s }, { u"TG012"_s, u"1"_s }, { u"MA087C"_s, u"2"_s },
        { u"TG013"_s, u"100"_s }, { u"TG025"_s, u"5"_s }, { u"TG045"_s, u"100"_s }, { u"TG046"_s, u"5"_s },
        { u"TG033"_s, u"1"_s }, { u"TG052"_s, u"0"_s }, { u"TG053"_s, u"0"_s }, { u"TG061"_s, u"N"_s } };
    // Limits are tested from both sides. An offset of 101 exceeds sales of 100. An offset tax of 6
    // exceeds the 5 of sales tax, but counts only when there is an offset at all. For the slip
    // type's limit, 100 + 5 is refused and 90 + 5 passes. Kind 3 may not have tax added unless the
    // sales are negative.
    const struct {
        const char *name;
        QList<std::pair<QString, QString>> values;
        QString customer, sys26, lot;
        // Kept apart from the result, because a slip without amounts warns with W100102 and is
        // saved all the same.
        QStringList messages;
        bool saved;
    } cases[] = {
        { "plain", {}, {}, u"1"_s, {}, {}, true },
        { "offset above sales", { { u"TG052"_s, u"101"_s } }, {}, u"1"_s, {}, { u"E100280"_s }, false },
        { "offset tax above sales tax", { { u"TG052"_s, u"1"_s }, { u"TG053"_s, u"6"_s } }, {}, u"1"_s, {},
            { u"E100280"_s }, false },
        { "offset tax without offset", { { u"TG053"_s, u"6"_s } }, {}, u"1"_s, {}, {}, true },
        { "kind 3 with tax added", { { u"TG016"_s, u"3"_s } }, {}, u"1"_s, {}, { u"E100023"_s }, false },
        { "kind 3, negative sales", { { u"TG016"_s, u"3"_s }, { u"TG045"_s, u"-1"_s } }, {}, u"1"_s, {}, {},
            true },
        { "invoice with the goods, no number", { { u"TG061"_s, u"Y"_s } }, {}, u"1"_s, {}, { u"E100459"_s },
            false },
        { "the same at HUX", { { u"TG061"_s, u"Y"_s } }, u"HUX"_s, u"1"_s, {}, {}, true },
        { "offset on a slip type without settling", { { u"TG001C6"_s, u"N"_s }, { u"TG049"_s, u"O1"_s } }, {},
            u"1"_s, {}, { u"E100345"_s }, false },
        { "lot placeholder", {}, {}, u"1"_s, QString(20, u'*'), { u"E100161"_s }, false },
        { "nineteen asterisks", {}, {}, u"1"_s, QString(19, u'*'), {}, true },
        { "no amounts", { { u"TG045"_s, u"0"_s }, { u"TG046"_s, u"0"_s }, { u"TG033"_s, u"0"_s } }, {},
            u"1"_s, {}, { u"W100102"_s }, true },
        { "above the slip type's limit", {}, {}, u"2"_s, {}, { u"E200009"_s }, false },
        { "within the limit", { { u"TG045"_s, u"90"_s }, { u"TG046"_s, u"5"_s } }, {}, u"2"_s, {}, {}, true },
        { "invoice on a receivable bill", { { u"TG014"_s, u"AB11111111"_s } }, {}, u"1"_s, {},
            { u"E100566"_s }, false },
        { "the same at QELSO", { { u"TG014"_s, u"AB11111111"_s } }, u"QELSO"_s, u"1"_s, {}, {}, true },
    };
    for (const auto &c : cases) {
        setSys({ { 26, c.sys26 } });
        // Set on every pass, so that a site code from one case does not reach the next. Two of the
        // codes lift a refusal that the row before them shows.
        glb.glb.CustomID = c.customer;
        plainSlip(base + c.values);
        // A line exists only where a lot is given. The placeholder is exactly twenty asterisks;
        // nineteen count as a real lot number.
        if (!c.lot.isEmpty()) {
            addLine();
            lines.fieldByName(u"TH017"_s).setAsString(c.lot);
            lines.post();
        }
        EXPECT_EQ(rules->CheckBeforeSave(), c.saved) << c.name;
        EXPECT_EQ(shown(), c.messages) << c.name;
        master.cancel();
        // The datasets serve all cases, so the lines have to be removed by hand; cancelling the
        // header does not touch them.
        while (!lines.isEmpty())
            lines.deleteRecord();
    }
}

TEST_F(SlipRules, DocumentTaxMovesTheRoundingOntoOneLine)
{
    // Tax kind 1 has the tax inside the amount. A line of 35 at 0.05 gives 35 / 1.05 = 33.33,
    // rounded to 33, and a tax of 2. Three lines add up to 99 and 6, but the document as a whole,
    // 105 / 1.05, gives 100 and 5. The test follows this difference of 1.
    const QList<std::pair<QString, QString>> header { { u"TG011"_s, u"NTD"_s }, { u"TG012"_s, u"1"_s },
        { u"TG017"_s, u"1"_s }, { u"TG044"_s, u"0.05"_s } };
    for (const QString &mode : { QString(), u"2"_s }) {
        plainSlip(header + QList<std::pair<QString, QString>> { { u"MA087C"_s, mode } });
        for (int i = 0; i < 3; ++i) {
            addLine();
            lines.fieldByName(u"TH013"_s).setAsFloat(35);
            // Splits the amount of the current line, so it has to run before the line is posted.
            rules->DoMyTax();
            EXPECT_EQ(lines.fieldByName(u"TH035"_s).asFloat(), 33);
            EXPECT_EQ(lines.fieldByName(u"TH036"_s).asFloat(), 2);
            lines.post();
        }
        // Only adds up the lines, 3 x 33 and 3 x 2; the rounding has not been moved yet.
        rules->OnBodySumTotal();
        EXPECT_EQ(master.fieldByName(u"TG013"_s).asFloat(), 99);
        EXPECT_EQ(master.fieldByName(u"TG025"_s).asFloat(), 6);
        // Here the document's tax is worked out as a whole and the difference put onto a line,
        // unless MA087C is "2", where the sums of the lines stand.
        EXPECT_TRUE(rules->CheckMainBodyTax());
        const double untaxed = mode.isEmpty() ? 100 : 99, tax = mode.isEmpty() ? 5 : 6;
        EXPECT_EQ(master.fieldByName(u"TG013"_s).asFloat(), untaxed) << mode.toStdString();
        EXPECT_EQ(master.fieldByName(u"TG025"_s).asFloat(), tax);
        // At an exchange rate of 1 the second pair of totals must equal the first, so it has to be
        // refreshed along with it.
        EXPECT_EQ(master.fieldByName(u"TG045"_s).asFloat(), untaxed);
        EXPECT_EQ(master.fieldByName(u"TG046"_s).asFloat(), tax);
        QStringList rows;
        for (lines.first(); !lines.eof(); lines.next())
            rows << lines.fieldByName(u"TH035"_s).asString() + u'/'
                    + lines.fieldByName(u"TH036"_s).asString();
        // Which line takes the rounding is left open; sorting makes the check ask only that
        // exactly one became 34/1.
        rows.sort();
        EXPECT_EQ(rows,
            mode.isEmpty() ? (QStringList { u"33/2"_s, u"33/2"_s, u"34/1"_s })
                           : (QStringList { u"33/2"_s, u"33/2"_s, u"33/2"_s }));
        // The flag must be down again once the check is done, in both modes.
        EXPECT_FALSE(rules->FDoTuneBodyTax);
        master.cancel();
        while (!lines.isEmpty())
            lines.deleteRecord();
    }
    // A line of amount 0 carries no tax.
    plainSlip(header);
    addLine();
    // A leftover value, there to show that an amount of 0 overwrites the untaxed amount and does
    // not skip the line.
    lines.fieldByName(u"TH035"_s).setAsFloat(9);
    lines.fieldByName(u"TH013"_s).setAsFloat(0);
    rules->DoMyTax();
    EXPECT_EQ(lines.fieldByName(u"TH035"_s).asFloat(), 0);
    // Field validation has to be on once DoMyTax is finished, or later entries would go unchecked.
    EXPECT_TRUE(rules->MoneyFieldValidate);
}

TEST_F(SlipRules, InvoiceTrackRecordsTheLastNumber)
{
    // Three tracks for March and April 2024: AB and AC for kind 2, AD for kind 7. Only AC has a
    // last number at the start.
    dm->ADOConnection1.execute(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008) VALUES "
                               u"('C01','202403','202404','2','1','AB00000001','AB00000050',NULL),"
                               u"('C01','202403','202404','2','2','AC00000001','AC00000050','AC00000010'),"
                               u"('C01','202403','202404','7','3','AD00000001','AD00000050',NULL)"_s);
    // The table is not reset between rows, so each expected list includes what the earlier rows
    // recorded, and reordering them breaks the test. AB takes 5 and keeps it when 3 follows; AC
    // stays at 10 for number 5 and rises to 20. AD00000002 is ignored under kind 2 and recorded
    // under kind 7.
    const struct {
        const char16_t *number, *kind, *date;
        QStringList after; // AB, AC, AD
    } cases[] = {
        // a track that has recorded nothing takes the number
        { u"AB00000005", u"2", u"20240310", { u"AB00000005"_s, u"AC00000010"_s, u"NULL"_s } },
        // never lowered
        { u"AB00000003", u"2", u"20240310", { u"AB00000005"_s, u"AC00000010"_s, u"NULL"_s } },
        { u"AC00000005", u"2", u"20240410", { u"AB00000005"_s, u"AC00000010"_s, u"NULL"_s } },
        { u"AC00000020", u"2", u"20240410", { u"AB00000005"_s, u"AC00000020"_s, u"NULL"_s } },
        // a number of no track, another kind, another period, a blank number
        { u"ZZ00000001", u"2", u"20240310", { u"AB00000005"_s, u"AC00000020"_s, u"NULL"_s } },
        { u"AD00000002", u"2", u"20240310", { u"AB00000005"_s, u"AC00000020"_s, u"NULL"_s } },
        { u"AB00000009", u"2", u"20240510", { u"AB00000005"_s, u"AC00000020"_s, u"NULL"_s } },
        { u"", u"7", u"20240310", { u"AB00000005"_s, u"AC00000020"_s, u"NULL"_s } },
        { u"AD00000002", u"7", u"20240310", { u"AB00000005"_s, u"AC00000020"_s, u"AD00000002"_s } },
    };
    for (const auto &c : cases) {
        plainSlip({ { u"TG014"_s, QString::fromUtf16(c.number) }, { u"TG016"_s, QString::fromUtf16(c.kind) },
            { u"TG021"_s, QString::fromUtf16(c.date) } });
        // Reads the unsaved header but writes to the track table, so the cancel that follows does
        // not undo it.
        rules->DoTAXMB008();
        master.cancel();
        EXPECT_EQ(
            (QStringList { track(u"AB00000001"_s), track(u"AC00000001"_s), track(u"AD00000001"_s) }), c.after)
            << QString::fromUtf16(c.number).toStdString();
    }
    // A number that fits no track is passed over silently; none of the rows reports anything.
    EXPECT_EQ(shown(), QStringList {});
}

TEST_F(SlipRules, ConfirmGate)
{
    // With 100 here and an open bill of 500 below, K1 is over its credit, so the check has
    // something to report.
    dm->ADOConnection1.execute(u"UPDATE COPMA SET MA033=100,MA034=0,MA092=1 WHERE MA001='K1'"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO ACRTA (TA001,TA002,TA004,TA041,TA042,TA058,TA027,TA025,TA019) VALUES "
        u"('AR1','B1','K1',500,0,0,'N','Y','N')"_s);
    dm->ADOConnection1.execute(
        u"INSERT INTO COPMH (MH001,MH002,MH004,MH005,MH006,MH007) VALUES ('1','1',0,1,0,0)"_s);
    // A bill line that names slip 2300/F1. Only the case that changes its number to F1 runs into
    // it; the others use number 1.
    dm->ADOConnection1.execute(
        u"INSERT INTO ACRTB (TB001,TB002,TB003,TB005,TB006) VALUES ('AR2','C1','0001','2300','F1')"_s);
    // The control letter picks the source of the check level: "Y" reads COPMH, "y" the customer's
    // own MA089C, "N" neither. So "y" with levels 3 and 1 passes, and with 1 and 3 is refused.
    // Level 2 warns and passes, level 3 refuses, and a cash sale skips the credit check. The last
    // row voids a slip with flags that would stop other actions, and passes.
    const struct {
        const char *name;
        TConfirmAction action;
        const char16_t *control, *check, *salesCheck;
        QList<std::pair<QString, QString>> values;
        QStringList messages;
        bool passed;
    } cases[] = {
        { "credit Y, check 1: no counter", daConfirm, u"Y", u"1", u"", {}, {}, true },
        { "credit Y, check 2: warning", daConfirm, u"Y", u"2", u"", {}, { u"W100047"_s }, true },
        { "credit Y, check 3: refused", daConfirm, u"Y", u"3", u"", {}, { u"E100166"_s }, false },
        { "credit Y, cash sale", daConfirm, u"Y", u"3", u"", { { u"TG034"_s, u"Y"_s } }, {}, true },
        { "credit y, sales check 1", daConfirm, u"y", u"3", u"1", {}, {}, true },
        { "credit y, sales check 2", daConfirm, u"y", u"3", u"2", {}, { u"W100047"_s }, true },
        { "credit y, sales check 3", daConfirm, u"y", u"1", u"3", {}, { u"E100166"_s }, false },
        { "no credit control", daConfirm, u"N", u"3", u"3", {}, {}, true },
        { "unconfirm transferred", daCancelConfirm, u"N", u"1", u"1", { { u"TG059"_s, u"Y"_s } },
            { u"E100402"_s }, false },
        { "unconfirm with entries", daCancelConfirm, u"N", u"1", u"1", { { u"TG037"_s, u"Y"_s } },
            { u"E100159"_s }, false },
        { "unconfirm replaced", daCancelConfirm, u"N", u"1", u"1", { { u"TG056"_s, u"Y"_s } },
            { u"E100414"_s }, false },
        { "unconfirm with a bill", daCancelConfirm, u"N", u"1", u"1", { { u"TG002"_s, u"F1"_s } },
            { u"E100045"_s }, false },
        { "unconfirm", daCancelConfirm, u"N", u"1", u"1", {}, {}, true },
        { "un-void replaced", daCancelNoUse, u"N", u"1", u"1",
            { { u"TG057"_s, u"2300"_s }, { u"TG058"_s, u"9"_s } }, { u"E100415"_s }, false },
        { "un-void a void invoice", daCancelNoUse, u"N", u"1", u"1", { { u"TG030"_s, u"Y"_s } },
            { u"E100561"_s }, false },
        { "un-void", daCancelNoUse, u"N", u"1", u"1", {}, {}, true },
        { "void", daNoUse, u"N", u"1", u"1", { { u"TG030"_s, u"Y"_s }, { u"TG059"_s, u"Y"_s } }, {}, true },
    };
    for (const auto &c : cases) {
        // The letter goes into the customer table and, below, into the header's TG004C2, so the
        // two cannot disagree whichever is read.
        dm->ADOConnection1.execute(u"UPDATE COPMA SET MA032='"_s + QString::fromUtf16(c.control) + u"'"_s);
        dm->ADOConnection1.execute(u"UPDATE COPMH SET MH002='"_s + QString::fromUtf16(c.check) + u"'"_s);
        plainSlip(QList<std::pair<QString, QString>> { { u"TG001"_s, u"2300"_s }, { u"TG002"_s, u"1"_s },
                      { u"TG004"_s, u"K1"_s }, { u"TG004C2"_s, QString::fromUtf16(c.control) },
                      { u"MA089C"_s, QString::fromUtf16(c.salesCheck) }, { u"MA093C"_s, u"1"_s },
                      { u"TG034"_s, u"N"_s }, { u"TG059"_s, u"N"_s }, { u"TG030"_s, u"N"_s } }
            + c.values);
        bool passed = false;
        // A refusal may come back as false or as an Abort; both count as not passed. Any other
        // exception still fails the test.
        try {
            passed = rules->DoCallConfirm(c.action);
        } catch (const plat::Abort &) {
            passed = false;
        }
        EXPECT_EQ(passed, c.passed) << c.name;
        EXPECT_EQ(shown(), c.messages) << c.name;
        master.cancel();
    }
}

TEST_F(SlipRules, InvoiceVoidSwitchOnVoidSlipsOnly)
{
    dm->ADOConnection1.execute(
        u"INSERT INTO COPTG (TG001,TG002,TG023,TG030) VALUES ('2300','V1','V','N'),('2300','N1','N','N')"_s);
    // The rows were inserted after SetUp opened the query, so the dataset is reopened. Sorting by
    // number puts N1 before V1, which the moves below depend on.
    master.close();
    master.setSQL({ u"select COPTG.* from COPTG order by TG002"_s });
    master.open();
    // Reads the table and not the dataset, to prove that the switch is stored at once, without a
    // post by the caller.
    const auto stored = [this](const QString &xNumber) {
        return column(u"SELECT TG030 FROM COPTG WHERE TG002='"_s + xNumber + u"'"_s).value(0);
    };
    master.first(); // N1
    // The slip is not void, so the call only reports and the stored N stays.
    rules->SetTG030(QString());
    EXPECT_EQ(shown(), QStringList { u"先作廢銷貨單才可作廢發票!"_s });
    EXPECT_EQ(stored(u"N1"_s), u"N"_s);
    master.next(); // V1
    rules->SetTG030(QString());
    EXPECT_EQ(stored(u"V1"_s), u"Y"_s);
    // The same call again turns the flag back, from Y to N.
    rules->SetTG030(QString());
    EXPECT_EQ(stored(u"V1"_s), u"N"_s);
    EXPECT_EQ(shown(), QStringList {});
}

TEST_F(SlipRules, InvoicePrintCalls)
{
    // Being unconfirmed is reported even with a number present; a confirmed slip without a number
    // is refused next. Kinds 7 and 8 go to COPPR82 without a question, and the kind 8 row with a
    // business number adds a report type. Kind 2 goes to COPPR32, asks first, and passes the slip
    // as a range from itself to itself.
    const struct {
        QList<std::pair<QString, QString>> values;
        QString refusal, confirm, program, defaultValue;
    } cases[] = {
        { { { u"TG023"_s, u"N"_s }, { u"TG014"_s, u"AB12345678"_s } }, u"未確認!"_s, {}, {}, {} },
        { { { u"TG023"_s, u"Y"_s } }, u"發票號碼空白!"_s, {}, {}, {} },
        { { { u"TG023"_s, u"Y"_s }, { u"TG014"_s, u"AB12345678"_s }, { u"TG016"_s, u"7"_s } }, {}, {},
            u"COPPR82"_s, u"edTG001C=2300-S1"_s },
        { { { u"TG023"_s, u"Y"_s }, { u"TG014"_s, u"AB12345678"_s }, { u"TG016"_s, u"8"_s },
              { u"TG015"_s, u"22099131"_s } },
            {}, {}, u"COPPR82"_s, u"edTG001C=2300-S1||cboReportType=11"_s },
        { { { u"TG023"_s, u"Y"_s }, { u"TG014"_s, u"AB12345678"_s }, { u"TG016"_s, u"2"_s },
              { u"TG004C1"_s, u"一號客"_s } },
            {}, u"確認 列印發票 單號:2300-S1 客戶:一號客 發票號碼:AB12345678 ?"_s, u"COPPR32"_s,
            u"rgTG001C=2300-S1,2300-S1"_s },
    };
    for (const auto &c : cases) {
        plainSlip(QList<std::pair<QString, QString>> { { u"TG001"_s, u"2300"_s }, { u"TG002"_s, u"S1"_s } }
            + c.values);
        const SalesSlipPrintCall call = rules->InvoicePrintCall();
        EXPECT_EQ(call.refusal, c.refusal);
        EXPECT_EQ(call.confirmText, c.confirm);
        EXPECT_EQ(call.program, c.program);
        EXPECT_EQ(call.defaultValue, c.defaultValue);
        // The presets for printing the slip itself depend only on its key, so they are the same
        // even where the invoice is refused.
        EXPECT_EQ(rules->PrintDefaultValue(), u"msTG001=2300-S1"_s);
        master.cancel();
    }
}

TEST_F(SlipRules, BrowseColoursInRHMode)
{
    const struct {
        bool rh;
        const char16_t *settled, *cash, *payment;
        // A signed 64-bit value, so that -1 can mean no colour of its own without clashing with a
        // real one.
        qint64 colour;
    } cases[] = {
        { false, u"N", u"N", u"N", -1 },
        { true, u"N", u"Y", u"1", 0x000000FF },
        { true, u"Y", u"N", u"N", 0x00FF0000 },
        { true, u"Y", u"Y", u"N", -1 },
    };
    // Colours appear only with the mode on. An unsettled cash slip with payment 1 gets one colour,
    // a settled slip that is no cash sale the other, and a settled cash slip none.
    for (const auto &c : cases) {
        glb.glb.IsRHMode = c.rh;
        plainSlip({ { u"TG070"_s, QString::fromUtf16(c.settled) }, { u"TG034"_s, QString::fromUtf16(c.cash) },
            { u"TG068"_s, QString::fromUtf16(c.payment) } });
        EXPECT_EQ(rules->RowFontColor(), c.colour);
        master.cancel();
    }
}

TEST_F(SlipRules, InvoiceFieldsLockForASlipWithoutUniformInvoice)
{
    // Stands in for the form and writes down each call as text, so that both the order and the
    // absence of a call can be checked.
    struct RecordingView : SalesSlipView {
        QStringList calls;
        void SetInvoiceEditsEnabled(bool xOn) override { calls << (xOn ? u"on"_s : u"off"_s); }
        void SetFilingMonthEditable(bool xOn) override { calls << (xOn ? u"month on"_s : u"month off"_s); }
    } view;
    rules->View = &view;
    setSys({ { 26, u"2"_s } });
    plainSlip({ { u"TG014"_s, u"AB12345678"_s }, { u"TG021"_s, u"20240301"_s }, { u"TG030"_s, u"Y"_s } });
    // Kind A empties number and date, sets the void flag from Y back to N and locks the number
    // field.
    rules->SetTG016State(u"A"_s);
    EXPECT_EQ(v(master, u"TG014"_s) + v(master, u"TG021"_s), QString());
    EXPECT_EQ(v(master, u"TG030"_s), u"N"_s);
    EXPECT_TRUE(master.fieldByName(u"TG014"_s).readOnly);
    // Kind 2 unlocks the field again.
    rules->SetTG016State(u"2"_s);
    EXPECT_FALSE(master.fieldByName(u"TG014"_s).readOnly);
    rules->SetTG038State(u"Y"_s);
    // A value other than Y or N makes no call: three calls of SetTG038State leave only two entries
    // in the list.
    rules->SetTG038State(u"x"_s);
    rules->SetTG038State(u"N"_s);
    EXPECT_EQ(view.calls, (QStringList { u"off"_s, u"on"_s, u"month on"_s, u"month off"_s }));
    // The view is a local of this test, while the rules live until TearDown; without this they
    // would keep a dangling pointer.
    rules->View = nullptr;
}

} // namespace
