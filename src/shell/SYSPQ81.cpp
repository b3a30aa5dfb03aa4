/*
 * Lists the help entries of SYSSH together with the older notes of SYSHELP and previews the
 * current row as text and picture. DoMyQuery prepares one UNION statement, and each scroll through
 * the result refills the two preview tabs. OpenCurrentRow acts on the type column, which also
 * tells old notes from entries. The column captions in the SQL are the names by which the other
 * methods find their values, so both must change together.
 */
#include "shell/SYSPQ81.h"

#include "controls/DBGrid.h"
#include "controls/RangeControls.h"
#include "controls/RtfText.h"
#include "core/Messages.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/Process.h"
#include "shell/SYSPI84.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The SQL in DoMyQuery writes the same text as the type of an old note. If the two differ, old
// notes neither open nor export.
const QString kOldNote = u"舊版系統說明"_s;

} // namespace

TfrmSYSPQ81::TfrmSYSPQ81(QWidget *parent, TdmBase *xDm) : TfrmBaseQry(parent, xDm)
{
    setWindowTitle(u"系統說明(SYSPQ81)"_s);
    rgSH001 = new TZTRange(ts01);
    rgSH001->setObjectName(u"rgSH001"_s);
    rgSH001->SetCaption(u"程式代號(SYSSH)"_s);
    rgSH001->AMainTable = u"ADMMB"_s;
    rgSH001->AItem = u"W01"_s;
    conditionLayout()->addWidget(rgSH001);
    meNote = new QPlainTextEdit(ts01);
    meNote->setObjectName(u"meNote"_s);
    // The box starts with remarks for the user; btnExport1Click later clears it and uses it for
    // its output.
    meNote->setPlainText(
        u"*.合併SYSSH SYSHELP 資料\n*.手動將SYSHELP舊資料新增到網頁\n*.SYSHELP 的資料建檔者是空白"_s);
    conditionLayout()->addWidget(meNote);

    auto *buttons = new QHBoxLayout();
    conditionLayout()->addLayout(buttons);
    auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, ts01);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    btnView = button("btnView", u"看文件"_s);
    btnNew = button("btnNew", u"系統說明建立"_s);
    btnExport1 = button("btnExport1", u"匯出舊版文件"_s);
    buttons->addStretch();
    connect(btnView, &QPushButton::clicked, this, [this] { OpenCurrentRow(); });
    connect(btnNew, &QPushButton::clicked, this, [this] { btnNewClick(); });
    connect(btnExport1, &QPushButton::clicked, this, [this] { btnExport1Click(); });
    connect(grdResult, &QAbstractItemView::doubleClicked, this, [this] { OpenCurrentRow(); });

    tsHelp = new QWidget(PageControl1);
    tsHelp->setObjectName(u"tsHelp"_s);
    reHelp = new QTextEdit(tsHelp);
    reHelp->setObjectName(u"reHelp"_s);
    reHelp->setReadOnly(true);
    (new QVBoxLayout(tsHelp))->addWidget(reHelp);
    tsPicture = new QWidget(PageControl1);
    tsPicture->setObjectName(u"tsPicture"_s);
    imgPicture = new QLabel(tsPicture);
    imgPicture->setObjectName(u"imgPicture"_s);
    (new QVBoxLayout(tsPicture))->addWidget(imgPicture);
    PageControl1->addTab(tsHelp, u"系統說明"_s);
    PageControl1->addTab(tsPicture, u"圖檔"_s);
    // Set after reHelp and imgPicture exist, since the handler writes to both.
    qryResult.afterScroll = [this](TDataSet &) { ShowCurrentRow(); };
}

TfrmSYSPQ81::~TfrmSYSPQ81()
{
    // qryResult belongs to the base and outlives this class, so it must not call back into it.
    qryResult.afterScroll = nullptr;
}

