// Tax vouchers kept by hand: the field rules and the states they leave, the
// checks before saving, the serial taken again on saving, the amounts of the
// lines, the copy of an original invoice into a return or allowance, and saves
// and deletes while another writer (a job, another form) changes the vouchers.
#include "TaxFixture.h"
#include "support/WithForms.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "tax/forms/TAXPI03.h"

#include <QAction>
#include <functional>
#include <vector>

using namespace qntest;

namespace {

// Drives the voucher form over four seeded vouchers, from single field writes to saves and deletes
// that meet another writer's change. A test opens a form, starts an insert or moves to a stored
// serial, and writes through the field handlers, which fill dependent fields and report refusals;
// the outcome is judged by the recorded messages, by the form's state and by what the tables hold.
// Expected serials rest on the seed: month 202403 of C01 ends at 0000041, so the next one drawn is
// 0000042. A derived fixture changes voucher 0000040 behind an open form.
class TaxVoucherForm : public WithForms<TaxFixture> {
protected:
    void SetUp() override
    {
        TaxFixture::SetUp();
        seedVouchers();
    }
    void seedVouchers()
    {
        // Emptying both tables first lets a test seed again in a loop; otherwise the fixed keys
        // would come in a second time and vouchers saved by the previous round would shift the
        // next serial.
        dm->ADOConnection1.execute(u"DELETE FROM TAXMC"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXMD"_s);
        const QString columns
            = u"INSERT INTO TAXMC (MC001,MC002,MC006,MC004,MC007,MC008,MC009,MC010,MC011,MC012,"
              u"MC013,MC014,MC016,MC017,MC018,MC019) VALUES "_s;
        for (const QString &values :
            {
                u"('C01','202403','0000041','31','20240310','22099131','04595257','AA00000001',1000,'1',50,''"
                u","
                u"'N','N','',"
                u"'1')"_s,
                u"('C01','202403','0000040','21','20240305','04595257','22099131','AA00000002',2000,'1',100,'"
                u"1',"
                u"'N','N','','2')"_s,
                u"('C01','202402','0000001','31','20240205','22099131','04595257','AA00000003',300,'1',15,'',"
                u"'N','N','','2')"_s,
                u"('C02','202401','0000001','32','20240105','','22099131','AB''1234567',500,'0',0,'','Y','N',"
                u"'二聯','2')"_s,
            })
            dm->ADOConnection1.execute(columns + values);
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXMD (MD001,MD002,MD004,MD006,MD007,MD008,MD009,MD010) VALUES "
            u"('C01','202403','0000041','0001','甲',1,1000,1000)"_s);
    }
    // Writes a stored value through the field's handler; false when refused.
    static bool set(TDataSet &xData, const QString &xField, const QString &xValue)
    {
        // Only plat::Abort counts as a refusal; another exception passes through and fails the
        // test instead of looking like a rejected value.
        try {
            xData.fieldByName(xField).setAsString(xValue);
            return true;
        } catch (const plat::Abort &) {
            return false;
        }
    }
    static QString v(TDataSet &xData, const QString &xField) { return xData.fieldByName(xField).asString(); }
    static void moveTo(TfrmSingle &f, const QString &xSerial)
    {
        // Compares the serial alone and stops on the first match, so the form should already be
        // limited to one company: 0000001 exists for C01 and for C02. Without a match the failure
        // is recorded, but the test goes on with the dataset at its end.
        for (f.qryMaster.first(); !f.qryMaster.eof(); f.qryMaster.next())
            if (f.qryMaster.fieldByName(u"MC006"_s).asString() == xSerial)
                return;
        ADD_FAILURE() << xSerial.toStdString();
    }
    // A new voucher of company C01 issued on xDate under format xFormat.
    std::unique_ptr<TfrmTAXPI03> newVoucher(const QString &xFormat, const QString &xDate = u"20240315"_s)
    {
        auto f = form<TfrmTAXPI03>();
        // ASSERT_TRUE needs a void function and cannot be used in one returning a form, so a
        // failure here is recorded and the writes below still run.
        EXPECT_TRUE(f->DoMyInsert());
        TDataSet &m = f->qryMaster;
        EXPECT_TRUE(set(m, u"MC004"_s, xFormat));
        EXPECT_TRUE(set(m, u"MC001"_s, u"C01"_s));
        // The date fills the declared month and draws the serial: 20240315 gives 202403 and
        // 0000042. Messages from these preparing writes are then dropped, so a test's first
        // shown() holds its own.
        EXPECT_TRUE(set(m, u"MC007"_s, xDate));
        shown();
        return f;
    }
    static void addLine(TfrmTAXPI03 &f, double xQuantity, double xPrice)
    {
        TDataSet &d = f.qryDetail;
        if (!f.grdDetailEnter() || d.state() != plat::db::DataSetState::Insert)
            d.append();
        d.fieldByName(u"MD007"_s).setAsString(u"品"_s);
        d.fieldByName(u"MD008"_s).setAsFloat(xQuantity);
        // MD010 is left to the form, which derives it from quantity and price and carries the sum
        // into the voucher's amounts.
        d.fieldByName(u"MD009"_s).setAsFloat(xPrice);
        d.post();
    }
};

} // namespace

