// Every form the program can open by name, created on the demo installation (a
// Chinese one) and shown offscreen page by page, shows no English word of the
// platform's, no grid titles a column with its raw name, and every grid the user
// types lines into shows its columns captioned, those the form requires or lists
// among them, the audit columns after them.
#include "forms/LayoutFaults.h"

#include "core/ClientDataSet.h"
#include "core/Global.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "forms/frmBase.h"
#include "forms/frmSingle.h"
#include "platform/AppServer.h"
#include "support/DemoInstallation.h"

#include "controls/ChoiceControls.h"
#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/EditControls.h"

#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Texts of the platform's own that a Chinese installation must not show.
bool englishWord(const QString &xText)
{
    static const QStringList words { u"OK"_s, u"Cancel"_s, u"Yes"_s, u"No"_s, u"Close"_s, u"Save"_s,
        u"Delete"_s, u"Print"_s, u"Preview"_s, u"Refresh"_s, u"Apply"_s, u"Error"_s, u"Warning"_s,
        u"Execute"_s, u"Run"_s, u"Query"_s };
    QString text = xText;
    text.remove(u'&');
    return words.contains(text.trimmed()) || text.contains(u"not built yet"_s);
}

// The column names that have a caption to show: the audit columns and the fields the
// form's own edits and choices caption ("dataset address|FIELD").
QHash<QString, QString> captionedColumns(QWidget *xWindow)
{
    QHash<QString, QString> columns;
    const auto add = [&columns](const void *xData, const QString &xField, const QString &xCaption) {
        if (xData && !xField.isEmpty() && !xCaption.isEmpty())
            columns.insert(QString::number(quintptr(xData)) + u'|' + xField.toUpper(), xCaption.trimmed());
    };
    for (const TztDBEdit *edit : xWindow->findChildren<TztDBEdit *>())
        add(edit->DataSource(), edit->DataField(), edit->GetCaption());
    for (const TztComboBox *combo : xWindow->findChildren<TztComboBox *>())
        add(combo->DataSource(), combo->DataField(), combo->GetCaption());
    return columns;
}

// The columns the grids a user fills must show, by form and grid.
const QHash<QString, QStringList> kEntryColumns {
    { u"TfrmCOPPI01|grdDetail"_s,
        { u"MD001"_s, u"MD002"_s, u"MD003"_s, u"MD004"_s, u"MD005"_s, u"MD006"_s, u"MD007"_s, u"MD008"_s,
            u"MD009"_s, u"MD010"_s } },
};

bool isAuditColumn(const QString &xName)
{
    static const QStringList audits { u"COMPANY"_s, u"CREATOR"_s, u"USR_GROUP"_s, u"CREATE_DATE"_s,
        u"CREATE_TIME"_s, u"CREATE_AP"_s, u"CREATE_PRID"_s, u"MODIFIER"_s, u"MODI_DATE"_s, u"MODI_TIME"_s,
        u"MODI_AP"_s, u"MODI_PRID"_s, u"FLAG"_s };
    return audits.contains(xName.toUpper());
}

// An entry grid (one the user types lines into) that shows no column, hides a column the
// form requires or lists, shows no column to type beyond its keys and the audit columns,
// titles a column with its raw name, or shows an audit column before one of its own; the
// lines opened as for a new document.
QStringList entryGridFaults(const QString &xClassName, TfrmBase *xForm)
{
    static const QRegularExpression columnName(u"^[A-Za-z][A-Za-z0-9_]*$"_s);
    if (auto *single = dynamic_cast<TfrmSingle *>(xForm))
        single->DoHandOpen();
    layout::settle();
    QStringList faults;
    for (TztDBGrid *grid : xForm->findChildren<TztDBGrid *>()) {
        if (!grid->dataSet() || !grid->isVisibleTo(xForm) || !xForm->IsEntryDataSet(grid->dataSet()))
            continue;
        const QString where = u"grid "_s + grid->objectName();
        const DatasetModel *model = grid->datasetModel();
        QStringList keys = xForm->EntryColumns(grid->dataSet());
        if (auto *client = dynamic_cast<const TztClientDataSet *>(grid->dataSet()))
            keys += client->AUniqueKeys().split(u',', Qt::SkipEmptyParts);
        int shown = 0, typed = 0;
        bool auditSeen = false;
        for (int visual = 0; visual < model->columnCount(); ++visual) {
            const int column = grid->horizontalHeader()->logicalIndex(visual);
            const TField *field = model->fieldOf(column);
            if (grid->isColumnHidden(column) || !field)
                continue;
            ++shown;
            const QString name = field->fieldName();
            const QString caption = model->headerData(column, Qt::Horizontal).toString().trimmed();
            if (caption.isEmpty()
                || (caption.compare(name, Qt::CaseInsensitive) == 0 && columnName.match(caption).hasMatch()))
                faults << where + u": column "_s + name + u" not captioned"_s;
            if (isAuditColumn(name))
                auditSeen = true;
            else if (auditSeen)
                faults << where + u": column "_s + name + u" after the audit columns"_s;
            if (!isAuditColumn(name) && !keys.contains(name, Qt::CaseInsensitive) && !field->readOnly)
                ++typed;
        }
        if (shown == 0)
            faults << where + u": no column"_s;
        else if (typed == 0)
            faults << where + u": no column to type"_s;
        const QStringList wanted = xForm->EntryColumns(grid->dataSet())
            + kEntryColumns.value(xClassName + u'|' + grid->objectName());
        for (const QString &name : wanted) {
            const int column = model->columnOf(name);
            if (grid->dataSet()->findField(name) && (column < 0 || grid->isColumnHidden(column)))
                faults << where + u": no column "_s + name;
        }
    }
    return faults;
}

