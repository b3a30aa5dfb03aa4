/*
 * Supplies the queries, defaults, numbering and field checks for editing COPMA records and their
 * COPMD rows. Bind hooks the checks onto the fields of the master dataset, and from then on they
 * run through each field's onValidate. A check looks codes up through the data module, and several
 * also fill related fields; a failed one may warn, or throw Abort to stop the change. The fields
 * ending in C or C1 that the checks fill are the columns MasterSQL selects under those names, so
 * the two must stay in step.
 */
#include "sales/CustomerRules.h"

#include "core/DataSetHelpers.h"
#include "core/IdChecks.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

using namespace Qt::StringLiterals;

namespace {

// The classification fields and their CMSMR kinds.
const QList<std::pair<QString, QString>> kClasses { { u"MA017"_s, u"1"_s }, { u"MA076"_s, u"2"_s },
    { u"MA018"_s, u"3"_s }, { u"MA019"_s, u"4"_s }, { u"MA077"_s, u"5"_s }, { u"MA078"_s, u"6"_s } };

} // namespace

CustomerRules::CustomerRules(TdmBase *xDm, TDataSet *xMaster) : dm(xDm), qryMaster(xMaster) { }

CustomerRules::~CustomerRules() = default;

QStringList CustomerRules::MasterSQL()
{
    // At most 500 rows come back, and with the order given below those are the lowest MA001 codes.
    QStringList sql { u"select TOP 500 COPMA.*,"_s };
    QString names;
    // The alias number is the position in kClasses, counted from 1, and the joins below count the
    // same way. The first entry yields "R1.MR003 as MA017C" here and a join on MR001='1' and
    // MR002=COPMA.MA017 there.
    for (int i = 0; i < kClasses.size(); ++i)
        names += u"R"_s + QString::number(i + 1) + u".MR003 as "_s + kClasses[i].first + u"C,"_s;
    sql << names << u"P1.MA002 as MA054C,P2.MA002 as MA055C,P3.MA002 as MA057C,P4.MA002 as MA058C,"_s
        << u"C1.MA002 as MA056C,C2.MA002 as MA065C,ME002 as MA015C,V1.MV002 as MA016C,V2.MV002 as MA085C,"_s
        << u"A1.MA003 as MA047C1,A2.MA003 as MA074C1,NA003 as MA083C"_s << u"from COPMA as COPMA"_s;
    for (int i = 0; i < kClasses.size(); ++i) {
        const QString r = u"R"_s + QString::number(i + 1);
        sql << u"  left join CMSMR as "_s + r + u" on "_s + r + u".MR001='"_s + kClasses[i].second
                + u"' and "_s + r + u".MR002=COPMA."_s + kClasses[i].first;
    }
    // Left joins keep a record whose code is blank or unknown; its name column is then null. COPMA
    // is joined to itself twice, hence the aliases C1 and C2. The condition 0=1 makes the
    // statement return no rows as it stands.
    sql << u"  left join PURMA as P1 on P1.MA001=COPMA.MA054"_s
        << u"  left join PURMA as P2 on P2.MA001=COPMA.MA055"_s
        << u"  left join PURMA as P3 on P3.MA001=COPMA.MA057"_s
        << u"  left join PURMA as P4 on P4.MA001=COPMA.MA058"_s
        << u"  left join COPMA as C1 on C1.MA001=COPMA.MA056"_s
        << u"  left join COPMA as C2 on C2.MA001=COPMA.MA065"_s
        << u"  left join CMSME as CMSME on ME001=COPMA.MA015"_s
        << u"  left join CMSMV as V1 on V1.MV001=COPMA.MA016"_s
        << u"  left join CMSMV as V2 on V2.MV001=COPMA.MA085"_s
        << u"  left join ACTMA as A1 on A1.MA001=COPMA.MA047"_s
        << u"  left join ACTMA as A2 on A2.MA001=COPMA.MA074"_s
        << u"  left join CMSNA as CMSNA on NA001='2' and NA002=COPMA.MA083"_s << u"/*WHERE*/  Where 0=1"_s
        << u"/*ORDER*/  ORDER BY COPMA.MA001"_s;
    return sql;
}

QStringList CustomerRules::DetailSQL()
{
    // The parameter carries the name of the master's key field, and its value picks the rows of
    // one master record.
    return { u"SELECT COPMD.* FROM COPMD"_s, u"WHERE MD001=:MA001"_s, u"ORDER BY MD002"_s };
}

