// The company database of the tax forms: two filing companies, the common
// parameters (local currency NTD, tax rate 0.05), currencies, the stored
// checks and lookups of the forms, and the user's rights on the forms.
#pragma once
#include "jobs/JobFixture.h"

#include <QCoreApplication>

namespace qntest {

class TaxFixture : public JobFixture {
protected:
    QStringList companyTables() const override
    {
        return JobFixture::companyTables()
            + QStringList { u"CMSMF"_s, u"CMSMG"_s, u"CMSMQ"_s, u"COPTG"_s, u"COPTH"_s, u"COPMA"_s,
                  u"ACRTA"_s, u"ACPTA"_s, u"INVMB"_s, u"POSTA"_s, u"POSTB"_s };
    }
    void SetUp() override
    {
        JobFixture::SetUp();
        for (const QString &table : { u"TAXMA"_s, u"TAXMC"_s, u"TAXMD"_s, u"POSMF"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        for (const QString &seed : { u"OpenWin_taxvouchers"_s, u"OpenWin_admin"_s })
            runScript(dm->SysConnection, u"seed/system/"_s + seed + u".SQL"_s);
        for (const QString &program :
            { u"CMSPI14"_s, u"CMSPI06"_s, u"TAXPI03"_s, u"TAXPI80"_s, u"TAXPI101"_s, u"TAXI03"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        setRate(u"0.05"_s);
        for (const QString &sql :
            {
                u"INSERT INTO TAXMA (MA001,MA002,MA003,MA004,MA005,MA007) VALUES "
                u"('C01','一號','04595257','123456789','一號公司','台北市')"_s,
                u"INSERT INTO TAXMA (MA001,MA002,MA003,MA004,MA005,MA007) VALUES "
                u"('C02','二號','22099131','987654321','二號公司','台中市')"_s,
                u"INSERT INTO CMSMF (MF001,MF002,MF003,MF004,MF005,MF006) VALUES ('NTD','新台幣','2','0','2','0')"_s,
                u"INSERT INTO CMSMF (MF001,MF002,MF003,MF004,MF005,MF006) VALUES ('USD','美金','4','2','4','2')"_s,
                u"INSERT INTO CMSMG (MG001,MG002,MG003,MG004) VALUES ('USD','20240101',30.5,30.6)"_s,
            })
            dm->ADOConnection1.execute(sql);
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm->MyMainForm = nullptr;
        JobFixture::TearDown();
    }
    // Common parameters: 3 the local currency, 4 the tax rate, 26 the business-number check.
    void setRate(const QString &xRate, const QString &xCheckNumbers = u"1"_s)
    {
        QStringList values(27);
        values[3] = u"NTD"_s;
        values[4] = xRate;
        values[26] = xCheckNumbers;
        glb.glb.SysValue = values;
    }
    // The numbered messages shown since the last call, each as kind + code ("W100021").
    QStringList shown()
    {
        QStringList result;
        for (const plat::RecordedMessage &m : messages->recorded())
            result << m.request.kind + m.request.text;
        messages->clear();
        return result;
    }
    static bool put(TDataSet &xData, const QString &xField, const QString &xValue)
    {
        return putText(xData, xField, xValue);
    }
};

} // namespace qntest
