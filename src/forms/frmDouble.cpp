/*
 * Adds document lines to a form that holds one header record. The header is in qryMaster;
 * qryDetail, shown in a grid, and qryBody hold lines read by the header's key values. Opening runs
 * header, lines, then Body1Clone, a second cursor over qryDetail's rows that serves totals,
 * serials and the duplicate search without moving the line being typed. Dataset events take a line
 * through defaults, checks and posting, and FSumOn decides whether a post refreshes the totals.
 * Copying keeps the source lines in m_copyLines until they are written as new ones.
 */
#include "forms/frmDouble.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "core/Messages.h"
#include "core/NumberUtils.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QSet>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;
using plat::db::FieldType;

namespace {

// Picks the null columns that qryDetailNewRecord fills with an empty text; a type that is neither
// listed here nor numeric stays null there.
bool isTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::WideString || type == FieldType::FixedChar
        || type == FieldType::Memo || type == FieldType::WideMemo;
}

} // namespace

// Builds the line grid read-only; DoMyInsert, DoMyEdit and SetToolBar open it for typing. The
// dataset events are forwarded to methods of the form, so the rules for a line apply to lines
// typed, copied or stamped by code alike.
TfrmDouble::TfrmDouble(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    qryDetail.name = u"qryDetail"_s;
    Body1Clone.name = u"Body1Clone"_s;
    qryBody.name = u"qryBody"_s;
    qryDetail.setProviderConnection(connMaster);
    qryBody.setProviderConnection(connMaster);
    grdDetail = new TztDBGrid(tsData);
    grdDetail->setObjectName(u"grdDetail"_s);
    grdDetail->setDataSet(&qryDetail);
    grdDetail->setReadOnly(true);
    grdDetail->installEventFilter(this);
    CloseEntryWhileBrowsing(qryDetail);
    CloseEntryWhileBrowsing(qryBody);
    connect(qApp, &QApplication::focusChanged, this, &TfrmDouble::detailFocusChanged);
    dataLayout()->addWidget(grdDetail, 1);

    qryDetail.onNewRecord = [this](TDataSet &) { qryDetailNewRecord(); };
    qryDetail.beforePost = [this](TDataSet &) { qryDetailBeforePost(); };
    qryDetail.afterPost = [this](TDataSet &) { qryDetailAfterPost(); };
    qryDetail.afterEdit = [this](TDataSet &) { qryDetailAfterEdit(); };
    qryDetail.afterScroll = [this](TDataSet &) { qryDetailAfterScroll(); };
    // Follows moves between columns, not rows. An invalid index has column -1, so the first move
    // into column 0 counts as a change and runs the enter step without an exit step.
    connect(grdDetail->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &xCurrent, const QModelIndex &xPrevious) {
            if (xCurrent.column() == xPrevious.column())
                return;
            DatasetModel *model = grdDetail->datasetModel();
            // Exceptions are caught here because Qt does not support throwing one through a
            // signal. An Abort ends the move silently, and when the exit step throws, the enter
            // step is skipped.
            try {
                if (xPrevious.isValid())
                    grdDetailColExit(model->fieldOf(xPrevious.column()));
                if (xCurrent.isValid())
                    grdDetailColEnter(model->fieldOf(xCurrent.column()));
            } catch (const plat::Abort &) {
            } catch (const std::exception &e) {
                ShowMessage(plat::errorText(e));
            }
        });
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    mnuMyCopy = PopupMenu1->addAction(u"複製單據"_s);
    mnuMyCopy->setObjectName(u"mnuMyCopy"_s);
    connect(mnuMyCopy, &QAction::triggered, this, [this] { mnuMyCopyClick(); });
    // Offered where the tool bar's copy is: where the insert is.
    connect(btnInsert, &QAction::visibleChanged, mnuMyCopy,
        [this] { mnuMyCopy->setVisible(btnInsert->isVisible()); });
    // With this policy Qt emits customContextMenuRequested instead of handling the menu itself;
    // the point is in the form's coordinates, hence mapToGlobal before the popup.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });
    qryBody.onNewRecord = [this](TDataSet &) { DefaultBody(); };
    qryBody.beforePost = [this](TDataSet &) {
        // Throwing from beforePost is what keeps the refused line from being posted; returning
        // would let the post go on.
        if (!RunCheck(&qryBody))
            throw plat::Abort();
    };
}

