// CallsService on its own: the programs' module read from the system database
// through the company connection, their registration with the module's audit
// columns, ERP class names, report formats and field codes.
#include "data/ServiceFixture.h"

#include "data/CallsService.h"

using qntest::ServiceFixture;

namespace {

// A data-aware combo box's pick list.
class CallsTestCombo : public ComboBoxTarget {
public:
    // Remembered so the test can see that getDRVMD switches the combo to mapped items, where the
    // entry shown and the code stored differ.
    void setMapItems(bool mapped) override { Mapped = mapped; }
    void clearItems() override { Items.clear(); }
    void addItem(const QString &item) override { Items.append(item); }
    QString caption() const override { return u"格式"_s; }
    QString dataField() const override { return u"TA010"_s; }

    bool Mapped = false;
    // Starts with a stale entry, so a fill that forgot clearItems would leave "old" in the list
    // and fail the comparison.
    QStringList Items { u"old"_s };
};

class CallsServiceTest : public ServiceFixture {
protected:
    QStringList systemTables() const override { return { u"ADMSA"_s, u"ADMMB"_s }; }
    QStringList companyTables() const override { return { u"DRVMB"_s, u"DRVMD"_s }; }

    void SetUp() override
    {
        glb.glb.SYSDBName = u"SYS"_s;
        // P3 below carries this same name in SA004, which is what makes callOtherSystem refuse it
        // as a program calling itself.
        glb.glb.ExeFile = u"VAZEDADAZOV2.EXE"_s;
        ServiceFixture::SetUp();
        // DSCMC is not among systemTables, so its schema script is run here for the class name
        // test.
        qntest::runScript(*system, u"schema/system/DSCMC.SQL"_s);
        service = std::make_unique<CallsService>(*context,
            CallsService::Hooks { [this](const QString &text) { shown.append(text); },
                [this](TDataSet *row, const QString &prid) {
                    shown.append(u"audit "_s + prid);
                    // userID is read when the hook runs, not when the service is built, so a
                    // registration made after userID changes would carry the new name.
                    row->fieldByName(u"CREATOR"_s).setAsString(userID);
                } });
    }

    QStringList shown;
    std::unique_ptr<CallsService> service;
};

} // namespace

TEST_F(CallsServiceTest, ProgramsOfTheSystemDatabase)
{
    // P1 is of kind 4 in a folder that does not exist, P2 is of kind 1, and P3 is of kind 4 but
    // names the running program.
    system->execute(u"INSERT INTO ADMSA (SA001,SA003,SA004,SA005) VALUES ('P1','4','run.sh','/nowhere'),"
                    u"('P2','1','other.exe',''),('P3','4','VAZEDADAZOV2.EXE','')"_s);
    QString kind = u"old"_s, folder;
    EXPECT_EQ(service->GetDLLName(u"P1"_s, kind, folder), u"run.sh"_s);
    EXPECT_EQ(kind + u' ' + folder, u"4 /nowhere"_s);
    EXPECT_EQ(service->GetDLLName(u"NONE"_s, kind, folder), QString());
    // kind still held "4" from P1, so the empty value shows that a program not found clears the
    // output.
    EXPECT_EQ(kind, QString());

    const struct {
        QString program;
        bool result;
        QString error;
    } cases[] = {
        { u"NONE"_s, false, u"XXX ADMSA.MA004 執行檔 未設定"_s },
        { u"P3"_s, false, u"XXX 自己呼叫自己"_s },
        { u"P2"_s, true, QString() },
        { u"P1"_s, false, u"呼叫外部程式不存在:/nowhere\\run.shADM.SA005+ADM.SA004"_s },
    };
    for (const auto &c : cases) {
        // Preset so that P2, the one case that succeeds, also has to clear the error text.
        QString error = u"old"_s;
        EXPECT_EQ(service->callOtherSystem(c.program, u"DEMO"_s, u"U1"_s, u"pw"_s, error, true), c.result)
            << c.program.toStdString();
        EXPECT_EQ(error, c.error) << c.program.toStdString();
    }
    // Of the three refusals just the missing file is also shown to the user; the other two come
    // back through the error argument alone.
    EXPECT_EQ(shown, QStringList { u"呼叫外部程式不存在:/nowhere\\run.shADM.SA005+ADM.SA004"_s });

    // A program is registered once, with the audit columns of the module.
    shown.clear();
    // 45 characters, five more than MB002 keeps: the row is expected to hold the first 40.
    const QString caption = QString(45, u'名');
    service->CheckADMMB(u"TAXPB97"_s, caption);
    // With another user a second write could not hide: it would add an audit line, or change
    // CREATOR or the caption.
    userID = u"OTHER"_s;
    service->CheckADMMB(u"TAXPB97"_s, u"again"_s);
    EXPECT_EQ(shown, QStringList { u"audit TAXPB97"_s });
    const QList<QVariantList> registered { { u"TAXPB97"_s, caption.left(40), u"TAX"_s, u"N"_s, u"ADMIN"_s } };
    EXPECT_EQ(system->select(u"SELECT MB001,MB002,MB004,MB007,CREATOR FROM ADMMB"_s).rows, registered);
}

