/*
 * Maintains the rows of SYSSH over the system connection. The constructor sets the query and
 * builds controls bound to its fields, Init names the table and keys, and the base form then
 * drives browsing, editing and saving. Field handlers are attached after the query opens. Picture
 * and description changes need the row in edit state and are saved with it, while filing a
 * document needs the opposite and saves the row itself. OpenHelpDocuments stands outside the class
 * and needs just a form and a program code, so other forms can fetch the same documents.
 */
#include "shell/SYSPI84.h"

#include "controls/ChoiceControls.h"
#include "controls/DBRichEdit.h"
#include "controls/EditControls.h"
#include "core/Global.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "platform/TrimText.h"
#include "platform/UiServices.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Check-in and check-out both pass this program, key field and user. Documents are filed under
// these values, so changing one would leave those already filed out of reach.
const QString kHelpProgram = u"SYSPI84"_s;
const QString kHelpKeyField = u"SH001"_s;
const QString kHelpUser = u"ADMIN"_s;
// Used for both pasting and copying, so a metafile taken from the clipboard can go back to it
// under the same type.
const QString kWmfMime = u"image/x-wmf"_s;

// xLookup decides the real class of the edit: buildControls may cast the result to TZTBtnEdit only
// where it passed true.
TztDBEdit *addHelpEdit(QFormLayout *xLayout, QWidget *xParent, TDataSet *xDataSet, const QString &xField,
    const QString &xCaption, bool xLookup = false)
{
    TztDBEdit *edit = xLookup ? new TZTBtnEdit(xParent) : new TztDBEdit(xParent);
    return ZtAddFieldRow(xLayout, edit, xDataSet, xField, xCaption);
}

} // namespace

TfrmSYSPI84::TfrmSYSPI84(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    setWindowTitle(u"系統說明建立作業(SYSPI84)"_s);
    if (dm) {
        connMaster = &dm->SysConnection;
        qryMaster.setProviderConnection(connMaster);
    }
    // The LEFT JOIN keeps an entry whose SH013 matches no user; its SH013C is then null. The two
    // markers are SQL comments, so the statement is valid with nothing put in their place.
    qryMaster.setSQLText(u"SELECT SYSSH.*,SYSUser.UserName AS SH013C\n"
                         u"FROM SYSSH LEFT JOIN SYSUser ON SYSUser.UserID=SYSSH.SH013\n"
                         u"/*WHERE*/\n/*ORDER*/"_s);
    buildControls();
}

