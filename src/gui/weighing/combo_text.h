#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QStringList>

// Editable combo boxes of the weighing document: their text is what the
// operator typed, their items only a list to choose from.

// Sets the text with no item chosen.
inline void set_combo_text(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// Replaces the items and keeps what was typed.
inline void set_items_keep_text(QComboBox *box, const QStringList &items)
{
    const QString text = box->currentText();
    box->blockSignals(true);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(text);
    box->blockSignals(false);
}

inline QStringList combo_items(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}
