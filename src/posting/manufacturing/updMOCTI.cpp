/*
 * Maintains MOCTI lines for three transactions, and for one of them the MOCTH header as well. The
 * inspection branch works out a line's quantities and amounts again, or resets them when the
 * action is not a confirm. The settlement branch hands its columns to a shared routine. The SFCI05
 * branch creates the line and then builds or refreshes its header from the sums, or deletes the
 * whole document. Query1 is reused from step to step, so values must be copied out of it before
 * the next statement runs.
 */
#include "core/NumberUtils.h"
#include "posting/manufacturing/ManufacturingSupport.h"
#include "posting/manufacturing/ManufacturingUpdaters.h"

using namespace Qt::StringLiterals;

bool TUpdateMOCTI::update(plat::db::Query &xQrySource, const QString &xAction, QVariant &xMsg,
    const QVariant &xOtherVar, const QVariant &xUserData)
{
    BeginUpdate(xQrySource, xAction, xOtherVar, xUserData);
    bool result = true;
    // A transaction that matches no branch leaves result true, so it reaches finish as a success
    // without touching a line.
    if (IsTxn(u"TXNACPI02"_s))
        result = doACPI02(xQrySource);
    else if (IsTxn(u"TXNQMSI08"_s))
        result = doQMSI08(xQrySource);
    else if (IsTxn(u"TXNSFCI05"_s))
        result = doSFCI05(xQrySource);
    return lineUpdaters::finish(*this, result, xMsg);
}

bool TUpdateMOCTI::doACPI02(plat::db::Query &xQrySource)
{
    try {
        // Names the columns for settleLines to work on. TI037 and TI038 are inserted as N and
        // TI029 to TI031 as empty by doSFCI05, so that is the state in which a line from there
        // first arrives here.
        return lineUpdaters::settleLines(*this, xQrySource,
            { u"MOCTI"_s, u"TI"_s, u"TI038"_s, u"TI037"_s, { u"TI029"_s, u"TI030"_s, u"TI031"_s },
                u"ACPTB"_s });
    } catch (const std::exception &e) {
        return FailLine(u"MOCTI"_s, 207, e);
    }
}

