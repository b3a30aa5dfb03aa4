#include "mig/MigFixture.h"

#include "exchange/TAXPB119Job.h"
#include "exchange/TAXPB83Job.h"
#include "exchange/TAXPB85Job.h"
#include "exchange/TAXPB86Job.h"
#include "exchange/TAXPB92Job.h"
#include "exchange/TAXZB01Job.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobRegistry.h"
#include "jobs/PostingHost.h"
#include "platform/workbook/Workbook.h"
#include "support/WaitBound.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <unistd.h>

using namespace qntest;

namespace {

const QString kA0201Message
    = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<CancelInvoice xmlns=\"urn:GEINV:eInvoiceMessage:A0201:3.1\">"
      "<CancelInvoiceNumber>AC00000009</CancelInvoiceNumber><InvoiceDate>20240309</InvoiceDate>"
      "<BuyerId> 12345675 </BuyerId><SellerId>22099131</SellerId>"
      "<CancelDate>20240310</CancelDate><CancelTime>11:12:13</CancelTime>"
      "<CancelReason> 開立錯誤 </CancelReason><Remark>備註</Remark></CancelInvoice>"_s;

// A B0101 allowance with the given number, type and lines.
QString allowance(const QString &number, const QString &type, const QString &lines)
{
    return u"<Allowance xmlns=\"urn:GEINV:eInvoiceMessage:B0101:3.1\"><Main>"
           "<AllowanceNumber>"_s
        + number
        + u"</AllowanceNumber><AllowanceDate>20240312</AllowanceDate>"
          "<Seller><Identifier>22099131</Identifier><Name> 賣方公司 "
          "</Name><CustomerNumber>K9</CustomerNumber></Seller>"
          "<Buyer><Identifier>12345675</Identifier><Name>買方公司</Name></Buyer>"
          "<AllowanceType>"_s
        + type + u"</AllowanceType></Main><Details>"_s + lines
        + u"</Details><Amount><TaxAmount>5</TaxAmount><TotalAmount>105</TotalAmount></Amount></Allowance>"_s;
}

QString allowanceLine(const QString &sequence, const QString &amount, const QString &original = QString())
{
    return u"<ProductItem><OriginalInvoiceDate>20240301</"
           u"OriginalInvoiceDate><OriginalInvoiceNumber>AC00000001</OriginalInvoiceNumber>"
           "<OriginalDescription>品名</OriginalDescription><Quantity>1</Quantity><UnitPrice>100</UnitPrice>"
           "<Amount>"_s
        + amount + u"</Amount><Tax>5</Tax><AllowanceSequenceNumber>"_s + sequence
        + u"</AllowanceSequenceNumber>"_s
        + (original.isEmpty() ? QString()
                              : u"<OriginalSequenceNumber>"_s + original + u"</OriginalSequenceNumber>"_s)
        + u"<TaxType>1</TaxType></ProductItem>"_s;
}

// An A0101 invoice with a prefix on every element and the given item sequence numbers.
QString invoice(const QString &number, const QStringList &sequences)
{
    QString items;
    for (const QString &sequence : sequences)
        items += u"<p:ProductItem><p:Description> 品名"_s + sequence
            + u" </p:Description><p:Quantity>2</p:Quantity>"
              "<p:UnitPrice>50</p:UnitPrice><p:Amount>100</p:Amount><p:SequenceNumber>"_s
            + sequence + u"</p:SequenceNumber><p:Unit> PCS </p:Unit></p:ProductItem>"_s;
    return u"<p:Invoice xmlns:p=\"urn:GEINV:eInvoiceMessage:A0101:3.1\"><p:Main>"
           "<p:InvoiceNumber>"_s
        + number
        + u"</p:InvoiceNumber><p:InvoiceDate>20240315</p:InvoiceDate><p:InvoiceTime>10:00:00</p:InvoiceTime>"
          "<p:Seller><p:Identifier> 22099131 </p:Identifier><p:Name> 賣方 </p:Name></p:Seller>"
          "<p:Buyer><p:Identifier>12345675</p:Identifier><p:Name>買方</p:Name></p:Buyer></p:Main>"
          "<p:Details>"_s
        + items
        + u"</p:Details><p:Amount><p:SalesAmount> 300 </p:SalesAmount><p:TaxAmount>15</p:TaxAmount>"
          "<p:TotalAmount>315</p:TotalAmount><p:TaxRate>0.05</p:TaxRate></p:Amount></p:Invoice>"_s;
}

// The posting factory of a test: records every call, refuses the documents listed.
class RecordingHost : public PostingHost {
public:
    QStringList calls;
    QStringList refused; // "type-number"
    bool ConfirmByTxnCode(
        const QVariantList &xOption, QObject *, QString &xErrMsg, TDataSet *, QString &) override
    {
        QStringList call;
        for (const QVariant &value : xOption)
            call << (value.typeId() == QMetaType::QVariantList ? u'[' + value.toStringList().join(u',') + u']'
                                                               : value.toString());
        calls << call.join(u'|');
        const QVariantList run = xOption.value(5).toList();
        if (!refused.contains(run.value(3).toString() + u'-' + run.value(4).toString()))
            return true;
        xErrMsg = u"找不到確認段:"_s + xOption.value(0).toString();
        return false;
    }
};

QString reject(const QString &number, const QString &seller = u"12345675"_s)
{
    return u"<RejectInvoice xmlns=\"urn:GEINV:eInvoiceMessage:A0301:3.1\"><RejectInvoiceNumber>"_s + number
        + u"</RejectInvoiceNumber><InvoiceDate>20240305</InvoiceDate><BuyerId>22099131</BuyerId><SellerId>"_s
        + seller
        + u"</SellerId><RejectDate>20240307</RejectDate><RejectTime>15:00:00</RejectTime>"
          "<RejectReason>數量錯誤</RejectReason></RejectInvoice>"_s;
}

class ReceiveJobsTest : public MigFixture {
protected:
    QStringList systemTables() const override
    {
        return MigFixture::systemTables() + QStringList { u"SYSUser"_s };
    }
    void SetUp() override
    {
        MigFixture::SetUp();
        runScript(dm->ADOConnection1, u"schema/company/TAXMC.SQL"_s);
        for (const QString &program : { u"TAXPB83"_s, u"TAXPB85"_s, u"TAXPB86"_s, u"TAXPB92"_s, u"TAXPB119"_s,
                 u"TAXPB125"_s, u"TAXPB126"_s, u"TAXPB127"_s, u"TAXPB128"_s, u"TAXPB129"_s, u"TAXPB130"_s,
                 u"TAXPB134"_s, u"TAXPB87"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        loadFixture(u"tests/exchange/Receives.SQL"_s);
        recv = root.path() + u"/RecvTarget/X"_s;
        done = root.path() + u"/RecvTarget/BAK/X"_s;
        QDir().mkpath(recv);
    }
    void put(const QString &name, const QString &text)
    {
        QFile file(recv + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // The job prepared and run over the two folders with the further options.
    template<class T> std::unique_ptr<T> run(std::unique_ptr<T> j, const QString &options = QString())
    {
        EXPECT_TRUE(j->Prepare()) << texts().join(u'|').toStdString();
        // The further options come first: they win over the folders.
        j->Options = JobOptions::parse((options.isEmpty() ? QString() : options + u"||"_s) + u"edPathXML="_s
            + recv + u"||edSucessPath="_s + done);
        j->Execute();
        return j;
    }
    std::unique_ptr<TAXZB01Job> receive(const QString &code, const QString &options = QString())
    {
        return run(std::make_unique<TAXZB01Job>(dm.get(), code), options);
    }
    // The result lines without the error and warning lines' date and time.
    static QStringList lines(const BatchJob &j)
    {
        QStringList result;
        for (QString line : j.ResultLines()) {
            static const QRegularExpression stamp(u"^(XXX|WWW) \\S+ \\S+ "_s);
            result << line.replace(stamp, u"\\1 "_s);
        }
        return result;
    }
    QString recv, done;
};

// One table of the messages of the ancestor's program codes: the columns staged.
TEST_F(ReceiveJobsTest, StagesEachMessageOfTheAncestorCodes)
{
    const QString columns
        = u"SELECT WC001,WC002,WC003,WC004,WC005,WC006,WC015,WC030,WC036,WC039,WC040,WC041,WC043,WC044,WC045,"
          "WC046,WC047,WC053,WC057,WC059,WC068,WC085,WC087,WC088,WC090 FROM TAXWC"_s;
    struct Case {
        QString code, file, row, numberLine;
    };
    const Case cases[] = {
        { u"TAXPB126"_s, kA0201Message,
            u"AC00000009|A0201|202403|20240309|12345675|22099131||07|TWD|20240310|11:12:13|Y||開立錯誤|||1|"
            u"備註|XML|"
            "||N|||2"_s,
            u"發票號碼/折讓單號:AC00000009"_s },
        { u"TAXPB125"_s,
            u"<RejectInvoiceConfirm "
            u"xmlns=\"urn:GEINV:eInvoiceMessage:A0302:3.1\"><RejectInvoiceNumber>AC00000008"
            "</RejectInvoiceNumber><InvoiceDate>20240308</InvoiceDate><BuyerId>12345675</"
            "BuyerId><SellerId>22099131"
            "</SellerId><RejectDate>20240311</RejectDate><RejectTime>08:00:00</RejectTime><Remark> ok "
            "</Remark>"
            "</RejectInvoiceConfirm>"_s,
            u"AC00000008|A0302|202403|20240308|12345675|22099131||07|TWD|||N|||||3|ok|XML|||N|20240311|08:00:00|2"_s,
            u"發票號碼/折讓單號:AC00000008"_s },
        { u"TAXPB129"_s,
            u"<CancelAllowance><CancelAllowanceNumber>1232024030000050</"
            u"CancelAllowanceNumber><AllowanceDate>20240313"
            "</AllowanceDate><BuyerId>12345675</BuyerId><SellerId>22099131</SellerId><CancelDate>20240314</"
            "CancelDate>"
            "<CancelTime>14:00:00</CancelTime><CancelReason>退貨</CancelReason></CancelAllowance>"_s,
            u"1232024030000050|B0201|202403|20240313|12345675|22099131||07|TWD|20240314|14:00:00|Y||退貨|||1|"
            u"|XML|||N"
            "|||2"_s,
            u"折讓通知單號:1232024030000050"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
        put(u"M.XML"_s, c.file);
        auto j = receive(c.code);
        EXPECT_EQ(column(columns), QStringList { c.row });
        EXPECT_EQ(j->FCommits, 1);
        EXPECT_TRUE(lines(*j).contains(c.numberLine)) << j->resultText().toStdString();
        EXPECT_TRUE(lines(*j).contains(u"    M.XML 匯入成功"_s));
        EXPECT_EQ(files(done), QStringList { u"M.XML"_s });
        EXPECT_TRUE(files(recv).isEmpty());
    }
}

// The files of the folder: any case of ".XML", no sub-folder, in name order; a file
// that cannot be read stays for the next run, the others are taken.
TEST_F(ReceiveJobsTest, TakesTheFolderFileByFile)
{
    put(u"a.xml"_s, kA0201Message);
    put(u"b.XML"_s, u"<Invoice><Main/></Invoice>"_s); // another message
    put(u"c.XML"_s, u"<CancelInvoice><CancelInvoiceNumber>AC"_s); // still being written
    put(u"d.XML"_s,
        u"<!DOCTYPE CancelInvoice [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><CancelInvoice>"
        "<CancelInvoiceNumber>&x;</CancelInvoiceNumber></CancelInvoice>"_s);
    put(u"e.txt"_s, kA0201Message);
    QDir().mkpath(recv + u"/sub.XML"_s);
    put(u"sub.XML/f.XML"_s, kA0201Message);
    auto j = receive(u"TAXPB126"_s);

    const QStringList result = lines(*j);
    const auto at = [&](const QString &line) { return result.indexOf(line); };
    EXPECT_LT(at(u"    a.xml 匯入成功"_s), at(u"XXX  b.XML 匯入失敗"_s));
    EXPECT_LT(at(u"XXX  b.XML 匯入失敗"_s), at(u"XXX  c.XML 匯入失敗"_s));
    EXPECT_LT(at(u"XXX  c.XML 匯入失敗"_s), at(u"XXX  d.XML 匯入失敗"_s));
    EXPECT_TRUE(result.contains(u"XXX  XML Node 讀取失敗!根節點為 Invoice,應為 CancelInvoice"_s))
        << j->resultText().toStdString();
    EXPECT_EQ(result.filter(u"XML 載入失敗!"_s).size(), 2);
    EXPECT_EQ(files(done), QStringList { u"a.xml"_s });
    EXPECT_EQ(
        files(recv), (QStringList { u"b.XML"_s, u"c.XML"_s, u"d.XML"_s, u"e.txt"_s, u"sub.XML/f.XML"_s }));
    EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC"_s), QStringList { u"AC00000009"_s });
    EXPECT_EQ(j->FCommits, 1);
    EXPECT_EQ(j->FErrors, 6);
    // Each refused file counts as a failure of the run.
    EXPECT_EQ(j->FRollBacks, 3);
    EXPECT_TRUE(j->ResultLines().last().startsWith(u"========["_s));
    EXPECT_TRUE(result.filter(u"處理結果 成功(Commits): 1 筆, 失敗(RollBacks): 3 筆"_s).size() == 1)
        << j->resultText().toStdString();

    // A failed file is taken again by the next run; a trailing separator changes nothing.
    auto again = run(std::make_unique<TAXZB01Job>(dm.get(), u"TAXPB126"_s), u"edPathXML="_s + recv + u"/"_s);
    EXPECT_EQ(lines(*again).filter(u"匯入失敗"_s).size(), 3);
}

// A message received again replaces what was staged: the warning of the header
// messages, exactly the lines of the second allowance, the success file replaced.
TEST_F(ReceiveJobsTest, ReplacesWhatWasStagedBefore)
{
    put(u"M.XML"_s, kA0201Message);
    receive(u"TAXPB126"_s);
    put(u"M.XML"_s, QString(kA0201Message).replace(u"備註"_s, u"第二次"_s));
    auto j = receive(u"TAXPB126"_s);
    EXPECT_TRUE(lines(*j).contains(u"WWW AC00000009已存在.已刪除暫存 重新匯入!"_s));
    EXPECT_EQ(j->FWarnings, 1);
    EXPECT_EQ(column(u"SELECT WC053 FROM TAXWC"_s), QStringList { u"第二次"_s });
    EXPECT_EQ(bytes(done + u"/M.XML"_s), QString(kA0201Message).replace(u"備註"_s, u"第二次"_s).toUtf8());

    const QString number = u"1232024030000060"_s;
    put(u"B.XML"_s,
        allowance(number, u"2"_s, allowanceLine(u"1"_s, u"100"_s) + allowanceLine(u"2"_s, u"50"_s)));
    receive(u"TAXPB127"_s);
    put(u"B.XML"_s, allowance(number, u"2"_s, allowanceLine(u"7"_s, u"100"_s)));
    auto second = receive(u"TAXPB127"_s);
    EXPECT_EQ(lines(*second).filter(u"WWW"_s), QStringList {});
    EXPECT_EQ(column(u"SELECT WD004 FROM TAXWD WHERE WD001='"_s + number + u"'"_s), QStringList { u"007"_s });
}

// The allowance notice: header and lines as converted; the type of the other side
// is staged with its error, a missing number or an amount that is no number is not.
TEST_F(ReceiveJobsTest, StagesTheAllowanceNotice)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 20), QTime(16, 5, 9)));
    put(u"1.XML"_s,
        allowance(u"1232024030000061"_s, u"1"_s,
            allowanceLine(u"1"_s, u"100"_s) + allowanceLine(u"1234"_s, u"20.5"_s)
                + allowanceLine(u"3"_s, u"30"_s, u"4"_s)));
    put(u"2.XML"_s, allowance(u"1232024030000062"_s, u"2"_s, allowanceLine(u"1"_s, u"1O0"_s)));
    put(u"3.XML"_s, allowance(QString(), u"2"_s, allowanceLine(u"1"_s, u"100"_s)));
    put(u"4.XML"_s, allowance(u"1232024030000064"_s, u"2"_s, allowanceLine(u"x"_s, u"100"_s)));
    auto j = receive(u"TAXPB127"_s);

    EXPECT_EQ(column(u"SELECT WC001,WC003,WC004,WC005,WC006,WC016,WC045,WC046,WC048,WC059,WC060,WC063,WC064 "
                     "FROM TAXWC"_s),
        QStringList {
            u"1232024030000061|202403|20240312|12345675|22099131|賣方公司|20240320|16:05:09|K9|1|0|5|105"_s });
    EXPECT_EQ(
        column(u"SELECT WD004,WD005,WD006,WD007,WD010,WD013,WD014,WD015,WD016 FROM TAXWD ORDER BY WD004"_s),
        (QStringList { u"001|20240301|1|品名|100|AC00000001|5|000|105"_s,
            u"003|20240301|1|品名|30|AC00000001|5|004|35"_s,
            u"1234|20240301|1|品名|20.5|AC00000001|5|001|25.5"_s }));
    const QStringList result = lines(*j);
    EXPECT_EQ(result.filter(u"折讓種類 AllowanceType XML 跟程式不一致!"_s).size(), 1);
    EXPECT_TRUE(result.contains(u"XXX  INSERT DETAIL ERROR'1O0' is not a valid floating point value"_s))
        << j->resultText().toStdString();
    EXPECT_TRUE(result.contains(u"XXX  折讓通知單號空白,XML檔有問題!"_s));
    EXPECT_TRUE(result.contains(u"XXX  INSERT DETAIL ERROR'x' is not a valid integer value"_s));
    EXPECT_EQ(files(done), QStringList { u"1.XML"_s });
    EXPECT_EQ(files(recv), (QStringList { u"2.XML"_s, u"3.XML"_s, u"4.XML"_s }));
    EXPECT_EQ(j->FCommits, 1);
}

// The invoice of the buyer's job: trimmed values, the receive stamp of the clock,
// a line per item in document order; a line that cannot be inserted keeps the
// whole file out and the next file is still taken.
TEST_F(ReceiveJobsTest, StagesReceivedInvoicesWithTheirLines)
{
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 21), QTime(9, 0, 1)));
    put(u"1.XML"_s, invoice(u"AC00000071"_s, { u"3"_s, u"1"_s, u"2"_s }));
    put(u"2.XML"_s, invoice(u"AC00000072"_s, { u"1"_s, u"1"_s }));
    put(u"3.XML"_s, invoice(u"AC00000073"_s, { u"1"_s }));
    auto j = run(std::make_unique<TAXPB119Job>(dm.get()));

    EXPECT_EQ(column(u"SELECT WC001,WC003,WC005,WC006,WC008,WC015,WC016,WC045,WC046,WC047,WC058,WC060,WC083,"
                     "WC085,WC090 FROM TAXWC ORDER BY WC001"_s),
        (QStringList {
            u"AC00000071|202403|12345675|22099131|1|1|賣方|20240321|09:00:01|3|10:00:00|300|N|N|2"_s,
            u"AC00000073|202403|12345675|22099131|1|1|賣方|20240321|09:00:01|3|10:00:00|300|N|N|2"_s }));
    EXPECT_EQ(column(u"SELECT WD004,WD007,WD012 FROM TAXWD WHERE WD001='AC00000071' ORDER BY WD004"_s),
        (QStringList { u"1|品名1|PCS"_s, u"2|品名2|PCS"_s, u"3|品名3|PCS"_s }));
    const QStringList result = lines(*j);
    EXPECT_EQ(result.filter(u"INSERT DETAIL ERROR"_s).size(), 1) << j->resultText().toStdString();
    EXPECT_TRUE(result.contains(u"XXX 2.XML 匯入失敗"_s));
    EXPECT_EQ(files(recv), QStringList { u"2.XML"_s });
    EXPECT_EQ(j->FCommits, 2);

    // Received again: header and lines replaced, stamped with the new day.
    plat::ScopedFixedClock later(QDateTime(QDate(2024, 3, 22), QTime(8, 0)));
    put(u"1.XML"_s, invoice(u"AC00000071"_s, { u"5"_s }));
    run(std::make_unique<TAXPB119Job>(dm.get()));
    EXPECT_EQ(column(u"SELECT WD004 FROM TAXWD WHERE WD001='AC00000071'"_s), QStringList { u"5"_s });
    EXPECT_EQ(column(u"SELECT WC045 FROM TAXWC WHERE WC001='AC00000071'"_s), QStringList { u"20240322"_s });
}

