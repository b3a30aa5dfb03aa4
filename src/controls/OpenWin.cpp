/*
 * Finds a lookup definition row, turns it into a searchable grid of rows, and hands the chosen
 * rows back as plain value lists. Both entry points lead to showWindow, which builds the dialog,
 * calls Init, lets the user or the message service choose, and reads the choice with ChosenRows. A
 * Source hides whether statements run on a direct connection or through the application server,
 * and it owns the dataset the grid shows. Init must succeed before a search can run. Column order
 * and widths live in one map that is captured from the header before a search and applied after
 * it.
 */
#include "controls/OpenWin.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "core/ClientDataSet.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "platform/Ini.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The name joins the text built by comparison to the value supplied by bindValues. A definition
// may also use :OpenWinValue in its own SQL; it then gets the typed text, empty if nothing was
// typed.
const QString searchParam = u"OpenWinValue"_s;

// The text before the first comma, trimmed: "CUSTNO,NAME" gives "CUSTNO", and text without a comma
// comes back whole.
QString firstItem(const QString &text)
{
    return plat::trim(text.section(u',', 0, 0));
}

struct DisplayColumn {
    QString field, caption;
};

// Each line is "field,caption". "QTY,Amount" gives the pair QTY and Amount, while "QTY" alone
// gives an empty caption, which runSearch takes as a request to hide the column. Lines without a
// field are dropped.
QList<DisplayColumn> parseDisplay(const QString &display)
{
    QList<DisplayColumn> columns;
    for (const QString &line : SplitLines(display)) {
        const QStringList items = line.split(u',');
        const QString field = plat::trim(items.value(0));
        if (!field.isEmpty())
            columns.append({ field, plat::trim(items.value(1)) });
    }
    return columns;
}

struct OrderLine {
    QString field, caption, orderBy, where;
};

// The field is settled first because the other three items fall back to it: "NO" alone becomes
// field, caption, order and comparison NO. Only the field and the caption are cut at a comma, so
// an order such as "NO,NAME DESC" stays whole.
QList<OrderLine> parseOrder(const QString &order)
{
    QList<OrderLine> lines;
    for (const QString &line : SplitLines(order)) {
        const QStringList items = line.split(u';');
        OrderLine entry;
        entry.field = firstItem(items.value(0));
        if (entry.field.isEmpty())
            continue;
        entry.caption = firstItem(items.value(1));
        entry.orderBy = plat::trim(items.value(2));
        entry.where = plat::trim(items.value(3));
        if (entry.caption.isEmpty())
            entry.caption = entry.field;
        if (entry.orderBy.isEmpty())
            entry.orderBy = entry.field;
        if (entry.where.isEmpty())
            entry.where = entry.field;
        lines.append(entry);
    }
    return lines;
}

// The comparison of a WHERE item with the bound value: its own trailing
// operator, else ">=".
QString comparison(const QString &where)
{
    // The operator counts only at the very end of the item. "NO" becomes "NO >= :OpenWinValue" and
    // "NAME LIKE" becomes "NAME LIKE :OpenWinValue". The word boundary keeps a column name that
    // merely ends in LIKE from being read as an operator.
    static const QRegularExpression op(
        u"(>=|<=|<>|!=|=|>|<|\\bLIKE)\\s*$"_s, QRegularExpression::CaseInsensitiveOption);
    const QString parameter = u" :"_s + searchParam;
    if (op.match(where).hasMatch())
        return where + parameter;
    return where + u" >="_s + parameter;
}

// "@@" before a table name stands for the system database as "##" does; the
// server's own @@ functions stay.
QString expandSystemMacro(const QString &sql)
{
    // The boundary after the list makes the exception match whole names only: "@@ERROR" stays,
    // while a table written "@@ERRORLOG" becomes "##ERRORLOG".
    static const QRegularExpression at(u"@@(?!(ROWCOUNT|ROWCOUNT_BIG|IDENTITY|ERROR|TRANCOUNT|FETCH_STATUS|"
                                       u"SERVERNAME|SERVICENAME|VERSION|SPID|LANGUAGE|DATEFIRST|DBTS|"
                                       u"NESTLEVEL|PROCID|OPTIONS|LOCK_TIMEOUT|MAX_PRECISION|TEXTSIZE)\\b)"_s,
        QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    return out.replace(at, u"##"_s);
}

// Index of the first line holding the marker in either letter case, or -1.
int markerLine(const QStringList &lines, const QString &marker)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(marker, Qt::CaseInsensitive))
            return i;
    return -1;
}

