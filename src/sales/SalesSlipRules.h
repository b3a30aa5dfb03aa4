// The rules of the sales slip (header COPTG, lines COPTH) without widgets: the
// validators of the header fields, the defaults, the line tax and the document
// tax adjustment, the checks before a save, the invoice track's last number,
// the confirm gate, the invoice void switch, the prints' call values and the
// browse colours. The form owns one and binds its fields and controls to it;
// the e-invoice form overrides its operations by name.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"

#include <QString>
#include <QVariant>
#include <array>
#include <functional>

class TdmBase;

// What the rules ask of the screen; every operation does nothing by default.
class QN_CORE_EXPORT SalesSlipView {
public:
    virtual ~SalesSlipView();
    virtual void FocusField(const QString &xField) { (void)xField; }
    // The invoice date and number edits: enabled in the window colour, or
    // disabled in the button-face colour.
    virtual void SetInvoiceEditsEnabled(bool xOn) { (void)xOn; }
    // The filing-month edit: editable, light yellow ($00AFFFFF) and a tab stop, or
    // read-only in the button-face colour without tab stop.
    virtual void SetFilingMonthEditable(bool xOn) { (void)xOn; }
    // The invoice re-edit button "發票".
    virtual void SetReConfirmEnabled(bool xOn) { (void)xOn; }
    // The field of the line grid's focused column (empty when none).
    virtual QString DetailFocusedField() { return QString(); }
    // The line grid detached from its data while an import appends lines, and attached again.
    virtual void SetLinesDetached(bool xDetached) { (void)xDetached; }
};

// The call a print button makes: a plain refusal, or the program to open with
// its default value (after the confirmation text, when there is one).
struct QN_CORE_EXPORT SalesSlipPrintCall {
    QString refusal; // "未確認!", "發票號碼空白!"
    QString confirmText; // asked with OK and Cancel before opening
    QString program; // "COPPR82", "COPPR32"
    QString defaultValue;
};

class QN_CORE_EXPORT SalesSlipRules {
public:
    SalesSlipRules(TdmBase *xDm, TDataSet *xMaster, TDataSet *xDetail);
    virtual ~SalesSlipRules();

    // The master and line queries.
    static QStringList MasterSQL(bool xNewestFirst);
    static QStringList DetailSQL();
    // The header's field labels.
    static QString Label(const QString &xField);

    // Puts the validators on the header's fields (after every open).
    virtual void Bind();

    // ----- context (set by the owner)
    SalesSlipView *View = nullptr;
    TADOConnection *UpdateConnection = nullptr; // the second connection of DoTAXMB008
    TDataSet *SumSource = nullptr; // the lines summed into the header (default: the lines)
    QString FUserID, FDBName, FCompanyID;
    bool Is3Tier = false;

    // ----- switches
    bool G_Valid = true, G_Valid2 = true;
    bool FIsCopySelf = false;
    bool FDoTuneBodyTax = false;
    bool MoneyFieldValidate = true;
    bool FTH004 = false;
    // Numbering of the slip type (element 3 of the slip-type check not "4") and
    // its confirm right after the first save.
    bool MasterAutoSeq = false;
    bool IsAutoConfirm = false;
    // Decimals of the number-field groups: 5 unit price, 6 amount, 7, 8 of the
    // slip's currency; 9 unit price and 10 amount of the local currency.
    std::array<int, 11> NumberLength { 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0 };

    // ----- life cycle
    virtual void DefaultMaster();
    virtual void DefaultDetail();
    // After the framework's insert / edit: the switches and the field states.
    virtual void AfterInsert();
    // Before the framework's edit: False (with "200016") when the slip's invoice is locked.
    virtual bool BeforeEdit();
    virtual void AfterEdit();
    // The form's own required values of a header or line about to be posted.
    virtual bool CheckDataSet(TDataSet *xDataSet);
    // The save's checks in order, the tax adjustment first; False after the first refusal.
    virtual bool CheckBeforeSave();

    // ----- header operations
    virtual void DefaultTG012();
    virtual void Validate_CMSMF();
    virtual void Validate_CMSMF_Self();
    virtual void CheckTG001C6();
    virtual void SetTG016State(const QString &mValue);
    virtual void SetTG038State(const QString &mValue);
    // The invoice date a new slip type gives: the document date when the type
    // numbers invoices itself (TG001C3 "Y"), else empty.
    virtual QString SlipTypeInvoiceDate();

    // ----- tax and the invoice track
    virtual void DoMyTax();
    virtual bool CheckMainBodyTax();
    // The lines' tax again (after a rate, kind or exchange-rate change).
    virtual void UpdateBodyMoneyField();
    // The header's sums of the lines' amounts, taxes and quantities.
    virtual void OnBodySumTotal();
    // Records the slip's invoice number as the last one of its track, on UpdateConnection.
    virtual void DoTAXMB008();
    // The tax-calculation mode: the customer's MA087C, else SYS006.
    QString TaxMode();