void TfrmSYSPI84::buildControls()
{
    auto *form = new QFormLayout();
    dataLayout()->addLayout(form);
    edSH001 = addHelpEdit(form, tsData, &qryMaster, u"SH001"_s, u"程式代號"_s, true);
    static_cast<TZTBtnEdit *>(edSH001)->AMainTable = u"ADMMB"_s;
    static_cast<TZTBtnEdit *>(edSH001)->AItem = u"W01"_s;
    edSH002 = addHelpEdit(form, tsData, &qryMaster, u"SH002"_s, u"名稱"_s);
    auto *kind = new TztComboBox(tsData);
    kind->setObjectName(u"cbSH006"_s);
    kind->MapList = true;
    // Each item is the text shown, a TAB and the value kept in SH006: "2:圖檔" stands for "2".
    // SYSPQ81 translates the same three codes in its SQL, so a new type has to be added there too.
    kind->SetItems({ u"1:網頁\t1"_s, u"2:圖檔\t2"_s, u"3:文件檔\t3"_s });
    auto *kindLabel = new QLabel(u"類型"_s, tsData);
    kind->setCaptionLabel(kindLabel);
    kind->SetDataSource(&qryMaster);
    kind->SetDataField(u"SH006"_s);
    form->addRow(kindLabel, kind);
    addHelpEdit(form, tsData, &qryMaster, u"SH003"_s, u"網址"_s);
    addHelpEdit(form, tsData, &qryMaster, u"SH004"_s, u"備註"_s);
    addHelpEdit(form, tsData, &qryMaster, u"SH010"_s, u"功能簡介"_s)->setMaxLength(250);
    addHelpEdit(form, tsData, &qryMaster, u"SH011"_s, u"功能分類"_s);
    addHelpEdit(form, tsData, &qryMaster, u"SH012"_s, u"序號"_s);
    addHelpEdit(form, tsData, &qryMaster, u"SH014"_s, u"用於系統"_s)
        ->setToolTip(u"多選: 全部|收銀|客製|庫存|發票|會計|簽核..."_s);
    addHelpEdit(form, tsData, &qryMaster, u"SH007"_s, u"保留"_s);
    // Document number and revision come from the document library through btncheckInClick, so they
    // are not typed here.
    addHelpEdit(form, tsData, &qryMaster, u"SH008"_s, u"文管代號"_s)->SetDisplayOnly(true);
    addHelpEdit(form, tsData, &qryMaster, u"SH009"_s, u"版次"_s)->SetDisplayOnly(true);
    // SH013 is part of the row's key and is filled by DefaultMaster, hence display only.
    TztDBEdit *author = addHelpEdit(form, tsData, &qryMaster, u"SH013"_s, u"建檔者代號"_s);
    author->SetDisplayOnly(true);
    author->setToolTip(u"(代號PACKAGE表示套裝說明)"_s);
    addHelpEdit(form, tsData, &qryMaster, u"SH013C"_s, QString())->SetDisplayOnly(true);
    // The field name also makes the object name, such as "chkSH015". The caption sits on the box
    // itself, so the label column stays empty.
    for (const auto &[field, caption] : { std::pair { u"SH015"_s, u"生效碼"_s },
             std::pair { u"SH016"_s, u"客製程式碼"_s }, std::pair { u"SH018"_s, u"註記碼"_s } }) {
        auto *check = new TztCheckBox(caption, tsData);
        check->setObjectName(u"chk"_s + field);
        check->SetDataSource(&qryMaster);
        check->SetDataField(field);
        form->addRow(QString(), check);
    }
    edSH017 = addHelpEdit(form, tsData, &qryMaster, u"SH017"_s, u"說明"_s, true);
    // The button of this edit opens the rich-text editor instead of a lookup, which is why it was
    // created with xLookup true.
    static_cast<TZTBtnEdit *>(edSH017)->OnAOpenWinClick
        = [this](QWidget *, QLineEdit *) { EditDescription(); };

    auto *buttons = new QHBoxLayout();
    dataLayout()->addLayout(buttons);
    auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, tsData);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    btncheckIn = button("btncheckIn", u"加入說明文件"_s);
    btnCheckOut = button("btnCheckOut", u"取出說明文件"_s);
    btnView = button("btnView", u"看文件"_s);
    btnLoadPicture = button("btnLoadPicture", u"載入圖檔(BMP)"_s);
    btnPaste = button("btnPaste", u"貼上(Paste)"_s);
    btnCopyPicture = button("btnCopyPicture", u"複製(Copy)"_s);
    buttons->addStretch();
    connect(btncheckIn, &QPushButton::clicked, this, [this] { btncheckInClick(); });
    connect(btnCheckOut, &QPushButton::clicked, this, [this] { btnCheckOutClick(); });
    connect(btnView, &QPushButton::clicked, this, [this] { btnViewClick(); });
    connect(btnLoadPicture, &QPushButton::clicked, this, [this] { btnLoadPictureClick(); });
    connect(btnPaste, &QPushButton::clicked, this, [this] { btnPasteClick(); });
    connect(btnCopyPicture, &QPushButton::clicked, this, [this] { btnCopyPictureClick(); });
}

// The names are set before the base Init runs, so that it finds them. With SH013 in the key, one
// program can have a PACKAGE entry and one entry for each user.
bool TfrmSYSPI84::Init()
{
    MasterTable = u"SYSSH"_s;
    MasterKeys = u"SH001,SH013"_s;
    MasterRequired = u"SH002"_s;
    FirstFocus = u"edSH001"_s;
    EditFocus = u"edSH002"_s;
    return TfrmSingle::Init();
}

