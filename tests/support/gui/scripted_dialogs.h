#pragma once

#include "gui/app/Dialogs.h"

#include <QList>
#include <QQueue>

#include <functional>

// Dialogs for tests: answers come from a queue, every box and prompt shown
// is recorded. A question with no queued answer fails the running test.
class ScriptedDialogs : public Dialogs
{
public:
    struct Shown
    {
        Kind kind;
        QString text; // the box text, or the prompt's description
        QString caption;
        QString path;                        // a file chooser's proposed path
        QString filter;                      // and its filter
        bool chooser_asks_overwrite = false; // a file chooser's own question
        Answer default_answer = Answer::Ok;  // a question's, what Enter gives
    };

    void answer(Answer a) { answers_.enqueue(a); }
    // OK with this text, or cancel.
    void answer_input(const QString &text) { inputs_.enqueue({true, text, {}}); }
    void cancel_input() { inputs_.enqueue({false, {}, {}}); }
    // The real prompt window opens; `operate` gets it once it is shown and
    // plays the operator's keys and clicks in it.
    void answer_input_in_window(std::function<void(QWidget *)> operate)
    {
        inputs_.enqueue({false, {}, std::move(operate)});
    }
    void answer_file(const QString &path) { files_.enqueue(path); }

    const QList<Shown> &shown() const { return shown_; }
    QStringList texts() const;
    QStringList errors() const;
    void clear() { shown_.clear(); }
    bool all_answers_used() const
    {
        return answers_.isEmpty() && inputs_.isEmpty() && files_.isEmpty();
    }

protected:
    Answer show_box(QWidget *parent, Kind kind, const QString &text, const QStringList &buttons,
                    Answer default_answer) override;
    bool show_input(QWidget *parent, Prompt &prompt) override;
    QString show_save_file(QWidget *parent, const QString &caption, const QString &path,
                           const QString &filter, bool chooser_asks_overwrite) override;
    QString show_choose_folder(QWidget *parent, const QString &caption,
                               const QString &dir) override;

private:
    QQueue<Answer> answers_;
    struct Input
    {
        bool ok;
        QString text;
        std::function<void(QWidget *)> operate;
    };
    QQueue<Input> inputs_;
    QQueue<QString> files_;
    QList<Shown> shown_;
};
