#pragma once

#include <QObject>

// Every dialog opens centred on the window it belongs to, kept on that
// screen, each time it opens: the windows are made once and shown many
// times, and one the operator dragged aside, or one grown since, would
// otherwise open wherever it was last.
class DialogPlacement : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
