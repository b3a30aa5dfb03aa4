/*
 * Edits the winning numbers and amounts of one period, fills them from the platform on request and
 * compares them with the vouchers in TAXMC. The import goes from WL001 through WinningList to the
 * fields of the current record, with the reply shown in Memo1. The check reads the same record
 * through value(), runs one query per prize class on qryCheck and writes its lines to meResult.
 * Both therefore depend on which record of qryMaster is current. The column numbers used here must
 * agree with those in WinningList::Read.
 */
#include "registers/forms/TAXPI84.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "controls/RangeControls.h"
#include "core/DataSetHelpers.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "registers/WinningList.h"
#include "registers/forms/RegisterControls.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace registerforms;

namespace {

// One row of the check: which columns hold the numbers, which characters of them count, the SQL
// expression they are compared with, and the column of the amount. The label and the rule text
// only go into the printed heading.
struct PrizeClass {
    const char16_t *label;
    QStringList fields;
    int from, length; // characters of the numbers compared, 1-based
    const char16_t *part, *rule, *amount;
};

// The ten columns WL006 to WL015, shared by the six classes from 頭獎 to 六獎, which differ only in
// how many trailing digits they compare.
const QStringList &firstPrizes()
{
    static const QStringList fields { u"WL006"_s, u"WL007"_s, u"WL008"_s, u"WL009"_s, u"WL010"_s, u"WL011"_s,
        u"WL012"_s, u"WL013"_s, u"WL014"_s, u"WL015"_s };
    return fields;
}

} // namespace

TfrmTAXPI84::TfrmTAXPI84(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    setWindowTitle(u"每期開獎資料輸入(TAXPI84)"_s);
    // WHERE 0=1 makes the statement return no rows until its tagged line is replaced.
    qryMaster.setSQL(
        { u"SELECT TAXWL.*"_s, u"FROM TAXWL"_s, u"/*WHERE*/ WHERE 0=1"_s, u"/*ORDER*/ ORDER BY WL001"_s });
    qryCheck.name = u"qryCheck"_s;
    if (dm)
        qryCheck.connection = &dm->ADOConnection1;

    auto *left = new QFormLayout;
    auto *middle = new QFormLayout;
    auto *right = new QFormLayout;
    // Adds one captioned edit bound to a column of qryMaster; the column name also serves as the
    // last argument of the row.
    const auto edit = [&](QFormLayout *xFields, const QString &xField, const QString &xCaption) {
        return ZtAddFieldRow(xFields, new TztDBEdit(tsData), &qryMaster, xField, xCaption, xField);
    };
    edit(left, u"WL027"_s, u"發票起年月"_s);
    edit(left, u"WL001"_s, u"發票迄年月"_s);
    edit(left, u"WL002"_s, u"千萬特獎號碼"_s);
    // Builds the column names by number: i from 1 to 3 gives WL003 to WL005. The loops below do
    // the same with offsets 5 and 15.
    for (int i = 1; i <= 3; ++i)
        edit(left, u"WL%1"_s.arg(2 + i, 3, 10, QLatin1Char('0')), u"特獎號碼"_s + QString::number(i));
    for (int i = 1; i <= 10; ++i)
        edit(middle, u"WL%1"_s.arg(5 + i, 3, 10, QLatin1Char('0')), u"頭獎號碼"_s + QString::number(i));
    for (int i = 1; i <= 3; ++i)
        edit(left, u"WL%1"_s.arg(15 + i, 3, 10, QLatin1Char('0')), u"六獎號碼"_s + QString::number(i));
    const char16_t *const amounts[] = { u"千萬特獎金額", u"特獎金額", u"頭獎金額", u"二獎金額", u"三獎金額",
        u"四獎金額", u"五獎金額", u"六獎金額" };
    // The captions run from WL019 to WL026, in the same order as the amount members in
    // WinningList::Read.
    int column = 19;
    for (const char16_t *caption : amounts)
        edit(right, u"WL%1"_s.arg(column++, 3, 10, QLatin1Char('0')), QString::fromUtf16(caption));
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);
    dataLayout()->insertLayout(0, columns);
    auto *table = new QLabel(u"Table:TAXWL"_s, tsData);
    table->setObjectName(u"Label1"_s);
    btnImport = new QPushButton(u"由大平台匯入"_s, tsData);
    btnImport->setObjectName(u"btnImport"_s);
    Memo1 = new QPlainTextEdit(tsData);
    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setPlainText(u"*.當B2C提供載具且無列印時使用"_s);
    auto *tools = new QHBoxLayout;
    tools->addWidget(table);
    tools->addWidget(btnImport);
    tools->addStretch();
    dataLayout()->addLayout(tools);
    dataLayout()->addWidget(Memo1, 1);
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });

    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(u"TabSheet1"_s);
    PageControl1->addTab(TabSheet1, u"媒體申報檔對獎"_s);
    auto *page = new QVBoxLayout(TabSheet1);
    auto *bar = new QHBoxLayout;
    btnExecuteTAX = new QPushButton(u"執行"_s, TabSheet1);
    btnExecuteTAX->setObjectName(u"btnExecuteTAX"_s);
    auto *fields = new QFormLayout;
    MC004 = choice(fields, TabSheet1, u"MC004"_s, u"進銷項"_s, { u"0.全部"_s, u"1.進項"_s, u"2.銷項"_s });
    chkB2B = check(TabSheet1, u"chkB2B"_s, u"含B2B"_s, false);
    bar->addWidget(btnExecuteTAX);
    bar->addLayout(fields);
    bar->addWidget(chkB2B);
    bar->addStretch();
    page->addLayout(bar);
    msPrize = valueList(TabSheet1, u"msPrize"_s, u"開獎號碼"_s, QString(), QString());
    page->addWidget(msPrize);
    meResult = new QPlainTextEdit(TabSheet1);
    meResult->setObjectName(u"meResult"_s);
    meResult->setReadOnly(true);
    page->addWidget(meResult, 1);
    connect(btnExecuteTAX, &QPushButton::clicked, this, [this] { btnExecuteTAXClick(); });
    // The check runs in every state of the form.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int xIndex) {
        if (PageControl1->widget(xIndex) == TabSheet1)
            TabSheet1->setEnabled(true);
    });
}

