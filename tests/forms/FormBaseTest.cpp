/*
 * Checks the behaviour that forms inherit from their base classes: program code and rights, SQL
 * runs with their result lines, calls to other forms, number and system values, stored field
 * checks and data binding. Job forms are created on the fixture's data module, dialogs are built
 * directly, and results are read from public members, the messages in texts() and rows fetched
 * with column(). Rights are read while a form is being created, so a grant has to come first.
 * CallWork and Glb are shared with the forms, which makes the order of steps within a test matter.
 */
#include "FormFixture.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "forms/FormRegistry.h"
#include "forms/frmBaseDlg.h"

using namespace qntest;

namespace {

class FormBase : public FormFixture {
protected:
    // Inserts the rights row of user U1 for a program. The characters of flags fill MG003 to MG010
    // in order, so exactly eight are needed: "YYNYNYNN" gives MG003='Y', MG004='Y', MG005='N' and
    // so on. With another length the values no longer match the column list and the insert fails.
    void grant(const QString &program, const QString &flags)
    {
        QStringList values;
        for (const QChar flag : flags)
            values << u'\'' + QString(flag) + u'\'';
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
            + program + u"',"_s + values.join(u',') + u')');
    }
};

// A job whose Init switches the rights check on, optionally under another code.
class TfrmJOBT02 : public TfrmBatch {
    Q_OBJECT
public:
    using TfrmBatch::TfrmBatch;
    // Both members are set before the base call so that they hold when the rights are checked
    // during creation. An empty override leaves the code taken from the class name, JOBT02.
    bool Init() override
    {
        if (!codeOverride.isEmpty())
            PRID = codeOverride;
        CheckPower = true;
        return TfrmBatch::Init();
    }
    // Static because creation already runs Init, before the test has an object on which it could
    // set anything.
    inline static QString codeOverride;
};

// Makes the class known to FormRegistry, which the test of creation by name depends on.
QN_REGISTER_FORM(TfrmJOBT02)

} // namespace

TEST_F(FormBase, ProgramCodeFromTheClassNameOrSetByInit)
{
    auto form = job();
    EXPECT_EQ(form->PRID, u"JOBT01"_s);
    EXPECT_EQ(form->FUserID, u"U1"_s);
    EXPECT_EQ(form->FDBName, u"DEMO"_s);
    EXPECT_EQ(form->Tag, 0);

    grant(u"JOBT99"_s, u"YNNNNNNN"_s);
    TfrmJOBT02::codeOverride = u"JOBT99"_s;
    std::unique_ptr<TfrmJOBT02> other(CreateForm<TfrmJOBT02>(nullptr, dm.get()));
    // Cleared at once, or the forms created later would take JOBT99 as their code as well.
    TfrmJOBT02::codeOverride.clear();
    EXPECT_EQ(other->PRID, u"JOBT99"_s);
    EXPECT_EQ(other->Tag, 0);
}

TEST_F(FormBase, RightsRefuseAUserWithoutARowAndReadTheFlags)
{
    std::unique_ptr<TfrmJOBT02> refused(CreateForm<TfrmJOBT02>(nullptr, dm.get()));
    EXPECT_EQ(refused->Tag, -1);
    EXPECT_FALSE(refused->QueryPower);
    EXPECT_EQ(texts(), QStringList { u"無此程式權限:JOBT02"_s });

    // The flags mix 'Y' and 'N' so that the edit right differs from the others; a form granting
    // everything or nothing would fail. A second form is needed because the first keeps the
    // refusal from its own creation.
    grant(u"JOBT02"_s, u"YYNYNYNN"_s);
    std::unique_ptr<TfrmJOBT02> allowed(CreateForm<TfrmJOBT02>(nullptr, dm.get()));
    EXPECT_EQ(allowed->Tag, 0);
    EXPECT_TRUE(allowed->AddPower);
    EXPECT_FALSE(allowed->EditPower);
    EXPECT_TRUE(allowed->DelPower);
    EXPECT_TRUE(allowed->OutputPower);
    // Without the edit right the administrator mode stays off.
    allowed->mnuAdmin->trigger();
    EXPECT_FALSE(allowed->AdminMode);

    // This job form does not switch the rights check on, so it may edit without a grant and the
    // administrator mode can be entered.
    auto unchecked = job();
    EXPECT_TRUE(unchecked->EditPower);
    unchecked->mnuAdminClick();
    EXPECT_TRUE(unchecked->AdminMode);
}