// A partner's value longer than its column takes is refused, named with its
// length, in a moment: no statement is tried with it, no line quotes it whole,
// and the next file is still taken.
TEST_F(ReceiveJobsTest, AValueLongerThanItsColumnRefusesItsFileAtOnce)
{
    const QString huge(1024 * 1024, u'備');
    put(u"1.XML"_s,
        invoice(u"AC00000081"_s, { u"1"_s })
            .replace(u"<p:Unit>"_s, u"<p:Remark>"_s + huge + u"</p:Remark><p:Unit>"_s));
    put(u"2.XML"_s, invoice(u"AC00000082"_s, { u"1"_s }));
    WaitBound bound("the run over the file with the long value to end", 60);
    auto j = run(std::make_unique<TAXPB119Job>(dm.get()));
    bound.done();
    const QStringList result = lines(*j);
    EXPECT_EQ(result.filter(u"XML 欄位 Remark 長度 1048576 超過上限 255"_s).size(), 1)
        << j->resultText().left(3000).toStdString();
    EXPECT_TRUE(result.contains(u"XXX 1.XML 匯入失敗"_s));
    for (const QString &line : result)
        EXPECT_LT(line.size(), 2100);
    EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC"_s), QStringList { u"AC00000082"_s });
    EXPECT_EQ(files(recv), QStringList { u"1.XML"_s });
    EXPECT_EQ(j->FRollBacks, 1);
}

