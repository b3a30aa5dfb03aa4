// The status rules of a number after its period: sales slips (rules A to G and
// the site rule for slips voided after upload), cashier bills and the final
// adjustment by the upload flags.
#include "tracks/NumberStatus.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace NumberStatus;

namespace {

// A document with upload, void-upload and void flags and a confirmation code (or CANCEL).
Flags doc(const QString &u, const QString &v, const QString &c, const QString &k = u"Y"_s)
{
    // The code k goes into both confirm and cancel, so one helper serves the slip tests, which
    // read it as the confirmation code, and the bill tests, which read it as CANCEL.
    Flags f;
    f.found = true;
    f.uploaded = u;
    f.voidUploaded = v;
    f.voided = c;
    f.confirm = k;
    f.cancel = k;
    return f;
}

// Joins the three parts with bars, so one comparison covers them all and a failure prints them
// together: "2|Y|" is status 2, upload still due, no message.
QString text(const Result &r)
{
    return r.status + u'|' + r.mustUpload + u'|' + r.message;
}

// Runs the rule and then Adjust, which works on the result in place with the same flags, so the
// expected texts hold after both steps. By default the slip is not at the plv site and has no
// sales return.
Result slip(const Flags &f, bool low, bool plv = false, const SalesReturn &ret = {})
{
    Result r = OfSlip(f, low, plv, ret);
    Adjust(r, f);
    return r;
}

} // namespace

TEST(NumberStatus, SalesSlipRules)
{
    struct Case {
        const char *name;
        Flags flags;
        // True for a number that is not above the last used one. The same flags then give another
        // status: an uploaded slip is 1 when low and 6 when high, an unconfirmed one 5 or 8, and a
        // number without any document 3 or 4.
        bool low;
        QString expected;
    } cases[] = {
        { "A issued, uploaded", doc(u"Y"_s, u"N"_s, u"N"_s), true, u"1|N|"_s },
        { "A above last used", doc(u"Y"_s, u"N"_s, u"N"_s), false, u"6|N|"_s },
        { "A unconfirmed", doc(u"Y"_s, u"N"_s, u"N"_s, u"N"_s), true, u"5|N|"_s },
        { "A unconfirmed high", doc(u"Y"_s, u"N"_s, u"N"_s, u"N"_s), false, u"8|N|"_s },
        { "A voided slip", doc(u"Y"_s, u"N"_s, u"N"_s, u"V"_s), true, u"0|N|確認碼有誤:作廢"_s },
        { "C never uploaded", doc(u"N"_s, u"N"_s, u"N"_s), true, u"0|Y|發票應上傳,卻沒上傳!!"_s },
        { "C unconfirmed", doc(u"N"_s, u"N"_s, u"N"_s, u"N"_s), false, u"8|N|"_s },
        { "C voided slip", doc(u"N"_s, u"N"_s, u"N"_s, u"V"_s), true, u"3|N|"_s },
        { "D voided before upload", doc(u"N"_s, u"N"_s, u"Y"_s), true, u"3|N|"_s },
        { "E", doc(u"Y"_s, u"Y"_s, u"N"_s), true, u"0|N|發票作廢上傳碼=Y,但發票卻沒作廢!!"_s },
        { "F", doc(u"N"_s, u"Y"_s, u"N"_s), true, u"0|N|發票作廢上傳碼=Y,但發票卻沒上傳和作廢!!"_s },
        { "G", doc(u"N"_s, u"Y"_s, u"Y"_s), false, u"0|N|發票沒上傳, 發票作廢上傳碼卻=Y!!"_s },
        { "voided after upload, other site", doc(u"Y"_s, u"Y"_s, u"Y"_s), true, u"|N|"_s },
        { "none low", Flags {}, true, u"3|N|"_s },
        { "none high", Flags {}, false, u"4|N|"_s },
    };
    // EXPECT lets the loop go on after a mismatch, and the case name tells which row failed.
    for (const Case &c : cases)
        EXPECT_EQ(text(slip(c.flags, c.low)), c.expected) << c.name;
}

