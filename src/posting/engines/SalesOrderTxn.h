// TSalesOrderTxnDM: what the sales order and order change engines share: the
// customer's credit check and the price and quantity each line hands the
// customer price updater.
#pragma once
#include "qn_export.h"

#include "posting/engines/CheckedTxn.h"

#include <optional>

class QN_CORE_EXPORT TSalesOrderTxnDM : public TCheckedTxnDM {
public:
    double FPRICE = 0, FSQUANTY_COP = 0;

protected:
    // The customer's credit ratio when the customer is credit-checked: "Y" with
    // COPMH.MH001 "3" (ratio MH007) or "y" with MA088 "3" (ratio MA094).
    std::optional<double> creditRatio(const QString &xCustomer);
    // The customer's credit balance: element 7 of "CreditCtrl".
    double creditBalance(const QString &xCustomer);
    // An amount above the balance refuses the document (100166); true then.
    bool refuseOverBalance(double xAmount, double xBalance);
    // A line's price and quantity for the customer price updater, from the
    // customer's latest price row not after xDate.
    void prepareLinePrice(const QString &xCustomer, const QString &xDate, const LinePrice &xLine);
};
