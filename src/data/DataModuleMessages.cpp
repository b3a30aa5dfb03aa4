// Message log, result lines, message boxes and message texts.
#include "data/dmBase.h"

#include "platform/Errors.h"
#include "platform/MessageService.h"

using namespace Qt::StringLiterals;

int TdmBase::MessageDlgPosHelp(const QString &Msg, plat::DialogType DlgType, const QList<int> &Buttons,
    int HelpCtx, int X, int Y, const QString &HelpFileName)
{
    // Position and help file belong to the screen's dialog; the service centres it.
    (void)HelpCtx, (void)X, (void)Y, (void)HelpFileName;
    plat::messages().setWaitCursor(false);
    plat::MessageRequest request;
    request.type = DlgType;
    request.text = Msg;
    if (!Buttons.isEmpty())
        request.buttons = Buttons;
    return plat::messages().show(request);
}

int TdmBase::MessageDlg(const QString &Msg, plat::DialogType DlgType, const QList<int> &Buttons, int HelpCtx)
{
    return MessageDlgPosHelp(Msg, DlgType, Buttons, HelpCtx, -1, -1, QString());
}

void TdmBase::ShowMessage(const QString &Msg)
{
    MessageDlgPosHelp(Msg, plat::DialogType::Custom, { plat::mrOk }, 0, -1, -1, QString());
}

bool TdmBase::SetSysmsg(const QString &, const QString &, const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::SetSysmsg"_s);
}

bool TdmBase::WriteToAlertFile(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::WriteToAlertFile"_s);
}

void TdmBase::lagRecord(double, int, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::lagRecord"_s);
}

bool TdmBase::insertSYSKD(
    bool, const QString &, const QString &, const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::insertSYSKD"_s);
}

void TdmBase::clearResult(QStringList *)
{
    plat::notBuiltYet(u"TdmBase::clearResult"_s);
}

void TdmBase::addResult(QStringList *, const QString &)
{
    plat::notBuiltYet(u"TdmBase::addResult"_s);
}

void TdmBase::addResultError(QStringList *, const QString &, const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::addResultError"_s);
}

void TdmBase::addResultInfo(QStringList *, const QString &, const QString &, bool, bool)
{
    plat::notBuiltYet(u"TdmBase::addResultInfo"_s);
}

void TdmBase::addResultWarning(QStringList *, const QString &, const QString &, bool, bool)
{
    plat::notBuiltYet(u"TdmBase::addResultWarning"_s);
}

void TdmBase::showResultAll(QStringList &)
{
    plat::notBuiltYet(u"TdmBase::showResultAll"_s);
}

void TdmBase::showResultIfError(QStringList &)
{
    plat::notBuiltYet(u"TdmBase::showResultIfError"_s);
}

QString TdmBase::GetMessage(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::GetMessage"_s);
}

QString TdmBase::MsgStr(const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::MsgStr"_s);
}

bool TdmBase::DoSYSSA_LOG(
    const QString &, const QString &, const QString &, const QString &, const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoSYSSA_LOG"_s);
}

QString TdmBase::getLastPridMessage(const QString &)
{
    plat::notBuiltYet(u"TdmBase::getLastPridMessage"_s);
}

void TdmBase::DoSysHelp(const QString &, const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::DoSysHelp"_s);
}
