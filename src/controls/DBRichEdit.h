// TfrmDBRichEdit, the rich-text editor of the rich-text columns (help notes,
// remarks), and EditRichText, which edits one such field in it.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QDialog>

class QAction;
class QFont;
class QComboBox;
class QFontComboBox;
class QTextCharFormat;
class QTextEdit;
class QToolBar;
class QToolButton;

class QN_UI_EXPORT TfrmDBRichEdit : public QDialog {
public:
    explicit TfrmDBRichEdit(QWidget *parent = nullptr);
    ~TfrmDBRichEdit() override;

    // Binds the editor to a field: shows its text (RTF or plain) and, on OK,
    // writes the edited text back as RTF. Unbound, the editor edits rtf().
    void setDataField(TDataSet *dataSet, const QString &fieldName);
    void setRtf(const QString &text);
    QString rtf() const;
    void accept() override;

    QTextEdit *DBRichEdit1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QFontComboBox *cbFontName = nullptr;
    QComboBox *cbFontSize = nullptr;
    QAction *actBold = nullptr, *actItalic = nullptr, *actUnderline = nullptr;
    QToolButton *btnColor = nullptr;
    QAction *actLeft = nullptr, *actCenter = nullptr, *actRight = nullptr, *actJustify = nullptr;

private:
    void buildToolBar();
    void mergeFormat(const QTextCharFormat &format);
    void showFormat(const QTextCharFormat &format);
    void showAlignment();
    QFont currentFont() const;

    TDataSet *m_dataSet = nullptr;
    QString m_fieldName;
};

// Edits the field of the current row in the editor, titled "文書編輯--" + subject;
// the caller puts the row into edit state before and posts it afterwards.
// True when confirmed. Headless, the message service's editRichText answers
// (recorded with the subject as caption) and its text goes into the field.
QN_UI_EXPORT bool EditRichText(TDataSet *dataSource, const QString &fieldName, const QString &subject);
