/*
 * Checks and posts petty-cash documents and one kind of points slip, with one engine class per
 * document. A constructor names the tables and columns and creates the updaters its postings need.
 * CheckPayStatus runs the base check, then the engine's own refusals: action "A" is tested against
 * the petty-cash month and, where it applies, fund and budget, action "B" against documents or
 * journal entries that already build on this one. The updater calls sit in updateOtherTables for
 * lines and updateOtherTables2 for the master row. Query1 is shared by the helpers, so a result
 * must be read out before the next helper is called.
 */
#include "posting/engines/PettyCashTxn.h"

#include "platform/NumberText.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

// The constant exists to make the lambda run during static initialization, which registers the
// engines before they are looked up by name. The names equal the codes the constructors store in
// FTxnCode.
const bool PettyCashEnginesRegistered = [] {
    RegisterTxnEngine<TxnPCMI04>(u"TXNPCMI04"_s);
    RegisterTxnEngine<TxnPCMI05>(u"TXNPCMI05"_s);
    RegisterTxnEngine<TxnPCMI06>(u"TXNPCMI06"_s);
    RegisterTxnEngine<TxnPCMI07>(u"TXNPCMI07"_s);
    RegisterTxnEngine<TxnPOSPI35>(u"TXNPOSPI35"_s);
    return true;
}();

const QString kJournalDone = u"已執行過自動分錄,不可取消確認!"_s;
const QString kFundTooSmall = u"原幣借支金額 不可大於 零用金餘額!"_s;

} // namespace

// ----- TPettyCashTxnDM

TPettyCashTxnDM::TPettyCashTxnDM(const QString &xCode, const TableRoles &xRoles)
{
    // Set in this base constructor because the derived constructor bodies pass FTxnCode on to
    // their updaters.
    FTxnCode = xCode;
    setTableRoles(xRoles);
}

QString TPettyCashTxnDM::master(const QString &xColumn)
{
    // Trimming makes a column filled with blanks count as empty, which the isEmpty tests on slip
    // numbers rely on.
    return QrySourceM.fieldByName(xColumn).asString().trimmed();
}

// Compares the first six characters of confirmDate with SYS033 as text, which follows calendar
// order as long as both are year and month in six digits. With SYS033 at 202404, a date starting
// 202403 is refused and one starting 202404 passes.
bool TPettyCashTxnDM::checkMonth()
{
    // An empty month lets every date pass.
    if (confirmDate.left(6) >= GetSystemValue(u"SYS033"_s))
        return true;
    refuse(u"輸入日期資料不可小於零用金現行年月 !"_s, noValues(), u"100701"_s);
    return false;
}

// The database does the comparison: a row comes back when the fund's MA006 is below the amount. A
// balance of 500 passes for 500, since the test is strictly less, and is refused for 501.
bool TPettyCashTxnDM::checkFund(const QString &xFund, double xAmount)
{
    const bool lacking = openOn(Query1,
        { u" select MA006 FROM $$PCMMA PCMMA "_s, u" WHERE MA001=:MA001 and MA006<:MA006 "_s },
        { { u"MA001"_s, xFund }, { u"MA006"_s, xAmount } });
    Query1.close();
    if (!lacking)
        return true;
    refuse(kFundTooSmall, QVariantList { u"原幣借支金額"_s, u"零用金餘額"_s }, u"100280"_s);
    return false;
}

void TPettyCashTxnDM::refuseJournal()
{
    refuse(kJournalDone, noValues(), u"100159"_s);
}

// ----- TxnPCMI04

TxnPCMI04::TxnPCMI04()
    : TPettyCashTxnDM(u"TXNPCMI04"_s,
        { .master = u"PCMTA"_s,
            .masterType = u"TA001"_s,
            .masterCode = u"TA002"_s,
            .masterStatus = u"TA012"_s,
            .masterTransDate = u"TA003"_s,
            .masterSlipDate = u"TA004"_s,
            .masterTransUser = u"TA011"_s,
            .masterEasyStatus = u"TA013"_s,
            .detail = u"PCMTB"_s,
            .detailType = u"TB001"_s,
            .detailCode = u"TB002"_s,
            .detailSeq = u"TB003"_s,
            .detailStatus = u"TB007"_s })
{
    // The updater shares this engine's code and Database1, so it writes over the same connection
    // as the engine.
    aUpdPCMMAObj = std::make_unique<TUpdatePCMMA>(FTxnCode, Database1);
}

