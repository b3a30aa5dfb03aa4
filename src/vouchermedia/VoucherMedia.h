// The voucher media file: one fixed-width line per input or output voucher
// (81 bytes from the filing period 200907 on, 80 before), the lines of unused
// invoice numbers, and the reading of a declared file of the same layout back
// into the columns of TAXWJ. Lines are CP950 bytes; a value never is cut (the
// invoice number apart): a value wider than its field, or an amount with a
// fraction, makes the line unusable.
#pragma once
#include "qn_export.h"

#include "core/ReturnMedia.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// The fields of one voucher as stored in TAXMC (or staged in TAXMF).
struct QN_CORE_EXPORT VoucherLineSource {
    QString Company; // named in error lines
    QString Format, Registration, Serial, Date, Buyer, Seller, Number;
    QVariant Amount;
    QString Kind;
    QVariant Tax;
    QString Deduction, Blank, Summary, Proof;
    bool Staged = false; // a TAXMF row: the seller field is right-aligned

    static VoucherLineSource FromTAXMC(const QString &xCompany, const MediaColumns &xMC);
    static VoucherLineSource FromTAXMF(const QString &xCompany, const MediaColumns &xMF);
};

// True for the layout from 200907 on (5-character year-month, 81-byte lines).
QN_CORE_EXPORT bool WideVoucherLayout(const QString &xFromMonth);

// The year-month field of a date "YYYYMM..": ROC year and month, zero-filled to
// 5 (wide) or blank-filled to 4; blanks for a date shorter than six characters.
QN_CORE_EXPORT QString VoucherYearMonth(const QString &xDate, bool xWide);

// One voucher line.
QN_CORE_EXPORT MediaRecord VoucherLine(const VoucherLineSource &xSource, bool xWide);

// What an unused-number line is made of.
struct QN_CORE_EXPORT UnusedNumberSource {
    QString Company; // named in error lines
    QString Format; // from the track's invoice kind
    QString Registration; // MA004
    QString Serial; // seven digits
    QString EndMonth; // MB003
    QString BusinessNo; // MA003
    QString Number; // the unused number (or the first unused one of a summary line)
    QString Kind; // "D" or "F"
    bool Zeros = true; // "金額和稅額欄填入值為" "零" (else "空白")
    QString LastNumber; // MB007, for the summary line
};

// The line of one unused number.
QN_CORE_EXPORT MediaRecord UnusedNumberLine(const UnusedNumberSource &xSource, bool xWide);
// The summary line of a track's numbers after its last used one.
QN_CORE_EXPORT MediaRecord UnusedSummaryLine(const UnusedNumberSource &xSource, bool xWide);

// The format code of a track's invoice kind: 1 and 3 "32", 2 and 5 "31", 4
// "35"; empty for the other kinds.
QN_CORE_EXPORT QString TrackFormat(const QString &xInvoiceKind);

// The next number of a track ("AB00000010" gives "AB00000011"); empty when the
// number is not two letters and eight digits.
QN_CORE_EXPORT QString NextTrackNumber(const QString &xNumber);

// One line of a declared file cut into the TAXWJ columns it fills (WJ002 to
// WJ016 without WJ006 and WJ014), read by the positions of the 81-byte layout.
struct QN_CORE_EXPORT DeclaredLine {
    QString WJ002, WJ003, WJ004, WJ005, WJ007, WJ008, WJ009;
    qint64 WJ010 = 0;
    QString WJ011;
    qint64 WJ012 = 0;
    QString WJ013, WJ015, WJ016;
};
QN_CORE_EXPORT DeclaredLine ReadDeclaredLine(const QString &xLine);

// The business number of a declared file's name: upper-cased, up to its first
// ".", cut to eight characters.
QN_CORE_EXPORT QString DeclaredFileBusinessNo(const QString &xFileName);