bool TfrmSYSPQ81::DoMyQuery()
{
    if (!TfrmBaseQry::DoMyQuery())
        return false;
    // The same range is applied to SH001 in one half and PROGID in the other. "1=1" lets AddWhere
    // append its " AND " parts and keeps the clause valid when the range is empty.
    QString entries = u" WHERE 1=1 "_s;
    rgSH001->AddWhere(entries, u"SH001"_s, u" AND "_s);
    QString notes = u" WHERE 1=1 "_s;
    rgSH001->AddWhere(notes, u"PROGID"_s, u" AND "_s);
    // The picture of an old note is empty (null: an image column takes no text).
    const QString sql
        = u"SELECT SH001 AS [程式代號],SH002 AS [名稱],SH013 AS [建檔者代號],'' AS [系統說明],"
          u"CASE SH006 WHEN '1' THEN '網頁' WHEN '2' THEN '圖檔' WHEN '3' THEN '文件檔' ELSE SH006 END AS "
          u"[類型],"
          u"SH008 AS [文管代號],SH009 AS [版次],SH004 AS [備註],SH003 AS [網址],SH005 AS [圖檔],"
          u"SH007 AS [保留],SH015 AS [生效碼] FROM ##SYSSH "_s
        + entries
        + u" UNION ALL SELECT PROGID,MB002,'',HELPSYS,'舊版系統說明','','','','',NULL,'','' "
          u"FROM ##SYSHELP LEFT JOIN ##ADMMB ON MB001=PROGID "_s
        + notes + u" ORDER BY [程式代號] "_s;
    // Both halves must give the same twelve columns in the same order, and the first half names
    // them. The LEFT JOIN keeps an old note whose program is not in ADMMB; its name is then null.
    PrepareSQL(&qryResult, sql);
    return true;
}

// Runs the query at once, so the list is filled without pressing a button.
void TfrmSYSPQ81::FormShow()
{
    TfrmBaseQry::FormShow();
    DoMyRun();
}

// A closed query or an absent column gives an empty text, so callers need no test of their own.
QString TfrmSYSPQ81::rowText(const QString &xColumn) const
{
    const TField *field = qryResult.active() ? qryResult.findField(xColumn) : nullptr;
    return field ? field->asString() : QString();
}

// The text is cleared first and the picture starts out null, so an empty list, an old note without
// a picture or bytes that Qt cannot draw leave a blank tab instead of the former row's content.
void TfrmSYSPQ81::ShowCurrentRow()
{
    const bool hasRow = qryResult.active() && !qryResult.isEmpty();
    QTextDocument *document = reHelp->document();
    document->clear();
    if (hasRow)
        RtfText::read(rowText(u"系統說明"_s), *document);
    QPixmap picture;
    const TField *field = hasRow ? qryResult.findField(u"圖檔"_s) : nullptr;
    if (field)
        picture.loadFromData(field->value().toByteArray());
    imgPicture->setPixmap(picture);
}

// Compares the captions made by the CASE in the SQL, not the stored codes: "1" arrives here as
// "網頁". A code outside the three known ones matches no branch, and nothing happens.
void TfrmSYSPQ81::OpenCurrentRow()
{
    if (!qryResult.active() || qryResult.isEmpty())
        return;
    const QString kind = rowText(u"類型"_s);
    if (kind == u"網頁") {
        QString error;
        if (!plat::shell().open(rowText(u"網址"_s).trimmed(), {}, error))
            ShowMessage(error);
    } else if (kind == u"圖檔") {
        // Filled again before the switch, so the tab surely shows the row that was asked for.
        ShowCurrentRow();
        PageControl1->setCurrentWidget(tsPicture);
    } else if (kind == u"文件檔") {
        OpenHelpDocuments(*this, rowText(u"程式代號"_s));
    } else if (kind == kOldNote) {
        ShowCurrentRow();
        PageControl1->setCurrentWidget(tsHelp);
    }
}

void TfrmSYSPQ81::btnNewClick()
{
    // The start values are "field=value" pairs joined by "||". With "ABC01" as the lower end of
    // the range the text is "SH001=ABC01||SH006=1||SH013=PACKAGE", a web page entry for the
    // package.
    CallWorkInsert(u"SYSPI84"_s, u"系統說明建立作業(SYSPI84)"_s,
        u"SH001="_s + rgSH001->edA->text() + u"||SH006=1||SH013=PACKAGE"_s, false);
}

// Writes the old notes of the current result into meNote as plain text, each under a line with its
// program code and name.
void TfrmSYSPQ81::btnExport1Click()
{
    meNote->clear();
    if (!qryResult.active())
        return;
    // The walk would post the row being typed: it is saved or given up first.
    if (qryResult.editing()) {
        ShowMessage(
            LangText(u"資料編輯中,請先存檔或取消!"_s, u"Save or cancel the row being edited first!"_s));
        return;
    }
    // Moves the cursor of the visible list itself, so the preview tabs follow along and the list
    // ends on its last row.
    for (qryResult.first(); !qryResult.eof(); qryResult.next()) {
        if (rowText(u"類型"_s) != kOldNote)
            continue;
        meNote->appendPlainText(rowText(u"程式代號"_s) + u' ' + rowText(u"名稱"_s));
        // A fresh document for each note, so no text or format carries over from the one before.
        QTextDocument note;
        RtfText::read(rowText(u"系統說明"_s), note);
        meNote->appendPlainText(note.toPlainText());
    }
}

QN_REGISTER_FORM(TfrmSYSPQ81)

#include "moc_SYSPQ81.cpp"
