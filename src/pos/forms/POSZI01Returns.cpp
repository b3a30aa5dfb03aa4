// TfrmPOSZI01: returns - choosing the returned bill, copying it into a re-issue,
// writing the offsetting return bill and writing a missing one afterwards.
#include "pos/forms/POSZI01.h"

#include "controls/ChoiceDialog.h"
#include "controls/ZtControls.h"
#include "core/CallWork.h"
#include "core/DataSetHelpers.h"
#include "core/Global.h"
#include "core/TextUtils.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "pos/PosPayment.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

// ----- starting a return

void TfrmPOSZI01::DoReturn()
{
    Inputclear();
    // A return can start only while the current header is in Browse, so that a bill still being
    // entered is not disturbed.
    if (qryMaster.state() != DataSetState::Browse) {
        ErrorMsg(u"帳單\"未結帳\"."_s);
        return;
    }
    int choice = 0;
    if (AskChoice(u"退貨單查詢:"_s, u"&1.以發票號碼||&2.以收銀單號||&3.以退貨過的發票號碼"_s, choice)
        != plat::mrOk)
        return;
    // Indexed by choice - 1, so choice 2 searches by W04. The range check below keeps the initial
    // 0 from indexing before the array.
    static const char *const items[] = { "W03", "W04", "W06" };
    if (choice < 1 || choice > 3)
        return;
    QVariant picked;
    if (!TztLookupEntries::showOpenWin(u"POSTA"_s, QString::fromLatin1(items[choice - 1]),
            QVariantList { PosSet.StoreNO }, false, nullptr, false, false, picked))
        return;
    const QVariantList row = picked.toList().value(0).toList(); // [count, value 1, ...]
    // An empty pick yields an empty row. The three values sit at indexes 1 to 3 behind the count,
    // hence at least four elements are needed.
    if (row.size() < 4)
        return;
    const QString store = row.value(1).toString().trimmed();
    const QString number = row.value(2).toString().trimmed();
    const QString invoice = row.value(3).toString().trimmed();
    ShowTitle(choice == 1 ? u"退貨處理:發票號碼:"_s + invoice + u" 收銀單號:"_s + number
                          : u"退貨處理:收銀單號:"_s + number + u" 發票號碼:"_s + invoice);
    DoReturnInsert(store, number, invoice);
}

// ----- the re-issue

bool TfrmPOSZI01::DoReturnInsert(const QString &xStoreno, const QString &xPosNO, const QString &xTaxNo)
{
    (void)xTaxNo;
    // Checked before anything is opened or inserted, so a bill that was already re-issued leaves
    // no half-made new one.
    if (returns.Reissued(xStoreno, xPosNO)) {
        ErrorMsg(u"已做過退換貨，不可重覆退."_s);
        return false;
    }
    // Set up before OpenSource, so the source is closed on each way out, a failed open or a
    // refused insert included.
    const auto closeSource = qScopeGuard([this] { returns.CloseSource(); });
    if (!returns.OpenSource(xStoreno, xPosNO, true))
        return false;
    if (!DoMyInsert())
        return false;
    returns.FillReissue();
    // The filled header is posted and reopened for editing before DoHandOpen and CopyLines deal
    // with the lines.
    qryMaster.post();
    qryMaster.edit();
    bill.FReturn_Good = true;
    const auto reset = qScopeGuard([this] { bill.FReturn_Good = false; });
    DoHandOpen();
    returns.CopyLines();
    return false;
}

// ----- the offsetting return bill

bool TfrmPOSZI01::DoReturnCANCEL(const QString &xStoreno, const QString &xPosNO, const QString &xTaxNo,
    int xMF003, bool isCheck, const QString &xNowDate)
{
    (void)xTaxNo;
    (void)xNowDate;
    // With isCheck set, an existing offsetting bill for the same store and number ends the call
    // with false before the source is opened.
    if (isCheck && !returns.Offsetting(xStoreno, xPosNO).isEmpty())
        return false;
    const auto closeSource = qScopeGuard([this] { returns.CloseSource(); });
    if (!returns.OpenSource(xStoreno, xPosNO, false))
        return true;
    bill.FReturn_Good = true;
    const auto reset = qScopeGuard([this] { bill.FReturn_Good = false; });
    QString error;
    if (!returns.WriteOffsetting(conn2, xStoreno, xPosNO, xMF003, error)) {
        ShowMessage(u"XXX 沖帳退貨 寫入失敗,未產生: "_s + error);
        return false;
    }
    // Points are updated only after the bill has been written, so a failed write leaves the
    // member's balance alone.
    UpdateBonus(returns.SourceMember(), M(u"DATE1"_s), returns.PointsAfter(xMF003));
    return true;
}

// ----- a missing offsetting bill written afterwards

bool TfrmPOSZI01::doReturnCANCEL_HandMake()
{
    // Works from the re-issued bill on screen: RET_NEW must be Y, and the fields ending in _O name
    // the original bill to be offset.
    if (M(u"RET_NEW"_s) != u"Y"_s) {
        ShowMessage(u"XXX 這不是 退貨重開 收銀單"_s);
        return false;
    }
    // the offsetting bill written at the total takes the next number of the re-issue's
    const QString expected = returns.ExpectedOffsettingNumber();
    if (returns.IsOffsetting(expected)) {
        ShowMessage(u"XXX 單號"_s + expected + u"  沖帳退貨已存在. 略過補產生"_s);
        return false;
    }
    const auto num = [this](const QString &xName) { return qryMaster.fieldByName(xName).asFloat(); };
    // Old points plus earned minus redeemed, rounded to a whole number: 120 + 15 - 50 gives 85.
    const int points = int(std::nearbyint(num(u"BONUSOLD"_s) + num(u"BONUSALL"_s) - num(u"BONUSDIS"_s)));
    // the duplicate test of the total stays on: an offsetting bill under another number counts too
    if (!DoReturnCANCEL(M(u"STORENO_O"_s), M(u"POSNO_O"_s), M(u"TAXNO_O"_s), points, true, M(u"DATE1"_s))) {
        // False can mean a duplicate or a failed write. Searching again tells them apart: a number
        // found is reported here, while a failed write has already shown its own message.
        const QString existing = returns.Offsetting(M(u"STORENO_O"_s), M(u"POSNO_O"_s));
        if (!existing.isEmpty())
            ShowMessage(u"XXX 單號"_s + existing + u"  沖帳退貨已存在. 略過補產生"_s);
        return false;
    }
    const QString member = M(u"CNO"_s);
    if (member.isEmpty()) {
        ShowMessage(u"OK.非會員不用重計紅利"_s);
        return false;
    }
    QString message;
    // The shared CallWork object is cleared before the call, because its result is read afterwards
    // to judge this run.
    if (CallWork)
        ClearCallWork(CallWork);
    // The recount covers 20150101 up to today for this one member; the two parameters are
    // separated by a double bar.
    const bool called = CallWorkBatch(u"POSPB12"_s, u"紅利點數重計作業(POSPB12)"_s,
        u"rgDate=20150101,"_s + NowDate() + u"||rgVIPNO="_s + member, message);
    if (called && CallWork && CallWork->result)
        ShowMessage(u"紅利重計OK"_s);
    else
        ShowMessage(message.isEmpty() ? u"XXX 紅利點數重計作業(POSPB12) 未執行"_s : message);
    return false;
}
