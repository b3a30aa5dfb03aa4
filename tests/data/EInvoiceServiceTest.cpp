// EInvoiceService on its own: the rows it writes, and what it leaves to the
// data module (table checks, audit columns, messages, error lines, the track
// check and the application server).
#include "data/ServiceFixture.h"

#include "data/EInvoiceService.h"
#include "platform/Clock.h"
#include "platform/Errors.h"

using qntest::ServiceFixture;

namespace {

// Runs EInvoiceService with hooks that note each of their calls as one line in hookCalls, so a
// test compares the kind, the text and the order of the calls at once. Two members steer what the
// hooks answer: storesKept for the table check, serverReply for the application server. The rows
// the service writes itself are read back through rows().
class EInvoiceServiceTest : public ServiceFixture {
protected:
    QStringList companyTables() const override
    {
        // INVMC is not listed: the UPDATE INVMC statements only reach the server hook as text and
        // are not run here.
        return { u"TAXWF"_s, u"TAXMB"_s, u"POSMD"_s, u"TAXMA"_s, u"TAXWC"_s, u"POSTA"_s, u"POSTB"_s };
    }

    // The base set-up has to come first, because building the service dereferences context.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // The hooks capture this and read the members at the time of the call, so a test can
        // change storesKept or serverReply between two calls without building a new service.
        service = std::make_unique<EInvoiceService>(*context,
            EInvoiceService::Hooks { [this](const QString &table) {
                                        hookCalls.append(u"exists "_s + table);
                                        return storesKept;
                                    },
                [this](TDataSet *) { hookCalls.append(u"audit"_s); },
                [this](const QString &text) { hookCalls.append(u"show "_s + text); },
                [this](QStringList *list, const QString &msg, const QString &prid, bool isSchedule) {
                    // The flag is written as a number, so a call outside a schedule ends in 0.
                    hookCalls.append(u"error "_s + prid + u' ' + QString::number(isSchedule));
                    // The XXX in front of an error line comes from this hook, not from the
                    // service.
                    list->append(u"XXX "_s + msg);
                },
                [this](const QString &ym, const QString &track) {
                    hookCalls.append(u"track "_s + ym + u' ' + track);
                    // Track AB is the one this hook accepts; another, such as CD, gets false.
                    return track == u"AB";
                },
                [this](const QString &service, const QVariant &input, const QString &, const QString &) {
                    QStringList statements;
                    // The statements are a list inside the first element of the input. value(0) of
                    // an empty list gives an invalid QVariant, which turns into no statements
                    // rather than a crash.
                    for (const QVariant &sql : input.toList().value(0).toList())
                        statements.append(sql.toString());
                    // Noted before the reply is chosen, so a call that raises is in hookCalls too.
                    hookCalls.append(service + u": "_s + statements.join(u" ; "_s));
                    // An empty serverReply stands for an unreachable server.
                    if (serverReply.isEmpty())
                        throw plat::Error(u"no server"_s);
                    return QVariant(serverReply);
                } });
    }

    // Rows of a company statement, each as its values joined by "|".
    QStringList rows(const QString &sql)
    {
        QStringList result;
        for (const auto &row : company->select(sql).rows) {
            QStringList values;
            // A database null is written as "null", so that it differs from an empty string in the
            // comparison.
            for (const QVariant &v : row)
                values.append(plat::db::isNull(v) ? u"null"_s : v.toString());
            result.append(values.join(u'|'));
        }
        return result;
    }

    // Members are initialised before SetUp runs, so the time is already fixed when the service is
    // built.
    plat::ScopedFixedClock clock { QDateTime(QDate(2025, 2, 20), QTime(10, 30, 5)) };
    bool storesKept = true;
    QString serverReply = u"Y"_s;
    QStringList hookCalls;
    // Declared last and therefore destroyed first, while the members its hooks refer to still
    // exist.
    std::unique_ptr<EInvoiceService> service;
};

} // namespace

