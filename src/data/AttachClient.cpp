/*
 * Client side of the attachment library: it calls the application server object for check-in,
 * check-out and block transfers, and writes the MTRWK index directly through the data module's
 * qryCounter. Connect has to run first, because it fetches the path prefix from which CheckIn and
 * CheckOut build remote names. CheckIn registers a document and then uploads it with putFile;
 * CheckOut asks for the stored name and then downloads it with getFile. Both transfers go through
 * start, division and finish under one handle, and a negative server result ends them.
 */
#include "data/AttachClient.h"

#include "core/NowTexts.h"
#include "core/TextUtils.h"
#include "core/TransferProgress.h"
#include "data/dmBase.h"
#include "platform/AppServer.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Throws instead of returning null, so a server call chained onto the result always has an object
// to work on.
plat::AppServerObjectPtr serverOf(const QVariant &value)
{
    const plat::AppServerObjectPtr server = plat::appServerObject(value);
    if (!server)
        throw plat::Error(u"The document service is not connected"_s);
    return server;
}

// Percentage by integer division: 65536 of 200000 bytes gives 32. A total of 0 counts as finished,
// which also avoids dividing by zero for an empty file.
int progressOf(qint64 done, qint64 total)
{
    return total <= 0 ? 100 : int(done * 100 / total);
}

} // namespace

TDMSTierClient::TDMSTierClient(TdmBase &dm) : m_dm(dm) { }

QString TDMSTierClient::RemoteFileName(
    const QString &prefix, const QString &docID, const QString &revision, const QString &fileName)
{
    // Documents are grouped in folders of a thousand. The first character of docID is skipped and
    // up to nine following ones are read as a number: D000012345 gives 12345, rounded down to
    // 12000, so the folder is 0012000. Text that is not a number falls into 0000000.
    const int number = plat::strToIntDef(docID.mid(1, 9), 0) / 1000 * 1000;
    const QString folder = plat::formatZeroPad(number, 7);
    return JoinPath(prefix, folder + u'\\' + docID + u'.' + revision) + u'.' + fileName;
}

QVariant TDMSTierClient::getAPServer()
{
    // Connects only while no service object is held, so repeated calls reuse the one in Glb. A
    // failed connection yields a null pointer variant; callers here pass it through serverOf
    // before use.
    if (!plat::appServerObject(Glb->ZTServiceObject) && !m_dm.DoSocketConnect())
        return QVariant::fromValue(nullptr);
    return Glb->ZTServiceObject;
}

