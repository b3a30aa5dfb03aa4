// The track register and the company invoice ranges kept by hand.
#include "TracksFixture.h"
#include "support/WithForms.h"

#include "tracks/forms/POSPI21.h"
#include "tracks/forms/TAXKI01.h"
#include "tracks/forms/TAXPI02.h"
#include "tracks/forms/TAXPI81.h"
#include "tracks/forms/TAXPI89.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "core/CallWork.h"
#include "forms/LayoutFaults.h"
#include "platform/Process.h"
#include "platform/UiServices.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace qntest;

namespace {

// The tests drive the real forms against the tables TracksFixture builds and judge them by three
// things: the return value, the recorded messages and the rows left in the database. put() answers
// false for a refused entry, while a refused setAsString throws plat::Abort. shown() empties the
// recorder as it reads, so a bare shown() call discards the messages so far and the next check
// sees just its own.
class TrackForms : public WithForms<TracksFixture> {
protected:
    // A new range of C01 for 202501-202502, type 7, sequence 1, not yet saved.
    std::unique_ptr<TfrmTAXPI02> newRange(const QString &xFirst, const QString &xLast, const QString &xUsed)
    {
        // The insert defaults are checked here too. The sequence starts at 1 even when the same
        // range is already stored with sequence 1, so a test that wants a second range of C01 for
        // this period and type must raise MB005 itself.
        auto f = form<TfrmTAXPI02>();
        EXPECT_TRUE(f->DoMyInsert());
        TDataSet &m = f->qryMaster;
        EXPECT_EQ(m.fieldByName(u"MB004"_s).asString(), u"7"_s);
        EXPECT_EQ(m.fieldByName(u"MB005"_s).asInteger(), 1);
        m.fieldByName(u"MB001"_s).setAsString(u"C01"_s);
        m.fieldByName(u"MB002"_s).setAsString(u"202501"_s);
        m.fieldByName(u"MB003"_s).setAsString(u"202502"_s);
        m.fieldByName(u"MB006"_s).setAsString(xFirst);
        m.fieldByName(u"MB007"_s).setAsString(xLast);
        m.fieldByName(u"MB008"_s).setAsString(xUsed);
        // Drops whatever opening and filling the form has reported, so that the caller's next
        // shown() holds the messages of the save alone.
        shown();
        return f;
    }
};

} // namespace

// A range must rise strictly, keep its used number between its ends and hold one two-letter track
// throughout. The first two rules answer E100082 and the track rule E100149.
TEST_F(TrackForms, RangeSaveChecks)
{
    // The rows differ by one fault at a time. AB00000100 is one past the last number and
    // AB00000009 one before the first, which pins both ends. AC00000010 would also sort above
    // AB00000099, yet E100149 alone is expected, so a differing track is not reported as a range
    // error as well.
    struct Case {
        QString first, last, used;
        QStringList messages; // empty: saved
    } cases[] = {
        { u"AB00000000"_s, u"AB00000000"_s, QString(), { u"E100082"_s } },
        { u"AB00000000"_s, u"AB00000099"_s, u"AB00000100"_s, { u"E100082"_s } },
        { u"AB00000010"_s, u"AB00000099"_s, u"AB00000009"_s, { u"E100082"_s } },
        { u"AB00000000"_s, u"AB00000099"_s, u"AC00000010"_s, { u"E100149"_s } },
        { u"AB00000000"_s, u"AC00000099"_s, QString(), { u"E100149"_s } },
        { u"AB00000000"_s, u"AB00000099"_s, u"AB00000049"_s, {} },
    };
    // The cases share one database and the same key, C01, 202501-202502, type 7, sequence 1. The
    // accepted case has to stay last: once it is stored, a later case would meet E000002 as well.
    for (const Case &c : cases) {
        auto f = newRange(c.first, c.last, c.used);
        const bool saved = f->DoMyOk();
        EXPECT_EQ(saved, c.messages.isEmpty()) << c.first.toStdString() << "-" << c.last.toStdString();
        EXPECT_EQ(shown(), c.messages) << c.first.toStdString() << "-" << c.last.toStdString();
        // A refused save leaves the form inserting, so the new row is dropped before the form goes
        // away.
        if (!saved) {
            EXPECT_TRUE(f->DoMyCancel());
        }
    }
    // One row in the result also proves that the five refused cases stored nothing.
    EXPECT_EQ(column(u"SELECT MB001+'|'+MB006+'|'+MB007+'|'+MB008 FROM TAXMB"_s),
        QStringList { u"C01|AB00000000|AB00000099|AB00000049"_s });
    // an empty used number is accepted
    auto empty = newRange(u"CD00000000"_s, u"CD00000049"_s, QString());
    // Sequence 1 of this company, period and type was taken by the last case above, so the default
    // would fail on the key before the empty used number could be judged.
    empty->qryMaster.fieldByName(u"MB005"_s).setAsInteger(2);
    EXPECT_TRUE(empty->DoMyOk()) << shown().join(u'|').toStdString();
}

