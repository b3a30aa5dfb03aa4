/*
 * Extends the voucher form TfrmTAXPI03: a number entered on a return or allowance fetches the data
 * of the invoice it refers to. The base check runs first; then the original's format and the
 * number are looked up in TAXMC and five of its values are copied into the voucher.
 */
#include "tax/forms/TAXI03.h"

#include "forms/FormRegistry.h"
#include "tax/TaxVoucher.h"

using namespace Qt::StringLiterals;

TfrmTAXI03::TfrmTAXI03(QWidget *parent, TdmBase *xDm) : TfrmTAXPI03(parent, xDm)
{
    setWindowTitle(u"進銷項憑證維護作業(TAXI03)"_s);
}

TfrmTAXI03::~TfrmTAXI03() = default;

void TfrmTAXI03::qryMasterMC010Validate(TField &Sender)
{
    TfrmTAXPI03::qryMasterMC010Validate(Sender);
    const QString original = TaxVoucher::OriginalFormat(S(u"MC004"_s));
    const QString number = Sender.asString().trimmed();
    if (original.isEmpty() || number.isEmpty())
        return;
    QVariant found;
    if (!DoValidate(nullptr, u"TAXMC"_s, u"V80"_s, QString(), QString(), QVariantList { original, number },
            found, u"N"_s)
        || found.toList().value(0).toInt() <= 0) {
        // A missing original only warns: the number stays and the five fields are left alone.
        ShowMessage(u"警告:找不到原發票號碼"_s);
        return;
    }
    const QVariantList values = found.toList();
    const QStringList targets { u"MC008"_s, u"MC009"_s, u"MC011"_s, u"MC012"_s, u"MC013"_s };
    // Value 0 is the number tested above, so target i takes value i + 1: MC008 takes value 1,
    // MC013 value 5. A shorter list gives empty texts, not an error.
    for (int i = 0; i < targets.size(); ++i)
        Put(targets[i], values.value(i + 1).toString());
}

QN_REGISTER_FORM(TfrmTAXI03)

#include "moc_TAXI03.cpp"
