/*
 * Picks the posting engine for a transaction code, runs it and reduces its counts to one verdict.
 * A fixed list says which codes exist and a separate table holds their creators, so a listed code
 * runs only once a creator is registered for it. The engine's text goes back in xErrMsg and its
 * message reference in xResultDesc, which the host class then formats through the system database.
 */
#include "posting/framework/ConfirmM.h"

#include "core/Global.h"
#include "core/Messages.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "posting/framework/ConfirmD.h"
#include "posting/framework/Confirm_MT.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

QStringList buildCodes()
{
    QStringList codes { u"TXNPOSPI35"_s };
    // The number is padded to three digits, so 7 gives TXNMODI007; creators() must build its keys
    // the same way to match this list.
    for (int i = 1; i <= 30; ++i)
        codes << u"TXNMODI%1"_s.arg(i, 3, 10, QChar(u'0'));
    codes << QStringList { u"TXNACRI02"_s, u"TXNACRI03"_s, u"TXNACRI06"_s, u"TXNACPI02"_s, u"TXNACPI03"_s,
        u"TXNACTI10"_s, u"TXNACTI80"_s, u"TXNBOMI04"_s, u"TXNCOPI05"_s, u"TXNCOPI06"_s, u"TXNCOPI07"_s,
        u"TXNCOPI08"_s, u"TXNCOPI09"_s, u"TXNBCSI05"_s, u"TXNBCSI12"_s, u"TXNBCSI15"_s, u"TXNBCSI16"_s,
        u"TXNBCSI17"_s, u"TXNBCSI18"_s, u"TXNEPSI05"_s, u"TXNEPSI06"_s, u"TXNEPSI07"_s, u"TXNEPSI08"_s,
        u"TXNEPSI10"_s, u"TXNEPSI11"_s, u"TXNINVI05"_s, u"TXNINVI06"_s, u"TXNINVI07"_s, u"TXNINVI08"_s,
        u"TXNINVI11"_s, u"TXNINVI12"_s, u"TXNMOCI02"_s, u"TXNMOCI03"_s, u"TXNMOCI04"_s, u"TXNMOCI05"_s,
        u"TXNMOCI06"_s, u"TXNMOCI07"_s, u"TXNMOCI11"_s, u"TXNMOCI12"_s, u"TXNPALI12"_s, u"TXNPALI15"_s,
        u"TXNPALI19"_s, u"TXNPALI20"_s, u"TXNPCMI04"_s, u"TXNPCMI05"_s, u"TXNPCMI06"_s, u"TXNPCMI07"_s,
        u"TXNPURI03"_s, u"TXNPURI05"_s, u"TXNPURI07"_s, u"TXNPURI08"_s, u"TXNPURI09"_s, u"TXNPURI13"_s,
        u"TXNPURI11"_s, u"TXNQMSI07"_s, u"TXNQMSI08"_s, u"TXNQMSI09"_s, u"TXNNOTI02"_s, u"TXNQMSI10"_s };
    return codes;
}

// The table is built on the first call, so it is ready however early a registration comes. Each
// creator captures its own i by value.
QHash<QString, TxnEngineCreator> &creators()
{
    static QHash<QString, TxnEngineCreator> table = [] {
        QHash<QString, TxnEngineCreator> built;
        for (int i = 1; i <= 30; ++i)
            built.insert(u"TXNMODI%1"_s.arg(i, 3, 10, QChar(u'0')), [i] { return CreateTxnMODI(i); });
        return built;
    }();
    return table;
}

} // namespace

const QStringList &TxnCodes()
{
    static const QStringList codes = buildCodes();
    return codes;
}

TxnEngineCreator SetTxnEngineCreator(const QString &xCode, TxnEngineCreator xCreator)
{
    const QString code = xCode.toUpper();
    if (!TxnCodes().contains(code))
        throw plat::Error(u"找不到確認段:"_s + code);
    // Copied out before the table changes. Passing this value back later restores the earlier
    // state, since an empty creator removes the entry.
    TxnEngineCreator previous = creators().value(code);
    if (xCreator)
        creators().insert(code, std::move(xCreator));
    else
        creators().remove(code);
    return previous;
}

