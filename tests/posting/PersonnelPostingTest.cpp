// The personnel updaters: the yearly leave balances (PALTK), the monthly leave
// summary (PALTL) and the daily attendance (PALTB) of leave slips
// ("TXNPALI12") and overtime slips ("TXNPALI15").
#include "posting/kit/PostingKit.h"
#include "posting/other/PersonnelUpdaters.h"

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

const QString kLeave = u"TXNPALI12"_s;
const QString kOvertime = u"TXNPALI15"_s;

class PersonnelPostingTest : public PostingKit {
protected:
    QStringList erpTables() const override
    {
        return { u"PALTK"_s, u"PALTL"_s, u"PALTB"_s, u"PALTF"_s, u"PALTG"_s, u"PALMA"_s, u"PALMC"_s,
            u"PALMD"_s, u"PALME"_s, u"PALMK"_s, u"AMSMB"_s, u"CMSMP"_s, u"CMSMV"_s, u"PALTD"_s, u"PALTE"_s,
            u"PALMF"_s, u"PALTP"_s, u"PALTO"_s, u"PALTQ"_s, u"PALTA"_s };
    }

    // The personnel parameters: the counted and earned leave types L1 and L2.
    void parameters(
        const QString &xCutOff, const QString &xSplit = u"15"_s, const QString &xSplitCut = u"10"_s)
    {
        rawSql(u"DELETE FROM PALMA"_s);
        rows(u"PALMA"_s, u"MA007,MA008,MA009,MA010,MA012,MA013,MA024"_s,
            { { u"L1"_s, u"Y"_s, xSplit, u"L2"_s, xCutOff, xCutOff, xSplitCut } });
    }

    // Leave E1 on xDate: xQuantity of type xType in unit xUnit (xDays in days).
    void leave(const QString &xDate, double xQuantity, const QString &xType = u"L1"_s,
        const QString &xUnit = u"1"_s, double xDays = 0)
    {
        rows(u"PALTF"_s, u"TF001,TF002,TF003,TF004,TF005,TF008,TF009,TF014,TF015,FLAG"_s,
            { { u"E1"_s, xDate, u"0001"_s, xType, u"0900"_s, xQuantity, xUnit, u"S1"_s, xDays, 1 } });
    }

    template<class Updater> bool post(const QString &xCode, const QString &xTable, const QString &xAction)
    {
        Updater updater(xCode, dm->ADOConnection1);
        return updateOn(updater, u"SELECT * FROM "_s + xTable, xAction, { kToday }).first;
    }

    // Overtime of E1 on xDate on shift xShift, hours xHours (TG011-TG013) and
    // xEarning earning leave.
    void overtime(
        const QString &xDate, const QString &xShift, const QList<double> &xHours, double xEarning = 0)
    {
        rawSql(u"DELETE FROM PALTG"_s);
        rows(u"PALTG"_s, u"TG001,TG002,TG010,TG003,TG011,TG012,TG013,TG016,TG017,FLAG"_s,
            { { u"E1"_s, xDate, u"0001"_s, xShift, xHours.value(0), xHours.value(1), xHours.value(2), u"Y"_s,
                xEarning, 1 } });
    }
};

// The payroll period and part of a leave, written back into the slip, and the
// quantity booked into that part and taken out again.
TEST_F(PersonnelPostingTest, LeaveSummaryByPayrollPeriodAndPart)
{
    struct Case {
        QString cutOff, split, splitCut, parts, date, period, part;
    };
    const Case cases[] = {
        { u"26"_s, u"15"_s, u"10"_s, u"1"_s, u"20240325"_s, u"202403"_s, u"2"_s },
        { u"26"_s, u"15"_s, u"10"_s, u"1"_s, u"20240326"_s, u"202404"_s, u"2"_s },
        { u"26"_s, u"15"_s, u"10"_s, u"1"_s, u"20241227"_s, u"202501"_s, u"2"_s },
        { u"01"_s, u"15"_s, u"10"_s, u"2"_s, u"20240315"_s, u"202403"_s, u"1"_s },
        { u"01"_s, u"15"_s, u"10"_s, u"2"_s, u"20240316"_s, u"202403"_s, u"2"_s },
        { u"26"_s, u"15"_s, u"10"_s, u"2"_s, u"20240326"_s, u"202404"_s, u"1"_s },
        { u"26"_s, u"15"_s, u"10"_s, u"2"_s, u"20240310"_s, u"202403"_s, u"1"_s },
        { u"26"_s, u"15"_s, u"10"_s, u"2"_s, u"20240311"_s, u"202403"_s, u"2"_s },
        { u"  "_s, u"15"_s, u"10"_s, u"2"_s, u"20240305"_s, u"202403"_s, u"2"_s },
    };
    rows(u"PALMC"_s, u"MC001,MC002,MC004"_s, { { u"L1"_s, u"Annual"_s, u"1"_s } });
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.date + u' ' + c.cutOff + u' ' + c.parts).toStdString());
        parameters(c.cutOff, c.split, c.splitCut);
        rawSql(u"DELETE FROM CMSMV"_s);
        rows(u"CMSMV"_s, u"MV001,MV041"_s, { { u"E1"_s, c.parts } });
        rawSql(u"DELETE FROM PALTF"_s);
        rawSql(u"DELETE FROM PALTL"_s);
        leave(c.date, 8);
        ASSERT_TRUE(post<TUpdatePALTL>(kLeave, u"PALTF"_s, u"A"_s));
        EXPECT_EQ(row(u"SELECT TF016,TF018,TF019 FROM PALTF"_s), c.date + u'|' + c.period + u'|' + c.part);
        const QString booked = c.part == u"1"_s ? u"8|0"_s : u"0|8"_s;
        EXPECT_EQ(row(u"SELECT TL002,TL003,TL004,TL005,TL006,TL007,TL008,FLAG FROM PALTL"_s),
            c.period.left(4) + u'|' + c.period.mid(4) + u"|L1|Annual|"_s + booked + u"|1|1"_s);
        ASSERT_TRUE(post<TUpdatePALTL>(kLeave, u"PALTF"_s, u"B"_s));
        EXPECT_EQ(row(u"SELECT TL006,TL007,FLAG FROM PALTL"_s), u"0|0|2"_s);
    }
    // Undone without a summary row: nothing booked, a blank part.
    rawSql(u"DELETE FROM PALTL"_s);
    EXPECT_TRUE(post<TUpdatePALTL>(kLeave, u"PALTF"_s, u"B"_s));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM PALTL"_s), u"0"_s);
    EXPECT_EQ(value(u"SELECT TF019 FROM PALTF"_s).trimmed(), QString());
}

