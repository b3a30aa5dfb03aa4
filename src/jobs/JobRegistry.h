// The batch jobs the program can run by program code without a screen. Each
// job's source file registers its class once (QN_REGISTER_JOB); the dispatcher
// runs a registered code through its job class and every other code through
// its form.
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class BatchJob;
class TdmBase;

class QN_CORE_EXPORT JobRegistry {
public:
    using Factory = std::function<std::unique_ptr<BatchJob>(TdmBase *dm)>;

    // Registers a program code; a second registration of a code replaces the first.
    static bool add(const QString &code, Factory factory);
    static bool contains(const QString &code); // any letter case
    // The job of the code on the data module (its PRID set), or null.
    static std::unique_ptr<BatchJob> create(const QString &code, TdmBase *dm);
    static QStringList codes();
};

// The outcome of a job run without a screen.
struct QN_CORE_EXPORT HeadlessRun {
    bool ran = false; // the job could run (rights, connection); its own errors are in the lines
    bool ok = false; // the driver's answer
    QByteArray resultUtf8; // the result lines, as the job holds them
    QString result() const { return QString::fromUtf8(resultUtf8); }
    int commits = 0, rollbacks = 0, errors = 0, warnings = 0;
};

// Runs the job of the code with the option text (XML, JSON or presets) on the
// data module, as the dispatcher does: the user's rights checked, no widget.
// onStep, when given, is called at each step of the job's progress; watch, with the
// job before it runs (a window that follows its lines, has its turn and may stop it)
// and with null once it has run.
QN_CORE_EXPORT HeadlessRun RunJobHeadless(const QString &code, TdmBase *dm, const QString &options,
    bool dispatcherRun = true, const std::function<void()> &onStep = {},
    const std::function<void(BatchJob *)> &watch = {});

// In a job's .cpp file: QN_REGISTER_JOB(TAXPB82Job, "TAXPB82")
#define QN_REGISTER_JOB(Class, Code)                                                                         \
    namespace {                                                                                              \
    const bool Class##Registered = JobRegistry::add(QStringLiteral(Code),                                    \
        [](TdmBase *dm) -> std::unique_ptr<BatchJob> { return std::make_unique<Class>(dm); });               \
    }
