/*
 * Edits the rows of DRVMB through controls bound to qryMaster: the constructor builds the query
 * and the fields, and Init names the table and its key, runs the base Init, and then fills the
 * printer list.
 */
#include "proofs/forms/DRVPI18.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "forms/FormRegistry.h"
#include "report/ReportOutput.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmDRVPI18::TfrmDRVPI18(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    setWindowTitle(u"報表格式設定作業(DRVPI18)"_s);
    // The condition 0=1 matches no row, so the query as written here loads nothing.
    qryMaster.setSQL(
        { u"SELECT * "_s, u"FROM DRVMB"_s, u"/*WHERE*/ WHERE 0=1"_s, u"/*ORDER*/ ORDER BY MB001,MB002"_s });
    auto *fields = new QFormLayout;
    MB001 = ZtAddFieldRow(fields, new TZTBtnEdit(tsData), &qryMaster, u"MB001"_s, u"程式代號"_s, u"MB001"_s);
    MB001->AMainTable = u"ADMMB"_s;
    MB001->AItem = u"W01"_s;
    MB002
        = ZtAddFieldRow(fields, new TztDBEdit(tsData), &qryMaster, u"MB002"_s, u"報表格式名稱"_s, u"MB002"_s);
    MB003 = ZtAddFieldRow(fields, new TztDBEdit(tsData), &qryMaster, u"MB003"_s, u"格式代號"_s, u"MB003"_s);
    MB004
        = ZtAddFieldRow(fields, new TztComboBox(tsData), &qryMaster, u"MB004"_s, u"印表機名稱"_s, u"MB004"_s);
    // Editable, so a printer name outside the list of installed printers can be entered too.
    MB004->setEditable(true);
    MB005 = ZtAddFieldRow(fields, new TztDBEdit(tsData), &qryMaster, u"MB005"_s, u"備註"_s, u"MB005"_s);
    dataLayout()->addLayout(fields);
    dataLayout()->addWidget(new QLabel(u"名稱不要有括號().因為這是保留字"_s, tsData));
    dataLayout()->addWidget(new QLabel(u"會列出此電腦所有印表機"_s, tsData));
}

QStringList TfrmDRVPI18::InstalledPrinters() const
{
    return plat::report::installedPrinters();
}

bool TfrmDRVPI18::Init()
{
    // The key is the program plus the format code, so one program can hold several formats.
    MasterKeys = u"MB001,MB003"_s;
    MasterTable = u"DRVMB"_s;
    if (!TfrmSingle::Init())
        return false;
    MB004->clear();
    MB004->SetItems(InstalledPrinters());
    MasterRequired = u"MB002,MB004"_s;
    FirstFocus = u"MB001"_s;
    EditFocus = u"MB001"_s;
    return true;
}

QN_REGISTER_FORM(TfrmDRVPI18)

#include "moc_DRVPI18.cpp"