// A shift across midnight moves the leave to the shift's day.
TEST_F(PersonnelPostingTest, LeaveShiftDate)
{
    parameters(u"01"_s);
    rows(u"PALMK"_s, u"MK001,MK003,MK004,MK012,MK027,MK029"_s,
        { { u"S1"_s, u"0800"_s, u"0200"_s, u"0800"_s, u"1"_s, u"0"_s } });
    leave(u"20240229"_s, 8);
    ASSERT_TRUE(post<TUpdatePALTL>(kLeave, u"PALTF"_s, u"A"_s));
    EXPECT_EQ(value(u"SELECT TF016 FROM PALTF"_s), u"20240301"_s);
}

// The balance year and the counted and earned types of a leave.
TEST_F(PersonnelPostingTest, LeaveBalanceByYearAndType)
{
    struct Case {
        QString cutOff, date, type, unit, year, used;
    };
    const Case cases[] = {
        { u"21"_s, u"20241231"_s, u"L1"_s, u"1"_s, u"2025"_s, u"2|0"_s },
        { u"01"_s, u"20241231"_s, u"L1"_s, u"1"_s, u"2024"_s, u"2|0"_s },
        { u"01"_s, u"20240501"_s, u"L1"_s, u"2"_s, u"2024"_s, u"0.5|0"_s },
        { u"01"_s, u"20240501"_s, u"L2"_s, u"2"_s, u"2024"_s, u"0|2"_s },
        { u"01"_s, u"20240501"_s, u"L9"_s, u"1"_s, u"2024"_s, u"0|0"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.date + u' ' + c.cutOff + u' ' + c.type).toStdString());
        parameters(c.cutOff);
        rawSql(u"DELETE FROM PALTF"_s);
        rawSql(u"DELETE FROM PALTK"_s);
        leave(c.date, 2, c.type, c.unit, 0.5);
        ASSERT_TRUE(post<TUpdatePALTK>(kLeave, u"PALTF"_s, u"A"_s));
        EXPECT_EQ(row(u"SELECT TK002,TK003,TK004,TK006,FLAG,CREATOR FROM PALTK"_s),
            c.year + u"|0|"_s + c.used + u"|1|U1"_s);
        ASSERT_TRUE(post<TUpdatePALTK>(kLeave, u"PALTF"_s, u"A"_s));
        ASSERT_TRUE(post<TUpdatePALTK>(kLeave, u"PALTF"_s, u"B"_s));
        EXPECT_EQ(row(u"SELECT TK004,TK006,FLAG FROM PALTK"_s), c.used + u"|3"_s);
    }
    rawSql(u"UPDATE PALTK SET FLAG=999"_s);
    ASSERT_TRUE(post<TUpdatePALTK>(kLeave, u"PALTF"_s, u"B"_s));
    EXPECT_EQ(value(u"SELECT FLAG FROM PALTK"_s), u"1"_s);
    rawSql(u"DELETE FROM PALTK"_s);
    EXPECT_TRUE(post<TUpdatePALTK>(kLeave, u"PALTF"_s, u"B"_s));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM PALTK"_s), u"0"_s);
}

