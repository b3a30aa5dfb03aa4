// TztDBEdit and TZTBtnEdit.
#pragma once
#include "qn_export.h"

#include "controls/ZtControls.h"
#include "data/ScreenInterfaces.h"

#include <functional>

// The data-aware edit with a caption label; as a condition control it adds
// "column comparison value" to a where text.
class QN_UI_EXPORT TztDBEdit : public TztEditBase, public ConditionControl {
    Q_OBJECT
public:
    explicit TztDBEdit(QWidget *parent = nullptr);
    ~TztDBEdit() override;

    // ----- caption
    QString ACaption() const { return GetCaption(); }
    void SetCaption(const QString &value) { m_caption.setText(value); }
    QString GetCaption() const { return m_caption.text(); } // empty without a label
    QLabel *captionLabel() const { return m_caption.label(); }
    void setCaptionLabel(QLabel *label) { m_caption.setLabel(label); }

    // ----- flags
    void SetARequired(bool value) { SetRequired(value); }
    TValueType AValueType = vt_String;
    int Tag = 0;

    // ----- data
    plat::db::Dataset *DataSource() const { return m_link.dataSet(); }
    void SetDataSource(plat::db::Dataset *dataSet) { m_link.setDataSet(dataSet); }
    QString DataField() const { return m_link.fieldName(); }
    void SetDataField(const QString &name) { m_link.setFieldName(name); } // empty unbinds
    // Writes a pending edit into the bound field; false when the field refused it
    // (the message shown, the edit focused).
    bool UpdateRecord();

    // ----- condition
    // " AND (" + xField + " " + xCompare + " " + value + ") " from the trimmed text
    // converted by AValueType (numbers bare, else a text literal; "%" added for LIKE);
    // FValue is the stored value. Empty: nothing, or the required refusal.
    QString AddWhere(QString &xWhere, const QString &xField, const QString &xCompare);
    QString FValue;

    // ----- ConditionControl
    QString className() const override { return QStringLiteral("TZTDBEdit"); }
    QString componentName() const override { return objectName(); }
    int tag() const override { return Tag; }
    QString caption() const override { return GetCaption(); }
    QString text() const override { return QLineEdit::text(); }
    QString addWhere(QString &xWhere, const QString &xField, const QString &xCompare) override
    {
        return AddWhere(xWhere, xField, xCompare);
    }
    QString value() const override { return FValue; }
    bool setOptionValue(const QString &xValue) override;
    void setRequired(bool xRequired) override { SetRequired(xRequired); }
    void setCaption(const QString &xCaption) override { SetCaption(xCaption); }
    void setValueType(TValueType xType) override { AValueType = xType; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Sets the text as if typed and writes it into the bound field at once.
    void putText(const QString &text);

private:
    void refreshFromField();
    void refuseUnreadable(const std::exception &xError);
    void focusForRetyping();
    TztCaptionLink m_caption;
    TztDataLink m_link;
    bool m_refreshing = false;
    bool m_modified = false;
    bool m_unreadable = false; // a character typed that the mask takes nowhere
    bool m_writing = false; // a write in progress (its message box takes the focus away)
};

// The lookup edit: its button and F2 run OnAOpenWinClick when assigned, else the
// standard lookup: vt_Date the calendar, vt_PS the phrase picker, otherwise the
// lookup window AMainTable/AItem with AOpenWinParams whose column AReturnIndex
// (1 = first) is written into the edit.
class QN_UI_EXPORT TZTBtnEdit : public TztDBEdit {
    Q_OBJECT
public:
    explicit TZTBtnEdit(QWidget *parent = nullptr);

    QString AMainTable;
    QString AItem;
    QVariant AOpenWinParams;
    int AReturnIndex = 1;
    // Given the control and its edit; replaces the standard lookup.
    std::function<void(QWidget *control, QLineEdit *edit)> OnAOpenWinClick;

    // The lookup (what the button and F2 do).
    void DoOpenWin();
    // The folder picker: the chosen folder, without a closing separator, into the edit.
    void PickFolder();
    // " " + caption + ": " + text, when the edit is not empty.
    QString AddRange(QString &xText) const;

    QString className() const override { return QStringLiteral("TZTBtnEdit"); }
};

// The exit event of a line edit: Return, or the focus leaving it for another
// control; a message box taking the focus (as a check's refusal does) is no exit.
QN_UI_EXPORT void ConnectExit(QLineEdit *xEdit, QObject *xContext, std::function<void()> xHandler);
