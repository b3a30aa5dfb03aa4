// The store allocation's head-office range and stores, for its job and form tests.
#pragma once
#include "TracksFixture.h"

#include "core/JobOptions.h"
#include "tracks/TAXPB112Job.h"

namespace qntest {

class TAXPB112Fixture : public TracksFixture {
protected:
    void SetUp() override
    {
        TracksFixture::SetUp();
        // 20 groups, 00000000 to 00000999
        exec(u"INSERT INTO TAXWE (WE001,WE003,WE004,WE005,WE006,WE007,WE009,WE010) VALUES "
             u"('04595257','7','202502','AB','00000000','00000999',20,0)"_s);
        // two stores of the head office itself (the second an online shop), two of a branch
        exec(u"INSERT INTO POSMC (MC001,MC002,MC007,MC029,MC035,MC037) VALUES "
             u"('S1','一店','N','04595257',5,''),('S2','網店','Y','04595257',10,'D02'),"
             u"('S3','三店','N','22099131',10,''),('S4','四店','N','22099131',3,''),"
             u"('S5','五店','N','22099131',0,'')"_s);
    }
    std::unique_ptr<TAXPB112Job> run(const QString &options = QString())
    {
        auto j = std::make_unique<TAXPB112Job>(dm.get());
        EXPECT_TRUE(j->Prepare()) << texts().join(u'|').toStdString();
        j->Options = JobOptions::parse(
            u"ed01=04595257||me02=2025/02||ed03=AB"_s + (options.isEmpty() ? QString() : u"||"_s + options));
        j->Execute();
        return j;
    }
    QStringList allocation()
    {
        return column(
            u"SELECT WF017+'|'+WF002+'|'+WF006+'|'+WF007+'|'+WF008+'|'+CONVERT(varchar(5),WF009)+'|'"
            u"+WF012+'|'+WF013+'|'+WF014+'|'+CONVERT(varchar(5),WF015)+'|'+CONVERT(varchar(5),WF016) "
            u"FROM TAXWF ORDER BY WF007"_s);
    }
};

} // namespace qntest
