// Site parameters (CMSKB) and company data.
#include "data/SiteParamsService.h"

#include "core/Global.h"
#include "core/Messages.h"
#include "core/TextUtils.h"
#include "data/DataContext.h"
#include "data/OwnQuery.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "platform/db/LockWaitStop.h"

using namespace Qt::StringLiterals;

namespace {

// The value lists given to RunSQL follow the order of the placeholders in these statements. The
// update names KB002 before KB001, so its list is value first, then key.
const QString kSelectCMSKB = u"SELECT * FROM CMSKB WHERE KB001=:KB001 "_s;
const QString kInsertCMSKB
    = u" INSERT CMSKB (KB001,KB002,KB003,KB004) VALUES (:KB001,:KB002,:KB003,:KB004) "_s;
const QString kUpdateCMSKB = u" UPDATE CMSKB SET KB002=:KB002 WHERE KB001=:KB001 "_s;

// The default confirmation class of a customer.
QString defaultConfirmClass(const QString &customID)
{
    // The match is exact and case-sensitive. OXAR gives CONFIRMOXAR.CLASS1; an unlisted or empty
    // customer falls through to CONFIRMQN.CLASS1.
    for (const QString &customer : { u"PLV"_s, u"RQT"_s, u"UDKA"_s, u"OXAR"_s })
        if (customID == customer)
            return u"CONFIRM"_s + customer + u".CLASS1"_s;
    return u"CONFIRMQN.CLASS1"_s;
}

} // namespace

const QString SiteParamsService::CMSMQSelect = u"SELECT * FROM CMSMQ WHERE MQ001=:A "_s;

// The hooks are called without a test for emptiness, and an empty std::function throws when
// called, so the caller must set all three.
SiteParamsService::SiteParamsService(const DataContext &context, Hooks hooks)
    : FContext(context), FHooks(std::move(hooks))
{
}

// Reads a parameter and creates its row from the given default, type and description when it is
// missing. The stored value wins over the default from then on, so changing a default in the code
// does not alter sites that already have the row.
QString SiteParamsService::DoGetCMSKB(
    const QString &xID, const QString &xValue, const QString &xType, const QString &xPS)
{
    OwnQuery query = OwnQuery::company(FContext.Company, u"Query1"_s);
    // The insert has a query of its own so that the first one keeps its select and can run again
    // if the insert fails.
    OwnQuery writer = OwnQuery::company(FContext.Company, u"Query2"_s);
    FContext.PrepareSQL(&query, kSelectCMSKB, true);
    // A failed read returns the default without trying to insert, since it does not show that the
    // row is missing.
    if (!FContext.RunSQL(&query, QVariantList { xID }, 0, false))
        return xValue;
    // An existing row answers even when its KB002 is empty; the default does not replace an empty
    // value.
    if (!query.eof())
        return query.fieldByName(u"KB002"_s).asString();
    if (Glb->SQLType != dtACCESS) {
        FContext.PrepareSQL(&writer, kInsertCMSKB, true);
        if (FContext.RunSQL(&writer, QVariantList { xID, xValue, xType, xPS }, 0, false))
            return xValue;
        // Another program read it first and inserted its row meanwhile: that row answers.
        const QString error = Glb->runSqlError;
        // The error text was copied beforehand because this second read also goes through RunSQL,
        // which may replace runSqlError.
        query.close();
        if (FContext.RunSQL(&query, QVariantList { xID }, 0, false) && !query.eof())
            return query.fieldByName(u"KB002"_s).asString();
        // A stop (or a program told to end) gave the wait up: no box holds it.
        if (!error.isEmpty() && !plat::db::lockWaitStopStands())
            FHooks.showMessage(error);
        return xValue;
    }
    // On Access the row is added through the open result set instead of an INSERT statement. The
    // audit columns are filled after append, while the new row is being edited, and before post
    // writes it.
    try {
        query.append();
        FHooks.defaultManagerField(&query);
        query.fieldByName(u"KB001"_s).setAsString(xID);
        query.fieldByName(u"KB002"_s).setAsString(xValue);
        query.fieldByName(u"KB003"_s).setAsString(xType);
        query.fieldByName(u"KB004"_s).setAsString(xPS);
        query.post();
    } catch (const std::exception &) {
        // The row is not written; the default (or False) answers.
        if (query.state() != plat::db::DataSetState::Browse && query.active())
            query.cancel();
    }
    return xValue;
}

