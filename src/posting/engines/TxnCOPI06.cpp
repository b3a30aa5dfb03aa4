/*
 * Checks, prices and posts sales orders one line at a time, and takes them back by the same
 * updaters. CheckPayStatus decides on the master row alone. prepareDetailSQL builds the line query
 * with the header columns joined in, since the pricing step reads customer, currency and rate from
 * the line's row. BeforeStartTransaction prices the current line, and updateOtherTables then hands
 * that line to three updaters in turn. The price and quantity are shared state, so pricing has to
 * come before the updaters for the same line.
 */
#include "posting/engines/TxnCOPI06.h"

#include "platform/Errors.h"
#include "platform/FormatText.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The lambda runs during static initialisation, so the factory knows the code without an explicit
// call. The bool exists only to give it a place to run.
const bool TxnCOPI06Registered = [] {
    RegisterTxnEngine<TxnCOPI06>(u"TXNCOPI06"_s);
    return true;
}();

using OrderReference = DocumentReference;

const QList<OrderReference> &orderReferences()
{
    // An entry holds the statement, the two parameters that take the order's type and number, the
    // message, the columns for its placeholders, how those values are passed on, and the message
    // number. The parameter names must match the statement's text: the COPTH entry binds TH014 and
    // TH015, the PURTD entry TD013 and TD021. Rows with status 'V' do not block. The number and
    // order of the listed columns must fit the %S marks, so the MOCTA entry selects three columns
    // but lists two.
    static const QList<OrderReference> references {
        { { u"select TE001 from $$COPTE "_s, u"where TE001=:TE001 and TE002=:TE002 and TE029<>'V' "_s },
            u"TE001"_s, u"TE002"_s, u"已執行變更作業，不可取消確認 !"_s, {}, OrderReference::NoValues,
            u"100212"_s },
        { { u"select TH001,TH002,TH003 from $$COPTH "_s,
              u"where TH014=:TH014 and TH015=:TH015 and TH020<>'V' "_s, u"order By TH001,TH002,TH003 "_s },
            u"TH014"_s, u"TH015"_s, u"此單據已有銷貨單號 :[ %S - %S - %S ]!"_s,
            { u"TH001"_s, u"TH002"_s, u"TH003"_s }, OrderReference::EachValue, u"100213"_s },
        { { u" select TG001,TG002 from $$EPSTG "_s,
              u" where TG003=:TG003 and TG004=:TG004  AND TG006<>'V' "_s },
            u"TG003"_s, u"TG004"_s, u"此單據已有信用狀號 :[ %S - %S  ]! 不可取消確認 !"_s,
            { u"TG001"_s, u"TG002"_s }, OrderReference::JoinedValue, u"100440"_s },
        { { u"select TB001,TB002,TB003 from $$EPSTB "_s,
              u"where TB004=:TB004 and TB005=:TB005 AND TB025<>'V'  "_s },
            u"TB004"_s, u"TB005"_s, u"此單據已有出貨通知單 :[ %S - %S - %S ]! 不可取消確認 !"_s,
            { u"TB001"_s, u"TB002"_s, u"TB003"_s }, OrderReference::JoinedValue, u"100520"_s },
        { { u"select TC001,TC002,TC003 from $$EPSTC "_s,
              u"where TC020=:TC020 and TC021=:TC021 AND TC023<>'V'  "_s },
            u"TC020"_s, u"TC021"_s, u"此單據已有包裝明細 :[ %S - %S - %S ]! 不可取消確認 !"_s,
            { u"TC001"_s, u"TC002"_s, u"TC003"_s }, OrderReference::JoinedValue, u"100521"_s },
        { { u"select TB001,TB002,TB003 from $$ACRTB "_s,
              u"where TB005=:TB005 and TB006=:TB006 AND TB012<>'V' AND TB004='6' "_s },
            u"TB005"_s, u"TB006"_s, u"此單據已有結帳單 :[ %S - %S - %S ]! 不可取消確認 !"_s,
            { u"TB001"_s, u"TB002"_s, u"TB003"_s }, OrderReference::JoinedValue, u"100522"_s },
        { { u"select TJ001,TJ002,TJ003 from $$COPTJ "_s,
              u"where TJ018=:TJ018 and TJ019=:TJ019 AND TJ021<>'V' "_s },
            u"TJ018"_s, u"TJ019"_s, u"此單據已有銷退單 :[ %S - %S - %S ]! 不可取消確認 !"_s,
            { u"TJ001"_s, u"TJ002"_s, u"TJ003"_s }, OrderReference::JoinedValue, u"100519"_s },
        { { u"select TA001,TA002,TA003 from $$MOCTA "_s,
              u"where TA026=:TA026 and TA027=:TA027 AND TA013<>'V' "_s },
            u"TA026"_s, u"TA027"_s, u"此單據已有製令單號:[ %S - %S  ]! 不可取消確認 !"_s,
            { u"TA001"_s, u"TA002"_s }, OrderReference::JoinedValue, u"100732"_s },
        { { u"select TB001,TB002,TB003 from $$PURTB "_s,
              u"where TB029=:TB029 and TB030=:TB030 AND TB025<>'V' "_s },
            u"TB029"_s, u"TB030"_s, u"此單據已有請購單號:[ %S - %S ]! 不可取消確認 !"_s,
            { u"TB001"_s, u"TB002"_s }, OrderReference::JoinedValue, u"100733"_s },
        { { u"select TD001,TD002,TD003 from $$PURTD "_s,
              u"where TD013=:TD013 and TD021=:TD021 AND TD018<>'V' "_s },
            u"TD013"_s, u"TD021"_s, u"此單據已有請購單號:[ %S - %S ]! 不可取消確認 !"_s,
            { u"TD001"_s, u"TD002"_s }, OrderReference::JoinedValue, u"100734"_s },
    };
    return references;
}

} // namespace

