#pragma once

#include <QString>

#include <utility>

// The surface the weighing document is drawn on, in page units of 1/600 inch
// on a page 4958 units wide (A4 at 600 dpi), x to the right and y downwards
// from the origin of the printable area. Implementations turn page units into
// their own pixels; the document layout never sees a pixel.

struct PageFont
{
    int points = 11; // on the printer as they stand; a preview scales them
    bool bold = false;
    bool italic = false;

    bool operator==(const PageFont &) const = default;
};

// Where a text stands relative to its x: its left edge, its right edge, or
// its middle. Right and centred texts are placed with the width the canvas
// measures in its own pixels, after scaling, so a narrow preview font does
// not drift away from the printed one.
enum class TextAnchor
{
    Left,
    Right,
    Centre
};

// A horizontal position in page units, optionally moved left by the width of
// a text in the current font (a band that starts where a right-aligned label
// begins). The width is subtracted after scaling, like a text's.
struct PageX
{
    // Implicit: most positions are plain page units.
    PageX(int x) : units(x) {}
    PageX(int x, QString less_width_of) : units(x), less_width_of(std::move(less_width_of)) {}

    int units = 0;
    QString less_width_of;
};

class PageCanvas
{
public:
    virtual ~PageCanvas() = default;

    // The font of the texts that follow ("Arial", East European letters).
    virtual void set_font(const PageFont &font) = 0;
    // y is the top of the text's line cell.
    virtual void text(int x, int y, const QString &text, TextAnchor anchor = TextAnchor::Left) = 0;
    virtual void line(PageX x1, int y1, int x2, int y2) = 0;
    // The cutting line between two copies on one sheet.
    virtual void dotted_line(int x1, int y1, int x2, int y2) = 0;
    // A one-pixel black frame inside the rectangle.
    virtual void frame(int left, int top, int right, int bottom) = 0;
    // A light grey filled rectangle without a frame.
    virtual void band(PageX left, int top, int right, int bottom) = 0;
    // The owner's logo stretched into the rectangle.
    virtual void logo(int left, int top, int right, int bottom) = 0;
    // A black filled rectangle (the modules of a QR code).
    virtual void dark_box(int left, int top, int right, int bottom) = 0;
    // A picture file fitted into the rectangle, its proportions kept; a
    // file that cannot be read leaves the rectangle empty. Surfaces that
    // show no pictures ignore it.
    virtual void picture(int left, int top, int right, int bottom, const QString &path)
    {
        Q_UNUSED(left);
        Q_UNUSED(top);
        Q_UNUSED(right);
        Q_UNUSED(bottom);
        Q_UNUSED(path);
    }
};
