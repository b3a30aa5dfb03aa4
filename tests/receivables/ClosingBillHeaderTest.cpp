// The closing bill's header: the rules behind each field as typed (customer,
// payment dates, invoice kind and number, open period, flow code), the rules
// of their own, and the lines generated for a period.
#include "ClosingBillFixture.h"

#include "controls/EditControls.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "receivables/ClosingBill.h"

#include <QScopeGuard>

using namespace qntest;

namespace {

// Tells by the column's stored type, not by its content, whether an expected value is compared as
// a number. Text types have to stay text: TA007's "04595257" parses as a number too, and comparing
// it as one would let a lost leading zero pass.
bool isNumberField(const TField &xField)
{
    using plat::db::FieldType;
    const FieldType type = xField.dataType();
    return type != FieldType::String && type != FieldType::WideString && type != FieldType::FixedChar
        && type != FieldType::Memo;
}

// A closing bill with the master data its header rules read: customers with different closing
// days, collectors, payment terms, a day off and flow codes.
class ClosingBillHeader : public ClosingBillFixture {
protected:
    // SetUp inserts into CMSMK, so the table has to be added to the base fixture's list.
    QStringList companyTables() const override
    {
        return ClosingBillFixture::companyTables() + QStringList { u"CMSMK"_s };
    }
    // The base runs first: it opens the connections used here, and customer C001 must already
    // exist, since an UPDATE that matches no row changes nothing and reports no error.
    void SetUp() override
    {
        ClosingBillFixture::SetUp();
        // C005 points to C001 in MA065 but has a collector of its own, S02, so a bill that shows
        // S01 proves that the head office's data was taken. C025, C031 and C000 differ just in
        // name and closing day (MA043), which leaves that day as the one cause of their different
        // payment dates.
        for (const QString &sql :
            {
                u"UPDATE COPMA SET MA003='甲客戶股份有限公司',MA010='04595257',MA014='NTD',MA037='2',"
                u"MA038='1',MA085='S01' WHERE MA001='C001'"_s,
                u"INSERT INTO COPMA (MA001,MA002,MA004,MA007,MA014,MA037,MA038,MA065,MA066,MA084,MA085) "
                u"VALUES "
                u"('C005','甲二店','王經理','02-2345678','NTD','2','1','C001','Y','Y','S02')"_s,
                u"INSERT INTO COPMA (MA001,MA002,MA014,MA037,MA038,MA043) VALUES ('C025','廿五','NTD','2','1','25')"_s,
                u"INSERT INTO COPMA (MA001,MA002,MA014,MA037,MA038,MA043) VALUES ('C031','卅一','NTD','2','1','31')"_s,
                u"INSERT INTO COPMA (MA001,MA002,MA014,MA037,MA038,MA043) VALUES ('C000','零日','NTD','2','1','0')"_s,
                u"INSERT INTO CMSMK (MK001,MK002) VALUES ('S01','3')"_s,
                u"INSERT INTO CMSMK (MK001,MK002) VALUES ('S02','3')"_s,
                u"INSERT INTO CMSMV (MV001,MV002) VALUES ('S01','王收款')"_s,
                u"INSERT INTO CMSMV (MV001,MV002) VALUES ('S02','李收款')"_s,
                u"INSERT INTO CMSMG (MG001,MG002,MG003,MG004) VALUES ('NTD','20200101',1,1)"_s,
                // Terms: cash date by days (0 of them), and one month on to the 10th.
                u"INSERT INTO CMSNA (NA001,NA002,NA003,NA004,NA005,NA008,NA009,NA010,NA011,NA012,NA018,NA019)"
                u" VALUES ('2','D0','當日','1',0,'1',0,'0','0','N','1','1')"_s,
                u"INSERT INTO CMSNA (NA001,NA002,NA003,NA004,NA005,NA008,NA009,NA010,NA011,NA012,NA018,NA019)"
                u" VALUES ('2','M1','次月十日','1',0,'2',0,'1','10','N','1','1')"_s,
                u"INSERT INTO CMSMP (MP001,MP002,MP004,MP006) VALUES ('2','2024','20240310',1)"_s,
                u"INSERT INTO MTPMA (MA001,MA002,MA003) VALUES ('F1','他庫流程','OTHER')"_s,
                u"INSERT INTO MTPMA (MA001,MA002,MA003) VALUES ('F2','本庫流程','DEMO')"_s,
            })
            dm->ADOConnection1.execute(sql);
        // These refusals show their arguments alone.
        for (const QString &row :
            { u"('E','000001','%s')"_s, u"('E','100006','%s')"_s, u"('E','100012','%s')"_s })
            dm->SysConnection.execute(u"INSERT INTO MSGCHT (TYPE,ID,MSG) VALUES "_s + row);
    }
};

} // namespace