// The ancestor's readers of the codes with jobs of their own, through a job of
// such a code: A0101 with the defaults of the ancestor, A0102 and A0301 trimmed.
TEST_F(ReceiveJobsTest, AncestorReadsTheMessagesOfTheOtherCodes)
{
    put(u"1.XML"_s, invoice(u"AC00000081"_s, { u"1"_s }));
    auto j = receive(u"TAXPB119"_s);
    EXPECT_EQ(column(u"SELECT WC001,WC002,WC030,WC045,WC047,WC057,WC085 FROM TAXWC"_s),
        QStringList { u"AC00000081|A0101|07||3|XML|N"_s });
    EXPECT_TRUE(lines(*j).contains(u"發票號碼/折讓單號:AC00000081"_s));

    put(u"2.XML"_s,
        u"<InvoiceConfirm><InvoiceNumber>AC00000082</InvoiceNumber><InvoiceDate>20240316</InvoiceDate>"
        "<BuyerId> 12345675</BuyerId><ReceiveDate>20240317</ReceiveDate><ReceiveTime>12:00:00</ReceiveTime>"
        "<BuyerRemark> 1 </BuyerRemark></InvoiceConfirm>"_s);
    receive(u"TAXPB83"_s);
    put(u"3.XML"_s,
        u"<RejectInvoice><RejectInvoiceNumber>AC00000083</RejectInvoiceNumber><InvoiceDate>20240316</"
        u"InvoiceDate>"
        "<RejectDate>20240318</RejectDate><RejectTime>13:00:00</RejectTime><RejectReason> 金額錯誤 "
        "</RejectReason>"
        "</RejectInvoice>"_s);
    receive(u"TAXPB86"_s);
    EXPECT_EQ(
        column(
            u"SELECT WC001,WC002,WC005,WC015,WC045,WC046,WC068,WC087,WC088 FROM TAXWC WHERE WC002<>'A0101' "
            "ORDER BY WC001"_s),
        (QStringList { u"AC00000082|A0102|12345675|1|20240317|12:00:00|||"_s,
            u"AC00000083|A0301|||||金額錯誤|20240318|13:00:00"_s }));
}

