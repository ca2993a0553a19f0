#pragma once

#include <QIcon>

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

} // namespace icons
