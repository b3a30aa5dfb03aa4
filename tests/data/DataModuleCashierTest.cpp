// The cashier terminal's settings (PosSet): loading after login and saving.
#include "data/DataModuleFixture.h"

#include "platform/Ini.h"

using qntest::DataModuleFixture;
using namespace plat::db;

namespace {

class PosSettings : public DataModuleFixture {
protected:
    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables() + QStringList { u"POSMA"_s, u"POSMC"_s };
    }

    void SetUp() override
    {
        DataModuleFixture::SetUp();
        glb.glb.IniFile = root.path() + u"/VAZEDADAZOV2.INI"_s;
        PosSet = TPos();
        dm->ADOConnection1.execute(u"INSERT INTO POSMA (POSID,KIND) VALUES ('01','K1')"_s);
        dm->ADOConnection1.execute(u"INSERT INTO POSMC (MC001,MC002,MC005,MC006,CLERKCHANGE) VALUES "
                                   u"('S01','一店','A1','CU1','Y'),('S02','二店','A2','CU2','N')"_s);
    }
    void TearDown() override
    {
        PosSet = TPos();
        DataModuleFixture::TearDown();
    }

    QString ini(const QString &key) { return plat::ini::readString(Glb->IniFile, u"POS"_s, key, u"<none>"_s); }
    QString kb(const QString &key)
    {
        const Rows rows = dm->ADOConnection1.select(u"SELECT KB002,KB003,KB004 FROM CMSKB WHERE KB001=?"_s,
            { BoundValue { FieldType::String, 0, key } });
        if (rows.rows.isEmpty())
            return u"missing"_s;
        return rows.rows[0][0].toString() + u'|' + rows.rows[0][1].toString() + u'|' + rows.rows[0][2].toString();
    }
    QString loaded() const
    {
        return QStringList { PosSet.PosID, PosSet.StoreNO, PosSet.PosKind, PosSet.StoreName, PosSet.AreaNO,
            PosSet.POSMC006, PosSet.TaxHead, QString::number(PosSet.lTaxCount),
            PosSet.isClerkChange ? u"clerk"_s : u"-"_s, PosSet.isBackOffice ? u"back"_s : u"front"_s }
            .join(u'|');
    }
};

} // namespace

TEST_F(PosSettings, LoadFromTheSiteParametersAndTheIniFile)
{
    plat::ini::writeString(Glb->IniFile, u"POS"_s, u"POSID"_s, u"01"_s);
    plat::ini::writeString(Glb->IniFile, u"POS"_s, u"TAXCOUNT"_s, u"12"_s);
    dm->ADOConnection1.execute(u"INSERT INTO CMSKB (KB001,KB002) VALUES ('_STORENO','S01'),('_isBackOffice','Y')"_s);
    PosSet.isPrinterError = true;
    PosSet.iNoneCash = 5;
    EXPECT_FALSE(dm->PosSetLoad());
    EXPECT_EQ(loaded(), u"01|S01|K1|一店|A1|CU1|**|12|clerk|back"_s);
    EXPECT_FALSE(PosSet.isPrinterError);
    EXPECT_EQ(PosSet.iNoneCash, 0);

    // Without its keys the store is registered with its default.
    dm->ADOConnection1.execute(u"DELETE FROM CMSKB"_s);
    PosSet = TPos();
    dm->PosSetLoad();
    EXPECT_EQ(kb(u"_STORENO"_s), u"001|C|門市代號"_s);
    EXPECT_EQ(kb(u"_isBackOffice"_s), u"N|C| Y:是後台 N:前台"_s);
    EXPECT_EQ(PosSet.StoreName, QString());

    // One customer keeps no terminal settings.
    Glb->CustomID = u"VBQ"_s;
    PosSet = TPos();
    EXPECT_TRUE(dm->PosSetLoad());
    EXPECT_EQ(PosSet.StoreNO, QString());
}

TEST_F(PosSettings, JoinProgramsAskForStoreAndTerminalOnce)
{
    Glb->ExeFile = u"JOINPOS"_s;
    messages->presetInputs({ u"S02,07"_s });
    dm->PosSetLoad();
    ASSERT_EQ(messages->recorded().size(), 1);
    EXPECT_EQ(messages->recorded()[0].request.caption, u"初始設定"_s);
    EXPECT_EQ(messages->recorded()[0].request.text, u"輸入門市代號,機台代號"_s);
    EXPECT_EQ(PosSet.StoreNO + u'|' + PosSet.PosID + u'|' + PosSet.StoreName, u"S02|07|二店"_s);
    EXPECT_EQ(ini(u"STORENO"_s) + u'|' + ini(u"POSID"_s), u"S02|07"_s);
    EXPECT_EQ(kb(u"_STORENO"_s), u"missing"_s);

    messages->clear();
    dm->PosSetLoad();
    EXPECT_TRUE(messages->recorded().isEmpty());
}

TEST_F(PosSettings, SaveWritesWhereLoadReads)
{
    PosSet.PosID = u"03"_s;
    PosSet.StoreNO = u"S02"_s;
    PosSet.TaxHead = u"AB"_s;
    PosSet.lTaxCount = 7;
    PosSet.isBackOffice = true;
    EXPECT_FALSE(dm->PosSetSave());
    EXPECT_EQ(ini(u"POSID"_s) + u'|' + ini(u"STORENO"_s) + u'|' + ini(u"TAXHEAD"_s) + u'|' + ini(u"TAXCOUNT"_s),
        u"03|<none>|AB|7"_s);
    EXPECT_EQ(kb(u"_STORENO"_s), u"S02|C|門市代號"_s);
    EXPECT_EQ(kb(u"_isBackOffice"_s), u"Y|C| Y:是後台 N:前台"_s);

    PosSet = TPos();
    dm->PosSetLoad();
    EXPECT_EQ(PosSet.PosID + u'|' + PosSet.StoreNO + u'|' + PosSet.StoreName, u"03|S02|二店"_s);
    EXPECT_TRUE(PosSet.isBackOffice);

    Glb->ExeFile = u"JoinPos"_s;
    PosSet.StoreNO = u"S01"_s;
    PosSet.isBackOffice = false;
    dm->PosSetSave();
    EXPECT_EQ(ini(u"STORENO"_s), u"S01"_s);
    EXPECT_EQ(kb(u"_STORENO"_s), u"S02|C|門市代號"_s);
    EXPECT_EQ(kb(u"_isBackOffice"_s), u"N|C| Y:是後台 N:前台"_s);

    EXPECT_FALSE(dm->GetPOSMC(QString()));
    EXPECT_FALSE(dm->GetPOSMA(QString()));
}