// The allowance confirmations of the ancestor write TAXMC in the file's
// transaction: B0102 of TAXPB134 on the seller's allowance, B0202 on the buyer's.
TEST_F(ReceiveJobsTest, AllowanceConfirmationsWriteTheAllowance)
{
    put(u"1.XML"_s,
        u"<AllowanceConfirm><AllowanceNumber>1232024030000041</AllowanceNumber><AllowanceDate>20240305"
        "</AllowanceDate><ReceiveDate>20240306</ReceiveDate><ReceiveTime>07:08:09</ReceiveTime>"
        "<AllowanceType>2</AllowanceType></AllowanceConfirm>"_s);
    receive(u"TAXPB134"_s);
    put(u"2.XML"_s,
        u"<CancelAllowanceConfirm><CancelAllowanceNumber>1232024030000043</CancelAllowanceNumber>"
        "<AllowanceDate>20240305</AllowanceDate><CancelDate>20240307</CancelDate></CancelAllowanceConfirm>"_s);
    receive(u"TAXPB130"_s);
    EXPECT_EQ(column(u"SELECT MC006,MC004,MC271,MC273,MC274 FROM TAXMC ORDER BY MC006"_s),
        (QStringList { u"0000041|23|N||"_s, u"0000042|33|N|20240306|07:08:09"_s, u"0000043|23|Y||"_s,
            u"0000044|33|N||"_s }));
    EXPECT_EQ(column(u"SELECT WC001,WC002,WC039,WC040,WC059 FROM TAXWC ORDER BY WC002"_s),
        (QStringList {
            u"1232024030000041|B0102|20240306|07:08:09|2"_s, u"1232024030000043|B0202|20240307||"_s }));

    // A failing update keeps the whole file out, and the next file is still taken.
    dm->ADOConnection1.execute(u"DROP TABLE TAXMC"_s);
    put(u"3.XML"_s,
        QString(u"<AllowanceConfirm><AllowanceNumber>1232024030000045</AllowanceNumber>"
                "<AllowanceDate>20240305</AllowanceDate></AllowanceConfirm>"_s));
    put(u"4.XML"_s, kA0201Message);
    auto j = receive(u"TAXPB134"_s);
    EXPECT_TRUE(lines(*j).contains(u"XXX  3.XML 匯入失敗"_s)) << j->resultText().toStdString();
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWC WHERE WC001='1232024030000045'"_s), QStringList { u"0"_s });
    EXPECT_EQ(files(recv), (QStringList { u"3.XML"_s, u"4.XML"_s }));
}

