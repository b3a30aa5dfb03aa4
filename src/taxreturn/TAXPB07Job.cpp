/*
 * Writes the fixed-width media file of zero-rate sales vouchers for one company and one period.
 * The period end is looked up first and bounds the main query; then each batch step turns the
 * current voucher row into one line. The lines gather in a file object that takes the place of the
 * target only when the run ends without being stopped. The setup step must therefore come before
 * the first line and the exit step after the last.
 */
#include "taxreturn/TAXPB07Job.h"

#include "core/SqlBuilders.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/Codepage.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

TAXPB07Job::TAXPB07Job(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"TAXPB07"_s;
    Caption = Title();
    DeclareCondition(u"ed01"_s, u"選擇申報公司"_s, ConditionKind::Text).required = true;
    DeclareCondition(u"me02"_s, u"選擇所屬起始年月"_s, ConditionKind::Text, vt_YYMM).required = true;
    DeclareCondition(u"ed04"_s, u"媒體檔案名稱"_s, ConditionKind::Text)
        .namesFile(JobCondition::FileName::Path)
        .required
        = true;
    DeclareCondition(u"chk03"_s, u"發票號碼空白者,不寫入開立年月"_s, ConditionKind::Flag, vt_String, u"N"_s);
    RequiredFields = u"ed01,me02,ed04"_s;
    FReadsForward = true;
}

QString TAXPB07Job::Title()
{
    return u"銷項零稅率憑證媒體產生作業(TAXB07)"_s;
}

bool TAXPB07Job::ExtractOption()
{
    if (!BatchJob::ExtractOption())
        return false;
    try {
        FCompany = plat::trim(Option(u"ed01"_s));
        // The start month is converted to its stored form, since the queries compare it as text
        // with the database columns. A month that does not convert refuses the condition.
        if (!ZtStoredValue(vt_YYMM, plat::trim(Option(u"me02"_s)), FStartMonth))
            return ConditionRefused(u"me02"_s);
        FChk03 = OptionFlag(u"chk03"_s) ? u"Y"_s : u"N"_s;
        FileName = plat::trim(Option(u"ed04"_s));
    } catch (const std::exception &e) {
        FConditionFault = plat::errorText(e);
        addResultError(FConditionFault);
        return false;
    }
    return true;
}

void TAXPB07Job::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    JustDoSQL(&qryOther,
        u" SELECT ME003 FROM $$TAXME WHERE ME001="_s + QuotedStr(FCompany) + u" AND ME002="_s
            + QuotedStr(FStartMonth) + u" "_s,
        FqryTemp, 0, true);
    FEndMonth = qryOther.isEmpty() ? QString() : plat::trim(qryOther.fieldByName(u"ME003"_s).asString());
    qryOther.close();
    // Without a return row, or with a blank end month in it, the period shrinks to the start month
    // alone, so the range in the query below still has two ends.
    if (FEndMonth.isEmpty())
        FEndMonth = FStartMonth;
    QString where
        = u" WHERE MC012='2' AND MC004 IN ('31','32','35','36') AND NOT((MC026='4') AND MC027=1 AND "
          u"MC004='36')  AND MC002 BETWEEN "_s
        + QuotedStr(FStartMonth) + u" AND "_s + QuotedStr(FEndMonth) + u" "_s;
    // BuildWhereIn works on a scratch condition, and only the clause it hands back is joined to
    // the real one.
    QString scratch = u" WHERE 1=1"_s, clause;
    BuildWhereIn(scratch, u"MC001"_s, FCompany, clause);
    if (!clause.isEmpty())
        where += u" AND "_s + clause;
    PrepareSQL(&qryMain,
        u" SELECT MC009,MA011,MA012,MC005,MC002,SUBSTRING(MC007,1,6) AS MC007,MC010,MC008,MC026,MC027,MC029,"
        u"MC030,MC011,MC031  FROM $$TAXMC TAXMC INNER JOIN $$TAXMA TAXMA ON MC001=MA001 "_s
            + where + u" ORDER BY MC002,MC007,MC010 "_s);
}

void TAXPB07Job::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    // Drops a file object left from an earlier run, so DoOneBatch cannot append to it if opening
    // fails now.
    m_file.reset();
    FOpened = true;
    QString error;
    const QString local = plat::paths::toLocal(FileName);
    if (!FileName.isEmpty() && QDir().mkpath(QFileInfo(local).absolutePath())) {
        addResult(u" OPEN TEXT FILE!"_s);
        // No voucher: the file is empty. Otherwise it replaces the earlier one only once
        // the run reached its end (OnBatchExit); a stopped run leaves that one as it was.
        if (qryMain.isEmpty() ? plat::saveFileAtomically(local, QByteArray(), error) : true) {
            m_file = std::make_unique<plat::FileInParts>(local);
            // The period printed in each line is the end month: 202402 becomes 11302.
            m_period = RocDate(FEndMonth.left(6));
            return;
        }
    }
    addResultError(u"ERROR MSG : CAN NOT OPEN TEXT FILE!"_s);
    addResultError(
        u"ERROR MSG:"_s + MsgStr(u"B"_s, u"100050"_s, u"無法開啟寫入媒體檔案"_s) + u"!! "_s + error);
    FOpened = false;
}

