// The shell's command line: the call switches ("/A:", "/O:", "/R:", "/B:",
// "/W:", "/FILEAGE", "/?") read into the call record and the login values, and
// the window sizes the shell takes from the screen.
#pragma once
#include "qn_export.h"

#include <QRect>
#include <QString>
#include <QStringList>

class TCallWork;

// What the command line hands to the login. The password is kept off logs and screens.
struct QN_UI_EXPORT TLoginValues {
    QString dbName, userId, companyId, password, menuId;
};

struct QN_UI_EXPORT TCommandLineResult {
    bool automatic = false; // "/B:": log in without the dialog
    bool showHelp = false; // "/?" was given (later parameters are not read)
    bool lookUpQueue = false; // "/B:" was given: the queue row is to be read
};

// Applies every switch of each argument, in order, to callWork (cleared first) and login.
QN_UI_EXPORT TCommandLineResult ReadCommandLine(
    const QStringList &args, TCallWork &callWork, TLoginValues &login);
// The help text of "/?": eleven lines joined by a carriage return.
QN_UI_EXPORT QString CommandLineHelpText();
// True when the arguments ask for the help text ("/?").
QN_UI_EXPORT bool CommandLineAsksForHelp(const QStringList &args);
// The help text on standard output, one line each; on a screen in a box as well.
QN_UI_EXPORT void ShowCommandLineHelp();
// The queue key of a dispatcher call from its batch message "KA001=<date>,KA002=<time>";
// both empty for any other owner.
QN_UI_EXPORT void DispatcherJobKey(
    const QString &owner, const QString &batchMessage, QString &date, QString &time);

// The main window's frame at creation on a screen of the given width and work-area height.
QN_UI_EXPORT QRect MainWindowGeometry(int screenWidth, int workAreaHeight);
// The window-menu placements: left half, right half, centred at half width.
enum class WindowPlacement { LeftHalf, RightHalf, CentreHalf };
QN_UI_EXPORT QRect PlacedGeometry(WindowPlacement placement, int screenWidth, int workAreaHeight);