// A success folder that cannot take the file: the rows are staged, the file stays
// and the next run stages it again.
TEST_F(ReceiveJobsTest, FileStaysWhenItCannotBeMoved)
{
    QFile blocker(root.path() + u"/blocker"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    put(u"M.XML"_s, kA0201Message);
    auto j = receive(u"TAXPB126"_s, u"edSucessPath="_s + root.path() + u"/blocker/BAK"_s);
    EXPECT_EQ(lines(*j).filter(u"XXX  M.XML複製錯誤:"_s).size(), 1) << j->resultText().toStdString();
    EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC"_s), QStringList { u"AC00000009"_s });
    EXPECT_EQ(files(recv), QStringList { u"M.XML"_s });

    auto again = receive(u"TAXPB126"_s);
    EXPECT_TRUE(lines(*again).contains(u"WWW AC00000009已存在.已刪除暫存 重新匯入!"_s));
    EXPECT_EQ(files(done), QStringList { u"M.XML"_s });
}

// The void confirmations of the seller: only slips uploaded, voided and
// void-uploaded, only bills voided at the message's date and time.
TEST_F(ReceiveJobsTest, VoidConfirmationsMarkTheVoidedDocuments)
{
    const QString a0202
        = u"<CancelInvoiceConfirm xmlns=\"urn:GEINV:eInvoiceMessage:A0202:3.1\">"
          "<CancelInvoiceNumber>AC00000001</CancelInvoiceNumber><InvoiceDate>20240301</InvoiceDate>"
          "<BuyerId>22099131</BuyerId><SellerId>12345675</SellerId><CancelDate>20240305</CancelDate>"
          "<CancelTime>09:00:00</CancelTime></CancelInvoiceConfirm>"_s;
    put(u"1.XML"_s, QString(a0202).replace(u"AC00000001"_s, u"AC00000099"_s));
    put(u"2.XML"_s, a0202);
    auto j = run(std::make_unique<TAXPB85Job>(dm.get()));

    EXPECT_EQ(column(u"SELECT TG002,TG271 FROM COPTG WHERE TG014='AC00000001' ORDER BY TG002"_s),
        (QStringList { u"20240301001|Y"_s, u"20240301002|N"_s }));
    EXPECT_EQ(column(u"SELECT TA002,TA271 FROM ACRTA WHERE TA015='AC00000001' ORDER BY TA002"_s),
        (QStringList { u"20240331001|Y"_s, u"20240331002|N"_s }));
    const QString dashes(54, u'-');
    const QStringList result = lines(*j);
    EXPECT_EQ(result.mid(result.indexOf(u"    2.XML 匯入成功"_s) + 1, 8),
        (QStringList { dashes, u"發票號碼AC00000001"_s, u"結帳單6101-20240331001"_s,
            u"銷貨單2301-20240301001"_s, dashes, dashes, u"發票號碼AC00000099"_s, dashes }));
    EXPECT_EQ(column(u"SELECT WC001,WC002,WC039,WC040,WC047,WC057 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"AC00000001|A0202|20240305|09:00:00|3|COPTG"_s,
            u"AC00000099|A0202|20240305|09:00:00|3|COPTG"_s }));
    EXPECT_EQ(j->FCommits, 2);

    // Without the write-back: staged and moved, nothing marked, no commit.
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG271='N'"_s);
    put(u"2.XML"_s, a0202);
    auto off = run(std::make_unique<TAXPB85Job>(dm.get()), u"chkUPDATE=N"_s);
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM COPTG WHERE TG271='Y'"_s), QStringList { u"0"_s });
    EXPECT_EQ(off->FCommits, 0);
    EXPECT_TRUE(files(recv).isEmpty());
}

// The seller's receive confirmations: the receive date and time only where none is yet.
TEST_F(ReceiveJobsTest, ReceiveConfirmationsStampDocumentsOnce)
{
    put(u"1.XML"_s,
        u"<InvoiceConfirm><InvoiceNumber>AC00000002</InvoiceNumber><InvoiceDate>20240302</InvoiceDate>"
        "<BuyerId>22099131</BuyerId><SellerId>12345675</SellerId><ReceiveDate>20240304</ReceiveDate>"
        "<ReceiveTime>11:00:00</ReceiveTime><BondedAreaConfirm>1</BondedAreaConfirm></InvoiceConfirm>"_s);
    auto j = run(std::make_unique<TAXPB83Job>(dm.get()));
    EXPECT_EQ(column(u"SELECT TG002,TG265,TG266 FROM COPTG WHERE TG014='AC00000002' ORDER BY TG002"_s),
        (QStringList {
            u"20240302001|20240304|11:00:00"_s, u"20240302002|20240303|10:00:00"_s, u"20240302003||"_s }));
    EXPECT_EQ(column(u"SELECT TA265,TA266 FROM ACRTA WHERE TA015='AC00000002'"_s),
        QStringList { u"20240304|11:00:00"_s });
    const QStringList result = lines(*j);
    const int at = result.indexOf(u"WWW 發票號碼AC00000002"_s);
    ASSERT_GT(at, 0) << j->resultText().toStdString();
    EXPECT_EQ(result.mid(at + 1, 3),
        (QStringList {
            u"結帳單6101-20240331003"_s, u"銷貨單2301-20240302001"_s, u"銷貨單2301-20240302002"_s }));
    EXPECT_EQ(column(u"SELECT WC054,WC045 FROM TAXWC"_s), QStringList { u"1|20240304"_s });
    EXPECT_EQ(j->FCommits, 1);
}

// The allowance confirmations of either side: every allowance of the number;
// an unknown number is told.
TEST_F(ReceiveJobsTest, AllowanceConfirmationsOfEitherSide)
{
    put(u"1.XML"_s,
        u"<AllowanceConfirm><AllowanceNumber>1232024030000041</AllowanceNumber><AllowanceDate>20240305"
        "</AllowanceDate><ReceiveTime>07:00:00</ReceiveTime><AllowanceType>1</AllowanceType></AllowanceConfirm>"_s);
    put(u"2.XML"_s,
        u"<AllowanceConfirm><AllowanceNumber>1232024030000099</AllowanceNumber><AllowanceDate>20240305"
        "</AllowanceDate></AllowanceConfirm>"_s);
    auto j = run(std::make_unique<TAXPB92Job>(dm.get()));
    EXPECT_EQ(column(u"SELECT MC006,MC273,MC274 FROM TAXMC WHERE MC211='1232024030000041' ORDER BY MC006"_s),
        (QStringList { u"0000041||07:00:00"_s, u"0000042||07:00:00"_s }));
    const QStringList result = lines(*j);
    EXPECT_TRUE(result.contains(u"接收成功 折讓證明單號:1232024030000041"_s));
    EXPECT_TRUE(result.contains(u"XXX  接收但找不到折讓證明單. 接收折讓證明單號:1232024030000099"_s));
    EXPECT_EQ(column(u"SELECT WC043,WC057,WC059 FROM TAXWC ORDER BY WC001"_s),
        (QStringList { u"1|TAXMC|1"_s, u"|TAXMC|1"_s }));
    EXPECT_EQ(j->FCommits, 2);
}

// An answer marks its voucher only where that voucher's company and month are whole: a
// month another job left half made keeps the answer's file for the next run, with the
// months and the job named; a mark of another company or month holds nothing.
TEST_F(ReceiveJobsTest, AnAnswerIsHeldOnlyByItsVouchersHalfMadeMonth)
{
    const QString confirm
        = u"<AllowanceConfirm><AllowanceNumber>1232024030000041</AllowanceNumber><AllowanceDate>20240305"
          "</AllowanceDate><ReceiveDate>20240306</ReceiveDate><ReceiveTime>07:08:09</ReceiveTime>"
          "<AllowanceType>2</AllowanceType></AllowanceConfirm>"_s;
    const QString refusal = u"XXX 期間 202403 (申報公司 C01) 之憑證尚未產生完成(TAXPB02 未執行完畢)"_s;
    const struct {
        const char *name;
        const char16_t *company, *month;
        bool held;
    } cases[] = {
        { "another company's month", u"C02", u"202403", false },
        { "the company's other month", u"C01", u"202402", false },
        { "the voucher's month", u"C01", u"202403", true },
    };
    for (const bool staged : { false, true })
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(staged ? "TAXPB92, " : "TAXPB134, ") + c.name);
            dm->ADOConnection1.execute(u"DELETE FROM TAXMCRUN"_s);
            dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
            dm->ADOConnection1.execute(u"UPDATE TAXMC SET MC273='',MC274=''"_s);
            dm->ADOConnection1.execute(u"INSERT INTO TAXMCRUN (JOB,MC001,FIRSTM,LASTM) VALUES ('TAXPB02','"_s
                + QString::fromUtf16(c.company) + u"','"_s + QString::fromUtf16(c.month) + u"','"_s
                + QString::fromUtf16(c.month) + u"')"_s);
            put(u"1.XML"_s, confirm);
            std::unique_ptr<BatchJob> j;
            if (staged)
                j = run(std::make_unique<TAXPB92Job>(dm.get()));
            else
                j = receive(u"TAXPB134"_s);
            EXPECT_EQ(j->resultText().contains(refusal), c.held) << j->resultText().toStdString();
            EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXMC WHERE MC274='07:08:09'"_s),
                QStringList { c.held ? u"0"_s
                        : staged     ? u"2"_s
                                     : u"1"_s });
            // A file held stays for the next run.
            EXPECT_EQ(files(recv), c.held ? QStringList { u"1.XML"_s } : QStringList {});
            QFile::remove(recv + u"/1.XML"_s);
        }
}

