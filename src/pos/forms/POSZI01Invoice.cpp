// The cashier form's e-invoice data: donation code, carrier, invoice number,
// the bill's package and tax kind, and the log of later changes.
#include "pos/forms/POSZI01.h"

#include "controls/ChoiceDialog.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/IdChecks.h"
#include "core/SystemServices.h"
#include "core/TextUtils.h"
#include "data/OwnQuery.h"
#include "data/dmBase.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "pos/forms/ScanBarcode.h"

#include <QRandomGenerator>
#include <QScopeGuard>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

namespace {

// A quoted SQL string literal: inner quotes doubled.
QString sqlLiteral(const QString &xValue)
{
    QString quoted = xValue;
    return u'\'' + quoted.replace(u'\'', u"''"_s) + u'\'';
}

} // namespace

// ----- donation code and carrier

void TfrmPOSZI01::DoTG253()
{
    if (MyState == msBrowse) {
        ShowTitle(u"結帳中才能輸入 愛 心 碼!"_s);
        return;
    }
    ShowStatus(20);
    Inputclear();
    QString code;
    if (!plat::messages().input(u"愛 心 碼"_s, u"刷條碼或鍵盤輸入3~7碼"_s, code))
        return;
    if (code.size() > 7) {
        ErrorMsg(u"愛 心 碼:"_s + code + u" 不正確."_s);
        return;
    }
    if (DontEdit(false))
        return;
    if (qryMaster.state() == DataSetState::Browse)
        qryMaster.edit();
    qryMaster.fieldByName(u"TG252"_s).setAsString(code.isEmpty() ? u"0"_s : u"1"_s);
    qryMaster.fieldByName(u"TG253"_s).setAsString(code);
    ShowTitle(u"愛 心 碼: "_s + code);
    ShowLed(code);
}

QString TfrmPOSZI01::ShowScanBarcode(const QString &xCaption, const QString &xPrompt, const QString &xDefault)
{
    return ::ShowScanBarcode(xCaption, xPrompt, xDefault);
}

void TfrmPOSZI01::DoTG254()
{
    if (MyState == msBrowse) {
        ShowTitle(u"結帳中才能輸入載具!"_s);
        return;
    }
    ShowStatus(19);
    Inputclear();
    int choice = 0;
    if (AskChoice(u"載具類別:"_s, u"&1.手機條碼||&2.自然人憑證條碼||&3.悠遊卡(未開放使用)"_s, choice)
        != plat::mrOk)
        return;
    QString type;
    if (choice == 1) {
        type = u"3J0002"_s;
    } else if (choice == 2) {
        type = u"CQ0001"_s;
    } else {
        if (choice == 3)
            ShowMessage(u"悠遊卡未開放使用!!!"_s);
        return;
    }
    const QString code = ShowScanBarcode(u"輸入載具ID"_s, u"刷條碼或感應"_s, QString()).toUpper();
    const auto edit = [this] {
        if (qryMaster.state() == DataSetState::Browse)
            qryMaster.edit();
    };
    if (code.isEmpty()) {
        if (!M(u"TG254"_s).isEmpty()) {
            edit();
            qryMaster.fieldByName(u"TG254"_s).setAsString(type);
            qryMaster.fieldByName(u"TG255"_s).setAsString(QString());
            qryMaster.fieldByName(u"TG256"_s).setAsString(QString());
        }
        return;
    }
    QString message;
    if (!(choice == 1 ? CheckMobileBarcode(code, message) : CheckCitizenBarcode(code, message))) {
        ShowMessage(message);
        return;
    }
    const QString hidden = code;
    if (DontEdit(false))
        return;
    edit();
    qryMaster.fieldByName(u"TG254"_s).setAsString(type);
    qryMaster.fieldByName(u"TG255"_s).setAsString(code.toUpper());
    qryMaster.fieldByName(u"TG256"_s).setAsString(hidden.toUpper());
    ShowTitle(u"載具輸入完成"_s);
    ShowLed(QString());
}

// ----- invoice number

