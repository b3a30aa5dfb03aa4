// Money counters: the business-tax split "TAX", the exchange rate of a day
// "EXCHANGERATE" and a customer's credit exposure "CREDITCTRL".
#include "counters/CounterModule.h"

#include "core/NumberUtils.h"
#include "counters/CounterSupport.h"
#include "platform/Clock.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

// Selects the customers of a credit group (the head office and every customer controlled on it).
const QString groupCondition = u" AND ((MA065=:MA065 AND MA082='Y') OR MA001=:MA001) "_s;

// An order quantity unpacked from the packed form through the small unit's INVMD row.
QString unpacked(const QString &column)
{
    // Splits the column's value into its whole part, truncated towards zero, and a fraction that
    // counts thousandths of small units. The fraction times 1000 is divided by MD003 and
    // multiplied by MD004. With MD003 24 and MD004 1, 5.012 gives 5 + 12/24 = 5.5, and -5.012
    // gives -5.5. A null or zero MD003 counts as 1000 and a null MD004 as 1, so a row without
    // INVMD keeps its value. The statement using this text has to join INVMD itself.
    return QStringLiteral("((SIGN(ISNULL(TD008,0))*FLOOR(ABS(ISNULL(TD008,0))))+  "
                          "((((ISNULL(TD008,0)-(SIGN(ISNULL(TD008,0))*FLOOR(ABS(ISNULL(TD008,0)))))*1000)/"
                          "ISNULL(NULLIF(ISNULL(MD003,0),0),1000))*ISNULL(MD004,1)))")
        .replace(u"TD008"_s, column);
}

} // namespace

// Answers the pair [tax, untaxed amount], rounded to the decimals that CMSMF holds for the
// currency xMoney. The rate is a fraction, so 0.05 stands for five percent. Rate and amount are
// converted before the try block, so an exception raised there leaves the method, while a failure
// of the query is absorbed.
QVariant TdmCounter::Tax(
    const QString &xMoney, const QVariant &xSum, const QString &xTaxKind, const QVariant &xTax)
{
    QVariantList result { 0.0, 0.0 };
    double rate = 0;
    if (counters::isTextVariant(xTax)) {
        const QString text = counters::variantText(xTax);
        // An empty text asks for the common parameter Sys004. GetSysValue also gives "" when it
        // fails, and then the rate is 0.
        if (text.isEmpty()) {
            const QString standard = GetSysValue(u"Sys004"_s);
            rate = standard.isEmpty() ? 0 : plat::strToFloat(standard);
        } else {
            rate = plat::strToFloat(text);
        }
    } else {
        rate = counters::variantNumber(xTax);
    }
    const double amount = counters::variantNumber(xSum);
    try {
        counters::setTextQuery(qryCounter, { u" Select MF004 from $$CMSMF CMSMF Where MF001=:MF001"_s });
        qryCounter.paramByName(u"MF001"_s).setAsString(xMoney);
        qryCounter.open();
        qryCounter.first();
        // A currency without a CMSMF row answers [0, 0]; the amount is not passed through as
        // untaxed.
        if (qryCounter.isEmpty()) {
            qryCounter.close();
            return result;
        }
        // Negative decimals are raised to 0, so rounding does not go beyond whole units.
        const int digits = std::max(0, qryCounter.fieldByName(u"MF004"_s).asInteger());
        double tax = 0, untaxed = amount;
        // Tax is contained in the amount: 1050 at 0.05 gives 1050 / 1.05 * 0.05 = 50 and leaves
        // 1000. The untaxed part comes from subtraction, not from a rounding of its own, so the
        // two parts add up to the amount again.
        if (xTaxKind == u"1"_s || xTaxKind == u"Y"_s) {
            // A rate of -1 would make the divisor zero, so 1 is used instead.
            const double divisor = rate + 1 == 0 ? 1 : rate + 1;
            tax = RoundDec(digits, amount / divisor * rate);
            untaxed = amount - tax;
        } else if (xTaxKind == u"2"_s || xTaxKind == u"N"_s) {
            // Tax comes on top: 1000 at 0.05 gives 50, and the untaxed part stays 1000. A kind
            // matching neither branch keeps tax 0 and the whole amount as untaxed.
            tax = RoundDec(digits, amount * rate);
        }
        // Set before the close, so a failure while closing still answers the computed pair.
        result = { tax, untaxed };
        qryCounter.close();
    } catch (const std::exception &) {
        counters::closeQuietly(qryCounter); // answers what it held, without a log line
    }
    return result;
}

