// The dialogs and tools the shell opens that live in files of their own; they
// point at the real dialogs, and tests may replace them. A hook set to nothing
// falls back to a clear stand-in (the exit question as a self-closing
// confirmation box) or reports that it is not available.
#pragma once
#include "qn_export.h"

#include <QString>
#include <functional>

class QWidget;

// The online update's server values (site parameters "_UPDATE_...").
struct QN_UI_EXPORT TOnlineUpdateRequest {
    QString url, account, password, port;
    bool passive = true;
    bool timerEnabled = true;
    QString version; // "V3" or "V2"
};

struct QN_UI_EXPORT ShellHooks {
    // The countdown choice: group caption, items joined by "||", seconds, the
    // chosen item (from 1); returns the modal result (plat::mrOk or plat::mrCancel).
    std::function<int(const QString &, const QString &, int, int &)> askChoiceCountdown;
    // The about box, in the given language.
    std::function<void(int)> showAbout;
    // The personal preferences dialog, modal over the main window.
    std::function<void(QWidget *)> showPreferences;
    // The online update dialog; true when it ended with OK.
    std::function<bool(QWidget *, const TOnlineUpdateRequest &)> onlineUpdate;
    // The remote-assistance action of the online update.
    std::function<void(QWidget *)> remoteAssistance;
};

QN_UI_EXPORT ShellHooks &shellHooks();

// The calls through the hooks, with their stand-ins.
QN_UI_EXPORT int ShellAskChoiceCountdown(
    const QString &caption, const QString &items, int seconds, int &choice);
QN_UI_EXPORT void ShellShowAbout(int language);
QN_UI_EXPORT void ShellShowPreferences(QWidget *owner);
QN_UI_EXPORT bool ShellOnlineUpdate(QWidget *owner, const TOnlineUpdateRequest &request);
QN_UI_EXPORT void ShellRemoteAssistance(QWidget *owner);
