/*
 * Turns grouped voucher rows and stored period data into the amounts of a tax return, then stores
 * the return row and saves its media lines. ExtractOption fixes the period and company list that
 * the later queries depend on. DoSUM_TAXMC sends each row through sumVoucherRow into the series
 * maps FSum and FTax, splits tax-included sums, folds in the vouchers whose tax was already
 * separate, and ends in the job's Do6_3. DoTotals, Cells401 and CarryCredit share the FFD members
 * as working state and build on each other in that order. DoClear must come before a fresh summing
 * pass, because the sums accumulate.
 */
#include "taxreturn/ReturnAmounts.h"

#include "core/Global.h"
#include "core/NumberUtils.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"
#include "platform/db/Connection.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The input series of a format code ("2126" for 21 and 26), empty for an output format.
QString inputSeries(const QString &xFormat)
{
    if (xFormat == u"21"_s || xFormat == u"26"_s)
        return u"2126"_s;
    if (xFormat == u"22"_s || xFormat == u"27"_s)
        return u"2227"_s;
    if (xFormat == u"23"_s || xFormat == u"24"_s)
        return u"2324"_s;
    // Each of these formats is a series of its own. Format 29 still ends up with the 23/24
    // returns, but not until Do6_2 folds it in.
    if (xFormat == u"25"_s || xFormat == u"28"_s || xFormat == u"29"_s)
        return xFormat;
    return QString();
}

// The counterpart for output formats: 33 and 34 share one series, which the totals subtract, and
// an unknown format gives an empty string that callers take as "do not sum".
QString outputSeries(const QString &xFormat)
{
    if (xFormat == u"33"_s || xFormat == u"34"_s)
        return u"3334"_s;
    if (xFormat == u"31"_s || xFormat == u"32"_s || xFormat == u"35"_s || xFormat == u"36"_s)
        return xFormat;
    return QString();
}

// The tax-included series, in the order the tax counter is asked.
const QStringList kIncludedSeries { u"2126A"_s, u"2126B"_s, u"2227A"_s, u"2227B"_s, u"2324A"_s, u"2324B"_s,
    u"25A"_s, u"25B"_s, u"28A"_s, u"28B"_s, u"31"_s, u"32"_s, u"35"_s, u"36"_s, u"3334"_s };

} // namespace

QString ReturnAmountsJob::mgName(int xColumn)
{
    return u"MG"_s + QString::number(xColumn).rightJustified(3, u'0');
}

QString ReturnAmountsJob::DeclarationType() const
{
    return Fcbo03 == 2 ? u"1"_s : Fcbo03 == 3 ? u"2"_s : u"0"_s;
}

int ReturnAmountsJob::ChoiceNumber(const QString &xName)
{
    // Text that is no number converts to 0 and so falls back to choice 1 as well.
    const int value = plat::trim(Option(xName)).toInt();
    return value < 1 ? 1 : value;
}

VoucherPeriod ReturnAmountsJob::VoucherMonths()
{
    const MonthSpan start = MonthSpan::of(Fme02, Fme02);
    QStringList companies;
    // Element 0 of FCompany is an empty placeholder and must not reach the joined company list.
    for (const QVariant &company : FCompany)
        if (!company.toString().isEmpty())
            companies << company.toString();
    // The span ends one month after the starting month; if no month can be read from Fme02, the
    // span ends where it starts.
    return VoucherPeriod::over(VoucherUse::Reads, Fme02,
        start.isEmpty() ? Fme02 : MonthSpan::monthText(start.first + 1), companies.join(u','));
}

