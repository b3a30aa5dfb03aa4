// ChecksService on its own: the stored checks of a field being edited, with
// the validation, message texts and boxes the data module gives.
#include "data/ServiceFixture.h"

#include "data/ChecksService.h"
#include "platform/Errors.h"

using qntest::ServiceFixture;

namespace {

class ChecksServiceTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        exec(u"CREATE TABLE ITEMS (CODE varchar(10), NAME varchar(10), QTY int)"_s);
        // One blank row is enough: the tests keep it in edit mode and write the field under check
        // into it.
        exec(u"INSERT INTO ITEMS VALUES ('', '', 0)"_s);
        service = std::make_unique<ChecksService>(*context,
            ChecksService::Hooks { [this](const QString &kind, const QString &id, const QVariant &values,
                                       QVariant &answer, bool) {
                                      const QString value = values.toList().value(0).toString();
                                      calls.append(u"validate "_s + kind + u' ' + id + u' ' + value);
                                      // The call is logged before this test, so a refused value
                                      // still shows that validation was asked.
                                      if (!known.contains(value))
                                          return false;
                                      // This answer is the hook's output argument and hides the
                                      // member of the same name. The list starts with a status of
                                      // 1 and the values to fill in follow, so I1 gives 1, 品一, 5
                                      // and AdvCheck puts the last two into NAME and QTY.
                                      answer = QVariantList { 1 } + known.value(value);
                                      return true;
                                  },
                [this](const QString &type, const QString &code) {
                    calls.append(u"text "_s + type + code);
                    return code == u"000123" ? u"庫存不足"_s : QString();
                },
                [this](const QString &text) { calls.append(u"show "_s + text); },
                [this](const QString &text, plat::DialogType, const QList<int> &) {
                    calls.append(u"ask "_s + text);
                    // The member is read at the time of the question, which lets each case choose
                    // the button pressed.
                    return answer;
                } });
        items = std::make_unique<plat::db::Query>(company.get());
        items->setSQL(u"SELECT * FROM ITEMS"_s);
        items->open();
        // The checks write into fields of this row, which needs the dataset to be in edit mode.
        items->edit();
    }

    TField &field(const QString &name) { return items->fieldByName(name); }
    QString row() const
    {
        return items->fieldByName(u"NAME"_s).asString() + u'|' + items->fieldByName(u"QTY"_s).asString();
    }

    QMap<QString, QVariantList> known { { u"I1"_s, { u"品一"_s, 5 } } };
    int answer = plat::mrOk;
    QStringList calls;
    std::unique_ptr<plat::db::Query> items;
    std::unique_ptr<ChecksService> service;
};

} // namespace

