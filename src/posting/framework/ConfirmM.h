// The posting factory: ConfirmByTxnCode runs the engine of a transaction code
// ("TXN" + program code) over the documents its options name. The code table
// lists every code the system confirms through; a code whose engine is not built
// yet answers false with a text that says so.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"
#include "jobs/PostingHost.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QObject;
class TbaseTxnDM;
class TdmBase;

using TxnEngineCreator = std::function<std::unique_ptr<TbaseTxnDM>()>;

// The 90 codes in the order the factory tests them.
QN_CORE_EXPORT const QStringList &TxnCodes();
// The creator of a code's engine (empty when not built yet); a code not in the
// list raises. Returns the creator it replaces.
QN_CORE_EXPORT TxnEngineCreator SetTxnEngineCreator(const QString &xCode, TxnEngineCreator xCreator);
// Registers Engine (a TbaseTxnDM) as the creator of a code's engine.
template<class Engine> void RegisterTxnEngine(const QString &xCode)
{
    SetTxnEngineCreator(xCode, [] { return std::unique_ptr<TbaseTxnDM>(new Engine()); });
}
QN_CORE_EXPORT TxnEngineCreator TxnEngineCreatorOf(const QString &xCode);
// "確認段 <code> 尚未提供!" (in the installation's language): the answer for a code
// whose engine is not built.
QN_CORE_EXPORT QString TxnNotBuiltText(const QString &xCode);

// True when the run rolled back no line, counted at least one and left no
// document unconfirmed after its lines (TbaseTxnDM::DocumentFailures). xErrMsg gets
// the engine's result text; xResultDesc its message reference. A code not in the
// list shows "找不到確認段:" + code and leaves xErrMsg as it was. xDataModule is
// the run's data module (its database name, counters, document numbers and
// message log); the engine reaches no other. xCaller: the run that starts this
// one (a chained run), which shares the locks of its documents with it.
QN_CORE_EXPORT bool ConfirmByTxnCode(const QVariant &xOption, QObject *AOwner, QString &xErrMsg,
    QVariant &xResultDesc, TDataSet *qryMaster, TdmBase *xDataModule, TbaseTxnDM *xCaller = nullptr);

// The factory as the forms' and jobs' PostingHost: the result description is the
// formatted MSGCHT message of the engine's ResultDesc, or empty. xDataModule
// answers the data module of each run (the program's, once it is logged in).
class QN_CORE_EXPORT TPostingFactoryHost : public PostingHost {
public:
    explicit TPostingFactoryHost(std::function<TdmBase *()> xDataModule);
    bool ConfirmByTxnCode(const QVariantList &xOption, QObject *AOwner, QString &xErrMsg, TDataSet *qryMaster,
        QString &xResultDesc) override;

private:
    std::function<TdmBase *()> FDataModule;
};
