// The customer master: code numbering, the address copies, the closing day,
// the salespeople and payment terms.
#include "SalesFixture.h"

#include "sales/CustomerRules.h"

using namespace qntest;

namespace {

// Exercises CustomerRules without a form: the customer master is opened as a client dataset, the
// rules are bound to it, and each fixture test starts inside a new record that already has its
// defaults. A test types a value with put, which tells whether it was accepted, then reads fields
// back with v and messages with shown, which also empties the list. The order matters: the dataset
// is open before the rules bind, and the record is appended after binding. TearDown destroys the
// rules before closing the dataset whose address they were given.
class Customer : public SalesFixture {
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        data.setProviderConnection(&dm->ADOConnection1);
        data.setSQL(CustomerRules::MasterSQL());
        data.setAUniqueTable(u"COPMA"_s);
        data.setAUniqueKeys(u"MA001"_s);
        data.open();
        rules = std::make_unique<CustomerRules>(dm.get(), &data);
        rules->Bind();
        data.append();
        rules->DefaultMaster(u"NTD"_s);
        // Messages from the setup are dropped, so a test's first shown() holds just its own.
        shown();
    }
    void TearDown() override
    {
        rules.reset();
        data.close();
        SalesFixture::TearDown();
    }
    TztClientDataSet data;
    std::unique_ptr<CustomerRules> rules;
};