TEST_F(ChecksServiceTest, AdvCheckFillsOrRefuses)
{
    // For an unknown code the show argument picks the reaction: N returns false silently, E shows
    // an error and aborts, W asks, where OK returns false and Cancel aborts. A code of blanks
    // passes without validation. In every case but the first NAME and QTY stay untouched.
    const struct {
        QString code, show;
        int answer;
        const char *outcome; // "true", "false" or "abort"
        QString row;
        QStringList calls;
    } cases[] = {
        { u"I1"_s, u"E"_s, plat::mrOk, "true", u"品一|5"_s, { u"validate INVMB V01 I1"_s } },
        { u"  "_s, u"E"_s, plat::mrOk, "true", u"|0"_s, {} },
        { u"I9"_s, u"N"_s, plat::mrOk, "false", u"|0"_s, { u"validate INVMB V01 I9"_s } },
        { u"I9"_s, u"E"_s, plat::mrOk, "abort", u"|0"_s,
            { u"validate INVMB V01 I9"_s, u"show 輸入的 CODE 錯誤(值:I9), 請重新輸入."_s } },
        { u"I9"_s, u"W"_s, plat::mrOk, "false", u"|0"_s,
            { u"validate INVMB V01 I9"_s, u"ask 警告:輸入的 CODE 並不存在(值:I9)"_s } },
        { u"I9"_s, u"W"_s, plat::mrCancel, "abort", u"|0"_s,
            { u"validate INVMB V01 I9"_s, u"ask 警告:輸入的 CODE 並不存在(值:I9)"_s } },
    };
    for (const auto &c : cases) {
        const std::string what = QString(c.code + u' ' + c.show).toStdString();
        // Both target fields are put back first, or the 品一 and 5 filled in by the first case would
        // still be there and spoil the later ones.
        field(u"NAME"_s).setAsString(QString());
        field(u"QTY"_s).setValue(0);
        field(u"CODE"_s).setAsString(c.code);
        answer = c.answer;
        calls.clear();
        std::string outcome;
        try {
            outcome = service->AdvCheck(&field(u"CODE"_s), u"INVMB"_s, u"V01"_s, u"NAME,QTY"_s, QVariant(),
                          c.show, false, false)
                ? "true"
                : "false";
        } catch (const plat::Abort &) {
            // Abort is a third outcome beside true and false: it ends the edit by exception, so a
            // caller testing just the result would never get to see it.
            outcome = "abort";
        }
        EXPECT_EQ(outcome, c.outcome) << what;
        EXPECT_EQ(row(), c.row) << what;
        EXPECT_EQ(calls, c.calls) << what;
    }
    // An integer 0 passes unchecked unless asked for.
    calls.clear();
    // QTY is still 0 from the reset in the last case, since a refused code fills nothing in.
    EXPECT_TRUE(service->AdvCheck(
        &field(u"QTY"_s), u"INVMB"_s, u"V01"_s, QString(), QVariant(), u"E"_s, false, false));
    EXPECT_TRUE(calls.isEmpty());
    // The flag before the last argument makes 0 count as a value. It is then validated as "0",
    // which the hook does not know, and E turns that into an abort.
    EXPECT_THROW(
        service->AdvCheck(&field(u"QTY"_s), u"INVMB"_s, u"V01"_s, QString(), QVariant(), u"E"_s, true, false),
        plat::Abort);
}

TEST_F(ChecksServiceTest, KeyCheckRefusesAKeyThatExists)
{
    // The reverse of AdvCheck: here a value that validation finds is the refusal. I9 is unknown
    // and therefore free as a new key, while I1 is taken and returns false or aborts depending on
    // show.
    const struct {
        QString code, show;
        const char *outcome;
        QStringList calls;
    } cases[] = {
        { u"I9"_s, u"E"_s, "true", { u"validate INVMB V02 I9"_s } },
        { u"I1"_s, u"N"_s, "false", { u"validate INVMB V02 I1"_s } },
        { u"I1"_s, u"E"_s, "abort", { u"validate INVMB V02 I1"_s, u"show CODE 已經存在,請放棄修改!"_s } },
    };
    for (const auto &c : cases) {
        field(u"CODE"_s).setAsString(c.code);
        calls.clear();
        std::string outcome;
        try {
            outcome = service->KeyCheck(&field(u"CODE"_s), u"INVMB"_s, u"V02"_s, QString(), c.show, false)
                ? "true"
                : "false";
        } catch (const plat::Abort &) {
            outcome = "abort";
        }
        EXPECT_EQ(outcome, c.outcome) << c.code.toStdString() << c.show.toStdString();
        EXPECT_EQ(calls, c.calls) << c.code.toStdString() << c.show.toStdString();
    }
}

TEST_F(ChecksServiceTest, NumberedMessagesTakeTheirStoredText)
{
    const struct {
        QString code, shown;
        QStringList calls;
    } cases[] = {
        { u"000123"_s, u"庫存不足"_s, { u"text W000123"_s } },
        { u"000124"_s, u"000124"_s, { u"text W000124"_s } }, // no stored text: the code
        { u"00012A"_s, u"00012A"_s, {} }, // not a number: the text itself
    };
    for (const auto &c : cases) {
        calls.clear();
        // The message goes to the fixture's recorder and not through the show hook, so the count
        // is compared before and after. Exactly one new entry also makes sure that last() below
        // belongs to this case.
        const qsizetype before = messages->recorded().size();
        service->ZTMessage(u"W"_s, c.code, {});
        ASSERT_EQ(messages->recorded().size(), before + 1) << c.code.toStdString();
        EXPECT_EQ(messages->recorded().last().request.text, c.shown) << c.code.toStdString();
        EXPECT_EQ(calls, c.calls) << c.code.toStdString();
    }
}
