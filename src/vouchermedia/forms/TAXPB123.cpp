/*
 * Puts the steps of a period's settlement on one page: tick boxes for the programs run as part of
 * the job, and buttons that start other programs or open pages of the platform. The buttons derive
 * their conditions from the single period in WF004, some adding the month before it. The job
 * starts its programs through a callback into the form, whereas the buttons call them directly. A
 * derived class reuses all of this under another program code.
 */
#include "vouchermedia/forms/TAXPB123.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/CallWork.h"
#include "core/SqlBuilders.h"
#include "core/SystemServices.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/TrimText.h"
#include "vouchermedia/TAXPB123Job.h"

#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPB123::TfrmTAXPB123(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
{
    build(u"TAXPB123"_s);
}

// For derived classes: the program code goes through build to the job and is the only thing that
// differs from the public constructor.
TfrmTAXPB123::TfrmTAXPB123(QWidget *parent, TdmBase *xDm, const QString &xPRID) : TfrmBatch(parent, xDm)
{
    build(xPRID);
}

void TfrmTAXPB123::build(const QString &xPRID)
{
    auto *fields = new QFormLayout;
    WF004 = ZtAddFieldRow(fields, new TztDBEdit(ts01), nullptr, QString(), QString(), u"WF004"_s);
    const auto box = [&](const QString &name) {
        auto *check = new TztCheckBox(ts01);
        check->setObjectName(name);
        fields->addRow(check);
        return check;
    };
    chkTAXPB117 = box(u"chkTAXPB117"_s);
    chkTAXPB114 = box(u"chkTAXPB114"_s);
    chkTAXPB110 = box(u"chkTAXPB110"_s);
    chkTAXPB104 = box(u"chkTAXPB104"_s);
    chkTAXPB104->setEnabled(false);
    auto *buttons = new QGridLayout;
    const auto button = [&](const QString &name, const QString &caption, int row, int column) {
        auto *b = new QPushButton(caption, ts01);
        b->setObjectName(name);
        buttons->addWidget(b, row, column);
        return b;
    };
    btnTAXPB113 = button(u"btnTAXPB113"_s, u"打開 媒體申報檔匯入中間檔(TAXPB113)"_s, 0, 0);
    btnTAXPI81 = button(u"btnTAXPI81"_s, u"執行 電子發票分支機構配號建立(TAXPI81)"_s, 0, 1);
    btnTAXPB102 = button(u"btnTAXPB102"_s, u"執行 E0401 分支機構配號檔匯出(TAXPB102)"_s, 1, 0);
    btnTAXPB103 = button(u"btnTAXPB103"_s, u"執行 E0402 空白未使用字軌檔匯出(TAXPB103)"_s, 1, 1);
    btnTAXPQ86 = button(u"btnTAXPQ86"_s, u"媒體申報查詢(TAXPQ86)"_s, 2, 0);
    btnTAXPR02 = button(u"btnTAXPR02"_s, u"銷項發票明細表(TAXPR02)"_s, 2, 1);
    btnTAXPR80 = button(u"btnTAXPR80"_s, u"每月發票檢視表(TAXPR80)"_s, 3, 0);
    btnUrl = button(u"btnUrl"_s, u"打開 整合中心 媒體申報檔下載"_s, 3, 1);
    btnUrl2 = button(u"btnUrl2"_s, u"漏上傳清冊下載(11日02:00後)"_s, 4, 0);
    meGuide = new QPlainTextEdit(ts01);
    meGuide->setObjectName(u"meGuide"_s);
    meGuide->setReadOnly(true);
    meGuide->setPlainText(
        u"*.照順序做\n*.於單月申報前，由程式 電子發票分支機構配號建立(TAXPI81) \n"
        u"產生 單身 配號的統計與空白起迄資料\n=========\n給記帳士\n銷項發票明細表(TAXPR02)\n"
        u"整合中心--查詢與下載--發票查詢/列印/下載--線上查詢--選B2C有載具 \n與B2B\n"
        u"下載5.8 有QRCODE"_s);
    QVBoxLayout *layout = conditionLayout();
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(
        new QLabel(u"整合中心-->營業人發票B2C--> 存證資料查詢B2C--> 會計憑證下載:進項憑證 "_s, ts01));
    layout->addWidget(meGuide);

    connect(btnTAXPB113, &QPushButton::clicked, this, [this] { btnTAXPB113Click(); });
    connect(btnTAXPI81, &QPushButton::clicked, this, [this] { btnTAXPI81Click(); });
    connect(btnTAXPB102, &QPushButton::clicked, this, [this] { btnTAXPB102Click(); });
    connect(btnTAXPB103, &QPushButton::clicked, this, [this] { btnTAXPB103Click(); });
    connect(btnTAXPQ86, &QPushButton::clicked, this, [this] { btnTAXPQ86Click(); });
    connect(btnTAXPR02, &QPushButton::clicked, this, [this] { btnTAXPR02Click(); });
    connect(btnTAXPR80, &QPushButton::clicked, this, [this] { btnTAXPR80Click(); });
    connect(btnUrl, &QPushButton::clicked, this, [this] { btnUrlClick(); });
    connect(btnUrl2, &QPushButton::clicked, this, [this] { btnUrl2Click(); });

    auto job = std::make_unique<TAXPB123Job>(dm, xPRID);
    // The job has no form of its own to call programs with, so it borrows this one's. The return
    // value tells whether the call succeeded, and xMessage carries the text back.
    job->CallProgram = [this](const QString &xProgram, const QString &xPreset, QString &xMessage) {
        // Clears what the previous call left, so that the fallback below cannot pick up an older
        // program's message.
        ClearCallWork(CallWork);
        const bool called = CallWorkBatch(xProgram, QString(), xPreset, xMessage);
        // A message returned by the call itself has priority; the called program's batchMessage is
        // used only when there is none, and CallWork may be null.
        if (xMessage.isEmpty() && CallWork)
            xMessage = CallWork->batchMessage;
        return called;
    };
    SetJob(std::move(job));
}

