/*
 * Builds an edit form over TAXWF rows, with company, department and store names joined in for
 * display. The constructor sets up the query and the controls, Init names the table, its key and
 * the required fields, and qryMasterAfterOpen attaches the field rules once the query has its
 * fields. Those rules refuse bad input and keep two values derived: DoWF006 fetches a new serial
 * when the branch, period, track or sequence is validated, and the group count yields the end
 * number. Checks that span several fields wait for CheckDataSet.
 */
#include "tracks/forms/TAXPI89.h"

#include "controls/ChoiceControls.h"
#include "controls/EditControls.h"
#include "core/DataSetHelpers.h"
#include "core/IdChecks.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "forms/FormRegistry.h"
#include "platform/Errors.h"
#include "platform/TrimText.h"
#include "tracks/InvoiceTracks.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTAXPI89::TfrmTAXPI89(QWidget *parent, TdmBase *xDm) : TfrmSingle(parent, xDm)
{
    setWindowTitle(u"空白跳號資料維護(TAXPI89)"_s);
    // TAXMA is joined twice, as A for the head office name and B for the branch name. The left
    // joins keep a row whose company, department or store is unknown. TOP 1000 cuts after sorting,
    // so the rows shown are the first thousand by WF001, WF004, WF005 and WF010.
    qryMaster.setSQL({ u"select TOP 1000 TAXWF.*,A.MA005 AS WF001C,B.MA005 AS WF002C,ME002 AS CMSME002,"
                       u"MC002 AS WF017C"_s,
        u"from TAXWF LEFT JOIN TAXMA A ON A.MA003=WF001 LEFT JOIN TAXMA B ON B.MA003=WF002 "
        u"LEFT JOIN CMSME ON ME001=WF012 LEFT JOIN POSMC ON WF017=MC001"_s,
        u"/*WHERE*/"_s, u"/*ORDER*/ ORDER BY WF001,WF004,WF005,WF010"_s });
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    // The helpers below capture this pointer by reference, so pointing it at the right column
    // later sends the rows added after that there.
    QFormLayout *fields = left;
    const auto edit = [&](const QString &xField, const QString &xCaption) {
        return ZtAddFieldRow(fields, new TztDBEdit(tsData), &qryMaster, xField, xCaption, xField);
    };
    // Adds two rows, the editable code and a display-only name under it, but returns just the
    // code's control.
    const auto lookup = [&](const QString &xField, const QString &xCaption, const QString &xTable,
                            const QString &xItem, const QString &xName, const QString &xNameCaption) {
        TZTBtnEdit *control
            = ZtAddFieldRow(fields, new TZTBtnEdit(tsData), &qryMaster, xField, xCaption, xField);
        control->AMainTable = xTable;
        control->AItem = xItem;
        control->setToolTip(u"按[F2]開窗選擇"_s);
        edit(xName, xNameCaption)->SetDisplayOnly(true);
        return control;
    };
    const auto combo = [&](const QString &xField, const QString &xCaption, const QStringList &xItems,
                           const QString &xName) {
        auto *box = new TztComboBox(tsData);
        box->MapList = true;
        box->SetItems(xItems);
        return ZtAddFieldRow(fields, box, &qryMaster, xField, xCaption, xName);
    };
    WF001 = lookup(u"WF001"_s, u"總公司統一編號"_s, u"TAXMA"_s, u"W03"_s, u"WF001C"_s, u"總公司名稱"_s);
    WF002 = lookup(u"WF002"_s, u"分支機構統一編號"_s, u"TAXMA"_s, u"W03"_s, u"WF002C"_s, u"分支機構名稱"_s);
    WF003 = combo(u"WF003"_s, u"發票類別"_s, InvoiceTracks::InvoiceTypeItems(), u"WF003"_s);
    WF004 = edit(u"WF004"_s, u"發票期別"_s);
    WF007 = edit(u"WF007"_s, u"發票起號"_s);
    WF016 = edit(u"WF016"_s, u"使用順序碼"_s);
    WF009 = edit(u"WF009"_s, u"本組數"_s);
    WF010 = edit(u"WF010"_s, u"空白發票起號"_s);
    WF006 = edit(u"WF006"_s, u"序號"_s);
    fields = right;
    WF008 = edit(u"WF008"_s, u"發票迄號"_s);
    WF011 = edit(u"WF011"_s, u"空白發票迄號"_s);
    WF012 = lookup(u"WF012"_s, u"部門代號"_s, u"CMSME"_s, u"W01"_s, u"CMSME002"_s, u"部門名稱"_s);
    // Each item is the shown text, a tab and the stored value. The control is named WF013G
    // although it edits WF013.
    WF013G = combo(
        u"WF013"_s, u"分類"_s, { u"銷貨單/應收\tY"_s, u"收銀單\tN"_s, u"1:加值中心\t1"_s }, u"WF013G"_s);
    WF017 = lookup(u"WF017"_s, u"門市代號"_s, u"POSMC"_s, u"W01"_s, u"WF017C"_s, u"門市名稱"_s);
    WF014 = combo(u"WF014"_s, u"跳號/配號"_s, { u"跳號\tY"_s, u"配號\tN"_s }, u"WF014"_s);
    WF019 = edit(u"WF019"_s, u"未用完空白張數"_s);
    WF020 = edit(u"WF020"_s, u"空白跳號張數"_s);
    WF021 = edit(u"WF021"_s, u"配號張數"_s);
    WF034 = combo(u"WF034"_s, u"已產生作廢發票"_s, { u"0:未產生\t0"_s, u"1:已產生\t1"_s }, u"WF034"_s);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    dataLayout()->insertLayout(0, columns);
    auto *note = new QLabel(u"瀏覽頁依[空白發票起號]排.不是依序號"_s, tsData);
    note->setObjectName(u"Label1"_s);
    dataLayout()->addWidget(note);
    dataLayout()->addStretch();
}

