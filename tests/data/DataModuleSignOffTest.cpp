// The pending sign-off summary: the statement's text, and what it counts when
// it runs on the embedded database.
#include "data/DataModuleFixture.h"

#include <QRegularExpression>
#include <algorithm>

using qntest::DataModuleFixture;

namespace {

// Two tests compare the text that SignMakeSQL builds; the last one runs it on documents with known
// signers and compares the counts.
class DataModuleSignOff : public DataModuleFixture {
protected:
    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables() + QStringList { u"CMSMV"_s };
    }
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        // SignMakeSQL reads both values at each call. Empty, they leave the six basic kinds; a
        // test sets them itself to get more.
        Glb->CustomID.clear();
        Glb->ActManager.clear();
    }

    // The kinds' captions in the order of the statement.
    static QStringList captions(const QString &sql)
    {
        // A caption is a quoted literal ending in --->; [^'] keeps the match inside one pair of
        // quotes.
        static const QRegularExpression caption(u"'([^']*--->)'"_s);
        QStringList out;
        for (const QRegularExpressionMatch &m : caption.globalMatch(sql))
            out.append(m.captured(1));
        return out;
    }

    // The tables of the kinds, with the columns the statement reads, and a few documents.
    void createDocuments()
    {
        // The inserts below into these tables give values by position, so they depend on the
        // column order here.
        exec(
            u"CREATE TABLE PALTF (TF001 varchar(10), TF017 varchar(1), TF201 varchar(1), CREATOR varchar(10))"_s);
        exec(
            u"CREATE TABLE PALTG (TG001 varchar(10), TG018 varchar(1), TG202 varchar(1), CREATOR varchar(10))"_s);
        exec(u"CREATE TABLE PURTC (TC001 varchar(4), KEY0 varchar(2), TC206 varchar(10), TC207 varchar(10), "
             u"TC208 varchar(10), TC209 varchar(10))"_s);
        exec(u"CREATE TABLE EMOTD (TD004 varchar(10), KEY0 varchar(2))"_s);
        exec(u"CREATE TABLE DRVTI (TI006 varchar(10), KEY0 varchar(2))"_s);
        exec(u"CREATE TABLE COPTC (TC001 varchar(4), KEY0 varchar(2), TC006 varchar(10), TC401 varchar(10), "
             u"TC407 varchar(10), TC408 varchar(10))"_s);
        // E1 reports to B1; X1 reports to E2, who reports to B1; B1 heads E1's department.
        exec(u"INSERT INTO CMSMV (MV001,MV057,MV208) VALUES ('E1','B1','B1')"_s);
        exec(u"INSERT INTO CMSMV (MV001,MV057,MV208) VALUES ('X1','E2','')"_s);
        exec(u"INSERT INTO CMSMV (MV001,MV057,MV208) VALUES ('E2','B1','')"_s);
        // TF017 N waits for the person in the employee's MV057, 1 for that person's own MV057.
        // X1's row with 1 therefore reaches B1 by way of E2. TF201 Y marks a returned request,
        // which counts in the normal kind and in the returned one.
        exec(u"INSERT INTO PALTF VALUES ('E1','N','N','E1')"_s);
        exec(u"INSERT INTO PALTF VALUES ('E1','N','Y','E1')"_s);
        exec(u"INSERT INTO PALTF VALUES ('X1','1','N','X1')"_s);
        exec(u"INSERT INTO PALTF VALUES ('X1','N','N','X1')"_s); // waits for E2
        exec(u"INSERT INTO PALTG VALUES ('E1','N','N','E1')"_s);
        // B1 stands in TC209 for the U2 orders and in TC208 for one U3 order; X9 keeps the last
        // one out of B1's count.
        exec(u"INSERT INTO PURTC VALUES ('3301','U2','','','','B1')"_s);
        exec(u"INSERT INTO PURTC VALUES ('3301','U2','','','','B1')"_s);
        exec(u"INSERT INTO PURTC VALUES ('3301','U3','','','B1','')"_s);
        exec(u"INSERT INTO PURTC VALUES ('3301','U3','','','X9','')"_s);
        exec(u"INSERT INTO EMOTD VALUES ('E1','M2')"_s);
        exec(u"INSERT INTO EMOTD VALUES ('E1','M1')"_s);
        exec(u"INSERT INTO DRVTI VALUES ('E1','N2')"_s);
        exec(u"INSERT INTO DRVTI VALUES ('E1','N4')"_s);
        exec(u"INSERT INTO DRVTI VALUES ('X1','N4')"_s);
        // The two orders differ only in TC001 and one of them is expected to count, so TC001
        // decides.
        exec(u"INSERT INTO COPTC VALUES ('2200','A1','','B1','','')"_s);
        exec(u"INSERT INTO COPTC VALUES ('2201','A1','','B1','','')"_s);
    }
    void exec(const QString &sql) { dm->ADOConnection1.execute(sql); }

    // The summary's rows as "item count program", sorted.
    QStringList summary(const QString &signer)
    {
        // UNION promises no row order, so the rows are sorted, and the expected list in the same
        // way.
        QStringList rows;
        for (const QVariantList &row : dm->ADOConnection1.select(dm->SignMakeSQL(signer)).rows)
            rows.append(
                row.value(0).toString() + u' ' + row.value(1).toString() + u' ' + row.value(2).toString());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

} // namespace

