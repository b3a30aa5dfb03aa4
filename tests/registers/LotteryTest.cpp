// The winning numbers: the platform's winning list from a loopback server
// into TAXWL, and the prize check over fixture vouchers.
#include "RegistersFixture.h"
#include "support/WithForms.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "core/DataSetHelpers.h"
#include "registers/WinningList.h"
#include "registers/forms/TAXPI84.h"
#include "support/RecordingHttpServer.h"

#include <QPlainTextEdit>

using namespace qntest;

namespace {

// Takes one form, TfrmTAXPI84, from the period entered to the list of winners. The period gives a
// term and a request address, the reply fills the master record and the memo, and the prize check
// then holds voucher numbers against the winning numbers. put and get reach the record by field
// name, and a value written this way can change dependent fields. kFullReply enters by two routes:
// through the loopback server in the import test, and straight into the reply handler in the prize
// check.
class Lottery : public WithForms<RegistersFixture> {
protected:
    static void put(TfrmTAXPI84 &xForm, const QString &xField, const QString &xValue)
    {
        SetField(xForm.qryMaster.findField(xField), xValue, false);
    }
    static QString get(TfrmTAXPI84 &xForm, const QString &xField)
    {
        return xForm.qryMaster.fieldByName(xField).asString();
    }
};

// The empty slots and zero-padded amounts matter to the import test: "0200000" has to be read back
// as 200000, and an empty number has to leave its field empty. The second to sixth prizes carry
// amounts but no numbers of their own, because their numbers are tails of the first-prize numbers.
const QByteArray kFullReply = R"({"v":"0.2","code":"200","msg":"查詢成功","invoYm":"11302",
"superPrizeNo":"12345678","spcPrizeNo":"23456789","spcPrizeNo2":"","spcPrizeNo3":"",
"firstPrizeNo1":"34567890","firstPrizeNo2":"45678901","firstPrizeNo3":"56789012","firstPrizeNo4":"",
"firstPrizeNo5":"","firstPrizeNo6":"","firstPrizeNo7":"","firstPrizeNo8":"","firstPrizeNo9":"",
"firstPrizeNo10":"","sixthPrizeNo1":"123","sixthPrizeNo2":"","sixthPrizeNo3":"","sixthPrizeNo4":"",
"sixthPrizeNo5":"","sixthPrizeNo6":"","superPrizeAmt":"10000000","spcPrizeAmt":"2000000",
"firstPrizeAmt":"0200000","secondPrizeAmt":"0040000","thirdPrizeAmt":"0010000","fourthPrizeAmt":"0004000",
"fifthPrizeAmt":"0001000","sixthPrizeAmt":"0000200"})";

} // namespace

TEST_F(Lottery, TheTermAndAddressOfAPeriod)
{
    // The term is the year minus 1911, three digits wide, followed by the month: 2024 - 1911 = 113
    // gives 11302, and 1920 - 1911 = 9 gives 00902.
    const struct {
        QString period, term;
        bool ok;
    } cases[] = {
        { u"202402"_s, u"11302"_s, true },
        { u"201212"_s, u"10112"_s, true },
        { u"192002"_s, u"00902"_s, true },
        { QString(), QString(), false },
        { u"ab1202"_s, QString(), false },
    };
    for (const auto &c : cases) {
        QString term, error;
        EXPECT_EQ(WinningList::Term(c.period, term, error), c.ok) << c.period.toStdString();
        if (c.ok)
            EXPECT_EQ(term, c.term);
        else
            EXPECT_FALSE(error.isEmpty());
    }
    // The host already ends in a slash, and the path must follow without a second one.
    EXPECT_EQ(WinningList::Address(u"https://h/"_s, u"11302"_s, u"ID1"_s),
        u"https://h/PB2CAPIVAN/invapp/InvApp?version=0.2&action=QryWinningList&invTerm=11302&appID=ID1"_s);
}

