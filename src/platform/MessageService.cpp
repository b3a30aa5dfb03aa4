/*
 * Keeps the process-wide message service that messages() hands out and installMessageService
 * swaps; until another is installed, a headless one records each box and answers it at once.
 */
#include "platform/MessageService.h"

namespace plat {
namespace {

std::shared_ptr<MessageService> &currentMessages()
{
    // Built on first use, so a box shown during static initialisation still finds a service.
    static std::shared_ptr<MessageService> service = std::make_shared<HeadlessMessageService>();
    return service;
}

} // namespace

int HeadlessMessageService::show(const MessageRequest &request)
{
    int answer = request.buttons.isEmpty() ? int(mrOk) : request.buttons.first();
    if (!m_answers.isEmpty())
        answer = m_answers.takeFirst();
    m_recorded.append({ request, answer });
    return answer;
}

bool HeadlessMessageService::input(const QString &caption, const QString &prompt, QString &value)
{
    MessageRequest request;
    request.caption = caption;
    request.text = prompt;
    request.buttons = { mrOk, mrCancel };
    // Passing through show records the prompt and uses up one preset answer; with none left, the
    // first button, mrOk, lets the input succeed.
    const int answer = show(request);
    if (!m_inputs.isEmpty())
        value = m_inputs.takeFirst();
    return answer == mrOk;
}

void HeadlessMessageService::clear()
{
    m_recorded.clear();
    m_answers.clear();
    m_inputs.clear();
}

MessageService &messages()
{
    return *currentMessages();
}

std::shared_ptr<MessageService> installMessageService(std::shared_ptr<MessageService> service)
{
    // A copy, as currentMessages() returns the slot itself, which the next line overwrites.
    std::shared_ptr<MessageService> previous = currentMessages();
    currentMessages() = service ? std::move(service) : std::make_shared<HeadlessMessageService>();
    return previous;
}

ScopedHeadlessMessages::ScopedHeadlessMessages()
    : m_service(std::make_shared<HeadlessMessageService>()), m_previous(installMessageService(m_service))
{
}

ScopedHeadlessMessages::~ScopedHeadlessMessages()
{
    // Nested scopes must end in reverse order to restore the right service.
    installMessageService(m_previous);
}

void showText(const QString &text, DialogType type)
{
    MessageRequest request;
    request.type = type;
    request.text = text;
    messages().show(request);
}

} // namespace plat
