/*
 * Copies a record of a maintenance form, either through a two-page dialog or directly from the
 * current row. In the dialog, Next has DoGetSource read the source row, keep its values in
 * m_copyMaster and start a new record; OK then writes the target keys into that record. Only after
 * the dialog is accepted does DoMyCopy fill in the kept values and the lines. The new record
 * therefore already exists in qryMaster while the target page is open, and giving up the dialog
 * has to drop it. DoRecordCopy takes the current row's values without asking for keys.
 */
#include "forms/frmSingleCopy.h"

#include "core/Messages.h"
#include "data/ScreenInterfaces.h"
#include "forms/frmSingle.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/TrimText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

// One limit for every use of keyList, so the dialog's edits, the source query and the keys left
// out of the copy work on the same list.
constexpr int kMaxKeys = 8;

// Accepts both separators and skips blanks: "A;B, ,C" gives A, B, C in that order. The order
// matters, as edits, labels and key values are matched to it by index.
QStringList keyList(const QString &keys)
{
    QStringList out;
    for (const QString &part : QString(keys).replace(u';', u',').split(u','))
        if (!plat::trim(part).isEmpty())
            out << plat::trim(part);
    return out.mid(0, kMaxKeys);
}

// The audit columns the new record stamps for itself.
void fillPage(QWidget *page, const QStringList &keys, TDataSet &dataSet, QList<QLabel *> &labels,
    QList<QLineEdit *> &edits, const char *prefix)
{
    auto *grid = new QGridLayout(page);
    for (int i = 0; i < keys.size(); ++i) {
        // A key the dataset does not have still gets its row, labelled with the key's name;
        // skipping it would shift labels and edits against m_keys.
        TField *field = dataSet.findField(keys[i]);
        auto *label = new QLabel(field ? field->label() : keys[i], page);
        auto *edit = new QLineEdit(page);
        edit->setObjectName(QString::fromLatin1(prefix) + QString::number(i + 1));
        label->setBuddy(edit);
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        labels << label;
        edits << edit;
    }
    // The empty row below the last key takes the spare height, which keeps the inputs together at
    // the top.
    grid->setRowStretch(int(keys.size()), 1);
}

} // namespace

// ----- the dialog

TfrmCopy::TfrmCopy(TfrmSingle *xOwner, const QString &xKeys)
    : QDialog(xOwner), m_owner(xOwner), m_keys(keyList(xKeys))
{
    setObjectName(u"frmCopy"_s);
    setWindowTitle(LangText(u"複製"_s, u"Copy"_s));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    tsSource = new QWidget(PageControl1);
    tsTarget = new QWidget(PageControl1);
    fillPage(tsSource, m_keys, m_owner->qryMaster, lblSource, edSource, "edSource");
    fillPage(tsTarget, m_keys, m_owner->qryMaster, lblTarget, edTarget, "edTarget");
    PageControl1->addTab(tsSource, LangText(u"來源"_s, u"Source"_s));
    PageControl1->addTab(tsTarget, LangText(u"目的"_s, u"Target"_s));
    // The target page and OK stay locked until btnNextClick has found a source and a new record is
    // there to receive the keys.
    PageControl1->setTabEnabled(1, false);
    layout->addWidget(PageControl1);
    auto *buttons = new QHBoxLayout;
    btnNext = new QPushButton(LangText(u"下一步(&N)"_s, u"&Next"_s), this);
    btnOk = new QPushButton(LangText(u"確定"_s, u"OK"_s), this);
    btnCancel = new QPushButton(LangText(u"取消"_s, u"Cancel"_s), this);
    btnOk->setEnabled(false);
    btnNext->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btnNext);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The source starts as the current record.
    TDataSet &master = m_owner->qryMaster;
    // A record still being inserted is not in the table yet and could not be found as a source, so
    // the edits then start blank.
    if (master.active() && !master.isEmpty() && master.state() != DataSetState::Insert)
        for (int i = 0; i < m_keys.size(); ++i)
            if (TField *field = master.findField(m_keys[i]))
                edSource[i]->setText(plat::trim(field->asString()));
}

bool TfrmCopy::checkFilled(const QList<QLineEdit *> &xEdits, const QList<QLabel *> &xLabels)
{
    for (int i = 0; i < xEdits.size(); ++i) {
        // isHidden() is true for an edit hidden itself, not for one whose page or dialog is merely
        // not showing, so the check also works when Execute runs without displaying the dialog.
        if (xEdits[i]->isHidden())
            continue;
        if (plat::trim(xEdits[i]->text()).isEmpty()) {
            m_owner->ShowMessage(xLabels[i]->text() + u": 不可空白 !!"_s);
            xEdits[i]->setFocus();
            return false;
        }
    }
    return true;
}

