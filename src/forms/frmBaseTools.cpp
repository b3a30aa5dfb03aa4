// TfrmBase: conditions of the value-list and range controls, writing client
// datasets back, read-only panels, field captions and colours, the help button.
#include "forms/frmBase.h"

#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/ClientDataSet.h"
#include "core/Messages.h"
#include "core/SqlBuilders.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Trims the names and drops blank ones, so " A,,B " split at commas gives A and B, and a trailing
// separator adds no empty name. An empty separator stands for a comma.
QStringList namesOf(const QString &xList, const QString &xSeparator)
{
    QStringList names;
    for (const QString &name : xList.split(xSeparator.isEmpty() ? u","_s : xSeparator))
        if (!plat::trim(name).isEmpty())
            names.append(plat::trim(name));
    return names;
}

// The SQL form of a range end: bare for numbers, else in single quotes.
QString rangeValue(TValueType xType, const QString &xStored)
{
    // A number goes into the SQL text without quotes, so it has to be checked beforehand. SPSQLStr
    // hands in what ZtStoredOrRefuse returned, not the text as typed.
    return ZtIsNumeric(xType) ? xStored : QuotedStr(xStored);
}

// The data dictionary's captions (ADMMD) of the columns of a table, read once per
// table into the form's own store.
class DictionaryCaptions {
public:
    // Holds references, so the form's hash and flag must outlive the object. The object itself
    // lives for one call of SetDisplayLabel or CaptionFields, and what it read stays in the form
    // for the next call.
    DictionaryCaptions(
        TdmBase &xDm, QHash<QString, QHash<QString, QString>> &xTables, std::optional<bool> &xPresent)
        : m_dm(xDm), m_tables(xTables), m_present(xPresent)
    {
    }
    QString caption(const QString &xTable, const QString &xColumn)
    {
        // Tables and columns are looked up in upper case, so a different spelling of the same
        // table finds the same entry. The query still gets the name as the caller wrote it.
        const QString key = xTable.toUpper();
        auto found = m_tables.constFind(key);
        if (found == m_tables.cend()) {
            QHash<QString, QString> captions;
            try {
                const plat::db::Rows rows
                    = m_dm.SysConnection.select(u"SELECT MD003,MD004 FROM ADMMD WHERE MD001=?"_s,
                        { { plat::db::FieldType::String, 0, xTable } });
                // The column name is trimmed and put in upper case to match the lookup at the end.
                // If two rows name the same column, the later row's caption replaces the earlier
                // one.
                for (const QVariantList &row : rows.rows)
                    captions.insert(
                        plat::trim(row.value(0).toString()).toUpper(), plat::trim(row.value(1).toString()));
            } catch (const std::exception &) {
                // No dictionary: the fields keep what they have.
            }
            // The entry is stored even when the query failed or found no row. The empty hash then
            // answers for the table, and the database is not asked again for every field of it.
            found = m_tables.insert(key, captions);
        }
        // A column without an entry gives an empty string, which both callers take as having no
        // caption.
        return found->value(xColumn.toUpper());
    }
    // Whether the installation has a dictionary at all.
    bool present()
    {
        // The optional tells "not asked yet" from "asked, and there is none", so a form asks once
        // and keeps the answer, false included.
        if (!m_present) {
            try {
                m_present = m_dm.SysConnection.select(u"SELECT COUNT(*) FROM ADMMD"_s)
                                .rows.value(0)
                                .value(0)
                                .toInt()
                    > 0;
            } catch (const std::exception &) {
                m_present = false; // no dictionary table: nothing to caption from
            }
        }
        return *m_present;
    }

private:
    TdmBase &m_dm;
    QHash<QString, QHash<QString, QString>> &m_tables; // table -> column -> caption
    std::optional<bool> &m_present;
};

} // namespace

