// TfrmPOSZI01, the cashier form ancestor: the bill header POSTA in qryMaster and
// its lines POSTB in qryHand1, the store and terminal rows, the display of state
// (caption, title line, input mode, bill state, clock), the input line and keys,
// the key table and user keys, the calculator, the receipt printer and the cash
// drawer. A descendant supplies the display controls before calling Init; every
// operation skips a control that was not supplied.
#pragma once
#include "forms/frmSingle.h"

#include "pos/PosBill.h"
#include "pos/PosCheckout.h"
#include "pos/PosCoupons.h"
#include "pos/PosMembers.h"
#include "pos/PosPrinter.h"
#include "pos/PosPromotions.h"
#include "pos/PosReturns.h"

#include <QStringList>
#include <array>
#include <functional>

class QAbstractButton;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QTimer;

class QN_UI_EXPORT TfrmPOSZI01 : public TfrmSingle, public PosBillHost {
    Q_OBJECT
public:
    explicit TfrmPOSZI01(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmPOSZI01() override;

    // ----- display controls supplied by the descendant
    QLabel *lblTitle = nullptr, *pnlStatus = nullptr, *pnlUser = nullptr, *pnlInput = nullptr,
           *pnlPrice = nullptr, *pnlMode = nullptr, *edTime = nullptr, *edMonth = nullptr, *Image1 = nullptr;
    QLineEdit *EditInput = nullptr;
    QWidget *wwDBGrid1 = nullptr, *grpOther = nullptr;
    QAbstractButton *btnMarkPay = nullptr, *btnChangeTaxno = nullptr, *btnExit = nullptr;

    // ----- components
    QTimer *Timer1 = nullptr, *Timer2 = nullptr;
    TztClientDataSet POSKEY1, POSMA, POSMC, INVMA, POSMS;
    TztClientDataSet Product; // the item found last (DoProduct)
    // the bill's rules and state
    TPosBill bill;
    TPosReturns returns { bill };
    pos::TPosPrinter Printer;
    // the promotions and their holders, loaded with the day the form opened
    TPosPromotions promos { bill };
    TPosCoupons coupons { bill };
    TPosMembers members { bill, promos };
    TPosCheckout checkout { bill };

    // ----- form state
    bool isPrompt = true;
    int iAutoTime = 0, iAutoTimeCount = 0, iAutoPrice = 0;
    QString sDate;
    bool isLocked = false;
    int iStatus = 0;
    QString sOldStatus;
    double iCash = 0;
    bool isFirst = true;
    QString FMerch;
    bool FisCheckCOP = false;
    std::array<QStringList, 5> UK; // user-key labels of groups A to E
    QString FPicturePath;
    bool IsCashBoxOpen1 = false, FUsePress = false;
    bool FReCount = false;
    int titleFontSize = 0; // the size ShowTitle chose last

    // ----- framework overrides
    bool Init() override;
    void FormShow() override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    void DefaultMaster() override;
    void DefaultHand() override;
    void SetToolBar() override;
    bool DoMyInsert() override;
    bool DoMyEdit() override;
    bool DoMyDel() override;
    bool DoBeforeDel() override;
    bool DoMyOk() override;
    bool DoMyCancel() override;
    void DoBeforePrint() override;
    void OnHandSumTotal() override;

    // ----- the cashier's operations, in slot order
    virtual void PrintVouch(bool xAuto);
    virtual void PrintVouchDetail();
    virtual bool NewBill();
    virtual bool NewItem();
    virtual void ShowStatus(int i);
    virtual void ErrorMsg(const QString &s);
    virtual void ShowLed(const QString &s);
    virtual void PosLockKeyBoard(bool b);
    virtual void SetBarCode(const QString &xCode);
    virtual void BillTotal();
    virtual void BillCusNo();
    virtual void BillDelete();
    virtual void BillCusLevel();
    virtual void BillPayKind();
    virtual bool CheckMinus();
    virtual void BillCoNo();
    virtual void DoPosEnter();
    // The total key: the invoice number, the drawer and the save of the bill in one
    // transaction, then the coupons, the points and the prints.
    virtual bool BillSum(bool xSave, bool xPrint);
    // Called at the steps of the total key's transaction: "drawn" (the number is on
    // the bill), "saved" (the bill is written, not yet committed), "committed".
    std::function<void(const QString &xStep)> CheckoutStep;
    virtual void OpenCashBox();
    virtual void BillDiscount();
    virtual void ItemDiscountRate();
    virtual void BillDisCountRate();
    virtual void ItemPrice();
    virtual void ItemMERCHTYPE();
    // The manual promotion entry POSPQ07 of kind xTYPE: "Y,barcode,price,promotion" adds that line.
    void DoPOSME(const QString &xTYPE);
    // The store's member download POSPQ03.
    void DoPOSPQ03();
    virtual void ItemQty();
    virtual void BillClerk();
    virtual void BillSeek();
    virtual void NouseBill();
    virtual void ManagerMode();
    virtual bool OpenPrinter();
    virtual void ClosePrinter();
    virtual void PosPrint(const QString &s);
    virtual void PrintPosBill();
    virtual void Inputclear();
    virtual void BillSkip(int i);
    virtual void ItemDelete();
    virtual void ItemSkip(int i);
    virtual void ShowTitle(const QString &s);
    virtual void BarcodeSeek();
    virtual void PrinterEject();
    virtual bool DontEdit(bool xShow);
    virtual void PrintProof();
    virtual double GetPrice();
    virtual void ShowPrice();
    virtual void ShowCost();
    virtual void BillMarkPay();
    virtual void KeyCancel();
    virtual void ShowCaption();
    virtual void SendPosKey(int &Key, int Shift);
    virtual void UserKey(const QString &sKey);
    virtual void UserKeyMode(int i);
    virtual void DoCode(int i);
    virtual void PopHistPrice();
    virtual void SetBarcodeTest();
    virtual void ChangeTaxno();
    virtual void ShowPnlUser();
    virtual void DoMerchMsg(const QString &s);
    virtual void UserFunction(int i);
    virtual void DoHelp(const QString &x);
    virtual bool DoProduct(const QString &xCode);
    virtual void DoOpenMAMC();
    virtual void DoShowPicture();
    virtual void DoHandTotal();
    virtual void DoCalc();
    virtual void DoChangeUser();
    virtual void DoReOpen(bool xAsk);
    virtual void DoGetINVMB();
    virtual void DoReturn();
    virtual bool DoReturnInsert(const QString &xStoreno, const QString &xPosNO, const QString &xTaxNo);
    virtual bool DoReturnCANCEL(const QString &xStoreno, const QString &xPosNO, const QString &xTaxNo,
        int xMF003, bool isCheck, const QString &xNowDate);
    virtual void DoModiClerk();
    virtual void InputSetFocus();
    virtual bool OpenCashDrawer(const QString &xPort);
    virtual bool OpenPrinterComm(const QString &xPort);
    virtual void DoSendKey(int b);
    virtual void DoButtonInput(const QString &xStr);
    virtual void DoCNO2();
    virtual void DoCopyComPort(
        const QString &xCom, const QString &xParam, const QString &xFrom, const QString &xTo);
    virtual void BillDiscountA_F();
    virtual void BillPromoI();
    virtual void BillPromoF();
    virtual void BillPromoK();
    virtual void BillPromoL();
    virtual void BillDiscountG(double xTotal);
    // A line added by a promotion.
    virtual bool insertHand(const QString &xINVMB001, const QString &xMB002, const QString &xMB013,
        const QString &xMB080, const QString &xMERCHTYPE, const QString &xTB201, int xQtyG, double xPrice,
        const QString &xBOUDLENO);
    // The date that decides the bill's promotions: DATE1_O on a re-issue after a return.
    QString getPromoDate1() const;
    // The feedback-coupon state of a member's bill.
    virtual void checkPOSME_G();
    virtual void BillDiscountH();
    virtual void BillDiscountJ();
    virtual bool CheckTAXNO();
    virtual void DoSYSSA_LOG(const QString &xAction, const QString &xOld, const QString &xNew);
    virtual void DoShowHead(bool xIsHead);
    virtual bool SetTaxno();
    virtual void DoPAYBILL(const QString &xFieldName, const QString &xDisplayName);
    virtual void DoDISCOUNT();
    virtual void DoCREDITCARD();
    virtual void DoNOTPAYED();
    virtual void DoHelpDoc();
    virtual void DoCancelBill();
    virtual void DoDefine1();
    virtual void DoDefine2();
    virtual void DoDefine3();
    virtual void DoDefine4();
    virtual void DoDefine5();
    virtual void DoDefine6();
    virtual void DoFullScreen();
    virtual int GetBonusAll();
    virtual void GetBonusLevel();
    virtual void DoBonusDiscount();
    virtual void DoCALLPOSPR01(const QString &xDefaultValue);
    virtual bool CheckTA056TA057();
    virtual void CountDetailTax();
    virtual void DoAllBack();
    virtual bool DoCheckCoupon();
    virtual void DoUpdateCoupon();
    virtual void QuickTotal();
    virtual void QuickTotalInit(bool xInsert);
    virtual bool DoCheckSalesButtonPrice(double mPrice);
    virtual void doEPayBack(const QVariant &xPOSTA);

    // ----- items, totals and bill operations
    TztClientDataSet INVMB; // the items of the category picked in INVMA
    QString gs; // the last payment-sign error, the price-change mark of ItemSkip
    // the price-history statement built last and its values (PopHistPrice)
    QString FHistSQL;
    QVariantList FHistTerms;
    // Reprices the lines at the standard price for the member (RW_POS).
    void reGetAllPrice();
    // The tier amount of a tiered promotion row for the price.
    double getStardDiscount(TDataSet *xPOSME, double xPrice);
    // The current line's bonus points.
    void CountLineBonus();
    // The item columns of a new line from an item row.
    virtual void DoDefaultMB0XX(const QString &xMB001, TDataSet *xProduct);
    // The lot of a new line (RW_POS).
    virtual void DoSetTB209(bool xCheckQty);
    // Gives a closed bill without invoice number one.
    void EditTaxnoDblClick();
    // line events and field checks
    void qryHand1BeforePost();
    void qryHand1INVMB001Validate(TField &Sender);
    void qryHand1BARCODEValidate(TField &Sender);
    void qryHand1QTYValidate(TField &Sender);
    void qryHand1MERCHTYPEValidate(TField &Sender, const QString &xNameField);
    void INVMAAfterScroll();

    // ----- display and state helpers
    void ShowSettleState(QLabel *Panel, bool Done);
    // The text of the input line ("" without one).
    QString InputText() const;
    void SetInputText(const QString &xText);
    // Binds the key and change handlers to the supplied input line.
    void BindInputLine();
    // The input's first character decides (typed after a change).
    void EditInput1Change();
    // Key events of the input line; true when the key was consumed.
    bool EditInputKeyDown(int &Key, int Shift);
    bool EditInputKeyPress(QChar Key);
    void EditInputKeyUp();

    // ----- timers and handlers
    void Timer1Timer();
    void Timer2Timer();
    void Edit1Enter() { InputSetFocus(); }
    void btnLockClick();
    void btnExitClick();
    // Refuses the closing while a bill is in progress.
    bool CanCloseForm();

    // ----- keypad and buttons
    void btnDigitClick(int xDigit); // btn0Click .. btn9Click
    void btn00Click();
    void btnBackSpaceClick() { DoSendKey(8); }
    void btnDotClick() { DoSendKey(110); }
    void btnEnterClick() { DoSendKey(13); }
    void btnClearClick() { Inputclear(); }
    void btnTotalClick();
    void btnPriceClick();
    void btnXXClick();
    void btnCalcClick();
    void btnOtherClick();

    // ----- print count after a text invoice
    void CountVouchPrint();

    // ----- line promotion codes, automatic discounts, members and e-invoice data
    // The valid row of promotion xCode on xDate in POSME; nullptr when none.
    TDataSet *OpenPOSME(const QString &xCode, const QString &xDate);
    bool checkPOSMQ();
    bool checkCMSME_AllUse(const QString &xKind);
    // Kind H on lines and on the whole bill; only xTotal (all lines' TOTAL) is used.
    virtual void BillDiscountH(double xTotal, double xTotalOld, double xTotalNew);
    // The member's points; the level goes to BonusLevel and the customer code to TA058.
    virtual QString GetBonusLevel(const QString &xCNO);
    virtual void DoBonusDiscount(bool isReTotal);
    bool checkBirthdayCardPid(const QString &pid);
    bool useBirthdayCard(double &fTotal);
    // One SYSSA row through the application server; always false.
    bool DoSYSSA_LOG(const QString &xPRID, const QString &xDBNAME, const QString &xUSERID,
        const QString &xTYPE, const QString &xOldStr, const QString &xNewStr);
    void DoTG253();
    void DoTG254();
    // The scan dialog's code ("" when cancelled).
    QList<QVariantList> PickRows(
        const QString &xMain, const QString &xID, const QVariantList &xTerms, bool xMulti) override;
    virtual QString ShowScanBarcode(const QString &xCaption, const QString &xPrompt, const QString &xDefault);

    // ----- payment, checkout, coupons and returns
    // Asks for the card's last four digits until they are given; true when an entry was confirmed.
    virtual bool inputCreditCardNo(const QString &xCaption);
    QString RecentBillsWhere() const;
    void ShowRecentBills();
    bool EnterKeyedAmount(const QString &xField, const QString &xErrorName, const QString &xTitleName);
    // The parking-voucher print of program xPRID for the bill.
    virtual void doStopCar(const QString &xPRID);
    // Writes the offsetting bill of the re-issue shown when it is missing; always false.
    bool doReturnCANCEL_HandMake();
    // The member's point balance handed to the data module.
    virtual void UpdateBonus(const QString &xCNO, const QString &xDate, int xPoints);
    // After a save whose commit failed: a new bill is unsaved again, another shown as stored.
    void KeepUnsaved(bool xNewBill);
    // The coupon row of a serial through the application server: [count, values...];
    // [0] when not found. Raises when the server cannot answer.
    virtual QVariantList CouponRow(const QString &xSerial);

protected:
    bool eventFilter(QObject *xObject, QEvent *xEvent) override;
    void closeEvent(QCloseEvent *event) override;
    // The store's, terminal's text column ("" when the row is missing).
    QString MA(const QString &xField) const;
    QString MC(const QString &xField) const;
    QString M(const QString &xField) const;
    // The password prompt (the manager's and the account check's).
    virtual bool AskManagerPassword(const QString &xCaption, const QString &xPassword, int xTries);
    // A key table row's function code; false after the error box.
    bool RunKeyCode(const QString &xCode);
    void OpenAux(TztClientDataSet &xSet, const QString &xSql, const QVariantList &xTerms);
    void LoadKeyTexts();
    bool IsBillOpen() const; // the header in edit

private:
    void buildMasterSql();
    void bindFieldHandlers();
    void bindItemHandlers();
    void bindBillHandlers();
    void bindCheckoutHandlers();
};
