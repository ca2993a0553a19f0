#pragma once

#include "core/settings/translation.h"

#include <QString>
#include <QStringList>

#include <functional>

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
        Prompt() = default;
        Prompt(QString caption_, QString description_, QString text_ = {}, bool masked_ = false)
            : caption(std::move(caption_)), description(std::move(description_)),
              text(std::move(text_)), masked(masked_)
        {
        }

        QString caption;
        QString description;
        QString text; // initial text in, the operator's text out
        bool masked = false;
        // For a registration: what is typed turns into capitals and these
        // lines (for the text typed so far) are offered under the edit.
        std::function<QStringList(const QString &)> suggestions;
        // And offered as soon as the prompt opens (a vehicle's trailers).
        bool suggest_at_once = false;
    };

    virtual ~Dialogs() = default;

    void error(QWidget *parent, const QString &text);
    void warning(QWidget *parent, const QString &text);
    void information(QWidget *parent, const QString &text);
    // Yes/No question; true for Yes. `default_answer` is what Enter gives:
    // No where Yes would throw away or delete what cannot be had back.
    bool confirm(QWidget *parent, const QString &text, Answer default_answer = Answer::Yes);
    // Yes/No/Cancel question; `buttons` may name the three buttons.
    Answer ask_yes_no_cancel(QWidget *parent, const QString &text, const QStringList &buttons = {});
    // The one-line prompt (PromptDialog). True for OK; `prompt.text` then holds the input.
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
    // `default_answer`: the button Enter presses in a question.
    virtual Answer show_box(QWidget *parent, Kind kind, const QString &text,
                            const QStringList &buttons, Answer default_answer) = 0;
    virtual bool show_input(QWidget *parent, Prompt &prompt) = 0;
    // The prompt window itself, modal, as the operator meets it.
    bool ask_in_window(QWidget *parent, Prompt &prompt);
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
    Answer show_box(QWidget *parent, Kind kind, const QString &text, const QStringList &buttons,
                    Answer default_answer) override;
    bool show_input(QWidget *parent, Prompt &prompt) override;
    QString show_save_file(QWidget *parent, const QString &caption, const QString &path,
                           const QString &filter, bool chooser_asks_overwrite) override;
    QString show_choose_folder(QWidget *parent, const QString &caption,
                               const QString &dir) override;
};
