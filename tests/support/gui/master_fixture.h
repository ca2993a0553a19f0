#pragma once

// A station in a scratch folder for the tests of the clients, materials and
// vehicles windows, and the way their modal editors are driven.

#include "core/station/station.h"
#include "core/store/codepage.h"
#include "core/store/texts.h"
#include "gui/app/Platform.h"
#include "support/core/station_fixture.h"
#include "support/gui/scripted_dialogs.h"
#include "support/gui/test_platform.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

inline QByteArray crlf(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += cp1250_encode(l) + "\r\n";
    return out;
}

// Acts on the modal window of type T as soon as it shows. A window that does
// not show fails the test and whatever is modal is closed, so that the test
// ends instead of waiting.
template <typename T> void when_shown(std::function<void(T *)> act)
{
    QTimer::singleShot(0, [act] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w) {
            QTest::qFail("the expected modal window did not show", __FILE__, __LINE__);
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && top->isModal())
                    top->close();
            }
            return;
        }
        // Shown modally it is the active window, as on the operator's screen.
        QApplication::setActiveWindow(w);
        act(w);
        // A check that failed inside must not leave the test waiting on a
        // window nobody closes.
        if (QTest::currentTestFailed()) {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && top->isModal())
                    top->close();
            }
        }
    });
}

// The control that has the focus within its window, whether or not the
// window is the active one (a modal window shown by a test may not be).
inline bool focused(const QWidget *w)
{
    return w->window()->focusWidget() == w;
}

template <typename T> T *child(QObject *parent, const char *name)
{
    T *w = parent->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

inline QList<QStringList> table_rows(QTableView *view)
{
    QList<QStringList> out;
    const QAbstractItemModel *m = view->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells;
    }
    return out;
}

inline QStringList column(QTableView *view, int c)
{
    QStringList out;
    for (const QStringList &row : table_rows(view))
        out << row.value(c);
    return out;
}

// Types a text key by key; QTest's own typing knows ASCII only.
inline void type_text(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

// Shows a window as the operator would have it: visible and active, so
// that the focus can be asked about.
inline bool show_active(QWidget *w)
{
    w->show();
    QApplication::setActiveWindow(w);
    return QTest::qWaitForWindowActive(w);
}

// Replaces the text of a field as the operator would type it.
inline void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    type_text(edit, text);
}

struct MasterFixture : StationFixture
{
    ScriptedDialogs dialogs;
    Platform platform = test_platform();
};
