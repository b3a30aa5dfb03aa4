// TfrmBaseQry, the query form base: condition page "條件設定" (ts01) with
// "查詢" (btnQuery), the result grid over qryResult on tsResult with a footer
// that sums the columns of FooterTotalFields, and the system page whose log
// memo meLog is the form's result list.
//
// A query form overrides DoMyQuery: it calls the base (which closes qryResult
// and saves the conditions), then loads qryResult's statement. DoMyRun (the
// "查詢" button, F3) runs DoMyQuery and opens qryResult when the form has not
// opened it itself. Whenever qryResult opens, SetNumberFieldDisplay formats its
// number columns and the footer is summed again.
//
// The administrator mode makes the result grid editable with a navigator and
// the button "存檔", which writes every pending row back (qryResult caches its
// changes; a form that writes each edit at once clears cachedUpdates).
#pragma once
#include "forms/frmBase.h"

#include <functional>
#include <memory>
#include <utility>

class TztDBGrid;
class QLabel;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QVBoxLayout;

// The pages, grid, footer and log of a query form; shared by the query bases
// over the company connection and over the application server.
class QN_UI_EXPORT TQueryPages {
public:
    TQueryPages();
    virtual ~TQueryPages();
    TQueryPages(const TQueryPages &) = delete;
    TQueryPages &operator=(const TQueryPages &) = delete;

    QTabWidget *PageControl1 = nullptr;
    QWidget *ts01 = nullptr; // "條件設定": the form places its controls in conditionLayout()
    QPushButton *btnQuery = nullptr; // "查詢"
    QWidget *tsResult = nullptr;
    TztDBGrid *grdResult = nullptr;
    TztDBGrid *grdFooter = nullptr; // one row: the sums of FooterTotalFields
    QWidget *tsSystem = nullptr; // "系統"
    QPlainTextEdit *meLog = nullptr; // "錯誤記錄": the form's result list
    QToolBar *navResult = nullptr; // administrator mode: insert, delete, edit, post, cancel
    QPushButton *btnSaveResult = nullptr; // administrator mode: "存檔"
    QStatusBar *StatusBar1 = nullptr;
    QTimer *MyTimer = nullptr; // off in the design; its ticks run MyTimerTimer
    // Comma-separated field names of the result whose sums the footer shows.
    QString FooterTotalFields;

    QVBoxLayout *conditionLayout() const { return m_conditionLayout; }
    // The text of status panel 0 or 1.
    QString StatusPanel(int xIndex) const;
    void SetStatusPanel(int xIndex, const QString &xText);
    // Field captions from lines "field,caption"; unknown fields and empty captions are skipped.
    void SetMyDisplayLabel(TDataSet *xDataSet, const QString &xDisplay);
    // The footer's sum of a field of FooterTotalFields; invalid when it is not summed.
    QVariant FooterTotal(const QString &xFieldName) const;
    // The footer's text of a summed field, formatted as its column.
    QString FooterText(const QString &xFieldName) const;

    // Sums of the named fields over every row of the dataset (the cursor and its
    // scroll events untouched); nulls and texts that are not numbers count 0,
    // names without a field are left out.
    static QList<std::pair<QString, double>> SumFields(TDataSet &xDataSet, const QString &xFieldNames);
    // Number columns: floats "#,##0.####", or with the decimals of their slot.
    static void SetNumberDisplay(TDataSet &xDataSet, const std::function<int(const QString &)> &xDecimals);

protected:
    // Shows an error of the navigator in a message box.
    virtual void queryMessage(const QString &xText) = 0;
    void buildQueryPages(QWidget *xForm);
    // What the pages call on the form.
    struct QueryHandlers {
        std::function<void()> opened, query, queryKey, save, timer; // queryKey: F3
    };
    // The pages on xForm over the result (its edits wait for "存檔"), with "查詢", F3, "存檔"
    // and the timer wired to the handlers; releaseQueryForm undoes the wiring.
    void buildQueryForm(QWidget *xForm, TDataSet &xResult, const QueryHandlers &xHandlers);
    // The handlers of a query form class (qryResultAfterOpen, btnQueryClick with F3 as LastKey 114,
    // btnSaveResultClick, MyTimerTimer).
    template<class Form> static QueryHandlers handlersOf(Form *xForm)
    {
        return { [xForm] { xForm->qryResultAfterOpen(); }, [xForm] { xForm->btnQueryClick(); },
            [xForm] {
                xForm->LastKey = 114;
                xForm->btnQueryClick();
            },
            [xForm] { xForm->btnSaveResultClick(); }, [xForm] { xForm->MyTimerTimer(); } };
    }
    void releaseQueryForm(TDataSet &xResult);
    // Rebuilds the footer from the result (hidden without FooterTotalFields).
    void showFooter(TDataSet &xResult);
    // Administrator mode: the grid editable, navigator and "存檔" shown.
    void setAdminGrid(bool xOn);
    // Posts a pending edit and writes the pending rows back, then rebuilds the
    // footer; the error text, empty when all were written.
    QString saveResultRows(TDataSet &xResult);
    // After the result opened: the grid, the footer and the row count in status panel 1.
    void resultOpened(TDataSet &xResult);

private:
    QVBoxLayout *m_conditionLayout = nullptr;
    QList<QLabel *> m_panels;
    std::unique_ptr<TDataSet> m_footer;
    void syncFooterColumns();
};

class QN_UI_EXPORT TfrmBaseQry : public TfrmBase, public TQueryPages {
    Q_OBJECT
public:
    explicit TfrmBaseQry(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmBaseQry() override;

    TADOConnection connMaster; // the form's connection to the company database
    TADOQuery qryResult; // on connMaster

    // Connects connMaster, then the rights, saved conditions and environment.
    bool Init() override;
    // Closes qryResult and saves the conditions; True.
    virtual bool DoMyQuery();
    // DoMyQuery, then qryResult opened (unless the form opened it) and the result page shown.
    virtual bool DoMyRun();
    // Formats the number columns of qryResult.
    virtual void SetNumberFieldDisplay();
    // After qryResult opened: number display, footer sums, row count in status panel 1.
    virtual void qryResultAfterOpen();
    virtual void MyTimerTimer() { }
    void btnQueryClick() { DoMyRun(); }
    // Writes the rows edited in the administrator mode back; errors go to the log.
    void btnSaveResultClick();
    void mnuAdminClick() override;

protected:
    QPlainTextEdit *resultMemo() const override { return meLog; }
    TDataSet *FindDataSet(const QString &xName) override;
    void queryMessage(const QString &xText) override { ShowMessage(xText); }

private:
    bool connectMaster();
};
