#pragma once

#include <QKeySequence>
#include <QList>

class QWidget;

// The main window's actions by function key, so that a whole weighing is
// done without the mouse: the key of each button, in the manual's order.
struct FunctionKey
{
    const char *button; // object name
    Qt::Key key;
};
const QList<FunctionKey> &main_window_function_keys();

// Gives each button of `window` named in `keys` its key. A key presses its
// button only while the operator could press it too (visible and enabled),
// at once and not with the button's animated click, so that what follows
// the press happens while the key is being handled.
void install_function_keys(QWidget *window, const QList<FunctionKey> &keys);

// Shows each button's key on the button and in its tooltip. Called again
// after a translation has replaced the texts.
void show_function_keys(QWidget *window, const QList<FunctionKey> &keys);
