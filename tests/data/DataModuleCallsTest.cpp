// Calling programs, showing forms, counters, ERP programs and confirmations,
// report formats and field codes.
#include "data/DataModuleFixture.h"

#include "core/CallWork.h"
#include "counters/CounterModule.h"
#include "platform/AppServer.h"
#include "platform/ErpClient.h"
#include "platform/Errors.h"

#include <QFile>
#include <QObject>

using qntest::DataModuleFixture;

namespace {

// ASSERT_TRUE needs a void function and leaves just this helper, not the calling test. The file is
// closed before anyone runs it, because Linux refuses to execute a file that is still open for
// writing, and it needs the execute permission as well.
void writeScript(const QString &file, const QString &body)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write((u"#!/bin/sh\n"_s + body + u'\n').toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// Drops the line end that echo adds, so the text can be compared with the bare arguments.
QString trimmedText(const QString &file)
{
    return qntest::fileText(file).trimmed();
}

// Tests of calls that leave the data module: other programs, forms, the ERP client and counters.
// Shell scripts and recording objects take the place of the other side and keep what they were
// given.
class Calls : public DataModuleFixture {
protected:
    QStringList systemTables() const override
    {
        // Unlike the lists of the other fixtures, this one replaces the base list, so a table a
        // test needs must be named here.
        return { u"OpenWin"_s, u"SYSMSG"_s, u"SYSKD"_s, u"DSCMB"_s, u"ADMSA"_s, u"ADMMB"_s };
    }
    QStringList companyTables() const override
    {
        return { u"CMSMA"_s, u"CMSML"_s, u"CMSKB"_s, u"DRVMB"_s, u"DRVMD"_s };
    }

    void SetUp() override
    {
        DataModuleFixture::SetUp();
        qntest::runScript(dm->SysConnection, u"schema/system/DSCMC.SQL"_s);
        // CallWork is global and may hold values from an earlier call. The messages are emptied as
        // well, so texts() starts from nothing and tests can compare it as a whole.
        ClearCallWork(CallWork);
        messages->clear();
    }

    void TearDown() override
    {
        // The ERP client and the form shell are not owned by the fixture and would outlive the
        // test. DoRunERP and MyShowForm both begin by expecting that none is set.
        plat::erp::installClient(nullptr);
        TdmBase::formShell.reset();
        DataModuleFixture::TearDown();
    }

    void sys(const QString &sql) { dm->SysConnection.execute(sql); }
    void company(const QString &sql) { dm->ADOConnection1.execute(sql); }
};

} // namespace

TEST_F(Calls, CallOtherWorkMasksThePasswordInItsMessage)
{
    const QString out = root.path() + u"/args.txt"_s;
    const QString callee = exePath + u"callee.sh"_s;
    // The script writes its arguments to a file. That file is read right after the call, so the
    // call must not return before the script has ended.
    writeScript(callee, u"echo \"$@\" > '"_s + out + u"'"_s);
    QString message;
    EXPECT_TRUE(dm->CallOtherWork(true, callee, u"TAXPB97"_s, u"DEMO"_s, u"U1"_s, u"s3cret"_s, u"A"_s, u"S"_s,
        u"D"_s, u"W"_s, QString(), message));
    // the called program gets the password, the message does not
    EXPECT_EQ(trimmedText(out), u"/A:DEMO,U1,s3cret /R:TAXPB97,A,S,D,W"_s);
    EXPECT_TRUE(message.startsWith(u"/A:DEMO,U1,*** /R:TAXPB97,A,S,D,W"_s)) << message.toStdString();
    EXPECT_FALSE(message.contains(u"s3cret"_s));

    EXPECT_FALSE(dm->CallOtherWork(true, exePath + u"missing"_s, u"TAXPB97"_s, u"DEMO"_s, u"U1"_s,
        u"s3cret"_s, QString(), QString(), QString(), QString(), u"OWNER"_s, message));
    // The owner, when given, goes between the two groups as /O:. Four empty values still leave
    // their commas. The password must be masked on the failing path too.
    EXPECT_TRUE(message.startsWith(u"/A:DEMO,U1,*** /O:OWNER /R:TAXPB97,,,,"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u" XXX EXE file not exist:"_s));
    EXPECT_FALSE(message.contains(u"s3cret"_s));
}

TEST_F(Calls, CallOtherSystemByTheProgramsModule)
{
    const QString out = root.path() + u"/args.txt"_s;
    writeScript(exePath + u"EXT.sh"_s, u"echo \"$@\" > '"_s + out + u"'"_s);
    writeScript(exePath + u"FAIL.sh"_s, u"exit 3"_s);
    // exePath ends with a separator. It is cut off because SA005 holds the bare folder and the
    // expected message for GONE adds its own separator.
    const QString folder = exePath.chopped(1);
    sys(u"INSERT INTO ADMSA (SA001,SA003,SA004,SA005) VALUES ('LIB','3','LIB.DLL',''),"
        u"('SELF','4','vazedadazoV2',''),('EXT','4','EXT.sh','"_s
        + folder + u"'),('GONE','4','GONE.sh','"_s + folder + u"'),('FAIL','4','FAIL.sh','"_s + folder
        + u"')"_s);
    QString error;
    struct Case {
        QString prog;
        bool result;
        QString error;
    };
    // LIB has kind 3 and succeeds although no such file was made, while the programs of kind 4
    // need an existing file. A program without a row, or one that names this program itself, is
    // turned down with a text of its own.
    const QList<Case> cases = {
        { u"LIB"_s, true, QString() },
        { u"NONE"_s, false, u"XXX ADMSA.MA004 執行檔 未設定"_s },
        { u"SELF"_s, false, u"XXX 自己呼叫自己"_s },
        { u"GONE"_s, false, u"呼叫外部程式不存在:"_s + folder + u"\\GONE.shADM.SA005+ADM.SA004"_s },
        { u"EXT"_s, true, QString() },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(dm->callOtherSystem(c.prog, u"DEMO"_s, u"U1"_s, u"pw"_s, error, false), c.result)
            << "callOtherSystem(" << c.prog.toStdString() << ")";
        // The error is not emptied between cases, so the empty text for EXT, right after the
        // failure of GONE, shows that a successful call clears it.
        EXPECT_EQ(error, c.error) << "callOtherSystem(" << c.prog.toStdString() << ")";
    }
    EXPECT_EQ(trimmedText(out), u"/A:DEMO,U1,pw /R:EXT,,,,"_s);
    EXPECT_TRUE(texts().isEmpty());
    // The script ends with code 3, which counts as a failure. With the last argument true the
    // error is also shown as a message; the failures above, called with false, showed none.
    EXPECT_FALSE(dm->callOtherSystem(u"FAIL"_s, u"DEMO"_s, u"U1"_s, u"pw"_s, error, true));
    EXPECT_TRUE(error.startsWith(u"XXX callOtherSystem ERROR .RETURN:/A:DEMO,U1,*** /R:FAIL"_s))
        << error.toStdString();
    EXPECT_EQ(texts(), QStringList { error });

    QString kind = u"?"_s, place = u"kept"_s;
    // For an unknown program the kind is emptied but the folder keeps the caller's value, so a
    // caller cannot tell from the folder whether the program was found.
    EXPECT_EQ(dm->GetDLLName(u"NONE"_s, kind, place), QString());
    EXPECT_EQ(kind, QString());
    EXPECT_EQ(place, u"kept"_s);
    EXPECT_EQ(dm->GetDLLName(u"EXT"_s, kind, place), u"EXT.sh"_s);
    EXPECT_EQ(kind, u"4"_s);
    EXPECT_EQ(place, folder);
}

TEST_F(Calls, CheckADMMBRegistersAMissingProgramOnce)
{
    // The program is registered already, so the call below must leave the row as it is: the old
    // name stays and the two other columns stay empty.
    sys(u"INSERT INTO ADMMB (MB001,MB002) VALUES ('TAXPB97','old name')"_s);
    dm->CheckADMMB(u"TAXPB97"_s, u"new name"_s);
    // Gives name, MB004 and MB007 without padding, or an empty list when there is no such row.
    auto name = [&](const QString &prid) {
        const auto rows
            = dm->SysConnection.select(u"SELECT MB002,MB004,MB007 FROM ADMMB WHERE MB001='"_s + prid + u"'"_s)
                  .rows;
        return rows.isEmpty() ? QStringList()
                              : QStringList { rows[0][0].toString().trimmed(),
                                    rows[0][1].toString().trimmed(), rows[0][2].toString().trimmed() };
    };
    EXPECT_EQ(name(u"TAXPB97"_s), (QStringList { u"old name"_s, QString(), QString() }));
    try {
        TDataSet probe;
        dm->DefaultManagerField(&probe, QString());
    } catch (const plat::Error &e) {
        if (e.message().endsWith(u"not built yet"_s))
            GTEST_SKIP() << "the audit columns are not built yet";
    } catch (...) {
    }
    const QString caption = QString(50, u'名');
    dm->CheckADMMB(u"TAXPQ80"_s, caption);
    // The name of 50 characters is cut to 40. MB004 takes the first three letters of the program,
    // TAX, and MB007 starts as N.
    EXPECT_EQ(name(u"TAXPQ80"_s), (QStringList { caption.left(40), u"TAX"_s, u"N"_s }));
}

namespace {

// Notes each action as a word in the order it happens, so a case can compare the whole sequence.
// The tag is not an action and is not noted; a test sets it through formTag.
class RecordingFormShell : public FormShell {
public:
    int formTag = 0;
    QStringList calls;
    int tag(QObject *) override { return formTag; }
    void close(QObject *) override { calls << u"close"_s; }
    void setCaption(QObject *, const QString &caption) override { calls << u"caption:"_s + caption; }
    void showDialog(QObject *) override { calls << u"dialog"_s; }
    void showModeless(QObject *) override { calls << u"modeless"_s; }
    void setNormalStyle(QObject *) override { calls << u"normal"_s; }
    void showMdiChild(QObject *) override { calls << u"mdi"_s; }
};

} // namespace

TEST_F(Calls, MyShowForm)
{
    QObject form;
    // Without a form the answer is false and no shell is needed. With a form but no shell the call
    // throws.
    EXPECT_FALSE(dm->MyShowForm(nullptr, false, u"X"_s));
    EXPECT_EQ(Glb->FLastForm, nullptr);
    EXPECT_THROW(dm->MyShowForm(&form, false, u"X"_s), plat::Error);

    auto shell = std::make_shared<RecordingFormShell>();
    TdmBase::formShell = shell;
    struct Case {
        bool dialog, library, rest;
        QString caption;
        QStringList calls;
    };
    // A dialog wins first; otherwise library mode shows the form modeless, REST mode just sets the
    // normal style, and without either it becomes an MDI child. The caption is set before the form
    // is shown. "(TAXPB97)" is not used as a caption, while a lone "(" is.
    const QList<Case> cases = {
        { true, false, false, u"(TAXPB97)"_s, { u"dialog"_s } },
        { true, false, false, u"("_s, { u"caption:("_s, u"dialog"_s } },
        { false, true, false, u"發票"_s, { u"caption:發票"_s, u"modeless"_s } },
        { false, false, true, u"發票"_s, { u"caption:發票"_s, u"normal"_s } },
        { false, false, false, u"發票"_s, { u"caption:發票"_s, u"mdi"_s } },
    };
    for (const Case &c : cases) {
        shell->calls.clear();
        Glb->isLibrary = c.library;
        Glb->isREST = c.rest;
        // Reset for each case, so the check below proves that this very call stored the form.
        Glb->FLastForm = nullptr;
        EXPECT_TRUE(dm->MyShowForm(&form, c.dialog, c.caption))
            << "MyShowForm(" << c.caption.toStdString() << ")";
        EXPECT_EQ(shell->calls, c.calls) << "MyShowForm(" << c.caption.toStdString() << ")";
        EXPECT_EQ(Glb->FLastForm, &form);
    }
    shell->calls.clear();
    // A tag of -1 closes the form and does nothing else, even when a dialog was asked for, and the
    // call still returns true.
    shell->formTag = -1;
    EXPECT_TRUE(dm->MyShowForm(&form, true, u"X"_s));
    EXPECT_EQ(shell->calls, QStringList { u"close"_s });
}

namespace {

// The mode picks the step that goes wrong. With DescriptRaises the confirmation itself succeeds
// and just the reading of its text throws.
class TestConfirmObject : public plat::erp::ConfirmObject {
public:
    enum Mode { Confirms, Refuses, Raises, DescriptRaises } mode = Confirms;
    QVariant data;
    int closed = 0;
    bool DoIt(const QVariant &value) override
    {
        data = value;
        if (mode == Raises)
            throw plat::Error(u"boom"_s);
        return mode != Refuses;
    }
    QString ErrorDescript() override
    {
        if (mode == DescriptRaises)
            throw plat::Error(u"no text"_s);
        return mode == Refuses ? u"庫存不足"_s : QString();
    }
    void CloseCom() override { ++closed; }
};

// Answers ExecWork from a prepared list, one entry per call. takeFirst must not be used on an
// empty list, so a test has to supply exactly as many answers as calls it expects.
class TestErpClient : public plat::erp::ErpClient {
public:
    QList<int> answers;
    QList<QVariantList> calls;
    std::shared_ptr<TestConfirmObject> object = std::make_shared<TestConfirmObject>();
    QString created;
    int ExecWork(const QVariant &params, const QVariant &nullValue, const QVariant &options, int flag,
        QVariant &result) override
    {
        calls << QVariantList { params, nullValue, options, flag };
        result = u"done"_s;
        return answers.takeFirst();
    }
    // Hands out the same object for any class name, so the test can set its mode beforehand and
    // read its data afterwards.
    std::shared_ptr<plat::erp::ConfirmObject> createConfirmObject(const QString &className) override
    {
        created = className;
        return object;
    }
};

} // namespace

TEST_F(Calls, DoRunERP)
{
    QVariant result;
    // the stand-in without an ERP client: the failure reaches the caller
    EXPECT_THROW(dm->DoRunERP(7, u"INVI02"_s, result), plat::Error);

    auto erp = std::make_shared<TestErpClient>();
    plat::erp::installClient(erp);
    dm->SetUserID(u"DS"_s);
    dm->CompanyID = u"C01"_s;
    erp->answers = { 0 };
    EXPECT_EQ(dm->DoRunERP(7, u"INVI02"_s, result), 0);
    EXPECT_EQ(result, QVariant(u"done"_s));
    // The first list carries user, company, program and the number from the call. The second
    // argument is a null pointer value, not an empty variant, and the two compare as different.
    EXPECT_EQ(erp->calls.value(0),
        (QVariantList { QVariantList { u"DS"_s, u"C01"_s, u"INVI02"_s, 7 }, QVariant::fromValue(nullptr),
            QVariantList { 0, 127, QString() }, 1 }));
    // the client is not running and cannot be started
    erp->answers = { -4 };
    EXPECT_EQ(dm->DoRunERP(7, u"INVI02"_s, result), -4);
    EXPECT_EQ(texts(), QStringList { u"請同時執行ERP."_s });
    // started: asked once more
    writeScript(exePath + u"CMSI12CE.EXE"_s, u"exit 0"_s);
    // Now a program to start exists, so ExecWork is asked a second time and its 0 is returned
    // without a message.
    erp->answers = { -4, 0 };
    EXPECT_EQ(dm->DoRunERP(7, u"INVI02"_s, result), 0);
    // The second -4 is final: there is no third attempt. The two messages in total come from this
    // call and from the one without a program.
    erp->answers = { -4, -4 };
    EXPECT_EQ(dm->DoRunERP(7, u"INVI02"_s, result), -4);
    EXPECT_EQ(texts().size(), 2);
}

TEST_F(Calls, ErpConfirmations)
{
    // Without a DSCMC row the class given by the caller is used, or else the standard one.
    EXPECT_EQ(dm->doERPClassID(u"COPI06"_s, QString(), u"C01"_s), u"TransManager.TxnManager"_s);
    EXPECT_EQ(dm->doERPClassID(u"COPI06"_s, u"My.Class"_s, u"C01"_s), u"My.Class"_s);
    // The row of asterisks holds for any company, so C09 finds it, and the blanks around the name
    // are dropped. The INVI05 row has an empty class, so the caller's class still applies.
    sys(u"INSERT INTO DSCMC (MC003,MC004,MC006) VALUES (' Any.Confirm ','COPI06','**********'),"
        u"('','INVI05','C01')"_s);
    EXPECT_EQ(dm->doERPClassID(u"COPI06"_s, QString(), u"C09"_s), u"Any.Confirm"_s);
    EXPECT_EQ(dm->doERPClassID(u"INVI05"_s, u"My.Class"_s, u"C01"_s), u"My.Class"_s);

    // the ERP stand-in without a client: not available
    QStringList lines;
    EXPECT_FALSE(dm->doERPConfirm(u"COPI06"_s, u"TransManager.TxnManager"_s, u"K1"_s, QVariant(), lines));
    EXPECT_EQ(lines,
        QStringList { u"XXX ERP 確認員TransManager.TxnManager 開啟失敗(CreateOleObject).K1 "
                      u"The ERP client's confirmation object TransManager.TxnManager is not available"_s });

    auto erp = std::make_shared<TestErpClient>();
    plat::erp::installClient(erp);
    struct Case {
        TestConfirmObject::Mode mode;
        bool result;
        QStringList lines;
    };
    // A refusal and an exception in DoIt both give false, with different texts. An exception while
    // reading the description adds a line but does not undo the confirmation, so the result stays
    // true.
    const QList<Case> cases = {
        { TestConfirmObject::Confirms, true, { u" ERP確認 完成!K1確認結果:"_s } },
        { TestConfirmObject::Refuses, false, { u"XXX ERP確認失敗.K1確認結果:庫存不足"_s } },
        { TestConfirmObject::Raises, false, { u"XXX ERP 確認員X.C doIt失敗.K1 Exception Message:boom"_s } },
        { TestConfirmObject::DescriptRaises, true,
            { u"XXX ERP 確認員X.C ErrorDescript讀取失敗.K1 Exception Message:no text"_s,
                u" ERP確認 完成!K1確認結果:"_s } },
    };
    int closed = 0;
    for (const Case &c : cases) {
        erp->object->mode = c.mode;
        lines.clear();
        EXPECT_EQ(dm->doERPConfirm(u"COPI06"_s, u"X.C"_s, u"K1"_s, u"data"_s, lines), c.result)
            << "doERPConfirm(" << int(c.mode) << ")";
        EXPECT_EQ(lines, c.lines) << "doERPConfirm(" << int(c.mode) << ")";
        // The object must be closed once per call, also after a refusal or an exception.
        EXPECT_EQ(erp->object->closed, ++closed);
    }
    EXPECT_EQ(erp->created, u"X.C"_s);
    EXPECT_EQ(erp->object->data, QVariant(u"data"_s));
}

namespace {

// The two methods return 1 and 2 and note their own prefix, so a result shows which of them was
// reached.
class RecordingModiCounter : public TMCounter {
public:
    QStringList kinds;
    QVariant GetModiCounter(const QString &kind, QVariant &, QVariant &) override
    {
        kinds << u"modi:"_s + kind;
        return 1;
    }
    QVariant myCounter(const QString &kind, QVariant &, QVariant &) override
    {
        kinds << u"my:"_s + kind;
        return 2;
    }
};

} // namespace

TEST_F(Calls, CountersByKind)
{
    EXPECT_THROW(dm->GetCounter(u"MODI_GENE_AMSXF"_s, QVariant(), QVariant()), plat::Error);
    RecordingModiCounter modi;
    dm->MCounter = &modi;
    // The prefix MODI_ is matched without regard to case and leads to GetModiCounter, with the
    // name passed on as written. ModiCounter leads to myCounter instead.
    for (const QString &kind : { u"MODI_GENE_AMSXF"_s, u"modi_x"_s, u"Modi_Y"_s })
        EXPECT_EQ(dm->GetCounter(kind, QVariant(), QVariant()), QVariant(1))
            << "GetCounter(" << kind.toStdString() << ")";
    EXPECT_EQ(dm->ModiCounter(u"MODI_Z"_s, QVariant(), QVariant()), QVariant(2));
    EXPECT_EQ(modi.kinds,
        (QStringList { u"modi:MODI_GENE_AMSXF"_s, u"modi:modi_x"_s, u"modi:Modi_Y"_s, u"my:MODI_Z"_s }));
    // without the underscore: the standard module, which knows no such counter
    EXPECT_THROW(dm->GetCounter(u"MODI"_s, QVariant(), QVariant()), CounterCallError);
    // The count stays at 4, so the name without the underscore did not reach this module.
    EXPECT_EQ(modi.kinds.size(), 4);
    // modi lives on the stack of this test, so the data module must let go of the pointer before
    // the test ends.
    dm->MCounter = nullptr;
}

TEST_F(Calls, PriceAndQuantityCountersAnswerThroughTheDataModule)
{
    const QVariantList context { u"C01"_s, dm->DBName };
    // Tax of 0.05 on 100 gives 105. The rate is not exact in binary, so the comparison allows
    // rounding; 1.5 + 2.25 = 3.75 is exact and needs none.
    EXPECT_DOUBLE_EQ(
        dm->GetCounter(u"ChangeTax"_s, QVariantList { 100, u"Y"_s, u"N"_s, QString(), 0.05 }, context)
            .toDouble(),
        105);
    EXPECT_EQ(dm->GetCounter(u"QTYADD"_s, QVariantList { u"P1"_s, 1.5, 2.25 }, context), QVariant(3.75));
    EXPECT_EQ(
        dm->GetCounter(u"CALENDAR"_s, QVariantList { u"2"_s, u"20250308"_s, 0, QString(), u"L"_s }, context),
        QVariant(u"20250308"_s));
}

namespace {

// Starts with an old item, so a list that was not emptied would show. Caption and field name are
// what the message about missing codes must contain.
class RecordingCombo : public ComboBoxTarget {
public:
    bool mapped = false;
    QStringList items { u"stale"_s };
    void setMapItems(bool value) override { mapped = value; }
    void clearItems() override { items.clear(); }
    void addItem(const QString &item) override { items << item; }
    QString caption() const override { return u"付款方式"_s; }
    QString dataField() const override { return u"TA010"_s; }
};

} // namespace

TEST_F(Calls, ReportFormatsAndFieldCodes)
{
    company(u"INSERT INTO DRVMB (MB001,MB002,MB003,MB004,MB005) VALUES ('TAXPB97','B格式','02','HP','x'),"
            u"('TAXPB97','A格式','01','PDF',''),('OTHER','C','03','','')"_s);
    QStringList items { u"stale"_s };
    EXPECT_TRUE(dm->GetDRVMB(u"TAXPB97"_s, items));
    // The old item is gone, the rows follow MB003 and not the order of insertion, and the format
    // of the other program is left out. The x in MB005 does not appear in the text.
    EXPECT_EQ(items, (QStringList { u"A格式    (01) PDF"_s, u"B格式    (02) HP"_s }));

    RecordingCombo combo;
    // Without codes the call still returns true and empties the list; the message tells the user
    // which field to set up.
    EXPECT_TRUE(dm->getDRVMD(u"PAY"_s, &combo));
    EXPECT_TRUE(combo.mapped);
    EXPECT_EQ(combo.items, QStringList());
    EXPECT_EQ(texts(), QStringList { u"請先至ZUZURI 欄位代號名稱建立(DRVPI31) 設定 付款方式 TA010"_s });
    company(u"INSERT INTO DRVMD (MD001,MD002,MD003) VALUES ('PAY','2','月結'),('PAY','1','現金')"_s);
    EXPECT_TRUE(dm->getDRVMD(u"PAY"_s, &combo));
    // An item is the code and its name, then a tab and the code again as the stored value, as a
    // mapped combo box expects. The codes are sorted, so 1 comes before 2.
    EXPECT_EQ(combo.items, (QStringList { u"1:現金\t1"_s, u"2:月結\t2"_s }));
    // Without a combo box the call returns false and shows a message; no exception reaches the
    // caller.
    EXPECT_FALSE(dm->getDRVMD(u"PAY"_s, nullptr));
    EXPECT_TRUE(texts().last().startsWith(u"getDRVMD ERROR:"_s));
}
