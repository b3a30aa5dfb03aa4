#include "forms/frmBaseQry.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "core/Messages.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/NumberText.h"
#include "platform/TrimText.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using plat::db::FieldKind;
using plat::db::FieldType;

namespace {

bool isFloatType(FieldType type)
{
    return type == FieldType::Float || type == FieldType::Currency || type == FieldType::BCD;
}

// A field's value as a number: null and texts that are not numbers give 0.
double numberOf(const TField &field)
{
    if (field.isNull())
        return 0;
    if (plat::db::isNumericType(field.dataType()))
        return field.asFloat();
    double value = 0;
    return plat::tryStrToFloat(plat::trim(field.asString()), value) ? value : 0;
}

// The lines of a text, at CR, LF or CR LF.

} // namespace

// ----- TQueryPages

TQueryPages::TQueryPages() = default;

TQueryPages::~TQueryPages()
{
    if (grdFooter)
        grdFooter->setDataSet(nullptr);
}

void TQueryPages::buildQueryForm(QWidget *xForm, TDataSet &xResult, const QueryHandlers &xHandlers)
{
    xResult.name = u"qryResult"_s;
    // Edits of the administrator mode wait for "存檔".
    xResult.cachedUpdates = true;
    xResult.afterOpen = [opened = xHandlers.opened](TDataSet &) { opened(); };
    buildQueryPages(xForm);
    grdResult->setDataSet(&xResult);
    auto *query = new QAction(xForm);
    query->setShortcut(QKeySequence(Qt::Key_F3));
    query->setShortcutContext(Qt::WindowShortcut);
    xForm->addAction(query);
    QObject::connect(query, &QAction::triggered, xForm, xHandlers.queryKey);
    QObject::connect(btnQuery, &QPushButton::clicked, xForm, xHandlers.query);
    QObject::connect(btnSaveResult, &QPushButton::clicked, xForm, xHandlers.save);
    QObject::connect(MyTimer, &QTimer::timeout, xForm, xHandlers.timer);
}

void TQueryPages::releaseQueryForm(TDataSet &xResult)
{
    MyTimer->stop();
    grdResult->setDataSet(nullptr);
    xResult.afterOpen = nullptr;
}

