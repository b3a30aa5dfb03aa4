// Inspection counters: "InspectItem" (the inspection items of an item with
// their sample sizes and accept and reject numbers) and "QMSR11" (inspection
// documents for the receipt lines that have none yet).
#include "counters/CounterModule.h"

#include "core/SqlBuilders.h"
#include "counters/CounterSupport.h"
#include "platform/Clock.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Parses text into a number and falls back to 0, so callers need no separate check for text that
// is no number.
double numberOf(const QString &text)
{
    double value = 0;
    return plat::tryStrToFloat(text, value) ? value : 0;
}

} // namespace

// Works in two stages: it finds the item's inspection rows in QMSMG through INVMB, then turns each
// into records of five values: item, sample size, defect class, accept number, reject number.
// QMSR11 reads these by position, so their order must stay. xCheck picks the method: "0" returns
// at once, "4" takes the full quantity, "1" to "3" look up the sampling table QMSMC, and other
// values give no records. Both qryCounter and qryOther are used, so a caller must not have either
// of them open for its own reading.
QVariant TdmCounter::InspectItem(
    const QString &xItemID, const QVariant &xQty, const QString &xCheck, const QString &xOrder)
{
    QVariant result;
    if (xCheck == u"0"_s)
        return result;
    double qty = 0;
    try {
        qty = numberOf(counters::variantText(xQty));
    } catch (const std::exception &) {
        qty = 0; // a quantity that is no text counts as 0
    }

    // The item's inspection items: the first statement that gives rows wins.
    // Every statement names the company database of the call.
    const QStringList statements[] = {
        { u"SELECT *  "_s, u" FROM $$INVMB INVMB "_s, u" LEFT JOIN $$QMSMG QMSMG ON MB077=MG001 "_s,
            u" WHERE  MB001=MG002 AND MB001=:MB001 AND MG008=:MG008 "_s },
        { u"SELECT *  "_s,
            u" FROM $$INVMB INVMB INNER JOIN $$QMSMG QMSMG ON MB077=MG001 AND MB001=MG002 AND MG008='****' "_s,
            u" WHERE MB001=:MB001 "_s },
        { u"SELECT *  "_s,
            u" FROM $$INVMB INVMB INNER JOIN $$QMSMG QMSMG ON MB077=MG001 AND '********************'=MG002 AND MG008=:MG008 "_s,
            u" WHERE MB001=:MB001 "_s },
        { u"SELECT *  "_s,
            u" FROM $$INVMB INVMB INNER JOIN $$QMSMG QMSMG ON MB077=MG001 AND '********************'=MG002 AND MG008='****' "_s,
            u" WHERE MB001=:MB001 "_s },
    };
    const QString logLines[] = { QString(), u"LINE[12156] "_s, u"LINE[12194] "_s, u"LINE[12233] "_s };
    bool found = false;
    // The statements run from the most specific to the most general: the item's own rows for the
    // given MG008, the item's own rows for '****', then the rows under the all-asterisk MG002 in
    // the same two steps. The loop ends with qryCounter still open on the first row found, which
    // the record loop below relies on.
    for (int k = 0; k < 4 && !found; ++k) {
        // With xOrder "****" the first statement has already asked for these same rows, so a
        // second try could add nothing.
        if (k == 1 && xOrder == u"****"_s)
            continue;
        // The same reasoning holds for the last statement, which repeats the third when the order
        // is "****".
        if (k == 3 && plat::trim(xOrder) == u"****"_s)
            continue;
        try {
            counters::setTextQuery(qryCounter, statements[k]);
            qryCounter.paramByName(u"MB001"_s).setAsString(xItemID);
            // Only the first and third statements contain :MG008; the other two have '****'
            // written into their text.
            if (k == 0 || k == 2)
                qryCounter.paramByName(u"MG008"_s).setAsString(xOrder);
            qryCounter.open();
            qryCounter.first();
            found = !qryCounter.isEmpty();
        } catch (const std::exception &e) {
            counters::closeQuietly(qryCounter);
            // A failure of the first statement ends the call without an alert entry, which is why
            // its log prefix is empty. The later ones are logged. No failure here moves on to the
            // next statement.
            if (k > 0)
                WriteToAlertFile(u"CounterS"_s, logLines[k] + plat::errorText(e));
            return result;
        }
    }
    if (!found) {
        qryCounter.close();
        return result;
    }

    // The names of the sampling table's columns, read once the first AQL column is asked for.
    std::optional<QStringList> samplingColumns;
    // One inspection row may add no record, one record, or several when more than one sampling row
    // matches it.
    QVariantList records;
    for (; !qryCounter.eof(); qryCounter.next()) {
        const QString item = counters::fieldText(qryCounter, u"MG003"_s);
        const QString defect = counters::fieldText(qryCounter, u"MG005"_s);
        // Check "4" needs no sampling plan: the sample is the whole quantity, with accept 0 and
        // reject 1. For a quantity of 120 the record holds 120, 0 and 1.
        if (xCheck == u"4"_s) {
            records.append(QVariant(QVariantList { item, plat::floatToStr(qty), defect, u"0"_s, u"1"_s }));
            continue;
        }
        if (xCheck != u"1"_s && xCheck != u"2"_s && xCheck != u"3"_s)
            continue;

        // The AQL column of the row's defect class; a class without one makes no record.
        QString column;
        // MD001 is looked up with the row's MG001, and only the first QMSMD row is used. That row
        // does not hold the limits themselves but the name of the QMSMC column where they are
        // found: MD004 for CR, MD005 for MA, MD006 for MI.
        try {
            counters::setTextQuery(
                qryOther, { u" SELECT *  "_s, u" FROM $$QMSMD QMSMD"_s, u" WHERE MD001=:MD001 "_s });
            qryOther.paramByName(u"MD001"_s).setAsString(counters::fieldText(qryCounter, u"MG001"_s));
            qryOther.open();
            qryOther.first();
            if (!qryOther.isEmpty()) {
                if (defect == u"CR"_s)
                    column = counters::fieldText(qryOther, u"MD004"_s);
                else if (defect == u"MA"_s)
                    column = counters::fieldText(qryOther, u"MD005"_s);
                else if (defect == u"MI"_s)
                    column = counters::fieldText(qryOther, u"MD006"_s);
            }
            // qryOther must be free again here, because the sampling lookup below reuses it.
            qryOther.close();
        } catch (const std::exception &e) {
            // A failure at this point gives up the whole call, including records already gathered
            // from earlier rows. A failure in the sampling lookup further down only affects the
            // current row.
            counters::closeQuietly(qryOther);
            counters::closeQuietly(qryCounter);
            WriteToAlertFile(u"CounterS"_s, u"LINE[12293] "_s + plat::errorText(e));
            return QVariant();
        }
        if (column.isEmpty())
            continue;

        try {
            // WHERE 1=0 returns no rows but still describes the columns. The list is kept for the
            // remaining rows of this call; if reading it fails, it stays unset and the next row
            // tries again.
            if (!samplingColumns) {
                counters::setTextQuery(qryOther, { u" SELECT * FROM $$QMSMC QMSMC WHERE 1=0 "_s });
                qryOther.open();
                QStringList names;
                for (const TField *field : qryOther.fields())
                    names.append(field->fieldName());
                qryOther.close();
                samplingColumns = names;
            }
            // The name read from QMSMD is taken only as one of the sampling table's own columns.
            const QString wanted = plat::trim(column);
            // A column name cannot be bound as a parameter, so it has to be joined into the SQL
            // text. The spelling used is the table's own, found without regard to case, and a name
            // that matches no column skips the row.
            QString own;
            for (const QString &name : *samplingColumns)
                if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                    own = name;
            if (own.isEmpty())
                continue;
            // MC003 and MC004 are the inclusive bounds of the quantity range: a row with 91 and
            // 150 matches a quantity of 100. MC002 is compared with xCheck, so each check level
            // has its own ranges.
            counters::setTextQuery(qryOther,
                { u" SELECT "_s + own + u" AS AQLFIELD,MC005 "_s, u" FROM $$QMSMC QMSMC"_s,
                    u" WHERE MC001=:MC001 AND MC002=:MC002 AND MC003<=:MC003 AND MC004>=:MC004"_s });
            qryOther.paramByName(u"MC001"_s).setAsString(counters::fieldText(qryCounter, u"MG004"_s));
            qryOther.paramByName(u"MC002"_s).setAsString(xCheck);
            qryOther.paramByName(u"MC003"_s).setAsFloat(qty);
            qryOther.paramByName(u"MC004"_s).setAsFloat(qty);
            qryOther.open();
            for (qryOther.first(); !qryOther.eof(); qryOther.next()) {
                // The column packs two numbers into one text: characters one and two are the
                // accept number, three and four the reject number. "0102" gives 1 and 2. A part
                // that does not parse counts as 0. The sample size comes from MC005.
                const QString aql = counters::fieldText(qryOther, u"AQLFIELD"_s);
                records.append(QVariant(QVariantList { item,
                    plat::floatToStr(counters::fieldNumber(qryOther, u"MC005"_s)), defect,
                    plat::floatToStr(numberOf(aql.mid(0, 2))), plat::floatToStr(numberOf(aql.mid(2, 2))) }));
            }
            qryOther.close();
        } catch (const std::exception &e) {
            // Records added before the failure are kept, and the loop goes on with the next
            // inspection row.
            counters::closeQuietly(qryOther);
            WriteToAlertFile(u"CounterS"_s, u"LINE[12351] "_s + plat::errorText(e));
        }
    }
    qryCounter.close();
    // Without records the result stays an invalid QVariant rather than an empty list, so callers
    // have to test for an array first, as QMSR11 does.
    if (!records.isEmpty())
        result = records;
    return result;
}

