/*
 * Applies one version of a sales order change to its order, or puts the old values back.
 * CheckPayStatus fills FMQ003 and FAllMaster, which steer the later steps, and runs the checks.
 * updateOtherTables2 then writes the order header once ahead of the lines and fills FMA087, which
 * the header updater needs. For an ordinary change each line is priced and passed to four
 * updaters. A change that closes the whole order skips both line steps and leaves the work to the
 * header updater. AfterDetailDone finally maintains MTPTE for certain versions of kind "27".
 */
#include "posting/engines/TxnCOPI07.h"

#include "core/NumberUtils.h"
#include "platform/Errors.h"
#include "platform/FormatText.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnCOPI07Registered = [] {
    RegisterTxnEngine<TxnCOPI07>(u"TXNCOPI07"_s);
    return true;
}();

// The change's old (QTYA) and new (QTYB) value: quantities in stock units
// (the whole part in the item's second unit) times price, exchange rate and
// the line's rate.
const QStringList kChangeValueSql {
    u"SELECT"_s, u"SUM((CASE"_s, u"WHEN (MA024='1') OR (AA.MD003 IS NULL) OR (AA.MD003=0) OR (AA.MD004=0)"_s,
    u"THEN (SIGN(TF109)*FLOOR(ABS(TF109)))+(TF109-(SIGN(TF109)*FLOOR(ABS(TF109))))-"_s,
    u"(SIGN(TF123)*FLOOR(ABS(TF123)))-(TF123-(SIGN(TF123)*FLOOR(ABS(TF123))))"_s,
    u"ELSE ((SIGN(TF109)*FLOOR(ABS(TF109)))+(((TF109-(SIGN(TF109)*FLOOR(ABS(TF109))))*1000)/AA.MD003)*AA.MD004)-"_s,
    u"((SIGN(TF123)*FLOOR(ABS(TF123)))+(((TF123-(SIGN(TF123)*FLOOR(ABS(TF123))))*1000)/AA.MD003)*AA.MD004)"_s,
    u"END)*TF113*TE112*TF121) AS QTYA,"_s, u"SUM((CASE WHEN (TF017='Y') THEN 0"_s,
    u"WHEN (MA024='1') OR (BB.MD003 IS NULL) OR (BB.MD003=0) OR (BB.MD004=0)"_s,
    u"THEN (SIGN(TF009)*FLOOR(ABS(TF009)))+(TF009-(SIGN(TF009)*FLOOR(ABS(TF009))))-"_s,
    u"(SIGN(TF123)*FLOOR(ABS(TF123)))-(TF123-(SIGN(TF123)*FLOOR(ABS(TF123))))"_s,
    u"ELSE ((SIGN(TF009)*FLOOR(ABS(TF009)))+(((TF009-(SIGN(TF009)*FLOOR(ABS(TF009))))*1000)/BB.MD003)*BB.MD004)-"_s,
    u"((SIGN(TF123)*FLOOR(ABS(TF123)))+(((TF123-(SIGN(TF123)*FLOOR(ABS(TF123))))*1000)/AA.MD003)*AA.MD004)"_s,
    u"END)*TF013*TE012*TF021) AS QTYB"_s, u"FROM $$CMSMA,$$COPTE,$$COPTF"_s,
    u"LEFT JOIN $$INVMB A ON A.MB001=TF105"_s, u"LEFT JOIN $$INVMB B ON B.MB001=TF005"_s,
    u"LEFT JOIN $$INVMD AA ON AA.MD001=A.MB001 AND AA.MD002=A.MB072"_s,
    u"LEFT JOIN $$INVMD BB ON BB.MD001=B.MB001 AND BB.MD002=B.MB072"_s,
    u"WHERE TE001=TF001 AND TE002=TF002 AND TE003=TF003 AND TF001=:TF001 AND TF002=:TF002 AND TF003=:TF003"_s
};

