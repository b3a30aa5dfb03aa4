// The tax registrations and the currencies with their exchange rates.
#include "TaxFixture.h"
#include "controls/EditControls.h"
#include "support/WithForms.h"

#include "tax/forms/CMSPI06.h"
#include "tax/forms/CMSPI14.h"

using namespace qntest;

namespace {

// Opens the registration form and the currency form over the seeded company database and drives
// them as a user would: start an insert, write fields through their handlers, then save or cancel.
// A refused write comes back as false with a message recorded, while a warning leaves the value in
// place. What a save left is read back from the tables by SQL, not from the form.
class TaxMasterForms : public WithForms<TaxFixture> { };

} // namespace

TEST_F(TaxMasterForms, RegistrationDefaultsCopiesTheNameAndChecksTheNumber)
{
    auto f = form<TfrmCMSPI14>();
    EXPECT_EQ(f->windowTitle(), u"稅籍資料建立(CMSPI14)"_s);
    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &m = f->qryMaster;
    EXPECT_EQ(m.fieldByName(u"MA014"_s).asString(), u"N"_s);
    EXPECT_EQ(m.fieldByName(u"MA015"_s).asString(), u"N"_s);
    shown();
    EXPECT_FALSE(put(m, u"MA001"_s, u"C01"_s)); // already registered
    EXPECT_EQ(shown().size(), 1);
    EXPECT_TRUE(put(m, u"MA001"_s, u"C03"_s));
    EXPECT_TRUE(put(m, u"MA002"_s, u"三號"_s));
    EXPECT_EQ(m.fieldByName(u"MA005"_s).asString(), u"三號"_s);
    EXPECT_TRUE(put(m, u"MA002"_s, u"參號"_s));
    EXPECT_EQ(m.fieldByName(u"MA005"_s).asString(), u"三號"_s); // a filled name is left
    EXPECT_TRUE(put(m, u"MA003"_s, u"11111111"_s));
    EXPECT_EQ(shown(), QStringList { u"W100021"_s });
    EXPECT_EQ(m.fieldByName(u"MA003"_s).asString(), u"11111111"_s); // kept
    EXPECT_TRUE(put(m, u"MA003"_s, u"04595257"_s));
    EXPECT_TRUE(shown().isEmpty());
    // The form stays open while the parameters are replaced, so the number check has to read its
    // switch at the time of the write: 11111111, warned about above, now passes without a message.
    setRate(u"0.05"_s, u"0"_s);
    EXPECT_TRUE(put(m, u"MA003"_s, u"11111111"_s));
    EXPECT_TRUE(shown().isEmpty()); // not checked without the switch

    EXPECT_FALSE(f->DoMyOk()); // MA004 and MA007 missing
    EXPECT_TRUE(column(u"SELECT MA001 FROM TAXMA WHERE MA001='C03'"_s).isEmpty());
    EXPECT_TRUE(put(m, u"MA004"_s, u"111222333"_s));
    EXPECT_TRUE(put(m, u"MA007"_s, u"高雄市"_s));
    EXPECT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    EXPECT_EQ(column(u"SELECT MA002+'|'+MA005+'|'+MA014+'|'+MA015 FROM TAXMA WHERE MA001='C03'"_s),
        QStringList { u"參號|三號|N|N"_s });
}

