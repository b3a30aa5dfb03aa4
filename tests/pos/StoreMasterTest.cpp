// The store master: defaults, the online-shop check, the lookups of the coded
// fields, the masked secrets, the expiry date typed as a date, the customers'
// panel and the terminals' call.
#include "PosFixture.h"

#include "controls/EditControls.h"
#include "controls/ZtControls.h"
#include "forms/BrowseTyping.h"
#include "forms/LayoutFaults.h"
#include "pos/StoreRules.h"
#include "pos/forms/POSPI24.h"

#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <QTest>

using namespace qntest;

namespace {

// The form under test with its child windows cut off: a request to open one is written down and
// reported as done, so no second window appears during a test.
class RecordingPOSPI24 : public TfrmPOSPI24 {
public:
    using TfrmPOSPI24::TfrmPOSPI24;
    // One entry for each child form asked for, as form|prId|action|sqlWhere|modal. The last part
    // is empty when the call is not modal, which leaves a trailing bar.
    QStringList calls;
    // Reads the arguments from CallWork, so the caller has to fill that before it asks for the
    // child form. Returning true lets the caller carry on as if the window had opened.
    bool MyShowChild(const QString &xForm, bool xDialog) override
    {
        calls << QStringList { xForm, CallWork->prId, CallWork->action, CallWork->sqlWhere,
            xDialog ? u"modal"_s : QString() }
                     .join(u'|');
        return true;
    }
};

class StoreMaster : public PosFixture {
protected:
    QStringList companyTables() const override
    {
        return PosFixture::companyTables()
            + QStringList { u"CMSMR"_s, u"COPMA"_s, u"NOTMA"_s, u"CMSMC"_s, u"CMSME"_s, u"CMSMQ"_s,
                  u"ACTMA"_s };
    }
    void SetUp() override
    {
        // The base set-up has to come first, because the scripts and inserts below work on its
        // databases through dm.
        PosFixture::SetUp();
        for (const QString &seed :
            { u"OpenWin_cashier"_s, u"OpenWin_admin"_s, u"OpenWin_sales"_s, u"OpenWin_exchange"_s })
            runScript(dm->SysConnection, u"seed/system/"_s + seed + u".SQL"_s);
        exec(u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES "
             u"('U1','POSPI24','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        // Both rows are areas by name, but only N1 has kind "3". N2 exists under kind "2", so a
        // check that looked at the code alone would wrongly take it.
        exec(u"INSERT INTO CMSMR (MR001,MR002,MR003) VALUES ('3','N1','北區'),('2','N2','別種')"_s);
        exec(u"INSERT INTO COPMA (MA001,MA002) VALUES ('C001','網購客戶')"_s);
        exec(u"INSERT INTO NOTMA (MA001,MA002) VALUES ('B01','一銀')"_s);
        exec(u"INSERT INTO CMSME (ME001,ME002) VALUES ('D01','門市部')"_s);
        // A store's code is its warehouse's code.
        exec(u"INSERT INTO CMSMC (MC001,MC002) VALUES ('S01','一號店')"_s);
        exec(u"INSERT INTO CMSMV (MV001,MV002) VALUES ('E01','王襄理')"_s);
        // MQ003 tells the two slip types apart: A23 is taken where kind "23" is wanted and C24
        // where "24" is, and each is refused in the other's place.
        exec(
            u"INSERT INTO CMSMQ (MQ001,MQ002,MQ003) VALUES ('A23','門市銷貨','23'),('C24','門市銷退','24')"_s);
        exec(u"INSERT INTO ACTMA (MA001,MA003) VALUES ('1101','現金')"_s);
    }
    // Gives a created but not yet shown form. Messages from creation are cleared, so a test sees
    // only what its own steps raise.
    std::unique_ptr<RecordingPOSPI24> open()
    {
        auto f = std::make_unique<RecordingPOSPI24>(nullptr, dm.get());
        // The unique_ptr owns the form. If Qt also deleted it on close, it would be destroyed
        // twice.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->FormCreate();
        // A Tag of -1 after FormCreate counts as a failed opening. This is an EXPECT because
        // ASSERT cannot be used in a function that returns a value, and the texts are read before
        // the next line clears them.
        EXPECT_NE(f->Tag, -1) << texts().join(u'|').toStdString();
        messages->clear();
        return f;
    }
    // The result says whether the field took the value. Tests rely on false for a refused code.
    static bool put(TDataSet &xData, const QString &xField, const QString &xValue)
    {
        return putText(xData, xField, xValue);
    }
    // A new store with every required field.
    std::unique_ptr<RecordingPOSPI24> newStore(const QString &xCode)
    {
        // The record is left in insert state, not stored; the test decides when to call DoMyOk. N1
        // and D01 must match rows seeded in SetUp, or their lookups would refuse them.
        auto f = open();
        EXPECT_TRUE(f->DoMyInsert());
        TDataSet &m = f->qryMaster;
        for (const auto &[field, value] : { std::pair { u"MC001"_s, xCode }, { u"MC002"_s, u"二號店"_s },
                 { u"MC005"_s, u"N1"_s }, { u"MC037"_s, u"D01"_s }, { u"MC028"_s, u"1,3,5"_s },
                 { u"MC029"_s, u"04595257"_s }, { u"MC030"_s, u"一號公司"_s }, { u"MC041"_s, u"100"_s } })
            EXPECT_TRUE(put(m, field, value)) << field.toStdString() << texts().join(u'|').toStdString();
        return f;
    }
};

} // namespace

// Follows one new store from its defaults through a refused confirm to a stored row. The refusal
// must leave the insert open, because the same record is then corrected and confirmed again.
TEST_F(StoreMaster, NewStoreDefaultsAndTheOnlineShopCheck)
{
    auto f = newStore(u"S02"_s);
    EXPECT_EQ(f->windowTitle(), u"門市資料建立(POSPI24)"_s);
    // The terminals' button stays disabled while the store is still being inserted, and is
    // expected to be enabled once DoMyOk has stored it.
    EXPECT_FALSE(f->btnPOSPI09->isEnabled());
    TDataSet &m = f->qryMaster;
    QStringList defaults;
    for (const QString &name :
        u"MC007,CHGPRICE,ISSUMOPEN,ISVOUCHUSE,VOUCHPRINT,CLERKCHANGE,ISVOUCHCOIN,TIMEDAY,MC010,"
        u"MC048,CUSTOMORDER,PRODQTY,VOUCHKIND,PRODTAX,VOUCHPROD,ISADDNEW,ISPAYKIND2,ISPAYKIND3,"
        u"ISPAYKIND4"_s.split(u','))
        defaults << m.fieldByName(name).asString();
    // The values are joined in the order of the names: the ten from MC007 to MC048 are N,
    // CUSTOMORDER, PRODQTY and VOUCHKIND are 1, PRODTAX is 2, VOUCHPROD is 0, and ISADDNEW and the
    // three ISPAYKIND fields are Y. A new name needs its value at the same position.
    EXPECT_EQ(defaults.join(QString()),
        u"NNNNNNNNNN1112"
        u"0YYYY"_s);
    EXPECT_EQ(m.fieldByName(u"MC005C"_s).asString(), u"北區"_s);
    EXPECT_EQ(m.fieldByName(u"MC037C"_s).asString(), u"門市部"_s);

    // With MC007 at "Y" the customer code MC006 becomes required; newStore left it empty, so the
    // confirm is refused.
    m.fieldByName(u"MC007"_s).setAsString(u"Y"_s);
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(texts(), QStringList { u"客戶代號 不可空白"_s });
    EXPECT_EQ(m.state(), plat::db::DataSetState::Insert);
    messages->clear();
    EXPECT_TRUE(put(m, u"MC006"_s, u"C001"_s));
    EXPECT_EQ(m.fieldByName(u"MC006C"_s).asString(), u"網購客戶"_s);
    ASSERT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    EXPECT_TRUE(f->btnPOSPI09->isEnabled());
    // The stored parts run together: S02, C001, Y for MC007, Y for ISADDNEW and 2 for PRODTAX give
    // S02C001YY2.
    EXPECT_EQ(column(u"SELECT MC001+MC006+MC007+ISADDNEW+PRODTAX FROM POSMC WHERE MC001='S02'"_s),
        QStringList { u"S02C001YY2"_s });
}

TEST_F(StoreMaster, RequiredFieldsAreMarkedAndNamedAllAtOnce)
{
    auto f = open();
    f->show();
    QCoreApplication::processEvents();
    const QColor required = RequiredColor();
    // Edits are found by object name, which equals the field name. These are the same eight fields
    // newStore fills, so a new required field has to be added in both places.
    for (const QString &name : u"MC001,MC002,MC005,MC028,MC029,MC030,MC037,MC041"_s.split(u','))
        if (auto *edit = f->findChild<TztDBEdit *>(name))
            EXPECT_EQ(edit->palette().color(QPalette::Base), required) << name.toStdString();
        else
            ADD_FAILURE() << "no edit of " << name.toStdString();
    // TEL1 is the counter-example: without an optional field to compare, a form that coloured each
    // edit would pass too. The ASSERT guards the dereference on the next line.
    ASSERT_NE(f->findChild<TztDBEdit *>(u"TEL1"_s), nullptr);
    EXPECT_NE(f->findChild<TztDBEdit *>(u"TEL1"_s)->palette().color(QPalette::Base), required);

    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &m = f->qryMaster;
    EXPECT_TRUE(put(m, u"MC001"_s, u"S02"_s));
    EXPECT_TRUE(put(m, u"MC002"_s, u"二號店"_s));
    EXPECT_TRUE(put(m, u"MC005"_s, u"N1"_s));
    messages->clear();
    EXPECT_FALSE(f->DoMyOk());
    // Three of the eight required fields were filled, so the other five must appear together in a
    // single message. The department, MC037, comes before MC028, so the order is not that of the
    // field numbers.
    EXPECT_EQ(
        texts(), QStringList { u"部門代號、補貨週期、賣方統一編號、賣方公司名稱、郵遞區號 不可空白"_s });
    EXPECT_EQ(m.state(), plat::db::DataSetState::Insert);
}

TEST_F(StoreMaster, CodedFieldsAreLookedUp)
{
    auto f = newStore(u"S03"_s);
    TDataSet &m = f->qryMaster;
    // The cases run in turn on one record, so an accepted value is what a later refusal must leave
    // standing. MC038 takes A23, then refuses C24 and still holds A23.
    const struct {
        QString field, value;
        bool accepted;
        // Left empty when there is no name to compare, as for refused values and for accepted
        // codes such as MC024 and MC043.
        QString nameField, name;
    } cases[] = {
        { u"MC005"_s, u"N2"_s, false, {}, {} }, // an area of another kind
        { u"MC038"_s, u"A23"_s, true, u"MC038C"_s, u"門市銷貨"_s }, { u"MC038"_s, u"C24"_s, false, {}, {} },
        { u"MC039"_s, u"C24"_s, true, u"MC039C"_s, u"門市銷退"_s }, { u"MC039"_s, u"A23"_s, false, {}, {} },
        { u"MC040"_s, u"A23"_s, true, u"MC040C"_s, u"門市銷貨"_s },
        { u"MC026"_s, u"B01"_s, true, u"MC026C"_s, u"一銀"_s }, { u"MC027"_s, u"B99"_s, false, {}, {} },
        { u"MC200"_s, u"E01"_s, true, u"MC200C"_s, u"王襄理"_s }, { u"MC024"_s, u"1101"_s, true, {}, {} },
        { u"MC025"_s, u"9999"_s, false, {}, {} }, { u"MC043"_s, u"C001"_s, true, {}, {} },
        { u"MC036"_s, u"S01"_s, true, u"MC036C"_s, u"一號店"_s }, // a store is a warehouse
        { u"MC001"_s, u"S01"_s, false, {}, {} }, // a store code taken
    };
    for (const auto &c : cases) {
        const QString before = m.fieldByName(c.field).asString();
        messages->clear();
        EXPECT_EQ(put(m, c.field, c.value), c.accepted)
            << c.field.toStdString() << ' ' << c.value.toStdString();
        EXPECT_EQ(m.fieldByName(c.field).asString(), c.accepted ? c.value : before) << c.field.toStdString();
        // A refusal must say something and an accepted value must stay silent, so the two
        // conditions have to agree.
        EXPECT_EQ(texts().isEmpty(), c.accepted) << c.field.toStdString();
        if (!c.nameField.isEmpty()) {
            EXPECT_EQ(m.fieldByName(c.nameField).asString(), c.name) << c.field.toStdString();
        }
    }
}

// The pick buttons after 修改 list only what the field's check takes, and the
// row picked fills the code and its name.
TEST_F(StoreMaster, PicksListTheKindTheirCheckTakes)
{
    // The added area and sales slip type give two of the lists a second row, so picking it shows
    // that the answer was followed rather than the first row taken.
    exec(u"INSERT INTO CMSMR (MR001,MR002,MR003) VALUES ('3','S1','南區')"_s);
    exec(u"INSERT INTO CMSMQ (MQ001,MQ002,MQ003) VALUES ('B23','網購銷貨','23')"_s);
    dmMIS = dm.get(); // the lookup window's data module
    // Clears the global pointer also when an ASSERT leaves the test early, so it does not outlive
    // dm. Being declared before the form, it runs after the form is destroyed.
    const auto unset = qScopeGuard([] { dmMIS = nullptr; });
    auto f = open();
    f->DoDirectQuery(u"POSMC.MC001='S01'"_s);
    ASSERT_TRUE(f->DoMyEdit());
    TDataSet &m = f->qryMaster;
    const struct {
        QString field, listed, picked, nameField, name;
    } cases[] = {
        { u"MC005"_s, u"N1,S1"_s, u"S1"_s, u"MC005C"_s, u"南區"_s }, // areas only, not the kind "2" row
        { u"MC038"_s, u"A23,B23"_s, u"B23"_s, u"MC038C"_s, u"網購銷貨"_s }, // sales slip types
        { u"MC039"_s, u"C24"_s, u"C24"_s, u"MC039C"_s, u"門市銷退"_s }, // sales return types
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        auto *edit = qobject_cast<TZTBtnEdit *>(f->FieldControl(c.field));
        ASSERT_NE(edit, nullptr);
        messages->clear();
        // The answer is the row's position counted from 1: S1 in "N1,S1" has index 1 and is
        // answered with "2". It has to be set before the trigger, which opens the window and uses
        // it.
        messages->presetInputs({ QString::number(c.listed.split(u',').indexOf(c.picked) + 1) });
        edit->lookupAction()->trigger();
        ASSERT_EQ(messages->recorded().size(), 1) << texts().join(u'|').toStdString();
        EXPECT_EQ(messages->recorded().first().request.caption, u"開窗查詢"_s);
        QStringList listed;
        // The first two lines of the window's text are skipped; in the remaining ones the code is
        // the second tab-separated column.
        for (const QString &line : texts().first().split(u"\r\n"_s).mid(2))
            listed << line.section(u'\t', 1, 1);
        EXPECT_EQ(listed.join(u','), c.listed);
        EXPECT_EQ(m.fieldByName(c.field).asString(), c.picked);
        EXPECT_EQ(m.fieldByName(c.nameField).asString(), c.name);
    }
    f->DoMyCancel();
}

TEST_F(StoreMaster, SecretsAreMaskedAndThePasswordUpperCased)
{
    exec(u"UPDATE POSMC SET MC012='remote1',MC046='REG-9' WHERE MC001='S01'"_s);
    auto f = open();
    f->DoDirectQuery(u"POSMC.MC001='S01'"_s);
    TDataSet &m = f->qryMaster;
    // The names come from StoreRules, so a secret field added there is checked here as well.
    for (const QString &name : StoreRules::SecretFields()) {
        auto *edit = qobject_cast<QLineEdit *>(f->FieldControl(name));
        ASSERT_NE(edit, nullptr) << name.toStdString();
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << name.toStdString();
        EXPECT_FALSE(m.fieldByName(name).visible) << name.toStdString(); // not in the browse grid
        // The shown text must not hold the first two characters of the value. An empty value would
        // fail, since any string contains the empty string, so the S01 row needs a value in each
        // secret field.
        EXPECT_FALSE(m.fieldByName(name).displayText().contains(m.fieldByName(name).asString().left(2)))
            << name.toStdString();
    }
    ASSERT_TRUE(f->DoMyEdit());
    EXPECT_TRUE(put(m, u"PASSWORD"_s, u"pw9x"_s));
    EXPECT_EQ(m.fieldByName(u"PASSWORD"_s).asString(), u"PW9X"_s);
    EXPECT_EQ(m.fieldByName(u"PASSWORD"_s).displayText(), u"****"_s);
}

// The expiry date typed key by key as the user's date style shows it (ROC year,
// "/"): with the separators or the digits alone, stored "YYYYMMDD"; a day that
// does not exist is refused and the stored date shown again.
TEST_F(StoreMaster, ExpiryDateIsTypedAsADate)
{
    // The date style is set before the form opens, because the first check reads the date as the
    // form initially shows it. In this style 2026 is year 115, being 2026 minus 1911.
    glb.glb.DateKind = 5;
    glb.glb.DateSymbol = u"/"_s;
    exec(u"UPDATE POSMC SET MC004='20261231' WHERE MC001='S01'"_s);
    auto f = open();
    f->show();
    // The window must be active for setFocus and the Tab key to move the keyboard focus.
    QApplication::setActiveWindow(f.get());
    TDataSet &m = f->qryMaster;
    TField &expiry = m.fieldByName(u"MC004"_s);
    auto *edit = qobject_cast<QLineEdit *>(f->FieldControl(u"MC004"_s));
    ASSERT_NE(edit, nullptr);
    // the stored date as the form first shows it, while browsing
    EXPECT_EQ(edit->text(), u"115/12/31"_s);
    ASSERT_TRUE(f->DoMyEdit());
    // Selecting the old text first makes the keys replace it, and Tab leaves the field, which ends
    // the entry.
    const auto type = [edit](const QString &xKeys) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, xKeys);
        QTest::keyClick(edit, Qt::Key_Tab);
    };
    for (const QString &keys : { u"115/12/15"_s, u"1151215"_s }) {
        SCOPED_TRACE(keys.toStdString());
        // Puts another date back before each spelling; otherwise the second one would pass on the
        // value stored by the first.
        expiry.setAsString(u"20240315"_s);
        messages->clear();
        type(keys);
        EXPECT_EQ(texts(), QStringList());
        EXPECT_EQ(expiry.asString(), u"20261215"_s);
        EXPECT_EQ(edit->text(), u"115/12/15"_s);
    }
    // Month 13 does not exist, and year 115 is 2026, which is not a leap year and has no 29
    // February. The date kept is the 20261215 left by the loop above.
    for (const QString &keys : { u"115/13/45"_s, u"115/02/29"_s, u"1151301"_s }) {
        SCOPED_TRACE(keys.toStdString());
        messages->clear();
        type(keys);
        EXPECT_EQ(texts(), QStringList { u"日期格式輸入錯誤"_s });
        EXPECT_EQ(expiry.asString(), u"20261215"_s);
        EXPECT_EQ(edit->text(), u"115/12/15"_s);
    }
    f->DoMyCancel();
}

