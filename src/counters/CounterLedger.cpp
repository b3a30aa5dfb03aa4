// General-ledger and receivable/payable counters: the balance of an account at
// a day "ACTREMAIN", its movement over a range of days "ACTPERIOD", what a
// budget has left for an expense application "BUDGET", and what a customer owes
// or a supplier is owed before a day "ArpAsOndate".
//
// Every value a caller passes (codes, dates, departments, levels, currencies)
// and every tree code read from the books is bound as a statement parameter.
#include "counters/CounterModule.h"

#include "core/DateArith.h"
#include "core/DateKinds.h"
#include "core/NumberUtils.h"
#include "counters/CounterSupport.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <QScopeGuard>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Statement lines with the values of their named parameters.
struct Statement {
    QStringList lines;
    QList<std::pair<QString, QString>> values;

    Statement &add(const QString &line)
    {
        lines.append(line);
        return *this;
    }
    // Adds the line and binds the one parameter it names.
    Statement &add(const QString &line, const QString &name, const QString &value)
    {
        lines.append(line);
        values.append({ name, value });
        return *this;
    }
};

// Opens the statement on the query, positioned on its first row.
void openStatement(TADOQuery &query, const Statement &statement)
{
    counters::setTextQuery(query, statement.lines);
    for (const auto &[name, value] : statement.values)
        query.paramByName(name).setAsString(value);
    query.open();
    query.first();
}

QVariant numbers(std::initializer_list<double> values)
{
    QVariantList out;
    for (double v : values)
        out.append(v);
    return out;
}

// How ACTREMAIN takes the departments of a statement.
enum class Departs { Company, Range, Level };

} // namespace