TfrmDouble::~TfrmDouble()
{
    // The grid is a child widget, deleted by the QWidget base destructor after the datasets, which
    // are members, are gone. Detaching it here keeps it from reaching a destroyed qryDetail.
    grdDetail->setDataSet(nullptr);
}

// ----- life cycle

bool TfrmDouble::Init()
{
    // Table and key names already set by a descendant win; the blank ones are taken from the
    // datasets. This comes before the base Init so that whatever it runs finds the names filled.
    if (DetailTable.isEmpty())
        DetailTable = qryDetail.AUniqueTable();
    if (DetailKeys.isEmpty())
        DetailKeys = qryDetail.AUniqueKeys();
    if (BodyTable.isEmpty())
        BodyTable = qryBody.AUniqueTable();
    if (BodyKeys.isEmpty())
        BodyKeys = qryBody.AUniqueKeys();
    return TfrmSingle::Init();
}

// Keeps three settings in step: the form's key list, the dataset's unique keys and its sort order,
// which wants the names joined by semicolons. Change the line keys through this method, not by
// assigning DetailKeys alone.
void TfrmDouble::SetDetailKeys(const QString &xKeys)
{
    DetailKeys = xKeys;
    qryDetail.setAUniqueKeys(xKeys);
    qryDetail.setIndexFieldNames(SplitFields(xKeys).join(u';'));
}

// Reopens one set of lines for the current header. Without a statement the dataset is left as it
// is, which lets a form do without qryBody.
void TfrmDouble::openLines(TztClientDataSet &xLines)
{
    if (xLines.SQL().isEmpty())
        return;
    xLines.close();
    // A closed, empty or newly inserted header has no saved document to read lines for, so its key
    // fields are not asked for and each parameter gets a single space.
    const bool blank
        = !qryMaster.active() || qryMaster.isEmpty() || qryMaster.state() == DataSetState::Insert;
    const QStringList keys = SplitFields(MasterKeys);
    QVariantList values;
    // Parameters are matched to MasterKeys by position, not by name: with two header keys and
    // three parameters, the third gets a space. The statement must therefore name its parameters
    // in key order.
    for (int i = 0; i < xLines.Params().count(); ++i)
        values << (blank || i >= keys.size() ? QVariant(u" "_s)
                                             : QVariant(qryMaster.fieldByName(keys[i]).asString()));
    PrepareParameters(&xLines, values, 0, false, false);
    xLines.open();
}

// Hands the names to the datasets before opening them. The clone comes last because it shares the
// rows of the qryDetail just opened.
void TfrmDouble::DoDetailOpen()
{
    if (!DetailTable.isEmpty())
        qryDetail.setAUniqueTable(DetailTable);
    if (!DetailKeys.isEmpty())
        SetDetailKeys(DetailKeys);
    if (!BodyTable.isEmpty())
        qryBody.setAUniqueTable(BodyTable);
    if (!BodyKeys.isEmpty())
        qryBody.setAUniqueKeys(BodyKeys);
    openLines(qryDetail);
    openLines(qryBody);
    CopyDetailToClone();
}

// Attaches Body1Clone to the rows of qryDetail with a position of its own. It has to run again
// after qryDetail is reopened; with qryDetail closed it returns false and leaves the clone
// untouched.
bool TfrmDouble::CopyDetailToClone()
{
    if (!qryDetail.active())
        return false;
    Body1Clone.cloneCursor(qryDetail);
    return true;
}

void TfrmDouble::DoHandOpen()
{
    // The header opens first, since openLines takes its parameter values from it.
    TfrmSingle::DoHandOpen();
    DoDetailOpen();
}

bool TfrmDouble::DoMyInsert()
{
    if (isEditing())
        return false;
    // The lines shown are those of the document left: a new header's defaults (and the
    // totals they sum) must not see them.
    Body1Clone.close();
    qryDetail.close();
    qryBody.close();
    // When the base refuses the insert, the old document is still the current one, so its lines,
    // closed above, are read again.
    if (!TfrmSingle::DoMyInsert()) {
        DoDetailOpen();
        return false;
    }
    grdDetail->setReadOnly(false);
    return true;
}

bool TfrmDouble::DoMyEdit()
{
    if (!TfrmSingle::DoMyEdit())
        return false;
    grdDetail->setReadOnly(false);
    return true;
}

