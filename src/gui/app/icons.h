#pragma once

#include <QIcon>
#include <QStyle>

class QAbstractButton;

// Pictures drawn by the program itself, so that no image files need to be
// installed: the weighing buttons' vehicles and the small list icons.
namespace icons {

QIcon empty_vehicle();
QIcon full_vehicle();
QIcon loading();   // goods issued: arrow up
QIcon unloading(); // goods received: arrow down
QIcon single_weighing();
QIcon stock_below_zero();
QIcon stock_at_minimum();
QIcon axle_within_limit();
QIcon axle_overloaded();

// Gives the button the style's icon when it is first shown. The style looks
// it up in the desktop's icon theme, a search that a panel most stations
// never show should not add to every start.
void style_icon_when_shown(QAbstractButton *button, QStyle::StandardPixmap icon);

} // namespace icons