bool TfrmCopy::btnNextClick()
{
    if (!checkFilled(edSource, lblSource))
        return false;
    QVariantList values;
    for (QLineEdit *edit : std::as_const(edSource))
        values << plat::trim(edit->text());
    // On failure the dialog stays on the source page and other keys can be tried.
    if (!m_owner->DoGetSource(values))
        return false;
    fillTarget();
    PageControl1->setTabEnabled(1, true);
    PageControl1->setCurrentIndex(1);
    // Next works once per dialog: the new record has been started, and DoGetSource returns false
    // while the form is inserting.
    btnNext->setEnabled(false);
    btnOk->setEnabled(true);
    btnOk->setDefault(true);
    if (!edTarget.isEmpty())
        edTarget.first()->setFocus();
    return true;
}

// Runs after the insert began, so the edits show the keys the new record was given, such as a
// number drawn for it, not those of the source.
void TfrmCopy::fillTarget()
{
    TDataSet &master = m_owner->qryMaster;
    for (int i = 0; i < m_keys.size(); ++i)
        if (TField *field = master.findField(m_keys[i]))
            edTarget[i]->setText(plat::trim(field->asString()));
}

bool TfrmCopy::btnOkClick()
{
    if (!checkFilled(edTarget, lblTarget))
        return false;
    TDataSet &master = m_owner->qryMaster;
    try {
        // Only keys that differ after trimming are written, so an untouched default is not
        // assigned again. If a field refuses its value the dialog stays open; keys written before
        // it remain in the record and compare equal at the next OK.
        for (int i = 0; i < m_keys.size(); ++i)
            if (TField *field = master.findField(m_keys[i]))
                if (plat::trim(field->asString()) != plat::trim(edTarget[i]->text()))
                    field->setText(plat::trim(edTarget[i]->text()));
    } catch (const plat::Abort &) {
        return false;
    } catch (const std::exception &e) {
        m_owner->ShowMessage(plat::errorText(e));
        return false;
    }
    accept();
    return true;
}

bool TfrmCopy::Execute()
{
    // Without an interactive user each page becomes one input with its values joined by commas:
    // for two keys the answer "A01,7" sets the first edit to A01 and the second to 7. A missing
    // part becomes an empty text, which checkFilled then refuses.
    if (plat::messages().interactive())
        return exec() == QDialog::Accepted;
    auto ask = [this](const QString &page, const QList<QLabel *> &labels, QList<QLineEdit *> &edits) {
        QStringList names, values;
        for (int i = 0; i < edits.size(); ++i) {
            names << labels[i]->text();
            values << edits[i]->text();
        }
        QString answer = values.join(u',');
        if (!plat::messages().input(windowTitle(), page + u": "_s + names.join(u','), answer))
            return false;
        const QStringList parts = answer.split(u',');
        for (int i = 0; i < edits.size(); ++i)
            edits[i]->setText(parts.value(i));
        return true;
    };
    // The order is needed: the target question offers the edits' texts as its default answer, and
    // btnNextClick is what fills them.
    if (!ask(PageControl1->tabText(0), lblSource, edSource) || !btnNextClick())
        return false;
    return ask(PageControl1->tabText(1), lblTarget, edTarget) && btnOkClick();
}

// ----- copying in the maintenance form

QVariant TfrmSingle::MainDataToCopy(TField *xField)
{
    // An invalid QVariant means "do not copy", and DoGetSource then keeps nothing under that name.
    // Keys are left out because the new record has its own.
    if (!xField || TfrmSingle::IsAuditColumn(xField->fieldName()))
        return QVariant();
    for (const QString &key : keyList(MasterKeys))
        if (key.compare(xField->fieldName(), Qt::CaseInsensitive) == 0)
            return QVariant();
    return xField->value();
}

