// The base of the small modal dialogs: OK closes with the modal result OK;
// showing runs SetToolBar. A dialog is a job form (rights, program code) shown
// by ShowModal(); without a screen ShowModal does not wait and answers the
// result set so far. The caller owns the dialog (it is not released on closing).
#pragma once
#include "forms/frmBase.h"

class QDialogButtonBox;
class QPushButton;
class QVBoxLayout;

class QN_UI_EXPORT TfrmBaseDlg : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBaseDlg(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmBaseDlg() override;

    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    // Where a dialog places its controls.
    QVBoxLayout *clientLayout() const { return m_client; }

    void FormShow() override;
    virtual void SetToolBar() { }
    // The rights of the dialog are not checked.
    void SetPower() override;
    virtual void btnOkClick();
    // Binds every edit, lookup edit, combo box and check box of the dialog to
    // the dataset (their DataField names the field).
    void SetDataSource(TDataSet *xDataSource);
    // Shows the dialog modally; the modal result (plat::mrOk, plat::mrCancel).
    int ShowModal();
    int ModalResult() const { return m_modalResult; }
    void setModalResult(int xResult);

protected:
    // Esc is the Cancel button, wherever the focus is.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QVBoxLayout *m_client = nullptr;
    int m_modalResult = 0;
    class QEventLoop *m_loop = nullptr;
};
