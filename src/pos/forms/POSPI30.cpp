/*
 * Reworks the inherited cashier bill form for repairs: more fields are open, and the extra buttons
 * act on the bill shown. btnTG255 works inside an edit and ends by saving it. A2 and A3 run a
 * batch job with the bill's date and invoice number, and A4 looks the number up in the message
 * log; these three wait until no edit is open.
 */
#include "pos/forms/POSPI30.h"

#include "core/Global.h"
#include "forms/FormRegistry.h"

#include <QAction>

using namespace Qt::StringLiterals;

TfrmPOSPI30::TfrmPOSPI30(QWidget *parent, TdmBase *xDm) : TfrmPOSPI12(parent, xDm)
{
    setWindowTitle(u"收銀資料-管理員模式(POSPI30)"_s);
    btnTG255 = AddToolAction(u"btnTG255"_s, u"A1載具錯誤"_s, [this] { btnTG255Click(); });
    btnTG255->setEnabled(false);
    btnA2 = AddToolAction(u"btnA2"_s, u"A2發票註銷"_s, [this] { btnA2Click(); });
    btnA3 = AddToolAction(u"btnA3"_s, u"A3發票開立上傳"_s, [this] { btnA3Click(); });
    btnA4 = AddToolAction(u"btnA4"_s, u"A4查詢結果"_s, [this] { btnA4Click(); });
    if (btnDelete)
        btnDelete->setVisible(true);
    for (const QString &name : { u"TG263"_s, u"TG264"_s, u"TG260"_s, u"TG261"_s, u"TG262"_s })
        SetFieldEnabled(name, true);
}

TfrmPOSPI30::~TfrmPOSPI30() = default;

bool TfrmPOSPI30::Init()
{
    if (!TfrmPOSPI12::Init())
        return false;
    // TfrmPOSZI01::Init sets FisCheckCOP to true, so it is cleared after the inherited Init has
    // run.
    FisCheckCOP = false;
    return true;
}

bool TfrmPOSPI30::DoMyEdit()
{
    return TfrmPOSPI12::DoMyEdit();
}

void TfrmPOSPI30::SetToolBar()
{
    TfrmPOSPI12::SetToolBar();
    const bool editing = btnOk && btnOk->isEnabled();
    for (QAction *action : { btnDelete, btnEdit, btnA2, btnA3, btnA4 })
        if (action)
            action->setEnabled(!editing);
    if (btnTG255)
        btnTG255->setEnabled(editing);
}

void TfrmPOSPI30::SetTG016()
{
    TfrmPOSPI12::SetTG016();
    // The inherited call settles the fields first; the admin lists then open theirs again.
    for (const QString &name : PosBillRules::AdminEditFields())
        SetFieldEnabled(name, true);
    for (const QString &name : PosBillRules::AdminCheckBoxes())
        SetFieldEnabled(name, true);
}

void TfrmPOSPI30::doTG255()
{
    // ClearCarrier changes the bill and DoMyOk saves that change; when saving fails, the closing
    // OK is not reached.
    ShowMessage(PosBillRules::kInstructionsTG255);
    Rules.ClearCarrier();
    if (!DoMyOk())
        return;
    Ok(u"OK"_s);
}

void TfrmPOSPI30::runJob(const PosBillRules::JobCall &xCall)
{
    QString message;
    CallWorkBatch(xCall.program, xCall.caption, xCall.params, message);
    ShowMessage(message);
    addResult(message);
}

void TfrmPOSPI30::btnA2Click()
{
    runJob(PosBillRules::VoidCall(Glb->isTaxV2, M(u"DATE1"_s), M(u"TAXNO"_s)));
}

void TfrmPOSPI30::btnA3Click()
{
    runJob(PosBillRules::UploadCall(Glb->isTaxV2, M(u"DATE1"_s), M(u"TAXNO"_s)));
}

void TfrmPOSPI30::btnA4Click()
{
    F2OpenWin1(u"TURNKEY_MESSAGE_LOG"_s, u"W01"_s, QVariantList { M(u"TAXNO"_s) }, QString(), false);
}

QN_REGISTER_FORM(TfrmPOSPI30)

#include "moc_POSPI30.cpp"