TEST_F(TaxVoucherForm, FieldWritesCascadeAsTheRulesRun)
{
    auto f = form<TfrmTAXPI03>();
    EXPECT_EQ(f->windowTitle(), u"進銷項憑證維護作業(TAXPI03)"_s);
    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &m = f->qryMaster;
    EXPECT_EQ(v(m, u"MC004"_s), u"33"_s);
    EXPECT_EQ(v(m, u"MC019"_s), u"2"_s);
    EXPECT_EQ(v(m, u"MC012"_s), u"0"_s);
    EXPECT_EQ(v(m, u"MC015"_s), u"      "_s);
    EXPECT_EQ(v(m, u"MC027"_s), u"1"_s);
    // The date proposed for a new voucher is not known to the test, so the month is compared with
    // its first six characters.
    EXPECT_EQ(v(m, u"MC002"_s), v(m, u"MC007"_s).left(6));

    // The steps build on each other in one insert, so their order is part of the test. Writing
    // 1000 to MC011 gives a tax of 50 because MC012 still holds the 1 that format 28 set and the
    // rate is 0.05; setting MC012 to 0 afterwards takes the tax back to 0.
    const struct {
        QString field, value;
        QList<std::pair<QString, QString>> after; // field values that follow
        std::function<void()> states; // control states that follow
    } steps[] = {
        { u"MC001"_s, u"C01"_s,
            { { u"MC001C1"_s, u"一號"_s }, { u"MC005"_s, u"123456789"_s }, { u"MC009"_s, u"04595257"_s },
                { u"MC008"_s, QString() } },
            nullptr },
        { u"MC007"_s, u"20240315"_s, { { u"MC002"_s, u"202403"_s }, { u"MC006"_s, u"0000042"_s } }, nullptr },
        { u"MC002"_s, u"202402"_s, { { u"MC006"_s, u"0000002"_s } }, nullptr },
        { u"MC004"_s, u"21"_s,
            { { u"MC008"_s, u"04595257"_s }, { u"MC009"_s, QString() }, { u"MC014"_s, u"1"_s } },
            [&] {
                EXPECT_FALSE(f->MC014->ADisplayOnly());
                EXPECT_EQ(f->MC010->maxLength(), 10);
                EXPECT_TRUE(f->MC016->ReadOnly()); // no summary flag for format 21
            } },
        { u"MC004"_s, u"28"_s, { { u"MC012"_s, u"1"_s }, { u"MC016"_s, u"N"_s } },
            [&] { EXPECT_EQ(f->MC010->maxLength(), 14); } },
        { u"MC004"_s, u"22"_s, {},
            [&] {
                EXPECT_FALSE(f->MC016->ReadOnly());
                EXPECT_TRUE(f->RequiredFieldsOf(u"qryMaster"_s).contains(u"MC007"_s));
            } },
        { u"MC004"_s, u"36"_s, { { u"MC009"_s, u"04595257"_s }, { u"MC014"_s, QString() } },
            [&] {
                EXPECT_TRUE(f->MC014->ADisplayOnly());
                EXPECT_FALSE(f->RequiredFieldsOf(u"qryMaster"_s).contains(u"MC007"_s));
            } },
        { u"MC011"_s, u"1000"_s, { { u"MC013"_s, u"50"_s } },
            [&] { EXPECT_FALSE(f->MC013->ADisplayOnly()); } },
        { u"MC012"_s, u"0"_s, { { u"MC013"_s, u"0"_s } },
            [&] {
                EXPECT_FALSE(f->MC013->isEnabled());
                EXPECT_TRUE(f->MC013->ADisplayOnly());
            } },
        { u"MC012"_s, u"3"_s, { { u"MC013"_s, u"0"_s } }, [&] { EXPECT_TRUE(f->MC013->isEnabled()); } },
        { u"MC027"_s, u"2"_s, { { u"MC028"_s, QString() } },
            [&] {
                EXPECT_TRUE(f->MC028->ADisplayOnly());
                EXPECT_FALSE(f->MC029->ADisplayOnly());
            } },
    };
    for (const auto &s : steps) {
        const std::string at = QString(s.field + u"="_s + s.value).toStdString();
        EXPECT_TRUE(set(m, s.field, s.value)) << at;
        for (const auto &[field, value] : s.after)
            EXPECT_EQ(v(m, field).trimmed(), value) << at << " " << field.toStdString();
        if (s.states)
            s.states();
    }
    // A typed serial is zero-padded; one already stored is refused.
    shown();
    EXPECT_TRUE(put(m, u"MC006"_s, u"42"_s));
    EXPECT_EQ(v(m, u"MC006"_s), u"0000042"_s);
    // Serials are unique within company and month, and 0000041 is stored in 202403, so the month
    // has to be moved there before the duplicate can be met.
    EXPECT_TRUE(set(m, u"MC002"_s, u"202403"_s));
    EXPECT_FALSE(set(m, u"MC006"_s, u"0000041"_s));
    EXPECT_EQ(shown(), QStringList { u"E000002"_s });
    // Business numbers: the buyer's only warns, the seller's is refused.
    EXPECT_TRUE(set(m, u"MC008"_s, u"11111111"_s));
    EXPECT_FALSE(set(m, u"MC009"_s, u"11111111"_s));
    EXPECT_EQ(shown(), (QStringList { u"W100021"_s, u"W100021"_s }));
    EXPECT_EQ(v(m, u"MC008"_s), u"11111111"_s);
    EXPECT_EQ(v(m, u"MC009"_s), u"04595257"_s);
}

