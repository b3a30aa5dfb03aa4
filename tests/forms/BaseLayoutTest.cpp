// The form bases shown at their default size, each with a condition or field
// placed the standard way, pass the layout check (forms/LayoutFaults.h).
#include "FormFixture.h"
#include "LayoutFaults.h"

#include "forms/frmBaseQry.h"
#include "forms/frmBaseReport.h"
#include "forms/frmDouble.h"

#include <gtest/gtest.h>

namespace qntest {
namespace {

// Builds one minimal form on each of three form bases and checks that, once shown, its layout has
// no faults. The report and query forms add a button edit to their condition area, the double form
// a database edit to its data area. A list of factories creates the forms one after another, and
// shownLayoutFaults returns its findings as text, so an empty list means success.
class TfrmRPTL01 : public TfrmBaseReport {
public:
    explicit TfrmRPTL01(TdmBase *xDm) : TfrmBaseReport(nullptr, xDm)
    {
        auto *fields = new QFormLayout;
        ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), u"客戶代號"_s, u"edCustomer"_s);
        conditionLayout()->addLayout(fields);
    }
};

class TfrmQRYL01 : public TfrmBaseQry {
public:
    explicit TfrmQRYL01(TdmBase *xDm) : TfrmBaseQry(nullptr, xDm)
    {
        auto *fields = new QFormLayout;
        ZtAddFieldRow(fields, new TZTBtnEdit(ts01), nullptr, QString(), u"客戶代號"_s, u"edCustomer"_s);
        conditionLayout()->addLayout(fields);
    }
};

class TfrmORDL01 : public TfrmDouble {
public:
    explicit TfrmORDL01(TdmBase *xDm) : TfrmDouble(nullptr, xDm)
    {
        auto *fields = new QFormLayout;
        ZtAddFieldRow(fields, new TztDBEdit(tsData), &qryMaster, u"OA001"_s, u"單號"_s);
        // Position 0 puts the field ahead of what the base already has in this layout.
        dataLayout()->insertLayout(0, fields);
    }
};

class BaseLayoutTest : public FormFixture { };

TEST_F(BaseLayoutTest, EachBaseKeepsItsCaptionsBesideTheirControls)
{
    const std::pair<const char *, std::function<TfrmBase *()>> bases[] = {
        { "TfrmBaseReport", [this] { return new TfrmRPTL01(dm.get()); } },
        { "TfrmBaseQry", [this] { return new TfrmQRYL01(dm.get()); } },
        { "TfrmDouble", [this] { return new TfrmORDL01(dm.get()); } },
    };
    for (const auto &[name, create] : bases) {
        std::unique_ptr<TfrmBase> form(create());
        // The unique_ptr owns the form; if closing also deleted it, it would be destroyed twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        const QStringList faults = shownLayoutFaults(form.get(), QString::fromLatin1(name));
        EXPECT_EQ(faults, QStringList()) << faults.join(u"\n"_s).toStdString();
    }
}

} // namespace
} // namespace qntest
