// StockService on its own: statements addressed to "$$" reach the company
// database of the context as it stands at each call, and the user of the
// context picks the customer.
#include "data/ServiceFixture.h"

#include "core/Global.h"
#include "data/StockService.h"

using qntest::ServiceFixture;

namespace {

// Checks that StockService follows the context as it changes: dbName decides which database gets a
// new price, and userID which customer is found. SetUp puts the same item I1 at TWD 5 into DEMO
// and OTHER, so a changed price shows where a statement went. The tests change these fixture
// members between calls on one service object and then read both databases or Glb->GlobalValue.
class StockServiceTest : public ServiceFixture {
protected:
    QStringList systemTables() const override { return { u"SYSUser"_s }; }
    QStringList companyTables() const override { return { u"INVMB"_s, u"PURMA"_s, u"PURMB"_s, u"COPMA"_s }; }

    void SetUp() override
    {
        glb.glb.SYSDBName = u"SYS"_s;
        ServiceFixture::SetUp();
        service = std::make_unique<StockService>(*context);
        // A second company database beside DEMO, with its own items.
        ASSERT_TRUE(plat::db::createSqliteDatabase(root.path() + u"/db"_s, u"OTHER"_s));
        other = std::make_unique<plat::db::Connection>(
            u"Provider=SQLite;Data Source="_s + root.path() + u"/db;Initial Catalog=OTHER"_s);
        qntest::runScript(*other, qntest::companyScript(u"INVMB"_s));
        for (plat::db::Connection *database : { company.get(), other.get() })
            database->execute(
                u"INSERT INTO INVMB (MB001,MB025,MB032,MB048,MB049) VALUES ('I1','P','S1','TWD',5)"_s);
        // Stored in DEMO only. The price USD 7.5 that later appears in OTHER is therefore read
        // through the company connection, even when the update goes elsewhere.
        exec(
            u"INSERT INTO PURMB (MB001,MB002,MB003,MB004,MB011,MB014) VALUES ('I1','S1','USD','PCS',7.5,'20240101')"_s);
    }

    // Gives "currency|price"; value(0) yields an empty row when INVMB has none, so the text is
    // then "|0" and the comparison fails without a crash.
    QString price(plat::db::Connection &database)
    {
        const auto row = database.select(u"SELECT MB048,MB049 FROM INVMB"_s).rows.value(0);
        return row.value(0).toString() + u'|' + QString::number(row.value(1).toDouble());
    }

    std::unique_ptr<plat::db::Connection> other;
    std::unique_ptr<StockService> service;
};

} // namespace

TEST_F(StockServiceTest, PricesGoToTheCompanyDatabaseOfTheContext)
{
    const struct {
        QString database, demo, other;
    } cases[] = {
        { u"OTHER"_s, u"TWD|5"_s, u"USD|7.5"_s },
        { u"DEMO"_s, u"USD|7.5"_s, u"USD|7.5"_s },
    };
    // The cases build on each other. The first changes OTHER and must leave DEMO at TWD|5; the
    // second changes DEMO while OTHER keeps its new price.
    for (const auto &c : cases) {
        dbName = c.database;
        EXPECT_EQ(service->updatePURMB_INVMB048049(QString()), 1) << c.database.toStdString();
        EXPECT_EQ(price(*company), c.demo) << c.database.toStdString();
        EXPECT_EQ(price(*other), c.other) << c.database.toStdString();
    }
    // Up to date: nothing counted.
    EXPECT_EQ(service->updatePURMB_INVMB048049(u"I1"_s), 0);

    dbName = u"OTHER"_s;
    // Sets the given currency and price directly, without PURMB, and again only in the database
    // dbName names.
    EXPECT_TRUE(service->updateINVMB048049(u"I1"_s, u"JPY"_s, 3));
    EXPECT_EQ(price(*other), u"JPY|3"_s);
    EXPECT_EQ(price(*company), u"USD|7.5"_s);
}

TEST_F(StockServiceTest, TheCustomerOfTheContextsUser)
{
    // The user's row is in the system database and the customer's name in the company database, so
    // the lookup needs both connections.
    system->execute(u"INSERT INTO SYSUser (UserID,CUSTOMER) VALUES ('U1','K1'),('U2','K2')"_s);
    exec(u"INSERT INTO COPMA (MA001,MA002) VALUES ('K1','客戶一'),('K2','客戶二')"_s);
    const struct {
        QString user, id, name;
        bool found;
    } cases[] = {
        { u"U1"_s, u"K1"_s, u"客戶一"_s, true },
        { u"U2"_s, u"K2"_s, u"客戶二"_s, true },
        { u"U3"_s, QString(), QString(), false },
    };
    // U3 comes last on purpose: it has no row, and the K2 values left by U2 must be cleared, not
    // kept.
    for (const auto &c : cases) {
        userID = c.user;
        // Starts with a value to show that the call resets the output, whether or not a customer
        // is found.
        QVariant output = u"old"_s;
        EXPECT_EQ(service->DoService(u"Get_CustomID"_s, QVariant(), output), c.found) << c.user.toStdString();
        EXPECT_EQ(Glb->GlobalValue[0], c.id) << c.user.toStdString();
        EXPECT_EQ(Glb->GlobalValue[1], c.name) << c.user.toStdString();
        EXPECT_FALSE(output.isValid());
    }
    // Another service answers true and leaves the values alone.
    QVariant output;
    EXPECT_TRUE(service->DoService(u"OTHER"_s, QVariant(), output));
    EXPECT_EQ(Glb->GlobalValue[0], QString());
}
