// TztCheckBox, TztComboBox, TZTRadioGroup and TDsRadioGroup.
#pragma once
#include "qn_export.h"

#include "controls/ZtControls.h"
#include "data/ScreenInterfaces.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

class QButtonGroup;
class QGridLayout;

// The check box; bound to a field it stores ValueChecked or ValueUnchecked.
class QN_UI_EXPORT TztCheckBox : public QCheckBox, public ConditionControl {
    Q_OBJECT
public:
    explicit TztCheckBox(QWidget *parent = nullptr);
    explicit TztCheckBox(const QString &text, QWidget *parent = nullptr);

    QString ValueChecked = QStringLiteral("Y");
    QString ValueUnchecked = QStringLiteral("N");
    // ValueChecked when ticked, else ValueUnchecked.
    QString Value() const { return isChecked() ? ValueChecked : ValueUnchecked; }
    int Tag = 0;
    // Read-only: clicks and keys leave the state as it is.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);

    plat::db::Dataset *DataSource() const { return m_link.dataSet(); }
    void SetDataSource(plat::db::Dataset *dataSet) { m_link.setDataSet(dataSet); }
    QString DataField() const { return m_link.fieldName(); }
    void SetDataField(const QString &name) { m_link.setFieldName(name); }

    QString className() const override { return QStringLiteral("TztCheckBox"); }
    QString componentName() const override { return objectName(); }
    int tag() const override { return Tag; }
    QString caption() const override { return QCheckBox::text(); }
    QString text() const override { return QCheckBox::text(); }
    bool checked() const override { return isChecked(); }
    // A check box adds no condition; its value is read through checked().
    QString addWhere(QString &xWhere, const QString &, const QString &) override { return xWhere; }
    bool setOptionValue(const QString &xValue) override; // "Y" ticks it
    void setCaption(const QString &xCaption) override { setText(xCaption); }

protected:
    void nextCheckState() override;

private:
    void refreshFromField();
    TztDataLink m_link;
    bool m_refreshing = false;
    bool m_readOnly = false;
};

// The combo box; with MapList each item is the display text, a tab and the stored
// value (only the display text is shown). Bound to a field it stores the stored value.
class QN_UI_EXPORT TztComboBox : public QComboBox, public ConditionControl, public ComboBoxTarget {
    Q_OBJECT
public:
    explicit TztComboBox(QWidget *parent = nullptr);

    bool MapList = false;
    // Adds an item ("display<TAB>value" with MapList).
    void addItem(const QString &item) override;
    void SetItems(const QStringList &items);
    QStringList Items() const; // as given
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    // The stored value of the chosen item ("" for none) and its display text.
    QString Value() const;
    QString DisplayText() const { return currentText(); }
    int Tag = 0;

    QString ACaption() const { return GetCaption(); }
    void SetCaption(const QString &value) { m_caption.setText(value); }
    QString GetCaption() const { return m_caption.text(); }
    QLabel *captionLabel() const { return m_caption.label(); }
    void setCaptionLabel(QLabel *label) { m_caption.setLabel(label); }

    bool ARequired() const { return m_required; }
    void SetRequired(bool value);
    void SetARequired(bool value) { SetRequired(value); }
    bool ADisplayOnly() const { return m_displayOnly; }
    void SetDisplayOnly(bool value);
    // An editable drop-down: a text typed over the list is the stored value
    // (an item's display text stores the item's value).
    void SetTypedOver(bool value);

    plat::db::Dataset *DataSource() const { return m_link.dataSet(); }
    void SetDataSource(plat::db::Dataset *dataSet) { m_link.setDataSet(dataSet); }
    QString DataField() const { return m_link.fieldName(); }
    void SetDataField(const QString &name) { m_link.setFieldName(name); }

    // " AND (" + xField + "=" + the stored value as a text literal + ")"; no item
    // chosen: nothing, or the required refusal.
    QString AddWhere(QString &xWhere, const QString &xField);
    // " " + caption + " :" + the display text.
    QString AddRange(QString &xText) const;

