// The company database of the registers, queries, daily summary and lottery:
// two filing companies with their monthly tracks, tax vouchers and lines,
// cashier bills, sales slips, staged messages, number statuses and
// allocations, the shipped stored queries and lookups, and the user's rights.
#pragma once
#include "jobs/JobFixture.h"

#include <QCoreApplication>

namespace qntest {

class RegistersFixture : public JobFixture {
protected:
    QStringList companyTables() const override
    {
        return JobFixture::companyTables() + QStringList { u"POSMC"_s, u"COPTG"_s, u"COPTI"_s, u"POSTA"_s };
    }
    void SetUp() override
    {
        JobFixture::SetUp();
        for (const QString &table :
            { u"TAXMA"_s, u"TAXMB"_s, u"TAXMC"_s, u"TAXMD"_s, u"TAXWC"_s, u"TAXWD"_s, u"TAXWE"_s, u"TAXWF"_s,
                u"TAXWG"_s, u"TAXWJ"_s, u"TAXWK"_s, u"TAXWL"_s, u"TAXWR"_s, u"POSMD"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        for (const QString &seed : { u"OpenWin_registers"_s, u"OpenWin_TAXMC_lookups"_s })
            runScript(dm->SysConnection, u"seed/system/"_s + seed + u".SQL"_s);
        for (const QString &program :
            { u"TAXPR01"_s, u"TAXPR02"_s, u"TAXPR80"_s, u"TAXPR81"_s, u"TAXPR85"_s, u"TAXPR87"_s,
                u"TAXPQ82"_s, u"TAXPQ83"_s, u"TAXPQ85"_s, u"TAXPQ87"_s, u"TAXPB116"_s, u"TAXPI84"_s })
            exec(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        exec(u"INSERT INTO TAXMA (MA001,MA002,MA003,MA004,MA005) VALUES "
             u"('C01','一號','04595257','123456789','一號公司'),"
             u"('C02','二號','22099131','987654321','二號公司')"_s);
        exec(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007) VALUES "
             u"('C01','202501','202502','7',1,'AB00000000','AB00000999'),"
             u"('C02','202501','202502','7',1,'CD00000000','CD00000999')"_s);
        exec(u"INSERT INTO POSMC (MC001,MC029) VALUES ('S1','04595257'),('S2','22099131')"_s);
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm->MyMainForm = nullptr;
        JobFixture::TearDown();
    }
    void exec(const QString &sql) { dm->ADOConnection1.execute(sql); }

    // A tax voucher: company, filing month, format, serial, date, invoice number,
    // amount, tax kind, tax, deduction code, buyer, seller.
    void voucher(const QString &xCompany, const QString &xMonth, const QString &xFormat,
        const QString &xSerial, const QString &xDate, const QString &xNumber, double xAmount = 1000,
        const QString &xTaxKind = u"1"_s, double xTax = 50, const QString &xDeduct = u"1"_s,
        const QString &xBuyer = QString(), const QString &xSeller = QString())
    {
        exec(
            u"INSERT INTO TAXMC (MC001,MC002,MC004,MC006,MC007,MC010,MC011,MC012,MC013,MC014,MC008,MC009,"
            u"MC020,MC021,MC023) VALUES ('%1','%2','%3','%4','%5','%6',%7,'%8',%9,'%10','%11','%12','S01','%4','')"_s
                .arg(xCompany, xMonth, xFormat, xSerial, xDate, xNumber)
                .arg(xAmount)
                .arg(xTaxKind)
                .arg(xTax)
                .arg(xDeduct, xBuyer, xSeller));
    }
    // A cashier bill with an e-invoice (INVKIND 4).
    void bill(const QString &xStore, const QString &xPos, const QString &xDate, const QString &xNumber,
        double xTotal, double xTax, const QString &xSeller, const QString &xBuyer = QString(),
        const QString &xVoid = u"N"_s, const QString &xUploaded = u"Y"_s,
        const QString &xVoidDate = QString())
    {
        exec(
            u"INSERT INTO POSTA (STORENO,POSNO,DATE1,TAXNO,TOTAL,PAYBILL,TAX,TG265,CONO,INVKIND,CANCEL,TG259,"
            u"TG263,TG264,TG260,TG266,TG272,RET_GOOD,RET_NEW,PRICE_D,TAXNO_O,POSNO_O) VALUES "
            u"('%1','%2','%3','%4',%5,0,%6,'%7','%8','4','N','%10','%9','N','%11','','N','N','N',0,'','')"_s
                .arg(xStore, xPos, xDate, xNumber)
                .arg(xTotal)
                .arg(xTax)
                .arg(xSeller, xBuyer, xVoid, xUploaded, xVoidDate));
    }
    // A confirmed sales slip with an e-invoice (kind 7).
    void slip(const QString &xNumber, const QString &xDate, const QString &xInvoice, double xAmount,
        double xTax, const QString &xBuyer = QString(), const QString &xVoid = u"N"_s)
    {
        exec(u"INSERT INTO COPTG "
             u"(TG001,TG002,TG004,TG005,TG014,TG015,TG016,TG021,TG023,TG038,TG045,TG046,TG259,"
             u"TG263,TG264,TG260,TG272) VALUES "
             u"('S01','%1','K01','D1','%2','%3','7','%4','Y','%5',%6,%7,'Y','%8',"
             u"'N','','N')"_s.arg(xNumber, xInvoice, xBuyer, xDate, xDate.left(6))
                 .arg(xAmount)
                 .arg(xTax)
                 .arg(xVoid));
    }

    // The message boxes shown since the last call.
    QStringList shown()
    {
        const QStringList result = texts();
        messages->clear();
        return result;
    }
    // The line of the statement that holds the marker.
    static QString markerLine(const QString &xSql, const QString &xMarker)
    {
        for (const QString &line : xSql.split(u"\r\n"_s))
            if (line.contains(xMarker))
                return line;
        return QString();
    }
    // The values of one column of an open dataset.
    static QStringList values(TDataSet &xData, const QString &xField)
    {
        QStringList result;
        for (xData.first(); !xData.eof(); xData.next())
            result << xData.fieldByName(xField).asString();
        xData.first();
        return result;
    }
};

} // namespace qntest
