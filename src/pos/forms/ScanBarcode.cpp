/*
 * Reads a carrier ID and tells a scan from typing by the time the entry takes. Key presses and
 * text changes stamp FBeginDt while the text is still short, and Enter leads to btnOkClick, which
 * measures the time since. A fast entry is trimmed into FData and closes the dialog; a slow one is
 * cleared for another try.
 */
#include "pos/forms/ScanBarcode.h"

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmScanBarcode::TfrmScanBarcode(QWidget *parent, TdmBase *xDm) : TfrmBaseDlg(parent, xDm)
{
    setObjectName(u"frmScanBarcode"_s);
    setWindowTitle(u"輸入載具ID"_s);
    lblCaption = new QLabel(u"刷條碼或感應"_s, this);
    lblCaption->setObjectName(u"lblCaption"_s);
    edInput = new QLineEdit(this);
    edInput->setObjectName(u"edInput"_s);
    edInput->setMinimumWidth(280);
    Label2 = new QLabel(u"[]"_s, this);
    Label2->setObjectName(u"Label2"_s);
    Timer1 = new QTimer(this);
    clientLayout()->addWidget(lblCaption);
    clientLayout()->addWidget(edInput);
    clientLayout()->addWidget(Label2);
    edInput->installEventFilter(this);
    connect(edInput, &QLineEdit::textChanged, this, [this] { edInputChange(); });
}

TfrmScanBarcode::~TfrmScanBarcode() = default;

void TfrmScanBarcode::FormShow()
{
    TfrmBaseDlg::FormShow();
    move(200, 200);
    edInput->setFocus();
}

void TfrmScanBarcode::edInputChange()
{
    if (edInput->text().size() <= 1)
        FBeginDt = plat::clock().now();
}

void TfrmScanBarcode::edInputKeyPress(QChar Key)
{
    // The filter runs before the line edit inserts the character, so the second key press still
    // sees one character and stamps again. From the third on the start time stays fixed.
    if (edInput->text().size() <= 1)
        FBeginDt = plat::clock().now();
    if (Key == QChar(13))
        btnOkClick();
}

bool TfrmScanBarcode::eventFilter(QObject *xObject, QEvent *xEvent)
{
    if (xObject == edInput && xEvent->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(xEvent);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        edInputKeyPress(enter ? QChar(13) : key->text().isEmpty() ? QChar() : key->text().at(0));
        // Enter is consumed, so it cannot trigger a default button as well.
        if (enter)
            return true;
    }
    return TfrmBaseDlg::eventFilter(xObject, xEvent);
}

void TfrmScanBarcode::btnOkClick()
{
    const QDateTime now = plat::clock().now();
    // secsTo drops fractions, so 1.9 seconds counts as 1 and passes, while 2.0 is refused. An
    // entry without a start time gets the largest value and is refused too.
    const qint64 seconds = FBeginDt.isValid() ? FBeginDt.secsTo(now) : std::numeric_limits<qint64>::max();
    if (seconds > 1) {
        plat::showText(u"只能用掃描不可鍵盤輸入!請重新掃描."_s);
        edInput->clear();
        edInput->setFocus();
        return;
    }
    FData = edInput->text().trimmed();
    setModalResult(plat::mrOk);
}

QString ShowScanBarcode(const QString &, const QString &, const QString &)
{
    TfrmScanBarcode dialog;
    if (dialog.ShowModal() != plat::mrOk)
        return QString();
    return dialog.FData;
}

#include "moc_ScanBarcode.cpp"
