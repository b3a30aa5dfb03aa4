/*
 * Finds the promotion on a bill that refuses bonus points and then blocks points that were entered
 * despite it. getPOSME walks the bill's lines and leaves its finding in noBonusId and noBonusName,
 * and checkBonus judges by that stored result, so getPOSME has to run again after the lines
 * change.
 */
#include "pos/Bonus.h"

#include "pos/Promotions.h"

using namespace Qt::StringLiterals;

void TBonus::clear()
{
    noBonusId.clear();
    noBonusName.clear();
    Error.clear();
}

void TBonus::getPOSME(const RowReader &xPOSME, TDataSet &xDataSet, const QString &xCNO)
{
    noBonusId.clear();
    noBonusName.clear();
    if (!xDataSet.active())
        return;
    // The walk moves the line cursor, so the place is kept and restored, with the controls off so
    // that the screen does not follow.
    const auto bookmark = xDataSet.bookmark();
    xDataSet.disableControls();
    for (xDataSet.first(); !xDataSet.eof(); xDataSet.next()) {
        QString code;
        for (const QString &name :
            { u"MERCHTYPE"_s, u"MERCHTYPEI"_s, u"MERCHTYPEM"_s, u"BOUDLENO"_s, u"TB209"_s }) {
            TField *field = xDataSet.findField(name);
            code = field ? field->asString().trimmed() : QString();
            if (!code.isEmpty())
                break;
        }
        if (code.isEmpty())
            continue;
        TDataSet *row = xPOSME(code);
        if (!row)
            continue;
        const bool membersOnly = row->fieldByName(u"ME112"_s).asString() == u"Y"_s;
        if ((!membersOnly || !xCNO.isEmpty()) && row->fieldByName(u"ME108"_s).asString() == u"Y"_s) {
            noBonusId = code;
            noBonusName = row->fieldByName(u"MERCHNAME"_s).asString();
        }
    }
    if (xDataSet.bookmarkValid(bookmark))
        xDataSet.gotoBookmark(bookmark);
    xDataSet.enableControls();
}

bool TBonus::checkBonus(int xBonus, TField *xField, TField *xField2)
{
    if (noBonusId.isEmpty() || xBonus <= 0)
        return true;
    // Error keeps its text until clear() or the next refusal, so read it after a false result.
    Error = noBonusName + u" 不能同時使用紅利點數.程式自動請將[紅利兌現]設為0.請再小計"_s;
    for (TField *field : { xField, xField2 })
        if (field)
            field->setAsString(u"0"_s);
    return false;
}

bool TBonus::checkPromoG(TPromoG &promoG)
{
    return promoG.checkPromoG(0);
}