TEST_F(TaxVoucherForm, SaveChecksRefuseOrWarnByCodeAndKind)
{
    // Fields are written in the order listed, on top of what newVoucher filled in. In the case
    // issued after the declared month, the date 20240405 moves MC002 to 202404, so writing 202403
    // after it is what creates the conflict. The repeated numbers meet the seed: AA00000001 is an
    // output of 202403, AA00000003 one of 202402, and AA00000002 an input, which gives just a
    // warning. Format 28 wants 14 characters: AB000000090000 has them and fails on the tax kind
    // instead, AB0000000900 has 12.
    const struct {
        QString name, format;
        QList<std::pair<QString, QString>> fields;
        bool saved;
        QStringList messages;
    } cases[] = {
        { u"input without buyer"_s, u"21"_s, { { u"MC010"_s, u"AB00000001"_s }, { u"MC008"_s, QString() } },
            false, { u"E000003"_s } },
        { u"zero rate input deductible"_s, u"21"_s,
            { { u"MC010"_s, u"AB00000001"_s }, { u"MC012"_s, u"2"_s }, { u"MC014"_s, u"1"_s } }, false,
            { u"E100023"_s } },
        { u"output repeated in the month"_s, u"31"_s,
            { { u"MC010"_s, u"AA00000001"_s }, { u"MC008"_s, u"22099131"_s }, { u"MC012"_s, u"1"_s } }, false,
            { u"E100154"_s } },
        { u"output repeated in another month"_s, u"31"_s,
            { { u"MC010"_s, u"AA00000003"_s }, { u"MC008"_s, u"22099131"_s }, { u"MC012"_s, u"1"_s } }, false,
            { u"發票號碼在不同申報年月重覆!"_s } },
        { u"output number stored as input"_s, u"31"_s,
            { { u"MC010"_s, u"AA00000002"_s }, { u"MC008"_s, u"22099131"_s }, { u"MC012"_s, u"1"_s } }, true,
            { u"W100020"_s } },
        { u"tax included with a buyer"_s, u"31"_s,
            { { u"MC010"_s, u"AB00000009"_s }, { u"MC008"_s, u"22099131"_s }, { u"MC012"_s, u"0"_s } }, false,
            { u"E100023"_s,
                u"應稅內含時買方統編要空白,買方統編不為空白時 課稅別要應稅外加或零稅率或免稅 "_s } },
        { u"certificate 28 back to tax included"_s, u"28"_s,
            { { u"MC010"_s, u"AB000000090000"_s }, { u"MC012"_s, u"0"_s } }, false, { u"E100023"_s } },
        { u"certificate 28 too short"_s, u"28"_s, { { u"MC010"_s, u"AB0000000900"_s } }, false,
            { u"E100068"_s } },
        { u"issued after the declared month"_s, u"31"_s,
            { { u"MC010"_s, u"AB00000010"_s }, { u"MC012"_s, u"1"_s }, { u"MC008"_s, u"22099131"_s },
                { u"MC007"_s, u"20240405"_s }, { u"MC002"_s, u"202403"_s } },
            false, { u"E100082"_s } },
        { u"allowance without a number"_s, u"33"_s, {}, false, { u"E000003"_s } },
        { u"allowance of a plain output"_s, u"33"_s, { { u"MC010"_s, u"AA00000001"_s } }, true, {} },
    };
    for (const auto &c : cases) {
        auto f = newVoucher(c.format);
        for (const auto &[field, value] : c.fields)
            EXPECT_TRUE(set(f->qryMaster, field, value))
                << c.name.toStdString() << " " << field.toStdString();
        // Field writes may warn as well; dropping those leaves the messages of the save for the
        // exact comparison.
        shown();
        EXPECT_EQ(f->DoMyOk(), c.saved) << c.name.toStdString();
        EXPECT_EQ(shown(), c.messages) << c.name.toStdString();
        if (!c.saved)
            f->DoMyCancel();
    }
}

