/*
 * Stages confirmed B2B sales invoices as A0101 rows in TAXWC and TAXWD and builds their XML from
 * those rows. MakeMainSQL prepares a list of invoices, one per number (TG014) and period (TG038),
 * and a second query for the slip lines of one invoice. StageDocument works on the current row of
 * that list: it clears what was staged before, then writes header, lines and totals. ReadBackSQL
 * fetches the staged rows for BuildXml, and MarkSources flags the slips and bills as uploaded. The
 * current row of qryMain is the state these steps share, so it must not move between them.
 */
#include "exchange/TAXPB82.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "core/NumberUtils.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"

#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

namespace {

// Used by both queries, so list and lines join alike. TAXMB is found by the number range the
// invoice falls in and by the invoice kind TG016. Two ranges covering one number would repeat its
// lines in qryCOPTG, while DISTINCT hides this in the list.
const QString kJoins = u"  LEFT JOIN COPTH ON TG001=TH001 AND TG002=TH002  LEFT JOIN COPMA AS COPMA ON COPMA.MA001=TG004 "
                       u" LEFT JOIN CMSMF AS CMSMF ON MF001=TG011  LEFT JOIN TAXMB AS TAXMB ON TG014 BETWEEN MB006 "
                       u"AND MB007 AND MB004=TG016 "_s;

} // namespace

TfrmTAXPB82::TfrmTAXPB82(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    setWindowTitle(u"A0101開立發票訊息[B2B]上傳資料產生作業(TAXPB82)"_s);
    for (TADOQuery *query : { &qryCOPTG, &UpdateCOPTG, &UpdateACRTA })
        query->connection = &BatchConnect;
    qryCOPTG.name = u"qryCOPTG"_s;
    CreateInvoiceConditions(sp01, sp02, sp03, sp04);
    chkUPDATE->setText(u"產生後回寫發票開立上傳碼 "_s);
    Memo2->setPlainText(u"*. XML 檔名預設為 ：訊息類別-發票號碼-申報年月.XML\n"
                        u"*.(發票聯數 TG016='7' OR TG016='8') AND 確認碼TG023='Y' and\n"
                        u"  發票號碼TG014<>'' AND 發票作廢碼TG263='N' AND\n"
                        u"  統一編號TG015<>'' AND 列印註記TG257='N' AND 客戶全名TG007<>''\n"
                        u"*.未勾選[已上傳重新產生]時只取 發票開立上傳碼TG259='N'"_s);
}

QString TfrmTAXPB82::XmlPathDescription() const
{
    return u"A0101開立發票訊息(B2B)上傳資料XML"_s;
}

void TfrmTAXPB82::MakeMainSQL()
{
    TfrmMigBatch::MakeMainSQL();
    FHaveMainSQL = false;
    // The same conditions go into the list and the line query, so an invoice is staged from just
    // those slips that pass the selection.
    QString where;
    if (!btnReload->isChecked())
        where += u" AND (TG259='N') "_s;
    sp01->AddWhere(where, u"TG021"_s, u" AND "_s);
    sp02->AddWhere(where, u"TG001"_s);
    sp03->AddWhere(where, u"TG014"_s);
    sp04->AddWhere(where, u"TG014"_s, u" AND "_s);
    // TG007 is not tested here but in the line query. An invoice whose slips have a blank TG007 is
    // therefore listed, finds no lines, and StageDocument returns false for it.
    PrepareSQL(&qryMain,
        u" SELECT DISTINCT TG014,TG038  FROM COPTG "_s + kJoins
            + u" WHERE  (TG016='7' OR TG016='8') AND TG023='Y' and TG014<>'' AND TG263='N' AND TG015<>'' AND "
              u"TG257='N' "_s
            + where + u" ORDER BY TG014 "_s);
    // Lines of several slips are ordered by TH003, ties by slip.
    PrepareSQL(&qryCOPTG,
        u" SELECT COPTG.*,COPTH.*,COPMA.*,TAXMB.*,CMSMF.MF300 AS CMSMF300 ,TAXMA.MA003 AS TAXMA003,TAXMA.MA005 AS "
        u"TAXMA005,TAXMA.MA006 AS TAXMA006,TAXMA.MA007 AS TAXMA007,TAXMA.MA010 AS TAXMA010  FROM COPTG "_s
            + kJoins
            + u" LEFT JOIN TAXMA AS TAXMA ON TAXMA.MA001=MB001  WHERE (TG016='7' OR TG016='8') AND TG014=:TG014 AND "
              u"TG038=:TG038 AND  TG023='Y' and TG014<>'' AND TG263='N' AND TG015<>'' AND TG257='N' AND TG007<>'' "_s
            + where + u" ORDER BY TH003,TG001,TG002 "_s);
    // Works by number and period without the conditions of the selection, so it marks the
    // confirmed slips of the invoice whether or not they were selected.
    PrepareSQL(&UpdateCOPTG, u" UPDATE COPTG SET TG259='Y' WHERE TG023='Y' AND TG014=:TG014 AND TG038=:TG038  "_s);
    PrepareSQL(&UpdateACRTA,
        u" UPDATE ACRTA SET TA259='Y' WHERE TA025='Y' AND TA015=:TA015 AND TA032=:TA032 "_s);
    PrepareStaging();
}

