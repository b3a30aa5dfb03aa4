/*
 * Takes bills of material from one version to another, line by line, and back again.
 * CheckPayStatus refuses whole documents, and prepareDetailSQL then reads each line together with
 * its bill's current version, MC009. BeforeStartTransaction compares that version with the one the
 * line needs and reports the verdict through FDoContinue. The updates run the bill's header first
 * and its components second, the second only if the first succeeded.
 */
#include "posting/engines/TxnBOMI04.h"

#include "platform/FormatText.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnBOMI04Registered = [] {
    RegisterTxnEngine<TxnBOMI04>(u"TXNBOMI04"_s);
    return true;
}();

} // namespace

TxnBOMI04::TxnBOMI04()
{
    FTxnCode = u"TXNBOMI04"_s;
    setTableRoles({ .master = u"BOMTA"_s,
        .masterType = u"TA001"_s,
        .masterCode = u"TA002"_s,
        .masterStatus = u"TA007"_s,
        .masterTransDate = u"TA003"_s,
        .masterSlipDate = u"TA009"_s,
        .masterTransUser = u"TA010"_s,
        .detail = u"BOMTB"_s,
        .detailType = u"TB001"_s,
        .detailCode = u"TB002"_s,
        .detailSeq = u"TB003"_s,
        .detailStatus = u"TB012"_s });
    aUpdBOMMCObj = std::make_unique<TUpdateBOMMC>(FTxnCode, Database1);
    aUpdBOMMDObj = std::make_unique<TUpdateBOMMD>(FTxnCode, Database1);
    // updateBOMMC assigns by index, so the list needs its full length beforehand. It fills
    // elements 0 to 11; 12 to 21 stay empty strings.
    for (int i = 0; i < 22; ++i)
        vSourceData << QString();
}

TxnBOMI04::~TxnBOMI04() = default;

void TxnBOMI04::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    const QString type = QrySourceM.fieldByName(u"TA001"_s).asString();
    const QString code = QrySourceM.fieldByName(u"TA002"_s).asString();
    // The first query counts equal new components within one line of the document and skips empty
    // ones. The second looks in the old bill, TB104, for the same component, process and date;
    // TC004<>MD002 leaves out the bill row that the change itself names, which would otherwise
    // clash with its own change.
    if (FAction == u"A"_s) {
        // A new component twice in one process and effective date, within the
        // document or beside the bill's own.
        const bool twice = openOn(Query1,
                               { u" select TC003,TC005,TC011,TC013,COUNT(*) REC  FROM $$BOMTC BOMTC "_s,
                                   u" WHERE TC001=:TC001 AND TC002=:TC002 and TC005<>'' "_s,
                                   u" GROUP BY TC003,TC005,TC011,TC013 HAVING COUNT(*)>1 "_s },
                               { { u"TC001"_s, type }, { u"TC002"_s, code } })
            || openOn(Query1,
                { u" select TB001,TB002,TB003  FROM $$BOMTB BOMTB ,$$BOMTC BOMTC,$$BOMMD BOMMD  "
                  u"WHERE TC001=TB001 AND TC002=TB002 AND TC003=TB003 and TB001=:TB001 AND TB002=:TB002  "
                  u"and MD001=TB104 AND MD003=TC005 AND TC011=MD009 AND TC013=MD011 AND TC004<>MD002  "
                  u"order by TB001,TB002,TB003 "_s },
                { { u"TB001"_s, type }, { u"TB002"_s, code } });
        Query1.close();
        if (twice)
            refuse(u"單身資料不可同元件、同製程、同生效日期!"_s, QVariantList { QString() }, u"100112"_s);
        return;
    }
    if (FAction != u"B"_s)
        return;
    // Looks for another line on the same old bill that leads to a higher version. An unconfirmed
    // line counts too; only status 'V' is exempt. The versions are compared as numbers, so 10
    // ranks above 9, which it would not as text. The joined key of type, number and line keeps a
    // line from being compared with itself.
    const bool later = openOn(Query1,
        { u"select A.TB001 from $$BOMTB A ,$$BOMTB B "_s,
            u" where A.TB001=:TB001 and A.TB002=:TB002 AND A.TB104=B.TB104 AND B.TB012<>'V' "_s,
            u" and CONVERT(INT,A.TB007)<CONVERT(INT,B.TB007) "
            u"AND ( A.TB001+A.TB002+A.TB003<>B.TB001+B.TB002+B.TB003)  "_s },
        { { u"TB001"_s, type }, { u"TB002"_s, code } });
    Query1.close();
    if (later)
        refuse(u"該變更單有較大版次之變更單!"_s, FSubResultDesc, u"100029"_s);
}