// Readies the lines for saving once the header has passed. A line refused while being posted
// leaves by plat::Abort from its beforePost handler, not by a false result.
bool TfrmDouble::DoBeforeMyOk()
{
    if (!TfrmSingle::DoBeforeMyOk())
        return false;
    // A line added and never typed into is dropped, as a grid drops it; any other is posted.
    for (TFormDataSet *lines : { &qryDetail, &qryBody })
        if (lines->active())
            lines->checkBrowseMode();
    // Runs after the pending lines are posted, because it walks qryDetail and edits rows itself.
    StampLineKeys();
    return true;
}

void TfrmDouble::StampLineKeys()
{
    // The lines carry the header's keys as they are at the save.
    const QStringList masterKeys = SplitFields(MasterKeys);
    const QStringList lineKeys = SplitFields(DetailKeys);
    if (!qryDetail.active() || qryDetail.isEmpty())
        return;
    // Each post below would otherwise run the totals through qryDetailAfterPost. The guard puts
    // FSumOn back even when a post throws.
    const bool sums = FSumOn;
    FSumOn = false;
    const auto restoreSums = qScopeGuard([&] { FSumOn = sums; });
    // Header keys go to the line keys by position, and the last line key is left alone. With two
    // header keys and three line keys, i runs over 0 and 1 and the third, the line's serial, keeps
    // its value.
    for (qryDetail.first(); !qryDetail.eof(); qryDetail.next())
        for (int i = 0; i < masterKeys.size() && i + 1 < lineKeys.size(); ++i) {
            TField &target = qryDetail.fieldByName(lineKeys[i]);
            const QString value = qryMaster.fieldByName(masterKeys[i]).asString();
            // Writing just the values that differ leaves lines that already match free of edits
            // and of the checks a post runs.
            if (target.asString() != value) {
                qryDetail.edit();
                target.setAsString(value);
                qryDetail.post();
            }
        }
}

bool TfrmDouble::IsEntryDataSet(const TDataSet *xDataSet) const
{
    return xDataSet == &qryDetail || xDataSet == &qryBody || TfrmSingle::IsEntryDataSet(xDataSet);
}

// The order matters: AppendDetailLine puts the cursor on the first writable column of this list,
// so required fields come ahead of the serial key.
QStringList TfrmDouble::EntryColumns(const TDataSet *xDataSet) const
{
    if (xDataSet != &qryDetail && xDataSet != &qryBody)
        return TfrmSingle::EntryColumns(xDataSet);
    // The line keys but the last come from the header; the last is the line's own serial.
    const QStringList keys = SplitFields(xDataSet == &qryDetail ? DetailKeys : BodyKeys);
    QStringList columns = SplitFields(xDataSet == &qryDetail ? DetailRequired : BodyRequired)
        + RequiredFieldsOf(xDataSet->name);
    if (!keys.isEmpty())
        columns << keys.last();
    columns.removeDuplicates();
    return columns;
}

// The base's datasets keep their place ahead of the lines, and a closed set of lines is left out.
QList<TFormDataSet *> TfrmDouble::SavedDataSets()
{
    QList<TFormDataSet *> list = TfrmSingle::SavedDataSets();
    if (qryDetail.active())
        list << &qryDetail;
    if (qryBody.active())
        list << &qryBody;
    return list;
}

// Empties both sets of lines once the base has agreed to the deletion; a refusal there leaves them
// untouched.
bool TfrmDouble::DoBeforeDel()
{
    if (!TfrmSingle::DoBeforeDel())
        return false;
    for (TFormDataSet *lines : { &qryDetail, &qryBody }) {
        if (!lines->active())
            continue;
        lines->first();
        // After a deletion the cursor stands on a neighbouring row, so the loop needs no next()
        // and ends when no row is left.
        while (!lines->isEmpty())
            lines->deleteRecord();
    }
    return true;
}

// Checks the line being typed for blank keys and required fields. A line that is not being edited
// passes at once, and datasets other than the two sets of lines go to the base.
bool TfrmDouble::CheckDataSet(TDataSet *xDataSet)
{
    if (xDataSet == &qryDetail || xDataSet == &qryBody) {
        if (!IsEditing(*xDataSet))
            return true;
        const QStringList names = xDataSet == &qryDetail
            ? SplitFields(DetailKeys) + SplitFields(DetailRequired) + RequiredFieldsOf(qryDetail.name)
            : SplitFields(BodyKeys) + SplitFields(BodyRequired) + RequiredFieldsOf(qryBody.name);
        const QList<TField *> blank = BlankFields(*xDataSet, names);
        if (blank.isEmpty())
            return true;
        ShowMessage(BlankFieldsText(blank));
        // For qryDetail the cursor is also put on the offending cell. columnOf gives a negative
        // number for a field without a grid column, and then the focus stays on the current cell.
        if (xDataSet == &qryDetail) {
            grdDetail->setFocus();
            // On the line's cell of the first blank value.
            const int column = grdDetail->datasetModel()->columnOf(blank.first()->fieldName());
            const QModelIndex line = grdDetail->currentIndex();
            if (column >= 0 && line.isValid())
                grdDetail->setCurrentIndex(line.siblingAtColumn(column));
        }
        return false;
    }
    return TfrmSingle::CheckDataSet(xDataSet);
}

