// The posting form kit (library qn_posting_form_kit, linked by the engines' form
// tests only; see docs/posting-test-kit.md): the posting kit's company with what
// an entry form needs (program and rights tables, the INI file), the posting
// factory as the registered posting host, and entry forms opened offscreen on it.
#pragma once
#include "posting/kit/PostingKit.h"

#include "forms/frmBase.h"

#include <QCoreApplication>
#include <QEvent>
#include <memory>

namespace qntest {

class PostingFormKit : public PostingKit {
protected:
    QStringList systemTables() const override;
    QStringList companyTables() const override;
    void SetUp() override;
    void TearDown() override;

    // The form T created as the dispatch creates it (Init run), kept after close.
    template<class T> std::unique_ptr<T> openForm()
    {
        auto form = std::unique_ptr<T>(CreateForm<T>(nullptr, dm.get()));
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        return form;
    }
    // The messages shown since the last call.
    QStringList shownTexts();

    std::unique_ptr<ScopedPostingHost> host;
};

} // namespace qntest
