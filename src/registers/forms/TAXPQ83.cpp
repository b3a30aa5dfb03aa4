#include "registers/forms/TAXPQ83.h"

#include "controls/ChoiceControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "registers/forms/RegisterControls.h"

#include <QFormLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace registerforms;

TfrmTAXPQ83::TfrmTAXPQ83(QWidget *parent, TdmBase *xDm) : TfrmBaseQry(parent, xDm)
{
    setWindowTitle(u"銷貨發票查詢(TAXPQ83)"_s);
    auto *fields = new QFormLayout;
    cboKind = choice(fields, ts01, u"cboKind"_s, u"查詢方式"_s,
        { u"(0).銷貨單頭資料"_s, u"(1).開立發票"_s, u"(2).作廢發票"_s, u"(3).銷退/折讓證明單"_s,
            u"(4).註銷過的發票"_s, u"(5).跳號<未上傳就作廢>"_s, u"(6).公司別開立月份張數統計"_s });
    cboUpload = choice(
        fields, ts01, u"cboUpload"_s, u"上傳碼"_s, { u"(0).全部"_s, u"(1).已上傳"_s, u"(2).未上傳"_s });
    cboCONO = choice(fields, ts01, u"cboCONO"_s, u"類型"_s, { u"(1).全部 "_s, u"(2).B2B "_s, u"(3).B2C"_s });
    rgTAXNO = range(ts01, u"rgTAXNO"_s, u"發票號碼"_s, vt_String);
    msTAXNO = valueList(ts01, u"msTAXNO"_s, u"發票號碼"_s, QString(), QString());
    rgDATE1 = range(ts01, u"rgDATE1"_s, u"發票日期"_s, vt_Date);
    rgMonth = range(ts01, u"rgMonth"_s, u"申報年月"_s, vt_YYMM);
    rgMonth->SetARequired(true);
    rgTG260 = range(ts01, u"rgTG260"_s, u"作廢日期"_s, vt_Date);
    msPOSTG265 = valueList(ts01, u"msPOSTG265"_s, u"賣方/送方統編"_s, u"TAXMA"_s, u"W03"_s);
    msCONO = valueList(ts01, u"msCONO"_s, u"買方/收方統編"_s, u"TAXWC"_s, u"W05"_s);
    QVBoxLayout *layout = conditionLayout();
    layout->addLayout(fields);
    for (QWidget *control :
        std::initializer_list<QWidget *> { rgMonth, rgTAXNO, msTAXNO, rgDATE1, rgTG260, msPOSTG265, msCONO })
        layout->addWidget(control);
    connect(cboKind, &QComboBox::currentIndexChanged, this, [this] { cboKindChange(); });
    // Called once by hand, so the void date starts out hidden or shown to suit the initial kind.
    cboKindChange();
}

bool TfrmTAXPQ83::Init()
{
    return TfrmBaseQry::Init();
}

void TfrmTAXPQ83::cboKindChange()
{
    rgTG260->setVisible(cboKind->ItemIndex() == 2);
}

bool TfrmTAXPQ83::DoMyQuery()
{
    if (!TfrmBaseQry::DoMyQuery())
        return false;
    const int kind = cboKind->ItemIndex();
    FooterTotalFields = kind == 3 ? u"折讓金額"_s : kind == 6 ? u"張數,發票金額"_s : u"發票金額"_s;
    // Emptied before loading, so no text of an earlier kind survives; the index makes the name, as
    // in "V06" for the monthly counts.
    SQLSelect.clear();
    SQLWhere.clear();
    if (!GetOpenWin(u"TAXPQ83"_s, u"V0"_s + QString::number(kind)))
        return false;
    // Kind 3 reads the TI columns of the returns, the other kinds the TG columns. The month of a
    // return is cut from its date, "20240315" giving "202403", while invoices have it in TG038.
    const bool returns = kind == 3;
    const QString number = returns ? u"TI014"_s : u"TG014"_s;
    const QString date = returns ? u"TI034"_s : u"TG021"_s;
    const QString month = returns ? u"SUBSTRING(TI034,1,6)"_s : u"TG038"_s;
    const QString buyer = returns ? u"TI015"_s : u"TG015"_s;
    const QString upload = returns ? u"MC272"_s : u"TG259"_s;
    QString where = SQLWhere;
    // For the monthly counts the month comes before the other conditions; the opposite test below
    // keeps it from being added twice.
    if (kind == 6)
        rgMonth->AddWhere(where, month, u" AND "_s);
    rgTAXNO->AddWhere(where, number, u" AND "_s);
    msTAXNO->AddWhere(where, number);
    rgDATE1->AddWhere(where, date, u" AND "_s);
    if (kind != 6)
        rgMonth->AddWhere(where, month, u" AND "_s);
    msPOSTG265->AddWhere(where, u"TAXMA.MA003"_s);
    msCONO->AddWhere(where, buyer);
    // Kind 5 gets no upload condition; for the others the first choice adds none.
    if (kind != 5) {
        if (cboUpload->ItemIndex() == 1)
            where += u" AND ("_s + upload + u"='Y') "_s;
        else if (cboUpload->ItemIndex() == 2)
            where += u" AND ("_s + upload + u"='N') "_s;
    }
    // A filled buyer number means B2B and an empty one B2C.
    if (cboCONO->ItemIndex() == 1)
        where += u" AND ("_s + buyer + u"<>'') "_s;
    else if (cboCONO->ItemIndex() == 2)
        where += u" AND ("_s + buyer + u"='') "_s;
    // The void date applies to its own kind only, so a range left in the hidden control has no
    // effect on the others.
    if (kind == 2)
        rgTG260->AddWhere(where, u"TG260"_s, u" AND "_s);
    if (!PrepareSQL(&qryResult, SQLSelect))
        return false;
    // Works on the text PrepareSQL has put into qryResult, so it has to follow that call.
    qryResult.setSQL(replaceMarker(qryResult.sqlText(), u"/*WHERE*/"_s, where));
    return true;
}

QN_REGISTER_FORM(TfrmTAXPQ83)

#include "moc_TAXPQ83.cpp"
