// TfrmSingle, the maintenance form base: the master client dataset qryMaster over
// SQL lines holding a "/*WHERE*/" and an "/*ORDER*/" marker line; browse,
// insert, edit, delete and save in one transaction on connMaster; the lines of
// closing-bill and cashier forms in qryHand1 with their copy Hand1Clone;
// copying, void and un-void, confirming through the posting host, attachments
// and the FTP export.
//
// Pages: PageControl1 holds the data page tsData (page 0, the form puts its
// edit controls in dataLayout()) and the browse page tsBrowse (the grid
// grdMaster). Keys: F4 insert, F5 edit, F6 delete, F7 query, F8 print,
// F10 save, Esc cancel, PgUp/PgDn prior and next record; Enter on an edit
// moves to the next control.
#pragma once
#include "forms/frmBase.h"

#include "core/ClientDataSet.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <functional>

class QStatusBar;
class QTabWidget;
class QToolBar;
class QVBoxLayout;
class TztDBGrid;

// The client dataset of the maintenance forms: its pending changes can be
// written inside the caller's transaction without being taken as saved, and
// taken as saved once the transaction has committed.
class QN_UI_EXPORT TFormDataSet : public TztClientDataSet {
public:
    // Its updates and deletes find the row as it was read, not only its key.
    TFormDataSet() { checkRowAsRead = true; }
    explicit TFormDataSet(plat::db::Connection *provider) : TztClientDataSet(provider)
    {
        checkRowAsRead = true;
    }
    // Writes every pending change; they stay pending (a failure raises).
    void WritePending();
    // Takes the pending changes as written.
    void MarkSaved();
    // The kind of the change written last (the failed one after a failure).
    plat::db::UpdateStatus ApplyingStatus() const { return m_applying; }

protected:
    void internalApply(plat::db::UpdateStatus status) override;

private:
    enum class Mode { Normal, WriteOnly, MarkOnly };
    Mode m_mode = Mode::Normal;
    int m_expected = 0, m_written = 0;
    plat::db::UpdateStatus m_applying = plat::db::UpdateStatus::Unmodified;
};

class QN_UI_EXPORT TfrmSingle : public TfrmBase {
    Q_OBJECT
public:
    // The form's data state: browse, edit = 2, insert = 3.
    enum TMyState { msBrowse = 1, msEdit = 2, msInsert = 3 };