bool TUpdateMOCTI::doQMSI08(plat::db::Query &xQrySource)
{
    const QString type = lineUpdaters::text(xQrySource, u"TD001"_s);
    const QString code = lineUpdaters::text(xQrySource, u"TD002"_s);
    const QString seq = lineUpdaters::text(xQrySource, u"TD003"_s);
    StartMsg(u"MOCTI"_s, type + u' ' + code + u' ' + seq);
    try {
        // The list is read by position, and doSFCI05 reads other meanings from the same positions.
        // A missing entry does not fail: value() gives an invalid QVariant, which turns into an
        // empty string.
        const QVariantList other = FOtherVar.toList();
        const QString database = other.value(1).toString();
        const QString localCurrency = other.value(2).toString();
        const QString mode = other.value(3).toString();
        QStringList select;
        // The inner join drops a line that has no header, since currency, rate and tax settings
        // come from MOCTH. The left join keeps a line whose TI004 has no INVMB row; MB090 is then
        // NULL.
        if (SQLType == dtMSSQL)
            select << u" select MOCTI.*,MOCTH.* ,MB090  from $$MOCTI MOCTI INNER JOIN $$MOCTH MOCTH ON  "
                      u"TI001=TH001 "
                      u"and TI002=TH002  LEFT JOIN $$INVMB INVMB ON TI004=MB001 "_s
                   << u" where TI001=:TI001 and TI002=:TI002 and TI003=:TI003 "_s;
        const std::optional<lineUpdaters::InspectedLine> receipt = lineUpdaters::openInspectedLine(*this,
            select, { { u"TI001"_s, type }, { u"TI002"_s, code }, { u"TI003"_s, seq } }, u"TH007"_s,
            localCurrency);
        // No line to update counts as success, so the message is cleared and nothing is written.
        if (!receipt) {
            Msg[0].clear();
            return true;
        }
        auto line = [&](const QString &xColumn) { return lineUpdaters::number(Query1, xColumn); };
        auto lineText = [&](const QString &xColumn) { return lineUpdaters::text(Query1, xColumn); };
        const QString &currency = receipt->currency;
        const int digits = receipt->digits, localDigits = receipt->localDigits;

        // An un-confirm writes these starting values back.
        QString ti018, ti035 = u"1"_s;
        // TI028 and TI026 start from the stored line, so an un-confirm leaves both as they are.
        // The quantities, amounts and tax split start at zero instead and are wiped.
        QString ti028 = lineText(u"TI028"_s);
        double accepted = 0, priced = 0, inspected = 0, amount = 0, second = 0, secondInspected = 0;
        double deducted = line(u"TI026"_s);
        QVariantList split { 0.0, 0.0, 0.0, 0.0 };
        if (Action == u"A"_s) {
            const QString item = lineText(u"TI004"_s);
            const QString unit = lineText(u"TI008"_s);
            ti018 = FConfirmDate;
            inspected = lineUpdaters::number(xQrySource, u"TD008"_s);
            // TI007 less the quantity from TD008 and less TI021, still in the line's own unit
            // TI008. With 100, 5 and 2 this gives 93.
            accepted = line(u"TI007"_s) - inspected - line(u"TI021"_s);
            deducted = lineUpdaters::number(xQrySource, u"TD009"_s);
            ti028 = lineUpdaters::text(xQrySource, u"TD010"_s);
            ti035 = lineUpdaters::text(xQrySource, u"TD011"_s);
            // The lambda fixes the item and the source unit, so a caller passes just the quantity
            // and the target unit. A CounterFailed exception has its own handler at the end.
            auto convert = [&](double xQuantity, const QString &xToUnit, int xLine) {
                return manufacturing::convertUnit(*this, { item, xQuantity, unit, xToUnit }, database, xLine);
            };
            // The price applies to unit TI023, so the quantity is converted before it is
            // multiplied. TI019 keeps the unconverted figure and TI020 this one.
            priced = convert(accepted, lineText(u"TI023"_s), 332);
            // A priced quantity of 93 at a TI024 of 2.5 gives 232.5, rounded to the digits of the
            // receipt's currency.
            amount = RoundDec(digits, priced * line(u"TI024"_s));
            // Tax is worked out on the amount after the deduction: 232.5 less 10 passes 222.5.
            // TI025 still stores the full 232.5, with the deduction beside it in TI026. The four
            // results land in TI044 to TI047 in list order.
            CalcTaxAmounts({ currency, localCurrency, line(u"TH030"_s), lineText(u"TH015"_s),
                               line(u"TH008"_s), digits, localDigits, amount - deducted },
                split);
            // Second-unit quantities need both mode 3 and a filled MB090. Otherwise they stay
            // zero, and zero is written to TI017 and TI051.
            if (mode == u"3"_s && !manufacturing::isBlank(lineText(u"MB090"_s))) {
                const QString secondUnit = lineText(u"TI049"_s);
                second = convert(accepted, secondUnit, 379);
                secondInspected = convert(inspected, secondUnit, 379);
            }
        }
        // Query1 held the line until now and is reused for the update. That works because the
        // bound values are locals by this point; calling line() or lineText() after this would no
        // longer read the receipt.
        lineUpdaters::exec(*this, Query1,
            { u"UPDATE $$MOCTI SET TI018=:TI018,TI019=:TI019,TI020=:TI020,TI022=:TI022, "_s,
                u"  TI026=:TI026,TI028=:TI028,TI035=:TI035,TI025=:TI025,  "
                u"TI044=:TI044,TI045=:TI045,TI046=:TI046,TI047=:TI047,TI017=:TI017,TI051=:TI051,FLAG=:FLAG "_s,
                u" where TI001=:TI001 and TI002=:TI002 and TI003=:TI003"_s },
            { { u"TI018"_s, ti018 }, { u"TI019"_s, accepted }, { u"TI020"_s, priced },
                { u"TI022"_s, inspected }, { u"TI026"_s, deducted }, { u"TI028"_s, ti028 },
                { u"TI035"_s, ti035 }, { u"TI025"_s, amount }, { u"TI044"_s, split.value(0) },
                { u"TI045"_s, split.value(1) }, { u"TI046"_s, split.value(2) },
                { u"TI047"_s, split.value(3) }, { u"TI017"_s, second }, { u"TI051"_s, secondInspected },
                { u"FLAG"_s, NewFlag }, { u"TI001"_s, type }, { u"TI002"_s, code }, { u"TI003"_s, seq } });
        Msg[0].clear();
        // Its own handler comes before the general one, so a failed unit conversion is reported
        // through counterFailed with the data it carries, even if its type derives from
        // std::exception.
        return true;
    } catch (const manufacturing::CounterFailed &f) {
        return manufacturing::counterFailed(*this, u"MOCTI"_s, f);
    } catch (const std::exception &e) {
        return FailLine(u"MOCTI"_s, 422, e);
    }
}