double numberOrZero(plat::db::Query &xQuery, const QString &xColumn)
{
    // A SUM over no rows still returns one row, holding null. That counts as 0 here, so a change
    // without lines has no value instead of an unreadable one.
    return xQuery.fieldByName(xColumn).isNull() ? 0 : lineUpdaters::number(xQuery, xColumn);
}

} // namespace

TxnCOPI07::TxnCOPI07()
{
    FTxnCode = u"TXNCOPI07"_s;
    // The version is a third key part, so it is given as the "other" column of both tables.
    // Without it the versions of one order could not be told apart by type and number.
    setTableRoles({ .master = u"COPTE"_s,
        .masterType = u"TE001"_s,
        .masterCode = u"TE002"_s,
        .masterStatus = u"TE029"_s,
        .masterTransDate = u"TE004"_s,
        .masterSlipDate = u"TE038"_s,
        .masterTransUser = u"TE039"_s,
        .masterOther = u"TE003"_s,
        .detail = u"COPTF"_s,
        .detailType = u"TF001"_s,
        .detailCode = u"TF002"_s,
        .detailSeq = u"TF004"_s,
        .detailStatus = u"TF019"_s,
        .detailOther = u"TF003"_s });
    aUpdCOPTDObj = std::make_unique<TUpdateCOPTD>(FTxnCode, Database1);
    aUpdCOPTCObj = std::make_unique<TUpdateCOPTC>(FTxnCode, Database1);
    aUpdCOPMBObj = std::make_unique<TUpdateCOPMB>(FTxnCode, Database1);
    aUpdCOPMFObj = std::make_unique<TUpdateCOPMF>(FTxnCode, Database1);
}

TxnCOPI07::~TxnCOPI07() = default;

QString TxnCOPI07::master(const QString &xColumn) const
{
    return QrySourceM.fieldByName(xColumn).asString();
}

void TxnCOPI07::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // Both are the current change's own, also for an exempt change and a type
    // without its row.
    FMQ003 = typeKind(master(sMFldSlipType));
    // Set anew for each change, before the exempt return below, because the line steps and
    // updateOtherTables2 branch on it even when the checks are skipped.
    FAllMaster = master(u"TE005"_s) == u"Y"_s;
    if (FMQ003 == u"27"_s && master(u"TE045"_s) == u"y"_s)
        return;
    // An action other than "A" or "B" has no checks of its own but still has to pass the version
    // order check. A failed check ends here, so the version order adds no second message.
    const bool passed = FAction == u"A"_s ? checkConfirm() : FAction == u"B"_s ? checkUnconfirm() : true;
    if (!passed)
        return;
    // Versions compare as integers: "10" comes after "9".
    checkVersionOrder(u"COPTE"_s, u"TE029"_s, Query1);
}

bool TxnCOPI07::checkConfirm()
{
    // The dates are compared as text, which gives the right order only while both have the same
    // fixed width with the year first. Equal dates pass.
    if (confirmDate < master(u"TE038"_s)) {
        refuse(u"變更日期不可小於單據日期!"_s, FSubResultDesc, u"100308"_s);
        return false;
    }
    if (creditRefused())
        return false;
    if (FMQ003 != u"27"_s)
        return true;
    // TF104 is the order line that a change line refers to. A change line whose order line has no
    // MTPTD row comes back with TD001 null, and one such row refuses the change.
    const std::optional<bool> missing = linesFound(
        { u" select TD001,TD002,TD003  from $$COPTF COPTF LEFT JOIN $$MTPTD MTPTD ON TF001=TD001 AND "
          u"TF002=TD002 AND TF104=TD003  "_s,
            u" where TF001=:TF001 AND TF002=:TF002 AND TF003=:TF003 AND TD001 IS NULL "_s });
    if (missing && *missing)
        refuse(u"該訂單有未產生採購單價之資料,請先產生再確認"_s, QVariantList { QString() }, u"100568"_s);
    Query1.close();
    // Three outcomes meet here. No value means that the statement failed and linesFound has
    // already refused, true means that the message above was given, and only a search that ran and
    // found nothing lets the confirm go on.
    return missing && !*missing;
}

