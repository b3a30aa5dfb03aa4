// The login dialog.
#include "dialogs/LoginForm.h"

#include "core/DataSetHelpers.h"
#include "core/Global.h"
#include "core/SystemServices.h"
#include "data/Login.h"
#include "data/dmBase.h"
#include "dialogs/PasswordDlg.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// A combo whose drop-down lists rows of several columns; the first is its text.
QComboBox *newListCombo(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    auto *view = new QTreeView(combo);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    combo->setModel(new QStandardItemModel(combo));
    combo->setView(view);
    return combo;
}

// Rows of the dataset's visible fields into the combo's model.
void fillListCombo(QComboBox *combo, TDataSet &set)
{
    auto *model = qobject_cast<QStandardItemModel *>(combo->model());
    model->clear();
    QStringList headers;
    QList<TField *> fields;
    for (TField *field : set.fields())
        if (field->visible) {
            fields.append(field);
            headers.append(field->label());
        }
    model->setHorizontalHeaderLabels(headers);
    if (!set.active())
        return;
    const int saved = set.recNo();
    for (set.first(); !set.eof(); set.next()) {
        QList<QStandardItem *> row;
        for (TField *field : std::as_const(fields))
            row.append(new QStandardItem(field->asString().trimmed()));
        model->appendRow(row);
    }
    set.setRecNo(saved);
}

QString programDate()
{
    return plat::defaultDateTimeText(QFileInfo(plat::paths::programFile()).lastModified());
}

} // namespace

TfrmLogin::TfrmLogin(TLoginData &data, QWidget *parent) : QDialog(parent), m_data(data)
{
    setObjectName(u"frmLogin"_s);
    setWindowTitle(u"使用者登入"_s);
    auto *grid = new QGridLayout(this);

    lblCompany = new QLabel(u"公司:"_s, this);
    cboCompany = newListCombo(this);
    cboCompany->setToolTip(u"公司代號"_s);
    txtMB002 = new QLabel(this);
    Label2 = new QLabel(u"(注意請不要進錯公司哦)"_s, this);
    grid->addWidget(lblCompany, 0, 0);
    grid->addWidget(cboCompany, 0, 1);
    grid->addWidget(txtMB002, 0, 2);
    grid->addWidget(Label2, 1, 1, 1, 2);

    lblUser = new QLabel(u"使用者帳號:"_s, this);
    edUser = new QLineEdit(this);
    btnUser = new QPushButton(u"..."_s, this);
    btnUser->setAutoDefault(false);
    lblUser1 = new QLabel(u"使用者帳號查詢:"_s, this);
    cboUser = newListCombo(this);
    lblUser1->hide();
    cboUser->hide();
    grid->addWidget(lblUser, 2, 0);
    grid->addWidget(edUser, 2, 1);
    grid->addWidget(btnUser, 2, 2);
    grid->addWidget(lblUser1, 3, 0);
    grid->addWidget(cboUser, 3, 1);

    lblPassword = new QLabel(u"密       碼:"_s, this);
    edPassword = new QLineEdit(this);
    edPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(lblPassword, 4, 0);
    grid->addWidget(edPassword, 4, 1);

    lblMenu = new QLabel(u"功  能  表:"_s, this);
    cboMenu = new QComboBox(this);
    grid->addWidget(lblMenu, 5, 0);
    grid->addWidget(cboMenu, 5, 1);

    chkOnLine = new QCheckBox(u"AP離線模式"_s, this);
    chkOnLine->hide();
    cboApServer = new QComboBox(this);
    cboApServer->setToolTip(u"三層(AP)主機"_s);
    cboApServer->hide();
    grid->addWidget(chkOnLine, 6, 0);
    grid->addWidget(cboApServer, 6, 1);

    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(u"確定"_s, this);
    btnCancel = new QPushButton(u"取消"_s, this);
    btnTouchKB = new QPushButton(u"小鍵盤"_s, this);
    btnTouchKB->setToolTip(u"打開觸控小鍵盤"_s);
    SpeedButton1 = new QPushButton(u"時間"_s, this);
    for (QPushButton *button : { btnTouchKB, SpeedButton1, btnOK, btnCancel }) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    // Enter on a box that does not take it logs in.
    btnOK->setDefault(true);
    grid->addLayout(buttons, 7, 0, 1, 3);

    lblFileDate = new QLabel(this);
    lblSysDate = new QLabel(this);
    lblUnicode = new QLabel(Glb->IsUnicode ? u"V3(Unicode) Ver."_s : u"V2(Ansi) Ver."_s, this);
    lblSYSDB = new QLabel(Glb->SYSDBName, this);
    lblSYSDB->setToolTip(u"系統資料庫名稱"_s);
    lblADOTest = new QLabel(this);
    lblADOTest->setToolTip(u"出現*號表尾部不去空白"_s);
    auto *status = new QHBoxLayout;
    for (QLabel *label : { lblFileDate, lblSysDate, lblUnicode, lblSYSDB, lblADOTest })
        status->addWidget(label);
    grid->addLayout(status, 8, 0, 1, 3);

    ClearImeNames(this);
    const bool showMenu = m_data.showMenu;
    lblMenu->setVisible(showMenu);
    cboMenu->setVisible(showMenu);
    cboMenu->addItems(m_data.menuItems);
    cboMenu->setCurrentIndex(m_data.menuIndex);
    if (Glb->SQLType == dtACCESS) {
        cboCompany->hide();
        lblCompany->hide();
        txtMB002->hide();
    }
    fillCompanies();
    fillUsers();
    edUser->setText(m_data.initialUser);

    connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnUser, &QPushButton::clicked, this, &TfrmLogin::showUserList);
    connect(btnTouchKB, &QPushButton::clicked, this, [this] { ShowTouchKeyboard(this, LastControl); });
    connect(SpeedButton1, &QPushButton::clicked, this, [] { ShellOpen(u"timedate.cpl"_s); });
    connect(cboCompany, &QComboBox::currentIndexChanged, this, &TfrmLogin::companyChanged);
    connect(cboUser, &QComboBox::activated, this, [this] {
        edUser->setText(cboUser->currentText());
        edPassword->setFocus();
    });
    for (QObject *watched :
        std::initializer_list<QObject *> { edUser, edPassword, cboCompany, cboUser, lblUser })
        watched->installEventFilter(this);
}