bool TUpdateMOCTI::doSFCI05(plat::db::Query &xQrySource)
{
    StartMsg(u"MOCTI"_s, manufacturing::keyText(xQrySource, { u"TC001"_s, u"TC002"_s, u"TC003"_s }));
    // Cleared ahead of the filter below, because a row that is skipped returns true without
    // reaching the later clear.
    Msg[0].clear();
    auto src = [&](const QString &xColumn) { return lineUpdaters::text(xQrySource, xColumn); };
    auto num = [&](const QString &xColumn) { return lineUpdaters::number(xQrySource, xColumn); };
    const QString kind = src(u"TC013"_s);
    // Passes rows with TB004 equal to 2, a nonzero TC036 and a TC013 of 1 or 2. A row with TC013
    // equal to 3 is left to TUpdateMOCTL, which tests TB007 instead of TB004. Skipping is a
    // success, not an error.
    if (src(u"TB004"_s) != u"2"_s || CompareFloat(num(u"TC036"_s), 0) == 0
        || (kind != u"1"_s && kind != u"2"_s))
        return true;
    try {
        // Position 2 is the currency, 3 the rate and 4 the mode that switches on the second unit
        // when it is 3. Missing entries become an empty currency, a rate of 0 and no second unit.
        const QVariantList other = FOtherVar.toList();
        const QString currency = other.value(2).toString();
        const double rate = other.value(3).toDouble();
        const bool secondUnit = other.value(4).toString() == u"3"_s;
        const QString type = src(u"TC001"_s), code = src(u"TC002"_s), seq = src(u"TC003"_s);
        // The source row names one line, yet the deletes go by type and code alone. For a receipt
        // of three lines the first row removes the header and the three lines, and the next two
        // rows find no header and change nothing.
        if (Action == u"B"_s) {
            // The whole receipt goes, only when its header exists.
            if (lineUpdaters::open(*this, Query1,
                    { u"select * from $$MOCTH MOCTH "_s, u" where TH001=:TH001 and TH002=:TH002 "_s },
                    { { u"TH001"_s, type }, { u"TH002"_s, code } })) {
                lineUpdaters::exec(*this, Query1,
                    { u"DELETE $$MOCTH "_s, u" where TH001=:TH001 and TH002=:TH002 "_s },
                    { { u"TH001"_s, type }, { u"TH002"_s, code } });
                lineUpdaters::exec(*this, Query1,
                    { u"DELETE $$MOCTI "_s, u" where TI001=:TI001 and TI002=:TI002 "_s },
                    { { u"TI001"_s, type }, { u"TI002"_s, code } });
            }
            Msg[0].clear();
            return true;
        }
        // A line is inserted when its key is new. One that exists is left as it stands, but the
        // header below is still refreshed, so running the same row again does not duplicate the
        // line or count it twice.
        if (!lineUpdaters::open(*this, Query1,
                { u"select * from $$MOCTI MOCTI "_s,
                    u" where TI001=:TI001 and TI002=:TI002 AND TI003=:TI003 "_s },
                { { u"TI001"_s, type }, { u"TI002"_s, code }, { u"TI003"_s, seq } })) {
            // A currency without a CMSMF row falls back to 1 digit. Text that is not a whole
            // number turns into 0 digits in toInt.
            const QString digitsText
                = lineUpdaters::open(*this, Query1,
                      { u"select A.MF004 as MF004A from $$CMSMF A WHERE A.MF001=:MF001A "_s },
                      { { u"MF001A"_s, currency } })
                ? lineUpdaters::text(Query1, u"MF004A"_s)
                : u"1"_s;
            const int digits = digitsText.trimmed().toInt();
            QVariantList split;
            // The currency is passed as both document and local currency, with an exchange rate of
            // 1 and the same digits twice, matching the TH008 of 1 written to the header. The
            // taxed amount is TC018 less TC019, so 500 with a deduction of 20 passes 480.
            CalcTaxAmounts({ currency, currency, rate, src(u"MA044_O"_s), 1, digits, digits,
                               num(u"TC018"_s) - num(u"TC019"_s) },
                split);
            // COMPANY, CREATOR, USR_GROUP and CREATE_DATE are bound below though the column list
            // does not name them. The list ends in a comma; keep it when adding columns, and add
            // the matching value as well.
            lineUpdaters::exec(*this, Query1,
                manufacturing::insertLines(u"MOCTI"_s,
                    { u"TI001 ,TI002 ,TI003 ,TI004 ,TI005 ,TI006,TI007,TI008 ,TI009 ,TI010 , "_s,
                        u" TI011 ,TI012 ,TI013 ,TI014 ,TI015 ,TI016,TI017 ,TI018 ,TI019 ,TI020 , "_s,
                        u" TI021 ,TI022 ,TI023 ,TI024 ,TI025 ,TI026,TI027 ,TI028 ,TI029 ,TI030 , "_s,
                        u" TI031 ,TI032 ,TI033 ,TI034 ,TI035 ,TI036,TI037 ,TI038 ,TI039 ,TI040 , "_s,
                        u" TI041 ,TI042,TI043,TI044,TI045,TI046,TI047,TI048 ,TI049,TI050,TI051,TI052, "_s,
                        u" TI053, "_s }),
                { { u"TI001"_s, type }, { u"TI002"_s, code }, { u"TI003"_s, seq },
                    { u"TI004"_s, src(u"TC047"_s) }, { u"TI005"_s, src(u"TC048"_s) },
                    { u"TI006"_s, src(u"TC049"_s) }, { u"TI007"_s, num(u"TC036"_s) },
                    { u"TI008"_s, src(u"TC010"_s) },
                    { u"TI009"_s, src(u"TB007"_s) == u"3"_s ? src(u"TB008"_s) : QString() },
                    { u"TI010"_s, src(u"TC032"_s) }, { u"TI011"_s, src(u"TC033"_s) },
                    { u"TI012"_s, src(u"TC034"_s) }, { u"TI013"_s, src(u"TC004"_s) },
                    { u"TI014"_s, src(u"TC005"_s) }, { u"TI015"_s, src(u"TC007"_s) },
                    { u"TI016"_s, secondUnit ? num(u"TC042"_s) : 0.0 },
                    { u"TI017"_s, secondUnit ? num(u"TC043"_s) : 0.0 }, { u"TI018"_s, FConfirmDate },
                    { u"TI019"_s, num(u"TC014"_s) }, { u"TI020"_s, num(u"TC015"_s) },
                    { u"TI021"_s, num(u"TC016"_s) }, { u"TI022"_s, num(u"TC037"_s) },
                    { u"TI023"_s, src(u"TC012"_s) }, { u"TI024"_s, num(u"TC017"_s) },
                    { u"TI025"_s, num(u"TC018"_s) }, { u"TI026"_s, num(u"TC019"_s) }, { u"TI027"_s, 0.0 },
                    { u"TI028"_s, src(u"TC040"_s) }, { u"TI029"_s, QString() }, { u"TI030"_s, QString() },
                    { u"TI031"_s, QString() }, { u"TI032"_s, QString() }, { u"TI033"_s, u"N"_s },
                    { u"TI034"_s, src(u"TC027"_s) }, { u"TI035"_s, src(u"TC039"_s) }, { u"TI036"_s, u"N"_s },
                    { u"TI037"_s, u"N"_s }, { u"TI038"_s, u"N"_s }, { u"TI039"_s, u"N"_s },
                    { u"TI040"_s, QString() }, { u"TI041"_s, u"N"_s }, { u"TI042"_s, u"N"_s },
                    { u"TI043"_s, FCREATOR }, { u"TI044"_s, split.value(0) }, { u"TI045"_s, split.value(1) },
                    { u"TI046"_s, split.value(2) }, { u"TI047"_s, split.value(3) },
                    { u"TI048"_s, src(u"TC035"_s) }, { u"TI049"_s, secondUnit ? src(u"TC050"_s) : QString() },
                    { u"TI050"_s, secondUnit ? num(u"TC045"_s) : 0.0 },
                    { u"TI051"_s, secondUnit ? num(u"TC044"_s) : 0.0 }, { u"TI052"_s, u"N"_s },
                    { u"TI053"_s, u"N"_s }, { u"COMPANY"_s, FCOMPANY }, { u"CREATOR"_s, FCREATOR },
                    { u"USR_GROUP"_s, FUSR_GROUP }, { u"CREATE_DATE"_s, FCREATE_DATE } });
        }
        const lineUpdaters::Values keys { { u"TI001"_s, type }, { u"TI002"_s, code } };
        // The existence test needs its own plain select: a SUM without GROUP BY returns one row
        // even when no line matches, so it could not tell an empty receipt from a filled one.
        if (lineUpdaters::open(*this, Query1,
                { u"select * from $$MOCTI MOCTI "_s, u" where TI001=:TI001 and TI002=:TI002 "_s }, keys)) {
            // Runs after the insert so that the new line is counted. With lines of 40 and 60
            // arriving in turn, TH018 is first 40 and then 100. The split columns map as in
            // TUpdateMOCTH: TI044 to TH027, TI045 to TH020, TI046 to TH031 and TI047 to TH032.
            lineUpdaters::open(*this, Query1,
                { u" select SUM(TI046) AS TH031,SUM(TI047) AS TH032,SUM(TI045) AS TH020,SUM(TI044) AS TH027,"
                  u"SUM(TI019) AS TOTALNUM,SUM(TI025) AS TOTALCOST1,SUM(TI026) AS TOTALCOST2, "_s,
                    u" SUM(TI017) AS TH034 "_s, u" from $$MOCTI where TI001=:TI001 and TI002=:TI002 "_s },
                keys);
            auto sum = [&](const QString &xColumn) { return lineUpdaters::number(Query1, xColumn); };
            // Built in full before the header lookup, since that lookup reopens Query1 and the
            // sums would be gone. Fields other than the sums come from the current source row, so
            // the row handled last decides them.
            lineUpdaters::Values values { { u"TH003"_s, FConfirmDate }, { u"TH004"_s, src(u"TB010"_s) },
                { u"TH005"_s, src(u"TB005"_s) }, { u"TH006"_s, QString() }, { u"TH007"_s, currency },
                { u"TH008"_s, 1.0 }, { u"TH009"_s, 0.0 }, { u"TH010"_s, QString() },
                { u"TH011"_s, src(u"TB018"_s) }, { u"TH012"_s, src(u"TB019"_s) },
                { u"TH013"_s, src(u"TB020"_s) }, { u"TH014"_s, src(u"TB021"_s) },
                { u"TH015"_s, src(u"TB022"_s) }, { u"TH016"_s, src(u"TB023"_s) },
                { u"TH017"_s, src(u"TB024"_s) }, { u"TH018"_s, sum(u"TOTALCOST1"_s) },
                { u"TH019"_s, sum(u"TOTALCOST2"_s) }, { u"TH020"_s, sum(u"TH020"_s) }, { u"TH021"_s, 0.0 },
                { u"TH022"_s, sum(u"TOTALNUM"_s) }, { u"TH023"_s, u"N"_s }, { u"TH024"_s, u"N"_s },
                { u"TH025"_s, 0.0 }, { u"TH026"_s, u"N"_s }, { u"TH027"_s, sum(u"TH027"_s) },
                { u"TH028"_s, src(u"TB025"_s) }, { u"TH029"_s, FConfirmDate },
                { u"TH030"_s, num(u"TB026"_s) }, { u"TH031"_s, sum(u"TH031"_s) },
                { u"TH032"_s, sum(u"TH032"_s) }, { u"TH033"_s, src(u"MA055_O"_s) },
                { u"TH034"_s, secondUnit ? sum(u"TH034"_s) : 0.0 }, { u"TH035"_s, u"N"_s },
                { u"TH036"_s, u"N"_s } };
            const lineUpdaters::Values headerKeys { { u"TH001"_s, type }, { u"TH002"_s, code } };
            if (lineUpdaters::open(*this, Query1,
                    { u"select * from $$MOCTH MOCTH "_s, u" where TH001=:TH001 and TH002=:TH002 "_s },
                    headerKeys)) {
                // FLAG has to be read while Query1 still stands on the header; the update that
                // follows reuses the query. Each refresh moves the flag on through nextFlag, so a
                // receipt of three new lines moves it twice after the insert.
                OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
                NewFlag = nextFlag(OldFlag);
                values << headerKeys << std::pair { u"FLAG"_s, QVariant(NewFlag) };
                lineUpdaters::exec(*this, Query1,
                    { u"UPDATE $$MOCTH SET TH003=:TH003 ,TH004=:TH004 ,TH005=:TH005 "
                      u",TH006=:TH006,TH007=:TH007,"
                      u"TH008=:TH008 ,TH009=:TH009 ,TH010=:TH010 , "_s,
                        u" TH011=:TH011 ,TH012=:TH012 ,TH013=:TH013 ,TH014=:TH014 ,TH015=:TH015 "
                        u",TH016=:TH016,"
                        u"TH017=:TH017 ,TH018=:TH018 ,TH019=:TH019 ,TH020=:TH020 , "_s,
                        u" TH021=:TH021 ,TH022=:TH022 ,TH023=:TH023 ,TH024=:TH024 ,TH025=:TH025 "
                        u",TH026=:TH026,"
                        u"TH027=:TH027 ,TH028=:TH028 ,TH029=:TH029,TH030=:TH030, "_s,
                        u" TH031=:TH031,TH032=:TH032,TH033=:TH033,TH034=:TH034,TH035=:TH035,FLAG=:FLAG,TH036="
                        u":TH036,"
                        u"TH037='N',TH038=0 "_s,
                        u" where TH001=:TH001 and TH002=:TH002 "_s },
                    values);
            } else {
                // The update writes TH037 and TH038 as literals in its SQL, so they are missing
                // from the shared values and the insert has to bind them. The creation fields are
                // added here too, which keeps an update from overwriting them.
                values << headerKeys << std::pair { u"TH037"_s, QVariant(u"N"_s) }
                       << std::pair { u"TH038"_s, QVariant(0.0) }
                       << std::pair { u"COMPANY"_s, QVariant(FCOMPANY) }
                       << std::pair { u"CREATOR"_s, QVariant(FCREATOR) }
                       << std::pair { u"USR_GROUP"_s, QVariant(FUSR_GROUP) }
                       << std::pair { u"CREATE_DATE"_s, QVariant(FCREATE_DATE) };
                lineUpdaters::exec(*this, Query1,
                    manufacturing::insertLines(u"MOCTH"_s,
                        { u"TH001 ,TH002 ,TH003 ,TH004 ,TH005 ,TH006,TH007,TH008 ,TH009 ,TH010 , "_s,
                            u" TH011 ,TH012 ,TH013 ,TH014 ,TH015 ,TH016,TH017 ,TH018 ,TH019 ,TH020 , "_s,
                            u" TH021 ,TH022 ,TH023 ,TH024 ,TH025 ,TH026,TH027 ,TH028 ,TH029 ,TH030,TH031 "
                            u",TH032 ,"
                            u"TH033 ,TH034,TH035 ,TH036, "_s,
                            u" TH037,TH038, "_s }),
                    values);
            }
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(u"MOCTI"_s, 846, e);
    }
}