void TfrmDouble::SetToolBar()
{
    TfrmSingle::SetToolBar();
    // Ties the grid to the form's state, so a call that refreshes the tool bar after a save or
    // cancel also locks the lines again.
    grdDetail->setReadOnly(!isEditing());
}

// ----- new lines

void TfrmDouble::stampLine(TDataSet &xLines, const QString &xKeys, TztClientDataSet *xCopy)
{
    // Fills a new line in three steps: the manager fields, the header's keys by position, and a
    // serial if xCopy is given. Fields absent from either dataset are skipped.
    dm->DefaultManagerField(&xLines, PRID);
    const QStringList masterKeys = SplitFields(MasterKeys);
    const QStringList lineKeys = SplitFields(xKeys);
    for (int i = 0; i < masterKeys.size() && i < lineKeys.size(); ++i)
        if (TField *target = xLines.findField(lineKeys[i]))
            if (TField *source = qryMaster.findField(masterKeys[i]))
                target->setValue(source->value());
    // Without a copy to count in, no serial is made. With no more line keys than header keys, the
    // last line key belongs to the header and was written just above, so a serial must not replace
    // it.
    if (!xCopy || lineKeys.size() <= masterKeys.size())
        return;
    // DetailSeqField replaces the last key as the serial for qryDetail alone.
    const QString seqName
        = DetailSeqField.isEmpty() || &xLines != &qryDetail ? lineKeys.last() : DetailSeqField;
    TField *seq = xLines.findField(seqName);
    if (!seq)
        return;
    // One above the highest serial of the lines, zero-padded to the field's width.
    int highest = 0;
    // The search moves the copy, so its position is put back afterwards. A closed copy leaves
    // highest at 0 and the first serial is 1; a serial that is no number counts as 0.
    if (xCopy->active()) {
        const plat::db::Bookmark mark = xCopy->bookmark();
        for (xCopy->first(); !xCopy->eof(); xCopy->next())
            highest
                = std::max(highest, plat::strToIntDef(plat::trim(xCopy->fieldByName(seqName).asString()), 0));
        if (xCopy->bookmarkValid(mark))
            xCopy->gotoBookmark(mark);
    }
    // Gaps are not filled: serials 0001 and 0007 give 0008. A field of size 3 would get 008, and
    // one without a size gets four digits.
    const int width = seq->size() > 0 ? seq->size() : 4;
    seq->setAsString(QString::number(highest + 1).rightJustified(width, u'0'));
}

void TfrmDouble::DefaultDetail()
{
    // A null copy, when m_detailAutoSeq is off, leaves the serial to be typed. A new line starts
    // with N in the confirm field, which CarryConfirmState rewrites later.
    stampLine(qryDetail, DetailKeys, m_detailAutoSeq ? &Body1Clone : nullptr);
    if (!DetailConfirmField.isEmpty())
        if (TField *field = qryDetail.findField(DetailConfirmField))
            field->setAsString(u"N"_s);
}

void TfrmDouble::DefaultBody()
{
    stampLine(qryBody, BodyKeys, nullptr);
}