// Runs the same failing statement twice, changing only the last argument of JustDoSQL. With false
// it returns false and shows no message; with true it shows one and throws plat::Abort. Both runs
// write an "XXX " line to the result and a row to SYSKD, hence the count of 2.
TEST_F(FormBase, RunSqlFailureLogsAnErrorLineAndAbortsSilentlyWhenAsked)
{
    auto form = job();
    EXPECT_FALSE(
        form->JustDoSQL(&form->test().qryTemp, u"SELECT * FROM NOSUCHTABLE"_s, QVariantList {}, 0, false));
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_TRUE(form->resultText().startsWith(u"XXX "_s)) << form->resultText().toStdString();
    EXPECT_TRUE(form->resultText().contains(u"NOSUCHTABLE"_s));

    // Emptied so that the later check of the result text can only be met by the second run.
    form->clearResult();
    EXPECT_THROW(
        form->JustDoSQL(&form->test().qryTemp, u"SELECT * FROM NOSUCHTABLE"_s, QVariantList {}, 0, true),
        plat::Abort);
    EXPECT_EQ(texts().size(), 1);
    EXPECT_TRUE(form->resultText().startsWith(u"XXX "_s));
    // The error row of the run is in SYSKD.
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM ##SYSKD"_s), QStringList { u"2"_s });
}

TEST_F(FormBase, FirstShowingRegistersAMissingProgramCode)
{
    auto form = job();
    form->FormShow();
    EXPECT_EQ(column(u"SELECT MB001 FROM ##ADMMB"_s), QStringList { u"JOBT01"_s });
    // A second form of the same class finds its code registered and adds no row, so the count
    // stays 1.
    auto again = job();
    again->FormShow();
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM ##ADMMB"_s), QStringList { u"1"_s });
}

TEST_F(FormBase, CallsFillTheCallRecordAndReachTheMainForm)
{
    auto form = job();
    QString message;
    // No main form registered: nothing opens, and a caller other than the dispatcher gets the hint.
    EXPECT_TRUE(form->CallWorkBatch(u"OTHER1"_s, QString(), u"sp01=1"_s, message));
    // The call returns true although nothing was opened; the caller learns of it only from the
    // message.
    EXPECT_EQ(message, u"XXX OTHER1 沒呼叫到外部. 也可能系統程式建立作業(ADMPI86) 沒設."_s);
    EXPECT_EQ(CallWork->ownerPrId, u"JOBT01"_s);
    EXPECT_EQ(CallWork->action, u"Execute"_s);
    EXPECT_EQ(CallWork->defaultValue, u"sp01=1"_s);

    StandInMain main(dm.get());
    dm->MyMainForm = &main;
    // A leftover condition that must not reach the next call: the insert is recorded below as
    // "Insert|", with nothing after the bar.
    CallWork->sqlWhere = u"old"_s;
    // With an empty caption the code in brackets is used, here "(SYSAI85)".
    form->CallWorkInsert(u"SYSAI85"_s, QString(), u"PROGID=JOBT01"_s, true);
    EXPECT_EQ(main.captions, QStringList { u"(SYSAI85)"_s });
    form->CallWorkBrowse(u"SYSAI80"_s, u"訊息(SYSAI80)"_s, u" 1=1 "_s, false);
    EXPECT_EQ(main.captions.last(), u"訊息(SYSAI80)"_s);
    EXPECT_EQ(main.calls, (QStringList { u"Insert|"_s, u"Browse| 1=1 "_s }));
    // Neither opened here: the record is left empty for the next form.
    EXPECT_TRUE(CallWork->prId.isEmpty());
    EXPECT_TRUE(CallWork->sqlWhere.isEmpty());
    EXPECT_FALSE(form->MyShowChild(u"(NOSUCH)"_s, true));
}

