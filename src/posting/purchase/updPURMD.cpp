/*
 * Keeps a running inspection record in PURMD for each supplier and item, or supplier, item and
 * operation: a string of result codes in MD004 and the inspection level in MD003. update chooses
 * one of three methods by transaction, and each only fills an Inspection that tells updateLevel
 * where to read. updateLevel then adds or takes back one code and moves the level between "1", "2"
 * and "3" by counting bad results against limits from QMSMA. Query1 does the reading and Query2
 * the writing.
 */
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/purchase/PurchaseUpdaters.h"

using namespace Qt::StringLiterals;

// The source columns of one inspection code and the statement that finds its
// supplier and item (and operation).
struct TUpdatePURMD::Inspection {
    QStringList keys; // the inspected line
    // result names the column with the code that joins the history; level names the one with the
    // starting level, read only when a new PURMD row is inserted.
    QString result, level;
    QStringList select;
    QStringList params; // the select's parameters for the three keys
    QString supplier, item, operation; // operation empty: MD006 is "****"
    int line;
};

bool TUpdatePURMD::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNQMSI07"_s))
        result = UpdateForQMSI07(xQrySource);
    else if (IsTxn(u"TXNQMSI08"_s))
        result = UpdateForQMSI08(xQrySource);
    else if (IsTxn(u"TXNQMSI10"_s))
        result = UpdateForQMSI10(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Each single character is compared with the whole of xCh, so a longer xCh counts 0. "1341" with
// "3" gives 1.
int TUpdatePURMD::CountChar(const QString &xText, const QString &xCh)
{
    if (xText.isEmpty() || xCh.isEmpty())
        return 0;
    int count = 0;
    for (const QChar c : xText)
        if (QString(c) == xCh)
            ++count;
    return count;
}

// The values are matched to the fields of Inspection by position, so their order must follow the
// struct. The empty operation makes updateLevel use the row whose MD006 is "****".
bool TUpdatePURMD::UpdateForQMSI07(plat::db::Query &xQrySource)
{
    return updateLevel(xQrySource,
        { { u"TA001"_s, u"TA002"_s, u"TA003"_s }, u"TA011"_s, u"TA012"_s,
            { u"select TG005,TH004 from $$PURTG,$$PURTH  "_s,
                u" where TH001=TG001 AND TH002=TG002 AND TH001=:TH001 AND TH002=:TH002 AND TH003=:TH003"_s },
            { u"TH001"_s, u"TH002"_s, u"TH003"_s }, u"TG005"_s, u"TH004"_s, QString(), 230 });
}

bool TUpdatePURMD::UpdateForQMSI08(plat::db::Query &xQrySource)
{
    return updateLevel(xQrySource,
        { { u"TD001"_s, u"TD002"_s, u"TD003"_s }, u"TD011"_s, u"TD012"_s,
            { u"select TH005,TI004 from $$MOCTH,$$MOCTI  "_s,
                u" where TI001=TH001 AND TI002=TH002 AND TI001=:TI001 AND TI002=:TI002 AND TI003=:TI003"_s },
            { u"TI001"_s, u"TI002"_s, u"TI003"_s }, u"TH005"_s, u"TI004"_s, QString(), 418 });
}

// Unlike the other two, this one names an operation column, so each TC007 has its own PURMD row. A
// line whose SFCTB row has a TB004 other than '2' is not found, and updateLevel then returns true
// without writing.
bool TUpdatePURMD::UpdateForQMSI10(plat::db::Query &xQrySource)
{
    return updateLevel(xQrySource,
        { { u"TJ001"_s, u"TJ002"_s, u"TJ003"_s }, u"TJ011"_s, u"TJ012"_s,
            { u"select TB005,TC047,TC007 from $$SFCTC SFCTC,$$SFCTB SFCTB"_s,
                u" WHERE   TB001=TC001 AND TB002=TC002 AND TC001=:TC001 AND TC002=:TC002 AND TC003=:TC003 "_s,
                u" AND TB004='2' "_s },
            { u"TC001"_s, u"TC002"_s, u"TC003"_s }, u"TB005"_s, u"TC047"_s, u"TC007"_s, 619 });
}

// Query1 is opened again for the settings, the inspected line and the PURMD row in turn, so what
// each read yields is copied into locals before the next one.
bool TUpdatePURMD::updateLevel(plat::db::Query &xQrySource, const Inspection &xInspection)
{
    try {
        QStringList keys;
        lineUpdaters::Values bound;
        for (int i = 0; i < 3; ++i) {
            keys << lineUpdaters::text(xQrySource, xInspection.keys.at(i));
            bound.append({ xInspection.params.at(i), keys.last() });
        }
        StartMsg(u"PURMD"_s, keys.join(u' '));
        // Without a QMSMA row, or with MA011 other than "Y", levels are not kept and the posting
        // counts as done.
        if (!lineUpdaters::open(*this, Query1, { u"select * from $$QMSMA "_s }, {})
            || lineUpdaters::text(Query1, u"MA011"_s) != u"Y"_s) {
            Msg[0].clear();
            return true;
        }
        // Slot 0 stays unused so that the index matches the column: 7 reads MA007 and 10 reads
        // MA010. Below, an odd slot is the number of latest results to look at and the even slot
        // after it the limit of bad ones.
        int window[11] = {};
        for (int i = 1; i <= 10; ++i)
            window[i] = Query1.fieldByName(u"MA%1"_s.arg(i, 3, 10, QLatin1Char('0'))).asInteger();
        Query1.close();

        // No inspected line (or operation) found: nothing to keep.
        if (!lineUpdaters::open(*this, Query1, xInspection.select, bound))
            return true;
        const QString supplier = lineUpdaters::text(Query1, xInspection.supplier);
        const QString item = lineUpdaters::text(Query1, xInspection.item);
        const bool byOperation = !xInspection.operation.isEmpty();
        const QString operation = byOperation ? lineUpdaters::text(Query1, xInspection.operation) : u"****"_s;
        Query1.close();

        const QString code = lineUpdaters::text(xQrySource, xInspection.result);
        lineUpdaters::Values rowKey { { u"MD001"_s, supplier }, { u"MD002"_s, item } };
        // The parameter is called MD003 but is compared with column MD006; column MD003 holds the
        // level.
        if (byOperation)
            rowKey.append({ u"MD003"_s, operation });
        // A new row starts with this one code as its history and "1" in MD007. The return skips
        // the level rules, which first apply at the next inspection.
        if (!lineUpdaters::open(*this, Query1,
                { u"select PURMD.* from $$PURMD PURMD "_s,
                    byOperation ? u" where MD001=:MD001 AND MD002=:MD002 AND MD006=:MD003 "_s
                                : u" where MD001=:MD001 AND MD002=:MD002 AND MD006='****' "_s },
                rowKey)) {
            // The first inspection of the supplier and item, whatever the action.
            lineUpdaters::exec(*this, Query2,
                { u"INSERT INTO $$PURMD (MD001 ,MD002 ,MD003 ,MD004 ,MD005,MD006,MD007, "_s,
                    u"  COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                    u"VALUES (:MD001 ,:MD002 ,:MD003 ,:MD004 ,:MD005 ,:MD006,'1', "_s,
                    u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
                { { u"MD001"_s, supplier }, { u"MD002"_s, item },
                    { u"MD003"_s, lineUpdaters::text(xQrySource, xInspection.level) }, { u"MD004"_s, code },
                    { u"MD005"_s, QString() }, { u"MD006"_s, operation }, { u"COMPANY"_s, FCOMPANY },
                    { u"CREATOR"_s, FCREATOR }, { u"USR_GROUP"_s, FUSR_GROUP },
                    { u"CREATE_DATE"_s, FCREATE_DATE } });
            Msg[0].clear();
            return true;
        }
        OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
        NewFlag = nextFlag(OldFlag);
        QString level = lineUpdaters::text(Query1, u"MD003"_s);
        QString md007 = lineUpdaters::text(Query1, u"MD007"_s);
        QString history = lineUpdaters::text(Query1, u"MD004"_s);
        Query1.close();
        // The newest code stands at the right, so trimming drops the oldest: 30 codes plus one
        // make 31, and the leftmost goes. A window above 30 can therefore never fill after a
        // posting.
        if (Action == u"A"_s) {
            history += code;
            if (history.size() > 30)
                history = history.right(30);
        } else if (!code.isEmpty()) {
            // The last occurrence is removed, as the history does not tell which inspection a code
            // came from: "1131" without "3" becomes "111". A code already trimmed or cleared away
            // is not found, and the history stays as it is.
            const qsizetype at = history.lastIndexOf(code);
            if (at >= 0)
                history.remove(at, code.size());
        }

        // The last n results, and the bad ones ("3" or "4") among them.
        auto last = [&](int n) { return n <= 0 ? QString() : history.right(n); };
        // For n of 0 or less last gives an empty text, because right() would return the whole text
        // for a negative n; bad then counts 0.
        auto bad = [&](int n) { return CountChar(last(n), u"3"_s) + CountChar(last(n), u"4"_s); };
        if (level == u"1"_s) {
            // With window[5] at 5 and window[6] at 2, "11314" has two bad results and moves to
            // level "2". The history is cleared on each change of level, so old results do not
            // count again under the new one.
            if (bad(window[5]) >= window[6]) {
                level = u"2"_s;
                history.clear();
            }
        } else if (level == u"2"_s) {
            // Too many bad results rule out a return to level "1", but level "3" also needs the
            // second window to reach its limit. Otherwise the first window must be full: with
            // window[1] at 5 and window[2] at 0, "11111" returns to "1", while "1111" is too short
            // and stays.
            if (bad(window[1]) > window[2]) {
                if (bad(window[3]) >= window[4]) {
                    level = u"3"_s;
                    history.clear();
                }
            } else if (last(window[1]).size() >= window[1]) {
                level = u"1"_s;
                history.clear();
            }
        } else if (level == u"3"_s) {
            // There is no level above "3", so a further run of bad results sets MD007 to "3" and
            // keeps the history. None of these branches sets MD007 back, not even the return to
            // level "2".
            if (bad(window[7]) > window[8]) {
                if (bad(window[9]) >= window[10])
                    md007 = u"3"_s;
            } else if (last(window[7]).size() >= window[7]) {
                level = u"2"_s;
                history.clear();
            }
        }
        lineUpdaters::Values values { { u"MD003"_s, level }, { u"MD004"_s, history },
            { u"NEWFLAG"_s, NewFlag }, { u"MD007"_s, md007 }, { u"MD001"_s, supplier },
            { u"MD002"_s, item } };
        // MD006 is bound only when the statement has that parameter; the other WHERE has '****'
        // written into it.
        if (byOperation)
            values.append({ u"MD006"_s, operation });
        lineUpdaters::exec(*this, Query2,
            { u"update $$PURMD set MD003=:MD003,MD004=:MD004, FLAG=:NEWFLAG "_s, u" ,MD007=:MD007 "_s,
                byOperation ? u" where MD001=:MD001 and MD002=:MD002 AND MD006=:MD006 "_s
                            : u" where MD001=:MD001 and MD002=:MD002 AND MD006='****' "_s },
            values);
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"PURMD"_s, xInspection.line, e);
    }
}
