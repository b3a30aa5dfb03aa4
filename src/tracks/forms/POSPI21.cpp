/*
 * Keeps the store invoice ranges of POSMD in a single-table form. The constructor builds the query
 * and binds the controls to its fields; Init then names the table, the key and the required
 * fields. When the query has opened, labels and check rules are hung on its fields, so a change is
 * compared with its partner field as soon as it is entered. CheckDataSet repeats the comparison of
 * the number range on the whole row. A refused value goes through refuse, which shows a message
 * and throws.
 */
#include "tracks/forms/POSPI21.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/IdChecks.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmPOSPI21::TfrmPOSPI21(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    setWindowTitle(u"每月門市電子發票建立作業(POSPI21)"_s);
    // The condition 0=1 matches no row, so the statement as it stands yields the columns without
    // data. The left joins keep a range whose store or company is not in its master table; the
    // name is then empty.
    qryMaster.setSQL({ u"SELECT POSMD.*,MC002 AS MD001C,MA005 AS MD012C FROM POSMD LEFT JOIN POSMC ON "
                       u"MC001=MD001 LEFT JOIN TAXMA ON MA003=MD012"_s,
        u"/*WHERE*/ WHERE 0=1"_s, u"/*ORDER*/ ORDER BY MD001,MD002,MD003,MD004"_s });
    auto *note = new QLabel(u"上下傳時，由 分支機構配號單身檔(TAXWF)產生"_s, tsData);
    note->setObjectName(u"lblNote"_s);
    note->setStyleSheet(u"color: blue"_s);
    dataLayout()->insertWidget(0, note);
    auto *fields = new QFormLayout;
    const auto edit = [&](const QString &xField, const QString &xCaption) {
        return ZtAddFieldRow(fields, new TztDBEdit(tsData), &qryMaster, xField, xCaption, xField);
    };
    MD001 = ZtAddFieldRow(fields, new TZTBtnEdit(tsData), &qryMaster, u"MD001"_s, u"門市代號"_s, u"MD001"_s);
    MD001->AMainTable = u"POSMC"_s;
    MD001->AItem = u"W01"_s;
    MD001->setToolTip(u"按[F2]開窗選擇"_s);
    MD001C = edit(u"MD001C"_s, u"門市名稱"_s);
    MD001C->SetDisplayOnly(true);
    auto *type = new TztComboBox(tsData);
    // An item holds the shown text and, after the tab, the code. DefaultMaster sets the code "07",
    // which belongs to the first item.
    type->MapList = true;
    type->SetItems({ u"07.一般稅額電子發票\t07"_s, u"08.特種稅額電子發票\t08"_s });
    MD002 = ZtAddFieldRow(fields, type, &qryMaster, u"MD002"_s, u"發票類別"_s, u"MD002"_s);
    MD003 = edit(u"MD003"_s, u"起始年月"_s);
    MD004 = edit(u"MD004"_s, u"序號"_s);
    MD011 = edit(u"MD011"_s, u"使用順序碼"_s);
    MD005 = edit(u"MD005"_s, u"截止年月"_s);
    MD006 = edit(u"MD006"_s, u"發票字軌"_s);
    MD007 = edit(u"MD007"_s, u"發票起號"_s);
    MD008 = edit(u"MD008"_s, u"發票迄號"_s);
    // MD009 shares its row with a note, so it is bound step by step here and the row takes the
    // layout of both instead of the edit alone.
    MD009 = new TztDBEdit(tsData);
    MD009->setObjectName(u"MD009"_s);
    MD009->SetDataSource(&qryMaster);
    MD009->SetDataField(u"MD009"_s);
    auto *used = new QHBoxLayout;
    used->addWidget(MD009, 1);
    auto *usedNote = new QLabel(u"<--在門市才有用.在後台無用"_s, tsData);
    usedNote->setStyleSheet(u"color: blue"_s);
    used->addWidget(usedNote);
    auto *usedCaption = new QLabel(u"已用編號"_s, tsData);
    MD009->setCaptionLabel(usedCaption);
    fields->addRow(usedCaption, used);
    MD012 = ZtAddFieldRow(fields, new TZTBtnEdit(tsData), &qryMaster, u"MD012"_s, u"統一編號"_s, u"MD012"_s);
    MD012->AMainTable = u"TAXMA"_s;
    MD012->AItem = u"W03"_s;
    MD012C = edit(u"MD012C"_s, u"公司名稱"_s);
    MD012C->SetDisplayOnly(true);
    // The note was inserted at 0, so index 1 puts the fields directly below it.
    dataLayout()->insertLayout(1, fields);
    dataLayout()->addStretch();
}

TfrmPOSPI21::~TfrmPOSPI21() = default;

bool TfrmPOSPI21::Init()
{
    if (PRID == u"POSPI21"_s)
        CheckPower = true;
    MasterTable = u"POSMD"_s;
    // Ranges of one store, type and start month can stand side by side as long as MD006, MD004 or
    // MD011 differs.
    MasterKeys = u"MD001,MD002,MD003,MD006,MD004,MD011"_s;
    if (!TfrmSingle::Init())
        return false;
    FirstFocus = u"MD001"_s;
    // MD005 is the first input on the page that does not belong to the key.
    EditFocus = u"MD005"_s;
    QuickField = u"MD005"_s;
    MasterRequired = u"MD005,MD006,MD007,MD008,MD012"_s;
    return true;
}