TEST_F(FormBase, NumberFieldSlotsAndSystemValues)
{
    auto form = job();
    // A slot takes entries of the form dataset:field,field, parted by semicolons; the blank before
    // TAX is ignored.
    form->NumberFields[2] = u"qryMain:AMT, TAX;qryTemp:PRICE"_s;
    form->NumberFields[6] = u"qryTemp:QTY"_s;
    form->NumberLength[6] = 3;
    // Names match without regard to case, so QRYMAIN and tax find the entry qryMain:TAX. QTY is
    // listed for qryTemp only: there it gets the 3 from NumberLength[6], while qryMain with QTY
    // gives -1, the answer for a field in no slot.
    const struct {
        QString dataSet, field;
        int decimals;
    } cases[] = { { u"qryMain"_s, u"AMT"_s, 2 }, { u"QRYMAIN"_s, u"tax"_s, 2 },
        { u"qryTemp"_s, u"PRICE"_s, 2 }, { u"qryTemp"_s, u"QTY"_s, 3 }, { u"qryMain"_s, u"QTY"_s, -1 },
        { u"qryOther"_s, u"AMT"_s, -1 } };
    for (const auto &c : cases)
        EXPECT_EQ(form->NumberDecimals(c.dataSet, c.field), c.decimals)
            << "NumberDecimals(" << c.dataSet.toStdString() << "," << c.field.toStdString() << ")";

    // Positions count from 0, and a name such as SYS003 stands for the number after its prefix: 3
    // gives NTD, 4 gives 0.05.
    Glb->SysValue = QStringList { u"5"_s, u"1"_s, u"/"_s, u"NTD"_s, u"0.05"_s };
    EXPECT_EQ(form->GetSysValue(4), u"0.05"_s);
    EXPECT_EQ(form->GetSysValue(u"SYS003"_s), u"NTD"_s);
    EXPECT_EQ(form->test().GetSystemValue(u"Sys004"_s), u"0.05"_s);
    // GetSystemValue answers a foreign prefix with an empty string and no message, whereas
    // GetSysValue reports a name it cannot read.
    EXPECT_EQ(form->test().GetSystemValue(u"XYZ004"_s), QString());
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(form->GetSysValue(u"SYSX"_s), QString());
    EXPECT_EQ(texts(), QStringList { u"GetSysValue Error:SYSX"_s });
}

TEST_F(FormBase, DateValidatorRefusesAnInvalidDateWhileEditing)
{
    auto form = job();
    TADOQuery &q = form->test().qryTemp;
    // The validators look at the text of the field they are given, so a plain ID column can stand
    // in for a date. The edit is cancelled at the end and nothing is stored.
    ASSERT_TRUE(form->JustDoSQL(&q, u"SELECT ID FROM JOBSRC WHERE ID='A'"_s, QVariantList {}, 0, true));
    q.edit();
    TField &field = q.fieldByName(u"ID"_s);
    // 2024 is a leap year, so 29 February passes; an empty value counts as not entered and passes
    // too.
    for (const QString &value : { u"20240229"_s, u""_s })
        EXPECT_NO_THROW((field.setAsString(value), form->DateFieldValidate(field)))
            << "DateFieldValidate(" << value.toStdString() << ")";
    // 2023 has no 29 February, and the 202413 below has a month 13.
    field.setAsString(u"20230229"_s);
    EXPECT_THROW(form->DateFieldValidate(field), plat::Abort);
    field.setAsString(u"202413"_s);
    EXPECT_THROW(form->YMFieldValidate(field), plat::Abort);
    EXPECT_EQ(texts(), (QStringList { u"日期格式輸入錯誤"_s, u"日期格式輸入錯誤"_s }));
    q.cancel();
}

