#include "registers/forms/TAXPQ82.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "registers/forms/RegisterControls.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace registerforms;

TfrmTAXPQ82::TfrmTAXPQ82(QWidget *parent, TdmBase *xDm) : TfrmBaseQry(parent, xDm)
{
    setWindowTitle(u"收銀發票查詢(TAXPQ82)"_s);
    auto *fields = new QFormLayout;
    cboKind = choice(fields, ts01, u"cboKind"_s, u"查詢方式"_s,
        { u"(0).收銀單頭資料"_s, u"(1).開立發票"_s, u"(2).作廢發票"_s, u"(3).銷退/折讓證明單"_s,
            u"(4).註銷過的發票"_s, u"(5).跳號<未上傳就作廢>"_s, u"(6).公司別月份張數統計"_s });
    cboUpload = choice(
        fields, ts01, u"cboUpload"_s, u"上傳碼"_s, { u"(0).全部"_s, u"(1).已上傳"_s, u"(2).未上傳"_s });
    cboCONO = choice(fields, ts01, u"cboCONO"_s, u"類型"_s, { u"(1).全部 "_s, u"(2).B2B "_s, u"(3).B2C"_s });
    cboTG266 = choice(fields, ts01, u"cboTG266"_s, u"發票狀態"_s,
        { u"0:全部"_s, u"1:發票開立 "_s, u"2:發票作廢 "_s, u"3:發票註銷 "_s, u"4:跳號 "_s, u"5:折讓單 "_s,
            u"9:無法判斷"_s });
    chkTG266 = check(ts01, u"chkTG266"_s, u"重計發票狀態"_s, true);
    rgTAXNO = range(ts01, u"rgTAXNO"_s, u"發票號碼"_s, vt_String);
    msTAXNO = valueList(ts01, u"msTAXNO"_s, u"發票號碼"_s, u"POSTA"_s, u"W07"_s);
    rgDATE1 = range(ts01, u"rgDATE1"_s, u"發票日期"_s, vt_Date);
    rgMonth = range(ts01, u"rgMonth"_s, u"申報年月"_s, vt_YYMM);
    rgMonth->SetARequired(true);
    rgTG260 = range(ts01, u"rgTG260"_s, u"作廢日期"_s, vt_Date);
    msPOSTG265 = valueList(ts01, u"msPOSTG265"_s, u"賣方/送方統編"_s, u"TAXMA"_s, u"W03"_s);
    msCONO = valueList(ts01, u"msCONO"_s, u"買方/收方統編"_s, u"TAXWC"_s, u"W05"_s);
    rgBillNo = range(ts01, u"rgBillNo"_s, u"收銀單號"_s, vt_String);
    rgBillNo->AMainTable = u"POSTA"_s;
    rgBillNo->AItem = u"W02"_s;
    QVBoxLayout *layout = conditionLayout();
    layout->addLayout(fields);
    for (QWidget *control : std::initializer_list<QWidget *> {
             chkTG266, rgMonth, rgTAXNO, msTAXNO, rgDATE1, rgTG260, msPOSTG265, msCONO, rgBillNo })
        layout->addWidget(control);
    connect(cboKind, &QComboBox::currentIndexChanged, this, [this] { cboKindChange(); });
    // Called once by hand so that the visible controls fit the initial kind before the user
    // changes it.
    cboKindChange();
}

bool TfrmTAXPQ82::Init()
{
    return TfrmBaseQry::Init();
}

void TfrmTAXPQ82::cboKindChange()
{
    const int kind = cboKind->ItemIndex();
    rgTG260->setVisible(kind == 2);
    cboTG266->setVisible(kind == 0);
    // The caption is a separate label and has to be hidden along with its box.
    if (cboTG266->captionLabel())
        cboTG266->captionLabel()->setVisible(kind == 0);
}

