/*
 * Collects the conditions of TAXPB105Job on a page of two columns and hands the job to the batch
 * form. The click handlers keep dependent controls in step with their check boxes, and
 * DoExecuteBatch lets a run start only after the check of the start number. TAXPB105DateChoice
 * gives a radio group the interface of a condition control, so its choice can be read and set like
 * that of a combo box.
 */
#include "tracks/forms/TAXPB105.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/DateKinds.h"
#include "core/IdChecks.h"
#include "core/JobOptions.h"
#include "forms/FormRegistry.h"
#include "platform/Clock.h"
#include "tracks/TAXPB105Job.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The radio group "統一發票日期" / "依銷貨單日期" as a condition: its option is the item index + 1.
class TAXPB105DateChoice : public TZTRadioGroup, public ConditionControl {
public:
    using TZTRadioGroup::TZTRadioGroup;
    // Code that goes by the class name treats the group as a combo box, which fits a choice made
    // by item index.
    QString className() const override { return u"TztComboBox"_s; }
    QString componentName() const override { return objectName(); }
    int tag() const override { return 0; }
    QString caption() const override { return title(); }
    // Without a selection the index is -1, and value() then returns an empty text.
    QString text() const override { return Items().value(ItemIndex()); }
    int itemIndex() const override { return ItemIndex(); }
    QString addWhere(QString &, const QString &, const QString &) override { return QString(); }
    bool setOptionValue(const QString &xValue) override
    {
        int index = -1;
        // With the two items of rg09 the indexes -1 (no selection), 0 and 1 are accepted. An index
        // of 2 or an unreadable value returns false and leaves the selection as it was.
        if (!JobOptions::comboIndex(xValue, index) || index < -1 || index >= Items().size())
            return false;
        WriteItemIndex(index);
        return true;
    }
    // These settings have no effect on the group; its caption is the title it already has.
    void setRequired(bool) override { }
    void setCaption(const QString &) override { }
    void setValueType(TValueType) override { }
};

TfrmTAXPB105::TfrmTAXPB105(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    auto *fields = new QFormLayout;
    // The edits hold conditions and not table fields, so no dataset is bound to them.
    const auto edit = [&](const QString &xName) {
        return ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), xName);
    };
    const auto combo = [&](const QString &xName, const QStringList &xItems) {
        TztComboBox *box = ZtAddFieldRow(fields, new TztComboBox(ts01), nullptr, QString(), QString(), xName);
        box->SetItems(xItems);
        return box;
    };
    const auto check = [&](const QString &xName) {
        auto *box = new TztCheckBox(ts01);
        box->setObjectName(xName);
        return box;
    };
    const auto range = [&](const QString &xName) {
        auto *r = new TZTRange(ts01);
        r->setObjectName(xName);
        return r;
    };
    ed01 = edit(u"ed01"_s);
    ed01->setMaxLength(8);
    ed02 = edit(u"ed02"_s);
    auto *free = new QLabel(u"(發票號碼暫不管控是否有建立在每月發票檔中)"_s, ts01);
    fields->addRow(QString(), free);
    isB2C = combo(u"isB2C"_s, { u"B2B(統一編號不為空白)"_s, u"B2C(統一編號空白)"_s });
    cbo06 = combo(u"cbo06"_s, TAXPB105Job::TaxKindItems());
    cbo07 = combo(u"cbo07"_s, TAXPB105Job::InvoiceKindItems());
    chk08 = check(u"chk08"_s);
    cbo08 = ZtAddFieldRow(fields, new TztComboBox(ts01), nullptr, QString(), QString(), u"cbo08"_s);
    // Takes at most the first eight kinds. As the list is cut at its end, an index means the same
    // kind here as in cbo07.
    cbo08->SetItems(TAXPB105Job::InvoiceKindItems().mid(0, 8));
    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(chk08);
    kindRow->addStretch();
    fields->addRow(QString(), kindRow);
    edCount = edit(u"edCount"_s);
    fields->addRow(QString(), new QLabel(u"0 則不限制"_s, ts01));
    chk07 = check(u"chk07"_s);
    chk09 = check(u"chk09"_s);
    rg09 = new TAXPB105DateChoice(ts01);
    rg09->setObjectName(u"rg09"_s);
    rg09->SetItems({ u"統一發票日期"_s, u"依銷貨單日期"_s });
    rg09->SetColumns(2);
    auto *dates = new QFormLayout;
    ed10 = ZtAddFieldRow(dates, new TztDBEdit(ts01), nullptr, QString(), QString(), u"ed10"_s);
    ed11 = ZtAddFieldRow(dates, new TztDBEdit(ts01), nullptr, QString(), QString(), u"ed11"_s);
    dates->addRow(QString(), new QLabel(u"(HH:MM:SS)"_s, ts01));
    chk12 = check(u"chk12"_s);
    auto *prints = new QFormLayout;
    cbo12 = ZtAddFieldRow(prints, new TztComboBox(ts01), nullptr, QString(), QString(), u"cbo12"_s);
    cbo12->SetItems({ u"Y"_s, u"N"_s });
    sp03 = range(u"sp03"_s);
    sp03->AMainTable = u"COPTG"_s;
    sp03->AItem = u"W80"_s;
    sp04 = range(u"sp04"_s);
    sp05 = range(u"sp05"_s);
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    conditionLayout()->addLayout(columns);
    conditionLayout()->addStretch();
    left->addLayout(fields);
    left->addStretch();
    QVBoxLayout *layout = right;
    layout->addWidget(sp03);
    layout->addWidget(sp04);
    layout->addWidget(sp05);
    layout->addWidget(chk07);
    layout->addWidget(chk09);
    layout->addWidget(rg09);
    layout->addLayout(dates);
    layout->addWidget(chk12);
    layout->addLayout(prints);
    layout->addStretch();
    // Qt emits clicked for the user's click but not for setChecked, so code that sets a box itself
    // must call the handler to bring the dependent controls in line.
    connect(chk08, &QCheckBox::clicked, this, [this] { chk08Click(); });
    connect(chk09, &QCheckBox::clicked, this, [this] { chk09Click(); });
    connect(chk12, &QCheckBox::clicked, this, [this] { chk12Click(); });
    connect(rg09, &TZTRadioGroup::itemClicked, this, [this] { rg09Click(); });
    // The job now belongs to the form. By this point the condition controls exist under their
    // object names.
    SetJob(std::make_unique<TAXPB105Job>(dm));
}

