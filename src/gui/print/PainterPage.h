#pragma once

#include "core/print/page_canvas.h"

#include <QFont>
#include <QImage>

class QPainter;

// The document page on a QPainter: the preview bitmap or the printer. Page
// units are multiplied by the scale (pixels per unit) and rounded halves to
// even; a text's measured width is taken off after scaling.
class PainterPage : public PageCanvas
{
public:
    // to_preview: fonts are sized for a 96-dpi bitmap of this scale rather
    // than taken in printer points.
    PainterPage(QPainter &painter, double scale, bool to_preview, const QImage &logo);

    // "Arial" of that size: on the printer in points; on the preview the
    // points of a 96-dpi bitmap, max(1, round(scale * points * 600 / 96)).
    static QFont page_font(const PageFont &font, double scale, bool to_preview);

    void set_font(const PageFont &font) override;
    void text(int x, int y, const QString &text, TextAnchor anchor) override;
    void line(PageX x1, int y1, int x2, int y2) override;
    void dotted_line(int x1, int y1, int x2, int y2) override;
    void frame(int left, int top, int right, int bottom) override;
    void band(PageX left, int top, int right, int bottom) override;
    void logo(int left, int top, int right, int bottom) override;
    void dark_box(int left, int top, int right, int bottom) override;
    void picture(int left, int top, int right, int bottom, const QString &path) override;

private:
    int px(int units) const;
    int px(const PageX &x) const;

    QPainter &painter_;
    double scale_;
    bool to_preview_;
    const QImage &logo_;
    int pen_width_; // one page unit, at least one pixel
};
