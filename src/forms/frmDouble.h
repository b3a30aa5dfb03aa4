// TfrmDouble, the header-and-lines maintenance form base: the lines qryDetail
// (with Body1Clone, a second cursor on the same rows) and an optional second
// line set qryBody, opened for the current header by its key values in order;
// automatic line serials, required fields and duplicate checks of the lines;
// the header, the lines and the body saved in one transaction.
//
// The lines' SQL takes the header keys as its parameters, in key order; the
// grid grdDetail sits on the data page under the header's controls.
#pragma once
#include "forms/frmSingle.h"

class QN_UI_EXPORT TfrmDouble : public TfrmSingle {
    Q_OBJECT
public:
    explicit TfrmDouble(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmDouble() override;

    // ----- components
    TFormDataSet qryDetail;
    TztClientDataSet Body1Clone;
    TFormDataSet qryBody;
    TztDBGrid *grdDetail = nullptr;
    QMenu *PopupMenu1 = nullptr; // the form's pop-up menu
    QAction *mnuMyCopy = nullptr; // "複製單據"

    // ----- settings
    QString DetailSeqField; // default: the last field of DetailKeys
    QString BodyTable, BodyKeys, BodyRequired;
    QString DetailRememberField;
    bool DetailAutoSeq() const { return m_detailAutoSeq; }
    void SetDetailAutoSeq(bool Value) { m_detailAutoSeq = Value; }
    // The detail keys and the order of the lines.
    void SetDetailKeys(const QString &xKeys);

    // ----- life cycle and editing
    bool Init() override;
    bool DoMyInsert() override;
    bool DoMyEdit() override;
    bool DoBeforeMyOk() override;
    bool DoBeforeDel() override;
    bool CheckDataSet(TDataSet *xDataSet) override;
    void SetToolBar() override;
    void DoHandOpen() override;
    virtual void DefaultDetail();
    virtual void DefaultBody();
    // Reopens the lines (and the body) for the current header (blank while inserting).
    virtual void DoDetailOpen();
    // Body1Clone on the rows of qryDetail; false when the lines are not open.
    virtual bool CopyDetailToClone();

    // ----- line events
    virtual void qryDetailNewRecord();
    virtual void qryDetailBeforePost();
    virtual void qryDetailAfterPost();
    virtual void qryDetailAfterEdit();
    // After the line cursor moved; the framework keeps no foot rows, so nothing to filter.
    virtual void qryDetailAfterScroll() { }
    // Entering the line grid while editing: the header's required values first,
    // and a first line in an empty grid.
    virtual bool grdDetailEnter();
    // Posts a line still in edit; drops a new line never typed into.
    void grdDetailExit();
    // A new line after the last one, while editing (the grid's Insert, Down at
    // the last line and Enter at its last cell); false when the current line
    // cannot be posted or is itself a blank new line.
    bool AppendDetailLine();
    // The line grid's cursor entered or left a column (the column's field).
    virtual void grdDetailColEnter(TField *xField) { (void)xField; }
    virtual void grdDetailColExit(TField *xField) { (void)xField; }
    // The field of the line grid's current column; null when none.
    TField *DetailSelectedField() const;

    // ----- totals and checks
    // Puts the header into edit when a line changed; descendants add their sums.
    virtual void OnBodySumTotal();
    // Sums of xFields over the lines, each value rounded to its xLens decimals
    // (-1: not rounded) and counted only when its filter ("FIELD=value") matches.
    void SumBodyValuesMF(const QStringList &xFields, const QList<int> &xLens, const QStringList &xFilters,
        QVariantList &vValues);
    // True when another line has the same values in the "+"-separated fields
    // (the field itself when empty); blank values never match.
    bool CheckDuplicate(TField *xField, const QString &xFields);
    // Writes the default when the document type's automatic defaults are on.
    void SetAuto001(TField *xField, const QString &xDefault);

    // ----- copying
    virtual QVariant DetailDataToCopy(TField *xField);
    // The pop-up item "複製單據": copies a document (DoMyCopy).
    void mnuMyCopyClick();

protected:
    void detailFocusChanged(QWidget *xOld, QWidget *xNow);
    bool eventFilter(QObject *watched, QEvent *event) override;
    TDataSet *FindDataSet(const QString &xName) override;
    bool IsEntryDataSet(const TDataSet *xDataSet) const override;
    QStringList EntryColumns(const TDataSet *xDataSet) const override;
    QList<TFormDataSet *> SavedDataSets() override;
    void StampLineKeys() override;
    void CarryConfirmState(const QString &xState) override;
    void KeepSourceLines(const QVariantList &xKeyValues) override;
    void WriteCopiedLines() override;

private:
    void openLines(TztClientDataSet &xLines);
    void stampLine(TDataSet &xLines, const QString &xKeys, TztClientDataSet *xCopy);
    bool m_detailAutoSeq = false;
    QList<QHash<QString, QVariant>> m_copyLines;
    bool m_inDetail = false; // the form's focus is in the lines
    Qt::FocusReason m_detailFocusReason = Qt::OtherFocusReason; // how the lines last took the focus
};
