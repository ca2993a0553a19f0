#pragma once

#include <QButtonGroup>
#include <QObject>
#include <QStringList>

class QGroupBox;

// A radio group of the settings window: the items are radio buttons laid
// out in columns inside a group box of the .ui, named after the box and
// their position ("RGcomport_port_3"), the "wyłącz" item after the box
// ("RGcomport2_port_disable").
class RadioGroup : public QObject
{
    Q_OBJECT
public:
    RadioGroup(QGroupBox *box, const QStringList &items, int rows, bool last_is_off = false);

    // -1 when none is chosen.
    int index() const { return buttons_->checkedId(); }
    // An index outside the items leaves the choice as it was.
    void set_index(int index);
    int count() const { return int(buttons_->buttons().size()); }

signals:
    // The operator chose an item (not set_index).
    void chosen(int index);

private:
    QButtonGroup *buttons_;
};

// The items of the port groups, "COM1" to "COM16", and "wyłącz" for a
// device that may be unused.
QStringList port_items(bool with_off);