bool TxnCOPI07::checkUnconfirm()
{
    // This stops the normal way back for a whole-order change. The exempt return in CheckPayStatus
    // goes past it, so the FAllMaster branches for taking back are still reached.
    if (master(u"TE005"_s) == u"Y"_s) {
        refuse(u"該變更單已整張結案, 不可取消確認!"_s, FSubResultDesc, u"100318"_s);
        return false;
    }
    const std::optional<bool> delivered
        = linesFound({ u" select TH001,TH002,TH003 from $$COPTF COPTF ,$$COPTH COPTH "_s,
            u" where TF001=:TF001 AND TF002=:TF002 AND TF003=:TF003 AND TH014=TF001 and TH015=TF002 AND "
            u"TH016=TF104 and TH020<>'V' "_s });
    if (delivered && *delivered) {
        // The values are copied out while Query1 is still on the row, and serve both the message
        // text and its arguments.
        const QVariantList found { lineUpdaters::text(Query1, u"TH001"_s),
            lineUpdaters::text(Query1, u"TH002"_s), lineUpdaters::text(Query1, u"TH003"_s) };
        refuse(plat::format(u"此單據已有銷貨單號 :[ %S - %S - %S ]!"_s, found), found, u"100213"_s);
    }
    Query1.close();
    return delivered && !*delivered;
}

std::optional<bool> TxnCOPI07::linesFound(const QStringList &xSql)
{
    try {
        return openOn(Query1, xSql, changeKeys());
    } catch (const std::exception &e) {
        // Clearing FCanDo is the refusal itself. The caller gets no value, so it can tell a failed
        // search from an empty one and adds no message.
        FCanDo = false;
        writeLog(plat::errorText(e));
        return std::nullopt;
    }
}

QList<std::pair<QString, QVariant>> TxnCOPI07::changeKeys() const
{
    // The names must match the parameters in the text of kChangeValueSql and of both linesFound
    // statements. Renaming one here breaks all three.
    return { { u"TF001"_s, master(u"TE001"_s) }, { u"TF002"_s, master(u"TE002"_s) },
        { u"TF003"_s, master(u"TE003"_s) } };
}

bool TxnCOPI07::creditRefused()
{
    try {
        const QString customer = master(u"TE007"_s);
        const std::optional<double> ratio = creditRatio(customer);
        if (!ratio)
            return false;
        const double balance = creditBalance(customer);
        double increase = 0;
        // A ratio of 0 makes any increase 0, so both statements are skipped and refuseOverBalance
        // is asked with 0.
        if (*ratio != 0) {
            double oldValue = 0, newValue = 0;
            // Quantities are counted less TF123. Where an item has a second unit, the decimals
            // hold pieces in thousandths: TF109 5.006 with MD003 12 and MD004 1 is 5 + (6 / 12) *
            // 1 = 5.5. With TF123 at 2 that leaves 3.5, and at price 100 with both rates 1 QTYA is
            // 350. A line with TF017 'Y' adds nothing to QTYB. CMSMA is joined without a
            // condition, so the sums rely on it holding one row.
            if (openOn(Query2, kChangeValueSql, changeKeys())) {
                oldValue = numberOrZero(Query2, u"QTYA"_s);
                newValue = numberOrZero(Query2, u"QTYB"_s);
            }
            Query2.close();
            QString digitsText;
            try {
                digitsText = openOn(Query1, { u"select MF004 from $$CMSMF WHERE MF001=:MF001"_s },
                                 { { u"MF001"_s, GetSystemValue(u"sys003"_s) } })
                    ? lineUpdaters::text(Query1, u"MF004"_s)
                    : QString();
            } catch (const std::exception &) {
                // A failed read falls back to one decimal, while a currency without a row leaves
                // the text empty and so gives 0 decimals below.
                digitsText = u"1"_s;
            }
            Query1.close();
            const int digits = plat::strToIntDef(plat::trim(digitsText), 0);
            const auto number
                = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn).asFloat(); };
            // Type "2" means that the tax comes on top, so the value is raised by the rate. The
            // old value uses the old header columns TE118 and TE136, the new one TE018 and TE040,
            // as the change may alter both.
            oldValue = RoundDec(
                digits, master(u"TE118"_s) == u"2"_s ? oldValue * (number(u"TE136"_s) + 1) : oldValue);
            newValue = RoundDec(
                digits, master(u"TE018"_s) == u"2"_s ? newValue * (number(u"TE040"_s) + 1) : newValue);
            // Only the difference counts against the credit. Old 800 and new 1000, both type "2"
            // at 0.05, become 840 and 1050, so a ratio of 1 gives 210. A change that lowers the
            // order gives a negative increase.
            increase = RoundDec(digits, (newValue - oldValue) * *ratio);
        }
        return refuseOverBalance(increase, balance);
    } catch (const std::exception &e) {
        // As the check has always been: a failing check lets the change pass.
        writeLog(u" CreditCtrl: "_s + plat::errorText(e));
        return false;
    }
}

