/*
 * Uploads invoices of sales slips as A0401 messages from a form. MakeMainSQL turns the form's
 * conditions into a list of invoice numbers with their periods and a second query for the slip
 * lines of one invoice. StageDocument copies those lines into a staged header with lines,
 * ReadBackSQL and BuildXml make the message from the staged rows, and MarkSources flags the source
 * records as uploaded. These steps take their key from the current row of qryMain, so that row
 * must not move while an invoice is being handled.
 */
#include "upload/TAXPB88.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "core/Global.h"
#include "core/NumberUtils.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"

#include <QPlainTextEdit>
#include <QSet>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

} // namespace

TfrmTAXPB88::TfrmTAXPB88(QWidget *parent, TdmBase *xDm) : TfrmMigBatch(parent, xDm)
{
    setWindowTitle(u"A0401平台存證開立[B2B]上傳作業(TAXPB88)"_s);
    for (TADOQuery *query : { &qryCOPTG, &UpdateCOPTG, &UpdateACRTA })
        query->connection = &BatchConnect;
    qryCOPTG.name = u"qryCOPTG"_s;
    CreateInvoiceConditions(sp01, sp02, sp03, sp04);
    chkTG263 = new TztCheckBox(u"確認碼作廢也要上傳"_s, ts01);
    chkTG263->setObjectName(u"chkTG263"_s);
    conditionLayout()->insertWidget(conditionLayout()->indexOf(chkUPDATE), chkTG263);
    // The state of this box is written into the text of both queries, so a toggle has to trigger a
    // reload to take effect.
    connect(chkTG263, &QCheckBox::toggled, this, [this] { btnReloadClick(); });
    chkUPDATE->setText(u"產生後回寫發票開立上傳碼 "_s);
    Memo2->setPlainText(u"*. XML 檔名預設為 ：\n"
                        u"訊息類別-發票號碼-申報年月.XML\n"
                        u"*.(發票聯數 TG016='7' OR TG016='8') AND 確認碼TG023='Y' and\n"
                        u"  發票號碼TG014<>'' AND 發票作廢碼TG263='N' AND\n"
                        u"  客戶全名TG007 <>'' AND  // 是為了濾掉 B2C2B\n"
                        u"  統一編號TG015<>'' AND 列印註記TG257='Y'\n"
                        u"*.品名空白.金額0直接不轉出XML.略過"_s);
}

QString TfrmTAXPB88::XmlPathDescription() const
{
    return u"A0401平台存證開立發票訊息(B2B)上傳資料XML"_s;
}

bool TfrmTAXPB88::isTorwand() const
{
    return Glb->CustomID == u"TORWAND"_s;
}

bool TfrmTAXPB88::Init()
{
    if (!TfrmMigBatch::Init())
        return false;
    // This follows the base Init. Ticking a box that was clear emits toggled, so btnReloadClick
    // runs from here as well.
    if (isTorwand())
        chkTG263->setChecked(true);
    return true;
}