TxnPCMI04::~TxnPCMI04() = default;

// Confirming needs the month alone. Un-confirming is refused once a deposit slip is recorded in
// TA006 or TA007, or once TA010 is "Y"; when both hold, the deposit slip is the one reported.
void TxnPCMI04::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    if (FAction == u"A"_s) {
        // The result can be dropped because no check follows; the refusal is already made inside.
        checkMonth();
    } else if (FAction == u"B"_s) {
        // Joining the two trimmed parts means that either one being filled is enough to refuse.
        if (!QString(master(u"TA006"_s) + master(u"TA007"_s)).isEmpty())
            refuse(u"該[轉撥單]已有單據:[存提單],不可取消確認!"_s, QVariantList { u"轉撥單"_s, u"存提單"_s },
                u"100205"_s);
        else if (master(u"TA010"_s) == u"Y"_s)
            refuseJournal();
    }
}

void TxnPCMI04::prepareDetailSQL()
{
    setDetailSQL({ u" SELECT * FROM $$PCMTB PCMTB  WHERE TB001=:TB001 AND TB002=:TB002 AND TB007=:TB007 "_s },
        u"TB007"_s);
}

// ----- TxnPCMI05

TxnPCMI05::TxnPCMI05()
    : TPettyCashTxnDM(u"TXNPCMI05"_s,
        { .master = u"PCMTC"_s,
            .masterType = u"TC001"_s,
            .masterCode = u"TC002"_s,
            .masterStatus = u"TC023"_s,
            .masterTransDate = u"TC003"_s,
            .masterSlipDate = u"TC004"_s,
            .masterTransUser = u"TC022"_s,
            .masterEasyStatus = u"TC024"_s,
            .detail = u"PCMTC"_s,
            .detailType = u"TC001"_s,
            .detailCode = u"TC002"_s,
            .detailStatus = u"TC023"_s })
{
    // Master and detail roles both name PCMTC, since an advance has no lines. Its fund posting
    // therefore hangs on the master step, updateOtherTables2, and reads QrySourceM.
    aUpdPCMMAObj = std::make_unique<TUpdatePCMMA>(FTxnCode, Database1);
}

TxnPCMI05::~TxnPCMI05() = default;

