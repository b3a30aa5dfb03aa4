// The invoice documents of the platform storage, written from the read-back
// rows of one staged message; shared by the uploads from sales slips, cashier
// bills and the voucher record.
#pragma once
#include "core/DbTypes.h"
#include "mig/MigFiles.h"

// A sales slip's customer, currency and invoice track, joined to COPTG by the slip uploads.
inline const QString SlipUploadJoins = QStringLiteral(
    "  LEFT JOIN COPMA AS COPMA ON COPMA.MA001=TG004  LEFT JOIN CMSMF AS CMSMF ON MF001=TG011 "
    " LEFT JOIN TAXMB AS TAXMB ON TG014 BETWEEN MB006 AND MB007 AND MB004=TG016 ");

// The invoice issue (C0401 in 3.1; F0401 in 4.1, which closes "Main" with
// "BondedAreaConfirm" 1 and two empty reserved elements and repeats the
// header's tax type in every "ProductItem"): header joined to its lines.
enum class InvoiceTree { C0401, F0401 };
QN_CORE_EXPORT void BuildC0401Xml(TDataSet &xRows, MigDocument &xDoc, InvoiceTree xTree = InvoiceTree::C0401);
// The void of an invoice (C0501, A0501, F0501): one header.
QN_CORE_EXPORT void BuildCancelInvoiceXml(TDataSet &xRows, MigDocument &xDoc);
// The cancellation of a stored invoice (C0701, F0701): one header; a reason
// blank after trimming goes up as "品名或數量或單價有修改".
QN_CORE_EXPORT void BuildVoidInvoiceXml(TDataSet &xRows, MigDocument &xDoc);
// The read-back of one staged header joined to its lines, in line order, and
// of one header without lines (parameters WC067, WC001, WC003).
QN_CORE_EXPORT QString LinesReadBackSQL(const QString &xType);
QN_CORE_EXPORT QString HeaderReadBackSQL(const QString &xType);
// The issue upload's mark on the source table under xWhere: TG259 "Y"; TG272
// "y" (annulled, to be issued again) becomes "Y", an empty one "N".
QN_CORE_EXPORT QString IssueMarkSQL(const QString &xTable, const QString &xWhere);
