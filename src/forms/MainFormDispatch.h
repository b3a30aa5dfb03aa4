// What the form framework asks of the main window: open a program by the code
// in a menu caption. The shell's main window implements it and is registered as
// TdmBase::MyMainForm; forms reach it through that pointer.
#pragma once
#include "qn_export.h"

#include <QString>

class QN_UI_EXPORT MainFormDispatch {
public:
    virtual ~MainFormDispatch();
    // Opens the program whose code stands between the caption's parentheses,
    // modally when xDialog; false when no form of the code was opened.
    virtual bool MyShowChild(const QString &xCaption, bool xDialog) = 0;
};