void TQueryPages::buildQueryPages(QWidget *xForm)
{
    auto *root = new QVBoxLayout(xForm);
    PageControl1 = new QTabWidget(xForm);
    PageControl1->setObjectName(u"PageControl1"_s);

    ts01 = new QWidget(PageControl1);
    ts01->setObjectName(u"ts01"_s);
    auto *conditionPage = new QVBoxLayout(ts01);
    m_conditionLayout = new QVBoxLayout;
    conditionPage->addLayout(m_conditionLayout);
    conditionPage->addStretch();
    auto *queryRow = new QHBoxLayout;
    btnQuery = new QPushButton(u"查詢"_s, ts01);
    btnQuery->setObjectName(u"btnQuery"_s);
    btnQuery->setDefault(true);
    queryRow->addStretch();
    queryRow->addWidget(btnQuery);
    conditionPage->addLayout(queryRow);
    PageControl1->addTab(ts01, u"條件設定"_s);

    tsResult = new QWidget(PageControl1);
    tsResult->setObjectName(u"tsResult"_s);
    auto *resultPage = new QVBoxLayout(tsResult);
    navResult = new QToolBar(tsResult);
    navResult->setVisible(false);
    resultPage->addWidget(navResult);
    grdResult = new TztDBGrid(tsResult);
    grdResult->setObjectName(u"grdResult"_s);
    grdResult->setReadOnly(true);
    resultPage->addWidget(grdResult, 1);
    grdFooter = new TztDBGrid(tsResult);
    grdFooter->setObjectName(u"grdFooter"_s);
    grdFooter->setReadOnly(true);
    grdFooter->setFocusPolicy(Qt::NoFocus);
    grdFooter->horizontalHeader()->setVisible(false);
    grdFooter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdFooter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdFooter->setFixedHeight(
        grdFooter->verticalHeader()->defaultSectionSize() + 2 * grdFooter->frameWidth());
    grdFooter->setVisible(false);
    resultPage->addWidget(grdFooter);
    btnSaveResult = new QPushButton(u"存檔"_s, tsResult);
    btnSaveResult->setObjectName(u"btnSaveResult"_s);
    btnSaveResult->setVisible(false);
    resultPage->addWidget(btnSaveResult, 0, Qt::AlignLeft);
    PageControl1->addTab(tsResult, u"查詢結果"_s);

    tsSystem = new QWidget(PageControl1);
    tsSystem->setObjectName(u"tsSystem"_s);
    auto *systemPage = new QVBoxLayout(tsSystem);
    systemPage->addWidget(new QLabel(u"錯誤記錄"_s, tsSystem));
    meLog = new QPlainTextEdit(tsSystem);
    meLog->setObjectName(u"meLog"_s);
    meLog->setReadOnly(true);
    systemPage->addWidget(meLog);
    PageControl1->addTab(tsSystem, u"系統"_s);
    root->addWidget(PageControl1, 1);

    StatusBar1 = new QStatusBar(xForm);
    StatusBar1->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        auto *panel = new QLabel(StatusBar1);
        m_panels.append(panel);
        StatusBar1->addWidget(panel, i);
    }
    root->addWidget(StatusBar1);

    MyTimer = new QTimer(xForm);
    MyTimer->setObjectName(u"MyTimer"_s);

    // The navigator of the administrator mode works on the grid's dataset.
    auto navigate = [this](const QString &caption, void (TDataSet::*step)()) {
        QAction *action = navResult->addAction(caption);
        QObject::connect(action, &QAction::triggered, grdResult, [this, step] {
            TDataSet *data = grdResult->dataSet();
            if (!data || !data->active())
                return;
            try {
                (data->*step)();
            } catch (const std::exception &e) {
                queryMessage(plat::errorText(e));
            }
        });
    };
    navigate(u"新增"_s, &TDataSet::insert);
    navigate(u"刪除"_s, &TDataSet::deleteRecord);
    navigate(u"修改"_s, &TDataSet::edit);
    navigate(u"確定"_s, &TDataSet::post);
    navigate(u"取消"_s, &TDataSet::cancel);

    // The footer's columns follow the grid's widths and scrolling.
    QObject::connect(grdResult->horizontalHeader(), &QHeaderView::sectionResized, grdFooter,
        [this](int section, int, int size) { grdFooter->setColumnWidth(section, size); });
    QObject::connect(grdResult->horizontalScrollBar(), &QScrollBar::valueChanged,
        grdFooter->horizontalScrollBar(), &QScrollBar::setValue);
}

QString TQueryPages::StatusPanel(int xIndex) const
{
    return xIndex >= 0 && xIndex < m_panels.size() ? m_panels[xIndex]->text() : QString();
}

void TQueryPages::SetStatusPanel(int xIndex, const QString &xText)
{
    if (xIndex >= 0 && xIndex < m_panels.size())
        m_panels[xIndex]->setText(xText);
}

void TQueryPages::SetMyDisplayLabel(TDataSet *xDataSet, const QString &xDisplay)
{
    if (!xDataSet)
        return;
    for (const QString &line : SplitLines(xDisplay)) {
        const QString name = plat::trim(GetToken(line, u","_s, 1));
        const QString caption = plat::trim(GetToken(line, u","_s, 2));
        if (name.isEmpty() || caption.isEmpty())
            continue;
        if (TField *field = xDataSet->findField(name))
            field->displayLabel = caption;
    }
    for (TztDBGrid *grid : { grdResult, grdFooter })
        if (grid && grid->dataSet() == xDataSet)
            grid->datasetModel()->refresh();
}