void TfrmDouble::qryDetailNewRecord()
{
    // The order decides which value stays: remembered values may replace the defaults, and the
    // fill at the end touches just what is still null.
    DefaultDetail();
    // The remembered fields repeat the last line's values.
    for (const QString &name : SplitFields(DetailRememberField)) {
        TField *field = qryDetail.findField(name);
        // The first line of a document has no earlier line to repeat, so its remembered fields
        // keep their defaults.
        if (!field || !Body1Clone.active() || Body1Clone.isEmpty())
            continue;
        Body1Clone.last();
        // A remembered joined column is read-only; it repeats all the same.
        const bool readOnly = std::exchange(field->readOnly, false);
        const auto restore = qScopeGuard([field, readOnly] { field->readOnly = readOnly; });
        field->setValue(Body1Clone.fieldByName(name).value());
    }
    // No null is left: texts empty, numbers 0.
    for (TField *field : qryDetail.fields()) {
        // Columns that are not of kind Data, and read-only ones, may stay null.
        if (field->fieldKind() != plat::db::FieldKind::Data || !field->isNull() || field->readOnly)
            continue;
        if (isTextType(field->dataType()))
            field->setAsString(QString());
        else if (plat::db::isNumericType(field->dataType()))
            field->setAsInteger(0);
    }
}

// The last gate before a line is stored: blank fields, then duplicates, then the null dates.
// Either refusal throws Abort after the user has seen a message, and the line stays in edit.
void TfrmDouble::qryDetailBeforePost()
{
    if (!RunCheck(&qryDetail))
        throw plat::Abort();
    const QStringList keys = SplitFields(DetailKeys);
    // The last key's field tells CheckDuplicate which dataset to read, while the list joined by +
    // makes it compare the whole key. A line with some key in common is therefore no duplicate.
    if (!keys.isEmpty() && CheckDuplicate(qryDetail.findField(keys.last()), keys.join(u'+'))) {
        QStringList values;
        for (const QString &key : keys)
            values << plat::trim(qryDetail.fieldByName(key).asString());
        ShowMessage(
            values.join(u',') + LangText(u" 已經存在,請放棄修改!"_s, u" already exists, please cancel!"_s));
        throw plat::Abort();
    }
    dm->ClearNullDateField(&qryDetail);
}

void TfrmDouble::qryDetailAfterPost()
{
    // Body1Clone shares the rows: the line is in the copy already.
    if (FSumOn)
        OnBodySumTotal();
}

void TfrmDouble::qryDetailAfterEdit()
{
    StampEdit(qryDetail);
}

// Prepares the lines for typing when the user moves in: the header must pass its check first, and
// a document without lines gets its first one. False means the lines were not entered.
bool TfrmDouble::grdDetailEnter()
{
    if (!isEditing() || Checking())
        return false;
    if (!RunCheck(&qryMaster))
        return false;
    // The Browse test keeps a line that is already being inserted from getting a second one beside
    // it.
    if (qryDetail.active() && qryDetail.isEmpty() && qryDetail.state() == DataSetState::Browse)
        qryDetail.append();
    return true;
}

TField *TfrmDouble::DetailSelectedField() const
{
    const QModelIndex at = grdDetail->currentIndex();
    return at.isValid() ? grdDetail->datasetModel()->fieldOf(at.column()) : nullptr;
}

// Leaving the grid posts the pending line. Its checks may throw, and detailFocusChanged catches
// that.
void TfrmDouble::grdDetailExit()
{
    if (qryDetail.active())
        qryDetail.checkBrowseMode();
}

// ----- totals and checks

void TfrmDouble::OnBodySumTotal()
{
    // Puts a resting header into edit so that totals can be written to it. MyState changes before
    // the tool bar is refreshed, as the buttons and the grid's lock depend on it; a header already
    // in edit is left alone.
    if (!IsEditing(qryMaster) && qryMaster.active() && !qryMaster.isEmpty()) {
        if (MyState == msBrowse)
            MyState = msEdit;
        RetryEdit(&qryMaster);
        SetToolBar();
    }
}

void TfrmDouble::SumBodyValuesMF(
    const QStringList &xFields, const QList<int> &xLens, const QStringList &xFilters, QVariantList &vValues)
{
    // Sized and zeroed first, so a closed or empty copy still gives one 0 per field.
    vValues = QVariantList(xFields.size(), 0.0);
    if (!Body1Clone.active() || Body1Clone.isEmpty())
        return;
    const plat::db::Bookmark mark = Body1Clone.bookmark();
    Body1Clone.disableControls();
    const auto enableControls = qScopeGuard([this] { Body1Clone.enableControls(); });
    for (Body1Clone.first(); !Body1Clone.eof(); Body1Clone.next()) {
        for (int i = 0; i < xFields.size(); ++i) {
            // A filter reads FIELD=VALUE and belongs to the field at the same position. A missing
            // filter, one without an equals sign or one starting with it excludes no line.
            const QString filter = xFilters.value(i);
            const qsizetype eq = filter.indexOf(u'=');
            if (eq > 0
                && plat::trim(Body1Clone.fieldByName(plat::trim(filter.left(eq))).asString())
                    != plat::trim(filter.mid(eq + 1)))
                continue;
            double value = Body1Clone.fieldByName(xFields[i]).asFloat();
            const int decimals = xLens.value(i, -1);
            // Rounding is done per line, before adding: two lines of 1.4 at 0 decimals sum to 2,
            // whereas rounding the sum 2.8 would give 3. A missing length means no rounding.
            if (decimals >= 0)
                value = RoundDec(decimals, value);
            vValues[i] = vValues[i].toDouble() + value;
        }
    }
    if (Body1Clone.bookmarkValid(mark))
        Body1Clone.gotoBookmark(mark);
}