// One form goes through three saves. A refused save keeps the entered values, so each step changes
// just the fields that matter: first the key collides, then the numbers, then the type moves the
// range out of the way.
TEST_F(TrackForms, RangeKeyAndOverlapChecks)
{
    exec(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008) VALUES "
         u"('C01','202501','202502','7',1,'AB00000000','AB00000099','')"_s);
    // the same company, month, type and sequence
    auto f = newRange(u"AB00000100"_s, u"AB00000199"_s, QString());
    // 100-199 does not touch the stored 0-99, so the key is the sole reason for this refusal.
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(shown(), QStringList { u"E000002"_s });
    // another sequence whose numbers overlap the first range
    f->qryMaster.fieldByName(u"MB005"_s).setAsInteger(2);
    // The end is still AB00000199, so the range now runs from 50 to 199 and shares 50-99 with the
    // stored one. With sequence 2 the key is free, which leaves the overlap as the fault.
    f->qryMaster.fieldByName(u"MB006"_s).setAsString(u"AB00000050"_s);
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(shown(), QStringList { u"E100278"_s });
    // another type may use the same numbers
    f->qryMaster.fieldByName(u"MB004"_s).setAsString(u"8"_s);
    EXPECT_TRUE(f->DoMyOk()) << shown().join(u'|').toStdString();

    // editing an existing range skips the key test
    auto edit = form<TfrmTAXPI02>();
    // The row saved above has sequence 2, so this condition finds the inserted one. The count is
    // asserted because the edit below would otherwise work on the wrong row or on none.
    edit->DoDirectQuery(u"MB005=1"_s);
    ASSERT_EQ(edit->qryMaster.recordCount(), 1);
    ASSERT_TRUE(edit->DoMyEdit());
    edit->qryMaster.fieldByName(u"MB008"_s).setAsString(u"AB00000020"_s);
    EXPECT_TRUE(edit->DoMyOk()) << shown().join(u'|').toStdString();
    EXPECT_EQ(column(u"SELECT MB008 FROM TAXMB WHERE MB005=1"_s), QStringList { u"AB00000020"_s });
}

// A failing required field does not end the checks: the save goes on to the key test and reports
// that too. The test stores no TAXMB row beforehand, so E000002 appears here without a duplicate.
// The messages are compared by position, which fixes the order as well.
TEST_F(TrackForms, RangeWithoutCompanyFailsTwice)
{
    auto f = newRange(u"AB00000000"_s, u"AB00000099"_s, QString());
    f->qryMaster.fieldByName(u"MB001"_s).setAsString(QString());
    EXPECT_FALSE(f->DoMyOk());
    const QStringList messages = shown();
    ASSERT_EQ(messages.size(), 2) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].contains(u"申報公司 不可空白"_s)) << messages[0].toStdString();
    EXPECT_EQ(messages[1], u"E000002"_s);
}

// The duplicate is refused when the track is entered, before any save. The period is set first
// because 202502 and AB together make up the stored entry that the typed track collides with.
TEST_F(TrackForms, TrackRegisterRefusesADuplicateAsItIsTyped)
{
    exec(u"INSERT INTO TAXWA (WA001,WA002,WA003) VALUES ('202502','AB','I')"_s);
    auto f = form<TfrmTAXKI01>();
    EXPECT_EQ(f->windowTitle(), u"發票字軌設定作業(TAXKI01)"_s);
    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &m = f->qryMaster;
    EXPECT_EQ(m.fieldByName(u"WA003"_s).asString(), u"I"_s);
    m.fieldByName(u"WA001"_s).setAsString(u"202502"_s);
    shown();
    // Lower case is typed on purpose: "ab" must be recognised as the stored AB, and "cd" below
    // must end up as CD. TAXPI89 and TAXPI81 differ here, as they refuse lower-case letters.
    EXPECT_FALSE(put(m, u"WA002"_s, u"ab"_s));
    const QStringList messages = shown();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"字軌 已經存在,請放棄修改!"_s)) << messages[0].toStdString();
    EXPECT_TRUE(put(m, u"WA002"_s, u"cd"_s));
    EXPECT_EQ(m.fieldByName(u"WA002"_s).asString(), u"CD"_s);
    EXPECT_TRUE(f->DoMyOk()) << shown().join(u'|').toStdString();
    EXPECT_EQ(column(u"SELECT WA001+WA002+WA003 FROM TAXWA ORDER BY WA002"_s),
        (QStringList { u"202502ABI"_s, u"202502CDI"_s }));
}

