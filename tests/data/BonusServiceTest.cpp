// BonusService on its own: the ledger rows of a bill signed by the kind the
// data module gives, the member read locally or through the on-line hook, and
// a ledger that cannot be brought up to date.
#include "data/ServiceFixture.h"

#include "core/Global.h"
#include "data/BonusService.h"

using qntest::ServiceFixture;

namespace {

// Runs the service on a real company database while its hooks log their calls in one list, so
// tests can check which hooks ran and in what order. PosSet is global, so it is reset both before
// and after each test.
class BonusServiceTest : public ServiceFixture {
protected:
    QStringList companyTables() const override { return { u"POSLD"_s, u"POSMF"_s, u"POSMS"_s }; }

    void SetUp() override
    {
        ServiceFixture::SetUp();
        PosSet = TPos();
        service = std::make_unique<BonusService>(*context,
            BonusService::Hooks { [this](TDataSet *bill) {
                                     // Logging the bill number shows that the service passed on
                                     // the bill it was given; kind is read at call time, so each
                                     // case can set its own.
                                     calls.append(u"kind "_s + bill->fieldByName(u"POSNO"_s).asString());
                                     return kind;
                                 },
                // The head office's copy of the member stands in for the application server's.
                [this](const QString &, const QVariant &terms) -> TDataSet * {
                    calls.append(u"online "_s + terms.toList().value(0).toString());
                    // A null result plays the part of a member that could not be read on-line.
                    if (!onlineReadable)
                        return nullptr;
                    // The fixture owns the query and the service gets a plain pointer, which stays
                    // valid until the next on-line call replaces it. The HQ row is returned
                    // whatever number was asked for, so its values cannot be mistaken for those of
                    // the local M1.
                    online = std::make_unique<plat::db::Query>(company.get());
                    online->setSQL(u"SELECT * FROM POSMF WHERE VIPNO='HQ'"_s);
                    online->open();
                    return online.get();
                },
                [this](const QString &text) { calls.append(u"show "_s + text); },
                [this](const QString &file, const QString &text) {
                    calls.append(u"alert "_s + file + u' ' + text);
                } });
    }
    void TearDown() override { PosSet = TPos(); }

    QString kind;
    bool onlineReadable = true;
    std::unique_ptr<plat::db::Query> online;
    QStringList calls;
    std::unique_ptr<BonusService> service;
};

} // namespace

TEST_F(BonusServiceTest, LedgerRowsSignedByTheKindOfTheBill)
{
    exec(u"INSERT INTO POSMF (VIPNO,MF003,MF013) VALUES ('M1',0,'N')"_s);
    exec(u"INSERT INTO POSMS (MS001,MS002,MS003,MS004,MS005,MS007,MS008,MS010,MS038) VALUES "
         u"('R1','點','A','20240101','20241231','Y',30,100,'N')"_s);
    // The kind decides the sign stored in LD005: 1 for a bill without a kind, -1 and 0 for the two
    // return kinds.
    const struct {
        QString kind;
        QString sign;
    } cases[] = { { QString(), u"1"_s }, { u"沖帳退貨"_s, u"-1"_s }, { u"退貨重開"_s, u"0"_s } };
    int bill = 0;
    for (const auto &c : cases) {
        kind = c.kind;
        calls.clear();
        const QString posNo = u"B"_s + QString::number(++bill);
        // A one-row select without a table supplies the bill's fields. Bill numbers B1 to B3
        // differ so that each case can find its own ledger row.
        plat::db::Query master(company.get());
        master.setSQL(u"SELECT 'S01' AS STORENO,'"_s + posNo
            + u"' AS POSNO,'M1' AS CNO,'20240315' AS DATE1,'' AS DATE1_O,250 AS TOTAL,0 AS PRICE_O,"
              u"0 AS BONUSDIS,0 AS TA054"_s);
        master.open();
        plat::db::Query rules(company.get());
        rules.setSQL(u"SELECT * FROM POSMS"_s);
        rules.open();
        QString msg;
        // A total of 250 with MS010 at 100 gives 2 points. The result is the same for all three
        // kinds, because the sign is kept apart from the points.
        EXPECT_EQ(service->GetBonusAll(true, false, &master, &rules, u"A"_s, u"20240315"_s, msg), 2)
            << c.kind.toStdString();
        EXPECT_EQ(msg, QString());
        EXPECT_EQ(calls, QStringList { u"kind "_s + posNo });
        EXPECT_EQ(column(u"SELECT LD005 FROM POSLD WHERE LD002=?"_s, { posNo }), QStringList { c.sign })
            << c.kind.toStdString();
    }
    // Each bill's row carries the balance on from the one before it.
    EXPECT_EQ(column(u"SELECT LD012 FROM POSLD ORDER BY LD002"_s), (QStringList { u"2"_s, u"4"_s, u"6"_s }));
    // The member started with MF013 at N; earning points turns it to Y.
    EXPECT_EQ(column(u"SELECT MF013 FROM POSMF"_s), QStringList { u"Y"_s });
}