TEST_F(FormBase, StoredChecksFindFillAndRefuse)
{
    // The check is kept as data: a query, a condition with a parameter for the entered value, and
    // the columns to return. NAME is the ID with an X added, so a value found for B is recognised
    // as BX.
    dm->SysConnection.execute(
        u"INSERT INTO OpenWin (MainTable,ITEM,TYPE,SQLSelect,SQLWhere,SQLReturn) VALUES ('JOBSRC','V01','V',"
        u"'SELECT ID, ID+''X'' AS NAME FROM DEMO..JOBSRC','WHERE ID=:ID','ID,NAME')"_s);
    dm->ADOConnection1.execute(u"CREATE TABLE JOBEDIT (CODE varchar(10), NAME varchar(20))"_s);
    dm->ADOConnection1.execute(u"INSERT INTO JOBEDIT (CODE,NAME) VALUES ('B','')"_s);
    auto form = job();
    TADOQuery &q = form->test().qryTemp;
    ASSERT_TRUE(form->JustDoSQL(&q, u"SELECT CODE,NAME FROM JOBEDIT"_s, QVariantList {}, 0, true));
    q.edit();
    TField &code = q.fieldByName(u"CODE"_s);
    // The target list ",NAME" lines up with the returned columns ID,NAME: nothing is named for ID,
    // and the second value, BX, goes to the NAME field of the edited row.
    EXPECT_TRUE(form->BasCheck(&code, u"JOBSRC"_s, u"V01"_s, u",NAME"_s, u"E"_s));
    EXPECT_EQ(q.fieldByName(u"NAME"_s).asString(), u"BX"_s);

    QVariant out;
    EXPECT_TRUE(form->CheckValue0(u"JOBSRC"_s, u"V01"_s, QVariantList { u"C"_s }, out));
    EXPECT_EQ(out, QVariant(QVariantList { u"C"_s, u"CX"_s }));
    // A miss in FieldCheck with "E" shows a message and returns false; BasCheck with the same
    // letter throws.
    EXPECT_FALSE(form->FieldCheck(u"JOBSRC"_s, u"V01"_s, QVariantList { u"Q"_s }, out, 0, u"E"_s));
    EXPECT_EQ(texts(), QStringList { u"資料輸入錯誤!"_s });

    code.setAsString(u"Q"_s);
    // The last argument decides what a miss does: "N" only returns false, "E" throws plat::Abort
    // after a message naming the field and its value.
    EXPECT_FALSE(form->BasCheck(&code, u"JOBSRC"_s, u"V01"_s, QString(), u"N"_s));
    EXPECT_THROW(form->BasCheck(&code, u"JOBSRC"_s, u"V01"_s, QString(), u"E"_s), plat::Abort);
    EXPECT_EQ(texts().last(), u"輸入的 CODE 錯誤(值:Q), 請重新輸入."_s);
    // An existing key is refused.
    code.setAsString(u"A"_s);
    EXPECT_THROW(form->KeyCheck(&code, u"JOBSRC"_s, u"V01"_s, QString(), u"E"_s), plat::Abort);
    EXPECT_EQ(texts().last(), u"CODE 已經存在,請放棄修改!"_s);
    // Z is not in JOBSRC, so KeyCheck accepts it; it succeeds where BasCheck would fail.
    code.setAsString(u"Z"_s);
    EXPECT_TRUE(form->KeyCheck(&code, u"JOBSRC"_s, u"V01"_s, QString(), u"E"_s));
    q.cancel();
}

