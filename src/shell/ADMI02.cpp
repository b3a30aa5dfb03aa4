/*
 * Maintains the program codes of table ADMMB in the system database, and can fill that table from
 * the main form's menus. Hand editing goes through qryMaster, while the automatic run uses a
 * second dataset, qryWork, which posts straight to ADMMB. That run takes the code from the
 * parentheses in each menu caption, then adds the record or renames the existing one. Apart from
 * this, the form lists the main menu as tab-indented text in Memo1 and saves whatever the memo
 * holds to a file. Both the run and the listing replace the memo's content, so edits not yet saved
 * are lost.
 */
#include "shell/ADMI02.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/Messages.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Codepage.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "platform/TrimText.h"

#include <QAction>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Codes of the shell's own tools: never registered.
const QString kToolCodes = u"RESTART,TEAMVIEWER,ZUZURI,SHUTDOWN,VARIVOVAZODE,UTYOPENWIN"_s;
const QString kMenuFile = u"主功能表.TXT"_s;

// The form framework's form widgets: their own menus are not the main form's.
bool insideForm(const QObject *object, const QObject *owner)
{
    // Climbs from the object itself and stops before the owner, so the owner may be a TfrmBase
    // without its own menus being ruled out.
    for (const QObject *o = object; o && o != owner; o = o->parent())
        if (qobject_cast<const TfrmBase *>(o))
            return true;
    return false;
}

// A separator item has no text of its own; the listing writes it as "-".
QString itemCaption(const QAction *item)
{
    return item->isSeparator() ? u"-"_s : item->text();
}

// Writes the tree depth first, one line per item with as many leading tabs as its depth.
void listItems(QStringList &lines, const QMenu *menu, int depth)
{
    for (const QAction *item : menu->actions()) {
        lines.append(QString(depth, u'\t') + itemCaption(item));
        // A hidden item still gets its own line here, but what lies below it is left out.
        if (item->isVisible() && item->menu() && !item->menu()->actions().isEmpty())
            listItems(lines, item->menu(), depth + 1);
    }
}

// Restores the cursor however the build ends.
} // namespace

// Without a data module the form is still built, but its datasets get no connection.
TfrmADMI02::TfrmADMI02(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    setWindowTitle(u"程式代號建立作業(ADMI02)"_s);
    if (dm) {
        connMaster = &dm->SysConnection;
        qryMaster.setProviderConnection(connMaster);
        qryWork.connection = &dm->SysConnection;
    }
    qryWork.name = u"qryWork"_s;
    // The LEFT JOIN keeps a program in the list even when its MB004 has no record in ADMMA; MB004C
    // is then null.
    qryMaster.setSQL({ u"SELECT ADMMB.*,ADMMA.MA002 AS MB004C FROM ADMMB"_s,
        u" LEFT JOIN ADMMA ON ADMMA.MA001=ADMMB.MB004"_s, u"/*WHERE*/"_s, u"/*ORDER*/ ORDER BY MB001"_s });
    buildControls();
}

TfrmADMI02::~TfrmADMI02() = default;

