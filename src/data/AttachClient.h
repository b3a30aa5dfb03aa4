// The attachment library client: calls the document service of the application
// server, moves file contents to and from its file store in blocks and keeps
// the attachment index MTRWK of the company database.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QVariant>

class TdmBase;

class QN_CORE_EXPORT TDMSTierClient {
public:
    explicit TDMSTierClient(TdmBase &dm);
    void DataModuleCreate() { }
    void DataModuleDestroy() { }

    QString DefaultDMSCPath;
    QString FPhyFilePrefix;
    QVariant FAPPServer;
    QString CompanyID;
    QString DBName;

    // Bytes per block of a transfer (set again by every Connect).
    static inline int BlockSize = 65536;
    // Position (0..100) of the transfer progress after the last block.
    int ProgressPosition = 0;

    QVariant getAPServer();
    QString Connect(const QString &xAddress, const QString &xServerName, int xPort);
    int Init(const QVariant &xData);
    int CheckIn(const QVariant &vInput, QVariant &vOutput);
    int CheckOut(const QVariant &vInput, QVariant &vOutput);
    int putFile(const QString &sLocalName, const QString &sRemoteName);
    int getFile(const QString &sRemoteName, const QString &sLocalName);
    int Apply(int xType, const QVariant &xInput, QVariant &xOutput);
    QString GetMaxSeq(const QVariant &xValue);

    // The file store name of revision R of document D for the file name N.
    static QString RemoteFileName(
        const QString &prefix, const QString &docID, const QString &revision, const QString &fileName);

private:
    TdmBase &m_dm;
};
