// Runs a layout over datasets and variables into prepared pages: bands placed
// on pages of the paper size, page header and footer on every page, bands that
// do not fit moved or split onto the next page.
#pragma once
#include "platform/barcode/Barcode.h"
#include "qn_export.h"
#include "report/ReportLayout.h"

#include <QImage>
#include <QMap>
#include <QVariant>
#include <functional>

namespace plat::db {
class Dataset;
}

namespace plat::report {

// One thing to paint, placed on its page (mm from the paper's top-left corner).
struct QN_UI_EXPORT PreparedItem {
    enum Kind { Text, Line, Rect, Image, Matrix };
    Kind kind = Text;
    QRectF rect;
    bool printable = true;
    QString text;
    QString fontFamily;
    double fontSize = 10;
    bool bold = false, italic = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    bool frame = false;
    double lineWidth = 0.2;
    QImage image;
    barcode::ModuleMatrix matrix;
    bool square = false; // QR codes keep square modules
};

struct QN_UI_EXPORT PreparedPage {
    int designIndex = 0; // index of the layout page it was built from
    QString designName;
    double width = 210, height = 297; // mm, as printed
    std::vector<PreparedItem> items;
};

struct QN_UI_EXPORT PreparedReport {
    std::vector<PreparedPage> pages;
    int copies = 1;
};

class QN_UI_EXPORT Report {
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    ReportLayout layout;

    // Loads a layout file (raises plat::Error).
    void loadFromFile(const QString &fileName) { layout.loadFromFile(fileName); }

    // Datasets by the names the layout uses ("[qryMain.TG001]"); not owned.
    void setDataset(const QString &name, db::Dataset *dataset);
    db::Dataset *dataset(const QString &name) const; // case-insensitive; null when unknown
    void clearDatasets();

    // Report variables ("[FRANGE]"): values, not expressions.
    void setVariable(const QString &name, const QVariant &value);
    QVariant variable(const QString &name) const; // invalid when unknown
    bool hasVariable(const QString &name) const;
    void clearVariables();

    // Object operations by name; false when the layout has no such object or page.
    ReportObject *findObject(const QString &name) const { return layout.findObject(name); }
    bool setObjectVisible(const QString &name, bool visible);
    bool setObjectPrintable(const QString &name, bool printable);
    bool setObjectTop(const QString &name, double topMm);
    bool setPageHeight(const QString &pageName, double heightMm);
    bool setPageVisible(const QString &pageName, bool visible);
    int copies() const { return layout.copies; }
    void setCopies(int copies) { layout.copies = qMax(1, copies); }
    bool endlessHeight() const { return layout.endlessHeight; }
    void setEndlessHeight(bool endless) { layout.endlessHeight = endless; }

    // Runs at the start of every preparation, before any page is built.
    std::function<void(Report &)> onBeginDoc;

    // Builds the pages; raises plat::Error for an unknown expression, dataset or
    // a code that cannot be drawn.
    PreparedReport prepare();

    // The text of an expression text ("No. [qryMain.TG002] / [FRANGE]").
    QString evaluate(const QString &text) const;
    // The value of one expression ("qryMain.TG002", "FRANGE").
    QVariant value(const QString &expression) const;

private:
    friend class PageBuilder;
    QMap<QString, db::Dataset *> m_datasets; // upper-cased names
    QMap<QString, QVariant> m_variables; // upper-cased names
    QString m_objectName; // object being evaluated, for error texts
};

} // namespace plat::report