TfrmTAXPI84::~TfrmTAXPI84() = default;

bool TfrmTAXPI84::Init()
{
    MasterTable = u"TAXWL"_s;
    MasterKeys = u"WL001"_s;
    FirstFocus = u"WL027"_s;
    EditFocus = u"WL027"_s;
    return TfrmSingle::Init();
}

// Attaches the field handlers once the base class has done its own work after opening. WL001 and
// WL027 share the year-month conversion, but only WL027 has a change handler, so a WL001 entered
// by hand stays until WL027 changes again.
void TfrmTAXPI84::qryMasterAfterOpen()
{
    TfrmSingle::qryMasterAfterOpen();
    for (const QString &name : { u"WL001"_s, u"WL027"_s })
        if (TField *period = qryMaster.findField(name)) {
            period->onGetText = [this](TField &f, QString &t, bool d) { YearMonthFieldGetText(f, t, d); };
            period->onSetText = [this](TField &f, const QString &t) { YearMonthFieldSetText(f, t); };
        }
    if (TField *start = qryMaster.findField(u"WL027"_s))
        start->onChange = [this](TField &f) { qryMasterWL027Validate(f); };
}

// Gives the trimmed text of a column of the current record, or an empty text when the query is
// closed or lacks the column, so callers need no check of their own.
QString TfrmTAXPI84::value(const QString &xField) const
{
    const TField *field = qryMaster.active() ? qryMaster.findField(xField) : nullptr;
    return field ? field->asString().trimmed() : QString();
}