TEST_F(TaxVoucherForm, MalformedNumbersWarnOnTwoPartReturnsAndRefuseOnThreePart)
{
    // Format 34 keeps a malformed number and warns, format 33 refuses the same text. The two codes
    // of format 33 tell the cases apart: AB1234 is too short, ab12345678 has the length but small
    // letters.
    auto two = newVoucher(u"34"_s);
    EXPECT_TRUE(set(two->qryMaster, u"MC010"_s, u"AB1234"_s));
    EXPECT_EQ(shown(), QStringList { u"W100088"_s });
    auto three = newVoucher(u"33"_s);
    EXPECT_FALSE(set(three->qryMaster, u"MC010"_s, u"AB1234"_s));
    EXPECT_EQ(shown(), QStringList { u"E100044"_s });
    EXPECT_FALSE(set(three->qryMaster, u"MC010"_s, u"ab12345678"_s));
    EXPECT_EQ(shown(), QStringList { u"E100068"_s });
}

TEST_F(TaxVoucherForm, SerialIsTakenAgainWhenSaved)
{
    // Both forms are open before either saves, so both draw 0000042. The first save takes it, and
    // the second has to draw again at its own save and ends at 0000043.
    auto first = newVoucher(u"33"_s);
    auto second = newVoucher(u"33"_s);
    EXPECT_EQ(v(first->qryMaster, u"MC006"_s), u"0000042"_s);
    EXPECT_EQ(v(second->qryMaster, u"MC006"_s), u"0000042"_s);
    for (auto *f : { first.get(), second.get() }) {
        EXPECT_TRUE(set(f->qryMaster, u"MC010"_s, u"AA00000001"_s));
        EXPECT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    }
    EXPECT_EQ(
        column(
            u"SELECT MC006 FROM TAXMC WHERE MC001='C01' AND MC002='202403' AND MC004='33' ORDER BY MC006"_s),
        (QStringList { u"0000042"_s, u"0000043"_s }));
    // At the last serial no further one is given.
    dm->ADOConnection1.execute(u"INSERT INTO TAXMC (MC001,MC002,MC006) VALUES ('C01','202404','9999999')"_s);
    // The date puts the voucher in month 202404, whose highest serial is the 9999999 just stored.
    // Seven digits leave no successor, so the field stays empty instead of wrapping round or
    // growing.
    auto last = newVoucher(u"33"_s, u"20240401"_s);
    EXPECT_EQ(v(last->qryMaster, u"MC006"_s), QString());
}

TEST_F(TaxVoucherForm, LinesGiveTheSalesAmountAndTaxAtTheCommonRate)
{
    // The lines come to 3 x 100 + 1 x 750 = 1050, tax within. At 0.05, 1050 / 1.05 gives 1000 and
    // a tax of 50; kind 0 keeps 1050 and shows no tax. At 0.1, 1050 / 1.1 = 954.5 becomes 955, and
    // the tax is 955 x 0.1 = 95.5, rounded to 96: it is taken from the rounded amount, not as the
    // rest of 1050, which would be 95.
    const struct {
        QString rate, kind, sales, tax;
    } cases[] = {
        { u"0.05"_s, u"1"_s, u"1000"_s, u"50"_s }, { u"0.05"_s, u"0"_s, u"1050"_s, u"0"_s },
        { u"0.1"_s, u"1"_s, u"955"_s, u"96"_s }, // the amount follows the rate the tax is taken at
    };
    for (const auto &c : cases) {
        setRate(c.rate);
        auto f = newVoucher(u"33"_s);
        EXPECT_TRUE(set(f->qryMaster, u"MC012"_s, c.kind));
        addLine(*f, 3, 100);
        addLine(*f, 1, 750);
        EXPECT_EQ(f->qryDetail.fieldByName(u"MD010"_s).asFloat(), 750);
        EXPECT_EQ(v(f->qryMaster, u"MC011"_s), c.sales) << c.rate.toStdString() << c.kind.toStdString();
        EXPECT_EQ(v(f->qryMaster, u"MC013"_s), c.tax) << c.rate.toStdString() << c.kind.toStdString();
        f->DoMyCancel();
    }
}