QList<std::pair<QString, double>> TQueryPages::SumFields(TDataSet &xDataSet, const QString &xFieldNames)
{
    QList<std::pair<QString, double>> sums;
    for (const QString &raw : xFieldNames.split(u',', Qt::SkipEmptyParts)) {
        const TField *field = xDataSet.findField(plat::trim(raw));
        if (!field)
            continue;
        const bool listed = std::any_of(
            sums.cbegin(), sums.cend(), [field](const auto &sum) { return sum.first == field->fieldName(); });
        if (!listed)
            sums.append({ field->fieldName(), 0.0 });
    }
    if (sums.isEmpty() || !xDataSet.active())
        return sums;
    // A clone of the cursor reads the rows: the result's cursor and its events stay untouched.
    TDataSet reader;
    for (const TField *source : xDataSet.fields()) {
        if (source->fieldKind() == FieldKind::Data)
            continue;
        TField &own
            = reader.addField(source->fieldName(), source->dataType(), source->size(), source->fieldKind());
        own.lookupDataSet = source->lookupDataSet;
        own.lookupKeyFields = source->lookupKeyFields;
        own.lookupResultField = source->lookupResultField;
        own.keyFields = source->keyFields;
    }
    reader.onCalcFields = xDataSet.onCalcFields;
    reader.cloneCursor(xDataSet);
    QList<const TField *> fields;
    for (const auto &sum : std::as_const(sums))
        fields.append(reader.findField(sum.first));
    for (reader.first(); !reader.eof(); reader.next())
        for (qsizetype i = 0; i < sums.size(); ++i)
            if (fields[i])
                sums[i].second += numberOf(*fields[i]);
    return sums;
}

void TQueryPages::SetNumberDisplay(TDataSet &xDataSet, const std::function<int(const QString &)> &xDecimals)
{
    for (TField *field : xDataSet.fields()) {
        if (!isFloatType(field->dataType()))
            continue;
        const int decimals = xDecimals ? xDecimals(field->fieldName()) : -1;
        field->displayFormat = decimals > 0 ? u"#,##0."_s + QString(decimals, u'0')
            : decimals == 0                 ? u"#,##0"_s
                                            : u"#,##0.####"_s;
    }
}

void TQueryPages::showFooter(TDataSet &xResult)
{
    grdFooter->setDataSet(nullptr);
    m_footer = std::make_unique<TDataSet>();
    if (plat::trim(FooterTotalFields).isEmpty() || !xResult.active() || xResult.fieldCount() == 0) {
        grdFooter->setVisible(false);
        return;
    }
    const auto sums = SumFields(xResult, FooterTotalFields);
    // One footer column per result column, so the columns line up.
    for (const TField *source : xResult.fields()) {
        const bool summed = std::any_of(sums.cbegin(), sums.cend(),
            [source](const auto &sum) { return sum.first == source->fieldName(); });
        QString name = source->fieldName();
        while (m_footer->findField(name))
            name += u'_';
        TField &own = m_footer->addField(name, summed ? FieldType::Float : FieldType::String, summed ? 0 : 1);
        own.displayLabel = source->label();
        own.setVisible(source->visible);
        own.displayWidth = source->displayWidth;
        if (summed) {
            own.displayFormat = source->displayFormat;
            own.precision = source->precision;
        }
    }
    m_footer->createDataSet();
    m_footer->append();
    for (const auto &sum : sums)
        m_footer->fieldByName(sum.first).setAsFloat(sum.second);
    m_footer->post();
    grdFooter->setDataSet(m_footer.get());
    grdFooter->setVisible(true);
    syncFooterColumns();
}

void TQueryPages::syncFooterColumns()
{
    grdFooter->verticalHeader()->setFixedWidth(grdResult->verticalHeader()->width());
    const int columns = grdResult->model() ? grdResult->model()->columnCount() : 0;
    for (int i = 0; i < columns; ++i)
        grdFooter->setColumnWidth(i, grdResult->columnWidth(i));
    grdFooter->horizontalScrollBar()->setValue(grdResult->horizontalScrollBar()->value());
}

QVariant TQueryPages::FooterTotal(const QString &xFieldName) const
{
    if (!m_footer || !m_footer->active() || !grdFooter->isVisibleTo(grdFooter->parentWidget()))
        return QVariant();
    const TField *field = m_footer->findField(plat::trim(xFieldName));
    if (!field || field->dataType() != FieldType::Float)
        return QVariant();
    return field->asFloat();
}

QString TQueryPages::FooterText(const QString &xFieldName) const
{
    if (!FooterTotal(xFieldName).isValid())
        return QString();
    return m_footer->findField(plat::trim(xFieldName))->displayText();
}