// Unlike SetTxnEngineCreator, a code outside the list does not raise here; it gives an empty
// creator, and the lookup adds no entry.
TxnEngineCreator TxnEngineCreatorOf(const QString &xCode)
{
    return creators().value(xCode.toUpper());
}

QString TxnNotBuiltText(const QString &xCode)
{
    // In the words the menu uses for a program that is not built yet.
    return LangText(u"確認段 "_s + xCode + u" 尚未提供!"_s, u"Posting "_s + xCode + u" is not built yet!"_s);
}

bool ConfirmByTxnCode(const QVariant &xOption, QObject *AOwner, QString &xErrMsg, QVariant &xResultDesc,
    TDataSet *qryMaster, TdmBase *xDataModule, TbaseTxnDM *xCaller)
{
    (void)AOwner;
    xResultDesc = QVariant();
    bool result = false;
    try {
        QVariantList option = xOption.toList();
        // An empty option list gives an empty code, which the list check below turns away;
        // option[0] further down therefore exists.
        const QString code = option.value(0).toString().toUpper();
        if (!TxnCodes().contains(code)) {
            plat::showText(u"找不到確認段:"_s + code);
            return false;
        }
        const TxnEngineCreator create = creators().value(code);
        if (!create) {
            xErrMsg = TxnNotBuiltText(code);
            return false;
        }
        std::unique_ptr<TbaseTxnDM> engine = create();
        option[0] = engine->TxnCode().toUpper();
        engine->setOption(QVariant(option));
        engine->qryMaster = qryMaster;
        engine->setDataModule(xDataModule);
        engine->FCaller = xCaller;
        // Declared after engine, so it is destroyed first, while the engine still lives. It runs
        // on a raise too, before the catch block reads xErrMsg.
        struct CopyBack {
            TbaseTxnDM &engine;
            QString &errMsg;
            ~CopyBack() { errMsg = engine.QrErrorDescript(); }
        } copyBack { *engine, xErrMsg };
        bool done = false;
        // The verdict comes from the counters, not from done: 3 lines counted with no rollback and
        // no failed document is true, 0 lines counted is false.
        engine->DoIt(done);
        xResultDesc = engine->ResultDesc();
        // A document left unconfirmed after its lines were counted fails the run too.
        result = engine->Rollbacks() == 0 && engine->Total() > 0 && engine->DocumentFailures().isEmpty();
    } catch (...) {
        // The engine's own texts came back already; the failure that ended it follows them.
        QString failure = plat::currentErrorText();
        if (failure.isEmpty())
            failure = u"確認中斷"_s;
        // An engine text "A" and a failure "B" give "A B".
        xErrMsg = xErrMsg.isEmpty() ? failure : xErrMsg + u' ' + failure;
        result = false;
    }
    return result;
}

TPostingFactoryHost::TPostingFactoryHost(std::function<TdmBase *()> xDataModule)
    : FDataModule(std::move(xDataModule))
{
}

bool TPostingFactoryHost::ConfirmByTxnCode(
    const QVariantList &xOption, QObject *AOwner, QString &xErrMsg, TDataSet *qryMaster, QString &xResultDesc)
{
    QVariant desc;
    // The leading :: reaches the free function, which the member of the same name would otherwise
    // hide.
    const bool done = ::ConfirmByTxnCode(
        QVariant(xOption), AOwner, xErrMsg, desc, qryMaster, FDataModule ? FDataModule() : nullptr);
    xResultDesc.clear();
    if (!desc.isNull() && desc.isValid() && Glb && Glb->MainConnection) {
        // Done whatever the verdict, so a failed run can carry a description too. A reference with
        // fewer than three elements passes an invalid sub-description.
        const QString text
            = TbaseTxnDM::MessageText(*Glb->MainConnection, desc, desc.toList().value(2), Glb->SYSDBName);
        xResultDesc = text;
    }
    return done;
}