// The run of asterisks is the number, padded to the run's width: C0041 gives C0042, and no highest
// code gives 1. Text after the run is kept, as in AB09X to AB10X. A full run (C9999) or a pattern
// without asterisks gives the pattern back.
TEST(CustomerCode, NextCodeOfAPattern)
{
    const struct {
        const char16_t *pattern, *highest, *expected;
    } cases[] = {
        { u"C****", u"", u"C0001" },
        { u"C****", u"C0041", u"C0042" },
        { u"C****", u"C9999", u"C****" },
        { u"AB**X", u"", u"AB01X" },
        { u"AB**X", u"AB09X", u"AB10X" },
        { u"K100", u"", u"K100" },
        { u"**", u"98", u"99" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CustomerRules::NextCode(QString::fromUtf16(c.pattern), QString::fromUtf16(c.highest)),
            QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.pattern).toStdString() << " "
            << QString::fromUtf16(c.highest).toStdString();
}

// The highest code comes from the stored check over the customers of the pattern's shape.
TEST_F(Customer, RenumberReadsTheHighestCodeOfThePatternsShape)
{
    // The inserted customers stay for the later cases, so the order counts: C0041 is still the
    // highest when C00411 and C00A9 are added, and C9999 has to come after them.
    const struct {
        const char16_t *existing, *pattern, *expected;
    } cases[] = {
        { nullptr, u"C****", u"C0001" },
        { u"C0041", u"C****", u"C0042" },
        // another length, a letter in the run: not of the shape
        { u"C00411", u"C****", u"C0042" },
        { u"C00A9", u"C****", u"C0042" },
        { u"C9999", u"C****", u"C****" },
        { nullptr, u"AB**X", u"AB01X" },
    };
    for (const auto &c : cases) {
        if (c.existing)
            dm->ADOConnection1.execute(u"INSERT INTO COPMA (MA001,MA002) VALUES ('"_s
                + QString::fromUtf16(c.existing) + u"','x')"_s);
        rules->Renumber(QString::fromUtf16(c.pattern));
        EXPECT_EQ(v(data, u"MA001"_s), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.pattern).toStdString();
        // MA001C keeps the pattern, while MA001 takes the code made from it.
        EXPECT_EQ(rules->MA001C, QString::fromUtf16(c.pattern));
    }
    EXPECT_EQ(shown(), QStringList {});
    // An existing code is refused by the key check.
    EXPECT_FALSE(put(data, u"MA001"_s, u"K1"_s));
    EXPECT_EQ(shown().size(), 1);
}

TEST_F(Customer, RegisteredAddressFillsTheEmptyAddressesAndZips)
{
    // The zip goes in first, because entering the address in MA023 copies both.
    ASSERT_TRUE(put(data, u"MA040"_s, u"100"_s));
    ASSERT_TRUE(put(data, u"MA027"_s, u"送貨已填"_s));
    ASSERT_TRUE(put(data, u"MA023"_s, u"台北市中正路1號"_s));
    EXPECT_EQ(v(data, u"MA025"_s), u"台北市中正路1號"_s);
    EXPECT_EQ(v(data, u"MA079"_s), u"100"_s);
    EXPECT_EQ(v(data, u"MA027"_s), u"送貨已填"_s);
    // A zip goes along with its address: MA027 was already filled, so its zip MA080 stays empty.
    EXPECT_EQ(v(data, u"MA080"_s), QString());
    EXPECT_EQ(v(data, u"MA062"_s), u"台北市中正路1號"_s);
    EXPECT_EQ(v(data, u"MA081"_s), u"100"_s);
    // MA026 is filled before MA024 is entered, so the copy reaches MA063 and MA064 but leaves
    // MA026 alone.
    ASSERT_TRUE(put(data, u"MA026"_s, u"發票二"_s));
    ASSERT_TRUE(put(data, u"MA024"_s, u"二樓"_s));
    EXPECT_EQ(v(data, u"MA026"_s), u"發票二"_s);
    EXPECT_EQ(v(data, u"MA064"_s), u"二樓"_s);
    EXPECT_EQ(v(data, u"MA063"_s), u"二樓"_s);
}

TEST_F(Customer, ClosingDayIsADayOfTheMonth)
{
    const struct {
        const char16_t *value;
        bool accepted;
    } cases[] = { { u"0", false }, { u"1", true }, { u"31", true }, { u"32", false }, { u"", true } };
    for (const auto &c : cases) {
        EXPECT_EQ(put(data, u"MA043"_s, QString::fromUtf16(c.value)), c.accepted)
            << QString::fromUtf16(c.value).toStdString();
        EXPECT_EQ(shown(), c.accepted ? QStringList {} : QStringList { u"E日期須在 1 ～ 31 之間"_s });
    }
    // The last case is the empty value, which is accepted and replaces the earlier days.
    EXPECT_EQ(v(data, u"MA043"_s), QString());
}

TEST_F(Customer, SalespersonFillsTheCollectingSalespersonOnce)
{
    ASSERT_TRUE(put(data, u"MA016"_s, u"E1"_s));
    EXPECT_EQ(v(data, u"MA016C"_s), u"王小明"_s);
    EXPECT_EQ(v(data, u"MA085"_s), u"E1"_s);
    EXPECT_EQ(v(data, u"MA085C"_s), u"王小明"_s);
    // MA085 already holds E1 from the first entry, so a second salesperson does not replace it.
    ASSERT_TRUE(put(data, u"MA016"_s, u"E2"_s));
    EXPECT_EQ(v(data, u"MA085"_s), u"E1"_s);
    // E3 has another job class.
    EXPECT_FALSE(put(data, u"MA016"_s, u"E3"_s));
    EXPECT_EQ(shown(), QStringList { u"E此人員不存在或職務分類不符 !"_s });
    EXPECT_EQ(v(data, u"MA016"_s), u"E2"_s);
}

TEST_F(Customer, CodesFillTheirNamesAndWarnings)
{
    ASSERT_TRUE(put(data, u"MA083"_s, u"T30"_s));
    EXPECT_EQ(v(data, u"MA083C"_s), u"月結30天"_s);
    EXPECT_EQ(v(data, u"MA031"_s), u"月結30天"_s);
    ASSERT_TRUE(put(data, u"MA018"_s, u"N1"_s));
    EXPECT_EQ(v(data, u"MA018C"_s), u"北區"_s);
    // R1 is a kind-1 code, not a region.
    EXPECT_FALSE(put(data, u"MA018"_s, u"R1"_s));
    // The refusal's message is dropped here, since the check of the warnings below compares the
    // whole list.
    shown();
    ASSERT_TRUE(put(data, u"MA002"_s, u"簡稱"_s));
    EXPECT_EQ(v(data, u"MA003"_s), u"簡稱"_s);
    // A bad check digit and a number another customer has: warnings, the value stays.
    ASSERT_TRUE(put(data, u"MA010"_s, u"12345678"_s));
    ASSERT_TRUE(put(data, u"MA010"_s, u"04595257"_s));
    EXPECT_EQ(shown(), (QStringList { u"W統一編號輸入錯誤 !"_s, u"W此統一編號與K1 一號客重覆 !"_s }));
    EXPECT_EQ(v(data, u"MA010"_s), u"04595257"_s);
    // A missing shipping company: the warning; OK keeps the code with an empty name.
    ASSERT_TRUE(put(data, u"MA054"_s, u"S1"_s));
    EXPECT_EQ(v(data, u"MA054C"_s), u"海運甲"_s);
    // The answer is queued before the value is put, because the question comes up during the
    // field's check.
    messages->presetAnswers({ plat::mrOk });
    ASSERT_TRUE(put(data, u"MA054"_s, u"S9"_s));
    EXPECT_EQ(v(data, u"MA054C"_s), QString());
    messages->presetAnswers({ plat::mrCancel });
    EXPECT_FALSE(put(data, u"MA055"_s, u"S9"_s));
}

TEST_F(Customer, NewCustomerDefaults)
{
    // MA014 is the currency SetUp handed to DefaultMaster; the other values come from the rules
    // themselves.
    for (const auto &[field, value] : { std::pair { u"MA014"_s, u"NTD"_s }, std::pair { u"MA032"_s, u"N"_s },
             std::pair { u"MA037"_s, u"7"_s }, std::pair { u"MA038"_s, u"2"_s },
             std::pair { u"MA075"_s, u"142"_s }, std::pair { u"MA087"_s, u"1"_s },
             std::pair { u"MA090"_s, u"1"_s } })
        EXPECT_EQ(v(data, field), value) << field.toStdString();
}

} // namespace