bool ReturnAmountsJob::ExtractOption()
{
    // The base conditions come first; a refusal there ends the extraction before any member of
    // this class is set.
    if (!BatchJob::ExtractOption())
        return false;
    try {
        Fcbo01 = ChoiceNumber(u"cbo01"_s);
        Fcbo03 = ChoiceNumber(u"cbo03"_s);
        if (!ZtStoredValue(vt_YYMM, plat::trim(Option(u"me02"_s)), Fme02))
            return ConditionRefused(u"me02"_s);
        Fed04 = plat::trim(Option(u"ed04"_s));
        // The company names the files and the return: one the companies do not hold is refused.
        QVariant found;
        if (!Fed04.isEmpty()
            && !(dm->GetCheckData(nullptr, u"TAXMA"_s, u"V01"_s, QVariantList { Fed04 }, false, found)
                && found.toList().value(0).toInt() >= 1))
            return ConditionRefused(u"ed04"_s, u"資料輸入錯誤!"_s);
        Fed08 = plat::trim(Option(u"ed08"_s));
        Fchk07 = OptionFlag(u"chk07"_s) ? u"Y"_s : u"N"_s;
        Fsp06 = OptionList(u"sp06"_s);
        // The units of a head-office declaration, the head office among them; else the one company.
        FCompany = QVariantList { QString() };
        // With units A and B and declaring company C the list becomes empty, A, B, C. Exactly one
        // unit, or any other mode, gives just empty, C, so the chosen unit is then not used here.
        if (Fcbo03 == 2 && Fsp06.size() != 1) {
            for (const QString &unit : Fsp06)
                FCompany << unit;
            if (!Fsp06.contains(Fed04))
                FCompany << Fed04;
        } else {
            FCompany << Fed04;
        }
    } catch (const std::exception &e) {
        // A failure while reading conditions becomes an error line and a false result, and does
        // not leave this method as an exception.
        FConditionFault = plat::errorText(e);
        addResultError(FConditionFault);
        return false;
    }
    return true;
}

void ReturnAmountsJob::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    FSUM2X3 = 0;
    FSUM2X4 = 0;
    FHaveMainSQL = false;
    PrepareSQL(&qryMain, u"SELECT * FROM $$TAXMA WHERE 1=1"_s + companyWhere(u"MA001"_s, Fed04));
}

QString ReturnAmountsJob::companyWhere(const QString &xColumn, const QVariant &xCompany) const
{
    // BuildWhereIn needs a statement to extend, but just the separate clause is used. The result
    // starts with "and", so callers must append it after an existing WHERE; an empty clause adds
    // no restriction.
    QString where = u" WHERE 1=1"_s, clause;
    BuildWhereIn(where, xColumn, xCompany, clause);
    return clause.isEmpty() ? QString() : u" and "_s + clause;
}

void ReturnAmountsJob::Do4(const QVariant &xCompany)
{
    const QString period = QuotedStr(Fme02);
    // The inner query finds each company's greatest ME002 below the period, and the join keeps
    // that row alone. A company with two earlier periods thus contributes ME019 of the later one,
    // not the sum of both. The comparison is strict, so the period being declared is never its own
    // source.
    JustDoSQL(&qryOther,
        u"SELECT SUM(ME019) PRO_FD115 FROM $$TAXME TAXME INNER JOIN (SELECT ME001 TEMP_ME001,MAX(ME002) "
        u"TEMP_ME002 FROM $$TAXME WHERE ME002<"_s
            + period + u" GROUP BY ME001) TEMP_ME ON ME001=TEMP_ME001 AND ME002=TEMP_ME002 WHERE ME002<"_s
            + period + u" "_s + companyWhere(u"ME001"_s, xCompany),
        FqryTemp, 0, true);
    FPRO_FD115 = qryOther.isEmpty() ? 0 : qryOther.fieldByName(u"PRO_FD115"_s).asFloat();
    qryOther.close();
}