bool TfrmTAXPB123::Init()
{
    // Set before the base class's Init so that it is already in force while that runs.
    CheckPower = true;
    return TfrmBatch::Init();
}

QString TfrmTAXPB123::period() const
{
    QString month;
    ZtStoredValue(vt_YYMM, plat::trim(WF004->text()), month);
    return month;
}

QString TfrmTAXPB123::previous() const
{
    // The first day is appended to make a full date, which lets the date arithmetic cross a year
    // end: "202501" becomes 2025-01-01, then 2024-12-01, and gives "202412". A period that is not
    // a valid month gives an empty string.
    const QDate first = QDate::fromString(period() + u"01"_s, u"yyyyMMdd"_s);
    return first.isValid() ? first.addMonths(-1).toString(u"yyyyMM"_s) : QString();
}

QString TfrmTAXPB123::PlatformPage(const QString &xPath)
{
    QString address = dm->DoGetCMSKB(u"_EINV_PLATFORM_URL"_s, u"https://www.einvoice.nat.gov.tw"_s, u"C"_s,
        u" 財政部電子發票整合服務平台網址 "_s);
    // The paths passed in begin with a slash, so the trailing ones of the configured address are
    // dropped: "host//" with "/list" gives "host/list".
    while (address.endsWith(u'/'))
        address.chop(1);
    return address + xPath;
}

// The success flag is not looked at; whatever message comes back is added to the job's results,
// and the result page is brought forward so the user sees it.
void TfrmTAXPB123::runAndShow(const QString &xPRID, const QString &xPreset)
{
    QString message;
    CallWorkBatch(xPRID, QString(), xPreset, message);
    Job()->addResult(message);
    PageControl1->setCurrentWidget(tsResult);
}

void TfrmTAXPB123::btnTAXPB113Click()
{
    CallWorkBrowse(u"TAXPB113"_s, QString(), QString(), true);
}

void TfrmTAXPB123::btnTAXPI81Click()
{
    // The period goes in as a quoted SQL literal: for 202504 the condition reads
    // TAXWE.WE004='202504'.
    CallWorkBrowse(u"TAXPI81"_s, QString(), u" TAXWE.WE004="_s + QuotedStr(period()), true);
}

void TfrmTAXPB123::btnTAXPB102Click()
{
    // A range preset is written as from,to. With the period 202504 it is rgWF004=202503,202504,
    // the two months of one invoice period.
    runAndShow(u"TAXPB102"_s, u"rgWF004="_s + previous() + u',' + period());
}

void TfrmTAXPB123::btnTAXPB103Click()
{
    runAndShow(u"TAXPB103"_s, u"edWE004="_s + period());
}

void TfrmTAXPB123::btnTAXPQ86Click()
{
    QString message;
    // rgMonth is the month range of the query form TAXPQ86, which requires it, so the query opens
    // with both months already filled.
    CallWorkQuery(u"QUERY"_s, u"TAXPQ86"_s, u"媒體申報查詢(TAXPQ86)"_s,
        u"rgMonth="_s + previous() + u',' + period(), message);
}

void TfrmTAXPB123::btnTAXPR02Click()
{
    QString message;
    // "||" separates the presets of different controls. Here the commas of the first part divide
    // from and to, while those of the second list the format codes.
    CallWorkPrint(u"PRINT"_s, u"PREVIEW"_s, u"TAXPR02"_s, QString(),
        u"rgMC002="_s + previous() + u',' + period() + u"||msMC004=31,32,33,34,35,36"_s, message, QString());
}

void TfrmTAXPB123::btnTAXPR80Click()
{
    QString message;
    CallWorkPrint(u"PRINT"_s, u"PREVIEW"_s, u"TAXPR80"_s, QString(), u"me03="_s + period() + u"||chk05=N"_s,
        message, QString());
}

void TfrmTAXPB123::btnUrlClick()
{
    ShellOpen(PlatformPage(u"/dashboard/btb/btb413w/search"_s));
}

void TfrmTAXPB123::btnUrl2Click()
{
    // The menu steps come first because the platform may ask for a login before it shows the page.
    ShowMessage(u"若未登入.登入後選 \n1. 營業人功能選項 -> 2. 查詢與下載 -> 3. 漏上傳清冊下載"_s);
    ShellOpen(PlatformPage(u"/dashboard/btb/btb416w/list"_s));
}

// The same form and buttons; only the job runs under the code TAXPB148.
TfrmTAXPB148::TfrmTAXPB148(QWidget *parent, TdmBase *xDm) : TfrmTAXPB123(parent, xDm, u"TAXPB148"_s) { }

QN_REGISTER_FORM(TfrmTAXPB123)
QN_REGISTER_FORM(TfrmTAXPB148)

#include "moc_TAXPB123.cpp"
