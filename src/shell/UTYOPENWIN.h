// 開窗(UTYOPENWIN): the administrator's tool over the OpenWin table of the
// system database (lookup windows and stored queries). Besides editing a row it
// test-runs the row's SELECT (at most 10 rows) and generates the column
// captions (Display) and the search list (SQLOrder) from the result's columns.
// Generated texts reach the table only through the row's save.
#pragma once
#include "forms/frmSingle.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TztComboBox;
class TztDBEdit;
class TZTBtnEdit;

class QN_UI_EXPORT TfrmUtyOpenWin : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmUtyOpenWin(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmUtyOpenWin() override;

    // The open tool, if any (there is at most one).
    static TfrmUtyOpenWin *Instance();

    // ----- head
    TztDBEdit *edMainTable = nullptr, *edITEM = nullptr, *edPS = nullptr, *edTitle = nullptr,
              *edCREATOR = nullptr;
    TztComboBox *cboTYPE = nullptr, *cboCreateUserID = nullptr;
    TZTBtnEdit *edMODI_DATE = nullptr;
    QPushButton *btnDisplayReGene = nullptr; // "重新產生display"
    // ----- the memos of the row
    QPlainTextEdit *meSQLWhere = nullptr, *meSQLSelect = nullptr, *meSQLOrder = nullptr, *meDisplay = nullptr,
                   *meSQLReturn = nullptr, *meSelectPage = nullptr, *meMAP = nullptr, *mePS = nullptr;
    // ----- buttons of the first page
    QPushButton *btnCopyRow = nullptr, *BitBtn4 = nullptr, *BitBtn5 = nullptr, *btnDisplayGene = nullptr,
                *btnDisplay = nullptr, *btn2Order = nullptr, *BitBtn8 = nullptr, *BitBtn6 = nullptr,
                *BitBtn7 = nullptr, *btnMI = nullptr, *btnMJ = nullptr;
    QLabel *Label9 = nullptr; // double click empties MAP
    // ----- the test run ("取欄位名稱")
    TADOQuery qryOpenWin; // at most 10 rows
    class TztDBGrid *grdTest = nullptr;
    QPlainTextEdit *meParamNames = nullptr; // 欄位名
    QPlainTextEdit *meParamValues = nullptr; // 條件
    QCheckBox *chkSysDB = nullptr; // "系統資料庫"

    bool Init() override;
    void DefaultMaster() override;
    void qryMasterAfterEdit() override;
    void qryMasterAfterOpen() override;
    // "複製": the current row into a new row.
    bool DoMyCopy() override;

    // Prepare: the test query on the chosen database with SQLSelect, its
    // "/*WHERE*/" line followed by SQLWhere; the parameter names listed.
    void beforePrepareOpenwin();
    // Run: the listed parameters take the value lines (a blank when missing);
    // false when the database refused the statement (its message shown).
    bool prepareQryOpenWin();
    // Generate display: a Display line for every result column not named yet.
    void doGeneDisplay();
    // Fix display: field names from the select list before each Display line; saves.
    void doFixDisplay();
    // Generate order: a SQLOrder line for every text column of Display.
    void doGeneOrder();

    void BitBtn5Click();
    void btnDisplayGeneClick();
    void btnDisplayReGeneClick();
    void BitBtn8Click();
    void BitBtn6Click(); // ";" -> "," in SQLReturn
    void BitBtn7Click(); // "$$" -> two blanks in SQLSelect
    void EmptyMap();

private:
    // Starts editing when the row is browsed; false when it cannot be edited.
    bool ensureEditing();
    QString fieldText(const QString &xName) const;
    void setFieldText(const QString &xName, const QString &xText);
    void buildControls();
    inline static QPointer<TfrmUtyOpenWin> s_instance;
};
