// Stored checks and the numbered-message box: the operations of ChecksService.
#include "data/dmBase.h"

#include "data/ChecksService.h"

using namespace Qt::StringLiterals;

// Creates the service on first use. Its checks come back to this module for validation, message
// texts and dialogs, so DoValidate must not in turn rely on a finished check.
ChecksService &TdmBase::checks()
{
    if (!FChecks)
        FChecks = std::make_unique<ChecksService>(FContext,
            ChecksService::Hooks { [this](const QString &xKind, const QString &xID, const QVariant &xValues,
                                       QVariant &xAnswer, bool x3Tier) {
                                      // The service supplies only the kind, ID, values and tier
                                      // flag; the other arguments of DoValidate are fixed here,
                                      // and the answer returns through xAnswer.
                                      return DoValidate(nullptr, xKind, xID, QString(), QString(), xValues,
                                          xAnswer, u"N"_s, x3Tier);
                                  },
                [this](const QString &xType, const QString &xCodeID) { return GetMessage(xType, xCodeID); },
                [this](const QString &xMessage) { ShowMessage(xMessage); },
                [this](const QString &xMsg, plat::DialogType xType, const QList<int> &xButtons) {
                    // Returns the button chosen in the dialog, so the service can act on it.
                    return MessageDlg(xMsg, xType, xButtons, 0);
                } });
    return *FChecks;
}

int TdmBase::ZTMessage(const QString &xType, const QString &xCodeID, const QVariantList &Args)
{
    return checks().ZTMessage(xType, xCodeID, Args);
}

// vResult carries the values found back to the caller; AdvCheck has no such parameter and takes
// xPutFields instead.
bool TdmBase::CheckReturn(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QVariant &xAllValues, QVariant &vResult, const QString &xShow, bool x3Tier)
{
    return checks().CheckReturn(xField, xCheckName, xCheckType, xAllValues, vResult, xShow, x3Tier);
}

bool TdmBase::AdvCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QString &xPutFields, const QVariant &xAllValues, const QString &xShow, bool xCheckZero, bool x3Tier)
{
    return checks().AdvCheck(
        xField, xCheckName, xCheckType, xPutFields, xAllValues, xShow, xCheckZero, x3Tier);
}

// Takes its keys as one text in xAllKeys, where the two checks above take a QVariant of values.
bool TdmBase::KeyCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
    const QString &xAllKeys, const QString &xShow, bool x3Tier)
{
    return checks().KeyCheck(xField, xCheckName, xCheckType, xAllKeys, xShow, x3Tier);
}
