/*
 * Registers the TfrmCOPPR82 frame a second time, without its receipt-printer parts, under another
 * title.
 */
#include "proofs/forms/COPPR83.h"

#include "forms/FormRegistry.h"

using namespace Qt::StringLiterals;

TfrmCOPPR83::TfrmCOPPR83(QWidget *parent, TdmBase *xDm) : TfrmCOPPR82(parent, xDm, false)
{
    setWindowTitle(u"舊銷貨電子發票列印(COPPR83)"_s);
}

QN_REGISTER_FORM(TfrmCOPPR83)

#include "moc_COPPR83.cpp"
