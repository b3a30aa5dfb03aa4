/*
 * Checks, without a database, the functions that write fixed-width media lines, read declared
 * lines back and build the conditions of the media query. The line tests start from a valid source
 * made by sale() or track(), change a few fields and compare the whole result byte by byte,
 * trailing blanks included. The query test does the same with a set of conditions and compares the
 * SQL text, so even a changed space fails. The cases sit in tables and run under a trace with
 * their name, which tells which one failed.
 */
#include "vouchermedia/VoucherMedia.h"
#include "platform/Codepage.h"
#include "vouchermedia/MediaQuery.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A taxed sale of 1000 with 50 tax. Its line is format 2, registration 9, serial 7, month 5, buyer
// 8, seller 8, number 10, amount 12, kind 1 and tax 10 places, then 9 places for the marks: 81
// bytes.
VoucherLineSource sale()
{
    VoucherLineSource s;
    s.Company = u"C1"_s;
    s.Format = u"31"_s;
    s.Registration = u"351406082"_s;
    s.Serial = u"0000001"_s;
    // The line carries the year less 1911 and the month, so this date becomes 11409.
    s.Date = u"20250915"_s;
    s.Buyer = u"12345678"_s;
    s.Seller = u"60707504"_s;
    s.Number = u"AB12345678"_s;
    s.Amount = 1000.0;
    s.Kind = u"1"_s;
    s.Tax = 50.0;
    s.Summary = u"N"_s;
    return s;
}

// The part shared by the unused number cases; serial, number and kind are left to each case. The
// month comes from EndMonth, as there is no issue date: 202509 becomes 11409.
UnusedNumberSource track()
{
    UnusedNumberSource u;
    u.Company = u"C1"_s;
    u.Format = u"31"_s;
    u.Registration = u"351406082"_s;
    u.EndMonth = u"202509"_s;
    u.BusinessNo = u"60707504"_s;
    return u;
}

} // namespace

