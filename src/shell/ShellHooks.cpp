/*
 * Keeps one table of replaceable functions for the whole program and sends the shell's dialog
 * calls through it. The table is filled with the real dialogs at the first call of shellHooks(),
 * and the Shell functions look up their entry at call time, so a replacement counts from the next
 * call on. An empty entry is answered by a substitute box for the countdown question and by a
 * report naming the dialog for the others.
 */
#include "shell/ShellHooks.h"

#include "controls/ChoiceDialog.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "shell/OnlineUpdate.h"
#include "shell/ShellDialogs.h"

using namespace Qt::StringLiterals;

ShellHooks &shellHooks()
{
    // Built once and returned by reference, so a change made through one caller is seen by all.
    static ShellHooks hooks = [] {
        ShellHooks h;
        h.askChoiceCountdown = AskChoiceCountdown;
        h.showAbout = AboutShow;
        h.showPreferences = [](QWidget *owner) {
            TfrmFavority dialog(owner, dmMIS);
            dialog.FormCreate();
            dialog.ShowModal();
        };
        h.onlineUpdate = [](QWidget *, const TOnlineUpdateRequest &r) {
            return ShowOnlineUpdate(
                r.passive, r.timerEnabled, r.url, r.account, r.password, r.port, r.version);
        };
        h.remoteAssistance = [](QWidget *) { ShowRemoteHelp(); };
        return h;
    }();
    return hooks;
}

int ShellAskChoiceCountdown(const QString &caption, const QString &items, int seconds, int &choice)
{
    if (shellHooks().askChoiceCountdown)
        return shellHooks().askChoiceCountdown(caption, items, seconds, choice);
    // A confirmation box that answers OK by itself when the seconds run out.
    plat::MessageRequest request;
    request.type = plat::DialogType::Confirmation;
    request.caption = caption;
    // Only the first item is offered: "Exit||Restart" shows "Exit", hence the fixed choice of 1
    // below.
    request.text = items.section(u"||"_s, 0, 0);
    request.buttons = { plat::mrOk, plat::mrCancel };
    // A count of 0 or less becomes 1 second.
    request.closeAfterSeconds = qMax(seconds, 1);
    const int answer = plat::messages().show(request);
    // Set on cancel too, so the caller must go by the return value.
    choice = 1;
    return answer == plat::mrOk ? plat::mrOk : plat::mrCancel;
}

void ShellShowAbout(int language)
{
    if (!shellHooks().showAbout)
        plat::notBuiltYet(u"AboutShow"_s);
    shellHooks().showAbout(language);
}

void ShellShowPreferences(QWidget *owner)
{
    if (!shellHooks().showPreferences)
        plat::notBuiltYet(u"TfrmFavority"_s);
    shellHooks().showPreferences(owner);
}

bool ShellOnlineUpdate(QWidget *owner, const TOnlineUpdateRequest &request)
{
    if (!shellHooks().onlineUpdate)
        plat::notBuiltYet(u"online update dialog"_s);
    return shellHooks().onlineUpdate(owner, request);
}

void ShellRemoteAssistance(QWidget *owner)
{
    if (!shellHooks().remoteAssistance)
        plat::notBuiltYet(u"online update remote assistance"_s);
    shellHooks().remoteAssistance(owner);
}
