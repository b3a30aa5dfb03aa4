/*
 * Lists the files attached to one record and adds, opens and deletes them. ShowAttachManager fills
 * in the record's identity, sets the permitted actions and has the list read. ReadAttachments
 * fetches the rows into AttachData and sorts them, and fillList copies them to the model Items in
 * the same order; the selected row number is used as an index into AttachData, so the two must
 * change together. Contents go through DocLib, while the entries that tie a document to the record
 * go through attachApply. After a change the list is read again rather than patched.
 */
#include "shell/frmAttach.h"

#include "core/ClientDataSet.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/TextUtils.h"
#include "data/AttachClient.h"
#include "data/dmBase.h"
#include "forms/frmSingle.h"
#include "platform/AppServer.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TrimText.h"
#include "platform/UiServices.h"

#include <QAction>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeDatabase>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString docServerName = u"DU_ZidivodO.Class1"_s;

QString fileNameOf(const QString &path)
{
    // Both kinds of slash are accepted: "C:\docs\a.pdf" gives "a.pdf". A bare name has no slash,
    // lastIndexOf gives -1 and the whole text is returned.
    QString name = path;
    name.replace(u'\\', u'/');
    return name.mid(name.lastIndexOf(u'/') + 1);
}

QString typeName(const QString &fileName)
{
    // Goes by the extension alone, since the listed file need not exist on this machine.
    return QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).comment();
}

// The text a row shows in a column.
QString columnText(const QVariantList &row, int column)
{
    // The type is worked out from the name and has no value of its own in the row. Later columns
    // therefore sit one place further right than their values: column 2 shows value 1.
    switch (column) {
    case TfrmAttach::colName:
        return row.value(0).toString();
    case TfrmAttach::colType:
        return typeName(row.value(0).toString());
    default:
        return row.value(column - 1).toString(); // WK004, WK008, WK009, time, WK005
    }
}

} // namespace

TfrmAttach::TfrmAttach(QWidget *parent, TdmBase *xDm) : QDialog(parent), m_dm(xDm ? xDm : dmMIS)
{
    Items = new QStandardItemModel(0, colCount, this);
    Items->setHorizontalHeaderLabels(
        { u"名稱"_s, u"類型"_s, u"人員代號"_s, u"文件代號"_s, u"文件版次"_s, u"匯入時間"_s, u"序號"_s });
    lstFiles = new QTreeView(this);
    lstFiles->setModel(Items);
    lstFiles->setRootIsDecorated(false);
    lstFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lstFiles->header()->setSectionsClickable(true);
    lstIcons = new QListView(this);
    lstIcons->setModel(Items);
    QItemSelectionModel *own = lstIcons->selectionModel();
    // Both views work on one selection model, so a single connection to selectionChanged further
    // down serves them both. setSelectionModel does not delete the model it replaces, which is why
    // the list's own one is remembered and deleted.
    lstIcons->setSelectionModel(lstFiles->selectionModel());
    delete own;
    lstIcons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstIcons->setSelectionMode(QAbstractItemView::SingleSelection);
    lstIcons->setResizeMode(QListView::Adjust);
    Views = new QStackedWidget(this);
    Views->addWidget(lstFiles);
    Views->addWidget(lstIcons);

    auto *status = new QStatusBar(this);
    StatusPanel0 = new QLabel(this);
    StatusPanel1 = new QLabel(this);
    status->addWidget(StatusPanel0);
    status->addWidget(StatusPanel1, 1);
    status->setSizeGripEnabled(false);

    buildActions();
    auto *menuBar = new QMenuBar(this);
    QMenu *fileMenu = menuBar->addMenu(u"檔案(&F)"_s);
    fileMenu->addActions({ AnNew, AnOpen, AnDelete, AnProperty });
    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addActions({ AnNew, AnOpen, AnDelete, AnProperty });
    toolBar->addSeparator();
    auto *viewButton = new QToolButton(this);
    viewButton->setDefaultAction(AnNextView);
    auto *viewMenu = new QMenu(viewButton);
    for (QAction *action : AnViews)
        viewMenu->addAction(action);
    viewButton->setMenu(viewMenu);
    viewButton->setPopupMode(QToolButton::MenuButtonPopup);
    toolBar->addWidget(viewButton);
    toolBar->addAction(AnRefresh);
    for (QAbstractItemView *view :
        { static_cast<QAbstractItemView *>(lstFiles), static_cast<QAbstractItemView *>(lstIcons) }) {
        // With this policy the view's own actions form its context menu, so no menu has to be
        // built.
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        view->addActions({ AnNew, AnOpen, AnDelete, AnProperty });
        connect(view, &QAbstractItemView::doubleClicked, this, [this] {
            if (AnOpen->isEnabled())
                AnOpen->trigger();
        });
    }

    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(toolBar);
    layout->addWidget(Views, 1);
    layout->addWidget(status);
    resize(640, 400);

    connect(lstFiles->header(), &QHeaderView::sectionClicked, this, &TfrmAttach::SortByColumn);
    connect(lstFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &TfrmAttach::selectionChanged);
    // These calls come last because they use what was built above: SetView ticks the view actions
    // and switches the pages, and updateActions asks the selection model.
    Init();
    SetView(vsReport);
    updateActions();
}

