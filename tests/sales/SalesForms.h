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

} // namespace qntest
