// How the job dispatcher creates the form of a queued job by its program code.
// The shell registers an opener over its program-code dispatch table; until it
// does, the form class "Tfrm" + code of the form registry is used.
#pragma once
#include "qn_export.h"

#include <QString>
#include <memory>

class TfrmBase;

class QN_UI_EXPORT JobFormOpener {
public:
    virtual ~JobFormOpener();
    // The created form of the program (FormCreate run, not shown), or null when
    // the code opens no form. The caller owns the form.
    virtual TfrmBase *openHeadless(const QString &code) = 0;
};

// Opens the form class of the program-code dispatch (the shell's own codes and the
// e-invoice table), else the registered class "Tfrm" + code.
class QN_UI_EXPORT RegistryJobFormOpener : public JobFormOpener {
public:
    TfrmBase *openHeadless(const QString &code) override;
};

// Installs the opener (null restores the registry opener); returns the previous one.
QN_UI_EXPORT std::shared_ptr<JobFormOpener> RegisterJobFormOpener(std::shared_ptr<JobFormOpener> xOpener);
QN_UI_EXPORT JobFormOpener &jobFormOpener();
