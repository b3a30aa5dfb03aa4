// Paints prepared pages through QPainter; lengths in millimetres become device
// dots, fonts keep their point sizes at the device's resolution.
#pragma once
#include "qn_export.h"
#include "report/ReportEngine.h"

#include <QFont>
#include <QImage>

class QPainter;

namespace plat::report {

QN_UI_EXPORT QFont itemFont(const PreparedItem &item);
// Height in mm a word-wrapped text needs in its item's width.
QN_UI_EXPORT double textHeightMm(const PreparedItem &item);

// Paints the page with its top-left corner at the painter's origin. printing:
// objects that are not printable are left out.
QN_UI_EXPORT void paintPage(QPainter &painter, const PreparedPage &page, double dotsPerMm, bool printing);

// The page as a white picture of dpi dots an inch.
QN_UI_EXPORT QImage renderPage(const PreparedPage &page, int dpi, bool printing = true);

} // namespace plat::report