TEST_F(TaxVoucherForm, ReturnsCopyTheOriginalVoucherLookedUpByLiteral)
{
    // A three-part allowance takes the buyer, the amounts and the flags of its invoice.
    auto allowance = newVoucher(u"33"_s);
    TDataSet &a = allowance->qryMaster;
    EXPECT_TRUE(set(a, u"MC010"_s, u"AA00000001"_s));
    EXPECT_EQ(v(a, u"MC008"_s), u"22099131"_s);
    EXPECT_EQ(v(a, u"MC011"_s), u"1000"_s);
    EXPECT_EQ(v(a, u"MC012"_s), u"1"_s);
    EXPECT_EQ(v(a, u"MC013"_s), u"50"_s);
    // A typed quote stays part of the number: the stored malformed one is found, nothing else.
    auto twoPart = newVoucher(u"34"_s);
    TDataSet &t = twoPart->qryMaster;
    // The seeded invoice belongs to C02 while the return is C01's, so the lookup goes by number
    // and is not limited to the company. The malformed text draws the format 34 warning, yet the
    // amounts are copied.
    EXPECT_TRUE(set(t, u"MC010"_s, u"AB'1234567"_s));
    EXPECT_EQ(shown(), QStringList { u"W100088"_s });
    EXPECT_EQ(v(t, u"MC009"_s), u"22099131"_s);
    EXPECT_EQ(v(t, u"MC011"_s), u"500"_s);
    EXPECT_EQ(v(t, u"MC016"_s), u"Y"_s);
    EXPECT_EQ(v(t, u"MC018"_s), u"二聯"_s);
    auto injected = newVoucher(u"34"_s);
    // No voucher is stored under this text. Read as part of the query's condition it would match
    // rows and bring in an amount; as a plain value it finds none and MC011 stays 0.
    EXPECT_TRUE(set(injected->qryMaster, u"MC010"_s, u"X' OR ''='"_s));
    EXPECT_EQ(v(injected->qryMaster, u"MC011"_s), u"0"_s);
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXMC"_s), QStringList { u"4"_s });
}

TEST_F(TaxVoucherForm, GeneratedVoucherKeepsItsAmountsAndLines)
{
    auto f = form<TfrmTAXPI03>();
    f->DoDirectQuery(u"MC001='C01'"_s);
    moveTo(*f, u"0000041"_s);
    ASSERT_TRUE(f->DoMyEdit());
    EXPECT_EQ(f->EditFocus, u"MC008"_s);
    // The cast is unchecked at run time, so a control added to this list must be a TztDBEdit.
    for (QWidget *fixed : std::initializer_list<QWidget *> { f->MC011, f->MC013, f->MC009, f->MC010 })
        EXPECT_TRUE(static_cast<TztDBEdit *>(fixed)->ADisplayOnly()) << fixed->objectName().toStdString();
    EXPECT_FALSE(f->MC008->ADisplayOnly());
    EXPECT_FALSE(f->pnlHead->isEnabled());
    EXPECT_FALSE(f->grdDetailEnter());
    EXPECT_TRUE(f->DoMyCancel());

    moveTo(*f, u"0000040"_s);
    EXPECT_TRUE(f->btnMC014->isEnabled());
    // The button writes by itself: MC014 goes from the seeded 1 to 3 in the table without DoMyEdit
    // or DoMyOk.
    f->btnMC014Click();
    EXPECT_EQ(column(u"SELECT MC014 FROM TAXMC WHERE MC006='0000040'"_s), QStringList { u"3"_s });
}