bool TfrmTAXPB105::DoExecuteBatch(bool xClearResult, bool xIsJsBatch)
{
    // The results "E" and "N" end the run before the base is called, so the job does not start.
    // Any other result goes on to it.
    const QString check = CheckInvoiceNo(ed02->text());
    if (check == u"E") {
        DSMessage(u"E"_s, u"100044"_s);
        return false;
    }
    if (check == u"N") {
        DSMessage(u"E"_s, u"100068"_s);
        return false;
    }
    return TfrmBatch::DoExecuteBatch(xClearResult, xIsJsBatch);
}

void TfrmTAXPB105::chk08Click()
{
    // Falls back to the seventh kind before the box is disabled, so a disabled box does not keep
    // an earlier choice. Checking chk08 leaves the selection alone.
    if (!chk08->isChecked())
        cbo08->SetItemIndex(6);
    cbo08->setEnabled(chk08->isChecked());
}

// Checking selects the invoice date and fills in the current date and time, replacing what was
// typed there; unchecking selects the slip date and empties both edits.
void TfrmTAXPB105::chk09Click()
{
    if (chk09->isChecked()) {
        rg09->WriteItemIndex(0);
        ed10->setText(YmdToDisplay(plat::today().toString(u"yyyyMMdd"_s)));
        // Without an AM/PM mark Qt writes 24-hour time, such as 14:05:09, as the hint beside the
        // edit asks.
        ed11->setText(plat::now().toString(u"hh:mm:ss"_s));
    } else {
        rg09->WriteItemIndex(1);
        ed10->clear();
        ed11->clear();
    }
    rg09->setEnabled(chk09->isChecked());
    // Called directly so that the two edits follow the item just written.
    rg09Click();
}

// Date and time can be edited only with the first item. Choosing the second disables them but
// keeps their text, so switching back brings it up again.
void TfrmTAXPB105::rg09Click()
{
    const bool own = rg09->ItemIndex() == 0;
    ed10->setEnabled(own);
    ed11->setEnabled(own);
}

void TfrmTAXPB105::chk12Click()
{
    // As with chk08, the value is reset first, here to "Y", and then locked.
    if (!chk12->isChecked())
        cbo12->SetItemIndex(0);
    cbo12->setEnabled(chk12->isChecked());
}

QN_REGISTER_FORM(TfrmTAXPB105)

#include "moc_TAXPB105.cpp"
