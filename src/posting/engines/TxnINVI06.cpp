/*
 * Sums up the INVTC lines of a stock count: the lines of one item, warehouse and lot become one
 * INVTD row holding the counted quantity, the book quantity and the unit cost. On a confirm,
 * BeforeStartTransaction reads ahead over the group with collectGroup and fetches the book figures
 * with readBook; updateINVTD writes the row, and AfterCommit brings the group's other lines along.
 * The FQTY members, FCOST, FSTACK and FRECCount carry one group's figures through these steps. All
 * of this needs the sort order of the detail query.
 */
#include "posting/engines/TxnINVI06.h"

#include "core/TextUtils.h"
#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

namespace {

const bool TxnINVI06Registered = [] {
    RegisterTxnEngine<TxnINVI06>(u"TXNINVI06"_s);
    return true;
}();

} // namespace

TxnINVI06::TxnINVI06()
{
    FTxnCode = u"TXNINVI06"_s;
    // The sheet is known by TE001 alone, so that column stands for both type and code, as TC001
    // does on the lines. TE002 likewise serves as both dates.
    setTableRoles({ .master = u"INVTE"_s,
        .masterType = u"TE001"_s,
        .masterCode = u"TE001"_s,
        .masterStatus = u"TE004"_s,
        .masterTransDate = u"TE002"_s,
        .masterSlipDate = u"TE002"_s,
        .detail = u"INVTC"_s,
        .detailType = u"TC001"_s,
        .detailCode = u"TC001"_s,
        .detailSeq = u"TC002"_s,
        .detailStatus = u"TC011"_s });
    aUpdINVTDObj = std::make_unique<TUpdateINVTD>(FTxnCode, Database1);
}

TxnINVI06::~TxnINVI06() = default;

void TxnINVI06::prepareDetailSQL()
{
    // The order keeps the lines of a group together.
    setDetailSQL({ u"select INVTC.*"_s, u"from $$INVTC INVTC"_s, u"where TC011=:TC011 and TC001=:TC001"_s,
                     u"order by TC001,TC003,TC007,TC004"_s },
        u"TC011"_s);
}

void TxnINVI06::CheckPayStatus()
{
    TbaseTxnDM::CheckPayStatus();
    // The mode has to be known before the lines are read, because addCounted chooses its way of
    // adding by it.
    FMode = stockChecks::checkMode(GetSystemValue(u"Sys024"_s));
    // Adding "01" makes the first day of the current stock month: "202403" becomes "20240301", and
    // a date before that day is refused by text comparison.
    if (confirmDate < GetSystemValue(u"Sys011"_s) + u"01"_s) {
        refuse(u"輸入日期資料不可小於庫存現行年月 !"_s, QVariant(), u"100013"_s);
        return;
    }
    if (FAction != u"B"_s)
        return;
    // An INVTD row without an inventory slip does not block the un-confirm: the left join leaves
    // its TA006 null, and the condition does not hold for null.
    const QString sheet = QrySourceM.fieldByName(u"TE001"_s).asString();
    // A count result turned into an inventory slip that is not void.
    if (openOn(Query1,
            { u"select * from $$INVTD LEFT JOIN $$INVTA ON TA001=TD011 AND TA002=TD012 "_s,
                u" where TD001=:TD001 AND TA006<>'V' "_s },
            { { u"TD001"_s, sheet } }))
        refuse(sheet + u" 此底稿編號已執行過盤點資料更新,不可取消彙總!"_s, QVariant(), u"100118"_s);
    Query1.close();
}

void TxnINVI06::BeforeStartTransaction()
{
    TbaseTxnDM::BeforeStartTransaction();
    // The members still hold the group before, so they are cleared for both actions. On an
    // un-confirm they stay at zero and go to updateINVTD that way.
    FQTY1 = FQTY2 = FQTY3 = FQTY4 = FCOST = 0;
    FSTACK.clear();
    FRECCount = 0;
    // An un-confirm takes each line on its own.
    if (FAction != u"A"_s)
        return;
    // The group's size is needed for the counters even if its sum fails. A group of 4 lines raises
    // FBodyTotal and FTotal by 3 each.
    const bool collected = collectGroup();
    // The framework counts the group's last line itself.
    FBodyTotal += FRECCount - 1;
    FTotal += FRECCount - 1;
    if (!collected || !readBook()) {
        // A skipped group reaches no step "3": its other lines fail here.
        FDoContinue = false;
        FRollbacks += FRECCount - 1;
    }
    Query1.close();
}

bool TxnINVI06::collectGroup()
{
    // A group is one item, warehouse and lot: compared column by column, as their
    // concatenation would join item "A1" of lot "23" with item "A12" of lot "3".
    const auto groupKey = [this] {
        return QStringList { line(u"TC003"_s), line(u"TC007"_s), line(u"TC004"_s) };
    };
    const QStringList group = groupKey();
    bool counted = true;
    do {
        // The current line is taken without a test, so the cursor must stand on a line on entry,
        // and FRECCount is at least 1 afterwards.
        ++FRECCount;
        // After a failed sum the loop stops adding but still runs to the end of the group, so that
        // FRECCount is complete and no line is left over to start a group of its own.
        if (counted) {
            const std::optional<double> sum = addCounted(line(u"TC003"_s), lineNumber(u"TC008"_s), FQTY1);
            if (sum)
                FQTY1 = *sum;
            counted = sum.has_value();
        }
        FQTY3 += lineNumber(u"TC012"_s);
        // Each text once: one already within the list (as part of another too) is left out.
        QString texts = line(u"TC005"_s);
        // With "A;C" in the list, a line's "A;B" adds only "B" and gives "A;C;B".
        while (!texts.isEmpty()) {
            const QString text = CutToken(texts, u";"_s);
            if (FSTACK.isEmpty())
                FSTACK = text;
            else if (!FSTACK.contains(text))
                FSTACK += u';' + text;
        }
        QrySourceD.next();
    } while (!QrySourceD.eof() && groupKey() == group);
    // The loop ends on the first line of the next group. Stepping back makes this group's last
    // line the current one for readBook, updateINVTD and AfterCommit, and keeps the next group
    // from losing its first line. At the end of the data no foreign line was reached.
    if (!QrySourceD.eof())
        QrySourceD.prior();
    return counted;
}

