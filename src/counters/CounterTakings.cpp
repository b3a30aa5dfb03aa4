// The day's takings by payment method "Wsci12" and the copy of a transferred
// document into a new sales document "TranCOPME".
#include "counters/CounterModule.h"

#include "core/NumberUtils.h"
#include "counters/CounterSupport.h"
#include "platform/Clock.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <optional>

using namespace Qt::StringLiterals;

// Builds two parallel lists, names and values, whose first entries are headings. The result stays
// unassigned when xInput is blank, the query gives no row or it fails.
QVariant TdmCounter::Wsci12(const QString &xInput)
{
    QVariant result;
    if (plat::trim(xInput).isEmpty())
        return result;
    // The number of decimals RoundDec uses below; it stays 0 when the CMSMF row is missing or its
    // MF004 is null.
    int a = 0;
    try {
        counters::setTextQuery(qryCounter, { u" select MF004 FROM $$CMSMF  CMSMF WHERE MF001=:MF001"_s });
        qryCounter.paramByName(u"MF001"_s).setAsString(GetSystemValue(u"SYS003"_s));
        qryCounter.open();
        qryCounter.first();
        if (!qryCounter.isEmpty() && !qryCounter.fieldByName(u"MF004"_s).isNull())
            a = plat::strToInt(qryCounter.fieldByName(u"MF004"_s).asString());
        qryCounter.close();
    } catch (const std::exception &) {
        counters::closeQuietly(qryCounter); // no decimals known: whole amounts
        a = 0;
    }
    try {
        // Six SELECTs each take one pair of code and amount columns, TA016/TA017 up to
        // TA026/TA027, because a record can hold several payments. UNION ALL is needed since UNION
        // would merge equal rows, losing one of two equal sums. The last two SELECTs have no GROUP
        // BY and so give a row even without sales. The ORDER BY brings rows of one code together,
        // which the loop below relies on.
        counters::setTextQuery(qryCounter,
            { u"SELECT MG001,MG002,SUM(TA017) AS MON FROM $$WSCTA WSCTA LEFT JOIN $$WSCMG WSCMG ON MG001=TA016 WHERE TA003=:TA003 AND TA017<>0 GROUP BY MG001,MG002 UNION ALL SELECT MG001,MG002 ,SUM(TA019) AS MON  FROM $$WSCTA  WSCTA LEFT JOIN $$WSCMG WSCMG ON MG001=TA018 WHERE TA003=:TA003 AND TA019<>0 GROUP BY MG001,MG002 UNION ALL SELECT MG001,MG002 ,SUM(TA021) AS MON  FROM $$WSCTA  WSCTA LEFT JOIN $$WSCMG WSCMG ON MG001=TA020 WHERE TA003=:TA003 AND TA021<>0 GROUP BY MG001,MG002 UNION ALL SELECT MG001,MG002 ,SUM(TA023) MON  FROM $$WSCTA AS WSCTA LEFT JOIN $$WSCMG WSCMG ON MG001=TA022 WHERE TA003=:TA003 AND TA023<>0 GROUP BY MG001,MG002 UNION ALL SELECT MG001,MG002,SUM(TA025) AS MON FROM $$WSCTA AS WSCTA LEFT JOIN $$WSCMG ON MG001=TA024 WHERE TA003=:TA003 AND TA025<>0 GROUP BY MG001,MG002 UNION ALL SELECT MG001,MG002,SUM(TA027) AS MON FROM $$WSCTA AS WSCTA LEFT JOIN $$WSCMG ON MG001=TA026 WHERE TA003=:TA003 AND TA027<>0 GROUP BY MG001,MG002 UNION ALL SELECT '  1' AS MG001, '當日來客數' AS MG002 ,SUM(TA006) AS MON FROM $$WSCTA AS WSCTA WHERE TA003=:TA003 AND TA006<>0 UNION ALL SELECT '  0' AS MG001,'當日總額' AS MG002 ,SUM(TA029-TA030) AS MON FROM $$WSCTA AS WSCTA WHERE TA003=:TA003 AND TA029-TA030<>0 ORDER BY MG001 DESC "_s });
        qryCounter.paramByName(u"TA003"_s).setAsString(xInput);
        qryCounter.open();
        qryCounter.first();
        if (qryCounter.isEmpty()) {
            qryCounter.close();
            return result;
        }
        // The headings take index 0 in both lists, so entry i of one belongs to entry i of the
        // other.
        QVariantList names { u"付款名稱"_s }, values { u"付款金額/來客數"_s };
        QString group;
        double sum = 0;
        // Marks that a group is open. The key alone cannot show this, as a null code on the first
        // row equals the empty start value of group.
        bool any = false;
        for (; !qryCounter.eof(); qryCounter.next()) {
            const TField &code = qryCounter.fieldByName(u"MG001"_s);
            const QString key = code.isNull() ? QString() : code.asString();
            // A new key closes the previous group. Rows C1 100, C1 50 and C2 30 add the names of
            // C1 and C2 and the values 150 and 30.
            if (!any || key != group) {
                if (any)
                    values.append(RoundDec(a, sum));
                names.append(qryCounter.fieldByName(u"MG002"_s).value());
                group = key;
                sum = 0;
                any = true;
            }
            sum += counters::fieldNumber(qryCounter, u"MON"_s);
        }
        // No further key change follows the last group, so its sum is added here. At least one row
        // was read, so names and values end with the same length.
        values.append(RoundDec(a, sum));
        qryCounter.close();
        // Set only after the whole read, so a failure halfway does not return partial lists.
        result = QVariantList { names, values };
    } catch (const std::exception &) {
        counters::closeQuietly(qryCounter); // the takings show nothing rather than fail the caller
    }
    return result;
}

