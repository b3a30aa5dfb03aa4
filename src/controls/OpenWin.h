// The lookup window over the OpenWin definitions.
//
// A definition is the system database's OpenWin row MainTable/ITEM with TYPE 'W':
// its SQLSelect is run with the caller's positional parameter values ("$$" before
// a table name: the company database, "##" or "@@": the system database); Display
// gives the columns' captions (a line with an empty caption hides its column);
// SQLOrder lists the search lines; SQLReturn names the columns handed back.
//
// Searching: the chosen SQLOrder line (field;caption;ORDER BY;WHERE, an empty item
// meaning the first) moves its column first, orders by its third item and compares
// its fourth item with the typed value. The fourth item may end with its own
// operator (">=", "<=", "=", "<>", ">", "<", "LIKE"); without one it is ">=". The
// typed value is always a bound parameter, never part of the SQL text. The
// condition goes after the "/*GROUP*/" marker when the statement has a GROUP BY,
// else at the end of the "/*WHERE*/" line (else at the end of the statement); the
// order replaces a "/*ORDER*/" line, or is appended when the statement has none.
//
// Headless (the message service is not interactive) the window is not shown: the
// statement runs without a search condition and the service is asked for a line
// of text, captioned "開窗查詢", whose prompt holds the definition and the rows
// numbered from 1. The answer is the row numbers to choose, separated by ","
// (only the first without xMulti); an empty answer, a cancelled one or no valid
// number is a cancel.
#pragma once
#include "qn_export.h"

#include <QDialog>
#include <QString>
#include <QVariant>
#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TztDBGrid;

// Shows the lookup window of OpenWin row xMain/xID (TYPE 'W') with the positional
// parameter values xOpt (one value or a QVariantList); true when the user chose,
// with the chosen rows in xReturn: a QVariantList of rows, each a QVariantList
// [count, value 1, value 2, ...] of the SQLReturn columns (every column of the
// result when SQLReturn is empty). With a target list the chosen first values
// are also added to it (a value already listed is not added twice). xAutoSearch:
// the rows are fetched on opening and again as the user types; otherwise on
// Enter or the search button. x3Tier: through the application server (ShowTierWin).
QN_UI_EXPORT bool ShowOpenWin(const QString &xMain, const QString &xID, const QVariant &xOpt,
    bool xAutoSearch, QListWidget *xList, bool x3Tier, bool xMulti, QVariant &xReturn);
// The same window with the definition and the rows read through the application
// server; false when table and item are both empty or the server cannot be reached.
QN_UI_EXPORT bool ShowTierWin(const QString &xMain, const QString &xID, const QVariant &xOpt,
    QListWidget *xList, bool xMulti, QVariant &xReturn);

// The window itself. The user's column order and widths are kept in the file
// "開窗設定.TXT" of the favourites folder, section MainTable + "_" + ITEM, one
// line per field: FIELD=position;width.
class QN_UI_EXPORT TfrmOpenWin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOpenWin(QWidget *parent = nullptr);
    ~TfrmOpenWin() override;

    // Reads the definition; false (with the message shown) when there is none or
    // the application server cannot be reached.
    bool Init(const QString &xMain, const QString &xID, const QVariant &xOpt, bool xAutoSearch, bool xMulti,
        bool x3Tier);
    // Runs the statement with the chosen search line and the typed value; false
    // when the database refused it (its message shown).
    bool Search();
    // The chosen rows (the selected ones, else the current one), each
    // [count, values...]; false when none is chosen or a return column is missing.
    bool ChosenRows(QVariantList &xRows);
    // The definition and the rows as text (the headless prompt).
    QString Describe() const;
    QString LastSQL() const;
    void LoadLayout();
    void SaveLayout();

    QComboBox *cboOrder;
    QLineEdit *edValue;
    QPushButton *btnSearch;
    TztDBGrid *grid;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool runSearch();
    void orderChosen();
    void captureLayout();
    void applyLayout();
    struct Private;
    std::unique_ptr<Private> d;
};
