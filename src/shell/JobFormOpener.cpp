/*
 * Turns a program code into a created but unshown form through one process-wide opener, which can
 * be replaced and is the registry opener until then.
 */
#include "shell/JobFormOpener.h"

#include "forms/FormRegistry.h"
#include "forms/frmBase.h"
#include "platform/TrimText.h"
#include "shell/ProgramCodes.h"

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<JobFormOpener> &current()
{
    static std::shared_ptr<JobFormOpener> opener = std::make_shared<RegistryJobFormOpener>();
    return opener;
}

} // namespace

JobFormOpener::~JobFormOpener() = default;

TfrmBase *RegistryJobFormOpener::openHeadless(const QString &code)
{
    const QString name = plat::trim(code);
    if (name.isEmpty())
        return nullptr;
    const QString className = ProgramFormClass(name.toUpper());
    // The fallback keeps the letter case of the given code; only the table lookup uses upper case.
    TfrmBase *form = FormRegistry::construct(className.isEmpty() ? u"Tfrm"_s + name : className, nullptr);
    if (form)
        form->FormCreate();
    return form;
}

std::shared_ptr<JobFormOpener> RegisterJobFormOpener(std::shared_ptr<JobFormOpener> xOpener)
{
    std::shared_ptr<JobFormOpener> previous = current();
    // The slot is never left null, as jobFormOpener dereferences it without a test.
    current() = xOpener ? std::move(xOpener) : std::make_shared<RegistryJobFormOpener>();
    return previous;
}

JobFormOpener &jobFormOpener()
{
    return *current();
}
