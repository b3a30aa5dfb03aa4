/*
 * Turns the program's arguments into a call record and login values, and computes window
 * rectangles from screen sizes. ReadCommandLine is the one parser: it clears the record, then lets
 * later arguments overwrite what earlier ones set. CommandLineAsksForHelp runs it on throwaway
 * records, so both agree on what asks for help. DispatcherJobKey takes apart the batch message
 * that the "/B:" switch stored. The functions keep no state between calls.
 */
#include "shell/CommandLine.h"

#include "core/CallWork.h"
#include "platform/MessageService.h"
#include "platform/TrimText.h"

#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

bool hasSwitch(const QString &arg, QStringView name)
{
    // Tests a prefix without regard to case; an argument shorter than the switch compares unequal
    // instead of failing.
    return arg.left(name.size()).compare(name, Qt::CaseInsensitive) == 0;
}

// Field n (from 0) of a comma-separated value; each field ends at the next comma.
QString field(const QStringList &fields, int n)
{
    return n < fields.size() ? fields.at(n) : QString();
}

// Rounds a half to the even neighbour.
int halfEven(int twice)
{
    // Takes twice the wanted value: 4 gives 2, 5 gives 2 because 2 is even, and 7 gives 4 because
    // 3 is odd.
    const int half = twice / 2;
    if (twice % 2 == 0 || half % 2 == 0)
        return half;
    return half + 1;
}

} // namespace

TCommandLineResult ReadCommandLine(const QStringList &args, TCallWork &callWork, TLoginValues &login)
{
    TCommandLineResult result;
    callWork.clear();
    for (const QString &arg : args) {
        // The text after a three-character switch, cut to 200 characters; "/R:" takes its text
        // from the argument anew because of this limit.
        const QString value = plat::trim(arg.mid(3, 200));
        if (hasSwitch(arg, u"/?")) {
            result.showHelp = true;
            break;
        }
        // A capital Y makes the call synchronous; another letter, or none, leaves async true.
        if (hasSwitch(arg, u"/W:"))
            callWork.async = plat::trim(arg.mid(3, 1)) != u"Y";
        if (arg.compare(u"/FILEAGE", Qt::CaseInsensitive) == 0)
            callWork.prId = u"FILEAGE"_s;
        if (hasSwitch(arg, u"/O:")) {
            callWork.ownerPrId = value.section(u',', 0, 0);
            callWork.isCallOtherWork = true;
        }
        if (hasSwitch(arg, u"/A:")) {
            const QStringList fields = value.split(u',');
            login.dbName = field(fields, 0);
            login.companyId = login.dbName;
            login.userId = field(fields, 1);
            login.password = field(fields, 2);
            login.menuId = field(fields, 3);
        }
        if (hasSwitch(arg, u"/R:")) {
            // The whole value: a folder among the options is never cut short.
            const QStringList fields = plat::trim(arg.mid(3)).split(u',');
            callWork.prId = field(fields, 0);
            callWork.action = field(fields, 1);
            callWork.subAction = field(fields, 2);
            callWork.defaultValue = field(fields, 3);
            QString where = field(fields, 4);
            // The outer quotes become blanks, so "A=1" in quotes ends up as A=1 with a blank on
            // both sides. The size check leaves a lone quote as it is.
            if (where.size() >= 2) {
                if (where.startsWith(u'"'))
                    where[0] = u' ';
                if (where.endsWith(u'"'))
                    where[where.size() - 1] = u' ';
            }
            callWork.sqlWhere = where;
        }
        if (hasSwitch(arg, u"/B:")) {
            // Split at the first comma alone, because the message holds commas itself:
            // X,KA001=D,KA002=T gives the owner X and the message KA001=D,KA002=T.
            const qsizetype comma = value.indexOf(u',');
            callWork.ownerPrId = comma < 0 ? value : value.left(comma);
            callWork.batchMessage = comma < 0 ? QString() : value.mid(comma + 1);
            callWork.isCallOtherWork = true;
            result.automatic = true;
            result.lookUpQueue = true;
        }
    }
    return result;
}

QString CommandLineHelpText()
{
    const QStringList lines { u"/ERP  查sa 密碼"_s, u"/UDL:SYS???.UDL "_s, u"/U 線上更新 (限ZUZURI)"_s,
        u"/OPENWIN : 更新OpenWin (限ZUZURI)且 含 /FILEAGE "_s, u"/P : SYS.UDL 路徑 "_s,
        u"/A : xDbname,xUserID,xUserPassword,menuid "_s, u"/O:Owner  "_s,
        u"/R:prid,action,subaction,defaultvalue,\"sqlwhere\""_s, u"/FILEAGE : 更新BIN\\*.EXE 檔案日期   "_s,
        u"/W:Y||N"_s, u"/B:CallWork.OwnerPRID,CallWork.BatchMessage 派班 呼叫的 "_s };
    return lines.join(u'\r');
}

bool CommandLineAsksForHelp(const QStringList &args)
{
    TCallWork work;
    TLoginValues login;
    return ReadCommandLine(args, work, login).showHelp;
}

void ShowCommandLineHelp()
{
    QTextStream(stdout) << QString(CommandLineHelpText()).replace(u'\r', u'\n') << Qt::endl;
    if (plat::messages().interactive())
        plat::showText(CommandLineHelpText());
}

void DispatcherJobKey(const QString &owner, const QString &batchMessage, QString &date, QString &time)
{
    date.clear();
    time.clear();
    if (owner.toUpper() != u"DISPATCHER")
        return;
    const qsizetype comma = batchMessage.indexOf(u',');
    const QString first = comma < 0 ? batchMessage : batchMessage.left(comma);
    const QString rest = comma < 0 ? QString() : batchMessage.mid(comma + 1);
    // KA001=D,KA002=T gives D and T; without a comma the time stays empty.
    date = first.section(u'=', 1);
    time = rest.section(u'=', 1);
}

QRect MainWindowGeometry(int screenWidth, int workAreaHeight)
{
    if (screenWidth <= 1024)
        return QRect(0, 0, 1024, workAreaHeight);
    if (screenWidth < 1600)
        return QRect(0, 0, screenWidth, workAreaHeight);
    // A width of 1920 leaves 320 over, so the frame starts at 160.
    return QRect(halfEven(screenWidth - 1600), 0, 1600, workAreaHeight);
}

QRect PlacedGeometry(WindowPlacement placement, int screenWidth, int workAreaHeight)
{
    const int half = screenWidth / 2;
    switch (placement) {
    case WindowPlacement::LeftHalf:
        return QRect(0, 0, half, workAreaHeight);
    case WindowPlacement::RightHalf:
        return QRect(half, 0, half, workAreaHeight);
    case WindowPlacement::CentreHalf:
        break;
    }
    // Reached for CentreHalf: on a width of 1600 the frame starts at 400 and is 800 wide.
    return QRect(screenWidth / 4, 0, half, workAreaHeight);
}