TEST_F(BonusServiceTest, MemberReadLocallyOrOnLine)
{
    exec(u"INSERT INTO POSMF (VIPNO,MF002,MF003,MF004) VALUES ('M1','本地',10,'B'),('HQ','總部',70,'C')"_s);
    const struct {
        bool onLine, readable;
        int balance;
        QString level, name;
        // An empty list means the hook must not be called when PosSet is off-line. When the
        // on-line read fails, the local M1 row is not used instead: the result is balance 0, level
        // A and no name.
        QStringList calls;
    } cases[] = {
        { false, true, 10, u"B"_s, u"本地"_s, {} },
        { true, true, 70, u"C"_s, u"總部"_s, { u"online M1"_s } },
        { true, false, 0, u"A"_s, QString(), { u"online M1"_s } },
    };
    for (const auto &c : cases) {
        PosSet.isOnLine = c.onLine;
        onlineReadable = c.readable;
        calls.clear();
        QString level, mf014, mf023, created, name;
        EXPECT_EQ(service->GetBonusLevel(u"M1"_s, level, mf014, mf023, created, name), c.balance)
            << c.onLine << c.readable;
        // Joining level and name with a bar compares both at once and keeps their boundary
        // visible.
        EXPECT_EQ(level + u'|' + name, c.level + u'|' + c.name) << c.onLine << c.readable;
        EXPECT_EQ(calls, c.calls) << c.onLine << c.readable;
    }
}

TEST_F(BonusServiceTest, PointsComeIntoForceOrTheFailureIsKept)
{
    // Both rows carry points in LD006 and start with LD015 at 0; they differ in the date in LD004,
    // on either side of the 20240310 passed below.
    exec(u"INSERT INTO POSLD (LD001,LD002,LD003,LD004,LD006,LD009,LD010,LD014,LD015,LD016) VALUES "
         u"('S01','B1','0001','20240301',5,'20240401','N','M1',0,0),"
         u"('S01','B2','0001','20240320',7,'20240401','N','M1',0,0)"_s);
    service->doSetPOSLD015(u"20240310"_s);
    // B1, dated 20240301, gets its 5 points copied to LD015, while B2, dated 20240320, stays at 0.
    // A successful run calls no hook.
    EXPECT_EQ(column(u"SELECT LD015 FROM POSLD ORDER BY LD002"_s), (QStringList { u"5"_s, u"0"_s }));
    EXPECT_TRUE(calls.isEmpty()) << calls.join(u" / "_s).toStdString();

    // Without its table the update must fail, yet no exception may reach the caller: the error
    // text goes to the alert hook first and a message to the show hook second.
    exec(u"DROP TABLE POSLD"_s);
    service->doSetPOSLD015(u"20240310"_s);
    // Fatal, because the checks below index both entries.
    ASSERT_EQ(calls.size(), 2) << calls.join(u" / "_s).toStdString();
    EXPECT_TRUE(calls[0].startsWith(u"alert doSetPOSLD015 "_s) && calls[0].contains(u"POSLD"_s))
        << calls[0].toStdString();
    EXPECT_EQ(calls[1], u"show XXX 請轉檔POSLD.缺LD015"_s);
}
