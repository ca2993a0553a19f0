/*
 * Dialogs' public calls put errors and warnings in the journal, then hand every box, prompt and
 * chooser to virtual show_* methods. QtDialogs implements these with QMessageBox, PromptDialog and
 * QFileDialog, and a subclass can answer them instead. The questions turn the box's outcome into
 * an Answer or bool. The prompt is translated with the texts given to set_input_texts().
 */
#include "gui/app/Dialogs.h"

#include "gui/app/PromptDialog.h"
#include "gui/app/interface_translation.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

namespace {

// One line per error or warning box, so an installer can read the journal.
void journal(const char *kind, const QString &text)
{
    QString line = text;
    // Line breaks become spaces so that a text of several lines stays one line in the journal.
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "waga: %s: %s\n", kind, line.toLocal8Bit().constData());
    // Flushed at once so that the line is not held back behind later output.
    std::fflush(stderr);
}

} // namespace

void Dialogs::error(QWidget *parent, const QString &text)
{
    journal("błąd", text);
    show_box(parent, Kind::Error, text, {}, Answer::Ok);
}

void Dialogs::warning(QWidget *parent, const QString &text)
{
    journal("ostrzeżenie", text);
    show_box(parent, Kind::Warning, text, {}, Answer::Ok);
}

void Dialogs::information(QWidget *parent, const QString &text)
{
    // Information is shown only, not written to the journal.
    show_box(parent, Kind::Information, text, {}, Answer::Ok);
}

bool Dialogs::confirm(QWidget *parent, const QString &text, Answer default_answer)
{
    // Any outcome other than Yes, closing the box included, counts as false.
    return show_box(parent, Kind::Confirm, text, {}, default_answer) == Answer::Yes;
}

Dialogs::Answer Dialogs::ask_yes_no_cancel(QWidget *parent, const QString &text,
                                           const QStringList &buttons)
{
    return show_box(parent, Kind::YesNoCancel, text, buttons, Answer::Yes);
}

bool Dialogs::input(QWidget *parent, Prompt &prompt)
{
    return show_input(parent, prompt);
}

QString Dialogs::save_file(QWidget *parent, const QString &caption, const QString &path,
                           const QString &filter, bool chooser_asks_overwrite)
{
    return show_save_file(parent, caption, path, filter, chooser_asks_overwrite);
}

QString Dialogs::choose_folder(QWidget *parent, const QString &caption, const QString &dir)
{
    return show_choose_folder(parent, caption, dir);
}

Dialogs::Answer QtDialogs::show_box(QWidget *parent, Kind kind, const QString &text,
                                    const QStringList &buttons, Answer default_answer)
{
    QMessageBox box(parent);
    // The texts use CR as line break, as they are stored in translations.
    QString shown = text;
    // CRLF is replaced first, so "a\r\nb" gives one break, not two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    switch (kind) {
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("Błąd"));
        break;
    case Kind::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(QStringLiteral("Ostrzeżenie"));
        break;
    case Kind::Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("Informacja"));
        break;
    case Kind::Confirm:
    case Kind::YesNoCancel:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QStringLiteral("Potwierdzenie"));
        break;
    }
    if (kind == Kind::Confirm || kind == Kind::YesNoCancel) {
        QPushButton *yes = box.addButton(QMessageBox::Yes);
        QPushButton *no = box.addButton(QMessageBox::No);
        QPushButton *cancel =
            kind == Kind::YesNoCancel ? box.addButton(QMessageBox::Cancel) : nullptr;
        // `buttons` names Yes, No and Cancel in that order, and missing entries keep the defaults:
        // {"Zapisz"} renames only Yes. In Confirm there is no Cancel button, so a third name is
        // ignored.
        const QString defaults[] = {QStringLiteral("Tak"), QStringLiteral("Nie"),
                                    QStringLiteral("Anuluj")};
        QPushButton *all[] = {yes, no, cancel};
        for (int i = 0; i < 3; ++i) {
            if (all[i])
                all[i]->setText(i < buttons.size() ? buttons[i] : defaults[i]);
        }
        // Cancel asked for in Confirm, which has no Cancel button, falls to Yes, as Ok does.
        box.setDefaultButton(default_answer == Answer::No                 ? no
                             : default_answer == Answer::Cancel && cancel ? cancel
                                                                          : yes);
        box.exec();
        if (box.clickedButton() == yes)
            return Answer::Yes;
        if (box.clickedButton() == no)
            return Answer::No;
        // Anything that is not Yes or No, such as closing the box, gives No for Confirm and Cancel
        // for YesNoCancel.
        return kind == Kind::Confirm ? Answer::No : Answer::Cancel;
    }
    // Error, warning and information boxes have only OK, so Ok is always returned.
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Answer::Ok;
}

bool Dialogs::ask_in_window(QWidget *parent, Prompt &prompt)
{
    PromptDialog dialog(parent);
    // Each question gets a new dialog, so the kept texts are applied to it every time under the
    // name "Finput".
    translate_window(&dialog, QStringLiteral("Finput"), input_texts_);
    // Suggestions are offered only when a function is given.
    if (prompt.suggestions)
        dialog.offer(prompt.suggestions, prompt.suggest_at_once);
    // The dialog writes the operator's text into prompt.text.
    return dialog.ask(prompt.caption, prompt.description, &prompt.text, prompt.masked);
}

bool QtDialogs::show_input(QWidget *parent, Prompt &prompt)
{
    // The real dialogs go to the prompt window. A subclass may answer here instead and still call
    // ask_in_window().
    return ask_in_window(parent, prompt);
}

QString QtDialogs::show_save_file(QWidget *parent, const QString &caption, const QString &path,
                                  const QString &filter, bool chooser_asks_overwrite)
{
    // DontConfirmOverwrite is passed when the caller asks about an existing file itself.
    return QFileDialog::getSaveFileName(
        parent, caption, path, filter, nullptr,
        chooser_asks_overwrite ? QFileDialog::Options()
                               : QFileDialog::Options(QFileDialog::DontConfirmOverwrite));
}

QString QtDialogs::show_choose_folder(QWidget *parent, const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}
