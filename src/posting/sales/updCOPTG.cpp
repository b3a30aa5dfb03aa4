/*
 * Replaces or removes a delivery header in COPTG when an invoice change is posted. Action A copies
 * the header to a new number, takes some columns from the change slip, then voids the old header
 * and links it to the copy. Any other action deletes the header and its COPTH lines. Document type
 * and numbers come from the list in FOtherVar, while xQrySource supplies the slip's own values.
 */
#include "platform/Errors.h"
#include "posting/framework/LineUpdaterSupport.h"
#include "posting/sales/LineUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateCOPTG::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    // Stays true for a transaction other than TXNACRI06, so such a call passes through as success.
    bool result = true;
    if (IsTxn(u"TXNACRI06"_s))
        result = UpdateFromInvoiceChange(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

// Any exception thrown inside the try block, including the one for a header that cannot be found,
// ends in FailLine(), whose result is returned to update().
bool TUpdateCOPTG::UpdateFromInvoiceChange(plat::db::Query &xQrySource)
{
    StartMsg(u"COPTG"_s,
        lineUpdaters::text(xQrySource, u"TG001"_s) + u' ' + lineUpdaters::text(xQrySource, u"TG002"_s));
    try {
        const QVariantList other = FOtherVar.toList();
        // Entries 1 to 3 are the type, the number of the header to work on and the number of the
        // copy. value() yields an empty QVariant for a position beyond the end, so a short list
        // does not fail here. The type is shared by both headers.
        const QVariant type = other.value(1), code = other.value(2), newCode = other.value(3);
        if (Action == u"A"_s) {
            // Query1 holds the old header while the copy is put together; the statements that
            // write use Query2.
            if (!lineUpdaters::open(*this, Query1,
                    { u" SELECT * FROM $$COPTG COPTG WHERE TG001=:TG001 AND TG002=:TG002 "_s },
                    { { u"TG001"_s, type }, { u"TG002"_s, code } }))
                // No copy of a delivery that is not there.
                throw plat::Error(u"找不到銷貨單: "_s + type.toString() + u' ' + code.toString());
            // The groups below must together supply TG001 to TG074, each once, because the INSERT
            // has a placeholder for every one. To change where a column comes from, move it from
            // one group to another instead of adding it twice.
            lineUpdaters::Values values { { u"TG001"_s, type }, { u"TG002"_s, newCode } };
            const char16_t *texts[] = { u"TG003", u"TG004", u"TG005", u"TG006", u"TG007", u"TG008", u"TG009",
                u"TG010", u"TG011", u"TG015", u"TG017", u"TG018", u"TG019", u"TG020", u"TG026", u"TG027",
                u"TG028", u"TG029", u"TG031", u"TG035", u"TG039", u"TG040", u"TG042", u"TG044", u"TG047",
                u"TG048", u"TG049", u"TG050", u"TG051", u"TG061", u"TG062", u"TG066", u"TG067", u"TG068",
                u"TG070", u"TG072", u"TG073", u"TG074" };
            // Carried over from the old header as text.
            for (const char16_t *column : texts)
                values.append(
                    { QString::fromUtf16(column), lineUpdaters::text(Query1, QString::fromUtf16(column)) });
            // Carried over as numbers. The slip columns that follow share the TG prefix but not
            // the numbering: the slip's TG006 becomes TG013 of the header, its TG016 becomes TG014
            // and its TG013 becomes TG016. Never match these by name.
            for (const char16_t *column : { u"TG012", u"TG032", u"TG052", u"TG053", u"TG069", u"TG071" })
                values.append(
                    { QString::fromUtf16(column), lineUpdaters::number(Query1, QString::fromUtf16(column)) });
            // From the invoice-change slip.
            values << std::pair { u"TG013"_s, QVariant(lineUpdaters::number(xQrySource, u"TG006"_s)) }
                   << std::pair { u"TG014"_s, QVariant(lineUpdaters::text(xQrySource, u"TG016"_s)) }
                   << std::pair { u"TG016"_s, QVariant(lineUpdaters::text(xQrySource, u"TG013"_s)) }
                   << std::pair { u"TG021"_s, QVariant(lineUpdaters::text(xQrySource, u"TG017"_s)) }
                   << std::pair { u"TG025"_s, QVariant(lineUpdaters::number(xQrySource, u"TG007"_s)) }
                   << std::pair { u"TG038"_s, QVariant(lineUpdaters::text(xQrySource, u"TG020"_s)) }
                   << std::pair { u"TG045"_s, QVariant(lineUpdaters::number(xQrySource, u"TG008"_s)) }
                   << std::pair { u"TG046"_s, QVariant(lineUpdaters::number(xQrySource, u"TG009"_s)) };
            // From here on the values are fixed starting values, so nothing of the old header's
            // state in these columns reaches the copy.
            for (const char16_t *column : { u"TG022", u"TG033", u"TG041", u"TG054", u"TG063" })
                values.append({ QString::fromUtf16(column), 0 });
            // TG023 and TG030 start at N here, while the UPDATE further down sets them to V and Y
            // on the old header.
            for (const char16_t *column :
                { u"TG023", u"TG024", u"TG030", u"TG034", u"TG036", u"TG037", u"TG055", u"TG059" })
                values.append({ QString::fromUtf16(column), u"N"_s });
            values.append({ u"TG056"_s, u"Y"_s });
            // TG057 and TG058 hold the link to a replacement; the copy has none, so they start
            // empty.
            for (const char16_t *column : { u"TG043", u"TG057", u"TG058", u"TG060", u"TG064", u"TG065" })
                values.append({ QString::fromUtf16(column), QString() });
            // The copy gets the current run's company, creator, group and date, not those of the
            // old header.
            values << std::pair { u"COMPANY"_s, QVariant(FCOMPANY) }
                   << std::pair { u"CREATOR"_s, QVariant(FCREATOR) }
                   << std::pair { u"USR_GROUP"_s, QVariant(FUSR_GROUP) }
                   << std::pair { u"CREATE_DATE"_s, QVariant(FCREATE_DATE) };
            // Inserting comes before voiding: if the INSERT throws, the UPDATE below is not
            // reached and the old header is not voided by this method. FLAG is the literal 1, so
            // it has no entry in values.
            lineUpdaters::exec(*this, Query2,
                { u" INSERT INTO $$COPTG (TG001 ,TG002 ,TG003 ,TG004 ,TG005,TG006 ,TG007,TG008 ,TG009 ,TG010,TG011 , "_s,
                    u" TG012 ,TG013 ,TG014 ,TG015,TG016 ,TG017 ,TG018 ,TG019,TG020,TG021,TG022,TG023,TG024,TG025, "_s,
                    u" TG026 ,TG027,TG028,TG029,TG030,TG031,TG032,TG033,TG034,TG035,TG036,TG037,TG038,TG039,TG040,TG041, "_s,
                    u" TG042 "
                    u",TG043,TG044,TG045,TG046,TG047,TG048,TG049,TG050,TG051,TG052,TG053,TG054,TG055,TG056,"
                    u"TG057,"
                    u"TG058,TG059, "_s,
                    u" TG060,TG061, "_s,
                    u" TG062,TG063,TG064,TG065,TG066,TG067,TG068,TG069,TG070,TG071,TG072,TG073,TG074, "_s,
                    u" COMPANY ,CREATOR ,USR_GROUP ,CREATE_DATE ,FLAG ) "_s,
                    u" VALUES (:TG001 ,:TG002 ,:TG003 ,:TG004 ,:TG005,:TG006 ,:TG007,:TG008 ,:TG009 ,:TG010,:TG011 , "_s,
                    u" :TG012 ,:TG013 ,:TG014 ,:TG015,:TG016 ,:TG017 ,:TG018 "
                    u",:TG019,:TG020,:TG021,:TG022,:TG023,:TG024,"
                    u":TG025, "_s,
                    u" :TG026 "
                    u",:TG027,:TG028,:TG029,:TG030,:TG031,:TG032,:TG033,:TG034,:TG035,:TG036,:TG037,:TG038,"
                    u":TG039,:TG040,:TG041, "_s,
                    u" :TG042 "
                    u",:TG043,:TG044,:TG045,:TG046,:TG047,:TG048,:TG049,:TG050,:TG051,:TG052,:TG053,:TG054,"
                    u":TG055,:TG056,:TG057,:TG058,:TG059, "_s,
                    u" :TG060,:TG061, "_s,
                    u" :TG062,:TG063,:TG064,:TG065,:TG066,:TG067,:TG068,:TG069,:TG070,:TG071,:TG072,:TG073,:TG074, "_s,
                    u" :COMPANY ,:CREATOR ,:USR_GROUP ,:CREATE_DATE ,1 )"_s },
                values);
            // The old header is voided and names its replacement.
            lineUpdaters::exec(*this, Query2,
                { u"UPDATE $$COPTG SET TG023='V',TG030='Y',TG057=:TG057,TG058=:TG058 "_s,
                    u" WHERE TG001=:TG001 AND TG002=:TG002 "_s },
                { { u"TG057"_s, type }, { u"TG058"_s, newCode }, { u"TG001"_s, type },
                    { u"TG002"_s, code } });
        } else {
            // The named delivery goes with all its lines.
            lineUpdaters::exec(*this, Query1,
                { u" delete $$COPTG  "_s, u" WHERE TG001=:TG001 AND TG002=:TG002"_s },
                { { u"TG001"_s, type }, { u"TG002"_s, code } });
            // Matches on type and number alone, with no TH003, which is why one statement covers
            // every line.
            lineUpdaters::exec(*this, Query1,
                { u" delete $$COPTH  "_s, u" WHERE TH001=:TH001 AND TH002=:TH002"_s },
                { { u"TH001"_s, type }, { u"TH002"_s, code } });
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"COPTG"_s, 208, e);
    }
}