bool TxnINVI06::readBook()
{
    const QString item = line(u"TC003"_s);
    const QString countDate = QrySourceM.fieldByName(u"TE002"_s).asString();
    // With TC006 "N" the book figures come from a counter as of the count date; otherwise they are
    // added up from the INVMF movements up to and including that date.
    if (line(u"TC006"_s) == u"N"_s) {
        try {
            const QVariantList book = GetCounter(
                u"InvAsOnDate"_s, QVariantList { item, countDate, u"1"_s, QString(), line(u"TC004"_s) })
                                          .toList();
            // An entry missing from the returned list reads as 0, since value() yields an invalid
            // variant past the end.
            FQTY2 = book.value(0).toDouble();
            FQTY4 = book.value(2).toDouble();
        } catch (const std::exception &) {
            writeLog(u" Call Counter error: InvAsOnDate ! "_s);
            return false;
        }
    } else if (
        openOn(Query1,
            { u"select * from $$INVMF WHERE MF003<=:MF003 and MF001=:MF001 and MF002=:MF002 and MF007=:MF007 "_s },
            { { u"MF003"_s, countDate }, { u"MF001"_s, item }, { u"MF002"_s, line(u"TC007"_s) },
                { u"MF007"_s, line(u"TC004"_s) } })) {
        // Each movement counts by its direction: 10 with MF008 1 and 4 with MF008 -1 leave 6 in
        // FQTY2. Without a movement both book figures stay at the 0 set in BeforeStartTransaction.
        for (; !Query1.eof(); Query1.next()) {
            const double direction = Query1.fieldByName(u"MF008"_s).asFloat();
            const std::optional<double> sum
                = addCounted(item, direction * Query1.fieldByName(u"MF010"_s).asFloat(), FQTY2);
            if (!sum)
                return false;
            FQTY2 = *sum;
            FQTY4 += direction * Query1.fieldByName(u"MF014"_s).asFloat();
        }
    }
    const std::optional<double> cost
        = counterNumber(u"UnitCost"_s, { item }, u" Call Counter error: UnitCost ! "_s);
    if (!cost)
        return false;
    FCOST = *cost;
    return true;
}

// Modes "1" and "3" add directly, which cannot fail. In other modes the QtyAdd counter adds for
// the item, and an unset result makes the caller give up the group.
std::optional<double> TxnINVI06::addCounted(const QString &xItem, double xFirst, double xSecond)
{
    if (FMode == u"1"_s || FMode == u"3"_s)
        return xFirst + xSecond;
    return counterNumber(
        u"QtyAdd"_s, { xItem, xFirst, xSecond, QString() }, u" Call Counter error: QtyAdd ! "_s);
}

bool TxnINVI06::AfterCommit(const QString &xStep)
{
    if (FAction != u"A"_s)
        return true;
    // A group of 4 lines has 3 others. The lower bound keeps the figure at 0 where no group was
    // collected and FRECCount is still 0.
    const int others = std::max(FRECCount - 1, 0);
    if (xStep == u"1"_s) {
        // The group's other lines take the new status in the same transaction.
        try {
            Query1.close();
            // The current line is left out by its TC002, as the framework handles that one itself;
            // the other columns pick exactly the lines that collectGroup summed.
            Query1.setSQL(
                u"update $$INVTC set TC011=:NEWSTATUS \r\n"
                "where TC001=:TC001 AND TC002<>:TC002 AND TC003=:TC003 AND TC007=:TC007 AND TC004=:TC004 "_s);
            TransSqlCommand(Query1);
            Query1.paramByName(u"NEWSTATUS"_s).setAsString(FNewConfirmStatus);
            for (const QString &column : { u"TC001"_s, u"TC002"_s, u"TC003"_s, u"TC007"_s, u"TC004"_s })
                Query1.paramByName(column).setAsString(line(column));
            Query1.execSQL();
        } catch (const std::exception &) {
            return false;
        }
    } else if (xStep == u"2"_s)
        FCommits += others;
    else if (xStep == u"3"_s)
        FRollbacks += others;
    return true;
}

bool TxnINVI06::updateOtherTables()
{
    return updateINVTD();
}

bool TxnINVI06::updateINVTD()
{
    // Quantities go in as two pairs of book and count: FQTY2 with FQTY1, and FQTY4 with FQTY3, the
    // latter summed from MF014 and TC012.
    return sourceUpdate(*aUpdINVTDObj,
        TUpdateINVTD::CountRow { .database = Database1.defaultDatabase(),
            .td001 = QrySourceM.fieldByName(u"TE001"_s).asString(),
            .td002 = confirmDate,
            .td003 = line(u"TC003"_s),
            .td004 = line(u"TC007"_s),
            .td005 = line(u"TC004"_s),
            .td006 = FQTY2,
            .td007 = FQTY1,
            .td008 = FCOST,
            .td009 = FSTACK,
            .td010 = u"N"_s,
            .td011 = QString(),
            .td012 = QString(),
            .td013 = QString(),
            .td014 = FQTY4,
            .td015 = FQTY3 });
}
