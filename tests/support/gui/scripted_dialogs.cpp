/*
 * Records every box, prompt and chooser the program shows, and answers each from one of three
 * queues: questions from answers_, prompts from inputs_, and both file and folder choosers from
 * files_. A question or prompt with nothing queued fails the running test, while an empty file
 * queue only gives an empty path.
 */
#include "support/gui/scripted_dialogs.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Shown &s : shown_)
        out << s.text;
    return out;
}

QStringList ScriptedDialogs::errors() const
{
    QStringList out;
    for (const Shown &s : shown_) {
        if (s.kind == Kind::Error)
            out << s.text;
    }
    return out;
}

Dialogs::Answer ScriptedDialogs::show_box(QWidget *, Kind kind, const QString &text,
                                          const QStringList &, Answer default_answer)
{
    shown_.append({kind, text, {}, {}, {}, false, default_answer});
    // Only Confirm and YesNoCancel take a queued answer; every other kind gets Ok without touching
    // the queue.
    if (kind == Kind::Confirm || kind == Kind::YesNoCancel) {
        if (answers_.isEmpty()) {
            QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + text), __FILE__,
                         __LINE__);
            return Answer::Cancel;
        }
        return answers_.dequeue();
    }
    return Answer::Ok;
}

bool ScriptedDialogs::show_input(QWidget *parent, Prompt &prompt)
{
    shown_.append({Kind::Information, prompt.description, prompt.caption, {}, {}});
    if (inputs_.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected prompt: ") + prompt.description),
                     __FILE__, __LINE__);
        return false;
    }
    const Input in = inputs_.dequeue();
    if (in.operate) {
        // The callback runs only when the event loop next turns, and then takes whatever window is
        // modal as the prompt.
        QTimer::singleShot(0, [operate = in.operate] {
            QWidget *prompt = QApplication::activeModalWidget();
            QApplication::setActiveWindow(prompt);
            if (QTest::qWaitForWindowActive(prompt))
                operate(prompt);
            else
                QTest::qFail("the prompt did not become active", __FILE__, __LINE__);
        });
        return ask_in_window(parent, prompt);
    }
    // A cancelled input leaves prompt.text as it was.
    if (in.ok)
        prompt.text = in.text;
    return in.ok;
}

QString ScriptedDialogs::show_save_file(QWidget *, const QString &caption, const QString &path,
                                        const QString &filter, bool chooser_asks_overwrite)
{
    shown_.append({Kind::Information, caption, caption, path, filter, chooser_asks_overwrite});
    // The caption goes in as the text too, so texts() lists choosers as well.
    return files_.isEmpty() ? QString() : files_.dequeue();
}

QString ScriptedDialogs::show_choose_folder(QWidget *, const QString &caption, const QString &)
{
    shown_.append({Kind::Information, caption, caption, {}, {}});
    return files_.isEmpty() ? QString() : files_.dequeue();
}