// Copies one ECTLC document with its ECTLD rows into a COPME row and numbered COPMF rows, then
// marks the source as done. The answer is a list holding "Y" or "N". When no row with LC029 = 'N'
// matches it is also "Y" and nothing is written, so repeating a finished call makes no second
// copy.
QVariant TdmCounter::TranCOPME(const QString &xInput1, const QString &xInput2, const QString &xInput3,
    const QString &xInput4, const QString &xInput5, const QString &xInput6, const QString &xUSERGROUP,
    const QString &xUserID)
{
    QVariant result = QVariantList { u"Y"_s };
    // Empty until there is something to copy, and declared outside the try so the handler can tell
    // whether a rollback is due.
    std::optional<plat::db::Transaction> transaction;
    // Shared by the SELECT and the final UPDATE, so both address the same document. The inputs do
    // not follow the column order: LC004 takes xInput6 and LC025 takes xInput5.
    const auto setKey = [&](TADOQuery &query) {
        query.paramByName(u"LC001"_s).setAsString(xInput2);
        query.paramByName(u"LC002"_s).setAsString(xInput3);
        query.paramByName(u"LC003"_s).setAsString(xInput4);
        query.paramByName(u"LC004"_s).setAsString(xInput6);
        query.paramByName(u"LC025"_s).setAsString(xInput5);
    };
    // Fills the columns that COPME and COPMF have in common. It must run after setTextQuery, which
    // blanks the parameters.
    const auto audit = [&](TADOQuery &query) {
        query.paramByName(u"COMPANY"_s).setAsString(FNowCompanyID);
        query.paramByName(u"CREATOR"_s).setAsString(xUserID);
        query.paramByName(u"USR_GROUP"_s).setAsString(xUSERGROUP);
        query.paramByName(u"CREATE_DATE"_s).setAsString(plat::today().toString(u"yyyyMMdd"_s));
        query.paramByName(u"FLAG"_s).setAsFloat(1);
    };
    // Reads the row qryCounter stands on at the moment of the call: the first row for COPME, the
    // row of the current pass for COPMF. Null becomes an empty text.
    const auto text = [this](const QString &name) {
        const TField &field = qryCounter.fieldByName(name);
        return field.isNull() ? QString() : field.asString();
    };
    try {
        // Each joined row repeats the LC columns beside one set of LD columns, so the same result
        // serves the COPME row and the COPMF rows.
        counters::setTextQuery(qryCounter,
            { u" SELECT *  FROM $$ECTLC ECTLC LEFT JOIN $$ECTLD ECTLD ON LC001=LD001 AND LC002=LD002 AND LC003=LD003 AND LC004=LD004 AND LC025=LD033  WHERE LC001=:LC001 AND LC002=:LC002 AND LC003=:LC003 AND LC004=:LC004 AND LC025=:LC025 and LC029='N' "_s });
        setKey(qryCounter);
        qryCounter.open();
        qryCounter.first();
        if (qryCounter.isEmpty()) {
            qryCounter.close();
            return result;
        }
        // Begins before the first insert, so that both inserts and the mark on the source are kept
        // or undone together.
        transaction.emplace(dbCounter);

        // The writes use qryOther because qryCounter has to stay open on the source rows until the
        // loop ends.
        counters::setTextQuery(qryOther,
            { u"INSERT INTO $$COPME "_s,
                u" ( COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG,ME001,ME002,ME003,ME004,ME005,ME006,ME007,ME008,ME009,ME010,ME011,ME012,ME013 )"_s,
                u" VALUES(:COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,:FLAG,:ME001,:ME002,:ME003,:ME004,:ME005,:ME006,:ME007,:ME008,:ME009,:ME010,:ME011,:ME012,:ME013 ) "_s });
        TransSqlCommand(u"qryOther"_s);
        audit(qryOther);
        qryOther.paramByName(u"ME001"_s).setAsString(xInput1);
        qryOther.paramByName(u"ME002"_s).setAsString(text(u"LC002"_s));
        for (const QString &empty :
            { u"ME003"_s, u"ME004"_s, u"ME005"_s, u"ME006"_s, u"ME010"_s, u"ME011"_s, u"ME012"_s })
            qryOther.paramByName(empty).setAsString(QString());
        qryOther.paramByName(u"ME007"_s).setAsString(text(u"LC006"_s));
        qryOther.paramByName(u"ME008"_s).setAsString(u"Y"_s);
        // Three parts joined by hyphens: "A", "B" and "C" give "A-B-C". A null part leaves its
        // hyphens in place, as in "A--C".
        qryOther.paramByName(u"ME009"_s)
            .setAsString(text(u"LC003"_s) + u'-' + text(u"LC025"_s) + u'-' + text(u"LC031"_s));
        qryOther.paramByName(u"ME013"_s).setAsString(text(u"LC007"_s));
        qryOther.execSQL();

        int n = 1;
        // The cursor returns to the first row, which already served COPME, and n advances together
        // with it.
        for (qryCounter.first(); !qryCounter.eof(); qryCounter.next(), ++n) {
            // Loading the text again on each pass also clears the values bound for the previous
            // row.
            counters::setTextQuery(qryOther,
                { u"INSERT INTO $$COPMF "_s,
                    u" ( COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG,MF001,MF002,MF003,MF004,MF005,MF006,MF007,MF008,MF009,MF010,MF011,MF012,MF013,MF014 )"_s,
                    u" VALUES(:COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,:FLAG,:MF001,:MF002,:MF003,:MF004,:MF005,:MF006,:MF007,:MF008,:MF009,:MF010,:MF011,:MF012,:MF013,:MF014 ) "_s });
            TransSqlCommand(u"qryOther"_s);
            audit(qryOther);
            qryOther.paramByName(u"MF001"_s).setAsString(xInput1);
            // The running number is padded to four digits: the first row gets "0001", the twelfth
            // "0012".
            qryOther.paramByName(u"MF002"_s).setAsString(plat::formatZeroPad(n, 4));
            qryOther.paramByName(u"MF003"_s).setAsString(text(u"LD007"_s));
            qryOther.paramByName(u"MF004"_s).setAsString(text(u"LD008"_s));
            qryOther.paramByName(u"MF005"_s).setAsString(text(u"LD009"_s));
            qryOther.paramByName(u"MF006"_s).setAsString(text(u"LD003"_s));
            qryOther.paramByName(u"MF007"_s).setAsString(text(u"LD010"_s));
            // Bound as a number, with null counting as 0, unlike the text columns around it.
            qryOther.paramByName(u"MF008"_s).setAsFloat(counters::fieldNumber(qryCounter, u"LD011"_s));
            qryOther.paramByName(u"MF009"_s).setAsString(u"0"_s);
            qryOther.paramByName(u"MF010"_s).setAsString(text(u"LD013"_s));
            // Comes from the LC columns, so it is the same on every COPMF row of the document.
            qryOther.paramByName(u"MF011"_s).setAsString(text(u"LC008"_s));
            qryOther.paramByName(u"MF012"_s).setAsString(text(u"LD014"_s));
            qryOther.paramByName(u"MF013"_s).setAsString(text(u"LD017"_s) + u'-' + text(u"LD018"_s));
            qryOther.paramByName(u"MF014"_s).setAsString(text(u"LD015"_s));
            qryOther.execSQL();
        }

        // Marks the source inside the same transaction. The SELECT above asks for LC029 = 'N', so
        // a marked document is not found again.
        counters::setTextQuery(qryOther,
            { u" UPDATE $$ECTLC SET LC029='Y' "_s,
                u" WHERE LC001=:LC001 AND LC002=:LC002 AND LC003=:LC003 AND LC004=:LC004 AND LC025=:LC025 "_s });
        TransSqlCommand(u"qryOther"_s);
        setKey(qryOther);
        qryOther.execSQL();
        qryCounter.close();
        transaction->commit();
    } catch (const std::exception &e) {
        counters::closeQuietly(qryCounter);
        // Without a transaction the failure came before any write, so there is nothing to undo.
        if (transaction)
            transaction->rollback(); // no part of the copy stays
        WriteToAlertFile(u"CounterS"_s, u"LINE[16080] "_s + plat::errorText(e));
        result = QVariantList { u"N"_s };
    }
    return result;
}
