/*
 * Takes track headers through staging, XML and one workbook per run. StageRanges writes a header
 * and its lines, BuildXml turns the rows read back into a document and holds their workbook cells
 * as pending, FilePlaced moves those cells to the run's list, and FreeBatch saves the list after
 * the base run. The pending stage keeps a document whose file was not placed out of the workbook.
 * Derived jobs supply the elements, the cells and the range values.
 */
#include "upload/BranchTrackJob.h"

#include "core/Global.h"
#include "core/TextUtils.h"
#include "mig/InvoiceMessages.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"

#include <QDir>

using namespace Qt::StringLiterals;

BranchTrackJob::BranchTrackJob(TdmBase *xDm) : MigBatchJob(xDm)
{
    qryTAXWF.connection = &BatchConnect;
    // Nothing is sent again and no source is marked.
    condition(u"btnReload"_s)->isCondition = false;
    condition(u"chkUPDATE"_s)->isCondition = false;
}

QStringList BranchTrackJob::InvoiceTypeItems()
{
    return { u"1.二聯式"_s, u"2.三聯式"_s, u"3.二聯式收銀機發票"_s, u"4.三聯式收銀機發票"_s,
        u"5.電子計算機發票"_s, u"6.免用統一發票"_s, u"7.一般稅額電子發票"_s, u"8.特種稅額電子發票"_s,
        u"0.全部"_s };
}

QString BranchTrackJob::InvoiceTypeCode(const QString &xOption)
{
    const QStringList items = InvoiceTypeItems();
    bool ok = false;
    const int index = plat::trim(xOption).toInt(&ok) - 1;
    // The option is a position, not a type: "7" picks index 6 and gives "7", but "9" picks the
    // last item and gives "0". Text that is no number or lies outside the list also means all
    // types.
    return ok && index >= 0 && index < items.size() ? items[index].left(1) : u"0"_s;
}

QString BranchTrackJob::RocYearMonth(const QString &xPeriod)
{
    const QString period = plat::trim(xPeriod);
    // The even month closing the two-month period, as the platform takes it.
    const int month = period.mid(4, 2).toInt();
    // Adding the remainder lifts an odd month to the next even one, and the year is padded to
    // three digits: "200911" gives 98 and 12, so "09812".
    return QString::number(period.left(4).toInt() - 1911).rightJustified(3, u'0')
        + QString::number(month + month % 2).rightJustified(2, u'0');
}

QString BranchTrackJob::FileName(TDataSet &r, const QString &xWC001, const QString &xWC003) const
{
    return MessageType() + u'-' + Str(r, u"WC006"_s) + u'-' + Str(r, u"WC005"_s) + u'-' + Str(r, u"WC030"_s)
        + u'-' + plat::trim(xWC003) + u'-' + plat::trim(xWC001) + u".XML"_s;
}

bool BranchTrackJob::FileKey(const QString &xFileName, QString &xWC001, QString &xWC003) const
{
    // "<type>-<head>-<branch>-<type>-<period>-<number>.XML"
    const QStringList parts = xFileName.chopped(4).split(u'-');
    // Everything from the sixth part on is joined again, so a number may contain dashes itself;
    // the five parts before it may not. With too few parts the outputs stay untouched.
    if (parts.size() < 6)
        return false;
    xWC003 = parts[4];
    xWC001 = parts.mid(5).join(u'-');
    return true;
}

QVariantList BranchTrackJob::HeaderValues(const QString &xWC001, const QString &xWC003) const
{
    QVariantList v = EmptyTaxwcValues();
    v[WC(1)] = xWC001;
    v[WC(2)] = MessageType();
    v[WC(3)] = xWC003;
    v[WC(8)] = u"1"_s;
    v[WC(42)] = u"N"_s;
    v[WC(47)] = u"1"_s;
    v[WC(55)] = u"N"_s;
    v[WC(57)] = u"TAXWE"_s;
    v[WC(67)] = FBatchNo;
    v[WC(85)] = u"N"_s;
    v[WC(90)] = u"1"_s;
    return v;
}

QString BranchTrackJob::ReadBackSQL() const
{
    return LinesReadBackSQL(MessageType()); // the items in staging order (WD004)
}

