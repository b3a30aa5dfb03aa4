// The cashier's bill without a screen: the header POSTA and its lines POSTB
// with the store (POSMC) and terminal (POSMA) rows, the state a bill keeps
// between keys, the defaults, the edit guard, the item lookup, the line tax,
// the header's derived amounts, the running and full totals, a line's points,
// the bill's package and tax kind and the lot of a line.
#pragma once
#include "core/ClientDataSet.h"
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class TdmBase;

// What the bill's rules ask of the program around them: the screen's title line
// and error line, the lookup windows, and the operations a cashier program may
// replace (the item lookup, a generated line, the sums after a line's post).
class QN_CORE_EXPORT PosBillHost {
public:
    virtual ~PosBillHost() = default;
    virtual bool DoProduct(const QString &xCode) = 0;
    virtual bool insertHand(const QString &xINVMB001, const QString &xMB002, const QString &xMB013,
        const QString &xMB080, const QString &xMERCHTYPE, const QString &xTB201, int xQtyG, double xPrice,
        const QString &xBOUDLENO)
        = 0;
    virtual void OnHandSumTotal() = 0;
    virtual void CountDetailTax() = 0;
    virtual void ShowTitle(const QString &s) = 0;
    virtual void ErrorMsg(const QString &s) = 0;
    // The rows picked in lookup window xMain/xID, each [count, column 1, ...]; none when cancelled.
    virtual QList<QVariantList> PickRows(
        const QString &xMain, const QString &xID, const QVariantList &xTerms, bool xMulti)
        = 0;
};

// The sums of a recount over the lines.
struct QN_CORE_EXPORT PosLineSums {
    int pieces = 0, items = 0;
    double total = 0, bonusItems = 0, others = 0, tax = 0, points = 0;
};

class QN_CORE_EXPORT TPosBill {
public:
    // A field's text of an open dataset; empty when it is closed or has no such field.
    static QString FieldText(const TDataSet &xSet, const QString &xName);
    // The customers whose items carry their own barcode (MB080) instead of MB013.
    static bool IsPlvOrOxar();
    TPosBill(
        TdmBase *xDm, TDataSet &xMaster, TDataSet &xLines, TztClientDataSet &xProduct, PosBillHost &xHost);

    TdmBase *dm;
    TDataSet &master, &lines;
    TztClientDataSet &Product; // the item found last
    PosBillHost &host;
    const TDataSet *store = nullptr, *terminal = nullptr; // POSMC and POSMA
    TADOConnection *connection = nullptr; // the lookups' connection (default: the company connection)
    bool is3Tier = false;
    bool rebuildSql = true; // the audit columns added to the statements' INSERT and UPDATE texts

    // ----- the bill's state
    bool isManagerMode = false;
    bool FReturn_Good = false; // lines copied from a returned bill: no checks, no promotions
    QString FTA056, FTA057; // the package and tax kind the bill's first item set
    QString BonusLevel, FBonusCountID; // the member's level; the points table of the day
    double BonusOneDollar = 0, BonusDiscountRate = 1;
    bool FAutoBonusDiscount = false;
    int iPiece = 0, iItem = 0;
    double FTA054 = 0; // the points of the last recount
    // the remembered amounts of the quick running total (QuickTotalInit)
    double FQuickOldTax = 0, FHandOldTax = 0, FQuickOldPrice = 0, FHandOldPrice = 0, FQuickOldTA054 = 0,
           FHandOldBonusCount = 0;
    bool FQuickOn = false; // a line is being entered or changed since QuickTotalInit

    // ----- texts of the header, store and terminal ("" when missing), trimmed
    QString M(const QString &xField) const;
    QString MC(const QString &xField) const;
    QString MA(const QString &xField) const;
    // The date that decides the bill's promotions: DATE1_O on a re-issue after a return.
    QString getPromoDate1() const;
    // The bill's kind as the data module names it ("" for a sale).
    QString Kind() const;

    // The message of a bill that may not change ("" when it may); xInvoiced: an
    // invoice number refuses too.
    QString EditRefusal(bool xInvoiced) const;
    // The column values of a new bill of xDate and of a new line.
    void DefaultMaster(const QString &xDate, const QString &xTime);
    void DefaultHand();
    // Reads the day's points rules from POSMS (kind D: points as money, kind E: the points table).
    void LoadBonusRules(TDataSet &xPOSMS, const QString &xDate);

    // The item of a code into Product; false when there is none.
    bool FindProduct(const QString &xCode);
    // The item columns of a new line from an item row.
    void DoDefaultMB0XX(TDataSet *xProduct);
    // The line's total: quantity x price.
    void DoHandTotal();
    // The current line's tax.
    void CountDetailTax();
    // The current line's bonus points.
    void CountLineBonus();
    // The header's derived amounts: total, vouchers, discounts, the amount taxed and the cash.
    void DoCalc();
    // The running total while a line is entered: remembered at the line's insert or edit.
    void QuickTotalInit(bool xInsert);
    void QuickTotal();
    // The header's tax, price and points as the sums over xLines (a cursor on the lines).
    void HandSum(TDataSet &xLines);
    // Walks every line, each line's tax and points written afresh; pieces and items kept.
    PosLineSums RecountLines();
    // The recounted tax, points and price on the header.
    void WriteTotals(const PosLineSums &xSums);
    // The refusals of the payment amounts' signs, in order.
    QStringList PaymentSignErrors() const;
    // The lowest price a line may take (MB097) unless a promotion from "Q" on is on it:
    // the refusal when xPrice is below it.
    QString FloorPriceRefusal(double xPrice) const;
    // A new line's package and tax kind against the bill's: the refusal ("" when it may stay).
    QString PackageRefusal();
    // The lot of the current line (RW_POS).
    void SetLot(const QString &xDate);

    // A statement of the rules on their own query.
    bool Run(TADOQuery &xQuery, const QString &xSql, const QVariantList &xTerms);
    // A statement into a client dataset, on the lookups' connection.
    bool Open(TztClientDataSet &xSet, const QString &xSql, const QVariantList &xTerms);
    // The data module's message box.
    void Message(const QString &xText) const;
};
