// The demo installation as a new user meets it: every document of the demo company
// takes 修改 and 確定 and is stored as it was, a confirmed slip taken back by 取消確認
// first and confirmed again after; the cashier bill forms, which insert nothing,
// offer no copy and refuse a cashier the cashier table does not hold; a percentage
// field refuses text it cannot read; the address dialog lists the demo's zip codes.
#include "forms/LayoutFaults.h"

#include "controls/AddressInput.h"
#include "controls/EditControls.h"
#include "forms/FormRegistry.h"
#include "forms/frmDouble.h"
#include "forms/frmSingle.h"
#include "jobs/PostingHost.h"
#include "posting/framework/ConfirmM.h"
#include "support/DemoInstallation.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMap>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

class DemoDocumentsTest : public DemoProgramTest {
protected:
    // The columns a save stamps.
    static bool auditColumn(const QString &xName)
    {
        static const QStringList audit { u"COMPANY"_s, u"CREATOR"_s, u"USR_GROUP"_s, u"CREATE_DATE"_s,
            u"CREATE_TIME"_s, u"CREATE_AP"_s, u"CREATE_PRID"_s, u"MODIFIER"_s, u"MODI_DATE"_s, u"MODI_TIME"_s,
            u"MODI_AP"_s, u"MODI_PRID"_s, u"FLAG"_s };
        return audit.contains(xName, Qt::CaseInsensitive);
    }
    // Every row of the company database, its audit columns left out (a save stamps them).
    QMap<QString, QStringList> companyData()
    {
        plat::db::Connection &db = dm->ADOConnection1;
        if (tables.isEmpty())
            for (const QVariantList &row :
                db.select(u"SELECT name FROM sqlite_master WHERE type='table'"_s).rows)
                tables << row.value(0).toString();
        QMap<QString, QStringList> data;
        for (const QString &table : std::as_const(tables)) {
            const plat::db::Rows rows = db.select(u"SELECT * FROM "_s + table);
            QStringList lines;
            for (const QVariantList &row : rows.rows) {
                QStringList values;
                for (int i = 0; i < row.size(); ++i)
                    if (!auditColumn(rows.columns.value(i).name))
                        values << rows.columns.value(i).name + u'=' + row[i].toString();
                lines << values.join(u'|');
            }
            lines.sort();
            if (!lines.isEmpty())
                data.insert(table, lines);
        }
        return data;
    }
    // The rows of `before` that `after` lacks ("-") and those it adds ("+").
    static QStringList changedRows(
        const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &after)
    {
        QStringList changes;
        QStringList names = before.keys() + after.keys();
        names.removeDuplicates();
        for (const QString &table : std::as_const(names)) {
            const QStringList was = before.value(table), now = after.value(table);
            for (const QString &row : was)
                if (!now.contains(row))
                    changes << u"- "_s + table + u' ' + row;
            for (const QString &row : now)
                if (!was.contains(row))
                    changes << u"+ "_s + table + u' ' + row;
        }
        return changes;
    }
    std::unique_ptr<TfrmSingle> openForm(const QString &xClass)
    {
        std::unique_ptr<TfrmBase> base(FormRegistry::construct(xClass, nullptr));
        auto *single = qobject_cast<TfrmSingle *>(base.get());
        if (!single)
            return nullptr;
        base.release();
        std::unique_ptr<TfrmSingle> form(single);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->FormCreate();
        if (form->Tag == -1)
            return nullptr;
        form->show();
        QApplication::setActiveWindow(form.get());
        layout::settle();
        return form;
    }
    static void closeForm(std::unique_ptr<TfrmSingle> &xForm)
    {
        xForm->hide();
        xForm.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Types the text into the edit as the user does, then Tab.
    static void typeInto(TztDBEdit *xEdit, const QString &xText)
    {
        layout::reveal(xEdit);
        layout::settle();
        QTest::mouseClick(xEdit, Qt::LeftButton, {}, QPoint(4, xEdit->height() / 2));
        xEdit->selectAll();
        QTest::keyClick(xEdit, Qt::Key_Delete);
        QTest::keyClicks(xEdit, xText);
        QTest::keyClick(xEdit, Qt::Key_Tab);
        layout::settle();
    }
    static TztDBEdit *editOf(TfrmSingle &xForm, const QString &xField)
    {
        for (TztDBEdit *edit : xForm.findChildren<TztDBEdit *>())
            if (edit->DataSource() == &xForm.qryMaster && edit->DataField() == xField)
                return edit;
        return nullptr;
    }
    QString stored(const QString &xSql)
    {
        return dm->ADOConnection1.select(xSql).rows.value(0).value(0).toString();
    }

    QStringList tables;
};

TEST_F(DemoDocumentsTest, EveryDemoDocumentSavesAsItIsStored)
{
    // As the program does, the forms confirm through the posting factory.
    TPostingFactoryHost factory([this] { return static_cast<TdmBase *>(dm.get()); });
    RegisterPostingHost(&factory);
    const auto unregister = qScopeGuard([] { RegisterPostingHost(nullptr); });
    QStringList faults, saved;
    for (const QString &className : FormRegistry::classNames()) {
        std::unique_ptr<TfrmSingle> f = openForm(className);
        // The system database's rows (users, lookup windows, programs) are the installation's.
        if (!f || f->connMaster == &dm->SysConnection)
            continue;
        if (!f->qryMaster.active() || f->qryMaster.isEmpty())
            f->DoDirectQuery(f->QueryBaseWhere());
        const int records = f->qryMaster.active() ? f->qryMaster.recordCount() : 0;
        for (int record = 0; record < records; ++record) {
            f->qryMaster.first();
            for (int i = 0; i < record; ++i)
                f->qryMaster.next();
            layout::settle();
            QString key = className;
            for (const QString &column : f->MasterKeys.split(u','))
                key += u' ' + f->qryMaster.fieldByName(column.trimmed()).asString().trimmed();
            const auto offered
                = [](QAction *xAction) { return xAction->isVisible() && xAction->isEnabled(); };
            const QMap<QString, QStringList> original = companyData();
            messages->clear();
            // A confirmed document is taken back first, where the form offers that.
            const bool takenBack = !offered(f->btnEdit) && offered(f->btnUnConfirm);
            if (takenBack) {
                f->btnUnConfirm->trigger();
                layout::settle();
                if (!offered(f->btnEdit)) // a billed slip stays confirmed, as its message says
                    continue;
            }
            if (!offered(f->btnEdit))
                break;
            messages->clear();
            const QMap<QString, QStringList> before = companyData();
            f->btnEdit->trigger();
            layout::settle();
            if (f->MyState != TfrmSingle::msEdit) {
                faults << key + u": 修改 refused: "_s + texts().join(u'|');
                continue;
            }
            f->btnOk->trigger();
            layout::settle();
            if (f->MyState != TfrmSingle::msBrowse) {
                faults << key + u": 確定 refused: "_s + texts().join(u'|');
                f->btnCancel->trigger();
                continue;
            }
            for (const QString &box : texts())
                faults << key + u": says \""_s + box + u'"';
            for (const QString &change : changedRows(before, companyData()))
                faults << key + u": "_s + change;
            if (takenBack) {
                messages->clear();
                f->btnConfirm->trigger();
                layout::settle();
                for (const QString &box : texts())
                    faults << key + u" confirmed again: says \""_s + box + u'"';
                // The confirm records the customer's prices again; the demo keeps none, as their
                // rows are keyed by the day the setup runs.
                QMap<QString, QStringList> was = original, confirmed = companyData();
                was.remove(u"COPMB"_s);
                confirmed.remove(u"COPMB"_s);
                for (const QString &change : changedRows(was, confirmed))
                    faults << key + u" confirmed again: "_s + change;
            }
            saved << key;
        }
        closeForm(f);
    }
    EXPECT_EQ(faults, QStringList());
    // The documents of the demo that a form edits: the sales slips that no closing bill holds, the
    // cashier bills, and the masters.
    for (const QString &document :
        { u"TFRMCOPPI80 230 00000000001"_s, u"TFRMCOPPI80 230 00000000002"_s, u"TFRMPOSPI30 S001 0001"_s,
            u"TFRMPOSPI30 S001 0002"_s, u"TFRMPOSPI30 S001 0003"_s, u"TFRMPOSPI24 S001"_s,
            u"TFRMCMSPI06 NTD"_s, u"TFRMCMSPI06 USD"_s, u"TFRMCOPPI01 C001"_s, u"TFRMCMSPI14 DEMO"_s })
        EXPECT_TRUE(saved.contains(document))
            << document.toStdString() << " not saved: " << saved.join(u", "_s).toStdString();
}

// The quick search the slip and voucher forms offer: a part of a slip number, a
// customer's name (its table joined under another name), a voucher's invoice number.
TEST_F(DemoDocumentsTest, TheQuickSearchFindsSlipsAndVouchers)
{
    addTaxVouchers(dm->ADOConnection1);
    const auto listed = [](TfrmSingle &xForm, const QString &xField) {
        QStringList values;
        for (xForm.qryMaster.first(); !xForm.qryMaster.eof(); xForm.qryMaster.next())
            values << xForm.qryMaster.fieldByName(xField).asString().trimmed();
        xForm.qryMaster.first();
        return values;
    };
    std::unique_ptr<TfrmSingle> slips = openForm(u"TFRMCOPPI80"_s);
    ASSERT_TRUE(slips);
    ASSERT_TRUE(slips->btnQuickQuery->isVisible());
    ASSERT_TRUE(slips->btnQuickQuery->isEnabled());
    messages->presetInputs({ u"1"_s, u"0002"_s }); // 單號
    slips->btnQuickQuery->trigger();
    EXPECT_EQ(listed(*slips, u"TG002"_s), QStringList { u"00000000002"_s })
        << texts().join(u'|').toStdString();
    QStringList ofC002;
    for (const QVariantList &row :
        dm->ADOConnection1.select(u"SELECT TG002 FROM COPTG WHERE TG004='C002' ORDER BY TG003 DESC"_s).rows)
        ofC002 << row.value(0).toString();
    ASSERT_FALSE(ofC002.isEmpty());
    messages->presetInputs({ u"3"_s, u"好運"_s }); // 客戶簡稱
    slips->btnQuickQuery->trigger();
    EXPECT_EQ(listed(*slips, u"TG002"_s), ofC002) << texts().join(u'|').toStdString();
    // Only the chosen field is searched, and "_" is a character of the text, not any one.
    for (const auto &[field, text] : { std::pair { u"1"_s, u"好運"_s }, std::pair { u"1"_s, u"0_0"_s } }) {
        SCOPED_TRACE(text.toStdString());
        messages->clear();
        messages->presetInputs({ field, text });
        slips->btnQuickQuery->trigger();
        EXPECT_EQ(texts().value(texts().size() - 1), u"無符合之資料!!"_s) << texts().join(u'|').toStdString();
        EXPECT_EQ(listed(*slips, u"TG002"_s), ofC002);
    }
    closeForm(slips);

    // The closing bills: the customer's table joined under its own name.
    std::unique_ptr<TfrmSingle> bills = openForm(u"TFRMTAXPI86"_s);
    ASSERT_TRUE(bills);
    messages->clear();
    messages->presetInputs({ u"3"_s, u"好運"_s }); // 客戶簡稱
    bills->btnQuickQuery->trigger();
    EXPECT_EQ(listed(*bills, u"TA002"_s), QStringList { u"00000000001"_s })
        << texts().join(u'|').toStdString();
    closeForm(bills);

    std::unique_ptr<TfrmSingle> vouchers = openForm(u"TFRMTAXPI03"_s);
    ASSERT_TRUE(vouchers);
    vouchers->DoDirectQuery(vouchers->QueryBaseWhere());
    ASSERT_TRUE(vouchers->btnQuickQuery->isEnabled());
    messages->presetInputs({ u"4"_s, u"00000002"_s }); // 發票號碼
    vouchers->btnQuickQuery->trigger();
    EXPECT_EQ(listed(*vouchers, u"MC010"_s), QStringList { u"AB00000002"_s })
        << texts().join(u'|').toStdString();
    closeForm(vouchers);
}

// Every form naming quick fields offers 快速查詢 (and Shift+F7) from its first display,
// also where the form names them in its own Init; a form naming none offers none.
TEST_F(DemoDocumentsTest, EveryFormNamingQuickFieldsOffersThemOnOpening)
{
    QStringList faults, offering;
    for (const QString &className : FormRegistry::classNames()) {
        std::unique_ptr<TfrmSingle> f = openForm(className);
        if (!f)
            continue;
        const bool names = !f->QuickField.split(u',', Qt::SkipEmptyParts).isEmpty();
        if (f->btnQuickQuery->isVisible() != names)
            faults << className + (names ? u": no 快速查詢"_s : u": 快速查詢 without quick fields"_s);
        if (names) {
            offering << className.toUpper();
            if (!f->btnQuickQuery->isEnabled())
                faults << className + u": 快速查詢 disabled"_s;
            messages->clear();
            QTest::keyClick(f.get(), Qt::Key_F7, Qt::ShiftModifier);
            bool asked = false;
            for (const plat::RecordedMessage &m : messages->recorded())
                asked = asked || m.request.caption == u"快速查詢"_s;
            if (!asked)
                faults << className + u": Shift+F7 asks nothing"_s;
        }
        closeForm(f);
    }
    EXPECT_EQ(faults, QStringList());
    for (const QString &program : { u"POSPI21"_s, u"TAXI03"_s, u"TAXPI02"_s, u"TAXPI03"_s, u"TAXPI80"_s,
             u"TAXPI89"_s, u"COPPI80"_s, u"TAXPI86"_s })
        EXPECT_TRUE(offering.contains(u"TFRM"_s + program)) << program.toStdString();
}

// Each demo document with lines takes a new quantity on a line as a document entered
// through its form does: the line's amount is its price, quantity and discount rate,
// its tax is counted, and the header's totals sum the lines.
TEST_F(DemoDocumentsTest, ADemoLineTakesANewQuantityWithItsAmounts)
{
    TPostingFactoryHost factory([this] { return static_cast<TdmBase *>(dm.get()); });
    RegisterPostingHost(&factory);
    const auto unregister = qScopeGuard([] { RegisterPostingHost(nullptr); });
    const auto number = [this](const QString &xSql) {
        return dm->ADOConnection1.select(xSql).rows.value(0).value(0).toDouble();
    };
    // 修改, the first line's quantity times three, 確定: the line's item and new quantity.
    const auto tripleFirstLine = [this](TfrmSingle &xForm, TDataSet &xLine, const QString &xItem,
                                     const QString &xQuantity) -> std::pair<QString, double> {
        xForm.btnEdit->trigger();
        EXPECT_EQ(xForm.MyState, TfrmSingle::msEdit) << texts().join(u'|').toStdString();
        xLine.first();
        const QString item = xLine.fieldByName(xItem).asString();
        const double quantity = xLine.fieldByName(xQuantity).asFloat() * 3;
        xLine.edit();
        xLine.fieldByName(xQuantity).setAsFloat(quantity);
        xLine.post();
        xForm.btnOk->trigger();
        EXPECT_EQ(xForm.MyState, TfrmSingle::msBrowse) << texts().join(u'|').toStdString();
        return { item, quantity };
    };
    std::unique_ptr<TfrmSingle> slips = openForm(u"TFRMCOPPI80"_s);
    ASSERT_TRUE(slips);
    auto *slipForm = qobject_cast<TfrmDouble *>(slips.get());
    ASSERT_TRUE(slipForm);
    for (const QString &slip : { u"00000000001"_s, u"00000000002"_s }) {
        SCOPED_TRACE(slip.toStdString());
        slips->DoDirectQuery(u"TG001='230' AND TG002='"_s + slip + u"'"_s);
        ASSERT_EQ(slips->qryMaster.recordCount(), 1);
        messages->clear();
        if (slips->btnUnConfirm->isEnabled())
            slips->btnUnConfirm->trigger();
        const auto [item, quantity] = tripleFirstLine(*slips, slipForm->qryDetail, u"TH003"_s, u"TH008"_s);
        ASSERT_FALSE(HasFailure());
        const QString where = u" WHERE TH001='230' AND TH002='"_s + slip + u"' AND TH003='"_s + item + u"'"_s;
        const double price = number(u"SELECT TH012 FROM COPTH"_s + where);
        const double rate = number(u"SELECT TH025 FROM COPTH"_s + where);
        const double amount = number(u"SELECT TH013 FROM COPTH"_s + where);
        EXPECT_EQ(number(u"SELECT TH008 FROM COPTH"_s + where), quantity);
        EXPECT_EQ(rate, 1.0) << "a line entered through the form takes the customer's rate or 1";
        EXPECT_GT(amount, 0);
        // The amount as the line computes it: price × quantity × rate, not rounded (the
        // charged total is rounded once where it is filed and uploaded).
        EXPECT_DOUBLE_EQ(amount, price * quantity * rate);
        const QString header = u" WHERE TG001='230' AND TG002='"_s + slip + u"'"_s;
        const QString lines = u" FROM COPTH WHERE TH001='230' AND TH002='"_s + slip + u"'"_s;
        EXPECT_GT(number(u"SELECT TH035 FROM COPTH"_s + where), 0);
        EXPECT_DOUBLE_EQ(
            number(u"SELECT TG013 FROM COPTG"_s + header), number(u"SELECT SUM(TH035)"_s + lines));
        EXPECT_DOUBLE_EQ(
            number(u"SELECT TG025 FROM COPTG"_s + header), number(u"SELECT SUM(TH036)"_s + lines));
        EXPECT_GT(number(u"SELECT TG013 FROM COPTG"_s + header), 0);
    }
    closeForm(slips);

    std::unique_ptr<TfrmSingle> bills = openForm(u"TFRMPOSPI30"_s);
    ASSERT_TRUE(bills);
    if (!bills->qryMaster.active() || bills->qryMaster.isEmpty())
        bills->DoDirectQuery(bills->QueryBaseWhere());
    for (const QString &bill : { u"0001"_s, u"0002"_s, u"0003"_s }) {
        SCOPED_TRACE(bill.toStdString());
        ASSERT_TRUE(bills->qryMaster.locate(u"POSNO"_s, bill));
        messages->clear();
        const auto [item, quantity] = tripleFirstLine(*bills, bills->qryHand1, u"ITEM"_s, u"QTY"_s);
        ASSERT_FALSE(HasFailure());
        const QString where
            = u" WHERE STORENO='S001' AND POSNO='"_s + bill + u"' AND ITEM='"_s + item + u"'"_s;
        const double price = number(u"SELECT PRICE FROM POSTB"_s + where);
        const double total = number(u"SELECT TOTAL FROM POSTB"_s + where);
        EXPECT_EQ(number(u"SELECT QTY FROM POSTB"_s + where), quantity);
        EXPECT_DOUBLE_EQ(total, price * quantity);
        // The tax within a total of tax included, in cents, as the bill's line counts it.
        EXPECT_DOUBLE_EQ(
            number(u"SELECT TAX FROM POSTB"_s + where), std::round((total - total / 1.05) * 100) / 100)
            << texts().join(u'|').toStdString();
    }
    closeForm(bills);
}

TEST_F(DemoDocumentsTest, CashierBillFormsOfferNoCopyAndRefuseAnUnknownCashier)
{
    for (const QString &program : { u"TFRMPOSPI30"_s, u"TFRMPOSPI32"_s }) {
        SCOPED_TRACE(program.toStdString());
        std::unique_ptr<TfrmSingle> f = openForm(program);
        ASSERT_TRUE(f);
        f->btnQuery->trigger(); // every bill: the query's fields left empty
        layout::settle();
        ASSERT_EQ(f->qryMaster.recordCount(), 3);
        // No insert, so no copy, which makes a new bill.
        EXPECT_FALSE(f->btnInsert->isVisible());
        EXPECT_FALSE(f->btnCopy->isVisible());
        EXPECT_FALSE(f->btnCopy->isEnabled());
        messages->clear();
        f->btnCopy->trigger();
        layout::settle();
        EXPECT_EQ(texts(), QStringList());
        EXPECT_EQ(f->MyState, TfrmSingle::msBrowse);
        EXPECT_EQ(f->qryMaster.recordCount(), 3);
        // The demo's bills carry a cashier the cashier table holds.
        for (f->qryMaster.first(); !f->qryMaster.eof(); f->qryMaster.next())
            EXPECT_EQ(f->qryMaster.fieldByName(u"MF002C"_s).asString(), u"系統管理員"_s);
        if (program == u"TFRMPOSPI32"_s) {
            EXPECT_FALSE(f->btnEdit->isVisible());
            closeForm(f);
            continue;
        }
        // The admin mode edits a bill's cashier: an unknown one is refused with its message.
        f->qryMaster.first();
        const QString bill = f->qryMaster.fieldByName(u"POSNO"_s).asString();
        f->btnEdit->trigger();
        layout::settle();
        ASSERT_EQ(f->MyState, TfrmSingle::msEdit);
        TztDBEdit *clerk = editOf(*f, u"CLERKNO"_s);
        ASSERT_NE(clerk, nullptr);
        messages->clear();
        typeInto(clerk, u"NOBODY"_s);
        EXPECT_EQ(texts(), QStringList { u"輸入的 收銀員代號 並不存在, 請重新輸入"_s });
        EXPECT_TRUE(clerk->hasFocus()); // to be typed again
        EXPECT_EQ(f->qryMaster.fieldByName(u"CLERKNO"_s).asString(), u"ADMIN"_s);
        EXPECT_EQ(f->MyState, TfrmSingle::msEdit);
        messages->clear();
        typeInto(clerk, u"ADMIN"_s);
        EXPECT_EQ(texts(), QStringList());
        f->btnOk->trigger();
        layout::settle();
        EXPECT_EQ(texts(), QStringList());
        EXPECT_EQ(f->MyState, TfrmSingle::msBrowse);
        EXPECT_EQ(stored(u"SELECT CLERKNO FROM POSTA WHERE POSNO='"_s + bill + u"'"_s), u"ADMIN"_s);
        closeForm(f);
    }
}

TEST_F(DemoDocumentsTest, PercentageFieldsRefuseTextTheyCannotRead)
{
    // The customer's rates, typed into the customer form; the slip's tax rate into a new slip.
    struct Case {
        QString program, field;
    };
    const Case cases[] = { { u"TFRMCOPPI01"_s, u"MA034"_s }, { u"TFRMCOPPI01"_s, u"MA036"_s },
        { u"TFRMCOPPI01"_s, u"MA059"_s }, { u"TFRMCOPPI01"_s, u"MA060"_s }, { u"TFRMCOPPI01"_s, u"MA061"_s },
        { u"TFRMCOPPI80"_s, u"TG044"_s } };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.program + u' ' + c.field).toStdString());
        std::unique_ptr<TfrmSingle> f = openForm(c.program);
        ASSERT_TRUE(f);
        QAction *open = f->btnEdit->isEnabled() ? f->btnEdit : f->btnInsert;
        open->trigger();
        layout::settle();
        ASSERT_NE(f->MyState, TfrmSingle::msBrowse) << texts().join(u'|').toStdString();
        TField &field = f->qryMaster.fieldByName(c.field);
        TztDBEdit *edit = editOf(*f, c.field);
        ASSERT_NE(edit, nullptr);
        struct Entry {
            QString typed;
            double stored; // -1: refused, the value before kept
        };
        const Entry entries[] = { { u"12.50%"_s, 0.125 }, { u"abc"_s, -1 }, { u"0.125"_s, 0.125 },
            { u"7x.5%"_s, -1 }, { u"1.5a"_s, -1 }, { u"3"_s, 3 } };
        for (const Entry &e : entries) {
            const double was = field.asFloat();
            const QString shown = edit->text();
            messages->clear();
            typeInto(edit, e.typed);
            if (e.stored < 0) {
                EXPECT_EQ(texts(), QStringList { QString(field.label() + u" 輸入的值不正確!"_s) })
                    << e.typed.toStdString();
                EXPECT_DOUBLE_EQ(field.asFloat(), was) << e.typed.toStdString();
                EXPECT_EQ(edit->text(), shown) << e.typed.toStdString();
            } else {
                EXPECT_EQ(texts(), QStringList()) << e.typed.toStdString();
                EXPECT_DOUBLE_EQ(field.asFloat(), e.stored) << e.typed.toStdString();
            }
        }
        f->btnCancel->trigger();
        layout::settle();
        closeForm(f);
    }
}

