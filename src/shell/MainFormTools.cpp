// The administrator tools of the main form: program-name lookup, user switch,
// screen test and the registration of batch and report programs.
#include "shell/MainForm.h"

#include "controls/MessageForms.h"
#include "controls/OpenWin.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "data/dmBase.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/Process.h"
#include "platform/SettingsStore.h"
#include "shell/ProgramCodes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

int ask(plat::DialogType type, const QString &text, const QList<int> &buttons)
{
    plat::MessageRequest request;
    request.type = type;
    request.text = text;
    request.buttons = buttons;
    return plat::messages().show(request);
}

// The caption of the administrator's password prompt (the password itself is never shown).
const QString kAdminCaption = u"管理員測試用"_s;

// The administrator tools stay closed while the site has set no password for them
// (an empty entry must never open them).
bool adminPasswordSet()
{
    if (!TMainForm::AdminPassword().isEmpty())
        return true;
    plat::showText(LangText(u"系統管理員密碼未設定,管理員工具無法使用."
                            u"請由系統管理員設定 Secrets/AdminPassword"
                            u"(vazedadazoV2-setup --secret AdminPassword)."_s,
                       u"The administrator password is not set: the administrator tools are off. "
                       u"The administrator sets Secrets/AdminPassword "
                       u"(vazedadazoV2-setup --secret AdminPassword)."_s),
        plat::DialogType::Warning);
    return false;
}

} // namespace

QString TMainForm::AdminPassword()
{
    return plat::settings::secret(u"AdminPassword"_s);
}

void TMainForm::doQueryADMMB()
{
    // The test for a set password comes first, and the && and || chain stops there, so the prompt
    // is not opened with an empty password to compare against.
    if (!adminPasswordSet() || !askPassword(kAdminCaption, AdminPassword(), 3))
        return;
    QVariant rows;
    // A replaced chooseProgram takes the place of the lookup window entirely. Both ways fill rows
    // and return whether a row was chosen, so the code below does not depend on which one ran.
    const bool chosen = chooseProgram
        ? chooseProgram(rows)
        : ShowOpenWin(u"ADMMB"_s, u"W01"_s, QVariantList { QString() }, false, nullptr, false, false, rows);
    if (!chosen)
        return;
    // The result is a list of rows, and the program code is the third value of the first row.
    // value() gives an empty item when the row or column is missing, so a short result makes an
    // empty code instead of an out-of-range access.
    const QVariantList first = rows.toList().value(0).toList();
    const QString code = first.value(2).toString().toUpper();
    // The code is wrapped in parentheses because MyShowChild takes a menu caption and finds the
    // program code inside it.
    MyShowChild(u'(' + code + u')', false);
}

void TMainForm::mnuUserIDClick()
{
    // The site's update password is registered once it is set.
    const QString updatePassword = plat::settings::secret(u"UserSwitchUpdatePassword"_s);
    // This registration stands before the administrator check, so it also runs when the tools are
    // off or the prompt is refused later.
    if (!updatePassword.isEmpty())
        dm->DoGetCMSKB(u"_UPDATE_PASSWORD"_s, updatePassword, u"C"_s, u"online update password "_s);
    if (!adminPasswordSet())
        return;
    // A wrong or cancelled password leaves the current session as it is. Only a login that was
    // started and then failed closes the window, with the exit question switched off because no
    // session is left to return to.
    if (askPassword(kAdminCaption, AdminPassword(), 3) && !MainLogin(false)) {
        IsAskExit = false;
        close();
    }
}