// Follows one new row from its defaults to the save. The stored row 0008 supplies the serial to
// continue from, and each entry is checked at once for what it fills in or refuses, so the order
// of the entries is part of the test.
TEST_F(TrackForms, SkippedNumberRowProposesTheNextSerialAndChecksItsValues)
{
    exec(
        u"INSERT INTO TAXWF (WF001,WF002,WF003,WF004,WF005,WF006,WF007,WF008,WF009,WF012,WF013,WF014,WF016) "
        u"VALUES ('04595257','22099131','7','202502','AB','0008','00000000','00000049',1,'D01','N','N',1)"_s);
    exec(u"INSERT INTO CMSME (ME001,ME002) VALUES ('D01','門市部')"_s);
    auto f = form<TfrmTAXPI89>();
    EXPECT_EQ(f->windowTitle(), u"空白跳號資料維護(TAXPI89)"_s);
    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &m = f->qryMaster;
    EXPECT_EQ(m.fieldByName(u"WF003"_s).asString(), u"7"_s);
    EXPECT_EQ(m.fieldByName(u"WF013"_s).asString(), u"N"_s);
    EXPECT_EQ(m.fieldByName(u"WF014"_s).asString(), u"Y"_s);
    shown();
    EXPECT_TRUE(put(m, u"WF001"_s, u"04595257"_s));
    EXPECT_EQ(m.fieldByName(u"WF001C"_s).asString(), u"一號公司"_s);
    EXPECT_TRUE(put(m, u"WF005"_s, u"AB"_s));
    EXPECT_FALSE(put(m, u"WF005"_s, u"ab"_s));
    // value(0) yields an empty string for an empty list, so a missing message fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(texts().value(0), u"須為大寫英文字母"_s);
    // Period and WF016 are given the stored row's values before WF002 is typed, since entering
    // WF002 is what brings up the proposal: 0008 is the last serial, so 0009 follows.
    m.fieldByName(u"WF004"_s).setAsString(u"202502"_s);
    m.fieldByName(u"WF016"_s).setAsInteger(1);
    shown();
    EXPECT_TRUE(put(m, u"WF002"_s, u"22099131"_s));
    EXPECT_EQ(m.fieldByName(u"WF006"_s).asString(), u"0009"_s);
    EXPECT_TRUE(put(m, u"WF007"_s, u"00000000"_s));
    EXPECT_FALSE(put(m, u"WF007"_s, u"0000000A"_s));
    EXPECT_EQ(texts().value(0), u"須為數字"_s);
    shown();
    // One group is 50 numbers, counted from the start: 0 + 1 * 50 - 1 gives 00000049 as the end.
    EXPECT_TRUE(put(m, u"WF009"_s, u"1"_s));
    EXPECT_EQ(m.fieldByName(u"WF008"_s).asString(), u"00000049"_s);
    m.fieldByName(u"WF010"_s).setAsString(u"00000007"_s);
    m.fieldByName(u"WF011"_s).setAsString(u"00000007"_s);
    // a cashier-class row needs its store
    m.fieldByName(u"WF012"_s).setAsString(u"D01"_s);
    // WF017 is still empty, and the save answers E000003. The store S01 is added to POSMC only
    // afterwards, so that the entry in WF017 can be looked up and its name shown in WF017C.
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(shown(), QStringList { u"E000003"_s });
    exec(u"INSERT INTO POSMC (MC001,MC002) VALUES ('S01','一店')"_s);
    EXPECT_TRUE(put(m, u"WF017"_s, u"S01"_s));
    EXPECT_EQ(m.fieldByName(u"WF017C"_s).asString(), u"一店"_s);
    // a start above the end is refused; equal ones are accepted
    m.fieldByName(u"WF008"_s).setAsString(u"00000000"_s);
    // Start 1 against end 0 is refused. Equal numbers pass in this form, unlike TAXPI02, where a
    // range of a single number gives E100082.
    m.fieldByName(u"WF007"_s).setAsString(u"00000001"_s);
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(shown(), QStringList { u"E100082"_s });
    m.fieldByName(u"WF007"_s).setAsString(u"00000000"_s);
    EXPECT_TRUE(f->DoMyOk()) << shown().join(u'|').toStdString();
    // The stored row was inserted without WF010. Adding NULL to a string gives NULL in SQL, so
    // ISNULL keeps the text "0008N" from vanishing.
    EXPECT_EQ(
        column(u"SELECT WF006+ISNULL(WF010,'')+WF014 FROM TAXWF WHERE WF002='22099131' ORDER BY WF006"_s),
        (QStringList { u"0008N"_s, u"000900000007Y"_s }));
}

// The period is typed with a slash and kept as six digits: 2025/06 becomes 202506. Month 05 is
// turned away on entry, without a save.
TEST_F(TrackForms, SkippedNumberPeriodMustBeAnEvenMonth)
{
    auto f = form<TfrmTAXPI89>();
    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &m = f->qryMaster;
    shown();
    EXPECT_FALSE(put(m, u"WF004"_s, u"2025/05"_s));
    EXPECT_TRUE(texts().contains(u"須為偶數月"_s)) << texts().join(u'|').toStdString();
    shown();
    EXPECT_TRUE(put(m, u"WF004"_s, u"2025/06"_s));
    EXPECT_EQ(m.fieldByName(u"WF004"_s).asString(), u"202506"_s);
}

