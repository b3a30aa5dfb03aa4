// The sales slip's line rules without a screen: a header of customer K1, the
// line query with its joined columns, a second cursor on the lines, and items,
// warehouses, an order and a lending document to link lines to.
#pragma once
#include "SalesFixture.h"

#include "core/ClientDataSet.h"
#include "sales/SalesSlipRules.h"

namespace qntest {

class SalesLinesFixture : public SalesFixture {
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        runScript(dm->SysConnection, u"schema/system/MSGCHT.SQL"_s);
        // Message texts that show their argument, so the tests see it.
        for (const char *row :
            { "('E','000001','%s 不存在')", "('W','000004','%s 不存在')", "('E','000002','%s')",
                "('E','000032','%s')", "('W','100121','%s|%s')", "('W','100122','%s')" })
            dm->SysConnection.execute(u"INSERT INTO MSGCHT (TYPE,ID,MSG) VALUES "_s + QString::fromUtf8(row));
        for (const QString &sql :
            {
                // A100 stock-managed under over-delivery control; A200 with a default warehouse that does not
                // exist; FW1 fixed weight in cartons of 12; PK1 packed in boxes of 12 (12 pieces make 1 box);
                // PC1 price-controlled
                u"INSERT INTO INVMB (MB001,MB002,MB003,MB004,MB017,MB019,MB022,MB066,MB047,MB101,MB049,MB064,"
                u"MB072,MB085,MB086,MB087,MB088,MB090,MB091,MB097,MB098) VALUES "
                u"('A100','鉛筆','HB','PCS','W1','Y','N','N',100,'N',60,9,'','N',0,'Y',0,'','N',0,'N'),"
                u"('A200','橡皮','','PCS','W9','N','N','Y',10,'N',0,0,'','N',0,'N',0,'','N',0,'N'),"
                u"('FW1','米','5KG','PCS','W1','N','N','Y',10,'N',0,0,'','N',0,'N',0,'CTN','Y',10,'N'),"
                u"('PK1','罐頭','','PCS','W1','N','N','Y',10,'N',0,0,'BOX','N',0,'Y',0,'','N',0,'N'),"
                u"('PC1','管制品','','PCS','W1','N','N','Y',100,'N',0,0,'','Y',0.1,'N',0,'','N',80,'N')"_s,
                u"INSERT INTO INVMD (MD001,MD002,MD003,MD004) VALUES "
                u"('A100','BOX',1,12),('FW1','CTN',1,12),('PK1','BOX',12,1)"_s,
                u"INSERT INTO INVMC (MC001,MC002,MC003,MC007,MC012,MC013,MC014) VALUES "
                u"('A100','W1','A-01',5,'20240101','20240201',0),('A100','W2','B-01',5,'','',0)"_s,
                u"INSERT INTO COPMG (MG001,MG002,MG003) VALUES ('K1','A100','K-PENCIL')"_s,
                // order 2200-O1 of K1: line 0001 ten pencils (three delivered, two gifts), 0002 ten boxes of
                // PK1
                u"INSERT INTO COPTC (TC001,TC002,TC004,TC007,TC008,TC012,TC016) VALUES "
                u"('2200','O1','K1','P1','NTD','PO-9','2'),('2200','O2','K1','P1','NTD','','2')"_s,
                u"INSERT INTO COPTD (TD001,TD002,TD003,TD004,TD005,TD006,TD007,TD008,TD009,TD010,TD011,TD014,"
                u"TD020,TD024,TD025,TD026,TD027) VALUES "
                u"('2200','O1','0001','A100','鉛筆','HB','W1',10,3,'PCS',90,'K-PENCIL','急件',2,0,0.9,'PJ1'),"
                u"('2200','O1','0002','PK1','罐頭','','W1',10,0,'PCS',50,'','',0,0,1,''),"
                u"('2200','O2','0001','A100','鉛筆','HB','W1',10,0,'PCS',90,'','',0,0,1,''),"
                u"('2200','O2','0002','PC1','管制品','','W1',10,0,'PCS',90,'','',0,0,1,'')"_s,
                // another unconfirmed slip holds two pieces and a gift of order line 0001
                u"INSERT INTO COPTG (TG001,TG002,TG004,TG023) VALUES ('2300','H1','K1','N')"_s,
                u"INSERT INTO COPTH "
                u"(TH001,TH002,TH003,TH004,TH007,TH008,TH009,TH014,TH015,TH016,TH024,TH031) "
                u"VALUES ('2300','H1','0001','A100','W1',2,'PCS','2200','O1','0001',1,'1')"_s,
                // lending 1301-L1 to K1: ten pencils lent, two returned, one sold
                u"INSERT INTO CMSMQ (MQ001,MQ002,MQ003) VALUES ('1301','借出單','13')"_s,
                u"INSERT INTO INVTF (TF001,TF002,TF004,TF005,TF006,TF007,TF012) VALUES "
                u"('1301','L1','K1','1','2','NTD','P1'),('1301','L2','K2','1','2','NTD','P1')"_s,
                u"INSERT INTO INVTG (TG001,TG002,TG003,TG004,TG005,TG006,TG008,TG009,TG010,TG012,TG014,TG020,"
                u"TG021,TG023,TG024,TG025,TG026,TG027,TG028) VALUES "
                u"('1301','L1','0001','A100','鉛筆','HB','W2',10,'PCS',80,'借出',2,1,'Y','N','','','',0),"
                u"('1301','L1','0002','A100','鉛筆','HB','W2',10,'PCS',80,'',0,0,'N','N','','','',0),"
                u"('1301','L2','0001','A100','鉛筆','HB','W2',10,'PCS',80,'',0,0,'Y','N','','','',0)"_s,
            })
            dm->ADOConnection1.execute(sql);

