// The carrier scan dialog "輸入載具ID": it accepts only input that arrives as
// fast as a scanner types it (the entry must end within one whole second).
#pragma once
#include "forms/frmBaseDlg.h"

#include <QDateTime>

class QLabel;
class QLineEdit;
class QTimer;

class QN_UI_EXPORT TfrmScanBarcode : public TfrmBaseDlg {
    Q_OBJECT
public:
    explicit TfrmScanBarcode(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmScanBarcode() override;

    QLabel *lblCaption = nullptr, *Label2 = nullptr;
    QLineEdit *edInput = nullptr;
    QTimer *Timer1 = nullptr;
    QDateTime FBeginDt; // when the current entry began; invalid until the first keystroke
    QString FData; // the accepted code

    void FormShow() override;
    void btnOkClick() override;
    // The entry's clock starts again while the text holds at most one character.
    void edInputChange();
    void edInputKeyPress(QChar Key);

protected:
    bool eventFilter(QObject *xObject, QEvent *xEvent) override;
};

// Shows the scan dialog; the accepted code, or "" when it was not closed with OK.
// The three texts are not shown: the dialog keeps its own caption and label.
QN_UI_EXPORT QString ShowScanBarcode(
    const QString &xCaption, const QString &xPrompt, const QString &xDefault);