// Each bound is tested against those already entered, so the fields are filled from the start of a
// range to its end. The period may not end before it starts, the last number must exceed the
// first, and the used number MD009 must lie within both.
TEST_F(TrackForms, StoreRangeChecksItsNumbersAsTheyAreTyped)
{
    exec(u"INSERT INTO POSMC (MC001,MC002,MC029) VALUES ('S01','一店','04595257')"_s);
    auto f = form<TfrmPOSPI21>();
    EXPECT_EQ(f->windowTitle(), u"每月門市電子發票建立作業(POSPI21)"_s);
    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &m = f->qryMaster;
    EXPECT_EQ(m.fieldByName(u"MD002"_s).asString(), u"07"_s);
    EXPECT_EQ(m.fieldByName(u"MD004"_s).asString(), u"0001"_s);
    shown();
    EXPECT_TRUE(put(m, u"MD001"_s, u"S01"_s));
    EXPECT_EQ(m.fieldByName(u"MD001C"_s).asString(), u"一店"_s);
    EXPECT_TRUE(put(m, u"MD003"_s, u"2025/01"_s));
    EXPECT_FALSE(put(m, u"MD005"_s, u"2024/12"_s));
    EXPECT_EQ(shown(), QStringList { u"E100082"_s });
    EXPECT_TRUE(put(m, u"MD005"_s, u"2025/02"_s));
    m.fieldByName(u"MD006"_s).setAsString(u"AB"_s);
    m.fieldByName(u"MD011"_s).setAsInteger(1);
    EXPECT_TRUE(put(m, u"MD007"_s, u"00000050"_s));
    // An end equal to the start is refused with a code of its own, E100083, not the E100082 of the
    // other checks here.
    EXPECT_FALSE(put(m, u"MD008"_s, u"00000050"_s));
    EXPECT_EQ(shown(), QStringList { u"E100083"_s });
    EXPECT_TRUE(put(m, u"MD008"_s, u"00000099"_s));
    // One below the start 50 and one above the end 99. Both refusals gather in the recorder before
    // shown() reads it, hence two equal codes.
    EXPECT_FALSE(put(m, u"MD009"_s, u"00000049"_s));
    EXPECT_FALSE(put(m, u"MD009"_s, u"00000100"_s));
    EXPECT_EQ(shown(), (QStringList { u"E100082"_s, u"E100082"_s }));
    EXPECT_TRUE(put(m, u"MD009"_s, u"00000060"_s));
    EXPECT_TRUE(put(m, u"MD012"_s, u"04595257"_s));
    EXPECT_EQ(m.fieldByName(u"MD012C"_s).asString(), u"一號公司"_s);
    EXPECT_TRUE(f->DoMyOk()) << shown().join(u'|').toStdString();
    // The fields are joined without separators: S01, 07, 202501, 0001, 202502, AB, 00000050,
    // 00000099, 00000060 and 04595257.
    EXPECT_EQ(column(u"SELECT MD001+MD002+MD003+MD004+MD005+MD006+MD007+MD008+MD009+MD012 FROM POSMD"_s),
        QStringList { u"S01072025010001202502AB00000050000000990000006004595257"_s });
}