    // ----- confirming, void switch, re-edit
    virtual bool DoCallConfirm(TConfirmAction xAction);
    // Switches TG030 of a void slip and writes the header at once.
    virtual void SetTG030(const QString &xReason);
    // The checks before the invoice re-edit dialog opens.
    virtual bool CanReEdit();
    // The checks when the re-edit dialog closes with OK (False keeps it open).
    virtual bool CheckReEditOk();

    // ----- prints, colours
    // The default value of the slip print "msTG001=" + type + "-" + number.
    QString PrintDefaultValue();
    // The invoice print "印發票".
    virtual SalesSlipPrintCall InvoicePrintCall();
    // The browse colour of the current master row as $00BBGGRR, -1 for the framework's.
    virtual qint64 RowFontColor();

    // ----- lines
    // Puts the validators and labels on the line's fields (after every open of the lines).
    virtual void BindDetail();
    // The line fields' labels.
    static QString DetailLabel(const QString &xField);
    // The columns in which a packed quantity is typed, and the text a cell of
    // them had when the grid's cursor entered it ("0" after leaving it).
    QString QtyAddSet = QStringLiteral("TH008,TH024");
    QString OldQtyAddValue = QStringLiteral("0");
    // The source quantities of the line being copied (shown in the shortage note).
    double FTH008 = 0, FTH024 = 0, FTH039 = 0, FTH040 = 0;
    // A focused column for runs without a view.
    QString FocusedDetailField;

    virtual void CheckFTH004();
    virtual void DefaultTH013();
    virtual void StockCheck();
    virtual void StockCheck_ForCopy(const QString &xMsg, double StockNum, double stockNum2);
    virtual QVariantList CountMaxQty();
    virtual QVariantList CheckTH008TH024QTY();
    virtual void CheckTH008TG009();
    virtual void DoPriceControl();
    void GetBodyOldTH008();
    void DoQtyAdd(const QString &mName);
    // The quantity that prices a line: a packed quantity turned plain in quantity mode "2".
    double PricingQty();

    // ----- copies and imports (SalesSlipCopy.cpp, SalesSlipImport*.cpp)
    // The document an import reads: index 1 its type, index 2 its number.
    QVariantList F001002 { QVariant(), QVariant(), QVariant() };
    // The value a copied slip takes for a header or line column, given the
    // framework's value (invalid: the new slip keeps its own default).
    virtual QVariant MainDataToCopy(const QString &xField, const QVariant &xValue);
    virtual QVariant DetailDataToCopy(const QString &xField, const QVariant &xValue);
    // Imports the order, quotation or lending document named by F001002 into the slip.
    virtual void CopyFromCOPTC();
    virtual void CopyFromCOPTC_body() { }
    virtual void CopyFromCOPTA();
    virtual void CopyFromINVTF();

    // ----- lookups (SalesSlipLookups.cpp)
    // The number after a track's row [count, last used, first]: the last used one
    // plus 1 (its two letters kept, eight digits), else the first number.
    static QString NextInvoiceNumber(const QVariantList &xRow);
    // The customer whose invoice data the business-number lookup lists: the head
    // office when its invoice numbers are controlled there, else the slip's.
    QString InvoiceBuyerCode();
    // The nine prices of the price dialog before and after discount.
    void PriceListValues(QVariantList &xBefore, QVariantList &xAfter);
    // The eight credit figures of the credit dialog.
    QVariantList CreditValues();

    // ----- line events (each after the framework's step of the same name)
    virtual void qryDetailBeforePost();
    virtual void qryDetailAfterScroll();
    virtual void qryDetailAfterEdit();
    virtual void qryDetailCalcFields(TDataSet &xLines);
    virtual void grdDetailColEnter(const QString &xField);
    virtual void grdDetailColExit(const QString &xField);

    // ----- line validators
    virtual void qryDetailTH004Validate(TField &Sender);
    virtual void qryDetailTH007Validate(TField &Sender);
    virtual void qryDetailTH008Validate(TField &Sender);
    virtual void qryDetailTH009Validate(TField &Sender);
    virtual void qryDetailTH010Validate(TField &Sender);
    virtual void qryDetailTH012Validate(TField &Sender);
    virtual void qryDetailTH013Validate(TField &Sender);
    virtual void qryDetailTH014Validate(TField &Sender);
    virtual void qryDetailTH015Validate(TField &Sender);
    virtual void qryDetailTH016Validate(TField &Sender);
    virtual void qryDetailTH017Validate(TField &Sender);
    virtual void qryDetailTH019Validate(TField &Sender);
    virtual void qryDetailTH024Validate(TField &Sender);
    virtual void qryDetailTH025Validate(TField &Sender);
    virtual void qryDetailTH032Validate(TField &Sender);
    virtual void qryDetailTH033Validate(TField &Sender);
    virtual void qryDetailTH034Validate(TField &Sender);
    virtual void qryDetailTH036Validate(TField &Sender);
    virtual void qryDetailTH038Validate(TField &Sender);
    virtual void qryDetailTH039Validate(TField &Sender);
    virtual void qryDetailTH040Validate(TField &Sender);
    void PackedToQuantity(TField &Sender, const QString &xQuantityField);