TEST(ClosingBillDates, BaseCashAndNextNumbers)
{
    // A date up to the closing day stays in its month and a later one moves to the next: with day
    // 25, 25 March stays and 26 March gives 25 April, while 26 December crosses the year. Day 31
    // is cut to the month's end, 29 February 2024. Day 0 or an empty day returns the date itself.
    const struct {
        QString date, day, base;
    } bases[] = { { u"20240325"_s, u"25"_s, u"20240325"_s }, { u"20240326"_s, u"25"_s, u"20240425"_s },
        { u"20241226"_s, u"25"_s, u"20250125"_s }, { u"20240215"_s, u"31"_s, u"20240229"_s },
        { u"20240215"_s, u"0"_s, u"20240215"_s }, { u"20240215"_s, QString(), u"20240215"_s } };
    for (const auto &c : bases)
        EXPECT_EQ(ClosingBill::PaymentBaseDate(c.date, c.day), c.base) << c.date.toStdString();

    // Method 1 adds days and ignores months and day: 15 January plus 30 is 14 February, despite
    // the 5 and 5. Method 2 goes on by months to a fixed day, and a start past that day costs one
    // month more: with one month and day 10, 5 January gives 10 February but 15 January gives 10
    // March. Day 31 is cut to the month's end.
    const struct {
        QString method;
        int days, months, day;
        QString from, cash;
    } cashes[] = { { u"1"_s, 0, 0, 0, u"20240115"_s, u"20240115"_s },
        { u"1"_s, 30, 5, 5, u"20240115"_s, u"20240214"_s },
        { u"2"_s, 0, 1, 10, u"20240115"_s, u"20240310"_s },
        { u"2"_s, 0, 1, 10, u"20240105"_s, u"20240210"_s },
        { u"2"_s, 0, 1, 31, u"20240115"_s, u"20240229"_s },
        { u"2"_s, 0, 0, 0, u"20240115"_s, u"20240115"_s } };
    for (const auto &c : cashes)
        EXPECT_EQ(ClosingBill::CashDate(c.from, c.method, c.days, c.months, c.day), c.cash)
            << c.from.toStdString() << ' ' << c.method.toStdString() << c.months << '/' << c.day;

    // The number part grows by one and keeps its eight digits, so 00000009 becomes 00000010. With
    // no last number, the second argument is returned unchanged, as the first number to use.
    EXPECT_EQ(ClosingBill::NextInvoiceNo(u"AB00000009"_s, u"AB00000000"_s), u"AB00000010"_s);
    EXPECT_EQ(ClosingBill::NextInvoiceNo(QString(), u"CD12345600"_s), u"CD12345600"_s);
    // The code is random, so several draws are checked. Four characters without blanks at either
    // end mean that a small number has to be filled up with zeros.
    for (int i = 0; i < 20; ++i) {
        const QString code = ClosingBill::RandomCode();
        EXPECT_EQ(code.size(), 4);
        EXPECT_TRUE(code.toInt() >= 0 && code.toInt() <= 9999 && code == code.trimmed())
            << code.toStdString();
    }
}