TEST(NumberStatus, VoidedAfterUploadAtThePlvSite)
{
    // A default SalesReturn stands for a slip without a return.
    const SalesReturn none;
    const SalesReturn confirmed { true, u"A1"_s, u"001"_s, u"Y"_s };
    // Its code N is quoted at the end of the expected message for an open return.
    const SalesReturn open { true, u"A1"_s, u"002"_s, u"N"_s };
    struct Case {
        const char *name;
        Flags flags;
        bool low;
        SalesReturn ret;
        QString expected;
    } cases[] = {
        { "confirmed, no return", doc(u"Y"_s, u"N"_s, u"Y"_s), true, none,
            u"0|N|確認碼有誤:沒做銷退,確認碼應作廢才對!!"_s },
        { "confirmed, open return", doc(u"Y"_s, u"Y"_s, u"Y"_s), true, open,
            u"0|N|銷退有誤:銷退的確認碼應為確認, 目前為N!!"_s },
        // the void is not uploaded yet: the number still has to go up
        { "confirmed, confirmed return", doc(u"Y"_s, u"N"_s, u"Y"_s), true, confirmed, u"2|Y|"_s },
        { "confirmed, void uploaded", doc(u"Y"_s, u"Y"_s, u"Y"_s), false, confirmed, u"7|N|"_s },
        { "unconfirmed, no return", doc(u"Y"_s, u"Y"_s, u"Y"_s, u"N"_s), true, none,
            u"5|N|沒有銷退單, 建議銷貨單作廢!!"_s },
        { "unconfirmed, return", doc(u"Y"_s, u"Y"_s, u"Y"_s, u"N"_s), false, confirmed,
            u"8|N|銷貨單未確認,卻有銷退單A1-001!!"_s },
        { "voided slip, return", doc(u"Y"_s, u"Y"_s, u"Y"_s, u"V"_s), true, confirmed,
            u"2|N|銷貨單作廢,卻有銷退單!!"_s },
        { "voided slip, no return", doc(u"Y"_s, u"Y"_s, u"Y"_s, u"V"_s), true, none, u"2|N|"_s },
    };
    for (const Case &c : cases) {
        // Every row has to ask for the return, including those that turn out to have none: the
        // answer depends on the flags and the site, not on the return itself.
        EXPECT_TRUE(NeedsReturn(c.flags, true)) << c.name;
        EXPECT_EQ(text(slip(c.flags, c.low, true, c.ret)), c.expected) << c.name;
    }
    // These are the flags of the first row, so the site alone turns the answer to false.
    EXPECT_FALSE(NeedsReturn(doc(u"Y"_s, u"N"_s, u"Y"_s), false));
}

// OfBill takes neither a site nor a sales return. The fourth flag is CANCEL here: N is an issued
// bill, Y a cancelled one.
TEST(NumberStatus, CashierBillRules)
{
    struct Case {
        const char *name;
        Flags flags;
        bool low;
        QString expected;
    } cases[] = {
        { "issued, uploaded", doc(u"Y"_s, u"N"_s, u"N"_s, u"N"_s), true, u"1|N|"_s },
        { "issued, not uploaded", doc(u"N"_s, u"N"_s, u"N"_s, u"N"_s), false, u"6|Y|"_s },
        { "issued, voided before upload", doc(u"N"_s, u"N"_s, u"Y"_s, u"N"_s), true, u"3|N|"_s },
        { "cancelled, void not uploaded", doc(u"Y"_s, u"N"_s, u"Y"_s, u"Y"_s), true, u"2|Y|"_s },
        { "cancelled, void uploaded", doc(u"Y"_s, u"Y"_s, u"Y"_s, u"Y"_s), false, u"7|N|"_s },
        { "cancelled, never uploaded", doc(u"N"_s, u"N"_s, u"Y"_s, u"Y"_s), true, u"3|N|"_s },
        { "none low", Flags {}, true, u"3|N|"_s },
        { "none high", Flags {}, false, u"4|N|"_s },
    };
    for (const Case &c : cases) {
        Result r = OfBill(c.flags, c.low);
        // As with the slips, the expected text is the one after the adjustment.
        Adjust(r, c.flags);
        EXPECT_EQ(text(r), c.expected) << c.name;
    }
}
