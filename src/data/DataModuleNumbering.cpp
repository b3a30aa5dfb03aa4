// Document numbering: the operations of NumberingService.
#include "data/dmBase.h"

#include "data/NumberingService.h"

// Builds the service on the first call and keeps it in FNumbering. Its two callbacks return to
// this module, one for site parameters and one for application-server calls, so asking for a
// number may in turn create the service behind siteParams().
NumberingService &TdmBase::numbering()
{
    if (!FNumbering)
        FNumbering = std::make_unique<NumberingService>(
            FContext,
            [this](const QString &xID, const QString &xValue, const QString &xType, const QString &xPS) {
                return DoGetCMSKB(xID, xValue, xType, xPS);
            },
            [this](const QString &xService, const QVariant &xInput, const QString &xDBName,
                const QString &xServiceCom) { return DoApService(xService, xInput, xDBName, xServiceCom); });
    return *FNumbering;
}

bool TdmBase::GetAutoNo(const QString &xSeqTable, const QString &xHeadKeys, const QVariant &xHeadKeyValues,
    const QString &xDate, const QString &FDatabase, QString &xAutoNo)
{
    (void)FDatabase; // always the company database
    // The empty QString takes the place of the caller's database name; use GetAutoNo_DB when the
    // name has to count.
    return numbering().GetAutoNo(xSeqTable, xHeadKeys, xHeadKeyValues, xDate, QString(), xAutoNo);
}

bool TdmBase::GetAutoNo_DB(const QString &xSeqTable, const QString &xHeadKeys, const QVariant &xHeadKeyValues,
    const QString &xDate, const QString &FDatabase, QString &xAutoNo)
{
    // The one difference from GetAutoNo is that FDatabase is passed on to the service here.
    return numbering().GetAutoNo(xSeqTable, xHeadKeys, xHeadKeyValues, xDate, FDatabase, xAutoNo);
}

bool TdmBase::QueryMaxSeq(const QString &xSeqTable, const QString &xHeadKeys, const QVariant &xHeadKeyValues,
    const QString &xDate, const QString &xNoUse, const QString &FDatabase, QString &xAutoNo)
{
    (void)xNoUse;
    // Because it goes through GetAutoNo, FDatabase has no effect here either, and xNoUse does not
    // exclude or change any number.
    return GetAutoNo(xSeqTable, xHeadKeys, xHeadKeyValues, xDate, FDatabase, xAutoNo);
}

int TdmBase::GetSerial(TField *xField, const QString &xTable)
{
    // Only the name of the field is used, not its value. A null field gives -1 without reaching
    // the numbering service, so callers have to test for -1 before they use the result as a
    // serial.
    return xField ? GetSerial2(xField->fieldName(), xTable) : -1;
}

int TdmBase::GetSerial2(const QString &xField, const QString &xTable)
{
    return numbering().GetSerial2(xField, xTable);
}

int TdmBase::GetSerial3(const QString &xField, const QString &xTable, int xWidth)
{
    return numbering().GetSerial3(xField, xTable, xWidth);
}

QString TdmBase::GetTableKey(const QString &xTable, const QString &xDefault, int xLen)
{
    return numbering().GetTableKey(xTable, xDefault, xLen);
}

QString TdmBase::DoGetTAXMC211(const QString &xMC009, const QString &xMC002)
{
    return numbering().DoGetTAXMC211(xMC009, xMC002);
}

QString TdmBase::DoGetVIPNO()
{
    return numbering().DoGetVIPNO();
}

QString TdmBase::GetPOSNO(const QString &xTable, const QString &xKeyField, const QString &xStoreno,
    const QString &xDate, const QString &xPosID)
{
    return numbering().GetPOSNO(xTable, xKeyField, xStoreno, xDate, xPosID);
}

QString TdmBase::DoGeneMB013(const QString &xMB005)
{
    return numbering().DoGeneMB013(xMB005);
}

QString TdmBase::GetBarcode19(TDataSet *xDataSet, bool isNew)
{
    return numbering().GetBarcode19(xDataSet, isNew);
}

QString TdmBase::DoGeneINVMB001(const QString &mKind, const QString &mModel, const QString &mSize,
    const QString &mColor, const QString &mSup_NO, bool &mFound, bool isNew)
{
    return numbering().DoGeneINVMB001(mKind, mModel, mSize, mColor, mSup_NO, mFound, isNew);
}
