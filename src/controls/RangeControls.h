// TZTRange and TZTMultiSelect.
#pragma once
#include "qn_export.h"

#include "controls/ZtControls.h"
#include "data/ScreenInterfaces.h"

#include <QWidget>
#include <functional>

class QListWidget;
class QToolButton;

// The from/to range: a caption, the edits edA (from) and edB (to), each with a
// lookup button (and F2) as a TZTBtnEdit has.
class QN_UI_EXPORT TZTRange : public QWidget, public ConditionControl {
    Q_OBJECT
public:
    explicit TZTRange(QWidget *parent = nullptr);

    TztEditBase *edA = nullptr;
    TztEditBase *edB = nullptr;

    QString ACaption() const { return GetCaption(); }
    void SetCaption(const QString &value);
    QString GetCaption() const;
    QLabel *captionLabel() const { return m_label; }

    bool ARequired() const { return edA->ARequired(); }
    void SetARequired(bool value);
    void SetRequired(bool value) { SetARequired(value); }
    TValueType AValueType = vt_String;
    int Tag = 0;

    QString AMainTable;
    QString AItem;
    QVariant AOpenWinParams;
    int AReturnIndex = 1;
    // Given the range and the edit whose button was pressed; replaces the standard lookup.
    std::function<void(QWidget *range, QLineEdit *edit)> OnAOpenWinClick;
    // The lookup of one edit (what its button and F2 do).
    void DoOpenWin(QLineEdit *edit);

    // Appends xOper + "(" + xField + ">=" + from + " AND " + xField + "<=" + to + ")",
    // from and to converted by AValueType (numbers bare, else text literals) and
    // swapped so that from <= to; only a to value: xOper + "(" + xField + "<=" + to + ")";
    // both empty: nothing, or the required refusal; only a from value: refused.
    // FValueA and FValueB are the stored values.
    QString AddWhere(QString &xWhere, const QString &xField, const QString &xOper);
    // Caption + " 起:" + from + "～ 迄:" + to (English " From:", "~ To:"); nothing when both are empty.
    QString AddRange(QString &xText) const;
    QString FValueA;
    QString FValueB;

    QString className() const override { return QStringLiteral("TZTRange"); }
    QString componentName() const override { return objectName(); }
    int tag() const override { return Tag; }
    QString caption() const override { return GetCaption(); }
    QString text() const override;
    QString addWhere(QString &xWhere, const QString &xField, const QString &xCompare) override
    {
        return AddWhere(xWhere, xField, xCompare);
    }
    QString valueA() const override { return FValueA; }
    QString valueB() const override { return FValueB; }
    bool setOptionValue(const QString &xValue) override; // from + "～" + to
    // The typed from and to texts (unchecked).
    QString optionText() const override;
    void setRequired(bool xRequired) override { SetARequired(xRequired); }
    void setCaption(const QString &xCaption) override { SetCaption(xCaption); }
    void setValueType(TValueType xType) override { AValueType = xType; }

private:
    QLabel *m_label = nullptr;
};

// The value list: a caption and the list box FList, filled by the lookup window
// (several choices at once) through its button or F2.
class QN_UI_EXPORT TZTMultiSelect : public QWidget, public ConditionControl {
    Q_OBJECT
public:
    explicit TZTMultiSelect(QWidget *parent = nullptr);

    QListWidget *FList = nullptr;

    QString ACaption() const { return GetCaption(); }
    void SetCaption(const QString &value);
    QString GetCaption() const;
    QLabel *captionLabel() const { return m_label; }

    bool ARequired() const { return m_required; }
    void SetARequired(bool value);
    void SetRequired(bool value) { SetARequired(value); }
    int Tag = 0;

    QString AMainTable;
    QString AItem;
    QVariant AOpenWinParams;
    // Given the list box; replaces the standard lookup.
    std::function<void(QListWidget *list)> OnAOpenWinClick;
    void DoOpenWin();

    // The listed values in order.
    QStringList Values() const;
    // " AND " + xField + " IN (" + the values as text literals joined by "," + ")";
    // empty: nothing, or the required refusal.
    QString AddWhere(QString &xWhere, const QString &xField);
    // Element 0 the marker character #5, then every listed value.
    QVariant ToVariant() const;

    QString className() const override { return QStringLiteral("TztMultiSelect"); }
    QString componentName() const override { return objectName(); }
    int tag() const override { return Tag; }
    QString caption() const override { return GetCaption(); }
    QString text() const override { return Values().join(u','); }
    QString addWhere(QString &xWhere, const QString &xField, const QString &) override
    {
        return AddWhere(xWhere, xField);
    }
    QStringList chosenValues() const override { return Values(); }
    bool setOptionValue(const QString &xValue) override; // the values joined by ","
    void setRequired(bool xRequired) override { SetARequired(xRequired); }
    void setCaption(const QString &xCaption) override { SetCaption(xCaption); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_label = nullptr;
    QToolButton *m_button = nullptr;
    bool m_required = false;
};
