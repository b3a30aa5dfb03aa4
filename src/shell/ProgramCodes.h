// Program codes of menu captions and the table that turns an e-invoice program
// code into the class of its job form.
#pragma once
#include "qn_export.h"

#include <QList>
#include <QString>

// The upper-cased text after the first "(" up to the next ")" (up to the end
// without a ")"); empty when the caption has no "(".
QN_UI_EXPORT QString ProgramCodeOf(const QString &caption);

struct QN_UI_EXPORT DispatchRow {
    QString code;
    QString className;
};

// The e-invoice codes in the order they are tested; the first matching row decides.
QN_UI_EXPORT const QList<DispatchRow> &EInvoiceDispatchTable();
// The form class of an e-invoice code; empty when no row matches.
QN_UI_EXPORT QString EInvoiceFormClass(const QString &code);
// The form class of one of the shell's own codes; empty for other codes.
QN_UI_EXPORT QString ShellOwnFormClass(const QString &code);
// The form class a program code opens: the shell's own codes, then the e-invoice table.
QN_UI_EXPORT QString ProgramFormClass(const QString &code);
// True when the form class the code opens is built into the program.
QN_UI_EXPORT bool ProgramFormBuilt(const QString &code);
// The message of a program code whose form is not built into the program yet.
QN_UI_EXPORT QString NotBuiltText(const QString &code);