// Adds the condition of a value list or a range control to xWhere; a control of another kind
// leaves xWhere as it is. The list case goes to the global function of the same name, and the
// leading :: is needed because this member would otherwise hide it.
void TfrmBase::SPSQLStr(QString &xWhere, const QString &xField, QWidget *xControl)
{
    QString condition;
    if (auto *list = dynamic_cast<TZTMultiSelect *>(xControl)) {
        const QStringList values = list->Values();
        if (values.isEmpty() && list->ARequired())
            ZtRefuse(list->FList, ZtRequiredText(list->GetCaption()));
        ::SPSQLStr(xWhere, xField, values);
        return;
    } else if (auto *range = dynamic_cast<TZTRange *>(xControl)) {
        const QString from = plat::trim(range->edA->text()), to = plat::trim(range->edB->text());
        // Two blank ends mean no restriction, so xWhere gets nothing, unless the range is required
        // and is refused.
        if (from.isEmpty() && to.isEmpty()) {
            if (range->ARequired())
                ZtRefuse(range->edA, ZtRequiredText(range->GetCaption()));
            return;
        }
        // The ends are converted one by one, so that a refusal is given the edit box it belongs
        // to. A blank end is not converted at all.
        const TValueType type = range->AValueType;
        const QString a = from.isEmpty()
            ? QString()
            : rangeValue(type, ZtStoredOrRefuse(type, from, range->GetCaption(), range->edA));
        const QString b = to.isEmpty()
            ? QString()
            : rangeValue(type, ZtStoredOrRefuse(type, to, range->GetCaption(), range->edB));
        // One blank end leaves the range open on that side. For a numeric field F with stored ends
        // 100 and 200 the result is F BETWEEN 100 AND 200, both included; with the second end
        // blank it is F >= 100.
        if (to.isEmpty())
            condition = xField + u" >= "_s + a;
        else if (from.isEmpty())
            condition = xField + u" <= "_s + b;
        else
            condition = xField + u" BETWEEN "_s + a + u" AND "_s + b;
    } else {
        return;
    }
    // The first condition brings the word WHERE and later ones are joined with AND, so a filled
    // xWhere must already be a WHERE clause. AND binds tighter than OR in SQL, so earlier text
    // holding an OR needs its own brackets.
    if (plat::trim(xWhere).isEmpty())
        xWhere = u"WHERE "_s + condition;
    else
        xWhere += u" AND "_s + condition;
}

// Writes the pending changes of a client dataset and returns true also when there is nothing to
// write: no dataset, a closed one, or no change. On false the changes were not committed.
bool TfrmBase::UpdateClient(TztClientDataSet *xDataSet)
{
    if (!xDataSet || !xDataSet->active())
        return true;
    try {
        // Comes before changeCount, so that a row still being edited is settled before the changes
        // are counted. The other way round, an edit as the sole change could be missed by the
        // early return.
        xDataSet->checkBrowseMode();
        if (xDataSet->changeCount() == 0)
            return true;
        // The transaction has to be on the connection the updates go through, hence the dataset's
        // own provider connection first and the company connection of dm when it has none.
        plat::db::Connection *connection
            = xDataSet->providerConnection() ? xDataSet->providerConnection() : &dm->ADOConnection1;
        // All or nothing: a failed change leaves every change pending, none written.
        plat::db::Transaction transaction(*connection);
        xDataSet->applyUpdates();
        transaction.commit();
        return true;
    } catch (const plat::Abort &) {
        // An abort ends the write without a result line; other errors go through ApplyError, which
        // adds their text. The caller sees false in both cases.
        return false;
    } catch (const std::exception &e) {
        ApplyError(xDataSet, e);
        return false;
    }
}

void TfrmBase::ApplyError(TDataSet *xDataSet, const std::exception &xError)
{
    (void)xDataSet;
    addResultError(plat::errorText(xError));
}