void TfrmADMI02::buildControls()
{
    auto *fields = new QFormLayout;
    auto edit = [&](auto *control, const QString &field, const QString &caption) {
        return ZtAddFieldRow(fields, control, &qryMaster, field, caption, field);
    };
    edMB001 = edit(new TztDBEdit(tsData), u"MB001"_s, u"程式代號"_s);
    edMB002 = edit(new TztDBEdit(tsData), u"MB002"_s, u"程式名稱"_s);
    cboMB003 = new TztComboBox(tsData);
    cboMB003->MapList = true;
    // Each entry holds the caption and, after the tab, the bare code, the form in which
    // DefaultMaster ("1") and registerItem ("6") write MB003.
    cboMB003->SetItems({ u"1:設定\t1"_s, u"2:維護\t2"_s, u"3:查詢\t3"_s, u"4:批次\t4"_s, u"5:單檔\t5"_s,
        u"6:雙檔\t6"_s, u"7:多檔\t7"_s, u"A:清單\tA"_s, u"B:明細\tB"_s, u"C:憑證\tC"_s, u"D:統計\tD"_s,
        u"E:分析網頁\tE"_s, u"Z:其他\tZ"_s });
    edit(cboMB003, u"MB003"_s, u"類型"_s);
    edMB004 = edit(new TZTBtnEdit(tsData), u"MB004"_s, u"系統代號"_s);
    edMB004->AMainTable = u"ADMMA"_s;
    edMB004->AItem = u"W01"_s;
    edMB004->AReturnIndex = 1;
    edMB004C = edit(new TztDBEdit(tsData), u"MB004C"_s, u"系統名稱"_s);
    // The name comes from the joined ADMMA, not from a column of ADMMB, so it is only shown.
    edMB004C->SetDisplayOnly(true);
    edMB005 = edit(new TztDBEdit(tsData), u"MB005"_s, u"備註"_s);
    dataLayout()->addLayout(fields);

    btnAuto = new QPushButton(u"自動產生"_s, tsData);
    btnAuto->setObjectName(u"btnAuto"_s);
    auto *autoRow = new QHBoxLayout;
    autoRow->addWidget(btnAuto);
    autoRow->addStretch();
    dataLayout()->addLayout(autoRow);

    auto *panel = new QGroupBox(u"自訂功能表產生"_s, tsData);
    auto *panelLayout = new QVBoxLayout(panel);
    auto *buttons = new QHBoxLayout;
    btnGetMainMenu = new QPushButton(u"取得功能表"_s, panel);
    btnGetMainMenu->setObjectName(u"btnGetMainMenu"_s);
    btnSaveAs = new QPushButton(u"另存功能表"_s, panel);
    btnSaveAs->setObjectName(u"btnSaveAs"_s);
    buttons->addWidget(btnGetMainMenu);
    buttons->addWidget(btnSaveAs);
    buttons->addWidget(new QLabel(u"英文名稱填到第一層隱藏.用分號(;)隔開"_s, panel));
    buttons->addStretch();
    panelLayout->addLayout(buttons);
    Memo1 = new QPlainTextEdit(panel);
    Memo1->setObjectName(u"Memo1"_s);
    KeepEntryOpen(Memo1); // the menu listing is worked on, not the record
    panelLayout->addWidget(Memo1);
    dataLayout()->addWidget(panel, 1);

    connect(btnAuto, &QPushButton::clicked, this, [this] { ZtGuarded([this] { btnAutoClick(); }); });
    connect(btnGetMainMenu, &QPushButton::clicked, this,
        [this] { ZtGuarded([this] { btnGetMainMenuClick(); }); });
    connect(btnSaveAs, &QPushButton::clicked, this, [this] { ZtGuarded([this] { btnSaveAsClick(); }); });
}

// The settings are assigned before the base class runs its Init, so they are in place when it
// starts.
bool TfrmADMI02::Init()
{
    CheckPower = true;
    MasterTable = u"ADMMB"_s;
    MasterKeys = u"MB001"_s;
    QBEField = u"MB002"_s;
    MasterRequired = u"MB003,MB004"_s;
    FirstFocus = u"MB001"_s;
    EditFocus = u"MB002"_s;
    return TfrmSingle::Init();
}

// Labels and validators hang on the field objects, so they are set once the query is open.
// findField lets a field that the result lacks be passed over.
void TfrmADMI02::qryMasterAfterOpen()
{
    TfrmSingle::qryMasterAfterOpen();
    const QList<std::pair<QString, QString>> captions { { u"MB001"_s, u"程式代號"_s },
        { u"MB002"_s, u"程式名稱"_s }, { u"MB003"_s, u"類型"_s }, { u"MB004"_s, u"系統代號"_s },
        { u"MB004C"_s, u"系統名稱"_s }, { u"MB005"_s, u"備註"_s }, { u"MB006"_s, u"資料管制"_s },
        { u"MB007"_s, u"執行畫面保留碼"_s } };
    for (const auto &[name, caption] : captions)
        if (TField *field = qryMaster.findField(name))
            field->displayLabel = caption;
    for (const QString &hidden : { u"MB006"_s, u"MB007"_s, u"MB008"_s })
        if (TField *field = qryMaster.findField(hidden))
            field->setVisible(false);
    if (TField *field = qryMaster.findField(u"MB001"_s))
        field->onValidate = [this](TField &f) { qryMasterMB001Validate(f); };
    if (TField *field = qryMaster.findField(u"MB004"_s))
        field->onValidate = [this](TField &f) { qryMasterMB004Validate(f); };
}

// The base class goes first, so the values here win. They differ from those of registerItem: a
// record entered by hand starts with type 1 and MB007 "N", one made from a menu gets type 6 and
// "Y".
void TfrmADMI02::DefaultMaster()
{
    TfrmSingle::DefaultMaster();
    qryMaster.fieldByName(u"MB003"_s).setAsString(u"1"_s);
    qryMaster.fieldByName(u"MB007"_s).setAsString(u"N"_s);
    qryMaster.fieldByName(u"MB008"_s).setAsString(u"0"_s);
}