TfrmTAXPI89::~TfrmTAXPI89() = default;

bool TfrmTAXPI89::Init()
{
    MasterTable = u"TAXWF"_s;
    // WF006 completes the key: rows that agree in the six other fields differ only by this serial,
    // which is why DoWF006 looks it up by those six.
    MasterKeys = u"WF001,WF002,WF003,WF004,WF005,WF016,WF006"_s;
    if (!TfrmSingle::Init())
        return false;
    MasterRequired = u"WF006,WF007,WF010,WF011"_s;
    QuickField = u"WF010"_s;
    return true;
}

void TfrmTAXPI89::DefaultMaster()
{
    TfrmSingle::DefaultMaster();
    qryMaster.fieldByName(u"WF003"_s).setAsString(u"7"_s);
    // With N here, CheckDataSet demands a department and a store, so a new row left at its
    // defaults needs both.
    qryMaster.fieldByName(u"WF013"_s).setAsString(u"N"_s);
    qryMaster.fieldByName(u"WF014"_s).setAsString(u"Y"_s);
}

QString TfrmTAXPI89::S(const QString &xName)
{
    return plat::trim(qryMaster.fieldByName(xName).asString());
}

QString TfrmTAXPI89::Caption(const QString &xName)
{
    // findField gives null for a field the query lacks; the field name then stands in for the
    // label in messages.
    TField *field = qryMaster.findField(xName);
    return field ? field->label() : xName;
}

void TfrmTAXPI89::qryMasterAfterOpen()
{
    TfrmSingle::qryMasterAfterOpen();
    TakeControlCaptions(tsData, qryMaster);
    // These names come from the joined tables and are no columns of TAXWF, so the user may not
    // edit them.
    for (const QString &name : { u"WF001C"_s, u"WF002C"_s, u"CMSME002"_s, u"WF017C"_s })
        if (TField *field = qryMaster.findField(name))
            field->readOnly = true;
    // The abort leaves the validator at once, so a rule that refuses its value never reaches the
    // DoWF006 call after it.
    const auto refuse = [this](const QString &xText) {
        ShowMessage(xText);
        throw plat::Abort();
    };
    const QList<std::pair<QString, std::function<void(TField &)>>> rules {
        { u"WF001"_s, [this](TField &f) { companyValidate(f, u"WF001C"_s); } },
        { u"WF002"_s,
            [this](TField &f) {
                companyValidate(f, u"WF002C"_s);
                DoWF006();
            } },
        { u"WF004"_s,
            [this, refuse](TField &f) {
                YMFieldValidate(f);
                const QString month = plat::trim(f.asString());
                // An empty month is let through here; only a filled one must close a two-month
                // period.
                if (!month.isEmpty() && !InvoiceTracks::IsPeriodMonth(month))
                    refuse(u"須為偶數月"_s);
                DoWF006();
            } },
        { u"WF005"_s,
            [this, refuse](TField &f) {
                const QString track = f.asString();
                // The length test comes first because the range reads two characters. "AB" passes,
                // while "A", "Ab" and an empty track are refused.
                if (track.size() < 2 || !std::all_of(track.begin(), track.begin() + 2, [](QChar c) {
                        return c >= u'A' && c <= u'Z';
                    }))
                    refuse(u"須為大寫英文字母"_s);
                DoWF006();
            } },
        { u"WF007"_s,
            [refuse](TField &f) {
                bool ok = false;
                plat::trim(f.asString()).toLongLong(&ok);
                // Empty text does not convert either, so it is refused too; leading zeros are
                // accepted.
                if (!ok)
                    refuse(u"須為數字"_s);
            } },
        { u"WF009"_s,
            [this](TField &f) {
                // The end is computed from the start number as it stands now, so WF007 has to be
                // filled in before the group count.
                SetField(&qryMaster.fieldByName(u"WF008"_s),
                    InvoiceTracks::GroupEnd(S(u"WF007"_s), f.asInteger()), false);
            } },
        { u"WF012"_s, [this](TField &f) { BasCheck(&f, u"CMSME"_s, u"V01"_s, u"CMSME002"_s, u"E"_s); } },
        { u"WF016"_s, [this](TField &) { DoWF006(); } },
        { u"WF017"_s, [this](TField &f) { BasCheck(&f, u"POSMC"_s, u"V01"_s, u"WF017C"_s, u"E"_s); } },
    };
    for (const auto &[name, rule] : rules)
        if (TField *field = qryMaster.findField(name))
            field->onValidate = rule;
    if (TField *period = qryMaster.findField(u"WF004"_s)) {
        period->onGetText = [this](TField &f, QString &t, bool d) { YearMonthFieldGetText(f, t, d); };
        period->onSetText = [this](TField &f, const QString &t) { YearMonthFieldSetText(f, t); };
    }
}