QVariant TdmCounter::ActRemain(const QString &xCode, const QString &xDate, const QString &xSource,
    const QString &xBeginDepart, const QString &xEndDepart, const QString &xBudgetCode,
    const QString &xDepartLevel, const QString &xCOIN, const QString &xOUPUT)
{
    const bool asPair = xOUPUT == u"Y";
    double Ab = 0, Cb = 0, Al = 0, Cl = 0;
    const auto answer = [&] { return asPair ? numbers({ Ab + Al, Cb + Cl }) : QVariant(Ab + Al); };

    if (xCode.isEmpty() || xDate.isEmpty() || xSource.isEmpty())
        return answer();
    const bool noDeparts = xBeginDepart.isEmpty() && xEndDepart.isEmpty() && xDepartLevel.isEmpty();
    const bool byDeparts = xSource == u"2" || xSource == u"6" || xSource == u"4";
    const bool budget = xSource == u"3" || xSource == u"4";
    const bool balance = xSource == u"1" || xSource == u"2" || xSource == u"5" || xSource == u"6";
    const bool atStart = xSource == u"5" || xSource == u"6";
    if ((byDeparts && noDeparts) || (budget && xBudgetCode.isEmpty()))
        return answer();

    QString K, T;
    try {
        openStatement(qryCounter,
            Statement().add(
                u" SELECT MA002, MA008 FROM $$ACTMA ACTMA WHERE MA001=:MA001 "_s, u"MA001"_s, xCode));
        if (!qryCounter.isEmpty()) {
            K = counters::fieldText(qryCounter, u"MA008"_s);
            T = counters::fieldText(qryCounter, u"MA002"_s);
        }
        qryCounter.close();
    } catch (const std::exception &) {
        counters::closeQuietly(qryCounter); // an unknown account is read as a single account of no kind
        K.clear();
        T.clear();
    }

    QString Y, P, D;
    try {
        openStatement(qryCounter,
            Statement()
                .add(u" SELECT MH001, MAX(MH002) AS MH002, MAX(MH004) AS MH004 FROM $$ACTMH ACTMH "_s)
                .add(atStart ? u" WHERE MH004<:MH004 "_s : u" WHERE MH004<=:MH004 "_s, u"MH004"_s, xDate)
                .add(u" GROUP BY MH001 ORDER BY MH001 DESC "_s));
        if (qryCounter.isEmpty()) {
            qryCounter.close();
            return answer();
        }
        Y = counters::fieldText(qryCounter, u"MH001"_s);
        P = counters::fieldText(qryCounter, u"MH002"_s);
        D = counters::fieldText(qryCounter, u"MH004"_s);
        qryCounter.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        WriteToAlertFile(u"CounterS"_s, u"LINE[5872] "_s + plat::errorText(e));
        return answer();
    }

    if (balance) {
        const QString yearEnd = GetSystemValue(u"SYS016"_s);
        if (((P == u"12" && yearEnd == u"1") || (P == u"13" && yearEnd == u"2"))
            && YmdToDate(D) < YmdToDate(xDate)) {
            Y = QString::number(plat::strToIntDef(Y, 0) + 1);
            P = u"00"_s;
        }
    }

    const Departs departs = !byDeparts ? Departs::Company
        : !xDepartLevel.isEmpty()      ? Departs::Level
                                       : Departs::Range;
    const bool coin = !plat::trim(xCOIN).isEmpty();
    const bool summary = (balance && K == u"4") || (budget && (K == u"4" || K == u"1"));

    // The log numbers of the balance and line statements.
    int balanceLine = 0, linesLine = 0;
    if (balance) {
        const int tags[3][2][2] = { { { 6119, 6198 }, { 6013, 6066 } }, { { 6385, 6467 }, { 6267, 6323 } },
            { { 6640, 6722 }, { 6530, 6585 } } };
        balanceLine = tags[int(departs)][summary][0];
        linesLine = tags[int(departs)][summary][1];
    } else if (budget) {
        const int tags[3][2] = { { 6836, 6785 }, { 6957, 6903 }, { 7078, 7020 } };
        balanceLine = tags[int(departs)][summary];
    }

    const auto balanceStatement = [&](const QString &account) {
        Statement s;
        if (budget) {
            s.add(u" SELECT SUM(MK006*MJ006) AS AMOUNT, 0 AS FAMOUNT FROM $$ACTMK ACTMK "_s);
            if (departs == Departs::Level)
                s.add(u" INNER JOIN $$ACTMR ACTMR ON MK004=MR001 "_s);
            s.add(
                u" INNER JOIN $$ACTMJ ACTMJ ON MK001=MJ001 AND MK002=MJ002 AND MK003=MJ003 AND MK004=MJ005 "_s);
            s.add(u" WHERE MK001=:MK001 "_s, u"MK001"_s, xBudgetCode);
            s.add(u" AND MK003=:MK003 "_s, u"MK003"_s, account);
            if (departs == Departs::Company) {
                s.add(u" AND MK004='******' "_s);
            } else if (departs == Departs::Range) {
                s.add(u" AND MK004>=:BEGINDEPART "_s, u"BEGINDEPART"_s, xBeginDepart);
                if (!xEndDepart.isEmpty())
                    s.add(u" AND MK004<=:ENDDEPART "_s, u"ENDDEPART"_s, xEndDepart);
            } else {
                s.add(u" AND MR002 LIKE :MR002 "_s, u"MR002"_s, xDepartLevel + u'%');
            }
            s.add(u" AND MK002=:MK002 "_s, u"MK002"_s, Y);
            s.add(u" AND MK005<=:MK005 "_s, u"MK005"_s, P);
        } else if (departs == Departs::Company) {
            s.add(
                u" SELECT SUM(MB004)-SUM(MB005) AS AMOUNT, SUM(MB009)-SUM(MB010) AS FAMOUNT FROM $$ACTMB ACTMB "_s);
            s.add(u" WHERE MB001=:MB001 "_s, u"MB001"_s, account);
            s.add(u" AND MB002=:MB002 "_s, u"MB002"_s, Y);
            s.add(u" AND MB003<=:MB003 "_s, u"MB003"_s, P);
            if (coin)
                s.add(u" AND MB008=:MB008 "_s, u"MB008"_s, xCOIN);
        } else {
            s.add(
                u" SELECT SUM(MD005)-SUM(MD006) AS AMOUNT, SUM(MD008)-SUM(MD009) AS FAMOUNT FROM $$ACTMD ACTMD "_s);
            if (departs == Departs::Level) {
                s.add(u" INNER JOIN $$ACTMR ACTMR ON MD002=MR001 "_s);
                s.add(u" WHERE MR002 LIKE :MR002 "_s, u"MR002"_s, xDepartLevel + u'%');
                s.add(u" AND MD001=:MD001 "_s, u"MD001"_s, account);
            } else {
                s.add(u" WHERE MD001=:MD001 "_s, u"MD001"_s, account);
                s.add(u" AND MD002>=:BEGINDEPART "_s, u"BEGINDEPART"_s, xBeginDepart);
                if (!xEndDepart.isEmpty())
                    s.add(u" AND MD002<=:ENDDEPART "_s, u"ENDDEPART"_s, xEndDepart);
            }
            s.add(u" AND MD003=:MD003 "_s, u"MD003"_s, Y);
            s.add(u" AND MD004<=:MD004 "_s, u"MD004"_s, P);
            if (coin)
                s.add(u" AND MD007=:MD007 "_s, u"MD007"_s, xCOIN);
        }
        return s;
    };
    const auto lineStatement = [&](const QString &account, bool bySecondCode) {
        Statement s;
        s.add(u" SELECT SUM(ML007*ML008) AS AMOUNT, SUM(ML007*ML014) AS FAMOUNT FROM $$ACTML ACTML "_s);
        if (departs == Departs::Level)
            s.add(u" INNER JOIN $$ACTMR ACTMR ON MR001=ML010 "_s);
        s.add(
            bySecondCode ? u" WHERE ML006=:ACCOUNT "_s : u" WHERE ML001=:ACCOUNT "_s, u"ACCOUNT"_s, account);
        s.add(u" AND ML002>:LASTDAY "_s, u"LASTDAY"_s, D);
        s.add(atStart ? u" AND ML002<:ML002 "_s : u" AND ML002<=:ML002 "_s, u"ML002"_s, xDate);
        if (departs == Departs::Range) {
            s.add(u" AND ML010>=:BEGINDEPART "_s, u"BEGINDEPART"_s, xBeginDepart);
            if (!xEndDepart.isEmpty())
                s.add(u" AND ML010<=:ENDDEPART "_s, u"ENDDEPART"_s, xEndDepart);
        } else if (departs == Departs::Level) {
            s.add(u" AND MR002 LIKE :MR002 "_s, u"MR002"_s, xDepartLevel + u'%');
        }
        if (coin)
            s.add(u" AND ML012=:ML012 "_s, u"ML012"_s, xCOIN);
        return s;
    };
    // Runs one statement and adds its row to the sums; a failure is logged and skipped.
    const auto addRow = [this](const Statement &s, int line, double &amount, double &currency) {
        try {
            openStatement(qryCounter, s);
            if (!qryCounter.isEmpty()) {
                amount += counters::fieldNumber(qryCounter, u"AMOUNT"_s);
                currency += counters::fieldNumber(qryCounter, u"FAMOUNT"_s);
            }
            qryCounter.close();
        } catch (const std::exception &e) {
            counters::closeQuietly(qryCounter);
            WriteToAlertFile(
                u"CounterS"_s, u"LINE["_s + QString::number(line) + u"] "_s + plat::errorText(e));
        }
    };
    const auto take = [&](const QString &account, bool bySecondCode) {
        if (!balance && !budget)
            return;
        if (!Y.isEmpty() && !P.isEmpty())
            addRow(balanceStatement(account), balanceLine, Ab, Cb);
        if (balance && plat::trim(D) != plat::trim(xDate))
            addRow(lineStatement(account, bySecondCode), linesLine, Al, Cl);
    };

    if (summary) {
        try {
            const auto closeList = qScopeGuard([this] { counters::closeQuietly(qryPublic); });
            openStatement(qryPublic,
                Statement()
                    .add(u" SELECT MA001 FROM $$ACTMA ACTMA WHERE MA002 LIKE :MA002 "_s, u"MA002"_s, T + u'%')
                    .add(budget ? u" AND MA008 IN ('2','3') AND MA010='Y' ORDER BY MA001 "_s
                                : u" AND MA008 IN ('1','3') AND MA010='Y' ORDER BY MA001 "_s));
            for (; !qryPublic.eof(); qryPublic.next())
                take(counters::fieldText(qryPublic, u"MA001"_s), false);
        } catch (const std::exception &e) {
            // The accounts not reached are left out; only the department-level sources log it.
            if (departs == Departs::Level)
                WriteToAlertFile(
                    u"CounterS"_s, (budget ? u"LINE[7032] "_s : u"LINE[6597] "_s) + plat::errorText(e));
        }
    } else {
        take(xCode, K != u"1" && K != u"3");
    }
    return answer();
}