void TfrmLogin::fillCompanies()
{
    const QSignalBlocker block(cboCompany);
    fillListCombo(cboCompany, m_data.tblCompany);
    cboCompany->setCurrentIndex(cboCompany->findText(m_data.currentCompanyID()));
    cboCompany->setEnabled(!m_data.companyLocked);
    txtMB002->setText(m_data.tblCompany.active() && !m_data.tblCompany.isEmpty()
            ? m_data.tblCompany.fieldByName(u"MB002"_s).asString()
            : QString());
    lblADOTest->setText(m_data.companyHasBlanks ? u"**"_s : QString());
}

void TfrmLogin::fillUsers()
{
    fillListCombo(cboUser, m_data.tblUser);
}

void TfrmLogin::companyChanged()
{
    m_data.selectCompany(cboCompany->currentText());
    txtMB002->setText(m_data.tblCompany.fieldByName(u"MB002"_s).asString());
    if (Glb->SQLType == dtMSSQL) {
        cboApServer->clear();
        cboApServer->hide();
    }
}

void TfrmLogin::showUserList()
{
    edUser->hide();
    lblUser->hide();
    lblUser1->show();
    cboUser->show();
    cboUser->setCurrentIndex(cboUser->findText(edUser->text().trimmed()));
    cboUser->setFocus();
}

