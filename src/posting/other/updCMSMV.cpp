/*
 * Applies personnel changes to an employee's row and to related tables on action "A", and puts the
 * earlier values back on other actions. The post method picks one of three handlers by
 * transaction, and the source row carries both the old and the new value, so a handler only has to
 * choose between two columns. The data change of TXNPALI19 reaches furthest: for some items it
 * goes on to closeHistories or adjustServiceTime before it writes the employee. Those helpers
 * reuse the unit's Query1 and Query2, so what is needed from a row must be copied out before they
 * are called. Their exceptions end in the calling handler's catch.
 */
#include "core/DateArith.h"
#include "core/NumberUtils.h"
#include "platform/Errors.h"
#include "posting/other/PersonnelUpdaters.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Fetches the whole row because the handlers read different columns from it, FLAG among them.
const QString kEmployee = u"select * from $$CMSMV "_s;
const QString kEmployeeKey = u" where MV001=:MV001 "_s;

// The text columns a personnel data change rewrites.
const std::array<const char16_t *, 13> kEmployeeTexts { u"MV003", u"MV004", u"MV005", u"MV006", u"MV022",
    u"MV023", u"MV032", u"MV041", u"MV042", u"MV044", u"MV012", u"MV059", u"MV060" };

// The employee columns each item of a personnel data change sets.
QStringList itemColumns(const QString &xItem)
{
    // The same value goes to each column listed, so item 0010 writes one text to both MV022 and
    // MV023. The columns named here must also be in kEmployeeTexts, or the change would not reach
    // the update statement. An unknown item gives an empty list and changes no text column.
    static const QHash<QString, QStringList> columns { { u"0001"_s, { u"MV003"_s } },
        { u"0002"_s, { u"MV004"_s } }, { u"0003"_s, { u"MV022"_s } }, { u"0004"_s, { u"MV006"_s } },
        { u"0005"_s, { u"MV005"_s } }, { u"0006"_s, { u"MV032"_s } }, { u"0007"_s, { u"MV042"_s } },
        { u"0008"_s, { u"MV041"_s } }, { u"0009"_s, { u"MV044"_s } },
        { u"0010"_s, { u"MV022"_s, u"MV023"_s } }, { u"0011"_s, { u"MV012"_s } },
        { u"0012"_s, { u"MV022"_s, u"MV059"_s } }, { u"0013"_s, { u"MV060"_s } } };
    return columns.value(xItem);
}

// A row's column values.
lineUpdaters::Values taken(plat::db::Query &xRow, const QStringList &xColumns)
{
    lineUpdaters::Values values;
    // The column name becomes the bind name, so the values can go straight into an insert that
    // uses the same columns.
    for (const QString &column : xColumns)
        values.append({ column, xRow.fieldByName(column).value() });
    return values;
}

} // namespace

bool TUpdateCMSMV::post(plat::db::Query &xQrySource)
{
    // A transaction that is none of these three counts as posted without touching a table.
    if (IsTxn(u"TXNPALI20"_s))
        return UpdateForPALI20(xQrySource);
    if (IsTxn(u"TXNPALI19"_s))
        return UpdateForPALI19(xQrySource);
    if (IsTxn(u"TXNPALI37"_s))
        return UpdateForPALI37(xQrySource);
    return true;
}

