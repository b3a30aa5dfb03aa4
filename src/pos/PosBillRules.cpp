/*
 * Applies the e-invoice rules to the bill row in m_master, reading and writing by field name
 * through S and Set. The change handlers neither open an edit nor post; only StampInvoice tests
 * for the edit state first. TG263 is the hinge of the void rules: CANCELCChanged copies into it,
 * TG263Changed fills or empties the void fields from it, and MissingVoidFields checks them. The
 * static methods touch no bill row.
 */
#include "pos/PosBillRules.h"

#include "platform/Clock.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;
using plat::db::DataSetState;

const QString PosBillRules::kInstructionsTG255
    = u"1.載具清空.確定\r2.印發票(POSAR01)\r3.註銷發票(TAXPB107)\r4.開立上傳(TAXPB80)\r"_s;

QString PosBillRules::TransferredMessage(
    TADOConnection &xConnection, const QString &xStore, const QString &xDate)
{
    // Store "S01" and date "20240315" give the marker "S01-20240315", which ties a slip to one
    // store's day.
    const QString marker = xStore + u'-' + xDate;
    const struct {
        QString sql, kind, message;
    } checks[] = {
        { u" SELECT * FROM COPTG WHERE TG001=:TG001 AND TG003=:TG003 AND TG034='Y' AND TG040=:TG040 "_s,
            u"A"_s, u"請先刪除銷貨單. 改完記得跑 收銀資料拋轉後台作業(POSAB01)"_s },
        { u" SELECT * FROM COPTI WHERE TI001=:TI001 AND TI003=:TI003 AND TI049=:TI049 "_s, u"C"_s,
            u"請先刪除銷退單. 改完記得跑 收銀資料拋轉後台作業(POSAB01)"_s },
    };
    // Sales slips are asked first, so a day with both a slip and a return reports the slip.
    // Parameters go by position, so both statements must keep the order number, date, marker.
    for (const auto &check : checks) {
        TADOQuery query(&xConnection);
        query.setSQL(check.sql);
        query.parameters()[0].setAsString(check.kind + xStore);
        query.parameters()[1].setAsString(xDate);
        query.parameters()[2].setAsString(marker);
        query.open();
        if (!query.isEmpty())
            return check.message;
    }
    return QString();
}

QString PosBillRules::RandomCode()
{
    // The bound is exclusive: 0 to 9999, and 42 becomes "0042".
    return QString::number(QRandomGenerator::system()->bounded(10000)).rightJustified(4, u'0');
}

const QStringList &PosBillRules::LockedFields()
{
    static const QStringList fields = u"TG251,TG252,TG253,TG254,TG255,TG256,TG258,TG259,TG260,TG261,TG264,"
                                      u"TG265,TG266,TG267,TG268,TG269,TG270,TG271,TG272"_s.split(u',');
    return fields;
}

const QStringList &PosBillRules::ReopenedFields()
{
    // Each name here is also in LockedFields, as these are enabled again after that lock.
    static const QStringList fields = u"TG252,TG253,TG254,TG255,TG256"_s.split(u',');
    return fields;
}

const QStringList &PosBillRules::AdminEditFields()
{
    static const QStringList fields = u"DATE1,TG251,TG252,TG253,TG254,TG255,TG256,TG258,TG260,TG261,TG262,"
                                      u"TG265,TG266,TG267,TG268,TG269,TG270,TG272"_s.split(u',');
    return fields;
}

const QStringList &PosBillRules::AdminCheckBoxes()
{
    static const QStringList fields = u"TG259,TG263,TG264,TG271"_s.split(u',');
    return fields;
}

QString PosBillRules::S(const QString &xField) const
{
    // A missing field reads as empty, and Set skips it silently.
    TField *field = m_master->findField(xField);
    return field ? field->asString().trimmed() : QString();
}

void PosBillRules::Set(const QString &xField, const QString &xValue)
{
    if (TField *field = m_master->findField(xField))
        field->setAsString(xValue);
}

bool PosBillRules::Editing() const
{
    return m_master->editing();
}

void PosBillRules::StampInvoice()
{
    if (!Editing() || S(u"TAXNO"_s).isEmpty())
        return;
    // Values already present stay, so a second call does not alter an invoice's time or code.
    if (S(u"TG251"_s).isEmpty())
        Set(u"TG251"_s, plat::clock().now().toString(u"HH:mm:ss"_s));
    if (S(u"TG258"_s).isEmpty())
        Set(u"TG258"_s, RandomCode());
}

void PosBillRules::CANCELCChanged()
{
    Set(u"TG263"_s, m_master->fieldByName(u"CANCELC"_s).asString());
}

void PosBillRules::TAXNOChanged()
{
    // Unlike StampInvoice this replaces an existing code, since a new number needs its own;
    // emptying the number keeps the old code.
    if (!S(u"TAXNO"_s).isEmpty())
        Set(u"TG258"_s, RandomCode());
}

void PosBillRules::TG263Changed()
{
    if (S(u"TG263"_s) == u"Y"_s) {
        // One clock reading serves both fields, so date and time cannot fall on different sides of
        // midnight. TG262 is left for the user to fill.
        const QDateTime now = plat::clock().now();
        Set(u"TG260"_s, now.toString(u"yyyyMMdd"_s));
        Set(u"TG261"_s, now.toString(u"HH:mm:ss"_s));
        return;
    }
    for (const QString &name : { u"TG260"_s, u"TG261"_s, u"TG262"_s, u"TG267"_s })
        Set(name, QString());
}

QStringList PosBillRules::MissingVoidFields() const
{
    if (S(u"TG263"_s) != u"Y"_s)
        return {};
    const QStringList names { u"TG260"_s, u"TG261"_s, u"TG262"_s };
    for (const QString &name : names)
        if (S(name).isEmpty()) {
            // One empty field returns all three labels, not just its own.
            QStringList labels;
            for (const QString &n : names)
                labels << m_master->fieldByName(n).label();
            return labels;
        }
    return {};
}

void PosBillRules::ClearCarrier()
{
    for (const QString &name : { u"TG254"_s, u"TG255"_s, u"TG256"_s })
        Set(name, QString());
}

PosBillRules::JobCall PosBillRules::VoidCall(bool xTaxV2, const QString &xDate, const QString &xTaxNo)
{
    // Each value is given twice, as both ends of a range: date D and number N give
    // "sp01=D,D||sp04=N,N".
    const QString params = u"sp01="_s + xDate + u',' + xDate + u"||sp04="_s + xTaxNo + u',' + xTaxNo;
    if (xTaxV2)
        return { u"TAXPB143"_s, u"F0701 B2C收銀平台存證註銷發票(TAXPB143)"_s, params };
    return { u"TAXPB107"_s, u"收銀單C0701 平台存證B2C註銷發票訊息(TAXPB107)"_s, params };
}

PosBillRules::JobCall PosBillRules::UploadCall(bool xTaxV2, const QString &xDate, const QString &xTaxNo)
{
    // Only the parameters of the void call survive; program and caption are replaced below for
    // either version.
    JobCall call = VoidCall(xTaxV2, xDate, xTaxNo);
    call.params += u"||btnReload=Y"_s;
    if (xTaxV2) {
        call.program = u"TAXPB141"_s;
        call.caption = u"收銀單F0401平台存證開立發票訊息上傳(TAXPB141)"_s;
    } else {
        call.program = u"TAXPB80"_s;
        call.caption = u"收銀單C0401平台存證開立發票訊息[B2C]上傳資料產生作業(TAXPB80)"_s;
    }
    return call;
}
