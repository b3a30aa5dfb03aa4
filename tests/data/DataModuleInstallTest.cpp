// Installation checks of the system and company databases, the SQL functions
// and the schema queries, on an embedded installation.
#include "data/DataModuleFixture.h"

#include "platform/Clock.h"
#include "platform/Errors.h"

using qntest::DataModuleFixture;

namespace {

// Runs the installation checks of dm on databases that start with just a few tables, so that the
// missing ones have to be created from the scripts in the Install folder. The fixture copies these
// scripts in before the base set-up, and a test can replace one to provoke a failure. Results are
// read back as text over separate connections, not through dm. The remaining tests cover the
// schema queries, the field dictionary and the SQL functions, whose texts depend on a date kind
// and a separator.
class DataModuleInstall : public DataModuleFixture {
protected:
    // DSCMB and most company tables are left for the installation checks.
    QStringList systemTables() const override { return { u"OpenWin"_s, u"SYSMSG"_s, u"SYSKD"_s }; }
    QStringList companyTables() const override { return { u"CMSMA"_s, u"CMSML"_s }; }

    void SetUp() override
    {
        // The installation folder's Install\ holds the creation scripts.
        const QString install = root.path() + u"/install/Install/"_s;
        // The folder has to exist first, because QFile::copy doesn't create it.
        QDir().mkpath(install);
        for (const QString &name : QDir(qntest::sourcePath(u"sql/install"_s)).entryList({ u"*.SQL"_s }))
            ASSERT_TRUE(QFile::copy(qntest::sourcePath(u"sql/install/"_s + name), install + name));
        DataModuleFixture::SetUp();
    }