void ReturnAmountsJob::SumReturnData(const QVariant &xCompany, const QList<int> &xExtra)
{
    QStringList sums;
    QList<int> columns { 4, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31,
        32, 33, 34, 35, 36, 37 };
    for (int column : columns + xExtra) {
        const QString name = u"ME"_s + QString::number(column).rightJustified(3, u'0');
        // The alias repeats the column name because the result is stored under its field name,
        // which is what ME() looks up.
        sums << u"SUM("_s + name + u") "_s + name;
    }
    JustDoSQL(&qryOther,
        u"SELECT "_s + sums.join(u',') + u" FROM $$TAXME TAXME WHERE ME002="_s + QuotedStr(Fme02) + u" "_s
            + companyWhere(u"ME001"_s, xCompany),
        FqryTemp, 0, true);
    // Cleared before the row is read, so values of a previous company or pass cannot survive an
    // empty result.
    FMESums.clear();
    if (!qryOther.isEmpty())
        for (int i = 0; i < qryOther.fieldCount(); ++i)
            FMESums.insert(qryOther.field(i)->fieldName().toUpper(), qryOther.field(i)->asFloat());
}

void ReturnAmountsJob::DoClear()
{
    // The carried credit FPRO_FD115 and the sums in FMESums are not reset here; Do4 and
    // SumReturnData replace them on their own.
    FSum.clear();
    FTax.clear();
    FSUM00A = FSUM00B = FSUM00C = FMONEY = 0;
    FNOTAX31 = FNOTAX32 = FNOTAX3334 = FNOTAX35 = FNOTAX36 = 0;
    FSUM2X3 = FSUM2X4 = 0;
    FTOTSUMA = FTOTSUMB = FTOTTAXA = FTOTTAXB = FTOTSUM = FTOTTAX = FNOTAX = FTOT00 = 0;
    FFD25 = FFD26 = FFD48 = FFD49 = FFD50 = FFD51 = FFD65 = FFD66 = FFD74 = FFD75 = FFD76 = 0;
    FFD103 = FFD104 = FFD105 = FFD106 = FFD107 = FFD108 = FFD109 = FFD110 = FFD111 = 0;
    FFD112 = FFD113 = FFD114 = FFD115 = 0;
}

void ReturnAmountsJob::ReadVoucherRow()
{
    // The codes are trimmed because the series and kind tests compare them exactly; a padded "21 "
    // would match no series.
    FMC004 = plat::trim(qryTemp.fieldByName(u"MC004"_s).asString());
    FMC012 = plat::trim(qryTemp.fieldByName(u"MC012"_s).asString());
    FMC014 = plat::trim(qryTemp.fieldByName(u"MC014"_s).asString());
    FMC026 = plat::trim(qryTemp.fieldByName(u"MC026"_s).asString());
    FMC027 = plat::trim(qryTemp.fieldByName(u"MC027"_s).asString());
    FMC011 = qryTemp.fieldByName(u"SUM_MC011"_s).asFloat();
    FMC013 = qryTemp.fieldByName(u"SUM_MC013"_s).asFloat();
}

void ReturnAmountsJob::DoSUM_TAXMC()
{
    FUPD_SUM2X = false;
    // The period's rows (a row for each invoice in the 401 return) are read forward, a chunk at a time.
    RunSQLInChunks(
        &qryTemp, FqryTemp, kChunkRows,
        [this] {
            for (; !qryTemp.eof(); qryTemp.next())
                sumVoucherRow();
            return true;
        },
        true);
    // The split has to run before Do6_2: until then the plain series hold tax-included sums, while
    // the C, D and output "A" series are already net and must not be split again.
    if (Fchk07 == u"Y"_s)
        DoCallCounter();
    else
        DoNotCallCounter();
    Do6_2();
    Do6_3();
}