TEST_F(StoreMaster, CustomersPanelAndTerminals)
{
    for (const auto &[custom, shown] :
        { std::pair { u"OXAR"_s, true }, { u"PLV"_s, true }, { u"RQT"_s, true }, { u"QN"_s, false } }) {
        // CustomID is set before each opening, and a fresh form is made for each customer.
        glb.glb.CustomID = custom;
        auto f = open();
        // The form is not shown here, so isVisible would be false for each customer. isVisibleTo
        // tells whether the panel would appear if the form did.
        EXPECT_EQ(f->pnlOxar->isVisibleTo(f.get()), shown) << custom.toStdString();
    }
    glb.glb.CustomID = u"QN"_s;
    // The stored code is S'9, with its quote doubled in the SQL text. The button must double it
    // again in the filter it passes on, as the expected STORENO='S''9' shows.
    exec(u"INSERT INTO POSMC (MC001,MC002) VALUES ('S''9','引號店')"_s);
    auto f = open();
    f->DoDirectQuery(u"POSMC.MC001='S''9'"_s);
    f->btnPOSPI09Click();
    EXPECT_EQ(f->calls, QStringList { u"收銀機台資料建立(POSPI09)|POSPI09|BROWSE|STORENO='S''9'|modal"_s });
}

// While the form browses its fields take no typing: the keys change neither the
// record nor what is shown after moving away and back, and a later 修改 and 確定
// store nothing of them. After 修改 the typing is stored.
TEST_F(StoreMaster, TypingWhileBrowsingChangesNothing)
{
    // Fills the required fields of S01, so that the later confirm is not refused for a reason this
    // test is not about.
    exec(u"UPDATE POSMC SET MC011='MID',MC005='N1',MC037='D01',MC028='1,3,5',MC029='04595257',"
         u"MC030='一號公司',MC041='100' WHERE MC001='S01'"_s);
    // The second store gives the test a record to move to and back from, with its own text in
    // MC011.
    exec(u"INSERT INTO POSMC (MC001,MC002,MC011) VALUES ('S02','二號店','TWO')"_s);
    auto f = open();
    f->DoDirectQuery(u"POSMC.MC001 IN ('S01','S02')"_s);
    f->show();
    QApplication::setActiveWindow(f.get());
    TDataSet &m = f->qryMaster;
    m.first();
    ASSERT_EQ(m.fieldByName(u"MC001"_s).asString(), u"S01"_s);
    auto *note = qobject_cast<QLineEdit *>(f->FieldControl(u"MC011"_s));
    ASSERT_NE(note, nullptr);
    // The stored rows and the messages are passed as lambdas, so the helper reads them at the
    // moment it checks and not once before the typing.
    expectTypingOnlyWhileEditing(
        *f, u"MC001"_s, note, u"MC011"_s, u"TWO"_s,
        [this] { return rows(u"SELECT MC011 FROM POSMC ORDER BY MC001"_s); }, [this] { return texts(); });
    EXPECT_EQ(texts(), QStringList());
}
