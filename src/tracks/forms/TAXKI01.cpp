/*
 * Keeps the invoice tracks of a month in TAXWA with a single-table form. The three fields together
 * are the key, but only year-month and track are shown; the input/output code is preset in
 * DefaultMaster. Handlers attached after each open convert the month, put the track in upper case
 * and check the key.
 */
#include "tracks/forms/TAXKI01.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "forms/FormRegistry.h"

#include <QFormLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXKI01::TfrmTAXKI01(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    setWindowTitle(u"發票字軌設定作業(TAXKI01)"_s);
    qryMaster.setSQL(
        { u"SELECT * FROM TAXWA"_s, u"/*WHERE*/ WHERE 0=1"_s, u"/*ORDER*/ ORDER BY WA001,WA002,WA003"_s });
    auto *fields = new QFormLayout;
    WA001 = ZtAddFieldRow(fields, new TztDBEdit(tsData), &qryMaster, u"WA001"_s, u"年月"_s, u"WA001"_s);
    auto *io = new TztComboBox(tsData);
    io->MapList = true;
    io->SetItems({ u"I.進項\tI"_s, u"O.銷項\tO"_s });
    WA003 = ZtAddFieldRow(fields, io, &qryMaster, u"WA003"_s, u"進銷項"_s, u"WA003"_s);
    // The control stays bound to its field although the user does not see its row.
    fields->setRowVisible(WA003, false);
    WA002 = ZtAddFieldRow(fields, new TztDBEdit(tsData), &qryMaster, u"WA002"_s, u"字軌"_s, u"WA002"_s);
    dataLayout()->insertLayout(0, fields);
    dataLayout()->addStretch();
}

TfrmTAXKI01::~TfrmTAXKI01() = default;

bool TfrmTAXKI01::Init()
{
    MasterTable = u"TAXWA"_s;
    MasterKeys = u"WA001,WA002,WA003"_s;
    if (!TfrmSingle::Init())
        return false;
    FirstFocus = u"WA001"_s;
    QuickField.clear();
    MasterAutoSeq = false;
    return true;
}

void TfrmTAXKI01::DefaultMaster()
{
    TfrmSingle::DefaultMaster();
    // With the row of WA003 hidden, this is where a new record gets the third part of its key.
    qryMaster.fieldByName(u"WA003"_s).setAsString(u"I"_s);
}

void TfrmTAXKI01::qryMasterAfterOpen()
{
    TfrmSingle::qryMasterAfterOpen();
    TakeControlCaptions(tsData, qryMaster);
    if (TField *month = qryMaster.findField(u"WA001"_s)) {
        month->onGetText = [this](TField &f, QString &t, bool d) { YearMonthFieldGetText(f, t, d); };
        month->onSetText = [this](TField &f, const QString &t) { YearMonthFieldSetText(f, t); };
    }
    if (TField *track = qryMaster.findField(u"WA002"_s)) {
        // "ab" is stored as "AB", so a track typed in either case gives the same key.
        track->onSetText = [](TField &f, const QString &t) { f.setAsString(t.toUpper()); };
        track->onValidate = [this](TField &f) { qryMasterWA002Validate(f); };
    }
}

// Hangs on the track because it is the last key part typed: the month stands above it and WA003 is
// preset.
void TfrmTAXKI01::qryMasterWA002Validate(TField &Sender)
{
    KeyCheck(&Sender, u"#TAXWA"_s, u"001"_s, u"WA001,WA002,WA003"_s, u"E"_s);
}

QN_REGISTER_FORM(TfrmTAXKI01)

#include "moc_TAXKI01.cpp"