void TfrmADMI02::qryMasterMB001Validate(TField &Sender)
{
    KeyCheck(&Sender, u"ADMMB"_s, u"V01"_s, QString(), u"E"_s);
}

void TfrmADMI02::qryMasterMB004Validate(TField &Sender)
{
    BasCheck(&Sender, u"ADMMA"_s, u"V01"_s, u"MB004C"_s, u"E"_s);
}

// ----- the register built from the menus

QString TfrmADMI02::MenuProgramCode(const QString &xCaption)
{
    // Takes the text between the first "(" and the next ")". For "程式代號建立作業(admi02)" open is 8 and
    // close is 15, so 6 characters from position 9 give "ADMI02". Without a closing parenthesis
    // the rest of the caption is taken; without an opening one the result is empty, which
    // IsRegisteredCode turns down.
    const qsizetype open = xCaption.indexOf(u'(');
    if (open < 0)
        return QString();
    const qsizetype close = xCaption.indexOf(u')', open + 1);
    return xCaption.mid(open + 1, close < 0 ? -1 : close - open - 1).toUpper();
}

// Expects the upper-cased code of MenuProgramCode, since the search in kToolCodes is
// case-sensitive. The length test drops codes of five characters or fewer, such as a short remark
// in parentheses.
bool TfrmADMI02::IsRegisteredCode(const QString &xCode)
{
    return xCode.size() > 5 && !kToolCodes.contains(xCode);
}

// Collects the items of the menu bars and menus below the owner, hidden ones included, each item
// once. A null owner gives an empty list.
QList<QAction *> TfrmADMI02::OwnedMenuItems(QObject *xOwner)
{
    QList<QAction *> items;
    if (!xOwner)
        return items;
    // Each item followed by the items of its submenu, as the menus are designed.
    QSet<QAction *> seen;
    std::function<void(const QWidget *)> walk = [&](const QWidget *menu) {
        for (QAction *item : menu->actions()) {
            // A submenu is reached twice, through its parent item and again as a widget of its own
            // in the search below; the seen set keeps its items from being listed a second time.
            if (item->isSeparator() || seen.contains(item))
                continue;
            seen.insert(item);
            items.append(item);
            if (item->menu())
                walk(item->menu());
        }
    };
    for (QWidget *widget : xOwner->findChildren<QWidget *>())
        if ((qobject_cast<QMenuBar *>(widget) || qobject_cast<QMenu *>(widget))
            && !insideForm(widget, xOwner))
            walk(widget);
    return items;
}

// Cuts a caption to 40 characters on a Unicode database, otherwise to 40 bytes of the code page.
// There, 39 single-byte characters followed by a double-byte one would make 41 bytes, so the name
// ends after 39.
QString TfrmADMI02::ProgramName(const QString &xCaption, bool xIsUnicode)
{
    if (xIsUnicode)
        return xCaption.left(40);
    // A double-byte character that does not fit whole is left out rather than cut.
    QString name;
    for (const QChar c : xCaption) {
        if (plat::codepage::byteLength(name + c) > 40)
            break;
        name += c;
    }
    return name;
}

// May be null; OwnedMenuItems and btnGetMainMenuClick both accept that.
QObject *TfrmADMI02::mainForm() const
{
    return dm ? dm->MyMainForm : nullptr;
}

// On success the cursor stays on the record found, and registerItem relies on this to edit it. The
// stored code is trimmed on the right first, so padding blanks do not hide a match.
bool TfrmADMI02::locateCode(const QString &xCode)
{
    for (qryWork.first(); !qryWork.eof(); qryWork.next())
        if (plat::trimRight(qryWork.fieldByName(u"MB001"_s).asString()) == xCode)
            return true;
    return false;
}

