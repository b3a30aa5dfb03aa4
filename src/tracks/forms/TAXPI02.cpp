/*
 * Maintains the TAXMB rows through one master query whose fields are bound to the edit controls.
 * The base form drives opening, defaults and saving, and this class hooks in at each stage. Before
 * a save, CheckDataSet tests the order of the numbers, a duplicate key, the used number, the
 * common track and finally the other stored ranges. Each failed test shows a message and throws
 * Abort, so later tests can rely on the earlier ones.
 */
#include "tracks/forms/TAXPI02.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "tracks/InvoiceTracks.h"

#include <QFormLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPI02::TfrmTAXPI02(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    setWindowTitle(u"每月發票建立作業(TAXPI02)"_s);
    // The company's short name is joined in as MB001C for display. As written the condition
    // selects no rows.
    qryMaster.setSQL({ u"SELECT TAXMB.*,MA002 AS MB001C FROM TAXMB LEFT JOIN TAXMA ON MB001=MA001"_s,
        u"/*WHERE*/ WHERE 0=1"_s, u"/*ORDER*/ ORDER BY MB001,MB002,MB004,MB005"_s });
    auto *fields = new QFormLayout;
    const auto edit = [&](const QString &xField, const QString &xCaption) {
        return ZtAddFieldRow(fields, new TztDBEdit(tsData), &qryMaster, xField, xCaption, xField);
    };
    MB001 = ZtAddFieldRow(fields, new TZTBtnEdit(tsData), &qryMaster, u"MB001"_s, u"申報公司"_s, u"MB001"_s);
    MB001->AMainTable = u"TAXMA"_s;
    MB001->AItem = u"W01"_s;
    MB001->setToolTip(u"[F2]申報公司資料查詢"_s);
    MB001C = edit(u"MB001C"_s, u"簡稱"_s);
    MB001C->SetDisplayOnly(true);
    MB002 = edit(u"MB002"_s, u"起始年月"_s);
    MB003 = edit(u"MB003"_s, u"截止年月"_s);
    auto *type = new TztComboBox(tsData);
    type->MapList = true;
    // Each item pairs a caption with its code after the tab. The code 7 is the one DefaultMaster
    // gives to a new row.
    type->SetItems({ u"1:二聯\t1"_s, u"2:三聯\t2"_s, u"3:二聯式收銀機發票\t3"_s, u"4:三聯式收銀機發票\t4"_s,
        u"5:電子計算機發票\t5"_s, u"6.免用統一發票\t6"_s, u"7.一般稅額電子發票\t7"_s,
        u"8.特種稅額電子發票\t8"_s });
    MB004 = ZtAddFieldRow(fields, type, &qryMaster, u"MB004"_s, u"發票聯數"_s, u"MB004"_s);
    MB005 = edit(u"MB005"_s, u"使用順序碼"_s);
    MB005->setMaxLength(3);
    MB006 = edit(u"MB006"_s, u"起始編號"_s);
    MB007 = edit(u"MB007"_s, u"截止編號"_s);
    MB008 = edit(u"MB008"_s, u"已用編號"_s);
    MB009 = ZtAddFieldRow(fields, new TZTBtnEdit(tsData), &qryMaster, u"MB009"_s, u"備註"_s, u"MB009"_s);
    MB009->AValueType = vt_PS;
    MB009->setToolTip(u"[F2]片語資料查詢"_s);
    dataLayout()->insertLayout(0, fields);
    dataLayout()->addStretch();
}

TfrmTAXPI02::~TfrmTAXPI02() = default;

bool TfrmTAXPI02::Init()
{
    // Table and keys are in place when the base Init runs. The focus and required fields follow
    // only if it succeeds.
    CheckPower = true;
    MasterTable = u"TAXMB"_s;
    MasterKeys = u"MB001,MB002,MB004,MB005"_s;
    if (!TfrmSingle::Init())
        return false;
    FirstFocus = u"MB001"_s;
    EditFocus = u"MB003"_s;
    QuickField = u"MB003"_s;
    MasterRequired = u"MB002,MB003,MB006,MB007"_s;
    return true;
}

void TfrmTAXPI02::qryMasterAfterOpen()
{
    TfrmSingle::qryMasterAfterOpen();
    TakeControlCaptions(tsData, qryMaster);
    // MB001C belongs to the joined TAXMA, not to the table being saved, so it must not take input.
    if (TField *name = qryMaster.findField(u"MB001C"_s))
        name->readOnly = true;
}

