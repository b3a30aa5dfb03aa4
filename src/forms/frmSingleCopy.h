// The copy dialog of the maintenance forms ("複製"): the page "來源" asks for the
// source document's keys (prefilled with the current record's), "下一步(&N)"
// has the owner read the source and start a new document, the page "目的"
// takes the new document's keys, OK writes them into the new record.
// Without a screen each page is one input of the message service: the values
// separated by ",".
#pragma once
#include "qn_export.h"

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TfrmSingle;

class QN_UI_EXPORT TfrmCopy : public QDialog {
    Q_OBJECT
public:
    // xKeys: the owner's comma-separated key fields (at most eight are used).
    TfrmCopy(TfrmSingle *xOwner, const QString &xKeys);

    QTabWidget *PageControl1 = nullptr;
    QWidget *tsSource = nullptr, *tsTarget = nullptr;
    QList<QLabel *> lblSource, lblTarget;
    QList<QLineEdit *> edSource, edTarget;
    QPushButton *btnNext = nullptr, *btnOk = nullptr, *btnCancel = nullptr;

    // Every source edit filled, then the owner's DoGetSource; True moves to "目的".
    bool btnNextClick();
    // Every destination edit filled; written into the new record's key fields; accepts.
    bool btnOkClick();
    // Shows the dialog (answered through the message service without a screen); True when confirmed.
    bool Execute();

private:
    bool checkFilled(const QList<QLineEdit *> &xEdits, const QList<QLabel *> &xLabels);
    void fillTarget();
    TfrmSingle *m_owner;
    QStringList m_keys;
};