bool hasClause(const QString &sql, const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).match(sql).hasMatch();
}

// The statement with the search condition (empty: none) and the order (empty: none).
QString searchStatement(const QString &select, const QString &condition, const QString &orderBy)
{
    // Example without markers: "SELECT * FROM C" with condition "NO >= :OpenWinValue" and order
    // "NO" gives three lines, the statement, " WHERE (NO >= :OpenWinValue) " and "ORDER BY NO".
    QStringList lines = SplitLines(select);
    // The clause tests look at the statement as it was defined, before a condition is added to the
    // lines.
    const QString whole = lines.join(u'\n');
    if (!condition.isEmpty()) {
        // The clause starts with AND, so a statement that uses a marker must already have a
        // condition in front of that place. The parentheses keep an OR inside the condition from
        // changing the meaning of the rest.
        const QString clause = u" AND ("_s + condition + u") "_s;
        // A group marker counts only together with a real GROUP BY; otherwise the condition goes
        // to the where marker.
        const int group = hasClause(whole, u"\\bGROUP\\s+BY\\b"_s) ? markerLine(lines, u"/*GROUP*/"_s) : -1;
        const int where = markerLine(lines, u"/*WHERE*/"_s);
        if (group >= 0) {
            // The 9 is the length of the marker, so the clause lands directly behind it and before
            // whatever follows on that line.
            const qsizetype at = lines[group].indexOf(u"/*GROUP*/"_s, 0, Qt::CaseInsensitive) + 9;
            lines[group].insert(at, clause);
        } else if (where >= 0) {
            lines[where] += clause;
        } else {
            // Reached only when there is no usable marker. The word WHERE is then looked for
            // anywhere in the statement to decide between continuing a condition and starting one.
            lines.append(hasClause(whole, u"\\bWHERE\\b"_s) ? clause : u" WHERE ("_s + condition + u") "_s);
        }
    }
    if (!orderBy.isEmpty()) {
        // Text before the marker on its line is kept and the rest, such as a default order, is
        // replaced. With an empty orderBy this step is skipped, so the default order stays in
        // force.
        const int order = markerLine(lines, u"/*ORDER*/"_s);
        if (order >= 0)
            lines[order] = lines[order].left(lines[order].indexOf(u"/*ORDER*/"_s, 0, Qt::CaseInsensitive))
                + u"/*ORDER*/ORDER BY "_s + orderBy;
        else if (!hasClause(whole, u"\\bORDER\\s+BY\\b"_s))
            lines.append(u"ORDER BY "_s + orderBy);
    }
    return lines.join(u"\r\n"_s);
}

// Brings the caller's value into list form: a QVariantList is used as it is, another valid value
// becomes a list of one, and an invalid QVariant means no parameters. A QStringList is not
// unpacked and counts as one value.
QVariantList optionValues(const QVariant &xOpt)
{
    if (xOpt.typeId() == QMetaType::QVariantList)
        return xOpt.toList();
    if (xOpt.isValid())
        return { xOpt };
    return {};
}

// The values of a statement's parameters in order: the search value for its own
// parameter, the caller's values for the others.
QVariantList bindValues(const QStringList &names, const QVariantList &options, const QString &value)
{
    // Names A, OpenWinValue, B with options 1, 2 and value "x" give 1, "x", 2. The search value
    // does not use up an option, so callers count only their own parameters.
    QVariantList terms;
    qsizetype next = 0;
    for (const QString &name : names) {
        if (name.compare(searchParam, Qt::CaseInsensitive) == 0)
            terms.append(value);
        else if (next < options.size())
            terms.append(options[next++]);
        else
            break;
    }
    return terms;
}

// Where the statements run: the data module's connections, or the application server.
class Source {
public:
    virtual ~Source() = default;
    virtual TDataSet &dataSet() = 0;
    // The OpenWin row's columns; false when there is none.
    virtual bool definition(const QString &main, const QString &item, QMap<QString, QString> &row) = 0;
    virtual bool run(const QString &sql, const QVariantList &options, const QString &value) = 0;
};