// The names are those of containers, not of the controls: a control is locked when its direct
// parent is named. A control one level deeper, inside an unnamed panel, stays as it is.
void TfrmBase::SetComponentReadOnly(const QString &xNames)
{
    const QStringList names = namesOf(xNames, u","_s);
    for (QWidget *widget : findChildren<QWidget *>()) {
        QWidget *parent = widget->parentWidget();
        if (!parent || !names.contains(parent->objectName(), Qt::CaseInsensitive))
            continue;
        // The order of the tests matters. The program's own edits, combo boxes and check boxes are
        // tried before the plain Qt class that would also match them, so they get their own
        // read-only state; a plain combo box or check box can just be disabled.
        if (auto *edit = dynamic_cast<TztEditBase *>(widget))
            edit->SetDisplayOnly(true);
        else if (auto *lineEdit = qobject_cast<QLineEdit *>(widget))
            lineEdit->setReadOnly(true);
        else if (auto *combo = dynamic_cast<TztComboBox *>(widget))
            combo->SetDisplayOnly(true);
        else if (auto *check = dynamic_cast<TztCheckBox *>(widget))
            check->SetReadOnly(true);
        else if (qobject_cast<QComboBox *>(widget) || qobject_cast<QCheckBox *>(widget))
            widget->setEnabled(false);
    }
}

// Labels the fields of a dataset and, unlike CaptionFields, replaces labels that are already set.
// A field the dictionary does not know keeps its label. dm must be set, because the dictionary is
// read through it.
void TfrmBase::SetDisplayLabel(TDataSet *ADesignedSet, bool xShowManagerField)
{
    if (!ADesignedSet)
        return;
    struct Audit {
        QString name, caption;
    };
    static const Audit audits[] = { { u"COMPANY"_s, u"公司代號"_s }, { u"CREATOR"_s, u"建檔者"_s },
        { u"USR_GROUP"_s, u"建立群組"_s }, { u"CREATE_DATE"_s, u"建立日期"_s },
        { u"MODIFIER"_s, u"修改者"_s }, { u"MODI_DATE"_s, u"修改日期"_s }, { u"FLAG"_s, u"旗標"_s } };
    const auto *client = dynamic_cast<const TztClientDataSet *>(ADesignedSet);
    const QString ownTable = client ? plat::trim(client->AUniqueTable()) : QString();
    DictionaryCaptions dictionary(*dm, m_dictionaryCaptions, m_dictionaryPresent);
    for (TField *field : ADesignedSet->fields()) {
        const Audit *audit = nullptr;
        for (const Audit &candidate : audits)
            if (field->fieldName().compare(candidate.name, Qt::CaseInsensitive) == 0)
                audit = &candidate;
        // The audit columns take their text from the list above and skip the dictionary. Their
        // visibility is set both ways, so a call with false hides them again after a call with
        // true.
        if (audit) {
            field->displayLabel = LangText(audit->caption, audit->name);
            field->setVisible(xShowManagerField);
            continue;
        }
        // The origin is split at its last dot: "D.T.C" gives table "D.T" and column "C". Without a
        // dot, the dataset's own table and the field's name are used, and a dataset that is no
        // client dataset then has no table, so the field is skipped.
        const qsizetype dot = field->origin.lastIndexOf(u'.');
        const QString table = dot > 0 ? field->origin.left(dot) : ownTable;
        const QString column = dot > 0 ? field->origin.mid(dot + 1) : field->fieldName();
        if (table.isEmpty() || column.isEmpty())
            continue;
        const QString caption = dictionary.caption(table, column);
        if (!caption.isEmpty())
            field->displayLabel = caption;
    }
}