bool TfrmTAXPQ82::DoMyQuery()
{
    if (!TfrmBaseQry::DoMyQuery())
        return false;
    const QString month = u"SUBSTRING(DATE1,1,6)"_s;
    // The states are updated before the statement is loaded, so the query reads the new ones. Only
    // the month range and INVKIND='4' limit the update; the other conditions of the form play no
    // part in it.
    if (chkTG266->isChecked()) {
        QString where = u" WHERE  INVKIND='4' "_s;
        rgMonth->AddWhere(where, month, u" AND "_s);
        dm->DoUpdatePOSTG266(where);
    }
    const int kind = cboKind->ItemIndex();
    // One entry per item of cboKind, picked by its index; a new kind needs an entry here as well.
    static const char16_t *const totals[] = { u"發票金額", u"發票金額", u"TOTAL", u"PRICE_D,TOTAL",
        u"發票金額", u"發票金額", u"張數,發票金額" };
    FooterTotalFields = QString::fromUtf16(totals[kind]);
    // Both texts are emptied first, so nothing of an earlier kind is left when GetOpenWin loads
    // the new one; kind 3, for example, asks for "V03".
    SQLSelect.clear();
    SQLWhere.clear();
    if (!GetOpenWin(u"TAXPQ82"_s, u"V0"_s + QString::number(kind)))
        return false;
    QString where = SQLWhere;
    // The column differs by kind, so the caller names it; the first choice, all, adds no
    // condition.
    auto upload = [this, &where](const QString &xColumn) {
        if (cboUpload->ItemIndex() == 1)
            where += u" AND ("_s + xColumn + u"='Y') "_s;
        else if (cboUpload->ItemIndex() == 2)
            where += u" AND ("_s + xColumn + u"='N') "_s;
    };
    // B2B and B2C are told apart by whether CONO is filled.
    auto type = [this, &where] {
        if (cboCONO->ItemIndex() == 1)
            where += u" AND (CONO<>'') "_s;
        else if (cboCONO->ItemIndex() == 2)
            where += u" AND (CONO='') "_s;
    };
    auto state = [this, &where] {
        // The code is the first character of the caption, not the index: the last item has index 6
        // but gives '9'.
        if (cboTG266->ItemIndex() > 0)
            where += u" AND (TG266='"_s + cboTG266->currentText().left(1) + u"') "_s;
    };
    auto billNo = [this, &where] { rgBillNo->AddWhere(where, u"STORENO+'-'+POSNO"_s, u" AND "_s); };
    auto numbers = [this, &where](const QString &xColumn) {
        rgTAXNO->AddWhere(where, xColumn, u" AND "_s);
        msTAXNO->AddWhere(where, xColumn);
    };
    auto parties = [this, &where] {
        msPOSTG265->AddWhere(where, u"TG265"_s);
        msCONO->AddWhere(where, u"CONO"_s);
    };
    switch (kind) {
    case 0:
        rgMonth->AddWhere(where, month, u" AND "_s);
        numbers(u"TAXNO"_s);
        rgDATE1->AddWhere(where, u"DATE1"_s, u" AND "_s);
        parties();
        upload(u"TG264"_s);
        type();
        state();
        billNo();
        break;
    case 2:
        numbers(u"TAXNO"_s);
        rgDATE1->AddWhere(where, u"DATE1"_s, u" AND "_s);
        rgTG260->AddWhere(where, u"TG260"_s, u" AND "_s);
        // For voided invoices the month is that of the void date, so TG260 "20240315" falls in
        // 202403 whatever DATE1 says.
        rgMonth->AddWhere(where, u"SUBSTRING(TG260,1,6)"_s, u" AND "_s);
        parties();
        upload(u"TG264"_s);
        type();
        billNo();
        break;
    case 3:
        // Returns are searched by TAXNO_O and take their upload mark from TG259 instead of TG264.
        numbers(u"TAXNO_O"_s);
        rgDATE1->AddWhere(where, u"DATE1"_s, u" AND "_s);
        rgMonth->AddWhere(where, month, u" AND "_s);
        parties();
        upload(u"TG259"_s);
        type();
        billNo();
        break;
    case 6:
        rgMonth->AddWhere(where, month, u" AND "_s);
        // This must come right after the month condition: the update takes the text as built so
        // far, and any condition added earlier would narrow it. It runs whether or not chkTG266 is
        // ticked.
        dm->DoUpdatePOSTG266(where);
        numbers(u"TAXNO"_s);
        rgDATE1->AddWhere(where, u"DATE1"_s, u" AND "_s);
        parties();
        upload(u"TG259"_s);
        type();
        state();
        billNo();
        break;
    default: // (1), (4), (5)
        numbers(u"TAXNO"_s);
        rgDATE1->AddWhere(where, u"DATE1"_s, u" AND "_s);
        rgMonth->AddWhere(where, month, u" AND "_s);
        parties();
        // Kind 5 gets no upload condition.
        if (kind != 5)
            upload(u"TG264"_s);
        type();
        billNo();
        break;
    }
    if (!PrepareSQL(&qryResult, SQLSelect))
        return false;
    // The marker is replaced in the text PrepareSQL has left in qryResult, so the two steps cannot
    // change places.
    qryResult.setSQL(replaceMarker(qryResult.sqlText(), u"/*WHERE*/"_s, where));
    return true;
}

QN_REGISTER_FORM(TfrmTAXPQ82)

#include "moc_TAXPQ82.cpp"
