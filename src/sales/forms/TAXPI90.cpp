/*
 * Hides the buttons at construction, then lets Init replace the base form's report and filter
 * settings, so the base Init has to run first.
 */
#include "sales/forms/TAXPI90.h"

#include "forms/FormRegistry.h"

#include <QAction>

using namespace Qt::StringLiterals;

TfrmTAXPI90::TfrmTAXPI90(QWidget *parent, TdmBase *xDm) : TfrmCOPPI80(parent, xDm)
{
    setWindowTitle(u"銷貨單電子發票作廢作業(TAXPI90)"_s);
    for (QAction *button : { btnEdit, btnInsert, btnDelete, btnConfirm, btnPrint, btnAttach, btnPrint2,
             btnCopy, btnImportQuote, btnImportOrder })
        if (button)
            button->setVisible(false);
}

TfrmTAXPI90::~TfrmTAXPI90() = default;

bool TfrmTAXPI90::Init()
{
    if (!TfrmCOPPI80::Init())
        return false;
    ReportID.clear();
    // A NULL in TG272 fails all three comparisons, so such a slip is not listed.
    DefMasterWhere = u" TG023<>'N' AND TG259='Y' AND TG264='N' AND (TG272='' OR TG272='N' OR TG272='Y')   "_s;
    // The condition 0=1 holds for no row, so the form opens without loading slips.
    SetTableIndex(&qryMaster, u" 0=1 "_s, QString());
    // The pages of the header, the invoice and the rest.
    SetComponentReadOnly(u"tsHead,tsInvoice,tsOther"_s);
    return true;
}

QN_REGISTER_FORM(TfrmTAXPI90)

#include "moc_TAXPI90.cpp"