void BranchTrackJob::BuildXml(TDataSet &r, MigDocument &d)
{
    r.first();
    FPendingHeading = WorkbookHeading(r);
    FPendingName = MessageType() + u'-' + Str(r, u"WC006"_s) + u'-' + Str(r, u"WC003"_s) + u".XLS"_s;
    // Drops cells left by an earlier document that was built but not placed.
    FPendingItems.clear();
    d.open(u"Main"_s);
    AddMain(r, d);
    d.close();
    d.open(u"Details"_s);
    for (; !r.eof(); r.next()) {
        d.open(ItemElement());
        AddItem(r, d);
        d.close();
        FPendingItems.append(WorkbookItem(r));
    }
    d.close();
}

void BranchTrackJob::FilePlaced()
{
    // The first placed file fixes heading and workbook name for the run. An empty heading serves
    // as the "nothing placed yet" flag, so WorkbookHeading must not return an empty list.
    if (FHeading.isEmpty()) {
        FHeading = FPendingHeading;
        FWorkbookName = FPendingName;
    }
    FItems += FPendingItems;
    FPendingItems.clear();
}

void BranchTrackJob::FreeBatch()
{
    // Cleared before the base run because FilePlaced refills them during it; a heading still empty
    // afterwards means there is nothing to save.
    FHeading.clear();
    FItems.clear();
    WorkbookFile.clear();
    MigBatchJob::FreeBatch();
    if (!FFileFailed && !FHeading.isEmpty())
        saveWorkbook();
}

void BranchTrackJob::saveWorkbook()
{
    const QString file = JoinPath(JoinPath(Glb->MyDataPath, MessageType()), FWorkbookName);
    const QString local = plat::paths::toLocal(file);
    QDir().mkpath(QFileInfo(local).path());
    plat::Workbook book;
    book.newFile(1);
    int row = 1;
    for (const QList<QVariant> &cells : QList<QList<QVariant>> { FHeading } + FItems) {
        for (int col = 0; col < cells.size(); ++col) {
            // Only doubles become numeric cells; text cells let a number such as "00000050" keep
            // its zeros.
            if (cells[col].typeId() == QMetaType::Double)
                book.setNumber(row, col + 1, cells[col].toDouble());
            else
                book.setText(row, col + 1, cells[col].toString());
        }
        ++row;
    }
    try {
        book.saveXlsx(local);
    } catch (const std::exception &e) {
        // A failed save costs only the workbook: it is reported as a line, and WorkbookFile stays
        // empty as FreeBatch left it.
        addResult(u"XXX-無法儲存EXCEL檔"_s + file + u" ("_s + plat::errorText(e) + u')');
        return;
    }
    WorkbookFile = local;
    addResult(u"    匯出EXCEL格式:"_s + file);
}

void BranchTrackJob::StageRanges(const QVariantList &xValues, const QString &xLine, const QStringList &xKey,
    const std::function<void(QVariantList &xValues)> &xRange)
{
    // Number, period and branch are taken from xValues, so the caller must have set all three;
    // HeaderValues fills just the first two.
    const QString number = xValues[WC(1)].toString();
    const QString period = xValues[WC(3)].toString();
    DeleteStaged(number, MessageType(), period);
    InsertHeader(xValues);
    addResult(xLine + xValues[WC(5)].toString());
    QVariantList key;
    for (const QString &field : xKey)
        key << qryMain.fieldByName(field).asString();
    RunSQL(&qryTAXWF, key, 0, true);
    int counter = 0;
    for (qryTAXWF.first(); !qryTAXWF.eof(); qryTAXWF.next()) {
        QVariantList line = EmptyTaxwdValues();
        line[WD(1)] = number;
        line[WD(2)] = MessageType();
        line[WD(3)] = period;
        // The fixed width makes text order equal line order up to 999, which the read-back by
        // WD004 relies on.
        line[WD(4)] = ZeroPad(3, ++counter);
        line[WD(90)] = u"1"_s;
        // Runs after the preset values, so the job's function can also replace them.
        xRange(line);
        InsertLine(line);
    }
    qryTAXWF.close();
}

bool BranchTrackJob::ReportFailure(const QString &xTrack, const std::exception &xError)
{
    addResult(u"XXX-發票號碼"_s
        + plat::trim(qryMain.fieldByName(xTrack).asString() + qryMain.fieldByName(u"WE006"_s).asString())
        + u":轉出有誤!!"_s + u'(' + FailureText(xError) + u')');
    return true;
}
