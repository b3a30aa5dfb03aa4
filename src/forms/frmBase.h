// The job form base: program code, rights, the form's SQL runner, result lines,
// message boxes, stored checks, calls to other programs through the call record,
// saved conditions and the administrator mode.
//
// Two-phase creation: construct, then FormCreate() (which runs the virtual Init);
// CreateForm<T>(owner) does both. A form whose Init failed has Tag -1, and the
// shell closes it instead of showing it. Every form is released when closed.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"
#include "platform/MessageService.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QColor;
class TdmBase;
class TztClientDataSet;
class ConditionControl;
class QAction;
class QMenu;
class QPlainTextEdit;
class ResultLinesView;
namespace plat {
class Workbook;
}

class QN_UI_EXPORT TfrmBase : public QWidget {
    Q_OBJECT
public:
    // xDm: the data module (default: the program's dmMIS).
    explicit TfrmBase(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmBase() override;

    // ----- creation, initialisation, showing and closing
    // Takes the program code and the context, then runs Init; a failed Init
    // (False, or an exception) sets Tag to -1.
    void FormCreate();
    // Runs before Init, once the program code and the context are known; empty in the base.
    virtual void InitPRID() { }
    // Applies the rights, the saved conditions and the environment; every override calls it.
    virtual bool Init();
    // Called before the rights are read; a form may set CheckPower there.
    virtual void BeforeSetPower() { }
    // Reads the user's rights for PRID (every right when they are not checked).
    virtual void SetPower();
    // Hook run at the end of Init; empty in the base.
    virtual void SetEnvironment() { }
    // Hook run by Init after SetEnvironment (the cashier and closing-bill forms' name); empty in the base.
    virtual void SetEnviroment() { }
    // Hook of the forms that build their SQL in steps (xStep: which step); does nothing in the base.
    virtual bool DoInsertCode(int xStep)
    {
        (void)xStep;
        return true;
    }
    virtual bool Errorhandled() { return false; }
    virtual void SetLanguageCaption() { }
    // The first showing: registers a missing program code in ADMMB. Run by the
    // first show event; callers without a screen may call it directly (once).
    virtual void FormShow();
    // The administrator mode (Shift+Ctrl+F3); descendants add their tools.
    virtual void mnuAdminClick();

    // ----- context
    TdmBase *dm = nullptr;
    QString PRID;
    QString FSubId; // appended to PRID for the INI section of the form's settings
    QString FUserID, UserName, FCompanyID, FDBName;
    bool Is3Tier = false;
    QString TransManagerID;
    int Tag = 0;
    int LastKey = 0; // the last key as a virtual key code (F3 = 114)
    bool OccurError = false;
    bool AdminMode = false;
    bool IsReBuildSQL = true; // the audit columns are added to INSERT and UPDATE texts
    QString ReportID, ReportDefaultValue;
    QString SQLSelect, SQLWhere, SQLOrder, SQLReturn, SQLPS, SQLDisplay, SQLMap;

    // ----- rights (ADMMG of the company database: MG001 user, MG002 program code,
    // MG003 query, MG004 add, MG005 edit, MG006 delete, MG007 confirm, MG008 output,
    // MG009 price, MG010 price read only; "Y" grants). Without a row the user has
    // no right to the program and Init fails.
    bool CheckPower = false;
    bool QueryPower = true, AddPower = true, EditPower = true, DelPower = true, ConfirmPower = true;
    bool OutputPower = true, PricePower = true, PriceReadOnlyPower = false;

    // ----- number fields: eleven slots of "dataset:field,field;dataset:field" with their decimals
    std::array<QString, 11> NumberFields;
    std::array<int, 11> NumberLength { 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0 };
    // The decimals of a field of a named dataset, -1 when it is in no slot.
    int NumberDecimals(const QString &xDataSetName, const QString &xFieldName) const;
    // Typed values of the listed fields of the dataset are rounded to their slot's decimals.
    void SetNumberFields(TDataSet *xDataSet, const QString &xDataSetName);

    // ----- date and time texts
    QString NowDate() const; // "YYYYMMDD"
    QString NowTime8() const; // "hh:nn:ss"
    void GetNowDate(QString &xDate) const { xDate = NowDate(); }
    void GetNowTime(QString &xTime) const; // "hhnn"
    void GetNowTime8(QString &xTime) const { xTime = NowTime8(); }
    // Common parameter "SYS" + n (three digits) of CMSMA; a bad number shows "GetSysValue Error:".
    QString GetSysValue(int xValue);
    QString GetSysValue(const QString &xName);
    QString GetKeyValue(const QString &xName) { return GetSysValue(xName); }
    QVariant GetCounter(const QString &xAction, const QVariant &xChildValue);

    // ----- the form's SQL runner
    bool PrepareSQL(TADOQuery *xWhichQuery, const QString &xSql);
    bool PrepareSQL(TztClientDataSet *xWhichQuery, const QString &xSql);
    // Failure: an error line; with xShowMessage also the box and a silent abort.
    bool RunSQL(TADOQuery *xWhichQuery, const QVariant &xTerms, int xStart, bool xShowMessage);
    // Client datasets: the error line only.
    bool RunSQL(TztClientDataSet *xWhichQuery, const QVariant &xTerms, int xStart, bool xShowMessage);
    bool JustDoSQL(
        TADOQuery *xWhichQuery, const QString &xSql, const QVariant &xTerms, int xStart, bool xShowMessage);
    bool JustDoSQL(TztClientDataSet *xWhichQuery, const QString &xSql, const QVariant &xTerms, int xStart,
        bool xShowMessage);

    // ----- result lines
    virtual void addResult(const QString &xMsg);
    // The condition controls named in xNames (comma-separated) must hold values: the
    // first empty one adds "XXX <caption> 不可空白", takes the focus and gives false.
    // xFault: the caption of the empty control and " 不可空白".
    bool CheckRequiredControls(const QString &xNames, QString *xFault = nullptr);
    virtual void addResultError(const QString &xMsg);
    virtual void addResultWarning(const QString &xMsg, bool isSYSKD = false);
    virtual void addResultInfo(const QString &xMsg, bool isSYSKD = false);
    virtual void clearResult();
    // The whole result list as one text, lines joined by line feeds.
    QString resultText() const;

    // ----- message boxes
    void ShowMessage(const QString &Msg);
    void Ok(const QString &xMsg) { ShowMessage(xMsg); }
    int MessageDlg(const QString &Msg, plat::DialogType DlgType, const QList<int> &Buttons, int HelpCtx);
    // The box of kind xType with the numbered message xCodeID (six digits) or the text itself.
    int ZTMessage(const QString &xType, const QString &xCodeID, const QVariantList &Args = {});
    virtual int DSMessage(const QString &xType, const QString &xCodeID, const QVariantList &Args = {});

    // ----- stored checks (OpenWin rows); answers [n, column 1, ...], [0] when nothing was found
    bool DoValidate(TField *xField, const QString &xCheckName, const QString &xCheckType,
        const QString &xSetFields, const QString &xReturnFields, const QVariant &xValues, QVariant &xOut,
        const QString &xShow);
    bool GetCheckData(TField *xField, const QString &xCheckName, const QString &xCheckType,
        const QVariant &xAllValues, QVariant &xOut);
    bool CheckReturn(TField *xField, const QString &xCheckName, const QString &xCheckType,
        const QVariant &xAllValues, QVariant &vResult, const QString &xShow);
    bool AdvCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
        const QString &xPutFields, const QVariant &xAllValues, const QString &xShow, bool xCheckZero);
    bool BasCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
        const QString &xPutField, const QString &xShow);
    bool KeyCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
        const QString &xAllKeys, const QString &xShow);
    bool CheckValue0(const QString &xKind, const QString &xID, const QVariant &xOpt, QVariant &xOut);
    bool ReferValue(
        TField *xField, const QString &xKind, const QString &xID, const QVariant &xOpt, QVariant &xOut);
    bool FieldCheck(const QString &xKind, const QString &xItem, const QVariant &xValues, QVariant &xOut,
        int xColumn, const QString &xShow);
    bool QueryData1(const QString &xKind, const QString &xItem, const QVariant &xValues, QVariant &xOut);
    bool QueryData0(const QString &xKind, const QString &xItem, const QVariant &xValues, QVariant &xRows);
    bool GetOpenWin(const QString &xMainTable, const QString &xItem);

    // ----- lookup windows
    // The chosen rows, each the list of its columns (column 1 at index 0); invalid when cancelled.
    QVariant F2OpenWin(
        const QString &xMain, const QString &xID, const QVariant &mData, const QString &xStr, bool xMulti);
    QVariant F2OpenWin0(
        const QString &xMain, const QString &xID, const QVariant &mData, const QString &xStr, bool xMulti)
    {
        return F2OpenWin(xMain, xID, mData, xStr, xMulti);
    }
    // The window's answer unchanged: each row [count, column 1, ...]; invalid when cancelled.
    QVariant F2OpenWin1(
        const QString &xMain, const QString &xID, const QVariant &mData, const QString &xStr, bool xMulti);
    // The value dialog (TfrmFArray); the picked value goes into xField, as edit text
    // for integer, float and currency fields. False when cancelled.
    bool F2Array2(TField *xField, const QStringList &xTitles, const QStringList &xLabels,
        const QVariantList &xValues1, const QVariantList &xValues2);
    // The value dialog with one value per label; false when cancelled.
    bool F2Metric(const QStringList &xLabels, const QVariantList &xValues, QVariant &xPick);
    bool F2WinData(TField *xField, const QString &xMain, const QString &xID, const QVariant &xValue);
    void F2WinDatas(TField *xField, const QString &xFields, const QString &xMain, const QString &xID,
        const QVariant &xValue, bool xMulti, bool xDefault);

    // ----- conditions, client datasets, controls and captions (frmBaseTools.cpp)
    // Appends the condition of a value list (xField IN the quoted values) or of a
    // range (xField BETWEEN from AND to; one end alone: >= or <=) to xWhere, after
    // " AND " or, for an empty text, "WHERE ". An empty required control aborts
    // with its caption + " 不可空白"; any other control leaves the text unchanged.
    void SPSQLStr(QString &xWhere, const QString &xField, QWidget *xControl);
    // Writes every pending change of the client dataset in one transaction of its
    // connection; false (nothing written, the changes kept) when one failed.
    bool UpdateClient(TztClientDataSet *xDataSet);
    // Edits, lookup edits, check boxes and combo boxes whose parent's name is in
    // the comma-separated list become read-only.
    void SetComponentReadOnly(const QString &xNames);
    // The audit columns get their captions (visible only with xShowManagerField),
    // the other fields the caption of the field dictionary ADMMD (by base table and column).
    void SetDisplayLabel(TDataSet *ADesignedSet, bool xShowManagerField);
    // Gives each field without a caption of its own the caption of the form's edit or choice bound to it,
    // the audit columns' captions or the data dictionary's caption; a column with none of them is left
    // out of the grids, so no grid shows a raw column name. An entry dataset's audit columns
    // move after its own. True when it left a column out or moved one (the form's grids over
    // the dataset are then rebuilt once, others told). A grid the user types lines into never loses a column
    // the form requires (EntryColumns), nor all of its columns: those keep their own name.
    bool CaptionFields(TDataSet &xDataSet);
    // Whether the user types lines into a grid over xDataSet (a line grid, not a list).
    virtual bool IsEntryDataSet(const TDataSet *xDataSet) const;
    // The columns of an entry dataset that the form requires to be filled.
    virtual QStringList EntryColumns(const TDataSet *xDataSet) const;
    // Captions, handlers and widths of the fields from display lines (field,caption,width).
    void SetFieldLabel(TDataSet *xDataSet, const QString &SQLDisplay);
    // The dataset and field a data control (edit, combo box, check box) is bound to; null and
    // empty for any other widget.
    struct BoundField {
        TDataSet *dataSet = nullptr;
        QString field;
    };
    static BoundField BoundFieldOf(QWidget *xWidget);
    // The base colour of the controls bound to the fields of xField (separated by xDot).
    void ChangeFieldColor(const QString &xField, const QString &xDot, const QColor &xColor);

    QAction *btnSysHelp = nullptr; // "系統說明"
    // Opens the help of the programs ("系統說明(SYSPQ81)").
    virtual void btnSysHelpClick();

    // ----- field validators: an invalid value shows "日期格式輸入錯誤" and aborts
    void DateFieldValidate(TField &Sender);
    void YMFieldValidate(TField &Sender);
    void YearMonthFieldValidate(TField &Sender) { YMFieldValidate(Sender); }
    // Display and entry of "YYYYMMDD" date fields in the user's date style, and of
    // rates as percentages (0.125 shows "12.50%").
    void DateFieldGetText(TField &Sender, QString &Text, bool DisplayText);
    void DateFieldSetText(TField &Sender, const QString &Text);
    void PercentFieldGetText(TField &Sender, QString &Text, bool DisplayText);
    void PercentFieldSetText(TField &Sender, const QString &Text);

    // ----- calls to other programs (the call record and the main form's dispatch)
    virtual bool MyShowChild(const QString &xForm, bool xDialog);
    void CallWorkBrowse(
        const QString &xPRID, const QString &xCaption, const QString &xSQLWhere, bool xDialog);
    virtual void CallWorkInsert(
        const QString &xPRID, const QString &xCaption, const QString &xDefault, bool xDialog);
    bool CallWorkQuery(const QString &xAction, const QString &xPRID, const QString &xCaption,
        const QString &xDefaultValue, QString &xMsg);
    bool CallWorkBatch(
        const QString &xPRID, const QString &xCaption, const QString &xDefaultValue, QString &xMsg);
    bool CallWorkPrint(const QString &xAction, const QString &xSubAction, const QString &xPRID,
        const QString &xCaption, const QString &xDefaultValue, QString &xMsg, const QString &xFileName);

    // ----- the data module's services
    bool httpPost(const QString &xCaption, const QString &xUrl, QString &xResponseText,
        const QStringList &cPost, QStringList &xResult, QStringList *xResJson, int xSecond);
    QString DoMySendMail(const QString &xFromEMail, const QString &xSysManagerEMail, const QString &xToEMail,
        const QString &xCCEmail, const QString &xBccEMail, const QString &xSubject, const QString &xHost,
        const QString &xFileName, const QString &xBody, bool xHtml);
    bool DoDataSet2Flex(
        TDataSet *xResult, plat::Workbook *xFlexCelImport, const QString &xFile, bool xIsOpen);

    // ----- saved conditions: the condition controls' option values in the INI
    // section PRID + FSubId, one key per control name
    virtual void SaveConditions();
    // Queues a run of this program with the conditions' option XML (root xRoot) as a
    // row of kind xKind ("批次" or "報表"); a refused condition queues nothing.
    void QueueRun(const QString &xRoot, const QString &xKind);
    // Restores the saved conditions ("取前次"); false when none were saved.
    virtual bool LoadConditions();
    // The condition controls of the form (child objects implementing the interface).
    QList<ConditionControl *> ConditionControls() const;

    QMenu *mnuTools = nullptr; // the hidden tools menu
    QAction *mnuAdmin = nullptr; // "管理員模式"

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // The memo of the result list, when the form has one.
    virtual QPlainTextEdit *resultMemo() const { return nullptr; }
    // The result box of a job's window (instead of a memo).
    virtual ResultLinesView *resultLines() const { return nullptr; }
    // A dataset of the form by name (the number-field slots name them).
    virtual TDataSet *FindDataSet(const QString &xName)
    {
        (void)xName;
        return nullptr;
    }
    // The call came from the job dispatcher.
    static bool isDispatcherRun();
    // The call record is addressed to this form (a run or a print with its options).
    bool ServesCall() const;
    // The program code of the class name ("Tfrm" removed, upper-cased).
    QString classProgramCode() const;
    // A client dataset's changes could not be written (UpdateClient): an error line.
    virtual void ApplyError(TDataSet *xDataSet, const std::exception &xError);

    TADOQuery qryUty; // the form's utility query on the company connection

private:
    // Opens the program of the call record just filled; a failed open clears the record.
    void showCalled(const QString &xPRID, const QString &xCaption, bool xDialog);
    bool m_shown = false;
    // The data dictionary's captions read so far (table -> column -> caption) and whether
    // the installation has a dictionary: neither changes while the form is open.
    QHash<QString, QHash<QString, QString>> m_dictionaryCaptions;
    std::optional<bool> m_dictionaryPresent;
    const TDataSet *m_captioning = nullptr; // the dataset whose fields CaptionFields is changing
    QStringList m_lines; // the result list of a form without memo
    bool callProgram(const QString &xPRID, const QString &xCaption, bool xDialog, QString &xMsg);
};

// Constructs a form and runs its creation (FormCreate, hence Init).
template<class T, class... Args> T *CreateForm(QWidget *owner, Args &&...args)
{
    T *form = new T(owner, std::forward<Args>(args)...);
    form->FormCreate();
    return form;
}