bool TUpdateCMSMV::UpdateForPALI20(plat::db::Query &xQrySource)
{
    const QString employee = personnel::text(xQrySource, u"TD001"_s);
    const QString item = personnel::text(xQrySource, u"TD003"_s);
    StartMsg(u"CMSMV"_s, employee + u' ' + personnel::text(xQrySource, u"TD002"_s) + u' ' + item);
    const bool confirm = Action == u"A"_s;
    // TD005 is the value a confirm applies and TD004 the one an un-confirm puts back.
    const double amount = lineUpdaters::number(xQrySource, confirm ? u"TD005"_s : u"TD004"_s);
    try {
        // These three items are stored as columns of the employee row; other items have a row of
        // their own in PALMF.
        static const QHash<QString, QString> employeeAmounts { { u"0001"_s, u"MV033"_s },
            { u"0002"_s, u"MV043"_s }, { u"0003"_s, u"MV045"_s } };
        if (employeeAmounts.contains(item)) {
            const lineUpdaters::Values key { { u"MV001"_s, employee } };
            if (lineUpdaters::open(*this, Query1, { kEmployee, kEmployeeKey }, key)) {
                lineUpdaters::Values values;
                // The statement sets all three columns, so the two that are not concerned get
                // their own stored value back. For item 0002 only MV043 takes the amount, while
                // MV033 and MV045 stay as read.
                for (const QString &column : { u"MV033"_s, u"MV043"_s, u"MV045"_s })
                    values.append({ column,
                        column == employeeAmounts.value(item) ? amount
                                                              : lineUpdaters::number(Query1, column) });
                NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
                lineUpdaters::exec(*this, Query2,
                    { u"Update $$CMSMV set FLAG=:FLAG,MV033=:MV033,MV043=:MV043,MV045=:MV045 "_s,
                        kEmployeeKey },
                    values + lineUpdaters::Values { { u"FLAG"_s, NewFlag } } + key);
            }
        } else {
            const QString where = u" where MF001=:MF001 AND MF002=:MF002 "_s;
            const lineUpdaters::Values key { { u"MF001"_s, employee }, { u"MF002"_s, item } };
            // An existing row takes the amount on either action. When there is none, a confirm
            // inserts it and an un-confirm has nothing to put back. An un-confirm does not delete
            // the row that a confirm inserted; it sets MF003 to the old amount.
            if (lineUpdaters::open(*this, Query1, { u"select * from $$PALMF "_s, where }, key)) {
                NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
                lineUpdaters::exec(*this, Query2, { u"Update $$PALMF set FLAG=:FLAG,MF003=:MF003 "_s, where },
                    lineUpdaters::Values { { u"FLAG"_s, NewFlag }, { u"MF003"_s, amount } } + key);
            } else if (confirm) {
                // Neither text closes its bracket: auditColumns and auditParams have to finish the
                // column list and the value list, and auditValues has to supply what they bind.
                lineUpdaters::exec(*this, Query2,
                    { u"INSERT INTO $$PALMF (MF001 ,MF002 ,MF003 , "_s + personnel::auditColumns(),
                        u" VALUES (:MF001 ,:MF002 ,:MF003 , "_s + personnel::auditParams() },
                    lineUpdaters::Values { { u"MF003"_s, amount } } + key + lineUpdaters::auditValues(*this));
            }
        }
    } catch (const std::exception &e) {
        return FailLine(u"CMSMV"_s, 169, e);
    }
    Msg[0].clear();
    return true;
}

bool TUpdateCMSMV::UpdateForPALI37(plat::db::Query &xQrySource)
{
    const QString employee = personnel::text(xQrySource, u"TT001"_s);
    StartMsg(u"CMSMV"_s, employee + u' ' + personnel::text(xQrySource, u"TT002"_s));
    const bool confirm = Action == u"A"_s;
    try {
        const lineUpdaters::Values key { { u"MV001"_s, employee } };
        if (lineUpdaters::open(*this, Query1, { kEmployee, kEmployeeKey }, key)) {
            NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
            // Both amounts change together: a confirm takes TT004 and TT006, an un-confirm goes
            // back to TT003 and TT005.
            lineUpdaters::exec(*this, Query2,
                { u"Update $$CMSMV set FLAG=:FLAG,MV055=:MV055,MV056=:MV056 "_s, kEmployeeKey },
                lineUpdaters::Values { { u"FLAG"_s, NewFlag },
                    { u"MV055"_s, lineUpdaters::number(xQrySource, confirm ? u"TT004"_s : u"TT003"_s) },
                    { u"MV056"_s, lineUpdaters::number(xQrySource, confirm ? u"TT006"_s : u"TT005"_s) } }
                    + key);
        }
    } catch (const std::exception &e) {
        return FailLine(u"CMSMV"_s, 683, e);
    }
    Msg[0].clear();
    return true;
}