QVariant TdmCounter::ActPeriod(const QString &xCode, const QString &xBeginDate, const QString &xEndDate,
    const QString &xSource, const QString &xBeginDepart, const QString &xEndDepart,
    const QString &xBudgetCode, const QString &xDepartLevel, const QString &xCOIN)
{
    const QVariant zeros = numbers({ 0, 0, 0, 0, 0, 0 });
    if (xCode.isEmpty() || xBeginDate.isEmpty() || xEndDate.isEmpty())
        return zeros;
    const bool noDeparts = xBeginDepart.isEmpty() && xEndDepart.isEmpty() && xDepartLevel.isEmpty();
    const bool movement = xSource == u"1" || xSource == u"2";
    const bool budget = xSource == u"3" || xSource == u"4";
    if (((xSource == u"2" || xSource == u"4") && noDeparts) || (budget && xBudgetCode.isEmpty()))
        return zeros;

    QString T, K;
    try {
        openStatement(qryCounter,
            Statement().add(
                u" SELECT MA002, MA008 FROM $$ACTMA ACTMA WHERE MA001=:MA001 "_s, u"MA001"_s, xCode));
        const bool found = !qryCounter.isEmpty();
        if (found) {
            T = counters::fieldText(qryCounter, u"MA002"_s);
            K = counters::fieldText(qryCounter, u"MA008"_s);
        }
        qryCounter.close();
        if (!found)
            return zeros;
    } catch (const std::exception &) {
        counters::closeQuietly(qryCounter); // an account that cannot be read gives zeros, unlogged
        return zeros;
    }

    QString A, B, C, D, E;
    bool period = false;
    try {
        Statement s;
        s.add(
            u" SELECT MH001, MIN(MH002) AS B, MAX(MH002) AS C, MIN(MH003) AS D, MAX(MH004) AS E FROM $$ACTMH ACTMH "_s);
        if (movement) {
            s.add(u" WHERE MH003>=:BEGINDATE "_s, u"BEGINDATE"_s, xBeginDate);
            s.add(u" AND MH004<=:ENDDATE "_s, u"ENDDATE"_s, xEndDate);
        } else {
            s.add(u" WHERE (MH004>=:BEGINDATE "_s, u"BEGINDATE"_s, xBeginDate);
            s.add(u" AND MH003<=:BEGINDATE) "_s);
            s.add(u" OR (MH004>=:ENDDATE "_s, u"ENDDATE"_s, xEndDate);
            s.add(u" AND MH003<=:ENDDATE) "_s);
        }
        s.add(u" GROUP BY MH001 ORDER BY MH001 "_s);
        openStatement(qryCounter, s);
        int groups = 0;
        for (; !qryCounter.eof(); qryCounter.next()) {
            if (++groups > 1)
                break;
            A = counters::fieldText(qryCounter, u"MH001"_s);
            B = counters::fieldText(qryCounter, u"B"_s);
            C = counters::fieldText(qryCounter, u"C"_s);
            D = counters::fieldText(qryCounter, u"D"_s);
            E = counters::fieldText(qryCounter, u"E"_s);
        }
        qryCounter.close();
        if (groups > 1)
            return zeros; // the periods fall into two years
        period = groups == 1;
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        if (!movement)
            WriteToAlertFile(u"CounterS"_s, u"LINE[8983] "_s + plat::errorText(e));
        return zeros;
    }
    if (!period) {
        D = xBeginDate;
        E = movement ? YmdAdd(xBeginDate, u"D"_s, -1) : xEndDate;
    }

    double b[6] = {}, l[6] = {}; // debit, credit, debit count, credit count, currency debit, currency credit
    const auto result = [&] {
        return numbers({ b[0] + l[0], b[1] + l[1], b[2] + l[2], b[3] + l[3], b[4] + l[4], b[5] + l[5] });
    };
    if ((period && (A.isEmpty() || B.isEmpty() || C.isEmpty() || D.isEmpty() || E.isEmpty())) || D.isEmpty()
        || E.isEmpty())
        return result();

    const bool level = !xDepartLevel.isEmpty();
    const bool coin = !plat::trim(xCOIN).isEmpty();
    const bool summary = K == u"4";
    const QString tree = T + u'%';
    const auto failed = [&](int line, const std::exception &e) {
        counters::closeQuietly(qryCounter);
        WriteToAlertFile(u"CounterS"_s, u"LINE["_s + QString::number(line) + u"] "_s + plat::errorText(e));
        return zeros;
    };

    if (period && (movement || budget)) {
        Statement s;
        int line = 0;
        if (xSource == u"1") {
            line = 9056;
            s.add(u" SELECT SUM(MB004) AS F0, SUM(MB005) AS F1, SUM(MB006) AS F2, SUM(MB007) AS F3, "
                  u"SUM(MB009) AS F4, SUM(MB010) AS F5 "_s);
            s.add(u" FROM $$ACTMB ACTMB INNER JOIN $$ACTMA ACTMA ON MB001=MA001 "_s);
            s.add(u" WHERE MB002=:A "_s, u"A"_s, A);
            s.add(u" AND MB003 BETWEEN :B "_s, u"B"_s, B).add(u" AND :C "_s, u"C"_s, C);
            if (coin)
                s.add(u" AND MB008=:MB008 "_s, u"MB008"_s, xCOIN);
            if (summary)
                s.add(u" AND MA002 LIKE :TREE "_s, u"TREE"_s, tree)
                    .add(u" AND MA008 IN ('1','3') AND MA010='Y' "_s);
            else
                s.add(u" AND MB001=:CODE "_s, u"CODE"_s, xCode);
        } else if (xSource == u"2") {
            line = level ? 9436 : 9240;
            s.add(
                u" SELECT SUM(MD005) AS F0, SUM(MD006) AS F1, 0 AS F2, 0 AS F3, SUM(MD008) AS F4, SUM(MD009) AS F5 "_s);
            s.add(u" FROM $$ACTMD ACTMD INNER JOIN $$ACTMA ACTMA ON MD001=MA001 "_s);
            if (level)
                s.add(u" INNER JOIN $$ACTMR ACTMR ON MD002=MR001 "_s);
            s.add(u" WHERE MD003=:A "_s, u"A"_s, A);
            s.add(u" AND MD004 BETWEEN :B "_s, u"B"_s, B).add(u" AND :C "_s, u"C"_s, C);
            if (level) {
                s.add(u" AND MR002 LIKE :MR002 "_s, u"MR002"_s, xDepartLevel + u'%');
            } else {
                s.add(u" AND MD002>=:BEGINDEPART "_s, u"BEGINDEPART"_s, xBeginDepart);
                if (!xEndDepart.isEmpty())
                    s.add(u" AND MD002<=:ENDDEPART "_s, u"ENDDEPART"_s, xEndDepart);
            }
            if (coin)
                s.add(u" AND MD007=:MD007 "_s, u"MD007"_s, xCOIN);
            if (summary)
                s.add(u" AND MA002 LIKE :TREE "_s, u"TREE"_s, tree)
                    .add(level ? u" AND MA010='Y' AND MA008 IN ('1','3') "_s : u" AND MA008 IN ('1','3') "_s);
            else
                s.add(u" AND MD001=:CODE "_s, u"CODE"_s, xCode);
        } else {
            const bool byLevel = xSource == u"4" && level;
            line = xSource == u"3" ? 9637 : byLevel ? 9814 : 9727;
            s.add(u" SELECT SUM(ISNULL(MK006,0)*ISNULL(MJ006,0)) AS V "_s);
            s.add(u" FROM $$ACTMK ACTMK INNER JOIN $$ACTMA ACTMA ON MK003=MA001 "_s);
            if (byLevel)
                s.add(u" INNER JOIN $$ACTMR ACTMR ON MK004=MR001 "_s);
            s.add(
                u" INNER JOIN $$ACTMJ ACTMJ ON MK001=MJ001 AND MK002=MJ002 AND MK003=MJ003 AND MK004=MJ005 "_s);
            s.add(u" WHERE MK002=:A "_s, u"A"_s, A);
            s.add(u" AND MK005 BETWEEN :B "_s, u"B"_s, B).add(u" AND :C "_s, u"C"_s, C);
            if (xSource == u"3") {
                s.add(u" AND MK004='******' "_s);
            } else if (byLevel) {
                s.add(u" AND MR002 LIKE :MR002 "_s, u"MR002"_s, xDepartLevel + u'%');
            } else {
                s.add(u" AND MK004>=:BEGINDEPART "_s, u"BEGINDEPART"_s, xBeginDepart);
                if (!xEndDepart.isEmpty())
                    s.add(u" AND MK004<=:ENDDEPART "_s, u"ENDDEPART"_s, xEndDepart);
            }
            s.add(u" AND MK001=:MK001 "_s, u"MK001"_s, xBudgetCode);
            if (K == u"4" || K == u"1")
                s.add(u" AND MA002 LIKE :TREE "_s, u"TREE"_s, tree)
                    .add(u" AND MA010='Y' AND MA008 IN ('2','3') "_s);
            else
                s.add(u" AND MK003=:CODE "_s, u"CODE"_s, xCode);
        }
        try {
            openStatement(qryCounter, s);
            if (budget) {
                std::fill(std::begin(b), std::end(b), 0.0);
                std::fill(std::begin(l), std::end(l), 0.0);
                if (!qryCounter.isEmpty()) {
                    const double v = counters::fieldNumber(qryCounter, u"V"_s);
                    if (v >= 0)
                        b[0] = v;
                    else
                        b[1] = -v;
                }
            } else if (!qryCounter.isEmpty()) {
                for (int i = 0; i < 6; ++i)
                    b[i] = counters::fieldNumber(qryCounter, u"F"_s + QString::number(i));
            }
            qryCounter.close();
        } catch (const std::exception &e) {
            return failed(line, e);
        }
    }

    const bool tail = plat::trim(E) != plat::trim(xEndDate);
    const bool head = plat::trim(D) != plat::trim(xBeginDate);
    if (movement && (tail || head)) {
        const bool byLevel = xSource == u"2" && level;
        const int line = xSource == u"1" ? 9166 : byLevel ? 9551 : 9362;
        Statement s;
        s.add(u" SELECT ML007, SUM(ML008) AS AMOUNT, COUNT(*) AS LINES, SUM(ML014) AS FAMOUNT "_s);
        s.add(u" FROM $$ACTML ACTML INNER JOIN $$ACTMA ACTMA ON ML001=MA001 "_s);
        if (byLevel)
            s.add(u" INNER JOIN $$ACTMR ACTMR ON ML010=MR001 "_s);
        s.add(u" WHERE ( "_s);
        if (tail)
            s.add(u" (ML002>:LASTDAY "_s, u"LASTDAY"_s, E)
                .add(u" AND ML002<=:ENDDATE) "_s, u"ENDDATE"_s, xEndDate);
        if (tail && head)
            s.add(u" OR "_s);
        if (head)
            s.add(u" (ML002>=:BEGINDATE "_s, u"BEGINDATE"_s, xBeginDate)
                .add(u" AND ML002<:FIRSTDAY) "_s, u"FIRSTDAY"_s, D);
        s.add(u" ) "_s);
        if (xSource == u"2") {
            if (byLevel) {
                s.add(u" AND MR002 LIKE :MR002 "_s, u"MR002"_s, xDepartLevel + u'%');
            } else {
                s.add(u" AND ML010>=:BEGINDEPART "_s, u"BEGINDEPART"_s, xBeginDepart);
                if (!xEndDepart.isEmpty())
                    s.add(u" AND ML010<=:ENDDEPART "_s, u"ENDDEPART"_s, xEndDepart);
            }
        }
        if (coin)
            s.add(u" AND ML012=:ML012 "_s, u"ML012"_s, xCOIN);
        if (summary)
            s.add(u" AND MA002 LIKE :TREE "_s, u"TREE"_s, tree)
                .add(byLevel ? u" AND MA008 IN ('1','3') "_s : u" AND MA010='Y' "_s);
        else
            s.add(K == u"2" ? u" AND ML006=:CODE "_s : u" AND ML001=:CODE "_s, u"CODE"_s, xCode);
        s.add(u" GROUP BY ML007 ORDER BY ML007 "_s);
        try {
            openStatement(qryCounter, s);
            for (; !qryCounter.eof(); qryCounter.next()) {
                const int side = counters::fieldText(qryCounter, u"ML007"_s) == u"1" ? 0 : 1;
                l[side] = counters::fieldNumber(qryCounter, u"AMOUNT"_s);
                l[side + 2] = counters::fieldNumber(qryCounter, u"LINES"_s);
                l[side + 4] = counters::fieldNumber(qryCounter, u"FAMOUNT"_s);
            }
            qryCounter.close();
        } catch (const std::exception &e) {
            return failed(line, e);
        }
    }
    return result();
}