// The default folders of the ancestor's codes lie on the Turnkey share once the
// site names its host; before that nothing is stored.
TEST_F(ReceiveJobsTest, DefaultFoldersOnTheTurnkeyShare)
{
    auto before = std::make_unique<TAXZB01Job>(dm.get(), u"TAXPB125"_s);
    ASSERT_TRUE(before->Prepare());
    EXPECT_EQ(before->Option(u"edPathXML"_s), QString());
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM CMSKB WHERE KB001 LIKE 'TAXPB125%'"_s), QStringList { u"0"_s });

    dm->DoSetCMSKB(u"_TURNKEY_HOST"_s, u"tk01"_s, u"C"_s, QString());
    auto after = std::make_unique<TAXZB01Job>(dm.get(), u"TAXPB125"_s);
    ASSERT_TRUE(after->Prepare());
    EXPECT_EQ(after->Option(u"edPathXML"_s), u"\\\\tk01\\EINVTurnkey\\RecvTarget\\A0302"_s);
    EXPECT_EQ(after->Option(u"edSucessPath"_s), u"\\\\tk01\\EINVTurnkey\\RecvTarget\\BAK\\A0302"_s);
    EXPECT_EQ(column(u"SELECT KB001,KB004 FROM CMSKB WHERE KB001 LIKE 'TAXPB125%' ORDER BY KB001"_s),
        (QStringList {
            u"TAXPB125_XML_PATH|A0302 B2B交換退回發票確認[買方]接收作業(TAXPB125) XML資料匯入路徑 "_s,
            u"TAXPB125_XML_SPATH|A0302 B2B交換退回發票確認[買方]接收作業(TAXPB125) 下載XML資料成功匯入搬移路徑"_s }));
}

// A queued run: its refused files are the row's failures (KA018), beside the files taken.
TEST_F(ReceiveJobsTest, RefusedFilesAreTheQueueRowsFailures)
{
    put(u"a.XML"_s, kA0201Message);
    put(u"b.XML"_s, u"<Invoice><Main/></Invoice>"_s);
    put(u"c.XML"_s,
        u"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><CancelInvoice>&e;</CancelInvoice>"_s);
    dm->SysConnection.execute(u"INSERT INTO SYSUser (UserID,UserName,Password) VALUES ('U1','U1','pw')"_s);
    ASSERT_TRUE(dm->SYSKA_Insert(u"20240305"_s, u"0900"_s, u"DEMO"_s, u"TAXPB126"_s, u"批次"_s, u"U1"_s,
        u"edPathXML="_s + recv + u"||edSucessPath="_s + done, QString(), QString(), QString(), false));
    JobDispatcher dispatcher(dm.get());
    EXPECT_TRUE(dispatcher.run({ u"20240305"_s, u"0900"_s, u"DEMO"_s, u"TAXPB126"_s }, u"TAXPB126"_s));
    EXPECT_EQ(column(u"SELECT KA006,KA017,KA018,KA012 FROM ##SYSKA"_s), QStringList { u"9|1|2|4"_s });
    EXPECT_EQ(files(recv), (QStringList { u"b.XML"_s, u"c.XML"_s }));
}

// Every code runs without a screen; an empty folder gives the batch line only.
TEST_F(ReceiveJobsTest, RunsHeadlessByProgramCode)
{
    runScript(dm->SysConnection, u"seed/system/OpenWin_turnkey.SQL"_s);
    for (const QString &code :
        { u"TAXPB83"_s, u"TAXPB85"_s, u"TAXPB86"_s, u"TAXPB92"_s, u"TAXPB119"_s, u"TAXPB125"_s, u"TAXPB126"_s,
            u"TAXPB127"_s, u"TAXPB128"_s, u"TAXPB129"_s, u"TAXPB130"_s, u"TAXPB134"_s }) {
        SCOPED_TRACE(code.toStdString());
        const HeadlessRun run
            = RunJobHeadless(code, dm.get(), u"edPathXML="_s + recv + u"||edSucessPath="_s + done);
        EXPECT_TRUE(run.ran && run.ok) << run.result().toStdString();
        EXPECT_TRUE(run.result().startsWith(u"批次號:"_s)) << run.result().toStdString();
        EXPECT_EQ(run.commits, 0);
        EXPECT_EQ(run.errors, 0);
    }
    // A folder that is not there (an unmounted share) is an error, not an empty run.
    const HeadlessRun missing
        = RunJobHeadless(u"TAXPB126"_s, dm.get(), u"edPathXML="_s + recv + u"/none||edSucessPath="_s + done);
    EXPECT_EQ(missing.errors, 1);
    EXPECT_TRUE(missing.result().contains(u"接收資料夾不存在或無法讀取: "_s + recv + u"/none"_s))
        << missing.result().toStdString();
    // The rejections' workbook is written also when nothing was staged.
    EXPECT_EQ(files(done).filter(u".XLS"_s).size(), 1) << files(done).join(u'|').toStdString();
    const HeadlessRun refused = RunJobHeadless(u"TAXPB126"_s, dm.get(), u"edPathXML="_s + recv);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.result().contains(u"選擇成功匯入搬移路徑"_s)) << refused.result().toStdString();
}

} // namespace

