// The report form base. A report form overrides the hooks only:
//
//   Init          sets ReportID, FDefaultPrinter, DateFields ... and calls the base;
//   DoPrepare     calls the base first, then loads qryMain's SQL (PrepareSQL);
//   frReport1BeginDoc  calls the base first, then sets its own report variables;
//   DoUpdatePrintCount  told of every page sent to a printer (never of a preview),
//                       through frReport1BeforePrint, the print counting.
//
// "預覽列印" and "直接列印" run DoBeforePrint (LoadFmt, DoPrepare), then DoPrint,
// which opens qryMain and prepares the layout over it and sends the pages to the
// preview, the printer, a PDF file, a workbook or a mail. A call record addressed
// to the form (prId = PRID) is served by SetCallWork when the form is first shown.
#pragma once
#include "forms/frmBase.h"

#include "report/ReportEngine.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class TztComboBox;

class QN_UI_EXPORT TfrmBaseReport : public TfrmBase {
    Q_OBJECT
public:
    // Where DoPrint sends the prepared report.
    enum class ReportOutput { Preview, Printer, Pdf, Xlsx, Mail };

    explicit TfrmBaseReport(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmBaseReport() override;

    // ----- components
    TADOQuery qryMain, qryDetail, qryFrom; // on the company connection; qryMain caches its updates
    plat::report::Report frReport1;
    QTabWidget *PageControl1 = nullptr;
    QWidget *ts01 = nullptr; // "條件設定": the form places its condition controls in conditionLayout()
    QWidget *tsResult = nullptr; // "處理訊息"
    QPlainTextEdit *meResult = nullptr;
    TztComboBox *cboReportType = nullptr; // "報表格式:"
    QComboBox *cboPrinterSelect = nullptr; // "印表機:"
    QCheckBox *chkPrinterDialog = nullptr; // "顯示印表機對話盒"
    QCheckBox *chkEndlessHeight = nullptr; // "頁高無限大(匯出不分頁報表用)"
    QLineEdit *edReportDate = nullptr; // "報表日期:" (FReportDate)
    QPushButton *btnPreview = nullptr; // "預覽列印"
    QPushButton *btnPrint = nullptr; // "直接列印"
    QPushButton *btnExportPdf = nullptr; // "匯出PDF"
    QPushButton *btnExportXlsx = nullptr; // "匯出Excel"
    QPushButton *btnSaveSetting = nullptr; // "存設定"
    QPushButton *btnJob = nullptr; // "派班(工作佇列)", hidden unless the form shows it
    QTimer *TimerClose = nullptr;
    QVBoxLayout *conditionLayout() const { return m_conditionLayout; }

    // ----- settings and state
    QString FDefaultPrinter; // part of the name of the printer to choose
    QString DateFields, MonthFields; // comma-separated result columns shown as dates / year-months
    QString ReportRange, ReportRange2, ReportRange3, ReportRange4; // FRANGE .. FRANGE4
    QString FNote, FSign; // FNote, FSign
    QString FReportTypeCaption; // the chosen report type's text (ExtractOption)
    QString FConditionFault; // the condition that refused the data step, named after "條件解析錯誤!"
    int MaxCountField = 0; // number of summed fields
    bool AutoSubTotal = false;
    bool PreviewPrint = true; // the preview window offers its print button
    // The comma-separated names of the condition controls that must hold a value.
    QString RequiredFields;
    // Mail defaults (Init): host, sender, recipients, subject and body of a mailed report.
    QString FMailHost, FMailFrom, FMailTo, FMailCC, FMailSubject, FMailBody;
    // The pages last prepared (what the preview showed or the printer received).
    plat::report::PreparedReport FPrepared;

    // ----- initialisation
    void InitPRID() override;
    bool Init() override;
    void FormShow() override;
    void SetDefaultPrinter();
    void initReportType(const QString &xPRID);

    // ----- the data and the layout
    // Loads the layout of ReportID and the chosen report type; false with "找不到報表格式檔:".
    virtual bool LoadFmt();
    // The layout file of a format list item: ReportID, then "_" and the type in brackets, ".FR3".
    QString LayoutName(const QString &xItem) const;
    // The layout in the site's folder (Report_modi), the program's (FR_Path) or the share
    // (_REPORT_PATH); empty when in none.
    QString FindLayout(const QString &xName);
    // Formats whose layout is in no report folder are shown unavailable, naming the file.
    void MarkMissingLayouts();
    // The data step; descendants call it first, then load qryMain's SQL.
    virtual bool DoPrepare();
    // Reads the conditions: the required controls and the report type's caption.
    virtual bool ExtractOption();
    // qryMain's SQL from SQLSelect, SQLWhere and SQLOrder when SQLSelect is set.
    virtual void MakeSQLCommand();
    virtual void DoMySelect() { }
    // Replaces the marker line tag of qryMain's SQL by tag + text; true when replaced.
    bool ReplaceSQL(const QString &xTag, const QString &xText);
    // LoadFmt and DoPrepare; false with "SQL 組成有誤!" when the data step fails.
    virtual bool DoBeforePrint();

    // ----- output
    // Opens qryMain and sends the report to xOutput (xFileName: the PDF or workbook file).
    virtual bool DoPrint(ReportOutput xOutput = ReportOutput::Printer, const QString &xFileName = QString());
    // What the user can do when the conditions match no row (after "無符合資料!"); empty: nothing.
    virtual QString NoRowsHint() const { return QString(); }
    virtual void DoPosPrint() { }
    // Told of every page sent to a printer, with its design page.
    virtual void DoUpdatePrintCount(plat::report::ReportPage *xPage) { (void)xPage; }
    // Hook for filling the report's two-dimensional code objects.
    virtual void SetQRCode() { }
    // Handles the call record addressed to the form.
    virtual void SetCallWork();
    // Exports the report of the current conditions to a PDF or workbook file.
    bool DoExportPdf(const QString &xFileName);
    bool DoExportXlsx(const QString &xFileName);

    // ----- events
    virtual void qryMainAfterOpen();
    // Sets the standard report variables; descendants call it first.
    virtual void frReport1BeginDoc();
    void btnPreviewClick();
    void btnPrintClick();
    void btnSaveSettingClick();
    // Queues the report with the current conditions for the dispatcher.
    void btnJobClick();
    // Closes the form and hands the result to the caller.
    void TimerCloseTimer();

protected:
    QPlainTextEdit *resultMemo() const override { return meResult; }
    TDataSet *FindDataSet(const QString &xName) override;
    // The installed printers offered in cboPrinterSelect.
    virtual QStringList InstalledPrinters() const;
    // The printer of that name (the default printer for an empty name); null when there is none.
    virtual std::unique_ptr<QPrinter> CreatePrinter(const QString &xPrinterName);
    void closeEvent(QCloseEvent *event) override;
    // F9 queues the report when its queue button is shown.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QVBoxLayout *m_conditionLayout = nullptr;
    bool m_servingCall = false;
    void buildLayout();
    QString printerSettingKey() const;
    bool outputReport(ReportOutput xOutput, const QString &xFileName);
    bool sendToPrinter();
    bool mailReport();
    void frReport1BeforePrint(int xDesignPage);
    bool outputError(const QString &xMessage);
    void serveDispatcher();
};