// Returns a reference and so has no way to report a missing field; use it for fields that must
// exist, and S or Put for those that may be absent.
TField &CustomerRules::M(const QString &xName)
{
    return qryMaster->fieldByName(xName);
}

// A missing field reads as empty, the same as a blank one. Callers that test for blank and then
// call Put still do no harm, because Put skips a missing field.
QString CustomerRules::S(const QString &xName)
{
    TField *field = qryMaster->findField(xName);
    return field ? plat::trim(field->asString()) : QString();
}

void CustomerRules::Put(const QString &xName, const QString &xValue)
{
    if (TField *field = qryMaster->findField(xName))
        SetField(field, xValue, true);
}

void CustomerRules::PutDefault(const QString &xName, const QString &xValue)
{
    SetFieldDefault(qryMaster->findField(xName), xValue);
}

// Call this once the dataset has its fields: those not found are skipped without a message. The
// handlers keep a pointer to this object, so it must live for as long as the fields can be
// validated.
void CustomerRules::Bind()
{
    using Handler = void (CustomerRules::*)(TField &);
    const QList<std::pair<QString, Handler>> handlers { { u"MA001"_s,
                                                            &CustomerRules::qryMasterMA001Validate },
        { u"MA002"_s, &CustomerRules::qryMasterMA002Validate },
        { u"MA010"_s, &CustomerRules::qryMasterMA010Validate },
        { u"MA014"_s, &CustomerRules::qryMasterMA014Validate },
        { u"MA015"_s, &CustomerRules::qryMasterMA015Validate },
        { u"MA016"_s, &CustomerRules::qryMasterMA016Validate },
        { u"MA085"_s, &CustomerRules::qryMasterMA085Validate },
        { u"MA023"_s, &CustomerRules::qryMasterMA023Validate },
        { u"MA024"_s, &CustomerRules::qryMasterMA024Validate },
        { u"MA043"_s, &CustomerRules::qryMasterMA043Validate },
        { u"MA046"_s, &CustomerRules::qryMasterMA046Validate },
        { u"MA047"_s, &CustomerRules::AccountValidate }, { u"MA074"_s, &CustomerRules::AccountValidate },
        { u"MA054"_s, &CustomerRules::PartyValidate }, { u"MA055"_s, &CustomerRules::PartyValidate },
        { u"MA057"_s, &CustomerRules::PartyValidate }, { u"MA058"_s, &CustomerRules::PartyValidate },
        { u"MA083"_s, &CustomerRules::qryMasterMA083Validate } };
    for (const auto &[name, handler] : handlers)
        if (TField *field = qryMaster->findField(name))
            field->onValidate = [this, handler](TField &f) { (this->*handler)(f); };
    // The classification fields share one handler that also needs the kind, which the table of
    // plain handlers above cannot pass.
    for (const auto &[name, kind] : kClasses)
        if (TField *field = qryMaster->findField(name))
            field->onValidate = [this, kind](TField &f) { ClassValidate(f, kind); };
}

void CustomerRules::DefaultMaster(const QString &xLocalCurrency)
{
    // The local currency is the only default that comes from the caller; the others are fixed
    // codes.
    const QList<std::pair<QString, QString>> defaults { { u"MA014"_s, xLocalCurrency },
        { u"MA032"_s, u"N"_s }, { u"MA035"_s, u"2"_s }, { u"MA037"_s, u"7"_s }, { u"MA038"_s, u"2"_s },
        { u"MA039"_s, u"1"_s }, { u"MA041"_s, u"3"_s }, { u"MA042"_s, u"1"_s }, { u"MA044"_s, u"0"_s },
        { u"MA045"_s, u"0"_s }, { u"MA048"_s, u"1"_s }, { u"MA065"_s, QString() }, { u"MA066"_s, u"N"_s },
        { u"MA075"_s, u"142"_s }, { u"MA082"_s, u"N"_s }, { u"MA084"_s, u"N"_s }, { u"MA086"_s, u"N"_s },
        { u"MA087"_s, u"1"_s }, { u"MA088"_s, u"1"_s }, { u"MA089"_s, u"1"_s }, { u"MA090"_s, u"1"_s },
        { u"MA091"_s, u"1"_s }, { u"MA092"_s, u"1"_s }, { u"MA093"_s, u"1"_s }, { u"MA094"_s, u"1"_s },
        { u"MA096"_s, u"N"_s }, { u"MA097"_s, u"N"_s } };
    for (const auto &[name, value] : defaults)
        PutDefault(name, value);
}

// ----- numbering