namespace {

// The rejections of the seller: bills un-confirmed before slips with the option
// arrays of their engines, a line per slip un-confirmed, refusals as lines.
TEST_F(ReceiveJobsTest, RejectionsMarkAndUnconfirmTheInvoicesDocuments)
{
    runScript(dm->SysConnection, u"seed/system/OpenWin_turnkey.SQL"_s);
    RecordingHost host;
    host.refused << u"2302-20240305002"_s;
    RegisterPostingHost(&host);
    const auto unregister = qScopeGuard([] { RegisterPostingHost(nullptr); });
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 8), QTime(10, 0)));
    put(u"1.XML"_s, reject(u"AC00000005"_s));
    auto j = run(std::make_unique<TAXPB86Job>(dm.get()));

    // The bill first; the slips in the order the database lists them. The fixture's company is "SYS".
    ASSERT_EQ(host.calls.size(), 3);
    EXPECT_EQ(host.calls[0], u"TXNACRI02|SYS|S|U1||[,N,UNDO,6101,20240331005,0,20240331,20240308]"_s);
    QStringList slipCalls = host.calls.mid(1);
    slipCalls.sort();
    EXPECT_EQ(slipCalls,
        (QStringList { u"TXNCOPI08|SYS|S|U1||[,N,UNDO,2301,20240305001,0,20240305,20240308]"_s,
            u"TXNCOPI08|SYS|S|U1||[,N,UNDO,2302,20240305002,0,20240306,20240308]"_s }));
    const QString dashes(54, u'-');
    const QStringList result = lines(*j);
    const int at = result.indexOf(u"發票號碼AC00000005"_s);
    ASSERT_GT(at, 0) << j->resultText().toStdString();
    QStringList block = result.mid(at - 1, 6);
    std::sort(block.begin() + 3, block.begin() + 5);
    EXPECT_EQ(block,
        (QStringList { dashes, u"發票號碼AC00000005"_s, u"結帳單取消確認成功6101-20240331005"_s,
            u"XXX-銷貨單無法取消確認2302-20240305002 找不到確認段:TXNCOPI08"_s,
            u"銷貨單取消確認成功2301-20240305001"_s, dashes }));
    EXPECT_EQ(
        column(u"SELECT TG002,TG263,TG268,TG269,TG270 FROM COPTG WHERE TG014='AC00000005' ORDER BY TG002"_s),
        (QStringList { u"20240305001|Y|20240307|15:00:00|數量錯誤"_s,
            u"20240305002|Y|20240307|15:00:00|數量錯誤"_s, u"20240305003|N|||"_s }));
    EXPECT_EQ(column(u"SELECT TA263,TA268,TA270 FROM ACRTA WHERE TA015='AC00000005'"_s),
        QStringList { u"Y|20240307|數量錯誤"_s });
    EXPECT_EQ(column(u"SELECT WD001,WD002,WD003,WD004,WD017,WD018,WD090 FROM TAXWD"_s),
        QStringList { u"AC00000005|A0301|202403|001|2301|20240305001|2"_s });
    EXPECT_EQ(column(u"SELECT WC001,WC045,WC046,WC068 FROM TAXWC"_s),
        QStringList { u"AC00000005|20240307|15:00:00|數量錯誤"_s });
    EXPECT_EQ(j->FCommits, 1);
    EXPECT_EQ(j->FErrors, 1);

    // The run's Turnkey rows in the workbook named by its batch.
    plat::Workbook book;
    book.loadXlsx(done + u"/20240308100000_U1.XLS"_s);
    QStringList row;
    for (int col = 1; !book.cellText(1, col).isEmpty(); ++col)
        row << book.cellText(2, col);
    EXPECT_TRUE(row.contains(u"AC00000005"_s)) << row.join(u'|').toStdString();
    EXPECT_TRUE(book.cellText(3, 1).isEmpty());
}

// Without a posting factory every document is refused with the reason and its
// return mark stays; a rejection by another seller touches nothing.
TEST_F(ReceiveJobsTest, RejectionsWithoutPostingOrFromAnotherSeller)
{
    runScript(dm->SysConnection, u"seed/system/OpenWin_turnkey.SQL"_s);
    put(u"1.XML"_s, reject(u"AC00000005"_s, u"99999999"_s));
    auto other = run(std::make_unique<TAXPB86Job>(dm.get()));
    EXPECT_TRUE(lines(*other).contains(
        u"XXX  退回訊息的賣方統編 99999999 不是發票的開立統編,不處理退回.發票號碼:AC00000005"_s))
        << other->resultText().toStdString();
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM COPTG WHERE TG263='Y' AND TG014='AC00000005'"_s),
        QStringList { u"0"_s });
    EXPECT_EQ(column(u"SELECT WC006 FROM TAXWC"_s), QStringList { u"99999999"_s });
    EXPECT_EQ(other->FCommits, 0);

    put(u"1.XML"_s, reject(u"AC00000005"_s));
    auto j = run(std::make_unique<TAXPB86Job>(dm.get()));
    const QStringList result = lines(*j);
    EXPECT_TRUE(result.contains(u"XXX-結帳單無法取消確認6101-20240331005 過帳功能尚未提供,無法確認!"_s))
        << j->resultText().toStdString();
    EXPECT_EQ(result.filter(u"XXX-銷貨單無法取消確認"_s).size(), 2);
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM COPTG WHERE TG263='Y' AND TG014='AC00000005'"_s),
        QStringList { u"2"_s });
    EXPECT_EQ(column(u"SELECT COUNT(*) FROM TAXWD"_s), QStringList { u"0"_s });
}

// The A0302 confirmation is called once per rejection, with the invoice number
// as its range; a number that is no invoice number is not passed on.
TEST_F(ReceiveJobsTest, RejectionsAreConfirmedOnRequest)
{
    runScript(dm->SysConnection, u"seed/system/OpenWin_turnkey.SQL"_s);
    RecordingHost host;
    RegisterPostingHost(&host);
    const auto unregister = qScopeGuard([] { RegisterPostingHost(nullptr); });
    put(u"1.XML"_s, reject(u"AC00000005"_s));
    put(u"2.XML"_s, reject(u"AC00000006"_s));
    put(u"3.XML"_s, reject(u"AC0000001x"_s));
    auto j = std::make_unique<TAXPB86Job>(dm.get());
    QStringList calls;
    j->CallProgram = [&](const QString &xPRID, const QString &xPreset, QString &) {
        calls << xPRID + u' ' + xPreset;
        return true;
    };
    j = run(std::move(j), u"chkSend=Y"_s);
    EXPECT_EQ(calls,
        (QStringList { u"TAXPB87 sp04=AC00000005,AC00000005"_s, u"TAXPB87 sp04=AC00000006,AC00000006"_s }));
    EXPECT_EQ(lines(*j).filter(u"不回傳確認A0302"_s).size(), 1) << j->resultText().toStdString();
}

} // namespace

namespace {

// One run from the rejection file to the un-confirm calls and the A0302 answer,
// which runs without a screen as its own program.
TEST_F(ReceiveJobsTest, ARejectionRunsToItsAnswer)
{
    runScript(dm->SysConnection, u"seed/system/OpenWin_turnkey.SQL"_s);
    RecordingHost host;
    RegisterPostingHost(&host);
    const auto unregister = qScopeGuard([] { RegisterPostingHost(nullptr); });
    dm->DoSetCMSKB(u"TAXPB87_XML_PATH"_s, outDir, u"C"_s, QString());
    put(u"1.XML"_s, reject(u"AC00000005"_s));
    auto j = run(std::make_unique<TAXPB86Job>(dm.get()), u"chkSend=Y"_s);
    EXPECT_EQ(host.calls.size(), 3);
    EXPECT_EQ(files(outDir), QStringList { u"A0302-AC00000005-202403.XML"_s })
        << j->resultText().toStdString();
    EXPECT_EQ(column(u"SELECT WC001,WC002,WC068,WC090 FROM TAXWC WHERE WC002='A0302'"_s),
        QStringList { u"AC00000005|A0302|數量錯誤|1"_s });
    EXPECT_TRUE(j->resultText().contains(u"A0302 B2B交換退回發票賣方確認傳送作業(TAXPB87)"_s));
}

} // namespace

// ----- a run killed between staging and the write-back