QVariant TdmCounter::Budget(const QString &xBudgetCode, const QString &xDate, const QString &xCode,
    const QString &xDepart, const QVariant &xAmounts)
{
    QVariantList answer(13, QVariant(0));
    answer[0] = answer[1] = answer[12] = u"N"_s;
    const auto guard = qScopeGuard([this] { counters::closeQuietly(qryCounter); });
    // The year of the period holding the date, and its first day.
    openStatement(qryCounter,
        Statement().add(
            u" SELECT MH001 FROM $$ACTMH ACTMH WHERE MH003<=:DAY AND MH004>=:DAY "_s, u"DAY"_s, xDate));
    if (qryCounter.isEmpty())
        return answer;
    const QString year = counters::fieldText(qryCounter, u"MH001"_s);
    openStatement(qryCounter,
        Statement().add(
            u" SELECT MIN(MH003) AS FIRSTDAY FROM $$ACTMH ACTMH WHERE MH001=:MH001 "_s, u"MH001"_s, year));
    const QString firstDay = counters::fieldText(qryCounter, u"FIRSTDAY"_s);
    openStatement(qryCounter,
        Statement()
            .add(u" SELECT COUNT(*) AS BUDGETS FROM $$ACTMK ACTMK WHERE MK001=:MK001 "_s, u"MK001"_s,
                xBudgetCode)
            .add(u" AND MK002=:MK002 "_s, u"MK002"_s, year)
            .add(u" AND MK003=:MK003 "_s, u"MK003"_s, xCode)
            .add(u" AND MK004=:MK004 "_s, u"MK004"_s, xDepart));
    const bool budgeted = counters::fieldNumber(qryCounter, u"BUDGETS"_s) > 0;
    qryCounter.close();
    if (!budgeted)
        return answer;
    answer[0] = u"Y"_s;
    // The budget of the periods up to the date's, for the department alone.
    const QVariantList period
        = ActPeriod(xCode, firstDay, xDate, u"4"_s, xDepart, xDepart, xBudgetCode, QString(), QString())
              .toList();
    const double budget = period.value(0).toDouble() - period.value(1).toDouble();
    // Less what the department's confirmed applications of the year took from it.
    openStatement(qryCounter,
        Statement()
            .add(u" SELECT SUM(TG010) AS USED FROM $$PCMTG PCMTG "_s)
            .add(u" INNER JOIN $$PCMTF PCMTF ON TG001=TF001 AND TG002=TF002 "_s)
            .add(u" WHERE TF017='Y' AND TG026=:TG026 "_s, u"TG026"_s, xBudgetCode)
            .add(u" AND TG027=:TG027 "_s, u"TG027"_s, xCode)
            .add(u" AND TF022=:TF022 "_s, u"TF022"_s, xDepart)
            .add(u" AND TF003>=:FIRSTDAY "_s, u"FIRSTDAY"_s, firstDay)
            .add(u" AND TF003<=:LASTDAY "_s, u"LASTDAY"_s, xDate));
    const double available = budget - counters::fieldNumber(qryCounter, u"USED"_s);
    qryCounter.close();
    double requested = 0;
    for (const QVariant &entry : xAmounts.toList())
        requested += entry.toList().value(1).toDouble();
    answer[5] = available;
    if (CompareFloat(requested, available) > 0)
        answer[1] = answer[12] = u"Y"_s;
    return answer;
}

