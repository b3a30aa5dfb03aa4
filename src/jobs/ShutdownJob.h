// The shutdown program (SHUTDOWN) as a job: it composes a Windows-style
// "shutdown" command line, but runs only what the program offers: the line is
// read back into one of those works and carried out by the desktop session's
// own commands (shutdown, loginctl), never as typed text. A line that is not
// such a command is refused.
//
// Options: edCommand (the command line; "shutdown /s /t 30" when none is given).
#pragma once
#include "jobs/BatchJob.h"
#include "platform/Process.h"

#include <QStringList>
#include <functional>

// What a shutdown command line asks of the desktop session.
struct QN_CORE_EXPORT TDesktopCommand {
    QString program; // empty: nothing to run
    QStringList arguments;
};

// Reads a command line the shutdown program offers: "shutdown", at most one of the
// works /s (power off), /r (restart), /i (graphical interface), /l (log off),
// /a (abort a pending shutdown), and "/t seconds" (default 30). The session's
// shutdown counts whole minutes: a delay is rounded up to the next minute, 0 is
// "now". False with the message for any other text and for a work the session
// has no command for (/i; /l outside a login session).
QN_CORE_EXPORT bool DesktopShutdownCommand(
    const QString &commandLine, TDesktopCommand &command, QString &error);

class QN_CORE_EXPORT ShutdownJob : public BatchJob {
protected:
    // Touches no voucher.
    VoucherPeriod VoucherMonths() override { return NoVouchers(); }

public:
    explicit ShutdownJob(TdmBase *xDm);

    // Runs a program with arguments and waits (the process layer by default).
    using Runner = std::function<plat::ProcessResult(const QString &program, const QStringList &arguments)>;
    Runner RunCommand;
    QString Command = QStringLiteral("shutdown /s /t 30");

    // The command line of a work (the item index of the work list) and the seconds.
    static QString AsmCommand(int xWork, const QString &xSeconds);
    // Carries out the command line; false with the message when it is refused or fails.
    bool RunCommandLine(const QString &xCommandLine, QString &xError);

    bool ExtractOption() override;
    void MakeMainSQL() override { FHaveMainSQL = false; }
    void SelfBatch() override;
};