bool TUpdateCMSMV::UpdateForPALI19(plat::db::Query &xQrySource)
{
    const QString employee = personnel::text(xQrySource, u"TE001"_s);
    const QString item = personnel::text(xQrySource, u"TE003"_s);
    StartMsg(u"CMSMV"_s, employee + u' ' + personnel::text(xQrySource, u"TE002"_s) + u' ' + item);
    const bool confirm = Action == u"A"_s;
    try {
        const lineUpdaters::Values key { { u"MV001"_s, employee } };
        if (lineUpdaters::open(*this, Query1, { kEmployee, kEmployeeKey }, key)) {
            // The flag and the text columns are taken from Query1 now, because closeHistories
            // opens Query1 on another table and the employee row is gone after that.
            NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
            QHash<QString, QString> texts;
            // Starts from the stored texts, so columns that the item does not concern are written
            // back unchanged.
            for (const char16_t *column : kEmployeeTexts)
                texts.insert(
                    QString::fromUtf16(column), lineUpdaters::text(Query1, QString::fromUtf16(column)));
            const QString value = lineUpdaters::text(xQrySource, confirm ? u"TE005"_s : u"TE004"_s);
            // The date is read from TE005 on an un-confirm too, where value holds TE004: the
            // helpers need it to find the rows that the confirm wrote.
            const QString date = personnel::text(xQrySource, u"TE005"_s);
            for (const QString &column : itemColumns(item))
                texts[column] = value;
            // Items 0003 and 0012 add history rows of kind "2" and item 0010 rows of kind "4". The
            // kind must be the same on an un-confirm, since that is how the rows to delete are
            // recognised.
            if (item == u"0003"_s || item == u"0012"_s)
                closeHistories(employee, u"2"_s, date);
            else if (item == u"0010"_s)
                closeHistories(employee, u"4"_s, date);
            else if (item == u"0013"_s) {
                // Item 0013 empties MV022 on a confirm and fills it again from MV059 on an
                // un-confirm. This has to come after the loop above and before the values are
                // gathered below. MV059 is also the start of the period passed to
                // adjustServiceTime.
                texts[u"MV022"_s] = confirm ? QString() : texts.value(u"MV059"_s);
                adjustServiceTime(employee, texts.value(u"MV059"_s).trimmed(), date);
            }
            lineUpdaters::Values values { { u"FLAG"_s, NewFlag } };
            // Builds one value for each text placeholder of the statement below; a column added to
            // kEmployeeTexts must be added to that statement as well.
            for (const char16_t *column : kEmployeeTexts)
                values.append({ QString::fromUtf16(column), texts.value(QString::fromUtf16(column)) });
            lineUpdaters::exec(*this, Query1,
                { u"Update $$CMSMV set FLAG=:FLAG,MV003=:MV003,MV004=:MV004,MV005=:MV005,MV006=:MV006,MV022=:MV022,MV023=:MV023, "_s
                        + u"  MV032=:MV032,MV041=:MV041,MV042=:MV042,MV044=:MV044,MV012=:MV012 "_s
                        + u"  ,MV059=:MV059,MV060=:MV060 "_s,
                    kEmployeeKey },
                values + key);
        }
    } catch (const std::exception &e) {
        return FailLine(u"CMSMV"_s, 620, e);
    }
    Msg[0].clear();
    return true;
}