void ReturnAmountsJob::sumVoucherRow()
{
    ReadVoucherRow();
    // Input vouchers with MC014 3 or 4 are collected apart, since DoSum0 and DoSum1 give input
    // formats a series just for 1 and 2.
    if (FMC004.startsWith(u'2') && (FMC014 == u"3"_s || FMC014 == u"4"_s)) {
        FUPD_SUM2X = true;
        // Kind 1 keeps the tax apart, so it is added back: 100 plus 5 counts as 105. Formats 23
        // and 24 are returns and count negatively, here as -105. Other kinds use MC011 alone.
        double value = FMC012 == u"1"_s ? FMC011 + FMC013 : FMC011;
        if (FMC004 == u"23"_s || FMC004 == u"24"_s)
            value = -value;
        (FMC014 == u"3"_s ? FSUM2X3 : FSUM2X4) += value;
    }
    if (FMC012 == u"0"_s)
        DoSum0();
    else if (FMC012 == u"1"_s)
        DoSum1();
    else if (FMC012 == u"2"_s && FMC004.startsWith(u'3'))
        DoSum2();
    else if (FMC012 == u"3"_s && SumsUntaxed())
        DoSum3();
}

void ReturnAmountsJob::DoSum0()
{
    const QString input = inputSeries(FMC004);
    QString series;
    // Format 21 with MC014 1 lands in 2126A, with 2 in 2126B. Format 29 takes the else branch,
    // where outputSeries is empty, so a kind 0 voucher of that format is not summed.
    if (!input.isEmpty() && input != u"29"_s)
        series = FMC014 == u"1"_s ? input + u'A' : FMC014 == u"2"_s ? input + u'B' : QString();
    else
        series = outputSeries(FMC004);
    if (series.isEmpty())
        return;
    FSum[series] += FMC011;
    FTax[series] += FMC013;
}

void ReturnAmountsJob::DoSum1()
{
    // Vouchers with separate tax use their own keys, such as 2126C for 2126A, 2126D for 2126B and
    // 31A for 31, to keep them out of the tax-included split.
    const QString input = inputSeries(FMC004);
    QString series;
    if (!input.isEmpty())
        series = FMC014 == u"1"_s ? input + u'C' : FMC014 == u"2"_s ? input + u'D' : QString();
    else if (!outputSeries(FMC004).isEmpty())
        series = outputSeries(FMC004) + u'A';
    if (series.isEmpty())
        return;
    FSum[series] += FMC011;
    FTax[series] += FMC013;
}

void ReturnAmountsJob::DoSum3()
{
    // Amounts stay positive for 33 and 34 too; DoTotals does the subtraction. No tax is summed for
    // this kind.
    if (FMC004 == u"31"_s)
        FNOTAX31 += FMC011;
    else if (FMC004 == u"32"_s)
        FNOTAX32 += FMC011;
    else if (FMC004 == u"33"_s || FMC004 == u"34"_s)
        FNOTAX3334 += FMC011;
    else if (FMC004 == u"35"_s)
        FNOTAX35 += FMC011;
    else if (FMC004 == u"36"_s)
        FNOTAX36 += FMC011;
}

void ReturnAmountsJob::DoCallCounter()
{
    const QString currency = GetSystemValue(u"Sys003"_s);
    for (const QString &series : kIncludedSeries) {
        // The counter's answer replaces both amounts: element 0 is the tax and element 1 the net
        // sum, so the tax added up from the vouchers is discarded. Every series is asked, even one
        // with no vouchers, which goes in as 0. A short answer throws, which leaves the earlier
        // series already split.
        const QVariantList result
            = dm->GetCounter(u"Tax"_s, QVariantList { currency, FSum.value(series), u"Y"_s },
                    QVariantList { FCompanyID, FDBName })
                  .toList();
        if (result.size() < 2)
            throw plat::Error(u"Tax counter: no answer for "_s + series);
        FSum[series] = result[1].toDouble();
        FTax[series] = result[0].toDouble();
    }
}

void ReturnAmountsJob::DoNotCallCounter()
{
    // Here the vouchers' own tax is kept: a tax-included 1050 with tax 50 leaves a net sum of
    // 1000.
    for (const QString &series : kIncludedSeries)
        FSum[series] = FSum.value(series) - FTax.value(series);
}