// The address lookups ("[F2]地址資料查詢") open the address dialog over the field's
// text; OK writes the edited address into that field, cancel leaves it.
TEST_F(TaxMasterForms, AddressLookupsWriteTheDialogsAddress)
{
    auto f = form<TfrmCMSPI14>();
    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &m = f->qryMaster;
    ASSERT_TRUE(put(m, u"MA007"_s, u"高雄市"_s));
    const struct {
        TztDBEdit *edit;
        QString field, typed;
    } cases[] = {
        { f->MA007, u"MA007"_s, u"高雄市前金區中正四路211號"_s },
        { f->MA008, u"MA008"_s, u"8樓"_s },
        { f->MA011, u"MA011"_s, u"高雄市"_s },
        { f->MA012, u"MA012"_s, u"高雄市前金區"_s },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        // The table above holds them as TztDBEdit; the lookup action is reached through
        // TZTBtnEdit, so a field built as another kind of edit stops here with a null cast.
        auto *edit = qobject_cast<TZTBtnEdit *>(c.edit);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->toolTip(), u"[F2]地址資料查詢"_s);
        const QString before = m.fieldByName(c.field).asString();
        messages->clear();
        messages->presetAnswers({ plat::mrCancel });
        edit->lookupAction()->trigger();
        EXPECT_EQ(m.fieldByName(c.field).asString(), before);
        messages->clear();
        messages->presetInputs({ c.typed, QString() }); // the address, then the zip code
        edit->lookupAction()->trigger();
        ASSERT_EQ(messages->recorded().size(), 2);
        EXPECT_EQ(messages->recorded().first().request.caption, u"地址輸入法"_s);
        EXPECT_EQ(messages->recorded().first().request.text, u"地址"_s);
        EXPECT_EQ(m.fieldByName(c.field).asString(), c.typed);
    }
    EXPECT_EQ(m.fieldByName(u"MA007"_s).asString(), u"高雄市前金區中正四路211號"_s); // each its own field
    f->DoMyCancel();
}

TEST_F(TaxMasterForms, RatesAreRoundedAndOnePerDate)
{
    auto f = form<TfrmCMSPI06>();
    EXPECT_EQ(f->windowTitle(), u"幣別匯率建立作業(CMSPI06)"_s);
    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &m = f->qryMaster;
    shown();
    EXPECT_FALSE(put(m, u"MF001"_s, u"USD"_s));
    EXPECT_EQ(shown().size(), 1);
    EXPECT_TRUE(put(m, u"MF001"_s, u"JPY"_s));
    EXPECT_TRUE(put(m, u"MF002"_s, u"日圓"_s));
    for (const QString &field : { u"MF003"_s, u"MF004"_s, u"MF005"_s, u"MF006"_s })
        EXPECT_TRUE(put(m, field, u"0"_s));

    TDataSet &d = f->qryDetail;
    // Adds one rate row and tells whether its date was taken. Entering the grid may already have
    // opened a new row, so append runs only where none is being inserted yet.
    const auto addRate = [&](const QString &xDate, const QString &xRate) {
        if (!f->grdDetailEnter() || d.state() != plat::db::DataSetState::Insert)
            d.append();
        try {
            d.fieldByName(u"MG002"_s).setAsString(xDate);
        } catch (const plat::Abort &) {
            // The refused date leaves a row half entered; cancelling keeps it out of the save and
            // lets the next call start afresh.
            d.cancel();
            return false;
        }
        d.fieldByName(u"MG003"_s).setText(xRate);
        d.post();
        return true;
    };
    EXPECT_TRUE(addRate(u"20240101"_s, u"31.123456"_s));
    // Four decimals are kept: the 56 behind 31.1234 rounds it up to 31.1235.
    EXPECT_DOUBLE_EQ(d.fieldByName(u"MG003"_s).asFloat(), 31.1235);
    // The date is refused although no JPY row has reached the table yet, so rows still held by the
    // form count too. The seeded USD rate of the same day did not stop the first JPY row: dates
    // are compared within one currency.
    EXPECT_FALSE(addRate(u"20240101"_s, u"31"_s));
    EXPECT_EQ(shown(), QStringList { u"E000002"_s });
    EXPECT_TRUE(addRate(u"20240102"_s, u"abc"_s));
    EXPECT_EQ(d.fieldByName(u"MG003"_s).asFloat(), 0);
    EXPECT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    // The helper never writes MG001; JPY in both rows shows that the form passes the master's key
    // down to its lines.
    EXPECT_EQ(column(u"SELECT MG001+'|'+MG002+'|'+CONVERT(varchar(20),MG003) FROM CMSMG WHERE MG001='JPY' "
                     u"ORDER BY MG002"_s),
        (QStringList { u"JPY|20240101|31.1235"_s, u"JPY|20240102|0"_s }));
}
