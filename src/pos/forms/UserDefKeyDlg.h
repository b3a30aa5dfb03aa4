// The user-key dialog "自訂鍵明細(POSUSRKY)": twenty keys U01 to U20 of a group
// with their labels; a click or "%U" and the key number typed into the input
// chooses one.
#pragma once
#include "qn_export.h"

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class QN_UI_EXPORT TUserDefKeyDlg : public QDialog {
    Q_OBJECT
public:
    explicit TUserDefKeyDlg(QWidget *parent = nullptr);

    QPushButton *btnOk = nullptr, *btnCancel = nullptr;
    QLineEdit *EditInput = nullptr;
    QGroupBox *GroupBox[20] = {};
    QLabel *Label[20] = {};
    QString gs; // the chosen text, taken when the dialog closes

    void SetLabels(const QStringList &xLabels);
    // Key n (1 to 20) clicked: "%U" and its number, then OK.
    void KeyClick(int n);
    void btnCancelClick();
    // Shows the dialog; its modal result (plat::mrOk or plat::mrCancel).
    int Execute();

protected:
    bool eventFilter(QObject *xObject, QEvent *xEvent) override;
};
