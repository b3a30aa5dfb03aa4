// Pending sign-off summary: one statement counting, per kind of document, what
// waits for one signer.
#include "data/SignOffService.h"

#include "core/Global.h"
#include "core/SqlBuilders.h"
#include "core/TextUtils.h"

#include <QList>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Select and where parts of the kinds that apply, in their order.
QList<std::pair<QString, QString>> signOffKinds(const QString &u, const QString &xMV001)
{
    // The customer picks which kinds join the list. RQT gets both the purchase and the order
    // stages, UDKA gets the purchase stages alone, and other customers get neither.
    const bool purchaseStages = Glb->CustomID == u"RQT" || Glb->CustomID == u"UDKA";
    const bool orderStages = Glb->CustomID == u"RQT";
    // Compares the raw employee number, not the quoted text u, because ActManager holds the plain
    // value that SiteParamsService reads from _ACT_MANAGER.
    const bool financeHead = Glb->ActManager == xMV001;

    // The pairs are later joined by UNION, so a new kind must deliver the same three columns in
    // the same order: label, count, program code. The signer u arrives as a finished SQL literal
    // and is concatenated without further quotes.
    QList<std::pair<QString, QString>> kinds;
    // Leave requests pass two levels. With TF017 'N' the signer is the employee's MV057; with '1'
    // it is the MV057 of that person, reached through L1. If A's MV057 is B and B's is C, an 'N'
    // request of A counts for B and a '1' request for C.
    kinds.append({ u" SELECT '未簽請假單--->' AS [項目],COUNT(*) AS [筆數],'PALKI12' AS [程式代號] "_s + CR
            + u" FROM PALTF "_s + CR + u" LEFT JOIN CMSMV ON CMSMV.MV001=TF001 "_s + CR
            + u" LEFT JOIN CMSMV AS MAKE ON MAKE.MV001=PALTF.CREATOR "_s + CR
            + u" LEFT JOIN CMSMV AS L1 ON L1.MV001=CMSMV.MV057 "_s,
        u" WHERE ((TF017='N') AND (CMSMV.MV057="_s + u + u") ) OR ((TF017='1') AND ( L1.MV057="_s + u
            + u")) "_s });
    // Overtime follows the same two levels as leave, with TG018 as the status and TG001 as the
    // employee.
    kinds.append({ u" SELECT '未簽加班單--->' AS [項目],COUNT(*) AS [筆數],'PALKI15' AS [程式代號]"_s + CR
            + u"FROM PALTG"_s + CR + u"LEFT JOIN CMSMV ON PALTG.TG001=CMSMV.MV001"_s + CR
            + u"LEFT JOIN CMSMV AS MAKE ON MAKE.MV001=PALTG.CREATOR"_s + CR
            + u"LEFT JOIN CMSMV AS L1 ON L1.MV001=CMSMV.MV057 "_s + CR,
        u" WHERE  ((TG018='N') AND (CMSMV.MV057="_s + u + u") ) OR ((TG018='1') AND ( L1.MV057="_s + u
            + u")) "_s });
    // Each stage has its own signer column in PURTC. GROUP BY gives one row per KEY0 with the
    // stage code in the label, and no row for a stage where nothing waits, whereas the ungrouped
    // kinds still give a row with count 0.
    if (purchaseStages)
        kinds.append({ u" SELECT KEY0+'未簽採購單--->' AS [項目],COUNT(*) AS [筆數],"_s
                + u"(CASE KEY0 WHEN 'U2' THEN 'PURAI08'  WHEN 'U3' THEN 'PURAI09'  WHEN 'U4' THEN 'PURAI10'  "
                  u"WHEN 'U5' THEN 'PURAI17'  WHEN 'U6' THEN 'PURAI19' END)"_s
                + u" AS [程式代號] "_s + CR + u" FROM PURTC "_s,
            u" WHERE ((KEY0='U2') AND (TC209="_s + u + u") ) OR ((KEY0='U3') AND "_s + CR + u" (TC208="_s + u
                + u") ) OR ((KEY0='U4') AND (TC206="_s + u + u") ) OR ((KEY0='U5') AND (TC207="_s + u
                + u") )  "_s + CR + u" GROUP BY KEY0  "_s });
    kinds.append(
        { u" SELECT '未簽工作日報表主管--->' AS [項目],COUNT(*) AS [筆數],'EMOPI29' AS [程式代號]  "_s + CR
                + u" FROM EMOTD   LEFT JOIN CMSMV ON CMSMV.MV001=TD004 "_s,
            u" WHERE (KEY0='M2') AND (CMSMV.MV057="_s + u + u") "_s });
    kinds.append(
        { u" SELECT '未簽請款單部門主管--->' AS [項目],COUNT(*) AS [筆數],'DRVPI20' AS [程式代號]  "_s + CR
                + u" FROM DRVTI   LEFT JOIN CMSMV AS B  ON B.MV001=TI006 "_s,
            u" WHERE (KEY0='N2') AND (B.MV208="_s + u + u") "_s });
    // The statement itself does not name the signer, so this test alone keeps the count from
    // people other than the finance head.
    if (financeHead)
        kinds.append(
            { u" SELECT '未簽請款單財務主管--->' AS [項目],COUNT(*) AS [筆數],'DRVPI22' AS [程式代號] "_s + CR
                    + u" FROM DRVTI   LEFT JOIN CMSMV AS B  ON B.MV001=TI006 "_s,
                u" WHERE (KEY0='N4')  "_s });
    // Limited to TC001 '2200'. As with the purchase stages, each KEY0 is matched with its own
    // signer column, and a new stage needs both a CASE branch and a condition.
    if (orderStages)
        kinds.append({ u" SELECT KEY0+'待處理訂單--->' AS [項目],COUNT(*) AS [筆數],"_s
                + u"(CASE KEY0 WHEN 'A1' THEN 'COPAI30'  WHEN 'A2' THEN 'COPAI33'  WHEN 'A3' THEN 'COPAI44'  "
                  u"WHEN 'A4' THEN 'COPAI45' END)"_s
                + u" AS [程式代號] "_s + CR + u" FROM COPTC "_s,
            u" WHERE (TC001='2200') AND ( ((KEY0='A1') AND (TC401="_s + u + u") ) OR ((KEY0='A2') "_s
                + u" AND (TC407="_s + u + u") ) OR ((KEY0='A3') AND (TC408="_s + u
                + u") ) OR ((KEY0='A4') AND (TC006="_s + u + u") ) )  "_s + CR + u" GROUP BY KEY0 "_s });
    // Same conditions as the unsigned leave kind plus TF201='Y', so a returned request counts in
    // both rows. Change the two level rules together.
    kinds.append({ u" SELECT '退件請假單--->' AS [項目],COUNT(*) AS [筆數],"_s + u" 'PALKI12' "_s
            + u" AS [程式代號] "_s + CR + u"  FROM PALTF "_s + CR
            + u"  LEFT JOIN CMSMV ON CMSMV.MV001=TF001 "_s + CR
            + u"  LEFT JOIN CMSMV AS MAKE ON MAKE.MV001=PALTF.CREATOR "_s + CR
            + u"  LEFT JOIN CMSMV AS L1 ON L1.MV001=CMSMV.MV057 "_s,
        u" WHERE ((TF017='N') AND (CMSMV.MV057="_s + u
            + u") AND TF201='Y' ) OR ((TF017='1') AND ( L1.MV057="_s + u + u") AND TF201='Y') "_s });
    kinds.append({ u" SELECT '退件加班單--->' AS [項目],COUNT(*) AS [筆數],"_s + u" 'PALKI15' "_s
            + u" AS [程式代號] "_s + CR + u" FROM PALTG "_s + CR
            + u" LEFT JOIN CMSMV ON PALTG.TG001=CMSMV.MV001 "_s + CR
            + u" LEFT JOIN CMSMV AS MAKE ON MAKE.MV001=PALTG.CREATOR "_s + CR
            + u" LEFT JOIN CMSMV AS L1 ON L1.MV001=CMSMV.MV057 "_s,
        u" WHERE ((TG018='N') AND (CMSMV.MV057="_s + u + u") AND TG202='Y') OR ((TG018='1') AND ( L1.MV057="_s
            + u + u") AND TG202='Y') "_s });
    return kinds;
}

} // namespace

// Only a reference to the context is kept, so the context must outlive the service.
SignOffService::SignOffService(const DataContext &context) : FContext(context) { }

QString SignOffService::SignMakeSQL(const QString &xMV001)
{
    QString result = u"SELECT 'SQL組成有誤' AS [項目],1 AS [筆數] "_s;
    QString joined;
    bool first = true;
    // The signer goes in twice: quoted for the SQL text, raw for the comparison with the finance
    // head. UNION drops identical rows, but the labels differ between kinds, so no count is lost.
    for (const auto &[select, where] : signOffKinds(QuotedStr(xMV001), xMV001)) {
        joined += (first ? u" "_s : u" UNION "_s) + select + CR + where + CR;
        first = false;
    }
    if (!joined.isEmpty())
        result = joined;
    return result;
}