void TQueryPages::setAdminGrid(bool xOn)
{
    grdResult->setReadOnly(!xOn);
    navResult->setVisible(xOn);
    btnSaveResult->setVisible(xOn);
}

QString TQueryPages::saveResultRows(TDataSet &xResult)
{
    if (!xResult.active())
        return QString();
    QString error;
    try {
        xResult.checkBrowseMode();
        xResult.applyUpdates();
    } catch (const std::exception &e) {
        error = plat::errorText(e);
    }
    showFooter(xResult);
    return error;
}

void TQueryPages::resultOpened(TDataSet &xResult)
{
    grdResult->datasetModel()->refresh();
    showFooter(xResult);
    SetStatusPanel(1, QString::number(xResult.recordCount()));
}

// ----- TfrmBaseQry

TfrmBaseQry::TfrmBaseQry(QWidget *parent, TdmBase *xDm) : TfrmBase(parent, xDm)
{
    qryResult.connection = &connMaster;
    buildQueryForm(this, qryResult, handlersOf(this));
}

TfrmBaseQry::~TfrmBaseQry()
{
    releaseQueryForm(qryResult);
}

bool TfrmBaseQry::connectMaster()
{
    try {
        connMaster.close();
        connMaster.setConnectionString(dm->MyConnectionString.isEmpty()
                ? dm->ADOConnection1.connectionString()
                : dm->MyConnectionString);
        connMaster.open();
        if (Glb->SQLType != dtACCESS && !dm->DBName.isEmpty())
            connMaster.execute(u" USE ["_s + QString(dm->DBName).replace(u"]"_s, u"]]"_s) + u']');
        return true;
    } catch (const std::exception &e) {
        ShowMessage(u"XXX 公司別資料庫連結失敗:"_s + dm->DBName + u' ' + plat::errorText(e));
        return false;
    }
}

bool TfrmBaseQry::Init()
{
    if (!connectMaster())
        return false;
    PageControl1->setCurrentWidget(ts01);
    return TfrmBase::Init();
}

TDataSet *TfrmBaseQry::FindDataSet(const QString &xName)
{
    return xName.compare(qryResult.name, Qt::CaseInsensitive) == 0 ? &qryResult : nullptr;
}

bool TfrmBaseQry::DoMyQuery()
{
    qryResult.close();
    // No footer or count of the previous result stays beside a closed one.
    showFooter(qryResult);
    SetStatusPanel(1, QString());
    SaveConditions();
    return true;
}

bool TfrmBaseQry::DoMyRun()
{
    plat::messages().setWaitCursor(true);
    try {
        if (!DoMyQuery()) {
            plat::messages().setWaitCursor(false);
            return false;
        }
        if (!qryResult.active()) {
            // The parameter values the form has set are bound again by position.
            QVariantList terms;
            for (int i = 0; i < qryResult.parameters().count(); ++i)
                terms.append(qryResult.parameters()[i].value);
            if (!RunSQL(&qryResult, terms, 0, true)) {
                plat::messages().setWaitCursor(false);
                return false;
            }
        }
    } catch (const plat::Abort &) {
        plat::messages().setWaitCursor(false);
        return false;
    } catch (const std::exception &e) {
        addResultError(plat::errorText(e));
        ShowMessage(plat::errorText(e));
        return false;
    }
    plat::messages().setWaitCursor(false);
    PageControl1->setCurrentWidget(tsResult);
    return true;
}

void TfrmBaseQry::SetNumberFieldDisplay()
{
    SetNumberDisplay(qryResult, [this](const QString &name) { return NumberDecimals(qryResult.name, name); });
}

void TfrmBaseQry::qryResultAfterOpen()
{
    SetNumberFieldDisplay();
    resultOpened(qryResult);
}

void TfrmBaseQry::mnuAdminClick()
{
    TfrmBase::mnuAdminClick();
    setAdminGrid(AdminMode);
}

void TfrmBaseQry::btnSaveResultClick()
{
    if (const QString error = saveResultRows(qryResult); !error.isEmpty())
        addResultError(error);
}

#include "moc_frmBaseQry.cpp"