// Runs each case on a new bill: the writes go in as if typed, then the messages, the resulting
// fields and the bill's state are compared. One typed field can set several others, as when TA038
// fills TA020, TA021, TA016 and TA032.
TEST_F(ClosingBillHeader, FieldRulesAsTyped)
{
    struct Write {
        QString field, value;
    };
    // The order of the writes matters. The customer or the payment term comes first, so that the
    // date typed last is worked out with its closing day or term. A refused value is expected to
    // fall back to the one before it, such as TA010 to 1 after a typed 0.
    const struct Case {
        const char *what;
        QString sys26;
        QList<Write> writes; // all accepted but the last, which is accepted when lastAccepted
        bool lastAccepted;
        QStringList shown;
        QList<Write> expected;
        QString sys27 = {}, sys28 = {};
    } cases[] = {
        { "a branch billed through its head office", u"1"_s, { { u"TA004"_s, u"C005"_s } }, true, {},
            { { u"TA004C"_s, u"甲二店"_s }, { u"TA008"_s, u"甲客戶股份有限公司"_s },
                { u"TA007"_s, u"04595257"_s }, { u"TA005"_s, u"S01"_s }, { u"TA005C"_s, u"王收款"_s } } },
        { "the head office itself", u"1"_s, { { u"TA004"_s, u"C001"_s } }, true, {},
            { { u"TA005"_s, u"S01"_s }, { u"TA009"_s, u"NTD"_s }, { u"TA010"_s, u"1"_s },
                { u"TA040"_s, u"0.05"_s } } },
        { "closing day 25 on the 25th", u"1"_s, { { u"TA004"_s, u"C025"_s }, { u"TA038"_s, u"20240325"_s } },
            true, {},
            { { u"TA003"_s, u"20240325"_s }, { u"TA020"_s, u"20240325"_s }, { u"TA045"_s, u"20240325"_s } } },
        { "closing day 25 on the 26th", u"1"_s, { { u"TA004"_s, u"C025"_s }, { u"TA038"_s, u"20240326"_s } },
            true, {},
            { { u"TA020"_s, u"20240425"_s }, { u"TA021"_s, u"20240425"_s }, { u"TA016"_s, u"20240326"_s },
                { u"TA032"_s, u"202403"_s } } },
        { "closing day 31 in February", u"1"_s, { { u"TA004"_s, u"C031"_s }, { u"TA038"_s, u"20240215"_s } },
            true, {}, { { u"TA020"_s, u"20240229"_s } } },
        { "closing day 0", u"1"_s, { { u"TA004"_s, u"C000"_s }, { u"TA038"_s, u"20240215"_s } }, true, {},
            { { u"TA020"_s, u"20240215"_s }, { u"TA044"_s, u"20240215"_s } } },
        { "cash by days, 0 of them", u"1"_s, { { u"TA043"_s, u"D0"_s }, { u"TA020"_s, u"20240115"_s } }, true,
            {}, { { u"TA043C"_s, u"當日"_s }, { u"TA021"_s, u"20240115"_s }, { u"TA046"_s, u"0"_s } } },
        { "cash a month on, 15 January", u"1"_s, { { u"TA043"_s, u"M1"_s }, { u"TA020"_s, u"20240115"_s } },
            true, {}, { { u"TA021"_s, u"20240312"_s } } }, // 10 March is a day off: the calendar moves it
        { "cash a month on, 5 January", u"1"_s, { { u"TA043"_s, u"M1"_s }, { u"TA020"_s, u"20240105"_s } },
            true, {}, { { u"TA021"_s, u"20240210"_s } } },
        { "an unknown payment term", u"1"_s, { { u"TA043"_s, u"XX"_s } }, false, { u"E付款條件代號"_s },
            { { u"TA043"_s, QString() } } },
        { "kind A under uniform invoices", u"1"_s, { { u"TA011"_s, u"A"_s } }, false, { u"E100312"_s },
            { { u"TA011"_s, u"2"_s } } },
        { "kind 3 under the other system", u"2"_s, { { u"TA011"_s, u"3"_s } }, false, { u"E100312"_s },
            { { u"TA011"_s, u"2"_s } } },
        { "a 9-character number is emptied", u"1"_s,
            { { u"=TA015"_s, u"AB1234567"_s }, { u"TA011"_s, u"3"_s } }, true, { u"E100044"_s },
            { { u"TA015"_s, QString() }, { u"TA011"_s, u"3"_s } } },
        { "a number of the wrong form is refused", u"1"_s,
            { { u"=TA015"_s, u"AB1234567"_s }, { u"TA015"_s, u"A123456789"_s } }, false, { u"E100068"_s },
            { { u"TA015"_s, u"AB1234567"_s } } },
        { "tobacco Y", u"1"_s, { { u"TA014"_s, u"Y"_s } }, false, { u"E100842"_s },
            { { u"TA014"_s, u"1"_s } } },
        { "tax kind 3 has no rate", u"1"_s, { { u"TA012"_s, u"3"_s } }, true, {},
            { { u"TA040"_s, u"0"_s } } },
        { "a closed month", u"1"_s, { { u"TA038"_s, u"20240220"_s } }, false, { u"E100449"_s },
            { { u"TA038"_s, u"20240320"_s } }, QString(), u"202402"_s },
        { "before the open period", u"1"_s, { { u"TA038"_s, u"20240220"_s } }, false, { u"E100450"_s },
            { { u"TA038"_s, u"20240320"_s } }, u"202403"_s, u"202312"_s },
        { "a flow code of another database", u"1"_s, { { u"TA052"_s, u"F1"_s } }, false, { u"E100444"_s },
            { { u"TA052"_s, QString() } } },
        { "a flow code of this database", u"1"_s, { { u"TA052"_s, u"F2"_s } }, true, {},
            { { u"TA052C"_s, u"本庫流程"_s } } },
        { "a negative discount", u"1"_s, { { u"TA046"_s, u"-1"_s } }, false, { u"E折扣(%)"_s }, {} },
        { "an exchange rate of 0", u"1"_s, { { u"TA010"_s, u"0"_s } }, false, { u"E匯率"_s },
            { { u"TA010"_s, u"1"_s } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setSys(c.sys26);
        // The two period limits must be in place before the bill is made. With sys28 at 202402, a
        // date in February 2024 is in a closed month and gives E100449. With sys28 at 202312 and
        // sys27 at 202403, the same date is past the closed months but before the open one, and
        // gives E100450.
        glb.glb.SysValue << c.sys27 << c.sys28;
        auto f = newBill(u"66"_s);
        TDataSet &m = f->qryMaster;
        f->SetTA052State();
        for (int i = 0; i < c.writes.size(); ++i) {
            // "=" before a field: written as stored, without its rule.
            const bool asStored = c.writes[i].field.startsWith(u'=');
            const QString field = asStored ? c.writes[i].field.mid(1) : c.writes[i].field;
            if (asStored)
                raw(m, field, c.writes[i].value);
            const bool accepted = asStored || set(m, field, c.writes[i].value);
            // Writes before the last just prepare the case, so a refusal there ends the test at
            // once; going on would judge the last write on a wrong bill.
            if (i + 1 < c.writes.size())
                ASSERT_TRUE(accepted)
                    << c.writes[i].field.toStdString() << ' ' << texts().join(u'|').toStdString();
            else
                EXPECT_EQ(accepted, c.lastAccepted) << texts().join(u'|').toStdString();
        }
        EXPECT_EQ(shown(), c.shown);
        for (const Write &w : c.expected) {
            bool numeric = false;
            // Both the text and the column must be numeric for a comparison by value. TA040's
            // "0.05" is then compared as 0.05 however the field formats it, while dates such as
            // "20240425" in text columns are compared as text, without padding.
            const double number = w.value.toDouble(&numeric);
            if (numeric && isNumberField(m.fieldByName(w.field)))
                EXPECT_EQ(n(m, w.field), number) << w.field.toStdString();
            else
                EXPECT_EQ(v(m, w.field).trimmed(), w.value) << w.field.toStdString();
        }
        // Neither an accepted nor a refused value may post or cancel the new bill.
        EXPECT_TRUE(f->qryMaster.state() == plat::db::DataSetState::Insert);
    }
}

TEST_F(ClosingBillHeader, TheDocumentTypeSetsNatureAndNumbering)
{
    // The type's settings are changed before the form exists, so that typing 6600 below reads
    // them: with these two values the bill gets no automatic number and is marked for automatic
    // confirmation.
    dm->ADOConnection1.execute(u"UPDATE CMSMQ SET MQ004='4',MQ014='Y' WHERE MQ001='6600'"_s);
    auto f = newBill();
    TDataSet &m = f->qryMaster;
    ASSERT_TRUE(set(m, u"TA001"_s, u"6600"_s));
    EXPECT_EQ(v(m, u"TA001C1"_s), u"整張結帳"_s);
    EXPECT_EQ(v(m, u"TA001C2"_s), u"66"_s);
    EXPECT_FALSE(f->MasterAutoSeq);
    EXPECT_TRUE(f->IsAutoConfirm);
    EXPECT_EQ(v(m, u"TA048"_s), u"N"_s);
    EXPECT_FALSE(m.fieldByName(u"TA052"_s).readOnly);
    // Nature 65 is no type of this form.
    EXPECT_FALSE(set(m, u"TA001"_s, u"6500"_s));
    EXPECT_EQ(shown(), QStringList { u"E100007"_s });
    // The refused type leaves the last accepted one in the field, and so 6600 still stands.
    EXPECT_EQ(v(m, u"TA001"_s), u"6600"_s);
}

TEST_F(ClosingBillHeader, LinesOfAPeriod)
{
    auto f = newBill();
    TDataSet &m = f->qryMaster, &d = f->qryDetail;
    // Stored without the field's rule, so that the button's own check has to find the missing end
    // date. It must stop before the bill is posted or a line is added.
    raw(m, u"TA045"_s, QString());
    f->btnDetailClick();
    EXPECT_EQ(texts(), QStringList { u"終止日期 不可空白!"_s });
    EXPECT_EQ(m.state(), plat::db::DataSetState::Insert); // not posted
    EXPECT_EQ(d.recordCount(), 0);

    // TG042 and the TH columns are set alike on all rows, so a delivery line absent from the
    // result below was left out for some other reason.
    for (const QString &sql : { u"UPDATE COPTG SET TG042=TG003"_s,
             u"UPDATE COPTG SET TG014='' WHERE TG002='00000000002'"_s, // one invoice per bill
             u"UPDATE COPTH SET TH020='Y',TH027='',TH028='',TH029=''"_s,
             u"INSERT INTO CMSMQ (MQ001,MQ002,MQ003) VALUES ('2301','銷貨單','23')"_s })
        dm->ADOConnection1.execute(sql);
    raw(m, u"TA044"_s, u"20240301"_s);
    raw(m, u"TA045"_s, u"20240331"_s);
    // Drops the message of the refused click, so that a failure here prints just what the second
    // click raised.
    messages->clear();
    EXPECT_NO_THROW(f->btnDetailClick()) << texts().join(u'|').toStdString();
    QStringList lines;
    for (d.first(); !d.eof(); d.next())
        lines << v(d, u"TB004"_s) + u' ' + v(d, u"TB005"_s) + u'-' + v(d, u"TB006"_s) + u'-'
                + v(d, u"TB007"_s);
    // Cash sales, other currencies and other tax kinds stay out.
    EXPECT_EQ(lines,
        QStringList(
            { u"1 2301-00000000001-0001"_s, u"1 2301-00000000001-0002"_s, u"1 2301-00000000002-0001"_s }));
    // Untaxed amount and tax are added up before comparing, so the check holds however the tax is
    // split off: the three lines come to 2,625.
    EXPECT_EQ(n(m, u"TA029"_s) + n(m, u"TA030"_s), 1050.0 + 525 + 1050);
}

// The collector's pick lists the staff of collecting duties (kind "3"), as its check takes
// them: a pick of the staff list itself would offer codes the check refuses.
TEST_F(ClosingBillHeader, TheCollectorsPickListsTheStaffItsCheckTakes)
{
    const auto saved = TztLookupEntries::showOpenWin;
    // The hook is static and shared by all pick fields. The guard puts it back even when the
    // ASSERT below leaves the test early.
    const auto restore = qScopeGuard([saved] { TztLookupEntries::showOpenWin = saved; });
    QStringList opened;
    // Takes the place of the pick window: it notes which window is asked for and with which
    // argument, and returns false, as if nothing had been picked, so no dialog waits for input.
    TztLookupEntries::showOpenWin = [&opened](const QString &xMain, const QString &xID, const QVariant &xOpt,
                                        bool, QListWidget *, bool, bool, QVariant &) {
        opened << xMain + u'-' + xID + u' ' + xOpt.toString();
        return false;
    };
    auto f = newBill();
    auto *collector = f->findChild<TZTBtnEdit *>(u"edTA005"_s);
    ASSERT_NE(collector, nullptr);
    collector->DoOpenWin();
    // The argument 3 is the value of MK002 that SetUp gives both S01 and S02, the staff this field
    // accepts.
    EXPECT_EQ(opened, QStringList { u"CMSMK-W01 3"_s });
    // What the pick offers, the check takes.
    EXPECT_TRUE(set(f->qryMaster, u"TA005"_s, u"S02"_s)) << shown().join(u'|').toStdString();
    EXPECT_EQ(v(f->qryMaster, u"TA005C"_s), u"李收款"_s);
}
