// The job forms over their jobs: the controls carry the job's captions and
// defaults, give the options the job reads, and the form shows the job's lines.
#include "mig/MigFixture.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/Global.h"
#include "data/dmBase.h"
#include "exchange/TAXPB82Job.h"
#include "exchange/TAXZB02Job.h"
#include "exchange/forms/TAXPB82.h"
#include "exchange/forms/TAXPB84.h"
#include "exchange/forms/TAXPB87.h"
#include "exchange/forms/TAXPB91.h"
#include "exchange/forms/TAXPB93.h"
#include "exchange/forms/TAXZB02.h"
#include "forms/FormOptions.h"
#include "jobs/JobRegistry.h"
#include "platform/Codepage.h"
#include "platform/UiServices.h"
#include "platform/workbook/Workbook.h"
#include "support/ChosenFile.h"
#include "upload/TAXZB03Job.h"
#include "upload/TAXZB04Job.h"
#include "upload/TAXZB05Job.h"
#include "upload/forms/TAXPB100.h"
#include "upload/forms/TAXPB101.h"
#include "upload/forms/TAXPB102.h"
#include "upload/forms/TAXPB103.h"
#include "upload/forms/TAXPB104.h"
#include "upload/forms/TAXPB106.h"
#include "upload/forms/TAXPB107.h"
#include "upload/forms/TAXPB108.h"
#include "upload/forms/TAXPB142.h"
#include "upload/forms/TAXPB144.h"
#include "upload/forms/TAXPB146.h"
#include "upload/forms/TAXPB147.h"
#include "upload/forms/TAXPB80.h"
#include "upload/forms/TAXPB88.h"
#include "upload/forms/TAXPB89.h"
#include "upload/forms/TAXPB95.h"
#include "upload/forms/TAXPB96.h"
#include "upload/forms/TAXPB97.h"
#include "upload/forms/TAXPB98.h"
#include "upload/forms/TAXPB99.h"
#include "upload/forms/TAXZB03.h"
#include "upload/forms/TAXZB04.h"
#include "upload/forms/TAXZB05.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>

using namespace qntest;

namespace {

// A job of a storage upload frame that selects nothing, and the frame's form over it.
template<class Frame> class FrameJob : public Frame {
public:
    explicit FrameJob(TdmBase *xDm) : Frame(xDm)
    {
        // Members of Frame need this-> because Frame is a template parameter and its members are
        // not found by plain name. The code TAXPB140 is among those given an ADMMG row in
        // StorageUploadFramesGiveTheirControls, the test that uses this class, so change the two
        // together.
        this->PRID = u"TAXPB140"_s;
        this->Caption = Frame::Title();
    }

protected:
    // CurrentKey leaves both strings as they came, StageDocument answers false and MarkSources
    // writes nothing. A form over this job therefore shows the frame's own captions, defaults and
    // checks without any document being staged.
    void CurrentKey(QString &, QString &) override { }
    bool StageDocument() override { return false; }
    void MarkSources() override { }
};
template<class Form, class Frame> class FrameForm : public Form {
public:
    FrameForm(QWidget *parent, TdmBase *xDm) : Form(parent, xDm)
    {
        // The job is set in the constructor, so it is in place when JobForms::form() calls
        // FormCreate on the finished object.
        this->SetJob(std::make_unique<FrameJob<Frame>>(xDm));
    }
};

// A test makes a form with form(), fills it through FormOptions::apply or its controls, runs it
// with DoExecuteBatch and then reads the result text, the files in outDir and the tables. A run
// can mark its source documents as sent, for example in COPTG.TG259, so a test that wants the same
// documents twice sets the marks back to 'N' or ticks regeneration.
class JobForms : public MigFixture {
protected:
    void TearDown() override
    {
        // No event loop runs between tests, so objects queued with deleteLater would wait on. They
        // are freed here, before the base fixture takes down what they may still use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MigFixture::TearDown();
    }
    template<class T> std::unique_ptr<T> form()
    {
        auto f = std::make_unique<T>(nullptr, dm.get());
        // The unique_ptr owns the form. Were it to delete itself on close as well, it would be
        // freed twice.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->FormCreate();
        // A Tag of -1 marks a form that refused to open; the messages collected so far are printed
        // as the reason.
        EXPECT_NE(f->Tag, -1) << texts().join(u'|').toStdString();
        // Runs write below the test's own folder, whatever path FormCreate put into the control.
        f->edPathXML->setText(outDir);
        return f;
    }
    // Joins the options as name=value with | between them, in the order in which pairs() gives
    // them.
    static QString show(const JobOptions &options)
    {
        QStringList parts;
        for (const auto &[name, value] : options.pairs())
            parts << name + u'=' + value;
        return parts.join(u'|');
    }
};

} // namespace

TEST_F(JobForms, SendFormControlsGiveTheJobsOptions)
{
    auto f = form<TfrmTAXPB82>();
    EXPECT_EQ(f->windowTitle(), u"A0101開立發票訊息[B2B]上傳資料產生作業(TAXPB82)"_s);
    EXPECT_EQ(f->sp01->GetCaption(), u"選擇發票日期"_s);
    EXPECT_EQ(f->chkUPDATE->text(), u"產生後回寫發票開立上傳碼 "_s);
    EXPECT_TRUE(f->chkUPDATE->isChecked());
    EXPECT_TRUE(f->sp01->ARequired());

    const struct {
        std::function<void(TfrmTAXPB82 &)> set;
        // The values stand in the order folder, btnReload, chkUPDATE, sp01, sp02, sp03, sp04. An
        // untouched form gives "|N|Y|～|||～": no folder, N, Y, an empty range, two empty lists and
        // another empty range. In the last case " AB1 " loses its blanks and becomes the open
        // range "AB1～".
        QString options;
    } cases[] = {
        { [](TfrmTAXPB82 &) {}, u"|N|Y|～|||～"_s },
        { [](TfrmTAXPB82 &g) {
             g.sp01->edA->setText(u"2024/01/01"_s);
             g.sp01->edB->setText(u"2024/01/31"_s);
             g.sp02->setOptionValue(u"2301"_s);
         },
            u"|N|Y|2024/01/01～2024/01/31|2301||～"_s },
        { [](TfrmTAXPB82 &g) {
             g.btnReload->setChecked(true);
             g.chkUPDATE->setChecked(false);
             g.sp03->setOptionValue(u"AB00000001,AB00000004"_s);
             g.sp04->edA->setText(u" AB1 "_s);
         },
            u"|Y|N|～||AB00000001,AB00000004|AB1～"_s },
    };
    for (const auto &c : cases) {
        // A new form for each case, so that no ticks or texts are carried over from the case
        // before.
        auto g = form<TfrmTAXPB82>();
        // form() has filled in the test's folder, which differs from run to run; emptied, it
        // leaves a fixed first value to compare.
        g->edPathXML->clear();
        c.set(*g);
        const JobOptions options = FormOptions::options(g.get());
        QStringList values;
        for (const auto &[name, value] : options.pairs())
            values << value;
        EXPECT_EQ(values.join(u'|'), c.options);
    }
    // Here the folder was left in place, so the first pair must carry outDir.
    EXPECT_EQ(show(FormOptions::options(f.get())).section(u'|', 0, 0), u"edPathXML="_s + outDir);
    // "已上傳重新產生" lifts the required mark of the dates.
    f->btnReload->setChecked(true);
    EXPECT_FALSE(f->sp01->ARequired());
}

