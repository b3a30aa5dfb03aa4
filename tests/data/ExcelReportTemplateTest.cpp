// A workbook report whose template cannot be loaded raises, and an earlier
// report of the same name stays as it was.
#include "DataModuleFixture.h"

#include "platform/Errors.h"
#include "platform/workbook/TemplateReport.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {
class ExcelReportTemplate : public qntest::DataModuleFixture { };
} // namespace

TEST_F(ExcelReportTemplate, DamagedTemplateRaisesAndKeepsTheEarlierReport)
{
    const QString templateFile = root.path() + u"/template.xlsx"_s;
    const QString saveFile = root.path() + u"/report.xlsx"_s;
    for (const auto &[file, bytes] : { std::pair { templateFile, QByteArray("PK\x03\x04 not a package") },
             std::pair { saveFile, QByteArray("earlier report") } }) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    plat::TemplateReport report;
    EXPECT_THROW(dm->DoExcelReport(saveFile, templateFile, &report, false, false, false), plat::Error);
    QFile earlier(saveFile);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier report"));
}