bool TfrmPOSZI01::SetTaxno()
{
    const double taxTotal = qryMaster.fieldByName(u"TAXTOTAL"_s).asFloat();
    if (!(taxTotal >= 1 || (Glb->isPrintZeroTax && taxTotal >= 0)))
        return false;
    if (qryMaster.state() == DataSetState::Browse)
        RetryEdit(&qryMaster);
    QString number, sellerId;
    if (MA(u"KIND"_s) == u"4"_s) {
        if (Glb->CustomID == u"RW_POS"_s || M(u"RET_NEW"_s) != u"Y"_s
            || qryMaster.fieldByName(u"PRICE_D"_s).asFloat() > 0)
            number = dm->GetPOSMD(M(u"STORENO"_s), u"07"_s, M(u"DATE1"_s).left(6), sellerId);
    } else {
        number = PosSet.TaxHead + ZeroPadInt(PosSet.lTaxCount, 8);
        ++PosSet.lTaxCount;
        WriteProgramIni(u"POS"_s, u"TAXCOUNT"_s, QString::number(PosSet.lTaxCount));
    }
    qryMaster.fieldByName(u"TG251"_s).setAsString(plat::clock().now().toString(u"hh:mm:ss"_s));
    qryMaster.fieldByName(u"TG265"_s).setAsString(sellerId);
    // the random code comes from the operating system's source
    qryMaster.fieldByName(u"TG258"_s)
        .setAsString(ZeroPadInt(int(QRandomGenerator::system()->bounded(10000)), 4));
    qryMaster.fieldByName(u"TAXNO"_s).setAsString(number);
    qryMaster.post();
    return !number.isEmpty();
}

bool TfrmPOSZI01::CheckTAXNO()
{
    try {
        if (M(u"TAXNO"_s).isEmpty() || M(u"CANCEL"_s) == u"Y"_s)
            return true;
        OwnQuery query = OwnQuery::company(*dm, u"Query5"_s);
        for (;;) {
            dm->JustDoSQL(&query,
                u" SELECT STORENO,POSNO FROM POSTA WITH (NOLOCK) WHERE TAXNO=:TAXNO AND NOT "
                u"(STORENO=:STORENO "
                u"AND POSNO=:POSNO )  "_s,
                QVariantList { M(u"TAXNO"_s), M(u"STORENO"_s), M(u"POSNO"_s) }, 0, false, false);
            if (!query.active())
                return false;
            if (query.isEmpty()) {
                query.close();
                return true;
            }
            query.first();
            const QString other = query.fieldByName(u"POSNO"_s).asString();
            query.close();
            ShowMessage(u"發票號碼:"_s + M(u"TAXNO"_s) + u"已存在收銀單號:"_s + other);
            if (qryMaster.state() == DataSetState::Browse)
                RetryEdit(&qryMaster);
            const QString old = M(u"TAXNO"_s);
            QString proposed = SetTaxno() ? M(u"TAXNO"_s) : QString();
            const bool ok = plat::messages().input(u"修改發票編號"_s, u"輸入發票編號後按[確定]"_s, proposed);
            if (qryMaster.state() == DataSetState::Browse)
                RetryEdit(&qryMaster);
            qryMaster.fieldByName(u"TAXNO"_s).setAsString(ok ? proposed : old);
            qryMaster.post();
            if (!ok)
                throw plat::Abort();
            UpdateClient(&qryMaster);
        }
    } catch (const std::exception &) {
        return false;
    }
}

// ----- package kind and tax kind of the bill

bool TfrmPOSZI01::CheckTA056TA057()
{
    const QString refusal = bill.PackageRefusal();
    if (refusal.isEmpty())
        return true;
    ShowTitle(refusal);
    ShowMessage(refusal);
    return false;
}

// ----- operation log

void TfrmPOSZI01::DoSYSSA_LOG(const QString &xAction, const QString &xOld, const QString &xNew)
{
    DoSYSSA_LOG(PRID, FDBName, FUserID, xAction, xOld, xNew);
}

bool TfrmPOSZI01::DoSYSSA_LOG(const QString &xPRID, const QString &xDBNAME, const QString &xUSERID,
    const QString &xTYPE, const QString &xOldStr, const QString &xNewStr)
{
    try {
        QStringList values;
        for (const QString &value : { DateTimeToSlashStr(plat::toTDateTime(plat::clock().now())), xPRID,
                 xDBNAME, xUSERID, GetComputerNameText(), xTYPE, xOldStr, xNewStr })
            values << sqlLiteral(value);
        const QString statement
            = u"INSERT ##SYSSA (SA001,SA002,SA003,SA004,SA005,SA006,SA007,SA008) VALUES ("_s
            + values.join(u',') + u" ) "_s;
        Glb->ApServiceDataStr = u"TransactionSQL,SQL="_s + statement;
        dm->DoApService(u"TransactionSQL"_s,
            QVariantList { QVariant(QVariantList { statement }), Glb->ApDBName }, Glb->ApDBName,
            u"DU_ZidivodO.Class1"_s);
    } catch (...) {
        // a log write never holds up the change it records
    }
    return false;
}
