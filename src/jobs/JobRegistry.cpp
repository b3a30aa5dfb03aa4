/*
 * Keeps a map from upper-cased program codes to factories and runs a job built from it without a
 * screen. RunJobHeadless creates the job, sets it up, shows it to the watch and calls Execute only
 * after Prepare agrees. An unknown code or a refusing Prepare returns a result whose ran is still
 * false.
 */
#include "jobs/JobRegistry.h"

#include "jobs/BatchJob.h"

#include <QMap>
#include <QScopeGuard>

namespace {

QMap<QString, JobRegistry::Factory> &factories()
{
    // Built at the first call, so registrations made by static initializers of other source files
    // find the map whatever their order.
    static QMap<QString, JobRegistry::Factory> map;
    return map;
}

} // namespace

bool JobRegistry::add(const QString &code, Factory factory)
{
    factories().insert(code.toUpper(), std::move(factory));
    return true;
}

bool JobRegistry::contains(const QString &code)
{
    return factories().contains(code.trimmed().toUpper());
}

std::unique_ptr<BatchJob> JobRegistry::create(const QString &code, TdmBase *dm)
{
    const auto it = factories().constFind(code.trimmed().toUpper());
    if (it == factories().constEnd())
        return nullptr;
    std::unique_ptr<BatchJob> job = (*it)(dm);
    if (job->PRID.isEmpty())
        job->PRID = it.key();
    return job;
}

QStringList JobRegistry::codes()
{
    return factories().keys();
}

HeadlessRun RunJobHeadless(const QString &code, TdmBase *dm, const QString &options, bool dispatcherRun,
    const std::function<void()> &onStep, const std::function<void(BatchJob *)> &watch)
{
    HeadlessRun run;
    std::unique_ptr<BatchJob> job = JobRegistry::create(code, dm);
    if (!job)
        return run;
    job->DispatcherRun = dispatcherRun;
    job->Unattended = true;
    job->TextToCallWork = false; // the text is in the run's result
    job->SetOptionText(options);
    if (onStep)
        job->OnProgress = [onStep](int, int) { onStep(); };
    if (watch)
        watch(job.get());
    // Declared after job, so it runs before the job is destroyed, also when Prepare or Execute
    // throws: the watch gets its null while its pointer is still valid.
    const auto unwatched = qScopeGuard([&watch] {
        if (watch)
            watch(nullptr);
    });
    if (!job->Prepare())
        return run;
    run.ran = true;
    run.ok = job->Execute();
    run.resultUtf8 = job->resultUtf8();
    run.commits = job->FCommits;
    run.rollbacks = job->FRollBacks;
    run.errors = job->FErrors;
    run.warnings = job->FWarnings;
    return run;
}