TEST_F(DemoDocumentsTest, TheAddressDialogListsTheDemosZipCodes)
{
    TfrmAddressInput dialog(QString(), QString(), dm->SysConnection.connectionString());
    ASSERT_GT(dialog.lstCity->count(), 0);
    const QList<QListWidgetItem *> city = dialog.lstCity->findItems(u"台北市"_s, Qt::MatchStartsWith);
    ASSERT_EQ(city.size(), 1);
    dialog.lstCity->setCurrentItem(city.first());
    const QList<QListWidgetItem *> area = dialog.lstArea->findItems(u"大安區"_s, Qt::MatchStartsWith);
    ASSERT_EQ(area.size(), 1);
    dialog.lstArea->setCurrentItem(area.first());
    ASSERT_GT(dialog.lstRoad->count(), 0);
    dialog.lstRoad->setCurrentRow(0);
    EXPECT_EQ(dialog.edZip->text(), u"106"_s);
    EXPECT_EQ(dialog.edAddress->text(), u"台北市大安區忠孝東路四段"_s);
}

} // namespace
} // namespace qntest

namespace qntest {
namespace {

// The local currency removed from the currency list: 新增 of a customer or a sales slip
// starts its record all the same, says once that its default currency is not listed, and
// leaves that field empty for the user.
TEST_F(DemoDocumentsTest, NewRecordsStartWhenADefaultIsNoLongerListed)
{
    dm->ADOConnection1.execute(u"DELETE FROM CMSMF WHERE MF001='NTD'"_s);
    const struct {
        QString program, field;
    } cases[] = { { u"TfrmCOPPI01"_s, u"MA014"_s }, { u"TfrmCOPPI80"_s, u"TG011"_s } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        std::unique_ptr<TfrmSingle> f = openForm(c.program);
        ASSERT_NE(f, nullptr);
        messages->clear();
        f->btnInsert->trigger();
        EXPECT_EQ(f->MyState, TfrmSingle::msInsert);
        EXPECT_EQ(texts().size(), 1) << texts().join(u'|').toStdString();
        EXPECT_EQ(f->qryMaster.fieldByName(c.field).asString().trimmed(), QString());
        f->btnCancel->trigger();
        closeForm(f);
    }
}

// 確定 with a required field blank on a page of the customer's pages not in front:
// the box names it, its page comes to the front and the field takes the focus.
TEST_F(DemoDocumentsTest, ABlankRequiredFieldOnAPageBehindComesToTheFront)
{
    const struct {
        QString field, pageInFront, pageOfField;
    } cases[] = { { u"MA037"_s, u"tsBase"_s, u"tsAccount"_s }, { u"MA014"_s, u"tsAccount"_s, u"tsBase"_s } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        std::unique_ptr<TfrmSingle> f = openForm(u"TfrmCOPPI01"_s);
        ASSERT_NE(f, nullptr);
        f->DoDirectQuery(u"COPMA.MA001='C001'"_s);
        ASSERT_EQ(f->qryMaster.recordCount(), 1);
        f->btnEdit->trigger();
        ASSERT_EQ(f->MyState, TfrmSingle::msEdit) << texts().join(u'|').toStdString();
        auto *pages = f->findChild<QTabWidget *>(u"pcMaster"_s);
        ASSERT_NE(pages, nullptr);
        pages->setCurrentWidget(pages->findChild<QWidget *>(c.pageInFront));
        f->qryMaster.fieldByName(c.field).setAsString(QString());
        layout::settle();
        messages->clear();
        f->btnOk->trigger();
        layout::settle();
        EXPECT_EQ(f->MyState, TfrmSingle::msEdit);
        ASSERT_EQ(texts().size(), 1) << texts().join(u'|').toStdString();
        EXPECT_EQ(texts().first(), f->qryMaster.fieldByName(c.field).label() + u" 不可空白"_s);
        EXPECT_EQ(f->PageControl1->currentWidget(), f->tsData);
        EXPECT_EQ(pages->currentWidget()->objectName(), c.pageOfField);
        QApplication::setActiveWindow(f.get());
        QWidget *focused = f->focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(TfrmBase::BoundFieldOf(focused).field, c.field) << focused->metaObject()->className();
        EXPECT_TRUE(focused->isVisible());
        f->btnCancel->trigger();
        closeForm(f);
    }
}

} // namespace
} // namespace qntest

namespace qntest {
namespace {

// The store form calls the terminal program for its store; that call, not taken (no
// window opens it here), is not the store form's own: shown again, the form keeps its
// records, and 新增 starts a store.
TEST_F(DemoDocumentsTest, ACallToAnotherProgramIsNotServedByTheCaller)
{
    std::unique_ptr<TfrmSingle> f = openForm(u"TfrmPOSPI24"_s);
    ASSERT_NE(f, nullptr);
    f->DoDirectQuery(f->QueryBaseWhere());
    const int stores = f->qryMaster.recordCount();
    ASSERT_GT(stores, 0);
    messages->clear();
    f->findChild<QAction *>(u"btnPOSPI09"_s)->trigger();
    f->FormShow();
    EXPECT_EQ(f->qryMaster.recordCount(), stores);
    f->btnInsert->trigger();
    EXPECT_EQ(f->MyState, TfrmSingle::msInsert);
    EXPECT_EQ(texts(), QStringList());
    f->btnCancel->trigger();
    closeForm(f);
}

} // namespace
} // namespace qntest