// Runs after the base has handled the open, so the handlers sit on the fields of the dataset just
// opened.
void TfrmSYSPI84::qryMasterAfterOpen()
{
    TfrmSingle::qryMasterAfterOpen();
    bindFieldEvents();
}

// A field absent from the result is skipped. SH013C is read-only because it comes from the joined
// user table and has no column in SYSSH to be written to.
void TfrmSYSPI84::bindFieldEvents()
{
    if (TField *field = qryMaster.findField(u"SH001"_s))
        field->onValidate = [this](TField &f) { qryMasterSH001Validate(f); };
    if (TField *field = qryMaster.findField(u"SH003"_s))
        field->onValidate = [this](TField &f) { qryMasterSH003Validate(f); };
    if (TField *field = qryMaster.findField(u"SH013C"_s))
        field->readOnly = true;
}

void TfrmSYSPI84::DefaultMaster()
{
    TfrmSingle::DefaultMaster();
    qryMaster.fieldByName(u"SH006"_s).setAsString(u"1"_s);
    // The database name decides the author: with "VAVAVI" anywhere in it the entry belongs to
    // PACKAGE, otherwise to the current user, so user "A01" gets SH013 "A01".
    qryMaster.fieldByName(u"SH013"_s)
        .setAsString(dm->DBName.contains(u"VAVAVI"_s) ? u"PACKAGE"_s : dm->FUserID);
}

void TfrmSYSPI84::qryMasterSH001Validate(TField &Sender)
{
    BasCheck(&Sender, u"ADMMB"_s, u"V01"_s, u"SH002"_s, u"W"_s);
}

// Blanks count as empty: changing the address to two spaces turns SH006 "3" into "1". An address
// that is filled in leaves the type as it was.
void TfrmSYSPI84::qryMasterSH003Validate(TField &Sender)
{
    if (plat::trim(Sender.asString()).isEmpty())
        qryMaster.fieldByName(u"SH006"_s).setAsString(u"1"_s);
}

// Check-in edits and saves the row by itself, so it is offered only outside editing. The null test
// covers a call that comes before buildControls has made the button.
void TfrmSYSPI84::SetToolBar()
{
    TfrmSingle::SetToolBar();
    if (btncheckIn)
        btncheckIn->setEnabled(!isEditing());
}

// The document is filed first, because its number and revision are known only afterwards; both are
// then written into the row and saved at once.
bool TfrmSYSPI84::btncheckInClick()
{
    // Only a saved row, and only where the attachment function is offered.
    if (isEditing() || !qryMaster.active() || qryMaster.isEmpty() || !btnAttach->isEnabled())
        return false;
    const QString file = plat::ui().chooseOpenFile(u"加入說明文件"_s, QString(), QString());
    if (file.isEmpty())
        return false;
    QString docID, revision;
    try {
        if (!dm->AttachFileCheckIn(kHelpProgram, qryMaster.fieldByName(u"SH001"_s).asString(), dm->CompanyID,
                dm->DBName, kHelpUser, u"1"_s, kHelpKeyField, Glb->ApConnectionString, file, docID, revision))
            return false;
    } catch (const plat::Abort &) {
        // Abort ends the operation quietly; other exceptions are shown to the user.
        return false;
    } catch (const std::exception &e) {
        ShowMessage(plat::errorText(e));
        return false;
    }
    // The fields can be set only with the row in edit state, so nothing is written when that state
    // cannot be had.
    if (!RetryEdit(&qryMaster))
        return false;
    qryMaster.fieldByName(u"SH008"_s).setAsString(docID);
    qryMaster.fieldByName(u"SH009"_s).setAsString(revision);
    qryMaster.post();
    // post only keeps the change in the dataset; this call writes it to the database. When that
    // fails, the pending change is dropped, so it cannot slip into a later save.
    if (!ApplyInTransaction({ &qryMaster })) {
        qryMaster.cancelUpdates();
        return false;
    }
    SetToolBar();
    return true;
}

