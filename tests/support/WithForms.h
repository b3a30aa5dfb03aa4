// A fixture with forms: form<T>() creates a form of the class on the fixture's
// data module, kept until the test releases it. The fixtures of a subsystem
// stay free of widgets, so its job tests link qn_core only; its form tests
// derive from WithForms<Fixture>.
#pragma once
#include "forms/frmBase.h"

#include <gtest/gtest.h>
#include <memory>

namespace qntest {

template<class Fixture> class WithForms : public Fixture {
protected:
    template<class T> std::unique_ptr<T> form()
    {
        auto f = std::unique_ptr<T>(CreateForm<T>(nullptr, this->dm.get()));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_NE(f->Tag, -1) << this->texts().join(u'|').toStdString();
        return f;
    }
};

} // namespace qntest
