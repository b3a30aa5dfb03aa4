// The cashier form with its own item, total and bill operations; the promotion,
// member, invoice and log steps built elsewhere are recorded or answered here.
// The fixture adds items, the common parameters and the stored checks.
#pragma once
#include "PosFixture.h"

#include "controls/ZtControls.h"

namespace qntest {

// Runs the cashier form in tests with the neighbouring steps cut off: an overridden step leaves a
// text in calls or returns a fixed answer, while the rest of the form works on real test tables.
// CashierFixture prepares those tables, builds the form through cashier() and replaces the global
// lookup window by one that notes its opening in windows and answers from picks. A test fills
// picks first, sends a code through scan() or calls a form method, then compares the lists and the
// fields.
class CashierPOS : public OffscreenPOS {
public:
    using OffscreenPOS::OffscreenPOS;

    // Kept in the order of the calls, with the arguments behind the name, so a test can check the
    // sequence. It grows until the test clears it.
    QStringList calls;

    void BillDiscountA_F() override { calls << u"A_F"_s; }
    void BillPromoK() override { calls << u"K"_s; }
    void BillPromoF() override { calls << u"F"_s; }
    void BillPromoI() override { calls << u"I"_s; }
    void BillDiscountH(double xTotal, double xBonusItems, double xOthers) override
    {
        // QString::number writes a double with six significant digits: 200 gives "200", but
        // 1000000 would give "1e+06".
        calls << u"H "_s + QString::number(xTotal) + u' ' + QString::number(xBonusItems) + u' '
                + QString::number(xOthers);
    }
    void BillDiscountJ() override { calls << u"J"_s; }
    void BillDiscountG(double xTotal) override { calls << u"G "_s + QString::number(xTotal); }
    void BillPromoL() override { calls << u"L"_s; }
    // Answers without an entry in calls, as does CheckTA056TA057; a test cannot see there whether
    // they ran.
    int GetBonusAll() override { return 0; }
    void GetBonusLevel() override { calls << u"GetBonusLevel"_s; }
    bool CheckTA056TA057() override { return true; }
    void DoSYSSA_LOG(const QString &xAction, const QString &xOld, const QString &xNew) override
    {
        calls << u"log "_s + xAction + u' ' + xOld + u' ' + xNew;
    }
    bool CheckTAXNO() override
    {
        calls << u"CheckTAXNO"_s;
        return true;
    }
    bool MyShowChild(const QString &xForm, bool) override
    {
        calls << u"Show "_s + xForm;
        return true;
    }
};

class CashierFixture : public PosFixture {
protected:
    QStringList companyTables() const override
    {
        return PosFixture::companyTables() + QStringList { u"INVMF"_s, u"CMSMC"_s };
    }
    void SetUp() override
    {
        // Must come first: dm and its connections are used by the lines below.
        PosFixture::SetUp();
        runScript(dm->SysConnection, u"seed/system/OpenWin_cashier.SQL"_s);
        runScript(dm->ADOConnection1, u"schema/company/POSMT.SQL"_s);
        // A thousand empty texts, so that reading any index up to 999 finds an entry; only 3 and 4
        // get a value.
        glb.glb.SysValue = QStringList(1000);
        glb.glb.SysValue[3] = u"NTD"_s;
        glb.glb.SysValue[4] = u"0.05"_s;
        exec(u"INSERT INTO ADMMF (MF001,MF002) VALUES ('U1','店員')"_s);
        savedOpenWin = TztLookupEntries::showOpenWin;
        // The hook is static and captures this fixture, so TearDown has to put the saved one back
        // before the fixture is gone.
        TztLookupEntries::showOpenWin = [this](const QString &xMain, const QString &xID, const QVariant &xOpt,
                                            bool, QListWidget *, bool, bool, QVariant &xReturn) {
            windows << xMain + u'/' + xID + u' ' + xOpt.toStringList().join(u',');
            if (picks.isEmpty())
                return false;
            // A row starts with the number of its values: S01 and B1 become 2, S01, B1. The rows
            // are wrapped in a list once more, and takeFirst uses up the answer.
            QVariantList row { int(picks.first().size()) };
            for (const QString &value : picks.takeFirst())
                row << value;
            xReturn = QVariantList { QVariant(row) };
            return true;
        };
        item(u"P1"_s, u"可樂"_s, u"4710001"_s, 100);
        item(u"P2"_s, u"洋芋片"_s, u"4710002"_s, 50);
    }
    void TearDown() override
    {
        TztLookupEntries::showOpenWin = savedOpenWin;
        PosFixture::TearDown();
    }
    // An item with its barcode and standard price; xSet: further columns.
    void item(const QString &xItem, const QString &xName, const QString &xBarcode, double xPrice,
        const QString &xSet = QString())
    {
        exec(u"INSERT INTO INVMB (MB001,MB002,MB004,MB005,MB013,MB080,MB047,MB050,MB097,MB201) VALUES ('"_s
            + xItem + u"','"_s + xName + u"','PCS','K1','"_s + xBarcode + u"','"_s
            + QString(xItem + u"-2"_s).left(20) + u"',"_s + QString::number(xPrice) + u",35,0,'1')"_s);
        if (!xSet.isEmpty())
            exec(u"UPDATE INVMB SET "_s + xSet + u" WHERE MB001='"_s + xItem + u"'"_s);
    }
    std::unique_ptr<CashierPOS> cashier()
    {
        auto f = std::make_unique<CashierPOS>(nullptr, dm.get());
        // The unique_ptr owns the form; if closing deleted it as well, it would be destroyed
        // twice.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->PRID = u"POSPI12"_s;
        f->FormCreate();
        // A Tag of -1 after FormCreate counts as a failed start; the messages shown tell why.
        EXPECT_NE(f->Tag, -1) << texts().join(u'|').toStdString();
        f->FormShow();
        return f;
    }
    // Types the text into the input line and presses Enter.
    static void scan(CashierPOS &f, const QString &xCode)
    {
        f.SetInputText(xCode);
        f.DoPosEnter();
    }
    static QString h(CashierPOS &f, const QString &xName)
    {
        return f.qryMaster.fieldByName(xName).asString();
    }
    static QString l(CashierPOS &f, const QString &xName) { return f.qryHand1.fieldByName(xName).asString(); }
    QStringList windows; // the lookup windows opened: "MAIN/ID parameters"
    QList<QStringList> picks; // the rows the next windows answer; none: cancelled
    TztLookupEntries::OpenWinEntry savedOpenWin;
};

} // namespace qntest