// Overtime earns days of the shift's hours, hours when the earned type counts
// hours or the shift is missing; without a PALMC row of the earned type nothing.
TEST_F(PersonnelPostingTest, OvertimeEarnsLeave)
{
    parameters(u"01"_s);
    rows(u"PALMK"_s, u"MK001,MK012"_s, { { u"S8"_s, u"0800"_s }, { u"S7"_s, u"0730"_s } });
    overtime(u"20240501"_s, u"S8"_s, {}, 4);
    EXPECT_TRUE(post<TUpdatePALTK>(kOvertime, u"PALTG"_s, u"A"_s));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM PALTK"_s), u"0"_s);

    struct Case {
        QString unit, shift, first, second;
    };
    const Case cases[] = {
        { u"1"_s, u"S8"_s, u"0.5"_s, u"1"_s },
        { u"1"_s, u"S7"_s, u"0.53"_s, u"1.06"_s },
        { u"2"_s, u"S8"_s, u"4"_s, u"8"_s },
        { u"1"_s, u"S0"_s, u"4"_s, u"8"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.unit + u' ' + c.shift).toStdString());
        rawSql(u"DELETE FROM PALMC"_s);
        rawSql(u"DELETE FROM PALTK"_s);
        rows(u"PALMC"_s, u"MC001,MC004"_s, { { u"L2"_s, c.unit } });
        overtime(u"20240501"_s, c.shift, {}, 4);
        ASSERT_TRUE(post<TUpdatePALTK>(kOvertime, u"PALTG"_s, u"A"_s));
        EXPECT_EQ(row(u"SELECT TK002,TK003,TK005,FLAG FROM PALTK"_s), u"2024|0|"_s + c.first + u"|1"_s);
        ASSERT_TRUE(post<TUpdatePALTK>(kOvertime, u"PALTG"_s, u"A"_s));
        EXPECT_EQ(value(u"SELECT TK005 FROM PALTK"_s), c.second);
        ASSERT_TRUE(post<TUpdatePALTK>(kOvertime, u"PALTG"_s, u"B"_s));
        EXPECT_EQ(row(u"SELECT TK005,FLAG FROM PALTK"_s), c.first + u"|3"_s);
    }
}

// Overtime hours on a day of kind "1" go to TB013, on another day to
// TB010-TB012; undone, they come off again. The shift is rewritten each time.
TEST_F(PersonnelPostingTest, OvertimeAttendanceByDayKind)
{
    parameters(u"01"_s);
    rows(u"PALMD"_s, u"MD011"_s, { { u"1"_s } });
    rows(u"PALME"_s, u"ME004"_s, { { u"G1"_s } });
    rows(u"CMSMV"_s, u"MV001,MV004,MV026,MV027"_s, { { u"E1"_s, u"D1"_s, u"Y"_s, u"S1"_s } });
    rows(
        u"AMSMB"_s, u"MB001,MB002,MB034,MB035,MB064"_s, { { u"E1"_s, u"202405"_s, u"1"_s, u"2"_s, u"1"_s } });
    rows(u"CMSMP"_s, u"MP001,MP002,MP003,MP004,MP005"_s,
        { { u"3"_s, u"2024"_s, u"S2"_s, u"20240602"_s, u"1"_s } });

    // The gate: MA008 "Y", MD011 "1" and MV026 "Y" post nothing.
    overtime(u"20240501"_s, u"S2"_s, { 2, 1, 0.5 });
    EXPECT_TRUE(post<TUpdatePALTB>(kOvertime, u"PALTG"_s, u"A"_s));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM PALTB"_s), u"0"_s);
    rawSql(u"UPDATE CMSMV SET MV026='N'"_s);

    struct Case {
        QString date, hours;
    };
    const Case cases[] = {
        { u"20240501"_s, u"0|0|0|3.5"_s },
        { u"20240531"_s, u"0|0|0|3.5"_s },
        { u"20240502"_s, u"2|1|0.5|0"_s },
        { u"20240602"_s, u"0|0|0|3.5"_s },
        { u"20240603"_s, u"2|1|0.5|0"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date.toStdString());
        overtime(c.date, u"S2"_s, { 2, 1, 0.5 });
        ASSERT_TRUE(post<TUpdatePALTB>(kOvertime, u"PALTG"_s, u"A"_s));
        const QString where = u" FROM PALTB WHERE TB002='"_s + c.date + u'\'';
        EXPECT_EQ(row(u"SELECT TB003,TB004,TB005,TB009,TB010,TB011,TB012,TB013,FLAG"_s + where),
            u"D1|S2|0|G1|"_s + c.hours + u"|1"_s);
        rawSql(u"UPDATE PALTB SET TB004='S9'"_s);
        ASSERT_TRUE(post<TUpdatePALTB>(kOvertime, u"PALTG"_s, u"B"_s));
        EXPECT_EQ(row(u"SELECT TB004,TB010,TB011,TB012,TB013,FLAG"_s + where), u"S2|0|0|0|0|2"_s);
    }
}

// A confirmed leave makes its day's row with the employee's shift; an existing
// row and an un-confirm are left alone.
TEST_F(PersonnelPostingTest, LeaveAttendanceRow)
{
    rows(u"CMSMV"_s, u"MV001,MV004,MV027"_s, { { u"E1"_s, u"D1"_s, u"S1"_s } });
    leave(u"20240501"_s, 8);
    ASSERT_TRUE(post<TUpdatePALTB>(kLeave, u"PALTF"_s, u"B"_s));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM PALTB"_s), u"0"_s);
    ASSERT_TRUE(post<TUpdatePALTB>(kLeave, u"PALTF"_s, u"A"_s));
    EXPECT_EQ(
        row(u"SELECT TB001,TB002,TB003,TB004,TB009,TB013,FLAG FROM PALTB"_s), u"E1|20240501|D1|S1||0|1"_s);
    rawSql(u"UPDATE PALTB SET TB004='S9'"_s);
    ASSERT_TRUE(post<TUpdatePALTB>(kLeave, u"PALTF"_s, u"A"_s));
    EXPECT_EQ(row(u"SELECT TB004,FLAG FROM PALTB"_s), u"S9|1"_s);
}

