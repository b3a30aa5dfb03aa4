/*
 * Reviews invoice numbers by status, with the status filter made from a group of check boxes. The
 * constructor creates the boxes from a table, and StatusTests turns the checked ones into one OR
 * expression. DoPrepare loads the stored statement, builds its own conditions from the inputs and
 * that expression, and puts them in at the marker after PrepareSQL. The boxes are read anew on
 * each run, so no filter state is kept between runs.
 */
#include "registers/forms/TAXPR80.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "forms/FormRegistry.h"
#include "registers/forms/RegisterControls.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace registerforms;

TfrmTAXPR80::TfrmTAXPR80(QWidget *parent, TdmBase *xDm) : TfrmBaseReport(parent, xDm)
{
    setWindowTitle(u"每月發票檢視表(TAXPR80)"_s);
    auto *fields = new QFormLayout;
    ed01 = edit(fields, ts01, u"ed01"_s, u"選擇分支機構統一編號"_s, vt_String, u"TAXMA"_s, u"W03"_s);
    cbo02 = choice(fields, ts01, u"cbo02"_s, u"申報方式"_s,
        { u"7.一般稅額電子發票"_s, u"8.特種稅額電子發票"_s, u"全部"_s });
    me03 = edit(fields, ts01, u"me03"_s, u"選擇發票期別"_s, vt_YYMM);
    me03->SetARequired(true);
    conditionLayout()->addLayout(fields);
    rgWG014 = range(ts01, u"rgWG014"_s, u"選擇發票日期"_s, vt_Date);
    rgWG009 = range(ts01, u"rgWG009"_s, u"選擇發票號碼"_s, vt_String);
    conditionLayout()->addWidget(rgWG014);
    conditionLayout()->addWidget(rgWG009);

    auto *group = new QGroupBox(u"發票狀況"_s, ts01);
    group->setObjectName(u"grpStatus"_s);
    auto *grid = new QGridLayout(group);
    // Each entry holds the address of a member pointer, so the loop below can both create the box
    // and store it in its member. The order of the entries decides the place in the grid.
    const struct {
        TztCheckBox **box;
        const char16_t *name, *caption;
        bool checked;
    } boxes[] = {
        { &chk04, u"chk04", u"正常", false },
        { &chk05, u"chk05", u"作廢", false },
        { &chk06, u"chk06", u"跳號", false },
        { &chk07, u"chk07", u"未使用", false },
        { &chk08, u"chk08", u"未確認", true },
        { &chk09, u"chk09", u"已超過截止編號-正常開立", true },
        { &chk10, u"chk10", u"已超過截止編號-作廢", true },
        { &chk11, u"chk11", u"已超過截止編號-未確認", true },
        { &chk12, u"chk12", u"其他", true },
        { &chk13, u"chk13", u"應上傳而未上傳", true },
    };
    int i = 0;
    for (const auto &b : boxes) {
        *b.box = check(group, QString::fromUtf16(b.name), QString::fromUtf16(b.caption), b.checked);
        // Two boxes go on each row, filled from left to right: entry 3 lands in row 1, column 1,
        // and entry 4 in row 2, column 0.
        grid->addWidget(*b.box, i / 2, i % 2);
        ++i;
    }
    conditionLayout()->addWidget(group);
    for (const QString &text : { u"需先執行:跳號暫存檔與空白號碼起迄產生作業(TAXPB110)"_s,
             u"請優先處理發票狀況=其他 及應上傳而未上傳"_s })
        conditionLayout()->addWidget(new QLabel(text, ts01));
}

bool TfrmTAXPR80::Init()
{
    if (!TfrmBaseReport::Init())
        return false;
    ReportID = u"TAXPR80"_s;
    MonthFields = u"WG004C"_s;
    DateFields = u"WG014"_s;
    return true;
}

QString TfrmTAXPR80::StatusTests() const
{
    // The boxes chk04 to chk12 test WG012, but chk13 tests WG013. A row can therefore match chk13
    // as well as one of the others, and the OR still returns it once.
    const std::pair<TztCheckBox *, QString> tests[] = {
        { chk04, u" WG012='1' "_s },
        { chk05, u" WG012='2' "_s },
        { chk06, u" WG012='3' "_s },
        { chk07, u" WG012='4' "_s },
        { chk08, u" WG012='5' "_s },
        { chk09, u" WG012='6' "_s },
        { chk10, u" WG012='7' "_s },
        { chk11, u" WG012='8' "_s },
        { chk12, u" WG012='0' "_s },
        { chk13, u" WG013='Y' "_s },
    };
    QStringList list;
    for (const auto &[box, test] : tests)
        if (box->isChecked())
            list.append(test);
    return list.join(u" OR "_s);
}

bool TfrmTAXPR80::DoPrepare()
{
    if (!TfrmBaseReport::DoPrepare())
        return false;
    if (!GetOpenWin(u"TAXPR80"_s, u"V01"_s))
        return false;
    // This replaces whatever SQLWhere held after GetOpenWin. The condition 1=1 is true for every
    // row and lets each later piece start with "and".
    SQLWhere = u"WHERE 1=1 "_s;
    ed01->AddWhere(SQLWhere, u"WG002"_s, u"="_s);
    // The third entry, for all, adds no condition on WG003.
    if (cbo02->ItemIndex() == 0)
        SQLWhere += u" and WG003='7' "_s;
    else if (cbo02->ItemIndex() == 1)
        SQLWhere += u" and WG003='8' "_s;
    me03->AddWhere(SQLWhere, u"WG004"_s, u" = "_s);
    rgWG014->AddWhere(SQLWhere, u"WG014"_s, u" AND "_s);
    // The bounds are compared with the two columns joined as one text, so they need both parts:
    // WG005 'AB' and WG009 '12345678' are compared as 'AB12345678'.
    rgWG009->AddWhere(SQLWhere, u"WG005+WG009"_s, u" AND "_s);
    const QString statuses = StatusTests();
    // The brackets are needed because AND binds tighter than OR; without them a row matching just
    // the last status would escape the other conditions. With chk08 and chk12 checked, the group
    // accepts WG012 '5' or '0'. With no box checked the group is left out and all statuses are
    // listed.
    if (!statuses.isEmpty())
        SQLWhere += u" and ("_s + statuses + u" )"_s;
    if (!PrepareSQL(&qryMain, SQLSelect))
        return false;
    ReplaceSQL(u"/*WHERE*/"_s, SQLWhere);
    return true;
}

QN_REGISTER_FORM(TfrmTAXPR80)

#include "moc_TAXPR80.cpp"
