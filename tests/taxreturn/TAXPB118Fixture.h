// The e-invoice return job's runs, files and stored rows, for its job and form tests.
#pragma once
#include "taxreturn/TaxReturnFixture.h"

#include "taxreturn/TAXPB118Job.h"

namespace qntest {

const QString kDeclarant = u"||ed15=林小姐||ed16=02-87654321||ed17=AG-1234||ed18=B223456789"_s;
const QString k118 = u"me02=202411||ed04=H||ed08=12345678.TET"_s + kDeclarant;

class TAXPB118Fixture : public TaxReturnFixture {
protected:
    std::unique_ptr<TAXPB118Job> run118(const QString &xOptions) { return runJob<TAXPB118Job>(xOptions); }
    // The file is written straight into the data folder.
    QString dataFile(const QString &xName) const { return Glb->MyDataPath + xName; }
    QString stored(const QString &xCompany, const QString &xType, const QString &xColumns,
        const QString &xPeriod = u"202411"_s)
    {
        return rows(u"SELECT "_s + xColumns + u" FROM TAXMG WHERE MG001='"_s + xCompany + u"' AND MG002='"_s
            + xPeriod + u"' AND MG091='"_s + xType + u"'"_s)
            .value(0);
    }
    QString meRow(const QString &xCompany, const QString &xColumns, const QString &xPeriod = u"202411"_s)
    {
        return rows(u"SELECT "_s + xColumns + u" FROM TAXME WHERE ME001='"_s + xCompany + u"' AND ME002='"_s
            + xPeriod + u"'"_s)
            .value(0);
    }
};

} // namespace qntest
