#pragma once

#include "core/settings/params_form.h"

#include <QComboBox>
#include <QStringList>

// A list of the settings window shows a setting by one of the three
// mappings; a value no item shows leaves the list's selection as it was.
inline void show_in_combo(QComboBox *box, ComboMapping mapping, int value,
                          const QList<int> &numbers = {})
{
    const int index = combo_index(mapping, value, box->count(), numbers);
    if (index >= 0)
        box->setCurrentIndex(index);
}

// The setting of the chosen item; `current` when none is chosen.
inline int taken_from_combo(const QComboBox *box, ComboMapping mapping, int current,
                            const QList<int> &numbers = {})
{
    return box->currentIndex() < 0 ? current : combo_value(mapping, box->currentIndex(), numbers);
}

inline void fill_numbers(QComboBox *box, const QList<int> &numbers)
{
    box->clear();
    for (int n : numbers)
        box->addItem(QString::number(n));
}