TEST_F(CallsServiceTest, ErpClassOfTheProgramAndCompany)
{
    // The row for P2 has asterisks as its company and so answers for C02 too, while the class of
    // P3 is blank and counts as none.
    system->execute(u"INSERT INTO DSCMC (MC003,MC004,MC006) VALUES ('Own.Class','P1','C01'),"
                    u"('All.Class','P2','**********'),(' ','P3','C01')"_s);
    // A class stored for the company or for every company wins over the given one, then comes the
    // given one, and with neither the default TransManager.TxnManager: P1 has no row for C02 and
    // nothing given.
    const struct {
        QString program, company, given, className;
    } cases[] = {
        { u"P1"_s, u"C01"_s, QString(), u"Own.Class"_s },
        { u"P1"_s, u"C02"_s, QString(), u"TransManager.TxnManager"_s },
        { u"P2"_s, u"C02"_s, u"Given"_s, u"All.Class"_s },
        { u"P3"_s, u"C01"_s, u"Given"_s, u"Given"_s },
    };
    for (const auto &c : cases)
        EXPECT_EQ(service->doERPClassID(c.program, c.given, c.company), c.className)
            << c.program.toStdString() << ' ' << c.company.toStdString();
}

TEST_F(CallsServiceTest, ReportFormatsAndFieldCodes)
{
    // Inserted with B before A to show that the list comes back sorted, and with a row of R2 that
    // must stay out of it.
    exec(u"INSERT INTO DRVMB (MB001,MB002,MB003,MB004,MB005) VALUES ('R1','B','F2','PRN2',''),"
         u"('R1','A','F1','PRN1',''),('R2','C','F3','','')"_s);
    exec(u"INSERT INTO DRVMD (MD001,MD002,MD003) VALUES ('TA010','2','二聯'),('TA010','1','一聯')"_s);
    QStringList items { u"old"_s };
    EXPECT_TRUE(service->GetDRVMB(u"R1"_s, items));
    EXPECT_EQ(items, (QStringList { u"A    (F1) PRN1"_s, u"B    (F2) PRN2"_s }));

    CallsTestCombo combo;
    EXPECT_TRUE(service->getDRVMD(u"TA010"_s, &combo));
    EXPECT_TRUE(combo.Mapped);
    // Each item is code and name, a tab, then the code again, sorted by code although 2 was
    // inserted first.
    EXPECT_EQ(combo.Items, (QStringList { u"1:一聯\t1"_s, u"2:二聯\t2"_s }));
    // A code without entries still returns true, but leaves the list empty and tells the user to
    // set it up. That message takes the caption and field name from the combo, hence TA010 and not
    // NONE.
    EXPECT_TRUE(service->getDRVMD(u"NONE"_s, &combo));
    EXPECT_EQ(combo.Items, QStringList());
    EXPECT_FALSE(service->getDRVMD(u"TA010"_s, nullptr));
    EXPECT_EQ(shown,
        (QStringList {
            u"請先至ZUZURI 欄位代號名稱建立(DRVPI31) 設定 格式 TA010"_s, u"getDRVMD ERROR:no combo box"_s }));
}
