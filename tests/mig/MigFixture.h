// The send and upload jobs over a company database with sales slips, their
// customers, the seller's tax registration and the staging tables; the output
// folders below a temporary folder; golden files under tests/golden.
#pragma once
#include "data/DataModuleFixture.h"

#include "core/CallWork.h"
#include "core/JobOptions.h"
#include "mig/MigBatchJob.h"
#include "mig/MigSchemas.h"
#include "platform/Clock.h"

#include <QDirIterator>
#include <sqlite3.h>

namespace qntest {

// Run options of the send and upload jobs: their date conditions over one month.
inline const QString kJanuaryDates = u"sp01=2024/01/01,2024/01/31"_s;
inline const QString kJanuaryVoids = u"rgTG260=2024/01/01,2024/01/31"_s;
inline const QString kFebruaryVoids = u"sp05=2024/02/01,2024/02/29"_s;
inline const QString kMarchAllowances = u"rgMC007=2024/03/01,2024/03/31"_s;
inline const QString kMarchAllowanceVoids = u"rgMC260=2024/03/01,2024/03/31"_s;

class MigFixture : public DataModuleFixture {
protected:
    QStringList systemTables() const override
    {
        return DataModuleFixture::systemTables() + QStringList { u"ADMMB"_s, u"SYSKA"_s };
    }
    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables()
            + QStringList { u"ADMMG"_s, u"CMSMF"_s, u"CMSMQ"_s, u"COPTG"_s, u"COPTH"_s, u"COPMA"_s,
                  u"ACRTA"_s, u"TAXMCRUN"_s };
    }
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        glb.glb.IniFile = root.path() + u"/install/BIN/VAZEDADAZOV2.INI"_s;
        dm->FUserID = u"U1"_s;
        for (const QString &table : { u"TAXMA"_s, u"TAXMB"_s, u"TAXWC"_s, u"TAXWD"_s })
            runScript(dm->ADOConnection1, u"schema/company/"_s + table + u".SQL"_s);
        loadFixture(u"tests/mig/MigSales.SQL"_s);
        grant({ u"TAXPB82"_s, u"TAXPB88"_s });
        ClearCallWork(CallWork);
        CallWork->isCallOtherWork = false;
        outDir = root.path() + u"/turnkey/SRC"_s;
    }
    // The job of the class, prepared, with the output folder and the options
    // ("name=value||name=value") of its run.
    template<class T> std::unique_ptr<T> job(const QString &options)
    {
        auto j = std::make_unique<T>(dm.get());
        EXPECT_TRUE(j->Prepare()) << texts().join(u'|').toStdString();
        j->Options = JobOptions::parse(u"edPathXML="_s + outDir + u"||"_s + options);
        return j;
    }
    // The job run with the options.
    template<class T> std::unique_ptr<T> run(const QString &options)
    {
        auto j = job<T>(options);
        j->Execute();
        return j;
    }

    // The statements of a fixture file of the source tree, in batches split at "GO".
    void loadFixture(const QString &relative)
    {
        QFile file(sourcePath(relative));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
        for (const QString &batch : plat::db::splitScriptBatches(QString::fromUtf8(file.readAll())))
            dm->ADOConnection1.execute(batch);
    }

    // Every right on the programs for the user U1.
    void grant(const QStringList &programs)
    {
        for (const QString &program : programs)
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
    }

    // The cashier tables with the bills of the cashier uploads.
    void loadCashierBills()
    {
        for (const QString &script : { u"erp/POSTA.SQL"_s, u"erp/POSTB.SQL"_s, u"schema/company/POSMF.SQL"_s,
                 u"install/CREATE_POSMC.SQL"_s, u"erp/INVMB.SQL"_s })
            runScript(dm->ADOConnection1, script);
        loadFixture(u"tests/upload/CashierBills.SQL"_s);
    }

    QStringList column(const QString &sql) { return rows(sql); }

    // An AfterCommit that puts a folder where the named files should go: their
    // rename after the commit fails (as when the folder changes under the run).
    static std::function<void(const QString &)> blockPlacing(const QStringList &names)
    {
        return [names](const QString &temp) {
            const QFileInfo info(temp);
            const QString name = info.fileName().section(u'@', 0, 0);
            if (names.contains(name))
                QDir().mkpath(info.dir().absolutePath() + u"/../"_s + name);
        };
    }

    // The file names below a folder, sorted (sub-folders included).
    static QStringList files(const QString &folder)
    {
        QStringList names;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            names << QDir(folder).relativeFilePath(it.next());
        names.sort();
        return names;
    }
    static QByteArray bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Compares with tests/golden/<name>; QN_UPDATE_GOLDEN=1 rewrites the golden file instead.
    static void expectGolden(const QString &file)
    {
        const QString name = QFileInfo(file).fileName();
        const QString golden = sourcePath(u"tests/golden/"_s + name);
        if (qEnvironmentVariableIsSet("QN_UPDATE_GOLDEN")) {
            QFile out(golden);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << golden.toStdString();
            out.write(bytes(file));
            return;
        }
        ASSERT_TRUE(QFile::exists(golden)) << golden.toStdString();
        EXPECT_EQ(bytes(file), bytes(golden)) << name.toStdString();
    }

    // Each MIG file (a name alone: in outDir) validates against the platform's schemas:
    // those beside the checkout where they are, else the repository's copy.
    void expectValid(const QStringList &xFiles) const
    {
        const QString platform = sourcePath(u"../shared/mig-xsd"_s);
        MigSchemas schemas(QDir(platform).exists() ? platform : MigSchemas::DefaultFolder());
        for (const QString &file : xFiles) {
            MigSchemaFault fault;
            EXPECT_TRUE(schemas.validateFile(QDir(outDir).filePath(file), fault))
                << file.toStdString() << ": " << fault.element.toStdString() << " "
                << fault.rule.toStdString();
        }
    }

    // A run that refused the invoice xNumber because another live slip carries
    // its number (xSlips, as the line lists them): the reason said, no file of
    // it written, nothing of it staged.
    void expectRefusedAsDuplicate(
        const QString &xResult, const QString &xNumber, const QString &xSlips, const QString &xFile)
    {
        EXPECT_TRUE(xResult.contains(
            u"XXX 銷貨單 發生同店重號.放棄上傳.發票號碼:"_s + xNumber + u" 銷貨單號: "_s + xSlips))
            << xResult.toStdString();
        EXPECT_FALSE(files(outDir).contains(xFile));
        EXPECT_TRUE(column(u"SELECT WC001 FROM TAXWC WHERE WC001='"_s + xNumber + u"'"_s).isEmpty());
    }

    QString outDir;
};

} // namespace qntest