void TfrmTAXPB88::MakeMainSQL()
{
    TfrmMigBatch::MakeMainSQL();
    FHaveMainSQL = false;
    // The TAXMB join picks the number range that holds TG014 for the same TG016. A number lying in
    // two such ranges would return each of its slip lines twice in the detail query, which has no
    // DISTINCT.
    const QString joins = u"  LEFT JOIN COPTH ON TG001=TH001 AND TG002=TH002  LEFT JOIN COPMA AS COPMA ON "
                          u"COPMA.MA001=TG004  LEFT JOIN CMSMF AS CMSMF ON MF001=TG011  LEFT JOIN TAXMB AS TAXMB ON "
                          u"TG014 BETWEEN MB006 AND MB007 AND MB004=TG016 "_s;
    QString conditions;
    sp01->AddWhere(conditions, u"TG021"_s, u" AND "_s);
    sp02->AddWhere(conditions, u"TG001"_s);
    sp03->AddWhere(conditions, u"TG014"_s);
    sp04->AddWhere(conditions, u"TG014"_s, u" AND "_s);
    // Without the reload option only slips with TG259='N' are taken; a NULL TG259 does not match
    // either. Both queries use this text, so list and detail agree on which slips count.
    const QString reload = btnReload->isChecked() ? QString() : u" AND (TG259='N') "_s;

    // The joins yield one row per slip line, and DISTINCT reduces them to one row per number and
    // period: an invoice of three lines is staged once.
    PrepareSQL(&qryMain,
        u" SELECT DISTINCT TG014,TG038  FROM COPTG "_s + joins
            + u" WHERE  (TG016='7' OR TG016='8') and TG014<>'' AND TG015<>'' AND TG257='Y' AND TG007<>'' "_s
            + (chkTG263->isChecked() ? u"  AND ((TG023='Y') OR ((TG023='V') ))  "_s : u" AND (TG023='Y')   "_s)
            + reload + conditions + u" ORDER BY TG014 "_s);

    // For TORWAND the unit TG200 decides which columns give quantity and price: 'M' takes TH208
    // and TH204, the three piece units take TH200 and TH205, and other units keep TH008 and TH012.
    // With TG200 'M', TH208 25 and TH008 10, the line is read with a quantity of 25.
    const QString torwand = isTorwand()
        ? u" (CASE TG200 WHEN 'M' THEN TH208 WHEN '支' THEN TH200  WHEN 'PCS' THEN TH200  WHEN '片' THEN TH200 ELSE "
          u"TH008 END) AS TH008, TG200 AS TH009, (CASE TG200 WHEN 'M' THEN TH204 WHEN '支' THEN TH205  WHEN 'PCS' "
          u"THEN TH205  WHEN '片' THEN TH205 ELSE TH012 END) AS TH012,"_s
        : QString();
    // Lines of several slips are ordered by TH003, ties by slip.
    PrepareSQL(&qryCOPTG,
        u" SELECT "_s + torwand
            + u"COPTG.*,COPTH.*,COPMA.*,TAXMB.*,CMSMF.MF300 AS CMSMF300 ,TAXMA.MA003 AS TAXMA003,TAXMA.MA005 AS "
              u"TAXMA005,TAXMA.MA006 AS TAXMA006,TAXMA.MA007 AS TAXMA007,TAXMA.MA010 AS TAXMA010  FROM COPTG "_s
            + joins + (isTorwand() ? u" AND TG038 BETWEEN MB002 AND MB003 "_s : QString())
            + u" LEFT JOIN TAXMA AS TAXMA ON TAXMA.MA001=MB001  WHERE  (TG016='7' OR TG016='8') and TG014=:TG014 AND "
              u"TG038=:TG038 AND TG015<>'' AND TG257='Y' AND TG007<>'' "_s
            + (chkTG263->isChecked() ? u"  AND ((TG023='Y') OR (TG023='V' ))  "_s : u" AND (TG023='Y')   "_s)
            + reload + u" AND ( NOT (TH005='' AND TH009='' AND TH013=0)) "_s + conditions
            + u" ORDER BY TH003,TG001,TG002 "_s);
    // The mark goes by number and period alone, so it reaches every slip of the invoice, including
    // those the form's conditions left out.
    PrepareSQL(&UpdateCOPTG, u" UPDATE COPTG SET TG259='Y' WHERE TG014=:TG014 AND TG038=:TG038  "_s);
    PrepareSQL(&UpdateACRTA,
        u" UPDATE ACRTA SET TA259='Y' WHERE TA025='Y' AND TA015=:TA015 AND TA032=:TA032 "_s);
    PrepareStaging();
}

void TfrmTAXPB88::CurrentKey(QString &xWC001, QString &xWC003)
{
    xWC001 = Str(qryMain, u"TG014"_s);
    xWC003 = Str(qryMain, u"TG038"_s);
}