// Adds a row of kind xKind dated xDate to three history tables on a confirm, and deletes such rows
// on an un-confirm. A table or sub-code whose considered row does not qualify is passed over, so a
// confirm adds nothing where the history is not open.
void TUpdateCMSMV::closeHistories(const QString &xEmployee, const QString &xKind, const QString &xDate)
{
    const bool confirm = Action == u"A"_s;
    // Whether the considered row xRow (kind in xKindColumn, date in xDateColumn)
    // is closed by a confirm or opened again by an un-confirm.
    auto closes = [&](plat::db::Query &xRow, const QString &xKindColumn, const QString &xDateColumn,
                      const QStringList &xOpen) {
        // An un-confirm asks only whether the row has the kind that the confirm wrote. A confirm
        // needs an open kind and, for kind "2", a row dated strictly before xDate: a row of the
        // same day is left alone. Comparing dates as text works because the year comes first, then
        // month and day.
        const QString kind = personnel::text(xRow, xKindColumn);
        if (!confirm)
            return kind == xKind;
        return xOpen.contains(kind) && (xKind != u"2"_s || personnel::text(xRow, xDateColumn) < xDate);
    };
    const QString insertAudit = personnel::auditColumns();
    // PALTP and PALTO: the employee's latest row.
    struct History {
        QString table, prefix;
        QStringList open;
    };
    // The two tables differ in column prefix and in the kinds that count as open: "5" is open in
    // PALTP but not in PALTO.
    for (const History &h : { History { u"PALTP"_s, u"TP"_s, { u"1"_s, u"5"_s, u"3"_s } },
             History { u"PALTO"_s, u"TO"_s, { u"1"_s, u"3"_s } } }) {
        const QString employeeColumn = h.prefix + u"001"_s, dateColumn = h.prefix + u"002"_s;
        // Descending date order puts the latest row first. The order of the two tests matters, as
        // closes reads the row that open has just fetched.
        if (!lineUpdaters::open(*this, Query2,
                { u"select * from $$"_s + h.table + u' ',
                    u" where "_s + employeeColumn + u"=:"_s + employeeColumn + u" ORDER BY "_s + dateColumn
                        + u" DESC "_s },
                { { employeeColumn, xEmployee } })
            || !closes(Query2, h.prefix + u"003"_s, dateColumn, h.open))
            continue;
        // The date comes from the row itself, so exactly the row that was examined goes. It is
        // read into the list before Query2 is used for the delete.
        if (!confirm) {
            lineUpdaters::exec(*this, Query2,
                { u"Delete $$"_s + h.table + u" where "_s + employeeColumn + u"=:"_s + employeeColumn
                    + u" and "_s + dateColumn + u"=:"_s + dateColumn },
                { { employeeColumn, xEmployee }, { dateColumn, lineUpdaters::text(Query2, dateColumn) } });
            continue;
        }
        const bool paltO = h.table == u"PALTO"_s;
        const QString p = h.prefix;
        // The new row carries column 004 over from the latest row and takes its own date and kind.
        // PALTO has one more column, TO006, so the value, the column name and the placeholder all
        // hang on the same test.
        lineUpdaters::Values values { { p + u"001"_s, xEmployee }, { p + u"002"_s, xDate },
            { p + u"003"_s, xKind }, { p + u"004"_s, lineUpdaters::number(Query2, p + u"004"_s) } };
        if (paltO)
            values.append({ u"TO006"_s, u"N"_s });
        lineUpdaters::exec(*this, Query2,
            { u"INSERT INTO $$"_s + h.table + u" ("_s + p + u"001 ,"_s + p + u"002 ,"_s + p + u"003 ,"_s + p
                    + u"004, "_s + (paltO ? u" TO006,"_s : QString()) + insertAudit,
                u" VALUES (:"_s + p + u"001 ,:"_s + p + u"002 ,:"_s + p + u"003 ,:"_s + p + u"004, "_s
                    + (paltO ? u" :TO006,"_s : QString()) + personnel::auditParams() },
            values + lineUpdaters::auditValues(*this));
    }
    // PALTQ: every sub-code of the employee.
    QStringList codes;
    // Grouping gives each sub-code once, so a sub-code with several dated rows is still handled a
    // single time.
    lineUpdaters::open(*this, Query2,
        { u"select TQ001,TQ003 from $$PALTQ "_s, u" where TQ001=:TQ001 GROUP BY TQ001,TQ003 "_s },
        { { u"TQ001"_s, xEmployee } });
    for (; !Query2.eof(); Query2.next())
        codes << lineUpdaters::text(Query2, u"TQ003"_s);
    Query2.close();
    for (const QString &code : codes) {
        // Taking back kind "2" looks for the row of exactly xDate; the other cases look at the
        // latest row of the sub-code. TQ002 joins the key only here, because the other where text
        // has no placeholder for it.
        const bool exact = xKind == u"2"_s && !confirm;
        lineUpdaters::Values key { { u"TQ001"_s, xEmployee }, { u"TQ003"_s, code } };
        if (exact)
            key.append({ u"TQ002"_s, xDate });
        if (!lineUpdaters::open(*this, Query1,
                { u"select * from $$PALTQ "_s,
                    exact ? u" where TQ001=:TQ001 and TQ003=:TQ003 AND TQ002=:TQ002 "_s
                          : u" where TQ001=:TQ001 and TQ003=:TQ003 Order BY TQ002 Desc "_s },
                key)
            || !closes(Query1, u"TQ006"_s, u"TQ002"_s, { u"1"_s, u"5"_s, u"3"_s }))
            continue;
        if (!confirm) {
            lineUpdaters::exec(*this, Query1,
                { u"Delete $$PALTQ where TQ001=:TQ001 and TQ002=:TQ002 and TQ003=:TQ003 "_s },
                { { u"TQ001"_s, xEmployee }, { u"TQ002"_s, lineUpdaters::text(Query1, u"TQ002"_s) },
                    { u"TQ003"_s, code } });
            continue;
        }
        // The new row copies these columns from the row it follows; employee, date, sub-code and
        // kind are set afresh. The copy has to be made before Query1 runs the insert.
        lineUpdaters::Values values
            = taken(Query1, { u"TQ004"_s, u"TQ005"_s, u"TQ007"_s, u"TQ009"_s, u"TQ010"_s });
        values += lineUpdaters::Values { { u"TQ001"_s, xEmployee }, { u"TQ002"_s, xDate },
            { u"TQ003"_s, code }, { u"TQ006"_s, xKind } };
        lineUpdaters::exec(*this, Query1,
            { u"INSERT INTO $$PALTQ (TQ001 ,TQ002 ,TQ003 ,TQ004, TQ006,TQ005,TQ007,TQ009,TQ010, "_s
                    + insertAudit,
                u" VALUES (:TQ001 ,:TQ002 ,:TQ003 ,:TQ004, :TQ006,:TQ005,:TQ007,:TQ009,:TQ010, "_s
                    + personnel::auditParams() },
            values + lineUpdaters::auditValues(*this));
    }
}

