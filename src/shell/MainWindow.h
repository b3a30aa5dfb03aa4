// The program's main window: the e-invoice main form over the family's main
// form, with the e-invoice menus and the table of program codes.
#pragma once
#include "shell/MainForm.h"

class QN_UI_EXPORT TfrmEINVMain : public TMainForm {
    Q_OBJECT
public:
    explicit TfrmEINVMain(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    // Creation: sizes the window and logs in (a "/R:" program runs here);
    // false when the program is to end.
    bool FormCreate() override;
    void FormShow() override;
    bool MyShowChild(const QString &xCaption, bool xDialog) override;

    QMenu *mnuEINV = nullptr, *mnuB2B = nullptr, *mnuTAX24234 = nullptr, *mnuPKG007 = nullptr;
    QMenu *mnuPKG008 = nullptr, *mnuReportMain = nullptr;

private:
    void buildEInvoiceMenus();
};