// Invoice type and usage sequence are both part of the key. A new row starts with 7 and 1.
void TfrmTAXPI02::DefaultMaster()
{
    TfrmSingle::DefaultMaster();
    qryMaster.fieldByName(u"MB004"_s).setAsString(u"7"_s);
    qryMaster.fieldByName(u"MB005"_s).setAsInteger(1);
}

void TfrmTAXPI02::SetToolBar()
{
    TfrmSingle::SetToolBar();
    for (const QString &name : { u"MB002"_s, u"MB003"_s })
        if (TField *month = qryMaster.findField(name)) {
            // Both month fields share the same text conversion for showing and entering. Setting
            // the hooks again on a later call merely replaces them.
            month->onGetText = [this](TField &f, QString &t, bool d) { YearMonthFieldGetText(f, t, d); };
            month->onSetText = [this](TField &f, const QString &t) { YearMonthFieldSetText(f, t); };
        }
}

QString TfrmTAXPI02::Caption(const QString &xName)
{
    TField *field = qryMaster.findField(xName);
    return field ? field->label() : xName;
}

QString TfrmTAXPI02::S(const QString &xName)
{
    return plat::trim(qryMaster.fieldByName(xName).asString());
}

// Throws instead of returning a result, so CheckDataSet can call it as a plain step and still stop
// there.
void TfrmTAXPI02::CheckVoice()
{
    if (InvoiceTracks::SameTrack(S(u"MB006"_s), S(u"MB007"_s), S(u"MB008"_s)))
        return;
    DSMessage(u"E"_s, u"100149"_s);
    throw plat::Abort();
}

bool TfrmTAXPI02::CheckDataSet(TDataSet *xDataSet)
{
    // The base result is kept and returned at the end. The checks below run for the master even
    // when it is false.
    const bool inherited = TfrmSingle::CheckDataSet(xDataSet);
    if (xDataSet != &qryMaster)
        return inherited;
    const auto refuse = [&](const QString &xCode, const QVariantList &xArgs) {
        DSMessage(u"E"_s, xCode, xArgs);
        throw plat::Abort();
    };
    const QString first = S(u"MB006"_s), last = S(u"MB007"_s), used = S(u"MB008"_s);
    // Compared as text, so the order is numeric only for numbers of equal length. Equal first and
    // last numbers are refused too.
    if (!(last > first))
        refuse(u"100082"_s, { Caption(u"MB007"_s), Caption(u"MB006"_s) });
    // An edited row already exists under its key, so only a new row is looked up for a duplicate.
    if (qryMaster.state() == plat::db::DataSetState::Insert) {
        QVariant answer;
        const QVariantList keys { qryMaster.fieldByName(u"MB001"_s).value(),
            qryMaster.fieldByName(u"MB002"_s).value(), qryMaster.fieldByName(u"MB004"_s).value(),
            qryMaster.fieldByName(u"MB005"_s).value() };
        if (AdvCheck(
                &qryMaster.fieldByName(u"MB001"_s), u"TAXMB"_s, u"V01"_s, QString(), keys, QString(), true))
            refuse(u"000002"_s,
                { QString(Caption(u"MB001"_s) + u'-' + Caption(u"MB002"_s) + u'-' + Caption(u"MB004"_s) + u'-'
                    + Caption(u"MB005"_s)) });
    }
    // The used number against the range by its number part: a used number of another
    // track is the track check's to refuse.
    if (!used.isEmpty()) {
        // The first two characters are the track and are left out. With a range of AB00000050 to
        // AB00000099, AB00000049 and AB00000100 are refused, while CD00000060 passes here and is
        // left to CheckVoice.
        if (used.mid(2) < first.mid(2))
            refuse(u"100082"_s, { Caption(u"MB008"_s), Caption(u"MB006"_s) });
        if (used.mid(2) > last.mid(2))
            refuse(u"100082"_s, { Caption(u"MB007"_s), Caption(u"MB008"_s) });
    }
    CheckVoice();
    QVariant rows;
    GetCheckData(nullptr, u"TAXMB"_s, u"V04"_s,
        QVariantList { qryMaster.fieldByName(u"MB001"_s).value(), qryMaster.fieldByName(u"MB002"_s).value(),
            qryMaster.fieldByName(u"MB004"_s).value(), qryMaster.fieldByName(u"MB005"_s).value(), first,
            last },
        rows);
    // The first value of the answer is taken as a count. An empty answer gives 0 and lets the row
    // pass.
    if (rows.toList().value(0).toInt() > 0) {
        DSMessage(u"E"_s, u"100278"_s);
        throw plat::Abort();
    }
    return inherited;
}

QN_REGISTER_FORM(TfrmTAXPI02)

#include "moc_TAXPI02.cpp"