// A confirm passes the month, then the absence of PCMTD rows, then the fund balance. An un-confirm
// passes the deposit slip, the journal flag, then the settling documents. The first refusal ends
// the chain, so the order decides which message the user sees.
void TxnPCMI05::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // Read untrimmed, unlike master(), so the lookups below are bound to the key exactly as
    // stored.
    const QString type = QrySourceM.fieldByName(u"TC001"_s).asString();
    const QString code = QrySourceM.fieldByName(u"TC002"_s).asString();
    if (FAction == u"A"_s) {
        if (!checkMonth())
            return;
        // Counts the settlement records already written against this advance; any at all blocks
        // the confirm.
        const int records
            = openOn(Query1,
                  { u" select Count(*) REC from $$PCMTD "_s, u" WHERE TD001=:TD001 AND TD002=:TD002 "_s },
                  { { u"TD001"_s, type }, { u"TD002"_s, code } })
            ? Query1.fieldByName(u"Rec"_s).asInteger()
            : 0;
        // checkFund opens Query1 again, so the count is taken out and the query closed first.
        Query1.close();
        // The balance matters just for an advance with TC005 "3", which is paid from the fund in
        // TC006; TC011 is the amount tested.
        if (records > 0)
            refuse(u"單身已有資料無法執行!"_s, noValues(), u"100160"_s);
        else if (master(u"TC005"_s) == u"3"_s)
            checkFund(
                QrySourceM.fieldByName(u"TC006"_s).asString(), QrySourceM.fieldByName(u"TC011"_s).asFloat());
        return;
    }
    if (FAction != u"B"_s)
        return;
    const QString deposit = master(u"TC014"_s) + master(u"TC015"_s);
    if (!deposit.isEmpty()) {
        // The message spells out both keys, so type A1 and number 0001 appear as [A1-0001].
        refuse(u"該["_s + master(u"TC001"_s) + u'-' + master(u"TC002"_s) + u"]已有單據:["_s
                + master(u"TC014"_s) + u'-' + master(u"TC015"_s) + u"],不可取消確認!"_s,
            QVariantList { u"借支申請"_s, u"存提單"_s }, u"100205"_s);
        return;
    }
    if (master(u"TC016"_s) == u"Y"_s) {
        refuseJournal();
        return;
    }
    // Return slips and expense lines that settle the advance, unless void.
    struct Settling {
        // typeParam and codeParam must match the parameter names in sql, and word is the document
        // name shown in the refusal.
        QStringList sql;
        QString typeParam, codeParam, word;
    };
    const Settling settling[] = {
        { { u" select TE001,TE002 from $$PCMTE "_s,
              u" WHERE TE010=:TE010 AND TE011=:TE011 AND TE014<>'V' "_s },
            u"TE010"_s, u"TE011"_s, u"歸還單"_s },
        { { u" select TG001,TG002 from $$PCMTG "_s,
              u" WHERE TG019=:TG019 AND TG020=:TG020 AND TG025<>'V' "_s },
            u"TG019"_s, u"TG020"_s, u"費用申請單"_s },
    };
    // Return slips are asked before expense applications, so an advance settled by both is refused
    // for the return slip.
    for (const Settling &s : settling) {
        const bool found = openOn(Query1, s.sql, { { s.typeParam, type }, { s.codeParam, code } });
        Query1.close();
        if (found) {
            refuse(u"該[借支單]已有單據:["_s + s.word + u"],不可取消確認!"_s,
                QVariantList { u"借支單"_s, s.word }, u"100205"_s);
            return;
        }
    }
}

void TxnPCMI05::prepareDetailSQL()
{
    // The condition '1'='2' makes the result empty while the key and status parameters stay in the
    // statement for binding.
    setDetailSQL(
        { u" SELECT * FROM $$PCMTC PCMTC WHERE TC001=:TC001 AND TC002=:TC002 AND TC023=:TC023 AND '1'='2' "_s },
        u"TC023"_s);
}

// ----- TxnPCMI06

TxnPCMI06::TxnPCMI06()
    : TPettyCashTxnDM(u"TXNPCMI06"_s,
        { .master = u"PCMTE"_s,
            .masterType = u"TE001"_s,
            .masterCode = u"TE002"_s,
            .masterStatus = u"TE015"_s,
            .masterTransDate = u"TE003"_s,
            .masterSlipDate = u"TE004"_s,
            .masterTransUser = u"TE016"_s,
            .masterEasyStatus = u"TE017"_s,
            .detail = u"PCMTE"_s,
            .detailType = u"TE001"_s,
            .detailCode = u"TE002"_s,
            .detailStatus = u"TE015"_s })
{
    // The three updaters are all fed from the master row. updateOtherTables2 runs them as PCMTD,
    // PCMTC, PCMMA, so the fund is left alone if an earlier one fails.
    aUpdPCMMAObj = std::make_unique<TUpdatePCMMA>(FTxnCode, Database1);
    aUpdPCMTCObj = std::make_unique<TUpdatePCMTC>(FTxnCode, Database1);
    aUpdPCMTDObj = std::make_unique<TUpdatePCMTD>(FTxnCode, Database1);
}

TxnPCMI06::~TxnPCMI06() = default;

// A return slip has no fund test when confirmed, as it pays money in; un-confirming is blocked by
// the journal flag TE018.
void TxnPCMI06::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    if (FAction == u"A"_s)
        checkMonth();
    else if (FAction == u"B"_s && master(u"TE018"_s) == u"Y"_s)
        refuseJournal();
}

void TxnPCMI06::prepareDetailSQL()
{
    setDetailSQL(
        { u" SELECT * FROM $$PCMTE PCMTE WHERE TE001=:TE001 AND TE002=:TE002 AND TE015=:TE015 AND  '1'='2' "_s },
        u"TE015"_s);
}

// ----- TxnPCMI07

