// The fixed-width records of the business-tax return media files: the return
// record of the .TET file and the direct-deduction record of the .T01 file.
// Records are built in CP950 bytes, so a double-byte character takes two places.
// A value never is cut: a value wider than its field, or an amount with a
// fraction, makes the record unusable and names the company, field and value.
#pragma once
#include "qn_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// The amount text with its last digit overpunched: { A..I for zero and positive
// amounts, } J..R for negative ones ("-150" gives "15}"). An empty text stays
// empty; a text that is not a whole number is returned unchanged.
QN_CORE_EXPORT QString ConvertLastChar(const QString &xData);

// The value of a column by name (a TAXMG, TAXME or TAXMA column).
using MediaColumns = std::function<QVariant(const QString &)>;

// One record, field by field.
class QN_CORE_EXPORT MediaRecord {
public:
    explicit MediaRecord(const QString &xCompany) : m_company(xCompany) { }

    // width zeros.
    void Zeros(int xWidth);
    // Right-aligned, filled with xFill in front.
    void Right(int xField, const QString &xValue, int xWidth, QChar xFill);
    // Left-aligned, blank-filled.
    void Left(int xField, const QString &xValue, int xWidth);
    // Left-aligned, blank-filled; a wider value is written whole with a warning.
    void LeftWhole(int xField, const QString &xValue, int xWidth);
    // A signed amount: ConvertLastChar of the whole number, zero-filled; Null as zeros.
    void Signed(int xField, const QVariant &xAmount, int xWidth);
    // A plain whole number, zero-filled.
    void Whole(int xField, const QVariant &xAmount, int xWidth);

    QByteArray Bytes;
    QStringList Errors, Warnings;
    bool Usable() const { return Errors.isEmpty(); }

private:
    QString m_company;
    void put(int xField, const QString &xValue, int xWidth, bool xLeft, QChar xFill);
    // The whole number's text of an amount; empty for Null; false for a fraction.
    bool wholeText(int xField, const QVariant &xAmount, QString &xText);
};

// Field 5: the end period as ROC year and month, zero-filled to 5 from 200907
// on, blank-filled to 4 before; blanks when the period is empty.
QN_CORE_EXPORT QString ReturnPeriodField(const QString &xEndPeriod, const QString &xStartPeriod);

// What a return record is made of besides the TAXMG row.
struct QN_CORE_EXPORT ReturnRecordData {
    QString Company; // named in error lines
    QString Kind; // "1" the 401 return, "3" the 403 return
    QString StartPeriod; // the run's period, "YYYYMM"
    QVariant ME004; // invoices of the pass
    QString ME002, ME003; // start and end period of the pass's return data
    MediaColumns MG; // the TAXMG row
    MediaColumns MA; // the declaring company's TAXMA row
    // Fields 109 to 112 as typed (identity number, name, telephone, certificate),
    // written whole; empty: MA016, MA029, MA030, MA031 of the company row.
    QStringList Declarant;
};

// The return record: 1,266 bytes (from 200907 on) or 1,080 bytes.
QN_CORE_EXPORT MediaRecord ReturnRecord(const ReturnRecordData &xData);

// The direct-deduction record: 921 bytes (920 before 200907). xReturnType is MG091.
QN_CORE_EXPORT MediaRecord DeductionRecord(const QString &xCompany, const QString &xStartPeriod,
    const QString &xEndPeriod, const QString &xReturnType, const MediaColumns &xME, const MediaColumns &xMA);

// The code of the first row of the direct-deduction matrix whose total is not
// taxable use + common use subtotal + exempt use (compared as whole numbers),
// in the order 29, 31, 33, 35, 37, 39, 79, 81, 41, 43, 74; empty when all add up.
QN_CORE_EXPORT QString FirstChangedRow(const MediaColumns &xME);
// The warning of a changed row.
QN_CORE_EXPORT QString Tax403ChangeWarning(const QString &xRow);