// These names are also the keys Init reads from the row; a column left out here would reach Init
// as an empty string.
const QStringList definitionColumns { u"Title"_s, u"SQLSelect"_s, u"Display"_s, u"SQLOrder"_s,
    u"SQLReturn"_s };
// Both sources bind the values in the order main, item, so the two parameters must keep this
// order.
const QString definitionSQL
    = u"select * from ##OpenWin where MainTable=:MainTable and ITEM=:ITEM AND TYPE='W'"_s;

class DirectSource : public Source {
public:
    // Rows come from ADOConnection1, whereas definition reads through SysConnection.
    explicit DirectSource(TdmBase &dm) : m_dm(dm) { m_query.connection = &dm.ADOConnection1; }
    TDataSet &dataSet() override { return m_query; }

    bool definition(const QString &main, const QString &item, QMap<QString, QString> &row) override
    {
        TADOQuery query;
        query.connection = &m_dm.SysConnection;
        m_dm.PrepareSQL(&query, definitionSQL, false);
        if (!m_dm.RunSQL(&query, QVariantList { main, item }, 0, true) || !query.active() || query.isEmpty())
            return false;
        for (const QString &column : definitionColumns)
            row[column] = query.fieldByName(column).asString();
        query.close();
        return true;
    }

    bool run(const QString &sql, const QVariantList &options, const QString &value) override
    {
        // The statement has to be prepared before its parameter names are read on the next line,
        // because bindValues lines the values up with those names.
        m_dm.PrepareSQL(&m_query, sql, false);
        return m_dm.RunSQL(&m_query, bindValues(m_query.parameters().names(), options, value), 0, true);
    }

private:
    TdmBase &m_dm;
    TADOQuery m_query;
};

// Takes over the connection that Init has opened with DoSocketConnect and closes it when
// destroyed. Init therefore closes it itself only while no TierSource exists yet.
class TierSource : public Source {
public:
    TierSource(TdmBase &dm, plat::db::Connection *provider) : m_dm(dm)
    {
        m_cds.setProviderConnection(provider);
    }
    ~TierSource() override
    {
        // The dataset is closed first, while the connection it uses is still open.
        m_cds.close();
        try {
            m_dm.DoSocketClose();
        } catch (...) {
            // Closing never hides the window's own outcome.
        }
    }
    TDataSet &dataSet() override { return m_cds; }

    bool definition(const QString &main, const QString &item, QMap<QString, QString> &row) override
    {
        // A local dataset on the same provider keeps the definition row out of the dataset the
        // grid shows.
        TztClientDataSet cds(m_cds.providerConnection());
        m_dm.PrepareSQL(&cds, definitionSQL, false);
        if (!m_dm.RunCdsSQL(&cds, QVariantList { main, item }, 0, true) || !cds.active() || cds.isEmpty())
            return false;
        for (const QString &column : definitionColumns)
            row[column] = cds.fieldByName(column).asString();
        return true;
    }

    bool run(const QString &sql, const QVariantList &options, const QString &value) override
    {
        m_dm.PrepareSQL(&m_cds, sql, false);
        return m_dm.RunCdsSQL(&m_cds, bindValues(m_cds.Params().names(), options, value), 0, true);
    }

private:
    TdmBase &m_dm;
    TztClientDataSet m_cds;
};

// The position is the visual index in the header, counted from 0. A width of 0 means none is
// known, and applyLayout then leaves the column's width as it is.
struct ColumnLayout {
    int position = 0;
    int width = 0;
};

QString layoutFile()
{
    return plat::paths::toLocal(Glb->MyFavorite + u"開窗設定.TXT"_s);
}

} // namespace

struct TfrmOpenWin::Private {
    std::unique_ptr<Source> source;
    QString main, item, title, select, lastSQL;
    QList<DisplayColumn> display;
    QList<OrderLine> order;
    QStringList returns;
    QVariantList options;
    bool autoSearch = false;
    bool multi = false;
    // Keys are upper-cased wherever they are written, so the same field matches whether it comes
    // from the file, the dataset or a search line.
    QMap<QString, ColumnLayout> layout; // by upper-cased field name
    QTimer typing;

    // Depends on main and item, so Init sets both before it loads the layout.
    QString section() const { return plat::trim(main) + u'_' + plat::trim(item); }
};