QString CustomerRules::NextCode(const QString &xPattern, const QString &xHighest)
{
    // The first run of asterisks marks the digits. With "C***" the prefix is "C" and the width 3,
    // so "C041" leads to "C042". A pattern without asterisks is itself the code.
    const int start = int(xPattern.indexOf(u'*'));
    if (start < 0)
        return xPattern;
    int end = start;
    while (end < xPattern.size() && xPattern[end] == u'*')
        ++end;
    const int width = end - start;
    const QString prefix = xPattern.left(start), suffix = xPattern.mid(end);
    const QString highest = plat::trim(xHighest);
    // No earlier code means the count starts at 1: "C***" gives "C001".
    if (highest.isEmpty())
        return prefix + QString::number(1).rightJustified(width, u'0') + suffix;
    // When the highest code is all nines, as "C999", the range is used up. The pattern comes back
    // with its asterisks, instead of a number one digit too long.
    if (highest == QString(xPattern).replace(u'*', u'9'))
        return xPattern;
    const qlonglong next = highest.mid(start, width).toLongLong() + 1;
    return prefix + QString::number(next).rightJustified(width, u'0') + suffix;
}

void CustomerRules::Renumber(const QString &xPattern)
{
    MA001C = xPattern;
    QString highest;
    // A fixed code needs no lookup, as NextCode returns it unchanged.
    if (xPattern.contains(u'*')) {
        QVariant answer;
        // For "C***" the values are "C000", "C999", "4" and "C[0-9][0-9][0-9]": the lowest and
        // highest code, the length, and a pattern that admits digits only.
        const QVariantList values { QString(xPattern).replace(u'*', u'0'),
            QString(xPattern).replace(u'*', u'9'), QString::number(xPattern.size()),
            QString(xPattern).replace(u"*"_s, u"[0-9]"_s) };
        // If the lookup fails, highest stays empty and the numbering starts at 1.
        if (dm->CheckReturn(nullptr, u"COPMA"_s, u"V07"_s, values, answer, u"N"_s, Is3Tier))
            highest = answer.toList().value(0).toString();
    }
    Put(u"MA001"_s, NextCode(xPattern, highest));
}

// ----- field handlers

void CustomerRules::qryMasterMA001Validate(TField &Sender)
{
    dm->KeyCheck(&Sender, u"COPMA"_s, u"V01"_s, u"MA001"_s, u"E"_s, Is3Tier);
}

void CustomerRules::qryMasterMA002Validate(TField &Sender)
{
    // Only a blank MA003 is filled, so a value entered there survives later changes of MA002.
    if (S(u"MA003"_s).isEmpty())
        Put(u"MA003"_s, Sender.asString());
}

void CustomerRules::qryMasterMA010Validate(TField &Sender)
{
    const QString number = plat::trim(Sender.asString());
    if (number.isEmpty())
        return;
    // A number that fails the check only brings a warning: there is no Abort, so the entry stands,
    // and the search for duplicates is skipped.
    if (!CheckBusinessNo(number)) {
        dm->ZTMessage(u"W"_s, u"統一編號輸入錯誤 !"_s);
        return;
    }
    QVariant answer;
    // The record's own MA001 is passed along with the number. A hit is again only a warning,
    // naming the first two columns of the answer.
    if (dm->CheckReturn(
            nullptr, u"COPMA"_s, u"V11"_s, QVariantList { S(u"MA001"_s), number }, answer, u"N"_s, Is3Tier)) {
        const QVariantList columns = answer.toList();
        dm->ZTMessage(u"W"_s, u"此統一編號與%S重覆 !"_s,
            { QString(columns.value(0).toString() + u' ' + columns.value(1).toString()) });
    }
}

void CustomerRules::qryMasterMA014Validate(TField &Sender)
{
    dm->AdvCheck(&Sender, u"CMSMF"_s, u"V01"_s, QString(), QVariant(), u"E"_s, false, Is3Tier);
}

void CustomerRules::qryMasterMA015Validate(TField &Sender)
{
    dm->AdvCheck(&Sender, u"CMSME"_s, u"V01"_s, u"MA015C"_s, QVariant(), u"E"_s, false, Is3Tier);
}

void CustomerRules::CheckSales(TField &Sender, const QString &xNameField)
{
    const QString code = plat::trim(Sender.asString());
    // A blank code is allowed; the name must be cleared with it, or the old one would remain
    // beside an empty field.
    if (code.isEmpty()) {
        Put(xNameField, QString());
        return;
    }
    // The failure is reported here with a message of its own. Abort then leaves the calling
    // handler as well, so its later steps do not run.
    if (!dm->AdvCheck(&Sender, u"CMSMK"_s, u"V01"_s, xNameField,
            QVariantList { code, u"3"_s, u"3"_s, u"3"_s }, u"N"_s, false, Is3Tier)) {
        dm->ZTMessage(u"E"_s, u"此人員不存在或職務分類不符 !"_s);
        throw plat::Abort();
    }
}

