/*
 * Loads the readable *.TXT files of a folder into TAXWJ, one transaction to a file, and stops at
 * the first that fails. MakeMainSQL prepares the queries, OnBatchEnter fills FDates from TAXWG,
 * and FreeBatch hands the files to importFile one after another, so FDates has to be complete
 * before the first insert. The business number comes from the file name, the figures from fixed
 * byte positions in each line.
 */
#include "vouchermedia/TAXPB113Job.h"

#include "core/DateKinds.h"
#include "core/Global.h"
#include "data/dmBase.h"
#include "jobs/JobRegistry.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"
#include "platform/db/Connection.h"
#include "vouchermedia/VoucherMedia.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

TAXPB113Job::TAXPB113Job(TdmBase *xDm) : BatchJob(xDm)
{
    PRID = u"TAXPB113"_s;
    Caption = Title();
    CheckPower = true;
    AllowStop = false;
    for (TADOQuery *query : { &InsertTAXWJ, &qryDates, &DeleteTAXWJ })
        query->connection = &BatchConnect;
    DeclareCondition(u"rgWJ002"_s, u"選擇年月"_s, ConditionKind::Range, vt_YYMM).required = true;
    DeclareCondition(u"edPath"_s, u"匯入媒體檔路徑(統編.TXT)"_s, ConditionKind::Text)
        .namesFile(JobCondition::FileName::Path)
        .required
        = true;
    DeclareCondition(u"chkDelete"_s, u"先刪除中間檔資料"_s, ConditionKind::Flag, vt_String, u"Y"_s);
    RequiredFields = u"rgWJ002,edPath"_s;
}

QString TAXPB113Job::Title()
{
    return u"媒體申報檔匯入中間檔(TAXPB113)"_s;
}

void TAXPB113Job::InitDefaults()
{
    // From two months before the current one to the month before it.
    const QDate today = plat::now().date();
    const QString from = today.addMonths(-2).toString(u"yyyyMM"_s);
    const QString to = today.addMonths(-1).toString(u"yyyyMM"_s);
    SetDefault(u"rgWJ002"_s, YmToDisplay(from) + u'～' + YmToDisplay(to));
}

QStringList TAXPB113Job::MediaFiles(const QString &xFolder)
{
    QDir folder(plat::paths::toLocal(xFolder));
    const QStringList names
        = folder.entryList(QStringList { u"*.TXT"_s }, QDir::Files | QDir::Readable, QDir::Name);
    QStringList files;
    for (const QString &name : names)
        files << folder.filePath(name);
    return files;
}

QString TAXPB113Job::FileText(const QByteArray &xBytes)
{
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(xBytes);
    if (encoding) {
        // The decoder strips the byte-order mark from the text; left in, it would shift the
        // columns of the first line.
        QStringDecoder decoder(*encoding);
        return decoder.decode(xBytes);
    }
    return plat::codepage::fromAnsi(xBytes);
}

void TAXPB113Job::MakeMainSQL()
{
    BatchJob::MakeMainSQL();
    FHaveMainSQL = false;
    QStringList columns, markers;
    // Builds WJ001 to WJ018 and the matching markers in one order; importFile has to list its
    // values in that same order.
    for (int column = 1; column <= 18; ++column) {
        columns << u"WJ"_s + QString::number(column).rightJustified(3, u'0');
        markers << u':' + columns.last();
    }
    PrepareSQL(&InsertTAXWJ,
        u"INSERT INTO $$TAXWJ ("_s + columns.join(u',') + u") VALUES ("_s + markers.join(u',') + u')');
    QString dates;
    AddWhere(dates, u"rgWJ002"_s, u"SUBSTRING(WG014,1,6)"_s);
    PrepareSQL(&qryDates,
        u"SELECT WG005,WG009,WG014 AS [發票日期]  FROM $$TAXWG WHERE 1=1 "_s + dates
            + u" ORDER BY WG005,WG009 "_s);
    // The range limits which rows the delete removes, not which lines are inserted: a line of
    // another month still goes in.
    FMonths.clear();
    AddWhere(FMonths, u"rgWJ002"_s, u"WJ002"_s);
    // Only rows with WJ018 '3', the value importFile writes, are removed; rows with another value
    // stay.
    PrepareSQL(&DeleteTAXWJ, u" DELETE $$TAXWJ WHERE WJ018='3'  AND WJ001=:WJ001 "_s + FMonths);
}

