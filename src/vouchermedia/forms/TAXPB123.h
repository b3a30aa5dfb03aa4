// The form of the settlement job (TAXPB123Job), also under the program code
// TAXPB148: the period, the preliminary programs, the buttons that open the
// other programs of the settlement and the platform's pages.
#pragma once
#include "forms/frmBatch.h"

class QPlainTextEdit;
class QPushButton;
class TztCheckBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmTAXPB123 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmTAXPB123(QWidget *parent = nullptr, TdmBase *xDm = nullptr);

    TztDBEdit *WF004 = nullptr; // "發票期別(偶數月)"
    TztCheckBox *chkTAXPB117 = nullptr, *chkTAXPB114 = nullptr, *chkTAXPB110 = nullptr,
                *chkTAXPB104 = nullptr;
    QPlainTextEdit *meGuide = nullptr;
    QPushButton *btnTAXPB113 = nullptr, *btnTAXPI81 = nullptr, *btnTAXPB102 = nullptr, *btnTAXPB103 = nullptr,
                *btnTAXPQ86 = nullptr, *btnTAXPR02 = nullptr, *btnTAXPR80 = nullptr, *btnUrl = nullptr,
                *btnUrl2 = nullptr;

    bool Init() override;
    // The platform's address (site parameter _EINV_PLATFORM_URL) with the path.
    QString PlatformPage(const QString &xPath);

    void btnTAXPB113Click();
    void btnTAXPI81Click();
    void btnTAXPB102Click();
    void btnTAXPB103Click();
    void btnTAXPQ86Click();
    void btnTAXPR02Click();
    void btnTAXPR80Click();
    void btnUrlClick();
    void btnUrl2Click();

protected:
    TfrmTAXPB123(QWidget *parent, TdmBase *xDm, const QString &xPRID);

private:
    void build(const QString &xPRID);
    // The period "YYYYMM" of WF004 and the month before it.
    QString period() const;
    QString previous() const;
    void runAndShow(const QString &xPRID, const QString &xPreset);
};

class QN_UI_EXPORT TfrmTAXPB148 : public TfrmTAXPB123 {
    Q_OBJECT
public:
    explicit TfrmTAXPB148(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};