void CustomerRules::qryMasterMA016Validate(TField &Sender)
{
    CheckSales(Sender, u"MA016C"_s);
    // The second person follows the first only while MA085 is blank. The name is copied from
    // MA016C, which CheckSales has to have filled by now.
    if (!plat::trim(Sender.asString()).isEmpty() && S(u"MA085"_s).isEmpty()) {
        Put(u"MA085"_s, Sender.asString());
        Put(u"MA085C"_s, M(u"MA016C"_s).asString());
    }
}

void CustomerRules::qryMasterMA085Validate(TField &Sender)
{
    CheckSales(Sender, u"MA085C"_s);
}

void CustomerRules::ClassValidate(TField &Sender, const QString &xKind)
{
    // The name field is the code's field plus "C": for MA017 it is MA017C, with kind "1" as the
    // first lookup value.
    dm->AdvCheck(&Sender, u"CMSMR"_s, u"V01"_s, Sender.fieldName() + u'C',
        QVariantList { xKind, Sender.asString() }, u"E"_s, false, Is3Tier);
}

void CustomerRules::qryMasterMA023Validate(TField &Sender)
{
    const QString line = Sender.asString();
    const QString zip = M(u"MA040"_s).asString();
    const QList<std::pair<QString, QString>> copies { { u"MA025"_s, u"MA079"_s }, { u"MA027"_s, u"MA080"_s },
        { u"MA062"_s, u"MA081"_s } };
    // Each address is tested by itself. A blank one takes the new line together with the value of
    // MA040, even if its paired field held something; a filled one keeps both.
    for (const auto &[address, zipField] : copies)
        if (S(address).isEmpty()) {
            Put(address, line);
            Put(zipField, zip);
        }
}

void CustomerRules::qryMasterMA024Validate(TField &Sender)
{
    // The same rule as for MA023, but with no second field to carry along.
    for (const QString &address : { u"MA026"_s, u"MA064"_s, u"MA063"_s })
        if (S(address).isEmpty())
            Put(address, Sender.asString());
}

void CustomerRules::qryMasterMA043Validate(TField &Sender)
{
    const QString text = plat::trim(Sender.asString());
    // Blank means no day is set and passes.
    if (text.isEmpty())
        return;
    bool ok = false;
    const int day = text.toInt(&ok);
    // 1 and 31 pass; "0", "32" and "1a" are refused, and Abort stops the change. The month is not
    // considered, so 31 is accepted as it is.
    if (!ok || day < 1 || day > 31) {
        dm->ZTMessage(u"E"_s, u"日期須在 1 ～ 31 之間"_s);
        throw plat::Abort();
    }
}

void CustomerRules::qryMasterMA046Validate(TField &Sender)
{
    dm->AdvCheck(&Sender, u"CMSMO"_s, u"V02"_s, QString(), QVariant(), u"E"_s, false, Is3Tier);
}

void CustomerRules::AccountValidate(TField &Sender)
{
    // The name fields here end in "C1", not "C": MA047 goes with MA047C1 and MA074 with MA074C1,
    // as MasterSQL names them.
    dm->AdvCheck(
        &Sender, u"ACTMA"_s, u"V01"_s, Sender.fieldName() + u"C1"_s, QVariant(), u"E"_s, false, Is3Tier);
}

void CustomerRules::PartyValidate(TField &Sender)
{
    // The old name is cleared before the lookup, so that a code that is not found does not keep
    // the name of the previous one.
    Put(Sender.fieldName() + u'C', QString());
    dm->AdvCheck(
        &Sender, u"PURMA"_s, u"V01"_s, Sender.fieldName() + u'C', QVariant(), u"W"_s, false, Is3Tier);
}

void CustomerRules::qryMasterMA083Validate(TField &Sender)
{
    // The check must come first because it supplies MA083C, whose text is then copied to MA031. A
    // blank code leaves MA031 as it was.
    if (dm->AdvCheck(&Sender, u"CMSNA"_s, u"V01"_s, u"MA083C"_s, QVariantList { u"2"_s, Sender.asString() },
            u"E"_s, false, Is3Tier)
        && !plat::trim(Sender.asString()).isEmpty())
        Put(u"MA031"_s, M(u"MA083C"_s).asString());
}