TEST_F(EInvoiceServiceTest, AllocationRangesWithTheirAuditColumnsAndTheStoreTableCheck)
{
    // The filing company is found by its number in MA003; its MA001, C1, is what ends up in MB001.
    exec(u"INSERT INTO TAXMA (MA001,MA003) VALUES ('C1','12345675')"_s);
    // One range with the same number in WF001 and WF002, and one for store S01 under another
    // number. The first becomes the TAXMB row, with the track put before the numbers: AB and
    // 00000499 give AB00000499. The second becomes the POSMD row. Period 202502 is written as
    // 202501 to 202502 in TAXMB, and as 202501 in POSMD.
    exec(
        u"INSERT INTO TAXWF (WF001,WF002,WF003,WF004,WF005,WF006,WF007,WF008,WF013,WF014,WF016,WF017) VALUES "
        u"('12345675','12345675','7','202502','AB','0001','00000000','00000499','Y','N',1,''),"
        u"('12345675','24549210','7','202502','AB','0002','00000500','00000549','N','N',2,'S01')"_s);
    // Each written row asks for its audit columns once. When POSMD is reported missing, the second
    // audit call and the store row drop out, but the TAXMB row is still written.
    const struct {
        bool storesKept;
        QStringList calls, stores;
    } cases[] = {
        { true, { u"audit"_s, u"exists POSMD"_s, u"audit"_s },
            { u"S01|07|202501|0002|00000500|00000549"_s } },
        { false, { u"audit"_s, u"exists POSMD"_s }, {} },
    };
    for (const auto &c : cases) {
        // Both tables are emptied so that each case sees just the rows of its own call.
        exec(u"DELETE FROM TAXMB"_s);
        exec(u"DELETE FROM POSMD"_s);
        hookCalls.clear();
        storesKept = c.storesKept;
        service->DefaultTAXMB_POSMD(u"12345675"_s, u"7"_s, u"202502"_s, u"AB"_s);
        EXPECT_EQ(hookCalls, c.calls) << c.storesKept;
        EXPECT_EQ(rows(u"SELECT MB001,MB002,MB003,MB005,MB006,MB007 FROM TAXMB"_s),
            QStringList { u"C1|202501|202502|1|AB00000000|AB00000499"_s })
            << c.storesKept;
        EXPECT_EQ(rows(u"SELECT MD001,MD002,MD003,MD004,MD007,MD008 FROM POSMD"_s), c.stores) << c.storesKept;
    }

    // Without the filing company: the message, nothing written.
    exec(u"DELETE FROM TAXMA"_s);
    // The last case left its row in TAXMB, which would spoil the count of 0 below.
    exec(u"DELETE FROM TAXMB"_s);
    hookCalls.clear();
    service->DefaultTAXMB_POSMD(u"12345675"_s, u"7"_s, u"202502"_s, u"AB"_s);
    // The message is the whole list, so neither an audit call nor a table check took place.
    EXPECT_EQ(hookCalls, QStringList { u"show 找不到總公司統一編號 的 申報公司資料檔"_s });
    EXPECT_EQ(rows(u"SELECT COUNT(*) FROM TAXMB"_s), QStringList { u"0"_s });
}

TEST_F(EInvoiceServiceTest, StoreQuantitiesGoToTheServerInOneCall)
{
    // The sale lies after the start date 20250201 passed below and is neither cancelled nor
    // exported.
    exec(u"INSERT INTO POSTA (STORENO,POSNO,DATE1,CANCEL,EXPORT) VALUES ('S1','P1','20250210','N','N')"_s);
    exec(u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,QTY) VALUES ('S1','P1','1','I1',2.5)"_s);
    // The store's quantities are set to 0 first and the items' sums after that; in the other order
    // the reset would wipe the new sums. Both statements travel in one call.
    const QString call = u"TransactionSQL: UPDATE INVMC SET MC006=0 WHERE MC002='S1' AND MC006<> 0  ; "
                         u"UPDATE INVMC SET MC006=2.5 WHERE MC001='I1' AND MC002='S1'  "_s;
    // Y is success. Another reply gives false and is shown behind the caption. A raised error is
    // shown in the same way and still reaches the caller.
    const struct {
        QString reply;
        bool answer, raises;
        QStringList calls;
    } cases[] = {
        { u"Y"_s, true, false, { call } },
        { u"XXX refused"_s, false, false, { call, u"show 上傳未過帳銷售量錯誤.XXX refused"_s } },
        { QString(), false, true, { call, u"show 上傳未過帳銷售量錯誤.no server"_s } },
    };
    for (const auto &c : cases) {
        hookCalls.clear();
        serverReply = c.reply;
        if (c.raises)
            EXPECT_THROW(service->UploadINVMC006(u"S1"_s, true, u"20250201"_s), plat::Error);
        else
            EXPECT_EQ(service->UploadINVMC006(u"S1"_s, true, u"20250201"_s), c.answer)
                << c.reply.toStdString();
        EXPECT_EQ(hookCalls, c.calls) << c.reply.toStdString();
    }

    // Without the sums (no POSTB) nothing is sent.
    exec(u"DROP TABLE POSTB"_s);
    hookCalls.clear();
    // The failure shows in the answer alone: the list below stays empty, so the show hook is not
    // called either.
    EXPECT_FALSE(service->UploadINVMC006(u"S1"_s, false, u"20250201"_s));
    EXPECT_EQ(hookCalls, QStringList());
}