    // ConditionControl
    QString className() const override { return QStringLiteral("TztComboBox"); }
    QString componentName() const override { return objectName(); }
    int tag() const override { return Tag; }
    QString caption() const override { return GetCaption(); }
    QString text() const override { return currentText(); }
    int itemIndex() const override { return currentIndex(); }
    QString addWhere(QString &xWhere, const QString &xField, const QString &) override
    {
        return AddWhere(xWhere, xField);
    }
    QString value() const override { return Value(); }
    bool setOptionValue(const QString &xValue) override; // the item index + 1
    void setRequired(bool xRequired) override { SetRequired(xRequired); }
    void setCaption(const QString &xCaption) override { SetCaption(xCaption); }

    // ComboBoxTarget
    void setMapItems(bool mapped) override { MapList = mapped; }
    void clearItems() override { clear(); }
    QString dataField() const override { return DataField(); }

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool locked() const { return m_displayOnly || (m_link.bound() && m_link.readOnly()); }
    // Locked, or its dataset's entry closed (the form browses): no choice is taken.
    bool refusesEntry() const { return locked() || (m_link.bound() && m_link.entryClosed()); }
    void updateLook();
    void refreshFromField();
    void writeTyped();
    TztCaptionLink m_caption;
    TztDataLink m_link;
    bool m_required = false;
    bool m_displayOnly = false;
    bool m_refreshing = false;
};

// The radio group: a titled box of radio buttons, one per item, in Columns columns
// (filled column by column); ItemIndex -1 when none is chosen.
class QN_UI_EXPORT TZTRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TZTRadioGroup(QWidget *parent = nullptr);

    QString ACaption() const { return title(); }
    void SetCaption(const QString &value) { setTitle(value); }
    QString GetCaption() const { return title(); }

    QStringList Items() const { return m_items; }
    void SetItems(const QStringList &items);
    int Columns() const { return m_columns; }
    void SetColumns(int columns);
    int ItemIndex() const;
    // Chooses item index (-1: none) without a click.
    void WriteItemIndex(int index);

Q_SIGNALS:
    // A click on an item.
    void itemClicked(int index);

private:
    void rebuild();
    QStringList m_items;
    int m_columns = 1;
    QButtonGroup *m_group = nullptr;
    QGridLayout *m_grid = nullptr;
};

// The data-aware radio group: item i stands for Values[i] (its item text when
// Values is shorter) of the bound field.
class QN_UI_EXPORT TDsRadioGroup : public TZTRadioGroup {
    Q_OBJECT
public:
    explicit TDsRadioGroup(QWidget *parent = nullptr);

    QStringList Values() const { return m_values; }
    void SetValues(const QStringList &values);
    // The value of the chosen item ("" for none).
    QString Value() const;

    plat::db::Dataset *DataSource() const { return m_link.dataSet(); }
    void SetDataSource(plat::db::Dataset *dataSet) { m_link.setDataSet(dataSet); }
    QString DataField() const { return m_link.fieldName(); }
    void SetDataField(const QString &name) { m_link.setFieldName(name); }

private:
    QString valueOf(int index) const;
    void refreshFromField();
    void write(int index);
    QStringList m_values;
    TztDataLink m_link;
};

// A data-aware control opened for entry (enabled, tab stop, window colour) or
// closed (disabled, display only, no tab stop, button-face colour). A check box
// is only made read-only and keeps its colour; xRecolour false leaves a closed
// control's colour as it is.
QN_UI_EXPORT void SetControlOpen(QWidget *xControl, bool xOn, bool xRecolour = true);

// A control left enabled and made editable (tab stop, xOnColour or the window
// colour) or display only (no tab stop but focused by a click, button-face
// colour); a check box is made read-only instead.
QN_UI_EXPORT void SetControlEditable(QWidget *xControl, bool xOn, const QColor &xOnColour = QColor());
