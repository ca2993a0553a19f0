/*
 * Stores each drawing call of a page canvas as an item, in call order, together with the font set
 * last. Tests can then look up texts and shapes after a layout has drawn. Every shape goes through
 * add(); text() and picture() carry their strings in the item's text.
 */
#include "core/print/recording_page.h"

#include <QStringList>

// The item keeps the font current at this call. A later set_font does not change texts already
// recorded.
void RecordingPage::text(int x, int y, const QString &text, TextAnchor anchor)
{
    Item item;
    item.kind = Kind::Text;
    item.x = x;
    item.y = y;
    item.text = text;
    item.anchor = anchor;
    item.font = font_;
    items_.append(item);
}

// x, y and x2, y2 hold the corners or ends as passed. less names the text whose width the left
// edge of a line or band gives way to; it is empty for other kinds.
void RecordingPage::add(Kind kind, int x, int y, int x2, int y2, const QString &less)
{
    Item item;
    item.kind = kind;
    item.x = x;
    item.y = y;
    item.x2 = x2;
    item.y2 = y2;
    item.less_width_of = less;
    item.font = font_;
    items_.append(item);
}

void RecordingPage::line(PageX x1, int y1, int x2, int y2)
{
    add(Kind::Line, x1.units, y1, x2, y2, x1.less_width_of);
}

void RecordingPage::dotted_line(int x1, int y1, int x2, int y2)
{
    add(Kind::DottedLine, x1, y1, x2, y2);
}

void RecordingPage::frame(int left, int top, int right, int bottom)
{
    add(Kind::Frame, left, top, right, bottom);
}

void RecordingPage::band(PageX left, int top, int right, int bottom)
{
    add(Kind::Band, left.units, top, right, bottom, left.less_width_of);
}

void RecordingPage::logo(int left, int top, int right, int bottom)
{
    add(Kind::Logo, left, top, right, bottom);
}

void RecordingPage::dark_box(int left, int top, int right, int bottom)
{
    add(Kind::DarkBox, left, top, right, bottom);
}

void RecordingPage::picture(int left, int top, int right, int bottom, const QString &path)
{
    add(Kind::Picture, left, top, right, bottom);
    // The file path goes into text on the item that add() has just appended.
    items_.last().text = path;
}

QList<RecordingPage::Item> RecordingPage::of_kind(Kind kind) const
{
    QList<Item> out;
    for (const Item &i : items_) {
        if (i.kind == kind)
            out.append(i);
    }
    return out;
}

QStringList RecordingPage::texts() const
{
    QStringList out;
    for (const Item &i : items_) {
        if (i.kind == Kind::Text)
            out << i.text;
    }
    return out;
}

// Returns a pointer into items_. A later drawing call appends to the list and can invalidate it.
const RecordingPage::Item *RecordingPage::find_text(const QString &text) const
{
    for (const Item &i : items_) {
        if (i.kind == Kind::Text && i.text == text)
            return &i;
    }
    return nullptr;
}

// An empty prefix matches the first text drawn.
const RecordingPage::Item *RecordingPage::find_text_starting(const QString &prefix) const
{
    for (const Item &i : items_) {
        if (i.kind == Kind::Text && i.text.startsWith(prefix))
            return &i;
    }
    return nullptr;
}
