#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QListWidget>

#include <functional>

class QLineEdit;

// How a registration field turns what is typed into capitals.
using CapitalsRule = std::function<QString(const QString &)>;

// Turns every key typed into `edit` into capitals as it is typed (the caret
// stays where it was), so the operator sees the registration as it will be
// stored. Also what SuggestionList does to its field.
void type_in_capitals(QLineEdit *edit, CapitalsRule rule);

// The list of known registrations under a registration field. Unlike a
// completer popup it never takes the keyboard or the mouse from the window:
// every key stays with the field, so typing goes on in capitals and narrows
// the list, and Tab, Enter or a click elsewhere leave the field as always.
// Up and Down move in the list, Enter takes the highlighted line, Escape
// closes the list, and a click on a line takes it.
class SuggestionList : public QObject
{
    Q_OBJECT
public:
    // `offer` gives the lines for what was typed (already in capitals).
    SuggestionList(QLineEdit *edit, std::function<QStringList(const QString &)> offer);

    // Offers the lines as soon as the field is entered, before anything is
    // typed: for a short list that belongs to something already chosen (the
    // trailers of a vehicle).
    void offer_on_entering() { on_entering_ = true; }

    bool is_shown() const;
    QListWidget *list() const { return list_; }
    void hide();

signals:
    // A line of the list was clicked and is now the field's text.
    void clicked_line();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void typed(const QString &text);
    void show_lines(const QStringList &lines);

    QLineEdit *edit_;
    // Guarded: the window may delete the list before the field loses focus.
    QPointer<QListWidget> list_;
    std::function<QStringList(const QString &)> offer_;
    bool on_entering_ = false;
};