    explicit TfrmSingle(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmSingle() override;

    // ----- components
    TADOConnection *connMaster = nullptr; // the save's connection (default: the company connection)
    TADOConnection conn2; // a second connection to the company database, opened with the form
    TFormDataSet qryMaster;
    TFormDataSet qryHand1; // the lines of the closing-bill and cashier forms
    TztClientDataSet Hand1Clone; // a second cursor on qryHand1's rows
    QTabWidget *PageControl1 = nullptr;
    QWidget *tsData = nullptr;
    QWidget *tsBrowse = nullptr;
    TztDBGrid *grdMaster = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QAction *btnInsert = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnOk = nullptr,
            *btnCancel = nullptr, *btnQuery = nullptr, *btnPrint = nullptr, *btnFirst = nullptr,
            *btnPrior = nullptr, *btnNext = nullptr, *btnLast = nullptr, *btnCopy = nullptr,
            *btnConfirm = nullptr, *btnUnConfirm = nullptr, *btnNoUse = nullptr, *btnAttach = nullptr;
    QAction *btnQuickQuery = nullptr; // 快速查詢 (Shift+F7), shown where the form names quick fields
    QVBoxLayout *dataLayout() const { return m_dataLayout; }

    // ----- settings (set by the forms in Init)
    QString MasterTable, MasterKeys, DetailTable, DetailKeys;
    QString DefMasterWhere; // the condition the master opens with
    // The condition a query keeps: DefMasterWhere, or none when it only keeps the
    // list empty at opening ("0=1").
    QString QueryBaseWhere() const;
    QString &MasterWhere = DefMasterWhere; // the same condition by its other name
    QString MasterOrder; // the master's order when none is given (default: the master keys)
    QString FirstFocus, EditFocus; // object names of the controls focused on insert / edit
    QString QBEField, QuickField, QuickWhere, QuickDefaultOrder;
    QString MasterRequired, DetailRequired;
    QString MasterSeqField, AutoDateField, ConfirmDateField;
    QString MasterConfirmField, DetailConfirmField, ConfirmUserField;
    QString FPriceFields; // "dataset:field,field;dataset:..." hidden without the price right
    QString ItemsField, EasyField;
    // "dataset:field,...": the unit fields of multi-unit items (MOC: of manufacturing),
    // and the item fields whose item can be viewed. Kept for the forms; the base does nothing with them.
    QString MultiUnitFields, MOCMultiUnitFields, ViewItemField;
    bool MasterAutoSeq = false;
    bool IsAutoConfirm = false, IsAutoPrint = false;
    bool FIsBrowse = false;
    bool FIsCopySelf = false; // set while a copy writes the new document
    int FRecords = 0;
    TMyState MyState = msBrowse;
    QString RememberField() const { return m_rememberField; }
    void setRememberField(const QString &xFields) { m_rememberField = xFields; }
    bool HandAutoSeq() const { return m_handAutoSeq; }
    void SetHandAutoSeq(bool Value) { m_handAutoSeq = Value; }
    bool FSumOn = true; // line posts run the total hooks

    // ----- life cycle
    bool Init() override;
    void FormShow() override;
    void SetLanguageCaption() override;

    // ----- the master query
    // For qryMaster: " WHERE " + xWhere at the "/*WHERE*/" line (nothing for an
    // empty condition), " ORDER BY " + xOrder (the master keys when empty) at the
    // "/*ORDER*/" line, the browse page, reopened, time and count in the status bar.
    virtual void SetTableIndex(TDataSet *xTable, const QString &xWhere, const QString &xOrder);
    // Reopens the master on a condition alone.
    void DoDirectQuery(const QString &xWhere);
    // The query dialog over QBEField; OK reopens the master on its condition.
    virtual bool DoMyQuery();
    // The quick search: the quick field to search (where the form names several) and
    // the text; then DoQuickQuery.
    void DoQuickSearch();
    // The quick search offered where the form names quick fields, usable while 查詢 is.
    void ShowQuickSearch();
    // Master rows whose column of the QuickField entry xField (every entry's when -1)
    // contains the text as a literal, in QuickDefaultOrder, on the first. None found
    // says so and keeps the list as it was (false).
    bool DoQuickQuery(const QString &xText, int xField = -1);
    // The column a QuickField entry is searched through: its QuickWhere entry (the
    // entry itself without one), a table's column named as the master query names
    // the table.
    QString QuickColumn(int xField) const;
    // The master SQL lines as the form set them (the markers not yet replaced).
    QStringList MasterSQL() const { return m_masterSQL; }

    // ----- editing
    virtual void DefaultMaster();
    virtual void DefaultHand();
    virtual bool DoMyInsert();
    virtual bool DoMyEdit();
    virtual bool DoMyOk();
    // Writes and checks what is still being typed into the form's focused edit; false
    // when its field refused it (the message shown, the edit focused).
    bool FinishTyping();
    virtual bool DoBeforeMyOk();
    virtual bool DoMyCancel();
    virtual bool DoMyDel();
    virtual bool DoBeforeDel();
    virtual bool CheckDataSet(TDataSet *xDataSet);
    // An error box of a running check moves the focus to the field it names, as the
    // blank-field check does.
    int DSMessage(const QString &xType, const QString &xCodeID, const QVariantList &Args = {}) override;
    virtual void SetToolBar();
    // A form's own tool-bar button after the standard ones: named, with its hint,
    // running xClick (an abort ends it quietly, another error is shown).
    QAction *AddToolAction(const QString &xName, const QString &xCaption, std::function<void()> xClick,
        const QString &xHint = {});
    // Runs a button's click: an abort ends it quietly, another error is shown.
    void RunClick(const std::function<void()> &xClick);
    virtual void DoMyPrint(bool xDirect);
    virtual void DoBeforePrint() { }
    virtual QString GetMasterAutoNo();
    // True when the form numbers new documents itself (the number drawn at field entry).
    virtual bool NumbersItself() const { return MasterAutoSeq; }
    // A new document whose number another save took meanwhile gets the next
    // number and its lines the header's keys again; false when it did not.
    virtual bool DrawTakenNumber();
    // Copies the header's keys onto the lines.
    virtual void StampLineKeys() { }
    // "dataset:field,field": adds or removes required fields of the named dataset.
    void AddRequiredFields(const QString &xFields);
    void RemoveRequiredFields(const QString &xFields);
    // The named fields of the dataset left blank, in the order named, each once.
    QList<TField *> BlankFields(TDataSet &xDataSet, const QStringList &xNames) const;
    // "label、label 不可空白": every blank required field in one message.
    static QString BlankFieldsText(const QList<TField *> &xFields);
    // Marks the edits and choices of the master's keys and required fields in the required colour.
    void MarkRequiredControls();
    // Reads the current document again and stays on it, also when the master's condition does not list it.
    void RefreshDocument();
    QStringList RequiredFieldsOf(const QString &xDataSetName) const;
    // The remembered values of the last saved record go into the new one.
    void SetRememberField(TDataSet *xDataSet, const QString &xFields);

    // ----- lines of qryHand1
    virtual void DoHandOpen();
    virtual void OnHandSumTotal();

    // ----- sums
    double SumClone(TDataSet *xDataSet, const QString &xField);
    bool SumClones(TDataSet *xDataSet, const QString &xFields, QVariant &mData);

    // ----- confirming, void and un-void
    virtual bool DoCallConfirm(TConfirmAction xAction);
    virtual bool Confirm(TConfirmAction xAction);
    virtual bool DoMyNoUse();
    // The posting option array of a confirm ("DO") or unconfirm ("UNDO").
    QVariantList ConfirmOption(bool xDo);

    // ----- copying (frmSingleCopy.cpp)
    virtual bool DoMyCopy();
    // Selects the source by MasterKeys; keeps its values and starts a new document.
    virtual bool DoGetSource(const QVariantList &xKeyValues);
    // Unassigned (invalid) for keys and audit columns, else the field's value.
    virtual QVariant MainDataToCopy(TField *xField);
    // Copies the current row into a new row (audit columns left to DefaultMaster).
    virtual bool DoRecordCopy();

    // ----- attachments and export
    void DoAttach();
    // Packs the files of the list (in folder xPath) with 7-Zip into PRID + ".7z"
    // there and sends the archive to the export server; the steps go to the result list.
    virtual bool DoExportFtp(const QString &xPath, const QStringList &xFileList);
    // The export server (set by a form that exports).
    QString ExportFtpHost, ExportFtpUser, ExportFtpPassword, ExportFtpFolder;
    int ExportFtpPort = 21;
    bool ExportFtpPassive = true;

    // ----- pages and display handlers
    void PageControl1Changing();
    void PageControl1Change();
    void YearMonthFieldGetText(TField &Sender, QString &Text, bool DisplayText);
    void YearMonthFieldSetText(TField &Sender, const QString &Text);
    // Hides the FPriceFields without the price right; read-only with the read-only price right.
    void SetPriceFields();

    // ----- master events (the forms call them as inherited)
    // Before the master opens: its unique table and keys, "##" and "$$" expanded.
    virtual void qryMasterBeforeOpen();
    // A change of the master could not be written: "Reconcile ERR:" + the message,
    // and a line "ERR CODE:" + the code unless the code is 1.
    virtual void qryMasterReconcileError(
        TDataSet *DataSet, const QString &xMessage, int xErrorCode, plat::db::UpdateStatus UpdateKind);
    // Colours of a browse-grid cell; Field stands at the cell's row. Empty here.
    virtual void grdMasterCalcCellColors(TField *Field, QColor &AFont, QColor &ABrush)
    {
        (void)Field;
        (void)AFont;
        (void)ABrush;
    }
    virtual void qryMasterBeforePost();
    virtual void qryMasterAfterOpen();
    virtual void qryMasterAfterScroll();
    virtual void qryMasterAfterEdit();
    // The audit stamp of an edit: a change not yet saved (one a refused save left, or
    // edited again before saving) keeps the stamp it took, so one save stamps once.
    void StampEdit(TDataSet &xDataSet);
    virtual void qryMasterAfterCancel();
    virtual void qryHand1AfterPost();

protected:
    // The names of a list separated by "," or ";", trimmed, empty ones skipped.
    static QStringList SplitFields(const QString &xText);
    // Edit or insert state.
    static bool IsEditing(const TDataSet &xDataSet);
    // The audit columns the framework stamps (company, creator, dates, ..., FLAG), any letter case.
    static bool IsAuditColumn(const QString &xName);
    // Each field bound to one of the controls (by field name) takes the control's caption as its label.
    static void TakeControlCaptions(TDataSet &xDataSet, const QHash<QString, QWidget *> &xControls);
    // The captions of a page's data-aware edits and combo boxes as the labels of their fields, for the
    // fields the data dictionary leaves without one; the save checks name the fields by these labels.
    static void TakeControlCaptions(QWidget *xPage, TDataSet &xData);
    TDataSet *FindDataSet(const QString &xName) override;
    bool IsEntryDataSet(const TDataSet *xDataSet) const override;
    QStringList EntryColumns(const TDataSet *xDataSet) const override;
    // A master change that cannot be written goes to qryMasterReconcileError.
    void ApplyError(TDataSet *xDataSet, const std::exception &xError) override;
    // The text of a failed write: a row changed or removed since it was read says so
    // in the installation's language, another failure is the server's text.
    static QString SaveErrorText(const std::exception &xError);
    void keyPressEvent(QKeyEvent *event) override;
    // Closing while adding or editing asks before the entry is given up, as 取消 does.
    void closeEvent(QCloseEvent *event) override;
    // The dataset's name in the required-field lists and number slots.
    static QString dataSetName(const TDataSet *xDataSet);
    bool isEditing() const { return MyState == msEdit || MyState == msInsert; }
    // The form's data controls on xDataSet take typing only while the form edits (after
    // 新增 or 修改, DoMyInsert / DoMyEdit); while it browses they show its values read-only.
    void CloseEntryWhileBrowsing(TDataSet &xDataSet);
    // A work area on the record pages that is not the record (a listing, an input line, a
    // condition): it takes typing whatever the form's state. Every other input there that
    // no field binds takes typing only while the form edits, as the bound ones do.
    void KeepEntryOpen(QWidget *xArea);
    // Runs the form's check of xDataSet (CheckDataSet) as one check: the focus it moves
    // (to the field it names) neither enters nor leaves the lines, so it starts no other check.
    bool RunCheck(TDataSet *xDataSet);
    // A check is running: focus changes start no line entry, post or check.
    bool Checking() const { return m_checking; }
    // Saves the listed datasets in one transaction on connMaster (posting edits
    // first); on failure nothing is written and the changes stay pending.
    bool ApplyInTransaction(const QList<TFormDataSet *> &xDataSets);
    // The datasets saved with the master (the master first, then its lines).
    virtual QList<TFormDataSet *> SavedDataSets();
    // Writes what must commit with the saved datasets, inside the save's
    // transaction on xConnection; a failure raises and nothing of the save is written.
    virtual void WriteWithSave(plat::db::Connection &xConnection) { (void)xConnection; }
    // Void and un-void write the state into the lines as well.
    virtual void CarryConfirmState(const QString &xState);
    void FocusControl(const QString &xName);
    // Focuses the control bound to the field (its tab page shown first), else the control
    // named "ed" + the field's name, else the one named as the field; false when there is
    // none the user can type into (hidden or disabled, as a field another one gives).
    bool FocusField(const TField *xField);
    // A field the form fills from another (a month from its date): blank with that one
    // blank too, the focus goes to the one it follows, which gives both.
    void FieldFollows(const QString &xField, const QString &xLeader);
    // FocusField on the field, or on the blank field it follows.
    bool FocusBlankField(const TField *xField);
    // The first field of qryMaster that a check's refusal names by its label (its
    // arguments; several joined by "、" or "-") the user can type into takes the focus.
    void FocusNamedField(const QVariantList &xArgs);
    // The focus to the control, its text selected for the user's typing.
    static void FocusForTyping(QWidget *xControl);
    QPointer<QWidget> m_checkFocus; // the control the last check focused
    QHash<QString, QString> m_follows; // field -> the field it follows (upper-cased names)
    bool FieldIsBlank(const TField *xField) const;
    // Copy hooks of the lines (TfrmDouble fills them).
    virtual void KeepSourceLines(const QVariantList &xKeyValues) { (void)xKeyValues; }
    virtual void WriteCopiedLines() { }
    QHash<QString, QVariant> m_copyMaster; // the kept source values by field name

    QVBoxLayout *m_dataLayout = nullptr;
    int m_lastPage = 0;
    bool m_holdLines = false; // the lines are not reloaded when the header moves
    bool m_checking = false; // a check is running (RunCheck): its message and focus start no other

private:
    void buildLayout();
    void bindEvents();
    void prepareMaster();
    void applyRemembered(TDataSet *xDataSet, const QString &xFields);
    void setMasterKeysFromDataSet();
    QStringList m_masterSQL;
    QString m_lastWhere, m_lastOrder; // the master's last condition and order
    QString m_rememberField;
    QHash<QString, QHash<QString, QVariant>> m_remembered;
    QHash<QString, QStringList> m_required;
    bool m_handAutoSeq = false;
    QList<TDataSet *> m_entryClosed; // datasets whose controls take typing only while editing
    bool m_entryShownOpen = false; // what their controls were last told
    // The record pages' inputs without a field follow the form's state.
    void FollowEntryState(bool xBrowse);
    QList<QPointer<QWidget>> m_workAreas; // inputs left open (KeepEntryOpen)
    QList<QPointer<QWidget>> m_closedInputs; // inputs closed while the form browses
};

// The attachment manager of another layer ("附件管理"): company, database,
// system connection string, user, program code, key values joined by "||",
// key fields, category, three-tier flag. Empty until the shell registers it.
using AttachManagerFn = std::function<void(const QString &, const QString &, const QString &, const QString &,
    const QString &, const QString &, const QString &, const QString &, bool)>;
QN_UI_EXPORT void RegisterAttachManager(AttachManagerFn xFn);