// Tries xMA011 first and xMA012 second, and returns at the first exact match with a name in the
// table. Text with more than the bare name, such as a full address, does not match. When neither
// matches the result is A.
QString TAXPB07Job::CountyCode(const QString &xMA011, const QString &xMA012)
{
    static const std::pair<const char16_t *, const char16_t *> table[]
        = { { u"台北市", u"A" }, { u"北市", u"A" }, { u"台中市", u"B" }, { u"基隆市", u"C" },
              { u"台南市", u"D" }, { u"高雄市", u"E" }, { u"台北縣", u"F" }, { u"新北市", u"F" },
              { u"宜蘭縣", u"G" }, { u"桃園縣", u"H" }, { u"桃園市", u"H" }, { u"嘉義市", u"I" },
              { u"新竹縣", u"J" }, { u"苗栗市", u"K" }, { u"台中縣", u"L" }, { u"南投縣", u"M" },
              { u"彰化縣", u"N" }, { u"新竹市", u"O" }, { u"雲林縣", u"P" }, { u"嘉義縣", u"Q" },
              { u"台南縣", u"R" }, { u"高雄縣", u"S" }, { u"花蓮縣", u"U" }, { u"屏東縣", u"T" },
              { u"台東縣", u"V" }, { u"金門縣", u"W" }, { u"澎湖縣", u"X" }, { u"連江縣", u"Z" } };
    for (const QString &name : { xMA011, xMA012 }) {
        // "臺" and "台" are the same county.
        const QString key = plat::trim(name).replace(u'臺', u'台');
        for (const auto &[county, code] : table)
            if (key == QString::fromUtf16(county))
                return QString::fromUtf16(code);
    }
    return u"A"_s;
}

// Turns a date whose year has four digits into the calendar that counts from 1911, with the year
// padded to three digits: 20240315 becomes 1130315 and 201002 becomes 09902. The text after the
// year is kept, so months and full dates both work.
QString TAXPB07Job::RocDate(const QString &xDate)
{
    return ZeroPad(3, plat::strToInt(xDate.left(4)) - 1911) + xDate.mid(4);
}

// Builds one record by position. The widths add up to 83, and the columns have no separators, so a
// changed width shifts what follows it. Missing values are padded with blanks to keep their place.
QString TAXPB07Job::Line(const QString &xPeriod)
{
    const auto text
        = [this](const QString &column) { return plat::trim(qryMain.fieldByName(column).asString()); };
    const auto right = [](const QString &value, int width) { return PadRightAnsi(value, { width }); };
    const QString number = text(u"MC010"_s), issued = text(u"MC007"_s), proof = text(u"MC027"_s),
                  settled = text(u"MC031"_s);
    // The issue month stays blank when the voucher has none, or when chk03 is set and the invoice
    // number is empty.
    const bool noIssue = issued.isEmpty() || (FChk03 == u"Y"_s && number.isEmpty());
    const bool byCustoms = proof != u"1"_s;
    QString line = right(text(u"MC009"_s), 8);
    line += right(CountyCode(text(u"MA011"_s), text(u"MA012"_s)), 1);
    line += right(text(u"MC005"_s), 9);
    line += right(xPeriod, 5);
    line += right(noIssue ? QString() : RocDate(issued.left(6)), 5);
    line += right(number.left(10), 10);
    line += right(text(u"MC008"_s), 8);
    line += right(text(u"MC026"_s), 1);
    line += right(proof, 1);
    // These two columns are filled only when MC027 is not 1; otherwise they keep their 2 and 14
    // places as blanks.
    line += right(byCustoms ? text(u"MC029"_s) : QString(), 2);
    line += right(byCustoms ? text(u"MC030"_s).left(14) : QString(), 14);
    // The amount is the one column filled from the left with zeros: 1500 becomes 000000001500.
    line += PadLeftAnsi(plat::floatToStr(qryMain.fieldByName(u"MC011"_s).asFloat()), { 12, '0' });
    line += right(settled.isEmpty() ? QString() : RocDate(settled), 7);
    return line;
}

void TAXPB07Job::DoOneBatch()
{
    // m_file is null when the target could not be opened, and the row is then passed over.
    if (m_file)
        m_file->append(plat::codepage::toAnsi(Line(m_period)) + "\r\n");
}

void TAXPB07Job::OnBatchExit()
{
    BatchJob::OnBatchExit();
    // Not placed when stopped: the earlier file stays as it was.
    const std::unique_ptr<plat::FileInParts> file = std::move(m_file);
    if (!FOpened || !file || StopRequested())
        return;
    QString error;
    if (!file->commit(error))
        addResultError(u"ERROR MSG : INSERT TEXT FILE ERROR!!"_s);
}

QN_REGISTER_JOB(TAXPB07Job, "TAXPB07")
