// BalancesService on its own: what it leaves to the data module (the stored
// ledger query), and opening balances summed over the subjects of a bank.
#include "data/ServiceFixture.h"

#include "data/BalancesService.h"

using qntest::ServiceFixture;

namespace {

// Gives the service a real company database and replaces its two hooks with recorders, so a test
// sees both the changed rows and what was asked of the data module.
class BalancesServiceTest : public ServiceFixture {
protected:
    QStringList companyTables() const override { return { u"ACTML"_s, u"NOTXA"_s }; }

    void SetUp() override
    {
        ServiceFixture::SetUp();
        service = std::make_unique<BalancesService>(*context,
            BalancesService::Hooks { [this](const QString &kind, const QString &id) {
                                        // The hook reads storedSelect when it is called, so a test
                                        // can change the statement between calls without building
                                        // a new service.
                                        hookCalls.append(u"stored "_s + kind + u' ' + id);
                                        return storedSelect;
                                    },
                [this](const QString &file, const QString &text) { hookCalls.append(file + u' ' + text); } });
    }

    QString storedSelect;
    QStringList hookCalls;
    std::unique_ptr<BalancesService> service;
};

} // namespace

TEST_F(BalancesServiceTest, LedgerRowsClearedByTheStoredStatement)
{
    // An empty or blank statement deletes nothing, though the hook is still asked. In the last
    // case the period ends fill :A and :B, so 20240105 and 20240210 match and 20240301 stays. The
    // three selected columns identify each row and form its log line, such as T-1-1.
    const struct {
        const char *what;
        QString select;
        QStringList lines, left;
    } cases[] = {
        { "no stored statement", QString(), {}, { u"1"_s, u"2"_s, u"3"_s } },
        { "a blank one", u"  "_s, {}, { u"1"_s, u"2"_s, u"3"_s } },
        { "the rows of the period", u"SELECT ML003,ML004,ML005 FROM ACTML WHERE ML002>=:A AND ML002<=:B"_s,
            { u"DELETE 分類帳檔:T-1-1"_s, u"DELETE 分類帳檔:T-2-1"_s }, { u"3"_s } },
    };
    for (const auto &c : cases) {
        // Each case starts from the same three rows, since the last one deletes.
        exec(u"DELETE FROM ACTML"_s);
        exec(u"INSERT INTO ACTML (ML001,ML002,ML003,ML004,ML005) VALUES ('A1','20240105','T','1','1'),"
             u"('A1','20240210','T','2','1'),('A1','20240301','T','3','1')"_s);
        storedSelect = c.select;
        hookCalls.clear();
        QStringList lines;
        service->DoClearACTML(u"20240101"_s, u"20240229"_s, lines);
        EXPECT_EQ(hookCalls, QStringList { u"stored ACTML V80"_s }) << c.what;
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(column(u"SELECT ML004 FROM ACTML ORDER BY ML004"_s), c.left) << c.what;
    }
}

TEST_F(BalancesServiceTest, OpeningBalanceOfEverySubjectOfABank)
{
    exec(u"INSERT INTO NOTXA (XA001,XA002,XA004,XA006,XA007) VALUES ('B1','2024',100.5,'1101','NTD'),"
         u"('B1','2024',20,'1102','NTD'),('B1','2024',7,'1103','USD'),('B2','2024',9,'1101','NTD')"_s);
    QStringList lines;
    // The year of the date picks the rows: 100.5 + 20 = 120.5, without the USD row or bank B2. The
    // sum is exact in binary, so plain equality holds.
    EXPECT_EQ(service->GetCashBeginTotal(u"B1"_s, u"20240101"_s, u"NTD"_s, lines), 120.5);
    EXPECT_EQ(lines,
        QStringList({ u"期初 銀行代號:B1 分科目代號:1101 抓XA004,100.5"_s,
            u"期初 銀行代號:B1 分科目代號:1102 抓XA004,20"_s }));
}