QVariantList TfrmTAXPB88::headerValues()
{
    TDataSet &s = qryCOPTG;
    QVariantList v = SlipHeaderValues(s);
    // TG018 has precedence, and TG008 is used only when it is blank.
    v[WC(23)] = Str(s, u"TG018"_s).isEmpty() ? Str(s, u"TG008"_s) : Str(s, u"TG018"_s);
    // The currency is filled only for TG017 '3', the kind that StageDocument adds to the zero-rate
    // sum; other invoices leave it empty.
    v[WC(36)] = Str(s, u"TG017"_s) == u"3"_s ? s.fieldByName(u"CMSMF300"_s).asString() : QString();
    return v;
}

QVariantList TfrmTAXPB88::lineValues(const QString &xWC001, const QString &xWC003, int xCounter)
{
    TDataSet &s = qryCOPTG;
    QVariantList v = EmptyTaxwdValues();
    v[WD(1)] = xWC001;
    v[WD(2)] = MessageType();
    v[WD(3)] = xWC003;
    v[WD(4)] = ZeroPad(3, xCounter);
    v[WD(7)] = Str(s, u"TH005"_s);
    double quantity = 0;
    QString unit;
    // The first quantity that is not zero wins, and its unit comes with it: TH039 and TH040 go
    // with TH041, TH008 and TH024 with TH009. With TH039 0, TH008 12 and TH009 'PCS' the line
    // becomes 12 PCS. If all four are zero, quantity stays 0 and unit blank.
    if (Num(s, u"TH039"_s) != 0) {
        quantity = Num(s, u"TH039"_s);
        unit = Str(s, u"TH041"_s);
    } else if (Num(s, u"TH008"_s) != 0) {
        quantity = Num(s, u"TH008"_s);
        unit = Str(s, u"TH009"_s);
    } else if (Num(s, u"TH040"_s) != 0) {
        quantity = Num(s, u"TH040"_s);
        unit = Str(s, u"TH041"_s);
    } else if (Num(s, u"TH024"_s) != 0) {
        quantity = Num(s, u"TH024"_s);
        unit = Str(s, u"TH009"_s);
    }
    const double amount = Num(s, u"TH037"_s) + Num(s, u"TH038"_s);
    v[WD(8)] = quantity;
    // The unit price is worked back from the amount including tax: TH037 1000 plus TH038 50 over a
    // quantity of 9 gives 116.667. A zero quantity gives price 0 instead of a division by zero.
    v[WD(9)] = quantity == 0 ? 0.0 : RoundDec(3, amount / quantity);
    v[WD(10)] = amount;
    v[WD(12)] = unit;
    v[WD(16)] = Num(s, u"TH037"_s);
    v[WD(17)] = Str(s, u"TG001"_s);
    v[WD(18)] = Str(s, u"TG002"_s);
    v[WD(90)] = u"1"_s;
    return v;
}

