// The process-wide context Glb (class VADGlb).
#pragma once
#include "qn_export.h"

#include <QString>

class QN_CORE_EXPORT VADGlb {
public:
    VADGlb();

    int LanguageID = 1;
    int DateKind = 1;
    QString DateSymbol = QStringLiteral("/");
    QString ExePath; // folder of the executable, with a trailing separator
    QString ExeFile; // executable file name, upper-cased

    // Today as year, DateSymbol, month, DateSymbol, day.
    QString NowDate10() const;
};

// The one instance; always set (a default context until the program entry replaces it).
extern QN_CORE_EXPORT VADGlb *Glb;
