/*
 * Maintains the SYSUser rows on the system connection and carries users to and from the ERP table
 * DSCMA. Saving runs through DoMyOk, which puts a typed password into the master row, lets the
 * base form save and then has SyncErpUser bring DSCMA in line. Import and export instead work on
 * whole tables: each reads one side into a list, compares ids and writes the differences. These
 * jobs share the one work query qryUty, so a result must be read out and closed before the next
 * statement runs. A derived form can hook in through AcceptNewPassword and ClearPasswordBoxes.
 */
#include "shell/ADMI10.h"

#include "controls/DBGrid.h"
#include "controls/EditControls.h"
#include "core/DataSetHelpers.h"
#include "core/DateFields.h"
#include "core/DateKinds.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "core/SqlRunner.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPasswordWidth = 36; // SYSUser.Password
constexpr int kImportedPasswordLimit = 32;

// Adds one bound row to the form. A lookup table or a date type yields a TZTBtnEdit, anything else
// a plain TztDBEdit: CUSTOMER with COPMA gets the button and the table, WA012 with vt_Date gets
// the button without a table, and UserID gets neither.
TztDBEdit *addEdit(QFormLayout *xLayout, QWidget *xParent, TDataSet *xDataSet, const QString &xField,
    const QString &xCaption, const QString &xMain = QString(), TValueType xType = vt_String)
{
    TztDBEdit *edit = xMain.isEmpty() && xType != vt_Date ? new TztDBEdit(xParent) : new TZTBtnEdit(xParent);
    edit->AValueType = xType;
    if (!xMain.isEmpty()) {
        // The cast holds because a non-empty xMain has already forced the TZTBtnEdit branch above;
        // changing that condition means changing this block too.
        static_cast<TZTBtnEdit *>(edit)->AMainTable = xMain;
        static_cast<TZTBtnEdit *>(edit)->AItem = u"W01"_s;
    }
    return ZtAddFieldRow(xLayout, edit, xDataSet, xField, xCaption);
}

// One user held in memory while qryUty is reused. On import the members take MA001 to MA004 in
// this order, on export stored stays empty. The rows are filled by brace lists, so the member
// order matters.
struct ErpUser {
    QString id, name, stored, remark;
};

} // namespace

TfrmADMI10::TfrmADMI10(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    setWindowTitle(u"登入者代號建立作業(ADMI10)"_s);
    if (dm) {
        // The users live in the system database, so the master query is moved to that connection
        // before Init gives it a statement.
        connMaster = &dm->SysConnection;
        qryMaster.setProviderConnection(connMaster);
    }
    buildControls();
}

void TfrmADMI10::buildControls()
{
    m_form = new QFormLayout();
    dataLayout()->addLayout(m_form);
    edUserID = addEdit(m_form, tsData, &qryMaster, u"UserID"_s, u"使用者代號"_s);
    edUserName = addEdit(m_form, tsData, &qryMaster, u"UserName"_s, u"使用者名稱"_s);
    // A plain QLineEdit that is not bound to qryMaster: what is typed here reaches the Password
    // field only through DoMyOk.
    edPassword = new QLineEdit(tsData);
    edPassword->setObjectName(u"edPassword"_s);
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setMaxLength(kPasswordWidth);
    m_form->addRow(new QLabel(u"密碼"_s, tsData), edPassword);
    edPS = addEdit(m_form, tsData, &qryMaster, u"PS"_s, u"備註"_s);
    edEMAIL = addEdit(m_form, tsData, &qryMaster, u"EMAIL"_s, u"EMAIL帳號"_s);
    edEMAIL->setToolTip(u"<a@b.com>;<c@d.com>;<e@f.com>"_s);
    addEdit(m_form, tsData, &qryMaster, u"CUSTOMER"_s, u"客戶代號"_s, u"COPMA"_s);
    // The name columns come from the joined tables in Init, not from SYSUser, hence display only.
    addEdit(m_form, tsData, &qryMaster, u"CUSTOM_NAME"_s, u"客戶簡稱"_s)->SetDisplayOnly(true);
    addEdit(m_form, tsData, &qryMaster, u"VENDOR"_s, u"廠商代號"_s, u"PURMA"_s);
    addEdit(m_form, tsData, &qryMaster, u"VENDOR_NAME"_s, u"廠商簡稱"_s)->SetDisplayOnly(true);
    addEdit(m_form, tsData, &qryMaster, u"WA008"_s, u"最後登入時間"_s)->SetDisplayOnly(true);
    addEdit(m_form, tsData, &qryMaster, u"WA009"_s, u"部門代號"_s, u"CMSME"_s);
    addEdit(m_form, tsData, &qryMaster, u"WA009C"_s, u"部門簡稱"_s)->SetDisplayOnly(true);
    addEdit(m_form, tsData, &qryMaster, u"WA010"_s, u"主要代理人"_s, u"CMSMV"_s);
    addEdit(m_form, tsData, &qryMaster, u"WA011"_s, u"主管代號"_s, u"CMSMV"_s);
    addEdit(m_form, tsData, &qryMaster, u"WA012"_s, u"停用日期"_s, QString(), vt_Date);
    addEdit(m_form, tsData, &qryMaster, u"WA013"_s, u"員工編號"_s, u"CMSMV"_s);
    addEdit(m_form, tsData, &qryMaster, u"WA013C"_s, u"員工姓名"_s)->SetDisplayOnly(true);
    addEdit(m_form, tsData, &qryMaster, u"WA014"_s, u"起始代理日期"_s);
    addEdit(m_form, tsData, &qryMaster, u"WA015"_s, u"結束代理日期"_s);
    addEdit(m_form, tsData, &qryMaster, u"WA016"_s, u"代理人員工號"_s);

    auto *buttons = new QHBoxLayout();
    dataLayout()->addLayout(buttons);
    btnImport = new QPushButton(u"DSCMA匯入"_s, tsData);
    btnImport->setObjectName(u"btnImport"_s);
    btnExport = new QPushButton(u"複製到DSCMA"_s, tsData);
    btnExport->setObjectName(u"btnExport"_s);
    buttons->addWidget(btnImport);
    buttons->addWidget(btnExport);
    buttons->addStretch();
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
}

