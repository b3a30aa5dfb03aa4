/*
 * Adds to the posting kit what entry forms need: more tables, an INI path, a cleared shared
 * CallWork and a posting host that lasts from SetUp to TearDown. The host is registered once the
 * data module exists and removed before that module goes.
 */
#include "posting/formkit/PostingFormKit.h"

#include "core/CallWork.h"
#include "data/dmBase.h"

using namespace Qt::StringLiterals;

namespace qntest {

QStringList PostingFormKit::systemTables() const
{
    return PostingKit::systemTables() + QStringList { u"ADMMB"_s, u"SYSKA"_s };
}

QStringList PostingFormKit::companyTables() const
{
    return PostingKit::companyTables() + QStringList { u"ADMMG"_s };
}

void PostingFormKit::SetUp()
{
    PostingKit::SetUp();
    glb.glb.IniFile = root.path() + u"/install/BIN/VAZEDADAZOV2.INI"_s;
    ClearCallWork(CallWork);
    CallWork->isCallOtherWork = false;
    host = std::make_unique<ScopedPostingHost>(dm.get());
    messages->clear();
}

void PostingFormKit::TearDown()
{
    host.reset();
    // Destroys forms that were closed with a deferred delete while the data module they use still
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (dm)
        dm->MyMainForm = nullptr;
    PostingKit::TearDown();
}

QStringList PostingFormKit::shownTexts()
{
    QStringList result;
    for (const plat::RecordedMessage &m : messages->recorded())
        result << m.request.text;
    messages->clear();
    return result;
}

} // namespace qntest
