// What the maintenance forms and the jobs ask of the posting factory. The posting subsystem
// registers its factory here at start-up; until then confirming is refused with
// a message that posting is not available.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"

#include <QString>
#include <QVariant>

class QObject;

class QN_CORE_EXPORT PostingHost {
public:
    virtual ~PostingHost();
    // Creates the engine named by element 0 of xOption ("TXN" + transaction code),
    // runs it with the options and the master dataset; True when it counted at
    // least one document and rolled none back. xErrMsg: the engine's error text.
    virtual bool ConfirmByTxnCode(const QVariantList &xOption, QObject *AOwner, QString &xErrMsg,
        TDataSet *qryMaster, QString &xResultDesc)
        = 0;
};

// The registered host (null when none); registering null removes it.
QN_CORE_EXPORT PostingHost *postingHost();
QN_CORE_EXPORT void RegisterPostingHost(PostingHost *xHost);
// "過帳功能尚未提供,無法確認!": shown when confirming finds no registered host.
QN_CORE_EXPORT QString PostingNotAvailableText();