void TfrmPOSPI21::DefaultMaster()
{
    // The base defaults run first, so the two values below win over whatever was set there.
    TfrmSingle::DefaultMaster();
    qryMaster.fieldByName(u"MD002"_s).setAsString(u"07"_s);
    qryMaster.fieldByName(u"MD004"_s).setAsString(u"0001"_s);
}

// Reads the current row without surrounding blanks, so that a blank value counts as empty and
// padding does not disturb the text comparisons.
QString TfrmPOSPI21::S(const QString &xName)
{
    return plat::trim(qryMaster.fieldByName(xName).asString());
}

QString TfrmPOSPI21::Caption(const QString &xName)
{
    TField *field = qryMaster.findField(xName);
    return field ? field->label() : xName;
}

// Callers name first the field that has to hold the higher value. The throw ends the caller too,
// so nothing after a call of refuse runs.
void TfrmPOSPI21::refuse(const QString &xCode, const QString &xFirst, const QString &xSecond)
{
    DSMessage(u"E"_s, xCode, { Caption(xFirst), Caption(xSecond) });
    throw plat::Abort();
}

void TfrmPOSPI21::qryMasterAfterOpen()
{
    TfrmSingle::qryMasterAfterOpen();
    // The labels have to be in place before a rule can fail, because refuse names the fields by
    // them.
    TakeControlCaptions(tsData, qryMaster);
    // Both names come from the joined tables and are not columns of POSMD, so they are not to be
    // typed over.
    for (const QString &name : { u"MD001C"_s, u"MD012C"_s })
        if (TField *field = qryMaster.findField(name))
            field->readOnly = true;
    if (TField *warning = qryMaster.findField(u"MD010"_s))
        warning->setVisible(false);
    // The rules take this helper by copy because they stay on the fields after this function has
    // returned; a reference to the local would dangle.
    const auto value = [](TField &f) { return plat::trim(f.asString()); };
    // Serves both ends of the period: the field being checked supplies its own value and the row
    // supplies the other. With the start 202503 an end of 202502 is refused, while 202503 passes
    // as a period of one month.
    const auto months = [this, value](TField &f) {
        if (value(f).isEmpty())
            return;
        YMFieldValidate(f);
        const QString first = f.fieldName() == u"MD003" ? value(f) : S(u"MD003"_s);
        const QString last = f.fieldName() == u"MD005" ? value(f) : S(u"MD005"_s);
        if (!first.isEmpty() && !last.isEmpty() && first > last)
            refuse(u"100082"_s, u"MD005"_s, u"MD003"_s);
    };
    // Unlike the months, equal numbers are refused: the end must lie after the start. The
    // comparison is by text and follows the number order only for equal lengths, since "99" sorts
    // after "100". While either side is empty nothing is compared.
    const auto numbers = [this, value](TField &f) {
        const QString first = f.fieldName() == u"MD007" ? value(f) : S(u"MD007"_s);
        const QString last = f.fieldName() == u"MD008" ? value(f) : S(u"MD008"_s);
        if (!value(f).isEmpty() && !first.isEmpty() && !last.isEmpty() && !(first < last))
            refuse(u"100083"_s, u"MD008"_s, u"MD007"_s);
    };
    const QList<std::pair<QString, std::function<void(TField &)>>> rules {
        { u"MD001"_s, [this](TField &f) { BasCheck(&f, u"POSMC"_s, u"V01"_s, u"MD001C"_s, u"E"_s); } },
        { u"MD003"_s, months },
        { u"MD005"_s, months },
        { u"MD007"_s, numbers },
        { u"MD008"_s, numbers },
        { u"MD009"_s,
            [this, value](TField &f) {
                const QString used = value(f);
                if (used.isEmpty())
                    return;
                // Both ends of the range are allowed: for 12345650 to 12345699 the used number may
                // be either of them. An empty MD008 sorts before any number, so the end has to be
                // filled in before MD009.
                if (used < S(u"MD007"_s))
                    refuse(u"100082"_s, u"MD009"_s, u"MD007"_s);
                if (used > S(u"MD008"_s))
                    refuse(u"100082"_s, u"MD008"_s, u"MD009"_s);
            } },
        { u"MD012"_s,
            [this, value](TField &f) {
                if (value(f).isEmpty())
                    return;
                BasCheck(&f, u"TAXMA"_s, u"V80"_s, u"MD012C"_s, u"E"_s);
                // A number that fails this check only brings a warning; nothing is thrown here and
                // the value stays.
                if (!CheckBusinessNo(value(f)))
                    DSMessage(u"W"_s, u"100021"_s);
            } },
    };
    for (const auto &[name, rule] : rules)
        if (TField *field = qryMaster.findField(name))
            field->onValidate = rule;
    for (const QString &name : { u"MD003"_s, u"MD005"_s })
        if (TField *month = qryMaster.findField(name)) {
            month->onGetText = [this](TField &f, QString &t, bool d) { YearMonthFieldGetText(f, t, d); };
            month->onSetText = [this](TField &f, const QString &t) { YearMonthFieldSetText(f, t); };
        }
}

// The field rule skips a range with an empty side, so the range is compared once more here. An
// empty end number fails too, because empty text is never greater. Datasets other than qryMaster
// get the base check alone.
bool TfrmPOSPI21::CheckDataSet(TDataSet *xDataSet)
{
    if (!TfrmSingle::CheckDataSet(xDataSet))
        return false;
    if (xDataSet == &qryMaster && !(S(u"MD008"_s) > S(u"MD007"_s)))
        refuse(u"100082"_s, u"MD008"_s, u"MD007"_s);
    return true;
}

QN_REGISTER_FORM(TfrmPOSPI21)

#include "moc_POSPI21.cpp"
