/*
 * Records in COPMG which code a customer uses for an item, taken from quotations, orders,
 * deliveries and TXNNSSI10 documents. Each handler only names its source columns in a Register,
 * and registerCode does the work for all of them. Rows are added but not changed or removed, so
 * action "B" leaves them in place.
 */
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/sales/CustomerUpdaters.h"

using namespace Qt::StringLiterals;

// The source columns of one kind of document; alertLine 0: no alert line.
struct TUpdateCOPMG::Register {
    // These are column names of the source query, not values. itemMustExist makes registerCode
    // look the item up in INVMB first.
    QString customer, item, code;
    bool itemMustExist;
    int alertLine;
};

bool TUpdateCOPMG::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNCOPI05"_s))
        result = RegisterFromQuotation(xQrySource);
    else if (IsTxn(u"TXNCOPI06"_s))
        result = RegisterFromOrder(xQrySource);
    else if (IsTxn(u"TXNCOPI08"_s))
        result = RegisterFromDelivery(xQrySource);
    else if (IsTxn(u"TXNNSSI10"_s))
        result = RegisterFromNSSI10(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateCOPMG::RegisterFromQuotation(plat::db::Query &xQrySource)
{
    return registerCode(xQrySource, { u"TA004"_s, u"TB004"_s, u"TB018"_s, true, 196 });
}

bool TUpdateCOPMG::RegisterFromOrder(plat::db::Query &xQrySource)
{
    return registerCode(xQrySource, { u"TC004"_s, u"TD004"_s, u"TD014"_s, true, 121 });
}

bool TUpdateCOPMG::RegisterFromDelivery(plat::db::Query &xQrySource)
{
    return registerCode(xQrySource, { u"TG004"_s, u"TH004"_s, u"TH019"_s, true, 270 });
}

// Unlike the other three, this one registers the code without checking that the item exists, and a
// failure raises no alert line.
bool TUpdateCOPMG::RegisterFromNSSI10(plat::db::Query &xQrySource)
{
    return registerCode(xQrySource, { u"TI004"_s, u"TJ004"_s, u"TJ012"_s, false, 0 });
}

// Returns true both when a row was written and when there was nothing to do: a blank code, action
// "B", an unknown item or a code already on file.
bool TUpdateCOPMG::registerCode(plat::db::Query &xQrySource, const Register &xRegister)
{
    try {
        const QString customer = lineUpdaters::text(xQrySource, xRegister.customer);
        const QString item = lineUpdaters::text(xQrySource, xRegister.item);
        const QString code = lineUpdaters::text(xQrySource, xRegister.code);
        Msg = QStringList { QString(), u"COPMG"_s, customer + u' ' + item };
        if (plat::trim(code).isEmpty() || Action == u"B"_s)
            return true;
        if (xRegister.itemMustExist
            && !lineUpdaters::open(*this, Query1,
                { u"select MB001 from $$INVMB"_s, u" where MB001=:MB001 "_s }, { { u"MB001"_s, item } }))
            return true;
        const lineUpdaters::Values keys { { u"MG001"_s, customer }, { u"MG002"_s, item },
            { u"MG003"_s, code } };
        // Looking first keeps one row for each customer, item and code: posting the same order
        // line twice inserts once, and the existing row keeps its FLAG and creation data.
        if (!lineUpdaters::open(*this, Query1,
                { u"select * from $$COPMG"_s, u" where MG001=:MG001 and MG002=:MG002 and MG003=:MG003"_s },
                keys))
            lineUpdaters::exec(*this, Query1,
                { u"INSERT INTO $$COPMG (MG001 ,MG002 ,MG003,COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                    u" VALUES (:MG001 ,:MG002 ,:MG003 ,:COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1) "_s },
                lineUpdaters::Values(keys) << std::pair { u"COMPANY"_s, QVariant(FCOMPANY) }
                                           << std::pair { u"CREATOR"_s, QVariant(FCREATOR) }
                                           << std::pair { u"USR_GROUP"_s, QVariant(FUSR_GROUP) }
                                           << std::pair { u"CREATE_DATE"_s, QVariant(FCREATE_DATE) });
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        // Without an alert line the error text travels back only in Msg[0]; the other documents
        // report through FailLine.
        if (xRegister.alertLine == 0) {
            Msg[0] = plat::errorText(e);
            return false;
        }
        return FailLine(u"COPMG"_s, xRegister.alertLine, e);
    }
}
