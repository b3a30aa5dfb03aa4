#include "forms/frmBaseDlg.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "platform/MessageService.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmBaseDlg::TfrmBaseDlg(QWidget *parent, TdmBase *xDm) : TfrmBase(parent, xDm)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlag(Qt::Dialog);
    CheckPower = false;
    auto *root = new QVBoxLayout(this);
    m_client = new QVBoxLayout;
    root->addLayout(m_client);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(u"確定"_s, this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"取消"_s, this);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    root->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
}

TfrmBaseDlg::~TfrmBaseDlg() = default;

void TfrmBaseDlg::FormShow()
{
    TfrmBase::FormShow();
    SetToolBar();
}

void TfrmBaseDlg::SetPower()
{
    QueryPower = AddPower = EditPower = DelPower = ConfirmPower = OutputPower = PricePower = true;
    PriceReadOnlyPower = false;
}

void TfrmBaseDlg::btnOkClick()
{
    setModalResult(plat::mrOk);
}

void TfrmBaseDlg::keyPressEvent(QKeyEvent *event)
{
    TfrmBase::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancel->click();
        event->accept();
    }
}

void TfrmBaseDlg::SetDataSource(TDataSet *xDataSource)
{
    // TZTBtnEdit is a TztDBEdit.
    for (TztDBEdit *edit : findChildren<TztDBEdit *>())
        edit->SetDataSource(xDataSource);
    for (TztComboBox *combo : findChildren<TztComboBox *>())
        combo->SetDataSource(xDataSource);
    for (TztCheckBox *check : findChildren<TztCheckBox *>())
        check->SetDataSource(xDataSource);
}

void TfrmBaseDlg::setModalResult(int xResult)
{
    m_modalResult = xResult;
    if (m_loop)
        m_loop->quit();
    hide();
}

int TfrmBaseDlg::ShowModal()
{
    m_modalResult = plat::mrNone;
    if (!plat::messages().interactive()) {
        FormShow();
        return m_modalResult;
    }
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
    return m_modalResult;
}

#include "moc_frmBaseDlg.cpp"