namespace {

// Records the programs the allocation form opens instead of opening them.
class RecordingTAXPI81 : public TfrmTAXPI81 {
public:
    using TfrmTAXPI81::TfrmTAXPI81;
    QStringList calls;
    bool MyShowChild(const QString &xForm, bool xDialog) override
    {
        // The call's parameters travel in the shared CallWork object, so they are copied at the
        // moment of the call, before the next button overwrites them. Condition and default values
        // share one place in the text: in the expected calls at most one of the two is filled.
        calls << xForm + u'|' + CallWork->prId + u'|' + CallWork->action + u'|' + CallWork->sqlWhere
                + CallWork->defaultValue + (xDialog ? u"|modal"_s : u"|child"_s);
        return true;
    }
};

// Adds what the allocation tests have in common: department D01 for the rows, a saved header and a
// way to append rows. The insert follows the base SetUp, which creates the tables.
class TrackAllocations : public TrackForms {
protected:
    void SetUp() override
    {
        TrackForms::SetUp();
        exec(u"INSERT INTO CMSME (ME001,ME002) VALUES ('D01','業務部')"_s);
    }
    // A saved head-office allocation of AB 202404, numbers 00000000 to 00000199, in edit.
    template<class T = TfrmTAXPI81> std::unique_ptr<T> allocation()
    {
        // The header has to be stored before rows are added, so the form is saved once and put
        // back into edit. T lets a test run the same steps on a subclass such as RecordingTAXPI81.
        auto f = form<T>();
        EXPECT_TRUE(f->DoMyInsert());
        TDataSet &m = f->qryMaster;
        EXPECT_EQ(m.fieldByName(u"WE003"_s).asString(), u"7"_s);
        EXPECT_TRUE(put(m, u"WE001"_s, u"04595257"_s));
        m.fieldByName(u"WE004"_s).setAsString(u"202404"_s);
        EXPECT_TRUE(put(m, u"WE005"_s, u"AB"_s));
        EXPECT_TRUE(put(m, u"WE006"_s, u"00000000"_s));
        // Four groups of 50 make 200 numbers, so the end becomes 00000199. The groups come after
        // the first number because the end is reckoned from it.
        EXPECT_TRUE(put(m, u"WE009"_s, u"4"_s));
        EXPECT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
        EXPECT_TRUE(f->DoMyEdit());
        shown();
        return f;
    }
    // Appends a row of the branch from its proposed first number.
    static void addRow(TfrmTAXPI81 &f, const QString &xBranch, int xGroups, const QString &xFirst = QString())
    {
        // The row is left unposted, so the caller can inspect it, change it or expect the post to
        // fail. The groups go in last: that entry works out the row's end from its start and tests
        // it against the header's range.
        TDataSet &d = f.qryDetail;
        d.append();
        d.fieldByName(u"WF002"_s).setText(xBranch);
        if (!xFirst.isEmpty())
            d.fieldByName(u"WF007"_s).setText(xFirst);
        d.fieldByName(u"WF012"_s).setText(u"D01"_s);
        d.fieldByName(u"WF013"_s).setAsString(u"Y"_s);
        d.fieldByName(u"WF009"_s).setText(QString::number(xGroups));
    }
};

} // namespace

TEST_F(TrackAllocations, HeaderFieldsAreCheckedAsTyped)
{
    auto f = form<TfrmTAXPI81>();
    EXPECT_EQ(f->windowTitle(), u"電子發票分支機構配號建立(TAXPI81)"_s);
    ASSERT_TRUE(f->DoMyInsert());
    TDataSet &m = f->qryMaster;
    shown();
    struct Case {
        QString field, value;
        QString refusal; // empty: taken
    } cases[] = {
        { u"WE004"_s, u"202403"_s, u"須為偶數月"_s },
        { u"WE004"_s, u"202404"_s, QString() },
        { u"WE005"_s, u"ab"_s, u"須為大寫英文字母"_s },
        { u"WE005"_s, u"A"_s, u"須為大寫英文字母"_s },
        { u"WE005"_s, u"AB"_s, QString() },
        { u"WE006"_s, u"0000000X"_s, u"須為數字"_s },
        { u"WE006"_s, u"00000000"_s, QString() },
    };
    // offered as stored values: the period's display format is the user's
    const auto offer = [&m](const QString &xField, const QString &xValue) {
        // A refused value surfaces as plat::Abort. Turning it into false lets taken and refused
        // cases run through one loop.
        try {
            m.fieldByName(xField).setAsString(xValue);
            return true;
        } catch (const plat::Abort &) {
            return false;
        }
    };
    for (const Case &c : cases) {
        EXPECT_EQ(offer(c.field, c.value), c.refusal.isEmpty())
            << c.field.toStdString() << "=" << c.value.toStdString();
        // For a taken value the expected refusal is empty, and so is value(0) of an empty list, so
        // this line also proves that nothing was reported.
        EXPECT_EQ(texts().value(0), c.refusal) << c.field.toStdString() << "=" << c.value.toStdString();
        shown();
    }
    // Entering the groups again recomputes the end: 4 * 50 - 1 = 199, then 5 * 50 - 1 = 249.
    // WE010C then stands at 250, as no row has taken numbers yet.
    EXPECT_TRUE(put(m, u"WE009"_s, u"4"_s));
    EXPECT_EQ(m.fieldByName(u"WE007"_s).asString(), u"00000199"_s);
    EXPECT_TRUE(put(m, u"WE009"_s, u"5"_s));
    EXPECT_EQ(m.fieldByName(u"WE007"_s).asString(), u"00000249"_s);
    EXPECT_EQ(m.fieldByName(u"WE010C"_s).asInteger(), 250);
    // an invalid business number only warns
    EXPECT_TRUE(put(m, u"WE001"_s, u"12345678"_s));
    EXPECT_EQ(shown(), QStringList { u"W100021"_s });
}

