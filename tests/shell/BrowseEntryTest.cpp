// Every maintenance form the program can open by name, browsing the first
// record of the demo installation: a key typed into each of its visible data
// controls changes neither the record nor what the control shows.
#include "forms/LayoutFaults.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "forms/FormRegistry.h"
#include "forms/frmSingle.h"
#include "support/DemoInstallation.h"

#include <QApplication>
#include <QHash>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

class BrowseEntryTest : public DemoProgramTest { };

// The current record of a dataset: its state, pending changes and every value.
QString browseRecordText(plat::db::Dataset &xData)
{
    if (!xData.active())
        return u"inactive"_s;
    QStringList values { QString::number(int(xData.state())), QString::number(xData.changeCount()),
        QString::number(xData.recNo()) };
    for (const plat::db::Field *field : xData.fields())
        values << field->fieldName() + u'=' + field->asString();
    return values.join(u'|');
}

// The bound data controls of a form with what they show.
struct BoundControl {
    QWidget *control;
    plat::db::Dataset *data;
    QString field;
};

QList<BoundControl> browseBoundControls(QWidget *xForm)
{
    QList<BoundControl> list;
    for (TztDBEdit *edit : xForm->findChildren<TztDBEdit *>())
        if (edit->DataSource() && !edit->DataField().isEmpty())
            list << BoundControl { edit, edit->DataSource(), edit->DataField() };
    for (TztComboBox *box : xForm->findChildren<TztComboBox *>())
        if (box->DataSource() && !box->DataField().isEmpty())
            list << BoundControl { box, box->DataSource(), box->DataField() };
    for (TztCheckBox *check : xForm->findChildren<TztCheckBox *>())
        if (check->DataSource() && !check->DataField().isEmpty())
            list << BoundControl { check, check->DataSource(), check->DataField() };
    return list;
}

QString browseShownValue(QWidget *xControl)
{
    if (auto *edit = qobject_cast<QLineEdit *>(xControl))
        return edit->text();
    if (auto *box = qobject_cast<QComboBox *>(xControl))
        return box->currentText();
    if (auto *check = qobject_cast<QCheckBox *>(xControl))
        return check->isChecked() ? u"checked"_s : u"unchecked"_s;
    return QString();
}

// A key as the user gives it, then Tab: a letter into an edit clicked, Down on a
// list, Space on a check box.
void typeWhileBrowsing(QWidget *xControl)
{
    if (qobject_cast<QLineEdit *>(xControl)) {
        QTest::mouseClick(xControl, Qt::LeftButton, {}, QPoint(4, xControl->height() / 2));
        QTest::keyClicks(xControl, u"q"_s);
        QTest::keyClick(xControl, Qt::Key_Tab);
        return;
    }
    xControl->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(xControl, qobject_cast<QComboBox *>(xControl) ? Qt::Key_Down : Qt::Key_Space);
    QTest::keyClick(xControl, Qt::Key_Tab);
}

TEST_F(BrowseEntryTest, AKeyTypedWhileAMaintenanceFormBrowsesChangesNothing)
{
    int forms = 0, typed = 0;
    for (const QString &className : FormRegistry::classNames()) {
        std::unique_ptr<TfrmBase> base(FormRegistry::construct(className, nullptr));
        auto *f = qobject_cast<TfrmSingle *>(base.get());
        if (!f)
            continue;
        SCOPED_TRACE(className.toStdString());
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->FormCreate();
        if (f->Tag == -1)
            continue; // the layout sweep names a form that does not open
        if (!f->qryMaster.active() || f->qryMaster.isEmpty())
            f->DoDirectQuery(f->QueryBaseWhere());
        if (f->qryMaster.active())
            f->qryMaster.first();
        f->show();
        QApplication::setActiveWindow(f);
        layout::settle();
        ASSERT_EQ(f->MyState, TfrmSingle::msBrowse);
        ++forms;
        const QList<BoundControl> controls = browseBoundControls(f);
        QSet<plat::db::Dataset *> datasets;
        for (const BoundControl &c : controls)
            datasets.insert(c.data);
        QHash<plat::db::Dataset *, QString> before;
        for (plat::db::Dataset *data : datasets)
            before.insert(data, browseRecordText(*data));
        messages->clear();
        for (const BoundControl &c : controls) {
            layout::reveal(c.control);
            layout::settle();
            if (!c.control->isVisible() || !c.control->isEnabled())
                continue;
            const QString shown = browseShownValue(c.control);
            typeWhileBrowsing(c.control);
            layout::settle();
            ++typed;
            EXPECT_EQ(browseShownValue(c.control), shown) << c.field.toStdString();
            EXPECT_EQ(browseRecordText(*c.data), before.value(c.data)) << c.field.toStdString();
            // Move on with the record as stored, whatever the key did.
            if (c.data->editing())
                c.data->cancel();
            if (c.data->changeCount() > 0)
                c.data->cancelUpdates();
        }
        EXPECT_EQ(texts(), QStringList());
        EXPECT_EQ(f->MyState, TfrmSingle::msBrowse);
        f->hide();
        base.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GT(forms, 30);
    EXPECT_GT(typed, 500);
}

} // namespace
} // namespace qntest