TfrmAttach::~TfrmAttach() = default;

void TfrmAttach::buildActions()
{
    auto make = [this](const QString &text, QStyle::StandardPixmap icon) {
        auto *action = new QAction(style()->standardIcon(icon), text, this);
        // Also added to the dialog itself, so that Insert and Delete work wherever the focus is in
        // the window.
        addAction(action);
        return action;
    };
    AnNew = make(u"新增(&N)"_s, QStyle::SP_FileIcon);
    AnNew->setShortcut(Qt::Key_Insert);
    AnOpen = make(u"開啟(&O)"_s, QStyle::SP_DialogOpenButton);
    AnDelete = make(u"刪除(&D)"_s, QStyle::SP_TrashIcon);
    AnDelete->setShortcut(Qt::Key_Delete);
    AnProperty = make(u"內容(&P)"_s, QStyle::SP_FileDialogInfoView);
    AnRefresh = make(LangText(u"重新整理"_s, u"Refresh"_s), QStyle::SP_BrowserReload);
    AnNextView = make(LangText(u"檢視"_s, u"View"_s), QStyle::SP_FileDialogDetailedView);
    // The position in this list is the value cast to View, so the texts must keep the order of
    // that enumeration.
    const QString viewTexts[4] { u"大型圖示(&G)"_s, u"小型圖示(&M)"_s, u"清單(&L)"_s, u"詳細資料(&D)"_s };
    for (int view = 0; view < 4; ++view) {
        AnViews[view] = new QAction(viewTexts[view], this);
        AnViews[view]->setCheckable(true);
        connect(AnViews[view], &QAction::triggered, this, [this, view] { SetView(View(view)); });
    }
    connect(AnNew, &QAction::triggered, this, &TfrmAttach::AnNewExecute);
    connect(AnOpen, &QAction::triggered, this, &TfrmAttach::AnOpenExecute);
    connect(AnDelete, &QAction::triggered, this, &TfrmAttach::AnDeleteExecute);
    connect(AnProperty, &QAction::triggered, this, &TfrmAttach::AnPropertyExecute);
    connect(AnRefresh, &QAction::triggered, this, &TfrmAttach::ReadAttachments);
    // Goes round the four views: after view 3 comes (3 + 1) % 4 = 0.
    connect(AnNextView, &QAction::triggered, this, [this] { SetView(View((m_view + 1) % 4)); });
}

bool TfrmAttach::Init()
{
    setWindowTitle(LangText(u"附件管理"_s, u"Attach Document"_s));
    try {
        m_dm->DoGetCMSKB(u"_AppServer"_s, Glb->SQLServer, u"C"_s, u" APP SERVER IP"_s);
        // A data module may come without a document library; the list can still be read, and
        // initLibrary reports the lack when a file is to be handled.
        if (m_dm->DocLib) {
            m_dm->DocLib->DBName = Glb->ApDBName;
            m_dm->DocLib->CompanyID = Glb->ApDBName;
            m_dm->DocLib->Connect(Glb->ZTAppServer, docServerName, Glb->AppServerPort);
        }
    } catch (...) {
        // A library that cannot connect fails on its first call with its own message.
        AppendProgramLog(u"DocLib Connect: "_s + plat::currentErrorText());
    }
    IsConnected = true;
    return true;
}

void TfrmAttach::SetFunction(int xFunction)
{
    // The argument is a sum of bits: 1 for adding, 2 for opening, 4 for deleting. 7 permits all
    // three, 5 adding and deleting without opening.
    FCanNew = (xFunction & 1) != 0;
    FCanOpen = (xFunction & 2) != 0;
    FCanDelete = (xFunction & 4) != 0;
    updateActions();
}