// What the window shows now: captions, buttons, tool buttons, tabs, group titles
// and the column captions of its grids ("where: text").
QStringList languageFaults(QWidget *xWindow)
{
    static const QStringList audits { u"COMPANY"_s, u"CREATOR"_s, u"USR_GROUP"_s, u"CREATE_DATE"_s,
        u"MODIFIER"_s, u"MODI_DATE"_s, u"FLAG"_s };
    static const QRegularExpression columnName(u"^[A-Za-z][A-Za-z0-9_]*$"_s);
    const QHash<QString, QString> captioned = captionedColumns(xWindow);
    QStringList faults;
    const auto check = [&faults](const QString &xWhere, const QString &xText) {
        if (englishWord(xText))
            faults << xWhere + u": \""_s + xText + u'"';
    };
    for (QWidget *w : xWindow->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        const QString where = QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
        if (auto *label = qobject_cast<QLabel *>(w))
            check(where, label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            check(where, button->text());
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            check(where, group->title());
        if (auto *bar = qobject_cast<QToolBar *>(w))
            for (QAction *action : bar->actions())
                if (action->isVisible())
                    check(where, action->text());
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                check(where, tabs->tabText(i));
        auto *grid = qobject_cast<TztDBGrid *>(w);
        if (!grid || !grid->dataSet() || !grid->model())
            continue;
        const QAbstractItemModel *model = grid->model();
        for (int column = 0; column < model->columnCount(); ++column) {
            if (grid->isColumnHidden(column))
                continue;
            const QString caption = model->headerData(column, Qt::Horizontal).toString();
            check(where, caption);
            // A caption the form's own edit shows (a system text) stands as it is.
            const QString name = caption.toUpper();
            const QString own = captioned.value(QString::number(quintptr(grid->dataSet())) + u'|' + name);
            const TField *field = grid->datasetModel() ? grid->datasetModel()->fieldOf(column) : nullptr;
            const bool rawName = field && field->fieldName().compare(caption, Qt::CaseInsensitive) == 0
                && columnName.match(caption).hasMatch();
            if (own.isEmpty() ? audits.contains(name) || rawName : own.toUpper() != name)
                faults << where + u" column \""_s + caption + u'"';
        }
    }
    return faults;
}

class FormLanguageTest : public DemoProgramTest { };

TEST_F(FormLanguageTest, EveryShownTextIsChineseAndEveryGridShowsItsColumnsCaptioned)
{
    ASSERT_EQ(Glb->LanguageID, 1);
    QStringList faults;
    for (const QString &className : FormRegistry::classNames()) {
        std::unique_ptr<TfrmBase> form(FormRegistry::construct(className, nullptr));
        ASSERT_NE(form, nullptr) << className.toStdString();
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        messages->clear();
        form->FormCreate();
        form->show();
        layout::settle();
        QList<QWidget *> pages { nullptr };
        for (QTabWidget *tabs : form->findChildren<QTabWidget *>())
            for (int i = 0; i < tabs->count(); ++i)
                pages << tabs->widget(i);
        QStringList found;
        for (QWidget *page : pages) {
            if (page) {
                layout::reveal(page);
                layout::settle();
            }
            found << languageFaults(form.get());
        }
        for (const QString &text : texts())
            if (englishWord(text))
                found << u"message \""_s + text + u'"';
        found << entryGridFaults(className, form.get());
        found.removeDuplicates();
        for (const QString &fault : std::as_const(found))
            faults << className + u": "_s + fault;
        form->hide();
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(faults, QStringList()) << faults.join(u"\n"_s).toStdString();
}

} // namespace
} // namespace qntest
