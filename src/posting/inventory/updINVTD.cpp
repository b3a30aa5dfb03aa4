/*
 * Writes or removes one INVTD row from a list of values: element 0 names the database, elements 1
 * to 15 go to TD001 to TD015. Action "A" looks the row up by TD001, TD003, TD004 and TD005, then
 * inserts it or updates it with a stepped FLAG; any other action deletes. The lambdas share
 * Query1, so running one discards what the one before had open. Success and a caught error both
 * leave through EndUpdate.
 */
#include "platform/Errors.h"
#include "platform/db/Types.h"
#include "posting/inventory/Confirm_UPDATE.h"
#include "posting/inventory/UpdaterSupport.h"

using namespace Qt::StringLiterals;

bool TUpdateINVTD::update(const QVariant &xSource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    saveVar(xAction, xOtherVar, xUserData);
    const QVariantList source = xSource.toList();
    setDBname(source.value(0).toString());
    auto element = [&source](int index) { return source.value(index); };
    // The four-argument arg fills all places in one pass, so a value that itself contains "%1" is
    // not expanded again.
    StartMsg(u"INVTD"_s,
        u"%1 %2 %3 %4"_s.arg(
            element(1).toString(), element(3).toString(), element(4).toString(), element(5).toString()));
    // Padded to three digits: n = 3 gives TD003. TD002 is left out because it is data here, not
    // key, and an update may change it.
    auto bindKeys = [&] {
        for (const int n : { 1, 3, 4, 5 })
            Query1.paramByName(u"TD%1"_s.arg(n, 3, 10, QChar(u'0'))).setValue(element(n));
    };
    // secondLine: the update's second line (the fallback after a failed insert has its own).
    auto runUpdate = [&](const QString &secondLine) {
        // NewFlag must be set before the call. All 15 values are bound because the text uses each
        // one: TD002 and TD006 to TD010 in the first line, TD011 to TD015 in secondLine, the four
        // keys in WHERE. A new secondLine has to keep its five and FLAG.
        Query1.close();
        Query1.setSQL(
            u"UPDATE $$INVTD SET TD002=:TD002 ,TD006=:TD006,TD007=:TD007,TD008=:TD008 ,TD009=:TD009,TD010=:TD010, \r\n"_s
            + secondLine + u"\r\n WHERE TD001=:TD001 AND TD003=:TD003 AND TD004=:TD004 AND TD005=:TD005 "_s);
        TransSqlCommand(Query1);
        for (int n = 1; n <= 15; ++n)
            Query1.paramByName(u"TD%1"_s.arg(n, 3, 10, QChar(u'0'))).setValue(element(n));
        Query1.paramByName(u"FLAG"_s).setAsInteger(NewFlag);
        Query1.execSQL();
    };
    auto openRow = [&] {
        Query1.close();
        Query1.setSQL(u"select * from $$INVTD\r\n where TD001=:TD001 and TD003=:TD003 and TD004=:TD004 and "
                      "TD005=:TD005"_s);
        TransSqlCommand(Query1);
        bindKeys();
        Query1.open();
        Query1.first();
    };
    bool result = true;
    try {
        Query1.close();
        if (Action != u"A"_s) {
            // Un-confirm: the row of this line's group goes (the rows of groups
            // still confirmed stay when a run stops on a later line).
            Query1.setSQL(
                u"DELETE $$INVTD\r\n WHERE TD001=:TD001 AND TD003=:TD003 AND TD004=:TD004 AND TD005=:TD005 "_s);
            TransSqlCommand(Query1);
            bindKeys();
            // The insert below stores an empty TD004 as 20 asterisks on these databases, so the
            // delete has to look for the same filler. It must follow bindKeys, which would
            // otherwise put the empty value back.
            if (SQLType != dtMSSQL && element(4).toString().isEmpty())
                Query1.paramByName(u"TD004"_s).setAsString(QString(20, u'*'));
            Query1.execSQL();
        } else {
            openRow();
            if (Query1.isEmpty()) {
                Query1.close();
                Query1.setSQL(
                    u"INSERT INTO $$INVTD (TD001 ,TD002 ,TD003 ,TD004 ,TD005 ,TD006,TD007,TD008 ,TD009 "
                    u",TD010 , \r\n"
                    " TD011 ,TD012 ,TD013,TD014,TD015,COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) \r\n"
                    "VALUES (:TD001 ,:TD002 ,:TD003 ,:TD004 ,:TD005 ,:TD006,:TD007,:TD008 ,:TD009 ,:TD010 , "
                    "\r\n"
                    " :TD011 ,:TD012 ,:TD013,:TD014,:TD015,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s);
                TransSqlCommand(Query1);
                for (int n = 1; n <= 15; ++n)
                    Query1.paramByName(u"TD%1"_s.arg(n, 3, 10, QChar(u'0'))).setValue(element(n));
                if (SQLType != dtMSSQL && element(4).toString().isEmpty())
                    Query1.paramByName(u"TD004"_s).setAsString(QString(20, u'*'));
                // These four are set on insert only; runUpdate leaves them as they were.
                Query1.paramByName(u"COMPANY"_s).setAsString(FCOMPANY);
                Query1.paramByName(u"CREATOR"_s).setAsString(FCREATOR);
                Query1.paramByName(u"USR_GROUP"_s).setAsString(FUSR_GROUP);
                Query1.paramByName(u"CREATE_DATE"_s).setAsString(FCREATE_DATE);
                try {
                    Query1.execSQL();
                } catch (const plat::db::DbError &) {
                    // Another writer created the row meanwhile; when no row is there to update,
                    // the insert failed for another reason and the count result would be lost.
                    openRow();
                    // The bare throw passes on the insert's own error, which the outer handler
                    // then reports.
                    if (Query1.isEmpty())
                        throw;
                    NewFlag = nextFlag(Query1.fieldByName(u"FLAG"_s).asInteger());
                    runUpdate(
                        u" TD011=:TD011,TD012=:TD012,TD013=:TD013,FLAG=:FLAG ,TD014=:TD014,TD015=:TD015 "_s);
                }
            } else {
                // Read while the row is still open, as runUpdate starts by closing Query1.
                OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
                NewFlag = nextFlag(OldFlag);
                runUpdate(
                    u" TD011=:TD011,TD012=:TD012,TD013=:TD013,FLAG=:FLAG,TD014=:TD014,TD015=:TD015  "_s);
            }
        }
        Msg[0].clear();
    } catch (const std::exception &e) {
        result = FailLine(u"INVTD"_s, 213, e);
    }
    return EndUpdate(result, xMsg);
}