// Looks for another line with the same trimmed values in the named fields, or in xField alone when
// xFields is empty. One blank value ends the search with false. Body1Clone is left where the
// search stopped, so callers must not rely on its position.
bool TfrmDouble::CheckDuplicate(TField *xField, const QString &xFields)
{
    if (!xField || !Body1Clone.active())
        return false;
    TDataSet *lines = xField->dataSet();
    const QStringList names = xFields.isEmpty() ? QStringList { xField->fieldName() } : xFields.split(u'+');
    QStringList wanted;
    for (const QString &name : names) {
        const QString value = plat::trim(lines->fieldByName(plat::trim(name)).asString());
        if (value.isEmpty())
            return false;
        wanted << value;
    }
    // An existing line would find itself in the copy, so its own bookmark is skipped; this works
    // because both cursors share the rows. A line being inserted has no stored row to skip, hence
    // -1.
    const plat::db::Bookmark own = lines->state() == DataSetState::Insert ? -1 : lines->bookmark();
    for (Body1Clone.first(); !Body1Clone.eof(); Body1Clone.next()) {
        if (Body1Clone.bookmark() == own)
            continue;
        bool same = true;
        for (int i = 0; i < names.size() && same; ++i)
            same = plat::trim(Body1Clone.fieldByName(plat::trim(names[i])).asString()) == wanted[i];
        if (same)
            return true;
    }
    return false;
}

void TfrmDouble::SetAuto001(TField *xField, const QString &xDefault)
{
    if (xField && Glb && Glb->Auto001)
        xField->setAsString(xDefault);
}

// ----- void and un-void, copying

void TfrmDouble::CarryConfirmState(const QString &xState)
{
    TfrmSingle::CarryConfirmState(xState);
    if (DetailConfirmField.isEmpty() || !qryDetail.active() || !qryDetail.findField(DetailConfirmField))
        return;
    // Totals are held back as in StampLineKeys: one change of state would otherwise run them for
    // each line.
    const bool sums = FSumOn;
    FSumOn = false;
    const auto restoreSums = qScopeGuard([&] { FSumOn = sums; });
    for (qryDetail.first(); !qryDetail.eof(); qryDetail.next()) {
        // Each post passes qryDetailBeforePost, so a line that fails its checks ends the walk with
        // Abort.
        qryDetail.edit();
        qryDetail.fieldByName(DetailConfirmField).setAsString(xState);
        qryDetail.post();
    }
}

void TfrmDouble::mnuMyCopyClick()
{
    try {
        DoMyCopy();
    } catch (const plat::Abort &) {
    } catch (const std::exception &e) {
        ShowMessage(plat::errorText(e));
    }
}

// An invalid QVariant means the field is not copied. Keys and audit columns are held back so that
// the new line takes them from its own defaults instead of the source document.
QVariant TfrmDouble::DetailDataToCopy(TField *xField)
{
    if (!xField || TfrmSingle::IsAuditColumn(xField->fieldName()))
        return QVariant();
    for (const QString &key : SplitFields(DetailKeys))
        if (key.compare(xField->fieldName(), Qt::CaseInsensitive) == 0)
            return QVariant();
    return xField->value();
}

