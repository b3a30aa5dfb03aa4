// SignOffService on its own: the summary statement run on the company
// database, per signer and for the finance head.
#include "data/ServiceFixture.h"

#include "core/Global.h"
#include "data/SignOffService.h"

#include <algorithm>

using qntest::ServiceFixture;

namespace {

// Runs the statement that SignMakeSQL builds on a small company database and checks its rows as
// text. SetUp stores a CMSMV row that ties E1 to B1, then one PALTF and one DRVTI row for E1. The
// test varies the signer argument and Glb->ActManager, and compares the number of rows and a few
// chosen ones.
class SignOffServiceTest : public ServiceFixture {
protected:
    QStringList companyTables() const override { return { u"CMSMV"_s }; }

    void SetUp() override
    {
        ServiceFixture::SetUp();
        exec(
            u"CREATE TABLE PALTF (TF001 varchar(10), TF017 varchar(1), TF201 varchar(1), CREATOR varchar(10))"_s);
        exec(
            u"CREATE TABLE PALTG (TG001 varchar(10), TG018 varchar(1), TG202 varchar(1), CREATOR varchar(10))"_s);
        exec(u"CREATE TABLE EMOTD (TD004 varchar(10), KEY0 varchar(2))"_s);
        exec(u"CREATE TABLE DRVTI (TI006 varchar(10), KEY0 varchar(2))"_s);
        exec(u"INSERT INTO CMSMV (MV001,MV057,MV208) VALUES ('E1','B1','B1')"_s);
        // Without a column list the values go in by position: TF001, TF017, TF201, CREATOR.
        exec(u"INSERT INTO PALTF VALUES ('E1','N','N','E1')"_s);
        exec(u"INSERT INTO DRVTI VALUES ('E1','N4')"_s);
    }

    // The summary's rows as "item count program", sorted.
    QStringList summary(const QString &signer)
    {
        QStringList rows;
        for (const QVariantList &row : company->select(SignOffService(*context).SignMakeSQL(signer)).rows)
            rows.append(
                row.value(0).toString() + u' ' + row.value(1).toString() + u' ' + row.value(2).toString());
        // The test looks rows up by content, so the sorting only gives the failure text a stable
        // order.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
};

} // namespace

TEST_F(SignOffServiceTest, WhatWaitsForTheSigner)
{
    const struct {
        QString signer, financeHead;
        qsizetype kinds;
        QStringList present;
    } cases[] = {
        { u"B1"_s, QString(), 6, { u"未簽請假單---> 1 PALKI12"_s, u"未簽請款單部門主管---> 0 DRVPI20"_s } },
        { u"B2"_s, QString(), 6, { u"未簽請假單---> 0 PALKI12"_s } },
        { u"B1"_s, u"B1"_s, 7, { u"未簽請假單---> 1 PALKI12"_s, u"未簽請款單財務主管---> 1 DRVPI22"_s } },
    };
    for (const auto &c : cases) {
        // Must be set before summary() builds the statement. With no finance head there are 6
        // rows, and a kind with nothing waiting still shows with count 0; B1 as finance head adds
        // the DRVPI22 row and makes 7.
        Glb->ActManager = c.financeHead;
        const QStringList rows = summary(c.signer);
        EXPECT_EQ(rows.size(), c.kinds) << rows.join(u" | "_s).toStdString();
        for (const QString &row : c.present)
            EXPECT_TRUE(rows.contains(row))
                << row.toStdString() << " in " << rows.join(u" | "_s).toStdString();
    }
}
