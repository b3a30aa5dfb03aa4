// Message boxes chosen by a kind letter, the error box with its ERROR.TXT log,
// and the choice of a text by the user's language.
#pragma once
#include "platform/db/FieldType.h"
#include "qn_export.h"

#include <QString>
#include <QVariantList>

// Appends " 在: " + date and time + "==>" + message to ERROR.TXT in the data folder
// (created when missing); raises plat::Error when the file cannot be written.
QN_CORE_EXPORT void WriteErrorLog(const QString &message);
// Logs the message, beeps and shows it with OK.
QN_CORE_EXPORT void ShowErrorBox(const QString &message);
// Formats the text and shows it in the box of the kind letter (C, D, E, I, Q, W;
// anything else a plain box with OK); returns the modal result of the button pressed.
QN_CORE_EXPORT int MessageByKind(const QString &kind, const QString &format, const QVariantList &args = {});
// The Chinese text, or for language 2 the English one when it is not empty.
QN_CORE_EXPORT QString LangText(const QString &chinese, const QString &english);
// Wide strings when the databases store Unicode text.
QN_CORE_EXPORT plat::db::FieldType StringFieldType();