TfrmOpenWin::TfrmOpenWin(QWidget *parent) : QDialog(parent), d(std::make_unique<Private>())
{
    setWindowTitle(u"開窗查詢"_s);
    cboOrder = new QComboBox(this);
    cboOrder->setMinimumContentsLength(12);
    edValue = new QLineEdit(this);
    btnSearch = new QPushButton(LangText(u"查詢"_s, u"Search"_s), this);
    // In a QDialog an auto-default button can be pressed by Enter. That is turned off for all
    // three buttons because Enter has its own meaning in the value box and the rows.
    btnSearch->setAutoDefault(false);
    grid = new TztDBGrid(this);
    grid->setReadOnly(true);
    grid->installEventFilter(this);
    edValue->installEventFilter(this);
    btnOK = new QPushButton(LangText(u"確定"_s, u"OK"_s), this);
    btnCancel = new QPushButton(LangText(u"取消"_s, u"Cancel"_s), this);
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(cboOrder);
    top->addWidget(edValue, 1);
    top->addWidget(btnSearch);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid, 1);
    layout->addLayout(bottom);
    resize(640, 420);

    // Each edit restarts the 400 ms wait, so quick typing leads to one search after the last key
    // instead of one per letter. textEdited is not sent when code sets the text.
    d->typing.setSingleShot(true);
    d->typing.setInterval(400);
    connect(&d->typing, &QTimer::timeout, this, [this] { Search(); });
    connect(edValue, &QLineEdit::textEdited, this, [this] {
        if (d->autoSearch)
            d->typing.start();
    });
    connect(btnSearch, &QPushButton::clicked, this, [this] { Search(); });
    // activated comes only from a choice by the user, so filling the box in Init starts no search.
    connect(cboOrder, &QComboBox::activated, this, [this] { orderChosen(); });
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { accept(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmOpenWin::~TfrmOpenWin()
{
    // Members are destroyed before the base class deletes the child widgets. Without this line the
    // grid would outlive the source and still point to its dataset.
    grid->setDataSet(nullptr);
}

bool TfrmOpenWin::Init(const QString &xMain, const QString &xID, const QVariant &xOpt, bool xAutoSearch,
    bool xMulti, bool x3Tier)
{
    TdmBase *dm = dmMIS;
    if (!dm)
        return false;
    if (x3Tier) {
        if (!dm->DoSocketConnect())
            return false;
        // The provider is asked for inside a try block so that a server error becomes a message
        // and a false result.
        const plat::AppServerObjectPtr server = dm->MIDAS.appServer();
        plat::db::Connection *provider = nullptr;
        try {
            provider = server ? server->Provider(u"pvdF2WinData"_s) : nullptr;
        } catch (const std::exception &e) {
            plat::showText(plat::errorText(e));
        }
        if (!provider) {
            // No source owns the connection yet, so the earlier connect is undone here. From the
            // next step on, the destructor of TierSource does it, also when the definition is not
            // found.
            dm->DoSocketClose();
            return false;
        }
        d->source = std::make_unique<TierSource>(*dm, provider);
    } else {
        d->source = std::make_unique<DirectSource>(*dm);
    }
    QMap<QString, QString> row;
    if (!d->source->definition(xMain, xID, row)) {
        plat::showText(u"XXX 程式錯誤!無此組開窗."_s + xMain + u'-' + xID);
        return false;
    }
    d->main = xMain;
    d->item = xID;
    d->title = plat::trim(row[u"Title"_s]);
    d->select = expandSystemMacro(row[u"SQLSelect"_s]);
    d->display = parseDisplay(row[u"Display"_s]);
    d->order = parseOrder(row[u"SQLOrder"_s]);
    d->returns = CommaNames(row[u"SQLReturn"_s]);
    d->options = optionValues(xOpt);
    d->autoSearch = xAutoSearch;
    d->multi = xMulti;
    grid->setSelectionMode(
        xMulti ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    cboOrder->clear();
    for (const OrderLine &line : std::as_const(d->order))
        cboOrder->addItem(line.caption);
    // Without search lines the box stays empty and its index is -1, so runSearch uses neither a
    // condition nor an order.
    cboOrder->setVisible(!d->order.isEmpty());
    grid->setDataSet(&d->source->dataSet());
    // The layout is only read here; it takes effect when the first search has produced columns.
    LoadLayout();
    return true;
}

bool TfrmOpenWin::Search()
{
    if (!d->source)
        return false;
    // Takes over columns the user has moved or resized since the last search; otherwise
    // applyLayout would put the old arrangement back.
    captureLayout();
    return runSearch();
}

bool TfrmOpenWin::runSearch()
{
    // A search started by a key or button makes a waiting typing timer pointless; left running, it
    // would repeat the same search.
    d->typing.stop();
    const int line = cboOrder->currentIndex();
    const OrderLine *chosen = line >= 0 && line < d->order.size() ? &d->order[line] : nullptr;
    const QString value = plat::trim(edValue->text());
    // An empty value gives no condition at all, so the rows are listed unfiltered but still in the
    // chosen order.
    const QString condition = chosen && !value.isEmpty() ? comparison(chosen->where) : QString();
    d->lastSQL = searchStatement(d->select, condition, chosen ? chosen->orderBy : QString());

    TDataSet &ds = d->source->dataSet();
    // Has to be paired with enableControls below. The exception is caught in between so that a
    // failed statement does not leave the controls disabled.
    ds.disableControls();
    bool ok = false;
    try {
        ok = d->source->run(d->lastSQL, d->options, value);
        // Captions can be set only now, because the fields belong to the opened result. Fields
        // that Display does not name keep their own label and visibility.
        if (ok && ds.active())
            for (const DisplayColumn &column : std::as_const(d->display))
                if (TField *field = ds.findField(column.field)) {
                    field->displayLabel = column.caption;
                    field->setVisible(!column.caption.isEmpty());
                }
    } catch (const std::exception &e) {
        plat::showText(plat::errorText(e));
        ok = false;
    }
    ds.enableControls();
    grid->datasetModel()->refresh();
    // Comes after the refresh because it looks columns up in the model, which must already show
    // the new result.
    applyLayout();
    // Puts the selection on the first row, so that Enter or OK right after a search has something
    // to choose.
    if (ds.active() && !ds.isEmpty())
        grid->selectRow(0);
    return ok;
}

// A new search line: its column first, and the rows again.
void TfrmOpenWin::orderChosen()
{
    const int line = cboOrder->currentIndex();
    if (line < 0 || line >= d->order.size())
        return;
    captureLayout();
    const QString field = d->order[line].field.toUpper();
    // A field without an entry gets one at position 0 and width 0. The reference stays valid in
    // the loop, which changes entries but inserts none.
    ColumnLayout &first = d->layout[field];
    // Only columns left of the chosen one move. With A=0, B=1, C=2 and C chosen, A becomes 1, B
    // becomes 2 and C becomes 0; columns to its right keep their place.
    for (auto it = d->layout.begin(); it != d->layout.end(); ++it)
        if (it.key() != field && it->position < first.position)
            ++it->position;
    first.position = 0;
    // Calls runSearch and not Search, since Search would capture the header again and overwrite
    // the positions just changed. With nothing typed, no rows and no automatic search, only the
    // columns are rearranged.
    if (d->autoSearch || !edValue->text().trimmed().isEmpty() || grid->model()->rowCount() > 0)
        runSearch();
    else
        applyLayout();
}

bool TfrmOpenWin::ChosenRows(QVariantList &xRows)
{
    xRows.clear();
    DatasetModel *model = grid->datasetModel();
    TDataSet *ds = model->dataSet();
    if (!ds || !ds->active() || ds->isEmpty())
        return false;
    QList<int> rows;
    if (d->multi)
        for (const QModelIndex &index : grid->selectionModel()->selectedRows())
            rows.append(index.row());
    // Rows are returned in the order of the grid, not in the order they were clicked.
    std::sort(rows.begin(), rows.end());
    // This is the normal way for a single choice, and the fallback when a multiple choice has
    // nothing selected.
    if (rows.isEmpty() && grid->currentIndex().isValid())
        rows.append(grid->currentIndex().row());
    if (rows.isEmpty())
        return false;
    QStringList names = d->returns;
    if (names.isEmpty())
        for (const TField *field : ds->fields())
            names.append(field->fieldName());
    for (int row : std::as_const(rows)) {
        // Field values are those of the dataset's current record, so the cursor must be moved to
        // each row before reading.
        if (!model->moveTo(row))
            return false;
        // The count of values goes first. With return columns NO and NAME a row is [2, "A1",
        // "Desk"], so the first real value sits at index 1.
        QVariantList values { int(names.size()) };
        for (const QString &name : std::as_const(names)) {
            const TField *field = ds->findField(name);
            if (!field) {
                plat::showText(LangText(u"回傳欄位找不到("_s, u"Return Field not found("_s) + name + u')');
                // Rows already gathered are thrown away, so a missing column does not leave a
                // partial choice.
                xRows.clear();
                return false;
            }
            values.append(field->asString());
        }
        xRows.append(QVariant(values));
    }
    return true;
}

QString TfrmOpenWin::Describe() const
{
    // The row numbers start at 1 and answerHeadless subtracts 1 from each answer, so the two must
    // be changed together.
    QStringList lines { u"OpenWin "_s + plat::trim(d->main) + u'-' + plat::trim(d->item)
        + (d->title.isEmpty() ? QString() : u' ' + d->title) };
    const QAbstractItemModel *model = grid->model();
    QStringList titles { u"#"_s };
    for (int c = 0; c < model->columnCount(); ++c)
        titles.append(model->headerData(c, Qt::Horizontal).toString());
    lines.append(titles.join(u'\t'));
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells { QString::number(r + 1) };
        for (int c = 0; c < model->columnCount(); ++c)
            cells.append(model->index(r, c).data().toString());
        lines.append(cells.join(u'\t'));
    }
    return lines.join(u"\r\n"_s);
}

QString TfrmOpenWin::LastSQL() const
{
    return d->lastSQL;
}

// ----- the user's layout

void TfrmOpenWin::captureLayout()
{
    const DatasetModel *model = grid->datasetModel();
    const QHeaderView *header = grid->horizontalHeader();
    // Entries of fields that are not in the present result are left untouched and apply again when
    // the column returns.
    for (int c = 0; c < model->columnCount(); ++c)
        if (const TField *field = model->fieldOf(c))
            d->layout[field->fieldName().toUpper()] = { header->visualIndex(c), grid->columnWidth(c) };
}

void TfrmOpenWin::applyLayout()
{
    const DatasetModel *model = grid->datasetModel();
    QHeaderView *header = grid->horizontalHeader();
    QList<std::pair<int, int>> placed; // position, column
    for (auto it = d->layout.cbegin(); it != d->layout.cend(); ++it) {
        const int column = model->columnOf(it.key());
        if (column < 0)
            continue;
        if (it->width > 0)
            grid->setColumnWidth(column, it->width);
        placed.append({ it->position, column });
    }
    // Sections are placed from left to right, so moving a later one does not disturb those already
    // placed. Positions are ranks, not exact places: entries at 0 and 5 end up at 0 and 1, and
    // columns without an entry stay to the right.
    std::stable_sort(placed.begin(), placed.end());
    int visual = 0;
    for (const auto &[position, column] : std::as_const(placed))
        header->moveSection(header->visualIndex(column), visual++);
}

void TfrmOpenWin::LoadLayout()
{
    const QString file = layoutFile();
    const QString section = d->section();
    d->layout.clear();
    for (const QString &key : plat::ini::readSection(file, section)) {
        const QStringList parts = plat::ini::readString(file, section, key, QString()).split(u';');
        bool okPosition = false, okWidth = false;
        const int position = parts.value(0).trimmed().toInt(&okPosition);
        const int width = parts.value(1).trimmed().toInt(&okWidth);
        // "3;120" gives position 3 and width 120. A line that is not exactly two whole numbers is
        // ignored, and that column keeps its default.
        if (parts.size() == 2 && okPosition && okWidth)
            d->layout[key.trimmed().toUpper()] = { position, width };
    }
}

void TfrmOpenWin::SaveLayout()
{
    const DatasetModel *model = grid->datasetModel();
    // Before a first result there are no columns; returning here keeps the saved section from
    // being erased and replaced with nothing.
    if (!d->source || model->columnCount() == 0)
        return;
    const QString file = layoutFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString section = d->section();
    // Clears lines of fields that the result no longer has, which writing alone would leave
    // behind.
    plat::ini::eraseSection(file, section);
    const QHeaderView *header = grid->horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString value
            = QString::number(header->visualIndex(c)) + u';' + QString::number(grid->columnWidth(c));
        if (!plat::ini::writeString(file, section, model->fieldOf(c)->fieldName(), value)) {
            plat::showText(u"Cannot create file \""_s + QDir::toNativeSeparators(file) + u'"');
            return;
        }
    }
}

void TfrmOpenWin::done(int result)
{
    // OK, Cancel and closing the window all pass through done, so the layout is also kept when the
    // user cancels.
    SaveLayout();
    QDialog::done(result);
}

// Enter in the value box searches and moves to the rows; Enter in the rows
// chooses; Down leaves the value box for the rows.
bool TfrmOpenWin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == edValue && (enter || key == Qt::Key_Down)) {
            if (enter)
                Search();
            grid->setFocus();
            // Stops the key here, so neither the value box nor the dialog handles it a second
            // time.
            return true;
        }
        if (watched == grid && enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ----- the entry points

namespace {

bool answerHeadless(TfrmOpenWin &window, bool xMulti, QVariantList &rows)
{
    // Must come before Describe, which lists the rows the search has fetched.
    window.Search();
    QString answer;
    if (!plat::messages().input(window.windowTitle(), window.Describe(), answer))
        return false;
    const int count = window.grid->model()->rowCount();
    QList<int> chosen;
    for (const QString &part : answer.split(u',')) {
        bool ok = false;
        const int number = part.trimmed().toInt(&ok);
        // With 5 rows the answer "3,1,9,1" gives indexes 2 and 0: the 9 is out of range and the
        // second 1 is a repeat. Without xMulti the loop ends after index 2.
        if (ok && number >= 1 && number <= count && !chosen.contains(number - 1))
            chosen.append(number - 1);
        if (!xMulti && !chosen.isEmpty())
            break;
    }
    if (chosen.isEmpty())
        return false;
    QItemSelectionModel *selection = window.grid->selectionModel();
    // ChosenRows reads the current row for a single choice and the selection for a multiple one,
    // so both are set. Clearing the selection keeps the current index.
    selection->setCurrentIndex(window.grid->model()->index(chosen.first(), 0), QItemSelectionModel::NoUpdate);
    selection->clearSelection();
    for (int row : std::as_const(chosen))
        selection->select(
            window.grid->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return window.ChosenRows(rows);
}

bool showWindow(const QString &xMain, const QString &xID, const QVariant &xOpt, bool xAutoSearch,
    QListWidget *xList, bool x3Tier, bool xMulti, QVariant &xReturn)
{
    TfrmOpenWin window(QApplication::activeWindow());
    if (!window.Init(xMain, xID, xOpt, xAutoSearch, xMulti, x3Tier))
        return false;
    QVariantList rows;
    if (!plat::messages().interactive()) {
        if (!answerHeadless(window, xMulti, rows))
            return false;
    } else {
        if (xAutoSearch)
            window.Search();
        window.edValue->setFocus();
        if (window.exec() != QDialog::Accepted || !window.ChosenRows(rows))
            return false;
    }
    // Assigned only after a choice, so a cancel leaves the caller's value unchanged. The rows are
    // plain values and outlive the window and its dataset.
    xReturn = rows;
    if (xList)
        for (const QVariant &row : std::as_const(rows)) {
            // Index 0 holds the count, so 1 is the first return column.
            const QString value = row.toList().value(1).toString();
            if (xList->findItems(value, Qt::MatchExactly).isEmpty())
                xList->addItem(value);
        }
    return true;
}

} // namespace

bool ShowOpenWin(const QString &xMain, const QString &xID, const QVariant &xOpt, bool xAutoSearch,
    QListWidget *xList, bool x3Tier, bool xMulti, QVariant &xReturn)
{
    // xAutoSearch is not passed on: a window on the application server fetches its rows on opening
    // whatever the caller asked for.
    if (x3Tier)
        return ShowTierWin(xMain, xID, xOpt, xList, xMulti, xReturn);
    return showWindow(xMain, xID, xOpt, xAutoSearch, xList, false, xMulti, xReturn);
}

bool ShowTierWin(const QString &xMain, const QString &xID, const QVariant &xOpt, QListWidget *xList,
    bool xMulti, QVariant &xReturn)
{
    // One of the two names is enough to go on; the definition lookup then decides.
    if (xMain.trimmed().isEmpty() && xID.trimmed().isEmpty())
        return false;
    return showWindow(xMain, xID, xOpt, true, xList, true, xMulti, xReturn);
}

#include "moc_OpenWin.cpp"