// The lines of the authority's layout: the golden lines of the unused numbers
// and the layout's own examples.
TEST(VoucherMediaLine, LinesMatchTheLayout)
{
    // Each case builds its record in a function, so the work is done inside the loop under the
    // case's trace.
    struct Case {
        const char *name;
        std::function<MediaRecord()> line;
        QByteArray expected;
    };
    const Case cases[] = {
        { "unused number up to the last used one, void and zeros",
            [] {
                // There is no buyer for an unused number, so its eight places stay blank; amount
                // and tax are filled with zeros because Zeros is left at its default.
                UnusedNumberSource u = track();
                u.Serial = u"0000004"_s;
                u.Number = u"RT33662451"_s;
                u.Kind = u"F"_s;
                return UnusedNumberLine(u, true);
            },
            "31351406082000000411409        60707504RT33662451000000000000F0000000000         " },
        { "summary of a track's unused numbers, zeros",
            [] {
                UnusedNumberSource u = track();
                u.Serial = u"0000010"_s;
                u.Number = u"RT33662457"_s;
                // The summary covers a range: the digits of the last number, 33662499, take the
                // buyer's eight places, and the first number stays in the number field. The mark A
                // stands in place 80.
                u.LastNumber = u"RT33662499"_s;
                u.Kind = u"D"_s;
                return UnusedSummaryLine(u, true);
            },
            "313514060820000010114093366249960707504RT33662457000000000000D0000000000       A " },
        { "unused number with blank amounts",
            [] {
                UnusedNumberSource u = track();
                u.Serial = u"0000002"_s;
                u.Number = u"RT33662498"_s;
                u.Kind = u"D"_s;
                // With Zeros off, the 12 amount places and the 10 tax places become blanks; the
                // kind keeps its place between them and the length stays 81.
                u.Zeros = false;
                return UnusedNumberLine(u, true);
            },
            "31351406082000000211409        60707504RT33662498            D                   " },
        { "summary line with blank amounts",
            [] {
                UnusedNumberSource u = track();
                u.Serial = u"0000003"_s;
                u.Number = u"RT33662457"_s;
                u.LastNumber = u"RT33662499"_s;
                u.Kind = u"D"_s;
                u.Zeros = false;
                return UnusedSummaryLine(u, true);
            },
            "313514060820000003114093366249960707504RT33662457            D                 A " },
        { "July 2009 gives 09807",
            [] {
                VoucherLineSource s = sale();
                // 2009 less 1911 is 98, which needs a leading zero to fill the three year places.
                s.Date = u"20090715"_s;
                return VoucherLine(s, true);
            },
            "313514060820000001098071234567860707504AB1234567800000000100010000000050         " },
        { "before 200907: four places for June 2008, 80 bytes",
            [] {
                VoucherLineSource s = sale();
                s.Date = u"20080610"_s;
                // The second argument chooses the layout: false writes the year in two places,
                // 9706 for June 2008, so everything after the month moves one place to the left.
                return VoucherLine(s, false);
            },
            "31351406082000000197061234567860707504AB1234567800000000100010000000050         " },
        { "no issue date: blanks",
            [] {
                VoucherLineSource s = sale();
                // The month's five places are kept as blanks, so the later fields do not move.
                s.Date.clear();
                return VoucherLine(s, true);
            },
            "313514060820000001     1234567860707504AB1234567800000000100010000000050         " },
        { "a staged summary of 12 vouchers: 0012 and the mark A",
            [] {
                VoucherLineSource s = sale();
                s.Staged = true;
                s.Format = u"26"_s;
                s.Serial = u"0000003"_s;
                s.Buyer.clear();
                // For a staged summary the seller field carries the count: 12 is padded to 0012
                // and followed by four blanks. The deduction 1 comes right after the tax, in place
                // 73.
                s.Seller = u"12"_s;
                s.Number = u"AB00000001"_s;
                s.Amount = 24000.0;
                s.Tax = 1200.0;
                s.Deduction = u"1"_s;
                s.Summary = u"Y"_s;
                return VoucherLine(s, true);
            },
            "26351406082000000311409        0012    AB00000001000000024000100000012001      A " },
        { "void stored as D: F, zero amounts, no buyer",
            [] {
                VoucherLineSource s = sale();
                // The source still has its buyer, 1000 and 50; the kind alone makes the line drop
                // the buyer and write zeros.
                s.Kind = u"D"_s;
                return VoucherLine(s, true);
            },
            "31351406082000000111409        60707504AB12345678000000000000F0000000000         " },
        { "tax included: kind 1 and no tax",
            [] {
                VoucherLineSource s = sale();
                // The source's tax of 50 is left out, and the amount of 1000 is written unchanged.
                s.Kind = u"0"_s;
                return VoucherLine(s, true);
            },
            "313514060820000001114091234567860707504AB1234567800000000100010000000000         " },
        { "zero rate through customs ends in the proof method",
            [] {
                VoucherLineSource s = sale();
                s.Kind = u"2"_s;
                s.Tax = 0.0;
                // The proof method takes the last place, 81, one after the place of the summary
                // mark.
                s.Proof = u"2"_s;
                return VoucherLine(s, true);
            },
            "313514060820000001114091234567860707504AB1234567800000000100020000000000        2" },
        { "customs document 28: four-place seller, fourteen-place number",
            [] {
                VoucherLineSource s = sale();
                s.Format = u"28"_s;
                s.Serial = u"0000005"_s;
                s.Buyer = u"60707504"_s;
                // Here the seller has four places and the number fourteen. Together they fill the
                // same 18 places as the usual 8 and 10, so the amount starts at the same position.
                s.Seller.clear();
                s.Number = u"AA123456789012"_s;
                s.Amount = 20000.0;
                s.Tax = 1000.0;
                s.Deduction = u"1"_s;
                return VoucherLine(s, true);
            },
            "2835140608200000051140960707504    AA123456789012000000020000100000010001        " },
        { "a longer voucher number is cut to ten",
            [] {
                VoucherLineSource s = sale();
                s.Number = u"AB1234567890"_s;
                return VoucherLine(s, true);
            },
            "313514060820000001114091234567860707504AB1234567800000000100010000000050         " },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The checks do not stop the test, so an unusable record shows both its errors and its
        // bytes.
        const MediaRecord record = c.line();
        EXPECT_TRUE(record.Usable()) << record.Errors.join(u'|').toStdString();
        EXPECT_EQ(record.Bytes, c.expected);
    }
}