    // ----- header validators
    virtual void qryMasterTG001Validate(TField &Sender);
    virtual void qryMasterTG002Validate(TField &Sender);
    virtual void qryMasterTG042Validate(TField &Sender);
    virtual void qryMasterTG004Validate(TField &Sender);
    virtual void qryMasterTG005Validate(TField &Sender);
    virtual void qryMasterTG006Validate(TField &Sender);
    virtual void qryMasterTG010Validate(TField &Sender);
    virtual void qryMasterTG011Validate(TField &Sender);
    virtual void qryMasterTG012Validate(TField &Sender);
    virtual void qryMasterTG014Validate(TField &Sender);
    virtual void qryMasterTG015Validate(TField &Sender);
    virtual void qryMasterTG017Validate(TField &Sender);
    virtual void qryMasterTG021Validate(TField &Sender);
    virtual void qryMasterTG026Validate(TField &Sender);
    virtual void qryMasterTG032Validate(TField &Sender);
    virtual void qryMasterTG034Validate(TField &Sender);
    virtual void qryMasterTG035Validate(TField &Sender);
    virtual void qryMasterTG039Validate(TField &Sender);
    virtual void qryMasterTG044Validate(TField &Sender);
    virtual void qryMasterTG047Validate(TField &Sender);
    virtual void qryMasterTG048Validate(TField &Sender);
    virtual void qryMasterTG049Validate(TField &Sender);
    virtual void qryMasterTG052Validate(TField &Sender);
    virtual void qryMasterTG053Validate(TField &Sender);
    virtual void qryMasterTG060Validate(TField &Sender);

    TdmBase *dm;
    TDataSet *qryMaster;
    TDataSet *qryDetail;

protected:
    TField &M(const QString &xName);
    QString S(const QString &xName);
    double F(const QString &xName);
    QString D(const QString &xName);
    // Writes a header field through its validator.
    void Put(const QString &xName, const QString &xValue);
    // A new record's default (SetFieldDefault): one its check refuses is left empty.
    void PutDefault(const QString &xName, const QString &xValue);
    bool Inserting() const;
    bool Editing() const;
    QString Sys(int xNumber) const;
    // A stored check's answer [n, columns...]; [0] when blank or not found.
    QVariantList Check(const QString &xName, const QString &xType, const QVariant &xValues);
    // The numbered message box; an abort after an "E".
    int Msg(const QString &xKind, const QString &xCode, const QVariantList &xArgs = {});
    [[noreturn]] void Refuse(const QString &xCode, const QVariantList &xArgs = {});
    QVariant Counter(const QString &xName, const QVariantList &xValues);
    QString NextSlipNumber();
    // The advance-receipt answer [n, bill type, bill number, amount, tax].
    QVariantList AdvanceReceipt();
    void CheckOffsetAgainstAdvance(TField &Sender, int xOpenAt, const QString &xCode);
    // A line field as a number (empty: 0), and writing one through its validator.
    double DF(const QString &xName);
    void PutD(const QString &xName, const QString &xValue);
    // A number in its shortest general form ("12", "12.5", "99.9999").
    static QString NumText(double xValue);
    // A check's answer found a row (element 0 above 0).
    static bool Found(const QVariantList &xAnswer);
    // Another line of the slip with the same values in the "+"-separated fields.
    bool OtherLineHas(const QString &xFields);
    double CounterNumber(const QString &xName, const QVariantList &xValues);
    double QtyAddOf(const QVariant &xFirst, const QVariant &xSecond, const QString &xList);
    double UnitConvertOf(const QVariant &xQty, const QString &xFrom, const QString &xTo);
    // The rows of a stored query, each a list of its return columns; empty when none.
    QVariantList QueryRows(const QString &xKind, const QString &xItem, const QVariantList &xValues);
    // The closing steps of an import after its last line.
    void FinishImport();
    // Appends one posted line per row (xSkip: rows left out), the grid detached;
    // then the closing steps, G_Valid2 switched on before them (xValidFirst) or after.
    void AppendImportedLines(const QVariantList &xRows, bool xValidFirst,
        const std::function<void(const QVariantList &)> &xFill,
        const std::function<bool(const QVariantList &)> &xSkip = {});
};
