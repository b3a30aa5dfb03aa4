// The track register and the company invoice ranges kept by hand.
#include "TracksFixture.h"

#include "tracks/forms/POSPI21.h"
#include "tracks/forms/TAXKI01.h"
#include "tracks/forms/TAXPI02.h"
#include "tracks/forms/TAXPI89.h"

using namespace qntest;

namespace {

class TrackForms : public TracksFixture {
protected:
    // A new range of C01 for 202501-202502, type 7, sequence 1, not yet saved.
    std::unique_ptr<TfrmTAXPI02> newRange(const QString &xFirst, const QString &xLast, const QString &xUsed)
    {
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
        shown();
        return f;
    }
};

} // namespace

TEST_F(TrackForms, RangeSaveChecks)
{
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
    for (const Case &c : cases) {
        auto f = newRange(c.first, c.last, c.used);
        const bool saved = f->DoMyOk();
        EXPECT_EQ(saved, c.messages.isEmpty()) << c.first.toStdString() << "-" << c.last.toStdString();
        EXPECT_EQ(shown(), c.messages) << c.first.toStdString() << "-" << c.last.toStdString();
        if (!saved) {
            EXPECT_TRUE(f->DoMyCancel());
        }
    }
    EXPECT_EQ(column(u"SELECT MB001+'|'+MB006+'|'+MB007+'|'+MB008 FROM TAXMB"_s),
        QStringList { u"C01|AB00000000|AB00000099|AB00000049"_s });
    // an empty used number is accepted
    auto empty = newRange(u"CD00000000"_s, u"CD00000049"_s, QString());
    empty->qryMaster.fieldByName(u"MB005"_s).setAsInteger(2);
    EXPECT_TRUE(empty->DoMyOk()) << shown().join(u'|').toStdString();
}

TEST_F(TrackForms, RangeKeyAndOverlapChecks)
{
    exec(u"INSERT INTO TAXMB (MB001,MB002,MB003,MB004,MB005,MB006,MB007,MB008) VALUES "
         u"('C01','202501','202502','7',1,'AB00000000','AB00000099','')"_s);
    // the same company, month, type and sequence
    auto f = newRange(u"AB00000100"_s, u"AB00000199"_s, QString());
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(shown(), QStringList { u"E000002"_s });
    // another sequence whose numbers overlap the first range
    f->qryMaster.fieldByName(u"MB005"_s).setAsInteger(2);
    f->qryMaster.fieldByName(u"MB006"_s).setAsString(u"AB00000050"_s);
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(shown(), QStringList { u"E100278"_s });
    // another type may use the same numbers
    f->qryMaster.fieldByName(u"MB004"_s).setAsString(u"8"_s);
    EXPECT_TRUE(f->DoMyOk()) << shown().join(u'|').toStdString();

    // editing an existing range skips the key test
    auto edit = form<TfrmTAXPI02>();
    edit->DoDirectQuery(u"MB005=1"_s);
    ASSERT_EQ(edit->qryMaster.recordCount(), 1);
    ASSERT_TRUE(edit->DoMyEdit());
    edit->qryMaster.fieldByName(u"MB008"_s).setAsString(u"AB00000020"_s);
    EXPECT_TRUE(edit->DoMyOk()) << shown().join(u'|').toStdString();
    EXPECT_EQ(column(u"SELECT MB008 FROM TAXMB WHERE MB005=1"_s), QStringList { u"AB00000020"_s });
}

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
    EXPECT_EQ(texts().value(0), u"須為大寫英文字母"_s);
    m.fieldByName(u"WF004"_s).setAsString(u"202502"_s);
    m.fieldByName(u"WF016"_s).setAsInteger(1);
    shown();
    EXPECT_TRUE(put(m, u"WF002"_s, u"22099131"_s));
    EXPECT_EQ(m.fieldByName(u"WF006"_s).asString(), u"0009"_s);
    EXPECT_TRUE(put(m, u"WF007"_s, u"00000000"_s));
    EXPECT_FALSE(put(m, u"WF007"_s, u"0000000A"_s));
    EXPECT_EQ(texts().value(0), u"須為數字"_s);
    shown();
    EXPECT_TRUE(put(m, u"WF009"_s, u"1"_s));
    EXPECT_EQ(m.fieldByName(u"WF008"_s).asString(), u"00000049"_s);
    m.fieldByName(u"WF010"_s).setAsString(u"00000007"_s);
    m.fieldByName(u"WF011"_s).setAsString(u"00000007"_s);
    // a cashier-class row needs its store
    m.fieldByName(u"WF012"_s).setAsString(u"D01"_s);
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(shown(), QStringList { u"E000003"_s });
    exec(u"INSERT INTO POSMC (MC001,MC002) VALUES ('S01','一店')"_s);
    EXPECT_TRUE(put(m, u"WF017"_s, u"S01"_s));
    EXPECT_EQ(m.fieldByName(u"WF017C"_s).asString(), u"一店"_s);
    // a start above the end is refused; equal ones are accepted
    m.fieldByName(u"WF008"_s).setAsString(u"00000000"_s);
    m.fieldByName(u"WF007"_s).setAsString(u"00000001"_s);
    EXPECT_FALSE(f->DoMyOk());
    EXPECT_EQ(shown(), QStringList { u"E100082"_s });
    m.fieldByName(u"WF007"_s).setAsString(u"00000000"_s);
    EXPECT_TRUE(f->DoMyOk()) << shown().join(u'|').toStdString();
    EXPECT_EQ(
        column(u"SELECT WF006+ISNULL(WF010,'')+WF014 FROM TAXWF WHERE WF002='22099131' ORDER BY WF006"_s),
        (QStringList { u"0008N"_s, u"000900000007Y"_s }));
}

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
    EXPECT_FALSE(put(m, u"MD008"_s, u"00000050"_s));
    EXPECT_EQ(shown(), QStringList { u"E100083"_s });
    EXPECT_TRUE(put(m, u"MD008"_s, u"00000099"_s));
    EXPECT_FALSE(put(m, u"MD009"_s, u"00000049"_s));
    EXPECT_FALSE(put(m, u"MD009"_s, u"00000100"_s));
    EXPECT_EQ(shown(), (QStringList { u"E100082"_s, u"E100082"_s }));
    EXPECT_TRUE(put(m, u"MD009"_s, u"00000060"_s));
    EXPECT_TRUE(put(m, u"MD012"_s, u"04595257"_s));
    EXPECT_EQ(m.fieldByName(u"MD012C"_s).asString(), u"一號公司"_s);
    EXPECT_TRUE(f->DoMyOk()) << shown().join(u'|').toStdString();
    EXPECT_EQ(column(u"SELECT MD001+MD002+MD003+MD004+MD005+MD006+MD007+MD008+MD009+MD012 FROM POSMD"_s),
        QStringList { u"S01072025010001202502AB00000050000000990000006004595257"_s });
}