bool TfrmTAXPB88::StageDocument()
{
    const QString number = Str(qryMain, u"TG014"_s), period = Str(qryMain, u"TG038"_s);
    // Rows staged earlier for the same key are removed first, so a repeated run replaces them
    // rather than adding a second set.
    DeleteStaged(number, MessageType(), period);
    RunSQL(&qryCOPTG, QVariantList { qryMain.fieldByName(u"TG014"_s).asString(), period }, 0, true);
    if (qryCOPTG.isEmpty())
        return false;
    QString message;
    if (!CheckInvoiceSlips(qryCOPTG, message)) {
        addResult(message);
        return false;
    }
    qryCOPTG.first();
    const QVariantList header = headerValues();
    // The line key is taken from the header values, which keeps header and lines joined in
    // ReadBackSQL.
    const QString wc001 = header[WC(1)].toString(), wc003 = header[WC(3)].toString();
    InsertHeader(header);

    double taxable = 0, exempt = 0, zeroRate = 0, tax = 0, invoiceTotal = 0;
    QSet<QString> slips;
    int counter = 0;
    while (!qryCOPTG.eof()) {
        const QVariantList line = lineValues(wc001, wc003, ++counter);
        // A blank name is reported here but does not stop the staging; ReadBackSQL leaves the line
        // out if its price is 0 as well.
        if (line[WD(7)].toString().isEmpty())
            addResultError(u" 品名不可空白.單號:"_s + Str(qryCOPTG, u"TH001"_s) + u'-' + Str(qryCOPTG, u"TH002"_s));
        InsertLine(line);
        // TG017 sorts the net amount TH037 into one of three sums, with every code other than '3'
        // and '4' counted as taxable. The tax TH038 is added whatever the kind.
        const QString kind = Str(qryCOPTG, u"TG017"_s);
        if (kind == u"3"_s)
            zeroRate += Num(qryCOPTG, u"TH037"_s);
        else if (kind == u"4"_s)
            exempt += Num(qryCOPTG, u"TH037"_s);
        else
            taxable += Num(qryCOPTG, u"TH037"_s);
        tax += Num(qryCOPTG, u"TH038"_s);
        const QString slipType = Str(qryCOPTG, u"TG001"_s), slipNo = Str(qryCOPTG, u"TG002"_s);
        // The total comes from the slips' own totals, once per slip of the invoice.
        if (!slips.contains(slipType + u'-' + slipNo)) {
            // TG045 and TG046 repeat on each line of a slip. A slip of 1000 plus 50 with three
            // lines must add 1050, not 3150, so its key is remembered.
            slips.insert(slipType + u'-' + slipNo);
            invoiceTotal += Num(qryCOPTG, u"TG045"_s) + Num(qryCOPTG, u"TG046"_s);
        }
        qryCOPTG.next();
        // After the move, the new row is compared with the slip just staged, and a change is
        // listed. As rows are ordered by TH003 first, slips whose lines alternate are listed more
        // than once.
        if (!qryCOPTG.eof()
            && (Str(qryCOPTG, u"TG001"_s) != slipType || Str(qryCOPTG, u"TG002"_s) != slipNo))
            addResult(u"發票號碼:"_s + wc001 + u" 銷貨單:"_s + Str(qryCOPTG, u"TG001"_s) + u'-'
                + Str(qryCOPTG, u"TG002"_s));
    }
    qryCOPTG.close();
    // The sums are complete only after the last line, so the header inserted before the loop gets
    // its totals here.
    UpdateTotals(wc001, wc003, taxable, exempt, zeroRate, tax, zeroRate, RoundDec(0, invoiceTotal));
    return true;
}

void TfrmTAXPB88::MarkSources()
{
    // One key serves both updates because their parameters stand in the same order, number first
    // and period second.
    const QVariantList key { qryMain.fieldByName(u"TG014"_s).asString(), qryMain.fieldByName(u"TG038"_s).asString() };
    RunSQL(&UpdateCOPTG, key, 0, true);
    RunSQL(&UpdateACRTA, key, 0, true);
}

bool TfrmTAXPB88::DocumentFailed(const std::exception &xError)
{
    addResult(u"XXX-發票號碼"_s + qryMain.fieldByName(u"TG014"_s).asString() + u":轉出有誤!!"_s + u'('
        + plat::errorText(xError) + u')');
    return true;
}

QString TfrmTAXPB88::ReadBackSQL() const
{
    // A line with neither name nor price is skipped. A header without lines returns no row, since
    // its joined WD columns are NULL and the NOT condition is then not true.
    return u" SELECT *  FROM TAXWC  LEFT JOIN TAXWD ON WD001=WC001 AND WD002=WC002 AND WD003=WC003  WHERE "
           u"WC002='A0401' AND WC067=:WC067 AND WC090='1' AND WC001=:WC001 AND WC003=:WC003 AND (NOT ((WD007='') "
           u"AND (WD009=0) )  ) ORDER BY WD004 "_s;
}

void TfrmTAXPB88::BuildXml(TDataSet &r, MigDocument &d)
{
    BuildInvoiceXml(r, d, true);
}

QN_REGISTER_FORM(TfrmTAXPB88)
