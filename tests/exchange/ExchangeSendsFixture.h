// The MIG company database with the voided slips and closing bills and the
// allowance vouchers of tests/exchange/ExchangeSends.SQL, and the rights of the
// void and allowance sends.
#pragma once
#include "mig/MigFixture.h"

namespace qntest {

class ExchangeSendsFixture : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        for (const QString &table : { u"TAXMC"_s, u"TAXMD"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        for (const QString &program :
            { u"TAXPB84"_s, u"TAXPB91"_s, u"TAXPB132"_s, u"TAXPB93"_s, u"TAXPB96"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        loadFixture(u"tests/exchange/ExchangeSends.SQL"_s);
        glb.glb.SysValue = QStringList { QString(), QString(), QString(), u"NTD"_s, u"0.05"_s };
    }
    // "MC006|code" of the vouchers whose serial lies between the bounds.
    QStringList marks(const QString &xCode, const QString &xFrom, const QString &xTo)
    {
        return column(u"SELECT MC006,"_s + xCode + u" FROM TAXMC WHERE MC006 BETWEEN '"_s + xFrom
            + u"' AND '"_s + xTo + u"' ORDER BY MC006"_s);
    }
    // The text of a written file without its byte-order mark.
    QString text(const QString &xName) { return QString::fromUtf8(bytes(outDir + u'/' + xName).mid(3)); }
};

} // namespace qntest
