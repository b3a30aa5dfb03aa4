// Attachment library client.
#include "core/TextUtils.h"
#include "data/dmBase.h"

#include "data/AttachClient.h"
#include "platform/AppServer.h"
#include "platform/Errors.h"

using namespace Qt::StringLiterals;

namespace {

const QString docServerName = u"DU_ZidivodO.Class1"_s;
} // namespace

// FDocLibHolder owns the client and DocLib only points into it. Both must be replaced together, or
// DocLib would point to a destroyed object.
void TdmBase::createDocLib()
{
    FDocLibHolder = std::make_shared<TDMSTierClient>(*this);
    DocLib = FDocLibHolder.get();
}

// Checks the file in first and then applies the attachment row, because the row needs the document
// ID and revision that CheckIn returns. A failed connection returns false, but a negative CheckIn
// result throws, so callers have to handle both.
bool TdmBase::AttachFileCheckIn(const QString &xPrid, const QString &xKeyValues, const QString &xCompanyID,
    const QString &xDBName, const QString &xUserID, const QString &xCategory, const QString &KeyFields,
    const QString &xConnectionString, const QString &xFile, QString &xDocID, QString &xRevision)
{
    DocLib->DBName = xDBName;
    DocLib->CompanyID = xCompanyID;
    // Connects only when no service object is there yet; a connection made here is left open.
    if (!plat::appServerObject(Glb->ZTServiceObject) && !DoSocketConnect())
        return false;
    // The last three entries stay empty until CheckIn has answered; they are filled below by
    // position, so the order of the list is fixed.
    QVariantList row { xPrid, xKeyValues, xCompanyID, xUserID, xCategory, KeyFields, FileNameOfPath(xFile),
        QString(), QString(), QString() };
    const QVariant input = QVariantList { xUserID, xFile, QString(), QString(), QString() };
    DocLib->Init(QVariantList { xCompanyID, xDBName, xConnectionString });
    // Connect answers with a text, and an empty one means success.
    if (!DocLib->Connect(Glb->ZTAppServer, docServerName, Glb->AppServerPort).isEmpty()) {
        ShowMessage(u"XXX 文件管理 連線失敗(dm.DocLib.Connect)!"_s);
        return false;
    }
    QVariant output;
    const int result = DocLib->CheckIn(input, output);
    if (result < 0)
        throw plat::Error(u" CheckIn fail !! error code = %1"_s.arg(result));
    xDocID = output.toList().value(0).toString();
    xRevision = output.toList().value(1).toString();
    row[7] = xDocID;
    row[8] = xRevision;
    row[9] = u"001"_s;
    QVariant applied;
    DocLib->Apply(3, QVariantList { QVariant(row), QVariant() }, applied);
    // Only this second Apply decides the result, where 0 is success; the result of the Apply
    // before it is not looked at.
    return DocLib->Apply(1, QVariantList { QVariant(row), QVariant() }, applied) == 0;
}

// Joins the values of the comma-separated key fields with "||" and leaves the rest to
// AttachFileCheckOut2: fields holding A01 and 0002 give "A01||0002".
bool TdmBase::AttachFileCheckOut(TDataSet *xDataSet, const QString &xPrid, const QString &xUserID,
    const QString &xPath, const QString &xKeys, QString &xReturn)
{
    QString values;
    for (const QString &key : xKeys.split(u',')) {
        if (!values.isEmpty())
            values += u"||"_s;
        values += xDataSet->fieldByName(key).asString();
    }
    return AttachFileCheckOut2(values, xPrid, xUserID, xPath, xKeys, xReturn);
}

// Looks up the matching attachments and checks each out to xPath. xReturn receives the first
// output value of each successful check-out, joined with "||".
bool TdmBase::AttachFileCheckOut2(const QString &xFieldValues, const QString &xPrid, const QString &xUserID,
    const QString &xPath, const QString &, QString &xReturn)
{
    xReturn.clear();
    DocLib->DBName = Glb->ApDBName;
    DocLib->CompanyID = CompanyID;
    DocLib->Connect(Glb->ZTAppServer, docServerName, Glb->AppServerPort);
    DocLib->Init(QVariantList { Glb->ApDBName, Glb->ApDBName, Glb->ApConnectionString });
    // The condition with its values as parameters.
    QString condition = u" WK001=:WK001"_s;
    // Parameters are matched by position, so each condition added below must append its value in
    // the same step. With only the company set, the text is " WK001=:WK001 and WK003=:WK003" and
    // the list holds xPrid and CompanyID.
    QVariantList values { xPrid };
    if (!xFieldValues.isEmpty()) {
        condition += u" and WK002=:WK002"_s;
        values.append(xFieldValues);
    }
    if (!CompanyID.isEmpty()) {
        condition += u" and WK003=:WK003"_s;
        values.append(CompanyID);
    }
    if (!xUserID.isEmpty()) {
        condition += u" and WK004=:WK004"_s;
        values.append(xUserID);
    }
    QVariant rows;
    if (GetAttachments(QVariantList { condition, QVariant(values) }, rows) != 0) {
        ShowMessage(u"PR錯誤:GetAttachments ."_s);
        return false;
    }
    for (const QVariant &item : rows.toList()) {
        const QVariantList row = item.toList();
        QVariant output;
        // Entries 2 and 3 are WK008 and WK009 in the row layout that GetAttachments builds.
        const QVariant input = QVariantList { xUserID, u"R"_s, row.value(2), row.value(3), xPath };
        // A document that fails to check out is skipped; the method still returns true, and
        // xReturn then lacks that entry.
        if (DocLib->CheckOut(input, output) >= 0) {
            if (!xReturn.isEmpty())
                xReturn += u"||"_s;
            xReturn += output.toList().value(0).toString();
        }
    }
    return true;
}

// xInput: the condition text, or [condition with ":NAME" parameters, their values in order].
int TdmBase::GetAttachments(const QVariant &xInput, QVariant &xOutput)
{
    const bool withValues = xInput.typeId() == QMetaType::QVariantList;
    const QString condition = withValues ? xInput.toList().value(0).toString() : xInput.toString();
    const QVariantList values = withValues ? xInput.toList().value(1).toList() : QVariantList();
    // The dataset is shared by all calls, so an earlier result is closed before the statement
    // changes.
    cdsF2WinData.close();
    cdsF2WinData.setSQLText(u" select * from MTRWK where "_s + condition);
    try {
        // Stops at the shorter of the two lists: surplus values are ignored and surplus parameters
        // stay unset.
        for (int i = 0; i < values.size() && i < cdsF2WinData.Params().count(); ++i)
            cdsF2WinData.Params()[i].setAsString(values[i].toString());
        cdsF2WinData.open();
    } catch (const std::exception &) {
        cdsF2WinData.close();
        xOutput = QVariant();
        return -1;
    }
    xOutput = QVariant();
    QVariantList rows;
    for (cdsF2WinData.first(); !cdsF2WinData.eof(); cdsF2WinData.next()) {
        auto text = [this](const QString &name) { return cdsF2WinData.fieldByName(name).asString(); };
        // AttachFileCheckOut2 reads these entries by index, so their order must not change.
        rows.append(QVariant(QVariantList { text(u"WK007"_s), text(u"WK004"_s), text(u"WK008"_s),
            text(u"WK009"_s), QString(text(u"WK010"_s) + u' ' + text(u"WK011"_s)), text(u"WK005"_s) }));
    }
    // Without rows xOutput stays an invalid QVariant, whose toList() is empty, so a loop over it
    // simply does nothing.
    if (!rows.isEmpty())
        xOutput = rows;
    cdsF2WinData.close();
    return 0;
}
