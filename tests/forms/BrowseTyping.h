// What typing while a maintenance form browses may do: nothing. Shared by the
// tests of single and double forms.
#pragma once
#include "forms/LayoutFaults.h"
#include "forms/frmSingle.h"

#include <QAction>
#include <QApplication>
#include <gtest/gtest.h>

#include <functional>

namespace qntest {

// The form browses the first of two records (key field xKey), whose field xField
// holds "MID" (the second's holds xSecond), shown in xNote. Keys typed into xNote change neither the record
// nor what is shown after moving away and back; 修改 and 確定 then store nothing
// of them; after 修改 the typing is stored. xStored reads the field of both
// records; xMessages what the form has shown.
inline void expectTypingOnlyWhileEditing(TfrmSingle &xForm, const QString &xKey, QLineEdit *xNote,
    const QString &xField, const QString &xSecond, const std::function<QStringList()> &xStored,
    const std::function<QStringList()> &xMessages)
{
    TDataSet &m = xForm.qryMaster;
    const QString first = m.fieldByName(xKey).asString();
    layout::reveal(xNote);
    layout::typeOver(xNote, u"BR2"_s);
    EXPECT_EQ(xNote->text(), u"MID"_s);
    EXPECT_EQ(m.state(), plat::db::DataSetState::Browse);
    EXPECT_FALSE(xForm.btnOk->isEnabled());
    xForm.btnNext->trigger();
    xForm.btnPrior->trigger();
    EXPECT_EQ(m.fieldByName(xKey).asString(), first);
    EXPECT_EQ(xNote->text(), u"MID"_s);
    EXPECT_EQ(m.fieldByName(xField).asString(), u"MID"_s);
    xForm.btnEdit->trigger();
    ASSERT_EQ(xForm.MyState, TfrmSingle::msEdit);
    xForm.btnOk->trigger();
    EXPECT_EQ(xForm.MyState, TfrmSingle::msBrowse) << xMessages().join(u'|').toStdString();
    EXPECT_EQ(xStored(), (QStringList { u"MID"_s, xSecond }));

    xForm.btnEdit->trigger();
    layout::typeOver(xNote, u"BR2"_s);
    xForm.btnOk->trigger();
    EXPECT_EQ(xForm.MyState, TfrmSingle::msBrowse) << xMessages().join(u'|').toStdString();
    EXPECT_EQ(xStored(), (QStringList { u"BR2"_s, xSecond }));
}

} // namespace qntest
