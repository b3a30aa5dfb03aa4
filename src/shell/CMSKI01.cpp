/*
 * Maintains the parameter rows of CMSKB, one row per key KB001. The constructor sets the statement
 * and builds the bound controls, Init names the table, key and focus fields before handing over to
 * the base form, and qryMasterAfterOpen captions the columns after each opening.
 */
#include "shell/CMSKI01.h"

#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/EditControls.h"
#include "forms/FormRegistry.h"

#include <QFormLayout>
#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

TfrmCMSKI01::TfrmCMSKI01(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    setWindowTitle(u"個案參數設定(CMSKI01)"_s);
    // The markers are SQL comments, so the statement is valid as it stands and sorts by key.
    qryMaster.setSQL({ u"SELECT * FROM CMSKB"_s, u"/*WHERE*/"_s, u"/*ORDER*/ ORDER BY KB001"_s });
    buildControls();
    // The keys are read whole, however long: the key column takes the width of its longest key.
    // (once the grid and its headers have taken the new rows)
    connect(grdMaster->datasetModel(), &QAbstractItemModel::modelReset, this, [this] {
        // A zero timer waits until control returns to the event loop. With this as its context,
        // the call is dropped if the form is destroyed first.
        QTimer::singleShot(0, this, [this] {
            const int column = grdMaster->datasetModel()->columnOf(u"KB001"_s);
            if (column >= 0)
                grdMaster->resizeColumnToContents(column);
        });
    });
}

TfrmCMSKI01::~TfrmCMSKI01() = default;

void TfrmCMSKI01::buildControls()
{
    auto *fields = new QFormLayout;
    // Returns the control with its own type, so creating, binding and storing it fit in one line.
    auto bind = [&](auto *control, const QString &field, const QString &caption) {
        return ZtAddFieldRow(fields, control, &qryMaster, field, caption, field);
    };
    edKB001 = bind(new TztDBEdit(tsData), u"KB001"_s, u"參數代號"_s);
    edKB002 = bind(new TztDBEdit(tsData), u"KB002"_s, u"參數值"_s);
    cboKB003 = new TztComboBox(tsData);
    cboKB003->MapList = true;
    // Each item is the shown text, a tab and the stored value: "N:Number" stands for N.
    cboKB003->SetItems({ u"C:Char\tC"_s, u"N:Number\tN"_s, u"B:Y/N\tB"_s });
    bind(cboKB003, u"KB003"_s, u"參數型態"_s);
    edKB004 = bind(new TztDBEdit(tsData), u"KB004"_s, u"備註"_s);
    dataLayout()->addLayout(fields);
    dataLayout()->addStretch();
}

bool TfrmCMSKI01::Init()
{
    CheckPower = true;
    MasterTable = u"CMSKB"_s;
    MasterKeys = u"KB001"_s;
    QBEField = u"KB002"_s;
    FirstFocus = u"KB001"_s;
    EditFocus = u"KB002"_s;
    return TfrmSingle::Init();
}

void TfrmCMSKI01::qryMasterAfterOpen()
{
    TfrmSingle::qryMasterAfterOpen();
    // The audit columns hidden.
    SetDisplayLabel(&qryMaster, false);
    // Set after SetDisplayLabel, so that these captions are the ones that remain.
    const QList<std::pair<QString, QString>> captions { { u"KB001"_s, u"參數代號"_s },
        { u"KB002"_s, u"參數值"_s }, { u"KB003"_s, u"參數型態"_s }, { u"KB004"_s, u"備註"_s } };
    for (const auto &[name, caption] : captions)
        if (TField *field = qryMaster.findField(name))
            field->displayLabel = caption;
}

void TfrmCMSKI01::DefaultMaster()
{
    TfrmSingle::DefaultMaster();
    // A new row starts as type C, which must remain one of the values listed in cboKB003.
    qryMaster.fieldByName(u"KB003"_s).setAsString(u"C"_s);
}

QN_REGISTER_FORM(TfrmCMSKI01)

#include "moc_CMSKI01.cpp"