// Reads the lines of the document being copied into memory, as maps from upper-case field name to
// value, for WriteCopiedLines to use once the new header exists. Earlier kept lines are dropped
// first, even when nothing can be read.
void TfrmDouble::KeepSourceLines(const QVariantList &xKeyValues)
{
    m_copyLines.clear();
    const QStringList lineKeys = SplitFields(DetailKeys);
    const int count = std::min(int(SplitFields(MasterKeys).size()), int(lineKeys.size()));
    if (DetailTable.isEmpty() || count == 0)
        return;
    // A dataset of its own on the same connection leaves qryDetail and its clone undisturbed.
    TztClientDataSet source(connMaster);
    if (!qryDetail.SQL().isEmpty()) {
        // The lines as the form reads them, their joined columns included; the
        // statement takes the header keys in key order.
        source.setSQL(qryDetail.SQL());
        QVariantList values;
        for (int i = 0; i < source.Params().count(); ++i)
            values << xKeyValues.value(i).toString();
        PrepareParameters(&source, values, 0, false, false);
    } else {
        // Without a statement one is built from the keys shared with the header: for keys A and B
        // the condition is A=:A AND B=:B. The remaining line keys serve the sort order alone, so
        // the lines keep their sequence.
        QStringList terms;
        for (int i = 0; i < count; ++i)
            terms << lineKeys[i] + u"=:"_s + lineKeys[i];
        source.setSQLText(u"SELECT * FROM "_s + DetailTable + u" WHERE "_s + terms.join(u" AND "_s)
            + u" ORDER BY "_s + lineKeys.join(u','));
        for (int i = 0; i < count; ++i)
            source.Params()[i].setValue(xKeyValues.value(i).toString());
    }
    source.open();
    for (source.first(); !source.eof(); source.next()) {
        QHash<QString, QVariant> line;
        for (TField *field : source.fields()) {
            const QVariant value = DetailDataToCopy(field);
            if (value.isValid())
                line.insert(field->fieldName().toUpper(), value);
        }
        m_copyLines << line;
    }
}

void TfrmDouble::WriteCopiedLines()
{
    if (!qryDetail.active())
        return;
    const bool sums = FSumOn;
    try {
        for (int i = 0; i < m_copyLines.size(); ++i) {
            // The totals run once, for the last line.
            FSumOn = sums && i == m_copyLines.size() - 1;
            // The append runs qryDetailNewRecord, which supplies the new header's keys and the
            // serial; the kept values then go over those defaults.
            qryDetail.append();
            for (TField *field : qryDetail.fields()) {
                const auto it = m_copyLines[i].constFind(field->fieldName().toUpper());
                // A value that was null or held back leaves the default in place.
                if (it == m_copyLines[i].constEnd() || plat::db::isNull(it.value()))
                    continue;
                // Joined columns are read-only for the user but must carry the copied value, so
                // the mark is lifted for this one assignment.
                const bool readOnly = field->readOnly;
                field->readOnly = false;
                const auto restoreReadOnly = qScopeGuard([&] { field->readOnly = readOnly; });
                field->setValue(it.value());
            }
            // The line must be posted before the next append, because the next serial is counted
            // from the rows Body1Clone shares.
            qryDetail.post();
        }
    } catch (...) {
        // On failure the half-written line is cancelled and the error passed on; lines already
        // posted stay, and m_copyLines is kept.
        FSumOn = sums;
        if (IsEditing(qryDetail))
            qryDetail.cancel();
        throw;
    }
    FSumOn = sums;
    m_copyLines.clear();
}

bool TfrmDouble::eventFilter(QObject *watched, QEvent *event)
{
    // Qt delivers FocusIn before it emits focusChanged, so detailFocusChanged finds the reason of
    // the current move here.
    if (watched == grdDetail && event->type() == QEvent::FocusIn)
        m_detailFocusReason = static_cast<QFocusEvent *>(event)->reason();
    // The keys an open cell editor leaves alone come on to the grid.
    if (watched == grdDetail && event->type() == QEvent::KeyPress && isEditing()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex at = grdDetail->currentIndex();
        const DatasetModel *model = grdDetail->datasetModel();
        // With no current cell the grid counts as being on its last row, so Down can start a line
        // there.
        const bool lastRow = !at.isValid() || at.row() + 1 >= model->rowCount();
        // Keys of the numeric pad carry KeypadModifier, which must not count as a modifier here.
        const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter adds a line just from the last cell: with 5 rows and 3 columns, that is row 4,
        // column 2.
        const bool enterAtEnd = enter && lastRow && at.isValid() && at.column() + 1 >= model->columnCount();
        if (plain
            && (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Down && lastRow) || enterAtEnd)) {
            if (grdDetail->editing() && enter) {
                // The editor's delegate has written the value and queued closing the editor: the line
                // follows.
                QMetaObject::invokeMethod(
                    this, [this] { AppendDetailLine(); }, Qt::QueuedConnection);
                return true;
            }
            // A value the editor cannot commit keeps the user on the line. The key is swallowed
            // either way, so the grid does not also move.
            if (grdDetail->commitEditor())
                AppendDetailLine();
            return true;
        }
    }
    return TfrmSingle::eventFilter(watched, event);
}

