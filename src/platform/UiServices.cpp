/*
 * Keeps one process-wide screen service, which callers reach by reference and the installer swaps.
 */
#include "platform/UiServices.h"

namespace plat {
namespace {
std::shared_ptr<UiServices> &currentUi()
{
    static std::shared_ptr<UiServices> services = std::make_shared<UiServices>();
    return services;
}
} // namespace

UiServices &ui()
{
    return *currentUi();
}

std::shared_ptr<UiServices> installUiServices(std::shared_ptr<UiServices> services)
{
    std::shared_ptr<UiServices> previous = currentUi();
    // Null puts a screenless default in place, so ui() has an object to return.
    currentUi() = services ? std::move(services) : std::make_shared<UiServices>();
    return previous;
}

} // namespace plat