// The store's sums by item, the first an item sold without quantities (a whole
// 0): each item after it goes with its quantity as sold, its fraction kept
// (10.5, not 10; a return's -10.5).
TEST_F(EInvoiceServiceTest, StoreQuantitiesAfterAWholeFirstItemKeepTheirFractions)
{
    // Two sales at different tills of the same store, so that an item can be summed across them.
    exec(u"INSERT INTO POSTA (STORENO,POSNO,DATE1,CANCEL,EXPORT) VALUES ('S1','P1','20250210','N','N'),"
         u"('S1','P2','20250211','N','N')"_s);
    // I2 is sold at both tills: 10.25 + 0.25 = 10.5. I0 has only a NULL quantity and is expected
    // as 0.
    exec(u"INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,QTY) VALUES ('S1','P1','1','I0',NULL),"
         u"('S1','P1','2','I2',10.25),('S1','P2','1','I2',0.25),('S1','P2','2','I3',30.75),"
         u"('S1','P2','3','I4',-10.5)"_s);
    EXPECT_TRUE(service->UploadINVMC006(u"S1"_s, false, u"20250201"_s));
    // %1 takes the quantity and %2 the item. The two blanks at the end belong to the statement and
    // are compared too.
    const QString update = u"UPDATE INVMC SET MC006=%1 WHERE MC001='%2' AND MC002='S1'  "_s;
    const QStringList statements { u"UPDATE INVMC SET MC006=0 WHERE MC002='S1' AND MC006<> 0 "_s,
        update.arg(u"0"_s, u"I0"_s), update.arg(u"10.5"_s, u"I2"_s), update.arg(u"30.75"_s, u"I3"_s),
        update.arg(u"-10.5"_s, u"I4"_s) };
    // All five statements are in a single call, the reset first and then the items in order of
    // their number.
    EXPECT_EQ(hookCalls, QStringList { u"TransactionSQL: "_s + statements.join(u" ; "_s) });
}

TEST_F(EInvoiceServiceTest, TurnkeyErrorsAreErrorLinesOthersWarnings)
{
    // Three rows within the same period that differ in their state WC084: E, P and C.
    exec(u"INSERT INTO TAXWC (WC001,WC002,WC003,WC004,WC009,WC010,WC084,WC090) VALUES "
         u"('AB00000001','C0401','202502','20250210','A1','001','E','1'),"
         u"('AB00000002','C0401','202502','20250211','A1','002','P','1'),"
         u"('AB00000003','C0401','202502','20250212','A1','003','C','1')"_s);
    QStringList list;
    // The answer is false when lines were found. Row C lies inside the dates but yields no line,
    // so its state leaves it out.
    EXPECT_FALSE(service->checkTAXWCError(u"20250201"_s, u"20250228"_s, QString(), list));
    // Only the E row goes through the error hook; the WWW line of the P row is put into the list
    // without it.
    EXPECT_EQ(hookCalls, QStringList { u"error checkTAXWCError 0"_s });
    EXPECT_EQ(list,
        QStringList(
            { u"XXX TRUNKEY狀態:E:錯誤 1:傳送 發票號碼: AB00000001 訊息類別: C0401 開立日期: 20250210 "
              u"來源單別: A1 來源單號: 001"_s,
                u"WWW TRUNKEY狀態:P:處理中 1:傳送 發票號碼: AB00000002 訊息類別: C0401 開立日期: 20250211 "
                u"來源單別: A1 來源單號: 002"_s }));

    // The track check gets the period and the two letters.
    hookCalls.clear();
    // 20250215 is cut to 202502 and AB12345678 to AB. The hook's true becomes Y and its false E.
    EXPECT_EQ(service->CheckInvoiceNoEng(u"20250215"_s, u"AB12345678"_s), u"Y"_s);
    EXPECT_EQ(service->CheckInvoiceNoEng(u"20250215"_s, u"CD12345678"_s), u"E"_s);
    EXPECT_EQ(hookCalls, QStringList({ u"track 202502 AB"_s, u"track 202502 CD"_s }));
}