void ReturnAmountsJob::Do6_2()
{
    // Net C and D amounts join the A and B series that the split has just made net. The sources
    // are not cleared, so a second call on the same sums would count them twice.
    for (const QString &base : { u"2126"_s, u"2227"_s, u"25"_s, u"28"_s }) {
        for (QHash<QString, double> *sums : { &FSum, &FTax }) {
            (*sums)[base + u'A'] += sums->value(base + u'C');
            (*sums)[base + u'B'] += sums->value(base + u'D');
        }
    }
    // Returns of format 29 are folded into the 23/24 series, so DoTotals subtracts them together.
    for (QHash<QString, double> *sums : { &FSum, &FTax }) {
        (*sums)[u"2324A"_s] += sums->value(u"2324C"_s) + sums->value(u"29C"_s);
        (*sums)[u"2324B"_s] += sums->value(u"2324D"_s) + sums->value(u"29D"_s);
        for (const QString &series : { u"31"_s, u"32"_s, u"35"_s, u"36"_s, u"3334"_s })
            (*sums)[series] += sums->value(series + u'A');
    }
}

void ReturnAmountsJob::DoTotals()
{
    const auto total = [](const QHash<QString, double> &s, QChar part) {
        const auto v = [&](const QString &base) { return s.value(base + part); };
        // The 2324 series holds returns as positive amounts, hence the minus; 3334 is treated the
        // same way on the sales side.
        return v(u"2126"_s) + v(u"25"_s) + v(u"2227"_s) + v(u"28"_s) - v(u"2324"_s);
    };
    FTOTSUMA = total(FSum, u'A');
    FTOTSUMB = total(FSum, u'B');
    FTOTTAXA = total(FTax, u'A');
    FTOTTAXB = total(FTax, u'B');
    const auto sales = [](const QHash<QString, double> &s) {
        return s.value(u"31"_s) + s.value(u"32"_s) + s.value(u"35"_s) + s.value(u"36"_s) - s.value(u"3334"_s);
    };
    FTOTSUM = sales(FSum);
    FTOTTAX = sales(FTax);
    FNOTAX = FNOTAX31 + FNOTAX35 + FNOTAX32 + FNOTAX36 - FNOTAX3334;
    FTOT00 = FSUM00A + FSUM00B - FSUM00C;

    // SumReturnData must have filled FMESums, and Do4 FPRO_FD115, before these cells are set;
    // otherwise they take zeros or values of an earlier pass.
    FFD48 = ME(u"ME014"_s) + FTOTSUMA;
    FFD49 = ME(u"ME015"_s) + FTOTSUMB;
    FFD74 = ME(u"ME018"_s);
    FFD108 = FPRO_FD115;
    // A negative term would lower the refund limit below what is refundable.
    FFD113 = RoundDec(0, std::max(FTOT00, 0.0) * 0.05 + std::max(FTOTTAXB, 0.0));
}

void ReturnAmountsJob::SumZeroRate(bool xExported, bool xOffsetsExport)
{
    // Returns are tested first, so they never reach the sales branches. FTOT00 is built from
    // FSUM00A, FSUM00B and FSUM00C, so whatever goes to FMONEY stays out of that total. xExported
    // matters just for format 36 with MC027 equal to 1.
    if (FMC004 == u"33"_s || FMC004 == u"34"_s) {
        if (xOffsetsExport)
            FMONEY -= FMC011;
        else
            FSUM00C += FMC011;
    } else if (FMC027 != u"1"_s) {
        FSUM00B += FMC011;
    } else if (xExported && FMC004 == u"36"_s) {
        FMONEY += FMC011;
    } else {
        FSUM00A += FMC011;
    }
}

void ReturnAmountsJob::Cells401()
{
    // Uses the results of DoTotals, which must run first.
    FFD25 = FTOTSUM + FTOT00;
    FFD26 = FFD50 = FFD51 = FFD65 = FFD66 = FFD75 = FFD76 = 0;
    FFD103 = FFD104 = FFD105 = FFD106 = FFD109 = 0;
    FFD107 = FTOTTAXA + FTOTTAXB;
    FFD110 = FFD107 + FFD108;
    // Input tax plus carried credit is set against output tax. With FTOTTAX 500, input tax 300 and
    // credit 50, FFD110 is 350, FFD111 is 150 and FFD112 is -150. The two cells are opposites
    // until CarryCredit clears the side that does not apply.
    FFD111 = FTOTTAX - FFD110;
    FFD112 = FFD110 - FTOTTAX;
}