TxnPCMI07::TxnPCMI07()
    : TPettyCashTxnDM(u"TXNPCMI07"_s,
        { .master = u"PCMTF"_s,
            .masterType = u"TF001"_s,
            .masterCode = u"TF002"_s,
            .masterStatus = u"TF017"_s,
            .masterTransDate = u"TF003"_s,
            .masterSlipDate = u"TF004"_s,
            .masterTransUser = u"TF018"_s,
            .masterEasyStatus = u"TF019"_s,
            .detail = u"PCMTG"_s,
            .detailType = u"TG001"_s,
            .detailCode = u"TG002"_s,
            .detailSeq = u"TG003"_s,
            .detailStatus = u"TG025"_s })
{
    // The fund updater reads the master row, because the application's amount moves as a whole,
    // while the advance and settlement updaters read the current line.
    aUpdPCMMAObj = std::make_unique<TUpdatePCMMA>(FTxnCode, Database1);
    aUpdPCMTCObj = std::make_unique<TUpdatePCMTC>(FTxnCode, Database1);
    aUpdPCMTDObj = std::make_unique<TUpdatePCMTD>(FTxnCode, Database1);
}

TxnPCMI07::~TxnPCMI07() = default;

// Confirming tests month, fund and budget in that order and stops at the first refusal. The fund
// test is skipped when a line is already confirmed, because the fund was reduced with that line.
void TxnPCMI07::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    if (FAction == u"A"_s) {
        if (!checkMonth())
            return;
        // A confirmed line of an application in process has taken its amount already.
        if (master(u"TF005"_s) == u"3"_s && !hasLine(u"TG025='Y' "_s)
            && !checkFund(
                QrySourceM.fieldByName(u"TF006"_s).asString(), QrySourceM.fieldByName(u"TF009"_s).asFloat()))
            return;
        checkBudget();
        return;
    }
    if (FAction != u"B"_s)
        return;
    // Here the journal flag is tested before the deposit slip, the reverse of the transfer and
    // advance engines.
    if (master(u"TF014"_s) == u"Y"_s)
        refuseJournal();
    else if (!QString(master(u"TF012"_s) + master(u"TF013"_s)).isEmpty())
        refuse(u"該[費用申請]已有單據:[存提單],不可取消確認!"_s, QVariantList { u"費用申請"_s, u"存提單"_s },
            u"100205"_s);
}

// Lists the lines sorted by budget number and account, then asks the counter once per distinct
// pair. Lines B1/5101, B1/5101 and B2/5101 give two calls, the first carrying two amounts. An
// application without lines passes.
bool TxnPCMI07::checkBudget()
{
    struct Line {
        QString budget, account, date, depart;
    };
    QList<Line> lines;
    const QString type = QrySourceM.fieldByName(u"TF001"_s).asString();
    const QString code = QrySourceM.fieldByName(u"TF002"_s).asString();
    if (openOn(Query1,
            { u"SELECT * FROM $$PCMTG  LEFT JOIN $$PCMTF ON TG001=TF001 AND TG002=TF002 WHERE TG001=:TG001 AND TG002=:TG002 ORDER BY TG026,TG027"_s },
            { { u"TG001"_s, type }, { u"TG002"_s, code } }))
        for (; !Query1.eof(); Query1.next()) {
            auto text = [this](const QString &xColumn) { return Query1.fieldByName(xColumn).asString(); };
            lines.append({ text(u"TG026"_s), text(u"TG027"_s), text(u"TF003"_s), text(u"TF022"_s) });
        }
    Query1.close();
    QString previous;
    for (const Line &line : std::as_const(lines)) {
        // A line without a budget number is not subject to the budget and is passed over.
        if (line.budget.trimmed().isEmpty())
            continue;
        // Comparing with just the previous pair is enough because the ORDER BY puts equal pairs
        // next to each other; without that sort a pair could be asked twice.
        const QString pair = line.budget + u'-' + line.account;
        if (pair == previous)
            continue;
        // The pair is asked once, with the amounts of all its lines.
        QVariantList amounts;
        // Each amount entry is wrapped in a QVariant so that it stays one element; appending the
        // bare list would spread its six values into amounts.
        if (openOn(Query2,
                { u"SELECT TG010,TF003 FROM $$PCMTG LEFT JOIN $$PCMTF ON TG001=TF001 AND TG002=TF002 WHERE TG001=:TG001 AND TG002=:TG002 AND TG026=:TG026 AND TG027=:TG027  "_s },
                { { u"TG001"_s, type }, { u"TG002"_s, code }, { u"TG026"_s, line.budget },
                    { u"TG027"_s, line.account } }))
            for (; !Query2.eof(); Query2.next())
                amounts.append(QVariant(QVariantList { u"7"_s, Query2.fieldByName(u"TG010"_s).asFloat(),
                    Query2.fieldByName(u"TF003"_s).asString(), QString(), QString(), QString() }));
        Query2.close();
        const QVariantList answer = GetCounter(u"BUDGET"_s,
            QVariantList { line.budget, line.date, line.account, line.depart, QString(), QVariant(amounts) })
                                        .toList();
        // value() yields an empty QVariant beyond the end of the list, so a shorter answer
        // triggers neither refusal.
        if (answer.value(0).toString() == u"N"_s) {
            refuse(u"預算編號+會計年度+科目編號+部門代號不存在科目/部門預算檔"_s, noValues(), u"100971"_s);
            return false;
        }
        // Both flags must be "Y" to refuse; position 5 holds the available budget quoted in the
        // message.
        if (answer.value(12).toString() == u"Y"_s && answer.value(1).toString() == u"Y"_s) {
            const QString available = lineUpdaters::amountText(answer.value(5).toDouble());
            refuse(u"不可超出當期可用預算["_s + available + u"]!"_s, QVariantList { QString(), available },
                u"100968"_s);
            return false;
        }
        previous = pair;
    }
    return true;
}