// Selects the receipt lines through qryPublic, then handles them one at a time: find the check
// level, let InspectItem work out the records, and write these to QMSTB with one QMSTA row above
// them. It returns "N" when xValue1 is empty, the selection fails or no line matches. "Y" means
// that candidate lines were found, even if some of them were skipped or rolled back.
QVariant TdmCounter::QMSR11(const QString &xValue1, const QVariant &xValue2, const QVariant &xValue3,
    const QVariant &xValue4, const QString &xValue5, const QString &xUSERGROUP, const QString &xUSERID)
{
    QVariant result = u"N"_s;
    if (xValue1.isEmpty())
        return result;

    // TA001 comes from the left join on QMSTA, so IS NULL keeps just the lines that have no
    // inspection document. A line written by one run therefore drops out of the next.
    QString where = u" WHERE TA001 IS NULL AND TH001=:TH001 "_s + u" and TH030='N' "_s;
    QString clause;
    AddWhereCondition(where, u"TH002"_s, xValue2, 1, clause);
    AddWhereCondition(where, u"TH004"_s, xValue3, 1, clause);
    AddWhereCondition(where, u"TG003"_s, xValue4, 1, clause);
    // The value is joined into the text as a literal, so only the four listed digits are let
    // through. "9" stands for every TH028 other than '0', and any other value adds no condition.
    if (xValue5 == u"1"_s || xValue5 == u"2"_s || xValue5 == u"3"_s || xValue5 == u"4"_s)
        where += u" AND TH028="_s + u"'"_s + xValue5 + u"'"_s;
    else if (xValue5 == u"9"_s)
        where += u" AND TH028<>'0' "_s;
    try {
        counters::setTextQuery(qryPublic,
            { u" SELECT * "_s,
                u" FROM $$PURTG AS PURTG  INNER JOIN $$PURTH AS PURTH ON TG001=TH001 AND TG002=TH002  LEFT JOIN $$QMSTA AS QMSTA ON TH001=TA001 AND TH002=TA002 AND TH003=TA003  LEFT JOIN $$INVMB AS INVMB ON MB001=TH004 "_s,
                where, u" ORDER BY TH001,TH002,TH003 "_s });
        qryPublic.paramByName(u"TH001"_s).setAsString(xValue1);
        qryPublic.open();
        qryPublic.first();
    } catch (const std::exception &) {
        counters::closeQuietly(qryPublic); // no candidates: nothing to do
        return result;
    }
    if (qryPublic.isEmpty()) {
        qryPublic.close();
        return result;
    }

    // Read once, so all documents of a run carry the same date even if it passes midnight.
    const QString today = plat::today().toString(u"yyyyMMdd"_s);
    // Fills the five leading columns that both inserts share. It must run after the statement text
    // is set, since the parameters belong to that text.
    const auto audit = [&](TADOQuery &query) {
        query.paramByName(u"COMPANY"_s).setAsString(FNowCompanyID);
        query.paramByName(u"CREATOR"_s).setAsString(xUSERID);
        query.paramByName(u"USR_GROUP"_s).setAsString(xUSERGROUP);
        query.paramByName(u"CREATE_DATE"_s).setAsString(today);
        query.paramByName(u"FLAG"_s).setAsFloat(1);
    };
    for (; !qryPublic.eof(); qryPublic.next()) {
        const QString th001 = counters::fieldText(qryPublic, u"TH001"_s),
                      th002 = counters::fieldText(qryPublic, u"TH002"_s),
                      th003 = counters::fieldText(qryPublic, u"TH003"_s),
                      th004 = counters::fieldText(qryPublic, u"TH004"_s);
        const double received = counters::fieldNumber(qryPublic, u"TH007"_s);
        const QString receiptDate = counters::fieldText(qryPublic, u"TG003"_s);
        // The date stored in TA005 is worked out by Calendar from the receipt date and the item's
        // MB076.
        const QString due = counters::variantText(Calendar(
            u"1"_s, receiptDate, counters::fieldNumber(qryPublic, u"MB076"_s), QString(), QString()));

        // The level comes from the PURMD row for this TG005 and item if there is one, otherwise
        // from the item's own MB043. It is passed to InspectItem as xCheck and also stored in
        // TA012.
        QString level;
        try {
            counters::setTextQuery(qryOther,
                { u"SELECT MD003 "_s, u" FROM $$PURMD PURMD "_s,
                    u" WHERE MD001=:MD001 AND MD002=:MD002 AND MD006='****' "_s });
            qryOther.paramByName(u"MD001"_s).setAsString(counters::fieldText(qryPublic, u"TG005"_s));
            qryOther.paramByName(u"MD002"_s).setAsString(th004);
            qryOther.open();
            qryOther.first();
            level = qryOther.isEmpty() ? counters::fieldText(qryPublic, u"MB043"_s)
                                       : counters::fieldText(qryOther, u"MD003"_s);
            qryOther.close();
        } catch (const std::exception &) {
            counters::closeQuietly(qryOther); // the line goes on without a level
            // A cleared level matches none of the checks InspectItem knows, so it yields no
            // records and the line is passed over below without a document.
            level.clear();
        }

        // qryOther is closed by now, as InspectItem needs it, while qryPublic stays open on the
        // current line because InspectItem does not touch it.
        const QVariant items = InspectItem(th004, received, level, u"****"_s);
        const QVariantList records = counters::isArray(items) ? items.toList() : QVariantList();
        // No records means no document: level "0" ends here too, and the line stays a candidate
        // for a later run.
        if (records.isEmpty())
            continue;

        // Each line has its own transaction, so its QMSTB and QMSTA rows appear together or not at
        // all, and a failure leaves lines already committed in place. It is started inside the try
        // so that a failed start is logged as well.
        std::optional<plat::db::Transaction> transaction;
        try {
            transaction.emplace(dbCounter);
            double sampled = 0;
            for (const QVariant &record : records) {
                const QVariantList fields = counters::arrayOf(record);
                counters::setTextQuery(qryOther,
                    { u"INSERT INTO $$QMSTB "_s,
                        u" (COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG,TB001,TB002,TB003,TB004,TB005,TB006,TB007,TB008,TB009,TB010,TB011,TB012 )"_s,
                        u" VALUES(:COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,:FLAG,:TB001,:TB002,:TB003,:TB004,:TB005,:TB006,:TB007,:TB008,:TB009,:TB010,:TB011,:TB012 ) "_s });
                TransSqlCommand(u"qryOther"_s);
                audit(qryOther);
                const double sample = numberOf(counters::variantText(fields.value(1)));
                // No more can be sampled than was received: a plan of 50 on a receipt of 30 is
                // written as 30.
                const double written = sample > received ? received : sample;
                qryOther.paramByName(u"TB001"_s).setAsString(th001);
                qryOther.paramByName(u"TB002"_s).setAsString(th002);
                qryOther.paramByName(u"TB003"_s).setAsString(th003);
                qryOther.paramByName(u"TB004"_s).setAsString(counters::variantText(fields.value(0)));
                qryOther.paramByName(u"TB005"_s).setAsFloat(written);
                qryOther.paramByName(u"TB006"_s).setAsString(counters::variantText(fields.value(2)));
                qryOther.paramByName(u"TB007"_s).setAsString(counters::variantText(fields.value(3)));
                qryOther.paramByName(u"TB008"_s).setAsString(counters::variantText(fields.value(4)));
                qryOther.paramByName(u"TB009"_s).setAsFloat(0);
                qryOther.paramByName(u"TB010"_s).setAsString(u"Y"_s);
                qryOther.paramByName(u"TB011"_s).setAsString(u"N"_s);
                qryOther.paramByName(u"TB012"_s).setAsString(QString());
                qryOther.execSQL();
                // Adds up the capped sizes, not the planned ones, for TA022. Two items written
                // with 30 and 20 give 50.
                sampled += written;
            }

            counters::setTextQuery(
                qryOther, { u" SELECT * FROM $$ADMMQ  "_s, u" WHERE MQ001=:MQ001 AND MQ002=:MQ002 "_s });
            qryOther.paramByName(u"MQ001"_s).setAsString(u"QMSI07"_s);
            qryOther.paramByName(u"MQ002"_s).setAsString(th001);
            qryOther.open();
            qryOther.first();
            // Only the existence of an ADMMQ row for QMSI07 and this TH001 counts: TA021 becomes
            // "0" if there is one and "N" if not.
            const QString approval = qryOther.isEmpty() ? u"N"_s : u"0"_s;
            qryOther.close();

            // The QMSTA row goes in last because it carries the total from the loop above. It is
            // also the row the candidate selection looks for, so it must not be committed without
            // its QMSTB rows.
            counters::setTextQuery(qryOther,
                { u"INSERT INTO $$QMSTA "_s,
                    u" (COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG,TA001,TA002,TA003,TA004,TA005,TA006,TA007,TA008,TA009,TA010,TA011,TA012,TA013,TA014,TA015,TA016,TA017,TA018,TA019,TA020,TA021,TA022 )"_s,
                    u" VALUES(:COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,:FLAG,:TA001,:TA002,:TA003,:TA004,:TA005,:TA006,:TA007,:TA008,:TA009,:TA010,:TA011,:TA012,:TA013,:TA014,:TA015,:TA016,:TA017,:TA018,:TA019,:TA020,:TA021,:TA022 ) "_s });
            TransSqlCommand(u"qryOther"_s);
            audit(qryOther);
            qryOther.paramByName(u"TA001"_s).setAsString(th001);
            qryOther.paramByName(u"TA002"_s).setAsString(th002);
            qryOther.paramByName(u"TA003"_s).setAsString(th003);
            qryOther.paramByName(u"TA004"_s).setAsString(receiptDate);
            qryOther.paramByName(u"TA005"_s).setAsString(due);
            qryOther.paramByName(u"TA006"_s).setAsString(QString());
            qryOther.paramByName(u"TA007"_s).setAsFloat(0);
            qryOther.paramByName(u"TA008"_s).setAsFloat(0);
            qryOther.paramByName(u"TA009"_s).setAsFloat(counters::fieldNumber(qryPublic, u"TH020"_s));
            qryOther.paramByName(u"TA010"_s).setAsString(counters::fieldText(qryPublic, u"TH025"_s));
            qryOther.paramByName(u"TA011"_s).setAsString(u"2"_s);
            qryOther.paramByName(u"TA012"_s).setAsString(level);
            qryOther.paramByName(u"TA013"_s).setAsFloat(0);
            qryOther.paramByName(u"TA014"_s).setAsString(u"N"_s);
            for (const QString &empty : { u"TA015"_s, u"TA016"_s, u"TA017"_s, u"TA018"_s, u"TA020"_s })
                qryOther.paramByName(empty).setAsString(QString());
            qryOther.paramByName(u"TA019"_s).setAsString(today);
            qryOther.paramByName(u"TA021"_s).setAsString(approval);
            qryOther.paramByName(u"TA022"_s).setAsFloat(sampled);
            qryOther.execSQL();
            transaction->commit();
        } catch (const std::exception &e) {
            // The error is logged and the loop moves on to the next receipt line. The failed line
            // has no QMSTA row, so a later run can pick it up again.
            counters::closeQuietly(qryOther);
            WriteToAlertFile(u"CounterS"_s, u"LINE[12580] "_s + plat::errorText(e));
            transaction.reset(); // rolls the line back
        }
    }
    qryPublic.close();
    return u"Y"_s;
}
