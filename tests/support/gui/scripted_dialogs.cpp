#include "support/gui/scripted_dialogs.h"

#include <QTest>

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
                                          const QStringList &)
{
    shown_.append({kind, text, {}, {}, {}});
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

bool ScriptedDialogs::show_input(QWidget *, Prompt &prompt)
{
    shown_.append({Kind::Information, prompt.description, prompt.caption, {}, {}});
    if (inputs_.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected prompt: ") + prompt.description),
                     __FILE__, __LINE__);
        return false;
    }
    const auto [ok, text] = inputs_.dequeue();
    if (ok)
        prompt.text = text;
    return ok;
}

QString ScriptedDialogs::show_save_file(QWidget *, const QString &caption, const QString &path,
                                        const QString &filter, bool chooser_asks_overwrite)
{
    shown_.append({Kind::Information, caption, caption, path, filter, chooser_asks_overwrite});
    return files_.isEmpty() ? QString() : files_.dequeue();
}

QString ScriptedDialogs::show_choose_folder(QWidget *, const QString &caption, const QString &)
{
    shown_.append({Kind::Information, caption, caption, {}, {}});
    return files_.isEmpty() ? QString() : files_.dequeue();
}
