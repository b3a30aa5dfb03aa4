// The forms of the receive jobs: what each shows, and one receive run from the
// form, from the queue and from the job alike.
#include "LayoutFaults.h"
#include "mig/MigFixture.h"

#include "exchange/TAXPB85Job.h"
#include "exchange/forms/TAXPB119.h"
#include "exchange/forms/TAXPB83.h"
#include "exchange/forms/TAXPB85.h"
#include "exchange/forms/TAXPB86.h"
#include "exchange/forms/TAXPB92.h"
#include "exchange/forms/TAXZB01.h"
#include "forms/FormOptions.h"
#include "jobs/JobRegistry.h"

#include <QAction>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace qntest;

namespace {

class ReceiveForms : public MigFixture {
protected:
    void SetUp() override
    {
        MigFixture::SetUp();
        // One ADMMG row for user U1 per program; the list names the same twelve programs as the
        // table of forms in the first test.
        for (const QString &program :
            { u"TAXPB83"_s, u"TAXPB85"_s, u"TAXPB86"_s, u"TAXPB92"_s, u"TAXPB119"_s, u"TAXPB125"_s,
                u"TAXPB126"_s, u"TAXPB127"_s, u"TAXPB128"_s, u"TAXPB129"_s, u"TAXPB130"_s, u"TAXPB134"_s })
            dm->ADOConnection1.execute(
                u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
                + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
        // These are paths only. The receive folder is made before each run, and the other is
        // removed there so that a run starts without it.
        recv = root.path() + u"/recv"_s;
        done = root.path() + u"/done"_s;
    }
    void TearDown() override
    {
        // Objects handed to deleteLater are destroyed now, while the data module still exists.
        // They need this explicit call, as Qt does not delete them from a plain processEvents
        // outside an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MigFixture::TearDown();
    }
    template<class T> std::unique_ptr<T> form()
    {
        // The form is constructed directly, so FormCreate has to be called by hand. A Tag of -1
        // afterwards means that it failed, and the boxes shown so far are printed as the reason.
        auto f = std::make_unique<T>(nullptr, dm.get());
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->FormCreate();
        EXPECT_NE(f->Tag, -1) << texts().join(u'|').toStdString();
        return f;
    }
    // Title, the two folders' captions, the switch, the queue and schedule buttons.
    static QString shown(TfrmReceiveBatch &f)
    {
        // A hidden box gives a dash, otherwise its text, its state and whether it is locked, as in
        // "text [x] disabled". isHidden asks about the box itself; isVisible would also be false
        // whenever the window is not on screen.
        const auto box = [](QCheckBox *b) {
            return b->isHidden() ? u"-"_s
                                 : b->text() + (b->isChecked() ? u" [x]"_s : u" [ ]"_s)
                    + (b->isEnabled() ? QString() : u" disabled"_s);
        };
        return QStringList { f.windowTitle(), f.edPathXML->GetCaption(), f.edSucessPath->GetCaption(),
            box(f.chkUPDATE), f.btnJob->isVisible() ? f.btnJob->text() : u"-"_s,
            f.btnScheduleJob->isVisible() ? f.btnScheduleJob->text() : u"-"_s }
            .join(u'|');
    }
    QString recv, done;
};

} // namespace

TEST_F(ReceiveForms, EachFormShowsItsPartsOfTheFrame)
{
    const QString folders = u"選擇匯入路徑|選擇成功匯入搬移路徑|"_s;
    // The tail shared by the six forms TAXPB125 to TAXPB130: the switch is off and locked, there
    // is no queue button, and the schedule button is present.
    const QString information = u"接收後回寫發票接收日期&時間[PURTG ACPTA] [ ] disabled|-|定時執行"_s;
    // The table holds functions that create the forms, not the forms, so both loops below get a
    // new one for each case and release it before the next.
    const std::pair<std::function<std::unique_ptr<TfrmReceiveBatch>()>, QString> cases[] = {
        { [&] { return form<TfrmTAXPB125>(); },
            u"A0302 B2B交換退回發票確認[買方]接收作業(TAXPB125)|"_s + folders + information },
        { [&] { return form<TfrmTAXPB126>(); },
            u"A0201 B2B交換作廢發票[買方]接收(TAXPB126)|"_s + folders + information },
        { [&] { return form<TfrmTAXPB127>(); },
            u"B0101 B2B交換開立折讓證明單通知[買方]接收(TAXPB127)|"_s + folders + information },
        { [&] { return form<TfrmTAXPB128>(); },
            u"B0101 B2B交換開立折讓證明單通知[賣方]接收(TAXPB128)|"_s + folders + information },
        { [&] { return form<TfrmTAXPB129>(); },
            u"B0201 B2B交換作廢折讓證明單[賣方]接收(TAXPB129)|"_s + folders + information },
        { [&] { return form<TfrmTAXPB130>(); },
            u"B0202 B2B交換作廢折讓證明單確認[買方]接收(TAXPB130)|"_s + folders + information },
        { [&] { return form<TfrmTAXPB134>(); },
            u"B0102 B2B交換折讓證明單通知確認[賣方]接收(TAXPB134)|"_s + folders + u"-|-|定時執行"_s },
        { [&] { return form<TfrmTAXPB85>(); },
            u"A0202 B2B交換作廢發票確認[賣方]接收(TAXPB85)|"_s + folders
                + u"接收後回寫發票作廢接收確認碼 [x]|派班(工作佇列)|定時執行"_s },
        { [&] { return form<TfrmTAXPB86>(); },
            u"A0301[B2B]交換退回賣方接收作業(TAXPB86)|"_s + folders
                + u"接收後回寫發票退回(拒收)相關欄位 [x]|派班(工作佇列)|定時執行"_s },
        { [&] { return form<TfrmTAXPB92>(); },
            u"B0102 B2B交換折讓證明單通知確認[買方]或[賣方]接收(TAXPB92)|"_s + folders
                + u"接收後回寫折讓證明單接收日期與時間[TAX.MC273,MC274 [x]|派班(工作佇列)|定時執行"_s },
        { [&] { return form<TfrmTAXPB83>(); },
            u"A0102 B2B交換發票賣方接收確認(TAXPB83)|"_s + folders
                + u"接收後回寫發票接收日期&時間[COPTG ACRTA] [x]|派班(工作佇列)|定時執行"_s },
        { [&] { return form<TfrmTAXPB119>(); },
            u"A0101 B2B交換開立買方接收(TAXPB119) |"_s + folders + u"-|-|-"_s },
    };
    for (const auto &[create, expected] : cases) {
        auto f = create();
        EXPECT_EQ(shown(*f), expected);
        EXPECT_TRUE(f->edPathXML->ARequired());
        EXPECT_TRUE(f->edSucessPath->ARequired());
        // The window is wide enough for its whole title.
        EXPECT_GT(f->minimumWidth(), f->fontMetrics().horizontalAdvance(f->windowTitle()))
            << expected.toStdString();
    }
    // This form shows a dash for the common switch in the table above and has a box of its own
    // instead, which is set and cannot be changed.
    auto allowance = form<TfrmTAXPB134>();
    EXPECT_TRUE(allowance->chkUpdateTAXMC->isChecked());
    EXPECT_FALSE(allowance->chkUpdateTAXMC->isEnabled());
    EXPECT_EQ(allowance->chkUpdateTAXMC->text(), u"接收後回寫折讓證明單接收日期與時間[TAX.MC273,MC274"_s);
    // The same box exists on the other forms too, but is not set there, as this one shows.
    EXPECT_FALSE(form<TfrmTAXPB126>()->chkUpdateTAXMC->isChecked());
    auto rejection = form<TfrmTAXPB86>();
    EXPECT_EQ(rejection->chkSend->text(), u"接收後立即回傳確認TURNKEY  A0302(TAXPB87)"_s);
    EXPECT_FALSE(rejection->chkSend->isChecked());
    EXPECT_TRUE(rejection->btnTAXAQ300->isHidden());

    // The layout is checked on new forms, because shownLayoutFaults shows the window, turns
    // through its tab pages and hides it again.
    for (const auto &[create, expected] : cases) {
        auto f = create();
        const QStringList faults = shownLayoutFaults(f.get(), f->PRID);
        EXPECT_EQ(faults, QStringList()) << faults.join(u"\n"_s).toStdString();
    }
}

TEST_F(ReceiveForms, FormRunQueueRunAndJobRunAgree)
{
    // The document starts with TG271 at N. Its TG014 and TG015 match the invoice number and buyer
    // in the file below, which is how a successful run can be told by the Y it leaves.
    dm->ADOConnection1.execute(
        u"INSERT INTO COPTG (TG001,TG002,TG014,TG015,TG021,TG259,TG263,TG264,TG271) VALUES "
        "('2301','20240115001','AB00000021','22099131','20240115','Y','Y','Y','N')"_s);
    const QString file
        = u"<CancelInvoiceConfirm><CancelInvoiceNumber>AB00000021</CancelInvoiceNumber>"
          "<InvoiceDate>20240115</InvoiceDate><BuyerId>22099131</BuyerId>"
          "<CancelDate>20240210</CancelDate><CancelTime>08:00:00</CancelTime></CancelInvoiceConfirm>"_s;
    // Name and value pairs parted by two bars. FormOptions::apply and JobOptions::parse both read
    // this text, so the three ways start from the same folders.
    const QString options = u"edPathXML="_s + recv + u"||edSucessPath="_s + done;
    // Runs one way of receiving from the same starting point and returns what it left behind. The
    // rows, the flag and the folder of finished files are reset and the file is written anew,
    // because a run moves it away and a second one would find nothing.
    auto run = [&](const std::function<QString()> &how) {
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
        dm->ADOConnection1.execute(u"UPDATE COPTG SET TG271='N'"_s);
        QDir(done).removeRecursively();
        QDir().mkpath(recv);
        QFile out(recv + u"/A0202.XML"_s);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.toUtf8());
        out.close();
        // The clock stands still until this run is over, so times written to the log or the tables
        // are equal in the three results.
        plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 11), QTime(9, 30, 15)));
        QStringList lines = how().split(u'\n');
        // Whatever stands before the result mark is cut off, so a differing start of that line
        // does not count as a difference.
        for (QString &line : lines)
            if (line.contains(u" 處理結果 "_s))
                line = line.mid(line.indexOf(u" 處理結果 "_s));
        // The log is joined by the files on disk, the TAXWC rows and the documents now marked Y,
        // so the comparison covers the effects as well as the text.
        return lines + files(root.path()) + column(u"SELECT WC001,WC067 FROM TAXWC"_s)
            + column(u"SELECT TG002,TG271 FROM COPTG WHERE TG271='Y'"_s);
    };
    const QStringList byForm = run([&] {
        auto f = form<TfrmTAXPB85>();
        FormOptions::apply(f.get(), options, u"BatchOption"_s);
        EXPECT_TRUE(f->DoExecuteBatch(true, false));
        // The memo on the form must show the same text as the job it ran.
        EXPECT_EQ(f->meResult->toPlainText(), f->Job()->resultText());
        return f->resultText();
    });
    QString queued;
    {
        // The form serves only to turn the options into XML and is destroyed before the run, so
        // the queued job has nothing but that text to go by.
        auto f = form<TfrmTAXPB85>();
        FormOptions::apply(f.get(), options, u"BatchOption"_s);
        queued = FormOptions::toXml(*dm, f.get(), u"BatchOption"_s);
    }
    const QStringList byQueue
        = run([&] { return RunJobHeadless(u"TAXPB85"_s, dm.get(), queued, false).result(); });
    const QStringList byJob = run([&] {
        auto j = std::make_unique<TAXPB85Job>(dm.get());
        // The job is prepared first and then given its options, with no form involved at any
        // point.
        EXPECT_TRUE(j->Prepare());
        j->Options = JobOptions::parse(options);
        j->Execute();
        return j->resultText();
    });
    // Checked before the comparison, because three runs that all did nothing would agree as well.
    EXPECT_TRUE(byForm.contains(u"銷貨單2301-20240115001"_s)) << byForm.join(u'\n').toStdString();
    EXPECT_TRUE(byForm.contains(u"done/A0202.XML"_s)) << byForm.join(u'\n').toStdString();
    EXPECT_EQ(byQueue, byForm);
    EXPECT_EQ(byJob, byForm);
}
