// CashierService on its own: the store's invoice numbers and the terminal
// settings on the company database of the context, with the site parameters,
// messages and alert lines it leaves to the data module.
#include "data/ServiceFixture.h"

#include "core/Global.h"
#include "data/CashierService.h"
#include "platform/Errors.h"
#include "platform/Ini.h"

using qntest::ServiceFixture;

namespace {

class CashierServiceTest : public ServiceFixture {
protected:
    QStringList companyTables() const override { return { u"POSMA"_s, u"POSMC"_s, u"POSTA"_s, u"POSMD"_s }; }

    void SetUp() override
    {
        ServiceFixture::SetUp();
        // The settings file lives in the fixture's own folder, so the terminal number written by a
        // test stays out of a real installation.
        glb.glb.IniFile = root.path() + u"/VAZEDADAZOV2.INI"_s;
        PosSet = TPos();
        service = std::make_unique<CashierService>(*context,
            CashierService::Hooks {
                [this](const QString &id, const QString &value, const QString &, const QString &) {
                    // Logged before the possible throw, so a parameter that fails to read still
                    // shows in the order of calls.
                    calls.append(u"get "_s + id);
                    // failingParam is empty unless a test sets it, and then matches none of the
                    // ids asked for here.
                    if (id == failingParam)
                        throw plat::Error(u"CMSKB busy"_s);
                    // Falls back to the value passed in by the service, as a missing site
                    // parameter would.
                    return params.value(id, value);
                },
                [this](const QString &id, const QString &value, const QString &, const QString &) {
                    calls.append(u"set "_s + id + u' ' + value);
                },
                [this](const QString &text) { calls.append(u"show "_s + text); },
                [this](const QString &file, const QString &text) {
                    calls.append(u"alert "_s + file + u' ' + text);
                } });
        exec(u"INSERT INTO POSMA (POSID,KIND) VALUES ('01','K1')"_s);
        exec(u"INSERT INTO POSMC (MC001,MC002,MC005,MC006,MC029,CLERKCHANGE) VALUES "
             u"('S01','一店','A1','CU1','12345678','Y')"_s);
    }
    // PosSet is a global: without the reset the store loaded by one test would be seen by the
    // next.
    void TearDown() override { PosSet = TPos(); }

    QMap<QString, QString> params;
    QString failingParam;
    QStringList calls;
    std::unique_ptr<CashierService> service;
};

} // namespace

TEST_F(CashierServiceTest, InvoiceNumbersAndTheirFailures)
{
    // The range runs from 00000000 to 00000099 with the prefix AC. The empty MD009, the last
    // number given out, means that none has been used yet.
    exec(u"INSERT INTO POSMD (MD001,MD002,MD003,MD004,MD005,MD006,MD007,MD008,MD009,MD010,MD011,MD012) "
         u"VALUES ('S01','07','202401','0001','202402','AC','00000000','00000099','',20,1,'12345678')"_s);
    // The cases build on each other and must keep their order: the first leaves 00000000 in MD009,
    // the second adds a bill numbered 50 and so gets 51, the third drops the bills table. The last
    // still reports a used up range with no alert, so that check does not depend on reading POSTA.
    const struct {
        const char *what;
        QString before, number;
        QStringList calls;
    } cases[] = {
        { "the first of the range", QString(), u"AC00000000"_s, {} },
        { "after a bill written ahead",
            u"INSERT INTO POSTA (STORENO,POSNO,DATE1,TAXNO,CANCEL) VALUES ('S01','B1','20240110','AC00000050','N')"_s,
            u"AC00000051"_s, {} },
        { "the bills unreadable", u"DROP TABLE POSTA"_s, QString(),
            { u"alert GetPOSMD"_s, u"show XXX 取門市發票已用編號錯誤(Table:POSMD)."_s } },
        { "the range used up", u"UPDATE POSMD SET MD009='00000099'"_s, QString(),
            { u"show 電子發票號碼配號已用完.先不開發票!"_s } },
    };
    for (const auto &c : cases) {
        if (!c.before.isEmpty())
            exec(c.before);
        calls.clear();
        QString md012;
        EXPECT_EQ(service->GetPOSMD(u"S01"_s, u"07"_s, u"202401"_s, md012), c.number) << c.what;
        // The alert line carries what failed after the operation's name.
        QStringList shown = calls;
        // Shortened just when the text mentions POSTA, the table that was dropped. An alert about
        // some other failure keeps its full text and fails the comparison.
        for (QString &line : shown)
            if (line.startsWith(u"alert GetPOSMD "_s) && line.contains(u"POSTA"_s))
                line = u"alert GetPOSMD"_s;
        EXPECT_EQ(shown, c.calls) << c.what << ": " << calls.join(u" / "_s).toStdString();
        if (!c.number.isEmpty()) {
            // MD009 stores the digits without the two-letter prefix: AC00000051 is kept as
            // 00000051. A refused number returns nothing, so there is none to compare.
            EXPECT_EQ(column(u"SELECT MD009 FROM POSMD"_s), QStringList { c.number.mid(2) }) << c.what;
        }
    }
}

