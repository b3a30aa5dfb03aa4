/*
 * Builds two query-condition widgets, a from/to pair of edits and a list of chosen values, and
 * turns their input into condition text. Both open a lookup through DoOpenWin, which prefers a
 * handler set by the owner to the standard window, and both take a saved option through
 * setOptionValue. Their AddWhere methods leave the building of the condition to RangeWhere and
 * ListWhere; when one of these refuses the input, its message goes to ZtRefuse with the control
 * concerned.
 */
#include "controls/RangeControls.h"

#include "core/JobOptions.h"
#include "platform/TrimText.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

// ----- TZTRange

TZTRange::TZTRange(QWidget *parent) : QWidget(parent)
{
    m_label = new QLabel(this);
    edA = new TztEditBase(this);
    edB = new TztEditBase(this);
    edA->setObjectName(u"edA"_s);
    edB->setObjectName(u"edB"_s);
    m_label->setBuddy(edA);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    layout->addWidget(edA, 1);
    layout->addWidget(new QLabel(u"～"_s, this));
    layout->addWidget(edB, 1);
    for (TztEditBase *edit : { edA, edB }) {
        edit->setLookupButton(true);
        // The edit is captured by value, so each connection opens the lookup for its own edit.
        connect(edit, &TztEditBase::lookupRequested, this,
            [this, edit] { ZtGuarded([this, edit] { DoOpenWin(edit); }); });
    }
}

void TZTRange::SetCaption(const QString &value)
{
    m_label->setText(value);
}

QString TZTRange::GetCaption() const
{
    return m_label->text();
}

void TZTRange::SetARequired(bool value)
{
    // ARequired() reads the flag from edA alone, so the two edits have to be set together.
    edA->SetRequired(value);
    edB->SetRequired(value);
}

QString TZTRange::text() const
{
    // A range has no single text; its ends are read through optionText, valueA and valueB.
    return QString();
}

void TZTRange::DoOpenWin(QLineEdit *edit)
{
    if (OnAOpenWinClick) {
        OnAOpenWinClick(this, edit);
        return;
    }
    // The lookup starts from the typed text, which stays as it is when the lookup returns false.
    QString value = edit->text();
    if (ZtStandardLookup(AValueType, AMainTable, AItem, AOpenWinParams, AReturnIndex, value))
        edit->setText(value);
}

bool TZTRange::setOptionValue(const QString &xValue)
{
    // The ends are shown according to AValueType, so the type has to be set before the option is
    // loaded.
    const auto [from, to] = JobOptions::rangeParts(xValue);
    edA->setText(ZtShownValue(AValueType, from));
    edB->setText(ZtShownValue(AValueType, to));
    return true;
}

QString TZTRange::optionText() const
{
    return JobOptions::rangeValue(plat::trim(edA->text()), plat::trim(edB->text()));
}

QString TZTRange::AddWhere(QString &xWhere, const QString &xField, const QString &xOper)
{
    ConditionRefusal refusal;
    if (!RangeWhere(xWhere, xField, xOper, AValueType, edA->text(), edB->text(), ARequired(), GetCaption(),
            FValueA, FValueB, refusal))
        ZtRefuse(refusal.part == 0 ? edA : edB, refusal.message);
    return xWhere;
}

QString TZTRange::AddRange(QString &xText) const
{
    const QString from = plat::trim(edA->text());
    const QString to = plat::trim(edB->text());
    // One filled end is enough for a line: with only A1 as from, the English text ends in "
    // From:A1~ To:".
    if (from.isEmpty() && to.isEmpty())
        return xText;
    if (ZtEnglish())
        xText += GetCaption() + u" From:"_s + from + u"~ To:"_s + to;
    else
        xText += GetCaption() + u" 起:"_s + from + u"～ 迄:"_s + to;
    return xText;
}

// ----- TZTMultiSelect

TZTMultiSelect::TZTMultiSelect(QWidget *parent) : QWidget(parent)
{
    m_label = new QLabel(this);
    FList = new QListWidget(this);
    FList->setObjectName(u"FList"_s);
    // Key presses go to the list when it has the focus, so F2 has to be caught there.
    FList->installEventFilter(this);
    m_label->setBuddy(FList);
    m_button = new QToolButton(this);
    m_button->setText(u"..."_s);
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this, [this] { ZtGuarded([this] { DoOpenWin(); }); });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label, 0, Qt::AlignTop);
    layout->addWidget(FList, 1);
    layout->addWidget(m_button, 0, Qt::AlignTop);
}

void TZTMultiSelect::SetCaption(const QString &value)
{
    m_label->setText(value);
}

QString TZTMultiSelect::GetCaption() const
{
    return m_label->text();
}

void TZTMultiSelect::SetARequired(bool value)
{
    m_required = value;
    ZtApplyColors(FList, value, false);
}

void TZTMultiSelect::DoOpenWin()
{
    // The button and F2 both come through here, so a disabled list also stops the button, which is
    // a separate widget.
    if (!FList->isEnabled())
        return;
    if (OnAOpenWinClick) {
        OnAOpenWinClick(FList);
        return;
    }
    if (plat::trim(AMainTable).isEmpty())
        return;
    QVariant answer;
    TztLookupEntries::showOpenWin(AMainTable, AItem, AOpenWinParams, true, FList, false, true, answer);
}

bool TZTMultiSelect::setOptionValue(const QString &xValue)
{
    // The option replaces the listed values instead of adding to them.
    FList->clear();
    FList->addItems(JobOptions::listValues(xValue));
    return true;
}

QStringList TZTMultiSelect::Values() const
{
    QStringList values;
    for (int i = 0; i < FList->count(); ++i)
        values.append(FList->item(i)->text());
    return values;
}

QString TZTMultiSelect::AddWhere(QString &xWhere, const QString &xField)
{
    ConditionRefusal refusal;
    if (!ListWhere(xWhere, xField, Values(), m_required, GetCaption(), refusal))
        ZtRefuse(FList, refusal.message);
    return xWhere;
}

QVariant TZTMultiSelect::ToVariant() const
{
    // With A and B listed the result is #5, A, B; an empty list still gives the marker.
    QVariantList result { QString(QChar(5)) };
    for (const QString &value : Values())
        result.append(value);
    return result;
}

bool TZTMultiSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FList && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F2) {
            ZtGuarded([this] { DoOpenWin(); });
            // Returning true keeps F2 from reaching the list itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_RangeControls.cpp"
