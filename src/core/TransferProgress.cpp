/*
 * Reports copying and packing to one process-wide observer through objects whose constructor
 * announces the start and whose destructor announces the end.
 */
#include "core/TransferProgress.h"

#include "platform/MessageService.h"

namespace {

std::shared_ptr<TransferObserver> &current()
{
    static std::shared_ptr<TransferObserver> observer;
    return observer;
}

} // namespace

std::shared_ptr<TransferObserver> installTransferObserver(std::shared_ptr<TransferObserver> observer)
{
    // The old observer is handed back so the caller can reinstall it later.
    std::shared_ptr<TransferObserver> previous = std::move(current());
    current() = std::move(observer);
    return previous;
}

std::shared_ptr<TransferObserver> transferObserver()
{
    // Without an interactive message service there is no observer, so progress objects stay
    // silent.
    if (!plat::messages().interactive())
        return nullptr;
    return current();
}

// The observer is fetched once, so start, progress and finish reach the same one even if another
// is installed meanwhile.
CopyProgress::CopyProgress(const QString &localName) : m_observer(transferObserver())
{
    if (m_observer)
        m_observer->copyStarted(localName);
}

CopyProgress::~CopyProgress()
{
    if (m_observer)
        m_observer->copyFinished();
}

void CopyProgress::setPosition(int position)
{
    if (m_observer)
        m_observer->copyProgress(position);
}

PackProgress::PackProgress(const QString &archive) : m_observer(transferObserver())
{
    if (m_observer)
        m_observer->packStarted(archive);
}

PackProgress::~PackProgress()
{
    if (m_observer)
        m_observer->packFinished();
}
