// Forms give back what they take: opening and closing a registered form on the
// demo installation again and again leaves the heap as it was.
#include "forms/FormRegistry.h"
#include "forms/frmBase.h"
#include "support/DemoInstallation.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <malloc.h>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

class FormMemoryTest : public DemoProgramTest {
protected:
    // Opens, shows and closes the form; false when it does not open.
    bool openAndClose(const QString &className)
    {
        std::unique_ptr<TfrmBase> form(FormRegistry::construct(className, nullptr));
        if (!form)
            return false;
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        messages->clear();
        form->FormCreate();
        const bool opened = form->Tag != -1;
        if (opened) {
            form->show();
            QCoreApplication::processEvents();
            form->close();
        }
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return opened;
    }
    static qint64 heapInUse() { return qint64(mallinfo2().uordblks); }
};

TEST_F(FormMemoryTest, OpeningAndClosingAFormAgainLeavesTheHeapAsItWas)
{
    QStringList grown;
    for (const QString &className : FormRegistry::classNames()) {
        // The first rounds fill what is cached for a form's first open.
        if (!openAndClose(className) || !openAndClose(className))
            continue;
        const qint64 before = heapInUse();
        const int rounds = 4;
        for (int i = 0; i < rounds; ++i)
            openAndClose(className);
        const qint64 perRound = (heapInUse() - before) / rounds;
        if (perRound > 16 * 1024)
            grown << className + u": "_s + QString::number(perRound / 1024) + u" KB a round"_s;
    }
    EXPECT_EQ(grown, QStringList());
}

} // namespace
} // namespace qntest