void TfrmTAXPB82::CurrentKey(QString &xWC001, QString &xWC003)
{
    xWC001 = Str(qryMain, u"TG014"_s);
    xWC003 = Str(qryMain, u"TG038"_s);
}

QVariantList TfrmTAXPB82::headerValues()
{
    TDataSet &s = qryCOPTG;
    // Starts from the header values common to slip invoices and replaces two of them. WC036 gets
    // the currency text MF300 for kind '3', the zero-rated sales, and is blank for other kinds.
    QVariantList v = SlipHeaderValues(s);
    v[WC(23)] = Str(s, u"TG018"_s);
    v[WC(36)] = Str(s, u"TG017"_s) == u"3"_s ? Str(s, u"CMSMF300"_s) : QString();
    return v;
}

QVariantList TfrmTAXPB82::lineValues(const QString &xWC001, const QString &xWC003, int xCounter)
{
    TDataSet &s = qryCOPTG;
    QVariantList v = EmptyTaxwdValues();
    v[WD(1)] = xWC001;
    v[WD(2)] = MessageType();
    v[WD(3)] = xWC003;
    // Padding keeps the text order of WD004 equal to the line order, on which the read-back
    // relies: 9 and 10 become 009 and 010.
    v[WD(4)] = ZeroPad(3, xCounter);
    v[WD(7)] = Str(s, u"TH005"_s);
    const double amount = Num(s, u"TH037"_s);
    double quantity = 0, price = 0;
    QString unit;
    // The first quantity that is not zero wins, in the order TH039, TH008, TH040, TH024, and
    // brings its own unit. The test also keeps the division from meeting a zero. With TH039=0,
    // TH008=3 and TH037=100 the price is 33.333. The last two quantities leave the price at 0, and
    // if none is set the unit stays blank too.
    if (Num(s, u"TH039"_s) != 0) {
        quantity = Num(s, u"TH039"_s);
        price = RoundDec(3, amount / quantity);
        unit = Str(s, u"TH041"_s);
    } else if (Num(s, u"TH008"_s) != 0) {
        quantity = Num(s, u"TH008"_s);
        price = RoundDec(3, amount / quantity);
        unit = Str(s, u"TH009"_s);
    } else if (Num(s, u"TH040"_s) != 0) {
        quantity = Num(s, u"TH040"_s);
        unit = Str(s, u"TH041"_s);
    } else if (Num(s, u"TH024"_s) != 0) {
        quantity = Num(s, u"TH024"_s);
        unit = Str(s, u"TH009"_s);
    }
    v[WD(8)] = quantity;
    v[WD(9)] = price;
    v[WD(12)] = unit;
    // The line amount includes tax although the unit price does not: TH037=100 and TH038=5 give
    // 105.
    v[WD(10)] = amount + Num(s, u"TH038"_s);
    v[WD(16)] = Num(s, u"TH035"_s);
    v[WD(17)] = Str(s, u"TG001"_s);
    v[WD(18)] = Str(s, u"TG002"_s);
    v[WD(90)] = u"1"_s;
    return v;
}