void TxnPCMI07::prepareDetailSQL()
{
    setDetailSQL({ u" SELECT * FROM $$PCMTG PCMTG WHERE TG001=:TG001 AND TG002=:TG002 AND TG025=:TG025 "_s },
        u"TG025"_s);
}

// The master step moves the fund for a TF005 "3" application that has no line to do it. With two
// void lines and no others, hasLine finds nothing and the fund moves here; with one open line it
// is left to updateOtherTables.
bool TxnPCMI07::updateOtherTables2()
{
    // Lines that are all void count as none.
    if (master(u"TF005"_s) != u"3"_s || hasLine(u"TG025<>'V' "_s))
        return true;
    return updatePCMMA();
}

bool TxnPCMI07::updateOtherTables()
{
    // The settlement record and the advance are updated for every line, whatever TF005 says; a
    // failure in either stops before the fund.
    if (!updatePCMTD() || !updatePCMTC())
        return false;
    if (master(u"TF005"_s) != u"3"_s)
        return true;
    // The line's own status is written already: only the other lines count.
    if (hasLine(u"TG025='Y' AND TG003<>:TG003 "_s,
            { { u"TG003"_s, QrySourceD.fieldByName(u"TG003"_s).asString() } }))
        return true;
    return updatePCMMA();
}

// ----- TxnPOSPI35

TxnPOSPI35::TxnPOSPI35()
{
    // The roles are set field by field, with master and detail sharing the key columns because the
    // slip has no line table.
    FTxnCode = u"TXNPOSPI35"_s;
    sMTable = u"POSTL"_s;
    sMFldSlipType = sDFldSlipType = u"TL001"_s;
    sMFldSlipCode = sDFldSlipCode = u"TL002"_s;
    sMFldConfirmStatus = u"TL010"_s;
    sMFldTransDate = u"TL011"_s;
    sMFldSlipDate = u"TL003"_s;
    aUpdPOSLDObj = std::make_unique<TUpdatePOSLD>(FTxnCode, Database1);
}

TxnPOSPI35::~TxnPOSPI35() = default;

void TxnPOSPI35::prepareDetailSQL()
{
    // No line ever: the slip is posted as a document of its own.
    DefaultDate();
    // The query is closed before its text is replaced; both key parameters remain although no row
    // can match.
    QrySourceD.close();
    QrySourceD.setSQL(u"SELECT * \r\nFROM POSTL \r\n WHERE '1'='2' AND TL001=:TL001 AND TL002=:TL002 "_s);
}
