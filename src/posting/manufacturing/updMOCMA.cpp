/*
 * Keeps the MOCMA price rows in step with price documents and subcontract receipts. A receipt
 * looks for the price valid on the confirm date and brings its price and dates up to date, or adds
 * a row when there is none. A price document writes the row of its own six-column key on confirm;
 * on un-confirm it deletes that row and rebuilds it from the latest remaining document. Both paths
 * add rows through insertPrice. Query1 is reused between statements, so values needed from a row
 * must be read before the next one runs.
 */
#include "core/NumberUtils.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/db/Types.h"
#include "posting/manufacturing/ManufacturingSupport.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

using namespace Qt::StringLiterals;

namespace {

// The caller supplies MA001 to MA016 and insertPrice the four audit columns, while FLAG starts at
// the literal 1. A new column needs a value from both callers' lists.
const QStringList kSubcontractPriceInsert {
    u"INSERT INTO $$MOCMA (MA001,MA002,MA003,MA004,MA005,MA006,MA007,MA008,MA009,MA010,MA011,MA012,MA013,"
    u"MA014,MA015,MA016,COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG) "_s,
    u" VALUES (:MA001,:MA002,:MA003,:MA004,:MA005,:MA006,:MA007,:MA008,:MA009,:MA010,:MA011,:MA012,:MA013,"
    u":MA014,:MA015,:MA016,:COMPANY,:CREATOR,:USR_GROUP,:CREATE_DATE,1) "_s
};

// A price row from a price document line and its header (MOCTN, MOCTM columns).
lineUpdaters::Values priceDocumentValues(plat::db::Query &xSource, const QString &xMA007)
{
    // MA007 comes from the caller because it differs by use: the confirm date for a document being
    // confirmed, or the TM003 of another document that is put back. MA008 and MA009 start empty,
    // and a later receipt fills them.
    lineUpdaters::Values values;
    // std::pair turns the literals into pointers, which gives the list a single element type;
    // fromUtf16 then reads each up to its terminating null.
    for (const auto &[target, source] : { std::pair { u"MA001", u"TN004" }, std::pair { u"MA002", u"TN007" },
             std::pair { u"MA003", u"TM004" }, std::pair { u"MA004", u"TN008" },
             std::pair { u"MA010", u"TM005" }, std::pair { u"MA012", u"TN011" },
             std::pair { u"MA013", u"TN012" }, std::pair { u"MA011", u"TM006" },
             std::pair { u"MA014", u"TM007" }, std::pair { u"MA015", u"TN015" },
             std::pair { u"MA016", u"TN016" } })
        values.append(
            { QString::fromUtf16(target), lineUpdaters::text(xSource, QString::fromUtf16(source)) });
    values << std::pair { u"MA005"_s, QVariant(lineUpdaters::number(xSource, u"TN009"_s)) }
           << std::pair { u"MA006"_s, QVariant(lineUpdaters::number(xSource, u"TN010"_s)) }
           << std::pair { u"MA007"_s, QVariant(xMA007) } << std::pair { u"MA008"_s, QVariant(QString()) }
           << std::pair { u"MA009"_s, QVariant(QString()) };
    return values;
}

} // namespace

