/*
 * Keeps table $$INVME, keyed by ME001 and ME002, in step with a posted line: it registers a
 * missing row and, for some transaction codes, moves date ME004 forward on an existing one. update
 * saves the call's values, picks a path by code and looks the row up through openRow. Query1 stays
 * on that row, so FLAG and ME004 must be read before moveDate reuses the query. The message starts
 * as "skip" and loses that mark once the line has been handled.
 */
#include "platform/Errors.h"
#include "platform/db/Types.h"
#include "posting/inventory/Confirm_UPDATE.h"
#include "posting/inventory/UpdaterSupport.h"

using namespace Qt::StringLiterals;

namespace {

// The path decides three things: which columns the insert has, where ME009 and ME010 sit in the
// source list, and whether an existing row's date may move.
enum class Path { Default, Inventory, WorkOrder };

} // namespace

// Looks up the row by source elements 1 and 2 and returns whether it exists. The query is left
// open on it, so callers can read its fields until the next close.
bool TUpdateINVME::openRow(const QVariantList &xSource)
{
    Query1.close();
    Query1.requestLive = false;
    Query1.setSQL(u"Select * from $$INVME where ME001=:ME001 AND ME002=:ME002 "_s);
    TransSqlCommand(Query1);
    Query1.paramByName(u"ME001"_s).setValue(xSource.value(1));
    Query1.paramByName(u"ME002"_s).setValue(xSource.value(2));
    Query1.open();
    Query1.first();
    return !Query1.isEmpty();
}

// Stores source element 3 in ME004. NewFlag must be set beforehand, from the row's old FLAG,
// because closing Query1 here ends access to that row.
void TUpdateINVME::moveDate(const QVariantList &xSource)
{
    Query1.close();
    Query1.requestLive = false;
    Query1.setSQL(u"update $$INVME set ME004=:ME004,FLAG=:FLAG \r\n where ME001=:ME001 and ME002=:ME002 "_s);
    TransSqlCommand(Query1);
    Query1.paramByName(u"ME004"_s).setValue(xSource.value(3));
    Query1.paramByName(u"FLAG"_s).setAsInteger(NewFlag);
    Query1.paramByName(u"ME001"_s).setValue(xSource.value(1));
    Query1.paramByName(u"ME002"_s).setValue(xSource.value(2));
    Query1.execSQL();
}

bool TUpdateINVME::update(const QVariant &xSource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    saveVar(xAction, xOtherVar, xUserData);
    const QVariantList source = xSource.toList();
    setDBname(source.value(8).toString());
    Path path = Path::Default;
    if (IsTxn(u"TXNINVI05"_s) || IsTxn(u"TXNINVI07"_s))
        path = Path::Inventory;
    else if (IsTxn(u"TXNMOCI05"_s) || IsTxn(u"TXNMOCI06"_s) || IsTxn(u"TXNMOCI07"_s) || IsTxn(u"TXNMOCI11"_s))
        path = Path::WorkOrder;
    FCodeMatched = true; // every other code takes the default path: no call is left without one
    const int alertLine = path == Path::Default ? 112 : path == Path::Inventory ? 228 : 345;
    auto element = [&source](int index) { return source.value(index); };
    Msg = QStringList { u"skip"_s, u"INVME"_s, element(1).toString() + u' ' + element(2).toString() };
    bool result = true;
    try {
        // A line marked N, one without a batch number in element 2, and action B are passed over:
        // the result stays true and "skip" stays in the message.
        if (element(0).toString() != u"N"_s && !element(2).toString().isEmpty() && Action != u"B"_s) {
            if (!openRow(source)) {
                Query1.close();
                Query1.requestLive = false;
                if (path == Path::WorkOrder)
                    Query1.setSQL(
                        u"insert into $$INVME "
                        u"(ME001,ME002,ME003,ME004,ME005,ME006,ME007,ME008,ME009,ME010,FLAG,COMPANY,CREATOR,"
                        u"USR_GROUP,CREATE_DATE)\r\n"
                        " values (:ME001,:ME002,:ME003,:ME004,:ME005,:ME006,:ME007,:ME008,:ME009,:ME010,1,:COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE)"_s);
                else
                    Query1.setSQL(
                        u"insert into $$INVME "
                        u"(ME001,ME002,ME003,ME004,ME005,ME006,ME007,ME009,ME010,FLAG,COMPANY,CREATOR,USR_"
                        u"GROUP,CREATE_DATE)\r\n"
                        " values (:ME001,:ME002,:ME003,:ME004,:ME005,:ME006,:ME007,:ME009,:ME010,1,:COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE)"_s);
                TransSqlCommand(Query1);
                // The number is padded to three digits, so 1 to 7 bind ME001 to ME007 from the
                // source elements with the same index.
                for (int n = 1; n <= 7; ++n)
                    Query1.paramByName(u"ME%1"_s.arg(n, 3, 10, QChar(u'0'))).setValue(element(n));
                // ME008 is one character: the work order named there (type and
                // number) is cut to it, so that the lot is still registered
                if (path == Path::WorkOrder)
                    Query1.paramByName(u"ME008"_s).setValue(element(9).toString().left(1));
                // Outside the default path element 9 has another use, the move flag or the work
                // order, so ME009 and ME010 come from elements 10 and 11 instead of 9 and 10.
                const int first = path == Path::Default ? 9 : 10;
                Query1.paramByName(u"ME009"_s).setValue(element(first));
                Query1.paramByName(u"ME010"_s).setValue(element(first + 1));
                Query1.paramByName(u"COMPANY"_s).setAsString(FCOMPANY);
                Query1.paramByName(u"CREATOR"_s).setAsString(FCREATOR);
                Query1.paramByName(u"USR_GROUP"_s).setAsString(FUSR_GROUP);
                Query1.paramByName(u"CREATE_DATE"_s).setAsString(FCREATE_DATE);
                try {
                    Query1.execSQL();
                } catch (const plat::db::DbError &) {
                    // Another writer may have registered the batch number meanwhile.
                    const bool found = openRow(source);
                    // The lookup is repeated to see whether the row now exists. If so, the default
                    // path accepts it as registered and leaves it unchanged; if not, the insert
                    // failed for another reason and the error is passed on.
                    if (path == Path::Default) {
                        if (!found)
                            throw;
                    } else {
                        NewFlag = nextFlag(found ? Query1.fieldByName(u"FLAG"_s).asInteger() : 0);
                        moveDate(source);
                    }
                }
            } else if (path != Path::Default && element(9).toString() == u"Y"_s
                && Query1.fieldByName(u"ME004"_s).asString() < element(3).toString()) {
                // Reached when the row exists, element 9 is Y and the stored ME004 sorts before
                // the new date. As the comparison is textual, both need the same fixed-width form.
                OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
                NewFlag = nextFlag(OldFlag);
                moveDate(source);
            }
            Msg[0].clear();
        }
    } catch (const std::exception &e) {
        result = FailLine(u"INVME"_s, alertLine, e);
    }
    return EndUpdate(result, xMsg);
}