// The bill is looked up under the code it has before the step: TB104 for a confirm, TB004 for an
// un-confirm. The left join keeps a line whose bill is not found, so that BeforeStartTransaction
// still gets to judge it.
void TxnBOMI04::prepareDetailSQL()
{
    setDetailSQL({ u"select BOMTB.*,MC001,MC009 "_s, u"from $$BOMTB BOMTB "_s,
                     FAction == u"A"_s ? u" left join $$BOMMC on MC001=TB104 "_s
                                       : u" left join $$BOMMC on MC001=TB004  "_s,
                     u"where TB012=:TB012 and TB001=:TB001 and TB002=:TB002 "_s, u"order by TB003"_s },
        u"TB012"_s, false);
}

void TxnBOMI04::BeforeStartTransaction()
{
    FDoContinue = true;
    const auto line = [this](const QString &xColumn) { return QrySourceD.fieldByName(xColumn).asString(); };
    // Versions as text: the bill must be at the line's start (confirm) or result (un-confirm).
    const bool confirming = FAction == u"A"_s;
    // A line from 0001 (TB107) to 0002 (TB007) needs the bill at 0001 to be confirmed and at 0002
    // to be un-confirmed. As text, 1 and 0001 differ.
    if (line(confirming ? u"TB107"_s : u"TB007"_s) == line(u"MC009"_s))
        return;
    FDoContinue = false;
    const QString reason = confirming ? u"上一版次之變更資料未確認"_s : u"下一版次之變更資料未取消確認"_s;
    writeLog(plat::format(u"%s-%s-%s "_s + reason + u'!',
        QVariantList { line(u"TB001"_s), line(u"TB002"_s), line(u"TB003"_s) }));
    const int flag = nextFlag(QrySourceD.fieldByName(u"FLAG"_s).asInteger());
    // An error here is dropped on purpose of the flow: FDoContinue is already false and the log
    // written, so only the note in TB011 is lost.
    try {
        // Kept outside the line's transaction: the refusal stays readable on the line.
        execOn(Query1,
            { u"UPDATE $$BOMTB SET TB011=:TB011,FLAG=:FLAG WHERE TB001=:TB001 AND TB002=:TB002 "
              u"AND TB003=:TB003 "_s },
            { { u"TB011"_s, reason }, { u"FLAG"_s, flag }, { u"TB001"_s, line(u"TB001"_s) },
                { u"TB002"_s, line(u"TB002"_s) }, { u"TB003"_s, line(u"TB003"_s) } });
    } catch (const std::exception &) {
    }
    Query1.close();
}

// Fills the header updater's source by position. The order is a contract with TUpdateBOMMC and not
// the column order: columns 4, 5, 6, 8 and 9 go to elements 3 to 7, and column 7 goes to element
// 11.
bool TxnBOMI04::updateBOMMC()
{
    const auto line = [this](const QString &xColumn) { return QrySourceD.fieldByName(xColumn).asString(); };
    const bool confirming = FAction == u"A"_s;
    // Confirm: the new values TB004-TB009 with this line as the last change;
    // un-confirm: the old values TB104-TB112.
    const auto column = [confirming](int xNumber) -> QString {
        // column(4) gives TB004 on a confirm and TB104 on an un-confirm; the padding turns 4 into
        // 004.
        return u"TB"_s + QString::number(xNumber + (confirming ? 0 : 100)).rightJustified(3, u'0');
    };
    vSourceData[0] = Database1.defaultDatabase();
    vSourceData[1] = confirmDate;
    // The bill's key comes from the opposite side to the values below, since the row still stands
    // under its code from before this step. It is the same column that prepareDetailSQL joins on.
    vSourceData[2] = line(confirming ? u"TB104"_s : u"TB004"_s);
    vSourceData[3] = line(column(4));
    vSourceData[4] = line(column(5));
    vSourceData[5] = line(column(6));
    vSourceData[6] = QrySourceD.fieldByName(column(8)).asFloat();
    vSourceData[7] = line(column(9));
    // A confirm records this line as the bill's last change. An un-confirm puts back the key of
    // the change before it, which the line holds in TB110 to TB112.
    if (confirming) {
        vSourceData[8] = line(u"TB001"_s);
        vSourceData[9] = line(u"TB002"_s);
        vSourceData[10] = line(u"TB003"_s);
    } else {
        vSourceData[8] = line(u"TB110"_s);
        vSourceData[9] = line(u"TB111"_s);
        vSourceData[10] = line(u"TB112"_s);
    }
    vSourceData[11] = line(column(7));
    return callUpdater(*aUpdBOMMCObj, vSourceData, UpdateOn { .date = confirmDate });
}

bool TxnBOMI04::updateBOMMD()
{
    return callUpdater(*aUpdBOMMDObj, QrySourceD, UpdateOn { .date = confirmDate });
}