void TfrmADMI10::BeforeSetPower()
{
    CheckPower = true;
}

// Builds the user query and names the key before the base Init runs. The joins are LEFT joins, so
// a user without customer, vendor, department or employee still appears, with those names empty.
// Both dm and Glb must be set by now, as they are used without a check.
bool TfrmADMI10::Init()
{
    // The company tables are named before the system connection opens the statement.
    QStringList lines {
        u"SELECT SYSUser.*,COPMA.MA002 AS CUSTOM_NAME,PURMA.MA002 AS VENDOR_NAME,"
        u"CMSMV.MV002 AS WA013C,CMSME.ME002 AS WA009C"_s,
        u"FROM SYSUser"_s,
        u"LEFT JOIN $$COPMA AS COPMA ON COPMA.MA001=SYSUser.CUSTOMER"_s,
        u"LEFT JOIN $$PURMA AS PURMA ON PURMA.MA001=SYSUser.VENDOR"_s,
        u"LEFT JOIN $$CMSMV AS CMSMV ON CMSMV.MV001=SYSUser.WA013"_s,
        u"LEFT JOIN $$CMSME AS CMSME ON CMSME.ME001=SYSUser.WA009"_s,
        u"/*WHERE*/"_s,
        u"/*ORDER*/"_s,
    };
    ExpandDBMacros(lines, dm->DBName, Glb->SYSDBName);
    qryMaster.setSQL(lines);
    MasterTable = u"SYSUser"_s;
    MasterKeys = u"UserID"_s;
    QBEField = u"UserName"_s;
    return TfrmSingle::Init();
}

void TfrmADMI10::qryMasterAfterOpen()
{
    TfrmSingle::qryMasterAfterOpen();
    bindFieldEvents();
}

// Hooks the handlers onto the field objects, which is why it runs after the query has opened. A
// field absent from the result is skipped.
void TfrmADMI10::bindFieldEvents()
{
    // The password never reaches the screen.
    if (TField *field = qryMaster.findField(u"Password"_s)) {
        field->setVisible(false);
        field->onGetText = [](TField &, QString &text, bool) { text.clear(); };
    }
    // Stored "YYYYMMDD", shown and typed in the user's date kind.
    BindDateField(qryMaster.findField(u"WA012"_s));
    const struct {
        QString field, table, target;
    } checks[] = {
        { u"CUSTOMER"_s, u"COPMA"_s, u"CUSTOM_NAME"_s },
        { u"VENDOR"_s, u"PURMA"_s, u"VENDOR_NAME"_s },
        { u"WA009"_s, u"CMSME"_s, u"WA009C"_s },
        { u"WA013"_s, u"CMSMV"_s, u"WA013C"_s },
    };
    // The handler copies check, because the array is gone once this method returns while the
    // handler stays on the field. For CUSTOMER it passes COPMA as the table and CUSTOM_NAME as the
    // target.
    for (const auto &check : checks)
        if (TField *field = qryMaster.findField(check.field))
            field->onValidate
                = [this, check](TField &f) { BasCheck(&f, check.table, u"V01"_s, check.target, u"E"_s); };
    const bool english = Glb && Glb->LanguageID == 2;
    if (english) {
        const std::pair<QString, QString> titles[] = { { u"UserID"_s, u"User ID"_s },
            { u"UserName"_s, u"User Name"_s }, { u"PS"_s, u"PS"_s }, { u"Password"_s, u"Password"_s } };
        for (const auto &[name, title] : titles)
            if (TField *field = qryMaster.findField(name))
                field->displayLabel = title;
    }
}

