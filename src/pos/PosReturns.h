// The cashier's returns without a screen: the returned bill with its lines, its
// copy into a re-issue, the offsetting return bill written with its lines and
// the returned bill's mark in one transaction, and the checks that keep a bill
// from being returned or offset twice.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"

#include <QString>
#include <QVariantList>
#include <memory>

class TPosBill;

class QN_CORE_EXPORT TPosReturns {
public:
    explicit TPosReturns(TPosBill &xBill);
    ~TPosReturns();

    // A re-issue of the bill exists already (not void).
    bool Reissued(const QString &xStore, const QString &xPosNo);
    // The offsetting bill of the returned bill (RET_GOOD "Y", not void): its number, "" when none.
    QString Offsetting(const QString &xStore, const QString &xPosNo);
    // Opens the returned bill with its lines (one row per line); false when there is none.
    // xReissue: with the combined promotion's name.
    bool OpenSource(const QString &xStore, const QString &xPosNo, bool xReissue);
    void CloseSource();
    // The re-issue's header from the returned bill (a new header in edit).
    void FillReissue();
    // Appends the returned bill's lines to the re-issue.
    void CopyLines();

    // Writes the offsetting bill of the open returned bill on xConnection: the header
    // with its amounts negated, the lines, and the returned bill marked; xPoints is
    // the member's balance it keeps. False with xError when nothing was written.
    bool WriteOffsetting(TADOConnection &xConnection, const QString &xStore, const QString &xPosNo,
        int xPoints, QString &xError);
    // The member and the point balance after the offsetting bill of xPoints.
    QString SourceMember();
    int PointsAfter(int xPoints);
    // The number the offsetting bill written at the total takes: the re-issue's next.
    QString ExpectedOffsettingNumber() const;
    // The store's bill of that number is an offsetting one.
    bool IsOffsetting(const QString &xPosNo);

    // A void re-issue voids the offsetting bill and frees the returned bill for another return.
    void VoidOffsetting(const QString &xStoreO, const QString &xPosNoO);

    // The values of the last offsetting header and line written.
    QVariantList FInsertPOSTA, FInsertPOSTB;

private:
    TPosBill &m_bill;
    std::unique_ptr<TADOQuery> m_source;
    TADOQuery InsertPOSTA, InsertPOSTB, UpdatePOSTA;
};