TEST_F(JobForms, FormRunQueueRunAndJobRunAgree)
{
    const QString january = u"sp01=2024/01/01,2024/01/31"_s;
    // Runs one way of starting the job from the same state each time and returns the result lines,
    // the file names, their bytes and the marks in the tables as one list. Equal lists mean the
    // ways agree in all of these. Without the reset of the tables and the folder, a later run
    // would meet the documents and files of the one before.
    auto run = [&](const std::function<QString()> &how) {
        dm->ADOConnection1.execute(u"DELETE FROM TAXWC"_s);
        dm->ADOConnection1.execute(u"DELETE FROM TAXWD"_s);
        dm->ADOConnection1.execute(u"UPDATE COPTG SET TG259='N'"_s);
        dm->ADOConnection1.execute(u"UPDATE ACRTA SET TA259='N'"_s);
        QDir(outDir).removeRecursively();
        // The time goes into what is written, for instance into a batch number such as
        // 20240201093015_U1, so all runs get the same moment.
        plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
        const QString result = how();
        QStringList state = files(outDir);
        // Contents are compared as hex of the raw bytes, so a difference in encoding or line ends
        // shows as well.
        for (const QString &name : files(outDir))
            state << QString::fromUtf8(bytes(outDir + u'/' + name).toHex());
        state << column(u"SELECT WC001,WC067,WC064 FROM TAXWC ORDER BY WC001"_s)
              << column(u"SELECT TG002,TG259 FROM COPTG ORDER BY TG002"_s);
        // The lines but the clock's span.
        QStringList lines = result.split(u'\n');
        // The text before " 處理結果 " holds times that differ between runs; the line is cut to start
        // at that mark, and the rest is still compared.
        for (QString &line : lines)
            if (line.contains(u" 處理結果 "_s))
                line = line.mid(line.indexOf(u" 處理結果 "_s));
        return lines + state;
    };
    const QStringList byForm = run([&] {
        auto f = form<TfrmTAXPB82>();
        FormOptions::apply(f.get(), january, u"BatchOption"_s);
        EXPECT_TRUE(f->DoExecuteBatch(true, false));
        // The text shown on the form must be the job's own, since resultText() is what gets
        // compared with the other ways.
        EXPECT_EQ(f->meResult->toPlainText(), f->Job()->resultText());
        return f->resultText();
    });
    // The queued XML is what the form's queue button writes.
    QString queued;
    {
        auto f = form<TfrmTAXPB82>();
        FormOptions::apply(f.get(), january, u"BatchOption"_s);
        // Written by a form that never runs the job itself, so the queue run below depends on
        // nothing but this XML.
        queued = FormOptions::toXml(*dm, f.get(), u"BatchOption"_s);
        // Queued from the form: said in the installation's language.
        texts();
        f->QueueRun(u"BatchOption"_s, u"批次"_s);
        EXPECT_EQ(texts(), QStringList { u"已加入派班(工作佇列)!"_s });
    }
    // The headless run gets the program code and the queued XML and builds no form here; the run
    // after it goes one step lower and calls Execute on the job directly.
    const QStringList byQueue
        = run([&] { return RunJobHeadless(u"TAXPB82"_s, dm.get(), queued, false).result(); });
    const QStringList byJob = run([&] {
        auto j = job<TAXPB82Job>(january);
        j->Execute();
        return j->resultText();
    });
    // Three runs that wrote nothing would agree too. This line makes sure the compared run really
    // produced an invoice file.
    EXPECT_TRUE(byForm.join(u'\n').contains(u"A0101-AB00000003-202401.XML"_s))
        << byForm.join(u'\n').toStdString();
    EXPECT_EQ(byQueue, byForm);
    EXPECT_EQ(byJob, byForm);
}

TEST_F(JobForms, UploadFormAndRegenerationPage)
{
    auto f = form<TfrmTAXPB88>();
    EXPECT_EQ(f->chkTG263->text(), u"確認碼作廢也要上傳"_s);
    EXPECT_FALSE(f->chkTG263->isChecked());
    FormOptions::apply(f.get(), u"sp01=2024/01/01,2024/01/31||chkTG263=Y"_s, u"BatchOption"_s);
    EXPECT_TRUE(FormOptions::options(f.get()).flag(u"chkTG263"_s));
    {
        // The fixed time decides the batch number used further down: 2024-02-01 09:30:15 and the
        // user U1 give 20240201093015_U1.
        plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
        ASSERT_TRUE(f->DoExecuteBatch(true, false));
    }
    EXPECT_EQ(f->Job()->FCommits, 3) << f->resultText().toStdString();

    // "由暫存產生XML" writes the staged batch again; an empty batch number is refused.
    QDir(outDir).removeRecursively();
    // The run has left its files and staged rows behind. The files were removed above, so whatever
    // appears from here on was written from the staged rows.
    f->edWC067->clear();
    f->btnGene->click();
    EXPECT_TRUE(texts().contains(u"批次號 不可空白"_s)) << texts().join(u'|').toStdString();
    EXPECT_TRUE(files(outDir).isEmpty());
    f->edWC067->setText(u"20240201093015_U1"_s);
    // Single invoices of the batch, or all of them.
    f->edWC001->setText(u"AB00000011, AB00000014"_s);
    f->btnGene->click();
    EXPECT_EQ(
        files(outDir), (QStringList { u"A0401-AB00000011-202401.XML"_s, u"A0401-AB00000014-202401.XML"_s }));
    // An empty list of invoices stands for the whole batch. The two files of the click before are
    // still in the folder, so the count of three shows that the remaining invoice was added.
    f->edWC001->clear();
    f->btnGene->click();
    EXPECT_EQ(files(outDir).size(), 3);
}

// A typed batch number or folder with a control character, or a batch number that
// is not one name, is refused naming its field before any file is touched.
TEST_F(JobForms, TypedNamesThatCannotNameAFileAreRefused)
{
    auto f = form<TfrmTAXPB88>();
    FormOptions::apply(f.get(), u"sp01=2024/01/01,2024/01/31"_s, u"BatchOption"_s);
    {
        plat::ScopedFixedClock clock(QDateTime(QDate(2024, 2, 1), QTime(9, 30, 15)));
        ASSERT_TRUE(f->DoExecuteBatch(true, false));
    }
    // Kept for the end of the test, where the same batch is written again and must give the same
    // file names. An empty list would make that comparison worthless, hence the assertion below.
    const QStringList written = files(outDir);
    ASSERT_FALSE(written.isEmpty());
    QDir(outDir).removeRecursively();
    const QString batch = u"20240201093015_U1"_s;
    // A QString can hold a NUL in its middle, while a C-style path would end there: a folder of
    // outDir, NUL and "x" would turn into plain outDir.
    const QString nul(QChar(0));
    struct Case {
        const char *name;
        // Each case spoils either the batch number or the folder and keeps the other one valid, so
        // the refusal can only come from the spoiled value. Control characters and path parts have
        // different messages, and both begin with the caption of the field.
        QString batch, folder, refusal;
    };
    const Case cases[] = {
        { "a NUL in the batch number", batch.left(8) + nul + batch.mid(8), outDir,
            u"批次號 含有控制字元,不可作為檔案或資料夾名稱"_s },
        { "a tab in the batch number", u"2024\t"_s + batch, outDir,
            u"批次號 含有控制字元,不可作為檔案或資料夾名稱"_s },
        { "a path in the batch number", u"../"_s + batch, outDir,
            u"批次號 [../"_s + batch + u"] 須為名稱,不可含有 / \\ 或 .."_s },
        { "the parent folder as a batch number", u".."_s, outDir,
            u"批次號 [..] 須為名稱,不可含有 / \\ 或 .."_s },
        { "a NUL in the folder", batch, outDir + nul + u"x"_s,
            u"匯出XML路徑(TAXPB88_XML_PATH) 含有控制字元,不可作為檔案或資料夾名稱"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each click, so a folder found afterwards could only have been made by the
        // refused click.
        QDir(outDir).removeRecursively();
        f->edWC067->setText(c.batch);
        f->edPathXML->setText(c.folder);
        // Earlier messages are counted first; what lies beyond that count was said by this click,
        // and it must be exactly one message.
        const qsizetype shown = texts().size();
        f->btnGene->click();
        EXPECT_EQ(texts().mid(shown), QStringList { c.refusal });
        EXPECT_TRUE(f->resultText().contains(u"XXX "_s + c.refusal)) << f->resultText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(outDir)) << "nothing made in the folder";
    }
    // A run of the job refuses the folder likewise.
    QDir(outDir).removeRecursively();
    f->edPathXML->setText(outDir + nul);
    const qsizetype shown = texts().size();
    // DoExecuteBatch takes another path than the button and names the field by its plain caption,
    // without the TAXPB88_XML_PATH in brackets that the button's message carries.
    EXPECT_FALSE(f->DoExecuteBatch(true, false));
    EXPECT_EQ(texts().mid(shown), QStringList { u"匯出XML路徑 含有控制字元,不可作為檔案或資料夾名稱"_s });
    EXPECT_FALSE(QFileInfo::exists(outDir));
    // The folder as it should be: the batch is written.
    f->edWC067->setText(batch);
    f->edPathXML->setText(outDir);
    f->btnGene->click();
    EXPECT_EQ(files(outDir), written) << f->resultText().toStdString();
}

