/*
 * Reports invoice number ranges and counts the numbers in them after the query has run. DoPrepare
 * builds one of two statements over TAXWF and gives its rows two count columns, WF015 and WF015A.
 * Once qryMain is open, qryMainAfterOpen walks all rows, works out the counts with countOf and
 * overwrites both columns. Both steps read cboReportType and must agree on it, because WE006 and
 * WE007 exist only in the details statement.
 */
#include "registers/forms/TAXPR87.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "registers/forms/RegisterControls.h"

#include <QFormLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace registerforms;

namespace {

// The count of numbers from xFrom to xTo; false when either is not a number.
bool countOf(const QString &xFrom, const QString &xTo, int &xCount)
{
    bool okFrom = false, okTo = false;
    const int from = xFrom.trimmed().toInt(&okFrom);
    const int to = xTo.trimmed().toInt(&okTo);
    // Empty text is not a number either, so an open-ended range fails here and xCount keeps its
    // old value.
    if (!okFrom || !okTo)
        return false;
    // Both ends count, hence the 1: from 00000100 to 00000149 gives 50. Leading zeros don't
    // matter, because toInt reads the text as decimal.
    xCount = to - from + 1;
    return true;
}

} // namespace

TfrmTAXPR87::TfrmTAXPR87(QWidget *parent, TdmBase *xDm) : TfrmBaseReport(parent, xDm)
{
    setWindowTitle(u"電子發票月統計表(TAXPR87)"_s);
    cboReportType->SetItems({ u"(1)空白發票統計表"_s, u"(2)分配明細表"_s });
    cboReportType->setCurrentIndex(0);
    auto *fields = new QFormLayout;
    edMonth = edit(fields, ts01, u"edMonth"_s, u"發票期別(雙月)"_s, vt_YYMM);
    edMonth->SetARequired(true);
    conditionLayout()->addLayout(fields);
    msSalerId = valueList(ts01, u"msSalerId"_s, u"賣方統一編號"_s, u"TAXMA"_s, u"W03"_s);
    rgMonth = range(ts01, u"rgMonth"_s, u"發票年月"_s, vt_YYMM);
    rgMonth->hide();
    conditionLayout()->addWidget(msSalerId);
    conditionLayout()->addWidget(rgMonth);
}

bool TfrmTAXPR87::Init()
{
    if (!TfrmBaseReport::Init())
        return false;
    ReportID = u"TAXPR87"_s;
    MonthFields.clear();
    DateFields.clear();
    return true;
}

bool TfrmTAXPR87::DoPrepare()
{
    if (!TfrmBaseReport::DoPrepare())
        return false;
    if (cboReportType->ItemIndex() == 1) {
        // TAXWF.* already brings WF015. Selecting it again as WF015A gives each row a second
        // column to hold the other count.
        SQLSelect = u" SELECT TAXWF.*,WE006,WE007,MA002,WF015 AS WF015A FROM TAXWF LEFT JOIN TAXMA ON "
                    u"MA003=WF002  LEFT JOIN TAXWE ON WE001=WF001 AND WE003=WF003 AND WE004=WF004 AND "
                    u"WE005=WF005 "_s;
        SQLWhere = u" WHERE WF014='N' AND WF010<>'' "_s;
    } else {
        SQLSelect = u" SELECT TAXWF.*,MA002,WF015 AS WF015A FROM TAXWF LEFT JOIN TAXMA ON MA003=WF002 "_s;
        SQLWhere = u" WHERE WF010<>'' "_s;
    }
    edMonth->AddWhere(SQLWhere, u"WF004"_s, u" = "_s);
    msSalerId->AddWhere(SQLWhere, u"WF002"_s);
    SQLOrder = u" ORDER BY WF004,WF005,WF007,WF010 "_s;
    return PrepareSQL(&qryMain, SQLSelect + u"\r\n"_s + SQLWhere + u"\r\n"_s + SQLOrder);
}

void TfrmTAXPR87::qryMainAfterOpen()
{
    TfrmBaseReport::qryMainAfterOpen();
    const bool details = cboReportType->ItemIndex() == 1;
    for (qryMain.first(); !qryMain.eof(); qryMain.next()) {
        auto text = [this](const QString &xName) { return qryMain.fieldByName(xName).asString(); };
        int allocated = 0, other = 0;
        // WF015A receives the size of WF007 to WF008 in both reports. WF015 receives the size of
        // WE006 to WE007 for the details and of WF010 to WF011 for the blank numbers. A blank
        // report row with 100 to 149 allocated and 140 to 149 blank ends with WF015A 50 and WF015
        // 10.
        const bool ok = details ? countOf(text(u"WF007"_s), text(u"WF008"_s), allocated)
                && countOf(text(u"WE006"_s), text(u"WE007"_s), other)
                                : countOf(text(u"WF010"_s), text(u"WF011"_s), other)
                && countOf(text(u"WF007"_s), text(u"WF008"_s), allocated);
        // A row with an unreadable range is reported and keeps the values the query returned; the
        // loop goes on with the next row.
        if (!ok) {
            ShowMessage(details ? u"發票起迄有誤:"_s + text(u"WF007"_s) + u"~"_s + text(u"WF008"_s)
                                : u"空白發票起迄有誤:"_s + text(u"WF010"_s) + u"~"_s + text(u"WF011"_s));
            continue;
        }
        qryMain.edit();
        qryMain.fieldByName(u"WF015"_s).setAsString(QString::number(other));
        qryMain.fieldByName(u"WF015A"_s).setAsString(QString::number(allocated));
        qryMain.post();
    }
    qryMain.first();
}

QN_REGISTER_FORM(TfrmTAXPR87)

#include "moc_TAXPR87.cpp"
