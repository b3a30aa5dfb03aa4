/*
 * The e-invoice closing bill form under its own title, with eight toolbar actions taken away.
 */
#include "receivables/forms/TAXPI86.h"

#include "forms/FormRegistry.h"

#include <QAction>

using namespace Qt::StringLiterals;

TfrmTAXPI86::TfrmTAXPI86(QWidget *parent, TdmBase *xDm) : TfrmACRPI80(parent, xDm)
{
    setWindowTitle(u"結帳單電子發票作業(TAXPI86)"_s);
}

TfrmTAXPI86::~TfrmTAXPI86() = default;

void TfrmTAXPI86::SetToolBar()
{
    // The parent goes first, so any state it gives these actions is overridden below.
    TfrmACRPI80::SetToolBar();
    for (QAction *action :
        { btnInsert, btnEdit, btnDelete, btnConfirm, btnUnConfirm, btnNoUse, btnPrint, btnAsgClose }) {
        action->setVisible(false);
        action->setEnabled(false);
    }
}

QN_REGISTER_FORM(TfrmTAXPI86)

#include "moc_TAXPI86.cpp"