// A folder of 264 characters given on the form, and queued from it: the files
// land in the whole folder.
TEST_F(JobForms, ALongFolderFromTheFormIsUsedWhole)
{
    QString folder = root.path() + u"/long"_s;
    while (folder.size() < 264)
        folder += u'/' + QString(std::min<qsizetype>(60, 263 - folder.size()), u'd');
    ASSERT_EQ(folder.size(), 264);
    auto f = form<TfrmTAXPB88>();
    f->edPathXML->setText(folder);
    FormOptions::apply(f.get(), u"sp01=2024/01/01,2024/01/31"_s, u"BatchOption"_s);
    // Taken before the run, with the long folder in it, for the queue run at the end.
    const QString queued = FormOptions::toXml(*dm, f.get(), u"BatchOption"_s);
    ASSERT_TRUE(f->DoExecuteBatch(true, false));
    // The first count searches the tree below "long", the second only the deepest folder. Two in
    // both means that no file landed in a folder with a shortened name.
    EXPECT_EQ(files(root.path() + u"/long"_s).size(), 2) << f->resultText().toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);

    QDir(root.path() + u"/long"_s).removeRecursively();
    // The first run has marked its invoices as sent; without this reset the queue run would find
    // nothing to write.
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG259='N'"_s);
    const auto queue = RunJobHeadless(u"TAXPB88"_s, dm.get(), queued, false);
    EXPECT_EQ(files(root.path() + u"/long"_s).size(), 2) << queue.result().toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
}

TEST_F(JobForms, AllowanceFormsShowTheirPartsOfTheFrame)
{
    // The rows for user U1 are inserted before the first form is made. MG003 to MG009 are 'Y' and
    // MG010 is 'N' for all three programs, so differences between the forms below do not come from
    // these rows.
    for (const QString &program : { u"TAXPB95"_s, u"TAXPB100"_s, u"TAXPB101"_s })
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
            + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
    // Describes a form as three parts: "test" if its test page is still in the tab widget, then
    // the texts of the queue and schedule buttons, with "-" for a part that is missing. indexOf
    // gives -1 for a page that has been taken out.
    const auto shown = [](TfrmMigBatch &f) {
        return QStringList { f.PageControl1->indexOf(f.TabSheet1) >= 0 ? u"test"_s : u"-"_s,
            f.btnJob->isVisible() ? f.btnJob->text() : u"-"_s,
            f.btnScheduleJob->isVisible() ? f.btnScheduleJob->text() : u"-"_s }
            .join(u'|');
    };

    auto d0401 = form<TfrmTAXPB100>();
    EXPECT_EQ(d0401->windowTitle(), u"D0401平台存證折讓證明單B2C產生作業(TAXPB100)"_s);
    EXPECT_EQ(shown(*d0401), u"-|派班執行|定時執行"_s);
    EXPECT_EQ(d0401->rgMC007->GetCaption(), u"折讓開立日期"_s);
    EXPECT_TRUE(d0401->rgMC007->ARequired());
    // The lookups list the vouchers of the chosen format code.
    EXPECT_EQ(d0401->rgMC010->AItem, u"W83"_s);
    EXPECT_EQ(d0401->msMC010->AOpenWinParams.toString(), u"33"_s);
    // Choosing another format code has to reach the lookups at once: index 2 changes their
    // parameter from 33 to 38. The option written for the job is one above the index, so it reads
    // "3".
    d0401->cboMC004->SetItemIndex(2);
    EXPECT_EQ(d0401->rgMC010->AOpenWinParams.toString(), u"38"_s);
    EXPECT_EQ(FormOptions::options(d0401.get()).text(u"cboMC004"_s), u"3"_s);
    d0401->btnReload->setChecked(true);
    EXPECT_FALSE(d0401->rgMC007->ARequired());

    auto b0401 = form<TfrmTAXPB95>();
    // This form shows neither the page nor the buttons although its ADMMG row equals the others,
    // so that comes from the form and not from the row.
    EXPECT_EQ(shown(*b0401), u"-|-|-"_s);
    EXPECT_EQ(b0401->rgMC007->GetCaption(), u"開立日期"_s);
    EXPECT_EQ(b0401->msMC010->AItem, u"W82"_s);

    auto d0501 = form<TfrmTAXPB101>();
    EXPECT_EQ(shown(*d0501), u"test|-|定時執行"_s);
    EXPECT_TRUE(d0501->rgMC260->ARequired());
    // At the start only the void dates are required. Ticking and unticking the box below changes
    // this, so the order of these checks matters.
    EXPECT_FALSE(d0501->rgMC007->ARequired());
    // Ticked and unticked again, "已上傳重新產生" leaves the issue dates required, for the run too.
    d0501->btnReload->setChecked(true);
    EXPECT_FALSE(d0501->rgMC007->ARequired());
    d0501->btnReload->setChecked(false);
    EXPECT_TRUE(d0501->rgMC007->ARequired());
    // Only the void dates are given. Since unticking the box has made the issue dates required,
    // the run returns false and names 開立日期 in its result.
    FormOptions::apply(d0501.get(), u"rgMC260=2024/03/01,2024/03/31"_s, u"BatchOption"_s);
    EXPECT_FALSE(d0501->DoExecuteBatch(true, false));
    EXPECT_TRUE(d0501->resultText().contains(u"XXX 開立日期"_s)) << d0501->resultText().toStdString();
    EXPECT_EQ(d0501->chkUPDATE->text(), u"產生後回寫折讓單作廢上傳碼(MC264)"_s);
}