// Walks one allocation of 200 numbers through its life: rows are placed one after another, the
// header's counts follow, bad rows are refused, the range is used up, a row is shortened and the
// save writes TAXWF and TAXMB. The steps build on each other, so a changed row shifts the figures
// expected later.
TEST_F(TrackAllocations, RowsArePlacedCountedAndCheckedForOverlaps)
{
    auto f = allocation();
    TDataSet &d = f->qryDetail;
    addRow(*f, u"04595257"_s, 2);
    EXPECT_EQ(d.fieldByName(u"WF007"_s).asString(), u"00000000"_s);
    EXPECT_EQ(d.fieldByName(u"WF008"_s).asString(), u"00000099"_s);
    EXPECT_EQ(d.fieldByName(u"WF014"_s).asString(), u"N"_s);
    EXPECT_EQ(d.fieldByName(u"WF016"_s).asInteger(), 1);
    EXPECT_EQ(d.fieldByName(u"CMSME002"_s).asString(), u"業務部"_s);
    EXPECT_EQ(d.fieldByName(u"WF021"_s).asInteger(), 100);
    d.post();
    addRow(*f, u"04595257"_s, 1);
    EXPECT_EQ(d.fieldByName(u"WF007"_s).asString(), u"00000100"_s);
    EXPECT_EQ(d.fieldByName(u"WF016"_s).asInteger(), 2);
    // 140 to 149 are ten numbers, counting both ends, which gives WF019 = 10. The other 40 of the
    // row's 50 appear in WF022.
    EXPECT_TRUE(put(d, u"WF010"_s, u"00000140"_s));
    EXPECT_TRUE(put(d, u"WF011"_s, u"00000149"_s));
    EXPECT_EQ(d.fieldByName(u"WF019"_s).asInteger(), 10);
    EXPECT_EQ(d.fieldByName(u"WF022"_s).asInteger(), 40);
    d.post();
    // The posted rows hold 2 + 1 = 3 groups, or 150 numbers, which leaves 50 of the header's 200.
    EXPECT_EQ(f->qryMaster.fieldByName(u"WE010"_s).asInteger(), 3);
    EXPECT_EQ(f->qryMaster.fieldByName(u"WE010C"_s).asInteger(), 50);

    // another branch starts its sequence again; a range past the head office's is refused
    shown();
    d.append();
    EXPECT_EQ(d.fieldByName(u"WF007"_s).asString(), u"00000150"_s);
    EXPECT_TRUE(put(d, u"WF002"_s, u"22099131"_s));
    EXPECT_EQ(d.fieldByName(u"WF016"_s).asInteger(), 1);
    // From the proposed 150, two groups would end at 150 + 100 - 1 = 249.
    EXPECT_FALSE(put(d, u"WF009"_s, u"2"_s)) << "00000249 lies past 00000199";
    EXPECT_EQ(texts().value(0), u"單身發票起迄不可超出單頭發票起迄範圍!!"_s);
    shown();
    // sharing numbers with the second row: the post is refused
    EXPECT_TRUE(put(d, u"WF007"_s, u"00000120"_s));
    EXPECT_TRUE(put(d, u"WF009"_s, u"1"_s));
    d.fieldByName(u"WF012"_s).setText(u"D01"_s);
    d.fieldByName(u"WF013"_s).setAsString(u"Y"_s);
    EXPECT_THROW(d.post(), plat::Abort);
    EXPECT_EQ(texts(),
        (QStringList {
            u"起號 介於 別組起迄號之間 或 迄號 介於 別組起迄號之間"_s, u"錯誤: 發票起迄號碼有重疊!"_s }));
    shown();
    // The refused row is still pending and has to be discarded before another is added. The next
    // row then takes 150-199 as the branch's third.
    d.cancel();
    addRow(*f, u"04595257"_s, 1);
    EXPECT_EQ(d.fieldByName(u"WF016"_s).asInteger(), 3);
    d.post();
    // every number handed out: a new row's proposal lies past the range
    EXPECT_THROW(d.append(), plat::Abort);
    EXPECT_EQ(texts().value(0), u"單身發票起迄不可超出單頭發票起迄範圍!!"_s);
    shown();

    // a saved row whose range is edited is not compared with its own stored range
    d.first();
    ASSERT_EQ(d.fieldByName(u"WF007"_s).asString(), u"00000000"_s);
    d.edit();
    // Shrinks the first row from 0-99 to 0-49. Were it compared with its own stored range, it
    // would seem to overlap itself. Its numbers 50-99 become free, which explains the gap in the
    // saved ranges below.
    EXPECT_TRUE(put(d, u"WF009"_s, u"1"_s));
    d.post();
    EXPECT_TRUE(texts().isEmpty()) << texts().join(u'|').toStdString();

    // the save derives the company ranges of class "Y"
    EXPECT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    EXPECT_EQ(
        column(u"SELECT WF006+'|'+WF007+'|'+WF008+'|'+CAST(WF016 AS VARCHAR) FROM TAXWF ORDER BY WF006"_s),
        (QStringList {
            u"0001|00000000|00000049|1"_s, u"0002|00000100|00000149|2"_s, u"0003|00000150|00000199|3"_s }));
    // C01 is the TAXMA company whose number is the rows' branch 04595257. The period 202404 is
    // written as the two months 202403-202404, and the header's track AB is put in front of each
    // number.
    EXPECT_EQ(column(u"SELECT MB001+'|'+MB002+'|'+MB003+'|'+MB006+'|'+MB007 FROM TAXMB ORDER BY MB005"_s),
        (QStringList { u"C01|202403|202404|AB00000000|AB00000049"_s,
            u"C01|202403|202404|AB00000100|AB00000149"_s, u"C01|202403|202404|AB00000150|AB00000199"_s }));
    EXPECT_EQ(f->MyState, TfrmSingle::msBrowse);
}