bool TfrmSingle::DoGetSource(const QVariantList &xKeyValues)
{
    const QStringList keys = keyList(MasterKeys);
    if (MasterTable.isEmpty() || keys.isEmpty())
        return false;
    // A separate dataset reads the source, so qryMaster keeps its rows and position when the
    // source is not found.
    TztClientDataSet source(connMaster);
    QStringList terms;
    // The key values travel as parameters: keys ID and NO give "ID=:ID AND NO=:NO", and parameter
    // i takes key value i.
    for (const QString &key : keys)
        terms << key + u"=:"_s + key;
    source.setSQLText(u"SELECT * FROM "_s + MasterTable + u" WHERE "_s + terms.join(u" AND "_s));
    for (int i = 0; i < keys.size(); ++i)
        source.Params()[i].setValue(xKeyValues.value(i).toString());
    try {
        source.open();
    } catch (const std::exception &e) {
        ShowMessage(plat::errorText(e));
        return false;
    }
    if (source.isEmpty()) {
        ZTMessage(u"I"_s, u"000013"_s);
        return false;
    }
    // Cleared only once a source row is there. Names are stored in upper case because DoMyCopy
    // looks them up that way.
    m_copyMaster.clear();
    for (TField *field : source.fields()) {
        const QVariant value = MainDataToCopy(field);
        if (value.isValid())
            m_copyMaster.insert(field->fieldName().toUpper(), value);
    }
    KeepSourceLines(xKeyValues);
    if (MyState == msInsert)
        return false;
    return DoMyInsert();
}

bool TfrmSingle::DoMyCopy()
{
    // A copy makes a new record: only where the insert is offered, whatever asks for it.
    if (MyState == msEdit || MasterKeys.isEmpty() || !btnInsert->isVisible() || !AddPower)
        return false;
    // Tells a record the dialog started from one the user was already entering; only the former is
    // dropped when the dialog is given up.
    const bool wasInserting = MyState == msInsert;
    TfrmCopy dialog(this, MasterKeys);
    if (!dialog.Execute()) {
        // A document the copy started is dropped again.
        if (!wasInserting && MyState == msInsert) {
            qryMaster.cancel();
            qryMaster.cancelUpdates();
            MyState = msBrowse;
            DoHandOpen();
            SetToolBar();
        }
        return false;
    }
    // Reached without a new record only if an override of DoGetSource did not start one; the
    // DoGetSource above has begun the insert by now.
    if (MyState != msInsert && !DoMyInsert())
        return false;
    FIsCopySelf = true;
    try {
        const QString today = NowDate();
        for (TField *field : qryMaster.fields()) {
            const QString name = field->fieldName();
            const bool isDate
                = (!AutoDateField.isEmpty() && name.compare(AutoDateField, Qt::CaseInsensitive) == 0)
                || (!ConfirmDateField.isEmpty() && name.compare(ConfirmDateField, Qt::CaseInsensitive) == 0);
            const bool readOnly = field->readOnly;
            // Read-only is lifted so that fields closed to typing also receive their value; the
            // guard puts it back even when the assignment raises.
            field->readOnly = false;
            const auto restoreReadOnly = qScopeGuard([&] { field->readOnly = readOnly; });
            // A new document is dated today, not with its source's date.
            if (isDate) {
                field->setAsString(today);
            } else {
                // Keys, audit columns and nulls of the source yield nothing here, so the new
                // record keeps its own value for them.
                const auto it = m_copyMaster.constFind(name.toUpper());
                if (it != m_copyMaster.constEnd() && !plat::db::isNull(it.value()))
                    field->setValue(it.value());
            }
        }
        // Runs after the header loop, so the lines are written against a filled header. An error
        // in either part does not drop the record: it stays in insert with what was copied so far.
        WriteCopiedLines();
    } catch (const plat::Abort &) {
    } catch (const std::exception &e) {
        ShowMessage(plat::errorText(e));
    }
    FIsCopySelf = false;
    if (MyState != msInsert)
        ZTMessage(u"I"_s, u"000015"_s);
    SetToolBar();
    return MyState == msInsert;
}

bool TfrmSingle::DoRecordCopy()
{
    if (isEditing() || !qryMaster.active() || qryMaster.isEmpty())
        return false;
    // The values are taken before DoMyInsert, which moves qryMaster to the new row. Unlike
    // MainDataToCopy this includes the key fields, and nulls are copied over defaults; calculated
    // and other non-data fields are left out.
    QList<QPair<QString, QVariant>> values;
    for (TField *field : qryMaster.fields())
        if (field->fieldKind() == plat::db::FieldKind::Data && !TfrmSingle::IsAuditColumn(field->fieldName()))
            values.append({ field->fieldName(), field->value() });
    if (!DoMyInsert())
        return false;
    for (const auto &[name, value] : std::as_const(values)) {
        TField &field = qryMaster.fieldByName(name);
        const bool readOnly = field.readOnly;
        field.readOnly = false;
        // Each field has its own try, so one refusal does not stop the fields after it.
        try {
            field.setValue(value);
        } catch (const std::exception &) {
            // A field that refuses the copied value keeps the new record's default.
        }
        field.readOnly = readOnly;
    }
    return true;
}

#include "moc_frmSingleCopy.cpp"