TEST_F(DataModuleSignOff, KindsDependOnCustomerAndFinanceHead)
{
    const QStringList always { u"未簽請假單--->"_s, u"未簽加班單--->"_s, u"未簽工作日報表主管--->"_s,
        u"未簽請款單部門主管--->"_s, u"退件請假單--->"_s, u"退件加班單--->"_s };
    EXPECT_EQ(captions(dm->SignMakeSQL(u"B1"_s)), always) << "SignMakeSQL(B1)";

    Glb->CustomID = u"UDKA"_s;
    QStringList udka = always;
    udka.insert(2, u"未簽採購單--->"_s);
    EXPECT_EQ(captions(dm->SignMakeSQL(u"B1"_s)), udka) << "SignMakeSQL(B1) for UDKA";

    Glb->CustomID = u"RQT"_s;
    Glb->ActManager = u"B1"_s;
    // RQT adds the purchase orders and the orders to process, and being the finance head adds one
    // kind: six become nine, joined by eight UNIONs. B2 under the same customer loses just the
    // finance kind.
    const QStringList all { u"未簽請假單--->"_s, u"未簽加班單--->"_s, u"未簽採購單--->"_s,
        u"未簽工作日報表主管--->"_s, u"未簽請款單部門主管--->"_s, u"未簽請款單財務主管--->"_s,
        u"待處理訂單--->"_s, u"退件請假單--->"_s, u"退件加班單--->"_s };
    const QString sql = dm->SignMakeSQL(u"B1"_s);
    EXPECT_EQ(captions(sql), all) << "SignMakeSQL(B1) for RQT and the finance head";
    EXPECT_EQ(sql.count(u" UNION "_s), 8);
    EXPECT_EQ(captions(dm->SignMakeSQL(u"B2"_s)).size(), 8) << "SignMakeSQL(B2): not the finance head";
}

TEST_F(DataModuleSignOff, TextOfTheKindsAndTheirJoins)
{
    const QString sql = dm->SignMakeSQL(u"B1"_s);
    const QString first
        = u" SELECT '未簽請假單--->' AS [項目],COUNT(*) AS [筆數],'PALKI12' AS [程式代號] \r FROM PALTF \r "
          u"LEFT JOIN "
          u"CMSMV ON CMSMV.MV001=TF001 \r LEFT JOIN CMSMV AS MAKE ON MAKE.MV001=PALTF.CREATOR \r LEFT JOIN "
          u"CMSMV AS L1 "
          u"ON L1.MV001=CMSMV.MV057 \r WHERE ((TF017='N') AND (CMSMV.MV057='B1') ) OR ((TF017='1') AND ( "
          u"L1.MV057='B1')) \r"_s;
    // The statement starts with one more blank than first. Blanks and \r are part of the
    // comparison.
    EXPECT_EQ(sql.left(first.size() + 1), u" "_s + first);
    // TG202='Y' stands in both halves of the OR; in one alone, requests that are not returned
    // would slip in through the other.
    const QString last
        = u" UNION  SELECT '退件加班單--->' AS [項目],COUNT(*) AS [筆數], 'PALKI15'  AS [程式代號] \r "
          u"FROM PALTG \r LEFT JOIN CMSMV ON PALTG.TG001=CMSMV.MV001 \r LEFT JOIN CMSMV AS MAKE ON "
          u"MAKE.MV001=PALTG.CREATOR \r LEFT JOIN CMSMV AS L1 ON L1.MV001=CMSMV.MV057 \r WHERE "
          u"((TG018='N') AND (CMSMV.MV057='B1') AND TG202='Y') OR ((TG018='1') AND ( L1.MV057='B1') AND "
          u"TG202='Y') \r"_s;
    EXPECT_EQ(sql.right(last.size()), last);

    // The signer is put into the text, so a quote in it has to be doubled; the second check makes
    // sure that the undoubled form stands nowhere.
    const QString quoted = dm->SignMakeSQL(u"O'B"_s);
    EXPECT_TRUE(quoted.contains(u"CMSMV.MV057='O''B'"_s)) << quoted.toStdString();
    EXPECT_FALSE(quoted.contains(u"'O'B'"_s));
}

TEST_F(DataModuleSignOff, SummaryCountsWhatWaitsForTheSigner)
{
    createDocuments();
    // The 3 leave requests are E1's two with N, one of them returned, and X1's with 1. A kind
    // without documents still gives a row with 0, since COUNT(*) without GROUP BY always returns
    // one.
    QStringList expected { u"未簽請假單---> 3 PALKI12"_s, u"未簽加班單---> 1 PALKI15"_s,
        u"未簽工作日報表主管---> 1 EMOPI29"_s, u"未簽請款單部門主管---> 1 DRVPI20"_s,
        u"退件請假單---> 1 PALKI12"_s, u"退件加班單---> 0 PALKI15"_s };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(summary(u"B1"_s), expected) << "SignMakeSQL(B1) run";

    Glb->CustomID = u"RQT"_s;
    Glb->ActManager = u"B1"_s;
    const QStringList rows = summary(u"B1"_s);
    EXPECT_TRUE(rows.contains(u"U2未簽採購單---> 2 PURAI08"_s)) << rows.join(u" | "_s).toStdString();
    EXPECT_TRUE(rows.contains(u"U3未簽採購單---> 1 PURAI09"_s));
    EXPECT_TRUE(rows.contains(u"A1待處理訂單---> 1 COPAI30"_s));
    EXPECT_TRUE(rows.contains(u"未簽請款單財務主管---> 2 DRVPI22"_s));
    // Six rows as before, one for the finance head, one for the A1 orders, and two for the
    // purchase orders, which give one row per KEY0 value, U2 and U3.
    EXPECT_EQ(rows.size(), 10);
}
