/*
 * Settles an INVTG row when a line that refers to it is confirmed or un-confirmed. update picks
 * the source by transaction code, each source describes its columns in a Source, and settle does
 * the work for all of them: it reads the row, takes the new total from the engine, works out the
 * package figure, sets TG024 and writes under the FLAG it read. A FLAG that moved in between stops
 * the line, so another change is not overwritten.
 */
#include "core/NumberUtils.h"
#include "platform/TrimText.h"
#include "posting/inventory/LendingUpdater.h"
#include "posting/inventory/UpdaterSupport.h"

using namespace Qt::StringLiterals;

// The columns of one kind of settling line and what it writes.
struct TUpdateINVTG::Source {
    // Filled by position. The statement must name the same columns as total and package, because
    // settle binds the new values under those two names.
    QString item, type, code, line; // the line's item and its lending key
    bool needsKey; // a line without a lending key is skipped
    QString total, package; // the columns written
    QString linePackage; // the line's package quantity; empty: the engine's value [3]
    bool testedWithReturned; // TG030 joins the package value tested against TG028
    QString statement;
    int alertLine;
};

bool TUpdateINVTG::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    // Other transaction codes write nothing and return true.
    if (IsTxn(u"TXNINVI12"_s))
        result = updateFromReturn(xQrySource);
    else if (IsTxn(u"TXNCOPI08"_s))
        result = updateFromSalesSlip(xQrySource);
    else if (IsTxn(u"TXNPURI09"_s) || IsTxn(u"TXNPURI13"_s))
        result = updateFromReceipt(xQrySource);
    return EndUpdate(result, xMsg);
}

bool TUpdateINVTG::updateFromReturn(plat::db::Query &xQrySource)
{
    return settle(xQrySource,
        { u"TI004"_s, u"TI014"_s, u"TI015"_s, u"TI016"_s, false, u"TG021"_s, u"TG030"_s, u"TI023"_s, false,
            u"UPDATE $$INVTG SET TG021=:TG021,TG024=:TG024,FLAG=:FLAG,TG030=:TG030 "_s, 124 });
}

bool TUpdateINVTG::updateFromSalesSlip(plat::db::Query &xQrySource)
{
    return settle(xQrySource,
        { u"TH004"_s, u"TH032"_s, u"TH033"_s, u"TH034"_s, true, u"TG020"_s, u"TG029"_s, u"TH039"_s, true,
            u"UPDATE $$INVTG SET TG020=:TG020,TG024=:TG024,FLAG=:FLAG,TG029=:TG029 "_s, 210 });
}

bool TUpdateINVTG::updateFromReceipt(plat::db::Query &xQrySource)
{
    return settle(xQrySource,
        { u"TH004"_s, u"TH021"_s, u"TH022"_s, u"TH023"_s, true, u"TG020"_s, u"TG029"_s, QString(), true,
            u"UPDATE $$INVTG SET TG020=:TG020,TG024=:TG024,TG029=:TG029,FLAG=:FLAG "_s, 296 });
}

bool TUpdateINVTG::settle(plat::db::Query &xQrySource, const Source &xSource)
{
    using updaters::sourceText;
    const QString type = sourceText(xQrySource, xSource.type);
    const QString code = sourceText(xQrySource, xSource.code);
    const QString line = sourceText(xQrySource, xSource.line);
    StartMsg(u"INVTG"_s,
        u"%1 %2 %3 %4 %5"_s.arg(sourceText(xQrySource, xSource.item), FConfirmDate, type, code, line));
    const QVariantList other = FOtherVar.toList();
    const double settled = other.value(1).toDouble();
    const double total = other.value(2).toDouble();
    // One blank part of the three is enough to skip the line. Return lines set needsKey to false
    // and go on to the lookup.
    if (xSource.needsKey
        && (plat::trim(type).isEmpty() || plat::trim(code).isEmpty() || plat::trim(line).isEmpty()))
        return true;
    Sign = Action == u"A"_s ? 1 : -1;
    try {
        const QStringList where { u"where TG001=:TG001 and TG002=:TG002"_s, u"      and TG003=:TG003 "_s };
        const QVariantMap key { { u"TG001"_s, type }, { u"TG002"_s, code }, { u"TG003"_s, line } };
        updaters::prepare(*this, QStringList { u"select * from $$INVTG "_s } + where, key);
        Query1.open();
        Query1.first();
        // The engine worked the totals out from the line with the FLAG it read.
        const QVariant readFlag = other.value(xSource.linePackage.isEmpty() ? 4 : 3);
        // Without a FLAG from the engine this early check is dropped, but the UPDATE still tests
        // the one just read.
        const bool guarded = readFlag.isValid() && !readFlag.isNull();
        // A missing row is no error: nothing is written and the line succeeds.
        if (!Query1.isEmpty()) {
            OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
            if (guarded && OldFlag != readFlag.toInt())
                return StaleRow(u"INVTG"_s, xSource.alertLine);
            NewFlag = nextFlag(OldFlag);
            // The total replaces its column as given, while a line's package quantity steps the
            // stored value: 4 stored and 1.5 on the line give 5.5 on confirm, 2.5 otherwise.
            // Stored columns must be read before prepare below reuses Query1.
            const double package = xSource.linePackage.isEmpty()
                ? other.value(3).toDouble()
                : updaters::sourceNumber(Query1, xSource.package)
                    + Sign * updaters::sourceNumber(xQrySource, xSource.linePackage);
            const double tested
                = package + (xSource.testedWithReturned ? updaters::sourceNumber(Query1, u"TG030"_s) : 0.0);
            // "N" while either figure is short. With TG009 10 and settled 10, but TG028 5 against
            // package 3 plus TG030 1, 5 > 4 gives "N"; a package of 4 gives "Y". Un-confirming
            // runs the same test and can return the row to "N".
            const bool open = CompareFloat(updaters::sourceNumber(Query1, u"TG009"_s), settled) == 1
                || CompareFloat(updaters::sourceNumber(Query1, u"TG028"_s), tested) == 1;
            QVariantMap values = key;
            values.insert(xSource.total, total);
            values.insert(xSource.package, package);
            values.insert(u"TG024"_s, open ? u"N"_s : u"Y"_s);
            // By the key and the FLAG read: the engine computed the totals before the line's transaction.
            values.insert(u"OLDFLAG"_s, OldFlag);
            updaters::prepare(*this,
                QStringList { xSource.statement } + where + QStringList { u" and FLAG=:OLDFLAG"_s }, values);
            // No row hit means the FLAG changed or the row went after the select; throwing keeps
            // the line from ending as posted with nothing written.
            if (Query1.execSQL() < 1)
                throw StaleRowError(StaleRowText());
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"INVTG"_s, xSource.alertLine, e);
    }
}