void TfrmLogin::btnOKClick()
{
    m_data.selectCompany(cboCompany->currentText());
    m_data.menuIndex = cboMenu->currentIndex();
    switch (m_data.confirm(edUser->text(), edPassword->text(), chkOnLine->isChecked())) {
    case TLoginData::Answer::Accepted:
        accept();
        break;
    case TLoginData::Answer::Retry:
        edPassword->setFocus();
        edPassword->selectAll();
        break;
    case TLoginData::Answer::Cancelled:
        reject();
        break;
    }
}

bool TfrmLogin::quickLogin(const QString &xText)
{
    const QStringList parts = xText.split(u'.');
    edUser->setText(parts.value(0));
    edPassword->setText(parts.value(1));
    const QString letter = parts.value(2);
    for (int i = 0; i < cboMenu->count(); ++i) {
        if (!letter.isEmpty() && cboMenu->itemText(i).left(1) == letter.left(1)) {
            cboMenu->setCurrentIndex(i);
            btnOKClick();
            return true;
        }
    }
    plat::MessageRequest request;
    request.text = u"功能表代號錯誤!"_s;
    plat::messages().show(request);
    return false;
}

void TfrmLogin::handleEnter(QWidget *xSender)
{
    // "user.password.menu" in either box; the user box keeps only the user id.
    for (QLineEdit *box : { edUser, edPassword }) {
        if (xSender == box && box->text().trimmed().contains(u'.')) {
            quickLogin(box->text().trimmed());
            return;
        }
    }
    if (xSender == cboCompany)
        edUser->setFocus();
    else if (xSender == edUser || xSender == cboUser)
        edPassword->setFocus();
    else if (xSender == edPassword)
        btnOKClick(); // one Enter after the password logs in
}

bool TfrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            handleEnter(qobject_cast<QWidget *>(watched));
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && (watched == edUser || watched == edPassword)) {
        LastControl = static_cast<QWidget *>(watched);
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == lblUser) {
        showUserList();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    formShow();
}

void TfrmLogin::formShow()
{
    edPassword->setFocus();
    // Languages 1 (Traditional) and 3 (Simplified) are Chinese, 2 English.
    if (Glb->LanguageID != 2) {
        lblFileDate->setText(u"版本日期:"_s + programDate());
        lblSysDate->setText(u"電腦時間:"_s + plat::defaultDateTimeText(plat::now()));
        if (Glb->CustomID.contains(u"LABOR")) {
            lblCompany->setText(u"工會"_s);
            Label2->setText(u"(注意請不要進錯工會哦)"_s);
        }
    } else {
        if (auto *view = qobject_cast<QTreeView *>(cboCompany->view())) {
            view->header()->hide();
            for (int column = 1; column < cboCompany->model()->columnCount(); ++column)
                view->setColumnHidden(column, true);
        }
        cboCompany->setToolTip(QString());
        setWindowTitle(u"Login"_s);
        lblCompany->setText(u"Company:"_s);
        lblUser->setText(u"Account:"_s);
        lblPassword->setText(u"Password:"_s);
        Label2->hide();
        lblFileDate->setText(u"VERSION:"_s + programDate());
        btnOK->setText(u"OK"_s);
        btnCancel->setText(u"Cancel"_s);
    }

    // "/ORB" logs in with the second menu; the password is checked as for any login.
    const QStringList arguments = dmMIS ? dmMIS->Arguments : plat::programArguments().mid(1);
    for (const QString &argument : arguments) {
        if (argument.compare(u"/ORB", Qt::CaseInsensitive) == 0) {
            if (cboMenu->count() > 1)
                cboMenu->setCurrentIndex(1);
            QMetaObject::invokeMethod(this, &TfrmLogin::btnOKClick, Qt::QueuedConnection);
            break;
        }
    }
}

void RegisterLoginDialogs()
{
    TLoginData::showDialog = [](TLoginData &data) {
        TfrmLogin form(data, nullptr);
        return form.exec() == QDialog::Accepted;
    };
    TLoginData::askAdminPassword = [](QString &password) { return AskNewAdminPassword(password); };
}

#include "moc_LoginForm.cpp"