// Takes the rate from the newest CMSMG row dated on or before the day. With rows for 20240101 and
// 20240301, the day 20240215 uses the first of them. The answer is 1 when no row qualifies, when
// xKind is not one of the four letters, or when the query fails before a rate was read.
QVariant TdmCounter::ExchangeRate(const QString &xMoney, const QString &xKind, const QString &xDate)
{
    QVariant result = 1;
    // Has to be in the form yyyyMMdd like the default, because the query compares it with MG002
    // and in that form text order equals date order.
    const QString day = xDate.isEmpty() ? plat::today().toString(u"yyyyMMdd"_s) : xDate;
    try {
        counters::setTextQuery(qryCounter,
            { u"Select MG003, MG004, MG005, MG006 from $$CMSMG CMSMG "_s,
                u" Where MG001=:MG001 and MG002<=:MG002 "_s, u" Order by MG002 desc "_s });
        qryCounter.paramByName(u"MG001"_s).setAsString(xMoney);
        qryCounter.paramByName(u"MG002"_s).setAsString(day);
        qryCounter.open();
        // Only this row is read, so the descending order of the statement is what selects the
        // newest date.
        qryCounter.first();
        if (!qryCounter.isEmpty()) {
            const QString kind = xKind.toUpper();
            const QString column = kind == u"I"_s ? u"MG003"_s
                : kind == u"O"_s                  ? u"MG004"_s
                : kind == u"E"_s                  ? u"MG005"_s
                : kind == u"W"_s                  ? u"MG006"_s
                                                  : QString();
            // An unknown kind leaves the default 1 in place. A stored rate of 0 is answered as 0.
            if (!column.isEmpty())
                result = counters::fieldNumber(qryCounter, column);
        }
        qryCounter.close();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        WriteCounterLog(u"Counters"_s, u"ExchangeRate "_s + plat::errorText(e));
    }
    return result;
}