// Keeps one PALTA row for each employee and start date, with the length of the period as a
// negative number of years in TA004. A confirm writes or replaces it, and an un-confirm removes
// it.
void TUpdateCMSMV::adjustServiceTime(const QString &xEmployee, const QString &xStart, const QString &xEnd)
{
    const bool confirm = Action == u"A"_s;
    const QString where = u" where TA001=:TA001 AND TA002=:TA002  "_s;
    const lineUpdaters::Values key { { u"TA001"_s, xEmployee }, { u"TA002"_s, xStart } };
    // Only the existence of the row matters, so Query2 is closed at once and is free for the
    // write.
    const bool found = lineUpdaters::open(*this, Query2, { u"select * from $$PALTA "_s, where }, key);
    Query2.close();
    double years = 0;
    // With either date empty the length stays 0, and a confirm still writes the row.
    if (confirm && !xStart.isEmpty() && !xEnd.isEmpty()) {
        // Takes the difference in calendar years, then corrects it by the days between the end and
        // the anniversary of the start in the end year. Five calendar years with the end 73 days
        // past the anniversary give 5 + 73/365 = 5.2; with the end 73 days short of it they give
        // 4.8. The row stores -5.2 or -4.8.
        years = xEnd.left(4).toDouble() - xStart.left(4).toDouble();
        const QString anniversary = xEnd.left(4) + xStart.mid(4, 4);
        if (xEnd.mid(4, 4) >= xStart.mid(4, 4))
            years += RoundDec(2, YmdDaysBetween(anniversary, xEnd) / 365.0);
        else
            years -= RoundDec(2, YmdDaysBetween(xEnd, anniversary) / 365.0);
    }
    if (found && confirm) {
        lineUpdaters::exec(*this, Query2, { u" UPDATE $$PALTA SET TA003=:TA003,TA004=:TA004 "_s, where },
            lineUpdaters::Values { { u"TA003"_s, xEnd }, { u"TA004"_s, -years } } + key);
    } else if (found) {
        // The end date is part of the condition, so a row that now holds another end date stays.
        lineUpdaters::exec(*this, Query2,
            { u" DELETE $$PALTA "_s, u" where TA001=:TA001 AND TA002=:TA002 and TA003=:TA003 "_s },
            lineUpdaters::Values { { u"TA003"_s, xEnd } } + key);
    } else if (confirm) {
        lineUpdaters::exec(*this, Query2,
            { u"INSERT INTO $$PALTA (TA001 ,TA002 ,TA003 ,TA004, "_s + personnel::auditColumns(),
                u" VALUES (:TA001 ,:TA002 ,:TA003 ,:TA004, "_s + personnel::auditParams() },
            lineUpdaters::Values { { u"TA003"_s, xEnd }, { u"TA004"_s, -years } } + key
                + lineUpdaters::auditValues(*this));
    }
}