void TfrmTAXPI84::qryMasterWL027Validate(TField &Sender)
{
    // The first day is added to make a full date: "202312" becomes 2023-12-01, and one month later
    // gives "202401". Text that is not a valid year and month leaves WL001 unchanged.
    const QDate start = QDate::fromString(Sender.asString().trimmed() + u"01"_s, u"yyyyMMdd"_s);
    if (!start.isValid())
        return;
    SetField(qryMaster.findField(u"WL001"_s), start.addMonths(1).toString(u"yyyyMMdd"_s).left(6), false);
}

void TfrmTAXPI84::btnImportClick()
{
    QString term, error;
    // The term comes from the end month, so a record without a usable WL001 stops here before any
    // request is made.
    if (!WinningList::Term(value(u"WL001"_s), term, error)) {
        ShowMessage(error);
        return;
    }
    // The host and the application ID are looked up as site parameters, with the WinningList
    // values handed over as defaults.
    const QString host = dm->DoGetCMSKB(
        u"_EINV_API_HOST"_s, WinningList::DefaultHost(), u"C"_s, u" 電子發票平台 API 網址 "_s);
    const QString appID = dm->DoGetCMSKB(
        u"_EINV_APPID"_s, WinningList::DefaultAppID(), u"C"_s, u" 電子發票平台 API 應用程式代號 "_s);
    plat::net::HttpRequest request;
    request.method = "POST";
    request.url = WinningList::Address(host, term, appID);
    request.header("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    request.followRedirects = true;
    // The request runs within the click, which waits for the reply; the limit is 60 seconds.
    request.timeoutMs = 60000;
    const plat::net::HttpReply reply = plat::net::perform(request);
    if (!reply.transportOk) {
        // The address carries the application ID: only the error is shown.
        Memo1->setPlainText(reply.error);
        ShowMessage(reply.error);
        return;
    }
    RESTRequestAfterExecute(reply);
}

void TfrmTAXPI84::RESTRequestAfterExecute(const plat::net::HttpReply &xReply)
{
    const WinningList::Reply reply = WinningList::Read(xReply.body);
    // A body that is not JSON is shown as decoded by the reply itself, not by Read.
    Memo1->setPlainText(reply.json ? reply.shown : xReply.text());
    // Columns that Read did not return keep what they hold, so an error reply changes nothing in
    // the record.
    for (const auto &[column, text] : reply.values)
        SetField(qryMaster.findField(column), text, false);
}

void TfrmTAXPI84::AddResult(const QString &xText)
{
    meResult->appendPlainText(xText);
}

void TfrmTAXPI84::btnExecuteTAXClick()
{
    meResult->clear();
    const QString sixth[] = { u"WL016"_s, u"WL017"_s, u"WL018"_s };
    // The start in MC010 is two more than the start in the winning number, because the digits of
    // an invoice number follow two leading characters. For 四獎 the number 12345678 is cut from
    // character 4 for 5 characters, giving "45678", and compared with characters 6 to 10 of MC010.
    // The WL016 to WL018 numbers are taken from their first character, since they hold just the
    // three digits.
    const QList<PrizeClass> classes {
        { u"千萬特獎號碼:", { u"WL002"_s }, 1, 8, u"SUBSTRING(MC010,3,8)", u" 8位數號碼與上列號碼相同者獎金 ",
            u"WL019" },
        { u"特獎號碼:", { u"WL003"_s, u"WL004"_s, u"WL005"_s }, 1, 8, u"SUBSTRING(MC010,3,8)",
            u" 8位數號碼與上列號碼相同者獎金 ", u"WL020" },
        { u"頭獎號碼:", firstPrizes(), 1, 8, u"SUBSTRING(MC010,3,8)", u" 8位數號碼與上列號碼相同者獎金 ",
            u"WL021" },
        { u"二獎號碼:", firstPrizes(), 2, 7, u"SUBSTRING(MC010,4,7)", u" 末7位數號碼與上列號碼相同者獎金 ",
            u"WL022" },
        { u"三獎號碼:", firstPrizes(), 3, 6, u"SUBSTRING(MC010,5,6)", u" 末6位數號碼與上列號碼相同者獎金 ",
            u"WL023" },
        { u"四獎號碼:", firstPrizes(), 4, 5, u"SUBSTRING(MC010,6,5)", u" 末5位數號碼與上列號碼相同者獎金 ",
            u"WL024" },
        { u"五獎號碼:", firstPrizes(), 5, 4, u"SUBSTRING(MC010,7,4)", u" 末4位數號碼與上列號碼相同者獎金 ",
            u"WL025" },
        { u"六獎號碼:", firstPrizes(), 6, 3, u"SUBSTRING(MC010,8,3)", u" 末3位數號碼與上列號碼相同者獎金 ",
            u"WL026" },
        { u"增開六獎號碼:", { sixth[0], sixth[1], sixth[2] }, 1, 3, u"SUBSTRING(MC010,8,3)",
            u" 末3位數號碼與上列號碼相同者獎金 ", u"WL026" },
    };
    // Both ends of the period are read once, and every class is bound to the same two values.
    const QString from = value(u"WL027"_s), to = value(u"WL001"_s);
    for (const PrizeClass &prize : classes) {
        // The condition is built anew for each class, because AddWhere below extends it with that
        // class's numbers.
        QString where = u" WHERE MC002 >=:A AND MC002<=:B "_s;
        if (MC004->ItemIndex() == 1)
            where += u" AND SUBSTRING(MC004,1,1)='2' "_s;
        else if (MC004->ItemIndex() == 2)
            where += u" AND SUBSTRING(MC004,1,1)='3' "_s;
        // Unless B2B is included, a voucher with both MC008 and MC009 filled is left out.
        if (!chkB2B->isChecked())
            where += u" AND NOT (MC008<>'' AND MC009 <>'') "_s;
        msPrize->FList->clear();
        QStringList shown;
        for (int i = 0; i < prize.fields.size(); ++i) {
            const QString number = value(prize.fields[i]).mid(prize.from - 1, prize.length).trimmed();
            // Empty numbers are skipped except in the first column, so the list holds at least one
            // item for every class, even when that item is empty.
            if (i > 0 && number.isEmpty())
                continue;
            msPrize->FList->addItem(number);
            shown << number;
        }
        // The list now holds the cut numbers, which are matched with the same stretch of MC010.
        msPrize->AddWhere(where, QString::fromUtf16(prize.part));
        // The left join keeps a voucher whose MC009 has no match in TAXMA; its MA005 is then null.
        const QString sql
            = u"SELECT TAXMC.*,MC020+'-'+MC021 AS [來源單號],MA005 FROM TAXMC LEFT JOIN TAXMA ON "
              u"MC009=MA003 "_s
            + where + u" ORDER BY MC010"_s;
        // A failed or aborted query ends the whole check, not just this class; the lines of the
        // classes already done stay in meResult.
        try {
            qryCheck.close();
            if (!PrepareSQL(&qryCheck, sql) || !RunSQL(&qryCheck, QVariantList { from, to }, 0, true))
                return;
        } catch (const plat::Abort &) {
            return;
        }
        // The heading is written even when no voucher matches, so each completed class shows its
        // numbers and amount.
        AddResult(QString::fromUtf16(prize.label) + shown.join(u',') + QString::fromUtf16(prize.rule)
            + value(QString::fromUtf16(prize.amount)) + u" 元"_s);
        for (qryCheck.first(); !qryCheck.eof(); qryCheck.next()) {
            const auto f = [this](const QString &xName) { return qryCheck.fieldByName(xName).asString(); };
            AddResult(u"    "_s + f(u"MC010"_s) + u" <--發票號碼.來源單號:"_s + f(u"來源單號"_s)
                + u"賣方統編:"_s + f(u"MC009"_s) + u" "_s + f(u"MA005"_s) + u" 買方統編:"_s + f(u"MC008"_s)
                + u" "_s + f(u"MC023"_s));
        }
        qryCheck.close();
    }
}

QN_REGISTER_FORM(TfrmTAXPI84)

#include "moc_TAXPI84.cpp"