void TfrmADMI10::SetLanguageCaption()
{
    TfrmSingle::SetLanguageCaption();
    // Only LanguageID 2 replaces captions; otherwise the ones given in buildControls stay.
    if (!Glb || Glb->LanguageID != 2)
        return;
    btnImport->setText(u"Import"_s);
    btnExport->setText(u"Export To"_s);
    edEMAIL->SetCaption(u"Email Account"_s);
    if (auto *label = qobject_cast<QLabel *>(m_form->labelForField(edPassword)))
        label->setText(u"Password"_s);
    edUserName->SetCaption(u"UserName"_s);
    edUserID->SetCaption(u"UserID"_s);
    edPS->SetCaption(u"PS"_s);
}

// The base form takes any new password. DoMyOk calls this before it overwrites the Password field,
// so an override can still read the stored value there.
bool TfrmADMI10::AcceptNewPassword(const QString &xNewPassword)
{
    (void)xNewPassword;
    return true;
}

void TfrmADMI10::ClearPasswordBoxes()
{
    edPassword->clear();
}

// Returns false when nothing is being edited, when the password is refused or when the base save
// fails. In these cases the boxes are not cleared here, so the typed password is still there for
// another try.
bool TfrmADMI10::DoMyOk()
{
    if (!isEditing())
        return false;
    const QString password = plat::trim(edPassword->text());
    // An empty or blank box means no change: the Password field is left alone and the other fields
    // are saved as usual.
    if (!password.isEmpty()) {
        if (password.size() > kPasswordWidth) {
            ShowMessage(
                LangText(u"密碼不可超過 36 個字."_s, u"The password may not exceed 36 characters."_s));
            return false;
        }
        if (!AcceptNewPassword(password))
            return false;
        qryMaster.fieldByName(u"Password"_s).setAsString(password);
    }
    // The ERP user follows a saved user only: a refused save leaves it as it was.
    if (!TfrmSingle::DoMyOk())
        return false;
    ClearPasswordBoxes();
    SyncErpUser();
    return true;
}

// The boxes are emptied only once the base form has really cancelled; if it declines, the edit
// goes on with the typed text in place.
bool TfrmADMI10::DoMyCancel()
{
    if (!TfrmSingle::DoMyCancel())
        return false;
    ClearPasswordBoxes();
    return true;
}

// Works from the current row of qryMaster, so it has to run while that row is still the saved
// user. An existing ERP row gets only its name updated; the remark in PS is written just when the
// row is added.
void TfrmADMI10::SyncErpUser()
{
    const QString id = plat::trim(qryMaster.fieldByName(u"UserID"_s).asString());
    const QString name = plat::trimRight(qryMaster.fieldByName(u"UserName"_s).asString());
    const QString remark = qryMaster.fieldByName(u"PS"_s).asString();
    try {
        JustDoSQL(
            &qryUty, u"SELECT * FROM ##DSCMA as DSCMA WHERE MA001=:MA001"_s, QVariantList { id }, 0, true);
        // Read before the close, since the same query then carries the UPDATE or INSERT.
        const bool exists = !qryUty.isEmpty();
        qryUty.close();
        if (exists)
            JustDoSQL(&qryUty, u"UPDATE ##DSCMA SET MA002=:MA002 WHERE MA001=:MA002 "_s,
                QVariantList { name, id }, 0, true);
        else
            JustDoSQL(&qryUty, u"INSERT ##DSCMA (MA001,MA002,MA003,MA004) VALUES(:MA001,:MA002,'',:MA004) "_s,
                QVariantList { id, name, remark }, 0, true);
    } catch (const plat::Abort &) {
        // Shown by the runner; the user's own save goes on.
    } catch (const std::exception &e) {
        ShowMessage(plat::errorText(e));
    }
}

// Returns the first column of the statement with trailing blanks removed, so that a padded "A01  "
// equals the "A01" used by the callers. It runs on qryUty and must not be called while a loop is
// still reading that query.
QStringList TfrmADMI10::existingIds(const QString &xSql)
{
    QStringList ids;
    JustDoSQL(&qryUty, xSql, QVariantList {}, 0, true);
    for (qryUty.first(); !qryUty.eof(); qryUty.next())
        ids << plat::trimRight(qryUty.fields().value(0)->asString());
    qryUty.close();
    return ids;
}