// Leaves a record alone when its name is unchanged, renames it when the caption differs, and
// appends one when the code is new. In an existing record only MB002 is written, so type, system
// and remark keep what users entered, while a name changed by hand gives way to the caption.
void TfrmADMI02::registerItem(const QString &xCode, const QString &xCaption)
{
    // The stored name is cut to the column's width, so an unchanged menu compares equal.
    const QString name = ProgramName(xCaption, Glb->IsUnicode);
    if (locateCode(xCode)) {
        if (plat::trimRight(qryWork.fieldByName(u"MB002"_s).asString()) == name)
            return;
        qryWork.edit();
        qryWork.fieldByName(u"MB002"_s).setAsString(name);
        qryWork.post();
        return;
    }
    qryWork.append();
    qryWork.fieldByName(u"CREATE_DATE"_s).setAsString(NowDate());
    qryWork.fieldByName(u"CREATOR"_s).setAsString(u"AUTO"_s);
    qryWork.fieldByName(u"MB001"_s).setAsString(xCode);
    qryWork.fieldByName(u"MB002"_s).setAsString(name);
    qryWork.fieldByName(u"MB003"_s).setAsString(u"6"_s);
    // The system code is the first three characters of the program code: "ADMI02" belongs to
    // "ADM".
    qryWork.fieldByName(u"MB004"_s).setAsString(xCode.left(3));
    qryWork.fieldByName(u"MB005"_s).setAsString(QString());
    qryWork.fieldByName(u"MB006"_s).setAsString(u"N"_s);
    qryWork.fieldByName(u"MB007"_s).setAsString(u"Y"_s);
    qryWork.fieldByName(u"MB008"_s).setAsString(QString());
    qryWork.post();
}

// Loads the present codes into qryWork, then passes each menu item with a usable code to
// registerItem. Nothing is rolled back: records posted before or after a failing one stay saved,
// and the failures are shown together at the end.
void TfrmADMI02::btnAutoClick()
{
    WaitCursor wait;
    qryWork.close();
    dm->PrepareSQL(&qryWork, u"SELECT * FROM ##ADMMB ADMMB ORDER BY MB001 "_s, false);
    // Each post is written at once to the system database's table.
    qryWork.updateConnection = &dm->SysConnection;
    qryWork.updateTable = u"ADMMB"_s;
    qryWork.updateKeys = QStringList { u"MB001"_s };
    // Leaving here keeps the memo as it was, since it is cleared only once the codes are loaded.
    if (!dm->RunSQL(&qryWork, QVariant(), 0, true))
        return;
    Memo1->clear();
    QStringList failures;
    for (QAction *item : OwnedMenuItems(mainForm())) {
        const QString caption = item->text();
        const QString code = MenuProgramCode(caption);
        if (!IsRegisteredCode(code))
            continue;
        // Listed before the save, so a caption whose record fails appears in the memo too.
        Memo1->appendPlainText(caption);
        try {
            registerItem(code, caption);
        } catch (const std::exception &e) {
            // Drops the half-written record so that the next item starts its search from Browse.
            // The state is tested because the error may have come before edit or append.
            if (qryWork.state() != plat::db::DataSetState::Browse)
                qryWork.cancel();
            failures.append(code + u": "_s + plat::errorText(e));
        }
    }
    qryWork.close();
    if (!failures.isEmpty()) {
        ShowMessage(
            LangText(u"程式代號寫入失敗:"_s, u"Program codes not saved:"_s) + u'\n' + failures.join(u'\n'));
        return;
    }
    ShowMessage(u"OK"_s);
}

// ----- the menu listing

void TfrmADMI02::btnGetMainMenuClick()
{
    QObject *owner = mainForm();
    auto *menu = owner ? owner->findChild<QMenuBar *>(u"MainMenu1"_s) : nullptr;
    if (!menu)
        return;
    // The application's name stands at depth 0, the items of the menu bar follow with one tab, and
    // their submenus start with two.
    QStringList lines { QCoreApplication::applicationName() };
    for (const QAction *item : menu->actions()) {
        // A hidden item of the menu bar is dropped with all below it, whereas listItems keeps the
        // line of a hidden item deeper down.
        if (!item->isVisible())
            continue;
        lines.append(u'\t' + itemCaption(item));
        if (item->menu())
            listItems(lines, item->menu(), 2);
    }
    Memo1->setPlainText(lines.join(u'\n'));
}

void TfrmADMI02::btnSaveAsClick()
{
    const QString fileName = JoinPath(Glb->MyDataPath, kMenuFile);
    const QStringList lines = Memo1->toPlainText().split(u'\n');
    QByteArray bytes;
    // Each line, the last included, ends in CR LF, so an empty memo still gives a file with one
    // empty line.
    for (const QString &line : lines)
        bytes += plat::codepage::toAnsi(line) + "\r\n";
    QString error;
    // The path is converted for the write only; the messages show the name as it was joined. A
    // failure comes back in error and is shown, and the memo keeps its text for another try.
    if (plat::saveFileAtomically(plat::paths::toLocal(fileName), bytes, error)) {
        ShowMessage(u"SAVE OK:"_s + fileName);
        return;
    }
    ShowMessage(u"SAVE ERROR:"_s + fileName + u' ' + error);
}

QN_REGISTER_FORM(TfrmADMI02)

#include "moc_ADMI02.cpp"