// Gives captions to fields that have none, taking the control's caption first, then the audit
// text, then the dictionary. It returns true when columns were hidden or moved and the grids were
// told; after false, captions may still have been set.
bool TfrmBase::CaptionFields(TDataSet &xDataSet)
{
    static const QRegularExpression rawName(u"^[A-Za-z][A-Za-z0-9_]*$"_s);
    const bool entry = IsEntryDataSet(&xDataSet);
    const QStringList required = entry ? EntryColumns(&xDataSet) : QStringList();
    QList<TField *> left; // the columns it leaves out
    struct Audit {
        QString name, caption;
    };
    static const Audit audits[] = { { u"COMPANY"_s, u"公司代號"_s }, { u"CREATOR"_s, u"建檔者"_s },
        { u"USR_GROUP"_s, u"建立群組"_s }, { u"CREATE_DATE"_s, u"建立日期"_s },
        { u"CREATE_TIME"_s, u"建立時間"_s }, { u"CREATE_AP"_s, u"建立電腦"_s },
        { u"CREATE_PRID"_s, u"建立程式"_s }, { u"MODIFIER"_s, u"修改者"_s },
        { u"MODI_DATE"_s, u"修改日期"_s }, { u"MODI_TIME"_s, u"修改時間"_s }, { u"MODI_AP"_s, u"修改電腦"_s },
        { u"MODI_PRID"_s, u"修改程式"_s }, { u"FLAG"_s, u"旗標"_s } };
    const auto isAudit = [](const QString &xUpperName) {
        return std::any_of(std::begin(audits), std::end(audits),
            [&](const Audit &xAudit) { return xAudit.name == xUpperName; });
    };
    QHash<QString, QString> controls; // field -> the caption of its control
    // Collects captions from controls bound to this dataset, keyed by the field name in upper
    // case. Combo boxes are read after the edits, so a combo box wins when both show the same
    // field.
    const auto take = [&](const TDataSet *xSource, const QString &xField, const QString &xCaption) {
        if (xSource == &xDataSet && !xField.isEmpty() && !xCaption.isEmpty())
            controls.insert(xField.toUpper(), plat::trim(xCaption));
    };
    for (const TztDBEdit *edit : findChildren<TztDBEdit *>())
        take(edit->DataSource(), edit->DataField(), edit->GetCaption());
    for (const TztComboBox *combo : findChildren<TztComboBox *>())
        take(combo->DataSource(), combo->DataField(), combo->GetCaption());
    const auto *client = dynamic_cast<const TztClientDataSet *>(&xDataSet);
    const QString ownTable = client ? plat::trim(client->AUniqueTable()) : QString();
    // Without dm there is no dictionary. Controls and audit texts still give captions then, but no
    // column is hidden, because the test for hiding asks for a dictionary.
    std::optional<DictionaryCaptions> dictionary;
    if (dm)
        dictionary.emplace(*dm, m_dictionaryCaptions, m_dictionaryPresent);
    for (TField *field : xDataSet.fields()) {
        // A caption that only repeats the column's name is none.
        if (!field->displayLabel.isEmpty()
            && field->displayLabel.compare(field->fieldName(), Qt::CaseInsensitive) != 0)
            continue;
        const QString name = field->fieldName().toUpper();
        QString caption = controls.value(name);
        for (const Audit &audit : audits)
            if (caption.isEmpty() && audit.name == name)
                caption = LangText(audit.caption, audit.name);
        if (caption.isEmpty() && dictionary) {
            const qsizetype dot = field->origin.lastIndexOf(u'.');
            const QString table = dot > 0 ? field->origin.left(dot) : ownTable;
            if (!table.isEmpty())
                caption
                    = dictionary->caption(table, dot > 0 ? field->origin.mid(dot + 1) : field->fieldName());
        }
        if (!caption.isEmpty())
            field->displayLabel = caption;
        else if (field->visible && dictionary && rawName.match(field->fieldName()).hasMatch()
            && dictionary->present() && !required.contains(name, Qt::CaseInsensitive)) {
            // Nothing names the column for a user: the grids leave it out rather
            // than title it with its raw name. (An installation without a dictionary
            // has nothing better to show.) The grids are told once, below.
            field->visible = false;
            left.append(field);
        }
    }
    if (entry && !left.isEmpty()) {
        bool shown = false;
        for (const TField *field : xDataSet.fields())
            shown = shown || field->visible;
        // Lines cannot be typed into a grid without columns: its own names, rather than none.
        if (!shown) {
            // Emptying the list as well matters: the test further down would otherwise report
            // hidden columns and rebuild the grids for nothing.
            for (TField *field : std::as_const(left))
                field->visible = true;
            left.clear();
        }
    }
    // The lines' own columns first, the audit columns after them.
    bool moved = false;
    if (entry) {
        const QList<TField *> fields = xDataSet.fields();
        qsizetype firstAudit = -1;
        QList<bool> audit(fields.size());
        // Columns need moving when an ordinary one follows an audit one: A, CREATOR, B does, A, B,
        // CREATOR does not.
        for (qsizetype i = 0; i < fields.size(); ++i) {
            audit[i] = isAudit(fields[i]->fieldName().toUpper());
            if (audit[i] && firstAudit < 0)
                firstAudit = i;
            else if (!audit[i] && firstAudit >= 0)
                moved = true;
        }
        if (moved)
            for (qsizetype i = 0; i < fields.size(); ++i)
                if (audit[i])
                    fields[i]->setIndex(int(fields.size()) - 1);
    }
    if (!moved && left.isEmpty())
        return false;
    // The grids take the new columns at once, each rebuilt once (the resets that causes need
    // no captions again); a grid elsewhere is told too.
    const auto restore = qScopeGuard([this, outer = m_captioning] { m_captioning = outer; });
    m_captioning = &xDataSet;
    for (TztDBGrid *grid : findChildren<TztDBGrid *>())
        if (grid->dataSet() == &xDataSet)
            grid->datasetModel()->refresh();
    xDataSet.notifyLayoutChanged();
    return true;
}