TEST_F(Lottery, TheWinningListFillsTheRecordFromThePlatform)
{
    RecordingHttpServer server;
    ASSERT_NE(server.port(), 0);
    // The replies are queued in the order of the imports below. The second is HTTP 200 with code
    // 901 in its body, so the HTTP status alone cannot decide success. The fourth import has no
    // reply queued here, and only its request is checked.
    server.setAnswers({ { 200, kFullReply, "application/json" },
        { 200, R"({"v":"0.2","code":"901","msg":"查詢期別有誤"})", "application/json" },
        { 503, "<html><body>維護中</body></html>", "text/html" } });
    // The host is a setting too; it has to be in place before the first import, or the request
    // would not reach the loopback server.
    dm->DoSetCMSKB(u"_EINV_API_HOST"_s, server.baseUrl(), u"C"_s, QString());
    auto f = form<TfrmTAXPI84>();
    // The period ends a month after it starts, across a year too.
    put(*f, u"WL027"_s, u"202412"_s);
    EXPECT_EQ(get(*f, u"WL001"_s), u"202501"_s);
    put(*f, u"WL027"_s, u"202401"_s);
    EXPECT_EQ(get(*f, u"WL001"_s), u"202402"_s);

    f->btnImportClick();
    QList<RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1) << shown().join(u'|').toStdString();
    EXPECT_EQ(requests[0].method, QByteArray("POST"));
    // The term comes from WL001, which the last write to WL027 left at 202402. The parameters
    // travel in the address, so the body is expected to be empty.
    EXPECT_EQ(requests[0].target,
        QByteArray("/PB2CAPIVAN/invapp/InvApp?version=0.2&action=QryWinningList&invTerm=11302&appID="
                   "RKTM4386617329058"));
    EXPECT_TRUE(requests[0].body.isEmpty());
    const QStringList fields { u"WL002"_s, u"WL003"_s, u"WL004"_s, u"WL006"_s, u"WL007"_s, u"WL008"_s,
        u"WL009"_s, u"WL016"_s, u"WL019"_s, u"WL020"_s, u"WL021"_s, u"WL022"_s, u"WL023"_s, u"WL024"_s,
        u"WL025"_s, u"WL026"_s };
    // Matched to fields by position: an entry added to one list needs its partner in the other.
    const QStringList filled { u"12345678"_s, u"23456789"_s, QString(), u"34567890"_s, u"45678901"_s,
        u"56789012"_s, QString(), u"123"_s, u"10000000"_s, u"2000000"_s, u"200000"_s, u"40000"_s, u"10000"_s,
        u"4000"_s, u"1000"_s, u"200"_s };
    QStringList values;
    for (const QString &field : fields)
        values << get(*f, field);
    EXPECT_EQ(values, filled);
    // The space after the colon is not in kFullReply, so the memo shows the reply laid out afresh
    // rather than its raw bytes.
    EXPECT_TRUE(f->Memo1->toPlainText().contains(u"\"invoYm\": \"11302\""_s))
        << f->Memo1->toPlainText().toStdString();
    EXPECT_FALSE(f->Memo1->toPlainText().contains(u"RKTM4386617329058"_s));

    // An error reply is shown and writes nothing.
    put(*f, u"WL002"_s, u"99999999"_s);
    // No reply contains 99999999, so its survival shows that the numbers were left alone; WL019
    // still holds the amount from the first import.
    f->btnImportClick();
    EXPECT_TRUE(f->Memo1->toPlainText().contains(u"查詢期別有誤"_s));
    EXPECT_EQ(get(*f, u"WL002"_s), u"99999999"_s);
    EXPECT_EQ(get(*f, u"WL019"_s), u"10000000"_s);
    // A page that is not JSON is only shown.
    f->btnImportClick();
    EXPECT_EQ(f->Memo1->toPlainText(), u"<html><body>維護中</body></html>"_s);
    EXPECT_EQ(get(*f, u"WL002"_s), u"99999999"_s);
    // The application ID is a setting of the site.
    dm->DoSetCMSKB(u"_EINV_APPID"_s, u"ABCD1234567890123"_s, u"C"_s, QString());
    // The same open form sends the new ID, so the setting is read at import and not kept from the
    // form's creation.
    f->btnImportClick();
    requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_TRUE(requests[3].target.endsWith("&appID=ABCD1234567890123"));
    // A period that is no year-month asks nothing.
    put(*f, u"WL001"_s, QString());
    // Empties the collected messages, so the last check sees just what the next import raises.
    shown();
    f->btnImportClick();
    EXPECT_EQ(server.requests().size(), 4);
    EXPECT_EQ(shown(), QStringList { u"'' is not a valid integer value"_s });
}

