// The cashier's checkout without a screen: the payment methods a store allows and
// the amounts their dialog writes, the refusals of the payment keys, the invoice
// number drawn for a bill with the check that no other bill holds it, the sums of
// the total key, and the change log of a settled bill.
#pragma once
#include "qn_export.h"

#include <QString>
#include <functional>

class TdmBase;
class TPosBill;

class QN_CORE_EXPORT TPosCheckout {
public:
    explicit TPosCheckout(TPosBill &xBill) : bill(xBill) { }

    TPosBill &bill;

    // ----- payment methods
    // The choices of the payment-method dialog: cash and the methods the store allows.
    QString PayKindChoices() const;
    // The name of method 1 to 4 ("現金", "記帳", "信用卡", "抵用券").
    static QString PayKindName(int xMethod);
    // The refusal of the chosen method ("" when it may be used).
    QString PayKindRefusal(int xMethod) const;
    // The amount on account: the rest in cash, the other methods 0.
    void SetAccountAmount(double xAmount);
    // The refusal of a card amount outside the store's range (a refund, below 1, has none).
    QString CardAmountRefusal(int xAmount) const;
    // Keeps the last four characters of a card number; true when they changed, with
    // the previous and kept numbers for the change log.
    bool SetCardNumber(const QString &xNumber, QString &xPrevious, QString &xKept);
    // The refusals of the voucher and card keys ("" when they may be used).
    QString PayBillRefusal(const QString &xDisplayName) const;
    QString CreditCardRefusal() const;
    // The payments add up to the total.
    bool PaymentsAddUp() const;

    // ----- the total key
    // The title of the total key with the cash tendered xCash.
    QString SumTitle(double xCash) const;
    // The bill wants an invoice number at the total (not a held or numbered bill).
    bool TaxNoWanted(bool xVouchPrint) const;
    // The member's balance handed on after the total: false when the bill's kind keeps none.
    bool PointsAfterSum(int &xPoints) const;

    // ----- invoice number
    // Draws the bill's invoice number (the store's allocation on an e-invoice terminal,
    // the terminal's counter otherwise) with its time and random code, and posts the
    // header; false when the bill is not taxed or no number was given.
    bool SetTaxno();
    // The other bill holding the invoice number into xOther ("" when none); false when
    // the query fails.
    bool DuplicateTaxNo(QString &xOther);
    // Asks for another number while another bill holds the bill's number; xApply writes
    // the header. False when the check could not be made or was cancelled.
    bool CheckTAXNO(const std::function<void()> &xApply);

    // ----- change log
    // One SYSSA row of a change to a settled bill through the application server;
    // a failure writes nothing. Always false.
    static bool WriteChangeLog(TdmBase &xDm, const QString &xPRID, const QString &xDBNAME,
        const QString &xUSERID, const QString &xTYPE, const QString &xOldStr, const QString &xNewStr);
};
