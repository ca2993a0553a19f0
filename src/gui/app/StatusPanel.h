#pragma once

#include <QLabel>

// A panel of the main window's status bar. Panels keep their fixed widths,
// so a longer text (a port's state, the simulation note) is shown cut with
// "…" and whole in the panel's tooltip; text() is always the whole text.
class StatusPanel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    void show_text(const QString &text);
    // What fits of the text in the panel as it is now.
    QString shown_text() const;
    // The panel's width that shows the whole text.
    int whole_text_width() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