TxnCOPI06::TxnCOPI06()
{
    // The code must be set before the updaters are made, because each constructor takes it.
    FTxnCode = u"TXNCOPI06"_s;
    setTableRoles({ .master = u"COPTC"_s,
        .masterType = u"TC001"_s,
        .masterCode = u"TC002"_s,
        .masterStatus = u"TC027"_s,
        .masterTransDate = u"TC003"_s,
        .masterSlipDate = u"TC039"_s,
        .masterTransUser = u"TC040"_s,
        .detail = u"COPTD"_s,
        .detailType = u"TD001"_s,
        .detailCode = u"TD002"_s,
        .detailSeq = u"TD003"_s,
        .detailStatus = u"TD021"_s });
    aUpdCOPMBObj = std::make_unique<TUpdateCOPMB>(FTxnCode, Database1);
    aUpdCOPMFObj = std::make_unique<TUpdateCOPMF>(FTxnCode, Database1);
    aUpdCOPMGObj = std::make_unique<TUpdateCOPMG>(FTxnCode, Database1);
}

TxnCOPI06::~TxnCOPI06() = default;

void TxnCOPI06::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    const auto master = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn).asString(); };
    const QString type = master(u"TC001"_s), code = master(u"TC002"_s);
    const QString kind = typeKind(type);
    // Exempt in both directions: kind "27" with a lower-case "y" only.
    if (kind == u"27"_s && master(u"TC050"_s) == u"y"_s)
        return;
    // Whatever is not "A" is handled as an un-confirm here, and neither the credit nor the
    // purchase price is looked at.
    if (FAction != u"A"_s) {
        checkUnconfirm(type, code);
        return;
    }
    // The credit check comes first and has already refused when it returns true, so an order over
    // its credit gets only that message.
    if (creditRefused())
        return;
    if (kind == u"27"_s
        && openOn(Query1,
            { u" select COP.TD001 FROM $$COPTD COP LEFT JOIN $$MTPTD MTP ON COP.TD001=MTP.TD001 AND "
              u"COP.TD002=MTP.TD002 AND COP.TD003=MTP.TD003  WHERE COP.TD001=:TD001 AND COP.TD002=:TD002 AND "
              u"MTP.TD001 IS NULL "_s },
            { { u"TD001"_s, type }, { u"TD002"_s, code } }))
        refuse(u"該訂單有未產生採購單價之資料,請先產生再確認 !"_s, FSubResultDesc, u"100568"_s);
    Query1.close();
}

