/*
 * Hides the entry buttons and opens the e-invoice page; COPPI80DF looks for "TAXPI88" in the class
 * name, so renaming changes its defaults.
 */
#include "sales/forms/TAXPI88.h"

#include "forms/FormRegistry.h"
#include "sales/forms/TAXPI85.h"

using namespace Qt::StringLiterals;

TfrmTAXPI88::TfrmTAXPI88(QWidget *parent, TdmBase *xDm) : TfrmCOPPI80(parent, xDm)
{
    setWindowTitle(u"銷貨單電子發票維護作業(TAXPI88)"_s);
    HideSlipEntryButtons(*this, true, true);
    ShowEInvoicePage();
}

TfrmTAXPI88::~TfrmTAXPI88() = default;

QN_REGISTER_FORM(TfrmTAXPI88)

#include "moc_TAXPI88.cpp"