namespace {

const char *const kReceiveKillVar = "QN_RECEIVE_KILL";

const QString kVoidConfirmation
    = u"<CancelInvoiceConfirm xmlns=\"urn:GEINV:eInvoiceMessage:A0202:3.1\">"
      "<CancelInvoiceNumber>AC00000001</CancelInvoiceNumber><InvoiceDate>20240301</InvoiceDate>"
      "<BuyerId>22099131</BuyerId><SellerId>12345675</SellerId><CancelDate>20240305</CancelDate>"
      "<CancelTime>09:00:00</CancelTime></CancelInvoiceConfirm>"_s;

// A void-confirmation run killed after the first file is staged, or after the
// first row is written back, leaves both files in the receive folder; the next
// run marks the documents, moves the files and removes the half copy the
// killed run left in the success folder.
TEST_F(ReceiveJobsTest, AVoidConfirmationRunKilledAtAStepIsFinishedByTheNextRun)
{
    for (const QString &step : { u"1.XML"_s, u"AC00000001"_s }) {
        SCOPED_TRACE(step.toStdString());
        dm->ADOConnection1.execute(u"UPDATE COPTG SET TG271='N'"_s);
        dm->ADOConnection1.execute(u"UPDATE ACRTA SET TA271='N'"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
        QDir(done).removeRecursively();
        put(u"1.XML"_s, kVoidConfirmation);
        put(u"2.XML"_s, QString(kVoidConfirmation).replace(u"AC00000001"_s, u"AC00000099"_s));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(
            QString::fromLatin1(kReceiveKillVar), QStringList { root.path(), recv, done, step }.join(u'|'));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
            { u"--gtest_filter=ReceiveKillChild.DISABLED_DiesAtTheStep"_s,
                u"--gtest_also_run_disabled_tests"_s });
        ASSERT_TRUE(child.waitForStarted());
        const qint64 pid = child.processId();
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitCode(), 9);
        EXPECT_EQ(files(recv), (QStringList { u"1.XML"_s, u"2.XML"_s }));
        EXPECT_TRUE(files(done).isEmpty());
        EXPECT_EQ(column(u"SELECT WC001 FROM TAXWC ORDER BY WC001"_s),
            (step == u"1.XML"_s ? QStringList { u"AC00000001"_s }
                                : QStringList { u"AC00000001"_s, u"AC00000099"_s }));
        // A copy the killed run had begun.
        const QString half = qntest::temporaryOfWriter(done + u"/1.XML"_s, pid);
        QDir().mkpath(done);
        QFile partial(half);
        ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
        partial.write("<CancelInvoiceConfirm");
        partial.close();

        auto next = run(std::make_unique<TAXPB85Job>(dm.get()));
        EXPECT_EQ(next->FErrors, 0) << next->resultText().toStdString();
        EXPECT_EQ(next->FCommits, 2);
        EXPECT_TRUE(lines(*next).contains(u"結帳單6101-20240331001"_s)) << next->resultText().toStdString();
        EXPECT_EQ(column(u"SELECT TG002,TG271 FROM COPTG WHERE TG014='AC00000001' ORDER BY TG002"_s),
            (QStringList { u"20240301001|Y"_s, u"20240301002|N"_s }));
        EXPECT_EQ(column(u"SELECT TA002,TA271 FROM ACRTA WHERE TA015='AC00000001' ORDER BY TA002"_s),
            (QStringList { u"20240331001|Y"_s, u"20240331002|N"_s }));
        EXPECT_TRUE(files(recv).isEmpty());
        EXPECT_EQ(QDir(done).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList { u"1.XML"_s, u"2.XML"_s }));
        EXPECT_EQ(bytes(done + u"/1.XML"_s), kVoidConfirmation.toUtf8());
    }
}

// The write-back of one staged row raising an error of the program (not a
// refused statement): that row is rolled back and counted a failure, its file
// stays, the other rows go on.
class ThrowingWriteBack : public TAXPB85Job {
public:
    using TAXPB85Job::TAXPB85Job;
    void DoOneBatch() override
    {
        ForEachStagedRow([this] {
            if (Str(u"WC001"_s) == u"AC00000099")
                throw plat::Error(u"write-back failed"_s);
        });
    }
};

TEST_F(ReceiveJobsTest, AWriteBackThatRaisesCountsItsRowAFailure)
{
    put(u"1.XML"_s, kVoidConfirmation);
    put(u"2.XML"_s, QString(kVoidConfirmation).replace(u"AC00000001"_s, u"AC00000099"_s));
    auto j = run(std::make_unique<ThrowingWriteBack>(dm.get()));
    EXPECT_EQ(j->FRollBacks, 1) << j->resultText().toStdString();
    EXPECT_TRUE(j->resultText().contains(u"write-back failed"_s)) << j->resultText().toStdString();
    EXPECT_GE(j->FErrors, 1);
    EXPECT_EQ(files(recv), QStringList { u"2.XML"_s });
    EXPECT_EQ(files(done), QStringList { u"1.XML"_s });
}

// A row whose write-back fails keeps its file for the next run; the others move.
TEST_F(ReceiveJobsTest, AFileWhoseRowIsNotWrittenBackStays)
{
    put(u"1.XML"_s, kVoidConfirmation);
    put(u"2.XML"_s, QString(kVoidConfirmation).replace(u"AC00000001"_s, u"AC00000099"_s));
    rawSql("CREATE TRIGGER refuse_mark BEFORE UPDATE OF TG271 ON COPTG BEGIN SELECT RAISE(ABORT,'refused'); "
           "END");
    auto j = run(std::make_unique<TAXPB85Job>(dm.get()));
    EXPECT_EQ(j->FErrors, 1) << j->resultText().toStdString();
    EXPECT_EQ(j->FRollBacks, 1);
    EXPECT_EQ(files(recv), QStringList { u"1.XML"_s });
    EXPECT_EQ(files(done), QStringList { u"2.XML"_s });

    rawSql("DROP TRIGGER refuse_mark");
    auto next = run(std::make_unique<TAXPB85Job>(dm.get()));
    EXPECT_EQ(next->FErrors, 0) << next->resultText().toStdString();
    EXPECT_EQ(column(u"SELECT TG271 FROM COPTG WHERE TG002='20240301001'"_s), QStringList { u"Y"_s });
    EXPECT_TRUE(files(recv).isEmpty());
    EXPECT_EQ(files(done), (QStringList { u"1.XML"_s, u"2.XML"_s }));
}

} // namespace

// The child of the kill test above.
TEST(ReceiveKillChild, DISABLED_DiesAtTheStep)
{
    const QStringList given = qEnvironmentVariable(kReceiveKillVar).split(u'|');
    ASSERT_EQ(given.size(), 4);
    plat::ScopedFixedClock clock(QDateTime(QDate(2024, 3, 6), QTime(8, 0)));
    ChildDataModule child(given[0]);
    child.dm.FUserID = u"U1"_s;
    TAXPB85Job job(&child.dm);
    ASSERT_TRUE(job.Prepare());
    job.Options = JobOptions::parse(u"edPathXML="_s + given[1] + u"||edSucessPath="_s + given[2]);
    job.AfterCommit = [&](const QString &xStep) {
        if (xStep == given[3])
            ::_exit(9);
    };
    job.Execute();
    FAIL() << "the run ended without the kill";
}
