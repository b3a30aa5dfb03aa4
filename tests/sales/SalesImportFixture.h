// The sales slip form offscreen over the line fixture's items, orders and
// lending documents, with every lookup window of the slip seeded; the lookup
// windows and value dialogs are answered through the message service.
#pragma once
#include "SalesForms.h"
#include "SalesLinesFixture.h"

#include "data/dmBase.h"
#include "sales/forms/COPPI08.h"

namespace qntest {

class SalesImportFixture : public SalesLinesFixture {
protected:
    void SetUp() override
    {
        SalesLinesFixture::SetUp();
        runScript(dm->SysConnection, u"seed/system/OpenWin_closingbills.SQL"_s);
        for (const QString &table : { u"COPTA"_s, u"COPTB"_s, u"INVMF"_s, u"INVLD"_s, u"EPSTF"_s })
            runScript(dm->ADOConnection1, u"erp/"_s + table + u".SQL"_s);
        dmMIS = dm.get(); // the lookup window reads its definitions there
    }
    void TearDown() override
    {
        dmMIS = nullptr;
        SalesLinesFixture::TearDown();
    }
    // A new slip of the customer (none: empty) in plant P1, dated 2024-03-15.
    template<class T = TfrmCOPPI08> std::unique_ptr<T> slip(const QString &xCustomer = u"K1"_s)
    {
        auto f = openForm<T>(dm.get(), texts());
        EXPECT_TRUE(f->DoMyInsert());
        TDataSet &m = f->qryMaster;
        m.fieldByName(u"TG042"_s).setAsString(u"20240315"_s);
        EXPECT_TRUE(put(m, u"TG001"_s, u"2300"_s));
        if (!xCustomer.isEmpty()) {
            EXPECT_TRUE(put(m, u"TG004"_s, xCustomer));
        }
        EXPECT_TRUE(put(m, u"TG010"_s, u"P1"_s));
        shown();
        return f;
    }
    // The texts of the boxes and input prompts since the last call.
    QStringList prompts()
    {
        QStringList result;
        for (const plat::RecordedMessage &m : messages->recorded())
            result << m.request.text;
        messages->clear();
        return result;
    }
    // The lines of the form as "column|column|..." of the given columns.
    static QStringList rows(TfrmCOPPI08 &f, const QStringList &xFields)
    {
        QStringList result;
        TDataSet &d = f.qryDetail;
        for (d.first(); !d.eof(); d.next()) {
            QStringList cells;
            for (const QString &field : xFields)
                cells << v(d, field);
            result << cells.join(u'|');
        }
        return result;
    }
};

} // namespace qntest
