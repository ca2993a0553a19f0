#pragma once

#include "core/settings/translation.h"

#include <QString>
#include <QStringList>

class QWidget;

// Every message box, prompt and file chooser of the windows goes through
// here, so that tests can answer them from a script and so that every error
// an operator sees also reaches the journal (one line on stderr).
class Dialogs
{
public:
    enum class Kind
    {
        Error,
        Warning,
        Information,
        Confirm,
        YesNoCancel
    };
    enum class Answer
    {
        Ok,
        Yes,
        No,
        Cancel
    };

    struct Prompt
    {
        QString caption;
        QString description;
        QString text; // initial text in, the operator's text out
        bool masked = false;
    };

    virtual ~Dialogs() = default;

    void error(QWidget *parent, const QString &text);
    void warning(QWidget *parent, const QString &text);
    void information(QWidget *parent, const QString &text);
    // Yes/No question; true for Yes.
    bool confirm(QWidget *parent, const QString &text);
    // Yes/No/Cancel question; `buttons` may name the three buttons.
    Answer ask_yes_no_cancel(QWidget *parent, const QString &text, const QStringList &buttons = {});
    // The one-line prompt (TFinput). True for OK; `prompt.text` then holds the input.
    bool input(QWidget *parent, Prompt &prompt);
    // Empty when cancelled. `chooser_asks_overwrite` false: the caller asks its
    // own question about an existing file, or replaces it as it should, so
    // the chooser must not ask a second time.
    QString save_file(QWidget *parent, const QString &caption, const QString &path,
                      const QString &filter, bool chooser_asks_overwrite = true);
    QString choose_folder(QWidget *parent, const QString &caption, const QString &dir);

    // The prompt is made anew for each question, so the interface
    // translation of its texts is kept here.
    void set_input_texts(const InterfaceTexts &texts) { input_texts_ = texts; }

protected:
    virtual Answer show_box(QWidget *parent, Kind kind, const QString &text,
                            const QStringList &buttons) = 0;
    virtual bool show_input(QWidget *parent, Prompt &prompt) = 0;
    virtual QString show_save_file(QWidget *parent, const QString &caption, const QString &path,
                                   const QString &filter, bool chooser_asks_overwrite) = 0;
    virtual QString show_choose_folder(QWidget *parent, const QString &caption,
                                       const QString &dir) = 0;

    InterfaceTexts input_texts_;
};

// The real boxes and choosers.
class QtDialogs : public Dialogs
{
protected:
    Answer show_box(QWidget *parent, Kind kind, const QString &text,
                    const QStringList &buttons) override;
    bool show_input(QWidget *parent, Prompt &prompt) override;
    QString show_save_file(QWidget *parent, const QString &caption, const QString &path,
                           const QString &filter, bool chooser_asks_overwrite) override;
    QString show_choose_folder(QWidget *parent, const QString &caption,
                               const QString &dir) override;
};