TEST_F(FormBase, DialogAnswersWithoutBlockingHeadless)
{
    TfrmBaseDlg dialog(nullptr, dm.get());
    // Called by hand because the dialog is built directly and not through CreateForm.
    dialog.FormCreate();
    EXPECT_EQ(dialog.Tag, 0);
    // ShowModal has to come back at once, as no one could answer it here and the click below would
    // never be reached. The result stays mrNone until the button is clicked.
    EXPECT_EQ(dialog.ShowModal(), plat::mrNone);
    dialog.btnOk->click();
    EXPECT_EQ(dialog.ModalResult(), plat::mrOk);
}

TEST_F(FormBase, RegisteredClassesAreCreatedByName)
{
    // The lookup ignores case; an unknown name gives a null pointer from construct and no
    // exception.
    EXPECT_TRUE(FormRegistry::contains(u"tfrmjobt02"_s));
    EXPECT_FALSE(FormRegistry::contains(u"TfrmNOSUCH"_s));
    EXPECT_EQ(FormRegistry::construct(u"TfrmNOSUCH"_s, nullptr), nullptr);
    std::unique_ptr<TfrmBase> form(FormRegistry::construct(u"TfrmJOBT02"_s, nullptr));
    ASSERT_NE(form, nullptr);
    EXPECT_NE(dynamic_cast<TfrmJOBT02 *>(form.get()), nullptr);
}

TEST_F(FormBase, DialogBindsItsDataControlsToTheDataSource)
{
    // Declared before the dialog, so it is destroyed after the controls that are bound to it.
    TDataSet data;
    data.addField(u"NAME"_s, TFieldType::String, 10);
    data.addField(u"KIND"_s, TFieldType::String, 1);
    data.addField(u"ON"_s, TFieldType::String, 1);
    data.createDataSet();
    // The two rows differ in every field, so each control has to change when the cursor moves.
    // KIND runs B, then A, so a combo box merely showing its first item would fail on the first
    // row.
    for (const auto &[name, kind, on] :
        { std::tuple { u"apple"_s, u"B"_s, u"Y"_s }, { u"pear"_s, u"A"_s, u"N"_s } }) {
        data.append();
        data.fieldByName(u"NAME"_s).setAsString(name);
        data.fieldByName(u"KIND"_s).setAsString(kind);
        data.fieldByName(u"ON"_s).setAsString(on);
        data.post();
    }
    // Appending leaves the cursor on the last row; binding is to start from apple.
    data.first();

    TfrmBaseDlg dialog(nullptr, dm.get());
    auto *edit = new TztDBEdit(&dialog);
    edit->SetDataField(u"NAME"_s);
    auto *lookup = new TZTBtnEdit(&dialog);
    lookup->SetDataField(u"KIND"_s);
    auto *combo = new TztComboBox(&dialog);
    combo->SetItems({ u"A"_s, u"B"_s });
    combo->SetDataField(u"KIND"_s);
    auto *check = new TztCheckBox(&dialog);
    check->SetDataField(u"ON"_s);
    auto *plain = new QLineEdit(u"kept"_s, &dialog);

    // One call reaches the data controls among the dialog's children, each with its field name
    // already set. The plain QLineEdit has no field and must keep its text.
    dialog.SetDataSource(&data);
    EXPECT_EQ(edit->DataSource(), &data);
    EXPECT_EQ(edit->text(), u"apple"_s);
    EXPECT_EQ(lookup->text(), u"B"_s);
    EXPECT_EQ(combo->currentText(), u"B"_s);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(plain->text(), u"kept"_s);
    // Only the cursor moves here; the controls have to follow the dataset without being bound
    // again.
    data.next();
    EXPECT_EQ(edit->text(), u"pear"_s);
    EXPECT_EQ(combo->currentText(), u"A"_s);
    EXPECT_FALSE(check->isChecked());
    // Unbinding leaves the dataset alone.
    dialog.SetDataSource(nullptr);
    EXPECT_EQ(check->DataSource(), nullptr);
}

#include "FormBaseTest.moc"
// The fixture's meta-object code, compiled here rather than in a translation unit of its own.
#include "moc_FormFixture.cpp"