TEST_F(Lottery, ThePrizeCheckListsEveryClassByItsRule)
{
    // A first-prize invoice, a special-prize one bought by a company, an additional
    // sixth prize, a second-prize input invoice, and a first-prize number outside the period.
    voucher(u"C01"_s, u"202401"_s, u"35"_s, u"0000001"_s, u"20240105"_s, u"AB34567890"_s, 1000, u"1"_s, 50,
        u"1"_s, QString(), u"04595257"_s);
    voucher(u"C01"_s, u"202402"_s, u"31"_s, u"0000002"_s, u"20240205"_s, u"AB23456789"_s, 1000, u"1"_s, 50,
        u"1"_s, u"12345678"_s, u"04595257"_s);
    voucher(u"C01"_s, u"202402"_s, u"35"_s, u"0000003"_s, u"20240206"_s, u"AB00000123"_s, 1000, u"1"_s, 50,
        u"1"_s, QString(), u"04595257"_s);
    // 95678901 differs from the first-prize number 45678901 in its first digit only, so it wins
    // from the last seven digits down.
    voucher(u"C01"_s, u"202401"_s, u"21"_s, u"0000004"_s, u"20240107"_s, u"XY95678901"_s, 1000, u"1"_s, 50,
        u"1"_s, QString(), u"22099131"_s);
    voucher(u"C01"_s, u"202403"_s, u"35"_s, u"0000005"_s, u"20240305"_s, u"AB34567890"_s);
    auto f = form<TfrmTAXPI84>();
    // The start month 202401 sets WL001 to 202402, so vouchers of both months take part and the
    // one of 202403 does not.
    put(*f, u"WL027"_s, u"202401"_s);
    f->RESTRequestAfterExecute(
        { true, false, QString(), 200, "HTTP/1.1 200 OK", "application/json", kFullReply });
    f->btnExecuteTAXClick();
    const QString v1 = u" <--發票號碼.來源單號:S01-0000001賣方統編:04595257 一號公司 買方統編: "_s;
    const QString v4 = u" <--發票號碼.來源單號:S01-0000004賣方統編:22099131 二號公司 買方統編: "_s;
    const QString v3 = u" <--發票號碼.來源單號:S01-0000003賣方統編:04595257 一號公司 買方統編: "_s;
    // A winner is repeated under the lower classes because they compare ever shorter tails:
    // 34567890 matches again as 4567890, 567890, 67890, 7890 and 890. A class without winners
    // keeps its heading, as the top two do.
    const QStringList expected {
        u"千萬特獎號碼:12345678 8位數號碼與上列號碼相同者獎金 10000000 元"_s,
        u"特獎號碼:23456789 8位數號碼與上列號碼相同者獎金 2000000 元"_s,
        u"頭獎號碼:34567890,45678901,56789012 8位數號碼與上列號碼相同者獎金 200000 元"_s,
        u"    AB34567890"_s + v1,
        u"二獎號碼:4567890,5678901,6789012 末7位數號碼與上列號碼相同者獎金 40000 元"_s,
        u"    AB34567890"_s + v1,
        u"    XY95678901"_s + v4,
        u"三獎號碼:567890,678901,789012 末6位數號碼與上列號碼相同者獎金 10000 元"_s,
        u"    AB34567890"_s + v1,
        u"    XY95678901"_s + v4,
        u"四獎號碼:67890,78901,89012 末5位數號碼與上列號碼相同者獎金 4000 元"_s,
        u"    AB34567890"_s + v1,
        u"    XY95678901"_s + v4,
        u"五獎號碼:7890,8901,9012 末4位數號碼與上列號碼相同者獎金 1000 元"_s,
        u"    AB34567890"_s + v1,
        u"    XY95678901"_s + v4,
        u"六獎號碼:890,901,012 末3位數號碼與上列號碼相同者獎金 200 元"_s,
        u"    AB34567890"_s + v1,
        u"    XY95678901"_s + v4,
        u"增開六獎號碼:123 末3位數號碼與上列號碼相同者獎金 200 元"_s,
        u"    AB00000123"_s + v3,
    };
    EXPECT_EQ(f->meResult->toPlainText().split(u'\n'), expected);
    // Output vouchers only, business buyers too: the special prize, not the input invoice.
    f->MC004->setCurrentIndex(2);
    f->chkB2B->setChecked(true);
    f->btnExecuteTAXClick();
    const QStringList lines = f->meResult->toPlainText().split(u'\n');
    EXPECT_EQ(lines[2],
        u"    AB23456789 <--發票號碼.來源單號:S01-0000002賣方統編:04595257 一號公司 買方統編:12345678 "_s);
    EXPECT_FALSE(f->meResult->toPlainText().contains(u"XY95678901"_s));
    EXPECT_EQ(f->msPrize->Values(), QStringList { u"123"_s });
}