    // Replaces the copied script of that table, so it must be called before the check that runs
    // the script.
    void writeScript(const QString &table, const QByteArray &text)
    {
        QFile file(root.path() + u"/install/Install/CREATE_"_s + table + u".SQL"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Opens its own connection for each call, so it sees the database as another session would.
    QStringList tables(const QString &database)
    {
        plat::db::Connection connection(connectionString(database));
        QStringList names;
        for (const QVariantList &row :
            connection.select(u"SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES ORDER BY TABLE_NAME"_s).rows)
            names.append(row.value(0).toString());
        return names;
    }

    // Turns each row into one comma-separated line. NULL becomes "null" and padding blanks are
    // trimmed, so an empty value shows as nothing between or after the commas.
    QStringList rows(const QString &database, const QString &sql)
    {
        plat::db::Connection connection(connectionString(database));
        QStringList result;
        for (const QVariantList &row : connection.select(sql).rows) {
            QStringList values;
            for (const QVariant &v : row)
                values.append(plat::db::isNull(v) ? u"null"_s : v.toString().trimmed());
            result.append(values.join(u','));
        }
        return result;
    }

    // In the catalog's order: by name, as the binary collation orders it.
    static QStringList sorted(QStringList names)
    {
        names.sort(Qt::CaseSensitive);
        return names;
    }
};

} // namespace

TEST_F(DataModuleInstall, SystemTablesAreCreatedOnceWithTheFirstCompany)
{
    // Naming TdmBase calls that class's own version, even where the class of dm overrides it.
    EXPECT_TRUE(dm->TdmBase::InitSYSDB());
    EXPECT_EQ(texts(), QStringList());
    // The three tables from the fixture plus those created now must give the full list.
    EXPECT_EQ(tables(u"SYS"_s), sorted(TdmBase::SystemInstallTables()));
    EXPECT_EQ(
        rows(u"SYS"_s, u"SELECT MB001,MB002,MB003,FLAG FROM DSCMB"_s), QStringList { u"SYS,SYS,SYS,1"_s });
    EXPECT_EQ(dm->qrySYSMSG.sqlText(),
        u" INSERT SYSMSG (MSGTIME,PROGID,COMPANYID,USERID,COMPUTER,MESSAGE,KA001) \r"
        u" VALUES(:MSGTIME,:PROGID,:COMPANYID,:USERID,:COMPUTER,:MESSAGE,:KA001) "_s);

    // A complete system database: nothing created, no second company row.
    EXPECT_TRUE(dm->TdmBase::InitSYSDB());
    EXPECT_EQ(rows(u"SYS"_s, u"SELECT COUNT(*) FROM DSCMB"_s), QStringList { u"1"_s });
    // Script failures are recorded in SYSKD, so an empty table means that none occurred.
    EXPECT_EQ(rows(u"SYS"_s, u"SELECT COUNT(*) FROM SYSKD"_s), QStringList { u"0"_s });
    EXPECT_EQ(texts(), QStringList());
}

TEST_F(DataModuleInstall, CompanyTablesAreCreatedOnceWithTheCompanyData)
{
    {
        // The fixture has already created CMSML. Dropping it makes InitDB create it again, this
        // time with its first row. The block closes this connection before InitDB runs.
        plat::db::Connection company(connectionString(u"DEMO"_s));
        company.execute(u"DROP TABLE CMSML"_s);
    }
    EXPECT_TRUE(dm->TdmBase::InitDB());
    EXPECT_EQ(texts(), QStringList());
    EXPECT_EQ(tables(u"DEMO"_s), sorted(TdmBase::CompanyInstallTables()));
    // The first company row names the company database it lies in.
    EXPECT_EQ(rows(u"DEMO"_s, u"SELECT ML001,ML002,ML003,FLAG FROM CMSML"_s),
        QStringList { u"DEMO,DEMO,DEMO,1"_s });
    EXPECT_EQ(rows(u"SYS"_s, u"SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME='CMSML'"_s),
        QStringList { u"0"_s });

    // The second run finds every table in place and adds no further company row.
    EXPECT_TRUE(dm->TdmBase::InitDB());
    EXPECT_EQ(rows(u"DEMO"_s, u"SELECT COUNT(*) FROM CMSML"_s), QStringList { u"1"_s });
}

TEST_F(DataModuleInstall, FailedScriptIsReportedAndCountsAsNotCreated)
{
    // The table is created, a later statement of its script fails.
    writeScript(u"DSCMB"_s,
        "CREATE TABLE DSCMB (MB001 varchar(10), MB002 varchar(20), MB003 varchar(50), FLAG int)\r\n"
        "GO\r\nCREATE INDEX X ON NOSUCHTABLE (A)\r\nGO\r\n");
    // A script that works, to set against the failing one.
    writeScript(u"SYSSB"_s, "CREATE TABLE SYSSB (SB001 varchar(10) NOT NULL)\r\nGO\r\n");

    // True means created by this call. False covers a failed script, a table that already exists
    // and a missing script, so it doesn't tell these apart.
    EXPECT_FALSE(dm->isCheckAndCreateTable(&dm->qrySys, u"DSCMB"_s, true));
    EXPECT_TRUE(dm->isCheckAndCreateTable(&dm->qrySys, u"SYSSB"_s, true));
    EXPECT_FALSE(dm->isCheckAndCreateTable(&dm->qrySys, u"SYSSB"_s, true)); // exists now
    EXPECT_FALSE(dm->isCheckAndCreateTable(&dm->qrySys, u"NOSCRIPT"_s, true));

    const QStringList lines = rows(u"SYS"_s, u"SELECT KD003,KD005,KD007 FROM SYSKD ORDER BY KD002"_s);
    // Both lines belong to DSCMB: first the error of the statement, then the table with the path
    // of its script. The missing script of NOSCRIPT leaves no line.
    ASSERT_EQ(lines.size(), 2) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith(u"DOBATCHSQL,錯誤,XXX DoBatchSQL Error:"_s)) << lines[0].toStdString();
    EXPECT_EQ(lines[1],
        u"DOBATCHSQL,錯誤,建立資料表 DSCMB 失敗: "_s + root.path() + u"/install/Install/CREATE_DSCMB.SQL"_s);

