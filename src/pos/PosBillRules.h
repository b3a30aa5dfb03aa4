// The rules of the cashier bill maintenance forms without widgets: the check
// that a bill's day was already transferred to the ERP, the e-invoice field
// locks and the stamps of an invoiced bill, the void fields, the calls of the
// e-invoice void and upload jobs and the carrier reset.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"

#include <QString>
#include <QStringList>

class QN_CORE_EXPORT PosBillRules {
public:
    explicit PosBillRules(TDataSet *xMaster) : m_master(xMaster) { }

    // The message of a bill day whose ERP sales slip or sales return exists
    // ("" when neither does).
    static QString TransferredMessage(
        TADOConnection &xConnection, const QString &xStore, const QString &xDate);

    // A random code "0000" to "9999" from the operating system's random source.
    static QString RandomCode();

    // The e-invoice fields SetTG016 disables first, those it enables again, and
    // those the admin mode makes editable (edits, then check boxes).
    static const QStringList &LockedFields();
    static const QStringList &ReopenedFields();
    static const QStringList &AdminEditFields();
    static const QStringList &AdminCheckBoxes();

    // An invoiced bill in edit gets the issue time and a random code when they are empty.
    void StampInvoice();
    // Field changes: the void state, the invoice number and the invoice void flag.
    void CANCELCChanged();
    void TAXNOChanged();
    void TG263Changed();
    // The labels of the void date, time and reason that a voided invoice lacks.
    QStringList MissingVoidFields() const;
    // Empties the carrier kind and its two numbers.
    void ClearCarrier();

    struct JobCall {
        QString program, caption, params;
    };
    // "A2發票註銷" and "A3發票開立上傳" of a bill's date and invoice number.
    static JobCall VoidCall(bool xTaxV2, const QString &xDate, const QString &xTaxNo);
    static JobCall UploadCall(bool xTaxV2, const QString &xDate, const QString &xTaxNo);

    static const QString kInstructionsTG255;

private:
    QString S(const QString &xField) const;
    void Set(const QString &xField, const QString &xValue);
    bool Editing() const;
    TDataSet *m_master;
};
