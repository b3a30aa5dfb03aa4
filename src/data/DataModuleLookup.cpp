// Lookup windows, stored queries and validation.
#include "data/dmBase.h"

#include "platform/DelphiText.h"
#include "platform/Errors.h"

using namespace Qt::StringLiterals;

bool TdmBase::GetMySQL(const QString &xKind, const QString &xID, QString &xSQL, QString &xReturn,
    QString &xWhere, QString &xOrder, QString &xPS, QString &xDisplay, QString &xMap)
{
    xSQL.clear();
    xReturn.clear();
    qryOpenWin.close();
    qryOpenWin.paramByName(u"MainTable"_s).setAsString(xKind);
    qryOpenWin.paramByName(u"ITEM"_s).setAsString(xID);
    qryOpenWin.open();
    const bool found = !qryOpenWin.isEmpty();
    if (found) {
        xSQL = qryOpenWin.fieldByName(u"SQLSelect"_s).asString();
        xReturn = qryOpenWin.fieldByName(u"SQLReturn"_s).asString();
        xWhere = qryOpenWin.fieldByName(u"SQLWhere"_s).asString();
        xPS = qryOpenWin.fieldByName(u"PS"_s).asString();
        xDisplay = qryOpenWin.fieldByName(u"Display"_s).asString();
        xMap = qryOpenWin.fieldByName(u"MAP"_s).asString();
        xOrder = qryOpenWin.fieldByName(u"SQLOrder"_s).asString();
    }
    qryOpenWin.close();
    return found;
}

bool TdmBase::GetOpenWin(const QString &xKind, const QString &xID)
{
    return GetMySQL(xKind, xID, SQLSelect, SQLReturn, SQLWhere, SQLOrder, SQLPS, SQLDisplay, SQLMap);
}

bool TdmBase::GetCustomID_OpenWin()
{
    if (GetOpenWin(u"_CUSTOMID"_s, u"001"_s)) {
        const QString customID = plat::trim(SQLSelect);
        if (!customID.isEmpty())
            Glb->CustomID = customID;
    }
    if (GetOpenWin(u"_SHOWLOGINMENU"_s, u"001"_s) && !Glb->ExeFile.isEmpty()
        && SQLSelect.contains(Glb->ExeFile))
        Glb->ShowLoginMenu = true;
    return false;
}

bool TdmBase::DoGetData1(
    const QString &, const QString &, const QString &, const QVariant &, QVariant &, bool)
{
    plat::notBuiltYet(u"TdmBase::DoGetData1"_s);
}

bool TdmBase::DoGetData0(
    const QString &, const QString &, const QString &, const QVariant &, QVariant &, bool)
{
    plat::notBuiltYet(u"TdmBase::DoGetData0"_s);
}

bool TdmBase::DoValidate(TField *, const QString &, const QString &, const QString &, const QString &,
    const QVariant &, QVariant &, const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::DoValidate"_s);
}

bool TdmBase::GetCheckData(TField *, const QString &, const QString &, const QVariant &, bool, QVariant &)
{
    plat::notBuiltYet(u"TdmBase::GetCheckData"_s);
}

bool TdmBase::SimpleCheck(TField *, const QString &, const QString &, const QString &, const QString &,
    const QString &, const QVariant &, const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::SimpleCheck"_s);
}

bool TdmBase::DoJSONOpenWin(const QString &, const QString &, const QVariant &, QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::DoJSONOpenWin"_s);
}

bool TdmBase::DoJSONValidate(
    const QString &, const QString &, const QString &, const QVariant &, QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::DoJSONValidate"_s);
}

bool TdmBase::DoJSONValidate(
    const QString &, const QString &, const QString &, const QString &, QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::DoJSONValidate"_s);
}
