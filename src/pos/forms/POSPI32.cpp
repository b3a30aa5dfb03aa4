/*
 * Turns the bill maintenance into a look-up form: the constructor hides the Edit button and makes
 * the total boxes below the lines display only.
 */
#include "pos/forms/POSPI32.h"

#include "controls/EditControls.h"
#include "forms/FormRegistry.h"

#include <QAction>

using namespace Qt::StringLiterals;

TfrmPOSPI32::TfrmPOSPI32(QWidget *parent, TdmBase *xDm) : TfrmPOSPI12(parent, xDm)
{
    setWindowTitle(u"收銀單歷史查詢(POSPI32)"_s);
    if (btnEdit)
        btnEdit->setVisible(false);
    for (QWidget *total : m_totals)
        if (auto *edit = qobject_cast<TztDBEdit *>(total))
            edit->SetDisplayOnly(true);
}

TfrmPOSPI32::~TfrmPOSPI32() = default;

QN_REGISTER_FORM(TfrmPOSPI32)

#include "moc_POSPI32.cpp"
