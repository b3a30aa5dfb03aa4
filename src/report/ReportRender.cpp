/*
 * Draws prepared items through QPainter, on a device of a known number of dots per millimetre.
 * paintPage converts each item's rectangle to dots and hands it to the painter for its kind;
 * renderPage wraps that in a white image. Text height is measured on a separate one-pixel device,
 * with the same font, padding and flags as the painting uses, so changes to one side must be made
 * on the other.
 */
#include "report/ReportRender.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

using namespace Qt::StringLiterals;

namespace plat::report {

namespace {

constexpr double kTextPadding = 0.5; // mm left and right of a text
constexpr double kMeasureDpi = 720;

int textFlags(const PreparedItem &item)
{
    return int(item.alignment) | (item.wordWrap ? Qt::TextWordWrap : 0);
}

QRectF toDots(const QRectF &mm, double dotsPerMm)
{
    return QRectF(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm);
}

void paintText(QPainter &painter, const PreparedItem &item, const QRectF &r, double dotsPerMm)
{
    painter.setFont(itemFont(item));
    painter.setPen(Qt::black);
    // textHeightMm takes the same padding off the width; if the two differed, measured and painted
    // lines would break at different words.
    const double pad = kTextPadding * dotsPerMm;
    painter.drawText(r.adjusted(pad, 0, -pad, 0), textFlags(item), item.text);
}

void paintImage(QPainter &painter, const PreparedItem &item, const QRectF &r)
{
    // The picture keeps its proportions and is centred: 200 x 100 pixels in a 30 x 30 rectangle
    // become 30 x 15, starting 7.5 below the top.
    const QSizeF size = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
    const QRectF target(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2,
        size.width(), size.height());
    painter.drawImage(target, item.image);
}

// Modules in whole device dots where the object is wide enough, so that every
// bar keeps its width in the printed code.
void paintMatrix(QPainter &painter, const PreparedItem &item, const QRectF &r)
{
    const auto &m = item.matrix;
    // An empty matrix would make the divisions below divide by zero.
    if (m.width() <= 0 || m.height() <= 0)
        return;
    double moduleW = r.width() / m.width();
    double moduleH = r.height() / m.height();
    if (item.square)
        moduleW = moduleH = std::min(moduleW, moduleH);
    // Rounding down keeps the code inside its rectangle: 21 square modules in 100 dots get 4 dots
    // each, not 4.76, and the 84 dots are centred with 8 on each side. Modules under one dot stay
    // fractional, since rounding down would make them vanish.
    if (moduleW >= 1)
        moduleW = std::floor(moduleW);
    if (moduleH >= 1)
        moduleH = std::floor(moduleH);
    if (item.square)
        moduleW = moduleH = std::min(moduleW, moduleH);
    // The origin is a whole dot too; otherwise whole-dot modules would still straddle dots.
    const double x0 = std::round(r.x() + (r.width() - moduleW * m.width()) / 2);
    const double y0 = std::round(r.y() + (r.height() - moduleH * m.height()) / 2);
    for (int y = 0; y < m.height(); ++y) {
        int x = 0;
        while (x < m.width()) {
            if (!m.dark(x, y)) {
                ++x;
                continue;
            }
            // Dark neighbours in a row are filled as one rectangle, so no seam can open inside a
            // bar.
            int end = x;
            while (end < m.width() && m.dark(end, y))
                ++end;
            painter.fillRect(
                QRectF(x0 + x * moduleW, y0 + y * moduleH, (end - x) * moduleW, moduleH), Qt::black);
            x = end;
        }
    }
}

} // namespace

QFont itemFont(const PreparedItem &item)
{
    QFont font;
    if (!item.fontFamily.isEmpty())
        font.setFamilies({ item.fontFamily });
    // A size of zero or less means 10 points; an empty family above keeps the application's
    // default font.
    font.setPointSizeF(item.fontSize > 0 ? item.fontSize : 10);
    font.setBold(item.bold);
    font.setItalic(item.italic);
    return font;
}

double textHeightMm(const PreparedItem &item)
{
    // Built once and never painted on: the image only gives the metrics a resolution, which must
    // match dotsPerMm below.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(int(std::lround(kMeasureDpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(kMeasureDpi / 0.0254)));
        return image;
    }();
    const double dotsPerMm = kMeasureDpi / 25.4;
    const QFontMetricsF metrics(itemFont(item), &device);
    // A 50 mm item leaves 49 mm for text, about 1389 dots. The width is held to at least one dot
    // below, and the huge height keeps long texts from being cut.
    const double width = (item.rect.width() - 2 * kTextPadding) * dotsPerMm;
    const QRectF bounds
        = metrics.boundingRect(QRectF(0, 0, std::max(1.0, width), 1e7), textFlags(item), item.text);
    return bounds.height() / dotsPerMm + 0.5;
}

void paintPage(QPainter &painter, const PreparedPage &page, double dotsPerMm, bool printing)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const PreparedItem &item : page.items) {
        if (printing && !item.printable)
            continue;
        const QRectF r = toDots(item.rect, dotsPerMm);
        QPen pen(Qt::black);
        // At 600 dpi a 0.2 mm line is 4.7 dots wide; at 96 dpi it would be 0.76, so it is raised
        // to one.
        pen.setWidthF(std::max(1.0, item.lineWidth * dotsPerMm));
        switch (item.kind) {
        case PreparedItem::Text:
            paintText(painter, item, r, dotsPerMm);
            break;
        case PreparedItem::Line:
            painter.setPen(pen);
            // The line is the rectangle's diagonal, so a height of zero gives a horizontal line
            // and a width of zero a vertical one.
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case PreparedItem::Rect:
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            break;
        case PreparedItem::Image:
            paintImage(painter, item, r);
            break;
        case PreparedItem::Matrix:
            paintMatrix(painter, item, r);
            break;
        }
        // The frame comes after the content and so lies on top of it. Rectangles already have
        // their outline.
        if (item.frame && item.kind != PreparedItem::Rect && item.kind != PreparedItem::Line) {
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
        }
    }
    painter.restore();
}

QImage renderPage(const PreparedPage &page, int dpi, bool printing)
{
    const double dotsPerMm = dpi / 25.4;
    // 210 mm at 96 dpi are 793.7 dots, rounded to 794.
    QImage image(int(std::lround(page.width * dotsPerMm)), int(std::lround(page.height * dotsPerMm)),
        QImage::Format_RGB32);
    // Fonts are sized in points, so the image must know its resolution; without this, text would
    // not grow with dpi as the lengths do.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    paintPage(painter, page, dotsPerMm, printing);
    return image;
}

} // namespace plat::report