TEST_F(JobForms, VoidAndAllowanceSendFormsShowTheirPartsOfTheFrame)
{
    for (const QString &program : { u"TAXPB84"_s, u"TAXPB91"_s, u"TAXPB132"_s, u"TAXPB93"_s, u"TAXPB96"_s })
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
            + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
    // Gives the test page and the texts of the two buttons, with "-" for what the form leaves out.
    // "test|派班(工作佇列)|定時執行" is a form that has all three.
    const auto shown = [](TfrmMigBatch &f) {
        return QStringList { f.PageControl1->indexOf(f.TabSheet1) >= 0 ? u"test"_s : u"-"_s,
            f.btnJob->isVisible() ? f.btnJob->text() : u"-"_s,
            f.btnScheduleJob->isVisible() ? f.btnScheduleJob->text() : u"-"_s }
            .join(u'|');
    };

    auto a0201 = form<TfrmTAXPB84>();
    EXPECT_EQ(a0201->windowTitle(), u"A0201作廢發票訊息[B2B]上傳資料產生作業(TAXPB84)"_s);
    EXPECT_EQ(shown(*a0201), u"test|派班(工作佇列)|定時執行"_s);
    EXPECT_EQ(a0201->sp05->GetCaption(), u"選擇發票作廢日期"_s);
    EXPECT_TRUE(a0201->sp05->ARequired());
    EXPECT_FALSE(a0201->sp01->ARequired());
    EXPECT_EQ(a0201->chkUPDATE->text(), u"產生後回寫發票作廢上傳碼"_s);
    // Regeneration can go by document numbers instead, so ticking the box lifts the requirement
    // from the void dates.
    a0201->btnReload->setChecked(true);
    EXPECT_FALSE(a0201->sp05->ARequired());

    // The seller's and the buyer's side: one job, the code picks the format and the page.
    auto seller = form<TfrmTAXPB91>();
    auto buyer = form<TfrmTAXPB132>();
    EXPECT_EQ(seller->windowTitle(), u"B0101 B2B交換開立折讓證明單通知[賣方]傳送(TAXPB91)"_s);
    EXPECT_EQ(buyer->windowTitle(), u"B0101 B2B交換開立折讓證明單通知[買方]傳送(TAXPB132)"_s);
    EXPECT_EQ(buyer->PRID, u"TAXPB132"_s);
    EXPECT_EQ(shown(*seller), u"-|派班(工作佇列)|定時執行"_s);
    EXPECT_EQ(shown(*buyer), u"-|派班(工作佇列)|定時執行"_s);
    EXPECT_EQ(seller->cboMC004->currentText(), u"33:一般稅額計算之電子發票之銷貨退回或折讓證明單"_s);
    EXPECT_EQ(buyer->cboMC004->currentText(), u"23:三聯式進貨退出或電子發票之折讓證明單"_s);
    // Main table, lookup item and parameter are checked as one text. The 23 at its end is the
    // buyer's format code, so the lookup follows the preset code without any choice by the user.
    EXPECT_EQ(buyer->msMC010->AMainTable + u'/' + buyer->msMC010->AItem + u'/'
            + buyer->msMC010->AOpenWinParams.toString(),
        u"TAXMC/W82/23"_s);
    EXPECT_EQ(seller->rgMC007->GetCaption(), u"折讓單開立日期"_s);
    EXPECT_TRUE(seller->rgMC007->ARequired());
    EXPECT_EQ(seller->chkUPDATE->text(), u"產生後回寫發票開立上傳碼 "_s);

    auto b0201 = form<TfrmTAXPB93>();
    EXPECT_EQ(b0201->windowTitle(), u"B0201 B2B交換作廢折讓證明單[買方]傳送(TAXPB93)"_s);
    EXPECT_EQ(shown(*b0201), u"test|派班(工作佇列)|定時執行"_s);
    EXPECT_EQ(b0201->lblSide->text(), u"由買方上傳"_s);
    EXPECT_EQ(b0201->cboMC004->currentText().left(3), u"23:"_s);
    EXPECT_EQ(b0201->rgMC260->GetCaption(), u"選擇折讓單作廢日期(MC260)"_s);
    EXPECT_TRUE(b0201->rgMC260->ARequired());
    EXPECT_FALSE(b0201->rgMC007->ARequired());
    EXPECT_EQ(b0201->chkUPDATE->text(), u"產生後回寫折讓單作廢碼"_s);
    b0201->btnReload->setChecked(true);
    EXPECT_FALSE(b0201->rgMC260->ARequired());
    // The issue dates stay optional when the box is ticked; regeneration must not move the
    // requirement from one range to the other.
    EXPECT_FALSE(b0201->rgMC007->ARequired());

    auto b0501 = form<TfrmTAXPB96>();
    EXPECT_EQ(b0501->windowTitle(), u"B0501 B2B存證作廢折讓證明單上傳(TAXPB96)"_s);
    EXPECT_EQ(shown(*b0501), u"test|派班(工作佇列)|定時執行"_s);
    EXPECT_EQ(b0501->cboMC004->currentText().left(3), u"33:"_s);
    // value(2) gives an empty text if the list is shorter than three entries, so a missing entry
    // fails the comparison instead of ending the test run.
    EXPECT_EQ(b0501->cboMC004->Items().value(2), u"38.特種稅額計算之電子發票之銷貨退回或折讓證明單"_s);
    EXPECT_EQ(b0501->rgMC260->GetCaption(), u"選擇折讓單作廢日期"_s);
    EXPECT_TRUE(b0501->rgMC260->ARequired());
    EXPECT_TRUE(b0501->Memo2->toPlainText().startsWith(u"*. XML 檔名預設為 ：訊息類別-發票號碼-"_s));
}

