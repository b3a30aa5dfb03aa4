// The form base's value dialog, value-list and range conditions, client
// updates, read-only panels, field captions and colours.
#include "FormFixture.h"
#include "support/OnScreenDialogs.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/FArray.h"
#include "controls/RangeControls.h"
#include "controls/WidgetServices.h"
#include "core/ClientDataSet.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using plat::db::FieldType;

namespace qntest {
namespace {

// The tests share the table SPT with three rows, all with FLAG 1. The key B'C carries a quote on
// purpose, so a condition that does not double it breaks its statement.
class FormTools : public FormFixture {
protected:
    QStringList systemTables() const override
    {
        // ADMMD is the dictionary table that the caption test fills and SetDisplayLabel reads.
        return FormFixture::systemTables() + QStringList { u"ADMMD"_s };
    }
    void SetUp() override
    {
        FormFixture::SetUp();
        Glb->LanguageID = 1;
        dm->ADOConnection1.execute(u"CREATE TABLE SPT (ME001 varchar(10) NOT NULL PRIMARY KEY, ME002 "
                                   u"varchar(10), CREATOR varchar(10), "
                                   "FLAG int)"_s);
        dm->ADOConnection1.execute(
            u"INSERT INTO SPT (ME001,ME002,FLAG) VALUES ('A','11301',1),('B''C','11306',1),"
            "('D','11312',1)"_s);
    }
    int count(const QString &where)
    {
        // The argument is a whole WHERE clause, or empty for all rows, so a condition built by the
        // form can be run just as it came out.
        return column(u"SELECT COUNT(*) FROM SPT "_s + where).value(0).toInt();
    }
};

TEST_F(FormTools, ValueListAndRangeConditionsJoinAndRefuse)
{
    auto f = job();
    auto *list = new TZTMultiSelect(f.get());
    list->SetCaption(u"公司"_s);
    auto *range = new TZTRange(f.get());
    range->SetCaption(u"期間"_s);
    auto *edit = new TztDBEdit(f.get());
    edit->setText(u"A"_s);

    struct Case {
        QStringList listed;
        QString from, to, before, expected;
        QWidget *control;
        int rows; // of SPT under the condition, -1: not run
    };
    // A clause starts with WHERE when the text before is empty or blank, and with AND otherwise.
    // One range end alone gives >= or <=: from 11306 upward finds 11306 and 11312, so 2 rows.
    // Without a value the text before stays as it was.
    const QList<Case> cases {
        { { u"A"_s, u"B'C"_s }, {}, {}, {}, u"WHERE ME001 IN ('A','B''C')"_s, list, 2 },
        { { u"D"_s }, {}, {}, u"WHERE FLAG=1"_s, u"WHERE FLAG=1 AND ME001 IN ('D')"_s, list, 1 },
        { {}, u"11301"_s, u"11306"_s, {}, u"WHERE ME002 BETWEEN '11301' AND '11306'"_s, range, 2 },
        { {}, u"11306"_s, {}, u" "_s, u"WHERE ME002 >= '11306'"_s, range, 2 },
        { {}, {}, u"11301"_s, u"WHERE FLAG=1"_s, u"WHERE FLAG=1 AND ME002 <= '11301'"_s, range, 1 },
        { {}, {}, {}, u"WHERE FLAG=1"_s, u"WHERE FLAG=1"_s, list, -1 }, // empty, not required
        { {}, {}, {}, u"WHERE FLAG=1"_s, u"WHERE FLAG=1"_s, range, -1 },
        { {}, {}, {}, u"WHERE FLAG=1"_s, u"WHERE FLAG=1"_s, edit, -1 }, // no list or range
    };
    for (const Case &c : cases) {
        // Both controls serve all cases, so the values of the case before are cleared or
        // overwritten first.
        list->FList->clear();
        list->FList->addItems(c.listed);
        range->edA->setText(c.from);
        range->edB->setText(c.to);
        const QString column = c.control == range ? u"ME002"_s : u"ME001"_s;
        QString where = c.before;
        f->SPSQLStr(where, column, c.control);
        EXPECT_EQ(where, c.expected);
        if (c.rows >= 0) {
            EXPECT_EQ(count(where), c.rows) << where.toStdString();
        }
    }

    // A required control without a value refuses with its caption.
    list->FList->clear();
    // From here on an empty control throws instead of adding nothing. The clause must still be
    // empty after both refusals, which the last check of this test proves.
    list->SetARequired(true);
    QString where;
    EXPECT_THROW(f->SPSQLStr(where, u"ME001"_s, list), plat::Abort);
    EXPECT_EQ(texts().last(), u"公司 不可空白"_s);
    range->edA->clear();
    range->edB->clear();
    range->SetARequired(true);
    EXPECT_THROW(f->SPSQLStr(where, u"ME002"_s, range), plat::Abort);
    EXPECT_EQ(texts().last(), u"期間 不可空白"_s);
    EXPECT_TRUE(where.isEmpty());
}

TEST_F(FormTools, ValueDialogWritesThePickIntoTheField)
{
    auto f = job();
    TztClientDataSet set;
    set.name = u"cds"_s;
    set.addField(u"INTF"_s, FieldType::Integer);
    set.addField(u"FLTF"_s, FieldType::Float);
    set.addField(u"CURF"_s, FieldType::Currency);
    set.addField(u"STRF"_s, FieldType::String, 20);
    set.createDataSet();
    set.append();
    set.post();
    // A float field of a number slot takes the pick as typed: rounded to its decimals.
    f->NumberFields[2] = u"cds:FLTF"_s;
    // The slot names its field as dataset:field, so the prefix "cds" has to match the name given
    // here. With slot 2 the pick 3.14159 ends up as 3.14.
    f->SetNumberFields(&set, u"cds"_s);

    const QStringList titles { u"單價別"_s, u"折扣前"_s, u"折扣後"_s };
    const QStringList labels { u"客戶計價"_s, u"標準售價"_s, u"零 售 價"_s };
    const QVariantList before { 120, 3.14159, 90.0 }, after { 108, 2.5, 81.25 };
    struct Case {
        QString field;
        int row, column;
        QString expected;
    };
    // Row and column are grid cells counted from 0. Column 0 holds the labels, column 1 the values
    // of before and column 2 those of after: row 2, column 2 is after[2], 81.25.
    const QList<Case> cases { { u"INTF"_s, 0, 1, u"120"_s }, { u"FLTF"_s, 1, 1, u"3.14"_s },
        { u"CURF"_s, 2, 2, u"81.25"_s }, { u"STRF"_s, 1, 2, u"2.5"_s } };
    {
        // Dialogs come on screen only while this object lives; the calls after the block run
        // headless and take preset inputs.
        ScopedDialogService service;
        bool shot = false;
        for (const Case &c : cases) {
            // The handler has to be registered before F2Array2 is called, because that call
            // returns only once the dialog is closed. One handler is set for each dialog expected.
            whenShown<TfrmFArray>([&, c](TfrmFArray *dialog) {
                if (!shot) {
                    dialog->grab().save(QDir::tempPath() + u"/frm_f2array2.png"_s);
                    shot = true;
                }
                dialog->Grid->setCurrentCell(c.row, c.column);
                dialog->accept();
            });
            EXPECT_TRUE(f->F2Array2(set.findField(c.field), titles, labels, before, after))
                << c.field.toStdString();
            EXPECT_EQ(set.fieldByName(c.field).asString(), c.expected) << c.field.toStdString();
        }
        // The row was posted before the first pick, so writing a pick opened the edit and left it
        // unposted.
        EXPECT_EQ(set.state(), plat::db::DataSetState::Edit);

        // Cancelled: nothing written.
        whenShown<TfrmFArray>([](TfrmFArray *dialog) { dialog->reject(); });
        EXPECT_FALSE(f->F2Array2(set.findField(u"STRF"_s), titles, labels, before, after));
        EXPECT_EQ(set.fieldByName(u"STRF"_s).asString(), u"2.5"_s);

        // F2Metric: one value per label, the pick returned.
        const QStringList credit { u"應收票據"_s, u"應收帳款"_s, u"未結帳銷貨"_s, u"訂貨金額"_s,
            u"合    計"_s, u"信用額度"_s, u"可超出信用額度"_s, u"信用餘額"_s };
        const QVariantList amounts { 1000.0, 2500.5, 0.0, 300.0, 3800.5, 10000.0, 500.0, 6699.5 };
        whenShown<TfrmFArray>([](TfrmFArray *dialog) {
            dialog->grab().save(QDir::tempPath() + u"/frm_f2metric.png"_s);
            // One column of labels and one of values, with a row for each of the eight labels;
            // cell (7, 1) is the last amount, 6699.5.
            EXPECT_EQ(dialog->Grid->columnCount(), 2);
            EXPECT_EQ(dialog->Grid->rowCount(), 8);
            dialog->Grid->setCurrentCell(7, 1);
            dialog->accept();
        });
        QVariant pick;
        EXPECT_TRUE(f->F2Metric(credit, amounts, pick));
        EXPECT_EQ(pick, QVariant(6699.5));
    }

    // Headless, a row number picks; a pick that is not a value of the field is
    // refused with the conversion error and the field keeps its value.
    messages->presetInputs({ u"2"_s, u"9"_s });
    EXPECT_THROW(f->F2Array2(set.findField(u"INTF"_s), titles, labels, before, after), plat::Abort);
    EXPECT_EQ(set.fieldByName(u"INTF"_s).asInteger(), 120);
    QVariant none;
    EXPECT_FALSE(f->F2Metric(labels, before, none)); // no row 9
    EXPECT_FALSE(none.isValid());
}

TEST_F(FormTools, UpdateClientWritesAllChangesOrNone)
{
    auto f = job();
    TztClientDataSet set(&dm->ADOConnection1);
    set.setSQLText(u"SELECT * FROM SPT ORDER BY ME001"_s);
    set.setAUniqueTable(u"SPT"_s);
    set.setAUniqueKeys(u"ME001"_s);
    set.open();
    set.edit();
    set.fieldByName(u"ME002"_s).setAsString(u"11401"_s);
    set.post();
    set.append();
    // This insert breaks the primary key of SPT, while the change to row A before it is valid by
    // itself. Both go in one UpdateClient call, which must write neither and keep both pending.
    set.fieldByName(u"ME001"_s).setAsString(u"D"_s); // an existing key
    set.post();

    EXPECT_FALSE(f->UpdateClient(&set));
    EXPECT_EQ(count(u"WHERE ME002='11401'"_s), 0); // the good change is not written either
    EXPECT_EQ(set.changeCount(), 2);
    EXPECT_TRUE(resultLines(*f).last().startsWith(u"XXX "_s)) << f->resultText().toStdString();

    set.last();
    // Makes sure the edit below hits the appended row and not the stored D. Renamed to E it is
    // still an insert, so the second call writes one update and one insert.
    ASSERT_EQ(set.updateStatus(), plat::db::UpdateStatus::Inserted);
    set.edit();
    set.fieldByName(u"ME001"_s).setAsString(u"E"_s);
    set.post();
    EXPECT_TRUE(f->UpdateClient(&set));
    EXPECT_EQ(count(u"WHERE ME002='11401' OR ME001='E'"_s), 2);
    EXPECT_EQ(set.changeCount(), 0);
    EXPECT_TRUE(f->UpdateClient(&set)); // nothing pending
}

TEST_F(FormTools, PanelsNamedInTheListBecomeReadOnly)
{
    auto f = job();
    auto panel = [&](const QString &name) {
        auto *p = new QWidget(f.get());
        p->setObjectName(name);
        return p;
    };
    QWidget *pnlA = panel(u"pnlA"_s), *pnlA1 = panel(u"pnlA1"_s);
    auto *edit = new TztDBEdit(pnlA);
    auto *lookup = new TZTBtnEdit(pnlA);
    auto *check = new TztCheckBox(pnlA);
    auto *combo = new TztComboBox(pnlA);
    combo->SetItems({ u"一"_s, u"二"_s });
    auto *other = new TztDBEdit(pnlA1);

    // The list is split at the comma with blanks ignored, pnla matches pnlA whatever the case, and
    // pnlX, which does not exist, is passed over.
    f->SetComponentReadOnly(u"pnlX, pnla"_s);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(lookup->isReadOnly());
    EXPECT_TRUE(combo->ADisplayOnly());
    // The check box is tested by clicking: a read-only one must not change its state.
    check->click();
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(other->isReadOnly()); // "pnlA1" is not "pnlA"
}

TEST_F(FormTools, CaptionsFromTheDictionaryAndAuditColumnsShownOnlyWhenAsked)
{
    dm->SysConnection.execute(u"INSERT INTO ADMMD (MD001,MD003,MD004) VALUES ('SPT','ME001','公司'),"
                              "('SPT','ME002','期別')"_s);
    auto f = job();
    TztClientDataSet set(&dm->ADOConnection1);
    set.setSQLText(u"SELECT * FROM SPT"_s);
    set.open();
    // The flag decides whether audit columns such as FLAG are visible; their captions are set
    // either way. CREATOR gets one although no ADMMD row was inserted for it.
    f->SetDisplayLabel(&set, false);
    EXPECT_EQ(set.fieldByName(u"ME001"_s).label(), u"公司"_s);
    EXPECT_EQ(set.fieldByName(u"CREATOR"_s).label(), u"建檔者"_s);
    EXPECT_FALSE(set.fieldByName(u"CREATOR"_s).visible);
    EXPECT_FALSE(set.fieldByName(u"FLAG"_s).visible);
    f->SetDisplayLabel(&set, true);
    EXPECT_TRUE(set.fieldByName(u"FLAG"_s).visible);

    // A dataset without column origins is looked up by its unique table.
    TztClientDataSet memory;
    memory.addField(u"ME002"_s, FieldType::String, 10);
    memory.addField(u"ME009"_s, FieldType::String, 10);
    memory.createDataSet();
    // The unique table is what ties ME002 to its SPT entry here. ME009 has no entry and keeps its
    // field name as its label.
    memory.setAUniqueTable(u"SPT"_s);
    f->SetDisplayLabel(&memory, false);
    EXPECT_EQ(memory.fieldByName(u"ME002"_s).label(), u"期別"_s);
    EXPECT_EQ(memory.fieldByName(u"ME009"_s).label(), u"ME009"_s);
}

TEST_F(FormTools, FieldColourGoesToTheBoundControlsOnly)
{
    auto f = job();
    auto *a = new TztDBEdit(f.get());
    a->SetDataField(u"SE102"_s);
    auto *b = new TztDBEdit(f.get());
    b->SetDataField(u"SE103"_s);
    auto *c = new TztComboBox(f.get());
    c->SetDataField(u"SE106"_s);
    // Taken before the call, so the control of SE103, which the list leaves out, can be shown to
    // be unchanged.
    const QColor base = b->palette().color(QPalette::Base);
    const QColor yellow(0xFF, 0xFF, 0x80);
    // Names match without regard to case, as se102 does for SE102, and PROGID, to which no control
    // here is bound, is ignored.
    f->ChangeFieldColor(u"PROGID;se102;SE106"_s, u";"_s, yellow);
    EXPECT_EQ(a->palette().color(QPalette::Base), yellow);
    EXPECT_EQ(c->palette().color(QPalette::Base), yellow);
    EXPECT_EQ(b->palette().color(QPalette::Base), base);
}

} // namespace
} // namespace qntest
