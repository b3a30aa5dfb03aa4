// The cashier form's members: the keys of level and points, paying with points
// and the birthday coupon's checks; the rules are TPosMembers'.
#include "pos/forms/POSZI01.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

QString TfrmPOSZI01::GetBonusLevel(const QString &xCNO)
{
    return members.GetBonusLevel(xCNO);
}

void TfrmPOSZI01::GetBonusLevel()
{
    GetBonusLevel(M(u"CNO"_s));
}

int TfrmPOSZI01::GetBonusAll()
{
    return members.GetBonusAll(POSMS);
}

void TfrmPOSZI01::DoBonusDiscount()
{
    DoBonusDiscount(true);
}

void TfrmPOSZI01::DoBonusDiscount(bool isReTotal)
{
    if (qryMaster.state() == DataSetState::Browse) {
        ErrorMsg(u"已結帳完成!不可再修改."_s);
        return;
    }
    bool ok = false;
    int points = InputText().trimmed().toInt(&ok);
    if (!ok)
        points = 0;
    Inputclear();
    if (DontEdit(true))
        return;
    if (isReTotal)
        BillTotal();
    members.RedeemPoints(points);
}

bool TfrmPOSZI01::checkBirthdayCardPid(const QString &pid)
{
    (void)pid;
    return members.checkBirthdayCardPid();
}

bool TfrmPOSZI01::useBirthdayCard(double &fTotal)
{
    return members.useBirthdayCard(fTotal);
}