void TMainForm::DoUnitTest()
{
    const bool threeTier = ask(plat::DialogType::Confirmation, u"是否測3層程式?(沒有3TIER不要測)"_s,
                               { plat::mrOk, plat::mrCancel })
        == plat::mrOk;
    const QString actions
        = u"QNUPDATE,CALLPRID,EXIT,FILEAGE,ZUZURI,VARIVOVAZODE,QNINSTALL,ZTOPENWIN,QNTAX,LOGIN,"
          u"RESTART,SHORTCUT,TEAMVIEWER,VNC,UPDATE"_s;
    const QString unsafe = u"UTYJB26,UTYJB38,MTRKI08,DRVPI17,UTYJB23,SYSJB02,SYSKB02,DRVPI11"_s;
    const QString tierForms = u"SYSPQ80,SYSKI02,SYSKQ01,"_s;
    QString errors, passed;
    // findChildren returns a list made before the loop starts, so actions added by the forms
    // opened below do not change what is walked.
    for (QAction *item : findChildren<QAction *>()) {
        if (!item->isVisible() || item->menu())
            continue;
        const QString caption = item->text();
        const QString code = ProgramCodeOf(caption);
        // The lists are plain strings searched with contains, and an empty code is found in every
        // string, so captions without a code are skipped too. With the three-tier question
        // refused, a code such as SYSKI02 is left out as well.
        if (!caption.contains(u'(') || !caption.contains(u')') || actions.contains(code)
            || unsafe.contains(code) || (!threeTier && tierForms.contains(code)) || !ProgramFormBuilt(code))
            continue;
        try {
            MyShowChild(caption, false);
            // The form is taken from Glb->FLastForm, since MyShowChild returns only a bool. A
            // caption that leaves no widget there lands in neither list.
            if (QWidget *form = qobject_cast<QWidget *>(Glb->FLastForm)) {
                // The tag must be read before close(). A value of -1 marks a form that opened but
                // counts as failed.
                const bool failed = TdmBase::formShell && TdmBase::formShell->tag(form) == -1;
                form->close();
                (failed ? errors : passed) += u'\r' + caption;
            }
        } catch (...) {
            // One failing form is noted and the loop goes on, so a single exception does not end
            // the test of the remaining menu items.
            errors += u'\r' + caption;
            ask(plat::DialogType::Error, u"error:"_s + caption, { plat::mrOk });
        }
    }
    if (!errors.isEmpty())
        ShowMessageMemo(u"錯誤FORM:"_s + errors);
    if (!passed.isEmpty())
        ShowMessageMemo(u"正確FORM:"_s + passed);
}

// Makes sure one code has a row in ADMSA that names this executable, and returns "code,RESULT" for
// the CSV. The DELETE must run before the SELECT, otherwise a row with SA003='1' would be found
// and kept or edited instead of being replaced by a new one.
QString TMainForm::registerProgram(const QString &xCode)
{
    // Only the library registration this program replaces is removed.
    dm->JustDoSQL(&dm->qrySys, u" DELETE ADMSA WHERE SA003='1' AND SA001=:SA001 "_s, QVariantList { xCode },
        0, true, true);
    dm->JustDoSQL(
        &dm->qrySys, u" SELECT * from ADMSA WHERE SA001=:SA001 "_s, QVariantList { xCode }, 0, true, true);
    TADOQuery &query = dm->qrySys;
    QString line;
    // A row that already names a program in SA004 is left alone. A row with a blank SA004 is
    // filled in below, and a missing row is inserted.
    if (!query.isEmpty() && !query.fieldByName(u"SA004"_s).asString().trimmed().isEmpty()) {
        line = xCode + u",NOCHANGE"_s;
    } else if (!query.isEmpty()) {
        query.edit();
        dm->DefaultManagerField(&query, u"ADMSA"_s);
        query.fieldByName(u"SA003"_s).setAsString(u"4"_s);
        query.fieldByName(u"SA004"_s).setAsString(Glb->ExeFile);
        query.post();
        line = xCode + u",EDIT"_s;
    } else {
        query.append();
        dm->DefaultManagerField(&query, u"ADMSA"_s);
        query.fieldByName(u"SA001"_s).setAsString(xCode);
        // SA002 is the first three characters of the code: UTYJB26 is stored with SA002 "UTY".
        query.fieldByName(u"SA002"_s).setAsString(xCode.left(3));
        query.fieldByName(u"SA003"_s).setAsString(u"4"_s);
        query.fieldByName(u"SA004"_s).setAsString(Glb->ExeFile);
        query.post();
        line = xCode + u",INSERT"_s;
    }
    query.close();
    return line;
}

void TMainForm::mnuADMSAClick()
{
    QString entry;
    if (!adminPasswordSet() || !plat::messages().input(QString(), u"DORV 管理密碼(9):"_s, entry))
        return;
    if (entry != AdminPassword()) {
        ask(plat::DialogType::Custom, u"錯誤"_s, { plat::mrOk });
        return;
    }
    QStringList lines;
    // The lambda calls itself for submenus, so it needs a named std::function captured by
    // reference. Hidden entries are skipped together with everything below them.
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *item : menu->actions()) {
            if (item->isSeparator() || !item->isVisible())
                continue;
            const QString code = ProgramCodeOf(item->text());
            if (code.size() >= 5 && (code.at(4) == u'B' || code.at(4) == u'R'))
                lines.append(registerProgram(code));
            if (item->menu())
                walk(item->menu());
        }
    };
    for (QMenu *menu : topMenus())
        if (menu->menuAction()->isVisible())
            walk(menu);
    const QString folder = Glb->InstallPath + u"MyData/"_s;
    QDir().mkpath(folder);
    const QString file = folder + ExeBaseName() + u".CSV"_s;
    QString error;
    // The file is opened at the end only if saving succeeded; a failure shows the error and stops.
    // The rows already written to ADMSA stay either way.
    if (!plat::saveFileAtomically(file, (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8(), error)) {
        plat::showText(error, plat::DialogType::Error);
        return;
    }
    plat::shell().open(file, {}, error);
}