void TfrmAttach::SetView(View xView)
{
    m_view = xView;
    // Ticks the current view and clears the other three, since the actions are not in an exclusive
    // group.
    for (int view = 0; view < 4; ++view)
        AnViews[view]->setChecked(view == xView);
    if (xView == vsReport) {
        Views->setCurrentWidget(lstFiles);
        return;
    }
    // The view mode is set first because setViewMode brings its own defaults for flow and
    // wrapping, which the next lines then settle.
    lstIcons->setViewMode(xView == vsList ? QListView::ListMode : QListView::IconMode);
    lstIcons->setFlow(xView == vsList ? QListView::TopToBottom : QListView::LeftToRight);
    lstIcons->setWrapping(true);
    // Large icons are 32 pixels; small icons and the list share 16.
    const int size = xView == vsIcon ? 32 : 16;
    lstIcons->setIconSize(QSize(size, size));
    Views->setCurrentWidget(lstIcons);
}

void TfrmAttach::ReadAttachments()
{
    // The record's values are parameters of the condition, never part of its text.
    QString condition = u" WK001=:WK001"_s;
    // Values are appended in the same order as their placeholders, one for each.
    QVariantList values { FParentID };
    // Category "1" narrows the list to one key and company. A part that is empty is left out of
    // the condition instead of being compared with an empty text. In other categories everything
    // under FParentID is listed.
    if (FCategory == u"1") {
        if (!FKeyValues.isEmpty()) {
            condition += u" and WK002=:WK002"_s;
            values.append(FKeyValues);
        }
        if (!FCompanyID.isEmpty()) {
            condition += u" and WK003=:WK003"_s;
            values.append(FCompanyID);
        }
    }
    // Emptied before the call, so that a failure shows an empty list and not the rows read before.
    AttachData.clear();
    try {
        QVariant rows;
        // Zero means success; with any other code the list stays empty.
        if (m_dm->GetAttachments(QVariantList { condition, QVariant(values) }, rows) == 0)
            AttachData = rows.toList();
    } catch (...) {
        AttachData.clear();
    }
    // A reread goes back to the order by document code, in the current direction and without
    // turning it round.
    sortRows(colDocID, m_ascending);
    fillList();
    StatusPanel0->setText(QString::number(AttachData.size()) + u" 個物件"_s);
}

void TfrmAttach::SortByColumn(int xColumn)
{
    sortRows(xColumn, m_ascending);
    // The direction turns after each click, whichever column was hit, so the next click sorts the
    // other way.
    m_ascending = !m_ascending;
    fillList();
}

void TfrmAttach::sortRows(int xColumn, bool xAscending)
{
    auto before = [xColumn, xAscending](const QVariant &a, const QVariant &b) {
        const QVariantList left = a.toList(), right = b.toList();
        // Compares the texts as shown, so numbers sort as text: "10" comes before "9". Rows with
        // equal text are ordered by file name, ignoring case.
        int order = columnText(left, xColumn).compare(columnText(right, xColumn));
        if (order == 0)
            order = columnText(left, colName).compare(columnText(right, colName), Qt::CaseInsensitive);
        // Strict in both directions: two equal rows give false either way, which std::stable_sort
        // requires.
        return xAscending ? order < 0 : order > 0;
    };
    std::stable_sort(AttachData.begin(), AttachData.end(), before);
}

void TfrmAttach::fillList()
{
    // Removes the rows and keeps the column headings, which clear() would drop too.
    Items->removeRows(0, Items->rowCount());
    const QFileIconProvider icons;
    for (const QVariant &value : std::as_const(AttachData)) {
        const QVariantList row = value.toList();
        QList<QStandardItem *> items;
        for (int column = 0; column < colCount; ++column)
            items.append(new QStandardItem(columnText(row, column)));
        items[colName]->setIcon(icons.icon(QFileInfo(row.value(0).toString())));
        Items->appendRow(items);
    }
    // The selection went with the old rows, so the text about it goes as well and the actions that
    // need a row are disabled.
    StatusPanel1->clear();
    updateActions();
}

int TfrmAttach::RowCount() const
{
    return Items->rowCount();
}

QString TfrmAttach::Cell(int xRow, int xColumn) const
{
    // item() gives null outside the model, which reads as empty text.
    const QStandardItem *item = Items->item(xRow, xColumn);
    return item ? item->text() : QString();
}