// True means that a row was found on a database other than Access and its update was sent. False
// covers a failed read, a newly inserted row and the whole Access branch, so it does not tell by
// itself that nothing was stored.
bool SiteParamsService::DoSetCMSKB(
    const QString &xID, const QString &xValue, const QString &xType, const QString &xPS)
{
    OwnQuery query = OwnQuery::company(FContext.Company, u"Query1"_s);
    OwnQuery writer = OwnQuery::company(FContext.Company, u"Query2"_s);
    FContext.PrepareSQL(&query, kSelectCMSKB, true);
    if (!FContext.RunSQL(&query, QVariantList { xID }, 0, true))
        return false;
    const bool exists = !query.eof();
    if (Glb->SQLType != dtACCESS) {
        // For an existing row just the value changes; xType and xPS are used when the row is
        // created. The Access branch below keeps the same rule.
        if (exists) {
            FContext.PrepareSQL(&writer, kUpdateCMSKB, true);
            FContext.RunSQL(&writer, QVariantList { xValue, xID }, 0, true);
            return true;
        }
        FContext.PrepareSQL(&writer, kInsertCMSKB, true);
        FContext.RunSQL(&writer, QVariantList { xID, xValue, xType, xPS }, 0, true);
        return false;
    }
    try {
        if (exists) {
            query.edit();
            // Called in both branches after edit or append, because the audit columns can be set
            // only while the row is in an editing state.
            FHooks.defaultManagerField(&query);
        } else {
            query.append();
            FHooks.defaultManagerField(&query);
            query.fieldByName(u"KB001"_s).setAsString(xID);
            query.fieldByName(u"KB003"_s).setAsString(xType);
            query.fieldByName(u"KB004"_s).setAsString(xPS);
        }
        query.fieldByName(u"KB002"_s).setAsString(xValue);
        query.post();
    } catch (const std::exception &) {
        // The row is not written; the default (or False) answers.
        if (query.state() != plat::db::DataSetState::Browse && query.active())
            query.cancel();
    }
    return false;
}

// Loads the site parameters into Glb. Since DoGetCMSKB inserts missing rows, a first run also
// fills CMSKB with the defaults and their descriptions. The order matters where a default depends
// on an earlier value, as with the customer and the confirmation class.
void SiteParamsService::GetAllCMSKB()
{
    // Only an exact upper-case Y switches a flag on; N is the default stored for a missing row.
    auto isOn = [this](const QString &key, const QString &description) {
        return DoGetCMSKB(key, u"N"_s, u"C"_s, description) == u"Y";
    };
    // The default serves twice: as the text stored for a missing row and as the answer when the
    // stored text is not a number. With _LAG_SECOND set to "abc" the result is 5.
    auto number = [this](const QString &key, int def, const QString &description) {
        return plat::strToIntDef(DoGetCMSKB(key, QString::number(def), u"N"_s, description), def);
    };

    Glb->isNAS_FTP = isOn(u"_UPDATE_FTP_NAS"_s, u" FTP SERVER 是否是NAS"_s);
    Glb->FTP_BasePath = DoGetCMSKB(u"_UPDATE_FTP_BASEPATH"_s, QString(), u"C"_s, u" NAS FTP 資料夾 "_s);
    // The current CustomID is the default here, so a missing row takes over the customer already
    // in use.
    const QString customID = DoGetCMSKB(u"_CUSTOMID"_s, Glb->CustomID, u"C"_s, u"客戶代號 ex: QN,OXAR "_s);
    // A DefaultCustomID that is already set takes precedence over the stored customer, and an
    // empty stored value leaves CustomID as it was.
    if (!customID.isEmpty() && Glb->DefaultCustomID.isEmpty())
        Glb->CustomID = customID;
    // The result is dropped here; the call makes sure that the row exists with its description so
    // that it can be filled in.
    DoGetCMSKB(u"_UPDATE_NET_USE_SELECT"_s, QString(), u"C"_s,
        u" ex: NET USE B: \\\\SERVER\\QN password /USER:user "_s);
    DoGetCMSKB(u"_UPDATE_NET_USE_DELETE"_s, u"NET USE B: /DELETE "_s, u"C"_s,
        u" 更新後刪除網路磁碟 NET USE B: /DELETE  "_s);
    Glb->isSystemControl = isOn(u"_ISSYSTEMCONTROL"_s, u" 是否有系統控制員  "_s);
    Glb->IsLogTimes = 0;

    DoGetCMSKB(u"_UPDATE_PATH"_s, QString(), u"C"_s,
        LangText(u"更新來源路徑,例如: \\\\server\\QN"_s, u"update source path,ex: \\\\server\\QN"_s));
    Glb->AUTO_CHECK_VER = isOn(u"_AUTO_CHECK_VER"_s, u"是否自動檢查內部網路更新"_s);
    Glb->OlapServer
        = DoGetCMSKB(u"_OLAP_SERVER"_s, Glb->SQLServer, u"C"_s, u" OlapServer IP or ComputerName "_s);
    Glb->DWHConnectString
        = DoGetCMSKB(u"_DWH_CONNECTSTRING"_s, QString(), u"C"_s, u" Data WareHouse ConnectString "_s);
    Glb->AttachPath = DoGetCMSKB(u"_ATTACH_PATH"_s, u"D:\\"_s, u"C"_s,
        u" 附件在Server端存放URL,走兩層也可以用.最好用NAS.\\\\NAS\\Public\\AttachFile\\[DBName] "_s);
    Glb->ActManager = DoGetCMSKB(u"_ACT_MANAGER"_s, QString(), u"C"_s, u" 會計主管員工代號 "_s);
    // Must follow the reading of _CUSTOMID, because the default is derived from Glb->CustomID.
    // Once stored, the class name stays even if the customer changes later.
    Glb->ConfirmClassName = DoGetCMSKB(
        u"_CONFIRM_CLASSNAME"_s, defaultConfirmClass(Glb->CustomID), u"C"_s, u" 確認員 ClassName "_s);
    Glb->DispatcherPath = DoGetCMSKB(
        u"_DISPATCHER_PATH"_s, u"D:\\Dispatcher"_s, u"C"_s, u" 派班產生報表PDF路徑.不要含DBName "_s);
    Glb->Report_modi = DoGetCMSKB(u"_REPORT_MODI"_s, QString(), u"C"_s, u" 客製報表格式共用路徑 "_s);
    Glb->KeyFilterIndex = number(u"_KEYFILTERINDEX"_s, 5, u" 查詢 條件預設 5：前包含 6：其中包含 "_s);
    Glb->lagSecond = number(u"_LAG_SECOND"_s, 5, u" CALL AP 超過秒數預設 5 "_s);
    const QString stockHost = u"http://localhost:9086"_s;
    Glb->stockApiUrl = DoGetCMSKB(u"_STOCK_API_HOST"_s, stockHost, u"C"_s, u" 股票API URL "_s + stockHost);
}