    // InitSYSDB goes on with the other tables and adds no first row to the table that failed.
    dm->SysConnection.execute(u"DROP TABLE DSCMB"_s);
    EXPECT_TRUE(dm->TdmBase::InitSYSDB());
    // The failure goes to the log table; the user is shown no message and InitSYSDB still returns
    // true.
    EXPECT_EQ(texts(), QStringList());
    EXPECT_EQ(rows(u"SYS"_s, u"SELECT COUNT(*) FROM DSCMB"_s), QStringList { u"0"_s });
    EXPECT_TRUE(tables(u"SYS"_s).contains(u"SYSZIPCODE"_s));
}

TEST_F(DataModuleInstall, TextTypesFollowTheCharacterMode)
{
    struct Case {
        QString script;
        bool unicode;
        QString adjusted;
    };
    // Only type names in brackets are changed, so a bare varchar(5) stays. Case is ignored, as
    // [NCHAR] shows, and the outer blanks are trimmed. The last case checks that an [nvarchar]
    // isn't given a second n.
    const QList<Case> cases = {
        { u"  [varchar](10) [char](1) [text] varchar(5) char(2)\n"_s, true,
            u"[nvarchar](10) [nchar](1) [ntext] varchar(5) char(2)"_s },
        { u"[nvarchar](10) [NCHAR](1) [ntext] nvarchar(5)"_s, false,
            u"[varchar](10) [char](1) [text] nvarchar(5)"_s },
        { u"[nvarchar](10) [varchar](3)"_s, true, u"[nvarchar](10) [nvarchar](3)"_s },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TdmBase::AdjustTextTypes(c.script, c.unicode), c.adjusted)
            << "AdjustTextTypes(" << c.script.toStdString() << ", " << c.unicode << ")";

    // A table created in Unicode mode holds wide text.
    Glb->IsUnicode = true;
    ASSERT_TRUE(dm->isCheckAndCreateTable(&dm->qrySys, u"SYSIDNAME"_s, true));
    dm->qrySys.setSQL(u"SELECT * FROM SYSIDNAME"_s);
    dm->qrySys.open();
    // The opened field reports a wide type, which shows that the script was adjusted before it
    // ran.
    EXPECT_EQ(dm->qrySys.fieldByName(u"IDTYPE"_s).dataType(), plat::db::FieldType::WideString);
}

TEST_F(DataModuleInstall, AccessSystemsCheckNothing)
{
    Glb->SQLType = dtACCESS;
    // Here true doesn't mean created: the table list below still holds just the three tables of
    // the fixture.
    EXPECT_TRUE(dm->isCheckAndCreateTable(&dm->qrySys, u"SYSSB"_s, true));
    EXPECT_TRUE(dm->TdmBase::InitSYSDB());
    EXPECT_EQ(tables(u"SYS"_s), QStringList({ u"OpenWin"_s, u"SYSKD"_s, u"SYSMSG"_s }));
    // The insert statement for messages is prepared in this mode too.
    EXPECT_FALSE(dm->qrySYSMSG.sqlText().isEmpty());
}

TEST_F(DataModuleInstall, ImportAuditValues)
{
    // Fixes the day that ends up in CREATE_DATE.
    plat::ScopedFixedClock clock(QDateTime(QDate(2025, 3, 14), QTime(9, 0)));
    // The condition matches no row, but the opened query still has its fields, which is all an
    // insert needs.
    dm->Query1.setSQL(u"SELECT * FROM CMSML WHERE 1=0"_s);
    dm->Query1.open();
    // Starts a new row and fills in the audit fields. The caller still has to set the key and post
    // it.
    dm->Insert_Init(&dm->Query1);
    EXPECT_EQ(dm->Query1.state(), plat::db::DataSetState::Insert);
    dm->Query1.fieldByName(u"ML001"_s).setAsString(u"X1"_s);
    dm->Query1.post();
    EXPECT_EQ(rows(u"DEMO"_s, u"SELECT COMPANY,CREATOR,FLAG,CREATE_DATE FROM CMSML WHERE ML001='X1'"_s),
        QStringList { u"IMPORT,ADMIN,1,20250314"_s });
}

TEST_F(DataModuleInstall, SchemaQueries)
{
    // Names are matched regardless of case. The second argument picks the system database, where
    // CMSMA isn't found.
    EXPECT_TRUE(dm->isTableExist(u"cmsma"_s, false));
    EXPECT_FALSE(dm->isTableExist(u"CMSMA"_s, true));
    EXPECT_TRUE(dm->isTableExist(u"SYSKD"_s, true));

    // The old entry shows that the list is replaced, not added to.
    QStringList names { u"old"_s };
    EXPECT_TRUE(dm->GetAllDatabaseName(names));
    EXPECT_EQ(names, QStringList({ u"DEMO"_s, u"SYS"_s }));
    // The blanks around the database name are trimmed.
    EXPECT_TRUE(dm->GetAllTableName(u" DEMO "_s, names));
    EXPECT_EQ(names, QStringList({ u"CMSMA"_s, u"CMSML"_s }));
    EXPECT_EQ(dm->GetPrimaryKeyFields(u"CMSML"_s), u"ML001"_s);
    EXPECT_EQ(dm->GetPrimaryKeyFields(u"SYSKD"_s), QString()); // not in the company database

    // "##" names the system database.
    dm->SysConnection.execute(
        u"INSERT INTO SYSKD (KD001,KD002,KD003,KD008) VALUES ('20250101','0001','P','PC')"_s);
    EXPECT_TRUE(dm->TruncateTable(u"##SYSKD"_s));
    EXPECT_EQ(rows(u"SYS"_s, u"SELECT COUNT(*) FROM SYSKD"_s), QStringList { u"0"_s });

    EXPECT_TRUE(dm->DoDropTable(u"DEMO"_s, u"CMSML"_s));
    EXPECT_EQ(tables(u"DEMO"_s), QStringList { u"CMSMA"_s });
    // Dropping a table that is already gone returns false without a message.
    EXPECT_FALSE(dm->DoDropTable(u"DEMO"_s, u"CMSML"_s));
    EXPECT_EQ(texts(), QStringList());

    // Names are only ever names.
    EXPECT_FALSE(dm->DoDropTable(u"DEMO]; DROP TABLE DEMO..CMSMA; --"_s, u"CMSMA"_s));
    EXPECT_TRUE(dm->GetAllTableName(u"DEMO]; DROP TABLE DEMO..CMSMA; --"_s, names));
    // Put into a statement unchanged, the "]" would end the bracketed name and the rest would run
    // as SQL. CMSMA still being there shows that it didn't.
    EXPECT_EQ(tables(u"DEMO"_s), QStringList { u"CMSMA"_s });
}

TEST_F(DataModuleInstall, FieldSchemaFromTheFieldDictionary)
{
    // Before the dictionary exists: empty and silent.
    EXPECT_EQ(dm->GetFieldSchema(u"COPTG"_s, u"TG001"_s), QString());
    ASSERT_TRUE(dm->isCheckAndCreateTable(&dm->qrySys, u"ADMMD"_s, true));
    dm->SysConnection.execute(u"INSERT INTO ADMMD (MD001,MD003,MD004,MD005,MD006,MD007) "
                              u"VALUES ('COPTG','TG001','單別','C','4','0'), ('O''K','A','x','y','z','w')"_s);
    // The entry is MD004 to MD007 joined by commas.
    EXPECT_EQ(dm->GetFieldSchema(u"COPTG"_s, u"TG001"_s), u"單別,C,4,0"_s);
    // The quote in the table name must not end the literal in the lookup.
    EXPECT_EQ(dm->GetFieldSchema(u"O'K"_s, u"A"_s), u"x,y,z,w"_s);
    EXPECT_EQ(dm->GetFieldSchema(u"COPTG"_s, u"TG002"_s), QString());
    // The checks share this query, so the lookup has to leave it closed.
    EXPECT_FALSE(dm->qrySys.active());
    EXPECT_EQ(texts(), QStringList());
}

TEST_F(DataModuleInstall, FunctionTextsFollowTheDateKind)
{
    struct Case {
        QString kind, symbol;
        QString date, rocDate, yearMonth, year;
    };
    // One day under each kind. The ROC year is 2025 - 1911 = 114; kind 5 shows it in full and kind
    // 4 shortens it to 14. MyROCDate keeps year, month, day throughout and changes just the
    // separator. A quote as separator tests that it is escaped inside the function text.
    const QList<Case> cases = {
        { QString(), u"'"_s, u"2025'03'14"_s, u"114'03'14"_s, u"2025'03"_s, u"2025"_s },
        { u"1"_s, u"-"_s, u"2025-03-14"_s, u"114-03-14"_s, u"2025-03"_s, u"2025"_s },
        { u"2"_s, u"/"_s, u"03/14/2025"_s, u"114/03/14"_s, u"03/2025"_s, u"2025"_s },
        { u"3"_s, u"."_s, u"14.03.2025"_s, u"114.03.14"_s, u"03.2025"_s, u"2025"_s },
        { u"4"_s, u"/"_s, u"14/03/14"_s, u"114/03/14"_s, u"14/03"_s, u"14"_s },
        { u"5"_s, u"/"_s, u"114/03/14"_s, u"114/03/14"_s, u"114/03"_s, u"114"_s },
    };
    plat::db::Connection company(connectionString(u"DEMO"_s));
    for (const Case &c : cases) {
        for (const auto &[name, text] : TdmBase::SQLFunctionTexts(c.kind, c.symbol)) {
            // From the second case on the functions exist already, and creating one again would
            // fail, so it is dropped first.
            if (!company
                     .select(u"SELECT * FROM sysobjects WHERE name=? AND xtype='FN'"_s,
                         { { plat::db::FieldType::String, 0, name } })
                     .rows.isEmpty())
                company.execute(u"drop function [dbo].["_s + name + u"] "_s);
            company.execute(text);
        }
        // An empty date gives an empty text, hence the comma at the end of the expected line.
        EXPECT_EQ(rows(u"DEMO"_s,
                      u"SELECT dbo.MyDate('20250314'),dbo.MyROCDate('20250314'),dbo.MyYearMonth('202503'),"
                      u"dbo.MyYear('2025'),dbo.MyDate('')"_s),
            QStringList { c.date + u',' + c.rocDate + u',' + c.yearMonth + u',' + c.year + u',' })
            << "SQLFunctionTexts(" << c.kind.toStdString() << ", " << c.symbol.toStdString() << ")";
    }
    // The functions of the last case, kind 5, are still installed. MyMask keeps the first 3 and
    // last 2 characters, so 10 letters get 5 stars, while ABCD is shorter than 3 + 2 and stays as
    // it is. 16 March 2025 is a Sunday and the 14th a Friday.
    EXPECT_EQ(rows(u"DEMO"_s,
                  u"SELECT dbo.MyTime('0905'),dbo.SQLDate('20250314'),dbo.MyBoolean('Y'),dbo.MyBoolean(''),"
                  u"dbo.MyCWeek('20250316'),dbo.MyCWeek('20250314'),dbo.MyMask('ABCDEFGHIJ',3,'*',2),"
                  u"dbo.MyMask('ABCD',3,'*',2),dbo.MyPercent(0.1234,1)"_s),
        QStringList { u"09:05,2025-03-14,1,0,<日>,<五>,ABC*****IJ,ABCD,12.3%"_s });
    // 2005 - 1911 = 94, padded to three digits.
    EXPECT_EQ(rows(u"DEMO"_s, u"SELECT dbo.MyROCDate('20050102'),dbo.MyYear('')"_s),
        QStringList { u"094/01/02,"_s });
}

TEST_F(DataModuleInstall, FunctionsAreInstalledThroughTheCounterModule)
{
    {
        plat::db::Connection company(connectionString(u"DEMO"_s));
        // MA001 holds the date kind and MA002 the separator that the installed functions follow.
        company.execute(u"INSERT INTO CMSMA (MA001,MA002) VALUES ('5','/')"_s);
    }
    // The second pass installs over the functions of the first, so it also tests their
    // replacement.
    for (const QString &symbol : { u"/"_s, u"-"_s }) {
        dm->Query1.setSQL(u"UPDATE CMSMA SET MA002='"_s + symbol + u"'"_s);
        dm->Query1.execSQL();
        try {
            EXPECT_TRUE(dm->InstallSQLFunction());
        } catch (const plat::Error &e) {
            // Only this message skips the test; any other error is thrown on and fails it.
            if (e.message().endsWith(u"not built yet"_s))
                GTEST_SKIP() << e.message().toStdString();
            throw;
        }
        EXPECT_EQ(rows(u"DEMO"_s, u"SELECT dbo.MyDate('20250314'),dbo.myPercent(0.5,0)"_s),
            QStringList { u"114"_s + symbol + u"03"_s + symbol + u"14,50%"_s })
            << "InstallSQLFunction(" << symbol.toStdString() << ")";
    }
    EXPECT_EQ(texts(), QStringList());
}
