/*
 * Draws the page canvas's shapes and texts on a QPainter, turning page units into device pixels
 * with px(): each coordinate is multiplied by the scale and rounded with lrint. A PageX can also
 * take off the width of a text, measured in the painter's current font after scaling. The
 * constructor turns on smooth image scaling, clears the brush and sets the default PageFont, so
 * text measured before any set_font call already has a font. Lines and frames share pen_width_.
 */
#include "gui/print/PainterPage.h"

#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Fill colour of band(); every other shape this canvas draws is black.
const QColor kBandGrey(227, 227, 227);

} // namespace

// The pen is one page unit wide but never under a pixel: scale 0.5 gives lrint 0, raised to 1;
// scale 4.7 gives 5.
PainterPage::PainterPage(QPainter &painter, double scale, bool to_preview, const QImage &logo)
    : painter_(painter), scale_(scale), to_preview_(to_preview), logo_(logo),
      pen_width_(std::max(1, int(std::lrint(scale))))
{
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.setBrush(Qt::NoBrush);
    set_font(PageFont{});
}

QFont PainterPage::page_font(const PageFont &font, double scale, bool to_preview)
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    if (to_preview) {
        // Worked example: scale 0.5 and 10 points give lrint(31.25) = 31 points, then lround(31 *
        // 96 / 72) = 41 pixels.
        const long points = std::max(1L, std::lrint(scale * font.points * 600.0 / 96.0));
        // Points of a 96-dpi bitmap, so the preview does not depend on the
        // resolution the screen reports.
        f.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
    } else {
        // On the printer the point size is kept, so the device's resolution sets the glyph size
        // and the scale does not enter.
        f.setPointSize(font.points);
    }
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

int PainterPage::px(int units) const
{
    return int(std::lrint(units * scale_));
}

int PainterPage::px(const PageX &x) const
{
    if (x.less_width_of.isEmpty())
        return px(x.units);
    // Measured in the current font, so set_font must come before any PageX that depends on it;
    // units 100, scale 2 and a width of 30 give 170.
    const int width = painter_.fontMetrics().horizontalAdvance(x.less_width_of);
    return int(std::lrint(x.units * scale_ - width));
}

void PainterPage::set_font(const PageFont &font)
{
    painter_.setFont(page_font(font, scale_, to_preview_));
}

void PainterPage::text(int x, int y, const QString &text, TextAnchor anchor)
{
    const QFontMetrics fm = painter_.fontMetrics();
    const int width = fm.horizontalAdvance(text);
    int left = px(x);
    // Right puts the text's end at x and Centre its middle: x 100, scale 2 and width 40 give left
    // 160 or 180.
    if (anchor == TextAnchor::Right)
        left = int(std::lrint(x * scale_ - width));
    else if (anchor == TextAnchor::Centre)
        left = int(std::lrint(x * scale_ - width / 2));
    painter_.setPen(Qt::black);
    // y is the top of the text cell; QPainter places the base line.
    painter_.drawText(left, px(y) + fm.ascent(), text);
}

void PainterPage::line(PageX x1, int y1, int x2, int y2)
{
    // FlatCap ends the stroke at its end points instead of half a pen past them.
    painter_.setPen(QPen(Qt::black, pen_width_, Qt::SolidLine, Qt::FlatCap));
    painter_.drawLine(px(x1), px(y1), px(x2), px(y2));
}

void PainterPage::dotted_line(int x1, int y1, int x2, int y2)
{
    painter_.setPen(QPen(Qt::black, pen_width_, Qt::DotLine, Qt::FlatCap));
    painter_.drawLine(px(x1), px(y1), px(x2), px(y2));
    painter_.setPen(QPen(Qt::black, pen_width_, Qt::SolidLine, Qt::FlatCap));
}

void PainterPage::frame(int left, int top, int right, int bottom)
{
    // Inside the rectangle, like a frame drawn by the brush: right and bottom
    // are the first pixels outside it.
    const int l = px(left), t = px(top), r = px(right), b = px(bottom);
    // An empty or reversed box is still drawn one pixel wide or high.
    const int w = std::max(r - l, 1);
    const int h = std::max(b - t, 1);
    // On a box thinner than the pen, the pen shrinks to the box: pen 5 and width 3 give 3, so no
    // edge spills outside.
    const int pen = std::min({pen_width_, w, h});
    // Four filled strips rather than a stroked rectangle keep every edge inside l to r and t to b.
    painter_.fillRect(l, t, w, pen, Qt::black);
    painter_.fillRect(l, b - pen, w, pen, Qt::black);
    painter_.fillRect(l, t, pen, h, Qt::black);
    painter_.fillRect(r - pen, t, pen, h, Qt::black);
}

void PainterPage::band(PageX left, int top, int right, int bottom)
{
    const int l = px(left);
    const int t = px(top);
    // Each edge is rounded on its own, so two bands sharing an edge in page units meet on the same
    // pixel.
    painter_.fillRect(l, t, px(right) - l, px(bottom) - t, kBandGrey);
}

void PainterPage::logo(int left, int top, int right, int bottom)
{
    // No logo draws nothing and leaves the box blank.
    if (logo_.isNull())
        return;
    const int l = px(left);
    const int t = px(top);
    // The logo is stretched to fill the box; its aspect ratio is not kept.
    painter_.drawImage(QRect(l, t, px(right) - l, px(bottom) - t), logo_);
}

void PainterPage::dark_box(int left, int top, int right, int bottom)
{
    const int l = px(left);
    const int t = px(top);
    painter_.fillRect(QRect(l, t, px(right) - l, px(bottom) - t), Qt::black);
}

void PainterPage::picture(int left, int top, int right, int bottom, const QString &path)
{
    const QRect box(px(left), px(top), px(right) - px(left), px(bottom) - px(top));
    QImageReader reader(path);
    // Applies the orientation stored in the image's metadata.
    reader.setAutoTransform(true);
    // Read at the size it is drawn: a camera's picture has megapixels the
    // preview does not need.
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(size.scaled(box.size(), Qt::KeepAspectRatio));
    const QImage image = reader.read();
    // A missing or unreadable picture draws nothing and reports nothing.
    if (image.isNull())
        return;
    // Fitted again for when the size could not be known beforehand and the image came at full
    // size. It sits at the box's top-left corner, so any spare room is left on the right or at the
    // bottom.
    const QSize fitted = image.size().scaled(box.size(), Qt::KeepAspectRatio);
    painter_.drawImage(QRect(box.topLeft(), fitted), image);
}