void TxnCOPI07::prepareDetailSQL()
{
    QrySourceD.close();
    // COPTD is joined by a left join because a line that the change adds has no order line yet. An
    // inner join would lose exactly those lines. The TE columns are needed by
    // BeforeStartTransaction.
    QStringList sql { u"SELECT COPTF.*, "_s,
        u"       TE001,TE002,TE003,TE004,TE005,TE006,TE007,TE008,TE009,TE010, "_s,
        u"       TE011,TE012,TE013,TE014,TE015,TE016,TE017,TE018,TE019,TE020, "_s,
        u"       TE021,TE022,TE023,TE024,TE025,TE026,TE027,TE028,TE029,TE030,TE040,  "_s,
        u"       TE107,TE108,TE109,TE110, "_s,
        u"       TE111,TE112,TE113,TE114,TE115,TE116,TE117,TE118,TE119,TE120, "_s,
        u"       TE121,TE122,TE123,TE124,TE125,TE126,TE127,TE128,"_s, u"       TD015,TD028,TD021, "_s,
        u"       MQ018 "_s, u"From $$COPTF COPTF"_s,
        u" left join $$COPTE on TE001=TF001 and TE002=TF002 and TE003=TF003 "_s,
        u" left join $$COPTD on TD001=TF001 and TD002=TF002 and TD003=TF104 "_s,
        u" left join $$CMSMQ on MQ001=TF001 "_s, u" where TF001=:TF001 and TF002=:TF002 and TF003=:TF003 "_s,
        u"    and TF019=:TF019  "_s };
    // Applied in ascending line order, taken back in descending order.
    sql << (FAction == u"A"_s ? u" order by TF001,TF002,TF003,TF004 "_s
                              : u" order by TF001,TF002,TF003 desc ,TF004 desc "_s);
    QrySourceD.setSQL(sql.join(u"\r\n"_s));
    // The three key parameters are left unbound here. Only the status is known at this point.
    QrySourceD.paramByName(u"TF019"_s).setAsString(TargetConfirmStatus);
}

bool TxnCOPI07::updateOtherTables2()
{
    // The customer's own mode wins. A customer without a row and one with an empty MA087 both fall
    // back to the system value. This must come before updateCOPTC, which passes FMA087 on.
    FMA087 = openOn(Query1, { u"select MA087 from $$COPMA where MA001=:MA001  "_s },
                 { { u"MA001"_s, master(u"TE007"_s) } })
        ? lineUpdaters::text(Query1, u"MA087"_s)
        : QString();
    Query1.close();
    if (FMA087.isEmpty())
        FMA087 = GetSystemValue(u"sys006"_s);
    if (!updateCOPTC())
        return false;
    // Taking back a whole-order change has put its lines back to "N" and raised
    // their FLAG: the lines are read again as they now stand, so that none fails
    // on the FLAG it was read with.
    if (FAllMaster && FAction != u"A"_s) {
        QrySourceD.close();
        QrySourceD.open();
    }
    return true;
}