int TfrmAttach::SelectedRow() const
{
    const QModelIndexList rows = lstFiles->selectionModel()->selectedRows();
    // -1 stands for no selection; single selection mode leaves at most one row to report.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TfrmAttach::SelectRow(int xRow)
{
    // The Rows flag selects the full width of the row. SelectedRow relies on it, since
    // selectedRows() reports just the rows selected in all their columns.
    lstFiles->selectionModel()->setCurrentIndex(
        Items->index(xRow, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QVariantList TfrmAttach::selectedData() const
{
    const int row = SelectedRow();
    // Without a selection the list is empty, and the callers test for that before they read values
    // from it.
    return row < 0 ? QVariantList() : AttachData.value(row).toList();
}

void TfrmAttach::selectionChanged()
{
    const QVariantList row = selectedData();
    StatusPanel1->setText(
        row.isEmpty() ? QString() : row.value(1).toString() + u" 發送於 "_s + row.value(4).toString());
    updateActions();
}

void TfrmAttach::updateActions()
{
    const bool selected = SelectedRow() >= 0;
    AnNew->setEnabled(FCanNew);
    // Opening and properties share one permission and need a row; adding needs none.
    AnOpen->setEnabled(FCanOpen && selected);
    AnProperty->setEnabled(FCanOpen && selected);
    AnDelete->setEnabled(FCanDelete && selected);
}

void TfrmAttach::initLibrary()
{
    // The callers catch this: adding shows the text itself, opening and deleting show their own
    // message.
    if (!m_dm->DocLib)
        throw plat::Error(u"The document library is not available"_s);
    m_dm->DocLib->Init(QVariantList { FCompanyID, FDBName, FSysConnectionString });
}

QString TfrmAttach::nextSequence()
{
    TztClientDataSet &query = m_dm->cdsF2WinData;
    try {
        query.close();
        // The number runs separately for each combination of parent, key, company and user.
        query.setSQLText(u" select max(WK005) AS WK005X from MTRWK where WK001 =:WK001 and WK002 =:WK002"
                         u" and WK003 =:WK003 and WK004 =:WK004"_s);
        const QStringList values { FParentID, FKeyValues, FCompanyID, FUserID };
        // Values are assigned by position, so their order must follow the placeholders in the
        // statement.
        for (int i = 0; i < values.size() && i < query.Params().count(); ++i)
            query.Params()[i].setAsString(values[i]);
        query.open();
        const QString highest = plat::trim(query.fieldByName(u"WK005X"_s).asString());
        query.close();
        // A highest number of "007" gives "008". With no entry yet the maximum is empty, counts as
        // 0 and gives "001".
        return plat::formatZeroPad(plat::strToIntDef(highest, 0) + 1, 3);
    } catch (...) {
        query.close();
        m_dm->ShowMessage(u"XXX AttachCF apply/GetMaxSeq error."_s);
        return u"000"_s;
    }
}

int TfrmAttach::attachApply(const QVariantList &xValues)
{
    // If no server object is found, one attempt is made to connect and the lookup is repeated
    // before giving up.
    plat::AppServerObjectPtr server = plat::appServerObject(Glb->ZTServiceObject);
    if (!server && m_dm->DoSocketConnect())
        server = plat::appServerObject(Glb->ZTServiceObject);
    if (!server)
        throw plat::Error(u"The application server is not connected"_s);
    QString service = u"AttachApply"_s;
    QVariant input = xValues;
    const QVariant result = server->GetService(
        service, input, QVariantList { Glb->ApDBName, Glb->ApDBName, Glb->ApConnectionString });
    bool isNumber = false;
    const int code = result.toInt(&isNumber);
    // An answer that is not a number becomes -1, so callers that test for 0 take it as a failure.
    return isNumber ? code : -1;
}

void TfrmAttach::AnNewExecute()
{
    if (!FCanNew)
        return;
    const QString file = plat::ui().chooseOpenFile(windowTitle(), QString(), QString());
    // An empty name means that the choice was cancelled.
    if (file.isEmpty())
        return;
    try {
        AddFile(file);
    } catch (...) {
        plat::showText(plat::currentErrorText(), plat::DialogType::Error);
    }
}

bool TfrmAttach::AddFile(const QString &xFile)
{
    QFile file(plat::paths::toLocal(xFile));
    // A file that cannot be opened and an empty one end alike, with one message and before the
    // library is touched.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) {
        plat::showText(u"您所選取的檔案長度為 0 ,無法新增至附件檔 !"_s, plat::DialogType::Error);
        return false;
    }
    // Closed before the library is given the path, so that this handle does not stand in its way.
    file.close();
    initLibrary();
    QVariant output;
    // Checking in comes first, because the entry written below needs the document code and
    // revision it returns.
    const int code
        = m_dm->DocLib->CheckIn(QVariantList { FUserID, xFile, QString(), QString(), QString() }, output);
    if (code < 0)
        throw plat::Error(QString::asprintf(" CheckIn fail !! error code = %d", code));
    const QString docID = output.toList().value(0).toString();
    const QString revision = output.toList().value(1).toString();
    const QString sequence = nextSequence();
    // The leading 1 adds an entry, as 3 deletes one in AnDeleteExecute; the other values keep the
    // same places in both calls. The file name is stored without its folder.
    const int applied = attachApply({ 1, FParentID, FKeyValues, FCompanyID, FUserID, FCategory, FKeyFields,
        fileNameOf(xFile), docID, revision, sequence });
    ReadAttachments();
    return applied == 0;
}

void TfrmAttach::AnOpenExecute()
{
    const QVariantList row = selectedData();
    if (!FCanOpen || row.isEmpty())
        return;
    QString path;
    bool fetched = false;
    try {
        initLibrary();
        QVariant output;
        // Values 2 and 3 of the row are the document code and its revision, which together name
        // the stored document.
        const QVariantList input { QString(), u"R"_s, row.value(2), row.value(3), QString() };
        if (m_dm->DocLib->CheckOut(input, output) >= 0) {
            path = output.toList().value(0).toString();
            fetched = true;
        }
    } catch (...) {
        // An exception and a negative code are treated alike and lead to the same message.
        fetched = false;
    }
    if (!fetched) {
        plat::showText(u"無法取得此文件!!"_s, plat::DialogType::Error);
        return;
    }
    StatusPanel1->setText(path);
    QString error;
    plat::shell().open(plat::paths::toLocal(path), {}, error);
}

void TfrmAttach::AnDeleteExecute()
{
    const QVariantList row = selectedData();
    if (!FCanDelete || row.isEmpty())
        return;
    // Trailing blanks are ignored on both sides, so a user code padded to a column width, "A01  ",
    // still matches "A01".
    if (plat::trimRight(row.value(1).toString()) != plat::trimRight(FUserID)) {
        plat::showText(u"只有文件的產生者方可刪除檔案!"_s, plat::DialogType::Error);
        return;
    }
    bool removed = false;
    try {
        initLibrary();
        const plat::AppServerObjectPtr library = plat::appServerObject(m_dm->DocLib->getAPServer());
        if (!library)
            throw plat::Error(u"The document service is not connected"_s);
        // The document is invalidated before its entry is removed. If this call throws, the entry
        // stays in the list.
        library->Invalidate(QVariantList { FUserID, row.value(2), row.value(3) });
        // Takes the place of the file name with an empty text; value 5 of the row is the sequence
        // number that AddFile assigned.
        removed = attachApply({ 3, FParentID, FKeyValues, FCompanyID, FUserID, FCategory, FKeyFields,
                      QString(), row.value(2), row.value(3), row.value(5) })
            == 0;
    } catch (...) {
        removed = false;
    }
    if (!removed) {
        plat::showText(u"刪除文件時發生錯誤!"_s, plat::DialogType::Error);
        return;
    }
    ReadAttachments();
}

void TfrmAttach::AnPropertyExecute()
{
    const QVariantList row = selectedData();
    if (row.isEmpty())
        return;
    plat::showText(
        u"文件代號:"_s + row.value(2).toString() + u"\n\n"_s + u"原始使用者:"_s + row.value(1).toString(),
        plat::DialogType::Information);
}

void ShowAttachManager(const QString &xCompanyID, const QString &xDBName, const QString &xSysConnectionString,
    const QString &xUserID, const QString &xParentID, const QString &xKeyValues, const QString &xKeyFields,
    const QString &xCategory, bool xIs3Tier)
{
    // The constructor has connected the library but knows no record yet, so the fields must be
    // filled before ReadAttachments builds its condition from them.
    TfrmAttach form;
    form.FCompanyID = xCompanyID;
    form.FDBName = xDBName;
    form.FSysConnectionString = xSysConnectionString;
    form.FUserID = xUserID;
    form.FParentID = xParentID;
    form.FKeyValues = xKeyValues;
    form.FKeyFields = xKeyFields;
    form.FCategory = xCategory;
    form.is3Tier = xIs3Tier;
    form.SetFunction(7);
    form.ReadAttachments();
    // Without a user at the screen the list is read but the dialog is not run, as exec() would
    // wait for someone to close it.
    if (plat::messages().interactive())
        form.exec();
}

void RegisterAttachManagerForm()
{
    // Hands over the function as a pointer, so the code that opens the attachments needs no
    // reference to this form.
    RegisterAttachManager(&ShowAttachManager);
}

#include "moc_frmAttach.cpp"
