/*
 * Shows the SYSMSG log read-only, with the full text of the current message and a count of its
 * "XXX" lines in a panel below the pages. The constructor sets the query and builds the controls,
 * and Init names the table, keys and search fields for the base form. Opening the query and moving
 * to another record both end in CountXXX, which alone fills the panel.
 */
#include "shell/SYSAI80.h"

#include "controls/EditControls.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Equals the order written into the query in the constructor; change both together, or the first
// display and later sorts will differ.
const QString kDefaultOrder = u"MSGTIME DESC ,PROGID"_s;

} // namespace

TfrmSYSAI80::TfrmSYSAI80(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    setWindowTitle(u"系統訊息查詢(SYSAI80)"_s);
    if (dm) {
        connMaster = &dm->SysConnection;
        qryMaster.setProviderConnection(connMaster);
    }
    // The left joins keep messages whose user or program has no master row; their names are then
    // null. As written, "WHERE 0=1" returns the columns but no rows, so the log is not read until
    // another condition takes its place.
    qryMaster.setSQL({ u"select TOP 1000 SYSMSG.*,MA002 AS USERNAME,MB002 AS PROGNAME"_s, u"from SYSMSG"_s,
        u"LEFT JOIN DSCMA ON MA001=USERID"_s, u"LEFT JOIN ADMMB ON MB001=PROGID"_s, u"/*WHERE*/ WHERE 0=1"_s,
        u"/*ORDER*/ ORDER BY MSGTIME DESC ,PROGID"_s });

    auto *form = new QFormLayout();
    dataLayout()->addLayout(form);
    const std::pair<QString, QString> fields[] = { { u"MSGTIME"_s, u"訊息時間"_s },
        { u"PROGID"_s, u"程式代號"_s }, { u"PROGNAME"_s, QString() }, { u"USERID"_s, u"使用者代號"_s },
        { u"USERNAME"_s, u"姓名"_s }, { u"COMPUTER"_s, u"工作電腦"_s }, { u"MESSAGE"_s, u"訊息"_s } };
    for (const auto &[field, caption] : fields) {
        ZtAddFieldRow(form, new TztDBEdit(tsData), &qryMaster, field, caption)->SetDisplayOnly(true);
    }

    auto *panel = new QGroupBox(u"訊息"_s, this);
    panel->setObjectName(u"pnlMessage"_s);
    auto *panelLayout = new QVBoxLayout(panel);
    meMessage = new QPlainTextEdit(panel);
    meMessage->setObjectName(u"meMessage"_s);
    meMessage->setReadOnly(true);
    panelLayout->addWidget(meMessage);
    auto *countRow = new QFormLayout();
    edXXX = new QLineEdit(panel);
    edXXX->setObjectName(u"edXXX"_s);
    edXXX->setReadOnly(true);
    countRow->addRow(u"XXX 錯誤數量"_s, edXXX);
    panelLayout->addLayout(countRow);
    // Below the pages, above the status bar.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    outer->insertWidget(outer->indexOf(StatusBar1), panel);
}

void TfrmSYSAI80::BeforeSetPower()
{
    CheckPower = false;
}

bool TfrmSYSAI80::Init()
{
    MasterTable = u"SYSMSG"_s;
    MasterKeys = u"MSGTIME,PROGID"_s;
    QuickField = u"PROGID,USERID,MSGTIME,COMPUTER"_s;
    QuickWhere = u"PROGID,USERID,MSGTIME,COMPUTER"_s;
    QuickDefaultOrder = u"MSGTIME DESC"_s;
    return TfrmSingle::Init();
}

void TfrmSYSAI80::SetToolBar()
{
    // The base runs first, so that whatever it does to the insert button is overruled here: the
    // log takes no new records by hand.
    TfrmSingle::SetToolBar();
    btnInsert->setVisible(false);
    btnInsert->setEnabled(false);
}

void TfrmSYSAI80::SetTableIndex(TDataSet *xTable, const QString &xWhere, const QString &xOrder)
{
    TfrmSingle::SetTableIndex(xTable, xWhere, xOrder.trimmed().isEmpty() ? kDefaultOrder : xOrder);
}

void TfrmSYSAI80::qryMasterAfterOpen()
{
    TfrmSingle::qryMasterAfterOpen();
    CountXXX();
}

void TfrmSYSAI80::qryMasterAfterScroll()
{
    TfrmSingle::qryMasterAfterScroll();
    CountXXX();
}

void TfrmSYSAI80::CountXXX()
{
    if (!qryMaster.active()) {
        meMessage->clear();
        edXXX->setText(u"0"_s);
        return;
    }
    // An open query without rows counts as an empty message, so the panel is cleared and the count
    // becomes 0 instead of keeping the previous record's values.
    const QString message = qryMaster.isEmpty() ? QString() : qryMaster.fieldByName(u"MESSAGE"_s).asString();
    meMessage->setPlainText(message);
    int count = 0;
    // "\r\n" stands first in the pattern so that it is taken as one break. Lines are counted, not
    // occurrences: "XXX a XXX\r\nok\r\nXXX b" gives 2.
    for (const QString &line : message.split(QRegularExpression(u"\r\n|\n|\r"_s)))
        if (line.contains(u"XXX"_s))
            ++count;
    edXXX->setText(QString::number(count));
}

QN_REGISTER_FORM(TfrmSYSAI80)

#include "moc_SYSAI80.cpp"
