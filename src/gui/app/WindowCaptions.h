#pragma once

#include <QObject>

class QWidget;

// Names the program in the title bar of every window but the main one:
// "Raport ważeń zakończonych — Waga". The main window's own caption names the
// program and its build ("Waga 0.1+4.g15a5cdd"), which a dialog need not
// repeat. Qt's application display name would add itself to the main
// window's caption too, so it stays unset and this filter, installed on the
// application, gives the window system the longer title instead. The
// widgets keep their own titles (windowTitle()), which the translation
// replaces and tests read.
class WindowCaptions : public QObject
{
    Q_OBJECT
public:
    explicit WindowCaptions(QObject *parent = nullptr);
    // The window whose caption is left as it is.
    void set_main_window(const QWidget *main_window) { main_window_ = main_window; }

    // The title the window system shows for a window titled `title`.
    static QString shown_title(const QString &title);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const QWidget *main_window_ = nullptr;
};
