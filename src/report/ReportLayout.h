// The report layout: pages, bands and objects, read from the XML layout files
// (the format is described in docs/report-format.md). Every length is in
// millimetres; object positions are relative to their band.
#pragma once
#include "platform/barcode/Barcode.h"
#include "qn_export.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace plat::report {

enum class ObjectType { Text, Line, Rect, Picture, Barcode39, QrCode, SubReport, Columns };

class QN_UI_EXPORT ReportObject {
public:
    QString name;
    ObjectType type = ObjectType::Text;
    QRectF rect; // mm, relative to the band
    bool visible = true;
    bool printable = true; // false: shown in the preview, not printed or exported

    // Text: static text with "[DS.FIELD]" and "[VAR]" expressions. Barcodes and
    // QR codes take their data from the same kind of text.
    QString text;
    QString fontFamily; // empty: the layout's font
    double fontSize = 0; // points; 0: the layout's size
    bool bold = false;
    bool italic = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    bool frame = false; // a thin border around the object
    double lineWidth = 0.2; // mm: frames, lines and rectangles
    QString numberFormat; // "%.2n": numbers of a whole-expression text
    QString dateFormat; // "yyyy/mm/dd": dates of a whole-expression text

    // Picture: a file loaded with the layout or later, or a field ("DS.FIELD")
    // holding the image bytes or a file name.
    QString fileName;
    QString field;
    QImage image;
    // Loads the picture file; false (and no picture) when it cannot be read.
    bool loadFromFile(const QString &file);

    barcode::QrErrorCorrection qrLevel = barcode::QrErrorCorrection::M;
    int qrVersion = 0; // the least QR version; 0: the smallest that holds the data
    QString subReportPage; // SubReport: the page it prints
    QString dataset; // Columns: the dataset whose visible fields are listed
    bool header = false; // Columns: the field labels instead of the values
};

enum class BandType { ReportTitle, PageHeader, MasterData, DetailData, PageFooter, ReportSummary, Child };

class QN_UI_EXPORT ReportBand {
public:
    QString name;
    BandType type = BandType::MasterData;
    double height = 10;
    bool visible = true;
    bool stretch = false; // grows to fit word-wrapped texts
    QString dataset; // MasterData and DetailData: one band per row
    QString child; // name of a Child band printed right after this one
    std::vector<std::unique_ptr<ReportObject>> objects;
};

class QN_UI_EXPORT ReportPage {
public:
    QString name;
    double paperWidth = 210; // mm, as designed (portrait)
    double paperHeight = 297; // mm
    bool landscape = false;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    bool visible = true;
    bool subReport = false; // printed only through a SubReport object
    std::vector<std::unique_ptr<ReportBand>> bands;

    // Paper size as printed (width and height swapped in landscape).
    double printWidth() const { return landscape ? paperHeight : paperWidth; }
    double printHeight() const { return landscape ? paperWidth : paperHeight; }
    ReportBand *findBand(const QString &name) const;
};

class QN_UI_EXPORT ReportLayout {
public:
    ReportLayout() = default;
    ReportLayout(const ReportLayout &) = delete;
    ReportLayout &operator=(const ReportLayout &) = delete;

    // Raise plat::Error naming the file, line and fault.
    void loadFromFile(const QString &fileName);
    void loadFromData(const QByteArray &xml, const QString &folder = QString());
    void clear();

    QString fileName; // the file last loaded
    QString fontFamily;
    double fontSize = 10;
    int copies = 1;
    bool endlessHeight = false; // each page grows to its content: no page breaks

    std::vector<std::unique_ptr<ReportPage>> pages; // in file order

    int pageCount() const { return int(pages.size()); }
    ReportPage *page(int index) const; // null outside the range
    ReportPage *findPage(const QString &name) const; // case-insensitive
    ReportObject *findObject(const QString &name) const; // case-insensitive, any page
    ReportBand *findBand(const QString &name) const;

private:
    void take(ReportLayout &other); // a layout read whole replaces this one
};

} // namespace plat::report
