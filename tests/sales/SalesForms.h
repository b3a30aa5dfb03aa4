// The forms of the sales tests, created on the fixture's data module.
#pragma once
#include "SalesFixture.h"

#include "forms/frmBase.h"

namespace qntest {

template<class T> std::unique_ptr<T> openForm(TdmBase *xDm, const QStringList &xTexts)
{
    auto f = std::unique_ptr<T>(CreateForm<T>(nullptr, xDm));
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_NE(f->Tag, -1) << xTexts.join(u'|').toStdString();
    return f;
}

// A new line of a slip form: one piece of ITEM1 from W1 at 105, its tax worked out.
template<class Form> void typeLineOfItem1(Form &f)
{
    TDataSet &d = f.qryDetail;
    if (!f.grdDetailEnter() || d.state() != plat::db::DataSetState::Insert)
        d.append();
    for (const auto &[field, value] :
        { std::pair { u"TH004"_s, u"ITEM1"_s }, std::pair { u"TH007"_s, u"W1"_s },
            std::pair { u"TH008"_s, u"1"_s }, std::pair { u"TH009"_s, u"PCS"_s } })
        d.fieldByName(field).setAsString(value);
    d.fieldByName(u"TH013"_s).setAsFloat(105);
    f.Rules().DoMyTax();
}

} // namespace qntest
