// Small modal pickers: numbered choice, calendar, phrase, value array.
#pragma once
#include "qn_export.h"

#include <QString>

// The calendar: starts on xDate (stored "YYYYMMDD" or the user's date style); on OK
// xResult is the chosen date as "YYYYMMDD" and true is returned.
QN_UI_EXPORT bool SelectDate(const QString &xDate, QString &xResult);
// The phrase picker; on OK xPhrase is the chosen phrase and true is returned.
QN_UI_EXPORT bool SelectPhrase(QString &xPhrase);