QString TDMSTierClient::Connect(const QString &, const QString &, int)
{
    DefaultDMSCPath = QDir::tempPath().left(260);
    BlockSize = 65536;
    if (!Glb->ZTAppServer.isEmpty()) {
        if (!plat::appServerObject(Glb->ZTServiceObject))
            m_dm.DoSocketConnect();
        FAPPServer = Glb->ZTServiceObject;
    } else {
        try {
            m_dm.MIDAS.open();
            FAPPServer = plat::appServerVariant(m_dm.MIDAS.appServer());
        } catch (const std::exception &) {
            FAPPServer = QVariant();
        }
    }
    // This return is the same empty text as after success; FAPPServer tells the two cases apart.
    // Only a failing getPathPrefix call returns a message.
    if (!plat::appServerObject(FAPPServer))
        return QString();
    try {
        QString service = u"getPathPrefix"_s;
        QVariant input = QVariantList { QString(), QString(), QString() };
        // CompanyID goes into the call context, so it must be set before Connect.
        const QVariant context = QVariantList { CompanyID, Glb->ApDBName, Glb->ApConnectionString };
        FPhyFilePrefix = serverOf(getAPServer())->GetService(service, input, context).toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

int TDMSTierClient::Init(const QVariant &xData)
{
    QVariant data = xData;
    return serverOf(getAPServer())->Init(data);
}

int TDMSTierClient::CheckIn(const QVariant &vInput, QVariant &vOutput)
{
    const QVariantList input = vInput.toList();
    const QString userID = input.value(0).toString();
    const QString localPath = input.value(1).toString();
    const plat::AppServerObjectPtr server = serverOf(getAPServer());
    QVariant in = vInput;
    // The server registers the document first, because the upload needs the document ID and
    // revision that it puts into vOutput.
    const int result = server->CheckIn(in, vOutput);
    if (result < 0)
        return result;
    const QString docID = vOutput.toList().value(0).toString();
    const QString revision = vOutput.toList().value(1).toString();
    const int sent
        = putFile(localPath, RemoteFileName(FPhyFilePrefix, docID, revision, FileNameOfPath(localPath)));
    // A negative upload result withdraws the revision just registered, so that no entry without
    // contents stays behind.
    if (sent < 0)
        server->Invalidate(QVariantList { userID, docID, revision });
    return sent;
}

int TDMSTierClient::CheckOut(const QVariant &vInput, QVariant &vOutput)
{
    QVariant in = vInput;
    const int result = serverOf(getAPServer())->CheckOut(in, vOutput);
    if (result < 0)
        return result;
    const QVariantList input = vInput.toList();
    QString folder = input.value(4).toString();
    // Input item 4 is the target folder; when it is empty the user's data path is used.
    if (folder.isEmpty())
        folder = Glb->MyDataPath;
    QVariantList output = vOutput.toList();
    const QString stored = output.value(0).toString();
    const QString localPath = JoinPath(folder, stored);
    if (output.isEmpty())
        output.append(QVariant());
    // Replaces the stored name by the full local path. This happens before the transfer, so the
    // caller sees the path even if getFile returns an error.
    output[0] = localPath;
    vOutput = output;
    return getFile(RemoteFileName(FPhyFilePrefix, input.value(2).toString(), input.value(3).toString(),
                       FileNameOfPath(stored)),
        localPath);
}

int TDMSTierClient::putFile(const QString &sLocalName, const QString &sRemoteName)
{
    QFile file(plat::paths::toLocal(sLocalName));
    if (!file.open(QIODevice::ReadOnly))
        throw plat::Error(u"Cannot open file \"%1\""_s.arg(sLocalName));
    const plat::AppServerObjectPtr server = serverOf(getAPServer());
    QString remote = sRemoteName;
    int handle = 0;
    int result = server->FSTStart(true, remote, handle);
    if (result < 0)
        return result;
    const qint64 size = file.size();
    qint64 sent = 0;
    ProgressPosition = 0;
    CopyProgress progress(sLocalName);
    int count = BlockSize;
    bool failed = false;
    while (count != 0) {
        // The loop ends only after an empty block has been sent: 150000 bytes go out as 65536,
        // 65536, 18928 and 0. The array is not shortened after a short read; count tells how much
        // of it is file data.
        QByteArray block(count, '\0');
        count = int(qMax<qint64>(file.read(block.data(), count), 0));
        sent += count;
        QVariant data = block;
        result = server->FSTDivision(true, handle, data, count);
        ProgressPosition = progressOf(sent, size);
        progress.setPosition(ProgressPosition);
        if (result < 0) {
            failed = true;
            break;
        }
    }
    // The transfer is finished only when no block was refused, and the finish result becomes the
    // result of the upload.
    if (!failed) {
        int total = int(size);
        result = server->FSTFinish(true, handle, total);
    }
    return result;
}

int TDMSTierClient::getFile(const QString &sRemoteName, const QString &sLocalName)
{
    const QString localPath = plat::paths::toLocal(sLocalName);
    QDir().mkpath(QFileInfo(localPath).absolutePath());
    QFile file(localPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw plat::Error(u"Cannot create file \"%1\""_s.arg(sLocalName));
    const plat::AppServerObjectPtr server = serverOf(getAPServer());
    QString remote = sRemoteName;
    int handle = 0;
    int result = server->FSTStart(false, remote, handle);
    if (result < 0)
        return result;
    // For a download a non-negative FSTStart result is the file size, used here only for the
    // progress.
    const qint64 total = result;
    ProgressPosition = 0;
    int count = BlockSize;
    bool failed = false;
    CopyProgress progress(sLocalName);
    do {
        QVariant data;
        count = BlockSize;
        result = server->FSTDivision(false, handle, data, count);
        if (result < 0) {
            failed = true;
            break;
        }
        // Only the first count bytes belong to the file. The number written then becomes count, so
        // an empty block ends the loop.
        const QByteArray bytes = data.toByteArray().left(count);
        count = int(file.write(bytes));
        ProgressPosition = progressOf(file.size(), total);
        progress.setPosition(ProgressPosition);
    } while (count != 0);
    if (!failed)
        result = server->FSTFinish(false, handle, count);
    if (result >= 0) {
        file.flush();
        // count is 0 when it goes into FSTFinish, and the written size must equal what it holds
        // afterwards. A non-empty file therefore passes only if FSTFinish stored the size there; a
        // mismatch gives -3015.
        result = file.size() == count ? 0 : -3015;
    }
    return result;
}

QString TDMSTierClient::GetMaxSeq(const QVariant &xValue)
{
    const QVariantList values = xValue.toList();
    TADOQuery &query = m_dm.qryCounter;
    query.close();
    query.setSQL(u" select max(WK005) from MTRWK where WK001 =:WK001 and WK002 =:WK002 and WK003 =:WK003"
                 u" and WK004 =:WK004"_s);
    query.paramByName(u"WK001"_s).setAsString(values.value(0).toString());
    query.paramByName(u"WK002"_s).setAsString(values.value(1).toString());
    query.paramByName(u"WK003"_s).setAsString(values.value(2).toString());
    query.paramByName(u"WK004"_s).setAsString(values.value(3).toString());
    QString text;
    try {
        query.open();
        text = query.fields().value(0) ? query.fields().value(0)->asString() : QString();
    } catch (...) {
        query.close();
        throw;
    }
    query.close();
    // Without index rows for the four keys the text is empty and the result is 000.
    return plat::formatZeroPad(plat::strToIntDef(plat::trim(text), 0), 3);
}

int TDMSTierClient::Apply(int xType, const QVariant &xInput, QVariant &xOutput)
{
    if (!m_dm.DoSocketConnect())
        return 0;
    QVariantList output { QString(), QString(), QVariant() };
    xOutput = output;
    // Only the first row of xInput is applied, and missing items read as empty texts.
    const QVariantList row = xInput.toList().value(0).toList();
    auto item = [&row](int index) { return row.value(index).toString(); };
    TADOQuery &query = m_dm.qryCounter;
    if (xType == 1) {
        output[0] = item(7);
        output[1] = item(8);
        xOutput = output;
        // GetMaxSeq uses the same qryCounter, so the number must be fetched before the insert is
        // prepared. A highest 007 gives 008, and no row gives 001.
        const QString seq = plat::formatZeroPad(
            plat::strToIntDef(GetMaxSeq(QVariantList { item(0), item(1), item(2), item(3) }), 0) + 1, 3);
        try {
            query.close();
            query.setSQL(
                u"insert into MTRWK (WK001,WK002,WK003,WK004,WK006,WK005,WK007,WK008,WK009,WK010,WK011,"
                u"WK012) values (:WK001,:WK002,:WK003,:WK004,:WK006,:WK005,:WK007,:WK008,:WK009,:WK010,"
                u":WK011,:WK012)"_s);
            // The order of the names is the order of the input items, not of the columns: item 4
            // goes to WK006, item 5 to WK012 and item 6 to WK007.
            const QStringList names { u"WK001"_s, u"WK002"_s, u"WK003"_s, u"WK004"_s, u"WK006"_s, u"WK012"_s,
                u"WK007"_s, u"WK008"_s, u"WK009"_s };
            for (int i = 0; i < names.size(); ++i)
                query.paramByName(names[i]).setAsString(item(i));
            query.paramByName(u"WK005"_s).setAsString(seq);
            query.paramByName(u"WK010"_s).setAsString(NowYMD());
            query.paramByName(u"WK011"_s).setAsString(NowHM5());
            query.execSQL();
        } catch (const std::exception &) {
            return -100;
        }
        output[2] = seq;
        xOutput = output;
        return 0;
    }
    if (xType == 3) {
        QString sql = u"delete from MTRWK where WK001=:WK001 and WK002=:WK002 and WK003=:WK003"_s;
        // An empty fourth key widens the delete to every WK004 value. The same test guards the
        // parameter below, which exists only when this text was added.
        if (!item(3).isEmpty())
            sql += u" and WK004=:WK004"_s;
        sql += u" and WK005 =:WK005"_s;
        try {
            query.close();
            query.setSQL(sql);
            query.paramByName(u"WK001"_s).setAsString(item(0));
            query.paramByName(u"WK002"_s).setAsString(item(1));
            query.paramByName(u"WK003"_s).setAsString(item(2));
            if (!item(3).isEmpty())
                query.paramByName(u"WK004"_s).setAsString(item(3));
            query.paramByName(u"WK005"_s).setAsString(item(9));
            query.execSQL();
        } catch (const std::exception &) {
            return -100;
        }
    }
    return 0;
}
