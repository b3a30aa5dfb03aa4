// The marks on received exchange messages without a screen: which rows a
// type confirms, the return and its reason, and the allowance void written
// inside the caller's transaction.
#include "mig/MigFixture.h"

#include "core/ClientDataSet.h"
#include "exchange/ExchangeMarks.h"

using namespace qntest;

namespace {

// SetUp stores three messages and one voucher and opens the messages as an editable data set,
// which stands in for the grid of a screen. The tests move through it with first() and next() and
// pass the current row to ExchangeMarks.
class ExchangeMarksTest : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        // TAXMC must exist before the voucher is inserted below.
        runScript(dm->ADOConnection1, u"schema/company/TAXMC.SQL"_s);
        for (const QString &sql :
            { u"INSERT INTO TAXWC (WC001,WC002,WC003,WC039,WC040,WC044,WC068,WC083,WC085,WC090) VALUES "
              u"('1232024030000071','B0201','202403','20240315','13:00:00','折讓錯誤','','N','N','2')"_s,
                u"INSERT INTO TAXWC (WC001,WC002,WC003,WC068,WC083,WC085,WC090) VALUES "
                u"('AB10000003','A0101','202403','','N','N','2')"_s,
                u"INSERT INTO TAXWC (WC001,WC002,WC003,WC068,WC083,WC085,WC090) VALUES "
                u"('AB10000003','A0101','202403','','N','N','1')"_s,
                u"INSERT INTO TAXMC (MC001,MC002,MC006,MC211,MC271) VALUES "
                u"('C01','202403','0000071','1232024030000071','N')"_s })
            dm->ADOConnection1.execute(sql);
        rows.setProviderConnection(&dm->ADOConnection1);
        // The tests rely on this order: the allowance void, then AB10000003 with WC090 1 (sent),
        // then the same number with WC090 2 (received).
        rows.setSQLText(u"SELECT * FROM TAXWC ORDER BY WC001,WC090"_s);
        rows.setAUniqueTable(u"TAXWC"_s);
        // The two AB10000003 rows agree in the first three columns, so only WC090 tells them
        // apart.
        rows.setAUniqueKeys(u"WC001,WC002,WC003,WC090"_s);
        rows.open();
    }
    TztClientDataSet rows;
};

} // namespace

TEST_F(ExchangeMarksTest, OnlyReceivedMessagesOfTheTypeAreConfirmedAndAReturnNeedsItsReason)
{
    // SetReturned() stamps the row with this date and time, checked below in WC087 and WC088.
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 9), QTime(15, 4, 5)));
    rows.first(); // the allowance void
    EXPECT_TRUE(ExchangeMarks::CanConfirm(rows, u"B0201"_s));
    EXPECT_FALSE(ExchangeMarks::CanConfirm(rows, u"A0101"_s));
    // An empty type confirms no row, not every row.
    EXPECT_FALSE(ExchangeMarks::CanConfirm(rows, QString()));
    rows.next(); // the invoice sent
    // The type fits, but WC090 is 1: a message sent by the company itself cannot be confirmed.
    EXPECT_FALSE(ExchangeMarks::CanConfirm(rows, u"A0101"_s));
    rows.next(); // the invoice received
    EXPECT_TRUE(ExchangeMarks::CanConfirm(rows, u"A0101"_s));

    rows.edit();
    ExchangeMarks::SetReturned(rows);
    QString message;
    // The row is already set to returned while WC068 is still empty, so the check fails and fills
    // the message, whose leading blank is part of the text.
    EXPECT_FALSE(ExchangeMarks::CheckReturn(rows, message));
    EXPECT_EQ(message, u" 退回發票原因不可空白!"_s);
    rows.fieldByName(u"WC068"_s).setAsString(u"金額錯誤"_s);
    EXPECT_TRUE(ExchangeMarks::CheckReturn(rows, message));
    rows.post();
    EXPECT_EQ(rows.fieldByName(u"WC083"_s).asString() + u'|' + rows.fieldByName(u"WC087"_s).asString() + u'|'
            + rows.fieldByName(u"WC088"_s).asString(),
        u"B|20240309|15:04:05"_s);
    // A confirmation of another type needs no reason.
    rows.first();
    rows.edit();
    ExchangeMarks::SetConfirmed(rows);
    // WC068 is empty on this row too, yet the check passes because WC083 is Y and not B.
    EXPECT_TRUE(ExchangeMarks::CheckReturn(rows, message));
    EXPECT_EQ(rows.fieldByName(u"WC083"_s).asString(), u"Y"_s);
}

TEST_F(ExchangeMarksTest, TheAllowanceVoidCommitsOrRollsBackWithItsTransaction)
{
    const QString voucher = u"SELECT MC271,MC260,MC261,MC262 FROM TAXMC"_s;
    rows.first();
    {
        plat::db::Transaction transaction(dm->ADOConnection1);
        // Leaving the block without commit() rolls back, so the voucher must look untouched
        // afterwards. This would fail if WriteAllowanceVoid() committed by itself.
        ExchangeMarks::WriteAllowanceVoid(*dm, dm->ADOConnection1, rows);
    }
    EXPECT_EQ(column(voucher), QStringList { u"N|||"_s });
    {
        plat::db::Transaction transaction(dm->ADOConnection1);
        ExchangeMarks::WriteAllowanceVoid(*dm, dm->ADOConnection1, rows);
        transaction.commit();
    }
    // The void date, time and reason come from the message's WC039, WC040 and WC044.
    EXPECT_EQ(column(voucher), QStringList { u"Y|20240315|13:00:00|折讓錯誤"_s });

    // With updates of TAXMC blocked, the error must reach the caller, who owns the transaction and
    // has to decide to roll it back.
    rawSql("CREATE TRIGGER BLOCKMC BEFORE UPDATE ON TAXMC BEGIN SELECT RAISE(ABORT,'locked'); END");
    EXPECT_THROW(ExchangeMarks::WriteAllowanceVoid(*dm, dm->ADOConnection1, rows), plat::Error);
}