namespace {

// The voucher C01/202403/0000040, a return (no invoice-number check stops its
// save), as another writer leaves it.
class VoucherBesideAWriter : public TaxVoucherForm {
protected:
    void SetUp() override
    {
        TaxVoucherForm::SetUp();
        seed();
    }
    void seed()
    {
        seedVouchers();
        // Turns the seeded input of format 21 into a return of format 33, with the two business
        // numbers exchanged; its MC010 stays AA00000002, by which the tests recognise the row.
        dm->ADOConnection1.execute(
            u"UPDATE TAXMC SET MC004='33', MC008='22099131', MC009='04595257', MC014='' WHERE MC006='0000040'"_s);
    }
    QStringList stored(const QString &xSerial = u"0000040"_s)
    {
        // Reads as MC004|MC010|MC024. ISNULL turns an unset MC024 into an empty last part, so an
        // untouched voucher reads 33|AA00000002| and a missing one gives an empty list.
        return rows(u"SELECT MC004, MC010, ISNULL(MC024,'') FROM TAXMC WHERE MC001='C01' AND MC002='202403' "
                    u"AND MC006='"_s
            + xSerial + u'\'');
    }
    std::unique_ptr<TfrmTAXPI03> readVoucher()
    {
        auto f = form<TfrmTAXPI03>();
        f->DoDirectQuery(u"MC001='C01'"_s);
        moveTo(*f, u"0000040"_s);
        return f;
    }
    // Between the form's read and its save the key names another record.
    const std::vector<std::pair<const char *, std::function<void()>>> writers {
        { "the job writes its vouchers again",
            [this] {
                // Same key, new content: afterwards 0000040 carries AB01000011 and 700, so a save
                // that looked for the key alone would find a row and overwrite it.
                rawSql("DELETE FROM TAXMC WHERE MC001='C01' AND MC002='202403' AND MC006='0000040';"
                       "INSERT INTO TAXMC (MC001,MC002,MC006,MC004,MC007,MC008,MC009,MC010,MC011,MC012,MC013,"
                       "MC019) VALUES ('C01','202403','0000040','33','20240306','22099131','04595257',"
                       "'AB01000011',700,'1',35,'2')");
            } },
        { "the serials renumbered",
            [this] {
                // Swaps two serials by way of 0000099, because a direct update would meet a serial
                // still in use. Afterwards 0000040 is the output voucher AA00000001 and the one
                // the form read is 0000041.
                rawSql("UPDATE TAXMC SET MC006='0000099' WHERE MC002='202403' AND MC006='0000040';"
                       "UPDATE TAXMC SET MC006='0000040' WHERE MC002='202403' AND MC006='0000041';"
                       "UPDATE TAXMC SET MC006='0000041' WHERE MC002='202403' AND MC006='0000099'");
            } },
        // Only one text changed, nothing else of the row (no stamp either).
        { "a text written by hand",
            [this] { rawSql("UPDATE TAXMC SET MC024='theirs' WHERE MC002='202403' AND MC006='0000040'"); } },
        { "another form's save",
            [this] {
                auto other = readVoucher();
                ASSERT_TRUE(other->DoMyEdit());
                EXPECT_TRUE(set(other->qryMaster, u"MC024"_s, u"theirs"_s));
                ASSERT_TRUE(other->DoMyOk()) << texts().join(u'|').toStdString();
            } },
    };
    static bool saysChangedSinceRead(const QString &xShown)
    {
        return xShown.startsWith(u"Reconcile ERR:"_s) && xShown.contains(u"其他使用者或作業"_s)
            && !xShown.contains(u"ERR CODE"_s);
    }
};

} // namespace

TEST_F(VoucherBesideAWriter, ASaveOntoAKeyAnotherWriterReusedWritesNothingAndKeepsTheEntry)
{
    for (const auto &[name, writer] : writers) {
        SCOPED_TRACE(name);
        seed();
        auto f = readVoucher();
        ASSERT_TRUE(f->DoMyEdit());
        EXPECT_TRUE(set(f->qryMaster, u"MC024"_s, u"MC024"_s));
        writer();
        // Taken after the writer, so equality later means that the form changed nothing on top of
        // it.
        const QStringList before = stored();
        messages->clear();
        EXPECT_FALSE(f->DoMyOk());
        EXPECT_EQ(stored(), before);
        EXPECT_TRUE(saysChangedSinceRead(texts().value(texts().size() - 1)))
            << texts().join(u'|').toStdString();
        EXPECT_EQ(f->MyState, TfrmSingle::msEdit);
        EXPECT_EQ(v(f->qryMaster, u"MC024"_s), u"MC024"_s);
        EXPECT_EQ(v(f->qryMaster, u"MC010"_s), u"AA00000002"_s);
        // Read again, the record now under the key is the one changed.
        ASSERT_TRUE(f->DoMyCancel());
        f->DoDirectQuery(u"MC001='C01'"_s);
        moveTo(*f, u"0000040"_s);
        ASSERT_TRUE(f->DoMyEdit());
        EXPECT_TRUE(set(f->qryMaster, u"MC024"_s, u"again"_s));
        EXPECT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
        ASSERT_EQ(stored().size(), 1);
        // Sections 0 and 1 are the writer's format and number, with MC024 replaced: after the
        // renumbering, 31|AA00000001| becomes 31|AA00000001|again.
        EXPECT_EQ(stored().first(), before.first().section(u'|', 0, 1) + u"|again"_s);
    }
}

