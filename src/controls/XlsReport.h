// TfrmXlsReport, the workbook preview.
#pragma once
#include "qn_export.h"

#include <QDialog>
#include <QStringList>

class QAction;
class QMenu;
class QPrinter;
class QTabWidget;
class QTableWidget;
class QToolButton;

// The window "Excel報表": a saved workbook, one tab per sheet shown as a grid,
// with print, print preview, zoom and close on its tool bar. Zoom is offered
// only once a workbook is loaded.
class QN_UI_EXPORT TfrmXlsReport : public QDialog {
public:
    explicit TfrmXlsReport(QWidget *parent = nullptr);

    // Loads the .xlsx file into the tabs; raises plat::Error when it is no workbook.
    void loadFile(const QString &file);
    QString fileName() const { return m_file; }

    QTabWidget *sheets() const { return m_tabs; }
    QTableWidget *sheet(int index) const; // 0-based tab

    // The zoom steps offered ("50 %", "75 %", "100%", "200 %"), empty before a workbook is loaded.
    QStringList zoomSteps() const;
    int zoom() const { return m_zoom; } // percent
    void setZoom(int percent);

    // Paints every sheet as a table onto the printer's pages, each sheet from a new page.
    void printSheets(QPrinter *printer) const;

    QToolButton *printButton() const { return m_print; }
    QToolButton *previewButton() const { return m_preview; }
    QToolButton *zoomButton() const { return m_zoomButton; }
    QToolButton *closeButton() const { return m_close; }

private:
    void doPrint();
    void doPreview();
    void applyZoom(QTableWidget *table) const;

    QString m_file;
    QTabWidget *m_tabs = nullptr;
    QToolButton *m_print = nullptr;
    QToolButton *m_preview = nullptr;
    QToolButton *m_zoomButton = nullptr;
    QToolButton *m_close = nullptr;
    QMenu *m_zoomMenu = nullptr;
    int m_zoom = 100;
    int m_basePointSize = 9;
};