// Posts the current line and starts the next, with the cursor on its first column to type. False
// means no line was added: not editing, a blank new line already waiting, or a refusal by the
// header or the current line.
bool TfrmDouble::AppendDetailLine()
{
    if (!isEditing() || !qryDetail.active())
        return false;
    // A new line still blank is where the next one would go.
    if (qryDetail.state() == DataSetState::Insert && !qryDetail.modified())
        return false;
    try {
        if (!RunCheck(&qryMaster))
            return false;
        qryDetail.checkBrowseMode();
        qryDetail.append();
    } catch (const plat::Abort &) {
        return false;
    } catch (const std::exception &e) {
        ShowMessage(plat::errorText(e));
        return false;
    }
    // The new line's first column to be typed.
    DatasetModel *model = grdDetail->datasetModel();
    // Column 0 is the fallback when no entry column is both shown and writable.
    int column = 0;
    for (const QString &name : EntryColumns(&qryDetail)) {
        const int at = model->columnOf(name);
        if (at >= 0 && !model->fieldOf(at)->readOnly) {
            column = at;
            break;
        }
    }
    // The row is asked for after the append, so it is that of the new line.
    const int row = model->currentRow();
    if (row >= 0 && model->columnCount() > 0)
        grdDetail->setCurrentIndex(model->index(row, column));
    grdDetail->setFocus();
    return true;
}

// The grid is entered and left as a whole: its cell editor is part of it, so
// focus moving between the grid and its editor neither enters nor leaves it.
// Only moves within the form's window count: a box or another window taking the
// focus and giving it back neither leaves nor enters the lines.
void TfrmDouble::detailFocusChanged(QWidget *xOld, QWidget *xNow)
{
    (void)xOld; // where the focus was is the lines' own state (m_inDetail)
    if (!xNow || xNow->window() != window())
        return;
    const bool is = xNow == grdDetail || grdDetail->isAncestorOf(xNow);
    // The state is updated before the test below, so it stays true to the focus even for moves
    // that are otherwise ignored.
    const bool was = std::exchange(m_inDetail, is);
    // A check moving the focus to the field it names neither enters nor leaves the lines:
    // entering would check the header again, leaving would post the line and check it.
    if (was == is || Checking())
        return;
    // The user's own move into the lines (Tab, a click) checks the header; the form's
    // own (修改 placing the focus, the window activated again) checks nothing.
    const bool byUser = m_detailFocusReason == Qt::TabFocusReason
        || m_detailFocusReason == Qt::BacktabFocusReason || m_detailFocusReason == Qt::MouseFocusReason
        || m_detailFocusReason == Qt::ShortcutFocusReason;
    try {
        if (!is) {
            grdDetailExit();
        } else if (byUser) {
            // Cleared first, so that a field found here afterwards was named by this very check
            // and not by an earlier one.
            m_checkFocus = nullptr;
            if (!grdDetailEnter() && m_checkFocus) {
                // The header's check named a field: the rest of the click or key that entered
                // the lines (a cell's editor opening) must not take the focus back.
                QMetaObject::invokeMethod(
                    this,
                    [this, field = m_checkFocus] {
                        // By the time this runs the focus may have moved on or the editing ended;
                        // it goes back to the header field just when it is still in the lines.
                        QWidget *now = focusWidget();
                        if (field && isEditing() && now && (now == grdDetail || grdDetail->isAncestorOf(now)))
                            FocusForTyping(field);
                    },
                    Qt::QueuedConnection);
            }
        }
    } catch (const plat::Abort &) {
    } catch (const std::exception &e) {
        ShowMessage(plat::errorText(e));
    }
}

TDataSet *TfrmDouble::FindDataSet(const QString &xName)
{
    // Names are matched without regard to case, and the form's own lines come before anything the
    // base knows.
    if (xName.compare(u"qryDetail"_s, Qt::CaseInsensitive) == 0)
        return &qryDetail;
    if (xName.compare(u"qryBody"_s, Qt::CaseInsensitive) == 0)
        return &qryBody;
    return TfrmSingle::FindDataSet(xName);
}

#include "moc_frmDouble.cpp"
