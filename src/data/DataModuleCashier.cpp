// Cashier services.
#include "data/dmBase.h"

#include "core/Global.h"
#include "core/TextUtils.h"
#include "platform/DelphiFormat.h"
#include "platform/DelphiText.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"

using namespace Qt::StringLiterals;

namespace {

const QString kPos = u"POS"_s;

// The store code lives in the INI file for the "JOIN" programs, else in the site parameters.
bool storeInIni()
{
    return Glb->ExeFile.toUpper().startsWith(u"JOIN"_s);
}

} // namespace

bool TdmBase::PosSetLoad()
{
    if (Glb->CustomID == u"VBQ")
        return true;
    try {
        PosSet.PosID = ReadProgramIni(kPos, u"POSID"_s, QString());
        if (storeInIni()) {
            PosSet.StoreNO = ReadProgramIni(kPos, u"STORENO"_s, QString());
            if (PosSet.StoreNO.isEmpty()) {
                QString answer = PosSet.StoreNO + u',' + PosSet.PosID;
                plat::messages().input(u"初始設定"_s, u"輸入門市代號,機台代號"_s, answer);
                PosSet.StoreNO = GetToken(answer, u","_s, 1);
                PosSet.PosID = GetToken(answer, u","_s, 2);
                WriteProgramIni(kPos, u"STORENO"_s, PosSet.StoreNO);
                WriteProgramIni(kPos, u"POSID"_s, PosSet.PosID);
            }
        } else {
            PosSet.StoreNO = DoGetCMSKB(u"_STORENO"_s, u"001"_s, u"C"_s, u"門市代號"_s);
        }
        PrepareSQL(&qryUty, u"SELECT * FROM POSMA WHERE POSID=:A "_s, false);
        if (RunSQL(&qryUty, QVariantList { PosSet.PosID }, 0, false) && !qryUty.isEmpty())
            PosSet.PosKind = qryUty.fieldByName(u"KIND"_s).asString();
        qryUty.close();
        PosSet.StoreName.clear();
        PosSet.TaxHead = ReadProgramIni(kPos, u"TAXHEAD"_s, u"**"_s);
        PosSet.lTaxCount = plat::strToIntDef(plat::trim(ReadProgramIni(kPos, u"TAXCOUNT"_s, u"0"_s)), 0);
        PosSet.isBackOffice = DoGetCMSKB(u"_isBackOffice"_s, u"N"_s, u"C"_s, u" Y:是後台 N:前台"_s) == u"Y";
    } catch (...) {
        // The terminal and the store are read all the same.
    }
    GetPOSMA(PosSet.PosID);
    GetPOSMC(PosSet.StoreNO);
    return false;
}

bool TdmBase::PosSetSave()
{
    WriteProgramIni(kPos, u"POSID"_s, PosSet.PosID);
    if (storeInIni())
        WriteProgramIni(kPos, u"STORENO"_s, PosSet.StoreNO);
    else
        DoSetCMSKB(u"_STORENO"_s, PosSet.StoreNO, u"C"_s, u"門市代號"_s);
    WriteProgramIni(kPos, u"TAXHEAD"_s, PosSet.TaxHead);
    WriteProgramIni(kPos, u"TAXCOUNT"_s, QString::number(PosSet.lTaxCount));
    DoSetCMSKB(u"_isBackOffice"_s, PosSet.isBackOffice ? u"Y"_s : u"N"_s, u"C"_s, u" Y:是後台 N:前台"_s);
    return false;
}

bool TdmBase::GetPOSMC(const QString &xMC001)
{
    if (xMC001.isEmpty())
        return false;
    PrepareSQL(&qryUty, u"SELECT * FROM POSMC WHERE MC001=:MC001 "_s, false);
    if (!RunSQL(&qryUty, QVariantList { xMC001 }, 0, false))
        return false;
    if (qryUty.recordCount() == 1) {
        PosSet.StoreName = qryUty.fieldByName(u"MC002"_s).asString();
        PosSet.AreaNO = qryUty.fieldByName(u"MC005"_s).asString();
        PosSet.isClerkChange = qryUty.fieldByName(u"CLERKCHANGE"_s).asString() == u"Y";
        PosSet.POSMC006 = qryUty.fieldByName(u"MC006"_s).asString();
    }
    qryUty.close();
    return true;
}

bool TdmBase::GetPOSMA(const QString &xMA001)
{
    if (xMA001.isEmpty())
        return false;
    PrepareSQL(&qryUty, u"SELECT * FROM POSMA WHERE POSID=:POSID "_s, false);
    if (!RunSQL(&qryUty, QVariantList { xMA001 }, 0, false))
        return false;
    if (qryUty.recordCount() == 1)
        qryUty.close();
    PosSet.isPrinterError = false;
    PosSet.iNoneCash = 0;
    return true;
}

QString TdmBase::GetPOSMD(const QString &, const QString &, const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::GetPOSMD"_s);
}

QList<int> TdmBase::CheckPOSMD(const QString &, const QString &, const QString &, double)
{
    plat::notBuiltYet(u"TdmBase::CheckPOSMD"_s);
}

QString TdmBase::getPOSMC042(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::getPOSMC042"_s);
}

QString TdmBase::CalcPOSMC028(const QString &)
{
    plat::notBuiltYet(u"TdmBase::CalcPOSMC028"_s);
}

QString TdmBase::PosBillKind(TDataSet *)
{
    plat::notBuiltYet(u"TdmBase::PosBillKind"_s);
}

bool TdmBase::DoPOSTBDiscount(const QString &, const QString &)
{
    plat::notBuiltYet(u"TdmBase::DoPOSTBDiscount"_s);
}

void TdmBase::checkPOSMQ()
{
    plat::notBuiltYet(u"TdmBase::checkPOSMQ"_s);
}