// Answers no for every dataset here. CaptionFields then leaves the column order alone and does not
// bring back hidden columns, even when none is left visible.
bool TfrmBase::IsEntryDataSet(const TDataSet *xDataSet) const
{
    (void)xDataSet;
    return false;
}

// Names the columns that must stay visible even when nothing gives them a caption. CaptionFields
// asks for them just for a dataset that IsEntryDataSet accepts.
QStringList TfrmBase::EntryColumns(const TDataSet *xDataSet) const
{
    (void)xDataSet;
    return {};
}

void TfrmBase::SetFieldLabel(TDataSet *xDataSet, const QString &SQLDisplay)
{
    if (xDataSet)
        dm->SetFieldLabel(xDataSet, SQLDisplay);
}

// Tells which dataset and field a control is bound to. Other widgets give an empty result, which
// lets ChangeFieldColor pass over them while it walks all children.
TfrmBase::BoundField TfrmBase::BoundFieldOf(QWidget *xWidget)
{
    if (auto *edit = dynamic_cast<TztDBEdit *>(xWidget))
        return { edit->DataSource(), edit->DataField() };
    if (auto *combo = dynamic_cast<TztComboBox *>(xWidget))
        return { combo->DataSource(), combo->DataField() };
    if (auto *check = dynamic_cast<TztCheckBox *>(xWidget))
        return { check->DataSource(), check->DataField() };
    return {};
}

void TfrmBase::ChangeFieldColor(const QString &xField, const QString &xDot, const QColor &xColor)
{
    const QStringList names = namesOf(xField, xDot);
    for (QWidget *widget : findChildren<QWidget *>()) {
        const QString field = BoundFieldOf(widget).field;
        if (field.isEmpty() || !names.contains(field, Qt::CaseInsensitive))
            continue;
        // Starts from the widget's current palette, so its other colours stay. Some styles paint a
        // combo box with the Button role, where Base alone would not show.
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Base, xColor);
        if (qobject_cast<QComboBox *>(widget))
            palette.setColor(QPalette::Button, xColor);
        widget->setPalette(palette);
    }
}

void TfrmBase::btnSysHelpClick()
{
    MyShowChild(u"系統說明(SYSPQ81)"_s, false);
}