// Loads the common parameters into Glb->SysValue. When no row can be read it shows a message and
// leaves SysValue, DateKind and DateSymbol untouched, yet still returns true.
bool SiteParamsService::GetCMSMA()
{
    OwnQuery query = OwnQuery::company(FContext.Company, u"qryMain"_s);
    try {
        FContext.PrepareSQL(&query, u"SELECT * FROM CMSMA "_s, true);
        // A failed select is taken as a sign of missing tables: both are created and the same
        // prepared select runs once more.
        if (!FContext.RunSQL(&query, QVariant(), 0, true)) {
            FHooks.createTable(u"CMSMA"_s);
            FHooks.createTable(u"CMSML"_s);
            FContext.RunSQL(&query, QVariant(), 0, true);
        }
    } catch (const std::exception &) {
        // Reported by the runner; the row check below tells the rest.
    }
    // The order of the tests matters: first() is reached only on an open query, and eof is read
    // after the move to the first row.
    if (!query.active() || (query.first(), query.eof())) {
        FHooks.showMessage(u"ERROR:CMSMA no data!"_s);
        return true;
    }
    const int count = query.fieldCount();
    // One element more than there are columns, so that the index equals the number in the column
    // name: values[1] is MA001 and values[12] is MA012. Fields are looked up by name, and a number
    // without a column leaves its element empty.
    QStringList values(count + 1);
    for (int k = 1; k <= count; ++k) {
        try {
            if (const TField *field = query.findField(u"MA"_s + plat::formatZeroPad(k, 3)))
                values[k] = plat::trimRight(field->asString());
        } catch (const std::exception &) {
            // A column that cannot be read leaves its element empty.
            AppendProgramLog(u"CMSMA MA"_s + plat::formatZeroPad(k, 3) + u": "_s + plat::currentErrorText());
        }
    }
    // Element 0 is not a column; it carries the column count as text.
    values[0] = QString::number(count);
    Glb->SysValue = values;
    // MA001 is the kind of date, with 1 for an empty or non-numeric value. value() gives an empty
    // string for an index out of range, so a table with few columns does no harm here.
    Glb->DateKind = plat::strToIntDef(values.value(1), 1);
    Glb->DateSymbol = values.value(2);
    return true;
}

QString SiteParamsService::getCMSMQ(const QString &xFieldName, const QString &xMQ001)
{
    OwnQuery query = OwnQuery::company(FContext.Company, u"Query5"_s);
    if (FContext.PrepareSQL(&query, CMSMQSelect, true))
        FContext.RunSQL(&query, QVariantList { xMQ001 }, 0, true);
    // A failed read gives the same empty string as an unknown document type; callers cannot tell
    // them apart.
    if (!query.active())
        return QString();
    const TField &field = query.fieldByName(xFieldName); // a column the table lacks raises
    return query.eof() ? QString() : field.asString();
}