void TfrmTAXPI89::companyValidate(TField &Sender, const QString &xName)
{
    const QString number = plat::trim(Sender.asString());
    if (number.isEmpty())
        return;
    // An empty number skips both checks. The lookup goes first and also serves the name field;
    // after the message about the number itself no abort follows, unlike in the rules that use
    // refuse.
    BasCheck(&Sender, u"TAXMA"_s, u"V80"_s, xName, u"E"_s);
    if (!CheckBusinessNo(number))
        DSMessage(u"W"_s, u"100021"_s);
}

void TfrmTAXPI89::DoWF006()
{
    try {
        QVariant answer;
        GetCheckData(nullptr, u"TAXWF"_s, u"V02"_s,
            QVariantList { S(u"WF001"_s), S(u"WF002"_s), S(u"WF003"_s), S(u"WF004"_s), S(u"WF005"_s),
                qryMaster.fieldByName(u"WF016"_s).value() },
            answer);
        // The first value tells whether there is a result and the second holds the highest serial.
        // Below 1, WF006 keeps what it has.
        const QVariantList values = answer.toList();
        if (values.value(0).toInt() < 1)
            return;
        bool ok = false;
        int highest = plat::trim(values.value(1).toString()).toInt(&ok);
        // A highest serial that is not a number counts as 0, so numbering starts at "0001"; "0007"
        // leads to "0008".
        if (!ok)
            highest = 0;
        qryMaster.fieldByName(u"WF006"_s).setAsString(ZeroPad(4, highest + 1));
    } catch (const plat::Abort &) {
        // Passed on so that an abort raised while the serial is set still stops the caller. Other
        // errors end in a message and leave the edit open to go on.
        throw;
    } catch (const std::exception &) {
        ShowMessage(u"取最大順序碼錯誤!"_s);
    }
}

bool TfrmTAXPI89::CheckDataSet(TDataSet *xDataSet)
{
    if (!TfrmSingle::CheckDataSet(xDataSet))
        return false;
    if (xDataSet != &qryMaster)
        return true;
    // This compares text, which agrees with numeric order only while both numbers have the same
    // width. Equal numbers pass, as a range of one.
    if (S(u"WF007"_s) > S(u"WF008"_s)) {
        DSMessage(u"E"_s, u"100082"_s, { Caption(u"WF008"_s), Caption(u"WF007"_s) });
        return false;
    }
    const bool cashier = S(u"WF013"_s) == u"N";
    // Only rows marked N need these two; the first empty one is reported by its caption and ends
    // the check.
    for (const QString &name : { u"WF012"_s, u"WF017"_s })
        if (cashier && S(name).isEmpty()) {
            DSMessage(u"E"_s, u"000003"_s, { Caption(name) });
            return false;
        }
    // In a database whose name contains PLV, department X01 cannot be kept with N; the other
    // values of WF013 pass.
    if (dm->DBName.contains(u"PLV"_s) && S(u"WF012"_s) == u"X01" && cashier) {
        ShowMessage(u"提示: 網購 銷貨單使用 需打勾!"_s);
        return false;
    }
    return true;
}

QN_REGISTER_FORM(TfrmTAXPI89)

#include "moc_TAXPI89.cpp"