TEST_F(VoucherBesideAWriter, ADeleteOfAKeyAnotherWriterReusedDeletesNothingAndStaysOnTheRecord)
{
    for (const auto &[name, writer] : writers) {
        SCOPED_TRACE(name);
        seed();
        auto f = readVoucher();
        // No edit is open here; the change falls between reading and deleting. After the swap of
        // serials a delete by key alone would remove voucher AA00000001, which the form never
        // showed under this serial.
        writer();
        const QStringList before = stored();
        messages->clear();
        EXPECT_FALSE(f->DoMyDel());
        EXPECT_EQ(stored(), before);
        EXPECT_TRUE(saysChangedSinceRead(texts().value(texts().size() - 1)))
            << texts().join(u'|').toStdString();
        EXPECT_EQ(v(f->qryMaster, u"MC006"_s), u"0000040"_s);
    }
}

TEST_F(VoucherBesideAWriter, SavesOfOneFormInARowAllLand)
{
    auto f = readVoucher();
    // The second round saves without querying again, so the first save has to renew the values the
    // form compares with; else its own change would be taken for another writer's.
    for (const QString &value : { u"one"_s, u"two"_s }) {
        ASSERT_TRUE(f->DoMyEdit());
        EXPECT_TRUE(set(f->qryMaster, u"MC024"_s, value));
        EXPECT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
        EXPECT_EQ(stored(), QStringList { u"33|AA00000002|"_s + value });
    }
    // A new voucher, then its change: the row as the database stored it is the row as read.
    auto added = newVoucher(u"33"_s);
    EXPECT_TRUE(set(added->qryMaster, u"MC010"_s, u"AA00000001"_s));
    ASSERT_TRUE(added->DoMyOk()) << texts().join(u'|').toStdString();
    ASSERT_TRUE(added->DoMyEdit());
    EXPECT_TRUE(set(added->qryMaster, u"MC024"_s, u"later"_s));
    EXPECT_TRUE(added->DoMyOk()) << texts().join(u'|').toStdString();
    EXPECT_EQ(stored(u"0000042"_s), QStringList { u"33|AA00000001|later"_s });
    // The delete compares with the row as read as well, so it also needs the state left by the
    // save just before.
    ASSERT_TRUE(added->DoMyDel());
    EXPECT_EQ(stored(u"0000042"_s), QStringList());
}

// A float column holding a text it cannot hold as a number (kept so by SQLite, from an
// import or a hand-written row): the voucher saves, again and again, also after 取消
// and 查詢, the odd value kept as it is.
TEST_F(VoucherBesideAWriter, AVoucherHoldingAValueItsColumnCannotHoldSaves)
{
    rawSql("UPDATE TAXMC SET MC025='' WHERE MC002='202403' AND MC006='0000040'");
    // Counts the row only while MC025 is exactly the empty text; a save that turned it into null
    // or 0 would give 0 here.
    const auto odd = [this] {
        return column(u"SELECT COUNT(*) FROM TAXMC WHERE MC002='202403' AND MC006='0000040' AND MC025=''"_s);
    };
    ASSERT_EQ(odd(), QStringList { u"1"_s });
    auto f = readVoucher();
    const auto save = [&](const QString &xValue) {
        SCOPED_TRACE(xValue.toStdString());
        messages->clear();
        ASSERT_TRUE(f->DoMyEdit()) << texts().join(u'|').toStdString();
        EXPECT_TRUE(set(f->qryMaster, u"MC024"_s, xValue));
        EXPECT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
        EXPECT_EQ(stored(), QStringList { u"33|AA00000002|"_s + xValue });
    };
    save(u"one"_s);
    save(u"two"_s);
    ASSERT_TRUE(f->DoMyEdit());
    ASSERT_TRUE(f->DoMyCancel());
    save(u"three"_s);
    f->DoDirectQuery(u"MC001='C01'"_s);
    moveTo(*f, u"0000040"_s);
    save(u"four"_s);
    EXPECT_EQ(odd(), QStringList { u"1"_s });
}