// Only the program code is passed, so entries of different authors for one program open the same
// documents.
void TfrmSYSPI84::btnCheckOutClick()
{
    if (qryMaster.active() && !qryMaster.isEmpty())
        OpenHelpDocuments(*this, qryMaster.fieldByName(u"SH001"_s).asString());
}

void TfrmSYSPI84::btnViewClick()
{
    if (!qryMaster.active() || qryMaster.isEmpty())
        return;
    QString error;
    if (!plat::shell().open(plat::trim(qryMaster.fieldByName(u"SH003"_s).asString()), {}, error))
        ShowMessage(error);
}

// Common end of loading and pasting. Empty bytes are refused, so an empty file cannot wipe the
// stored picture. The bytes go into SH005 unconverted and reach the database when the row is
// saved.
bool TfrmSYSPI84::setPicture(const QByteArray &xBytes)
{
    if (!isEditing() || xBytes.isEmpty())
        return false;
    qryMaster.fieldByName(u"SH005"_s).setValue(xBytes);
    return true;
}

bool TfrmSYSPI84::btnLoadPictureClick()
{
    // Tested before the dialog, so that no file is chosen in vain; setPicture tests it again.
    if (!isEditing())
        return false;
    const QString name = plat::ui().chooseOpenFile(u"載入圖檔(BMP)"_s, QString(), u"BMP|*.BMP|WMF|*.WMF"_s);
    if (name.isEmpty())
        return false;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessage(file.errorString());
        return false;
    }
    return setPicture(file.readAll());
}

bool TfrmSYSPI84::btnPasteClick()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!isEditing() || !data)
        return false;
    // A metafile is taken first and byte for byte; reading it as an image would lose its vector
    // form. Any other picture is stored as BMP.
    if (data->hasFormat(kWmfMime))
        return setPicture(data->data(kWmfMime));
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return setPicture(bytes);
}

// Only reads the row, so unlike loading and pasting it also works outside editing.
void TfrmSYSPI84::btnCopyPictureClick()
{
    if (!qryMaster.active() || qryMaster.isEmpty())
        return;
    const QByteArray bytes = qryMaster.fieldByName(u"SH005"_s).value().toByteArray();
    if (bytes.isEmpty())
        return;
    QImage image;
    // The format is recognised from the bytes, so the stored picture needs no type of its own.
    if (image.loadFromData(bytes)) {
        QGuiApplication::clipboard()->setImage(image);
        return;
    }
    // A metafile Qt cannot draw goes to the clipboard as it is stored.
    auto *data = new QMimeData();
    data->setData(kWmfMime, bytes);
    // The clipboard takes ownership of the object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

bool TfrmSYSPI84::EditDescription()
{
    if (!isEditing())
        return false;
    return EditRichText(&qryMaster, u"SH017"_s, qryMaster.fieldByName(u"SH002"_s).asString());
}

// The calling form lends its data module and its message box. True means that at least one file
// was fetched, even if the shell could not open it.
bool OpenHelpDocuments(TfrmBase &xForm, const QString &xProgramCode)
{
    QString fetched;
    try {
        if (!xForm.dm->AttachFileCheckOut2(
                xProgramCode, kHelpProgram, kHelpUser, Glb->MyDataPath, kHelpKeyField, fetched))
            return false;
    } catch (const plat::Abort &) {
        return false;
    } catch (const std::exception &e) {
        xForm.ShowMessage(plat::errorText(e));
        return false;
    }
    // The fetched paths are joined by "||": "a.pdf||b.doc||" gives two files. Skipping empty parts
    // makes an empty text yield an empty list, which the next test relies on.
    const QStringList files = fetched.split(u"||"_s, Qt::SkipEmptyParts);
    if (files.isEmpty()) {
        xForm.ShowMessage(u"找不到檔案!!"_s);
        return false;
    }
    for (const QString &file : files) {
        QString error;
        plat::shell().open(file, {}, error); // errors ignored
    }
    return true;
}

QN_REGISTER_FORM(TfrmSYSPI84)

#include "moc_SYSPI84.cpp"
