// The company database of the track and allocation forms and jobs: the track,
// range and allocation tables, two filing companies, stores, sales slips and
// cashier bills, the stored checks and lookups, and the user's rights.
#pragma once
#include "jobs/JobFixture.h"

#include <QCoreApplication>

namespace qntest {

class TracksFixture : public JobFixture {
protected:
    QStringList companyTables() const override
    {
        return JobFixture::companyTables()
            + QStringList { u"CMSME"_s, u"POSMC"_s, u"COPTG"_s, u"COPTI"_s, u"POSTA"_s };
    }
    void SetUp() override
    {
        JobFixture::SetUp();
        for (const QString &table : { u"TAXMA"_s, u"TAXWA"_s, u"TAXMB"_s, u"TAXWE"_s, u"TAXWF"_s, u"TAXWG"_s,
                 u"TAXWS"_s, u"POSMD"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        for (const QString &seed :
            { u"OpenWin_taxvouchers"_s, u"OpenWin_admin"_s, u"OpenWin_turnkey"_s, u"OpenWin_allocation"_s })
            runScript(dm->SysConnection, u"seed/system/"_s + seed + u".SQL"_s);
        for (const QString &program : { u"TAXKI01"_s, u"TAXPI02"_s, u"TAXPB110"_s, u"TAXPI89"_s, u"POSPI21"_s,
                 u"TAXPB112"_s, u"TAXPB122"_s, u"TAXPI81"_s, u"TAXPB105"_s })
            exec(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        QStringList values(27);
        values[3] = u"NTD"_s;
        values[4] = u"0.05"_s;
        values[26] = u"1"_s;
        glb.glb.SysValue = values;
        exec(u"INSERT INTO TAXMA (MA001,MA002,MA003,MA004,MA005,MA007) VALUES "
             u"('C01','一號','04595257','123456789','一號公司','台北市'),"
             u"('C02','二號','22099131','987654321','二號公司','台中市')"_s);
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm->MyMainForm = nullptr;
        JobFixture::TearDown();
    }
    void exec(const QString &sql) { dm->ADOConnection1.execute(sql); }

    // The numbered messages shown since the last call, each as kind + code ("E100082").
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