// The new row covers 0-49 and C02 holds 40-89, so 40-49 are shared although the companies differ.
// This overlap does not undo the save: DoMyOk still returns true and the row is stored, but a
// report is shown and the form stays in edit instead of going back to browse.
TEST_F(TrackAllocations, AnOverlapFoundAfterTheSaveLeavesTheFormEditing)
{
    auto f = allocation();
    // another company's range of the period that shares numbers with the new row
    exec(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008) VALUES "
         u"('C02','202403','202404','7',1,'AB00000040','AB00000089','')"_s);
    addRow(*f, u"04595257"_s, 1);
    f->qryDetail.post();
    EXPECT_TRUE(f->DoMyOk());
    const QStringList report = texts();
    ASSERT_FALSE(report.isEmpty());
    EXPECT_TRUE(report.last().contains(u"銷貨每月發票資料(TAXPI02):"_s)) << report.join(u'|').toStdString();
    EXPECT_EQ(f->MyState, TfrmSingle::msEdit);
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWF"_s), QStringList { u"1"_s }) << "the save stands";
}

TEST_F(TrackAllocations, ButtonsOpenTheirProgramsWithQuotedConditions)
{
    auto f = allocation<RecordingTAXPI81>();
    addRow(*f, u"04595257"_s, 1);
    f->qryDetail.post();
    ASSERT_TRUE(f->DoMyOk());
    f->btnTAXPI02Click();
    f->btnPOSPI21Click();
    f->btnTAXPQ85Click();
    // Four answers wait for the four clicks below, yet just two calls are expected from them, a
    // Browse and then an Insert. The remaining clicks must open nothing.
    messages->presetInputs({ u"1"_s, u"2"_s, u"3"_s, QString() });
    for (int i = 0; i < 4; ++i)
        f->btnTAXPI89Click();
    // The Insert call passes the current row as FIELD=value pairs parted by "||", with WF017 left
    // blank. Neighbouring literals are joined by the compiler, so the lone "|" piece completes
    // such a separator.
    EXPECT_EQ(f->calls,
        (QStringList {
            u"每月發票建立作業(TAXPI02)|TAXPI02|Browse| MB002<='202404' AND MB003>='202404'|modal"_s,
            u"每月門市電子發票建立作業(POSPI21)|POSPI21|Browse| MD003<='202404' AND MD005>='202404'|modal"_s,
            u"電子發票配號查詢(TAXPQ85)|TAXPQ85|Browse||child"_s,
            u"空白跳號資料維護(TAXPI89)|TAXPI89|Browse| WF014='Y' AND WF001='04595257' AND WF002='04595257' "
            u"AND WF003='7' AND WF004='202404' AND WF005='AB' AND WF016='1'|modal"_s,
            u"空白跳號資料維護(TAXPI89)|TAXPI89|Insert|WF001=04595257||WF002=04595257||WF003=7||WF004=202404|"
            u"|"
            u"WF005=AB||WF007=00000000||WF008=00000049||WF009=1||WF012=D01||WF013=Y||WF016=1||WF017=|modal"_s }));
}