// ===== leave and overtime slips through the factory

class PersonnelSlipTest : public PersonnelPostingTest {
protected:
    // Payroll month May 2024; leave period cut off on the 26th, overtime on
    // the 1st; E1 has 2 days of L1 left in 2024 and 3 of L2; shift S1 has 8 hours.
    void SetUp() override
    {
        PersonnelPostingTest::SetUp();
        setCMSMA({ { u"MA022"_s, u"202405"_s } });
        rows(u"PALMA"_s, u"MA007,MA008,MA009,MA010,MA012,MA013,MA024"_s,
            { { u"L1"_s, u"N"_s, u"15"_s, u"L2"_s, u"26"_s, u"01"_s, u"10"_s } });
        rows(u"PALMC"_s, u"MC001,MC002,MC004"_s,
            { { u"L1"_s, u"Annual"_s, u"1"_s }, { u"L2"_s, u"Comp"_s, u"1"_s } });
        rows(u"PALMK"_s, u"MK001,MK003,MK004,MK012"_s, { { u"S1"_s, u"0800"_s, u"1700"_s, u"0800"_s } });
        rows(u"CMSMV"_s, u"MV001,MV004,MV026,MV027,MV041"_s,
            { { u"E1"_s, u"D1"_s, u"N"_s, u"S1"_s, u"1"_s } });
        rows(u"PALTK"_s, u"TK001,TK002,TK003,TK004,TK005,TK006,FLAG"_s,
            { { u"E1"_s, u"2024"_s, 10, 8, 4, 1, 1 } });
    }

    ConfirmOutcome run(const QString &xCode, const QStringList &xKeys, bool xDo)
    {
        return confirm(xCode, xKeys, xDo, masterFlag(xCode, xKeys));
    }
    static QString refusal(const ConfirmOutcome &xOut)
    {
        const QVariantList desc = xOut.resultDesc.toList();
        return desc.isEmpty() ? QString()
                              : desc.value(1).toString() + u':' + desc.value(2).toStringList().join(u'|');
    }
};

// A leave in hours of the counted type is checked against the remainder in
// hours; a leave before the leave period (from 26 April for May) is refused on
// both actions.
TEST_F(PersonnelSlipTest, LeaveChecks)
{
    struct Case {
        QString date, type;
        double quantity;
        QString status, refused;
    };
    const Case cases[] = {
        { u"20240426"_s, u"L1"_s, 16, u"N"_s, QString() },
        { u"20240426"_s, u"L1"_s, 16.5, u"N"_s, u"100599:Annual"_s },
        { u"20240426"_s, u"L2"_s, 3, u"N"_s, QString() },
        { u"20240426"_s, u"L2"_s, 3.5, u"N"_s, u"100599:Comp"_s },
        { u"20240425"_s, u"L9"_s, 1, u"N"_s, u"100638:"_s },
        { u"20240425"_s, u"L9"_s, 1, u"Y"_s, u"100638:"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.date + u' ' + c.type + u' ' + QString::number(c.quantity)).toStdString());
        rawSql(u"DELETE FROM PALTF"_s);
        rows(u"PALTF"_s, u"TF001,TF002,TF003,TF004,TF008,TF009,TF011,TF014,TF015,FLAG"_s,
            { { u"E1"_s, c.date, u"0001"_s, c.type, c.quantity, c.type == u"L1"_s ? u"2"_s : u"1"_s, c.status,
                u"S1"_s, c.quantity / 8, 1 } });
        const bool confirming = c.status == u"N"_s;
        const QStringList keys { u"E1"_s, c.date, u"0001"_s };
        const ConfirmOutcome out = run(u"TXNPALI12"_s, keys, confirming);
        EXPECT_EQ(out.verdict, c.refused.isEmpty()) << out.errMsg.toStdString();
        EXPECT_EQ(refusal(out), c.refused);
        if (c.refused.isEmpty()) {
            EXPECT_EQ(value(u"SELECT TF011 FROM PALTF"_s), u"Y"_s);
            EXPECT_TRUE(run(u"TXNPALI12"_s, keys, false).verdict);
            EXPECT_EQ(value(u"SELECT TF011 FROM PALTF"_s), u"N"_s);
        }
    }
    EXPECT_EQ(row(u"SELECT TK004,TK005,TK006 FROM PALTK"_s), u"8|4|1"_s);
}

