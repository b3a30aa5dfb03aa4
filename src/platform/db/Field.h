// A field of a dataset (the platform's TField): the value of the current
// record, its text forms and the handlers the forms attach.
#pragma once
#include "platform/db/Types.h"
#include "qn_export.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace plat::db {

class Dataset;

enum class FieldKind { Data, Calculated, Lookup };

class QN_CORE_EXPORT Field {
public:
    Field(Dataset *dataset, const QString &name, FieldType type, int size, FieldKind kind = FieldKind::Data);

    Dataset *dataSet() const { return m_dataset; }
    const QString &fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    int size() const { return m_size; }
    FieldKind fieldKind() const { return m_kind; }
    int index() const; // position among the dataset's fields
    void setIndex(int index);

    // Presentation and editing properties.
    QString displayLabel; // empty: the field name
    int displayWidth = 0; // characters; 0: from the size
    bool visible = true; // set through setVisible, so grids follow
    void setVisible(bool on);
    bool readOnly = false;
    bool required = false;
    QString editMask;
    QString displayFormat; // numbers: the platform's FormatFloat pattern
    QString origin; // "TABLE.COLUMN" of a data field, when known
    int precision = 0; // decimals of numeric fields for display, 0: general
    QString label() const { return displayLabel.isEmpty() ? m_name : displayLabel; }

    // Lookup fields: the value of resultField of the lookupDataSet record whose
    // lookupKeyFields match this dataset's keyFields (";"-separated lists).
    Dataset *lookupDataSet = nullptr;
    QString lookupKeyFields, lookupResultField, keyFields;

    // The current record's value. A null value is a null QVariant.
    QVariant value() const;
    // Writes the value: read-only and state are checked, the value is converted
    // to the field's type (raising ConvertError), onValidate runs (it may raise
    // to refuse the value), the record takes the value, onChange runs.
    void setValue(const QVariant &value);
    QVariant oldValue() const; // the value before the current edit / as fetched
    bool isNull() const;
    void clear() { setValue(nullValue()); }

    QString asString() const; // null: ""
    void setAsString(const QString &text);
    int asInteger() const; // null: 0; a text that is not a number raises ConvertError
    void setAsInteger(int v) { setValue(v); }
    qint64 asLargeInt() const;
    double asFloat() const; // null: 0
    void setAsFloat(double v) { setValue(v); }
    bool asBoolean() const;
    void setAsBoolean(bool v) { setValue(v); }
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime &v) { setValue(v); }

    // Texts through the handlers: text() for editing, displayText() for showing.
    QString text() const;
    QString displayText() const;
    void setText(const QString &text); // onSetText, else setAsString

    std::function<void(Field &field, QString &text, bool displayText)> onGetText;
    std::function<void(Field &field, const QString &text)> onSetText;
    // Whether typed text goes through a handler (its own or its edit mask's), not stored as typed.
    bool convertsText() const;

    // The text handlers an edit mask stands for (a date mask: the date handlers); a
    // field uses them where it has no onGetText or onSetText of its own. The date
    // routines install the lookup.
    struct MaskTextHandlers {
        void (*getText)(Field &field, QString &text, bool displayText) = nullptr;
        void (*setText)(Field &field, const QString &text) = nullptr;
    };
    using MaskTextLookup = MaskTextHandlers (*)(const QString &editMask);
    static void setMaskTextLookup(MaskTextLookup lookup);
    std::function<void(Field &field)> onValidate;
    std::function<void(Field &field)> onChange;

private:
    friend class Dataset;
    const QVariant *currentValue() const; // null: the value is NULL
    MaskTextHandlers maskTextHandlers() const;
    Dataset *m_dataset;
    QString m_name;
    FieldType m_type;
    int m_size;
    FieldKind m_kind;
    int m_slot = -1; // column of the record store (data fields)
    bool m_defined = false; // defined before opening: kept when rows are loaded
    bool m_validating = false;
    QVariant m_pending; // the value onValidate is looking at
    QVariant m_calc; // calculated and lookup fields: the current record's value
};

} // namespace plat::db
