/*
 * Records in COPTL the invoice number of a posted delivery. The handler reads the number from the
 * delivery header in COPTG and inserts a link row if none exists yet. Query1 serves all three
 * statements in turn, so the number is copied out before the query is used again.
 */
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/sales/CustomerUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateCOPTL::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNCOPI08"_s))
        result = UpdateFromDelivery(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateCOPTL::UpdateFromDelivery(plat::db::Query &xQrySource)
{
    // Slot 1 names the table and slot 2, filled below, the key being worked on.
    Msg = QStringList { QString(), u"COPTL"_s, QString() };
    // The number as the delivery holds it now, after this run's allocation.
    lineUpdaters::open(*this, Query1,
        { u"select * from $$COPTG"_s, u" where TG001=:TG001 AND TG002=:TG002 "_s },
        { { u"TG001"_s, lineUpdaters::text(xQrySource, u"TG001"_s) },
            { u"TG002"_s, lineUpdaters::text(xQrySource, u"TG002"_s) } });
    const QString invoice = lineUpdaters::text(Query1, u"TG014"_s);
    // The number and the fixed 61 together form the key TL001, TL002.
    Msg[2] = invoice + u' ' + u"61"_s;
    // No number, or an un-confirm: the link stays as it is.
    if (invoice.isEmpty() || Action == u"B"_s)
        return true;
    try {
        const QVariantList other = FOtherVar.toList();
        // An existing link is left as it is, so posting again neither duplicates the row nor
        // changes its TL003 and TL004.
        if (!lineUpdaters::open(*this, Query1,
                { u"select TL001 from $$COPTL"_s, u" where TL001=:TL001 AND TL002=:TL002 "_s },
                { { u"TL001"_s, invoice }, { u"TL002"_s, u"61"_s } }))
            lineUpdaters::exec(*this, Query1,
                { u"INSERT INTO $$COPTL (TL001 ,TL002 ,TL003,TL004,COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                    u" VALUES (:TL001 ,:TL002 ,:TL003 ,:TL004,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
                { { u"TL001"_s, invoice }, { u"TL002"_s, u"61"_s }, { u"TL003"_s, other.value(1) },
                    { u"TL004"_s, other.value(2) }, { u"COMPANY"_s, FCOMPANY }, { u"CREATOR"_s, FCREATOR },
                    { u"USR_GROUP"_s, FUSR_GROUP }, { u"CREATE_DATE"_s, FCREATE_DATE } });
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"COPTL"_s, 114, e);
    }
}