TEST_F(CashierServiceTest, TerminalSettingsWithTheirSiteParameters)
{
    // The terminal number comes from the settings file, the store and the back office flag from
    // site parameters. Kind, store name and area then follow from the POSMA and POSMC rows of
    // SetUp.
    plat::ini::writeString(Glb->IniFile, u"POS"_s, u"POSID"_s, u"01"_s);
    params = { { u"_STORENO"_s, u"S01"_s }, { u"_isBackOffice"_s, u"Y"_s } };
    auto loaded = [] {
        return QStringList { PosSet.PosID, PosSet.StoreNO, PosSet.PosKind, PosSet.StoreName, PosSet.AreaNO,
            PosSet.isBackOffice ? u"back"_s : u"front"_s }
            .join(u'|');
    };
    // False comes back even though everything loads, and again in the failing run below, so the
    // result does not tell the two apart; PosSet and the calls do.
    EXPECT_FALSE(service->PosSetLoad());
    EXPECT_EQ(loaded(), u"01|S01|K1|一店|A1|back"_s);
    EXPECT_EQ(calls, (QStringList { u"get _STORENO"_s, u"get _isBackOffice"_s }));

    // A parameter that cannot be read: the failure is kept, the terminal and the store are read all the same.
    PosSet = TPos();
    calls.clear();
    // The flag is read after the store number, so S01 is already known when the failure comes.
    // isBackOffice keeps the default of the fresh TPos, which is front.
    failingParam = u"_isBackOffice"_s;
    EXPECT_FALSE(service->PosSetLoad());
    EXPECT_EQ(loaded(), u"01|S01|K1|一店|A1|front"_s);
    EXPECT_EQ(
        calls, (QStringList { u"get _STORENO"_s, u"get _isBackOffice"_s, u"alert PosSetLoad CMSKB busy"_s }));

    calls.clear();
    // The failed load left the flag off, so setting it here is what makes the save write Y.
    // StoreNO is still the S01 loaded above.
    PosSet.isBackOffice = true;
    EXPECT_FALSE(service->PosSetSave());
    EXPECT_EQ(calls, (QStringList { u"set _STORENO S01"_s, u"set _isBackOffice Y"_s }));
    EXPECT_EQ(plat::ini::readString(Glb->IniFile, u"POS"_s, u"POSID"_s, QString()), u"01"_s);
}

TEST_F(CashierServiceTest, BillKindsOfDatasetsWithAndWithoutTheirColumns)
{
    // RET_NEW is looked at first: Y settles the kind even without the other columns. Otherwise it
    // must be exactly N, with RET_GOOD at Y, before POSNO_O decides between the two return kinds.
    // An empty RET_NEW gives no kind, and neither does a missing column that is needed.
    const struct {
        QString select, kind;
    } cases[] = {
        { u"SELECT 'Y' AS RET_NEW"_s, u"退貨重開"_s },
        { u"SELECT 'N' AS RET_NEW,'Y' AS RET_GOOD,'' AS POSNO_O"_s, u"被退貨過"_s },
        { u"SELECT 'N' AS RET_NEW,'Y' AS RET_GOOD,'B0' AS POSNO_O"_s, u"沖帳退貨"_s },
        { u"SELECT '' AS RET_NEW,'Y' AS RET_GOOD,'B0' AS POSNO_O"_s, QString() },
        { u"SELECT 'N' AS RET_NEW,'N' AS RET_GOOD"_s, QString() },
        { u"SELECT 'Y' AS RET_GOOD,'B0' AS POSNO_O"_s, QString() }, // no RET_NEW
        { u"SELECT 'N' AS RET_NEW"_s, QString() }, // no RET_GOOD
        { u"SELECT 'N' AS RET_NEW,'Y' AS RET_GOOD"_s, QString() }, // no POSNO_O
    };
    for (const auto &c : cases) {
        // The rows are made of constants, so each dataset has exactly the columns named in its
        // select and needs no table.
        plat::db::Query bill(company.get());
        bill.setSQL(c.select);
        bill.open();
        EXPECT_EQ(CashierService::PosBillKind(&bill), c.kind) << c.select.toStdString();
    }
}
