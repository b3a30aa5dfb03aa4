// Stored checks the forms and the rules classes share (CheckReturn, AdvCheck,
// KeyCheck) and the numbered-message box. The look-up itself is the data
// module's stored validation.
#pragma once
#include "core/DbTypes.h"
#include "platform/MessageService.h"
#include "qn_export.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class DataContext;

class QN_CORE_EXPORT ChecksService {
public:
    // What the data module does for the topic.
    struct Hooks {
        // The stored validation of a value list without its field (TdmBase.DoValidate, show "N").
        std::function<bool(const QString &xKind, const QString &xID, const QVariant &xValues,
            QVariant &xAnswer, bool x3Tier)>
            validate;
        // The text of a numbered message (TdmBase.GetMessage).
        std::function<QString(const QString &xType, const QString &xCodeID)> messageText;
        // The message box (TdmBase.ShowMessage).
        std::function<void(const QString &)> showMessage;
        // The message box with buttons; the one pressed (TdmBase.MessageDlg).
        std::function<int(const QString &xMsg, plat::DialogType xType, const QList<int> &xButtons)>
            messageDlg;
    };

    ChecksService(const DataContext &context, Hooks hooks);

    int ZTMessage(const QString &xType, const QString &xCodeID, const QVariantList &Args);
    bool CheckReturn(TField *xField, const QString &xCheckName, const QString &xCheckType,
        const QVariant &xAllValues, QVariant &vResult, const QString &xShow, bool x3Tier);
    bool AdvCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
        const QString &xPutFields, const QVariant &xAllValues, const QString &xShow, bool xCheckZero,
        bool x3Tier);
    bool KeyCheck(TField *xField, const QString &xCheckName, const QString &xCheckType,
        const QString &xAllKeys, const QString &xShow, bool x3Tier);

private:
    const DataContext &FContext;
    Hooks FHooks;
};
