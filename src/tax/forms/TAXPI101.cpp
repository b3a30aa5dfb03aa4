/*
 * Turns the allowance voucher form into one toolbar action: the flags MC263 and MC264 decide
 * whether a click voids the current voucher, takes the void back or is refused. Header writes pass
 * through the handlers of TfrmTAXPI80, so MC263 alone stamps or clears the void's date and time.
 * Each change is written at once by PostNow, without waiting for the form's own save.
 */
#include "tax/forms/TAXPI101.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "forms/FormRegistry.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>

using namespace Qt::StringLiterals;

TfrmTAXPI101::TfrmTAXPI101(QWidget *parent, TdmBase *xDm) : TfrmTAXPI80(parent, xDm)
{
    setWindowTitle(u"折讓單作廢(TAXPI101)"_s);
    const QList<std::pair<TztCheckBox *, QString>> checks { { MC263, u"折讓單作廢碼"_s },
        { MC264, u"折讓單作廢上傳碼"_s } };
    for (const auto &[box, caption] : checks)
        box->setText(caption);
    const QList<std::pair<TztDBEdit *, QString>> edits { { MC260, u"折讓單作廢日期"_s },
        { MC261, u"折讓單作廢時間"_s }, { MC262, u"折讓單作廢原因"_s } };
    for (const auto &[edit, caption] : edits)
        if (edit->captionLabel())
            edit->captionLabel()->setText(caption);
    btnMC263 = AddToolAction(u"btnMC263"_s, u"折讓單作廢"_s, [this] { btnMC263Click(); });
}

TfrmTAXPI101::~TfrmTAXPI101() = default;

bool TfrmTAXPI101::Init()
{
    if (!TfrmTAXPI80::Init())
        return false;
    G_Valid = true;
    // Has to be set before FormShow, which hands this filter to SetTableIndex.
    DefMasterWhere = u" MC004='33' AND MC272='Y' AND MC264='N' "_s;
    for (QAction *button : { btnInsert, btnEdit, btnDelete })
        button->setVisible(false);
    return true;
}

void TfrmTAXPI101::FormShow()
{
    TfrmTAXPI80::FormShow();
    SetTableIndex(&qryMaster, DefMasterWhere, QString());
}

bool TfrmTAXPI101::PostNow()
{
    qryMaster.post();
    return ApplyInTransaction({ &qryMaster });
}

void TfrmTAXPI101::btnMC263Click()
{
    if (!qryMaster.active() || qryMaster.isEmpty())
        return;
    // A QTabWidget keeps its pages in an inner stack, so the tab widget is two parents up.
    auto *pages = qobject_cast<QTabWidget *>(TabSheet4->parentWidget()->parentWidget());
    if (S(u"MC263"_s) != u"Y") {
        QString reason = u"內容有誤"_s;
        if (!plat::messages().input(u"折讓單作廢"_s, u"作廢原因:"_s, reason))
            return;
        // A blank reason ends here, before edit(), so the voucher stays untouched.
        if (reason.trimmed().isEmpty()) {
            ShowMessage(u"作廢原因 不可空白!"_s);
            return;
        }
        qryMaster.edit();
        if (pages)
            pages->setCurrentWidget(TabSheet4);
        // MC263's handler fills MC260 with today, whose own handler fills MC261 with the time.
        Put(u"MC263"_s, u"Y"_s);
        Put(u"MC208"_s, u"V"_s);
        Put(u"MC262"_s, reason);
        if (!PostNow())
            return;
        ShowMessage(u"作廢成功."_s);
        if (pages)
            pages->setCurrentWidget(TabSheet4);
        SetToolBar();
        return;
    }
    // A void not yet uploaded can be undone; MC264 at Y falls through to the refusal.
    if (S(u"MC264"_s) != u"Y") {
        qryMaster.edit();
        Put(u"MC263"_s, u"N"_s);
        Put(u"MC262"_s, QString());
        Put(u"MC208"_s, u"N"_s);
        if (!PostNow())
            return;
        ShowMessage(u"已取消作廢.\r你可能需重打正確的折讓單再上傳"_s);
        SetToolBar();
        return;
    }
    ShowMessage(u"已作廢上傳!不可修改"_s);
}

QN_REGISTER_FORM(TfrmTAXPI101)

#include "moc_TAXPI101.cpp"
