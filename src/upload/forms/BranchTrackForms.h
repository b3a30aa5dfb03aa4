// The controls the forms of the head office's track files share.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QStringList>

class QFormLayout;
class QWidget;
class TZTBtnEdit;
class TZTRange;
class TztComboBox;
class TfrmMigBatch;

// "總公司統一編號": the head office, looked up in TAXWE/W01.
TZTBtnEdit *CreateHeadOffice(QFormLayout *xLayout, QWidget *xParent, const QString &xName);
// "分支機構統一編號" (rgWF002): the branches, looked up in TAXWE/W02.
TZTRange *CreateBranchRange(QWidget *xParent);
// "發票類別" with the invoice types, "7.一般稅額電子發票" chosen.
TztComboBox *CreateInvoiceType(
    QFormLayout *xLayout, QWidget *xParent, const QString &xName, const QStringList &xItems);
// Nothing is sent again and no source is marked: the frame's two boxes are hidden.
void HideSendParts(TfrmMigBatch &xForm);