bool TUpdateMOCMA::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    if (IsTxn(u"TXNMOCI10"_s))
        result = doMOCI10(xQrySource);
    else if (IsTxn(u"TXNMOCI06"_s) || IsTxn(u"TXNMOCI11"_s))
        result = doSubcontractReceipt(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Adds the audit values to a copy of xValues and runs the shared insert. A DbError is shown to the
// user and goes no further, so the calling method can still report success; any other exception
// passes up to the caller's handler.
void TUpdateMOCMA::insertPrice(const lineUpdaters::Values &xValues)
{
    lineUpdaters::Values values = xValues;
    values << std::pair { u"COMPANY"_s, QVariant(FCOMPANY) } << std::pair { u"CREATOR"_s, QVariant(FCREATOR) }
           << std::pair { u"USR_GROUP"_s, QVariant(FUSR_GROUP) }
           << std::pair { u"CREATE_DATE"_s, QVariant(FCREATE_DATE) };
    try {
        lineUpdaters::exec(*this, Query1, kSubcontractPriceInsert, values);
    } catch (const plat::db::DbError &e) {
        // Only the insert failed; the line goes on without the price row.
        Query1.close();
        plat::showText(plat::errorText(e));
    }
}

// Position 1 of the other values is the receipt's price, and MQ018 decides its effect. Y lets it
// replace a stored price, and N prevents a new row. Any other value allows a new row but leaves a
// stored price alone. An existing row gets its dates brought up to date whatever MQ018 holds.
bool TUpdateMOCMA::doSubcontractReceipt(plat::db::Query &xQrySource)
{
    try {
        StartMsg(u"MOCMA"_s,
            manufacturing::keyText(
                xQrySource, { u"TI004"_s, u"TI015"_s, u"TH005"_s, u"TI023"_s, u"TH007"_s }));
        const double price = FOtherVar.toList().value(1).toDouble();
        // An un-confirmed receipt, or one of no known supplier, changes no price.
        if (xQrySource.fieldByName(u"MA001"_s).isNull() || Action == u"B"_s)
            return true;
        const QString kind = lineUpdaters::text(xQrySource, u"MQ018"_s);
        const lineUpdaters::Values key { { u"MA001"_s, lineUpdaters::text(xQrySource, u"TI004"_s) },
            { u"MA002"_s, lineUpdaters::text(xQrySource, u"TI015"_s) },
            { u"MA003"_s, lineUpdaters::text(xQrySource, u"TH005"_s) },
            { u"MA004"_s, lineUpdaters::text(xQrySource, u"TI023"_s) },
            { u"MA010"_s, lineUpdaters::text(xQrySource, u"TH007"_s) } };
        // Several rows can share the five key columns, each with its own period from MA012 to
        // MA013. The row must start on or before the confirm date and end after it, or have no
        // end; the descending order puts the latest start first. Of two open-ended rows starting
        // on day 1 and day 10, a receipt of day 15 gets the one from day 10.
        if (!lineUpdaters::open(*this, Query1,
                { u"select * from $$MOCMA"_s, u" where MA001=:MA001 and MA002=:MA002 and MA003=:MA003"_s,
                    u"   and MA004=:MA004 and MA010=:MA010 and (MA013>:MA013 or MA013='' or MA013 is null) "
                    u"and "
                    u"MA012<=:MA012 ORDER BY MA012 desc "_s },
                lineUpdaters::Values(key) << std::pair { u"MA013"_s, QVariant(FConfirmDate) }
                                          << std::pair { u"MA012"_s, QVariant(FConfirmDate) })) {
            if (kind == u"N"_s || price == 0)
                return true;
            // The new period starts on the confirm date and has no end, so a later receipt with
            // the same key can find it. MA005 is taken from TI024, not from the price tested
            // above.
            insertPrice(lineUpdaters::Values(key)
                << std::pair { u"MA012"_s, QVariant(FConfirmDate) }
                << std::pair { u"MA013"_s, QVariant(QString()) }
                << std::pair { u"MA005"_s, QVariant(lineUpdaters::number(xQrySource, u"TI024"_s)) }
                << std::pair { u"MA006"_s, QVariant(lineUpdaters::number(xQrySource, u"TI026"_s)) }
                << std::pair { u"MA007"_s, QVariant(FConfirmDate) }
                << std::pair { u"MA008"_s, QVariant(FConfirmDate) }
                << std::pair { u"MA009"_s, QVariant(FConfirmDate) }
                << std::pair { u"MA011"_s,
                       QVariant(lineUpdaters::text(xQrySource, u"TH015"_s) == u"1"_s ? u"Y"_s : u"N"_s) }
                << std::pair { u"MA014"_s, QVariant(QString()) } << std::pair { u"MA015"_s, QVariant(u"N"_s) }
                << std::pair { u"MA016"_s, QVariant(QString()) });
        } else {
            OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
            NewFlag = nextFlag(OldFlag);
            double current = lineUpdaters::number(Query1, u"MA005"_s);
            QString changed = lineUpdaters::text(Query1, u"MA007"_s);
            QString first = lineUpdaters::text(Query1, u"MA008"_s);
            QString last = lineUpdaters::text(Query1, u"MA009"_s);
            // MA007 does not go back. If it stands at day 20 and the receipt is confirmed on day
            // 15, the new price is stored but MA007 stays at day 20.
            if (kind == u"Y"_s && CompareFloat(price, 0) != 0) {
                current = price;
                if (changed < FConfirmDate)
                    changed = FConfirmDate;
            }
            // MA009 likewise only moves forward, while MA008 is set once, when it is still blank.
            if (last < FConfirmDate)
                last = FConfirmDate;
            if (manufacturing::isBlank(first))
                first = FConfirmDate;
            lineUpdaters::Values values { { u"FLAG"_s, NewFlag }, { u"MA005"_s, current },
                { u"MA007"_s, changed }, { u"MA008"_s, first }, { u"MA009"_s, last } };
            // The key is read from the found row because its MA012 may lie before the confirm
            // date. With MA012 included, rows with the same five columns but another start stay as
            // they are. Query2 runs the update, as Query1 still holds the row being read.
            for (const char16_t *column : { u"MA001", u"MA002", u"MA003", u"MA004", u"MA010", u"MA012" })
                values.append(
                    { QString::fromUtf16(column), Query1.fieldByName(QString::fromUtf16(column)).value() });
            lineUpdaters::exec(*this, Query2,
                { u"Update $$MOCMA set FLAG=:FLAG,MA005=:MA005,MA007=:MA007,MA008=:MA008,MA009=:MA009 "_s,
                    u" where MA001=:MA001 and MA002=:MA002 and MA003=:MA003 and MA004=:MA004 and "
                    u"MA010=:MA010 "
                    u"and MA012=:MA012 "_s },
                values);
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"MOCMA"_s, 428, e);
    }
}

// The select, update and delete share one key of six columns, so a document touches just the row
// whose MA012 equals its TN011. Action A confirms; any other action removes the row and looks for
// a successor.
bool TUpdateMOCMA::doMOCI10(plat::db::Query &xQrySource)
{
    try {
        QString keyText;
        for (const QString &column :
            { u"TN004"_s, u"TN007"_s, u"TM004"_s, u"TN008"_s, u"TM005"_s, u"TN011"_s })
            keyText += lineUpdaters::text(xQrySource, column) + u' ';
        StartMsg(u"MOCMA"_s, keyText);
        const lineUpdaters::Values key { { u"MA001"_s, lineUpdaters::text(xQrySource, u"TN004"_s) },
            { u"MA002"_s, lineUpdaters::text(xQrySource, u"TN007"_s) },
            { u"MA003"_s, lineUpdaters::text(xQrySource, u"TM004"_s) },
            { u"MA004"_s, lineUpdaters::text(xQrySource, u"TN008"_s) },
            { u"MA010"_s, lineUpdaters::text(xQrySource, u"TM005"_s) },
            { u"MA012"_s, lineUpdaters::text(xQrySource, u"TN011"_s) } };
        const QStringList where {
            u" where MA001=:MA001 and MA002=:MA002 and MA003=:MA003 and MA004=:MA004 "_s,
            u"   and MA010=:MA010 and MA012=:MA012 "_s
        };
        const bool found
            = lineUpdaters::open(*this, Query1, QStringList { u"select * from $$MOCMA "_s } + where, key);
        if (Action == u"A"_s) {
            if (!found) {
                insertPrice(priceDocumentValues(xQrySource, FConfirmDate));
            } else if (!(lineUpdaters::text(Query1, u"MA007"_s) > FConfirmDate)) {
                // A row changed at a later date stays.
                OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
                NewFlag = nextFlag(OldFlag);
                lineUpdaters::Values values = key;
                // MA012 is both set and searched, so the written value has its own parameter,
                // MA012N; both hold TN011. MA008 and MA009 are not in the statement, so the dates
                // left by receipts survive a price change.
                values << std::pair { u"MA005"_s, QVariant(lineUpdaters::number(xQrySource, u"TN009"_s)) }
                       << std::pair { u"MA006"_s, QVariant(lineUpdaters::number(xQrySource, u"TN010"_s)) }
                       << std::pair { u"MA007"_s, QVariant(FConfirmDate) }
                       << std::pair { u"MA011"_s, QVariant(lineUpdaters::text(xQrySource, u"TM006"_s)) }
                       << std::pair { u"MA012N"_s, QVariant(lineUpdaters::text(xQrySource, u"TN011"_s)) }
                       << std::pair { u"MA013"_s, QVariant(lineUpdaters::text(xQrySource, u"TN012"_s)) }
                       << std::pair { u"MA014"_s, QVariant(lineUpdaters::text(xQrySource, u"TM007"_s)) }
                       << std::pair { u"MA015"_s, QVariant(lineUpdaters::text(xQrySource, u"TN015"_s)) }
                       << std::pair { u"MA016"_s, QVariant(lineUpdaters::text(xQrySource, u"TN016"_s)) }
                       << std::pair { u"FLAG"_s, QVariant(NewFlag) };
                lineUpdaters::exec(*this, Query2,
                    QStringList {
                        u"Update $$MOCMA set MA005=:MA005,MA006=:MA006,MA007=:MA007,MA011=:MA011,"
                        u"MA012=:MA012N,MA013=:MA013,MA014=:MA014,MA015=:MA015,MA016=:MA016,FLAG=:FLAG "_s }
                        + where,
                    values);
            }
        } else {
            Query1.close();
            // The delete has to come before the insert below, which writes a row with the same
            // key. It runs even when the lookup found nothing.
            lineUpdaters::exec(*this, Query1, QStringList { u"DELETE $$MOCMA "_s } + where, key);
            // The latest other confirmed price document of the key takes its place.
            const lineUpdaters::Values documentKey { { u"TN004"_s, key.at(0).second },
                { u"TN007"_s, key.at(1).second }, { u"TM004"_s, key.at(2).second },
                { u"TN008"_s, key.at(3).second }, { u"TM005"_s, key.at(4).second },
                { u"TN011"_s, key.at(5).second } };
            const QStringList joined { u"SELECT MAX(TM003) TM003 FROM $$MOCTM,$$MOCTN "_s,
                u" WHERE TM001=TN001 and TM002=TN002 AND TN004=:TN004 and TN007=:TN007  "_s,
                u"   and TM004=:TM004 and TN008=:TN008 and TM005=:TM005 and TN011=:TN011 and TN014='Y' "_s };
            // MAX returns one row even if no document matches, with TM003 null, so the null test
            // decides whether there is a price to put back.
            if (lineUpdaters::open(*this, Query1, joined, documentKey)
                && !Query1.fieldByName(u"TM003"_s).isNull()) {
                const QString latest = lineUpdaters::text(Query1, u"TM003"_s);
                Query1.close();
                // The first query yields only the date; this one fetches the header and line that
                // carry it. The rebuilt row gets that TM003 as MA007, not the present confirm
                // date.
                if (lineUpdaters::open(*this, Query2,
                        { u"SELECT * FROM $$MOCTM,$$MOCTN "_s,
                            u" WHERE TM001=TN001 and TM002=TN002 AND TN004=:TN004 and TN007=:TN007  "_s,
                            u"   and TM004=:TM004 and TN008=:TN008 and TM005=:TM005 and TN011=:TN011 and "
                            u"TM003=:TM003 "_s },
                        lineUpdaters::Values(documentKey) << std::pair { u"TM003"_s, QVariant(latest) }))
                    insertPrice(priceDocumentValues(Query2, latest));
            }
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"MOCMA"_s, 271, e);
    }
}