// Refuses to run during an edit, as it reloads the master query at the end. Users are matched by
// exact id, upper and lower case being distinct.
bool TfrmADMI10::btnImportClick()
{
    if (isEditing())
        return false;
    // Cancel does not stop the import, it only leaves the passwords out.
    const bool withPasswords
        = MessageDlg(u"是否同步密碼?"_s, plat::DialogType::Confirmation, { plat::mrOk, plat::mrCancel }, 0)
        == plat::mrOk;
    try {
        // The ERP rows are copied out first, because existingIds and the writes below all reuse
        // qryUty.
        QList<ErpUser> erpUsers;
        JustDoSQL(&qryUty, u" SELECT * FROM ##DSCMA AS DSCMA  ORDER BY MA001 "_s, QVariantList {}, 0, true);
        for (qryUty.first(); !qryUty.eof(); qryUty.next())
            erpUsers.append({ plat::trimRight(qryUty.fieldByName(u"MA001"_s).asString()),
                qryUty.fieldByName(u"MA002"_s).asString(), qryUty.fieldByName(u"MA003"_s).asString(),
                qryUty.fieldByName(u"MA004"_s).asString() });
        qryUty.close();
        const QStringList ids = existingIds(u" SELECT UserID FROM ##SYSUser AS SYSUser  ORDER BY UserID "_s);
        const QSet<QString> users(ids.begin(), ids.end());

        bool stopped = false;
        for (const ErpUser &user : erpUsers) {
            const bool present = users.contains(user.id);
            const bool takePassword = withPasswords && !plat::trim(user.stored).isEmpty();
            // A user already here is touched only for a password: without the synchronising
            // answer, or with a blank ERP password, there is nothing to do for him.
            if (present && !takePassword)
                continue;
            QString password;
            // The first password that cannot be decoded ends the loop. Users handled before it
            // have already been written and are not taken back here.
            if (takePassword && !DecryptByHelper(user.stored, password)) {
                ShowMessage(u"密碼解碼錯誤!(檢查DEV5Izi.DLL)"_s);
                stopped = true;
                break;
            }
            password = plat::trim(password);
            if (present) {
                JustDoSQL(&qryUty, u"UPDATE ##SYSUser SET Password=:Password WHERE UserID=:UserID"_s,
                    QVariantList { password, user.id }, 0, true);
            } else {
                // A new user is still added when his password is too long, but with an empty one:
                // 31 characters are kept, 32 are dropped.
                if (password.size() >= kImportedPasswordLimit)
                    password.clear();
                JustDoSQL(&qryUty,
                    u"INSERT INTO ##SYSUser (UserID,UserName,PS,Password) VALUES (:UserID,:UserName,:PS,:Password)"_s,
                    QVariantList { user.id, user.name, user.remark, password }, 0, true);
            }
        }
        // Reloads even after a stop, since earlier passes of the loop may have added users the
        // grid does not show yet.
        SetTableIndex(&qryMaster, DefMasterWhere, QString());
        if (stopped)
            return false;
    } catch (const plat::Abort &) {
        SetTableIndex(&qryMaster, DefMasterWhere, QString());
        return false;
    }
    ShowMessage(u"OK"_s);
    return true;
}

// The opposite direction, adding rows only: an ERP user who already exists is left as he is. The
// master query needs no reload, because SYSUser is not changed.
bool TfrmADMI10::btnExportClick()
{
    if (isEditing())
        return false;
    try {
        const QStringList erpIds = existingIds(u" SELECT MA001 FROM ##DSCMA AS DSCMA  ORDER BY MA001 "_s);
        const QSet<QString> erp(erpIds.begin(), erpIds.end());
        JustDoSQL(
            &qryUty, u" SELECT * FROM ##SYSUser AS SYSUser  ORDER BY UserID "_s, QVariantList {}, 0, true);
        // Gathered before anything is inserted, as an INSERT through qryUty would end the result
        // being read.
        QList<ErpUser> missing;
        for (qryUty.first(); !qryUty.eof(); qryUty.next()) {
            const QString id = plat::trimRight(qryUty.fieldByName(u"UserID"_s).asString());
            if (!erp.contains(id))
                missing.append({ id, plat::trimRight(qryUty.fieldByName(u"UserName"_s).asString()), QString(),
                    qryUty.fieldByName(u"PS"_s).asString() });
        }
        qryUty.close();
        for (const ErpUser &user : missing)
            JustDoSQL(&qryUty, u"INSERT ##DSCMA (MA001,MA002,MA003,MA004) VALUES(:MA001,:MA002,'',:MA004) "_s,
                QVariantList { user.id, user.name, user.remark }, 0, true);
    } catch (const plat::Abort &) {
        return false;
    }
    ShowMessage(u"OK"_s);
    return true;
}

QN_REGISTER_FORM(TfrmADMI10)

#include "moc_ADMI10.cpp"