void TxnCOPI06::checkUnconfirm(const QString &xType, const QString &xCode)
{
    // The rules lie wholly in the table. A new kind of later document is added there as an entry,
    // not as code here.
    refuseOnReference(orderReferences(), xType, xCode);
}

bool TxnCOPI06::creditRefused()
{
    const auto master = [this](const QString &xColumn) { return QrySourceM.fieldByName(xColumn).asFloat(); };
    try {
        const QString customer = QrySourceM.fieldByName(u"TC004"_s).asString();
        const std::optional<double> ratio = creditRatio(customer);
        // No ratio means that the customer is not checked, which is different from a ratio of 0:
        // the balance is not even fetched.
        if (!ratio)
            return false;
        const double balance = creditBalance(customer);
        // The order's two amounts are brought to local value by TC009 and weighted by the ratio.
        // With TC029 1000, TC030 50, TC009 2 and a ratio of 0.8, the amount held against the
        // balance is 1050 * 2 * 0.8 = 1680.
        return refuseOverBalance(
            (master(u"TC029"_s) + master(u"TC030"_s)) * master(u"TC009"_s) * *ratio, balance);
    } catch (const std::exception &e) {
        // As the check has always been: a failing check lets the order pass.
        writeLog(u" CreditCtrl: "_s + plat::errorText(e));
        return false;
    }
}

void TxnCOPI06::prepareDetailSQL()
{
    QrySourceD.close();
    // The TC columns are not decoration: BeforeStartTransaction reads TC004, TC008, TC016 and
    // TC041 from this result. The joins are left joins, so a missing type row does not drop a
    // line.
    QrySourceD.setSQL(QStringList {
        u"SELECT COPTD.*,TC003,TC004,TC007,TC008,TC016,TC041,MQ008,MQ010,MQ018 "_s, u"FROM $$COPTD COPTD "_s,
        u" left join $$COPTC on TC001=TD001 and TC002=TD002 "_s, u" left join $$CMSMQ on MQ001=TD001 "_s,
        u" where TD021=:TD021 and TD001=:TD001 and TD002=:TD002 "_s, u" ORDER BY TD003"_s }
                          .join(u"\r\n"_s));
    // Only the status is bound here. TD001 and TD002 are still open when this method returns, and
    // the query is not opened by it.
    QrySourceD.paramByName(u"TD021"_s).setAsString(TargetConfirmStatus);
}

void TxnCOPI06::BeforeStartTransaction()
{
    const auto line = [this](const QString &xColumn) { return QrySourceD.fieldByName(xColumn).asString(); };
    const auto number = [this](const QString &xColumn) { return QrySourceD.fieldByName(xColumn).asFloat(); };
    // The arguments go by position: customer, date, then four texts and three numbers. TxnCOPI07
    // passes its columns in the same order, but gives the change's own date where an order gives
    // the confirm date.
    prepareLinePrice(line(u"TC004"_s), confirmDate,
        { line(u"TD004"_s), line(u"TD010"_s), line(u"TC008"_s), line(u"TC016"_s), number(u"TD011"_s),
            number(u"TC041"_s), number(u"TD008"_s) });
}

bool TxnCOPI06::updateOtherTables()
{
    // The chain stops at the first updater that fails, so a later one never runs on a line that an
    // earlier one rejected.
    return updateCOPMB() && updateCOPMF() && updateCOPMG();
}

bool TxnCOPI06::updateCOPMB()
{
    // FPRICE and FSQUANTY_COP belong to the line priced last. Calling this for another line
    // without pricing it first would pass on the wrong values.
    return callUpdater(*aUpdCOPMBObj, QrySourceD,
        PricedLine { .date = confirmDate, .price = FPRICE, .quantity = FSQUANTY_COP });
}

bool TxnCOPI06::updateCOPMF()
{
    return callUpdater(*aUpdCOPMFObj, QrySourceD, UpdateIn { .date = confirmDate, .database = FDBName });
}

bool TxnCOPI06::updateCOPMG()
{
    return callUpdater(*aUpdCOPMGObj, QrySourceD, UpdateOn { .date = confirmDate });
}
