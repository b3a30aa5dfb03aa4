#include "platform/UiServices.h"

namespace plat {
namespace {
std::shared_ptr<UiServices> &current()
{
    static std::shared_ptr<UiServices> services = std::make_shared<UiServices>();
    return services;
}
} // namespace

UiServices &ui()
{
    return *current();
}

std::shared_ptr<UiServices> installUiServices(std::shared_ptr<UiServices> services)
{
    std::shared_ptr<UiServices> previous = current();
    current() = services ? std::move(services) : std::make_shared<UiServices>();
    return previous;
}

} // namespace plat