        master.setProviderConnection(&dm->ADOConnection1);
        master.setSQL(SalesSlipRules::MasterSQL(false));
        master.setAUniqueTable(u"COPTG"_s);
        master.setAUniqueKeys(u"TG001,TG002"_s);
        master.open();
        lines.setProviderConnection(&dm->ADOConnection1);
        lines.setSQL(SalesSlipRules::DetailSQL());
        lines.addField(u"INST"_s, plat::db::FieldType::Float, 0, plat::db::FieldKind::Calculated);
        lines.Params().paramByName(u"TG001"_s).setAsString(u" "_s);
        lines.Params().paramByName(u"TG002"_s).setAsString(u" "_s);
        lines.open();
        clone.cloneCursor(lines);
        rules = std::make_unique<SalesSlipRules>(dm.get(), &master, &lines);
        rules->FUserID = u"U1"_s;
        rules->FDBName = u"DEMO"_s;
        rules->FCompanyID = u"C01"_s;
        rules->SumSource = &clone;
        rules->NumberLength[6] = 2;
        rules->NumberLength[10] = 2;
        rules->Bind();
        rules->BindDetail();
        lines.beforePost = [this](TDataSet &) { rules->qryDetailBeforePost(); };
        lines.afterEdit = [this](TDataSet &) { rules->qryDetailAfterEdit(); };
        lines.afterScroll = [this](TDataSet &) { rules->qryDetailAfterScroll(); };
    }
    void TearDown() override
    {
        rules.reset();
        clone.close();
        lines.close();
        master.close();
        SalesFixture::TearDown();
    }
    // A new slip of customer K1 in plant P1.
    void newSlip(const QList<std::pair<int, QString>> &xSys = {})
    {
        setSys(xSys);
        master.append();
        rules->DefaultMaster();
        rules->AfterInsert();
        ASSERT_TRUE(put(master, u"TG042"_s, u"20240315"_s));
        ASSERT_TRUE(put(master, u"TG001"_s, u"2300"_s));
        ASSERT_TRUE(put(master, u"TG004"_s, u"K1"_s));
        ASSERT_TRUE(put(master, u"TG010"_s, u"P1"_s));
        ASSERT_TRUE(put(master, u"TG017"_s, u"2"_s));
        shown();
    }
    // Appends a line with its keys and defaults (not posted).
    void newLine()
    {
        lines.append();
        lines.fieldByName(u"TH001"_s).setAsString(u"2300"_s);
        lines.fieldByName(u"TH002"_s).setAsString(master.fieldByName(u"TG002"_s).asString());
        lines.fieldByName(u"TH003"_s).setAsString(QString::number(++m_line).rightJustified(4, u'0'));
        rules->DefaultDetail();
    }
    // Writes the values in order as typed; stops at the first refusal.
    bool type(const QList<std::pair<QString, QString>> &xValues)
    {
        for (const auto &[field, value] : xValues)
            if (!put(lines, field, value))
                return false;
        return true;
    }
    bool post()
    {
        try {
            lines.post();
            return true;
        } catch (const plat::Abort &) {
            return false;
        }
    }
    // Drops the slip's lines and the header, for the next case of a table.
    void clearSlip()
    {
        if (lines.state() != plat::db::DataSetState::Browse)
            lines.cancel();
        while (!lines.isEmpty())
            lines.deleteRecord();
        if (master.state() != plat::db::DataSetState::Browse)
            master.cancel();
        rules->FIsCopySelf = false;
        rules->G_Valid2 = true;
        shown();
    }
    QString d(const QString &xField) { return v(lines, xField); }
    double n(const QString &xField) { return lines.fieldByName(xField).asFloat(); }
    int m_line = 0;
    TztClientDataSet master, lines, clone;
    std::unique_ptr<SalesSlipRules> rules;
};

} // namespace qntest