// Confirmed, a leave posts the balance, the summary and the day's row and
// writes its period back; un-confirmed, the quantities come off again.
TEST_F(PersonnelSlipTest, LeaveDoAndUndo)
{
    rows(u"PALTF"_s, u"TF001,TF002,TF003,TF004,TF005,TF008,TF009,TF011,TF014,TF015,FLAG"_s,
        { { u"E1"_s, u"20240426"_s, u"0001"_s, u"L1"_s, u"0900"_s, 1, u"1"_s, u"N"_s, u"S1"_s, 1, 1 } });
    const QStringList keys { u"E1"_s, u"20240426"_s, u"0001"_s };
    ASSERT_TRUE(run(u"TXNPALI12"_s, keys, true).verdict);
    EXPECT_EQ(row(u"SELECT TK004,FLAG FROM PALTK"_s), u"9|2"_s);
    EXPECT_EQ(row(u"SELECT TL002,TL003,TL007 FROM PALTL"_s), u"2024|05|1"_s);
    EXPECT_EQ(row(u"SELECT TB002,TB004 FROM PALTB"_s), u"20240426|S1"_s);
    EXPECT_EQ(row(u"SELECT TF011,TF016,TF018,TF019 FROM PALTF"_s), u"Y|20240426|202405|2"_s);
    ASSERT_TRUE(run(u"TXNPALI12"_s, keys, false).verdict);
    EXPECT_EQ(row(u"SELECT TK004,FLAG FROM PALTK"_s), u"8|3"_s);
    EXPECT_EQ(value(u"SELECT TL007 FROM PALTL"_s), u"0"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM PALTB"_s), u"1"_s);
    EXPECT_EQ(value(u"SELECT TF011 FROM PALTF"_s), u"N"_s);
}

// A failing updater rolls back what the others wrote for the slip.
TEST_F(PersonnelSlipTest, FailingUpdaterRollsTheSlipBack)
{
    rows(u"PALTF"_s, u"TF001,TF002,TF003,TF004,TF008,TF009,TF011,TF014,TF015,FLAG"_s,
        { { u"E1"_s, u"20240502"_s, u"0001"_s, u"L1"_s, 1, u"1"_s, u"N"_s, u"S1"_s, 1, 1 } });
    const QStringList keys { u"E1"_s, u"20240502"_s, u"0001"_s };
    const QStringList tables { u"PALTK"_s, u"PALTL"_s, u"PALTB"_s };
    const Snapshot before = snapshot(tables);
    // The last updater first; then the first one as well.
    for (const QString &table : { u"PALTB"_s, u"PALTK"_s }) {
        SCOPED_TRACE(table.toStdString());
        failWrites(table, table == u"PALTK"_s ? u"UPDATE"_s : u"INSERT"_s, u"1"_s);
        EXPECT_FALSE(run(u"TXNPALI12"_s, keys, true).verdict);
        EXPECT_EQ(diff(before, snapshot(tables)), QStringList());
        EXPECT_EQ(row(u"SELECT TF016,TF018,TF019 FROM PALTF"_s), u"~|~|~"_s);
    }
}

// Leave and overtime slips post in one step: a run failing at a table it
// writes both ways leaves the slip as it was, and the next run ends as a clean one.
TEST_F(PersonnelSlipTest, AFailedLeaveOrOvertimeEndsRight)
{
    rows(u"PALTF"_s, u"TF001,TF002,TF003,TF004,TF005,TF008,TF009,TF011,TF014,TF015,FLAG"_s,
        { { u"E1"_s, u"20240426"_s, u"0001"_s, u"L1"_s, u"0900"_s, 1, u"1"_s, u"N"_s, u"S1"_s, 1, 1 } });
    rows(u"PALTG"_s, u"TG001,TG002,TG010,TG003,TG009,TG011,TG012,TG013,TG016,TG017,FLAG"_s,
        { { u"E1"_s, u"20240501"_s, u"0001"_s, u"S1"_s, u"N"_s, 2, 0, 0, u"Y"_s, 4, 1 } });
    const QStringList tables { u"PALTF"_s, u"PALTG"_s, u"PALTK"_s, u"PALTL"_s, u"PALTB"_s };
    const auto failAt = [this](const QString &xTable) {
        return [this, xTable](bool) {
            failWrites(xTable, u"INSERT"_s, u"1"_s);
            failWrites(xTable, u"UPDATE"_s, u"1"_s);
        };
    };
    {
        SCOPED_TRACE("leave");
        expectPartlyPostedEndsRight({ .code = kLeave,
            .keys = { u"E1"_s, u"20240426"_s, u"0001"_s },
            .tables = tables,
            .failMiddleLine = failAt(u"PALTL"_s),
            .statusSql = u"SELECT TF011 FROM PALTF"_s,
            .oneStep = true });
    }
    {
        SCOPED_TRACE("overtime");
        expectPartlyPostedEndsRight({ .code = kOvertime,
            .keys = { u"E1"_s, u"20240501"_s, u"0001"_s },
            .tables = tables,
            .failMiddleLine = failAt(u"PALTB"_s),
            .statusSql = u"SELECT TG009 FROM PALTG"_s,
            .oneStep = true });
    }
}

// Overtime before the overtime period is refused on both actions; one that
// earns leave posts the balance too, another the day's row only.
TEST_F(PersonnelSlipTest, OvertimeThroughTheFactory)
{
    rows(u"PALTG"_s, u"TG001,TG002,TG010,TG003,TG009,TG011,TG012,TG013,TG016,TG017,FLAG"_s,
        { { u"E1"_s, u"20240430"_s, u"0001"_s, u"S1"_s, u"N"_s, 2, 0, 0, u"Y"_s, 2, 1 },
            { u"E1"_s, u"20240430"_s, u"0002"_s, u"S1"_s, u"Y"_s, 2, 0, 0, u"Y"_s, 2, 1 },
            { u"E1"_s, u"20240501"_s, u"0001"_s, u"S1"_s, u"N"_s, 2, 0, 0, u"Y"_s, 4, 1 },
            { u"E1"_s, u"20240502"_s, u"0001"_s, u"S1"_s, u"N"_s, 1, 0, 0, u"N"_s, 4, 1 } });
    EXPECT_EQ(refusal(run(u"TXNPALI15"_s, { u"E1"_s, u"20240430"_s, u"0001"_s }, true)), u"100639:"_s);
    EXPECT_EQ(refusal(run(u"TXNPALI15"_s, { u"E1"_s, u"20240430"_s, u"0002"_s }, false)), u"100639:"_s);
    ASSERT_TRUE(run(u"TXNPALI15"_s, { u"E1"_s, u"20240501"_s, u"0001"_s }, true).verdict);
    ASSERT_TRUE(run(u"TXNPALI15"_s, { u"E1"_s, u"20240502"_s, u"0001"_s }, true).verdict);
    EXPECT_EQ(value(u"SELECT TK005 FROM PALTK"_s), u"4.5"_s);
    EXPECT_EQ(rowList(u"SELECT TB002,TB010 FROM PALTB ORDER BY TB002"_s),
        (QStringList { u"20240501|2"_s, u"20240502|1"_s }));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM PALTG WHERE TG009='Y'"_s), u"3"_s);
    ASSERT_TRUE(run(u"TXNPALI15"_s, { u"E1"_s, u"20240501"_s, u"0001"_s }, false).verdict);
    EXPECT_EQ(value(u"SELECT TK005 FROM PALTK"_s), u"4"_s);
    EXPECT_EQ(value(u"SELECT TB010 FROM PALTB WHERE TB002='20240501'"_s), u"0"_s);
}

// ===== employee change slips

class EmployeeChangeTest : public PersonnelSlipTest {
protected:
    void SetUp() override
    {
        PersonnelSlipTest::SetUp();
        setCMSMA({ { u"MA022"_s, u"202403"_s } });
        rawSql(u"UPDATE CMSMV SET MV022='D',MV033=100,MV043=300,MV045=500,MV059='20220301',FLAG=1"_s);
    }
    void amountChange(const QString &xDate, const QString &xItem, double xBefore, double xAfter,
        const QString &xStatus = u"N"_s, const QString &xEmployee = u"E1"_s)
    {
        rows(u"PALTD"_s, u"TD001,TD002,TD003,TD004,TD005,TD008,FLAG"_s,
            { { xEmployee, xDate, xItem, xBefore, xAfter, xStatus, 1 } });
    }
    void dataChange(const QString &xItem, const QString &xBefore, const QString &xAfter)
    {
        rows(u"PALTE"_s, u"TE001,TE002,TE003,TE004,TE005,TE010,FLAG"_s,
            { { u"E1"_s, u"20240301"_s, xItem, xBefore, xAfter, u"N"_s, 1 } });
    }
    QString refusedBy(const QString &xCode, const QString &xDate, const QString &xItem, bool xDo)
    {
        const ConfirmOutcome out = run(xCode, { u"E1"_s, xDate, xItem }, xDo);
        EXPECT_EQ(out.verdict, refusal(out).isEmpty()) << out.errMsg.toStdString();
        return refusal(out);
    }
};

// Changes of one employee and item are confirmed in date order and taken back
// from the latest; another item does not block; the amounts go to CMSMV.
TEST_F(EmployeeChangeTest, AmountChangesInDateOrder)
{
    const QString code = u"TXNPALI20"_s;
    amountChange(u"20240301"_s, u"0002"_s, 300, 320);
    amountChange(u"20240315"_s, u"0002"_s, 320, 300);
    amountChange(u"20240310"_s, u"0003"_s, 500, 550);
    EXPECT_EQ(refusedBy(code, u"20240315"_s, u"0002"_s, true), u"100223:"_s);
    EXPECT_EQ(refusedBy(code, u"20240310"_s, u"0003"_s, true), QString());
    EXPECT_EQ(refusedBy(code, u"20240301"_s, u"0002"_s, true), QString());
    EXPECT_EQ(row(u"SELECT MV033,MV043,MV045,FLAG FROM CMSMV"_s), u"100|320|550|3"_s);
    EXPECT_EQ(refusedBy(code, u"20240315"_s, u"0002"_s, true), QString());
    EXPECT_EQ(value(u"SELECT MV043 FROM CMSMV"_s), u"300"_s);
    EXPECT_EQ(refusedBy(code, u"20240301"_s, u"0002"_s, false), u"100224:"_s);
    EXPECT_EQ(refusedBy(code, u"20240315"_s, u"0002"_s, false), QString());
    EXPECT_EQ(value(u"SELECT MV043 FROM CMSMV"_s), u"320"_s);
    EXPECT_EQ(refusedBy(code, u"20240301"_s, u"0002"_s, false), QString());
    EXPECT_EQ(row(u"SELECT MV033,MV043,MV045 FROM CMSMV"_s), u"100|300|550"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM PALTD WHERE TD008='Y'"_s), u"1"_s);

    // Before the payroll month: refused on both actions.
    setCMSMA({ { u"MA022"_s, u"202404"_s } });
    EXPECT_EQ(refusedBy(code, u"20240301"_s, u"0002"_s, true), u"100199:"_s);
    EXPECT_EQ(refusedBy(code, u"20240310"_s, u"0003"_s, false), u"100199:"_s);
}

// An item of its own goes to PALMF, inserted on confirm only; an employee
// without a master row is confirmed without a change.
TEST_F(EmployeeChangeTest, AmountItemsOfTheirOwn)
{
    amountChange(u"20240301"_s, u"0100"_s, 10, 20);
    amountChange(u"20240301"_s, u"0101"_s, 30, 40, u"Y"_s);
    amountChange(u"20240301"_s, u"0002"_s, 1, 2, u"N"_s, u"E9"_s);
    EXPECT_EQ(refusedBy(u"TXNPALI20"_s, u"20240301"_s, u"0100"_s, true), QString());
    EXPECT_EQ(refusedBy(u"TXNPALI20"_s, u"20240301"_s, u"0101"_s, false), QString());
    EXPECT_EQ(rowList(u"SELECT MF001,MF002,MF003,FLAG FROM PALMF"_s), QStringList { u"E1|0100|20|1"_s });
    EXPECT_EQ(refusedBy(u"TXNPALI20"_s, u"20240301"_s, u"0100"_s, false), QString());
    EXPECT_EQ(rowList(u"SELECT MF003,FLAG FROM PALMF"_s), QStringList { u"10|2"_s });
    EXPECT_TRUE(run(u"TXNPALI20"_s, { u"E9"_s, u"20240301"_s, u"0002"_s }, true).verdict);
    EXPECT_EQ(row(u"SELECT MV043,FLAG FROM CMSMV"_s), u"300|1"_s);
}

// The closing rows of kind "2" (after an earlier open row) and of kind "4"
// (on any date); PALTO closes only after kinds "1" and "3".
TEST_F(EmployeeChangeTest, ClosingHistoryRows)
{
    rows(u"PALTP"_s, u"TP001,TP002,TP003,TP004"_s, { { u"E1"_s, u"20240101"_s, u"1"_s, 7 } });
    rows(u"PALTO"_s, u"TO001,TO002,TO003,TO004"_s, { { u"E1"_s, u"20240101"_s, u"5"_s, 8 } });
    rows(u"PALTQ"_s, u"TQ001,TQ002,TQ003,TQ004,TQ005,TQ006,TQ007,TQ009,TQ010"_s,
        { { u"E1"_s, u"20240101"_s, u"A"_s, 1, 2, u"1"_s, 3, 4, 5 },
            { u"E1"_s, u"20240401"_s, u"B"_s, 1, 2, u"3"_s, 3, 4, 5 } });
    const auto histories = [this] {
        return rowList(
            u"SELECT 'P',TP002,TP003,TP004 FROM PALTP UNION ALL SELECT 'O',TO002,TO003,TO004 FROM "
            u"PALTO UNION ALL SELECT 'Q'+TQ003,TQ002,TQ006,TQ004+TQ005+TQ007+TQ009+TQ010 FROM PALTQ "
            u"ORDER BY 1,2"_s);
    };
    const QStringList before = histories();
    dataChange(u"0003"_s, u"D"_s, u"20240301"_s);
    EXPECT_EQ(refusedBy(u"TXNPALI19"_s, u"20240301"_s, u"0003"_s, true), QString());
    EXPECT_EQ(histories(),
        (QStringList { u"O|20240101|5|8"_s, u"P|20240101|1|7"_s, u"P|20240301|2|7"_s, u"QA|20240101|1|15"_s,
            u"QA|20240301|2|15"_s, u"QB|20240401|3|15"_s }));
    EXPECT_EQ(value(u"SELECT MV022 FROM CMSMV"_s), u"20240301"_s);
    EXPECT_EQ(refusedBy(u"TXNPALI19"_s, u"20240301"_s, u"0003"_s, false), QString());
    EXPECT_EQ(histories(), before);
    EXPECT_EQ(value(u"SELECT MV022 FROM CMSMV"_s), u"D"_s);

    rawSql(u"UPDATE PALTO SET TO003='3'"_s);
    dataChange(u"0010"_s, u"D"_s, u"20240301"_s);
    EXPECT_EQ(refusedBy(u"TXNPALI19"_s, u"20240301"_s, u"0010"_s, true), QString());
    EXPECT_EQ(histories(),
        (QStringList { u"O|20240101|3|8"_s, u"O|20240301|4|8"_s, u"P|20240101|1|7"_s, u"P|20240301|4|7"_s,
            u"QA|20240101|1|15"_s, u"QA|20240301|4|15"_s, u"QB|20240301|4|15"_s, u"QB|20240401|3|15"_s }));
    EXPECT_EQ(value(u"SELECT TO006 FROM PALTO WHERE TO003='4'"_s), u"N"_s);
    EXPECT_EQ(row(u"SELECT MV022,MV023 FROM CMSMV"_s), u"20240301|20240301"_s);
    EXPECT_EQ(refusedBy(u"TXNPALI19"_s, u"20240301"_s, u"0010"_s, false), QString());
    // The latest row of B is of kind "3": it stays; the closing row under it too.
    EXPECT_EQ(histories(),
        (QStringList { u"O|20240101|3|8"_s, u"P|20240101|1|7"_s, u"QA|20240101|1|15"_s, u"QB|20240301|4|15"_s,
            u"QB|20240401|3|15"_s }));
}

// Item "0013": the service time from MV059 stored negative, MV022 emptied;
// undone, the adjustment goes and MV022 takes MV059. An unknown item raises
// FLAG only.
TEST_F(EmployeeChangeTest, ServiceTimeAndUnknownItem)
{
    dataChange(u"0013"_s, u"X"_s, u"20240901"_s);
    EXPECT_EQ(refusedBy(u"TXNPALI19"_s, u"20240301"_s, u"0013"_s, true), QString());
    EXPECT_EQ(rowList(u"SELECT TA001,TA002,TA003,TA004 FROM PALTA"_s),
        QStringList { u"E1|20220301|20240901|-2.5"_s });
    EXPECT_EQ(row(u"SELECT MV022,MV060,FLAG FROM CMSMV"_s), u"|20240901|2"_s);
    EXPECT_EQ(refusedBy(u"TXNPALI19"_s, u"20240301"_s, u"0013"_s, false), QString());
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM PALTA"_s), u"0"_s);
    EXPECT_EQ(row(u"SELECT MV022,MV060,FLAG FROM CMSMV"_s), u"20220301|X|3"_s);

    const QString employee = u"SELECT MV003,MV004,MV022,MV059,MV060 FROM CMSMV"_s;
    const QString unchanged = row(employee);
    dataChange(u"0099"_s, u"X"_s, u"Y"_s);
    EXPECT_EQ(refusedBy(u"TXNPALI19"_s, u"20240301"_s, u"0099"_s, true), QString());
    EXPECT_EQ(row(employee), unchanged);
    EXPECT_EQ(value(u"SELECT FLAG FROM CMSMV"_s), u"4"_s);
}

// Change slips post in one step: a run failing at the employee's row leaves
// the slip and the histories as they were.
TEST_F(EmployeeChangeTest, AFailedChangeEndsRight)
{
    rows(u"PALTP"_s, u"TP001,TP002,TP003,TP004"_s, { { u"E1"_s, u"20240101"_s, u"1"_s, 7 } });
    amountChange(u"20240301"_s, u"0002"_s, 300, 320.5);
    dataChange(u"0003"_s, u"D"_s, u"20240301"_s);
    const QStringList tables { u"PALTD"_s, u"PALTE"_s, u"PALTP"_s, u"PALTO"_s, u"PALTQ"_s, u"PALMF"_s,
        u"CMSMV"_s };
    const auto failEmployee = [this](bool) { failWrites(u"CMSMV"_s, u"UPDATE"_s, u"1"_s); };
    {
        SCOPED_TRACE("amount change");
        expectPartlyPostedEndsRight({ .code = u"TXNPALI20"_s,
            .keys = { u"E1"_s, u"20240301"_s, u"0002"_s },
            .tables = tables,
            .failMiddleLine = failEmployee,
            .statusSql = u"SELECT TD008 FROM PALTD"_s,
            .oneStep = true });
    }
    {
        SCOPED_TRACE("data change");
        expectPartlyPostedEndsRight({ .code = u"TXNPALI19"_s,
            .keys = { u"E1"_s, u"20240301"_s, u"0003"_s },
            .tables = tables,
            .failMiddleLine = failEmployee,
            .statusSql = u"SELECT TE010 FROM PALTE"_s,
            .oneStep = true });
    }
}

// The third change row (no engine posts it): MV055 and MV056 after and before.
TEST_F(EmployeeChangeTest, ThirdChangeRowThroughTheUpdater)
{
    TUpdateCMSMV updater(u"TXNPALI37"_s, dm->ADOConnection1, dm.get());
    const QString source = u"SELECT 'E1' AS TT001,'K' AS TT002,1 AS TT003,2 AS TT004,3 AS TT005,4 AS TT006"_s;
    EXPECT_TRUE(updateOn(updater, source, u"A"_s, { kToday }).first);
    EXPECT_EQ(row(u"SELECT MV055,MV056,FLAG FROM CMSMV"_s), u"2|4|2"_s);
    const auto [done, msg] = updateOn(updater, source, u"B"_s, { kToday });
    EXPECT_TRUE(done);
    EXPECT_EQ(msg, (QStringList { QString(), u"CMSMV"_s, u"E1 K"_s }));
    EXPECT_EQ(row(u"SELECT MV055,MV056,FLAG FROM CMSMV"_s), u"1|3|3"_s);
}

} // namespace
} // namespace qntest