// The month's highest serial no number (its vouchers being renumbered) at 新增: the draw
// fails with its message, and 確定 is refused with it again, nothing written; the entry
// stays, and saves once the serials are numbers again.
TEST_F(VoucherBesideAWriter, ANewVoucherWithoutADrawnSerialIsNotSaved)
{
    // As text 000010X sorts above 0000041, its fifth character being 1 against 0, so it is the
    // month's highest serial and has no next number.
    rawSql("INSERT INTO TAXMC (MC001,MC002,MC006) VALUES ('C01','202403','000010X')");
    const QString refusal = u"最大流水號:000010X,可能正在重整中,晚點再試..."_s;
    // Entered by hand instead of through newVoucher, which drops the messages at its end and would
    // take the refusal of the draw with them.
    auto f = form<TfrmTAXPI03>();
    messages->clear();
    ASSERT_TRUE(f->DoMyInsert());
    EXPECT_TRUE(set(f->qryMaster, u"MC004"_s, u"33"_s));
    EXPECT_TRUE(set(f->qryMaster, u"MC001"_s, u"C01"_s));
    EXPECT_TRUE(set(f->qryMaster, u"MC007"_s, u"20240315"_s));
    EXPECT_TRUE(texts().contains(refusal)) << texts().join(u'|').toStdString();
    EXPECT_EQ(v(f->qryMaster, u"MC006"_s), QString());
    EXPECT_TRUE(set(f->qryMaster, u"MC010"_s, u"AA00000001"_s));
    const QStringList before = rows(u"SELECT MC006 FROM TAXMC ORDER BY MC006"_s);
    messages->clear();
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(texts(), QStringList { refusal });
    EXPECT_EQ(rows(u"SELECT MC006 FROM TAXMC ORDER BY MC006"_s), before);
    EXPECT_EQ(f->MyState, TfrmSingle::msInsert);
    // The serial free again: the same entry saves under the next one.
    rawSql("DELETE FROM TAXMC WHERE MC006='000010X'");
    // No field is written again: the save itself draws the serial, now 0000042 after 0000041.
    EXPECT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    EXPECT_EQ(stored(u"0000042"_s), QStringList { u"33|AA00000001|"_s });
}

TEST_F(VoucherBesideAWriter, ASerialTakenBetweenTheDrawAndTheInsertIsDrawnAgainOrRefusedWithAMessage)
{
    const struct {
        const char *name;
        const char *taken; // what the other writer inserts beside the serial drawn
        bool saved;
    } cases[] = {
        { "drawn again", "", true },
        { "no further serial", "INSERT INTO TAXMC (MC001,MC002,MC006) VALUES ('C01','202403','9999999')",
            false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        seed();
        auto f = newVoucher(u"33"_s);
        EXPECT_TRUE(set(f->qryMaster, u"MC010"_s, u"AA00000001"_s));
        addLine(*f, 2, 50);
        // The job writes its voucher under the serial the form drew, before the form's insert.
        int posts = 0;
        // Stands in for the writer at the narrowest moment. The capture keeps the form's own
        // handler, which runs first, so MC006 is read as the form is about to post it.
        f->qryMaster.beforePost = [this, &posts, &c, chained = f->qryMaster.beforePost](TDataSet &xData) {
            if (chained)
                chained(xData);
            // A redraw posts again; interfering a second time would take the new serial too, so
            // the writer acts on the first post alone.
            if (posts++ > 0)
                return;
            rawSql(u"INSERT INTO TAXMC (MC001,MC002,MC006,MC010) VALUES ('C01','202403','"_s
                + xData.fieldByName(u"MC006"_s).asString() + u"','JOB')"_s);
            rawSql(c.taken);
        };
        messages->clear();
        EXPECT_EQ(f->DoMyOk(), c.saved);
        EXPECT_EQ(stored(u"0000042"_s), QStringList { u"|JOB|"_s });
        if (c.saved) {
            EXPECT_EQ(stored(u"0000043"_s), QStringList { u"33|AA00000001|"_s });
            // MD010 = 100 is the line of 2 x 50; the seeded line holds 1000. It has to follow its
            // voucher to the new serial, or it would hang under the job's.
            EXPECT_EQ(column(u"SELECT MD004 FROM TAXMD WHERE MD010=100"_s), QStringList { u"0000043"_s });
            EXPECT_EQ(texts().value(texts().size() - 1), u"單號已被使用,改存為:0000043"_s);
        } else {
            EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXMC WHERE MC010='AA00000001' AND MC004='33'"_s),
                QStringList { u"0"_s });
            const QString shown = texts().value(texts().size() - 1);
            EXPECT_TRUE(shown.startsWith(u"Reconcile ERR:單號已被其他使用者或作業使用"_s))
                << shown.toStdString();
            EXPECT_EQ(f->MyState, TfrmSingle::msInsert);
            EXPECT_EQ(v(f->qryMaster, u"MC010"_s), u"AA00000001"_s);
            EXPECT_EQ(v(f->qryMaster, u"MC006"_s), u"0000042"_s);
        }
    }
}
