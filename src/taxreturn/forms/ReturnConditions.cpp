/*
 * Creates the condition controls that open a return form and hands their pointers back in a plain
 * struct, which the form copies into its own members. ModeChanged later works on those pointers to
 * match the unit list and the company caption to the declaration mode.
 */
#include "taxreturn/forms/ReturnConditions.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"

#include <QFormLayout>
#include <QListWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ReturnConditions ReturnConditions::Add(QWidget *xPage, QVBoxLayout *xLayout)
{
    ReturnConditions c;
    auto *fields = new QFormLayout;
    const auto edit = [&](TztDBEdit *control, const QString &name) {
        return ZtAddFieldRow(fields, control, nullptr, QString(), QString(), name);
    };
    c.cbo01 = ZtAddFieldRow(fields, new TztComboBox(xPage), nullptr, QString(), QString(), u"cbo01"_s);
    c.cbo01->SetItems({ u"1.一般稅額計算之專營應稅營業人使用(401)"_s,
        u"2.一般稅額計算兼營免稅、特種稅額計算營業人使用(403)"_s });
    c.cbo01->setEnabled(false);
    c.me02 = edit(new TztDBEdit(xPage), u"me02"_s);
    c.cbo03 = ZtAddFieldRow(fields, new TztComboBox(xPage), nullptr, QString(), QString(), u"cbo03"_s);
    c.cbo03->SetItems({ u"1.獨立申報"_s, u"2.總公司彙總申報"_s, u"3.各單位分別申報"_s });
    c.ed04 = static_cast<TZTBtnEdit *>(edit(new TZTBtnEdit(xPage), u"ed04"_s));
    c.ed04->AMainTable = u"TAXMA"_s;
    c.ed04->AItem = u"W01"_s;
    c.ed04->setToolTip(u"[F2]申報公司資料查詢"_s);
    // The fields take position 0 and the unit list position 1, so a form adds its own rows from
    // position 2.
    xLayout->insertLayout(0, fields);
    c.sp06 = new TZTMultiSelect(xPage);
    c.sp06->setObjectName(u"sp06"_s);
    c.sp06->AMainTable = u"TAXMA"_s;
    c.sp06->AItem = u"W01"_s;
    c.sp06->setEnabled(false);
    xLayout->insertWidget(1, c.sp06);
    return c;
}

void ReturnConditions::ModeChanged() const
{
    // ItemIndex counts from 0, so 1 is the entry numbered 2.
    const bool consolidated = cbo03->ItemIndex() == 1;
    sp06->setEnabled(consolidated);
    // Units picked earlier are dropped, so a disabled list keeps no selection.
    if (!consolidated)
        sp06->FList->clear();
    ed04->SetCaption(consolidated ? u"選擇總申報公司"_s : u"選擇申報公司"_s);
}