void TAXPB113Job::OnBatchEnter()
{
    BatchJob::OnBatchEnter();
    FDates.clear();
    RunSQL(&qryDates, FqryTemp, 0, true);
    for (qryDates.first(); !qryDates.eof(); qryDates.next()) {
        // The invoice number is the track and the number.
        const QString number
            = plat::trim(qryDates.field(0)->asString()) + plat::trim(qryDates.field(1)->asString());
        // The first row read wins when a number occurs twice. The key has the form AB12345678, the
        // same as WJ009 in a line.
        if (!FDates.contains(number))
            FDates.insert(number, qryDates.field(2)->asString());
    }
    qryDates.close();
}

void TAXPB113Job::DoDeleteTAXWJ(const QString &xWJ001)
{
    RunSQL(&DeleteTAXWJ, QVariantList { xWJ001 }, 0, true);
}

void TAXPB113Job::FreeBatch()
{
    // Files imported before the failing one stay committed.
    for (const QString &file : MediaFiles(plat::trim(Option(u"edPath"_s))))
        if (!importFile(file))
            return;
}

bool TAXPB113Job::importFile(const QString &xFile)
{
    QFile in(xFile);
    if (!in.open(QIODevice::ReadOnly)) {
        addResultError(u" 錯誤:"_s + xFile + u' ' + in.errorString());
        return false;
    }
    const QString text = FileText(in.readAll());
    if (OnFileText)
        OnFileText(text);
    QStringList lines = text.split(u'\n');
    // Text that ends in a line break splits into one empty piece too many: two lines closed by
    // breaks give three pieces. An empty file gives no lines, yet its delete still runs when
    // chkDelete is set.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    const QString company = DeclaredFileBusinessNo(xFile);
    addResult(u"匯入:"_s + xFile + u" 筆數:"_s + QString::number(lines.size()));
    plat::db::Transaction transaction(BatchConnect);
    int inserted = 0;
    try {
        if (OptionFlag(u"chkDelete"_s))
            DoDeleteTAXWJ(company);
        for (const QString &line : lines) {
            const DeclaredLine d = ReadDeclaredLine(line);
            // Eighteen values in column order. WJ006 is the date FDates holds for the number,
            // empty when it has none; WJ014 and WJ017 stay empty.
            const QVariantList values { company, d.WJ002, d.WJ003, d.WJ004, d.WJ005, FDates.value(d.WJ009),
                d.WJ007, d.WJ008, d.WJ009, d.WJ010, d.WJ011, d.WJ012, d.WJ013, QString(), d.WJ015, d.WJ016,
                QString(), u"3"_s };
            Glb->runSqlError.clear();
            // A refused insert becomes an exception, so that the delete and the earlier lines of
            // the file are rolled back with it.
            if (!dm->RunSQL(&InsertTAXWJ, values, 0, false))
                throw plat::Error(Glb->runSqlError);
            ++inserted;
        }
        transaction.commit();
        // Counts rows, while FRollBacks goes up by one for a whole file.
        FCommits += inserted;
        return true;
    } catch (const plat::Abort &) {
        transaction.rollback();
        ++FRollBacks;
        addResult(u"XXX 錯誤:"_s + xFile);
    } catch (const std::exception &e) {
        transaction.rollback();
        ++FRollBacks;
        addResultError(u" 錯誤:"_s + plat::errorText(e));
    }
    return false;
}

QN_REGISTER_JOB(TAXPB113Job, "TAXPB113")
