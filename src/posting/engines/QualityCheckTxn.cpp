/*
 * Posts an inspection as a document of its own, checks it against the one line it inspects and,
 * after a confirm, carries the result on to the receipt. The constructor fills in the table and
 * column names the base engine works with, and master() builds further names from the same prefix.
 * A derived engine hands checkInspection() the statement and texts of its line, and calls
 * followUp() once confirmed. All of them read the keys from the current row of QrySourceM and
 * share Query1, which is closed again after each reading.
 */
#include "posting/engines/QualityCheckTxn.h"

#include "posting/framework/ConfirmM.h"

using namespace Qt::StringLiterals;

// Column names come from the last letter of the table: QMSTA gives the prefix "TA", so
// master("014") is "TA014". FPrefix must be set first, because every master() call in the body
// uses it.
TQualityCheckTxnDM::TQualityCheckTxnDM(const QString &xCode, const QString &xMaster, const QString &xDetail)
    : FPrefix(u'T' + xMaster.right(1))
{
    const QString detail = u'T' + xDetail.right(1);
    FTxnCode = xCode;
    sMTable = xMaster;
    sMFldSlipType = master(u"001"_s);
    sMFldSlipCode = master(u"002"_s);
    sMOtherField = master(u"003"_s);
    sMFldConfirmStatus = master(u"014"_s);
    sMFldTransDate = master(u"004"_s);
    sMFldSlipDate = master(u"019"_s);
    sMFldTransUserID = master(u"020"_s);
    sDTable = xDetail;
    sDFldSlipType = detail + u"001"_s;
    sDFldSlipCode = detail + u"002"_s;
    sDOtherField = detail + u"003"_s;
    sDFldSlipSeq.clear();
    sDFldConfirmStatus.clear();
    sDFldTransDate.clear();
}

QString TQualityCheckTxnDM::master(const QString &xNumber) const
{
    return FPrefix + xNumber;
}

void TQualityCheckTxnDM::prepareDetailSQL()
{
    // No line ever: each inspection is posted as a document of its own.
    QrySourceD.close();
    // The condition is false for every row, yet the statement still yields the table's columns and
    // keeps the three key parameters, named after their columns.
    QrySourceD.setSQL(QStringList { u"SELECT * "_s, u"FROM $$"_s + sDTable + u' ' + sDTable + u' ',
        u" WHERE '1'='2' AND "_s + sDFldSlipType + u"=:"_s + sDFldSlipType + u" AND "_s + sDFldSlipCode
            + u"=:"_s + sDFldSlipCode + u" AND "_s + sDOtherField + u"=:"_s + sDOtherField }
                          .join(u"\r\n"_s));
}

// The period is tested first and ends the checks when closed. After that the line's status comes
// before its date, so a confirmed line gets one refusal even when the date is early as well.
void TQualityCheckTxnDM::checkInspection(const InspectedLine &xLine)
{
    TbaseTxnDM::CheckPayStatus();
    if (!inOpenStockPeriod()) {
        refuse(xLine.dateLog, QVariantList { xLine.dateCaption }, u"100071"_s);
        return;
    }
    lineUpdaters::Values keys;
    // The three names in params are bound in order to the inspection's columns 001, 002 and 003,
    // so params needs at least three entries in that order.
    for (int i = 0; i < 3; ++i)
        keys.append({ xLine.params.at(i), QrySourceM.fieldByName(master(u"00%1"_s.arg(i + 1))).asString() });
    // A missing line passes.
    if (!openOn(Query1, xLine.sql, keys)) {
        Query1.close();
        return;
    }
    const QString status = Query1.fieldByName(xLine.status).asString();
    const QString slipDate = Query1.fieldByName(xLine.slipDate).asString();
    Query1.close();
    // The dates are compared as text, which is right only while both are written year first with
    // fixed width: "20240305" is refused against "20240310", and an equal date passes.
    if (status == u"Y"_s)
        refuse(xLine.confirmedLog, QVariant(), xLine.confirmedNumber);
    else if (confirmDate < slipDate)
        refuse(xLine.earlyLog, QVariantList { u"檢驗日期"_s, xLine.slipCaption }, u"100082"_s);
}

bool TQualityCheckTxnDM::followUp(const FollowUp &xFollowUp)
{
    ListPRID = xFollowUp.list;
    CreatePRID = xFollowUp.create;
    TransManagerID = xFollowUp.manager;
    const QString type = QrySourceM.fieldByName(sMFldSlipType).asString();
    QString posts;
    try {
        // The left join keeps the type's row when ADMMQ has no match. Without a row, or after an
        // error, posts stays empty and the receipt is re-balanced.
        if (openOn(Query1,
                { u"select CMS.MQ015,ADM.MQ003,ADM.MQ002,ADM.MQ004 FROM $$CMSMQ CMS LEFT JOIN $$ADMMQ ADM ON "
                  u"ADM.MQ001=:MQ001C AND ADM.MQ002=CMS.MQ001 WHERE CMS.MQ001=:MQ001 "_s },
                { { u"MQ001C"_s, TransManagerID }, { u"MQ001"_s, type } }))
            posts = Query1.fieldByName(u"MQ015"_s).asString();
    } catch (const std::exception &) {
        // Read as not posting.
    }
    Query1.close();
    if (posts != u"Y"_s)
        return rebalance(xFollowUp.receipt, xFollowUp.flags);
    // Whatever becomes of the receipt, the inspection is confirmed.
    try {
        QString error;
        QVariant desc;
        ConfirmByTxnCode(QVariantList { xFollowUp.engine, CompanyID(), u"S"_s, FUserID, QString(),
                             QVariantList { QString(), u"N"_s, u"DO"_s, type,
                                 QrySourceM.fieldByName(sMFldSlipCode).asString(),
                                 QrySourceM.fieldByName(sMOtherField).asString(), 0, QString(), QString() } },
            nullptr, error, desc, nullptr, DataModule(), this);
    } catch (const std::exception &) {
        if (!xFollowUp.failureLog.isEmpty())
            writeLog(xFollowUp.failureLog);
    }
    // True even after an exception, whereas the re-balancing path above hands back the result of
    // spreadTax().
    return true;
}

bool TQualityCheckTxnDM::rebalance(const receiptTotals::Columns &xReceipt, int xFlags)
{
    // BySupplier is added whatever the caller passes, so ZeroDecimals (2) arrives as 3 and a
    // supplier with another tax setting is left alone.
    return receiptTotals::spreadTax(*this, xReceipt, QrySourceM.fieldByName(sMFldSlipType).asString(),
        QrySourceM.fieldByName(sMFldSlipCode).asString(), xFlags | receiptTotals::BySupplier);
}
