// The attachment manager ("附件管理"): the attachments of one record, kept in
// the document library of the application server and indexed in MTRWK.
#pragma once
#include "qn_export.h"

#include <QDialog>
#include <QVariant>

class QAction;
class QLabel;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;
class TdmBase;

class QN_UI_EXPORT TfrmAttach : public QDialog {
    Q_OBJECT
public:
    // Columns of lstFiles.
    enum Column { colName, colType, colUser, colDocID, colRevision, colTime, colSeq, colCount };
    // Views: "大型圖示(&G)", "小型圖示(&M)", "清單(&L)", "詳細資料(&D)".
    enum View { vsIcon, vsSmallIcon, vsList, vsReport };

    // xDm: the data module (default: the program's dmMIS).
    explicit TfrmAttach(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmAttach() override;

    QString FCompanyID, FDBName, FSysConnectionString, FUserID, FParentID, FKeyValues, FKeyFields, FCategory;
    bool is3Tier = false;
    bool FCanNew = false, FCanOpen = false, FCanDelete = false;
    bool IsConnected = false;
    // The rows last read: [WK007, WK004, WK008, WK009, WK010 + " " + WK011, WK005].
    QVariantList AttachData;

    QStandardItemModel *Items;
    QTreeView *lstFiles;
    QListView *lstIcons;
    QStackedWidget *Views;
    QLabel *StatusPanel0, *StatusPanel1;
    QAction *AnNew, *AnOpen, *AnDelete, *AnProperty, *AnRefresh, *AnNextView;
    QAction *AnViews[4];

    // Bit 1: may add, 2: may open, 4: may delete.
    void SetFunction(int xFunction);
    virtual bool Init();
    // Rereads the rows of the record and sorts them by 文件代號.
    void ReadAttachments();
    // A header click: sorts by the column, then reverses the next direction.
    void SortByColumn(int xColumn);
    void SetView(View xView);
    View CurrentView() const { return m_view; }

    // The row shown at a position of the list; -1 when none is selected.
    int SelectedRow() const;
    void SelectRow(int xRow);
    QString Cell(int xRow, int xColumn) const;
    int RowCount() const;

    // "新增(&N)": asks for a file and adds it.
    void AnNewExecute();
    // Adds one file; raises when the library refuses the check-in.
    bool AddFile(const QString &xFile);
    void AnOpenExecute();
    void AnDeleteExecute();
    void AnPropertyExecute();

private:
    void buildActions();
    void fillList();
    void sortRows(int xColumn, bool xAscending);
    void selectionChanged();
    void updateActions();
    void initLibrary();
    QString nextSequence();
    int attachApply(const QVariantList &xValues);
    QVariantList selectedData() const;

    TdmBase *m_dm;
    View m_view = vsReport;
    bool m_ascending = true;
};

// Shows the manager for one record (modal): company id, database name, system
// connection string, user id, program code, key values joined by "||", key
// fields, category, three-tier flag.
QN_UI_EXPORT void ShowAttachManager(const QString &xCompanyID, const QString &xDBName,
    const QString &xSysConnectionString, const QString &xUserID, const QString &xParentID,
    const QString &xKeyValues, const QString &xKeyFields, const QString &xCategory, bool xIs3Tier);

// Offers the manager to the maintenance forms' "附件管理" action (program start-up).
QN_UI_EXPORT void RegisterAttachManagerForm();