// A numeric field holds digits only: an amount or a tax with a fraction makes
// the line unusable and names the voucher, the field and the value; a whole
// amount stored as a double, and a void voucher's amounts, are written.
TEST(VoucherMediaLine, AmountsWithAFractionAreRefused)
{
    // Fractions matter only where the value is really written: kind 0 writes no tax and kind D
    // writes neither value, so 4.76 and 95.23 pass there. The sum 95.23 + 4.77 need not be exactly
    // 100 as a double, yet has to count as whole.
    struct Case {
        const char *name;
        QVariant amount, tax;
        QString kind, error; // empty: usable
    } cases[] = {
        { "fractional amount", 95.23, 5.0, u"1"_s,
            u"申報公司:C1 流水號:0000001 欄位8 值:95.23 不是整數金額"_s },
        { "fractional tax", 95.0, 4.76, u"1"_s, u"申報公司:C1 流水號:0000001 欄位10 值:4.76 不是整數金額"_s },
        { "tax not written for kind 0", 100.0, 4.76, u"0"_s, QString() },
        { "void voucher", 95.23, 4.76, u"D"_s, QString() },
        { "whole within a float's error", 95.23 + 4.77, 0.0, u"0"_s, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VoucherLineSource s = sale();
        s.Amount = c.amount;
        s.Tax = c.tax;
        s.Kind = c.kind;
        const MediaRecord record = VoucherLine(s, true);
        // Comparing the whole list also proves that a refused line reports just one error.
        EXPECT_EQ(record.Errors, c.error.isEmpty() ? QStringList() : QStringList { c.error });
        if (c.error.isEmpty()) {
            EXPECT_EQ(record.Bytes.size(), 81);
            EXPECT_FALSE(record.Bytes.contains('.')) << record.Bytes.toStdString();
        }
    }
}

TEST(VoucherMediaLine, DeclaredLinesReadBack)
{
    // The month goes back to the western calendar: 10807 is 108 + 1911 = 2019, July. Blank places
    // read as empty strings, which the joined values below show as adjacent bars.
    const DeclaredLine e = ReadDeclaredLine(
        u"313514060820000002108070469525760707504AB0000000100000000100020000000000        2"_s);
    EXPECT_EQ(e.WJ002, u"201907"_s);
    EXPECT_EQ(e.WJ003 + u'|' + e.WJ004 + u'|' + e.WJ005, u"31|351406082|0000002"_s);
    EXPECT_EQ(e.WJ007 + u'|' + e.WJ008 + u'|' + e.WJ009, u"04695257|60707504|AB00000001"_s);
    EXPECT_EQ(e.WJ010, 1000);
    EXPECT_EQ(e.WJ011 + u'|' + e.WJ013 + u'|' + e.WJ015 + u'|' + e.WJ016, u"2|||2"_s);
    // Amounts that are not numbers read 0; a short line leaves the rest empty.
    const DeclaredLine f = ReadDeclaredLine(u"  3135140608200000021080704695257"_s);
    // The two leading blanks are dropped before the places are counted; otherwise the format would
    // read as blanks and every later field would be shifted by two.
    EXPECT_EQ(f.WJ003 + u'|' + f.WJ007 + u'|' + f.WJ009, u"31|04695257|"_s);
    EXPECT_EQ(f.WJ010, 0);
    // The number is taken from the file name without its folder, up to the first dot and at most
    // eight characters long.
    EXPECT_EQ(DeclaredFileBusinessNo(u"/x/60707504.old.txt"_s), u"60707504"_s);
    EXPECT_EQ(DeclaredFileBusinessNo(u"/x/123456789012.TXT"_s), u"12345678"_s);
}

// The conditions of each kind of the media query.
TEST(MediaQueryTest, ConditionsOfEachKind)
{
    // Each case changes conditions that already hold the months 202509 to 202510, and gives the
    // exact text expected, irregular spaces included.
    struct Case {
        const char *name;
        std::function<void(MediaQueryConditions &)> set;
        QString where;
    };
    const QString months = u" AND (WJ002>='202509' AND WJ002<='202510')"_s;
    const Case cases[] = {
        { "(1) the defaults: output only", [](MediaQueryConditions &) {},
            months + u" AND (WJ003>='3'  ) "_s },
        { "(1) every condition",
            [](MediaQueryConditions &c) {
                // The quote in O'B must come out doubled, or it would end the SQL literal early.
                c.Companies = { u"60707504"_s, u"O'B"_s };
                // The range is given backwards on purpose: the smaller number still becomes the
                // lower bound. The number list is a further condition joined by AND, not an
                // alternative to the range.
                c.NumberFrom = u"AB00000009"_s;
                c.NumberTo = u"AB00000001"_s;
                c.Numbers = { u"AC00000001"_s };
                c.InputFormats = { u"21"_s };
                c.OutputFormats = { u"31"_s };
                // Void 2 keeps void lines only and 3 leaves them out; Side 1 takes formats from
                // '3' up and 3 takes those below.
                c.Void = 2;
                c.Side = 3;
                c.OnlyErrors = true; // not offered: ignored
            },
            u" AND WJ001 IN ('60707504','O''B') AND (WJ009>='AB00000001' AND WJ009<='AB00000009') AND WJ009 "
            u"IN "
            u"('AC00000001') AND WJ003 IN ('21') AND WJ003 IN ('31')"_s
                + months + u" AND (WJ011='F' )  AND (WJ003<'3' ) "_s },
        { "(2) only errors, without void",
            [](MediaQueryConditions &c) {
                c.Kind = 2;
                // An error is a declared amount plus tax that differs from the voucher's, or a
                // declared line whose MC011 is null.
                c.OnlyErrors = true;
                c.Void = 3;
                c.Side = 1;
            },
            months + u" AND (((WJ010+WJ012)<>MC011+MC013) OR (MC011 IS NULL) )  AND (WJ011<>'F' ) "_s },
        { "(3) the voucher side",
            [](MediaQueryConditions &c) {
                // Kind 3 puts the conditions on the voucher's columns: MA003 for the company, then
                // MC010, MC002, MC012 and MC004. The null test turns round too, finding vouchers
                // without a declared amount. An upper number alone gives a one-sided condition.
                c.Kind = 3;
                c.Companies = { u"60707504"_s };
                c.NumberTo = u"AB00000009"_s;
                c.OnlyErrors = true;
                c.Void = 2;
            },
            u" AND MA003 IN ('60707504') AND (MC010<='AB00000009') AND (MC002>='202509' AND MC002<='202510') "
            u"AND (((WJ010+WJ012)<>(MC011+MC013)) OR (WJ010 IS NULL) )  AND (MC012='F' )  AND (MC004>='3'  ) "_s },
        { "(4) totals: void not applied",
            [](MediaQueryConditions &c) {
                // OnlyErrors is dropped here as well; the months and the side still apply.
                c.Kind = 4;
                c.Void = 2;
                c.OnlyErrors = true;
            },
            months + u" AND (WJ003>='3'  ) "_s },
        { "(0) nothing",
            [](MediaQueryConditions &c) {
                // Kind 0 accepts empty months and gives an empty condition, where the default kind
                // refuses them below.
                c.Kind = 0;
                c.MonthFrom.clear();
                c.MonthTo.clear();
            },
            QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MediaQueryConditions conditions;
        // The months are set before the case's own changes, so that a case can clear them again.
        conditions.MonthFrom = u"202509"_s;
        conditions.MonthTo = u"202510"_s;
        c.set(conditions);
        QString where, refusal;
        EXPECT_TRUE(MediaQuery::Where(conditions, where, refusal)) << refusal.toStdString();
        EXPECT_EQ(where, c.where);
    }
    EXPECT_EQ(MediaQuery::Item(3), u"V03"_s);
    EXPECT_EQ(MediaQuery::FooterFields(4), u"張數,發票金額,合計"_s);
    // Untouched conditions have no months and are refused; with only the first month filled, the
    // refusal is about the open range instead.
    MediaQueryConditions none;
    QString where, refusal;
    EXPECT_FALSE(MediaQuery::Where(none, where, refusal));
    EXPECT_EQ(refusal, u"申報年月 不可空白"_s);
    none.MonthFrom = u"202509"_s;
    EXPECT_FALSE(MediaQuery::Where(none, where, refusal));
    EXPECT_EQ(refusal, u"申報年月 範圍不可起有資料,迄空白."_s);
    // The marker stays and the rest of its line, WHERE 1=1, gives way to the condition. Bare
    // carriage returns become full line ends.
    EXPECT_EQ(
        MediaQuery::PlaceWhere(u"SELECT * FROM TAXWJ\r/*WHERE*/ WHERE 1=1\rORDER BY WJ001"_s, u" AND X"_s),
        u"SELECT * FROM TAXWJ\r\n/*WHERE*/ AND X\r\nORDER BY WJ001"_s);
}
