/*
 * Maps a program code to the class name of the form it opens and tells whether that form is
 * available. ProgramFormClass asks the shell's own list first and falls back to the e-invoice
 * table; ProgramFormBuilt then looks the resulting name up in FormRegistry. An empty string means
 * "no such code" throughout, and both tables are built once and only read afterwards.
 */
#include "shell/ProgramCodes.h"

#include "core/Messages.h"
#include "core/TextUtils.h"
#include "forms/FormRegistry.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QString ProgramCodeOf(const QString &caption)
{
    return ExtractParenCode(caption);
}

const QList<DispatchRow> &EInvoiceDispatchTable()
{
    // The lambda runs on the first call only, and the static list lives until the program ends, so
    // callers may keep the returned reference.
    static const QList<DispatchRow> table = [] {
        // "TAXPB112" and "TAXI03" are listed twice: the second row never matches.
        const QStringList codes
            = u"ACRPR80 CMSPI14 COPPI01 COPPI80 COPPR82 COPPR83 DRVPI18 POSPI30 POSPI21 "
              u"POSPI24 POSPI32 POSPR01 POSPR08 TAXPB01 TAXPB02 TAXPB03 TAXPB06 TAXPB07 "
              u"TAXPB80 TAXPB81 TAXPB82 TAXPB83 TAXPB84 TAXPB85 TAXPB86 TAXPB87 TAXPB88 "
              u"TAXPB89 TAXPB91 TAXPB92 TAXPB93 TAXPB94 TAXPB95 TAXPB96 TAXPB97 TAXPB98 "
              u"TAXPB99 TAXPB100 TAXPB101 TAXPB102 TAXPB103 TAXPB104 TAXPB105 TAXPB106 "
              u"TAXPB107 TAXPB108 TAXPB109 TAXPB110 TAXPB111 TAXPB112 TAXPB113 TAXPB114 "
              u"TAXPB115 TAXPB116 TAXPB117 TAXPB118 TAXPB119 TAXPB120 TAXPB112 TAXPB121 "
              u"TAXPB122 TAXPB123 TAXPB124 TAXPB125 TAXPB126 TAXPB127 TAXPB128 TAXPB129 "
              u"TAXPB130 TAXPB131 TAXPB132 TAXPB133 TAXPB134 TAXPB140 TAXPB141 TAXPB142 "
              u"TAXPB143 TAXPB144 TAXPB145 TAXPB146 TAXPB147 TAXPB148 TAXI03 TAXI03 "
              u"TAXKI01 TAXPI85 TAXPI86 TAXPI02 TAXPI03 TAXPI04 TAXPI80 TAXPI81 TAXPI82 "
              u"TAXPI83 TAXPI84 TAXPI87 TAXPI88 TAXPI89 TAXPI90 TAXPI92 TAXPI93 TAXPI94 "
              u"TAXPI95 TAXPI96 TAXPI97 TAXPI98 TAXPI99 TAXPI100 TAXPI101 TAXPQ80 TAXPQ81 "
              u"TAXPQ82 TAXPQ83 TAXPQ84 TAXPQ85 TAXPQ86 TAXPQ87 TAXPR01 TAXPR02 TAXPR05 "
              u"TAXPR06 TAXPR80 TAXPR81 TAXPR82 TAXPR83 TAXPR84 TAXPR85 TAXPR87"_s.split(u' ');
        QList<DispatchRow> rows;
        // The class name is the code with "Tfrm" in front, so "CMSPI14" gives "TfrmCMSPI14". The
        // exception is "TAXPB01", which shares "TfrmTAXPB02" with the code "TAXPB02".
        for (const QString &code : codes)
            rows.append({ code, code == u"TAXPB01" ? u"TfrmTAXPB02"_s : u"Tfrm"_s + code });
        return rows;
    }();
    return table;
}

// The comparison is exact and case-sensitive: "taxpb02" finds nothing, so codes must arrive in
// upper case, as ProgramCodeOf delivers them.
QString EInvoiceFormClass(const QString &code)
{
    for (const DispatchRow &row : EInvoiceDispatchTable())
        if (row.code == code)
            return row.className;
    return QString();
}

namespace {

// The shell's own codes that open a form, with the form's class.
const QList<std::pair<QString, QString>> &ownForms()
{
    // The pairs are spelled out because a class name cannot always be derived from its code:
    // "VARIVOVAZODE" opens "TfrmDispatcher", and "UTYOPENWIN" opens "TfrmUtyOpenWin" with
    // different casing.
    static const QList<std::pair<QString, QString>> forms {
        { u"SHUTDOWN"_s, u"TfrmShutdown"_s },
        { u"ADMPI83"_s, u"TfrmADMPI83"_s },
        { u"CMSKI01"_s, u"TfrmCMSKI01"_s },
        { u"SYSAI80"_s, u"TfrmSYSAI80"_s },
        { u"SYSAI85"_s, u"TfrmSYSAI85"_s },
        { u"SYSPI84"_s, u"TfrmSYSPI84"_s },
        { u"SYSPQ80"_s, u"TfrmSYSPQ80"_s },
        { u"SYSPQ81"_s, u"TfrmSYSPQ81"_s },
        { u"UTYJB12"_s, u"TfrmUTYJB12"_s },
        { u"ADMI02"_s, u"TfrmADMI02"_s },
        { u"VARIVOVAZODE"_s, u"TfrmDispatcher"_s },
        { u"ADMI10"_s, u"TfrmADMI10"_s },
        { u"UTYOPENWIN"_s, u"TfrmUtyOpenWin"_s },
    };
    return forms;
}

} // namespace

QString ShellOwnFormClass(const QString &code)
{
    for (const auto &[formCode, className] : ownForms())
        if (code == formCode)
            return className;
    return QString();
}

QString ProgramFormClass(const QString &code)
{
    // A code entered in both tables would open the shell's own form, because the e-invoice table
    // is asked only when this result is empty.
    const QString own = ShellOwnFormClass(code);
    return own.isEmpty() ? EInvoiceFormClass(code) : own;
}

bool ProgramFormBuilt(const QString &code)
{
    const QString className = ProgramFormClass(code);
    // A listed code is not enough, since the tables hold plain names; the class must also be
    // registered, as QN_REGISTER_FORM does for a form. An unknown code gives false without asking
    // the registry.
    return !className.isEmpty() && FormRegistry::contains(className);
}

QString NotBuiltText(const QString &code)
{
    return LangText(u"程式 "_s + code + u" 尚未提供!"_s, u"Program "_s + code + u" is not built yet."_s);
}