TEST_F(JobForms, AnswerFormsAndTheRejectConfirmFormRunTheirJobs)
{
    // The codes come from the job itself, so a program added there gets its ADMMG row without a
    // change here.
    for (const QString &program : TAXZB02Job::Codes() + QStringList { u"TAXPB87"_s })
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
            + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
    QFile file(sourcePath(u"tests/exchange/ExchangeAnswers.SQL"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The sample answers are stored as a script of several batches, and each batch is sent as a
    // statement of its own.
    for (const QString &batch : plat::db::splitScriptBatches(QString::fromUtf8(file.readAll())))
        dm->ADOConnection1.execute(batch);

    const struct {
        // The six forms are different classes. Each function makes its own and hands it over as
        // the common base TfrmTAXZB02, so one loop can check them all.
        std::function<std::unique_ptr<TfrmTAXZB02>()> create;
        QString code, dates;
        // Whether the date range must be filled in: TAXPB109 is the one case in the list where it
        // may stay empty.
        bool required;
    } cases[] = {
        { [this] { return std::unique_ptr<TfrmTAXZB02>(form<TfrmTAXPB94>()); }, u"TAXPB94"_s,
            u"折讓單作廢日期(WC039)"_s, true },
        { [this] { return std::unique_ptr<TfrmTAXZB02>(form<TfrmTAXPB109>()); }, u"TAXPB109"_s,
            u"開立發票日期"_s, false },
        { [this] { return std::unique_ptr<TfrmTAXZB02>(form<TfrmTAXPB120>()); }, u"TAXPB120"_s,
            u"開立發票日期"_s, true },
        { [this] { return std::unique_ptr<TfrmTAXZB02>(form<TfrmTAXPB124>()); }, u"TAXPB124"_s,
            u"退回發票日期(WC087)"_s, true },
        { [this] { return std::unique_ptr<TfrmTAXZB02>(form<TfrmTAXPB131>()); }, u"TAXPB131"_s,
            u"開立發票日期"_s, true },
        { [this] { return std::unique_ptr<TfrmTAXZB02>(form<TfrmTAXPB133>()); }, u"TAXPB133"_s,
            u"開立發票日期"_s, true },
    };
    for (const auto &c : cases) {
        auto f = c.create();
        EXPECT_EQ(f->PRID, c.code);
        // The title is compared with the job's own for that code, so form and job cannot drift
        // apart in naming.
        EXPECT_EQ(f->windowTitle(), TAXZB02Job::Title(c.code));
        EXPECT_EQ(f->rgDate->GetCaption(), c.dates) << c.code.toStdString();
        EXPECT_EQ(f->rgDate->ARequired(), c.required) << c.code.toStdString();
        EXPECT_EQ(f->rgWC001->AMainTable + u'/' + f->rgWC001->AItem, u"TAXWC/W01"_s);
        EXPECT_EQ(f->chkUPDATE->text(), u"產生後回寫發票確認上傳碼(WC085)"_s);
        EXPECT_TRUE(f->chkUPDATE->isChecked());
        EXPECT_LT(f->PageControl1->indexOf(f->TabSheet1), 0);
    }
    auto a0102 = form<TfrmTAXPB120>();
    // The same number at both ends of the range limits the run to one invoice, hence the single
    // file expected below.
    FormOptions::apply(
        a0102.get(), u"rgDate=2024/03/01,2024/03/31||rgWC001=AB10000001,AB10000001"_s, u"BatchOption"_s);
    EXPECT_TRUE(a0102->DoExecuteBatch(true, false));
    EXPECT_EQ(files(outDir), QStringList { u"A0102-AB10000001-202403.XML"_s })
        << a0102->resultText().toStdString();

    auto a0302 = form<TfrmTAXPB87>();
    EXPECT_EQ(a0302->windowTitle(), u"A0302 B2B交換退回發票賣方確認傳送作業(TAXPB87)"_s);
    // isHidden tells whether the control itself was hidden, whether or not the form is on screen;
    // a check of isVisible would also fail to see a control merely because its form is not shown.
    EXPECT_TRUE(a0302->btnReload->isHidden());
    EXPECT_TRUE(a0302->chkUPDATE->isHidden());
    EXPECT_EQ(a0302->sp05->GetCaption(), u"選擇退回(拒收)日期"_s);
    EXPECT_FALSE(a0302->sp01->ARequired());
    EXPECT_FALSE(a0302->sp05->ARequired());
    FormOptions::apply(a0302.get(), u"sp05=2024/01/01,2024/01/31"_s, u"BatchOption"_s);
    EXPECT_TRUE(a0302->DoExecuteBatch(true, false));
    // With its box hidden, the form must not mention regeneration in the result either.
    EXPECT_FALSE(a0302->resultText().contains(u"已上傳重新產生"_s)) << a0302->resultText().toStdString();
    // The folder was not emptied after the first run, so its A0102 file is expected next to the
    // new A0302 one.
    EXPECT_EQ(
        files(outDir), (QStringList { u"A0102-AB10000001-202403.XML"_s, u"A0302-AB00000031-202401.XML"_s }));
}

TEST_F(JobForms, StorageAllowanceFormsShowTheirPartsOfTheFrame)
{
    // Both programs get the same row, so the missing queue button of TAXPB147 below is the form's
    // own doing.
    for (const QString &program : { u"TAXPB146"_s, u"TAXPB147"_s })
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
            + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
    const auto shown = [](TfrmMigBatch &f) {
        // The same three parts as in the other allowance tests: test page, queue button, schedule
        // button.
        return QStringList { f.PageControl1->indexOf(f.TabSheet1) >= 0 ? u"test"_s : u"-"_s,
            f.btnJob->isVisible() ? f.btnJob->text() : u"-"_s,
            f.btnScheduleJob->isVisible() ? f.btnScheduleJob->text() : u"-"_s }
            .join(u'|');
    };
    auto g0401 = form<TfrmTAXPB146>();
    EXPECT_EQ(g0401->windowTitle(), u"G0401 開立折讓證明單上傳(TAXPB146)"_s);
    EXPECT_EQ(shown(*g0401), u"-|派班執行|定時執行"_s);
    EXPECT_EQ(g0401->rgMC007->GetCaption(), u"折讓開立日期"_s);
    EXPECT_EQ(g0401->chkUPDATE->text(), u"產生後回寫發票開立上傳碼 "_s);
    EXPECT_TRUE(g0401->chkUPDATE->isChecked());
    EXPECT_FALSE(g0401->btnReload->isChecked());
    EXPECT_EQ(g0401->msMC010->AMainTable + u'/' + g0401->msMC010->AItem, u"TAXMC/W83"_s);
    EXPECT_EQ(g0401->rgMC010->AOpenWinParams.toString(), u"33"_s);

    auto g0501 = form<TfrmTAXPB147>();
    EXPECT_EQ(g0501->windowTitle(), u"G0501 作廢折讓證明單上傳(TAXPB147)"_s);
    EXPECT_EQ(shown(*g0501), u"test|-|定時執行"_s);
    EXPECT_EQ(g0501->rgMC260->GetCaption(), u"作廢日期"_s);
    EXPECT_TRUE(g0501->rgMC260->ARequired());
    EXPECT_EQ(g0501->rgMC010->GetCaption(), u"選擇發票號碼"_s);
    EXPECT_EQ(g0501->chkUPDATE->text(), u"產生後回寫折讓單作廢上傳碼(MC264)"_s);
    EXPECT_EQ(g0501->msMC010->AMainTable + u'/' + g0501->msMC010->AItem, u"TAXMC/W82"_s);
    EXPECT_FALSE(g0501->Memo2->toPlainText().isEmpty());

    // The allowance dates required at the start, after ticking and after unticking "已上傳重新產生".
    const struct {
        TfrmMigBatch *form;
        TZTRange *dates;
        // One letter for each moment. "YNY" is a requirement that ticking lifts and unticking
        // brings back. "NNY" starts without one, yet has it after unticking, so on the void form
        // the box does not return to its first state.
        QString required;
    } cases[] = { { g0401.get(), g0401->rgMC007, u"YNY"_s }, { g0501.get(), g0501->rgMC007, u"NNY"_s } };
    // The loop leaves both boxes unticked and thereby the issue dates of both forms required,
    // which the refused run below relies on.
    for (const auto &c : cases) {
        QString states = c.dates->ARequired() ? u"Y"_s : u"N"_s;
        c.form->btnReload->setChecked(true);
        states += c.dates->ARequired() ? u"Y"_s : u"N"_s;
        c.form->btnReload->setChecked(false);
        states += c.dates->ARequired() ? u"Y"_s : u"N"_s;
        EXPECT_EQ(states, c.required) << c.form->windowTitle().toStdString();
    }
    // The run takes the required issue dates of the void too.
    FormOptions::apply(g0501.get(), u"rgMC260=2024/03/01,2024/03/31"_s, u"BatchOption"_s);
    // Void dates alone are not enough at this point; the run stops with a line that names the
    // issue dates.
    EXPECT_FALSE(g0501->DoExecuteBatch(true, false));
    EXPECT_TRUE(g0501->resultText().contains(u"XXX 開立日期"_s)) << g0501->resultText().toStdString();
}

TEST_F(JobForms, SlipAndCashierUploadFormsRequireTheirDates)
{
    for (const QString &program : { u"TAXPB80"_s, u"TAXPB89"_s, u"TAXPB97"_s, u"TAXPB98"_s, u"TAXPB99"_s })
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
            + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
    // The required range while documents already sent are not taken again, and after ticking it.
    const auto required = [](TfrmMigBatch &f, TZTRange *range) -> QString {
        // The first letter is read with the box unticked and the second after ticking, so "YN" is
        // a requirement lifted by regeneration and "YY" one that stays. The box is left unticked
        // for the checks that follow.
        const bool before = range->ARequired();
        f.btnReload->setChecked(true);
        const bool after = range->ARequired();
        f.btnReload->setChecked(false);
        return QString(before ? u"Y"_s : u"N"_s) + (after ? u"Y"_s : u"N"_s);
    };
    auto c0401 = form<TfrmTAXPB97>();
    EXPECT_EQ(c0401->windowTitle(), u"C0401平台存證開立發票訊息[B2C]上傳資料產生作業(TAXPB97)"_s);
    EXPECT_EQ(required(*c0401, c0401->sp01), u"YN"_s);
    EXPECT_TRUE(c0401->chkTG263ABC->isChecked());
    // Ticked or not, the user cannot change this box; the form only shows it.
    EXPECT_FALSE(c0401->chkB2C2B->isEnabled());
    // isVisibleTo asks whether the box would show if the form did, so the answer does not depend
    // on the form being on screen.
    EXPECT_FALSE(c0401->chkTG272->isVisibleTo(c0401.get()));
    EXPECT_TRUE(c0401->btnJob->isVisible() && c0401->btnScheduleJob->isVisible());

    auto cashier = form<TfrmTAXPB80>();
    EXPECT_EQ(required(*cashier, cashier->sp01), u"YN"_s);
    EXPECT_EQ(cashier->msPOSMC->AMainTable + u'/' + cashier->msPOSMC->AItem, u"POSMC/001"_s);
    EXPECT_EQ(cashier->btnCancelCorrect->text(), u"修正作廢碼"_s);

    auto c0501 = form<TfrmTAXPB98>();
    // For a void the date of voiding is the required one, and the invoice date stays optional.
    EXPECT_EQ(required(*c0501, c0501->rgTG260), u"YN"_s);
    EXPECT_FALSE(c0501->sp01->ARequired());
    auto a0501 = form<TfrmTAXPB89>();
    EXPECT_EQ(required(*a0501, a0501->sp05), u"YN"_s);
    EXPECT_EQ(a0501->chkUPDATE->text(), u"產生後回寫發票作廢上傳碼"_s);

    auto c0701 = form<TfrmTAXPB99>();
    EXPECT_EQ(required(*c0701, c0701->sp01), u"YY"_s); // "已註銷重新產生" leaves the dates required
    // Besides its dates, an annulment needs a reason before it can run.
    EXPECT_TRUE(c0701->edReason->ARequired());
    EXPECT_EQ(c0701->btnReload->text(), u"已註銷重新產生"_s);
}

TEST_F(JobForms, BlankNumberFormRunsOnlyFromTheQueueOrASchedule)
{
    dm->ADOConnection1.execute(
        u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) "
        u"VALUES ('U1','TAXPB104','Y','Y','Y','Y','Y','Y','Y','N')"_s);
    auto f = form<TfrmTAXPB104>();
    EXPECT_EQ(f->windowTitle(), u"空白跳號轉開立與作廢發票 並且上傳(TAXPB104)"_s);
    // Only the button is switched off. The schedule button stays visible, and the options are
    // still filled in and read as on the other forms.
    EXPECT_FALSE(f->btnExecute->isEnabled());
    EXPECT_EQ(f->btnExecute->text(), u"[停用!!]執行"_s);
    EXPECT_TRUE(f->btnScheduleJob->isVisible());
    EXPECT_EQ(f->btnScheduleJob->text(), u"定時執行"_s);
    EXPECT_GE(f->PageControl1->indexOf(f->TabSheet1), 0);
    EXPECT_EQ(f->PageControl1->tabText(f->PageControl1->indexOf(f->TabSheet1)), u"測試區"_s);
    EXPECT_EQ(f->btnGene->text(), u"由暫存產生XML"_s);

    EXPECT_EQ(f->me03->GetCaption(), u"選擇發票期別(雙月)"_s);
    EXPECT_TRUE(f->me03->ARequired());
    // The control takes a year and a month without a day; the text 2024/02 typed further down fits
    // this type.
    EXPECT_EQ(f->me03->AValueType, vt_YYMM);
    EXPECT_EQ(f->sp03->GetCaption(), u"選擇發票號碼"_s);
    EXPECT_EQ(f->sp03->AMainTable + u'/' + f->sp03->AItem, u"COPTG/W84"_s);
    EXPECT_EQ(f->sp03->AOpenWinParams.toString(), u"'3'"_s);
    EXPECT_EQ(f->sp04->GetCaption(), u"發票號碼(選項未完成)"_s);
    // The control is shown but cannot be used, as its caption says too.
    EXPECT_FALSE(f->sp04->isEnabled());
    EXPECT_EQ(f->edPathC0401->GetCaption(), u"匯出開立(C0401)XML路徑"_s);
    EXPECT_EQ(f->edPathC0401->text(), u"D:\\EINVTurnkey\\UpCast\\B2CSTORAGE\\C0401\\SRC"_s);
    // This form writes to two folders: edPathC0401 takes the issued invoices, and the edPathXML
    // known from the other forms takes the voids.
    EXPECT_EQ(f->edPathXML->GetCaption(), u"匯出作廢(C0501)XML路徑"_s);
    EXPECT_EQ(f->edPathC0401->toolTip(), u"[F2]開啟檔案"_s);
    const struct {
        TztCheckBox *box;
        QString caption;
        bool checked;
    } boxes[] = {
        { f->chkTAXWF, u"先產生到進銷項維護檔"_s, true },
        { f->chkWF034, u"已產生作廢發票不要再產生（TAXWF.WF034）"_s, true },
        { f->chkC0401XML, u"產生 開立(C0401) TURNKEY"_s, true },
        { f->chkC0501XML, u"產生 作廢(C0501) TURNKEY"_s, true },
        { f->chkUPDATE, u"產生後回寫發票作廢上傳碼"_s, true },
        { f->btnReload, u"已上傳重新產生"_s, false },
    };
    // All boxes start ticked except regeneration, so an untouched form makes both kinds of file
    // and writes the marks back, but leaves out documents already sent.
    for (const auto &b : boxes) {
        EXPECT_EQ(b.box->text(), b.caption);
        EXPECT_EQ(b.box->isChecked(), b.checked) << b.caption.toStdString();
    }

    // The folder picker of the issues' folder; the period goes to the job as typed.
    messages->presetInputs({ u"X:\\C0401\\"_s });
    f->edPathC0401AOpenWinClick();
    EXPECT_EQ(f->edPathC0401->text(), u"X:\\C0401"_s);
    f->me03->setText(u"2024/02"_s);
    const JobOptions options = FormOptions::options(f.get());
    EXPECT_EQ(options.text(u"me03"_s), u"2024/02"_s);
    EXPECT_EQ(options.text(u"edPathC0401"_s), u"X:\\C0401"_s);
    EXPECT_TRUE(options.flag(u"chkWF034"_s));
}

TEST_F(JobForms, OptionsComeBackInEveryDateStyleThroughFormQueueAndCall)
{
    const struct {
        int kind;
        // The same January in three styles: year first, the year of the Republic (2024 - 1911 =
        // 113), and month first with another separator. The texts must come back exactly as
        // written here.
        QString symbol, from, to;
    } styles[] = {
        { 1, u"/"_s, u"2024/01/01"_s, u"2024/01/31"_s },
        { 5, u"/"_s, u"113/01/01"_s, u"113/01/31"_s },
        { 2, u"-"_s, u"01-01-2024"_s, u"01-31-2024"_s },
    };
    const int savedKind = Glb->DateKind;
    const QString savedSymbol = Glb->DateSymbol;
    for (const auto &style : styles) {
        Glb->DateKind = style.kind;
        Glb->DateSymbol = style.symbol;
        const std::string name = "date kind " + std::to_string(style.kind);
        // Each style runs the job three times over the same invoices. The marks are set back
        // before each run, so 3 commits can be expected every time.
        dm->ADOConnection1.execute(u"UPDATE COPTG SET TG259='N'"_s);
        QDir(outDir).removeRecursively();

        // Typed in the user's style, run from the form: the conditions are saved.
        QString queued;
        {
            auto f = form<TfrmTAXPB82>();
            // Set in the controls as a user would type them, not through FormOptions::apply, so
            // the reading of the user's style is tested as well.
            f->sp01->edA->setText(style.from);
            f->sp01->edB->setText(style.to);
            ASSERT_TRUE(f->DoExecuteBatch(true, false)) << name << f->resultText().toStdString();
            EXPECT_EQ(f->Job()->FCommits, 3) << name << f->resultText().toStdString();
            queued = FormOptions::toXml(*dm, f.get(), u"BatchOption"_s);
        }
        // The next form shows them as the user typed them, and runs on them.
        auto again = form<TfrmTAXPB82>();
        // Nothing was applied to this form: the dates come from the conditions saved by the run
        // before, turned back into the user's style.
        EXPECT_EQ(again->sp01->edA->text(), style.from) << name;
        EXPECT_EQ(again->sp01->edB->text(), style.to) << name;
        dm->ADOConnection1.execute(u"UPDATE COPTG SET TG259='N'"_s);
        ASSERT_TRUE(again->DoExecuteBatch(true, false)) << name;
        EXPECT_EQ(again->Job()->FCommits, 3) << name << again->resultText().toStdString();

        // The queued XML holds stored dates; the dispatcher's run reads them in any style.
        dm->ADOConnection1.execute(u"UPDATE COPTG SET TG259='N'"_s);
        // The global date kind is still the user's at this point, so the run shows that the stored
        // dates are not read by it.
        const HeadlessRun run = RunJobHeadless(u"TAXPB82"_s, dm.get(), queued);
        EXPECT_EQ(run.commits, 3) << name << run.result().toStdString();
        EXPECT_EQ(run.errors, 1) << name; // the invoice over two live slips, refused
    }
    Glb->DateKind = savedKind;
    Glb->DateSymbol = savedSymbol;
}

TEST_F(JobForms, ACalledFormTakesOnlyItsOptionsAndRefusalsAreErrors)
{
    // The workstation's last run took documents already sent again.
    {
        auto f = form<TfrmTAXPB82>();
        // This run saves a ticked btnReload as the last conditions and leaves AB00000001 marked as
        // sent. Both are traps for the call that follows.
        FormOptions::apply(f.get(), u"btnReload=Y||sp03=AB00000001"_s, u"BatchOption"_s);
        ASSERT_TRUE(f->DoExecuteBatch(true, false)) << f->resultText().toStdString();
    }
    // A call given only the dates leaves the sent invoice alone.
    QDir(outDir).removeRecursively();
    // Sets the other invoices back and leaves AB00000001 sent, so one of the three January
    // invoices must now be passed over.
    dm->ADOConnection1.execute(u"UPDATE COPTG SET TG259='N' WHERE TG014<>'AB00000001'"_s);
    auto call = [&](const QString &options) {
        // The call record is shared, so it is cleared and filled before the form is created.
        // FormShow then carries out the Execute action with the options in defaultValue, and the
        // form comes back with its run finished.
        ClearCallWork(CallWork);
        CallWork->prId = u"TAXPB82"_s;
        CallWork->action = u"Execute"_s;
        CallWork->defaultValue = options;
        auto f = form<TfrmTAXPB82>();
        f->edPathXML->setText(outDir);
        f->FormShow();
        return f;
    };
    auto dates = call(u"sp01=2024/01/01,2024/01/31||edPathXML="_s + outDir);
    // The saved tick must not reach a called form, because the caller did not give it.
    EXPECT_FALSE(dates->btnReload->isChecked());
    // Three invoices lie in January and one of them is already sent, which leaves 2.
    EXPECT_EQ(dates->Job()->FCommits, 2) << dates->resultText().toStdString();
    EXPECT_FALSE(files(outDir).contains(u"A0101-AB00000001-202401.XML"_s));

    // Refused runs count as errors in the call record; so does an unreadable option text.
    const struct {
        QString options, line;
    } refused[] = {
        { u"edPathXML="_s + outDir, u"XXX 選擇發票日期 不可空白"_s },
        { u"btnReload=Y||edPathXML="_s + outDir, u"XXX 發票日期或發票號碼不可全都空白, 須擇一輸入!!"_s },
        { u"<BatchOption><sp01>2024"_s, u"XXX 條件解析錯誤!"_s },
    };
    // The three texts fail at different points: no dates, regeneration without dates or numbers,
    // and XML that breaks off. Each has to be counted as an error, because a caller that reads
    // only the counts would otherwise take the run for a success.
    for (const auto &c : refused) {
        auto f = call(c.options);
        EXPECT_TRUE(f->resultText().contains(c.line))
            << c.options.toStdString() << f->resultText().toStdString();
        EXPECT_GE(CallWork->errors, 1) << c.options.toStdString();
        // The same text goes through the headless run, which must refuse it with the same line and
        // count an error too.
        const HeadlessRun run = RunJobHeadless(u"TAXPB82"_s, dm.get(), c.options);
        EXPECT_TRUE(run.result().contains(c.line)) << c.options.toStdString() << run.result().toStdString();
        EXPECT_GE(run.errors, 1) << c.options.toStdString();
    }
}

TEST_F(JobForms, StorageUploadFramesGiveTheirControls)
{
    // TAXPB140 is in the list for the FrameForm objects below, whose FrameJob carries that code.
    for (const QString &program :
        { u"TAXPB140"_s, u"TAXPB142"_s, u"TAXPB143"_s, u"TAXPB144"_s, u"TAXPB145"_s })
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
            + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
    // One letter for each part: Q for the queue button, S for the schedule button and T for the
    // test page, with "-" where the form leaves one out.
    const auto buttons = [](TfrmMigBatch &f) -> QString {
        return QString(f.btnJob->isVisible() ? u"Q"_s : u"-"_s)
            + (f.btnScheduleJob->isVisible() ? u"S"_s : u"-"_s)
            + (f.PageControl1->indexOf(f.TabSheet1) >= 0 ? u"T"_s : u"-"_s);
    };

    // The form of the frame is tested over a FrameJob, so what is checked belongs to the frame and
    // not to one of the programs built on it.
    auto f0401 = form<FrameForm<TfrmTAXZB03, TAXZB03Job<>>>();
    EXPECT_EQ(f0401->windowTitle(), u"F0401平台存證開立[B2C]祖先"_s);
    EXPECT_EQ(buttons(*f0401), u"QST"_s);
    EXPECT_EQ(f0401->sp01->GetCaption(), u"選擇發票日期"_s);
    // Lookup item and parameter are joined without a separator: W84 followed by '3', the quotes
    // being part of the parameter.
    EXPECT_EQ(f0401->sp03->AItem + f0401->sp03->AOpenWinParams.toString(), u"W84'3'"_s);
    EXPECT_TRUE(f0401->chkB2C2B->isChecked());
    EXPECT_FALSE(f0401->chkB2C2B->isEnabled());
    EXPECT_EQ(f0401->chkTG263->text(), u"已發票作廢也能產生,且確認碼＝Y(TG263)"_s);
    EXPECT_TRUE(f0401->sp01->ARequired());
    f0401->btnReload->setChecked(true);
    EXPECT_FALSE(f0401->sp01->ARequired());
    EXPECT_EQ(FormOptions::options(f0401.get()).text(u"chkTG272"_s), u"N"_s);

    auto f0501 = form<FrameForm<TfrmTAXZB05, TAXZB05Job<>>>();
    EXPECT_EQ(buttons(*f0501), u"QST"_s);
    // The frame for voids requires the void date, as TAXPB145 built on it does below, and leaves
    // the invoice date optional.
    EXPECT_TRUE(f0501->rgTG260->ARequired());
    EXPECT_FALSE(f0501->sp01->ARequired());
    EXPECT_EQ(f0501->chkUPDATE->text(), u"產生後回寫發票作廢上傳碼"_s);
    // The voids of slips and of bills on that form.
    auto slips = form<TfrmTAXPB144>();
    EXPECT_EQ(slips->windowTitle(), u"F0501銷貨單平台存證作廢發票上傳(TAXPB144)"_s);
    EXPECT_EQ(slips->sp02->GetCaption() + u'/' + slips->sp02->AMainTable + u'/' + slips->sp02->AItem,
        u"選擇銷貨單別/CMSMQ/W02"_s);
    auto bills = form<TfrmTAXPB145>();
    EXPECT_EQ(bills->windowTitle(), u"F0501收銀單平台存證作廢發票上傳(TAXPB145)"_s);
    EXPECT_EQ(bills->msPOSMC->GetCaption() + u'/' + bills->msPOSMC->AMainTable, u"選擇門市/POSMC"_s);
    EXPECT_TRUE(bills->rgTG260->ARequired());
    // The annulments of slips and of bills on the F0701 form.
    auto annulSlips = form<TfrmTAXPB142>();
    EXPECT_EQ(annulSlips->windowTitle(), u"F0701 銷貨平台B2C存證註銷發票(TAXPB142)"_s);
    EXPECT_EQ(annulSlips->sp02->GetCaption(), u"選擇銷貨單別"_s);
    auto annulBills = form<TfrmTAXPB143>();
    EXPECT_EQ(annulBills->windowTitle(), u"F0701 B2C收銀平台存證註銷發票(TAXPB143)"_s);
    EXPECT_EQ(annulBills->edWhere->GetCaption(), u"自訂SQL條件"_s);
    EXPECT_EQ(annulBills->edReason->text(), u"品名或數量或單價有修改"_s);

    auto f0701 = form<FrameForm<TfrmTAXZB04, TAXZB04Job<>>>();
    // Neither button is visible here although the program code is the same as for the other two
    // frames, so this is decided by the frame's form.
    EXPECT_EQ(buttons(*f0701), u"--T"_s);
    EXPECT_EQ(f0701->edReason->text(), u"品名或數量或單價有修改"_s);
    EXPECT_TRUE(f0701->edReason->ARequired());
    f0701->btnReload->setChecked(true);
    // Unlike on the F0401 form, regeneration does not lift the requirement: an annulment always
    // needs its dates.
    EXPECT_TRUE(f0701->sp01->ARequired());
    EXPECT_EQ(f0701->chkTG259->text(), u"不管開立上傳碼"_s);
    // An emptied reason stops the run before anything is staged.
    f0701->edReason->clear();
    FormOptions::apply(f0701.get(), u"sp01=2025/01/01,2025/01/31"_s, u"BatchOption"_s);
    // Emptied once more after the options were applied, so the run sees an empty reason whatever
    // apply may have put into the control. The dates are filled in, which leaves the reason as the
    // cause of the refusal.
    f0701->edReason->clear();
    EXPECT_FALSE(f0701->DoExecuteBatch(true, false));
    EXPECT_TRUE(f0701->resultText().contains(u"註銷原因 不可空白"_s)) << f0701->resultText().toStdString();
}

namespace {

using qntest::ChosenFile;

} // namespace

TEST_F(JobForms, CashierBillAndTrackFormsGiveTheirControls)
{
    for (const QString &program : { u"TAXPB102"_s, u"TAXPB103"_s, u"TAXPB106"_s, u"TAXPB107"_s })
        dm->ADOConnection1.execute(
            u"INSERT INTO ADMMG (MG001,MG002,MG003,MG004,MG005,MG006,MG007,MG008,MG009,MG010) VALUES ('U1','"_s
            + program + u"','Y','Y','Y','Y','Y','Y','Y','N')"_s);
    // Loads the script for POSTA, the table that the sp03 lookup checked below names.
    runScript(dm->ADOConnection1, u"erp/POSTA.SQL"_s);
    auto c0501 = form<TfrmTAXPB106>();
    EXPECT_EQ(c0501->windowTitle(), u"收銀單C0501平台存證作廢發票訊息[B2C]上傳資料產生作業(TAXPB106)"_s);
    EXPECT_TRUE(c0501->rgTG260->ARequired());
    c0501->btnReload->setChecked(true);
    // On the void form regeneration lifts the requirement, while on the annulment form further
    // down the dates stay required with the box ticked.
    EXPECT_FALSE(c0501->rgTG260->ARequired());
    EXPECT_EQ(c0501->msPOSMC->AMainTable + u'/' + c0501->msPOSMC->AItem, u"POSMC/001"_s);
    // Table, lookup item and parameter as one text, where "'3'" at the end is the parameter with
    // its quotes.
    EXPECT_EQ(c0501->sp03->AMainTable + u'/' + c0501->sp03->AItem + c0501->sp03->AOpenWinParams.toString(),
        u"POSTA/W80'3'"_s);
    EXPECT_EQ(c0501->chkUPDATE->text(), u"產生後回寫發票作廢上傳碼"_s);
    EXPECT_GE(c0501->PageControl1->indexOf(c0501->TabSheet1), 0);

    auto c0701 = form<TfrmTAXPB107>();
    EXPECT_EQ(c0701->windowTitle(), u"收銀單C0701 平台存證B2C註銷發票訊息(TAXPB107)"_s);
    EXPECT_EQ(c0701->edReason->text(), u"品名或數量或單價有修改"_s);
    EXPECT_EQ(c0701->edWhere->GetCaption(), u"自訂SQL條件"_s);
    c0701->btnReload->setChecked(true);
    EXPECT_TRUE(c0701->sp01->ARequired());
    EXPECT_EQ(c0701->btnReload->text(), u"已註銷重新產生"_s);
    // A second statement in the typed condition stops the run before anything is staged.
    FormOptions::apply(c0701.get(), u"sp01=2024/01/01,2024/01/31"_s, u"BatchOption"_s);
    // Set after apply and with valid dates, so the typed condition is the only thing left to
    // refuse. The semicolon decides, whatever statement follows it.
    c0701->edWhere->setText(u"AND 1=1; DELETE FROM POSTA"_s);
    EXPECT_FALSE(c0701->DoExecuteBatch(true, false));
    EXPECT_TRUE(c0701->resultText().contains(u"自訂SQL條件不合法(不可含分號)"_s))
        << c0701->resultText().toStdString();

    auto e0401 = form<TfrmTAXPB102>();
    EXPECT_EQ(e0401->windowTitle(), u"E0401 分支機構配號檔(TAXPB102)"_s);
    // The entries begin with their code and a point; the 7 of this entry is also what the E0402
    // form gives for its own format box at the end of this test.
    EXPECT_EQ(e0401->cboWF003->currentText(), u"7.一般稅額電子發票"_s);
    EXPECT_EQ(e0401->cboWF003->count(), 9);
    EXPECT_EQ(e0401->edWF001->AMainTable + u'/' + e0401->edWF001->AItem, u"TAXWE/W01"_s);
    EXPECT_EQ(e0401->rgWF002->AMainTable + u'/' + e0401->rgWF002->AItem, u"TAXWE/W02"_s);
    EXPECT_TRUE(e0401->rgWF004->ARequired());
    // Nothing is taken again on this form, so the box is hidden; isVisibleTo shows that without
    // the form being on screen.
    EXPECT_FALSE(e0401->btnReload->isVisibleTo(e0401.get()));
    EXPECT_LT(e0401->PageControl1->indexOf(e0401->TabSheet1), 0);

    auto e0402 = form<TfrmTAXPB103>();
    EXPECT_EQ(e0402->windowTitle(), u"E0402 空白未使用字軌檔(TAXPB103)"_s);
    EXPECT_EQ(e0402->chkWF034->text(), u"空白跳號已轉作廢也匯出"_s);
    EXPECT_EQ(e0402->PageControl1->tabText(e0402->PageControl1->indexOf(e0402->tsAdvanced)), u"進階選項"_s);
    EXPECT_EQ(FormOptions::options(e0402.get()).text(u"cboWE003"_s), u"7"_s);
}

TEST_F(JobForms, SummaryNoticeViewerLoadsEditsAndSavesWithoutOverwriting)
{
    // Stands in for the file dialog: the picker returns whatever path is in chosen->file, and an
    // empty one means cancelled.
    auto chosen = std::make_shared<ChosenFile>();
    const auto previous = plat::installUiServices(chosen);
    // The previous services come back when the test ends, also if an assertion leaves it early, so
    // later tests do not get this file picker.
    const auto restore = qScopeGuard([&] { plat::installUiServices(previous); });
    // Made by hand and not through form(), so the steps that follow are the form's own and no
    // output folder is set.
    auto f = std::make_unique<TfrmTAXPB108>(nullptr, dm.get());
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->FormCreate();
    EXPECT_EQ(f->windowTitle(), u"消費發票彙整通知(TAXPB108)[未完成]"_s);
    EXPECT_EQ(f->edDelim->text(), u"|"_s);

    const auto write = [&](const QString &name, const QString &text) {
        const QString file = root.path() + u'/' + name;
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // Written in the ANSI code page, not UTF-8, so the viewer has to decode the Chinese text
        // itself. The file is closed on leaving the function, before the viewer opens it.
        out.write(plat::codepage::toAnsi(text));
        return file;
    };
    const auto grid = [&]() {
        QStringList rows;
        for (int r = 0; r < f->FlexCelGrid1->rowCount(); ++r) {
            QStringList cells;
            // item() gives null for a cell that was never filled; it is read as an empty text, so
            // short rows can be compared as well.
            for (int c = 0; c < f->FlexCelGrid1->columnCount(); ++c)
                cells << (f->FlexCelGrid1->item(r, c) ? f->FlexCelGrid1->item(r, c)->text() : QString());
            rows << cells.join(u'|');
        }
        return rows;
    };
    chosen->file = write(u"notice.csv"_s, u"M|載具|發票號碼\r\nD|/ABC1234|AB12345678\r\n"_s);
    f->edfileAOpenWinClick();
    EXPECT_EQ(f->edfile->text(), chosen->file);
    // Choosing a file loads it at once and brings the page with the grid to the front.
    EXPECT_EQ(f->PageControl1->currentWidget(), f->tsExcel);
    EXPECT_EQ(grid(), (QStringList { u"M|載具|發票號碼"_s, u"D|/ABC1234|AB12345678"_s }));

    // Another separator: only its first character counts.
    f->edDelim->setText(u";,"_s);
    // With ; as separator the | is ordinary text, so "名稱|簡稱" stays in one cell and the row has
    // three columns, not four.
    chosen->file = write(u"notice2.csv"_s, u"M;統一編號;名稱|簡稱\r\nD;22099131;全家|FM\r\n"_s);
    f->edfileAOpenWinClick();
    EXPECT_EQ(f->FlexCelGrid1->columnCount(), 3);
    EXPECT_EQ(grid(), (QStringList { u"M|統一編號|名稱|簡稱"_s, u"D|22099131|全家|FM"_s }));
    // Changed in the grid only; finding it in the saved workbook shows that the grid is saved and
    // not the file that was read.
    f->FlexCelGrid1->item(1, 2)->setText(u"全家便利商店"_s);

    const QString saved = root.path() + u"/notice.XLS"_s;
    // The preset input answers the question for the file name in the save that follows.
    messages->presetInputs({ saved });
    f->btnSaveExcelClick();
    plat::Workbook book;
    // The file is read as xlsx in spite of its .XLS ending. Workbook cells count from 1 and the
    // grid from 0, so the edited grid cell (1, 2) is found at (2, 3).
    book.loadXlsx(saved);
    EXPECT_EQ(book.cellText(1, 3), u"名稱|簡稱"_s);
    EXPECT_EQ(book.cellText(2, 2), u"22099131"_s);
    EXPECT_EQ(book.cellText(2, 3), u"全家便利商店"_s);

    // Never onto an existing file.
    const QByteArray before = bytes(saved);
    // The grid is changed first; otherwise a second save could leave the same bytes and the
    // comparison would not notice that the file was overwritten.
    f->FlexCelGrid1->item(1, 1)->setText(u"999"_s);
    EXPECT_FALSE(f->SaveExcel(saved));
    EXPECT_EQ(bytes(saved), before);
    EXPECT_TRUE(texts().join(u'|').contains(u"檔案已存在"_s));

    // Cancelled: the file name is emptied.
    chosen->file.clear();
    f->edfileAOpenWinClick();
    EXPECT_TRUE(f->edfile->text().isEmpty());
    // Execute has no selection of its own.
    f->DoExecuteBatch(true, false);
    EXPECT_TRUE(f->resultText().contains(u"未指定SQL命令"_s)) << f->resultText().toStdString();
}
