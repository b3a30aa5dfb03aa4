/*
 * Holds the rules for a store's master record: starting values, required fields, the lookups that
 * check its codes, the refusal of an online shop without a customer, and the masking of secret
 * fields. The functions work on the data set or text handed to them and share only constant lists,
 * so they can be called in any order.
 */
#include "pos/StoreRules.h"

#include "core/SqlBuilders.h"

using namespace Qt::StringLiterals;

const QString StoreRules::kRequired = u"MC002,MC005,MC037,MC028,MC029,MC030,MC041"_s;

// Fields the data set lacks are skipped. Names are split at the comma without trimming, so a blank
// inside a list would make that name go unfound.
void StoreRules::Defaults(TDataSet &xMaster)
{
    const auto set = [&xMaster](const QString &xNames, const QString &xValue) {
        for (const QString &name : xNames.split(u','))
            if (TField *field = xMaster.findField(name))
                field->setAsString(xValue);
    };
    set(u"MC007,CHGPRICE,ISSUMOPEN,ISVOUCHUSE,VOUCHPRINT,CLERKCHANGE,ISVOUCHCOIN,TIMEDAY,MC010,MC048"_s,
        u"N"_s);
    set(u"CUSTOMORDER,PRODQTY,VOUCHKIND"_s, u"1"_s);
    set(u"PRODTAX"_s, u"2"_s);
    set(u"VOUCHPROD"_s, u"0"_s);
    set(u"ISADDNEW,ISPAYKIND2,ISPAYKIND3,ISPAYKIND4"_s, u"Y"_s);
}

// An empty result means the record is accepted. Only MC007 "Y" demands a customer, and a customer
// of blanks counts as missing.
QString StoreRules::OnlineShopRefusal(const TDataSet &xMaster)
{
    TField *online = xMaster.findField(u"MC007"_s);
    TField *customer = xMaster.findField(u"MC006"_s);
    if (!online || !customer || online->asString().trimmed() != u"Y"_s
        || !customer->asString().trimmed().isEmpty())
        return QString();
    return customer->label() + u" 不可空白"_s;
}

// Order matters, since the values are positional. With before "3", an empty after and the value
// "A1" the list is "3", "A1"; empty parts take no place.
QVariantList StoreRules::FieldCheck::Values(const QString &xValue) const
{
    QVariantList values;
    if (!before.isEmpty())
        values << before;
    values << xValue;
    if (!after.isEmpty())
        values << after;
    return values;
}

// Built on the first call and handed out by reference, so callers share one list.
const QList<StoreRules::FieldCheck> &StoreRules::FieldChecks()
{
    static const QList<FieldCheck> checks {
        { u"MC005"_s, u"CMSMR"_s, u"V01"_s, u"3"_s, QString(), u"MC005C"_s },
        { u"MC006"_s, u"COPMA"_s, u"V01"_s, QString(), QString(), u"MC006C"_s },
        { u"MC024"_s, u"ACTMA"_s, u"V01"_s, QString(), QString(), QString() },
        { u"MC025"_s, u"ACTMA"_s, u"V01"_s, QString(), QString(), QString() },
        { u"MC026"_s, u"NOTMA"_s, u"V01"_s, QString(), QString(), u"MC026C"_s },
        { u"MC027"_s, u"NOTMA"_s, u"V01"_s, QString(), QString(), u"MC027C"_s },
        { u"MC036"_s, u"CMSMC"_s, u"V01"_s, QString(), QString(), u"MC036C"_s },
        { u"MC037"_s, u"CMSME"_s, u"V01"_s, QString(), QString(), u"MC037C"_s },
        { u"MC038"_s, u"CMSMQ"_s, u"V02"_s, QString(), u"23"_s, u"MC038C"_s },
        { u"MC039"_s, u"CMSMQ"_s, u"V02"_s, QString(), u"24"_s, u"MC039C"_s },
        { u"MC040"_s, u"CMSMQ"_s, u"V02"_s, QString(), u"23"_s, u"MC040C"_s },
        { u"MC043"_s, u"COPMA"_s, u"V01"_s, QString(), QString(), QString() },
        { u"MC200"_s, u"CMSMV"_s, u"V01"_s, QString(), QString(), u"MC200C"_s },
    };
    return checks;
}

const QStringList &StoreRules::SecretFields()
{
    static const QStringList fields { u"PASSWORD"_s, u"MC012"_s, u"MC046"_s };
    return fields;
}

void StoreRules::BindSecrets(TDataSet &xMaster)
{
    for (const QString &name : SecretFields())
        if (TField *field = xMaster.findField(name)) {
            field->setVisible(false);
            // Masks only the display text, one star per character. The editing text must stay the
            // real value, or the stars would be saved in its place.
            field->onGetText = [](TField &f, QString &t, bool xDisplay) {
                const QString value = f.asString();
                t = xDisplay ? QString(value.size(), u'*') : value;
            };
        }
    // Typed passwords are stored in capitals. A value set through setAsString does not pass this
    // handler and keeps its case.
    if (TField *password = xMaster.findField(u"PASSWORD"_s))
        password->onSetText = [](TField &f, const QString &t) { f.setAsString(t.toUpper()); };
}

bool StoreRules::ShowsOxarPanel(const QString &xCustomID)
{
    return xCustomID == u"OXAR"_s || xCustomID == u"PLV"_s || xCustomID == u"RQT"_s;
}

// Gives the bare condition without WHERE, quoted as a text value.
QString StoreRules::TerminalCondition(const QString &xStore)
{
    return u"STORENO="_s + QuotedStr(xStore);
}
