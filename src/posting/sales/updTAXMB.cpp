#include "core/TextUtils.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"
#include "platform/db/Types.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/sales/InvoiceNumbers.h"

using namespace Qt::StringLiterals;

namespace {

// SQL Server's number of a key violation; the embedded driver gives the same.
constexpr int kDuplicateKey = 2627;

// The number after xNumber: its two leading characters and its last eight
// characters read as an integer, plus one, to eight digits; empty when that no
// longer fits eight digits. Raises when the eight characters are no integer.
QString nextInvoiceNumber(const QString &xNumber)
{
    const qint64 next = qint64(plat::strToInt(xNumber.right(8))) + 1;
    if (next < 0 || next > 99999999)
        return QString();
    return xNumber.left(2) + ZeroPad(8, next);
}

} // namespace

bool TUpdateTAXMB::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNCOPI08"_s))
        result = UpdateFromDelivery(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateTAXMB::UpdateFromDelivery(plat::db::Query &xQrySource)
{
    try {
        const QString invoice = lineUpdaters::text(xQrySource, u"TG014"_s);
        Msg = QStringList { QString(), u"TAXMB"_s, invoice + u' ' + u"23"_s };
        const QString period = FConfirmDate.left(6);
        if (!invoice.isEmpty())
            return true;
        if (lineUpdaters::text(xQrySource, u"MQ017"_s) != u"Y"_s)
            return true;
        // The slip as it stands inside this transaction: a run of the same slip
        // that went first has drawn its number already.
        const lineUpdaters::Values slip { { u"TG001"_s, lineUpdaters::text(xQrySource, u"TG001"_s) },
            { u"TG002"_s, lineUpdaters::text(xQrySource, u"TG002"_s) } };
        if (lineUpdaters::open(
                *this, Query1, { u"SELECT TG014 FROM $$COPTG WHERE TG001=:TG001 AND TG002=:TG002 "_s }, slip)
            && !lineUpdaters::text(Query1, u"TG014"_s).isEmpty()) {
            Query1.close();
            return true;
        }
        Query1.close();
        // The ranges in key order, so that every server takes the same one.
        if (!lineUpdaters::open(*this, Query1,
                { u"SELECT *  "_s, u" FROM $$TAXMB TAXMB "_s,
                    u" WHERE MB002<=:MB002 AND (MB003>=:MB003 OR MB003='' OR MB003 IS NULL) AND MB004=:MB004  "_s,
                    u" AND MB001=:MB001 "_s,
                    u" AND MB005=:MB005 and (MB008<MB007 OR MB008 IS NULL OR MB008='') "_s,
                    u" ORDER BY MB001,MB002,MB004,MB005 "_s },
                { { u"MB002"_s, period }, { u"MB003"_s, period },
                    { u"MB004"_s, lineUpdaters::text(xQrySource, u"TG016"_s) },
                    { u"MB001"_s, lineUpdaters::text(xQrySource, u"MQ023"_s) },
                    { u"MB005"_s, xQrySource.fieldByName(u"MQ007"_s).asInteger() } })) {
            Msg[0] = u"I+100015"_s;
            return true;
        }
        const int flag = Query1.fieldByName(u"FLAG"_s).asInteger();
        const QVariant mb001 = Query1.fieldByName(u"MB001"_s).value();
        const QVariant mb002 = Query1.fieldByName(u"MB002"_s).value();
        const QVariant mb004 = Query1.fieldByName(u"MB004"_s).value();
        const QVariant mb005 = Query1.fieldByName(u"MB005"_s).value();
        const QString last = lineUpdaters::text(Query1, u"MB007"_s);
        const QString used = lineUpdaters::text(Query1, u"MB008"_s);
        QString candidate = used.isEmpty() ? lineUpdaters::text(Query1, u"MB006"_s) : nextInvoiceNumber(used);

        // A number registered already is taken by another delivery: the next one
        // is tried. Any other failure ends the call.
        bool registered = false;
        lineUpdaters::prepare(*this, Query2,
            { u"INSERT INTO $$COPTL (TL001 ,TL002 ,TL003,TL004,COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                u" VALUES (:TL001 ,:TL002 ,:TL003 ,:TL004,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
            { { u"TL002"_s, u"23"_s }, { u"TL003"_s, lineUpdaters::text(xQrySource, u"TG001"_s) },
                { u"TL004"_s, lineUpdaters::text(xQrySource, u"TG002"_s) }, { u"COMPANY"_s, FCOMPANY },
                { u"CREATOR"_s, FCREATOR }, { u"USR_GROUP"_s, FUSR_GROUP },
                { u"CREATE_DATE"_s, FCREATE_DATE } });
        while (!candidate.isEmpty() && candidate <= last) {
            Query2.paramByName(u"TL001"_s).setValue(candidate);
            try {
                Query2.execSQL();
                registered = true;
                break;
            } catch (const plat::db::DbError &e) {
                if (e.nativeCode() != kDuplicateKey)
                    throw;
            }
            candidate = nextInvoiceNumber(candidate);
        }
        if (!registered) {
            Msg[0] = u"I+100015"_s;
            return true;
        }

        lineUpdaters::exec(*this, Query1,
            { u"update $$TAXMB set MB008=:MB008,FLAG=:FLAG "_s,
                u" where MB001=:MB001 and MB002=:MB002 AND MB004=:MB004 AND MB005=:MB005 and (MB008<MB007 OR MB008 IS NULL OR MB008='') "_s },
            { { u"MB008"_s, candidate }, { u"FLAG"_s, nextFlag(flag) }, { u"MB001"_s, mb001 },
                { u"MB002"_s, mb002 }, { u"MB004"_s, mb004 }, { u"MB005"_s, mb005 } });
        const QString documentDate = lineUpdaters::text(xQrySource, u"TG042"_s);
        const QString invoicePeriod = documentDate > FConfirmDate ? documentDate.left(6) : period;
        // Written only while the slip has no number: a run that drew one in the
        // meantime leaves this draw to be rolled back.
        lineUpdaters::prepare(*this, Query1,
            { u"update $$COPTG set TG014=:TG014,TG021=:TG021,TG038=:TG038 "_s,
                u" where TG001=:TG001 and TG002=:TG002 AND (TG014='' OR TG014 IS NULL) "_s },
            lineUpdaters::Values {
                { u"TG014"_s, candidate }, { u"TG021"_s, FConfirmDate }, { u"TG038"_s, invoicePeriod } }
                + slip);
        if (Query1.execSQL() < 1)
            throw plat::Error(u"發票號碼已由同一單據的另一確認取得: "_s + slip.at(0).second.toString() + u'-'
                + slip.at(1).second.toString());
        Query1.close();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"TAXMB"_s, 191, e);
    }
}
