#pragma once

#include <QObject>
#include <QStringList>

class Dialogs;
class QDialog;

// Escape closes a window at once only while nothing was typed in it; with
// typed work it first asks whether to throw it away. What counts as typed
// is any field, list choice or check box that differs from what the window
// showed when it opened (or when it was last filled, see mark_clean).
class EscapeGuard : public QObject
{
    Q_OBJECT
public:
    EscapeGuard(QDialog *dialog, Dialogs &dialogs);

    // The window's fields as they are now are what nothing typed means.
    void mark_clean();
    bool typed() const;

    static const QString &question();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList fields() const;

    QDialog *dialog_;
    Dialogs &dialogs_;
    QStringList clean_;
};