void TxnCOPI07::BeforeStartTransaction()
{
    // updateOtherTables does no line work for a whole-order change, so no price is needed.
    if (FAllMaster)
        return;
    const auto line = [this](const QString &xColumn) { return QrySourceD.fieldByName(xColumn).asString(); };
    const auto number = [this](const QString &xColumn) { return QrySourceD.fieldByName(xColumn).asFloat(); };
    prepareLinePrice(line(u"TE007"_s), line(u"TE004"_s),
        { line(u"TF005"_s), line(u"TF010"_s), line(u"TE011"_s), line(u"TE018"_s), number(u"TF013"_s),
            number(u"TE040"_s), number(u"TF009"_s) });
}

bool TxnCOPI07::updateOtherTables()
{
    if (FAllMaster)
        return true;
    // The order line comes before the header because the header takes the totals of its lines.
    // Turned round, it would add up the values from before this line.
    return updateCOPTD() && updateCOPTC() && updateCOPMB() && updateCOPMF();
}

bool TxnCOPI07::AfterDetailDone(bool xAllDone)
{
    (void)xAllDone;
    // The base step is told that all lines are done, whatever the caller passed.
    bool result = TbaseTxnDM::AfterDetailDone(true);
    // MTPTE is touched only for kind "27" and the versions "9" and "A". The version is trimmed
    // first, since a padded key would match neither.
    const QString version = master(sMOtherField).trimmed();
    if (FMQ003 != u"27"_s || (version != u"9"_s && version != u"A"_s))
        return result;
    // A confirm writes "N" to both columns and taking back writes "Y", so the two actions undo
    // each other.
    const QString open = FAction == u"A"_s ? u"N"_s : u"Y"_s;
    try {
        Query1.close();
        Query1.setSQL(QStringList {
            u" update $$MTPTE SET TE007=:TE007,TE008=:TE008 "_s, u" where TE001=:TE001 and TE002=:TE002 "_s }
                          .join(u"\r\n"_s));
        TransSqlCommand(Query1);
        Query1.paramByName(u"TE007"_s).setAsString(open);
        Query1.paramByName(u"TE008"_s).setAsString(open);
        Query1.paramByName(u"TE001"_s).setAsString(master(u"TE001"_s));
        Query1.paramByName(u"TE002"_s).setAsString(master(u"TE002"_s));
        Query1.execSQL();
    } catch (const std::exception &e) {
        // The lines stay committed; the change keeps its status "U".
        writeLog(u" MTPTE: "_s + plat::errorText(e));
        result = false;
    }
    Query1.close();
    return result;
}

bool TxnCOPI07::updateCOPTD()
{
    return callUpdater(*aUpdCOPTDObj, QrySourceD, UpdateOn { .date = confirmDate });
}

bool TxnCOPI07::updateCOPTC()
{
    // Works on the master row, unlike the other three updaters. That is why it can run both ahead
    // of the lines and after each of them.
    return callUpdater(*aUpdCOPTCObj, QrySourceM,
        TUpdateCOPTC::OrderChange { .date = confirmDate,
            .database = FDBName,
            .unitMode = GetSystemValue(u"sys024"_s),
            .taxMode = FMA087 });
}

bool TxnCOPI07::updateCOPMB()
{
    return callUpdater(*aUpdCOPMBObj, QrySourceD,
        PricedLine { .date = confirmDate, .price = FPRICE, .quantity = FSQUANTY_COP });
}

bool TxnCOPI07::updateCOPMF()
{
    return callUpdater(*aUpdCOPMFObj, QrySourceD, UpdateIn { .date = confirmDate, .database = FDBName });
}