bool TfrmTAXPB82::StageDocument()
{
    const QString number = Str(qryMain, u"TG014"_s), period = Str(qryMain, u"TG038"_s);
    // Runs before the checks, so an invoice refused below leaves no rows of an earlier run behind.
    DeleteStaged(number, MessageType(), period);
    RunSQL(&qryCOPTG, QVariantList { qryMain.fieldByName(u"TG014"_s).asString(), period }, 0, true);
    if (qryCOPTG.isEmpty())
        return false;
    QString message;
    if (!CheckInvoiceSlips(qryCOPTG, message)) {
        addResult(message);
        return false;
    }
    // The header describes the first row, and the check above was handed the same dataset, so the
    // position is set again.
    qryCOPTG.first();
    const QVariantList header = headerValues();
    const QString wc001 = header[WC(1)].toString(), wc003 = header[WC(3)].toString();
    InsertHeader(header);

    double taxable = 0, exempt = 0, zeroRate = 0, tax = 0, foreign = 0;
    int counter = 0;
    while (!qryCOPTG.eof()) {
        InsertLine(lineValues(wc001, wc003, ++counter));
        const QString kind = Str(qryCOPTG, u"TG017"_s);
        // The kind is read per row. Whatever is neither '3' nor '4' counts as taxable, and the
        // foreign amount is summed for kind '3' alone.
        if (kind == u"3"_s) {
            zeroRate += Num(qryCOPTG, u"TH037"_s);
            foreign += Num(qryCOPTG, u"TH035"_s);
        } else if (kind == u"4"_s) {
            exempt += Num(qryCOPTG, u"TH037"_s);
        } else {
            taxable += Num(qryCOPTG, u"TH037"_s);
        }
        tax += Num(qryCOPTG, u"TH038"_s);
        // Kept before moving on, to notice a change of slip. Rows are ordered by TH003 first, so
        // two slips can alternate: lines A1, B1, A2, B2 report B, A, B. The first slip is not
        // reported.
        const QString slipType = Str(qryCOPTG, u"TG001"_s), slipNo = Str(qryCOPTG, u"TG002"_s);
        qryCOPTG.next();
        if (!qryCOPTG.eof()
            && (Str(qryCOPTG, u"TG001"_s) != slipType || Str(qryCOPTG, u"TG002"_s) != slipNo))
            addResult(u"發票號碼:"_s + wc001 + u" 銷貨單:"_s + Str(qryCOPTG, u"TG001"_s) + u'-'
                + Str(qryCOPTG, u"TG002"_s));
    }
    qryCOPTG.close();
    // The total is the three sales sums plus tax: 100 taxable, 50 exempt and 5 tax give 155. The
    // foreign amount is passed separately and not added.
    UpdateTotals(wc001, wc003, taxable, exempt, zeroRate, tax, foreign, taxable + exempt + zeroRate + tax);
    return true;
}

void TfrmTAXPB82::MarkSources()
{
    // One key serves both statements because each names the number first and the period second.
    const QVariantList key { qryMain.fieldByName(u"TG014"_s).asString(), qryMain.fieldByName(u"TG038"_s).asString() };
    RunSQL(&UpdateCOPTG, key, 0, true);
    RunSQL(&UpdateACRTA, key, 0, true);
}

bool TfrmTAXPB82::DocumentFailed(const std::exception &xError)
{
    // A failing statement has added its error line already; the run stops.
    if (!dynamic_cast<const plat::Abort *>(&xError))
        addResultError(plat::errorText(xError));
    return false;
}

QString TfrmTAXPB82::ReadBackSQL() const
{
    // Returns one row per line with the header repeated; the left join keeps a header that has no
    // lines. WC067 is a third key the caller must bind.
    return u" SELECT *  FROM TAXWC  LEFT JOIN TAXWD ON WD001=WC001 AND WD002=WC002 AND WD003=WC003  WHERE "
           u"WC002='A0101' AND WC067=:WC067 AND WC090='1' AND WC001=:WC001 AND WC003=:WC003 ORDER BY WD004 "_s;
}

void TfrmTAXPB82::BuildXml(TDataSet &r, MigDocument &d)
{
    BuildInvoiceXml(r, d, false);
}

QN_REGISTER_FORM(TfrmTAXPB82)
