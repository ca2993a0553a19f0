#pragma once

#include "core/print/page_canvas.h"

#include <QList>
#include <QString>
#include <QStringList>

// A canvas that remembers what was drawn, in page units, with the font of
// each text: what tests of the layout look at.
class RecordingPage : public PageCanvas
{
public:
    enum class Kind
    {
        Text,
        Line,
        DottedLine,
        Frame,
        Band,
        Logo,
        DarkBox,
        Picture // text: the file
    };

    struct Item
    {
        Kind kind = Kind::Text;
        int x = 0; // a text's anchor x, else the left (first) x
        int y = 0;
        int x2 = 0;
        int y2 = 0;
        QString text;          // a text's content
        QString less_width_of; // for a line or band whose left edge gives way to a text
        TextAnchor anchor = TextAnchor::Left;
        PageFont font;
    };

    void set_font(const PageFont &font) override { font_ = font; }
    void text(int x, int y, const QString &text, TextAnchor anchor) override;
    void line(PageX x1, int y1, int x2, int y2) override;
    void dotted_line(int x1, int y1, int x2, int y2) override;
    void frame(int left, int top, int right, int bottom) override;
    void band(PageX left, int top, int right, int bottom) override;
    void logo(int left, int top, int right, int bottom) override;
    void dark_box(int left, int top, int right, int bottom) override;
    void picture(int left, int top, int right, int bottom, const QString &path) override;

    const QList<Item> &items() const { return items_; }
    QList<Item> of_kind(Kind kind) const;
    // Texts in drawing order.
    QStringList texts() const;
    // The first text that equals `text`; null when none does.
    const Item *find_text(const QString &text) const;
    // The first text that starts with `prefix`.
    const Item *find_text_starting(const QString &prefix) const;

private:
    void add(Kind kind, int x, int y, int x2, int y2, const QString &less = {});

    PageFont font_;
    QList<Item> items_;
};
