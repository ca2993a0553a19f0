/*
 * Builds a button group from a list of labels, creating one radio button per item inside the group
 * box. When the box has a grid layout, the buttons are placed in it column by column, with each
 * button's id equal to its item index.
 */
#include "gui/settings/RadioGroup.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>

RadioGroup::RadioGroup(QGroupBox *box, const QStringList &items, int rows, bool last_is_off)
    : QObject(box), buttons_(new QButtonGroup(this))
{
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        const bool off = last_is_off && i == items.size() - 1;
        b->setObjectName(off ? box->objectName() + QStringLiteral("_disable")
                             : box->objectName() + QLatin1Char('_') + QString::number(i));
        buttons_->addButton(b, i);
        // Items fill each column from top to bottom: with rows 4, item 5 goes to row 1 of column
        // 1. A box without a grid layout gets buttons but no placement.
        if (grid)
            grid->addWidget(b, i % rows, i / rows);
    }
    connect(buttons_, &QButtonGroup::idClicked, this, &RadioGroup::chosen);
}

void RadioGroup::set_index(int index)
{
    if (QAbstractButton *b = buttons_->button(index))
        b->setChecked(true);
}

QStringList port_items(bool with_off)
{
    QStringList items;
    for (int i = 1; i <= 16; ++i)
        items << QStringLiteral("COM%1").arg(i);
    if (with_off)
        items << QStringLiteral("wyłącz");
    return items;
}