QVariant TdmCounter::ArpAsOnDate(
    const QString &xSysID, const QString &xCusID, const QString &xDate, const QString &xCOIN)
{
    const QVariant zeros = numbers({ 0, 0, 0, 0, 0, 0 });
    if (plat::trim(xSysID).isEmpty() || plat::trim(xCusID).isEmpty() || plat::trim(xDate).isEmpty())
        return zeros;
    const bool receivable = xSysID == u"ACR";
    if (!receivable && xSysID != u"ACP")
        return zeros;
    const QString YM = xDate.left(6);
    const QString sys = receivable ? u"ACR"_s : u"ACP"_s;
    const bool coin = !plat::trim(xCOIN).isEmpty();
    const auto failed = [&](const QString &tag, const std::exception &e) {
        counters::closeQuietly(qryCounter);
        if (!tag.isEmpty())
            WriteToAlertFile(u"CounterS"_s, tag + plat::errorText(e));
        return zeros;
    };

    QString L;
    try {
        openStatement(qryCounter,
            Statement()
                .add(u" SELECT SUBSTRING(MAX(TE002),1,6) AS LASTMONTH FROM $$"_s + sys + u"TE "_s + sys
                    + u"TE "_s)
                .add(u" WHERE TE001=:TE001 "_s, u"TE001"_s, xCusID)
                .add(u" AND SUBSTRING(TE002,1,6)<=:YM "_s, u"YM"_s, YM));
        if (!qryCounter.isEmpty())
            L = counters::fieldText(qryCounter, u"LASTMONTH"_s);
        qryCounter.close();
    } catch (const std::exception &e) {
        return failed(receivable ? QString() : u"LINE[15729] "_s, e);
    }

    double local[3] = {}, currency[3] = {};
    try {
        Statement s;
        s.add(u" SELECT TF003, SUM(TF006) AS FAMOUNT, SUM(TF009) AS AMOUNT FROM $$"_s + sys + u"TF "_s + sys
            + u"TF "_s);
        s.add(u" WHERE TF001=:TF001 "_s, u"TF001"_s, xCusID);
        s.add(u" AND SUBSTRING(TF002,1,6)=:LASTMONTH "_s, u"LASTMONTH"_s, L);
        if (coin)
            s.add(u" AND TF005=:TF005 "_s, u"TF005"_s, xCOIN);
        s.add(u" AND TF003 IN ('1','2','3') GROUP BY TF003 "_s);
        openStatement(qryCounter, s);
        for (; !qryCounter.eof(); qryCounter.next()) {
            const int type = plat::strToIntDef(counters::fieldText(qryCounter, u"TF003"_s), 0) - 1;
            if (type < 0 || type > 2)
                continue;
            currency[type] = counters::fieldNumber(qryCounter, u"FAMOUNT"_s);
            local[type] = counters::fieldNumber(qryCounter, u"AMOUNT"_s);
        }
        qryCounter.close();
    } catch (const std::exception &e) {
        return failed(receivable ? u"LINE[15330] "_s : u"LINE[15780] "_s, e);
    }

    // Adds an amount to a balance type in both figures.
    const auto move = [&](int type, double sign, const QString &currencyColumn, const QString &localColumn) {
        currency[type - 1] += sign * counters::fieldNumber(qryCounter, currencyColumn);
        local[type - 1] += sign * counters::fieldNumber(qryCounter, localColumn);
    };
    try {
        Statement s;
        if (receivable)
            s.add(u" SELECT TA001, TA002, MQ003, TB004, TA029+TA030 AS BILLF, TA041+TA042 AS BILL, "
                  u"TB017+TB018 AS LINEF, TB019+TB020 AS LINE "_s)
                .add(
                    u" FROM $$ACRTA ACRTA LEFT JOIN $$ACRTB ACRTB ON TB001=TA001 AND TB002=TA002 AND TB004='5' "_s)
                .add(u" LEFT JOIN $$CMSMQ CMSMQ ON MQ001=TA001 "_s)
                .add(u" WHERE TA025='Y' AND TA019='N' "_s);
        else
            s.add(u" SELECT TA001, TA002, MQ003, TB004, TA028+TA029 AS BILLF, TA037+TA038 AS BILL, "
                  u"TB015+TB016 AS LINEF, TB017+TB018 AS LINE "_s)
                .add(
                    u" FROM $$ACPTA ACPTA LEFT JOIN $$ACPTB ACPTB ON TB001=TA001 AND TB002=TA002 AND TB004='A' "_s)
                .add(u" LEFT JOIN $$CMSMQ CMSMQ ON MQ001=TA001 "_s)
                .add(u" WHERE TA024='Y' AND TA018='N' "_s);
        s.add(u" AND TA004=:TA004 "_s, u"TA004"_s, xCusID);
        s.add(u" AND TA003<:TA003 "_s, u"TA003"_s, xDate);
        if (coin)
            s.add(receivable ? u" AND TA009=:COIN "_s : u" AND TA008=:COIN "_s, u"COIN"_s, xCOIN);
        if (!L.isEmpty())
            s.add(u" AND SUBSTRING(TA003,1,6)>=:LASTMONTH "_s, u"LASTMONTH"_s, L);
        s.add(u" ORDER BY TA001, TA002 "_s);
        openStatement(qryCounter, s);
        QString lastBill;
        bool first = true;
        for (; !qryCounter.eof(); qryCounter.next()) {
            const QString bill = counters::fieldText(qryCounter, u"TA001"_s) + u'\x1f'
                + counters::fieldText(qryCounter, u"TA002"_s);
            const QString kind = plat::trim(counters::fieldText(qryCounter, u"MQ003"_s));
            if (first || bill != lastBill) {
                // The third kind of the payable type-1 bills is compared with "66" as the books have it.
                if (receivable ? (kind == u"61" || kind == u"64" || kind == u"66")
                               : (kind == u"71" || kind == u"74" || kind == u"66"))
                    move(1, 1, u"BILLF"_s, u"BILL"_s);
                else if (kind == (receivable ? u"65" : u"75"))
                    move(2, -1, u"BILLF"_s, u"BILL"_s);
                else if (kind == (receivable ? u"62" : u"72"))
                    move(3, -1, u"BILLF"_s, u"BILL"_s);
            }
            first = false;
            lastBill = bill;
            if (kind == (receivable ? u"61" : u"71")
                && counters::fieldText(qryCounter, u"TB004"_s) == (receivable ? u"5" : u"A"))
                move(2, -1, u"LINEF"_s, u"LINE"_s);
        }
        qryCounter.close();
    } catch (const std::exception &e) {
        return failed(receivable ? u"LINE[15613] "_s : u"LINE[15862] "_s, e);
    }

    try {
        Statement s;
        s.add(u" SELECT TC001, TC002, MQ003, TD004, TD005, TD014, TD015 FROM $$"_s + sys + u"TC "_s + sys
            + u"TC "_s);
        s.add(u" INNER JOIN $$"_s + sys + u"TD "_s + sys + u"TD ON TD001=TC001 AND TD002=TC002 "_s);
        s.add(u" LEFT JOIN $$CMSMQ CMSMQ ON MQ001=TC001 "_s);
        s.add(u" WHERE TC008='Y' AND TD005 IN ('3','4') "_s);
        s.add(u" AND TC004=:TC004 "_s, u"TC004"_s, xCusID);
        s.add(u" AND TC003<:TC003 "_s, u"TC003"_s, xDate);
        if (coin)
            s.add(u" AND TD010=:TD010 "_s, u"TD010"_s, xCOIN);
        if (!L.isEmpty())
            s.add(u" AND SUBSTRING(TC003,1,6)>=:LASTMONTH "_s, u"LASTMONTH"_s, L);
        s.add(u" ORDER BY TC001, TC002 "_s);
        openStatement(qryCounter, s);
        for (; !qryCounter.eof(); qryCounter.next()) {
            if (plat::trim(counters::fieldText(qryCounter, u"MQ003"_s)) != (receivable ? u"63" : u"73"))
                continue;
            const QString lineType = counters::fieldText(qryCounter, u"TD005"_s);
            if (lineType == u"4") {
                const bool reversed = counters::fieldNumber(qryCounter, u"TD004"_s) == -1;
                // A receipt raises type 1 unless reversed; a payment lowers it unless reversed.
                move(1, reversed == receivable ? -1 : 1, u"TD014"_s, u"TD015"_s);
            } else if (lineType == u"3") {
                move(3, 1, u"TD014"_s, u"TD015"_s);
            }
        }
        qryCounter.close();
    } catch (const std::exception &e) {
        return failed(receivable ? u"LINE[15681] "_s : u"LINE[15927] "_s, e);
    }

    const bool withCurrency = !xCOIN.isEmpty();
    QVariantList out;
    for (int type = 0; type < 3; ++type) {
        out.append(withCurrency ? RoundDec(6, currency[type]) : 0.0);
        out.append(RoundDec(6, local[type]));
    }
    return out;
}