void ReturnAmountsJob::CarryCredit()
{
    // FFD112 and FFD114 must be final by now. With FFD112 200 and a refund of 120, 80 is carried
    // and FFD111 becomes 0. A refund above the credit carries 0, never a negative amount.
    FFD115 = FFD112 - FFD114;
    if (FFD111 > 0) {
        FFD112 = FFD113 = FFD114 = FFD115 = 0;
    } else {
        FFD111 = 0;
        if (FFD115 < 0)
            FFD115 = 0;
    }
}

// ----- storing and the media file

void ReturnAmountsJob::AppendSeries(QVariantList &xValues, const QHash<QString, double> &xAmounts) const
{
    // The order is positional: 25 comes before 2227, unlike in kIncludedSeries, and must match the
    // columns of the prepared insert. A series without vouchers gives 0.
    for (const QString &series :
        { u"2126A"_s, u"2126B"_s, u"25A"_s, u"25B"_s, u"2227A"_s, u"2227B"_s, u"2324A"_s, u"2324B"_s })
        xValues << xAmounts.value(series);
}

bool ReturnAmountsJob::StoreReturn(TADOQuery &xInsert, const QVariantList &xValues)
{
    // The first value must be MG001 and the last MG091, because together they identify the stored
    // row for later calls.
    const QString row = u"MG001="_s + QuotedStr(xValues.value(0).toString()) + u" AND MG091="_s
        + QuotedStr(xValues.last().toString());
    try {
        plat::db::Transaction transaction(BatchConnect);
        TADOQuery remove;
        remove.connection = &BatchConnect;
        QString keep;
        // The delete covers all companies of the run, so storing a second return would remove the
        // first without these exclusions. In a reused job object StartStoring must clear the list,
        // or rows of the earlier run would be kept too.
        for (const QString &stored : m_stored)
            keep += u" AND NOT ("_s + stored + u')';
        JustDoSQL(&remove,
            u"DELETE $$TAXMG WHERE MG002="_s + QuotedStr(Fme02) + u" "_s + companyWhere(u"MG001"_s, FCompany)
                + keep,
            FqryTemp, 0, true);
        if (!RunSQL(&xInsert, xValues, 0, false)) {
            transaction.rollback();
            return false;
        }
        transaction.commit();
        // Remembered after the commit, so a row that failed to store is never shielded from a
        // later delete.
        m_stored << row;
        ++FCommits;
        return true;
    } catch (const std::exception &e) {
        addResultError(plat::errorText(e));
        return false;
    }
}

bool ReturnAmountsJob::SaveMediaLines(const QString &xFile, const QList<QByteArray> &xLines)
{
    QByteArray bytes;
    // Everything is joined in memory first, so the file is saved in one call; the last line gets
    // its line end too.
    for (const QByteArray &line : xLines)
        bytes += line + "\r\n";
    QString error;
    if (plat::saveFileAtomically(plat::paths::toLocal(xFile), bytes, error))
        return true;
    AddMediaFileError(error);
    return false;
}

void ReturnAmountsJob::AddMediaFileError(const QString &xDetail)
{
    addResultError(
        u"ERROR MSG:"_s + MsgStr(u"B"_s, u"100050"_s, u"無法開啟寫入媒體檔案"_s) + u"!! "_s + xDetail);
}

void ReturnAmountsJob::AddReturnNotKept(const QString &xCompany)
{
    addResultError(u"申報公司:"_s + xCompany + u" 申報書未寫入媒體檔,不保存申報資料"_s);
}