// Answers nine numbers. [0] to [3] are the weighted notes, receivables, unbilled sales and open
// orders, [4] their sum, [5] the limit, [6] the limit with its permitted excess, [7] what is left
// of it, and [8] the extra exposure from the delivery xType/xSeq. A logged failure while the first
// four are built returns early, so [4] to [8] are still 0 and must not be read as a result.
QVariant TdmCounter::CreditCtrl(const QString &xCustomID, const QString &xType, const QString &xSeq)
{
    double e[9] = {};
    const auto answer = [&e] {
        QVariantList out;
        for (double v : e)
            out.append(v);
        return QVariant(out);
    };
    // A blank customer answers nine zeros without running a query.
    if (plat::trim(xCustomID).isEmpty())
        return answer();
    // Each step in its own guarded block: a failure is logged and the counter stops.
    const auto failed = [this](const char16_t *line, const std::exception &error) {
        // qryCounter is shared by the module, so it is closed before the log is written. The tag
        // in the text tells which step failed.
        counters::closeQuietly(qryCounter);
        WriteCounterLog(u"CounterS"_s, QString::fromUtf16(line) + plat::errorText(error));
    };

    QString group = xCustomID, control;
    double limit = 0, excess = 0;
    double ratio[4] = {}; // notes, receivables, unbilled sales, open orders
    try {
        // Reads the customer as A and its head office as B in one row. The left join keeps the
        // customer when no head office is found.
        counters::setTextQuery(qryCounter,
            { u" SELECT A.MA082,A.MA065 AS MA065A,A.MA033 AS MA033A,A.MA034 AS MA034A,B.MA033 AS MA033B,B.MA034 AS MA034B "_s,
                u" ,A.MA032 AS MA032A,B.MA032 AS MA032B,A.MA091 MA091A,A.MA092 MA092A,A.MA093 MA093A,A.MA094 MA094A,  "_s,
                u" B.MA091 MA091B,B.MA092 MA092B,B.MA093 MA093B,B.MA094 MA094B  "_s,
                u" FROM $$COPMA A LEFT JOIN  $$COPMA B  ON A.MA065=B.MA001 "_s,
                u" WHERE A.MA001=:MA001 "_s });
        qryCounter.paramByName(u"MA001"_s).setAsString(xCustomID);
        qryCounter.open();
        qryCounter.first();
        if (!qryCounter.isEmpty()) {
            const QString headOffice = qryCounter.fieldByName(u"MA065A"_s).asString();
            // Both conditions are needed: MA082 must be 'Y' and a head office must be entered.
            // Then limit, excess, control and ratios all come from the B columns and the sums run
            // over the head office's group; otherwise everything comes from the customer's own
            // row.
            const bool onHeadOffice
                = qryCounter.fieldByName(u"MA082"_s).asString() == u"Y"_s && !headOffice.isEmpty();
            const QString side = onHeadOffice ? u"B"_s : u"A"_s;
            if (onHeadOffice)
                group = headOffice;
            limit = counters::fieldNumber(qryCounter, u"MA033"_s + side);
            excess = counters::fieldNumber(qryCounter, u"MA034"_s + side);
            control = qryCounter.fieldByName(u"MA032"_s + side).asString();
            // The case of the letter matters. 'y' takes the ratios from MA091 to MA094 of the
            // chosen side, 'Y' takes them from COPMH further down, and with other values the
            // ratios stay 0, so no exposure is counted and [7] equals [6].
            if (control == u"y"_s)
                for (int i = 0; i < 4; ++i)
                    ratio[i] = counters::fieldNumber(qryCounter, u"MA09"_s + QString::number(i + 1) + side);
        }
        qryCounter.close();
    } catch (const std::exception &error) {
        failed(u"LINE[2594] ", error);
        return answer();
    }

    QString digitsText;
    try {
        counters::setTextQuery(
            qryOther, { u"SELECT MF004 "_s, u" FROM $$CMSMF CMSMF "_s, u" WHERE MF001=:MF001"_s });
        qryOther.paramByName(u"MF001"_s).setAsString(GetSysValue(u"Sys003"_s));
        qryOther.open();
        qryOther.first();
        // A missing currency row and an empty MF004 both give 2 decimals. A failed query instead
        // clears the text, which becomes 0 decimals below. That failure is not logged and the
        // counter goes on.
        digitsText = qryOther.isEmpty() ? QString() : plat::trim(qryOther.fieldByName(u"MF004"_s).asString());
        if (digitsText.isEmpty())
            digitsText = u"2"_s;
        qryOther.close();
    } catch (const std::exception &) {
        counters::closeQuietly(qryOther);
        digitsText.clear();
    }
    // The decimals also go into a statement's text: only as a number.
    const int digits = plat::strToIntDef(digitsText, 0);
    if (control == u"Y"_s) {
        try {
            counters::setTextQuery(qryOther, { u"SELECT * "_s, u" FROM $$COPMH COPMH "_s });
            qryOther.open();
            qryOther.first();
            // Ratios 0 to 3 come from MH004 to MH007 of the first row. When the table is empty or
            // cannot be opened they stay 0, and the counter goes on without a log line.
            if (!qryOther.isEmpty())
                for (int i = 0; i < 4; ++i)
                    ratio[i] = counters::fieldNumber(qryOther, u"MH00"_s + QString::number(i + 4));
            qryOther.close();
        } catch (const std::exception &) {
            counters::closeQuietly(qryOther);
        }
    }
    const bool packed = GetSysValue(u"Sys024"_s) == u"2"_s;

    // One sum of the group's documents (the first row's column; null counts as 0).
    const auto groupSum = [&](const QStringList &lines, const QString &column) {
        // Each statement passed in must contain groupCondition, since both of its parameters are
        // set here, to the same group code. Exceptions go through to the calling step, which logs
        // them under its own tag.
        counters::setTextQuery(qryCounter, lines);
        qryCounter.paramByName(u"MA065"_s).setAsString(group);
        qryCounter.paramByName(u"MA001"_s).setAsString(group);
        qryCounter.open();
        qryCounter.first();
        const double sum = qryCounter.isEmpty() ? 0 : counters::fieldNumber(qryCounter, column);
        qryCounter.close();
        return sum;
    };
    try {
        // A ratio of 0 skips the query. Each note is rounded in the statement after conversion by
        // TC027, and the weighted sum is rounded once more.
        if (ratio[0] != 0)
            e[0] = RoundDec(digits,
                groupSum({ u" SELECT SUM(ROUND(ISNULL(TC003,0)*ISNULL(TC027,0),"_s + QString::number(digits)
                                 + u")) AS NOT_TC_SUM "_s,
                             u" FROM $$NOTTC AS NOTTC INNER JOIN $$COPMA AS COPMA ON TC013=MA001 "_s,
                             u" WHERE TC012 IN ('1','2','3','5','9','A') "_s,
                             u" AND TC003 IS NOT NULL AND TC027 IS NOT NULL "_s + groupCondition },
                    u"NOT_TC_SUM"_s)
                    * ratio[0]);
    } catch (const std::exception &error) {
        failed(u"LINE[2674] ", error);
        return answer();
    }
    try {
        // MQ010 of the document type is a factor on the amount, and a type without a CMSMQ row
        // counts as 0. A null in TA041, TA042 or TA058 makes the row's amount null, which SUM
        // leaves out.
        if (ratio[1] != 0)
            e[1] = RoundDec(digits,
                groupSum(
                    { u" SELECT  SUM((TA041+TA042-TA058)*ISNULL(MQ010,0)) AS ACR_TA_SUM   FROM $$ACRTA AS ACRTA  INNER JOIN $$COPMA AS COPMA ON TA004=MA001  LEFT JOIN $$CMSMQ AS CMSMQ ON MQ001=TA001  WHERE TA027='N' AND TA025='Y' "_s
                        + groupCondition + u" AND TA019='N' "_s },
                    u"ACR_TA_SUM"_s)
                    * ratio[1]);
    } catch (const std::exception &error) {
        failed(u"LINE[2722] ", error);
        return answer();
    }
    if (ratio[2] != 0) {
        double delivered = 0, returned = 0;
        try {
            delivered = groupSum(
                { u" SELECT SUM(ISNULL(TH037,0)+ISNULL(TH038,0)) AS TH013A FROM $$COPTG AS COPTG INNER JOIN $$COPTH AS COPTH ON TG001=TH001 AND TG002=TH002  INNER JOIN $$COPMA AS COPMA ON TG004=MA001  WHERE TG023='Y'AND TH026='N' "_s
                    + groupCondition },
                u"TH013A"_s);
        } catch (const std::exception &error) {
            failed(u"LINE[2778] ", error);
            return answer();
        }
        try {
            returned = groupSum(
                { u" SELECT SUM(ISNULL(TJ033,0)+ISNULL(TJ034,0)) AS TJ012A FROM $$COPTI AS COPTI INNER JOIN $$COPTJ AS COPTJ ON TI001=TJ001 AND TI002=TJ002  INNER JOIN $$COPMA AS COPMA ON MA001=TI004  WHERE TI019='Y' AND TJ024='N' "_s
                    + groupCondition },
                u"TJ012A"_s);
        } catch (const std::exception &error) {
            failed(u"LINE[2836] ", error);
            return answer();
        }
        // Returns are deducted before weighting, so the figure is negative when they exceed the
        // deliveries not yet billed.
        e[2] = RoundDec(digits, (delivered - returned) * ratio[2]);
    }
    if (ratio[3] != 0) {
        try {
            // Packed quantities are unpacked one by one before subtracting, because their
            // fractions are not decimal. With MD003 24 and MD004 1, 5.012 less 2.018 is 5.5 - 2.75
            // = 2.75, whereas plain subtraction would give 2.994.
            const QString quantity = packed
                ? u"("_s + unpacked(u"TD008"_s) + u"-  "_s + unpacked(u"TD009"_s) + u')'
                : u"(ISNULL(TD008,0)-ISNULL(TD009,0))"_s;
            // Grouping by TC016 and TC041 gives one row for each pair of tax kind and rate, so the
            // loop can apply the tax to a whole sum. The INVMD join is added only when the
            // quantity text refers to its columns.
            counters::setTextQuery(qryCounter,
                { u" SELECT TC016,TC041,SUM(ISNULL(TD011,0)*ISNULL(TC009,0)*"_s + quantity
                    + u"*ISNULL(TD026,0)) AS TD011A  FROM $$COPTC AS COPTC INNER JOIN $$COPTD AS COPTD ON TC001=TD001 AND TC002=TD002  INNER JOIN $$COPMA AS COPMA ON TC004=MA001 "_s
                    + (packed
                            ? u" LEFT JOIN $$INVMB ON MB001=TD004  LEFT JOIN $$INVMD ON MD001=MB001 AND MD002=MB072 "_s
                            : QString())
                    + u" WHERE TC027='Y' AND TD016='N' "_s + groupCondition + u" GROUP BY TC016,TC041 "_s });
            qryCounter.paramByName(u"MA065"_s).setAsString(group);
            qryCounter.paramByName(u"MA001"_s).setAsString(group);
            qryCounter.open();
            double orders = 0;
            for (qryCounter.first(); !qryCounter.eof(); qryCounter.next()) {
                const double amount = counters::fieldNumber(qryCounter, u"TD011A"_s);
                // Kind 2 gets the tax added, so 1000 at 0.05 counts as 1050; other kinds count as
                // they stand. Each group is rounded before adding.
                orders += qryCounter.fieldByName(u"TC016"_s).asString() == u"2"_s
                    ? RoundDec(digits, amount * (1 + counters::fieldNumber(qryCounter, u"TC041"_s)))
                    : RoundDec(digits, amount);
            }
            qryCounter.close();
            e[3] = RoundDec(digits, orders * ratio[3]);
        } catch (const std::exception &error) {
            failed(u"LINE[2921] ", error);
            return answer();
        }
    }
    e[4] = e[1] + e[0] + e[3] + e[2];
    e[5] = limit;
    // The excess is a fraction of the limit: 1000 with 0.1 allows 1100. An exposure of 900 then
    // leaves 200 in [7], and a negative [7] means the allowance is exceeded.
    e[6] = (excess + 1) * limit;
    e[7] = e[6] - e[4];
    e[8] = 0;

    // Without both parts of the document key, [8] stays 0 and the other figures are complete.
    if (xType.isEmpty() || xSeq.isEmpty())
        return answer();
    try {
        double increase = 0;
        // Both statements below use the same two parameters, so this runs after each new text and
        // before its open.
        const auto setDocument = [&] {
            qryCounter.paramByName(u"TG001"_s).setAsString(xType);
            qryCounter.paramByName(u"TG002"_s).setAsString(xSeq);
        };
        // First the lines without an order reference, which count in full. Only documents with
        // TG023 'N' are read, whereas [2] sums those with 'Y', so a delivery is not counted twice.
        counters::setTextQuery(qryCounter,
            { u" SELECT TG017,TG044,SUM(ISNULL(TH013,0)*ISNULL(TG012,0)) AS TH013A FROM $$COPTG AS COPTG INNER JOIN $$COPTH AS COPTH ON TG001=TH001 AND TG002=TH002  WHERE TG023='N' AND (TH016='' OR TH016 IS NULL) and TG001=:TG001 AND TG002=:TG002  Group by TG017,TG044 "_s });
        setDocument();
        qryCounter.open();
        for (qryCounter.first(); !qryCounter.eof(); qryCounter.next()) {
            const double amount = counters::fieldNumber(qryCounter, u"TH013A"_s);
            increase += qryCounter.fieldByName(u"TG017"_s).asString() == u"2"_s
                ? RoundDec(digits, amount * (1 + counters::fieldNumber(qryCounter, u"TG044"_s)) * ratio[2])
                : RoundDec(digits, amount * ratio[2]);
        }
        qryCounter.close();

        // Then the lines that refer to an order line, each read together with the undelivered rest
        // of that order, since open orders are already part of the exposure.
        counters::setTextQuery(qryCounter,
            { packed
                    ? u" SELECT TG017,TH013*TG012 AS TH013A,TG044,TC016,TC041,ISNULL(TD011,0)*ISNULL(TC009,0)*("_s
                        + unpacked(u"TD008"_s) + u"-  "_s + unpacked(u"TD009"_s)
                        + u")*ISNULL(TD026,0)  AS TD011A   FROM $$COPTG COPTG INNER JOIN $$COPTH AS COPTH ON TG001=TH001 AND TG002=TH002  INNER JOIN $$COPTD COPTD ON TH014=TD001 AND TH015=TD002 AND TH016=TD003  INNER JOIN $$COPTC COPTC ON TC001=TD001 AND TC002=TD002  LEFT JOIN $$INVMB ON MB001=TD004  LEFT JOIN $$INVMD ON MD001=MB001 AND MD002=MB072  WHERE TG023='N' and TG001=:TG001 AND TG002=:TG002 "_s
                    : u" SELECT TG017,TH013*TG012 AS TH013A,TG044,TC016,(TD011*TC009*(TD008-TD009)*TD026) AS TD011A,TC041  FROM $$COPTG COPTG INNER JOIN $$COPTH AS COPTH ON TG001=TH001 AND TG002=TH002  INNER JOIN $$COPTD COPTD ON TH014=TD001 AND TH015=TD002 AND TH016=TD003  INNER JOIN $$COPTC COPTC ON TC001=TD001 AND TC002=TD002  WHERE TG023='N' and TG001=:TG001 AND TG002=:TG002 "_s });
        setDocument();
        qryCounter.open();
        double ordered = 0, delivering = 0;
        for (qryCounter.first(); !qryCounter.eof(); qryCounter.next()) {
            const double order = counters::fieldNumber(qryCounter, u"TD011A"_s);
            ordered += qryCounter.fieldByName(u"TC016"_s).asString() == u"2"_s
                ? order * (1 + counters::fieldNumber(qryCounter, u"TC041"_s))
                : order;
            const double delivery = counters::fieldNumber(qryCounter, u"TH013A"_s);
            delivering += qryCounter.fieldByName(u"TG017"_s).asString() == u"2"_s
                ? delivery * (1 + counters::fieldNumber(qryCounter, u"TG044"_s))
                : delivery;
        }
        qryCounter.close();
        // Each side gets its own ratio, orders ratio[3] and deliveries ratio[2], and is rounded
        // only after the summing, so that the comparison uses amounts in the same decimals.
        ordered = RoundDec(digits, ordered * ratio[3]);
        delivering = RoundDec(digits, delivering * ratio[2]);
        // Only the part above the order amount is new exposure. A weighted delivery of 1000
        // against orders of 800 adds 200, and one of 700 adds nothing.
        if (CompareFloat(delivering, ordered) > 0)
            increase += delivering - ordered;
        // Stored only after both queries succeeded. If one fails, [8] stays 0 while [0] to [7] are
        // still answered.
        e[8] = increase;
    } catch (const std::exception &error) {
        failed(u"LINE[2986] ", error);
    }
    return answer();
}