TEST_F(TrackAllocations, ApplicationLinesExportAsCsv)
{
    QTemporaryDir dir;
    struct SaveTo : plat::UiServices {
        QString file, proposed;
        QString chooseSaveFile(const QString &, const QString &xFile, const QString &) override
        {
            proposed = xFile;
            return file;
        }
    };
    // Stands in for the desktop, so the export's request to open the finished file is noted and no
    // program starts.
    struct Opened : plat::ShellService {
        QStringList files;
        bool open(const QString &xFile, const QStringList &, QString &) override
        {
            files << xFile;
            return true;
        }
        bool openAndWait(const QString &, const QStringList &, QString &) override { return true; }
        bool showProperties(const QString &, QString &) override { return true; }
        bool showOnScreenKeyboard(QString &) override { return true; }
    };
    auto ui = std::make_shared<SaveTo>();
    ui->file = dir.filePath(u"out.csv"_s);
    auto shell = std::make_shared<Opened>();
    auto previousUi = plat::installUiServices(ui);
    auto previousShell = plat::installShellService(shell);
    // The guard restores the previous services even when an ASSERT leaves the test early. The form
    // is created after it and so is destroyed first, while the replacements are still installed.
    const auto restore = qScopeGuard([&] {
        plat::installUiServices(previousUi);
        plat::installShellService(previousShell);
    });
    auto f = allocation();
    TDataSet &b = f->qryBody;
    const auto line = [&](const QString &xSeller, const QString &xFirst, const QString &xLast) {
        b.append();
        EXPECT_EQ(b.fieldByName(u"WS012"_s).asString(), u"1"_s);
        b.fieldByName(u"WS006"_s).setAsString(xSeller);
        b.fieldByName(u"WS007"_s).setText(xFirst);
        b.fieldByName(u"WS008"_s).setText(xLast);
        b.post();
    };
    line(u"04595257"_s, u"00000100"_s, u"00000149"_s);
    line(u"22099131"_s, u"00000007"_s, u"00000007"_s);
    // The second line is posted but the form is still in edit, so the export stays disabled until
    // the save returns it to browse.
    EXPECT_FALSE(f->btnExportCSV->isEnabled()) << "not while editing";
    ASSERT_TRUE(f->DoMyOk()) << texts().join(u'|').toStdString();
    EXPECT_TRUE(f->btnExportCSV->isEnabled());
    f->btnExportCSVClick();
    EXPECT_TRUE(ui->proposed.endsWith(u"202404-AB.CSV"_s)) << ui->proposed.toStdString();
    QFile out(ui->file);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // 113 is the Republic of China year, 2024 - 1911, and 04 the month of the period. The last
    // column counts both ends: 149 - 100 + 1 = 50, and a range from 7 to 7 holds 1.
    EXPECT_EQ(out.readAll(),
        QByteArray("1,113,04,04595257,AB00000100,AB00000149,50\r\n"
                   "1,113,04,22099131,AB00000007,AB00000007,1\r\n"));
    EXPECT_EQ(shell->files, QStringList { ui->file });
    // a cancelled dialog writes nothing
    ui->file.clear();
    f->btnExportCSVClick();
    EXPECT_EQ(shell->files.size(), 1);
}

// The application lines' grid shows what the form adds and takes no entry: while the
// form edits, F2, F3, a double click or a key on a line's seller (a field with a lookup)
// neither picks nor types.
TEST_F(TrackAllocations, TheApplicationLinesGridTakesNoPickWhileTheFormEdits)
{
    auto f = allocation();
    TDataSet &b = f->qryBody;
    b.append();
    b.fieldByName(u"WS006"_s).setAsString(u"04595257"_s);
    b.fieldByName(u"WS007"_s).setText(u"00000100"_s);
    b.fieldByName(u"WS008"_s).setText(u"00000149"_s);
    b.post();
    addRow(*f, u"04595257"_s, 1);
    f->qryDetail.post();
    f->show();
    QApplication::setActiveWindow(f.get());
    ASSERT_EQ(f->MyState, TfrmSingle::msEdit);
    shown();
    // The picks the grid starts, each then run as the form runs it.
    QStringList picks;
    // The capture copies the form's own handler before the assignment replaces it, so the wrapper
    // can note the field and still run the real lookup without calling itself.
    f->grdBody->OnAOpenWinClick
        = [&picks, lookup = f->grdBody->OnAOpenWinClick](const QString &xField, int xKey) {
              picks << xField;
              lookup(xField, xKey);
          };
    const auto press = [](TztDBGrid *xGrid, const QString &xField) {
        layout::reveal(xGrid);
        layout::settle();
        const DatasetModel *model = xGrid->datasetModel();
        const QModelIndex cell = model->index(0, model->columnOf(xField));
        xGrid->scrollTo(cell);
        const QPoint at = xGrid->visualRect(cell).center();
        // The click gives the cell the focus, so the keys that follow act on the line under test.
        QTest::mouseClick(xGrid->viewport(), Qt::LeftButton, {}, at);
        for (const Qt::Key key : { Qt::Key_F2, Qt::Key_F3 })
            QTest::keyClick(xGrid, key);
        QTest::mouseDClick(xGrid->viewport(), Qt::LeftButton, {}, at);
        // Had one of the gestures opened a cell editor, the editor would hold the focus. The digit
        // is sent there so that it would show up in the value.
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : xGrid, u"9"_s);
        layout::settle();
    };
    press(f->grdBody, u"WS006"_s);
    EXPECT_EQ(picks, QStringList());
    EXPECT_EQ(shown(), QStringList());
    EXPECT_FALSE(f->grdBody->editing());
    EXPECT_EQ(b.state(), plat::db::DataSetState::Browse);
    EXPECT_EQ(b.fieldByName(u"WS006"_s).asString(), u"04595257"_s);
    EXPECT_EQ(f->MyState, TfrmSingle::msEdit);

    // The same grid open to entry picks.
    f->grdBody->setReadOnly(false);
    press(f->grdBody, u"WS006"_s);
    EXPECT_EQ(picks, (QStringList { u"WS006"_s, u"WS006"_s }));
    // Closes an editor the gestures may have left open before the form is hidden.
    f->grdBody->commitEditor();
    f->hide();
}
