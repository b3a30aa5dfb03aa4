// The voucher generation and import jobs over one company database: two filing
// companies with their invoice tracks (C01 "AB", C02 "CD"), a customer, and
// the closing bills, sales slips, cashier bills and returns each test adds.
#pragma once
#include "TaxFixture.h"
#include "support/QueryRows.h"

#include "core/JobOptions.h"

#include <QMap>
#include <sqlite3.h>

namespace qntest {

inline const QString kJanuary = u"sp02=2024/01,2024/01"_s;

using Values = QMap<QString, QString>;

// A row's INSERT with the defaults overridden; numeric columns go bare.
inline QString insertOf(
    const QString &xTable, Values xDefaults, const Values &xOver, const QStringList &xNumbers)
{
    for (auto it = xOver.begin(); it != xOver.end(); ++it)
        xDefaults[it.key()] = it.value();
    QStringList names, values;
    for (auto it = xDefaults.begin(); it != xDefaults.end(); ++it) {
        names << it.key();
        values << (xNumbers.contains(it.key()) ? it.value() : u'\'' + it.value() + u'\'');
    }
    return u"INSERT INTO "_s + xTable + u" ("_s + names.join(u',') + u") VALUES ("_s + values.join(u',')
        + u')';
}

class VoucherJobsFixture : public TaxFixture {
protected:
    QStringList companyTables() const override
    {
        return TaxFixture::companyTables() + QStringList { u"ACRTB"_s, u"EPSTA"_s, u"COPTI"_s, u"COPTJ"_s };
    }
    void SetUp() override
    {
        TaxFixture::SetUp();
        for (const QString &table : { u"TAXMB"_s, u"TAXPB02KEPT"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        for (const QString &program :
            { u"TAXPB02"_s, u"TAXPB114"_s, u"TAXPB111"_s, u"TAXPB115"_s, u"TAXPB121"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        for (const QString &sql : {
                 u"INSERT INTO TAXMB (MB001,MB002,MB004,MB005,MB006,MB007) VALUES "
                 u"('C01','202402','1',1,'AB00000000','AB99999999')"_s,
                 u"INSERT INTO TAXMB (MB001,MB002,MB004,MB005,MB006,MB007) VALUES "
                 u"('C02','202402','1',1,'CD00000000','CD99999999')"_s,
                 u"INSERT INTO COPMA (MA001,MA002) VALUES ('K1','K客戶')"_s,
             })
            dm->ADOConnection1.execute(sql);
    }
    // A confirmed closing bill of January: 1000 and tax 50, kind "2", ERP tax kind "1".
    void bill(const QString &xNumber, const QString &xInvoice, const Values &xOver = {})
    {
        dm->ADOConnection1.execute(insertOf(u"ACRTA"_s,
            { { u"TA001"_s, u"A1"_s }, { u"TA002"_s, xNumber }, { u"TA003"_s, u"20240105"_s },
                { u"TA004"_s, u"K1"_s }, { u"TA007"_s, QString() }, { u"TA008"_s, u"K公司"_s },
                { u"TA010"_s, u"1"_s }, { u"TA011"_s, u"2"_s }, { u"TA012"_s, u"1"_s },
                { u"TA014"_s, QString() }, { u"TA015"_s, xInvoice }, { u"TA016"_s, u"20240106"_s },
                { u"TA017"_s, u"1000"_s }, { u"TA018"_s, u"50"_s }, { u"TA019"_s, u"N"_s },
                { u"TA025"_s, u"Y"_s }, { u"TA032"_s, u"202401"_s }, { u"TA263"_s, u"N"_s } },
            xOver, { u"TA010"_s, u"TA017"_s, u"TA018"_s }));
    }
    // A confirmed cash sales slip of January: 1000 and tax 50, kind "7", ERP tax kind "1".
    void slip(const QString &xNumber, const QString &xInvoice, const Values &xOver = {})
    {
        dm->ADOConnection1.execute(insertOf(u"COPTG"_s,
            { { u"TG001"_s, u"S1"_s }, { u"TG002"_s, xNumber }, { u"TG003"_s, u"20240110"_s },
                { u"TG004"_s, u"K1"_s }, { u"TG007"_s, u"K公司"_s }, { u"TG012"_s, u"1"_s },
                { u"TG013"_s, u"1000"_s }, { u"TG014"_s, xInvoice }, { u"TG015"_s, QString() },
                { u"TG016"_s, u"7"_s }, { u"TG017"_s, u"1"_s }, { u"TG021"_s, u"20240110"_s },
                { u"TG023"_s, u"Y"_s }, { u"TG025"_s, u"50"_s }, { u"TG030"_s, u"N"_s },
                { u"TG031"_s, QString() }, { u"TG034"_s, u"Y"_s }, { u"TG038"_s, u"202401"_s },
                { u"TG045"_s, u"1000"_s }, { u"TG046"_s, u"50"_s }, { u"TG263"_s, u"N"_s } },
            xOver, { u"TG012"_s, u"TG013"_s, u"TG025"_s, u"TG045"_s, u"TG046"_s }));
    }
    // An uploaded e-invoice cashier bill of store S01 in January, sold by C01: 1050 with tax 50.
    void cashierBill(const QString &xNumber, const QString &xInvoice, const Values &xOver = {})
    {
        dm->ADOConnection1.execute(insertOf(u"POSTA"_s,
            { { u"STORENO"_s, u"S01"_s }, { u"POSNO"_s, xNumber }, { u"DATE1"_s, u"20240115"_s },
                { u"TAXNO"_s, xInvoice }, { u"CONO"_s, QString() }, { u"CNO"_s, QString() },
                { u"TAX"_s, u"50"_s }, { u"TAXTOTAL"_s, u"1050"_s }, { u"TOTAL"_s, u"1050"_s },
                { u"PAYBILL"_s, u"0"_s }, { u"CANCEL"_s, u"N"_s }, { u"INVKIND"_s, u"4"_s },
                { u"TG259"_s, u"Y"_s }, { u"TG263"_s, u"N"_s }, { u"TG265"_s, u"04595257"_s } },
            xOver, { u"TAX"_s, u"TAXTOTAL"_s, u"TOTAL"_s, u"PAYBILL"_s }));
    }
    // A cashier exchange at a lower value of store S01 (the store of seller 04595257): a bill
    // without an invoice of its own that gave 105 back on bill 001 of invoice AB10000001.
    void exchangeBill(const QString &xNumber, const Values &xOver = {})
    {
        if (!m_posStores) {
            runScript(dm->ADOConnection1, u"install/CREATE_POSMC.SQL"_s);
            dm->ADOConnection1.execute(u"INSERT INTO POSMC (MC001,MC029) VALUES ('S01','04595257')"_s);
            m_posStores = true;
        }
        Values values { { u"RET_GOOD"_s, u"N"_s }, { u"RET_NEW"_s, u"Y"_s }, { u"PRICE_D"_s, u"-105"_s },
            { u"STORENO_O"_s, u"S01"_s }, { u"POSNO_O"_s, u"001"_s }, { u"TAXNO_O"_s, u"AB10000001"_s } };
        for (auto it = xOver.begin(); it != xOver.end(); ++it)
            values[it.key()] = it.value();
        cashierBill(xNumber, QString(), values);
    }
    // A confirmed return of January of an e-invoice of kind "7" with two lines
    // (the second 300 + 15), and the one line with TJ012 0 that is left out.
    void salesReturn(const QString &xNumber, const QString &xInvoice, const Values &xOver = {})
    {
        dm->ADOConnection1.execute(insertOf(u"COPTI"_s,
            { { u"TI001"_s, u"R1"_s }, { u"TI002"_s, xNumber }, { u"TI003"_s, u"20240120"_s },
                { u"TI004"_s, u"K1"_s }, { u"TI012"_s, u"7"_s }, { u"TI013"_s, u"1"_s },
                { u"TI014"_s, xInvoice }, { u"TI015"_s, QString() }, { u"TI017"_s, u"20240110"_s },
                { u"TI019"_s, u"Y"_s }, { u"TI037"_s, u"500"_s }, { u"TI038"_s, u"25"_s } },
            xOver, { u"TI037"_s, u"TI038"_s }));
        for (const auto &[seq, item, quantity, price, amount, tax] :
            { std::tuple { u"0001"_s, u"螺絲"_s, 2, 100, 200, 10 }, { u"0002"_s, u"螺帽"_s, 3, 100, 300, 15 },
                { u"0003"_s, u"贈品"_s, 0, 0, 0, 0 } })
            dm->ADOConnection1.execute(
                u"INSERT INTO COPTJ (TJ001,TJ002,TJ003,TJ004,TJ005,TJ006,TJ007,TJ008,TJ011,"
                u"TJ012,TJ033,TJ034) VALUES ('R1','"_s
                + xNumber + u"','"_s + seq + u"','I"_s + seq + u"','"_s + item + u"','M6','"_s
                + QString::number(quantity) + u"','PCS',"_s + QString::number(price) + u','
                + QString::number(amount) + u',' + QString::number(amount) + u',' + QString::number(tax)
                + u')');
    }
    // A voucher written by hand or by another job.
    void voucher(const QString &xSerial, const QString &xInvoice, const QString &xMC003,
        const QString &xMC004, const QString &xMC019 = u"1"_s)
    {
        dm->ADOConnection1.execute(
            u"INSERT INTO TAXMC (MC001,MC002,MC003,MC004,MC006,MC007,MC010,MC011,MC012,"
            u"MC013,MC019) VALUES ('C01','202401',"_s
            + (xMC003.isEmpty() ? u"NULL"_s : u'\'' + xMC003 + u'\'') + u",'"_s + xMC004 + u"','"_s + xSerial
            + u"','20240106','"_s + xInvoice + u"',1,'1',0,'"_s + xMC019 + u"')"_s);
    }
    template<class T> std::unique_ptr<T> run(const QString &xOptions)
    {
        auto j = std::make_unique<T>(dm.get());
        EXPECT_TRUE(j->Prepare()) << texts().join(u'|').toStdString();
        j->Options = JobOptions::parse(xOptions);
        j->Execute();
        return j;
    }
    // The rows of a statement, their values joined by "|".
    QStringList rows(const QString &xSql) { return queryRows(*dm, xSql); }
    // Format, tax kind, amount and tax of the voucher of an invoice.
    QString voucherOf(const QString &xInvoice)
    {
        return rows(u"SELECT MC004,MC012,MC011,MC013 FROM TAXMC WHERE MC010='"_s + xInvoice + u'\'')
            .join(u';');
    }

private:
    bool m_posStores = false;
};

} // namespace qntest
